// The palette knife: its types, its sizes and angle, the blade profiles, the
// head at pen down, the blade's scrape and carry and its flattening deposit,
// its properties and settings block.
#include "app/tools/painting/knife/palette_knife.h"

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

namespace {

// The symmetry manager's setting messages.
constexpr uint32_t kSymmetrySettingFirst = 0xFF00117E;
constexpr uint32_t kSymmetrySettingLast = 0xFF001180;
// The symmetry kind that rotates copies instead of mirroring them.
constexpr int32_t kSymmetryRotation = 3;

// Turns into 0..1.
float Wrapped(float turns) {
  // Wrapping works for negative turns too: -0.25 becomes 0.75. A tiny negative value can round to
  // exactly 1.0 after the subtraction, and the next line turns that into 0 to keep the result
  // below one turn.
  const float t = turns - std::floor(turns);
  return t >= 1.0f ? 0.0f : t;
}

// The negated comparison sends NaN to 0 as well, because every ordered comparison with NaN is
// false.
float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

}  // namespace

CPaletteKnifeNew::CPaletteKnifeNew() {
  toolId = kToolPaletteKnife;
  knifeType = kKnifeBlade;
  blurStrength = 0.1f;
  smearStrength = 0.2f;
  // The five slots hold edge softness, particle size, particle shape, particle softness and move
  // fraction, in the order ApplyPressureModulation and the property ids use.
  const float scatterDefaults[5] = {1.0f, 0.5f, 0.0f, 0.5f, 0.5f};
  std::copy(scatterDefaults, scatterDefaults + 5, scatter);
  enabled = 1;
  fixedAngleOn = 0;
  fixedAngle = 0.0f;
  // RebuildBrush shapes the bristles from sizeCopy, so the copy must be made before that call.
  sizeCopy = size;
  RebuildBrush();
}

void CPaletteKnifeNew::ResetDefaults() {
  knifeType = kKnifeBlade;
  bladeLoad = 0.0f;
  const float scatterDefaults[5] = {1.0f, 0.5f, 0.0f, 0.5f, 0.5f};
  std::copy(scatterDefaults, scatterDefaults + 5, scatter);
  enabled = 1;
  fixedAngleOn = 0;
  fixedAngle = 0.0f;
  rebuildMark = 0;
  // The engine's strengths, then the tool base's.
  CSmudgeNew::ResetDefaults();
}

// Fills one row for each pen input, and the first failure stops the rest. Each count passed on
// must match the length of its array. Pressure starts out driving only the pressure property,
// while rotation and azimuth both start at full weight on the brush angle, where GetFixedAngle
// looks them up. Tilt gets an empty row.
ResultCode CPaletteKnifeNew::InitModulationRows() {
  const ModulationEntry pressure[] = {{kPropertyPressure, 1.0f},
                                      {kPropertyToolSize, 0.0f},
                                      {kPropertySmudgeSmearStrength, 0.0f},
                                      {kPropertySmudgeEdgeSoftness, 0.0f},
                                      {kPropertySmudgeMoveFraction, 0.0f},
                                      {kPropertySmudgeBlurStrength, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyPressure, 0.0f},
                                   {kPropertyToolSize, 0.0f},
                                   {kPropertyBrushAngle, 0.0f},
                                   {kPropertySmudgeSmearStrength, 1.0f},
                                   {kPropertySmudgeEdgeSoftness, 0.0f},
                                   {kPropertySmudgeMoveFraction, 0.0f},
                                   {kPropertySmudgeParticleSize, 0.0f},
                                   {kPropertySmudgeParticleShape, 1.0f},
                                   {kPropertySmudgeParticleSoftness, 0.0f},
                                   {kPropertySmudgeBlurStrength, 1.0f}};
  const ModulationEntry rotation[] = {{kPropertyBrushAngle, 1.0f}};
  const ModulationEntry azimuth[] = {{kPropertyBrushAngle, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 6);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 10);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, rotation, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, azimuth, 1);
  return code;
}

// Computes only the y offsets of the blade and leaves x as RebuildBrush set it. The profile is
// lowest in the middle: at full size y is about 0.05 at bristle 60 and 0.64 at bristle 0. At size
// 0 the outer value rises to about 0.91, so a small blade touches with less of its width.
void CPaletteKnifeNew::BuildBladeProfile() {
  // Sizes above 1 share the profile of size 1.
  const float z = std::min(sizeCopy, 1.0f);
  const float k = 1.0f / (z * 0.12f + 0.85f) - 2.0f;
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    const float e = static_cast<float>(i - 60) / 60.0f * 0.94f;
    const float r = 0.9025f - e * e;
    bristleOffsets[i].y = 1.0f - r / (k * (1.0f - r) + 1.0f) * 0.95f;
  }
}

