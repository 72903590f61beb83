#include "app/ui/panes/pane_placement.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/input_state.h"
#include "platform/monitors.h"
#include "platform/windows.h"

namespace {

using ui_test::kTestTitleHeight;

constexpr int32_t kPlacedPane = 124800;
constexpr uint32_t kPlacedKey = 0xFF003E92u;
// The frame's size: the content under the title bar.
constexpr int32_t kWidth = ui_test::kTestContentWidth;
constexpr int32_t kHeight = kTestTitleHeight + ui_test::kTestContentHeight;

// Moves the pointer by the steps given, one a pump step, then lets go.
class PointerPathApp : public CAppWin {
 public:
  ResultCode YieldToMessages(int32_t) override {
    if (step < path.size()) {
      const plat::CursorPoint at = plat::GetCursorPos();
      plat::SetCursorPos(at.x + path[step].x, at.y + path[step].y);
    } else {
      plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, false);
    }
    ++step;
    return kResultSuccess;
  }
  std::vector<Point> path;
  size_t step = 0;
};

// A side panel that takes panes: it answers where a pane is docked and
// keeps what it is told.
class Host : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    told.push_back(message);
    if (message == pane_msg::kWhereDocked) {
      if (int32_t* slot = PointerFromParam<int32_t>(low, high)) {
        slot[0] = 2;
        slot[1] = 3;
      }
    }
    if (message == pane_msg::kHeightChanged) heights.push_back(low);
    if (message == pane_msg::kHostClosed) closed.push_back(low);
    return message == pane_msg::kAskToDock ? refuse : kResultSuccess;
  }
  int32_t Count(uint32_t message) const {
    int32_t n = 0;
    for (uint32_t m : told) n += m == message ? 1 : 0;
    return n;
  }
  std::vector<uint32_t> told;
  std::vector<int32_t> heights;
  std::vector<int32_t> closed;
  ResultCode refuse = kResultSuccess;
};

class PlacedPane : public CTN5Pane {
 public:
  PlacedPane() {
    paneId = kPlacedPane;
    panelStateId = static_cast<int32_t>(kPlacedKey);
  }
  ResultCode Setup(int32_t, int32_t, int32_t, int32_t) override {
    ++setups;
    return kResultSuccess;
  }
  int32_t setups = 0;
};

class PanePlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    plat::ManualClock::Reset();
    plat::ResetMonitorsForTesting();
    SetAppUIManager(&manager_);
    manager_.SetPaneAnimation(0);
    ASSERT_EQ(manager_.CreateManagers(), kResultSuccess);
    main_ = new CAppWindow();
    main_->SetWindowHandle(plat::CreateNativeWindow());
    auto* backdrop = new CBackdrop();
    main_->SetBackdrop(backdrop, 0);
    ASSERT_TRUE(plat::SetClientRect(main_->GetWindowHandle(), {100, 100, 900, 700}));
    backdrop->SetSize(800, 600, 0);
    SetMainWindow(main_);
  }
  void TearDown() override {
    manager_.FlushClosedPanes();
    SetMainWindow(nullptr);
    plat::DestroyNativeWindow(main_->GetWindowHandle());
    delete main_;
    SetAppUIManager(nullptr);
    plat::ResetMonitorsForTesting();
    plat::ResetInputStateForTesting();
    plat::ResetCursorState();
  }
  CTN3PanelState* Record() {
    return manager_.GetPanelStateManager()->FindPanelState(kPlacedKey, 0);
  }
  static Rect WindowRect(CTN5Pane& pane) { return pane.GetWindow()->GetClientScreenRect(); }
  // The user drags the pane by its title: the pointer starts at the point
  // and takes the steps.
  void DragTitle(CTN5Pane& pane, Point from, std::vector<Point> steps) {
    app_.path = std::move(steps);
    app_.step = 0;
    plat::SetCursorPos(from.x, from.y);
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
    CTN3Control* handle = pane.FindControl(kPaneDragHandleId);
    ASSERT_NE(handle, nullptr);
    // The press, in the handle, where the pointer is.
    Point at = from;
    handle->GetWidget()->ScreenToLocal(&at);
    const int64_t param = ParamFromPointer(&at);
    EXPECT_EQ(pane.HandleMessage(pane_msg::kControlPressed, handle, ParamLow(param), ParamHigh(param), 1),
              kResultHandled);
  }

  PointerPathApp app_;
  ui_test::FakeBackbone backbone_;
  CTN3UIManager manager_;
  ui_test::PaneResources layouts_{kPlacedPane};
  CAppWindow* main_ = nullptr;
};

