// The stencil masks and edge snapping: the paint mask (the low byte of the
// canvas's 16-bit mask, in cells) and the edge mask (a byte a pixel of the
// view) rebuilt over the areas a change touches, the paint held back under
// partly covered cells merged into the layer, and the pen led along the
// outside of the edge stencils.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

// Rotations are kept in whole turns; 0.25 times this is a right angle in radians.
constexpr double kTwoPi = 6.283185307179586;

// The mode that masks and has an edge passes both tests, so a change to such a stencil has to
// refresh both masks.
bool TakesPaint(const CFrisketWidget* w) { return w->Mode == kStencilMask || w->Mode == kStencilMaskAndEdge; }
bool TakesEdge(const CFrisketWidget* w) { return w->Mode == kStencilMaskAndEdge || w->Mode == kStencilEdge; }

// An intersection with nothing in it becomes the zero rectangle, so callers need to test just
// IsEmpty.
Rect Intersect(const Rect& a, const Rect& b) {
  const Rect r = ClipRectToRect(a, b);
  return r.IsEmpty() ? Rect{} : r;
}

Rect Offset(const Rect& r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool Overlaps(const Rect& a, const Rect& b) { return !Intersect(a, b).IsEmpty(); }

// The new rectangle and the parts of the old one it leaves, each clipped.
int32_t Pieces(const Rect& oldRect, const Rect& newRect, const Rect& limit, Rect out[5]) {
  // No cell lies in two pieces, and five places are enough: the new rectangle and up to four
  // strips of the old one. With columns 0 to 100 before and 50 to 150 after, on the same rows, the
  // pieces are 50 to 150 and the strip 0 to 50.
  int32_t count = 0;
  Rect parts[4];
  const int32_t left = SubtractRect(oldRect, newRect, parts);
  const Rect n = Intersect(newRect, limit);
  if (!n.IsEmpty()) out[count++] = n;
  for (int32_t i = 0; i < left; ++i) {
    const Rect p = Intersect(parts[i], limit);
    if (!p.IsEmpty()) out[count++] = p;
  }
  return count;
}

}  // namespace

// The manager owns the image. The pointer holds until a call finds the host widget at another
// size, which destroys the image and makes a new one, so don't keep it across calls.
CImage8* CTN3FrisketManager::EdgeMask() {
  if (hostWidget_ == nullptr) return nullptr;
  const int32_t w = hostWidget_->GetWidth();
  const int32_t h = hostWidget_->GetHeight();
  if (w <= 0 || h <= 0) return nullptr;
  if (edgeMask_ != nullptr && edgeMask_->GetWidth() == w && edgeMask_->GetHeight() == h && edgeMask_->HasPixels() != 0)
    return edgeMask_;
  if (edgeMask_ != nullptr) edgeMask_->destroy(1);
  edgeMask_ = new CImage8(w, h);
  if (edgeMask_ != nullptr && edgeMask_->HasPixels() == 0) {
    edgeMask_->destroy(1);
    edgeMask_ = nullptr;
  }
  return edgeMask_;
}

// ---- rebuilding ----

