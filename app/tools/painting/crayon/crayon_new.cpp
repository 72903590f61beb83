// The crayon: its profile table, the head at the stroke's start, the pick-up
// of each bristle, the wedge and the deposit of each cell.
#include "app/tools/painting/crayon/crayon_new.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_mixing.h"
#include "app/tools/base/brush_head.h"
#include "app/tools/base/end_shape.h"
#include "app/tools/base/settings_block.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "framework/core/stream.h"
#include "framework/imaging/procedural_noise.h"

namespace {

// Turns pen samples into waxy deposits in two stages. ResetBrushHead and ApplyPressureModulation
// first fix the state of the stroke and of the segment in members: softness, bristle profile,
// angles, wedge ends, stick colour and seed. PathDab then refreshes the bristles from the surface,
// and PaintDab reads that state to paint one cell, shaping its strength with EdgeProfile, the
// noise and the paper grain. PaintDab assigns no member itself, so workers can share one crayon.
// ResetBrushHead has to run before a stroke's first ApplyPressureModulation, which reads the wedge
// marker it sets.
constexpr int32_t kToolCrayonId = 4902;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr int32_t kCleanStickChoices = 2;
constexpr int32_t kCleanStickList = 150130;

// The negated test also sends NaN to 0, which v < 0 would let through.
float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

// The result lies in 0 to 2 pi: (0, 1) gives pi, (1, 0) gives pi / 2 and (-1, 0) gives 3 pi / 2.
// It jumps where d.x changes sign at negative d.y, so two angles need unwrapping before they are
// interpolated.
float DirectionAngle(Vec2 d) { return kPi - std::atan2(d.x, d.y); }

// The colour with its alpha scaled by factor / 256.
uint32_t ScaledAlpha(uint32_t colour, uint32_t factor) {
  // The shift leaves room for the product: a factor of 256 keeps an opaque alpha and is the
  // largest that fits 32 bits. Alpha 255 with factor 181 becomes 180.
  return (colour & 0x00FFFFFFu) | ((((colour >> 8) * factor) >> 24) << 24);
}

// Falls from 34 at fineness 0 through 11.5 at 0.5 to 4 at 1.
float TextureStep(float fineness) { return (1.0f - fineness) * (1.0f - fineness) * 30.0f + 4.0f; }

// A 32-bit mix of the words (the finaliser of MurmurHash3).
uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

}  // namespace

CCrayonNew::CCrayonNew() {
  toolId = kToolCrayonId;
  FillNoiseTables();
}

void CCrayonNew::ResetDefaults() {
  softnessSetting = 0.5f;
  // A marker no real size equals, so the next ApplyPressureModulation rebuilds bristleOffsets.
  profileSize = -1.0f;
  cleanStick = 0;
  texture = 0.0f;
  textureFineness = 0.5f;
  CToolBase::ResetDefaults();
}

ResultCode CCrayonNew::InitModulationRows() {
  // Softness is not in this default row, though ApplyPressureModulation looks it up there;
  // softnessSetting is its starting value.
  const ModulationEntry pressure[] = {{kPropertyToolSize, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyToolSize, 1.0f}, {kPropertyCrayonSoftness, 0.0f}};
  const ModulationEntry tilt[] = {{kPropertyCrayonTilt, 1.0f}, {kPropertyCrayonSoftness, 0.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 2);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, tilt, 2);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, nullptr, 0);
  return code;
}

