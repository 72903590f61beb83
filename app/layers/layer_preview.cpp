// A paint layer's thumbnail over the grey checkerboard, and the interactive
// transform of its content: the layer is the transform overlay's client and
// shows itself moved, turned, scaled, mirrored or distorted through the
// program renderer's live preview (layer_render_services.h) while the user
// drags.
#include <algorithm>
#include <cmath>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_render_services.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/timer.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/imaging/region.h"

namespace {

constexpr CPixel kCheckerA = 0xFFE0E0E0u;
constexpr CPixel kCheckerB = 0xFFF0F0F0u;

// Squares of four pixels, anchored to the middle of the area. At 100 by 100, x 0 gives 50 % 8 = 2
// and x 2 gives 52 % 8 = 4, so the first change of shade comes at x 2. Coordinates must be those
// of the whole preview, or partly redrawn areas would not join up.
CPixel CheckerAt(int32_t x, int32_t y, int32_t width, int32_t height) {
  const bool cx = ((x + width / 2) % 8) >= 4;
  const bool cy = ((y + height / 2) % 8) >= 4;
  return cx == cy ? kCheckerA : kCheckerB;
}

// a moved toward b by w on 256, rounded.
int32_t Toward(int32_t a, int32_t b, int32_t w) {
  // An exact half stays with a: a difference of 1 at w 128 gives (128 + 127) >> 8 = 0. From 100 to
  // 0 at w 128 the step is 50.
  const int32_t step = (std::abs(b - a) * w + 127) >> 8;
  return b >= a ? a + step : a - step;
}

CPixel OverChecker(CPixel p, CPixel c) {
  const uint32_t alpha = p >> 24;
  if (alpha == 0) return c;
  if (alpha == 255) return p;
  // Maps alpha to a weight of 0..256; 254 becomes 255 and 255 would become 256, so the weight
  // never falls short of the full range.
  const int32_t h = static_cast<int32_t>((alpha * 4227199u) >> 22);
  CPixel out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t pc = static_cast<int32_t>((p >> shift) & 0xFF);
    const int32_t cc = static_cast<int32_t>((c >> shift) & 0xFF);
    out |= static_cast<uint32_t>(Toward(cc, pc, h)) << shift;
  }
  return out;
}

// The union of a mask value's two 8-bit coverages, 0..255.
int32_t MaskUnion(uint16_t value) {
  const int32_t high = value >> 8;
  const int32_t low = value & 0xFF;
  // The uncovered parts are multiplied, so either coverage at 255 gives 255. For 0x8080 that is
  // 255 - (127 * 127) / 255 = 255 - 63 = 192; for 0x8000 it is 128.
  return 255 - ((255 - high) * (255 - low)) / 255;
}

// Turns 0..255 into 0..256, so a fully selected cell is replaced completely. The product must be
// unsigned: 255 * 8454401 = 2155872255 does not fit a signed 32-bit value, and shifted by 23 it
// gives 256.
int32_t WeightOf(int32_t unionValue) { return static_cast<int32_t>((static_cast<uint32_t>(unionValue) * 8454401u) >> 23); }

// Random reads of a map's cells; missing tiles and cells outside read empty.
class CellReader {
 public:
  explicit CellReader(CPaintCellMap* map) : nav_(map), map_(map) {
    bounds_ = map->GetBounds();
    columns_ = TileColumns(bounds_.right);
  }
  bool Valid() const { return nav_.IsValid() != 0; }
  CPaintCell At(int32_t x, int32_t y) const {
    // Interpolation asks for cells one step past the right and bottom edges, so this check is part
    // of normal use and gives those neighbours an empty cell.
    if (x < 0 || y < 0 || x >= bounds_.right || y >= bounds_.bottom) return CPaintCell{};
    const CPaintCellMap::CPaintCellTile* tile = map_->GetTile(TileIndexOf(x, y, columns_), 1);
    if (tile == nullptr || tile->GetCells() == nullptr) return CPaintCell{};
    // Cells lie row by row inside a tile; the masked coordinates are the position within it, while
    // TileIndexOf has picked the tile from the full ones.
    return tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)];
  }

 private:
  CPaintCellNav nav_;  // keeps the map resident while the reader lives
  CPaintCellMap* map_;
  Rect bounds_;
  // Tiles in one row of the map, taken from its right bound; TileIndexOf needs it to find a tile's
  // number.
  int32_t columns_ = 1;
};

