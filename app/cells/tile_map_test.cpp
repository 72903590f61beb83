/*
 * Exercises the tiled map and its row navigator through their public calls: sizing, tile creation,
 * walking, and the stored form. The tests place values by creating tiles with GetTileLocked and
 * look at them again with noCreate set, so that checking for a tile never makes one. The reader's
 * refusals are fed from headers written by hand into a memory stream, since Write would not
 * produce them. Maps under refusal start with one tile, whose survival shows that nothing was
 * emptied.
 */
#include "app/cells/tile_map.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "framework/core/geometry.h"
#include "framework/core/mem_file.h"

namespace {

using Map16 = CTileMapBase<uint16_t>;
using Nav16 = CTileMapNavBase<uint16_t>;

// Creates the tile on demand and writes one value. In a map of three columns (299, 129) goes to
// tile 1 x 3 + 2 = 5, element 1 x 128 + 43 = 171. A failed assertion leaves only this helper, not
// the calling test.
void Put(Map16& map, int32_t x, int32_t y, uint16_t value) {
  Map16::CMapTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
  ASSERT_NE(nullptr, tile);
  tile->GetValues()[(y & kTileMask) * kTileSize + (x & kTileMask)] = value;
}

int32_t CountTiles(Map16& map) {
  int32_t count = 0;
  for (int32_t i = 0; i < map.GetTileCount(); ++i) count += map.GetTileLocked(i, 1) != nullptr ? 1 : 0;
  return count;
}

TEST(TileMapTest, GeometryAndTileDepthFollowTheValueType) {
  Map16 map(300, 130);
  ASSERT_EQ(1, map.IsSized());
  // Width 300 gives (300 >> 7) + 1 = 3 columns and height 130 gives 2 rows.
  EXPECT_EQ(6, map.GetTileCount());
  EXPECT_EQ(3, map.GetTileColumns());
  EXPECT_EQ((Point{300, 130}), map.GetSize());
  EXPECT_EQ(5, TileIndexOf(299, 129, map.GetTileColumns()));
  Map16::CMapTile* tile = map.GetTileLocked(5, 0);
  ASSERT_NE(nullptr, tile);
  EXPECT_EQ(16, tile->GetBitsPerPixel());
  EXPECT_EQ(256, tile->GetRowBytes());
  EXPECT_EQ(kResultSuccess, tile->GetFromRes(1, nullptr, nullptr));
  for (int32_t i = 0; i < kTileArea; ++i) ASSERT_EQ(0, tile->GetValues()[i]);

  CTileMapBase<uint8_t> bytes(10, 10);
  ASSERT_NE(nullptr, bytes.GetTileLocked(0, 0));
  EXPECT_EQ(8, bytes.GetTileLocked(0, 1)->GetBitsPerPixel());
  CTileMapBase<Vec2> displacements(10, 10);
  ASSERT_NE(nullptr, displacements.GetTileLocked(0, 0));
  EXPECT_EQ(64, displacements.GetTileLocked(0, 1)->GetBitsPerPixel());
  EXPECT_EQ(0.0f, displacements.GetTileLocked(0, 1)->GetValues()[kTileArea - 1].y);

  // Position 6 is one past the end, and -1 becomes a huge number in the unsigned comparison, so
  // both are refused even though creation is allowed.
  EXPECT_EQ(nullptr, map.GetTileLocked(6, 0));
  EXPECT_EQ(nullptr, map.GetTileLocked(-1, 0));
}

TEST(TileMapTest, SetSizeAlwaysEmptiesTheMap) {
  Map16 map(300, 130);
  Put(map, 1, 1, 7);
  ASSERT_EQ(1, CountTiles(map));
  // Clear runs before the size comparison, so asking for the current size still drops the tiles
  // and keeps the table.
  ASSERT_EQ(kResultSuccess, map.SetSize(300, 130));
  EXPECT_EQ(0, CountTiles(map));
  EXPECT_EQ(1, map.IsSized());
  EXPECT_EQ(6, map.GetTileCount());

  Put(map, 1, 1, 7);
  // A negative size is refused before Clear, which is why the tile is still there.
  EXPECT_EQ(kResultBadParameter, map.SetSize(-5, 10));
  EXPECT_EQ(1, CountTiles(map));
  ASSERT_EQ(kResultSuccess, map.SetSize(129, 1));
  EXPECT_EQ(2, map.GetTileCount());
  EXPECT_EQ(0, CountTiles(map));

  // Each side needs 16,777,216 tile positions, and their product does not fit a 32-bit count. The
  // old table is given up as well, leaving the map unsized.
  EXPECT_EQ(kResultOutOfMemory, map.SetSize(INT32_MAX, INT32_MAX));
  EXPECT_EQ(0, map.IsSized());
  EXPECT_EQ(0, map.GetTileCount());
  EXPECT_EQ(nullptr, map.GetTileLocked(0, 0));
}

TEST(TileMapTest, NavigatorWalksRowsAcrossTilesAndGaps) {
  // Three tile columns; the middle tile of the first row stays missing.
  Map16 map(300, 200);
  for (int32_t x = 0; x < 300; ++x) {
    // Columns 128 to 255 are never written, so positions 1 and 4 have no tile.
    if (x >= 128 && x < 256) continue;
    Put(map, x, 5, static_cast<uint16_t>(1000 + x));
    Put(map, x, 150, static_cast<uint16_t>(2000 + x));
  }
  // Right and bottom are exclusive: row 0 is y = 5 and row 145 is y = 150, in the second row of
  // tiles.
  const Rect rect{120, 5, 280, 151};
  Nav16 nav(&map, &rect);
  EXPECT_EQ(160, nav.GetWidth());
  EXPECT_EQ(146, nav.GetHeight());

  for (int32_t row : {0, 145}) {
    const uint16_t base = row == 0 ? 1000 : 2000;
    nav.StartRow(row, 0);
    // The 160 steps take 8 values from the first tile (x = 120 to 127), 128 nulls from the gap and
    // 24 values from the third tile.
    for (int32_t c = 0; c < nav.GetWidth(); ++c) {
      const int32_t x = rect.left + c;
      uint16_t* value = nav.Next();
      if (x >= 128 && x < 256) {
        // Next counts down over a missing tile too, so the walk meets the third tile exactly at x
        // = 256.
        ASSERT_EQ(nullptr, value) << x;
      } else {
        ASSERT_NE(nullptr, value) << x;
        ASSERT_EQ(base + x, *value) << x;
      }
    }
  }

  // A walk may start inside a row; values are written through the cursor.
  nav.StartRow(145, 140);  // x = 260
  uint16_t* value = nav.Next();
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(2260, *value);
  *value = 9;
  // The value was written straight into the tile's pixels, so dropping the cursor loses nothing
  // and the second navigator sees it.
  nav.ReleaseLocks();
  Nav16 whole(&map, nullptr);
  EXPECT_EQ(map.GetBounds(), whole.GetRect());
  whole.StartRow(150, 260);
  EXPECT_EQ(9, *whole.Next());
  EXPECT_EQ(2261, *whole.Next());
}

TEST(TileMapTest, NavigatorOutsideTheMapWalksNothing) {
  Map16 map(100, 100);
  const Rect outside{200, 200, 300, 300};
  Nav16 nav(&map, &outside);
  EXPECT_LE(nav.GetWidth(), 0);
  EXPECT_LE(nav.GetHeight(), 0);
  // StartRow uses the map without a null check, so the zero height is what keeps a row loop from
  // reaching it.
  Nav16 none(nullptr, nullptr);
  EXPECT_EQ(0, none.GetWidth());
  EXPECT_EQ(0, none.GetHeight());
}

TEST(TileMapTest, ConcurrentFirstWritesShareOneTile) {
  constexpr int32_t kThreads = 16;
  CTileMapBase<uint8_t> map(1000, 1000);
  for (int32_t index = 0; index < 6; ++index) {
    std::vector<CTileMapBase<uint8_t>::CMapTile*> got(kThreads, nullptr);
    std::latch go(kThreads);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // Holds each thread until all 16 have arrived, so that their first look-ups overlap as far
        // as possible.
        go.arrive_and_wait();
        // Each thread writes its own element and the vector is read only after the joins, so it
        // needs no lock. Threads that lose the race find the winner's tile on the second look
        // under the map's lock.
        got[t] = map.GetTileLocked(index, 0);
      });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(nullptr, got[0]);
    for (auto* tile : got) EXPECT_EQ(got[0], tile);
    EXPECT_EQ(got[0], map.GetTileLocked(index, 1));
  }
}

