// The pixel work of a stencil: the mask pyramid of a bitmap stencil, its
// coverage in the canvas's paint mask, the overlay the view shows (tinted,
// shaded from light to dark down the stencil and embossed by a relief lit
// from the upper left), and the preview fitted into an image.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/stencils/stencil_widget.h"
#include "framework/imaging/blur.h"
#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

int32_t Round(double v) {
  if (!(v > -1.0e9)) return -1000000000;
  if (v > 1.0e9) return 1000000000;
  return static_cast<int32_t>(std::lround(v));
}

int32_t ToFixed(double v) {
  const double f = v * 65536.0;
  if (!(f > -2.0e9)) return -2000000000;
  return f > 2.0e9 ? 2000000000 : static_cast<int32_t>(std::floor(f));
}

// How a bitmap stencil is sampled at a scale: the level, its steps (level
// pixels per target pixel along the stencil's own axes) and the box average
// the steps ask for.
struct LevelSampling {
  CImage8* level = nullptr;
  double kx = 1.0;
  double ky = 1.0;
  int32_t count = 1;   // samples averaged
  int32_t alongX = 1;  // the samples run along the level's x (else y)
};

LevelSampling ChooseLevel(const CFrisketWidget& w, double sx, double sy) {
  LevelSampling out;
  const int32_t count = w.GetLevelCount();
  int32_t n = 0;
  const double smaller = std::min(sx, sy);
  const bool full = smaller > 0.5;
  if (!full && smaller > 0.0) n = static_cast<int32_t>(std::floor(std::log2(1.0 / std::max(sx, sy))));
  n = std::clamp(n, 0, count - 1);
  out.level = w.GetLevel(n);
  CImage8* base = w.GetLevel(0);
  const double rx = static_cast<double>(out.level->GetWidth()) / base->GetWidth();
  const double ry = static_cast<double>(out.level->GetHeight()) / base->GetHeight();
  out.kx = sx > 0.0 ? rx / sx : 1.0;
  out.ky = sy > 0.0 ? ry / sy : 1.0;
  const int32_t ix = static_cast<int32_t>(std::min(out.kx, 64.0));
  const int32_t iy = static_cast<int32_t>(std::min(out.ky, 64.0));
  if (full || (ix < 2 && iy < 2)) return out;
  if (iy < 2) {
    out.count = ix;
    out.alongX = 1;
  } else {
    out.count = iy;
    out.alongX = 0;
  }
  return out;
}

// The sampler of one level: positions in 16.16 level pixels.
struct LevelSampler {
  const CImNav8* nav;
  int32_t invert;
  int32_t count;
  int32_t alongX;

  uint32_t At(int32_t x, int32_t y) const {
    if (count <= 1) return invert != 0 ? SampleMaskInverted(*nav, x, y) : nav->Sample(x, y);
    // n samples one level pixel apart, centred on the position.
    const int32_t start = -((count - 1) << 16) / 2;
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t offset = start + (i << 16);
      const int32_t sx = alongX != 0 ? x + offset : x;
      const int32_t sy = alongX != 0 ? y : y + offset;
      sum += invert != 0 ? SampleMaskInverted(*nav, sx, sy) : nav->Sample(sx, sy);
    }
    return sum / static_cast<uint32_t>(count);
  }
};

