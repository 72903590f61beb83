/*
 * Checks the copies, samplers and stretches against values worked out by hand or against the
 * slower sampling path. A test typically prepares a map with Paint, runs a navigator over the map
 * or a rectangle of it, and looks at single cells through Read. Several cases straddle column or
 * row 128, where one tile ends and the next begins, and CountTiles shows whether empty values were
 * kept from creating tiles.
 */
#include "app/cells/cell_resampling.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/cells/paint_cell_nav.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/image.h"
#include "app/cells/paint_cell_test_support.h"

namespace {

using namespace cell_test;


TEST(CellResamplingTest, SmoothWeightsAndSteps) {
  struct Case {
    uint32_t fraction, weight;
  };
  // For 0x8000 the square shifted down is 0x4000; times 0x10000 times 2 that is 0x80000000, whose
  // top byte is 128.
  const Case cases[] = {{0, 0}, {0x4000, 40}, {0x8000, 128}, {0xFFFF, 255}};
  for (const Case& c : cases) EXPECT_EQ(c.weight, SmoothWeight(c.fraction)) << c.fraction;

  // 512 source cells: 255 and 256 destination cells shrink by a box, 257 mix.
  EXPECT_TRUE(ResampleAxis(512, 255).Shrinks());
  EXPECT_TRUE(ResampleAxis(512, 256).Shrinks());
  // 512 / 257 gives the step 0x1FE01, just below the 0x20000 where averaging begins; 512 / 256
  // meets it exactly.
  EXPECT_FALSE(ResampleAxis(512, 257).Shrinks());
  // A 1 : 1 copy starts at 0; enlarging starts half a cell early.
  EXPECT_EQ(0, ResampleAxis(10, 10).Position(0));
  EXPECT_EQ(-0x8000, ResampleAxis(10, 40).Position(0));
  int32_t i0, i1;
  ResampleAxis(10, 40).Neighbours(0, &i0, &i1);
  EXPECT_EQ(0, i0);
  EXPECT_EQ(0, i1);
  // Position -0.5 + 39 * 0.25 = 9.25 is past the last source cell, so both indices stay at 9.
  ResampleAxis(10, 40).Neighbours(39, &i0, &i1);
  EXPECT_EQ(9, i0);
  EXPECT_EQ(9, i1);
}

TEST(CellResamplingTest, FillsCreateTilesOnlyForCellsThatAreNotEmpty) {
  struct Case {
    const char* name;
    const CPaintCell* cell;
    int32_t tiles;
  };
  // Zero alpha alone does not make a cell empty: the height of 3 makes this one count, while the
  // next has only colour bits and is empty.
  const CPaintCell relief = Cell(0x00FFFFFF, 3);
  const CPaintCell clear = Cell(0x00FFFFFF);
  const Case cases[] = {{"none", nullptr, 0}, {"transparent", &clear, 0}, {"relief only", &relief, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCellMap map(300, 300);
    // Columns and rows 100 to 199 touch two tiles each way, hence the four tiles expected when the
    // fill creates them.
    const Rect area{100, 100, 200, 200};
    CPaintCellNav nav(&map, &area);
    nav.FillCells(c.cell);
    EXPECT_EQ(c.tiles, CountTiles(map));
    if (c.tiles != 0) {
      EXPECT_TRUE(Same(relief, Read(map, 100, 100)));
      EXPECT_TRUE(Same(relief, Read(map, 199, 199)));
      EXPECT_TRUE(Same(Cell(0), Read(map, 200, 199)));
    }
  }
}

// Only (1, 1) is painted beforehand. Cell (0, 0) shares its tile, while (199, 49) lies in a second
// tile that has to be created to turn black.
TEST(CellResamplingTest, MakeOpaqueKeepsColoursAndTurnsMissingCellsBlack) {
  CPaintCellMap map(200, 50);
  Paint(map, 1, 1, Cell(0x10ABCDEF, 7, 5, 9));
  CPaintCellNav nav(&map);
  nav.MakeOpaque();
  EXPECT_TRUE(Same(Cell(0xFFABCDEF, 7, 5, 9), Read(map, 1, 1)));
  EXPECT_TRUE(Same(Cell(0xFF000000), Read(map, 0, 0)));
  EXPECT_TRUE(Same(Cell(0xFF000000), Read(map, 199, 49)));
}

TEST(CellResamplingTest, WriteCellFieldWritesOneFieldAndSkipsEmptyValuesInMissingTiles) {
  CPaintCellMap map(300, 10);
  Paint(map, 0, 2, Cell(0x11111111, 0x2222, 0xFE, 0x44));
  CPaintCellNav nav(&map);
  nav.BeginRow(2);
  nav.WriteCellField(1, kCellFieldFlag);  // (0, 2): only bit 0 of byte 6
  EXPECT_TRUE(Same(Cell(0x11111111, 0x2222, 0xFF, 0x44), Read(map, 0, 2)));
  // Each write moves on one cell, so the row is begun again to reach (0, 2) for the next field.
  nav.BeginRow(2);
  nav.WriteCellField(0xFF, kCellFieldFlag);
  EXPECT_EQ(0xFF, Read(map, 0, 2).gloss);
  nav.BeginRow(2);
  nav.WriteCellField(0x00, kCellFieldGloss);  // bits 1-7 cleared, flag kept
  EXPECT_EQ(0x01, Read(map, 0, 2).gloss);
  nav.BeginRow(2);
  nav.WriteCellField(0x12345678, kCellFieldHeight);
  EXPECT_EQ(0x5678, Read(map, 0, 2).height);
  nav.BeginRow(2);
  nav.WriteCellField(0x1FF, kCellFieldMetal);
  EXPECT_EQ(0xFF, Read(map, 0, 2).metal);

  // Into the missing tile 1: an empty value advances without creating it,
  // the next non-empty one creates it at the right column.
  nav.BeginRow(2, 127);
  nav.WriteCellField(0xAABBCCDD, kCellFieldColour);   // (127, 2), existing tile
  nav.WriteCellField(0x00FFFFFF, kCellFieldColour);   // (128, 2), transparent
  EXPECT_EQ(1, CountTiles(map));
  // Alpha 1 is enough to create the tile. The skipped cell must have been counted, or this value
  // would land in column 128.
  nav.WriteCellField(0x01000000, kCellFieldColour);   // (129, 2)
  nav.WriteCellField(7, kCellFieldHeight);            // (130, 2)
  EXPECT_EQ(2, CountTiles(map));
  EXPECT_EQ(0xAABBCCDDu, Read(map, 127, 2).colour);
  EXPECT_EQ(0u, Read(map, 128, 2).colour);
  EXPECT_EQ(0x01000000u, Read(map, 129, 2).colour);
  EXPECT_EQ(7, Read(map, 130, 2).height);
}

TEST(CellResamplingTest, ImageCopiesBothWays) {
  CImage image(3, 2);
  ASSERT_EQ(1, image.HasPixels());
  {
    CImNav pixels(&image);
    pixels.Fill(0);
  }
  CPaintCellMap map(200, 200);
  // Being one row high, the area drops the image's second row. The three columns land on 126 and
  // 127 in one tile and 128 in the next.
  const Rect area{126, 5, 200, 6};  // one row, crossing a tile edge
  {
    CImNav pixels(&image);
    CPaintCellNav nav(&map, &area);
    EXPECT_EQ(kResultSuccess, nav.CopyFromImage(&pixels));
  }
  EXPECT_EQ(0, CountTiles(map));  // all transparent: nothing made

  // The height of 9 must vanish in the next copy, which replaces whole cells. This also makes the
  // tile exist, so a transparent pixel's colour bits can be stored.
  Paint(map, 126, 5, Cell(0xFF000000, 9));
  {
    CImNav pixels(&image);
    pixels.GetRow(0)[0] = 0x00123456;  // transparent, colour bits kept
    pixels.GetRow(0)[1] = 0x80FFFFFF;
    pixels.GetRow(0)[2] = 0x40000001;
    CPaintCellNav nav(&map, &area);
    nav.CopyFromImage(&pixels);
  }
  EXPECT_TRUE(Same(Cell(0x00123456), Read(map, 126, 5)));
  EXPECT_TRUE(Same(Cell(0x80FFFFFF), Read(map, 127, 5)));
  EXPECT_TRUE(Same(Cell(0x40000001), Read(map, 128, 5)));

  CImage back(3, 2);
  CImNav out(&back);
  // A filler unlike any cell painted here, so a 0 read back from the blank map row 6 proves that
  // the pixel was written.
  out.Fill(0xDEADBEEF);
  const Rect two{126, 5, 129, 7};
  CPaintCellNav nav(&map, &two);
  nav.CopyToImage(&out);
  EXPECT_EQ(0x00123456u, out.GetRow(0)[0]);
  EXPECT_EQ(0x40000001u, out.GetRow(0)[2]);
  EXPECT_EQ(0u, out.GetRow(1)[1]);
}

TEST(CellResamplingTest, TilingStartsOnePixelBeforeCentring) {
  struct Case {
    int32_t w, h, areaW, areaH;
    int32_t c0, r0;
  };
  // In the third case 7 / 2 and 6 / 2 are both 3, with remainder 0 by 3, so column and row start
  // at 3 - 0 - 1 = 2. The second case has an image wider than the area, which makes the difference
  // negative.
  const Case cases[] = {{4, 3, 4, 3, 3, 2}, {30, 2, 10, 2, 9, 1}, {3, 3, 10, 9, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " over " << c.areaW << "x" << c.areaH);
    CImage image(c.w, c.h);
    CImNav pixels(&image);
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) pixels.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(y * 100 + x);
    }
    CPaintCellMap map(c.areaW, c.areaH);
    CPaintCellNav nav(&map);
    nav.TileFromImage(&pixels);
    for (int32_t y = 0; y < c.areaH; ++y) {
      for (int32_t x = 0; x < c.areaW; ++x) {
        const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(((c.r0 + y) % c.h) * 100 + (c.c0 + x) % c.w);
        ASSERT_EQ(expected, Read(map, x, y).colour) << x << ", " << y;
      }
    }
  }
}

