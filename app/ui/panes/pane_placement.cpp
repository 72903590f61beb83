// Where a pane stands: placed when shown, kept in its panel-state record,
// dragged by its title and resized by its grip, docked into a host and
// floated out again, folded to its title bar, and opened as a pop-up of the
// menu bar that holds the pointer until a press elsewhere closes it.
// Placement and docking are best effort: what is missing (a root, a window,
// a host) leaves the pane where it is.
#include <algorithm>

#include "app/ui/controls/control.h"
#include "app/ui/menu_bar.h"
#include "app/ui/panel_hiding.h"
#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_placement.h"
#include "platform/input_state.h"
#include "platform/monitors.h"

namespace {

constexpr float kFloatingCornerRadius = 5.0f;
constexpr uint32_t kAllCorners = 15;
// A pop-up hangs from the menu bar: its top corners are square.
constexpr uint32_t kPopupCorners = 12;
// Pinned, a pop-up stands this far above the pointer.
constexpr int32_t kPinnedAbovePointer = 15;
// The event flag a host widget takes for its docked panes.
constexpr uint32_t kHostEventFlag = 0x200;
// The collapse button's pictures: unfolded, folded.
constexpr int32_t kExpandedPicture = 0;
constexpr int32_t kCollapsedPicture = 1;

Point Cursor() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->GetCursorPosition() : Point{};
}

// Puts the edges in order, so that width and height are not negative: left 1920 and right 0 become
// 0 and 1920.
Rect Normalised(const plat::WindowRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// The rectangle of a reference frame on the screen; empty where the frame
// needs the main window and there is none.
Rect FrameRect(int32_t kind) {
  Rect area;
  CWindowBase* main = GetMainWindow();
  switch (kind) {
    case pane_frame::kScreen:
      GetVirtualScreenRect(&area);
      break;
    case pane_frame::kWorkArea:
      area = Normalised(plat::SystemWorkArea());
      break;
    case pane_frame::kMainMonitor:
      if (main != nullptr && main->GetBackdrop() != nullptr) {
        const Rect client = main->GetClientScreenRect();
        // The middle of the client area chooses the monitor, so a window lying across two counts
        // for the one under its centre. If that yields an empty area, the window itself is asked
        // about instead.
        GetMonitorWorkAreaAt(&area, (client.left + client.right) >> 1, (client.top + client.bottom) >> 1, 0);
        if (area.Width() == 0 || area.Height() == 0) GetMonitorWorkArea(&area, main);
      }
      break;
    case pane_frame::kMainWindow:
      if (main != nullptr && main->GetBackdrop() != nullptr) area = main->GetClientScreenRect();
      break;
    case pane_frame::kCursor: {
      const Point at = Cursor();
      // A box two pixels wide and high, so that its middle is the pointer itself: for x 100 the
      // edges are 99 and 101, and CentreIn gets (99 + 101) >> 1 = 100.
      area = {at.x - 1, at.y - 1, at.x + 1, at.y + 1};
      break;
    }
    default:
      break;
  }
  return area;
}

CBackdrop* BackdropOf(CWidget* widget) {
  return widget != nullptr ? dynamic_cast<CBackdrop*>(widget->GetRootBackdrop()) : nullptr;
}

}  // namespace

// Id 0 has no record. Id -1 has one only for callers that pass store, which here are
// StorePanelState and StoreDockState; a plain lookup for such a pane gives null, so PlaceForShow
// takes the default placement for it. The result can be null for lack of a manager too, and
// callers have to test it.
CTN3PanelState* CTN5Pane::PanelState(int32_t create, int32_t store) const {
  if (panelStateId == 0 || (panelStateId == -1 && store == 0)) return nullptr;
  CTN3UIManager* manager = GetOwner();
  CTN3PanelStateManager* panels = manager != nullptr ? manager->GetPanelStateManager() : nullptr;
  return panels != nullptr ? panels->FindPanelState(static_cast<uint32_t>(panelStateId), create) : nullptr;
}

// ---- placing ----

