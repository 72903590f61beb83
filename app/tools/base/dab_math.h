#pragma once
// Small arithmetic of the tools' PaintDab and PathDab: rounding to a 64-bit
// integer, noise coordinates that wrap, and a colour with its alpha clamped.
// Pure functions: any band worker may call them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/imaging/pixel.h"

// Rounded to nearest, ties to even, without the 32-bit limit of RoundToEven.
inline int64_t RoundToEven64(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// A 16.16 noise coordinate: long strokes run past 32 bits, and the noise
// lattice simply wraps there.
inline int32_t NoiseCoordinate(double v) { return static_cast<int32_t>(static_cast<uint32_t>(RoundToEven64(v))); }

// The colour with the alpha brought into 0..255.
inline CPixel WithClampedAlpha(CPixel colour, int64_t alpha) {
  return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp<int64_t>(alpha, 0, 255)) << 24);
}
