// The undo record writers: every undoable operation writes one record before
// (or while) it changes the painting. Each writer begins the record, writes
// its payload field by field while every write succeeds, and commits; a
// payload cut short is dropped by the commit.
//
// A layer record in a payload: i32 marker 33, u64 length, then the layer's
// complete serialisation. A transform record: its 33 words in field order.
#include <algorithm>
#include <cstring>
#include <utility>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/document.h"
#include "app/document/undo_bytes.h"
#include "app/document/undo_manager.h"
#include "app/layers/layer_render_services.h"
#include "app/layers/paint_layer.h"
#include "app/layers/surface_settings.h"
#include "framework/core/file_utils.h"
#include "framework/core/path.h"
#include "framework/core/progress.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The values go out in argument order as 12 bytes. The first failing write ends the chain and its
// code is returned, so the caller sees why the payload stopped.
ResultCode WriteTriple(vCStream* stream, int32_t a, int32_t b, int32_t c) {
  ResultCode code = stream->WriteInt32(a);
  if (code == kResultSuccess) code = stream->WriteInt32(b);
  if (code == kResultSuccess) code = stream->WriteInt32(c);
  return code;
}

// A count of 0 writes nothing and counts as success.
ResultCode WriteFloats(vCStream* stream, const float* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const ResultCode code = stream->WriteFloat(values[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// A null layer gives type 0, the same value the writers here put in the header of records that
// cover the whole painting.
int32_t TypeOf(const CLayerBase* layer) { return layer != nullptr ? layer->layerType : 0; }

}  // namespace

// The 132 bytes of a transform record, field by field.
ResultCode WriteUndoTransform(vCStream* stream, const TransformRecord& t) {
  // The count adds up as 5 floats, 3 integers, 4 corner pairs (8 words), a rectangle (4), 4 more
  // pairs (8), another rectangle (4) and the final flag: 33 words of 4 bytes. A new or moved field
  // changes the layout of the transform records that a reader has to follow.
  const float head[5] = {t.rotation, t.scaleX, t.scaleY, t.offsetX, t.offsetY};
  ResultCode code = WriteFloats(stream, head, 5);
  if (code == kResultSuccess) code = WriteTriple(stream, t.mirrorHorizontal, t.mirrorVertical, t.mode);
  for (int32_t i = 0; i < 4 && code == kResultSuccess; ++i) code = stream->WriteFloatPair(t.corners[i]);
  if (code == kResultSuccess) code = stream->WriteFloatPairs(t.sourceRect);
  for (int32_t i = 0; i < 4 && code == kResultSuccess; ++i) code = stream->WriteFloatPair(t.secondCorners[i]);
  if (code == kResultSuccess) code = stream->WriteFloatPairs(t.secondRect);
  if (code == kResultSuccess) code = stream->WriteInt32(t.rasterise);
  return code;
}

// Writes the length and the layer but not the marker, which callers put in front themselves. The
// length is unknown until the layer is written, so 8 zero bytes hold its place and are filled in
// afterwards; the stream must therefore be able to seek backwards. On failure the zero length may
// still stand and the position is not restored, so the payload has to be dropped.
ResultCode CKDWUndoManager::WriteLayerRecord(CLayerBase* layer, vCStream* stream, vCProgress* progress) {
  if (layer == nullptr || stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  ResultCode code = stream->WriteUInt64(0);
  if (code == kResultSuccess) code = layer->Write(stream, 0, 0, nullptr, 0, progress);
  if (code != kResultSuccess) return code;
  const int64_t end = stream->GetPosition();
  code = stream->Seek(start);
  // The length leaves out its own 8 bytes: with start at 20 and end at 128 the layer took 100
  // bytes.
  if (code == kResultSuccess) code = stream->WriteUInt64(static_cast<uint64_t>(end - start - 8));
  // Without the return to the end, the next field would overwrite the start of the layer just
  // written.
  if (code == kResultSuccess) code = stream->Seek(end);
  return code;
}

// For callers that hold the record's stream themselves. A layer can fail to serialise without a
// stream write having failed, so the error is marked on the stream for the commit to see.
// Comparing the address with the manager's two record streams comes first because the cast is
// valid for those alone; for another stream the code is just returned.
ResultCode CKDWUndoManager::WriteLayerToUndoRecord(CLayerBase* layer, vCStream* record, vCProgress* progress) {
  const ResultCode code = WriteLayerRecord(layer, record, progress);
  if (code != kResultSuccess && (record == &record_ || record == &queueStream_)) {
    static_cast<RecordStream*>(record)->MarkFailed(code);
  }
  return code;
}

// Writes the layers from one index to the other, both ends included, in whichever direction leads
// there: 5 to 3 writes 5, 4, 3, and equal indices write one layer. An index outside the list or a
// null entry ends the run with an error, possibly after some layers are already in the stream, so
// the record must then be dropped. An empty list has no valid range and is refused too.
ResultCode CKDWUndoManager::WriteLayerRun(vCStream* stream, const vCArray<CLayerBase*>& layers, int32_t from,
                                          int32_t to, vCProgress* progress) {
  const int32_t step = to >= from ? 1 : -1;
  for (int32_t i = from;; i += step) {
    if (i < 0 || i >= layers.count || layers.data[i] == nullptr) return kResultBadParameter;
    ResultCode code = stream->WriteInt32(kUndoLayerMarker);
    if (code == kResultSuccess) code = WriteLayerRecord(layers.data[i], stream, progress);
    if (code != kResultSuccess) return code;
    // The loop has no end condition of its own: it stops here or at the range check above.
    if (i == to) return kResultSuccess;
  }
}

// ---- layer creation ----

ResultCode CKDWUndoManager::RecordLayerCreated(int32_t index, int32_t type) {
  // A pending capture names its layer by place, so a layer made at or below that place pushes it
  // up by one: with a capture of place 3, a new layer at 2 makes it 4. The values -1 (all layers)
  // and -2 (no capture) lie below every valid index and stay as they are.
  if (type == kLayerTypePaint || type == kLayerTypeText || type == kLayerTypeSticker || type == kLayerTypeNewBlank) {
    if (pendingIndex_ >= index) ++pendingIndex_;
    // During a stroke the same empty record waits for the stroke's.
    if (snapshotOpen_ != 0) return WriteRecord(kUndoLayerCreated, index, type, [](vCStream*) { return kResultSuccess; });
    // When the snapshot does not begin there is nothing to commit; the caller gets success and no
    // creation record is committed here.
    if (BeginLayerSnapshot(kUndoLayerCreated, index, type) != kResultSuccess) return kResultSuccess;
    return CommitLayerSnapshot();
  }
  // With the opening marker at 4 the closing one is at 3, so a capture of place 3 moves to 5 while
  // one of place 2 stays. The lower bound of 0 in the test keeps -1 and -2 from being shifted when
  // the index is 0.
  if (IsGroupOpening(type)) {
    // The opening marker and the closing marker made with it, just below
    // it: every layer from the closing marker's place up moves by two.
    if (pendingIndex_ >= std::max(index - 1, 0)) pendingIndex_ += 2;
    return WriteRecord(kUndoLayerGroupCreated, index, type,
                       [&](vCStream* stream) -> ResultCode { return WriteTriple(stream, index, 0, type); });
  }
  // Types outside both groups make no record, and that counts as success.
  return kResultSuccess;
}

// Takes the same four types as RecordLayerCreated and shifts the pending capture the same way, but
// writes its own record type and has no branch for groups or for an open stroke.
ResultCode CKDWUndoManager::RecordLayerCreatedGlued(int32_t index, int32_t type) {
  if (type != kLayerTypePaint && type != kLayerTypeText && type != kLayerTypeSticker && type != kLayerTypeNewBlank) {
    return kResultSuccess;
  }
  if (pendingIndex_ >= index) ++pendingIndex_;
  if (BeginLayerSnapshot(kUndoLayerCreatedGlued, index, type) != kResultSuccess) return kResultSuccess;
  return CommitLayerSnapshot();
}

// The result code is dropped here and in the next method, so a caller that must know whether the
// record was written has to use the methods they call.
void CKDWUndoManager::RecordLayerInsert(int32_t index, int32_t type) { RecordLayerCreated(index, type); }

void CKDWUndoManager::RecordSprayLayerInsert(int32_t index, int32_t type) { RecordLayerCreatedGlued(index, type); }

// Unlike RecordLayerCreated, this keeps the complete layer in the payload, because index and type
// alone could not bring back its contents.
ResultCode CKDWUndoManager::RecordLayerInserted(int32_t index, CLayerBase* layer) {
  if (layer == nullptr) return kResultBadParameter;
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  // The payload function captures the layer pointer and the progress by reference, as the other
  // writers do with their locals. It must run before the method returns and must not be stored.
  return WriteRecord(kUndoLayerInserted, index, layer->layerType, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteInt32(kUndoLayerMarker);
    if (code == kResultSuccess) code = WriteLayerRecord(layer, stream, &progress);
    return code;
  });
}

// ---- list operations ----

ResultCode CKDWUndoManager::RecordMergeDown(const LayerPairRecord& pair, CLayerBase* lower, CLayerBase* upper) {
  // Both layers are checked before WriteRecord, so a bad call begins no record. The lower layer is
  // written before the upper one, and both must still be in their unmerged state here.
  if (lower == nullptr || upper == nullptr) return kResultBadParameter;
  return WriteRecord(kUndoLayersMerged, pair.first, upper->layerType, [&](vCStream* stream) -> ResultCode {
    ResultCode code = WriteTriple(stream, pair.first, pair.reserved, pair.second);
    if (code == kResultSuccess) code = stream->WriteInt32(kUndoLayerMarker);
    if (code == kResultSuccess) code = WriteLayerRecord(lower, stream, nullptr);
    if (code == kResultSuccess) code = stream->WriteInt32(kUndoLayerMarker);
    if (code == kResultSuccess) code = WriteLayerRecord(upper, stream, nullptr);
    return code;
  });
}

ResultCode CKDWUndoManager::RecordFlatten(const vCArray<CLayerBase*>& layers) {
  return WriteRecord(kUndoAllLayersMerged, 0, 0, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteInt32(layers.count);
    // The test for an empty list matters: the range 0 to -1 would be refused by WriteLayerRun,
    // while a count of 0 alone is a complete payload.
    if (code == kResultSuccess && layers.count > 0) code = WriteLayerRun(stream, layers, 0, layers.count - 1, nullptr);
    return code;
  });
}

ResultCode CKDWUndoManager::RecordMergeGroup(const LayerPairRecord& pair, const vCArray<CLayerBase*>& layers) {
  int32_t top = pair.first;
  int32_t bottom = pair.second;
  // The pair may come in either order; from here on top is the higher index.
  if (top < bottom) std::swap(top, bottom);
  // Indices outside the list are pulled in: with 10 layers, the pair 2 and 12 gives top 9 and
  // bottom 2, hence a count of 8. The inner maximum keeps the upper bound from falling below the
  // lower one on an empty list, which std::clamp does not allow. Such a list then fails in
  // WriteLayerRun.
  top = std::clamp(top, 0, std::max(0, layers.count - 1));
  bottom = std::clamp(bottom, 0, std::max(0, layers.count - 1));
  return WriteRecord(kUndoLayerRangeMerged, top, 0, [&](vCStream* stream) -> ResultCode {
    ResultCode code = WriteTriple(stream, top, pair.reserved, bottom);
    if (code == kResultSuccess) code = stream->WriteInt32(top - bottom + 1);
    // Merged ranges are stored from the bottom up, whereas deleted and transformed groups are
    // stored from the top down. A reader has to put the layers back in the matching order.
    if (code == kResultSuccess) code = WriteLayerRun(stream, layers, bottom, top, nullptr);
    return code;
  });
}

ResultCode CKDWUndoManager::RecordGroupDeletion(int32_t opening, int32_t closing, const vCArray<CLayerBase*>& layers) {
  const int32_t top = std::max(opening, closing);
  const int32_t bottom = std::min(opening, closing);
  // Out-of-range markers are refused here, not clamped. Since bottom is at most top, checking top
  // against the count covers both.
  if (top < 0 || top >= layers.count || bottom < 0) return kResultBadParameter;
  const int32_t topType = TypeOf(layers.data[top]);
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  return WriteRecord(kUndoLayerGroupDeleted, top, topType, [&](vCStream* stream) -> ResultCode {
    ResultCode code = WriteTriple(stream, bottom, 0, topType);
    if (code == kResultSuccess) code = stream->WriteInt32(top - bottom + 1);
    // With the markers at 6 and 3 the count is 4 and the layers follow as 6, 5, 4, 3, both markers
    // included.
    if (code == kResultSuccess) code = WriteLayerRun(stream, layers, top, bottom, &progress);
    return code;
  });
}

// Must be called while the layer is still text or a sticker: the record keeps that form whole, and
// for another type or a missing layer nothing is recorded and success is returned.
ResultCode CKDWUndoManager::RecordLayerRasterise(int32_t index) {
  CLayerBase* layer = canvas_ != nullptr ? canvas_->layerManager.GetLayer(index) : nullptr;
  if (layer == nullptr || (layer->layerType != kLayerTypeText && layer->layerType != kLayerTypeSticker)) {
    return kResultSuccess;
  }
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  return WriteRecord(kUndoLayerRasterised, index, layer->layerType, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteInt32(kUndoLayerMarker);
    if (code == kResultSuccess) code = WriteLayerRecord(layer, stream, &progress);
    return code;
  });
}

