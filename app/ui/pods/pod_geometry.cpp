/*
 * Turns pointer positions, sizes and colours into plain numbers for a set of round controls: drag
 * sizes, label text, tints, corner positions and the picker's pixels. A press object is started
 * with Begin, fed each new x through Move, and read back when Move reports a change. In the
 * picker, a point becomes a distance and an angle, a mode number decides which colour components
 * these stand for, and the record is rewritten; the marker functions go the opposite way, from
 * record to point. Drawing uses the same mode numbers, so a change to one mapping must be repeated
 * in the others. The only state outside the objects is one static table of disc values.
 */
#include "app/ui/pods/pod_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace pods {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Rounds to the nearest step, halves away from zero: 0.5 gives 127.5 and so 128. Clamping first
// keeps each channel within its eight bits when RGB packs them.
uint32_t Byte(float unit) { return static_cast<uint32_t>(std::lround(Unit(unit) * 255.0f)); }

uint32_t RGB(float red, float green, float blue) { return (Byte(red) << 16) | (Byte(green) << 8) | Byte(blue); }

void SetRGBKeepingHue(ColourRecord* colour, float red, float green, float blue) {
  SetColourRGB(*colour, Unit(red), Unit(green), Unit(blue));
}

void SetHLS(ColourRecord* colour, float hue, float lightness, float saturation) {
  SetColourHLS(*colour, Unit(hue), Unit(lightness), Unit(saturation));
}

// Floor division, which the channels' differences need when they are negative.
int32_t FloorDiv(int32_t value, int32_t divisor) {
  // C++ division truncates toward zero, so -80 / 256 is 0 with a remainder; the correction below
  // makes it -1.
  int32_t q = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --q;
  return q;
}

}  // namespace

// ---- presses ----

void ToolPodPress::Begin(float size, int32_t x, uint32_t now) {
  start_ = now;
  press_x_ = x;
  last_x_ = x;
  dragging_ = false;
  size_ = size;
}

// The move that passes the threshold only starts the drag and resets last_x_, so the threshold
// travel never reaches the size. After a press at 100, a move to 106 starts the drag and one to
// 116 then adds 0.10.
bool ToolPodPress::Move(int32_t x) {
  if (!dragging_) {
    if (std::abs(x - press_x_) <= kPodDragPixels) return false;
    dragging_ = true;
    last_x_ = x;
    return false;
  }
  if (x == last_x_) return false;
  // Each step builds on the size already clamped, so travel beyond a limit is forgotten: at 1.0,
  // turning back by 10 pixels gives 0.9 at once, however far the pointer had overshot.
  size_ = ClampDragSize(size_ + static_cast<float>(x - last_x_) * kSizeStep);
  last_x_ = x;
  return true;
}

void PreviewSizeDrag::Begin(float size, int32_t x) {
  start_size_ = size;
  size_ = size;
  press_x_ = x;
  anchor_ = x;
  dragging_ = false;
}

// Unlike the tool pod, the move that starts the drag can also change the size. A press at 50 moved
// to 60 is anchored at 53, and the 7 pixels past it give 3 steps, or +0.03.
bool PreviewSizeDrag::Move(int32_t x) {
  if (!dragging_) {
    if (x > press_x_ + kPreviewDragPixels) {
      anchor_ = press_x_ + kPreviewDragPixels;
    } else if (x < press_x_ - kPreviewDragPixels) {
      anchor_ = press_x_ - kPreviewDragPixels;
    } else {
      return false;
    }
    dragging_ = true;
  }
  // Worked out afresh from the start size and the anchor, so an overshoot has to be retraced
  // before the size leaves its limit. The integer halving truncates toward zero, which makes one
  // pixel on either side of the anchor count as nothing.
  const float size = ClampDragSize(start_size_ + static_cast<float>((x - anchor_) / 2) * kSizeStep);
  if (size == size_) return false;
  size_ = size;
  return true;
}

bool PreviewSizeDrag::IsClickAt(int32_t x) const { return !dragging_ && std::abs(x - press_x_) <= kPreviewDragPixels; }

float ClampDragSize(float size) {
  // NaN is the one value unequal to itself. std::clamp would hand it back unchanged, since its
  // comparisons are all false.
  if (!(size == size)) return kMinToolSize;
  return std::clamp(size, kMinToolSize, kMaxDragSize);
}

