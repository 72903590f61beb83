// The oil brush: its sizes and angle, the bristle table, the head at pen
// down, the pick-up of each bristle and the deposit of each cell.
#include "app/tools/painting/oil/oil_brush.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_mixing.h"
#include "app/tools/base/brush_head.h"
#include "app/tools/base/settings_block.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "framework/core/stream.h"
#include "framework/imaging/seeded_noise.h"
#include "framework/imaging/value_noise.h"

namespace {

constexpr float kTwoPi = 6.2831853071795864769f;
constexpr float kMinSize = 1.6f;
constexpr float kMaxSize = 120.0f;
// The start ramp runs over the first cells of a stroke.
constexpr float kRampLength = 50.0f;

// SetProperty and GetProperty both go through this table. The first member pointer is for floats
// and the second for switches. The size is missing because SetProperty handles it before looking
// here.
constexpr ToolFieldRow<COilPaintNew> kOilFields[] = {
    {kPropertyOilThinners, &COilPaintNew::thinners},
    {kPropertyOilLoading, &COilPaintNew::loading},
    {kPropertyOilInstantDry, nullptr, &COilPaintNew::instantDry},
    {kPropertyOilBluntEnds, nullptr, &COilPaintNew::bluntEnds},
    {kPropertyOilRoundness, &COilPaintNew::roundness},
    {kPropertyBrushAngle, &COilPaintNew::fixedAngle},
    {kPropertyOilStreakiness, &COilPaintNew::streakiness},
    {kPropertyOilEnabled, nullptr, nullptr, kEnablesTool},
};

using OilField = SettingsFieldRow<COilPaintNew>;
// The order of the rows is the order of the fields in the block, for writing and reading alike.
// Moving a row would send values already stored to the wrong fields.
constexpr OilField kOilSettings[] = {
    OilField::Fraction(&COilPaintNew::thinners),
    OilField::Fraction(&COilPaintNew::loading),
    OilField::Switch(&COilPaintNew::bluntEnds, kNewGroup),
    OilField::Switch(&COilPaintNew::instantDry, kNewGroup),
    OilField::Fraction(&COilPaintNew::roundness, kNewGroup),
    OilField::Fraction(&COilPaintNew::fixedAngle),
    OilField::Fraction(&COilPaintNew::streakiness, kNewGroup),
};

// Turns into 0..1.
float Wrapped(float turns) {
  float t = turns - std::floor(turns);
  // A tiny negative input such as -1e-9 gives a floor of -1, and the difference rounds to exactly
  // 1.0, which must count as 0.
  return t >= 1.0f ? 0.0f : t;
}

// Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
int32_t Round(double v) { return RoundToEven(v); }

// An 8-bit weight moves a toward b by (|b - a| x w + 127) >> 8.
uint32_t Step8(uint32_t a, uint32_t b, uint32_t w) {
  // The two branches keep the unsigned difference from wrapping. From 100 to 200 with weight 128
  // the step is (100 x 128 + 127) >> 8 = 50. Weight 256 always arrives at b, while 255 falls one
  // short once the difference exceeds 127.
  if (b >= a) return a + (((b - a) * w + 127) >> 8);
  return a - (((a - b) * w + 127) >> 8);
}
int32_t Step8(int32_t a, int32_t b, int32_t w) {
  if (b >= a) return a + (((b - a) * w + 127) >> 8);
  return a - (((a - b) * w + 127) >> 8);
}
// A 16-bit weight: (|b - a| x w + 0x7FFF) >> 16.
int64_t Step16(int64_t a, int64_t b, int64_t w) {
  if (b >= a) return a + (((b - a) * w + 0x7FFF) >> 16);
  return a - (((a - b) * w + 0x7FFF) >> 16);
}

// Replaces the alpha and keeps the colour; anything above 255 counts as 255.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24); }

// The alpha of a colour scaled by k + 1 (0..256): the top byte of
// (c >> 8) x (k + 1).
uint32_t ScaledAlpha(uint32_t colour, uint32_t k) { return (((colour >> 8) * (k + 1)) >> 24) & 0xFF; }

// The two profile shapes of a blunt tap: the across coordinate bent toward
// the edges.
float BluntAcross(float c0) {
  // Leaves 0, 0.5 and 1 where they are and draws the rest toward the middle: 0.25 becomes 0.25 /
  // 0.625 = 0.4, and 0.75 becomes 0.6. The tap's bell across the brush therefore stays high over
  // more of its width.
  const float e = 0.75f * (1.0f - 2.0f * c0);
  if (c0 < 0.5f) return c0 / (1.0f - e);
  return (-e - c0) / (-e - 1.0f);
}

}  // namespace

