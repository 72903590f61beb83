#include <gtest/gtest.h>

#include <cmath>

#include "app/canvas/canvas_stroke_test_support.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/colour_record.h"
#include "platform/events.h"

namespace {

using canvas_stroke_test::Log;
using canvas_stroke_test::LoggingTool;
using canvas_stroke_test::StrokeFixture;

class CanvasPressGestures : public StrokeFixture {
 protected:
  void TearDown() override {
    SetProgramRenderer(nullptr);
    StrokeFixture::TearDown();
  }
  // The cursor jumps from the start to the end after 10 ms.
  void Drag(Point from, Point to) {
    const uint32_t t0 = plat::MillisecondClock();
    host.cursor = [=](uint32_t t) { return t - t0 < 10 ? from : to; };
  }
  std::vector<canvas_stroke_test::ToolCall> Moves() const {
    std::vector<canvas_stroke_test::ToolCall> moves;
    for (const auto& call : tool.calls)
      if (call.what == "move") moves.push_back(call);
    return moves;
  }
};

TEST_F(CanvasPressGestures, ACtrlLineOfThreeHundredCellsSendsTwentyThreeSamplesThenThePenUp) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  Drag(Point{10, 20}, Point{310, 20});
  ASSERT_EQ(kResultSuccess, Press(30));
  const auto moves = Moves();
  ASSERT_EQ(23u, moves.size()) << "19 twentieths, then the last 15 cells in fifths";
  EXPECT_FLOAT_EQ(25.0f, moves[0].sample.x);
  EXPECT_FLOAT_EQ(295.0f, moves[18].sample.x);
  EXPECT_FLOAT_EQ(298.0f, moves[19].sample.x);
  EXPECT_FLOAT_EQ(307.0f, moves[22].sample.x);
  EXPECT_EQ(0, moves[0].flag);
  ASSERT_EQ("end", tool.calls.back().what);
  EXPECT_FLOAT_EQ(310.0f, tool.calls.back().sample.x);
  EXPECT_FLOAT_EQ(tool.calls.front().sample.pressure, tool.calls.back().sample.pressure)
      << "the end takes the start's pressure";
  // The drag itself is recorded; the line is painted after the release.
  const Log order = Without("move");
  const Log expected = {"ui FF000010", "snapshot 0 0", "ui FF00000F", "ui FF00000F",      "ui FF00000F",
                        "down",        "end",          "commit",      "bb FF000011 -1 -1"};
  EXPECT_EQ(expected, order);
  EXPECT_EQ(0, GetPenServiceHoldCount());
}

TEST_F(CanvasPressGestures, ShiftTurnsTheLineToTheNearestFifteenDegrees) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, true);
  Drag(Point{20, 20}, Point{30, 23});
  ASSERT_EQ(kResultSuccess, Press(30));
  const StrokeSample end = tool.calls.back().sample;
  const double dx = end.x - 20.0, dy = end.y - 20.0;
  EXPECT_NEAR(15.0, std::atan2(dy, dx) * 180.0 / 3.14159265358979, 1e-3);
  EXPECT_NEAR(std::sqrt(109.0), std::sqrt(dx * dx + dy * dy), 1e-3);
}

TEST_F(CanvasPressGestures, EscapeStopsTheLinesSamplesButNotItsEnd) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  plat::SetAsyncKeyDownForTesting(0x1B, true);
  Drag(Point{10, 20}, Point{200, 20});
  ASSERT_EQ(kResultSuccess, Press(30));
  EXPECT_TRUE(Moves().empty());
  const Log tail(log.end() - 3, log.end());
  EXPECT_EQ((Log{"end", "commit", "bb FF000011 -1 -1"}), tail);
}

TEST_F(CanvasPressGestures, ALineWhoseToolFailsStillEndsAndCloses) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  tool.failAtMove = 3;
  Drag(Point{10, 20}, Point{200, 20});
  EXPECT_EQ(kResultOutOfMemory, Press(30));
  EXPECT_EQ(3u, Moves().size());
  const Log tail(log.end() - 3, log.end());
  EXPECT_EQ((Log{"end", "commit", "bb FF000011 -1 -1"}), tail);
}

