// The round nib's rim coverage, by the angle and by a bound on the radius.
#include "app/tools/painting/ink/ink_nib.h"

#include <algorithm>
#include <cmath>

#include "framework/core/geometry.h"
#include "framework/imaging/raster.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
// A float's relative rounding, 2^-24.
constexpr double kUnit = 5.9604644775390625e-8;
// The angle the table form turns by: the arc tangent, the nib's angle and a
// turn added or taken away, each a float, and the table's interpolation, with
// room to spare (together they stay under 3e-6).
constexpr double kAngleError = 1.0e-5;
// A relative spread of the radius beyond which the bound settles too few cells.
constexpr double kWidestSpread = 1.0e-2;

// The coverage of a cell e inside the edge.
float EdgeCoverage(const RoundNib& nib, float e) {
  e = nib.antialias != 0 ? std::min(e, 1.0f) : (e >= 0.5f ? 1.0f : 0.0f);
  return std::max(e, 0.0f) * nib.intensity;
}

// The float nearest v on its side.
float FloatAtMost(double v) {
  const auto f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
}
float FloatAtLeast(double v) {
  const auto f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, HUGE_VALF) : f;
}

}  // namespace

RoundNib MakeRoundNib(float b, float t, float angle, float intensity, int32_t antialias) {
  RoundNib nib;
  nib.b2 = b * b;
  nib.t2 = t * t;
  nib.angle = angle;
  nib.intensity = intensity;
  nib.antialias = antialias;
  const double low = std::min(nib.b2, nib.t2);
  const double high = std::max(nib.b2, nib.t2);
  // Sizes, angles or an intensity that are not numbers take the angle every time.
  if (!std::isfinite(nib.b2) || !std::isfinite(nib.t2) || !(low > 0.0) || !(std::fabs(angle) < 16.0f) ||
      !std::isfinite(intensity) || intensity < 0.0f)
    return nib;
  // The radius moves with the angle by at most (high - low) / low of itself
  // (the roundings of the squared sine and cosine and their products count as
  // a turn); the rest of its float arithmetic is 5 roundings.
  const double spread = 6.0 * kUnit + (high - low) / low * kAngleError;
  if (!(spread < kWidestSpread)) return nib;
  nib.cosine = std::cos(static_cast<double>(angle));
  nib.sine = std::sin(static_cast<double>(angle));
  nib.spread = spread;
  nib.outside = FloatAtMost(high * (1.0 + spread));
  // Inside the least radius less a cell every cell is covered whole: the
  // coverage only grows inwards, so one cell checked settles them all.
  const float least = FloatAtLeast(low * (1.0 - spread));
  const double edge = std::sqrt(static_cast<double>(least)) - 1.0;
  float solid = edge > 0.0 ? static_cast<float>(edge * edge) : -1.0f;
  while (solid >= 0.0f && EdgeCoverage(nib, std::sqrt(least) - std::sqrt(solid)) != intensity)
    solid = solid > 1.0f ? std::nextafter(solid, 0.0f) * 0.999f : -1.0f;
  nib.solid = solid;
  if (nib.b2 == nib.t2) {
    // A circle: the radius is the same every way round.
    nib.circle = 1;
    nib.low = least;
    nib.high = nib.outside;
  }
  return nib;
}

float RimCoverage(const RoundNib& nib, float dx, float dy, float d2) {
  float psi = std::atan2(-dx, dy) + nib.angle - kTwoPi;
  if (psi < 0.0f) psi += kTwoPi;
  const SinCosPair sc = SinCosAt(psi);
  const float s = sc.sine;
  const float k = sc.cosine;
  const float b2 = nib.b2;
  const float t2 = nib.t2;
  const float denominator = k * k * b2 + s * s * t2;
  const float r2 = denominator > 0.0f ? (k * k * b2 * t2 + s * s * t2 * b2) / denominator : t2;
  if (d2 > r2) return 0.0f;
  return EdgeCoverage(nib, std::sqrt(r2) - std::sqrt(d2));
}

float RimCoverageBounded(const RoundNib& nib, float dx, float dy, float d2) {
  if (nib.spread > 0.0) {
    if (d2 > nib.outside) return 0.0f;
    if (d2 <= nib.solid) return nib.intensity;
    float low = nib.low;
    float high = nib.high;
    if (nib.circle == 0) {
      if (!(d2 > 0.0f)) return RimCoverage(nib, dx, dy, d2);
      // The cell's direction turned by the nib: its cosine and sine times the
      // distance.
      const double k = dy * nib.cosine + dx * nib.sine;
      const double s = dy * nib.sine - dx * nib.cosine;
      const double b2 = nib.b2;
      const double t2 = nib.t2;
      const double r2 = b2 * t2 * (k * k + s * s) / (k * k * b2 + s * s * t2);
      // The table form's radius is a float between these two.
      high = FloatAtMost(r2 * (1.0 + nib.spread));
      low = FloatAtLeast(r2 * (1.0 - nib.spread));
    }
    if (d2 > high) return 0.0f;
    if (d2 <= low) {
      // The square root and what follows only grow with the radius: the
      // coverage at both ends settles every radius between.
      const float root = std::sqrt(d2);
      const float least = EdgeCoverage(nib, std::sqrt(low) - root);
      const float most = EdgeCoverage(nib, std::sqrt(high) - root);
      if (RoundToEven(least) == RoundToEven(most)) return least;
    }
  }
  return RimCoverage(nib, dx, dy, d2);
}
