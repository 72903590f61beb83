#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/psd_io.h"

namespace {

std::vector<uint8_t> BytesOf(vCMemFile& file) {
  const uint8_t* data = file.OwnedBlockData();
  return std::vector<uint8_t>(data, data + file.GetLength());
}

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
  CImNav nav(&image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) out.push_back(nav.GetRow(y)[x]);
  return out;
}

void FillColour(CImage& image, CPixel (*pixel)(int32_t x, int32_t y)) {
  CImNav nav(&image);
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
  ASSERT_GE(bytes.size(), 26u);
  EXPECT_EQ(Be16(bytes, 12), channels);
  EXPECT_EQ(Be16(bytes, 24), 3);  // RGB
  ASSERT_EQ(file.Seek(0), kResultSuccess);
  CImage back;
  vCPsdIO io;
  ASSERT_EQ(io.Read(file, &back), kResultSuccess);
  ASSERT_EQ(back.GetWidth(), w);
  ASSERT_EQ(back.GetHeight(), h);
  EXPECT_EQ(PixelsOf(back), PixelsOf(source));
}

TEST(PsdWriter, ColourImagesReadBackWithTheSamePixels) {
  // Flat areas pack, noise stays raw; both with and without transparency.
  ExpectColourRoundTrip([](int32_t x, int32_t) -> CPixel { return x < 150 ? 0xFF336699u : 0xFFFFFFFFu; }, 300, 7, 3);
  ExpectColourRoundTrip([](int32_t x, int32_t y) -> CPixel { return 0xFF000000u | ((x * 7919u + y * 104729u) * 2654435761u >> 8); },
                        33, 9, 3);
  ExpectColourRoundTrip([](int32_t x, int32_t y) -> CPixel { return (static_cast<CPixel>((x + y) & 255) << 24) | 0x00A0B0C0u; },
                        260, 5, 4);
  ExpectColourRoundTrip([](int32_t x, int32_t y) -> CPixel { return (x == 1 && y == 1) ? 0xFE010203u : 0xFF000000u | (x * 40 + y); },
                        3, 3, 4);
}

TEST(PsdWriter, GreyImagesReadBackWithTheSameValues) {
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

TEST(PsdWriter, OpaqueSmallImageHasNoLayersAndRawRows) {
  CImage image(2, 2);
  FillColour(image, [](int32_t x, int32_t y) -> CPixel { return 0xFF102030u + x + 16 * y; });
  vCMemFile file;
  ASSERT_EQ(WriteImage(file, &image), kResultSuccess);
  const std::vector<uint8_t> b = BytesOf(file);
  const size_t layers = LayerSectionAt(b);
  EXPECT_EQ(Be32(b, layers), 0u);
  EXPECT_EQ(Be16(b, layers + 4), 0);  // raw merged rows
  EXPECT_EQ(b.size(), layers + 4 + 2 + 3 * 4);
}

TEST(PsdWriter, TransparentImageCarriesOneBackgroundLayer) {
  CImage image(4, 2);
  FillColour(image, [](int32_t x, int32_t) -> CPixel { return x == 3 ? 0xFE112233u : 0xFF112233u; });
  vCMemFile file;
  ASSERT_EQ(WriteImage(file, &image), kResultSuccess);
  const std::vector<uint8_t> b = BytesOf(file);
  const size_t at = LayerSectionAt(b);
  const uint32_t section = Be32(b, at);
  const uint32_t info = Be32(b, at + 4);
  EXPECT_EQ(section, info + 4 + 4);  // layer info plus the global-mask length
  EXPECT_EQ(Be16(b, at + 8), 0xFFFF);
  size_t r = at + 10;
  EXPECT_EQ(Be32(b, r + 8), 2u);   // bottom
  EXPECT_EQ(Be32(b, r + 12), 4u);  // right
  ASSERT_EQ(Be16(b, r + 16), 4);
  uint32_t channel_bytes = 0;
  const uint16_t ids[4] = {0xFFFF, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Be16(b, r + 18 + 6 * i), ids[i]);
    channel_bytes += Be32(b, r + 20 + 6 * i);
  }
  r += 18 + 24;
  EXPECT_EQ(std::string(b.begin() + r, b.begin() + r + 8), "8BIMnorm");
  EXPECT_EQ(Be32(b, r + 12), 20u);
  EXPECT_EQ(b[r + 24], 11);
  EXPECT_EQ(std::string(b.begin() + r + 25, b.begin() + r + 36), "Background ");
  // The channel data fills the rest of the layer info exactly.
  EXPECT_EQ(r + 36 + channel_bytes, at + 8 + info);
  EXPECT_EQ(Be32(b, at + 8 + info), 0u);
}

