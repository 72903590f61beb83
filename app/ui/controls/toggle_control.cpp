/*
 * Keeps an on/off value in state_ and has the knob display it. A press reaches Flip by two routes:
 * Click, for the toggle's own widget, or a kClicked notification whose sender is knob_. Flip
 * passes the opposite value to HandleNotification as kSetValue, which ends in SetState, and then
 * notifies the target. A kSetValue from outside takes the same path but skips that last step, so
 * an owner can set the value without hearing its own change back.
 */
#include "app/ui/controls/toggle_control.h"

#include "app/core/kdw_app.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_helpers.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget.h"

namespace {

// FitWidgetText checks its minimum before each step: 11 lets the label end
// at 10 points and never below.
constexpr float kLabelFitMinimum = 11.0f;

// A missing widget, a missing effect and an effect of another kind all come out as null, so
// callers need a single test.
CWidgetEffectShadow* KnobShadow(CWidget* knob) {
  return knob != nullptr ? dynamic_cast<CWidgetEffectShadow*>(knob->GetEffect0(0)) : nullptr;
}

}  // namespace

CTN4ToggleControl::CTN4ToggleControl() { type_code_ = kControlToggle; }

CTN4ToggleControl::~CTN4ToggleControl() {
  delete knob_;
  knob_ = nullptr;
}

ResultCode CTN4ToggleControl::Create(int64_t, int64_t) {
  if (widget_ == nullptr) return kResultSuccess;
  // The handler gets this object as a bare pointer, which OnClick casts back.
  widget_->SetLeftDownHandler(&CTN4ToggleControl::OnClick, this);

  if (CTxWidget* label = dynamic_cast<CTxWidget*>(widget_->FindById(kLabelId))) {
    vCString text;
    GetResourceString(text, static_cast<uint32_t>(control_id_), 0);
    if (!IsMissingString(text)) label->SetText(text, 0, 0);
    // Fitting comes before sizing: the frame must be taken from the text at its final point size.
    FitWidgetText(label, 0, -1.0f, kLabelFitMinimum);
    if (label_mode_ == 0 || label_mode_ == 1) label->SetSizeToText(label_mode_);
  }

  CWidget* knob_widget = widget_->FindById(kKnobId);
  if (knob_widget != nullptr) {
    knob_ = new CTN3PushButton();
    if (knob_ != nullptr) {
      knob_->SetAutoStyle(1);
      // The toggle is passed as the knob's target, which brings the knob's clicks back to
      // HandleNotification. If attaching fails, knob_ returns to null and the toggle goes on
      // without one.
      if (knob_->Attach(knob_widget, this, kKnobPictureResource, 0, -1) != kResultSuccess) {
        delete knob_;
        knob_ = nullptr;
      } else if (vCImageList8* states = LoadImageList8(kKnobStatesList, nullptr, nullptr)) {
        if (CMaskWidget* picture = dynamic_cast<CMaskWidget*>(knob_widget->FindById(kStatePictureChildId))) {
          picture->SetImageList(states);
        }
      }
    }
    if (CWidgetEffectShadow* shadow = KnobShadow(knob_widget)) knob_shadow_opacity_ = shadow->GetOpacity();
  }
  return kResultSuccess;
}

ResultCode CTN4ToggleControl::SetState(int32_t on, int32_t redraw) {
  // Any nonzero value becomes 1, because the result also serves as the index of the knob's
  // picture.
  const int32_t wanted = on != 0 ? 1 : 0;
  if (knob_ != nullptr) {
    knob_->SelectChildItem(wanted, 0);
    CWidget* knob_widget = knob_->GetWidget();
    if (CWidgetEffectShadow* shadow = KnobShadow(knob_widget)) {
      // The knob lies flat while on and stands out while off.
      shadow->SetOffset(wanted != 0 ? 0 : 2, wanted != 0 ? 0 : 2, 0);
      shadow->SetRadius(wanted != 0 ? 1.0f : 3.0f, 0);
      // Announced once, after both offset and radius are set.
      knob_widget->EffectChanged(shadow, 0);
    }
    if (wanted != 0) {
      knob_->ForceHighlight(1, 1, 0);
    } else {
      knob_->ReleaseHighlight();
    }
  }
  state_ = wanted;
  if (redraw != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

// The param is the address of a local, so a receiver must read it before Flip returns. The state
// changes before the target is told: a target that asks for it during kValueChanged gets the new
// one.
void CTN4ToggleControl::Flip() {
  float value = state_ == 0 ? 1.0f : 0.0f;
  const int64_t param = ParamFromPointer(&value);
  HandleNotification(control_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
  Notify(control_msg::kValueChanged, param);
}

ResultCode CTN4ToggleControl::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                                 int32_t set) {
  if (message == control_msg::kClicked) {
    if (knob_ != nullptr && sender == knob_) Flip();
    return kResultSuccess;
  }
  if (message == control_msg::kSetValue) {
    float* value = PointerFromParam<float>(low, high);
    if (value == nullptr) return kResultSuccess;
    // A nonzero set copies *value into the toggle; zero copies the state out into *value.
    if (set != 0) {
      SetState(*value != 0.0f ? 1 : 0, 1);
    } else {
      *value = state_ != 0 ? 1.0f : 0.0f;
    }
  }
  return kResultSuccess;
}

int32_t CTN4ToggleControl::OnClick(void* toggle, CWidget* widget, CWidget** out, Point) {
  if (out != nullptr) *out = widget;
  return toggle != nullptr ? static_cast<CTN4ToggleControl*>(toggle)->Click() : 1;
}

int32_t CTN4ToggleControl::Click() {
  if (widget_ == nullptr || TopModalWidget() == widget_) return 1;
  // The press is followed until the button is released, and the release point decides: letting go
  // outside the widget leaves the state alone.
  if (IsScreenPointOverWidget(widget_, TrackWhileButtonDown(widget_))) Flip();
  return 1;
}

ResultCode CTN4ToggleControl::ResetLook() { return knob_ != nullptr ? knob_->ResetLook() : kResultSuccess; }

ResultCode CTN4ToggleControl::SetActive(int32_t active, int32_t, int32_t redraw) {
  if (SwitchWidgetActive(active) && redraw != 0) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

int32_t CTN4ToggleControl::IsActive() { return WidgetActiveFlag(); }

ResultCode CTN4ToggleControl::SetUIColour(uint32_t colour, int32_t flag) {
  return knob_ != nullptr ? knob_->SetUIColour(colour, flag) : kResultSuccess;
}

ResultCode CTN4ToggleControl::ApplyShade(int32_t shade) {
  if (knob_ != nullptr) knob_->SetShade(shade, 0);
  // A nonzero shade turns the label white, 0 turns it black.
  if (widget_ != nullptr) SetWidgetColourBlackWhite(widget_->FindById(kLabelId), shade != 0 ? 1 : 0);
  return kResultSuccess;
}
