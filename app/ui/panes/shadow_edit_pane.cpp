/*
 * Edits one owned record, settings_: Setup copies the caller's settings in, sliders, pad and
 * colour replies change it, and OnDismissed sends it out on OK. The free functions hold the
 * arithmetic between slider positions, offsets and fields and need no pane. After a change
 * RefreshControls pushes the record into the controls and the preview's shadow, so the record
 * stays the one source of what is shown. Until Setup has made the record, the handlers change
 * nothing. The pad and the swatch follow a press in a message loop of their own, inside the press
 * handler.
 */
#include "app/ui/panes/shadow_edit_pane.h"

#include <algorithm>
#include <cmath>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/slider.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/colour_record.h"
#include "framework/ui/app_base.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/events.h"

using namespace shadow_edit;

namespace shadow_edit {

// NaN has to be dropped before the clamp, which would let it through to lround. Finite values
// outside 0..1 are pulled to the nearer end, and an unknown id leaves the record as it was.
void ApplySliderPosition(int32_t control_id, float position, ShadowSettings* settings) {
  if (settings == nullptr || !std::isfinite(position)) return;
  position = std::clamp(position, 0.0f, 1.0f);
  const auto offset = [&]() {
    // Rounds on the 0..100 scale and then shifts down by 50: 0.75 gives 75 and so 25, 0.504 gives
    // 50.4, rounded to 50, and so 0.
    return static_cast<int32_t>(std::lround(position * static_cast<float>(2 * kMaxOffset))) - kMaxOffset;
  };
  switch (control_id) {
    case kRadius:
      settings->radius = position * kMaxRadius;
      break;
    case kOpacity:
      settings->opacity = position;
      break;
    case kOffsetX:
      settings->offsetX = offset();
      break;
    case kOffsetY:
      settings->offsetY = offset();
      break;
    default:
      break;
  }
}

// The inverse of ApplySliderPosition: an offset of 2 gives (2 + 50) / 100 = 0.52, a radius of 4
// gives 4 / 50 = 0.08. A field outside the editor's range puts its slider at the end; the field
// itself is not changed.
float SliderPosition(int32_t control_id, const ShadowSettings& settings) {
  const auto of_offset = [](int32_t value) {
    return std::clamp(static_cast<float>(value + kMaxOffset) / static_cast<float>(2 * kMaxOffset), 0.0f, 1.0f);
  };
  switch (control_id) {
    case kRadius:
      return std::clamp(settings.radius / kMaxRadius, 0.0f, 1.0f);
    case kOpacity:
      return std::clamp(settings.opacity, 0.0f, 1.0f);
    case kOffsetX:
      return of_offset(settings.offsetX);
    case kOffsetY:
      return of_offset(settings.offsetY);
    default:
      return 0.0f;
  }
}

// The sums are made in 64 bits, as a 32-bit one could overflow for a far pointer; after the clamp
// the value fits again. From 2, a move of 400 gives 402, kept to 50.
Point PadOffset(Point at_press, int32_t dx, int32_t dy) {
  const auto keep = [](int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kMaxOffset, kMaxOffset));
  };
  return Point{keep(static_cast<int64_t>(at_press.x) + dx), keep(static_cast<int64_t>(at_press.y) + dy)};
}

}  // namespace shadow_edit

CTN3ShadowEditPane::CTN3ShadowEditPane() {
  paneId = kPaneId;
  modal = 1;
  deleteWhenClosed = 1;
  hasButtonBar = 1;
}

// settings_ is still null when Setup never ran or refused its record; deleting null does nothing.
CTN3ShadowEditPane::~CTN3ShadowEditPane() { delete settings_; }

