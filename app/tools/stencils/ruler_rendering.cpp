// The ruler's face: a shaded bar with a grey border, ticks and numbers
// along its long edges, a unit label and the end caps, drawn into the
// stencil's overlay; and the glyph cache its numbers are made of.
#include "app/tools/stencils/ruler_rendering.h"

#include <algorithm>
#include <cmath>

#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/stencils/stencil_widget.h"
#include "framework/core/array.h"
#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/ui/app_base.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr uint32_t kBorderGrey = 0xFF969696u;
constexpr uint32_t kTickColour = 0xFF202020u;
constexpr uint32_t kResolutionQuery = 0xFF001082u;
constexpr float kDigitSize = 10.0f;
constexpr float kLabelSize = 12.0f;

// Slots 0 to 9 hold the digits, then come the point and the unit labels, and the drawing code
// indexes by that order. The list owns its images except pooled ones, and it is shared by all
// rulers.
vCArray<CImage8*> g_glyphs;

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 255u; }

// The weight w runs to 256, which moves the whole way; 100 toward 200 at 64 gives 125. The two
// branches keep the unsigned difference from wrapping below zero.
uint32_t MoveToward(uint32_t channel, uint32_t target, uint32_t w) {
  if (target >= channel) return channel + (((target - channel) * w + 127u) >> 8);
  return channel - (((channel - target) * w + 127u) >> 8);
}

// The alpha byte of the result is 0, so callers put in their own.
uint32_t Mix(uint32_t from, uint32_t to, uint32_t w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= MoveToward(Channel(from, shift), Channel(to, shift), w) << shift;
  return out;
}

// Rows count downwards, so a positive angle turns clockwise on screen.
Vec2 Turn(Vec2 p, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return Vec2{static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}
Vec2 Plus(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
Vec2 Minus(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
Vec2 Times(Vec2 a, float s) { return Vec2{a.x * s, a.y * s}; }

bool Inside(const CImage* image, Vec2 p) {
  return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(image->GetWidth()) &&
         p.y < static_cast<float>(image->GetHeight());
}

// A one-pixel line of the colour over the pixels, their alpha kept: the
// ticks are short, so a sampled line with a coverage ramp across it does.
void DrawTick(CImNav& nav, Vec2 a, Vec2 b, uint32_t colour) {
  const float length = std::hypot(b.x - a.x, b.y - a.y);
  // Two samples per pixel of length leave no gaps in the line; a tick 7 pixels long takes 14
  // steps.
  const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(length * 2.0f)));
  for (int32_t i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float x = a.x + (b.x - a.x) * t;
    const float y = a.y + (b.y - a.y) * t;
    const int32_t px = static_cast<int32_t>(std::floor(x));
    const int32_t py = static_cast<int32_t>(std::floor(y));
    if (px < 0 || py < 0 || px >= nav.GetWidth() || py >= nav.GetHeight()) continue;
    CPixel& p = nav.GetRow(py)[px];
    // Empty pixels are skipped, so ticks appear only on the body, which has to be painted first.
    if ((p >> 24) == 0) continue;
    p = (p & 0xFF000000u) | (colour & 0xFFFFFFu);
  }
}

}  // namespace

// ---- the glyph cache ----

void ClearRulerGlyphs() {
  // Pooled images are not this list's to destroy, and a slot may be null.
  for (int32_t i = 0; i < g_glyphs.count; ++i)
    if (g_glyphs.data[i] != nullptr && g_glyphs.data[i]->IsPooled() == 0) g_glyphs.data[i]->destroy(1);
  g_glyphs.Free();
}

int32_t RulerGlyphCount() { return g_glyphs.count; }

// Returns null for a slot outside the cache, so callers can draw without a glyph when the cache
// could not be built.
CImage8* RulerGlyph(int32_t slot) { return slot >= 0 && slot < g_glyphs.count ? g_glyphs.data[slot] : nullptr; }

