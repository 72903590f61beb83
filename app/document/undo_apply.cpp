// Undo and redo application: one step finds the record (undo_store.cpp),
// reverses or repeats the change it describes, and for the swapping types
// writes the state it replaced back into the record, so that the opposite
// step finds it there. Nothing is recorded while a step runs.
//
// Glued types (3, 9 and 10) belong to the record after them: redoing one
// redoes that record too, and undoing that record undoes the glued one
// before it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_operation_services.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/canvas_view_services.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/document/document.h"
#include "app/document/undo_bytes.h"
#include "app/document/undo_manager.h"
#include "app/layers/paint_layer.h"
#include "app/layers/surface_settings.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/progress.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"

namespace {

// Below this number of restored rectangles ApplyPaintSwap works without a progress display.
constexpr int32_t kProgressRects = 5000;
constexpr uint32_t kMessageSelectTool = 0xFF000039;
constexpr uint32_t kMessageCurrentToolQuery = 0xFF00110C;
constexpr uint32_t kMessageToolReselected = 0xFF00124C;
constexpr uint32_t kMessageWarpRecord = 0xFF001118;
constexpr int32_t kWarpToolId = 4926;

// The layer types a stored layer record begins with.
int32_t TypeOfTag(uint32_t tag) {
  // Three tags lead to a paint layer, as its stored data need not begin with a record chunk. A
  // group is reported as collapsed even if it was expanded, so compare such a result through
  // SameLayerType.
  switch (tag) {
    case kTagPaintLayerRecord:
    case kTagPaintProperties:
    case kTagExtraProperties: return kLayerTypePaint;
    case kTagGroupProperties: return kLayerTypeGroupCollapsed;
    case kTagTextLayerRecord: return kLayerTypeText;
    case kTagStickerLayerRecord: return kLayerTypeSticker;
    default: return -1;
  }
}

// The layer type stored at the stream's position (after the marker and the
// length when marker is set); the position does not move. -1 when unknown.
int32_t PeekLayerRecordType(vCStream* stream, bool marker) {
  const int64_t at = stream->GetPosition();
  int32_t type = -1;
  // Preset to the expected marker, so that a stream without one passes the test below. A failed
  // read sets it to 0, and the type stays -1.
  int32_t mark = kUndoLayerMarker;
  uint64_t length = 0;
  uint32_t tag = 0;
  if (marker && (stream->ReadInt32(mark) != kResultSuccess || stream->ReadUInt64(length) != kResultSuccess)) mark = 0;
  if (mark == kUndoLayerMarker && stream->ReadUInt32(tag) == kResultSuccess) type = TypeOfTag(tag);
  // Goes back on failure too: the callers read the same record again from its marker.
  stream->Seek(at);
  return type;
}

// The length of one layer's stored data (WriteVariant) from the position:
// its chunks up to and including its property container.
int64_t StoredVariantLength(vCStream* stream, int64_t end) {
  const int64_t start = stream->GetPosition();
  int64_t at = start;
  int64_t length = -1;
  // The walk goes from chunk header to chunk header without reading contents. A property container
  // is the last chunk of a layer, so the first one found ends it; if none comes before end, the
  // length stays -1.
  while (at + kChunkHeaderSize <= end) {
    uint32_t tag = 0;
    int64_t size = 0;
    // The size is compared with the room that is left and not added to the position first, so a
    // huge stored size cannot overflow the sum.
    if (stream->Seek(at) != kResultSuccess || stream->ReadUInt32(tag) != kResultSuccess ||
        stream->ReadInt64(size) != kResultSuccess || size < 0 || size > end - at - kChunkHeaderSize) {
      break;
    }
    at += kChunkHeaderSize + size;
    if (tag == kTagPaintProperties || tag == kTagGroupProperties || tag == kTagExtraProperties) {
      length = at - start;
      break;
    }
  }
  // The caller reads the layer from its start after measuring it.
  stream->Seek(start);
  return length;
}

// An expanded and a collapsed group are the same kind of layer here; only their display differs.
bool SameLayerType(int32_t a, int32_t b) { return a == b || (IsGroupOpening(a) && IsGroupOpening(b)); }

ResultCode ReadTransform(vCStream* stream, TransformRecord* t) {
  // The fields are read strictly in their stored order, so a change here has to match what writes
  // them. The first failure stops the reading and its code is returned, with the record filled
  // only in part.
  float head[5] = {};
  ResultCode code = kResultSuccess;
  for (float& value : head) {
    if (code == kResultSuccess) code = stream->ReadFloat(value);
  }
  if (code == kResultSuccess) code = stream->ReadInt32(t->mirrorHorizontal);
  if (code == kResultSuccess) code = stream->ReadInt32(t->mirrorVertical);
  if (code == kResultSuccess) code = stream->ReadInt32(t->mode);
  for (int32_t i = 0; i < 4 && code == kResultSuccess; ++i) code = stream->ReadFloatPair(t->corners[i]);
  if (code == kResultSuccess) code = stream->ReadFloatPairs(t->sourceRect);
  for (int32_t i = 0; i < 4 && code == kResultSuccess; ++i) code = stream->ReadFloatPair(t->secondCorners[i]);
  if (code == kResultSuccess) code = stream->ReadFloatPairs(t->secondRect);
  if (code == kResultSuccess) code = stream->ReadInt32(t->rasterise);
  t->rotation = head[0];
  t->scaleX = head[1];
  t->scaleY = head[2];
  t->offsetX = head[3];
  t->offsetY = head[4];
  return code;
}

ResultCode ReadLayerPair(vCStream* stream, LayerPairRecord* pair) {
  // The reserved word lies between the two indices and must be read even where it is not used; for
  // a moved group it holds the span.
  ResultCode code = stream->ReadInt32(pair->first);
  if (code == kResultSuccess) code = stream->ReadInt32(pair->reserved);
  if (code == kResultSuccess) code = stream->ReadInt32(pair->second);
  return code;
}

// A transform of several layers stores how many follow it.
ResultCode ReadTransformAndCount(vCStream* stream, TransformRecord* t, int32_t* count) {
  ResultCode code = ReadTransform(stream, t);
  if (code == kResultSuccess) code = stream->ReadInt32(*count);
  return code;
}

// A resize stores the size before it and the request's eight words.
ResultCode ReadResizeWords(vCStream* stream, uint32_t (&oldSize)[2], int32_t (&words)[8]) {
  ResultCode code = stream->ReadUInt32(oldSize[0]);
  if (code == kResultSuccess) code = stream->ReadUInt32(oldSize[1]);
  for (int32_t i = 0; i < 8 && code == kResultSuccess; ++i) code = stream->ReadInt32(words[i]);
  return code;
}

// Steps over one stored layer: its marker, its length and what it holds.
ResultCode SkipLayerRecord(vCStream* stream) {
  int32_t marker = 0;
  uint64_t length = 0;
  ResultCode code = stream->ReadInt32(marker);
  if (code == kResultSuccess) code = stream->ReadUInt64(length);
  // The marker's value is not tested; the stored length alone decides where the next record
  // begins.
  if (code == kResultSuccess) code = stream->Seek(stream->GetPosition() + static_cast<int64_t>(length));
  return code;
}

// Only plain paint layers move their cells by a transform of several layers.
ResultCode TransformPaintCells(CLayerBase* layer, const TransformRecord& transform, Point size) {
  // A missing layer or one of another kind counts as success, so that the callers' loops go on
  // with the next layer.
  if (layer == nullptr || layer->layerType != kLayerTypePaint) return kResultSuccess;
  CLayer* paint = AsPaintLayer(layer);
  return paint != nullptr ? paint->TransformContent(transform, size, 0) : kResultSuccess;
}

// Makes the nearest paint, text or sticker layer at or below the index
// current, else the nearest above it.
void SelectNearestContentLayer(CLayerManager& layers, int32_t index) {
  const int32_t count = layers.GetLayerCount();
  if (count <= 0) return;
  // The index may come from before a deletion and lie past the end: with five layers an index of 9
  // becomes 4.
  index = std::clamp(index, 0, count - 1);
  for (int32_t i = index; i >= 0; --i) {
    if (CLayerBase::IsPaintLayer(layers.GetLayer(i)) != 0) {
      layers.SetCurrentLayer(i);
      return;
    }
  }
  for (int32_t i = index + 1; i < count; ++i) {
    if (CLayerBase::IsPaintLayer(layers.GetLayer(i)) != 0) {
      layers.SetCurrentLayer(i);
      return;
    }
  }
  // Only group markers are left, so the index itself becomes current rather than none.
  layers.SetCurrentLayer(index);
}

// Deletes a layer; the content layer nearest the one that was current
// becomes current.
void DeleteLayerKeepingCurrent(CLayerManager& layers, int32_t index) {
  // Read before the deletion, which can change the current index itself.
  const int32_t current = layers.GetCurrentIndex();
  layers.DeleteLayer(index);
  SelectNearestContentLayer(layers, current);
}

}  // namespace

ResultCode WriteUndoTransform(vCStream* stream, const TransformRecord& t);

CDocument* CKDWUndoManager::Document() const { return canvas_ != nullptr ? canvas_->document : nullptr; }

