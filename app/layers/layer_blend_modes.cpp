/*
 * Blends one source pixel onto one destination pixel by layer blend mode, and merges bump heights.
 * Most modes work in two steps: an operation finds the colour the source should have over this
 * destination, and BaseCompositeFunction then lays that colour down. Dissolve skips the second
 * step, and modes without a function of their own fall back to the default of the requested
 * variant. BaseCompositeFunction and MixSeed are per thread, so they have to be set on the thread
 * that composites, before the pixel is worked on. The mode tables are indexed by mode id, so their
 * order must match the ids.
 */
#include "app/layers/layer_blend_modes.h"

#include <cmath>
#include <cstdlib>

#include "framework/core/colour_space.h"

namespace {

// ---------------------------------------------------------------------------
// Channel formulas: d is the destination channel, s the source's, both 0..255.

uint32_t ChannelMin(uint32_t d, uint32_t s) { return d < s ? d : s; }
uint32_t ChannelMax(uint32_t d, uint32_t s) { return d > s ? d : s; }

// 66050 / 2^24 is 1/255 to within what an 8-bit result can show.
uint32_t ChannelMultiply(uint32_t d, uint32_t s) { return (d * s * 66050u) >> 24; }
// The largest product, 255 * 255 * 66050 = 4294901250, just fits in 32 bits; a multiplier much
// larger would wrap.
uint32_t ChannelScreen(uint32_t d, uint32_t s) {
  return 255u - (((255u - d) * (255u - s) * 66050u) >> 24);
}

// The caller picks the half, overlay by the destination and hard light by the source. A picked
// channel below 128 keeps the low branch within 255; one of 128 or more keeps the shifted product
// of the high branch within 255, so the subtraction cannot wrap.
uint32_t OverlayFormula(uint32_t d, uint32_t s, bool low) {
  return low ? (d * (s + 1u)) >> 7 : 255u - (((255u - d) * (256u - s)) >> 7);
}
uint32_t ChannelOverlay(uint32_t d, uint32_t s) { return OverlayFormula(d, s, d < 128u); }
uint32_t ChannelHardLight(uint32_t d, uint32_t s) { return OverlayFormula(d, s, s < 128u); }

// At s = 128 the destination stays as it is; a lower s darkens it and a higher one lightens it.
// For d = 128, k is 64: s = 0 gives 64, and s = 255 gives 192, since t is then -8128 and -63.5 is
// rounded down to -64.
uint32_t ChannelSoftLight(uint32_t d, uint32_t s) {
  const int32_t k = static_cast<int32_t>(d - ((d * (d + 1u)) >> 8));
  const int32_t t = k * (128 - static_cast<int32_t>(s));
  // The product is negative above s = 128: the step must round down, not toward 0.
  const int32_t step = t >= 0 ? t / 128 : -((-t + 127) / 128);
  return static_cast<uint32_t>(static_cast<int32_t>(d) - step);
}

uint32_t ChannelDifference(uint32_t d, uint32_t s) { return d > s ? d - s : s - d; }
uint32_t ChannelExclusion(uint32_t d, uint32_t s) { return d + s - ((d * s) >> 7); }

uint32_t ChannelColourDodge(uint32_t d, uint32_t s) {
  // The divisor would be 0 here. Even a black destination turns white at this point; burn has the
  // mirror case at s = 0.
  if (s == 255u) return 255u;
  const uint32_t v = (256u * d) / (255u - s);
  return v < 255u ? v : 255u;
}
uint32_t ChannelColourBurn(uint32_t d, uint32_t s) {
  if (s == 0u) return 0u;
  const int32_t v = 255 - static_cast<int32_t>((256u * (255u - d)) / s);
  return v > 0 ? static_cast<uint32_t>(v) : 0u;
}

uint32_t ChannelLinearBurn(uint32_t d, uint32_t s) { return d + s > 255u ? d + s - 255u : 0u; }
uint32_t ChannelLinearDodge(uint32_t d, uint32_t s) { return d + s < 255u ? d + s : 255u; }

// A dodge for the upper half of s and a burn for the lower, each with 128 in place of 256, so the
// two nearly meet at mid grey: d = 100 gives 100 at s = 128 and 99 at s = 127.
uint32_t ChannelVividLight(uint32_t d, uint32_t s) {
  if (s >= 128u) {
    if (s == 255u) return 255u;
    const uint32_t v = (128u * d) / (255u - s);
    return v < 255u ? v : 255u;
  }
  if (s == 0u) return 0u;
  const int32_t v = 255 - static_cast<int32_t>((128u * (255u - d)) / s);
  return v > 0 ? static_cast<uint32_t>(v) : 0u;
}

uint32_t ChannelLinearLight(uint32_t d, uint32_t s) {
  const int32_t v = static_cast<int32_t>(d + 2u * s) - 255;
  return v < 0 ? 0u : (v > 255 ? 255u : static_cast<uint32_t>(v));
}

// The test on 2s also keeps 2s - 255 from wrapping below zero. With d = 100, s = 200 lifts the
// channel to 145 and s = 30 lowers it to 60.
uint32_t ChannelPinLight(uint32_t d, uint32_t s) {
  if (2u * s >= 255u) return ChannelMax(d, 2u * s - 255u);
  return ChannelMin(d, 2u * s);
}

// Gives 0 or 255 and nothing between: 255 as soon as d + s reaches 255.
uint32_t ChannelHardMix(uint32_t d, uint32_t s) { return s < 255u - d ? 0u : 255u; }

// ---------------------------------------------------------------------------
// The frame shared by every operation but dissolve.

uint32_t Rgb(CPixel p) { return p & 0xFFFFFFu; }

// Moves each channel of p toward the source's by m on 256; p's alpha stays.
CPixel MoveTowardSource(CPixel p, CPixel src, uint32_t m) {
  CPixel out = p & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t r = (p >> shift) & 0xFFu;
    const uint32_t s = (src >> shift) & 0xFFu;
    // Each branch subtracts the smaller value from the larger, as an unsigned difference would
    // wrap otherwise. m = 256 lands exactly on the source channel.
    const uint32_t v = s >= r ? r + (((s - r) * m) >> 8) : r - (((r - s) * m) >> 8);
    out |= (v & 0xFFu) << shift;
  }
  return out;
}

