// Whole entries of the layer list: deleting, moving, duplicating, merging,
// clearing and rasterising layers and groups, each recorded for undo before
// the list changes.
#include <algorithm>

#include "app/layers/layer_manager.h"
#include "app/layers/text_layer.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"

namespace {

// Sent to the UI manager before an operation touches the list. Handlers therefore still see the
// old entries, while kMessageLayersChanged goes to the backbone once the new list stands.
constexpr uint32_t kMessageBeforeListChange = 0xFF0010B3;
constexpr uint32_t kMessageRasterised = 0xFF001031;

constexpr uint32_t kStringMergeDownTitle = 0xB2D05EC8;
constexpr uint32_t kStringFlattenTitle = 0xB2D05EC9;
constexpr uint32_t kStringMergeGroupTitle = 0xB2D05F32;

// The kUndoRecord values go to the undo recorder's BeginRecord, the kSnapshot values to the
// canvas's BeginLayerSnapshot. The two sets are separate numberings.
constexpr int32_t kUndoRecordMove = 5;
constexpr int32_t kUndoRecordDuplicate = 7;
constexpr int32_t kUndoRecordClear = 10;
constexpr int32_t kSnapshotPaint = 0;
constexpr int32_t kSnapshotSticker = 30;

const char16_t kWhitespace[] = u"\t \n\r";

vCString AppString(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

// An empty list yields 0, which is no valid index, so callers test the count before they use the
// result. With four entries, 9 becomes 3 and -2 becomes 0.
int32_t ClampIndex(int32_t index, int32_t count) {
  if (count <= 0) return 0;
  return index < 0 ? 0 : (index >= count ? count - 1 : index);
}

// Either flag alone protects a layer: preservePixels blocks deleting, clearing and rasterising
// just as lockAll does.
bool IsProtected(const CLayerBase* layer) { return layer->lockAll != 0 || layer->preservePixels != 0; }

void RedrawTextFrameOf(CLayerBase* layer) {
  if (layer == nullptr || layer->layerType != kLayerTypeText) return;
  if (auto* text = dynamic_cast<CTextLayerEditing*>(layer)) text->RedrawTextFrame(0);
}

// Writes three words in the order first, reserved, second, and stops at the first failed write.
void WritePair(vCStream* stream, const LayerPairRecord& pair) {
  if (stream->WriteInt32(pair.first) != kResultSuccess) return;
  if (stream->WriteInt32(pair.reserved) != kResultSuccess) return;
  stream->WriteInt32(pair.second);
}

// A record of the pair alone (moves and copies).
void RecordPair(int32_t type, int32_t index, int32_t layerType, const LayerPairRecord& pair) {
  // Undo is optional here: without a recorder or a stream the operation goes ahead unrecorded.
  // CommitRecord is reached only after a successful BeginRecord, so the two stay paired.
  CLayerUndoRecorder* undo = GetFrontUndoRecorder();
  if (undo == nullptr) return;
  vCStream* record = undo->BeginRecord(type, index, layerType);
  if (record == nullptr) return;
  WritePair(record, pair);
  undo->CommitRecord();
}

// Takes back the record written before an operation that then changed
// nothing, so that undo does not restore what never went.
void TakeBackRecord(bool recorded) {
  // The flag is true only if this operation's own record was written. Popping without that check
  // would throw away the record of an earlier, unrelated operation.
  if (!recorded) return;
  if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) undo->PopRecord();
}

// A name made up of spaces, tabs or line breaks counts as no name, so copies don't build a new
// name from it.
bool HasName(const vCString& name) { return !name.Trimmed(vCString(kWhitespace)).IsEmpty(); }

}  // namespace

// A closing marker lies below its opening marker and names it through groupIndex. In a list of
// paint, end, paint, paint, opening, the call with 4 returns 1. Markers of nested groups name
// their own opening and are passed over. The answer is only as good as the last UpdateLayerGroups:
// after entries have shifted, that pass must run before this search.
int32_t CLayerManager::FindClosingMarker(int32_t opening) const {
  for (int32_t i = 0; i < opening && i < layers_.count; ++i) {
    const CLayerBase* layer = layers_.data[i];
    if (layer != nullptr && layer->layerType == kLayerTypeGroupEnd && layer->groupIndex == opening) return i;
  }
  return -1;
}

