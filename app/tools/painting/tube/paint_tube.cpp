// The paint tube: its sizes, its bristle table and bead profile, and the bead
// laid cell by cell.
#include "app/tools/painting/tube/paint_tube.h"

#include <algorithm>
#include <cmath>

#include "app/tools/base/brush_head.h"
#include "app/tools/base/dab_math.h"
#include "app/tools/base/end_shape.h"
#include "app/tools/base/tool_properties.h"
#include "framework/imaging/raster.h"
#include "framework/imaging/seeded_noise.h"
#include "framework/imaging/value_noise.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The profile bias of the bead's body.
double Bias(double x) { return x / (1.0 - (1.0 - x) * 0.75); }

// The start and corner pieces: the bead fades in across its middle and
// toward the piece's open end.
double CapShare(double c0, double toward, double r) {
  // Both factors are bell curves, 1 at the bead's middle and at toward = 0. On the middle line
  // toward = 0.25 gives q = 0.216 and so about 0.58 of r; past roughly 0.31 q is under 0.1 and
  // nothing is laid.
  const double q = std::exp(-std::pow((c0 - 0.5) * 3.5, 2.0) / 2.0) * std::exp(-std::pow(toward * 7.0, 2.0) / 2.0);
  if (q <= 0.1) return 0.0;
  if (q < 0.3) return (q - 0.1) / 0.20000002 * r;
  return r;
}

// The raised middle of a blob or an end cap: the height g grows toward the
// centre (A the distance from it, wobbled).
int64_t DomeHeight(double a, int64_t g) {
  // Meant for a up to 0.9: the result is 4g at the centre, g at a = 0.45 and 0 at 0.9, and would
  // turn negative beyond, so callers test a first.
  const double x = a / 0.9;
  return RoundToEven64((1.0 - x / (1.0 - (1.0 - x) * 0.6666666)) * static_cast<double>(g) * 4.0);
}

}  // namespace

CTubeNew::CTubeNew() {
  toolId = kToolPaintTube;
  RebuildBrush();
}

// Size is the one property modulated, by the wheel at full weight; the other rows are emptied. The
// first failure ends the chain and is returned, with the later rows left untouched.
ResultCode CTubeNew::InitModulationRows() {
  const ModulationEntry wheel[] = {{kPropertyToolSize, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, nullptr, 0);
  return code;
}

// Pressure plays no part here: colour and paint parameter are captured for PaintDab to read. The
// parameter is clamped before it is narrowed to a byte, and 0.5 becomes 128.
void CTubeNew::ApplyPressureModulation() {
  GetCurrentColourARGB(&segmentColour);
  segmentMetal = static_cast<uint8_t>(std::clamp(RoundToEven(GetPaintParameter() * 255.0f), 0, 255));
}

float CTubeNew::GetSizeInPixels(const StrokeSample* sample) {
  const float p = std::clamp(sample->pressure, 0.0f, 1.0f);
  // Width follows a quarter circle of the pressure, slow at first and steep near full. At size 1
  // it is 32.4 for pressure 0, 40.92 for 0.6 and 75 for 1; at size 0 it is 4 throughout. The clamp
  // above keeps the root's argument from going negative.
  return 4.0f + ((1.0f - std::sqrt(1.0f - p * p)) * 30.0f + 20.0f) * size / 50.0f * (75.0f - 4.0f);
}

ResultCode CTubeNew::RebuildBrush() {
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    const auto d = static_cast<float>(i - 60);
    bristleOffsets[i] = Vec2{1.0f, std::sqrt(3600.0f - d * d) / 60.0f};
  }
  // The bead thins toward both edges over a ramp that grows with its size.
  StrokeSample full;
  // Taken at full pressure, so the ramp depends on the size setting and not on the stroke.
  full.pressure = 1.0f;
  const float b = std::min(GetSizeInPixels(&full), 110.0f);
  // At size 1, b is 75 and n = 4.69 rounded to 5, giving ramps of 0, 0.2, 0.4, 0.6 and 0.8 from
  // each edge. A tiny bead gives n = 0, and the loop that divides by n does not run.
  const int32_t n = static_cast<int32_t>(std::nearbyint(b / 120.0f * b / 10.0f));
  for (int32_t i = 0; i < n && i < kBrushHeadBristles; ++i) {
    const float ramp = static_cast<float>(i) / static_cast<float>(n);
    bristleOffsets[i].x = ramp;
    bristleOffsets[kBrushHeadBristles - 1 - i].x = ramp;
  }
  for (int32_t j = 0; j < kBrushHeadBristles; ++j)
    beadProfile[j] = static_cast<float>((1.0 - std::cos(2.0 * kPi * j / 119.0)) / 2.0);
  return kResultSuccess;
}