// blended carries the source alpha. Over a partly transparent destination the
// blend shows only as far as the destination is there: the colour goes back
// toward the source as the destination thins (all the way at alpha 1).
CPixel FinishFrame(CPixel blended, CPixel dest, CPixel src) {
  const uint32_t destAlpha = PixelAlpha(dest);
  if (destAlpha == 255u || Rgb(blended) == Rgb(src)) return blended;
  // The multiplier stretches 255 to 256: alpha 1 gives a fade of 256, alpha 128 gives 129. Alpha 0
  // would go past 256, so the operations send transparent pixels away through EitherTransparent
  // before they come here.
  const uint32_t fade = ((256u - destAlpha) * 8454401u) >> 23;
  return MoveTowardSource(blended, src, fade);
}

// With nothing below there is nothing to blend with, so the operations hand the source on to the
// base composite unchanged.
bool EitherTransparent(CPixel dest, CPixel src) {
  return PixelAlpha(dest) == 0u || PixelAlpha(src) == 0u;
}

template <uint32_t (*F)(uint32_t, uint32_t)>
CPixel ChannelOperation(CPixel dest, CPixel src) {
  if (EitherTransparent(dest, src)) return src;
  const CPixel blended = MakePixel(PixelAlpha(src), F(PixelRed(dest), PixelRed(src)),
                                   F(PixelGreen(dest), PixelGreen(src)),
                                   F(PixelBlue(dest), PixelBlue(src)));
  return FinishFrame(blended, dest, src);
}

// A channel 0..1 of the float colour conversions back to 8 bits.
uint32_t ToChannel(float v) {
  return static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(v * 255.0f))) & 0xFFu;
}

float FromChannel(uint32_t c) { return static_cast<float>(c) / 255.0f; }

