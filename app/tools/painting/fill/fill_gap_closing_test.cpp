#include <gtest/gtest.h>

#include "app/tools/painting/fill/fill_test_support.h"

namespace {

using FillGapTest = fill_test::FillFixture;

// Two rooms side by side in an outline, the wall of two cells between them
// open over `opening` rows in the middle.
std::vector<std::string> Rooms(int32_t width, int32_t height, int32_t opening) {
  std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
  const int32_t wall = width / 2 - 1;
  const int32_t first = (height - opening) / 2;
  for (int32_t y = 0; y < height; ++y) {
    std::string& row = rows[static_cast<size_t>(y)];
    row[0] = row[static_cast<size_t>(width - 1)] = '#';
    if (y == 0 || y == height - 1) row.assign(static_cast<size_t>(width), '#');
    if (y < first || y >= first + opening) row[static_cast<size_t>(wall)] = row[static_cast<size_t>(wall + 1)] = '#';
  }
  return rows;
}

// The cells of a picture's left room and its opening ('#'), or of both
// rooms.
std::vector<std::string> Expected(const std::vector<std::string>& rooms, bool both) {
  std::vector<std::string> rows;
  const size_t wall = rooms[0].size() / 2 - 1;
  for (const std::string& row : rooms) {
    std::string taken(row.size(), '.');
    for (size_t x = 0; x < row.size(); ++x) {
      if (row[x] == '.' && (both || x <= wall + 1)) taken[x] = '#';
    }
    rows.push_back(taken);
  }
  return rows;
}

// The levels the gap map holds over its first tile, one character a cell:
// '.' none, 'R' a ridge, else 'a' + (250 - level), the gap size n.
std::vector<std::string> Levels(CTileMapBase<uint8_t>& gaps) {
  std::vector<std::string> rows;
  const Point size = gaps.GetSize();
  CTileMapBase<uint8_t>::CMapTile* tile = gaps.GetTileLocked(0, 1);
  for (int32_t y = 0; y < size.y; ++y) {
    std::string row;
    for (int32_t x = 0; x < size.x; ++x) {
      const int32_t v = tile != nullptr ? tile->GetValues()[y * kTileSize + x] : 0;
      row.push_back(v == 0 ? '.' : v == 255 ? 'R' : static_cast<char>('a' + (250 - v)));
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(FillGapTest, GapClosingKeepsTheFillOutOfTheNextRoom) {
  // Rooms of 18 cells, open over 2: gap level 10 stops the fill in the
  // opening; gap level 0 runs through; at gap level 30 no part of them is
  // wide, so both rooms are one region again.
  const std::vector<std::string> rooms = Rooms(40, 19, 2);
  for (const auto& [level, both] : {std::pair{0, true}, std::pair{10, false}, std::pair{30, true}}) {
    Canvas(40, 19);
    Draw(rooms);
    tool.softEdge = 0;
    tool.gapLevel = level;
    ASSERT_EQ(kResultHandled, FillAt(5.0f, 5.0f)) << level;
    EXPECT_EQ(Expected(rooms, both), TakenRows()) << level;
  }
  // Rooms of 48 cells, open over 3, at gap level 30.
  const std::vector<std::string> large = Rooms(100, 50, 3);
  Canvas(100, 50);
  Draw(large);
  tool.softEdge = 0;
  tool.gapLevel = 30;
  ASSERT_EQ(kResultHandled, FillAt(10.0f, 10.0f));
  EXPECT_EQ(Expected(large, false), TakenRows());
}

TEST_F(FillGapTest, GapSizesShrinkInTheirSteps) {
  const auto steps = [](int32_t g) {
    std::vector<int32_t> out;
    for (int32_t n = g; n >= 2; n = NextGapSize(n)) out.push_back(n);
    return out;
  };
  EXPECT_EQ((std::vector<int32_t>{30, 25, 20, 17, 14, 11, 8, 6, 4, 2}), steps(30));
  EXPECT_EQ((std::vector<int32_t>{2}), steps(2));
  EXPECT_EQ((std::vector<int32_t>{10, 8, 6, 4, 2}), steps(10));
}

TEST_F(FillGapTest, LevelsComeFromTheStepsAndTheRidges) {
  for (int32_t g : {2, 30}) {
    const std::vector<std::string> rooms = Rooms(100, 50, 3);
    Canvas(100, 50);
    Draw(rooms);
    tool.gapLevel = g;
    tool.PrepareSearch(0);
    CTileMapBase<uint8_t> gaps(100, 50);
    ASSERT_EQ(kResultSuccess, tool.BuildGapLevels(&surface->target, surface->layer, &gaps));
    std::string allowed = "R";
    for (int32_t n = g; n >= 2; n = NextGapSize(n)) allowed.push_back(static_cast<char>('a' + n));
    std::string seen;
    const std::vector<std::string> levels = Levels(gaps);
    for (const std::string& row : levels) {
      for (char c : row) {
        if (c != '.' && seen.find(c) == std::string::npos) seen.push_back(c);
      }
    }
    for (char c : seen) EXPECT_NE(std::string::npos, allowed.find(c)) << g << " " << static_cast<int>(c);
    // The opening is narrower than 30, not than 2.
    EXPECT_EQ(g == 30, levels[24][49] != '.') << g;
    if (g == 30) {
      EXPECT_GE(seen.size(), 5u) << seen;
    }
  }
}

TEST_F(FillGapTest, ARegionWithoutAWidePartIsAllRidge) {
  // A corridor three cells wide: at gap level 20 nothing is wide enough for
  // a core, so every cell of it is a ridge and the fill takes it whole.
  const std::vector<std::string> corridor = {
      "##########",
      "#...######",
      "#...######",
      "#........#",
      "#........#",
      "#........#",
      "##########",
  };
  Canvas(10, 7);
  Draw(corridor);
  tool.gapLevel = 20;
  tool.PrepareSearch(0);
  CTileMapBase<uint8_t> gaps(10, 7);
  ASSERT_EQ(kResultSuccess, tool.BuildGapLevels(&surface->target, surface->layer, &gaps));
  std::vector<std::string> expected;
  for (const std::string& row : corridor) {
    std::string levels;
    for (char c : row) levels.push_back(c == '.' ? 'R' : '.');
    expected.push_back(levels);
  }
  EXPECT_EQ(expected, Levels(gaps));
}

TEST_F(FillGapTest, NothingPaintedWritesNoLevel) {
  Canvas(30, 20);
  tool.gapLevel = 10;
  tool.PrepareSearch(0xFF000000u);  // an opaque seed matches no empty cell
  CTileMapBase<uint8_t> gaps(30, 20);
  ASSERT_EQ(kResultSuccess, tool.BuildGapLevels(&surface->target, surface->layer, &gaps));
  EXPECT_EQ((Rect{0, 0, 0, 0}), gaps.GetUsedBounds());
}

TEST_F(FillGapTest, EscapeDuringGapClosingEndsTheFillUnpainted) {
  Canvas(40, 19);
  Draw(Rooms(40, 19, 2));
  plat::SetAsyncKeyDownForTesting(kKeyEscape, true);
  tool.gapLevel = 10;
  tool.PrepareSearch(0);
  CTileMapBase<uint8_t> gaps(40, 19);
  EXPECT_EQ(kResultCancelled, tool.BuildGapLevels(&surface->target, surface->layer, &gaps));
  const std::vector<uint64_t> before = surface->Cells();
  Rect changed{1, 1, 2, 2};
  EXPECT_EQ(kResultSuccess, FillAt(5.0f, 5.0f, &changed));
  EXPECT_TRUE(changed.IsEmpty());
  EXPECT_EQ(before, surface->Cells());
  EXPECT_EQ(0, surface->Map()->IsTransitPresent());
}

}  // namespace