// Makes an empty layer of the same kind on the same canvas. Contents and name are left to the
// caller, which runs CopyFrom afterwards. Null means the kind could not be made, as for a sticker
// layer without a factory; a text layer falls back to CTextLayer.
CLayerBase* CLayerManager::NewLayerLike(CLayerBase* source) {
  CLayerBase* made = nullptr;
  switch (source->layerType) {
    case kLayerTypePaint: made = new CLayer(); break;
    case kLayerTypeText:
    case kLayerTypeSticker: {
      CLayerKindFactory* factory = GetLayerKindFactory();
      if (factory != nullptr) {
        made = source->layerType == kLayerTypeText ? factory->NewTextLayer() : factory->NewStickerLayer();
      } else if (source->layerType == kLayerTypeText) {
        made = new CTextLayer();
      }
      break;
    }
    default:
      made = new CLayerBase();
      // Group markers have no class of their own here: a plain CLayerBase that takes over the
      // source's type serves for them.
      if (made != nullptr) made->layerType = source->layerType;
      break;
  }
  if (made == nullptr) return nullptr;
  if (made->layerType == kLayerTypeSticker && canvas_ != nullptr &&
      made->SetSize(canvas_->GetCanvasWidth(), canvas_->GetCanvasHeight()) != kResultSuccess) {
    made->destroy(1);
    return nullptr;
  }
  made->SetCanvas(canvas_);
  return made;
}

// ---- deletion ----

void CLayerManager::DeleteLayer(int32_t index) {
  // The bare removal: it neither records undo nor looks at locks, so a caller that needs either
  // must see to it first, as DeleteLayerCommand does.
  if (layers_.count <= 0) return;
  index = ClampIndex(index, layers_.count);
  CLayerBase* layer = layers_.data[index];
  if (layer != nullptr) {
    RedrawTextFrameOf(layer);
    // An opening marker takes its whole group along. DeleteGroup corrects the current index and
    // runs the group pass itself, hence the early return.
    if (IsGroupOpening(layer->layerType)) {
      DeleteGroup(index);
      return;
    }
  }
  // The entry leaves the list before it is destroyed, so the list never holds a dead pointer.
  layers_.RemoveAt(index);
  if (layer != nullptr) layer->destroy(1);
  // The current index follows its layer down when an entry at or below it goes: with 2 current,
  // deleting 1 leaves 1. If the current layer itself goes, the one below becomes current, or index
  // 0 at the bottom.
  if (currentIndex_ >= index) currentIndex_ = std::max(0, currentIndex_ - 1);
  currentIndex_ = ClampIndex(currentIndex_, layers_.count);
  if (layers_.count > 0) RedrawTextFrameOf(layers_.data[currentIndex_]);
  // Group indices are positions in the list, so each removal makes those above it stale until this
  // pass renews them.
  if (layers_.count > 0) UpdateLayerGroups();
}

void CLayerManager::DeleteGroup(int32_t opening) {
  if (layers_.count <= 0) return;
  opening = ClampIndex(opening, layers_.count);
  CLayerBase* marker = layers_.data[opening];
  if (marker == nullptr || !IsGroupOpening(marker->layerType)) return;
  // A group without its closing marker loses only the marker: walking on
  // would take every entry below it, which nothing recorded.
  const int32_t closing = FindClosingMarker(opening);
  const int32_t last = closing >= 0 ? closing : opening;
  // Runs from the top down, so that a removal shifts only entries already dealt with and j stays
  // right for the rest.
  for (int32_t j = opening; j >= last; --j) {
    CLayerBase* layer = layers_.data[j];
    layers_.RemoveAt(j);
    if (layer != nullptr) layer->destroy(1);
    // Each entry removed at or below the current one lowers it by one. With the group at 1 to 3
    // and index 2 current, removing 3 changes nothing, then removing 2 and 1 leaves 0. It can
    // reach -1 when the group sits at the bottom, which the clamp after the loop mends.
    if (currentIndex_ >= j) --currentIndex_;
  }
  currentIndex_ = ClampIndex(currentIndex_, layers_.count);
  // The lowest paint layer at or below the old current index, else the
  // highest above it.
  int32_t chosen = -1;
  for (int32_t i = currentIndex_; i >= 0 && i < layers_.count; --i) {
    if (CLayerBase::IsPaintLayer(layers_.data[i]) != 0) chosen = i;
  }
  if (chosen < 0) {
    for (int32_t i = currentIndex_ + 1; i < layers_.count; ++i) {
      if (CLayerBase::IsPaintLayer(layers_.data[i]) != 0) chosen = i;
    }
  }
  // With no paint-bearing layer left, index 0 stands, even if that is a marker or the list is
  // empty.
  currentIndex_ = chosen >= 0 ? chosen : 0;
  if (layers_.count > 0) RedrawTextFrameOf(layers_.data[currentIndex_]);
  if (layers_.count > 0) UpdateLayerGroups();
}