ResultCode CTN3FrisketManager::UpdatePaintMask(const Rect& oldRect, const Rect& newRect) {
  // The merge has to come first: it weighs the held paint by the mask and the stencil flag as they
  // were while that paint was laid down, and both are changed below.
  ResultCode code = MergeBufferLayer();
  if (code != kResultSuccess) return code;
  CCanvas* canvas = currentCanvas_;
  if (canvas == nullptr || canvas->selectionMask == nullptr) return kResultSuccess;
  CImNav16 mask(canvas->selectionMask);
  if (mask.IsValid() == 0) return kResultOutOfMemory;
  const Rect bounds{0, 0, mask.GetWidth(), mask.GetHeight()};
  // The flag speaks for the whole canvas, not for the two rectangles, so it is cleared here and
  // found again from the full list of stencils.
  canvas->stencilFlag = 0;
  // The stencils' own view pictures serve as their coverage while the view
  // shows the canvas cell for pixel, unturned and unmirrored, and no script
  // plays it back larger than it was recorded.
  const float scale = GetToolDocumentServices()->GetPlaybackAdjustedScale(canvas);
  const bool playsLarger = GetToolDocumentServices()->GetScriptState(canvas) == 3 && scale > 1.0f;
  const bool direct = canvas->rotation == 0.0f && canvas->zoom == 1.0f && canvas->flipX == 0 &&
                      canvas->flipY == 0 && !playsLarger;
  const Point origin{canvas->viewRect.left, canvas->viewRect.top};
  // A stencil's view picture holds all of it only where its box on the view
  // was not cut at the view's edge, and a ruler's face is not its coverage.
  const auto copies = [&](const CFrisketWidget* w) {
    if (!direct || w->kind != kStencilBitmap || w->GetImage() == nullptr) return false;
    // Taking the view's origin from a frame gives canvas cells while the view is direct: with the
    // origin at 100, a frame that starts at 130 starts at cell 30.
    const Rect onCanvas = Offset(w->GetFrame(), -origin.x, -origin.y);
    const Rect needed = w->GetCanvasBounds();
    // The clipped rectangle equals the needed one just when the frame contains all of it; a
    // stencil cut at the view's edge therefore goes through RenderMask.
    return ClipRectToRect(needed, onCanvas) == needed;
  };
  for (int32_t i = 0; i < stencils_.count; ++i) {
    const CFrisketWidget* w = stencils_.data[i];
    if (!TakesPaint(w) || w->IsVisible() == 0 || IsCurrent(w) == 0) continue;
    // The area tested is the one the chosen source will fill, so the flag agrees with what is
    // drawn below.
    const Rect area = copies(w) ? Offset(w->GetFrame(), -origin.x, -origin.y) : w->GetCanvasBounds();
    if (Overlaps(area, bounds)) {
      canvas->stencilFlag = 1;
      break;
    }
  }
  Rect pieces[5];
  const int32_t count = Pieces(oldRect, newRect, bounds, pieces);
  for (int32_t p = 0; p < count; ++p) {
    const Rect& r = pieces[p];
    for (int32_t y = r.top; y < r.bottom; ++y) {
      uint16_t* row = mask.GetRow(y);
      // Clearing takes the low byte alone. The high byte is a separate coverage, which
      // MergeBufferLayer joins with this one, and it must survive a stencil's change.
      for (int32_t x = r.left; x < r.right; ++x) row[x] &= 0xFF00u;
    }
    // A cleared piece has lost the coverage of all the stencils over it, so the whole list is
    // drawn again there, not just the one that changed.
    for (int32_t i = 0; i < stencils_.count; ++i) {
      CFrisketWidget* w = stencils_.data[i];
      if (!TakesPaint(w) || w->IsVisible() == 0 || IsCurrent(w) == 0) continue;
      if (!copies(w)) {
        code = w->RenderMask(canvas->selectionMask, r);
        if (code != kResultSuccess) return code;
        continue;
      }
      const Rect frame = w->GetFrame();
      const Rect part = Intersect(Offset(frame, -origin.x, -origin.y), r);
      if (part.IsEmpty()) continue;
      CImNav overlay(w->GetImage());
      if (overlay.IsValid() == 0) return kResultOutOfMemory;
      // These turn a canvas cell into a column and row of the picture. With the origin at 100 and
      // the frame at 130, dx is -30 and cell 30 reads column 0.
      const int32_t dx = origin.x - frame.left;
      const int32_t dy = origin.y - frame.top;
      for (int32_t y = part.top; y < part.bottom; ++y) {
        const int32_t oy = y + dy;
        // The picture's size is checked apart from the frame's, so a picture smaller than its
        // frame is not read past its end.
        if (oy < 0 || oy >= overlay.GetHeight()) continue;
        const CPixel* from = overlay.GetRow(oy);
        uint16_t* row = mask.GetRow(y);
        for (int32_t x = part.left; x < part.right; ++x) {
          const int32_t ox = x + dx;
          if (ox < 0 || ox >= overlay.GetWidth()) continue;
          const uint32_t a = from[ox] >> 24;
          // The larger coverage wins, so the order of the stencils in the list doesn't matter and
          // overlaps don't add up. A cell of 0x8040 under a coverage of 0x60 becomes 0x8060.
          if (a > (row[x] & 0xFFu)) row[x] = static_cast<uint16_t>((row[x] & 0xFF00u) | a);
        }
      }
    }
  }
  return kResultSuccess;
}