TEST(TileMapTest, UsedBoundsAreTheExistingTilesClippedToTheMap) {
  CTileMapBase<uint8_t> map(300, 200);
  EXPECT_EQ((Rect{0, 0, 0, 0}), map.GetUsedBounds());
  ASSERT_NE(nullptr, map.GetTileLocked(0, 0));
  EXPECT_EQ((Rect{0, 0, 128, 128}), map.GetUsedBounds());
  map.Clear();
  ASSERT_NE(nullptr, map.GetTileLocked(2, 0));
  // Tile 2 spans x = 256 to 384, cut to the map's width of 300.
  EXPECT_EQ((Rect{256, 0, 300, 128}), map.GetUsedBounds());
  ASSERT_NE(nullptr, map.GetTileLocked(3, 0));  // column 0, row 1
  // A union also covers positions without a tile: tiles 2 and 3 alone stretch it over the whole
  // map.
  EXPECT_EQ((Rect{0, 0, 300, 200}), map.GetUsedBounds());
}

// The stored form of the header, for the reader's refusals.
void WriteHeader(vCMemFile& stream, int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight,
                 int32_t count) {
  for (int32_t value : {width, height, tileWidth, tileHeight, count}) ASSERT_EQ(kResultSuccess, stream.WriteInt32(value));
}

