#include "framework/imaging/blend_modes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "framework/core/colour_space.h"
#include "framework/imaging/blend_rows.h"
#include "framework/imaging/pixel_navigator.h"

DissolveRandomState DissolveRandom;

namespace {

// ---- Channel access and the three ways of fading a result in by source alpha ----

inline int Alpha(CPixel p) { return static_cast<int>(PixelAlpha(p)); }
inline int Red(CPixel p) { return static_cast<int>(PixelRed(p)); }
inline int Green(CPixel p) { return static_cast<int>(PixelGreen(p)); }
inline int Blue(CPixel p) { return static_cast<int>(PixelBlue(p)); }

inline int Clamp255(int v) { return std::clamp(v, 0, 255); }

inline bool SameColour(CPixel a, CPixel b) { return ((a ^ b) & 0xFFFFFFu) == 0; }

// 8-bit alpha as a weight out of 256.
inline int AlphaWeight(int alpha) { return (alpha * 4227199) >> 22; }

// Signed shifts here floor, as the blend arithmetic expects (arithmetic shift).
inline int MixM1(int d, int f, int sA) { return (d + (((f - d) * sA) >> 8)) & 0xFF; }
inline int MixM2(int d, int f, int sA) { return (d - ((sA * (d - f) + 255) >> 8)) & 0xFF; }
inline int MixM3(int d, int f, int weight) {
  return f < d ? d - (((d - f) * weight + 127) >> 8) : d + (((f - d) * weight + 127) >> 8);
}

enum class Mix { kM1, kM2, kM3 };

// A source alpha of 255 takes the mode's value exactly; below that the mixing
// rule fades it in (each rule gives d back for alpha 0).
inline int MixChannel(Mix mix, int d, int f, int sA) {
  if (sA == 255) return f;
  switch (mix) {
    case Mix::kM1: return MixM1(d, f, sA);
    case Mix::kM2: return MixM2(d, f, sA);
    case Mix::kM3: return MixM3(d, f, AlphaWeight(sA));
  }
  return d;
}

inline CPixel* Store(CPixel* out, CPixel value) {
  *out = value;
  return out;
}

// ---- Source over destination ----

CPixel Over(CPixel top, CPixel bottom) {
  const uint32_t tA = PixelAlpha(top);
  const uint32_t bA = PixelAlpha(bottom);
  if (tA == 0) return bottom;
  if (tA == 255 || bA == 0) return top;
  const bool same = SameColour(top, bottom);
  if (bA < 255) {
    // 16-bit alphas; the products fit in 32 bits and h is at least 514 here.
    const uint32_t g = tA * 257;
    const uint32_t h = 65535 - (((65535 - bA * 257) * (65535 - g)) >> 16);
    const uint32_t alpha = h >> 8;
    if (same) return (bottom & 0xFFFFFFu) | (alpha << 24);
    const uint32_t k = (bA * 257 * (65535 - g)) >> 16;
    const uint32_t l = 0x01010101u / h;
    auto channel = [&](uint32_t b, uint32_t t) { return (l * (b * k + t * g)) >> 24; };
    return MakePixel(alpha, channel(PixelRed(bottom), PixelRed(top)),
                     channel(PixelGreen(bottom), PixelGreen(top)),
                     channel(PixelBlue(bottom), PixelBlue(top)));
  }
  if (same) return bottom;
  const int weight = AlphaWeight(static_cast<int>(tA));
  return MakePixel(255, MixM3(Red(bottom), Red(top), weight), MixM3(Green(bottom), Green(top), weight),
                   MixM3(Blue(bottom), Blue(top), weight));
}

CPixel* BlendNormal(CPixel* out, CPixel src, CPixel dst) { return Store(out, Over(src, dst)); }

CPixel* BlendBehind(CPixel* out, CPixel src, CPixel dst) { return Store(out, Over(dst, src)); }

CPixel* BlendNormalInside(CPixel* out, CPixel src, CPixel dst) {
  // (src >> 8) * 256 stays below 2^32, so the top byte is the scaled source alpha.
  const uint32_t alpha = ((src >> 8) * (PixelAlpha(dst) + 1)) >> 24;
  return Store(out, Over((src & 0xFFFFFFu) | (alpha << 24), dst));
}

CPixel* BlendReplace(CPixel* out, CPixel src, CPixel) { return Store(out, src); }

CPixel* BlendDissolve(CPixel* out, CPixel src, CPixel dst) {
  // Load and store separately, not as one atomic step: concurrent callers may
  // repeat or skip a value, which is all the sharing promises.
  uint32_t first = DissolveRandom.first.load(std::memory_order_relaxed);
  uint32_t second = DissolveRandom.second.load(std::memory_order_relaxed);
  first = (first & 0xFFFFu) * 36969u + (first >> 16) + 214013u;
  second = (second & 0xFFFFu) * 18000u + (second >> 16) + 0x9E3779B9u;
  DissolveRandom.first.store(first, std::memory_order_relaxed);
  DissolveRandom.second.store(second, std::memory_order_relaxed);
  const int r = static_cast<int>((first ^ second) & 0xFF);
  if (r > Alpha(src)) return Store(out, dst);
  return Store(out, (src & 0xFFFFFFu) | (dst & 0xFF000000u));
}

// ---- Modes that apply one channel function and a mixing rule per channel ----

using ChannelFunction = int (*)(int s, int d);

// kOpaque: the result alpha is 255 instead of the destination's. A source
// alpha of 0 leaves the destination untouched either way.
template <ChannelFunction F, Mix kRed, Mix kGreen, Mix kBlue, bool kOpaque>
CPixel* BlendSeparable(CPixel* out, CPixel src, CPixel dst) {
  const int sA = Alpha(src);
  if (sA == 0) return Store(out, dst);
  const int dR = Red(dst), dG = Green(dst), dB = Blue(dst);
  return Store(out, MakePixel(kOpaque ? 255u : PixelAlpha(dst),
                              MixChannel(kRed, dR, F(Red(src), dR), sA),
                              MixChannel(kGreen, dG, F(Green(src), dG), sA),
                              MixChannel(kBlue, dB, F(Blue(src), dB), sA)));
}

int Multiply(int s, int d) { return (s * d) >> 8; }
int Screen(int s, int d) { return 255 - (((255 - s) * (255 - d)) >> 8); }
int Lighten(int s, int d) { return std::max(s, d); }
int Darken(int s, int d) { return std::min(s, d); }
int ColourDodge(int s, int d) { return s == 255 ? 255 : std::min(255, (d * 256) / (255 - s)); }
int ColourBurn(int s, int d) { return s == 0 ? 0 : std::max(0, 255 - (256 * (255 - d)) / s); }
int HardLight(int s, int d) {
  return s >= 128 ? 255 - (((255 - d) * (256 - s)) >> 7) : (d * (s + 1)) >> 7;
}
int Overlay(int s, int d) {
  return d >= 128 ? 255 - (((255 - d) * (255 - s)) >> 7) : (d * s) >> 7;
}
int HardLightPlain(int s, int d) {
  return s >= 128 ? 255 - (((255 - d) * (255 - s)) >> 7) : (d * s) >> 7;
}
int OverlayRoundedUp(int s, int d) {
  return d >= 128 ? 255 - (((255 - d) * (256 - s)) >> 7) : (d * (s + 1)) >> 7;
}
int Difference(int s, int d) { return std::abs(s - d); }
int InvertedDifference(int s, int d) { return 255 - std::abs(s - d); }
int DifferenceFromNegative(int s, int d) { return std::abs((255 - s) - d); }
int InvertedDifferenceFromNegative(int s, int d) { return 255 - std::abs((255 - s) - d); }

constexpr Mix M1 = Mix::kM1;
constexpr Mix M2 = Mix::kM2;

// ---- Modes with their own fading ----

// Applies a channel function that already folds in the source alpha; the
// result keeps the destination's alpha.
template <int (*F)(int s, int d, int sA)>
CPixel* BlendWithOwnMix(CPixel* out, CPixel src, CPixel dst) {
  const int sA = Alpha(src);
  return Store(out, MakePixel(PixelAlpha(dst), F(Red(src), Red(dst), sA), F(Green(src), Green(dst), sA),
                              F(Blue(src), Blue(dst), sA)));
}

int MultiplyDoubled(int s, int d, int sA) {
  const int f = (s * d) >> 7;
  const int v = sA == 255 ? f : (d + (((f - d) * (sA >> 1)) >> 7)) & 511;
  return v >= 256 ? 255 : v;
}

int ScreenDoubled(int s, int d, int sA) {
  const int t = 511 - (((255 - s) * (255 - d)) >> 7);
  const int v = (d + (((t - d - 255) * (sA >> 1)) >> 7)) & 511;
  return v >= 256 ? 0 : v;  // only a result below 0 wraps that far
}

int SoftLight(int s, int d, int sA) {
  const int k = (128 - s) * (sA + 1) + 1;
  return (d - ((k * (d - ((d * (d + 1)) >> 8))) >> 15)) & 0xFF;
}

int AwayFromSource(int s, int d, int sA) { return Clamp255(d - (((sA >> 1) * (s - d)) >> 7)); }

int TowardSourceDoubled(int s, int d, int sA) { return Clamp255(d + (((s - d) * sA * 2) >> 8)); }

// ---- Modes that look at all three channels ----

inline int Max3(CPixel p) { return std::max({Red(p), Green(p), Blue(p)}); }
inline int Min3(CPixel p) { return std::min({Red(p), Green(p), Blue(p)}); }

CPixel MixOpaque(CPixel dst, int fR, int fG, int fB, int sA) {
  return MakePixel(255, MixChannel(M1, Red(dst), fR, sA), MixChannel(M1, Green(dst), fG, sA),
                   MixChannel(M2, Blue(dst), fB, sA));
}

CPixel* BlendHue(CPixel* out, CPixel src, CPixel dst) {
  const int sA = Alpha(src);
  const int smax = Max3(src), smin = Min3(src);
  if (sA == 0 || smax == smin) return Store(out, dst);  // a grey source has no hue to give
  const int dmax = Max3(dst), dspread = dmax - Min3(dst), sspread = smax - smin;
  auto f = [&](int s) { return Clamp255(dmax - ((smax - s) * dspread) / sspread); };
  return Store(out, MixOpaque(dst, f(Red(src)), f(Green(src)), f(Blue(src)), sA));
}

CPixel* BlendSaturation(CPixel* out, CPixel src, CPixel dst) {
  const int sA = Alpha(src);
  const int dmax = Max3(dst), dmin = Min3(dst);
  if (sA == 0 || dmax == dmin) return Store(out, dst);  // a grey destination has no hue to keep
  const int q = Max3(src) - Min3(src), dspread = dmax - dmin;
  auto f = [&](int d) { return Clamp255(dmax - ((dmax - d) * q) / dspread); };
  return Store(out, MixOpaque(dst, f(Red(dst)), f(Green(dst)), f(Blue(dst)), sA));
}

CPixel* BlendValue(CPixel* out, CPixel src, CPixel dst) {
  const int sA = Alpha(src);
  if (sA == 0) return Store(out, dst);
  const int e = Max3(src) - Max3(dst);
  const int shift = sA == 255 ? e : (e * sA) >> 8;
  return Store(out, MakePixel(255, Clamp255(Red(dst) + shift), Clamp255(Green(dst) + shift),
                              Clamp255(Blue(dst) + shift)));
}

// ---- Colour in Lab ----

CPixel* BlendColourLab(CPixel* out, CPixel src, CPixel dst) {
  const int sA = Alpha(src);
  if (sA == 0) return Store(out, dst);
  constexpr float kInv255 = 0.003921569f;
  float sL, sa, sb, dL, da, db;
  RGBToLab(Red(src) * kInv255, Green(src) * kInv255, Blue(src) * kInv255, &sL, &sa, &sb);
  RGBToLab(Red(dst) * kInv255, Green(dst) * kInv255, Blue(dst) * kInv255, &dL, &da, &db);
  float r, g, b;
  LabToRGB(dL, sa, sb, &r, &g, &b);
  // nearbyint under the default rounding mode rounds halves to even.
  auto to8 = [](float v) { return static_cast<int>(std::nearbyint(v * 255.0f)); };
  const int nR = to8(r), nG = to8(g), nB = to8(b);
  if (sA == 255) return Store(out, MakePixel(255, nR, nG, nB));
  const CPixel colour = MakePixel(0, nR, nG, nB);
  if (SameColour(colour, dst)) return Store(out, dst);
  const int weight = AlphaWeight(sA);
  return Store(out, MakePixel(PixelAlpha(dst), MixM3(Red(dst), nR, weight), MixM3(Green(dst), nG, weight),
                              MixM3(Blue(dst), nB, weight)));
}

constexpr PixelBlendFunction kBlendFunctions[kBlendModeCount] = {
    BlendNormal,
    BlendBehind,
    BlendNormalInside,
    BlendReplace,
    BlendDissolve,
    BlendSeparable<Multiply, M1, M1, M2, false>,
    BlendWithOwnMix<MultiplyDoubled>,
    BlendSeparable<Screen, M1, M1, M1, false>,
    BlendWithOwnMix<ScreenDoubled>,
    BlendSeparable<Lighten, M1, M1, M1, false>,
    BlendSeparable<Darken, M1, M1, M1, false>,
    BlendSeparable<ColourDodge, M1, M2, M1, true>,
    BlendSeparable<ColourBurn, M1, M1, M2, true>,
    BlendWithOwnMix<SoftLight>,
    BlendSeparable<HardLight, M1, M1, M1, false>,
    BlendSeparable<Overlay, M1, M1, M2, false>,
    BlendSeparable<HardLightPlain, M1, M1, M2, false>,
    BlendWithOwnMix<AwayFromSource>,
    BlendWithOwnMix<TowardSourceDoubled>,
    BlendSeparable<OverlayRoundedUp, M1, M1, M1, false>,
    BlendSeparable<Difference, M1, M1, M2, false>,
    BlendSeparable<InvertedDifference, M1, M1, M1, false>,
    BlendSeparable<DifferenceFromNegative, M1, M1, M2, false>,
    BlendSeparable<InvertedDifferenceFromNegative, M1, M1, M2, false>,
    BlendHue,
    BlendSaturation,
    BlendValue,
    BlendColourLab,
};

}  // namespace

