/*
 * Checks the flag map from the layout of its table and tiles up to several workers filling it at
 * once. The helpers look tiles up with existing_only set, so that inspecting a map cannot change
 * the tile count under test. The walker tests compare what the walker reports with the raw words
 * in the tiles, which ties its positions to the stored layout. The last test queues one job per
 * row, lets the jobs go through a shared atomic, and reads their records only after the group has
 * been waited for.
 */
#include "framework/imaging/flag_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace {

// Tiles that exist, found without making any.
int32_t ExistingTiles(CFlagMap& map) {
  int32_t count = 0;
  for (int32_t i = 0; i < map.GetTileCount(); ++i) count += map.GetTile(i, 1) != nullptr ? 1 : 0;
  return count;
}

// A missing tile also answers 0, so a zero here does not prove that the tile exists; row counts
// 64-bit words, not bytes.
uint64_t Word(CFlagMap& map, int32_t tile, int32_t row) {
  CFlagMap::CMapTile* t = map.GetTile(tile, 1);
  return t == nullptr ? 0 : reinterpret_cast<const uint64_t*>(t->GetPixels())[row];
}

}  // namespace

// The shifts add one to the quotient even when nothing is left over: 64 x 128 gives (1 + 1) x (1 +
// 1) = 4 tiles, while 63 x 127 gives 1. For 1000 x 300 it is 16 x 3 = 48.
TEST(FlagMap, TableHoldsOneTileMoreThanNeededOnExactMultiples) {
  struct Case {
    int32_t width, height, per_row, count;
  };
  const Case cases[] = {
      {64, 128, 2, 4}, {63, 127, 1, 1}, {1, 1, 1, 1}, {65, 129, 2, 4}, {1000, 300, 16, 48}, {0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    CFlagMap map(c.width, c.height);
    EXPECT_EQ(map.IsSized(), 1);
    EXPECT_EQ(map.GetBounds(), (Rect{0, 0, c.width, c.height}));
    EXPECT_EQ(map.GetOrigin(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(map.GetTilesPerRow(), c.per_row);
    EXPECT_EQ(map.GetTileCount(), c.count);
    EXPECT_EQ(ExistingTiles(map), 0);
  }
}

TEST(FlagMap, TileIsOneWordARowClearedAndMadeOnce) {
  CFlagMap map(100, 200);
  // 100 x 200 makes a table of 2 x 2, so 3 is its last index.
  CFlagMap::CMapTile* tile = map.GetTile(3, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->GetWidth(), 1);
  EXPECT_EQ(tile->GetHeight(), 128);
  EXPECT_EQ(tile->GetBitsPerPixel(), 64);
  for (int32_t row = 0; row < 128; ++row) EXPECT_EQ(Word(map, 3, row), 0u);
  EXPECT_EQ(map.GetTile(3, 0), tile);
  EXPECT_EQ(map.GetTile(3, 1), tile);
  EXPECT_EQ(ExistingTiles(map), 1);
  EXPECT_EQ(tile->GetFromRes(vCString(u"tile"), nullptr, nullptr), kResultNotImplemented);
  EXPECT_EQ(tile->GetFromRes(1, nullptr, nullptr), kResultNotImplemented);

  // The locked row pointer is the first word; a lock at a row moves by whole words.
  void* row = nullptr;
  ASSERT_EQ(tile->Lock(&row), kResultSuccess);
  EXPECT_EQ(static_cast<uint8_t*>(row), tile->GetPixels());
  EXPECT_EQ(tile->Unlock(), kResultSuccess);
  const Point at{0, 5};
  ASSERT_EQ(tile->LockPixels(&row, &at), kResultSuccess);
  EXPECT_EQ(static_cast<uint8_t*>(row), tile->GetPixels() + 5 * 8);
  // Both locks have run by now, and the values set at construction must still stand.
  EXPECT_EQ(tile->GetStoredRowBytes(), 8);
  EXPECT_EQ(tile->GetRowStride(), 1);
}

TEST(FlagMap, TileIndexOutsideTheTableIsNeverMade) {
  CFlagMap map(64, 128);
  // The table has 4 entries, 0 to 3, so 4 is the first index past its end.
  for (int32_t index : {-1, 4, 1000}) {
    EXPECT_EQ(map.GetTile(index, 0), nullptr) << index;
  }
  EXPECT_EQ(ExistingTiles(map), 0);
}

TEST(FlagMap, EachPixelAddressesOneBitOfOneWord) {
  // 200 x 300: four tiles a row, three tile rows.
  struct Case {
    int32_t x, y, tile, word, bit;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 63},    {63, 127, 0, 127, 0}, {64, 0, 1, 0, 63},     {1, 0, 0, 0, 62},
      {0, 128, 4, 0, 63},  {130, 129, 6, 1, 61}, {199, 299, 11, 43, 56}, {199, 0, 3, 0, 56},
  };
  // The case (199, 299) works out as tile 2 x 4 + 3 = 11, word 299 & 127 = 43 and bit 63 - 7 = 56.
  // A new map for each case lets the tile count of 1 show that the set reached no other tile.
  for (const Case& c : cases) {
    SCOPED_TRACE("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    CFlagMap map(200, 300);
    CFlagMapNav nav(&map);
    nav.MoveTo(c.x, c.y);
    EXPECT_EQ(nav.GetTileIndex(), c.tile);
    EXPECT_EQ(nav.GetRowInTile(), c.word);
    EXPECT_EQ(nav.GetBit(), c.bit);
    // This read finds no tile and leaves the walker without a lock, so the set after it has to
    // look the tile up again and make it.
    EXPECT_EQ(nav.GetFlag(), 0);
    nav.SetFlag();
    EXPECT_EQ(nav.GetFlag(), 1);
    EXPECT_EQ(ExistingTiles(map), 1);
    EXPECT_EQ(Word(map, c.tile, c.word), uint64_t{1} << c.bit);
    EXPECT_EQ(nav.GetCurrentTile(), map.GetTile(c.tile, 1));
    EXPECT_EQ(nav.GetWordPointer(), reinterpret_cast<uint64_t*>(map.GetTile(c.tile, 1)->GetPixels()) + c.word);

    nav.ClearFlag();
    EXPECT_EQ(nav.GetFlag(), 0);
    EXPECT_EQ(Word(map, c.tile, c.word), 0u);
  }
}

TEST(FlagMap, ReadingAndClearingMissingTilesMakesNone) {
  CFlagMap map(300, 300);
  CFlagMapNav nav(&map);
  // A step of 7 still reaches the three tile rows, and 300 columns cross five tiles in each row
  // visited.
  for (int32_t y = 0; y < 300; y += 7) {
    nav.MoveTo(0, y);
    for (int32_t x = 0; x < 300; ++x, nav.Next()) {
      EXPECT_EQ(nav.GetFlag(), 0);
      nav.ClearFlag();
    }
  }
  EXPECT_EQ(ExistingTiles(map), 0);
  EXPECT_EQ(nav.GetWordPointer(), nullptr);

  // A clear in an existing tile touches only its own bit.
  nav.MoveTo(5, 5);
  nav.SetFlag();
  nav.MoveTo(6, 5);
  nav.SetFlag();
  nav.MoveTo(5, 5);
  nav.ClearFlag();
  // Column 5 is bit 58 and column 6 is bit 57, so only bit 57 is left after the clear.
  EXPECT_EQ(Word(map, 0, 5), uint64_t{1} << 57);
  EXPECT_EQ(ExistingTiles(map), 1);
}

TEST(FlagMap, WalkerCrossesTilesAlongARow) {
  CFlagMap map(200, 300);
  {
    CFlagMapNav nav(&map);
    // Row 140 lies in the second tile row, so the walk starts in tile 1 x 4 + 0 = 4, at word 140 &
    // 127 = 12.
    nav.MoveTo(10, 140);
    for (int32_t x = 10; x < 150; ++x) {
      nav.SetFlag();
      nav.Next();
    }
    // The walker reached bit 63 of the third tile of the second tile row.
    EXPECT_EQ(nav.GetTileIndex(), 6);
    EXPECT_EQ(nav.GetBit(), 63 - (150 & 63));
    // The destructor releases once more at the end of the scope; that does nothing, because word_
    // is already null.
    nav.ReleaseTile();
    EXPECT_EQ(nav.GetWordPointer(), nullptr);
  }
  EXPECT_EQ(ExistingTiles(map), 3);
  // The run covers columns 10 to 149: tile 4 lacks its first 10 columns, tile 5 is full, and tile
  // 6 has its first 150 - 128 = 22 columns, the top 22 bits.
  EXPECT_EQ(Word(map, 4, 12), ~uint64_t{0} >> 10);
  EXPECT_EQ(Word(map, 5, 12), ~uint64_t{0});
  EXPECT_EQ(Word(map, 6, 12), ~uint64_t{0} << (64 - 22));

  CFlagMapNav reader(&map);
  // The rows above and below show that no flag landed in a neighbouring word.
  for (int32_t y : {139, 140, 141}) {
    reader.MoveTo(0, y);
    for (int32_t x = 0; x < 200; ++x, reader.Next()) {
      EXPECT_EQ(reader.GetFlag(), y == 140 && x >= 10 && x < 150 ? 1 : 0) << x << ", " << y;
    }
  }
}

TEST(FlagMap, PositionsOutsideTheBoundsReadClearAndTakeNoFlag) {
  // 100 wide: x = 100 .. 127 would still fall into the second tile column.
  CFlagMap map(100, 130);
  CFlagMapNav nav(&map);
  const Point outside[] = {{-1, 0}, {0, -1}, {100, 0}, {127, 5}, {0, 130}, {99, 130}, {100, 129}};
  for (const Point& p : outside) {
    nav.MoveTo(p.x, p.y);
    EXPECT_EQ(nav.GetTileIndex(), -1);
    nav.SetFlag();
    EXPECT_EQ(nav.GetFlag(), 0);
    // Next leaves an outside position at index -1, so the set that follows still makes no tile.
    nav.Next();
    nav.SetFlag();
  }
  EXPECT_EQ(ExistingTiles(map), 0);

  // The last pixel of the map is the last tile's bit for its column.
  nav.MoveTo(99, 129);
  nav.SetFlag();
  EXPECT_EQ(nav.GetTileIndex(), 3);
  // Tile 1 x 2 + 1 = 3, word 129 & 127 = 1, and column 99 & 63 = 35.
  EXPECT_EQ(Word(map, 3, 1), uint64_t{1} << (63 - 35));
}

TEST(FlagMap, SetSizeKeepsFlagsOnlyForTheCurrentSize) {
  CFlagMap map(130, 260);
  CFlagMapNav(&map).SetFlag();  // no position yet: nothing
  {
    // The walker has to end before the resize below, because SetSize destroys the tile that the
    // walker holds locked.
    CFlagMapNav nav(&map);
    nav.MoveTo(129, 259);
    nav.SetFlag();
  }
  // The table is 3 x 3 and (129, 259) falls into tile 2 x 3 + 2 = 8, word 3, bit 62.
  CFlagMap::CMapTile* tile = map.GetTile(8, 1);
  ASSERT_NE(tile, nullptr);

  EXPECT_EQ(map.SetSize(130, 260), kResultSuccess);
  EXPECT_EQ(map.GetTile(8, 1), tile);
  EXPECT_EQ(Word(map, 8, 3), uint64_t{1} << 62);

  EXPECT_EQ(map.SetSize(131, 260), kResultSuccess);
  EXPECT_EQ(map.GetBounds(), (Rect{0, 0, 131, 260}));
  // 131 columns need the same 9 entries as 130, so it is the changed size, not a changed table,
  // that drops the flags.
  EXPECT_EQ(map.GetTileCount(), 9);
  EXPECT_EQ(ExistingTiles(map), 0);
}

TEST(FlagMap, TableThatCannotBeHadLeavesTheMapUnsized) {
  CFlagMap map(64, 64);
  // Gives the first failing resize a tile to delete.
  map.GetTile(0, 0);
  // Too many entries for the table's count, and too many bytes for one block.
  for (const Point& size : {Point{INT32_MAX, INT32_MAX}, Point{INT32_MAX, 20 * 128}}) {
    // The first size asks for 2^49 entries. The second asks for 2^25 x 21 = 704,643,072, which
    // fits an int32, but takes about 5.6 GB with 8-byte pointers.
    EXPECT_EQ(map.SetSize(size.x, size.y), kResultOutOfMemory);
    EXPECT_EQ(map.IsSized(), 0);
    EXPECT_EQ(map.GetTileCount(), 0);
    EXPECT_EQ(map.GetTile(0, 0), nullptr);
    CFlagMapNav nav(&map);
    nav.MoveTo(0, 0);
    nav.SetFlag();
    EXPECT_EQ(nav.GetFlag(), 0);
  }
  // Unsized, even the old size is made anew.
  EXPECT_EQ(map.SetSize(64, 64), kResultSuccess);
  EXPECT_EQ(map.IsSized(), 1);
  // 64 x 64 gives 2 columns by 1 row of tiles.
  EXPECT_EQ(map.GetTileCount(), 2);
  EXPECT_NE(map.GetTile(0, 0), nullptr);

  CFlagMap huge(INT32_MAX, INT32_MAX);
  EXPECT_EQ(huge.IsSized(), 0);
  EXPECT_EQ(huge.GetTile(0, 0), nullptr);
}

TEST(FlagMap, NavigatorRectangleIsClippedToTheBounds) {
  CFlagMap map(200, 100);
  struct Case {
    Rect given, expected;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{-10, -5, 300, 50}, {0, 0, 200, 50}},
      {{250, 0, 300, 10}, {0, 0, 0, 0}},
      {{0, 120, 10, 150}, {0, 0, 0, 0}},
      {{50, 10, 40, 20}, {0, 0, 0, 0}},
      {{200, 10, 300, 20}, {200, 10, 200, 20}},  // touches the edge: kept, width 0
  };
  // Only reversed edges reset the rectangle to zeros; equal edges pass the strict comparison,
  // which is why the last case keeps its position with a width of 0.
  for (const Case& c : cases) {
    CFlagMapNav nav(&map, &c.given);
    EXPECT_EQ(nav.GetRect(), c.expected);
    EXPECT_EQ(nav.GetWidth(), c.expected.Width());
    EXPECT_EQ(nav.GetHeight(), c.expected.Height());
    EXPECT_EQ(nav.GetBit(), 0);
    // A rectangle sets no position: until MoveTo is called the index stays -1 and flag operations
    // have no effect.
    EXPECT_EQ(nav.GetTileIndex(), -1);
    EXPECT_EQ(nav.GetRowInTile(), 0);
    EXPECT_EQ(nav.GetMap(), &map);
    EXPECT_EQ(nav.GetCurrentTile(), nullptr);
    EXPECT_EQ(nav.GetWordPointer(), nullptr);
  }
  CFlagMapNav whole(&map);
  EXPECT_EQ(whole.GetRect(), (Rect{0, 0, 200, 100}));
}

// ---------------------------------------------------------------------------
// Workers reaching missing tiles at once

namespace {

class FlagMapWorkersTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    MultithreadingEnabled = 1;
    ASSERT_TRUE(plat::SetWorkPoolThreadCount(GetParam()));
  }
  // GoogleTest calls this even when an assertion in SetUp has failed, so the settings do not leak
  // into later tests.
  void TearDown() override {
    MultithreadingEnabled = 1;
    plat::SetWorkPoolThreadCount(0);
  }
};

INSTANTIATE_TEST_SUITE_P(Workers, FlagMapWorkersTest, ::testing::Values(2, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, as in 8Workers.
                           return std::to_string(info.param) + "Workers";
                         });

// Exact multiples of the tile size: the table is 5 x 3 = 15 entries, of which the flags use 4 x 2
// = 8.
constexpr int32_t kColumns = 4 * 64;
constexpr int32_t kRows = 2 * 128;

// The job borrows map and go, so both must outlive the group's Wait. Each job writes only its own
// seen array, which therefore needs no lock.
struct RowJob {
  CFlagMap* map;
  const std::atomic<bool>* go;
  int32_t y;
  CFlagMap::CMapTile* seen[kColumns / 64];  // the tile each column of tiles gave this row
};

// Sets every flag of one row, starting together with the other rows.
ResultCode SetRow(void* first, void*) {
  RowJob* job = static_cast<RowJob*>(first);
  while (!job->go->load(std::memory_order_acquire)) std::this_thread::yield();
  CFlagMapNav nav(job->map);
  nav.MoveTo(0, job->y);
  for (int32_t x = 0; x < kColumns; ++x) {
    nav.SetFlag();
    // Must come after SetFlag, which makes the tile, and before Next, which forgets the tile on
    // leaving its last column. Entries are taken at x = 0, 64, 128 and 192.
    if ((x & 63) == 0) job->seen[x >> 6] = nav.GetCurrentTile();
    nav.Next();
  }
  return kResultSuccess;
}

}  // namespace