TEST(TileMapTest, WrittenMapsReadBackTileForTile) {
  CTileMapBase<Vec2> map(300, 140);
  auto put = [&](int32_t x, int32_t y, Vec2 v) {
    auto* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
    ASSERT_NE(nullptr, tile);
    tile->GetValues()[(y & kTileMask) * kTileSize + (x & kTileMask)] = v;
  };
  // Lands in tile 0, and the next value in tile 5 at column 43, row 11, so the first and last
  // marks are set.
  put(3, 4, Vec2{1.5f, -2.25f});
  put(299, 139, Vec2{7.0f, 8.0f});
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, map.Write(&stream));
  // Header, six presence bytes, two tiles of 128 x 128 x 8 bytes.
  EXPECT_EQ(20 + 6 + 2 * 131072, stream.GetLength());
  // The count is the fifth 32-bit integer, behind 16 bytes of sizes.
  ASSERT_EQ(kResultSuccess, stream.Seek(16));
  int32_t count = 0;
  ASSERT_EQ(kResultSuccess, stream.ReadInt32(count));
  EXPECT_EQ(6, count);
  uint8_t marks[6] = {};
  ASSERT_EQ(kResultSuccess, stream.ReadRaw(marks, 6));
  EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 0, 0, 255}), std::vector<uint8_t>(marks, marks + 6));

  CTileMapBase<Vec2> back(10, 10);
  ASSERT_EQ(kResultSuccess, stream.Seek(0));
  ASSERT_EQ(kResultSuccess, back.Read(&stream));
  EXPECT_EQ((Point{300, 140}), back.GetSize());
  // Read stops exactly where the written map ends.
  EXPECT_EQ(stream.GetLength(), stream.GetPosition());
  EXPECT_EQ(nullptr, back.GetTileLocked(1, 1));
  ASSERT_NE(nullptr, back.GetTileLocked(0, 1));
  EXPECT_EQ(1.5f, back.GetTileLocked(0, 1)->GetValues()[4 * kTileSize + 3].x);
  EXPECT_EQ(-2.25f, back.GetTileLocked(0, 1)->GetValues()[4 * kTileSize + 3].y);
  EXPECT_EQ(8.0f, back.GetTileLocked(5, 1)->GetValues()[11 * kTileSize + 43].y);
}

