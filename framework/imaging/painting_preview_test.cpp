#include "framework/imaging/painting_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutU64(Bytes& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The start of a painting file up to its first chunk: banner line, generator
// line, version 7.
Bytes Header(const std::string& generator) {
  Bytes out;
  PutText(out, "Vantrel Design Project file. \r\n");
  PutText(out, generator + "\r\n");
  PutU32(out, 7);
  return out;
}

void Chunk(Bytes& out, uint32_t tag, const Bytes& payload) {
  PutU32(out, tag);
  PutU64(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
}

Bytes Colour(CPixel colour) {
  Bytes out;
  PutU32(out, colour);
  return out;
}

// A one-row image of the given pixels.
void MakeRow(CImage& image, const std::vector<CPixel>& pixels) {
  ASSERT_EQ(image.Resize(static_cast<int32_t>(pixels.size()), 1), kResultSuccess);
  std::memcpy(image.GetPixels(), pixels.data(), pixels.size() * sizeof(CPixel));
}

Bytes EncodePng(const std::vector<CPixel>& pixels) {
  CImage image;
  MakeRow(image, pixels);
  vCMemFile stream;
  EXPECT_EQ(SaveImageToStream(&stream, &image, u"PNG", nullptr), kResultSuccess);
  const uint8_t* data = stream.OwnedBlockData();
  return Bytes(data, data + stream.GetLength());
}

std::vector<CPixel> Row(const CImageBase& image) {
  std::vector<CPixel> out(static_cast<size_t>(image.GetWidth()));
  std::memcpy(out.data(), image.GetPixels(), out.size() * sizeof(CPixel));
  return out;
}

// The two previews the choice tests tell apart by size and content; both
// carry partial transparency so that any composition shows.
const std::vector<CPixel> kSmall = {0x80FF0000, 0xFF00FF00};
const std::vector<CPixel> kLarge = {0x400000FF, 0xFF102030, 0x00ABCDEF};

class PaintingPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    small_ = EncodePng(kSmall);
    large_ = EncodePng(kLarge);
  }
  void TearDown() override { ClearCodecTypeLists(); }

  static void Load(vCMemFile& stream, const Bytes& bytes) {
    ASSERT_EQ(stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
    ASSERT_EQ(stream.Seek(0), kResultSuccess);
  }

  Bytes small_;
  Bytes large_;
};

}  // namespace

