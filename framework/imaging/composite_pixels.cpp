#include "framework/imaging/composite_pixels.h"

#include "framework/imaging/composite_kernels.h"
#include "framework/imaging/over_rows_simd.h"
#include "framework/imaging/row_targets.h"

namespace {

// The rules as stated, pixel by pixel; the loops below are checked against them.
inline uint32_t Weight(uint32_t alpha) { return (alpha * 4227199u) >> 22; }

inline uint32_t Towards(uint32_t d, uint32_t s, uint32_t k) {
  return s > d ? d + ((k * (s - d) + 127) >> 8) : d - ((k * (d - s) + 127) >> 8);
}

inline bool SameColour(CPixel a, CPixel b) { return ((a ^ b) & 0xFFFFFFu) == 0; }

inline void MixOpaque(CPixel* destination, CPixel colour, uint32_t alpha) {
  const CPixel d = *destination;
  if (SameColour(d, colour)) return;
  const uint32_t k = Weight(alpha);
  *destination = (d & 0xFF000000u) | (Towards((d >> 16) & 0xFF, (colour >> 16) & 0xFF, k) << 16) |
                 (Towards((d >> 8) & 0xFF, (colour >> 8) & 0xFF, k) << 8) | Towards(d & 0xFF, colour & 0xFF, k);
}

inline void MixOver(CPixel* destination, CPixel colour, uint32_t a) {
  const CPixel d = *destination;
  const uint32_t dA = d >> 24;
  if (dA == 255) {
    MixOpaque(destination, colour, a);
    return;
  }
  if (dA == 0) {
    *destination = (colour & 0xFFFFFFu) | (a << 24);
    return;
  }
  const uint32_t s16 = a * 257;
  const uint32_t q = 0xFFFF - (((0xFFFF - dA * 257) * (0xFFFF - s16)) >> 16);
  if (SameColour(d, colour)) {
    *destination = (d & 0xFFFFFFu) | ((q >> 8) << 24);
    return;
  }
  const uint32_t w = (dA * 257 * (0xFFFF - s16)) >> 16;
  const uint32_t reciprocal = 16843009u / q;
  auto channel = [&](uint32_t s, uint32_t dc) { return (reciprocal * (s * s16 + dc * w)) >> 24; };
  *destination = ((q >> 8) << 24) | (channel((colour >> 16) & 0xFF, (d >> 16) & 0xFF) << 16) |
                 (channel((colour >> 8) & 0xFF, (d >> 8) & 0xFF) << 8) | channel(colour & 0xFF, d & 0xFF);
}

}  // namespace

void BlendPixelOpaque(CPixel* destination, CPixel source) {
  const uint32_t a = source >> 24;
  if (a == 0) return;
  if (a == 255) {
    *destination = source;
    return;
  }
  MixOpaque(destination, source, a);
}

void BlendPixelOpaqueAlpha(CPixel* destination, uint32_t alpha, CPixel colour) {
  if (alpha == 0) return;
  if (alpha == 255) {
    *destination = colour | 0xFF000000u;
    return;
  }
  MixOpaque(destination, colour, alpha);
}

void BlendPixelOver(CPixel* destination, CPixel source) {
  const uint32_t a = source >> 24;
  if (a == 0) return;
  if (a == 255) {
    *destination = source;
    return;
  }
  MixOver(destination, source, a);
}

void BlendPixelOverAlpha(CPixel* destination, uint32_t alpha, CPixel colour) {
  if (alpha == 0) return;
  if (alpha == 255) {
    // Fully covered: the colour, opaque (its own alpha byte is not a coverage).
    *destination = colour | 0xFF000000u;
    return;
  }
  MixOver(destination, colour, alpha);
}

TINTORA_ROW_FORMS(BlendRowOpaque, (CPixel * destination, const CPixel* source, int32_t count),
                  (destination, source, count), {
                    for (int32_t i = 0; i < count; ++i)
                      destination[i] = composite_kernels::Opaque(destination[i], source[i]);
                  })

namespace {

TINTORA_ROW_FORMS(RowOverInPixelOrder, (CPixel * destination, const CPixel* source, int32_t count),
                  (destination, source, count), {
                    for (int32_t i = 0; i < count; ++i)
                      destination[i] = composite_kernels::Over(source[i], destination[i]);
                  })

}  // namespace

// The vector forms read a run before writing it: onto the source itself or
// apart from it they may run; any other overlap keeps the pixel order.
void BlendRowOver(CPixel* destination, const CPixel* source, int32_t count) {
  const bool runs = destination == source || destination + count <= source || source + count <= destination;
  if (runs && CurrentRowTarget() == kRowAvx512) {
    OverRowAvx512(OverTop::kSource, destination, source, destination, count);
  } else if (runs && CurrentRowTarget() == kRowAvx2) {
    OverRowAvx2(OverTop::kSource, destination, source, destination, count);
  } else {
    RowOverInPixelOrder(destination, source, count);
  }
}

TINTORA_ROW_FORMS(BlendRowOpaqueAlpha,
                  (CPixel * destination, const uint8_t* alpha, CPixel colour, int32_t count),
                  (destination, alpha, colour, count), {
                    for (int32_t i = 0; i < count; ++i) {
                      destination[i] =
                          composite_kernels::Opaque(destination[i], composite_kernels::WithAlpha(colour, alpha[i]));
                    }
                  })

TINTORA_ROW_FORMS(BlendRowOverAlpha, (CPixel * destination, const uint8_t* alpha, CPixel colour, int32_t count),
                  (destination, alpha, colour, count), {
                    for (int32_t i = 0; i < count; ++i) {
                      destination[i] =
                          composite_kernels::Over(composite_kernels::WithAlpha(colour, alpha[i]), destination[i]);
                    }
                  })

TINTORA_ROW_FORMS(BlendSpanOpaque, (CPixel * destination, CPixel source, int32_t count),
                  (destination, source, count), {
                    const uint32_t a = source >> 24;
                    if (a == 0) return;
                    if (a == 255) {
                      for (int32_t i = 0; i < count; ++i) destination[i] = source;
                      return;
                    }
                    for (int32_t i = 0; i < count; ++i)
                      destination[i] = composite_kernels::Opaque(destination[i], source);
                  })

TINTORA_ROW_FORMS(BlendSpanOver, (CPixel * destination, CPixel source, int32_t count),
                  (destination, source, count), {
                    const uint32_t a = source >> 24;
                    if (a == 0) return;
                    if (a == 255) {
                      for (int32_t i = 0; i < count; ++i) destination[i] = source;
                      return;
                    }
                    for (int32_t i = 0; i < count; ++i)
                      destination[i] = composite_kernels::Over(source, destination[i]);
                  })
