/*
 * Maps a rectangle in zoomed canvas coordinates to whole view pixels: it mirrors the flipped axes,
 * shifts and clips to viewRect, then rounds outward or, with a rotation, takes the bounding box of
 * the turned corners.
 */
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"

Rect CCanvas::ZoomedCanvasRectToView(const RRect& rect) {
  const Rect& v = viewRect;
  const float vw = static_cast<float>(v.right - v.left);
  const float vh = static_cast<float>(v.bottom - v.top);
  float left = rect.left;
  float right = rect.right;
  float top = rect.top;
  float bottom = rect.bottom;
  // Mirroring swaps the edges so that left stays below right: in a view 100 wide, 10..30 becomes
  // 70..90.
  if (flipX != 0) {
    left = vw - rect.right;
    right = vw - rect.left;
  }
  if (flipY != 0) {
    top = vh - rect.bottom;
    bottom = vh - rect.top;
  }
  left = std::max(left + static_cast<float>(v.left), static_cast<float>(v.left));
  right = std::min(right + static_cast<float>(v.left), static_cast<float>(v.right));
  top = std::max(top + static_cast<float>(v.top), static_cast<float>(v.top));
  bottom = std::min(bottom + static_cast<float>(v.top), static_cast<float>(v.bottom));
  // The negated test also sends NaN edges to the empty rectangle.
  if (!(left < right && top < bottom)) return Rect{0, 0, 0, 0};
  if (rotation == 0.0f) {
    return Rect{static_cast<int32_t>(std::floor(left)), static_cast<int32_t>(std::floor(top)),
                static_cast<int32_t>(std::ceil(right)), static_cast<int32_t>(std::ceil(bottom))};
  }
  // Turned about the view rectangle's centre, as CanvasToView turns points.
  const double angle = static_cast<double>(rotation) * 6.2831855;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double cx = static_cast<double>((v.left + v.right) >> 1);
  const double cy = static_cast<double>((v.top + v.bottom) >> 1);
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  const double xs[2] = {left, right};
  const double ys[2] = {top, bottom};
  // Any corner can become an extreme once turned, so all four are tried.
  for (const double x : xs) {
    for (const double y : ys) {
      const double tx = (x - cx) * c - (y - cy) * s + cx;
      const double ty = (x - cx) * s + (y - cy) * c + cy;
      minX = std::min(minX, tx);
      maxX = std::max(maxX, tx);
      minY = std::min(minY, ty);
      maxY = std::max(maxY, ty);
    }
  }
  // Without a view widget of its own the view rectangle's extent bounds it.
  const double w = std::max(v.right - 1, 0);
  // The floor of 0 keeps the clamp bounds in order for an empty extent.
  const double h = std::max(v.bottom - 1, 0);
  // Rounding after these offsets keeps the box outside the corners: a minimum of 10.7 gives 10, a
  // maximum of 20.2 gives 21.
  return Rect{static_cast<int32_t>(std::lround(std::clamp(minX - 0.5, 0.0, w))),
              static_cast<int32_t>(std::lround(std::clamp(minY - 0.5, 0.0, h))),
              static_cast<int32_t>(std::lround(std::clamp(maxX + 1.0, 0.0, w))),
              static_cast<int32_t>(std::lround(std::clamp(maxY + 1.0, 0.0, h)))};
}
