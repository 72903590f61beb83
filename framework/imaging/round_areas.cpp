/*
 * Draws anti-aliased rings, circle outlines and turned images by visiting the pixels of a clipped
 * box around the shape. Each entry point checks its images, works out the box in floating point,
 * rounds and clips it, and only then makes a navigator for the box. The ring and the outline
 * measure each pixel's distance from the centre, while both image draws share DrawTurned, which
 * walks the target and looks up the matching source position. Callers' coordinates are offset from
 * pixel positions by the image's origin, so CallerBounds is used for clipping and AreaOrigin to
 * turn a navigator's corner back into the caller's terms.
 */
#include "framework/imaging/round_areas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_hooks.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

// Far beyond any image, and small enough that no box edge overflows 32 bits.
constexpr double kCoordinateLimit = 1073741824.0;  // 2^30

// A box from its four edges, each rounded to nearest with ties to even. False
// when an edge is not a number: such a box covers nothing.
bool MakeBox(double left, double top, double right, double bottom, Rect* box) {
  // The clamp below would let a NaN through, since its comparisons are false, and a NaN has no
  // integer value to round to.
  if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) return false;
  // Clamping before rounding lets infinite edges through as well: two edges at plus infinity both
  // become 2^30 and make an empty box.
  const auto round = [](double v) { return RoundToEven(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); };
  *box = Rect{round(left), round(top), round(right), round(bottom)};
  return true;
}

// The image's pixels in the coordinates its callers use: navigators move
// their rectangles by the image's origin.
Rect CallerBounds(const CImageBase& image) {
  const Point origin = image.GetOrigin();
  // An image 10 wide with origin x = 2 covers the caller's x from -2 up to but not including 8.
  return Rect{-origin.x, -origin.y, image.GetWidth() - origin.x, image.GetHeight() - origin.y};
}

// The caller's coordinates of the navigator's top-left pixel.
void AreaOrigin(const CImNavBase& nav, const CImageBase& image, double* x, double* y) {
  *x = static_cast<double>(nav.GetRect().left) - image.GetOrigin().x;
  *y = static_cast<double>(nav.GetRect().top) - image.GetOrigin().y;
}

// Walks the navigator's area and hands every pixel its coverage of the ring:
// 1 between the radii, falling to 0 over one pixel beyond each of them, and 0
// away from the band. The square root is taken only inside the band.
template <typename Nav, typename Write>
void WalkRing(const Nav& nav, double left, double top, double cx, double cy, double outer, double inner,
              Write write) {
  // Comparing squared distances against these two limits spares the square root for pixels away
  // from the ring. When the outer radius is well below the inner, low passes high and no pixel
  // qualifies: radii 2 and 9 give 64 and 9.
  const double low = (inner - 1.0) * (inner - 1.0);
  const double high = (outer + 1.0) * (outer + 1.0);
  for (int32_t j = 0; j < nav.GetHeight(); ++j) {
    const double dy = top + j - cy;
    auto* row = nav.GetRow(j);
    for (int32_t i = 0; i < nav.GetWidth(); ++i) {
      const double dx = left + i - cx;
      const double d2 = dx * dx + dy * dy;
      double coverage = 0.0;
      if (d2 >= low && d2 <= high) {
        const double d = std::sqrt(d2);
        // A distance exactly on either radius falls to the branches below, which also give 1, so
        // there is no step at the edge. With radii 3 and 1.2, distance 3.162 gives 0.838 and
        // distance 1 gives 0.8.
        if (inner < d && d < outer) {
          coverage = 1.0;
        } else if (d <= inner) {
          coverage = 1.0 - (inner - d);
        } else {
          coverage = 1.0 - (d - outer);
        }
        // A negative outer radius would otherwise give coverage below 0 inside the band.
        coverage = std::clamp(coverage, 0.0, 1.0);
      }
      // Pixels away from the band are written too, with 0, so whatever the box held before is
      // replaced.
      write(&row[i], coverage);
    }
  }
}