// Each call tells one receiver only: ApplyFreshLayerConverted passes 1 and reaches the user
// interface, the other callers here pass 0 and reach the backbone.
void CKDWUndoManager::AnnounceListChange(int32_t toUIManager) {
  if (toUIManager != 0) {
    SendToUIManagerFlagged(kMessageLayersChanged, this, 1, 0);
  } else {
    SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
  }
}

// ---- layer records in payloads ----

ResultCode CKDWUndoManager::ReadLayerRecord(CLayerBase* layer, vCStream* stream, vCProgress* progress) {
  if (layer == nullptr || stream == nullptr) return kResultBadParameter;
  int32_t marker = 0;
  uint64_t length = 0;
  ResultCode code = stream->ReadInt32(marker);
  if (code != kResultSuccess) return code;
  // A wrong marker means the stream does not stand at a layer record, and nothing of the layer has
  // been changed yet.
  if (marker != kUndoLayerMarker) return kResultFileReadWriteError;
  code = stream->ReadUInt64(length);
  if (code != kResultSuccess) return code;
  const int64_t start = stream->GetPosition();
  // The length is compared as an unsigned number before it is cast, so a value beyond the signed
  // range is refused too. From here on the method leaves the stream at the record's end, whatever
  // the reading gives.
  if (length > static_cast<uint64_t>(stream->GetLength() - start)) return kResultFileReadWriteError;
  const int64_t end = start + static_cast<int64_t>(length);
  CLayer* paint = AsPaintLayer(layer);
  // A stored layer without paint carries no planes: the cells it replaces
  // must not stay.
  if (paint != nullptr) {
    paint->cells.Clear();
    paint->effects.ClearEffectMaps();
  }
  code = layer->ReadProperties(stream, static_cast<int64_t>(length), progress);
  if (code != kResultSuccess) {
    // The following record stays readable after a failed layer, because the position does not
    // depend on how far the reader came.
    stream->Seek(end);
    return code;
  }
  // The effects' region is set again from the content just read; an empty layer has no bounds to
  // set it from.
  if (paint != nullptr && paint->IsEmpty() == 0) {
    Rect bounds;
    paint->GetContentBounds(&bounds, nullptr);
    paint->effects.UpdateEffectRegion(bounds);
  }
  const int64_t reached = stream->GetPosition();
  stream->Seek(end);
  // A reader that stopped short of the stored length, or ran past it, did not understand the data,
  // so this is an error although the stream is in place again.
  return reached == end ? kResultSuccess : kResultFileReadWriteError;
}

// ---- payload replacement ----

ResultCode CKDWUndoManager::ReplacePayload(const void* data, int64_t length, int32_t undo) {
  if (length < 0 || length > INT32_MAX || (length > 0 && data == nullptr)) return kResultBadParameter;
  // A record is a header, its payload and a second copy of the header. This method keeps both
  // copies, the file's length in segments_ and recordPos_ in step with the payload.
  const int64_t size = header_.size;
  // In an undo recordPos_ is the record's beginning, in a redo its end. With a header of H bytes,
  // a record at 1000 has its payload at 1000 + H; a redo stands at 1000 + 2H + size, and taking
  // off size and H gives the same place.
  const int64_t start = undo != 0 ? recordPos_ + kUndoHeaderBytes : recordPos_ - size - kUndoHeaderBytes;
  ResultCode code;
  // With an unchanged length the bytes are overwritten in place, and both headers stay right as
  // they are.
  if (length == size) {
    code = chain_.Seek(start);
    if (code == kResultSuccess && length > 0) code = chain_.WriteRaw(data, static_cast<int32_t>(length));
    if (code == kResultSuccess) code = chain_.Seek(recordPos_);
    return code;
  }
  if (length == 0) {
    code = chain_.RemoveRange(start, size);
  } else if (size == 0) {
    code = chain_.InsertAt(start, data, length);
  } else {
    code = chain_.ReplaceRange(start, size, data, length);
  }
  if (code != kResultSuccess) return code;
  // segments_ holds the length of each file of the chain, and UndoGluedPredecessor finds the last
  // trailer of a file by it. It must follow as soon as the file has grown or shrunk.
  segments_.data[fileIndex_] += length - size;
  header_.size = static_cast<int32_t>(length);
  // Both headers carry the size, so both are written again: the first directly before the payload,
  // the other directly behind its new end. If only one were, reading the chain forwards and
  // backwards would find different records.
  code = chain_.Seek(start - kUndoHeaderBytes);
  if (code == kResultSuccess) code = WriteHeader(&chain_, header_);
  if (code == kResultSuccess) code = chain_.Seek(start + length);
  if (code == kResultSuccess) code = WriteHeader(&chain_, header_);
  if (code != kResultSuccess) return code;
  // In a redo the position lies behind the record and moves with its end. In an undo it lies in
  // front and stays.
  if (undo == 0) recordPos_ = start + length + kUndoHeaderBytes;
  return chain_.Seek(recordPos_);
}

// ---- one step ----

ResultCode CKDWUndoManager::ApplyRecords(int32_t undo) {
  if (canvas_ == nullptr) return kResultSuccess;
  // A stroke pumps messages while it stages its blocks: a step then would
  // swap cells under it.
  if (snapshotOpen_ != 0 || recordOpen_ != 0) return kResultHandled;
  // Only an outermost step flushes; a step started from within another one, for a glued record,
  // finds applying_ set.
  if (applying_ == 0) FlushPendingCapture();
  lastType_ = -1;
  // Having nothing to undo or redo is not an error.
  if (undo != 0 ? !HasHistory() : CanRedo() == 0) return kResultSuccess;
  if (canvas_->layerManager.GetLayerCount() == 0) return kResultSuccess;

  // The earlier value is kept and put back, not simply cleared: steps for glued records run inside
  // this one, and their end must not let the outer step record its own changes. The destructor of
  // restore does this on each way out.
  const int32_t wasApplying = applying_;
  applying_ = 1;
  struct Restore {
    int32_t* flag;
    int32_t value;
    ~Restore() { *flag = value; }
  } restore{&applying_, wasApplying};

  if (auto* text = dynamic_cast<CTextLayerEditing*>(canvas_->GetCurrentLayer())) {
    // While text is edited its layer owns the edit state; no record moves.
    if (text->IsEditing() != 0) return text->SwapWithSavedText();
  }
  // Sent before the record is sought, so receivers can finish what they hold while the painting is
  // still as it was.
  SendToBackboneFlagged(kMessageUndoStepStarts, this, 0, 0);
  if (SeekRecord(nullptr, undo) != kResultSuccess) return kResultSuccess;

  int32_t gluedRedo = 0;
  ApplyRecordOfType(undo, &gluedRedo);
  // The nested redo has already moved the position on, told of the new state and refreshed the
  // view; doing it again would use values that now belong to the later record.
  if (gluedRedo != 0) return kResultSuccess;
  // A handler may have read only part of the payload, so the chain is set to the record's end
  // explicitly.
  if (undo == 0) chain_.Seek(recordPos_);
  SendStateChanged();
  canvas_->RefreshView();
  // Looked at last, when this record is fully undone, because the glued one before it was made
  // first.
  if (undo != 0) UndoGluedPredecessor();
  return kResultSuccess;
}

ResultCode CKDWUndoManager::UndoGluedPredecessor() {
  if (!HasHistory()) return kResultSuccess;
  Header trailer;
  // Even a record without payload takes two headers. With less than that in front of recordPos_
  // the file holds no earlier record, and the one before it must be asked.
  if (recordPos_ >= 2 * kUndoHeaderBytes) {
    // The trailer is only looked at, so the chain's position is put back whether the reading
    // succeeds or not.
    const int64_t back = chain_.GetPosition();
    const bool read = chain_.Seek(recordPos_ - kUndoHeaderBytes) == kResultSuccess &&
                      ReadHeader(&chain_, &trailer) == kResultSuccess;
    chain_.Seek(back);
    if (!read) return kResultSuccess;
  } else {
    // Files too short for a single record are passed over on the way back.
    int32_t index = fileIndex_ - 1;
    while (index >= 0 && segments_.data[index] < 2 * kUndoHeaderBytes) --index;
    if (index < 0) return kResultSuccess;
    // The earlier file is opened on its own and for reading only, which leaves the chain and its
    // current file untouched during the look.
    vCFile earlier;
    vCFRef reference(chainNames_.data[index]);
    if (earlier.Open(&reference, kFileAccessRead) != kResultSuccess) return kResultSuccess;
    // The last header in a file is the trailer of its last record.
    const bool read = earlier.Seek(segments_.data[index] - kUndoHeaderBytes) == kResultSuccess &&
                      ReadHeader(&earlier, &trailer) == kResultSuccess;
    earlier.Close();
    if (!read) return kResultSuccess;
  }
  if (trailer.type == kUndoLayerCreatedGlued || trailer.type == kUndoFreshLayerConverted ||
      trailer.type == kUndoLayerCleared) {
    // This call ends by looking at its own predecessor again, so a row of glued records is undone
    // in one go.
    return ApplyRecords(1);
  }
  return kResultSuccess;
}