// Always starts from an empty cache. A failure part way leaves the glyphs made so far, including
// the one that failed to draw, which is why users check the count and HasPixels.
ResultCode BuildRulerGlyphs() {
  ClearRulerGlyphs();
  CTextRenderer renderer;
  renderer.point_size = kDigitSize;
  vCStringTable* strings = GetApp() != nullptr ? &GetApp()->GetStringTable() : nullptr;
  for (int32_t slot = 0; slot < kRulerGlyphCount; ++slot) {
    vCString text;
    if (slot < kRulerPointGlyph) {
      char16_t digit[4] = {};
      FormatWide(digit, 4, u"%d", slot);
      text = vCString(digit);
    } else if (slot == kRulerPointGlyph) {
      text = vCString(u".");
    } else {
      renderer.point_size = kLabelSize;
      // Without an application there is no string table, and the unit text stays empty. The slots
      // are still filled, so the indices hold.
      if (strings != nullptr) strings->GetString(text, kRulerUnitText[slot - kRulerUnitGlyphs], 2);
    }
    auto* glyph = new CImage8();
    // Once added, the glyph belongs to the list. If adding fails, nobody else holds it and it is
    // destroyed here.
    if (glyph == nullptr || g_glyphs.Add(glyph) != kResultSuccess) {
      if (glyph != nullptr) glyph->destroy(1);
      return kResultOutOfMemory;
    }
    const ResultCode drawn = renderer.RenderText(text, glyph, 1);
    if (drawn != kResultSuccess) return drawn;
  }
  return kResultSuccess;
}

// ---- drawing glyphs and pictures along the ruler ----

ResultCode DrawRulerNumber(const vCString& text, Vec2 centre, Vec2 direction, CImage* target) {
  if (g_glyphs.count < kRulerUnitGlyphs + 3) return kResultBadParameter;
  float width = 0.0f;
  const int32_t length = text.GetLength();
  const auto glyphOf = [](char16_t c) -> CImage8* {
    if (c >= u'0' && c <= u'9') return g_glyphs.data[c - u'0'];
    if (c == u'.') return g_glyphs.data[kRulerPointGlyph];
    return nullptr;
  };
  for (int32_t i = 0; i < length; ++i) {
    const char16_t c = text.c_str()[i];
    // Characters other than digits and the point have no glyph: they take no width here and are
    // skipped again when drawing, so both passes agree.
    if ((c < u'0' || c > u'9') && c != u'.') continue;
    CImage8* glyph = glyphOf(c);
    if (glyph == nullptr || glyph->HasPixels() == 0) return kResultBadParameter;
    width += static_cast<float>(glyph->GetWidth());
  }
  // The pen starts half the width before the centre. Three glyphs of 6 make 18, so it starts at -9
  // and the glyphs are centred at -6, 0 and 6.
  Vec2 pen = Minus(centre, Times(direction, width / 2.0f));
  for (int32_t i = 0; i < length; ++i) {
    CImage8* glyph = glyphOf(text.c_str()[i]);
    if (glyph == nullptr) continue;
    const float w = static_cast<float>(glyph->GetWidth());
    const ResultCode drawn = DrawRotatedImage(target, glyph, Plus(pen, Times(direction, w / 2.0f)), direction);
    if (drawn != kResultSuccess) return drawn;
    pen = Plus(pen, Times(direction, w));
  }
  return kResultSuccess;
}