CPixel HueOperation(CPixel dest, CPixel src) {
  if (EitherTransparent(dest, src)) return src;
  float hs, ls, ss;
  RGBToHLS(FromChannel(PixelRed(src)), FromChannel(PixelGreen(src)), FromChannel(PixelBlue(src)),
           &hs, &ls, &ss);
  // A grey source has no hue to give.
  if (ss == 0.0f) return dest;
  float hd, ld, sd;
  RGBToHLS(FromChannel(PixelRed(dest)), FromChannel(PixelGreen(dest)),
           FromChannel(PixelBlue(dest)), &hd, &ld, &sd);
  CPixel blended;
  // A grey destination has no saturation to show the source's hue with, so it keeps its own grey,
  // now at the source's alpha.
  if (sd == 0.0f) {
    const uint32_t grey = ToChannel(ld);
    blended = MakePixel(PixelAlpha(src), grey, grey, grey);
  } else {
    float r, g, b;
    HLSToRGB(hs, ld, sd, &r, &g, &b);
    blended = MakePixel(PixelAlpha(src), ToChannel(r), ToChannel(g), ToChannel(b));
  }
  return FinishFrame(blended, dest, src);
}

// The destination's channels pulled toward (or away from) its luma by the
// source's chroma.
CPixel SaturationOperation(CPixel dest, CPixel src) {
  if (EitherTransparent(dest, src)) return src;
  float hs, ls, ss;
  RGBToHLS(FromChannel(PixelRed(src)), FromChannel(PixelGreen(src)), FromChannel(PixelBlue(src)),
           &hs, &ls, &ss);
  // HLS chroma scaled to 256. Pure red, with lightness 0.5 and saturation 1, gives 256 and leaves
  // the destination's channels as they are; a grey source gives 0 and turns them all into the
  // luma.
  const uint32_t chroma = static_cast<uint32_t>(
      std::nearbyint((1.0f - 2.0f * std::fabs(0.5f - ls)) * 256.0f * ss));
  // The three weights add up to 0x01010101, so white comes to 0xFFFFFFFF, the top of the 32-bit
  // range, and gives 255 without wrapping.
  const uint32_t luma = (PixelGreen(dest) * 9886846u + PixelRed(dest) * 5036060u +
                         PixelBlue(dest) * 1920103u) >> 24;
  auto channel = [&](uint32_t d) -> uint32_t {
    const uint32_t v = d < luma ? luma - (((luma - d) * chroma + 127u) >> 8)
                                : luma + (((d - luma) * chroma + 127u) >> 8);
    return v & 0xFFu;
  };
  const CPixel blended = MakePixel(PixelAlpha(src), channel(PixelRed(dest)),
                                   channel(PixelGreen(dest)), channel(PixelBlue(dest)));
  return FinishFrame(blended, dest, src);
}

// Colour (ids 5) and luminosity (6) in CIE Lab.
template <bool kLightnessFromSource>
CPixel LabOperation(CPixel dest, CPixel src) {
  if (EitherTransparent(dest, src)) return src;
  float ls, as, bs, ld, ad, bd;
  RGBToLab(FromChannel(PixelRed(src)), FromChannel(PixelGreen(src)), FromChannel(PixelBlue(src)),
           &ls, &as, &bs);
  RGBToLab(FromChannel(PixelRed(dest)), FromChannel(PixelGreen(dest)),
           FromChannel(PixelBlue(dest)), &ld, &ad, &bd);
  float r, g, b;
  if (kLightnessFromSource) {
    LabToRGB(ls, ad, bd, &r, &g, &b);
  } else {
    LabToRGB(ld, as, bs, &r, &g, &b);
  }
  const CPixel blended = MakePixel(PixelAlpha(src), ToChannel(r), ToChannel(g), ToChannel(b));
  return FinishFrame(blended, dest, src);
}

// The fade of alpha burn, by source alpha: a nearly opaque source leaves little
// of the burn, a faint one keeps most of it.
struct AlphaBurnFadeTable {
  uint16_t fade[256];
  AlphaBurnFadeTable() {
    for (uint32_t a = 0; a < 256u; ++a) {
      const float k = std::nearbyint(static_cast<float>(a) /
                                     (static_cast<float>(255u - a) * 0.004040404f + 1.0f));
      // Alpha 0 gives 0, 128 gives 85 and 255 gives 256, which is why the entries are wider than a
      // byte.
      fade[a] = static_cast<uint16_t>((static_cast<uint32_t>(k) * 8454401u) >> 23);
    }
  }
};

