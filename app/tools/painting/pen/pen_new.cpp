// The pen: its width, the bristle table, the ink in the head and its
// re-inking, and the deposit of each cell.
#include "app/tools/painting/pen/pen_new.h"

#include <algorithm>
#include <cmath>

#include "app/cells/paint_mixing.h"
#include "app/tools/base/brush_head.h"
#include "app/tools/base/end_shape.h"
#include "app/tools/base/settings_block.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "framework/core/colour_space.h"
#include "framework/core/stream.h"

namespace {

// Turns stroke samples into a line width and into the ink that lands on a paint cell.
// ApplyPressureModulation settles the wetness and thinning in force and rebuilds the bristle table
// when they change, and GetSizeInPixels reads that thinning. ResetBrushHead loads the ink, PathDab
// dirties and re-inks one bristle at a time, and PaintDab combines head, load and paper grain into
// a deposit. The effective values are shared state, so the modulation step has to run before the
// deposit steps can follow a changed setting.
constexpr int32_t kToolPenId = 4904;
constexpr float kMaxWidth = 50.0f;
constexpr float kLeastWidth = 2.5f;
// The most alpha one deposit lays; opaque ink is scaled up to reach 255.
constexpr float kMostDeposit = 210.0f;

float Clamp01(float v) {
  // The negated test also sends NaN to 0.
  if (!(v >= 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

// Bends 0..1 with both ends fixed: 0.5 comes out as b, and b = 0.5 changes nothing. b must not be
// 0.
float Bias(float t, float b) { return t / ((1.0f / b - 2.0f) * (1.0f - t) + 1.0f); }

uint32_t AlphaOf(uint32_t colour) { return colour >> 24; }

// The colour with its alpha scaled by factor / 256: the top byte of
// (colour >> 8) x factor.
uint32_t ScaledAlpha(uint32_t colour, uint32_t factor) {
  // A factor of 256 keeps the alpha, and a larger one can overflow the 32-bit product. Alpha 255
  // with factor 128 gives 127.
  return (colour & 0x00FFFFFFu) | ((((colour >> 8) * factor) >> 24) << 24);
}

uint32_t Channel(uint32_t colour, int32_t shift) { return (colour >> shift) & 0xFFu; }

}  // namespace

CPenNew::CPenNew() { toolId = kToolPenId; }

void CPenNew::ResetDefaults() {
  wetness = 0.5f;
  pressureThinning = 0.5f;
  opaqueInk = 0;
  CToolBase::ResetDefaults();
}

ResultCode CPenNew::InitModulationRows() {
  const ModulationEntry pressure[] = {{kPropertyPenWetness, 0.0f}};
  const ModulationEntry wheel[] = {
      {kPropertyToolSize, 1.0f}, {kPropertyPenThinning, 0.0f}, {kPropertyPenWetness, 0.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 3);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, nullptr, 0);
  return code;
}

void CPenNew::ApplyPressureModulation() {
  const float p = Clamp01((currentState.point.pressure + previousState.point.pressure) / 2.0f);
  const float thinningBefore = thinningInForce;
  const float wetnessBefore = effectiveWetness;
  thinningInForce = pressureThinning;
  effectiveWetness = wetness;
  const float a = LookupModulation(kModulationPressure, kPropertyPenWetness);
  if (a > kNoModulation) effectiveWetness = wetness * ModulatedValue(p, a);
  const bool wheelMoved = currentState.point.wheel != previousState.point.wheel &&
                          LookupModulation(kModulationWheel, kPropertyToolSize) > kNoModulation;
  // Unchanged settings skip the rebuild. A wheel move counts because the opaque ink's table also
  // depends on size.
  if (wheelMoved || thinningInForce != thinningBefore || effectiveWetness != wetnessBefore) RebuildBrush();
  dabPaint_ = std::clamp(RoundToEven(GetPaintParameter() * 255.0f), 0, 255);
}

float CPenNew::GetSizeInPixels(const StrokeSample* sample) {
  const float pressure = Clamp01(sample->pressure);
  float s = size;
  const float a = LookupModulation(kModulationPressure, kPropertyToolSize);
  if (a > kNoModulation) s *= ModulatedValue(sample->pressure, a);
  // Thinning follows a quarter circle, full at pressure 0 and gone at 1. Size 0.5, thinning 0.5
  // and pressure 0.6 give 50 x 0.51 x (1 - 0.5 x 0.8) = 15.3.
  const float width =
      kMaxWidth * (s + 0.01f) * (1.0f - thinningInForce * std::sqrt(1.0f - pressure * pressure));
  // Kept before the floor is applied, since PaintDab needs the true width to fade hairlines.
  rawDiameter = width;
  return std::max(width, kLeastWidth);
}

ResultCode CPenNew::RebuildBrush() {
  const float loadBias = 0.2f * effectiveWetness + 0.6f;
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    // Runs from -1 at the first bristle to 1 at the last, so both curves below are symmetric about
    // the middle of the head.
    const float u = (static_cast<float>(i) - 59.5f) / 59.5f;
    float load = 0.0f;
    float second = 0.0f;
    if (opaqueInk != 0) {
      const float a = 0.9409f - (0.97f * u) * (0.97f * u);
      load = Bias(a, loadBias);
      second = 1.0f - 0.95f * Bias(a, 0.12f * size + 0.84f);
    } else {
      const float a = 1.0f - u * u;
      load = Bias(a, loadBias);
      // The quotient is Bias(a, 0.8) written out. Re-inking strength is therefore 1 at the edge
      // and about 0.05 in the middle, where picked-up paint stays longest.
      second = 1.0f - 0.95f * a / (1.0f - 0.75f * (1.0f - a));
    }
    bristleOffsets[i] = Vec2{load, second};
  }
  return kResultSuccess;
}

void CPenNew::ResetBrushHead() {
  uint32_t c = 0;
  GetCurrentColourARGB(&c);
  if (opaqueInk == 0) {
    float h = 0.0f;
    float l = 0.0f;
    float s = 0.0f;
    RGBToHLS(Channel(c, 16) / 255.0f, Channel(c, 8) / 255.0f, Channel(c, 0) / 255.0f, &h, &l, &s);
    if (l > 0.5f) {
      // Light ink reads as a thinner wash of a mid-tone, not as paint.
      float d = 1.0f - 2.0f * (l - 0.5f);
      // Falls from 1 at lightness 0.5 to 0 at white; lightness 0.75 gives 0.5 / 1.6667 = 0.3.
      d = d / ((1.0f - d) * 1.3333333f + 1.0f);
      const auto alpha = static_cast<uint32_t>(std::clamp(RoundToEven(AlphaOf(c) * d), 0, 255));
      uint32_t rgb = 0x808080u;
      // A grey has no hue to carry over, so it keeps the plain mid-grey.
      if (s != 0.0f) {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        HLSToRGB(h, 0.5f, s, &r, &g, &b);
        const auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(RoundToEven(v * 255.0f), 0, 255)); };
        rgb = (channel(r) << 16) | (channel(g) << 8) | channel(b);
      }
      c = (alpha << 24) | rgb;
    }
  }
  penColour = c;
  for (BrushHeadEntry& entry : currentState.brushHead) entry = BrushHeadEntry{penColour, 0, 0, 0, 0, 0};
}

