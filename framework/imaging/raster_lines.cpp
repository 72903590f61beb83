// Line clipping, the anti-aliased line rasteriser and its three pixel forms,
// dashed lines and the rectangles under a thick line.
#include <cmath>
#include <utility>

#include "framework/core/float_math.h"
#include "framework/imaging/raster.h"

namespace {

// Conversions for values that only an absurd input can take beyond the
// integers; such values (and NaN) are pinned instead of overflowing.
constexpr double kConversionLimit = 1073741824.0;  // 2^30

// NaN is the one value that differs from itself, so it becomes 0 here. The limit lies well inside
// int32_t, which leaves callers room to add a small number to the result, as DrawDashedLine does
// with its + 1.
inline double Pinned(double v) {
  if (!(v == v)) return 0.0;
  if (v > kConversionLimit) return kConversionLimit;
  if (v < -kConversionLimit) return -kConversionLimit;
  return v;
}
// nearbyint follows the current rounding mode. Under the default mode a tie goes to the even
// neighbour, so 53.5 becomes 54 and 92.5 becomes 92.
inline int32_t RoundPinned(double v) { return static_cast<int32_t>(std::nearbyint(Pinned(v))); }
inline int32_t TruncPinned(double v) { return static_cast<int32_t>(Pinned(v)); }

// Adds in 64 bits and saturates, so widening a rectangle that already touches the end of the
// integer range cannot wrap round to the other side.
inline int32_t WidenedBy(int32_t v, int32_t by) {
  const int64_t w = static_cast<int64_t>(v) + by;
  if (w > INT32_MAX) return INT32_MAX;
  if (w < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(w);
}

// ---- the rasteriser ----

// One line with the major axis a and the minor axis b; emit gets (a, b, value)
// for pixels that lie inside major_size x minor_size. Positions are 8.8 along
// the major axis and 16.16 across it.
template <typename Emit>
void RasteriseAlongMajor(float a0, float b0, float a1, float b1, int32_t intensity, int32_t major_size,
                         int32_t minor_size, const Emit& emit) {
  // The caller must pick the axes so that |db| <= |da|. That keeps the slope within about one row
  // per column, which is why two pixels per column are enough and the 32-bit products below fit.
  float da = a1 - a0;
  float db = b1 - b0;
  if (da == 0.0f) return;
  if (da < 0.0f) {
    std::swap(a0, a1);
    std::swap(b0, b1);
    da = -da;
    db = -db;
  }
  const int32_t big = intensity;
  // The slope in 16.16, rows per column. A line falling 2 rows over 4 columns gives -32768, which
  // the next line moves one unit towards zero to -32767.
  int32_t g = RoundPinned(static_cast<double>(db * 65536.0f / da));
  if (g < 0) ++g;
  const int32_t start_a = RoundPinned(static_cast<double>(a0 * 256.0f));
  // 64 bits so that a tall area cannot overflow the 16.16 position.
  int64_t pos_b = static_cast<int64_t>(std::nearbyint(static_cast<double>(b0 * 65536.0f)));
  const int32_t last = TruncPinned(static_cast<double>(a1));

  // Within one column: at most two pixels, scaled by the line's length.
  if (da < 1.0f && (start_a >> 8) == last) {
    if (start_a < 0) return;
    // A short piece is dimmed by its length instead of being split into a start and an end column.
    // From 2.25 to 2.75 at intensity 256 scaled is 128, so a line exactly on a row emits (255 *
    // 128) >> 8 = 127.
    const int32_t scaled = RoundPinned(static_cast<double>(static_cast<float>(big) * da));
    const int32_t f = static_cast<int32_t>((pos_b >> 8) & 255);
    const int64_t r = pos_b >> 16;
    const int32_t m = start_a >> 8;
    if (m < major_size) {
      // The shift rounds down for negative positions too, so r is the row above the line and f the
      // distance below it in 256ths. The second pixel has its own test because a line less than
      // one row above the area (r = -1) still shades row 0.
      if (pos_b >= 0 && r < minor_size) emit(m, r, ((255 - f) * scaled) >> 8);
      if (f != 0 && pos_b >= -65536 && r < minor_size - 1) emit(m, r + 1, (scaled * f) >> 8);
    }
    return;
  }

  int32_t m = start_a >> 8;
  {
    // The first column counts only for the part to the right of the start. A start on a whole
    // column gives w = 255, not 256, so full intensity comes out as (255 * 256 * 255) >> 16 = 254.
    const int32_t w = 255 - (start_a & 255);
    if (start_a >= 0 && m < major_size) {
      const int32_t f = static_cast<int32_t>((pos_b >> 8) & 255);
      const int64_t r = pos_b >> 16;
      if (pos_b >= 0 && r < minor_size) emit(m, r, ((255 - f) * big * w) >> 16);
      if (f != 0 && pos_b >= -65536 && r < minor_size - 1) emit(m, r + 1, (big * f * w) >> 16);
    }
    // Moves the position across the line by the same part of a column that was just drawn. With a
    // slope of one half from row 0 this adds (255 * 32768) >> 8 = 32640, so the next column has f
    // = 127 and splits 128 to 127.
    pos_b += (w * g) >> 8;
    ++m;
  }

  // Columns outside the area are skipped with continue, which still runs the increment. The
  // position therefore stays right when the line enters the area later.
  for (; m <= last; ++m, pos_b += g) {
    if (m < 0 || m >= major_size) continue;
    const int32_t f = static_cast<int32_t>((pos_b >> 8) & 255);
    const int64_t r = pos_b >> 16;
    if (pos_b >= 0 && r < minor_size) emit(m, r, ((255 - f) * big) >> 8);
    if (f != 0 && pos_b >= -65536 && r < minor_size - 1) emit(m, r + 1, (f * big) >> 8);
  }

  // The end column, weighted by how far into it the line reaches; a line
  // ending on a column boundary has already drawn its last column.
  int32_t u = RoundPinned(static_cast<double>(a1 * 256.0f)) & 255;
  if (u == 0) {
    if (static_cast<float>(m) != a1) return;
    u = 255;
  }
  if (m < 0 || m >= major_size) return;
  // The end column takes its row from b1 itself and not from the accumulated pos_b, so the
  // rounding of the slope does not reach it. This position is 24.8, hence the -256 below where the
  // other branches test -65536.
  const int32_t end_b = RoundPinned(static_cast<double>(b1 * 256.0f));
  const int32_t f = end_b & 255;
  const int32_t r = end_b >> 8;
  if (end_b >= 0 && r < minor_size) emit(m, r, ((255 - f) * big * u) >> 16);
  if (f != 0 && end_b >= -256 && r < minor_size - 1) emit(m, r + 1, (f * big * u) >> 16);
}

// plot(column, row, value 0 to 255) is only called for pixels of the area.
template <typename Plot>
void RasteriseLine(float x0, float y0, float x1, float y1, int32_t intensity, int32_t width, int32_t height,
                   const Plot& plot) {
  // The range is tested while the values are still 64 bits wide; only after that is it sound to
  // narrow them for plot.
  auto inside = [&](int64_t column, int64_t row, int32_t value) {
    if (column >= 0 && column < width && row >= 0 && row < height) {
      plot(static_cast<int32_t>(column), static_cast<int32_t>(row), value);
    }
  };
  // Ties go to the x axis, so a 45 degree line is walked by columns. In the other branch the
  // coordinates go in exchanged and the callback exchanges them back.
  if (FabsF(y1 - y0) <= FabsF(x1 - x0)) {
    RasteriseAlongMajor(x0, y0, x1, y1, intensity, width, height,
                        [&](int64_t m, int64_t r, int32_t value) { inside(m, r, value); });
  } else {
    RasteriseAlongMajor(y0, x0, y1, x1, intensity, height, width,
                        [&](int64_t m, int64_t r, int32_t value) { inside(r, m, value); });
  }
}

// Maps alpha 0 to 255 onto 0 to 256, so that a later shift by 8 keeps an opaque colour at full
// strength: 128 becomes 129 and 255 becomes 256. The product for 255 is above 2^31, so the
// arithmetic has to stay unsigned.
inline int32_t IntensityOfColour(CPixel colour) { return static_cast<int32_t>((PixelAlpha(colour) * 8454401u) >> 23); }

// Opacity 0.5 becomes 128 and anything from 1 up becomes 256. The negated comparison also sends
// NaN to 0.
inline int32_t IntensityOfOpacity(float opacity) {
  const float v = opacity * 256.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 256.0f) return 256;
  return RoundPinned(static_cast<double>(v));
}

bool Usable(const CImNavBase* nav) { return nav != nullptr && nav->IsValid() != 0; }

// The clipped line through the coverage hook; 2 when nothing is left.
ResultCode ClipAndRasteriseThroughHook(float x0, float y0, float x1, float y1, CPixel colour, CImNav* nav,
                                       const Rect& window) {
  // Clipping changes the local copies of the endpoints. Whichever hook is in CoveragePixelHook
  // while the line is drawn receives the pixels, so a caller that wants a particular one must
  // install it before this call.
  if (ClipLineToRect(&x0, &y0, &x1, &y1, window) != kResultSuccess) return kResultHandled;
  RasteriseLine(x0, y0, x1, y1, IntensityOfColour(colour), nav->GetWidth(), nav->GetHeight(),
                [nav, colour](int32_t column, int32_t row, int32_t value) {
                  CoveragePixelHook(nav->GetRow(row) + column, value, colour);
                });
  return kResultSuccess;
}

// Shared body of the two mask forms; mix decides how a coverage value joins the byte already
// there. A line that survives clipping answers success even if its opacity is 0 and no pixel
// changes.
template <typename Mix>
ResultCode DrawMaskLine(float x0, float y0, float x1, float y1, float opacity, CImNav8* nav, const Mix& mix) {
  if (!Usable(nav)) return kResultHandled;
  // ClipLineToRect treats right and bottom as exclusive, so this keeps coordinates from -1 up to
  // and including the width and height. The extra pixel is needed because a line at row -0.5 still
  // shades row 0.
  const Rect window{-1, -1, WidenedBy(nav->GetWidth(), 1), WidenedBy(nav->GetHeight(), 1)};
  if (ClipLineToRect(&x0, &y0, &x1, &y1, window) != kResultSuccess) return kResultHandled;
  RasteriseLine(x0, y0, x1, y1, IntensityOfOpacity(opacity), nav->GetWidth(), nav->GetHeight(),
                [nav, &mix](int32_t column, int32_t row, int32_t value) { mix(nav->GetRow(row) + column, value); });
  return kResultSuccess;
}

// ---- clipping ----

struct Window {
  // The edges are inclusive: a point exactly on one of them counts as inside.
  float left;
  float top;
  float right;
  float bottom;