void CKDWUndoManager::ApplyRecordOfType(int32_t undo, int32_t* gluedRedo) {
  // A negative size counts as an empty payload, which puts the end at its beginning.
  payloadEnd_ = chain_.GetPosition() + std::max<int64_t>(header_.size, 0);
  // Redoes the record after a glued one, after or before the glued one's own
  // change.
  auto redoNext = [&] {
    // In a redo recordPos_ already lies behind this record, so the nested ApplyRecords(0) finds
    // the next one from there. That step loads its own record into header_, so nothing may be read
    // from header_ afterwards as if it were still the glued one.
    chain_.Seek(recordPos_);
    SendStateChanged();
    ApplyRecords(0);
    *gluedRedo = 1;
  };
  vCProgress* none = nullptr;
  switch (header_.type) {
    case kUndoPaintBlocks: ApplyPaintSwap(undo); break;
    case kUndoLayerCreated: ApplyLayerCreated(undo, none, false); break;
    case kUndoLayerInserted: {
      vCProgress progress(100, vCString(), vCProgress::kModeBusy);
      ApplyLayerCreated(undo, &progress, true);
      break;
    }
    case kUndoLayerCreatedGlued:
      // The layer must exist before the next record is redone, as that record can work on it.
      ApplyLayerCreated(undo, none, false);
      if (undo == 0) redoNext();
      break;
    case kUndoLayerDeleted: ApplyLayerDeleted(undo); break;
    case kUndoLayerMoved: ApplyLayerPairRecord(undo, &CKDWUndoManager::ApplyLayerMoved); break;
    case kUndoLayersMerged: ApplyLayerPairRecord(undo, &CKDWUndoManager::ApplyLayersMerged); break;
    case kUndoLayerDuplicated: ApplyLayerPairRecord(undo, &CKDWUndoManager::ApplyLayerDuplicated); break;
    case kUndoLayerTransformed: ApplyLayerTransformed(undo); break;
    case kUndoFreshLayerConverted:
      ApplyFreshLayerConverted(undo);
      if (undo == 0) redoNext();
      break;
    case kUndoLayerCleared:
      // Undoing a clearing record changes nothing by itself. Redoing it runs the next record first
      // and only then resets the layer.
      if (undo == 0) {
        // Kept aside, since the nested step replaces header_ with the next record's.
        const int32_t layer = header_.first;
        redoNext();
        // The layer the clearing left: an untouched paint layer.
        header_.first = layer;
        // Called in its undo direction on purpose: that is the branch which leaves an untouched
        // paint layer at the index.
        ApplyFreshLayerConverted(1);
        SendStateChanged();
        canvas_->RefreshView();
      }
      break;
    case kUndoAllLayersMerged: ApplyAllLayersMerged(undo); break;
    case kUndoCanvasResized: ApplyCanvasResized(undo); break;
    case kUndoLayerRangeMerged: ApplyLayerPairRecord(undo, &CKDWUndoManager::ApplyLayerRangeMerged); break;
    case kUndoLayerGroupTransformed: ApplyLayerGroupTransformed(undo); break;
    case kUndoAllLayersTransformed: ApplyAllLayersTransformed(undo); break;
    case kUndoLayersData: ApplyLayersData(undo); break;
    case kUndoLayerGroupCreated: ApplyLayerGroupCreated(undo); break;
    case kUndoLayerGroupDeleted: ApplyLayerPairRecord(undo, &CKDWUndoManager::ApplyLayerGroupDeleted); break;
    case kUndoLayerFiltered: ApplyLayerFiltered(undo); break;
    case kUndoLayerWarped: ApplyLayerWarped(undo); break;
    case kUndoLayerRasterised: ApplyLayerRasterised(undo); break;
    case kUndoMaskBlocks:
    case kUndoMaskBlocksAlt: RestoreMaskBlocks(undo); break;
    case kUndoStickersAdded:
    case kUndoStickersErased:
    case kUndoStickersChanged:
    case kUndoStickerMoved: ApplyStickerElements(undo); break;
    case kUndoSymmetryChanged: ApplySymmetryChange(undo); break;
    case kUndoCanvasRotated: ApplyCanvasTurned(undo, true); break;
    case kUndoCanvasFlipped: ApplyCanvasTurned(undo, false); break;
    case kUndoBackgroundImageChanged: ApplyBackgroundImage(); break;
    case kUndoLayerEffectsChanged: ApplyLayerEffects(undo); break;
    case kUndoGuideSetChanged: ApplyGuideSet(undo); break;
    case kUndoPerspectiveChanged: ApplyPerspectiveSet(undo); break;
    case kUndoStencilsChanged: ApplyStencilsChanged(undo); break;
    case kUndoStencilsRemoved:
    case kUndoStencilAdded: ApplyStencilsRemovedOrAdded(undo); break;
    case kUndoStencilFromLayer: ApplyStencilFromLayer(undo); break;
    default:
      // Types no operation writes are stepped over.
      break;
  }
}

// ---- paint ----

ResultCode CKDWUndoManager::ApplyPaintSwap(int32_t undo) {
  CLayerManager& layers = canvas_->layerManager;
  // The stored index can lie beyond the present list: among three layers a stored 7 becomes 2. The
  // corrected value goes into header_ as well.
  const int32_t index = std::clamp(header_.first, 0, layers.GetLayerCount() - 1);
  header_.first = index;
  CLayerBase* base = layers.GetLayer(index);
  CLayer* layer = base != nullptr && base->layerType == kLayerTypePaint ? AsPaintLayer(base) : nullptr;
  if (layer == nullptr) return kResultSuccess;
  // The layer receives stored paint, so it no longer counts as an untouched one.
  layer->autoAdded = 0;
  const Rect bounds = layer->cells.GetBounds();
  // The blocks are placed by their position on the canvas; in a layer of another size they would
  // land wrongly, so the step leaves it alone.
  if (bounds.right != canvas_->width || bounds.bottom != canvas_->height) return kResultSuccess;
  CRegion region;
  ResultCode code;
  Rect nav;
  {
    // The navigator lives only in this block, so it has let go of the cells before the effects and
    // the render use them.
    CPaintCellNav cells(&layer->cells);
    if (cells.IsValid() == 0) return kResultOutOfMemory;
    nav = cells.GetRect();
    // Collects the restored blocks in region. A failure does not end the step here: what was put
    // back until then is still shown, and the code is returned at the end.
    code = RestorePaintBlocks(&region, &cells, undo);
  }
  vCProgress* progress = nullptr;
  if (region.GetCount() > kProgressRects) {
    // One progress step for every 500 rectangles and one more: 6000 rectangles give 6000 / 500 + 1
    // = 13.
    progress = new vCProgress(region.GetCount() / 500 + 1, vCString(), vCProgress::kModeProgress);
    if (progress != nullptr) progress->Report(0.6f);
  }
  // Starts from empty spans, so that only the restored rectangles are marked.
  canvas_->ResetDirtySpans();
  const Rect canvasRect{0, 0, canvas_->width, canvas_->height};
  for (int32_t i = 0; i < region.GetCount(); ++i) {
    // Clipped twice, to the cells that exist and to the canvas, as a block at the edge can reach
    // past both.
    const Rect r = ClipRectToRect(ClipRectToRect(region.GetRect(i), nav), canvasRect);
    canvas_->AddDirtyRect(r);
    if (progress != nullptr && i % 1000 == 0) progress->Advance(1);
  }
  Rect changed = region.GetBounds();
  if (!region.IsEmpty()) {
    // Grown by one cell on each side before the effects are updated: {10, 10, 20, 20} becomes {9,
    // 9, 21, 21}. The clipping below takes back what this puts outside the layer.
    changed = Rect{changed.left - 1, changed.top - 1, changed.right + 1, changed.bottom + 1};
    layer->UpdateEffects(changed, canvas_);
  }
  changed = ClipRectToRect(changed, nav);
  if (!region.IsEmpty() && changed.right > changed.left && changed.bottom > changed.top) {
    // The render works with the changed layer as the current one; the user's choice of layer is
    // put back directly after it.
    const int32_t previous = layers.GetCurrentIndex();
    layers.SetCurrentLayer(index);
    if (progress != nullptr) progress->Advance(1);
    // The render takes the last column and row, while right and bottom of the rectangle are
    // exclusive.
    canvas_->RenderRect(Rect{changed.left, changed.top, changed.right - 1, changed.bottom - 1}, 0);
    layers.SetCurrentLayer(previous);
    if (canvas_->GetModeWord() == 0) SendToBackboneFlagged(kMessageLayerPainted, canvas_, index, 0);
  }
  delete progress;
  return code;
}

// ---- the layer list ----