// Both rectangles are in view pixels, not canvas cells. The stencils' pictures are already in
// those pixels, so they are copied at any zoom or rotation. No paint is merged here, because the
// held paint is weighed by the canvas's mask and not by this one.
ResultCode CTN3FrisketManager::UpdateEdgeMask(const Rect& oldRect, const Rect& newRect) {
  CCanvas* canvas = currentCanvas_;
  if (canvas == nullptr) return kResultSuccess;
  // The flag is cleared before the image is asked for, so a view without an edge mask also reports
  // no edge.
  canvas->edgeFlag = 0;
  CImage8* image = EdgeMask();
  if (image == nullptr) return kResultSuccess;
  CImNav8 mask(image);
  if (mask.IsValid() == 0) return kResultOutOfMemory;
  const Rect bounds{0, 0, mask.GetWidth(), mask.GetHeight()};
  for (int32_t i = 0; i < stencils_.count; ++i) {
    const CFrisketWidget* w = stencils_.data[i];
    if (TakesEdge(w) && w->IsVisible() != 0 && IsCurrent(w) != 0 && Overlaps(w->GetFrame(), bounds)) {
      canvas->edgeFlag = 1;
      break;
    }
  }
  Rect pieces[5];
  const int32_t count = Pieces(oldRect, newRect, bounds, pieces);
  for (int32_t p = 0; p < count; ++p) {
    const Rect& r = pieces[p];
    // The piece is emptied first because the copying below can raise a value but never lower it; a
    // stencil that moved away would otherwise leave its edge behind.
    for (int32_t y = r.top; y < r.bottom; ++y) std::fill(mask.GetRow(y) + r.left, mask.GetRow(y) + r.right, 0);
    for (int32_t i = 0; i < stencils_.count; ++i) {
      CFrisketWidget* w = stencils_.data[i];
      if (!TakesEdge(w) || w->IsVisible() == 0 || IsCurrent(w) == 0 || w->GetImage() == nullptr) continue;
      const Rect frame = w->GetFrame();
      const Rect part = Intersect(frame, r);
      if (part.IsEmpty()) continue;
      CImNav overlay(w->GetImage());
      if (overlay.IsValid() == 0) return kResultOutOfMemory;
      for (int32_t y = part.top; y < part.bottom; ++y) {
        const int32_t oy = y - frame.top;
        // The part lies inside the frame, so oy can't be negative, and once it is past the
        // picture's last row the later rows are too.
        if (oy >= overlay.GetHeight()) break;
        const CPixel* from = overlay.GetRow(oy);
        uint8_t* row = mask.GetRow(y);
        for (int32_t x = part.left; x < part.right; ++x) {
          const int32_t ox = x - frame.left;
          if (ox >= overlay.GetWidth()) break;
          const uint8_t a = static_cast<uint8_t>(from[ox] >> 24);
          if (a > row[x]) row[x] = a;
        }
      }
    }
  }
  return kResultSuccess;
}

// For a stencil whose place has not changed: the same rectangle serves as old and new, so no strip
// is left over. After a move call the update methods with the bounds from before. A mask that the
// stencil's present mode doesn't feed is left untouched, so this alone does not clear it after a
// change of mode.
ResultCode CTN3FrisketManager::RefreshStencilMasks(CFrisketWidget* widget) {
  if (widget == nullptr) return kResultBadParameter;
  ResultCode code = kResultSuccess;
  if (TakesEdge(widget)) code = UpdateEdgeMask(widget->GetFrame(), widget->GetFrame());
  if (code == kResultSuccess && TakesPaint(widget)) {
    const Rect bounds = widget->GetCanvasBounds();
    code = UpdatePaintMask(bounds, bounds);
  }
  return code;
}