TEST(TileMapTest, ReadRefusesBadSizesAndKeepsTheMap) {
  struct Case {
    int32_t width, height, tileWidth, tileHeight, count;
  };
  // Each case breaks one rule only. For instance, 782 is the right count for 64 x 100001, so the
  // height limit alone refuses it.
  const Case cases[] = {
      {64, 64, 64, 64, 1},          // another tile size
      {7, 64, 128, 128, 1},         // too narrow
      {64, 100001, 128, 128, 782},  // too tall
      {300, 140, 128, 128, 5},      // a count that does not fit the size
  };
  for (const Case& c : cases) {
    CTileMapBase<uint8_t> map(20, 20);
    ASSERT_NE(nullptr, map.GetTileLocked(0, 0));
    vCMemFile stream;
    WriteHeader(stream, c.width, c.height, c.tileWidth, c.tileHeight, c.count);
    for (int32_t i = 0; i < c.count; ++i) ASSERT_EQ(kResultSuccess, stream.WriteUInt8(0));
    ASSERT_EQ(kResultSuccess, stream.Seek(0));
    EXPECT_EQ(kResultBadParameter, map.Read(&stream)) << c.width << " " << c.tileWidth << " " << c.count;
    EXPECT_EQ((Point{20, 20}), map.GetSize());
    // The checks come before SetSize, so the tile made above is still in place.
    EXPECT_NE(nullptr, map.GetTileLocked(0, 1));
  }
}

TEST(TileMapTest, ReadRefusesTilesTheStreamCannotHold) {
  // The largest map marks all of its 611,524 tiles present with no data
  // behind them: far more than 32 bits of bytes are claimed.
  CTileMapBase<Vec2> map(20, 20);
  vCMemFile stream;
  const int32_t count = TileTableCount(100000, 100000);
  ASSERT_EQ(611524, count);
  WriteHeader(stream, 100000, 100000, 128, 128, count);
  std::vector<uint8_t> marks(static_cast<size_t>(count), 255);
  ASSERT_EQ(kResultSuccess, stream.WriteRaw(marks.data(), count));
  ASSERT_EQ(kResultSuccess, stream.Seek(0));
  // The marks claim 611,524 x 131,072 bytes, about 80 billion, and are refused before the map is
  // resized or a tile is made.
  EXPECT_EQ(kResultBadParameter, map.Read(&stream));
  EXPECT_EQ((Point{20, 20}), map.GetSize());

  // One byte short of one tile's data.
  CTileMapBase<uint8_t> bytes(20, 20);
  vCMemFile shortStream;
  WriteHeader(shortStream, 8, 8, 128, 128, 1);
  // Any non-zero mark counts as present on reading, not just the 255 that Write stores.
  ASSERT_EQ(kResultSuccess, shortStream.WriteUInt8(1));
  std::vector<uint8_t> data(kTileArea - 1, 3);
  ASSERT_EQ(kResultSuccess, shortStream.WriteRaw(data.data(), static_cast<int32_t>(data.size())));
  ASSERT_EQ(kResultSuccess, shortStream.Seek(0));
  EXPECT_EQ(kResultBadParameter, bytes.Read(&shortStream));
  // The refused read stopped behind the mark, so the missing byte has to be placed at the end
  // explicitly.
  ASSERT_EQ(kResultSuccess, shortStream.Seek(shortStream.GetLength()));
  ASSERT_EQ(kResultSuccess, shortStream.WriteUInt8(4));
  ASSERT_EQ(kResultSuccess, shortStream.Seek(0));
  ASSERT_EQ(kResultSuccess, bytes.Read(&shortStream));
  EXPECT_EQ((Point{8, 8}), bytes.GetSize());
  // Even an 8 x 8 map stores its tile whole, so the last of the 16,384 values comes back.
  EXPECT_EQ(4, bytes.GetTileLocked(0, 1)->GetValues()[kTileArea - 1]);
}

}  // namespace
