#pragma once
// CTNGradient: the program's colour ramp, the one the fill tool paints with.
// A named run of colour stops and a separate run of opacity stops over the
// positions 0 to 1, each kept in ascending order of location (several stops
// may share one), and a smoothness that blends straight lines between the
// stops with a spline through them. A gradient is a plain value: the gradient
// manager, the gradient strip and the fill tool hold copies of it.
//
// A colour stop of kind 1 or 2 takes the foreground or background colour (the
// backbone's primary and secondary colour), so a change of either colour
// changes the gradient's colours without changing the gradient.
//
// Gradients are stored as tagged records, the same in the settings file, the
// painting file, the fill tool's settings and gradient files (chunks 100 to
// 103 around the records, gradient_records.cpp); Photoshop gradient files are
// converted by photoshop_gradients.h.
//
// Main thread only: the stop serial counter is a plain program-wide integer.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/colour_record.h"
#include "framework/core/dictionary.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImNav;
class vCStream;

// A colour stop. The fields' defaults are those a stop is set up with.
struct CTNGradientPoint {
  float location = 0.0f;
  // Where, within the segment that ends at this stop, the colour is half way
  // between the previous stop's and this one's.
  float midpoint = 0.5f;
  int32_t id = 0;        // identifies the stop while it is edited; not stored
  int32_t stopType = 0;  // 0 for every colour stop; not stored
  int32_t kind = 1;      // 0 its own colour, 1 the foreground colour, 2 the background colour
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
};

// An opacity stop.
struct CTNAlphaPoint {
  float location = 0.0f;
  float midpoint = 0.5f;
  int32_t id = 0;
  int32_t stopType = 1;  // 1 for every opacity stop; not stored
  float opacity = 1.0f;
};

enum : int32_t {
  kStopOwnColour = 0,
  kStopForeground = 1,
  kStopBackground = 2,
};

// The gradient's value at a position: colour and opacity 0..1, the colour not
// multiplied by the opacity.
struct GradientColour {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float opacity = 0.0f;
};

// Three channels of the evaluation.
struct GradientRGB {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
};

void InitColourStop(CTNGradientPoint& stop);
void InitOpacityStop(CTNAlphaPoint& stop);
// Each channel clamped to 0..1 (a channel that is not a number becomes 0).
void SetStopColour(CTNGradientPoint& stop, float red, float green, float blue);
void SetStopColour(CTNGradientPoint& stop, const GradientRGB& colour);
// The stop's colour as it paints: the foreground or the background colour of
// the pair for kinds 1 and 2 (clamped to 0..1), its own for any other kind.
GradientRGB GetStopColour(const CTNGradientPoint& stop, const ColourState& colours);
// The same with the backbone's colours.
GradientRGB GetStopColour(const CTNGradientPoint& stop);
// The backbone's colour pair (0xFF001187); black and black without a backbone.
ColourState GetGradientColourPair();
// The background colour of the pair as 0xAARRGGBB, each channel rounded.
uint32_t GetBackgroundColourARGB(const ColourState& colours);

// The key function of both stop stores: -1 when the new stop's location is
// above the stored one's, 0 when they are equal, 1 otherwise (also when
// either is not a number).
template <typename Stop>
int32_t CompareStopLocation(const void* key, const Stop* stored, uintptr_t /*context*/) {
  const float added = static_cast<const Stop*>(key)->location;
  if (added > stored->location) return -1;
  if (added == stored->location) return 0;
  return 1;
}

// 0.5 (2 P1 + (P2 - P0) s + (2 P0 - 5 P1 + 4 P2 - P3) s^2 + (-P0 + 3 P1 - 3 P2 + P3) s^3)
// per channel: P1 at s = 0, P2 at s = 1.
GradientRGB CatmullRom(const GradientRGB& p0, const GradientRGB& p1, const GradientRGB& p2, const GradientRGB& p3,
                       float s);
float CatmullRom(float p0, float p1, float p2, float p3, float s);

