#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/cells/transform_records.h"
#include "app/cells/undo_temp_files.h"
#include "framework/core/cmd_target.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"

namespace {

using namespace cell_test;


constexpr uint32_t kWholeCellMoveMessage = 0xFF00114E;

// Distinct cells that use every field, the flag included.
CPaintCell PatternCell(uint32_t i) {
  return Cell(0xFF000000u | ((i * 0x0A1B2Cu + 0x203040u) & 0xFFFFFFu), static_cast<uint16_t>(i * 977 + 3),
              static_cast<uint8_t>(((i * 14) & 0xFE) | (i & 1)), static_cast<uint8_t>(i * 5 + 1));
}

::testing::AssertionResult SameCell(const CPaintCell& expected, const CPaintCell& actual) {
  if (Same(expected, actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << "expected {" << expected.colour << ", " << expected.height
                                       << ", " << int{expected.gloss} << ", " << int{expected.metal} << "} got {"
                                       << actual.colour << ", " << actual.height << ", " << int{actual.gloss} << ", "
                                       << int{actual.metal} << "}";
}

int32_t CountPainted(CPaintCellMap& map) {
  const Rect b = map.GetBounds();
  int32_t n = 0;
  for (int32_t y = 0; y < b.bottom; ++y) {
    for (int32_t x = 0; x < b.right; ++x) n += Read(map, x, y).IsEmpty() == 0 ? 1 : 0;
  }
  return n;
}

// Cells at the corners, on tile edges and scattered inside, each distinct.
struct Spot {
  int32_t x, y;
};
std::vector<Spot> SpotsFor(int32_t w, int32_t h) {
  std::vector<Spot> spots = {{0, 0},         {w - 1, 0},     {0, h - 1},  {w - 1, h - 1},
                             {127, 5},       {128, 5},       {5, h > 128 ? 127 : h - 4}, {6, h > 128 ? 128 : h - 2},
                             {w / 2, h / 2}, {w / 3, h / 4}, {w - 2, 17}, {33, h - 3}};
  return spots;
}

void PaintSpots(CPaintCellMap& map, const std::vector<Spot>& spots) {
  for (size_t i = 0; i < spots.size(); ++i) Paint(map, spots[i].x, spots[i].y, PatternCell(static_cast<uint32_t>(i)));
}

TransformRecord Identity() {
  TransformRecord record;
  InitTransformRecord(&record);
  return record;
}

// The backbone's answer to the whole-cell setting, and how often it was asked.
class FakeBackbone : public vCCmdTarget {
 public:
  explicit FakeBackbone(int32_t setting) : setting_(setting) { SetGlobalBackbone(this); }
  ~FakeBackbone() override { SetGlobalBackbone(nullptr); }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == kWholeCellMoveMessage && set == 0) {
      *PointerFromParam<int32_t>(low, high) = setting_;
      ++asked;
    }
    return kResultSuccess;
  }
  int32_t asked = 0;

 private:
  int32_t setting_;
};

// ---------------------------------------------------------------------------
// Shift path

TEST(TransformRendererTest, IdentityLeavesEveryCellAndTileAsItWas) {
  CPaintCellMap map(300, 200);
  const auto spots = SpotsFor(300, 200);
  PaintSpots(map, spots);
  // Transparent but not empty: height and flag alone still travel.
  Paint(map, 10, 11, Cell(0, 77, 1, 0));
  ASSERT_EQ(kResultSuccess, map.Transform(Identity(), 300, 200, nullptr));
  EXPECT_EQ((Rect{0, 0, 300, 200}), map.GetBounds());
  for (size_t i = 0; i < spots.size(); ++i) {
    EXPECT_TRUE(SameCell(PatternCell(static_cast<uint32_t>(i)), Read(map, spots[i].x, spots[i].y))) << i;
  }
  EXPECT_TRUE(SameCell(Cell(0, 77, 1, 0), Read(map, 10, 11)));
  EXPECT_EQ(static_cast<int32_t>(spots.size()) + 1, CountPainted(map));
}

TEST(TransformRendererTest, WholeCellOffsetMovesCellsExactlyAndDropsThoseLeaving) {
  CPaintCellMap map(300, 200);
  Paint(map, 126, 5, PatternCell(1));  // crosses into the next tile column
  Paint(map, 40, 130, PatternCell(2));  // crosses into the tile row above
  Paint(map, 299, 100, PatternCell(3));  // pushed out on the right
  Paint(map, 50, 1, PatternCell(4));    // pushed out at the top
  TransformRecord record = Identity();
  record.offsetX = 3.0f;
  record.offsetY = -2.0f;
  ASSERT_EQ(kResultSuccess, map.Transform(record, 300, 200, nullptr));
  EXPECT_TRUE(SameCell(PatternCell(1), Read(map, 129, 3)));
  EXPECT_TRUE(SameCell(PatternCell(2), Read(map, 43, 128)));
  EXPECT_EQ(2, CountPainted(map));
  // The tile the first cell left held nothing else: no tile is made for the
  // empty cells written over it.
  EXPECT_EQ(nullptr, map.GetTile(TileIndexOf(299, 100, map.GetTileColumns()), 1));
}

TEST(TransformRendererTest, FractionalOffsetRoundsOrMixesByTheWholeCellSetting) {
  // A column of opaque red at x = 2 beside a column of opaque blue at x = 3,
  // moved 0.6 cells right.
  auto make = [](CPaintCellMap& map) {
    for (int32_t y = 0; y < 8; ++y) {
      Paint(map, 2, y, Cell(0xFFFF0000, 1000, 0, 200));
      Paint(map, 3, y, Cell(0xFF0000FF, 0, 0, 0));
    }
  };
  TransformRecord record = Identity();
  record.offsetX = 0.6f;

  {
    // No backbone: the setting keeps its start value and the move is whole.
    CPaintCellMap map(16, 8);
    make(map);
    ASSERT_EQ(kResultSuccess, map.Transform(record, 16, 8, nullptr));
    EXPECT_TRUE(SameCell(Cell(0xFFFF0000, 1000, 0, 200), Read(map, 3, 4)));
    EXPECT_TRUE(SameCell(Cell(0xFF0000FF), Read(map, 4, 4)));
    EXPECT_TRUE(Read(map, 2, 4).IsEmpty());
  }
  {
    // Setting off: X0 = -154, so each cell takes 153/255 of its left
    // neighbour and 102/255 of itself. Red: 255 - ((255 x 102 + 127) >> 8) =
    // 153, blue 102; height 1000 + floor(-1000 x 102 / 256) = 601; metal
    // 200 - ((200 x 102 + 127) >> 8) = 120.
    FakeBackbone backbone(0);
    CPaintCellMap map(16, 8);
    make(map);
    ASSERT_EQ(kResultSuccess, map.Transform(record, 16, 8, nullptr));
    EXPECT_EQ(1, backbone.asked);
    EXPECT_TRUE(SameCell(Cell(0xFF990066, 601, 0, 120), Read(map, 3, 4)));
    // Blue moving onto the empty cell on its right keeps 153/255 of its alpha.
    EXPECT_EQ(0x990000FFu, Read(map, 4, 4).colour);
  }
  {
    // Rotated or scaled records never ask.
    FakeBackbone backbone(0);
    CPaintCellMap map(16, 8);
    TransformRecord scaled = Identity();
    scaled.scaleX = 2.0f;
    ASSERT_EQ(kResultSuccess, map.Transform(scaled, 16, 8, nullptr));
    EXPECT_EQ(0, backbone.asked);
  }
}

// ---------------------------------------------------------------------------
// Affine path

TEST(TransformRendererTest, MirrorsAndQuarterTurnsMatchTheDirectMapping) {
  constexpr int32_t kW = 200;
  constexpr int32_t kH = 130;
  struct Case {
    const char* name;
    float rotation;
    int32_t mirrorH, mirrorV;
    bool swapsSides;
    std::function<Spot(Spot)> to;
  };
  const Case cases[] = {
      {"mirror horizontal", 0.0f, 1, 0, false, [](Spot s) { return Spot{kW - 1 - s.x, s.y}; }},
      {"mirror vertical", 0.0f, 0, 1, false, [](Spot s) { return Spot{s.x, kH - 1 - s.y}; }},
      {"both mirrors", 0.0f, 1, 1, false, [](Spot s) { return Spot{kW - 1 - s.x, kH - 1 - s.y}; }},
      {"half turn", 0.5f, 0, 0, false, [](Spot s) { return Spot{kW - 1 - s.x, kH - 1 - s.y}; }},
      {"quarter turn", 0.25f, 0, 0, true, [](Spot s) { return Spot{s.y, kW - 1 - s.x}; }},
      {"three quarters", 0.75f, 0, 0, true, [](Spot s) { return Spot{kH - 1 - s.y, s.x}; }},
  };
  const auto spots = SpotsFor(kW, kH);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCellMap map(kW, kH);
    PaintSpots(map, spots);
    TransformRecord record = Identity();
    record.rotation = c.rotation;
    record.mirrorHorizontal = c.mirrorH;
    record.mirrorVertical = c.mirrorV;
    const int32_t w = c.swapsSides ? kH : kW;
    const int32_t h = c.swapsSides ? kW : kH;
    ASSERT_EQ(kResultSuccess, map.Transform(record, w, h, nullptr));
    ASSERT_EQ((Rect{0, 0, w, h}), map.GetBounds());
    for (size_t i = 0; i < spots.size(); ++i) {
      const Spot to = c.to(spots[i]);
      EXPECT_TRUE(SameCell(PatternCell(static_cast<uint32_t>(i)), Read(map, to.x, to.y))) << i;
    }
    EXPECT_EQ(static_cast<int32_t>(spots.size()), CountPainted(map));
  }
}