// Puts stored layers back, the first at index at and each next one at
// at + step; the list ends early at a record of an unknown kind.
ResultCode CKDWUndoManager::ReadStoredLayers(int32_t count, int32_t at, int32_t step, vCProgress* reading,
                                             vCProgress* perLayer) {
  CLayerManager& layers = canvas_->layerManager;
  ResultCode code = kResultSuccess;
  for (int32_t i = 0; i < count && code == kResultSuccess; ++i) {
    // The kind has to be known before the content is read, because the content is read into a
    // layer that already exists. Peeking leaves the record in place for ReadLayerRecord.
    const int32_t type = PeekLayerRecordType(&chain_, true);
    // Ends the list with the code still at success, so the layers restored until then stay.
    if (type < 0) break;
    // With step 1 and at = 2 three layers go to 2, 3 and 4. With step 0 all of them go to 2, and
    // each new one pushes the earlier ones up.
    const int32_t index = at + i * step;
    code = layers.CreateLayer(index, type);
    if (code == kResultSuccess) code = ReadLayerRecord(layers.GetLayer(index), &chain_, reading);
    if (perLayer != nullptr) perLayer->Advance(1);
  }
  return code;
}

ResultCode CKDWUndoManager::ApplyLayerCreated(int32_t undo, vCProgress* progress, bool withContent) {
  CLayerManager& layers = canvas_->layerManager;
  const int32_t index = header_.first;
  const int32_t type = header_.second;
  if (undo != 0) {
    // The only layer of a painting is not deleted. keptLayer_ notes that it stayed, so that the
    // next redo selects it instead of adding a second one.
    if (layers.GetLayerCount() > 1) {
      DeleteLayerKeepingCurrent(layers, index);
      AnnounceListChange(0);
    } else {
      keptLayer_ = 1;
    }
    return kResultSuccess;
  }
  if (keptLayer_ != 0) {
    layers.SetCurrentLayer(index);
    keptLayer_ = 0;
    return kResultSuccess;
  }
  if (!withContent) {
    // The layer below becomes current first, so the new one is added directly above it at its
    // recorded index.
    layers.SetCurrentLayer(index - 1);
    const ResultCode added = layers.AddLayer(1, 0, type, index, 0);
    AnnounceListChange(0);
    return added;
  }
  // CreateLayer makes the bare layer here, and its content follows from the record, unlike the
  // branch above, which adds an empty one.
  const ResultCode made = layers.CreateLayer(index, type);
  if (made != kResultSuccess) {
    keptLayer_ = 0;
    return made;
  }
  ResultCode code = kResultSuccess;
  CLayerBase* layer = layers.GetLayer(index);
  // Only paint-bearing kinds have a stored record to read.
  if (layer != nullptr && IsPaintBearing(layer->layerType)) {
    code = ReadLayerRecord(layer, &chain_, progress);
    layers.SetCurrentLayer(index);
  }
  AnnounceListChange(0);
  keptLayer_ = 0;
  return code;
}

ResultCode CKDWUndoManager::ApplyLayerDeleted(int32_t undo) {
  CLayerManager& layers = canvas_->layerManager;
  const int32_t index = header_.first;
  if (undo != 0) {
    if (keptLayer_ != 0) {
      layers.SetCurrentLayer(index);
      AnnounceListChange(0);
      keptLayer_ = 0;
      return kResultSuccess;
    }
    // A blank new layer is recorded under a kind of its own but is an ordinary paint layer as an
    // object. Its autoAdded mark is set again further down, after the content has been read.
    const int32_t type = header_.second == kLayerTypeNewBlank ? kLayerTypePaint : header_.second;
    ResultCode code = layers.CreateLayer(index, type);
    if (code != kResultSuccess) return code;
    CLayerBase* layer = layers.GetLayer(index);
    code = ReadLayerRecord(layer, &chain_, nullptr);
    // The group indices are worked out again, as the layer put back has moved the entries above
    // it.
    layers.UpdateLayerGroups();
    layers.SetCurrentLayer(index);
    if (header_.second == kLayerTypeNewBlank && layer != nullptr) layer->autoAdded = 1;
    AnnounceListChange(0);
    return code;
  }
  if (layers.GetLayerCount() > 0) {
    DeleteLayerKeepingCurrent(layers, index);
    AnnounceListChange(0);
  } else {
    keptLayer_ = 1;
  }
  return kResultSuccess;
}

// The records of two layers (or a group's top and bottom) begin with the pair.
ResultCode CKDWUndoManager::ApplyLayerPairRecord(int32_t undo,
                                                 ResultCode (CKDWUndoManager::*apply)(int32_t, LayerPairRecord)) {
  LayerPairRecord pair;
  // Only the pair is consumed. The handlers go on reading directly behind it, for example the
  // layer count in ApplyLayerRangeMerged.
  const ResultCode code = ReadLayerPair(&chain_, &pair);
  return code == kResultSuccess ? (this->*apply)(undo, pair) : code;
}

ResultCode CKDWUndoManager::ApplyLayerMoved(int32_t undo, LayerPairRecord pair) {
  CLayerManager& layers = canvas_->layerManager;
  const int32_t source = pair.first;
  const int32_t target = pair.second;
  // For a group the reserved word tells how many entries lie between its opening marker and its
  // end; a single layer has a span of 0 whatever is stored.
  const int32_t span = IsGroupOpening(header_.second) ? std::max(0, pair.reserved) : 0;
  // The span belongs to the record only; the move is asked for with the word at 0.
  pair.reserved = 0;
  if (undo != 0) {
    // Where the moved entry (a group: its opening marker) ended up: a group
    // moved down lands with its marker span entries above the target.
    const int32_t last = layers.GetLayerCount() - 1;
    // A group moved down cannot start below entry 0: with source 6, target 1 and span 3, the
    // bottom goes to 0 and the marker to 0 + 3 = 3, not to 1. Other moves end at the target
    // itself, kept within the list.
    const int32_t now = span > 0 && target < source ? std::max(0, target - span) + span : std::clamp(target, 0, last);
    LayerPairRecord back{now, 0, source};
    layers.MoveLayer(&back, 0);
    // After the move back the layer is at its old index again, and it becomes the current one.
    layers.SetCurrentLayer(source);
  } else {
    layers.MoveLayer(&pair, 0);
  }
  AnnounceListChange(0);
  return kResultSuccess;
}

ResultCode CKDWUndoManager::ApplyLayersMerged(int32_t undo, LayerPairRecord pair) {
  CLayerManager& layers = canvas_->layerManager;
  // Redoing merges the present layers anew; the payload holds only what undoing needs.
  if (undo == 0) {
    if (layers.GetLayerCount() > 0) layers.MergeDown(&pair, 0);
    AnnounceListChange(0);
    return kResultSuccess;
  }
  // The upper layer has to be in the list first, so that both indices of the pair mean the same
  // layers as before the merge.
  ResultCode code = layers.CreateLayer(pair.first, header_.second);
  if (code != kResultSuccess) return code;
  // The target before the merge.
  const int32_t targetType = PeekLayerRecordType(&chain_, true);
  // The merge may have changed the target's kind, so the stored kind comes back before the
  // content. Where the kind is unknown, the merged paint is at least removed.
  if (targetType > 0) {
    layers.ReplaceLayerWithType(pair.second, targetType);
  } else if (CLayer* target = AsPaintLayer(layers.GetLayer(pair.second))) {
    target->cells.Clear();
  }
  code = ReadLayerRecord(layers.GetLayer(pair.second), &chain_, nullptr);
  // The payload holds the target first and the upper layer behind it, so the second can only be
  // read when the first one succeeded.
  if (code == kResultSuccess) {
    const int32_t mergedType = PeekLayerRecordType(&chain_, true);
    if (mergedType > 0) layers.ReplaceLayerWithType(pair.first, mergedType);
    code = ReadLayerRecord(layers.GetLayer(pair.first), &chain_, nullptr);
  }
  layers.SetCurrentLayer(pair.first);
  layers.UpdateLayerGroups();
  AnnounceListChange(0);
  return code;
}

ResultCode CKDWUndoManager::ApplyLayerDuplicated(int32_t undo, LayerPairRecord pair) {
  CLayerManager& layers = canvas_->layerManager;
  if (undo != 0) {
    if (layers.GetLayerCount() > 0) {
      // pair.second is where the copy's top entry went, for a single layer the copy itself.
      layers.DeleteLayer(pair.second);
      AnnounceListChange(0);
    }
  } else {
    // The record keeps where the copy's top entry went; a group is placed
    // by the position it is asked to go to, which for a copy below the
    // group is its bottom entry's.
    CLayerBase* source = layers.GetLayer(pair.first);
    if (source != nullptr && IsGroupOpening(source->layerType)) {
      // The end marker of a group lies below its opening marker and names it by groupIndex.
      // Without a match the span below is 1, the marker alone.
      int32_t closing = -1;
      for (int32_t i = 0; i < pair.first && closing < 0; ++i) {
        const CLayerBase* entry = layers.GetLayer(i);
        if (entry != nullptr && entry->layerType == kLayerTypeGroupEnd && entry->groupIndex == pair.first) closing = i;
      }
      // A group from 2 to 5 has a span of 4. A copy below it has its top at 5, so its bottom is 5
      // - 4 + 1 = 2, less than 5, and 2 is passed on. A copy above has its top at 9 and its bottom
      // at 6, and 9 stays.
      const int32_t span = closing >= 0 ? pair.first - closing + 1 : 1;
      const int32_t bottom = pair.second - span + 1;
      if (bottom < pair.first) pair.second = bottom;
    }
    layers.DuplicateLayer(&pair, 0);
  }
  return kResultSuccess;
}

