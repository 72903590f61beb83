/*
 * Checks the resident paint cell map, a table of 128 x 128 tiles made on demand. The table has
 * size / 128 + 1 columns and rows, and positions count along the rows. In the tile look-ups a
 * second argument of 1 only looks, while 0 creates a missing tile; the threaded tests need the
 * creating form to hand one tile to all callers. Paint tiles and the transit tiles of a stroke are
 * kept apart, so clearing, moving or swapping paint leaves the transit tiles alone. The last tests
 * follow the arithmetic of blending and sampling within a tile.
 */
#include "app/cells/paint_cell_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <latch>
#include <thread>
#include <vector>

#include "framework/imaging/gamma_mix.h"
#include "framework/imaging/image_depths.h"
#include "app/cells/paint_cell_test_support.h"

// Under the address sanitizer its allocator reports the bytes in use, which
// lets the test count what tile creation allocated.
#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// Declared by hand; the sanitizer's runtime supplies the function.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Without this macro the heap checks drop out, and the threaded test still compares the tile
// pointers and the cells.
#define TINTORA_COUNTS_HEAP_BYTES 1
#endif

namespace {

using namespace cell_test;

using TileNav = CPaintCellMap::CPaintCellTileNav;

// Columns are width / 128 + 1 with the division rounded down: 1000 gives 7 + 1 = 8, and 1024 gives
// 8 + 1 = 9 although its last cell lies in column 7. A map of 0 x 0 still has one position and
// counts as sized.
TEST(PaintCellMapTest, TileTableCoversEveryCellWithOneSpareColumnAndRow) {
  struct Case {
    int32_t width, height, columns, rows;
  };
  const Case cases[] = {
      {1000, 1000, 8, 8}, {1024, 1024, 9, 9}, {256, 100, 3, 1}, {127, 128, 1, 2},
      {1, 1, 1, 1},       {0, 0, 1, 1},       {300, 130, 3, 2}, {4000, 3000, 32, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    CPaintCellMap map(c.width, c.height);
    ASSERT_EQ(1, map.IsSized());
    EXPECT_EQ(c.columns, map.GetTileColumns());
    EXPECT_EQ(c.rows, map.GetTileRows());
    EXPECT_EQ(c.columns * c.rows, map.GetTileCount());
    EXPECT_EQ((Rect{0, 0, c.width, c.height}), map.GetBounds());
    if (c.width == 0) continue;
    // The far corners lie inside the table, in the last tile that holds cells.
    const int32_t right = c.width - 1;
    const int32_t bottom = c.height - 1;
    for (const Point p : {Point{0, 0}, Point{right, 0}, Point{0, bottom}, Point{right, bottom}}) {
      const int32_t index = TileIndexOf(p.x, p.y, map.GetTileColumns());
      EXPECT_LT(index, map.GetTileCount());
      // The colour is derived from the position, so corners that share a tile, or even a cell in
      // the 1 x 1 map, agree on what is expected there.
      Paint(map, p.x, p.y, Cell(0xFF000000u | static_cast<uint32_t>(index)));
    }
    // Read in a second pass, after all corners are painted, so a corner that overwrote another one
    // would show.
    for (const Point p : {Point{0, 0}, Point{right, 0}, Point{0, bottom}, Point{right, bottom}}) {
      EXPECT_EQ(0xFF000000u | static_cast<uint32_t>(TileIndexOf(p.x, p.y, map.GetTileColumns())),
                Read(map, p.x, p.y).colour);
    }
    // The corner tiles alone span the whole map, and the bounds are cut at its edge, so a spare
    // column or row adds nothing.
    EXPECT_EQ((Rect{0, 0, c.width, c.height}), map.GetTileBounds());
  }
  // The last cell of 1024 lies in column 7 of 9, which leaves column 8 as the spare one.
  EXPECT_EQ(7, TileIndexOf(1023, 0, TileColumns(1024)));
}

TEST(PaintCellMapTest, ResizeKeepsPaintOnlyAtTheSameSize) {
  // A map made without a size has no table at all, unlike one of 0 x 0, which has one position.
  CPaintCellMap map;
  EXPECT_EQ(0, map.IsSized());
  EXPECT_EQ(0, map.GetTileCount());
  EXPECT_EQ(nullptr, map.GetTileLocked(0, 0));  // an unsized map offers no position

  ASSERT_EQ(kResultSuccess, map.Resize(300, 200));
  Paint(map, 299, 199, Cell(0xFF112233));
  // The 0 creates the transit tile. The look-up with 1 after the resize then tells whether it was
  // kept.
  map.GetTransitTileLocked(0, 0);
  ASSERT_EQ(kResultSuccess, map.Resize(300, 200));
  EXPECT_EQ(0xFF112233u, Read(map, 299, 199).colour);
  EXPECT_NE(nullptr, map.GetTransitTileLocked(0, 1));

  EXPECT_EQ(kResultBadParameter, map.Resize(-1, 200));
  // A negative size is refused before anything is dropped, so the paint is still there.
  EXPECT_EQ(0xFF112233u, Read(map, 299, 199).colour);

  // 301 x 200 needs the same 3 x 2 table as 300 x 200, yet paint and transit tiles go: the size in
  // cells decides, not the size of the table.
  ASSERT_EQ(kResultSuccess, map.Resize(301, 200));
  EXPECT_EQ(0, CountTiles(map));
  EXPECT_EQ(nullptr, map.GetTransitTileLocked(0, 1));
  EXPECT_EQ(6, map.GetTileCount());
  EXPECT_EQ(6, map.GetTransitTileCount());
}

TEST(PaintCellMapTest, TablesTooLargeToCountLeaveTheMapUnsized) {
  CPaintCellMap map(200, 200);
  Paint(map, 1, 1, Cell(0xFF000000));
  // INT32_MAX / 128 + 1 = 2^24 columns and as many rows make 2^48 positions, more than a 32-bit
  // count holds. Unlike a negative size, this failure costs the map its old size and paint.
  EXPECT_EQ(kResultOutOfMemory, map.Resize(INT32_MAX, INT32_MAX));
  EXPECT_EQ(0, map.IsSized());
  EXPECT_EQ(0, map.GetTileCount());
  EXPECT_EQ(Rect{}, map.GetBounds());
  EXPECT_EQ(nullptr, map.GetTileLocked(0, 0));
  // The failed call leaves the map usable: a later resize to a possible size works.
  EXPECT_EQ(kResultSuccess, map.Resize(200, 200));
  EXPECT_EQ(1, map.IsSized());
}

TEST(PaintCellMapTest, TileLookUpsCreateOnlyWhenAsked) {
  CPaintCellMap map(200, 200);
  EXPECT_EQ(nullptr, map.GetTileLocked(3, 1));
  EXPECT_EQ(nullptr, map.GetTile(3, 1));
  EXPECT_EQ(0, CountTiles(map));

  // The map has 2 x 2 positions, so 3 is the last valid one and 4, below, the first outside.
  Tile* tile = map.GetTileLocked(3, 0);
  ASSERT_NE(nullptr, tile);
  EXPECT_EQ(tile, map.GetTileLocked(3, 1));
  EXPECT_EQ(tile, map.GetTile(3, 0));
  EXPECT_EQ(64, tile->GetBitsPerPixel());
  // 128 cells of 8 bytes.
  EXPECT_EQ(1024, tile->GetRowBytes());
  // A new tile is all empty cells.
  for (int32_t i = 0; i < kTileArea; ++i) ASSERT_EQ(1, tile->GetCells()[i].IsEmpty());

  Tile* unlocked = map.GetTile(0, 0);
  ASSERT_NE(nullptr, unlocked);
  EXPECT_EQ(unlocked, map.GetTileLocked(0, 0));
  EXPECT_EQ(2, CountTiles(map));

  // Positions outside the table answer no tile and create none.
  for (int32_t index : {-1, 4, 1 << 30}) {
    EXPECT_EQ(nullptr, map.GetTileLocked(index, 0));
    EXPECT_EQ(nullptr, map.GetTile(index, 0));
    EXPECT_EQ(nullptr, map.GetTransitTileLocked(index, 0));
  }
  EXPECT_EQ(kResultNotImplemented, tile->GetFromRes(1, nullptr, nullptr));
}

// Workers released together ask for one missing tile; every one of them gets
// the same tile, and only one tile's storage is ever allocated.
TEST(PaintCellMapTest, ConcurrentFirstWritesShareOneTile) {
  constexpr int32_t kThreads = 16;
  constexpr int32_t kRounds = 12;
  // The table has 9 x 6 = 54 positions, enough for a fresh missing tile in each round.
  CPaintCellMap map(kTileSize * 8, kTileSize * 5);
  ASSERT_GE(map.GetTileCount(), kRounds);

  for (int32_t round = 0; round < kRounds; ++round) {
    std::vector<Tile*> got(kThreads, nullptr);
    // The latch holds the workers until all have started, so that their requests for the missing
    // tile fall close together.
    std::latch go(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
#ifdef TINTORA_COUNTS_HEAP_BYTES
    // A kept store of an earlier test's tile would make the tile without
    // growing the heap.
    ReleaseKeptTileStores();
    // Taken after the vectors have their storage, so their memory does not count as growth.
    const size_t before = __sanitizer_get_current_allocated_bytes();
#endif
    for (int32_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        go.arrive_and_wait();
        Tile* tile = map.GetTileLocked(round, 0);
        // Each worker owns one row of the tile.
        if (tile != nullptr) tile->GetCells()[t * kTileSize] = Cell(0xFF000000u | static_cast<uint32_t>(t));
        got[t] = tile;
      });
    }
    for (std::thread& thread : threads) thread.join();
#ifdef TINTORA_COUNTS_HEAP_BYTES
    // The allocator's count is exact only once the threads have ended; then
    // all that is left of them is what they made.
    const size_t grown = __sanitizer_get_current_allocated_bytes() - before;
    // One tile's cells are 131072 bytes. Growth from there up to, but not including, 262144 allows
    // for small bookkeeping and rules out a second store.
    EXPECT_GE(grown, static_cast<size_t>(kTileArea * sizeof(CPaintCell))) << round;
    EXPECT_LT(grown, static_cast<size_t>(2 * kTileArea * sizeof(CPaintCell))) << round;
#endif

    Tile* stored = map.GetTile(round, 1);
    ASSERT_NE(nullptr, stored);
    for (int32_t t = 0; t < kThreads; ++t) {
      EXPECT_EQ(stored, got[t]);
      EXPECT_EQ(0xFF000000u | static_cast<uint32_t>(t), stored->GetCells()[t * kTileSize].colour);
    }
  }
  EXPECT_EQ(kRounds, CountTiles(map));
}

// A stroke split into bands of rows: workers create the tiles they cross as
// they go, several of them crossing the same tiles.
TEST(PaintCellMapTest, BandsOfWorkersFillAMapWhoseSizeIsNoMultipleOfTheTile) {
  constexpr int32_t kWidth = 1000;
  constexpr int32_t kHeight = 333;
  constexpr int32_t kBands = 9;
  CPaintCellMap map(kWidth, kHeight);
  std::vector<std::thread> workers;
  for (int32_t band = 0; band < kBands; ++band) {
    workers.emplace_back([&map, band] {
      // Band b takes rows b, b + 9, b + 18 and so on. The lowest tile row has 333 - 256 = 77 rows,
      // so even there all nine workers write to the same tiles.
      for (int32_t y = band; y < kHeight; y += kBands) {
        for (int32_t x = 0; x < kWidth; ++x) {
          Tile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
          tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] =
              Cell(0xFF000000u | static_cast<uint32_t>(y << 12 | x));
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  // 1000 / 128 + 1 = 8 columns and 333 / 128 + 1 = 3 rows; none of them is spare here, so all 24
  // tiles exist.
  EXPECT_EQ(8 * 3, CountTiles(map));
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      ASSERT_EQ(0xFF000000u | static_cast<uint32_t>(y << 12 | x), Read(map, x, y).colour) << x << "," << y;
    }
  }
  EXPECT_EQ((Rect{0, 0, kWidth, kHeight}), map.GetTileBounds());
}

TEST(PaintCellMapTest, TransitTilesFollowTheFormatAndMarkTheStroke) {
  CPaintCellMap map(300, 300);
  EXPECT_EQ(0, map.GetTransitFormat());
  EXPECT_EQ(0, map.IsTransitPresent());
  EXPECT_EQ(1.0f, map.GetTransitStrength());
  EXPECT_EQ(0, map.IsTransitCurveOn());
  EXPECT_EQ(&GammaMixPixel, map.GetColourMixer());

  // Only looking must neither create a tile nor mark a stroke as present.
  EXPECT_EQ(nullptr, map.GetTransitTileLocked(4, 1));
  EXPECT_EQ(0, map.IsTransitPresent());
  CTransitTile* coverage = map.GetTransitTileLocked(4, 0);
  ASSERT_NE(nullptr, coverage);
  EXPECT_EQ(16, coverage->GetBitsPerPixel());
  EXPECT_EQ(1, map.IsTransitPresent());
  EXPECT_EQ(coverage, map.GetTransitTileLocked(4, 0));

  // The format applies to tiles made from now on: tile 5 gets 32 bits per pixel, while tile 4
  // keeps its storage and address.
  map.SetTransitFormat(1);
  CTransitTile* colour = map.GetTransitTileLocked(5, 0);
  ASSERT_NE(nullptr, colour);
  EXPECT_EQ(32, colour->GetBitsPerPixel());
  EXPECT_EQ(0, CountTiles(map));  // transit tiles are no paint

  // Clearing the paint leaves the stroke's tiles.
  Paint(map, 0, 0, Cell(0xFF000000));
  map.Clear();
  EXPECT_EQ(0, CountTiles(map));
  EXPECT_EQ(coverage, map.GetTransitTileLocked(4, 1));

  // Besides dropping the tiles of both depths this puts the format back to 0, so the next stroke
  // must set its own.
  map.FreeTransitTiles();
  EXPECT_EQ(nullptr, map.GetTransitTileLocked(4, 1));
  EXPECT_EQ(nullptr, map.GetTransitTileLocked(5, 1));
  EXPECT_EQ(0, map.GetTransitFormat());
  EXPECT_EQ(0, map.IsTransitPresent());
}

TEST(PaintCellMapTest, ConcurrentTransitRequestsShareOneTile) {
  constexpr int32_t kThreads = 12;
  CPaintCellMap map(256, 256);
  std::vector<CTransitTile*> got(kThreads, nullptr);
  std::latch go(kThreads);
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      go.arrive_and_wait();
      got[t] = map.GetTransitTileLocked(2, 0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Checked first because the comparisons below would also hold if all callers had got null.
  ASSERT_NE(nullptr, got[0]);
  for (CTransitTile* tile : got) EXPECT_EQ(got[0], tile);
  EXPECT_EQ(1, map.IsTransitPresent());
}

TEST(PaintCellMapTest, MoveTilesToHandsEveryTileOver) {
  CPaintCellMap source(300, 200);
  Paint(source, 10, 10, Cell(0xFF0000FF));
  Paint(source, 290, 190, Cell(0xFF00FF00));
  Tile* first = source.GetTile(0, 1);
  source.GetTransitTileLocked(0, 0);

  CPaintCellMap unsized;
  EXPECT_EQ(kResultBadParameter, source.MoveTilesTo(nullptr));
  EXPECT_EQ(kResultBadParameter, source.MoveTilesTo(&unsized));
  EXPECT_EQ(kResultBadParameter, source.MoveTilesTo(&source));
  // Refused calls, the move to itself among them, must leave both tiles in the source.
  EXPECT_EQ(2, CountTiles(source));

  // A target of the same size loses its own paint.
  CPaintCellMap same(300, 200);
  Paint(same, 150, 20, Cell(0xFFFF0000));
  ASSERT_EQ(kResultSuccess, source.MoveTilesTo(&same));
  EXPECT_EQ(0, CountTiles(source));
  EXPECT_EQ(2, CountTiles(same));
  // The same address shows that the tile itself changed owner and its cells were not copied.
  EXPECT_EQ(first, same.GetTile(0, 1));
  // (150, 20) lies in tile 1, where the source had nothing, so the target's old paint must be gone
  // and not merged.
  EXPECT_EQ(0u, Read(same, 150, 20).colour);
  EXPECT_EQ(0xFF00FF00u, Read(same, 290, 190).colour);
  EXPECT_NE(nullptr, source.GetTransitTileLocked(0, 1));  // transit tiles stay

  // A target of another size takes this size.
  CPaintCellMap other(50, 50);
  ASSERT_EQ(kResultSuccess, same.MoveTilesTo(&other));
  EXPECT_EQ((Rect{0, 0, 300, 200}), other.GetBounds());
  EXPECT_EQ(0xFF0000FFu, Read(other, 10, 10).colour);
  EXPECT_EQ(0xFF00FF00u, Read(other, 290, 190).colour);
  EXPECT_EQ(0, CountTiles(same));
  EXPECT_EQ(0, other.IsPagedOut());
}

TEST(PaintCellMapTest, SwapTilesOnlyBetweenSizedMapsOfOneSize) {
  CPaintCellMap a(200, 200);
  CPaintCellMap b(200, 200);
  Paint(a, 1, 1, Cell(0xFF0000AA));
  Paint(b, 199, 199, Cell(0xFF0000BB));
  b.GetTransitTileLocked(0, 0);

  CPaintCellMap unsized;
  // 199 and 200 both give 2 columns, so the tables match in shape. The swap is still refused
  // because the sizes in cells differ.
  CPaintCellMap smaller(199, 200);
  EXPECT_EQ(kResultBadParameter, a.SwapTiles(nullptr));
  EXPECT_EQ(kResultBadParameter, a.SwapTiles(&unsized));
  EXPECT_EQ(kResultBadParameter, unsized.SwapTiles(&a));
  EXPECT_EQ(kResultBadParameter, a.SwapTiles(&smaller));
  EXPECT_EQ(0xFF0000AAu, Read(a, 1, 1).colour);

  // Equal sizes, but one map unsized.
  CPaintCellMap empty(0, 0);
  ASSERT_EQ(unsized.GetBounds(), empty.GetBounds());
  EXPECT_EQ(kResultBadParameter, empty.SwapTiles(&unsized));
  EXPECT_EQ(kResultBadParameter, unsized.SwapTiles(&empty));

  ASSERT_EQ(kResultSuccess, a.SwapTiles(&b));
  EXPECT_EQ(0xFF0000BBu, Read(a, 199, 199).colour);
  EXPECT_EQ(0u, Read(a, 1, 1).colour);
  EXPECT_EQ(0xFF0000AAu, Read(b, 1, 1).colour);
  // Only the paint changed sides: the transit tile made in b is still found in b and not in a.
  EXPECT_EQ(nullptr, a.GetTransitTileLocked(0, 1));
  EXPECT_NE(nullptr, b.GetTransitTileLocked(0, 1));
}

TEST(PaintCellMapTest, TileBoundsJoinTheSquaresOfPresentTilesWithinTheMap) {
  CPaintCellMap map(200, 200);
  EXPECT_EQ(Rect{}, map.GetTileBounds());
  map.GetTileLocked(3, 0);  // second row, second column
  // The tile's square runs from 128 to 256 and is cut at the map's edge of 200.
  EXPECT_EQ((Rect{128, 128, 200, 200}), map.GetTileBounds());
  map.GetTileLocked(1, 0);
  EXPECT_EQ((Rect{128, 0, 200, 200}), map.GetTileBounds());
  map.GetTileLocked(2, 0);
  EXPECT_EQ((Rect{0, 0, 200, 200}), map.GetTileBounds());
  map.Clear();
  EXPECT_EQ(Rect{}, map.GetTileBounds());
  EXPECT_EQ(1, map.IsSized());
}

// Records how squares reach a region.
struct RegionRecorder {
  // Set by the test and not changed by the two recording methods, so the map gets the same answer
  // however often it asks.
  bool empty = true;
  std::vector<Rect> appended;
  std::vector<Rect> added;
  bool IsEmpty() const { return empty; }
  // The map appends when the region says it is empty and goes through AddRect when it does not.
  // The two lists are kept apart to show which way was taken.
  ResultCode AppendRect(const Rect& r) {
    appended.push_back(r);
    return kResultSuccess;
  }
  ResultCode AddRect(const Rect& r) {
    added.push_back(r);
    return kResultSuccess;
  }
};

TEST(PaintCellMapTest, TileSquaresReachARegionUnclipped) {
  CPaintCellMap map(200, 200);
  RegionRecorder none;
  ASSERT_EQ(kResultSuccess, map.AddTileRectsToRegion(none));
  EXPECT_TRUE(none.appended.empty() && none.added.empty());

  map.GetTileLocked(3, 0);
  // Tile 3 is made before tile 0, yet the squares are expected in position order.
  map.GetTileLocked(0, 0);
  RegionRecorder fresh;
  ASSERT_EQ(kResultSuccess, map.AddTileRectsToRegion(fresh));
  // The second square ends at 256 although the map ends at 200; GetTileBounds would have cut it.
  EXPECT_EQ((std::vector<Rect>{{0, 0, 128, 128}, {128, 128, 256, 256}}), fresh.appended);
  EXPECT_TRUE(fresh.added.empty());

  RegionRecorder holding;
  holding.empty = false;
  ASSERT_EQ(kResultSuccess, map.AddTileRectsToRegion(holding));
  EXPECT_TRUE(holding.appended.empty());
  EXPECT_EQ((std::vector<Rect>{{0, 0, 128, 128}, {128, 128, 256, 256}}), holding.added);
}

TEST(PaintCellMapTest, BlendThroughMaskWeighsByEitherByteOfTheMask) {
  CPaintCellMap map(256, 128);
  Tile* tile = map.GetTileLocked(0, 0);
  Tile* other = map.GetTileLocked(1, 0);
  ASSERT_NE(nullptr, tile);
  ASSERT_NE(nullptr, other);
  // The two cells differ in colour, height and gloss, the fields compared below, so a field left
  // out of the blend is noticed.
  const CPaintCell mine = Cell(0xFF000000, 100, 0x01, 0);
  const CPaintCell theirs = Cell(0xFFFFFFFF, 300, 0x80, 200);

  struct Case {
    uint16_t mask;
    uint32_t weight;  // 0: unchanged
  };
  // weight = 255 - (255 - hi)(255 - lo) / 255
  const Case cases[] = {{0x0000, 0}, {0x00FF, 255}, {0xFF00, 255}, {0x0080, 128}, {0x8080, 192}, {0x0001, 1}};
  // The mask is 6 pixels wide and 1 high, far smaller than the tile, which lets the test see where
  // the blend stops.
  CImage16 mask(static_cast<int32_t>(std::size(cases)), 1);
  {
    CImNav16 nav(&mask);
    for (size_t i = 0; i < std::size(cases); ++i) nav.GetRow(0)[i] = cases[i].mask;
  }
  for (int32_t i = 0; i < kTileArea; ++i) {
    tile->GetCells()[i] = mine;
    other->GetCells()[i] = theirs;
  }
  CImNav16 nav(&mask);
  ASSERT_EQ(kResultSuccess, tile->BlendThroughMask(other, &nav));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << std::hex << cases[i].mask);
    CPaintCell expected = mine;
    // The expected cell comes from the cell's own Blend, so this checks the weight taken from the
    // mask and not the mixing itself.
    expected.Blend(theirs, cases[i].weight);
    const CPaintCell& got = tile->GetCells()[i];
    EXPECT_EQ(expected.colour, got.colour);
    EXPECT_EQ(expected.height, got.height);
    EXPECT_EQ(expected.gloss, got.gloss);
  }
  // Only the mask's area is touched.
  EXPECT_EQ(mine.colour, tile->GetCells()[std::size(cases)].colour);
  EXPECT_EQ(mine.colour, tile->GetCells()[kTileSize + 1].colour);

  // A missing source, a missing mask and a mask without pixels all count as nothing to do and
  // report success.
  EXPECT_EQ(kResultSuccess, tile->BlendThroughMask(nullptr, &nav));
  EXPECT_EQ(kResultSuccess, tile->BlendThroughMask(other, nullptr));
  CImage16 noPixels;
  CImNav16 invalid(&noPixels);
  EXPECT_EQ(kResultSuccess, tile->BlendThroughMask(other, &invalid));
}

TEST(PaintCellMapTest, TileNavigatorFillsAndSamplesItsArea) {
  CPaintCellMap map(128, 128);
  Tile* tile = map.GetTileLocked(0, 0);
  ASSERT_NE(nullptr, tile);
  const Rect area{10, 20, 14, 22};
  {
    TileNav nav(tile, &area);
    ASSERT_EQ(1, nav.IsValid());
    EXPECT_EQ(4, nav.GetWidth());
    // The stride is counted in cells of the whole tile, not of the area, so a step down leads to
    // the same column of the next row.
    EXPECT_EQ(128, nav.GetStride());
    nav.Fill(Cell(0xFF204080, 7, 0x03, 9));
  }
  int32_t painted = 0;
  for (int32_t i = 0; i < kTileArea; ++i) painted += tile->GetCells()[i].IsEmpty() == 0 ? 1 : 0;
  // The area is 4 x 2 cells. The count covers the whole tile, so a cell filled outside the area
  // would show.
  EXPECT_EQ(8, painted);
  EXPECT_EQ(7, tile->GetCells()[21 * kTileSize + 13].height);

  TileNav nav(tile, &area);
  CPixel colour = 1;
  EXPECT_EQ(0xFF204080u, *nav.SampleColour(&colour, 0, 0));
  // Positions are 16.16 fixed point and relative to the area, so (3, 1) is its last cell, (13, 21)
  // in the tile.
  EXPECT_EQ(0xFF204080u, *nav.SampleColour(&colour, 3 << 16, 1 << 16));
  // Half a cell before the area mixes with the transparent outside.
  EXPECT_EQ(0x80204080u, *nav.SampleColour(&colour, -(1 << 15), 0));
  for (const Point p : {Point{-2, 0}, Point{0, -2}, Point{4, 0}, Point{0, 2}}) {
    // A value other than 0, so the check fails if the sampler leaves the output untouched outside
    // the area.
    colour = 1;
    EXPECT_EQ(0u, *nav.SampleColour(&colour, p.x << 16, p.y << 16)) << p.x << "," << p.y;
  }
}

}  // namespace
