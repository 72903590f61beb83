// The paint roller: its size, its flat bristle table, the head at pen down,
// the pick-up of each bristle and the deposit with the scraping of each cell.
#include "app/tools/painting/roller/paint_roller.h"

#include <algorithm>
#include <cmath>

#include "app/cells/paint_mixing.h"
#include "app/tools/base/brush_head.h"
#include "app/tools/base/dab_math.h"
#include "app/tools/base/end_shape.h"
#include "app/tools/base/settings_block.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "framework/core/stream.h"
#include "framework/imaging/value_noise.h"

CPaintRoller::CPaintRoller() {
  toolId = kToolPaintRoller;
  enabled = 1;
  secondParameter = 0.25f;
}

void CPaintRoller::ResetDefaults() {
  loading = 0.5f;
  thinners = 0.5f;
  enabled = 1;
  CToolBase::ResetDefaults();
  secondParameter = 0.25f;
}

ResultCode CPaintRoller::InitModulationRows() {
  const ModulationEntry pressure[] = {{kPropertyToolSize, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyToolSize, 0.0f}, {kPropertyRollerThinners, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 2);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, nullptr, 0);
  return code;
}

float CPaintRoller::EffectiveSize() {
  const float c = std::clamp((currentState.point.pressure + previousState.point.pressure) / 2.0f, 0.0f, 1.0f);
  const float d = LookupModulation(kModulationPressure, kPropertyToolSize);
  if (d > 0.0f) return size * c * d;
  if (d > kNoModulation) return size * (1.0f + c * d);
  return size;
}

void CPaintRoller::ApplyPressureModulation() {
  effectiveSize = EffectiveSize();
  currentThinners = thinners;
  noiseFrequency = effectiveSize * 710.0f + 2840.0f;
}

float CPaintRoller::GetSizeInPixels(const StrokeSample* /*sample*/) {
  return GetMinSize() + (GetMaxSize() - GetMinSize()) * EffectiveSize();
}

ResultCode CPaintRoller::RebuildBrush() {
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    // Even across the roller, falling off only over the last five bristles
    // of each end.
    const int32_t n = kBrushHeadBristles - 1 - i;
    float x = i < 5 ? static_cast<float>(i) / 5.0f : (i > 115 ? static_cast<float>(n) / 5.0f : 1.0f);
    x *= 0.97f;
    const float profile = 1.0f - x / (1.0f - (1.0f - x) * 0.98989904f) * 0.94f;
    const float load = x / (1.0f - (1.0f - x) * 0.97959185f) * 0.96f;
    bristleOffsets[i] = Vec2{load, profile};
  }
  noiseFrequency = size * 710.0f + 2840.0f;
  return kResultSuccess;
}

void CPaintRoller::ResetBrushHead() {
  uint32_t c = 0;
  GetCurrentColourARGB(&c);
  c = WithClampedAlpha(c, (((c >> 8) * 51u) >> 24) & 0xFF);
  const auto metal = static_cast<uint8_t>(std::clamp(RoundToEven(GetPaintParameter() * 255.0f), 0, 255));
  const auto amount = static_cast<uint32_t>(std::clamp<int64_t>(
      RoundToEven64(static_cast<double>(loading) * loading * (9550.0 - std::min(effectiveSize, 1.0f) * 6685.0)), 0, 0xFFFF));
  for (BrushHeadEntry& entry : currentState.brushHead) {
    CPixel mixed = 0;
    MixPaintColours(&mixed, entry.colour, c);
    entry.colour = mixed;
    entry.value = static_cast<uint16_t>(random.Next16() & 3);
    COilPaintNew::SetHeadAmount(&entry, amount);
    entry.wordA = 250;
    entry.wordB = metal;
  }
}

