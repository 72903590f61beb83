#include <gtest/gtest.h>

#include "app/canvas/canvas_gesture_services.h"
#include "app/canvas/canvas_stroke_test_support.h"
#include "app/layers/layer_transform_services.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "framework/ui/window_base.h"
#include "platform/windows.h"

namespace {

using canvas_stroke_test::Log;
using canvas_stroke_test::LoggingTool;
using canvas_stroke_test::StrokeFixture;

using CanvasStrokeLoop = StrokeFixture;

TEST_F(CanvasStrokeLoop, AMouseStrokeSendsStartSamplesAndEndAroundTheToolAndTheSnapshot) {
  // The cursor moves 5 pixels right every 10 ms; the button is up after 35 ms.
  const uint32_t t0 = plat::MillisecondClock();
  host.cursor = [t0](uint32_t t) { return Point{10 + static_cast<int32_t>((t - t0) / 10) * 5, 20}; };
  ASSERT_EQ(kResultSuccess, Press(35));
  const Log expected = {"ui FF000010", "snapshot 0 0",     "down", "ui FF00000F", "move", "ui FF00000F",
                        "move",        "ui FF00000F",      "move", "ui FF00000F", "move", "end",
                        "commit",      "bb FF000011 -1 -1"};
  EXPECT_EQ(expected, log);
  EXPECT_EQ(1, handled);
  ASSERT_EQ(6u, tool.calls.size());
  EXPECT_FLOAT_EQ(10.0f, tool.calls[0].sample.x);
  EXPECT_FLOAT_EQ(0.75f, tool.calls[0].sample.pressure) << "oil paint with the mouse at g = 0.5";
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(10.0f + 5.0f * (i - 1), tool.calls[i].sample.x) << "one sample per pump step";
    EXPECT_EQ(1, tool.calls[i].flag);
  }
  EXPECT_FLOAT_EQ(30.0f, tool.calls[5].sample.x) << "the release sample";
  EXPECT_EQ(4, app.pumps);
  EXPECT_EQ(0, canvas.strokeActive);
  EXPECT_EQ(nullptr, canvas.strokeTool);
  EXPECT_EQ(1, canvas.pressAllowed);
  EXPECT_EQ(0, GetPenServiceHoldCount());
  EXPECT_EQ(0, IsCanvasPressInProgress());
  ASSERT_EQ(4u, ui.samples.size());
  EXPECT_FLOAT_EQ(0.75f, ui.samples[0].pressure);
}

TEST_F(CanvasStrokeLoop, AMouseStrokeStartsAtThePressEvenWhenThePointerHasMovedOn) {
  // The program reaches the press late: the cursor is 150 pixels on by then.
  // A stroke, and a straight line (Ctrl), both start at the press.
  for (const bool line : {false, true}) {
    SCOPED_TRACE(line ? "line" : "stroke");
    tool.calls.clear();
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, line);
    host.cursor = [](uint32_t) { return Point{160, 20}; };
    host.releaseAt = plat::MillisecondClock() + 15;
    ASSERT_EQ(kResultSuccess, canvas.OnLeftButtonDown(Point{10, 20}, &handled));
    ASSERT_GE(tool.calls.size(), 2u);
    EXPECT_EQ("down", tool.calls.front().what);
    EXPECT_FLOAT_EQ(10.0f, tool.calls.front().sample.x) << "pen down where the button went down";
    EXPECT_FLOAT_EQ(20.0f, tool.calls.front().sample.y);
    if (!line) {
      EXPECT_FLOAT_EQ(160.0f, tool.calls[1].sample.x) << "then on to the pointer";
    }
    EXPECT_FLOAT_EQ(160.0f, tool.calls.back().sample.x) << "and ends there";
  }
}