// Keeps the rule that a painting never loses its last layer to paint on. A paint-bearing layer may
// go if another one exists anywhere; a group may go only if a plain paint layer lies outside it,
// since its own members go too. Closing markers are refused: they go with their group.
int32_t CLayerManager::CanDeleteLayer(int32_t index) const {
  if (layers_.count <= 0 || index < 0 || index >= layers_.count) return 0;
  const CLayerBase* layer = layers_.data[index];
  if (layer == nullptr || IsProtected(layer)) return 0;
  if (IsPaintBearing(layer->layerType)) {
    for (int32_t i = 0; i < layers_.count; ++i) {
      if (i != index && CLayerBase::IsPaintLayer(layers_.data[i]) != 0) return 1;
    }
    return 0;
  }
  if (!IsGroupOpening(layer->layerType)) return 0;
  for (int32_t i = index + 1; i < layers_.count; ++i) {
    if (layers_.data[i] != nullptr && layers_.data[i]->layerType == kLayerTypePaint) return 1;
  }
  int32_t closing = -1;
  // Searches downwards from the opening marker and stops at the first closing marker that names
  // it. Members between the two are left out of the count.
  for (int32_t i = index - 1; i >= 0 && closing < 0; --i) {
    const CLayerBase* entry = layers_.data[i];
    if (entry != nullptr && entry->layerType == kLayerTypeGroupEnd && entry->groupIndex == index) closing = i;
  }
  // Without a closing marker only the marker goes: everything below stays.
  const int32_t below = closing >= 0 ? closing : index - 1;
  // Starting on the closing marker itself does no harm, as it is not a paint layer. For end,
  // paint, opening the only paint lies inside the group, so the answer is 0.
  for (int32_t i = below; i >= 0; --i) {
    if (layers_.data[i] != nullptr && layers_.data[i]->layerType == kLayerTypePaint) return 1;
  }
  return 0;
}