void CPaintRoller::PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) {
  const double l1 = bristleOffsets[index].y;
  const double p = currentState.point.pressure;
  const double t = currentThinners;
  const int64_t a = int64_t{COilPaintNew::HeadAmount(*entry)} * 20;
  // Light pressure and thin paint let more flow off the roller.
  const double f0 = std::max((60.0 - 60.0 * p * p * p) * (1.5 - t), 0.0) + 10.0;
  const double e = static_cast<double>(a) * l1;

  if (sampled == nullptr) {
    const int64_t d = RoundToEven64(std::min(f0, 30.0 * e));
    entry->value = static_cast<uint16_t>(std::clamp<int64_t>(d, 0, 0xFFFF));
    const int64_t rest = std::max<int64_t>(a - d, 0);
    COilPaintNew::SetHeadAmount(entry, static_cast<uint32_t>(std::min<int64_t>(rest / 20, 0xFFFF)));
    if (rest >= 1 && PixelAlpha(entry->colour) != 0) entry->colour = WithClampedAlpha(entry->colour, 255);
    return;
  }

  const int64_t w = sampled->GetFlag() != 0 ? int64_t{sampled->height} * 256 / 3 : 0;
  const int64_t d = RoundToEven64(std::min(f0, SegmentKind == kSegmentSingleDab ? 30.0 * e : e));
  entry->value = static_cast<uint16_t>(std::clamp<int64_t>(d, 0, 0xFFFF));
  COilPaintNew::SetHeadAmount(entry,
                              static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(w - d + a, 0) / 20, 0xFFFF)));
  const uint32_t cellAlpha = PixelAlpha(sampled->colour);
  const int64_t pick = RoundToEven64(cellAlpha * l1);

  const uint32_t a0 = PixelAlpha(entry->colour);
  CPixel mixed = entry->colour;
  if (w > 0 && pick > 0) {
    double q = 0.0;
    if (a < w) {
      q = std::min(static_cast<double>(pick) + static_cast<double>(w * (255 - pick) / (a + w)) / 2.0, 255.0);
      // The roller takes on the wet paint's gloss and metal.
      const auto keep = static_cast<uint32_t>((static_cast<uint64_t>(RoundToEven64(q)) * 8454401u) >> 23);
      entry->wordB = static_cast<uint8_t>(CellStep(sampled->metal, entry->wordB, keep));
      entry->wordA = static_cast<uint8_t>(CellStep(sampled->GetGlossValue(), entry->wordA, keep));
    } else {
      q = std::min(static_cast<double>(pick) - static_cast<double>(w * pick / (a + w)) / 2.0, 255.0);
    }
    MixPaintColours(&mixed, entry->colour, WithClampedAlpha(sampled->colour, RoundToEven64(q)));
  }
  if (d < 1) {
    entry->colour = pick < a0 ? WithClampedAlpha(mixed, RoundToEven64(pick * 0.1 + a0 * 0.9)) : mixed;
  } else {
    entry->colour = WithClampedAlpha(mixed, 255);
  }
}