// The amount is a 16-bit number with its low byte in gloss and its high byte in metal: 2500 is
// stored as 196 and 9. The entry's real gloss and metal are therefore in wordA and wordB.
uint32_t COilPaintNew::HeadAmount(const BrushHeadEntry& entry) {
  return uint32_t{entry.gloss} | (uint32_t{entry.metal} << 8);
}

void COilPaintNew::SetHeadAmount(BrushHeadEntry* entry, uint32_t amount) {
  amount = std::min(amount, 0xFFFFu);
  entry->gloss = static_cast<uint8_t>(amount & 0xFF);
  entry->metal = static_cast<uint8_t>(amount >> 8);
}

COilPaintNew::COilPaintNew() {
  toolId = kToolOilPaint;
  enabled = 1;
  fixedAngle = 0.0f;
}

void COilPaintNew::ResetDefaults() {
  loading = 0.5f;
  thinners = 0.25f;
  instantDry = 0;
  enabled = 1;
  bluntEnds = 0;
  roundness = 1.0f;
  fixedAngle = 0.0f;
  streakiness = 0.5f;
  // No thinners value in 0..1 equals -2, so the next ApplyPressureModulation is sure to rebuild
  // the bristle table.
  lastThinners = -2.0f;
  CToolBase::ResetDefaults();
}

ResultCode COilPaintNew::InitModulationRows() {
  const ModulationEntry pressure[] = {{kPropertyToolSize, 1.0f}};
  const ModulationEntry wheel[] = {{kPropertyToolSize, 0.0f},
                                   {kPropertyOilRoundness, 0.0f},
                                   {kPropertyBrushAngle, 0.0f},
                                   {kPropertyOilThinners, 1.0f}};
  const ModulationEntry rotation[] = {{kPropertyBrushAngle, 1.0f}};
  const ModulationEntry azimuth[] = {{kPropertyBrushAngle, 1.0f}};
  // The first failure stops the chain and is returned, leaving the later rows unassigned. Tilt is
  // given an empty row.
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 4);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, rotation, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, azimuth, 1);
  return code;
}

float COilPaintNew::ModulatedAngle(const StrokeSample& sample) {
  float angle = GetFixedAngle();
  const float rotation = LookupModulation(kModulationRotation, kPropertyBrushAngle);
  if (rotation > kNoModulation) angle -= ModulatedValue(sample.rotation, rotation);
  const float azimuth = LookupModulation(kModulationAzimuth, kPropertyBrushAngle);
  if (azimuth > kNoModulation) angle += ModulatedValue(sample.azimuth, azimuth);
  return Wrapped(angle);
}

float COilPaintNew::SmoothedAngle(float angle, float last) const {
  if (segmentCount <= 0) return angle;
  if (angle - last > 0.5f)
    angle -= 1.0f;
  else if (last - angle > 0.5f)
    angle += 1.0f;
  return Wrapped(last * 0.9f + angle * 0.1f);
}

// currentThinners has to be set before the rebuild, since RebuildBrush reads it and not thinners.
// The last values are stored at the end because the smoothing and the comparison above need those
// of the dab before.
void COilPaintNew::ApplyPressureModulation() {
  currentRoundness = roundness;
  currentThinners = thinners;
  currentAngle = SmoothedAngle(ModulatedAngle(currentState.point), lastAngle);
  if (lastThinners != thinners) RebuildBrush();
  lastAngle = currentAngle;
  lastThinners = thinners;
}

// Without a pressure entry for the size the factor is 1, so the pen's pressure has no effect on
// it.
float COilPaintNew::PressureFactor(const StrokeSample& sample) {
  const float amount = LookupModulation(kModulationPressure, kPropertyToolSize);
  return amount > kNoModulation ? ModulatedValue(sample.pressure, amount) : 1.0f;
}

