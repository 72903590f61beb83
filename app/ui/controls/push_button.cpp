/*
 * Turns a widget into a button by installing static handlers that cast their pointer back to the
 * button and call its members. Create has to run first: it finds the highlight effect and stores
 * the animation that the later methods look up through the widget. Hover, forcing and resetting
 * all steer that one animation, and the heartbeat copies its value into the effect's opacity. A
 * normal press blocks until the mouse button is released and then runs the command or tells the
 * target. In double-click mode a press only leaves a flag, a point and a running timer, which the
 * next press or the heartbeat settles.
 */
#include "app/ui/controls/push_button.h"

#include <algorithm>
#include <cmath>

#include "app/core/kdw_app.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/ui_manager.h"
#include "framework/core/stepped_value.h"
#include "framework/core/string_table.h"
#include "framework/core/timer.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "platform/clock.h"

namespace {

// The highlight effect: the widget's third list, entry 1.
constexpr int32_t kHighlightEffectIndex = 1;
constexpr int32_t kAnimationSlot = 0;
// FitWidgetText checks its minimum before each step: 10 lets the label end
// at 9 points and never below.
constexpr float kFitMinimum = CTN3PushButton::kSmallestLabelSize + 1.0f;

struct ShadeLook {
  uint32_t fill;
  uint32_t border;
  int32_t second_effect_opacity;
  uint32_t label;
};
constexpr ShadeLook kLightLook = {0xFFFFFFFFu, 0xFF787878u, 128, 0xFF000000u};
constexpr ShadeLook kDarkLook = {0xFF000000u, 0xFF202020u, 80, 0xFFFFFFFFu};

// Halves round away from zero: 179.5 becomes 180.
int32_t Rounded(float value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace

CTN3PushButton::CTN3PushButton() { type_code_ = kControlPushButton; }

CTN3PushButton::~CTN3PushButton() {
  delete double_click_timer_;
  double_click_timer_ = nullptr;
}

// The animation is looked up on each call instead of being cached, since the widget owns it. The
// result is null before Create and when the widget has no highlight effect, so callers must check
// it.
CTimeStep* CTN3PushButton::GetHighlightAnimation() const {
  return widget_ != nullptr ? dynamic_cast<CTimeStep*>(widget_->GetUserObject(kAnimationSlot)) : nullptr;
}

float CTN3PushButton::CurrentValue(CTimeStep* animation) {
  return animation->IsRunning() != 0 ? animation->GetValue() : animation->GetCurrent();
}

// ---- set-up ----

ResultCode CTN3PushButton::Create(int64_t argument1, int64_t argument2) {
  if (widget_ == nullptr) return kResultSuccess;
  // The right handler is installed only when the event mask admits the right button; otherwise
  // RightPress is not reached through this widget.
  const bool right_button = (widget_->GetEventMask() & kMaskRight) != 0;
  widget_->SetLeftDownHandler(&CTN3PushButton::OnPress, this);
  if (right_button) widget_->SetRightDownHandler(&CTN3PushButton::OnRightPress, this);

  highlight_effect_ = widget_->GetEffect2(kHighlightEffectIndex);
  if (highlight_effect_ != nullptr) {
    highlight_effect_->SetOpacity(0, 0);
    CTimeStep* animation = new CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, 1);
    if (animation != nullptr) {
      // The slot is emptied first, so a repeated Create replaces the earlier animation.
      widget_->DeleteUserObject(kAnimationSlot);
      widget_->SetUserObject(kAnimationSlot, animation);
    }
  }
  // Also without a highlight: the heartbeat reports a first press that no
  // second one followed, which would otherwise be lost.
  widget_->SetHeartbeatHandler(&CTN3PushButton::OnHeartbeat, this);

  // Only two zeros select the widget's own id. With arguments 0 and 5 the resource is 0, not the
  // widget's id.
  const bool no_arguments = argument1 == 0 && argument2 == 0;
  const int32_t resource = no_arguments ? widget_->GetResourceId() : static_cast<int32_t>(argument1);
  if (CTxWidget* label = dynamic_cast<CTxWidget*>(widget_->FindById(kLabelChildId))) {
    vCString text;
    GetResourceString(text, static_cast<uint32_t>(resource), 0);
    // A missing string leaves the text the label already has; that text is still fitted below.
    if (!IsMissingString(text)) label->SetText(text, 0, 0);
    FitWidgetText(label, 0, kLabelSize, kFitMinimum);
  }

  if (CWidget* picture = widget_->FindById(kStatePictureChildId)) {
    CMaskWidget* mask = dynamic_cast<CMaskWidget*>(picture);
    // This stays false unless an image really reaches the mask, so any failure on the way ends
    // with the picture hidden.
    bool shown = false;
    if (!no_arguments && mask != nullptr) {
      vCImageList8* list = LoadImageList8(resource, nullptr, nullptr);
      // The image list has precedence. A list that is absent, or has no first image, falls through
      // to the single image of the same id.
      CImage8* first = list != nullptr ? list->GetAt(0) : nullptr;
      if (first != nullptr) {
        mask->SetImageList(list);
        list->SetCurrentIndex(0);
        mask->SetSize(first->GetWidth(), first->GetHeight(), 0);
        shown = mask->SetImageIndex(0, 1, 0) == kResultSuccess;
      } else if (CImage8* image = LoadImage8Resource(resource, nullptr, nullptr)) {
        // A single image gets no more room than the button has: 40 by 30 on a 24 by 24 button
        // gives a mask of 24 by 24. The list branch takes the image's full size.
        const int32_t width = std::min(image->GetWidth(), widget_->GetWidth());
        const int32_t height = std::min(image->GetHeight(), widget_->GetHeight());
        mask->SetSize(width, height, 0);
        mask->OnSized();
        // The pixels are copied into the mask's own image, so the mask must have its new size
        // before that image is fetched.
        CImage8* own = mask->GetImage();
        shown = own != nullptr && CopyImageInto(own, image, 0) == kResultSuccess;
        if (shown) mask->UpdateAndInvalidate(0);
      }
    }
    if (!shown) picture->SetVisible(0, 0);
  }
  OnLayout(0);
  return kResultSuccess;
}

ResultCode CTN3PushButton::SetLabel(const vCString& text, int32_t redraw) {
  CTxWidget* label = widget_ != nullptr ? dynamic_cast<CTxWidget*>(widget_->FindById(kLabelChildId)) : nullptr;
  if (label == nullptr) return kResultSuccess;
  // An earlier, longer text may have been fitted down to 9 points, so each new text starts from 14
  // again.
  label->SetPointSize(kLabelSize, 0, 0);
  label->SetText(text, 0, 0);
  FitWidgetText(label, 0, kLabelSize, kFitMinimum);
  if (redraw != 0) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

void CTN3PushButton::OnCommandSet(CommandId command, int32_t redraw) {
  CTxWidget* label = widget_ != nullptr ? dynamic_cast<CTxWidget*>(widget_->FindById(kLabelChildId)) : nullptr;
  if (label == nullptr) return;
  vCString text;
  label->GetText(text);
  // A text that is already there wins over the command's.
  if (!text.IsEmpty()) return;
  CTN3UIManager* ui = GetAppUIManager();
  SetLabel(ui != nullptr ? ui->LoadStringById(command) : vCString(), redraw);
}

ResultCode CTN3PushButton::OnLayout(int32_t) {
  // A square counts as wide: 24 by 24 gives 1. With auto style off, the last value stays.
  if (auto_style_ != 0 && widget_ != nullptr) wide_ = widget_->GetWidth() >= widget_->GetHeight() ? 1 : 0;
  return kResultSuccess;
}

ResultCode CTN3PushButton::Relayout(int32_t flag) { return OnLayout(flag); }

// ---- the highlight ----

ResultCode CTN3PushButton::ResetLook() {
  CTimeStep* animation = GetHighlightAnimation();
  if (animation == nullptr) return kResultSuccess;
  highlight_state_ = kHighlightFollowsHover;
  animation->Hold(rest_value_);
  // The effect is cleared directly, so the button goes dark now and not at the next heartbeat.
  if (highlight_effect_ != nullptr) highlight_effect_->SetOpacity(0, 0);
  return kResultSuccess;
}

ResultCode CTN3PushButton::ForceHighlight(int32_t on, int32_t apply, int32_t redraw) {
  CTimeStep* animation = GetHighlightAnimation();
  if (animation == nullptr) return kResultSuccess;
  highlight_state_ = on != 0 ? kHighlightForcedOn : kHighlightForcedOff;
  // Without apply only the state and the animation change here; the heartbeat brings the opacity
  // into line later.
  animation->Hold(on != 0 ? highlight_value_ : rest_value_);
  if (apply != 0 && highlight_effect_ != nullptr) {
    highlight_effect_->SetOpacity(Rounded(CurrentValue(animation)), redraw);
  }
  return kResultSuccess;
}

ResultCode CTN3PushButton::ReleaseHighlight() {
  // The held value is left as it is. The next heartbeat compares the pointer again and fades from
  // there if needed.
  if (GetHighlightAnimation() != nullptr) highlight_state_ = kHighlightFollowsHover;
  return kResultSuccess;
}

ResultCode CTN3PushButton::SetActive(int32_t active, int32_t apply, int32_t redraw) {
  // The switch stands first in the condition so that it happens even when redraw is 0.
  if (SwitchActiveWithHighlight(active, apply) && redraw != 0) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

int32_t CTN3PushButton::IsActive() { return WidgetActiveFlag(); }

ResultCode CTN3PushButton::SetUIColour(uint32_t colour, int32_t) {
  TintHighlightEffect(highlight_effect_, colour);
  return kResultSuccess;
}

ResultCode CTN3PushButton::ApplyShade(int32_t shade) {
  if (auto_style_ == 0 || widget_ == nullptr) return kResultSuccess;
  const ShadeLook& look = shade != 0 ? kDarkLook : kLightLook;
  if (CRoRectWidget* rounded = dynamic_cast<CRoRectWidget*>(widget_)) {
    rounded->SetFillColour(look.fill, 0, 0);
    rounded->SetBorderColour(look.border, 0, 0);
  } else if (CCoWidget* coloured = dynamic_cast<CCoWidget*>(widget_)) {
    coloured->SetColour(look.fill, 0);
  }
  if (CWidgetEffectBase* second = widget_->GetEffect1(0)) second->SetOpacity(look.second_effect_opacity, 0);
  // This goes by position, not by id: only the first child is recoloured, and only if it is a text
  // or mask widget, which the cast below relies on.
  if (recolour_label_ != 0 && widget_->GetChildCount() > 0) {
    CWidget* first = widget_->GetChild(0);
    if (IsTextOrMaskWidget(first)) static_cast<CCoWidget*>(first)->SetColour(look.label, 0);
  }
  return kResultSuccess;
}

// ---- presses ----

int32_t CTN3PushButton::OnPress(void* button, CWidget* widget, CWidget** out, Point point) {
  // Written before the press is handled, so the caller gets the widget even when button is null.
  if (out != nullptr) *out = widget;
  return button != nullptr ? static_cast<CTN3PushButton*>(button)->Press(point) : 1;
}

int32_t CTN3PushButton::OnRightPress(void* button, CWidget* widget, CWidget** out, Point point) {
  if (out != nullptr) *out = widget;
  return button != nullptr ? static_cast<CTN3PushButton*>(button)->RightPress(point) : 1;
}

int32_t CTN3PushButton::OnHeartbeat(void* button, CWidget*) {
  if (button != nullptr) static_cast<CTN3PushButton*>(button)->Heartbeat();
  return 0;
}

int32_t CTN3PushButton::Press(Point point) {
  if (widget_ == nullptr || TopModalWidget() == widget_) return 1;
  CTN3UIManager* ui = GetAppUIManager();
  if (ui != nullptr) ui->HideToolTip(0);
  // The target hears of the press first. If it answers kResultHandled, the press ends here, with
  // no tracking, command or click.
  if (NotifyPoint(control_msg::kPressed, &point) == kResultHandled) return 1;

  if (double_click_mode_ != 0 && double_click_timer_ == nullptr) {
    double_click_timer_ = new CTimer();
    if (double_click_timer_ == nullptr) double_click_mode_ = 0;
  }
  if (double_click_mode_ != 0) {
    const Point pointer = PointerInWidget(widget_);
    // Exactly 500 ms still counts as in time, and the heartbeat waits for more than 500. A first
    // press at 1000 is therefore paired at 1500 and can expire from 1501, so the two never claim
    // the same moment.
    const bool in_time =
        first_press_pending_ != 0 &&
        plat::MillisecondClock() - double_click_timer_->GetStartMilliseconds() <= kDoubleClickMilliseconds;
    if (in_time) {
      // Cleared before the target is told, so that the heartbeat cannot report the same press as a
      // click as well.
      first_press_pending_ = 0;
      NotifyPoint(control_msg::kDoubleClicked, &pointer);
    } else {
      first_press_pending_ = 1;
      double_click_timer_->Reset();
      // Kept for the heartbeat, which reports the click later, when the pointer may have moved on.
      first_press_point_ = pointer;
    }
    // This mode returns before the tracking and the command below, so a button in it tells its
    // target and does not run its command.
    return 1;
  }

  // Blocks until the mouse button is up and gives the release point in screen coordinates. It is
  // converted to the widget's coordinates before the target gets it.
  const Point up = TrackWhileButtonDown(widget_);
  if (!IsScreenPointOverWidget(widget_, up)) return 1;
  if (command_id_ != kNoCommand) {
    if (ui != nullptr) ui->ExecuteCommand(command_id_, 0, 0, nullptr, 0);
  } else {
    const Point release = ScreenPointInWidget(widget_, up);
    NotifyPoint(control_msg::kClicked, &release);
  }
  StampControlCommand();
  return 1;
}

int32_t CTN3PushButton::RightPress(Point point) {
  if (widget_ == nullptr) return 1;
  if (CTN3UIManager* ui = GetAppUIManager()) ui->DismissPopupPane();
  // One tick runs after the pane is dismissed and before the target hears of the press.
  if (CAppBase* app = GetApp()) app->TickOnce();
  if (NotifyPoint(control_msg::kRightPressed, &point) == kResultHandled) return 1;
  const Point up = TrackWhileButtonDown(widget_);
  if (!IsScreenPointOverWidget(widget_, up)) return 1;
  const Point release = ScreenPointInWidget(widget_, up);
  NotifyPoint(control_msg::kRightClicked, &release);
  return 1;
}

void CTN3PushButton::Heartbeat() {
  // This check stands before the early returns below, so a button without a highlight still
  // reports its click.
  if (double_click_mode_ != 0 && first_press_pending_ != 0 && double_click_timer_ != nullptr &&
      plat::MillisecondClock() - double_click_timer_->GetStartMilliseconds() > kDoubleClickMilliseconds) {
    // The flag is cleared and the point copied before the call, so a heartbeat or press that
    // occurs while the target handles the click finds no stale press.
    first_press_pending_ = 0;
    const Point first = first_press_point_;
    NotifyPoint(control_msg::kClicked, &first);
    StampControlCommand();
  }
  UpdateToolTip();

  CTimeStep* animation = GetHighlightAnimation();
  if (animation == nullptr || highlight_effect_ == nullptr) return;
  // A forced highlight ignores the pointer, so no entered or left notices go out while it lasts.
  if (highlight_state_ != kHighlightFollowsHover) {
    const int32_t value = Rounded(CurrentValue(animation));
    if (value != highlight_effect_->GetOpacity()) highlight_effect_->SetOpacity(value, 0);
    return;
  }
  CBackdrop* root = RootBackdropOf(widget_);
  // A widget without a root backdrop counts as not hovered, so its highlight fades to rest.
  const bool over = root != nullptr && IsHoverOf(root->GetHoverWidget(), widget_);
  // Comparing the target, not the current value, makes this happen once per crossing: after the
  // restart the target is already 180, and later heartbeats pass by while the fade runs.
  if (over && animation->GetTarget() != highlight_value_) {
    animation->Restart(highlight_value_);
    Notify(control_msg::kPointerEntered, 0);
  } else if (!over && animation->GetTarget() != rest_value_) {
    animation->Restart(rest_value_);
    Notify(control_msg::kPointerLeft, 0);
  }
  const int32_t value = Rounded(CurrentValue(animation));
  // The effect is touched only when the whole number changes: 90.2 and 90.4 both give 90, so the
  // second one costs no redraw.
  if (value != highlight_effect_->GetOpacity()) highlight_effect_->SetOpacity(value, 1);
}