ResultCode CTN3ShadowEditPane::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  if (CWidget* pad = contentWidget->FindById(kPad)) {
    (void)AddImageOverlay(pad);
    (void)AddBorderlessButton(pad, -1, 0, -1);
  }
  // The minimum and maximum give the slider its range in the field's units. Positions passed to
  // and from the pane stay 0..1, so these bounds must agree with the two conversion functions,
  // which use the same constants.
  struct SliderRow {
    int32_t id;
    int32_t suffix;
    int32_t percent;
    float minimum;
    float maximum;
  };
  const SliderRow rows[] = {
      {kRadius, static_cast<int32_t>(kPixelsText), 0, 0.0f, kMaxRadius},
      {kOpacity, -1, 1, 0.0f, 1.0f},
      {kOffsetX, static_cast<int32_t>(kPixelsText), 0, -static_cast<float>(kMaxOffset), static_cast<float>(kMaxOffset)},
      {kOffsetY, static_cast<int32_t>(kPixelsText), 0, -static_cast<float>(kMaxOffset), static_cast<float>(kMaxOffset)},
  };
  CTN4Slider* ring[4] = {};
  for (int32_t i = 0; i < 4; ++i) {
    CWidget* widget = contentWidget->FindById(rows[i].id);
    if (widget == nullptr) continue;
    CTN4SliderCreator creator(rows[i].suffix, rows[i].percent, 1, rows[i].minimum, rows[i].maximum);
    ring[i] = AddSlider(widget, creator);
  }
  // Tab goes round the four sliders.
  for (int32_t i = 0; i < 4; ++i) {
    if (ring[i] == nullptr) continue;
    // Adding 3 modulo 4 steps back by one without going negative: slider 0 gets 1 as next and 3 as
    // previous, slider 3 gets 0 and 2. All four must exist before linking, hence the second loop.
    ring[i]->SetNextSlider(ring[(i + 1) % 4]);
    ring[i]->SetPreviousSlider(ring[(i + 3) % 4]);
  }
  if (CWidget* swatch = contentWidget->FindById(kSwatch)) (void)AddBorderlessButton(swatch, -1, 0, -1);
  // Searched from the root when there is one, so that the widget is also found outside the
  // content.
  CWidget* frame = rootWidget != nullptr ? rootWidget : contentWidget;
  if (CWidget* shaded = frame->FindById(kShaded)) (void)textWidgets.Add(shaded);
  return kResultSuccess;
}

ResultCode CTN3ShadowEditPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  const auto* setup = SetupRecord<const CTN3ShadowEditSetup>(setup_value, setup_record);
  // Both checks come before any change, so a refused record leaves the pane's copy as it was.
  if (setup == nullptr || setup->settings == nullptr) return kResultBadParameter;
  if (settings_ == nullptr) {
    settings_ = new ShadowSettings();
    if (settings_ == nullptr) return kResultCreateFailed;
    settings_->SetDefaults();
  }
  *settings_ = *setup->settings;
  item_ = setup->item;
  RefreshControls(-1, 0);
  return kResultSuccess;
}

// The id limits only which controls are set; the preview's shadow is brought up to date on every
// call.
void CTN3ShadowEditPane::RefreshControls(int32_t control_id, int32_t redraw) {
  if (settings_ == nullptr) return;
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    if (control == nullptr) continue;
    const int32_t id = control->GetControlId();
    if (control_id != -1 && id != control_id) continue;
    switch (id) {
      case kRadius:
      case kOpacity:
      case kOffsetX:
      case kOffsetY: {
        // The slider gets the address of this local, which is good only for the length of the
        // call.
        float position = SliderPosition(id, *settings_);
        const int64_t param = ParamFromPointer(&position);
        (void)control->HandleMessage(pane_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
        break;
      }
      case kSwatch:
        if (auto* colour = dynamic_cast<CCoWidget*>(control->GetWidget())) colour->SetColour(settings_->colour, 1);
        break;
      default:
        break;
    }
  }
  CWidget* preview = contentWidget != nullptr ? contentWidget->FindById(kPreview) : nullptr;
  auto* shadow = preview != nullptr ? dynamic_cast<CWidgetEffectShadow*>(preview->GetEffect0(0)) : nullptr;
  if (shadow != nullptr) {
    shadow->SetColour(settings_->colour, 0);
    // Invalidated before the radius and offset change and again after: the first covers the area
    // the old shadow filled, the second the new one. Without the first, parts of the old shadow
    // could stay on screen. Opacity goes from 0..1 to 0..255, so 0.4 becomes 102.
    preview->InvalidateExtent(0);
    (void)shadow->SetRadius(settings_->radius, 0);
    (void)preview->EffectChanged(shadow, 0);
    (void)shadow->SetOpacity(static_cast<int32_t>(std::lround(std::clamp(settings_->opacity, 0.0f, 1.0f) * 255.0f)), 0);
    (void)shadow->SetOffset(settings_->offsetX, settings_->offsetY, 0);
    preview->InvalidateExtent(0);
  }
  if (redraw != 0 && contentWidget != nullptr) contentWidget->InvalidateExtent(1);
}

ResultCode CTN3ShadowEditPane::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr || settings_ == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  if (id != kRadius && id != kOpacity && id != kOffsetX && id != kOffsetY) return kResultSuccess;
  ApplySliderPosition(id, value, settings_);
  // Writes the stored value back to the slider that moved, so an offset slider settles on a whole
  // step: 0.504 is stored as 0 and shown as 0.5.
  RefreshControls(id, 1);
  return kResultHandled;
}

ResultCode CTN3ShadowEditPane::OnControlPressed(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  // A handled answer ends the press here; kResultSuccess lets it go on to become a click.
  if (control->GetControlId() == kPad) return DragPad(control);
  if (control->GetControlId() == kSwatch) return HoldSwatch(control);
  return kResultSuccess;
}