TEST(CellResamplingTest, CopyFromNavCopiesWholeCellsTopLeftAligned) {
  CPaintCellMap source(300, 300);
  Paint(source, 130, 140, Cell(0x01020304, 5, 6, 7));
  CPaintCellMap target(100, 100);
  Paint(target, 1, 0, Cell(0xFF000000));  // overwritten by a missing source cell
  // One source row meets a target of two, so a single row is copied: (129, 140), unpainted, goes
  // to (0, 0) and (130, 140) to (1, 0).
  const Rect from{129, 140, 300, 141};
  const Rect to{0, 0, 2, 2};
  CPaintCellNav in(&source, &from);
  CPaintCellNav out(&target, &to);
  EXPECT_EQ(kResultSuccess, out.CopyFromNav(&in));
  EXPECT_TRUE(Same(Cell(0), Read(target, 0, 0)));
  EXPECT_TRUE(Same(Cell(0x01020304, 5, 6, 7), Read(target, 1, 0)));
}

TEST(CellResamplingTest, SamplersReadOutsideAsEmpty) {
  CPaintCellMap map(50, 50);
  const uint32_t red = 0xFFFF0000;
  Paint(map, 0, 0, Cell(red, 100));
  Paint(map, 20, 20, Cell(0));
  CPaintCellNav nav(&map);
  // Half a cell before the edge the left neighbours are outside and read as 0, while column 0 is
  // mixed in with weight 128.
  EXPECT_EQ(BilinearARGB(0, red, 0, 0, 128, 0), nav.SampleColour(-32768, 0));
  EXPECT_EQ(0u, nav.SampleColour(-65537, 0));
  EXPECT_EQ(0u, nav.SampleColour(50 << 16, 0));
  EXPECT_EQ(red, nav.SampleColour(0, 0));

  CPaintCell expected = Cell(0);
  expected.Interpolate(Cell(red, 100), Cell(0), Cell(0), Cell(0), 64, 0);
  EXPECT_TRUE(Same(expected, nav.SampleCell(0x4000, 0)));
  EXPECT_TRUE(Same(expected, nav.SampleCellAt(0.25f, 0.0f)));  // rint(63.75) = 64
  EXPECT_TRUE(Same(Cell(0), nav.SampleCell(20 << 16, 20 << 16)));  // tile exists, cells empty
  EXPECT_TRUE(Same(Cell(0), nav.SampleCellAt(-1.5f, 0.0f)));
  EXPECT_TRUE(Same(Cell(0), nav.SampleCellAt(50.0f, 0.0f)));
}

