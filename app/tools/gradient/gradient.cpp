/*
 * Keeps a gradient's colour and opacity stops sorted by location, works out the colour and opacity
 * at any position, and paints the result as a ramp over a checkerboard. An evaluation clamps the
 * position, finds the segment by bisection, steps past stops that share a location, and then mixes
 * a straight line with a spline inside the segment. Colour and opacity go through the same
 * templates. Edits find a stop by id, while evaluation relies on the ascending order, so a
 * location must change through a remove and a keyed add. Ids come from one counter shared by all
 * gradients.
 */
#include "app/tools/gradient/gradient.h"

#include <cmath>
#include <initializer_list>

#include "framework/core/cmd_target.h"
#include "framework/core/memory_hooks.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The backbone's colours: a ColourState, the foreground (primary) first.
constexpr uint32_t kMessageColourPair = 0xFF001187u;

// Shared by colour and opacity stops, so inserts never give both kinds the same id unless the
// counter is set back in between.
int32_t stopSerialCounter = 0;

// 0..1; a value that is not a number becomes 0, so that none reaches an
// integer conversion.
float Unit(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// These operators let SegmentValue and ValueAt run the same arithmetic on a colour as on a plain
// float opacity.
GradientRGB operator+(const GradientRGB& a, const GradientRGB& b) {
  return {a.red + b.red, a.green + b.green, a.blue + b.blue};
}
GradientRGB operator-(const GradientRGB& a, const GradientRGB& b) {
  return {a.red - b.red, a.green - b.green, a.blue - b.blue};
}
GradientRGB operator*(const GradientRGB& a, float k) { return {a.red * k, a.green * k, a.blue * k}; }

float ClampedSpline(float value) { return Unit(value); }
GradientRGB ClampedSpline(const GradientRGB& value) { return {Unit(value.red), Unit(value.green), Unit(value.blue)}; }

// Ignores the stop's kind: for a foreground or background stop this is the stored colour, not the
// one it paints.
GradientRGB OwnColour(const CTNGradientPoint& stop) { return {stop.red, stop.green, stop.blue}; }

GradientRGB UnitColour(const ColourRecord& colour) { return {Unit(colour.red), Unit(colour.green), Unit(colour.blue)}; }

// The value within one segment, from p0 (value y0) to p1 (value y1) with the
// midpoint m of the stop that ends it; q0 and q3 are the middles of the
// segments on either side, or the ends themselves.
template <typename V>
V SegmentValue(float t, float p0, float p1, const V& y0, const V& y1, float m, const V& q0, const V& q3,
               float smoothness) {
  // Needs p1 != p0, which ValueAt checks before the call. u runs from 0 to 1 across the segment.
  const float u = (t - p0) / (p1 - p0);
  const V ym = (y0 + y1) * 0.5f;
  V straight;
  V spline;
  // The general branches below would give the same result for 0.5; here both halves simply have
  // equal length.
  if (m == 0.5f) {
    straight = y0 + (y1 - y0) * u;
    spline = u <= 0.5f ? CatmullRom(q0, y0, ym, y1, 2.0f * u) : CatmullRom(y0, ym, y1, q3, 2.0f * (u - 0.5f));
  } else if (u <= m) {
    // A midpoint of 0 puts the middle value at the segment's start: the
    // segment begins there rather than dividing 0 by 0.
    const float v = m == 0.0f ? 1.0f : u / m;
    straight = y0 + (ym - y0) * v;
    spline = CatmullRom(q0, y0, ym, y1, v);
  } else {
    // m is below u here and u is at most 1, so the divisor is not 0. With y0 = 0, y1 = 1, m = 0.25
    // and u = 0.625, v is 0.375 / 0.75 = 0.5 and the straight value 0.5 + 0.5 * 0.5 = 0.75.
    const float v = (u - m) / (1.0f - m);
    straight = ym + (y1 - ym) * v;
    spline = CatmullRom(y0, ym, y1, q3, v);
  }
  // The spline can leave 0..1 and is clamped before mixing: q0 = 0.5 followed by 1, 1, 1 gives
  // 1.03125 at v = 0.5. The negated test also sends a smoothness that is not a number to the
  // straight line.
  if (!(smoothness > 0.0f)) return straight;
  return straight + (ClampedSpline(spline) - straight) * smoothness;
}

// The value at t from the stop index found by the segment search (0 .. n-1):
// on over the stops of t's location, then within the segment that starts
// there. location(i), value(i) (a stop as it paints), stored(i) (a stop's own
// value, which the neighbours give) and midpoint(i) describe the n stops.
template <typename V, typename Location, typename Value, typename Stored, typename Midpoint>
V ValueAt(int32_t n, int32_t i, float t, float smoothness, Location location, Value value, Stored stored,
          Midpoint midpoint) {
  while (i < n - 1 && t >= location(i + 1)) ++i;
  // At or beyond the last stop its value holds to the end of the ramp.
  if (i >= n - 1) return value(i);
  const float p0 = location(i);
  const float p1 = location(i + 1);
  const V y0 = value(i);
  if (p1 == p0) return y0;
  const V y1 = value(i + 1);
  // A neighbour at the same location marks a hard edge, so y0 stands in for it and the colour
  // across the edge does not bend this segment. Otherwise the neighbour enters through stored, so
  // a foreground or background stop just outside the segment counts with its own channels.
  const V q0 = i > 0 && location(i - 1) != p0 ? (stored(i - 1) + y0) * 0.5f : y0;
  const V q3 = i + 2 < n && location(i + 2) != p1 ? (y1 + stored(i + 2)) * 0.5f : y1;
  return SegmentValue(t, p0, p1, y0, y1, Unit(midpoint(i + 1)), q0, q3, smoothness);
}

// The segment search shared by both stores.
template <typename Stop>
int32_t FindSegment(const vCArray<Stop>& stops, float x) {
  // Needs ascending locations. The early returns leave only positions strictly between the first
  // and last stop for the loop.
  const int32_t n = stops.count;
  if (n == 0) return -1;
  const Stop* s = stops.data;
  if (n == 1) return x >= s[0].location ? 0 : -1;
  if (x < s[0].location) return -1;
  if (x == s[0].location) return 0;
  if (x >= s[n - 1].location) return n - 1;
  int32_t low = 0;
  int32_t high = n - 1;
  int32_t mid = n / 2;
  for (;;) {
    // With several stops at x this is whichever one the bisection meets, not necessarily the last;
    // ValueAt moves on from there.
    if (s[mid].location == x) return mid;
    if (x > s[mid].location) {
      low = mid;
    } else {
      high = mid;
    }
    // The stop at low lies below x and the one at high above it, so neighbours end the search. For
    // locations 0, 0.25, 0.5, 1 and x = 0.3, mid 2 sets high to 2, mid 1 sets low to 1, and 1 is
    // returned.
    if (high - low <= 1) return low;
    mid = low + (high - low) / 2;
  }
}

// A linear search, because the stores are ordered by location and not by id. When ids repeat, the
// first stop in location order wins.
template <typename Stop>
int32_t IndexOfId(const vCArray<Stop>& stops, int32_t id) {
  for (int32_t i = 0; i < stops.count; ++i) {
    if (stops.data[i].id == id) return i;
  }
  return -1;
}

// Writing the new location in place could break the order the bisection needs, so the stop is
// copied out, removed and added again. Indexes and pointers to stops taken before the call no
// longer hold.
template <typename Stop>
ResultCode MoveStop(vCDictionary<Stop>& stops, int32_t id, float location) {
  const int32_t index = IndexOfId(stops, id);
  if (index < 0) return kResultHandled;
  Stop moved = stops.data[index];
  moved.location = Unit(location);
  stops.RemoveAt(index, 1);
  return stops.AddKey(moved);
}

// Copies by index rather than by keyed adds, which keeps the order of stops that share a location.
// The two stores must differ, since the target is emptied first.
template <typename Stop>
ResultCode CopyStops(vCDictionary<Stop>& to, const vCDictionary<Stop>& from) {
  to.Free();
  if (from.count > 0) {
    const ResultCode sized = to.SetCount(from.count);
    if (sized != kResultSuccess) return sized;
    for (int32_t i = 0; i < from.count; ++i) to.data[i] = from.data[i];
  }
  to.keyFunction = from.keyFunction;
  to.allowDuplicates = from.allowDuplicates;
  return kResultSuccess;
}

// Rounds to the nearest step: 0.5 gives floor(127.5 + 0.5) = 128.
uint32_t Byte(float value) { return static_cast<uint32_t>(std::floor(Unit(value) * 255.0f + 0.5f)); }

// A ramp pixel over the checkerboard's pixel, opaque.
uint32_t OverBackground(uint32_t source, uint32_t background) {
  // The background must be opaque, as two of the shortcuts return it unchanged.
  const uint32_t a = source >> 24;
  if (a == 0) return background;
  if (a == 255) return source;
  if ((source & 0xFFFFFFu) == (background & 0xFFFFFFu)) return background;
  // Stretches alpha so that the division by 256 below fits: 127 stays 127, 128 becomes 129 and 254
  // becomes 255.
  const uint32_t weight = (a * 4227199u) >> 22;
  uint32_t out = 0xFF000000u;
  for (const int32_t shift : {16, 8, 0}) {
    const uint32_t bg = (background >> shift) & 0xFFu;
    const uint32_t src = (source >> shift) & 0xFFu;
    // Subtracting the smaller from the larger keeps the unsigned difference from wrapping. Source
    // 0 over background 240 at alpha 128 gives 240 - (240 * 129 + 127) / 256 = 240 - 121 = 119.
    const uint32_t channel = bg > src ? bg - ((bg - src) * weight + 127u) / 256u : bg + ((src - bg) * weight + 127u) / 256u;
    out |= (channel & 0xFFu) << shift;
  }
  return out;
}

}  // namespace