// The layer's colour with the other layer's mixed in by k on 256.
CPixel Substitute(CPixel layer, CPixel other, int32_t k) {
  if (k <= 0) return layer;
  const uint32_t la = layer >> 24;
  const uint32_t oa = other >> 24;
  // A fully transparent layer has no colour worth mixing, so the other's colour is taken whole and
  // only its alpha is scaled. An opaque other at k 128 gives (255 * 128) >> 8 = 127.
  if (la == 0) return (other & 0x00FFFFFFu) | (((oa * static_cast<uint32_t>(k)) >> 8) << 24);
  // The reverse case: the layer keeps its colour and fades out as k grows, reaching alpha 0 at k
  // 256.
  if (oa == 0) return (layer & 0x00FFFFFFu) | (((la * static_cast<uint32_t>(256 - k)) / 256) << 24);
  CPixel out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t a = static_cast<int32_t>((layer >> shift) & 0xFF);
    const int32_t b = static_cast<int32_t>((other >> shift) & 0xFF);
    // The signed division cuts toward zero, so the result stays on the layer's side: from 200 to
    // 100 at k 129 the change is -12900 / 256 = -50, giving 150. At k 256 it is exactly the
    // other's value.
    out |= static_cast<uint32_t>(a + ((b - a) * k) / 256) << shift;
  }
  // The alpha is rounded towards the other's.
  const int32_t a = static_cast<int32_t>(la);
  const int32_t b = static_cast<int32_t>(oa);
  // Adding 255 rounds the step up, so even a weight of 1 moves a differing alpha: from 100 to 101
  // at k 1 the step is (1 + 255) >> 8 = 1.
  const int32_t step = (std::abs(b - a) * k + 255) >> 8;
  const int32_t alpha = b >= a ? std::min(b, a + step) : std::max(b, a - step);
  return out | (static_cast<uint32_t>(alpha) << 24);
}

// Bilinear mix of four mask values: along x for both rows, then along y, rounding at each stage.
// With fractions of 0..255 the result stays within 0..255; 0 and 255 in both rows, at fx 128, give
// (32640 + 127) >> 8 = 127.
int32_t MixWeights(int32_t w00, int32_t w10, int32_t w01, int32_t w11, int32_t fx, int32_t fy) {
  const int32_t top = (w00 * (256 - fx) + w10 * fx + 127) >> 8;
  const int32_t bottom = (w01 * (256 - fx) + w11 * fx + 127) >> 8;
  return (top * (256 - fy) + bottom * fy + 127) >> 8;
}

}  // namespace

// ---- the thumbnail ----

