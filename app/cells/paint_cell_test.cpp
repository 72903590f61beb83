#include "app/cells/paint_cell.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/mem_block.h"
#include "framework/imaging/gamma_tables.h"
#include "app/cells/paint_cell_test_support.h"

namespace {

using namespace cell_test;

void ExpectCell(const CPaintCell& expected, const CPaintCell& actual) {
  EXPECT_EQ(expected.colour, actual.colour) << std::hex << actual.colour;
  EXPECT_EQ(expected.height, actual.height);
  EXPECT_EQ(expected.gloss, actual.gloss);
  EXPECT_EQ(expected.metal, actual.metal);
}

TEST(PaintCellTest, BytesLieInTheStoredOrder) {
  const CPaintCell cell = Cell(0x11223344, 0x5566, 0x77, 0x88);
  uint8_t bytes[8];
  std::memcpy(bytes, &cell, sizeof bytes);
  const uint8_t expected[8] = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x77, 0x88};
  EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof bytes));
  EXPECT_EQ(0x88775566u, cell.GetSecondWord());

  CPaintCell written = Cell(0);
  written.SetSecondWord(0x88775566u);
  ExpectCell(cell, Cell(0x11223344, written.height, written.gloss, written.metal));
}

TEST(PaintCellTest, EmptyOnlyWithoutAlphaAndWithoutSecondWord) {
  struct Case {
    CPaintCell cell;
    int32_t empty;
  };
  const Case cases[] = {
      {Cell(0), 1},
      {Cell(0x00FFFFFF), 1},            // colour without alpha counts for nothing
      {Cell(0x01000000), 0},            // the faintest alpha is paint
      {Cell(0, 0, 0, 3), 0},            // metal alone
      {Cell(0, 10), 0},                 // height alone
      {Cell(0, 0, 0x01), 0},            // the flag alone
      {Cell(0, 0, 0x80), 0},            // gloss alone
      {Cell(0x00ABCDEF, 0, 0, 0), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.empty, c.cell.IsEmpty()) << std::hex << c.cell.colour << " " << c.cell.GetSecondWord();
  }
}

TEST(PaintCellTest, FlagAndGlossShareOneByteWithoutDisturbingEachOther) {
  struct Case {
    uint8_t start;
    int32_t setGloss;  // -1: leave
    int32_t setFlag;   // -1: leave
    uint8_t byte;
    uint8_t glossValue;
    uint8_t flag;
  };
  const Case cases[] = {
      {0x00, 0xFF, -1, 0xFE, 0xFE, 0},  // bit 0 of a gloss value is dropped
      {0x01, 0x96, -1, 0x97, 0x96, 1},  // a new gloss keeps the flag
      {0x96, -1, 1, 0x97, 0x96, 1},     // setting the flag keeps the gloss
      {0x97, -1, 0, 0x96, 0x96, 0},
      {0x00, -1, 7, 0x01, 0x00, 1},     // any non-zero value sets it
  };
  for (const Case& c : cases) {
    CPaintCell cell = Cell(0, 0, c.start);
    if (c.setGloss >= 0) cell.SetGlossValue(static_cast<uint32_t>(c.setGloss));
    if (c.setFlag >= 0) cell.SetFlag(static_cast<uint32_t>(c.setFlag));
    EXPECT_EQ(c.byte, cell.gloss);
    EXPECT_EQ(c.glossValue, cell.GetGlossValue());
    EXPECT_EQ(c.flag, cell.GetFlag());
  }
}

