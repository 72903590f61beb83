/*
 * Copies cells out of a map before an edit and afterwards blends them back by mask weight. The
 * snapshot must be taken before the edit, and the restore needs the top-left corner of that same
 * area as its origin, because snapshot cells are addressed from (0, 0). Missing tiles stand for
 * empty cells on both sides, so a tile is made only when a cell with content has to be written.
 */
#include "app/features/adjustments/adjustment_area.h"

#include <algorithm>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/tile_image.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Rectangles that do not overlap come out inverted, with right below left, which is why
// IsEmptyRect tests with <= and must run before any walk.
Rect Clip(Rect rect, const Rect& bounds) {
  rect.left = std::max(rect.left, bounds.left);
  rect.top = std::max(rect.top, bounds.top);
  rect.right = std::min(rect.right, bounds.right);
  rect.bottom = std::min(rect.bottom, bounds.bottom);
  return rect;
}

bool IsEmptyRect(const Rect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// The cell at (x, y) of the map, its tile made when missing and make is set;
// null in a missing tile.
CPaintCell* CellAt(CPaintCellMap* map, int32_t x, int32_t y, bool make) {
  CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(TileIndexOf(x, y, map->GetTileColumns()), make ? 0 : 1);
  if (tile == nullptr || tile->GetCells() == nullptr) return nullptr;
  return tile->GetCells() + (y & kTileMask) * kTileSize + (x & kTileMask);
}

}  // namespace

ResultCode TakeCellSnapshot(CPaintCellMap** snapshot, CPaintCellMap* cells, const Rect& area) {
  if (snapshot == nullptr || cells == nullptr || IsEmptyRect(area)) return kResultBadParameter;
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  if (*snapshot == nullptr) {
    *snapshot = new CPaintCellMap();
    if (*snapshot == nullptr) return kResultOutOfMemory;
  }
  ResultCode code = (*snapshot)->Resize(width, height);
  if (code != kResultSuccess) return code;
  (*snapshot)->Clear();
  // The area may reach past the map; the snapshot keeps the full size and its outer part stays
  // empty.
  const Rect rect = Clip(area, cells->GetBounds());
  if (IsEmptyRect(rect)) return kResultSuccess;
  CPaintCellNav source(cells, &rect);
  if (source.IsValid() == 0) return kResultOutOfMemory;
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    source.BeginRow(y - rect.top);
    for (int32_t x = rect.left; x < rect.right; ++x) {
      const CPaintCell* cell = source.Next();
      if (cell == nullptr || cell->IsEmpty() != 0) continue;
      // Offsets count from area, not from the clipped rect: with area.left at -10, map column 0 is
      // saved in column 10.
      CPaintCell* saved = CellAt(*snapshot, x - area.left, y - area.top, true);
      if (saved == nullptr) return kResultOutOfMemory;
      *saved = *cell;
    }
  }
  return kResultSuccess;
}

ResultCode RestoreUnselectedCells(CPaintCellMap* target, CPaintCellMap* snapshot, CImage16* mask, Rect rect,
                                  Point origin) {
  if (target == nullptr || snapshot == nullptr || mask == nullptr) return kResultSuccess;
  rect = Clip(rect, target->GetBounds());
  rect = Clip(rect, Rect{0, 0, mask->GetWidth(), mask->GetHeight()});
  const Rect saved = snapshot->GetBounds();
  // With origin.x 100 and a snapshot 50 wide, columns 100 to 149 remain, so the lookup below stays
  // inside the snapshot.
  rect = Clip(rect, Rect{origin.x, origin.y, origin.x + saved.right, origin.y + saved.bottom});
  if (IsEmptyRect(rect)) return kResultSuccess;
  CImNav16 coverage(mask);
  if (coverage.IsValid() == 0) return kResultOutOfMemory;
  // Neither navigator is read through; they keep both maps resident while CellAt hands out raw
  // pointers.
  CPaintCellNav targetGuard(target, &rect);
  CPaintCellNav savedGuard(snapshot, nullptr);
  if (targetGuard.IsValid() == 0 || savedGuard.IsValid() == 0) return kResultOutOfMemory;
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    const uint16_t* row = coverage.GetRow(y);
    for (int32_t x = rect.left; x < rect.right; ++x) {
      // The low byte is dropped: 0x80FF gives 128, and 0x00FF gives 0 and is skipped.
      const uint32_t m = static_cast<uint32_t>(row[x] >> 8);
      if (m == 0) continue;
      const CPaintCell* kept = CellAt(snapshot, x - origin.x, y - origin.y, false);
      const CPaintCell before = kept != nullptr ? *kept : CPaintCell{};
      CPaintCell* cell = CellAt(target, x, y, before.IsEmpty() == 0);
      if (cell == nullptr) {
        // Cells blended before this return stay blended.
        if (before.IsEmpty() == 0) return kResultOutOfMemory;
        continue;  // nothing there, nothing to put back
      }
      cell->Blend(before, m);
    }
  }
  return kResultSuccess;
}
