#pragma once
// CTN3FloatingPreciseColourPane (pane 140250, "Show Global Precise Colour
// Picker"): the precise colour pane as a panel that stays open. Every edit
// is the tools' colour at once, and the panel follows the colour and the
// metallic value as they change elsewhere. Beside the picking field and the
// sliders it has a metallic slider, an "Auto Trace" switch (while auto trace
// takes the colours from the tracing image the sliders are shown inactive,
// and a press on the field hands the colour back to the user) and a "Clean
// Brush" button, shown while the current tool is wet and cleans itself
// only by hand. Floating, the picker and the sliders stand side by side;
// docked into a panel it is half as wide and shows one of them at a time,
// with a button to the other.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/precise_colour_pane.h"

namespace floating_precise {
inline constexpr int32_t kPaneId = 140250;
inline constexpr int32_t kPickerSection = 140251;
inline constexpr int32_t kTraceOff = 140252;
inline constexpr int32_t kTraceOn = 140253;
inline constexpr int32_t kAutoTraceButton = 140254;
inline constexpr int32_t kTitle = 140256;
inline constexpr int32_t kCleanBrush = 140257;
inline constexpr int32_t kSliderSection = 140260;
inline constexpr int32_t kMetallicSlider = 140267;
inline constexpr int32_t kCompactExtras = 140275;
inline constexpr int32_t kCompactMetallic = 140276;
inline constexpr int32_t kToSliders = 140277;
inline constexpr int32_t kCompactSliderExtras = 140278;
inline constexpr int32_t kSecondSwatch = 140279;
inline constexpr int32_t kToPicker = 140280;
inline constexpr int32_t kCompactLabel = 140281;
inline constexpr uint32_t kMetallicLabel = 0xB2D05F1Au;
inline constexpr uint32_t kColourChanged = 0xFF001186u;
inline constexpr uint32_t kMetallic = 0xFF00107Fu;
inline constexpr uint32_t kAutoTrace = 0xFF00002Fu;
inline constexpr uint32_t kTracingImage = 0xFF000030u;
inline constexpr uint32_t kIsWetTool = 0xFF00107Bu;
inline constexpr uint32_t kAutoClean = 0xFF000012u;
inline constexpr int32_t kFloatingWidth = 410;
inline constexpr int32_t kDockedWidth = 210;
}  // namespace floating_precise

class CTN3FloatingPreciseColourPane : public CTN3PreciseColourPane {
 public:
  CTN3FloatingPreciseColourPane();
  ~CTN3FloatingPreciseColourPane() override;

  // 24 without one of the four sections.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDocked(vCCmdTarget* host, CWidget* host_widget) override;
  ResultCode OnFloated() override;

  ResultCode OnPaneButton(CTN3Control* control) override;
  ResultCode OnColourEdited(const ColourRecord& colour) override;
  ResultCode OnOtherSliderChanged(int32_t control_id, float value, int32_t final) override;
  void OnColourShown(const ColourRecord& colour) override;

  // -1 asks the backbone first.
  void SetMetallicSliders(float value, int32_t refresh);
  // The state asked of the backbone when none is given (-1).
  void UpdateAutoTrace(int32_t state, int32_t refresh);
  void UpdateCleanBrush(int32_t refresh);
  // Docked, page 0 shows the picker, page 1 the sliders.
  void SetCompactPage(int32_t page, int32_t refresh);
  // The sections for docked (1) or floating (0).
  void ApplyDocked(int32_t docked);

  int32_t GetCompactPage() const { return compact_page_; }
  int32_t IsTracing() const { return tracing_; }
  CWidget* Section(int32_t id) const;

 private:
  CWidget* picker_section_ = nullptr;
  CWidget* slider_section_ = nullptr;
  CWidget* compact_extras_ = nullptr;
  CWidget* compact_slider_extras_ = nullptr;
  CWidget* second_swatch_ = nullptr;
  CTN4Slider* metallic_[2] = {nullptr, nullptr};
  int32_t compact_page_ = 0;
  int32_t docked_ = 0;
  int32_t tracing_ = 0;
  int32_t clean_shown_ = -1;
};