TEST_F(CanvasPressGestures, TheShiftDragChangesTheSizeByAHundredthPerTwoPixels) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, true);
  const uint32_t t0 = plat::MillisecondClock();
  host.cursor = [t0](uint32_t t) {
    const int32_t xs[] = {100, 101, 105, 206, -1000, -1000};
    return Point{xs[std::min<uint32_t>((t - t0) / 10, 5)], 20};
  };
  ASSERT_EQ(kResultSuccess, Press(50));
  ASSERT_EQ(2u, backbone.sizes.size()) << "moves of up to 2 pixels change nothing";
  EXPECT_FLOAT_EQ(1.0f, backbone.sizes[0]) << "101 pixels from where the drag began: 0.5 + 50 x 0.01";
  EXPECT_FLOAT_EQ(0.0f, backbone.sizes[1]) << "far to the left: 0";
  EXPECT_TRUE(tool.calls.empty());
  EXPECT_EQ("bb FF00105A", log.back());

  log.clear();
  backbone.sizes.clear();
  backbone.refuse[kMessageToolProperty] = kResultBadParameter;
  plat::ManualClock::Advance(500);
  const uint32_t t1 = plat::MillisecondClock();
  host.cursor = [t1](uint32_t t) { return Point{t - t1 < 10 ? 100 : t - t1 < 20 ? 180 : 200, 20}; };
  EXPECT_EQ(kResultBadParameter, Press(60)) << "the first failure ends the drag";
  EXPECT_EQ(1u, backbone.sizes.size());
}

TEST_F(CanvasPressGestures, TheSizeDragWithTheInvertedPenWorksOnTheEraser) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, true);
  PenInverted = 1;
  ASSERT_EQ(kResultSuccess, Press(20));
  int32_t selections = 0;
  for (const std::string& entry : log) selections += entry == "bb FF000039" ? 1 : 0;
  EXPECT_EQ(2, selections) << "the eraser for the gesture, then the tool of the start";
}

TEST_F(CanvasPressGestures, AltSamplesThePaintUnderThePointerUntilRelease) {
  CTN3Renderer renderer;
  SetProgramRenderer(&renderer);
  canvas.reliefSwitch = 0;
  CLayer* layer = AsPaintLayer(canvas.GetCurrentLayer());
  ASSERT_NE(nullptr, layer);
  const Rect square{0, 0, 64, 64};
  CPaintCellNav nav(layer->GetCells(), &square);
  CPaintCell cell{};
  cell.colour = 0xFF336699;
  nav.FillCells(&cell);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyMenu, true);
  Drag(Point{10, 10}, Point{20, 12});
  ASSERT_EQ(kResultSuccess, Press(30));
  ASSERT_EQ(2u, backbone.colours.size()) << "one colour per pixel the pointer reaches";
  EXPECT_FLOAT_EQ(0x33 / 255.0f, backbone.colours[0][0]);
  EXPECT_FLOAT_EQ(0x99 / 255.0f, backbone.colours[1][2]);
  EXPECT_TRUE(tool.calls.empty());
  EXPECT_EQ("ui FF000010", Without("bb")[0]);
  EXPECT_EQ("bb FF000011 -1 -1", log.back());

  log.clear();
  backbone.colours.clear();
  canvas.viewRect = Rect{100, 0, 500, 64};
  plat::ManualClock::Advance(500);
  Drag(Point{10, 10}, Point{20, 12});
  EXPECT_EQ(kResultSuccess, Press(30));
  EXPECT_TRUE(log.empty()) << "a press outside the canvas samples nothing";
}

}  // namespace