TEST(TransformRendererTest, ScalingUpTwiceHitsEvenCellsAndMixesOddOnesEvenly) {
  CPaintCellMap map(100, 70);
  // A 2 x 2 block: red on the left, blue on the right.
  for (int32_t y = 20; y < 22; ++y) {
    Paint(map, 30, y, Cell(0xFFFF0000, 512, 0x41, 8));
    Paint(map, 31, y, Cell(0xFF0000FF, 0, 0x00, 0));
  }
  TransformRecord record = Identity();
  record.scaleX = 2.0f;
  record.scaleY = 2.0f;
  ASSERT_EQ(kResultSuccess, map.Transform(record, 200, 140, nullptr));
  EXPECT_EQ((Rect{0, 0, 200, 140}), map.GetBounds());
  EXPECT_EQ(TileTableCount(200, 140), map.GetTileCount());
  EXPECT_EQ(TileTableCount(200, 140), map.GetTransitTileCount());
  // Even target cells are the source cells themselves.
  EXPECT_TRUE(SameCell(Cell(0xFFFF0000, 512, 0x41, 8), Read(map, 60, 40)));
  EXPECT_TRUE(SameCell(Cell(0xFF0000FF), Read(map, 62, 42)));
  // Half way (weight rint(127.5) = 128): red 255 - 127 = 128, blue 127,
  // height 512 - 256 = 256, gloss and metal halved, the flag lost the vote.
  EXPECT_TRUE(SameCell(Cell(0xFF80007F, 256, 0x20, 4), Read(map, 61, 40)));
}

