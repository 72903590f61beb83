#include "app/ui/panes/tool_tip.h"

#include "app/ui/controls/control.h"
#include "app/ui/panes/pane_placement.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_placement.h"

namespace {

// A press anywhere takes the tip away: it never stands over a click or a drag.
bool AnyButtonHeld() {
  CAppBase* app = GetApp();
  if (app == nullptr) return false;
  if (auto* win = dynamic_cast<CAppWin*>(app)) return win->IsAnyButtonDown() != 0;
  return app->IsPrimaryButtonDown() != 0;
}

Point PointerOnScreen() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->GetCursorPosition() : Point{};
}

int32_t TrackCursorHandler(void* pane, CWidget*) {
  if (pane != nullptr) static_cast<CTN3ToolTip*>(pane)->TrackCursor();
  return 0;
}

}  // namespace

CTN3ToolTip::CTN3ToolTip() {
  paneId = kToolTipPaneId;
  // The plain plate of the frame, nothing on it but the text.
  framed = 0;
  hasTitleBar = 0;
  hasCloseButton = 0;
  animate = 0;
  placeFreshly = 1;
  deleteWhenClosed = 0;
  panelStateId = 0;
}

ResultCode CTN3ToolTip::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultCreateFailed;
  body_ = contentWidget->FindById(tool_tip_id::kBody);
  text_ = dynamic_cast<CTxWidget*>(contentWidget->FindById(tool_tip_id::kText));
  if (body_ == nullptr || text_ == nullptr) return kResultCreateFailed;
  // The frame's shade inks the text with the plate.
  (void)textWidgets.Add(text_);
  rootWidget->SetLeftDownHandler(nullptr, nullptr);
  rootWidget->ClearEventMask(kMaskDrag);
  FollowPointer(1);
  return kResultSuccess;
}

ResultCode CTN3ToolTip::StorePanelState() { return kResultSuccess; }

ResultCode CTN3ToolTip::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (window != nullptr) {
    window->SetHitTransparent(1);
    window->UpdateInputShape();
  }
  const auto* text = SetupRecord<const vCString>(setup_value, setup_record);
  if (text == nullptr || text->IsEmpty()) return kResultHandled;
  return ShowText(*text, 0);
}

ResultCode CTN3ToolTip::OnClosed() {
  shown_ = 0;
  FollowPointer(0);
  CTN2Control::ForgetToolTipControls();
  return kResultSuccess;
}

ResultCode CTN3ToolTip::OnShown() {
  rootWidget->ClearEventMask(kMaskDrag);
  if (CWidget* backdrop = rootWidget->GetRootBackdrop()) backdrop->ClearEventMask(kMaskDrag);
  return kResultSuccess;
}

ResultCode CTN3ToolTip::GetPlacement(CTN5PanePositioner* positioner) {
  // ShowText has put the window by the pointer already.
  if (positioner != nullptr) positioner->apply = 0;
  return kResultHandled;
}

Point CTN3ToolTip::WindowPlaceFor(Point pointer) const {
  Rect area;
  GetMonitorWorkAreaAt(&area, pointer.x, pointer.y, 0);
  if (area.Width() == 0 || area.Height() == 0) GetMonitorWorkArea(&area, nullptr);
  // The window's margin (the drop shadow's room) lies round the plate: it
  // is the plate that stays inside the work area.
  const int32_t width = rootWidget->GetWidth() + kPaneWindowMargin;
  const int32_t height = rootWidget->GetHeight() + kPaneWindowMargin;
  Point at = pointer;
  if (area.right < at.x + width) at.x = area.right - width;
  if (area.bottom < at.y + height) at.y -= at.y + height - area.bottom;
  return at;
}

ResultCode CTN3ToolTip::ShowText(const vCString& text, int32_t redraw) {
  if (text_ == nullptr || body_ == nullptr) return kResultSuccess;
  (void)text_->SetText(text, 1, 0);
  const int32_t width = text_->GetWidth() + kTextMargin;
  (void)body_->SetWidth(width, 0);
  (void)SetSize(width, -1, 0, 0);
  kept_ = PointerOnScreen();
  if (window != nullptr) {
    const Point at = WindowPlaceFor(kept_);
    (void)window->MoveTo(at.x, at.y, 0);
  }
  if (redraw != 0 && contentWidget != nullptr) contentWidget->InvalidateExtent(1);
  shown_ = 1;
  // A tip closed before stopped following the pointer; this one follows it.
  FollowPointer(1);
  return kResultSuccess;
}

ResultCode CTN3ToolTip::TrackCursor() {
  // The tip never fades (its show and close are at once), so its heartbeat
  // has no fade to step, only the pointer to watch.
  const Point pointer = PointerOnScreen();
  if (shown_ == 0) {
    FollowPointer(0);
    return kResultSuccess;
  }
  const int32_t dx = pointer.x - kept_.x;
  const int32_t dy = pointer.y - kept_.y;
  if (dx > kRestPixels || dx < -kRestPixels || dy > kRestPixels || dy < -kRestPixels || AnyButtonHeld()) {
    shown_ = 0;
    return Dismiss(0, 1, 0);
  }
  return kResultSuccess;
}

void CTN3ToolTip::FollowPointer(int32_t on) {
  if (rootWidget == nullptr) return;
  if (on != 0) {
    rootWidget->SetHeartbeatHandler(&TrackCursorHandler, this);
  } else {
    rootWidget->SetHeartbeatHandler(nullptr, nullptr);
  }
}