void CPenNew::PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) {
  // With nothing sampled the bristle keeps its colour and is not re-inked either.
  if (sampled == nullptr) return;
  const float w = effectiveWetness;
  // Cells with height give up more paint than flat ones. At wetness 0.5 a raised cell gives n =
  // 30, so 31/256 of its alpha is picked up.
  const float f = sampled->height != 0 ? 120.0f : (opaqueInk != 0 ? 40.0f : 20.0f);
  const auto n = static_cast<uint32_t>(std::clamp(RoundToEven(f * w * w), 0, 255));
  CPixel picked = 0;
  MixPaintColours(&picked, entry->colour, ScaledAlpha(sampled->colour, n + 1));
  const int32_t k = RoundToEven(100.0f * bristleOffsets[index].y);
  // The floor of 6 lets even the middle bristles recover some ink. A strength of 0.05 gives factor
  // 6, and 1 gives 101.
  const auto factor = static_cast<uint32_t>(k < 6 ? 6 : std::min(k + 1, 256));
  CPixel inked = 0;
  MixPaintColours(&inked, picked, ScaledAlpha(penColour, factor));
  // Mixing would build the bristle up towards opaque, so its alpha is pulled one eleventh of the
  // way back to the ink's: ink 77 and bristle 255 give 238.
  if (opaqueInk == 0) inked = (inked & 0x00FFFFFFu) | (((AlphaOf(penColour) + 10u * AlphaOf(inked)) / 11u) << 24);
  entry->colour = inked;
}