  // One bit per side: 1 below, 2 above, 4 left, 8 right, and 0 for inside. NaN would fail every
  // comparison and pass as inside, so ClipLineToRect turns it away before asking.
  int32_t Outcode(float x, float y) const {
    int32_t code = 0;
    if (y > bottom) {
      code |= 1;
    } else if (y < top) {
      code |= 2;
    }
    if (x < left) {
      code |= 4;
    } else if (x > right) {
      code |= 8;
    }
    return code;
  }
};

inline bool IsNaN(float v) { return !(v == v); }

}  // namespace

// Cohen-Sutherland clipping: an endpoint outside is moved onto one violated edge at a time until
// both codes are 0. For Rect{0, 0, 6, 5} the line (-2, 0) to (8, 10) first becomes (0, 2) to (8,
// 10), then (0, 2) to (2, 4). The caller's values are written only on success and stay untouched
// when the answer is kResultHandled.
ResultCode ClipLineToRect(float* x0, float* y0, float* x1, float* y1, const Rect& rect) {
  float ax = *x0;
  float ay = *y0;
  float bx = *x1;
  float by = *y1;
  if (IsNaN(ax) || IsNaN(ay) || IsNaN(bx) || IsNaN(by)) return kResultHandled;
  // The exclusive right and bottom become the last column and row. The subtraction is done in 64
  // bits because it could overflow at the lowest int32_t.
  const Window window{static_cast<float>(rect.left), static_cast<float>(rect.top),
                      static_cast<float>(static_cast<int64_t>(rect.right) - 1),
                      static_cast<float>(static_cast<int64_t>(rect.bottom) - 1)};
  int32_t code_a = window.Outcode(ax, ay);
  int32_t code_b = window.Outcode(bx, by);
  // Each step settles one edge; rounding can make an endpoint bounce between
  // the two edges of a corner, so the walk is bounded.
  for (int32_t steps = 0; (code_a | code_b) != 0; ++steps) {
    // A bit set in both codes means both ends lie beyond the same edge, so no part of the line can
    // be inside. This test also protects the divisions below: with only one end beyond an edge,
    // the two ends differ in that coordinate and the divisor is not 0.
    if ((code_a & code_b) != 0 || steps >= 64) return kResultHandled;
    const int32_t code = code_a != 0 ? code_a : code_b;
    float x;
    float y;
    if ((code & 1) != 0) {
      y = window.bottom;
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    } else if ((code & 2) != 0) {
      y = window.top;
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    } else if ((code & 8) != 0) {
      x = window.right;
      y = ay + (by - ay) * (x - ax) / (bx - ax);
    } else {
      x = window.left;
      y = ay + (by - ay) * (x - ax) / (bx - ax);
    }
    // Endpoints at an infinite distance leave nothing to compute with.
    if (IsNaN(x) || IsNaN(y)) return kResultHandled;
    if (code_a != 0) {
      ax = x;
      ay = y;
      code_a = window.Outcode(ax, ay);
    } else {
      bx = x;
      by = y;
      code_b = window.Outcode(bx, by);
    }
  }
  *x0 = ax;
  *y0 = ay;
  *x1 = bx;
  *y1 = by;
  return kResultSuccess;
}

