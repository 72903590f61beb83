/*
 * Mixes paint colours and carries the results into paint cells. MixPaintColours settles the cases
 * with a transparent, opaque or equal colour itself and sends the rest to a luma and chroma mix,
 * or to a pigment mix when PigmentMixing is non-zero. The pigment mix reads PigmentRecords, which
 * BuildPigmentTable fills and InitPaintMixing fills with defaults, so one of the two has to run
 * before that mode is used. The cell functions build on these mixes and step height, gloss and
 * metal separately.
 */
#include "app/cells/paint_mixing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "app/cells/over_pixels.h"
#include "framework/core/float_math.h"
#include "framework/core/colour_space.h"

int32_t PigmentMixing = 0;
CPixel PigmentColours[9] = {};
PigmentRecord PigmentRecords[6] = {};

namespace {

// The order matters: BuildPigmentTable picks these by index as the mixture of a given pair of
// hues, so entry 0 is what red and green make.
constexpr CPixel kDefaultPigmentColours[9] = {0xFF807010u, 0xFF00F0A0u, 0xFFB010A0u, 0xFF2020C0u, 0xFFC02020u,
                                              0xFF00F000u, 0xFF606060u, 0xFF608050u, 0xFF00F020u};

inline uint32_t Channel(CPixel colour, int shift) { return (colour >> shift) & 0xFFu; }
inline uint32_t AlphaOf(CPixel colour) { return colour >> 24; }
inline bool SameColour(CPixel a, CPixel b) { return ((a ^ b) & 0x00FFFFFFu) == 0; }
inline CPixel WithAlpha(CPixel colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24); }

// A float channel or value to 8 bits, to the nearest (halves up), held to
// the byte; nothing for a value that is not a number.
uint32_t ToByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 254.5f) return 255;
  return static_cast<uint32_t>(LroundF(value));
}
uint32_t UnitToByte(float unit) { return ToByte(unit * 255.0f); }

// Each byte over 255, as the division gives it.
const std::array<float, 256> kByteUnits = [] {
  std::array<float, 256> units{};
  for (uint32_t i = 0; i < 256; ++i) units[i] = static_cast<float>(i) / 255.0f;
  return units;
}();

CPixel PackRgb(float r, float g, float b, uint32_t alpha) {
  return ((alpha & 0xFFu) << 24) | (UnitToByte(r) << 16) | (UnitToByte(g) << 8) | UnitToByte(b);
}

struct Hls {
  float h, l, s;
};

Hls ToHls(CPixel colour) {
  Hls out{};
  RGBToHLS(Channel(colour, 16) / 255.0f, Channel(colour, 8) / 255.0f, Channel(colour, 0) / 255.0f, &out.h, &out.l,
           &out.s);
  return out;
}

// A colour from HLS; a grey of the lightness when there is no saturation.
CPixel FromHls(float h, float l, float s, uint32_t alpha) {
  if (s == 0.0f) {
    const uint32_t grey = UnitToByte(l);
    return ((alpha & 0xFFu) << 24) | (grey << 16) | (grey << 8) | grey;
  }
  float r = 0.0f, g = 0.0f, b = 0.0f;
  HLSToRGB(h, l, s, &r, &g, &b);
  return PackRgb(r, g, b, alpha);
}

// Sector 0 is centred on red, so hues just below 1 belong to it too: 0.95 x 6 = 5.7 rounds to 6
// and wraps to 0.
int32_t SectorOf(float hue) {
  int32_t sector = static_cast<int32_t>(std::lround(hue * 6.0f));
  if (sector >= 6 || sector < 0) sector = ((sector % 6) + 6) % 6;
  return sector;
}

bool Neighbours(int32_t a, int32_t b) {
  const int32_t d = a > b ? a - b : b - a;
  return d == 0 || d == 1 || d == 5;
}

// The sector next to the hue's own on the side where the hue lies, and how far
// the hue is from its own sector's centre.
void NeighbourSector(float hue, int32_t sector, int32_t* next, float* distance) {
  const float h6 = hue * 6.0f;
  // A hue of 0.95 gives 5.7, which has to be measured from 6 and not from 0: distance 0.3, leaning
  // toward sector 5.
  if (sector == 0 && h6 > 5.0f) {
    *next = 5;
    *distance = std::fabs(h6 - 6.0f);
    return;
  }
  *distance = std::fabs(h6 - static_cast<float>(sector));
  if (h6 > static_cast<float>(sector)) {
    *next = (sector + 1) % 6;
  } else if (h6 < static_cast<float>(sector)) {
    *next = (sector + 5) % 6;
  } else {
    *next = sector;
  }
}