// Has to run once per segment, before its cells are painted: each call moves lastWedge on, so a
// second call would lose the wedge at the segment's start.
void CCrayonNew::ApplyPressureModulation() {
  const float p = Clamp01((currentState.point.pressure + previousState.point.pressure) / 2.0f);
  float z = size;
  softness = softnessSetting;
  const float a = LookupModulation(kModulationPressure, kPropertyCrayonSoftness);
  if (a > kNoModulation) softness = softnessSetting * ModulatedValue(p, a);
  const float b = LookupModulation(kModulationPressure, kPropertyToolSize);
  if (b > kNoModulation) z *= ModulatedValue(p, b);
  wedge = 0.0f;
  const float e = LookupModulation(kModulationTilt, kPropertyCrayonTilt);
  if (e > kNoModulation) {
    // The wedge is full while the mean tilt is 0.5 or less and fades to none at 1. Two tilts of
    // 0.4 give -0.2, clamped to 0, so wedge = e. A negative e survives here and moves the peak to
    // the other side in EdgeProfile.
    const float m = std::clamp(currentState.point.tilt + previousState.point.tilt - 1.0f, 0.0f, 1.0f);
    wedge = (1.0f - m) * e;
  }
  // The profile depends on the size alone, so it is kept until the modulated size changes.
  if (z != profileSize) {
    profileSize = z;
    const float k = std::min(z, 1.0f) * 0.12f + 0.84f;
    for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
      const float u = static_cast<float>(i - 60) / 60.0f * 0.95f;
      // A parabola over the bristles: 0.9025 at index 60, down to 0 at indices 0 and 120. PathDab
      // uses it to refill the middle of the stick faster than its edges.
      const float first = 0.9025f - u * u;
      const float second = 1.0f - 0.95f * first / ((1.0f / k - 2.0f) * (1.0f - first) + 1.0f);
      bristleOffsets[i] = Vec2{first, second};
    }
  }
  directionAngle = DirectionAngle(currentState.direction);
  previousDirectionAngle = DirectionAngle(previousState.direction);
  // Brings the two angles within pi of each other so that EdgeProfile turns the short way. With
  // 0.1 now and 6.2 before, the current angle becomes 6.38 and the turn is 0.18 instead of -6.1.
  // At most one of the two lines applies.
  if (directionAngle - previousDirectionAngle > kPi) previousDirectionAngle += kTwoPi;
  if (previousDirectionAngle - directionAngle > kPi) directionAngle += kTwoPi;

  // The wedge runs from the last segment's to this one's along the segment.
  const float w = std::fabs(wedge);
  // A magnitude is never negative, so -2 can't be mistaken for a wedge; the first segment then has
  // the same wedge at both ends.
  wedgeFrom = lastWedge == -2.0f ? w : lastWedge;
  wedgeTo = w;
  lastWedge = w;

  GetCurrentColourARGB(&dabColour_);
  dabPaint_ = std::clamp(RoundToEven(255.0f * GetPaintParameter()), 0, 255);
  const int32_t proxy = canvas != nullptr && canvas->GetModeWord() != 0 ? 1 : 0;
  // Each stroke count shifts the noise sideways by 1000, so strokes don't repeat one pattern. A
  // canvas with a nonzero mode word gets no shift.
  textureOffset_ = proxy != 0 ? 0.0f : 1000.0f * static_cast<float>(strokeCount);
  // The turbulence keeps the octave count of the last scale it saw; seeing
  // this stroke's scale here leaves the workers nothing to write.
  if (texture > 0.0f) (void)NoiseTurbulence(0.0f, 0.0f, TextureStep(textureFineness));
}

// Pressure adds up to a quarter on top of any size modulation: with size 0.4 and no modulation the
// result is 2.5 + 29 x 0.8 = 25.7 at no pressure and 31.5 at full. The clamped p keeps the square
// root's argument from going negative.
float CCrayonNew::GetSizeInPixels(const StrokeSample* sample) {
  const float p = Clamp01(sample->pressure);
  float c = size;
  const float a = LookupModulation(kModulationPressure, kPropertyToolSize);
  if (a > kNoModulation) c *= ModulatedValue(sample->pressure, a);
  return 2.5f + 72.5f * c * (40.0f + 10.0f * (1.0f - std::sqrt(1.0f - p * p))) / 50.0f;
}

void CCrayonNew::ResetBrushHead() {
  uint32_t c = 0;
  GetCurrentColourARGB(&c);
  const int32_t d = std::clamp(RoundToEven(255.0f * GetPaintParameter()), 0, 255);
  for (BrushHeadEntry& entry : currentState.brushHead) {
    CPixel mixed = 0;
    // The head is not wiped between strokes: the old bristle colour still goes into the mix, with
    // its alpha cut to 181 / 256.
    MixPaintColours(&mixed, c, ScaledAlpha(entry.colour, 181));
    entry.colour = mixed;
    entry.wordB = static_cast<uint32_t>(StepToward8(static_cast<int32_t>(entry.wordB & 0xFF), d, 180));
    entry.wordA = static_cast<uint32_t>(StepToward8(static_cast<int32_t>(entry.wordA & 0xFF), 230 + ((25 * d) >> 8), 180));
    entry.value = 0;
    entry.gloss = 0;
    entry.metal = 0;
  }
  // Each stroke starts its wedge afresh and scatters by its own seed.
  lastWedge = -2.0f;
  // Mix turns 0 into 0, so the added constant keeps a zero random.w from dropping out of the seed.
  strokeSeed_ = Mix(random.z ^ Mix(random.w + 0x9E3779B9u));
}

