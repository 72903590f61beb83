#include "app/ui/panes/pane.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/ui/app_base.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_placement.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/input_state.h"

namespace {

using ui_test::FakeBackbone;
using ui_test::LoggingPane;

constexpr int32_t kPaneA = 124800;  // ids of the factory's table, so the factory can make them
constexpr int32_t kPaneB = 124820;

// A target that keeps what it is told.
class Target : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) override {
    got.push_back({message, sender, JoinParam(low, high), 1});
    return kResultSuccess;
  }
  std::vector<ui_test::SentMessage> got;
};

class TestControl : public CTN3Control {
 public:
  explicit TestControl(int32_t id) { control_id_ = id; }
};

std::vector<std::string>* g_log = nullptr;
int32_t g_modal = 0;
CTN5Pane* MakeLogged() {
  auto* pane = new LoggingPane(kPaneA, g_log);
  if (pane != nullptr) pane->modal = g_modal;
  return pane;
}

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    plat::ManualClock::Reset();
    SetAppUIManager(&manager_);
    manager_.SetPaneAnimation(0);
    g_log = &log_;
    g_modal = 0;
    logged_class_.emplace(kPaneA, &MakeLogged);
  }
  void TearDown() override {
    logged_class_.reset();
    g_log = nullptr;
    manager_.FlushClosedPanes();
    SetAppUIManager(nullptr);
    plat::HeadlessDialogs::Reset();
  }
  LoggingPane* Make() { return static_cast<LoggingPane*>(manager_.CreatePane(kPaneA, &target_, nullptr)); }
  // Whether the pane took the key. A pane's window shows any answer but 0 as
  // a failure.
  static bool Key(CTN5Pane* pane, int32_t key) {
    CWidget* root = pane->GetRootWidget();
    auto handler = reinterpret_cast<KeyHandler>(root->GetHandlerFunction(kEventKeyDown));
    CWidget* out = nullptr;
    EXPECT_EQ(handler(root->GetHandlerContext(kEventKeyDown), root, &out, key), 0);
    return out != nullptr;
  }
  static void Heartbeat(CTN5Pane* pane) {
    CWidget* root = pane->GetRootWidget();
    auto handler = reinterpret_cast<HeartbeatHandler>(root->GetHandlerFunction(kEventHeartbeat));
    handler(root->GetHandlerContext(kEventHeartbeat), root);
  }

  FakeBackbone backbone_;
  CTN3UIManager manager_;
  ui_test::PaneResources layouts_{kPaneA, kPaneB};
  Target target_;
  std::vector<std::string> log_;
  std::optional<ui_test::ScopedPaneClass> logged_class_;
};

TEST_F(PaneTest, CreateBuildsTheFrameAroundTheContentInAHiddenWindowOrUnderAParent) {
  LoggingPane* floating = Make();
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(floating->GetTarget(), &target_);
  ASSERT_NE(floating->GetWindow(), nullptr);
  EXPECT_FALSE(floating->IsShown());
  CWidget* root = floating->GetRootWidget();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(dynamic_cast<CRoRectWidget*>(root), nullptr);
  ASSERT_NE(floating->GetContentWidget(), nullptr);
  EXPECT_EQ(floating->GetContentWidget()->GetParent(), root);
  EXPECT_EQ(root->GetWidth(), 200);  // the frame takes the content's size, under its title bar
  EXPECT_EQ(root->GetHeight(), ui_test::kTestTitleHeight + 80);

  CWidget parent;
  parent.SetSize(800, 600, 0);
  LoggingPane embedded(kPaneB);
  ASSERT_EQ(embedded.Create(&target_, &parent, 0, 0), kResultSuccess);
  EXPECT_EQ(embedded.GetWindow(), nullptr);
  EXPECT_EQ(embedded.GetRootWidget()->GetParent(), &parent);
  EXPECT_FALSE(embedded.IsShown());

  // No layout for the id: the message id of a pane that cannot be made.
  LoggingPane missing(555);
  EXPECT_EQ(missing.Create(&target_, nullptr, 0, 0), static_cast<ResultCode>(0xB2D05ED7u));
  EXPECT_EQ(missing.GetWindow(), nullptr);
}

