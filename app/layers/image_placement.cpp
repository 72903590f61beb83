// Pictures put into the current layer: replacing its content by an image
// fitted one of five ways (image import, pasted bitmaps), and laying an image
// over its paint at a zoom and an offset (the tracing image's transfer).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/cells/over_pixels.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// lround takes halves away from zero, so 12.5 gives 13 and -12.5 gives -13, which treats the two
// edges of a centred rectangle alike.
int32_t Nearest(float value) { return static_cast<int32_t>(std::lround(value)); }

// The horizontal mix of two neighbours by the fraction, as a cell of the left
// colour blended toward the right one.
CPixel MixAcross(CPixel left, CPixel right, uint32_t fx) {
  CPaintCell cell{left, 0, 0, 0};
  cell.Blend(CPaintCell{right, 0, 0, 0}, fx);
  return cell.colour;
}

// The % operator keeps the sign of the dividend: -1 % 5 is -1, which the correction turns into 4.
// The modulus must be positive.
int64_t WrapPositive(int64_t value, int64_t modulus) {
  int64_t r = value % modulus;
  if (r < 0) r += modulus;
  return r;
}

}  // namespace

// Shared checks of both placement methods. A null layerOut means there is nothing more to do, even
// when the code is success, so callers must test the layer and not the code.
ResultCode CLayerManager::PreparePlacement(CImage* image, CLayer** layerOut) {
  *layerOut = nullptr;
  if (currentIndex_ < 0 || currentIndex_ >= layers_.count) return kResultSuccess;
  CLayerBase* base = layers_.data[currentIndex_];
  if (base == nullptr || base->layerType != kLayerTypePaint) return kResultBadParameter;
  if (base->lockAll != 0 || base->preservePixels != 0) {
    // The caller gets the message's own result, with layerOut still null.
    return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  }
  CLayer* layer = AsPaintLayer(base);
  if (layer == nullptr) return kResultBadParameter;
  // Cleared before the image is looked at, so a null image still clears it.
  layer->autoAdded = 0;
  const Rect bounds = layer->cells.GetBounds();
  if (image == nullptr || bounds.right <= bounds.left || bounds.bottom <= bounds.top) return kResultSuccess;
  if (image->HasPixels() == 0 || image->GetWidth() <= 0 || image->GetHeight() <= 0) return kResultOutOfMemory;
  *layerOut = layer;
  return kResultSuccess;
}

// Common end of both placements. It expects the cells to be final, since the empty tiles go first
// and the preview is drawn from what is left.
ResultCode CLayerManager::FinishPlacement(CLayer* layer) {
  layer->cells.ReleaseEmptyTiles();
  layer->visible = 1;
  layer->PageIn();
  Point extent;
  layer->RenderPreview(*layer->GetExtent(&extent));
  UpdateLayerGroups();
  return kResultSuccess;
}

ResultCode CLayerManager::PlaceImageInCurrentLayer(CImage* image, ImagePlacementMode mode, int32_t applySurfaceHeight) {
  CLayer* layer = nullptr;
  const ResultCode ready = PreparePlacement(image, &layer);
  if (layer == nullptr) return ready;
  // Sent only once a layer has been accepted, and before its first cell changes.
  SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);

  const Rect bounds = layer->cells.GetBounds();
  const int32_t W = bounds.right - bounds.left;
  const int32_t H = bounds.bottom - bounds.top;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  {
    // The block ends both navigators before ApplySurfaceHeight and FinishPlacement work on the
    // same cells.
    CImNav whole(image);
    CPaintCellNav cells(&layer->cells);
    if (whole.IsValid() == 0 || cells.IsValid() == 0) return kResultOutOfMemory;
    // At equal sizes the mode is not consulted; the picture is copied one to one.
    if (w == W && h == H) {
      const ResultCode code = cells.CopyFromImage(&whole);
      if (code != kResultSuccess) return code;
    } else {
      cells.FillCells(nullptr);
      // Fit, cover and centre open a second navigator on these cells below, so this one gives up
      // its locks first.
      cells.ReleaseLocks();
      // Scales in layer cells per image pixel, one for each axis.
      const float mx = static_cast<float>(W) / static_cast<float>(w);
      const float my = static_cast<float>(H) / static_cast<float>(h);
      // The rectangles of the stretch, the copy or nothing, by mode.
      Rect destination{0, 0, W, H};
      Rect source{0, 0, w, h};
      ResultCode code = kResultSuccess;
      switch (mode) {
        case kPlacementStretch:
          code = cells.StretchFromImage(&whole);
          break;
        case kPlacementFit:
        case kPlacementCover: {
          // True when the height sets the common scale. Fit takes the smaller scale and cover the
          // larger. A 100 x 100 image in a 400 x 200 layer has mx 4 and my 2, so fit uses 2 and
          // fills columns 100 to 300.
          const bool pillar = (mode == kPlacementFit) == (mx > my);
          if (pillar) {
            destination = {Nearest((W - w * my) / 2), 0, Nearest((W + w * my) / 2), H};
            if (mode == kPlacementCover) source = {Nearest((w - W / my) / 2), 0, Nearest((w + W / my) / 2), h};
          } else {
            destination = {0, Nearest((H - h * mx) / 2), W, Nearest((H + h * mx) / 2)};
            // Cover reads only the part of the image that fills the layer. With the same sizes
            // that is rows 25 to 75, and 50 rows at scale 4 make the layer's 200.
            if (mode == kPlacementCover) source = {0, Nearest((h - H / mx) / 2), w, Nearest((h + H / mx) / 2)};
          }
          CPaintCellNav target(&layer->cells, &destination);
          CImNav from(image, &source);
          if (target.IsValid() == 0 || from.IsValid() == 0) return kResultOutOfMemory;
          code = target.StretchFromImage(&from);
          break;
        }
        case kPlacementCentre: {
          const int32_t cx = W >> 1;
          const int32_t cy = H >> 1;
          destination = {cx - (w >> 1), cy - (h >> 1), cx - (w >> 1) + w, cy - (h >> 1) + h};
          destination = {std::max(destination.left, 0), std::max(destination.top, 0),
                         std::min(destination.right, W), std::min(destination.bottom, H)};
          const int32_t dw = destination.right - destination.left;
          const int32_t dh = destination.bottom - destination.top;
          const int32_t icx = w >> 1;
          const int32_t icy = h >> 1;
          // The source gets the size of the clipped destination, so the copy stays one to one. For
          // W 100 and w 301, the destination -100 to 201 is clipped to 0 to 100, and the source
          // becomes 100 to 200.
          source = {icx - (dw >> 1), icy - (dh >> 1), icx - (dw >> 1) + dw, icy - (dh >> 1) + dh};
          CPaintCellNav target(&layer->cells, &destination);
          CImNav from(image, &source);
          if (target.IsValid() == 0 || from.IsValid() == 0) return kResultOutOfMemory;
          code = target.CopyFromImage(&from);
          break;
        }
        case kPlacementTile:
          code = cells.TileFromImage(&whole);
          break;
        default: break;
      }
      if (code != kResultSuccess) return code;
    }
  }
  if (applySurfaceHeight != 0) {
    const ResultCode code = layer->ApplySurfaceHeight(60);
    if (code != kResultSuccess) return code;
  }
  return FinishPlacement(layer);
}

