#include "app/cells/plane_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/cells/paint_cell_nav.h"

namespace {

void Paint(CPaintCellMap& map, int32_t x, int32_t y, uint32_t colour) {
  CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
  ASSERT_NE(nullptr, tile);
  tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = CPaintCell{colour, 0, 0, 0};
}

constexpr uint8_t kUntouched = 0xAA;

// A plug-in buffer over bytes pre-set to a marker, so that writes outside the
// requested rectangle or planes show.
struct Buffer {
  std::vector<uint8_t> bytes;
  CPSFilterImageBuffer info;

  Buffer(int32_t mode, int32_t channels, int32_t width, int32_t height, Rect rect) {
    info.mode = mode;
    info.channels = channels;
    info.bytesPerChannel = (mode & 1) != 0 ? 2 : 1;
    info.width = width;
    info.height = height;
    info.rowBytes = (width * channels * info.bytesPerChannel + 3) & ~3;
    info.rect = rect;
    bytes.assign(static_cast<size_t>(info.rowBytes) * height, kUntouched);
    info.data = bytes.data();
  }
  // Sample k of the pixel at (x, y) of the buffer.
  uint32_t At(int32_t x, int32_t y, int32_t k) const {
    const size_t offset = static_cast<size_t>(y) * info.rowBytes +
                          static_cast<size_t>((x * info.channels + k) * info.bytesPerChannel);
    if (info.bytesPerChannel == 1) return bytes[offset];
    uint16_t value;
    std::memcpy(&value, &bytes[offset], 2);
    return value;
  }
  // The samples of the rectangle's first row, `count` per pixel.
  std::vector<uint32_t> FirstRow(int32_t count) const {
    std::vector<uint32_t> out;
    for (int32_t x = info.rect.left; x < info.rect.right; ++x) {
      for (int32_t k = 0; k < count; ++k) out.push_back(At(x, info.rect.top, k));
    }
    return out;
  }
};

ResultCode Stretch(CPaintCellMap& map, Buffer& buffer, int32_t first, int32_t last, int32_t force = 0) {
  CPaintCellNav nav(&map);
  PlaneBufferRequest request;
  request.buffer = &buffer.info;
  request.firstPlane = first;
  request.lastPlane = last;
  request.forceBilinear = force;
  request.rect = nav.GetRect();
  return nav.StretchToPlaneBuffer(request);
}

// Every byte of the buffer outside the rectangle's pixels, and of the pixels
// the samples not written (`written` per pixel), still holds the marker.
void ExpectOnlyRectWritten(const Buffer& buffer, int32_t written) {
  const CPSFilterImageBuffer& b = buffer.info;
  const int32_t pixelBytes = b.channels * b.bytesPerChannel;
  for (int32_t y = 0; y < b.height; ++y) {
    for (int32_t offset = 0; offset < b.rowBytes; ++offset) {
      const int32_t x = offset / pixelBytes;
      const bool inRect = y >= b.rect.top && y < b.rect.bottom && x >= b.rect.left && x < b.rect.right &&
                          offset % pixelBytes < written * b.bytesPerChannel;
      if (!inRect) {
        EXPECT_EQ(kUntouched, buffer.bytes[static_cast<size_t>(y) * b.rowBytes + offset]) << y << "," << offset;
      }
    }
  }
}

// Same size: each cell lands on its sample in the buffer's mode; the
// rectangle sits inside a larger buffer with padded rows.
TEST(PlaneBufferStretch, SameSizeStoresTheRequestedPlanesInEachMode) {
  CPaintCellMap map(2, 1);
  Paint(map, 0, 0, 0xFFFFFFFFu);
  Paint(map, 1, 0, 0x80306090u);  // grey (48 + 96 + 144) / 3 = 96

  struct Case {
    const char* name;
    int32_t mode, channels, first, last, written;
    std::vector<uint32_t> samples;
  };
  const Case cases[] = {
      {"grey 8 with transparency", kPlaneBufferGray8, 2, 0, 0, 2, {255, 255, 96, 128}},
      {"grey 8 grey plane", kPlaneBufferGray8, 1, 0, 0, 1, {255, 96}},
      {"grey 8 transparency plane", kPlaneBufferGray8, 1, 3, 3, 1, {255, 128}},
      {"grey 16 with transparency", kPlaneBufferGray16, 2, 0, 0, 2, {32768, 32768, 12336, 16448}},
      {"grey 16 transparency plane", kPlaneBufferGray16, 1, 1, 1, 1, {32768, 16448}},
      {"RGB 8 all planes", kPlaneBufferRGB8, 4, 0, 3, 4, {255, 255, 255, 255, 48, 96, 144, 128}},
      {"RGB 8 green and blue", kPlaneBufferRGB8, 3, 1, 2, 2, {255, 255, 96, 144}},
      {"RGB 16 all planes", kPlaneBufferRGB16, 4, 0, 3, 4,
       {32768, 32768, 32768, 32768, 6168, 12336, 18504, 16448}},
      {"RGB 16 alpha", kPlaneBufferRGB16, 1, 3, 3, 1, {32768, 16448}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer buffer(c.mode, c.channels, 5, 3, Rect{2, 1, 4, 2});
    ASSERT_EQ(kResultSuccess, Stretch(map, buffer, c.first, c.last));
    EXPECT_EQ(c.samples, buffer.FirstRow(c.written));
    ExpectOnlyRectWritten(buffer, c.written);
  }
}

TEST(PlaneBufferStretch, TransparentCellsGiveZeroInEveryColourPlane) {
  CPaintCellMap map(3, 1);
  Paint(map, 0, 0, 0xFFFFFFFFu);
  Paint(map, 1, 0, 0x00123456u);  // colour bits without alpha
  // Cell 2 lies in the same tile and stays empty.
  for (int32_t mode : {kPlaneBufferRGB8, kPlaneBufferRGB16}) {
    Buffer buffer(mode, 4, 3, 1, Rect{0, 0, 3, 1});
    ASSERT_EQ(kResultSuccess, Stretch(map, buffer, 0, 3));
    const uint32_t full = mode == kPlaneBufferRGB16 ? 32768 : 255;
    EXPECT_EQ((std::vector<uint32_t>{full, full, full, full, 0, 0, 0, 0, 0, 0, 0, 0}), buffer.FirstRow(4)) << mode;
  }
}

// Four columns onto two: each block of 2 x 2 cells averages its colours by
// alpha (half-transparent blue stays pure blue); forcing the bilinear mix
// reads single cells instead.
TEST(PlaneBufferStretch, ShrinkingAveragesBlocksUnlessBilinearIsForced) {
  CPaintCellMap map(4, 2);
  Paint(map, 0, 0, 0xFF0000FFu);
  Paint(map, 1, 0, 0xFF0000FFu);
  for (int32_t y = 0; y < 2; ++y) {
    Paint(map, 2, y, 0xFFFF0000u);
    Paint(map, 3, y, 0xFFFF0000u);
  }

  Buffer box8(kPlaneBufferRGB8, 4, 2, 1, Rect{0, 0, 2, 1});
  ASSERT_EQ(kResultSuccess, Stretch(map, box8, 0, 3));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 255, 127, 255, 0, 0, 255}), box8.FirstRow(4));

  // Alpha 510 x 257 / 4 = 32767, in plug-in range 16383; blue stays full.
  Buffer box16(kPlaneBufferRGB16, 4, 2, 1, Rect{0, 0, 2, 1});
  ASSERT_EQ(kResultSuccess, Stretch(map, box16, 0, 3));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 32768, 16383, 32768, 0, 0, 32768}), box16.FirstRow(4));

  // Step 2.0 starts at 1.0: columns 1 and 3 of the last row, the first empty.
  Buffer forced(kPlaneBufferRGB8, 4, 2, 1, Rect{0, 0, 2, 1});
  ASSERT_EQ(kResultSuccess, Stretch(map, forced, 0, 3, 1));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 255, 0, 0, 255}), forced.FirstRow(4));
}

