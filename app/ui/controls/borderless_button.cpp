/*
 * Static callbacks take the widget's presses and heartbeats, cast the context pointer back to the
 * button and end in notices to the target or in a command. A left press is either tracked to its
 * release within the same call or, with double clicks told apart, kept as pending until the next
 * press or the heartbeat settles it. The hover fade runs on that same heartbeat. It exists only
 * for a widget that was below opacity 255 when Create ran, and without it the highlight methods
 * change nothing.
 */
#include "app/ui/controls/borderless_button.h"

#include <cmath>

#include "app/ui/ui_manager.h"
#include "framework/core/stepped_value.h"
#include "framework/core/timer.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/events.h"

CTN5BorderlessButton::CTN5BorderlessButton() { type_code_ = kControlBorderlessButton; }

CTN5BorderlessButton::~CTN5BorderlessButton() {
  delete click_timer_;
  click_timer_ = nullptr;
  delete fade_;
  fade_ = nullptr;
}

namespace {

// The unsigned difference stays right when the clock wraps: a start of 0xFFFFFFF0 and a clock of
// 0x10 give 32.
uint32_t MillisecondsSince(const CTimer& timer) { return plat::MillisecondClock() - timer.GetStartMilliseconds(); }

}  // namespace

ResultCode CTN5BorderlessButton::Create(int64_t, int64_t) {
  if (widget_ == nullptr) return kResultSuccess;
  const uint32_t mask = widget_->GetEventMask();
  if ((mask & kMaskLeft) != 0) widget_->SetLeftDownHandler(&CTN5BorderlessButton::OnPress, this);
  if ((mask & kMaskRight) != 0) widget_->SetRightDownHandler(&CTN5BorderlessButton::OnRightPress, this);
  if (widget_->GetOpacity() < 255) {
    // The opacity found here is the one later leaves and resets return to. The fade starts and
    // ends at it, so nothing moves before the first hover; the delete covers a second Create.
    normal_opacity_ = static_cast<float>(widget_->GetOpacity());
    delete fade_;
    fade_ = new CTimeStep(normal_opacity_, normal_opacity_, 1.0f, 1.0f, 1);
  }
  widget_->SetHeartbeatHandler(&CTN5BorderlessButton::OnHeartbeat, this);
  return kResultSuccess;
}

void CTN5BorderlessButton::ApplyFade(int32_t redraw) {
  if (fade_ == nullptr || widget_ == nullptr) return;
  const float value = fade_->IsRunning() != 0 ? fade_->GetValue() : fade_->GetCurrent();
  const uint32_t opacity = static_cast<uint32_t>(std::lround(value));
  // The heartbeat comes here each time, so an opacity that has not changed is not set again and
  // costs no redraw.
  if (opacity != widget_->GetOpacity()) widget_->SetOpacity(opacity, redraw);
}

ResultCode CTN5BorderlessButton::ResetLook() {
  if (fade_ == nullptr) return kResultSuccess;
  highlight_state_ = kHighlightFollowsHover;
  fade_->Hold(normal_opacity_);
  if (widget_ != nullptr) widget_->SetOpacity(static_cast<uint32_t>(std::lround(normal_opacity_)), 0);
  return kResultSuccess;
}

// A forced state makes the heartbeat skip its hover test, so the opacity holds until
// ReleaseHighlight or ResetLook. With apply 0 the widget takes it on the next heartbeat.
ResultCode CTN5BorderlessButton::ForceHighlight(int32_t on, int32_t apply, int32_t redraw) {
  if (fade_ == nullptr) return kResultSuccess;
  highlight_state_ = on != 0 ? kHighlightForcedOn : kHighlightForcedOff;
  fade_->Hold(on != 0 ? hover_opacity_ : normal_opacity_);
  if (apply != 0) ApplyFade(redraw);
  return kResultSuccess;
}

ResultCode CTN5BorderlessButton::ReleaseHighlight() {
  // The opacity is left as it is; the next heartbeat compares the fade's target with where the
  // pointer is and restarts the fade if they differ.
  if (fade_ != nullptr) highlight_state_ = kHighlightFollowsHover;
  return kResultSuccess;
}

ResultCode CTN5BorderlessButton::SetActive(int32_t active, int32_t apply, int32_t redraw) {
  // A call that changes nothing returns here, so repeating the present state does not undo a
  // highlight forced in the meantime.
  if (widget_ == nullptr || widget_->IsActive() == (active != 0 ? 1 : 0)) return kResultSuccess;
  widget_->SetActive(active != 0 ? 1 : 0);
  if (active != 0) {
    (void)ReleaseHighlight();
  } else {
    (void)ForceHighlight(0, apply, 0);
  }
  if (redraw != 0) widget_->InvalidateFrame(1);
  return kResultSuccess;
}

int32_t CTN5BorderlessButton::IsActive() { return WidgetActiveFlag(); }

CWidget* CTN5BorderlessButton::IconChild() const {
  if (widget_ == nullptr || icon_child_id_ == -1) return nullptr;
  return widget_->GetResourceId() == icon_child_id_ ? widget_ : widget_->FindById(icon_child_id_);
}

ResultCode CTN5BorderlessButton::ApplyShade(int32_t shade) {
  CWidget* icon = IconChild();
  // The cast below relies on this test; an icon of another widget kind keeps its colours.
  if (icon == nullptr || !IsTextOrMaskWidget(icon)) return kResultSuccess;
  auto* coloured = static_cast<CCoWidget*>(icon);
  const uint32_t ink = shade != 0 ? 0xFFFFFFFFu : 0xFF000000u;
  uint32_t colour = 0;
  coloured->GetColour(&colour);
  if (colour != ink) coloured->SetColour(ink, 0);
  return kResultSuccess;
}