TEST(PaintingHeader, GeneratorAndPositionAndIsPaintingFileLeavesTheStreamAlone) {
  const std::string banner = "Vantrel Design Project file. \r\n";
  const Bytes version = {7, 0, 0, 0};
  struct Case {
    const char* name;
    std::string bytes;
    int32_t answer;
    int64_t position;  // after the check, from the header's start; -1: not looked at
  };
  const std::string v(version.begin(), version.end());
  const Case cases[] = {
      {"fewer than 30 bytes", banner.substr(0, 29), -2, -1},
      {"another banner", "Vantrel Design Project file! \r\nTintora 2\r\n" + v, -2, -1},
      {"too short for a generator", banner + "Tintora\r", -1, -1},
      {"current", banner + "Tintora 2\r\n" + v + "chunks", 2, 46},
      {"older Tintora", banner + "Tintora\r\n" + v + "chunks", 1, 44},
      {"older Lumivard", banner + "Lumivard\r\n" + v + "chunks", 1, 45},
      {"another generator", banner + "Paintomat\r\n" + v, -1, -1},
      // The name's line end would lie past the end: telling is impossible, and
      // the check must not grow a memory stream to get there.
      {"current cut after its name", banner + "Tintora 2\r", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three bytes ahead of the header: the check starts at the position.
    const std::string bytes = "xyz" + c.bytes;
    CMemBlock block;
    ASSERT_TRUE(block.SetSize(static_cast<int32_t>(bytes.size()), 0));
    std::memcpy(block.data, bytes.data(), bytes.size());
    vCMemFile stream(&block);
    ASSERT_EQ(stream.Seek(3), kResultSuccess);

    EXPECT_EQ(IsPaintingFile(stream), c.answer >= 1 ? 1 : 0);
    EXPECT_EQ(stream.GetPosition(), 3);

    EXPECT_EQ(CheckPaintingHeader(stream), c.answer);
    if (c.position >= 0) {
      EXPECT_EQ(stream.GetPosition(), 3 + c.position);
    }
    EXPECT_EQ(stream.GetLength(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(block.size, static_cast<int32_t>(bytes.size()));
  }
}

TEST(PaintingHeader, LayingAPixelOnTheBackground) {
  struct Case {
    CPixel preview;
    CPixel background;
    CPixel expected;
  };
  const Case cases[] = {
      {0x00123456, 0x80ABCDEF, 0x80ABCDEF},  // transparent preview: the background
      {0xFF123456, 0x80ABCDEF, 0xFF123456},  // opaque preview: itself
      {0x80123456, 0xFF123456, 0xFF123456},  // opaque background of the same colour
      // Opaque background: weight (a x 4227199) >> 22, rounded up and down.
      {0x80FF0000, 0xFF000000, 0xFF800000},
      {0x80000000, 0xFFFFFFFF, 0xFF7F7F7F},
      {0xFE102030, 0xFF405060, 0xFF102030},  // the weight reaches 255 short of full alpha
      // Partly transparent background: "over" in 16-bit fixed point.
      {0x80FF0000, 0x800000FF, 0xC0AA0054},
      {0x40123456, 0x80123456, 0xA0123456},  // same colour: only the alpha grows
      {0x01FFFFFF, 0x01000000, 0x027F7F7F},  // nearly transparent both: no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayPixelOnBackground(c.preview, c.background), c.expected)
        << std::hex << c.preview << " on " << c.background;
  }
}

TEST_F(PaintingPreview, ThePreviewChunkIsChosenByGenerator) {
  struct Case {
    const char* name;
    const char* generator;
    std::vector<std::pair<uint32_t, const Bytes*>> chunks;
    const std::vector<CPixel>* expected;
  };
  const Bytes other = {1, 2, 3, 4};
  const Bytes clear = Colour(0x00FFFFFF);
  const Case cases[] = {
      {"current: the larger preview right after", "Tintora 2",
       {{kPaintingPreviewTag, &small_}, {kPaintingLargePreviewTag, &large_}}, &kLarge},
      {"current: another chunk after the preview", "Tintora 2",
       {{kPaintingPreviewTag, &small_}, {0x12345678, &other}, {kPaintingLargePreviewTag, &large_}}, &kSmall},
      {"current: an older preview is passed over", "Tintora 2",
       {{0x12345678, &other}, {kPaintingOldPreviewTag, &large_}, {kPaintingPreviewTag, &small_}, {0x1, &other}},
       &kSmall},
      {"older: a transparent background leaves the preview as stored", "Lumivard",
       {{kPaintingBackgroundTag, &clear}, {kPaintingPreviewTag, &small_}, {kPaintingOldPreviewTag, &large_}},
       &kLarge},
      {"older Tintora", "Tintora", {{kPaintingLargePreviewTag, &large_}, {kPaintingOldPreviewTag, &small_}}, &kSmall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = Header(c.generator);
    for (const auto& [tag, payload] : c.chunks) Chunk(file, tag, *payload);
    vCMemFile stream;
    Load(stream, file);
    CImage image;
    vCTNPtgIO reader;
    ASSERT_EQ(reader.Read(stream, &image), kResultSuccess);
    ASSERT_EQ(image.GetHeight(), 1);
    EXPECT_EQ(Row(image), *c.expected);
  }
}

TEST_F(PaintingPreview, PreviewsAreLaidOnTheBackgroundAtEitherDepth) {
  // A lone larger preview of a current file on an opaque background: every
  // result pixel opaque.
  {
    Bytes file = Header("Tintora 2");
    Chunk(file, kPaintingBackgroundTag, Colour(0xFF336699));
    Chunk(file, kPaintingLargePreviewTag, large_);
    vCMemFile stream;
    Load(stream, file);
    CImage image;
    vCTNPtgIO reader;
    ASSERT_EQ(reader.Read(stream, &image), kResultSuccess);
    const std::vector<CPixel> row = Row(image);
    ASSERT_EQ(row.size(), kLarge.size());
    for (size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(row[i] >> 24, 0xFFu) << i;
      EXPECT_EQ(row[i], LayPixelOnBackground(kLarge[i], 0xFF336699)) << i;
    }
  }
  // An older file on a partly transparent background: the 32-bit image gets
  // the composition; an 8-bit one the grey of the composition on the
  // background made opaque.
  Bytes file = Header("Lumivard");
  Chunk(file, kPaintingBackgroundTag, Colour(0x80336699));
  Chunk(file, kPaintingOldPreviewTag, large_);
  {
    vCMemFile stream;
    Load(stream, file);
    CImage image;
    vCTNPtgIO reader;
    ASSERT_EQ(reader.Read(stream, &image), kResultSuccess);
    const std::vector<CPixel> row = Row(image);
    ASSERT_EQ(row.size(), kLarge.size());
    for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(row[i], LayPixelOnBackground(kLarge[i], 0x80336699)) << i;
  }
  {
    vCMemFile stream;
    Load(stream, file);
    CImage8 image;
    vCTNPtgIO reader;
    ASSERT_EQ(reader.Read(stream, &image), kResultSuccess);
    ASSERT_EQ(image.GetWidth(), 3);
    for (size_t i = 0; i < kLarge.size(); ++i) {
      const CPixel c = LayPixelOnBackground(kLarge[i], 0xFF336699);
      EXPECT_EQ(image.GetPixels()[i], (PixelRed(c) + PixelGreen(c) + PixelBlue(c)) / 3) << i;
    }
  }
  // Other depths are refused before the image is touched.
  {
    vCMemFile stream;
    Load(stream, file);
    CImage16 image;
    ASSERT_EQ(image.Resize(5, 5), kResultSuccess);
    vCTNPtgIO reader;
    EXPECT_EQ(reader.Read(stream, &image), kResultOutOfMemory);
    EXPECT_EQ(image.GetWidth(), 5);
  }
}

TEST_F(PaintingPreview, FilesWithoutAReachablePreviewLeaveTheImageAlone) {
  struct Case {
    const char* name;
    Bytes file;
    ResultCode expected;
  };
  const Bytes other = {1, 2, 3, 4};
  auto with_chunks = [&](const char* generator, std::initializer_list<std::pair<uint32_t, const Bytes*>> chunks) {
    Bytes file = Header(generator);
    for (const auto& [tag, payload] : chunks) Chunk(file, tag, *payload);
    return file;
  };
  // A chunk header claiming a size the file does not hold.
  auto with_size = [&](uint64_t size) {
    Bytes file = with_chunks("Tintora 2", {{0x12345678, &other}});
    PutU32(file, kPaintingPreviewTag);
    PutU64(file, size);
    file.insert(file.end(), small_.begin(), small_.end());
    return file;
  };
  const Bytes nested = with_chunks("Tintora 2", {{kPaintingLargePreviewTag, &small_}});
  Bytes nearly_empty = Header("Tintora 2");
  nearly_empty.insert(nearly_empty.end(), {1, 2, 3, 4});
  const Case cases[] = {
      {"only other chunks", with_chunks("Tintora 2", {{0x12345678, &other}, {0x1, &other}}), kResultSuccess},
      {"current preview in an older file only", with_chunks("Lumivard", {{kPaintingPreviewTag, &small_}}),
       kResultSuccess},
      {"4 bytes after the header", nearly_empty, kResultSuccess},
      {"size 0", with_size(0), kResultSuccess},
      {"negative size", with_size(~uint64_t{0}), kResultSuccess},
      {"size a byte past the end", with_size(small_.size() + 1), kResultSuccess},
      {"size far past the end", with_size(uint64_t{1} << 40), kResultSuccess},
      // The preview pair looks at the chunk after the preview, which is missing.
      {"preview as the last chunk", with_chunks("Tintora 2", {{kPaintingPreviewTag, &small_}}),
       kResultFileReadWriteError},
      // Previews are pictures: a painting file inside one is refused, not read
      // level after level.
      {"a painting file as the preview", with_chunks("Tintora 2", {{kPaintingLargePreviewTag, &nested}}),
       kResultInvalidFile},
      {"unknown generator", with_chunks("Paintomat", {{kPaintingPreviewTag, &small_}}), kResultFileReadWriteError},
      {"not a painting file", Bytes(64, 'x'), kResultFileReadWriteError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vCMemFile stream;
    Load(stream, c.file);
    CImage image;
    MakeRow(image, {0x11223344});
    vCTNPtgIO reader;
    EXPECT_EQ(reader.Read(stream, &image), c.expected);
    EXPECT_EQ(Row(image), std::vector<CPixel>{0x11223344});
  }

  vCMemFile stream;
  Load(stream, with_chunks("Tintora 2", {{kPaintingPreviewTag, &small_}, {0x1, &other}}));
  vCTNPtgIO reader;
  EXPECT_EQ(reader.Read(stream, nullptr), kResultBadParameter);
  CImage image;
  EXPECT_EQ(reader.Write(stream, &image), kResultNotImplemented);
}