ResultCode CKDWUndoManager::RecordRasterise(int32_t index) { return RecordLayerRasterise(index); }

// ---- transforms ----

ResultCode CKDWUndoManager::RecordLayerTransform(int32_t index, const TransformRecord& transform,
                                                 vCProgress* progress) {
  // Keeps both the transform and the complete layer as it stands at the call, so the layer must
  // not have been changed by the transform yet. A missing layer gives success without a record.
  CLayerBase* layer = canvas_ != nullptr ? canvas_->layerManager.GetLayer(index) : nullptr;
  if (layer == nullptr) return kResultSuccess;
  return WriteRecord(kUndoLayerTransformed, index, layer->layerType, [&](vCStream* stream) -> ResultCode {
    ResultCode code = WriteUndoTransform(stream, transform);
    if (code == kResultSuccess) code = stream->WriteInt32(kUndoLayerMarker);
    if (code == kResultSuccess) code = WriteLayerRecord(layer, stream, progress);
    return code;
  });
}

ResultCode CKDWUndoManager::RecordLayerWithTransform(int32_t index, const TransformRecord& transform,
                                                     vCProgress* progress) {
  return RecordLayerTransform(index, transform, progress);
}

ResultCode CKDWUndoManager::RecordLayerGroupTransform(int32_t top, const vCArray<CLayerBase*>& layers,
                                                      const TransformRecord& transform, vCProgress* progress) {
  if (layers.count <= 0) return kResultSuccess;
  // After clamping, the entry must be a group's opening marker; another kind of layer leaves the
  // call without a record but with success.
  top = std::clamp(top, 0, layers.count - 1);
  const CLayerBase* marker = layers.data[top];
  if (marker == nullptr || !IsGroupOpening(marker->layerType)) return kResultSuccess;
  int32_t bottom = -1;
  // The closing marker lies below the opening one and names it through groupIndex, which must be
  // up to date at this point. Comparing it with top skips nested groups: with openings at 6 and 5,
  // and closings at 3 (naming 5) and 1 (naming 6), the search passes 3 and stops at 1, giving a
  // count of 6.
  for (int32_t i = top - 1; i >= 0; --i) {
    const CLayerBase* entry = layers.data[i];
    if (entry == nullptr) return kResultSuccess;
    if (entry->layerType == kLayerTypeGroupEnd && entry->groupIndex == top) {
      bottom = i;
      break;
    }
  }
  // Without its closing marker the group's extent is unknown.
  if (bottom < 0) return kResultSuccess;
  return WriteRecord(kUndoLayerGroupTransformed, top, marker->layerType, [&](vCStream* stream) -> ResultCode {
    ResultCode code = WriteUndoTransform(stream, transform);
    if (code == kResultSuccess) code = stream->WriteInt32(top - bottom + 1);
    if (code == kResultSuccess) code = WriteLayerRun(stream, layers, top, bottom, progress);
    return code;
  });
}

