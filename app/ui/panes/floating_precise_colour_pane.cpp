/*
 * Keeps a docked or floating colour panel in step with the rest of the program over the backbone.
 * Values come in through OnMessage and go out through OnColourEdited and OnOtherSliderChanged as
 * flagged sends; the same ids sent unflagged through Ask are questions, answered into the caller's
 * variable. Colour and metallic notices that the pane sent itself are dropped, so an edit does not
 * loop back into the sliders. Build must run first, since it finds the sections and sliders the
 * other methods work on; Setup then fills in the current values. ApplyDocked and SetCompactPage
 * share docked_ and compact_page_ to decide which sections show.
 */
#include "app/ui/panes/floating_precise_colour_pane.h"

#include <algorithm>

#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/slider.h"
#include "app/ui/pods/pod.h"
#include "app/ui/ui_manager.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/ui/widget.h"

using namespace floating_precise;

namespace {

// Signed, so OnMessage casts the message id the same way before comparing the two.
constexpr int32_t kDiamondChanged = static_cast<int32_t>(diamond::kOwnerColourMessage);

float Unit(float value) { return value == value ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// The answer is written through the pointer during the send and the result code is ignored, so a
// caller must first set the variable to the value it wants when nobody answers.
template <typename T>
void Ask(vCCmdTarget* sender, uint32_t message, T* answer) {
  const int64_t param = ParamFromPointer(answer);
  (void)sender->SendToBackbone(message, sender, ParamLow(param), ParamHigh(param));
}

// Does nothing when there is no UI manager or no command of that name. A pointer passed as param
// has to stay valid for the length of the call.
void RunCommand(const char16_t* name, int64_t param) {
  CTN3UIManager* ui = GetAppUIManager();
  const CommandId id = FindCommandIdByName(vCString(name));
  if (ui != nullptr && id != kNoCommand) ui->ExecuteCommand(id, ParamLow(param), ParamHigh(param), nullptr, 0);
}

}  // namespace

CTN3FloatingPreciseColourPane::CTN3FloatingPreciseColourPane() {
  paneId = floating_precise::kPaneId;
  titleStringId = CTN3PreciseColourPane::kPaneId;
  panelStateId = floating_precise::kPaneId;
  modal = 0;
  hasButtonBar = 0;
  hasOptionsButton = 1;
}

CTN3FloatingPreciseColourPane::~CTN3FloatingPreciseColourPane() = default;

// Null before the content widget exists as well as for an unknown id, so callers test the result.
CWidget* CTN3FloatingPreciseColourPane::Section(int32_t id) const {
  return contentWidget != nullptr ? contentWidget->FindById(id) : nullptr;
}

// The four sections are looked up before the base class builds, so a resource without one of them
// fails before any control is made. The swatch and the sliders are optional by comparison: a
// missing widget is skipped.
ResultCode CTN3FloatingPreciseColourPane::Build(int32_t setup_value, int32_t setup_record) {
  picker_section_ = Section(kPickerSection);
  slider_section_ = Section(kSliderSection);
  compact_extras_ = Section(kCompactExtras);
  compact_slider_extras_ = Section(kCompactSliderExtras);
  if (picker_section_ == nullptr || slider_section_ == nullptr || compact_extras_ == nullptr ||
      compact_slider_extras_ == nullptr) {
    return kResultCreateFailed;
  }
  const ResultCode built = CTN3PreciseColourPane::Build(setup_value, setup_record);
  if (built != kResultSuccess) return built;
  second_swatch_ = Section(kSecondSwatch);
  // The order matters: OnOtherSliderChanged takes index 0 for kMetallicSlider and index 1 for
  // kCompactMetallic.
  const int32_t ids[2] = {kMetallicSlider, kCompactMetallic};
  for (int32_t i = 0; i < 2; ++i) {
    CWidget* widget = Section(ids[i]);
    if (widget == nullptr) continue;
    CTN4SliderCreator creator;
    GetResourceString(creator.label, kMetallicLabel, 0);
    metallic_[i] = AddSlider(widget, creator);
  }
  // The metallic value joins the colours' Tab chain, between blue and hue.
  CTN4Slider* chain[7] = {sliders_[0], sliders_[1], sliders_[2], sliders_[3], sliders_[4], sliders_[5], metallic_[0]};
  ChainSliders(chain, 7);
  for (const int32_t id : {kAutoTraceButton, kCleanBrush, kTraceOn}) {
    if (CWidget* widget = Section(id)) (void)AddBorderlessButton(widget, -1, 0, -1);
  }
  if (CWidget* widget = Section(kToSliders)) (void)AddPushButton(widget, -1, 0, -1);
  if (CWidget* widget = Section(kToPicker)) (void)AddPushButton(widget, -1, 0, -1);
  if (CWidget* label = Section(kCompactLabel)) (void)textWidgets.Add(label);
  // Starts in the floating layout; OnDocked switches it when a host takes the pane in.
  ApplyDocked(0);
  return kResultSuccess;
}

// Takes the starting colour from the set-up record or, without one, from the backbone, and
// remembers it in original_. No refresh is asked of any step, as the pane is still being set up.
ResultCode CTN3FloatingPreciseColourPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  UpdateCleanBrush(0);
  CTN3UIManager* ui = GetAppUIManager();
  SetMode(ui != nullptr ? ui->GetPreciseColourMode() : precise_colour::kModeLSH);
  UpdateAutoTrace(-1, 0);
  ColourRecord colour;
  if (const auto* given = SetupRecord<const ColourRecord>(setup_value, setup_record)) {
    colour = *given;
  } else {
    Ask(this, kCurrentColour, &colour);
  }
  original_ = colour;
  ApplyColour(colour, 0);
  SetMetallicSliders(-1.0f, 0);
  return kResultSuccess;
}