TEST_F(CanvasStrokeLoop, SamplesAreMappedThroughTheViewAndSnapped) {
  canvas.zoom = 2.0f;
  canvas.viewRect = Rect{0, 0, 128, 128};
  services.snapToGrid = 1;
  host.cursor = [](uint32_t) { return Point{46, 86}; };
  ASSERT_EQ(kResultSuccess, Press(5));
  ASSERT_GE(tool.calls.size(), 2u);
  EXPECT_FLOAT_EQ(20.0f, tool.calls[0].sample.x) << "46 / 2 = 23, snapped to 20";
  EXPECT_FLOAT_EQ(40.0f, tool.calls[0].sample.y);
  EXPECT_FLOAT_EQ(46.0f, ui.samples[0].x) << "the sample message carries the sample as taken";
}

TEST_F(CanvasStrokeLoop, AFailingToolStillEndsTheStrokeAndClosesTheBlock) {
  tool.failAtMove = 2;
  EXPECT_EQ(kResultOutOfMemory, Press(100));
  const Log expected = {"ui FF000010", "snapshot 0 0", "down", "ui FF00000F", "move",
                        "ui FF00000F", "move",         "end",  "commit",      "bb FF000011 -1 -1"};
  EXPECT_EQ(expected, log);
  EXPECT_EQ(0, GetPenServiceHoldCount());
  EXPECT_EQ(0, canvas.strokeActive);

  log.clear();
  tool.calls.clear();
  tool.downResult = kResultInvalidObject;
  plat::ManualClock::Advance(200);
  EXPECT_EQ(kResultInvalidObject, Press(100));
  const Log atDown = {"ui FF000010", "snapshot 0 0", "down", "end", "commit", "bb FF000011 -1 -1"};
  EXPECT_EQ(atDown, log);
}

TEST_F(CanvasStrokeLoop, ARefusedStartEndsTheStrokeBeforeAnySnapshot) {
  ui.refuse[kMessageStrokeBegin] = kResultBadParameter;
  EXPECT_EQ(kResultBadParameter, Press(50));
  EXPECT_EQ((Log{"ui FF000010"}), log);
  EXPECT_TRUE(tool.calls.empty());
}

TEST_F(CanvasStrokeLoop, APressSoonAfterAControlCommandIsIgnoredAndReportedAsHandled) {
  SetLastControlCommandTime(plat::MillisecondClock() - 50);
  EXPECT_EQ(kResultSuccess, Press(50));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(1, handled);
  SetLastControlCommandTime(plat::MillisecondClock() - 100);
  EXPECT_EQ(kResultSuccess, Press(5));
  EXPECT_FALSE(log.empty()) << "100 ms later the press paints";
}

TEST_F(CanvasStrokeLoop, RefusalsAreToldAsNoticesWithoutAnUndoRecord) {
  struct Case {
    const char* what;
    std::function<void(CCanvas&)> arrange;
    const char* notice;
  };
  const Case cases[] = {
      {"hidden", [](CCanvas& c) { c.GetCurrentLayer()->effectiveVisible = 0; }, "ui FF0010D1"},
      {"blocked", [](CCanvas& c) { c.paintBlocked = 1; }, "ui FF0010D2"},
      {"locked", [](CCanvas& c) { c.GetCurrentLayer()->preservePixels = 1; }, "ui FF0010D8"},
  };
  for (const Case& c : cases) {
    CToolBase* saved = canvas.currentTool;
    log.clear();
    CLayerBase* layer = canvas.GetCurrentLayer();
    layer->effectiveVisible = 1;
    layer->preservePixels = 0;
    canvas.paintBlocked = 0;
    c.arrange(canvas);
    plat::ManualClock::Advance(200);
    EXPECT_EQ(kResultSuccess, Press(50)) << c.what;
    EXPECT_EQ((Log{c.notice}), log) << c.what;
    canvas.currentTool = saved;
  }
}