ResultCode CKDWUndoManager::RecordLayerGroup(int32_t opening, const vCArray<CLayerBase*>& layers) {
  // The layer model records a group before the pending transform is written
  // into it: that transform is the one the record keeps.
  TransformRecord transform;
  // With no transform pending, the record keeps a default-constructed one.
  if (CPendingLayerTransform* pending = GetPendingLayerTransform()) CopyTransformRecord(&transform, pending->record);
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  return RecordLayerGroupTransform(opening, layers, transform, &progress);
}

ResultCode CKDWUndoManager::RecordAllLayers(const vCArray<CLayerBase*>& layers, const TransformRecord& transform,
                                            vCProgress* progress) {
  return WriteRecord(kUndoAllLayersTransformed, 0, 0, [&](vCStream* stream) -> ResultCode {
    ResultCode code = WriteUndoTransform(stream, transform);
    if (code == kResultSuccess) code = stream->WriteInt32(layers.count);
    for (int32_t i = 0; i < layers.count && code == kResultSuccess; ++i) {
      // Runs of a single layer allow the progress to move on by one after each. The layer's own
      // writing gets no progress object, so it cannot advance the same one a second time.
      code = WriteLayerRun(stream, layers, i, i, nullptr);
      if (progress != nullptr) progress->Advance(1);
    }
    return code;
  });
}