// The entry of sector a for sector b, b being 2, 3 or 4 sectors ahead of a.
Vec3 TableEntry(int32_t a, int32_t b) {
  const PigmentRecord& record = PigmentRecords[a];
  switch ((b - a + 6) % 6) {
    case 2:
      return record.mix2;
    case 3:
      return record.mix3;
    default:
      return record.mix4;
  }
}

// Each channel from a toward b by n/256 (the alpha is the caller's).
CPixel StepChannels(CPixel a, CPixel b, uint32_t n) {
  CPixel out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t x = Channel(a, shift);
    const uint32_t y = Channel(b, shift);
    // The two branches keep the unsigned difference from wrapping and cut the step toward zero
    // both ways. At n = 129, 0x10 toward 0xF0 moves by 224 x 129 >> 8 = 112 to 0x80; n = 256
    // reaches b exactly.
    const uint32_t moved = y >= x ? x + (((y - x) * n) >> 8) : x - ((x - y) * n) / 256;
    out |= moved << shift;
  }
  return out;
}

// The plain form's mix in luma and chroma: existing colour b of opacity a under
// added colour c of opacity cOpacity.
CPixel MixLumaChroma(CPixel b, float a, CPixel c, float cOpacity) {
  const Vec3 yb = RGBToYCbCr({static_cast<float>(Channel(b, 16)), static_cast<float>(Channel(b, 8)),
                              static_cast<float>(Channel(b, 0))});
  const Vec3 yc = RGBToYCbCr({static_cast<float>(Channel(c, 16)), static_cast<float>(Channel(c, 8)),
                              static_cast<float>(Channel(c, 0))});
  const float alpha = 1.0f - (1.0f - a) * (1.0f - cOpacity);
  // The two weights add up to alpha, so the division turns them into shares of 1. Callers pass an
  // added opacity above 0, which keeps alpha above 0.
  const Vec3 mixed = Vec3::Divide(Vec3::Add(Vec3::Scale(yb, (1.0f - cOpacity) * a), Vec3::Scale(yc, cOpacity)), alpha);
  const Vec3 rgb = YCbCrToRGB(mixed);
  return (ToByte(alpha * 255.0f) << 24) | (ToByte(rgb.x) << 16) | (ToByte(rgb.y) << 8) | ToByte(rgb.z);
}

// The alpha of two layers in 16 bits; times 257 stretches 255 to 65535. Two alphas of 128 give
// 65535 - (32639 x 32639 >> 16) = 49280, whose high byte is 192. The product still fits 32 bits at
// its largest.
uint32_t Alpha16(uint32_t alphaB, uint32_t alphaC) {
  const uint32_t hb = alphaB * 257;
  const uint32_t hc = alphaC * 257;
  return 0xFFFFu - ((0xFFFFu - hb) * (0xFFFFu - hc)) / 0x10000u;
}

