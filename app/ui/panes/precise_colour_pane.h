#pragma once
// CTN3PreciseColourPane (pane 112181, "CID_ShowPreciseColourPickerForItem"):
// the modal dialog in which a colour is set exactly, in its least form: a
// swatch of the colour being edited, a swatch of the colour it was opened
// with (a press on it brings that back) and six sliders, hue, lightness and
// saturation in percent, red, green and blue from 0 to 255, each moving the
// colour at once. OK hands the colour to the pane it was opened for
// (0xFF001167 with a ColourRecord), or, opened by the UI manager, makes it
// the current colour of the tools (0xFF001188, opaque); Cancel and Escape
// change nothing. The picking field, its strip and modes, the tint and tone
// diamond and the picking from the screen are not built.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/colour_record.h"

class CTN4Slider;

class CTN3PreciseColourPane : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 112181;
  static constexpr int32_t kSwatchId = 140272;
  static constexpr int32_t kOriginalId = 112218;
  static constexpr int32_t kFirstSliderId = 140261;  // hue, lightness, saturation, red, green, blue
  static constexpr int32_t kSliderCount = 6;
  static constexpr uint32_t kFirstSliderLabel = 0xB2D05E11u;
  static constexpr uint32_t kColourChosen = 0xFF001167u;
  static constexpr uint32_t kCurrentColour = 0xFF001188u;

  CTN3PreciseColourPane();
  ~CTN3PreciseColourPane() override;

  // The original colour's button and the six sliders, chained for Tab. 0.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The set-up record is the starting ColourRecord; none: the current colour.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnDismissed(int64_t result) override;

  // The colour becomes the one edited: the swatch and the sliders show it.
  void ApplyColour(const ColourRecord& colour, int32_t refresh);

  const ColourRecord& GetColour() const { return current_; }
  const ColourRecord& GetOriginalColour() const { return original_; }
  CTN4Slider* GetSlider(int32_t index) const { return index >= 0 && index < kSliderCount ? sliders_[index] : nullptr; }

 private:
  ColourRecord original_;
  ColourRecord current_;
  CTN4Slider* sliders_[kSliderCount] = {};
};