// ---- stops ----

void InitColourStop(CTNGradientPoint& stop) { stop = CTNGradientPoint{}; }

void InitOpacityStop(CTNAlphaPoint& stop) { stop = CTNAlphaPoint{}; }

// Leaves the kind alone: a stop still of the default kind 1 goes on painting the foreground colour
// whatever is set here.
void SetStopColour(CTNGradientPoint& stop, float red, float green, float blue) {
  stop.red = Unit(red);
  stop.green = Unit(green);
  stop.blue = Unit(blue);
}

void SetStopColour(CTNGradientPoint& stop, const GradientRGB& colour) {
  SetStopColour(stop, colour.red, colour.green, colour.blue);
}

GradientRGB GetStopColour(const CTNGradientPoint& stop, const ColourState& colours) {
  if (stop.kind == kStopForeground) return UnitColour(colours.primary);
  if (stop.kind == kStopBackground) return UnitColour(colours.secondary);
  return OwnColour(stop);
}

GradientRGB GetStopColour(const CTNGradientPoint& stop) { return GetStopColour(stop, GetGradientColourPair()); }

// The alphas are set before the call, and its result is ignored, so without an answer the pair
// stays opaque. The message carries the address of a local, which is valid only during the call.
ColourState GetGradientColourPair() {
  ColourState colours;
  colours.primary.alpha = 1.0f;
  colours.secondary.alpha = 1.0f;
  if (vCCmdTarget* backbone = GetGlobalBackbone()) {
    const int64_t param = ParamFromPointer(&colours);
    (void)backbone->HandleMessage(kMessageColourPair, nullptr, ParamLow(param), ParamHigh(param), 0);
  }
  return colours;
}

