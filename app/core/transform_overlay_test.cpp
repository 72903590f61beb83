// The transform overlay over a 200 by 100 canvas shown 1:1: its sessions and
// their phases as a recording client hears them, the drags on each handle,
// the numeric edits, keys and wheel, the context menu, the colour and the
// cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_gesture_services.h"
#include "app/canvas/canvas_view_services.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/core/transform_overlay.h"
#include "app/document/document.h"
#include "app/tools/transform/transform_tools.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// The backbone and the UI manager: what they were sent, and the current tool.
class Receiver : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF00003Bu && set == 0) {
      *PointerFromParam<int32_t>(low, high) = toolId;
      return kResultSuccess;
    }
    if (set == 1) sent.emplace_back(message, low);
    if (message == 0xFF000039u && set == 1) toolId = low;
    return kResultSuccess;
  }
  std::vector<uint32_t> Messages(uint32_t message) const {
    std::vector<uint32_t> values;
    for (const auto& [m, value] : sent)
      if (m == message) values.push_back(static_cast<uint32_t>(value));
    return values;
  }
  std::vector<std::pair<uint32_t, int32_t>> sent;
  int32_t toolId = 4901;
};

struct Client {
  std::vector<int32_t> phases;
  std::vector<TransformState> states;
  // Set to move the object right by this much inside its phase 3.
  float nudge = 0.0f;
};

ResultCode Record(void* client, int32_t, int32_t, TransformState* state, int32_t phase) {
  auto* c = static_cast<Client*>(client);
  c->phases.push_back(phase);
  c->states.push_back(*state);
  if (phase == kTransformPhaseChanged && c->nudge != 0.0f) {
    state->translation.x += c->nudge;
    c->nudge = 0.0f;
  }
  return kResultSuccess;
}

class TransformOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ManualClock::Reset();
    plat::ResetInputStateForTesting();
    SetGlobalBackbone(&backbone);
    SetGlobalUIManager(&ui);
    ASSERT_EQ(kResultSuccess, document.CreateCanvas());
    ASSERT_EQ(kResultSuccess, document.canvas->SetUp(CProjectInfo(200, 100, vCString(), vCString(), nullptr)));
    document.canvas->viewRect = Rect{0, 0, 200, 100};
    document.canvas->zoom = 1.0f;
    ASSERT_EQ(root.SetSize(200, 100, 0), kResultSuccess);
    widget = new CWidget();
    ASSERT_EQ(root.AddChild(widget, 0), kResultSuccess);
    ASSERT_EQ(widget->SetSize(200, 100, 0), kResultSuccess);
    overlay.AttachWidget(widget);
    overlay.SetCanvas(document.canvas);
    state.flags = 0x07;
    state.content = RRect{50, 25, 150, 75};
  }
  void TearDown() override {
    overlay.AttachWidget(nullptr);
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    plat::ResetInputStateForTesting();
  }
  void Begin(uint32_t flags, Client* who = nullptr) {
    state.flags = static_cast<int32_t>(flags);
    overlay.BeginSession(&state, &Record, who != nullptr ? who : &client, 7, 0);
  }
  // A press, moves and the release as the drag's stages get them.
  void DragThrough(std::initializer_list<Vec2> points) {
    CWidget* out = nullptr;
    const Vec2* p = points.begin();
    (void)overlay.Drag(&out, ToPoint(*p), 0);
    for (++p; p != points.end(); ++p) (void)overlay.Drag(&out, ToPoint(*p), 1);
    (void)overlay.Drag(&out, ToPoint(*(points.end() - 1)), 2);
  }
  static Point ToPoint(Vec2 v) { return Point{static_cast<int32_t>(std::lround(v.x)), static_cast<int32_t>(std::lround(v.y))}; }
  const TransformState& Now() const { return overlay.GetState(); }
  static Vec2 PivotOf(const TransformState& s) {
    return Vec2{(s.content.left + s.content.right) / 2 + s.pivotOffset.x + s.translation.x,
                (s.content.top + s.content.bottom) / 2 + s.pivotOffset.y + s.translation.y};
  }
  int32_t Key(int32_t key) {
    CWidget* out = nullptr;
    (void)CXFormOverlayManager::OnKeyDown(&overlay, widget, &out, key);
    return out != nullptr ? 1 : 0;
  }

  Receiver backbone;
  Receiver ui;
  CBackdrop root;
  CWidget* widget = nullptr;
  CDocument document;
  CXFormOverlayManager overlay;
  TransformState state;
  Client client;
};