float COilPaintNew::GetSizeInPixels(const StrokeSample* sample) {
  const float s = size;
  // The 0.8 keeps the largest brush below kMaxSize: size 1 at full pressure gives 0.8 x 118.4 +
  // 1.6 = 96.32 pixels.
  float pixels = PressureFactor(*sample) * 0.8f * s * (kMaxSize - kMinSize) + kMinSize;
  // At size 1 the ramp starts at ln(1.08) / ln(20), about 2.6 percent, and has reached full size
  // before kRampLength. The logarithm's argument is at least 1.08 for sizes up to 1, so the result
  // stays positive. An unloaded or blunt brush has no ramp.
  if (strokeLength < kRampLength && loading > 0.0f && bluntEnds == 0) {
    // The bristles touch down one by one: the stroke starts at a few percent
    // of its size and grows over its first cells.
    pixels = std::log(1.1f - s / 50.0f + strokeLength / 2.5f) * pixels / std::log(20.0f);
    pixels = std::max(pixels, 1.5f);
  }
  if (roundness >= 1.0f) return pixels;

  // A flat brush is narrowest where it is drawn along its flat side.
  const float angle = SmoothedAngle(ModulatedAngle(*sample), lastSizeAngle);
  // This smoothing has its own history, apart from lastAngle. The function therefore changes the
  // tool, and asking for a size moves the next answer along.
  lastSizeAngle = angle;
  const Vec2 d = currentState.direction;
  const float theta = std::atan2(d.x, d.y);
  float c = std::cos(2.0f * (theta + angle * kTwoPi)) * 0.5f + 0.5f;
  // Within one segment the stored value is reused, so repeated queries do not push the narrowing
  // further; a new segment moves it by a tenth.
  if (segmentCount > 0) c = segmentCount == lastNarrowingSegment ? lastNarrowing : lastNarrowing * 0.9f + c * 0.1f;
  lastNarrowing = c;
  lastNarrowingSegment = segmentCount;
  // At c = 1 a roundness of 0.5 leaves 55 percent of the width and a roundness of 0 leaves 10
  // percent. At c = 0 the width is unchanged.
  return pixels + ((roundness * 0.9f + 0.1f) * pixels - pixels) * c;
}

// The size with pressure but without the start ramp and the flat brush's narrowing, so unlike
// GetSizeInPixels it changes no state.
float COilPaintNew::GetSizeInPixelsB(const StrokeSample* sample) {
  return PressureFactor(*sample) * 0.8f * size * (GetMaxSize() - GetMinSize()) + GetMinSize();
}

float COilPaintNew::GetSizeInPixelsA(const StrokeSample* /*sample*/) {
  return 0.8f * size * (GetMaxSize() - GetMinSize()) + GetMinSize();
}

float COilPaintNew::GetEndCapFactor() { return roundness * 2.0f + (bluntEnds != 0 ? 0.3f : 0.0f); }

// Starts from 1 minus the fixed angle, so rotation and azimuth enter with the opposite signs to
// ModulatedAngle. The canvas rotation is taken off, a quarter turn added, and the result is in
// radians from 0 up to a full turn.
float COilPaintNew::StylusDirectionOf(const StrokeSample& sample) {
  float turns = 1.0f - GetFixedAngle();
  const float rotation = LookupModulation(kModulationRotation, kPropertyBrushAngle);
  if (rotation > kNoModulation) turns += ModulatedValue(sample.rotation, rotation);
  const float azimuth = LookupModulation(kModulationAzimuth, kPropertyBrushAngle);
  if (azimuth > kNoModulation) turns -= ModulatedValue(sample.azimuth, azimuth);
  turns -= canvas != nullptr ? canvas->rotation : 0.0f;
  return Wrapped(turns + 0.25f) * kTwoPi;
}

float COilPaintNew::GetStylusDirection(float /*unused*/) { return StylusDirectionOf(currentState.point); }

float COilPaintNew::GetBrushAngle(const StrokeSample* sample) {
  const float view = canvas != nullptr ? canvas->rotation : 0.0f;
  // Adds back the canvas rotation that StylusDirectionOf took off, so this angle does not depend
  // on how the canvas is turned.
  return Wrapped((StylusDirectionOf(*sample) + view * kTwoPi) / kTwoPi) * kTwoPi;
}