// Starts both masks from nothing, which also removes coverage whose old bounds nobody remembers.
// The first failure of a mask update ends the work and is returned, with the remaining areas still
// empty.
ResultCode CTN3FrisketManager::RebuildAllMasks() {
  CCanvas* canvas = currentCanvas_;
  if (canvas == nullptr) return kResultSuccess;
  if (canvas->selectionMask != nullptr) {
    CImNav16 mask(canvas->selectionMask);
    for (int32_t y = 0; y < mask.GetHeight(); ++y) {
      uint16_t* row = mask.GetRow(y);
      for (int32_t x = 0; x < mask.GetWidth(); ++x) row[x] &= 0xFF00u;
    }
  }
  if (CImage8* edges = EdgeMask()) edges->ClearPixels();
  canvas->stencilFlag = 0;
  canvas->edgeFlag = 0;
  ResultCode code = kResultSuccess;
  // The current document's stencils are brought up to date in a pass of their own, ahead of the
  // masks: rebuilding one stencil's area also reads the frames and pictures of those that overlap
  // it.
  for (int32_t i = 0; i < stencils_.count && code == kResultSuccess; ++i) {
    CFrisketWidget* w = stencils_.data[i];
    if (IsCurrent(w) == 0) continue;
    w->fastPreview = 0;
    w->dirty = 1;
    (void)w->UpdateOutline(0);
  }
  // Hidden stencils are not left out here; the update skips them when it draws, so their areas
  // just stay empty unless another stencil covers them.
  for (int32_t i = 0; i < stencils_.count && code == kResultSuccess; ++i) {
    CFrisketWidget* w = stencils_.data[i];
    if (IsCurrent(w) != 0 && TakesEdge(w)) code = UpdateEdgeMask(w->GetFrame(), w->GetFrame());
  }
  for (int32_t i = 0; i < stencils_.count && code == kResultSuccess; ++i) {
    CFrisketWidget* w = stencils_.data[i];
    if (IsCurrent(w) == 0 || !TakesPaint(w)) continue;
    const Rect bounds = w->GetCanvasBounds();
    code = UpdatePaintMask(bounds, bounds);
  }
  return code;
}

// ---- the paint held back ----

ResultCode CTN3FrisketManager::MergeBufferLayer() {
  // Moves the paint held in the composite cache into the current paint layer, cell by cell, in the
  // strength the mask gives, then empties the cache. It returns success without doing anything
  // when there is no mask, no stencil or selection, or no matching paint layer.
  CCanvas* canvas = currentCanvas_;
  if (canvas == nullptr || canvas->selectionMask == nullptr) return kResultSuccess;
  if (canvas->stencilFlag == 0 && canvas->hasSelection == 0) return kResultSuccess;
  CLayerBase* current = canvas->GetCurrentLayer();
  CLayer* buffer = canvas->layerManager.GetCompositeCache();
  if (current == nullptr || current->layerType != kLayerTypePaint || buffer == nullptr) return kResultSuccess;
  CLayer* layer = AsPaintLayer(current);
  if (layer == nullptr) return kResultSuccess;
  CPaintCellMap& cells = layer->cells;
  CPaintCellMap& held = buffer->cells;
  // Tiles are paired by index alone, and an index means the same place in both maps only while
  // their bounds are equal.
  if (!(cells.GetBounds() == held.GetBounds())) return kResultSuccess;
  CImNav16 mask(canvas->selectionMask);
  if (mask.IsValid() == 0) return kResultOutOfMemory;
  // The navigator keeps the layer's tiles in memory while it lives.
  CPaintCellNav resident(&cells);
  if (resident.IsValid() == 0) return kResultOutOfMemory;
  const ResultCode code = [&]() -> ResultCode {
    const int32_t columns = cells.GetTileColumns();
    const int32_t tiles = std::min(cells.GetTileCount(), held.GetTileCount());
    for (int32_t index = 0; index < tiles; ++index) {
      CPaintCellMap::CPaintCellTile* from = held.GetTile(index, 1);
      // The layer's tile is asked for only where the cache has one, so places without held paint
      // are passed over.
      CPaintCellMap::CPaintCellTile* to = from != nullptr ? cells.GetTile(index, 1) : nullptr;
      if (from == nullptr || to == nullptr) continue;
      void* source = nullptr;
      void* target = nullptr;
      if (from->LockPixels(&source, nullptr) != kResultSuccess || source == nullptr) continue;
      if (to->LockPixels(&target, nullptr) != kResultSuccess || target == nullptr) {
        // The first lock has been taken by now and has to be given back before this tile is
        // skipped.
        from->UnlockPixels(nullptr);
        continue;
      }
      const auto* kept = static_cast<const CPaintCell*>(source);
      auto* painted = static_cast<CPaintCell*>(target);
      // Tiles are numbered row by row: with 3 columns, index 4 is column 1 of row 1, so its left
      // and top are both one tile size.
      const int32_t left = (index % columns) * kTileSize;
      const int32_t top = (index / columns) * kTileSize;
      // The mask may end inside the last tile of a row or column, so the loops stop at its size.
      const int32_t right = std::min(left + kTileSize, mask.GetWidth());
      const int32_t bottom = std::min(top + kTileSize, mask.GetHeight());
      for (int32_t y = top; y < bottom; ++y) {
        const uint16_t* row = mask.GetRow(y);
        for (int32_t x = left; x < right; ++x) {
          const uint32_t h = row[x] >> 8;
          const uint32_t s = row[x] & 0xFFu;
          // Joins the two coverages so that either one at 255 gives 255 and two zeros give 0. For
          // 128 and 128 it is 255 - (127 * 127) / 255 = 255 - 63 = 192.
          const uint32_t f = 255u - ((255u - h) * (255u - s)) / 255u;
          if (f == 0) continue;
          // The mask is addressed over the whole canvas but the cells within their tile, so the
          // tile's corner is taken off first.
          const int32_t at = (y - top) * kTileSize + (x - left);
          painted[at].Blend(kept[at], f);
        }
      }
      to->UnlockPixels(nullptr);
      from->UnlockPixels(nullptr);
    }
    return kResultSuccess;
  }();
  if (code != kResultSuccess) return code;
  // Held paint that stayed here would be blended in a second time by the next mask update.
  held.Clear();
  return kResultSuccess;
}