// ---- lines ----

ResultCode DrawThinLine(float x0, float y0, float x1, float y1, CPixel colour, CImNav* nav) {
  if (!Usable(nav)) return kResultHandled;
  const Rect window{-1, -1, WidenedBy(nav->GetWidth(), 1), WidenedBy(nav->GetHeight(), 1)};
  return ClipAndRasteriseThroughHook(x0, y0, x1, y1, colour, nav, window);
}

ResultCode DrawAntialiasedLineInRect(float x0, float y0, float x1, float y1, CPixel colour, const Rect& rect,
                                     CImageBase* image) {
  // The navigator covers just the rectangle and counts from its corner, so the line is shifted by
  // the same amount. A null image gives an unusable navigator, and DrawThinLine then answers
  // kResultHandled.
  CImNav nav(image, &rect);
  const float dx = static_cast<float>(rect.left);
  const float dy = static_cast<float>(rect.top);
  return DrawThinLine(x0 - dx, y0 - dy, x1 - dx, y1 - dy, colour, &nav);
}

ResultCode DrawAntialiasedLineOver(float x0, float y0, float x1, float y1, CPixel colour, CImNav* nav) {
  // The hooks are shared by the whole program, so both are saved before they are replaced. The
  // result is kept in a variable instead of being returned early, so that every path reaches the
  // two restoring lines.
  const PixelHookFn saved_pixel_hook = PixelHook;
  const CoveragePixelHookFn saved_coverage_hook = CoveragePixelHook;
  PixelHook = SourceOverPixelHook;
  CoveragePixelHook = SourceOverCoveragePixelHook;
  ResultCode result = kResultHandled;
  if (Usable(nav)) {
    // Unlike the thin form, this window has no extra pixel around it. A line coming from the left
    // is cut at column 0, which then becomes its start column and gets the slightly weaker start
    // weight.
    const Rect window{0, 0, nav->GetWidth(), nav->GetHeight()};
    result = ClipAndRasteriseThroughHook(x0, y0, x1, y1, colour, nav, window);
  }
  PixelHook = saved_pixel_hook;
  CoveragePixelHook = saved_coverage_hook;
  return result;
}