CPixel PigmentMix(CPixel b, CPixel c, uint32_t a16) {
  const Hls hb = ToHls(b);
  const Hls hc = ToHls(c);
  // Greys, black and white have no usable hue to place on the circle, so they are laid over
  // plainly.
  if (hb.s == 0.0f || hc.s == 0.0f || hb.l == 0.0f || hb.l == 1.0f || hc.l == 0.0f || hc.l == 1.0f)
    return OverPlain(c, b);
  const uint32_t resultAlpha = a16 >> 8;
  // t is the share of the existing colour: 0 stands for the added colour c, values near 1 for b.
  // Alpha 128 over an opaque colour gives 1 - 32896 / 65535 = 0.498.
  const float t = 1.0f - static_cast<float>(AlphaOf(c) * 257) / static_cast<float>(a16);
  const float s = hc.s + (hb.s - hc.s) * t;
  const float kb = (1.0f - 2.0f * std::fabs(0.5f - hb.l)) * hb.s;
  const float kc = (1.0f - 2.0f * std::fabs(0.5f - hc.l)) * hc.s;
  const float k = kc + (kb - kc) * t;
  const float l = hc.l + (hb.l - hc.l) * t;
  const int32_t mc = SectorOf(hc.h);
  const int32_t mb = SectorOf(hb.h);

  if (Neighbours(mb, mc)) {
    const CPixel pc = FromHls(hc.h, 0.5f, 1.0f, AlphaOf(c));
    const CPixel pb = FromHls(hb.h, 0.5f, 1.0f, AlphaOf(b));
    // The two hues at full saturation are laid over each other to see what the mix loses: a
    // lightness below a half darkens l in proportion (0.4 gives 0.8 l), and the saturation scales
    // the final one.
    const Hls hp = ToHls(OverPlain(pc, pb));
    const float lp = hp.l < 0.5f ? l * 2.0f * hp.l : l;
    float from = hc.h;
    float to = hb.h;
    // Goes the short way round the circle: from 0.95 to 0.05 the end becomes 1.05, so halfway is
    // 1.0, which is then wrapped back to 0.
    if (std::fabs(to - from) > 0.5f) {
      if (from < to) {
        from += 1.0f;
      } else {
        to += 1.0f;
      }
    }
    float h = from + (to - from) * t;
    if (h >= 1.0f) h -= 1.0f;
    const float sp = std::min(1.0f, hp.s * k / (1.0f - 2.0f * std::fabs(0.5f - lp)));
    return FromHls(h, lp, sp, resultAlpha);
  }

  int32_t nc = 0, nb = 0;
  float dc = 0.0f, db = 0.0f;
  NeighbourSector(hc.h, mc, &nc, &dc);
  NeighbourSector(hb.h, mb, &nb, &db);
  const Vec3 t1 = TableEntry(mc, mb);
  // The second entry belongs to the sectors the two hues lean toward. If those are neighbours the
  // table holds no mixture for them, so a pure hue stands in. The weight w stays at a half or
  // less, since each hue is at most that far from its sector's centre.
  const Vec3 t2 = Neighbours(nb, nc) ? PigmentRecords[nb].pure : TableEntry(nc, nb);
  const float w = dc + (db - dc) * t;
  const Vec3 v = Vec3::Lerp(t1, w, t2);
  Hls hv{};
  RGBToHLS(v.x, v.y, v.z, &hv.h, &hv.l, &hv.s);
  const float l2 = l + (2.0f * l * hv.l - l) * k;
  const float s2 = hv.s * s;
  const CPixel e = FromHls(hv.h, l2, s2, 255);

  CPixel result = 0;
  float target = 0.0f;
  // The mix runs from c at t = 0 through the pigment colour e at a half to b at t = 1. Each leg
  // covers half of t, hence the factor 512: t = 0.25 gives n = 128, midway between c and e.
  if (t <= 0.5f) {
    const uint32_t n = static_cast<uint32_t>(std::lround(t * 512.0f));
    result = SameColour(c, e) ? c : StepChannels(c, e, n);
    target = hc.l + (l2 - hc.l) * 2.0f * t;
  } else {
    const uint32_t n = static_cast<uint32_t>(std::lround((t - 0.5f) * 512.0f));
    result = SameColour(e, b) ? e : StepChannels(e, b, n);
    target = l2 + (hb.l - l2) * (2.0f * t - 1.0f);
  }
  result = WithAlpha(result, resultAlpha);
  // Mixing never leaves paint lighter than the target lightness.
  const float r = static_cast<float>(Channel(result, 16));
  const float g = static_cast<float>(Channel(result, 8));
  const float bl = static_cast<float>(Channel(result, 0));
  if (target < (Max3(r, g, bl) + Min3(r, g, bl)) / 512.0f) {
    const Hls own = ToHls(result);
    result = FromHls(own.h, target, own.s, resultAlpha);
  }
  return result;
}

// Moves a 16-bit value toward another by f/256, to the nearest.
uint32_t StepValue(uint32_t v, uint32_t o, uint32_t f) {
  const int32_t diff = static_cast<int32_t>(o) - static_cast<int32_t>(v);
  const int32_t fi = static_cast<int32_t>(f);
  if (diff >= 0) return static_cast<uint32_t>(static_cast<int32_t>(v) + ((fi * diff + 127) >> 8));
  // Mirrors the rounding of the upward step, which the shift alone would not. From 254 to 0 at f =
  // 128: (-32512 - 128) >> 8 = -128, plus 1 is -127, as large as the step up from 0 to 254.
  return static_cast<uint32_t>(static_cast<int32_t>(v) + ((fi * diff - 128) >> 8) + 1);
}