// Prepares everything the next dab reads: the size copy, the pressure factors, the bristle profile
// and the inputs. It must run once before each dab, because each run moves the current pressure
// factor into the previous one.
void CPaletteKnifeNew::ApplyPressureModulation() {
  sizeCopy = size;
  // The pressure used is the mean of the segment's two ends, held to 0..1.
  const float d = Clamp01((currentState.point.pressure + previousState.point.pressure) / 2.0f);
  // The old factor is saved before it is overwritten, since PaintDab blends from it to the new one
  // along the segment.
  previousPressureFactor = pressureFactor;
  pressureFactor = 1.0f;
  // A symmetry change only leaves a mark in OnMessage. The bristles are rebuilt here, before the
  // next dab.
  if (rebuildMark != 0) RebuildBrush();
  rebuildMark = 0;
  pressureFactor = PressureModulated(kPropertyPressure, 1.0f, d);

  // All inputs first get their plain settings, and the switch then replaces just the ones that
  // pressure drives for the current type.
  inputs.smear = smearStrength;
  inputs.blur = blurStrength;
  inputs.edgeSoftness = scatter[0];
  inputs.particleSize = scatter[1];
  inputs.particleShape = scatter[2];
  inputs.particleSoftness = scatter[3];
  inputs.moveFraction = scatter[4];
  switch (knifeType) {
    case kSmudgeScatter:
      inputs.edgeSoftness = PressureModulated(kPropertySmudgeEdgeSoftness, scatter[0], d);
      inputs.moveFraction = PressureModulated(kPropertySmudgeMoveFraction, scatter[4], d);
      break;
    case kSmudgeBlur:
      inputs.blur = PressureModulated(kPropertySmudgeBlurStrength, blurStrength, d);
      break;
    case kSmudgeSmear:
      inputs.smear = PressureModulated(kPropertySmudgeSmearStrength, smearStrength, d);
      break;
    case kKnifeBlade:
      // The profile is kept between dabs and rebuilt only when the size or the type differs from
      // the one it was built for.
      if (sizeCopy != profileSize || knifeType != profileType) {
        profileSize = sizeCopy;
        profileType = knifeType;
        BuildBladeProfile();
      }
      break;
    default:
      break;
  }
  // The stroke's first dab has no dab before it.
  if (segmentCount == 0) previousPressureFactor = pressureFactor;
  inputs.pressure = pressureFactor;
  inputs.previousPressure = previousPressureFactor;
}

// Answers whether this copy of the tool is a mirrored one. Even indexes, 0 included, are never
// mirrored, and odd ones are unless the symmetry kind is rotation.
int32_t CPaletteKnifeNew::MirrorsTool() {
  if ((symmetryIndex & 1) == 0) return 0;
  // The symmetry manager's own default kind (a mirror) holds without a
  // backbone to ask.
  int32_t kind = 4;
  // The address of the local travels as two 32-bit halves, and the reply is written through it, so
  // the answer has to arrive before the send returns.
  const int64_t param = ParamFromPointer(&kind);
  SendToBackbone(kMessageSymmetryType, this, ParamLow(param), ParamHigh(param));
  return kind == kSymmetryRotation ? 0 : 1;
}

// Works out the angle for the current point. For blades this is more than a getter: each call
// moves smoothedAngle a step further, so an extra call within one dab would turn the blade further
// than intended.
float CPaletteKnifeNew::GetFixedAngle() {
  const StrokePoint& point = currentState.point;
  float a = fixedAngle;
  if (IsBlade()) {
    const float u = LookupModulation(kModulationRotation, kPropertyBrushAngle);
    // The whole turn added for a weight of zero or less does not change the direction, since the
    // sum is wrapped below.
    if (u > kNoModulation) a += point.rotation * u + (u <= 0.0f ? 1.0f : 0.0f);
    const float w = LookupModulation(kModulationAzimuth, kPropertyBrushAngle);
    // The azimuth is subtracted here and added again at the end. At weight 1 the two cancel on the
    // first dab, leaving the fixed angle plus the rotation, and later dabs differ only by the lag
    // of the smoothing.
    if (w > kNoModulation) a -= point.azimuth * w + (w <= 0.0f ? 1.0f : 0.0f);
    a = Wrapped(a);
    if (segmentCount > 0) {
      // The blade turns after the pen slowly, the short way round.
      if (std::fabs(a - smoothedAngle) > 0.5f) a += a < smoothedAngle ? 1.0f : -1.0f;
      // Four fifths of the old angle and one fifth of the new. From 0.95 towards 0.05, the target
      // is first lifted to 1.05, and 0.76 + 0.21 gives 0.97. Without the lift the blade would
      // swing back to 0.77.
      a = Wrapped(smoothedAngle * 0.8f + a / 5.0f);
    }
    smoothedAngle = a;
  }
  const float answer = point.azimuth + a;
  // A mirrored copy gets the negated angle: 0.3 becomes 0.7. Subtracting from 2 and wrapping
  // brings the result into 0..1, while the unmirrored answer may be a full turn or more.
  return MirrorsTool() != 0 ? Wrapped(2.0f - answer) : answer;
}