TEST(PsdWriter, OverSizeImagesAreRefusedBeforeAnythingIsWritten) {
  CImage8 wide(vCPsdIO::kMaxSide + 1, 1);
  CImage8 tall(1, vCPsdIO::kMaxSide + 1);
  for (CImage8* image : {&wide, &tall}) {
    ASSERT_TRUE(image->HasPixels());
    vCMemFile file;
    EXPECT_EQ(WriteImage(file, image), kResultBadParameter);
    EXPECT_EQ(file.GetLength(), 0);
  }
  CImage8 edge(vCPsdIO::kMaxSide, 1);
  vCMemFile file;
  EXPECT_EQ(WriteImage(file, &edge), kResultSuccess);
  EXPECT_GT(file.GetLength(), 0);
}

TEST(PsdWriter, ImagesWithoutPixelsWriteNothing) {
  CImage empty;
  vCMemFile file;
  EXPECT_EQ(WriteImage(file, &empty), kResultSuccess);
  EXPECT_EQ(WriteImage(file, nullptr), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 0);
}

TEST(PsdWriter, PackBitsRunsAndLiterals) {
  struct Case {
    std::vector<uint8_t> row;
    std::vector<uint8_t> packed;
  };
  std::vector<uint8_t> distinct(128);
  for (int i = 0; i < 128; ++i) distinct[i] = static_cast<uint8_t>(i);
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
    EXPECT_EQ(vCPsdIO::PackedRowSize(c.row.data(), n), static_cast<int32_t>(c.packed.size()));
    std::vector<uint8_t> out(c.packed.size() + 8);
    const int32_t made = vCPsdIO::PackRow(c.row.data(), n, out.data(), static_cast<int32_t>(out.size()));
    out.resize(made);
    EXPECT_EQ(out, c.packed);
    // The channel form packs the same bytes taken out of pixels.
    std::vector<uint32_t> pixels;
    for (uint8_t v : c.row) pixels.push_back(0x11000022u | (uint32_t{v} << 8));
    EXPECT_EQ(vCPsdIO::PackedChannelRowSize(pixels.data(), n, 8), made);
  }
}

TEST(PsdWriter, ResourceBlocksArePaddedToEvenLengths) {
  vCMemFile file;
  CImage image(1, 1);
  PsdResolutionRecord res;
  res.hRes = 300u << 16;
  ASSERT_EQ(vCPsdIO::WriteImageResource(file, 1034, &image, res), kResultSuccess);
  ASSERT_EQ(vCPsdIO::WriteImageResource(file, 1005, &image, res), kResultSuccess);
  const std::vector<uint8_t> b = BytesOf(file);
  ASSERT_EQ(b.size(), 14u + 12u + 16u);
  EXPECT_EQ(Be16(b, 4), 1034);
  EXPECT_EQ(Be32(b, 8), 2u);
  EXPECT_EQ(Be16(b, 18), 1005);
  EXPECT_EQ(Be32(b, 22), 16u);
  EXPECT_EQ(Be32(b, 26), 300u << 16);
}

}  // namespace