// Accepts spaces, one sign, digits and trailing spaces, and nothing else. The output is written
// only on success, so a caller's value survives a false return.
bool TypedToolSize(const vCString& text, float* size) {
  const char16_t* units = text.GetBuffer();
  if (units == nullptr || size == nullptr) return false;
  int32_t i = 0;
  while (units[i] == u' ') ++i;
  bool negative = false;
  if (units[i] == u'-' || units[i] == u'+') negative = units[i++] == u'-';
  int64_t value = 0;
  int32_t digits = 0;
  for (; units[i] >= u'0' && units[i] <= u'9'; ++i, ++digits) {
    // Capping at every digit keeps the product far from overflow for text of any length. The cap
    // is above kMaxTypedPercent, so the result is the same: 99999999999 stays at 1000000 here and
    // ends as 500.
    value = std::min<int64_t>(value * 10 + (units[i] - u'0'), 1000000);
  }
  while (units[i] == u' ') ++i;
  // The scan must have seen a digit and reached the terminator, which rejects an empty text, a
  // lone sign, "1.5" and also "35%".
  if (digits == 0 || units[i] != 0) return false;
  const int64_t percent = std::clamp<int64_t>(negative ? -value : value, 0, kMaxTypedPercent);
  *size = std::max(static_cast<float>(percent) / 100.0f, kMinToolSize);
  return true;
}

// ---- labels and tints ----

int32_t SizePercent(float size) {
  // In float, as the label always was: 0.015 shows 2%.
  const float scaled = size * 100.0f;
  if (!(scaled == scaled)) return 1;
  // The clamp comes before the rounding so that infinite or huge sizes still fit an int32_t.
  const int32_t n = static_cast<int32_t>(std::lround(std::clamp(scaled, -1.0e6f, 1.0e6f)));
  return n < 2 ? 1 : n;
}

vCString SizeLabelText(float size) {
  char16_t buffer[32];
  FormatWide(buffer, 32, u"%d%%", SizePercent(size));
  return vCString(buffer);
}

uint32_t GlassBlend(uint32_t base, uint32_t colour) {
  uint32_t result = 0xFF000000u;
  for (const int shift : {16, 8, 0}) {
    const int32_t b = static_cast<int32_t>((base >> shift) & 0xFFu);
    const int32_t c = static_cast<int32_t>((colour >> shift) & 0xFFu);
    // 80 / 256 is 0.3125 of the way. From 255 to 0 the product is -254 * 80 = -20320, which floors
    // to -80 and leaves 175; from 0 to 255 it is exactly +80. Plain truncation would stop the
    // first at 176.
    const int32_t mixed = b + FloorDiv((c - b + 1) * 80, 256);
    result |= static_cast<uint32_t>(std::clamp(mixed, 0, 255)) << shift;
  }
  return result;
}

Extent FitInto(int32_t width, int32_t height, int32_t box_width, int32_t box_height) {
  if (width <= 0 || height <= 0 || box_width <= 0 || box_height <= 0) return {};
  if (width <= box_width && height <= box_height) return {width, height};
  // The smaller ratio satisfies both sides: 1000 x 500 in 50 x 30 takes 0.05 rather than 0.06 and
  // becomes 50 x 25.
  const double scale = std::min(static_cast<double>(box_width) / width, static_cast<double>(box_height) / height);
  Extent fitted;
  fitted.width = std::clamp(static_cast<int32_t>(std::lround(width * scale)), 1, box_width);
  // A very flat picture would round to nothing: 10000 x 1 in a box 50 wide has a height of 0.005,
  // raised to 1 here.
  fitted.height = std::clamp(static_cast<int32_t>(std::lround(height * scale)), 1, box_height);
  return fitted;
}

// ---- the corners' layout ----

std::vector<CornerPlace> LayoutCorner(const std::vector<CornerEntry>& entries, Extent corner_extent) {
  // The result runs parallel to the entries, so separators and pods that get no place keep their
  // index with placed left false.
  std::vector<CornerPlace> places(entries.size());
  int32_t pos = 10;
  bool along = false;
  bool separated = false;
  int32_t first_width = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const CornerEntry& e = entries[i];
    if (e.separator) {
      if (separated) continue;
      separated = true;
      along = true;
      int32_t w = corner_extent.width;
      // With no corner width, the first placed pod before the separator supplies it. If that is
      // missing too, the run starts at the plain margin of 10; otherwise a width of 72 starts it
      // at 92.
      if (w == 0) w = first_width;
      pos = w + 10;
      if (pos != 10) pos = w + 20;
      continue;
    }
    if (e.user_hidden) continue;
    if (e.visible) {
      places[i].placed = true;
      places[i].x = along ? pos : 10;
      places[i].y = along ? 10 : pos;
      if (first_width == 0) first_width = e.size.width;
    }
    // Outside the visibility test on purpose of the run: an entry that does not show but has an
    // extent still takes room. A first entry with a height of 280 puts the next pod at 10 + 280 +
    // 10 = 300.
    if (e.extent.height > 0) pos += e.extent.height + 10;
  }
  return places;
}

// ---- the colour picker ----

float PickerDistance(int32_t width, int32_t height, int32_t x, int32_t y) {
  const float dx = static_cast<float>(width - x - 1);
  const float dy = static_cast<float>(height - y - 1);
  return std::sqrt(dx * dx + dy * dy);
}

