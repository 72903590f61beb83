#pragma once
// CTN3PodColourPicker: the pane the colour pod opens (122300), docked in the
// bottom-right corner of the pod container in place of the colour pod. Its
// surface is a quarter disc around the pane's bottom-right corner: the angle
// and the distance from the corner give two components of the colour, a
// quarter ring outside it the third. Six modes choose the model and the
// components (0 hue/lightness, saturation on the ring; 1 hue/saturation,
// lightness; 2 lightness/saturation, hue; 3 red/green, blue; 4 red/blue,
// green; 5 blue/green, red); mode 6 is the colour diamond. A small inner
// ring sets the metallic value; the disc can show a picture to sample; an
// overlay covers the disc while colours come from the tracing image.
//
// Picks go to the backbone as the primary colour record (0xFF001188); the
// backbone announces the change (0xFF001186) and the picker redraws. Main
// thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "app/ui/pods/pod_geometry.h"
#include "framework/core/colour_record.h"

class CDiamondPicker;
class CImage;
class vCStream;

namespace colour_picker_id {
inline constexpr int32_t kBackground = 122301;
inline constexpr int32_t kTitle = 122304;
inline constexpr int32_t kSwatch = 122310;
inline constexpr int32_t kMetallic = 122315;
inline constexpr int32_t kDisc = 122320;
inline constexpr int32_t kOverlay = 122322;
inline constexpr int32_t kRing = 122325;
inline constexpr int32_t kOverlayNote = 122327;
inline constexpr int32_t kDiscMarker = 122330;
inline constexpr int32_t kRingMarker = 122334;
}  // namespace colour_picker_id

namespace colour_picker_msg {
inline constexpr uint32_t kTracingImageLoaded = 0xFF00002Cu;
inline constexpr uint32_t kTracingImageSet = 0xFF00002Du;
inline constexpr uint32_t kTracingColours = 0xFF00002Fu;
inline constexpr uint32_t kTracingImage = 0xFF000030u;
inline constexpr uint32_t kTracingImageGone = 0xFF000031u;
inline constexpr uint32_t kMetallic = 0xFF00107Fu;
inline constexpr uint32_t kLoadPicture = 0xFF00111Bu;
inline constexpr uint32_t kSetPicture = 0xFF00111Cu;
inline constexpr uint32_t kMode = 0xFF00111Du;
inline constexpr uint32_t kColourChanged = 0xFF001186u;
inline constexpr uint32_t kColourState = 0xFF001187u;
inline constexpr uint32_t kPrimaryColour = 0xFF001188u;
inline constexpr uint32_t kPrimaryRGB = 0xFF001189u;
inline constexpr uint32_t kPrimaryHLS = 0xFF00118Au;
inline constexpr uint32_t kPrimaryARGB = 0xFF00118Cu;
}  // namespace colour_picker_msg

class CImage8;

namespace colour_picker {
// Bends a picture of text onto an arc of the target around the centre (in
// the target's coordinates): its top row on the outer radius, its bottom on
// the inner, its middle column on the diagonal up and to the left of the
// centre and its width over the span (radians either side of the diagonal).
// Each pixel samples the text bilinearly; pixels off the arc become 0.
void BendText(const CImage8& text, CImage8* target, float centre_x, float centre_y, float inner, float outer,
              float span);
// The text of one or two lines (an empty second line gives one) at the
// size, each line centred on the widest, in the font of that name or, when
// the program has no such font, the interface's own. Null when nothing could
// be drawn.
CImage8* RenderLines(const vCString& first, const vCString& second, const char16_t* font, float size);
}  // namespace colour_picker

class CTN3PodColourPicker : public CTN5Pane {
 public:
  static constexpr uint32_t kPictureFailedText = 0xB2D05EEEu;
  static constexpr uint32_t kPictureNotShownText = 0xB2D05EF2u;
  static constexpr uint32_t kPictureNotScaledText = 0xB2D05EF7u;
  static constexpr uint32_t kTitleText = 0xB2D05F17u;
  static constexpr uint32_t kSwatchText = 0xB2D05F1Cu;

  CTN3PodColourPicker();
  ~CTN3PodColourPicker() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnControlNotice(CTN3Control* control, int64_t parameter) override;
  ResultCode OnClosed() override;
  ResultCode OnShadeChanged(int32_t new_shade) override;

  ResultCode SetMode(int32_t mode, int32_t redraw);
  int32_t GetMode() const { return mode_; }
  // The metallic value the ring shows.
  float GetMetallicValue() const { return metallic_value_; }
  ResultCode RedrawDisc();
  ResultCode RedrawRing(int32_t mark_changed);
  ResultCode PlaceMarkers();
  ResultCode DrawMetallic(float value, int32_t animate);
  ResultCode SetAutoTraceOverlay(int32_t flag, int32_t redraw);
  // The overlay's label, the two lines bent over the disc. 24 when its
  // widget cannot be made; a text that cannot be drawn leaves it out.
  ResultCode MakeOverlayLabel();
  // 0 for the current colour.
  ResultCode SetSwatch(uint32_t colour, int32_t redraw);
  // The disc shows the picture (scaled to the disc) for sampling.
  ResultCode SetPicture(CImage* image);
  ResultCode LoadPicture(vCStream* stream);
  // The colour diamond of mode 6 in the pane's root, made once.
  ResultCode CreateDiamond();
  CDiamondPicker* GetDiamond() const { return diamond_; }

  // One pick at a point of the disc, the ring or the metallic ring (widget
  // coordinates), against the colour state read when the press began.
  ResultCode PickDiscAt(Point point);
  ResultCode PickRingAt(Point point);
  ResultCode PickMetallicAt(Point point);

  int32_t HasPicture() const { return picture_; }
  CWidget* GetDisc() const { return disc_; }
  CWidget* GetRing() const { return ring_; }
  CWidget* GetMetallicRing() const { return metallic_; }
  CWidget* GetDiscMarker() const { return disc_marker_; }
  CWidget* GetRingMarker() const { return ring_marker_; }

 private:
  enum class Surface { kNone, kDisc, kRing, kMetallic };
  Surface SurfaceOf(const CTN3Control* control) const;
  ResultCode PickAt(Surface surface, Point point);
  // The ring's mode: lightness while a picture shows.
  int32_t RingMode() const { return picture_ != 0 ? 1 : mode_; }
  ColourRecord CurrentColour();
  // "Metallic 50%" bent along the metallic ring's outer edge.
  void DrawMetallicLabel(float value);
  // The diamond drawn in the current hue, its marks placed when asked.
  ResultCode DiamondToColour(int32_t markers);

  CWidget* background_ = nullptr;
  CWidget* swatch_ = nullptr;
  CWidget* metallic_ = nullptr;
  CWidget* disc_ = nullptr;
  CWidget* ring_ = nullptr;
  CWidget* disc_marker_ = nullptr;
  CWidget* ring_marker_ = nullptr;
  CWidget* overlay_ = nullptr;
  int32_t mode_ = pods::kDefaultPickerMode;
  int32_t picture_ = 0;
  int32_t shade_ = 0;
  float metallic_value_ = 0.0f;
  // A press in phases: where it is, and the colour state it works on.
  Surface phase_surface_ = Surface::kNone;
  Point last_point_{-1, -1};
  ColourState state_;
  CDiamondPicker* diamond_ = nullptr;
};
