// The magic wand: a scanline flood fill from the clicked cell over the cells
// of the current layer (or of all layers merged) whose colour is within the
// tolerance of the seed's, graded near the tolerance with the soft edge.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/selection/selection_services.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/core/progress.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The colour of a cell of the map; 0 in a missing tile.
uint32_t CellColour(CPaintCellMap* map, int32_t columns, int32_t x, int32_t y) {
  // The tile is picked from the full coordinates, and their low bits give the place within it, row
  // by row. There is no bounds check here: callers must pass coordinates inside the map.
  CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(TileIndexOf(x, y, columns), 1);
  if (tile == nullptr || tile->GetCells() == nullptr) return 0;
  return tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)].colour;
}

// The mask keeps the low byte, so callers can pass the whole colour shifted down without clearing
// the channels above. The table's 12-bit result is scaled so that 4095 becomes 1.
float Linear(uint32_t channel) { return static_cast<float>(Gamma8To12[channel & 0xFFu]) / 4095.0f; }

// How well a cell matches the seed: 0 not at all, up to 65535.
uint32_t MatchValue(const WandSeed& seed, uint32_t colour) {
  const uint32_t alpha = colour >> 24;
  // A fully transparent seed has no meaningful colour, so cells are compared by alpha alone.
  // Multiplying by 257 widens alpha to 16 bits (255 becomes 65535) to match the scaled tolerance.
  if (seed.alpha == 0) {
    if (alpha == 0) return 65535;
    const uint32_t t = static_cast<uint32_t>(std::nearbyint(seed.tolerance * 65535.0f));
    // This also returns when t is 0, so the division below never sees a zero.
    if (alpha * 257 >= t) return 0;
    // The constant is 257 * 65535, and even 255 times it fits in 32 bits. With a tolerance of 0.2,
    // t is 13107, and alpha 25 gives 65535 - 32125 = 33410.
    return seed.softEdge != 0 ? 65535 - (alpha * 16842495u) / t : 65535;
  }
  if (alpha == 0) return 0;
  // The channel that differs most decides, measured on linear values and not on the stored ones.
  const float d = std::max({std::fabs(seed.red - Linear(colour >> 16)), std::fabs(seed.green - Linear(colour >> 8)),
                            std::fabs(seed.blue - Linear(colour))});
  if (d > seed.tolerance) return 0;
  if (seed.softEdge == 0) return 65535;
  uint32_t inside = 0;
  // With almost no tolerance the quotient would be meaningless, so only an exact match counts.
  // Otherwise the match falls evenly to 0 at the tolerance: a difference of 0.125 under a
  // tolerance of 0.5 gives 65535 - 16384 = 49151.
  if (seed.tolerance < 0.001f)
    inside = d != 0.0f ? 0 : 65535;
  else
    inside = 65535 - static_cast<uint32_t>(std::nearbyint(std::min(d / seed.tolerance, 1.0f) * 65535.0f));
  // A cell more transparent than the seed matches in proportion: alpha 128 against 255 turns 65535
  // into 32896.
  return alpha < seed.alpha ? alpha * inside / seed.alpha : inside;
}

}  // namespace