TEST(TransformRendererTest, ScalingDownAveragesBlocksUpToTheLastColumn) {
  CPaintCellMap map(8, 8);
  Paint(map, 2, 2, Cell(0xFFFF0000, 400, 0x65, 8));
  Paint(map, 3, 2, Cell(0xFF0000FF, 200, 0x65, 0));
  Paint(map, 7, 7, Cell(0xFF00FF00));
  TransformRecord record = Identity();
  record.scaleX = 0.5f;
  record.scaleY = 0.5f;
  ASSERT_EQ(kResultSuccess, map.Transform(record, 4, 4, nullptr));
  EXPECT_EQ((Rect{0, 0, 4, 4}), map.GetBounds());
  // Block (2..3, 2..3): alpha 510 / 4 = 127, red and blue 65025 / 510 = 127;
  // height 600 / 4; two flags of four are no majority; gloss 200 / 4 = 50.
  EXPECT_TRUE(SameCell(Cell(0x7F7F007F, 150, 50, 2), Read(map, 1, 1)));
  // The block that holds the last column and row keeps their paint.
  EXPECT_TRUE(SameCell(Cell(0x3F00FF00), Read(map, 3, 3)));
  EXPECT_EQ(2, CountPainted(map));
}

TEST(TransformRendererTest, QuarterScaleAveragesFourByFourBlocksInPlace) {
  CPaintCellMap map(64, 64);
  Paint(map, 1, 2, Cell(0xFFFF0000));
  TransformRecord record = Identity();
  record.scaleX = 0.25f;
  record.scaleY = 0.25f;
  ASSERT_EQ(kResultSuccess, map.Transform(record, 64, 64, nullptr));
  // Centre to centre: target cell 24 averages source cells 0..3.
  EXPECT_TRUE(SameCell(Cell(0x0FFF0000), Read(map, 24, 24)));
  EXPECT_EQ(1, CountPainted(map));
}

// ---------------------------------------------------------------------------
// Distortion path

TEST(TransformRendererTest, DistortionsWithCornersOnTheSourceRectangleAreIdentity) {
  constexpr int32_t kW = 256;
  constexpr int32_t kH = 128;
  const Vec2 corners[4] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
  const RRect rect{0, 0, kW, kH};
  struct Case {
    const char* name;
    int32_t mode;
    bool second;
  };
  const Case cases[] = {{"bilinear", kTransformModeBilinear, false},
                        {"perspective", kTransformModePerspective, false},
                        {"perspective with a second one", kTransformModePerspective, true}};
  const auto spots = SpotsFor(kW, kH);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCellMap map(kW, kH);
    PaintSpots(map, spots);
    TransformRecord record = Identity();
    record.mode = c.mode;
    std::memcpy(record.corners, corners, sizeof corners);
    record.sourceRect = rect;
    if (c.second) {
      std::memcpy(record.secondCorners, corners, sizeof corners);
      record.secondRect = rect;
    }
    ASSERT_EQ(kResultSuccess, map.Transform(record, kW, kH, nullptr));
    for (size_t i = 0; i < spots.size(); ++i) {
      EXPECT_TRUE(SameCell(PatternCell(static_cast<uint32_t>(i)), Read(map, spots[i].x, spots[i].y))) << i;
    }
    EXPECT_EQ(static_cast<int32_t>(spots.size()), CountPainted(map));
  }
}