TEST_F(TransformOverlayTest, ASessionMakesTheMoveToolCurrentAndEveryEndingReportsItsPhases) {
  Begin(0x07);
  EXPECT_EQ(overlay.IsSessionActive(), 1);
  EXPECT_EQ(client.phases, (std::vector<int32_t>{0, 3}));
  // The caller's corners are its rectangle moved by its translation.
  EXPECT_EQ(state.corners[2].x, 150.0f);
  EXPECT_EQ(state.corners[2].y, 75.0f);
  EXPECT_EQ(backbone.Messages(0xFF000039u), (std::vector<uint32_t>{4910}));
  EXPECT_EQ(backbone.Messages(0xFF00114Fu), (std::vector<uint32_t>{1}));
  EXPECT_EQ(widget->GetHitOpacity(), 0u);

  // Ctrl+Z cancels to the state the session began with.
  overlay.GetCurrentState().translation.x = 30;
  client.phases.clear();
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  EXPECT_EQ(Key('z'), 1);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, false);
  EXPECT_EQ(client.phases, (std::vector<int32_t>{10, 1}));
  EXPECT_EQ(client.states[0].translation.x, 0.0f);
  EXPECT_EQ(overlay.IsSessionActive(), 0);
  EXPECT_EQ(widget->GetHitOpacity(), 256u);
  // The tool of before comes back.
  EXPECT_EQ(backbone.Messages(0xFF000039u), (std::vector<uint32_t>{4910, 4901}));

  struct Case {
    uint32_t message;
    int32_t param;
    std::vector<int32_t> phases;
  };
  for (const Case& c : {Case{0xFF001147u, 0, {10, 1}}, Case{0xFF001147u, 1, {11, 1}}, Case{0xFF001001u, 1, {11, 1}},
                        Case{0xFF00117Bu, 0, {11, 1}}, Case{0xFF000039u, 4905, {11, 1}},
                        Case{0xFF000039u, 4910, {}}}) {
    Begin(0x07);
    client.phases.clear();
    (void)overlay.HandleMessage(c.message, nullptr, c.param, 0, 1);
    EXPECT_EQ(client.phases, c.phases) << std::hex << c.message << " " << c.param;
    if (overlay.IsSessionActive() != 0) overlay.EndSession(&client, 0);
  }

  // An abandoning command gives the client the state the session began with.
  Begin(0x07);
  overlay.GetCurrentState().translation.x = 30;
  client.phases.clear();
  client.states.clear();
  (void)overlay.HandleMessage(0xFF001147u, nullptr, 0, 0, 1);
  ASSERT_FALSE(client.states.empty());
  EXPECT_EQ(client.states[0].translation.x, 0.0f);
  // Whatever ends a session tells the panes beside it once.
  EXPECT_EQ(ui.Messages(0xFF001153u).back(), 0u);

  // The commit entry of the menu: 11, then 1; the move tool had been current.
  Begin(0x07);
  client.phases.clear();
  EXPECT_EQ(overlay.RunMenuCommand(kTransformMenuCommit, 0), kResultHandled);
  EXPECT_EQ(client.phases, (std::vector<int32_t>{11, 1}));
  EXPECT_EQ(ui.Messages(0xFF001153u).back(), 1u);
}

TEST_F(TransformOverlayTest, ANewSessionGivesTheOldClientPhase1OnlyAndAnotherClientsEndOnlyHides) {
  Begin(0x07);
  Client second;
  client.phases.clear();
  Begin(0x07, &second);
  EXPECT_EQ(client.phases, (std::vector<int32_t>{1}));
  EXPECT_EQ(second.phases, (std::vector<int32_t>{0, 3}));
  second.phases.clear();
  overlay.EndSession(&client, 0);
  EXPECT_EQ(overlay.GetShownLevel(), 0);
  EXPECT_TRUE(second.phases.empty());
  // Still the client: showing again reports phase 7.
  overlay.SetVisible(1, 0);
  EXPECT_EQ(second.phases, (std::vector<int32_t>{7}));
  EXPECT_EQ(overlay.IsSessionActive(), 1);
}