TEST(CellResamplingTest, TheColourSampleFromOneTileIsTheSampleCellByCell) {
  // Three columns and two rows of tiles, one of them never made; colours and
  // alphas that change from cell to cell, seen through the whole map and
  // through a rectangle that starts off the tiles' grid.
  const int32_t side = 3 * kTileSize - 5;
  CPaintCellMap map(side, 2 * kTileSize - 3);
  for (int32_t y = 0; y < map.GetBounds().bottom; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      // Leaves the middle tile of the top row missing, so the sampler's early return for a null
      // tile is compared too.
      if (x >= kTileSize && x < 2 * kTileSize && y < kTileSize) continue;
      const auto alpha = static_cast<uint32_t>((x * 7 + y * 3) % 5 == 0 ? 0 : 255 - (x + y) % 200);
      Paint(map, x, y, Cell((alpha << 24) | static_cast<uint32_t>(x * 2654435761u + y * 40503u) % 0x1000000u));
    }
  }
  // Starts 9 columns before a tile edge, so a column in the rectangle differs from its column in
  // the tile.
  const Rect inside{kTileSize - 9, 3, side - 2, kTileSize + 20};
  for (const Rect* area : {static_cast<const Rect*>(nullptr), &inside}) {
    CPaintCellNav nav(&map, area);
    ASSERT_EQ(nav.IsValid(), 1);
    // Odd steps share no factor with 65536, so the fractions keep changing. The range runs two
    // cells past each side to reach the positions that are rejected.
    for (int32_t y = -2 * 65536; y < (nav.GetHeight() + 2) * 65536; y += 24571) {
      for (int32_t x = -2 * 65536; x < (nav.GetWidth() + 2) * 65536; x += 19997)
        ASSERT_EQ(nav.SampleColour(x, y), nav.SampleColourByCells(x, y)) << x << ", " << y;
    }
  }
}

