// The paint tube on real paint cells: its sizes and tables, the bead's
// profile across the stroke, wet paint pushed aside, the tap's blob and the
// same cells inline and in bands.
#include "app/tools/painting/tube/paint_tube.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace {

using dab_test::At;
using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;
using dab_test::UseThreading;

struct PaintTube : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    UseThreading(0, 1);
    backbone.colour.red = 0.2f;
    backbone.colour.green = 0.5f;
    backbone.colour.blue = 0.9f;
  }
  void TearDown() override {
    // The setting lives outside the fixture and the band test changes it in its body, so it is set
    // here again whatever the test left.
    UseThreading(1, 1);
    ToolFixture::TearDown();
  }
  // The size has to be set before RebuildBrush, because the tables are worked out from it: the
  // edge ramp is 5 bristles wide at size 1.
  static void Prepare(CTubeNew& tool, float size) {
    tool.Touch();
    tool.size = size;
    tool.RebuildBrush();
  }
};

// A flat grain, so that heights show only the bead.
void FlattenGrain(Surface& surface) {
  CImNav8 nav(&surface.grainImage);
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = 0;
}

TEST_F(PaintTube, PressureWidensTheBeadAndTheEdgesRampItsLoad) {
  CTubeNew tool;
  tool.size = 0.5f;
  StrokeSample s;
  s.pressure = 0.0f;
  // At half size no pressure gives 4 + 14.2 = 18.2 px, and full pressure 4 + 35.5 = 39.5 px.
  EXPECT_NEAR(4.0f + 20.0f * 0.5f / 50.0f * 71.0f, tool.GetSizeInPixels(&s), 1e-4f);
  s.pressure = 1.0f;
  EXPECT_NEAR(4.0f + 50.0f * 0.5f / 50.0f * 71.0f, tool.GetSizeInPixels(&s), 1e-4f);

  // Full pressure at size 1 is 75 px: a ramp of round(75 / 120 x 7.5) = 5
  // bristles at each edge.
  tool.size = 1.0f;
  tool.RebuildBrush();
  EXPECT_FLOAT_EQ(0.0f, tool.bristleOffsets[0].x);
  // Bristle i of the ramp carries i / 5, so bristle 3 has 0.6, and so has bristle 116, which lies
  // 119 - 116 = 3 from the other edge.
  EXPECT_FLOAT_EQ(0.6f, tool.bristleOffsets[3].x);
  EXPECT_FLOAT_EQ(0.6f, tool.bristleOffsets[116].x);
  EXPECT_FLOAT_EQ(1.0f, tool.bristleOffsets[5].x);
  EXPECT_FLOAT_EQ(1.0f, tool.bristleOffsets[60].y) << "the half circle's top";
  EXPECT_FLOAT_EQ(0.0f, tool.beadProfile[0]);
  EXPECT_FLOAT_EQ(0.0f, tool.beadProfile[119]);
  // The middle of bristles 0 to 119 is 59.5, between two bristles, so the test allows a small
  // shortfall from 1.
  EXPECT_NEAR(1.0f, tool.beadProfile[59], 1e-3f);
}

TEST_F(PaintTube, TheBeadIsHighestInTheMiddleAndFallsToNothingAtBothEdges) {
  Surface surface(220, 100);
  FlattenGrain(surface);
  CTubeNew tool;
  Prepare(tool, 0.5f);
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(20, 50, 200, 50)).result);
  // Heights across the bead, averaged over a stretch of its middle.
  std::vector<double> across(100, 0.0);
  for (int32_t y = 0; y < 100; ++y) {
    // The 60 columns lie well inside the stroke, which runs from x 20 to 200, so its ends stay out
    // of the mean.
    for (int32_t x = 80; x < 140; ++x) across[y] += surface.CellAt(x, y).height;
    across[y] /= 60.0;
  }
  int32_t top = 0;
  int32_t first = -1, last = -1;
  for (int32_t y = 0; y < 100; ++y) {
    if (across[y] > across[top]) top = y;
    if (surface.CellAt(110, y).colour >> 24 != 0) {
      if (first < 0) first = y;
      last = y;
    }
  }
  ASSERT_GE(first, 0);
  EXPECT_NEAR(50, top, 3) << "the bead's crest runs along the stroke";
  EXPECT_GT(across[top], 1000.0);
  EXPECT_LT(across[first], across[top] * 0.4) << "thin at the upper edge";
  EXPECT_LT(across[last], across[top] * 0.4) << "thin at the lower edge";
  // Neighbouring rows may step back by up to 30 height units, so small ridges in the bead do not
  // fail the test.
  for (int32_t y = first; y < top; ++y) EXPECT_LE(across[y], across[y + 1] + 30.0) << "rising toward the crest " << y;
  for (int32_t y = top; y < last; ++y) EXPECT_GE(across[y] + 30.0, across[y + 1]) << "falling past it " << y;
  // The edge row comes from column 110 alone, but the mean covers columns 80 to 139, so this also
  // asks that none of them holds paint height one row further out.
  EXPECT_EQ(0, across[first - 1]);
  EXPECT_EQ(0, across[last + 1]);
  EXPECT_EQ(0, surface.CellAt(110, 10).height) << "nothing outside the bead";
}

