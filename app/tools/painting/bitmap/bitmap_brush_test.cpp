// The bitmap brush's data: its default mask, its properties, the loading of
// mask pictures and its settings block.
#include "app/tools/painting/bitmap/bitmap_brush.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/base/tool_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/temp_folder.h"

namespace {

// Reads one grey value: row y first, then column x. The position must lie inside the mask, so
// tests use it only on masks that have pixels.
uint8_t At(CImage8& image, int32_t x, int32_t y) {
  CImNav8 nav(&image);
  return nav.GetRow(y)[x];
}

// A chunk's tag and the size of its payload alone; the 12 header bytes (4 of tag, 8 of size) are
// not counted.
struct Chunk {
  uint32_t tag;
  int64_t size;
};

// The chunks of a written block, in order.
std::vector<Chunk> ChunksOf(vCMemFile& stream) {
  std::vector<Chunk> out;
  EXPECT_EQ(kResultSuccess, stream.Seek(0));
  // Each turn reads a header and jumps over the payload, so the walk leaves the stream at its end.
  // Whoever reads the block afterwards must seek back to 0 first.
  while (stream.GetPosition() < stream.GetLength()) {
    uint32_t tag = 0;
    int64_t size = 0;
    EXPECT_EQ(kResultSuccess, stream.ReadUInt32(tag));
    EXPECT_EQ(kResultSuccess, stream.ReadInt64(size));
    out.push_back({tag, size});
    EXPECT_EQ(kResultSuccess, stream.Seek(stream.GetPosition() + size));
  }
  return out;
}

struct BitmapBrushData : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    // The codec lists have to exist before a test saves or loads a picture, so they are built here
    // for every test.
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
  }
  // A grey picture saved as PNG: each pixel (x + 2y) mod 256, the corners
  // set apart.
  std::u16string Picture(const std::string& name, int32_t w, int32_t h, uint8_t c0, uint8_t c1, uint8_t c2,
                         uint8_t c3) {
    CImage8 image(w, h);
    CImNav8 nav(&image);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>((x + 2 * y) & 0xFF);
    // The corners are written after the ramp, which would otherwise overwrite them. They alone
    // decide the fill colour around a fitted picture.
    nav.GetRow(0)[0] = c0;
    nav.GetRow(0)[w - 1] = c1;
    nav.GetRow(h - 1)[0] = c2;
    nav.GetRow(h - 1)[w - 1] = c3;
    const std::u16string path = folder.Path(name);
    vCFRef ref(vCString(path.c_str()));
    EXPECT_EQ(kResultSuccess, SaveImageToFile(&ref, &image, vCString(u"PNG"), nullptr));
    return path;
  }
  tintora_test::TempFolder folder{"bitmap-brush"};
};

TEST_F(BitmapBrushData, AFreshBrushHasASoftRoundDotAndNoTexture) {
  CBitmapBrush brush;
  EXPECT_EQ(4925, brush.GetToolId());
  ASSERT_EQ(400, brush.shapeMask.GetWidth());
  ASSERT_EQ(400, brush.shapeMask.GetHeight());
  // With an even side of 400 the centre falls between pixels 199 and 200, so both must be full.
  EXPECT_EQ(255, At(brush.shapeMask, 199, 199));
  EXPECT_EQ(255, At(brush.shapeMask, 200, 200));
  // A corner lies about 1.41 times as far out as an edge, near 4.95 deviations: 255 x exp(-12.25)
  // is far below one grey step and ends as 0.
  for (const auto& [x, y] : {std::pair{0, 0}, {399, 0}, {0, 399}, {399, 399}}) EXPECT_EQ(0, At(brush.shapeMask, x, y));
  // Halfway out the dot has fallen to exp(-0.5 x 1.75^2) of full.
  EXPECT_NEAR(255.0 * std::exp(-0.5 * 1.75 * 1.75), At(brush.shapeMask, 299, 199), 1.0);
  EXPECT_GT(brush.shapePyramid.GetLevelCount(), 0);
  EXPECT_EQ(0, brush.textureMask.GetWidth());
  EXPECT_EQ(0, brush.texturePyramid.GetLevelCount());

  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, brush.WriteToolSettings(&stream));
  const std::vector<Chunk> chunks = ChunksOf(stream);
  // An empty texture mask gets no chunk; a loaded one adds a third.
  ASSERT_EQ(2u, chunks.size());
  EXPECT_EQ(0xFF004B00u, chunks[0].tag);
  EXPECT_EQ(116, chunks[0].size);
  EXPECT_EQ(0xFF004B80u, chunks[1].tag);

  // Inverting needs pixels.
  EXPECT_EQ(kResultOutOfMemory, brush.InvertMask(0));
  ASSERT_EQ(kResultSuccess, brush.InvertMask(1));
  EXPECT_EQ(0, At(brush.shapeMask, 200, 200));
  EXPECT_EQ(255, At(brush.shapeMask, 0, 0));
}