TEST(TransformRendererTest, DistortionCellsReachingOutsideTheSourceStayEmpty) {
  CPaintCellMap map(64, 64);
  for (int32_t y = 0; y < 64; ++y) Paint(map, 0, y, Cell(0xFFFF0000));
  for (int32_t y = 0; y < 64; ++y) Paint(map, 1, y, Cell(0xFF00FF00));
  TransformRecord record = Identity();
  record.mode = kTransformModeBilinear;
  // The quadrilateral a quarter cell to the right: the first column's left
  // corners map a quarter cell left of the source.
  const Vec2 corners[4] = {{0.25f, 0}, {64.25f, 0}, {64.25f, 64}, {0.25f, 64}};
  std::memcpy(record.corners, corners, sizeof corners);
  record.sourceRect = RRect{0, 0, 64, 64};
  ASSERT_EQ(kResultSuccess, map.Transform(record, 64, 64, nullptr));
  EXPECT_TRUE(Read(map, 0, 10).IsEmpty());
  // The next column covers three quarters green and a quarter red.
  EXPECT_EQ(0xFFu, Read(map, 1, 10).colour >> 24);
  EXPECT_NE(0u, Read(map, 1, 10).colour & 0x00FF0000u);
}

// ---------------------------------------------------------------------------
// Mask

TEST(TransformRendererTest, MaskKeepsPaintAtFullAndCarriesItAtZero) {
  constexpr int32_t kW = 160;
  constexpr int32_t kH = 90;
  TransformRecord shift = Identity();
  shift.offsetX = 5.0f;
  shift.offsetY = 3.0f;
  TransformRecord mirror = Identity();
  mirror.mirrorHorizontal = 1;
  TransformRecord turn = Identity();
  turn.rotation = 0.1f;
  turn.scaleX = 0.4f;
  TransformRecord distort = Identity();
  distort.mode = kTransformModePerspective;
  const Vec2 corners[4] = {{10, 5}, {150, 12}, {140, 88}, {3, 80}};
  std::memcpy(distort.corners, corners, sizeof corners);
  distort.sourceRect = RRect{0, 0, kW, kH};
  struct Case {
    const char* name;
    TransformRecord record;
    bool wholeMaskReads;
  };
  const Case cases[] = {{"shift", shift, true}, {"mirror", mirror, true}, {"turn", turn, false}, {"distort", distort, true}};

  const auto spots = SpotsFor(kW, kH);
  CImage16 keep(kW, kH);
  CImage16 carry(kW, kH);
  {
    CImNav16 k(&keep);
    k.Fill(0xFF00);
    CImNav16 c(&carry);
    c.Fill(0x0000);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TransformRecord& record = c.record;
    CPaintCellMap kept(kW, kH);
    PaintSpots(kept, spots);
    ASSERT_EQ(kResultSuccess, kept.Transform(record, kW, kH, &keep));
    for (size_t i = 0; i < spots.size(); ++i) {
      EXPECT_TRUE(SameCell(PatternCell(static_cast<uint32_t>(i)), Read(kept, spots[i].x, spots[i].y))) << i;
    }
    // Samples of the mask between its last cell and the zero outside it let
    // a little of the edge paint go; only whole-cell reads keep all of it.
    if (c.wholeMaskReads) {
      EXPECT_EQ(static_cast<int32_t>(spots.size()), CountPainted(kept));
    }

    CPaintCellMap carried(kW, kH);
    CPaintCellMap plain(kW, kH);
    PaintSpots(carried, spots);
    PaintSpots(plain, spots);
    ASSERT_EQ(kResultSuccess, carried.Transform(record, kW, kH, &carry));
    ASSERT_EQ(kResultSuccess, plain.Transform(record, kW, kH, nullptr));
    int32_t differ = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) differ += Same(Read(carried, x, y), Read(plain, x, y)) ? 0 : 1;
    }
    EXPECT_EQ(0, differ);
    EXPECT_GT(CountPainted(plain), 0);
  }
}

TEST(TransformRendererTest, MaskedCellStaysWhileTheRestMoves) {
  CPaintCellMap map(32, 16);
  Paint(map, 4, 4, PatternCell(1));   // under the mask: stays
  Paint(map, 10, 4, PatternCell(2));  // free: moves to 13
  Paint(map, 1, 4, PatternCell(3));   // free: moves onto the kept cell at 4
  CImage16 mask(32, 16);
  {
    CImNav16 levels(&mask);
    levels.Fill(0);
    levels.GetRow(4)[4] = 0xFF00;
  }
  TransformRecord record = Identity();
  record.offsetX = 3.0f;
  ASSERT_EQ(kResultSuccess, map.Transform(record, 32, 16, &mask));
  EXPECT_TRUE(SameCell(PatternCell(2), Read(map, 13, 4)));
  // Opaque carried paint laid over the kept cell replaces it.
  EXPECT_TRUE(SameCell(PatternCell(3), Read(map, 4, 4)));
  // Nothing was carried out of the masked cell.
  EXPECT_TRUE(Read(map, 7, 4).IsEmpty());
  EXPECT_EQ(2, CountPainted(map));
}

