#include "framework/imaging/pixel_hooks.h"

PixelHookFn PixelHook = DefaultPixelHook;
CoveragePixelHookFn CoveragePixelHook = DefaultCoveragePixelHook;

namespace {

// An 8-bit value as a weight out of 256.
inline uint32_t Weight256(uint32_t v) { return (v * 4227199u) >> 22; }

// One channel moved from d toward s by w / 256, rounded; the step is taken on
// the magnitude so that nothing negative is shifted.
inline uint32_t MoveToward(uint32_t d, uint32_t s, uint32_t w) {
  return d > s ? d - (((d - s) * w + 127) >> 8) : d + (((s - d) * w + 127) >> 8);
}

// Red, green and blue of the colour mixed into the pixel; the pixel's alpha stays.
inline CPixel MixColour(CPixel pixel, CPixel colour, uint32_t w) {
  return (pixel & 0xFF000000u) | (MoveToward(PixelRed(pixel), PixelRed(colour), w) << 16) |
         (MoveToward(PixelGreen(pixel), PixelGreen(colour), w) << 8) |
         MoveToward(PixelBlue(pixel), PixelBlue(colour), w);
}

}  // namespace

void CompositeOver(CPixel* pixel, CPixel colour) {
  const uint32_t sa = PixelAlpha(colour);
  if (sa == 0) return;
  const CPixel d = *pixel;
  const uint32_t da = PixelAlpha(d);
  if (sa == 255 || da == 0) {
    *pixel = colour;
    return;
  }
  const bool same_colour = (d & 0x00FFFFFFu) == (colour & 0x00FFFFFFu);
  if (da == 255) {
    if (!same_colour) *pixel = MixColour(d, colour, Weight256(sa));
    return;
  }
  const uint32_t fa = sa * 257;
  const uint32_t ba = da * 257;
  const uint32_t oa = 0xFFFFu - (((0xFFFFu - fa) * (0xFFFFu - ba)) >> 16);
  if (same_colour) {
    *pixel = ((oa >> 8) << 24) | (d & 0x00FFFFFFu);
    return;
  }
  const uint32_t bw = ((0xFFFFu - fa) * ba) >> 16;
  // fa + bw stays below oa, so the products below fit 32 bits and each
  // channel comes out at most 255.
  const uint32_t r = 0x01010101u / oa;
  const uint32_t red = (r * (fa * PixelRed(colour) + bw * PixelRed(d))) >> 24;
  const uint32_t green = (r * (fa * PixelGreen(colour) + bw * PixelGreen(d))) >> 24;
  const uint32_t blue = (r * (fa * PixelBlue(colour) + bw * PixelBlue(d))) >> 24;
  *pixel = MakePixel(oa >> 8, red, green, blue);
}

void DefaultPixelHook(CPixel* pixel, CPixel colour) {
  const uint32_t alpha = PixelAlpha(colour);
  if (alpha == 0) return;
  if (alpha == 255) {
    *pixel = colour;
    return;
  }
  *pixel = MixColour(*pixel, colour, Weight256(alpha));
}

void SourceOverPixelHook(CPixel* pixel, CPixel colour) { CompositeOver(pixel, colour); }

void DefaultCoveragePixelHook(CPixel* pixel, int32_t coverage, CPixel colour) {
  if (coverage <= 0) return;
  if (coverage >= 255) {
    *pixel = colour | 0xFF000000u;
    return;
  }
  *pixel = MixColour(*pixel, colour, Weight256(static_cast<uint32_t>(coverage)));
}

void SourceOverCoveragePixelHook(CPixel* pixel, int32_t coverage, CPixel colour) {
  if (coverage <= 0) return;
  if (coverage >= 255) {
    *pixel = colour;
    return;
  }
  CompositeOver(pixel, (static_cast<uint32_t>(coverage) << 24) | (colour & 0x00FFFFFFu));
}
