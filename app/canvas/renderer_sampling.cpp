// Reading back what the display shows at a point: the colour sampler's pick.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/layers/paint_layer.h"

namespace {

// Side of the sampled block: px - 3 up to but not including px + 4 is 7 pixels. The saved pixels
// and spans are sized by it, so the block rectangle must never grow past it.
constexpr int32_t kBlock = 7;

// The canvas's dirty marks, put aside while a sample renders only its own block.
struct SavedDirty {
  // INT_MAX and -1 make an empty mark: any row or column taken in by minimum and maximum replaces
  // both.
  int32_t rowMin = INT_MAX;
  int32_t rowMax = -1;
  int32_t colMin = INT_MAX;
  int32_t colMax = -1;
  // Indexed by row - block.top, not by canvas row.
  int32_t spanMin[kBlock] = {};
  int32_t spanMax[kBlock] = {};
};

}  // namespace

// The pick is made by rendering into the display itself: pixels, dirty marks and relief switch are
// put aside, a small area is rendered, one value is read, and all of it is put back. Every failure
// gives the zero cell.
CPaintCell CTN3Renderer::SampleDisplayedCell(CImage* display, CCanvas* canvas, float x, float y,
                                             int32_t currentLayerOnly, int32_t relief) {
  CPaintCell result{0, 0, 0, 0};
  // One pair of coordinates indexes both canvas and display, so their sizes must agree, and the
  // span list must have an entry for each row.
  if (display == nullptr || canvas == nullptr || display->GetWidth() != canvas->width ||
      display->GetHeight() != canvas->height || canvas->width < 1 || canvas->height < 1 ||
      canvas->spanMin.size < canvas->height) {
    return result;
  }
  // A point off the canvas samples the nearest edge pixel: with width 100, x = 99.7 rounds to 100
  // and becomes 99.
  const int32_t px = std::clamp(static_cast<int32_t>(std::lround(x)), 0, canvas->width - 1);
  const int32_t py = std::clamp(static_cast<int32_t>(std::lround(y)), 0, canvas->height - 1);
  const Rect block = ClipRectToRect(Rect{px - 3, py - 3, px + 4, py + 4}, display->GetBounds());

  // The unlit current layer needs no rendering: its stored cell is read straight from the tile,
  // and a missing tile leaves the zero cell.
  if (relief == 0 && currentLayerOnly != 0) {
    CLayer* layer = AsPaintLayer(canvas->GetCurrentLayer());
    if (layer == nullptr) return result;
    CPaintCellMap* map = &layer->cells;
    if (layer->PageIn() != kResultSuccess) return result;
    CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(TileIndexOf(px, py, map->GetTileColumns()), 1);
    if (tile != nullptr && tile->GetCells() != nullptr && px < map->GetBounds().right &&
        py < map->GetBounds().bottom) {
      // The low bits of the position find the cell within its tile, row by row.
      result = tile->GetCells()[(py & kTileMask) * kTileSize + (px & kTileMask)];
    }
    return result;
  }

  // Rows keep a stride of kBlock even where the canvas edge clips the block: at px = 1 it is 5
  // wide, and the last 2 places of a row stay unused.
  CPixel saved[kBlock * kBlock] = {};
  {
    CImNav nav(display, &block);
    if (nav.IsValid() == 0) return result;
    for (int32_t r = 0; r < nav.GetHeight(); ++r) {
      std::copy(nav.GetRow(r), nav.GetRow(r) + nav.GetWidth(), saved + r * kBlock);
    }
  }
  SavedDirty dirty{canvas->dirtyRowMin, canvas->dirtyRowMax, canvas->dirtyColMin, canvas->dirtyColMax, {}, {}};
  for (int32_t r = block.top; r < block.bottom; ++r) {
    dirty.spanMin[r - block.top] = canvas->spanMin.data[r];
    dirty.spanMax[r - block.top] = canvas->spanMax.data[r];
  }
  // Only the sampled block renders: the canvas's own pending marks wait.
  canvas->dirtyRowMin = INT_MAX;
  canvas->dirtyRowMax = -1;
  canvas->dirtyColMin = INT_MAX;
  canvas->dirtyColMax = -1;
  for (int32_t r = block.top; r < block.bottom; ++r) {
    canvas->spanMin.data[r] = INT_MAX;
    canvas->spanMax.data[r] = -1;
  }
  // No path returns between here and the restoring below, so a failed rendering puts the switch
  // back too.
  const int32_t reliefBefore = canvas->reliefSwitch;
  canvas->reliefSwitch = relief != 0 ? 1 : 0;
  // Selection -2 rather than -1 keeps the transparency checkerboard out of the picked colour.
  const LayerSelection selection =
      currentLayerOnly != 0 ? canvas->GetCurrentLayerIndex() : static_cast<LayerSelection>(kSelectionAllLayers);

  if (relief != 0) {
    canvas->AddDirtyRect(block);
    if (RenderRegion(display, canvas, 0, nullptr, selection, nullptr, nullptr) == kResultSuccess) {
      CImNav nav(display);
      // This navigator covers the whole display, so px and py index it directly. Only the colour
      // is filled in; height, metal and gloss stay 0.
      if (nav.IsValid() != 0) result.colour = nav.GetRow(py)[px];
    }
  } else {
    // RenderRegion hands back the first pixel of a row's span, so the dirty area has to be exactly
    // this one pixel.
    canvas->AddDirtyRect(Rect{px, py, px + 1, py + 1});
    CPaintCell sample{0, 0, 0, 0};
    if (RenderRegion(display, canvas, 0, nullptr, selection, &sample, nullptr) == kResultSuccess) result = sample;
  }

  canvas->reliefSwitch = reliefBefore;
  for (int32_t r = block.top; r < block.bottom; ++r) {
    canvas->spanMin.data[r] = dirty.spanMin[r - block.top];
    canvas->spanMax.data[r] = dirty.spanMax[r - block.top];
  }
  canvas->dirtyRowMin = dirty.rowMin;
  canvas->dirtyRowMax = dirty.rowMax;
  canvas->dirtyColMin = dirty.colMin;
  canvas->dirtyColMax = dirty.colMax;
  // Copied back whether or not the rendering succeeded.
  CImNav nav(display, &block);
  if (nav.IsValid() != 0) {
    for (int32_t r = 0; r < nav.GetHeight(); ++r) {
      std::copy(saved + r * kBlock, saved + r * kBlock + nav.GetWidth(), nav.GetRow(r));
    }
  }
  return result;
}

