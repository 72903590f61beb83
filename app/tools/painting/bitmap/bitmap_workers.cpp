// The bitmap brush's band passes over one stamp: the pick-up of layer paint
// into the colour image, the main pass that lays the stamp's coverage or
// colour into the layer, and the fade of the colour image. Each band writes
// only its own rows; nothing here draws a random number.
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/paint_mixing.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "framework/core/colour_space.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

int32_t Round(double v) { return RoundToEven(v); }

// A 16.16 position of a float one.
int32_t Fixed(float v) { return static_cast<int32_t>(std::lround(static_cast<double>(v) * 65536.0)); }

// The hue, lightness and saturation jitter of one colour (hue value u, hue
// offset o, signed amount a, second amount d of the stamp), mixed toward the
// jittered current colour by k; the alpha is kept.
struct ColourJitter {
  // Zero in k switches off the hue and saturation part, zero in j the lightness part; Apply tests
  // them separately.
  float k = 0.0f;
  float j = 0.0f;
  float u = 0.0f;
  float o = 0.0f;
  // The sign gives the direction (above zero toward full saturation, otherwise toward grey) and
  // the size gives how far. The second amount d works the same way on lightness.
  float a = 0.0f;
  float d = 0.0f;
  float hc = 0.0f;  // the current colour's jittered hue and saturation
  float sc = 0.0f;

  // Works out the target hue and saturation once per band. It reads o, u and a, so those must be
  // set first, and Apply needs its result whenever k is not zero.
  void Prepare(uint32_t current) {
    float h = 0.0f;
    float l = 0.0f;
    float s = 0.0f;
    RGBToHLS(((current >> 16) & 0xFF) / 255.0f, ((current >> 8) & 0xFF) / 255.0f, (current & 0xFF) / 255.0f, &h, &l,
             &s);
    // The weight is 1 at middle lightness and falls to 0 at black and white, so colours near
    // either end barely change saturation; a lightness of 0.25 gives 0.5.
    const float w = 1.0f - 2.0f * std::fabs(l - 0.5f);
    if (s > 0.0f) {
      hc = h + o;
      if (hc > 1.0f) hc -= 1.0f;
      if (hc < 0.0f) hc += 1.0f;
      // At middle lightness, a saturation of 0.5 with an amount of 0.4 becomes 0.7, and with -0.4
      // it becomes 0.3.
      sc = s + ((a > 0.0f ? 1.0f : 0.0f) - s) * w * std::fabs(a);
    } else {
      // A grey has no hue to offset, so the stamp's own hue value stands in and the saturation
      // starts from zero.
      hc = u;
      sc = std::fabs(a * w);
    }
  }

  uint32_t Apply(uint32_t colour) const {
    float h = 0.0f;
    float l = 0.0f;
    float s = 0.0f;
    RGBToHLS(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f, &h, &l, &s);
    if (k != 0.0f) {
      const float w = 1.0f - 2.0f * std::fabs(l - 0.5f);
      float h1 = 0.0f;
      float s1 = 0.0f;
      if (s > 0.0f) {
        h1 = h + o;
        if (h1 >= 1.0f) h1 -= 1.0f;
        if (h1 < 0.0f) h1 += 1.0f;
        s1 = s + ((a > 0.0f ? 1.0f : 0.0f) - s) * w * std::fabs(a);
      } else {
        h1 = u;
        s1 = std::fabs(a * w);
      }
      // At k = 1 the pixel takes the current colour's jittered hue and saturation entirely; at
      // smaller k it keeps part of its own.
      s = s1 + (sc - s1) * k;
      // Hue is a circle, so the mix goes the shorter way round. From 0.9 to 0.1 the difference is
      // -0.8, so the target is taken as 1.1; at k = 0.5 the result is 1.0, which wraps to 0.
      const float e = hc - h1;
      if (std::fabs(e) <= 0.5f) {
        h = h1 + e * k;
      } else if (e < -0.5f) {
        h = h1 + (hc + 1.0f - h1) * k;
        if (h >= 1.0f) h -= 1.0f;
      } else {
        h = h1 + (hc - 1.0f - h1) * k;
        if (h < 0.0f) h += 1.0f;
      }
    }
    // With a lightness of 0.4, j = 0.5 and d = 0.6, this gives 0.4 + 0.6 x 0.3 = 0.58; with d =
    // -0.6 it gives 0.4 - 0.4 x 0.3 = 0.28.
    if (j != 0.0f) l = l + ((d > 0.0f ? 1.0f : 0.0f) - l) * j * std::fabs(d);
    uint32_t r8 = 0;
    uint32_t g8 = 0;
    uint32_t b8 = 0;
    if (s == 0.0f) {
      r8 = g8 = b8 = static_cast<uint32_t>(std::clamp(Round(l * 255.0f), 0, 255));
    } else {
      float r = 0.0f;
      float g = 0.0f;
      float b = 0.0f;
      HLSToRGB(h, l, s, &r, &g, &b);
      // The clamp keeps a value that rounds past the ends from spilling into the neighbouring
      // channel when it is shifted into place.
      r8 = static_cast<uint32_t>(std::clamp(Round(r * 255.0f), 0, 255));
      g8 = static_cast<uint32_t>(std::clamp(Round(g * 255.0f), 0, 255));
      b8 = static_cast<uint32_t>(std::clamp(Round(b * 255.0f), 0, 255));
    }
    return (colour & 0xFF000000u) | (r8 << 16) | (g8 << 8) | b8;
  }
};