ResultCode CTN3FloatingPreciseColourPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                                    int32_t set) {
  switch (message) {
    case kColourChanged: {
      // The pane's own edits come back as this notice: it shows them already.
      const auto* colour = PointerFromParam<const ColourRecord>(low, high);
      if (sender != this && colour != nullptr) ApplyColour(*colour, 1);
      return kResultSuccess;
    }
    // The id serves both as question and as notice. With set 0 the pointer is somebody's answer
    // slot, not a new value, so only flagged messages are taken.
    case kMetallic: {
      const auto* value = PointerFromParam<const float>(low, high);
      if (sender != this && set != 0 && value != nullptr) SetMetallicSliders(*value, 1);
      return kResultSuccess;
    }
    case kAutoTrace: {
      const auto* on = PointerFromParam<const int32_t>(low, high);
      if (set != 0 && on != nullptr) UpdateAutoTrace(*on, 1);
      return kResultSuccess;
    }
    case 0xFF00002Du:  // a tracing image came or went
    case 0xFF000031u:
      // These notices are not read for a state; -1 makes UpdateAutoTrace ask for the switch and
      // the image afresh.
      UpdateAutoTrace(-1, 1);
      return kResultSuccess;
    case kAutoClean:
    case 0xFF000039u:  // another tool
    case 0xFF001079u:
    case 0xFF001120u:
      UpdateCleanBrush(1);
      return kResultSuccess;
    default:
      break;
  }
  // Of the remaining messages only the pane's own diamond reaches the base class; the others end
  // here with success.
  if (static_cast<int32_t>(message) == kDiamondChanged && sender == &diamond_) {
    return CTN3PreciseColourPane::OnMessage(message, sender, low, high, set);
  }
  return kResultSuccess;
}

ResultCode CTN3FloatingPreciseColourPane::OnColourEdited(const ColourRecord& colour) {
  // The message carries a pointer to a non-const record, hence the copy. It dies when this method
  // returns, so a receiver has to copy what it wants to keep.
  ColourRecord sent = colour;
  const int64_t param = ParamFromPointer(&sent);
  return SendToBackboneFlagged(kCurrentColour, this, ParamLow(param), ParamHigh(param));
}

