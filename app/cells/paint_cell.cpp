/*
 * Mixes paint cells in integer arithmetic: fading toward another cell, sampling between four,
 * laying a paint colour and compositing a whole cell. The last two share one path: strength zero
 * leaves the cell alone, full strength or a transparent cell takes the new colour outright, an
 * opaque cell moves a step toward it, and the rest use weighted means. Gloss is separated from its
 * flag bit before it is mixed and joined to it again afterwards. The rounding differs from branch
 * to branch, so the step helpers are not interchangeable.
 */
#include "app/cells/paint_cell.h"

#include <algorithm>

#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/gamma_tables.h"

namespace {

inline uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

// a + floor((b - a) x w / 2^shift), for the signed differences of gloss,
// metal and height; C++20 shifts negative values arithmetically, which is the
// floor toward minus infinity.
inline int32_t FloorStep(int32_t a, int32_t b, int32_t w, int shift) { return a + (((b - a) * w) >> shift); }

// The alpha and the cell weight of paint of 16-bit alpha e laid over a cell
// of 16-bit alpha f, both strictly between 0 and 65535. The result alpha is
// never below 514, so the divisions by it are safe, and e + weight <= alpha,
// so weighted means stay within their inputs.
struct OverWeights {
  uint32_t alpha;
  uint32_t cellWeight;
};
inline OverWeights Over(uint32_t e, uint32_t f) {
  // Two alphas of 128 (32896 each) give alpha 49280 and cell weight 16383, so the new paint counts
  // about two thirds and the cell one third.
  return {65535 - (((65535 - f) * (65535 - e)) >> 16), ((65535 - e) * f) >> 16};
}

}  // namespace

void CPaintCell::Blend(CPaintCell source, uint32_t opacity) {
  if (opacity == 0) return;
  if (opacity >= 255) {
    *this = source;
    return;
  }
  // 1 -> 1, 128 -> 129, 254 -> 255: a division by 255 without dividing.
  const uint32_t w = (opacity * 8454401u) >> 23;
  const uint32_t d = colour;
  const uint32_t s = source.colour;
  const uint32_t ad = d >> 24;
  const uint32_t as = s >> 24;
  // A transparent source has no visible colour, so the cell keeps its RGB and only fades: alpha
  // 200 at opacity 128 (w = 129) becomes 200 x 127 >> 8 = 99.
  if (ad != 0 && as == 0) {
    colour = (d & 0x00FFFFFF) | (((ad * (256 - w)) >> 8) << 24);
  } else if (ad != 0) {
    if ((d & 0x00FFFFFF) != (s & 0x00FFFFFF)) {
      // All four bytes move, alpha included, and fractions are dropped: alpha 255 toward 100 at w
      // = 129 moves by 19995 >> 8 = 78, to 177.
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        out |= CellStepTruncated(Channel(d, shift), Channel(s, shift), w) << shift;
      }
      colour = out;
    } else {
      colour = (d & 0x00FFFFFF) | (CellStep(ad, as, w) << 24);
    }
  } else if (as != 0) {
    // A transparent cell takes the source's RGB whole, so its own hidden RGB does not tint the
    // result. When both are transparent the colour word stays as it is.
    colour = (s & 0x00FFFFFF) | (((as * w) >> 8) << 24);
  }
  // Height, gloss and metal move whatever the two alphas are, so a transparent cell can gain or
  // lose them here.
  height = static_cast<uint16_t>(CellStep(height, source.height, w));
  // The step can land on an odd number, which would leak into the flag: 0 toward 10 at w = 129
  // gives 5, stored as 4.
  gloss = static_cast<uint8_t>((CellStep(gloss & 0xFE, source.gloss & 0xFE, w) & 0xFE) | (gloss & 1));
  metal = static_cast<uint8_t>(CellStep(metal, source.metal, w));
}