TEST(CellResamplingTest, StretchFromNavCopiesOneToOneAndAveragesBlocks) {
  CPaintCellMap source(8, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      // A checkerboard, so each 2 x 2 block has two painted cells. Gloss 3 sets the flag in bit 0
      // and leaves 2 in the upper bits.
      if ((x + y) % 2 == 0) Paint(source, x, y, Cell(0xFF0000FFu | (static_cast<uint32_t>(x) << 8), 10, 3, 4));
    }
  }
  // 1 : 1 with linear weights reproduces every cell.
  {
    CPaintCellMap copy(8, 4);
    CPaintCellNav in(&source);
    CPaintCellNav out(&copy);
    // At 1 : 1 the step is 0x10000 and the start 0, so positions are whole and the fractions 0.
    out.StretchFromNav(&in, 1);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 8; ++x) ASSERT_TRUE(Same(Read(source, x, y), Read(copy, x, y))) << x << ", " << y;
    }
  }
  // Halving: each 2 x 2 block holds two painted and two empty cells.
  CPaintCellMap half(4, 2);
  CPaintCellNav in(&source);
  CPaintCellNav out(&half);
  out.StretchFromNav(&in, 0);
  const CPaintCell got = Read(half, 1, 0);  // source columns 2-3, rows 0-1: (2,0) and (3,1)
  // Two opaque cells of four: 510 / 4 = 127. Height and metal are divided by four as well, 20 / 4
  // = 5 and 8 / 4 = 2.
  EXPECT_EQ(0x7Fu, got.colour >> 24);
  EXPECT_EQ(0xFFu, got.colour & 0xFF);
  EXPECT_EQ((2u + 3u) / 2u, (got.colour >> 8) & 0xFF);  // alpha-weighted green
  EXPECT_EQ(5, got.height);
  EXPECT_EQ(0, got.gloss & 1);  // flag in 2 of 4: not a majority
  EXPECT_EQ(2, got.metal);
}