TEST(TransformRendererTest, HalfMaskSplitsThePaintBetweenOldAndNewPlace) {
  CPaintCellMap map(32, 16);
  Paint(map, 1, 4, Cell(0xFFFF0000));
  CImage16 mask(32, 16);
  {
    CImNav16 levels(&mask);
    levels.Fill(0x8000);
  }
  TransformRecord record = Identity();
  record.offsetX = 3.0f;
  ASSERT_EQ(kResultSuccess, map.Transform(record, 32, 16, &mask));
  // Carried share 127: faded by opacity 128 (weight 129), alpha
  // 255 x 127 >> 8 = 126. Left behind: faded by 127 (weight 127), alpha
  // 255 x 129 >> 8 = 128.
  EXPECT_TRUE(SameCell(Cell(0x7EFF0000), Read(map, 4, 4)));
  EXPECT_TRUE(SameCell(Cell(0x80FF0000), Read(map, 1, 4)));
  EXPECT_EQ(2, CountPainted(map));
}

// ---------------------------------------------------------------------------
// The map transform

TEST(TransformRendererTest, TransformToANewSizeCentresThePaintAndTakesTheTiles) {
  CPaintCellMap map(100, 100);
  Paint(map, 10, 10, PatternCell(1));
  Paint(map, 99, 99, PatternCell(2));
  ASSERT_EQ(kResultSuccess, map.Transform(Identity(), 300, 200, nullptr));
  EXPECT_EQ((Rect{0, 0, 300, 200}), map.GetBounds());
  EXPECT_EQ(1, map.IsSized());
  EXPECT_EQ(6, map.GetTileCount());
  EXPECT_EQ(6, map.GetTransitTileCount());
  // The centres meet: everything moves by (100, 50).
  EXPECT_TRUE(SameCell(PatternCell(1), Read(map, 110, 60)));
  EXPECT_TRUE(SameCell(PatternCell(2), Read(map, 199, 149)));
  EXPECT_NE(nullptr, map.GetTile(4, 1));
  EXPECT_EQ(2, CountPainted(map));
  // The map goes on working at its new size.
  Paint(map, 299, 199, PatternCell(3));
  EXPECT_TRUE(SameCell(PatternCell(3), Read(map, 299, 199)));
}

TEST(TransformRendererTest, APagedOutMapIsTransformedAndPagedOutAgain) {
  {
    CPaintCellMap map(300, 100);
    Paint(map, 5, 6, PatternCell(1));
    ASSERT_EQ(kResultSuccess, map.PageOut());
    TransformRecord record = Identity();
    record.offsetX = 200.0f;
    ASSERT_EQ(kResultSuccess, map.Transform(record, 300, 100, nullptr));
    EXPECT_EQ(1, map.IsPagedOut());
    ASSERT_EQ(kResultSuccess, map.PageIn());
    EXPECT_TRUE(SameCell(PatternCell(1), Read(map, 205, 6)));
    EXPECT_EQ(1, CountPainted(map));
  }
  ResetUndoTempNamingForTesting();
}

TEST(TransformRendererTest, FailuresLeaveSizeTilesAndPaintUnchanged) {
  struct Case {
    int32_t width, height;
    ResultCode result;
  };
  // A table too large to allocate fails before anything is touched.
  const Case cases[] = {{-1, 10, kResultBadParameter}, {128 * 40000, 128 * 40000, kResultOutOfMemory}};
  for (const Case& c : cases) {
    CPaintCellMap map(150, 140);
    Paint(map, 140, 130, PatternCell(7));
    EXPECT_EQ(c.result, map.Transform(Identity(), c.width, c.height, nullptr)) << c.width;
    EXPECT_EQ((Rect{0, 0, 150, 140}), map.GetBounds());
    EXPECT_EQ(TileTableCount(150, 140), map.GetTileCount());
    EXPECT_EQ(TileTableCount(150, 140), map.GetTransitTileCount());
    EXPECT_TRUE(SameCell(PatternCell(7), Read(map, 140, 130)));
  }
  // Rendering a map into itself would read cells it has already written.
  CPaintCellMap map(20, 20);
  CPaintCellNav a(&map);
  CPaintCellNav b(&map);
  EXPECT_EQ(kResultBadParameter, a.RenderTransformed(&b, Identity(), nullptr));
}


// ---------------------------------------------------------------------------
// Every path over a busy map

// Cells of every kind over three by three tiles, one tile missing and a few
// empty cells among the painted ones, so reads cross tile edges, fall into
// missing tiles and leave the map on every side.
void PaintBusyMap(CPaintCellMap& map) {
  const Rect b = map.GetBounds();
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int32_t y = 0; y < b.bottom; ++y) {
    for (int32_t x = 0; x < b.right; ++x) {
      const uint32_t r = next();
      if ((x >> kTileShift) == 1 && (y >> kTileShift) == 1) continue;
      if ((r & 7) == 0) continue;
      const uint32_t alpha = (r & 0x30) == 0 ? 0xFFu : (r >> 4) & 0xFF;
      Paint(map, x, y,
            Cell(alpha << 24 | (next() & 0xFFFFFF), static_cast<uint16_t>(next()), static_cast<uint8_t>(next()),
                 static_cast<uint8_t>(next())));
    }
  }
}

