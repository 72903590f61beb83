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

// The 64-bit pixel: four 16-bit channels, alpha in the top 16 bits, then red,
// green and blue.
using CPixel64 = uint64_t;

inline constexpr uint32_t Pixel64Alpha(CPixel64 p) { return static_cast<uint32_t>(p >> 48); }
inline constexpr uint32_t Pixel64Red(CPixel64 p) { return static_cast<uint32_t>(p >> 32) & 0xFFFF; }
inline constexpr uint32_t Pixel64Green(CPixel64 p) { return static_cast<uint32_t>(p >> 16) & 0xFFFF; }
inline constexpr uint32_t Pixel64Blue(CPixel64 p) { return static_cast<uint32_t>(p) & 0xFFFF; }
inline constexpr CPixel64 MakePixel64(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (static_cast<uint64_t>(a & 0xFFFF) << 48) | (static_cast<uint64_t>(r & 0xFFFF) << 32) |
         (static_cast<uint64_t>(g & 0xFFFF) << 16) | (b & 0xFFFF);
}
