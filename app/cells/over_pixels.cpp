/*
 * Blends one ARGB pixel over another in integer steps, either through the gamma tables or on the
 * raw channel values. Both blends widen the alphas to 16 bits and settle the fully clear and fully
 * opaque cases first. An opaque destination is then moved a step toward the source, while a partly
 * transparent one becomes a weighted mean of the two.
 */
#include "app/cells/over_pixels.h"

#include "framework/imaging/gamma_tables.h"

namespace {

inline uint32_t Channel(CPixel colour, int shift) { return (colour >> shift) & 0xFFu; }

inline bool SameColour(CPixel a, CPixel b) { return ((a ^ b) & 0x00FFFFFFu) == 0; }

// The alpha of a over b in 16 bits.
inline uint32_t CombinedAlpha(uint32_t as, uint32_t ad) { return 0xFFFFu - (((0xFFFFu - ad) * (0xFFFFu - as)) >> 16); }

}  // namespace

CPixel ScaleAlphaByLevel(CPixel colour, uint32_t level) {
  // Red and green sit below the alpha in the product and can carry into it: 0x01FFFF00 at level
  // 255 gives alpha 1, while 0x01000000 gives 0.
  const uint32_t alpha = static_cast<uint32_t>((static_cast<uint64_t>(colour >> 8) * level) >> 24) & 0xFFu;
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

CPixel OverLinear(CPixel source, CPixel destination) {
  const uint32_t as = (source >> 24) * 257;
  const uint32_t ad = (destination >> 24) * 257;
  if (as == 0) return destination;
  if (as == 0xFFFF || ad == 0) return source;
  const uint16_t* toLinear = Gamma8To12;
  const uint8_t* toChannel = Gamma12To8;
  if (ad == 0xFFFF) {
    if (SameColour(source, destination)) return destination;
    CPixel out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const int32_t ls = toLinear[Channel(source, shift)];
      const int32_t ld = toLinear[Channel(destination, shift)];
      // The distance is rounded unsigned and its sign put back afterwards, so steps up and down
      // are equally long. The step cannot exceed the distance, which keeps the table index between
      // ld and ls.
      const int32_t magnitude = static_cast<int32_t>(
          (static_cast<uint32_t>(ls > ld ? ls - ld : ld - ls) * as + 0x7FFFu) >> 16);
      out |= static_cast<uint32_t>(toChannel[ld + (ls >= ld ? magnitude : -magnitude)]) << shift;
    }
    return out;
  }
  const uint32_t a = CombinedAlpha(as, ad);
  const CPixel alpha = (a >> 8) << 24;
  if (SameColour(source, destination)) return (destination & 0x00FFFFFFu) | alpha;
  // as + wd never exceeds a. Two alphas of 128 give as = 32896, wd = 16383 and a = 49280, so a
  // result alpha of 192.
  const uint32_t wd = ((0x10000u - as) * ad) >> 16;
  CPixel out = alpha;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint64_t mixed = static_cast<uint64_t>(toLinear[Channel(source, shift)]) * as +
                           static_cast<uint64_t>(toLinear[Channel(destination, shift)]) * wd;
    uint64_t linear = mixed / a;
    if (linear > 4095) linear = 4095;
    out |= static_cast<uint32_t>(toChannel[linear]) << shift;
  }
  return out;
}

CPixel OverPlain(CPixel source, CPixel destination) {
  const uint32_t as = (source >> 24) * 257;
  const uint32_t ad = (destination >> 24) * 257;
  if (as == 0) return destination;
  if (as == 0xFFFF || ad == 0) return source;
  if (ad == 0xFFFF) {
    if (SameColour(source, destination)) return destination;
    // Turns alpha 1..254 into a weight out of 256: 1 -> 1, 127 -> 127, 128 -> 129, 254 -> 255.
    const uint32_t f = ((source >> 24) * 0x40807Fu) >> 22;
    CPixel out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t s = Channel(source, shift);
      const uint32_t d = Channel(destination, shift);
      const uint32_t step = ((s > d ? s - d : d - s) * f + 127) >> 8;
      out |= (s >= d ? d + step : d - step) << shift;
    }
    return out;
  }
  const uint32_t a = CombinedAlpha(as, ad);
  const CPixel alpha = (a >> 8) << 24;
  if (SameColour(source, destination)) return (destination & 0x00FFFFFFu) | alpha;
  const uint32_t wd = ((0x10000u - as) * ad) >> 16;
  // One division serves all three channels. For a = 49280 it gives 341, and 200 over 100 at two
  // alphas of 128 becomes (8217500 x 341) >> 24 = 167.
  const uint64_t reciprocal = 16843009u / a;
  CPixel out = alpha;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint64_t mixed = static_cast<uint64_t>(Channel(source, shift)) * as +
                           static_cast<uint64_t>(Channel(destination, shift)) * wd;
    uint64_t channel = (mixed * reciprocal) >> 24;
    if (channel > 255) channel = 255;
    out |= static_cast<uint32_t>(channel) << shift;
  }
  return out;
}