ResultCode CLayer::RenderPreviewRect(const Rect& rectIn, Point size, CImage16* mask16, CLayer* other) {
  const Rect map = cells.GetBounds();
  const int32_t pw = preview.GetWidth();
  const int32_t ph = preview.GetHeight();
  if (preview.HasPixels() == 0 || cells.IsSized() == 0 || pw <= 0 || ph <= 0 || map.IsEmpty() || size.x < 2 ||
      size.y < 2) {
    return kResultSuccess;
  }
  autoAdded = 0;
  const Rect rect = ClipRectToRect(rectIn, Rect{0, 0, pw, ph});
  if (rect.IsEmpty()) return kResultSuccess;
  // This navigator covers only the clipped rectangle, so its rows and columns start at 0 there.
  // The loops add rect.top and rect.left wherever a position in the whole preview is needed.
  CImNav out(&preview, &rect);
  if (out.IsValid() == 0) return kResultOutOfMemory;
  CellReader layer(&cells);
  if (!layer.Valid()) return kResultOutOfMemory;

  // The substitution source: the other layer shows where the mask selects.
  const bool substitute = mask16 != nullptr && mask16->HasPixels() != 0 && other != nullptr &&
                          mask16->GetWidth() == GetWidth() && mask16->GetHeight() == GetHeight() &&
                          other->GetWidth() == GetWidth() && other->GetHeight() == GetHeight();
  CellReader* otherReader = nullptr;
  CImNav16* maskNav = nullptr;
  // The reader needs a map even when nothing is substituted, so it is then built over this layer's
  // own cells and left unused.
  CellReader otherCells(substitute ? &other->cells : &cells);
  CImNav16 maskView(substitute ? mask16 : nullptr);
  // If the other layer's cells or the mask cannot be opened, the thumbnail is still drawn, just
  // without the substitution.
  if (substitute && otherCells.Valid() && maskView.IsValid() != 0) {
    otherReader = &otherCells;
    maskNav = &maskView;
  }
  auto maskAt = [&](int32_t x, int32_t y) -> int32_t {
    // Positions outside the mask count as unselected; the interpolation below reaches one past its
    // edge.
    if (x < 0 || y < 0 || x >= maskNav->GetWidth() || y >= maskNav->GetHeight()) return 0;
    return MaskUnion(maskNav->GetRow(y)[x]);
  };

  // Layer cells per preview pixel on each axis: above 1 the thumbnail shrinks the layer, below 1
  // it enlarges it.
  const double fx = static_cast<double>(size.x) / pw;
  const double fy = static_cast<double>(size.y) / ph;
  // One axis at or below 1.125 is enough to choose interpolation for both. A size of 440 on a 400
  // pixel preview gives 1.1 and interpolates if so chosen; 800 gives 2.0 and, if the other axis is
  // also above the limit, averages boxes.
  if (fx <= 1.125 || fy <= 1.125) {
    // Positions are held with 16 fraction bits: the upper part is the cell, the top 8 fraction
    // bits the weight. At fx 0.5 the step is 32768, so pixel 3 stands at 98304, which is cell 1
    // with weight 128.
    const int64_t stepX = std::llround(fx * 65536.0);
    for (int32_t j = 0; j < rect.Height(); ++j) {
      const int64_t py = std::llround((j + rect.top) * fy * 65536.0);
      const int32_t y0 = static_cast<int32_t>(py >> 16);
      const int32_t wy = static_cast<int32_t>((py >> 8) & 0xFF);
      int64_t px = std::llround(rect.left * fx * 65536.0);
      CPixel* row = out.GetRow(j);
      for (int32_t i = 0; i < rect.Width(); ++i, px += stepX) {
        const int32_t x0 = static_cast<int32_t>(px >> 16);
        const int32_t wx = static_cast<int32_t>((px >> 8) & 0xFF);
        CPaintCell mixed;
        mixed.Interpolate(layer.At(x0, y0), layer.At(x0 + 1, y0), layer.At(x0, y0 + 1), layer.At(x0 + 1, y0 + 1),
                          static_cast<uint32_t>(wx), static_cast<uint32_t>(wy));
        CPixel colour = mixed.colour;
        if (otherReader != nullptr) {
          const int32_t e = MixWeights(maskAt(x0, y0), maskAt(x0 + 1, y0), maskAt(x0, y0 + 1), maskAt(x0 + 1, y0 + 1), wx, wy);
          // Where none of the four mask values select anything, the other layer's four cells need
          // not be read.
          if (e != 0) {
            CPaintCell theirs;
            theirs.Interpolate(otherReader->At(x0, y0), otherReader->At(x0 + 1, y0), otherReader->At(x0, y0 + 1),
                               otherReader->At(x0 + 1, y0 + 1), static_cast<uint32_t>(wx), static_cast<uint32_t>(wy));
            colour = Substitute(colour, theirs.colour, WeightOf(e));
          }
        }
        row[i] = OverChecker(colour, CheckerAt(i + rect.left, j + rect.top, pw, ph));
      }
    }
    return kResultSuccess;
  }

  // Shrinking: each preview pixel averages the cells of its box.
  const int32_t shiftX = static_cast<int32_t>(std::lround(size.x / 2.0 - (map.left + map.right) / 2.0));
  const int32_t shiftY = static_cast<int32_t>(std::lround(size.y / 2.0 - (map.top + map.bottom) / 2.0));
  for (int32_t j = 0; j < rect.Height(); ++j) {
    const int32_t pyAbs = j + rect.top;
    const int32_t yFirst = std::max<int32_t>(static_cast<int32_t>(std::lround(pyAbs * fy)) + shiftY, map.top);
    // The last cell is one before the next box's first, so boxes neither overlap nor leave gaps.
    // At fy 2.5 with no shift, pixel 0 takes cells 0 to 2 and pixel 1 cells 3 and 4.
    const int32_t yLast = std::min<int32_t>(static_cast<int32_t>(std::lround((pyAbs + 1) * fy)) - 1 + shiftY, map.bottom - 1);
    CPixel* row = out.GetRow(j);
    for (int32_t i = 0; i < rect.Width(); ++i) {
      const int32_t pxAbs = i + rect.left;
      const int32_t xFirst = std::max<int32_t>(static_cast<int32_t>(std::lround(pxAbs * fx)) + shiftX, map.left);
      const int32_t xLast = std::min<int32_t>(static_cast<int32_t>(std::lround((pxAbs + 1) * fx)) - 1 + shiftX, map.right - 1);
      const CPixel checker = CheckerAt(pxAbs, pyAbs, pw, ph);
      // Both scales exceed 1.125 here, so a box holds at least one cell until it is clipped to the
      // map; an empty one lies outside the layer.
      if (xLast < xFirst || yLast < yFirst) {
        row[i] = checker;
        continue;
      }
      uint64_t alphaSum = 0, red = 0, green = 0, blue = 0;
      for (int32_t y = yFirst; y <= yLast; ++y) {
        for (int32_t x = xFirst; x <= xLast; ++x) {
          CPixel colour = layer.At(x, y).colour;
          if (otherReader != nullptr) {
            const int32_t k = WeightOf(maskAt(x, y));
            if (k != 0) colour = Substitute(colour, otherReader->At(x, y).colour, k);
          }
          const uint64_t a = colour >> 24;
          // Colours are summed weighted by alpha, so transparent cells do not tint the average. An
          // opaque red cell beside an empty one gives alpha 255 / 2 = 127 but still red 255.
          alphaSum += a;
          red += a * ((colour >> 16) & 0xFF);
          green += a * ((colour >> 8) & 0xFF);
          blue += a * (colour & 0xFF);
        }
      }
      // A box of wholly transparent cells shows the checker, and the divisions by alphaSum below
      // never meet zero.
      if (alphaSum == 0) {
        row[i] = checker;
        continue;
      }
      // Empty cells count here too, so alpha is the mean over the whole box while the colours are
      // divided by the alpha sum alone.
      const uint64_t count = static_cast<uint64_t>(xLast - xFirst + 1) * static_cast<uint64_t>(yLast - yFirst + 1);
      const CPixel colour = static_cast<CPixel>(((alphaSum / count) << 24) | ((red / alphaSum) << 16) |
                                                ((green / alphaSum) << 8) | (blue / alphaSum));
      row[i] = OverChecker(colour, checker);
    }
  }
  return kResultSuccess;
}