PixelBlendFunction GetPixelBlendFunction(int32_t mode) {
  if (mode < 0 || mode >= kBlendModeCount) return nullptr;
  return kBlendFunctions[mode];
}

ResultCode BlendImages(CImNav& out, CImNav& source, CImNav& destination, int32_t mode) {
  for (const CImNav* nav : {&out, &source, &destination}) {
    if (!nav->IsValid() || nav->GetBytesPerPixel() != 4) return kResultBadParameter;
  }
  const PixelBlendFunction blend = GetPixelBlendFunction(mode);
  if (blend == nullptr) return kResultBadParameter;
  const int32_t width = std::min({out.GetWidth(), source.GetWidth(), destination.GetWidth()});
  const int32_t height = std::min({out.GetHeight(), source.GetHeight(), destination.GetHeight()});
  // The modes with row loops take them; the rest go pixel by pixel.
  using RowFunction = void (*)(CPixel*, const CPixel*, const CPixel*, int32_t);
  RowFunction row = nullptr;
  switch (mode) {
    case kBlendNormal: row = BlendRowNormal; break;
    case kBlendBehind: row = BlendRowBehind; break;
    case kBlendNormalInside: row = BlendRowNormalInside; break;
    case kBlendReplace: row = BlendRowReplace; break;
    default: break;
  }
  // Images whose rows follow on from each other, as a whole image's do, run
  // as one long row: a call per short row costs its set-up and its tail.
  if (row != nullptr && width > 0 && height > 1 && out.GetStride() == width && source.GetStride() == width &&
      destination.GetStride() == width) {
    const int64_t pixels = int64_t{width} * height;
    const int64_t run = int64_t{width} * (0x40000000 / width);
    for (int64_t at = 0; at < pixels; at += run) {
      const auto count = static_cast<int32_t>(std::min(run, pixels - at));
      row(out.GetPixels() + at, source.GetPixels() + at, destination.GetPixels() + at, count);
    }
    return kResultSuccess;
  }
  for (int32_t y = 0; y < height; ++y) {
    CPixel* to = out.GetRow(y);
    const CPixel* from = source.GetRow(y);
    const CPixel* onto = destination.GetRow(y);
    if (row != nullptr) {
      row(to, from, onto, width);
    } else {
      for (int32_t x = 0; x < width; ++x) blend(to + x, from[x], onto[x]);
    }
  }
  return kResultSuccess;
}
