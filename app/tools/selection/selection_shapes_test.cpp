/*
 * Drives the selection tool's shapes on the fixture's 40 x 30 canvas and checks the results cell
 * by cell. The rasterisers called directly write raw coverage, 0 to 65535, into a separate image,
 * while ApplyGestureShape, the replays and the brush strokes end in the canvas's selection mask.
 * The mask holds the masked amount, the opposite of coverage: 0 is fully selected and 255 is not
 * selected. Freehand and polygon shapes take their outline from the services' point trail, so it
 * is filled before ApplyGestureShape and the four coordinates are passed as zeros. Tests of undo
 * and recording read the shared log, where the order of entries matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/selection/selection_test_support.h"
#include "framework/core/job_group.h"

namespace {

using selection_test::SelectionFixture;

using SelectionShapes = SelectionFixture;

// A separate shape image of the canvas's size, for reading coverage itself.
struct ShapeImage {
  // The image is declared ahead of nav because members are initialised in declaration order and
  // nav is built from the image's address. The default size matches the fixture's canvas.
  explicit ShapeImage(int32_t w = 40, int32_t h = 30) : image(w, h), nav(&image) {}
  // No bounds check: x and y must lie inside the image.
  uint32_t At(int32_t x, int32_t y) const { return nav.GetRow(y)[x]; }
  CImage16 image;
  CImNav16 nav;
};

// Expected coverage from an exact share. nearbyint takes halves to the even number in the default
// rounding mode, so 0.5 * 65535 = 32767.5 becomes 32768, and 0.75 * 65535 = 49151.25 becomes
// 49151.
uint32_t Coverage(double v) { return static_cast<uint32_t>(std::clamp(std::nearbyint(v), 0.0, 65535.0)); }

TEST(SelectionCombine, TheFiveRules) {
  struct Case {
    // v is the new shape's amount and e the amount already selected, both 0 to 255; the order
    // matters for subtract, which takes v away from e.
    int32_t combine, v, e, result;
  };
  // Add fills a share of what is still unselected: 55 * 100 / 255 truncates to 21, giving 221, so
  // the sum cannot pass 255. Subtract stops at 0, difference is the distance either way, and
  // intersect is a product: 128 * 128 / 255 gives 64. The last row shows that an unknown rule
  // selects nothing.
  const Case cases[] = {
      {kCombineReplace, 100, 200, 100},
      {kCombineAdd, 100, 200, 200 + 55 * 100 / 255},
      {kCombineAdd, 255, 0, 255},
      {kCombineSubtract, 100, 200, 100},
      {kCombineSubtract, 200, 100, 0},
      {kCombineSubtract, 100, 100, 0},
      {kCombineDifference, 100, 30, 70},
      {kCombineDifference, 30, 100, 70},
      {kCombineIntersect, 128, 128, 64},
      {kCombineIntersect, 255, 77, 77},
      {7, 100, 100, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.result, CombineSelectionValues(c.combine, c.v, c.e)) << c.combine << " " << c.v << " " << c.e;
}

TEST_F(SelectionShapes, ARectangleCoversItsEdgeCellsByTheirShare) {
  // The same axis-aligned coverage with the view unturned and at a quarter
  // turn; the rectangle is the gesture's four corners.
  for (const float turns : {0.0f, 0.25f}) {
    // Turning the view must not matter here, because the corners are handed over as canvas points.
    canvas.SetRotation(turns);
    ShapeImage shape;
    int32_t masked = 0;
    // The corners go row by row (top left, top right, bottom left, bottom right), not around the
    // outline. The sides at x 2.25 and 7.75 each leave 0.75 of their cell inside; the top at 3.5
    // leaves half of row 3 and the bottom at 9.25 a quarter of row 9.
    const Vec2 corners[4] = {{2.25f, 3.5f}, {7.75f, 3.5f}, {2.25f, 9.25f}, {7.75f, 9.25f}};
    ASSERT_EQ(kResultSuccess, tool.RasteriseQuad(corners, &shape.nav, 0, &masked));
    EXPECT_EQ(65535u, shape.At(5, 6)) << turns;
    EXPECT_EQ(Coverage(0.75 * 65535), shape.At(2, 6)) << turns;
    EXPECT_EQ(Coverage(0.75 * 65535), shape.At(7, 6)) << turns;
    EXPECT_EQ(Coverage(0.5 * 65535), shape.At(5, 3)) << turns;
    EXPECT_EQ(Coverage(0.25 * 65535), shape.At(5, 9)) << turns;
    // A corner cell gets the product of its two shares: 0.75 * 0.5 = 0.375, or 24576 after
    // rounding.
    EXPECT_EQ(Coverage(0.75 * 0.5 * 65535), shape.At(2, 3)) << turns;
    // The nearest cells beyond the left, right and bottom edges must stay at exactly zero, so
    // nothing bleeds over.
    EXPECT_EQ(0u, shape.At(1, 6));
    EXPECT_EQ(0u, shape.At(8, 6));
    EXPECT_EQ(0u, shape.At(5, 10));
  }
}

TEST_F(SelectionShapes, ATurnedViewsRectangleHasSlopedEdges) {
  // An eighth of a turn: the view's square is a diamond on the canvas.
  canvas.SetRotation(0.125f);
  // These are view points, replaced in place by canvas points below; the rotation has to be set
  // first because the conversion depends on it. Turned about its centre (20, 15), a square of half
  // side 10 reaches about 14.1 along each axis, so the places of its former corners, 10 away on
  // both axes, fall outside.
  Vec2 corners[4] = {{10.0f, 5.0f}, {30.0f, 5.0f}, {10.0f, 25.0f}, {30.0f, 25.0f}};
  for (Vec2& c : corners) canvas.ViewToCanvas(&c);
  ShapeImage shape;
  int32_t masked = 0;
  ASSERT_EQ(kResultSuccess, tool.RasteriseQuad(corners, &shape.nav, 0, &masked));
  EXPECT_EQ(65535u, shape.At(20, 15));
  EXPECT_EQ(65535u, shape.At(20, 5));
  EXPECT_EQ(0u, shape.At(10, 5));
  EXPECT_EQ(0u, shape.At(30, 25));
  // The edge rises over two cells for a slope of one.
  const uint32_t edge = shape.At(16, 5);
  const uint32_t next = shape.At(17, 5);
  // Only the order of the ramp is checked, not exact values: partly covered, then more, then full
  // at cell 18.
  EXPECT_GT(edge, 0u);
  EXPECT_LT(edge, next);
  EXPECT_LT(next, 65535u);
  EXPECT_EQ(65535u, shape.At(18, 5));
}

TEST_F(SelectionShapes, ARectangleOverTheWholeCanvasLeavesNoSelectionInForce) {
  // 255 everywhere means that not one cell is selected, although the selection is marked active;
  // the shape therefore has to change every cell.
  FillMask([](int32_t, int32_t) { return 255; });
  tool.mode = kSelectionRectangle;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(-5.0f, -5.0f, 100.0f, 100.0f));
  // Once no cell keeps a masked amount, the whole canvas is selected, which is the same as having
  // no selection, so the flag is cleared.
  EXPECT_EQ(0, canvas.hasSelection);
  EXPECT_EQ(0, Masked(39, 29));
  // The log is reduced to these three kinds of entry and compared in order: the UI message comes
  // before the record opens, and the commit comes last.
  EXPECT_EQ((std::vector<std::string>{"ui FF0010B3", "undo 27", "commit"}), [&] {
    std::vector<std::string> frame;
    for (const std::string& e : log)
      if (e == "ui FF0010B3" || e.rfind("undo", 0) == 0 || e == "commit") frame.push_back(e);
    return frame;
  }());
  ASSERT_FALSE(document.undo.snapshots.empty());
}

TEST_F(SelectionShapes, AShapeUnderThePressSnapshotLeavesItsCommitToThePress) {
  // The press of the selection tool opens the record the shape's cells go
  // into; the shape step neither opens another nor commits that one.
  FillMask([](int32_t, int32_t) { return 255; });
  // Stands in for the press. The test undo manager refuses a second snapshot while one is open,
  // and the log is cleared next so that this call's own entry does not count.
  ASSERT_EQ(kResultSuccess, document.undo.BeginLayerSnapshot(27, 0, 0));
  log.clear();
  tool.mode = kSelectionRectangle;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(4.0f, 4.0f, 10.0f, 10.0f));
  EXPECT_EQ(0, Masked(6, 6));
  // The record must still be open after the shape, with the changed cells already in it; the test
  // then commits it as the press would.
  EXPECT_EQ(1, document.undo.open);
  EXPECT_TRUE(Only("commit").empty());
  EXPECT_FALSE(document.undo.snapshots.empty());
  ASSERT_EQ(kResultSuccess, document.undo.CommitLayerSnapshot());
}

TEST_F(SelectionShapes, AFreehandLoopThatCrossesItselfLeavesTheDoubleAreaOut) {
  // A five-pointed star drawn in one line: its centre is enclosed twice.
  tool.mode = kSelectionFreehand;
  // With y growing downwards, the angle offset of a quarter turn puts the first tip at the top, at
  // (20, 2).
  const float cx = 20.0f, cy = 15.0f, r = 13.0f;
  // i * 2 % 5 visits the tips in the order 0, 2, 4, 1, 3, 0. Skipping every other tip makes the
  // line cross itself, and the sixth point repeats the first to close the loop.
  for (int32_t i = 0; i <= 5; ++i) {
    const float a = static_cast<float>(i * 2 % 5) * 2.0f * 3.14159265f / 5.0f - 3.14159265f / 2.0f;
    const Vec2 p{cx + r * std::cos(a), cy + r * std::sin(a)};
    if (i == 0)
      services.BeginPointTrail(p);
    else
      services.AddTrailPoint(p, 0);
  }
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(1, canvas.hasSelection);
  EXPECT_EQ(255, Masked(20, 15)) << "the centre";
  EXPECT_EQ(0, Masked(20, 8)) << "the top arm";
  EXPECT_EQ(255, Masked(2, 28)) << "outside";
}

TEST_F(SelectionShapes, AVertexOnASubScanlineCountsOnceOrTwice) {
  // Two peaks of a W turn on row 5's first sub-scanline: each counts twice,
  // so the row between them stays out.
  vCArray<Vec2> peaks;
  // The last point repeats the first to close the outline. Both peaks sit at y = 5 exactly, where
  // row 5 takes its first sample.
  for (const Vec2 p : {Vec2{5.0f, 15.0f}, Vec2{10.0f, 5.0f}, Vec2{15.0f, 15.0f}, Vec2{20.0f, 5.0f}, Vec2{25.0f, 15.0f},
                       Vec2{5.0f, 15.0f}})
    peaks.Add(p);
  ShapeImage shape;
  int32_t masked = 0;
  ASSERT_EQ(kResultSuccess, tool.RasterisePolygon(peaks, &shape.nav, 0, &masked));
  // If a peak counted once, the crossings on that sub-scanline would pair up wrongly and fill the
  // gap between the peaks or the cells to their right.
  EXPECT_EQ(0u, shape.At(15, 5));
  EXPECT_EQ(0u, shape.At(30, 5));
  EXPECT_GT(shape.At(10, 5), 0u);
  EXPECT_LT(shape.At(10, 5), 65535u);
  EXPECT_EQ(65535u, shape.At(10, 12));

  // A vertex in the middle of a straight edge: the outline passes through it
  // and it counts once, so its row is covered like its neighbours.
  vCArray<Vec2> edge;
  for (const Vec2 p :
       {Vec2{2.0f, 2.0f}, Vec2{2.0f, 6.0f}, Vec2{2.0f, 10.0f}, Vec2{12.0f, 10.0f}, Vec2{12.0f, 2.0f}, Vec2{2.0f, 2.0f}})
    edge.Add(p);
  ShapeImage second;
  ASSERT_EQ(kResultSuccess, tool.RasterisePolygon(edge, &second.nav, 0, &masked));
  // Row 6 starts on the extra vertex at (2, 6). Counting it twice or not at all would upset that
  // row's first sub-scanline, and the row would differ from row 4.
  for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(second.At(x, 4), second.At(x, 6)) << x;
  EXPECT_EQ(65535u, second.At(5, 6));
  EXPECT_EQ(0u, second.At(20, 6));
}

// Rectangles with edges between the subsamples, their interiors starting at
// every place of an eight-cell run and as narrow as one cell: each cell's
// coverage is its subsamples inside, 16 rows of 16 a cell at most.
TEST_F(SelectionShapes, PolygonCoverageIsTheSubsamplesInside) {
  // Counts the subsample columns of one cell that lie in the span, the left end included and the
  // right end excluded. For 1.3 to 1.9 the subsamples are 21 up to but not including 31, so cell 1
  // holds 10; cell 0 would give 16 - 21, which is raised to 0.
  const auto inside16 = [](float from, float to, int32_t cell) {
    // Subsample k lies at k / 16; those from ceil(16 from) up to ceil(16 to).
    const int32_t first = static_cast<int32_t>(std::ceil(from * 16.0f));
    const int32_t end = static_cast<int32_t>(std::ceil(to * 16.0f));
    return std::max(0, std::min(end, 16 * cell + 16) - std::max(first, 16 * cell));
  };
  // Neither y falls on a sixteenth, so no sub-scanline lies on an edge and the strict comparisons
  // below are unambiguous. Row 2 loses only its first sub-scanline and keeps 15; row 9 keeps all
  // 16.
  const float y0 = 2.03f;
  const float y1 = 9.97f;
  // The left side moves from 1.3 to 15.46 in steps of 1.77, so it meets different subsamples and
  // different places of a run.
  for (int32_t shift = 0; shift < 9; ++shift) {
    for (const float width : {0.6f, 7.4f, 9.2f, 41.3f, 70.0f}) {
      const float x0 = 1.3f + 1.77f * static_cast<float>(shift);
      const float x1 = x0 + width;
      vCArray<Vec2> rectangle;
      for (const Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}, Vec2{x0, y0}}) rectangle.Add(p);
      // Wider than the canvas on purpose: the right side reaches 85.46 at most, so the longest
      // spans are not cut off by the image.
      ShapeImage shape(100, 12);
      int32_t masked = 0;
      ASSERT_EQ(kResultSuccess, tool.RasterisePolygon(rectangle, &shape.nav, 0, &masked));
      for (int32_t y = 0; y < 12; ++y) {
        int32_t rows = 0;
        for (int32_t s = 0; s < 16; ++s) {
          const float ys = static_cast<float>(y) + static_cast<float>(s) * 0.0625f;
          rows += ys > y0 && ys < y1 ? 1 : 0;
        }
        for (int32_t x = 0; x < 100; ++x) {
          const auto inside = static_cast<uint32_t>(std::min(rows * inside16(x0, x1, x), 256));
          // 256 subsamples scale to the full 65535. For 15 rows of 10 columns, 150 * 65535 + 128
          // shifted right by 8 gives 38399. The product stays within 32 bits.
          ASSERT_EQ((inside * 65535u + 128u) >> 8, shape.At(x, y)) << x0 << " to " << x1 << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(SelectionShapes, PolygonBandsGiveTheSameCoverage) {
  vCArray<Vec2> points;
  for (int32_t i = 0; i < 40; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 40.0f;
    // Alternating radii give a star of 20 spikes with many slanted edges, so an error where two
    // bands meet is likely to show.
    const float r = (i % 2) != 0 ? 13.0f : 7.5f;
    points.Add(Vec2{20.0f + r * std::cos(a), 15.0f + r * std::sin(a)});
  }
  points.Add(points.data[0]);
  // The worker count outlives this test, so it is kept here and put back after the two runs.
  const int32_t workers = WorkerCount;
  ShapeImage alone;
  ShapeImage banded;
  int32_t masked = 0;
  WorkerCount = 1;
  ASSERT_EQ(kResultSuccess, tool.RasterisePolygon(points, &alone.nav, 0, &masked));
  WorkerCount = 4;
  ASSERT_EQ(kResultSuccess, tool.RasterisePolygon(points, &banded.nav, 0, &masked));
  WorkerCount = workers;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(alone.At(x, y), banded.At(x, y)) << x << " " << y;
  // Equal images would prove nothing if the work had not been split, so the number of bands is
  // checked too.
  EXPECT_GE(tool.polygonBands.count, 9);
}

TEST_F(SelectionShapes, SubtractTakesAwayEachEdgeCellsShare) {
  // Everything starts out selected, so after the subtraction a cell's masked amount is simply the
  // high byte of the shape's coverage.
  FillMask([](int32_t, int32_t) { return 0; });
  tool.combine = kCombineSubtract;
  tool.mode = kSelectionPolygon;
  for (const Vec2 p :
       {Vec2{5.5f, 5.25f}, Vec2{20.25f, 5.25f}, Vec2{20.25f, 20.0f}, Vec2{5.5f, 20.0f}, Vec2{5.5f, 5.25f}})
    services.GetTrailPointCount() == 0 ? services.BeginPointTrail(p) : services.AddTrailPoint(p, 0);
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(255, Masked(10, 10));
  EXPECT_EQ(0, Masked(3, 10));
  // Half of cell 5 is inside (8 of 16 subsample columns), a quarter of
  // cell 20's columns, three quarters of row 5's sub-scanlines.
  EXPECT_EQ(static_cast<int32_t>(Coverage(128 * 65535 / 256.0) >> 8), Masked(5, 10));
  EXPECT_EQ(static_cast<int32_t>(Coverage(64 * 65535 / 256.0) >> 8), Masked(20, 10));
  EXPECT_EQ(static_cast<int32_t>(Coverage(192 * 65535 / 256.0) >> 8), Masked(10, 5));
  EXPECT_EQ(kCombineSubtract, tool.combine);
}

TEST_F(SelectionShapes, TheCombineAppliesOnlyToAnActiveSelection) {
  // The left half of the mask is selected but the selection is marked inactive. What the mask
  // holds must then be ignored, so add behaves as replace.
  FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 255; }, 0);
  tool.combine = kCombineAdd;
  tool.mode = kSelectionRectangle;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(30.0f, 10.0f, 35.0f, 15.0f));
  EXPECT_EQ(255, Masked(5, 5)) << "replaced, not added to";
  EXPECT_EQ(0, Masked(32, 12));
  canvas.hasSelection = 1;
  // The same mask, now active: add keeps the left half, selects the new rectangle, and leaves the
  // cells between them masked.
  FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 255; });
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(30.0f, 10.0f, 35.0f, 15.0f));
  EXPECT_EQ(0, Masked(5, 5));
  EXPECT_EQ(0, Masked(32, 12));
  EXPECT_EQ(255, Masked(25, 12));
}

TEST_F(SelectionShapes, FeatherBlursTheShapeAboveAHundredth) {
  tool.mode = kSelectionRectangle;
  // A feather of exactly 0.01 still counts as none, so cell 22, two cells past the edge at 20,
  // stays fully masked. At 0.05 the blur reaches it, and less strongly than cell 20.
  tool.feather = 0.01f;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(10.0f, 10.0f, 20.0f, 20.0f));
  EXPECT_EQ(255, Masked(22, 15));
  EXPECT_EQ(0, Masked(15, 15));
  tool.feather = 0.05f;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(10.0f, 10.0f, 20.0f, 20.0f));
  EXPECT_LT(Masked(22, 15), 255);
  EXPECT_GT(Masked(22, 15), Masked(20, 15));
}

TEST_F(SelectionShapes, AnEllipseFillsAroundItsCentreWithAOneCellRamp) {
  ShapeImage shape;
  int32_t masked = 0;
  // Turned by 0 the long radius lies along x.
  ASSERT_EQ(kResultSuccess, tool.RasteriseEllipse(Vec2{20.5f, 15.5f}, 0.0f, 10.0f, 5.0f, &shape.nav, 0, &masked));
  EXPECT_EQ(65535u, shape.At(20, 15));
  EXPECT_EQ(65535u, shape.At(29, 15));
  EXPECT_EQ(0u, shape.At(20, 6));
  EXPECT_EQ(0u, shape.At(20, 25));
  EXPECT_EQ(0u, shape.At(33, 15));
  const uint32_t ramp = shape.At(31, 15);
  EXPECT_GT(ramp, 0u);
  EXPECT_LT(ramp, 65535u);
}

TEST_F(SelectionShapes, ShapesWithNothingToApplyLeaveTheSelectionAsItWas) {
  FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 255; });
  // A tiny ellipse, a polygon along one line and an empty trail.
  tool.mode = kSelectionEllipse;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(10.0f, 10.0f, 11.0f, 11.0f));
  tool.mode = kSelectionPolygon;
  for (const Vec2 p : {Vec2{2.0f, 4.0f}, Vec2{30.0f, 4.0f}, Vec2{2.0f, 4.0f}})
    services.GetTrailPointCount() == 0 ? services.BeginPointTrail(p) : services.AddTrailPoint(p, 0);
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(0.0f, 0.0f, 0.0f, 0.0f));
  services.DrawPointTrail(0);
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(1, canvas.hasSelection);
  EXPECT_EQ(0, Masked(5, 4));
  EXPECT_EQ(255, Masked(25, 4));
  // An undo record is opened and committed even for a shape that selects nothing, but no region
  // goes into it because no cell changes.
  EXPECT_EQ(3u, Only("undo 27").size());
  EXPECT_EQ(3u, Only("commit").size());
  EXPECT_TRUE(document.undo.snapshots.empty());
}

TEST_F(SelectionShapes, TheWandSelectsSimilarConnectedCells) {
  // A red block on a transparent layer, and one faint cell beside it.
  for (int32_t y = 5; y < 10; ++y)
    for (int32_t x = 5; x < 10; ++x) Paint(x, y, 0xFFFF0000);
  Paint(20, 20, 0x04FF0000);
  tool.mode = kSelectionMagicWand;
  tool.tolerance = 0.1f;

  // On the block: the block alone.
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(7.0f, 7.0f, 0.0f, 0.0f));
  EXPECT_EQ(0, Masked(5, 5));
  EXPECT_EQ(255, Masked(4, 5));
  EXPECT_EQ(255, Masked(30, 25));

  // On the transparent cells: everything but the block, the faint cell by a
  // soft share of its alpha below the tolerance.
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(30.0f, 25.0f, 0.0f, 0.0f));
  EXPECT_EQ(255, Masked(7, 7));
  EXPECT_EQ(0, Masked(0, 0));
  // The tolerance becomes 6554 on the 16-bit scale. The division below gives 10279, which leaves a
  // coverage of 55256 with a high byte of 215, so the faint cell ends with a masked amount of 40.
  const uint32_t t = static_cast<uint32_t>(std::nearbyint(0.1f * 65535.0f));
  EXPECT_EQ(255 - static_cast<int32_t>((65535u - (4u * 16842495u) / t) >> 8), Masked(20, 20));

  // Beside the canvas: everything.
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(-20.0f, 7.0f, 0.0f, 0.0f));
  EXPECT_EQ(0, Masked(7, 7));
  EXPECT_EQ(0, canvas.hasSelection);
}

TEST_F(SelectionShapes, ANarrowWandTakesOnlyTheSeedsColourScaledByAlpha) {
  Paint(5, 5, 0xFF336699);
  // The same colour at alpha 0x80 still matches but is selected by its alpha only: 128 * 65535 /
  // 255 = 32896, high byte 128, masked 127.
  Paint(6, 5, 0x80336699);
  // One step of red is 1 / 255, about 0.004, which is well above the tolerance of 0.0005.
  Paint(7, 5, 0xFF346699);
  tool.mode = kSelectionMagicWand;
  tool.tolerance = 0.0005f;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(5.0f, 5.0f, 0.0f, 0.0f));
  EXPECT_EQ(0, Masked(5, 5));
  EXPECT_EQ(255 - static_cast<int32_t>((0x80u * 65535u / 255u) >> 8), Masked(6, 5));
  EXPECT_EQ(255, Masked(7, 5));
}

TEST_F(SelectionShapes, ReplaysRunOnTheCurrentCanvasWithTheRecordedCombine) {
  FillMask([](int32_t x, int32_t) { return x < 10 ? 0 : 255; });
  // With no canvas on the tool, the replay has to get the current one from the backbone.
  tool.canvas = nullptr;
  tool.combine = kCombineReplace;
  const Vec2 corners[4] = {{20.0f, 0.0f}, {30.0f, 0.0f}, {20.0f, 30.0f}, {30.0f, 30.0f}};
  ASSERT_EQ(kResultSuccess, tool.ReplayQuad(corners, kCombineAdd));
  EXPECT_EQ(&canvas, tool.canvas);
  EXPECT_EQ(0, Masked(5, 5));
  EXPECT_EQ(0, Masked(25, 5));
  // The recorded rule holds for the replay only; the tool's own rule is back afterwards.
  EXPECT_EQ(kCombineReplace, tool.combine);
  // The top half of the canvas. Intersecting keeps the selected cell (5, 5) and drops (5, 20).
  const Vec2 square[5] = {{0.0f, 0.0f}, {40.0f, 0.0f}, {40.0f, 15.0f}, {0.0f, 15.0f}, {0.0f, 0.0f}};
  ASSERT_EQ(kResultSuccess, tool.ReplayPolygon(square, 5, kCombineIntersect));
  EXPECT_EQ(255, Masked(5, 20));
  EXPECT_EQ(0, Masked(5, 5));
  ASSERT_EQ(kResultSuccess, tool.ReplayEllipse(Vec2{20.0f, 15.0f}, 0.0f, 6.0f, 6.0f, kCombineDifference));
  // A seed off the canvas selects everything, which ends with no selection in force.
  ASSERT_EQ(kResultSuccess, tool.ReplayMagicWand(Vec2{-1.0f, -1.0f}, kCombineReplace));
  EXPECT_EQ(0, canvas.hasSelection);
  // The tool still has the canvas from the earlier replays, so the error shows that the backbone
  // is asked each time.
  backbone.canvas = nullptr;
  EXPECT_EQ(kResultBadParameter, tool.ReplayMagicWand(Vec2{1.0f, 1.0f}, kCombineReplace));
}

TEST_F(SelectionShapes, RecordingWritesEveryShapeInCanvasPoints) {
  toolDocument.scriptState = 1;
  tool.combine = kCombineAdd;
  tool.mode = kSelectionRectangle;
  // At zoom 2 with the canvas at the view's origin, view points are halved: (10, 20) to (30, 40)
  // is recorded as (5, 10) to (15, 20).
  canvas.SetZoom(2.0f);
  canvas.viewRect = Rect{0, 0, 80, 60};
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(10.0f, 20.0f, 30.0f, 40.0f));
  tool.mode = kSelectionEllipse;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(10.0f, 20.0f, 30.0f, 40.0f));
  tool.mode = kSelectionMagicWand;
  ASSERT_EQ(kResultSuccess, tool.ApplyGestureShape(10.0f, 20.0f, 0.0f, 0.0f));
  // The first shape replaces (nothing is selected yet); the recorded combine
  // is the one in force.
  EXPECT_EQ((std::vector<std::string>{"event quad 0", "event ellipse 1", "event wand 1"}), Only("event"));
  ASSERT_EQ(4u, services.quad.size());
  EXPECT_FLOAT_EQ(5.0f, services.quad[0].x);
  EXPECT_FLOAT_EQ(10.0f, services.quad[0].y);
  EXPECT_FLOAT_EQ(15.0f, services.quad[3].x);
  EXPECT_FLOAT_EQ(20.0f, services.quad[3].y);
}

TEST_F(SelectionShapes, TheBrushClearsThenPaintsMaskedAmountIntoTheStrokeBuffer) {
  // The 200 on the right makes the clearing at the start of the stroke visible, since a replacing
  // stroke sets it to 0.
  FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 200; });
  tool.mode = kSelectionBrush;
  tool.combine = kCombineReplace;
  ASSERT_EQ(kResultSuccess, tool.SetSize(0.2f));
  StrokeSample at;
  at.x = 10.0f;
  at.y = 10.0f;
  at.pressure = 1.0f;
  // The stroke calls take their position from currentState, not from an argument, so it is set
  // again before the end of the stroke.
  tool.currentState.point = at;
  Rect changed;
  ASSERT_EQ(kResultSuccess, tool.StrokeBegin(nullptr, &changed));
  EXPECT_EQ(0, Masked(30, 5)) << "replace starts from nothing masked";
  ASSERT_EQ(kResultHandled, tool.StrokeContinue(nullptr, &changed));
  EXPECT_EQ(0, Masked(10, 10)) << "dabs reach the mask only at the end";
  CPaintCellMap* cells = AsPaintLayer(canvas.GetCurrentLayer())->GetCells();
  // While the stroke lasts, its dabs wait in the layer's transit buffer; StrokeEnd moves them to
  // the mask and gives the buffer up.
  EXPECT_NE(0, cells->IsTransitPresent());
  at.x = 14.0f;
  tool.currentState.point = at;
  ASSERT_EQ(kResultHandled, tool.StrokeEnd(nullptr, &changed));
  EXPECT_EQ(0, cells->IsTransitPresent());
  // Unlike the shapes, the replacing brush raises the masked amount where it paints, and untouched
  // cells stay selected at 0.
  EXPECT_GT(Masked(10, 10), 200);
  EXPECT_GT(Masked(14, 10), 200);
  EXPECT_EQ(0, Masked(30, 25));
  EXPECT_EQ(1, canvas.hasSelection);
}

TEST_F(SelectionShapes, TheBrushIsAtLeastThreeCellsWide) {
  tool.mode = kSelectionBrush;
  ASSERT_EQ(kResultSuccess, tool.SetSize(0.01f));
  StrokeSample faint;
  faint.pressure = 0.05f;
  EXPECT_FLOAT_EQ(3.0f, tool.GetSizeInPixels(&faint));
  // lastBrushDiameter stays below the minimum that the returned size is raised to; in the
  // rectangle mode that minimum does not apply.
  EXPECT_LT(tool.lastBrushDiameter, 3.0f);
  tool.mode = kSelectionRectangle;
  EXPECT_FLOAT_EQ(0.1f, tool.GetSizeInPixels(&faint));
}

TEST_F(SelectionShapes, TheErasersEndSubtractsWhileTheStrokeLasts) {
  FillMask([](int32_t, int32_t) { return 255; });
  tool.mode = kSelectionBrush;
  tool.combine = kCombineAdd;
  services.symmetryActive = 1;
  // Lets the symmetry log show the rule in force at the time of the call.
  services.observed = &tool;
  tool.SetPenInverted(1);
  EXPECT_EQ(kCombineSubtract, tool.combine);
  ASSERT_EQ(kResultSuccess, tool.SetSize(0.2f));
  StrokeSample at;
  at.x = 10.0f;
  at.y = 10.0f;
  tool.currentState.point = at;
  Rect changed;
  ASSERT_EQ(kResultSuccess, tool.StrokeBegin(nullptr, &changed));
  ASSERT_EQ(kResultHandled, tool.StrokeEnd(nullptr, &changed));
  EXPECT_LT(Masked(10, 10), 255);
  EXPECT_EQ(255, Masked(30, 25));
  tool.SetPenInverted(0);
  EXPECT_EQ(kCombineAdd, tool.combine);
  // Both entries carry the new rule, 2 for subtract and then 1 for add, so the rule is switched
  // before symmetry is set again.
  EXPECT_EQ((std::vector<std::string>{"symmetry 1 0 combine 2", "symmetry 1 0 combine 1"}), Only("symmetry"));
}

}  // namespace
