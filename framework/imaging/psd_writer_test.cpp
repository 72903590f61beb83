/*
 * Checks the PSD writer at three levels: packed rows, single resource blocks and whole files.
 * Whole files are written to memory and then either read back and compared pixel by pixel, or
 * picked apart at fixed offsets through the big-endian helpers. The last test compares the output
 * with stored files and with the pixels another decoder got from them. Thumbnails need a JPEG
 * encoder, so the fixture builds the codec type lists before a test and clears them after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/psd_io.h"

namespace {

std::vector<uint8_t> BytesOf(vCMemFile& file) {
  const uint8_t* data = file.OwnedBlockData();
  return std::vector<uint8_t>(data, data + file.GetLength());
}

// Reads a big-endian value without a bounds check, so the caller has to know that four bytes are
// there.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

// Offset of the layer-and-mask section: header 26, colour data 4, resources.
size_t LayerSectionAt(const std::vector<uint8_t>& b) { return 30 + 4 + Be32(b, 26 + 4); }

std::vector<CPixel> PixelsOf(CImage& image) {
  std::vector<CPixel> out;
  // Goes through the navigator one row at a time and returns the pixels in reading order, so two
  // images of the same size can be compared as plain vectors.
  CImNav nav(&image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) out.push_back(nav.GetRow(y)[x]);
  return out;
}

void FillColour(CImage& image, CPixel (*pixel)(int32_t x, int32_t y)) {
  CImNav nav(&image);
  // A failed ASSERT leaves only this helper. The calling test carries on with an unfilled image,
  // though it is still marked as failed.
  ASSERT_TRUE(nav.IsValid());
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = pixel(x, y);
}

ResultCode WriteImage(vCMemFile& file, CImageBase* image) {
  vCPsdIO io;
  return io.Write(file, image, PsdResolutionRecord());
}

// Written, then read back from the start into a 32-bit image.
void ExpectColourRoundTrip(CPixel (*pixel)(int32_t, int32_t), int32_t w, int32_t h, uint16_t channels) {
  CImage source(w, h);
  FillColour(source, pixel);
  vCMemFile file;
  ASSERT_EQ(WriteImage(file, &source), kResultSuccess);
  const std::vector<uint8_t> bytes = BytesOf(file);
  // Guards the two header reads below, which index the vector without a check.
  ASSERT_GE(bytes.size(), 26u);
  EXPECT_EQ(Be16(bytes, 12), channels);
  EXPECT_EQ(Be16(bytes, 24), 3);  // RGB
  // Writing leaves the position at the end of the file, so the reader has to be sent back to the
  // start.
  ASSERT_EQ(file.Seek(0), kResultSuccess);
  CImage back;
  vCPsdIO io;
  ASSERT_EQ(io.Read(file, &back), kResultSuccess);
  ASSERT_EQ(back.GetWidth(), w);
  ASSERT_EQ(back.GetHeight(), h);
  // Compares whole 32-bit pixels, so the colour under alpha 0 has to survive as well.
  EXPECT_EQ(PixelsOf(back), PixelsOf(source));
}

// The thumbnail resource encodes JPEG through the codec type lists.
class PsdWriter : public ::testing::Test {
 protected:
  // Runs before every test, so a test may clear the lists itself without affecting the next one.
  void SetUp() override { ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess); }
  void TearDown() override { ClearCodecTypeLists(); }
};

TEST_F(PsdWriter, ColourImagesReadBackWithTheSamePixels) {
  // Flat areas pack, noise stays raw; both with and without transparency.
  ExpectColourRoundTrip([](int32_t x, int32_t) -> CPixel { return x < 150 ? 0xFF336699u : 0xFFFFFFFFu; }, 300, 7, 3);
  // The shift by 8 leaves the top byte of the noise zero, so the OR keeps alpha at 255 and the
  // image stays opaque with three channels.
  ExpectColourRoundTrip([](int32_t x, int32_t y) -> CPixel { return 0xFF000000u | ((x * 7919u + y * 104729u) * 2654435761u >> 8); },
                        33, 9, 3);
  // Alpha goes through all values from 0 to 255 and wraps, since x + y reaches 263. Colour stays
  // constant, so its planes are flat while alpha is not.
  ExpectColourRoundTrip([](int32_t x, int32_t y) -> CPixel { return (static_cast<CPixel>((x + y) & 255) << 24) | 0x00A0B0C0u; },
                        260, 5, 4);
  // A single pixel with alpha 0xFE among opaque ones is enough to call for the fourth channel and
  // the layer.
  ExpectColourRoundTrip([](int32_t x, int32_t y) -> CPixel { return (x == 1 && y == 1) ? 0xFE010203u : 0xFF000000u | (x * 40 + y); },
                        3, 3, 4);
  // A B B A B B A B packs into 12 bytes, half as many again as it holds, in
  // a file flat enough elsewhere to be packed: each row's bytes all go out.
  ExpectColourRoundTrip([](int32_t x, int32_t y) -> CPixel { return y == 2 && x % 3 != 0 ? 0xFF111111u : 0xFF000000u; },
                        8, 6, 3);
}

TEST_F(PsdWriter, GreyImagesReadBackWithTheSameValues) {
  // The two widths take the two branches of the grey writer. At width 2 a row packs to 3 bytes, 30
  // with the sizes against 12 raw, so it stays raw; at width 200 the four bands pack.
  for (const int32_t w : {2, 200}) {
    CImage8 source(w, 6);
    CImNav8 nav(&source);
    ASSERT_TRUE(nav.IsValid());
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < w; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(w == 2 ? x * 90 + y : (x / 50) * 60);
    vCMemFile file;
    ASSERT_EQ(WriteImage(file, &source), kResultSuccess);
    const std::vector<uint8_t> bytes = BytesOf(file);
    EXPECT_EQ(Be16(bytes, 12), 1);
    EXPECT_EQ(Be16(bytes, 24), 1);  // greyscale
    ASSERT_EQ(file.Seek(0), kResultSuccess);
    CImage8 back;
    vCPsdIO io;
    ASSERT_EQ(io.Read(file, &back), kResultSuccess);
    CImNav8 read(&back);
    ASSERT_EQ(read.GetWidth(), w);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < w; ++x) ASSERT_EQ(read.GetRow(y)[x], nav.GetRow(y)[x]) << x << "," << y;
  }
}

TEST_F(PsdWriter, OpaqueSmallImageHasNoLayersAndRawRows) {
  CImage image(2, 2);
  // Only blue changes along x, yet packing cannot win: the rows come to 14 bytes and their sizes
  // to 12, against 12 raw bytes in total.
  FillColour(image, [](int32_t x, int32_t y) -> CPixel { return 0xFF102030u + x + 16 * y; });
  vCMemFile file;
  ASSERT_EQ(WriteImage(file, &image), kResultSuccess);
  const std::vector<uint8_t> b = BytesOf(file);
  const size_t layers = LayerSectionAt(b);
  EXPECT_EQ(Be32(b, layers), 0u);
  EXPECT_EQ(Be16(b, layers + 4), 0);  // raw merged rows
  // After the section's zero length come the 2-byte compression code and three planes of four
  // pixels, with nothing behind them.
  EXPECT_EQ(b.size(), layers + 4 + 2 + 3 * 4);
}

TEST_F(PsdWriter, TransparentImageCarriesOneBackgroundLayer) {
  CImage image(4, 2);
  // Alpha 0xFE in the last column is barely short of opaque and must still produce a layer.
  FillColour(image, [](int32_t x, int32_t) -> CPixel { return x == 3 ? 0xFE112233u : 0xFF112233u; });
  vCMemFile file;
  ASSERT_EQ(WriteImage(file, &image), kResultSuccess);
  const std::vector<uint8_t> b = BytesOf(file);
  const size_t at = LayerSectionAt(b);
  const uint32_t section = Be32(b, at);
  const uint32_t info = Be32(b, at + 4);
  EXPECT_EQ(section, info + 4 + 4);  // layer info plus the global-mask length
  EXPECT_EQ(Be16(b, at + 8), 0xFFFF);
  // The layer record starts after the section length, the layer info length and the 2-byte layer
  // count. It opens with top, left, bottom and right.
  size_t r = at + 10;
  EXPECT_EQ(Be32(b, r + 8), 2u);   // bottom
  EXPECT_EQ(Be32(b, r + 12), 4u);  // right
  ASSERT_EQ(Be16(b, r + 16), 4);
  uint32_t channel_bytes = 0;
  const uint16_t ids[4] = {0xFFFF, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    // Each channel entry takes 6 bytes, a 2-byte id and a 4-byte length, after 16 bytes of bounds
    // and the 2-byte channel count.
    EXPECT_EQ(Be16(b, r + 18 + 6 * i), ids[i]);
    // These are the lengths patched in after the channel data was written. Here no channel gains
    // from packing, so each states 8 raw bytes plus 2 for its code, 40 in all.
    channel_bytes += Be32(b, r + 20 + 6 * i);
  }
  // Past the bounds, the channel count and the four entries, to the blend mode signature.
  r += 18 + 24;
  EXPECT_EQ(std::string(b.begin() + r, b.begin() + r + 8), "8BIMnorm");
  // The 8 bytes of signature and mode are followed by four single bytes, then by the length of the
  // extra data. The mask and blending range lengths put the name at 24.
  EXPECT_EQ(Be32(b, r + 12), 20u);
  EXPECT_EQ(b[r + 24], 11);
  EXPECT_EQ(std::string(b.begin() + r + 25, b.begin() + r + 36), "Background ");
  // The channel data fills the rest of the layer info exactly.
  EXPECT_EQ(r + 36 + channel_bytes, at + 8 + info);
  EXPECT_EQ(Be32(b, at + 8 + info), 0u);
}

TEST_F(PsdWriter, OverSizeImagesAreRefusedBeforeAnythingIsWritten) {
  CImage8 wide(vCPsdIO::kMaxSide + 1, 1);
  CImage8 tall(1, vCPsdIO::kMaxSide + 1);
  for (CImage8* image : {&wide, &tall}) {
    // An image without pixels would return success before the size check, so the test first makes
    // sure that these really hold some.
    ASSERT_TRUE(image->HasPixels());
    vCMemFile file;
    EXPECT_EQ(WriteImage(file, image), kResultBadParameter);
    EXPECT_EQ(file.GetLength(), 0);
  }
  // The limit itself is still accepted; only a side beyond it is refused.
  CImage8 edge(vCPsdIO::kMaxSide, 1);
  vCMemFile file;
  EXPECT_EQ(WriteImage(file, &edge), kResultSuccess);
  EXPECT_GT(file.GetLength(), 0);
}

TEST_F(PsdWriter, ImagesWithoutPixelsWriteNothing) {
  CImage empty;
  vCMemFile file;
  EXPECT_EQ(WriteImage(file, &empty), kResultSuccess);
  EXPECT_EQ(WriteImage(file, nullptr), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 0);
}

TEST_F(PsdWriter, PackBitsRunsAndLiterals) {
  struct Case {
    std::vector<uint8_t> row;
    std::vector<uint8_t> packed;
  };
  std::vector<uint8_t> distinct(128);
  for (int i = 0; i < 128; ++i) distinct[i] = static_cast<uint8_t>(i);
  // A literal holds at most 127 bytes, so 128 distinct values split in two: control byte 126 with
  // the values 0 to 126, then control byte 0 with the value 127.
  std::vector<uint8_t> literals;
  literals.push_back(126);
  literals.insert(literals.end(), distinct.begin(), distinct.begin() + 127);
  literals.push_back(0);
  literals.push_back(127);
  const Case cases[] = {
      {std::vector<uint8_t>(200, 0x55), {0x82, 0x55, 0xB8, 0x55}},  // 127 + 73
      {distinct, literals},
      {{'A', 'B', 'B'}, {1, 'A', 'B', 0, 'B'}},
      {{7}, {0, 7}},
  };
  for (const Case& c : cases) {
    const int32_t n = static_cast<int32_t>(c.row.size());
    // The counting pass must agree with the real one below, because the files store sizes obtained
    // this way.
    EXPECT_EQ(vCPsdIO::PackedRowSize(c.row.data(), n), static_cast<int32_t>(c.packed.size()));
    // The spare bytes keep the capacity from cutting the packing short, so an output that is too
    // long shows up as a difference instead of being hidden.
    std::vector<uint8_t> out(c.packed.size() + 8);
    const int32_t made = vCPsdIO::PackRow(c.row.data(), n, out.data(), static_cast<int32_t>(out.size()));
    out.resize(made);
    EXPECT_EQ(out, c.packed);
    // The channel form packs the same bytes taken out of pixels.
    std::vector<uint32_t> pixels;
    // The other three bytes of the pixel hold different values, so reading the wrong plane would
    // break the comparison for most rows.
    for (uint8_t v : c.row) pixels.push_back(0x11000022u | (uint32_t{v} << 8));
    EXPECT_EQ(vCPsdIO::PackedChannelRowSize(pixels.data(), n, 8), made);
  }
}

TEST_F(PsdWriter, ResourceBlocksArePaddedToEvenLengths) {
  vCMemFile file;
  CImage image(1, 1);
  PsdResolutionRecord res;
  // The resolution is 16.16 fixed point, so 300 sits in the upper half.
  res.hRes = 300u << 16;
  ASSERT_EQ(vCPsdIO::WriteImageResource(file, 1034, &image, res), kResultSuccess);
  ASSERT_EQ(vCPsdIO::WriteImageResource(file, 1005, &image, res), kResultSuccess);
  const std::vector<uint8_t> b = BytesOf(file);
  // Id 1034 takes 12 bytes of header and its single byte padded to 2; id 1005 takes 12 and 16.
  ASSERT_EQ(b.size(), 14u + 12u + 16u);
  EXPECT_EQ(Be16(b, 4), 1034);
  EXPECT_EQ(Be32(b, 8), 2u);
  // The second block starts at 14, so its id is at 18, its length at 22 and its payload at 26.
  EXPECT_EQ(Be16(b, 18), 1005);
  EXPECT_EQ(Be32(b, 22), 16u);
  EXPECT_EQ(Be32(b, 26), 300u << 16);
}

// The payload of the first resource block with this id in a written file.
std::vector<uint8_t> ResourcePayload(const std::vector<uint8_t>& b, uint16_t id, std::vector<uint16_t>* ids) {
  // The file header takes 26 bytes and the empty colour mode data 4, which puts the resource
  // section's length at 30 and its first block at 34.
  const size_t end = 34 + Be32(b, 30);
  std::vector<uint8_t> found;
  for (size_t at = 34; at + 12 <= end;) {
    EXPECT_EQ(std::string(b.begin() + at, b.begin() + at + 4), "8BIM");
    const uint16_t block = Be16(b, at + 4);
    const uint32_t length = Be32(b, at + 8);
    // Collects the ids of all blocks in file order, whichever one is asked for, so a caller can
    // check the order as well.
    if (ids != nullptr) ids->push_back(block);
    if (block == id && found.empty()) found.assign(b.begin() + at + 12, b.begin() + at + 12 + length);
    // Relies on the writer's empty names, which make each block header 12 bytes, and on a length
    // that includes the pad byte.
    at += 12 + length;
  }
  return found;
}

TEST_F(PsdWriter, ThumbnailIsAJpegOfTheImageFittedInto112Pixels) {
  // The height limits the scale: 112 / 400 = 0.28, so the width of 100 becomes 28.
  CImage image(100, 400);
  FillColour(image, [](int32_t, int32_t y) -> CPixel { return y < 200 ? 0xFF3366CCu : 0x80F0E020u; });
  vCMemFile file;
  ASSERT_EQ(WriteImage(file, &image), kResultSuccess);
  const std::vector<uint8_t> b = BytesOf(file);
  std::vector<uint16_t> ids;
  const std::vector<uint8_t> t = ResourcePayload(b, 1036, &ids);
  EXPECT_EQ(ids, (std::vector<uint16_t>{1005, 1037, 1034, 1036}));
  // The thumbnail header alone takes 28 bytes, so anything less or equal holds no JPEG.
  ASSERT_GT(t.size(), 28u);
  EXPECT_EQ(Be32(t, 0), 1u);     // JPEG
  EXPECT_EQ(Be32(t, 4), 28u);    // width
  EXPECT_EQ(Be32(t, 8), 112u);   // height
  EXPECT_EQ(Be32(t, 12), 84u);   // 24-bit rows of 28 pixels
  EXPECT_EQ(Be32(t, 16), 84u * 112u);
  EXPECT_EQ(Be16(t, 24), 24);
  EXPECT_EQ(Be16(t, 26), 1);
  const uint32_t jpeg_size = Be32(t, 20);
  // The block's length counts a pad byte after an odd JPEG.
  EXPECT_EQ(t.size(), 28u + jpeg_size + (jpeg_size & 1));

  vCMemFile jpeg;
  // Only the stated size is copied, without the pad byte that may follow the JPEG in the block.
  ASSERT_EQ(jpeg.WriteRaw(t.data() + 28, static_cast<int32_t>(jpeg_size)), kResultSuccess);
  ASSERT_EQ(jpeg.Seek(0), kResultSuccess);
  CImage decoded;
  ASSERT_EQ(DecodeWithGdiplus(&jpeg, &decoded, nullptr), kResultSuccess);
  ASSERT_EQ(decoded.GetWidth(), 28);
  ASSERT_EQ(decoded.GetHeight(), 112);
  // The picture is the image's, top half over bottom half (JPEG drops alpha).
  CImNav nav(&decoded);
  auto near = [](CPixel got, CPixel want) {
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>((got >> shift) & 255) - static_cast<int>((want >> shift) & 255);
      // Scaling and JPEG are lossy, so each colour channel may be off by up to 12.
      if (d < -12 || d > 12) return false;
    }
    return true;
  };
  // The colour changes at source row 200, which is row 56 of the thumbnail. Rows 20 and 90 lie
  // well away from it, where blending at the edge does not reach.
  EXPECT_TRUE(near(nav.GetRow(20)[14], 0x3366CCu)) << std::hex << nav.GetRow(20)[14];
  EXPECT_TRUE(near(nav.GetRow(90)[14], 0xF0E020u)) << std::hex << nav.GetRow(90)[14];
}

TEST_F(PsdWriter, ThumbnailSizesRoundHalvesToEvenAndKeepAPixel) {
  struct Case {
    int32_t w, h;
    uint32_t tw, th;
  };
  // The first two cases tell the rounding rules apart: rounding halves up would give 3 and 4 rows,
  // halves to even gives 2 and 4.
  const Case cases[] = {
      {224, 5, 112, 2},    // 2.5
      {224, 7, 112, 4},    // 3.5
      {40, 1000, 4, 112},  // 4.48
      {10, 20, 56, 112},   // small images grow
      {9, 9, 112, 112},
      {224, 1, 112, 1},    // 0.5 would leave no row
  };
  for (const Case& c : cases) {
    CImage8 image(c.w, c.h);
    ASSERT_TRUE(image.HasPixels());
    vCMemFile file;
    ASSERT_EQ(vCPsdIO::WriteImageResource(file, 1036, &image, PsdResolutionRecord()), kResultSuccess);
    const std::vector<uint8_t> b = BytesOf(file);
    ASSERT_GT(b.size(), 12u + 28u);
    // The block header takes 12 bytes and the thumbnail's format word 4, so the width follows at
    // 16 and the height at 20.
    EXPECT_EQ(Be32(b, 12 + 4), c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(Be32(b, 12 + 8), c.th) << c.w << "x" << c.h;
    EXPECT_EQ(Be32(b, 12 + 12), (c.tw * 24 + 31) / 32 * 4);
  }
}

TEST_F(PsdWriter, ThumbnailOfNoPixelsIsEmptyAndOneWithoutAnEncoderFails) {
  CImage empty;
  vCMemFile file;
  ASSERT_EQ(vCPsdIO::WriteImageResource(file, 1036, &empty, PsdResolutionRecord()), kResultSuccess);
  ASSERT_EQ(vCPsdIO::WriteImageResource(file, 1036, nullptr, PsdResolutionRecord()), kResultSuccess);
  const std::vector<uint8_t> b = BytesOf(file);
  // Two blocks that consist of a 12-byte header only, one for the image without pixels and one for
  // the null image.
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(Be32(b, 8), 0u);
  EXPECT_EQ(Be32(b, 20), 0u);

  // Without the codec lists there is no JPEG encoder: the save fails instead
  // of writing a file whose thumbnail block is silently missing.
  ClearCodecTypeLists();
  CImage image(3, 3);
  FillColour(image, [](int32_t, int32_t) -> CPixel { return 0xFF000000u; });
  vCMemFile block;
  EXPECT_NE(vCPsdIO::WriteImageResource(block, 1036, &image, PsdResolutionRecord()), kResultSuccess);
  // The thumbnail is built before its block is started, so the failure leaves nothing behind.
  EXPECT_EQ(block.GetLength(), 0);
  vCMemFile whole;
  // Only the result is checked here, because Write has already put out the file header by the time
  // the thumbnail fails.
  EXPECT_NE(WriteImage(whole, &image), kResultSuccess);
}

// Files our writer made and what ImageMagick decoded them to, kept in
// testdata/psd_written (make_fixtures.sh there rebuilds them). With
// TINTORA_WRITE_PSD_FIXTURES set to a folder the test writes the files there
// instead of checking them.
struct WrittenFixture {
  // The stem of the fixture's file names: .psd for the written file, .rgba for the decoded merged
  // image and .layer.rgba for the decoded layer.
  const char* name;
  int32_t width, height, bytes_per_pixel;
  CPixel (*pixel)(int32_t x, int32_t y);  // grey images take the blue byte
};

const WrittenFixture kWrittenFixtures[] = {
    // Bands with one noisy row: the merged channels are packed.
    {"ours_rgb8", 24, 6, 4,
     [](int32_t x, int32_t y) -> CPixel {
       static constexpr CPixel kBands[3] = {0xFFC82810u, 0xFF14B43Cu, 0xFF1E3CDCu};
       // A banded row packs to 6 bytes a channel and the noisy one to 25. That makes 165 bytes
       // plus 36 for the sizes, against 432 raw. The factors keep each colour within its byte: x
       // ends at 23, so x * 10 reaches 230 at most.
       return y == 2 ? 0xFF000000u | (x * 10u << 16) | (x * 7u << 8) | (255u - x * 9u) : kBands[x / 8];
     }},
    // A fully clear column, a half clear one and a colour ramp: raw rows.
    {"ours_rgb8_alpha", 8, 6, 4,
     [](int32_t x, int32_t y) -> CPixel {
       // The four merged planes pack to 156 bytes and their sizes add 48, more than the 192 raw
       // bytes. In the layer, where each channel decides alone, green is constant along a row and
       // does get packed.
       const uint32_t alpha = x == 0 ? 0u : (x == 1 ? 128u : 255u);
       return (alpha << 24) | (x * 36u << 16) | (y * 51u << 8) | ((x + y) * 21u);
     }},
    {"ours_grey8", 8, 6, 1, [](int32_t x, int32_t y) -> CPixel { return static_cast<CPixel>(x * 30 + y * 7); }},
};

std::vector<uint8_t> FileBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector, which the callers catch by checking for
  // content or for the expected size.
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file with the thumbnail's JPEG bytes and size left out: they are the
// JPEG library's to choose, and a newer library may encode differently.
std::vector<uint8_t> WithoutThumbnailJpeg(const std::vector<uint8_t>& b) {
  // Too short to hold the length of the resource section, so it is compared as it stands.
  if (b.size() < 34) return b;
  const size_t end = 34 + Be32(b, 30);
  // Stops before the resource section's own length, which depends on the size of the JPEG.
  std::vector<uint8_t> out(b.begin(), b.begin() + 30);
  // The second condition keeps the walk out of a section that claims to reach past the end of the
  // file.
  for (size_t at = 34; at + 12 <= end && end <= b.size();) {
    const uint32_t length = Be32(b, at + 8);
    if (Be16(b, at + 4) == 1036 && length >= 28) {
      // Keeps the signature, id and name but not the block length, which varies with the JPEG too.
      out.insert(out.end(), b.begin() + at, b.begin() + at + 8);
      // The first 20 payload bytes are the format, the dimensions and the uncompressed sizes. The
      // JPEG size at 20 is skipped, and the bit depth and plane count at 24 are kept by the next
      // step.
      out.insert(out.end(), b.begin() + at + 12, b.begin() + at + 12 + 20);
      out.insert(out.end(), b.begin() + at + 12 + 24, b.begin() + at + 12 + 28);
    } else {
      out.insert(out.end(), b.begin() + at, b.begin() + at + 12 + length);
    }
    at += 12 + length;
  }
  // Everything behind the resources is compared in full, the layer and the merged image included.
  out.insert(out.end(), b.begin() + std::min(end, b.size()), b.end());
  return out;
}

TEST_F(PsdWriter, WrittenFilesMatchTheOnesImageMagickRead) {
  const std::string folder = std::string(TINTORA_TESTDATA_DIR) + "/psd_written/";
  const char* regenerate = std::getenv("TINTORA_WRITE_PSD_FIXTURES");
  PsdResolutionRecord resolution;  // what the codecs pass for 72 pixels per inch
  resolution.hRes = resolution.vRes = 72u << 16;
  for (const WrittenFixture& f : kWrittenFixtures) {
    SCOPED_TRACE(f.name);
    // Both images are constructed for each fixture, but the one that does not match its depth gets
    // a size of 0x0 and stays unused.
    CImage colour(f.bytes_per_pixel == 4 ? f.width : 0, f.bytes_per_pixel == 4 ? f.height : 0);
    CImage8 grey(f.bytes_per_pixel == 1 ? f.width : 0, f.bytes_per_pixel == 1 ? f.height : 0);
    CImageBase* image = f.bytes_per_pixel == 4 ? static_cast<CImageBase*>(&colour) : &grey;
    if (f.bytes_per_pixel == 4) {
      FillColour(colour, f.pixel);
    } else {
      CImNav8 nav(&grey);
      ASSERT_TRUE(nav.IsValid());
      for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(f.pixel(x, y));
    }
    vCMemFile file;
    vCPsdIO io;
    ASSERT_EQ(io.Write(file, image, resolution), kResultSuccess);
    const std::vector<uint8_t> written = BytesOf(file);
    if (regenerate != nullptr) {
      std::ofstream out(std::string(regenerate) + "/" + f.name + ".psd", std::ios::binary);
      out.write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
      ASSERT_TRUE(out.good());
      // In this mode nothing is compared; the test only makes sure that the file was written.
      continue;
    }
    const std::vector<uint8_t> fixture = FileBytes(folder + f.name + ".psd");
    // Catches a missing fixture file, which would otherwise show up as a long byte difference.
    ASSERT_FALSE(fixture.empty());
    EXPECT_EQ(WithoutThumbnailJpeg(written), WithoutThumbnailJpeg(fixture));

    // ImageMagick's pixels, 8-bit RGBA rows: the colours we wrote, any colour
    // under alpha 0 meaning nothing. Its merged image takes partly clear
    // colours as premultiplied, which we do not store; the layer has them.
    auto expect_pixels = [&](const std::string& rgba_name, bool partly_clear) {
      SCOPED_TRACE(rgba_name);
      const std::vector<uint8_t> rgba = FileBytes(folder + rgba_name);
      // Has to hold before the loop, which takes addresses in the vector by computed index.
      ASSERT_EQ(rgba.size(), static_cast<size_t>(f.width * f.height * 4));
      for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x) {
          const CPixel p = f.pixel(x, y);
          // A grey value is expected in all three colour channels with full alpha: 0x2D becomes
          // 0xFF2D2D2D.
          const CPixel want = f.bytes_per_pixel == 4 ? p : 0xFF000000u | (p & 0xFFu) * 0x010101u;
          const uint8_t* got = &rgba[static_cast<size_t>((y * f.width + x) * 4)];
          // Reorders the decoded R, G, B, A bytes into the layout of CPixel, with alpha on top and
          // blue at the bottom.
          const CPixel seen = (CPixel{got[3]} << 24) | (CPixel{got[0]} << 16) | (CPixel{got[1]} << 8) | got[2];
          const CPixel alpha = want >> 24;
          if (alpha == 0) {
            EXPECT_EQ(seen >> 24, 0u) << x << "," << y;
          } else if (alpha == 255 || partly_clear) {
            EXPECT_EQ(seen, want) << std::hex << x << "," << y;
          }
        }
    };
    expect_pixels(std::string(f.name) + ".rgba", false);
    // Byte 13 is the low byte of the channel count. Four channels mean that a layer was written,
    // and only then is there a decoded layer to compare, with its partly clear colours checked as
    // well.
    if (written[13] == 4) expect_pixels(std::string(f.name) + ".layer.rgba", true);
  }
}

}  // namespace