// Black and white cells spread over eight samples: positions start half a
// cell early, clamp at both ends and mix with smoothstep weights (40 at a
// quarter, not the linear 64).
TEST(PlaneBufferStretch, EnlargingMixesWithSmoothWeights) {
  CPaintCellMap map(2, 1);
  Paint(map, 0, 0, 0xFF000000u);
  Paint(map, 1, 0, 0xFFFFFFFFu);

  Buffer grey8(kPlaneBufferGray8, 1, 8, 1, Rect{0, 0, 8, 1});
  ASSERT_EQ(kResultSuccess, Stretch(map, grey8, 0, 0));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 40, 127, 215, 255, 255}), grey8.FirstRow(1));

  // The 16-bit path mixes with the full 16-bit weights.
  Buffer grey16(kPlaneBufferGray16, 1, 8, 1, Rect{0, 0, 8, 1});
  ASSERT_EQ(kResultSuccess, Stretch(map, grey16, 0, 0));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 5119, 16383, 27647, 32768, 32768}), grey16.FirstRow(1));
}

// A buffer laid out so that the samples would land outside its memory is
// refused before anything is written; empty areas are done at once.
TEST(PlaneBufferStretch, RefusesBuffersItCannotFillSafely) {
  CPaintCellMap map(4, 4);
  Paint(map, 1, 1, 0xFF102030u);

  struct Case {
    const char* name;
    void (*spoil)(CPSFilterImageBuffer&, PlaneBufferRequest&);
    ResultCode expected;
  };
  const Case cases[] = {
      {"rectangle past the right edge", [](CPSFilterImageBuffer& b, PlaneBufferRequest&) { b.rect.right = 5; },
       kResultBadParameter},
      {"negative top", [](CPSFilterImageBuffer& b, PlaneBufferRequest&) { b.rect.top = -1; }, kResultBadParameter},
      {"stride shorter than a row", [](CPSFilterImageBuffer& b, PlaneBufferRequest&) { b.rowBytes = 4; },
       kResultBadParameter},
      {"more planes than channels",
       [](CPSFilterImageBuffer&, PlaneBufferRequest& r) {
         r.firstPlane = 0;
         r.lastPlane = 3;
       },
       kResultBadParameter},
      {"plane beyond alpha", [](CPSFilterImageBuffer&, PlaneBufferRequest& r) { r.lastPlane = 4; },
       kResultBadParameter},
      {"16-bit samples in an 8-bit mode",
       [](CPSFilterImageBuffer& b, PlaneBufferRequest&) { b.bytesPerChannel = 2; }, kResultBadParameter},
      {"unknown mode", [](CPSFilterImageBuffer& b, PlaneBufferRequest&) { b.mode = 4; }, kResultBadParameter},
      {"no sample data", [](CPSFilterImageBuffer& b, PlaneBufferRequest&) { b.data = nullptr; },
       kResultBadParameter},
      {"no buffer", [](CPSFilterImageBuffer&, PlaneBufferRequest& r) { r.buffer = nullptr; }, kResultBadParameter},
      {"empty rectangle", [](CPSFilterImageBuffer& b, PlaneBufferRequest&) { b.rect.right = b.rect.left; },
       kResultSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // RGB 8, planes 1 and 2 in two channels, 4 x 4 samples in 8-byte rows.
    Buffer buffer(kPlaneBufferRGB8, 2, 4, 4, Rect{0, 0, 4, 4});
    CPaintCellNav nav(&map);
    PlaneBufferRequest request;
    request.buffer = &buffer.info;
    request.firstPlane = 1;
    request.lastPlane = 2;
    request.rect = nav.GetRect();
    c.spoil(buffer.info, request);
    EXPECT_EQ(c.expected, nav.StretchToPlaneBuffer(request));
    for (uint8_t byte : buffer.bytes) ASSERT_EQ(kUntouched, byte);
  }
}


// ---- the same-size exchange ----

void PaintCell(CPaintCellMap& map, int32_t x, int32_t y, const CPaintCell& cell) {
  CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
  ASSERT_NE(nullptr, tile);
  tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = cell;
}

CPaintCell CellAt(CPaintCellMap& map, int32_t x, int32_t y) {
  CPaintCellMap::CPaintCellTile* tile = map.GetTile(TileIndexOf(x, y, map.GetTileColumns()), 1);
  if (tile == nullptr) return CPaintCell{0, 0, 0, 0};
  return tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)];
}