ResultCode PlaceAtCursor(CTN5PanePositioner* positioner) {
  if (positioner == nullptr) return kResultHandled;
  CAppBase* app = GetApp();
  const Point at = app != nullptr ? app->GetCursorPosition() : Point{};
  positioner->x = at.x;
  positioner->y = at.y;
  // The point is already a screen position. With the cursor frame PlaceAt would add the pointer's
  // position a second time.
  positioner->frameKind = pane_frame::kScreen;
  positioner->centred = 0;
  return kResultHandled;
}

void CTN5Pane::GetDefaultPlacement(CTN5PanePositioner* positioner) {
  // GetPlacement gets the first word: when it answers kResultHandled, the positioner stays as it
  // filled it. Otherwise the pane is centred on the pointer or on the main window.
  if (positioner == nullptr || GetPlacement(positioner) == kResultHandled) return;
  positioner->centred = 1;
  positioner->frameKind = openAtCursor != 0 ? pane_frame::kCursor : pane_frame::kMainWindow;
}

ResultCode CTN5Pane::Place(const CTN5PanePositioner& positioner, int32_t refresh) {
  // When centred is set, the positioner's x, y and anchor flags play no part; only its frame does.
  if (positioner.centred != 0) return CentreIn(positioner.frameKind, refresh);
  return PlaceAt(positioner.x, positioner.y, refresh, positioner.anchorFlags, positioner.frameKind);
}

void CTN5Pane::PlaceForShow() {
  CTN3PanelState* record = PanelState(0);
  // The default placement is used when placeFreshly asks for it, or when an ordinary pane has no
  // record or one that still needs a place. A solo pane gets here only through placeFreshly.
  if (placeFreshly != 0 || (solo == 0 && (record == nullptr || record->needsPlacement != 0))) {
    CTN5PanePositioner positioner(0, 0, pane_frame::kScreen, 0);
    GetDefaultPlacement(&positioner);
    if (positioner.apply != 0) (void)Place(positioner, 0);
    return;
  }
  // BeginSolo has placed a solo pane before it calls Show. Past this line the record is not null,
  // since the first test has sent ordinary panes without one away; the lines below rely on that.
  if (solo != 0) return;
  if (window != nullptr) {
    (void)window->MoveTo(record->x, record->y, 0);
  } else if (fixedWhenEmbedded == 0) {
    // A pane fixed in its parent never stores where it stands there: the
    // record's place is not its own, and what holds the pane places it.
    (void)rootWidget->SetPosition(record->x, record->y, 0);
  }
}

// The anchor flags say which point of the pane x and y stand for. With x 500 and a width of 200,
// kRight puts the left edge at 300 and kCentreX at 400; without either it is 500. The size is the
// root widget's, and the new place goes to the panel-state record at the end.
ResultCode CTN5Pane::PlaceAt(int32_t x, int32_t y, int32_t refresh, int32_t anchor_flags, int32_t frame_kind) {
  if (rootWidget == nullptr) return kResultSuccess;
  if (frame_kind == pane_frame::kCursor) {
    const Point at = Cursor();
    x += at.x - kPaneWindowMargin;
    y += at.y - kPaneWindowMargin;
  }
  const int32_t width = rootWidget->GetWidth();
  const int32_t height = rootWidget->GetHeight();
  if ((anchor_flags & pane_anchor::kBottom) != 0) y -= height;
  if ((anchor_flags & pane_anchor::kRight) != 0) x -= width;
  if ((anchor_flags & pane_anchor::kCentreX) != 0) x -= width / 2;
  if ((anchor_flags & pane_anchor::kCentreY) != 0) y -= height / 2;
  if (window != nullptr) {
    // For these three frames x and y count from the frame's top left corner, so that corner is
    // added. Screen positions need no offset, and the cursor frame has had its own above. A pane
    // without a window skips this and is set within its parent.
    if (frame_kind == pane_frame::kWorkArea || frame_kind == pane_frame::kMainMonitor ||
        frame_kind == pane_frame::kMainWindow) {
      const Rect frame = FrameRect(frame_kind);
      x += frame.left;
      y += frame.top;
    }
    (void)window->MoveTo(x, y, refresh);
  } else {
    (void)rootWidget->SetPosition(x, y, refresh);
  }
  return StorePanelState();
}

