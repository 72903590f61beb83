#include "framework/imaging/gamma_mix.h"

#include <cstdint>

namespace {

constexpr uint32_t kFullWeight = 65535;

// An 8-bit alpha as a weight 0 to 65535.
inline uint32_t Weight(CPixel p) { return PixelAlpha(p) * 257; }

inline uint32_t Channel(CPixel p, int shift) { return (p >> shift) & 0xFF; }

// One channel moved from d toward s by ws / 65536 in linear light, rounded to
// nearest; the step is taken on the magnitude so the shift never sees a
// negative product.
inline uint32_t MixChannel(uint32_t d8, uint32_t s8, uint32_t ws, const GammaTable& gamma) {
  const uint32_t d = gamma.toLinear[d8];
  const uint32_t s = gamma.toLinear[s8];
  const uint32_t linear = d > s ? d - (((d - s) * ws + 0x7FFF) >> 16)
                                : d + (((s - d) * ws + 0x7FFF) >> 16);
  return gamma.toChannel[linear];
}

inline uint32_t OverChannel(uint32_t d8, uint32_t s8, uint32_t ws, uint32_t k, uint32_t h,
                            const GammaTable& gamma) {
  const uint32_t linear = (gamma.toLinear[s8] * ws + gamma.toLinear[d8] * k) / h;
  return gamma.toChannel[linear];
}

}  // namespace

CPixel* GammaMixPixel(CPixel* out, CPixel destination, CPixel source, const GammaTable* gamma) {
  const uint32_t ws = Weight(source);
  if (ws == 0) {
    *out = destination;
    return out;
  }
  if (ws == kFullWeight) {
    *out = source;
    return out;
  }
  const GammaTable& g = *gamma;
  *out = MakePixel(255, MixChannel(Channel(destination, 16), Channel(source, 16), ws, g),
                   MixChannel(Channel(destination, 8), Channel(source, 8), ws, g),
                   MixChannel(Channel(destination, 0), Channel(source, 0), ws, g));
  return out;
}

CPixel* GammaOverPixel(CPixel* out, CPixel destination, CPixel source, const GammaTable* gamma) {
  const uint32_t ws = Weight(source);
  const uint32_t wd = Weight(destination);
  if (ws == 0) {
    *out = destination;
    return out;
  }
  if (ws == kFullWeight || wd == 0) {
    *out = source;
    return out;
  }
  if (wd == kFullWeight) return GammaMixPixel(out, destination, source, gamma);

  // h is the combined coverage and k the destination's share of it left after
  // the source; both source and destination are partly covered here, so h > 0
  // and the weighted sum over h never exceeds the larger linear value.
  const uint32_t h = kFullWeight - (((kFullWeight - wd) * (kFullWeight - ws)) >> 16);
  const uint32_t k = ((65536 - ws) * wd) >> 16;
  const GammaTable& g = *gamma;
  *out = MakePixel(h >> 8, OverChannel(Channel(destination, 16), Channel(source, 16), ws, k, h, g),
                   OverChannel(Channel(destination, 8), Channel(source, 8), ws, k, h, g),
                   OverChannel(Channel(destination, 0), Channel(source, 0), ws, k, h, g));
  return out;
}