// ---- edge snapping ----

void CTN3FrisketManager::RefineEdgePoint(Vec2* pixel, const CImNav8& mask) const {
  // Takes a pixel by its whole-number corner and replaces it with a finer position, judged from
  // the four direct neighbours. A pixel off the mask, or one covered by 128 or more, is left as it
  // came.
  const int32_t x = static_cast<int32_t>(pixel->x);
  const int32_t y = static_cast<int32_t>(pixel->y);
  if (x < 0 || y < 0 || x >= mask.GetWidth() || y >= mask.GetHeight()) return;
  const int32_t d = mask.GetRow(y)[x];
  if (d >= 128) return;
  constexpr float k256 = 1.0f / 256.0f;
  constexpr float k128 = 1.0f / 128.0f;
  // a, b: the values before and after on the axis, -1 for none.
  const auto offset = [d, k256, k128](int32_t a, int32_t b) -> float {
    // No neighbour before, at the view's left or top border. With d = 64 and b = 0 the result is
    // 0.5 + 64/256 = 0.75, drawn toward the emptier side.
    if (a < 0) {
      if (b < 0) return 0.5f;
      if (b < d) return 0.5f + static_cast<float>(d - b) * k256;
      return b - d > 128 ? 1.0f - static_cast<float>(b - d - 128) * k256 : 0.5f;
    }
    // More coverage before than here. With a = 255, d = 64 and b = 0, u is 63/256, about 0.25, and
    // the emptier side after it pulls the result on to about 0.62.
    if (a > d) {
      const float u = a - d > 128 ? static_cast<float>(a - d - 128) * k256 : 0.5f;
      if (b < 0) return u;
      if (b > d) return 0.5f;
      return u + static_cast<float>(d - b) * (1.0f - u) * k128;
    }
    // Coverage before is no greater than here. Since d is below 128, h stays above 0. With a = 32
    // and d = b = 64, h is 0.75 and the result 0.375; with a = d = 64 and b = 255 it is 1 -
    // 63/256, about 0.75.
    const float h = 1.0f - static_cast<float>(d - a) * k128;
    if (b < 0) return 0.5f * h;
    if (b < d) return 0.5f + static_cast<float>(a - b) * k128;
    return b - d > 128 ? h * (1.0f - static_cast<float>(b - d - 128) * k256) : 0.5f * h;
  };
  // A place off the mask answers -1, so that the view's border is not taken for an empty pixel,
  // which would be 0.
  const auto at = [&mask](int32_t cx, int32_t cy) -> int32_t {
    if (cx < 0 || cy < 0 || cx >= mask.GetWidth() || cy >= mask.GetHeight()) return -1;
    return mask.GetRow(cy)[cx];
  };
  const float ex = offset(at(x - 1, y), at(x + 1, y));
  const float ey = offset(at(x, y - 1), at(x, y + 1));
  *pixel = Vec2{static_cast<float>(x) + ex, static_cast<float>(y) + ey};
}

