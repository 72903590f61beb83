// The canvas's render slots (bringing the display image up to date after a
// change and invalidating what shows it) and its undo slots (handing
// snapshots and records to the front document's undo manager).
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_effect_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/progress.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"

namespace {

// Null both when no document services are set and when there is no front undo manager. The undo
// slots below treat null as nothing to record, so a canvas without a document goes through the
// same calls and gets success.
CCanvasUndoSnapshots* FrontUndo() {
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  return services != nullptr ? services->GetFrontUndo() : nullptr;
}

inline uint32_t AlphaOf(CPixel p) { return p >> 24; }

// A display pixel laid over the bottom layer's paper ground.
CPixel OverGround(CPixel p, CPixel g) {
  // The tests run from cheapest to dearest, and the arithmetic below leans on them: past the
  // second one neither alpha is 0. A transparent pixel yields the ground even if that is
  // transparent too.
  const uint32_t pa = AlphaOf(p);
  const uint32_t ga = AlphaOf(g);
  if (pa == 0) return g;
  if (pa == 255 || ga == 0) return p;
  if ((p & 0x00FFFFFFu) == (g & 0x00FFFFFFu) && ga == 255) return g;
  if (ga == 255) {
    // Stretches alpha to a weight out of 256, so that the division below is exact at the top: 127
    // stays 127, 128 becomes 129 and 255 would become 256.
    const uint32_t w = (pa * 4227199u) >> 22;
    CPixel out = g & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const int32_t gc = static_cast<int32_t>((g >> shift) & 0xFF);
      const int32_t pc = static_cast<int32_t>((p >> shift) & 0xFF);
      // The difference is signed, since paint may be darker than the ground. For pc 0, gc 255 and
      // w 129 it is -128.5 before rounding, giving -128 and a channel of 127.
      const int32_t c = gc + static_cast<int32_t>(std::lround((pc - gc) * static_cast<double>(w) / 256.0));
      out |= static_cast<CPixel>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
  }
  // Both alphas are translucent or the ground's is, so the work is done in 16 bits: multiplying by
  // 257 takes 255 to exactly 65535.
  const uint32_t aP = pa * 257;
  const uint32_t aG = ga * 257;
  // Combined coverage: what is left uncovered is the product of both transparencies. Two alphas of
  // 128 become 32896 each and give 49280, which is 192 in 8 bits.
  const uint32_t A = 65535u - ((65535u - aG) * (65535u - aP)) / 65536u;
  const CPixel alpha = (A / 256u) << 24;
  // Equal colours skip the mix, whose truncating divisions could shift a channel slightly.
  if ((p & 0x00FFFFFFu) == (g & 0x00FFFFFFu)) return alpha | (g & 0x00FFFFFFu);
  const uint32_t gS = ((65535u - aP) * aG) / 65536u;
  // A reciprocal that divides by A and scales back to 8 bits in one step. A is never 0 here,
  // because both alphas are at least 1. The weights aP and gS add up to no more than A, so the
  // product below stays within 255 * 16843009, the largest 32-bit value.
  const uint32_t n = 16843009u / A;
  CPixel out = alpha;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t pc = (p >> shift) & 0xFF;
    const uint32_t gc = (g >> shift) & 0xFF;
    out |= (((pc * aP + gc * gS) * n) >> 24) << shift;
  }
  return out;
}

}  // namespace

// ---- render slots ----

