#pragma once
// Float wrappers of the run-time library's maths, computed in double precision.
#include <cmath>
#include <cstdint>

inline float Atan2F(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
inline float CosF(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }
inline float SinF(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }
inline float ExpF(float v) { return static_cast<float>(std::exp(static_cast<double>(v))); }
inline float LogF(float v) { return static_cast<float>(std::log(static_cast<double>(v))); }
inline float SqrtF(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
inline float FabsF(float v) { return static_cast<float>(std::fabs(static_cast<double>(v))); }
// The remainder keeps the sign of x; callers use it to bring angles into one turn.
inline float FmodF(float x, float y) { return static_cast<float>(std::fmod(static_cast<double>(x), static_cast<double>(y))); }

// The nearest integer (halves to even), held within 32 bits and 0 for NaN: a
// float read from a file may be anything, and converting one out of range is
// undefined.
// The remainder of a turn, in [0, 1); a tiny negative turn that would come
// to 1.0 in single precision is none, and so is a value that is not finite.
inline float WrapTurn(float turns) {
  float r = std::isfinite(turns) ? std::fmod(turns, 1.0f) : 0.0f;
  if (r < 0.0f) r += 1.0f;
  return r >= 1.0f ? 0.0f : r;
}

// std::lround of a float, without the library's call where the answer is
// plain: for 0 <= v < 2^23 the truncation and the fraction it leaves are
// exact, so a half rounds away from zero as the library's does. Every other
// value (negative, large, infinite, not a number) is the library's.
inline long LroundF(float v) {
  if (!(v >= 0.0f && v < 8388608.0f)) return std::lround(v);
  const auto whole = static_cast<int32_t>(v);
  return whole + (v - static_cast<float>(whole) >= 0.5f ? 1 : 0);
}

inline int32_t RoundToInt32(float v) {
  const double rounded = std::nearbyint(static_cast<double>(v));
  if (std::isnan(rounded)) return 0;
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}