// Fills the table that PathDab reads: x is how much a bristle keeps of the canvas's colour, y how
// strongly it picks up and lays down. Thinners above 0.5 flatten both curves.
ResultCode COilPaintNew::RebuildBrush() {
  const float a = (currentThinners - 0.5f) * 2.0f;
  // The width of the edge falloff in bristles: 12 at size 1, and 60, the whole half, at size 0.
  const float c = 120.0f / (std::min(size, 1.0f) * 8.0f + 2.0f);
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    // The profile: full in the middle, falling off toward both edges.
    float b = (static_cast<float>(i - 60) / 60.0f) * 0.95f;
    // Bristle 0 gets 0 here and ends as 1, while bristle 60 gets 0.9025 and ends near 0.05. The
    // stored y is thus smallest in the middle, where it limits the deposit most.
    b = 0.9025f - b * b;
    b = 1.0f - b / (1.0f - (1.0f - b) * 0.9690722f) * 0.95f;
    // Pulls the curve toward 0.6. At full thinners 0.05 becomes about 0.55 and 1 becomes 0.64,
    // leaving little difference between edge and middle.
    if (a > 0.0f) b = (0.6f - b) * 0.9f * a + b;
    // The load: the edge bristles carry less.
    float d = static_cast<float>(i < 60 ? i : kBrushHeadBristles - 1 - i) / c;
    d = std::min(d, 1.0f);
    // Makes the rise steep at the edge: halfway through the falloff, d = 0.5 already gives 0.95.
    d = d / (1.0f - (1.0f - d) * 0.94736838f);
    if (a > 0.0f) d = 0.9f * a * (0.8f - d) + d;
    bristleOffsets[i] = Vec2{d, b};
  }
  noiseFrequency = size * 7100.0f + 28400.0f;
  return kResultSuccess;
}

uint32_t COilPaintNew::ThinnedColour(float strength) {
  uint32_t c = 0;
  GetCurrentColourARGB(&c);
  if (currentThinners <= 0.5f) return c;
  // At thinners 1 and strength 0.95, k is 0.05 x 255 rounded to 13, and an opaque colour is left
  // with an alpha of 13.
  const auto k = static_cast<uint32_t>(std::clamp(Round((1.0f - (2.0f * thinners - 1.0f) * strength) * 255.0f), 0, 255));
  return WithAlpha(c, ScaledAlpha(c, k));
}

// Prepares the current head for a stroke. An unloaded brush starts empty, unless it is disabled
// and unchanged, in which case it keeps the colour it had. A loaded brush takes the new colour
// outright after a change and otherwise moves a fifth toward it.
void COilPaintNew::ResetBrushHead() {
  const uint32_t c = ThinnedColour(0.95f);
  const uint32_t ca = PixelAlpha(c);
  // The load is quadratic: 0.5 gives 13750 units and 1 gives 55000, which still fits the entry's
  // 16 bits.
  const auto amount = static_cast<uint32_t>(Round(static_cast<double>(loading) * loading * 55000.0));
  const auto metal = static_cast<uint32_t>(std::clamp(Round(GetPaintParameter() * 255.0f), 0, 255));
  for (BrushHeadEntry& entry : currentState.brushHead) {
    if (loading <= 0.0f) {
      if (enabled != 0 || changed != 0) entry.colour = 0;
    } else if (changed != 0) {
      entry.colour = c;
    } else {
      CPixel mixed = 0;
      LerpPaintColours(&mixed, entry.colour, c, 50.0f / 255.0f);
      entry.colour = mixed;
    }
    // A disabled but loaded brush must not start fainter than its colour, so a weaker entry is
    // raised to that alpha, and an empty one takes the colour whole.
    if (enabled == 0 && loading > 0.0f && PixelAlpha(entry.colour) < ca)
      entry.colour = PixelAlpha(entry.colour) == 0 ? c : WithAlpha(entry.colour, ca);
    SetHeadAmount(&entry, amount);
    entry.value = 0;
    entry.wordA = 250;
    entry.wordB = metal;
  }
}

ResultCode COilPaintNew::StrokeStep(CanvasOpRecord* target) {
  // Has to come before the base class's step, so that dabs painted in it see the frequency for the
  // current pressure.
  noiseFrequency = (size + 1.0f) * 10650.0f + currentState.point.pressure * 21300.0f;
  return CToolBase::StrokeStep(target);
}