ResultCode CCanvas::RenderRect(const Rect& rect, int32_t flag) {
  // A missing renderer or display image skips only the drawing; the view is still invalidated and
  // the references refreshed.
  if (CTN3Renderer* renderer = GetProgramRenderer(); renderer != nullptr && displayImage != nullptr) {
    // The rectangle isn't handed to the renderer. A caller that wants a partial redraw marks the
    // dirty rows and spans first, as RedrawLayerTiles does. A failure returns before anything is
    // invalidated.
    const ResultCode result =
        renderer->RenderRegion(displayImage, this, 0, nullptr, kSelectionWithCheckerboard, nullptr, nullptr);
    if (result != kResultSuccess) return result;
  }
  // The caller's edges are inclusive; the view's are not.
  const Rect widened{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  // The view takes zoomed coordinates, while the layer preview and the references below take
  // canvas ones. The single pixel {10, 10, 10, 10} at zoom 2 is widened to {10, 10, 11, 11} and
  // invalidates {20, 20, 22, 22}.
  updater.InvalidateCanvasRect(ScaleRect(widened, zoom), flag);
  if (CLayer* layer = AsPaintLayer(GetCurrentLayer())) layer->AddPreviewDirty(widened);
  if (document != nullptr) {
    if (CCanvasDocumentServices* services = GetCanvasDocumentServices())
      services->RefreshReferences(this, widened, flag);
  }
  return kResultSuccess;
}

// A negative index is one of the renderer's selections and is passed on as it is. An index past
// the last layer, or a layer without paint, counts as success and leaves the display alone. A
// paint layer is drawn as if visible at full opacity.
ResultCode CCanvas::RenderLayerRect(int32_t index, const Rect* /*rect*/, const void* opaquePaper) {
  // The renderer takes the dirty rows and spans (or, whole, every pixel); the
  // rectangle is the callers' record of what changed.
  CTN3Renderer* renderer = GetProgramRenderer();
  if (index < 0) {
    if (renderer == nullptr || displayImage == nullptr) return kResultSuccess;
    return renderer->RenderRegion(displayImage, this, 1, opaquePaper, index, nullptr, nullptr);
  }
  if (index >= layerManager.GetLayerCount()) return kResultSuccess;
  CLayerBase* base = layerManager.GetLayer(index);
  CLayer* layer = base != nullptr && IsPaintBearing(base->layerType) ? AsPaintLayer(base) : nullptr;
  if (layer == nullptr) return kResultSuccess;
  LayerCellsGuard guard;
  // The cells must be acquired before GetCells is used below, and a failure ends the call with the
  // display untouched.
  ResultCode result = guard.Acquire(layer);
  if (result != kResultSuccess) return result;

  // With no effects, no paper relief under the bottom layer and nothing but colour in the cells,
  // the pixels can be copied without the renderer. Any one of these failing sends the layer
  // through RenderRegion.
  const bool colourOnly = layer->effects.HasActiveEffects() == 0 && !(index == 0 && layerManager.paperDepth != 0.0f) &&
                          layer->GetCells()->HasOnlyColour() != 0;
  if (colourOnly) {
    CPaintCellNav cells(layer->GetCells());
    CImNav display(displayImage);
    if (display.IsValid() == 0) return kResultOutOfMemory;
    result = cells.CopyToImage(&display);
    if (result != kResultSuccess) return result;
    if (index == 0 && layerManager.paperOpacity > 0.0f) {
      // Opacity becomes a byte, with ties going to the even number: 0.5 gives 127.5 and so 128.
      const uint32_t e = static_cast<uint32_t>(RoundToEven(layerManager.paperOpacity * 255.0));
      const CPixel paper = layerManager.paperColour;
      // Scales the paper's own alpha by the opacity. Adding 1 makes full opacity a factor of 256,
      // which leaves the alpha as it was: 0x80 stays 0x80. With e at 128 an alpha of 0xFF becomes
      // 0x80.
      const CPixel groundAlpha = static_cast<CPixel>((static_cast<uint64_t>(paper >> 8) * (e + 1)) >> 24) & 0xFFu;
      const CPixel ground = (groundAlpha << 24) | (paper & 0x00FFFFFFu);
      for (int32_t y = 0; y < display.GetHeight(); ++y) {
        CPixel* row = display.GetRow(y);
        for (int32_t x = 0; x < display.GetWidth(); ++x) row[x] = OverGround(row[x], ground);
      }
    }
    return kResultSuccess;
  }
  if (renderer == nullptr || displayImage == nullptr) return kResultSuccess;
  // The layer itself is changed for the length of the render, then put back before the result is
  // returned, so a failed render doesn't leave it visible or opaque.
  const float savedOpacity = layer->opacity;
  const int32_t savedVisible = layer->visible;
  layer->opacity = 1.0f;
  layer->visible = 1;
  result = renderer->RenderRegion(displayImage, this, 1, opaquePaper, index, nullptr, nullptr);
  layer->opacity = savedOpacity;
  layer->visible = savedVisible;
  return result;
}

// Redraws the layer tile by tile, so that the renderer works only on the areas the layer reports.
// The first failure stops the loop and the closing redraw message isn't sent.
ResultCode CCanvas::RedrawLayerTiles(CLayer* layer) {
  if (layer == nullptr) return kResultSuccess;
  CRegion region;
  ResultCode result = layer->AddTileRects(region);
  if (result != kResultSuccess) return result;
  const Rect bounds{0, 0, width, height};
  for (int32_t i = 0; i < region.GetCount(); ++i) {
    // Tiles can reach past the canvas edge; one that lies wholly outside is skipped.
    const Rect r = ClipRectToRect(region.GetRect(i), bounds);
    if (r.IsEmpty()) continue;
    // Clears the previous tile's marks, which would otherwise be rendered again with this one.
    // Spans, rows and columns have inclusive ends, hence the -1: a tile from 64 to 128 marks 64 to
    // 127.
    ResetDirtySpans();
    for (int32_t y = r.top; y < r.bottom; ++y) AddDirtySpan(y, r.left, r.right - 1);
    AddDirtyRows(r.top, r.bottom - 1);
    AddDirtyColumns(r.left, r.right - 1);
    result = RenderRect(r, 0);
    if (result != kResultSuccess) return result;
  }
  SendToUIManagerFlagged(kMessageCanvasRedraw, this, 0, 0);
  return kResultSuccess;
}

ResultCode CCanvas::DrawImageIntoLayer(CImage* image, ImagePlacementMode mode) {
  return layerManager.PlaceImageInCurrentLayer(image, mode, 0);
}

// Renders one layer into the caller's image instead of the display. The rectangle is a copy, so
// clipping it doesn't reach the caller, and an empty result is success with the target untouched.
ResultCode CCanvas::RenderLayerAlone(int32_t layerIndex, CImage* target, Rect rect) {
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, width);
  rect.bottom = std::min(rect.bottom, height);
  if (rect.IsEmpty() || layerManager.GetLayerCount() <= 0) return kResultSuccess;
  // Unlike RenderLayerRect, this clamps: with three layers, 9 means layer 2 and -1 means layer 0,
  // so the negative selections can't be used here.
  const int32_t index = std::clamp(layerIndex, 0, layerManager.GetLayerCount() - 1);
  CLayerBase* layer = layerManager.GetLayer(index);
  if (layer == nullptr) return kResultSuccess;
  LayerCellsGuard guard;
  ResultCode result = guard.Acquire(layer);
  if (result != kResultSuccess) return result;
  // Both the layer's own values and the effective ones are overridden, and all four are restored
  // whether or not the render succeeded.
  const float opacity = layer->opacity;
  const int32_t visible = layer->visible;
  const float effectiveOpacity = layer->effectiveOpacity;
  const int32_t effectiveVisible = layer->effectiveVisible;
  layer->opacity = 1.0f;
  layer->effectiveOpacity = 1.0f;
  layer->visible = 1;
  layer->effectiveVisible = 1;
  // RenderRegion gets no rectangle, so the area is marked dirty on the canvas beforehand.
  AddDirtyRect(rect);
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer != nullptr) result = renderer->RenderRegion(target, this, 0, nullptr, index, nullptr, nullptr);
  layer->opacity = opacity;
  layer->visible = visible;
  layer->effectiveOpacity = effectiveOpacity;
  layer->effectiveVisible = effectiveVisible;
  return result;
}