ResultCode DrawMaskLineUnion(float x0, float y0, float x1, float y1, float opacity, CImNav8* nav) {
  return DrawMaskLine(x0, y0, x1, y1, opacity, nav, [](uint8_t* pixel, int32_t value) {
    const uint32_t m = *pixel;
    if (m == 0) {
      *pixel = static_cast<uint8_t>(value);
      return;
    }
    // Scales the value from 0 to 255 up to 0 to 256, then fills that share of what is missing to
    // 255. A pixel of 100 with value 127 gets (155 * 127 + 127) >> 8 = 77 and ends at 177. Value
    // 255 gives weight 256 and ends at exactly 255, so the byte cannot wrap.
    const uint32_t weight = (static_cast<uint32_t>(value) * 4227199u) >> 22;
    *pixel = static_cast<uint8_t>(m + (((255 - m) * weight + 127) >> 8));
  });
}

ResultCode DrawMaskLineMax(float x0, float y0, float x1, float y1, float opacity, CImNav8* nav) {
  return DrawMaskLine(x0, y0, x1, y1, opacity, nav, [](uint8_t* pixel, int32_t value) {
    // Drawing the same line twice changes nothing the second time, which is not so for the union
    // form.
    if (value > *pixel) *pixel = static_cast<uint8_t>(value);
  });
}