// Leaves its result in shape. Without a current paint layer it succeeds and shape stays as it was.
ResultCode CSelectionTool::MagicWandSelect(Vec2 seedPoint, CImNav16* shape, int32_t* masked) {
  *masked = 0;
  CLayer* layer = AsPaintLayer(canvas->GetCurrentLayer());
  if (canvas->GetCurrentLayer() == nullptr) return kResultSuccess;
  // The fill marks what it has filled in a shape image of its own; it cannot
  // run in the mask.
  if (shape->GetImage() == canvas->selectionMask) return kResultOutOfMemory;
  if (layer == nullptr) return kResultSuccess;

  CLayer* merged = nullptr;
  CLayerManager* layers = canvas->GetLayerManager();
  // With a single layer the merged picture would be that layer, so the copy is skipped.
  if (currentLayerOnly == 0 && layers->GetLayerCount() >= 2) {
    merged = new CLayer();
    if (merged == nullptr) return kResultOutOfMemory;
    // The merged layer belongs to this function, so each return from here on has to destroy it.
    merged->SetCanvas(canvas);
    ResultCode code = merged->SetSize(layer->GetWidth(), layer->GetHeight());
    if (code == kResultSuccess) {
      vCProgress progress(100, vCString(), vCProgress::kModeProgress);
      code = merged->FlattenRange(layers->GetLayers(), 0, layers->GetLayerCount() - 1, &progress);
    }
    // Without the merged picture the wand has nothing to look at.
    if (code != kResultSuccess) {
      merged->destroy(1);
      return code;
    }
  }
  CLayer* sampled = merged != nullptr ? merged : layer;
  // The step is recorded before the seed is checked, so a click beside the picture is written to
  // the script as well.
  if (GetToolDocumentServices()->GetScriptState(canvas) == 1)
    GetSelectionServices()->WriteSelectionMagicWand(canvas, seedPoint, combine);

  const Point seedCell{static_cast<int32_t>(std::nearbyint(seedPoint.x)),
                       static_cast<int32_t>(std::nearbyint(seedPoint.y))};
  CPaintCellMap* cells = sampled->GetCells();
  {
    // The block ends the navigator's life before the merged layer is destroyed below it.
    CPaintCellNav resident(cells);
    const Rect bounds = cells->GetBounds();
    if (resident.IsValid() == 0) {
      if (merged != nullptr) merged->destroy(1);
      return kResultOutOfMemory;
    }
    if (!(std::isfinite(seedPoint.x) && std::isfinite(seedPoint.y)) || seedCell.x < 0 || seedCell.y < 0 ||
        seedCell.x >= std::min(bounds.right, canvas->width) || seedCell.y >= std::min(bounds.bottom, canvas->height)) {
      // A click beside the picture selects everything.
      shape->Fill(65535);
    } else {
      const uint32_t colour = CellColour(cells, cells->GetTileColumns(), seedCell.x, seedCell.y);
      // MatchValue compares cells with this member during the fill, so it must be complete before
      // FloodFillWand starts.
      wandSeed.colour = colour;
      wandSeed.alpha = colour >> 24;
      wandSeed.tolerance = tolerance;
      wandSeed.softEdge = softEdge;
      wandSeed.red = Linear(colour >> 16);
      wandSeed.green = Linear(colour >> 8);
      wandSeed.blue = Linear(colour);
      FloodFillWand(seedCell, shape, cells);
    }
  }
  if (merged != nullptr) merged->destroy(1);
  return kResultSuccess;
}

// A nonzero value in shape marks a cell as filled, so shape must be 0 wherever the fill may go.
// Seeds wait on a stack; each grows into a horizontal span, which then seeds the rows below and
// above.
void CSelectionTool::FloodFillWand(Point seedCell, CImNav16* shape, CPaintCellMap* cells) {
  const int32_t width = std::min(shape->GetWidth(), cells->GetBounds().right);
  const int32_t height = std::min(shape->GetHeight(), cells->GetBounds().bottom);
  const int32_t columns = cells->GetTileColumns();
  auto match = [&](int32_t x, int32_t y) { return MatchValue(wandSeed, CellColour(cells, columns, x, y)); };
  auto filled = [&](int32_t x, int32_t y) { return shape->GetRow(y)[x] != 0; };
  auto store = [&](int32_t x, int32_t y, uint32_t v) { shape->GetRow(y)[x] = static_cast<uint16_t>(v); };

  vCArray<Point> pending;
  // Out of memory for a seed: the fill ends with what it has filled.
  if (pending.Add(seedCell) != kResultSuccess) return;
  while (pending.count > 0) {
    const Point at = pending.data[pending.count - 1];
    pending.RemoveAt(pending.count - 1);
    const int32_t x = at.x;
    const int32_t y = at.y;
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    // A seed may have been filled by another span while it waited; storing it again writes the
    // same value.
    store(x, y, match(x, y));

    int32_t left = 0;
    for (int32_t j = x - 1; j >= 0; --j) {
      // The limit is moved before the tests, so left ends on the cell that stopped the span: from
      // x = 5 with cell 2 not matching, left is 2. The right side does the same. The neighbouring
      // rows are thus searched one cell beyond the span, which joins cells that touch only at a
      // corner.
      left = j;
      if (filled(j, y)) break;
      const uint32_t v = match(j, y);
      if (v == 0) break;
      store(j, y, v);
    }
    int32_t right = x;
    if (x < width - 1) {
      int32_t j = x + 1;
      for (; j < width; ++j) {
        if (filled(j, y)) break;
        const uint32_t v = match(j, y);
        if (v == 0) break;
        store(j, y, v);
      }
      right = std::min(j, width - 1);
    }

    for (const int32_t row : {y + 1, y - 1}) {
      if (row < 0 || row >= height) continue;
      bool seeded = false;
      for (int32_t k = left; k <= right; ++k) {
        // One seed is enough for a run of matching cells, as its span will grow over the rest: for
        // a run from 3 to 6 only cell 3 is added. A cell that doesn't match ends the run; a filled
        // one leaves the flag alone.
        if (filled(k, row)) continue;
        if (match(k, row) == 0) {
          seeded = false;
          continue;
        }
        if (!seeded && pending.Add(Point{k, row}) != kResultSuccess) {
          pending.Free();
          return;
        }
        seeded = true;
      }
    }
  }
}