ResultCode CLayer::RenderPreviewFull() {
  const Rect map = cells.GetBounds();
  const Rect whole{0, 0, preview.GetWidth(), preview.GetHeight()};
  if (preview.HasPixels() == 0 || cells.IsSized() == 0 || map.IsEmpty() || whole.IsEmpty()) return kResultSuccess;
  autoAdded = 0;
  // Clearing first makes the margins around the fitted area transparent, so the last loop turns
  // them into plain checker and no old thumbnail shows there.
  preview.ClearPixels();
  Rect fitted;
  FitRectInRect(&fitted, map, whole);
  ResultCode code = kResultSuccess;
  {
    CImNav into(&preview, &fitted);
    if (into.IsValid() == 0) return kResultOutOfMemory;
    CPaintCellNav nav(&cells);
    // A failed stretch does not stop the drawing: the checker is still laid under whatever the
    // preview holds, and the code is returned at the end.
    code = nav.StretchToImage(&into);
  }
  CImNav all(&preview);
  if (all.IsValid() == 0) return kResultOutOfMemory;
  for (int32_t y = 0; y < all.GetHeight(); ++y) {
    CPixel* row = all.GetRow(y);
    for (int32_t x = 0; x < all.GetWidth(); ++x) row[x] = OverChecker(row[x], CheckerAt(x, y, whole.right, whole.bottom));
  }
  return code;
}

