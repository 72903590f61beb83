/*
 * Works out which part of the view a layer, a group or all layers occupy under the pending
 * transform, and adds it to a region. The visible part of the canvas is found first; without a
 * pending transform that is the whole answer. Otherwise either the record's corners or the
 * transformed tile bounds of each layer are clipped to it and converted to view pixels. Nothing
 * already in the region is removed, so a caller can collect the area before a change and the area
 * after it in the same region.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_render_services.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/region.h"

namespace {

constexpr int32_t kViewGridShift = 8;  // cells of 256 x 256 view pixels

// Reads points[0] unconditionally, so count must be at least 1.
RRect Bounding(const Vec2* points, int count) {
  RRect box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return box;
}

// Rectangles that do not meet come back with their edges crossed, so the result has to go through
// IsEmpty before it is used.
RRect Clip(RRect r, const RRect& limit) {
  return RRect{std::max(r.left, limit.left), std::max(r.top, limit.top), std::min(r.right, limit.right),
               std::min(r.bottom, limit.bottom)};
}

// Phrased as a negation so that a rectangle with a NaN edge also counts as empty.
bool IsEmpty(const RRect& r) { return !(r.left < r.right && r.top < r.bottom); }

RRect Grown(const RRect& r, float dx, float dy) { return RRect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
RRect Rounded(const RRect& r) {
  return RRect{std::nearbyint(r.left), std::nearbyint(r.top), std::nearbyint(r.right), std::nearbyint(r.bottom)};
}

RRect Zoomed(const RRect& r, float zoom) {
  return RRect{r.left * zoom, r.top * zoom, r.right * zoom, r.bottom * zoom};
}

}  // namespace

ResultCode CLayerManager::AddLayerViewRegion(CRegion* region, int32_t index, CLayerRenderServices* renderer) {
  if (region == nullptr) return kResultBadParameter;
  const int32_t count = layers_.count;
  if (count == 0 || canvas_ == nullptr) return kResultSuccess;
  int32_t first = 0;
  int32_t last = count - 1;
  // Only -1 means all layers. Other values are pulled into the list: index 12 in a list of 5
  // becomes 4.
  if (index != -1) {
    index = std::clamp(index, 0, count - 1);
    first = last = index;
    const CLayerBase* named = layers_.data[index];
    if (named != nullptr && IsGroupOpening(named->layerType)) {
      // Walks down to the closing marker whose groupIndex names this opening, so the closing
      // markers of nested groups are passed by. A group without one is reported as invalid.
      int32_t i = index - 1;
      for (; i >= 0; --i) {
        const CLayerBase* layer = layers_.data[i];
        if (layer == nullptr) return kResultInvalidObject;
        if (layer->layerType == kLayerTypeGroupEnd && layer->groupIndex == index) break;
      }
      if (i < 0) return kResultInvalidObject;
      first = i;
    }
  }

  const float width = static_cast<float>(canvas_->GetCanvasWidth());
  const float height = static_cast<float>(canvas_->GetCanvasHeight());
  const float zoom = canvas_->GetViewZoom();
  const Rect view = canvas_->GetViewArea();
  Vec2 corners[4] = {{static_cast<float>(view.left), static_cast<float>(view.top)},
                     {static_cast<float>(view.right), static_cast<float>(view.top)},
                     {static_cast<float>(view.right), static_cast<float>(view.bottom)},
                     {static_cast<float>(view.left), static_cast<float>(view.bottom)}};
  // All four corners are converted, so that the box around them still holds the whole view should
  // the conversion turn it.
  for (Vec2& corner : corners) canvas_->ViewToCanvasPoint(&corner);
  const RRect visible = Clip(Bounding(corners, 4), RRect{0.0f, 0.0f, width, height});
  if (IsEmpty(visible)) return kResultSuccess;

  // A canvas rectangle as the view rectangle that shows it, within the view.
  auto toView = [&](const RRect& r) {
    return ClipRectToRect(canvas_->ZoomedCanvasRectToView(Zoomed(r, zoom)), view);
  };
  auto add = [&](const Rect& r) -> ResultCode {
    if (r.right <= r.left || r.bottom <= r.top) return kResultSuccess;
    // The first rectangle is appended directly; later ones go through AddRect.
    return region->IsEmpty() ? region->AppendRect(r) : region->AddRect(r);
  };

  const CPendingLayerTransform* pending = renderer != nullptr ? renderer->GetPendingTransform() : nullptr;
  if (pending == nullptr || pending->layerIndex == -2) return add(toView(Grown(Rounded(visible), 1.0f, 1.0f)));

  const TransformRecord& record = pending->record;
  // In these two modes the record's corners already give the target area in canvas coordinates, so
  // the layers need not be visited.
  if (record.mode == kTransformModeBilinear || record.mode == kTransformModePerspective) {
    const RRect box = Clip(Bounding(record.corners, 4), visible);
    if (IsEmpty(box)) return kResultSuccess;
    return add(toView(Grown(Rounded(box), 2.0f, 2.0f)));
  }

  // The minus sign undoes the negation made in SetRecordFromTransformState.
  const float r = record.rotation * -6.2831855f;
  const float cs = std::cos(r);
  const float sn = std::sin(r);
  const float sx = record.scaleX;
  const float sy = record.scaleY;
  const float cx = width / 2.0f;
  const float cy = height / 2.0f;
  // The grid starts at view coordinate 0 and reaches past the right edge: a right of 1920 gives 7
  // + 1 = 8 columns. Negative edges count as 0, so there is at least one cell.
  const int32_t columns = (std::max(view.right, 0) >> kViewGridShift) + 1;
  const int32_t rows = (std::max(view.bottom, 0) >> kViewGridShift) + 1;
  std::vector<Rect> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows), Rect{0, 0, 0, 0});
  for (int32_t i = first; i <= last; ++i) {
    CLayerBase* layer = layers_.data[i];
    if (layer == nullptr || !IsPaintBearing(layer->layerType)) continue;
    CLayer* paint = AsPaintLayer(layer);
    if (paint == nullptr) continue;
    const Rect tiles = paint->cells.GetTileBounds();
    const float halfW = static_cast<float>(layer->GetWidth()) / 2.0f;
    const float halfH = static_cast<float>(layer->GetHeight()) / 2.0f;
    // Two cells are added on each side before the transform, so this border grows with the scale.
    Vec2 points[4] = {{static_cast<float>(tiles.left - 2), static_cast<float>(tiles.top - 2)},
                      {static_cast<float>(tiles.right + 2), static_cast<float>(tiles.top - 2)},
                      {static_cast<float>(tiles.right + 2), static_cast<float>(tiles.bottom + 2)},
                      {static_cast<float>(tiles.left - 2), static_cast<float>(tiles.bottom + 2)}};
    for (Vec2& p : points) {
      // The order is fixed: centre on the layer, mirror, scale, rotate, then add the offset and
      // the canvas centre. With layer and canvas 1000 wide, scale 2, no rotation and offsetX 200,
      // x 400 becomes -100, then -200, then 500.
      float qx = p.x - halfW;
      float qy = p.y - halfH;
      if (record.mirrorHorizontal != 0) qx = -qx;
      if (record.mirrorVertical != 0) qy = -qy;
      const float u = qx * sx;
      const float v = qy * sy;
      p = Vec2{u * cs - v * sn + record.offsetX + cx, v * cs + u * sn + record.offsetY + cy};
    }
    RRect box = Clip(Bounding(points, 4), visible);
    if (IsEmpty(box)) continue;
    // The margin covers one view pixel and one scaled source cell, measured in canvas units, plus
    // 1. Zoom 0.25 and scale 1 give 4 + 1 + 1 = 6.
    const float gx = std::nearbyint(1.0f / zoom + 1.0f / sx) + 1.0f;
    const float gy = std::nearbyint(1.0f / zoom + 1.0f / sy) + 1.0f;
    const Rect shown = toView(Grown(box, gx, gy));
    if (shown.right <= shown.left || shown.bottom <= shown.top) continue;
    // Each grid cell keeps the union of the pieces that fall into it.
    for (int32_t gy0 = 0; gy0 < rows; ++gy0) {
      for (int32_t gx0 = 0; gx0 < columns; ++gx0) {
        const Rect cell{gx0 << kViewGridShift, gy0 << kViewGridShift, (gx0 + 1) << kViewGridShift,
                        (gy0 + 1) << kViewGridShift};
        const Rect piece = ClipRectToRect(shown, cell);
        if (piece.right <= piece.left || piece.bottom <= piece.top) continue;
        Rect& kept = cells[static_cast<size_t>(gy0) * static_cast<size_t>(columns) + static_cast<size_t>(gx0)];
        // An empty entry is replaced and not joined, as a union with its zeros would stretch the
        // piece to the view's origin.
        if (kept.right <= kept.left || kept.bottom <= kept.top) {
          kept = piece;
        } else {
          kept = Rect{std::min(kept.left, piece.left), std::min(kept.top, piece.top),
                      std::max(kept.right, piece.right), std::max(kept.bottom, piece.bottom)};
        }
      }
    }
  }
  // Cells that no layer touched are still empty, and add drops them.
  for (const Rect& kept : cells) {
    const ResultCode added = add(kept);
    if (added != kResultSuccess) return added;
  }
  return kResultSuccess;
}