float CPaletteKnifeNew::GetSizeInPixels(const StrokeSample* sample) {
  if (!IsBlade()) return CSmudgeNew::GetSizeInPixels(sample);
  // Blades take their size from the sample's own pressure, not from the averaged pressure used for
  // the dab.
  const float s = PressureModulated(kPropertyToolSize, size, sample->pressure);
  return GetMinSize() + (GetMaxSize() - GetMinSize()) * s;
}

float CPaletteKnifeNew::GetDabSpacing(float sizeInPixels) {
  // A blade of 100 pixels steps 4 pixels. The constant 2 keeps small blades from stepping by next
  // to nothing.
  if (IsBlade()) return sizeInPixels / 50.0f + 2.0f;
  return CSmudgeNew::GetDabSpacing(sizeInPixels);
}

float CPaletteKnifeNew::GetBrushAngle(const StrokeSample* /*sample*/) { return GetStylusDirection(0.0f); }

// Loads the bristles for a new stroke. What is left on them from before survives or not depending
// on bladeLoad, enabled and changed.
void CPaletteKnifeNew::ResetBrushHead() {
  uint32_t colour = 0;
  GetCurrentColourARGB(&colour);
  const uint32_t a0 = PixelAlpha(colour);
  const auto metal = static_cast<uint8_t>(std::clamp(RoundToEven(GetPaintParameter() * 255.0f), 0, 255));
  // The load is squared for finer control near zero: 0.5 gives 2500 and 1.0 gives 10000. The clamp
  // keeps the amount within 16 bits.
  const auto amount =
      static_cast<uint32_t>(std::clamp<int64_t>(RoundToEven64(static_cast<double>(bladeLoad) * bladeLoad * 10000.0), 0, 0xFFFF));
  for (BrushHeadEntry& entry : currentState.brushHead) {
    if (bladeLoad <= 0.0f) {
      // An empty blade loses its old colour when enabled or changed is set, and otherwise goes on
      // with the paint it last picked up.
      if (enabled != 0 || changed != 0) entry.colour = 0;
    } else {
      // A changed colour replaces the old one outright. If it is unchanged, it is mixed into the
      // leftover paint with a weight of 50/255, about a fifth.
      if (changed != 0) {
        entry.colour = colour;
      } else {
        CPixel mixed = 0;
        LerpPaintColours(&mixed, entry.colour, colour, 50.0f / 255.0f);
        entry.colour = mixed;
      }
      // With enabled off, the entry's alpha is raised to at least that of the current colour. A
      // fully clear entry has no usable colour to raise, so it takes the current one whole.
      if (enabled == 0 && PixelAlpha(entry.colour) < a0)
        entry.colour = PixelAlpha(entry.colour) == 0 ? colour : WithClampedAlpha(entry.colour, a0);
    }
    // No deposit is pending until PathDab works one out.
    entry.value = 0;
    COilPaintNew::SetHeadAmount(&entry, amount);
    // wordA carries gloss and wordB metal, the same meaning PathDab gives them when it blends in
    // sampled cells.
    entry.wordA = 250;
    entry.wordB = metal;
  }
}

ResultCode CPaletteKnifeNew::OnMessage(uint32_t message, vCCmdTarget* /*sender*/, int32_t /*low*/, int32_t /*high*/,
                                       int32_t set) {
  // Only the bevel depends on mirroring, so other types ignore the message. The work is put off to
  // the next ApplyPressureModulation.
  if (message >= kSymmetrySettingFirst && message <= kSymmetrySettingLast && set != 0 && knifeType == kKnifeBevel)
    rebuildMark = 1;
  return kResultSuccess;
}