int32_t CTN5BorderlessButton::OnPress(void* button, CWidget* widget, CWidget** out, Point point) {
  if (out != nullptr) *out = widget;
  return button != nullptr ? static_cast<CTN5BorderlessButton*>(button)->Press(point) : 1;
}

int32_t CTN5BorderlessButton::OnRightPress(void* button, CWidget* widget, CWidget** out, Point point) {
  if (out != nullptr) *out = widget;
  return button != nullptr ? static_cast<CTN5BorderlessButton*>(button)->RightPress(point) : 1;
}

int32_t CTN5BorderlessButton::OnHeartbeat(void* button, CWidget*) {
  if (button != nullptr) static_cast<CTN5BorderlessButton*>(button)->Heartbeat();
  return 0;
}

int32_t CTN5BorderlessButton::Press(Point point) {
  if (widget_ == nullptr || TopModalWidget() == widget_) return 1;
  // The press being handled, before the target's handling takes others.
  const plat::TakenPress taken = plat::LastTakenPress();
  CTN3UIManager* ui = GetAppUIManager();
  if (ui != nullptr) ui->HideToolTip(0);
  // A target that answers kResultHandled ends the press: no tracking, no command, no click, and
  // nothing left pending.
  if (NotifyPoint(control_msg::kPressed, &point) == kResultHandled) return 1;
  if (detect_double_clicks_ != 0 && click_timer_ == nullptr) {
    click_timer_ = new CTimer();
    // Without its clock the button cannot tell: it goes on as a plain one.
    if (click_timer_ == nullptr) detect_double_clicks_ = 0;
  }
  if (detect_double_clicks_ != 0) {
    // This way does not look at command_id_: its clicks and double clicks go to the target as
    // notices.
    PressForDoubleClick(taken);
    return 1;
  }
  const Point up = TrackWhileButtonDown(widget_);
  if (!IsScreenPointOverWidget(widget_, up)) return 1;
  if (command_id_ != kNoCommand) {
    if (ui != nullptr) ui->ExecuteCommand(command_id_, 0, 0, nullptr, 0);
  } else {
    // The tracking gives a screen point, while notices carry points relative to the widget.
    const Point release = ScreenPointInWidget(widget_, up);
    NotifyPoint(control_msg::kClicked, &release);
  }
  return 1;
}

void CTN5BorderlessButton::PressForDoubleClick(const plat::TakenPress& taken) {
  const Point at = PointerInWidget(widget_);
  if (click_pending_ != 0) {
    // Cleared first, so a third quick press starts a new pair: presses at 0, 200 and 400 ms give
    // one double click and one pending press. A second press past the limit falls through and
    // becomes the new first one.
    click_pending_ = 0;
    // Two presses the window system stamped lie as far apart as the user
    // made them: the clock would add what a busy program took to handle the
    // first and to take the second.
    const bool stamped = taken.stamped && click_press_.stamped && taken.number != click_press_.number;
    const uint32_t apart = stamped ? taken.stamp - click_press_.stamp : MillisecondsSince(*click_timer_);
    if (apart <= kDoubleClickMilliseconds) {
      NotifyPoint(control_msg::kDoubleClicked, &at);
      return;
    }
  }
  click_pending_ = 1;
  click_point_ = at;
  click_press_ = taken;
  click_timer_->Reset();
}

bool CTN5BorderlessButton::SecondPressWaiting() const {
  if (!click_press_.stamped) return false;
  plat::Message waiting;
  // The last argument leaves the message in the queue, so the press still reaches its widget in
  // the normal way.
  if (!plat::PeekMessage(waiting, nullptr, plat::kLeftDownMessage, plat::kLeftDownMessage, false)) return false;
  return waiting.stamped && waiting.stamp - click_press_.stamp <= kDoubleClickMilliseconds;
}

int32_t CTN5BorderlessButton::RightPress(Point point) {
  if (widget_ == nullptr) return 1;
  if (NotifyPoint(control_msg::kRightPressed, &point) == kResultHandled) return 1;
  const Point up = TrackWhileButtonDown(widget_);
  if (!IsScreenPointOverWidget(widget_, up)) return 1;
  const Point release = ScreenPointInWidget(widget_, up);
  NotifyPoint(control_msg::kRightClicked, &release);
  return 1;
}

void CTN5BorderlessButton::Heartbeat() {
  UpdateToolTip();
  // A second press the program has not taken yet, made in time, is still
  // to come to the button.
  if (detect_double_clicks_ != 0 && click_pending_ != 0 && click_timer_ != nullptr &&
      MillisecondsSince(*click_timer_) > kDoubleClickMilliseconds && !SecondPressWaiting()) {
    // Cleared before the notice, so a heartbeat run from inside the target's handling does not
    // report the click again.
    click_pending_ = 0;
    const Point at = click_point_;
    // The target may take the widget down: nothing of the button is used after.
    NotifyPoint(control_msg::kClicked, &at);
    return;
  }
  if (fade_ == nullptr || widget_ == nullptr) return;
  if (highlight_state_ == kHighlightFollowsHover) {
    CBackdrop* root = RootBackdropOf(widget_);
    const bool over = root != nullptr && IsHoverOf(root->GetHoverWidget(), widget_);
    // Comparing the fade's target, not its present value, lets each crossing restart the fade and
    // send its notice once, even while the fade is still under way. A widget without a fade sends
    // neither notice.
    if (over && fade_->GetTarget() != hover_opacity_) {
      fade_->Restart(hover_opacity_);
      Notify(control_msg::kPointerEntered, 0);
    } else if (!over && fade_->GetTarget() != normal_opacity_) {
      fade_->Restart(normal_opacity_);
      Notify(control_msg::kPointerLeft, 0);
    }
  }
  ApplyFade(1);
}
