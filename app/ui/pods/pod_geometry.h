#pragma once
// The arithmetic of the pods and their pickers, apart from widgets so that
// each rule can be checked on its own: where the pods of a corner go, when a
// press is a click, a long press or a size drag, what the size labels say,
// how the glass tints, how pictures fit their boxes, and the colour picker's
// quarter disc and rings (angle, radius, the colour a point picks and the
// colour each pixel shows).
#include <cstdint>
#include <vector>

#include "framework/core/colour_record.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

namespace pods {

// ---- presses ----

// A press held longer than this is a long press (its menu), shorter a click.
inline constexpr uint32_t kLongPressMilliseconds = 250;
// The tool pod starts a size drag after more horizontal travel than this.
inline constexpr int32_t kPodDragPixels = 5;
// The tool picker's preview starts one after more than this.
inline constexpr int32_t kPreviewDragPixels = 3;
// One pixel of drag on the tool pod, two on the preview, change the size so much.
inline constexpr float kSizeStep = 0.01f;
// The tools clamp every size into this range; the pods send nothing outside it.
inline constexpr float kMinToolSize = 0.01f;
inline constexpr float kMaxToolSize = 10.0f;
// A drag stays within the first unit; a typed size may reach 5.0.
inline constexpr float kMaxDragSize = 1.0f;
inline constexpr int32_t kMaxTypedPercent = 500;

inline bool IsLongPress(uint32_t held_milliseconds) { return held_milliseconds > kLongPressMilliseconds; }

// The tool pod's press: a click, a long press or a horizontal drag that
// changes the tool size by kSizeStep a pixel, counted from where the drag
// started. The loop of a held mouse button and the phases of touch and pen
// input both run it.
class ToolPodPress {
 public:
  void Begin(float size, int32_t x, uint32_t now);
  // True when the size changed (Size() has the new one).
  bool Move(int32_t x);
  // While no drag started, the press has been held into a long press.
  bool TimedOut(uint32_t now) const { return !dragging_ && IsLongPress(now - start_); }
  bool IsDragging() const { return dragging_; }
  float Size() const { return size_; }
  uint32_t Start() const { return start_; }

 private:
  uint32_t start_ = 0;
  int32_t press_x_ = 0;
  int32_t last_x_ = 0;
  bool dragging_ = false;
  float size_ = 0.0f;
};

// The tool picker's preview: a drag starts once the pointer is more than
// kPreviewDragPixels left or right of the press, anchored that far from it;
// the size moves by kSizeStep for every two pixels past the anchor.
class PreviewSizeDrag {
 public:
  void Begin(float size, int32_t x);
  bool Move(int32_t x);
  bool IsDragging() const { return dragging_; }
  // A release without a drag near the press opens the typed size.
  bool IsClickAt(int32_t x) const;
  float Size() const { return size_; }