TEST_F(PaneTest, ShowHandsTheSetupWordsOnAndDismissReleasesThePaneToTheClosedList) {
  LoggingPane* pane = Make();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->Show(1, 1, 7, -1, nullptr), kResultSuccess);
  EXPECT_EQ(log_, (std::vector<std::string>{"Setup", "OnShown"}));
  EXPECT_EQ(pane->setup_value, 7);
  EXPECT_EQ(pane->setup_record, -1);
  EXPECT_TRUE(pane->IsShown());
  EXPECT_EQ(pane->showing, 0);
  ASSERT_EQ(backbone_.Of(pane_msg::kShownOrDismissed).size(), 1u);
  EXPECT_EQ(backbone_.Of(pane_msg::kShownOrDismissed)[0].param, 0);

  log_.clear();
  ASSERT_EQ(pane->Dismiss(1, 1, kPaneResultOK), kResultSuccess);
  EXPECT_EQ(log_, (std::vector<std::string>{"OnDismiss", "OnDismissed", "OnClosed"}));
  EXPECT_EQ(pane->dismissed_with, kPaneResultOK);
  EXPECT_EQ(pane->GetRootWidget(), nullptr);  // its widgets are gone, the pane stays until the flush
  EXPECT_EQ(backbone_.Of(pane_msg::kShownOrDismissed).back().param, 1);
  ASSERT_EQ(target_.got.size(), 1u);
  EXPECT_EQ(target_.got[0].message, pane_msg::kPaneReleased);
  EXPECT_EQ(target_.got[0].param, kPaneA);
  EXPECT_EQ(manager_.GetPane(kPaneA), nullptr);
  ASSERT_EQ(manager_.GetClosedList().count, 1);
  EXPECT_EQ(manager_.GetClosedList().data[0], pane);
  // Without root a pane shows and dismisses nothing.
  EXPECT_EQ(pane->Show(1, 1, 0, 0, nullptr), kResultHandled);
  EXPECT_EQ(pane->Dismiss(1, 1, 0), kResultHandled);
}

TEST_F(PaneTest, ASetupThatAnswers2OrADismissHookThatRefusesKeepThePaneAsItWas) {
  LoggingPane* pane = Make();
  pane->setup_answer = kResultHandled;
  EXPECT_EQ(pane->Show(1, 1, 0, 0, nullptr), kResultSuccess);
  EXPECT_FALSE(pane->IsShown());
  pane->setup_answer = 17;
  EXPECT_EQ(pane->Show(1, 1, 0, 0, nullptr), 17);
  pane->setup_answer = kResultSuccess;
  ASSERT_EQ(pane->Show(1, 1, 0, 0, nullptr), kResultSuccess);
  pane->dismiss_answer = kResultHandled;
  EXPECT_EQ(pane->Dismiss(1, 1, 0), kResultSuccess);
  EXPECT_TRUE(pane->IsShown());
  pane->dismiss_answer = 16;
  EXPECT_EQ(pane->Dismiss(1, 1, 0), 16);
  EXPECT_TRUE(pane->IsShown());
  EXPECT_EQ(manager_.GetPane(kPaneA), pane);
}

TEST_F(PaneTest, EnterAndEscapeEndModalPanesOnlyAndTheCloseButtonCancelsThem) {
  LoggingPane* plain = Make();
  ASSERT_EQ(plain->Show(1, 1, 0, 0, nullptr), kResultSuccess);
  EXPECT_FALSE(Key(plain, 13));  // a plain pane leaves the key
  EXPECT_TRUE(plain->IsShown());
  // Its close button dismisses it at once.
  auto* close = new TestControl(kPaneCloseButtonId);
  plain->controls.Add(close);
  EXPECT_EQ(plain->HandleMessage(pane_msg::kControlClicked, close, 0, 0, 1), kResultHandled);
  EXPECT_EQ(plain->GetRootWidget(), nullptr);
  manager_.FlushClosedPanes();

  g_modal = 1;
  CAppBase app;  // keeps the count of open modal panes
  LoggingPane* modal = Make();
  ASSERT_EQ(modal->Show(1, 1, 0, 0, nullptr), kResultSuccess);
  EXPECT_EQ(app.GetModalCount(), 1);
  log_.clear();
  EXPECT_TRUE(Key(modal, 13));
  EXPECT_EQ(modal->dismissed_with, kPaneResultOK);
  EXPECT_EQ(log_.front(), "OnEndRequest");
  EXPECT_EQ(app.GetModalCount(), 0);
  manager_.FlushClosedPanes();

  LoggingPane* cancelled = Make();
  ASSERT_EQ(cancelled->Show(1, 1, 0, 0, nullptr), kResultSuccess);
  cancelled->end_answer = 3;  // the pane keeps itself open
  EXPECT_TRUE(Key(cancelled, 27));
  EXPECT_TRUE(cancelled->IsShown());
  cancelled->end_answer = kResultSuccess;
  auto* button = new TestControl(kPaneCloseButtonId);
  cancelled->controls.Add(button);
  cancelled->HandleMessage(pane_msg::kControlClicked, button, 0, 0, 1);
  EXPECT_EQ(cancelled->dismissed_with, kPaneResultCancel);
}