// The map's contents and which of its tiles exist, as one number.
uint64_t Fingerprint(CPaintCellMap& map) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t v) {
    for (int32_t i = 0; i < 8; ++i) {
      h ^= (v >> (i * 8)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  for (int32_t i = 0; i < map.GetTileCount(); ++i) mix(map.GetTile(i, 1) != nullptr ? 1 : 0);
  const Rect b = map.GetBounds();
  for (int32_t y = 0; y < b.bottom; ++y) {
    for (int32_t x = 0; x < b.right; ++x) {
      const CPaintCell c = Read(map, x, y);
      mix(uint64_t{c.colour} << 32 | uint64_t{c.height} << 16 | uint64_t{c.gloss} << 8 | c.metal);
    }
  }
  return h;
}

// Fingerprints of the renderer's results, pinned so that reworking its walks
// cannot change a single bit of any path's output (the tests above check the
// results themselves).
TEST(TransformRendererTest, EveryPathGivesItsPinnedResultOnABusyMap) {
  constexpr int32_t kW = 300;
  constexpr int32_t kH = 260;
  CImage16 mask(kW, kH);
  {
    CImNav16 levels(&mask);
    uint32_t seed = 99;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // Whole regions kept and carried, and mixed levels between them.
        const uint16_t level = x < 60 ? 0 : (x < 120 ? 0xFF00 : static_cast<uint16_t>(seed >> 16));
        levels.GetRow(y)[x] = level;
      }
    }
  }
  auto shift = [](float x, float y) {
    TransformRecord r = Identity();
    r.offsetX = x;
    r.offsetY = y;
    return r;
  };
  auto affine = [](float turns, float sx, float sy, int32_t mh, int32_t mv) {
    TransformRecord r = Identity();
    r.rotation = turns;
    r.scaleX = sx;
    r.scaleY = sy;
    r.mirrorHorizontal = mh;
    r.mirrorVertical = mv;
    r.offsetX = 3.3f;
    r.offsetY = -1.6f;
    return r;
  };
  auto distort = [](int32_t mode, RRect from, bool second) {
    TransformRecord r = Identity();
    r.mode = mode;
    const Vec2 corners[4] = {{10, 5}, {290, 20}, {270, 250}, {3, 240}};
    std::memcpy(r.corners, corners, sizeof corners);
    r.sourceRect = from;
    if (second) {
      const Vec2 again[4] = {{0, 0}, {300, 8}, {296, 260}, {4, 250}};
      std::memcpy(r.secondCorners, again, sizeof again);
      r.secondRect = RRect{0, 0, 300, 260};
    }
    return r;
  };
  const RRect whole{0, 0, kW, kH};
  struct Case {
    const char* name;
    TransformRecord record;
    bool masked;
    int32_t width, height;
    uint64_t expected;
  };
  const Case cases[] = {
      {"whole shift", shift(3.0f, -2.0f), false, kW, kH, 10484311580204684408u},
      {"fractional shift", shift(12.4f, -7.7f), false, kW, kH, 3763260970391210513u},
      {"fractional shift, masked", shift(12.4f, -7.7f), true, kW, kH, 17085017107191885121u},
      {"fractional shift to a new size", shift(-140.3f, 6.5f), false, 350, 200, 6351662276026289602u},
      {"both mirrors", affine(0.0f, 1.0f, 1.0f, 1, 1), false, kW, kH, 17405657337161671159u},
      {"quarter turn", affine(0.25f, 1.0f, 1.0f, 0, 0), false, kW, kH, 17599415953496371888u},
      {"scaled turn", affine(0.03f, 0.7f, 0.7f, 0, 0), false, kW, kH, 14184893918596024047u},
      {"scaled turn, masked", affine(0.03f, 0.7f, 1.6f, 1, 0), true, kW, kH, 9464764415280667936u},
      {"box", affine(0.0f, 0.4f, 0.3f, 0, 0), false, kW, kH, 7953760505351839458u},
      {"box, masked, turned", affine(0.1f, 0.45f, 0.4f, 0, 1), true, kW, kH, 2159412407863601302u},
      {"columns only", affine(0.02f, 0.4f, 1.3f, 0, 0), true, kW, kH, 11690889640126255310u},
      {"rows only", affine(0.05f, 0.9f, 0.3f, 0, 0), true, kW, kH, 13328217763625377037u},
      {"perspective", distort(kTransformModePerspective, whole, false), false, kW, kH, 8043290223567185031u},
      {"perspective, masked, second", distort(kTransformModePerspective, whole, true), true, kW, kH, 2942280501308948810u},
      {"bilinear enlarging", distort(kTransformModeBilinear, RRect{50, 40, 150, 120}, false), true, kW, kH, 6749416906929555144u},
      {"perspective, wide footprint", distort(kTransformModePerspective, RRect{0, 100, 300, 140}, false), true, kW,
       kH, 10465722947325595116u},
      {"perspective, tall footprint", distort(kTransformModePerspective, RRect{100, 0, 140, 260}, false), true, kW,
       kH, 7708187104983614986u},
      {"bilinear shrinking", distort(kTransformModeBilinear, RRect{-200, -150, 500, 410}, false), false, kW, kH, 7992704352590082578u},
  };
  FakeBackbone backbone(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCellMap map(kW, kH);
    PaintBusyMap(map);
    ASSERT_EQ(kResultSuccess, map.Transform(c.record, c.width, c.height, c.masked ? &mask : nullptr));
    EXPECT_EQ(c.expected, Fingerprint(map));
  }

  // Navigators over parts of the maps: positions count from each
  // navigator's own corner.
  const Rect from{20, 30, 270, 230};
  const Rect into{5, 7, 290, 250};
  const Case parts[] = {
      {"part, fractional shift", shift(12.4f, -7.7f), true, 0, 0, 4524066266526804468u},
      {"part, scaled turn", affine(0.03f, 0.7f, 0.7f, 0, 0), true, 0, 0, 5737422688711058844u},
      {"part, box", affine(0.1f, 0.45f, 0.4f, 0, 1), false, 0, 0, 11998219491737311088u},
      {"part, perspective", distort(kTransformModePerspective, whole, false), true, 0, 0, 3278374420682584068u},
  };
  for (const Case& c : parts) {
    SCOPED_TRACE(c.name);
    CPaintCellMap source(kW, kH);
    PaintBusyMap(source);
    CPaintCellMap target(kW, kH);
    CPaintCellNav in(&source, &from);
    CPaintCellNav out(&target, &into);
    ASSERT_EQ(kResultSuccess, out.RenderTransformed(&in, c.record, c.masked ? &mask : nullptr));
    EXPECT_EQ(c.expected, Fingerprint(target));
  }
}