ResultCode CTN5Pane::CentreIn(int32_t frame_kind, int32_t refresh) {
  if (rootWidget == nullptr) return kResultSuccess;
  CWidget* parent = rootWidget->GetParent();
  Rect area;
  // The frame counts only for a pane with a window or without a parent. One that sits in a parent
  // is centred in that parent, in the parent's own coordinates, whatever frame was asked for.
  if (window != nullptr || parent == nullptr) {
    area = FrameRect(frame_kind);
  } else {
    area = {0, 0, parent->GetWidth(), parent->GetHeight()};
  }
  // An area from 0 to 1920 and a pane 300 wide give 960 - 150 = 810.
  const int32_t x = ((area.left + area.right) >> 1) - rootWidget->GetWidth() / 2;
  const int32_t y = ((area.top + area.bottom) >> 1) - rootWidget->GetHeight() / 2;
  if (window != nullptr) {
    (void)window->MoveTo(x, y, refresh);
  } else {
    (void)rootWidget->SetPosition(x, y, refresh);
  }
  return StorePanelState();
}

ResultCode CTN5Pane::ClampToWorkArea() {
  if (window == nullptr || rootWidget == nullptr) return kResultSuccess;
  Rect area;
  GetMonitorWorkArea(&area, window);
  const Rect at = window->GetClientScreenRect();
  Rect pane{at.left, at.top, at.left + rootWidget->GetWidth(), at.top + rootWidget->GetHeight()};
  int32_t x = pane.left;
  int32_t y = pane.top;
  if (pane.bottom > area.bottom) y -= pane.bottom - area.bottom;
  if (pane.right > area.right) x -= pane.right - area.right;
  // The left and top limits come last so that they win when the pane is larger than the work area.
  // In an area from 0 to 1080, a pane at 500 that is 1200 high ends at 1700, is moved up by 620 to
  // -120 and then held at 0, which keeps its title bar in reach.
  x = std::max(x, area.left);
  y = std::max(y, area.top);
  if (x != pane.left || y != pane.top) (void)window->MoveTo(x, y, 0);
  return kResultSuccess;
}

// ---- the panel-state record ----

ResultCode CTN5Pane::StorePanelState() {
  // A solo pane hangs where its menu bar opened it. That place is passing and must not replace the
  // stored one, so nothing is written until solo is 0 again.
  if (solo != 0 || panelStateId == 0) return kResultSuccess;
  CTN3PanelState* record = PanelState(1, 1);
  if (record == nullptr) return kResultSuccess;
  const bool docked = dockHost != nullptr;
  // Docked, the pane leaves needsPlacement as it was, and x and y below as well. Float reads all
  // three to bring the pane back to where it last floated.
  if (!docked) record->needsPlacement = 0;
  record->appliedScale = record->scale;
  record->shown = IsShown() ? 1 : 0;
  if (window != nullptr) {
    const Rect at = window->GetClientScreenRect();
    record->x = at.left;
    record->y = at.top;
    record->embedded = 0;
  } else {
    record->embedded = 1;
    if (!docked && fixedWhenEmbedded == 0 && rootWidget != nullptr) {
      record->x = rootWidget->GetPosition().x;
      record->y = rootWidget->GetPosition().y;
    }
  }
  (void)StoreDockState(record);
  if (resizable != 0 && contentWidget != nullptr) record->height = contentWidget->GetHeight();
  return StoreExtraState(record);
}

ResultCode CTN5Pane::StoreDockState(CTN3PanelState* record) {
  if (panelStateId == 0) return kResultSuccess;
  // A caller may pass null; the record is then looked up, and made if need be.
  if (record == nullptr) record = PanelState(1, 1);
  if (record == nullptr) return kResultSuccess;
  record->embedded = window == nullptr ? 1 : 0;
  if (dockHost != nullptr) {
    // The host writes its answer through this pointer, which travels as two halves in the message
    // parameters. The array lives on the stack, so the host must fill it before HandleMessage
    // returns. A host that does not answer leaves -2 and 0, and these are stored.
    int32_t slot[2] = {-2, 0};
    const int64_t answer = ParamFromPointer(slot);
    (void)dockHost->HandleMessage(pane_msg::kWhereDocked, this, ParamLow(answer), ParamHigh(answer), 0);
    record->dockSlot[0] = slot[0];
    record->dockSlot[1] = slot[1];
  }
  return kResultSuccess;
}

