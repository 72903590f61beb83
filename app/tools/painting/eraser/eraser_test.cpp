// The eraser: depth first, then paint, cell by cell; its cross profile; a
// stroke through the pen events inline and in bands; the sticker path; its
// settings block.
#include "app/tools/painting/eraser/eraser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/layers/paint_layer.h"
#include "app/layers/layer_transform_services.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"

namespace {

using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;

// Bands are off by default here, so a stroke runs on the calling thread unless a test asks for
// workers.
struct Eraser : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
  }
  void TearDown() override {
    // Both globals outlive a test, and the band test leaves eight workers set after its last pass.
    // Without this reset the tests that follow would inherit them.
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    ToolFixture::TearDown();
  }
};

// A hard eraser (softness 0: the profile is 1 across the whole width) in
// the middle of a stroke at full pressure, so that a dab of coverage 240
// takes exactly strength x (depth + 280).
void MakeHard(CEraserNew& tool, float strength) {
  tool.Touch();
  tool.softnessSetting = 0.0f;
  tool.secondParameter = strength;
  // Equal pressures at both ends make the pressure 1 wherever along the step the dab lies.
  tool.previousState.point.pressure = 1.0f;
  tool.currentState.point.pressure = 1.0f;
  // Must come after the settings above: it puts softness and strength in force and rebuilds the
  // profile that PaintDab reads.
  tool.ApplyPressureModulation();
  tool.SegmentKind = kSegmentMiddle;
}