// ---- layer data ----

ResultCode CKDWUndoManager::RecordLayersData(int32_t index, const vCArray<CLayerBase*>& layers) {
  // A negative index stands for all layers; one past the end is taken as the last layer. An empty
  // list makes no record.
  if (layers.count <= 0) return kResultSuccess;
  const bool all = index < 0;
  if (!all) index = std::min(index, layers.count - 1);
  const int32_t type = all ? 0 : TypeOf(layers.data[index]);
  // The header holds 0 both for all layers and for layer 0. The index inside the payload, -1 or
  // the real one, tells them apart.
  return WriteRecord(kUndoLayersData, all ? 0 : index, type, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteUInt32(static_cast<uint32_t>(layers.count));
    if (code == kResultSuccess) code = stream->WriteInt32(all ? -1 : index);
    for (int32_t i = all ? 0 : index; code == kResultSuccess && i < (all ? layers.count : index + 1); ++i) {
      // WriteVariant's output follows without marker or length, so a reader depends on the count
      // and index before it to know which layers come next.
      code = layers.data[i] != nullptr ? layers.data[i]->WriteVariant(stream) : kResultBadParameter;
    }
    return code;
  });
}

// Forgets the capture without recording it. In pendingIndex_, -2 means no capture, -1 all layers,
// and 0 or more a single layer. The state message follows because a waiting capture bears on
// whether there is something to undo.
void CKDWUndoManager::DropPendingCapture() {
  pendingIndex_ = -2;
  pending_.Reset();
  SendStateChanged();
}

