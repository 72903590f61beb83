#pragma once
// Random access to the maps the fill reads and writes cell by cell: the
// sampled layer's colours, the target map's transit entries and the gap
// map's levels. Each keeps the tile it looked up last, so walking along a
// row finds a tile once every 128 cells. None of them creates a tile except
// for a transit write of a coverage above 0.
//
// A reader is used by one thread; the maps' tiles are created under their
// maps' locks.
#include <cstdint>

#include "app/cells/paint_cell_map.h"
#include "app/cells/tile_map.h"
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

// The transit entries of a map as coverage 0..65535: 16-bit entries hold it,
// 32-bit ones hold the fill colour with the coverage rounded into the alpha
// (at least 1, so that a taken cell stays taken).
class TransitAccess {
 public:
  TransitAccess(CPaintCellMap* map, uint32_t colour)
      : map_(map), columns_(map->GetTileColumns()), wide_(map->GetTransitFormat() != 0), colour_(colour & 0xFFFFFFu) {}

  uint32_t CoverageAt(int32_t x, int32_t y) {
    const uint8_t* entries = Entries(x, y, 0);
    if (entries == nullptr) return 0;
    const int32_t at = (y & kTileMask) * kTileSize + (x & kTileMask);
    if (!wide_) return reinterpret_cast<const uint16_t*>(entries)[at];
    return (reinterpret_cast<const uint32_t*>(entries)[at] >> 24) * 257u;
  }
  int32_t IsTaken(int32_t x, int32_t y) {
    const uint8_t* entries = Entries(x, y, 0);
    if (entries == nullptr) return 0;
    const int32_t at = (y & kTileMask) * kTileSize + (x & kTileMask);
    if (!wide_) return reinterpret_cast<const uint16_t*>(entries)[at] != 0 ? 1 : 0;
    return reinterpret_cast<const uint32_t*>(entries)[at] != 0 ? 1 : 0;
  }
  // A coverage of 0 makes no tile; a tile that cannot be made drops it.
  void Write(int32_t x, int32_t y, uint32_t coverage) {
    uint8_t* entries = Entries(x, y, coverage != 0 ? 1 : 0);
    if (entries == nullptr) return;
    const int32_t at = (y & kTileMask) * kTileSize + (x & kTileMask);
    if (!wide_) {
      reinterpret_cast<uint16_t*>(entries)[at] = static_cast<uint16_t>(coverage);
      return;
    }
    uint32_t alpha = (coverage * 255u + 32767u) / 65535u;
    if (alpha == 0 && coverage != 0) alpha = 1;
    reinterpret_cast<uint32_t*>(entries)[at] = coverage != 0 ? (alpha << 24) | colour_ : 0;
  }

 private:
  uint8_t* Entries(int32_t x, int32_t y, int32_t create) {
    const int32_t index = TileIndexOf(x, y, columns_);
    if (index != index_ || (entries_ == nullptr && create != 0)) {
      index_ = index;
      CTransitTile* tile = map_->GetTransitTileLocked(index, create != 0 ? 0 : 1);
      entries_ = tile != nullptr ? static_cast<uint8_t*>(tile->GetPixels()) : nullptr;
    }
    return entries_;
  }

  CPaintCellMap* map_;
  int32_t columns_;
  bool wide_;
  uint32_t colour_;
  int32_t index_ = -1;
  uint8_t* entries_ = nullptr;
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
