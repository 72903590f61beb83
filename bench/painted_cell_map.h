#pragma once
// The painted 4000 x 3000 map the paint-cell benchmarks share: colours,
// relief, gloss and alpha vary from cell to cell so that mixes and averages do
// real work; optionally a transparent stripe every 64 rows.
#include <cstdint>

#include "app/cells/paint_cell.h"
#include "app/cells/paint_cell_map.h"

namespace bench_maps {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

inline void PaintPattern(CPaintCellMap& map, bool stripes) {
  const int32_t columns = map.GetTileColumns();
  for (int32_t y = 0; y < kHeight; ++y) {
    if (stripes && (y & 63) < 4) continue;
    for (int32_t x = 0; x < kWidth; ++x) {
      CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, columns), 0);
      if (tile == nullptr) continue;
      const uint32_t alpha = 128u + static_cast<uint32_t>((x + y) & 127);
      const uint32_t colour = (alpha << 24) | (static_cast<uint32_t>(x & 255) << 16) |
                              (static_cast<uint32_t>(y & 255) << 8) | static_cast<uint32_t>((x ^ y) & 255);
      tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] =
          CPaintCell{colour, static_cast<uint16_t>(x * 7 + y), static_cast<uint8_t>(x & 0xFF), 40};
    }
  }
}

}  // namespace bench_maps