// Walks every pixel of the box: the sample of the stencil there. The
// stencil's centre lies at `centre` of the target, turned by `angle` (radians,
// the target's axes against the stencil's), at sx and sy target pixels per
// bitmap pixel.
template <typename PixelFunction>
void WalkBitmap(const CFrisketWidget& w, const LevelSampling& sampling, Vec2 centre, double angle, const Rect& box,
                PixelFunction&& pixel) {
  CImNav8 nav(sampling.level);
  if (nav.IsValid() == 0) return;
  const LevelSampler sampler{&nav, w.Invert, sampling.count, sampling.alongX};
  const double c = std::cos(-angle);
  const double s = std::sin(-angle);
  const double mx = w.MirH != 0 ? -1.0 : 1.0;
  const double my = w.MirV != 0 ? -1.0 : 1.0;
  const double cx = nav.GetWidth() / 2.0 - 0.5;
  const double cy = nav.GetHeight() / 2.0 - 0.5;
  // The offset (dx, dy) turned back: u = dx cos - dy sin, v = dx sin + dy cos
  // with the negated angle, then into level pixels and mirrored.
  const double ux = c * sampling.kx * mx;
  const double vx = s * sampling.ky * my;
  const double uy = -s * sampling.kx * mx;
  const double vy = c * sampling.ky * my;
  const int32_t stepX = ToFixed(ux);
  const int32_t stepY = ToFixed(vx);
  for (int32_t y = box.top; y < box.bottom; ++y) {
    const double dx = box.left - centre.x;
    const double dy = y - centre.y;
    int32_t px = ToFixed(cx + dx * ux + dy * uy);
    int32_t py = ToFixed(cy + dx * vx + dy * vy);
    for (int32_t x = box.left; x < box.right; ++x) {
      pixel(x, y, sampler.At(px, py));
      px += stepX;
      py += stepY;
    }
  }
}

// The box of a stencil of half-extents (hx, hy) turned by the angle about
// the centre: the larger turned extent on each axis and 2 more, rounded.
Rect TurnedBox(Vec2 centre, double hx, double hy, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double ex = std::max(std::fabs(hx * c - hy * s), std::fabs(hx * c + hy * s)) + 2.0;
  const double ey = std::max(std::fabs(hx * s + hy * c), std::fabs(hx * s - hy * c)) + 2.0;
  return Rect{Round(centre.x - ex), Round(centre.y - ey), Round(centre.x + ex), Round(centre.y + ey)};
}

Rect Intersect(const Rect& a, const Rect& b) {
  const Rect r = ClipRectToRect(a, b);
  return r.IsEmpty() ? Rect{} : r;
}

// A channel moved w/256 of the way toward a target, rounded as the overlay's
// colouring does.
uint32_t MoveToward(uint32_t channel, uint32_t target, uint32_t w) {
  if (target >= channel) return channel + (((target - channel) * w + 127u) >> 8);
  return channel - (((channel - target) * w + 127u) >> 8);
}

// The row colours, the highlight and the relief's light (both paths).
void ColourOverlay(CImNav& nav, const Rect& box, uint32_t tint) {
  const int32_t rows = box.Height();
  const uint32_t mean = (((tint >> 16) & 255u) + ((tint >> 8) & 255u) + (tint & 255u)) / 3u;
  const uint32_t highlight = mean < 221u ? 0xFFFFFFu : 0x808080u;
  for (int32_t i = 0; i < rows; ++i) {
    const uint32_t q = 255u - static_cast<uint32_t>(255 * i / rows);
    uint32_t rowColour = 0;
    for (int shift = 0; shift < 24; shift += 8)
      rowColour |= MoveToward((tint >> shift) & 255u, q, 48u) << shift;
    CPixel* row = nav.GetRow(box.top + i);
    for (int32_t x = box.left; x < box.right; ++x) {
      const CPixel p = row[x];
      if ((p >> 24) == 0) continue;
      const uint32_t r = (p >> 16) & 255u;
      uint32_t colour = rowColour;
      if (r < 128u) {
        const uint32_t t = (541081472u - r * 4227199u) >> 22;
        colour = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t ch = (rowColour >> shift) & 255u;
          colour |= (ch - ((ch * t + 127u) >> 8)) << shift;
        }
      } else if (r > 128u) {
        const uint32_t t = (r * 4227199u - 541081472u) >> 22;
        colour = 0;
        for (int shift = 0; shift < 24; shift += 8)
          colour |= MoveToward((rowColour >> shift) & 255u, (highlight >> shift) & 255u, t) << shift;
      }
      row[x] = (p & 0xFF000000u) | colour;
    }
  }
}

}  // namespace