TEST_F(CanvasStrokeLoop, MousePressureFollowsTheToolClassTable) {
  struct Case {
    int32_t tool;
    float g;
    int32_t down;
    float pressure;
  };
  const Case cases[] = {
      {kToolOilPaint, 0.25f, 1, 0.4f}, {kToolOilPaint, 1.0f, 0, 1.0f},    {kToolPencil, 1.0f, 1, 1.224f},
      {kToolPencil, 0.25f, 0, 0.525f}, {kToolAirbrush, 0.75f, 0, 0.825f}, {kToolCloneBrush, 0.25f, 1, 0.35f},
      {kToolEraser, 0.25f, 1, 0.525f}, {kToolEraser, 0.25f, 0, 0.51f},    {kToolEraser, 0.75f, 0, 1.224f},
      {5000, 0.5f, 1, 1.0f},
  };
  for (const Case& c : cases) {
    SetBiasCurveInput(c.g);
    EXPECT_NEAR(c.pressure, MapMousePressure(c.tool, c.down), 1e-5) << c.tool << " at " << c.g;
  }
}

TEST_F(CanvasStrokeLoop, TheInvertedPenPaintsWithItsOwnToolAndRebuildsTheCopies) {
  LoggingTool eraser(&log, kToolEraser);
  canvas.SetInvertedPenTool(canvas_stroke_test::LoggingServices::TokenOf(&eraser));
  PenInverted = 1;
  ASSERT_EQ(kResultSuccess, Press(15));
  EXPECT_TRUE(tool.calls.empty());
  ASSERT_FALSE(eraser.calls.empty());
  EXPECT_EQ("copies 1", log.front());
  EXPECT_EQ("copies 0", log.back()) << "rebuilt for the current tool when the press ends";
}

TEST_F(CanvasStrokeLoop, APressDuringTheStrokesPumpIsIgnored) {
  int32_t nested = 0;
  app.hook = [&] {
    if (nested++ == 0) {
      int32_t nestedHandled = 0;
      EXPECT_EQ(kResultSuccess, canvas.OnLeftButtonDown(Point{5, 5}, &nestedHandled));
    }
  };
  ASSERT_EQ(kResultSuccess, Press(25));
  int32_t downs = 0;
  for (const auto& call : tool.calls) downs += call.what == "down" ? 1 : 0;
  EXPECT_EQ(1, downs);
}

TEST_F(CanvasStrokeLoop, PenPacketsCarryTheirPressureIntoTheTool) {
  ASSERT_TRUE(OpenPenDevice());
  const uint32_t t0 = plat::MillisecondClock();
  const float pressures[] = {0.0f, 200.0f, 400.0f, 600.0f, 800.0f};
  for (int32_t i = 0; i < 5; ++i) QueuePacket(11.0f + i, 21.0f, pressures[i], t0 + 10 * i);
  ASSERT_EQ(kResultSuccess, Press(45));
  ASSERT_GE(tool.calls.size(), 5u);
  // The pressure curve at its middle passes the device pressure on.
  EXPECT_NEAR(0.2f, tool.calls[2].sample.pressure, 1e-5);
  EXPECT_NEAR(0.6f, tool.calls[4].sample.pressure, 1e-5);
  EXPECT_FLOAT_EQ(11.0f, tool.calls[2].sample.x) << "the packet at 12, less the offset of the root";
}

// The tool's pressure setting and the user's bias preference bend pen
// pressure as they bend the mouse's and the tools' own bias curve.
TEST_F(CanvasStrokeLoop, TheToolsPressureSettingAndTheBiasPreferenceShapePenPressure) {
  ASSERT_TRUE(OpenPenDevice());
  struct HeavyTool : canvas_stroke_test::LoggingTool {
    using LoggingTool::LoggingTool;
    float GetSecondParameter() override { return 0.8f; }
  } heavy(&log, kToolOilPaint);
  canvas.currentTool = canvas_stroke_test::LoggingServices::TokenOf(&heavy);
  const uint32_t t0 = plat::MillisecondClock();
  for (int32_t i = 0; i < 5; ++i) QueuePacket(11.0f + i, 21.0f, 400.0f, t0 + 10 * i);
  ASSERT_EQ(kResultSuccess, Press(45));
  ASSERT_GE(heavy.calls.size(), 3u);
  // Midpoint 0.8 at the neutral bias: 2 x 0.8 x 0.4.
  EXPECT_NEAR(0.64f, heavy.calls[2].sample.pressure, 1e-4);
  // The preference the settings set is the one the tools' curve reads.
  SetPressureCurveBias(0.25f);
  EXPECT_NEAR(PressureCurveMidpoint(0.8f, 0.25f), BiasCurve(), 1e-5);
  SetPressureCurveBias(0.5f);
}