ResultCode Exchange(CPaintCellMap& map, Buffer& buffer, Rect rect, int32_t first, int32_t last, int32_t toCells) {
  PlaneBufferRequest request;
  request.buffer = &buffer.info;
  request.rect = rect;
  request.firstPlane = first;
  request.lastPlane = last;
  return map.ExchangePlaneBuffer(request, toCells);
}

TEST(PlaneBufferExchange, AreaLeftOfTheMapFillsTheBufferFromItsOwnColumn) {
  CPaintCellMap map(40, 12);
  for (int32_t x = 0; x < 30; ++x) Paint(map, x, 3, 0xFF000000u | static_cast<uint32_t>(x + 1) << 16);
  Buffer buffer(kPlaneBufferRGB8, 4, 40, 12, Rect{0, 0, 40, 12});
  ASSERT_EQ(kResultSuccess, Exchange(map, buffer, Rect{-10, 0, 30, 12}, 0, 3, 0));
  EXPECT_EQ((Rect{10, 0, 40, 12}), buffer.info.rect);
  EXPECT_EQ(kUntouched, buffer.At(9, 3, 0));
  for (int32_t x = 10; x < 40; ++x) {
    EXPECT_EQ(static_cast<uint32_t>(x - 9), buffer.At(x, 3, 0)) << x;
    EXPECT_EQ(255u, buffer.At(x, 3, 3)) << x;
  }
  EXPECT_EQ(0u, buffer.At(10, 0, 3));  // missing cells read as empty
}