// The four cells arrive as copies, so writing the fields one after another does not disturb the
// inputs even when this cell is among them. Rows are mixed across first, then the two results
// downward.
CPaintCell& CPaintCell::Interpolate(CPaintCell c00, CPaintCell c10, CPaintCell c01, CPaintCell c11, uint32_t wx,
                                    uint32_t wy) {
  colour = BilinearARGB(c00.colour, c10.colour, c01.colour, c11.colour, wx, wy);

  const auto sx = static_cast<int32_t>(wx);
  const auto sy = static_cast<int32_t>(wy);
  // The floor makes a falling step longer than a rounded one: 10 toward 5 at weight 128 gives 7,
  // where CellStep gives 8.
  const int32_t top = FloorStep(c00.height, c10.height, sx, 8) & 0xFFFF;
  const int32_t bottom = FloorStep(c01.height, c11.height, sx, 8) & 0xFFFF;
  height = static_cast<uint16_t>(FloorStep(top, bottom, sy, 8));

  // The four weights add up to 255 x 255; more than about half carries the flag.
  const uint32_t vote = (c00.gloss & 1u) * (255 - wx) * (255 - wy) + (c10.gloss & 1u) * wx * (255 - wy) +
                        (c01.gloss & 1u) * (255 - wx) * wy + (c11.gloss & 1u) * wx * wy;
  // With only the two right-hand cells flagged the vote is 255 x wx, so the flag appears from wx =
  // 129 (32895) and not at 128 (32640).
  const uint32_t flag = vote > 32768 ? 1 : 0;

  const uint32_t glossTop = CellStep(c00.gloss & 0xFE, c10.gloss & 0xFE, wx);
  const uint32_t glossBottom = CellStep(c01.gloss & 0xFE, c11.gloss & 0xFE, wx);
  gloss = static_cast<uint8_t>((CellStep(glossTop, glossBottom, wy) & 0xFE) | flag);

  metal = static_cast<uint8_t>(CellStep(CellStep(c00.metal, c10.metal, wx), CellStep(c01.metal, c11.metal, wx), wy));
  return *this;
}

// Transparent paint returns before gloss and metal are touched, so their targets count only when
// the paint has some alpha.
void CPaintCell::ApplyPaint(CPixel paint, uint8_t glossTarget, uint8_t metalTarget) {
  const uint32_t e = (paint >> 24) * 257;
  const uint32_t f = (colour >> 24) * 257;
  if (e == 0) return;
  const uint32_t flag = gloss & 1u;
  const uint32_t targetGloss = glossTarget & 0xFEu;
  // A transparent cell has nothing to mix with. It takes the paint with the paint's own alpha, and
  // gloss and metal reach their targets at once, however weak the paint.
  if (e == 65535 || f == 0) {
    colour = paint;
    gloss = static_cast<uint8_t>(targetGloss | flag);
    metal = metalTarget;
    return;
  }
  const uint16_t* toLinear = Gamma8To12;
  const uint8_t* toChannel = Gamma12To8;
  const uint32_t cellGloss = gloss & 0xFEu;

  if (f == 65535) {
    // With equal RGB the trip through the tables is skipped, so the colour stays exactly as it is
    // while gloss and metal still move.
    if ((paint & 0x00FFFFFF) != (colour & 0x00FFFFFF)) {
      uint32_t out = 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t l = toLinear[Channel(colour, shift)];
        const uint32_t t = toLinear[Channel(paint, shift)];
        const uint32_t mixed =
            t >= l ? l + (((t - l) * e + 0x7FFF) >> 16) : l - (((l - t) * e + 0x7FFF) >> 16);
        out |= static_cast<uint32_t>(toChannel[mixed]) << shift;
      }
      colour = out;
    }
    // Flooring favours falling values. At paint alpha 1 (e = 257), metal 10 toward 0 drops to 9,
    // while 0 toward 10 stays at 0.
    const int32_t q = FloorStep(static_cast<int32_t>(cellGloss), static_cast<int32_t>(targetGloss),
                                static_cast<int32_t>(e), 16);
    gloss = static_cast<uint8_t>((q & 0xFE) | flag);
    metal = static_cast<uint8_t>(FloorStep(metal, metalTarget, static_cast<int32_t>(e), 16));
    return;
  }

  // Paint over a partly transparent cell: weighted means in linear light.
  const OverWeights over = Over(e, f);
  const uint32_t o = over.alpha;
  const uint32_t wd = over.cellWeight;
  uint32_t out = (o >> 8) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    // The sum fits 32 bits: 12-bit values times weights that add up to at most o stay below 2^28.
    const uint32_t l = (toLinear[Channel(paint, shift)] * e + toLinear[Channel(colour, shift)] * wd) / o;
    out |= static_cast<uint32_t>(toChannel[std::min<uint32_t>(l, 4095)]) << shift;
  }
  colour = out;
  const uint32_t q = (targetGloss * e + cellGloss * wd) / o;
  gloss = static_cast<uint8_t>((q & 0xFE) | flag);
  metal = static_cast<uint8_t>((metalTarget * e + metal * wd) / o);
}