TEST_F(TransformOverlayTest, TranslationsAreWholePixelsPlusTheOffsetAndAClientsOwnChangeIsKept) {
  state.translation = Vec2{0.4f, 2.6f};
  state.pixelOffset = Vec2{0.25f, 0.0f};
  Begin(0x07);
  EXPECT_EQ(Now().translation.x, 0.25f);
  EXPECT_EQ(Now().translation.y, 3.0f);
  // Arrows move by exactly 1, or 10 with Shift; up is -y.
  EXPECT_EQ(Key(kKeyCodeRight), 1);
  EXPECT_EQ(Now().translation.x, 1.25f);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, true);
  EXPECT_EQ(Key(kKeyCodeUp), 1);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, false);
  EXPECT_EQ(Now().translation.y, -7.0f);
  // The corners began at the caller's translation, before its rounding.
  EXPECT_FLOAT_EQ(Now().corners[0].y, 25.0f + 2.6f - 10.0f);
  // The client moves the object inside its phase 3: the overlay keeps that.
  client.nudge = 5.0f;
  (void)overlay.ApplyChange(1);
  EXPECT_EQ(Now().translation.x, 6.25f);
}

TEST_F(TransformOverlayTest, KeysAreConsumedAsTheirFlagsAllow) {
  Begin(0x07);  // no flips
  EXPECT_EQ(Key('h'), 1);
  EXPECT_EQ(Now().mirrorX, 0);
  EXPECT_EQ(Key('z'), 0);  // without Ctrl
  overlay.EndSession(&client, 0);
  Begin(0x26);  // flips, no moves
  EXPECT_EQ(Key('V'), 1);
  EXPECT_EQ(Now().mirrorY, 1);
  EXPECT_EQ(Key(kKeyCodeLeft), 0);
  client.phases.clear();
  EXPECT_EQ(Key(9), 1);
  EXPECT_EQ(client.phases, (std::vector<int32_t>{11, 8}));
}

TEST_F(TransformOverlayTest, HandlesAndEdgesKeepTheAspectUnlessScaledApartAndClampTheScale) {
  // The pivot 10 right of the centre; each drag goes to pivot + ratio x
  // (press - pivot).
  struct Case {
    uint32_t flags;
    Vec2 press;
    float ratio;
    float scaleX, scaleY;
  };
  const Case cases[] = {
      {0x07, {150, 75}, 2.0f, 2.0f, 2.0f},       // a corner
      {0x0F, {150, 75}, 2.0f, 2.0f, 2.0f},       // a corner, scaled apart
      {0x0F, {150, 50}, 2.0f, 2.0f, 1.0f},       // the right edge
      {0x0F, {100, 25}, 2.0f, 1.0f, 2.0f},       // the top edge
      {0x07, {150, 75}, 0.001f, 0.02f, 0.02f},   // onto the pivot
      {0x07, {150, 75}, 60.0f, 50.0f, 50.0f},    // far away
  };
  for (const Case& c : cases) {
    state = TransformState{};
    state.content = RRect{50, 25, 150, 75};
    state.pivotOffset = Vec2{10, 0};
    Begin(c.flags);
    const Vec2 pivot = PivotOf(Now());
    const Vec2 to{pivot.x + c.ratio * (c.press.x - pivot.x), pivot.y + c.ratio * (c.press.y - pivot.y)};
    DragThrough({c.press, to});
    EXPECT_NEAR(Now().scaleX, c.scaleX, 0.05f) << c.flags << " " << c.press.x << "," << c.press.y;
    EXPECT_NEAR(Now().scaleY, c.scaleY, 0.05f) << c.flags << " " << c.press.x << "," << c.press.y;
    const Vec2 after = PivotOf(Now());
    EXPECT_NEAR(after.x, pivot.x, 1.0f) << "the pivot stays";
    EXPECT_NEAR(after.y, pivot.y, 1.0f) << "the pivot stays";
    EXPECT_EQ(client.phases[2], kTransformPhaseDragBegin);
    EXPECT_EQ(client.phases.back(), kTransformPhaseDragEnd);
    overlay.EndSession(&client, 0);
    client.phases.clear();
  }
}