void CCanvas::RedrawTransformPreview(int32_t flag) {
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer == nullptr) return;
  CDynamicRenderer& dynamic = renderer->dynamicRenderer;
  // With this index only the shadow rectangle is updated and no layer is rendered.
  if (dynamic.layerIndex == -2) {
    updater.UpdateShadowRect();
    return;
  }
  updater.InvalidateView(0);
  if (viewWidget == nullptr || displayImage == nullptr) return;
  CRegion region;
  Point size{};
  viewWidget->GetViewSize(&size);
  // The region is the whole view, in the view's coordinates from 0, 0, not the canvas rectangle.
  if (region.AddRect(Rect{0, 0, size.x, size.y}) != kResultSuccess) return;
  const int32_t current = GetCurrentLayerIndex();
  dynamic.Render(displayImage, this, region, current, dynamic.layerCentred, current, layerManager.GetLayerCount() - 1);
  if (flag != 0) viewWidget->Refresh();
}

namespace {

// The writers that store an alpha channel; every other format is written
// opaque, on full paper.
bool KeepsTransparency(const vCString& format) {
  return format == vCString(u"PNG") || format == vCString(u"TIFF") || format == vCString(u"PSD");
}

}  // namespace

// The display image doubles as the export buffer. Unless the paper is fully opaque, it is rendered
// anew for the file and rendered again afterwards, so that the screen picture returns.
ResultCode CCanvas::ExportDisplayImage(const vCFPath* file, const vCString& format) {
  if (displayImage == nullptr) return kResultInvalidObject;
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  ImageSaveOptions options = DefaultImageSaveOptions;
  if (services != nullptr) {
    const float quality = std::clamp(services->GetExportQuality(), 0.0f, 1.0f);
    // Quality goes from a fraction to a whole percentage, rounded: 0.85 gives 85.
    options.quality = static_cast<uint32_t>(std::lround(quality * 100.0f));
    options.horizontalResolution = services->GetFrontDocumentResolution();
    options.verticalResolution = options.horizontalResolution;
  }
  if (layerManager.paperOpacity == 1.0f) return SaveImageToFile(file, displayImage, format, &options);

  // Three steps: the render for the file, the write, and the render that brings the display back.
  vCProgress progress(3, vCString(), vCProgress::kModeProgress);
  ResultCode result;
  if (KeepsTransparency(format)) {
    // Without the checkerboard, the paper at its own opacity.
    result = RenderLayerRect(kSelectionAllLayers, nullptr, nullptr);
  } else {
    // The opacity is put back straight after the render and before its result is looked at, so a
    // failure can't leave the document's paper opaque.
    const float opacity = layerManager.paperOpacity;
    layerManager.paperOpacity = 1.0f;
    result = RenderLayerRect(kSelectionWithCheckerboard, nullptr, nullptr);
    layerManager.paperOpacity = opacity;
  }
  if (result != kResultSuccess) return result;
  progress.Advance(1);
  // The write's result is kept rather than returned at once, because the display must be redrawn
  // even when saving fails. A failed redraw takes precedence in the returned code.
  const ResultCode written = SaveImageToFile(file, displayImage, format, &options);
  progress.Advance(1);
  result = RenderLayerRect(kSelectionWithCheckerboard, nullptr, nullptr);
  progress.Advance(1);
  return result != kResultSuccess ? result : written;
}