TEST(PlaneBufferExchange, TransparentCellsReadAsZeroAndGreyAveragesTheChannels) {
  CPaintCellMap map(4, 1);
  Paint(map, 0, 0, 0x00FFFFFFu);
  Paint(map, 1, 0, 0x80102030u);
  Buffer colour(kPlaneBufferRGB8, 3, 4, 1, Rect{0, 0, 4, 1});
  ASSERT_EQ(kResultSuccess, Exchange(map, colour, Rect{0, 0, 4, 1}, 0, 2, 0));
  const std::vector<uint32_t> row = colour.FirstRow(3);
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0x10, 0x20, 0x30}), std::vector<uint32_t>(row.begin(), row.begin() + 6));
  Buffer grey(kPlaneBufferGray16, 2, 4, 1, Rect{0, 0, 4, 1});
  ASSERT_EQ(kResultSuccess, Exchange(map, grey, Rect{0, 0, 4, 1}, 0, 0, 0));
  // (16 + 32 + 48) / 3 = 32, and the alpha 128, in the plug-in range.
  EXPECT_EQ(32u * 32768u / 255u, grey.At(1, 0, 0));
  EXPECT_EQ(128u * 32768u / 255u, grey.At(1, 0, 1));
  EXPECT_EQ(0u, grey.At(2, 0, 1));
}