// The square of the distance in view pixels from a point on the ruler to its nearer long edge, or
// -1 when the point is not on the ruler or the stencil is not a ruler with an edge. Callers must
// test for a negative value before they compare. With bandTest nonzero the point must also lie
// between the ruler's ends.
float CTN3FrisketManager::RulerEdgeDistance(const CFrisketWidget* ruler, Vec2 p, int32_t bandTest) const {
  if (ruler == nullptr || !TakesEdge(ruler) || ruler->kind != kStencilRuler || currentCanvas_ == nullptr) return -1.0f;
  const Rect frame = ruler->GetFrame();
  if (p.x < frame.left || p.x > frame.right || p.y < frame.top || p.y > frame.bottom) return -1.0f;
  const double z = currentCanvas_->zoom > 0.0f ? currentCanvas_->zoom : 1.0f;
  const double s = ruler->Scale * z;
  // The band's breadth follows scale and zoom: at a scale of 0.5 and a zoom of 1 it is 32.5
  // pixels. The floors keep a very small ruler from shrinking to nothing.
  const double band = std::max(2.0, 65.0 * s);
  const double length = std::max(10.0, ruler->Len * s);
  // Loc is counted from the canvas's centre, so half the canvas is added before the change to view
  // pixels.
  const Vec2 q = CanvasToView(Vec2{ruler->Loc.x + static_cast<float>(currentCanvas_->width) / 2.0f,
                                   ruler->Loc.y + static_cast<float>(currentCanvas_->height) / 2.0f});
  const double angle = (static_cast<double>(ruler->Rot) + currentCanvas_->rotation) * kTwoPi;
  const double dx = p.x - q.x;
  const double dy = p.y - q.y;
  // Turns the point back by the ruler's angle, so u runs along the ruler and v across it. At a
  // quarter turn, a point 10 pixels below the centre gives u = 10 and v = 0.
  const double u = dx * std::cos(-angle) - dy * std::sin(-angle);
  const double v = dx * std::sin(-angle) + dy * std::cos(-angle);
  if (bandTest != 0 && std::fabs(u) > length / 2.0) return -1.0f;
  if (std::fabs(v) > band / 2.0) return -1.0f;
  // The nearer long edge, the point on it across from p.
  const double edge = v < 0.0 ? -band / 2.0 : band / 2.0;
  // With a band of 65 and v = 30 the edge is at 32.5 and the result is 6.25.
  return static_cast<float>((v - edge) * (v - edge));
}

