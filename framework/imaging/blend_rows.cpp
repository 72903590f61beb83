#include "framework/imaging/blend_rows.h"

#include "framework/imaging/composite_kernels.h"

#define TINTORA_ROW_LOOP __attribute__((target_clones("avx2", "default")))

TINTORA_ROW_LOOP void BlendRowNormal(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = composite_kernels::Over(source[i], destination[i]);
}

TINTORA_ROW_LOOP void BlendRowBehind(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = composite_kernels::Over(destination[i], source[i]);
}

TINTORA_ROW_LOOP void BlendRowNormalInside(CPixel* out, const CPixel* source, const CPixel* destination,
                                           int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const CPixel src = source[i];
    const CPixel dst = destination[i];
    // (src >> 8) x 256 stays below 2^32, so the top byte is the scaled source alpha.
    const uint32_t alpha = ((src >> 8) * ((dst >> 24) + 1)) >> 24;
    out[i] = composite_kernels::Over(composite_kernels::WithAlpha(src, alpha), dst);
  }
}

TINTORA_ROW_LOOP void BlendRowReplace(CPixel* out, const CPixel* source, const CPixel*, int32_t count) {
  // A plain forward copy, so that overlapping rows come out as pixel by pixel.
  if (out == source) return;
  for (int32_t i = 0; i < count; ++i) out[i] = source[i];
}