ResultCode CLayer::DrawPreview(PreviewDrawRequest* request, Point size) {
  if (request == nullptr) return kResultSuccess;
  int32_t repaint = 1;
  // With nothing dirty, or when forced, the whole layer is taken as the area. The request then
  // decides whether the thumbnail is rendered anew or the existing preview is only copied to the
  // widget.
  if (previewDirty.IsEmpty() || request->force != 0) {
    repaint = request->repaintWhenClean;
    previewDirty = cells.GetBounds();
  }
  CImage* image = request->widget != nullptr ? request->widget->GetOwnImage() : nullptr;
  const int32_t lw = GetWidth();
  const int32_t lh = GetHeight();
  // Leaving here keeps previewDirty for a later call. The size test also keeps the divisions by lw
  // and lh below from meeting zero.
  if (image == nullptr || image->HasPixels() == 0 || lw <= 1 || lh <= 1) return kResultSuccess;

  auto mapped = [&](int32_t w, int32_t h) {
    // One pixel is added on each side to make up for the integer division. A dirty span of 10 to
    // 20 in a layer 100 wide maps to 4 to 11 in a preview 50 wide; the clipping below removes what
    // falls outside.
    return Rect{w * previewDirty.left / lw - 1, h * previewDirty.top / lh - 1, w * previewDirty.right / lw + 1,
                h * previewDirty.bottom / lh + 1};
  };
  Rect inPreview = mapped(preview.GetWidth(), preview.GetHeight());
  Rect inWidget = mapped(image->GetWidth(), image->GetHeight());
  // mapped reads previewDirty itself, so both rectangles must be worked out before it is emptied.
  previewDirty = Rect{0, 0, 0, 0};
  inPreview = ClipRectToRect(inPreview, Rect{0, 0, preview.GetWidth(), preview.GetHeight()});
  inWidget = ClipRectToRect(inWidget, Rect{0, 0, image->GetWidth(), image->GetHeight()});
  if (inPreview.IsEmpty() || inWidget.IsEmpty()) return kResultSuccess;

  if (repaint != 0) {
    const ResultCode code = RenderPreviewRect(inPreview, size, request->mask16, request->other);
    if (code != kResultSuccess) return code;
  }
  CImNav from(&preview, &inPreview);
  CImNav to(image, &inWidget);
  if (from.IsValid() == 0 || to.IsValid() == 0) return kResultOutOfMemory;
  const ResultCode copied = ScaledCopy(&to, &from, 0);
  if (copied != kResultSuccess) return copied;
  request->widget->InvalidateArea(inWidget, 0);
  return kResultSuccess;
}