void CKDWUndoManager::CaptureLayersData(int32_t index, const vCArray<CLayerBase*>& layers) {
  // Changes made while records are being applied are not captured, or an undo step would itself
  // become new history.
  if (applying_ != 0 || layers.count <= 0) return;
  // Lower values are raised to -1 because -2 is taken: stored in pendingIndex_ it would read as no
  // capture at all.
  if (index < -1) index = -1;
  if (index >= layers.count) index = layers.count - 1;
  // During a stroke the change is recorded at once and waits for the
  // stroke's record: a capture left pending would be written before it.
  if (snapshotOpen_ != 0) {
    RecordLayersData(index, layers);
    return;
  }
  // The same layers again: the first capture holds the state to go back to.
  // Whether anything is left to undo is known once the change is made: the
  // layers toggled back hold the captured state again, which makes no record
  // (PendingCaptureDiffers).
  if (index == pendingIndex_) {
    SendStateChanged();
    return;
  }
  // A capture of other layers is turned into its record first, as the buffer is about to be
  // reused. This also leaves pendingIndex_ at -2, so a failure below ends with no capture.
  FlushPendingCapture();
  pending_.Reset();
  // The layout has to stay the same as in RecordLayersData, since the flush copies these bytes
  // unchanged into a record of the same type.
  ResultCode code = pending_.WriteUInt32(static_cast<uint32_t>(layers.count));
  if (code == kResultSuccess) code = pending_.WriteInt32(index);
  for (int32_t i = index < 0 ? 0 : index; code == kResultSuccess && i < (index < 0 ? layers.count : index + 1); ++i) {
    code = layers.data[i] != nullptr ? layers.data[i]->WriteVariant(&pending_) : kResultBadParameter;
  }
  if (code != kResultSuccess) {
    pending_.Reset();
    return;
  }
  // Set after the last layer is written, so a valid index goes with a complete buffer.
  pendingIndex_ = index;
  SendStateChanged();
}

void CKDWUndoManager::RecordLayerVisibility(int32_t index, const vCArray<CLayerBase*>& layers) {
  CaptureLayersData(index, layers);
}

// Serialises the same layers again as they are now and compares the bytes with the capture.
// Whenever the comparison cannot be made, the answer is true: a superfluous record does less harm
// than a lost change.
bool CKDWUndoManager::PendingCaptureDiffers() const {
  if (pendingIndex_ == -2) return false;
  if (canvas_ == nullptr) return true;
  const vCArray<CLayerBase*>& layers = canvas_->layerManager.GetLayers();
  vCMemFile now;
  ResultCode code = now.WriteUInt32(static_cast<uint32_t>(layers.count));
  if (code == kResultSuccess) code = now.WriteInt32(pendingIndex_);
  const int32_t from = pendingIndex_ < 0 ? 0 : pendingIndex_;
  const int32_t to = pendingIndex_ < 0 ? layers.count : pendingIndex_ + 1;
  for (int32_t i = from; code == kResultSuccess && i < to; ++i) {
    // A captured place that no longer exists in the list gives an error here and thus counts as a
    // difference.
    code = i < layers.count && layers.data[i] != nullptr ? layers.data[i]->WriteVariant(&now) : kResultBadParameter;
  }
  if (code != kResultSuccess) return true;
  vCMemFile& captured = const_cast<vCMemFile&>(pending_);
  const CMemBlock* a = now.GetBlock();
  const CMemBlock* b = captured.GetBlock();
  // Equal lengths must be established first, as memcmp reads that many bytes from both blocks.
  if (now.GetLength() != captured.GetLength() || a == nullptr || b == nullptr) return true;
  return std::memcmp(a->data, b->data, static_cast<size_t>(now.GetLength())) != 0;
}