TEST(PlaneBufferExchange, GreyAndTransparencyReplaceThePaintWhileOnePlaneKeepsTheRelief) {
  CPaintCellMap map(3, 1);
  for (int32_t x = 0; x < 3; ++x) PaintCell(map, x, 0, CPaintCell{0xFF204060u, 900, 0x45, 7});
  Buffer both(kPlaneBufferGray8, 2, 1, 1, Rect{0, 0, 1, 1});
  both.bytes[0] = 100;
  both.bytes[1] = 200;
  ASSERT_EQ(kResultSuccess, Exchange(map, both, Rect{0, 0, 1, 1}, 0, 0, 1));
  const CPaintCell replaced = CellAt(map, 0, 0);
  EXPECT_EQ(0xC8646464u, replaced.colour);
  EXPECT_EQ(0u, replaced.GetSecondWord());

  Buffer grey(kPlaneBufferGray8, 1, 1, 1, Rect{0, 0, 1, 1});
  grey.bytes[0] = 50;
  ASSERT_EQ(kResultSuccess, Exchange(map, grey, Rect{1, 0, 2, 1}, 0, 0, 1));
  const CPaintCell kept = CellAt(map, 1, 0);
  EXPECT_EQ(0xFF323232u, kept.colour);
  EXPECT_EQ(900, kept.height);
  EXPECT_EQ(0x45, kept.gloss);
  EXPECT_EQ(7, kept.metal);

  Buffer alpha(kPlaneBufferGray8, 1, 1, 1, Rect{0, 0, 1, 1});
  alpha.bytes[0] = 10;
  ASSERT_EQ(kResultSuccess, Exchange(map, alpha, Rect{2, 0, 3, 1}, 1, 1, 1));
  EXPECT_EQ(0x0A204060u, CellAt(map, 2, 0).colour);
}

TEST(PlaneBufferExchange, ColourPlanesWriteOnlyTheirChannelsAndSaturate) {
  CPaintCellMap map(300, 2);
  Paint(map, 0, 0, 0xFF112233u);
  Buffer planes(kPlaneBufferRGB16, 2, 1, 1, Rect{0, 0, 1, 1});
  const uint16_t green = 32768, blue = 65535;  // the second is past the plug-in range
  std::memcpy(planes.bytes.data(), &green, 2);
  std::memcpy(planes.bytes.data() + 2, &blue, 2);
  ASSERT_EQ(kResultSuccess, Exchange(map, planes, Rect{0, 0, 1, 1}, 1, 2, 1));
  EXPECT_EQ(0xFF11FFFFu, CellAt(map, 0, 0).colour);
  // A missing tile is made for the plug-in's result.
  ASSERT_EQ(kResultSuccess, Exchange(map, planes, Rect{200, 1, 201, 2}, 1, 2, 1));
  EXPECT_EQ(0x0000FFFFu, CellAt(map, 200, 1).colour);
}

TEST(PlaneBufferExchange, ScaledBuffersAreReadOnlyAndBadBuffersAreRefused) {
  CPaintCellMap map(8, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) Paint(map, x, y, 0xFF804020u);
  Buffer half(kPlaneBufferRGB8, 3, 4, 4, Rect{0, 0, 4, 4});
  EXPECT_EQ(kResultBadParameter, Exchange(map, half, Rect{0, 0, 8, 8}, 0, 2, 1));
  ASSERT_EQ(kResultSuccess, Exchange(map, half, Rect{0, 0, 8, 8}, 0, 2, 0));
  EXPECT_EQ(0x80u, half.At(3, 3, 0));

  Buffer narrow(kPlaneBufferRGB8, 3, 8, 8, Rect{0, 0, 8, 8});
  narrow.info.rowBytes = 8;  // shorter than a row of samples
  EXPECT_EQ(kResultBadParameter, Exchange(map, narrow, Rect{0, 0, 8, 8}, 0, 2, 0));
  for (uint8_t byte : narrow.bytes) ASSERT_EQ(kUntouched, byte);
  // Wholly outside the map: nothing to do.
  Buffer outside(kPlaneBufferRGB8, 3, 4, 4, Rect{0, 0, 4, 4});
  EXPECT_EQ(kResultSuccess, Exchange(map, outside, Rect{20, 20, 24, 24}, 0, 2, 0));
  for (uint8_t byte : outside.bytes) ASSERT_EQ(kUntouched, byte);
}

}  // namespace