TEST(CellResamplingTest, ResizeContentShiftsOrStretchesTheCells) {
  {
    CPaintCellMap map(300, 200);
    Paint(map, 5, 5, Cell(0xFF000001));      // pushed outside: lost
    Paint(map, 10, 10, Cell(0xFF000002));    // lands on (0, 0)
    Paint(map, 209, 139, Cell(0xFF000003));  // lands on the last cell
    Paint(map, 210, 100, Cell(0xFF000004));  // right of the new map: lost
    CanvasResizeRecord record;
    record.newWidth = 200;
    record.newHeight = 130;
    // The new canvas shows old columns 10 to 209 and rows 10 to 139, so (209, 139) becomes (199,
    // 129).
    record.offsetX = -10;
    record.offsetY = -10;
    ASSERT_EQ(kResultSuccess, map.ResizeContent(record));
    EXPECT_EQ((Rect{0, 0, 200, 130}), map.GetBounds());
    Rect box;
    map.GetPaintedBounds(&box);
    // The two survivors sit in opposite corners, so the painted box is the whole map while only
    // two of its four tiles exist.
    EXPECT_EQ((Rect{0, 0, 200, 130}), box);
    EXPECT_EQ(0xFF000002u, Read(map, 0, 0).colour);
    EXPECT_EQ(0xFF000003u, Read(map, 199, 129).colour);
    EXPECT_EQ(2, CountTiles(map));
  }
  {
    CPaintCellMap map(10, 10);
    Paint(map, 0, 0, Cell(0xFF00FF00, 4));
    CanvasResizeRecord record;
    record.newWidth = 20;
    record.newHeight = 20;
    record.stretch = 1;
    record.smoothing = 1;
    ASSERT_EQ(kResultSuccess, map.ResizeContent(record));
    EXPECT_EQ((Rect{0, 0, 20, 20}), map.GetBounds());
    EXPECT_TRUE(Same(Cell(0xFF00FF00, 4), Read(map, 0, 0)));  // clamped at the edge
    // Cell 19 reads position -0.5 + 19 * 0.5 = 9, the last source cell, which is unpainted.
    EXPECT_TRUE(Same(Cell(0), Read(map, 19, 19)));
    record.newWidth = -1;
    EXPECT_EQ(kResultBadParameter, map.ResizeContent(record));
    record.newWidth = 20;
    EXPECT_EQ(kResultSuccess, map.ResizeContent(record));  // same size: nothing moves
    EXPECT_EQ(0xFF00FF00u, Read(map, 0, 0).colour);
  }
}