TEST_F(PaneTest, TheButtonBarStandsUnderTheContentWithItsButtonsLaidOutFromTheRightEdge) {
  // Layouts without the bar leave the pane without one.
  LoggingPane bare(kPaneA);
  bare.hasButtonBar = 1;
  ASSERT_EQ(bare.Create(&target_, nullptr, 0, 0), kResultSuccess);
  EXPECT_EQ(bare.buttonBar, nullptr);
  EXPECT_EQ(bare.GetRootWidget()->GetHeight(), ui_test::kTestTitleHeight + 80);

  constexpr int32_t kExtra = 501;
  ui_test::PaneResources layouts({kPaneB}, {kPaneOkButtonId, kPaneCancelButtonId, kExtra});
  struct Case {
    uint32_t buttons;
    int32_t alt_labels;
    std::vector<int32_t> right_to_left;
  };
  // The other labels' sections are not in these layouts: the bar goes without.
  for (const Case& c : {Case{3, 0, {kPaneOkButtonId, kPaneCancelButtonId}}, Case{0, 0, {}},
                        Case{2, 0, {kPaneCancelButtonId}}, Case{3, 1, {}}}) {
    SCOPED_TRACE(c.buttons * 10 + static_cast<uint32_t>(c.alt_labels));
    LoggingPane pane(kPaneB);
    pane.hasButtonBar = 1;
    pane.buttonBarButtons = c.buttons;
    pane.altButtonLabels = c.alt_labels;
    ASSERT_EQ(pane.Create(&target_, nullptr, 0, 0), kResultSuccess);
    ASSERT_NE(pane.buttonBar, nullptr);
    EXPECT_EQ(pane.GetRootWidget()->GetHeight(), ui_test::kTestTitleHeight + 80 + ui_test::kTestBarHeight);
    EXPECT_EQ(pane.buttonBar->GetFrame().top, ui_test::kTestTitleHeight + 80);
    EXPECT_EQ(pane.buttonBar->GetWidth(), 200);
    ASSERT_EQ(pane.buttonSections.count, static_cast<int32_t>(c.right_to_left.size()));
    int32_t right = 200;
    for (size_t i = 0; i < c.right_to_left.size(); ++i) {
      CTN3Control* button = pane.FindControl(c.right_to_left[i]);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->GetWidget(), pane.buttonSections.data[i]);
      EXPECT_EQ(button->GetWidget()->GetFrame().right, right - 10);
      right = button->GetWidget()->GetFrame().left;
    }
  }

  // Sections of the pane's own: at an index, laid out again on request;
  // one whose layout is missing, or a title-bar one whose layout is no
  // icon's, is not made. The frame passes presses down to them.
  LoggingPane pane(kPaneB);
  pane.hasButtonBar = 1;
  pane.buttonBarButtons = 1;
  pane.modal = 1;
  ASSERT_EQ(pane.Create(&target_, nullptr, 0, 0), kResultSuccess);
  CTN3Control* extra = pane.AddSection(1, kExtra, 0, 1, 0);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->GetControlId(), kExtra);
  EXPECT_EQ(pane.buttonSections.data[0], extra->GetWidget());
  EXPECT_EQ(extra->GetWidget()->GetFrame().right, 190) << "first from the right";
  EXPECT_EQ(pane.FindControl(kPaneOkButtonId)->GetWidget()->GetFrame().right, 190 - ui_test::kTestSectionWidth - 10);
  EXPECT_EQ(pane.AddSection(1, 502, 0, 1, -1), nullptr);
  EXPECT_EQ(pane.AddSection(0, kExtra, 0, 1, -1), nullptr);
  EXPECT_EQ(pane.buttonSections.count, 2);
  EXPECT_NE(pane.GetRootWidget()->GetEventMask() & kMaskLeft, 0u);
  // The standard OK button ends a modal pane with OK.
  ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResultSuccess);
  EXPECT_EQ(pane.HandleMessage(pane_msg::kControlClicked, pane.FindControl(kPaneOkButtonId), 0, 0, 1), kResultHandled);
  EXPECT_EQ(pane.dismissed_with, kPaneResultOK);
  EXPECT_EQ(pane.buttonBar, nullptr) << "gone with the frame";
}