// Whole-cell moves run tile row by tile row in every row form; the
// cell-by-cell walk is the reference. Parts of maps, moves off every side,
// new sizes and targets that already hold paint (where empty cells are
// written too) all give the reference's cells and tiles.
TEST(TransformRendererTest, WholeCellMovesInEveryRowFormMatchTheCellByCellWalk) {
  constexpr int32_t kW = 300;
  constexpr int32_t kH = 260;
  struct Move {
    float x, y;
    int32_t width, height;
  };
  const Move moves[] = {{3, -2, kW, kH},      {-128, 128, kW, kH}, {131, 77, kW, kH},   {-299, 0, kW, kH},
                        {0, 400, kW, kH},      {-40, 9, 420, 150},  {17, -130, 140, 390}, {-5, 140, kW, kH},
                        {60, -250, kW, kH}};
  const Rect from{20, 30, 270, 230};
  const Rect into{5, 7, 290, 250};
  FakeBackbone backbone(1);
  auto run = [&](RowTarget target, const Move& m, int32_t part) {
    EXPECT_TRUE(SetRowTarget(target));
    TransformRecord record = Identity();
    record.offsetX = m.x;
    record.offsetY = m.y;
    CPaintCellMap source(kW, kH);
    PaintBusyMap(source);
    uint64_t print = 0;
    if (part == 0) {
      EXPECT_EQ(kResultSuccess, source.Transform(record, m.width, m.height, nullptr));
      print = Fingerprint(source);
      // Reused tiles hold nothing outside the bounds, as new ones.
      int32_t stray = 0;
      for (int32_t i = 0; i < source.GetTileCount(); ++i) {
        const CPaintCellMap::CPaintCellTile* tile = source.GetTile(i, 1);
        if (tile == nullptr) continue;
        const CPaintCell* cells = tile->GetCells();
        for (int32_t c = 0; c < kTileArea; ++c) {
          const int32_t x = (i % source.GetTileColumns()) * kTileSize + (c & kTileMask);
          const int32_t y = (i / source.GetTileColumns()) * kTileSize + (c >> kTileShift);
          if ((x >= m.width || y >= m.height) && !Same(Cell(0), cells[c])) ++stray;
        }
      }
      EXPECT_EQ(0, stray);
    } else {
      // The target holds paint already in every tile but one.
      CPaintCellMap target(kW, kH);
      for (int32_t t = 1; t < target.GetTileCount(); ++t) {
        const int32_t x = (t % target.GetTileColumns()) * kTileSize;
        const int32_t y = (t / target.GetTileColumns()) * kTileSize;
        Paint(target, x + 9, y + 9, PatternCell(static_cast<uint32_t>(t)));
      }
      CPaintCellNav in(&source, &from);
      CPaintCellNav out(&target, part == 1 ? &into : nullptr);
      EXPECT_EQ(kResultSuccess, out.RenderTransformed(&in, record, nullptr));
      out.ReleaseLocks();
      print = Fingerprint(target);
    }
    SetRowTarget(BestRowTarget());
    return print;
  };
  for (const Move& m : moves) {
    for (int32_t part = 0; part < 3; ++part) {
      SCOPED_TRACE(::testing::Message() << m.x << ", " << m.y << " part " << part);
      const uint64_t expected = run(kRowReference, m, part);
      for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
        if (target > BestRowTarget()) continue;
        EXPECT_EQ(expected, run(target, m, part)) << "row form " << target;
      }
    }
  }
}

