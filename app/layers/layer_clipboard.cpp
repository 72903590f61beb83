// Layers through the system clipboard. A copied layer goes out three ways at
// once: as a version-5 bitmap and a TIFF for other programs (the X11 backend
// also offers them as PNG and BMP), and as the layer's own painting-file record
// under a registered name, which a paste prefers because it keeps relief,
// gloss, metal and the layer's settings. Pasted bitmaps become new layers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_render_services.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text/rich_text.h"
#include "framework/ui/app_base.h"
#include "framework/ui/clipboard_bitmap.h"
#include "platform/clipboard.h"

namespace {

// A registered record shorter than this cannot hold a chunk header and a tag.
constexpr size_t kMinimumLayerRecord = 17;

bool HasMainWindow() { return GetMainWindow() != nullptr; }

// Right and bottom are exclusive, so a one-pixel rectangle has right equal to left + 1. The {-1,
// -1, -1, -1} start value used below counts as empty, because right is not greater than left.
bool EmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The record's address travels as two halves in the message's two parameters.
void SendLayerParam(uint32_t message, vCCmdTarget* sender, void* record) {
  const int64_t param = ParamFromPointer(record);
  sender->SendToBackboneFlagged(message, sender, ParamLow(param), ParamHigh(param));
}

vCString ResourceText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

}  // namespace

// Callers check the result for 0 and then do without the layer record, leaving the bitmap formats
// to carry the copy or paste.
plat::ClipboardFormat LayerClipboardFormat() { return plat::RegisterClipboardFormat(kLayerClipboardFormatName); }

// Offsets run from the canvas centre to the layer's centre. The far edge, offset + canvas / 2 +
// layer / 2, is worked out in 1/256 pixels, and a fraction there adds half a pixel. Canvas 100,
// layer 51, stored 0: 50 * 256 + 51 * 128 = 19328, whose low byte is 128, so the result is 0.5 and
// the edges fall on whole pixels.
Vec2 PastedLayerOffset(Vec2 stored, Point canvas, Point layer) {
  const double W = canvas.x;
  const double H = canvas.y;
  double ox = stored.x;
  double oy = stored.y;
  const int64_t x = std::llround((ox + W * 0.5) * 256.0 + layer.x * 128.0);
  const int64_t y = std::llround((oy + H * 0.5) * 256.0 + layer.y * 128.0);
  const double halfX = (x & 0xFF) != 0 ? 0.5 : 0.0;
  const double halfY = (y & 0xFF) != 0 ? 0.5 : 0.0;
  ox += halfX;
  oy += halfY;
  // One axis out of range recentres both, keeping just the half-pixel shifts. On a canvas 100
  // wide, a 50 wide layer stored at 80 lies beyond 50 and goes back to 0.
  if ((ox != 0.0 || oy != 0.0) && (std::fabs(ox) > W / 2 || std::fabs(oy) > H / 2)) {
    ox = halfX;
    oy = halfY;
  }
  return Vec2{static_cast<float>(ox), static_cast<float>(oy)};
}

// Only the presence of formats is asked, not their content, so a paste can still end with the
// nothing-to-copy message.
int32_t CLayerManager::CanPaste() {
  if (CanPasteText()) return 1;
  const plat::ClipboardFormat own = LayerClipboardFormat();
  if (own != 0 && plat::IsClipboardFormatAvailable(own)) return 1;
  return plat::IsClipboardFormatAvailable(plat::kClipboardTiff) || plat::IsClipboardFormatAvailable(plat::kClipboardDibV5)
             ? 1
             : 0;
}