// Works one bristle over the canvas cell beneath it. It settles first how much height the bristle
// lays and what is left on it, then mixes in the picked-up colour, and last decides which colour
// and alpha the head goes on with. The order matters: the colour part needs the deposit, the rest
// and the head's old alpha.
void COilPaintNew::PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) {
  const double p = currentState.point.pressure;
  const double t = currentThinners;
  const double load = bristleOffsets[index].x;
  const double profile = bristleOffsets[index].y;
  const uint32_t seed = random.z;

  // Sets how fast the noise moves along the stroke. At streakiness 1 it is 0, so a bristle stays
  // at one noise value and draws an unbroken streak; at 0 it is 512.
  const int32_t streak = Round((1.0 - streakiness) * 512.0);
  const double u =
      ValueNoise2D(seed, static_cast<int32_t>(noisePhase * static_cast<uint32_t>(streak)),
                   Round(static_cast<double>(index) * noiseFrequency)) /
      65535.0;
  const int64_t a = int64_t{HeadAmount(*entry)} * 20;
  // The most a bristle lays at once. At full pressure that is 1600 with thinners 0.25, and 600
  // from thinners 0.5 upward.
  const double cap = p * 2000.0 * (1.3 - std::min(2.0 * t, 1.0));
  const double metalShare = static_cast<double>(entry->wordB) / 255.0 * 0.5;
  double g = (1.0 - u) * t * 0.8 + u;
  // Metallic paint evens out the noise by drawing g toward 1, halfway at the full wordB of 255.
  g = g - g * metalShare + metalShare;
  double v = g * p + 0.5;
  // At full loading the stored amount is never lowered, so the brush does not run dry.
  const bool unlimited = loading == 1.0f;

  // With no cell to sample there is nothing to pick up; the bristle just lays paint. The division
  // by 20 rounds down, so a deposit of 1 from 2000 still costs a whole unit, 100 to 99.
  if (sampled == nullptr) {
    v = std::min(v * std::min(static_cast<double>(a) * profile, cap) * g, cap);
    const int64_t given = Round(v);
    entry->value = static_cast<uint16_t>(std::clamp<int64_t>(given, 0, 0xFFFF));
    if (!unlimited) SetHeadAmount(entry, static_cast<uint32_t>(std::max<int64_t>(a - given, 0) / 20));
    return;
  }

  const uint32_t w = sampled->colour;
  const uint32_t wAlpha = PixelAlpha(w);
  // Puts the canvas's wet paint on the head's scale: a height of 30 counts as 2560. Dry paint and
  // the instant dry setting give 0, which selects the dry branches below.
  const int64_t wet = sampled->GetFlag() != 0 && instantDry == 0 ? int64_t{sampled->height} * 256 / 3 : 0;
  const double f = 0.8 * g + 0.2;
  const int32_t pick = Round(wAlpha * profile * f);
  const int32_t keep = Round(wAlpha * load * f);
  const int64_t x = t > 0.5 ? Round((2.0 * t - 1.0) * u * p * 500.0) : 0;

  int64_t deposit = 0;
  int64_t rest = 0;
  // A head with more paint than the canvas lays from its surplus and is drained. Otherwise it lays
  // from both together and gains whatever the wet paint has beyond the deposit, so its amount does
  // not fall.
  if (wet < a) {
    v = std::min(v * std::min(static_cast<double>(a - wet) * profile, cap) * g, cap);
    deposit = Round(v);
    rest = std::max<int64_t>(a - deposit - x, 0);
  } else {
    v = std::min(v * std::min(static_cast<double>(a + wet) * profile, cap) * g, cap);
    deposit = Round(v);
    rest = wet - deposit - x < 1 ? a : a + wet - deposit - x;
  }
  if (streakiness > 0.5f) {
    const double j = (streakiness - 0.5) * 2.0;
    // The fourth power of the noise leaves paint mainly under the strongest bristles. At full
    // streakiness the deposit is multiplied by it outright; just above 0.5 hardly anything
    // changes.
    const double u4 = u * u * u * u;
    deposit = Round(j / (1.0 - (1.0 - j) * 0.92473114) * (static_cast<double>(deposit) * u4 - deposit) + deposit);
  }
  entry->value = static_cast<uint16_t>(std::clamp<int64_t>(deposit, 0, 0xFFFF));
  if (!unlimited) SetHeadAmount(entry, static_cast<uint32_t>(std::clamp<int64_t>(rest / 20, 0, 0xFFFF)));

  // The paint the bristle picks up from the canvas.
  const uint32_t e = entry->colour;
  const uint32_t a0 = PixelAlpha(e);
  const uint32_t cellGloss = sampled->GetGlossValue();
  const uint32_t cellMetal = sampled->metal;
  CPixel mixed = e;
  // A head without colour takes over the cell's gloss and metal whole, since it has none worth
  // blending.
  const auto takeWords = [&](uint32_t weight) {
    if (a0 > 0) {
      entry->wordB = Step8(entry->wordB, cellMetal, weight);
      entry->wordA = Step8(entry->wordA, cellGloss, weight);
    } else {
      entry->wordB = cellMetal;
      entry->wordA = cellGloss;
    }
  };
  if (wet == 0) {
    if (loading <= 0.0f && pick > 0) {
      const auto r = static_cast<uint32_t>(Round(pick * t));
      const uint32_t thinned = WithAlpha(w, (((256 - r) * (w >> 8)) >> 24) & 0xFF);
      MixPaintColours(&mixed, e, thinned);
      takeWords(r);
    }
  } else if (pick > 0) {
    // The weight falls as the two amounts become equal: an empty head takes all of pick, equal
    // amounts three quarters of it. wet is above 0 in this branch, so neither division meets a
    // zero.
    double q = std::min(pick - static_cast<double>(pick) * wet / static_cast<double>(a + wet) / 2.0, 255.0);
    if (a < wet) q = pick - static_cast<double>(a) * pick / static_cast<double>(wet) / 2.0;
    const auto qa = static_cast<uint32_t>(std::clamp(Round(q), 0, 255));
    MixPaintColours(&mixed, e, WithAlpha(w, qa));
    takeWords(qa);
  }

  const uint32_t n = PixelAlpha(mixed);
  if (deposit < 1 || n == 0) {
    if (static_cast<uint32_t>(pick) >= a0) {
      if (static_cast<uint32_t>(keep) < n) {
        entry->colour = mixed;
      } else {
        const uint32_t base = n == 0 ? w : mixed;
        entry->colour = WithAlpha(base, static_cast<uint32_t>(std::clamp(
                                            static_cast<int32_t>(n) + Round((keep - static_cast<int32_t>(n)) * t),
                                            0, 255)));
      }
    } else {
      // A bristle over weaker paint fades slowly instead of dropping to it: alpha 200 over a pick
      // of 100 becomes 7 + 186 = 193.
      entry->colour = WithAlpha(mixed, static_cast<uint32_t>(std::clamp(Round(pick * 0.07 + a0 * 0.93), 0, 255)));
    }
  } else if (!(loading <= 0.0f && wet == 0 && rest == 0)) {
    if (t > 0.5 && static_cast<uint32_t>(keep) >= n) {
      // Thin paint takes on the canvas's colour, and a loaded brush its own.
      CPixel toward = 0;
      // At most a fifth of the way, reached with undiluted thinners of 1 and a keep of 255.
      LerpPaintColours(&toward, mixed, w, static_cast<float>((2.0 * t - 1.0) * keep / 5.0 / 255.0));
      if (loading > 0.0f) {
        CPixel own = 0;
        LerpPaintColours(&own, toward, ThinnedColour(0.9f), 40.0f / 255.0f);
        toward = own;
      }
      entry->colour = toward;
    } else {
      entry->colour = mixed;
    }
  } else {
    entry->colour = WithAlpha(mixed, static_cast<uint32_t>(std::clamp(Round(wAlpha * load * f), 0, 255)));
  }
}