uint8_t SampleMaskInverted(const CImNav8& nav, int32_t x, int32_t y) {
  const int32_t xi = x >> 16;
  const int32_t yi = y >> 16;
  if (xi < 0 || yi < 0 || xi >= nav.GetWidth() - 1 || yi >= nav.GetHeight() - 1) return 0;
  const uint8_t* top = nav.GetRow(yi) + xi;
  const uint8_t* bottom = nav.GetRow(yi + 1) + xi;
  return static_cast<uint8_t>(Bilerp8(255 - top[0], 255 - top[1], 255 - bottom[0], 255 - bottom[1], (x >> 8) & 255,
                                      (y >> 8) & 255));
}

// ---- the pyramid ----

ResultCode CFrisketWidget::SetMaskImage(CImage8* image) {
  if (image == nullptr) return kResultBadParameter;
  const bool pooled = image->IsPooled() != 0;
  auto drop = [&](CImage8* taken, ResultCode code) {
    if (taken != nullptr && !(taken == image && pooled)) taken->destroy(1);
    return code;
  };
  if (image->HasPixels() == 0 || image->IsCompressed() != 0) return drop(image, kResultBadParameter);
  DeleteLevels();
  bitmapBounds = Rect{};
  CImage8* base = image;
  if (pooled) {
    base = new CImage8(image->GetWidth(), image->GetHeight());
    if (base == nullptr) return kResultOutOfMemory;
    CImNav8 from(image);
    CImNav8 to(base);
    if (base->HasPixels() == 0 || from.IsValid() == 0 || to.IsValid() == 0) return drop(base, kResultOutOfMemory);
    for (int32_t y = 0; y < to.GetHeight(); ++y) std::copy_n(from.GetRow(y), to.GetWidth(), to.GetRow(y));
  }
  if (levels_.Add(base) != kResultSuccess) return drop(base, kResultOutOfMemory);
  bitmapBounds = Rect{0, 0, base->GetWidth(), base->GetHeight()};
  kind = kStencilBitmap;
  dirty = 1;
  for (;;) {
    CImage8* last = levels_.data[levels_.count - 1];
    const int32_t w = last->GetWidth();
    const int32_t h = last->GetHeight();
    if (std::min(w, h) < 8) break;
    auto* next = new CImage8((w + 1) / 2, (h + 1) / 2);
    if (next == nullptr) return kResultOutOfMemory;
    CImNav8 from(last);
    CImNav8 to(next);
    if (next->HasPixels() == 0 || from.IsValid() == 0 || to.IsValid() == 0 || levels_.Add(next) != kResultSuccess) {
      next->destroy(1);
      return kResultOutOfMemory;
    }
    for (int32_t y = 0; y < to.GetHeight(); ++y) {
      const uint8_t* a = from.GetRow(2 * y);
      const uint8_t* b = 2 * y + 1 < h ? from.GetRow(2 * y + 1) : nullptr;
      uint8_t* out = to.GetRow(y);
      for (int32_t x = 0; x < to.GetWidth(); ++x) {
        const int32_t x1 = 2 * x + 1;
        uint32_t sum = a[2 * x] + (x1 < w ? a[x1] : 0u);
        if (b != nullptr) sum += b[2 * x] + (x1 < w ? b[x1] : 0u);
        out[x] = static_cast<uint8_t>(sum >> 2);
      }
    }
  }
  return kResultSuccess;
}

// ---- the paint mask ----