// An empty list, a layer without paint or a layer with nothing inside the selection returns
// success and leaves the clipboard as it was. Otherwise up to three formats are collected first
// and handed over in one call at the end.
ResultCode CLayerManager::CopyLayerToClipboard(int32_t index) {
  if (layers_.count <= 0) return kResultSuccess;
  index = Clamped(index);
  CLayerBase* base = layers_.data[index];
  if (base == nullptr || !IsPaintBearing(base->layerType)) return kResultSuccess;
  CLayer* layer = AsPaintLayer(base);
  if (layer == nullptr) return kResultSuccess;
  // The same mask limits both the emptiness test and the layer record written below; it is null
  // when there is no canvas.
  CImage16* mask = canvas_ != nullptr ? canvas_->GetActiveSelectionMask() : nullptr;
  Rect painted{-1, -1, -1, -1};
  layer->GetContentBounds(&painted, mask);
  if (EmptyRect(painted)) {
    SendToUIManagerFlagged(kMessageNothingToCopy, this, 0, 0);
    return kResultSuccess;
  }
  vCProgress progress(12, vCString(), vCProgress::kModeProgress);
  SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);
  if (!HasMainWindow()) return kResultSuccess;

  // Each format that cannot be made is only left out.
  std::vector<plat::ClipboardItem> items;
  // The rendered image comes back in request.image and is destroyed here whenever it is set, even
  // if the send reported a failure.
  LayerRenderRequest request{index, nullptr, 1};
  if (SendToBackboneFlagged(kMessageRenderLayerImage, this, ParamLow(ParamFromPointer(&request)),
                            ParamHigh(ParamFromPointer(&request))) == kResultSuccess &&
      request.image != nullptr) {
    progress.Advance(1);
    plat::ClipboardItem item{plat::kClipboardDibV5, {}};
    if (BuildDibV5Block(request.image, item.bytes) == kResultSuccess) {
      progress.Advance(1);
      items.push_back(std::move(item));
    }
  }
  if (request.image != nullptr) request.image->destroy(1);

  // The request is rebuilt so that its image pointer is null again. The old one has just been
  // destroyed, and a second render that failed without setting it would otherwise lead to a second
  // destroy.
  request = LayerRenderRequest{index, nullptr, 0};
  if (SendToBackboneFlagged(kMessageRenderLayerImage, this, ParamLow(ParamFromPointer(&request)),
                            ParamHigh(ParamFromPointer(&request))) == kResultSuccess &&
      request.image != nullptr) {
    progress.Advance(1);
    vCMemFile tiff;
    if (SaveImageToStream(&tiff, request.image, vCString(u"TIFF"), nullptr) == kResultSuccess) {
      progress.Advance(1);
      const CMemBlock* block = tiff.GetBlock();
      if (block != nullptr && block->data != nullptr) {
        // The bytes are copied because the stream goes away at the end of this scope. The count
        // comes from the stream's length, not from the block.
        items.push_back({plat::kClipboardTiff,
                         std::vector<uint8_t>(block->data, block->data + tiff.GetLength())});
      }
    }
  }
  if (request.image != nullptr) request.image->destroy(1);

  const plat::ClipboardFormat own = LayerClipboardFormat();
  if (own != 0) {
    vCMemFile record;
    if (layer->Write(&record, 0, 0, mask, 0, &progress) == kResultSuccess) {
      const CMemBlock* block = record.GetBlock();
      if (block != nullptr && block->data != nullptr) {
        progress.Advance(1);
        items.push_back({own, std::vector<uint8_t>(block->data, block->data + record.GetLength())});
      }
    }
  }
  return plat::SetClipboard(items) ? kResultSuccess : kResultCreateFailed;
}