// ---- dashed lines ----

namespace {

inline int32_t ClampCoverage(int32_t coverage) { return coverage < 0 ? 0 : (coverage > 256 ? 256 : coverage); }

}  // namespace

// Clips in image coordinates, moves everything to the rectangle's corner, then visits each row and
// gives pixels a coverage from their distance to the line. A line clipped away answers
// kResultHandled; an unusable image or a line of no length answers kResultSuccess without drawing.
ResultCode DrawDashedLine(const DashedLineRecord& line) {
  if (line.rect == nullptr) return kResultHandled;
  const Rect& rect = *line.rect;
  const float origin_x = static_cast<float>(rect.left);
  const float origin_y = static_cast<float>(rect.top);
  // The dash phase is measured from the caller's first endpoint, before
  // clipping moves it.
  const float sx = line.x0 - origin_x;
  const float sy = line.y0 - origin_y;
  float x0 = line.x0;
  float y0 = line.y0;
  float x1 = line.x1;
  float y1 = line.y1;
  const Rect window{WidenedBy(rect.left, -1), WidenedBy(rect.top, -1), WidenedBy(rect.right, 1),
                    WidenedBy(rect.bottom, 1)};
  if (ClipLineToRect(&x0, &y0, &x1, &y1, window) != kResultSuccess) return kResultHandled;

  CImNav nav(line.image, line.rect);
  if (nav.IsValid() == 0 || nav.GetWidth() <= 0 || nav.GetHeight() <= 0) return kResultSuccess;
  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  x0 -= origin_x;
  y0 -= origin_y;
  x1 -= origin_x;
  y1 -= origin_y;
  // With the ends sorted downwards dy and ny are not negative, so k below is a positive width. The
  // phase start (sx, sy) is not exchanged, so the dashes still count from the caller's first
  // endpoint.
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float length = SqrtF(dx * dx + dy * dy);
  // A line of no length has no direction to lay dashes along.
  if (length == 0.0f) return kResultSuccess;
  const float nx = dx / length;
  const float ny = dy / length;
  const bool horizontal = dy < 1e-10f;
  // Half the width of the line's span within one row. Coverage reaches 0 one pixel away measured
  // at right angles, which is 1 / ny measured along the row: about 1.41 at 45 degrees.
  const float k = horizontal ? 0.0f : 1.0f / ny;
  const bool along_rows = FabsF(nx) < 0.3f;

  auto paint = [&](CPixel* pixel, int32_t x, int32_t i, int32_t coverage) {
    // Distance along the line from the first endpoint, worked out from whichever coordinate
    // changes enough to divide by. Steep lines use the row because nx may be 0, the others the
    // column.
    const float parameter = along_rows ? (sy - static_cast<float>(i)) / ny : (sx - static_cast<float>(x)) / nx;
    const int32_t e = RoundPinned(static_cast<double>(parameter));
    // Bit 8 of the distance switches the colour every eight pixels: distances 0 to 7 take colourB,
    // 8 to 15 colourA. The sign is dropped, so the direction of the line does not matter.
    const CPixel colour = ((e < 0 ? -e : e) & 8) != 0 ? line.colourA : line.colourB;
    // The shift by 8 makes room for a coverage of up to 256 in 32 bits. An opaque 0xFFFF0000 at
    // coverage 192 gets alpha 191, and at 256 it keeps 255.
    const uint32_t alpha = ((colour >> 8) * static_cast<uint32_t>(coverage)) >> 24;
    CompositeOver(pixel, (alpha << 24) | (colour & 0x00FFFFFFu));
  };

  for (int32_t i = 0; i < height; ++i) {
    CPixel* row = nav.GetRow(i);
    const float fi = static_cast<float>(i);
    if (horizontal) {
      // The distance is simply vertical here. At y = 2.25 row 2 gets 192, row 3 gets 64, and row 1
      // goes below zero and is clamped to 0.
      const int32_t coverage =
          ClampCoverage(RoundPinned(static_cast<double>((1.0f - FabsF(fi - y1)) * 256.0f)));
      if (coverage == 0) continue;
      int32_t from = TruncPinned(static_cast<double>(x0 < x1 ? x0 : x1));
      int32_t to = TruncPinned(static_cast<double>(x0 < x1 ? x1 : x0)) + 1;
      if (from < 0) from = 0;
      if (to > width) to = width;
      for (int32_t x = from; x < to; ++x) paint(row + x, x, i, coverage);
      continue;
    }
    // The column where the line, extended without end, crosses this row. Since it ignores the
    // endpoints, the limits further down have to cut the span to the real line.
    const float b = (fi - y0) * dx / dy + x0;
    int32_t from = TruncPinned(static_cast<double>(b - k));
    int32_t to = RoundPinned(static_cast<double>(b + k + 1.5f));
    if (from < 0) from = 0;
    if (to > width) to = width;
    // A shallow line is limited by its columns, because one row can hold a long piece of it. A
    // steep line is limited by its rows instead.
    if (FabsF(dx) > FabsF(dy)) {
      const int32_t lo = RoundPinned(static_cast<double>(x0 < x1 ? x0 : x1));
      const int32_t hi = RoundPinned(static_cast<double>((x0 < x1 ? x1 : x0) + 1.0f));
      if (from < lo) from = lo;
      if (to > hi) to = hi;
    } else if (i < RoundPinned(static_cast<double>(y0)) || i > RoundPinned(static_cast<double>(y1))) {
      continue;
    }
    for (int32_t x = from; x < to; ++x) {
      // Multiplying the offset along the row by ny turns it into the distance at right angles. The
      // span is a little generous, and its outermost columns are clamped to 0.
      const int32_t coverage = ClampCoverage(
          RoundPinned(static_cast<double>((1.0f - FabsF((static_cast<float>(x) - b) * ny)) * 256.0f)));
      paint(row + x, x, i, coverage);
    }
  }
  return kResultSuccess;
}

