/*
 * Checks how a paint cell map moves its tiles out to a page file and back. PageOut writes a
 * four-byte count and then the present tiles, and leaves file offsets where the tile pointers
 * were; PageIn reads the blocks back and deletes the file. GetTile on a paged-out map therefore
 * answers an offset dressed as a pointer, so cells may be read only while the map is resident. The
 * fixture lists two folders, which lets a test count the page files after a step. Several tests
 * cut, stretch or remove the file between the two calls to see what survives.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/cells/scratch_folder_test_support.h"
#include "app/cells/undo_temp_files.h"
#include "framework/core/cmd_target.h"
#include "framework/core/folder_ref.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/native_path.h"

namespace {

using namespace cell_test;

namespace fs = std::filesystem;

// Bytes of one tile: 128 x 128 cells of 8 bytes. Blocks in a fresh page file follow each other at
// this distance after the 4-byte count, so the second one starts at 4 + 131072 = 131076.
constexpr int64_t kBlock = 131072;

// Every tile of a resident map as bytes, an empty string for a missing one.
std::vector<std::string> Snapshot(CPaintCellMap& map) {
  std::vector<std::string> tiles(static_cast<size_t>(map.GetTileCount()));
  for (int32_t i = 0; i < map.GetTileCount(); ++i) {
    // The second argument 1 only looks, so a snapshot adds no tile. On a paged-out map this would
    // be an offset, and GetCells would follow it as if it were an address.
    Tile* tile = map.GetTile(i, 1);
    if (tile != nullptr) tiles[i].assign(reinterpret_cast<const char*>(tile->GetCells()), kBlock);
  }
  return tiles;
}

// The entry of a paged-out map's position: its block's offset in the file.
uint64_t Offset(CPaintCellMap& map, int32_t index) { return reinterpret_cast<uintptr_t>(map.GetTile(index, 1)); }

// A map with random cells in a random choice of its tiles, one of them all
// empty (still a tile, so still paged).
void PaintRandomly(CPaintCellMap& map, uint32_t seed) {
  std::mt19937 random(seed);
  for (int32_t i = 0; i < map.GetTileCount(); ++i) {
    // Skipped positions stay without a tile, so the tests also cover gaps in the table.
    if (random() % 3 == 0) continue;
    Tile* tile = map.GetTile(i, 0);
    ASSERT_NE(nullptr, tile);
    for (int32_t j = 0; j < kTileArea; ++j) {
      // The four random() arguments may be evaluated in any order, so cell values can differ
      // between compilers. The choice of tiles does not, since a cell uses up four numbers either
      // way. Compare with a snapshot, not with fixed values.
      tile->GetCells()[j] = Cell(random(), static_cast<uint16_t>(random()), static_cast<uint8_t>(random()),
                                 static_cast<uint8_t>(random()));
    }
  }
  // The loop may have skipped position 0, so it is made here. With it always present, its block is
  // the first in the page file and its offset is 4.
  ASSERT_NE(nullptr, map.GetTile(0, 0));
  std::memset(static_cast<void*>(map.GetTile(0, 1)->GetCells()), 0, kBlock);
}

vCString Program(const fs::path& native) {
  char16_t out[4096];
  // A conversion result of 0 becomes an empty string instead of whatever the buffer holds.
  if (plat::FromNativePath(native.c_str(), -1, out, 4096) == 0) return vCString();
  return vCString(out);
}

// Page files go to a scratch folder of the test's own; the system's
// temporary folder is a second folder of its own.
class PagingTest : public cell_test::ScratchFolderTest {
 protected:
  PagingTest() : ScratchFolderTest("paging") {}

  // The files of both folders.
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    // Both folders are listed, so a page file made in the system folder instead of the scratch
    // folder is counted too, and an empty result rules out leftovers in either.
    for (const char* folder : {"scratch", "system"}) {
      for (const auto& entry : fs::directory_iterator(root_ / folder)) files.push_back(entry.path());
    }
    return files;
  }
  // The one page file there is.
  fs::path PageFile() const {
    const std::vector<fs::path> files = Files();
    // ASSERT cannot be used in a function that returns a value. The order of a directory listing
    // is unspecified, so with two files the path returned would be an arbitrary one; the count
    // check makes that visible.
    EXPECT_EQ(1u, files.size());
    return files.empty() ? fs::path() : files[0];
  }
  static std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
    // string, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    // Truncating keeps no tail of a longer old content, and the stream closes on return, so the
    // bytes are in the file before the map reads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

};

TEST_F(PagingTest, PagingOutAndInKeepsEveryCellAndEveryTile) {
  // 700 / 128 + 1 = 6 columns and 500 / 128 + 1 = 4 rows, so 24 positions.
  CPaintCellMap map(700, 500);
  PaintRandomly(map, 20261215);
  const std::vector<std::string> before = Snapshot(map);
  int64_t present = 0;
  // The all-empty tile at position 0 still has its bytes in the snapshot and counts as present;
  // only missing tiles have an empty string.
  for (const std::string& tile : before) present += tile.empty() ? 0 : 1;

  ASSERT_EQ(kResultSuccess, map.PageOut());
  EXPECT_EQ(1, map.IsPagedOut());
  const fs::path file = PageFile();
  EXPECT_EQ("TNU_", file.filename().string().substr(0, 4));
  EXPECT_EQ(static_cast<uintmax_t>(4 + present * kBlock), fs::file_size(file));

  ASSERT_EQ(kResultSuccess, map.PageIn());
  EXPECT_EQ(0, map.IsPagedOut());
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(before, Snapshot(map));
}

TEST_F(PagingTest, PageFileLayout) {
  // An empty map: only the entry count.
  {
    CPaintCellMap map(300, 200);  // 3 x 2 positions
    ASSERT_EQ(kResultSuccess, map.PageOut());
    const std::string bytes = Content(PageFile());
    // The length is passed because the text holds zero bytes; without it the string would end
    // after the first one. The count is the 6 table positions, low byte first, not the number of
    // tiles written.
    EXPECT_EQ(std::string("\x06\x00\x00\x00", 4), bytes);
    ASSERT_EQ(kResultSuccess, map.PageIn());
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(1, map.IsEmpty());
    EXPECT_EQ(0, map.GetTileBounds().right);
  }
  // Tiles at positions 2 and 5, in position order after the count.
  CPaintCellMap map(300, 200);
  // Column 257 / 128 = 2 and cell 257 - 256 = 1. The next point lies in row 1, column 2, so its
  // position is 1 * 3 + 2 = 5.
  Paint(map, 256 + 1, 0, Cell(0xFF112233, 0x4455, 0x66, 0x77));  // position 2, cell 1
  Paint(map, 256, 128, Cell(0x80AABBCC));                         // position 5, cell 0
  ASSERT_EQ(kResultSuccess, map.PageOut());
  const std::string bytes = Content(PageFile());
  ASSERT_EQ(static_cast<size_t>(4 + 2 * kBlock), bytes.size());
  EXPECT_EQ(4u, Offset(map, 2));
  EXPECT_EQ(131076u, Offset(map, 5));
  for (int32_t i : {0, 1, 3, 4}) EXPECT_EQ(0u, Offset(map, i)) << i;
  // The first block starts at byte 4 and cell 1 lies 8 bytes into it. The fields follow each other
  // low byte first, so colour 0xFF112233 is stored as 33 22 11 FF and height 0x4455 as 55 44.
  EXPECT_EQ(std::string("\x33\x22\x11\xFF\x55\x44\x66\x77", 8), bytes.substr(4 + 8, 8));
  EXPECT_EQ(std::string("\xCC\xBB\xAA\x80\0\0\0\0", 8), bytes.substr(4 + kBlock, 8));
  // Paging out again does nothing.
  EXPECT_EQ(kResultSuccess, map.PageOut());
  EXPECT_EQ(bytes, Content(PageFile()));
  EXPECT_EQ(4u, Offset(map, 2));

  ASSERT_EQ(kResultSuccess, map.PageIn());
  // The second call finds the map resident and succeeds without needing the page file, which the
  // first call deleted.
  EXPECT_EQ(kResultSuccess, map.PageIn());
  EXPECT_EQ(0xFF112233u, map.GetTile(2, 1)->GetCells()[1].colour);
  EXPECT_EQ(0x80AABBCCu, map.GetTile(5, 1)->GetCells()[0].colour);
  EXPECT_EQ(nullptr, map.GetTile(3, 1));
}

TEST_F(PagingTest, StoreTileWritesInPlaceOrAppends) {
  Tile stored;
  ASSERT_NE(nullptr, stored.GetCells());
  // The colour carries the cell's index, so a block written at a shifted place would not compare
  // equal.
  for (int32_t j = 0; j < kTileArea; ++j) stored.GetCells()[j] = Cell(0xFF000000u | static_cast<uint32_t>(j), 9);

  CPaintCellMap map(300, 200);
  Paint(map, 256, 0, Cell(0xFF0000FF));  // position 2
  // The table is 3 x 2, so valid positions run from 0 to 5 and 6 is the first one past the end.
  EXPECT_EQ(kResultBadParameter, map.StoreTile(6, &stored));
  EXPECT_EQ(kResultBadParameter, map.StoreTile(-1, &stored));
  // A null tile is accepted and changes nothing: the position stays without a tile.
  EXPECT_EQ(kResultSuccess, map.StoreTile(1, nullptr));
  EXPECT_EQ(nullptr, map.GetTile(1, 1));

  // Resident: the cells are copied into the tile, which is made when missing.
  ASSERT_EQ(kResultSuccess, map.StoreTile(4, &stored));
  ASSERT_NE(nullptr, map.GetTile(4, 1));
  EXPECT_EQ(0, std::memcmp(stored.GetCells(), map.GetTile(4, 1)->GetCells(), kBlock));

  ASSERT_EQ(kResultSuccess, map.PageOut());
  const fs::path file = PageFile();
  ASSERT_EQ(static_cast<uintmax_t>(4 + 2 * kBlock), fs::file_size(file));
  // Paged out: a new position is appended at the end of the file ...
  ASSERT_EQ(kResultSuccess, map.StoreTile(5, &stored));
  // Tiles 2 and 4 were paged out, so the file ended at 4 + 2 * 131072 = 262148, and that old end
  // becomes the new entry.
  EXPECT_EQ(static_cast<uint64_t>(4 + 2 * kBlock), Offset(map, 5));
  EXPECT_EQ(static_cast<uintmax_t>(4 + 3 * kBlock), fs::file_size(file));
  // ... an existing one is overwritten where it is.
  ASSERT_EQ(kResultSuccess, map.StoreTile(2, &stored));
  EXPECT_EQ(4u, Offset(map, 2));
  EXPECT_EQ(static_cast<uintmax_t>(4 + 3 * kBlock), fs::file_size(file));

  ASSERT_EQ(kResultSuccess, map.PageIn());
  // The three tiles reached the file in three ways: 4 by the page-out, 5 by an append and 2 by
  // overwriting. All must read back alike.
  for (int32_t i : {2, 4, 5}) {
    ASSERT_NE(nullptr, map.GetTile(i, 1)) << i;
    EXPECT_EQ(0, std::memcmp(stored.GetCells(), map.GetTile(i, 1)->GetCells(), kBlock)) << i;
  }
}

// An entry holds the start of a block, and that start is what has to fit. The 16,384th block
// starts at 4 + 16383 * 131072 = 2147352580 and ends at 2147483652, four bytes past 2^31, and is
// still accepted. The second case would start at 2^31 itself, one more than a signed 32-bit number
// holds.
TEST_F(PagingTest, AppendsReachTheLastAddressableOffsetAndNoFurther) {
  Tile stored;
  ASSERT_NE(nullptr, stored.GetCells());
  stored.GetCells()[7] = Cell(0xFF445566);
  struct Case {
    uintmax_t length;
    ResultCode result;
  };
  const Case cases[] = {
      {4 + 16383u * 131072u, kResultSuccess},            // the 16,384th block
      {2147483648u, kResultFileReadWriteError},          // past the signed 32-bit offsets
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    CPaintCellMap map(300, 200);
    Paint(map, 0, 0, Cell(0xFF000001));
    ASSERT_EQ(kResultSuccess, map.PageOut());
    const fs::path file = PageFile();
    // StoreTile appends at the end of the file, so stretching it picks the offset the next block
    // would get.
    fs::resize_file(file, c.length);  // sparse: costs no disk space
    EXPECT_EQ(c.result, map.StoreTile(3, &stored));
    if (c.result != kResultSuccess) {
      // A refused append leaves the entry at zero and the file at its length, so no entry points
      // at a block that was not written.
      EXPECT_EQ(0u, Offset(map, 3));
      EXPECT_EQ(c.length, fs::file_size(file));
      continue;
    }
    EXPECT_EQ(c.length, Offset(map, 3));
    ASSERT_EQ(kResultSuccess, map.PageIn());
    EXPECT_EQ(0xFF445566u, map.GetTile(3, 1)->GetCells()[7].colour);
    // The block written before the stretch still lies at offset 4 and must be unaffected by the
    // far one.
    EXPECT_EQ(0xFF000001u, map.GetTile(0, 1)->GetCells()[0].colour);
  }
}

TEST_F(PagingTest, ClearResizeAndDestructionDeleteThePageFile) {
  enum Kind { kClear, kResize, kDestroy };
  for (Kind kind : {kClear, kResize, kDestroy}) {
    SCOPED_TRACE(kind);
    // Made on the heap so that the destructor has run before the files are counted.
    auto* map = new CPaintCellMap(300, 200);
    Paint(*map, 10, 10, Cell(0xFF000001));
    ASSERT_EQ(kResultSuccess, map->PageOut());
    ASSERT_EQ(1u, Files().size());
    if (kind == kClear) map->Clear();
    if (kind == kResize) {
      // The width differs from the old 300, so this resize drops the paint, and the page file has
      // to go with it.
      EXPECT_EQ(kResultSuccess, map->Resize(400, 200));
    }
    if (kind != kDestroy) {
      EXPECT_EQ(0, map->IsPagedOut());
      EXPECT_EQ(1, map->IsEmpty());
      EXPECT_EQ(nullptr, map->GetTile(0, 1));
    }
    delete map;
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(0, HeldTempFileCountForTesting());
  }
}

// Killed runs that began where this one begins left their page files: the
// page file of this run is made past them, and let go once it is deleted.
TEST_F(PagingTest, APageFileIsMadePastAThousandLeftovers) {
  TakeFirstTempNames(root_ / "scratch", 1000);
  CPaintCellMap map(300, 200);
  Paint(map, 10, 10, Cell(0xFF000001));
  ASSERT_EQ(kResultSuccess, map.PageOut());
  // The 1000 leftovers plus the one new page file. After the page-in the count must be 1000 again:
  // the map deletes its own file and none of the others.
  EXPECT_EQ(1001u, Files().size());
  EXPECT_EQ(1, HeldTempFileCountForTesting());
  ASSERT_EQ(kResultSuccess, map.PageIn());
  EXPECT_EQ(0xFF000001u, Read(map, 10, 10).colour);
  EXPECT_EQ(1000u, Files().size());
  EXPECT_EQ(0, HeldTempFileCountForTesting());
}

TEST_F(PagingTest, MovedTilesTakeThePageFileAlong) {
  CPaintCellMap target(300, 200);
  {
    // The source is destroyed at the end of this block. If it still owned the page file after the
    // move, its destructor would delete it and the target's PageIn would fail.
    CPaintCellMap source(300, 200);
    Paint(source, 130, 5, Cell(0xFF00FF00));
    ASSERT_EQ(kResultSuccess, source.PageOut());
    ASSERT_EQ(kResultSuccess, source.MoveTilesTo(&target));
  }
  EXPECT_EQ(1, target.IsPagedOut());
  ASSERT_EQ(kResultSuccess, target.PageIn());
  // Column 130 lies in tile 1 at cell 130 - 128 = 2, row 5.
  EXPECT_EQ(0xFF00FF00u, target.GetTile(1, 1)->GetCells()[5 * kTileSize + 2].colour);
}

// Each way of failing to write leaves the map resident with its tiles and no
// file behind.
TEST_F(PagingTest, AFailedPageOutLeavesTheMapResidentAndNoFile) {
  enum Kind { kNoFolder, kTileWithoutCells, kWriteFails };
  for (Kind kind : {kNoFolder, kTileWithoutCells, kWriteFails}) {
    SCOPED_TRACE(kind);
    ResetUndoTempNamingForTesting();
    CPaintCellMap map(500, 200);
    // Three tiles at positions 0, 1 and 2, with colours that differ so that a mixed-up tile is
    // noticed.
    for (int32_t x : {0, 128, 256}) Paint(map, x, 0, Cell(0xFF000000u | static_cast<uint32_t>(x)));
    const std::vector<std::string> before = Snapshot(map);
    ResultCode expected = kResultFileReadWriteError;
    rlimit saved{};
    if (kind == kNoFolder) {
      // Both places for a page file have to go, the program's folder and the system's, or the
      // page-out could still succeed in the other one.
      backbone_.folder.reset();
      setenv("TMPDIR", (root_ / "missing").c_str(), 1);
      expected = kResultCreateFailed;
    } else if (kind == kTileWithoutCells) {
      // Position 2 holds the last of the three tiles, and blocks go out in position order, so the
      // failure comes after good tiles.
      map.GetTile(2, 1)->FreePixels();
    } else {
      // The file may not grow past the first block.
      ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
      rlimit small = saved;
      // 4 + 131072 + 100 = 131176 bytes: the count and the first block fit, and the second block
      // breaks off after 100 bytes.
      small.rlim_cur = 4 + kBlock + 100;
      // Writing past the limit raises SIGXFSZ, whose default action ends the process. Ignored, it
      // lets the write fail with an error that PageOut can return.
      signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    }
    const ResultCode result = map.PageOut();
    if (kind == kWriteFails) {
      // The limit holds for the whole process, so it is lifted before the checks below or a later
      // test write anything.
      setrlimit(RLIMIT_FSIZE, &saved);
      signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_EQ(expected, result);
    EXPECT_EQ(0, map.IsPagedOut());
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(0, HeldTempFileCountForTesting());
    if (kind == kTileWithoutCells) {
      // Tile 2 has lost its cells, so a full snapshot cannot be taken here; its neighbour is
      // compared instead.
      EXPECT_EQ(before[1], std::string(reinterpret_cast<const char*>(map.GetTile(1, 1)->GetCells()), kBlock));
    } else {
      EXPECT_EQ(before, Snapshot(map));
    }
    // The next pass needs both folders again, whichever way this one failed.
    backbone_.folder = Program(root_ / "scratch");
    setenv("TMPDIR", (root_ / "system").c_str(), 1);
  }
}

TEST_F(PagingTest, AFailedPageInLeavesTheMapWhollyPagedOut) {
  CPaintCellMap map(500, 200);
  PaintRandomly(map, 7);
  const std::vector<std::string> before = Snapshot(map);
  ASSERT_EQ(kResultSuccess, map.PageOut());
  const fs::path file = PageFile();
  const std::string bytes = Content(file);

  // The last block cut short: the blocks read before it are given up again.
  Write(file, bytes.substr(0, bytes.size() - 1000));
  EXPECT_EQ(kResultFileReadWriteError, map.PageIn());
  EXPECT_EQ(1, map.IsPagedOut());
  // Entry 0 must be an offset again and not a pointer to a tile that was read. It is 4 because
  // PaintRandomly always makes tile 0.
  EXPECT_EQ(4u, Offset(map, 0));
  // No file at all.
  fs::remove(file);
  EXPECT_EQ(kResultFileOpenError, map.PageIn());
  EXPECT_EQ(1, map.IsPagedOut());

  // The same bytes under the same name page in again, which shows that the two failures neither
  // changed an entry nor made the map forget its file.
  Write(file, bytes);
  ASSERT_EQ(kResultSuccess, map.PageIn());
  EXPECT_EQ(before, Snapshot(map));
  EXPECT_TRUE(Files().empty());
}

// The navigator that finds the map paged out brings it in and pages it out again when destroyed.
// One made while the map is resident leaves it so, which is why the inner walk may end without
// taking the tiles from the outer one. The braces decide when the destructors run.
TEST_F(PagingTest, NavigatorsKeepAPagedOutMapInForTheirLifetime) {
  CPaintCellMap map(300, 200);
  Paint(map, 129, 3, Cell(0xFF123456));
  {
    CPaintCellNav resident(&map);
    EXPECT_EQ(0, resident.HasPagedIn());
  }
  EXPECT_EQ(0, map.IsPagedOut());

  ASSERT_EQ(kResultSuccess, map.PageOut());
  {
    CPaintCellNav outer(&map);
    EXPECT_EQ(1, outer.IsValid());
    EXPECT_EQ(1, outer.HasPagedIn());
    EXPECT_EQ(0, map.IsPagedOut());
    {
      CPaintCellNav inner(&map);
      EXPECT_EQ(0, inner.HasPagedIn());
      // The row comes first, so this starts at column 129 of row 3, the painted cell.
      inner.BeginRow(3, 129);
      const CPaintCell* cell = inner.Next();
      ASSERT_NE(nullptr, cell);
      EXPECT_EQ(0xFF123456u, cell->colour);
    }
    EXPECT_EQ(0, map.IsPagedOut());
  }
  EXPECT_EQ(1, map.IsPagedOut());

  // A map that cannot be brought in gives a walk that must not be used and
  // that reads nothing.
  fs::remove(PageFile());
  {
    CPaintCellNav nav(&map);
    EXPECT_EQ(0, nav.IsValid());
    EXPECT_EQ(0, nav.HasPagedIn());
    nav.BeginRow(3, 129);
    EXPECT_EQ(nullptr, nav.Next());
  }
  EXPECT_EQ(1, map.IsPagedOut());
}

TEST_F(PagingTest, ReadersOfAPagedOutMapLeaveItPagedOut) {
  CPaintCellMap map(300, 300);
  Paint(map, 5, 7, Cell(0x00000000, 10));  // height only: painted, not opaque
  Paint(map, 200, 140, Cell(0xFF0000FF));  // position 4
  ASSERT_NE(nullptr, map.GetTile(8, 0));   // an erased tile
  ASSERT_EQ(kResultSuccess, map.PageOut());

  EXPECT_EQ(0, map.IsEmpty());
  EXPECT_EQ(0, map.HasOnlyColour());
  Rect bounds;
  map.GetPaintedBounds(&bounds);
  // Right and bottom are exclusive: the cell at (200, 140) gives 201 and 141. The opaque bounds
  // below leave out the height-only cell.
  EXPECT_EQ((Rect{5, 7, 201, 141}), bounds);
  map.GetOpaqueBounds(&bounds);
  EXPECT_EQ((Rect{200, 140, 201, 141}), bounds);
  EXPECT_EQ(0, map.ReleaseTileIfEmpty(4));
  EXPECT_EQ(0, map.ReleaseEmptyTiles());
  EXPECT_EQ(0u, Offset(map, 8));  // dropped; its block stays in the file
  EXPECT_NE(0u, Offset(map, 4));
  EXPECT_EQ(1, map.IsPagedOut());
  EXPECT_EQ(static_cast<uintmax_t>(4 + 3 * kBlock), fs::file_size(PageFile()));

  // Copies from it, into a resident map and into a paged-out one.
  CPaintCellMap resident(10, 10);
  ASSERT_EQ(kResultSuccess, resident.CopyFrom(&map));
  EXPECT_EQ((Rect{0, 0, 300, 300}), resident.GetBounds());
  EXPECT_EQ(0, resident.IsPagedOut());
  ASSERT_NE(nullptr, resident.GetTile(4, 1));
  // (200, 140) lies in tile 4 at row 140 - 128 = 12 and column 200 - 128 = 72.
  EXPECT_EQ(0xFF0000FFu, resident.GetTile(4, 1)->GetCells()[12 * kTileSize + 72].colour);
  EXPECT_EQ(10u, resident.GetTile(0, 1)->GetCells()[7 * kTileSize + 5].height);

  CPaintCellMap pagedCopy(300, 300);
  // This paint lies in tile 8, which the source no longer has, so entry 8 must be zero after the
  // copy.
  Paint(pagedCopy, 299, 299, Cell(0xFFFFFFFF));
  ASSERT_EQ(kResultSuccess, pagedCopy.PageOut());
  ASSERT_EQ(kResultSuccess, pagedCopy.CopyFrom(&map));
  EXPECT_EQ(1, pagedCopy.IsPagedOut());
  EXPECT_EQ(4u, Offset(pagedCopy, 0));
  // The copy's file is packed: position 4 takes the second block, and the block of the source's
  // dropped tile is not carried over.
  EXPECT_EQ(131076u, Offset(pagedCopy, 4));
  EXPECT_EQ(0u, Offset(pagedCopy, 8));
  EXPECT_EQ(2u, Files().size());  // the old copy's file went with its paint
  ASSERT_EQ(kResultSuccess, pagedCopy.PageIn());
  EXPECT_EQ(Snapshot(resident), Snapshot(pagedCopy));

  EXPECT_EQ(1, map.IsPagedOut());
  ASSERT_EQ(kResultSuccess, map.PageIn());
  EXPECT_EQ(nullptr, map.GetTile(8, 1));
  EXPECT_EQ(Snapshot(resident), Snapshot(map));
}

TEST_F(PagingTest, ReadersOfAnUnreadablePageFile) {
  CPaintCellMap map(300, 300);
  Paint(map, 5, 7, Cell(0xFF000001, 3));
  ASSERT_EQ(kResultSuccess, map.PageOut());
  fs::remove(PageFile());

  // Paint that cannot be read is never reported as absent.
  EXPECT_EQ(0, map.IsEmpty());
  {
    // Nor copied out as blank cells.
    CPaintCellNav nav(&map);
    EXPECT_EQ(0, nav.IsValid());
    CImage image;
    ASSERT_EQ(kResultSuccess, image.Resize(4, 4));
    CImNav pixels(&image);
    // A marker colour: if a refused copy wrote even blank cells, the first pixel would no longer
    // hold it.
    pixels.Fill(0xFF123456u);
    EXPECT_EQ(kResultInvalidObject, nav.CopyToImage(&pixels));
    EXPECT_EQ(kResultInvalidObject, nav.StretchToImage(&pixels));
    EXPECT_EQ(0xFF123456u, pixels.GetRow(0)[0]);
    CPaintCellMap other(8, 8);
    CPaintCellNav into(&other);
    EXPECT_EQ(kResultInvalidObject, into.CopyFromNav(&nav));
    EXPECT_EQ(kResultInvalidObject, into.StretchFromNav(&nav, 1));
  }
  EXPECT_EQ(0, map.HasOnlyColour());
  EXPECT_EQ(0, map.ReleaseEmptyTiles());
  EXPECT_EQ(0, map.ReleaseTileIfEmpty(0));
  EXPECT_NE(0u, Offset(map, 0));
  Rect bounds;
  map.GetPaintedBounds(&bounds);
  // The empty rectangle means here that nothing could be read, so it is no proof of a blank map;
  // IsEmpty above answers 0 for the same map.
  EXPECT_EQ((Rect{0, 0, 0, 0}), bounds);
  // A copy that cannot read its source leaves the target as it was.
  CPaintCellMap target(10, 10);
  Paint(target, 1, 1, Cell(0xFF00FF00));
  EXPECT_EQ(kResultFileOpenError, target.CopyFrom(&map));
  // The target keeps its own size too, so a failed copy must not have resized it first.
  EXPECT_EQ((Rect{0, 0, 10, 10}), target.GetBounds());
  EXPECT_EQ(0xFF00FF00u, target.GetTile(0, 1)->GetCells()[kTileSize + 1].colour);
}

TEST_F(PagingTest, ABlockCutFromThePageFileIsNeverTakenForEmpty) {
  CPaintCellMap map(300, 300);
  Paint(map, 5, 7, Cell(0xFF000001, 3));
  ASSERT_EQ(kResultSuccess, map.PageOut());
  // Only the count remains. Unlike a removed file this one still opens, and the failure comes when
  // the block at offset 4 is read.
  fs::resize_file(PageFile(), 4);
  EXPECT_EQ(0, map.IsEmpty());
  EXPECT_EQ(0, map.ReleaseEmptyTiles());
}

TEST_F(PagingTest, RebuildsOfAPagedOutMapPageItOutAgain) {
  CPaintCellMap map(300, 100);
  Paint(map, 0, 0, Cell(0xFF0000AA));
  ASSERT_EQ(kResultSuccess, map.PageOut());
  // The turn takes (x, y) to (99 - y, x), so the painted cell goes to (99, 0) and 300 x 100
  // becomes 100 x 300.
  ASSERT_EQ(kResultSuccess, map.Rotate90(1));
  EXPECT_EQ(1, map.IsPagedOut());
  EXPECT_EQ((Rect{0, 0, 100, 300}), map.GetBounds());
  CanvasResizeRecord record;
  record.newWidth = 120;
  record.newHeight = 300;
  record.offsetX = 10;
  ASSERT_EQ(kResultSuccess, map.ResizeContent(record));
  EXPECT_EQ(1, map.IsPagedOut());
  // Two rebuilds have run and one file exists, so the page files of the earlier states are gone.
  EXPECT_EQ(1u, Files().size());
  ASSERT_EQ(kResultSuccess, map.PageIn());
  // (0, 0) went to (99, 0), then ten cells right.
  EXPECT_EQ(0xFF0000AAu, map.GetTile(0, 1)->GetCells()[109].colour);
}

TEST_F(PagingTest, TileCreationOnAPagedOutMapMakesNoTile) {
  // A worker that waited for a page-out must not put a tile among offsets.
  CPaintCellMap map(300, 200);
  Paint(map, 0, 0, Cell(0xFF000001));
  ASSERT_EQ(kResultSuccess, map.PageOut());
  // On a resident map the argument 0 would create the tile. Here a pointer stored in the table
  // would later be taken for a file offset.
  EXPECT_EQ(nullptr, map.GetTileLocked(3, 0));
  EXPECT_EQ(0u, Offset(map, 3));
  ASSERT_EQ(kResultSuccess, map.PageIn());
  EXPECT_EQ(nullptr, map.GetTile(3, 1));
}

TEST_F(PagingTest, ConcurrentCallersPageOnce) {
  CPaintCellMap map(500, 500);
  PaintRandomly(map, 99);
  const std::vector<std::string> before = Snapshot(map);
  for (int round = 0; round < 3; ++round) {
    for (bool out : {true, false}) {
      std::vector<std::thread> threads;
      std::vector<ResultCode> results(4, -1);
      for (size_t t = 0; t < results.size(); ++t) {
        // Each thread writes its own element, so the vector needs no lock. The index is captured
        // by value because the loop goes on while the thread runs.
        threads.emplace_back([&, t] { results[t] = out ? map.PageOut() : map.PageIn(); });
      }
      for (std::thread& thread : threads) thread.join();
      for (ResultCode result : results) EXPECT_EQ(kResultSuccess, result);
      EXPECT_EQ(out ? 1 : 0, map.IsPagedOut());
      // Four callers leave one file after paging out and none after paging in, so the later
      // callers found the work done.
      EXPECT_EQ(out ? 1u : 0u, Files().size());
    }
  }
  EXPECT_EQ(before, Snapshot(map));
}

}  // namespace