ResultCode CKDWUndoManager::ApplyFreshLayerConverted(int32_t undo) {
  CLayerManager& layers = canvas_->layerManager;
  const int32_t index = header_.first;
  CLayerBase* layer = layers.GetLayer(index);
  // A layer that is no longer there leaves nothing to convert, and the step counts as done.
  if (layer == nullptr) return kResultSuccess;
  if (undo != 0) {
    // A paint layer is kept as it is and only gets the mark below; another kind is exchanged for a
    // new paint layer.
    if (layer->layerType != kLayerTypePaint) {
      const int32_t current = layers.GetCurrentIndex();
      layers.DeleteLayer(index);
      layers.AddLayer(1, 0, kLayerTypePaint, index, 0);
      layers.SetCurrentLayer(current);
      AnnounceListChange(1);
    }
    // Looked up again, since the exchange above has destroyed the earlier object.
    if (CLayerBase* now = layers.GetLayer(index)) now->autoAdded = 1;
    return kResultSuccess;
  }
  // The layer already has the recorded kind, so it only stops counting as untouched.
  if (layer->layerType == header_.second) {
    layer->autoAdded = 0;
    return kResultSuccess;
  }
  // Deleting and adding both move the current index, so it is kept and put back; the number of
  // layers is the same afterwards.
  const int32_t current = layers.GetCurrentIndex();
  layers.DeleteLayer(index);
  const ResultCode added = layers.AddLayer(0, 0, header_.second, index, 0);
  layers.SetCurrentLayer(current);
  AnnounceListChange(1);
  return added;
}

ResultCode CKDWUndoManager::ApplyAllLayersMerged(int32_t undo) {
  CLayerManager& layers = canvas_->layerManager;
  if (undo == 0) {
    if (layers.GetLayerCount() >= 2) layers.FlattenAll(0);
    AnnounceListChange(0);
    return kResultSuccess;
  }
  int32_t count = 0;
  ResultCode code = chain_.ReadInt32(count);
  // Leaves before the merged layer is deleted, so a record without layers does not empty the
  // painting.
  if (code != kResultSuccess || count <= 0) return code;
  vCProgress progress(count, vCString(), vCProgress::kModeBusy);
  // Merging everything left a single layer at 0. It makes room for the stored ones, which are put
  // back from the bottom up.
  layers.DeleteLayer(0);
  code = ReadStoredLayers(count, 0, 1, nullptr, &progress);
  layers.UpdateLayerGroups();
  AnnounceListChange(0);
  return code;
}

ResultCode CKDWUndoManager::ApplyLayerRangeMerged(int32_t undo, LayerPairRecord pair) {
  CLayerManager& layers = canvas_->layerManager;
  if (undo == 0) {
    if (layers.GetLayerCount() > 0) layers.MergeGroup(pair.first, 0);
    AnnounceListChange(0);
    return kResultSuccess;
  }
  // The count follows the pair, and the stored layers follow the count.
  int32_t count = 0;
  ResultCode code = chain_.ReadInt32(count);
  if (code != kResultSuccess) return code;
  // The merged layer lies where the bottom of the group was. It is deleted there, and the stored
  // entries fill the list upwards from the same index.
  const int32_t bottom = std::clamp(pair.second, 0, std::max(0, layers.GetLayerCount() - 1));
  layers.DeleteLayer(bottom);
  code = ReadStoredLayers(count, bottom, 1, nullptr, nullptr);
  layers.UpdateLayerGroups();
  AnnounceListChange(0);
  return code;
}

ResultCode CKDWUndoManager::ApplyLayerGroupCreated(int32_t undo) {
  CLayerManager& layers = canvas_->layerManager;
  const int32_t index = header_.first;
  if (undo != 0) {
    if (layers.GetLayerCount() > 0) {
      const int32_t current = layers.GetCurrentIndex();
      layers.DeleteGroup(index);
      // The list is shorter now, so the earlier current index is kept within it before a content
      // layer is sought.
      SelectNearestContentLayer(layers, std::min(current, layers.GetLayerCount() - 1));
      AnnounceListChange(0);
    }
    return kResultSuccess;
  }
  // Starts from what the header tells. The reads are not tested, and the third word is used only
  // if it names an opening marker; otherwise the group comes back expanded.
  int32_t stored[3] = {index, 0, header_.second};
  for (int32_t& word : stored) chain_.ReadInt32(word);
  const int32_t type = IsGroupOpening(stored[2]) ? stored[2] : kLayerTypeGroupExpanded;
  layers.SetCurrentLayer(index - 1);
  // The end marker goes in first at index - 1, so the opening marker can then be added directly
  // above it at its recorded index.
  ResultCode code = layers.AddLayer(0, 0, kLayerTypeGroupEnd, index - 1, 0);
  if (code == kResultSuccess) code = layers.AddLayer(1, 0, type, index, 0);
  AnnounceListChange(0);
  return code;
}

ResultCode CKDWUndoManager::ApplyLayerGroupDeleted(int32_t undo, LayerPairRecord pair) {
  CLayerManager& layers = canvas_->layerManager;
  if (undo == 0) {
    // Redoing deletes the group by the header's index; the pair serves the undo, which puts the
    // entries back at pair.first.
    if (layers.GetLayerCount() > 0) {
      layers.DeleteGroup(header_.first);
      AnnounceListChange(0);
    }
    return kResultSuccess;
  }
  int32_t count = 0;
  ResultCode code = chain_.ReadInt32(count);
  if (code != kResultSuccess) return code;
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  // Each entry goes in under the ones before it: the top comes first.
  code = ReadStoredLayers(count, pair.first, 0, &progress, nullptr);
  layers.UpdateLayerGroups();
  // The entry at this index can be the group's marker, so the nearest layer that can be worked on
  // becomes current instead.
  SelectNearestContentLayer(layers, header_.first);
  AnnounceListChange(0);
  return code;
}

ResultCode CKDWUndoManager::ApplyLayerRasterised(int32_t undo) {
  CLayerManager& layers = canvas_->layerManager;
  const int32_t index = header_.first;
  if (undo == 0) {
    if (layers.GetLayer(index) != nullptr) layers.RasteriseLayer(index);
    AnnounceListChange(0);
    return kResultSuccess;
  }
  // Tested before the deletion, so that a missing layer does not cost another one its place.
  if (layers.GetLayer(index) == nullptr) return kResultSuccess;
  layers.DeleteLayer(index);
  // The rasterised layer was of the paint kind; the header names the kind from before, and only a
  // layer of that kind can read the stored content.
  ResultCode code = layers.CreateLayer(index, header_.second);
  if (code == kResultSuccess) code = ReadLayerRecord(layers.GetLayer(index), &chain_, nullptr);
  layers.SetCurrentLayer(index);
  AnnounceListChange(0);
  return code;
}

// ---- transforms ----

ResultCode CKDWUndoManager::ApplyLayerTransformed(int32_t undo) {
  TransformRecord transform;
  // The transform is read in both directions: a redo applies it again, while an undo needs its
  // rasterise flag and the position behind it, where the stored layer begins.
  ResultCode code = ReadTransform(&chain_, &transform);
  if (code != kResultSuccess) return code;
  CLayerManager& layers = canvas_->layerManager;
  const int32_t index = header_.first;
  if (layers.GetLayer(index) == nullptr) return kResultSuccess;
  if (undo != 0) {
    vCProgress progress(100, vCString(), vCProgress::kModeBusy);
    // A rasterised layer has become paint, so its stored kind must be back before its content is
    // read.
    if (transform.rasterise != 0) {
      const int32_t type = PeekLayerRecordType(&chain_, true);
      if (type >= 0 && layers.ReplaceLayerWithType(index, type) != kResultSuccess) return kResultSuccess;
    }
    code = ReadLayerRecord(layers.GetLayer(index), &chain_, &progress);
    AnnounceListChange(0);
    return code;
  }
  // Rasterising comes first, because only paint can be transformed below; a text or sticker layer
  // would be passed over.
  if (transform.rasterise != 0) layers.RasteriseLayer(index);
  if (CLayer* paint = AsPaintLayer(layers.GetLayer(index))) {
    code = paint->TransformContent(transform, Point{canvas_->width, canvas_->height}, 1);
  }
  AnnounceListChange(0);
  return code;
}

// A layer the transform rasterised gets its stored kind back before its
// stored content is read into it; group markers keep theirs.
ResultCode CKDWUndoManager::RestoreStoredKind(int32_t index) {
  CLayerManager& layers = canvas_->layerManager;
  const int32_t type = PeekLayerRecordType(&chain_, true);
  const CLayerBase* layer = layers.GetLayer(index);
  // An unknown kind and a group marker count as success: the layer stays as it is, and the caller
  // goes on to read its record.
  if (type < 0 || layer == nullptr || IsGroupMarker(layer->layerType)) return kResultSuccess;
  return layers.ReplaceLayerWithType(index, type);
}