// The point comes in and goes back in canvas coordinates, while the remembered snap point is in
// view pixels. The index keeps apart strokes drawn at the same time, such as those of a symmetry.
// SnapPointToStencilEdge continues from what is stored here, so this has to run first for an
// index.
void CTN3FrisketManager::BeginEdgeSnap(Vec2* point, int32_t index) {
  CCanvas* canvas = currentCanvas_;
  if (point == nullptr || index < 0 || canvas == nullptr || canvas->viewWidget == nullptr) return;
  // The mask is taken as it stands. EdgeMask() could replace it by one of another size and lose
  // the coverage needed here.
  CImage8* image = edgeMask_;
  if (image == nullptr || image->HasPixels() == 0) return;
  CImNav8 mask(image);
  if (mask.IsValid() == 0) return;
  Vec2 v = *point;
  canvas->CanvasToView(&v);
  // The half pixel is added on the way into view pixels and taken off again on the way back; the
  // two shifts must stay a pair.
  v = Vec2{v.x + 0.5f, v.y + 0.5f};
  // The list grows up to the index, so indices may begin in any order; the places between are
  // filled with zero points.
  while (snapPoints_.count <= index)
    if (snapPoints_.Add(Vec2{}) != kResultSuccess) return;
  snapPoints_.data[index] = v;
  const int32_t width = mask.GetWidth();
  const int32_t height = mask.GetHeight();
  // Written as a negated test so that a coordinate that is not a number also ends here, before it
  // is turned into an index.
  if (!(v.x >= 0.0f && v.y >= 0.0f && v.x < width && v.y < height)) return;
  const int32_t x0 = static_cast<int32_t>(v.x);
  const int32_t y0 = static_cast<int32_t>(v.y);
  // Less than half covered counts as outside the stencil: the pen stays where it is, and its own
  // position is already remembered.
  if (mask.GetRow(y0)[x0] < 128) return;

  // Of the rulers under the pen, the one whose long edge is nearest is the one to leave. Squares
  // are compared, which gives the same order as distances.
  const CFrisketWidget* ruler = nullptr;
  float nearest = 1.0e8f;
  for (int32_t i = 0; i < stencils_.count; ++i) {
    const CFrisketWidget* w = stencils_.data[i];
    if (w->kind != kStencilRuler || !TakesEdge(w) || IsCurrent(w) == 0) continue;
    const float d = RulerEdgeDistance(w, v, 1);
    if (d >= 0.0f && d < nearest) {
      nearest = d;
      ruler = w;
    }
  }

  bool found = false;
  double best = 0.0;
  Vec2 candidate;
  const auto consider = [&](int32_t px, int32_t py) {
    if (mask.GetRow(py)[px] >= 128) return;
    const Vec2 at{static_cast<float>(px), static_cast<float>(py)};
    // With bandTest 0 the ruler's length is not checked, so pixels in line with the ruler but past
    // its ends are refused as well, within its frame. The pen therefore leaves by a long side and
    // not by an end.
    if (ruler != nullptr && RulerEdgeDistance(ruler, at, 0) >= 0.0f) return;
    const double d = (static_cast<double>(v.x) - px) * (v.x - px) + (static_cast<double>(v.y) - py) * (v.y - py);
    if (!found || d < best) {
      found = true;
      best = d;
      candidate = at;
    }
  };
  // Searches square rings around the pen's pixel, from the inside out, until a ring lies wholly
  // outside the mask.
  for (int32_t k = 1;; ++k) {
    const int32_t left = x0 - k, right = x0 + k, top = y0 - k, bottom = y0 + k;
    if (left < 0 && top < 0 && right >= width && bottom >= height) break;
    const int32_t c0 = std::max(left, 0), c1 = std::min(right, width - 1);
    const int32_t r0 = std::max(top, 0), r1 = std::min(bottom, height - 1);
    // The top row and the left column, then the bottom row and the right column.
    if (top >= 0)
      for (int32_t x = c0; x <= c1; ++x) consider(x, top);
    if (left >= 0)
      for (int32_t y = r0; y <= r1; ++y) consider(left, y);
    if (bottom < height)
      for (int32_t x = c0; x <= c1; ++x) consider(x, bottom);
    if (right < width)
      for (int32_t y = r0; y <= r1; ++y) consider(right, y);
    // The first hit need not be the nearest: the corner of ring 3 is about 4.2 pixels away, a side
    // of ring 4 just 4. The search goes on until no later ring can be nearer; with a best square
    // of 10 it stops at ring 5, where 4 * 4 = 16 exceeds it.
    if (found && best < static_cast<double>(k - 1) * (k - 1)) break;
  }
  // When no free pixel exists the point goes far off the view. The next pen moves find it outside
  // the mask and add no points, so the stroke draws nothing.
  Vec2 snapped{-10000.0f, -10000.0f};
  if (found) {
    snapped = candidate;
    RefineEdgePoint(&snapped, mask);
  }
  snapPoints_.data[index] = snapped;
  Vec2 back{snapped.x - 0.5f, snapped.y - 0.5f};
  canvas->ViewToCanvas(&back);
  *point = back;
}