// Each position is a full SampleDisplayedCell of its own, so the cost grows with the square of
// size.
CPaintCell CTN3Renderer::SampleDisplayedArea(CImage* display, CCanvas* canvas, float x, float y,
                                             int32_t currentLayerOnly, int32_t relief, int32_t size) {
  if (size <= 1) return SampleDisplayedCell(display, canvas, x, y, currentLayerOnly, relief);
  CPaintCell empty{0, 0, 0, 0};
  if (display == nullptr) return empty;
  // An even size reaches one further to the left and top: size 4 at x = 10 covers 8 to 11, size 5
  // covers 8 to 12.
  const int32_t left = static_cast<int32_t>(std::lround(x)) - size / 2;
  const int32_t top = static_cast<int32_t>(std::lround(y)) - size / 2;
  uint64_t weight = 0;
  uint64_t red = 0, green = 0, blue = 0, height = 0, metal = 0, gloss = 0, flags = 0;
  int32_t samples = 0;
  for (int32_t sy = top; sy < top + size; ++sy) {
    for (int32_t sx = left; sx < left + size; ++sx) {
      // Skipped here because SampleDisplayedCell would clamp the position and count the edge
      // pixels several times.
      if (sx < 0 || sy < 0 || sx >= display->GetWidth() || sy >= display->GetHeight()) continue;
      const CPaintCell cell = SampleDisplayedCell(display, canvas, static_cast<float>(sx), static_cast<float>(sy),
                                                  currentLayerOnly, relief);
      const uint32_t a = cell.colour >> 24;
      // Transparent cells do not count as samples either, so alphas 255 and 0 average to 255, not
      // 127.
      if (a == 0) continue;
      ++samples;
      weight += a;
      red += static_cast<uint64_t>((cell.colour >> 16) & 0xFFu) * a;
      green += static_cast<uint64_t>((cell.colour >> 8) & 0xFFu) * a;
      blue += static_cast<uint64_t>(cell.colour & 0xFFu) * a;
      height += static_cast<uint64_t>(cell.height) * a;
      metal += static_cast<uint64_t>(cell.metal) * a;
      // The lowest gloss bit is a flag of its own; only the upper seven bits are averaged.
      gloss += static_cast<uint64_t>(cell.gloss >> 1) * a;
      if ((cell.gloss & 1u) != 0) flags += a;
    }
  }
  if (samples == 0 || weight == 0) return empty;
  CPaintCell out;
  const uint64_t alpha = std::min<uint64_t>(weight / static_cast<uint64_t>(samples), 255);
  // Red 200 at alpha 255 with red 100 at alpha 85 gives (51000 + 8500) / 340 = 175, at alpha 340 /
  // 2 = 170.
  out.colour = static_cast<uint32_t>((alpha << 24) | ((red / weight) << 16) | ((green / weight) << 8) | (blue / weight));
  out.height = static_cast<uint16_t>(std::min<uint64_t>(height / weight, 65535));
  out.metal = static_cast<uint8_t>(metal / weight);
  // The flag is set only when cells holding more than half of the weight have it; an even split
  // clears it.
  out.gloss = static_cast<uint8_t>(((gloss / weight) << 1) | (flags * 2 > weight ? 1u : 0u));
  return out;
}