// ---- dragging and resizing ----

ResultCode CTN5Pane::StartDrag(CTN3Control* control, Point point) {
  if (rootWidget == nullptr || control == nullptr) return kResultSuccess;
  const ResultCode asked = CanStartDrag(control, point);
  // CanStartDrag can stop the drag in two ways: 3 ends it with success, and any other answer but
  // success goes back to the caller unchanged. ResizeByGrip treats CanResize the same way.
  if (asked == 3) return kResultSuccess;
  if (asked != kResultSuccess) return asked;
  if (solo != 0 || titleDraggable == 0) return kResultSuccess;
  if (window != nullptr) {
    // The loop's begin, moves and end come back as the window's drag messages.
    (void)DragWindowWithMouse(nullptr, control->GetWidget(), nullptr, point);
    (void)StorePanelState();
    return kResultHandled;
  }
  if (fixedWhenEmbedded != 0) return kResultSuccess;
  return DragInParent(point);
}

// Moves the pane within its parent until the button is up and tells the UI manager at each stage:
// once before the first move, then with phase 1 for each change of place, and once with phase 2 at
// the end. All messages carry the address of the same local record, so a receiver must not keep it
// beyond the call.
ResultCode CTN5Pane::DragInParent(Point) {
  CWidget* parent = rootWidget->GetParent();
  if (parent == nullptr) return kResultSuccess;
  Point cursor = Cursor();
  CTN5PaneDragStateData drag(cursor.x, cursor.y, nullptr);
  drag.dockable = dockable != 0 && modal == 0 && dialog == 0 ? 1 : 0;
  const int64_t param = ParamFromPointer(&drag);
  auto tell = [&]() { (void)SendToUIManagerFlagged(kPaneDragMessage, this, ParamLow(param), ParamHigh(param)); };
  tell();
  drag.phase = 1;
  // The pane keeps where under the pointer it was taken.
  Point in_parent = cursor;
  parent->ScreenToLocal(&in_parent);
  // With the pointer at 130, 45 in the parent and the pane at 100, 40, the grip is 30, 5. When the
  // pointer gets to 150, 60, the pane goes to 120, 55.
  const Point grip{in_parent.x - rootWidget->GetPosition().x, in_parent.y - rootWidget->GetPosition().y};
  Point last = in_parent;
  auto follow = [&](Point at) {
    cursor = at;
    drag.x = cursor.x;
    drag.y = cursor.y;
    Point now = cursor;
    parent->ScreenToLocal(&now);
    // The loop also comes round while the pointer rests; without this test each round would set
    // the position and send a message again.
    if (now == last) return;
    last = now;
    (void)rootWidget->SetPosition(now.x - grip.x, now.y - grip.y, 0);
    tell();
  };
  bool held = true;
  while (PumpWhileButtonDown()) {
    // The pump and the messages sent can run code that removes the pane's root or gives it another
    // parent. The grip is measured in the old parent, so following stops, and held keeps the
    // release point below from moving the pane.
    if (rootWidget == nullptr || rootWidget->GetParent() != parent) {
      held = false;
      break;
    }
    follow(Cursor());
  }
  // A busy program can see the button up before the pointer's last moves:
  // the pane ends where the button came up.
  Point up;
  if (held && rootWidget != nullptr && rootWidget->GetParent() == parent &&
      plat::LastButtonReleasePoint(plat::kVirtualKeyLeftButton, &up.x, &up.y)) {
    follow(up);
  }
  // The end is told even when the loop broke off, so that the UI manager gets a last message for
  // every drag it was told of.
  drag.phase = 2;
  tell();
  (void)StorePanelState();
  return kResultHandled;
}