TEST_F(CanvasStrokeLoop, AnAutoAddedLayerIsRecordedAndKeptForAPaintingTool) {
  CLayerBase* layer = canvas.GetCurrentLayer();
  layer->autoAdded = 1;
  ASSERT_EQ(kResultSuccess, Press(5));
  EXPECT_EQ("record 9 0 0", log[0]);
  EXPECT_EQ("record commit", log[1]);
  EXPECT_EQ(0, layer->autoAdded);
}

TEST_F(CanvasStrokeLoop, HoverSamplesReachTheToolOutsideStrokesOnly) {
  host.cursor = [](uint32_t) { return Point{7, 9}; };
  int32_t moved = 0;
  EXPECT_EQ(kResultSuccess, canvas.OnPointerMove(Point{7, 9}, &moved));
  ASSERT_EQ(1u, tool.calls.size());
  EXPECT_EQ("hover", tool.calls[0].what);
  EXPECT_FLOAT_EQ(0.0f, tool.calls[0].sample.pressure) << "a mouse hovers without pressure";
  canvas.strokeActive = 1;
  EXPECT_EQ(kResultSuccess, canvas.OnPointerMove(Point{7, 9}, &moved));
  EXPECT_EQ(1u, tool.calls.size());
}

TEST_F(CanvasStrokeLoop, InjectedPressesAndMovesRunThroughTheViewsHandlers) {
  host.cursor = [](uint32_t) { return Point{12, 20}; };
  host.releaseAt = plat::MillisecondClock() + 15;
  // The press is answered as handled once the stroke is over.
  EXPECT_EQ(kResultHandled, canvas.HandleMessage(0xFF000017, nullptr, 0, 0, 1));
  ASSERT_FALSE(tool.calls.empty());
  EXPECT_EQ("down", tool.calls.front().what);
  EXPECT_FLOAT_EQ(12.0f, tool.calls.front().sample.x);
  EXPECT_EQ("end", tool.calls.back().what);
  EXPECT_EQ("bb FF000011 -1 -1", log.back());

  // A move is only injected with the parameter 1.
  tool.calls.clear();
  EXPECT_EQ(kResultSuccess, canvas.HandleMessage(0xFF001155, nullptr, 2, 0, 1));
  EXPECT_TRUE(tool.calls.empty());
  EXPECT_EQ(kResultSuccess, canvas.HandleMessage(0xFF001155, nullptr, 1, 0, 1));
  ASSERT_EQ(1u, tool.calls.size());
  EXPECT_EQ("hover", tool.calls[0].what);
}

TEST_F(CanvasStrokeLoop, AWheelZoomFeedsTheToolAHoverSampleAtThePointer) {
  host.cursor = [](uint32_t) { return Point{7, 9}; };
  int32_t handled = 0;
  ASSERT_EQ(kResultSuccess, canvas.OnWheel(nullptr, &handled, Point{7, 9}, 0, 120));
  ASSERT_EQ(1u, tool.calls.size());
  EXPECT_EQ("hover", tool.calls[0].what);
  // Scrolling moves nothing under the pointer's tool.
  GetCanvasViewSettings().wheelMode = 1;
  ASSERT_EQ(kResultSuccess, canvas.OnWheel(nullptr, &handled, Point{7, 9}, 0, 120));
  GetCanvasViewSettings().wheelMode = 0;
  EXPECT_EQ(1u, tool.calls.size());
}

// The transform tools' presses poll the gesture host: a pen whose button is
// already up again.
class ClickGestures final : public CCanvasGestureHost {
 public:
  int32_t BeginPenPress() override { return 1; }
};