// A first show centres the pane on the main window (the window's origin,
// margin and all, at the middle less half the frame), or on the pointer;
// the work area then takes it in.
TEST_F(PanePlacementTest, AFirstShowCentresThePaneAndTheWorkAreaTakesItIn) {
  plat::SetCursorPos(1900, 20);
  for (const auto& [at_cursor, where] : {std::pair<int32_t, Point>{0, {500 - kWidth / 2, 400 - kHeight / 2}},
                                         {1, {1920 - kWidth, 0}}}) {
    SCOPED_TRACE(at_cursor);
    PlacedPane pane;
    pane.openAtCursor = at_cursor;
    ASSERT_EQ(pane.Create(nullptr, nullptr, 0, 0), kResultSuccess);
    ASSERT_NE(Record(), nullptr) << "the window's record is made with it";
    EXPECT_EQ(Record()->needsPlacement, 1);
    ASSERT_EQ(pane.Show(0, 1, 0, 0, nullptr), kResultSuccess);
    const Rect rect = WindowRect(pane);
    EXPECT_EQ((Point{rect.left, rect.top}), where);
    EXPECT_EQ(Record()->needsPlacement, 0);
    EXPECT_EQ(Record()->shown, 1);
    EXPECT_EQ(Record()->embedded, 0);
    EXPECT_EQ((Point{Record()->x, Record()->y}), where) << "kept where the pane first stood";
    ASSERT_EQ(pane.Dismiss(0, 1, 0), kResultSuccess);
    EXPECT_EQ(Record()->shown, 0);
    ASSERT_EQ(manager_.GetPanelStateManager()->ClearStates(), kResultSuccess);
  }
}

// The work area lies away from the screen's origin: a pane sticking out at
// the bottom right moves up and left just enough, one sticking out at the
// top left right and down; the rectangle taken is the frame's at the
// window's place.
TEST_F(PanePlacementTest, ClampingMovesThePaneIntoAWorkAreaAwayFromTheOrigin) {
  plat::SetMonitorsForTesting({{{200, 100, 1480, 900}, {230, 140, 1480, 880}}});
  const struct {
    Point at, clamped;
  } kCases[] = {
      {{600, 400}, {600, 400}},
      {{1400, 850}, {1480 - kWidth, 880 - kHeight}},
      {{0, 0}, {230, 140}},
      {{1200, 0}, {1200, 140}},
      {{100, 870}, {230, 880 - kHeight}},
  };
  PlacedPane pane;
  pane.panelStateId = 0;
  ASSERT_EQ(pane.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.at.x * 10000 + c.at.y);
    ASSERT_EQ(pane.GetWindow()->MoveTo(c.at.x, c.at.y, 0), kResultSuccess);
    ASSERT_EQ(pane.ClampToWorkArea(), kResultSuccess);
    const Rect rect = WindowRect(pane);
    EXPECT_EQ((Point{rect.left, rect.top}), c.clamped);
  }
}

