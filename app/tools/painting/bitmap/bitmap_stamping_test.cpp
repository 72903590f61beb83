// The bitmap brush's stamps on real paint cells: their step and size, a tap,
// the keyed randoms of a stroke, the fade of the stamp alpha and of the
// colour image, the band split, and the same cells inline and in bands.
#include <gtest/gtest.h>

#include <vector>

#include "app/cells/paint_cell_map.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "framework/core/job_group.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/work_pool.h"

namespace {

using dab_test::At;
using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;

// Sets the two globals and the work pool together so they agree; with multithreading off the pool
// gets 0 threads whatever the worker count. All three outlive a test, which is why the fixture
// sets them at both ends.
void UseThreading(int32_t multithreading, int32_t workers) {
  MultithreadingEnabled = multithreading;
  WorkerCount = workers;
  plat::SetWorkPoolThreadCount(multithreading != 0 ? workers : 0);
}

// The size property that gives a stamp of the pixels at full pressure.
float SizeFor(float pixels) { return (pixels - 1.0f) / 149.0f; }

// The fixture owns the undo documents for the whole test, while the canvas services hold just a
// pointer to them. That pointer has to be withdrawn in TearDown, before the member is destroyed.
struct BitmapStamps : tool_test::ToolFixture {
  dab_test::UndoDocuments documents;