// ---- rectangles under a thick line ----

void ForEachRectAlongLine(float x0, float y0, float x1, float y1, float thickness, int32_t width,
                          int32_t height, LineRectSink sink, void* context) {
  // Covers the line with a chain of rectangles along its major axis, each starting where the last
  // one ended, and hands them to the sink. Nothing is sent for a line outside the width and height
  // or one of no length.
  if (sink == nullptr) return;
  if (ClipLineToRect(&x0, &y0, &x1, &y1, Rect{0, 0, width, height}) != kResultSuccess) return;
  const float length = SqrtF((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
  if (length == 0.0f) return;
  // Past 2^24 pixels a float no longer tells neighbouring columns apart; a
  // thicker line would only make the walk below crawl out from far away.
  if (thickness > 16777216.0f) thickness = 16777216.0f;
  const float h = thickness * 0.5f + 1.0f;
  // Worked along the major axis a, across the minor axis b.
  const bool x_major = FabsF(x1 - x0) > FabsF(y1 - y0);
  float a0 = x_major ? x0 : y0;
  float b0 = x_major ? y0 : x0;
  float a1 = x_major ? x1 : y1;
  float b1 = x_major ? y1 : x1;
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const float da = a1 - a0;  // not 0: the major axis of a line with length
  const float db = b1 - b0;
  const int32_t start = RoundPinned(static_cast<double>(a0 - (h - 1.0f)));
  // Long enough to pass a whole level line in one step. For a sloping line the step is cut to the
  // distance over which it moves 20 pixels sideways, so the rectangles stay narrow: 90 across and
  // 30 down gives steps of 60.
  float step = length + thickness + 2.0f;
  if (db != 0.0f) {
    const float across = FabsF(20.0f * da / db);
    if (across < step) step = across;
  }
  // Only a thickness below minus the length could stop the walk from moving on.
  if (!(step >= 1.0f)) step = 1.0f;

  auto emit = [&](int32_t from, int32_t to) {
    // The line is evaluated at both ends of the piece, beyond its endpoints too, and the rectangle
    // spans the lower and higher result plus h on either side.
    const float ba = b0 + (static_cast<float>(from) - a0) * db / da;
    const float bb = b0 + (static_cast<float>(to) - a0) * db / da;
    const int32_t lo = TruncPinned(static_cast<double>((ba < bb ? ba : bb) - h));
    const int32_t hi = RoundPinned(static_cast<double>((ba < bb ? bb : ba) + h + 0.5f));
    sink(x_major ? Rect{from, lo, to, hi} : Rect{lo, from, hi, to}, context);
  };
  float p = static_cast<float>(start);
  int32_t q = start;
  // For (0, 0) to (90, 30) with thickness 2, p goes -1, 59, 119. The first pass sends an empty
  // rectangle from -1 to -1, the second -1 to 59, and the call after the loop sends 59 to 92.
  while (a1 > p) {
    const int32_t m = RoundPinned(static_cast<double>(p));
    emit(q, m);
    q = m;
    const float next = p + step;
    if (next == p) break;  // too far out for the step to register
    p = next;
  }
  emit(q, RoundPinned(static_cast<double>(a1 + h + 0.5f)));
}

ResultCode DrawTwoToneLine(CPixel light, CPixel dark, Vec2 from, Vec2 to, const Rect& clip, CImageBase* image) {
  if (image == nullptr) return kResultBadParameter;
  // Limiting the clip to the image first means the navigator covers only pixels that exist. An
  // empty remainder counts as success.
  const Rect area = ClipRectToRect(clip, Rect{0, 0, image->GetWidth(), image->GetHeight()});
  if (area.IsEmpty()) return kResultSuccess;
  CImNav nav(image, &area);
  const float ox = static_cast<float>(area.left);
  const float oy = static_cast<float>(area.top);
  // The dark edges lie across the line's main direction.
  const bool steep = std::fabs(to.y - from.y) > std::fabs(to.x - from.x);
  const float sx = steep ? 1.0f : 0.0f;
  const float sy = steep ? 0.0f : 1.0f;
  ResultCode result = kResultSuccess;
  // The two dark lines must be drawn before the light one, which overlaps them and has to end up
  // on top. Each is one pixel to the side: left and right of a steep line, above and below a flat
  // one.
  for (const float side : {-1.0f, 1.0f}) {
    const ResultCode code = DrawAntialiasedLineOver(from.x - ox + side * sx, from.y - oy + side * sy,
                                                    to.x - ox + side * sx, to.y - oy + side * sy, dark, &nav);
    // A line clipped away is normal here, since one side may lie outside while another is visible,
    // so kResultHandled is not passed on.
    if (code != kResultSuccess && code != kResultHandled) result = code;
  }
  const ResultCode code = DrawAntialiasedLineOver(from.x - ox, from.y - oy, to.x - ox, to.y - oy, light, &nav);
  if (code != kResultSuccess && code != kResultHandled) result = code;
  return result;
}

ResultCode DrawImageRotated(CImageBase* target, const Rect& clip, CImageBase* source, Vec2 centre, float radians) {
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  const int32_t sw = source->GetWidth();
  const int32_t sh = source->GetHeight();
  if (sw <= 0 || sh <= 0) return kResultSuccess;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // Half the diagonal is the farthest any corner can be from the centre at any angle; the added
  // pixel covers rounding.
  const float reach = std::ceil(std::hypot(static_cast<float>(sw), static_cast<float>(sh)) / 2.0f) + 1.0f;
  Rect area{static_cast<int32_t>(std::floor(centre.x - reach)), static_cast<int32_t>(std::floor(centre.y - reach)),
            static_cast<int32_t>(std::ceil(centre.x + reach)), static_cast<int32_t>(std::ceil(centre.y + reach))};
  area = ClipRectToRect(ClipRectToRect(area, clip), Rect{0, 0, target->GetWidth(), target->GetHeight()});
  if (area.IsEmpty()) return kResultSuccess;
  CImNav out(target, &area);
  CImNav in(source);
  if (!out.IsValid() || !in.IsValid()) return kResultOutOfMemory;
  const float hw = static_cast<float>(sw) / 2.0f;
  const float hh = static_cast<float>(sh) / 2.0f;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    CPixel* row = out.GetRow(y - area.top);
    for (int32_t x = area.left; x < area.right; ++x) {
      // The target pixel's centre turned back into the source.
      const float dx = static_cast<float>(x) + 0.5f - centre.x;
      const float dy = static_cast<float>(y) + 0.5f - centre.y;
      // Walking the target and turning back by the angle gives every target pixel one source
      // pixel, so no holes appear. floor is needed because a cast would turn -0.3 into 0 and smear
      // the first column and row outwards.
      const int32_t sx = static_cast<int32_t>(std::floor(dx * c + dy * s + hw));
      const int32_t sy = static_cast<int32_t>(std::floor(-dx * s + dy * c + hh));
      if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
      const CPixel p = in.GetRow(sy)[sx];
      const uint32_t a = p >> 24;
      if (a == 0) continue;
      CPixel& under = row[x - area.left];
      uint32_t blended = 0;
      for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t top = (p >> shift) & 0xFFu;
        const uint32_t bottom = (under >> shift) & 0xFFu;
        // Adding 127 before the division rounds to nearest. A channel of 255 with alpha 128 over 0
        // gives 32767 / 255 = 128.
        blended |= ((top * a + bottom * (255 - a) + 127) / 255) << shift;
      }
      const uint32_t ua = under >> 24;
      blended |= (a + (ua * (255 - a) + 127) / 255) << 24;
      under = blended;
    }
  }
  return kResultSuccess;
}