// A colour mixed onto a pixel in linear light, by alpha 0 to 255. The pixel
// becomes opaque; a pixel of the colour's own red, green and blue is left as
// it is.
void MixInLinearLight(CPixel* pixel, CPixel colour, uint32_t alpha, const GammaTable& gamma) {
  // Multiplying by 257 spreads 0 to 255 over 0 to 65535, so alpha 255 reaches exactly the full
  // weight tested below.
  const uint64_t weight = alpha * 257u;
  if (weight == 0) return;
  if (weight == 0xFFFF) {
    *pixel = 0xFF000000u | (colour & 0x00FFFFFFu);
    return;
  }
  // Returns before the alpha is touched, so a half-transparent pixel of the same colour stays half
  // transparent.
  if (((*pixel ^ colour) & 0x00FFFFFFu) == 0) return;
  CPixel mixed = 0xFF000000u;
  // Blue, green and red are mixed separately; the alpha byte is already set in mixed.
  for (int shift = 0; shift < 24; shift += 8) {
    const uint64_t lp = gamma.toLinear[(*pixel >> shift) & 0xFF];
    const uint64_t ls = gamma.toLinear[(colour >> shift) & 0xFF];
    // The values are unsigned, so the smaller is always taken from the larger and the difference
    // is added or subtracted afterwards. The 0x7FFF rounds to nearest: from 0 towards 1000 at
    // weight 32896 gives 502, where plain truncation gives 501.
    const uint64_t linear = ls < lp ? lp - (((lp - ls) * weight + 0x7FFF) >> 16)
                                    : lp + (((ls - lp) * weight + 0x7FFF) >> 16);
    // A table whose linear values pass 4095 must not read beyond the byte table.
    mixed |= static_cast<CPixel>(gamma.toChannel[std::min<uint64_t>(linear, 4095)]) << shift;
  }
  *pixel = mixed;
}

// Steps and start positions are held to sizes whose sums over any row of any
// image still fit 64 bits; a position that far out samples nothing anyway.
constexpr double kStepLimit = 2147483648.0;      // 2^31: 32768 pixels a step
// In 16.16 units this is 16777216 source pixels, far past the 32768 that SampleAt passes on.
constexpr double kStartLimit = 1099511627776.0;  // 2^40

// Turns a number of pixels into 16.16 fixed point, so 1.5 becomes 98304. The limit is in
// fixed-point units and is applied before the conversion, which would be undefined for a value
// beyond 64 bits. The value must not be NaN; the entry points rule that out.
int64_t FixedOf(double v, double limit) {
  return static_cast<int64_t>(std::nearbyint(std::clamp(v * 65536.0, -limit, limit)));
}

// The navigator's 16.16 sample, transparent black beyond what 32 bits can address.
CPixel SampleAt(const CImNav& nav, int64_t x, int64_t y) {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  // Without this test the casts below could wrap a far position round to one inside the source and
  // draw a stray copy of it.
  if (x < kLow || x > kHigh || y < kLow || y > kHigh) return 0;
  CPixel out = 0;
  nav.Sample(&out, static_cast<int32_t>(x), static_cast<int32_t>(y));
  return out;
}