TEST_F(PaneTest, ControlMessagesReachTheHooksOnlyFromThePanesOwnControls) {
  struct Counting : LoggingPane {
    Counting() : LoggingPane(kPaneB) {}
    ResultCode OnButton(CTN3Control* control, Point) override {
      buttons.push_back(control);
      return answer;
    }
    ResultCode OnMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
      return message == 0xFF00A0A0u ? 3 : kResultSuccess;
    }
    std::vector<CTN3Control*> buttons;
    ResultCode answer = kResultSuccess;
  } pane;
  ASSERT_EQ(pane.Create(&target_, nullptr, 0, 0), kResultSuccess);
  auto* ok = new TestControl(kPaneOkButtonId);
  pane.controls.Add(ok);
  TestControl stranger(kPaneOkButtonId);
  EXPECT_EQ(pane.HandleMessage(pane_msg::kControlClicked, &stranger, 0, 0, 1), kResultSuccess);
  ASSERT_EQ(pane.buttons.size(), 1u);
  EXPECT_EQ(pane.buttons[0], nullptr);  // not one of its controls
  pane.answer = 3;                      // handled: the base does nothing more
  EXPECT_EQ(pane.HandleMessage(pane_msg::kControlClicked, ok, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(pane.FindControl(kPaneOkButtonId), ok);
  EXPECT_EQ(pane.FindControl(1), nullptr);
  EXPECT_EQ(pane.HandleMessage(0xFF00A0A0u, nullptr, 0, 0, 1), kResultHandled);
  // A value notice carries the float the parameter points at.
  struct Valued : LoggingPane {
    Valued() : LoggingPane(kPaneB) {}
    ResultCode OnValueChanged(CTN3Control*, float v, int32_t final_value) override {
      value = v;
      final = final_value;
      return kResultHandled;
    }
    float value = 0.0f;
    int32_t final = -1;
  } valued;
  ASSERT_EQ(valued.Create(&target_, nullptr, 0, 0), kResultSuccess);
  const float half = 0.5f;
  const int64_t address = ParamFromPointer(&half);
  EXPECT_EQ(valued.HandleMessage(pane_msg::kValueChanged, nullptr, ParamLow(address), ParamHigh(address), 1),
            kResultHandled);
  EXPECT_EQ(valued.value, 0.5f);
  EXPECT_EQ(valued.final, 1);
}

TEST_F(PaneTest, AFloatingPaneFadesInAndOutOnItsHeartbeat) {
  manager_.SetPaneAnimation(1);
  LoggingPane* pane = Make();
  ASSERT_EQ(pane->Show(1, 1, 0, 0, nullptr), kResultSuccess);
  EXPECT_EQ(pane->showing, 1);  // until the fade has ended
  EXPECT_EQ(pane->fadeMode, 0);
  EXPECT_EQ(pane->GetWindow()->GetOpacity(), 0.0f);
  // A full fade takes 250 ms of the clock, however often the heartbeat comes.
  int32_t elapsed = 0;
  float halfway = 0.0f;
  for (; elapsed < 400 && pane->fadeMode != -1; elapsed += 10) {
    if (elapsed == 120) halfway = pane->GetWindow()->GetOpacity();
    plat::ManualClock::Advance(10);
    Heartbeat(pane);
  }
  EXPECT_EQ(elapsed, 250);
  EXPECT_GT(halfway, 0.3f);
  EXPECT_LT(halfway, 0.7f);
  EXPECT_EQ(pane->fadeMode, -1);
  EXPECT_EQ(pane->showing, 0);
  EXPECT_EQ(pane->GetWindow()->GetOpacity(), 1.0f);

  ASSERT_EQ(pane->Dismiss(1, 1, 0), kResultSuccess);
  EXPECT_EQ(pane->fadeMode, 1);
  EXPECT_EQ(manager_.GetPane(kPaneA), pane);  // still open while it fades
  for (int32_t i = 0; i < 40 && pane->fadeMode != -1; ++i) {
    plat::ManualClock::Advance(10);
    Heartbeat(pane);
  }
  EXPECT_EQ(manager_.GetPane(kPaneA), nullptr);
  EXPECT_EQ(manager_.GetClosedList().count, 1);
}

// The button stays down on a control while the program's nested pump runs
// the hook at each step, standing for the keys and ticks it dispatches; the
// pumps are counted as the program counts them.
class HeldButtonApp : public CAppWin {
 public:
  int32_t IsAnyButtonDown() override { return button_down ? 1 : 0; }
  int32_t IsPrimaryButtonDown() override { return button_down ? 1 : 0; }
  ResultCode PumpMessage() override {
    ++steps;
    if (hook) hook();
    return kResultSuccess;
  }
  bool button_down = false;
  int32_t steps = 0;
  std::function<void()> hook;
};

// The shortcut that toggles a pane comes while the button is held on one of
// its buttons, inside the button's loop, whose ticks flush the closed list as
// the main window's heartbeat does: a floating pane fading out, one closed at
// once (no animation), and a docked one. The pane and its widgets outlive the
// loop, which goes on using them, and go at the first flush after it.
TEST_F(PaneTest, APaneClosedWhileItsButtonIsHeldGoesAtTheFirstFlushAfterThePress) {
  const struct {
    const char* name;
    int32_t animation;
    bool docked;
  } kCases[] = {{"fading out", 1, false}, {"closed at once", 0, false}, {"docked", 0, true}};
  HeldButtonApp app;
  CWidget host;
  host.SetSize(400, 300, 0);
  for (const auto& c : kCases) {
    target_.got.clear();
    app.steps = 0;
    manager_.SetPaneAnimation(c.animation);
    auto* pane = static_cast<LoggingPane*>(manager_.CreatePane(kPaneA, &target_, c.docked ? &host : nullptr));
    ASSERT_NE(pane, nullptr) << c.name;
    ASSERT_EQ(pane->Show(1, 1, 0, 0, nullptr), kResultSuccess) << c.name;
    for (int32_t i = 0; i < 40 && pane->fadeMode != -1; ++i) {
      plat::ManualClock::Advance(10);
      Heartbeat(pane);
    }
    if (c.animation != 0) {
      ASSERT_EQ(pane->fadeMode, -1) << c.name << ": faded in";
    }
    auto* face = new CWidget();
    face->SetSize(40, 20, 0);
    face->AddEventMask(kMaskLeft, 0);
    ASSERT_EQ(pane->GetContentWidget()->AddChild(face, 0), kResultSuccess) << c.name;
    auto* button = new CTN5BorderlessButton();
    ASSERT_EQ(button->Attach(face, pane, 0, 0, -1), kResultSuccess) << c.name;
    ASSERT_EQ(pane->controls.Add(button), kResultSuccess) << c.name;

    const auto released = [&] {
      for (const ui_test::SentMessage& sent : target_.got) {
        if (sent.message == pane_msg::kPaneReleased) return true;
      }
      return false;
    };
    app.hook = [&] {
      if (app.steps == 1) (void)manager_.OpenPane(kPaneA, 0, 0, nullptr, 1, nullptr);
      plat::ManualClock::Advance(10);
      if (!released()) Heartbeat(pane);
      (void)manager_.FlushClosedPanes();
      if (app.steps == 40) app.button_down = false;
    };
    app.button_down = true;
    auto press = reinterpret_cast<PointHandler>(face->GetHandlerFunction(kEventLeftDown));
    ASSERT_NE(press, nullptr) << c.name;
    CWidget* out = nullptr;
    EXPECT_EQ(press(face->GetHandlerContext(kEventLeftDown), face, &out, Point{5, 5}), 1) << c.name;
    app.hook = nullptr;
    EXPECT_EQ(app.steps, 40) << c.name;
    ASSERT_TRUE(released()) << c.name << ": the pane closed while the button was held";
    EXPECT_EQ(manager_.GetPane(kPaneA), nullptr) << c.name;
    ASSERT_EQ(manager_.GetClosedList().count, 1) << c.name;
    EXPECT_EQ(manager_.GetClosedList().data[0], pane) << c.name;
    EXPECT_EQ(manager_.FlushClosedPanes(), kResultSuccess) << c.name;
    EXPECT_EQ(manager_.GetClosedList().count, 0) << c.name;
    EXPECT_EQ(host.GetChildCount(), 0) << c.name << ": the docked pane's widgets went with it";
  }
}

// The user drags a pane by its handle: the pointer moves once, then the
// button comes up.
class DraggingApp : public CApp {
 public:
  ResultCode YieldToMessages(int32_t) override {
    ++steps;
    const plat::CursorPoint at = plat::GetCursorPos();
    if (steps == 1) plat::SetCursorPos(at.x + 30, at.y + 20);
    if (steps == 2) plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, false);
    return kResultSuccess;
  }
  int32_t steps = 0;
};

