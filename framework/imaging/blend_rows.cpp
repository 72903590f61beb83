#include "framework/imaging/blend_rows.h"

#include "framework/imaging/composite_kernels.h"
#include "framework/imaging/row_targets.h"

namespace {

inline CPixel Normal(CPixel source, CPixel destination) { return composite_kernels::Over(source, destination); }
inline CPixel Behind(CPixel source, CPixel destination) { return composite_kernels::Over(destination, source); }
inline CPixel NormalInside(CPixel source, CPixel destination) {
  // (source >> 8) x 256 stays below 2^32, so the top byte is the scaled source alpha.
  const uint32_t alpha = ((source >> 8) * ((destination >> 24) + 1)) >> 24;
  return composite_kernels::Over(composite_kernels::WithAlpha(source, alpha), destination);
}

// Writing onto one of the inputs is the common case, and a loop that sees the
// two as one pointer vectorises where the three-pointer loop would have to
// fall back for exactly that overlap.
template <CPixel (*F)(CPixel, CPixel)>
__attribute__((always_inline)) inline void Rows(CPixel* out, const CPixel* source, const CPixel* destination,
                                                int32_t count) {
  if (out == destination) {
    for (int32_t i = 0; i < count; ++i) out[i] = F(source[i], out[i]);
  } else if (out == source) {
    for (int32_t i = 0; i < count; ++i) out[i] = F(out[i], destination[i]);
  } else {
    for (int32_t i = 0; i < count; ++i) out[i] = F(source[i], destination[i]);
  }
}

}  // namespace

TINTORA_ROW_FORMS(BlendRowNormal, (CPixel * out, const CPixel* source, const CPixel* destination, int32_t count),
                  (out, source, destination, count), { Rows<Normal>(out, source, destination, count); })

TINTORA_ROW_FORMS(BlendRowBehind, (CPixel * out, const CPixel* source, const CPixel* destination, int32_t count),
                  (out, source, destination, count), { Rows<Behind>(out, source, destination, count); })

TINTORA_ROW_FORMS(BlendRowNormalInside,
                  (CPixel * out, const CPixel* source, const CPixel* destination, int32_t count),
                  (out, source, destination, count), { Rows<NormalInside>(out, source, destination, count); })

// A plain forward copy, so that overlapping rows come out as pixel by pixel.
TINTORA_ROW_FORMS(BlendRowReplace, (CPixel * out, const CPixel* source, const CPixel* destination, int32_t count),
                  (out, source, destination, count), {
                    (void)destination;
                    if (out == source) return;
                    for (int32_t i = 0; i < count; ++i) out[i] = source[i];
                  })
