// A layer's colours and surface channels as separate images.
#include "app/layers/layer_export.h"

#include <algorithm>
#include <cmath>

#include "app/cells/over_pixels.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// A surface value moved toward the cell's by the cell's alpha. An opaque
// cell's weight is 257, which can step one past a target of 255: the byte is
// kept from wrapping to 0.
uint8_t TowardCell(uint32_t paperValue, uint32_t cellValue, uint32_t alpha) {
  // The multiply and shift stretch alpha from 0..255 to a weight of 0..256: 128 gives 129 and 255
  // gives 256. The largest product, 2155872255, still fits 32 unsigned bits.
  const uint32_t w = (alpha * 8454401u) >> 23;
  return static_cast<uint8_t>(std::min<uint32_t>(CellStep(paperValue, cellValue, w), 255u));
}

// The lowest level in the whole image, which the export takes as the ground level of the grain. An
// invalid or empty image gives 0.
uint8_t SmallestByte(CImage8* image) {
  CImNav8 nav(image);
  if (!nav.IsValid() || nav.GetWidth() <= 0 || nav.GetHeight() <= 0) return 0;
  uint8_t smallest = 255;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    const uint8_t* row = nav.GetRow(y);
    smallest = std::min(smallest, *std::min_element(row, row + nav.GetWidth()));
  }
  return smallest;
}

}  // namespace