// Walks the target pixels around the turned image and maps each one back into it, so no holes
// appear. The direction is the unit vector along which the image's x axis will lie. An 8-bit image
// acts as a mask for black, a 32-bit one is blended by its own alpha. Missing images and other
// depths draw nothing and count as success.
ResultCode DrawRotatedImage(CImage* target, const CImageBase* image, Vec2 centre, Vec2 direction) {
  if (target == nullptr || image == nullptr || image->HasPixels() == 0 || target->HasPixels() == 0)
    return kResultSuccess;
  const int32_t bits = image->GetBitsPerPixel();
  if (bits != 8 && bits != 32) return kResultSuccess;
  const float c = direction.x;
  const float s = direction.y;
  const float hw = static_cast<float>(image->GetWidth()) / 2.0f;
  const float hh = static_cast<float>(image->GetHeight()) / 2.0f;
  // Half the size of the upright box around the turned image: 20 by 10 turned a quarter gives ex =
  // 5 and ey = 10. The two extra pixels below leave room for rounding and the soft rim.
  const float ex = std::fabs(c) * hw + std::fabs(s) * hh;
  const float ey = std::fabs(s) * hw + std::fabs(c) * hh;
  const int32_t left = std::max(0, static_cast<int32_t>(std::lround(centre.x - ex)) - 2);
  const int32_t top = std::max(0, static_cast<int32_t>(std::lround(centre.y - ey)) - 2);
  const int32_t right = std::min(target->GetWidth(), static_cast<int32_t>(std::lround(centre.x + ex)) + 2);
  const int32_t bottom = std::min(target->GetHeight(), static_cast<int32_t>(std::lround(centre.y + ey)) + 2);
  if (left >= right || top >= bottom) return kResultSuccess;
  CImNav out(target);
  if (out.IsValid() == 0) return kResultOutOfMemory;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  // Just one of the two navigators gets the image, chosen by its depth. The const is cast away for
  // their constructors; the image is only read.
  CImNav8 values(bits == 8 ? const_cast<CImageBase*>(image) : nullptr);
  CImNav pixels(bits == 32 ? static_cast<CImage*>(const_cast<CImageBase*>(image)) : nullptr);
  if ((bits == 8 ? values.IsValid() : pixels.IsValid()) == 0) return kResultOutOfMemory;
  // The sample at 16.16 image coordinates, 0 outside: the value (8-bit) or
  // the pixel (32-bit).
  const auto sample = [&](int32_t fx, int32_t fy) -> CPixel {
    const int32_t x = fx >> 16;
    const int32_t y = fy >> 16;
    // The upper eight bits of the fraction serve as the blend weight. At -0.25 the cell is -1 and
    // the weight 192, so a quarter of the result comes from the blank outside.
    const int32_t tx = (fx >> 8) & 255;
    const int32_t ty = (fy >> 8) & 255;
    const auto at = [&](int32_t px, int32_t py) -> CPixel {
      // Reading 0 outside the image lets its edges fade out instead of ending in steps.
      if (px < 0 || py < 0 || px >= w || py >= h) return 0;
      if (bits == 8) return values.GetRow(py)[px];
      return pixels.GetRow(py)[px];
    };
    if (bits == 8)
      return static_cast<CPixel>(Bilerp8(static_cast<int32_t>(at(x, y)), static_cast<int32_t>(at(x + 1, y)),
                                         static_cast<int32_t>(at(x, y + 1)), static_cast<int32_t>(at(x + 1, y + 1)),
                                         tx, ty));
    return LerpChannels(LerpChannels(at(x, y), at(x + 1, y), tx), LerpChannels(at(x, y + 1), at(x + 1, y + 1), tx),
                        ty);
  };
  // Sample positions count from pixel centres, so the middle of an image 10 wide is 4.5.
  const float cx = static_cast<float>(w) / 2.0f - 0.5f;
  const float cy = static_cast<float>(h) / 2.0f - 0.5f;
  for (int32_t y = top; y < bottom; ++y) {
    CPixel* row = out.GetRow(y);
    for (int32_t x = left; x < right; ++x) {
      const float dx = static_cast<float>(x) - centre.x;
      const float dy = static_cast<float>(y) - centre.y;
      // Back into the image: the inverse turn.
      const float ix = dx * c + dy * s + cx;
      const float iy = -dx * s + dy * c + cy;
      // Up to one pixel outside, the sample can still mix in an edge pixel; farther out it would
      // be 0.
      if (ix < -1.0f || iy < -1.0f || ix > static_cast<float>(w) || iy > static_cast<float>(h)) continue;
      const CPixel v = sample(static_cast<int32_t>(std::floor(ix * 65536.0f)),
                              static_cast<int32_t>(std::floor(iy * 65536.0f)));
      CPixel& p = row[x];
      if (bits == 8) {
        const uint32_t m = v & 255u;
        if (m == 0) continue;
        if (m == 255) {
          p = 0xFF000000u;
          continue;
        }
        // Stretches the mask value slightly to suit the division by 256 below: 128 becomes 129. A
        // channel of 200 then drops by 101 to 99.
        const uint32_t t = (m * 4227199u) >> 22;
        uint32_t colour = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t ch = Channel(p, shift);
          colour |= (ch - ((ch * t + 127u) >> 8)) << shift;
        }
        p = (p & 0xFF000000u) | colour;
      } else {
        const uint32_t a = v >> 24;
        if (a == 0) continue;
        // Full alpha is copied directly because Mix at weight 255 can stop one short: 0 toward 255
        // reaches 254.
        p = (p & 0xFF000000u) | (a == 255 ? (v & 0xFFFFFFu) : Mix(p, v, a));
      }
    }
  }
  return kResultSuccess;
}