// Take an opaque destination, d = 200, s = 200 and source alpha 40. bias is 265, so the channel
// becomes 135; fade[40] is 21, which moves it 5 back toward the source, to 140. An opaque source
// has a fade of 256 and so ends up in its own colour.
CPixel AlphaBurnOperation(CPixel dest, CPixel src) {
  if (EitherTransparent(dest, src)) return src;
  const uint32_t srcAlpha = PixelAlpha(src);
  const int32_t bias = 255 + static_cast<int32_t>(srcAlpha >> 2);
  auto channel = [&](uint32_t d, uint32_t s) -> uint32_t {
    const int32_t v = static_cast<int32_t>(d + s) - bias;
    return v > 0 ? static_cast<uint32_t>(v) : 0u;
  };
  CPixel out = FinishFrame(MakePixel(srcAlpha, channel(PixelRed(dest), PixelRed(src)),
                                     channel(PixelGreen(dest), PixelGreen(src)),
                                     channel(PixelBlue(dest), PixelBlue(src))),
                           dest, src);
  if (Rgb(out) != Rgb(src)) {
    static const AlphaBurnFadeTable table;
    out = MoveTowardSource(out, src, table.fade[srcAlpha]);
  }
  return out;
}

CPixel CopySourceOperation(CPixel, CPixel src) { return src; }

// ---------------------------------------------------------------------------
// Dissolve: a source pixel shows in full or not at all, by a hash of the
// position against its alpha.

uint32_t DissolveNoise(uint32_t p) {
  const uint32_t h = (p * 214013u + 0x9E3779B9u) * (p + 0x9E3779B9u) * 0xD5B132B9u;
  return (h ^ (h >> 16)) & 0xFFu;
}

CPixel DissolveOperation(CPixel dest, CPixel src) {
  const uint32_t srcAlpha = PixelAlpha(src);
  if (srcAlpha == 255u) return src;
  const uint32_t noise = DissolveNoise(MixSeed);
  // Into a plain copy nothing lies below: a pixel that does not show is transparent.
  const CPixel hidden = BaseCompositeFunction == &CopySource ? 0u : dest;
  if (srcAlpha == 0u) return hidden;
  // noise is 0..255, so a source of alpha 128 shows for the 128 values from 128 up, and one of
  // alpha 1 for 255 alone. A pixel that shows becomes opaque.
  return srcAlpha + noise > 255u ? (src | 0xFF000000u) : hidden;
}

// Stands in the function table where other modes have a ModeFunction: the outcome is already a
// finished pixel, so the base composite is not run over it.
CPixel DissolveFunction(CPixel dest, CPixel src, const GammaTable*) {
  return DissolveOperation(dest, src);
}

// ---------------------------------------------------------------------------
// Variant 2's default: straight-alpha source-over in linear light.

CPixel OverLinearAll(CPixel dest, CPixel src, const GammaTable* tables) {
  const uint32_t srcA = PixelAlpha(src) * 257u;
  const uint32_t destA = PixelAlpha(dest) * 257u;
  if (srcA == 0u) return dest;
  if (srcA == 0xFFFFu || destA == 0u) return src;
  const uint16_t* toLinear = tables->toLinear;
  const uint8_t* fromLinear = tables->toChannel;
  CPixel out;
  if (destA == 0xFFFFu) {
    out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t ls = toLinear[(src >> shift) & 0xFFu];
      const uint32_t ld = toLinear[(dest >> shift) & 0xFFu];
      const uint32_t l = ls >= ld ? ld + (((ls - ld) * srcA + 0x7FFFu) >> 16)
                                  : ld - (((ld - ls) * srcA + 0x7FFFu) >> 16);
      out |= static_cast<uint32_t>(fromLinear[l]) << shift;
    }
    return out;
  }
  // Two pixels of alpha 128 weigh 32896 each: outA is 49280, stored as alpha 192, and destWeight
  // is 16383. srcA and destWeight add up to no more than outA, which keeps the quotient below
  // within 16 bits; outA cannot be 0 because srcA is not.
  const uint32_t outA = 0xFFFFu - (((0xFFFFu - destA) * (0xFFFFu - srcA)) >> 16);
  const uint32_t destWeight = ((0x10000u - srcA) * destA) >> 16;
  out = (outA >> 8) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t ls = toLinear[(src >> shift) & 0xFFu];
    const uint32_t ld = toLinear[(dest >> shift) & 0xFFu];
    out |= static_cast<uint32_t>(fromLinear[(ls * srcA + ld * destWeight) / outA]) << shift;
  }
  return out;
}