class MenuGestures final : public CCanvasGestureHost {
 public:
  void ShowCanvasContextMenu() override { ++menus; }
  int32_t menus = 0;
};

TEST_F(CanvasStrokeLoop, SpaceWithTheLeftButtonIsTheRightButtonsViewGesture) {
  MenuGestures gestures;
  SetCanvasGestureHost(&gestures);
  plat::SetAsyncKeyDownForTesting(0x20, true);
  ASSERT_EQ(kResultSuccess, Press(20));
  plat::SetAsyncKeyDownForTesting(0x20, false);
  SetCanvasGestureHost(nullptr);
  EXPECT_EQ(1, gestures.menus) << "a click without movement opens the canvas's menu";
  EXPECT_TRUE(tool.calls.empty()) << "nothing is painted";
  EXPECT_EQ(1, canvas.pressAllowed);
}

// The text and sticker layers of their own subsystem, as far as the canvas's
// presses reach them: the sticker layer logs what its tool press is asked and
// answers dragResult.
class StandInSticker : public CLayer, public CStickerLayerOperations {
 public:
  explicit StandInSticker(Log* log) : log_(log) { layerType = kLayerTypeSticker; }
  int32_t GetStickerCount() override { return 0; }
  ResultCode BeginStickerTransform(int32_t) override { return kResultSuccess; }
  ResultCode RenderStickersAgain(vCProgress*) override { return kResultSuccess; }
  ResultCode DragWithTool(int32_t toolId) override {
    log_->push_back("sticker drag " + std::to_string(toolId));
    return dragResult;
  }
  ResultCode dragResult = kResultSuccess;

 private:
  Log* log_;
};

class StandInText : public CLayer {
 public:
  StandInText() { layerType = kLayerTypeText; }
};

class StandInLayers final : public CLayerKindFactory {
 public:
  explicit StandInLayers(Log* log) : log_(log) {}
  CLayer* NewTextLayer() override { return new StandInText(); }
  CLayer* NewStickerLayer() override { return sticker = new StandInSticker(log_); }
  StandInSticker* sticker = nullptr;

 private:
  Log* log_;
};

// A click of a transform tool whose target the test chooses.
class TargetGestures final : public CCanvasGestureHost {
 public:
  int32_t BeginPenPress() override { return 1; }
  int32_t GetTransformTarget(int32_t) override { return target; }
  int32_t target = kTransformTargetView;
};

// Makes a layer of the type above the first one and current.
void AddCurrentLayer(CCanvas& canvas, LayerType type) {
  ASSERT_EQ(kResultSuccess, canvas.layerManager.CreateLayer(1, type));
  canvas.layerManager.SetCurrentLayer(1);
  canvas.GetCurrentLayer()->autoAdded = 0;
}

TEST_F(CanvasStrokeLoop, TransformToolsOnTheViewHandTheirPressToAStickerLayerFirst) {
  StandInLayers factory(&log);
  SetLayerKindFactory(&factory);
  TargetGestures gestures;
  SetCanvasGestureHost(&gestures);
  AddCurrentLayer(canvas, kLayerTypeSticker);
  auto count = [&](const std::string& entry) { return std::count(log.begin(), log.end(), entry); };
  struct Case {
    int32_t tool;
    int32_t target;
    ResultCode dragged;
    int32_t asked;         // the sticker layer was asked
    ResultCode result;
    int32_t viewPresses;   // the tool's own press, bracketed
  };
  const Case cases[] = {
      {kToolRotate, kTransformTargetView, kResultHandled, 1, kResultSuccess, 0},
      {kToolZoom, kTransformTargetView, kResultHandled, 1, kResultSuccess, 0},
      {kToolRotate, kTransformTargetView, kResultSuccess, 1, kResultSuccess, 1},
      {kToolZoom, kTransformTargetView, kResultOutOfMemory, 1, kResultOutOfMemory, 0},
      {kToolRotate, kTransformTargetAllLayers, kResultHandled, 0, kResultSuccess, 1},
      {kToolZoom, 0, kResultHandled, 0, kResultSuccess, 1},
  };
  for (const Case& c : cases) {
    LoggingTool transform{&log, c.tool};
    canvas.currentTool = canvas_stroke_test::LoggingServices::TokenOf(&transform);
    gestures.target = c.target;
    factory.sticker->dragResult = c.dragged;
    log.clear();
    plat::ManualClock::Advance(200);
    EXPECT_EQ(c.result, Press(0)) << c.tool << " at " << c.target;
    EXPECT_EQ(c.asked, count("sticker drag " + std::to_string(c.tool))) << c.tool << " at " << c.target;
    EXPECT_EQ(2 * c.viewPresses, count("bb FF0010A0")) << c.tool << " at " << c.target;
    EXPECT_TRUE(transform.calls.empty());
  }
  canvas.currentTool = canvas_stroke_test::LoggingServices::TokenOf(&tool);
  SetCanvasGestureHost(nullptr);
  SetLayerKindFactory(nullptr);
}