ResultCode CTN5Pane::ResizeByGrip(CTN3Control* control, Point point) {
  if (rootWidget == nullptr || control == nullptr || contentWidget == nullptr) return kResultSuccess;
  const ResultCode asked = CanResize(control, point);
  if (asked == 3) return kResultSuccess;
  if (asked != kResultSuccess) return asked;
  if (resizable == 0) return kResultSuccess;
  int32_t height = contentWidget->GetHeight();
  int32_t from = Cursor().y;
  auto follow = [&](int32_t y) {
    if (y == from) return;
    // Height and from move on together, so travel beyond the minimum does not add up. With a
    // minimum of 100, a height of 150 and from at 250, a pointer at 150 gives max(100, 50) = 100;
    // back at 170 the height is 120 at once.
    const int32_t wanted = std::max(minContentHeight, height + (y - from));
    if (wanted != contentWidget->GetHeight()) (void)SetSize(-1, wanted, 1, pane_anchor::kKeepTop);
    height = wanted;
    from = y;
  };
  while (PumpWhileButtonDown()) {
    // Messages handled while the button is down can take the content away, so it is tested on each
    // round and again before the release point is used.
    if (contentWidget == nullptr) break;
    follow(Cursor().y);
  }
  // The grip ends where the button came up, though its last move came with the release.
  Point up;
  if (contentWidget != nullptr && plat::LastButtonReleasePoint(plat::kVirtualKeyLeftButton, &up.x, &up.y)) {
    follow(up.y);
  }
  return kResultSuccess;
}

// ---- the area panels keep clear of ----

ResultCode CTN5Pane::QueueHideArea(CWidget* backdrop) {
  // A pane that is not shown, is hidden or is modal has no area to report. That is no failure, so
  // the answer is still success.
  if (backdrop == nullptr || rootWidget == nullptr || !IsShown() || rootWidget->IsVisible() == 0 || modal != 0) {
    return kResultSuccess;
  }
  // A stroke followed in a pane's own window (a scrap's or a view's
  // picture) passes over that window alone: no pane hides under it. The
  // pane painted on would lose the pointer it follows, and one behind it
  // would come back in front of it when the stroke ends.
  CWidget* top = TopModalWidget();
  if (top != nullptr && top->GetRootBackdrop() != backdrop->GetRootBackdrop()) return kResultSuccess;
  Rect area;
  if (window != nullptr) {
    area = window->GetClientScreenRect();
    backdrop->ScreenRectToLocal(&area);
  } else {
    // A docked pane moves with its host.
    if (dockable != 0) return kResultSuccess;
    // The pane's root and the backdrop need not share a coordinate system, so the rectangle goes
    // through screen coordinates to reach the backdrop's.
    area = {0, 0, rootWidget->GetWidth(), rootWidget->GetHeight()};
    rootWidget->LocalRectToScreen(&area);
    backdrop->ScreenRectToLocal(&area);
  }
  CTN3UIManager* manager = GetOwner();
  // The manager is looked up before the record is made, so that no record is left without a taker.
  if (manager == nullptr) return kResultSuccess;
  auto* record = new CTN3PanelHideData();
  if (record == nullptr) return kResultOutOfMemory;
  record->pane = this;
  record->area = area;
  (void)manager->QueuePanelHide(record);
  return kResultSuccess;
}

// ---- docking ----

bool CTN5Pane::CanDock() {
  const int32_t policy = GetDockPolicy();
  // Policy 0 allows docking outright, even with dockable at 0. Policy 2 leaves it to the pane's
  // flags, and any other value refuses.
  if (policy == 0) return true;
  if (policy != 2) return false;
  return dockable != 0 && dialog == 0 && modal == 0;
}

void CTN5Pane::ApplyDockLook(int32_t docked) {
  const ResultCode asked = OnDockLook(docked);
  // OnDockLook can take over the whole look by answering kResultHandled or 3. The rest applies
  // only to the standard framed root, since a custom root has no outline of this kind to change.
  if (asked == kResultHandled || asked == 3 || customRoot != 0 || framed == 0) return;
  auto* frame = dynamic_cast<CRoRectWidget*>(rootWidget);
  if (frame == nullptr) return;
  const bool dark = shade != 0;
  if (docked != 0) {
    // Float makes up for this: it calls ApplyDropShadow after it has set the floating look.
    if (dropShadow != 0) rootWidget->DeleteEffect0(0);
    (void)frame->SetRadius(0.0f, 0, 0);
    (void)frame->SetBorderColour(dark ? pane_colour::kOutlineDark : pane_colour::kOutlineLight, 0, 0);
  } else {
    (void)frame->SetRadius(kFloatingCornerRadius, 0, 0);
    (void)frame->SetBorderColour(dark ? pane_colour::kWindowOutlineDark : pane_colour::kWindowOutlineLight, 0, 0);
  }
}