// Height, gloss value and metal toward the other cell's by f/256; the flag stays.
void StepCellValues(CPaintCell* cell, const CPaintCell& other, uint32_t f) {
  cell->height = static_cast<uint16_t>(StepValue(cell->height, other.height, f));
  cell->SetGlossValue(StepValue(cell->GetGlossValue(), other.GetGlossValue(), f));
  cell->metal = static_cast<uint8_t>(StepValue(cell->metal, other.metal, f));
}

uint32_t Fraction256(float t) { return static_cast<uint32_t>(LroundF(std::clamp(t, 0.0f, 1.0f) * 256.0f)); }

}  // namespace

Vec3 ColourToVec3(CPixel colour) {
  return {Channel(colour, 16) / 255.0f, Channel(colour, 8) / 255.0f, Channel(colour, 0) / 255.0f};
}

Vec3 RGBToYCbCr(Vec3 rgb) {
  return {0.299f * rgb.x + 0.587f * rgb.y + 0.114f * rgb.z, 0.5f * rgb.z - 0.16874f * rgb.x - 0.33126f * rgb.y,
          0.5f * rgb.x - 0.41869f * rgb.y - 0.08131f * rgb.z};
}

Vec3 YCbCrToRGB(Vec3 ycc) {
  return {ycc.x + 1.402f * ycc.z, ycc.x - 0.344133f * ycc.y - 0.71414f * ycc.z, ycc.x + 1.772f * ycc.y};
}

float Max3(float a, float b, float c) { return std::max(a, std::max(b, c)); }
float Min3(float a, float b, float c) { return std::min(a, std::min(b, c)); }

void InitPaintMixing() {
  std::fill(std::begin(PigmentColours), std::end(PigmentColours), 0u);
  std::fill(std::begin(PigmentRecords), std::end(PigmentRecords), PigmentRecord());
  PigmentMixing = 0;
  BuildPigmentTable(kDefaultPigmentColours);
}

void BuildPigmentTable(const CPixel colours[9]) {
  std::copy(colours, colours + 9, PigmentColours);
  struct Row {
    CPixel pure;
    int plus2, plus3, plus4;
  };
  // Each mixture is reached from both its hues: two ahead of red is green, four ahead of green is
  // red, and both rows name entry 0. Opposite hues share entries 6, 7 and 8.
  static constexpr Row kRows[6] = {{0xFFFF0000u, 0, 6, 2}, {0xFFFFFF00u, 5, 8, 4}, {0xFF00FF00u, 1, 7, 0},
                                   {0xFF00FFFFu, 3, 6, 5}, {0xFF0000FFu, 2, 8, 1}, {0xFFFF00FFu, 4, 7, 3}};
  for (int i = 0; i < 6; ++i) {
    PigmentRecords[i].mix2 = ColourToVec3(colours[kRows[i].plus2]);
    PigmentRecords[i].mix3 = ColourToVec3(colours[kRows[i].plus3]);
    PigmentRecords[i].mix4 = ColourToVec3(colours[kRows[i].plus4]);
    PigmentRecords[i].pure = ColourToVec3(kRows[i].pure);
  }
}

CPixel* MixPaintColours(CPixel* out, CPixel existing, CPixel added) {
  const uint32_t ab = AlphaOf(existing);
  const uint32_t ac = AlphaOf(added);
  const uint32_t a16 = Alpha16(ab, ac);
  // The order of the tests ensures that the two mixes at the end get different colours, an added
  // alpha of 1 to 254 and an existing alpha of at least 1, so neither divides by a zero alpha.
  if (ac == 0) {
    *out = existing;
  } else if (SameColour(existing, added)) {
    *out = ac == 255 || ab == 0 ? added : WithAlpha(existing, a16 >> 8);
  } else if (ac == 255 || ab == 0) {
    *out = added;
  } else if (PigmentMixing == 0) {
    *out = MixLumaChroma(existing, ab / 255.0f, added, ac / 255.0f);
  } else {
    *out = PigmentMix(existing, added, a16);
  }
  return out;
}