// Paints one cell. The head is sampled at the cell's place, the segment kind shapes the strength
// g, and strength, coverage and alpha combine into op. The height is changed before the colour
// because the soaking step tests the new height. The tool is only read here, so the result depends
// on the cell and on the state fixed for the dab.
void COilPaintNew::PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) {
  const float along = coordinates->x;
  const float c0 = coordinates->y;
  const double t = currentThinners;
  const double u = std::min(2.0 * t, 1.0);
  const uint32_t seed = random.z;
  const int32_t kind = SegmentKind;
  float s = bristleOrder != 0 ? 1.0f - c0 : c0;
  if (kind == kSegmentSingleDab) {
    const int32_t n = ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(Round(along * 500000.0))),
                                   Round(c0 * 1000000.0));
    // Shifts the place across the head by up to a sixteenth, about 7 of the 120 bristles, so that
    // a tap does not show straight bands.
    s = std::clamp(s + static_cast<float>(n - 32768) / 524287.0f, 0.0f, 1.0f);
  }

  CPaintCell e{};
  float load = 0.0f;
  SampleBrushHead(this, along, &e, &load, s, width);
  double g = load;
  const double frequency = noiseFrequency;

  int32_t m = e.height;
  if (kind == kSegmentSingleDab) {
    // A tap: a blob with a noisy rim, its body streaked by two fractal noises.
    const double q = static_cast<double>(loading) * loading;
    const int32_t la = Round((width * 0.8 + 40.0) * along);
    const double x = frequency * c0 * width;
    const double yc = along * frequency * width;
    const double na0 =
        ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(la)), Round((2.0 - u * 1.5 * q) * x)) /
        65535.0;
    // The threshold for the blob's rim, 0.1 at full loading and 0.4 at none, so a fuller brush
    // leaves a larger blob. Strength rises from 0 to full over the next 0.23.
    const double lo = (1.0 - q) * 0.3 + 0.1;
    const double hi = lo + 0.23;
    const double ga = std::exp(-std::pow((along - 0.5) * 3.5, 2.0) / 2.0);
    const double across = bluntEnds != 0 ? BluntAcross(c0) : c0;
    const double gb = std::exp(-std::pow((across - 0.5) * 3.5, 2.0) / 2.0);
    double f = std::min(u * 0.5 + na0, 1.0) * lo + ga * gb - 0.2;
    int64_t na = FractalValueNoise2D(random, Round(yc * 1.5), Round(x * 4.0));
    const int64_t nb = FractalValueNoise2D(random, Round(yc * 5.0), Round(x * 10.0));
    if (streakiness > 0.5f) na = Step16(na, nb, Round((streakiness - 0.5) * 2.0 * 65535.0));
    // Folds the noise around its middle: c is 16384 at 32768 and falls to 0 at both ends, which
    // turns the middle values into ridges.
    const int64_t c = (32768 - std::llabs(na - 32768)) >> 1;
    if (streakiness > 0.5f && f > lo) f += (lo - f) * (static_cast<double>(c) / 8192.0 * (streakiness - 0.5));
    const int64_t c2 = c * c;
    // Ridges start at c = 4096, where c2 >> 15 is exactly 512, so the height begins at 0 without a
    // step and climbs to 7680 at the crest.
    const double ridge = c2 < 16777216 ? 0.0 : static_cast<double>((c2 >> 15) - 512);
    const double paint = (1.0 - 0.8 * u) * (ridge * q) + 60.0 - static_cast<double>(nb) / 256.0;
    // Where the second noise exceeds the paint, the height is held at 0 and the shortfall weakens
    // the colour: -50 takes 0.5 off g.
    if (paint < 0.0) g = std::max(g + paint / 100.0, 0.0);
    m = std::clamp(Round(paint), 0, 0xFFFF);
    if (f <= lo)
      g = 0.0;
    else if (f < hi)
      g = g * (f - lo) / (hi - lo);
  } else if (kind != kSegmentMiddle) {
    // The caps: a soft profile along the piece with a noisy edge.
    const double n =
        ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(Round(along * 40.0))),
                     Round(frequency * c0 * width * 3.0)) /
        65535.0;
    // Turns the opening pieces round, so that in every cap 0 is the full end and 1 the end that
    // fades out.
    const double coordinate = kind == kSegmentFirst || kind == kSegmentCornerOpen ? 1.0 - along : along;
    // At coordinate 1 the bell is about 0.002, and even the largest noise of 0.475 stays under
    // 0.5, so the outer end is always clear. At coordinate 0 the sum is at least 1, so the other
    // end is always full. The noise decides the edge in between.
    const double f = n * 0.475 + std::exp(-std::pow(coordinate * 3.5, 2.0) / 2.0);
    constexpr double lo = 0.5;
    constexpr double hi = 0.73;
    if (f <= lo)
      g = 0.0;
    else if (f < hi)
      g = g * (f - lo) / (hi - lo);
  }

  const uint32_t headAlpha = PixelAlpha(e.colour);
  int32_t op = Round(coverage * static_cast<double>(headAlpha) * g) >> 8;

  // The body: the cell's height grows toward the paint's, through the grain.
  const int32_t wet = cell->GetFlag() != 0 && instantDry == 0 ? 256 : 0;
  // A smooth step from 0 to 256 along the piece, 128 in its middle, which blends the grain limits
  // of the two dabs without a visible seam.
  const int32_t k = Round((3.0 - 2.0 * along) * along * along * 256.0);
  const int32_t hiG = Step8(previousState.grainMaximum, currentState.grainMaximum, k);
  const int32_t loG = Step8(previousState.grainMinimum, currentState.grainMinimum, k);
  int32_t ga = std::max(std::min(grain, hiG), loG);
  const int32_t h = cell->height;
  const int32_t wetPart = (h * wet) >> 8;
  const int32_t body = Round((1.0 - 0.8 * u) * m);
  // On a dry cell half its height counts as extra grain, so relief already there takes less new
  // paint.
  ga += ((256 - wet) * h) >> 9;
  const int64_t target = int64_t{body} * op / 1900 + loG - ga;
  // A wet cell moves toward the target and can sink as well as rise, which levels wet paint. On a
  // dry cell wetPart is 0, so the target is added on top and the height never falls.
  const int64_t grown = h + (((std::clamp<int64_t>(target, 0, 65535) - wetPart) * (op + 1)) >> 8);
  cell->height = static_cast<uint16_t>(std::clamp<int64_t>(grown, 0, 0xFFFF));

  // A thin body of 10 or less leaves the flag as it was, so a faint touch does not make dry paint
  // wet.
  if (instantDry != 0)
    cell->SetFlag(0);
  else if (body > 10)
    cell->SetFlag(1);

  // Thin paint on bare canvas soaks into it instead of sitting on top.
  const double ag = coverage * g;
  double v = 0.0;
  if (body > 32) {
    v = ag * (t - 0.5);
  } else {
    const double share = body / 32.0;
    // At least 1, so a grain without any range does not divide by zero.
    const double range = std::max(std::max(hiG, ga) - loG, 1);
    const double full = (256 - op) * share + op;
    // Thin paint depends on the grain. With no body at all op is scaled by the grain's position in
    // its range and by itself, while at a body of 32 the formula gives op unchanged and so meets
    // the thick case without a jump.
    op = Round(((1.0 - share) * ((ga - loG) / range * full) + full * share) * op) >> 8;
    v = ag * (t - 0.5) * share;
  }
  if (cell->height == 0 && t > 0.5 && instantDry == 0) {
    // A fully transparent cell first takes the paint's colour at alpha 0, or the alpha raised
    // below would bring out whatever colour it held.
    if (body > 32 && PixelAlpha(cell->colour) == 0) cell->colour = e.colour & 0x00FFFFFFu;
    const auto alpha = static_cast<int32_t>(PixelAlpha(cell->colour));
    const auto target8 = static_cast<int32_t>(headAlpha);
    // Thinners 1 at full strength give v = 128, which takes alpha from 0 to 127 toward a head of
    // 255.
    const int32_t moved = alpha + ((Round(v) * (target8 - alpha) + (target8 < alpha ? 1 : 0) + 127) >> 8);
    cell->colour = WithAlpha(cell->colour, static_cast<uint32_t>(std::clamp(moved, 0, 255)));
  }

  if (op > 0) ApplyPaintToCell(cell, WithAlpha(e.colour, static_cast<uint32_t>(op)), e.GetGlossValue(), e.metal);
}

