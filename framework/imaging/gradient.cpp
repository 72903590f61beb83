/*
 * Keeps a list of colour points and turns it on demand into a table of 4,096 entries. Changes to
 * the points or modes only set out_of_date_; GetTable, LookupInterpolated and ColourAt call
 * RenderTable first when it is set. RenderTable walks the points, converts each with PointValue
 * and lets Fill write the stretch between neighbours through MixTowards, MixGrey or SplineValue.
 * Points arrive either as a whole record through Read, which replaces the list in one go, or
 * through the Load methods and ReadPoints, which merge them one at a time with AddPoint.
 */
#include "framework/imaging/gradient.h"

#include <cmath>
#include <cstring>

#include "framework/core/error_report.h"
#include "framework/core/stream.h"
#include "framework/core/resource_file.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// The grey-mode forms: alpha 255 with grey 0 and with grey 65535.
constexpr uint32_t kGreyBlack = 0xFF000000u;
constexpr uint32_t kGreyWhite = 0xFF00FFFFu;
constexpr int32_t kLastEntry = CGradient::kTableSize - 1;
// Multiplies a 0..255 fraction onto a 0..256 weight.
constexpr uint32_t kWeightScale = 8454401u;

inline int32_t Channel(uint32_t colour, int shift) { return static_cast<int32_t>((colour >> shift) & 0xFFu); }

// The table index of a position, rounded half to even and kept inside the
// table: positions beyond 1.0 are possible through AddPoint and Read.
int32_t EntryOf(float position) {
  // The range tests must stay ahead of the cast, since converting a float outside the range of
  // int32_t is undefined. 0.25 gives 1023.75 and so entry 1024, 0.5 gives 2047.5 and so entry
  // 2048, and 7.0 ends at 4095.
  const float scaled = std::nearbyint(position * 4095.0f);
  if (!(scaled > 0.0f)) return 0;  // also NaN
  if (scaled >= static_cast<float>(kLastEntry)) return kLastEntry;
  return static_cast<int32_t>(scaled);
}

// Moves a toward b by a weight of 0..256. With different RGB every channel
// moves by the truncated step; with the same RGB only alpha moves, rounded.
uint32_t MixTowards(uint32_t a, uint32_t b, uint32_t w) {
  if ((a & 0x00FFFFFFu) != (b & 0x00FFFFFFu)) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int32_t from = Channel(a, shift);
      const int32_t to = Channel(b, shift);
      // The step comes from the size of the difference, so rising and falling channels both stop
      // short on a's side: 255 to 0 at weight 129 steps 32895 >> 8 = 128 and gives 127. Weight 256
      // moves the whole difference and lands exactly on b.
      const int32_t step = static_cast<int32_t>((static_cast<uint32_t>(std::abs(to - from)) * w) >> 8);
      const int32_t value = to >= from ? from + step : from - step;
      result |= static_cast<uint32_t>(value) << shift;
    }
    return result;
  }
  const int32_t from = Channel(a, 24);
  const int32_t to = Channel(b, 24);
  const int32_t step = static_cast<int32_t>((static_cast<uint32_t>(std::abs(to - from)) * w + 127) >> 8);
  const int32_t alpha = to >= from ? from + step : from - step;
  return (a & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

// Grey-mode entries: alpha and grey each moved by a 16-bit fraction.
uint32_t MixGrey(uint32_t a, uint32_t b, int64_t f, int shift) {
  // 64 bits are needed: a grey difference of 65535 times a 16-bit fraction overflows int32_t. The
  // shift rounds a negative product down, so unlike in MixTowards a falling value leaves a at
  // once: 10 to 9 with f = 1 and shift 8 already gives 9.
  const int64_t a_alpha = a >> 24, b_alpha = b >> 24;
  const int64_t a_grey = a & 0xFFFFu, b_grey = b & 0xFFFFu;
  const int64_t alpha = a_alpha + (((b_alpha - a_alpha) * f) >> shift);
  const int64_t grey = a_grey + (((b_grey - a_grey) * f) >> shift);
  return (static_cast<uint32_t>(alpha) << 24) | static_cast<uint32_t>(grey);
}

// The Catmull-Rom segment from a to b with a repeated before it and n after it.
int32_t SplineValue(int32_t a, int32_t b, int32_t n, float t, int32_t maximum) {
  const float fa = static_cast<float>(a), fb = static_cast<float>(b), fn = static_cast<float>(n);
  const float value = 0.5f * (2.0f * fa + (fb - fa) * t + (-3.0f * fa + 4.0f * fb - fn) * t * t +
                              (2.0f * fa - 3.0f * fb + fn) * t * t * t);
  // The curve passes through a at t = 0 and b at t = 1 but can overshoot in between. With a = b =
  // 255 and n = 0 it reaches about 271 at t = 0.5, which would spill into the neighbouring channel
  // if it were not held at the maximum.
  const float rounded = std::nearbyint(value);
  if (!(rounded > 0.0f)) return 0;
  if (rounded >= static_cast<float>(maximum)) return maximum;
  return static_cast<int32_t>(rounded);
}

}  // namespace