TEST_F(TransformOverlayTest, RotationsWrapIntoATurnAndSnapToFifteenDegreesWithShift) {
  // From 0.95 a tenth of a turn on gives 0.05.
  state.rotation = 0.95f;
  Begin(0x07);
  const Vec2 pivot = PivotOf(Now());
  auto turned = [](Vec2 v, float turns) {
    const float c = std::cos(turns * kTwoPi), s = std::sin(turns * kTwoPi);
    return Vec2{v.x * c - v.y * s, v.x * s + v.y * c};
  };
  const Vec2 out = turned(Vec2{0, -31}, 0.95f);  // just outside the top edge
  const Vec2 press{pivot.x + out.x, pivot.y + out.y};
  ASSERT_EQ(overlay.HitTest(ToPoint(press)), kTransformHitOutline);
  const Vec2 moved = turned(out, 0.1f);
  DragThrough({press, Vec2{pivot.x + moved.x, pivot.y + moved.y}});
  EXPECT_NEAR(Now().rotation, 0.05f, 0.01f);
  EXPECT_GE(Now().rotation, 0.0f);
  EXPECT_LT(Now().rotation, 1.0f);

  // About 0.3 turn with Shift: 7/24.
  overlay.EndSession(&client, 0);
  state = TransformState{};
  state.content = RRect{50, 25, 150, 75};
  Begin(0x07);
  const Vec2 up{100, 19};
  ASSERT_EQ(overlay.HitTest(ToPoint(up)), kTransformHitOutline);
  const Vec2 along = turned(Vec2{0, -31}, 0.3f);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, true);
  DragThrough({up, Vec2{100 + along.x, 50 + along.y}});
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, false);
  EXPECT_NEAR(Now().rotation, 7.0f / 24.0f, 1e-5f);
  EXPECT_NEAR(PivotOf(Now()).x, 100.0f, 1e-3f);

  // Numeric rotation and scale keep the pivot too.
  overlay.RotateBy(0.8f, 1);
  EXPECT_NEAR(Now().rotation, 7.0f / 24.0f + 0.8f - 1.0f, 1e-5f);
  const float scale[2] = {100.0f, 0.001f};
  overlay.ScaleTo(scale);
  EXPECT_EQ(Now().scaleX, 50.0f);
  EXPECT_EQ(Now().scaleY, 50.0f);  // one factor without independent scaling
}

// With the perspective option on, a corner-free object's corners are those
// the perspective projects; without planes to project on they are the object
// as it is, drawn where the same object is drawn without the option.
TEST_F(TransformOverlayTest, WithThePerspectiveOptionAndNoPlanesTheCornersFollowTheObject) {
  state.rotation = 0.125f;
  CWidget* out = nullptr;
  Begin(0x07);
  (void)CXFormOverlayManager::OnWheel(&overlay, widget, &out, Point{100, 50}, 0, -120);
  const std::vector<Vec2> plain(overlay.GetViewPoints(), overlay.GetViewPoints() + 4);
  overlay.EndSession(&client, 0);

  TransformOverlaySwitch = 1;
  Begin(0x47);
  EXPECT_EQ(Now().uniformFactor, 1.0f) << "no planes: no scale of their own";
  (void)CXFormOverlayManager::OnWheel(&overlay, widget, &out, Point{100, 50}, 0, -120);
  EXPECT_EQ(Key(kKeyCodePageDown), 1) << "the planes are stepped";
  TransformOverlaySwitch = 0;
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(overlay.GetViewPoints()[k].x, plain[k].x, 1e-3f) << k;
    EXPECT_NEAR(overlay.GetViewPoints()[k].y, plain[k].y, 1e-3f) << k;
  }
}

TEST_F(TransformOverlayTest, AFreeCornerDragThatWouldFoldTheFrameIsRefused) {
  Begin(0x47);
  DragThrough({Vec2{50, 25}, Vec2{60, 30}});
  EXPECT_EQ(Now().corners[0].x, 60.0f);
  EXPECT_EQ(Now().corners[0].y, 30.0f);
  // Past the diagonal: the shape stays as it was.
  DragThrough({Vec2{60, 30}, Vec2{160, 80}});
  EXPECT_EQ(Now().corners[0].x, 60.0f);
  EXPECT_EQ(Now().corners[0].y, 30.0f);
  // With Shift the opposite corner follows and the neighbours go the other way.
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, true);
  DragThrough({Vec2{150, 25}, Vec2{160, 29}});
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, false);
  EXPECT_EQ(Now().corners[1].x, 160.0f);
  EXPECT_EQ(Now().corners[1].y, 25.0f);
  EXPECT_EQ(Now().corners[3].x, 60.0f);
  EXPECT_EQ(Now().corners[0].x, 50.0f);
  EXPECT_EQ(Now().corners[2].x, 140.0f);
}

TEST_F(TransformOverlayTest, TheWheelMovesByAThirdOrScalesByATenthOfAPercentPerUnit) {
  Begin(0x07);
  GetCanvasViewSettings().wheelMode = 1;
  CWidget* out = nullptr;
  EXPECT_EQ(CXFormOverlayManager::OnWheel(&overlay, widget, &out, Point{100, 50}, 6, -9), 1);
  EXPECT_EQ(Now().translation.x, -2.0f);
  EXPECT_EQ(Now().translation.y, 3.0f);
  // Off the frame the wheel is not taken.
  out = nullptr;
  EXPECT_EQ(CXFormOverlayManager::OnWheel(&overlay, widget, &out, Point{5, 5}, 0, 120), 0);
  EXPECT_EQ(out, nullptr);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  (void)CXFormOverlayManager::OnWheel(&overlay, widget, &out, Point{100, 50}, 0, 100);
  EXPECT_NEAR(Now().scaleX, 0.9f, 1e-5f);
  (void)CXFormOverlayManager::OnWheel(&overlay, widget, &out, Point{100, 50}, 0, 5000);
  EXPECT_EQ(Now().scaleX, 0.01f);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, false);
  GetCanvasViewSettings().wheelMode = 0;
}