TEST_F(CanvasStrokeLoop, TransformToolsOnEveryLayerLeaveATextLayersOwnPressOut) {
  StandInLayers factory(&log);
  SetLayerKindFactory(&factory);
  TargetGestures gestures;
  SetCanvasGestureHost(&gestures);
  AddCurrentLayer(canvas, kLayerTypeText);
  struct Case {
    int32_t tool;
    int32_t target;
    int32_t pressed;  // the text layer's own press ran
  };
  const Case cases[] = {
      {kToolRotate, kTransformTargetAllLayers, 0}, {kToolZoom, kTransformTargetAllLayers, 0},
      {kToolRotate, kTransformTargetView, 1},      {kToolZoom, 0, 1},
      {kToolOilPaint, kTransformTargetAllLayers, 1},
  };
  for (const Case& c : cases) {
    LoggingTool pressing{&log, c.tool};
    canvas.currentTool = canvas_stroke_test::LoggingServices::TokenOf(&pressing);
    gestures.target = c.target;
    log.clear();
    plat::ManualClock::Advance(200);
    Press(0);
    EXPECT_EQ(c.pressed, std::count(log.begin(), log.end(), "text press")) << c.tool << " at " << c.target;
  }
  canvas.currentTool = canvas_stroke_test::LoggingServices::TokenOf(&tool);
  SetCanvasGestureHost(nullptr);
  SetLayerKindFactory(nullptr);
}

TEST_F(CanvasStrokeLoop, TheSelectionToolsHoverHookRunsBeforeItsHoverSample) {
  LoggingTool selection{&log, kToolSelection};
  selection.mode = 2;
  canvas.currentTool = canvas_stroke_test::LoggingServices::TokenOf(&selection);
  struct Case {
    ResultCode hooked;
    ResultCode result;
    size_t hovers;
  };
  for (const Case& c : {Case{kResultSuccess, kResultSuccess, 1}, Case{kResultHandled, kResultSuccess, 0},
                        Case{kResultBadParameter, kResultBadParameter, 0}}) {
    selection.hoverHookResult = c.hooked;
    selection.calls.clear();
    log.clear();
    int32_t moved = 0;
    EXPECT_EQ(c.result, canvas.OnPointerMove(Point{7, 9}, &moved)) << c.hooked;
    EXPECT_EQ((Log{"hover hook"}), log) << c.hooked;
    EXPECT_EQ(c.hovers, selection.calls.size()) << c.hooked;
  }
  // Only the selection tool has the hook.
  canvas.currentTool = canvas_stroke_test::LoggingServices::TokenOf(&tool);
  log.clear();
  int32_t moved = 0;
  EXPECT_EQ(kResultSuccess, canvas.OnPointerMove(Point{7, 9}, &moved));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(1u, tool.calls.size());
}