CPixel* LerpPaintColours(CPixel* out, CPixel a, CPixel b, float t) {
  const uint32_t aa = AlphaOf(a);
  const uint32_t ab = AlphaOf(b);
  // A transparent side lends no colour: the other side keeps its own and its alpha alone fades
  // with t, or the hidden colour would bleed in.
  if (aa == 0) {
    *out = ab == 0 ? 0u : WithAlpha(b, ToByte(static_cast<float>(ab) * t));
    return out;
  }
  if (ab == 0) {
    *out = WithAlpha(a, ToByte(static_cast<float>(aa) * (1.0f - t)));
    return out;
  }
  if (PigmentMixing != 0) {
    CPixel mixed = 0;
    // With a made opaque, the alpha given to b acts as its share of the mix, so t goes in there
    // and the real alphas are interpolated afterwards.
    MixPaintColours(&mixed, a | 0xFF000000u, WithAlpha(b, UnitToByte(t)));
    *out = WithAlpha(mixed, ToByte(static_cast<float>(aa) + (static_cast<float>(ab) - static_cast<float>(aa)) * t));
    return out;
  }
  const uint32_t f = Fraction256(t);
  if (!SameColour(a, b)) {
    const CPixel channels = StepChannels(a, b, f);
    const uint32_t alpha = ab >= aa ? aa + (((ab - aa) * f) >> 8) : aa - ((aa - ab) * f) / 256;
    *out = WithAlpha(channels, alpha);
  } else {
    const uint32_t alpha = ab >= aa ? aa + (((ab - aa) * f + 127) >> 8) : aa - (((aa - ab) * f + 127) >> 8);
    *out = WithAlpha(a, alpha);
  }
  return out;
}

void ApplyPaintToCell(CPaintCell* cell, CPixel paint, uint32_t value, uint32_t last) {
  const uint32_t ap = AlphaOf(paint);
  const uint32_t ak = AlphaOf(cell->colour);
  if (ap == 0) return;
  if (ap == 255 || ak == 0) {
    cell->colour = paint;
    cell->SetGlossValue(value);
    cell->metal = static_cast<uint8_t>(last);
    return;
  }
  // The combined alpha, and the share the cell keeps, both in 16 bits.
  const uint32_t a16 = 0xFFFFu - ((0xFFFFu - ak * 257) * (0xFFFFu - ap * 257)) / 0x10000u;
  // For two alphas of 128 the cell keeps 32639 x 32896 >> 16 = 16383 and the paint weighs 32896,
  // over a16 = 49280, so metal 10 under 100 becomes 3453430 / 49280 = 70.
  const uint32_t kw = ((0xFFFFu - ap * 257) * (ak * 257)) >> 16;
  auto weighted = [&](uint32_t own, uint32_t target) { return (own * kw + target * ap * 257) / a16; };
  if (SameColour(cell->colour, paint)) {
    cell->SetGlossValue(weighted(cell->GetGlossValue(), value & 0xFEu));
    cell->metal = static_cast<uint8_t>(std::min<uint32_t>(255, weighted(cell->metal, last & 0xFFu)));
    cell->colour = WithAlpha(cell->colour, a16 >> 8);
    return;
  }
  const CPixel before = cell->colour;
  if (PigmentMixing != 0) {
    MixPaintColours(&cell->colour, before, paint);
  } else {
    cell->colour = MixLumaChroma(before, ak / 255.0f, paint, ap / 255.0f);
  }
  if (ak == 255) {
    const uint32_t r = (ap * 4227199u) >> 22;
    cell->SetGlossValue(CellStep(cell->GetGlossValue(), value & 0xFEu, r));
    cell->metal = static_cast<uint8_t>(CellStep(cell->metal, last & 0xFFu, r));
  } else {
    cell->SetGlossValue(weighted(cell->GetGlossValue(), value & 0xFEu));
    cell->metal = static_cast<uint8_t>(std::min<uint32_t>(255, weighted(cell->metal, last & 0xFFu)));
  }
}