// Builds a layer from a record and puts it just above the current one. The layer joins the list
// before its properties are read, so each later failure has to take it out again. kResultHandled
// means the record was read but held no visible content, and the list is back as it was.
ResultCode CLayerManager::PasteLayerRecord(const uint8_t* data, int64_t size, int32_t flags) {
  (void)flags;
  // The upper limit is the largest int32_t, since the size is narrowed to that type for the
  // progress range and the memory block.
  if (data == nullptr || size < static_cast<int64_t>(kMinimumLayerRecord) || size > 0x7FFFFFFF) {
    return kResultOutOfMemory;
  }
  vCProgress progress(static_cast<int32_t>(size), vCString(), vCProgress::kModeProgress);
  // The stream reads the caller's bytes in place.
  vCOSMemBlock lent(const_cast<uint8_t*>(data), static_cast<int32_t>(size));
  vCMemFile stream(&lent);

  // With no layers, current is -1 and the new layer goes in at 0; with layer 1 current, it goes in
  // at 2.
  const int32_t current = layers_.count > 0 ? Clamped(currentIndex_) : -1;
  const int32_t insert = current + 1;
  pendingIndex = current;
  SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0);

  // The tag is peeked from the raw bytes, lowest byte first, so 01 02 03 04 gives 0x04030201. The
  // stream has not moved, and ReadProperties still sees the record from its start. A tag that is
  // neither text nor sticker is read as a paint layer.
  const uint32_t tag = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
        static_cast<uint32_t>(data[3]) << 24;
  const LayerType type = tag == kTagTextLayerRecord      ? kLayerTypeText
                         : tag == kTagStickerLayerRecord ? kLayerTypeSticker
                                                         : kLayerTypePaint;
  CLayerBase* made = NewLayerOfType(type);
  CLayer* layer = AsPaintLayer(made);
  if (layer == nullptr) {
    if (made != nullptr) made->destroy(1);
    return kResultOutOfMemory;
  }
  // Text and sticker layers get the canvas size before the record is read; a paint layer is not
  // sized here.
  if (type != kLayerTypePaint && canvas_ != nullptr) {
    const ResultCode sized = layer->SetSize(canvas_->GetCanvasWidth(), canvas_->GetCanvasHeight());
    if (sized != kResultSuccess) {
      layer->destroy(1);
      return sized;
    }
  }
  layer->SetCanvas(canvas_);
  layer->layerType = type;
  // Until the insert succeeds the layer belongs to this function alone, so plain destruction is
  // enough; after it, removeAgain must be used.
  if (layers_.InsertAt(insert, layer) != kResultSuccess) {
    layer->destroy(1);
    return kResultOutOfMemory;
  }
  // The position is looked up afresh instead of trusting insert, and the entry leaves the list
  // before the layer is destroyed, so the list never holds a dead pointer.
  auto removeAgain = [&] {
    const int32_t at = IndexOfLayer(layer);
    if (at >= 0) layers_.RemoveAt(at);
    layer->destroy(1);
  };
  const ResultCode read = layer->ReadProperties(&stream, size, &progress);
  if (read != kResultSuccess) {
    removeAgain();
    return read;
  }
  Rect content{-1, -1, -1, -1};
  layer->GetContentBounds(&content, nullptr);
  if (EmptyRect(content)) {
    removeAgain();
    return kResultHandled;
  }
  const Point canvasSize{canvas_ != nullptr ? canvas_->GetCanvasWidth() : 0,
                         canvas_ != nullptr ? canvas_->GetCanvasHeight() : 0};
  // A layer exactly as large as the canvas drops its stored offset and lands squarely over it.
  if (layer->GetWidth() == canvasSize.x && layer->GetHeight() == canvasSize.y) layer->storedOffset = Vec2{};
  // The layer is already in the list, so its name is blanked before a unique one is sought;
  // otherwise it could clash with itself.
  const vCString name = layer->name;
  layer->name = vCString();
  layer->name = MakeUniqueLayerName(name, 0);
  layer->RenderPreviewFull();
  UpdateLayerGroups();
  SetCurrentLayer(IndexOfLayer(layer));
  // Remembered until RecordPasteLanded compares it with the layer that landed.
  pastedLayer = layer;

  // The pasted layer waits on the transform overlay at its old place, pulled
  // back to the middle when that would leave its centre off the canvas.
  const Vec2 offset = PastedLayerOffset(layer->storedOffset, canvasSize, Point{layer->GetWidth(), layer->GetHeight()});
  if (CPendingLayerTransform* pending = GetPendingLayerTransform()) {
    pending->Reset();
    pending->record.offsetX = offset.x;
    pending->record.offsetY = offset.y;
  }
  if (canvas_ != nullptr) canvas_->RefreshView();
  return kResultSuccess;
}