TEST_F(BitmapBrushData, ItListsSetsAndAnswersItsProperties) {
  CBitmapBrush brush;
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, brush.ListProperties(&list));
  const uint32_t ids[] = {0xB2D05E65, 0xB2D06089, kPropertySeparator, 0xB2D0608A, kPropertySeparator, 0xB2D06085,
                          kPropertySeparator, 0xB2D05E4B, kPropertySeparator, 0xB2D06097, 0xB2D05E64};
  const int32_t kinds[] = {5, 5, 14, 5, 14, 5, 14, 5, 14, 3, 6};
  // This must stop the test on a mismatch, because the loop below runs to list.count and indexes
  // two arrays of 11 entries.
  ASSERT_EQ(11, list.count);
  for (int32_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(ids[i], list.data[i]->id) << i;
    EXPECT_EQ(kinds[i], list.data[i]->kind) << i;
  }
  FreeToolProperties(&list);

  // Defaults as answered.
  EXPECT_FLOAT_EQ(0.0f, brush.GetProperty(0xB2D06082)) << "the colour image is off";
  // The field holds the complement: pickUpStored starts at 0, so the property answers 1 - 0 = 1.
  EXPECT_FLOAT_EQ(1.0f, brush.GetProperty(0xB2D06083));
  EXPECT_FLOAT_EQ(0.22f, brush.GetProperty(0xB2D0608B));
  EXPECT_FLOAT_EQ(0.25f, brush.GetProperty(0xB2D0608C));

  // The cases run in order on one brush, so the colour image is switched on and then off again.
  // The random angle is a switch: 0.2 comes back as 1. The designer button and the unknown id
  // 0x12345 accept a value without failing and still answer 0.
  const struct {
    uint32_t id;
    float set;
    float got;
  } cases[] = {{0xB2D06082, 1.0f, 1.0f},  {0xB2D06082, 0.0f, 0.0f}, {0xB2D06083, 0.3f, 0.3f},
               {0xB2D0608F, 0.2f, 1.0f},  {0xB2D05E65, 0.4f, 0.4f}, {0xB2D06094, 0.7f, 0.7f},
               {0xB2D06097, 1.0f, 0.0f},  {0x12345, 1.0f, 0.0f},    {0xB2D05E64, 0.6f, 0.6f}};
  for (const auto& c : cases) {
    EXPECT_EQ(kResultSuccess, brush.SetProperty(c.id, c.set));
    EXPECT_FLOAT_EQ(c.got, brush.GetProperty(c.id)) << std::hex << c.id;
  }
  EXPECT_EQ(1, brush.colourImageOff);
  // Setting the pick-up to 0.3 stores 1 - 0.3 = 0.7.
  EXPECT_FLOAT_EQ(0.7f, brush.pickUpStored);
  EXPECT_FLOAT_EQ(0.4f, brush.blendOpacity);

  // The mode word tells the UI manager once per change.
  ui.log.clear();
  // Both values round to 2, so only the first call is a change. Truncation would give 2 and then
  // 1, and a second message.
  ASSERT_EQ(kResultSuccess, brush.SetProperty(0xB2D05E6B, 2.2f));
  ASSERT_EQ(kResultSuccess, brush.SetProperty(0xB2D05E6B, 1.9f));
  EXPECT_EQ(2.0f, brush.GetProperty(0xB2D05E6B));
  const auto sent = ui.Of(0xFF00107A);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(static_cast<int32_t>(0xB2D05E6B), sent[0].low);
  EXPECT_EQ(-1, sent[0].high);

  // A load command whose file choice is cancelled changes nothing.
  EXPECT_EQ(kResultSuccess, brush.SetProperty(0xB2D06092, 1.0f));
  EXPECT_EQ(0, brush.textureMask.GetWidth());
}