// ---- the scale ----

double RulerStepFor(double g) {
  static constexpr double kFine[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1.0};
  static constexpr double kCoarse[] = {2, 4, 5, 10, 20, 25, 40, 50, 100, 200, 250, 500};
  // Written as a negation so that a NaN also ends here, along with zero and negative values.
  if (!(g > 0.0)) return kFine[0];
  if (g <= 1.0) {
    for (const double step : kFine)
      if (step >= g) return step;
    return 1.0;
  }
  for (const double step : kCoarse)
    if (step >= g) return step;
  return 1000.0;
}

// Works out the tick layout for one edge. Bad input, NaN included, returns the scale as
// constructed, and so does unit 4.
RulerScale PlanRulerScale(int32_t units, float zoom, float dpi, float scaleLength) {
  RulerScale scale;
  if (units < 0 || units > 3 || !(zoom > 0.0f) || !(dpi > 0.0f) || !(scaleLength > 0.0f)) return scale;
  // Units per inch for inches, millimetres and centimetres. Entry 0 is never used, as pixels skip
  // the conversion.
  static constexpr double kPerInch[4] = {0.0, 1.0, 25.4, 2.54};
  const double z = zoom;
  // g is the amount that 20 view pixels cover, which keeps whole ticks at least about that far
  // apart up to the largest step; m is the amount the whole scale covers.
  double g = 20.0 / z;
  double m = scaleLength / z;
  if (units != 0) {
    g = 20.0 / dpi / z * kPerInch[units];
    m = scaleLength / z / dpi * kPerInch[units];
  }
  scale.step = RulerStepFor(g);
  const double k = std::floor(m / scale.step);
  // The distance between neighbouring ticks in view pixels, half a step each. In pixels at zoom 2
  // and length 400, g is 10, the step 10 and m 200; the spacing is then 10 and there are 41 ticks.
  scale.spacing = static_cast<double>(scaleLength) / z / (m / scale.step) * 0.5 * z;
  // A ruler is at most 10000 canvas pixels long at scale 100: the count
  // stays far below the limit either way.
  scale.ticks = k >= 0.0 && k < 1.0e6 ? 2 * static_cast<int32_t>(k) + 1 : 0;
  return scale;
}

vCString RulerNumberText(double value) {
  char16_t text[32] = {};
  // %g drops trailing zeros and keeps six digits, so the product 3 * 0.1 prints as 0.3 without its
  // rounding error.
  FormatWide(text, 32, u"%g", value);
  return vCString(text);
}

// ---- the ruler ----