TEST_F(TransformOverlayTest, TheFrameIsHitAtItsHandlesInsideAndAlongItsOutline) {
  Begin(0x0F);
  struct Case {
    Point p;
    int32_t hit;
  };
  for (const Case& c : {Case{{50, 25}, 0}, Case{{150, 25}, 2}, Case{{150, 75}, 4}, Case{{41, 84}, 6}, Case{{100, 25}, 1},
                        Case{{150, 50}, 3}, Case{{100, 75}, 5}, Case{{50, 50}, 7}, Case{{90, 40}, 9},
                        Case{{100, 2}, 10}, Case{{100, 0}, -1}, Case{{5, 5}, -1}}) {
    EXPECT_EQ(overlay.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
  }
  // Without independent scaling the edge middles are the outline.
  overlay.EndSession(&client, 0);
  Begin(0x07);
  EXPECT_EQ(overlay.HitTest(Point{100, 22}), 10);
}

TEST_F(TransformOverlayTest, CursorsTurnWithTheFrameAndTheTintIsLightened) {
  Begin(0x07);
  struct Case {
    Point p;
    int32_t cursor;
  };
  for (const Case& c : {Case{{50, 25}, 32}, Case{{150, 25}, 33}, Case{{150, 75}, 32}, Case{{100, 50}, 35},
                        Case{{100, 20}, 40}, Case{{5, 5}, 41}}) {
    EXPECT_EQ(overlay.GetCursorId(c.p), c.cursor) << c.p.x << "," << c.p.y;
  }
  // The view turned by 45 degrees: the same corner shows the next cursor.
  document.canvas->rotation = 0.125f;
  (void)overlay.UpdateTransformOverlay(0);
  const Vec2 corner0 = overlay.GetViewPoints()[0];
  EXPECT_EQ(overlay.GetCursorId(ToPoint(corner0)), 30);
  document.canvas->rotation = 0.0f;

  struct Tint {
    uint32_t given;
    uint32_t frame;
  };
  for (const Tint t : {Tint{0xFF808080u, 0xFFCCCCCCu}, Tint{0xFFFFFFFFu, 0xFFCCCCCCu}, Tint{0xFFFF0000u, 0xFFFF9999u}}) {
    overlay.Recolour(t.given);
    EXPECT_EQ(overlay.GetColour(), t.frame) << std::hex << t.given;
  }
}

TEST_F(TransformOverlayTest, TheFrameDimsWhileTheClientWorksAndComesBackAfterQuiet) {
  Begin(0x07);
  (void)Key(kKeyCodeRight);
  EXPECT_EQ(overlay.IsDimmed(), 1);
  plat::ManualClock::Advance(200);
  (void)CXFormOverlayManager::OnHeartbeat(&overlay, widget);
  EXPECT_EQ(overlay.IsDimmed(), 1);
  plat::ManualClock::Advance(150);
  (void)CXFormOverlayManager::OnHeartbeat(&overlay, widget);
  EXPECT_EQ(overlay.IsDimmed(), 0);
  // The end of a drag brings it back at once.
  DragThrough({Vec2{100, 50}, Vec2{110, 50}});
  EXPECT_EQ(overlay.IsDimmed(), 0);
  EXPECT_EQ(Now().translation.x, 11.0f);
}

TEST_F(TransformOverlayTest, TheOutlineIsDrawnAtAThirdOfItsStrengthWhileDimmed) {
  Begin(0x07);
  auto drawn = [&] {
    CImage image(200, 100);
    CImNav(&image).Fill(0xFF000000u);
    EXPECT_EQ(CXFormOverlayManager::OnDraw(&overlay, widget, Rect{0, 0, 200, 100}, &image, 255), kResultSuccess);
    return (CImNav(&image).GetRow(25)[100] >> 16) & 0xFFu;
  };
  (void)Key(kKeyCodeRight);
  (void)Key(kKeyCodeLeft);
  ASSERT_EQ(overlay.IsDimmed(), 1);
  const uint32_t dim = drawn();
  plat::ManualClock::Advance(400);
  (void)CXFormOverlayManager::OnHeartbeat(&overlay, widget);
  const uint32_t full = drawn();
  EXPECT_GT(full, 0xC0u);
  EXPECT_GT(dim, 0x30u);
  EXPECT_LT(dim, 0x70u);
  // Off the outline nothing is drawn.
  CImage image(200, 100);
  CImNav(&image).Fill(0xFF000000u);
  (void)CXFormOverlayManager::OnDraw(&overlay, widget, Rect{0, 0, 200, 100}, &image, 255);
  EXPECT_EQ(CImNav(&image).GetRow(50)[100], 0xFF000000u);
}

TEST_F(TransformOverlayTest, TheMenuOffersTheResetsTheFlagsAllowAndDisablesThoseWithNothingToReset) {
  Begin(0x27);
  TransformMenu menu;
  ASSERT_EQ(overlay.BuildContextMenu(&menu), kResultSuccess);
  const std::vector<uint32_t> entries(menu.entries.data, menu.entries.data + menu.entries.count);
  EXPECT_EQ(entries, (std::vector<uint32_t>{kTransformMenuCommit, kTransformMenuCancel, kTransformMenuSeparator,
                                            kTransformMenuFlipH, kTransformMenuFlipV, kTransformMenuSeparator,
                                            kTransformMenuResetPosition, kTransformMenuResetScale,
                                            kTransformMenuResetRotation, kTransformMenuSeparator,
                                            kTransformMenuResetAll}));
  // Nothing changed yet: the three resets are disabled; reset all still
  // counts the flips.
  EXPECT_EQ(menu.disabled.count, 3);
  (void)Key(kKeyCodeDown);
  (void)Key('h');
  ASSERT_EQ(overlay.BuildContextMenu(&menu), kResultSuccess);
  EXPECT_EQ(menu.disabled.count, 2);
  ASSERT_EQ(menu.checked.count, 1);
  EXPECT_EQ(menu.checked.data[0], kTransformMenuFlipH);
  EXPECT_EQ(overlay.RunMenuCommand(kTransformMenuResetPosition, 0), kResultHandled);
  EXPECT_EQ(Now().translation.y, 0.0f);
  EXPECT_EQ(Now().mirrorX, 1);
  ASSERT_EQ(overlay.BuildContextMenu(&menu), kResultSuccess);
  EXPECT_EQ(menu.disabled.count, 3);
}

// The menu manager names the list a choice came from by its id in the
// sender's place.
TEST_F(TransformOverlayTest, AMenuChoiceIsTakenOnlyFromTheOverlaysListAndBoundViewKeysRunTheirCommands) {
  Begin(0x27);
  auto* fromList = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(121002));
  EXPECT_EQ(overlay.HandleMessage(0xFF001135u, &ui, static_cast<int32_t>(kTransformMenuFlipH), 0, 1), kResultSuccess);
  EXPECT_EQ(Now().mirrorX, 0);
  EXPECT_EQ(overlay.HandleMessage(0xFF001135u, fromList, static_cast<int32_t>(kTransformMenuFlipH), 0, 1),
            kResultHandled);
  EXPECT_EQ(Now().mirrorX, 1);

  core_test::FakeLink link;
  core_test::TestApp app;
  app.UseLink(link);
  SetGlobalUIManager(&ui);
  for (const uint32_t key : {0xB2DFA095u, 0xB2DFA097u, 0xB2DFA09Bu, 0xB2DFA1FDu, 0xB2DFA0AAu})
    EXPECT_EQ(overlay.HandleMessage(0xFF001150u, nullptr, static_cast<int32_t>(key), 0, 1), kResultSuccess);
  EXPECT_EQ(overlay.HandleMessage(0xFF001150u, nullptr, -1, -1, 1), kResultSuccess);
  EXPECT_EQ(link.commands, (std::vector<uint32_t>{0xB2DFA095u, 0xB2DFA09Bu, 0xB2DFA1FDu}))
      << "zoom 100 and the others are not passed on";
}