ResultCode CFrisketWidget::RenderMask(CImage16* mask, const Rect& rect) {
  if (mask == nullptr || canvas == nullptr) return kResultSuccess;
  CImNav16 nav(mask);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  const Rect area = Intersect(rect, Rect{0, 0, nav.GetWidth(), nav.GetHeight()});
  if (area.IsEmpty()) return kResultSuccess;
  const Vec2 centre{Loc.x + static_cast<float>(canvas->width) / 2.0f,
                    Loc.y + static_cast<float>(canvas->height) / 2.0f};
  auto merge = [&nav](int32_t x, int32_t y, uint32_t v) {
    uint16_t& cell = nav.GetRow(y)[x];
    if (v > (cell & 0xFFu)) cell = static_cast<uint16_t>((cell & 0xFF00u) | v);
  };

  if (kind == kStencilBitmap) {
    if (levels_.count < 2) return kResultSuccess;
    const double root = std::sqrt(static_cast<double>(Aspect));
    const double sx = Scale * root;
    const double sy = Scale / root;
    const LevelSampling sampling = ChooseLevel(*this, sx, sy);
    const double angle = static_cast<double>(Rot) * kTwoPi;
    const Rect box = Intersect(
        TurnedBox(centre, bitmapBounds.Width() * sx / 2.0, bitmapBounds.Height() * sy / 2.0, angle), area);
    if (box.IsEmpty()) return kResultSuccess;
    WalkBitmap(*this, sampling, centre, angle, box, [&](int32_t x, int32_t y, uint32_t v) {
      if (v != 0) merge(x, y, v);
    });
    return kResultSuccess;
  }
  if (kind != kStencilRuler) return kResultSuccess;

  // A ruler is the same under a half turn.
  double turns = std::fmod(static_cast<double>(Rot), 0.5);
  if (turns < 0.0) turns += 0.5;
  if (turns >= 0.49999 || turns < 0.00001) turns = 0.0;
  const Vec2 size = LocalSize();
  const double angle = turns * kTwoPi;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double hx = size.x / 2.0;
  const double hy = size.y / 2.0;
  double px[4], py[4];
  const double lx[4] = {-hx, hx, hx, -hx};
  const double ly[4] = {-hy, -hy, hy, hy};
  double top = 1e18, bottom = -1e18;
  for (int32_t i = 0; i < 4; ++i) {
    px[i] = centre.x + lx[i] * c - ly[i] * s;
    py[i] = centre.y + lx[i] * s + ly[i] * c;
    top = std::min(top, py[i]);
    bottom = std::max(bottom, py[i]);
  }
  const Rect box = Intersect(TurnedBox(centre, hx, hy, angle), area);
  if (box.IsEmpty()) return kResultSuccess;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    const double row = y;
    if (row < top - 1.0 || row > bottom + 1.0) continue;
    // The crossings of the row's line with the outline and the slopes of
    // the edges they lie on (a flat edge counts as the row's own).
    double left = 1e18, right = -1e18, leftSlope = 0.0, rightSlope = 0.0;
    const double at = std::clamp(row, top, bottom);
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t j = (i + 1) % 4;
      const double y0 = py[i], y1 = py[j];
      if ((at < std::min(y0, y1)) || (at > std::max(y0, y1))) continue;
      double x, slope;
      if (y1 == y0) {
        x = std::min(px[i], px[j]);
        const double x2 = std::max(px[i], px[j]);
        if (x < left) left = x, leftSlope = 0.0;
        if (x2 > right) right = x2, rightSlope = 0.0;
        continue;
      }
      x = px[i] + (px[j] - px[i]) * (at - y0) / (y1 - y0);
      slope = std::fabs((px[j] - px[i]) / (y1 - y0));
      if (x < left) left = x, leftSlope = slope;
      if (x > right) right = x, rightSlope = slope;
    }
    if (right < left) continue;
    // The part of the row inside, near the first and last rows.
    const double vertical = std::clamp(std::min(row + 0.5 - top, bottom - (row - 0.5)), 0.0, 1.0);
    const bool edgeRow = row - top < 2.0 || bottom - row < 2.0;
    uint16_t* cells = nav.GetRow(y);
    const int32_t first = std::max(box.left, static_cast<int32_t>(std::floor(left - leftSlope)) - 1);
    const int32_t last = std::min(box.right - 1, static_cast<int32_t>(std::ceil(right + rightSlope)) + 1);
    for (int32_t x = first; x <= last; ++x) {
      const double fromLeft = (x - left) * 255.0 / (leftSlope + 1.0);
      const double fromRight = (right - x) * 255.0 / (rightSlope + 1.0);
      double v = std::clamp(std::min(fromLeft, fromRight), 0.0, 255.0);
      if (edgeRow) v = std::floor(v * std::floor(vertical * 255.0) / 255.0);
      const uint32_t value = static_cast<uint32_t>(v);
      if (value != 0 && value > (cells[x] & 0xFFu)) cells[x] = static_cast<uint16_t>((cells[x] & 0xFF00u) | value);
    }
  }
  return kResultSuccess;
}