// The source drawn turned by (cs, sn) and scaled by 1 / inverseScale about the
// target point (cx, cy) into the box of the target.
ResultCode DrawTurned(CImageBase* target, CImageBase* source, const Rect& box, double cs, double sn,
                      double inverseScale, double cx, double cy, int32_t composite) {
  // The target navigator covers the box alone, while the source one spans the whole image. Either
  // can fail, and both are checked before a pixel is written.
  CImNav to(target, &box);
  CImNav from(source);
  if (to.IsValid() == 0 || from.IsValid() == 0) return kResultOutOfMemory;
  double left = 0.0;
  double top = 0.0;
  AreaOrigin(to, *target, &left, &top);

  const double c = cs * inverseScale;
  const double s = sn * inverseScale;
  // The source's centre in coordinates where pixel 0 sits at 0: 3 pixels wide gives 1, 4 wide
  // gives 1.5.
  const double halfW = from.GetWidth() * 0.5 - 0.5;
  const double halfH = from.GetHeight() * 0.5 - 0.5;
  // The source position for the box's top-left pixel. The offset from the centre is turned back
  // and scaled inversely, so each target pixel asks where it came from and no gaps appear. With a
  // 4 by 2 source at a quarter turn about (5.5, 5.5), target pixel (5, 7) lies (-0.5, 1.5) from
  // the centre and gives source (0, 0).
  int64_t rowX = FixedOf(halfW - ((cx - left) * c - (cy - top) * s), kStartLimit);
  int64_t rowY = FixedOf(halfH - ((cy - top) * c + (cx - left) * s), kStartLimit);
  const int64_t rightX = FixedOf(c, kStepLimit);
  const int64_t rightY = FixedOf(s, kStepLimit);
  const int64_t downX = FixedOf(-s, kStepLimit);
  const int64_t downY = FixedOf(c, kStepLimit);

  // Positions advance by addition alone. Each step is rounded to 1/65536 of a pixel, so the drift
  // stays below a hundredth of a pixel over a thousand steps.
  for (int32_t j = 0; j < to.GetHeight(); ++j, rowX += downX, rowY += downY) {
    CPixel* row = to.GetRow(j);
    int64_t x = rowX;
    int64_t y = rowY;
    for (int32_t i = 0; i < to.GetWidth(); ++i, x += rightX, y += rightY) {
      const CPixel sample = SampleAt(from, x, y);
      if (composite == 0) {
        row[i] = sample;
      } else if (PixelAlpha(sample) != 0) {
        CompositeOver(&row[i], sample);
      }
    }
  }
  return kResultSuccess;
}

// Infinite values have to be stopped as well as NaN: infinity times a sine of 0 is NaN, which
// DrawTurned could not convert to fixed point.
bool Finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