// Picks up surface colour first and then refills from the stick, so the refill also covers what
// was just picked up. A null sample leaves the bristle as it was, without a refill.
void CCrayonNew::PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) {
  if (sampled == nullptr) return;
  const float p = currentState.point.pressure;
  // The first segment picks up more: at pressure 0.5 k is 100 there and 64 later.
  const int32_t k = std::clamp(RoundToEven(p * (SegmentKind == kSegmentFirst ? 200.0f : 128.0f)), 0, 255);
  const float p5 = p * p * p * p * p;
  // The fifth power makes the refill matter only under a firm hand: at index 60 it is 230 at full
  // pressure but 7 at half. The floor of 3 keeps some stick colour coming at any pressure.
  const int32_t a = std::clamp(RoundToEven(255.0f * p5 * bristleOffsets[index].x), 3, 255);
  CPixel picked = 0;
  MixPaintColours(&picked, entry->colour, ScaledAlpha(sampled->colour, static_cast<uint32_t>(k + 1)));
  CPixel refilled = 0;
  MixPaintColours(&refilled, picked, ScaledAlpha(dabColour_, static_cast<uint32_t>(a + 1)));
  entry->colour = refilled;
  entry->wordB = static_cast<uint32_t>(StepToward8(static_cast<int32_t>(entry->wordB & 0xFF), dabPaint_, a + 1));
  entry->wordA = static_cast<uint32_t>(StepToward8(static_cast<int32_t>(entry->wordA & 0xFF), 230, a + 1));
}

// Blends a symmetric parabola with a lopsided triangle as the wedge grows. The result is a
// strength for PaintDab, before end shape and texture.
float CCrayonNew::EdgeProfile(float f, float x) const {
  const float wf = (wedgeTo - wedgeFrom) * f + wedgeFrom;
  const float s = std::sin(currentState.point.azimuth * kTwoPi -
                           (f * (directionAngle - previousDirectionAngle) + previousDirectionAngle));
  float l = x;
  float h = 1.0f;
  // With this pen data the lean counts by its angle to the path: h is 1 when the pen leans square
  // to it and 0 along it, and the sign of s picks the side that carries the peak.
  if (currentState.point.penData == 1) {
    l = s > 0.0f ? x : 1.0f - x;
    h = std::fabs(s);
  }
  // The triangle rises from 0 to 1 at o and falls back to 0 at the far edge.
  const float o = wedge < 0.0f ? 0.95f : 0.05f;
  float r = 0.0f;
  if (l > 0.0f && l <= o)
    r = l / o;
  else if (l > o && l < 1.0f)
    r = 1.0f - (l - o) / (1.0f - o);
  const float t = 0.9025f - ((l - 0.5f) * 1.9f) * ((l - 0.5f) * 1.9f);
  const float d = h * wf;
  // The blend starts from 0 at d = 0.05, so there is no jump, and reaches the pure triangle at d =
  // 1. At l = 0.05 the strength thereby grows from 0.17 to 1.
  if (d <= 0.05f) return t;
  return t + (d - 0.05f) * 1.0526316f * (r - t);
}