ResultCode CLayerManager::DeleteLayerCommand(int32_t index) {
  if (CanDeleteLayer(index) == 0) return kResultBadParameter;
  SendToUIManagerFlagged(kMessageBeforeListChange, this, 0, 0);
  // The entry is looked up only after the message has gone out, and its lock is tested again, so
  // no pointer or answer from before the message is relied on.
  index = ClampIndex(index, layers_.count);
  CLayerBase* layer = layers_.data[index];
  if (layer == nullptr) return kResultSuccess;
  if (IsProtected(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  if (IsPaintBearing(layer->layerType)) {
    // The record has to come first: it is given the layer that DeleteLayer then destroys. Deleting
    // uses the call that records a layer's creation.
    RecordLayerCreation(index, layer, &progress);
    DeleteLayer(index);
  } else if (IsGroupOpening(layer->layerType)) {
    const int32_t closing = FindClosingMarker(index);
    // Exactly what DeleteGroup takes: the marker alone when it has no end.
    if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) {
      undo->RecordGroupDeletion(index, closing >= 0 ? closing : index, layers_);
    }
    DeleteGroup(index);
  }
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
  return kResultSuccess;
}

// ---- moving and copying ----

void CLayerManager::MoveLayer(LayerPairRecord* pair, int32_t recordUndo) {
  // The pair is both input and output: the clamped positions are written back to it. The current
  // index is left alone, so it may name another layer after the move.
  if (pair == nullptr || layers_.count <= 0) return;
  SendToUIManagerFlagged(kMessageBeforeListChange, this, 0, 0);
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  const int32_t from = ClampIndex(pair->first, layers_.count);
  pair->first = from;
  // Past the top is the top: a group sent further would land with its
  // closing marker above its opening marker.
  pair->second = ClampIndex(pair->second, layers_.count);
  CLayerBase* moving = layers_.data[from];
  if (recordUndo != 0) {
    // The record's second word: the entries a group takes along below its
    // opening marker, so that undo finds where the marker went.
    const int32_t closing = moving != nullptr && IsGroupOpening(moving->layerType) ? FindClosingMarker(from) : -1;
    // A group with its closing marker at 1 and its opening marker at 4, sent to 6, is recorded as
    // 4, 3, 6. A single layer has 0 in the middle.
    const LayerPairRecord recorded{from, closing >= 0 ? from - closing : 0, pair->second};
    RecordPair(kUndoRecordMove, from, moving != nullptr ? moving->layerType : 0, recorded);
  }
  const int32_t to = pair->second;

  if (moving == nullptr || !IsGroupOpening(moving->layerType)) {
    // The target counts positions after the removal. Moving 1 to 3 in 0 1 2 3 4 first leaves 0 2 3
    // 4, and inserting at 3 gives 0 2 3 1 4. Should the insertion fail, the layer goes back to its
    // old place.
    layers_.RemoveAt(from);
    const int32_t at = std::clamp(to, 0, layers_.count);
    if (layers_.InsertAt(at, moving) != kResultSuccess) layers_.InsertAt(from, moving);
    UpdateLayerGroups();
    return;
  }

  // The group travels entry by entry, its opening marker first. Without a
  // closing marker the marker travels alone.
  const int32_t closing = FindClosingMarker(from);
  // The closing marker is found once, before anything moves: the group indices it is matched by
  // are out of date from the first removal on.
  const int32_t span = closing >= 0 ? from - closing : 0;
  int32_t f = from;
  int32_t e = to;
  // The target is where the opening marker should land, so on the way down the closing marker's
  // place is that less the span, but at least 0. Each entry put in at e pushes the next member up
  // to f, so neither index changes. With the closing marker at 2 and the opening marker at 4, a
  // move to 2 takes from 4 and inserts at 0 three times, giving 2 3 4 0 1.
  if (to < from) e = std::max(0, to - span);
  for (int32_t moved = 0; moved <= span && moved < layers_.count; ++moved) {
    CLayerBase* entry = layers_.data[f];
    layers_.RemoveAt(f);
    const int32_t at = std::clamp(e, 0, layers_.count);
    if (layers_.InsertAt(at, entry) != kResultSuccess) {
      // The list cannot grow back: the entry returns where it was.
      layers_.InsertAt(f, entry);
      break;
    }
    // On the way up both places step down: after the opening marker has gone from 4 to 6, the
    // member at 3 goes to 5, the one at 2 to 4 and the closing marker from 1 to 3. The order
    // within the group is kept.
    if (to >= from) {
      --f;
      --e;
    }
  }
  UpdateLayerGroups();
}

void CLayerManager::DuplicateLayer(LayerPairRecord* pair, int32_t recordUndo) {
  if (pair == nullptr || layers_.count <= 0) return;
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  int32_t from = ClampIndex(pair->first, layers_.count);
  pair->first = from;
  CLayerBase* source = layers_.data[from];
  SendToUIManagerFlagged(kMessageBeforeListChange, this, 0, 0);
  if (source == nullptr) return;

  if (IsPaintBearing(source->layerType)) {
    CLayer* paint = AsPaintLayer(source);
    if (paint != nullptr) paint->cells.ReleaseEmptyTiles();
    // The target may equal the count, unlike in a move: the list grows by one, so that position
    // appends the copy at the top.
    const int32_t to = std::clamp(pair->second, 0, layers_.count);
    pair->second = to;
    if (recordUndo != 0) RecordPair(kUndoRecordDuplicate, from, source->layerType, *pair);
    CLayerBase* copy = NewLayerLike(source);
    if (copy != nullptr) {
      // The copy gets its place in the list before any content is copied, and is destroyed if the
      // list can't grow. The name is set after CopyFrom so that the unique one stands.
      if (layers_.InsertAt(to, copy) == kResultSuccess) {
        copy->CopyFrom(source);
        copy->name = HasName(source->name) ? MakeUniqueLayerName(source->name, 1) : vCString();
        RedrawTextFrameOf(source);
        currentIndex_ = to;
      } else {
        copy->destroy(1);
      }
    }
    if (paint != nullptr) paint->AddPreviewDirty(Rect{0, 0, paint->GetWidth(), paint->GetHeight()});
  } else if (IsGroupOpening(source->layerType)) {
    int32_t m = from;
    const int32_t closing = FindClosingMarker(m);
    // Without its closing marker the marker is copied alone, as it is deleted
    // alone: the entries below it are not the group's.
    const int32_t n = closing >= 0 ? m - closing + 1 : 1;
    const int32_t to = std::clamp(pair->second, 0, layers_.count + n - 1);
    // Each copied entry is inserted at this same position, opening marker first, so later ones
    // push earlier ones up and the closing marker ends lowest. The position never falls inside the
    // source group. With markers at 1 and 3, a target of 4 gives 4 and the copied opening marker
    // ends at 6; a target of 0 gives 0 and it ends at 2. That final place is what the pair
    // returns.
    const int32_t u = to < m ? std::max(0, std::min(m - n + 1, to)) : std::max(m + 1, to - n + 1);
    pair->second = std::clamp(u + n - 1, 0, layers_.count + n - 1);
    if (recordUndo != 0) RecordPair(kUndoRecordDuplicate, m, source->layerType, *pair);
    for (int32_t k = 0; k < n; ++k) {
      CLayerBase* original = layers_.data[m - k];
      if (original == nullptr) continue;
      CLayerBase* copy = NewLayerLike(original);
      if (copy == nullptr) break;
      if (layers_.InsertAt(u, copy) != kResultSuccess) {
        copy->destroy(1);
        break;
      }
      // An insertion below the source lifts the whole source group by one. Moving m along keeps m
      // - k on the next original; without it the loop would copy the same entry again.
      if (u < m) ++m;
      copy->CopyFrom(original);
      if (original->layerType == kLayerTypeGroupEnd || !HasName(original->name)) {
        copy->name = original->name;
      } else {
        // Only the outermost opening marker gets the name form that a copied single layer gets.
        // Members and nested openings get the other form, and closing markers keep their name
        // unchanged.
        const int32_t copyForm = k == 0 && IsGroupOpening(original->layerType) ? 1 : 0;
        copy->name = MakeUniqueLayerName(original->name, copyForm);
      }
    }
  }
  // Gives the copied markers and members indices of their own group, and corrects those of every
  // entry the insertion shifted.
  UpdateLayerGroups();
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
}

// ---- merging ----

void CLayerManager::MergeDown(LayerPairRecord* pair, int32_t recordUndo) {
  // Accepts the two indices in either order and hands them back with the upper one first. Two
  // indices that clamp to the same entry, as in a list of one, end the call with nothing sent or
  // recorded.
  if (pair == nullptr || layers_.count <= 0) return;
  SendToUIManagerFlagged(kMessageBeforeListChange, this, 0, 0);
  const int32_t a = ClampIndex(pair->first, layers_.count);
  const int32_t b = ClampIndex(pair->second, layers_.count);
  if (a == b) return;
  int32_t upperIndex = std::max(a, b);
  int32_t lowerIndex = std::min(a, b);
  pair->first = upperIndex;
  pair->second = lowerIndex;
  // A group marker on either side cannot merge: nothing may be recorded.
  CLayerBase* upper = layers_.data[upperIndex];
  CLayerBase* lower = layers_.data[lowerIndex];
  if (CLayerBase::IsPaintLayer(upper) == 0 || CLayerBase::IsPaintLayer(lower) == 0) return;
  // A text or sticker layer above is rasterised before the merge and a
  // locked one refuses: refused only after the lower one was rasterised, the
  // merge would be taken back with the record that alone keeps its text or
  // stickers.
  if (IsProtected(lower) || (upper->layerType != kLayerTypePaint && IsProtected(upper))) {
    SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
    return;
  }
  vCProgress progress(upper->GetHeight() * 11 / 10, AppString(kStringMergeDownTitle), vCProgress::kModeProgress);
  bool recorded = false;
  if (recordUndo != 0) {
    if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) recorded = undo->RecordMergeDown(*pair, lower, upper) == kResultSuccess;
  }
  RedrawTextFrameOf(lower);
  RedrawTextFrameOf(upper);
  if (lower->layerType != kLayerTypePaint) RasteriseLayer(lowerIndex);
  if (upper->layerType != kLayerTypePaint) RasteriseLayer(upperIndex);
  // Rasterising puts new objects into the list and destroys the old ones, so both pointers must be
  // read again.
  lower = layers_.data[lowerIndex];
  upper = layers_.data[upperIndex];
  bool merged = false;
  // The results of the two RasteriseLayer calls are judged here by type: a layer that could not be
  // converted is still text or stickers, and then no merge takes place.
  if (lower != nullptr && upper != nullptr && lower->layerType == kLayerTypePaint &&
      upper->layerType == kLayerTypePaint) {
    auto* target = AsPaintLayer(lower);
    if (target != nullptr && target->FlattenRange(layers_, lowerIndex, upperIndex, &progress) == kResultSuccess) {
      // Removing the upper entry leaves the lower index valid, so it can become the current one
      // directly.
      layers_.RemoveAt(upperIndex);
      upper->destroy(1);
      currentIndex_ = lowerIndex;
      merged = true;
    }
  }
  if (!merged) TakeBackRecord(recorded);
  UpdateLayerGroups();
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
}