TEST_F(BitmapBrushData, AWidePictureIsFittedCentredOverItsCornerAverage) {
  CBitmapBrush brush;
  // The width limits the fit: 400 / 100 = 4 against 400 / 50 = 8. At scale 4 the picture is 200
  // rows high, which leaves (400 - 200) / 2 = 100 rows above and below.
  const std::u16string path = Picture("wide.png", 100, 50, 10, 20, 30, 41);
  vCFRef ref(vCString(path.c_str()));
  ASSERT_EQ(kResultSuccess, brush.LoadMaskImage(0, &ref));
  ASSERT_EQ(400, brush.textureMask.GetWidth());
  ASSERT_EQ(400, brush.textureMask.GetHeight());
  EXPECT_GT(brush.texturePyramid.GetLevelCount(), 0);
  // Enlarged to 800 by 400, fitted into 400 by 200 at rows 100 to 299; the
  // rest is (10 + 20 + 30 + 41) >> 2.
  for (const int32_t y : {0, 99, 300, 399}) EXPECT_EQ(25, At(brush.textureMask, 200, y)) << y;
  // Inside, the picture scaled by 4: pixel (50, 25) of it at (200, 200).
  EXPECT_NEAR(50 + 2 * 25, At(brush.textureMask, 200, 200), 3);
  // Mask point (40, 160) maps back to x = 40 / 4 = 10 and y = (160 - 100) / 4 = 15, where the ramp
  // holds 40. The tolerance of 3 leaves room for resampling.
  EXPECT_NEAR(10 + 2 * 15, At(brush.textureMask, 40, 160), 3);
  // The shape mask stayed the default dot.
  EXPECT_EQ(255, At(brush.shapeMask, 200, 200));
}

TEST_F(BitmapBrushData, AFailedLoadKeepsTheOldMask) {
  CBitmapBrush brush;
  // One side under 4 is enough for refusal: 3 wide fails although the height is 40.
  const std::u16string tiny = Picture("tiny.png", 3, 40, 0, 0, 0, 0);
  folder.Make("notes.png", "not a picture at all");
  const struct {
    std::u16string path;
    ResultCode code;
  } cases[] = {{tiny, kResultInvalidFile}, {folder.Path("notes.png"), kResultInvalidFile}};
  // The same brush goes through every failure, so the default dot, 255 in the centre and 0 in the
  // corner, must survive each of them.
  for (const auto& c : cases) {
    vCFRef ref(vCString(c.path.c_str()));
    EXPECT_EQ(c.code, brush.LoadMaskImage(1, &ref));
    EXPECT_EQ(400, brush.shapeMask.GetWidth());
    EXPECT_EQ(255, At(brush.shapeMask, 200, 200));
    EXPECT_EQ(0, At(brush.shapeMask, 0, 0));
  }
  vCFRef missing(vCString(folder.Path("missing.png").c_str()));
  // For a missing file only failure is required, not a particular code.
  EXPECT_NE(kResultSuccess, brush.LoadMaskImage(1, &missing));
  EXPECT_EQ(255, At(brush.shapeMask, 200, 200));
}

TEST_F(BitmapBrushData, ItsSettingsBlockComesBackWithItsMasks) {
  CBitmapBrush written;
  written.blendMode = 5;
  written.smoothing = 0.3f;
  written.colourImageOff = 0;
  // The record's opacity word comes back in blendOpacity, which is where the reading brush is
  // checked below.
  written.opacity = 0.6f;
  written.spacing = 0.5f;
  written.directionFollowing = 0.75f;
  written.randomAngle = 1;
  written.textureRotation = -0.5f;
  written.secondJitter = 0.1f;
  written.colourJitter = 0.2f;
  written.colourTint = 0.3f;
  const std::u16string path = Picture("texture.png", 40, 40, 7, 7, 7, 7);
  vCFRef ref(vCString(path.c_str()));
  ASSERT_EQ(kResultSuccess, written.LoadMaskImage(0, &ref));
  // A fresh brush already holds the default dot. Inverting it here makes the shape comparison fail
  // if the reader skips the shape chunk.
  ASSERT_EQ(kResultSuccess, written.InvertMask(1));
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  ASSERT_EQ(3u, ChunksOf(stream).size());

  CBitmapBrush read;
  ASSERT_EQ(kResultSuccess, stream.Seek(0));
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, stream.GetLength()));
  // The reader must consume the block exactly, up to the last byte of the last mask chunk.
  EXPECT_EQ(stream.GetLength(), stream.GetPosition());
  EXPECT_EQ(5, read.blendMode);
  EXPECT_FLOAT_EQ(0.3f, read.smoothing);
  EXPECT_EQ(0, read.colourImageOff);
  EXPECT_FLOAT_EQ(0.6f, read.blendOpacity);
  EXPECT_FLOAT_EQ(0.5f, read.spacing);
  EXPECT_FLOAT_EQ(0.75f, read.directionFollowing);
  EXPECT_EQ(1, read.randomAngle);
  EXPECT_FLOAT_EQ(-0.5f, read.textureRotation);
  EXPECT_FLOAT_EQ(0.3f, read.colourTint);
  EXPECT_EQ(At(written.shapeMask, 200, 200), At(read.shapeMask, 200, 200));
  EXPECT_EQ(At(written.shapeMask, 3, 5), At(read.shapeMask, 3, 5));
  EXPECT_EQ(At(written.textureMask, 123, 45), At(read.textureMask, 123, 45));
  EXPECT_GT(read.texturePyramid.GetLevelCount(), 0);
}

