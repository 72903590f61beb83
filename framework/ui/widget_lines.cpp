/*
 * Invalidates the pixels a thick line can touch as a chain of small rectangles along it, so that a
 * long diagonal does not dirty its whole bounding box; one optional refresh follows after the last
 * of them.
 */
#include <algorithm>
#include <cmath>

#include "framework/imaging/raster.h"
#include "framework/ui/widget.h"

namespace {

// Each rectangle covers this much of the line's length.
constexpr float kPieceLength = 48.0f;

}  // namespace

void InvalidateLineArea(Vec2 from, Vec2 to, float width, CWidget* widget, int32_t refresh) {
  if (widget == nullptr || widget->GetWidth() <= 0 || widget->GetHeight() <= 0) return;
  // Half the line width rounded up, plus one pixel of slack: width 3 gives ceil(1.5) + 1 = 3.
  const int32_t margin = static_cast<int32_t>(std::ceil(width / 2.0f)) + 1;
  // Clipped to the widget grown by the band, so that the band's edge pixels
  // next to the widget's border are kept.
  const Rect bounds{-margin, -margin, widget->GetWidth() + margin, widget->GetHeight() + margin};
  float x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  if (ClipLineToRect(&x0, &y0, &x1, &y1, bounds) != kResultSuccess) return;
  const float length = std::hypot(x1 - x0, y1 - y0);
  // A length of 100 gives ceil(100 / 48) = 3 pieces; a line of length zero still gets one.
  const int32_t pieces = std::max(1, static_cast<int32_t>(std::ceil(length / kPieceLength)));
  const Rect limit{0, 0, widget->GetWidth(), widget->GetHeight()};
  for (int32_t i = 0; i < pieces; ++i) {
    const float t0 = static_cast<float>(i) / static_cast<float>(pieces);
    const float t1 = static_cast<float>(i + 1) / static_cast<float>(pieces);
    const float ax = x0 + (x1 - x0) * t0, ay = y0 + (y1 - y0) * t0;
    const float bx = x0 + (x1 - x0) * t1, by = y0 + (y1 - y0) * t1;
    // Floor and ceil widen outwards, and the extra 1 makes the exclusive right and bottom edges
    // include the last pixel.
    Rect piece{static_cast<int32_t>(std::floor(std::min(ax, bx))) - margin,
               static_cast<int32_t>(std::floor(std::min(ay, by))) - margin,
               static_cast<int32_t>(std::ceil(std::max(ax, bx))) + margin + 1,
               static_cast<int32_t>(std::ceil(std::max(ay, by))) + margin + 1};
    piece = ClipRectToRect(piece, limit);
    if (!piece.IsEmpty()) widget->InvalidateRect(piece, 0);
  }
  if (refresh != 0) (void)widget->Refresh();
}
