// The three evaluators of the sticker spray's mixes.
#include "app/tools/painting/sticker/spray_mixes.h"

#include <algorithm>
#include <cmath>

#include "framework/core/random_gen.h"

namespace {

// The fractional part, truncated towards zero (it keeps the sign).
double FractionOf(double v) { return v - std::trunc(v); }

// Folds a value into [0, 1), so -0.25 becomes 0.75 and exactly 1 becomes 0. Infinite or undefined
// input gives 0. std::fmod keeps the sign of its input, hence the added 1 for negatives.
double WrapUnit(double v) {
  if (!std::isfinite(v)) return 0.0;
  double w = std::fmod(v, 1.0);
  if (w < 0.0) w += 1.0;
  // A tiny negative value rounds up to 1.0 when 1 is added.
  return w < 1.0 ? w : 0.0;
}

// Not a number (a damaged input) takes the lower bound.
double Clamp(double v, double lo, double hi) {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

// Without a generator each draw counts as 0, which is not neutral: the signed evaluator then adds
// -w.
double NextRandom(RandomGen* random) { return random != nullptr ? static_cast<double>(random->NextFloat()) : 0.0; }

// The sequence input's addend of the value evaluators.
double SequenceStep(double w, double k, bool centred) {
  const double e = std::fabs(w);
  double step = 0.0;
  if (centred) {
    // The 0.5 makes a counter of 0 yield a step of 0. With k = 51 and w = 0.25, g is 0.2 + 0.5 =
    // 0.7 and the step 2 * 0.2 = 0.4.
    const double g = e <= 0.25 ? k / 255.0 * 4.0 * e + 0.5 : (4.0 * e - 1.0) * k / 8.0 + k / 255.0 * 4.0 * e + 0.5;
    step = 2.0 * (FractionOf(g) - 0.5);
    return w < 0.0 ? -step : step;
  }
  // Uses the signed w, as FractionOf keeps the sign; the branch below works on |w| and restores
  // the sign itself. At w = 0.25 and k = 51 the step is 0.2.
  if (e <= 0.25) return FractionOf(k / 255.0 * 4.0 * w);
  step = FractionOf((4.0 * e - 1.0) * k / 8.0 + k / 255.0);
  return w < 0.0 ? -step : step;
}

}  // namespace

float SprayHueTriangle(float hue) {
  const double h = hue;
  if (h < 0.25) return static_cast<float>(4.0 * h);
  if (h < 0.5) return static_cast<float>(1.0 - 4.0 * (h - 0.25));
  if (h < 0.75) return static_cast<float>(-4.0 * (h - 0.5));
  return static_cast<float>(4.0 * (h - 0.75) - 1.0);
}

int32_t EvaluateIntChoice(const SprayMix& mix, const SprayInputs& inputs, int32_t n, int32_t gridRule,
                          RandomGen* random) {
  if (n <= 0) return 0;
  const double top = n;
  const double k = inputs.sequence;
  double v = 0.0;
  for (int32_t i = 0; i < kSprayInputCount; ++i) {
    const double w = mix.weights[i];
    if (i == kSpraySequence) {
      if (w == 0.0) continue;
      const double e = std::fabs(w);
      double f = 0.0;
      if (gridRule != 0)
        f = e <= 0.5 ? 2.0 * e * k : k * (1.0 + (2.0 * e - 1.0) * (top - 1.0));
      else
        f = top * e * k;
      v = w < 0.0 ? v - f : v + f;
      // The modulus is n + 1 so that n itself can be reached: with n = 5, an accumulator of 15
      // wraps to 3.
      v = std::isfinite(v) ? std::fmod(v, top + 1.0) : 0.0;
      if (v < 0.0) v += top + 1.0;
      continue;
    }
    double add = 0.0;
    if (i == kSprayConstant)
      add = top * w;
    else if (i == kSprayRandom)
      add = w != 0.0 ? NextRandom(random) * w * top : 0.0;
    else
      add = static_cast<double>(inputs.values[i]) * w * top;
    // Inputs of weight 0 pass through here too, so a fraction left by the Sequence step is rounded
    // at the next input. With n = 5, a wrapped 5.7 rounds to 6 and is clamped to 5.
    v = Clamp(std::round(add + v), 0.0, top);
  }
  return static_cast<int32_t>(Clamp(std::round(v), 0.0, top));
}

float EvaluateUnitValue(const SprayMix& mix, const SprayInputs& inputs, int32_t wrap, int32_t lift, RandomGen* random) {
  const double k = inputs.sequence;
  double v = 0.0;
  for (int32_t i = 0; i < kSprayInputCount; ++i) {
    const double w = mix.weights[i];
    if (w == 0.0) continue;
    // The random input pulls the accumulator towards the draw instead of adding to it: v = 0.2, a
    // draw of 0.8 and w = 0.5 give 0.5, and w = 1 replaces v entirely.
    double add = 0.0;
    if (i == kSprayConstant)
      add = w;
    else if (i == kSprayRandom)
      add = (NextRandom(random) - v) * w;
    else if (i == kSpraySequence)
      add = SequenceStep(w, k, false);
    else
      add = static_cast<double>(inputs.values[i]) * w;
    if (lift != 0 && add < 0.0) add += 1.0;
    v += add;
    v = wrap != 0 ? WrapUnit(v) : Clamp(v, 0.0, 1.0);
  }
  return static_cast<float>(v);
}

float EvaluateSignedValue(const SprayMix& mix, const SprayInputs& inputs, RandomGen* random) {
  const double k = inputs.sequence;
  double v = 0.0;
  for (int32_t i = 0; i < kSprayInputCount; ++i) {
    const double w = mix.weights[i];
    if (w == 0.0) continue;
    const double input = inputs.values[i];
    double add = 0.0;
    switch (i) {
      case kSprayConstant:
        add = w;
        break;
      case kSprayRandom:
        add = (2.0 * NextRandom(random) - 1.0) * w;
        break;
      case kSpraySequence:
        add = SequenceStep(w, k, true);
        break;
      case kSprayColourHue:
        add = w * SprayHueTriangle(static_cast<float>(input));
        break;
      case kSprayColourLightness:
        add = 2.0 * (input - 0.5) * w;
        break;
      case kSprayColourSaturation:
        // An input of 1 adds nothing at any weight. Below 0.5, w = 0.25 with input 0 adds -0.5.
        // From 0.5 on the scale starts again at 0 and reaches -1 for w = 1 with input 0; a
        // negative weight flips the sign.
        if (std::fabs(w) < 0.5) {
          add = (input - 1.0) * 2.0 * w;
        } else {
          add = (std::fabs(w) - 0.5) * 2.0 * (input - 1.0);
          if (w < 0.0) add = -add;
        }
        break;
      default:
        add = 2.0 * (input - 0.5) * w;
        break;
    }
    // Clamping at each step makes the input order matter: 0.8 + 0.5 stops at 1, and a following
    // -0.5 gives 0.5, not 0.8.
    v = Clamp(v + add, -1.0, 1.0);
  }
  return static_cast<float>(v);
}