class CTNGradient : public vCBaseObject {
 public:
  CTNGradient();
  CTNGradient(const CTNGradient& other);
  CTNGradient& operator=(const CTNGradient& other);
  ~CTNGradient() = default;

  // Both stop stores emptied (their storage freed), smoothness 1.0, no name.
  void Clear();
  // A copy of the other's name, smoothness and stops. 5 when memory runs out
  // (the gradient is then cleared).
  ResultCode Assign(const CTNGradient& other);

  void SetName(const vCString& name) { name_ = name; }
  const vCString& GetName() const { return name_; }
  float GetSmoothness() const { return smoothness_; }
  // Clamped to 0..1.
  void SetSmoothness(float smoothness);

  int32_t GetColourStopCount() const { return colourStops_.count; }
  int32_t GetOpacityStopCount() const { return opacityStops_.count; }
  // The index is clamped into the stops; without stops the store's (null)
  // data pointer.
  const CTNGradientPoint* GetColourStopAt(int32_t index) const;
  const CTNAlphaPoint* GetOpacityStopAt(int32_t index) const;
  CTNGradientPoint* FindColourPoint(int32_t id);
  CTNAlphaPoint* FindAlphaPoint(int32_t id);
  // The colour stop with the id, else the opacity stop with it; null when
  // neither has it. The stop type word tells which.
  void* FindPoint(int32_t id);
  int32_t IndexOfColourPoint(int32_t id) const;
  int32_t IndexOfAlphaPoint(int32_t id) const;

  // A copy of the stop in location order (after the stops of its location
  // that it meets on the way): 0, or 5 when memory runs out.
  ResultCode AddColourStop(const CTNGradientPoint& stop);
  ResultCode AddOpacityStop(const CTNAlphaPoint& stop);
  // The same, the stop given a new id from the stop serial counter first.
  ResultCode InsertColourStop(CTNGradientPoint& stop);
  ResultCode InsertOpacityStop(CTNAlphaPoint& stop);
  // The stop of the id taken to the location (clamped to 0..1), keeping its
  // id and every other field: the add's result, or 2 when no stop has the id.
  ResultCode MoveColourStop(int32_t id, float location);
  ResultCode MoveOpacityStop(int32_t id, float location);
  // 0, or 2 when no stop has the id.
  ResultCode RemoveColourStop(int32_t id);
  ResultCode RemoveOpacityStop(int32_t id);
  // The colour stops in order get the ids 0, 1, 2, ..., the opacity stops the
  // ids after them; the serial counter then holds the number of stops.
  void RenumberStops();

  // The index of the last stop whose location is at most the key stop's
  // location, found by bisection; -1 before the first stop.
  int32_t FindColourSegment(const CTNGradientPoint& key) const;
  int32_t FindOpacitySegment(const CTNAlphaPoint& key) const;

  // The gradient at t (clamped to 0..1; reverse reads 1 - t). A gradient
  // without stops runs from the foreground to the background colour at full
  // opacity. The first form asks the backbone for the colour pair.
  GradientColour Evaluate(float t, int32_t reverse) const;
  GradientColour Evaluate(float t, int32_t reverse, const ColourState& colours) const;

  // The ramp across the navigator's width, composited over a checkerboard of
  // 4 x 4 squares (240 and 192 grey) in every row: column x is the gradient
  // at x / (width - 1), 0 for a width of 1. With keep_alpha only red, green
  // and blue are written. 8 for an invalid navigator, 5 without memory for a
  // row; the image is untouched then.
  ResultCode RenderRamp(CImNav* navigator, int32_t reverse, int32_t keep_alpha) const;