TEST_F(BitmapBrushData, AnOlderShorterRecordKeepsTheColourParameters) {
  // A 104-byte parameter chunk without masks, with an out-of-range blend
  // mode, a direction following beyond 1 and a random angle word of 7.
  vCMemFile stream;
  int64_t start = 0;
  ASSERT_EQ(kResultSuccess, BeginChunk(&stream, 0xFF004B00, &start));
  // The first word is the blend mode; 40 is out of range and must be read as 0.
  ASSERT_EQ(kResultSuccess, stream.WriteUInt32(40));
  // Together with the blend mode these 25 words make 26 x 4 = 104 bytes.
  for (int32_t i = 1; i < 26; ++i) {
    const int32_t offset = i * 4;
    // Offsets 32 and 80 are the integer words, colourImageOff and randomAngle; both 7s must come
    // back as 1. Offset 76 is directionFollowing, where 3.0 must be clamped to 1.
    if (offset == 32 || offset == 80)
      ASSERT_EQ(kResultSuccess, stream.WriteInt32(7));
    else
      ASSERT_EQ(kResultSuccess, stream.WriteFloat(offset == 76 ? 3.0f : 0.5f));
  }
  ASSERT_EQ(kResultSuccess, EndChunk(&stream, start));
  ASSERT_EQ(12 + 104, stream.GetLength());
  // Something after the record that must not be read as its fields.
  ASSERT_EQ(kResultSuccess, WriteChunkFloat(&stream, 0x1234, 9.0f));

  CBitmapBrush read;
  // These three fields fill the 12 bytes between the 104 and 116 byte forms. They start away from
  // their default of 0, so a reset would show as clearly as a read past the short record.
  read.secondJitter = 0.1f;
  read.colourJitter = 0.2f;
  read.colourTint = 0.3f;
  // Without a path the file is asked for, and a cancelled choice counts as success.
  ASSERT_EQ(kResultSuccess, read.LoadMaskImage(0, nullptr));
  // The centre is now 0 and the corner 255, so the checks at the end can tell a restored dot from
  // a mask left alone.
  ASSERT_EQ(kResultSuccess, read.InvertMask(1));
  ASSERT_EQ(kResultSuccess, stream.Seek(0));
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, stream.GetLength()));
  EXPECT_EQ(0, read.blendMode);
  EXPECT_EQ(1, read.colourImageOff);
  EXPECT_EQ(1, read.randomAngle);
  EXPECT_FLOAT_EQ(1.0f, read.directionFollowing);
  EXPECT_FLOAT_EQ(0.5f, read.textureRotation);
  EXPECT_FLOAT_EQ(0.5f, read.spacing);
  EXPECT_FLOAT_EQ(0.1f, read.secondJitter);
  EXPECT_FLOAT_EQ(0.2f, read.colourJitter);
  EXPECT_FLOAT_EQ(0.3f, read.colourTint);
  // Without a shape chunk the brush takes the default dot again, not the
  // inverted mask it had; the texture is emptied.
  EXPECT_EQ(255, At(read.shapeMask, 200, 200));
  EXPECT_EQ(0, At(read.shapeMask, 0, 0));
  EXPECT_GT(read.shapePyramid.GetLevelCount(), 0);
  EXPECT_EQ(0, read.textureMask.GetWidth());
}

}  // namespace