void MixColourRecord(CPaintCell* cell, const CPaintCell& other, float t) {
  if (t <= 0.0f) return;
  if (t >= 1.0f) {
    cell->Assign(other);
    return;
  }
  const uint32_t ac = AlphaOf(cell->colour);
  const uint32_t ao = AlphaOf(other.colour);
  if (ac == 0) {
    cell->colour = WithAlpha(other.colour, ao == 0 ? 0u : ToByte(static_cast<float>(ao) * t));
  } else if (ao == 0) {
    cell->colour = WithAlpha(cell->colour, ToByte(static_cast<float>(ac) * (1.0f - t)));
  } else {
    const float f = kByteUnits[ac];
    const float e = kByteUnits[ao];
    const float g = f + (e - f) * t;
    // This equals e x t / g, the other colour's share once alpha is counted. From f = 1 toward e =
    // 0.5 at t = 0.5, g is 0.75 and the weight a third, so the fainter colour pulls less.
    const float weight = ((2.0f * e - f) * t + f) / g - 1.0f;
    CPixel colour = 0;
    if (PigmentMixing != 0) {
      MixPaintColours(&colour, cell->colour | 0xFF000000u, WithAlpha(other.colour, UnitToByte(weight)));
    } else {
      colour = StepChannels(cell->colour, other.colour, Fraction256(weight));
    }
    cell->colour = WithAlpha(colour, UnitToByte(g));
  }
  StepCellValues(cell, other, Fraction256(t));
}

void LerpColourRecord(CPaintCell* cell, const CPaintCell& other, float t) {
  // Without pigments a cell moved toward its own twin stays as it is.
  if (t > 0.0f && PigmentMixing == 0 && cell->colour == other.colour &&
      cell->GetSecondWord() == other.GetSecondWord())
    return;
  MixColourRecord(cell, other, t);
}

void BlendCellsByThickness(CPaintCell* cell, const CPaintCell& other, float t) {
  if (t <= 0.0f) return;
  if (t >= 1.0f) {
    cell->Assign(other);
    return;
  }
  // Both heights are read before StepCellValues changes the cell's, because the choice and the
  // share below need the height it had.
  const uint32_t v = cell->height;
  const uint32_t o = other.height;
  StepCellValues(cell, other, Fraction256(t));
  CPixel colour = 0;
  if (v == o || (v <= 32 && o <= 32) || (v >= 32 && o >= 32)) {
    LerpPaintColours(&colour, cell->colour, other.colour, t);
  } else {
    // Thin paint takes less of the colour of thick paint, thick paint more.
    const float fv = static_cast<float>(v);
    const float fo = static_cast<float>(o);
    // For heights 64 and 16 at t = 0.5 the other's share drops to 0.5 x 16 / 64 = 0.125; for 16
    // and 64 it rises to 0.5 + 0.5 x 48 / 64 = 0.875. The divisor is the larger height, so it
    // isn't 0.
    const float u = o < v ? (1.0f - (fv - fo) / fv) * t : (1.0f - t) * (fo - fv) / fo + t;
    LerpPaintColours(&colour, cell->colour, other.colour, u);
    // Tests the new height: a thin cell takes over the flag once the step has lifted it past 32,
    // as 16 toward 64 at t = 0.5 does with 40.
    if (cell->height > 32 && v < o) cell->SetFlag(other.GetFlag());
  }
  cell->colour = colour;
}

CPixel* DepositAndLerp(CPixel* out, CPixel base, CPixel deposit, CPixel target, float t) {
  if (t >= 1.0f) {
    *out = target;
    return out;
  }
  const uint32_t ad = AlphaOf(deposit);
  CPixel laid = base;
  if (ad == 255) {
    laid = deposit;
  } else if (ad != 0) {
    if (PigmentMixing != 0) {
      MixPaintColours(&laid, base, deposit);
    } else {
      laid = MixLumaChroma(base, 1.0f, deposit, ad / 255.0f);
    }
  }
  // Pigment mode also moves the alpha toward the target's; the plain path below keeps the laid
  // alpha unless the colours are equal, when the target is taken whole.
  if (PigmentMixing != 0) return LerpPaintColours(out, laid, target, t);
  if (SameColour(laid, target)) {
    *out = target;
    return out;
  }
  *out = WithAlpha(StepChannels(laid, target, Fraction256(t)), AlphaOf(laid));
  return out;
}