// ---- the interactive transform ----

namespace {

// The corner-mode answer of the move tool: its transform-mode value.
int32_t MoveToolTransformMode(vCCmdTarget* asker) {
  // Stays 0, meaning no corner mode, when no receiver writes through the pointer.
  int32_t mode = 0;
  const int64_t param = ParamFromPointer(&mode);
  asker->SendToBackbone(kMessageMoveToolTransformMode, asker, ParamLow(param), ParamHigh(param));
  return mode;
}

// Null also covers a canvas whose view area is empty; the callers then end with success and do
// nothing.
CLayerManagerCanvas* FrontCanvasWithView() {
  if (GetGlobalBackbone() == nullptr) return nullptr;
  CLayerManagerCanvas* canvas = GetFrontCanvas();
  if (canvas == nullptr || canvas->GetViewArea().IsEmpty()) return nullptr;
  return canvas;
}

// What the layer callback remembers between calls of one session.
struct LayerSessionMemory {
  Vec2 translation;
  // Set once the finish message or the question has gone out, so an end phase after an apply does
  // not finish the transform twice.
  bool committed = false;
  int32_t cornerMode = 0;
};
// There is a single memory for the whole program, not one per layer, so it holds one session at a
// time; the start phase resets it.
LayerSessionMemory layerSession;
CTimer* sessionTimer = nullptr;

}  // namespace

ResultCode CLayer::BeginTransform() {
  if (IsPositionLocked()) return SendLockedNotice();
  if (IsEmpty() != 0) return kResultSuccess;
  CLayerManagerCanvas* canvas = FrontCanvasWithView();
  if (canvas == nullptr) return kResultSuccess;
  const int32_t corner = MoveToolTransformMode(this) != 0 ? 1 : 0;

  TransformState state;
  InitTransformState(&state);
  // The uniform flag goes with the plain transform in all cases, and with corner mode only while
  // PerspectiveModeFlag is set; the callback keeps to the same rule.
  state.flags = 0x27 | (corner != 0 ? kTransformStateCornerMode : 0) |
                (corner == 0 || PerspectiveModeFlag != 0 ? kTransformStateUniform : 0);
  CPendingLayerTransform* pending = GetPendingLayerTransform();
  const bool centred = pending != nullptr && pending->layerCentred != 0;
  Rect bounds{-1, -1, -1, -1};
  // With the pending transform centred on the layer, the bounds are taken without the selection
  // mask. The -1 values set beforehand let the next line tell that no bounds were written.
  GetContentBounds(&bounds, centred ? nullptr : canvas->GetActiveSelectionMask());
  if (bounds.left < 0 || bounds.IsEmpty()) return kResultSuccess;

  // The layer is centred on the canvas: 800 in 1000 gives an offset of 100, and a layer larger
  // than the canvas gets a negative one. The content rectangle handed to the overlay is thereby in
  // canvas coordinates.
  const Vec2 offset{static_cast<float>(canvas->GetCanvasWidth() - GetWidth()) / 2.0f,
                    static_cast<float>(canvas->GetCanvasHeight() - GetHeight()) / 2.0f};
  state.content = OffsetRectF(RRect{static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                                    static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)},
                              offset);
  state.scaleX = state.scaleY = 1.0f;
  state.rotation = 0.0f;
  if (pending != nullptr) {
    // A session picks up the offset already in the pending record, while scale and rotation start
    // afresh.
    state.translation = Vec2{pending->record.offsetX, pending->record.offsetY};
  }
  // Clockwise from the top left. The callback later hands the corners and the content rectangle
  // together to SetCorners, so their order matters.
  state.corners[0] = Vec2{state.content.left, state.content.top};
  state.corners[1] = Vec2{state.content.right, state.content.top};
  state.corners[2] = Vec2{state.content.right, state.content.bottom};
  state.corners[3] = Vec2{state.content.left, state.content.bottom};
  // This is the rectangle CapturePerspectivePlane asked the services to fill.
  state.secondRect = RRect{static_cast<float>(storedBlock.rect[0]), static_cast<float>(storedBlock.rect[1]),
                           static_cast<float>(storedBlock.rect[2]), static_cast<float>(storedBlock.rect[3])};
  SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);
  ResultCode code = kResultSuccess;
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  // Without an overlay no session begins and the result is still success; the state is destroyed
  // on either route.
  if (CXFormOverlayServices* overlay = services != nullptr ? services->GetTransformOverlay() : nullptr) {
    code = overlay->BeginSession(state, TransformSessionCallback, this, canvas->GetLayerManager()->IndexOfLayer(this));
  }
  DestroyTransformState(&state);
  return code;
}