ResultCode CKDWUndoManager::ApplyLayerGroupTransformed(int32_t undo) {
  TransformRecord transform;
  int32_t count = 0;
  ResultCode code = ReadTransformAndCount(&chain_, &transform, &count);
  if (code != kResultSuccess) return code;
  CLayerManager& layers = canvas_->layerManager;
  // A damaged or outdated count cannot take the loop past the number of layers.
  count = std::min(count, layers.GetLayerCount());
  const int32_t top = header_.first;
  for (int32_t k = 0; k < count && code == kResultSuccess; ++k) {
    // The entries are stored from the top down: a top of 5 and a count of 3 visit 5, 4 and 3.
    const int32_t index = top - k;
    if (layers.GetLayer(index) == nullptr || index < 0) {
      // Its content is stepped over.
      if (undo != 0 && SkipLayerRecord(&chain_) != kResultSuccess) break;
      continue;
    }
    if (undo != 0) {
      if (transform.rasterise != 0 && RestoreStoredKind(index) != kResultSuccess) break;
      code = ReadLayerRecord(layers.GetLayer(index), &chain_, nullptr);
    } else {
      if (transform.rasterise != 0) layers.RasteriseLayer(index);
      code = TransformPaintCells(layers.GetLayer(index), transform, Point{canvas_->width, canvas_->height});
    }
  }
  AnnounceListChange(0);
  return code;
}

ResultCode CKDWUndoManager::ApplyAllLayersTransformed(int32_t undo) {
  TransformRecord transform;
  int32_t count = 0;
  ResultCode code = ReadTransformAndCount(&chain_, &transform, &count);
  if (code != kResultSuccess) return code;
  CLayerManager& layers = canvas_->layerManager;
  if (undo != 0) {
    // This record is stored from the bottom up, so the layers are read at 0, 1, 2 and so on,
    // unlike the group's.
    count = std::min(count, layers.GetLayerCount());
    vCProgress progress(std::max(1, count), vCString(), vCProgress::kModeBusy);
    for (int32_t i = 0; i < count && code == kResultSuccess; ++i) {
      if (transform.rasterise != 0) RestoreStoredKind(i);
      code = ReadLayerRecord(layers.GetLayer(i), &chain_, nullptr);
      progress.Advance(1);
    }
  } else {
    // Done for the whole list before anything is transformed, so that former text and sticker
    // layers take part as paint.
    if (transform.rasterise != 0) layers.RasteriseFrom(-1);
    const Point size{canvas_->width, canvas_->height};
    for (int32_t i = 0; i < layers.GetLayerCount() && code == kResultSuccess; ++i) {
      code = TransformPaintCells(layers.GetLayer(i), transform, size);
    }
  }
  AnnounceListChange(0);
  return code;
}

// ---- the data swap ----

ResultCode CKDWUndoManager::ApplyLayersData(int32_t undo) {
  const int64_t payload = chain_.GetPosition();
  // Marks where this payload ends, as the chain goes on behind it with the trailer and further
  // records.
  const int64_t end = payload + header_.size;
  uint32_t storedCount = 0;
  int32_t storedIndex = -1;
  ResultCode code = chain_.ReadUInt32(storedCount);
  if (code == kResultSuccess) code = chain_.ReadInt32(storedIndex);
  if (code != kResultSuccess) return code;
  CLayerManager& layers = canvas_->layerManager;
  // Compared as 64-bit numbers, since the stored count is unsigned and could turn negative as an
  // int32_t.
  const int32_t limit = std::min<int64_t>(layers.GetLayerCount(), storedCount);
  if (limit <= 0) return kResultSuccess;
  // Collects the present state in the layout of the payload, with the same two leading words, so
  // the opposite step can read it like the original record.
  vCMemFile capture;
  code = capture.WriteUInt32(storedCount);
  if (code == kResultSuccess) code = capture.WriteInt32(storedIndex);
  if (code != kResultSuccess) return code;
  // An index of 0 or more means the record holds that one layer; a negative one means it holds all
  // of them.
  if (storedIndex >= 0) {
    const int32_t index = std::min(storedIndex, limit - 1);
    CLayerBase* layer = layers.GetLayer(index);
    if (layer == nullptr) return kResultSuccess;
    // A layer of another kind stands in its place (a cleared text layer is an
    // untouched paint layer now): the stored kind comes back first. A layer
    // of the stored kind keeps its object, untouched or not, so that what it
    // holds goes into the record.
    if (!SameLayerType(layer->layerType, header_.second)) {
      // A marker cannot be turned into a content layer or the reverse without breaking its group,
      // so the step ends here.
      if (IsGroupMarker(layer->layerType) || IsGroupMarker(header_.second)) return kResultSuccess;
      // Exchanging the object must not change which layer is selected.
      const int32_t current = layers.GetCurrentIndex();
      code = layers.ReplaceLayerWithType(index, header_.second);
      layers.SetCurrentLayer(current);
      layer = layers.GetLayer(index);
      if (code != kResultSuccess || layer == nullptr) return code;
    }
    // The present state is written out before ReadProperties overwrites it; the other way round
    // the record would receive its own content again.
    code = layer->WriteVariant(&capture);
    // The stored data has its own length: another type writes other chunks.
    if (code == kResultSuccess) code = layer->ReadProperties(&chain_, end - chain_.GetPosition(), nullptr);
  } else {
    for (int32_t i = 0; i < limit && code == kResultSuccess; ++i) {
      CLayerBase* layer = layers.GetLayer(i);
      // The layers lie one after the other without a length in front, so each one is measured by
      // its chunks first.
      const int64_t length = StoredVariantLength(&chain_, end);
      if (layer == nullptr || length < 0) {
        code = kResultFileReadWriteError;
        break;
      }
      const int64_t at = chain_.GetPosition();
      code = layer->WriteVariant(&capture);
      if (code == kResultSuccess) code = layer->ReadProperties(&chain_, length, nullptr);
      // The next layer is read from its measured beginning, wherever the reader of this one
      // stopped.
      if (code == kResultSuccess) code = chain_.Seek(at + length);
    }
    // Stored layers beyond the list stay in the record as they were.
    const int64_t rest = end - chain_.GetPosition();
    if (code == kResultSuccess && rest > 0) code = capture.CopyFrom(chain_, chain_.GetPosition(), rest);
  }
  layers.UpdateLayerGroups();
  AnnounceListChange(0);
  // After a failure the record keeps its old payload, since the captured state may be incomplete.
  if (code != kResultSuccess) return code;
  return ReplacePayloadWith(capture, undo);
}

// ---- the whole canvas ----

void CKDWUndoManager::AfterCanvasSizeChange() {
  CDocument* document = Document();
  if (document != nullptr) {
    // Brought up to date first, because the message below passes a pointer to this very
    // projectInfo.
    document->projectInfo.width = canvas_->width;
    document->projectInfo.height = canvas_->height;
  }
  // Runs after the canvas has its new size, as the manager is opened for exactly these measures.
  Open(canvas_->width, canvas_->height);
  if (document != nullptr) {
    const int64_t param = ParamFromPointer(&document->projectInfo);
    SendToUIManagerFlagged(kMessageApplyProjectInfo, this, ParamLow(param), ParamHigh(param));
  }
  SendToUIManagerFlagged(kMessageCanvasSizeShown, this, 0, 0);
}

ResultCode CKDWUndoManager::ApplyCanvasTurned(int32_t undo, bool rotate) {
  ResultCode code;
  if (rotate) {
    // The header keeps the direction that undoes the turn; a redo takes the other one, so a stored
    // 0 is redone with 1.
    const int32_t direction = undo != 0 ? header_.first : (header_.first == 0 ? 1 : 0);
    code = canvas_->RotateCanvas90(direction, 0);
  } else {
    // A flip is its own reverse, so undo and redo make the same call.
    code = canvas_->FlipCanvas(0);
  }
  AfterCanvasSizeChange();
  return code;
}

ResultCode CKDWUndoManager::ApplyCanvasResized(int32_t undo) {
  if (undo != 0) return RestoreCanvas();
  uint32_t oldSize[2] = {};
  int32_t words[8] = {};
  ResultCode code = ReadResizeWords(&chain_, oldSize, words);
  if (code != kResultSuccess || canvas_->layerManager.GetLayerCount() == 0) return code;
  // The eight stored words map onto the request in this fixed order. RestoreCanvas reads the
  // stretch flag and the two offsets from the same places, 4, 5 and 6.
  CanvasResizeRecord request;
  request.newWidth = words[0];
  request.newHeight = words[1];
  request.reserved[0] = words[2];
  request.reserved[1] = words[3];
  request.stretch = words[4];
  request.offsetX = words[5];
  request.offsetY = words[6];
  request.smoothing = words[7];
  code = canvas_->ResizeCanvas(request, 0);
  AfterCanvasSizeChange();
  return code;
}