// Sets both bristle offsets for the current type. The bevel depends on mirroring alone, the other
// profile on sizeCopy.
ResultCode CPaletteKnifeNew::RebuildBrush() {
  if (knifeType == kKnifeBevel) {
    // A bevel: thin at one edge, rising to the other; mirrored copies bevel
    // the other way.
    const int32_t mirrored = MirrorsTool();
    for (int32_t b = 0; b < kBrushHeadBristles; ++b) {
      const float x = static_cast<float>(b) * 0.008333334f;
      const float v = 0.95f * x * x;
      // A mirrored copy writes the same curve from the other end of the head.
      const int32_t k = mirrored != 0 ? kBrushHeadBristles - 1 - b : b;
      const float v2 = v * v;
      // At b = 0 the pair is (0, 0.95), and at x = 1 it is about (0.94, 0). The divisor never
      // drops below about 0.11, so it cannot reach zero.
      bristleOffsets[k] = Vec2{v2 / (1.0f - (1.0f - v2) * 0.88888884f) * 0.95f, 0.95f - v};
    }
    return kResultSuccess;
  }
  const float z = std::min(sizeCopy, 1.0f);
  const float k = 1.0f / (z * 0.12f + 0.85f) - 2.0f;
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    const float e = (static_cast<float>(i) - 59.5f) / 59.5f * 0.94f;
    const float r = 0.9025f - e * e;
    // The y curve has the same form as in BuildBladeProfile, centred half a bristle lower. The x
    // value is about 0.99 in the middle and falls to about 0.23 at bristle 0.
    bristleOffsets[i] = Vec2{r / (1.0f - (1.0f - r) * 0.9361702f), 1.0f - r / (k * (1.0f - r) + 1.0f) * 0.95f};
  }
  return kResultSuccess;
}

// Moves paint between one bristle and the canvas cell under it. It decides how much the bristle
// gives off (entry->value), how much it keeps, and how the picked-up paint alters its colour,
// gloss and metal. PaintDab later reads the head and lays that paint down.
void CPaletteKnifeNew::PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) {
  const double d = bristleOffsets[index].y;
  const double p = pressureFactor;
  const double cap = p * 2000.0 * 0.79999995;
  // The stored amount counts in units of 20, so it is multiplied here and divided again when it is
  // put back.
  const int64_t a = int64_t{COilPaintNew::HeadAmount(*entry)} * 20;
  const double t = entry->wordB / 255.0 * 0.5;
  const double g = 0.7 + 0.3 * t;
  const double h = g * p + 0.5;
  // What is given off grows with the bristle's offset and the pressure, and is capped at about
  // 1600 * p both before and after the scaling by h and g.
  const auto given = [&](double amount) { return RoundToEven64(std::min(h * std::min(amount * d, cap) * g, cap)); };

  if (sampled == nullptr) {
    // With p = 1, d = 0.5, no metal and a stored amount of 100: a = 2000, g = 0.7 and h = 1.2, so
    // b = 840 and (2000 - 840) / 20 = 58 stays on the bristle.
    const int64_t b = RoundToEven64(std::min(h * std::min(cap, static_cast<double>(a) * d) * g, cap));
    entry->value = static_cast<uint16_t>(std::clamp<int64_t>(b, 0, 0xFFFF));
    COilPaintNew::SetHeadAmount(entry, static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(a - b, 0) / 20, 0xFFFF)));
    if (a - b >= 1 && PixelAlpha(entry->colour) != 0) entry->colour = WithClampedAlpha(entry->colour, 255);
    return;
  }

  const uint32_t ac = PixelAlpha(sampled->colour);
  const bool wet = sampled->GetFlag() != 0;
  // Only wet paint counts as material to carry, scaled by 256/3: a height of 30 gives 2560.
  int64_t r = wet ? int64_t{sampled->height} * 256 / 3 : 0;
  // This scales, in 256ths, the alpha left on a bristle that gives nothing off. It stays 0 only
  // when dry opaque paint is scraped up.
  int64_t keep = wet ? 256 : 0;
  int64_t pick = RoundToEven64(ac * d * 0.7);
  bool dryPickUp = false;
  if (r == 0) {
    if (ac < 252) {
      // Dry paint that is not nearly opaque yields no material, so the bristle keeps its alpha.
      keep = 256;
    } else {
      // Dry, opaque paint: the blade scrapes a little of it up.
      r = RoundToEven64(bristleOffsets[index].x * ac * p * 0.125);
      dryPickUp = true;
      if (r == 0) keep = 256;
    }
  }
  // A bristle with more paint than the cell gives from the surplus, and otherwise both amounts are
  // pooled. With a = 2000, r = 500 and the factors above, 1500 gives 630 off and leaves 1370.
  const int64_t b = r < a ? given(static_cast<double>(a - r)) : given(static_cast<double>(a + r));
  int64_t rest = 0;
  // After a dry scrape rest stays 0, so nothing is carried on to the next cell.
  if (!dryPickUp) {
    if (r < a)
      rest = std::max<int64_t>(a - b, 0);
    else
      rest = r - b < 0 ? a : a + r - b;
  }
  entry->value = static_cast<uint16_t>(std::clamp<int64_t>(b, 0, 0xFFFF));
  COilPaintNew::SetHeadAmount(entry, static_cast<uint32_t>(std::clamp<int64_t>(rest / 20, 0, 0xFFFF)));
  // When nothing is given off and nothing is left, the bristle still takes on colour, by half the
  // cell's alpha times the pressure.
  if (b == 0 && rest / 20 == 0) pick = RoundToEven64(ac * 0.5 * p);

  const uint32_t e = entry->colour;
  const uint32_t alpha = PixelAlpha(e);
  CPixel mixed = e;
  if (pick > 0) {
    // The pick-up is reduced by up to half, depending on the share of paint in the cell and on the
    // bristle. With no material in the cell it is simply halved.
    double q = r > 0 ? std::min(pick - static_cast<double>(pick) * r / static_cast<double>(a + r) / 2.0, 255.0)
                     : pick / 2.0;
    // With more paint in the cell than on the bristle the bristle's share counts instead: pick 80,
    // a = 1000 and r = 3000 give about 67. Here r is above a, so it cannot be zero.
    if (a < r) q = pick - static_cast<double>(pick) * a / static_cast<double>(r) / 2.0;
    const int64_t qa = std::clamp<int64_t>(RoundToEven64(q), 0, 255);
    MixPaintColours(&mixed, e, WithClampedAlpha(sampled->colour, qa));
    if (alpha != 0) {
      // Stretches 0..255 to 0..256, so that 255 becomes a full step of 256 and the old value is
      // replaced entirely.
      const auto w = static_cast<uint32_t>((static_cast<uint64_t>(qa) * 8454401u) >> 23);
      entry->wordB = static_cast<uint8_t>(CellStep(entry->wordB, sampled->metal, w));
      entry->wordA = static_cast<uint8_t>(CellStep(entry->wordA, sampled->GetGlossValue(), w));
    } else {
      // A bristle without colour has no gloss or metal worth blending, so it takes the cell's
      // values as they are.
      entry->wordB = sampled->metal;
      entry->wordA = sampled->GetGlossValue();
    }
  }
  // A bristle that gives paint off becomes opaque. One that picks up less than its own alpha moves
  // a tenth of the way towards it (pick 100 and alpha 200 give 190) before keep is applied, and
  // any other takes the mix as it is.
  if (b > 0 && PixelAlpha(mixed) != 0)
    entry->colour = WithClampedAlpha(mixed, 255);
  else if (pick < static_cast<int64_t>(alpha))
    entry->colour = WithClampedAlpha(mixed, std::clamp<int64_t>(RoundToEven64(pick * 0.1 + alpha * 0.9), 0, 255) * keep / 256);
  else
    entry->colour = mixed;
}