// ---------------------------------------------------------------------------
// The catalogue.

template <LayerBlendOperation kOperation>
CPixel ModeFunction(CPixel dest, CPixel src, const GammaTable* tables) {
  // Leaving here matters when the base composite is CopySource, which would otherwise replace the
  // destination by a transparent pixel.
  if (PixelAlpha(src) == 0u) return dest;
  return BaseCompositeFunction(dest, kOperation(dest, src), tables);
}

// Ids 23, 24 and 25 repeat the formulas of 8, 17 and 7. A new mode needs an entry here and in
// kFunctions, at the same index.
constexpr LayerBlendOperation kOperations[kLayerBlendModeCount] = {
    &CopySourceOperation,                  // 0 normal
    &ChannelOperation<ChannelMin>,         // 1
    &ChannelOperation<ChannelMax>,         // 2
    &HueOperation,                         // 3
    &SaturationOperation,                  // 4
    &LabOperation<false>,                  // 5 colour
    &LabOperation<true>,                   // 6 luminosity
    &ChannelOperation<ChannelMultiply>,    // 7
    &ChannelOperation<ChannelScreen>,      // 8
    &DissolveOperation,                    // 9
    &ChannelOperation<ChannelOverlay>,     // 10
    &ChannelOperation<ChannelHardLight>,   // 11
    &ChannelOperation<ChannelSoftLight>,   // 12
    &ChannelOperation<ChannelDifference>,  // 13
    &ChannelOperation<ChannelExclusion>,   // 14
    &ChannelOperation<ChannelColourDodge>, // 15
    &ChannelOperation<ChannelColourBurn>,  // 16
    &ChannelOperation<ChannelLinearBurn>,  // 17
    &ChannelOperation<ChannelLinearDodge>, // 18
    &ChannelOperation<ChannelVividLight>,  // 19
    &ChannelOperation<ChannelLinearLight>, // 20
    &ChannelOperation<ChannelPinLight>,    // 21
    &ChannelOperation<ChannelHardMix>,     // 22
    &ChannelOperation<ChannelScreen>,      // 23
    &ChannelOperation<ChannelLinearBurn>,  // 24
    &ChannelOperation<ChannelMultiply>,    // 25
    &CopySourceOperation,                  // 26 pass-through
    &AlphaBurnOperation,                   // 27
};

template <LayerBlendModeId kMode>
constexpr LayerBlendFunction kModeFunction = &ModeFunction<kOperations[kMode]>;

// Null marks modes 0 and 26, whose operation just copies the source; GetBlendFunction then answers
// the default of the variant.
constexpr LayerBlendFunction kFunctions[kLayerBlendModeCount] = {
    nullptr,           kModeFunction<1>,  kModeFunction<2>,  kModeFunction<3>,
    kModeFunction<4>,  kModeFunction<5>,  kModeFunction<6>,  kModeFunction<7>,
    kModeFunction<8>,  &DissolveFunction, kModeFunction<10>, kModeFunction<11>,
    kModeFunction<12>, kModeFunction<13>, kModeFunction<14>, kModeFunction<15>,
    kModeFunction<16>, kModeFunction<17>, kModeFunction<18>, kModeFunction<19>,
    kModeFunction<20>, kModeFunction<21>, kModeFunction<22>, kModeFunction<8>,
    kModeFunction<17>, kModeFunction<7>,  nullptr,           kModeFunction<27>,
};