TEST(PaintCellTest, BlendFollowsTheColourCasesAndStepsTheOtherFields) {
  struct Case {
    const char* what;
    CPaintCell dest;
    CPaintCell source;
    uint32_t opacity;
    CPaintCell expected;
  };
  const Case cases[] = {
      {"opacity 0 changes nothing", Cell(0xFF102030, 5, 0x11, 9), Cell(0x80FFFFFF, 900, 0xFE, 200), 0,
       Cell(0xFF102030, 5, 0x11, 9)},
      {"opacity 255 copies a transparent source whole, flag included", Cell(0xFF102030, 5, 0x10, 9),
       Cell(0x00000000, 7, 0x23, 3), 255, Cell(0x00000000, 7, 0x23, 3)},
      // A transparent source only lowers the alpha: 255 x (256 - 129) >> 8.
      {"transparent source", Cell(0xFF102030, 1000, 0x11, 0), Cell(0x00F0E0D0, 3000, 0x80, 254), 128,
       Cell(0x7E102030, 2008, 0x49, 128)},
      // RGB differ: every channel by the truncated step (alpha 255 - (254 x 129 >> 8)).
      {"different colours truncate", Cell(0xFF102030), Cell(0x01F0E0D0), 128, Cell(0x80808080)},
      {"different colours, alpha up", Cell(0xFF102030), Cell(0x80F0E0D0), 128, Cell(0xC0808080)},
      // Same RGB: the alpha step rounds (255 - ((254 x 129 + 127) >> 8)).
      {"same colour rounds the alpha", Cell(0xFF102030), Cell(0x01102030), 128, Cell(0x7F102030)},
      {"painting into a transparent cell", Cell(0x00123456), Cell(0xC8AABBCC), 128, Cell(0x64AABBCC)},
      {"both transparent keep the colour", Cell(0x00123456), Cell(0x00ABCDEF), 128, Cell(0x00123456)},
      // The widened opacity of 1 is 1: the height moves by (65535 + 127) >> 8.
      {"weakest opacity", Cell(0, 0, 0x01), Cell(0, 65535, 0xFE, 255), 1, Cell(0, 256, 0x01, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPaintCell cell = c.dest;
    cell.Blend(c.source, c.opacity);
    ExpectCell(c.expected, cell);
  }
}

TEST(PaintCellTest, InterpolateWeighsHeightsWithTheFloorAndVotesTheFlag) {
  const CPaintCell a = Cell(0xFF204060, 1000, 0x81, 10);
  const CPaintCell b = Cell(0xFF000000, 0, 0x00, 250);

  CPaintCell cell = Cell(0);
  cell.Interpolate(a, b, b, b, 0, 0);
  ExpectCell(a, cell);

  // A falling height floors: 100 + floor(-100 / 256) = 99.
  cell.Interpolate(Cell(0, 100), Cell(0, 0), Cell(0, 100), Cell(0, 0), 1, 0);
  EXPECT_EQ(99, cell.height);
  // Rows first along x, then between them: top 1000 + floor(-1000 x 64 / 256) = 750,
  // bottom 0 + floor(4000 x 64 / 256) = 1000, then 750 + floor(250 x 128 / 256) = 875.
  cell.Interpolate(Cell(0, 1000), Cell(0, 0), Cell(0, 0), Cell(0, 4000), 64, 128);
  EXPECT_EQ(875, cell.height);

  // Only c10 flagged: it wins from weight 129 x 255 = 32895 on, not at 128 x 255 = 32640.
  const CPaintCell flagged = Cell(0, 0, 0x01);
  const CPaintCell plain = Cell(0);
  EXPECT_EQ(0, cell.Interpolate(plain, flagged, plain, plain, 128, 0).GetFlag());
  EXPECT_EQ(1, cell.Interpolate(plain, flagged, plain, plain, 129, 0).GetFlag());
  EXPECT_EQ(1, cell.Interpolate(flagged, flagged, flagged, flagged, 200, 17).GetFlag());

  // Gloss and metal by rounded steps: (254 x 128 + 127) >> 8 = 127, 127 & 0xFE = 126.
  cell.Interpolate(Cell(0, 0, 0x00, 0), Cell(0, 0, 0xFF, 255), Cell(0, 0, 0x00, 0), Cell(0, 0, 0xFF, 255), 128, 200);
  EXPECT_EQ(126, cell.gloss);
  EXPECT_EQ(127, cell.metal);

  // The cell may be one of its own inputs.
  CPaintCell self = a;
  self.Interpolate(self, b, self, b, 0, 0);
  ExpectCell(a, self);
}

TEST(PaintCellTest, ApplyPaintMixesInLinearLightAndKeepsTheHeight) {
  struct Case {
    const char* what;
    CPaintCell cell;
    CPixel paint;
    uint8_t gloss;
    uint8_t metal;
    CPaintCell expected;
  };
  // Opaque black under white paint of alpha 128 (e = 32896): linear
  // (4095 x 32896 + 0x7FFF) >> 16 = 2055; gloss 2 + floor(252 x e / 65536) = 128
  // with the flag kept; metal 200 + floor(-200 x e / 65536) = 99.
  const uint32_t opaqueMix = Gamma12To8[2055];
  // Half-transparent cell: o = 49280, cell weight 16383; linear 4095 x 32896 / 49280 = 2733.
  const uint32_t partialMix = Gamma12To8[2733];
  const Case cases[] = {
      {"no strength", Cell(0xFF102030, 5, 0x11, 9), 0x00FFFFFF, 200, 100, Cell(0xFF102030, 5, 0x11, 9)},
      {"a transparent cell takes the paint as it is", Cell(0, 500, 0x01, 0), 0x40FF0000, 151, 7,
       Cell(0x40FF0000, 500, 0x97, 7)},
      {"opaque paint replaces", Cell(0x80102030, 500, 0x10, 50), 0xFFABCDEF, 20, 30, Cell(0xFFABCDEF, 500, 0x14, 30)},
      {"opaque cell", Cell(0xFF000000, 33, 0x03, 200), 0x80FFFFFF, 0xFF, 0,
       Cell(0xFF000000 | opaqueMix * 0x010101u, 33, 0x81, 99)},
      {"opaque cell of the same colour", Cell(0xFF123456, 33, 0x00, 0), 0x80123456, 0, 0,
       Cell(0xFF123456, 33, 0x00, 0)},
      // Gloss (200 x 32896) / 49280 = 133 -> 132 with the flag; metal
      // (100 x 32896 + 10 x 16383) / 49280 = 70; alpha 49280 >> 8 = 192.
      {"half-transparent cell", Cell(0x80000000, 44, 0x01, 10), 0x80FFFFFF, 200, 100,
       Cell(0xC0000000 | partialMix * 0x010101u, 44, 0x85, 70)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPaintCell cell = c.cell;
    cell.ApplyPaint(c.paint, c.gloss, c.metal);
    ExpectCell(c.expected, cell);
  }
}

TEST(PaintCellTest, CompositeOverCopiesOrMixesWithoutGamma) {
  struct Case {
    const char* what;
    CPaintCell cell;
    CPaintCell source;
    CPaintCell expected;
  };
  const Case cases[] = {
      {"a transparent source does nothing", Cell(0xFF102030, 5, 0x11, 9), Cell(0x00FFFFFF, 900, 0xFE, 200),
       Cell(0xFF102030, 5, 0x11, 9)},
      {"an opaque source is copied whole", Cell(0xFF102030, 5, 0x11, 9), Cell(0xFFABCDEF, 900, 0xFE, 200),
       Cell(0xFFABCDEF, 900, 0xFE, 200)},
      {"onto a transparent cell the source is copied whole", Cell(0x00102030, 5, 0x11, 9),
       Cell(0x10ABCDEF, 900, 0xFE, 200), Cell(0x10ABCDEF, 900, 0xFE, 200)},
      // w = 129: 255 -> 128, 128 -> 64, 64 -> 32; gloss and metal floor(254 x 32896 / 65536) = 127.
      {"opaque cell", Cell(0xFF000000, 77, 0x01, 0), Cell(0x80FF8040, 999, 0xFE, 254),
       Cell(0xFF804020, 77, 0x7F, 127)},
      // o = 49280, k = 341: (255 x 32896 x 341) >> 24 = 170; alpha 192.
      {"half over half keeps the height", Cell(0x80000000, 50, 0x01, 10), Cell(0x80FFFFFF, 999, 200, 100),
       Cell(0xC0AAAAAA, 50, 0x85, 70)},
      {"half over half of one colour", Cell(0x80123456, 50), Cell(0x80123456, 999), Cell(0xC0123456, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPaintCell cell = c.cell;
    cell.CompositeOver(c.source);
    ExpectCell(c.expected, cell);
  }
}

TEST(PaintCellTest, RowBufferOfCellsResizesAndClears) {
  CMemBlockT<CPaintCell> row;
  ASSERT_TRUE(row.SetSize(4, 1));
  row.data[3] = Cell(0xFF000000, 1);
  CPaintCell* kept = row.data;
  ASSERT_TRUE(row.SetSize(4, 0));
  EXPECT_EQ(kept, row.data);
  EXPECT_EQ(0xFF000000u, row.data[3].colour);
  ASSERT_TRUE(row.SetSize(6, 1));  // the whole block is cleared, not only the new cells
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(1, row.data[i].IsEmpty());
  ASSERT_TRUE(row.SetSize(0, 0));
  EXPECT_EQ(nullptr, row.data);
}

}  // namespace