void CCrayonNew::PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) {
  const float f = coordinates->x;
  const float x = coordinates->y;
  float e = EdgeProfile(f, x);
  CPaintCell head{};
  SampleBrushHeadCell(this, f, &head, bristleOrder != 0 ? 1.0f - x : x, width);
  e = EndShapeOf(SegmentKind, f, x).Cut(e);

  if (texture > 0.0f) {
    const float g = TextureStep(textureFineness);
    // Measured from the stroke's start, so the noise runs on across segment borders without a
    // seam.
    const float tx = (segmentLength * f + strokeLength) * g;
    const float ty = (x - 0.5f) * 2.0f * width * g + textureOffset_;
    const float t = 0.8f * NoiseTurbulence(tx, ty, g);
    // Moves e toward e times the brightened noise, by 0.3 just above texture 0 and by 0.8 at 1.
    // With t = 0.4 the noise factor is 0.667; at texture 0.4 the weight is 0.5, so e drops to
    // 0.833 e.
    e = e + (t / (1.0f - (1.0f - t) * 0.6666666f) * e - e) * (texture * 0.5f + 0.3f);
  }

  const int32_t amountA = std::max(0, RoundToEven(static_cast<float>(coverage) * static_cast<float>(head.colour >> 24) * e));
  const int32_t n = RoundToEven(256.0f * f);
  const int32_t lo = StepToward8(previousState.grainMinimum, currentState.grainMinimum, n);
  const int32_t hi = StepToward8(previousState.grainMaximum, currentState.grainMaximum, n);
  const int32_t g = std::max(std::min(grain, hi), lo);
  const float pa = previousState.point.pressure;
  const float pf = pa + (currentState.point.pressure - pa) * f;
  const float v = pf * pf;
  // Low grain gives a large dd and so less colour. Flat paper has no range to divide by and takes
  // a fixed -0.05.
  const float dd = hi == lo ? -0.05f : v / 3.0f + 0.4f - static_cast<float>(g - lo + 3) / static_cast<float>(hi - lo);
  const float wipe = std::min(0.8f * v * e, 1.0f);
  const float s = (1.0f - softness) * 0.2f + 0.2f * v;
  float amount = 0.0f;
  // At softness 1 and no pressure s is 0, and the division below must not run.
  if (s > 0.0f) {
    const float z = std::max(0.0f, s - (dd - wipe));
    // With pressure 0.5, softness 0.5, e = 0.9, an opaque head, coverage 256 and grain from 0 to
    // 100, s is 0.15 and wipe 0.18. Grain 0 has dd = 0.453, so z is 0 and nothing is laid; grain
    // 97 has dd = -0.517 and reaches the cap of 242.5.
    amount = std::min(static_cast<float>(amountA >> 8) * v * z / s, softness * 25.0f + 230.0f);
  }
  const int32_t alpha = std::clamp(RoundToEven(amount), 0, 255);
  if (alpha > 0) {
    const uint32_t colour = (head.colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
    if (cleanStick == 0) {
      ApplyPaintToCell(cell, colour, head.GetGlossValue(), head.metal);
    } else {
      // The scatter of the clean stick: a number of the stroke and the
      // cell's place in its segment, the same whichever band paints it.
      const uint32_t place = Mix(std::bit_cast<uint32_t>(f) ^ Mix(std::bit_cast<uint32_t>(x) + static_cast<uint32_t>(segmentCount)));
      // Sixteen bits used as a fraction of 65536, so an alpha of 255 scatters to 254 at most.
      const uint32_t r = Mix(strokeSeed_ ^ place) & 0xFFFFu;
      cell->ApplyPaint(colour, static_cast<uint8_t>((static_cast<uint32_t>(alpha) * r) >> 16),
                       static_cast<uint8_t>((uint32_t{head.metal} * r) >> 16));
    }
    cell->SetFlag(0);
  }
  // Runs even where no colour was laid: the stroke presses down existing paint in the hollows too.
  // A wipe of 0.72 takes a height of 500 to 140.
  const int32_t height = cell->height;
  cell->height = static_cast<uint16_t>(std::clamp(height - RoundToEven(height * wipe), 0, 0xFFFF));
}

// ---- properties ----

namespace {

// Tool size is missing here because SetProperty passes it to SetSize.
constexpr ToolFieldRow<CCrayonNew> kCrayonFields[] = {
    {kPropertyCrayonCleanStick, nullptr, &CCrayonNew::cleanStick},
    {kPropertyCrayonSoftness, &CCrayonNew::softnessSetting},
    {kPropertyCrayonTexture, &CCrayonNew::texture},
    {kPropertyCrayonFineness, &CCrayonNew::textureFineness},
};

using CrayonField = SettingsFieldRow<CCrayonNew>;
// The order is the stored layout, so moving a row changes how existing blocks read. A block may
// stop before a kNewGroup row: 4 bytes hold softness alone, 8 add cleanStick, and 16 add both
// texture fields.
constexpr CrayonField kCrayonSettings[] = {
    CrayonField::Fraction(&CCrayonNew::softnessSetting),
    CrayonField::Switch(&CCrayonNew::cleanStick, kNewGroup),
    CrayonField::Fraction(&CCrayonNew::texture, kNewGroup),
    CrayonField::Fraction(&CCrayonNew::textureFineness),
};

}  // namespace

ResultCode CCrayonNew::ListProperties(ToolPropertyList* list) {
  ResultCode code = AddToolProperty(list, kPropertyCrayonCleanStick, kToolPropertyListedChoice, kCleanStickChoices,
                                    kCleanStickList);
  const struct {
    uint32_t id;
    int32_t kind;
  } entries[] = {
      {kPropertyPressure, kToolPropertySlider},       {kPropertyCrayonSoftness, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},   {kPropertyCrayonTexture, kToolPropertySlider},
      {kPropertyCrayonFineness, kToolPropertySlider}, {kPropertyToolSize, kToolPropertySize},
  };
  for (const auto& entry : entries) {
    if (code != kResultSuccess) break;
    code = AddToolProperty(list, entry.id, entry.kind);
  }
  return code;
}

// An unknown id is ignored and still reports success; only SetSize can return another result.
ResultCode CCrayonNew::SetProperty(uint32_t id, float value) {
  if (id == kPropertyToolSize) return SetSize(value);
  (void)SetToolField(this, kCrayonFields, id, value);
  return kResultSuccess;
}

float CCrayonNew::GetProperty(uint32_t id) { return GetToolField(this, kCrayonFields, id); }

// ---- the settings block ----

ResultCode CCrayonNew::WriteToolSettings(vCStream* stream) {
  return WriteSettingsFields(stream, this, kCrayonSettings);
}

ResultCode CCrayonNew::ReadToolSettings(vCStream* stream, int64_t length) {
  return ReadSettingsFields(stream, length, this, kCrayonSettings);
}