 private:
  float start_size_ = 0.0f;
  float size_ = 0.0f;
  int32_t press_x_ = 0;
  int32_t anchor_ = 0;
  bool dragging_ = false;
};

// Clamped into what a drag may send.
float ClampDragSize(float size);
// A typed percentage (an integer, 0 to 500 once clamped) as a tool size;
// false for text that is no integer.
bool TypedToolSize(const vCString& text, float* size);

// ---- labels and tints ----

// The whole percentage a size shows: rounded, and at least 1.
int32_t SizePercent(float size);
// "35%".
vCString SizeLabelText(float size);
// The glass after a new colour settles on it: each channel moves about 31 %
// of the way from the base to the colour. Alpha 255.
uint32_t GlassBlend(uint32_t base, uint32_t colour);

// The largest rectangle of the width and height's aspect that fits the box;
// a size that already fits stays. At least 1 x 1 for a non-empty size.
struct Extent {
  int32_t width = 0;
  int32_t height = 0;
};
Extent FitInto(int32_t width, int32_t height, int32_t box_width, int32_t box_height);

// ---- the corners' layout ----

// One entry of a corner group as the layout sees it.
struct CornerEntry {
  bool separator = false;
  bool user_hidden = false;
  bool visible = false;      // the pod's widget shows
  Extent size;               // the widget's size
  Extent extent;             // what it takes in the run (the manager's PodExtent)
};
struct CornerPlace {
  bool placed = false;  // a visible pod that was given the place
  int32_t x = 0;        // from the corner's side edge
  int32_t y = 0;        // from the bottom edge
};
// Before the separator the pods stack upward from the corner, 10 apart;
// after it they run along the bottom edge away from it, starting past the
// corner pod (the first pod's width when the corner pod takes no room).
std::vector<CornerPlace> LayoutCorner(const std::vector<CornerEntry>& entries, Extent corner_extent);

// A point on a rectangle's edge counts as inside.
inline bool ContainsInclusive(const Rect& rect, int32_t x, int32_t y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// ---- the colour picker ----

inline constexpr int32_t kPickerModes = 7;
inline constexpr int32_t kDiamondMode = 6;
inline constexpr int32_t kDefaultPickerMode = 2;
inline constexpr int32_t kDiscInner = 94;     // the disc's pixels start here
inline constexpr int32_t kDiscValueStart = 96;
inline constexpr int32_t kRingInner = 214;
inline constexpr int32_t kMetallicInner = 29;

// Measured from the widget's bottom-right pixel: the distance, and the angle
// as 0 along the bottom edge to 1 up the right edge.
float PickerDistance(int32_t width, int32_t height, int32_t x, int32_t y);
float PickerAngle(int32_t width, int32_t height, int32_t x, int32_t y);
// The radius value a press picks on a disc of the width, 0..1.
float DiscPickRadius(float distance, int32_t width);
// The radius value the disc shows at the distance (not above 1 inside it).
float DiscDrawRadius(float distance, int32_t width);

// The colour a point on the disc (angle a, radius r) or the ring (a) sets
// in the record, by mode; components not named stay.
void PickOnDisc(int32_t mode, float a, float r, ColourRecord* colour);
void PickOnRing(int32_t mode, float a, ColourRecord* colour);
// The red, green and blue (0x00RRGGBB) the disc and the ring show there,
// given the current colour.
uint32_t DiscPixel(int32_t mode, float a, float r, const ColourRecord& current);
uint32_t RingPixel(int32_t mode, float a, const ColourRecord& current);

// The disc's band (94 pixels from the bottom-right corner out to the width)
// and the ring's (214 out to the width) drawn into 0xAARRGGBB rows of the
// stride (in pixels), opaque; the pixels outside the band become clear.
void DrawDiscBand(uint32_t* pixels, int32_t stride, int32_t width, int32_t height, int32_t mode,
                  const ColourRecord& current);
void DrawRingBand(uint32_t* pixels, int32_t stride, int32_t width, int32_t height, int32_t mode,
                  const ColourRecord& current);

// Where the current colour stands: the disc's angle and radius values and the ring's.
struct MarkerValues {
  float disc_angle = 0.0f;
  float disc_radius = 0.0f;
  float ring = 0.0f;
};
MarkerValues MarkerValuesOf(int32_t mode, const ColourRecord& colour);
// The centre of the disc marker inside a disc of the width, and of the ring
// marker inside a ring of the width.
void DiscMarkerCentre(int32_t disc_width, const MarkerValues& values, float* x, float* y);
void RingMarkerCentre(int32_t ring_width, float value, float* x, float* y);

// The metallic ring's cover (0..255) at angle a and distance d: full up to
// the value, clear past it, with an edge that narrows outward.
uint8_t MetallicCover(float a, float distance, int32_t ring_width, float value);

// Red, green and blue of a hue, lightness and saturation, as 0x00RRGGBB.
uint32_t HLSToRGB(float hue, float lightness, float saturation);

}  // namespace pods