// Dragged by its title onto the second monitor, the pane is taken into that
// monitor's work area when it shows again, and comes back where it was left.
TEST_F(PanePlacementTest, APaneDraggedToAnotherMonitorComesBackThere) {
  plat::SetMonitorsForTesting({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                               {{1920, -200, 3200, 824}, {1980, -200, 3200, 824}}});
  PlacedPane pane;
  ASSERT_EQ(pane.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(pane.Show(0, 1, 0, 0, nullptr), kResultSuccess);
  const Rect start = WindowRect(pane);
  // The pointer goes 1600 right and 379 down in two moves: onto the second
  // monitor, the frame's bottom below its work area.
  DragTitle(pane, {start.left + 30, start.top + 30}, {{800, 200}, {800, 179}});
  const Rect dropped = WindowRect(pane);
  EXPECT_EQ(dropped.left, start.left + 1600);
  EXPECT_EQ(dropped.top, start.top + 379);
  ASSERT_GT(dropped.top + kHeight, 824) << "sticking out of the work area";
  EXPECT_EQ((Point{Record()->x, Record()->y}), (Point{dropped.left, dropped.top})) << "stored as it ended";

  ASSERT_EQ(pane.Dismiss(0, 1, 0), kResultSuccess);
  manager_.FlushClosedPanes();
  PlacedPane again;
  ASSERT_EQ(again.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(again.Show(0, 1, 0, 0, nullptr), kResultSuccess);
  const Rect back = WindowRect(again);
  EXPECT_EQ(back.left, dropped.left) << "where it was left, across";
  EXPECT_EQ(back.top, 824 - kHeight) << "taken up into the second monitor's work area";
  EXPECT_EQ(Record()->y, back.top);
}

// Docked, folded, unfolded, floated: the record follows every step, and the
// pane comes out where it floated before it docked.
TEST_F(PanePlacementTest, DockCollapseAndFloatGoThroughThePanelRecord) {
  Host host;
  CWidget side;
  side.SetSize(240, 600, 0);
  side.SetVisible(1, 0);
  PlacedPane pane;
  ASSERT_EQ(pane.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(pane.Show(0, 1, 0, 0, nullptr), kResultSuccess);
  ASSERT_EQ(pane.GetWindow()->MoveTo(300, 250, 0), kResultSuccess);
  ASSERT_EQ(pane.StorePanelState(), kResultSuccess);
  const int32_t setups = pane.setups;

  ASSERT_EQ(pane.DockInto(&host, &side, 1), kResultSuccess);
  CWidget* root = pane.GetRootWidget();
  EXPECT_EQ(pane.GetWindow(), nullptr);
  EXPECT_EQ(root->GetParent(), &side);
  EXPECT_EQ(root->GetPosition(), (Point{0, 0})) << "without the window's margin";
  EXPECT_EQ(pane.dockHost, &host);
  EXPECT_EQ(pane.setups, setups + 1);
  EXPECT_TRUE(pane.IsShown());
  EXPECT_EQ(host.Count(pane_msg::kAskToDock), 1);
  EXPECT_EQ(Record()->docked, 1);
  EXPECT_EQ(Record()->embedded, 1);
  EXPECT_EQ(Record()->dockSlot[0], 2);
  EXPECT_EQ(Record()->dockSlot[1], 3);
  EXPECT_EQ((Point{Record()->x, Record()->y}), (Point{300, 250})) << "a docked pane keeps its floating place";
  EXPECT_EQ(dynamic_cast<CRoRectWidget*>(root)->GetRadius(), 0.0f);
  EXPECT_EQ(root->GetEffect0(0), nullptr) << "no shadow while docked";
  const auto visible = [&](int32_t icon) {
    for (int32_t i = 0; i < pane.titleSections.count; ++i) {
      CWidget* section = pane.titleSections.data[i];
      if (section->GetChild(0)->GetResourceId() == icon) return section->IsVisible() != 0;
    }
    return false;
  };
  EXPECT_FALSE(visible(kPaneCloseButtonId));
  EXPECT_TRUE(visible(kPaneCollapseButtonId));
  EXPECT_TRUE(visible(kPanePinButtonId));
  EXPECT_FALSE(pane.CanDock() && pane.DockInto(&host, &side, 0) != kResultSuccess) << "docked once";
  EXPECT_EQ(host.Count(pane_msg::kAskToDock), 1);

  // The collapse button folds it to its title bar and back.
  CTN3Control* collapse = pane.FindControl(kPaneCollapseButtonId);
  ASSERT_NE(collapse, nullptr);
  EXPECT_EQ(pane.HandleMessage(pane_msg::kControlClicked, collapse, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(pane.collapsed, 1);
  EXPECT_EQ(root->GetHeight(), kTestTitleHeight);
  EXPECT_EQ(pane.GetContentWidget()->IsVisible(), 0);
  EXPECT_EQ(host.heights.back(), kTestTitleHeight);
  EXPECT_EQ(pane.HandleMessage(pane_msg::kControlClicked, collapse, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(pane.collapsed, 0);
  EXPECT_EQ(root->GetHeight(), kHeight);
  EXPECT_EQ(host.heights.back(), kHeight);

  // Folded again, then floated by its pin button: it unfolds first, goes
  // back to its place on the screen and leaves the host.
  (void)pane.ToggleCollapsed(nullptr);
  CTN3Control* pin = pane.FindControl(kPanePinButtonId);
  ASSERT_NE(pin, nullptr);
  (void)pane.HandleMessage(pane_msg::kControlClicked, pin, 0, 0, 1);
  ASSERT_NE(pane.GetWindow(), nullptr);
  EXPECT_EQ(pane.collapsed, 0);
  EXPECT_EQ(root->GetHeight(), kHeight);
  EXPECT_EQ(side.GetChildCount(), 0);
  EXPECT_EQ(pane.dockHost, nullptr);
  const Rect floated = WindowRect(pane);
  EXPECT_EQ((Point{floated.left, floated.top}), (Point{300, 250}));
  EXPECT_TRUE(pane.IsShown());
  EXPECT_EQ(host.Count(pane_msg::kFloated), 1);
  EXPECT_EQ(host.closed, std::vector<int32_t>{kPlacedPane});
  EXPECT_EQ(Record()->docked, 0) << "the pin forgets the dock";
  EXPECT_EQ(Record()->embedded, 0);
  EXPECT_EQ(dynamic_cast<CRoRectWidget*>(root)->GetRadius(), 5.0f);
  EXPECT_NE(root->GetEffect0(0), nullptr);
  EXPECT_TRUE(visible(kPaneCloseButtonId));
  EXPECT_FALSE(visible(kPaneCollapseButtonId));
  EXPECT_FALSE(visible(kPanePinButtonId));

  // Modal panes and a host that refuses keep their window.
  pane.modal = 1;
  EXPECT_EQ(pane.DockInto(&host, &side, 0), kResultSuccess);
  EXPECT_NE(pane.GetWindow(), nullptr);
  pane.modal = 0;
}

// A pop-up hangs from the point under the menu bar, holds the pointer until
// a press elsewhere closes it and leaves the record as it was; pinned, it
// stands 15 above the pointer, an ordinary pane kept in its record.
TEST_F(PanePlacementTest, APopUpLeavesTheRecordAloneUntilItIsPinned) {
  PlacedPane pane;
  pane.deleteWhenClosed = 0;
  ASSERT_EQ(pane.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(pane.Show(0, 1, 0, 0, nullptr), kResultSuccess);
  ASSERT_EQ(pane.GetWindow()->MoveTo(300, 250, 0), kResultSuccess);
  ASSERT_EQ(pane.Dismiss(0, 1, 0), kResultSuccess);
  CTN3PanelStateManager* panels = manager_.GetPanelStateManager();

  ASSERT_EQ(pane.BeginSolo(0, 0, 0, nullptr, 700, 130), kResultSuccess);
  EXPECT_EQ(pane.solo, 1);
  EXPECT_TRUE(pane.IsShown());
  EXPECT_EQ(panels->GetPopupPane(), &pane);
  const Rect popped = WindowRect(pane);
  EXPECT_EQ(popped.left + kPaneWindowMargin, 700 - kWidth / 2) << "centred on the point";
  EXPECT_EQ(popped.top + kPaneWindowMargin, 130) << "its top edge at the point";
  auto* frame = dynamic_cast<CRoRectWidget*>(pane.GetRootWidget());
  EXPECT_EQ(frame->GetCorners(), 12u);
  EXPECT_EQ(TopModalWidget(), pane.GetRootWidget()) << "it holds the pointer";
  EXPECT_EQ((Point{Record()->x, Record()->y}), (Point{300, 250}));
  EXPECT_EQ(pane.BeginSolo(0, 0, 0, nullptr, 10, 10), kResultSuccess);
  EXPECT_EQ(WindowRect(pane).left, popped.left) << "opened once";

  // A press outside closes it at once and keeps where the press was.
  plat::SetCursorPos(40, 50);
  CWidget* root = pane.GetRootWidget();
  auto event = reinterpret_cast<MessageHandler>(root->GetHandlerFunction(kEventMessage));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event(root->GetHandlerContext(kEventMessage), root, kPressedOutsideLeft, nullptr, 0, 0), 0);
  EXPECT_FALSE(pane.IsShown());
  EXPECT_EQ(pane.solo, 0);
  EXPECT_EQ(pane.closeClickX, 40);
  EXPECT_EQ(pane.closeClickY, 50);
  EXPECT_EQ(panels->GetPopupPane(), nullptr);
  EXPECT_EQ(frame->GetCorners(), 15u) << "its own look again";
  EXPECT_EQ((Point{Record()->x, Record()->y}), (Point{300, 250}));
  EXPECT_EQ(Record()->shown, 0);

  // Opened again and pinned: an ordinary pane above the pointer.
  ASSERT_EQ(pane.BeginSolo(0, 0, 0, nullptr, 700, 130), kResultSuccess);
  plat::SetCursorPos(640, 480);
  CTN3Control* pin = pane.FindControl(kPanePinButtonId);
  ASSERT_NE(pin, nullptr);
  (void)pane.HandleMessage(pane_msg::kControlClicked, pin, 0, 0, 1);
  EXPECT_EQ(pane.solo, 0);
  EXPECT_TRUE(pane.IsShown());
  EXPECT_NE(TopModalWidget(), pane.GetRootWidget());
  const Rect pinned = WindowRect(pane);
  EXPECT_EQ(pinned.left + kPaneWindowMargin, 640 - kWidth / 2);
  EXPECT_EQ(pinned.top + kPaneWindowMargin, 480 - 15);
  EXPECT_EQ((Point{Record()->x, Record()->y}), (Point{pinned.left, pinned.top}));
  EXPECT_EQ(Record()->shown, 1);
  EXPECT_EQ(frame->GetCorners(), 15u);
  (void)pane.Dismiss(0, 1, 0);
}

// The grip's drag: the content follows the pointer down and up, never lower
// than the pane's least height, the top edge staying; the height is kept.
TEST_F(PanePlacementTest, TheGripResizesTheContentDownToItsLeast) {
  PlacedPane pane;
  pane.resizable = 1;
  pane.minContentHeight = 60;
  ASSERT_EQ(pane.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(pane.Show(0, 1, 0, 0, nullptr), kResultSuccess);
  const Rect start = WindowRect(pane);
  CTN3Control* grip = pane.FindControl(kPaneResizeGripId);
  ASSERT_NE(grip, nullptr);
  const auto drag = [&](std::vector<Point> steps) {
    app_.path = std::move(steps);
    app_.step = 0;
    plat::SetCursorPos(400, 400);
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
    const Point at{5, 5};
    const int64_t param = ParamFromPointer(&at);
    EXPECT_EQ(pane.HandleMessage(pane_msg::kControlPressed, grip, ParamLow(param), ParamHigh(param), 1),
              kResultHandled);
  };
  drag({{0, 50}, {0, 20}});
  EXPECT_EQ(pane.GetContentWidget()->GetHeight(), 80 + 70);
  EXPECT_EQ(WindowRect(pane).top, start.top);
  EXPECT_EQ(Record()->height, 150);
  drag({{0, -200}, {0, 30}});
  EXPECT_EQ(pane.GetContentWidget()->GetHeight(), 60 + 30) << "from the least on, not from below it";
  EXPECT_EQ(Record()->height, 90);
  (void)pane.Dismiss(0, 1, 0);
  manager_.FlushClosedPanes();

  // The next pane of the record is made at the kept height.
  PlacedPane again;
  again.resizable = 1;
  ASSERT_EQ(again.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  EXPECT_EQ(again.GetContentWidget()->GetHeight(), 90);
}

}  // namespace