ResultCode CFrisketWidget::RenderRuler(CImage* overlay) {
  if (overlay == nullptr || overlay->HasPixels() == 0) return kResultSuccess;
  // A failed build is ignored: the ruler is then drawn without the numbers or labels that are
  // missing.
  if (RulerGlyphCount() < 12) (void)BuildRulerGlyphs();
  overlay->ClearPixels();
  CImNav nav(overlay);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  const float z = ViewZoom();
  // Thickness, length and scale length in view pixels. The lower limits keep the divisions by L
  // and T below away from zero. S is shorter by 40 because the scale keeps 20 clear at each end.
  const float T = std::max(2.0f, 65.0f * Scale * z);
  const float L = std::max(10.0f, Len * Scale * z);
  const float S = std::max(10.0f, (Len - 40.0f) * Scale * z);
  // The corners on the overlay: the first long edge 0 -> 1, the second 3 -> 2.
  const Vec2 half = Vec2{L / z / 2.0f, T / z / 2.0f};
  const double angle = static_cast<double>(Rot) * kTwoPi;
  const Rect frame = GetFrame();
  const Vec2 origin{static_cast<float>(frame.left), static_cast<float>(frame.top)};
  Vec2 corner[4];
  const Vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  // The local corner is turned and placed on the canvas, then mapped to the view, and last made
  // relative to the overlay's frame.
  for (int32_t i = 0; i < 4; ++i) corner[i] = Minus(ViewPointOf(Plus(Turn(local[i], angle), Loc)), origin);
  // Turned past half a turn on the view, the edges swap roles so that the
  // first one is the upper one on screen and its numbers read upright.
  float r = WrapTurns(Rot + ViewRotation());
  // A rotation a hair below a full turn is really no turn. Without this snap, rounding noise would
  // carry it into the branch below and flip the ruler.
  if (r >= 0.99999f || r < 0.00001f) r = 0.0f;
  if (r >= 0.5f) {
    // Exchanging opposite corners equals half a turn and keeps the order around the bar, so the
    // directions derived below stay consistent.
    std::swap(corner[0], corner[2]);
    std::swap(corner[1], corner[3]);
  }
  const Vec2 along = Times(Minus(corner[1], corner[0]), 1.0f / L);   // unit, along the long edges
  const Vec2 inward = Times(Minus(corner[3], corner[0]), 1.0f / T);  // unit, from the first edge in

  // The body: the tint shaded from light at the top row to dark at the
  // bottom, a grey border band, alpha the pixel's coverage.
  const int32_t rows = overlay->GetHeight();
  const Vec2 middle = Times(Plus(corner[0], corner[2]), 0.5f);
  uint32_t tint = 0;
  GetColour(&tint);
  for (int32_t i = 0; i < rows; ++i) {
    // The grey falls from 255 at the top; of 100 rows, row 50 gets 128. It is mixed into the tint
    // at 64 of 256, a quarter.
    const uint32_t q = 255u - static_cast<uint32_t>(255 * i / std::max(rows, 1));
    const uint32_t rowColour = Mix(tint, q * 0x010101u, 64u);
    CPixel* row = nav.GetRow(i);
    for (int32_t x = 0; x < overlay->GetWidth(); ++x) {
      const Vec2 d = Minus(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(i) + 0.5f}, middle);
      const float u = std::fabs(d.x * along.x + d.y * along.y);
      const float v = std::fabs(d.x * inward.x + d.y * inward.y);
      // The distance to the nearest edge, positive inside the bar. A pixel centred exactly on the
      // edge gets half coverage, which smooths a turned outline.
      const float inside = std::min(L / 2.0f - u, T / 2.0f - v);
      if (inside <= -0.5f) continue;
      const float coverage = std::min(1.0f, inside + 0.5f);
      uint32_t colour = rowColour;
      if (inside < 1.5f)
        colour = Mix(rowColour, kBorderGrey,
                     static_cast<uint32_t>(std::lround(std::clamp(1.5f - inside, 0.0f, 1.5f) / 1.5f * 256.0f)));
      const uint32_t alpha = static_cast<uint32_t>(std::lround(coverage * 255.0f));
      row[x] = (alpha << 24) | (colour & 0xFFFFFFu);
    }
  }

  // The long edges' scales: the first edge always, the second on a ruler
  // at least 50 pixels thick.
  float dpi = 75.0f;
  if (manager != nullptr) {
    float asked = 0.0f;
    const int64_t p = ParamFromPointer(&asked);
    if (manager->SendToBackbone(kResolutionQuery, manager, ParamLow(p), ParamHigh(p)) == kResultSuccess &&
        asked > 0.0f && std::isfinite(asked))
      dpi = asked;
  }
  const CImage8* digit = RulerGlyph(0);
  const float halfDigit = digit != nullptr ? static_cast<float>(digit->GetHeight()) / 2.0f : 0.0f;
  // On a thin bar the ticks shrink with it: at a thickness of 10 they are 5 and about 3.3 long.
  const float wholeTick = std::min(7.0f, T / 2.0f);
  const float halfTick = std::min(4.0f, T / 3.0f);
  for (int32_t side = 0; side < 2; ++side) {
    if (side == 1 && T < 50.0f) break;
    // Value 4 is let through on purpose: PlanRulerScale rejects it, and the label test below
    // excludes it as well.
    const int32_t units = std::clamp(side == 0 ? UnitA : UnitB, 0, 4);
    // The second edge runs the same way as the first, its inside upwards.
    const Vec2 start = side == 0 ? corner[0] : corner[3];
    const Vec2 in = side == 0 ? inward : Times(inward, -1.0f);
    const RulerScale scale = PlanRulerScale(units, z, dpi, S);
    const Vec2 first = Plus(start, Times(along, 20.0f * Scale * z));
    // Whole ticks closer than 30 pixels get a number only every second time. With a spacing of 10
    // they stand 20 apart and their numbers 40.
    const bool sparse = scale.spacing * 2.0 < 30.0;
    int32_t longTexts = 0;
    for (int32_t j = 0; j < scale.ticks; ++j) {
      const bool whole = (j % 2) == 0;
      const Vec2 a = Plus(first, Times(along, static_cast<float>(j * scale.spacing)));
      const Vec2 b = Plus(a, Times(in, whole ? wholeTick : halfTick));
      if (!Inside(overlay, a) || !Inside(overlay, b)) continue;
      DrawTick(nav, a, b, kTickColour);
      if (!whole || T <= 24.0f || (sparse && (j % 4) != 0)) continue;
      // The value is multiplied from the tick index and not summed up, so errors don't build up
      // along the ruler.
      const vCString text = RulerNumberText(static_cast<double>(j / 2) * scale.step);
      const int32_t length = text.GetLength();
      bool hasPoint = false;
      for (int32_t c = 0; c < length; ++c) hasPoint = hasPoint || text.c_str()[c] == u'.';
      // Wide numbers would run into each other, so every second one is left out, starting with the
      // second. "1000" counts as wide, "0.25" does not because its point is narrow.
      if (length > 4 || (length == 4 && !hasPoint)) {
        if ((longTexts++ % 2) != 0) continue;
      }
      (void)DrawRulerNumber(text, Plus(b, Times(in, halfDigit)), along, overlay);
    }
    const CImage8* label = RulerGlyph(kRulerUnitGlyphs + units);
    if (units <= 3 && T > 36.0f && L > 90.0f && label != nullptr && label->HasPixels() != 0) {
      const float w = static_cast<float>(label->GetWidth());
      // Placed deeper than the numbers, whose centres lie one halfDigit past the tick, so the
      // label clears their row.
      const Vec2 at =
          Plus(Plus(start, Times(along, 14.0f + w / 2.0f)), Times(in, 2.8f * halfDigit + wholeTick));
      (void)DrawRotatedImage(overlay, label, at, along);
    }
  }

  // The end caps across the short ends, set in by half their height.
  CImage* cap = LoadImageResource(kRulerEndCapImageId, nullptr, nullptr);
  // The caps are optional: without the picture the ruler is complete as it stands.
  if (cap != nullptr) {
    const float inset = static_cast<float>(cap->GetHeight()) / 2.0f;
    const Vec2 leftEnd = Times(Plus(corner[0], corner[3]), 0.5f);
    const Vec2 rightEnd = Times(Plus(corner[1], corner[2]), 0.5f);
    // Each cap's x axis along its end, its top towards the end.
    (void)DrawRotatedImage(overlay, cap, Plus(leftEnd, Times(along, inset)), Vec2{-inward.x, -inward.y});
    (void)DrawRotatedImage(overlay, cap, Minus(rightEnd, Times(along, inset)), inward);
    // A pooled image stays with its pool; any other belongs to this call.
    if (cap->IsPooled() == 0) cap->destroy(1);
  }
  return kResultSuccess;
}
