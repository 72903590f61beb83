#pragma once
#include <cstdint>

// The 32-bit pixel: one word 0xAARRGGBB (in memory blue, green, red, alpha).
// Alpha is straight, not premultiplied; the colour of an alpha-0 pixel means nothing.
using CPixel = uint32_t;

inline constexpr uint32_t PixelAlpha(CPixel p) { return p >> 24; }
inline constexpr uint32_t PixelRed(CPixel p) { return (p >> 16) & 0xFF; }
inline constexpr uint32_t PixelGreen(CPixel p) { return (p >> 8) & 0xFF; }
inline constexpr uint32_t PixelBlue(CPixel p) { return p & 0xFF; }
inline constexpr CPixel MakePixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