// Walks the cells twice: the first pass finds the lowest and highest relief, the second writes
// colours and channels with the relief stretched between them. All four images are required. A
// failure after the first resize leaves the images in whatever state they had reached.
ResultCode CLayerManager::ExportLayerToImages(LayerExportRequest* request) {
  if (request == nullptr || request->colourImage == nullptr || request->reliefImage == nullptr ||
      request->shineImage == nullptr || request->reflectImage == nullptr) {
    return kResultBadParameter;
  }
  const int32_t count = GetLayerCount();
  if (count <= 0) return kResultBadParameter;
  // With 4 layers an index of 9 selects layer 3 and -1 selects layer 0.
  CLayerBase* base = GetLayer(std::clamp(request->layerIndex, 0, count - 1));
  if (base == nullptr || !IsPaintBearing(base->layerType)) return kResultBadParameter;
  // The cast relies on the IsPaintBearing test just above; it must not be moved before it.
  CLayer* layer = static_cast<CLayer*>(base);
  const int32_t width = layer->width;
  const int32_t height = layer->height;

  CImageBase* images[4] = {request->colourImage, request->reliefImage, request->shineImage, request->reflectImage};
  for (CImageBase* image : images) {
    const ResultCode code = image->Resize(width, height);
    if (code != kResultSuccess) return code;
  }
  // The navigators are made after the resizing so that they refer to the new pixels.
  CImNav colourNav(request->colourImage);
  CImNav8 reliefNav(request->reliefImage);
  CImNav8 shineNav(request->shineImage);
  CImNav8 reflectNav(request->reflectImage);
  if (!colourNav.IsValid() || !reliefNav.IsValid() || !shineNav.IsValid() || !reflectNav.IsValid()) {
    return kResultOutOfMemory;
  }

  // The canvas's neutral grain is blank, so without a grain of its own the
  // layer's relief has no paper part; only the layer's own grain is sampled.
  CImage8* grain = layer->grainImage;
  CImNav8 grainNav(grain);
  const bool ownGrain = grain != nullptr && grainNav.IsValid() && grainNav.GetWidth() > 0 && grainNav.GetHeight() > 0;
  const int64_t g0 = ownGrain ? SmallestByte(grain) : 0;
  // Grain pixels per layer pixel in 16.16 fixed point: a curve value of 2 gives 32768, half a
  // grain pixel per step.
  const int64_t step = std::lround(65536.0 / QuadraticScaleCurve(layer->grainScale));
  // Carries the sign of the depth: 1.0 gives 512 and -0.5 gives -256.
  const int64_t amplitude = std::lround(layer->grainDepth * 512.0);
  int64_t ox = 0;
  int64_t oy = 0;
  if (ownGrain) {
    const int32_t canvasWidth = canvas_ != nullptr ? canvas_->GetCanvasWidth() : width;
    const int32_t canvasHeight = canvas_ != nullptr ? canvas_->GetCanvasHeight() : height;
    // Centres the grain on the canvas, then shifts it by the surface offset. A grain 256 wide on a
    // canvas of 1000 starts at -372; negative positions are fine because sampling wraps.
    ox = std::lround((grainNav.GetWidth() - canvasWidth) * 0.5 - surface_.offsetX);
    oy = std::lround((grainNav.GetHeight() - canvasHeight) * 0.5 - surface_.offsetY);
  }

  // The weight of the paper, fully on or fully off. With 0 the paper's shine and reflect values
  // below become 0 as well.
  const int32_t f = request->paper != 0 ? 255 : 0;
  const CPixel paperPixel = ScaleAlphaByLevel(paperColour, static_cast<uint32_t>(f + 1));
  const uint32_t paperShineValue = static_cast<uint32_t>(std::lround(paperShine * f));
  const uint32_t paperReflectValue = static_cast<uint32_t>(std::lround(paperReflect * f));

  // Both passes must take relief from this one lambda, or the limits found first would not fit the
  // values written later.
  auto relief = [&](const CPaintCell* cell, int32_t x, int32_t y) -> int64_t {
    // Paint alone is height times alpha, so thin paint stands lower; a missing cell is 0.
    if (f == 0) return cell != nullptr ? static_cast<int64_t>(cell->height) * (cell->colour >> 24) : 0;
    int64_t value = 0;
    if (ownGrain) {
      // 16.16 positions wrap around the grain; the arithmetic is kept in
      // 32 bits as the sampler's positions are.
      const int32_t gx = static_cast<int32_t>(static_cast<uint32_t>((x + ox) * step));
      const int32_t gy = static_cast<int32_t>(static_cast<uint32_t>((y + oy) * step));
      const int64_t r = grainNav.SampleWrapped(gx, gy);
      // The ground level comes off once for a non-negative depth and three times for a negative
      // one: with r 100 and g0 20 the base is 80 or 40. A negative amplitude then turns high grain
      // into low relief.
      const int64_t base = layer->grainDepth >= 0.0f ? r - g0 : r - 3 * g0;
      // A base of 80 with amplitude 512 and f 255 gives 40800.
      value = (base * amplitude * f) >> 8;
    }
    if (cell != nullptr) {
      const int64_t alpha = cell->colour >> 24;
      // With paper, f is 255 and the alpha term shifts down to 0, so a height of 10 adds 2550 at
      // any alpha.
      value += static_cast<int64_t>(cell->height) * (f + ((alpha * (256 - f)) >> 8));
    }
    return value;
  };

  CPaintCellNav cells(&layer->cells);
  if (!cells.IsValid()) return kResultOutOfMemory;
  // The cell map may differ in size from the layer; just the area common to both is visited.
  const int32_t rows = std::min(height, cells.GetHeight());
  const int32_t columns = std::min(width, cells.GetWidth());
  int64_t lo = 0x6FFFFFFF;
  int64_t hi = 0;
  for (int32_t y = 0; y < rows; ++y) {
    cells.BeginRow(y);
    for (int32_t x = 0; x < columns; ++x) {
      // Missing cells count too: without paper a single one brings the lowest value down to 0.
      const int64_t v = relief(cells.Next(), x, y);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  for (int32_t y = 0; y < rows; ++y) {
    cells.BeginRow(y);
    CPixel* colourRow = colourNav.GetRow(y);
    uint8_t* reliefRow = reliefNav.GetRow(y);
    uint8_t* shineRow = shineNav.GetRow(y);
    uint8_t* reflectRow = reflectNav.GetRow(y);
    for (int32_t x = 0; x < columns; ++x) {
      const CPaintCell* cell = cells.Next();
      const uint32_t alpha = cell != nullptr ? cell->colour >> 24 : 0;
      if (cell == nullptr || alpha == 0) {
        colourRow[x] = paperPixel;
      } else if (alpha == 255 || (paperPixel >> 24) == 0) {
        // An opaque cell hides the paper, and without paper there is nothing to mix with. The
        // cell's colour is stored unchanged, alpha included.
        colourRow[x] = cell->colour;
      } else {
        colourRow[x] = OverPlain(cell->colour, paperPixel);
      }
      // The colour is already written at this point; only the three channels are skipped.
      if (cell == nullptr && f == 0) continue;
      const int64_t v = relief(cell, x, y);
      // The equality test also prevents a division by zero. With lo 100 and hi 300, a value of 200
      // gives 127.
      reliefRow[x] = hi == lo ? 0 : static_cast<uint8_t>(std::clamp<int64_t>(((v - lo) * 255) / (hi - lo), 0, 255));
      // The lowest bit of gloss is not part of the shine value: 0x81 exports as 0x80.
      const uint32_t shine = cell != nullptr ? cell->gloss & 0xFEu : 0;
      const uint32_t reflect = cell != nullptr ? cell->metal : 0;
      // Over paper the values are mixed by alpha; for paint alone they are exported as stored,
      // without regard to alpha.
      if (f != 0) {
        shineRow[x] = cell != nullptr ? TowardCell(paperShineValue, shine, alpha) : static_cast<uint8_t>(paperShineValue);
        reflectRow[x] =
            cell != nullptr ? TowardCell(paperReflectValue, reflect, alpha) : static_cast<uint8_t>(paperReflectValue);
      } else {
        shineRow[x] = static_cast<uint8_t>(shine);
        reflectRow[x] = static_cast<uint8_t>(reflect);
      }
    }
  }
  return kResultSuccess;
}