TEST_F(PaintTube, ABeadPushesWetPaintAsideButATapDoesNot) {
  // Wet and dry paint of the same height under a bead and under a tap.
  const auto run = [this](int32_t wet, bool tap) {
    Surface surface(200, 100);
    FlattenGrain(surface);
    CPaintCell paint{};
    paint.colour = 0xFFC02020u;
    paint.height = 20000;
    paint.SetFlag(wet);
    const Rect all{0, 0, 200, 100};
    CPaintCellNav nav(surface.Map(), &all);
    nav.FillCells(&paint);
    CTubeNew tool;
    Prepare(tool, 0.3f);
    const std::vector<StrokeSample> stroke = tap ? std::vector<StrokeSample>{At(100, 50)} : Line(20, 50, 180, 50);
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, stroke).result);
    int64_t total = 0;
    // Both strokes cross the centre of this window. At size 0.3 the bead is at most 4 + 50 x 0.3 /
    // 50 x 71 = 25.3 px wide, so its whole width fits in the 40 rows.
    for (int32_t y = 30; y < 70; ++y)
      for (int32_t x = 90; x < 110; ++x) total += surface.CellAt(x, y).height;
    return total;
  };
  // Dry paint raises the grain the new paint settles on, so it ends lower
  // than wet paint wherever nothing is pushed aside.
  EXPECT_LT(run(1, false), run(0, false)) << "the bead shoves wet paint away";
  // Without pushing, wet paint ends higher than dry. The bead's opposite result therefore means
  // that the push removes more than this head start.
  EXPECT_GT(run(1, true), run(0, true)) << "a tap lands on top of it";
}

TEST_F(PaintTube, ATapIsARoundBlobWhoseRimWobblesWithTheStrokeCount) {
  const auto tap = [this](int32_t count) {
    Surface surface(100, 100);
    FlattenGrain(surface);
    CTubeNew tool;
    Prepare(tool, 0.5f);
    tool.SetStrokeCount(count);
    tool.CountFinishedStroke();
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, {At(50, 50)}).result);
    return surface.Cells();
  };
  const std::vector<uint64_t> first = tap(3);
  int32_t painted = 0;
  int32_t rowMin = 100, rowMax = -1, colMin = 100, colMax = -1;
  for (int32_t i = 0; i < 100 * 100; ++i) {
    // The packed cell holds the colour in its low 32 bits, so bits 24 to 31 are its alpha; the
    // shift binds tighter than the mask.
    if ((first[i] >> 24 & 0xFF) == 0) continue;
    ++painted;
    rowMin = std::min(rowMin, i / 100);
    rowMax = std::max(rowMax, i / 100);
    colMin = std::min(colMin, i % 100);
    colMax = std::max(colMax, i % 100);
  }
  ASSERT_GT(painted, 100);
  EXPECT_NEAR(rowMax - rowMin, colMax - colMin, 6) << "round, not a square";
  const double box = static_cast<double>(rowMax - rowMin + 1) * (colMax - colMin + 1);
  // A disc fills about pi / 4 = 0.785 of its bounding box and a square all of it, so 0.9 tells
  // them apart and leaves room for the wobble.
  EXPECT_LT(painted, box * 0.9) << "its corners stay bare";
  EXPECT_TRUE(first == tap(3)) << "the same count, the same blob";
  EXPECT_FALSE(first == tap(4)) << "the next tap at the same place differs";
}

TEST_F(PaintTube, BandsPaintTheSameCellsAsInline) {
  const auto paint = [](int32_t threaded) {
    UseThreading(threaded, threaded != 0 ? 8 : 1);
    Surface surface(240, 160);
    CTubeNew tool;
    Prepare(tool, 1.0f);
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(20, 30, 220, 130, 4)).result);
    return surface.Cells();
  };
  // The language does not fix which of the two calls runs first; it does not matter, as each sets
  // its own threading.
  EXPECT_TRUE(paint(0) == paint(1));
}

TEST_F(PaintTube, ItListsItsPressureAndSizeOnly) {
  CTubeNew tool;
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  ASSERT_EQ(2, list.count);
  EXPECT_EQ(0xB2D05E34u, list.data[0]->id);
  EXPECT_EQ(kToolPropertySlider, list.data[0]->kind);
  EXPECT_EQ(0xB2D05E64u, list.data[1]->id);
  EXPECT_EQ(kToolPropertySize, list.data[1]->kind);
  FreeToolProperties(&list);
  EXPECT_EQ(kResultSuccess, tool.SetProperty(0xB2D05E34, 0.3f));
  EXPECT_FLOAT_EQ(0.3f, tool.GetProperty(0xB2D05E34));
  EXPECT_EQ(kResultSuccess, tool.SetProperty(0xB2D05E64, 0.7f));
  EXPECT_FLOAT_EQ(0.7f, tool.GetProperty(0xB2D05E64));
  // An unknown id is accepted without an error and reads back as 0.
  EXPECT_EQ(kResultSuccess, tool.SetProperty(0x1234, 1.0f));
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(0x1234));
}

}  // namespace