ResultCode CPaletteKnifeNew::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  // Blades use the plain tool stroke, while the smudge types need the smudge engine's own
  // handling. The continue step makes the same choice.
  return IsBlade() ? CToolBase::StrokeBegin(target, rect) : CSmudgeNew::StrokeBegin(target, rect);
}

ResultCode CPaletteKnifeNew::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  return IsBlade() ? CToolBase::StrokeContinue(target, rect) : CSmudgeNew::StrokeContinue(target, rect);
}

ResultCode CPaletteKnifeNew::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  return IsBlade() ? CToolBase::StrokeEnd(target, rect) : CSmudgeNew::StrokeContinue(target, rect);
}

// Lays the head's paint into one cell: it samples the head, roughens the stroke's ends with noise,
// scrapes the wet height down, adds the deposit and last blends the colour. The height comes first
// because the colour step depends on it.
void CPaletteKnifeNew::PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) {
  if (!IsBlade()) return;
  const double along = coordinates->x;
  const double across = coordinates->y;
  const uint32_t seed = random.z;
  const int32_t kind = SegmentKind;

  // bristleOrder set means that the head is read from the other end.
  float x = bristleOrder != 0 ? 1.0f - coordinates->y : coordinates->y;
  if (kind == kSegmentSingleDab) {
    const int32_t n = ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(RoundToEven64(along * 500000.0))),
                                   NoiseCoordinate(across * 1000000.0));
    // The noise shifts a single dab's sampling point by up to a sixteenth of the head either way,
    // and the clamp keeps it on the head.
    x = std::clamp(x + static_cast<float>(n - 32768) / 524287.0f, 0.0f, 1.0f);
  }
  CPaintCell e{};
  float load = 0.0f;
  SampleBrushHead(this, coordinates->x, &e, &load, x, width);
  const double l = load;

  double shape = l;
  // A single dab is cut at both ends: the bell curve is 1 in the middle and about 0.22 at either
  // end. A fuller blade lowers lo from 0.4 to 0.1, which weakens the noise.
  if (kind == kSegmentSingleDab) {
    const double n =
        ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(RoundToEven64((width * 0.8 + 40.0) * along))),
                     NoiseCoordinate(across * 20000.0 * width)) /
        65535.0;
    const double lo = (1.0 - bladeLoad) * 0.3 + 0.1;
    const double f = std::exp(-std::pow((along - 0.5) * 3.5, 2.0) / 2.0) + lo * n - 0.2;
    shape = SegmentEndShape{static_cast<float>(f), static_cast<float>(lo), static_cast<float>(lo + 0.23)}.Cut(load);
  } else if (kind != kSegmentMiddle) {
    const double n = ValueNoise2D(seed, static_cast<int32_t>(noisePhase + static_cast<uint32_t>(RoundToEven64(along * 40.0))),
                                  NoiseCoordinate(across * 20000.0 * width)) /
                     65535.0;
    // Measures the distance from the end that joins the next segment, so an opening segment is
    // ragged at its start and a closing one at its finish. Middle segments are not cut at all.
    const double y = kind == kSegmentFirst || kind == kSegmentCornerOpen ? 1.0 - along : along;
    const auto f = static_cast<float>(std::exp(-std::pow(y * 3.5, 2.0) / 2.0) + n * 0.5 * 0.95);
    shape = SegmentEndShape{f, 0.5f, 0.73f}.Cut(load);
  }
  const uint32_t headAlpha = PixelAlpha(e.colour);
  int32_t op = RoundToEven(coverage * static_cast<double>(headAlpha) * shape) >> 8;
  const int64_t wet = cell->GetFlag() != 0 ? 256 : 0;

  // A smooth step in 256ths, so the grain range passes from one dab to the next without a visible
  // edge: along = 0.25 gives 40.
  const int32_t k = RoundToEven((3.0 - 2.0 * along) * along * along * 256.0);
  const int32_t hiG = StepToward8(previousState.grainMaximum, currentState.grainMaximum, k);
  const int32_t loG = StepToward8(previousState.grainMinimum, currentState.grainMinimum, k);
  // std::clamp needs its lower bound first, and the two blended limits are ordered here to
  // guarantee that.
  int64_t a = std::clamp(grain, std::min(loG, hiG), std::max(loG, hiG));

  const int64_t v = cell->height;
  const int64_t d = RoundToEven64(e.height * 0.99);
  // In a dry cell half the paint height counts as part of the ground. In a wet cell none does.
  a += ((256 - wet) * v) >> 9;
  // The level to fill up to falls as the ground rises above the grain's low mark, so high spots
  // receive less paint.
  int64_t target = std::clamp<int64_t>(d * op / 1900 + loG - a, 0, 65535);

  // The blade scrapes wet paint flat, never below a thin film; dry paint it
  // only glides over.
  const double i = std::min(previousPressureFactor + (pressureFactor - previousPressureFactor) * along, 1.0);
  // The wet factor is 0 for dry cells, so they are never scraped. The divisor takes out the three
  // 256 scales of op, coverage and wet.
  const int64_t scraped =
      RoundToEven64(static_cast<double>(v + 280) * i * i * shape * op * coverage * static_cast<double>(wet) / 16777216.0);
  // At most v - 5 is removed, so a wet height of 100 can fall to 5, and a cell already at 5 or
  // less keeps its height.
  int64_t value = v - std::min(scraped, std::max<int64_t>(v - 5, 0));
  // In wet paint the height still there counts towards the target. A target of 128 over a height
  // of 5 leaves 123, and op = 128 then adds 61. In dry paint the deposit goes on top.
  target -= (value * wet) >> 8;
  if (target > 0) value += (op * target) >> 8;
  cell->height = static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));

  if (d <= 32) {
    // Thin paint settles into the grain's valleys first.
    const double u = static_cast<double>(d) / 32.0;
    // The minimum of 1 avoids a division by zero where the grain is flat.
    const double q = std::max<double>(std::max<int64_t>(hiG, a) - loG, 1);
    // At d = 32 this is 256 and the line below leaves op unchanged, so thin paint passes into the
    // thick case without a jump.
    const double full = (256 - op) * u + op;
    op = RoundToEven(((1.0 - u) * (static_cast<double>(a - loG) / q * full) + full * u) * op) >> 8;
    // With no paint on the cell or the blade only the alpha is dragged towards the head's, and
    // slowly: full coverage, shape and pressure give a step of about 13 in 256.
    if (cell->height == 0 && d == 0 && PixelAlpha(cell->colour) != 0) {
      const auto w = static_cast<uint32_t>(std::max<int64_t>(RoundToEven64(coverage * shape / 20.0 * i), 0));
      cell->colour = WithClampedAlpha(cell->colour, CellStep(PixelAlpha(cell->colour), headAlpha, w));
    }
  } else {
    // Thick paint leaves the cell wet, so later dabs can scrape it and PathDab can pick it up.
    cell->SetFlag(1);
  }
  if (op > 0) ApplyPaintToCell(cell, WithClampedAlpha(e.colour, op), e.GetGlossValue(), e.metal);
}

