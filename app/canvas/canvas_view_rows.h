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
// out[i] = MovePixelToward(MovePixelToward(a[i], b[i], wx[i]),
//                          MovePixelToward(c[i], d[i], wx[i]), wy[i]).
void BilinearRow(const CPixel* a, const CPixel* b, const CPixel* c, const CPixel* d, const Weights4* wx,
                 const Weights4* wy, CPixel* out, int32_t count);
// The opaque mean of four: alpha 255, each colour channel the sum of the four
// shifted down by 2.
void MeanOfFourRow(const CPixel* a, const CPixel* b, const CPixel* c, const CPixel* d, CPixel* out, int32_t count);
// out[i] is the opaque mean of the two by two block at column 2i of two rows.
void HalveRow(const CPixel* upper, const CPixel* lower, CPixel* out, int32_t count);

}  // namespace view_rows
