// The selection brush: soft round dabs of masked amount gathered in the
// current layer's stroke buffer while the stroke lasts, merged into the mask
// by the combine when it ends. With replace the stroke starts from a cleared
// selection; the pen's eraser end subtracts.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/selection/selection_shapes_internal.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// A layer named by the operation wins over the canvas's current one. The result can be null, which
// callers check before touching cells.
CLayer* StrokeLayer(CCanvas* canvas, CanvasOpRecord* target) {
  if (target != nullptr && target->layer != nullptr) return target->layer;
  return AsPaintLayer(canvas->GetCurrentLayer());
}

// The stroke buffer's value of a cell in a 16-bit transit tile.
inline uint16_t* TransitValue(CTransitTile* tile, int32_t x, int32_t y) {
  // The coordinates are canvas cells. The mask reduces them to a position inside the tile, so the
  // tile passed in must be the one that covers x and y, and its pixels must be present.
  return reinterpret_cast<uint16_t*>(tile->GetPixels()) + (y & kTileMask) * kTileSize + (x & kTileMask);
}

// An empty rectangle adds nothing. Without the two early returns an empty one at 0,0 would stretch
// the union to the canvas origin.
Rect UnionOf(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

ResultCode CSelectionTool::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  // Starting both states at the same point gives the first step no length and makes the first
  // averaged pressure the pen's own.
  previousState.point = currentState.point;
  if (canvas == nullptr) return kResultSuccess;
  if (CLayer* layer = StrokeLayer(canvas, target)) {
    CPaintCellMap* cells = layer->GetCells();
    if (cells->IsTransitPresent() == 0) cells->SetTransitFormat(0);
    cells->SetTransitStrength(blendOpacity);
  }
  // The clearing below happens once per stroke, by the tool itself, and only for replace. The
  // other combines need the old mask when the stroke ends.
  if (IsSymmetryCopy() != 0 || canvas->GetModeWord() == 1 || combine != kCombineReplace) return kResultSuccess;
  // With replace the stroke's coverage is the whole new selection.
  if (canvas->viewWidget != nullptr) canvas->viewWidget->InvalidateFrame(0);
  CImNav16 mask(canvas->selectionMask);
  if (canvas->selectionMask == nullptr || mask.IsValid() == 0) return kResultOutOfMemory;
  vCArray<uint8_t> flags;
  CellSnapshots snapshots(canvas, 0, &flags, mask.GetWidth());
  for (int32_t y = 0; y < mask.GetHeight(); ++y) {
    uint16_t* row = mask.GetRow(y);
    for (int32_t x = 0; x < mask.GetWidth(); ++x) {
      // The high byte holds the masked amount and the low byte is kept, so 0xC012 becomes 0x0012.
      // Cells already at zero are skipped and cost no snapshot. BeforeChange has to precede the
      // write, or the snapshot would hold the cleared value.
      if ((row[x] >> 8) == 0) continue;
      snapshots.BeforeChange(x, y);
      row[x] &= 0x00FFu;
    }
  }
  return kResultSuccess;
}