// ---- the overlay ----

namespace {

// The fast preview's relief: the half-resolution coverage (the low 16 bits
// of the box's top-left quarter, 64 x the block sums) blurred, and its slope
// from the upper left spread into the red channel of every pixel of its block.
void SpreadRelief(CImNav& nav, const Rect& box) {
  const int32_t hw = (box.Width() + 1) / 2;
  const int32_t hh = (box.Height() + 1) / 2;
  const Rect half{box.left, box.top, box.left + hw, box.top + hh};
  {
    CImage* image = static_cast<CImage*>(nav.GetImage());
    CImNav area(image, &half);
    if (area.IsValid() != 0) (void)BlurNav32(&area, 0.5f, 0);
  }
  auto level = [&](int32_t bx, int32_t by) -> int32_t {
    bx = std::clamp(bx, 0, hw - 1);
    by = std::clamp(by, 0, hh - 1);
    return static_cast<int32_t>((nav.GetRow(box.top + by)[box.left + bx] & 0xFFFFu) >> 8);
  };
  // The relief of each block around 128, as the full path's slope over one
  // pixel: the diagonal difference over two blocks is four pixels.
  auto relief = [&](int32_t bx, int32_t by) -> int32_t {
    return ((level(bx + 1, by + 1) >> 2) - (level(bx - 1, by - 1) >> 2));
  };
  std::vector<int32_t> blocks(static_cast<size_t>(hw) * hh);
  for (int32_t by = 0; by < hh; ++by)
    for (int32_t bx = 0; bx < hw; ++bx) blocks[static_cast<size_t>(by) * hw + bx] = relief(bx, by);
  auto block = [&](int32_t bx, int32_t by) {
    return blocks[static_cast<size_t>(std::clamp(by, 0, hh - 1)) * hw + std::clamp(bx, 0, hw - 1)];
  };
  for (int32_t y = 0; y < box.Height(); ++y) {
    CPixel* row = nav.GetRow(box.top + y) + box.left;
    // Pixel centres fall a quarter of a block before or after the block's.
    const int32_t by = (y - 1) >> 1;
    const int32_t wy = (y & 1) != 0 ? 1 : 3;  // in quarters toward the next block
    for (int32_t x = 0; x < box.Width(); ++x) {
      const int32_t bx = (x - 1) >> 1;
      const int32_t wx = (x & 1) != 0 ? 1 : 3;
      const int32_t v = (block(bx, by) * (4 - wx) * (4 - wy) + block(bx + 1, by) * wx * (4 - wy) +
                         block(bx, by + 1) * (4 - wx) * wy + block(bx + 1, by + 1) * wx * wy) /
                        16;
      const uint32_t red = static_cast<uint32_t>(std::clamp(128 + v, 0, 255));
      row[x] = (row[x] & 0xFF00FFFFu) | (red << 16);
    }
  }
}

}  // namespace