CGradient::CGradient(uint32_t first_colour, uint32_t second_colour) {
  // RenderTable never writes the entry past the last one, so this is what makes it 0 for the blend
  // in LookupInterpolated. An unknown interpolation mode also shows these zeros until another mode
  // has filled the table.
  std::memset(table_, 0, sizeof(table_));
  points_.Add({first_colour, 0.0f});
  points_.Add({second_colour, 1.0f});
}

CGradient::~CGradient() { points_.Free(); }

CGradient* CGradient::NewByName(const vCString& name, vCStream* source, ResourceFileIndex* index) {
  CGradient* gradient = new CGradient(kOpaqueBlack, kOpaqueWhite);
  if (gradient == nullptr) return nullptr;
  // The loaded points merge into the black and white end points made above; without a point at
  // 1.0, AddPoint would refuse a first point at 0.5. A failed load releases the object here, so
  // the caller gets a fully loaded ramp or null.
  if (gradient->LoadByName(name, source, index) != kResultSuccess) {
    gradient->destroy(1);
    return nullptr;
  }
  return gradient;
}

ResultCode CGradient::LoadByName(const vCString& name, vCStream* source, ResourceFileIndex* index) {
  const ResourceSource chosen = ChooseResourceSource(source, index);
  if (chosen.stream == nullptr) return kResultBadParameter;
  // Must come before ReadPoints, which reads from wherever the chosen stream stands. When the
  // search fails the points are still untouched.
  const ResultCode code = LocateResourceByName(*this, kTypeTag, name, chosen);
  if (code != kResultSuccess) return code;
  return ReadPoints(chosen.stream);
}

ResultCode CGradient::LoadById(int32_t id, vCStream* source, ResourceFileIndex* index) {
  const ResourceSource chosen = ChooseResourceSource(source, index);
  if (chosen.stream == nullptr) return kResultBadParameter;
  const ResultCode code = LocateResourceById(*this, kTypeTag, id, chosen);
  if (code != kResultSuccess) return code;
  return ReadPoints(chosen.stream);
}

ResultCode CGradient::Read(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  int32_t tag = 0;
  ResultCode code = stream->ReadInt32(tag);
  if (code != kResultSuccess) return code;
  if (static_cast<uint32_t>(tag) != kTypeTag) return kResultBadParameter;
  int32_t version = 0;
  code = stream->ReadInt32(version);
  if (code != kResultSuccess) return code;
  if (version != kRecordVersion) return kResultBadParameter;
  uint32_t grey_mode = 0, interpolation = 0, count = 0;
  if ((code = stream->ReadUInt32(grey_mode)) != kResultSuccess) return code;
  if ((code = stream->ReadUInt32(interpolation)) != kResultSuccess) return code;
  if ((code = stream->ReadUInt32(count)) != kResultSuccess) return code;
  // The count comes from the file: it must not ask for more points than the
  // rest of the stream holds.
  const int64_t remaining = stream->GetLength() - stream->GetPosition();
  // A point takes 8 bytes, a float and a 32-bit colour. The product is formed in 64 bits because a
  // count such as 0xFFFFFFF0 times 8 would wrap in 32 bits and pass the test.
  if (static_cast<int64_t>(count) * 8 > remaining) return kResultFileReadWriteError;

  // Read into a list of its own, so that a damaged record leaves the ramp as
  // it was.
  vCArray<GradientPoint> points;
  // A count of 0 is valid: the list stays empty and the copy below empties the ramp.
  if (count > 0 && points.SetCount(static_cast<int32_t>(count)) != kResultSuccess) return kResultOutOfMemory;
  for (uint32_t i = 0; i < count; ++i) {
    GradientPoint& point = points.data[i];
    point = {kOpaqueBlack, 0.0f};
    int32_t colour = 0;
    if ((code = stream->ReadFloat(point.position)) != kResultSuccess) return code;
    if ((code = stream->ReadInt32(colour)) != kResultSuccess) return code;
    point.colour = static_cast<uint32_t>(colour);
  }
  // The modes and the flag change only after the copy has succeeded, so new modes are not paired
  // with old points.
  if ((code = CopyPairArray(points_, points)) != kResultSuccess) return code;
  grey_mode_ = static_cast<int32_t>(grey_mode);
  interpolation_ = static_cast<int32_t>(interpolation);
  out_of_date_ = 1;
  return kResultSuccess;
}