// Counts the view drags begun: each first looks for a guide to place.
class ViewGestures final : public CCanvasGestureHost {
 public:
  int32_t HandleGuidePlacement(CDocument*, Point) override {
    ++views;
    return 1;
  }
  int32_t views = 0;
};

// Space with a press on the frame drags the view instead, as it does over
// the bare canvas.
TEST_F(TransformOverlayTest, SpaceWithAPressOnTheFrameDragsTheViewAndLeavesTheObjectAlone) {
  ViewGestures gestures;
  SetCanvasGestureHost(&gestures);
  Begin(0x07);
  client.phases.clear();
  plat::SetAsyncKeyDownForTesting(0x20, true);
  CWidget* out = nullptr;
  (void)overlay.Drag(&out, Point{100, 50}, 0);
  plat::SetAsyncKeyDownForTesting(0x20, false);
  SetCanvasGestureHost(nullptr);
  EXPECT_EQ(out, widget) << "captured";
  EXPECT_EQ(gestures.views, 1);
  EXPECT_TRUE(client.phases.empty()) << "no drag of the object began";
}

// The started program's overlay: a right press on the frame opens its menu
// through the UI manager, in the language's words, for the overlay to hear
// the choice.
using core_test::StartedAppTest;

TEST_F(StartedAppTest, ARightPressOnTheOverlaysFrameOpensItsMenuAndOneBesideItDoesNot) {
  CXFormOverlayManager& overlay = app->GetBackbone()->GetTransformOverlay();
  ASSERT_NE(overlay.GetWidget(), nullptr);
  EXPECT_EQ(overlay.GetHighlight().viewWidget, GetCanvasViewHost()->GetMainViewWidget()) << "where highlights are placed";
  EXPECT_NE(overlay.GetHighlight().viewWidget, nullptr);
  CCanvas* canvas = app->GetBackbone()->GetDocumentManager().GetActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  overlay.SetCanvas(canvas);
  TransformState state;
  state.flags = 0x27;
  state.content = RRect{40, 40, 120, 100};
  state.mirrorY = 1;
  Client client;
  overlay.BeginSession(&state, &Record, &client, 0, 0);
  ASSERT_EQ(overlay.IsSessionActive(), 1);
  auto viewPoint = [&](float x, float y) {
    Vec2 p{x, y};
    canvas->CanvasToView(&p);
    return Point{static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
  };

  CWidget* out = nullptr;
  EXPECT_EQ(CXFormOverlayManager::OnRightDown(&overlay, overlay.GetWidget(), &out, viewPoint(300, 300)), 1);
  EXPECT_EQ(link.menus_shown, 0) << "away from the frame";
  EXPECT_EQ(CXFormOverlayManager::OnRightDown(&overlay, overlay.GetWidget(), &out, viewPoint(80, 70)), 1);
  ASSERT_EQ(link.menus_shown, 1);
  EXPECT_EQ(link.menu.list_id, 121002);
  EXPECT_EQ(link.menu.target, &overlay);
  using Entry = std::pair<std::u16string, int32_t>;
  auto entry = [](const char16_t* text, uint32_t id) { return Entry(text, static_cast<int32_t>(id)); };
  EXPECT_EQ(link.menu.entries,
            (std::vector<Entry>{entry(u"Apply", kTransformMenuCommit), entry(u"Cancel", kTransformMenuCancel),
                                entry(u"-", kTransformMenuSeparator), entry(u"Flip Horizontally", kTransformMenuFlipH),
                                entry(u"Flip Vertically", kTransformMenuFlipV), entry(u"-", kTransformMenuSeparator),
                                entry(u"Reset Position", kTransformMenuResetPosition),
                                entry(u"Reset Scale", kTransformMenuResetScale),
                                entry(u"Reset Rotation", kTransformMenuResetRotation),
                                entry(u"-", kTransformMenuSeparator), entry(u"Reset All", kTransformMenuResetAll)}));
  EXPECT_EQ(link.menu.checked, (std::vector<int32_t>{static_cast<int32_t>(kTransformMenuFlipV)}));
  EXPECT_EQ(link.menu.disabled.size(), 3u);
  overlay.EndSession(&client, 0);
}

// A press on the main window that opens a session (the move tool's on a
// layer) goes on as the session's move from where it was pressed, however
// far the pointer has gone meanwhile; a session opened while the button is
// held for something else leaves the pointer alone.
struct OpenedByPress {
  CXFormOverlayManager* overlay = nullptr;
  TransformState state;
  Client client;
};

// As the drag begins the pointer moves 10 pixels more; the button comes up
// at the drag's first change, with a message for its pump step to take.
ResultCode ReleaseOnChange(void* client, int32_t first, int32_t second, TransformState* state, int32_t phase) {
  const std::vector<int32_t>& phases = static_cast<Client*>(client)->phases;
  if (phase == kTransformPhaseDragBegin) {
    const plat::CursorPoint at = plat::GetCursorPos();
    plat::SetCursorPos(at.x + 10, at.y);
  }
  if (phase == kTransformPhaseChanged && std::count(phases.begin(), phases.end(), kTransformPhaseDragBegin) > 0) {
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, false);
    (void)plat::PostMessage(nullptr, plat::kMouseMoveMessage, 0, 0);
  }
  return Record(client, first, second, state, phase);
}