// Moves the pane's root out of its own window into the host widget, gives up the window, and then
// asks the host to take the pane. A pane that may not dock, has no window or already sits in that
// widget is left alone with success. The steps depend on their order: the root has to leave before
// the window is destroyed.
ResultCode CTN5Pane::DockInto(vCCmdTarget* host, CWidget* host_widget, int32_t refresh) {
  if (!CanDock() || window == nullptr || rootWidget == nullptr || host == nullptr || host_widget == nullptr ||
      rootWidget->GetParent() == host_widget) {
    return kResultSuccess;
  }
  if (panelStateId != -1) {
    if (CTN3PanelState* record = PanelState(1)) record->docked = 1;
  }
  host_widget->AddEventMask(kHostEventFlag, 0);
  CBackdrop* held = BackdropOf(host_widget);
  HoldBackdrop hold(held);
  // Up to here the pane still has its window, so a move that fails can simply return with the
  // window kept.
  if (rootWidget->MoveToParent(host_widget, 0) != kResultSuccess) return kResultSuccess;
  // The window's margin goes with the window.
  const Point at = rootWidget->GetPosition();
  (void)rootWidget->SetPosition(at.x - kPaneWindowMargin, at.y - kPaneWindowMargin, 0);
  // It shows where it docks, whether or not its window was shown.
  rootWidget->SetVisible(1, 0);
  rootWidget->AddEventMask(rootWidget->GetEventMask(), 1);
  CPaletteWindow* own = window;
  // The member is cleared before the window is destroyed, so code that runs during Destroy already
  // finds a pane without a window.
  window = nullptr;
  (void)own->Destroy();
  (void)Setup(0, 0, 0, 0);
  (void)OnDocked(host, host_widget);
  if (host->HandleMessage(pane_msg::kAskToDock, this, 0, 0, 1) != kResultSuccess) return kResultSuccess;

  collapsed = 0;
  if (titleBar != nullptr) {
    if (hasCloseButton != 0) ShowTitleSection(kPaneCloseButtonId, 0);
    ShowTitleSection(kPaneCollapseButtonId, 1);
    if (CWidget* section = FindTitleSection(kPaneCollapseButtonId)) {
      if (auto* icon = dynamic_cast<CMaskWidget*>(section->GetChild(0))) (void)icon->SetImageIndex(kExpandedPicture, 0, 0);
    }
    ShowTitleSection(kPanePinButtonId, 1);
    (void)LayoutSections(0);
  }
  ApplyDockLook(1);
  if (CTN3UIManager* manager = GetOwner()) (void)SetShade(manager->GetUILightingMode(), 0);
  // Set before the final store: StorePanelState then sees a docked pane, asks this host for the
  // slot and keeps the floating position in the record.
  dockHost = host;
  // Without a window the fade only stands ready for the next one; no mode
  // that would finish it (a fade-out's end would close the pane once it
  // floats).
  (void)FadeTo(1.0f, -1, 0);
  hold.ReleaseBackdropHold();
  if (refresh != 0) host_widget->InvalidateFrame(1);
  return StorePanelState();
}

