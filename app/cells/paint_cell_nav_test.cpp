/*
 * Checks how a navigator walks a sparse map of 128 by 128 cell tiles, and the map's own bounds
 * searches, tile release, sampling, copying and turning. Cells are written and read through the
 * Paint and Read helpers, which address tiles directly, so expected values don't come from the
 * navigator. Paint creates its tile even for an empty cell, which lets tests tell a missing tile
 * from an empty one. CountTiles then shows whether an operation created, kept or dropped tiles.
 */
#include "app/cells/paint_cell_nav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "app/cells/paint_cell_test_support.h"

namespace {

using namespace cell_test;


// Bounding box by looking at every cell, for checking the pruned searches.
template <typename Hit>
Rect FullScan(CPaintCellMap& map, Hit hit) {
  Rect box{-1, -1, -1, -1};
  bool found = false;
  const Rect b = map.GetBounds();
  for (int32_t y = 0; y < b.bottom; ++y) {
    for (int32_t x = 0; x < b.right; ++x) {
      if (!hit(Read(map, x, y), x, y)) continue;
      // The first hit has to replace the start value: taking the minimum with -1 would pin left
      // and top at -1. Right and bottom are exclusive, so one cell at (5, 7) gives {5, 7, 6, 8}.
      if (!found) {
        box = Rect{x, y, x + 1, y + 1};
        found = true;
      }
      box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                 std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

// Rows 129 to 133 lie in the second row of tiles, and columns 3 to 296 cross the tile edges at 128
// and 256, so each row passes from a present tile through a missing one into a present one.
TEST(PaintCellNavTest, WalkReadsEveryCellAcrossTilesAndCreatesNone) {
  CPaintCellMap map(300, 260);
  // Tiles 0 and 2 of the top row exist; tile 1 is missing.
  Paint(map, 127, 130, Cell(0xFF112233, 5));
  Paint(map, 5, 131, Cell(0x80445566));
  Paint(map, 290, 131, Cell(0x10000001, 0, 3));
  Paint(map, 256, 132, Cell(0x00000000, 9));
  const int32_t tiles = CountTiles(map);
  const Rect area{3, 129, 297, 134};
  CPaintCellNav nav(&map, &area);
  ASSERT_EQ(1, nav.IsValid());
  EXPECT_EQ(294, nav.GetWidth());
  EXPECT_EQ(5, nav.GetHeight());
  for (int32_t r = 0; r < nav.GetHeight(); ++r) {
    nav.BeginRow(r);
    for (int32_t c = 0; c < nav.GetWidth(); ++c) {
      const int32_t x = area.left + c;
      const int32_t y = area.top + r;
      // Next has to advance one column over a missing tile too, handing back null there; if it
      // didn't, the cells from x = 256 on would be compared with the wrong position.
      const CPaintCell* cell = nav.Next();
      const bool tilePresent = map.GetTile(TileIndexOf(x, y, map.GetTileColumns()), 1) != nullptr;
      ASSERT_EQ(tilePresent, cell != nullptr) << x << ", " << y;
      if (cell != nullptr) {
        ASSERT_TRUE(Same(Read(map, x, y), *cell)) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(tiles, CountTiles(map));
}

TEST(PaintCellNavTest, StartingMidRowLandsOnThatCell) {
  CPaintCellMap map(300, 200);
  Paint(map, 130, 10, Cell(0xFF0000FF));
  Paint(map, 256, 10, Cell(0xFF00FF00));
  CPaintCellNav nav(&map);
  // Without a rectangle the navigator covers the whole map, so row and column are map coordinates;
  // column 130 is the third cell of the second tile.
  nav.BeginRow(10, 130);
  EXPECT_EQ(0xFF0000FFu, nav.Next()->colour);
  nav.BeginRow(10, 255);
  EXPECT_EQ(0u, nav.Next()->colour);
  EXPECT_EQ(0xFF00FF00u, nav.Next()->colour);  // crossed into the third tile
}

// Each edge is clipped by itself: left and top are raised to 0, right and bottom lowered to the
// map's size. A rectangle wholly outside thus comes out inverted, as with left 250 and right 200
// giving width -50, and a loop running while c < width does no step.
TEST(PaintCellNavTest, RectangleIsClippedAndOneOutsideWalksNothing) {
  CPaintCellMap map(200, 100);
  struct Case {
    Rect in, out;
    int32_t width, height;
  };
  const Case cases[] = {
      {{-5, -5, 10, 20}, {0, 0, 10, 20}, 10, 20},
      {{190, 90, 400, 400}, {190, 90, 200, 100}, 10, 10},
      {{250, 10, 300, 20}, {250, 10, 200, 20}, -50, 10},
      {{10, 150, 20, 160}, {10, 150, 20, 100}, 10, -50},
  };
  for (const Case& c : cases) {
    CPaintCellNav nav(&map, &c.in);
    Rect got;
    nav.GetRect(&got);
    EXPECT_EQ(c.out, got);
    EXPECT_EQ(c.width, nav.GetWidth());
    EXPECT_EQ(c.height, nav.GetHeight());
  }
  CPaintCellNav whole(&map);
  EXPECT_EQ((Rect{0, 0, 200, 100}), whole.GetRect());
  EXPECT_EQ(0, whole.HasPagedIn());
}

TEST(PaintCellNavTest, TransitWalkStepsByTheFormatsValueSize) {
  for (int32_t format : {0, 1}) {
    CPaintCellMap map(300, 50);
    map.SetTransitFormat(format);
    CTransitTile* tile = map.GetTransitTileLocked(1, 0);
    ASSERT_NE(nullptr, tile);
    uint8_t* pixels = tile->GetPixels();
    // Format 0 holds 2 bytes a cell and format 1 holds 4, so the marked cell starts at byte (3 x
    // 128 + 1) x 2 = 770 or x 4 = 1540.
    const int32_t bytes = format != 0 ? 4 : 2;
    // Cell (129, 3): column 1 of tile 1.
    std::memset(pixels + (3 * kTileSize + 1) * bytes, 0x7F, bytes);
    CPaintCellNav nav(&map);
    // Starting two columns before the tile edge puts the null answers, the crossing and the step
    // inside a tile into one walk: 128 is the tile's column 0 and 129 the marked cell.
    nav.BeginTransitRow(3, 126);
    EXPECT_EQ(nullptr, nav.NextTransit());  // 126, tile 0 missing
    EXPECT_EQ(nullptr, nav.NextTransit());  // 127
    uint8_t* first = static_cast<uint8_t*>(nav.NextTransit());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, first[0]);
    uint8_t* second = static_cast<uint8_t*>(nav.NextTransit());
    EXPECT_EQ(first + bytes, second);
    EXPECT_EQ(0x7F, second[0]);
  }
}

// Painted counts any cell that isn't empty, height alone included, while opaque asks for an alpha
// of at least 127. The 300 by 200 map has tiles cut short at its right and bottom edges, which the
// last cases reach into.
TEST(PaintCellMapOpsTest, BoundsOfPaintedAndOpaqueCells) {
  struct Case {
    const char* name;
    std::vector<std::pair<Point, CPaintCell>> cells;
    Rect painted, opaque;
  };
  const Rect none{-1, -1, -1, -1};
  const Case cases[] = {
      {"empty", {}, none, none},
      {"one cell", {{{5, 7}, Cell(0xFF000000)}}, {5, 7, 6, 8}, {5, 7, 6, 8}},
      {"relief without colour", {{{5, 7}, Cell(0x00FFFFFF, 10)}}, {5, 7, 6, 8}, none},
      {"alpha 127 is opaque, 126 not",
       {{{10, 10}, Cell(0x7F000000)}, {{20, 20}, Cell(0x7EFFFFFF)}},
       {10, 10, 21, 21},
       {10, 10, 11, 11}},
      {"map corners", {{{0, 0}, Cell(0xFF000000)}, {{299, 199}, Cell(0xFF000000)}}, {0, 0, 300, 200}, {0, 0, 300, 200}},
      {"last column and row of the spare tiles",
       {{{256, 150}, Cell(0x01000000)}, {{299, 128}, Cell(0xFF000000)}},
       {256, 128, 300, 151},
       {299, 128, 300, 129}},
      {"erased tile", {{{40, 40}, Cell(0)}}, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCellMap map(300, 200);
    for (const auto& [at, cell] : c.cells) Paint(map, at.x, at.y, cell);
    Rect painted;
    Rect opaque;
    map.GetPaintedBounds(&painted);
    map.GetOpaqueBounds(&opaque);
    EXPECT_EQ(c.painted, painted);
    EXPECT_EQ(c.opaque, opaque);
  }
}

TEST(PaintCellMapOpsTest, PrunedBoundsSearchMatchesAFullScan) {
  std::mt19937 random(7);
  for (int32_t round = 0; round < 20; ++round) {
    CPaintCellMap map(400, 300);
    const int32_t count = 1 + static_cast<int32_t>(random() % 12);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t x = static_cast<int32_t>(random() % 400);
      const int32_t y = static_cast<int32_t>(random() % 300);
      const uint32_t colour = (random() % 2 == 0) ? 0xFF00FF00 : 0x20000000;
      Paint(map, x, y, Cell(colour));
    }
    Rect painted;
    Rect opaque;
    map.GetPaintedBounds(&painted);
    map.GetOpaqueBounds(&opaque);
    EXPECT_EQ(FullScan(map, [](const CPaintCell& c, int32_t, int32_t) { return c.IsEmpty() == 0; }), painted);
    // Alpha is the top byte, so comparing the whole word with 0x7EFFFFFF is the same as asking for
    // alpha 127 or more, whatever the colour.
    EXPECT_EQ(FullScan(map, [](const CPaintCell& c, int32_t, int32_t) { return c.colour > 0x7EFFFFFFu; }), opaque);
  }
}

TEST(PaintCellMapOpsTest, MaskOfTheMapsSizeHidesCellsWithFullHighByte) {
  CPaintCellMap map(200, 150);
  Paint(map, 10, 10, Cell(0xFF000000));
  Paint(map, 150, 100, Cell(0xFF000000));
  CImage16 mask(200, 150);
  ASSERT_EQ(1, mask.HasPixels());
  {
    CImNav16 levels(&mask);
    // Zeroing the mask first leaves the two cells set below as the ones with a chosen level:
    // 0xFF00 has a full high byte and hides its cell, 0xFEFF doesn't.
    levels.Fill(0);
    levels.GetRow(100)[150] = 0xFF00;
    levels.GetRow(10)[10] = 0xFEFF;  // high byte not full: still counts
  }
  Rect box;
  map.GetPaintedBounds(&box, &mask);
  EXPECT_EQ((Rect{10, 10, 11, 11}), box);
  // A mask of another size is ignored, so the box takes in both painted cells and this mask needs
  // no filling.
  CImage16 other(100, 150);
  map.GetPaintedBounds(&box, &other);
  EXPECT_EQ((Rect{10, 10, 151, 101}), box);
}

TEST(PaintCellMapOpsTest, TransitBoundsInBothFormats) {
  for (int32_t format : {0, 1}) {
    CPaintCellMap map(300, 200);
    Rect box;
    map.GetTransitBounds(&box);
    EXPECT_EQ((Rect{-1, -1, -1, -1}), box);
    map.SetTransitFormat(format);
    CTransitTile* tile = map.GetTransitTileLocked(TileIndexOf(130, 140, map.GetTileColumns()), 0);
    ASSERT_NE(nullptr, tile);
    uint8_t* pixels = tile->GetPixels();
    const int32_t at = (140 - 128) * kTileSize + (130 - 128);
    if (format != 0) {
      // In the 32-bit format the alpha decides: full colour with alpha 0, five cells further
      // right, must not widen the box. In the 16-bit format a value of 1 is enough.
      const uint32_t colourNoAlpha = 0x00FFFFFF;
      const uint32_t colour = 0x01000000;
      std::memcpy(pixels + at * 4, &colour, 4);
      std::memcpy(pixels + (at + 5) * 4, &colourNoAlpha, 4);
    } else {
      const uint16_t coverage = 1;
      std::memcpy(pixels + at * 2, &coverage, 2);
    }
    map.GetTransitBounds(&box);
    EXPECT_EQ((Rect{130, 140, 131, 141}), box);
  }
}

TEST(PaintCellMapOpsTest, EmptinessAndReleasingEmptyTiles) {
  CPaintCellMap map(300, 300);
  EXPECT_EQ(1, map.IsEmpty());
  EXPECT_EQ(1, map.HasOnlyColour());
  Paint(map, 1, 1, Cell(0));
  Paint(map, 200, 1, Cell(0));
  EXPECT_EQ(1, map.IsEmpty());
  EXPECT_EQ(1, map.ReleaseEmptyTiles());
  EXPECT_EQ(0, CountTiles(map));

  Paint(map, 1, 1, Cell(0, 10));  // relief only: paint all the same
  EXPECT_EQ(0, map.IsEmpty());
  EXPECT_EQ(0, map.HasOnlyColour());
  Paint(map, 200, 200, Cell(0));
  // The answer tells whether the map ended up without tiles, not whether one was released: the
  // empty tile under (200, 200) goes, the one with relief stays, and the result is 0.
  EXPECT_EQ(0, map.ReleaseEmptyTiles());
  EXPECT_EQ(1, CountTiles(map));

  map.Clear();
  Paint(map, 1, 1, Cell(0xFF123456));
  EXPECT_EQ(1, map.HasOnlyColour());
  Paint(map, 2, 1, Cell(0xFF123456, 0, 0, 1));
  EXPECT_EQ(0, map.HasOnlyColour());
}

TEST(PaintCellMapOpsTest, ReleaseTileIfEmptyAnswersWhetherThePositionIsFree) {
  CPaintCellMap map(300, 300);
  Paint(map, 1, 1, Cell(0xFF000000));
  Paint(map, 130, 1, Cell(0));
  // 0 means the position is still taken by a painted tile; 1 means it's free, whether an empty
  // tile was just released, none was there or the index is past the 3 x 3 tiles.
  EXPECT_EQ(0, map.ReleaseTileIfEmpty(0));
  EXPECT_NE(nullptr, map.GetTile(0, 1));
  EXPECT_EQ(1, map.ReleaseTileIfEmpty(1));
  EXPECT_EQ(nullptr, map.GetTile(1, 1));
  EXPECT_EQ(1, map.ReleaseTileIfEmpty(2));       // no tile
  EXPECT_EQ(1, map.ReleaseTileIfEmpty(100000));  // out of range
}

TEST(PaintCellMapOpsTest, SampleColourAtFractionalPositions) {
  CPaintCellMap map(300, 200);
  const uint32_t red = 0xFFFF0000;
  const uint32_t blue = 0x800000FF;
  Paint(map, 0, 0, Cell(red));
  Paint(map, 1, 0, Cell(blue));
  Paint(map, 127, 5, Cell(red));
  Paint(map, 128, 5, Cell(blue));
  Paint(map, 9, 9, Cell(0x00000000, 10));
  struct Case {
    float x, y;
    uint32_t expected;
  };
  // Whole coordinates hit a cell exactly. The weight of the next cell is the fraction times 255,
  // rounded: 0.25 gives 63.75 and so 64. Neighbours outside the map count as colour 0, so at x =
  // -0.5 red is mixed with nothing.
  const Case cases[] = {
      {0.0f, 0.0f, red},
      {1.0f, 0.0f, blue},
      {-0.5f, 0.0f, BilinearARGB(0, red, 0, 0, 128, 0)},  // rint(127.5)
      {-1.5f, 0.0f, 0},
      {0.25f, 0.0f, BilinearARGB(red, blue, 0, 0, 64, 0)},
      {0.5f, 0.5f, BilinearARGB(red, blue, 0, 0, 128, 128)},
      {127.5f, 5.0f, BilinearARGB(red, blue, 0, 0, 128, 0)},  // across a tile edge
      {299.5f, 199.5f, 0},
      {300.0f, 0.0f, 0},
      {9.0f, 9.0f, 0},  // relief without colour samples as nothing
      {200.0f, 150.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // Starting from 1 makes a call that leaves the output unwritten fail, also where 0 is
    // expected.
    CPixel out = 1;
    map.SampleColour(&out, c.x, c.y);
    EXPECT_EQ(c.expected, out);
  }
  EXPECT_EQ(2, CountTiles(map));  // sampling creates nothing
}

TEST(PaintCellMapOpsTest, CopyFromTakesSizeAndPaintedTilesOnly) {
  CPaintCellMap source(260, 140);
  Paint(source, 3, 4, Cell(0x11223344, 0x5566, 0x77, 0x88));
  Paint(source, 200, 130, Cell(0));  // an all-empty tile is not copied
  CPaintCellMap target(50, 50);
  Paint(target, 1, 1, Cell(0xFF000000));
  ASSERT_EQ(kResultSuccess, target.CopyFrom(&source));
  EXPECT_EQ((Rect{0, 0, 260, 140}), target.GetBounds());
  EXPECT_EQ(1, CountTiles(target));
  EXPECT_TRUE(Same(Cell(0x11223344, 0x5566, 0x77, 0x88), Read(target, 3, 4)));
  EXPECT_TRUE(Same(Cell(0), Read(target, 1, 1)));
  // Same size: the old paint still goes.
  CPaintCellMap again(260, 140);
  // The source has no tile at this position, so the copy has to drop paint in tiles the source
  // lacks, not just overwrite the tiles it has.
  Paint(again, 250, 10, Cell(0xFF000000));
  ASSERT_EQ(kResultSuccess, again.CopyFrom(&source));
  EXPECT_TRUE(Same(Cell(0), Read(again, 250, 10)));
  EXPECT_EQ(kResultBadParameter, again.CopyFrom(&again));
  EXPECT_EQ(kResultBadParameter, again.CopyFrom(nullptr));
}

// Fills a map with a pattern that tells every cell apart, leaving whole tiles out.
void FillPattern(CPaintCellMap& map) {
  const Rect b = map.GetBounds();
  for (int32_t y = 0; y < b.bottom; ++y) {
    for (int32_t x = 0; x < b.right; ++x) {
      if (x >= 128 && x < 256) continue;  // second tile column stays missing
      if ((x + y) % 3 == 0) continue;     // some empty cells inside tiles
      // y * 1000 + x is unique while x stays below 1000, and at most 99299 for the map used here,
      // so it fits the 24 colour bits and the alpha stays 0xFF.
      Paint(map, x, y, Cell(0xFF000000u | static_cast<uint32_t>(y * 1000 + x), static_cast<uint16_t>(x), 2, 3));
    }
  }
}

TEST(PaintCellMapOpsTest, TurnsMoveEveryCellAndCreateTilesOnlyForPaint) {
  struct Case {
    const char* name;
    int turn;  // 1 clockwise quarter, -1 anticlockwise quarter, 2 half
  };
  const Case cases[] = {{"clockwise", 1}, {"anticlockwise", -1}, {"half", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t w = 300;
    const int32_t h = 100;
    CPaintCellMap original(w, h);
    FillPattern(original);
    CPaintCellMap map(w, h);
    FillPattern(map);
    const ResultCode result = c.turn == 2 ? map.Rotate180() : map.Rotate90(c.turn == 1 ? 1 : 0);
    ASSERT_EQ(kResultSuccess, result);
    const Rect expectBounds = c.turn == 2 ? Rect{0, 0, w, h} : Rect{0, 0, h, w};
    ASSERT_EQ(expectBounds, map.GetBounds());
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        Point to;
        // Traced for cell (0, 0) of the 300 by 100 map: clockwise it goes to (99, 0),
        // anticlockwise to (0, 299) and by a half turn to (299, 99).
        if (c.turn == 1) to = Point{h - 1 - y, x};
        if (c.turn == -1) to = Point{y, w - 1 - x};
        if (c.turn == 2) to = Point{w - 1 - x, h - 1 - y};
        ASSERT_TRUE(Same(Read(original, x, y), Read(map, to.x, to.y))) << x << ", " << y;
      }
    }
    // A destination tile exists exactly where some painted cell landed.
    for (int32_t i = 0; i < map.GetTileCount(); ++i) {
      const int32_t columns = map.GetTileColumns();
      const Rect square{(i % columns) * kTileSize, (i / columns) * kTileSize, (i % columns + 1) * kTileSize,
                        (i / columns + 1) * kTileSize};
      bool painted = false;
      const Rect b = map.GetBounds();
      for (int32_t y = square.top; y < std::min(square.bottom, b.bottom) && !painted; ++y) {
        for (int32_t x = square.left; x < std::min(square.right, b.right) && !painted; ++x) {
          painted = Read(map, x, y).IsEmpty() == 0;
        }
      }
      // After a clockwise turn the missing columns 128 to 255 become rows 128 to 255, exactly the
      // second tile, which must stay missing. Anticlockwise the same gap becomes rows 44 to 171,
      // and every tile gets paint.
      EXPECT_EQ(painted, map.GetTile(i, 1) != nullptr) << "tile " << i;
    }
  }
}

TEST(PaintCellMapOpsTest, ClockwiseQuarterTurnOfAWideMap) {
  CPaintCellMap map(300, 100);
  Paint(map, 0, 0, Cell(0xFFABCDEF));
  ASSERT_EQ(kResultSuccess, map.Rotate90(1));
  EXPECT_EQ((Rect{0, 0, 100, 300}), map.GetBounds());
  EXPECT_EQ(0xFFABCDEFu, Read(map, 99, 0).colour);
  EXPECT_EQ(1, CountTiles(map));
}

}  // namespace