// ---- properties ----

ResultCode CPaletteKnifeNew::ListProperties(ToolPropertyList* list) {
  // The rows are added in display order, with the type first and the size last, and only the
  // current type's settings in between. A null list is accepted and left alone.
  if (list == nullptr) return kResultSuccess;
  ResultCode code =
      AddToolProperty(list, kPropertyKnifeType, kToolPropertyListedChoice, 5, kKnifeTypeList, kKnifeTypeListSecond);
  static constexpr ToolPropertyRow kHead[] = {{kPropertyPressure, kToolPropertySlider},
                                              {kPropertySeparator, kToolPropertySeparator}};
  if (code == kResultSuccess) code = AddToolProperties(list, kHead);
  if (code != kResultSuccess) return code;
  switch (knifeType) {
    case kSmudgeSmear: {
      static constexpr ToolPropertyRow kSmear[] = {{kPropertySmudgeSmearStrength, kToolPropertySlider}};
      code = AddToolProperties(list, kSmear);
      break;
    }
    case kSmudgeBlur: {
      static constexpr ToolPropertyRow kBlur[] = {{kPropertySmudgeBlurStrength, kToolPropertySlider}};
      code = AddToolProperties(list, kBlur);
      break;
    }
    case kSmudgeScatter: {
      static constexpr ToolPropertyRow kScatter[] = {
          {kPropertySmudgeEdgeSoftness, kToolPropertySlider},   {kPropertySeparator, kToolPropertySeparator},
          {kPropertySmudgeParticleSize, kToolPropertySlider},   {kPropertySmudgeParticleShape, kToolPropertySlider},
          {kPropertySmudgeParticleSoftness, kToolPropertySlider}, {kPropertySeparator, kToolPropertySeparator},
          {kPropertySmudgeMoveFraction, kToolPropertySlider}};
      code = AddToolProperties(list, kScatter);
      break;
    }
    default: {
      static constexpr ToolPropertyRow kBlade[] = {{kPropertyKnifeBladeLoad, kToolPropertySlider},
                                                   {kPropertyKnifeEnabled, kToolPropertyToggle},
                                                   {kPropertySeparator, kToolPropertySeparator},
                                                   {kPropertyKnifeFixedAngleOn, kToolPropertyToggle}};
      code = AddToolProperties(list, kBlade);
      // The angle row is present only while the fixed angle is switched on.
      if (code == kResultSuccess && fixedAngleOn != 0)
        code = AddToolProperty(list, kPropertyBrushAngle, kToolPropertySlider);
      break;
    }
  }
  if (code != kResultSuccess) return code;
  return AddToolProperty(list, kPropertyToolSize, kToolPropertySize);
}