// Tries the layer record first, then a bitmap. A clipboard read error ends the paste at once, but
// a record that is too short or fails to load falls through to the bitmap. kResultHandled from
// either route becomes the nothing-to-copy message and a success.
ResultCode CLayerManager::PasteFromClipboard() {
  SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);
  // A text layer being edited leaves editing before the paste changes the list and the current
  // layer.
  if (CLayerBase* current = GetCurrentLayer(); current != nullptr && current->layerType == kLayerTypeText) {
    if (auto* text = dynamic_cast<CTextLayerEditing*>(current)) text->SetEditing(0);
  }
  ResultCode result = kResultSuccess;
  const plat::ClipboardFormat own = LayerClipboardFormat();
  if (own != 0 && plat::IsClipboardFormatAvailable(own)) {
    if (!HasMainWindow()) return kResultSuccess;
    std::vector<uint8_t> block;
    switch (plat::GetClipboardData(own, block)) {
      case plat::ClipboardRead::kOk: break;
      case plat::ClipboardRead::kAbsent: return kResultOutOfMemory;
      case plat::ClipboardRead::kFailed: return kResultCreateFailed;
    }
    result = block.size() < kMinimumLayerRecord
                 ? kResultOutOfMemory
                 : PasteLayerRecord(block.data(), static_cast<int64_t>(block.size()), 0);
    if (result == kResultSuccess) {
      int32_t mode = 0;
      SendLayerParam(kMessageMoveToolTransformMode, this, &mode);
      if (auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager())) {
        dispatch->ExecuteCommand(kCommandTransformLayer, 0, 0, this);
      }
      const ResultCode landed = LandPasteWithoutSession(currentIndex_);
      if (landed != kResultSuccess) return landed;
      return SendToUIManagerFlagged(kMessageLayersChanged, this, 0, 0);
    }
    if (result == kResultHandled) {
      SendToUIManagerFlagged(kMessageNothingToCopy, this, 0, 0);
      return kResultSuccess;
    }
  }
  CImage* image = new CImage();
  if (image == nullptr) return result;
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  CAppBase* app = GetApp();
  result = app != nullptr ? app->PasteImageFromClipboard(image) : kResultHandled;
  if (result == kResultSuccess) {
    // Once sent, the image is not touched here again, whatever the result; it is destroyed below
    // only when the app could not fill it.
    result = SendToBackboneFlagged(kMessageAddImageLayer, reinterpret_cast<vCCmdTarget*>(image),
                                   ParamLow(ParamFromPointer(image)), ParamHigh(ParamFromPointer(image)));
  } else {
    image->destroy(1);
  }
  if (result == kResultSuccess) return SendToUIManagerFlagged(kMessageLayersChanged, this, 0, 0);
  if (result == kResultHandled) {
    SendToUIManagerFlagged(kMessageNothingToCopy, this, 0, 0);
    return kResultSuccess;
  }
  return result;
}