// Picks a navigator by depth and hands WalkRing a writer for that pixel type; the geometry is the
// same for all three. The depth is checked before anything is drawn, so a refused image is
// unchanged.
ResultCode RenderRoundArea(CImageBase* image, float centreX, float centreY, float outerRadius, float innerRadius) {
  if (image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  const int32_t bits = image->GetBitsPerPixel();
  if (bits != 8 && bits != 16 && bits != 32) return kResultBadParameter;

  const double cx = centreX;
  const double cy = centreY;
  const double outer = outerRadius;
  const double inner = innerRadius;
  Rect box;
  // The right and bottom edges are exclusive, hence the extra half pixel there. Centre 5 and
  // radius 3 give 1 to round(9.5) = 10, so pixel 9 is the last one visited.
  if (!MakeBox(cx - outer - 1.0, cy - outer - 1.0, cx + outer + 1.5, cy + outer + 1.5, &box)) {
    return kResultSuccess;
  }
  box = ClipRectToRect(box, CallerBounds(*image));
  // A NaN centre or outer radius was already caught by MakeBox; the inner radius takes no part in
  // the box and needs its own test.
  if (box.IsEmpty() || std::isnan(inner)) return kResultSuccess;

  if (bits == 8) {
    CImNav8 nav(image, &box);
    if (nav.IsValid() == 0) return kResultOutOfMemory;
    double left = 0.0;
    double top = 0.0;
    AreaOrigin(nav, *image, &left, &top);
    WalkRing(nav, left, top, cx, cy, outer, inner,
             [](uint8_t* p, double c) { *p = static_cast<uint8_t>(RoundToEven(255.0 * c)); });
  } else if (bits == 16) {
    CImNav16 nav(image, &box);
    if (nav.IsValid() == 0) return kResultOutOfMemory;
    double left = 0.0;
    double top = 0.0;
    AreaOrigin(nav, *image, &left, &top);
    WalkRing(nav, left, top, cx, cy, outer, inner,
             [](uint16_t* p, double c) { *p = static_cast<uint16_t>(RoundToEven(65535.0 * c)); });
  } else {
    CImNav nav(image, &box);
    if (nav.IsValid() == 0) return kResultOutOfMemory;
    double left = 0.0;
    double top = 0.0;
    AreaOrigin(nav, *image, &left, &top);
    // Coverage arrives within 0 to 1, so the rounded value fits the byte and the shift cannot
    // spill.
    WalkRing(nav, left, top, cx, cy, outer, inner, [](CPixel* p, double c) {
      *p = (*p & 0x00FFFFFFu) | (static_cast<CPixel>(RoundToEven(255.0 * c)) << 24);
    });
  }
  return kResultSuccess;
}

ResultCode RenderRoundAreaAtCentre(CImageBase* image, float outerRadius, float innerRadius) {
  if (image == nullptr) return kResultBadParameter;
  // Halfway between the first and last pixel: 9 wide gives 4, a pixel, and 10 wide gives 4.5,
  // between two.
  const float cx = static_cast<float>(image->GetWidth() - 1) * 0.5f;
  const float cy = static_cast<float>(image->GetHeight() - 1) * 0.5f;
  return RenderRoundArea(image, cx, cy, outerRadius, innerRadius);
}

// Works in three zones by distance d from the centre: a black fringe from radius - 1 to the
// radius, the black-to-white band over the next pixel, and a white fringe over the one after that.
// Unlike RenderRoundArea, it leaves pixels of the box outside these zones as they were and reports
// success even when the navigator cannot be made.
ResultCode DrawRingOutline(const Rect& clip, CImageBase* image, int32_t opacity, Vec2 centre, float radius,
                           const GammaTable* gamma) {
  if (image == nullptr || gamma == nullptr || image->HasPixels() == 0 || image->GetBitsPerPixel() != 32) {
    return kResultSuccess;
  }
  const uint32_t strength = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
  const double cx = centre.x;
  const double cy = centre.y;
  const double b = radius;
  Rect box;
  if (!MakeBox(cx - b - 2.0, cy - b - 2.0, cx + b + 2.5, cy + b + 2.5, &box)) return kResultSuccess;
  box = ClipRectToRect(ClipRectToRect(box, clip), CallerBounds(*image));
  if (box.IsEmpty()) return kResultSuccess;

  CImNav nav(image, &box);
  if (nav.IsValid() == 0) return kResultSuccess;
  double left = 0.0;
  double top = 0.0;
  AreaOrigin(nav, *image, &left, &top);

  const double low = (b - 1.0) * (b - 1.0);
  const double high = (b + 2.0) * (b + 2.0);
  // Scales a fringe's coverage by the opacity: at distance 1.414 with radius 2 the fraction is
  // 0.414, which gives 106 at opacity 255 and 53 at 128.
  const auto alphaOf = [strength](double fraction) {
    return static_cast<uint32_t>(RoundToEven(std::clamp(fraction, 0.0, 1.0) * strength));
  };
  for (int32_t j = 0; j < nav.GetHeight(); ++j) {
    const double dy = top + j - cy;
    CPixel* row = nav.GetRow(j);
    for (int32_t i = 0; i < nav.GetWidth(); ++i) {
      const double dx = left + i - cx;
      const double d2 = dx * dx + dy * dy;
      if (d2 < low || d2 > high) continue;
      const double d = std::sqrt(d2);
      if (d < b) {
        MixInLinearLight(&row[i], 0xFF000000u, alphaOf(1.0 - (b - d)), *gamma);
      } else if (d > b + 1.0) {
        MixInLinearLight(&row[i], 0xFFFFFFFFu, alphaOf(1.0 - (d - b - 1.0)), *gamma);
      } else {
        // Distance 2.236 with radius 2 gives grey 60. A distance exactly on the radius gives 0 and
        // one pixel out gives 255, matching the fringes on either side.
        const uint32_t grey = static_cast<uint32_t>(std::clamp(RoundToEven((d - b) * 255.0), 0, 255));
        const CPixel colour = MakePixel(255, grey, grey, grey);
        if (strength == 255) {
          row[i] = colour;
        } else {
          MixInLinearLight(&row[i], colour, strength, *gamma);
        }
      }
    }
  }
  return kResultSuccess;
}

ResultCode DrawRotatedImage(CImageBase* target, CImageBase* source, float angle, Vec2 centre, const Rect& clip,
                            int32_t composite) {
  if (target == nullptr || source == nullptr) return kResultOutOfMemory;
  if (target->GetBitsPerPixel() != 32 || source->GetBitsPerPixel() != 32) return kResultBadParameter;
  // Narrowed to float in both image draws, so the same angle gives the same steps in each.
  const double cs = static_cast<float>(std::cos(static_cast<double>(angle)));
  const double sn = static_cast<float>(std::sin(static_cast<double>(angle)));
  const double cx = centre.x;
  const double cy = centre.y;
  if (!Finite(cs, sn, cx, cy)) return kResultSuccess;

  // Only the width and height of the turned bounds are used; the box is then placed around the
  // given centre.
  const RRect turned = RotatedRectBoundsF(
      RRect{0.0f, 0.0f, static_cast<float>(source->GetWidth()), static_cast<float>(source->GetHeight())}, angle);
  const double w = static_cast<double>(turned.right) - turned.left;
  const double h = static_cast<double>(turned.bottom) - turned.top;
  const double left = cx - w / 2.0;
  const double top = cy - h / 2.0;
  Rect box;
  // A source 3 wide, unturned about x = 5, spans 3.5 to 6.5, and the margin makes it 1.5 to 8.5.
  // Ties go to even, so the box runs from 2 to 8.
  if (!MakeBox(left - 2.0, top - 2.0, left + w + 2.0, top + h + 2.0, &box)) return kResultSuccess;
  box = ClipRectToRect(ClipRectToRect(box, CallerBounds(*target)), clip);
  if (box.IsEmpty()) return kResultSuccess;
  return DrawTurned(target, source, box, cs, sn, 1.0, cx, cy, composite);
}

ResultCode DrawScaledRotatedImage(CImageBase* target, CImageBase* source, float angle, float scale,
                                  Vec2 centreFraction, Rect* touched, int32_t composite) {
  // Cleared before the checks, so every early return and failure reports an empty rectangle.
  if (touched != nullptr) *touched = Rect{};
  if (target == nullptr || source == nullptr) return kResultOutOfMemory;
  if (target->GetBitsPerPixel() != 32 || source->GetBitsPerPixel() != 32) return kResultBadParameter;
  const double k = scale;
  if (std::isnan(k) || k == 0.0) return kResultSuccess;
  const double cs = static_cast<float>(std::cos(static_cast<double>(angle)));
  const double sn = static_cast<float>(std::sin(static_cast<double>(angle)));
  const double width = target->GetWidth();
  const double height = target->GetHeight();
  const double cx = width * centreFraction.x;
  const double cy = height * centreFraction.y;
  const double inverse = 1.0 / k;
  if (!Finite(cs, sn, cx, cy) || !std::isfinite(inverse)) return kResultSuccess;

  const double o = source->GetWidth() * 0.5 * k;
  const double q = source->GetHeight() * 0.5 * k;
  // Opposite corners of the source mirror each other about the centre, so two of the four give the
  // extent on each axis. The absolute values also cover a negative scale. A 4 by 2 source at a
  // quarter turn has o = 2 and q = 1, and gives hw = 1 and hh = 2.
  const double hw = std::max(std::fabs(o * cs - q * sn), std::fabs(q * sn + o * cs));
  const double hh = std::max(std::fabs(o * sn + q * cs), std::fabs(q * cs - o * sn));
  // An infinite scale gets this far because its inverse is 0; at angle 0 the product of infinity
  // and the sine is NaN and ends the draw here.
  if (std::isnan(hw) || std::isnan(hh)) return kResultSuccess;
  Rect box;
  if (!MakeBox(std::max(0.0, cx - hw - 2.0), std::max(0.0, cy - hh - 2.0), std::min(width, cx + hw + 2.0),
               std::min(height, cy + hh + 2.0), &box)) {
    return kResultSuccess;
  }
  // A centre far outside leaves the edges crossed: fraction 3 of a target 8 wide, with hw = 2,
  // gives left 20 and right 8.
  if (box.left >= box.right || box.top >= box.bottom) return kResultSuccess;
  const ResultCode result = DrawTurned(target, source, box, cs, sn, inverse, cx, cy, composite);
  // Reports the whole box, margin included, even where compositing changed no pixel.
  if (result == kResultSuccess && touched != nullptr) *touched = box;
  return result;
}

ResultCode DrawScaledRotatedImageOver(CImageBase* target, CImageBase* source, float angle, float scale,
                                      Vec2 centreFraction, Rect* touched) {
  return DrawScaledRotatedImage(target, source, angle, scale, centreFraction, touched, 1);
}