// Turns a waiting capture into a record, or discards it when the layers hold the captured state
// again.
ResultCode CKDWUndoManager::FlushPendingCapture() {
  if (pendingIndex_ == -2) return kResultSuccess;
  if (!PendingCaptureDiffers()) {
    // Toggled back: nothing changed, nothing is recorded.
    pendingIndex_ = -2;
    pending_.Reset();
    return kResultSuccess;
  }
  const int32_t index = pendingIndex_;
  // Cleared before WriteRecord, so that a flush reached from inside it would find nothing pending
  // and could not record the capture twice.
  pendingIndex_ = -2;
  CLayerBase* layer = index >= 0 && canvas_ != nullptr ? canvas_->layerManager.GetLayer(index) : nullptr;
  const ResultCode code = WriteRecord(kUndoLayersData, 0, TypeOf(layer), [&](vCStream* stream) -> ResultCode {
    const CMemBlock* block = pending_.GetBlock();
    const int64_t length = pending_.GetLength();
    // WriteRaw takes a 32-bit length, so a larger buffer is refused instead of being cut short by
    // the cast.
    if (block == nullptr || block->data == nullptr || length <= 0 || length > INT32_MAX) return kResultBadParameter;
    return stream->WriteRaw(block->data, static_cast<int32_t>(length));
  });
  // The payload function reads this buffer, so it is emptied after the record is written. That
  // happens on failure too, and the capture is then gone.
  pending_.Reset();
  return code;
}

// ---- the whole canvas ----

ResultCode CKDWUndoManager::RecordCanvasResize(const vCArray<CLayerBase*>& layers, const CanvasResizeRecord& request,
                                               vCProgress* progress) {
  // The earlier canvas size is read from layer 0, so without that layer there is nothing to record
  // and the call succeeds.
  if (layers.count <= 0 || layers.data[0] == nullptr || canvas_ == nullptr) return kResultSuccess;
  CLayerManager& manager = canvas_->layerManager;
  return WriteRecord(kUndoCanvasResized, 0, 0, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteUInt32(static_cast<uint32_t>(layers.data[0]->GetWidth()));
    if (code == kResultSuccess) code = stream->WriteUInt32(static_cast<uint32_t>(layers.data[0]->GetHeight()));
    // The order of these words is part of the format: new size, the two reserved words, then
    // stretch, offsets and smoothing.
    const int32_t words[8] = {request.newWidth, request.newHeight, request.reserved[0], request.reserved[1],
                              request.stretch,  request.offsetX,   request.offsetY,     request.smoothing};
    for (int32_t i = 0; i < 8 && code == kResultSuccess; ++i) code = stream->WriteInt32(words[i]);
    if (code == kResultSuccess) code = stream->WriteInt32(layers.count);
    if (code == kResultSuccess) code = WriteLayerRun(stream, layers, 0, layers.count - 1, progress);
    // What the resize moves beside the layers: the grain's place and scale
    // and the surface's.
    if (code == kResultSuccess) code = stream->WriteFloatPair(manager.grainOffset);
    if (code == kResultSuccess) code = stream->WriteFloat(manager.paperScale);
    const SurfaceSettings& surface = manager.GetSurfaceSettings();
    if (code == kResultSuccess) code = stream->WriteFloat(surface.offsetX);
    if (code == kResultSuccess) code = stream->WriteFloat(surface.offsetY);
    if (code == kResultSuccess) code = stream->WriteFloat(surface.scale);
    // Without a document the whole tagged block is left out, not written empty, so a reader must
    // check for the tag before taking a length.
    if (CDocument* document = Document(); document != nullptr && code == kResultSuccess) {
      code = stream->WriteUInt32(kTagGuideSet);
      const int64_t at = stream->GetPosition();
      if (code == kResultSuccess) code = stream->WriteUInt64(0);
      if (code == kResultSuccess) code = document->WriteAids(stream);
      const int64_t end = stream->GetPosition();
      if (code == kResultSuccess) code = stream->Seek(at);
      // As in a layer record, the length excludes itself: with the field at 500 and the end at
      // 620, it is 112.
      if (code == kResultSuccess) code = stream->WriteUInt64(static_cast<uint64_t>(end - at - 8));
      if (code == kResultSuccess) code = stream->Seek(end);
    }
    // The stencils' places and sizes, which the resize moves.
    if (code == kResultSuccess) code = WriteStencilStates(stream);
    CImage16* mask = canvas_->hasSelection != 0 ? canvas_->selectionMask : nullptr;
    CImNav16 nav(mask);
    // With no selection or no usable mask, a count of 0 closes the payload, so the count is there
    // in both cases.
    if (mask == nullptr || nav.IsValid() == 0) {
      if (code == kResultSuccess) code = stream->WriteUInt32(0);
      return code;
    }
    // Rounds up so that partial blocks at the edges are kept: a mask of 100 x 70 gives 7 columns
    // and 5 rows, 35 elements. The shift by 4 presumes blocks of 16 cells, so it has to change
    // together with kUndoBlockCells.
    const int32_t columns = (nav.GetWidth() + 15) >> 4;
    const int32_t rows = (nav.GetHeight() + 15) >> 4;
    if (code == kResultSuccess) code = stream->WriteUInt32(static_cast<uint32_t>(columns * rows));
    uint8_t element[kUndoMaskElementBytes];
    for (int32_t r = 0; r < rows && code == kResultSuccess; ++r) {
      for (int32_t c = 0; c < columns && code == kResultSuccess; ++c) {
        // Edge blocks fill just part of the element; clearing it keeps the previous block's values
        // out of the rest.
        std::memset(element, 0, sizeof element);
        const int32_t left = c * kUndoBlockCells;
        const int32_t top = r * kUndoBlockCells;
        const int32_t right = std::min(left + kUndoBlockCells, nav.GetWidth());
        const int32_t bottom = std::min(top + kUndoBlockCells, nav.GetHeight());
        // The block's column and row come first, lowest byte first, independent of the machine's
        // byte order.
        element[0] = static_cast<uint8_t>(c);
        element[1] = static_cast<uint8_t>(c >> 8);
        element[2] = static_cast<uint8_t>(c >> 16);
        element[3] = static_cast<uint8_t>(c >> 24);
        element[4] = static_cast<uint8_t>(r);
        element[5] = static_cast<uint8_t>(r >> 8);
        element[6] = static_cast<uint8_t>(r >> 16);
        element[7] = static_cast<uint8_t>(r >> 24);
        uint8_t* out = element + 8;
        for (int32_t y = top; y < bottom; ++y) {
          const uint16_t* values = nav.GetRow(y);
          // Keeps the upper 8 bits of each 16-bit value: 0x80FF is stored as 0x80. A clipped block
          // is packed without gaps: at width 100 the last column of blocks has 4 cells a row, so
          // its second row starts at byte 12 of the element, and a reader must clip in the same
          // way.
          for (int32_t x = left; x < right; ++x) *out++ = static_cast<uint8_t>(values[x] >> 8);
        }
        code = stream->WriteRaw(element, kUndoMaskElementBytes);
      }
    }
    return code;
  });
}