float PickerAngle(int32_t width, int32_t height, int32_t x, int32_t y) {
  const float dx = static_cast<float>(width - x - 1);
  const float dy = static_cast<float>(height - y - 1);
  // A quarter turn becomes 0 to 1, so equal distances in x and y give 0.5. Points right of or
  // below the corner pixel fall outside that range; the colour setters clamp them.
  return std::atan2(dy, dx) / kPi * 2.0f;
}

float DiscPickRadius(float distance, int32_t width) {
  // The extra 1 makes the outermost pixel pick exactly 1: at width 200, distance 199 gives 103 /
  // 103. DiscDrawRadius divides by 104 instead and reaches 1 at distance 200.
  const float span = static_cast<float>(width - kDiscValueStart - 1);
  if (span <= 0.0f) return 0.0f;
  return Unit((distance - static_cast<float>(kDiscValueStart)) / span);
}

float DiscDrawRadius(float distance, int32_t width) {
  const float span = static_cast<float>(width - kDiscValueStart);
  if (span <= 0.0f) return 0.0f;
  return std::max((distance - static_cast<float>(kDiscValueStart)) / span, 0.0f);
}

// The disc sets two components and PickOnRing the third of the same mode; the untouched ones are
// passed back from the copy. A mode outside 0 to 5, such as kDiamondMode, leaves the record as it
// was.
void PickOnDisc(int32_t mode, float a, float r, ColourRecord* colour) {
  const ColourRecord c = *colour;
  switch (mode) {
    case 0: SetHLS(colour, a, r, c.saturation); break;
    case 1: SetHLS(colour, a, c.lightness, r); break;
    case 2: SetHLS(colour, c.hue, a, r); break;
    case 3: SetRGBKeepingHue(colour, a, r, c.blue); break;
    case 4: SetRGBKeepingHue(colour, a, c.green, r); break;
    case 5: SetRGBKeepingHue(colour, c.red, r, a); break;
    default: break;
  }
}

void PickOnRing(int32_t mode, float a, ColourRecord* colour) {
  const ColourRecord c = *colour;
  switch (mode) {
    case 0: SetHLS(colour, c.hue, c.lightness, a); break;
    case 1: SetHLS(colour, c.hue, a, c.saturation); break;
    case 2: SetHLS(colour, a, c.lightness, c.saturation); break;
    case 3: SetRGBKeepingHue(colour, c.red, c.green, a); break;
    case 4: SetRGBKeepingHue(colour, c.red, a, c.blue); break;
    case 5: SetRGBKeepingHue(colour, a, c.green, c.blue); break;
    default: break;
  }
}

uint32_t HLSToRGB(float hue, float lightness, float saturation) {
  ColourRecord record;
  SetColourHLS(record, Unit(hue), Unit(lightness), Unit(saturation));
  return RGB(record.red, record.green, record.blue);
}

uint32_t DiscPixel(int32_t mode, float a, float r, const ColourRecord& current) {
  // Needed because DiscDrawRadius has no upper limit. The angle is clamped further down, in
  // HLSToRGB or Byte.
  r = Unit(r);
  switch (mode) {
    case 0: return HLSToRGB(a, r, 1.0f);
    case 1: return HLSToRGB(a, 0.5f, r);
    case 2: return HLSToRGB(current.hue, a, r);
    case 3: return RGB(a, r, 0.0f);
    case 4: return RGB(a, 0.0f, r);
    case 5: return RGB(0.0f, r, a);
    default: return 0;
  }
}

// Modes 0 and 1 depend on the current colour and must be redrawn when it changes; the others
// depend on the angle alone.
uint32_t RingPixel(int32_t mode, float a, const ColourRecord& current) {
  switch (mode) {
    case 0: return HLSToRGB(current.hue, current.lightness, a);
    case 1: return HLSToRGB(current.hue, a, current.saturation);
    case 2: return HLSToRGB(a, 0.5f, 1.0f);
    case 3: return RGB(0.0f, 0.0f, a);
    case 4: return RGB(0.0f, a, 0.0f);
    case 5: return RGB(a, 0.0f, 0.0f);
    default: return 0;
  }
}

namespace {

template <typename Pixel>
void DrawBand(uint32_t* pixels, int32_t stride, int32_t width, int32_t height, int32_t inner_radius, Pixel pixel) {
  // Squared distances in whole numbers spare a square root per pixel, and 64 bits hold them where
  // a side above 46340 would overflow 32. Both limits belong to the band.
  const int64_t inner = static_cast<int64_t>(inner_radius) * inner_radius;
  const int64_t outer = static_cast<int64_t>(width) * width;
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = pixels + static_cast<int64_t>(y) * stride;
    const int64_t dy = height - y - 1;
    for (int32_t x = 0; x < width; ++x) {
      const int64_t dx = width - x - 1;
      const int64_t d2 = dx * dx + dy * dy;
      // Outside the band the picture is clear, and presses pass through it.
      row[x] = d2 < inner || d2 > outer ? 0u : 0xFF000000u | pixel(x, y, d2);
    }
  }
}

}  // namespace