int32_t OpenSessionOnPress(void* context, CWidget*, CWidget**, Point) {
  auto* opened = static_cast<OpenedByPress*>(context);
  opened->overlay->BeginSession(&opened->state, &ReleaseOnChange, &opened->client, 0, 0);
  return 1;
}

TEST_F(StartedAppTest, APressThatOpensASessionMovesFromWhereItWasPressed) {
  CXFormOverlayManager& overlay = app->GetBackbone()->GetTransformOverlay();
  CWidget* view = overlay.GetWidget();
  ASSERT_NE(view, nullptr);
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(view->GetRootBackdrop());
  ASSERT_NE(backdrop, nullptr);
  CCanvas* canvas = app->GetBackbone()->GetDocumentManager().GetActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  overlay.SetCanvas(canvas);
  OpenedByPress opened;
  opened.overlay = &overlay;
  opened.state.flags = static_cast<int32_t>(kTransformMove);
  opened.state.content = RRect{40, 40, 120, 100};
  // What the press lands on: a widget over the whole backdrop that opens
  // the session, as a layer's press does.
  auto* opener = new CWidget();
  ASSERT_EQ(backdrop->AddChild(opener, 0), kResultSuccess);
  ASSERT_EQ(opener->SetSize(backdrop->GetWidth(), backdrop->GetHeight(), 0), kResultSuccess);
  opener->SetLeftDownHandler(&OpenSessionOnPress, &opened);
  opener->AddEventMask(opener->GetEventMask(), 1);
  opener->SetVisible(1, 0);
  opener->SetHitOpacity(255);
  Vec2 inside{80, 70};
  canvas->CanvasToView(&inside);
  Point press{static_cast<int32_t>(std::lround(inside.x)), static_cast<int32_t>(std::lround(inside.y))};
  view->LocalToScreen(&press);
  // The pointer has gone 30 pixels on by the time the session opens, and
  // goes 10 more as the move begins: 40 from the press.
  plat::SetCursorPos(press.x + 30, press.y);
  backdrop->ScreenToLocal(&press);
  const float zoom = canvas->zoom;

  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
  CWidget* out = nullptr;
  (void)backdrop->DispatchLeftDown(&out, press);
  ASSERT_FALSE(opened.client.phases.empty()) << "the press opened the session";
  ASSERT_EQ(overlay.IsSessionActive(), 1);
  EXPECT_NEAR(overlay.GetState().translation.x, 40.0f / zoom, 1.0f) << "the whole way from the press";
  EXPECT_NEAR(overlay.GetState().translation.y, 0.0f, 1.0f);
  EXPECT_EQ(TopModalWidget(), nullptr) << "the move ended with the release";
  overlay.EndSession(&opened.client, 0);

  // A busy program opens the session only after the button came up, 40
  // pixels on: the move goes the whole way to where it came up.
  OpenedByPress late;
  late.overlay = &overlay;
  late.state = opened.state;
  opener->SetLeftDownHandler(&OpenSessionOnPress, &late);
  Point released = press;
  backdrop->LocalToScreen(&released);
  plat::SetCursorPos(released.x + 30, released.y);
  plat::SetLastReleasePointForTesting(released.x + 40, released.y);
  (void)backdrop->DispatchLeftDown(&out, press);
  plat::ResetInputStateForTesting();
  ASSERT_EQ(overlay.IsSessionActive(), 1);
  EXPECT_NEAR(overlay.GetState().translation.x, 40.0f / zoom, 1.0f) << "to where the button came up";
  EXPECT_EQ(TopModalWidget(), nullptr);
  overlay.EndSession(&late.client, 0);

  // Opened with the button held but by no press of this window: no move.
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
  OpenedByPress elsewhere;
  elsewhere.state = opened.state;
  overlay.BeginSession(&elsewhere.state, &ReleaseOnChange, &elsewhere.client, 0, 0);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, false);
  ASSERT_EQ(overlay.IsSessionActive(), 1);
  EXPECT_EQ(overlay.GetState().translation.x, 0.0f);
  EXPECT_EQ(std::count(elsewhere.client.phases.begin(), elsewhere.client.phases.end(), kTransformPhaseDragBegin), 0);
  EXPECT_EQ(TopModalWidget(), nullptr);
  overlay.EndSession(&elsewhere.client, 0);
  backdrop->DeleteChild(opener, 1);
}

}  // namespace
