#pragma once
// The program-wide Gaussian falloff by squared distance, for a radius of 100
// cells: entry i (0..9999) is (g(sqrt i) - g(sqrt 9999)) / (1 - g(sqrt 9999))
// with g(r) = exp(-(0.035 r)^2 / 2), so entry 0 is 1, it falls monotonically
// and entry 9999 is exactly 0. The dab renderers and the highlight overlay
// read it; it is filled during static start-up, before anything reads it.
#include <cstdint>

inline constexpr int32_t kSoftFalloffEntries = 10000;
extern float SoftFalloffTable[kSoftFalloffEntries];
void BuildSoftFalloffTable();
