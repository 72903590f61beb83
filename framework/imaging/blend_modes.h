#pragma once
// The framework's 28 ways of compositing one 32-bit pixel (the source) onto
// another (the destination). The drawn user interface picks a function by mode
// number and calls it once per pixel, so every function is integer-only (bar the
// Lab colour mode), allocation-free and exact to the bit. The layers of a
// painting number their blend modes differently; this numbering is the
// framework's own.
#include <atomic>
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

class CImNav;

// The framework's blend-mode numbers. The names describe the arithmetic; the
// names users see live in the resource files.
enum BlendMode : int32_t {
  kBlendNormal = 0,                 // source over destination
  kBlendBehind = 1,                 // destination over source
  kBlendNormalInside = 2,           // source over destination, within the destination's alpha
  kBlendReplace = 3,                // the source pixel as it is
  kBlendDissolve = 4,               // source or destination, chosen at random by source alpha
  kBlendMultiply = 5,
  kBlendMultiplyDoubled = 6,
  kBlendScreen = 7,
  kBlendScreenDoubled = 8,
  kBlendLighten = 9,
  kBlendDarken = 10,
  kBlendColourDodge = 11,
  kBlendColourBurn = 12,
  kBlendSoftLight = 13,
  kBlendHardLight = 14,
  kBlendOverlay = 15,
  kBlendHardLightPlain = 16,
  kBlendAwayFromSource = 17,
  kBlendTowardSourceDoubled = 18,
  kBlendOverlayRoundedUp = 19,
  kBlendDifference = 20,
  kBlendInvertedDifference = 21,
  kBlendDifferenceFromNegative = 22,
  kBlendInvertedDifferenceFromNegative = 23,
  kBlendHue = 24,
  kBlendSaturation = 25,
  kBlendValue = 26,
  kBlendColourLab = 27,
};

inline constexpr int32_t kBlendModeCount = 28;

// Stores the blend of `source` onto `destination` through `out` and returns `out`.
using PixelBlendFunction = CPixel* (*)(CPixel* out, CPixel source, CPixel destination);

// The pixel function of a mode, or null for a number outside 0..27.
PixelBlendFunction GetPixelBlendFunction(int32_t mode);

// Every out pixel becomes the mode's blend of the source and destination pixels
// at the same row and column, over the width and height the three areas have
// in common. The out navigator may be the destination's. 6 when any of the
// three is invalid or not 32-bit, or for a mode outside 0..27 (nothing is
// touched then).
ResultCode BlendImages(CImNav& out, CImNav& source, CImNav& destination, int32_t mode);

// The dissolve mode's generator: two words, both 0 at start-up, never seeded,
// advanced once per dissolve call by whichever thread calls. Callers on several
// threads share it without a lock and simply get an unpredictable sequence; the
// words are relaxed atomics so that sharing is not a data race.
struct DissolveRandomState {
  std::atomic<uint32_t> first{0};
  std::atomic<uint32_t> second{0};
};
extern DissolveRandomState DissolveRandom;