void CLayerManager::FlattenAll(int32_t recordUndo) {
  if (layers_.count < 2) return;
  auto* flat = new CLayer();
  if (flat == nullptr) return;
  const int32_t w = canvas_ != nullptr ? canvas_->GetCanvasWidth() : 0;
  const int32_t h = canvas_ != nullptr ? canvas_->GetCanvasHeight() : 0;
  // The target is sized before the UI is told or anything recorded, so a failure here leaves
  // nothing to take back.
  if (flat->SetSize(w, h) != kResultSuccess) {
    flat->destroy(1);
    return;
  }
  flat->SetCanvas(canvas_);
  SendToUIManagerFlagged(kMessageBeforeListChange, this, 0, 0);
  vCProgress progress(h * 11 / 10, AppString(kStringFlattenTitle), vCProgress::kModeProgress);
  bool recorded = false;
  if (recordUndo != 0) {
    if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) recorded = undo->RecordFlatten(layers_) == kResultSuccess;
  }
  // The target is not in the list yet. The old layers stay untouched by a failure and are
  // destroyed only once their picture is complete in the new one.
  if (flat->FlattenRange(layers_, 0, layers_.count - 1, &progress) != kResultSuccess) {
    flat->destroy(1);
    TakeBackRecord(recorded);
  } else {
    DestroyAllLayers();
    if (layers_.Add(flat) != kResultSuccess) {
      flat->destroy(1);
    } else {
      flat->layerType = kLayerTypePaint;
    }
    currentIndex_ = 0;
  }
  UpdateLayerGroups();
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
}