constexpr LayerBlendFunction kDefaultFunctions[3] = {&CopySource, &LerpOpaqueLinear,
                                                     &OverLinearAll};

}  // namespace

// ModeFunction calls through this pointer, so it must not be set to one of the ModeFunction
// instances: that one would call itself without end.
thread_local constinit LayerBlendFunction BaseCompositeFunction = &OverLinearAll;
thread_local constinit uint32_t MixSeed = 0;

LayerBlendFunction GetDefaultBlendFunction(BlendVariant variant) {
  return variant >= 0 && variant < 3 ? kDefaultFunctions[variant] : &CopySource;
}

LayerBlendFunction GetBlendFunction(LayerBlendModeId mode, BlendVariant variant) {
  if (mode >= 0 && mode < kLayerBlendModeCount && kFunctions[mode] != nullptr) {
    return kFunctions[mode];
  }
  return GetDefaultBlendFunction(variant);
}

LayerBlendOperation GetBlendOperation(LayerBlendModeId mode) {
  if (mode >= 0 && mode < kLayerBlendModeCount) return kOperations[mode];
  return &CopySourceOperation;
}

CPixel CopySource(CPixel, CPixel src, const GammaTable*) { return src; }

// Treats the destination as opaque: a mixed result gets alpha 255 whatever dest has, while a
// transparent source hands dest back untouched.
CPixel LerpOpaqueLinear(CPixel dest, CPixel src, const GammaTable* tables) {
  const uint32_t w = PixelAlpha(src) * 257u;
  if (w == 0u) return dest;
  if (w == 0xFFFFu) return src;
  CPixel out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t ld = tables->toLinear[(dest >> shift) & 0xFFu];
    const uint32_t ls = tables->toLinear[(src >> shift) & 0xFFu];
    const uint32_t l = ld > ls ? ld - (((ld - ls) * w + 0x7FFFu) >> 16)
                               : ld + (((ls - ld) * w + 0x7FFFu) >> 16);
    out |= static_cast<uint32_t>(tables->toChannel[l]) << shift;
  }
  return out;
}

LayerBlendModeId LayerBlendModeForNameId(uint32_t stringId) {
  for (LayerBlendModeId mode = 0; mode < kLayerBlendModeCount; ++mode) {
    if (kLayerBlendModeNameIds[mode] == stringId) return mode;
  }
  return kLayerBlendNormal;
}

int32_t BumpMax(int32_t existing, int32_t layer, uint32_t) {
  return existing > layer ? existing : layer;
}

// Worked in 32-bit unsigned arithmetic, wrapping as the heights' sums do.
int32_t BumpWeighted(int32_t existing, int32_t layer, uint32_t weight) {
  // Stretches 255 to 256, so full weight lands exactly on the layer's height. Heights 100 and 200
  // at weight 128 give w = 129 and a result of 150.
  const uint32_t w = (weight * 4227199u) >> 22;
  const uint32_t a = static_cast<uint32_t>(existing);
  const uint32_t b = static_cast<uint32_t>(layer);
  const uint32_t v = existing > layer ? a - (((a - b) * w + 127u) >> 8)
                                      : a + (((b - a) * w + 127u) >> 8);
  return static_cast<int32_t>(v);
}

int32_t BumpAdd(int32_t existing, int32_t layer, uint32_t) {
  // Added as unsigned because signed overflow is undefined; a sum out of range wraps.
  return static_cast<int32_t>(static_cast<uint32_t>(existing) + static_cast<uint32_t>(layer));
}

void SelectBumpBlend(BumpBlendFunction* mergeStateSlot, int32_t bumpBlendMode) {
  switch (bumpBlendMode) {
    case 1: *mergeStateSlot = &BumpWeighted; break;
    case 2: *mergeStateSlot = &BumpAdd; break;
    // 0 and any unknown mode take the higher of the two heights, so the slot is filled in every
    // case.
    default: *mergeStateSlot = &BumpMax; break;
  }
}