// A channel of a moved by the 8-bit weight toward b.
uint32_t TintChannel(uint32_t a, uint32_t b, uint32_t w) {
  // The two cases keep the unsigned difference from going below zero. A weight of 256 lands
  // exactly on b; from 100 toward 200 a weight of 64 gives 125.
  return b >= a ? a + (((b - a) * w) >> 8) : a - (((a - b) * w) >> 8);
}

}  // namespace

// Maps each canvas pixel of the band back into the mask level, then thins the mask value by
// texture and paper grain. What remains goes into the transit coverage, or with the colour image
// on is mixed straight into the cells. The rows count from the top of rect. With measureOnly set,
// nothing is painted and touched pixels are just marked.
void CBitmapBrush::StampMainBand(CanvasOpRecord* target, const Rect& rect, int32_t firstRow, int32_t endRow,
                                 float maskScale, float stampSine, float stampCosine, float textureSine,
                                 float textureCosine, const StampBandJob& job, int32_t measureOnly) {
  CLayerCellPass pass(this, target);
  // The scale and the mask height minus one are both divisors below.
  if (pass.IsValid() == 0 || maskScale <= 0.0f || shapeMask.GetHeight() < 2) return;
  CImageBase* level = MaskLevel(maskScale);
  CImNav8 mask(level);
  if (mask.IsValid() == 0) return;
  // Level pixels per canvas pixel. A 400 row mask at scale 0.25 read from a 200 row level gives
  // 199 / 399 / 0.25, about 1.99.
  const float inverse = static_cast<float>(level->GetHeight() - 1) / static_cast<float>(shapeMask.GetHeight() - 1) /
                        maskScale;
  const auto centreX = static_cast<float>((level->GetWidth() - 1) / 2);
  const auto centreY = static_cast<float>((level->GetHeight() - 1) / 2);

  const int32_t colourOn = colourImageOff == 0 && measureOnly == 0 ? 1 : 0;
  const Rect colourRect = ColourImageRect(level);
  CImNav colours(&colourImage, &colourRect);
  if (colourOn != 0 && colours.IsValid() == 0) return;

  // The texture moves with the stamp at its own scale, turned by its own angle.
  CImageBase* texture = nullptr;
  float textureInverse = 0.0f;
  float textureCentreX = 0.0f;
  float textureCentreY = 0.0f;
  if (textureMask.HasPixels() != 0 && textureMask.GetWidth() > 1 && textureMask.GetHeight() > 1) {
    // A following of 0 keeps the texture's scale independent of the stamp size, and 1 makes it
    // scale fully with the stamp. The term 2 / width keeps a texture scale of zero from giving
    // zero.
    const float u = ((maskScale - 1.0f) * textureFollowing + 1.0f) * textureScale * textureScale * 4.0f +
                    2.0f / static_cast<float>(textureMask.GetWidth());
    if (u > 0.0f) {
      // Reduced levels serve scales up to one half; above that, or when no level is returned, the
      // full texture is sampled.
      texture = u <= 0.5f ? texturePyramid.GetLevelForScale(u) : nullptr;
      if (texture == nullptr) texture = &textureMask;
      textureInverse = static_cast<float>(texture->GetHeight() - 1) /
                       static_cast<float>(textureMask.GetHeight() - 1) / u;
      textureCentreX = static_cast<float>((texture->GetWidth() - 1) / 2);
      textureCentreY = static_cast<float>((texture->GetHeight() - 1) / 2);
    }
  }
  CImNav8 textureNav(texture);
  // From here on a texture that is not null also means a usable navigator, so the loop tests just
  // the pointer.
  if (texture != nullptr && textureNav.IsValid() == 0) texture = nullptr;

  const Rect bounds = CanvasBoundsOf(this, target);
  const PaperGrainField grain(target, bounds.right - bounds.left, bounds.bottom - bounds.top);
  // A range of 0 switches the grain off, which also protects the division by range in the loop.
  const int64_t range = paper > 0.0f && grain.IsOn() != 0
                            ? std::max<int64_t>(int64_t{currentState.grainMaximum} - currentState.grainMinimum, 0)
                            : 0;
  const int64_t paperWeight = Round(paper * 65535.0f);

  int64_t alpha = 0;
  if (colourOn != 0) {
    // 257 is full strength, because 255 x 257 = 65535 turns an 8-bit mask value into full 16-bit
    // coverage. In this mode the fade is left to StampFadeBand, so the stroke length plays no
    // part.
    alpha = Round(stampFlow * 257.0f * blendOpacity);
  } else {
    float g = 1.0f;
    if (fade <= 0.999f) {
      // The stroke length at which the paint runs out: a fade of 0.5 gives 1250. The small
      // constant keeps the division valid at a fade of 0.
      const float f = fade * fade * 5000.0f + 0.0001f;
      g = std::clamp((f - strokeLength) / f, 0.0f, 1.0f);
    }
    alpha = Round(stampFlow * 257.0f * g);
  }
  alpha = std::clamp<int64_t>(alpha, 0, 257);
  if (alpha == 0 && measureOnly == 0) return;

  std::optional<TransitAccess> transit;
  // The transit is opened just for coverage painting, after the early returns, so a stamp that
  // lays nothing does not create one.
  if (colourOn == 0 && measureOnly == 0) transit.emplace(pass.GetMap(), 0u);
  const int64_t jitterWeight = Round(secondJitter * 65535.0f);
  const uint32_t tint = static_cast<uint32_t>(std::clamp(Round(colourTint * 256.0f), 0, 256));
  ColourJitter jitter;
  const int32_t jitters = colourOn != 0 && (colourJitter != 0.0f || secondJitter != 0.0f) ? 1 : 0;
  if (jitters != 0) {
    jitter.k = colourJitter;
    jitter.j = secondJitter;
    jitter.u = job.hueValue;
    jitter.o = job.hueOffset;
    jitter.a = job.amount;
    jitter.d = job.secondAmount;
    // The fields above are inputs to this call, so it comes last.
    jitter.Prepare(job.colour);
  }

  // Positions step through the mask in 16.16 along each row, from a start
  // computed afresh per row, so a row's samples do not depend on its band.
  const int32_t stepX = Fixed(stampCosine * inverse);
  const int32_t stepY = Fixed(stampSine * inverse);
  const int32_t textureStepX = Fixed(textureCosine * textureInverse);
  const int32_t textureStepY = Fixed(textureSine * textureInverse);
  const int64_t maskRight = int64_t{level->GetWidth()} << 16;
  const int64_t maskBottom = int64_t{level->GetHeight()} << 16;
  for (int32_t row = firstRow; row < endRow; ++row) {
    const int32_t y = rect.top + row;
    const float dy = static_cast<float>(y) - stampPosition.y;
    PaperGrainField::Rows grainRows{};
    if (range > 0) grainRows = grain.RowsAt(grain.PositionY(y));
    const float dx0 = static_cast<float>(rect.left) - stampPosition.x;
    // The start is one step back because the loop advances before it samples. That lets each
    // continue below skip a pixel without losing its step.
    int32_t fx = Fixed((dx0 * stampCosine - dy * stampSine) * inverse + centreX) - stepX;
    int32_t fy = Fixed((dx0 * stampSine + dy * stampCosine) * inverse + centreY) - stepY;
    int32_t tfx = 0;
    int32_t tfy = 0;
    if (texture != nullptr) {
      tfx = Fixed((dx0 * textureCosine - dy * textureSine + textureOffset.x) * textureInverse + textureCentreX) -
            textureStepX;
      tfy = Fixed((dx0 * textureSine + dy * textureCosine + textureOffset.y) * textureInverse + textureCentreY) -
            textureStepY;
    }
    for (int32_t x = rect.left; x < rect.right; ++x) {
      fx += stepX;
      fy += stepY;
      tfx += textureStepX;
      tfy += textureStepY;
      // Nothing is read a pixel or more outside the mask.
      if (fx <= -65536 || fy <= -65536 || fx >= maskRight || fy >= maskBottom) continue;
      const uint32_t sample = mask.Sample(fx, fy);
      int64_t m = int64_t{sample} * alpha;
      if (measureOnly != 0) {
        // Marking comes before texture, grain and KeepsOut, so the measured area can be larger
        // than what is painted, but it does not depend on them.
        if (sample != 0) pass.MarkChanged(x, y);
        continue;
      }
      if (m == 0) continue;
      if (texture != nullptr) {
        // The texture is sampled with wrapping, so it has no edge at which the stamp would be cut
        // off.
        m = m * textureNav.SampleWrapped(tfx, tfy) / 255;
        if (m == 0) continue;
      }
      if (range > 0) {
        // Grain at the top of the range removes nothing, grain at the bottom removes the full
        // paper share. With range 100, v = 25 and paper 0.5, the share is 0.75 x 0.5 = 0.375, so a
        // strength of 40000 drops to 25000.
        const int64_t v = std::clamp<int64_t>(
            grain.Value(grain.Height(grainRows, grain.PositionX(x)), 0) - currentState.grainMinimum, 0, range);
        m -= (m * ((range - v) * paperWeight / range) + 0x7FFF) >> 16;
        if (m <= 0) continue;
      }
      m = std::min<int64_t>(m, 65535);
      if (pass.KeepsOut(x, y) != 0) continue;
      if (colourOn == 0) {
        const int64_t old = transit->CoverageAt(x, y);
        // Coverage closes a share of the gap to full, so repeated stamps approach 65535 without
        // passing it: 32768 stamped with 32768 becomes 49151.
        int64_t c = std::min<int64_t>(old + (((65535 - old) * m) >> 16), 65535);
        if (secondJitter > 0.0f) {
          // The coverage is jittered too: toward full or none by the stamp's
          // second amount.
          const int64_t toward = job.secondAmount > 0.0f ? 65535 : 0;
          const int64_t k = Round(static_cast<double>(m) * std::fabs(job.secondAmount));
          // The jittered coverage moves by the stamp's strength times the second amount, and
          // jitterWeight then blends the normal result toward it. Both steps split by direction so
          // that the shifted product is not negative.
          const int64_t moved = toward >= old ? old + (((toward - old) * k + 0x7FFF) >> 16)
                                              : old - (((old - toward) * k + 0x7FFF) >> 16);
          c = moved >= c ? c + (((moved - c) * jitterWeight + 0x7FFF) >> 16)
                         : c - (((c - moved) * jitterWeight + 0x7FFF) >> 16);
        }
        // The jitter can lower coverage as well as raise it, so any difference counts as a change.
        if (c != old) {
          transit->Write(x, y, static_cast<uint32_t>(c));
          pass.MarkChanged(x, y);
        }
        continue;
      }
      CPaintCell* cell = pass.Make(x, y);
      if (cell == nullptr) continue;
      // The colour image is laid out pixel for pixel like the mask level. Positions up to a pixel
      // outside the mask get this far, so the nearest pixel is clamped: -40000 rounds to -1 and
      // reads column 0.
      const int32_t cx = std::clamp((fx + 0x8000) >> 16, 0, colours.GetWidth() - 1);
      const int32_t cy = std::clamp((fy + 0x8000) >> 16, 0, colours.GetHeight() - 1);
      uint32_t colour = colours.GetRow(cy)[cx];
      // Scales the image's alpha by the strength in one multiplication. The factor is 1 to 256, so
      // the product still fits 32 bits; with a strength of 0x7F00 the factor is 128 and an alpha
      // of 200 becomes 100.
      const uint32_t a = ((((static_cast<uint32_t>(m) >> 8) + 1) * (colour >> 8)) >> 24) & 0xFF;
      if (a == 0) continue;
      if (colourTint > 0.0f) {
        colour = (colour & 0xFF000000u) |
                 (TintChannel((colour >> 16) & 0xFF, (job.colour >> 16) & 0xFF, tint) << 16) |
                 (TintChannel((colour >> 8) & 0xFF, (job.colour >> 8) & 0xFF, tint) << 8) |
                 TintChannel(colour & 0xFF, job.colour & 0xFF, tint);
      }
      if (jitters != 0) colour = jitter.Apply(colour);
      // The cell is copied before the mix, as pass.Wrote needs its earlier state.
      const CPaintCell old = *cell;
      CPixel mixed = 0;
      MixPaintColours(&mixed, cell->colour, (colour & 0x00FFFFFFu) | (a << 24));
      cell->colour = mixed;
      cell->SetFlag(0);
      pass.Wrote(cell, old, x, y);
    }
  }
}