// Lays one round dab at the current point into the stroke buffer, leaving the selection mask alone
// until StrokeEnd. Coverage builds up from dab to dab, and the changed cells are gathered in a
// rectangle that decides what is redrawn. A dab off the canvas, or one that changes no cell,
// succeeds with changed at 0.
ResultCode CSelectionTool::LayBrushDab(int32_t* changed) {
  *changed = 0;
  // The mean of the last two pressures softens sudden jumps. It sets both the size and the
  // strength of the dab, so StrokeContinue must not move the previous state on before this runs.
  const float p = (currentState.point.pressure + previousState.point.pressure) / 2.0f;
  StrokeSample sample = currentState.point;
  sample.pressure = std::clamp(p, 0.0f, 1.0f);
  const float r = GetSizeInPixels(&sample) / 2.0f;
  float strength = p * 40000.0f;
  // Below three pixels a brush fades instead of only shrinking: a diameter of 1.5 halves the
  // strength.
  if (lastBrushDiameter < 3.0f) strength *= lastBrushDiameter / 3.0f;

  const float x = currentState.point.x;
  const float y = currentState.point.y;
  // The four sides are clipped to the canvas, and right and bottom are inclusive. That is why the
  // snapshot region below adds one to each.
  const int32_t left = std::max(static_cast<int32_t>(std::nearbyint(x - r)), 0);
  const int32_t right = std::min(static_cast<int32_t>(std::nearbyint(x + r)), canvas->width - 1);
  const int32_t top = std::max(static_cast<int32_t>(std::nearbyint(y - r)), 0);
  const int32_t bottom = std::min(static_cast<int32_t>(std::nearbyint(y + r)), canvas->height - 1);
  if (left > right || top > bottom) return kResultSuccess;
  CLayer* layer = StrokeLayer(canvas, nullptr);
  if (layer == nullptr) return kResultSuccess;
  CPaintCellMap* cells = layer->GetCells();
  // The walk keeps a paged-out layer in while the dab is laid.
  CPaintCellNav resident(cells);
  if (resident.IsValid() == 0) return kResultOutOfMemory;
  const Rect bounds = cells->GetBounds();
  // Taken before the first cell is written, and for the whole box of the dab. StrokeEnd takes no
  // snapshots of its own and depends on this one.
  canvas->SnapshotRegion(Rect{left, top, right + 1, bottom + 1});

  const float h = effectiveHardness;
  // Hardness 0 gives 0, 0.5 gives 1.2 and 1 gives 4. The larger the result, the wider the dab's
  // full-strength core.
  const float o = h / ((1.0f - h) * 1.3333333f + 1.0f) * 4.0f;
  const int32_t columns = cells->GetTileColumns();
  // Starts inside out, so the first changed cell sets all four sides and the rectangle stays empty
  // if none changes.
  Rect touched{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t cy = top; cy <= std::min(bottom, bounds.bottom - 1); ++cy) {
    const float w = (y - static_cast<float>(cy)) / r;
    for (int32_t cx = left; cx <= std::min(right, bounds.right - 1); ++cx) {
      const float u = (x - static_cast<float>(cx)) / r;
      // The squared distance in radii is rescaled so that the rim lands on 10000 and the edge of
      // the core on 0. At hardness 1 the core ends where the squared distance is 0.8, about 0.89
      // of the radius. Negative indexes lie inside the core and take full strength without a table
      // read.
      const int32_t i = static_cast<int32_t>(std::nearbyint(((u * u + w * w) * (o + 1.0f) - o) * 10000.0f));
      if (i >= kSoftFalloffEntries) continue;
      const float f = i < 0 ? 1.0f : SoftFalloffTable[i];
      const uint32_t amount = static_cast<uint32_t>(std::max(0.0f, std::nearbyint(f * strength)));
      if (amount == 0) continue;
      // Stroke-buffer tiles are made only where the dab reaches.
      CTransitTile* tile = cells->GetTransitTileLocked(TileIndexOf(cx, cy, columns), 0);
      if (tile == nullptr || tile->GetPixels() == nullptr) continue;
      uint16_t* value = TransitValue(tile, cx, cy);
      const uint32_t v = *value;
      // Each dab fills a share of what is left up to 65535, so overlaps never overflow. With an
      // amount of 40000, an empty cell goes to 39999 and a second equal dab brings it to 55584.
      const uint32_t next = std::min<uint32_t>(65535, v + (((65535 - v) * amount) >> 16));
      if (next == v) continue;
      *value = static_cast<uint16_t>(next);
      touched.left = std::min(touched.left, cx);
      touched.top = std::min(touched.top, cy);
      touched.right = std::max(touched.right, cx + 1);
      touched.bottom = std::max(touched.bottom, cy + 1);
    }
  }
  if (touched.IsEmpty()) return kResultSuccess;
  *changed = 1;
  canvas->SetSelectionFlag(1);
  // What the overlay shows of the stroke is redrawn, and the outline's
  // rectangle grows over it.
  Vec2 corners[4] = {{static_cast<float>(touched.left), static_cast<float>(touched.top)},
                     {static_cast<float>(touched.right), static_cast<float>(touched.top)},
                     {static_cast<float>(touched.left), static_cast<float>(touched.bottom)},
                     {static_cast<float>(touched.right), static_cast<float>(touched.bottom)}};
  // All four corners are mapped and their extremes taken, because two opposite corners would not
  // bound the area if the view turns the canvas.
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (Vec2& c : corners) {
    canvas->CanvasToView(&c);
    minX = std::min(minX, c.x);
    minY = std::min(minY, c.y);
    maxX = std::max(maxX, c.x);
    maxY = std::max(maxY, c.y);
  }
  const Rect shown{static_cast<int32_t>(std::nearbyint(minX)), static_cast<int32_t>(std::nearbyint(minY)),
                   static_cast<int32_t>(std::nearbyint(maxX)) + 1, static_cast<int32_t>(std::nearbyint(maxY)) + 1};
  if (canvas->viewWidget != nullptr) canvas->viewWidget->InvalidateRect(shown, 0);
  if (CSelectionBackdrop* backdrop = GetCanvasViewHost()->GetSelectionBackdrop()) {
    // The outline rectangle is kept in view pixels and only grows here, so it covers the earlier
    // dabs of the stroke too.
    backdrop->outlineRect = UnionOf(backdrop->outlineRect, shown);
    backdrop->outlineValid = 1;
  }
  return kResultSuccess;
}