ResultCode CKDWUndoManager::RestoreCanvas() {
  CLayerManager& layers = canvas_->layerManager;
  // The payload is read strictly in order: old size, request words, layer count, layers, grain
  // offset, paper scale, three surface values, an optional chunk of guides, the stencils, and last
  // the selection blocks. Each part has to be consumed in full, or the ones behind it are misread.
  uint32_t oldSize[2] = {};
  int32_t words[8] = {};
  int32_t count = 0;
  ResultCode code = ReadResizeWords(&chain_, oldSize, words);
  if (code == kResultSuccess) code = chain_.ReadInt32(count);
  if (code != kResultSuccess) return code;
  const int32_t oldWidth = static_cast<int32_t>(oldSize[0]);
  const int32_t oldHeight = static_cast<int32_t>(oldSize[1]);
  // Refused before anything is resized; the old width also serves as a divisor below.
  if (oldWidth < 1 || oldHeight < 1) return kResultFileReadWriteError;
  // Both numbers are needed: only as many layers as the list has are restored, but all stored ones
  // must be passed to reach the settings behind them.
  const int32_t stored = count;
  count = std::min(count, layers.GetLayerCount());
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);

  CCanvasOperationHost* host = GetCanvasOperationHost();
  // Only a resize without stretching shifts the painting by an offset. This runs while canvas_
  // still has the size to be undone.
  if (words[4] == 0) {
    // The symmetry centre stays over the same point of the painting.
    Vec2 centre;
    if (host->GetSymmetryCentre(&centre) != 0) {
      // The centre is a fraction of the canvas: at 0.5 of a width of 1200, with an offset of 100
      // and an old width of 1000, it becomes (600 - 100) / 1000 = 0.5.
      const Vec2 moved{std::clamp((centre.x * canvas_->width - words[5]) / oldWidth, 0.0f, 1.0f),
                       std::clamp((centre.y * canvas_->height - words[6]) / oldHeight, 0.0f, 1.0f)};
      host->SetSymmetryCentre(moved);
    }
  }
  {
    // Held until the block ends, when the images and the layers have the old size again.
    CanvasBackdropHold hold;
    code = canvas_->ResizeCanvasImages(oldWidth, oldHeight);
    if (code != kResultSuccess) return code;
    for (int32_t i = 0; i < stored && code == kResultSuccess; ++i) {
      // Stored layers beyond the present list get a null layer and are stepped over below.
      CLayerBase* layer = i < count ? layers.GetLayer(i) : nullptr;
      // A layer that cannot take the old size gets none of the stored content.
      if (layer == nullptr || layer->SetSize(oldWidth, oldHeight) != kResultSuccess) {
        code = SkipLayerRecord(&chain_);
        continue;
      }
      code = ReadLayerRecord(layer, &chain_, &progress);
    }
  }
  if (code != kResultSuccess) return code;

  Vec2 grainOffset = layers.grainOffset;
  float paperScale = 1.0f;
  float surfaceValues[3] = {};
  // Preset with the present offset and assigned only when it could be read; the paper scale below
  // falls back to 1 instead.
  if (chain_.ReadFloatPair(grainOffset) == kResultSuccess) layers.grainOffset = grainOffset;
  if (chain_.ReadFloat(paperScale) != kResultSuccess) paperScale = 1.0f;
  layers.paperScale = paperScale;
  code = chain_.ReadFloat(surfaceValues[0]);
  if (code == kResultSuccess) code = chain_.ReadFloat(surfaceValues[1]);
  if (code == kResultSuccess) code = chain_.ReadFloat(surfaceValues[2]);
  // The surface changes only if all three values were read. It starts from the present settings,
  // so everything except offset and scale stays.
  if (code == kResultSuccess) {
    SurfaceSettings surface = layers.GetSurfaceSettings();
    surface.offsetX = surfaceValues[0];
    surface.offsetY = surfaceValues[1];
    surface.scale = surfaceValues[2];
    layers.SurfaceSettingsIO(&surface, 1, 0);
  }
  host->UpdateReferencesForCanvas(canvas_);

  // Kept because the chunk is optional: with another tag here, the four bytes already belong to
  // the stencils and are given back below.
  const int64_t tagAt = chain_.GetPosition();
  uint32_t tag = 0;
  if (chain_.ReadUInt32(tag) == kResultSuccess && tag == kTagGuideSet) {
    uint64_t length = 0;
    if (chain_.ReadUInt64(length) == kResultSuccess) {
      // The end is worked out from the stored length, so the stencils are found even without a
      // document or if the reader stops early.
      const int64_t aidsEnd = chain_.GetPosition() + static_cast<int64_t>(length);
      if (CDocument* document = Document()) {
        // The stored sets take the place of today's.
        document->DeleteGridSets(-1);
        document->DeleteGuideSets(-1);
        document->DeletePerspectiveSets(-1);
        document->ReadAidChunks(&chain_, static_cast<int64_t>(length));
      }
      chain_.Seek(aidsEnd);
    }
  } else {
    chain_.Seek(tagAt);
  }

  AfterCanvasSizeChange();
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
  layers.EnsureCompositeCache(oldWidth, oldHeight);

  // The stencils take their places and sizes from before the resize.
  RestoreStencilStates();
  uint32_t blocks = 0;
  // Zero blocks means no selection was stored, and the canvas is complete without the rest.
  if (chain_.ReadUInt32(blocks) != kResultSuccess || blocks == 0 || canvas_->selectionMask == nullptr) {
    return kResultSuccess;
  }
  {
    CImNav16 nav(canvas_->selectionMask);
    if (nav.IsValid() == 0) return kResultSuccess;
    // One stored block: four bytes of column, four of row, then one byte for each mask cell.
    uint8_t element[kUndoMaskElementBytes];
    for (uint32_t i = 0; i < blocks; ++i) {
      int32_t got = 0;
      // A block that is not read in full ends the loop; the blocks before it stay.
      if (chain_.ReadCounted(element, kUndoMaskElementBytes, got) != kResultSuccess || got != kUndoMaskElementBytes) {
        break;
      }
      // Put together byte by byte with the lowest first, so the result does not depend on the
      // machine's byte order.
      const int32_t column = static_cast<int32_t>(element[0] | (element[1] << 8) | (element[2] << 16) |
                                                  (static_cast<uint32_t>(element[3]) << 24));
      const int32_t row = static_cast<int32_t>(element[4] | (element[5] << 8) | (element[6] << 16) |
                                               (static_cast<uint32_t>(element[7]) << 24));
      if (column < 0 || row < 0) continue;
      const int32_t left = column * kUndoBlockCells;
      const int32_t top = row * kUndoBlockCells;
      // A block at the edge can reach past the mask, so only the part inside is written.
      const int32_t right = std::min(left + kUndoBlockCells, nav.GetWidth());
      const int32_t bottom = std::min(top + kUndoBlockCells, nav.GetHeight());
      const uint8_t* in = element + 8;
      for (int32_t y = top; y < bottom; ++y) {
        uint16_t* values = nav.GetRow(y);
        // Only the high byte of a mask value was stored; the low one keeps what it has: 0xAB over
        // 0x1234 gives 0xAB34.
        for (int32_t x = left; x < right; ++x, ++in) values[x] = static_cast<uint16_t>((*in << 8) | (values[x] & 0xFF));
      }
    }
  }
  // Reached only when mask blocks were stored, so the selection is switched on and drawn once they
  // are in.
  canvas_->SetSelectionFlag(1);
  CSelectionBackdrop* backdrop = GetCanvasViewHost()->GetSelectionBackdrop();
  GetCanvasSelectionServices()->RenderSelectionMaskToView(canvas_, backdrop);
  return kResultSuccess;
}

// ---- filters and warps: undone from the stored layer, redone by message ----

// The layer from before the change follows what redoing it needs.
ResultCode CKDWUndoManager::RestoreLayerPast(uint32_t redoBytes) {
  // The data for redoing lies in front of the stored layer. The chain must stand at the beginning
  // of that data when this is called.
  ResultCode code = chain_.Seek(chain_.GetPosition() + redoBytes);
  CLayerBase* layer = canvas_->layerManager.GetLayer(header_.first);
  if (code == kResultSuccess && layer != nullptr) code = ReadLayerRecord(layer, &chain_, nullptr);
  AnnounceListChange(0);
  return code;
}

ResultCode CKDWUndoManager::ApplyLayerFiltered(int32_t undo) {
  // The payload is the message to repeat, the length of its parameters, the parameters, and the
  // layer from before the filter.
  int32_t message = 0;
  uint32_t length = 0;
  ResultCode code = chain_.ReadInt32(message);
  if (code == kResultSuccess) code = chain_.ReadUInt32(length);
  if (code != kResultSuccess || length > static_cast<uint64_t>(header_.size)) return code;
  // Nothing of the parameters has been read yet, so their whole length is stepped over.
  if (undo != 0) return RestoreLayerPast(length);
  CMemBlock parameters;
  if (!parameters.SetSize(static_cast<int32_t>(length), 1)) return kResultOutOfMemory;
  if (length > 0) code = chain_.ReadRaw(parameters.data, static_cast<int32_t>(length));
  if (code != kResultSuccess) return code;
  // The filter runs again; what it would record is not written while the
  // step runs, and the record keeps the layer from before it.
  const int64_t param = ParamFromPointer(parameters.data);
  // The parameters are passed by address; the block lives to the end of this method, which is
  // enough as long as the receiver does not keep the pointer.
  return SendToBackboneFlagged(static_cast<uint32_t>(message), this, ParamLow(param), ParamHigh(param));
}