// Works backwards from the layer: each cell's position in the image is computed and sampled there,
// and the result is laid over the existing paint. Zoom and offset count only for centre and tile.
ResultCode CLayerManager::DrawImageIntoCurrentLayer(float zoom, CImage* image, ImagePlacementMode mode,
                                                    Point offset) {
  CLayer* layer = nullptr;
  const ResultCode ready = PreparePlacement(image, &layer);
  if (layer == nullptr) return ready;

  const Rect bounds = layer->cells.GetBounds();
  const int64_t W = bounds.right - bounds.left;
  const int64_t H = bounds.bottom - bounds.top;
  const int64_t w = image->GetWidth();
  const int64_t h = image->GetHeight();
  const float z = std::clamp(zoom, 0.1f, 10.0f);
  // Image pixels per cell in 16.16: zoom 2 gives 32768, half a pixel. The clamp above also rules
  // out a division by zero.
  const int64_t s = std::lround(65536.0f / z);

  // 16.16 positions in 64 bits: a 32000-cell layer at zoom 0.1 spans more
  // than 2^31 in 16.16, and the sizes themselves reach 2^31 shifted by 16.
  int64_t sx = 0, sy = 0, x0 = 0, y0 = 0;
  switch (mode) {
    case kPlacementStretch:
      sx = w * 65536 / W;
      sy = h * 65536 / H;
      break;
    case kPlacementFit:
    case kPlacementCover:
      // The larger step shrinks the picture until all of it fits; the smaller one lets it
      // overflow. For 100 x 100 in 400 x 200 the steps are 16384 and 32768. Fit takes 32768, x0 is
      // -50 pixels, and the picture starts at column 100.
      sx = mode == kPlacementFit ? std::max(w * 65536 / W, h * 65536 / H) : std::min(w * 65536 / W, h * 65536 / H);
      sy = sx;
      x0 = (w * 65536 - W * sx) / 2;
      y0 = (h * 65536 - H * sy) / 2;
      break;
    case kPlacementCentre:
    case kPlacementTile:
      sx = sy = s;
      // The offset counts in layer cells, whatever the zoom; a positive one moves the picture
      // right and down.
      x0 = (w * 65536 - W * s) / 2 - s * offset.x;
      y0 = (h * 65536 - H * s) / 2 - s * offset.y;
      if (mode == kPlacementTile) {
        x0 = WrapPositive(x0, w * 65536);
        y0 = WrapPositive(y0, h * 65536);
      }
      break;
    default:
      // No sampling for an unknown mode: positions that never reach the image.
      sx = sy = 0;
      x0 = y0 = -(int64_t{2} << 16);
      break;
  }
  const bool tiled = mode == kPlacementTile;

  if (canvas_ != nullptr) {
    // The snapshot comes before the first cell is written, and a failure returns with the cells
    // untouched.
    ResultCode code = canvas_->BeginLayerSnapshot(0);
    if (code == kResultSuccess) {
      code = canvas_->SnapshotRegion(Rect{0, 0, canvas_->GetCanvasWidth(), canvas_->GetCanvasHeight()});
    }
    if (code == kResultSuccess) code = canvas_->CommitLayerSnapshot();
    if (code != kResultSuccess) return code;
  }

  {
    CImNav pixels(image);
    CPaintCellNav cells(&layer->cells);
    if (pixels.IsValid() == 0 || cells.IsValid() == 0) return kResultOutOfMemory;
    auto P = [&](int64_t row, int64_t column) { return pixels.GetRow(static_cast<int32_t>(row))[column]; };
    for (int64_t r = 0; r < H; ++r) {
      const int64_t y = y0 + r * sy;
      // The shift rounds down, also below zero: -0.25 becomes row -1 with fy 192, so the fraction
      // always runs toward the next row.
      int64_t iy = y >> 16;
      const uint32_t fy = static_cast<uint32_t>((y >> 8) & 0xFF);
      if (tiled) iy = WrapPositive(iy, h);
      // Row -1 is kept because its samples fade in toward row 0.
      if (!tiled && (iy < -1 || iy >= h)) continue;
      cells.BeginRow(static_cast<int32_t>(r));
      for (int64_t c = 0; c < W; ++c) {
        const int64_t x = x0 + c * sx;
        int64_t ix = x >> 16;
        const uint32_t fx = static_cast<uint32_t>((x >> 8) & 0xFF);
        CPixel sample = 0;
        bool inside = true;
        if (tiled) {
          ix = WrapPositive(ix, w);
          // The last column mixes with the first, so neighbouring tiles join without a seam.
          const int64_t ix1 = ix + 1 < w ? ix + 1 : 0;
          const int64_t iy1 = iy + 1 < h ? iy + 1 : 0;
          sample = BilinearARGB(P(iy, ix), P(iy, ix1), P(iy1, ix), P(iy1, ix1), fx, fy);
        } else if (ix < -1 || ix >= w) {
          inside = false;
        } else if (iy >= 0 && iy < h - 1 && ix >= 0 && ix < w - 1) {
          sample = BilinearARGB(P(iy, ix), P(iy, ix + 1), P(iy + 1, ix), P(iy + 1, ix + 1), fx, fy);
        } else if (iy == -1) {
          if (ix == -1) {
            // Beyond a corner only one pixel is left, and its alpha falls with both distances.
            // Fractions fx 128 and fy 127 give level 65, about a quarter of the full 256.
            sample = ScaleAlphaByLevel(P(0, 0), ((fx * (fy + 1)) >> 8) + 1);
          } else if (ix == w - 1) {
            sample = ScaleAlphaByLevel(P(0, w - 1), (((256 - fx) * fy) >> 8) + 1);
          } else {
            sample = ScaleAlphaByLevel(MixAcross(P(0, ix), P(0, ix + 1), fx), fy + 1);
          }
        } else if (iy == h - 1) {
          if (ix == -1) {
            sample = ScaleAlphaByLevel(P(h - 1, 0), (((256 - fy) * fx) >> 8) + 1);
          } else if (ix == w - 1) {
            sample = ScaleAlphaByLevel(P(h - 1, w - 1), (((256 - fx) * (255 - fy)) >> 8) + 1);
          } else {
            // Below the last row there is nothing to mix with, so alpha drops from level 256 at fy
            // 0 to 1 at fy 255.
            sample = ScaleAlphaByLevel(MixAcross(P(h - 1, ix), P(h - 1, ix + 1), fx), 256 - fy);
          }
        } else if (ix == -1) {
          sample = ScaleAlphaByLevel(P(iy + 1, 0), fx + 1);
        } else {
          sample = ScaleAlphaByLevel(P(iy + 1, w - 1), 256 - fx);
        }
        const uint32_t a = sample >> 24;
        // Called for cells outside the image too, before the continue, so that the navigator stays
        // in step with c.
        CPaintCell* cell = cells.NextWritable(inside && a != 0);
        if (!inside || cell == nullptr) continue;
        if (a != 0) {
          // An opaque sample, or a cell without paint, needs no mixing.
          if (a == 255 || (cell->colour >> 24) == 0) {
            cell->colour = sample;
          } else {
            cell->colour = OverLinear(sample, cell->colour);
          }
        }
        // Relief and metal fade by the paint's alpha: 0 leaves them alone, 128 halves them, and
        // 255 brings a height of 1000 down to 3.
        cell->height = static_cast<uint16_t>((cell->height * (256 - a)) >> 8);
        cell->metal = static_cast<uint8_t>((cell->metal * (256 - a)) >> 8);
        // The lowest bit stays out of the scaling and is set afterwards: gloss 201 at alpha 128
        // gives 100, then 101.
        cell->gloss = static_cast<uint8_t>((((cell->gloss & 0xFE) * (256 - a)) >> 8) | 1);
      }
    }
  }
  const ResultCode surface = layer->ApplySurfaceHeight(60);
  if (surface != kResultSuccess) return surface;
  return FinishPlacement(layer);
}
