// A band's access to the layer's cells for the passes of the direct tools.
#include "app/tools/base/cell_pass.h"

#include <algorithm>

#include "app/canvas/canvas.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"

// Gives one band its tile look-ups, protection tests and change marks over the layer's cells. Find
// and Make share one remembered tile, so neighbouring accesses skip the map. A writing pass asks
// KeepsOut first, changes the cell Make gave it, then reports through Wrote, which needs the
// cell's old content. Marks gather into a span per row, and Finish passes the range of changed
// rows on.
Rect CanvasBoundsOf(const CToolBase* tool, const CanvasOpRecord* target) {
  if (tool->canvas != nullptr) return Rect{0, 0, tool->canvas->width, tool->canvas->height};
  if (target != nullptr && target->cells != nullptr) return target->cells->GetMap()->GetBounds();
  return Rect{};
}

CLayerCellPass::CLayerCellPass(CToolBase* tool, const CanvasOpRecord* target)
    : tool_(tool), dirty_(tool->canvas, tool->lock) {
  // Each early return leaves valid_ at 0, which makes Find and Make answer null; map_ may already
  // be set by then, so a non-null GetMap does not prove the pass usable.
  if (target == nullptr || target->cells == nullptr || target->cells->GetMap() == nullptr) return;
  map_ = target->cells->GetMap();
  resident_ = new CPaintCellNav(map_);
  if (resident_ == nullptr || resident_->IsValid() == 0) return;
  const Rect bounds = map_->GetBounds();
  width_ = bounds.right;
  height_ = bounds.bottom;
  columns_ = TileColumns(width_);
  backup_ = target->composite != nullptr ? target->composite->GetMap() : nullptr;
  // KeepsOut copies tiles into backup_ without testing it, so protection_ may be set only when
  // backup_ exists.
  if (backup_ != nullptr && target->selection != nullptr && target->selection->IsValid() != 0)
    protection_ = target->selection;
  paintLock_ = target->layer != nullptr && target->layer->preserveTransparency != 0 ? 1 : 0;
  if (tool->canvas != nullptr) paper_ = tool->canvas->layerManager.paperColour;
  valid_ = 1;
}

CLayerCellPass::~CLayerCellPass() {
  Finish();
  delete resident_;
}

CPaintCellMap::CPaintCellTile* CLayerCellPass::TileAt(int32_t x, int32_t y, int32_t create) {
  const int32_t index = TileIndexOf(x, y, columns_);
  // A missing tile is remembered as null too: repeated reads there cost no look-up, while a Make
  // after a failed Find on the same tile still gets through to create it.
  if (index != tileIndex_ || (tile_ == nullptr && create != 0)) {
    tileIndex_ = index;
    tile_ = map_->GetTile(index, 1);
    if (tile_ == nullptr && create != 0) tile_ = map_->GetTileLocked(index, 0);
  }
  return tile_ != nullptr && tile_->GetCells() != nullptr ? tile_ : nullptr;
}

CPaintCell* CLayerCellPass::Find(int32_t x, int32_t y) {
  if (valid_ == 0 || Contains(x, y) == 0) return nullptr;
  CPaintCellMap::CPaintCellTile* tile = TileAt(x, y, 0);
  return tile != nullptr ? tile->GetCells() + (y & kTileMask) * kTileSize + (x & kTileMask) : nullptr;
}

CPaintCell* CLayerCellPass::Make(int32_t x, int32_t y) {
  if (valid_ == 0 || Contains(x, y) == 0) return nullptr;
  CPaintCellMap::CPaintCellTile* tile = TileAt(x, y, 1);
  return tile != nullptr ? tile->GetCells() + (y & kTileMask) * kTileSize + (x & kTileMask) : nullptr;
}

uint32_t CLayerCellPass::ProtectionAt(int32_t x, int32_t y) const {
  if (protection_ == nullptr || x < 0 || y < 0 || x >= protection_->GetWidth() || y >= protection_->GetHeight())
    return 0;
  return ProtectionWeight(protection_->GetRow(y)[x]);
}

int32_t CLayerCellPass::KeepsOut(int32_t x, int32_t y) {
  const uint32_t weight = ProtectionAt(x, y);
  if (weight == 255u) return 1;
  if (weight == 0) return 0;
  const int32_t index = TileIndexOf(x, y, columns_);
  // Only the last tile is remembered, so coming back to an earlier one calls EnsureBackupTile
  // again.
  if (index != backedUpIndex_) {
    // The layer's tile as it stands, made empty when it is missing, so that
    // the backup can give back what the protection keeps.
    CPaintCellMap::CPaintCellTile* tile = map_->GetTile(index, 1);
    if (tile == nullptr) tile = map_->GetTileLocked(index, 0);
    if (tile != nullptr) EnsureBackupTile(tool_->lock, backup_, index, tile);
    backedUpIndex_ = index;
  }
  return 0;
}

int32_t CLayerCellPass::HidesFromReading(int32_t x, int32_t y) const {
  if (protection_ == nullptr || x < 0 || y < 0 || x >= protection_->GetWidth() || y >= protection_->GetHeight())
    return 0;
  const uint32_t value = protection_->GetRow(y)[x];
  // 0xFF00 and 0x00FF both hide the cell; 0xFEFE does not.
  return value >= 0xFF00u || (value & 0xFFu) == 0xFFu ? 1 : 0;
}

int32_t CLayerCellPass::Wrote(CPaintCell* cell, const CPaintCell& old, int32_t x, int32_t y) {
  // The lock must act before the comparison, so that a write it turns back into the old cell is
  // not marked.
  if (paintLock_ != 0) KeepAlphaColour(cell, old.colour, paper_);
  if (cell->colour == old.colour && cell->GetSecondWord() == old.GetSecondWord()) return 0;
  MarkChanged(x, y);
  return 1;
}

void CLayerCellPass::MarkChanged(int32_t x, int32_t y) {
  // Marks at x 9 and 5 on row 3 become the single span 5..9 once another row is marked.
  if (y != rowY_) {
    FlushRow();
    rowY_ = y;
  }
  rowFirst_ = std::min(rowFirst_, x);
  rowLast_ = std::max(rowLast_, x);
}

void CLayerCellPass::FlushRow() {
  if (rowLast_ < 0) return;
  dirty_.MarkRow(rowY_, std::max(rowFirst_, 0), std::min(rowLast_, width_ - 1));
  changedFirst_ = std::min(changedFirst_, rowY_);
  changedLast_ = std::max(changedLast_, rowY_);
  // The empty span makes a second flush do nothing.
  rowFirst_ = INT_MAX;
  rowLast_ = -1;
}

void CLayerCellPass::Finish() {
  FlushRow();
  // With nothing marked, changedLast_ stays below changedFirst_, so the destructor's call after an
  // explicit Finish hands nothing over twice.
  if (changedLast_ >= changedFirst_) dirty_.Finish(changedFirst_, changedLast_);
  changedFirst_ = INT_MAX;
  changedLast_ = INT_MIN;
}