// What the depth cannot cover comes off alpha and metal one for one and off the gloss value twice
// over, and the gloss flag is cleared. With depth 20 and amount 25, 5 is left over: alpha 200
// becomes 195, metal 90 becomes 85, gloss value 100 becomes 90.
TEST_F(Eraser, DepthGoesFirstAndOnlyWhatIsLeftOverTakesThePaint) {
  struct Case {
    const char* what;
    uint16_t depth;
    int32_t amount;    // what the dab takes
    int32_t coverage;  // 240 unless the amount needs more
    uint16_t depthAfter;
    uint32_t alphaAfter;
    uint8_t glossAfter;
    uint8_t metalAfter;
  };
  // Every cell starts at alpha 200, gloss 101 (value 100, flag set), metal 90.
  const Case cases[] = {
      {"part of the depth", 100, 50, 240, 50, 200, 101, 90},
      {"the depth exactly: nothing else", 100, 100, 240, 0, 200, 101, 90},
      {"no depth: paint at once", 0, 30, 240, 0, 170, 40, 60},
      {"the depth and a little", 20, 25, 240, 0, 195, 90, 85},
      {"far above 65535: all of it", 65535, 70203, 256, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEraserNew tool;
    // Turns the dab's formula round to find the strength for a wanted amount: 50 from depth 100
    // needs 50 / 380. The last case runs at full strength with coverage 256: 65815 x 256 / 240
    // rounds to 70203, which leaves 4668 after the depth, more than any channel holds, so all stop
    // at 0.
    const float strength = c.coverage == 240 ? static_cast<float>(c.amount) / (c.depth + 280.0f) : 1.0f;
    MakeHard(tool, strength);
    CPaintCell cell{0xC8102030u, c.depth, 101, 90};
    const Vec2 position{0.5f, 0.5f};
    tool.PaintDab(&cell, 0, &position, 20.0f, c.coverage);
    EXPECT_EQ(c.depthAfter, cell.height);
    EXPECT_EQ(c.alphaAfter, cell.colour >> 24);
    EXPECT_EQ(0x102030u, cell.colour & 0xFFFFFFu) << "the colour itself stays";
    EXPECT_EQ(c.glossAfter, cell.gloss);
    EXPECT_EQ(c.metalAfter, cell.metal);
  }
}

TEST_F(Eraser, PressureZeroErasesNothingAndThePressureRunsAlongTheStep) {
  CEraserNew tool;
  MakeHard(tool, 0.5f);
  // Changed only after MakeHard has put the strength in force, so strength stays 0.5 and just the
  // pressure read along the step varies.
  tool.previousState.point.pressure = 0.0f;
  tool.currentState.point.pressure = 1.0f;
  CPaintCell start{0xFF000000u, 1000, 0, 0};
  // Each call erases from a fresh copy of the cell, so the three positions don't add up. The
  // position's x runs along the step, its y across the width.
  const auto erased = [&](float along) {
    CPaintCell cell = start;
    const Vec2 position{along, 0.5f};
    tool.PaintDab(&cell, 0, &position, 20.0f, 240);
    return 1000 - cell.height;
  };
  EXPECT_EQ(0, erased(0.0f));
  EXPECT_EQ(320, erased(0.5f));  // 0.5 x 0.5 x 1280
  EXPECT_EQ(640, erased(1.0f));
}

TEST_F(Eraser, SoftnessShapesTheCrossProfile) {
  CEraserNew tool;
  tool.Touch();
  tool.BuildCrossProfile(0.0f);
  // Softness 0 gives a bias of 1, which lifts even the Gaussian's tails to full.
  for (int32_t i : {0, 30, 60, 119}) EXPECT_NEAR(1.0f, tool.bristleOffsets[i].x, 1e-5) << i;
  tool.BuildCrossProfile(1.0f);
  for (int32_t i : {0, 30, 60, 119}) {
    // Index 60 is the middle of the width and index 0 lies 3.5 deviations out, where the profile
    // is about 0.002. At softness 1 the bias is one half, which leaves the Gaussian as it is.
    const double u = (i - 60) / 60.0 * 3.5;
    EXPECT_NEAR(std::exp(-u * u / 2.0), tool.bristleOffsets[i].x, 1e-6) << i;
  }
  // The profile follows the softness in force, which pressure may drive.
  tool.softnessSetting = 1.0f;
  tool.EditModulationEntry(kModulationPressure, kPropertyEraserSoftness, 1.0f);
  tool.previousState.point.pressure = tool.currentState.point.pressure = 0.0f;
  tool.ApplyPressureModulation();
  EXPECT_FLOAT_EQ(0.0f, tool.softness);
  // The edge value was about 0.002 after the build at softness 1, so a value of 1 shows that the
  // profile was built again.
  EXPECT_NEAR(1.0f, tool.bristleOffsets[0].x, 1e-5);
}

TEST_F(Eraser, AStrokeTakesDepthThenPaintAndIsTheSameInBandsAsInline) {
  std::vector<uint64_t> inline_;
  // The inline pass must come first, as its cells are the reference for the banded one.
  for (int32_t workers : {1, 8}) {
    SCOPED_TRACE(workers);
    MultithreadingEnabled = workers > 1 ? 1 : 0;
    WorkerCount = workers;
    Surface surface(120, 80);
    surface.Fill(Rect{0, 0, 120, 40}, 0xFF806040u, 400);  // deep paint above
    surface.Fill(Rect{0, 40, 120, 80}, 0xFF806040u, 0);   // flat paint below
    CEraserNew tool;
    tool.Touch();
    tool.size = 0.3f;  // about 31 cells
    // The stroke runs along the border of the two fills and reaches about 15 rows to each side, so
    // rows 38 and 42 are well inside it and row 2 is far outside.
    const dab_test::StrokeRun run = DrawStroke(tool, surface, Line(10, 40, 110, 40, 3.0f));
    ASSERT_EQ(kResultSuccess, run.result);
    EXPECT_FALSE(run.changed.IsEmpty());
    const CPaintCell deep = surface.CellAt(60, 38);
    EXPECT_LT(deep.height, 400) << "depth is taken";
    const CPaintCell flat = surface.CellAt(60, 42);
    EXPECT_LT(flat.colour >> 24, 0xFFu) << "without depth the paint goes";
    EXPECT_EQ(0xFF806040u, surface.CellAt(60, 2).colour) << "outside the width nothing changes";
    EXPECT_EQ(400, surface.CellAt(60, 2).height);
    if (workers == 1)
      inline_ = surface.Cells();
    else
      EXPECT_EQ(inline_, surface.Cells());
  }
}

// A sticker layer that notes what the eraser asks of it.
class StickerStandIn : public CLayer, public CStickerLayerOperations {
 public:
  StickerStandIn() { layerType = kLayerTypeSticker; }
  int32_t GetStickerCount() override { return 0; }
  ResultCode BeginStickerTransform(int32_t) override { return kResultSuccess; }
  ResultCode RenderStickersAgain(vCProgress*) override { return kResultSuccess; }
  // Reports a changed rectangle even when it answers with a failure, so the test can tell whether
  // the eraser clears it.
  ResultCode EraseAt(Vec2 position, float pressure, float radius, Rect* changed) override {
    calls.push_back({position.x, position.y, pressure, radius});
    *changed = Rect{10, 10, 30, 30};
    return answer;
  }
  std::vector<std::vector<float>> calls;
  ResultCode answer = kResultSuccess;
};

TEST_F(Eraser, OnAStickerLayerEachStepErasesStickersAndTheStrokeGoesOnWhenRefused) {
  StickerStandIn layer;
  CanvasOpRecord target;
  target.layer = &layer;
  CEraserNew tool;
  tool.Touch();
  tool.size = 0.2f;
  StrokeSample s = dab_test::At(5.0f, 5.0f, 0.4f);
  tool.previousState.point = tool.currentState.point = StrokePoint(s);
  // Starts non-empty so that the clearing in StrokeBegin shows.
  Rect changed{1, 1, 2, 2};
  ASSERT_EQ(kResultSuccess, tool.StrokeBegin(&target, &changed));
  EXPECT_TRUE(changed.IsEmpty());
  EXPECT_TRUE(layer.calls.empty());

  // A move of 3 by 4 gives the stroke length 5. The pressures 0.4 and 1.6 average 1.0; had 1.6
  // been clamped first, the mean would be 0.7.
  s = dab_test::At(8.0f, 9.0f, 1.6f);
  tool.currentState.point = StrokePoint(s);
  EXPECT_EQ(kResultHandled, tool.StrokeContinue(&target, &changed));
  ASSERT_EQ(1u, layer.calls.size());
  // The pen's position, the mean pressure as it is and the radius sized by
  // the mean pressure clamped into 0..1 (the size row drives nothing).
  const std::vector<float> expected{8.0f, 9.0f, 1.0f, (1.0f + 99.0f * 0.21f) / 2.0f};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(expected[i], layer.calls[0][i]) << i;
  EXPECT_EQ((Rect{10, 10, 30, 30}), changed);
  EXPECT_FLOAT_EQ(5.0f, tool.strokeLength);

  layer.answer = kResultBadParameter;
  tool.previousState.point = tool.currentState.point;
  // The end of the stroke erases once more, and a refusal still counts as handled.
  EXPECT_EQ(kResultHandled, tool.StrokeEnd(&target, &changed));
  EXPECT_TRUE(changed.IsEmpty()) << "a refused erase changed nothing";
  EXPECT_EQ(2u, layer.calls.size());
}

TEST_F(Eraser, PropertiesAndTheSettingsBlock) {
  CEraserNew tool;
  tool.Touch();
  EXPECT_EQ((std::vector<uint32_t>{kPropertyPressure, kPropertySeparator, kPropertyEraserSoftness, kPropertyToolSize}),
            tool_test::ListedPropertyIds(tool));
  tool.SetProperty(kPropertyEraserSoftness, 0.25f);
  EXPECT_FLOAT_EQ(0.25f, tool.GetProperty(kPropertyEraserSoftness));
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(0xB2D05E3C));
  tool.ResetDefaults();
  EXPECT_FLOAT_EQ(0.5f, tool.softnessSetting);

  vCMemFile stream;
  tool.softnessSetting = 0.75f;
  ASSERT_EQ(kResultSuccess, tool.WriteToolSettings(&stream));
  EXPECT_EQ(4, stream.GetLength());
  // Lands right behind the four-byte block and serves as a second block with an out-of-range
  // softness.
  stream.WriteFloat(3.0f);
  stream.Seek(0);
  CEraserNew read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, 4));
  EXPECT_FLOAT_EQ(0.75f, read.softnessSetting);
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, 4));
  EXPECT_FLOAT_EQ(1.0f, read.softnessSetting) << "clamped";
  // A failed read must leave the setting as it was, here the 1.0 of the read before.
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&stream, 4)) << "the stream ends";
  EXPECT_FLOAT_EQ(1.0f, read.softnessSetting);
}

}  // namespace