// Stores a value and then rebuilds the bristles, as the type may have changed. The size returns
// early with SetSize's own result, and an unknown id changes nothing yet still succeeds.
ResultCode CPaletteKnifeNew::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyToolSize:
      return SetSize(value);
    case kPropertyKnifeType: {
      if (!(value >= 0.0f))
        knifeType = 0;  // NaN too
      else if (value > 4.0f)
        knifeType = 4;
      else
        knifeType = std::clamp(RoundToEven(value), 0, 4);
      // The list of properties follows the type.
      SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertyKnifeType), -1);
      // The smudge types are always reported as enabled, because the switch belongs to the blades
      // alone. The receiver gets the address of this local, so it is valid only during the call.
      int32_t notified = enabled != 0 || !IsBlade() ? 1 : 0;
      const int64_t param = ParamFromPointer(&notified);
      SendToUIManagerFlagged(kMessageToolEnabled, this, ParamLow(param), ParamHigh(param));
      break;
    }
    case kPropertyPressure:
      SetSecondParameter(value);
      break;
    case kPropertyKnifeBladeLoad:
      bladeLoad = value;
      break;
    case kPropertyKnifeEnabled:
      // A copy's answer is the value itself, not a result.
      (void)SetEnabled(value != 0.0f ? 1 : 0);
      break;
    case kPropertyKnifeFixedAngleOn:
      fixedAngleOn = value != 0.0f ? 1 : 0;
      // The fixed angle's slider comes and goes with it.
      SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertyKnifeFixedAngleOn), -1);
      break;
    case kPropertyBrushAngle:
      fixedAngle = value;
      break;
    case kPropertySmudgeSmearStrength:
      smearStrength = value;
      break;
    case kPropertySmudgeBlurStrength:
      blurStrength = value;
      break;
    case kPropertySmudgeEdgeSoftness:
    case kPropertySmudgeParticleSize:
    case kPropertySmudgeParticleShape:
    case kPropertySmudgeParticleSoftness:
    case kPropertySmudgeMoveFraction:
      // The five ids must stay consecutive and in this order, as their distance from the first one
      // is the index. GetProperty relies on the same mapping.
      scatter[id - kPropertySmudgeEdgeSoftness] = value;
      break;
    default:
      break;
  }
  RebuildBrush();
  return kResultSuccess;
}