// Runs the other way from the main pass: it walks the rows of the mask level, not of the canvas
// rectangle, and finds the layer point under each. Paint is read from the layer and written just
// to the band's own rows of the colour image, where the main pass finds it.
void CBitmapBrush::StampPickUpBand(CanvasOpRecord* target, int32_t firstRow, int32_t endRow, float maskScale,
                                   float stampSine, float stampCosine) {
  CLayerCellPass pass(this, target);
  if (pass.IsValid() == 0 || maskScale <= 0.0f || shapeMask.GetHeight() < 2) return;
  CImageBase* level = MaskLevel(maskScale);
  CImNav8 mask(level);
  const Rect colourRect = ColourImageRect(level);
  CImNav colours(&colourImage, &colourRect);
  if (mask.IsValid() == 0 || colours.IsValid() == 0) return;
  const float inverse = static_cast<float>(level->GetHeight() - 1) / static_cast<float>(shapeMask.GetHeight() - 1) /
                        maskScale;
  const auto centreX = static_cast<float>((level->GetWidth() - 1) / 2);
  const auto centreY = static_cast<float>((level->GetHeight() - 1) / 2);
  const float strength = 1.0f - pickUpStored;
  // A reader of the band's own: navigators keep a cursor.
  CPaintCellNav layer(pass.GetMap());
  if (layer.IsValid() == 0) return;
  for (int32_t row = firstRow; row < endRow && row < mask.GetHeight(); ++row) {
    const uint8_t* maskRow = mask.GetRow(row);
    CPixel* colourRow = colours.GetRow(row);
    for (int32_t column = 0; column < mask.GetWidth(); ++column) {
      // The mask shapes the pick-up as it shapes the stamp. With pickUpStored at 1 each weight is
      // 0 and nothing is read.
      const int32_t w = Round(maskRow[column] * strength);
      if (w <= 0) continue;
      const float ox = static_cast<float>(column) - centreX;
      const float oy = static_cast<float>(row) - centreY;
      // The exact reverse of the main pass's mapping: the rotation is transposed and the scale
      // divided out. Changing one without the other would put picked-up paint in the wrong place.
      const float xf = stampPosition.x + (ox * stampCosine + oy * stampSine) / inverse;
      const float yf = stampPosition.y + (-ox * stampSine + oy * stampCosine) / inverse;
      if (pass.HidesFromReading(Round(xf), Round(yf)) != 0) continue;
      const CPixel picked = layer.SampleColour(Fixed(xf), Fixed(yf));
      // Adding one makes a weight of 255 keep the alpha unchanged; a weight of 127 turns 200 into
      // 100.
      const uint32_t alpha = ((picked >> 24) * static_cast<uint32_t>(std::min(w, 255) + 1)) >> 8;
      if (alpha < 1) continue;
      CPixel mixed = 0;
      MixPaintColours(&mixed, colourRow[column], (picked & 0x00FFFFFFu) | (alpha << 24));
      colourRow[column] = mixed;
    }
  }
}

// The rectangle is in the colour image's own coordinates. Each call takes off another step, so
// bands that overlapped would fade their shared rows twice.
void CBitmapBrush::StampFadeBand(const Rect& rect) {
  CImNav colours(&colourImage, &rect);
  if (colours.IsValid() == 0) return;
  // A fixed step rather than a proportion, so paint in the image reaches zero after a limited
  // number of passes; a fade of 1 gives a step of 0.
  const auto d = static_cast<uint32_t>(std::clamp(Round((1.0f - fade) * 100.0f), 0, 255));
  for (int32_t y = 0; y < colours.GetHeight(); ++y) {
    CPixel* row = colours.GetRow(y);
    for (int32_t x = 0; x < colours.GetWidth(); ++x) {
      const uint32_t a = row[x] >> 24;
      if (a == 0) continue;
      // The comparison stops at zero, since an unsigned subtraction would wrap to a high alpha.
      row[x] = (row[x] & 0x00FFFFFFu) | ((a > d ? a - d : 0u) << 24);
    }
  }
}
