#pragma once
// CTN3FloatingColourPicker (pane 122200, "CID_TriggerFloatingColour"): the
// press-and-hold colour picker. It pops up with the swatch of the starting
// colour under the pointer while the press that opened it is still held: a
// hue ring over four fifths of a turn (open at the bottom, where the swatch
// of the colour being picked sits), a diamond of lightness (left black,
// right white) and saturation (1 along the upper edges, 0 along the lower)
// inside it, and the starting colour's swatch at the centre. Moving onto the
// ring takes the hue under the pointer (lightness and saturation kept);
// moving onto the diamond, or less than 3 pixels beyond its upper or lower
// edges, takes lightness and saturation (the hue kept); moving back onto the
// centre brings the starting colour back; Shift held freezes the colour, and
// on its release the colour under the pointer counts at once. Letting go
// closes it and hands the colour to its target (0xFF00111F with a
// ColourRecord, the target itself as the sender; the UI manager makes it
// the current colour of the tools).
//
// Ring angle a of a point (0 at the bottom, a quarter at the right) around
// the ring's centre, the hue (a - 0.1) / 0.8 wrapped into 0..1: hue 0 just
// right of the bottom, the gap around the bottom.
//
// Main thread only; the tracking is a nested message pump.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/colour_record.h"

class CImWidget;

namespace floating_picker {
// The hue of the ring at the angle a (a turn from the bottom, counter-
// clockwise on screen), or -1 in the gap.
float HueOfAngle(float a);
// The angle a point (dx, dy) from the ring's centre lies at.
float AngleOf(float dx, float dy);
// Lightness and saturation a point (dx, dy) from the diamond's centre picks
// in a diamond of half diagonal e: false when it lies 3 pixels or more
// beyond the diamond's upper or lower edges.
bool PickOnDiamond(float dx, float dy, float e, float* lightness, float* saturation);
// Lightness and saturation the diamond shows at a pixel of an image w x h.
void DiamondValuesAt(int32_t column, int32_t row, int32_t w, int32_t h, float e, float* lightness,
                     float* saturation);
// The diamond's colours for the hue into an image whose alpha holds its
// shape (pixels without alpha are left alone).
void DrawDiamondColours(uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels, float hue);
}  // namespace floating_picker

class CTN3FloatingColourPicker : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 122200;
  static constexpr int32_t kBackgroundId = 122201;
  static constexpr int32_t kRingId = 122210;
  static constexpr int32_t kDiamondId = 122212;
  static constexpr int32_t kOriginalSwatchId = 122230;
  static constexpr int32_t kCurrentSwatchId = 122231;
  static constexpr uint32_t kAnswer = 0xFF00111Fu;
  // The ring's band, from its centre, and the circle of the hue pointer.
  static constexpr float kRingOuter = 118.0f;
  static constexpr float kRingInner = 88.0f;
  static constexpr float kPointerRadius = 117.0f;

  CTN3FloatingColourPicker();
  ~CTN3FloatingColourPicker() override;

  // The ring in the hues of its angles, the grey diamond, the marker and
  // the pointer. 0, 5 when a part cannot be made.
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
  // One pointer position (the pane's content coordinates) while tracking;
  // true when it changed the colour.
  bool TrackPoint(Point point);
  // The diamond's colours for the current hue.
  void DrawDiamond(int32_t refresh);
  // The marker on lightness and saturation, the pointer on the hue.
  void PlaceMarks();

  const ColourRecord& GetColour() const { return current_; }
  CImWidget* GetDiamond() const { return diamond_; }
  CImWidget* GetMarker() const { return marker_; }
  CImWidget* GetPointer() const { return pointer_; }

 private:
  void ShowColours();
  void DrawPointer();

  CImWidget* ring_ = nullptr;
  CImWidget* diamond_ = nullptr;
  CWidget* original_swatch_ = nullptr;
  CWidget* current_swatch_ = nullptr;
  CImWidget* marker_ = nullptr;
  CImWidget* pointer_ = nullptr;
  ColourRecord original_;
  ColourRecord current_;
};
