#pragma once
// CTN3FloatingColourPicker (pane 122200, "CID_TriggerFloatingColour"): the
// press-and-hold colour picker, in its least form: a hue ring open at the
// bottom around a swatch of the starting colour, which pops up under the
// pointer while the press that opened it is still held. Moving onto the
// ring takes the hue under the pointer (lightness and saturation kept);
// moving back onto the swatch brings the starting colour back; Shift held
// freezes the colour. Letting go closes it and hands the colour to its
// target (0xFF00111F with a ColourRecord, the target itself as the sender;
// the UI manager makes it the current colour of the tools). The diamond of
// lightness and saturation and the ring's pointer are not built.
//
// Ring angle a of a point (0 at the bottom, a quarter at the right) around
// the ring's centre, the hue (a - 0.1) / 0.8 wrapped into 0..1: hue 0 just
// right of the bottom, the gap around the bottom.
//
// Main thread only; the tracking is a nested message pump.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/colour_record.h"

class CTN3FloatingColourPicker : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 122200;
  static constexpr int32_t kRingId = 122210;
  static constexpr int32_t kOriginalSwatchId = 122230;
  static constexpr int32_t kCurrentSwatchId = 122231;
  static constexpr uint32_t kAnswer = 0xFF00111Fu;
  // The ring's band, from its centre.
  static constexpr float kRingOuter = 118.0f;
  static constexpr float kRingInner = 88.0f;

  CTN3FloatingColourPicker();
  ~CTN3FloatingColourPicker() override;

  // The ring drawn in the hues of its angles. 0.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The set-up record is the starting ColourRecord (alpha taken as 1).
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The starting colour's swatch under the pointer (2).
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  // Follows the pointer while the press is held, then closes.
  ResultCode OnShown() override;
  ResultCode OnDismissed(int64_t result) override;

  // The hue of a point of the ring widget (its own coordinates), or -1 off
  // the ring's band or in its gap.
  float HueAt(Point point) const;
  // One pointer position (ring widget coordinates) while tracking.
  void TrackPoint(Point point);

  const ColourRecord& GetColour() const { return current_; }

 private:
  void ShowColours();

  ColourRecord original_;
  ColourRecord current_;
};
