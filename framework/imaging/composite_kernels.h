#pragma once
// Branch-free forms of the two pixel compositing rules the drawn interface
// leans on, written so that a loop over them vectorises: every case is
// computed and the right one selected, and the one division is a
// single-precision one. They give exactly the results of the branching per-pixel
// functions (composite_pixels.h, blend_modes.h); the row loops of both files
// are built from them. Internal to the imaging library.
#include <cstdint>

#include "framework/imaging/pixel.h"

namespace composite_kernels {

// All ones when the condition holds, else 0; selects stay branch-free with it.
inline uint32_t MaskIf(bool condition) { return 0u - static_cast<uint32_t>(condition); }
inline uint32_t Select(uint32_t mask, uint32_t if_set, uint32_t if_clear) {
  return (if_set & mask) | (if_clear & ~mask);
}

// One channel moved towards the source by an 8-bit weight out of 256, with the
// rounding of the opaque rule.
inline uint32_t MixChannel(uint32_t d, uint32_t f, uint32_t weight) {
  const uint32_t below = MaskIf(f < d);
  const uint32_t diff = Select(below, d - f, f - d);
  const uint32_t delta = (diff * weight + 127) >> 8;
  return Select(below, d - delta, d + delta);
}

// floor(0x01010101 / h) for h from 2 to 65535 (the over rule uses h of 258
// and more): the single-precision quotient of 0x01010100 (the float nearest
// the numerator) and h, truncated, is exact over that whole range, as the
// tests check for every h.
inline uint32_t Reciprocal(uint32_t h) {
  return static_cast<uint32_t>(
      static_cast<int32_t>(16843008.0f / static_cast<float>(static_cast<int32_t>(h))));
}

// Source over an opaque destination, keeping the destination's alpha; a source
// alpha of 255 copies the source word. For alpha 0 and for equal colours the
// mix gives the destination back by itself.
inline CPixel Opaque(CPixel dst, CPixel src) {
  const uint32_t a = src >> 24;
  // (a x 4227199) >> 22 for every 8-bit a, without the multiply.
  const uint32_t weight = a + (a >> 7);
  const uint32_t r = MixChannel((dst >> 16) & 0xFF, (src >> 16) & 0xFF, weight);
  const uint32_t g = MixChannel((dst >> 8) & 0xFF, (src >> 8) & 0xFF, weight);
  const uint32_t b = MixChannel(dst & 0xFF, src & 0xFF, weight);
  const CPixel mixed = (dst & 0xFF000000u) | (r << 16) | (g << 8) | b;
  return Select(MaskIf(a == 255), src, mixed);
}

// Top over bottom with straight alpha in 16-bit precision, for pairs that do
// not take the opaque rule (see NeedsOpaqueRule). The rule's own cases need no
// selecting: for an opaque top or a transparent bottom k is 0 and the formula
// gives the top, and for equal colours it gives the bottom's colour, for
// every alpha pair (the tests check each).
inline CPixel OverTranslucent(CPixel top, CPixel bottom) {
  const uint32_t tA = top >> 24;
  const uint32_t bA = bottom >> 24;
  // h never falls below 1, so the division is safe in every lane, used or not.
  // The 16-bit alphas are x 257; their products (255 - a)(255 - b) x 66049
  // split into p x 65536 + p x 513, so each takes one 8 x 8-bit multiply.
  const uint32_t g = tA * 257;
  const uint32_t p = (255 - bA) * (255 - tA);
  const uint32_t h = 65535 - (p + ((p * 513) >> 16));
  const uint32_t alpha = h >> 8;
  const uint32_t q = bA * (255 - tA);
  const uint32_t k = q + ((q * 513) >> 16);
  const uint32_t l = Reciprocal(h);
  // l x (b x k + t x g) stays below 2^32, so it may be taken apart modulo 2^32.
  const uint32_t lk = l * k;
  const uint32_t lg = l * g;
  const uint32_t cr = (((bottom >> 16) & 0xFF) * lk + ((top >> 16) & 0xFF) * lg) >> 24;
  const uint32_t cg = (((bottom >> 8) & 0xFF) * lk + ((top >> 8) & 0xFF) * lg) >> 24;
  const uint32_t cb = ((bottom & 0xFF) * lk + (top & 0xFF) * lg) >> 24;
  return (alpha << 24) | (cr << 16) | (cg << 8) | cb;
}

// An opaque bottom (or a transparent top) takes the opaque rule.
inline bool NeedsOpaqueRule(CPixel top, CPixel bottom) { return ((top >> 24) == 0) | ((bottom >> 24) == 255); }

inline CPixel Over(CPixel top, CPixel bottom) {
  return Select(MaskIf(NeedsOpaqueRule(top, bottom)), Opaque(bottom, top), OverTranslucent(top, bottom));
}

// The colour word given an alpha, as the alpha forms of the pixel functions
// and the normal-inside mode form their source.
inline CPixel WithAlpha(CPixel colour, uint32_t alpha) { return (colour & 0xFFFFFFu) | (alpha << 24); }

}  // namespace composite_kernels