// ---- other owners' state ----

ResultCode CKDWUndoManager::RecordBackgroundImage(const SurfaceSettings& settings, int32_t imageFlag) {
  // Any non-zero flag becomes 1, so the payload and the side file agree on one value.
  const int32_t flag = imageFlag != 0 ? 1 : 0;
  return WriteRecord(kUndoBackgroundImageChanged, 0, 0, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteUInt32(static_cast<uint32_t>(flag));
    if (code != kResultSuccess) return code;
    // The image can be large: it waits in a file of its own.
    const vCString name = MakeUndoTempFileName();
    if (name.IsEmpty()) return kResultFileReadWriteError;
    {
      // The inner scope ends the file's use before its name goes into the record. The result of
      // closing counts as well, since buffered data may fail to reach the disk only then; an
      // earlier error takes precedence.
      vCFile side;
      vCFRef reference(name);
      code = side.Open(&reference, kFileAccessReadWrite);
      if (code == kResultSuccess) code = settings.Write(&side, flag);
      const ResultCode closed = side.Close();
      if (code == kResultSuccess) code = closed;
    }
    // Once in this list the file belongs to the manager, whose Close deletes it. Until then a
    // failure has to delete it here, or it would be left behind in the temporary folder.
    if (code == kResultSuccess) code = sideFiles_.Add(name);
    if (code != kResultSuccess) {
      DeleteTempFile(name);
      return code;
    }
    // The record itself holds just the flag and this name; the settings are in the side file even
    // when the flag is 0.
    return stream->WriteTextLine(name, 1);
  });
}

ResultCode CKDWUndoManager::RecordSurfaceSettings(const SurfaceSettings& settings, int32_t withImage) {
  return RecordBackgroundImage(settings, withImage);
}