// Moves of a map of many tiles, every cell written (a quarter without alpha,
// whose colour bits the move drops), give the cell-by-cell walk's cells and
// tiles in every form, into new tiles and into tiles that hold paint already.
TEST(TransformRendererTest, LargeWholeCellMovesInEveryRowFormMatchTheCellByCellWalk) {
  constexpr int32_t kW = 1700;
  constexpr int32_t kH = 1300;
  constexpr int32_t kMissingTile = 16;
  CPaintCellMap painted(kW, kH);
  uint64_t seed = 7;
  for (int32_t t = 0; t < painted.GetTileCount(); ++t) {
    if (t == kMissingTile) continue;
    CPaintCell* cells = painted.GetTileLocked(t, 0)->GetCells();
    const int32_t left = (t % painted.GetTileColumns()) * kTileSize;
    const int32_t top = (t / painted.GetTileColumns()) * kTileSize;
    for (int32_t c = 0; c < kTileArea; ++c) {
      if (left + (c & kTileMask) >= kW || top + (c >> kTileShift) >= kH) continue;
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      const uint32_t colour = static_cast<uint32_t>(seed >> 32);
      // A quarter without alpha, most of them with colour bits the move drops.
      cells[c] = Cell((seed & 3) == 0 ? colour & 0x00FFFFFFu : colour, static_cast<uint16_t>(seed >> 16),
                      static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed & 0xF0));
    }
  }
  // Tile presence and every cell, read straight from the tiles.
  auto print = [](CPaintCellMap& map) {
    uint64_t h = 14695981039346656037ull;
    for (int32_t t = 0; t < map.GetTileCount(); ++t) {
      const CPaintCellMap::CPaintCellTile* tile = map.GetTile(t, 1);
      h = (h ^ (tile != nullptr ? 1u : 0u)) * 1099511628211ull;
      if (tile == nullptr) continue;
      for (int32_t c = 0; c < kTileArea; ++c) {
        uint64_t word;
        std::memcpy(&word, tile->GetCells() + c, sizeof word);
        h = (h ^ word) * 1099511628211ull;
      }
    }
    return h;
  };
  struct Move {
    float x, y;
    bool intoPaint;  // rendered into a copy of the paint, else the map transformed
  };
  const Move moves[] = {{37, -21, false}, {-300, 140, true}};
  FakeBackbone backbone(1);
  auto run = [&](RowTarget target, const Move& m) {
    EXPECT_TRUE(SetRowTarget(target));
    TransformRecord record = Identity();
    record.offsetX = m.x;
    record.offsetY = m.y;
    CPaintCellMap source(kW, kH);
    EXPECT_EQ(kResultSuccess, source.CopyFrom(&painted));
    uint64_t result = 0;
    if (!m.intoPaint) {
      EXPECT_EQ(kResultSuccess, source.Transform(record, kW, kH, nullptr));
      result = print(source);
    } else {
      CPaintCellMap target(kW, kH);
      EXPECT_EQ(kResultSuccess, target.CopyFrom(&painted));
      CPaintCellNav in(&source);
      CPaintCellNav out(&target);
      EXPECT_EQ(kResultSuccess, out.RenderTransformed(&in, record, nullptr));
      out.ReleaseLocks();
      result = print(target);
    }
    SetRowTarget(BestRowTarget());
    return result;
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(::testing::Message() << m.x << ", " << m.y);
    const uint64_t expected = run(kRowReference, m);
    for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
      if (target > BestRowTarget()) continue;
      EXPECT_EQ(expected, run(target, m)) << "row form " << target;
    }
  }
}

// A move by whole cells of a fully painted map gives the source's tiles to
// the target as soon as it has read them: whichever way the paint goes, no
// more than two new tiles are made, however many the map has.
TEST(TransformRendererTest, WholeCellMovesReuseTheSourceTilesAsTheyGo) {
  constexpr int32_t kW = 600;
  constexpr int32_t kH = 450;
  struct Move {
    float x, y;
  };
  const Move moves[] = {{37, -21}, {-37, 21}, {-200, -150}, {0, 50}, {-90, 0}};
  FakeBackbone backbone(1);
  for (const Move& m : moves) {
    SCOPED_TRACE(::testing::Message() << m.x << ", " << m.y);
    CPaintCellMap map(kW, kH);
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) Paint(map, x, y, PatternCell(static_cast<uint32_t>(y * kW + x)));
    }
    std::vector<const CPaintCell*> before;
    for (int32_t i = 0; i < map.GetTileCount(); ++i) {
      if (map.GetTile(i, 1) != nullptr) before.push_back(map.GetTile(i, 1)->GetCells());
    }
    TransformRecord record = Identity();
    record.offsetX = m.x;
    record.offsetY = m.y;
    ASSERT_EQ(kResultSuccess, map.Transform(record, kW, kH, nullptr));
    int32_t made = 0;
    for (int32_t i = 0; i < map.GetTileCount(); ++i) {
      const CPaintCellMap::CPaintCellTile* tile = map.GetTile(i, 1);
      if (tile != nullptr && std::find(before.begin(), before.end(), tile->GetCells()) == before.end()) ++made;
    }
    EXPECT_LE(made, 2);
  }
}

}  // namespace