namespace {

// The disc's angle and radius values at each pixel depend on its size alone:
// a redraw for a new colour looks them up instead of working them out again.
// Main thread only, as the picker is.
struct DiscValues {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<float> angle;
  std::vector<float> radius;
};

// Holds one size at a time. A call with another size refills the same tables, so a reference kept
// from an earlier call then shows the new values.
const DiscValues& DiscValuesOf(int32_t width, int32_t height) {
  static DiscValues values;
  if (values.width == width && values.height == height) return values;
  const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  values.angle.assign(count, 0.0f);
  values.radius.assign(count, 0.0f);
  for (int32_t y = 0; y < height; ++y) {
    const int64_t dy = height - y - 1;
    for (int32_t x = 0; x < width; ++x) {
      const int64_t dx = width - x - 1;
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      values.angle[i] = PickerAngle(width, height, x, y);
      values.radius[i] = DiscDrawRadius(std::sqrt(static_cast<float>(dx * dx + dy * dy)), width);
    }
  }
  values.width = width;
  values.height = height;
  return values;
}

}  // namespace

void DrawDiscBand(uint32_t* pixels, int32_t stride, int32_t width, int32_t height, int32_t mode,
                  const ColourRecord& current) {
  const DiscValues& values = DiscValuesOf(width, height);
  DrawBand(pixels, stride, width, height, kDiscInner, [&](int32_t x, int32_t y, int64_t) {
    // The tables are packed by width, while the pixel rows are spaced by stride, so this index
    // must match the one used to fill them.
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    return DiscPixel(mode, values.angle[i], values.radius[i], current);
  });
}

void DrawRingBand(uint32_t* pixels, int32_t stride, int32_t width, int32_t height, int32_t mode,
                  const ColourRecord& current) {
  DrawBand(pixels, stride, width, height, kRingInner,
           [&](int32_t x, int32_t y, int64_t) { return RingPixel(mode, PickerAngle(width, height, x, y), current); });
}

// The inverse of PickOnDisc and PickOnRing, in the order angle, radius, ring: in mode 5 the disc
// holds blue and green and the ring red.
MarkerValues MarkerValuesOf(int32_t mode, const ColourRecord& c) {
  switch (mode) {
    case 0: return {c.hue, c.lightness, c.saturation};
    case 1: return {c.hue, c.saturation, c.lightness};
    case 2: return {c.lightness, c.saturation, c.hue};
    case 3: return {c.red, c.green, c.blue};
    case 4: return {c.red, c.blue, c.green};
    case 5: return {c.blue, c.green, c.red};
    default: return {};
  }
}

void DiscMarkerCentre(int32_t disc_width, const MarkerValues& values, float* x, float* y) {
  const float far = static_cast<float>(disc_width - 1);
  // Undoes DiscPickRadius: at width 200, a value of 1 gives 96 + 103 = 199, the rim.
  const float radius = static_cast<float>(kDiscValueStart) + Unit(values.disc_radius) * (far - kDiscValueStart);
  const float theta = Unit(values.disc_angle) * kPi / 2.0f;
  *x = far - std::cos(theta) * radius;
  *y = far - std::sin(theta) * radius;
}

void RingMarkerCentre(int32_t ring_width, float value, float* x, float* y) {
  const float far = static_cast<float>(ring_width - 1);
  const float radius = static_cast<float>(ring_width - kRingInner) / 2.0f + kRingInner;
  const float theta = Unit(value) * kPi / 2.0f;
  *x = far - std::cos(theta) * radius;
  *y = far - std::sin(theta) * radius;
}

uint8_t MetallicCover(float a, float distance, int32_t ring_width, float value) {
  // Half the width of the soft edge, in angle units. At distance 60 on a ring of 90 it is 0.008 /
  // e^0.667, about 0.0041; the lower limit on the width avoids a division by zero.
  const float edge = 0.008f / std::exp(distance / static_cast<float>(std::max(ring_width, 1)));
  if (a < value - edge) return 255;
  if (a > value + edge) return 0;
  // Runs from 0 at value - edge to 255 at value + edge and is then subtracted from 255, so the
  // cover is about half exactly at the value.
  const float ramp = (a - (value - edge)) * 255.0f / (2.0f * edge);
  return static_cast<uint8_t>(std::clamp(255 - static_cast<int32_t>(std::lround(ramp)), 0, 255));
}

}  // namespace pods