// The root backdrop with redraws waiting until its first flush.
class PendingRedrawHost final : public CCanvasViewHost {
 public:
  int32_t FlushPendingRedraw() override {
    ++flushes;
    const int32_t had = pending;
    pending = 0;
    return had;
  }
  int32_t pending = 1;
  int32_t flushes = 0;
};

TEST_F(CanvasStrokeLoop, APressOnAPictureWithRedrawsPendingOnlyFlushesThem) {
  PendingRedrawHost root;
  SetCanvasViewHost(&root);
  EXPECT_EQ(kResultSuccess, Press(30));
  EXPECT_EQ(1, root.flushes);
  EXPECT_EQ(1, handled);
  EXPECT_TRUE(log.empty()) << "nothing painted, nothing recorded";
  EXPECT_EQ(0, IsCanvasPressInProgress());
  plat::ManualClock::Advance(200);
  EXPECT_EQ(kResultSuccess, Press(30));
  EXPECT_FALSE(tool.calls.empty()) << "the next press paints";
  SetCanvasViewHost(&view.host);
}

TEST_F(CanvasStrokeLoop, TheMoveToolTransformsThePaintedLayerUnderItAndElseDragsTheView) {
  ClickGestures gestures;
  SetCanvasGestureHost(&gestures);
  LoggingTool move{&log, kToolMove};
  move.mode = 1;  // every layer: the one hit becomes current
  canvas.currentTool = canvas_stroke_test::LoggingServices::TokenOf(&move);
  ASSERT_EQ(kResultSuccess, canvas.layerManager.AddLayer(1, 0, kLayerTypePaint, 1, 0));
  {
    const Rect spot{20, 20, 21, 21};
    CPaintCellNav nav(AsPaintLayer(canvas.layerManager.GetLayer(0))->GetCells(), &spot);
    CPaintCell cell{};
    cell.colour = 0xFF102030;
    nav.FillCells(&cell);
  }
  auto count = [&](const std::string& entry) { return std::count(log.begin(), log.end(), entry); };

  struct Case {
    Point at;
    int32_t picked;   // 0xFF001004 sent for the layer hit
    int32_t presses;  // transform-tool presses, each bracketed
  };
  // On paint: the layer is picked, then the press drags its preview. Beside
  // all paint: the press drags the view, and its click finds no layer, which
  // ends the press.
  for (const Case& c : {Case{Point{20, 20}, 1, 1}, Case{Point{60, 30}, 0, 1}}) {
    log.clear();
    host.cursor = [&c](uint32_t) { return c.at; };
    ASSERT_EQ(kResultSuccess, Press(0));
    EXPECT_EQ(c.picked, count("bb FF001004")) << c.at.x;
    EXPECT_EQ(2 * c.presses, count("bb FF0010A0")) << c.at.x;
    EXPECT_TRUE(move.calls.empty()) << "the move tool never paints";
  }
  SetCanvasGestureHost(nullptr);
}

}  // namespace

namespace {

TEST_F(CanvasStrokeLoop, APressHoldsThePointerOnTheMainWindowAndLeavesItActive) {
  auto* main = new CAppWindow;
  SetMainWindow(main);
  ASSERT_EQ(main->Create(100, 100, vCString(u"Main"), 0), 1);
  auto* palette = new CAppWindow;
  ASSERT_EQ(palette->Create(40, 40, vCString(u"Palette"), 0), 1);
  plat::ActivateNativeWindow(palette->GetWindowHandle());
  plat::ResetCaptureReleaseCount();
  plat::WindowHandle held = nullptr;
  app.hook = [&held] {
    if (held == nullptr) held = plat::CaptureWindow();
  };
  ASSERT_EQ(kResultSuccess, Press(25));
  EXPECT_EQ(main->GetWindowHandle(), held);
  EXPECT_EQ(1, plat::CaptureReleaseCount());
  EXPECT_EQ(main->GetWindowHandle(), plat::ActiveNativeWindow());
  palette->Destroy();
  main->Destroy();
  SetMainWindow(nullptr);
}

}  // namespace