float CPaletteKnifeNew::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyToolSize:
      return GetSize();
    case kPropertyKnifeType:
      return static_cast<float>(knifeType);
    case kPropertyPressure:
      return GetSecondParameter();
    case kPropertyKnifeBladeLoad:
      return bladeLoad;
    case kPropertyKnifeEnabled:
      return enabled != 0 ? 1.0f : 0.0f;
    case kPropertyKnifeFixedAngleOn:
      return fixedAngleOn != 0 ? 1.0f : 0.0f;
    case kPropertyBrushAngle:
      return fixedAngle;
    case kPropertySmudgeSmearStrength:
      return smearStrength;
    case kPropertySmudgeBlurStrength:
      return blurStrength;
    case kPropertySmudgeEdgeSoftness:
    case kPropertySmudgeParticleSize:
    case kPropertySmudgeParticleShape:
    case kPropertySmudgeParticleSoftness:
    case kPropertySmudgeMoveFraction:
      return scatter[id - kPropertySmudgeEdgeSoftness];
    default:
      return 0.0f;
  }
}

// ---- the settings block ----

ResultCode CPaletteKnifeNew::WriteToolSettings(vCStream* stream) {
  // Writes twelve four-byte values, 48 bytes in all, and stops at the first failure.
  // ReadToolSettings expects this same order, so a new field can only go at the end.
  ResultCode code = stream->WriteUInt32(static_cast<uint32_t>(knifeType));
  if (code == kResultSuccess) code = stream->WriteFloat(blurStrength);
  if (code == kResultSuccess) code = stream->WriteFloat(smearStrength);
  for (int32_t n = 0; n < 5 && code == kResultSuccess; ++n) code = stream->WriteFloat(scatter[n]);
  if (code == kResultSuccess) code = stream->WriteFloat(bladeLoad);
  if (code == kResultSuccess) code = stream->WriteInt32(enabled);
  if (code == kResultSuccess) code = stream->WriteInt32(fixedAngleOn);
  if (code == kResultSuccess) code = stream->WriteFloat(fixedAngle);
  return code;
}

ResultCode CPaletteKnifeNew::ReadToolSettings(vCStream* stream, int64_t length) {
  SettingsBlockReader block(stream, length);
  int32_t type = 0;
  ResultCode code = block.Word(&type);
  if (code != kResultSuccess) return code;
  // Older records keep the bevel where a newer one would store a negative
  // type.
  knifeType = type < 0 ? kKnifeBevel : std::min(type, 4);
  // Records may end early. The length is checked before each strength, once for the five scatter
  // values and once for the last four, so values that a shorter record lacks stay as they were.
  if (block.More()) code = block.Fraction(&blurStrength);
  if (code == kResultSuccess && block.More()) code = block.Fraction(&smearStrength);
  if (code == kResultSuccess && block.More())
    for (int32_t n = 0; n < 5 && code == kResultSuccess; ++n) code = block.Fraction(&scatter[n]);
  if (code == kResultSuccess && block.More()) {
    code = block.Fraction(&bladeLoad);
    if (code == kResultSuccess) code = block.Switch(&enabled);
    if (code == kResultSuccess) code = block.Switch(&fixedAngleOn);
    if (code == kResultSuccess) code = block.Fraction(&fixedAngle);
  }
  if (code != kResultSuccess) return code;
  // The bristles are rebuilt last, since their shape depends on the type just read.
  return RebuildBrush();
}
