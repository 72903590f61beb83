// The clone brush's stroke-end commit: every covered cell takes the source
// cell at the clone offset, by the coverage.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/clone_source.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_map.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/gamma_mix.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Where the cells of one source row come from.
struct CloneSource {
  // At most one of image, cells and composite is set; with all three null there is nothing to
  // clone.
  CImage* image = nullptr;
  CPaintCellMap* cells = nullptr;
  CCanvas* composite = nullptr;
  // Index of the layer kept out of the composite; stays -1 unless the brush reads its own canvas
  // without the current layer.
  int32_t leaveOut = -1;
  int32_t width = 0;
  int32_t height = 0;
};

}  // namespace

// Picks one source, then for each target row reads the whole source row into a buffer before
// blending it into the covered cells. That buffering lets a layer be cloned onto itself sideways,
// since painted cells are not read again within the row. The transit tiles are freed once the
// commit is done.
ResultCode CPaintCellMap::CommitCloneTransit(CCloneBrushSource* tool, int32_t keepTransparency) {
  // Coverage is read below as 16-bit values, which only format 0 holds. Another format is refused
  // with its tiles left in place.
  if (transitFormat_ != 0) return kResultBadParameter;
  const float strength = transitStrength_;
  // Written as a negated comparison so that a NaN strength also ends here.
  if (!(strength > 0.0f) || tool == nullptr || tool->GetToolId() != kToolIdCloneBrush) {
    FreeTransitTiles();
    return kResultSuccess;
  }
  if (IsPagedOut() != 0) {
    const ResultCode in = PageIn();
    if (in != kResultSuccess) return in;
  }

  CloneSource source;
  if (CImage* image = tool->GetSourceImage(); image != nullptr) {
    source.image = image;
    source.width = image->GetWidth();
    source.height = image->GetHeight();
  } else if (CCanvas* canvas = tool->GetSourceCanvas(); canvas != nullptr) {
    source.width = canvas->width;
    source.height = canvas->height;
    if (tool->SamplesCurrentLayerOnly() != 0) {
      // A current layer that is not a paint layer leaves cells null, and the stroke then ends
      // below without painting.
      CLayer* layer = AsPaintLayer(canvas->GetCurrentLayer());
      if (layer != nullptr) {
        const ResultCode in = layer->PageIn();
        if (in != kResultSuccess) return in;
        source.cells = &layer->cells;
        // Nothing lies past the edge of a layer narrower or shorter than its
        // canvas: its tile columns would carry a read past it into the next
        // tile row.
        source.width = std::min(source.width, layer->GetWidth());
        source.height = std::min(source.height, layer->GetHeight());
      }
    } else {
      source.composite = canvas;
      if (canvas == tool->GetOwnCanvas() && tool->IncludesCurrentLayer() == 0) {
        source.leaveOut = canvas->GetCurrentLayerIndex();
      }
    }
  }
  if (source.image == nullptr && source.cells == nullptr && source.composite == nullptr) {
    FreeTransitTiles();
    return kResultSuccess;
  }

  // The squares of the transit tiles, clipped to the map.
  const int32_t columns = GetTileColumns();
  const Rect area = GetTransitTileBounds();
  if (area.right <= area.left || area.bottom <= area.top) return kResultSuccess;

  // Row buffers wide enough for any source column the area reads.
  const int32_t span = std::max(area.right - area.left, source.width);
  CMemBlockT<CPaintCell> row;
  CMemBlockT<uint32_t> work;
  if (!row.SetSize(std::max(span, 1), 1)) return kResultOutOfMemory;
  // Three scratch rows of one source width each, split up at the CompositeCellRow call.
  if (source.composite != nullptr && !work.SetSize(3 * std::max(source.width, 1), 1)) return kResultOutOfMemory;
  CTN3Renderer local;
  CTN3Renderer* renderer = GetProgramRenderer() != nullptr ? GetProgramRenderer() : &local;

  const Point offset = tool->GetCloneOffset();
  const CellColourMixer mixer = colourMixer_ != nullptr ? colourMixer_ : &GammaMixPixel;
  // When source rows lie above their targets, working from the bottom up reads each row before it
  // is painted. With an offset of 5, row 10 reads row 5 while that is still untouched.
  const bool upward = offset.y >= 1;
  // Source columns that the area reads, clipped to the source.
  const int32_t sx0 = std::max(area.left - offset.x, 0);
  // For an area of columns 0 to 15, an offset of 2 and a source 16 wide, this gives source columns
  // 0 to 13.
  const int32_t sx1 = std::min(area.right - 1 - offset.x, source.width - 1);

  for (int32_t n = 0; n < area.bottom - area.top; ++n) {
    const int32_t y = upward ? area.bottom - 1 - n : area.top + n;
    const int32_t sy = y - offset.y;
    // Clearing removes the previous row's cells; a column whose tile is absent then reads as
    // transparent and is skipped.
    std::fill(row.data, row.data + row.size, CPaintCell{0, 0, 0, 0});
    const bool rowInside = sy >= 0 && sy < source.height && sx0 <= sx1;
    if (rowInside) {
      if (source.image != nullptr) {
        CImNav nav(source.image);
        if (nav.IsValid() != 0) {
          const CPixel* pixels = nav.GetRow(sy);
          for (int32_t sx = sx0; sx <= sx1; ++sx) row.data[sx] = CPaintCell{pixels[sx], 0, 0, 0};
        }
      } else if (source.cells != nullptr) {
        const int32_t sourceColumns = source.cells->GetTileColumns();
        for (int32_t sx = sx0; sx <= sx1; ++sx) {
          CPaintCellTile* tile = source.cells->GetTileLocked(TileIndexOf(sx, sy, sourceColumns), 1);
          if (tile != nullptr && tile->GetCells() != nullptr) {
            row.data[sx] = tile->GetCells()[(sy & kTileMask) * kTileSize + (sx & kTileMask)];
          }
        }
      } else {
        const int32_t w = source.width;
        const ResultCode composed =
            renderer->CompositeCellRow(sy, source.composite, row.data, sx0, sx1, 0, source.leaveOut, work.data,
                                       reinterpret_cast<int32_t*>(work.data + w), work.data + 2 * w);
        if (composed != kResultSuccess) return composed;
      }
    }
    for (int32_t x = area.left; x < area.right; ++x) {
      const int32_t index = TileIndexOf(x, y, columns);
      CTransitTile* transit = GetTransitTileLocked(index, 1);
      if (transit == nullptr || transit->GetPixels() == nullptr) continue;
      const uint32_t cov = reinterpret_cast<const uint16_t*>(transit->GetPixels())[(y & kTileMask) * kTileSize +
                                                                                   (x & kTileMask)];
      // Tested before the target tile is requested, so uncovered cells never ask for one.
      if (cov == 0) continue;
      const int32_t sx = x - offset.x;
      if (!rowInside || sx < sx0 || sx > sx1) continue;
      const CPaintCell src = row.data[sx];
      const uint32_t sourceAlpha = src.colour >> 24;
      // A transparent source cell leaves the target as it is; cloning does not erase.
      if (sourceAlpha == 0) continue;
      CPaintCellTile* tile = GetTileLocked(index, 0);
      if (tile == nullptr || tile->GetCells() == nullptr) continue;
      // Full coverage at strength 1 from an opaque source gives 255. Coverage 128 gives about
      // 0.498, which rounds to 0 and leaves the cell alone.
      uint32_t u = static_cast<uint32_t>(std::max(
          0.0f, std::nearbyint(static_cast<float>(cov) * strength * static_cast<float>(sourceAlpha) / 65535.8984375f)));
      if (u == 0) continue;
      // Strengths above 1 would carry the cell past its source.
      u = std::min(u, 256u);
      CPaintCell& cell = tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)];
      const int32_t h = cell.height;
      const int32_t hs = src.height;
      const int32_t su = static_cast<int32_t>(u);
      // Right shifts round down, so falling heights need their own bias. From 500 towards 0, u =
      // 255 gives 2 and u = 256 reaches 0 exactly.
      cell.height = static_cast<uint16_t>(hs >= h ? h + ((su * (hs - h) + 127) >> 8) : h + ((su * (hs - h) - 128) >> 8) + 1);
      CPixel mixed = 0;
      // The alpha is capped at 255 because 256 shifted by 24 would wrap to 0 and paint nothing.
      mixer(&mixed, cell.colour, (src.colour & 0x00FFFFFFu) | (std::min(u, 255u) << 24), &ProgramGammaTable);
      cell.colour = keepTransparency != 0 ? (cell.colour & 0xFF000000u) | (mixed & 0x00FFFFFFu) : mixed;
      const int32_t m = cell.metal;
      const int32_t ms = src.metal;
      cell.metal = static_cast<uint8_t>(ms >= m ? m + ((su * (ms - m) + 127) >> 8) : m + ((su * (ms - m) + 128) >> 8));
      cell.SetGlossValue(CellStep(cell.GetGlossValue(), src.gloss & 0xFEu, std::min(u, 256u)));
      // The lowest gloss bit is a flag and cannot be blended, so it switches to the source's once
      // u passes half.
      if (u > 128) cell.SetFlag(src.gloss & 1u);
    }
  }
  FreeTransitTiles();
  return kResultSuccess;
}