void CLayerManager::MergeGroup(int32_t m, int32_t recordUndo) {
  if (layers_.count < 2) return;
  m = ClampIndex(m, layers_.count);
  CLayerBase* marker = layers_.data[m];
  // An opening marker at index 0 has no room below for its closing marker, so it can't be a group
  // to merge.
  if (marker == nullptr || !IsGroupOpening(marker->layerType) || m <= 0) return;
  const int32_t c = FindClosingMarker(m);
  if (c < 0) return;
  SendToUIManagerFlagged(kMessageBeforeListChange, this, 0, 0);
  const int32_t h = canvas_ != nullptr ? canvas_->GetCanvasHeight() : 0;
  {
    // The surrounding braces end the progress before the group pass and the change message.
    vCProgress progress(h * 11 / 10, AppString(kStringMergeGroupTitle), vCProgress::kModeProgress);
    LayerPairRecord pair{m, 0, c};
    bool recorded = false;
    if (recordUndo != 0) {
      if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) {
        recorded = undo->RecordMergeGroup(pair, layers_) == kResultSuccess;
      }
    }
    // The group's opacity and visibility are held back and given to the merged layer at the end.
    // Flattening with them in force would count them twice: an opacity of 0.25 would end up as
    // about 0.06, and a hidden group would come out blank.
    const float keptOpacity = marker->opacity;
    const int32_t keptVisible = marker->visible;
    const int32_t keptBump = marker->bumpBlendMode;
    marker->visible = 1;
    marker->PageIn();
    marker->opacity = 1.0f;
    // Needed only where flattening fails and the marker stays in the list; after a success the
    // marker is destroyed.
    auto restoreMarker = [&] {
      marker->opacity = keptOpacity;
      marker->visible = keptVisible;
    };

    int32_t paintMember = -1;
    int32_t otherMember = -1;
    // Takes the lowest member of each kind, those in nested groups included. A plain paint layer
    // is preferred because it can receive the result itself.
    for (int32_t i = c + 1; i < m; ++i) {
      const CLayerBase* entry = layers_.data[i];
      if (entry == nullptr) continue;
      if (entry->layerType == kLayerTypePaint && paintMember < 0) paintMember = i;
      if ((entry->layerType == kLayerTypeText || entry->layerType == kLayerTypeSticker) && otherMember < 0) {
        otherMember = i;
      }
    }
    CLayer* destination = nullptr;
    int32_t at = -1;
    if (paintMember >= 0) {
      destination = AsPaintLayer(layers_.data[paintMember]);
      if (destination == nullptr ||
          destination->FlattenRange(layers_, c, m, &progress) != kResultSuccess) {
        restoreMarker();
        TakeBackRecord(recorded);
        UpdateLayerGroups();
        SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
        return;
      }
      at = paintMember;
      // Removes everything from the opening to the closing marker except the destination, whose
      // index drops with each removal below it. With markers at 1 and 4 and the destination at 2,
      // removing 4 and 3 leaves it at 2, and removing 1 makes it 1.
      for (int32_t i = m; i >= c; --i) {
        if (i == at) continue;
        CLayerBase* entry = layers_.data[i];
        layers_.RemoveAt(i);
        if (entry != nullptr) entry->destroy(1);
        if (i < at) --at;
      }
    } else if (otherMember >= 0) {
      CLayerBase* member = layers_.data[otherMember];
      // A text or sticker layer can't hold the result, so a new paint layer of its size is filled
      // first and takes over its slot only on success. Until then the member is untouched.
      destination = new CLayer();
      ResultCode code = destination != nullptr ? kResultSuccess : kResultOutOfMemory;
      if (code == kResultSuccess) code = destination->SetSize(member->GetWidth(), member->GetHeight());
      if (code == kResultSuccess) {
        destination->SetCanvas(canvas_);
        code = destination->FlattenRange(layers_, c, m, &progress);
      }
      if (code != kResultSuccess) {
        if (destination != nullptr) destination->destroy(1);
        restoreMarker();
        TakeBackRecord(recorded);
        UpdateLayerGroups();
        SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
        return;
      }
      at = otherMember;
      layers_.data[otherMember] = destination;
      member->destroy(1);
      for (int32_t i = m; i >= c; --i) {
        if (i == at) continue;
        CLayerBase* entry = layers_.data[i];
        layers_.RemoveAt(i);
        if (entry != nullptr) entry->destroy(1);
        if (i < at) --at;
      }
    } else {
      // No member that holds paint, text or stickers: the markers are removed and a new paint
      // layer is created where the closing marker was. The destination stays null, so the block
      // after this one is skipped.
      for (int32_t i = m; i >= c; --i) {
        CLayerBase* entry = layers_.data[i];
        layers_.RemoveAt(i);
        if (entry != nullptr) entry->destroy(1);
      }
      CLayerBase* made = nullptr;
      CreateLayerAt(c, kLayerTypePaint, &made);
      currentIndex_ = ClampIndex(c, layers_.count);
      if (CLayer* fresh = AsPaintLayer(GetLayer(currentIndex_))) {
        Point extent;
        fresh->RenderPreview(*fresh->GetExtent(&extent));
      }
    }
    if (destination != nullptr && at >= 0) {
      // Blend mode and name don't appear here because FlattenRange has already taken them from the
      // group.
      destination->layerType = kLayerTypePaint;
      destination->bumpBlendMode = keptBump;
      destination->visible = keptVisible;
      if (keptVisible != 0) {
        destination->PageIn();
      } else {
        destination->PageOut();
      }
      destination->opacity = keptOpacity;
      currentIndex_ = at;
    }
  }
  UpdateLayerGroups();
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
}

