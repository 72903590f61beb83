#pragma once
// CDiamondPicker: the round colour picker of a hue ring around a diamond of
// lightness (left black, right white) and saturation (1 along the upper
// edges, 0 along the lower ones). It builds its widgets inside a parent
// widget, draws them, follows a held press on them and reports each colour
// to its owner (0xFF001166) or, without one, to the backbone as the primary
// colour (0xFF001188). It never moves its own marks during a press: whoever
// shows it does that when the colour changes.
//
// While disabled (auto trace takes the colours) its ring and diamond are
// grey, presses on the ring change nothing, and a press on the diamond
// switches auto trace off when it ends. Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/colour_record.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CWidget;
class CImWidget;
class CMaskWidget;

namespace diamond {

inline constexpr float kOuterFraction = 12.0f / 13.0f;
inline constexpr float kInnerFraction = 9.0f / 13.0f;
inline constexpr float kDiamondFraction = 17.0f / 26.0f;
inline constexpr uint32_t kDisabledGrey = 0xE6E6E6u;
inline constexpr uint32_t kOwnerColourMessage = 0xFF001166u;
inline constexpr uint32_t kPrimaryColourMessage = 0xFF001188u;
inline constexpr int32_t kNoteId = 122250;

// Half the diagonal of the diamond in a picker of the size.
float HalfDiagonal(int32_t width, int32_t height);
// The hue the ring shows at a pixel of a ring image (red at the top, growing
// counter-clockwise), and the hue a press at a point of a w x h widget picks.
float RingHueAt(int32_t x, int32_t y, int32_t w, int32_t h);
float PressedHueAt(int32_t x, int32_t y, int32_t w, int32_t h);
// Lightness and saturation shown at a pixel of the diamond image of size
// w x h, for the half diagonal e.
void DiamondValuesAt(int32_t column, int32_t row, int32_t w, int32_t h, float e, float* lightness,
                     float* saturation);
// What a press at (dx, dy) from the diamond's centre picks: inside, the
// values there; above or below, the nearest point of the nearer edge.
void PickOnDiamond(float dx, float dy, float e, float* lightness, float* saturation);
// The colour record the picker reports: the values clamped, alpha 1, and a
// grey of the lightness when the saturation is 0 or the lightness 0 or 1.
ColourRecord ReportedColour(float hue, float lightness, float saturation);
// Where the marker's centre stands in the diamond widget of size w x h, and
// the pointer's centre in the container of size W x H.
Point MarkerCentre(float lightness, float saturation, int32_t w, int32_t h, float e);
Vec2 PointerCentre(float hue, int32_t width, int32_t height);

}  // namespace diamond

class CDiamondPicker : public vCCmdTarget {
 public:
  CDiamondPicker() = default;
  ~CDiamondPicker() override = default;
  CDiamondPicker(const CDiamondPicker&) = delete;
  CDiamondPicker& operator=(const CDiamondPicker&) = delete;

  // Builds the parts missing inside the parent at the rectangle (the
  // parent's coordinates); the owner is kept when not null. 6 without a
  // parent, 5 when a part cannot be made. The widgets belong to the parent's
  // tree from then on.
  virtual ResultCode Create(CWidget* parent, const Rect& rect, vCCmdTarget* owner);

  // The ring's colours; 24 when its image has no pixels, 0 without a ring.
  ResultCode DrawRing();
  // The diamond's colours for the hue.
  ResultCode DrawDiamond(float hue);
  // Moves the marker and the pointer onto the colour and keeps it; nothing
  // while the container is missing or hidden.
  ResultCode PlaceMarkers(float hue, float lightness, float saturation, int32_t refresh);
  void SetDisabled(int32_t disabled, int32_t marks_visible, int32_t note_visible);

  // A press on the disc, the ring or the diamond, followed until the button
  // is released. 0.
  ResultCode OnPress(CWidget* widget);
  // One position of a press on the part (its own coordinates).
  ResultCode PickAt(CWidget* widget, Point point);

  CWidget* GetContainer() const { return container_; }
  CMaskWidget* GetDisc() const { return disc_; }
  CImWidget* GetRing() const { return ring_; }
  CImWidget* GetDiamond() const { return diamond_; }
  CImWidget* GetMarker() const { return marker_; }
  CImWidget* GetPointer() const { return pointer_; }
  CWidget* GetNote() const { return note_; }
  int32_t IsDisabled() const { return disabled_; }
  float GetHue() const { return hue_; }
  float GetLightness() const { return lightness_; }
  float GetSaturation() const { return saturation_; }

 private:
  static int32_t OnLeftDown(void* picker, CWidget* widget, CWidget** out, Point point);
  ResultCode Report();
  void DrawPointer();

  vCCmdTarget* owner_ = nullptr;
  CWidget* parent_ = nullptr;
  CWidget* container_ = nullptr;
  CMaskWidget* disc_ = nullptr;
  CImWidget* ring_ = nullptr;
  CImWidget* diamond_ = nullptr;
  CImWidget* marker_ = nullptr;
  CImWidget* pointer_ = nullptr;
  CWidget* note_ = nullptr;
  float hue_ = 0.0f;
  float lightness_ = 0.5f;
  float saturation_ = 1.0f;
  int32_t disabled_ = 0;
  // A press that began on the diamond while disabled ends auto trace.
  bool end_auto_trace_ = false;
};
