/*
 * Drives the canvas's view gestures and transform tools without a window, by replaying scripted
 * pointer and key states. A test lays out frames, calls one canvas method, and the loop inside it
 * moves to the next frame with each pump step until the buttons read as released. The fixture
 * registers fakes for the hosts, the backbone and the UI manager, and the fake backbone hands zoom
 * and rotation messages back to the canvas. Results are read from the canvas, the moves the
 * updater was asked for, the messages received and a log of host calls. The registrations are
 * global, so each test has to leave them cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_gesture_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/canvas/highlight_overlays.h"
#include "app/canvas/renderer.h"

namespace {

using view_test::FakeHost;
using view_test::FakeUpdater;
using view_test::FakeViewWidget;
using view_test::RecordingTarget;

// One state of the pointer and the keys; the loops see the next one after
// each pump step, and every button up once the script has run out.
struct Frame {
  // The tests fill these fields by position, so their order matters: {{200, 200}, 1, 0, 1} is the
  // right button held together with Ctrl.
  Point p;
  int32_t right = 0;
  int32_t pen = 0;
  int32_t ctrl = 0;
  int32_t shift = 0;
  int32_t alt = 0;
};

// The state changes only in PumpStep, so all reads within one pass of a loop agree with each
// other. The calls string logs the host calls in order, each followed by a space.
class ScriptedInput : public CCanvasGestureHost {
 public:
  // Unlike the buttons, the pointer outlasts the script: it stays at the last frame, which is
  // where a release is seen.
  int32_t GetCursorPosition(Point* p) override {
    *p = Current().p;
    return 1;
  }
  int32_t IsSecondaryButtonDown() override { return Live() ? Current().right : 0; }
  int32_t IsPenButtonDown() override { return Live() ? Current().pen : 0; }
  int32_t IsControlDown() override { return Live() ? Current().ctrl : 0; }
  int32_t IsShiftDown() override { return Live() ? Current().shift : 0; }
  int32_t IsAltDown() override { return Live() ? Current().alt : 0; }
  ResultCode PumpStep() override {
    ++at;
    return kResultSuccess;
  }
  // Zero here makes the transform tools give up before their loop.
  int32_t BeginPenPress() override { return tablet; }
  void PushModal(CCanvasViewWidget*) override { calls += "push "; }
  void PopModal(CCanvasViewWidget*) override { calls += "pop "; }
  void ShowCanvasContextMenu() override { calls += "menu "; }
  int32_t IsScriptPlaying() override { return playing; }
  void WriteCanvasXForm(CCanvas*) override { calls += "script "; }
  void GetTouchSwitches(int32_t* z, int32_t* r, int32_t* p) override {
    *z = touchZoom;
    *r = 1;
    *p = 1;
  }
  int32_t GetTransformTarget(int32_t) override { return target; }

  bool Live() const { return at < frames.size(); }
  // Stops at the last frame when at has run past the end. It needs at least one frame, which the
  // default value below provides.
  const Frame& Current() const { return frames[std::min(at, frames.size() - 1)]; }

  std::vector<Frame> frames{Frame{}};
  size_t at = 0;
  int32_t tablet = 1;
  int32_t playing = 0;
  int32_t touchZoom = 1;
  // The view itself; tests that work on a layer set another value.
  int32_t target = -2;
  std::string calls;
};

// Records what it is sent and applies the view's zoom, turn and fit to the
// canvas, as the application's backbone hands them on.
class Backbone : public RecordingTarget {
 public:
  // Recorded first, then handed back. The gestures that only send a zoom depend on this: without
  // it the canvas would keep its old one. While canvas is null the message is just recorded.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    RecordingTarget::HandleMessage(message, sender, low, high, set);
    if (canvas != nullptr && (message == kMessageCanvasZoom || message == 0xFF00106C)) {
      return canvas->HandleMessage(message, sender, low, high, 1);
    }
    return kResultSuccess;
  }
  int32_t Count(uint32_t message) const {
    int32_t n = 0;
    for (const auto& r : received) n += r.message == message ? 1 : 0;
    return n;
  }
  // The ends in the order they came, 0 for an opened and 1 for a closed change, so a proper pair
  // reads {0, 1}.
  std::vector<int32_t> Brackets() const {
    std::vector<int32_t> ends;
    for (const auto& r : received) {
      if (r.message == kMessageViewChangeBracket) ends.push_back(r.low);
    }
    return ends;
  }
  CCanvas* canvas = nullptr;
};

class GestureTest : public ::testing::Test {
 protected:
  // The hosts and targets are registered before the canvas is set up. The backbone learns of the
  // canvas only afterwards, and the record is emptied last, so messages from the set-up neither
  // act on the canvas nor count in a test.
  void SetUp() override {
    SetCanvasViewHost(&host_);
    SetCanvasGestureHost(&input_);
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    canvas_.viewUpdater = &updater_;
    CProjectInfo project;
    project.width = 300;
    project.height = 200;
    ASSERT_EQ(kResultSuccess, canvas_.SetUp(project));
    ASSERT_EQ(kResultSuccess, canvas_.InitView(&widget_));
    backbone_.canvas = &canvas_;
    backbone_.received.clear();
  }
  // The fakes are members of the fixture and die with it, so the global pointers to them are
  // cleared. The wheel mode is global too and would carry over into the next test.
  void TearDown() override {
    GetCanvasViewSettings().wheelMode = 0;
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
    SetCanvasGestureHost(nullptr);
    SetCanvasViewHost(nullptr);
  }
  // The transform tools working on layers through the renderer's pending
  // transform (the tool is only compared, never called).
  void TransformThrough(CTN3Renderer& renderer, int32_t toolId, int32_t target) {
    // The renderer belongs to the test, which has to set this back to null before it goes out of
    // scope.
    SetProgramRenderer(&renderer);
    host_.tool = reinterpret_cast<CToolBase*>(&renderer);
    host_.toolId = toolId;
    input_.target = target;
  }
  // The first frame is the state at the press, read before the loop; the last one normally has the
  // buttons up.
  void Script(std::vector<Frame> frames) {
    input_.frames = std::move(frames);
    input_.at = 0;
  }

  FakeHost host_;
  ScriptedInput input_;
  Backbone backbone_;
  RecordingTarget ui_;
  FakeViewWidget widget_;
  FakeUpdater updater_;
  CCanvas canvas_;
};

TEST_F(GestureTest, RightClickOpensTheMenuAndNinePixelsPan) {
  host_.mainView = &widget_;  // the release is over the pressed widget
  // Moves 4 across and 8 down. Eight is not over the limit, so this stays a click.
  Script({{{100, 100}, 1}, {{104, 108}, 1}, {{104, 108}}});
  ASSERT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  // The modal state is popped before the menu opens.
  EXPECT_EQ("push pop menu ", input_.calls);
  EXPECT_TRUE(updater_.moves.empty());
  EXPECT_TRUE(backbone_.Brackets().empty());
  EXPECT_EQ(0, canvas_.busy);

  input_.calls.clear();
  const Rect before = canvas_.viewRect;
  Script({{{100, 100}, 1}, {{109, 100}, 1}, {{109, 100}}});
  ASSERT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  ASSERT_EQ(1u, updater_.moves.size());
  EXPECT_EQ(before.left + 9, updater_.moves[0].x);
  EXPECT_EQ(before.top, updater_.moves[0].y);
  EXPECT_EQ((std::vector<int32_t>{0, 1}), backbone_.Brackets());
  // The view transform is written while the modal state is still in place.
  EXPECT_EQ("push script pop ", input_.calls);  // no menu after a drag
}

TEST_F(GestureTest, RightDragWithCtrlZoomsByTheHorizontalMovement) {
  Script({{{200, 200}, 1, 0, 1}, {{300, 200}, 1, 0, 1}, {{400, 200}, 1, 0, 1}, {{400, 200}}});
  ASSERT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  // Two steps of 100 pixels, each in proportion to the zoom it finds: 1 * 1.4 = 1.4, then 1.4 *
  // 1.4 = 1.96.
  EXPECT_NEAR(1.96f, canvas_.zoom, 1e-5);
  EXPECT_EQ(2, backbone_.Count(kMessageCanvasZoom));

  canvas_.SetZoom(1.0f);
  Script({{{400, 200}, 1, 0, 1}, {{100, 200}, 1, 0, 1}, {{100, 200}}});
  ASSERT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  // 300 pixels to the left would give 1 - 1.2 = -0.2, which the clamp raises to the lower limit.
  EXPECT_FLOAT_EQ(0.01f, canvas_.zoom);
}

TEST_F(GestureTest, RightDragWithAltTurnsTheView) {
  const Point c{(canvas_.viewRect.left + canvas_.viewRect.right) / 2,
                (canvas_.viewRect.top + canvas_.viewRect.bottom) / 2};
  // A quarter turn about the view's centre, clockwise on the screen.
  Script({{{c.x + 100, c.y}, 1, 0, 0, 0, 1}, {{c.x, c.y + 100}, 1, 0, 0, 0, 1}, {{c.x, c.y + 100}}});
  ASSERT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  // The angle about the centre goes from 0 to pi / 2, a quarter of a circle, as y grows downwards.
  EXPECT_NEAR(0.25f, canvas_.rotation, 1e-4);
}

TEST_F(GestureTest, PlayingScriptsAndBlockedPressesLeaveTheViewAlone) {
  input_.playing = 1;
  Script({{{100, 100}, 1}, {{200, 100}, 1}});
  int32_t handled = 0;
  EXPECT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  EXPECT_EQ(kResultSuccess, canvas_.OnWheel(&widget_, &handled, Point{0, 0}, 0, 120));
  EXPECT_EQ(kResultSuccess, canvas_.OnMiddleButtonDown());
  EXPECT_TRUE(backbone_.received.empty());
  // The wheel leaves the flag alone while a script plays, so the event does not count as handled.
  EXPECT_EQ(0, handled);
  input_.playing = 0;
  // This blocks the right press only; the middle button still asks for the fit below.
  canvas_.pressAllowed = 0;
  EXPECT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  EXPECT_EQ("", input_.calls);
  EXPECT_EQ(kResultSuccess, canvas_.OnMiddleButtonDown());
  EXPECT_EQ(1, backbone_.Count(0xFF001073));
}

TEST_F(GestureTest, WheelZoomsByTwelvePercentANotchOrScrollsAThird) {
  int32_t handled = 0;
  ASSERT_EQ(kResultSuccess, canvas_.OnWheel(&widget_, &handled, Point{10, 10}, 0, 120));
  EXPECT_FLOAT_EQ(0.88f, canvas_.zoom);
  ASSERT_EQ(kResultSuccess, canvas_.OnWheel(&widget_, &handled, Point{10, 10}, 0, 120));
  // The second notch takes 12 percent off 0.88, not off 1.
  EXPECT_NEAR(0.7744f, canvas_.zoom, 1e-6);
  EXPECT_EQ(1, handled);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1}), backbone_.Brackets());
  // The backdrop is held and let go once per notch.
  EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 0}), host_.holds);

  GetCanvasViewSettings().wheelMode = 1;
  const Rect before = canvas_.viewRect;
  ASSERT_EQ(kResultSuccess, canvas_.OnWheel(&widget_, &handled, Point{10, 10}, 0, -120));
  EXPECT_NEAR(0.7744f, canvas_.zoom, 1e-6);
  // A delta of -120 gives a third of -40, and the rectangle moves by its opposite, 40 down. The
  // zoom stays, as Ctrl is not held.
  EXPECT_EQ(before.top + 40, canvas_.viewRect.top);
  EXPECT_EQ(before.left, canvas_.viewRect.left);
}

// The backbone's highlight overlay, the only service these gestures ask for.
class HighlightServices final : public CCanvasDocumentServices {
 public:
  CCanvasUndoSnapshots* GetFrontUndo() override { return nullptr; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return nullptr; }
  CCanvasHighlightOverlayManager* GetHighlightManager() override { return highlight; }
  CCanvasHighlightOverlayManager* highlight = nullptr;
};

TEST_F(GestureTest, APanWipesAShownSpotlightAndDrawsItWhereItLands) {
  CCanvasHighlightOverlayManager highlight;
  highlight.canvas = &canvas_;
  HighlightServices services;
  services.highlight = &highlight;
  SetCanvasDocumentServices(&services);
  // The same pan without and then with the spotlight, so the areas drawn in the second round can
  // only come from the spotlight.
  for (const int32_t shown : {0, 1}) {
    if (shown != 0) {
      ASSERT_EQ(kResultSuccess, highlight.StartHighlight(30.0f, 0xFFFF0000u, 0, 100.0f, 80.0f));
      ASSERT_EQ(kResultSuccess, highlight.TickFade());
      ASSERT_NE(0, highlight.IsActive());
    }
    widget_.rects.clear();
    Script({{{100, 100}, 1}, {{120, 100}, 1}, {{120, 100}}});
    ASSERT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
    // The moves are not cleared between the rounds, so there is one after the first and two after
    // the second.
    ASSERT_EQ(static_cast<size_t>(1 + shown), updater_.moves.size());
    if (shown == 0) {
      EXPECT_TRUE(widget_.rects.empty());
    } else {
      // The same ring before and after the step: an even number of areas.
      EXPECT_FALSE(widget_.rects.empty());
      EXPECT_EQ(0u, widget_.rects.size() % 2);
    }
  }
  // The services live in this test, so they are unregistered before they go out of scope.
  SetCanvasDocumentServices(nullptr);
}

// Covers a zoom between two rungs, one on a rung, and both ends of the ladder, where the zoom has
// to stay as it is.
TEST_F(GestureTest, ZoomStepClimbsTheLadder) {
  struct Case {
    float from;
    int32_t in;
    float to;
  };
  const Case cases[] = {{0.3f, 1, 0.5f}, {0.3f, 0, 0.25f}, {8.0f, 1, 8.0f},  {0.01f, 0, 0.01f},
                        {1.0f, 1, 2.0f}, {1.0f, 0, 0.75f}, {7.5f, 1, 8.0f}, {0.015f, 0, 0.01f}};
  for (const Case& c : cases) {
    canvas_.SetZoom(c.from);
    backbone_.received.clear();
    ASSERT_EQ(kResultSuccess, canvas_.ZoomStep(c.in));
    EXPECT_FLOAT_EQ(c.to, canvas_.zoom) << c.from << " " << c.in;
    // Where the zoom cannot change there is no bracket at all; otherwise there is one pair.
    EXPECT_EQ(c.from == c.to ? 0 : 2, static_cast<int32_t>(backbone_.Brackets().size()));
  }
  // The zoom commands reach it through the canvas's messages.
  canvas_.SetZoom(1.0f);
  // The first message steps in and the second steps out again, so the zoom comes back to 1.
  ASSERT_EQ(kResultSuccess, canvas_.HandleMessage(0xFF000027, nullptr, 0, 0, 1));
  EXPECT_FLOAT_EQ(2.0f, canvas_.zoom);
  ASSERT_EQ(kResultSuccess, canvas_.HandleMessage(0xFF000026, nullptr, 0, 0, 1));
  EXPECT_FLOAT_EQ(1.0f, canvas_.zoom);
}

TEST_F(GestureTest, MoveToolClickAndViewDrag) {
  Script({{{50, 50}, 0, 1}, {{52, 52}, 0, 1}, {{52, 52}}});
  EXPECT_EQ(kResultHandled, canvas_.PressMoveTool(nullptr));  // under 4 pixels: a click
  EXPECT_TRUE(updater_.moves.empty());
  // A click of the tool still opens and closes the bracket, unlike a right click.
  EXPECT_EQ((std::vector<int32_t>{0, 1}), backbone_.Brackets());

  const Rect before = canvas_.viewRect;
  Script({{{50, 50}, 0, 1}, {{60, 55}, 0, 1}, {{60, 55}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressMoveTool(nullptr));
  ASSERT_EQ(1u, updater_.moves.size());
  EXPECT_EQ(before.left + 10, updater_.moves[0].x);
  EXPECT_EQ(before.top + 5, updater_.moves[0].y);

  input_.tablet = 0;  // no tablet manager: nothing happens
  backbone_.received.clear();
  // Nothing moved, so the answer is the same as for a click.
  EXPECT_EQ(kResultHandled, canvas_.PressMoveTool(nullptr));
  EXPECT_TRUE(backbone_.received.empty());
}

TEST_F(GestureTest, MoveToolWithShiftMovesALayerAlongOneAxis) {
  CTN3Renderer renderer;
  TransformThrough(renderer, kToolIdMove, 0);
  // A zoom other than 1 shows whether the offset is counted in canvas cells or in view pixels.
  canvas_.SetZoom(0.5f);
  Script({{{50, 50}, 0, 1, 0, 1}, {{80, 60}, 0, 1, 0, 1}, {{80, 60}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressMoveTool(host_.tool));
  EXPECT_FLOAT_EQ(60.0f, renderer.dynamicRenderer.record.offsetX);  // 30 view pixels at zoom 0.5
  EXPECT_FLOAT_EQ(0.0f, renderer.dynamicRenderer.record.offsetY);
  EXPECT_EQ(0, renderer.dynamicRenderer.layerIndex);

  // A layer locked in place refuses, with the notice to the UI manager.
  canvas_.layerManager.GetLayer(0)->preservePosition = 1;
  ui_.received.clear();
  Script({{{50, 50}, 0, 1}, {{90, 50}, 0, 1}, {{90, 50}}});
  // The result is not checked here, since a refusal passes on whatever the UI manager answered to
  // the notice.
  canvas_.PressMoveTool(host_.tool);
  ASSERT_FALSE(ui_.received.empty());
  EXPECT_EQ(kMessageLayerLocked, ui_.received[0].message);
  // Still the offset from the first drag: the refusal comes before the record is changed.
  EXPECT_FLOAT_EQ(60.0f, renderer.dynamicRenderer.record.offsetX);
  SetProgramRenderer(nullptr);
}

TEST_F(GestureTest, TransformToolsCountFromThePressEvenWhenThePointerHasMovedOn) {
  // The program reaches the press late: the pointer has moved on by then and
  // stays there. The turn takes the angle from the press, and the move the
  // distance.
  const Point c{(canvas_.viewRect.left + canvas_.viewRect.right) / 2,
                (canvas_.viewRect.top + canvas_.viewRect.bottom) / 2};
  const Point right{c.x + 100, c.y};
  // The pointer is already at its end in the first frame and never moves during the loop. The step
  // still happens, because the loop compares it with the press handed in, 100 pixels to the right
  // of the centre.
  Script({{{c.x, c.y + 100}, 0, 1}, {{c.x, c.y + 100}, 0, 1}, {{c.x, c.y + 100}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressRotateTool(nullptr, &right));
  EXPECT_NEAR(0.25f, canvas_.rotation, 1e-4);
  canvas_.SetRotation(0.0f);

  CTN3Renderer renderer;
  TransformThrough(renderer, kToolIdMove, 0);
  canvas_.SetZoom(0.5f);
  const Point press{50, 50};
  Script({{{80, 50}, 0, 1}, {{80, 50}, 0, 1}, {{80, 50}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressMoveTool(host_.tool, &press));
  EXPECT_FLOAT_EQ(60.0f, renderer.dynamicRenderer.record.offsetX);  // 30 view pixels at zoom 0.5
  EXPECT_FLOAT_EQ(0.0f, renderer.dynamicRenderer.record.offsetY);
  SetProgramRenderer(nullptr);
}

TEST_F(GestureTest, TurnsAreAboutTheViewsCentreWhereverTheViewSitsInTheWindow) {
  // The pointer is polled in the root widget's coordinates; the view sits
  // 60 by 40 pixels into it, so its centre is there too. A quarter turn
  // around that centre turns the view a quarter, by the tool and by the
  // right drag with Alt alike.
  widget_.rootOffset = Point{60, 40};
  const Point c{(canvas_.viewRect.left + canvas_.viewRect.right) / 2 + 60,
                (canvas_.viewRect.top + canvas_.viewRect.bottom) / 2 + 40};
  Script({{{c.x + 100, c.y}, 0, 1}, {{c.x, c.y + 100}, 0, 1}, {{c.x, c.y + 100}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressRotateTool(nullptr));
  // With a pivot left at the view's own centre, 60 by 40 pixels off, the same drag would give only
  // about 0.147 of a turn.
  EXPECT_NEAR(0.25f, canvas_.rotation, 1e-4);

  canvas_.SetRotation(0.0f);
  Script({{{c.x + 100, c.y}, 1, 0, 0, 0, 1}, {{c.x, c.y + 100}, 1, 0, 0, 0, 1}, {{c.x, c.y + 100}}});
  EXPECT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  EXPECT_NEAR(0.25f, canvas_.rotation, 1e-4);
}

TEST_F(GestureTest, ZoomToolScalesTheViewOrTheLayer) {
  Script({{{50, 50}, 0, 1}, {{150, 50}, 0, 1}, {{150, 50}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressZoomTool(nullptr));
  // 100 pixels to the right in one step: 1 + 100 * 0.004.
  EXPECT_NEAR(1.4f, canvas_.zoom, 1e-5);

  CTN3Renderer renderer;
  // Target -1 is not the view, so the drag goes to the renderer's record, and being negative it
  // passes the lock check.
  TransformThrough(renderer, 4912, -1);
  // Back to 1, so that the 200 pixels below are also 200 canvas cells.
  canvas_.SetZoom(1.0f);
  Script({{{50, 50}, 0, 1}, {{250, 50}, 0, 1}, {{250, 50}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressZoomTool(host_.tool));
  EXPECT_FLOAT_EQ(1.2f, renderer.dynamicRenderer.record.scaleX);  // 200 pixels: + 0.2
  EXPECT_FLOAT_EQ(1.2f, renderer.dynamicRenderer.record.scaleY);
  SetProgramRenderer(nullptr);
}

TEST_F(GestureTest, TouchGestureZoomsTurnsAndPansInOneBracket) {
  TouchGestureRecord g;
  ASSERT_EQ(kResultSuccess, canvas_.OnTouchGesture(g, 0));
  EXPECT_EQ(1, canvas_.busy);
  const Rect before = canvas_.viewRect;
  g.translationX = 10.4f;
  ASSERT_EQ(kResultSuccess, canvas_.OnTouchGesture(g, 1));
  // 10.4 is rounded to whole pixels.
  EXPECT_EQ(before.left + 10, canvas_.viewRect.left);
  g.scale = 2.0f;
  g.rotation = 0.25f;
  // The translation is the same as in the last call, so this one only zooms and turns, then ends
  // the gesture.
  ASSERT_EQ(kResultSuccess, canvas_.OnTouchGesture(g, 2));
  EXPECT_FLOAT_EQ(2.0f, canvas_.zoom);
  // The touch rotation is subtracted: 0 - 0.25, wrapped to 0.75.
  EXPECT_FLOAT_EQ(0.75f, canvas_.rotation);
  EXPECT_EQ(0, canvas_.busy);
  // One pair for the whole gesture; the step in the middle sends none.
  EXPECT_EQ((std::vector<int32_t>{0, 1}), backbone_.Brackets());

  // With touch zooming switched off the pinch leaves the zoom.
  input_.touchZoom = 0;
  g = TouchGestureRecord{};
  ASSERT_EQ(kResultSuccess, canvas_.OnTouchGesture(g, 0));
  g.scale = 3.0f;
  // Ends straight after the start, without a step between. The scale of 3 is replaced by 1, so the
  // zoom of 2 from the first gesture remains.
  ASSERT_EQ(kResultSuccess, canvas_.OnTouchGesture(g, 2));
  EXPECT_FLOAT_EQ(2.0f, canvas_.zoom);
}

TEST_F(GestureTest, ReplayedViewTransformIsNormalised) {
  ASSERT_EQ(kResultSuccess, canvas_.SetViewTransform(-0.25f, 20.0f, Vec2{-10.4f, 30.6f}));
  // A quarter turn backwards is stored as three quarters forwards.
  EXPECT_FLOAT_EQ(0.75f, canvas_.rotation);
  EXPECT_FLOAT_EQ(10.0f, canvas_.zoom);
  EXPECT_EQ((std::vector<int32_t>{0, 1}), backbone_.Brackets());
  // The UI manager gets just two messages, the zoom and then the rotation.
  ASSERT_EQ(2u, ui_.received.size());
  EXPECT_EQ(kMessageCanvasZoom, ui_.received[0].message);
  ASSERT_EQ(kResultSuccess, canvas_.SetViewTransform(2.5f, 0.01f, Vec2{0.0f, 0.0f}));
  // Whole turns are dropped, 2.5 to 0.5, and the scale of 0.01 is raised to the lower limit of
  // 0.1.
  EXPECT_FLOAT_EQ(0.5f, canvas_.rotation);
  EXPECT_FLOAT_EQ(0.1f, canvas_.zoom);
}

TEST_F(GestureTest, RotateToolTurnsTheViewOrALayerInFifteenDegreeSteps) {
  const Point c{(canvas_.viewRect.left + canvas_.viewRect.right) / 2,
                (canvas_.viewRect.top + canvas_.viewRect.bottom) / 2};
  Script({{{c.x + 100, c.y}, 0, 1}, {{c.x, c.y + 100}, 0, 1}, {{c.x, c.y + 100}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressRotateTool(nullptr));
  EXPECT_NEAR(0.25f, canvas_.rotation, 1e-4);

  canvas_.SetRotation(0.0f);
  CTN3Renderer renderer;
  TransformThrough(renderer, 4911, -1);
  // A little over a twelfth of a turn against the record's angle, with Shift.
  Script({{{c.x + 100, c.y}, 0, 1, 0, 1}, {{c.x + 100, c.y + 60}, 0, 1, 0, 1}, {{c.x + 100, c.y + 60}}});
  EXPECT_EQ(kResultSuccess, canvas_.PressRotateTool(host_.tool));
  // The pointer goes from 0 to atan(60 / 100), about 0.086 of a turn or 2.06 steps of 1/24. That
  // rounds to 2, and the sign is turned round because the record's angle runs against the
  // pointer's.
  EXPECT_FLOAT_EQ(-2.0f / 24.0f, renderer.dynamicRenderer.record.rotation);
  // Turning a layer leaves the view's own rotation alone.
  EXPECT_EQ(0.0f, canvas_.rotation);
  SetProgramRenderer(nullptr);
}

TEST(StickerPlacement, InitPlacementRecordGivesTheDefaults) {
  StickerPlacementRecord record;
  // Filled with a value that is no default, so a word the function fails to write shows up, and
  // the one it has to keep can be recognised.
  for (uint32_t& w : record.words) w = 0xABCDEF01u;
  InitPlacementRecord(&record);
  const uint32_t expected[22] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0x3F800000u, 0, 0x3F800000u, 0, 0, 0,
                                 0x3F800000u, 0x80000000u, 0x40800000u, 2, 2, 0xABCDEF01u, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 22; ++i) EXPECT_EQ(expected[i], record.words[i]) << "word " << i + 1;
}

// Derives from both the layer and the sticker operations, so the dynamic_cast in the right press
// finds them. It reports sticker 3 at any point with x of zero or more, and marks word 2 to show
// that the layer had its turn at the record.
class StickerLayer : public CLayer, public CStickerLayerOperations {
 public:
  StickerLayer() { layerType = kLayerTypeSticker; }
  int32_t GetStickerCount() override { return 1; }
  ResultCode BeginStickerTransform(int32_t) override { return kResultSuccess; }
  ResultCode RenderStickersAgain(vCProgress*) override { return kResultSuccess; }
  int32_t FindStickerAt(Vec2 point) override { return point.x >= 0.0f ? 3 : -1; }
  void FillStickerPlacement(int32_t, StickerPlacementRecord* record) override { record->words[2] = 77; }
};

class StickerFactory : public CLayerKindFactory {
 public:
  CLayer* NewTextLayer() override { return new CLayer(); }
  CLayer* NewStickerLayer() override { return new StickerLayer(); }
};

// Keeps the placement record the backbone is sent.
class PlacementBackbone : public Backbone {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    // Copied while the message is handled, because the sender's record is gone after the call.
    if (message == 0xFF001101) placed = *PointerFromParam<StickerPlacementRecord>(low, high);
    return Backbone::HandleMessage(message, sender, low, high, set);
  }
  StickerPlacementRecord placed;
};

TEST_F(GestureTest, RightPressOnAStickerHandsItToThePlacement) {
  StickerFactory factory;
  SetLayerKindFactory(&factory);
  PlacementBackbone backbone;
  // Takes the place of the fixture's backbone. Its canvas stays null, so it records without
  // handing anything back.
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, canvas_.layerManager.CreateLayer(1, kLayerTypeSticker));
  canvas_.layerManager.SetCurrentLayer(1);
  // Five pixels inside the view's corner, so the point has a positive x on the canvas and hits the
  // sticker.
  Script({{{canvas_.viewRect.left + 5, canvas_.viewRect.top + 5}, 1}});
  ASSERT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  EXPECT_EQ(1u, backbone.placed.words[0]);
  EXPECT_EQ(3u, backbone.placed.words[1]);
  EXPECT_EQ(77u, backbone.placed.words[2]);
  EXPECT_EQ("", input_.calls);  // no drag loop

  // Locked, the same press sends one notice to the UI manager and no placement.
  canvas_.layerManager.GetLayer(1)->lockAll = 1;
  ui_.received.clear();
  ASSERT_EQ(kResultSuccess, canvas_.OnRightButtonDown());
  ASSERT_EQ(1u, ui_.received.size());
  EXPECT_EQ(kMessageLayerLocked, ui_.received[0].message);
  // The fixture's backbone comes back before the local one goes out of scope, and the factory is
  // unregistered for the same reason.
  SetGlobalBackbone(&backbone_);
  SetLayerKindFactory(nullptr);
}

}  // namespace
