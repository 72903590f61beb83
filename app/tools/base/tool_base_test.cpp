/*
 * Checks the tool base class by driving small concrete tools and comparing their state with worked
 * values. Tools under test read colour, symmetry type and paint parameter from the fixture's
 * backbone, so a test sets that object first or detaches it with SetGlobalBackbone(nullptr) to see
 * the fallback answers. Stroke tests go through NewStroke or the pen events in the order down,
 * move, up, and then read the tool's fields directly. Table-driven cases put the edge values
 * beside ordinary ones.
 */
#include "app/tools/base/tool_base.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/base/tool_test_support.h"

namespace {

using tool_test::kPropertyAlpha;
using tool_test::TestTool;
using tool_test::ToolFixture;

using ToolBase = ToolFixture;

// A tool that lists nothing, as the base does.
class BareTool : public CToolBase {
 public:
  // Fixed answers for the overrides, with no property listed, so whatever the first test reads
  // comes from the base class.
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 10.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
};

TEST_F(ToolBase, ANewToolAnswersItsDefaults) {
  BareTool tool;
  EXPECT_FLOAT_EQ(0.5f, tool.GetSize());
  EXPECT_FLOAT_EQ(0.5f, tool.GetSecondParameter());
  EXPECT_EQ(1, tool.IsEnabled());
  EXPECT_EQ(0, tool.GetStrokeCount());
  EXPECT_EQ(1, tool.PaintsOnCanvas());
  EXPECT_FLOAT_EQ(1.0f, tool.blendOpacity);
  // Three named ids and one bare number: a tool that lists nothing answers 0 for each of them.
  const uint32_t ids[] = {kPropertyToolSize, kPropertyPressure, kPropertyBlendMode, 150152u};
  for (uint32_t id : ids)
    EXPECT_EQ(0.0f, tool.GetProperty(id)) << std::hex << id;
  EXPECT_EQ(-1, tool.previousState.grainMinimum);
  EXPECT_EQ(-1, tool.previousState.grainMaximum);
  EXPECT_EQ(0, tool.HasProperty(kPropertyToolSize));
  // The default sample.
  const StrokePoint& p = tool.lastPoint;
  EXPECT_EQ(0.0f, p.x);
  EXPECT_EQ(1.0f, p.pressure);
  EXPECT_EQ(1.0f, p.tilt);
  EXPECT_EQ(1.0f, p.wheel);
  EXPECT_EQ(0, p.penData);
  EXPECT_EQ(0, p.corner);
}

// Each restored field is first moved off its default, so a reset that missed one would show. The
// size is the exception and has to stay at 3.0.
TEST_F(ToolBase, ResetKeepsTheSizeAndRestoresTheRest) {
  TestTool tool;
  tool.SetSize(3.0f);
  tool.secondParameter = 0.9f;
  tool.blendMode = 7;
  tool.blendOpacity = 0.2f;
  tool.blendParameters[5] = 9;
  // Read after the setters, so that the one extra rebuild expected below belongs to ResetDefaults
  // alone.
  const int32_t rebuilds = tool.rebuilds;
  tool.ResetDefaults();
  EXPECT_FLOAT_EQ(3.0f, tool.GetSize());
  EXPECT_FLOAT_EQ(0.5f, tool.secondParameter);
  EXPECT_EQ(0, tool.blendMode);
  EXPECT_FLOAT_EQ(1.0f, tool.blendOpacity);
  EXPECT_EQ(0, tool.blendParameters[5]);
  EXPECT_EQ(rebuilds + 1, tool.rebuilds);
  EXPECT_FLOAT_EQ(0.5f, tool.LookupModulation(kModulationPressure, kPropertyAlpha)) << "the default rows";
}

TEST_F(ToolBase, SizeKeepsToItsRange) {
  TestTool tool;
  struct Case {
    float value, size;
  } const cases[] = {{0.001f, 0.01f}, {-3.0f, 0.01f}, {0.01f, 0.01f}, {2.5f, 2.5f}, {10.0f, 10.0f}, {25.0f, 10.0f}};
  for (const Case& c : cases) {
    // Cleared on every pass. The second and third cases leave the size at 0.01, where it already
    // was, and still have to mark the tool changed.
    tool.changed = 0;
    tool.SetSize(c.value);
    EXPECT_FLOAT_EQ(c.size, tool.GetSize()) << c.value;
    EXPECT_EQ(1, tool.changed) << "SetSize marks the tool changed";
  }
  tool.changed = 0;
  // This route doesn't share SetSize's limits of 0.01 and 10: it reaches 200 here, and two zero
  // factors end at 0.0001.
  tool.SetSizeFromFactors(20.0f, 30.0f);
  EXPECT_FLOAT_EQ(200.0f, tool.GetSize());
  tool.SetSizeFromFactors(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(0.0001f, tool.GetSize());
  EXPECT_EQ(0, tool.changed) << "the factors change the size alone";
}

// At the default size of 0.5 the result is 101 for a light sample and for none, so pressure plays
// no part and three of the calls accept a null sample.
TEST_F(ToolBase, SizeInPixelsSpansTheToolsRangeWhateverTheSample) {
  TestTool tool;
  StrokeSample light;
  light.pressure = 0.1f;
  EXPECT_FLOAT_EQ(101.0f, tool.GetSizeInPixels(&light));
  EXPECT_FLOAT_EQ(101.0f, tool.GetSizeInPixelsA(nullptr));
  EXPECT_FLOAT_EQ(101.0f, tool.GetSizeInPixelsB(nullptr));
  EXPECT_FLOAT_EQ(101.0f, tool.GetDotSizeInPixels(nullptr));
}

TEST_F(ToolBase, SampleArithmeticCarriesPenDataFromEitherSample) {
  StrokeSample a;
  a.x = 4.0f;
  a.y = 2.0f;
  a.pressure = 0.5f;
  a.tilt = 0.8f;
  a.azimuth = 0.25f;
  a.rotation = 0.5f;
  a.wheel = 0.6f;
  StrokeSample b;
  b.x = 1.0f;
  b.y = 1.0f;
  b.pressure = 0.25f;
  b.tilt = 0.2f;
  b.azimuth = 0.75f;
  b.rotation = 0.1f;
  b.wheel = 0.4f;
  // The pen data of two samples combines as a flag, not as a number: 1 with 1 stays 1, in the
  // difference too. Scaling keeps the flag of the sample being scaled.
  struct Case {
    int32_t a, b, sum;
  } const cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    a.penData = c.a;
    b.penData = c.b;
    EXPECT_EQ(c.sum, (a + b).penData) << c.a << c.b;
    EXPECT_EQ(c.sum, (a - b).penData) << c.a << c.b;
    EXPECT_EQ(c.a, (a * 2.0f).penData);
    EXPECT_EQ(c.a, (a / 2.0f).penData);
  }
  const StrokeSample sum = a + b;
  EXPECT_FLOAT_EQ(5.0f, sum.x);
  EXPECT_FLOAT_EQ(0.75f, sum.pressure);
  EXPECT_FLOAT_EQ(1.0f, sum.tilt);
  EXPECT_FLOAT_EQ(1.0f, sum.wheel);
  // Added up, the azimuth would be 0.25 + 0.75 = 1.0 and the rotation 0.6.
  EXPECT_FLOAT_EQ(0.25f, sum.azimuth) << "azimuth and rotation come from the first";
  EXPECT_FLOAT_EQ(0.5f, sum.rotation);
  const StrokeSample difference = a - b;
  EXPECT_FLOAT_EQ(3.0f, difference.x);
  EXPECT_FLOAT_EQ(0.6f, difference.tilt);
  const StrokeSample half = a / 2.0f;
  EXPECT_FLOAT_EQ(1.0f, half.y);
  EXPECT_FLOAT_EQ(0.3f, half.wheel);
  // Scaling leaves the azimuth alone as well, though x, y and the wheel are halved.
  EXPECT_FLOAT_EQ(0.25f, half.azimuth);
  EXPECT_FLOAT_EQ(8.0f, (a * 2.0f).x);
  EXPECT_FLOAT_EQ(4.0f, a.x) << "the arguments stay as they were";
  const StrokePoint point = a;
  EXPECT_EQ(0, point.corner) << "a point made from a sample has no corner";
}

TEST_F(ToolBase, TheStrokeCountWrapsToZeroAndSeedsTheGenerator) {
  TestTool tool;
  // INT32_MAX has no successor and goes to 0. A negative count also restarts at 0: -5 does not
  // become -4.
  struct Case {
    int32_t before, after;
  } const cases[] = {{0, 1}, {41, 42}, {INT32_MAX, 0}, {-5, 0}};
  for (const Case& c : cases) {
    tool.SetStrokeCount(c.before);
    // Puts other values in the generator, so the z and w checked below can only come from
    // NewStroke, which seeds z with the new count and w with 0.
    tool.random.Seed(7, 7);
    ASSERT_EQ(kResultSuccess, tool.NewStroke(nullptr, nullptr));
    EXPECT_EQ(c.after, tool.GetStrokeCount()) << c.before;
    EXPECT_EQ(static_cast<uint32_t>(c.after), tool.random.z);
    EXPECT_EQ(0u, tool.random.w);
  }
  tool.ClearStrokeCount();
  EXPECT_EQ(0, tool.GetStrokeCount());
}

TEST_F(ToolBase, ToolsWithEqualStrokeCountsDrawTheSameNumbers) {
  TestTool first;
  TestTool second;
  first.SetStrokeCount(12);
  second.SetStrokeCount(12);
  // A different seed before the stroke must not matter: both counts go from 12 to 13, and
  // NewStroke reseeds from the count.
  second.random.Seed(99, 3);
  first.NewStroke(nullptr, nullptr);
  second.NewStroke(nullptr, nullptr);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(first.random.NextFloat(), second.random.NextFloat());
}

TEST_F(ToolBase, AMirroredCopyTurnsTheFixedAngleUnlessTheSymmetryRotates) {
  TestTool tool;
  tool.fixedAngle = 0.125f;
  // Odd indices are the mirrored copies and answer 1 - 0.125 = 0.875; even ones keep 0.125. With
  // symmetry type 3 the odd copy keeps the angle too.
  struct Case {
    int32_t index, type;
    float angle;
  } const cases[] = {{0, 4, 0.125f}, {2, 4, 0.125f}, {1, 4, 0.875f}, {3, 0, 0.875f}, {1, 3, 0.125f}};
  for (const Case& c : cases) {
    tool.symmetryIndex = c.index;
    backbone.symmetryType = c.type;
    EXPECT_FLOAT_EQ(c.angle, tool.GetFixedAngle()) << c.index << " " << c.type;
  }
  SetGlobalBackbone(nullptr);
  tool.symmetryIndex = 1;
  EXPECT_FLOAT_EQ(0.875f, tool.GetFixedAngle()) << "without a backbone the default mirror";
}

TEST_F(ToolBase, TheBrushHeadTakesTheBackbonesColour) {
  TestTool tool;
  // An alpha of 0x80 shows that the whole ARGB value reaches every entry of the head, not just its
  // colour channels.
  SetColourFromARGB(backbone.colour, 0x80FF4000u);
  tool.ResetBrushHead();
  for (const BrushHeadEntry& entry : tool.currentState.brushHead) {
    ASSERT_EQ(0x80FF4000u, entry.colour);
    ASSERT_EQ(5, entry.value);
    ASSERT_EQ(0u, entry.wordA + entry.wordB + entry.gloss + entry.metal);
  }
  SetGlobalBackbone(nullptr);
  uint32_t colour = 0;
  // The call returns the pointer it was given, besides filling the value behind it.
  EXPECT_EQ(&colour, tool.GetCurrentColourARGB(&colour));
  EXPECT_EQ(0xFF000000u, colour) << "opaque black without a backbone";
  EXPECT_EQ(0.0f, tool.GetPaintParameter());
  SetGlobalBackbone(&backbone);
  backbone.paintParameter = 0.3f;
  EXPECT_FLOAT_EQ(0.3f, tool.GetPaintParameter());
}

TEST_F(ToolBase, TheBrushAngleFollowsTheAzimuthOrForAnUprightPenTheDirection) {
  TestTool tool;
  // Expected angles are written as turns times this factor, since the tool answers in radians.
  constexpr float kTwoPi = 6.2831853f;
  StrokeSample sample;
  sample.tilt = 0.5f;
  sample.azimuth = 0.25f;
  // 0.25 of azimuth comes back as 1.25 turns; the extra whole turn is not reduced away.
  EXPECT_NEAR(1.25f * kTwoPi, tool.GetBrushAngle(&sample), 1e-5f);
  // Nearly upright now, with the azimuth unchanged. If it were still followed, the answer would
  // stay at 1.25 turns.
  sample.tilt = 0.96f;
  tool.currentState.direction = Vec2{0.0f, 1.0f};  // a = 0.25 + 0.25
  EXPECT_NEAR(1.0f * kTwoPi, tool.GetBrushAngle(&sample), 1e-5f);
  // The stylus direction: a normal along +y gives t = 0.75, so 0.75 turns,
  // less the view's rotation.
  tool.currentState.normal = Vec2{0.0f, 1.0f};
  EXPECT_NEAR(0.75f * kTwoPi, tool.GetStylusDirection(0.0f), 1e-5f);
}

TEST_F(ToolBase, HasPropertyAsksTheToolsList) {
  TestTool tool;
  EXPECT_EQ(1, tool.HasProperty(kPropertyToolSize));
  EXPECT_EQ(1, tool.HasProperty(kPropertyAlpha));
  // Having a blendMode field is not enough; the id must be in the tool's own list.
  EXPECT_EQ(0, tool.HasProperty(kPropertyBlendMode));
}

TEST_F(ToolBase, ThePenEventsKeepTheStrokesBookkeeping) {
  TestTool tool;
  CanvasOpRecord target;
  StrokeSample sample;
  sample.x = 5.0f;
  sample.pressure = 0.3f;
  // A marker colour. If PenDown copied the state before loading the head, this value would turn up
  // in previousState.
  tool.currentState.brushHead[7].colour = 0x12345678u;
  tool.SetStrokeCount(2);
  ASSERT_EQ(kResultSuccess, tool.PenDown(nullptr, &target, &sample));
  EXPECT_EQ(1, tool.inStroke);
  EXPECT_EQ(1, tool.strokePath.count);
  EXPECT_EQ(5.0f, tool.lookAheadPoints[2].x);
  EXPECT_EQ(0xFF000000u, tool.previousState.brushHead[7].colour) << "the head is loaded, then copied";
  EXPECT_EQ(-10000.0f, tool.previousState.leftEdge.x);
  sample.pressure = 0.7f;
  // The two calls together bring moveCount to 2, and the higher pressure lifts the maximum from
  // 0.3 to 0.7.
  tool.PenMove(nullptr, &target, &sample, 1);
  tool.StrokeHelper(nullptr, &target, &sample, 0);
  EXPECT_EQ(2, tool.moveCount);
  EXPECT_FLOAT_EQ(0.7f, tool.maxPressure);
  ASSERT_EQ(kResultSuccess, tool.PenUp(nullptr, &target, &sample));
  EXPECT_EQ(0, tool.inStroke);
  // The canvas pointer must not outlive the stroke; here it would point at a local record.
  EXPECT_EQ(nullptr, tool.canvas);
  EXPECT_EQ(0, tool.strokePath.count);
  // A whole stroke raises the count once, from 2 to 3.
  EXPECT_EQ(3, tool.GetStrokeCount());
}

}  // namespace