// Works on one cell, with x running along the piece and y across it. The piece's kind first
// decides deposit share d, height g and the old paint wiped off; ridges are then added, the cell's
// height is moved toward its target, and colour is laid last with what opacity remains.
void CTubeNew::PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) {
  const double along = coordinates->x;
  const double c0 = coordinates->y;
  const float s = bristleOrder != 0 ? 1.0f - coordinates->y : coordinates->y;
  const double sizeCap = std::min(size, 1.0f);
  const uint32_t seed = random.z;
  const int32_t kind = SegmentKind;

  float load = 0.0f;
  float round = 0.0f;
  SampleBristlePairs(this, s, &load, &round, width);
  const double r = load;
  const double h = round;
  const double t0 = SampleBristleValues(s, width, beadProfile);
  const double beta = std::min(static_cast<double>(width), 75.0) * 0.045 / 75.0 + 0.95;
  // Bends the profile so that 0 and 1 stay put and one half becomes beta, which is 0.995 for a
  // bead 75 or wider. The bead thus has a broad flat top with steep sides.
  const double t = t0 / ((1.0 / beta - 2.0) * (1.0 - t0) + 1.0);

  const uint32_t colour = segmentColour;
  const uint8_t metal = segmentMetal;
  const double p0 = previousState.point.pressure;
  const double p1 = currentState.point.pressure;
  const double e = std::clamp(p0 + (p1 - p0) * along, 0.0, 1.0);
  int64_t g = RoundToEven64(sizeCap * 20000.0);
  const double j = std::min(h / ((1.0 - h) * 0.22222233 + 1.0) * coverage / 285.0, 1.0);

  // The shape of the piece: the deposit share and the paint wiped off first.
  int64_t value = cell->height;
  double d = 0.0;
  int64_t wiped = 0;
  // Reads value by reference at the time of the call; the amount is subtracted after the switch,
  // so each share refers to the height found in the cell.
  const auto wipe = [&](double share) { return RoundToEven64(static_cast<double>(value) * share); };
  const double x = (c0 - 0.5) * 2.0;
  const double y = (along - 0.5) * 2.0;
  const double rho = std::sqrt(x * x + y * y);
  // Wobble added to the radius: a noise value of 32768 shifts nothing, 0 shifts by one sixth
  // inward. The stroke count moves the noise, so successive strokes get different rims.
  const auto outline = [&]() {
    const double n = FractalValueNoise2D(random, NoiseCoordinate(strokeCount * 200.0 + along * width * 10000.0),
                                         NoiseCoordinate(c0 * width * 10000.0));
    return (n - 32768.0) / 196608.0;
  };
  switch (kind) {
    case kSegmentFirst:
    case kSegmentCornerOpen:
      d = CapShare(c0, 1.0 - along, r);
      wiped = wipe(Bias(d) * coverage / 255.0);
      break;
    case kSegmentCornerClose:
      d = CapShare(c0, along, r);
      wiped = wipe(Bias(d) * coverage / 255.0);
      break;
    case kSegmentMiddle:
      d = r;
      wiped = wipe(j);
      break;
    case kSegmentSingleDab: {
      // A blob whose rim wobbles with the stroke count.
      const double theta = std::atan2(y, x);
      const double w = std::min(static_cast<double>(width), 75.0);
      const double nA =
          ValueNoise1D(seed, NoiseCoordinate(((100.0 - w) * 50000.0 + 500000.0) * theta + strokeCount * 200.0));
      const double a = (nA - 32768.0) * rho / 1572864.0 + outline() + rho;
      if (a <= 0.9) {
        const double xa = a / 0.9;
        int64_t dome = DomeHeight(a, g);
        // Above half pressure a ring is added that is zero at the centre and at the rim; its
        // strength grows from 0 at e = 0.5 to full at e = 1.
        if (e > 0.5)
          dome += RoundToEven64((1.0 - xa / ((1.0 - xa) * 10.5 + 1.0)) *
                          (xa / ((1.0 - xa) * 6.333334 + 1.0) * 4.0 * static_cast<double>(g)) * (2.0 * e - 1.0));
        g = dome;
        d = r;
      } else {
        g = 0;
        // The rim carries no height and fades from 1 at 0.9 to 0 at 1, so a = 0.95 gives 0.5.
        d = a <= 1.0 ? 1.0 - (a - 0.9) * 10.0 : 0.0;
      }
      // The radius is capped at 1 because the cosine would rise again beyond it and wipe paint
      // outside the blob.
      const double k = (std::cos(std::min(a, 1.0) * kPi) + 1.0) / 2.000001;
      wiped = wipe(std::min(Bias(k) * coverage / 255.0, 1.0));
      break;
    }
    default: {
      // The end cap: the bead's rounded tip.
      const double a = rho + outline();
      if (a <= 0.9) {
        // The dome is added to the bead's own height, so the centre reaches 5g and the rim at 0.9
        // meets the bead at g.
        g += DomeHeight(a, g);
        d = r;
      } else if (y <= 0.0) {
        // The half nearer the bead keeps its full width, so the cap joins without a notch; only
        // the far half is rounded off.
        d = r;
      } else {
        d = a <= 1.0 ? 1.0 - (a - 0.9) * 10.0 : 0.0;
      }
      wiped = wipe(Bias(d) * coverage / 255.0);
      break;
    }
  }
  value = std::max<int64_t>(value - wiped, 0);
  int32_t op = RoundToEven(coverage * static_cast<double>(PixelAlpha(colour)) * d) >> 8;

  if (kind != kSegmentSingleDab) {
    // Ridges along the bead, wandering across it.
    const double q = segmentLength * along + strokeLength;
    const double nC = ValueNoise1D(seed, NoiseCoordinate((5000.0 - sizeCap * 3500.0) * q));
    double phi = (c0 - 0.5) * 1.4;
    if (phi < 0.0) phi += 2.0 * kPi;
    const double sw = SinCosAt(static_cast<float>(phi)).sine;
    const double u = (sw + nC / 300000.0) * width + q;
    const double nD = ValueNoise1D(seed, NoiseCoordinate(u * 8000.0 - sizeCap * 3000.0)) / 65536.0;
    const double v = std::fabs(std::sin(u / (sizeCap * 3.5 + 0.5)));
    const double ridge = (3.0 - 2.0 * v) * v * v * nD;
    const double nE = ValueNoise2D(seed, NoiseCoordinate(q * 300.0), NoiseCoordinate((c0 - 0.5) * 20000.0 * width)) /
                      65535.0;
    double z = Bias(nE) * 512.0;
    // Ridges appear above half pressure and reach at most an eighth of g at full pressure.
    if (e > 0.5) z += static_cast<double>(g) * ridge * 0.25 * (e - 0.5);
    g = std::max<int64_t>(g + RoundToEven64(z), 0);
  }

  const int32_t k = RoundToEven(along * 256.0);
  const int32_t hiG = StepToward8(previousState.grainMaximum, currentState.grainMaximum, k);
  const int32_t loG = StepToward8(previousState.grainMinimum, currentState.grainMinimum, k);
  // The bounds are ordered first because std::clamp requires the lower one not to exceed the
  // upper.
  int64_t a = std::clamp(grain, std::min(loG, hiG), std::max(loG, hiG));

  // Wet paint under the bead is pushed aside; a tap lands on top of it.
  const int64_t wet = cell->GetFlag() != 0 ? 256 : 0;
  // All of the height counts as wet or none of it: 256 shifted down by 8 gives the value back.
  const int64_t wp = (value * wet) >> 8;
  double m = 1.0;
  if (kind != kSegmentSingleDab) {
    value -= static_cast<int64_t>(static_cast<double>(wp) * op * t / 255.0);
    m = h;
  }
  // Dry paint raises the grain by half its height, 1000 by 500; wet paint leaves it as it is.
  a += ((256 - wet) * value) >> 9;
  const int64_t target = RoundToEven64(op * static_cast<double>(g) * m / 1760.0) + wp + loG - a;
  // Moves by op/256 of the way: on bare ground at the lowest grain, op 254, g 20000 and m 1 give a
  // target of 2886 and a rise of 2863.
  value += ((std::clamp<int64_t>(target, 0, 65535) - wp) * op) >> 8;
  cell->height = static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));
  // Set after the flag was read above; otherwise this dab would take its own paint for wet paint
  // already there.
  if (coverage * op != 0) cell->SetFlag(1);

  if (g <= 32) {
    // Thin paint settles into the grain's valleys first.
    const double share = static_cast<double>(g) / 32.0;
    const double full = (256 - op) * share + op;
    const double range = std::max<double>(std::max<int64_t>(hiG, a) - loG, 1);
    // At g = 32 the share is 1 and op comes out unchanged, so thin and thick paint meet without a
    // step.
    op = RoundToEven(((1.0 - share) * (static_cast<double>(a - loG) / range * full) + full * share) * op) >> 8;
  }
  // The colour's own alpha is already part of op, so op replaces it here.
  if (op != 0) cell->ApplyPaint((colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(op, 0, 255)) << 24), 252, metal);
}

ResultCode CTubeNew::ListProperties(ToolPropertyList* list) {
  const ResultCode code = AddToolProperty(list, kPropertyPressure, kToolPropertySlider);
  if (code != kResultSuccess) return code;
  return AddToolProperty(list, kPropertyToolSize, kToolPropertySize);
}

// An unknown id is ignored and counts as success, and so does the pressure property, which goes to
// the second parameter.
ResultCode CTubeNew::SetProperty(uint32_t id, float value) {
  if (id == kPropertyPressure) SetSecondParameter(value);
  if (id == kPropertyToolSize) return SetSize(value);
  return kResultSuccess;
}

float CTubeNew::GetProperty(uint32_t id) {
  if (id == kPropertyPressure) return GetSecondParameter();
  if (id == kPropertyToolSize) return GetSize();
  return 0.0f;
}