// ---- properties ----

ResultCode COilPaintNew::ListProperties(ToolPropertyList* list) {
  static constexpr ToolPropertyRow kEntries[] = {
      {kPropertyPressure, kToolPropertySlider},       {kPropertySeparator, kToolPropertySeparator},
      {kPropertyOilThinners, kToolPropertySlider},    {kPropertyOilLoading, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},   {kPropertyOilInstantDry, kToolPropertyToggle},
      {kPropertyOilEnabled, kToolPropertyToggle},     {kPropertySeparator, kToolPropertySeparator},
      {kPropertyOilBluntEnds, kToolPropertyToggle},   {kPropertyOilRoundness, kToolPropertySlider},
      {kPropertyBrushAngle, kToolPropertySlider},     {kPropertySeparator, kToolPropertySeparator},
      {kPropertyOilStreakiness, kToolPropertySlider}, {kPropertyToolSize, kToolPropertySize},
  };
  return AddToolProperties(list, kEntries);
}

ResultCode COilPaintNew::SetProperty(uint32_t id, float value) {
  // The size returns here with SetSize's own answer. Every other id, known or not, ends in
  // RebuildBrush. That reads currentThinners, so new thinners reach the bristle table at the next
  // ApplyPressureModulation.
  if (id == kPropertyToolSize) return SetSize(value);
  (void)SetToolField(this, kOilFields, id, value);
  return RebuildBrush();
}

float COilPaintNew::GetProperty(uint32_t id) { return GetToolField(this, kOilFields, id); }

// ---- the settings block ----

ResultCode COilPaintNew::WriteToolSettings(vCStream* stream) {
  return WriteSettingsFields(stream, this, kOilSettings);
}

ResultCode COilPaintNew::ReadToolSettings(vCStream* stream, int64_t length) {
  // A failed read returns its code without rebuilding the bristle table.
  const ResultCode code = ReadSettingsFields(stream, length, this, kOilSettings);
  return code != kResultSuccess ? code : RebuildBrush();
}