ResultCode CTN5Pane::Float(int32_t, int32_t forget_docking) {
  if (window != nullptr || rootWidget == nullptr) return kResultSuccess;
  if (forget_docking != 0 && panelStateId != -1) {
    if (CTN3PanelState* record = PanelState(1)) record->docked = 0;
  }
  // Unfolded first, because the new window is made in the root's present size; a folded pane would
  // get one only as high as its title bar.
  if (collapsed != 0) (void)ToggleCollapsed(nullptr);
  // Parent, backdrop and visibility are read now, as the detached root no longer leads to them.
  // The parent takes the root back if no window can be made, and the old backdrop is redrawn at
  // the end.
  CWidget* parent = rootWidget->GetParent();
  CBackdrop* old_backdrop = BackdropOf(rootWidget);
  const bool shown = rootWidget->IsVisible() != 0;
  if (rootWidget->DetachFromParent(0) != kResultSuccess) return kResultSuccess;
  if (CreateOwnWindow(rootWidget->GetWidth(), rootWidget->GetHeight()) != kResultSuccess || window == nullptr) {
    // A pane without a window and without a parent would be lost.
    if (parent != nullptr) (void)parent->AddChild(rootWidget, 0);
    return kResultSuccess;
  }
  rootWidget->AddEventMask(rootWidget->GetEventMask(), 1);
  CTN3PanelState* record = PanelState(0);
  // A record that needs no placement still holds the place where the pane last floated, because
  // storing while docked leaves x and y alone. Otherwise the pane is placed as if it were new.
  if (record != nullptr && record->needsPlacement == 0) {
    (void)window->MoveTo(record->x, record->y, 0);
    (void)StorePanelState();
  } else {
    CTN5PanePositioner positioner(0, 0, pane_frame::kScreen, 0);
    GetDefaultPlacement(&positioner);
    (void)Place(positioner, 1);
  }
  (void)OnFloated();
  if (dockHost != nullptr) (void)dockHost->HandleMessage(pane_msg::kFloated, this, 0, 0, 1);
  if (titleBar != nullptr) {
    if (hasCloseButton != 0) ShowTitleSection(kPaneCloseButtonId, 1);
    if (CWidget* section = FindTitleSection(kPaneCollapseButtonId)) section->SetVisible(0, 0);
    if (CWidget* section = FindTitleSection(kPanePinButtonId)) section->SetVisible(0, 0);
    (void)LayoutSections(0);
  }
  ApplyDockLook(0);
  (void)ApplyDropShadow();
  if (contentWidget != nullptr) contentWidget->InvalidateFrame(0);
  if (window->GetBackdrop() != nullptr) window->GetBackdrop()->InvalidateFrame(0);
  if (shown) (void)window->Show(1);
  if (dockHost != nullptr) {
    // The host is kept in a local and the member cleared first, so code run by this message finds
    // the pane undocked. The id goes out as a 64-bit value in two halves: 5 is sent as 5 and 0, -1
    // as -1 and -1.
    vCCmdTarget* host = dockHost;
    dockHost = nullptr;
    (void)host->HandleMessage(pane_msg::kHostClosed, this, paneId, paneId < 0 ? -1 : 0, 1);
  }
  if (old_backdrop != nullptr) old_backdrop->InvalidateFrame(1);
  // Stored once more now that dockHost is null: only in this state does StorePanelState set
  // needsPlacement to 0.
  return StorePanelState();
}

ResultCode CTN5Pane::ToggleCollapsed(CTN3Control*) {
  if (titleBar == nullptr || rootWidget == nullptr) return kResultSuccess;
  {
    // The inner block ends the hold before the backdrop is invalidated below.
    HoldBackdrop hold(BackdropOf(rootWidget));
    collapsed = collapsed != 0 ? 0 : 1;
    (void)OnCollapse(collapsed);
    const int32_t show = collapsed != 0 ? 0 : 1;
    if (collapsed != 0) {
      (void)rootWidget->SetHeight(titleBar->GetHeight(), 0);
      if (dockHost != nullptr) {
        (void)dockHost->HandleMessage(pane_msg::kHeightChanged, this, rootWidget->GetHeight(), 0, 1);
      }
    }
    // The casts give the braced list a single element type, which the loop needs. A pane may lack
    // some of these parts.
    for (CWidget* part : {contentWidget, static_cast<CWidget*>(buttonBar), static_cast<CWidget*>(resizeGrip)}) {
      if (part != nullptr) part->SetVisible(show, 0);
    }
    // The size is worked out after the parts are visible again, to replace the title bar's height
    // that folding had set.
    if (collapsed == 0) (void)SetSize(-1, -1, 0, 0);
    if (CWidget* section = FindTitleSection(kPaneCollapseButtonId)) {
      if (auto* icon = dynamic_cast<CMaskWidget*>(section->GetChild(0))) {
        (void)icon->SetImageIndex(collapsed != 0 ? kCollapsedPicture : kExpandedPicture, 0, 0);
      }
    }
  }
  if (CBackdrop* backdrop = BackdropOf(rootWidget)) backdrop->InvalidateFrame(1);
  return kResultSuccess;
}

// ---- solo mode ----