// ---- marking a ring for redraw ----

int32_t RingCoverRects(float centre_x, float centre_y, float radius, float line_width, Rect out[4]) {
  // Half the line width plus half a pixel for the soft edge.
  const float half = line_width * 0.5f + 0.5f;
  const float outer = radius + half;
  const float inner = radius - half;
  auto lo = [](float v) { return static_cast<int32_t>(std::floor(v)); };
  auto hi = [](float v) { return static_cast<int32_t>(std::ceil(v)); };
  const Rect box{lo(centre_x - outer), lo(centre_y - outer), hi(centre_x + outer) + 1, hi(centre_y + outer) + 1};
  // Half the side of the largest square inside the inner circle, less one pixel. Radius 50 and
  // line width 4 give an inner radius of 47.5 and a hole of about 32.6.
  const float hole = inner * 0.70710678f - 1.0f;
  if (hole <= 1.0f) {
    // The hole is too small to be worth leaving out. Only out[0] is written, so callers must go by
    // the returned count.
    out[0] = box;
    return 1;
  }
  // The square is rounded inwards while the box was rounded outwards, so the ring stays covered.
  // Around (100, 100) with the numbers above the box is 47 to 154 and the square 68 to 132, both
  // ways. The four pieces run above, below, left and right of the square without overlapping.
  const Rect square{hi(centre_x - hole), hi(centre_y - hole), lo(centre_x + hole), lo(centre_y + hole)};
  out[0] = {box.left, box.top, box.right, square.top};
  out[1] = {box.left, square.bottom, box.right, box.bottom};
  out[2] = {box.left, square.top, square.left, square.bottom};
  out[3] = {square.right, square.top, box.right, square.bottom};
  return 4;
}