// Adds the image as a new paint layer above the current one. Returns kResultHandled when the
// placed image leaves no visible content, after removing the layer and making the former one
// current again.
ResultCode CLayerManager::AddImageAsLayer(CImage* image) {
  if (image == nullptr) return kResultBadParameter;
  // The image is the call's on every path, a refused one too.
  auto release = [&] {
    // A pooled image is left alone, as its pool keeps it.
    if (image->IsPooled() == 0) image->destroy(1);
  };
  if (image->HasPixels() == 0 || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
    release();
    return kResultBadParameter;
  }
  SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);
  const int32_t current = layers_.count > 0 ? Clamped(currentIndex_) : -1;
  pendingIndex = current;
  const int32_t insert = current + 1;
  CLayerBase* currentLayer = current >= 0 ? layers_.data[current] : nullptr;
  if (currentLayer != nullptr && currentLayer->layerType == kLayerTypeText) {
    if (auto* text = dynamic_cast<CTextLayerEditing*>(currentLayer)) text->SetEditing(0);
  }
  auto* layer = new CLayer();
  if (layer == nullptr) {
    release();
    return kResultOutOfMemory;
  }
  layer->SetCanvas(canvas_);
  int32_t width = image->GetWidth();
  int32_t height = image->GetHeight();
  // A script replayed onto a canvas of another scale would stretch the
  // picture by the player's factors; until scripts play, they are (1, 1).
  const bool scaled = false;
  ResultCode code = layer->SetSize(width, height);
  if (code != kResultSuccess) {
    layer->destroy(1);
    release();
    return code;
  }
  // Grain settings carry over only from a plain paint layer; above a text or sticker layer, or in
  // an empty list, the new layer keeps its own defaults.
  if (CLayer* below = AsPaintLayer(currentLayer); below != nullptr && below->layerType == kLayerTypePaint) {
    layer->SetGrainImage(below->grainImage);
    layer->grainDepth = below->grainDepth;
    layer->grainScale = below->grainScale;
  }
  const vCString base =
      image->GetName().GetLength() > 0 ? image->GetName() : ResourceText(kStringNewLayerName) + vCString(u" 1");
  // Named before it is inserted, so unlike in PasteLayerRecord its own name cannot get in the way.
  layer->name = MakeUniqueLayerName(base, 0);
  if (layers_.InsertAt(insert, layer) != kResultSuccess) {
    layer->destroy(1);
    release();
    return kResultOutOfMemory;
  }
  layer->layerType = kLayerTypePaint;
  // The placement below works on the current layer, so the new one has to be selected first.
  SetCurrentLayer(IndexOfLayer(layer));
  if (CPendingLayerTransform* pending = GetPendingLayerTransform()) pending->Reset();
  code = PlaceImageInCurrentLayer(image, scaled ? kPlacementStretch : kPlacementCentre, 0);
  if (code != kResultSuccess) {
    // The layer stays, and the group values must count it.
    UpdateLayerGroups();
    release();
    return code;
  }
  layer->RenderPreviewFull();
  Rect content{-1, -1, -1, -1};
  layer->GetContentBounds(&content, nullptr);
  if (EmptyRect(content)) {
    const int32_t at = IndexOfLayer(layer);
    if (at >= 0) layers_.RemoveAt(at);
    layer->destroy(1);
    // The placement's group pass counted the layer: every entry above it
    // would name its group's marker one place too high.
    UpdateLayerGroups();
    // This is -1 if the list was empty before the call.
    SetCurrentLayer(current);
    release();
    return kResultHandled;
  }
  pastedLayer = layer;
  release();
  return kResultSuccess;
}

// Consumes the remembered paste: the pointer is cleared whether or not the layer at index matches,
// so a paste is recorded at most once. It is only compared, never followed, so it may outlive its
// layer.
void CLayerManager::RecordPasteLanded(int32_t index) {
  if (pastedLayer == nullptr) return;
  CLayerBase* layer = GetLayer(index);
  const bool landed = layer != nullptr && layer == pastedLayer;
  pastedLayer = nullptr;
  if (!landed) return;
  if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) (void)undo->RecordPastedLayer(index, layer);
}