void CPenNew::PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) {
  const float t = coordinates->x;
  const float q = coordinates->y;
  CPaintCell head{};
  float load = 0.0f;
  SampleBrushHead(this, t, &head, &load, bristleOrder == 1 ? 1.0f - q : q, width);
  const uint32_t h = head.colour;

  const float e = EndShapeOf(SegmentKind, t, q).Cut(load);
  const float f = static_cast<float>(AlphaOf(h)) * static_cast<float>(coverage) * e;
  float d = f / 256.0f;
  if (rawDiameter < kLeastWidth) d = d * rawDiameter / kLeastWidth;

  // Blends the grain range from the segment's start to its end, so the paper response does not
  // jump between segments.
  const int32_t n = RoundToEven(256.0f * t);
  const int32_t low = StepToward8(previousState.grainMinimum, currentState.grainMinimum, n);
  const int32_t high = StepToward8(previousState.grainMaximum, currentState.grainMaximum, n);
  const int32_t g = std::max(std::min(grain, high), low);
  const float gp = static_cast<float>(g - low) / static_cast<float>(std::max(high - low, 1));

  const float pa = previousState.point.pressure;
  const float pressure = std::max(pa + (currentState.point.pressure - pa) * t, 0.0f);
  // Reaches full strength at a pressure of about 0.69.
  const float pt = std::min(1.2f * std::sqrt(pressure), 1.0f);
  float a0 = opaqueInk != 0 ? static_cast<float>(coverage) * e : f / 255.0f;
  a0 = std::min(a0, kMostDeposit);
  const float w = 0.3f * pt + 0.7f;
  // Grain and pressure together decide whether the nib touches: with no pressure the lowest grain
  // gets 0, while the highest still takes ink.
  const float ag = std::max(0.0f, w - (0.7f - gp - pt * e)) / w;
  const float qd = std::min(ag * ag * std::max(pt, 0.2f) * d, kMostDeposit);
  // Wetness 0 leaves the grain-dependent deposit, and wetness 1 the even one that ignores grain.
  float c = qd + (a0 - qd) * effectiveWetness;
  if (opaqueInk == 0) {
    const auto sum = static_cast<float>(Channel(h, 16) + Channel(h, 8) + Channel(h, 0));
    // Bright ink lays down less: a channel sum of 576 halves the deposit.
    if (sum > 384.0f) c = c * (1.0f - (sum - 384.0f) / 384.0f);
  } else {
    c = c * (255.0f / kMostDeposit);
  }

  // The nib presses the surface flat where it is pushed hard.
  const int32_t value = cell->height;
  // Nothing is lowered until pt passes 0.5. At pt = 1 and e = 1 a height of 1000 loses 400.
  const int32_t lowered = std::max(0, RoundToEven(std::max(0.0f, (pt - 0.5f) * value * 0.8f * e + 0.5f)));
  cell->height = static_cast<uint16_t>(value - std::min(value, lowered));

  const int32_t alpha = std::clamp(RoundToEven(c), 0, 255);
  CPixel visible = 0;
  // The cell as seen over white, taken before the soaking below changes its alpha.
  MixPaintColours(&visible, 0xFFFFFFFFu, cell->colour);
  if (cell->height == 0) {
    if (alpha != 0) cell->SetFlag(0);
    if (opaqueInk == 0) {
      // Wet ink on a flat cell soaks the old paint up.
      const int32_t j = std::clamp(RoundToEven(effectiveWetness * (e / (2.0f * (1.0f - e) + 1.0f)) * 70.0f), 0, 256);
      const uint32_t kept = ((cell->colour >> 8) * static_cast<uint32_t>(256 - j)) >> 24;
      cell->colour = (cell->colour & 0x00FFFFFFu) | (kept << 24);
    }
  }
  // Only now, because pressing and soaking apply even where no ink lands.
  if (alpha == 0) return;

  const int32_t k = RoundToEven(effectiveWetness * 128.0f);
  uint32_t rgb = 0;
  for (const int32_t shift : {16, 8, 0}) {
    const auto hc = static_cast<int32_t>(Channel(h, shift));
    // Taking the darker value per channel keeps the ink from lightening the cell. Opaque ink then
    // moves back towards the head's colour, fully at wetness 0 and half way at 1.
    int32_t v = std::min(hc, static_cast<int32_t>(Channel(visible, shift)));
    if (opaqueInk != 0) v += ((hc - v) * (256 - k) + 127) >> 8;
    rgb |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  ApplyPaintToCell(cell, (static_cast<uint32_t>(alpha) << 24) | rgb, 128, static_cast<uint32_t>(dabPaint_));
}

// ---- properties ----

namespace {

constexpr ToolFieldRow<CPenNew> kPenFields[] = {
    {kPropertyPenThinning, &CPenNew::pressureThinning},
    {kPropertyPenWetness, &CPenNew::wetness},
    {kPropertyPenOpaqueInk, nullptr, &CPenNew::opaqueInk},
};

using PenField = SettingsFieldRow<CPenNew>;
// The row order is the stored layout, so moving a row would misread existing blocks.
constexpr PenField kPenSettings[] = {
    PenField::Fraction(&CPenNew::pressureThinning),
    PenField::Fraction(&CPenNew::wetness),
    PenField::Switch(&CPenNew::opaqueInk, kNewGroup),
};

}  // namespace

ResultCode CPenNew::ListProperties(ToolPropertyList* list) {
  static constexpr ToolPropertyRow kEntries[] = {
      {kPropertyPressure, kToolPropertySlider},    {kPropertySeparator, kToolPropertySeparator},
      {kPropertyPenThinning, kToolPropertySlider}, {kPropertyPenWetness, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator}, {kPropertyPenOpaqueInk, kToolPropertyToggle},
      {kPropertyToolSize, kToolPropertySize},
  };
  return AddToolProperties(list, kEntries);
}

ResultCode CPenNew::SetProperty(uint32_t id, float value) {
  if (id == kPropertyToolSize) return SetSize(value);
  (void)SetToolField(this, kPenFields, id, value);
  // ApplyPressureModulation does not compare opaqueInk, so this rebuild is what brings a switched
  // ink model into the table. Unknown ids still return the rebuild's result.
  return RebuildBrush();
}

float CPenNew::GetProperty(uint32_t id) { return GetToolField(this, kPenFields, id); }

// ---- the settings block ----

ResultCode CPenNew::WriteToolSettings(vCStream* stream) {
  return WriteSettingsFields(stream, this, kPenSettings);
}

ResultCode CPenNew::ReadToolSettings(vCStream* stream, int64_t length) {
  const ResultCode code = ReadSettingsFields(stream, length, this, kPenSettings);
  return code != kResultSuccess ? code : RebuildBrush();
}