// Stores bytes that the caller has already serialised, with nothing added in front. The first
// header number carries the caller's id.
ResultCode CKDWUndoManager::RecordRawPayload(int32_t type, int32_t first, const vCMemFile& data) {
  return WriteRecord(type, first, 0, [&](vCStream* stream) -> ResultCode {
    const CMemBlock* block = data.GetBlock();
    const int64_t length = const_cast<vCMemFile&>(data).GetLength();
    // Empty data is valid and makes a record without payload. This test comes before the block
    // check because an empty memory file may have no block.
    if (length <= 0) return kResultSuccess;
    if (block == nullptr || block->data == nullptr || length > INT32_MAX) return kResultBadParameter;
    return stream->WriteRaw(block->data, static_cast<int32_t>(length));
  });
}

ResultCode CKDWUndoManager::RecordGuideSet(int32_t id, const vCMemFile& earlier) {
  return RecordRawPayload(kUndoGuideSetChanged, id, earlier);
}

ResultCode CKDWUndoManager::RecordPerspectiveSet(int32_t id, const vCMemFile& earlier) {
  return RecordRawPayload(kUndoPerspectiveChanged, id, earlier);
}

// Symmetry has no id, so the header number is 0.
ResultCode CKDWUndoManager::RecordSymmetryChange(const vCMemFile& earlier) {
  return RecordRawPayload(kUndoSymmetryChanged, 0, earlier);
}

ResultCode CKDWUndoManager::RecordLayerFilter(int32_t index, uint32_t message, const void* parameters,
                                              uint32_t length) {
  CLayerBase* layer = canvas_ != nullptr ? canvas_->layerManager.GetLayer(index) : nullptr;
  // Null parameters are accepted as long as the length is 0.
  if (layer == nullptr || (length > 0 && parameters == nullptr) || length > INT32_MAX) return kResultBadParameter;
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  return WriteRecord(kUndoLayerFiltered, index, layer->layerType, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteInt32(static_cast<int32_t>(message));
    if (code == kResultSuccess) code = stream->WriteUInt32(length);
    // The parameters are copied byte for byte. A pointer among them would be stored as a bare
    // address, so data it refers to has to be recorded separately, as RecordWarp does with its
    // map.
    if (code == kResultSuccess && length > 0) code = stream->WriteRaw(parameters, static_cast<int32_t>(length));
    if (code == kResultSuccess) code = stream->WriteInt32(kUndoLayerMarker);
    if (code == kResultSuccess) code = WriteLayerRecord(layer, stream, &progress);
    return code;
  });
}

// Converts the warp to its fixed byte form and hands the vector map over separately, as the map's
// size varies. A negative size is refused before the cast, which would turn -1 into 4294967295.
ResultCode CKDWUndoManager::RecordWarp(int32_t index, const WarpVectorRecord& warp) {
  uint8_t bytes[kUndoWarpRecordBytes] = {};
  WriteWarpFields(warp, bytes);
  if (warp.vectorMap.size < 0) return kResultBadParameter;
  return RecordWarp(index, bytes, warp.vectorMap.data, static_cast<uint32_t>(warp.vectorMap.size));
}

// The payload opens like that of RecordLayerFilter, with message, length and parameter bytes, and
// then adds the map before the layer. The record passed in must have at least kUndoWarpRecordBytes
// readable bytes, since its size is not passed along.
ResultCode CKDWUndoManager::RecordWarp(int32_t index, const void* warpRecord, const void* vectorMap,
                                       uint32_t mapLength) {
  constexpr uint32_t kWarpMessage = 0xFF001118;
  constexpr uint32_t kWarpRecordBytes = kUndoWarpRecordBytes;
  CLayerBase* layer = canvas_ != nullptr ? canvas_->layerManager.GetLayer(index) : nullptr;
  if (layer == nullptr || warpRecord == nullptr || (mapLength > 0 && vectorMap == nullptr) || mapLength > INT32_MAX) {
    return kResultBadParameter;
  }
  vCProgress progress(2, vCString(), vCProgress::kModeBusy);
  return WriteRecord(kUndoLayerWarped, index, layer->layerType, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteInt32(static_cast<int32_t>(kWarpMessage));
    if (code == kResultSuccess) code = stream->WriteUInt32(kWarpRecordBytes);
    if (code == kResultSuccess) code = stream->WriteRaw(warpRecord, kWarpRecordBytes);
    // Written even when it is 0, so the layer marker can be found the same way with or without a
    // map.
    if (code == kResultSuccess) code = stream->WriteUInt32(mapLength);
    if (code == kResultSuccess && mapLength > 0) code = stream->WriteRaw(vectorMap, static_cast<int32_t>(mapLength));
    if (code == kResultSuccess) code = stream->WriteInt32(kUndoLayerMarker);
    if (code == kResultSuccess) code = WriteLayerRecord(layer, stream, &progress);
    return code;
  });
}