// Without a selection the whole layer is cleared by message. With one, a paint layer's cells are
// faded one by one inside a canvas snapshot, and other layer types are left unchanged.
ResultCode CLayerManager::ClearLayerContent(int32_t index) {
  if (layers_.count <= 0) return kResultSuccess;
  index = Clamped(index);
  CLayerBase* base = layers_.data[index];
  if (base == nullptr) return kResultSuccess;
  if (base->lockAll != 0 || base->preservePosition != 0) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  CLayer* layer = AsPaintLayer(base);
  // Taken before anything is erased, because afterwards the effects may cover less, and the area
  // they used to cover must be updated too.
  const Rect effectBounds = layer != nullptr ? layer->effects.GetEffectBounds() : Rect{};
  CImage16* mask = canvas_ != nullptr ? canvas_->GetActiveSelectionMask() : nullptr;
  if (mask == nullptr) {
    const ResultCode cleared = SendToBackboneFlagged(kMessageClearLayer, this, index, 0);
    if (cleared != kResultSuccess || layer == nullptr || layer->effects.HasActiveEffects() == 0) return cleared;
    return layer->effects.UpdateEffectRegion(effectBounds);
  }
  // Sticker layers lose the stickers under the selection once stickers
  // exist; text layers keep their text.
  if (layer == nullptr || base->layerType != kLayerTypePaint) return kResultSuccess;

  // A mask can only have come from canvas_, so canvas_ is not null from here on.
  ResultCode code = canvas_->BeginLayerSnapshot(0);
  if (code != kResultSuccess) return code;
  CImNav16 weights(mask);
  CPaintCellNav cells(&layer->cells);
  if (weights.IsValid() == 0 || cells.IsValid() == 0) return kResultOutOfMemory;
  const int32_t w = std::min(cells.GetWidth(), weights.GetWidth());
  const int32_t h = std::min(cells.GetHeight(), weights.GetHeight());
  // Starts inside out, so the first changed cell sets all four sides, and right stays below left
  // if none changes.
  Rect changed{w, h, -1, -1};
  for (int32_t y = 0; y < h; ++y) {
    const uint16_t* row = weights.GetRow(y);
    cells.BeginRow(y);
    for (int32_t x = 0; x < w; ++x) {
      // Fetched before the skip test, so that cells and mask columns advance together.
      CPaintCell* cell = cells.Next();
      // The mask's high byte says how much is kept: 255 leaves the cell alone and 0 empties it. A
      // mask value of 0x4000 gives 64, so the cell is blended toward empty with weight 191.
      const uint32_t m = row[x] >> 8;
      if (cell == nullptr || (cell->colour >> 24) == 0 || m == 255) continue;
      // The cell is saved before it is blended, or the snapshot would hold the erased value.
      code = canvas_->SnapshotRegion(Rect{x, y, x + 1, y + 1});
      if (code != kResultSuccess) return code;
      cell->Blend(CPaintCell{0, 0, 0, 0}, 255 - m);
      changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                 std::max(changed.bottom, y + 1)};
    }
  }
  // The navigator lets go of its cells before the snapshot is committed and empty tiles are
  // released.
  cells.ReleaseLocks();
  code = canvas_->CommitLayerSnapshot();
  if (code != kResultSuccess) return code;
  layer->cells.ReleaseEmptyTiles();
  if (changed.right > changed.left) {
    // The renderer takes the dirty rows and columns as well as the spans:
    // spans alone render nothing.
    canvas_->AddDirtyRows(changed.top, changed.bottom - 1);
    canvas_->AddDirtyColumns(changed.left, changed.right - 1);
    for (int32_t y = changed.top; y < changed.bottom; ++y) canvas_->AddDirtySpan(y, changed.left, changed.right - 1);
    // Shown at once (a clear by its key has no stroke or pane after it to show it); the
    // canvas takes the rectangle's last row and column inclusive.
    code = canvas_->RenderRect(Rect{changed.left, changed.top, changed.right - 1, changed.bottom - 1}, 1);
    if (code != kResultSuccess) return code;
  }
  SendToBackboneFlagged(kMessageLayerCellsChanged, this, index, 0);
  // Comes last, so the effects are rebuilt from the erased cells over the bounds measured before.
  if (layer->effects.HasActiveEffects() != 0) return layer->effects.UpdateEffectRegion(effectBounds);
  return kResultSuccess;
}