// ---- clearing and rasterising ----

ResultCode CLayerManager::ClearLayer(int32_t index) {
  if (layers_.count <= 0) return kResultSuccess;
  index = ClampIndex(index, layers_.count);
  CLayerBase* layer = layers_.data[index];
  if (layer == nullptr) return kResultSuccess;
  if (!IsPaintBearing(layer->layerType)) return kResultBadParameter;
  CLayer* paint = AsPaintLayer(layer);
  if (paint == nullptr) return kResultBadParameter;
  // Tested before the lock, so clearing an empty layer succeeds quietly even when it is locked.
  if (layer->layerType == kLayerTypePaint && paint->IsEmpty() != 0) return kResultSuccess;
  if (IsProtected(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  CLayerUndoRecorder* undo = GetFrontUndoRecorder();
  // A paint or sticker layer's clear is undone from a snapshot of its own,
  // which can't begin while a stroke's is open (the stroke loop handles
  // commands): cleared then, the layer could never be brought back.
  if (undo != nullptr && undo->IsSnapshotOpen() != 0 && layer->layerType != kLayerTypeText) return kResultHandled;
  SendToUIManagerFlagged(kMessageBeforeListChange, this, 0, 0);
  if (undo != nullptr) {
    // Begun and committed without any content: it only notes that a clear happened and to which
    // kind of layer. What was on the layer is kept by the snapshot, or for text by
    // RecordLayersData.
    if (undo->BeginRecord(kUndoRecordClear, index, layer->layerType) != nullptr) undo->CommitRecord();
  }
  const int32_t current = currentIndex_;
  const LayerType type = layer->layerType;
  if (type == kLayerTypePaint) {
    // The snapshot calls take no layer index and work on the current layer, so the cleared one is
    // made current for their duration.
    currentIndex_ = index;
    if (canvas_ != nullptr) {
      canvas_->BeginLayerSnapshot(kSnapshotPaint);
      canvas_->SnapshotRegion(Rect{0, 0, paint->GetWidth(), paint->GetHeight()});
      canvas_->CommitLayerSnapshot();
    }
    currentIndex_ = current;
    paint->Clear();
  } else {
    if (type == kLayerTypeText) {
      if (undo != nullptr) undo->RecordLayersData(index, layers_);
    } else {
      currentIndex_ = index;
      if (canvas_ != nullptr) {
        canvas_->BeginLayerSnapshot(kSnapshotSticker);
        // Undo puts the stickers back one by one from these, last first, each
        // at the front of the list: in the order they had.
        if (auto* stickers = dynamic_cast<CStickerLayerOperations*>(layer)) {
          const int32_t count = stickers->GetStickerCount();
          for (int32_t i = 0; i < count; ++i) {
            if (const void* placement = stickers->GetStickerPlacement(i)) {
              canvas_->RecordStickerElement(kSnapshotSticker, layer, 0, placement);
            }
          }
        }
        canvas_->CommitLayerSnapshot();
      }
    }
    // Text and sticker layers aren't emptied but replaced by a paint layer at the same index. The
    // removal moves the current index, which is why the saved one is put back afterwards.
    DeleteLayer(index);
    AddLayer(0, 0, kLayerTypePaint, index, 0);
    currentIndex_ = ClampIndex(current, layers_.count);
  }
  // Looked up afresh, since for text and stickers the old object is gone.
  if (CLayerBase* now = GetLayer(index)) now->autoAdded = 1;
  SendToBackboneFlagged(kMessageLayersChanged, this, type == kLayerTypePaint ? 0 : 1, 0);
  return kResultSuccess;
}

ResultCode CLayerManager::RasteriseLayer(int32_t index) {
  if (layers_.count <= 0) return kResultSuccess;
  index = ClampIndex(index, layers_.count);
  CLayerBase* layer = layers_.data[index];
  // Depends on the order of the type values: text and stickers lie above kLayerTypeGroupEnd, and
  // whatever lies at or below it has nothing to convert.
  if (layer == nullptr || layer->layerType <= kLayerTypeGroupEnd) return kResultSuccess;
  if (IsProtected(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  CLayer* old = AsPaintLayer(layer);
  if (old == nullptr) return kResultSuccess;
  auto* raster = new CLayer();
  if (raster == nullptr) return kResultOutOfMemory;
  raster->SetCanvas(canvas_);
  // Conversion goes into a separate layer, so a failure leaves the original in the list.
  const ResultCode code = old->ConvertInto(raster);
  if (code != kResultSuccess) {
    raster->destroy(1);
    return code;
  }
  // No group pass runs here, so the new layer has to inherit its place in the group. Otherwise a
  // flatten straight afterwards, as in MergeDown, would meet a broken group chain.
  raster->groupIndex = old->groupIndex;
  raster->groupDepth = old->groupDepth;
  layers_.data[index] = raster;
  old->destroy(1);
  return kResultSuccess;
}

ResultCode CLayerManager::RasteriseFrom(int32_t index) {
  int32_t start = 0;
  if (index >= 0 && index < layers_.count && layers_.data[index] != nullptr &&
      IsGroupOpening(layers_.data[index]->layerType)) {
    const int32_t closing = FindClosingMarker(index);
    start = closing >= 0 ? closing : index;
  }
  // Replacing a layer changes neither count nor positions, so the walk can go on by index. The
  // first result other than success ends it without the closing message, and layers converted up
  // to then stay converted.
  for (int32_t i = start; i < layers_.count; ++i) {
    const ResultCode code = RasteriseLayer(i);
    if (code != kResultSuccess) return code;
  }
  SendToUIManagerFlagged(kMessageRasterised, this, index, 0);
  return kResultSuccess;
}