// ---- undo slots ----

ResultCode CCanvas::SnapshotRegion(const Rect& rect) {
  CCanvasUndoSnapshots* undo = FrontUndo();
  return undo != nullptr ? undo->SnapshotRegion(this, rect) : kResultSuccess;
}

ResultCode CCanvas::SnapshotRegionLocked(const Rect& rect) {
  CCanvasUndoSnapshots* undo = FrontUndo();
  return undo != nullptr ? undo->SnapshotRegionLocked(this, rect) : kResultSuccess;
}

ResultCode CCanvas::BeginLayerSnapshot(int32_t type) {
  CCanvasUndoSnapshots* undo = FrontUndo();
  return undo != nullptr ? undo->BeginLayerSnapshot(type, GetCurrentLayerIndex(), 0) : kResultSuccess;
}

ResultCode CCanvas::CommitLayerSnapshot() {
  CCanvasUndoSnapshots* undo = FrontUndo();
  return undo != nullptr ? undo->CommitLayerSnapshot() : kResultSuccess;
}

void CCanvas::RecordLayersData(int32_t index) {
  const int32_t count = layerManager.GetLayerCount();
  if (count < 1) return;
  // Only the upper end is limited: with three layers an index of 5 becomes 2, while a negative one
  // is passed on unchanged.
  RecordLayersDataUndo(std::min(index, count - 1), layerManager.GetLayers());
}

