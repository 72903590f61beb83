/*
 * Carries a pane through its life: Create builds the widget tree, Show brings it up, Dismiss takes
 * it down, and FinishClose and Release end it. A pane with a window of its own fades that window's
 * opacity; one embedded in a parent is replaced by a captured picture while it opens or closes.
 * Both run on widget heartbeats, so Show and Dismiss can return before the change is complete.
 * Messages, keys and root events reach a virtual hook first, and its answer decides whether the
 * standard behaviour follows.
 */
#include "app/ui/panes/pane.h"

#include "app/canvas/canvas_stroke_loop.h"
#include "app/ui/menu_bar.h"
#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/stepped_value.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/time_track.h"
#include "framework/ui/transition_widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_placement.h"

namespace {

// Show runs it with 1 and Dismiss with 0, for modal or dialog panes that have setsSoloMode.
constexpr CommandId kCommandSetPanelSoloMode = 0xB2DFA1D2u;
// A fade takes 250 ms: a step of 0.01 every 2.5 ms.
constexpr float kFadeInterval = 2.5f;
constexpr float kFadeStep = 0.01f;
// These two times belong to the transitions of embedded panes; floating panes use the fade above.
constexpr float kOpenTransitionMs = 250.0f;
constexpr float kCloseTransitionMs = 200.0f;
constexpr int32_t kTransitionMargin = 30;

// Keeps the system cursor shown for as long as it lives.
class CShowCursorGuard : public vCBaseObject {
 public:
  CShowCursorGuard() {
    if (CAppBase* app = GetApp()) app->SaveCursorStateAndShow();
  }
  virtual ~CShowCursorGuard() {
    if (CAppBase* app = GetApp()) app->RestoreCursorState();
  }
};

// Stands for the program's own cursors being hidden while a modal pane is
// open; the cursor manager that draws them follows the open modal panes.
class CHideCursorsGuard : public vCBaseObject {
 public:
  virtual ~CHideCursorsGuard() = default;
};

// The answer of a hook: 2 handled (answered 2), 3 handled (answered 0).
bool HookHandled(ResultCode hook, ResultCode* answer) {
  // Zero means the hook left the matter to the caller. Any other code ends the handling: 2 and
  // error codes are answered as they are, and 3 becomes success, so an error of 6 gives true and
  // the answer 6.
  if (hook == 0) return false;
  *answer = hook == 3 ? kResultSuccess : hook;
  return true;
}

// The two words hold the address of a Point that belongs to the sender; it is copied here, and a
// null address gives a default Point.
Point PointAt(int32_t low, int32_t high) {
  const Point* point = PointerFromParam<const Point>(low, high);
  return point != nullptr ? *point : Point{};
}

CBackdrop* MainBackdrop() {
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

// The drag of the pane's own window (the window drag loop names its root
// backdrop as the sender) goes on to the UI manager as the pane's drag, with
// the pointer where it is, so that what takes panes in (the workbench) can
// follow it.
void ReportWindowDrag(CTN5Pane& pane, uint32_t message, vCCmdTarget* sender) {
  CPaletteWindow* window = pane.GetWindow();
  // Embedded panes have no window and stop here. The cast makes both sides the same base type, so
  // that the same object compares equal.
  if (window == nullptr || sender == nullptr || sender != static_cast<vCCmdTarget*>(window->GetBackdrop())) return;
  CAppBase* app = GetApp();
  const Point cursor = app != nullptr ? app->GetCursorPosition() : Point{};
  // The record lives on this stack, so a receiver may use its address only during the call.
  CTN5PaneDragStateData drag(cursor.x, cursor.y, &pane);
  // Phase 0 is the start, 1 a move and 2 the end; the caller passes no message but these three.
  drag.phase = message == kWindowDragBegins ? 0 : message == kWindowDragMoved ? 1 : 2;
  drag.dockable = pane.CanDock() ? 1 : 0;
  const int64_t param = ParamFromPointer(&drag);
  (void)pane.SendToUIManagerFlagged(kPaneDragMessage, &pane, ParamLow(param), ParamHigh(param));
}

}  // namespace

// The root's handlers reach the pane through their context.
struct PaneHandlers {
  // The context is the pane's this pointer as Create stored it, a CTN5Pane pointer; it must be
  // cast back to exactly that type. The handlers stay set until MakeWidgetsInert or Release takes
  // the heartbeat away or the root is destroyed.
  static int32_t Heartbeat(void* context, CWidget*) { return static_cast<CTN5Pane*>(context)->OnFadeStep(); }
  static int32_t Key(void* context, CWidget* widget, CWidget** out, int32_t key) {
    return static_cast<CTN5Pane*>(context)->HandleRootKey(widget, out, key);
  }
  static int32_t Event(void* context, CWidget* widget, uint32_t message, CWidget* source, int32_t low, int32_t high) {
    return static_cast<CTN5Pane*>(context)->HandleRootEvent(widget, message, source, low, high);
  }
  static int32_t Transition(void* context, CWidget*) { return static_cast<CTN5Pane*>(context)->OnTransitionStep(); }
};

CTN5Pane::CTN5Pane() = default;

CTN5Pane::~CTN5Pane() {
  // Must come before the arrays are freed, because it walks controls to destroy them. The derived
  // part of the pane is gone by now, so a hook reached from here would run the default body.
  DestroyWidgets();
  // Deleted other than by the UI manager's flush, it must not stay listed.
  if (CTN3UIManager* manager = GetOwner()) manager->ForgetPane(this);
  FreeDialogDataArray(customData);
  textWidgets.Free();
  controls.Free();
  extraList.Free();
  buttonSections.Free();
  titleSections.Free();
}

// ---- the default bodies ----

CWidget* CTN5Pane::GetContentWidget() { return contentWidget; }
// In these defaults success means "not taken": the caller goes on with its standard behaviour. An
// override answers 2 or 3 to stop that, and some callers treat the two differently.
ResultCode CTN5Pane::Build(int32_t, int32_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnSoloBegin() { return kResultSuccess; }
ResultCode CTN5Pane::OnSoloEnd() { return kResultSuccess; }
ResultCode CTN5Pane::OnSoloLook(int32_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnMessage(uint32_t, vCCmdTarget*, int32_t, int32_t, int32_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnDocked(vCCmdTarget*, CWidget*) { return kResultSuccess; }
ResultCode CTN5Pane::OnFloated() { return kResultSuccess; }
ResultCode CTN5Pane::OnDockLook(int32_t) { return kResultSuccess; }
CWidget* CTN5Pane::CreateRootWidget() { return nullptr; }
void CTN5Pane::OnCreated() {}
ResultCode CTN5Pane::OnRefresh() { return kResultSuccess; }
ResultCode CTN5Pane::OnUIState(const void*) { return kResultSuccess; }
ResultCode CTN5Pane::OnShadeChanged(int32_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnKeyDown(CTN5Pane*, CWidget*, CWidget**, int32_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnRootEvent(CTN5Pane*, CWidget*, uint32_t, CWidget*, int32_t, int32_t) { return kResultSuccess; }
void CTN5Pane::ReservedA() {}
int32_t CTN5Pane::ReservedB() { return 1; }
// An override that answers kResultHandled makes Show stop with success before the pane is placed
// or shown.
ResultCode CTN5Pane::Setup(int32_t, int32_t, int32_t, int32_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnDismiss(int32_t, int32_t, int64_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnDismissed(int64_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnClosed() { return kResultSuccess; }
ResultCode CTN5Pane::OnShown() { return kResultSuccess; }
ResultCode CTN5Pane::ReservedC() { return kResultSuccess; }
ResultCode CTN5Pane::Rebuild() { return kResultSuccess; }
// An override that answers 2 or 3 keeps the pane open; see EndWithResult.
ResultCode CTN5Pane::OnEndRequest(int64_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnFadeFinished() { return kResultSuccess; }
void CTN5Pane::ReservedD(int32_t, int32_t) {}
ResultCode CTN5Pane::OnContentResizing(int32_t, int32_t) { return kResultSuccess; }
void CTN5Pane::OnContentResized(int32_t, int32_t) {}
ResultCode CTN5Pane::GetPlacement(CTN5PanePositioner*) { return kResultSuccess; }
ResultCode CTN5Pane::OnControlPressed(CTN3Control*, Point) { return kResultSuccess; }
ResultCode CTN5Pane::OnButton(CTN3Control*, Point) { return kResultSuccess; }
ResultCode CTN5Pane::OnControlDoubleClicked(CTN3Control*, Point) { return kResultSuccess; }
ResultCode CTN5Pane::OnControlRightPressed(CTN3Control*, int64_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnControlRightClicked(CTN3Control*, Point) { return kResultSuccess; }
ResultCode CTN5Pane::OnControlNotice(CTN3Control*, int64_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnValueChanged(CTN3Control*, float, int32_t) { return kResultSuccess; }
ResultCode CTN5Pane::ReservedE(int32_t, int32_t) { return kResultSuccess; }
ResultCode CTN5Pane::OnMenuChoice(int32_t, int64_t) { return kResultSuccess; }
ResultCode CTN5Pane::CanStartDrag(CTN3Control*, Point) { return kResultSuccess; }
ResultCode CTN5Pane::CanResize(CTN3Control*, Point) { return kResultSuccess; }
ResultCode CTN5Pane::OnOptionsButton(CTN3Control*, int64_t) { return kResultSuccess; }
ResultCode CTN5Pane::StoreExtraState(CTN3PanelState*) { return kResultSuccess; }
ResultCode CTN5Pane::OnCollapse(int32_t) { return kResultSuccess; }
int32_t CTN5Pane::GetDockPolicy() { return 2; }

// ---- the own window ----

ResultCode CTN5Pane::CreateOwnWindow(int32_t width, int32_t height) {
  // Success here can mean that nothing was done: the window exists already, there is no root, or
  // the root sits in a parent and so needs no window.
  if (window != nullptr || rootWidget == nullptr || rootWidget->GetParent() != nullptr) return kResultSuccess;
  CTN3PanelState* record = PanelState(1);
  auto* palette = new CPaletteWindow();
  if (palette == nullptr) return kResultCreateFailed;
  // A provisional size, 10 by 10 when none is given; SetPlacement below sets the real one from the
  // root.
  Rect rect{0, 0, width > 0 ? width : 10, height > 0 ? height : 10};
  if (palette->CreateToolWindow(rect, modal) == 0) return kResultCreateFailed;  // the window is gone with it
  CBackdrop* backdrop = palette->GetBackdrop();
  // A failed AddChild may still have left the root in the backdrop. It is detached before Destroy,
  // because the backdrop's children go with the window and rootWidget would point to a destroyed
  // widget.
  if (backdrop == nullptr || backdrop->AddChild(rootWidget, 0) != kResultSuccess) {
    if (backdrop != nullptr && backdrop->IndexOfChild(rootWidget) >= 0) (void)backdrop->DetachChild(rootWidget, 0);
    palette->Destroy();
    return kResultCreateFailed;
  }
  // Set only once the root is in the backdrop. From here on DestroyWidgets leaves the root to the
  // window.
  window = palette;
  (void)ApplyDropShadow();
  backdrop->SetHoverTracking(1);
  backdrop->SetHitOpacity(128);
  rootWidget->SetHitOpacity(128);
  (void)rootWidget->SetPosition(kPaneWindowMargin, kPaneWindowMargin, 0);
  // Without a stored record the window goes to 0, 0. It is larger than the root by the margin on
  // all four sides, and the root was moved in by the same margin.
  const int32_t x = record != nullptr ? record->x : 0;
  const int32_t y = record != nullptr ? record->y : 0;
  (void)palette->SetPlacement(x, y, rootWidget->GetWidth() + 2 * kPaneWindowMargin,
                              rootWidget->GetHeight() + 2 * kPaneWindowMargin, 0);
  backdrop->SetReady();
  backdrop->InvalidateFrame(0);
  return kResultSuccess;
}

// ---- create ----

ResultCode CTN5Pane::Create(vCCmdTarget* target_in, CWidget* parent, int32_t setup_value, int32_t setup_record) {
  // An early return in this function leaves the widgets made so far in the members, where
  // DestroyWidgets finds them.
  target = target_in;
  // With customRoot the derived pane supplies the root itself, and a null from its
  // CreateRootWidget fails the creation below.
  if (customRoot != 0) {
    rootWidget = CreateRootWidget();
    if (rootWidget != nullptr) rootWidget->SetVisible(1, 0);
  } else {
    rootWidget = CRoRectWidget::New(kPaneFrameResource, nullptr, nullptr);
  }
  if (rootWidget == nullptr) return kResultCreateFailed;
  rootWidget->SetHeartbeatHandler(&PaneHandlers::Heartbeat, this);
  rootWidget->SetKeyDownHandler(&PaneHandlers::Key, this);
  rootWidget->SetMessageHandler(&PaneHandlers::Event, this);

  if (framed != 0) {
    rootWidget->SetOpacity(255, 0);
    // Each part is built only if the ones before it succeeded; the first failing code is the one
    // returned.
    ResultCode built = hasTitleBar != 0 ? BuildTitleBar() : kResultSuccess;
    if (built == kResultSuccess && hasButtonBar != 0) built = BuildButtonBar();
    if (built == kResultSuccess && resizable != 0) built = BuildResizeGrip();
    if (built != kResultSuccess) return built;
  }

  // The content widget has the pane's own id, by which its layout is found.
  CWidget* content = NewWidget(paneId, nullptr, nullptr);
  if (content == nullptr || !AdoptChild(rootWidget, content)) return static_cast<ResultCode>(ui_text::kPaneNotMade);
  contentWidget = content;
  // The stored height is set before Build runs, so Build can lay out for it. A height of -1 means
  // that none was stored.
  if (resizable != 0) {
    const CTN3PanelState* record = PanelState(0);
    if (record != nullptr && record->height != -1) (void)content->SetHeight(record->height, 0);
  }
  // At this point the content hangs in the root, but the root has neither a parent nor a window
  // yet; Build must not count on either.
  const ResultCode built = Build(setup_value, setup_record);
  if (built != kResultSuccess) return built;
  (void)LayoutFrame(1);

  // An embedded root is hidden before it is added, so it does not appear until Show.
  if (parent != nullptr) {
    rootWidget->SetVisible(0, 0);
    const ResultCode added = parent->AddChild(rootWidget, 0);
    if (added != kResultSuccess) return added;
    if (dropShadow != 0) (void)ApplyDropShadow();
  } else {
    // Without a parent the pane floats: the root becomes the child of a new window's backdrop.
    const ResultCode made = CreateOwnWindow();
    if (made != kResultSuccess) return made;
  }
  OnCreated();
  return kResultSuccess;
}

// ---- show ----

bool CTN5Pane::AnimationAllowed() const {
  // A pane without a UI manager may animate; with one, its setting decides.
  const CTN3UIManager* manager = GetOwner();
  return manager == nullptr || manager->GetPaneAnimation() != 0;
}

// Puts the root on the stack of modal widgets. The mark chooses the push that keeps the heartbeat;
// dialogs and solo panes use it, while other modal panes take the plain push.
void CTN5Pane::PushOnTopStack(int32_t popup_mark) {
  if (rootWidget == nullptr) return;
  CWidget* host = rootWidget->GetRootBackdrop();
  auto* backdrop = dynamic_cast<CBackdrop*>(host);
  // A root that is not below a backdrop of its own uses the main window's.
  if (backdrop == nullptr) backdrop = MainBackdrop();
  if (backdrop == nullptr) return;
  if (popup_mark != 0) {
    backdrop->PushModalKeepHeartbeat(rootWidget);
  } else {
    backdrop->PushModal(rootWidget);
  }
}

void CTN5Pane::PopFromTopStack() {
  // Only the pane's own entries leave: a pane that never went on the stack
  // takes nobody else's off.
  while (rootWidget != nullptr && TopModalWidget() == rootWidget) {
    auto* backdrop = dynamic_cast<CBackdrop*>(rootWidget->GetRootBackdrop());
    if (backdrop == nullptr) backdrop = MainBackdrop();
    // Leaves the loop, since without a backdrop nothing could be popped and the condition would
    // stay true.
    if (backdrop == nullptr) return;
    backdrop->PopModal();
  }
}

// May be called more than once: the guard is made only if there is none, and countedModal_ keeps
// the program's modal count to one raise for each pane.
void CTN5Pane::BeginModalGuards() {
  if (showCursorGuard == nullptr) showCursorGuard = new CShowCursorGuard();
  if (countedModal_ == 0) {
    countedModal_ = 1;
    if (CAppBase* app = GetApp()) app->RaiseModalCount();
  }
}

// The counterpart of BeginModalGuards, which does nothing when no guard is held. Dismiss and
// DestroyWidgets both call it, so a modal pane destroyed without being dismissed also lowers the
// count.
void CTN5Pane::EndModalGuards() {
  if (showCursorGuard != nullptr) {
    vCBaseObject* guard = showCursorGuard;
    showCursorGuard = nullptr;
    delete static_cast<CShowCursorGuard*>(guard);
  }
  if (countedModal_ != 0) {
    countedModal_ = 0;
    if (CAppBase* app = GetApp()) app->LowerModalCount();
  }
  if (hideCursorsGuard != nullptr) {
    vCBaseObject* guard = hideCursorsGuard;
    hideCursorsGuard = nullptr;
    delete static_cast<CHideCursorsGuard*>(guard);
  }
}

ResultCode CTN5Pane::ShowAtOnce(int32_t refresh) {
  if (window != nullptr) window->Show(1);
  rootWidget->SetVisible(1, refresh);
  // The jump puts the window at full opacity now. The pane does not wait for FinishFade, which is
  // why the guards are started and showing is cleared in this function.
  FadeTo(1.0f, 0, 1);
  ClampToWorkArea();
  StorePanelState();
  if (modal != 0 || solo != 0) {
    PushOnTopStack(dialog != 0 || solo != 0 ? 1 : 0);
    BeginModalGuards();
  }
  // The main window is raised after the pane's own, before OnShown may open anything else.
  if (CWindowBase* main = GetMainWindow()) main->BringToTop();
  showing = 0;
  return OnShown();
}

ResultCode CTN5Pane::Show(int32_t animate_in, int32_t refresh, int32_t setup_value, int32_t setup_record,
                          vCCmdTarget* target_in) {
  // showing is set while the pane is being opened, so a second Show during that time does nothing
  // and answers success.
  if (showing != 0) return kResultSuccess;
  if (rootWidget == nullptr) return kResultHandled;
  // The caller, the pane's own animate flag and the UI manager must all allow the animation.
  int32_t animated = animate_in != 0 && animate != 0 && AnimationAllowed() ? 1 : 0;
  if (target_in != nullptr) target = target_in;

  // Runs before anything is changed on screen, so a pane can still fail or decline here without a
  // trace.
  const ResultCode setup = Setup(0, refresh, setup_value, setup_record);
  if (setup == kResultHandled) return kResultSuccess;
  if (setup != kResultSuccess) return setup;

  CTN3UIManager* manager = GetOwner();
  if (manager != nullptr) {
    const uint32_t tint = manager->GetInterfaceTint();
    // Hidden panes ignore the tint and lighting messages (see HandleMessage), so the present
    // values are fetched here before the pane appears.
    SyncToUIState(&tint, 0);
    SetShade(manager->GetUILightingMode(), 0);
  }
  if (window != nullptr) {
    window->BringToTop();
  } else {
    (void)rootWidget->MakeFirstChild(0);
  }
  CTN3PanelStateManager* panels = manager != nullptr ? manager->GetPanelStateManager() : nullptr;
  // Paired with PopDialog in Dismiss, under the same condition.
  if ((modal != 0 || dialog != 0) && panels != nullptr) panels->PushDialog(this);
  PlaceForShow();

  showing = 1;
  if (solo == 0) {
    // The low word is 0 for shown; Dismiss sends the same message with 1. Solo panes send neither.
    SendToBackboneFlagged(pane_msg::kShownOrDismissed, this, 0, 0);
    if (panels != nullptr) panels->RemovePaneToShow(this);
  }
  if (setsSoloMode != 0 && (modal != 0 || dialog != 0) && manager != nullptr) {
    manager->ExecuteCommand(kCommandSetPanelSoloMode, 1, 0, this, 0);
  }

  if (animated == 0) return ShowAtOnce(refresh);
  if (window != nullptr) {
    // Mode -1 makes OnFadeStep pass over this step. The window has opacity 0 before it is shown,
    // so it does not flash at full strength before the fade.
    FadeTo(0.0f, -1, 1);
    window->Show(1);
    rootWidget->SetVisible(1, 0);
    if (modal != 0 || solo != 0) PushOnTopStack(dialog != 0 || solo != 0 ? 1 : 0);
    // Starts the real fade with mode 0. When it arrives, FinishFade clears showing and starts the
    // modal guards.
    FadeTo(1.0f, 0, 0);
    ClampToWorkArea();
    StorePanelState();
    // OnShown runs at the start of the fade here, while an embedded pane gets it at the end of its
    // transition.
    return OnShown();
  }
  return StartTransition(1);
}

// ---- transitions of embedded panes ----

ResultCode CTN5Pane::StartTransition(int32_t opening) {
  CBackdrop* backdrop = MainBackdrop();
  auto* transition = new CTransitionWidget();
  // The way out when no transition can be run: the root is shown at once and everything that would
  // follow the animation is done here.
  auto appear = [&]() {
    rootWidget->SetVisible(1, 1);
    if (modal != 0 || solo != 0) PushOnTopStack(dialog != 0 || solo != 0 ? 1 : 0);
    StorePanelState();
    showing = 0;
    return OnShown();
  };
  auto disappear = [&]() {
    rootWidget->SetVisible(0, 1);
    return kResultSuccess;
  };
  // destroy is called directly because no parent holds the transition yet.
  if (transition == nullptr || backdrop == nullptr) {
    if (transition != nullptr) transition->destroy(1);
    return opening != 0 ? appear() : disappear();
  }
  transition->SetTransitionFunction(&CTransitionWidget::CrossFade, 0);
  transition->SetKeyDownHandler([](void*, CWidget*, CWidget**, int32_t) { return 1; }, nullptr);
  // If the backdrop took the transition in spite of the error, it is the owner and the transition
  // must not be destroyed here.
  if (backdrop->AddChild(transition, 0) != kResultSuccess) {
    if (backdrop->IndexOfChild(transition) < 0) transition->destroy(1);
    return opening != 0 ? appear() : disappear();
  }
  // The root's rectangle in backdrop coordinates, widened by 30 on each side: a root of 200 by 150
  // at 100, 80 gives a transition of 260 by 210 at 70, 50.
  Rect area{0, 0, rootWidget->GetWidth(), rootWidget->GetHeight()};
  rootWidget->LocalRectToRoot(&area);
  (void)transition->SetPosition(area.left - kTransitionMargin, area.top - kTransitionMargin, 0);
  (void)transition->SetSize(area.Width() + 2 * kTransitionMargin, area.Height() + 2 * kTransitionMargin, 0);
  // Without a picture there is nothing to fade. If the backdrop will not delete the transition, it
  // is at least hidden, so that it does not cover the pane.
  if (transition->CaptureWidget(rootWidget, 0) != kResultSuccess) {
    if (backdrop->DeleteChild(transition, 0) != kResultSuccess) transition->SetVisible(0, 0);
    return opening != 0 ? appear() : disappear();
  }
  // Opening runs from 1 to 0 in 250 ms and closing from 0 to 1 in 200 ms: 0 stands for the pane
  // fully there and 1 for the pane gone. OnTransitionStep tests for these end values.
  auto* track = new CTimeTrack(opening != 0 ? 1.0f : 0.0f, opening != 0 ? 0.0f : 1.0f,
                               opening != 0 ? kOpenTransitionMs : kCloseTransitionMs, 0.0f, CTimeTrack::kModeOnce, 1);
  if (track == nullptr) {
    (void)backdrop->DeleteChild(transition, 0);
    return opening != 0 ? appear() : disappear();
  }
  // Slot 0 is where OnTransitionStep looks for the track.
  transition->SetUserObject(0, track);
  (void)transition->SetProgress(opening != 0 ? 1.0f : 0.0f, 0);
  transition->SetVisible(1, 0);
  transition_ = transition;
  transitionOpening_ = opening;
  // The root goes on the modal stack already during the transition, so input is held from the
  // start and not only when the animation ends.
  if (modal != 0 || solo != 0) PushOnTopStack(1);
  transition->SetHeartbeatHandler(&PaneHandlers::Transition, this);
  // The captured picture now stands for the pane. When opening, the root is still hidden and
  // OnTransitionStep shows it at the end.
  if (opening == 0) rootWidget->SetVisible(0, 1);
  return kResultSuccess;
}

void CTN5Pane::EndTransition() {
  CTransitionWidget* transition = transition_;
  // Cleared before the widget is deleted, so that a call coming back in the meantime finds no
  // transition and returns.
  transition_ = nullptr;
  if (transition == nullptr) return;
  // Takes the transition itself off the stack if it is on top; the root's entries are left to
  // PopFromTopStack.
  if (TopModalWidget() == transition) {
    if (auto* backdrop = dynamic_cast<CBackdrop*>(transition->GetRootBackdrop())) backdrop->PopModal();
  }
  CWidget* parent = transition->GetParent();
  if (parent != nullptr) {
    (void)parent->DeleteChild(transition, 0);
  } else {
    transition->destroy(1);
  }
}

int32_t CTN5Pane::OnTransitionStep() {
  if (transition_ == nullptr) return 0;
  auto* track = static_cast<CTimeTrack*>(transition_->GetUserObject(0));
  // Without a track the end value is used, so the transition finishes in this step instead of
  // staying on screen.
  const float progress = track != nullptr ? track->GetValue() : (transitionOpening_ != 0 ? 0.0f : 1.0f);
  (void)transition_->SetProgress(progress, 0);
  // Opening has ended: the picture is removed and the real root shown in its place, and only then
  // is the pane told through OnShown.
  if (transitionOpening_ != 0 && progress <= 0.0f) {
    EndTransition();
    rootWidget->SetVisible(1, 1);
    if (modal != 0) PushOnTopStack(dialog);
    StorePanelState();
    OnShown();
  } else if (transitionOpening_ == 0 && progress >= 1.0f) {
    // Closing has ended. The state is stored before FinishClose, because that may destroy the
    // widgets, and Release comes last, because it gives the pane up to the UI manager.
    EndTransition();
    StorePanelState();
    FinishClose(deleteWhenClosed);
    if (deleteWhenClosed != 0) Release();
  }
  return 0;
}

// ---- fades of floating panes ----

CTimeStep* CTN5Pane::GetFadeStep() const {
  // The fade lives in slot 0 of the root, so there is none before the first FadeTo and none after
  // the root is gone.
  return rootWidget != nullptr ? static_cast<CTimeStep*>(rootWidget->GetUserObject(0)) : nullptr;
}

// Starts a fade to the given opacity, or with jump sets it at once. The mode says what FinishFade
// does on arrival: 0 completes an opening, 1 completes a closing, and -1 keeps OnFadeStep from
// doing anything.
ResultCode CTN5Pane::FadeTo(float opacity, int32_t fade_mode, int32_t jump) {
  if (rootWidget == nullptr) return kResultSuccess;
  CTimeStep* step = GetFadeStep();
  if (step == nullptr) {
    step = new CTimeStep(1.0f, 1.0f, kFadeInterval, kFadeStep, 1);
    if (step == nullptr) return kResultSuccess;  // no fade: the opacity stays
    rootWidget->SetUserObject(0, step);
  }
  fadeMode = fade_mode;
  // The target is kept within 0 and 1, so 1.5 becomes 1.
  if (opacity < 0.0f) opacity = 0.0f;
  if (opacity > 1.0f) opacity = 1.0f;
  step->Restart(opacity);
  if (jump != 0) {
    step->Hold(opacity);
    if (window != nullptr) window->SetOpacity(opacity);
  }
  return kResultSuccess;
}

int32_t CTN5Pane::OnFadeStep() {
  CTimeStep* step = GetFadeStep();
  if (fadeMode == -1 || step == nullptr || window == nullptr) return 0;
  const float value = step->GetValue();
  // No change means no work, which also holds after a finished fade. It follows that a fade to the
  // opacity the window already has does not reach FinishFade.
  if (value == window->GetOpacity()) return 0;
  window->SetOpacity(value);
  // Compared exactly: the fade is over when the step's value is the target itself, not merely near
  // it.
  if (value == step->GetTarget()) FinishFade();
  return 0;
}

ResultCode CTN5Pane::FinishFade() {
  // Copied and reset first, so that a hook called below can start another fade without its mode
  // being overwritten.
  const int32_t mode = fadeMode;
  fadeMode = -1;
  if (mode == 0) {
    showing = 0;
    if (window != nullptr) window->BringToTop();
    // The modal guards of a fading pane begin only here, once it is fully visible.
    if (modal != 0) {
      if (hideCursorsGuard == nullptr) hideCursorsGuard = new CHideCursorsGuard();
      BeginModalGuards();
    }
  } else if (mode == 1) {
    if (window != nullptr) {
      window->Show(0);
    } else if (rootWidget != nullptr) {
      rootWidget->SetVisible(0, 1);
    }
    StorePanelState();
    // With mode 1 this is the delayed second half of Dismiss, which returned when the fade began.
    FinishClose(deleteWhenClosed);
  }
  // An answer other than success ends here and skips the release below, so the closed pane stays
  // with the UI manager.
  const ResultCode finished = OnFadeFinished();
  if (finished != kResultSuccess) return finished;
  if (mode == 1 && deleteWhenClosed != 0) Release();
  if (CWindowBase* main = GetMainWindow()) main->BringToTop();
  return kResultSuccess;
}

// ---- dismiss ----

ResultCode CTN5Pane::Dismiss(int32_t animate_in, int32_t refresh, int64_t result) {
  CTN3UIManager* manager = GetOwner();
  CTN3PanelStateManager* panels = manager != nullptr ? manager->GetPanelStateManager() : nullptr;
  const CAppBase* app = GetApp();
  // When the program is quitting or more than one dialog is open, the pane closes at once. animate
  // is a member, so the animation stays off for later calls too.
  if ((app != nullptr && app->IsQuitting() != 0) || (panels != nullptr && panels->GetOpenDialogCount() > 1)) {
    animate = 0;
  }
  int32_t animated = animate_in != 0 && animate != 0 ? 1 : 0;
  if (deleteWhenClosed != 0 && animated == 0) animate = 0;
  // A copy for the tests below; the member itself must stay set until the end, because FinishClose
  // reads it to leave the modal stack and end the solo state.
  const int32_t was_solo = solo;
  struct LeaveSolo {
    CTN5Pane* pane;
    // Runs on each return path, also after Release, so the pane must still exist when Dismiss
    // returns.
    ~LeaveSolo() { pane->solo = 0; }
  } leave{this};

  // An embedded pane is not kept for another showing: closing it also deletes it.
  if (window == nullptr) deleteWhenClosed = 1;
  // The guards end before any hook runs, so the cursor and the modal count are restored even if a
  // hook stops the closing.
  EndModalGuards();
  showing = 0;
  if ((modal != 0 || dialog != 0) && panels != nullptr) panels->PopDialog(this);
  if (CTN3PanelState* record = PanelState(1)) record->docked = 0;
  if (rootWidget == nullptr) return kResultHandled;
  // Closing a pane that is not on screen skips OnDismiss and OnDismissed, but FinishClose still
  // calls OnClosed.
  if (!IsShown()) {
    StorePanelState();
    FinishClose(deleteWhenClosed);
    if (deleteWhenClosed != 0) return Release();
    return kResultSuccess;
  }
  // Solo panes go at once, whatever the caller asked for.
  if (was_solo != 0 || !AnimationAllowed()) animated = 0;
  if (was_solo == 0) SendToBackboneFlagged(pane_msg::kShownOrDismissed, this, 1, 0);

  const ResultCode asked = OnDismiss(animated, refresh, result);
  // The pane took the closing over itself: nothing is hidden here, and the caller gets success.
  if (asked == kResultHandled) return kResultSuccess;
  if (asked != kResultSuccess) return asked;
  if (setsSoloMode != 0 && (modal != 0 || dialog != 0) && manager != nullptr) {
    manager->ExecuteCommand(kCommandSetPanelSoloMode, 0, 0, this, 0);
  }

  if (animated == 0) {
    if (window != nullptr) window->Show(0);
    rootWidget->SetVisible(0, refresh);
    StorePanelState();
    const ResultCode dismissed = OnDismissed(result);
    if (dismissed == kResultSuccess) {
      // A solo pane is not released on this path, even when deleteWhenClosed is set.
      const int32_t released = was_solo == 0 && deleteWhenClosed != 0 ? 1 : 0;
      FinishClose(released);
      if (released != 0) {
        // FinishClose destroys only the widgets of embedded panes; this call covers the floating
        // ones. For an embedded pane the tree is usually gone by now and the second call finds
        // nothing left.
        DestroyWidgetsForRelease();
        return Release();
      }
      return kResultSuccess;
    }
    // An answer other than success leaves the pane hidden but neither finished nor released; 3 is
    // reported as success.
    return dismissed == 3 ? kResultSuccess : dismissed;
  }
  if (window != nullptr) {
    // OnDismissed runs when the fade begins. The rest, from hiding the window to the release,
    // waits for FinishFade with mode 1.
    const ResultCode dismissed = OnDismissed(result);
    if (dismissed == kResultSuccess) return FadeTo(0.0f, 1, 0);
    window->Show(0);
    rootWidget->SetVisible(0, refresh);
    return dismissed == 3 ? kResultSuccess : dismissed;
  }
  const ResultCode started = StartTransition(0);
  // A null transition_ means that StartTransition fell back to hiding the root at once, so there
  // is no animation whose end could be awaited.
  if (started != kResultSuccess || transition_ == nullptr) return started;
  StorePanelState();
  const ResultCode dismissed = OnDismissed(result);
  return dismissed == 3 ? kResultSuccess : dismissed;
}

void CTN5Pane::FinishClose(int32_t released) {
  CTN5MenuBar* bar = menuBar;
  // Taken out of the member before OnClosed runs, so a second closing does not report to the menu
  // bar again.
  menuBar = nullptr;
  // Must come before the widgets are destroyed, because the entries are found by comparing with
  // the root.
  if (modal != 0 || solo != 0) PopFromTopStack();
  if (solo != 0) EndSolo();
  OnClosed();
  if (window == nullptr && deleteWhenClosed != 0) {
    if (released != 0) {
      DestroyWidgetsForRelease();
    } else {
      DestroyWidgets();
    }
  }
  // The two words form the pane id as a signed 64-bit value: 129000 has the high word 0, while a
  // negative id needs -1 there to keep its sign.
  if (dockHost != nullptr) {
    dockHost->HandleMessage(pane_msg::kHostClosed, this, paneId, paneId < 0 ? -1 : 0, 1);
  }
  // closeClickX is -1 unless a press outside the pane closed it. The bar then learns where that
  // press was.
  if (bar != nullptr && closeClickX != -1) {
    // The record is on this stack, so the bar must read it during the call.
    const int32_t record[3] = {paneId, closeClickX, closeClickY};
    const int64_t address = ParamFromPointer(record);
    static_cast<vCCmdTarget*>(bar)->HandleMessage(pane_msg::kMenuBarClosed, this, ParamLow(address),
                                                       ParamHigh(address), 1);
  }
}

ResultCode CTN5Pane::Release() {
  if (rootWidget != nullptr) {
    // From here no heartbeat reaches the pane, although it may still exist until the UI manager
    // flushes its closed panes.
    rootWidget->SetActive(0);
    rootWidget->SetHeartbeatHandler(nullptr, nullptr);
  }
  // The target is told while the pane is still whole; the UI manager gets it only afterwards.
  if (target != nullptr) target->HandleMessage(pane_msg::kPaneReleased, this, paneId, paneId < 0 ? -1 : 0, 1);
  if (CTN3UIManager* manager = GetOwner()) manager->ClosePane(this);
  return kResultSuccess;
}

// The way out for the OK, cancel and modal close buttons and for the keys. OnEndRequest may keep
// the pane open with 2 or 3, which the caller sees as success; with any other answer, an error
// code too, the pane is dismissed.
ResultCode CTN5Pane::EndWithResult(int64_t result) {
  const ResultCode asked = OnEndRequest(result);
  if (asked == kResultHandled || asked == 3) return kResultSuccess;
  return Dismiss(animate, 1, result);
}

// ---- the widget tree ----

void CTN5Pane::MakeWidgetsInert() {
  // The transition goes first, since its heartbeat handler also points to this pane.
  EndTransition();
  if (rootWidget != nullptr) {
    rootWidget->SetActive(0);
    rootWidget->SetHeartbeatHandler(nullptr, nullptr);
    // A root left on the program-wide stack would be reached after it is gone.
    PopFromTopStack();
  }
}

// Takes the whole tree down. Each pointer is cleared as its widget goes, so a second call, such as
// the destructor's after a release, finds nothing to do.
void CTN5Pane::DestroyWidgets() {
  MakeWidgetsInert();
  // The controls are objects apart from the content tree and are destroyed before the widgets
  // below.
  for (int32_t i = 0; i < controls.count; ++i) {
    if (controls.data[i] != nullptr) controls.data[i]->destroy(1);
  }
  controls.Free();
  if (contentWidget != nullptr) {
    // Cleared before the deletion, so that nothing called from it reaches a half-destroyed
    // content. A widget with a parent is deleted through that parent, which would otherwise keep a
    // pointer to it.
    CWidget* content = contentWidget;
    contentWidget = nullptr;
    if (CWidget* parent = content->GetParent()) {
      (void)parent->DeleteChild(content, 0);
    } else {
      content->destroy(1);
    }
  }
  if (window != nullptr) {
    CPaletteWindow* own = window;
    window = nullptr;
    rootWidget = nullptr;  // the window's backdrop owns it
    own->Destroy();
  } else if (rootWidget != nullptr) {
    CWidget* root = rootWidget;
    rootWidget = nullptr;
    if (CWidget* parent = root->GetParent()) {
      (void)parent->DeleteChild(root, 0);
    } else {
      root->destroy(1);
    }
  }
  rootWidget = nullptr;
  // They were parts of the tree.
  titleBar = nullptr;
  // Only the pointers are cleared; the widgets were deleted together with the root.
  buttonBar = nullptr;
  resizeGrip = nullptr;
  titleSections.Free();
  buttonSections.Free();
  textWidgets.Free();
  EndModalGuards();
}

void CTN5Pane::DestroyWidgetsForRelease() {
  const CAppBase* app = GetApp();
  // Outside a nested message pump the tree can go at once. Within one it is only made inert and
  // hidden, since callers further up may still be using its widgets, and the destructor destroys
  // it later.
  if (app == nullptr || app->NestedPumpDepth() == 0) {
    DestroyWidgets();
    return;
  }
  MakeWidgetsInert();
  if (rootWidget != nullptr) {
    if (window != nullptr) {
      window->Show(0);
    } else {
      rootWidget->SetVisible(0, 1);
    }
  }
  EndModalGuards();
}

bool CTN5Pane::IsShown() const {
  // For a floating pane the window alone decides; the visibility of its root is not looked at.
  if (window != nullptr) return window->IsShown() != 0;
  if (rootWidget != nullptr) return rootWidget->IsVisible() != 0;
  return false;
}

bool CTN5Pane::IsShowingForOpen() const {
  // A docked pane lies in its container's tree: it shows while its root does.
  return IsShown();
}

// Switches only the visibility. No hook runs and neither the modal stack nor the stored state
// changes, so this does not replace Show or Dismiss.
ResultCode CTN5Pane::SetVisible(int32_t visible, int32_t refresh) {
  if (window != nullptr) {
    window->Show(visible != 0 ? 1 : 0);
  } else if (rootWidget != nullptr) {
    rootWidget->SetVisible(visible != 0 ? 1 : 0, refresh);
  }
  return kResultSuccess;
}

ResultCode CTN5Pane::UpdateControls() {
  auto* backdrop = rootWidget != nullptr ? dynamic_cast<CBackdrop*>(rootWidget->GetRootBackdrop()) : nullptr;
  // The backdrop is held while the hook changes widgets, and let go before its answer is looked
  // at, so every path releases it.
  if (backdrop != nullptr) backdrop->Hold(1);
  const ResultCode asked = OnRefresh();
  if (backdrop != nullptr) backdrop->Hold(0);
  // With 3 the pane has updated its controls itself, and the standard reset is skipped.
  if (asked == 3) return kResultSuccess;
  for (int32_t i = 0; i < controls.count; ++i) {
    if (controls.data[i] != nullptr) controls.data[i]->ResetLook();
  }
  return kResultSuccess;
}

ResultCode CTN5Pane::SyncToUIState(const void* ui_state, int32_t refresh) {
  auto* backdrop = rootWidget != nullptr ? dynamic_cast<CBackdrop*>(rootWidget->GetRootBackdrop()) : nullptr;
  if (backdrop != nullptr) backdrop->Hold(1);
  const ResultCode asked = OnUIState(ui_state);
  if (backdrop != nullptr) backdrop->Hold(0);
  // Here 3 skips both the colouring of the controls and the repaint, even when refresh is set.
  if (asked == 3) return kResultSuccess;
  // The UI state is the UI colour.
  if (const uint32_t* colour = static_cast<const uint32_t*>(ui_state)) {
    for (int32_t i = 0; i < controls.count; ++i) {
      if (controls.data[i] != nullptr) controls.data[i]->SetUIColour(*colour, 0);
    }
  }
  if (refresh != 0 && rootWidget != nullptr) rootWidget->InvalidateFrame(1);
  return kResultSuccess;
}

// The first control with the id wins and empty slots are passed over; null when there is none, so
// callers must check.
CTN3Control* CTN5Pane::FindControl(int32_t control_id) const {
  for (int32_t i = 0; i < controls.count; ++i) {
    if (controls.data[i] != nullptr && controls.data[i]->GetControlId() == control_id) return controls.data[i];
  }
  return nullptr;
}

CTN4DialogCustomData* CTN5Pane::FindCustomData(int32_t key) {
  for (int32_t i = 0; i < customData.count; ++i) {
    // Points into the array itself, so it must not be kept across a change of customData.
    if (customData.data[i].key == key) return &customData.data[i];
  }
  return nullptr;
}

// The sender is compared and not dereferenced. That matters because kMenuChoice carries a list id
// in the place of the sender.
CTN3Control* CTN5Pane::ControlOf(vCCmdTarget* sender) const {
  for (int32_t i = 0; i < controls.count; ++i) {
    if (controls.data[i] != nullptr && controls.data[i] == sender) return controls.data[i];
  }
  return nullptr;
}

// ---- messages ----

ResultCode CTN5Pane::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // After DestroyWidgets the pane can still receive messages; they are ignored.
  if (rootWidget == nullptr) return kResultSuccess;
  // The pane's own hook sees every message first. Unlike most other places, 2 and 3 are both
  // answered as kResultHandled here.
  const ResultCode first = OnMessage(message, sender, low, high, set);
  if (first == kResultHandled || first == 3) return kResultHandled;
  if (first != kResultSuccess) return first;

  // Control messages come from the pane's own controls; anything else that
  // sends them is not one and is left alone.
  CTN3Control* control = ControlOf(sender);
  // Some notices are useless without their data, so the cases below drop them when both words are
  // 0.
  const bool has_data = JoinParam(low, high) != 0;
  ResultCode answer = kResultSuccess;
  switch (message) {
    case pane_msg::kControlPressed: {
      // The hook is called even when the sender is not one of the pane's controls, so an override
      // must expect a null control.
      if (HookHandled(OnControlPressed(control, PointAt(low, high)), &answer)) return answer;
      if (control == nullptr) return kResultSuccess;
      if (control->GetControlId() == kPaneDragHandleId) return StartDrag(control, PointAt(low, high));
      if (control->GetControlId() == kPaneResizeGripId) {
        (void)ResizeByGrip(control, PointAt(low, high));
        return kResultHandled;
      }
      return kResultSuccess;
    }
    case pane_msg::kControlClicked: {
      if (HookHandled(OnButton(control, PointAt(low, high)), &answer)) return answer;
      if (control == nullptr) return kResultSuccess;
      switch (control->GetControlId()) {
        case kPaneCloseButtonId:
          // A modal or solo pane asks OnEndRequest and can refuse. Any other pane is dismissed
          // directly with result 0.
          if (modal != 0 || solo != 0) return EndWithResult(kPaneResultCancel);
          (void)Dismiss(animate, 1, 0);
          return kResultHandled;
        case kPaneOptionsButtonId:
          return OnOptionsButton(control, JoinParam(low, high));
        case kPaneCollapseButtonId:
          // Only an embedded pane collapses; on a floating one the button does nothing.
          if (window == nullptr) return ToggleCollapsed(control);
          return kResultSuccess;
        case kPanePinButtonId:
          // The same button has two tasks: on a floating pane it pins the solo state, and on an
          // embedded one it moves the pane out into a window of its own.
          return window != nullptr ? PinSolo() : Float(1, 1);
        // The click counts as handled whatever EndWithResult answers, because the pane may be
        // closed by then.
        case kPaneOkButtonId:
        case kPaneAltOkButtonId:
          (void)EndWithResult(kPaneResultOK);
          return kResultHandled;
        case kPaneCancelButtonId:
        case kPaneAltCancelButtonId:
          (void)EndWithResult(kPaneResultCancel);
          return kResultHandled;
        default:
          return kResultSuccess;
      }
    }
    case pane_msg::kControlRightPressed:
      if (control == nullptr || !has_data) return kResultSuccess;
      // The returned flag is not needed: answer remains success when the hook answers 0.
      HookHandled(OnControlRightPressed(control, JoinParam(low, high)), &answer);
      return answer;
    case pane_msg::kControlRightClicked:
      if (control == nullptr || !has_data) return kResultSuccess;
      HookHandled(OnControlRightClicked(control, PointAt(low, high)), &answer);
      return answer;
    case pane_msg::kControlDoubleClicked: {
      const ResultCode asked = OnControlDoubleClicked(control, PointAt(low, high));
      // A double click on the drag handle floats an embedded pane, unless the hook answered
      // anything but success.
      if (asked == kResultSuccess && control != nullptr && control->GetControlId() == kPaneDragHandleId &&
          window == nullptr) {
        (void)Float(1, 1);
      }
      return kResultSuccess;
    }
    case pane_msg::kValueChanged:
    case pane_msg::kValueChangedFinal: {
      const float* value = PointerFromParam<const float>(low, high);
      int32_t final = 1;
      // Both value messages take this path. Only a slider that is still being dragged gives 0; any
      // other control reports its value as final.
      if (control != nullptr && control->GetTypeCode() == kControlSlider) final = control->IsDragging() ? 0 : 1;
      return OnValueChanged(control, value != nullptr ? *value : 0.0f, final);
    }
    case pane_msg::kControlNotice:
      if (control == nullptr || !has_data) return kResultSuccess;
      HookHandled(OnControlNotice(control, JoinParam(low, high)), &answer);
      return answer;
    case ui_msg::kInterfaceTint:
      // A hidden pane skips this, and the one below, because Show fetches the current tint and
      // lighting mode.
      if (IsShown()) SyncToUIState(PointerFromParam<const void>(low, high), 1);
      return kResultSuccess;
    case ui_msg::kUILightingMode:
      if (IsShown()) SetShade(low, 1);
      return kResultSuccess;
    case pane_msg::kMenuChoice: {
      // For this message the sender is not an object but the id of the list, cast to a pointer.
      const int32_t list_id = static_cast<int32_t>(reinterpret_cast<intptr_t>(sender));
      const ResultCode chosen = OnMenuChoice(list_id, JoinParam(low, high));
      return chosen == 3 ? kResultSuccess : chosen;
    }
    case ui_msg::kHidePanesDrag: {
      const int32_t* record = PointerFromParam<const int32_t>(low, high);
      // Only a record whose third word is 0 starts the hiding.
      if (record == nullptr || record[2] != 0) return kResultSuccess;
      return QueueHideArea(MainBackdrop());
    }
    case kMessageStrokeBegin:  // panels move out of the pen's way
      return QueueHideArea(MainBackdrop());
    case kWindowDragBegins:
    case kWindowDragMoved:
    case kWindowDragEnded:
      ReportWindowDrag(*this, message, sender);
      return kResultSuccess;
    default:
      // A solo pop-up holds the pointer through the top-widget stack, which
      // nothing takes from it: a recapture (0xFF001054) has nothing to do.
      return kResultSuccess;
  }
}

int32_t CTN5Pane::HandleRootKey(CWidget* widget, CWidget** handled_by, int32_t key) {
  // A taken key is told by the handling widget and answered 0: a pane's
  // window reports any other answer as a failure. The root is the one the
  // key came to: a key that closed the pane is taken all the same, and must
  // not reach the main window.
  CWidget* const root = rootWidget;
  const ResultCode asked = OnKeyDown(this, widget, handled_by, key);
  if (asked == kResultHandled || asked == 3) {
    if (handled_by != nullptr) *handled_by = root;
    return 0;
  }
  if (asked != kResultSuccess) return asked;
  // The keys below act only on panes that hold the input. For the others the key is answered 0
  // without naming a handler, so it can go on.
  if (modal == 0 && dialog == 0 && solo == 0) return 0;
  // Key 13 ends the pane as the OK button does and 27 as the cancel button does, both through
  // OnEndRequest.
  if (key != 13 && key != 27) return 0;
  // Written before EndWithResult, which may close the pane and destroy its widgets.
  if (handled_by != nullptr) *handled_by = widget;
  (void)EndWithResult(key == 13 ? kPaneResultOK : kPaneResultCancel);
  return 0;
}

int32_t CTN5Pane::HandleRootEvent(CWidget* widget, uint32_t event, CWidget* source, int32_t low, int32_t high) {
  if (OnRootEvent(this, widget, event, source, low, high) == 3) return 0;
  if (solo == 0) return 0;
  // A press outside a solo pane closes it. This calls Dismiss without animation and not
  // EndWithResult, so OnEndRequest cannot refuse it.
  if (event == kPressedOutsideLeft || event == kPressedOutsideMiddle || event == kPressedOutsideRight) {
    CAppBase* app = GetApp();
    const Point cursor = app != nullptr ? app->GetCursorPosition() : Point{};
    // Kept for FinishClose, which passes the position to the menu bar the pane belongs to.
    closeClickX = cursor.x;
    closeClickY = cursor.y;
    (void)Dismiss(0, 1, 0);
  }
  return 0;
}
