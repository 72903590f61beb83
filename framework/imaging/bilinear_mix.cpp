/*
 * Mixes four neighbours along x within each row, then mixes the two row results along y. The
 * 32-bit form stays in integers when the four alphas agree and otherwise goes through floats,
 * weighing colour by alpha and dividing it out again. The 64-bit form first lends colours to
 * transparent pixels, then mixes its channels independently.
 */
#include "framework/imaging/bilinear_mix.h"

#include <cmath>

namespace {

// One 8-bit channel moved from a toward b by w / 256, rounded to nearest.
inline int32_t Lerp8(int32_t a, int32_t b, int32_t w) {
  // Both branches shift a product that is not negative, so rising and falling steps round alike.
  // Adding 127 rather than 128 leaves an exact half at a: 0 toward 1 by 128 gives 255 >> 8 = 0.
  if (a > b) return a - (((a - b) * w + 127) >> 8);
  return a + (((b - a) * w + 127) >> 8);
}

inline uint32_t Channel8(CPixel p, int shift) { return (p >> shift) & 0xFF; }

inline float Bilerp(float q0, float q1, float q2, float q3, float fx, float fy) {
  return ((q3 - q2 - q1 + q0) * fx + q2 - q0) * fy + ((q1 - q0) * fx + q0);
}

// Nothing is clamped here, so v must already round to 0 to 255; a larger value would spill into
// the next channel once shifted.
inline uint32_t RoundToByte(float v) { return static_cast<uint32_t>(std::nearbyint(v)); }

// One 16-bit channel moved from a toward b by w / 65536, rounded toward minus
// infinity (the shift of a negative product floors).
inline int64_t Lerp16(int64_t a, int64_t b, int64_t w) { return a + (((b - a) * w) >> 16); }

constexpr uint64_t kAlpha64 = 0xFFFF000000000000ull;
constexpr uint64_t kColour64 = 0x0000FFFFFFFFFFFFull;

inline bool Transparent64(uint64_t p) { return (p & kAlpha64) == 0; }

inline uint64_t WithColourOf(uint64_t p, uint64_t source) {
  return (p & kAlpha64) | (source & kColour64);
}

// A transparent pixel of a pair takes the colour of its opaque partner.
inline void FixPair(uint64_t& a, uint64_t& b) {
  // Alphas stay as they are, so the transparency tests made after this still hold. A pair with
  // both or neither transparent is left alone.
  const bool ta = Transparent64(a);
  const bool tb = Transparent64(b);
  if (ta && !tb) a = WithColourOf(a, b);
  else if (tb && !ta) b = WithColourOf(b, a);
}

}  // namespace

CPixel BilinearARGB(CPixel topLeft, CPixel topRight, CPixel bottomLeft, CPixel bottomRight,
                    uint32_t fx, uint32_t fy) {
  const uint32_t a0 = PixelAlpha(topLeft);
  const uint32_t a1 = PixelAlpha(topRight);
  const uint32_t a2 = PixelAlpha(bottomLeft);
  const uint32_t a3 = PixelAlpha(bottomRight);

  if (a0 == a1 && a0 == a2 && a0 == a3) {
    if (a0 == 0) return 0;
    // Equal alphas: no weighting is needed, so the mix stays in integers.
    const int32_t wx = static_cast<int32_t>(fx);
    const int32_t wy = static_cast<int32_t>(fy);
    CPixel result = 0;
    // Alpha goes through the loop too; with equal ends it comes back unchanged.
    for (int shift = 0; shift < 32; shift += 8) {
      const int32_t top = Lerp8(static_cast<int32_t>(Channel8(topLeft, shift)),
                                static_cast<int32_t>(Channel8(topRight, shift)), wx);
      const int32_t bottom = Lerp8(static_cast<int32_t>(Channel8(bottomLeft, shift)),
                                   static_cast<int32_t>(Channel8(bottomRight, shift)), wx);
      result |= static_cast<uint32_t>(Lerp8(top, bottom, wy)) << shift;
    }
    return result;
  }

  const float wx = static_cast<float>(fx) / 255.0f;
  const float wy = static_cast<float>(fy) / 255.0f;
  const float f0 = static_cast<float>(a0);
  const float f1 = static_cast<float>(a1);
  const float f2 = static_cast<float>(a2);
  const float f3 = static_cast<float>(a3);
  const float alpha = Bilerp(f0, f1, f2, f3, wx, wy);
  // Also keeps the division below away from an alpha of 0.
  if (alpha < 0.5f) return 0;
  const float inverse = 1.0f / alpha;
  CPixel result = RoundToByte(alpha) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    // Red 200 at alpha 255 toward red 100 at alpha 51, with fx 51 (0.2): alpha 214.2, weighted red
    // 41820, so 195 rather than the unweighted 180.
    const float mixed = Bilerp(static_cast<float>(Channel8(topLeft, shift)) * f0,
                               static_cast<float>(Channel8(topRight, shift)) * f1,
                               static_cast<float>(Channel8(bottomLeft, shift)) * f2,
                               static_cast<float>(Channel8(bottomRight, shift)) * f3, wx, wy);
    result |= RoundToByte(mixed * inverse) << shift;
  }
  return result;
}

uint64_t BilinearARGB64(uint64_t topLeft, uint64_t topRight, uint64_t bottomLeft,
                        uint64_t bottomRight, uint32_t wx, uint32_t wy) {
  uint64_t p0 = topLeft, p1 = topRight, p2 = bottomLeft, p3 = bottomRight;
  // Rows come before columns: a clear row then borrows from pixels that already carry a usable
  // colour, even where one of them is itself transparent.
  FixPair(p0, p1);
  FixPair(p2, p3);
  const bool topClear = Transparent64(p0) && Transparent64(p1);
  const bool bottomClear = Transparent64(p2) && Transparent64(p3);
  if (topClear && bottomClear) return 0;
  if (topClear) {
    p0 = WithColourOf(p0, p2);
    p1 = WithColourOf(p1, p3);
  } else if (bottomClear) {
    p2 = WithColourOf(p2, p0);
    p3 = WithColourOf(p3, p1);
  }

  const int64_t x = static_cast<int64_t>(wx);
  const int64_t y = static_cast<int64_t>(wy);
  uint64_t result = 0;
  // Colours here mix by position alone, whatever the alphas of the covered pixels. Each mix stays
  // between its two ends, so no channel reaches into its neighbour's bits.
  for (int shift = 0; shift < 64; shift += 16) {
    const auto channel = [shift](uint64_t p) { return static_cast<int64_t>((p >> shift) & 0xFFFF); };
    const int64_t top = Lerp16(channel(p0), channel(p1), x);
    const int64_t bottom = Lerp16(channel(p2), channel(p3), x);
    result |= static_cast<uint64_t>(Lerp16(top, bottom, y)) << shift;
  }
  return result;
}
