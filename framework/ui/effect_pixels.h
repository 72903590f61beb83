#pragma once
// The pixel walks shared by the widget effects: rectangles are in the
// target's current coordinates (its origin applied), and only the part on the
// image is visited.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace effect_pixels {

inline Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  return r.IsEmpty() ? Rect{} : r;
}

inline Rect Grow(const Rect& r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }
inline Rect Move(const Rect& r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Calls row(y, x0, x1, pixels) for each row of the rectangle on the target,
// with pixels[0] the pixel at (x0, y) and x1 exclusive, all in the target's
// current coordinates. Nothing for a target without pixels.
template <typename RowFunction>
void ForEachRow(CImage* target, const Rect& rect, RowFunction&& row) {
  if (target == nullptr || rect.IsEmpty()) return;
  CImNav nav(target, &rect);
  if (!nav.IsValid() || nav.GetWidth() <= 0 || nav.GetHeight() <= 0) return;
  const Point origin = target->GetOrigin();
  const int32_t x0 = nav.GetRect().left - origin.x;
  const int32_t y0 = nav.GetRect().top - origin.y;
  for (int32_t j = 0; j < nav.GetHeight(); ++j) row(y0 + j, x0, x0 + nav.GetWidth(), nav.GetRow(j));
}

}  // namespace effect_pixels