  void SetUp() override {
    ToolFixture::SetUp();
    // Stamps run inline unless a test asks for bands itself.
    UseThreading(0, 1);
    SetCanvasDocumentServices(&documents);
    // The brush colour is weak in red (0.1) and strong in blue, so red paint picked up from a
    // layer shows clearly in the red channel.
    backbone.colour.red = 0.1f;
    backbone.colour.green = 0.3f;
    backbone.colour.blue = 0.8f;
  }
  void TearDown() override {
    SetCanvasDocumentServices(nullptr);
    UseThreading(1, 1);
    ToolFixture::TearDown();
  }
  static void Prepare(CBitmapBrush& brush, float pixels) {
    brush.Touch();
    brush.size = SizeFor(pixels);
  }
};

// Reads the stroke's coverage, not its paint. It has to be called before NewStroke, which turns
// the coverage into cell colours.
uint32_t CoverageAt(Surface& surface, int32_t x, int32_t y) {
  CPaintCellMap* map = surface.Map();
  TransitAccess transit(map, 0u);
  return transit.CoverageAt(x, y);
}

TEST_F(BitmapStamps, TheStepFollowsTheSpacingAndTheSizeThePressure) {
  CBitmapBrush brush;
  // 0.302 x 0.302 x 100 is about 9.12 pixels. For a stamp of size 1 the same product would be
  // 0.09, and the next line expects 1 instead, so the step has a floor of one pixel.
  EXPECT_NEAR(0.302f * 0.302f * 100.0f, brush.GetDabSpacing(100.0f), 1e-4f);
  EXPECT_FLOAT_EQ(1.0f, brush.GetDabSpacing(1.0f));

  StrokeSample light;
  light.pressure = 0.0f;
  EXPECT_FLOAT_EQ(2.0f, brush.GetSizeInPixels(&light));
  EXPECT_FLOAT_EQ(1.0f, brush.lastStampSize);
  // Full independence takes pressure out of the size: at pressure 0 the result is still 1 + 74.5 =
  // 75.5 pixels.
  brush.sizeIndependence = 1.0f;
  brush.size = 0.5f;
  EXPECT_FLOAT_EQ(1.0f + 149.0f * 0.5f, brush.GetSizeInPixels(&light));

  int32_t bands = 0;
  int32_t rows = 0;
  const struct {
    // 13 rows on 4 workers give 4 bands of 4 rows, the last with a single row; 200 rows in 15
    // bands of 14 leave 4 for the last. One worker, threading off or just 12 rows give one band of
    // the full height.
    int32_t height, workers, threaded, bands, rows;
  } cases[] = {{12, 8, 1, 1, 12}, {13, 4, 1, 4, 4}, {13, 1, 1, 1, 13}, {13, 4, 0, 1, 13}, {200, 8, 1, 15, 14}};
  for (const auto& c : cases) {
    CBitmapBrush::SplitBands(c.height, c.workers, c.threaded, 4, &bands, &rows);
    EXPECT_EQ(c.bands, bands) << c.height << " rows, " << c.workers << " workers";
    EXPECT_EQ(c.rows, rows) << c.height << " rows, " << c.workers << " workers";
  }
}

TEST_F(BitmapStamps, ATapIsOneStampAtTheStrokesHighestPressure) {
  Surface surface(64, 64);
  CBitmapBrush brush;
  Prepare(brush, 21.0f);
  StrokeSample down = At(30.0f, 30.0f, 0.4f);
  // Pen down at 0.4 and then 1.0 at the same point: the stamp must take its size and flow from the
  // higher pressure.
  ASSERT_EQ(kResultSuccess, brush.PenDown(&surface.canvas, &surface.target, &down));
  StrokeSample up = At(30.0f, 30.0f, 1.0f);
  ASSERT_EQ(kResultSuccess, brush.ProcessStroke(&surface.canvas, &surface.target, &up));
  EXPECT_EQ(1, brush.segmentCount);
  // One stamp of flow 0.25 at full pressure: the mask level's centre times
  // round(0.25 x 257), taken once.
  CImageBase* level = brush.MaskLevel(21.0f / 400.0f);
  CImNav8 nav(level);
  // The halved size minus one, in whole numbers, is the same centre that StampMainBand uses, so
  // this is the mask value that lands on pixel (30, 30).
  const uint32_t centre = nav.GetRow((level->GetHeight() - 1) / 2)[(level->GetWidth() - 1) / 2];
  // The build-up formula of StampMainBand with no coverage before. With a centre of 255 it gives
  // 255 x 64 = 16320, and after the shift 16319.
  EXPECT_EQ((65535u * (centre * 64u)) >> 16, CoverageAt(surface, 30, 30));
  // The stamp is 21 pixels wide (at the pen-down pressure it would be 9):
  // nothing 12 pixels out.
  EXPECT_EQ(0u, CoverageAt(surface, 42, 30));
  // 7 pixels out lies inside the radius of about 10 of the 21 pixel stamp, but outside the 4.5 of
  // a 9 pixel one.
  EXPECT_GT(CoverageAt(surface, 37, 30), 0u);
  ASSERT_EQ(kResultSuccess, brush.NewStroke(&surface.canvas, &surface.target));
  EXPECT_EQ(0, brush.stampHistory.count);
  EXPECT_GT(surface.CellAt(30, 30).colour >> 24, 0u) << "the coverage became paint";
}

TEST_F(BitmapStamps, AStampOfNoFlowOrFadedOutWritesNothing) {
  // A fade of 0.1 lasts 0.1 x 0.1 x 5000 = 50 units of stroke length: at 60 nothing is left, at 25
  // half the flow is. A fade of 1 is no fade, so even a length of 1000 paints.
  const struct {
    float flow;
    float fade;
    float strokeLength;
    bool paints;
  } cases[] = {{0.0f, 1.0f, 0.0f, false}, {0.5f, 1.0f, 1000.0f, true}, {0.5f, 0.1f, 60.0f, false},
               {0.5f, 0.1f, 25.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strokeLength);
    Surface surface(48, 48);
    CBitmapBrush brush;
    Prepare(brush, 15.0f);
    brush.flow = c.flow;
    brush.fade = c.fade;
    // PaintStamp is called without a PenDown here, so the test fills in the states and the canvas
    // that the stamp needs.
    brush.currentState.point = StrokePoint(At(20.0f, 20.0f));
    brush.previousState.point = brush.currentState.point;
    brush.canvas = &surface.canvas;
    brush.ApplyPressureModulation();
    Rect rect;
    brush.BeginStamps(&rect);
    brush.strokeLength = c.strokeLength;
    EXPECT_EQ(kResultHandled, brush.PaintStamp(&surface.target, &rect, 0, 1));
    EXPECT_FALSE(rect.IsEmpty());
    // StampMainBand returns on a zero alpha before it builds its TransitAccess, so the map must
    // have no transit at all, not merely an empty one.
    EXPECT_EQ(c.paints ? 1 : 0, surface.Map()->IsTransitPresent());
  }
}

TEST_F(BitmapStamps, TheColourImagePicksUpTheLayersPaint) {
  // One stamp over red paint with the colour image on: with pick-up the
  // stamp's blue takes on red, without it the stamp lays its own blue.
  uint32_t reds[2] = {};
  for (const int32_t pickUp : {0, 1}) {
    Surface surface(64, 64);
    surface.Fill(Rect{0, 0, 64, 64}, 0xFFE01010u);
    CBitmapBrush brush;
    Prepare(brush, 31.0f);
    brush.colourImageOff = 0;
    brush.flow = 1.0f;
    // The property is stored inverted: the pick-up strength is 1 minus it, so 0 picks up fully and
    // 1 not at all.
    brush.pickUpStored = pickUp != 0 ? 0.0f : 1.0f;
    StrokeSample down = At(32.0f, 32.0f, 1.0f);
    ASSERT_EQ(kResultSuccess, brush.PenDown(&surface.canvas, &surface.target, &down));
    ASSERT_EQ(kResultSuccess, brush.ProcessStroke(&surface.canvas, &surface.target, &down));
    const uint32_t centre = surface.CellAt(32, 32).colour;
    EXPECT_EQ(0xFFu, centre >> 24);
    EXPECT_NE(0xFFE01010u, centre) << "the stamp painted";
    reds[pickUp] = (centre >> 16) & 0xFF;
  }
  // The margin of 20 of 255 levels keeps a mere rounding difference from passing as pick-up.
  EXPECT_GT(reds[1], reds[0] + 20);
}

TEST_F(BitmapStamps, TheColourImageLosesItsAlphaByThePersistence) {
  CBitmapBrush brush;
  ASSERT_EQ(kResultSuccess, brush.colourImage.Resize(400, 400));
  CImNav all(&brush.colourImage);
  all.Fill(0x1E112233u);
  // Each pass takes round((1 - 0.8) x 100) = 20 off the alpha: 0x1E (30) becomes 0x0A (10), and
  // the second pass stops at 0 instead of wrapping. The colour bits stay.
  brush.fade = 0.8f;
  const Rect rect{100, 100, 110, 104};
  brush.StampFadeBand(rect);
  EXPECT_EQ(0x0A112233u, all.GetRow(100)[100]);
  EXPECT_EQ(0x1E112233u, all.GetRow(99)[100]) << "outside the rectangle";
  brush.StampFadeBand(rect);
  // Pixel (109, 103) is the last one inside, as the right and bottom edges are exclusive.
  EXPECT_EQ(0x00112233u, all.GetRow(103)[109]);
}

// A stroke with scatter, angle jitter, texture and colour jitter; the cells
// it leaves.
std::vector<uint64_t> JitteredStroke(int32_t strokeCount, int32_t modeWord, int32_t colourImage,
                                     ResultCode* result) {
  Surface surface(120, 90);
  surface.canvas.modeWord = modeWord;
  surface.target.grainDepth = 300;
  CBitmapBrush brush;
  brush.Touch();
  brush.size = SizeFor(24.0f);
  brush.scatter = 0.8f;
  brush.angleJitter = 0.5f;
  brush.colourJitter = 0.4f;
  brush.secondJitter = 0.3f;
  brush.paper = 0.7f;
  brush.colourImageOff = colourImage != 0 ? 0 : 1;
  brush.pickUpStored = 0.5f;
  // This acts in both modes: with the colour image on it takes 10 off the image's alpha per pass,
  // with it off it weakens the coverage along the stroke.
  brush.fade = 0.9f;
  (void)brush.InvertMask(1);
  (void)brush.InvertMask(1);
  // The stroke count keys the randoms, so it is set before the first stamp is drawn.
  brush.SetStrokeCount(strokeCount);
  // The line crosses this strip of paint halfway, which gives the pick-up something to read and
  // the rest of the stroke bare cells.
  surface.Fill(Rect{50, 0, 70, 90}, 0xFFE0A010u);
  const dab_test::StrokeRun run = DrawStroke(brush, surface, Line(10.0f, 20.0f, 110.0f, 70.0f, 2.0f));
  *result = run.result;
  return surface.Cells();
}

TEST_F(BitmapStamps, KeyedRandomsRepeatForTheSameStrokeCount) {
  ResultCode result = kResultSuccess;
  for (const int32_t colourImage : {0, 1}) {
    SCOPED_TRACE(colourImage);
    const std::vector<uint64_t> a = JitteredStroke(7, 0, colourImage, &result);
    ASSERT_EQ(kResultSuccess, result);
    EXPECT_EQ(a, JitteredStroke(7, 0, colourImage, &result));
    EXPECT_NE(a, JitteredStroke(8, 0, colourImage, &result));
    // On a proxy canvas every stroke draws the same.
    EXPECT_EQ(JitteredStroke(3, 1, colourImage, &result), JitteredStroke(9, 1, colourImage, &result));
  }
}

TEST_F(BitmapStamps, BandsPaintTheSameCellsAsInline) {
  ResultCode result = kResultSuccess;
  for (const int32_t colourImage : {0, 1}) {
    SCOPED_TRACE(colourImage);
    UseThreading(0, 1);
    // The inline run is the reference. The bands can match it exactly because each row computes
    // its own mask start and the random values are drawn before the bands run.
    const std::vector<uint64_t> inline_ = JitteredStroke(5, 0, colourImage, &result);
    ASSERT_EQ(kResultSuccess, result);
    UseThreading(1, 4);
    EXPECT_EQ(inline_, JitteredStroke(5, 0, colourImage, &result));
    UseThreading(1, 8);
    EXPECT_EQ(inline_, JitteredStroke(5, 0, colourImage, &result));
  }
}

TEST_F(BitmapStamps, SmoothingAndTaperReRenderTheStrokeAtPenUp) {
  const struct {
    float smoothing;
    float taper;
  } cases[] = {{0.0f, 0.005f}, {0.6f, 0.0f}, {0.0f, 0.3f}};
  for (const auto& c : cases) {
    // One of the two values is zero in each case, so the sum names the case.
    SCOPED_TRACE(c.smoothing + c.taper);
    Surface surface(160, 60);
    CBitmapBrush brush;
    Prepare(brush, 16.0f);
    brush.smoothing = c.smoothing;
    brush.taper = c.taper;
    // The documents are shared by all the cases; without the clear, an earlier case's rectangles
    // would satisfy the last check.
    documents.undo.rects.clear();
    const dab_test::StrokeRun run = DrawStroke(brush, surface, Line(10.0f, 30.0f, 150.0f, 30.0f, 2.0f));
    ASSERT_EQ(kResultSuccess, run.result);
    EXPECT_EQ(0, brush.replaying);
    EXPECT_EQ(0, brush.stampHistory.count);
    // Paint along the line either way.
    EXPECT_GT(surface.CellAt(80, 30).colour >> 24, 0u);
    // A taper of 0.005 falls under this limit and counts as none, so the first case skips the
    // check of the ends.
    if (c.taper >= 0.006f) {
      // The tapered ends are thinner than the middle.
      EXPECT_EQ(0u, surface.CellAt(14, 36).colour >> 24);
      // Row 36 is 6 pixels below the line: within the 8 pixel radius of a full stamp, but beyond a
      // thinned one near the start.
      EXPECT_GT(surface.CellAt(80, 36).colour >> 24, 0u);
    }
    EXPECT_FALSE(documents.undo.rects.empty()) << "the final stamps are saved for undo";
  }
}

}  // namespace