// Lays one dab at the current point. It returns handled whenever the dab went through, even if no
// cell changed, and plain success when there is no canvas or the mode word is 1. The previous
// point moves on only after a successful dab.
ResultCode CSelectionTool::StrokeContinue(CanvasOpRecord* /*target*/, Rect* /*rect*/) {
  const float distance =
      std::hypot(currentState.point.x - previousState.point.x, currentState.point.y - previousState.point.y);
  if (canvas == nullptr || canvas->GetModeWord() == 1) return kResultSuccess;
  ApplyPressureModulation();
  int32_t changed = 0;
  const ResultCode laid = LayBrushDab(&changed);
  if (laid != kResultSuccess) return laid;
  strokeLength += distance;
  previousState.point = currentState.point;
  return kResultHandled;
}

// Lays the last dab, then merges the stroke buffer into the mask. Symmetry copies stop after their
// dab, so the merge runs once, for the tool itself. If the last dab failed, the merge is skipped,
// but the buffer is still freed and the failure is returned.
ResultCode CSelectionTool::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  const ResultCode laid = StrokeContinue(target, rect);
  if (rect != nullptr) *rect = Rect{};
  if (IsSymmetryCopy() != 0 || canvas == nullptr || canvas->GetModeWord() == 1) return kResultSuccess;
  if (laid == kResultSuccess) return laid;
  CLayer* layer = StrokeLayer(canvas, target);
  if (layer == nullptr) return laid;
  CPaintCellMap* cells = layer->GetCells();
  if (laid == kResultHandled) {
    CPaintCellNav resident(cells);
    CImNav16 mask(canvas->selectionMask);
    if (resident.IsValid() == 0 || canvas->selectionMask == nullptr || mask.IsValid() == 0) return kResultOutOfMemory;
    Rect stroke;
    cells->GetTransitBounds(&stroke);
    Rect region = UnionOf(stroke, GetSelectionMaskBounds(canvas, 0));
    if (region.IsEmpty()) region = Rect{0, 0, canvas->width, canvas->height};
    // Clipped to both the mask and the cell map, since the loop indexes a mask row and a tile for
    // the same coordinates.
    region = ClipRectToRect(region, Rect{0, 0, std::min(mask.GetWidth(), cells->GetBounds().right),
                                         std::min(mask.GetHeight(), cells->GetBounds().bottom)});
    // Opacity becomes a factor of 256, which scales the 16-bit stroke value to 8 bits after the
    // shift. A full cell of 65535 gives 255 at opacity 1 and 127 at 0.5. Products below 65536
    // would shift to 0 and are skipped.
    const uint32_t strength = static_cast<uint32_t>(std::max(0.0, std::nearbyint(blendOpacity * 256.0)));
    const int32_t columns = cells->GetTileColumns();
    // The dabs' snapshots already hold every cell a stroke can change.
    for (int32_t y = region.top; y < region.bottom; ++y) {
      uint16_t* row = mask.GetRow(y);
      for (int32_t x = region.left; x < region.right; ++x) {
        CTransitTile* tile = cells->GetTransitTileLocked(TileIndexOf(x, y, columns), 1);
        if (tile == nullptr || tile->GetPixels() == nullptr) continue;
        const uint32_t e = *TransitValue(tile, x, y) * strength;
        if (e < 65536) continue;
        const int32_t v = static_cast<int32_t>(e >> 16);
        int32_t f = row[x] >> 8;
        if (combine == kCombineIntersect)
          f = f + v * ((255 - f) * f) / 65025;
        else
          f = CombineMaskValue(v, f);
        row[x] = static_cast<uint16_t>((std::clamp(f, 0, 255) << 8) | (row[x] & 0xFFu));
      }
    }
  }
  // The mask now holds the stroke. Dabs left in the buffer would be merged again by the next
  // stroke.
  cells->FreeTransitTiles();
  if (canvas->GetModeWord() == 0) {
    const ResultCode drawn = RenderSelectionMaskToView(canvas, GetCanvasViewHost()->GetSelectionBackdrop());
    if (drawn != kResultSuccess) return drawn;
  }
  return laid;
}