// The overlay calls this with the layer given to BeginSession as client. Each call first brings
// the mode flags up to date, then refreshes the live preview if something changed, and last
// finishes the transform in the apply and end phases.
ResultCode CLayer::TransformSessionCallback(void* client, int32_t index, int32_t, TransformState* state,
                                            int32_t phase) {
  auto* self = static_cast<CLayer*>(client);
  if (self == nullptr || state == nullptr) return kResultSuccess;
  CLayerManagerCanvas* canvas = FrontCanvasWithView();
  if (canvas == nullptr) return kResultSuccess;
  // Asked again on every call, so a mode switched during the drag takes effect at the next one.
  const int32_t corner = MoveToolTransformMode(self);
  float w = 1.0f;
  if (corner != 0) {
    state->flags |= kTransformStateCornerMode;
    if (PerspectiveModeFlag != 0) {
      state->flags |= kTransformStateUniform;
      // The uniform factor counts only while PerspectiveModeFlag is set; otherwise w stays 1 and
      // the two scales pass through unchanged.
      w = state->uniformFactor;
    } else {
      state->flags &= ~kTransformStateUniform;
    }
  } else {
    state->flags &= ~kTransformStateCornerMode;
    state->flags |= kTransformStateUniform;
    if (PerspectiveModeFlag != 0) w = state->uniformFactor;
  }
  const float sx = state->scaleX * w;
  const float sy = state->scaleY * w;
  if (phase == kTransformPhaseStart) layerSession = LayerSessionMemory{};
  CLayerRenderServices* renderer = GetLayerRenderServices();
  CPendingLayerTransform* pending = renderer != nullptr ? renderer->GetPendingTransform() : nullptr;

  // A quiet end skips the preview update but still reaches the finishing part below.
  if (phase != kTransformPhaseEndQuietly && pending != nullptr) {
    const TransformRecord& record = pending->record;
    bool unchanged = corner == layerSession.cornerMode && state->mirrorX == record.mirrorHorizontal &&
                     state->mirrorY == record.mirrorVertical;
    if (unchanged && corner != 0) {
      // In corner mode the four corners alone describe the shape, so translation, rotation and
      // scale are compared only in the plain mode.
      unchanged = TransformRecord::CornersDiffer(record, state->corners) == 0;
    } else if (unchanged) {
      // The record holds the rotation with the opposite sign, and the translation is checked
      // against the session memory instead of the record.
      unchanged = state->translation == layerSession.translation && state->rotation == -record.rotation &&
                  sx == record.scaleX && sy == record.scaleY;
    }
    if (!unchanged || phase == kTransformPhaseStart) {
      CLayerManager& manager = *canvas->GetLayerManager();
      CRegion region;
      // The region takes the layer's area under the old record here and under the new one further
      // down. Both are needed: without the first, the place the layer has just left would not be
      // redrawn.
      ResultCode code = manager.AddLayerViewRegion(&region, index, renderer);
      if (code != kResultSuccess) return code;
      layerSession.translation = state->translation;
      layerSession.cornerMode = corner;
      SetRecordFromTransformState(&pending->record, *state, sx, sy,
                                  Vec2{static_cast<float>(canvas->GetCanvasWidth()),
                                       static_cast<float>(canvas->GetCanvasHeight())});
      TransformRecord::SetCorners(&pending->record, state->corners, state->content);
      pending->record.mode = corner;
      pending->layerIndex = index;
      code = manager.AddLayerViewRegion(&region, index, renderer);
      if (code != kResultSuccess) return code;
      code = renderer->RenderTransformPreview(canvas, region, index, pending->layerCentred,
                                              manager.GetLayerCount() - 1);
      if (code != kResultSuccess) return code;
      for (int32_t i = 0; i < region.GetCount(); ++i) canvas->InvalidateViewRect(region.GetRect(i));
      if (sessionTimer == nullptr) sessionTimer = new CTimer();
      if (sessionTimer != nullptr) sessionTimer->Reset();
    }
  }

  if (phase == kTransformPhaseApply) {
    // Applying always sends the finish message; committed then keeps the end phase from sending
    // another.
    self->SendToBackboneFlagged(kMessageFinishTransform, self, 1, 0);
    layerSession.committed = true;
    return kResultSuccess;
  }
  if (phase != kTransformPhaseEnd && phase != kTransformPhaseEndQuietly) return kResultSuccess;
  if (!layerSession.committed) {
    // A text or sticker layer ending in corner mode raises a question instead of being finished at
    // once. Either way the session counts as committed.
    if (corner != 0 && (self->layerType == kLayerTypeText || self->layerType == kLayerTypeSticker)) {
      self->SendToUIManagerFlagged(kMessageTransformQuestion, self, 0, 0);
    } else {
      self->SendToBackboneFlagged(kMessageFinishTransform, self, 1, 0);
    }
    layerSession.committed = true;
  }
  return kResultSuccess;
}