// Height follows the source only in the whole-cell copy; in the mixing branches the cell keeps its
// own height and flag.
void CPaintCell::CompositeOver(CPaintCell source) {
  const uint32_t as = source.colour >> 24;
  const uint32_t e = as * 257;
  const uint32_t f = (colour >> 24) * 257;
  if (e == 0) return;
  if (e == 65535 || f == 0) {
    *this = source;
    return;
  }
  const uint32_t flag = gloss & 1u;
  const uint32_t cellGloss = gloss & 0xFEu;
  const uint32_t sourceGloss = source.gloss & 0xFEu;
  const bool sameRgb = (colour & 0x00FFFFFF) == (source.colour & 0x00FFFFFF);

  if (f == 65535) {
    if (!sameRgb) {
      const uint32_t w = (as * 4227199u) >> 22;  // alpha 0..255 as a weight 0..256
      uint32_t out = 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8) {
        out |= CellStep(Channel(colour, shift), Channel(source.colour, shift), w) << shift;
      }
      colour = out;
    }
    // Gloss and metal use the 16-bit alpha and the floor, not w. At source alpha 128 a colour
    // channel goes from 100 to 101, while metal 100 toward 101 stays at 100.
    const int32_t q = FloorStep(static_cast<int32_t>(cellGloss), static_cast<int32_t>(sourceGloss),
                                static_cast<int32_t>(e), 16);
    gloss = static_cast<uint8_t>((q & 0xFE) | flag);
    metal = static_cast<uint8_t>(FloorStep(metal, source.metal, static_cast<int32_t>(e), 16));
    return;
  }

  const OverWeights over = Over(e, f);
  const uint32_t o = over.alpha;
  const uint32_t wd = over.cellWeight;
  if (sameRgb) {
    colour = (colour & 0x00FFFFFF) | ((o >> 8) << 24);
  } else {
    // k / 2^24 stands in for 1 / o (to within one unit of the result).
    const uint64_t k = 0x01010101u / o;
    // For o = 49280, k is 341. A channel of 90 over 30 at two alphas of 128 sums to 3452130, and
    // (3452130 x 341) >> 24 = 70.
    uint32_t out = (o >> 8) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint64_t sum = uint64_t{Channel(source.colour, shift)} * e + uint64_t{Channel(colour, shift)} * wd;
      out |= static_cast<uint32_t>(std::min<uint64_t>((sum * k) >> 24, 255)) << shift;
    }
    colour = out;
  }
  // The mean is truncated, and the mask then drops its low bit so that it cannot overwrite the
  // kept flag.
  const uint32_t q = (sourceGloss * e + cellGloss * wd) / o;
  gloss = static_cast<uint8_t>((q & 0xFE) | flag);
  metal = static_cast<uint8_t>((source.metal * e + metal * wd) / o);
}
