#pragma once
// The sticker spray's weighted mixes: ten outputs (SprayVariant), each
// computed from sixteen inputs (SprayInput) by one of three evaluators. A
// mix is sixteen weights in [-1, 1]; an evaluator walks them in input order
// with an accumulator that starts at 0 and is brought back into its range
// after every step. The spray tool and the spray variant panel share these
// names; the evaluators are pure so that their tables can be tested alone.
#include <cstdint>

struct RandomGen;

// The ten outputs, in the order of the settings record's blocks.
enum SprayVariant : int32_t {
  kSprayRowChoice = 0,
  kSprayColumnChoice = 1,
  kSprayScale = 2,
  kSprayRotation = 3,
  kSprayHueShift = 4,
  kSprayLightnessShift = 5,
  kSpraySaturationShift = 6,
  kSprayOpacity = 7,
  kSprayScatter = 8,
  kSprayIndexOffset = 9,
};
inline constexpr int32_t kSprayVariantCount = 10;

// The sixteen inputs; 3 to 15 are measured at each placement.
enum SprayInput : int32_t {
  kSprayConstant = 0,
  kSprayRandom = 1,
  kSpraySequence = 2,
  kSprayColourHue = 3,
  kSprayColourLightness = 4,
  kSprayColourSaturation = 5,
  kSprayColourAlpha = 6,
  kSprayPressure = 7,
  kSprayTilt = 8,
  kSprayPenRotation = 9,
  kSprayDirection = 10,
  kSprayCanvasX = 11,
  kSprayCanvasY = 12,
  kSprayCentreDistance = 13,
  kSprayFingerWheel = 14,
  kSprayBarrelTwist = 15,
};
inline constexpr int32_t kSprayInputCount = 16;

struct SprayMix {
  float weights[kSprayInputCount] = {};
};

// What one placement feeds the mixes: the measured inputs (indexes 3 to 15;
// 0 to 2 are unused) and the placement counter k of the Sequence input.
struct SprayInputs {
  float values[kSprayInputCount] = {};
  int32_t sequence = 0;
};

// The triangle wave of the hue: 4h on [0, 0.25), falling to -1 at 0.75 and
// back to 0 at 1.
float SprayHueTriangle(float hue);

// An integer in 0..n. Sequence input: with gridRule, e = |w2| steps by 2e k
// up to e = 0.5 and by k (1 + (2e - 1)(n - 1)) above, else by n e k; the
// accumulator then wraps into [0, n + 1) without rounding. Every other step
// rounds and clamps to [0, n]. The result is the accumulator rounded.
int32_t EvaluateIntChoice(const SprayMix& mix, const SprayInputs& inputs, int32_t n, int32_t gridRule,
                          RandomGen* random);
// A value in [0, 1]: wrap folds every step into [0, 1), else it is clamped;
// lift adds 1 to a negative addend first.
float EvaluateUnitValue(const SprayMix& mix, const SprayInputs& inputs, int32_t wrap, int32_t lift, RandomGen* random);
// A value in [-1, 1], clamped after every step.
float EvaluateSignedValue(const SprayMix& mix, const SprayInputs& inputs, RandomGen* random);
