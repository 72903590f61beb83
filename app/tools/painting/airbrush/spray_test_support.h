#pragma once
// For the tests of the spraying tools: the pen placed at a point, one spray
// step as the pen events run it, and the 16-bit coverage the step left in
// the layer's transit tiles.
#include <cstdint>
#include <vector>

#include "app/cells/paint_cell_map.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_base.h"

namespace spray_test {

// The pen at a point, both samples alike, moving to the right.
inline void Place(CToolBase& tool, float x, float y, float pressure = 1.0f, float tilt = 1.0f) {
  StrokeSample s = dab_test::At(x, y, pressure);
  s.tilt = tilt;
  tool.previousState.point = StrokePoint(s);
  tool.currentState.point = StrokePoint(s);
  tool.currentState.direction = Vec2{1.0f, 0.0f};
}

// One spray step at the tool's current point, as the pen events run it.
inline ResultCode SprayOnce(CToolBase& tool, dab_test::Surface& surface, Rect* changed = nullptr) {
  tool.canvas = &surface.canvas;
  tool.ApplyPressureModulation();
  Rect r;
  tool.StrokeBegin(&surface.target, &r);
  return tool.StrokeContinue(&surface.target, changed != nullptr ? changed : &r);
}

inline uint16_t Coverage(dab_test::Surface& surface, int32_t x, int32_t y) {
  CPaintCellMap* map = surface.Map();
  CTransitTile* tile = map->GetTransitTileLocked(TileIndexOf(x, y, map->GetTileColumns()), 1);
  if (tile == nullptr) return 0;
  return reinterpret_cast<const uint16_t*>(tile->GetPixels())[(y & kTileMask) * kTileSize + (x & kTileMask)];
}

inline std::vector<uint16_t> AllCoverage(dab_test::Surface& surface) {
  std::vector<uint16_t> out;
  for (int32_t y = 0; y < surface.canvas.height; ++y)
    for (int32_t x = 0; x < surface.canvas.width; ++x) out.push_back(Coverage(surface, x, y));
  return out;
}

}  // namespace spray_test
