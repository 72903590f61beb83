#include <gtest/gtest.h>

#include <cstdint>

#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/cells/scratch_folder_test_support.h"
#include "framework/imaging/gamma_mix.h"

namespace {

using namespace cell_test;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGlossTarget = 200;
constexpr uint32_t kMetalTarget = 100;

void Cover(CPaintCellMap& map, int32_t x, int32_t y, uint16_t coverage) {
  CTransitTile* tile = map.GetTransitTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
  ASSERT_NE(nullptr, tile);
  reinterpret_cast<uint16_t*>(tile->GetPixels())[(y & kTileMask) * kTileSize + (x & kTileMask)] = coverage;
}

void Tint(CPaintCellMap& map, int32_t x, int32_t y, uint32_t colour) {
  CTransitTile* tile = map.GetTransitTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
  ASSERT_NE(nullptr, tile);
  reinterpret_cast<uint32_t*>(tile->GetPixels())[(y & kTileMask) * kTileSize + (x & kTileMask)] = colour;
}

CPaintCell Mixed(CPaintCell cell, uint32_t paint) {
  CPixel out = 0;
  GammaMixPixel(&out, cell.colour, paint, &ProgramGammaTable);
  cell.colour = out;
  return cell;
}

TEST(TransitCommitTest, CoverageBecomesOneEvenLayerOfPaint) {
  CPaintCellMap map(300, 300);
  const CPaintCell blue = Cell(0xFF0000FFu, 1000, 0x41, 20);  // gloss 64 with the flag
  Paint(map, 10, 10, blue);
  Paint(map, 11, 10, blue);
  Paint(map, 12, 10, blue);
  Cover(map, 10, 10, 65535);
  Cover(map, 11, 10, 127);   // rounds to no weight at all
  Cover(map, 12, 10, 128);   // the least coverage that paints
  Cover(map, 200, 200, 65535);  // a tile with no paint yet

  ASSERT_EQ(kResultSuccess, map.CommitTransitTiles(kRed, kGlossTarget, kMetalTarget, 0));

  // Full coverage: weight 256, the paint's own alpha; everything reaches its target.
  const CPaintCell full = Read(map, 10, 10);
  EXPECT_TRUE(Same(full, Cell(Mixed(blue, kRed).colour, 1000 * 255 / 256, kGlossTarget & 0xFE, kMetalTarget)));
  EXPECT_EQ(0, full.GetFlag());
  EXPECT_TRUE(Same(Read(map, 11, 10), blue));
  // Weight 1: the paint's alpha becomes 0 and the gammas mix nothing in, but
  // height, gloss and metal take their one step of 256.
  const CPaintCell faint = Read(map, 12, 10);
  EXPECT_EQ(faint.colour, Mixed(blue, kRed & 0x00FFFFFFu).colour);
  EXPECT_EQ(faint.metal, CellStep(20, kMetalTarget, 1));
  EXPECT_EQ(1, faint.GetFlag());
  // A transparent cell loses its height; the new tile takes the paint as it is.
  EXPECT_EQ(Read(map, 200, 200).colour, Mixed(Cell(0), kRed).colour);
  EXPECT_EQ(Read(map, 200, 200).height, 0);

  EXPECT_EQ(0, map.IsTransitPresent());
  EXPECT_EQ(nullptr, map.GetTransitTileLocked(0, 1));
}

// The commit passes over runs of cells without coverage: a covered cell at
// any place of such a run, and the tile's last, is painted, and only it.
TEST(TransitCommitTest, EveryCoveredCellIsPaintedWhateverItsNeighbours) {
  CPaintCellMap map(128, 128);
  const int32_t covered[] = {0, 5, 10, 15, 16, 17, 18, 19, 64, 127};
  for (const int32_t x : covered) Cover(map, x, 3, 65535);
  Cover(map, 127, 127, 65535);
  ASSERT_EQ(kResultSuccess, map.CommitTransitTiles(kRed, kGlossTarget, kMetalTarget, 0));
  const uint32_t painted = Mixed(Cell(0), kRed).colour;
  for (int32_t y = 0; y < kTileSize; ++y) {
    for (int32_t x = 0; x < kTileSize; ++x) {
      bool expected = (y == 127 && x == 127);
      for (const int32_t c : covered) expected = expected || (y == 3 && x == c);
      ASSERT_EQ(expected ? painted : 0u, Read(map, x, y).colour) << x << ", " << y;
    }
  }
}

TEST(TransitCommitTest, TransparencyCanBeKeptAndHeightGoesWithIt) {
  CPaintCellMap map(128, 128);
  Paint(map, 1, 1, Cell(0x00000000u, 500, 0, 0));  // no colour, some relief
  Paint(map, 2, 2, Cell(0x80102030u, 600, 0, 0));
  Cover(map, 1, 1, 65535);
  Cover(map, 2, 2, 65535);
  ASSERT_EQ(kResultSuccess, map.CommitTransitTiles(kRed, kGlossTarget, kMetalTarget, 1));
  const CPaintCell kept = Read(map, 1, 1);
  EXPECT_EQ(kept.colour >> 24, 0u);
  EXPECT_EQ(kept.colour & 0x00FFFFFFu, Mixed(Cell(0), kRed).colour & 0x00FFFFFFu);
  EXPECT_EQ(kept.height, 0);
  EXPECT_EQ(Read(map, 2, 2).colour >> 24, 0x80u);
  EXPECT_EQ(Read(map, 2, 2).height, 0x80 * 600 / 256);
}

TEST(TransitCommitTest, TheCurveAndTheStrengthShapeTheWeight) {
  struct Case {
    const char* what;
    float strength;
    bool curve;
    uint16_t coverage;
    uint32_t expectedMetal;  // from 0 toward 255: the weight shows in the metal
  };
  const Case cases[] = {
      {"half strength", 0.5f, false, 65535, CellStep(0, 255, 128)},
      {"curve: at the threshold", 1.0f, true, 32767, 0},
      {"curve: rising", 1.0f, true, 39321, CellStep(0, 255, 128)},  // 0.6: halfway up to 0.7
      {"curve: plateau", 1.0f, true, 52428, 255},                    // 0.8
      {"curve: the floor", 1.0f, true, 65535, CellStep(0, 255, 64)},  // floor 0.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPaintCellMap map(128, 128);
    map.SetTransitStrength(c.strength);
    map.SetTransitCurveOn(c.curve ? 1 : 0);
    TransitCurve curve;
    curve.threshold = 0.5f;
    curve.riseFraction = 0.4f;      // full at 0.7
    curve.plateauFraction = 1.0f / 3.0f;  // until 0.8
    curve.fallFraction = 0.5f;      // down to the floor at 0.9
    curve.floorLevel = 0.25f;
    map.SetTransitCurve(curve);
    Paint(map, 0, 0, Cell(0xFF000000u));
    Cover(map, 0, 0, c.coverage);
    ASSERT_EQ(kResultSuccess, map.CommitTransitTiles(kRed, 0, 255, 0));
    EXPECT_NEAR(Read(map, 0, 0).metal, c.expectedMetal, 1u);
  }
}

TEST(TransitCommitTest, ColourTransitCarriesItsOwnColourScaledByTheStrength) {
  CPaintCellMap map(128, 128);
  map.SetTransitFormat(1);
  map.SetTransitStrength(0.5f);
  Paint(map, 3, 3, Cell(0xFFFFFFFFu));
  Tint(map, 3, 3, 0x80336699u);
  Tint(map, 4, 4, 0x00336699u);  // no alpha: nothing
  ASSERT_EQ(kResultSuccess, map.CommitTransitTiles(kRed, 0, 0, 0));
  // Alpha 128 at strength 0.5 weighs 64.
  EXPECT_EQ(Read(map, 3, 3).colour, Mixed(Cell(0xFFFFFFFFu), 0x40336699u).colour);
  EXPECT_TRUE(Read(map, 4, 4).IsEmpty());
}

TEST(TransitCommitTest, NoStrengthOnlyFreesTheTransitTiles) {
  CPaintCellMap map(128, 128);
  map.SetTransitStrength(0.0f);
  Cover(map, 5, 5, 65535);
  ASSERT_EQ(kResultSuccess, map.CommitTransitTiles(kRed, 0, 0, 0));
  EXPECT_EQ(0, CountTiles(map));
  EXPECT_EQ(0, map.IsTransitPresent());
}

class TransitCommitPagingTest : public ScratchFolderTest {
 protected:
  TransitCommitPagingTest() : ScratchFolderTest("transit") {}
};

TEST_F(TransitCommitPagingTest, APagedOutMapIsBroughtInFirst) {
  CPaintCellMap map(256, 256);
  Paint(map, 130, 5, Cell(0xFF0000FFu, 10));
  Cover(map, 130, 5, 65535);
  ASSERT_EQ(kResultSuccess, map.PageOut());
  ASSERT_EQ(1, map.IsPagedOut());
  ASSERT_EQ(kResultSuccess, map.CommitTransitTiles(kRed, 0, 0, 0));
  EXPECT_EQ(0, map.IsPagedOut());
  EXPECT_EQ(Read(map, 130, 5).colour, Mixed(Cell(0xFF0000FFu), kRed).colour);
}

}  // namespace