// Walks from the remembered snap point toward the pen, pixel by pixel over free pixels, and adds
// the points that lie beside a stencil to the list in canvas coordinates. Success with nothing
// added is a normal result.
ResultCode CTN3FrisketManager::SnapPointToStencilEdge(Vec2 point, vCArray<Vec2>* out, int32_t index) {
  CCanvas* canvas = currentCanvas_;
  if (out == nullptr || canvas == nullptr || canvas->viewWidget == nullptr || edgeMask_ == nullptr ||
      edgeMask_->HasPixels() == 0)
    return kResultSuccess;
  // An index that BeginEdgeSnap has not reached has no starting point. The tools' entry below
  // relies on this code to tell that case from the others.
  if (index < 0 || index >= snapPoints_.count) return kResultBadParameter;
  CImNav8 mask(edgeMask_);
  if (mask.IsValid() == 0) return kResultSuccess;
  const int32_t width = mask.GetWidth();
  const int32_t height = mask.GetHeight();
  const Vec2 s = snapPoints_.data[index];
  if (!(s.x >= 0.0f && s.y >= 0.0f && s.x < width && s.y < height)) return kResultSuccess;
  int32_t x = static_cast<int32_t>(s.x);
  int32_t y = static_cast<int32_t>(s.y);
  const auto toCanvas = [canvas](Vec2 view) {
    Vec2 p{view.x - 0.5f, view.y - 0.5f};
    canvas->ViewToCanvas(&p);
    return p;
  };
  if (mask.GetRow(y)[x] >= 128) {
    // The stencil moved over the pen: out to its edge again.
    Vec2 p = toCanvas(s);
    // The call also stores the new snap point, so the next move starts from the edge and not from
    // under the stencil.
    BeginEdgeSnap(&p, index);
    return out->Add(p);
  }
  Vec2 t = point;
  canvas->CanvasToView(&t);
  t = Vec2{t.x + 0.5f, t.y + 0.5f};
  const auto distance = [&t](Vec2 p) {
    return (static_cast<double>(t.x) - p.x) * (t.x - p.x) + (static_cast<double>(t.y) - p.y) * (t.y - p.y);
  };
  // The walk starts from the snap point's own distance, so a step that leads away from the pen is
  // never taken.
  double best = distance(s);
  int32_t appended = 0;
  bool touching = false;
  // Each step is strictly nearer the target, so the walk ends; the bound
  // only guards a mask that changes under it.
  for (int32_t steps = 0; steps < 1000000; ++steps) {
    touching = false;
    bool better = false;
    int32_t nextX = x, nextY = y;
    Vec2 nextPoint;
    for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
      for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
        if (nx == x && ny == y) continue;
        // A covered neighbour can't be entered, but it shows that the present pixel lies beside an
        // edge.
        if (mask.GetRow(ny)[nx] >= 128) {
          touching = true;
          continue;
        }
        Vec2 refined{static_cast<float>(nx), static_cast<float>(ny)};
        RefineEdgePoint(&refined, mask);
        const double d = distance(refined);
        // Strictly less, so that two pixels at equal distance can't send the walk back and forth.
        if (d < best) {
          best = d;
          better = true;
          nextX = nx;
          nextY = ny;
          nextPoint = refined;
        }
      }
    }
    // No free neighbour is nearer: the pen's pixel is reached, or a stencil stands in the way and
    // the point waits at the edge.
    if (!better) break;
    // Steps through open space leave no points and don't move the snap point; the remembered one
    // is thus the last that lay beside an edge.
    if (touching) {
      snapPoints_.data[index] = nextPoint;
      const ResultCode added = out->Add(toCanvas(nextPoint));
      if (added != kResultSuccess) return added;
      ++appended;
    }
    x = nextX;
    y = nextY;
  }
  // Nothing was added. Beside an edge the old snap point is repeated, which holds the pen there.
  // In the open, as from (10.5, 10.5) to (14.5, 10.5) with no stencil near, the pen's exact point
  // is passed on and becomes the new start.
  if (appended == 0) {
    if (touching) return out->Add(toCanvas(snapPoints_.data[index]));
    snapPoints_.data[index] = t;
    return out->Add(point);
  }
  return kResultSuccess;
}

// ---- the tools' way in ----

void CToolDocumentServices::BeginEdgeSnap(CCanvas* canvas, StrokeSample* sample, int32_t symmetryIndex) {
  // The edge mask belongs to the manager's current canvas, so a sample for another canvas is left
  // unchanged.
  CTN3FrisketManager* stencils = GetStencilManager();
  if (stencils == nullptr || sample == nullptr || canvas == nullptr || stencils->GetCurrentCanvas() != canvas) return;
  Vec2 p{sample->x, sample->y};
  stencils->BeginEdgeSnap(&p, symmetryIndex);
  sample->x = p.x;
  sample->y = p.y;
}

// Without a manager, or for another canvas, the sample itself is added, so the stroke goes on as
// if there were no stencils. The list must not be null.
ResultCode CToolDocumentServices::SnapPointToStencilEdge(CCanvas* canvas, const StrokeSample& sample,
                                                         vCArray<Vec2>* points, int32_t symmetryIndex) {
  CTN3FrisketManager* stencils = GetStencilManager();
  if (stencils == nullptr || canvas == nullptr || stencils->GetCurrentCanvas() != canvas)
    return points->Add(Vec2{sample.x, sample.y});
  const ResultCode code = stencils->SnapPointToStencilEdge(Vec2{sample.x, sample.y}, points, symmetryIndex);
  // A pen that began before the edge stencils were there has no snap point:
  // it goes straight on.
  if (code == kResultBadParameter && points->count == 0) return points->Add(Vec2{sample.x, sample.y});
  return code;
}
