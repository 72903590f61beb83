#pragma once
// Test support: writing and reading single cells of a paint-cell map without
// a navigator, so tests check the map's contents independently of the code
// under test. Only tests include this.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/cells/paint_cell.h"
#include "app/cells/paint_cell_map.h"

namespace cell_test {

using Tile = CPaintCellMap::CPaintCellTile;

inline CPaintCell Cell(uint32_t colour, uint16_t height = 0, uint8_t gloss = 0, uint8_t metal = 0) {
  return CPaintCell{colour, height, gloss, metal};
}

// Writes one cell, creating its tile.
inline void Paint(CPaintCellMap& map, int32_t x, int32_t y, CPaintCell cell) {
  Tile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
  ASSERT_NE(nullptr, tile);
  tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = cell;
}

// One cell, empty in a missing tile.
inline CPaintCell Read(CPaintCellMap& map, int32_t x, int32_t y) {
  Tile* tile = map.GetTile(TileIndexOf(x, y, map.GetTileColumns()), 1);
  if (tile == nullptr) return Cell(0);
  return tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)];
}

inline int32_t CountTiles(CPaintCellMap& map) {
  int32_t count = 0;
  for (int32_t i = 0; i < map.GetTileCount(); ++i) count += map.GetTile(i, 1) != nullptr ? 1 : 0;
  return count;
}

// All eight bytes equal.
inline bool Same(const CPaintCell& a, const CPaintCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace cell_test