uint32_t GetBackgroundColourARGB(const ColourState& colours) {
  const ColourRecord& c = colours.secondary;
  return (Byte(c.alpha) << 24) | (Byte(c.red) << 16) | (Byte(c.green) << 8) | Byte(c.blue);
}

GradientRGB CatmullRom(const GradientRGB& p0, const GradientRGB& p1, const GradientRGB& p2, const GradientRGB& p3,
                       float s) {
  return {CatmullRom(p0.red, p1.red, p2.red, p3.red, s), CatmullRom(p0.green, p1.green, p2.green, p3.green, s),
          CatmullRom(p0.blue, p1.blue, p2.blue, p3.blue, s)};
}

// Evaluated in nested form. For 0, 0, 1, 1 at s = 0.5 the result is 0.5.
float CatmullRom(float p0, float p1, float p2, float p3, float s) {
  return 0.5f * (2.0f * p1 +
                 s * ((p2 - p0) + s * ((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) + s * (-p0 + 3.0f * p1 - 3.0f * p2 + p3))));
}

int32_t GetStopSerialCounter() { return stopSerialCounter; }

// A value at or below an id still in use lets later inserts repeat that id.
void SetStopSerialCounter(int32_t value) { stopSerialCounter = value; }

// ---- the gradient ----

CTNGradient::CTNGradient() { SetUpStores(); }

