#include "framework/ui/cross_fade_pixel.h"

namespace {

// x moved toward y by f / 65536, rounded.
uint32_t Mix(uint32_t x, uint32_t y, uint32_t f) {
  if (y >= x) return x + (((y - x) * f + 32767) >> 16);
  return x - (((x - y) * f + 32767) >> 16);
}

}  // namespace

CPixel CrossFadePixel(CPixel from, CPixel to, uint32_t weight) {
  if (weight == 0) return from;
  if (weight >= 255) return to;
  const uint32_t f = weight * 257 + 1;
  const uint32_t alpha_from = PixelAlpha(from), alpha_to = PixelAlpha(to);
  if (alpha_from == 0) return (to & 0x00FFFFFFu) | (((alpha_to * 256 * f) >> 24) << 24);
  if (alpha_to == 0) return (from & 0x00FFFFFFu) | (((alpha_from * 256 * (65536 - f)) >> 24) << 24);
  const uint32_t alpha = Mix(alpha_from, alpha_to, f);
  const uint32_t unscale = (1u << 24) / (alpha + 1);
  const auto channel = [&](uint32_t shift) {
    const uint32_t a = ((alpha_from + 1) * ((from >> shift) & 0xFF)) >> 8;
    const uint32_t b = ((alpha_to + 1) * ((to >> shift) & 0xFF)) >> 8;
    const uint32_t value = (Mix(a, b, f) * unscale) >> 16;
    return (value > 255 ? 255u : value) << shift;
  };
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}
