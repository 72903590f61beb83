#pragma once
// The pixel arithmetic of the canvas's view and the row loops built on it.
// Each row loop gives, word for word, what the pixel functions give pixel by
// pixel; they are built for plain x86-64, AVX2 and AVX-512 and run the form
// the processor has (framework/imaging/row_targets.h), and the view's
// pixel-by-pixel drawing (kRowReference) is what the tests hold them to.
#include <cstdint>

#include "framework/imaging/pixel.h"

namespace view_rows {

inline uint32_t Channel(CPixel p, int shift) { return (p >> shift) & 0xFFu; }

// a moved toward b by w on 256 (w at most 256), rounded.
inline uint32_t MoveToward(uint32_t a, uint32_t b, uint32_t w) {
  if (b >= a) return a + (((b - a) * w + 127) >> 8);
  return a - (((a - b) * w + 127) >> 8);
}

// MoveToward on all four bytes.
inline CPixel MovePixelToward(CPixel a, CPixel b, uint32_t w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= MoveToward(Channel(a, shift), Channel(b, shift), w) << shift;
  return out;
}

// The smoothstep weight of a 16-bit fraction, 0..255.
inline uint32_t Smoothstep(uint32_t f) {
  const uint64_t f2 = (static_cast<uint64_t>(f) * f) >> 16;
  return static_cast<uint32_t>(((f2 * (0x18000u - f)) * 2) >> 24);
}

// Smoothstep in 32-bit arithmetic only, as the turned rows weigh their
// mixes: (f2 * g) >> 23 with g split at its seventh bit, so that no product
// passes 2^26. Equal to Smoothstep for every 16-bit fraction.
inline uint32_t Smoothstep32(uint32_t f) {
  const uint32_t f2 = (f * f) >> 16;
  const uint32_t g = 0x18000u - f;
  return (f2 * (g >> 7) + ((f2 * (g & 127u)) >> 7)) >> 16;
}

// n / d for every n of at most 255 * d and d from 1 to kReciprocalLimit, as
// a multiply and a shift: m = ceil(2^40 / d) is over 2^40 / d by less than
// one, so n * m / 2^40 is over n / d by less than 255 * d / 2^40, which is
// below 1 / d and never reaches the next whole number. n * m stays below 2^48.
constexpr uint32_t kReciprocalLimit = 65536;
inline uint64_t ReciprocalOf(uint32_t d) { return ((uint64_t{1} << 40) + d - 1) / d; }
inline uint32_t DivideBy(uint64_t n, uint64_t reciprocal) { return static_cast<uint32_t>((n * reciprocal) >> 40); }

// How a turned row mixes the four display pixels about each position.
enum TurnedMix : int32_t {
  kTurnedSmooth = 0,  // bilinear, weighted by Smoothstep of the fractions
  kTurnedLinear = 1,  // bilinear, weighted by the fractions' top eight bits
  kTurnedHalves = 2,  // the opaque mean of the four
};

// Where a turned row reads: pixel i at (sx + i * dx, sy + i * dy) in 16.16 of
// a display of width x height pixels, rows stride pixels apart.
struct TurnedWalk {
  const CPixel* display;
  intptr_t stride;
  int32_t width;
  int32_t height;
  int64_t sx;
  int64_t sy;
  int64_t dx;
  int64_t dy;
};

// One pixel of a turned row, read at (sx, sy): false, and out untouched,
// unless its four display pixels (ix, iy) .. (ix + 1, iy + 1) lie inside
// and are all opaque.
inline bool TurnedPixel(const TurnedWalk& walk, int64_t sx, int64_t sy, int32_t mix, CPixel* out) {
  const int32_t ix = static_cast<int32_t>(sx >> 16);
  const int32_t iy = static_cast<int32_t>(sy >> 16);
  if (!(ix >= 0 && iy >= 0 && ix + 1 < walk.width && iy + 1 < walk.height)) return false;
  const CPixel* r0 = walk.display + static_cast<intptr_t>(iy) * walk.stride + ix;
  const CPixel* r1 = r0 + walk.stride;
  const CPixel p = r0[0], q = r0[1], r = r1[0], t = r1[1];
  if ((p & q & r & t) < 0xFF000000u) return false;
  if (mix == kTurnedHalves) {
    // Red and blue side by side in one word, green apart: four sums of at
    // most 1020 fit in their ten bits.
    const uint32_t rb = (p & 0x00FF00FFu) + (q & 0x00FF00FFu) + (r & 0x00FF00FFu) + (t & 0x00FF00FFu);
    const uint32_t g = (p & 0x0000FF00u) + (q & 0x0000FF00u) + (r & 0x0000FF00u) + (t & 0x0000FF00u);
    *out = 0xFF000000u | ((rb >> 2) & 0x00FF00FFu) | ((g >> 2) & 0x0000FF00u);
    return true;
  }
  const uint32_t fx = static_cast<uint32_t>(sx & 0xFFFF);
  const uint32_t fy = static_cast<uint32_t>(sy & 0xFFFF);
  const uint32_t wx = mix == kTurnedLinear ? fx >> 8 : Smoothstep(fx);
  const uint32_t wy = mix == kTurnedLinear ? fy >> 8 : Smoothstep(fy);
  *out = MovePixelToward(MovePixelToward(p, q, wx), MovePixelToward(r, t, wx), wy);
  return true;
}

// TurnedPixel over count pixels of a turned row: out[i] is the mixed pixel
// of every pixel it gives, and the indices of the others go to alone, in
// order, and their count to aloneCount (their out pixels hold anything).
void TurnedRow(const TurnedWalk& walk, int32_t mix, CPixel* out, int32_t* alone, int32_t* aloneCount,
               int32_t count);

// Weights of the rows below, one per pixel repeated in four 16-bit lanes.
struct Weights4 {
  uint16_t lane[4];
};
inline Weights4 MakeWeights4(uint32_t w) {
  const auto v = static_cast<uint16_t>(w);
  return Weights4{{v, v, v, v}};
}

// out[i] = MovePixelToward(a[i], b[i], w[i]) (w at most 255).
void MoveRowToward(const CPixel* a, const CPixel* b, const Weights4* w, CPixel* out, int32_t count);
// out[i] = MovePixelToward(source[columns[i]], source[columns[i] + 1], w[i])
// (w at most 255): a row mixed across its column pairs.
void MixColumnPairsRow(const CPixel* source, const int32_t* columns, const Weights4* w, CPixel* out, int32_t count);
// out[i] = MovePixelToward(a[i], b[i], w) (w at most 255).
void MoveRowTowardBy(const CPixel* a, const CPixel* b, uint32_t w, CPixel* out, int32_t count);
// red[i], green[i] and blue[i] each take their channel of row[i].
void AddColumnSums(const CPixel* row, uint32_t* red, uint32_t* green, uint32_t* blue, int32_t count);
// out[i] is the opaque mean of the two by two block at column 2i of two rows.
void HalveRow(const CPixel* upper, const CPixel* lower, CPixel* out, int32_t count);

}  // namespace view_rows