// SetUpStores has to come first, because Assign does not copy growBy. A failed copy leaves an
// empty gradient without a report; call Assign directly where the result matters.
CTNGradient::CTNGradient(const CTNGradient& other) {
  SetUpStores();
  (void)Assign(other);
}

CTNGradient& CTNGradient::operator=(const CTNGradient& other) {
  if (this != &other) (void)Assign(other);
  return *this;
}

void CTNGradient::SetUpStores() {
  // The compare needs no context: the location is all it reads.
  colourStops_.SetKeyFunction(CompareStopLocation<CTNGradientPoint>, 0);
  opacityStops_.SetKeyFunction(CompareStopLocation<CTNAlphaPoint>, 0);
  // Two stops at one location make a hard edge, so equal keys have to be accepted.
  colourStops_.allowDuplicates = 1;
  opacityStops_.allowDuplicates = 1;
  colourStops_.growBy = -1;
  opacityStops_.growBy = -1;
}

// A cleared gradient still paints: Evaluate then runs from the foreground to the background
// colour.
void CTNGradient::Clear() {
  colourStops_.Free();
  opacityStops_.Free();
  smoothness_ = 1.0f;
  name_.Free();
}

// A failure in either store clears everything, so a gradient never keeps colour stops from one
// source without their opacity stops.
ResultCode CTNGradient::Assign(const CTNGradient& other) {
  if (this == &other) return kResultSuccess;
  if (other.name_.IsEmpty()) {
    name_.Free();
  } else {
    name_ = other.name_;
  }
  smoothness_ = other.smoothness_;
  ResultCode code = CopyStops(colourStops_, other.colourStops_);
  if (code == kResultSuccess) code = CopyStops(opacityStops_, other.opacityStops_);
  if (code != kResultSuccess) Clear();
  return code;
}

void CTNGradient::SetSmoothness(float smoothness) { smoothness_ = Unit(smoothness); }

const CTNGradientPoint* CTNGradient::GetColourStopAt(int32_t index) const {
  return colourStops_.count > 0 ? &colourStops_.ElementAt(index) : colourStops_.data;
}

const CTNAlphaPoint* CTNGradient::GetOpacityStopAt(int32_t index) const {
  return opacityStops_.count > 0 ? &opacityStops_.ElementAt(index) : opacityStops_.data;
}

// The pointer leads into the store. Colour, kind or midpoint may be changed through it, but a new
// location has to go through MoveColourStop to keep the order.
CTNGradientPoint* CTNGradient::FindColourPoint(int32_t id) {
  const int32_t index = IndexOfId(colourStops_, id);
  return index >= 0 ? &colourStops_.data[index] : nullptr;
}

CTNAlphaPoint* CTNGradient::FindAlphaPoint(int32_t id) {
  const int32_t index = IndexOfId(opacityStops_, id);
  return index >= 0 ? &opacityStops_.data[index] : nullptr;
}

// The caller tells the two types apart by stopType, so both structs must keep location, midpoint,
// id and stopType as their first fields in the same order.
void* CTNGradient::FindPoint(int32_t id) {
  if (CTNGradientPoint* colour = FindColourPoint(id)) return colour;
  return FindAlphaPoint(id);
}

int32_t CTNGradient::IndexOfColourPoint(int32_t id) const { return IndexOfId(colourStops_, id); }

int32_t CTNGradient::IndexOfAlphaPoint(int32_t id) const { return IndexOfId(opacityStops_, id); }