void CLayer::CapturePerspectivePlane() {
  if (PerspectiveModeFlag == 0) return;
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  if (services == nullptr) return;
  CLayerManagerCanvas* canvas = services->GetActiveCanvas();
  CImage16* mask = canvas != nullptr ? canvas->GetActiveSelectionMask() : nullptr;
  // The box of the cells the selection does not mask out wholly.
  Rect box{INT32_MAX, INT32_MAX, -1, -1};
  if (mask != nullptr) {
    CImNav16 all(mask);
    for (int32_t y = 0; all.IsValid() != 0 && y < all.GetHeight(); ++y) {
      const uint16_t* row = all.GetRow(y);
      for (int32_t x = 0; x < all.GetWidth(); ++x) {
        if ((row[x] >> 8) >= 0xFF) continue;
        // Right and bottom are exclusive: a single cell at 5, 7 gives the box 5, 7, 6, 8.
        box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    }
  }
  int32_t found = 0;
  if (mask != nullptr && !box.IsEmpty() && box.right > 0) {
    CImNav16 nav(mask, &box);
    found = services->FillPerspectivePlane(this, nav.IsValid() != 0 ? &nav : nullptr, &storedBlock);
  } else {
    found = services->FillPerspectivePlane(this, nullptr, &storedBlock);
  }
  // Recorded before the pending transform is looked up, so the layer knows the outcome even when
  // there is none.
  storedBlockPresent = found != 0 ? 1 : 0;
  CPendingLayerTransform* pending = GetPendingLayerTransform();
  if (pending == nullptr) return;
  // Reset runs whether or not a plane was found, and must come before SetSecondQuad, so that the
  // new quad is set on a pending transform already reset.
  pending->Reset();
  if (found != 0) {
    pending->SetSecondQuad(
        storedBlock.corners, RRect{static_cast<float>(storedBlock.rect[0]), static_cast<float>(storedBlock.rect[1]),
                                   static_cast<float>(storedBlock.rect[2]), static_cast<float>(storedBlock.rect[3])});
  }
}