namespace {

// Compares pointers, and gives -1 for a layer that isn't in the manager's list.
int32_t IndexInList(const CLayerManager& manager, CLayerBase* layer) {
  const vCArray<CLayerBase*>& layers = manager.GetLayers();
  for (int32_t i = 0; i < layers.count; ++i)
    if (layers.data[i] == layer) return i;
  return -1;
}

}  // namespace

void CCanvas::RecordStickerElement(int32_t recordType, CLayerBase* layer, int32_t kind, const void* placement) {
  CCanvasUndoSnapshots* undo = FrontUndo();
  if (undo == nullptr || undo->IsRecordFileOpen() == 0) return;
  // Inside an open record the sticker becomes part of that undo step, and whoever opened it
  // commits it. Otherwise the sticker gets a record of its own below.
  if (undo->IsRecordOpen() != 0) {
    undo->RecordSticker(kind, placement);
    return;
  }
  if (undo->BeginLayerSnapshot(recordType, IndexInList(layerManager, layer), 0) != kResultSuccess) return;
  undo->RecordSticker(kind, placement);
  undo->CommitLayerSnapshot();
}

void CCanvas::RecordStickerChange(CLayerBase* layer, int32_t kind, int32_t value, const void* placement) {
  CCanvasUndoSnapshots* undo = FrontUndo();
  if (undo == nullptr || undo->IsRecordFileOpen() == 0) return;
  // Always starts its own record, without the check for an open one that RecordStickerElement
  // makes.
  if (undo->BeginLayerSnapshot(32, IndexInList(layerManager, layer), 0) != kResultSuccess) return;
  // The kind, the placement and the value: RecordSticker writes the first two.
  if (undo->RecordSticker(kind, placement) == kResultSuccess) undo->WriteInt32(value);
  // Reached even if a write failed, so the record that was begun doesn't stay open.
  undo->CommitLayerSnapshot();
}

ResultCode CCanvas::RestoreBlocks(void* record) {
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  // Restoring goes to the undo manager of this canvas's document, which need not be the front one
  // that the recording slots use.
  CCanvasUndoSnapshots* undo = services != nullptr ? services->GetDocumentUndo(this) : nullptr;
  return undo != nullptr ? undo->RestoreBlocks(record) : kResultSuccess;
}

ResultCode CCanvas::RecordLayerAddedUndo(int32_t layerIndex, int32_t layerType) {
  CCanvasUndoSnapshots* undo = FrontUndo();
  if (undo == nullptr) return kResultSuccess;
  // The record is begun and committed with nothing written between; index and type say it all.
  // PrepareLayerForTool calls this before it replaces the automatically added layer or clears its
  // mark.
  const ResultCode begun = undo->BeginRecord(9, layerIndex, layerType);
  if (begun != kResultSuccess) return begun;
  return undo->CommitRecord();
}