// Takes the id and location as they are, without clamping or numbering.
ResultCode CTNGradient::AddColourStop(const CTNGradientPoint& stop) { return colourStops_.AddKey(stop); }

ResultCode CTNGradient::AddOpacityStop(const CTNAlphaPoint& stop) { return opacityStops_.AddKey(stop); }

// The new id is written back to the caller's stop, which can then be used to find the stored copy.
// The counter advances even when the add fails.
ResultCode CTNGradient::InsertColourStop(CTNGradientPoint& stop) {
  stop.id = stopSerialCounter++;
  return AddColourStop(stop);
}

ResultCode CTNGradient::InsertOpacityStop(CTNAlphaPoint& stop) {
  stop.id = stopSerialCounter++;
  return AddOpacityStop(stop);
}

ResultCode CTNGradient::MoveColourStop(int32_t id, float location) { return MoveStop(colourStops_, id, location); }

ResultCode CTNGradient::MoveOpacityStop(int32_t id, float location) { return MoveStop(opacityStops_, id, location); }

ResultCode CTNGradient::RemoveColourStop(int32_t id) {
  const int32_t index = IndexOfId(colourStops_, id);
  if (index < 0) return kResultHandled;
  colourStops_.RemoveAt(index, 1);
  return kResultSuccess;
}

ResultCode CTNGradient::RemoveOpacityStop(int32_t id) {
  const int32_t index = IndexOfId(opacityStops_, id);
  if (index < 0) return kResultHandled;
  opacityStops_.RemoveAt(index, 1);
  return kResultSuccess;
}

// Three colour and two opacity stops get 0 to 2 and 3 to 4, and the counter ends at 5. Other
// gradients keep their ids, so ids identify stops only within one gradient.
void CTNGradient::RenumberStops() {
  stopSerialCounter = 0;
  for (int32_t i = 0; i < colourStops_.count; ++i) colourStops_.data[i].id = stopSerialCounter++;
  for (int32_t i = 0; i < opacityStops_.count; ++i) opacityStops_.data[i].id = stopSerialCounter++;
}

int32_t CTNGradient::FindColourSegment(const CTNGradientPoint& key) const {
  return FindSegment(colourStops_, key.location);
}

int32_t CTNGradient::FindOpacitySegment(const CTNAlphaPoint& key) const {
  return FindSegment(opacityStops_, key.location);
}

// ---- evaluation ----

GradientColour CTNGradient::Evaluate(float t, int32_t reverse) const {
  // Sends a message to the backbone on each call; loops should fetch the pair once and use the
  // other form.
  return Evaluate(t, reverse, GetGradientColourPair());
}

GradientColour CTNGradient::Evaluate(float t, int32_t reverse, const ColourState& colours) const {
  // A position that is not a number becomes 0, in either direction.
  const float at = Unit(reverse != 0 ? 1.0f - t : t);
  const float smoothness = smoothness_;

  float opacity = 1.0f;
  const CTNAlphaPoint* alphas = opacityStops_.data;
  const int32_t na = opacityStops_.count;
  // A single stop applies over the whole range, wherever it lies.
  if (na == 1) {
    opacity = alphas[0].opacity;
  } else if (na >= 2) {
    const int32_t i = FindSegment(opacityStops_, at);
    // Positions before the first stop take its value.
    if (i < 0) {
      opacity = alphas[0].opacity;
    } else {
      const auto location = [alphas](int32_t k) { return alphas[k].location; };
      const auto value = [alphas](int32_t k) { return alphas[k].opacity; };
      const auto midpoint = [alphas](int32_t k) { return alphas[k].midpoint; };
      // Opacity has no foreground or background kinds, so value also serves as stored.
      opacity = ValueAt<float>(na, i, at, smoothness, location, value, value, midpoint);
    }
  }
  // Without opacity stops the opacity runs from 1 to 1.
  if (opacity == 0.0f) return GradientColour{};

  GradientRGB colour;
  const CTNGradientPoint* stops = colourStops_.data;
  const int32_t n = colourStops_.count;
  // The pair acts as two stops at 0 and 1. From black to white, t = 0.25 gives 0.25 with
  // smoothness 0 and 0.21875 with smoothness 1, as the spline eases in at the ends.
  if (n == 0) {
    const GradientRGB ends[2] = {UnitColour(colours.primary), UnitColour(colours.secondary)};
    const auto location = [](int32_t k) { return static_cast<float>(k); };
    const auto value = [&ends](int32_t k) { return ends[k]; };
    const auto midpoint = [](int32_t) { return 0.5f; };
    colour = ValueAt<GradientRGB>(2, 0, at, smoothness, location, value, value, midpoint);
  } else if (n == 1) {
    colour = GetStopColour(stops[0], colours);
  } else {
    const int32_t i = FindSegment(colourStops_, at);
    if (i < 0) {
      colour = GetStopColour(stops[0], colours);
    } else {
      const auto location = [stops](int32_t k) { return stops[k].location; };
      const auto value = [stops, &colours](int32_t k) { return GetStopColour(stops[k], colours); };
      const auto stored = [stops](int32_t k) { return OwnColour(stops[k]); };
      const auto midpoint = [stops](int32_t k) { return stops[k].midpoint; };
      colour = ValueAt<GradientRGB>(n, i, at, smoothness, location, value, stored, midpoint);
    }
  }
  return GradientColour{colour.red, colour.green, colour.blue, opacity};
}