ResultCode CFrisketWidget::RenderBitmap(CImage* overlay) {
  if (levels_.count < 2 || overlay == nullptr || overlay->HasPixels() == 0) return kResultSuccess;
  CImNav nav(overlay);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  nav.Fill(0);
  const double z = ViewZoom();
  const double root = std::sqrt(static_cast<double>(Aspect));
  const double sx = z * Scale * root;
  const double sy = z * Scale / root;
  const LevelSampling sampling = ChooseLevel(*this, sx, sy);
  const double angle = (static_cast<double>(Rot) + ViewRotation()) * kTwoPi;
  Vec2 centre = ViewPointOf(Loc);
  centre.x -= static_cast<float>(GetFrame().left);
  centre.y -= static_cast<float>(GetFrame().top);
  const Rect box = Intersect(TurnedBox(centre, bitmapBounds.Width() * sx / 2.0, bitmapBounds.Height() * sy / 2.0, angle),
                             Rect{0, 0, nav.GetWidth(), nav.GetHeight()});
  if (box.IsEmpty()) return kResultSuccess;

  if (fastPreview != 0) {
    WalkBitmap(*this, sampling, centre, angle, box, [&](int32_t x, int32_t y, uint32_t v) {
      nav.GetRow(y)[x] = v << 24;
    });
    // The half-resolution coverage, after every sample of the box is in.
    for (int32_t y = box.top; y < box.bottom; y += 2) {
      for (int32_t x = box.left; x < box.right; x += 2) {
        uint32_t sum = nav.GetRow(y)[x] >> 24;
        if (x + 1 < box.right) sum += nav.GetRow(y)[x + 1] >> 24;
        if (y + 1 < box.bottom) {
          sum += nav.GetRow(y + 1)[x] >> 24;
          if (x + 1 < box.right) sum += nav.GetRow(y + 1)[x + 1] >> 24;
        }
        CPixel& cell = nav.GetRow(box.top + (y - box.top) / 2)[box.left + (x - box.left) / 2];
        cell = (cell & 0xFFFF0000u) | (sum * 64u);
      }
    }
    SpreadRelief(nav, box);
  } else {
    WalkBitmap(*this, sampling, centre, angle, box, [&](int32_t x, int32_t y, uint32_t v) {
      nav.GetRow(y)[x] = v * 0x01000101u;
    });
    {
      CImNav area(overlay, &box);
      if (area.IsValid() == 0 || BlurNav32Both(&area, 1.0f) == 0) return kResultOutOfMemory;
    }
    // The relief reads the blurred green (bits 8 to 15), and red is free.
    auto green = [&](int32_t x, int32_t y) -> int32_t {
      x = std::clamp(x, box.left, box.right - 1);
      y = std::clamp(y, box.top, box.bottom - 1);
      return static_cast<int32_t>((nav.GetRow(y)[x] >> 8) & 255u);
    };
    for (int32_t y = box.top; y < box.bottom; ++y) {
      CPixel* row = nav.GetRow(y);
      for (int32_t x = box.left; x < box.right; ++x) {
        if ((row[x] >> 24) == 0) continue;
        const int32_t r = std::clamp(128 + (green(x + 1, y + 1) >> 1) - (green(x - 1, y - 1) >> 1), 0, 255);
        row[x] = (row[x] & 0xFF00FFFFu) | (static_cast<uint32_t>(r) << 16);
      }
    }
  }
  uint32_t tint = 0;
  GetColour(&tint);
  ColourOverlay(nav, box, tint);
  return kResultSuccess;
}

ResultCode CFrisketWidget::RenderToImage(CImage* image) {
  if (image == nullptr || image->HasPixels() == 0 || GetImage() == nullptr || GetImage()->HasPixels() == 0)
    return kResultSuccess;
  if (kind != kStencilBitmap || levels_.count < 2 || manager == nullptr || document == nullptr)
    return kResultSuccess;
  // The outline's box on the view, as the layout takes it.
  const Vec2 size = LocalSize();
  const double angle = static_cast<double>(Rot) * kTwoPi;
  const double z = ViewZoom();
  const Rect box = TurnedBox(Vec2{}, size.x * z / 2.0, size.y * z / 2.0, angle);
  const double fit = std::min(static_cast<double>(image->GetWidth()) / (box.Width() + 4),
                              static_cast<double>(image->GetHeight()) / (box.Height() + 4));
  const float keptScale = Scale;
  const Vec2 keptLoc = Loc;
  Scale = static_cast<float>(Scale * fit * 0.95);
  // The centre of the image, in the view and then in the canvas.
  const Vec2 viewCentre{static_cast<float>(GetFrame().left) + image->GetWidth() / 2.0f,
                        static_cast<float>(GetFrame().top) + image->GetHeight() / 2.0f};
  const Vec2 onCanvas = manager->ViewToCanvas(viewCentre);
  Loc = Vec2{onCanvas.x - static_cast<float>(canvas != nullptr ? canvas->width : 0) / 2.0f,
             onCanvas.y - static_cast<float>(canvas != nullptr ? canvas->height : 0) / 2.0f};
  const ResultCode code = RenderBitmap(image);
  Scale = keptScale;
  Loc = keptLoc;
  return code;
}