ResultCode CGradient::Write(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code;
  if ((code = stream->WriteInt32(static_cast<int32_t>(kTypeTag))) != kResultSuccess) return code;
  if ((code = stream->WriteInt32(kRecordVersion)) != kResultSuccess) return code;
  // The modes go out as unsigned words and Read casts them back, so kInterpolationSmooth, -1,
  // survives as 0xFFFFFFFF. The table is not stored, as it can be rebuilt from these fields.
  if ((code = stream->WriteUInt32(static_cast<uint32_t>(grey_mode_))) != kResultSuccess) return code;
  if ((code = stream->WriteUInt32(static_cast<uint32_t>(interpolation_))) != kResultSuccess) return code;
  if ((code = stream->WriteUInt32(static_cast<uint32_t>(points_.count))) != kResultSuccess) return code;
  for (int32_t i = 0; i < points_.count; ++i) {
    if ((code = stream->WriteFloat(points_.data[i].position)) != kResultSuccess) return code;
    if ((code = stream->WriteInt32(static_cast<int32_t>(points_.data[i].colour))) != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode CGradient::ReadPoints(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  uint32_t count = 0;
  ResultCode code = stream->ReadUInt32(count);
  if (code != kResultSuccess) {
    // The report carries kResultResourceReadError, while the caller receives the stream's own
    // code.
    ReportError(kResultResourceReadError, vCString(u"Error reading number of gradient items."));
    return code;
  }
  // Every point is read from the stream, so a count larger than the data ends
  // at the first read past the end.
  for (uint32_t i = 0; i < count; ++i) {
    // Colour comes before position here, the reverse of the order in Read and Write.
    uint32_t colour = 0;
    float position = 0.0f;
    if ((code = stream->ReadUInt32(colour)) != kResultSuccess) {
      ReportError(kResultResourceReadError, vCString(u"Error reading gradient point colour."));
      return code;
    }
    if ((code = stream->ReadFloat(position)) != kResultSuccess) {
      ReportError(kResultResourceReadError, vCString(u"Error reading gradient position."));
      return code;
    }
    // No stream code exists for a refused point, so this failure returns the reported code itself.
    if (AddPoint(colour, position) == -1) {
      ReportError(kResultResourceReadError, vCString(u"Error adding gradient point."));
      return kResultResourceReadError;
    }
  }
  return kResultSuccess;
}

int32_t CGradient::AddPoint(uint32_t colour, float position) {
  // Set before the outcome is known, so a refused point also costs a rebuild.
  out_of_date_ = 1;
  const GradientPoint point = {colour, position};
  // A ramp emptied by a record of no points takes its first point as it comes.
  if (points_.count == 0 && (position == 0.0f || (position >= 1.0f && position < 2.0f))) {
    return points_.Add(point) == kResultSuccess ? 0 : -1;
  }
  if (position == 0.0f) {
    points_.data[0] = point;
    return 0;
  }
  // The point keeps the position it was given, for example 1.5; EntryOf later maps it to the last
  // entry.
  if (position >= 1.0f && position < 2.0f) {
    points_.data[points_.count - 1] = point;
    return points_.count - 1;
  }
  for (int32_t i = 0; i < points_.count; ++i) {
    if (points_.data[i].position == position) {
      points_.data[i] = point;
      return i;
    }
    // Inserting before the first point beyond keeps a rising list rising. Adding 0.4 to 0.0, 0.25,
    // 0.5, 1.0 stops at 0.5 and answers 2. A NaN position matches neither test and ends at -1.
    if (points_.data[i].position > position) {
      return points_.InsertAt(i, point) == kResultSuccess ? i : -1;
    }
  }
  return -1;
}

uint32_t CGradient::SetPointColour(int32_t index, uint32_t colour) {
  // An index can only be clamped into a list that has an element, so the empty ramp is answered
  // first and the table is not marked.
  if (points_.count == 0) return colour;
  points_.ElementAt(index).colour = colour;
  out_of_date_ = 1;
  return colour;
}

GradientPoint CGradient::GetPoint(int32_t index) const {
  if (points_.count == 0) return {kOpaqueBlack, 0.0f};
  return points_.ElementAt(index);
}

void CGradient::SetGreyMode(int32_t grey_mode) {
  // Any value other than 0 selects grey mode. Entries have a different layout in the two modes, so
  // the old table cannot be kept.
  grey_mode_ = grey_mode;
  out_of_date_ = 1;
}

void CGradient::SetInterpolation(int32_t mode) {
  interpolation_ = mode;
  out_of_date_ = 1;
}

const uint32_t* CGradient::GetTable() {
  if (out_of_date_ != 0) RenderTable();
  // The pointer leads into the object, so it is valid only while the ramp lives. After a change it
  // shows the old entries until the next rebuild, which overwrites them in place.
  return table_;
}

void CGradient::LookupInterpolated(uint32_t& out, int32_t x) {
  if (out_of_date_ != 0) RenderTable();
  if (x < 0) x = 0;
  // The entry past the last one may take part in a blend; nothing beyond it.
  if (x > (kLastEntry << 8) + 255) x = (kLastEntry << 8) + 255;
  const uint32_t a = table_[x >> 8];
  const uint32_t b = table_[(x >> 8) + 1];
  // Of the 20 bits left after clamping, the upper 12 are the index and the low 8 the fraction.
  const uint32_t f = static_cast<uint32_t>(x) & 0xFFu;
  if (grey_mode_ != 0) {
    out = MixGrey(a, b, f, 8);
  } else {
    // Fractions up to 127 keep their value as weights and 128 to 255 go up by one, so 255 becomes
    // 256 and takes b entirely. Grey mode blends by f / 256 and stops just short of b.
    out = MixTowards(a, b, (f * kWeightScale) >> 23);
  }
}

void CGradient::ColourAt(uint32_t& out, int32_t y, int32_t length) {
  if (out_of_date_ != 0) RenderTable();
  if (length <= 0) {
    out = table_[0];
    return;
  }
  if (length > 2047) {
    // 0xFFF00 is 4095 * 256, so y == length lands on the last entry with fraction 0. For y = 2048
    // and length 4096 x is 524160: entry 2047, fraction 128.
    const int64_t x = static_cast<int64_t>(y) * 0xFFF00 / length;
    LookupInterpolated(out, x < 0 ? 0 : (x > INT32_MAX ? INT32_MAX : static_cast<int32_t>(x)));
    return;
  }
  int64_t entry = static_cast<int64_t>(y) * 4096 / length;
  if (entry < 0) entry = 0;
  if (entry > kLastEntry) entry = kLastEntry;
  out = table_[entry];
}

// The integer mean of red, green and blue times 257 stretches 0..255 onto 0..65535. Opaque red has
// the mean 85, grey 21845, and becomes 0xFF005555.
uint32_t CGradient::PointValue(const GradientPoint& point) const {
  if (grey_mode_ == 0) return point.colour;
  const uint32_t grey = ((static_cast<uint32_t>(Channel(point.colour, 16)) + static_cast<uint32_t>(Channel(point.colour, 8)) +
                          static_cast<uint32_t>(Channel(point.colour, 0))) /
                         3) *
                        257;
  return (point.colour & 0xFF000000u) | grey;
}

// Writes count entries from start, entry k standing at k / count of the way. The entry at start +
// count is left to the next stretch or to RenderTable, which must keep that index within the
// table. Only the spline uses after, the value of the point following to.
void CGradient::Fill(int32_t start, int32_t count, uint32_t from, uint32_t to, uint32_t after) {
  if (count <= 0) return;
  uint32_t* entry = table_ + start;
  if (interpolation_ == kInterpolationSpline) {
    for (int32_t k = 0; k < count; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(count);
      if (grey_mode_ != 0) {
        const int32_t alpha = SplineValue(Channel(from, 24), Channel(to, 24), Channel(after, 24), t, 255);
        const int32_t grey = SplineValue(static_cast<int32_t>(from & 0xFFFFu), static_cast<int32_t>(to & 0xFFFFu),
                                         static_cast<int32_t>(after & 0xFFFFu), t, 65535);
        entry[k] = (static_cast<uint32_t>(alpha) << 24) | static_cast<uint32_t>(grey);
      } else {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          value |= static_cast<uint32_t>(SplineValue(Channel(from, shift), Channel(to, shift), Channel(after, shift), t, 255))
                   << shift;
        }
        entry[k] = value;
      }
    }
    return;
  }
  // In any other mode the entries keep what an earlier rebuild left in them.
  if (interpolation_ != kInterpolationLinear && interpolation_ != kInterpolationSmooth) return;
  const bool smooth = interpolation_ == kInterpolationSmooth;
  for (int32_t k = 0; k < count; ++k) {
    if (grey_mode_ != 0) {
      uint32_t f = static_cast<uint32_t>((k * 65536) / count) & 0xFFFFu;
      // The smooth curve 3t² - 2t³ in 16-bit fixed point, with 0x18000 standing for 1.5. The
      // product still fits in 32 bits at f = 65535, and f = 0x8000 maps to itself.
      if (smooth) f = (((f * f) >> 16) * (0x18000u - f)) >> 15;
      entry[k] = MixGrey(from, to, f, 16);
    } else {
      const uint32_t fraction = static_cast<uint32_t>((k * 256) / count) & 0xFFu;
      uint32_t w;
      if (smooth) {
        const uint32_t s = fraction * 257;
        // The same curve on a fraction widened to 0..65535, brought back to 0..255 and then to a
        // weight. Fraction 64 gives s = 16448 and weight 40, so black to white reaches 255 * 40 >>
        // 8 = 39 there.
        w = (((((s * s) >> 16) * (0x18000u - s) * 2) >> 24) * kWeightScale) >> 23;
      } else {
        w = (fraction * kWeightScale) >> 23;
      }
      entry[k] = MixTowards(from, to, w);
    }
  }
}

void CGradient::RenderTable() {
  out_of_date_ = 0;
  const uint32_t black = grey_mode_ != 0 ? kGreyBlack : kOpaqueBlack;
  const uint32_t white = grey_mode_ != 0 ? kGreyWhite : kOpaqueWhite;
  // The ramp is taken to start from black at entry 0, which shows when the first point lies later.
  // With no points at all, the whole table runs from black to white.
  uint32_t previous = black;
  int32_t start = 0;
  const int32_t n = points_.count;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t current = PointValue(points_.data[i]);
    const uint32_t next = i + 1 < n ? PointValue(points_.data[i + 1]) : current;
    const int32_t end = EntryOf(points_.data[i].position);
    // Two points on the same entry leave nothing to fill and make a hard edge. A point stored out
    // of order moves start back, so the next stretch overwrites entries: 0.75, 0.25, 1.0 fills 0
    // to 3070 and then 1024 to 4094.
    if (start < end) Fill(start, end - start, previous, current, next);
    if (i == n - 1) {
      if (end >= kLastEntry) {
        table_[kLastEntry] = current;
        return;
      }
    }
    previous = current;
    start = end;
  }
  // The last point lies before the end: the ramp runs on from it to white,
  // and the last entry is the white it runs to.
  Fill(start, kLastEntry - start, previous, white, white);
  table_[kLastEntry] = white;
}