TEST(CellResamplingTest, StretchesBetweenImagesAndCells) {
  CImage image(4, 2);
  CImNav pixels(&image);
  const CPixel row0[4] = {0xFF102030, 0x80FFFFFF, 0x00ABCDEF, 0xFF000000};
  const CPixel row1[4] = {0xFF000000, 0xFF000000, 0x01000000, 0xFFFFFFFF};
  for (int32_t x = 0; x < 4; ++x) {
    pixels.GetRow(0)[x] = row0[x];
    pixels.GetRow(1)[x] = row1[x];
  }
  // Same size: every pixel with alpha comes back exactly; none makes a tile
  // out of a transparent pixel alone.
  {
    CPaintCellMap map(4, 2);
    CPaintCellNav nav(&map);
    EXPECT_EQ(kResultSuccess, nav.StretchFromImage(&pixels));
    for (int32_t x = 0; x < 4; ++x) {
      if ((row0[x] >> 24) != 0) {
        EXPECT_EQ(row0[x], Read(map, x, 0).colour) << x;
      }
      if ((row1[x] >> 24) != 0) {
        EXPECT_EQ(row1[x], Read(map, x, 1).colour) << x;
      }
    }
  }
  // Halving both ways: one alpha-weighted block average per cell.
  {
    CPaintCellMap map(2, 1);
    CPaintCellNav nav(&map);
    nav.StretchFromImage(&pixels);
    // The sum is 893, so alpha is 893 / 4 = 223 and red is (16 * 255 + 255 * 128) / 893 = 41. The
    // opaque black pixels darken the result by adding to the divisor only.
    const uint32_t a = 0xFF + 0x80 + 0xFF + 0xFF;
    const uint32_t red = (0x10 * 0xFF + 0xFF * 0x80) / a;
    const uint32_t green = (0x20 * 0xFF + 0xFF * 0x80) / a;
    const uint32_t blue = (0x30 * 0xFF + 0xFF * 0x80) / a;
    EXPECT_EQ(((a / 4) << 24) | (red << 16) | (green << 8) | blue, Read(map, 0, 0).colour);
    // Back out to an image of half the size.
    CImage small(1, 1);
    CImNav out(&small);
    // Two cells into one pixel each way is a step of 0x20000, so this averages the same four
    // colours as cell (0, 0) above.
    const Rect left{0, 0, 2, 2};
    CPaintCellMap full(4, 2);
    CPaintCellNav fill(&full);
    fill.StretchFromImage(&pixels);
    CPaintCellNav read(&full, &left);
    read.StretchToImage(&out);
    EXPECT_EQ(Read(map, 0, 0).colour, out.GetRow(0)[0]);
  }
  // Cells to an image of the same size give the colours back.
  {
    CPaintCellMap map(4, 2);
    CPaintCellNav nav(&map);
    nav.StretchFromImage(&pixels);
    CImage copy(4, 2);
    CImNav out(&copy);
    nav.StretchToImage(&out);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Read(map, x, 1).colour, out.GetRow(1)[x]) << x;
  }
}

TEST(CellResamplingTest, EnlargingAnImageColumnFadesOnlyAlphaBetweenOneColour) {
  // One column: every cell comes from the vertical edge mix.
  CImage image(1, 2);
  CImNav pixels(&image);
  pixels.GetRow(0)[0] = 0xFF336699;
  pixels.GetRow(1)[0] = 0x00000000;  // takes the colour above, keeps alpha 0
  CPaintCellMap map(1, 4);
  CPaintCellNav nav(&map);
  nav.StretchFromImage(&pixels);
  // Step 0x8000 from -0.5: rows at -0.5, 0, 0.5 and 1 of the image.
  EXPECT_EQ(0xFF336699u, Read(map, 0, 0).colour);
  EXPECT_EQ(0xFF336699u, Read(map, 0, 1).colour);
  // The fraction 128 gives m = 129, and alpha falls by (255 * 129 + 127) >> 8 = 128 to 127.
  const uint32_t m = (128u * 8454401u) >> 23;
  EXPECT_EQ(((0xFFu - ((0xFFu * m + 127) >> 8)) << 24) | 0x336699u, Read(map, 0, 2).colour);
  // Position 1 is already the last row, so both rows read are the transparent one and no colour is
  // borrowed from above.
  EXPECT_EQ(0u, Read(map, 0, 3).colour);
}

}  // namespace