// What reaches the UI manager's objects of the panes' drags.
class DragListener : public CTN3UIBaseObject {
 public:
  struct Report {
    int32_t phase, x, y;
    CTN5Pane* pane;
    int32_t dockable;
    vCCmdTarget* sender;
  };
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message != kPaneDragMessage || set != 1) return kResultSuccess;
    if (const auto* drag = PointerFromParam<const CTN5PaneDragStateData>(low, high))
      reports.push_back({drag->phase, drag->x, drag->y, drag->pane, drag->dockable, sender});
    return kResultSuccess;
  }
  std::vector<Report> reports;
};

TEST_F(PaneTest, DraggingItsWindowByTheHandleReportsTheDragToTheUIManager) {
  DraggingApp app;
  DragListener listener;
  LoggingPane* pane = Make();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetWindow(), nullptr);
  auto* handle = new CTN3Control();
  ASSERT_EQ(handle->Attach(pane->GetContentWidget(), pane, 0, 0, kPaneDragHandleId), kResultSuccess);
  ASSERT_EQ(pane->controls.Add(handle), kResultSuccess);
  const auto drag = [&] {
    listener.reports.clear();
    app.steps = 0;
    plat::SetCursorPos(100, 100);
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
    // The press, in the handle, where the pointer is.
    Point at{100, 100};
    handle->GetWidget()->ScreenToLocal(&at);
    const int64_t param = ParamFromPointer(&at);
    return pane->HandleMessage(pane_msg::kControlPressed, handle, ParamLow(param), ParamHigh(param), 1);
  };

  EXPECT_EQ(drag(), kResultHandled);
  ASSERT_EQ(listener.reports.size(), 3u) << "begin, the move, the end";
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(listener.reports[i].phase, i);
    EXPECT_EQ(listener.reports[i].pane, pane);
    EXPECT_EQ(listener.reports[i].sender, pane);
    EXPECT_EQ(listener.reports[i].dockable, 1);
  }
  EXPECT_EQ(listener.reports[0].x, 100);
  EXPECT_EQ(listener.reports[2].x, 130) << "the pointer where the drag ended";
  EXPECT_EQ(listener.reports[2].y, 120);

  // A pane that may not dock says so; the drag is the window's all the same.
  pane->modal = 1;
  EXPECT_EQ(drag(), kResultHandled);
  ASSERT_EQ(listener.reports.size(), 3u);
  EXPECT_EQ(listener.reports[0].dockable, 0);
  pane->modal = 0;

  // Another window's drag is not the pane's; without a drag handle or with
  // the title fixed nothing is dragged.
  listener.reports.clear();
  CBackdrop other;
  EXPECT_EQ(pane->HandleMessage(kWindowDragBegins, &other, 0, 0, 0), kResultSuccess);
  EXPECT_TRUE(listener.reports.empty());
  pane->titleDraggable = 0;
  EXPECT_EQ(drag(), kResultSuccess);
  EXPECT_TRUE(listener.reports.empty());
  pane->titleDraggable = 1;

  plat::ResetInputStateForTesting();
  plat::ResetCursorState();
  manager_.ClosePane(pane);
}

}  // namespace
