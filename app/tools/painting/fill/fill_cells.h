#pragma once
// Random access to the maps the fill reads cell by cell: the sampled
// layer's colours and the gap map's levels (the target map's transit
// entries go through the tool base's TransitAccess, cell_pass.h). Each keeps
// the tile it looked up last, so walking along a row finds a tile once every
// 128 cells. None of them creates a tile.
//
// A reader is used by one thread; the maps' tiles are created under their
// maps' locks.
#include <cstdint>

#include "app/cells/paint_cell_map.h"
#include "app/cells/tile_map.h"
#include "app/tools/base/cell_pass.h"
#include "framework/imaging/pixel_navigator.h"

namespace fill_cells {

// The colours of a map; 0 where a tile is missing. Positions are the caller's
// to keep inside the map.
class CellReader {
 public:
  explicit CellReader(CPaintCellMap* map) : map_(map), columns_(map->GetTileColumns()) {}

  uint32_t ColourAt(int32_t x, int32_t y) {
    const int32_t index = TileIndexOf(x, y, columns_);
    if (index != index_) {
      index_ = index;
      CPaintCellMap::CPaintCellTile* tile = map_->GetTileLocked(index, 1);
      cells_ = tile != nullptr ? tile->GetCells() : nullptr;
    }
    return cells_ != nullptr ? cells_[(y & kTileMask) * kTileSize + (x & kTileMask)].colour : 0;
  }

 private:
  CPaintCellMap* map_;
  int32_t columns_;
  int32_t index_ = -1;
  const CPaintCell* cells_ = nullptr;
};

// The levels of a gap map; 0 where a tile is missing, and everywhere
// without a map.
class GapReader {
 public:
  explicit GapReader(CTileMapBase<uint8_t>* map) : map_(map), columns_(map != nullptr ? map->GetTileColumns() : 1) {}

  uint32_t LevelAt(int32_t x, int32_t y) {
    if (map_ == nullptr) return 0;
    const int32_t index = TileIndexOf(x, y, columns_);
    if (index != index_) {
      index_ = index;
      CTileMapBase<uint8_t>::CMapTile* tile = map_->GetTileLocked(index, 1);
      levels_ = tile != nullptr ? tile->GetValues() : nullptr;
    }
    return levels_ != nullptr ? levels_[(y & kTileMask) * kTileSize + (x & kTileMask)] : 0;
  }

 private:
  CTileMapBase<uint8_t>* map_;
  int32_t columns_;
  int32_t index_ = -1;
  const uint8_t* levels_ = nullptr;
};

// A protection value of 0xFF in either byte keeps the cell out of every fill.
inline bool IsFullyProtected(uint32_t value) { return (value & 0xFFu) == 0xFFu || (value >> 8) == 0xFFu; }

// The protection at a cell of the mask; 0 outside it and without one.
inline uint32_t ProtectionAt(const CImNav16* protection, int32_t x, int32_t y) {
  if (protection == nullptr || protection->IsValid() == 0 || x < 0 || y < 0 || x >= protection->GetWidth() ||
      y >= protection->GetHeight())
    return 0;
  return protection->GetRow(y)[x];
}

}  // namespace fill_cells