void CTN5Pane::ApplySoloLook(int32_t on) {
  const ResultCode asked = OnSoloLook(on);
  // As with the dock look, OnSoloLook can answer kResultHandled or 3 to keep the standard changes
  // away.
  if (asked == kResultHandled || asked == 3) return;
  CTN3UIManager* manager = GetOwner();
  const bool dark = manager != nullptr && manager->GetUILightingMode() != 0;
  if (auto* frame = dynamic_cast<CRoRectWidget*>(rootWidget); frame != nullptr && framed != 0 && customRoot == 0) {
    (void)frame->SetCorners(on != 0 ? kPopupCorners : kAllCorners, 0, 0);
    const uint32_t fill = on != 0 ? (dark ? pane_colour::kSoloFillDark : pane_colour::kSoloFillLight)
                                  : (dark ? pane_colour::kFillDark : pane_colour::kFillLight);
    (void)frame->SetFillColour(fill, 0, 0);
  }
  if (titleBar == nullptr) return;
  // A solo pane shows a pin in place of its close button; leaving solo swaps them back.
  if (hasCloseButton != 0) ShowTitleSection(kPaneCloseButtonId, on != 0 ? 0 : 1);
  if (on != 0) {
    ShowTitleSection(kPanePinButtonId, 1);
  } else if (CWidget* pin = FindTitleSection(kPanePinButtonId)) {
    pin->SetVisible(0, 0);
  }
  (void)LayoutSections(0);
}

ResultCode CTN5Pane::BeginSolo(int32_t animate_in, int32_t setup_value, int32_t setup_record, CTN5MenuBar* bar,
                               int32_t x, int32_t y) {
  // Only a hidden pane that has its own window and is not solo yet can be opened this way;
  // otherwise the call does nothing and reports success.
  if (IsShown() || solo != 0 || window == nullptr) return kResultSuccess;
  SendToBackboneFlagged(pane_msg::kSoloOpened, this, 1, 0);
  menuBar = bar;
  // Must be set before PlaceAt, which ends in StorePanelState: with solo at 1 that writes nothing,
  // and the record keeps the pane's ordinary place. In the call below x is the pane's middle and y
  // its top edge.
  solo = 1;
  ApplySoloLook(1);
  (void)PlaceAt(x - kPaneWindowMargin, y - kPaneWindowMargin, 0, pane_anchor::kKeepTop | pane_anchor::kCentreX,
                pane_frame::kScreen);
  CTN3UIManager* manager = GetOwner();
  if (CTN3PanelStateManager* panels = manager != nullptr ? manager->GetPanelStateManager() : nullptr) {
    panels->SetPopupPane(this);
  }
  (void)OnSoloBegin();
  return Show(animate_in, 1, setup_value, setup_record, static_cast<vCCmdTarget*>(bar));
}

ResultCode CTN5Pane::EndSolo() {
  CTN3UIManager* manager = GetOwner();
  if (CTN3PanelStateManager* panels = manager != nullptr ? manager->GetPanelStateManager() : nullptr) {
    // Another pane may have become the pop-up meanwhile; its entry must stay.
    if (panels->GetPopupPane() == this) panels->SetPopupPane(nullptr);
  }
  solo = 0;
  // A pane that is deleted when closed does not get its ordinary look back here. PinSolo, which
  // keeps such a pane open, restores it itself.
  if (deleteWhenClosed == 0) ApplySoloLook(0);
  return OnSoloEnd();
}

ResultCode CTN5Pane::PinSolo() {
  // Turns the pop-up into an ordinary pane that stays open. EndSolo has to run before PlaceAt,
  // since only with solo at 0 is the new place stored. With the pointer at 400, 300 the pane is
  // centred on 400 and its top is at 285, each less the window margin.
  PopFromTopStack();
  (void)EndSolo();
  (void)PlaceAt(0, -kPinnedAbovePointer, 0, pane_anchor::kCentreX, pane_frame::kCursor);
  // Every pinned pane looks like an ordinary one again, whether or not it
  // stays when closed.
  if (deleteWhenClosed != 0) ApplySoloLook(0);
  if (rootWidget != nullptr) rootWidget->InvalidateFrame(1);
  SendToBackboneFlagged(pane_msg::kShownOrDismissed, this, 0, 0);
  return kResultSuccess;
}