namespace {

class DispatchingUI : public canvas_stroke_test::LoggingReceiver, public CUICommandDispatch {
 public:
  using LoggingReceiver::LoggingReceiver;
  ResultCode ExecuteCommand(uint32_t command, int64_t parameter, int64_t, vCCmdTarget*) override {
    commands.push_back(command);
    alpha = reinterpret_cast<const ColourRecord*>(parameter)->alpha;
    return kResultHandled;
  }
  std::vector<uint32_t> commands;
  float alpha = 0.0f;
};

TEST_F(CanvasPressGestures, CtrlAltOpensTheFloatingColourPicker) {
  DispatchingUI dispatching(&log, "ui");
  SetGlobalUIManager(&dispatching);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyMenu, true);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  EXPECT_EQ(kResultHandled, Press(20));
  EXPECT_EQ((std::vector<uint32_t>{kCommandTriggerFloatingColour}), dispatching.commands);
  EXPECT_FLOAT_EQ(1.0f, dispatching.alpha);
  EXPECT_EQ("bb FF001188", log.front());
  EXPECT_TRUE(tool.calls.empty());
  SetGlobalUIManager(&ui);
}

}  // namespace

namespace {

TEST_F(CanvasPressGestures, WithoutItsHueSwitchTheSamplerKeepsTheCurrentHue) {
  CTN3Renderer renderer;
  SetProgramRenderer(&renderer);
  LoggingTool sampler(&log, kToolColourSampler);
  sampler.hue = 0;
  backbone.tools[kToolColourSampler] = &sampler;
  CLayer* layer = AsPaintLayer(canvas.GetCurrentLayer());
  const Rect square{0, 0, 64, 64};
  CPaintCellNav nav(layer->GetCells(), &square);
  CPaintCell cell{};
  cell.colour = 0xFF336699;
  nav.FillCells(&cell);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyMenu, true);
  host.cursor = [](uint32_t) { return Point{10, 10}; };
  ASSERT_EQ(kResultSuccess, Press(20));
  EXPECT_TRUE(backbone.colours.empty());
  ASSERT_EQ(1u, backbone.hsvSent.size());
  EXPECT_FLOAT_EQ(0.1f, backbone.hsvSent[0][0]) << "the hue stays";
  EXPECT_NEAR(0.4f, backbone.hsvSent[0][1], 1e-5) << "lightness";
  EXPECT_NEAR(0.5f, backbone.hsvSent[0][2], 1e-5) << "saturation";
  ASSERT_FALSE(sampler.calls.empty());
  EXPECT_EQ("hover", sampler.calls[0].what) << "the sampler sees the samples";
}

}  // namespace

namespace {

TEST_F(CanvasPressGestures, TheSamplerReadsAllLayersUnlessItsSwitchSaysTheCurrentOne) {
  CTN3Renderer renderer;
  SetProgramRenderer(&renderer);
  canvas.reliefSwitch = 0;
  LoggingTool sampler(&log, kToolColourSampler);
  backbone.tools[kToolColourSampler] = &sampler;
  CLayer* below = AsPaintLayer(canvas.GetCurrentLayer());
  ASSERT_NE(nullptr, below);
  ASSERT_EQ(kResultSuccess, canvas.layerManager.CreateLayer(1, kLayerTypePaint));
  CLayer* above = AsPaintLayer(canvas.layerManager.GetLayer(1));
  ASSERT_NE(nullptr, above);
  const Rect square{0, 0, 64, 64};
  CPaintCell cell{};
  cell.colour = 0xFF336699;
  CPaintCellNav(below->GetCells(), &square).FillCells(&cell);
  cell.colour = 0xFFFF0000;
  CPaintCellNav(above->GetCells(), &square).FillCells(&cell);
  ASSERT_EQ(below, canvas.GetCurrentLayer());
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyMenu, true);
  host.cursor = [](uint32_t) { return Point{10, 10}; };
  for (const float currentOnly : {0.0f, 1.0f}) {
    SCOPED_TRACE(currentOnly);
    sampler.currentLayerOnly = currentOnly;
    backbone.colours.clear();
    plat::ManualClock::Advance(500);
    ASSERT_EQ(kResultSuccess, Press(20));
    ASSERT_EQ(1u, backbone.colours.size());
    EXPECT_FLOAT_EQ(currentOnly != 0.0f ? 0x33 / 255.0f : 1.0f, backbone.colours[0][0]);
  }
}

}  // namespace