// ---- the ramp ----

ResultCode CTNGradient::RenderRamp(CImNav* navigator, int32_t reverse, int32_t keep_alpha) const {
  if (navigator == nullptr || navigator->IsValid() == 0) return kResultInvalidObject;
  const int32_t width = navigator->GetWidth();
  const int32_t height = navigator->GetHeight();
  if (width <= 0 || height <= 0) return kResultSuccess;
  // The colours depend on x alone, so one row is worked out and reused for every y. A return added
  // before MemFree would have to free it.
  auto* row = static_cast<uint32_t*>(MemAlloc(static_cast<uint32_t>(width) * 4u));
  if (row == nullptr) return kResultOutOfMemory;
  // Fetched once, so all columns use the same pair.
  const ColourState colours = GetGradientColourPair();
  for (int32_t x = 0; x < width; ++x) {
    const float t = width == 1 ? 0.0f : static_cast<float>(x) / static_cast<float>(width - 1);
    const GradientColour c = Evaluate(t, reverse, colours);
    row[x] = (Byte(c.opacity) << 24) | (Byte(c.red) << 16) | (Byte(c.green) << 8) | Byte(c.blue);
  }
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* pixels = navigator->GetRow(y);
    for (int32_t x = 0; x < width; ++x) {
      // Bit 2 of x and y changes every four pixels: (0, 0) and (4, 4) get the darker grey, (4, 0)
      // the lighter one.
      const uint32_t background = ((x ^ y) & 4) != 0 ? 0xFFF0F0F0u : 0xFFC0C0C0u;
      const uint32_t shown = OverBackground(row[x], background);
      // With keep_alpha the pixel's old alpha byte is put back over the opaque result.
      pixels[x] = keep_alpha != 0 ? (pixels[x] & 0xFF000000u) | (shown & 0xFFFFFFu) : shown;
    }
  }
  MemFree(row);
  return kResultSuccess;
}

// ---- lists ----

void ClearGradientList(vCArray<CTNGradient>& list) { list.Free(); }

ResultCode CopyGradientList(vCArray<CTNGradient>& list, const vCArray<CTNGradient>& other) {
  // Without this check Free would empty the source as well.
  if (&list == &other) return kResultSuccess;
  list.Free();
  if (other.count == 0) return kResultSuccess;
  const ResultCode sized = list.SetCount(other.count);
  if (sized != kResultSuccess) return sized;
  for (int32_t i = 0; i < other.count; ++i) {
    // Assign rather than the assignment operator, which drops the result. On a failure the whole
    // list is emptied, so no partial copy is left.
    const ResultCode copied = list.data[i].Assign(other.data[i]);
    if (copied != kResultSuccess) {
      list.Free();
      return copied;
    }
  }
  return kResultSuccess;
}