TEST_P(FlagMapWorkersTest, OneTileForEveryRowThatReachesItAndNoFlagLost) {
  // Workers can race to make a tile only while it is missing, so each round starts with an empty
  // map.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    CFlagMap map(kColumns, kRows);  // the extra tile column and row stay missing
    std::atomic<bool> go{false};
    // Sized once, before queueing, because the queued jobs keep pointers to the elements and a
    // reallocation would move them.
    std::vector<RowJob> jobs(kRows);
    WorkJob group(0xFFFFFFFFu);
    for (int32_t y = 0; y < kRows; ++y) {
      jobs[y] = RowJob{&map, &go, y, {}};
      ASSERT_EQ(group.Queue(SetRow, &jobs[y], nullptr), kResultSuccess);
    }
    // The jobs spin until this store, so it has to come before Wait, or the wait would never end.
    go.store(true, std::memory_order_release);
    group.Wait();
    group.Close();

    ASSERT_EQ(ExistingTiles(map), 8);
    for (int32_t y = 0; y < kRows; ++y) {
      const int32_t tile_row = y >> 7;
      for (int32_t column = 0; column < kColumns / 64; ++column) {
        // The map has 5 tiles per row, not 4: the second tile row starts at index 5.
        const int32_t index = tile_row * map.GetTilesPerRow() + column;
        // Equal pointers show that no row wrote into a tile of its own that the table does not
        // hold.
        EXPECT_EQ(jobs[y].seen[column], map.GetTile(index, 1));
        EXPECT_EQ(Word(map, index, y & 127), ~uint64_t{0}) << "row " << y << ", tile " << index;
      }
    }
  }
}