ResultCode CKDWUndoManager::ApplyLayerWarped(int32_t undo) {
  int32_t message = 0;
  uint32_t recordLength = 0;
  ResultCode code = chain_.ReadInt32(message);
  if (code == kResultSuccess) code = chain_.ReadUInt32(recordLength);
  if (code != kResultSuccess || recordLength > static_cast<uint64_t>(header_.size)) return code;
  CMemBlock warp;
  if (!warp.SetSize(static_cast<int32_t>(recordLength), 1)) return kResultOutOfMemory;
  // Read in both directions, because the length of the vector map lies behind the warp's fields
  // and an undo needs it to find the stored layer.
  if (recordLength > 0) code = chain_.ReadRaw(warp.data, static_cast<int32_t>(recordLength));
  uint32_t mapLength = 0;
  if (code == kResultSuccess) code = chain_.ReadUInt32(mapLength);
  if (code != kResultSuccess || mapLength > static_cast<uint64_t>(header_.size)) return code;
  // Everything up to the map has been read, so only the map is left to step over.
  if (undo != 0) return RestoreLayerPast(mapLength);
  // The warp tool takes its record again, rebuilt from the stored fields and
  // vector map; it warps the layer without recording.
  if (recordLength < static_cast<uint32_t>(kUndoWarpRecordBytes) || mapLength > INT32_MAX) return kResultBadParameter;
  WarpVectorRecord stored;
  ReadWarpFields(warp.data, &stored);
  // Keeps the repeated warp from writing a record of its own.
  stored.noUndo = 1;
  if (mapLength > 0) {
    if (!stored.vectorMap.SetSize(static_cast<int32_t>(mapLength), 0)) return kResultOutOfMemory;
    code = chain_.ReadRaw(stored.vectorMap.data, static_cast<int32_t>(mapLength));
  }
  if (code != kResultSuccess) return code;
  // The receiver writes the current tool through the address passed with the query. It has to be
  // asked before the warp tool is selected, or the answer would be the warp tool.
  vCCmdTarget* before = nullptr;
  {
    const int64_t param = ParamFromPointer(&before);
    SendToBackbone(kMessageCurrentToolQuery, this, ParamLow(param), ParamHigh(param));
  }
  SendToBackboneFlagged(kMessageSelectTool, this, kWarpToolId, 0);
  if (before != nullptr) SendToBackboneFlagged(kMessageToolReselected, this, 0, 0);
  const int64_t param = ParamFromPointer(&stored);
  // A stored message of 0 stands for the usual warp message; any other value is sent as it is.
  return SendToBackboneFlagged(message == 0 ? kMessageWarpRecord : static_cast<uint32_t>(message), this,
                               ParamLow(param), ParamHigh(param));
}

// ---- other owners' state ----

ResultCode CKDWUndoManager::ApplyBackgroundImage() {
  // The payload holds only a flag and the name of a side file. The two states are exchanged in
  // that file, so the record stays the same and the direction of the step makes no difference.
  uint32_t flag = 0;
  ResultCode code = chain_.ReadUInt32(flag);
  if (code != kResultSuccess) return code;
  vCString name;
  code = chain_.ReadLine(name);
  if (code != kResultSuccess) return code;
  // A name read as a line can carry blanks or a line ending, which would be taken as part of the
  // path.
  name = name.Trimmed(vCString(u"\t \r\n"));
  if (name.IsEmpty()) return kResultFileReadWriteError;
  CLayerManager& layers = canvas_->layerManager;
  SurfaceSettings current;
  // The present settings go into memory first, so they are complete before the file is opened and
  // overwritten.
  layers.SurfaceSettingsIO(&current, 0, 1);
  vCMemFile captured;
  code = current.Write(&captured, static_cast<int32_t>(flag));
  if (code != kResultSuccess) return code;
  SurfaceSettings loaded;
  {
    vCFile side;
    vCFRef reference(name);
    // Opened for both directions, since the same file is read and then written with the state it
    // replaces.
    code = side.Open(&reference, kFileAccessReadWrite);
    if (code != kResultSuccess) return code;
    int64_t size = 0;
    code = ReadRecordHeader(&side, kTagSurfaceSettings, &size);
    if (code == kResultSuccess) code = loaded.Read(&side, size);
    // The file is overwritten only after its settings were read in full; a failed reading leaves
    // it as it was.
    if (code == kResultSuccess) code = side.Rewind();
    const CMemBlock* block = captured.GetBlock();
    if (code == kResultSuccess && block != nullptr) {
      code = side.WriteRaw(block->data, static_cast<int32_t>(captured.GetLength()));
    }
    // The new state can be shorter: 900 bytes written over 1200 would leave 300 old ones at the
    // end.
    if (code == kResultSuccess) code = side.SetLength(captured.GetLength());
    side.Close();
  }
  // Applied only after the exchange in the file has succeeded, otherwise the replaced settings
  // would be lost to the opposite step.
  if (code == kResultSuccess) {
    code = layers.HandleMessage(kMessageApplySurfaceSettings, reinterpret_cast<vCCmdTarget*>(&loaded),
                                static_cast<int32_t>(flag), 0, 1);
  }
  // The image read from the file belongs to this method and is destroyed on failure as well.
  if (loaded.image != nullptr) loaded.image->destroy(1);
  return code;
}

// The record now holds the state the step replaced, whatever its length.
ResultCode CKDWUndoManager::ReplacePayloadWith(vCMemFile& captured, int32_t undo) {
  // A capture that wrote nothing may have no block; the payload then becomes empty.
  const CMemBlock* block = captured.GetBlock();
  return ReplacePayload(block != nullptr ? block->data : nullptr, captured.GetLength(), undo);
}

// The swapping owners' states: the state now is captured, the stored one
// read in, and the captured one takes its place in the record.
template <typename Capture, typename Restore>
ResultCode CKDWUndoManager::SwapStoredState(int32_t undo, Capture capture, Restore restore) {
  // The stored state is first copied into memory, so restore sees a stream that holds nothing else
  // and cannot read on into the trailer.
  vCMemFile stored;
  ResultCode code = kResultSuccess;
  if (header_.size > 0) code = stored.CopyFrom(chain_, chain_.GetPosition(), header_.size);
  vCMemFile captured;
  // Capturing comes before restoring, which overwrites the same state. If either fails, the record
  // keeps its payload.
  if (code == kResultSuccess) code = capture(&captured);
  stored.Rewind();
  if (code == kResultSuccess) code = restore(&stored);
  if (code != kResultSuccess) return code;
  return ReplacePayloadWith(captured, undo);
}

ResultCode CKDWUndoManager::ApplyLayerEffects(int32_t undo) {
  CLayer* layer = AsPaintLayer(canvas_->layerManager.GetLayer(header_.first));
  if (layer == nullptr || header_.size < 0) return kResultBadParameter;
  return SwapStoredState(
      undo, [&](vCMemFile* captured) { return layer->effects.WriteEffects(captured); },
      [&](vCMemFile* stored) {
        // Taken before the effects are replaced, so the update also covers the area where only the
        // old ones reached.
        const Rect old = layer->effects.GetEffectBounds();
        const ResultCode read = layer->effects.ReadEffects(stored, -1);
        layer->effects.UpdateEffectRegion(old);
        return read;
      });
}

// The guide and perspective sets swap alike.
template <typename Set>
ResultCode CKDWUndoManager::SwapSetState(Set* set, int32_t undo, bool refreshView) {
  // A set that was deleted since the record was written arrives here as null, and the record is
  // left alone.
  if (set == nullptr || header_.size < 0) return kResultBadParameter;
  return SwapStoredState(
      undo, [&](vCMemFile* captured) { return set->Write(captured); },
      [&](vCMemFile* stored) {
        const ResultCode read = set->Read(stored);
        if (refreshView) canvas_->RefreshView();
        return read;
      });
}

ResultCode CKDWUndoManager::ApplySymmetryChange(int32_t undo) {
  CDocument* document = Document();
  if (document == nullptr || header_.size < 0) return kResultBadParameter;
  vCMemFile captured;
  // Captured before Read replaces it. The state is read straight from the chain here, without the
  // copy SwapStoredState makes, because the test below ensures that the lengths agree.
  ResultCode code = document->symmetry.Write(&captured, 1);
  if (code != kResultSuccess) return code;
  // A state of another length is not one this manager wrote.
  if (captured.GetLength() != header_.size) return kResultSuccess;
  code = document->symmetry.Read(&chain_, header_.size);
  if (code != kResultSuccess) return code;
  return ReplacePayloadWith(captured, undo);
}

ResultCode CKDWUndoManager::ApplyGuideSet(int32_t undo) {
  CDocument* document = Document();
  // The header holds the set's identity, not a layer index. Guides are drawn in the view, so this
  // swap refreshes it, while the perspective sets below pass false.
  return SwapSetState(document != nullptr ? document->FindGuideSet(header_.first) : nullptr, undo, true);
}

ResultCode CKDWUndoManager::ApplyPerspectiveSet(int32_t undo) {
  CDocument* document = Document();
  return SwapSetState(document != nullptr ? document->FindPerspectiveSet(header_.first) : nullptr, undo, false);
}