ResultCode CTN3ShadowEditPane::DragPad(CTN3Control* pad) {
  if (settings_ == nullptr) return kResultHandled;
  CWidget* widget = pad->GetWidget();
  if (widget == nullptr || widget->FindById(kPreview) == nullptr) return kResultHandled;
  CAppBase* app = GetApp();
  if (app == nullptr) return kResultHandled;
  // Held by scope, so the capture ends on every way out of the drag.
  const WidgetCapture capture(widget);
  // Each step is worked out from the offsets and the pointer at the press, not from the step
  // before. Distance dragged past the limit is therefore not lost, and the shadow lines up with
  // the pointer again on the way back.
  const Point at_press{settings_->offsetX, settings_->offsetY};
  const Point press = app->GetCursorPosition();
  Point last = press;
  // Ends at the release the window system queued, also one the step just
  // took in: where a busy program finds the pointer after it is no part of
  // the drag.
  while (PumpWhileButtonDown()) {
    if (plat::IsTakenPressReleased() || !IsMouseOrPenButtonDown()) break;
    const Point now = app->GetCursorPosition();
    if (now.x == last.x && now.y == last.y) continue;
    last = now;
    const Point offset = PadOffset(at_press, now.x - press.x, now.y - press.y);
    // While the pointer moves beyond the limit the kept offset stays the same, and nothing is
    // redrawn.
    if (offset.x == settings_->offsetX && offset.y == settings_->offsetY) continue;
    settings_->offsetX = offset.x;
    settings_->offsetY = offset.y;
    // Only the second call redraws the content, once both offsets are in place.
    RefreshControls(kOffsetX, 0);
    RefreshControls(kOffsetY, 1);
  }
  return kResultHandled;
}

ResultCode CTN3ShadowEditPane::HoldSwatch(CTN3Control* swatch) {
  if (settings_ == nullptr) return kResultHandled;
  if (GetApp() == nullptr) return kResultSuccess;
  // Held long enough, the press floats a colour picker instead of clicking;
  // a press the window system saw released in time stays a click, however
  // late the program takes it.
  const uint32_t pressed = plat::MillisecondClock();
  bool held = false;
  {
    // This block ends the capture before the colour command below runs.
    const WidgetCapture capture(swatch->GetWidget());
    while (PumpWhileButtonDown()) {
      if (plat::IsTakenPressReleased() || !IsMouseOrPenButtonDown()) break;
      if (PressHeldMilliseconds(pressed) > kHoldMilliseconds) {
        held = true;
        break;
      }
    }
  }
  // Not handled, so the release still counts as a click and reaches OnButton.
  if (!held) return kResultSuccess;
  // The floating picker is given an opaque colour, 0x80123456 as 0xFF123456, while OnButton passes
  // the colour as kept.
  RunColourCommand(kTriggerFloatingColour, settings_->colour | 0xFF000000u);
  return kResultHandled;
}

ResultCode CTN3ShadowEditPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetControlId() != kSwatch || settings_ == nullptr) return kResultSuccess;
  RunColourCommand(kShowPreciseColour, settings_->colour);
  return kResultHandled;
}

void CTN3ShadowEditPane::RunColourCommand(uint32_t command, uint32_t colour) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  // The record lives only for the command's call. The chosen colour comes back later through
  // OnMessage, and passing this lets the reply name the pane.
  ColourRecord record;
  SetColourFromARGB(record, colour);
  const int64_t param = ParamFromPointer(&record);
  ui->ExecuteCommand(static_cast<CommandId>(command), ParamLow(param), ParamHigh(param), this, 0);
}

ResultCode CTN3ShadowEditPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  if (message != kFloatingColour && message != kPreciseColour) return kResultSuccess;
  // A floating picker's reply names the pane it answers.
  if (message == kFloatingColour && sender != this) return kResultSuccess;
  const auto* colour = PointerFromParam<const ColourRecord>(low, high);
  if (colour == nullptr || settings_ == nullptr) return kResultSuccess;
  // The reply's alpha is replaced, since the shadow's strength is kept in opacity: 0x20FF8000 is
  // stored as 0xFFFF8000.
  settings_->colour = ColourToARGB(*colour) | 0xFF000000u;
  RefreshControls(kSwatch, 1);
  return kResultHandled;
}

ResultCode CTN3ShadowEditPane::OnDismissed(int64_t result) {
  // Any result but OK ends here, so the edited copy goes away with the pane.
  if (result != kPaneResultOK || target == nullptr || settings_ == nullptr) return kResultSuccess;
  const int64_t param = ParamFromPointer(settings_);
  (void)target->HandleMessage(kEdited, this, ParamLow(param), ParamHigh(param), 1);
  return kResultSuccess;
}