ResultCode CTN3FloatingPreciseColourPane::OnOtherSliderChanged(int32_t control_id, float value, int32_t) {
  if (control_id != kMetallicSlider && control_id != kCompactMetallic) return kResultSuccess;
  // Clamped before it is mirrored and sent, so both sliders and the backbone get the same value:
  // 1.5 goes out as 1.
  float metallic = Unit(value);
  // The other metallic slider shows it too.
  CTN4Slider* other = metallic_[control_id == kMetallicSlider ? 1 : 0];
  if (other != nullptr) {
    const int64_t shown = ParamFromPointer(&metallic);
    (void)other->HandleMessage(pane_msg::kSetValue, this, ParamLow(shown), ParamHigh(shown), 1);
  }
  const int64_t param = ParamFromPointer(&metallic);
  return SendToBackboneFlagged(kMetallic, this, ParamLow(param), ParamHigh(param));
}

ResultCode CTN3FloatingPreciseColourPane::OnPaneButton(CTN3Control* control) {
  switch (control != nullptr ? control->GetControlId() : -1) {
    case kAutoTraceButton:
      RunCommand(u"Toggle Auto Trace", 0);
      return kResultHandled;
    case kCleanBrush:
      RunCommand(u"Clean Brush", 0);
      return kResultHandled;
    // Unlike kAutoTraceButton, which toggles, this one always sets the switch to 0, so pressing it
    // twice cannot turn tracing back on.
    case kTraceOn: {
      // The colour is the user's again.
      int32_t off = 0;
      RunCommand(u"CID_SetAutoTrace", ParamFromPointer(&off));
      return kResultHandled;
    }
    case kToSliders:
      SetCompactPage(1, 1);
      return kResultHandled;
    case kToPicker:
      SetCompactPage(0, 1);
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

void CTN3FloatingPreciseColourPane::OnColourShown(const ColourRecord& colour) {
  // Alpha is forced to 255, so the swatch is opaque whatever alpha the colour has.
  SetWidgetColour(second_swatch_, ColourToARGB(colour) | 0xFF000000u);
}

void CTN3FloatingPreciseColourPane::SetMetallicSliders(float value, int32_t refresh) {
  // When nobody answers, value is still -1 and Unit turns it into 0, so the sliders never receive
  // the marker itself.
  if (value == -1.0f) Ask(this, kMetallic, &value);
  value = Unit(value);
  for (CTN4Slider* slider : metallic_) {
    if (slider == nullptr) continue;
    // A fresh copy for each slider, as the message hands out a writable pointer and the next
    // slider must still get the original value.
    float shown = value;
    const int64_t param = ParamFromPointer(&shown);
    (void)slider->HandleMessage(pane_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
    if (refresh != 0 && slider->GetWidget() != nullptr) slider->GetWidget()->InvalidateExtent(1);
  }
}

// Tracing counts only when the switch is on and there is an image to take colours from; with the
// switch on and no image the sliders stay active. The outcome is kept in tracing_, which also
// picks which of the two trace widgets shows.
void CTN3FloatingPreciseColourPane::UpdateAutoTrace(int32_t state, int32_t refresh) {
  if (state == -1) {
    state = 0;
    Ask(this, kAutoTrace, &state);
  }
  CImage* tracing = nullptr;
  if (state != 0) Ask(this, kTracingImage, &tracing);
  tracing_ = state != 0 && tracing != nullptr ? 1 : 0;
  // The cast picks the sliders out of the pane's mixed controls; buttons keep their state, so the
  // user can still leave tracing.
  for (int32_t i = 0; i < controls.count; ++i) {
    auto* slider = dynamic_cast<CTN4Slider*>(controls.data[i]);
    if (slider != nullptr) (void)slider->SetActive(tracing_ != 0 ? 0 : 1, 1, 0);
  }
  if (CWidget* off = Section(kTraceOff)) off->SetVisible(tracing_ != 0 ? 0 : 1, 0);
  if (CWidget* on = Section(kTraceOn)) on->SetVisible(tracing_, 0);
  if (refresh != 0 && rootWidget != nullptr && IsShown()) rootWidget->InvalidateExtent(1);
}

void CTN3FloatingPreciseColourPane::UpdateCleanBrush(int32_t refresh) {
  int32_t wet = 0;
  Ask(this, kIsWetTool, &wet);
  // Starts at 1, so a wet tool whose setting nobody answers for counts as cleaning itself and the
  // button stays hidden.
  int32_t auto_clean = 1;
  if (wet != 0) Ask(this, kAutoClean, &auto_clean);
  const int32_t shown = wet != 0 && auto_clean == 0 ? 1 : 0;
  // clean_shown_ starts at -1, which equals neither 0 nor 1, so the first call always sets the
  // visibility and later ones act only on a change.
  if (shown == clean_shown_) return;
  clean_shown_ = shown;
  if (CWidget* section = Section(kCleanBrush)) section->SetVisible(shown, 0);
  if (refresh != 0 && rootWidget != nullptr && IsShown()) rootWidget->InvalidateExtent(1);
}

void CTN3FloatingPreciseColourPane::SetCompactPage(int32_t page, int32_t refresh) {
  // Floating in a frame of its own, both halves show.
  if (docked_ == 0) return;
  // Remembered while the pane floats, so docking again brings back the page last chosen.
  compact_page_ = page != 0 ? 1 : 0;
  const int32_t picker = compact_page_ == 0 ? 1 : 0;
  if (picker_section_ != nullptr) picker_section_->SetVisible(picker, 0);
  if (compact_extras_ != nullptr) compact_extras_->SetVisible(picker, 0);
  if (second_swatch_ != nullptr) second_swatch_->SetVisible(picker, 0);
  if (slider_section_ != nullptr) {
    slider_section_->SetVisible(1 - picker, 0);
    // Docked, the sliders take the picker's place.
    slider_section_->SetPosition(0, slider_section_->GetPosition().y, 0);
  }
  if (compact_slider_extras_ != nullptr) {
    compact_slider_extras_->SetVisible(1 - picker, 0);
    compact_slider_extras_->SetPosition(0, compact_slider_extras_->GetPosition().y, 0);
  }
  if (refresh != 0 && rootWidget != nullptr && IsShown()) rootWidget->InvalidateExtent(1);
}

void CTN3FloatingPreciseColourPane::ApplyDocked(int32_t docked) {
  // Set before SetCompactPage is called below, which returns at once while docked_ is 0.
  docked_ = docked;
  if (picker_section_ == nullptr || slider_section_ == nullptr || compact_extras_ == nullptr) return;
  const int32_t picker_height = picker_section_->GetHeight();
  if (docked != 0) {
    (void)SetSize(kDockedWidth, picker_height + compact_extras_->GetHeight(), 0, 0);
    // Docked, the height is that of the picker plus its extras on either page, so switching pages
    // does not resize the pane.
    slider_section_->SetVisible(0, 0);
    SetCompactPage(compact_page_, 0);
    return;
  }
  (void)SetSize(kFloatingWidth, picker_height, 0, 0);
  picker_section_->SetVisible(1, 0);
  slider_section_->SetVisible(1, 0);
  // Undoes the x of 0 that SetCompactPage gave the sliders; without it they would lie over the
  // picker after floating again.
  slider_section_->SetPosition(picker_section_->GetWidth(), slider_section_->GetPosition().y, 0);
  if (second_swatch_ != nullptr) second_swatch_->SetVisible(0, 0);
  compact_extras_->SetVisible(0, 0);
  if (compact_slider_extras_ != nullptr) compact_slider_extras_->SetVisible(0, 0);
}

ResultCode CTN3FloatingPreciseColourPane::OnDocked(vCCmdTarget*, CWidget*) {
  ApplyDocked(1);
  return kResultSuccess;
}

ResultCode CTN3FloatingPreciseColourPane::OnFloated() {
  ApplyDocked(0);
  return kResultSuccess;
}
