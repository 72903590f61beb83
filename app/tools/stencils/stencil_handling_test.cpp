/*
 * Runs the stencils' mouse, gesture and transform-pane handlers against scripted input and checks
 * the resulting place, turn, scale, masks and undo messages. A test loads a path into DragApp and
 * calls a handler once; the handler pumps messages until the path runs out, so the whole drag is
 * over when the call returns. Bench holds the canvas, the manager and a backbone that keeps the
 * messages it heard. PaneOverlay and PaneScript stand in for services found through a global
 * registration, which they set when made and clear when destroyed, so each must exist before the
 * call that needs it and only one of a kind may live at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/tools/stencils/stencil_test_support.h"
#include "framework/core/text_list.h"
#include "framework/ui/app_base.h"
#include "framework/ui/gesture_record.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

using stencil_test::Bench;
using stencil_test::FakeStencilUI;
using stencil_test::Solid;

constexpr uint32_t kHandlingSpace = 0x20;
// Turns are stored as fractions of a full circle, so 90 degrees is 0.25; dividing radians by this
// constant gives that unit.
constexpr double kHandlingTwoPi = 6.283185307179586;

// The pointer's path of a drag, one point a pump step; the button (left, or
// right with `right`) is down until the path ends. The keys are held
// throughout.
class DragApp : public CAppBase {
 public:
  // Only the left button is reported here. A right drag shows up through the async key state
  // instead, which YieldToMessages keeps in step with the path.
  int32_t IsPrimaryButtonDown() override { return !right && step < path.size() ? 1 : 0; }
  // After the last point the pointer rests there, so the release is read at the path's end. The
  // empty case is tested first because size() - 1 would wrap round to a huge index.
  Point GetCursorPosition() override { return path.empty() ? Point{} : path[std::min(step, path.size() - 1)]; }
  // Each pump is one tick of the script: the pointer moves on a point, and once step reaches the
  // path's size the button reads as up. That is what ends the handler's loop.
  ResultCode YieldToMessages(int32_t) override {
    ++step;
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyRightButton, right && step < path.size());
    return kResultSuccess;
  }
  // Loads a drag and rewinds it, so one DragApp can serve several drags in a test. An empty path
  // means the button is never down.
  void Start(std::vector<Point> points, bool rightButton, std::vector<uint32_t> held) {
    // The reset has to come first: it drops the keys of the drag before, and after the loop below
    // it would wipe the ones just set.
    plat::ResetInputStateForTesting();
    path = std::move(points);
    right = rightButton;
    step = 0;
    for (const uint32_t key : held) plat::SetAsyncKeyDownForTesting(key, true);
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyRightButton, right && !path.empty());
  }
  // The async key state is global, so held keys would otherwise still be down for the next test.
  ~DragApp() override { plat::ResetInputStateForTesting(); }

  std::vector<Point> path;
  // Keeps counting past the end of the path; at path.size() or more means released.
  size_t step = 0;
  bool right = false;
};

// A view point in the stencil's own coordinates, as its handlers get it.
Point Local(const CFrisketWidget* w, Point view) { return Point{view.x - w->GetFrame().left, view.y - w->GetFrame().top}; }

// Gives steps + 1 points with both ends exact. Multiplying before dividing keeps the integer
// rounding small: from (120,80) to (220,110) the second point is (136,85). The divisor steps must
// be at least 1.
std::vector<Point> Path(Point from, Point to, int32_t steps = 6) {
  std::vector<Point> points;
  for (int32_t i = 0; i <= steps; ++i)
    points.push_back(Point{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  return points;
}

// A point at the radius and angle (degrees) round the view point.
Point Round(Vec2 centre, float radius, double degrees) {
  // View y grows downwards, so growing angles run clockwise on the screen.
  const double a = degrees / 360.0 * kHandlingTwoPi;
  return Point{static_cast<int32_t>(std::lround(centre.x + radius * std::cos(a))),
               static_cast<int32_t>(std::lround(centre.y + radius * std::sin(a)))};
}

TEST(StencilHandling, ALeftDragMovesTurnsOrScalesByItsKeysAndTool) {
  struct Case {
    const char* what;
    std::vector<uint32_t> keys;
    int32_t tool;
    bool turn;  // round the pin from 0 to 20 degrees, else 100 pixels right and 30 down
    bool taken;
    // The expected state after the release: loc as an offset from the canvas centre, rot in turns,
    // scale and aspect as factors.
    Vec2 loc;
    float rot;
    float scale;
    float aspect;
  };
  // The pointer sits on whole pixels, so the turn it makes is not exactly 20 degrees. At radius 60
  // the point rounds to (56,21) from the pin, which is about 20.56 degrees or 0.0571 of a turn; a
  // plain 20/360 = 0.0556 would miss the 1e-5 tolerance.
  const float turned20 = static_cast<float>(std::atan2(std::lround(60 * std::sin(20 / 360.0 * kHandlingTwoPi)),
                                                       std::lround(60 * std::cos(20 / 360.0 * kHandlingTwoPi))) /
                                            kHandlingTwoPi);
  // All the moves use the same drag of 100 right and 30 down, so the rows differ by key alone.
  // Shift drops the smaller axis of a move, rounds the 20.56 degrees to 15 (1/24 of a turn), and
  // sends a Ctrl drag to the aspect at 0.005 a pixel instead of the scale at 0.001.
  const Case cases[] = {
      {"a painting tool without a key paints through", {}, 4901, false, false, {0, 0}, 0.0f, 1.0f, 1.0f},
      {"the space bar moves", {kHandlingSpace}, 4901, false, true, {100, 30}, 0.0f, 1.0f, 1.0f},
      {"with Shift along one axis", {kHandlingSpace, plat::kVirtualKeyShift}, 4901, false, true, {100, 0}, 0.0f, 1.0f,
       1.0f},
      {"Alt turns round the pin", {plat::kVirtualKeyMenu}, 4901, true, true, {0, 0}, turned20, 1.0f, 1.0f},
      {"with Shift in 15-degree steps", {plat::kVirtualKeyMenu, plat::kVirtualKeyShift}, 4901, true, true, {0, 0},
       1.0f / 24.0f, 1.0f, 1.0f},
      {"Ctrl: 100 pixels right add 0.1 to the scale", {plat::kVirtualKeyControl}, 4901, false, true, {0, 0}, 0.0f,
       1.1f, 1.0f},
      {"with Shift 0.5 to the aspect", {plat::kVirtualKeyControl, plat::kVirtualKeyShift}, 4901, false, true, {0, 0},
       0.0f, 1.0f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new bench and app for each row, so no position, key or message carries over to the next.
    Bench bench(240, 160);
    DragApp app;
    CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 120, 80);
    ASSERT_NE(w, nullptr);
    bench.backbone.toolId = c.tool;
    const Vec2 pin{120, 80};
    app.Start(c.turn ? std::vector<Point>{Round(pin, 60, 0), Round(pin, 60, 10), Round(pin, 60, 20)}
                     : Path(Point{120, 80}, Point{220, 110}),
              false, c.keys);
    // Forgets what placing the stencil sent, so the count below covers the drag alone.
    bench.backbone.heard.clear();
    CWidget* out = nullptr;
    const int32_t taken = CTN3FrisketManager::OnStencilLeftDown(&bench.manager, w, &out, Local(w, app.path[0]));
    EXPECT_EQ(taken != 0, c.taken);
    EXPECT_EQ(out, c.taken ? w : nullptr);
    EXPECT_NEAR(w->Loc.x, c.loc.x, 1e-3f);
    EXPECT_NEAR(w->Loc.y, c.loc.y, 1e-3f);
    EXPECT_NEAR(w->Rot, c.rot, 1e-5f);
    EXPECT_NEAR(w->Scale, c.scale, 1e-4f);
    EXPECT_NEAR(w->Aspect, c.aspect, 1e-4f);
    EXPECT_EQ(bench.backbone.Count(stencil_msg::kRecordState), c.taken ? 1 : 0) << "one undo step for the drag";
    EXPECT_EQ(w->fastPreview, 0) << "dropped again";
    // Only rows that moved have an old and a new place to compare. The stencil is 40 wide and goes
    // 100 to the right, so the two do not overlap. Paint gives 0 where the paint lands and 255
    // where the mask holds it off.
    if (c.taken && c.loc.x != 0.0f) {
      EXPECT_EQ(bench.Paint(120, 80), 0u) << "the old place takes paint";
      EXPECT_EQ(bench.Paint(static_cast<int32_t>(120 + c.loc.x), static_cast<int32_t>(80 + c.loc.y)), 255u)
          << "the new place keeps it out";
    }
  }
}

TEST(StencilHandling, ARightDragMovesAndCtrlShiftDeletesThroughTheCommand) {
  Bench bench(200, 160);
  DragApp app;
  FakeStencilUI ui;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 100, 80);
  ASSERT_NE(w, nullptr);
  // Past the dead zone the stencil follows the pointer from the press on.
  app.Start({{100, 80}, {103, 83}, {110, 80}, {150, 80}}, true, {});
  CWidget* out = nullptr;
  // The first step, 3 pixels each way, is still inside the dead zone; the next, 10 to the right,
  // leaves it and starts the drag.
  EXPECT_NE(CTN3FrisketManager::OnStencilRightDown(&bench.manager, w, &out, Local(w, Point{100, 80})), 0);
  EXPECT_EQ(out, w);
  // The full 150 - 100 = 50: the distance covered inside the dead zone is made up, not lost.
  EXPECT_NEAR(w->Loc.x, 50.0f, 1e-3f);
  EXPECT_NEAR(w->Loc.y, 0.0f, 1e-3f);
  EXPECT_TRUE(ui.menus.empty()) << "a drag opens no menu";
  EXPECT_EQ(bench.backbone.Count(stencil_msg::kRecordState), 1);

  // The same button with Ctrl and Shift held. The pointer travels 20 pixels here, yet the outcome
  // is the command and not a move.
  app.Start({{140, 80}, {150, 80}, {160, 80}}, true, {plat::kVirtualKeyControl, plat::kVirtualKeyShift});
  EXPECT_NE(CTN3FrisketManager::OnStencilRightDown(&bench.manager, w, &out, Point{20, 20}), 0);
  // A total of one also shows that the plain drag before sent no command.
  ASSERT_EQ(ui.commands.size(), 1u);
  EXPECT_EQ(ui.commands[0].command, 0xB2DFA1E6u);
  // The command carries the stencil itself as its parameter.
  EXPECT_EQ(ui.commands[0].parameter, ParamFromPointer(w));
}

TEST(StencilHandling, ARightClickOpensTheStencilsMenuWithItsChecksAndARulersDisabledItems) {
  Bench bench(300, 200);
  DragApp app;
  FakeStencilUI ui;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMaskAndEdge, 100, 80);
  ASSERT_NE(w, nullptr);
  // The offsets from the press are (2,4) and (-4,-2). Both are about 4.47 pixels long but no more
  // than 4 on either axis, so the dead zone is measured per axis and includes 4.
  app.Start({{100, 80}, {102, 84}, {96, 78}}, true, {});
  CWidget* out = nullptr;
  (void)CTN3FrisketManager::OnStencilRightDown(&bench.manager, w, &out, Local(w, Point{100, 80}));
  ASSERT_EQ(ui.menus.size(), 1u) << "within 4 pixels it is a click";
  EXPECT_EQ(ui.menus[0].id, 51200);
  EXPECT_EQ(ui.menus[0].target, w);
  // Whole lists are compared, so both the set of checked items and their order matter.
  EXPECT_EQ(ui.menus[0].checked, std::vector<uint32_t>{0xB2D05F5Du});
  EXPECT_TRUE(ui.menus[0].disabled.empty());
  // The canvas is 300 wide and the stencil was placed at 100, so its untouched offset is 100 - 150
  // = -50.
  EXPECT_FLOAT_EQ(w->Loc.x, -50.0f) << "and moves nothing";

  CFrisketWidget* ruler =
      bench.manager.AddStencil(nullptr, kStencilRuler, kStencilEdge, vCString(), &bench.canvas, 150, 100);
  ASSERT_NE(ruler, nullptr);
  // Units and visibility feed the menu's state, so they are fixed before the menu is asked for;
  // changing them changes the lists expected below.
  ruler->UnitA = 2;
  ruler->UnitB = 0;
  ruler->SetVisible(0, 0);
  ASSERT_EQ(bench.manager.ShowStencilMenu(ruler), kResultSuccess);
  ASSERT_EQ(ui.menus.size(), 2u);
  EXPECT_EQ(ui.menus[1].id, 51201);
  EXPECT_EQ(ui.menus[1].checked, (std::vector<uint32_t>{0xB2D05F66u, 0xB2D05F5Fu, 0xB2D060F5u, 0xB2D060FAu}));
  EXPECT_EQ(ui.menus[1].disabled, (std::vector<uint32_t>{0xB2D05F62u, 0xB2D05F63u}));

  ui.missing = 51203;
  EXPECT_EQ(bench.manager.ShowStencilMenu(ruler), kResultCreateFailed) << "a unit sub-menu is missing";
  // Still two: when a sub-menu cannot be had, the call fails without showing a partial menu.
  EXPECT_EQ(ui.menus.size(), 2u);
}

TEST(StencilHandling, ARulersEndTurnsAndLengthensItWhileTheOtherEndStays) {
  Bench bench(400, 200);
  DragApp app;
  CFrisketWidget* ruler =
      bench.manager.AddStencil(nullptr, kStencilRuler, kStencilEdge, vCString(), &bench.canvas, 200, 100);
  ASSERT_NE(ruler, nullptr);
  // With the ruler centred on view x 200, a length of 200 at scale 1 puts its ends at 100 and 300,
  // the numbers the rest of the test builds on.
  ruler->Loc = Vec2{0, 0};
  ruler->Pin = Vec2{};
  ruler->Len = 200.0f;
  ASSERT_EQ(ruler->SetScale(1.0f, 0, 1), kResultSuccess);
  // The right end lies at view x 300; the left one at 100.
  CWidget* out = nullptr;
  // Four pixels inside the right end, so that the press lands on the ruler. The path below starts
  // at the same view point, 296.
  const Point onEnd{300 - ruler->GetFrame().left - 4, 100 - ruler->GetFrame().top};
  ASSERT_EQ(ruler->HitRulerEnd(onEnd), 1);
  // Alt holds the turn: the end only slides out by 50 pixels.
  app.Start(Path(Point{296, 100}, Point{346, 100}), false, {plat::kVirtualKeyMenu});
  int32_t taken = 0;
  ASSERT_EQ(bench.manager.DragStencil(ruler, &out, onEnd, &taken), kResultSuccess);
  EXPECT_EQ(taken, 1);
  // The pointer stops at 346 while the end reaches 350: the 4 pixels between grip and end are kept
  // through the drag.
  EXPECT_NEAR(ruler->Len, 250.0f, 1e-3f);
  // Lengthening from one end also shifts the centre. Loc.x becomes 25, so the left end is 25 - 125
  // = -100 as before, and Pin.x becomes -25 so that the pin does not travel with the centre.
  EXPECT_NEAR(ruler->Loc.x - ruler->Len / 2.0f, -100.0f, 1e-3f) << "the left end stays";
  EXPECT_NEAR(ruler->Loc.x + ruler->Pin.x, 0.0f, 1e-3f) << "the pin stays on its point";
  EXPECT_FLOAT_EQ(ruler->Rot, 0.0f);

  // Ctrl holds the length: the end pulled down round the pin (the middle)
  // turns the ruler.
  const Vec2 pinView = ruler->ViewPointOf(Vec2{ruler->Loc.x + ruler->Pin.x, ruler->Loc.y + ruler->Pin.y});
  // The pin is now at offset 0, view x 200, with the right end 150 away; 140 takes hold of the
  // ruler 10 pixels inside that end.
  const Point grip{static_cast<int32_t>(pinView.x) + 140, static_cast<int32_t>(pinView.y)};
  const Point local{grip.x - ruler->GetFrame().left, grip.y - ruler->GetFrame().top};
  ASSERT_EQ(ruler->HitRulerEnd(local), 1);
  app.Start({grip, Round(pinView, 140, 10), Round(pinView, 140, 30)}, false, {plat::kVirtualKeyControl});
  ASSERT_EQ(bench.manager.DragStencil(ruler, &out, local, &taken), kResultSuccess);
  // The tolerance of 0.003 turns is about one degree, which leaves room for the path's points
  // being whole pixels.
  EXPECT_NEAR(ruler->Rot, 30.0f / 360.0f, 0.003f);
  EXPECT_NEAR(ruler->Len, 250.0f, 1e-3f);
}

TEST(StencilHandling, AGestureScalesTurnsAndMovesFromItsStart) {
  Bench bench(200, 160);
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 100, 80);
  ASSERT_NE(w, nullptr);
  CWidget* out = nullptr;
  GestureRecord g;
  // The last argument is the gesture's phase: 0 starts it, 1 changes it, 2 ends it. The start
  // takes the stencil's state as the base for the later calls.
  ASSERT_NE(CTN3FrisketManager::OnStencilGesture(&bench.manager, w, &out, Point{}, &g, 0), 0);
  EXPECT_EQ(out, w);
  g.scale = 1.5f;
  g.rotation = 0.1f;
  g.dx = 20.0f;
  g.dy = -10.0f;
  ASSERT_NE(CTN3FrisketManager::OnStencilGesture(&bench.manager, w, &out, Point{}, &g, 1), 0);
  g.scale = 2.0f;
  ASSERT_NE(CTN3FrisketManager::OnStencilGesture(&bench.manager, w, &out, Point{}, &g, 2), 0);
  // Were the factors applied one after the other, this would be 1.5 * 2 = 3.
  EXPECT_FLOAT_EQ(w->Scale, 2.0f) << "the factor is of the start's scale";
  // The gesture turns the other way round from Rot: 0 - 0.1, brought back into one turn, is 0.9.
  EXPECT_NEAR(w->Rot, 0.9f, 1e-6f);
  // The same dx arrived with two calls and counts once, since it too is measured from the start.
  EXPECT_NEAR(w->Loc.x, 20.0f, 1e-4f);
  EXPECT_NEAR(w->Loc.y, -10.0f, 1e-4f);
  EXPECT_EQ(bench.backbone.Count(stencil_msg::kRecordState), 1);
}

// ---- the transform pane ----

// The backbone's transform overlay as the stencils reach it: a session
// begun makes the one before end, and the test sends the pane's codes.
class PaneOverlay final : public CFrontDocumentLayerServices, public CXFormOverlayServices {
 public:
  PaneOverlay() { SetFrontDocumentLayerServices(this); }
  // Ending the session calls back into its client, so an overlay must be destroyed before the
  // bench whose manager is that client. Declaring it after the bench sees to that.
  ~PaneOverlay() {
    EndSession(client, 0);
    SetFrontDocumentLayerServices(nullptr);
  }
  PaneOverlay(const PaneOverlay&) = delete;
  PaneOverlay& operator=(const PaneOverlay&) = delete;
  CLayerManagerCanvas* GetActiveCanvas() override { return nullptr; }
  CLayerUndoRecorder* GetFrontUndoManager() override { return nullptr; }
  int32_t FillPerspectivePlane(CLayer*, CImNav16*, PerspectiveBlock*) override { return 0; }
  void ReleaseTransformOverlayFor(CLayer*) override {}
  CXFormOverlayServices* GetTransformOverlay() override { return this; }
  // The old session's client hears code 1 before the new state and callback replace its own. The
  // new client then gets code 0, and its result becomes this call's result.
  ResultCode BeginSession(const TransformState& begun, TransformClientCallback c, void* who, int32_t value) override {
    EndSession(client, 0);
    state = begun;
    callback = c;
    client = who;
    clientValue = value;
    sessions.push_back(value);
    return Send(0);
  }
  void EndSession(void* who, int32_t) override {
    // Only the client that owns the session can end it; a late call from another, or a second
    // call, does nothing.
    if (callback == nullptr || who != client) return;
    (void)Send(1);
    // Cleared after the code is sent, because Send needs the callback to reach the client.
    callback = nullptr;
    client = nullptr;
  }
  int32_t GetCopyIndex() override { return 0; }
  int32_t MadeFreshCopy() override { return 0; }
  void EndRendererSession() override {}
  int32_t IsSessionActive() const override { return callback != nullptr ? 1 : 0; }
  // Plays the pane's part. The tests use 0 for begun, 1 for ended, 2 to lift the stencil, 3 to
  // apply the state, 4 to drop it, 8 and 9 to step, 10 to cancel and 11 to finish. The client gets
  // a pointer to the overlay's own state, so a test edits that state first and then sends the
  // code. Without a session it returns 0.
  ResultCode Send(int32_t code) { return callback != nullptr ? callback(client, clientValue, 0, &state, code) : 0; }

  TransformState state;
  TransformClientCallback callback = nullptr;
  void* client = nullptr;
  int32_t clientValue = 0;
  // The client value of each session in the order begun; for the stencils this is the stencil's
  // index.
  std::vector<int32_t> sessions;
};

// The script's stencil events, counted.
class PaneScript final : public CStencilServices {
 public:
  PaneScript() { SetStencilServices(this); }
  ~PaneScript() { SetStencilServices(nullptr); }
  PaneScript(const PaneScript&) = delete;
  PaneScript& operator=(const PaneScript&) = delete;
  ResultCode WriteStencilXFormEvent(CCanvas*, CFrisketWidget* stencil) override {
    written.push_back(stencil);
    return kResultSuccess;
  }
  std::vector<CFrisketWidget*> written;
};

// What the pane is opened with: the set-up record as it stood during the
// command.
struct OpenedPane {
  uint32_t command = 0;
  int32_t stencilIndex = -2;
  int32_t modeTabs = -1;
  TransformState state;
};

void WatchPaneOpening(FakeStencilUI& ui, std::vector<OpenedPane>& opened) {
  ui.onCommand = [&opened](const FakeStencilUI::Command& c) {
    // Reads any non-null parameter as a pane set-up. Use it only where no other command with a
    // pointer arrives, such as the delete command, whose parameter is a stencil. The fields are
    // copied out at once, as the record is only looked at during the command.
    const auto* setup = PointerFromParam<const CTN5TransformPaneSetup>(ParamLow(c.parameter), ParamHigh(c.parameter));
    if (setup != nullptr) opened.push_back(OpenedPane{c.command, setup->stencil_index, setup->show_mode_tabs, setup->state});
  };
}

// The press of the move tool opens the pane for the stencil (its index among
// the painting's stencils) with its outline, its two scales, turn, place,
// pin and flips; a ruler's outline keeps a size to take hold of. The stencil
// pane's drag still moves with the move tool.
TEST(StencilHandling, TheMoveToolOpensTheTransformPaneWithTheStencilsState) {
  Bench bench(240, 160);
  FakeStencilUI ui;
  std::vector<OpenedPane> opened;
  WatchPaneOpening(ui, opened);
  DragApp app;
  // Added first, so the ruler has index 0 and the bitmap stencil index 1.
  CFrisketWidget* ruler = bench.manager.AddStencil(nullptr, kStencilRuler, kStencilEdge, vCString(), &bench.canvas, 30, 30);
  CFrisketWidget* w = bench.Place(Solid(40, 20, 255), kStencilMask, 120, 80);
  ASSERT_NE(ruler, nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->SetFlipHorizontal(1), kResultSuccess);
  ASSERT_EQ(w->SetAspect(4.0f, 0), kResultSuccess);
  ASSERT_EQ(w->SetScale(0.5f, 0, 0), kResultSuccess);
  ASSERT_EQ(w->SetRotation(0.25f, 0, 0), kResultSuccess);
  w->Pin = Vec2{3.0f, -2.0f};
  ASSERT_EQ(ruler->SetScale(0.01f, 0, 0), kResultSuccess);
  // With two stencils the valid indexes are 0 and 1; these are the nearest ones on either side,
  // and neither may send the command.
  for (const int32_t outside : {-1, 2}) EXPECT_EQ(bench.manager.OpenTransformPane(outside), kResultBadParameter);
  EXPECT_TRUE(opened.empty());

  bench.backbone.toolId = 4910;
  app.Start(Path(Point{120, 80}, Point{220, 110}), false, {});
  CWidget* out = nullptr;
  EXPECT_NE(CTN3FrisketManager::OnStencilLeftDown(&bench.manager, w, &out, Local(w, app.path[0])), 0);
  EXPECT_EQ(out, w);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].command, kCommandTransformSpecificLayer);
  EXPECT_EQ(opened[0].stencilIndex, 1);
  EXPECT_EQ(opened[0].modeTabs, 0);
  const TransformState& s = opened[0].state;
  EXPECT_EQ(s.flags, 175);
  // The outline is given before scale, turn and flip: 40 x 20 round (120,80) spans 100..140 by
  // 70..90. The pane gets the rest of the state separately.
  EXPECT_FLOAT_EQ(s.content.left, 100.0f);
  EXPECT_FLOAT_EQ(s.content.top, 70.0f);
  EXPECT_FLOAT_EQ(s.content.right, 140.0f);
  EXPECT_FLOAT_EQ(s.content.bottom, 90.0f);
  // One scale and an aspect become two scales by the aspect's square root: 0.5 * sqrt(4) = 1
  // across and 0.5 / sqrt(4) = 0.25 down.
  EXPECT_FLOAT_EQ(s.scaleX, 1.0f);
  EXPECT_FLOAT_EQ(s.scaleY, 0.25f);
  EXPECT_FLOAT_EQ(s.rotation, 0.25f);
  EXPECT_FLOAT_EQ(s.translation.x, w->Loc.x);
  EXPECT_FLOAT_EQ(s.pivotOffset.x, 3.0f);
  EXPECT_FLOAT_EQ(s.pivotOffset.y, -2.0f);
  EXPECT_EQ(s.mirrorX, 1);
  EXPECT_EQ(s.mirrorY, 0);
  EXPECT_NEAR(w->Loc.x, 0.0f, 1e-4f) << "the press itself moves nothing";

  // 350 x 65 at scale 0.01 would be 3.5 x 0.65 pixels: 10 x 2 on the view.
  ASSERT_EQ(bench.manager.OpenTransformPane(0), kResultSuccess);
  ASSERT_EQ(opened.size(), 2u);
  // The outline is unscaled, so the least size on the view is divided by the scale: 10 / 0.01 =
  // 1000 and 2 / 0.01 = 200.
  EXPECT_NEAR(opened[1].state.content.right - opened[1].state.content.left, 1000.0f, 0.5f);
  EXPECT_NEAR(opened[1].state.content.bottom - opened[1].state.content.top, 200.0f, 0.5f);

  app.Start(Path(Point{120, 80}, Point{220, 110}), false, {});
  int32_t taken = 0;
  // Calls the drag directly, past the press handler that would open the pane for this tool.
  ASSERT_EQ(bench.manager.DragStencil(w, &out, Local(w, app.path[0]), &taken), kResultSuccess);
  EXPECT_EQ(taken, 1);
  EXPECT_NEAR(w->Loc.x, 100.0f, 1e-3f);
  EXPECT_NEAR(w->Loc.y, 30.0f, 1e-3f);
}

// A stencil just dragged out of the stencil pane rides under the pointer to
// where the button comes up, keys or tool aside; its place is part of its
// addition (no undo step), and the masks and the script follow it there.
TEST(StencilHandling, ANewStencilFollowsThePointerToTheReleaseWithoutAnUndoStep) {
  Bench bench(240, 160);
  DragApp app;
  PaneScript script;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 120, 80);
  ASSERT_NE(w, nullptr);
  // This tool with no key held leaves a press on a placed stencil to the painting, so the move
  // below comes from the call itself.
  bench.backbone.toolId = 4901;
  app.Start(Path(Point{120, 80}, Point{200, 120}), false, {});
  bench.backbone.heard.clear();
  EXPECT_EQ(bench.manager.DragStencilContainer(w, Local(w, Point{120, 80})), kResultSuccess);
  EXPECT_NEAR(w->Loc.x, 80.0f, 1e-3f);
  EXPECT_NEAR(w->Loc.y, 40.0f, 1e-3f);
  EXPECT_EQ(bench.backbone.Count(stencil_msg::kRecordState), 0);
  EXPECT_EQ(w->fastPreview, 0) << "dropped again";
  EXPECT_EQ(bench.Paint(120, 80), 0u) << "the old place takes paint";
  EXPECT_EQ(bench.Paint(200, 120), 255u) << "the new place keeps it out";
  // One event for the whole drag, although the path has seven points.
  EXPECT_EQ(script.written, std::vector<CFrisketWidget*>{w});
}

// The pane's values go onto the stencil, the aspect kept to 0.1..10 and the
// turn to one turn; the first change is one undo step; a cancel that hands
// the start back leaves no step, an end writes the script's event, and the
// session's end puts the masks where the stencil went.
TEST(StencilHandling, ThePanesSessionAppliesItsValuesWithOneUndoStep) {
  Bench bench(240, 160);
  FakeStencilUI ui;
  PaneScript script;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 120, 80);
  ASSERT_NE(w, nullptr);
  PaneOverlay overlay;
  ASSERT_EQ(bench.manager.BeginPaneSession(0), kResultSuccess);
  ASSERT_EQ(overlay.sessions, std::vector<int32_t>{0});
  // A copy of what the manager filled in, kept because the edits below overwrite the overlay's
  // state and the cancel has to hand the start back.
  const TransformState start = overlay.state;
  EXPECT_EQ(bench.backbone.Count(stencil_msg::kRecordState), 0);
  ASSERT_EQ(overlay.Send(2), kResultSuccess);
  EXPECT_EQ(w->fastPreview, 1) << "lifted";
  overlay.state.translation = Vec2{30.0f, 10.0f};
  overlay.state.scaleX = 2.0f;
  overlay.state.scaleY = 0.1f;
  overlay.state.rotation = 1.25f;
  overlay.state.pivotOffset = Vec2{5.0f, 4.0f};
  overlay.state.mirrorY = 1;
  // Sent twice to show that only the first change records an undo step.
  for (int32_t i = 0; i < 2; ++i) ASSERT_EQ(overlay.Send(3), kResultSuccess);
  EXPECT_EQ(bench.backbone.Count(stencil_msg::kRecordState), 1) << "one undo step for the session";
  EXPECT_FLOAT_EQ(w->Loc.x, 30.0f);
  EXPECT_FLOAT_EQ(w->Loc.y, 10.0f);
  EXPECT_FLOAT_EQ(w->Aspect, 10.0f);
  // The scales ask for an aspect of 2 / 0.1 = 20, which is held at 10. The horizontal scale is the
  // one kept: 2 / sqrt(10) = 0.632, which makes the vertical one 0.2 instead of 0.1.
  EXPECT_NEAR(w->Scale, 2.0f / std::sqrt(10.0f), 1e-5f);
  EXPECT_FLOAT_EQ(w->Rot, 0.25f);
  EXPECT_FLOAT_EQ(w->Pin.x, 5.0f);
  EXPECT_EQ(w->MirV, 1);
  ASSERT_EQ(overlay.Send(4), kResultSuccess);
  EXPECT_EQ(w->fastPreview, 0) << "dropped";

  // Cancel: the start handed back, the undo step taken away again.
  overlay.state = start;
  ASSERT_EQ(overlay.Send(10), kResultSuccess);
  EXPECT_FLOAT_EQ(w->Loc.x, 0.0f);
  EXPECT_FLOAT_EQ(w->Aspect, 1.0f);
  EXPECT_FLOAT_EQ(w->Scale, 1.0f);
  EXPECT_EQ(w->MirV, 0);
  EXPECT_EQ(bench.backbone.Count(0xFF001089u), 1);
  overlay.EndSession(&bench.manager, 0);
  // Neither the cancel nor the session's end after it counts as a finished edit for the script.
  EXPECT_TRUE(script.written.empty());

  // Moved 60 to the right and ended: the event, and the paint mask there.
  ASSERT_EQ(bench.manager.BeginPaneSession(0), kResultSuccess);
  overlay.state.translation = Vec2{60.0f, 0.0f};
  ASSERT_EQ(overlay.Send(3), kResultSuccess);
  ASSERT_EQ(overlay.Send(11), kResultSuccess);
  EXPECT_EQ(script.written, std::vector<CFrisketWidget*>{w});
  // The paint checks wait for this call, since the masks move when the session ends. At 60 to the
  // right the 40-wide stencil is clear of its old place.
  overlay.EndSession(&bench.manager, 0);
  EXPECT_EQ(bench.Paint(120, 80), 0u) << "the old place takes paint";
  EXPECT_EQ(bench.Paint(180, 80), 255u) << "the new one keeps it out";
  // Still the one from the cancel: a session that finishes keeps its undo step.
  EXPECT_EQ(bench.backbone.Count(0xFF001089u), 1);
}

// Codes 8 and 9 step to the next and the previous stencil round the list;
// with one stencil nothing happens.
TEST(StencilHandling, ThePaneStepsRoundTheStencilsAndStaysWithOne) {
  Bench bench(240, 160);
  FakeStencilUI ui;
  std::vector<OpenedPane> opened;
  WatchPaneOpening(ui, opened);
  CFrisketWidget* only = bench.Place(Solid(20, 20, 255), kStencilMask, 60, 60);
  ASSERT_NE(only, nullptr);
  {
    // The block ends this overlay before the next is made. Destroyed later, it would clear the
    // registration of the second one.
    PaneOverlay overlay;
    ASSERT_EQ(bench.manager.BeginPaneSession(0), kResultSuccess);
    for (const int32_t code : {8, 9}) ASSERT_EQ(overlay.Send(code), kResultSuccess);
    EXPECT_EQ(overlay.sessions, std::vector<int32_t>{0});
  }
  for (const Vec2 at : {Vec2{120, 80}, Vec2{180, 100}})
    ASSERT_NE(bench.Place(Solid(20, 20, 255), kStencilMask, at.x, at.y), nullptr);
  PaneOverlay overlay;
  ASSERT_EQ(bench.manager.BeginPaneSession(2), kResultSuccess);
  // Each step begins the next session from inside the callback, so the overlay ends the old
  // session while its code is still being handled.
  for (const int32_t code : {8, 8, 9, 9, 9}) ASSERT_EQ(overlay.Send(code), kResultSuccess);
  // From 2, code 8 wraps to 0 and then goes to 1; code 9 goes back to 0, wraps to 2 and ends on 1.
  EXPECT_EQ(overlay.sessions, (std::vector<int32_t>{2, 0, 1, 0, 2, 1}));
  EXPECT_TRUE(opened.empty()) << "the pane open stays";
}

}  // namespace
