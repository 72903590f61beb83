#include "app/ui/panes/precise_colour_pane.h"

#include <algorithm>

#include "app/ui/controls/slider.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/pods/pod.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/ui/widget.h"

namespace {

float Unit(float value) { return value == value ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

}  // namespace

CTN3PreciseColourPane::CTN3PreciseColourPane() {
  paneId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  const int64_t asked = ParamFromPointer(&current_);
  (void)SendToBackbone(kCurrentColour, this, ParamLow(asked), ParamHigh(asked));
}

CTN3PreciseColourPane::~CTN3PreciseColourPane() = default;

ResultCode CTN3PreciseColourPane::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  if (CWidget* original = contentWidget->FindById(kOriginalId)) (void)AddBorderlessButton(original, -1, 0, -1);
  for (int32_t i = 0; i < kSliderCount; ++i) {
    CWidget* widget = contentWidget->FindById(kFirstSliderId + i);
    if (widget == nullptr) continue;
    // Hue, lightness and saturation in percent; red, green and blue as bytes.
    CTN4SliderCreator creator;
    creator.percent = i < 3 ? 1 : 0;
    creator.maximum = i < 3 ? 1.0f : 255.0f;
    if (i >= 3) creator.suffix = vCString(u"_");
    GetResourceString(creator.label, kFirstSliderLabel + static_cast<uint32_t>(i), 0);
    sliders_[i] = AddSlider(widget, creator);
  }
  CTN4Slider* chain[kSliderCount];
  int32_t n = 0;
  for (CTN4Slider* slider : sliders_) {
    if (slider != nullptr) chain[n++] = slider;
  }
  for (int32_t i = 0; i < n && n > 1; ++i) {
    chain[i]->SetNextSlider(chain[(i + 1) % n]);
    chain[i]->SetPreviousSlider(chain[(i + n - 1) % n]);
  }
  return kResultSuccess;
}

ResultCode CTN3PreciseColourPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (const auto* given = SetupRecord<const ColourRecord>(setup_value, setup_record)) {
    original_ = *given;
  } else {
    const int64_t asked = ParamFromPointer(&original_);
    (void)SendToBackbone(kCurrentColour, this, ParamLow(asked), ParamHigh(asked));
  }
  if (contentWidget != nullptr) SetWidgetColour(contentWidget->FindById(kOriginalId), ColourToARGB(original_) | 0xFF000000u);
  ApplyColour(original_, 0);
  return kResultSuccess;
}

void CTN3PreciseColourPane::ApplyColour(const ColourRecord& colour, int32_t refresh) {
  current_ = colour;
  if (contentWidget != nullptr) SetWidgetColour(contentWidget->FindById(kSwatchId), ColourToARGB(current_) | 0xFF000000u);
  const float values[kSliderCount] = {current_.hue, current_.lightness, current_.saturation,
                                      current_.red, current_.green,     current_.blue};
  for (int32_t i = 0; i < kSliderCount; ++i) {
    if (sliders_[i] == nullptr) continue;
    float value = values[i];
    const int64_t param = ParamFromPointer(&value);
    (void)sliders_[i]->HandleMessage(pane_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
  }
  if (refresh != 0 && IsShown() && rootWidget != nullptr) rootWidget->InvalidateFrame(1);
}

ResultCode CTN3PreciseColourPane::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr) return kResultSuccess;
  const float v = Unit(value);
  ColourRecord colour = current_;
  switch (control->GetControlId() - kFirstSliderId) {
    case 0: SetColourHLS(colour, v, colour.lightness, colour.saturation); break;
    case 1: SetColourHLS(colour, colour.hue, v, colour.saturation); break;
    case 2: SetColourHLS(colour, colour.hue, colour.lightness, v); break;
    case 3: SetColourRGB(colour, v, colour.green, colour.blue); break;
    case 4: SetColourRGB(colour, colour.red, v, colour.blue); break;
    case 5: SetColourRGB(colour, colour.red, colour.green, v); break;
    default: return kResultSuccess;
  }
  ApplyColour(colour, 1);
  return kResultSuccess;
}

ResultCode CTN3PreciseColourPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetControlId() != kOriginalId) return kResultSuccess;
  ApplyColour(original_, 1);
  return kResultHandled;
}

ResultCode CTN3PreciseColourPane::OnDismissed(int64_t result) {
  if (result != kPaneResultOK) return kResultSuccess;
  CTN3UIManager* owner = GetOwner();
  if (target != nullptr && target != owner) {
    ColourRecord chosen = current_;
    const int64_t param = ParamFromPointer(&chosen);
    (void)target->HandleMessage(kColourChosen, this, ParamLow(param), ParamHigh(param), 1);
    return kResultSuccess;
  }
  // Opened for no pane: the colour of the tools. A target that went before
  // the answer (nulled) hears nothing.
  if (target == nullptr) return kResultSuccess;
  ColourRecord chosen = current_;
  chosen.alpha = 1.0f;
  const int64_t param = ParamFromPointer(&chosen);
  return SendToBackboneFlagged(kCurrentColour, this, ParamLow(param), ParamHigh(param));
}