void CPaintRoller::PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) {
  const double along = coordinates->x;
  const double across = coordinates->y;
  const double t = currentThinners;
  const double frequency = noiseFrequency;
  const uint32_t seed = random.z;
  const int32_t kind = SegmentKind;

  float s = bristleOrder != 0 ? 1.0f - coordinates->y : coordinates->y;
  if (kind == kSegmentSingleDab) {
    const int32_t n = ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(RoundToEven64(along * 500000.0))),
                                   NoiseCoordinate(across * 100000.0));
    s = std::clamp(s + static_cast<float>(n - 32768) / 524287.0f, 0.0f, 1.0f);
  }
  CPaintCell e{};
  float load = 0.0f;
  SampleBrushHead(this, coordinates->x, &e, &load, s, width);
  const double g = load;

  double h = g;
  if (kind == kSegmentSingleDab) {
    const double n =
        ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(RoundToEven64((width * 0.8 + 40.0) * along))),
                     NoiseCoordinate(frequency * across * width * 2.0)) /
        65535.0;
    const double lo = (1.0 - loading) * 0.3 + 0.1;
    const double m = lo * n + std::min(std::exp(-std::pow((along - 0.5) * 3.5, 2.0) / 2.0), t * 0.7 + 0.3) - 0.2;
    h = SegmentEndShape{static_cast<float>(m), static_cast<float>(lo), static_cast<float>(lo + 0.23)}.Cut(load);
  } else if (kind != kSegmentMiddle) {
    const double n = ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(RoundToEven64(along * 40.0))),
                                  NoiseCoordinate(frequency * across * width)) /
                     65535.0;
    const double q = kind == kSegmentFirst || kind == kSegmentCornerOpen ? 1.0 - along : along;
    const auto m = static_cast<float>(std::exp(-std::pow(q * 3.5, 2.0) / 2.0) + n * 0.475);
    h = SegmentEndShape{m, 0.5f, 0.73f}.Cut(load);
  }
  int32_t op = RoundToEven(coverage * static_cast<double>(PixelAlpha(e.colour)) * h) >> 8;

  const int32_t k = RoundToEven(along * 256.0);
  const int32_t hiG = StepToward8(previousState.grainMaximum, currentState.grainMaximum, k);
  const int32_t loG = StepToward8(previousState.grainMinimum, currentState.grainMinimum, k);
  const int32_t a = std::clamp(grain, std::min(loG, hiG), std::max(loG, hiG));
  int64_t value = cell->height;
  const bool wet = cell->GetFlag() != 0;
  const int64_t base = a + (wet ? 0 : value / 2);

  const double f = previousState.point.pressure + (currentState.point.pressure - previousState.point.pressure) * along;
  const int64_t body = RoundToEven64((1.0 - t * 0.5) * e.height * std::max(1.0 - f, 0.0));
  const int64_t rise = std::clamp<int64_t>(((body * op) >> 8) + loG - base, 0, 65535);

  // Pressure scrapes the paint's height off first; what is left to scrape
  // once it is flat wears the paint itself away.
  int64_t r = RoundToEven64((f * f * h * coverage / 240.0 + 1.0) * op / 255.0 * static_cast<double>(value + (hiG - a) * 2));
  if (r < 1) r = 0;
  if (r >= value && r > 0) {
    const int64_t rest = r - value;
    value = 0;
    const int64_t alpha = PixelAlpha(cell->colour);
    cell->colour = WithClampedAlpha(cell->colour, alpha - std::min(rest, alpha));
    const int64_t glossValue = cell->GetGlossValue();
    cell->gloss = static_cast<uint8_t>(std::max<int64_t>(glossValue - 2 * rest, 0) & 0xFE);
    cell->metal = static_cast<uint8_t>(cell->metal - std::min<int64_t>(rest, cell->metal));
  } else {
    value -= r;
  }

  value += (rise * RoundToEven64(coverage * h) + 127) >> 8;
  cell->height = static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));
  if (body > 10) cell->SetFlag(1);

  int32_t opacity = op;
  if (body <= 32) {
    // Thin paint settles into the grain's valleys first.
    const double v = static_cast<double>(body) / 32.0;
    const double u = hiG == loG ? 1.0 - f / 2.0
                                : static_cast<double>(base - loG) / std::max<double>(std::max<int64_t>(hiG, base) - loG, 1);
    const double full = (256 - op) * v + op;
    opacity = RoundToEven(((1.0 - v) * u * full + full * v) * op) >> 8;
  }
  if (opacity != 0) ApplyPaintToCell(cell, WithClampedAlpha(e.colour, opacity), e.GetGlossValue(), e.metal);
}

// ---- properties ----

namespace {

constexpr ToolFieldRow<CPaintRoller> kRollerFields[] = {
    {kPropertyRollerThinners, &CPaintRoller::thinners},
    {kPropertyRollerLoading, &CPaintRoller::loading},
    {kPropertyRollerEnabled, nullptr, nullptr, kEnablesTool},
};

using RollerField = SettingsFieldRow<CPaintRoller>;
constexpr RollerField kRollerSettings[] = {
    RollerField::Fraction(&CPaintRoller::thinners),
    RollerField::Fraction(&CPaintRoller::loading),
};

}  // namespace

ResultCode CPaintRoller::ListProperties(ToolPropertyList* list) {
  static constexpr ToolPropertyRow kEntries[] = {
      {kPropertyPressure, kToolPropertySlider},      {kPropertySeparator, kToolPropertySeparator},
      {kPropertyRollerThinners, kToolPropertySlider}, {kPropertyRollerLoading, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},  {kPropertyRollerEnabled, kToolPropertyToggle},
      {kPropertyToolSize, kToolPropertySize},
  };
  return AddToolProperties(list, kEntries);
}

ResultCode CPaintRoller::SetProperty(uint32_t id, float value) {
  if (id == kPropertyToolSize) return SetSize(value);
  (void)SetToolField(this, kRollerFields, id, value);
  return kResultSuccess;
}

float CPaintRoller::GetProperty(uint32_t id) { return GetToolField(this, kRollerFields, id); }

// ---- the settings block ----

ResultCode CPaintRoller::WriteToolSettings(vCStream* stream) {
  return WriteSettingsFields(stream, this, kRollerSettings);
}

ResultCode CPaintRoller::ReadToolSettings(vCStream* stream, int64_t length) {
  return ReadSettingsFields(stream, length, this, kRollerSettings);
}