  // ---- the tagged records (gradient_records.cpp) ----
  // The records at the stream's position: the first failure.
  ResultCode WriteRecords(vCStream* stream) const;
  // The gradient replaced by the records of the next size bytes, the stream
  // left at their end. 16 when the stream holds fewer bytes (nothing
  // changed); 17 when the stops read differ from the counts the records
  // declare. The gradient is cleared first: callers that keep the old one on
  // a failure read into a copy.
  ResultCode ReadFromStream(vCStream* stream, int64_t size);
  // A whole gradient file from the stream's start: 6 without a stream, 16
  // when the header or version cannot be written, else the first failure.
  ResultCode WriteFile(vCStream* stream) const;
  // A gradient file from the stream's position. 0 with the gradient of its
  // (last) gradient chunk; 6 for a foreign header, or a gradient chunk before
  // the header or with a version other than 1; 16 for an unreadable header or
  // version; 17 for a file without a whole gradient chunk; the gradient
  // records' failures. The gradient is unchanged by every failure.
  ResultCode ReadFile(vCStream* stream);

 private:
  void SetUpStores();

  vCString name_;
  float smoothness_ = 1.0f;
  vCDictionary<CTNGradientPoint> colourStops_;
  vCDictionary<CTNAlphaPoint> opacityStops_;
};

// The program-wide stop serial counter: the next id a stop is given.
int32_t GetStopSerialCounter();
void SetStopSerialCounter(int32_t value);

// Destroys every gradient of the list and frees its storage.
void ClearGradientList(vCArray<CTNGradient>& list);
// The list made an element-by-element copy of the other: 0, or 5.
ResultCode CopyGradientList(vCArray<CTNGradient>& list, const vCArray<CTNGradient>& other);

// ---- the gradient records and files (gradient_records.cpp) ----

enum : uint32_t {
  kTagGradientName = 0xFF004384,
  kTagGradientSmoothness = 0xFF004385,
  kTagColourStopCount = 0xFF0043A0,
  kTagColourStop = 0xFF0043A1,
  kTagColourStopKind = 0xFF0043A2,
  kTagColourStopColour = 0xFF0043A3,
  kTagColourStopLocation = 0xFF0043A4,
  kTagColourStopMidpoint = 0xFF0043A5,
  kTagOpacityStopCount = 0xFF0043C0,
  kTagOpacityStop = 0xFF0043C1,
  kTagOpacityStopOpacity = 0xFF0043C2,
  kTagOpacityStopLocation = 0xFF0043C3,
  kTagOpacityStopMidpoint = 0xFF0043C4,
  // The chunks of a gradient file.
  kGradientFileHeaderTag = 100,
  kGradientFileVersionTag = 101,
  kGradientFilePreviewTag = 102,
  kGradientFileRecordsTag = 103,
};

// The most stops of each kind a record list may declare.
inline constexpr uint32_t kMaxGradientStops = 10000;
// The gradient file's header text and version, and its preview's size.
inline constexpr char16_t kGradientFileHeader[] = u"Tintora Gradient File";
inline constexpr int32_t kGradientFileVersion = 1;
inline constexpr int32_t kGradientPreviewWidth = 230;
inline constexpr int32_t kGradientPreviewHeight = 40;
// The name a name record without text gives.
inline constexpr char16_t kUnnamedGradient[] = u"Nuvo";

// The nested records of one stop: the first failure.
ResultCode WriteColourStopRecords(const CTNGradientPoint& stop, vCStream* stream);
ResultCode WriteOpacityStopRecords(const CTNAlphaPoint& stop, vCStream* stream);
// The stop filled from the records of the next size bytes; the stream left
// at their end. 16 when the stream holds fewer bytes.
ResultCode ReadColourStopRecords(CTNGradientPoint& stop, vCStream* stream, int64_t size);
ResultCode ReadOpacityStopRecords(CTNAlphaPoint& stop, vCStream* stream, int64_t size);

// The stream's chunks, from its position, hold a gradient file's header (its
// text trimmed, in any letter case); the stream is rewound either way.
bool IsGradientFile(vCStream* stream);
// The same as 1 or 0: the gradient collection's file check.
int32_t IsGradientFileCheck(vCStream* stream);
