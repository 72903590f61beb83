// The stencil records of the undo history (types 19 to 22) and the stencil
// part of a canvas resize's record. Stencils are the stencil manager's; the
// undo manager reaches them through the UI manager's stencil messages, as
// the painting file does, and keeps their records (stencil_widget.h) as they
// write them. Every size in a payload is checked against the payload before
// it is used: the chain files are ours, but a stored state is read by the
// stencil's own reader, which trusts nothing.
#include <algorithm>

#include "app/document/undo_manager.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

constexpr uint32_t kMessageStencilsChanged = 0xFF0010B9u;  // to the UI manager after a stencil came or went

int32_t CurrentStencilCount(vCCmdTarget* from) {
  int32_t count = 0;
  const int64_t at = ParamFromPointer(&count);
  (void)from->SendToUIManager(stencil_msg::kCount, from, ParamLow(at), ParamHigh(at));
  return count < 0 || count > 0xFFFF ? 0 : count;
}

CFrisketWidget* Lookup(vCCmdTarget* from, uint32_t message, int32_t key) {
  StencilLookup lookup{key, nullptr};
  const int64_t at = ParamFromPointer(&lookup);
  (void)from->SendToUIManager(message, from, ParamLow(at), ParamHigh(at));
  return lookup.widget;
}

// A stencil a message names is recorded only when it is one of the front
// document's.
bool IsCurrentStencil(vCCmdTarget* from, const void* candidate) {
  const int32_t count = CurrentStencilCount(from);
  for (int32_t i = 0; i < count; ++i)
    if (Lookup(from, stencil_msg::kAtIndex, i) == candidate) return true;
  return false;
}

}  // namespace

// ---- writers ----

ResultCode CKDWUndoManager::RecordStencils(void* stencil, int32_t fullData) {
  auto* one = static_cast<CFrisketWidget*>(stencil);
  if (one != nullptr && !IsCurrentStencil(this, one)) return kResultBadParameter;
  const int32_t count = one != nullptr ? 1 : CurrentStencilCount(this);
  if (count == 0) return kResultSuccess;
  const int32_t type = fullData != 0 ? kUndoStencilsRemoved : kUndoStencilsChanged;
  return WriteRecord(type, 0, 0, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteUInt32(static_cast<uint32_t>(count));
    if (code == kResultSuccess) code = stream->WriteInt32(one != nullptr ? one->Idx : -1);
    if (one != nullptr) return code == kResultSuccess ? one->WriteRecord(stream, fullData) : code;
    for (int32_t i = 0; i < count && code == kResultSuccess; ++i) {
      CFrisketWidget* w = Lookup(this, stencil_msg::kAtIndex, i);
      if (w == nullptr) return kResultBadParameter;
      code = stream->WriteInt32(w->Idx);
      if (code == kResultSuccess) code = w->WriteRecord(stream, fullData);
    }
    return code;
  });
}

ResultCode CKDWUndoManager::RecordStencilAdded(void* stencil) {
  auto* added = static_cast<CFrisketWidget*>(stencil);
  if (added == nullptr || !IsCurrentStencil(this, added)) return kResultBadParameter;
  return WriteRecord(kUndoStencilAdded, 0, 0, [&](vCStream* stream) -> ResultCode {
    ResultCode code = stream->WriteUInt32(1);
    if (code == kResultSuccess) code = stream->WriteInt32(added->Idx);
    if (code == kResultSuccess) code = added->WriteRecord(stream, 1);
    return code;
  });
}

ResultCode CKDWUndoManager::RecordStencilFromLayer(void* stencil, vCCmdTarget* sender) {
  // The message's parameter is the layer's index, its sender the new stencil.
  const auto layer = static_cast<int32_t>(reinterpret_cast<intptr_t>(stencil));
  auto* made = reinterpret_cast<CFrisketWidget*>(sender);
  if (made == nullptr || !IsCurrentStencil(this, made)) return kResultBadParameter;
  return WriteRecord(kUndoStencilFromLayer, layer, 0,
                     [&](vCStream* stream) -> ResultCode { return stream->WriteInt32(made->Idx); });
}

ResultCode CKDWUndoManager::WriteStencilStates(vCStream* stream) {
  const int32_t count = CurrentStencilCount(this);
  ResultCode code = stream->WriteUInt32(static_cast<uint32_t>(count));
  for (int32_t i = 0; i < count && code == kResultSuccess; ++i) {
    CFrisketWidget* w = Lookup(this, stencil_msg::kAtIndex, i);
    if (w == nullptr) return kResultBadParameter;
    code = stream->WriteInt32(w->Idx);
    if (code == kResultSuccess) code = w->WriteRecord(stream, 0);
  }
  return code;
}

// ---- the stored states ----

namespace {

// The size of the stored state at the stream's position, or -1 when none
// stands there whole before the end. The position is unchanged.
int64_t StoredStateLength(vCStream* stream, int64_t end) {
  const int64_t at = stream->GetPosition();
  uint32_t tag = 0;
  int64_t size = -1;
  const bool read = end - at >= kChunkHeaderSize && stream->ReadUInt32(tag) == kResultSuccess &&
                    stream->ReadInt64(size) == kResultSuccess;
  (void)stream->Seek(at);
  if (!read || tag != stencil_tag::kRecord || size < 0 || size > end - at - kChunkHeaderSize) return -1;
  return kChunkHeaderSize + size;
}

}  // namespace

bool CKDWUndoManager::SkipStoredStencil() {
  const int64_t length = StoredStateLength(&chain_, payloadEnd_);
  if (length < 0) return false;
  return chain_.Seek(chain_.GetPosition() + length) == kResultSuccess;
}

bool CKDWUndoManager::RestoreStencilState(int32_t id, vCStream* capture) {
  const int64_t at = chain_.GetPosition();
  const int64_t length = StoredStateLength(&chain_, payloadEnd_);
  if (length < 0) return false;
  CFrisketWidget* stencil = Lookup(this, stencil_msg::kById, id);
  vCMemFile now;
  if (stencil == nullptr || stencil->WriteRecord(&now, 0) != kResultSuccess) {
    // Nothing to restore: the stored state stays in the record as it is.
    if (capture != nullptr) (void)capture->CopyFrom(chain_, at, length);
    return chain_.Seek(at + length) == kResultSuccess;
  }
  if (capture != nullptr) (void)capture->CopyFrom(now, 0, now.GetLength());
  const int64_t self = ParamFromPointer(stencil);
  stencil->SetVisible(0, 0);
  (void)SendToUIManagerFlagged(stencil_msg::kRefreshMasks, this, ParamLow(self), ParamHigh(self));
  (void)chain_.Seek(at);
  (void)stencil->ReadRecord(&chain_, at + length);
  // The stored visibility comes back with the rest: a hidden stencil's
  // undo shows it hidden.
  const int32_t visible = stencil->visibleAsLoaded;
  stencil->visibleAsLoaded = 1;
  stencil->shown = visible;
  stencil->SetVisible(visible, 0);
  if (stencil->pinWidget != nullptr && visible == 0) stencil->pinWidget->SetVisible(0, 0);
  stencil->dirty = 1;
  (void)stencil->UpdateOutline(1);
  (void)SendToUIManagerFlagged(stencil_msg::kRefreshMasks, this, ParamLow(self), ParamHigh(self));
  return chain_.Seek(at + length) == kResultSuccess;
}

bool CKDWUndoManager::RecreateStoredStencil(int32_t id) {
  const int64_t at = chain_.GetPosition();
  const int64_t length = StoredStateLength(&chain_, payloadEnd_);
  if (length < 0) return false;
  const int32_t before = CurrentStencilCount(this);
  (void)SendToUIManagerFlagged(stencil_msg::kFromStream, reinterpret_cast<vCCmdTarget*>(&chain_), ParamLow(length),
                               ParamHigh(length));
  if (CurrentStencilCount(this) == before + 1) {
    if (CFrisketWidget* made = Lookup(this, stencil_msg::kAtIndex, before)) made->Idx = id;
  }
  return chain_.Seek(at + length) == kResultSuccess;
}

void CKDWUndoManager::DeleteStencilById(int32_t id) {
  CFrisketWidget* stencil = Lookup(this, stencil_msg::kById, id);
  if (stencil == nullptr) return;
  const int64_t self = ParamFromPointer(stencil);
  (void)SendToUIManagerFlagged(stencil_msg::kDelete, this, ParamLow(self), ParamHigh(self));
}

void CKDWUndoManager::RestoreStencilStates() {
  uint32_t stored = 0;
  if (chain_.ReadUInt32(stored) != kResultSuccess) return;
  const uint32_t count = std::min(stored, static_cast<uint32_t>(CurrentStencilCount(this)));
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    if (chain_.ReadInt32(id) != kResultSuccess || !RestoreStencilState(id, nullptr)) return;
  }
  // The states of stencils gone since are passed over.
  for (uint32_t i = count; i < stored; ++i) {
    int32_t id = 0;
    if (chain_.ReadInt32(id) != kResultSuccess || !SkipStoredStencil()) return;
  }
}

// ---- appliers ----

ResultCode CKDWUndoManager::ApplyStencilsChanged(int32_t undo) {
  uint32_t stored = 0;
  int32_t id = 0;
  if (chain_.ReadUInt32(stored) != kResultSuccess || chain_.ReadInt32(id) != kResultSuccess) return kResultSuccess;
  vCMemFile captured;
  ResultCode code = captured.WriteUInt32(stored);
  if (code == kResultSuccess) code = captured.WriteInt32(id);
  if (code != kResultSuccess) return code;
  if (id != -1) {
    if (!RestoreStencilState(id, &captured)) return kResultSuccess;
  } else {
    const uint32_t count = std::min(stored, static_cast<uint32_t>(CurrentStencilCount(this)));
    for (uint32_t i = 0; i < count; ++i) {
      int32_t each = 0;
      if (chain_.ReadInt32(each) != kResultSuccess) return kResultSuccess;
      (void)captured.WriteInt32(each);
      if (!RestoreStencilState(each, &captured)) return kResultSuccess;
    }
    // What is left of the payload stays in the record.
    const int64_t rest = payloadEnd_ - chain_.GetPosition();
    if (rest > 0) (void)captured.CopyFrom(chain_, chain_.GetPosition(), rest);
  }
  // The record now holds the states this step replaced.
  return ReplacePayloadWith(captured, undo);
}

ResultCode CKDWUndoManager::ApplyStencilsRemovedOrAdded(int32_t undo) {
  uint32_t stored = 0;
  int32_t id = 0;
  if (chain_.ReadUInt32(stored) != kResultSuccess || chain_.ReadInt32(id) != kResultSuccess) return kResultSuccess;
  // Undoing a removal and redoing an addition make the stored stencils
  // again; the other two delete them.
  const bool makes = (header_.type == kUndoStencilsRemoved) == (undo != 0);
  if (id != -1) {
    if (makes) {
      (void)RecreateStoredStencil(id);
    } else {
      DeleteStencilById(id);
      (void)SkipStoredStencil();
    }
  } else if (makes) {
    // All of them, only into a document that has none now.
    if (CurrentStencilCount(this) == 0) {
      for (uint32_t i = 0; i < stored; ++i) {
        int32_t each = 0;
        if (chain_.ReadInt32(each) != kResultSuccess || !RecreateStoredStencil(each)) break;
      }
    }
  } else {
    const uint32_t count = std::min(stored, static_cast<uint32_t>(CurrentStencilCount(this)));
    for (uint32_t i = 0; i < count; ++i) {
      int32_t each = 0;
      if (chain_.ReadInt32(each) != kResultSuccess) break;
      DeleteStencilById(each);
      if (!SkipStoredStencil()) break;
    }
  }
  (void)SendToUIManagerFlagged(kMessageStencilsChanged, this, 0, 0);
  return kResultSuccess;
}

ResultCode CKDWUndoManager::ApplyStencilFromLayer(int32_t undo) {
  int32_t id = 0;
  if (chain_.ReadInt32(id) != kResultSuccess) return kResultSuccess;
  if (undo != 0) {
    DeleteStencilById(id);
  } else {
    StencilFromLayerRequest request;
    request.layerIndex = header_.first;
    const int64_t at = ParamFromPointer(&request);
    (void)SendToBackboneFlagged(stencil_msg::kFromLayer, this, ParamLow(at), ParamHigh(at));
    if (request.widget != nullptr) request.widget->Idx = id;
  }
  (void)SendToUIManagerFlagged(kMessageStencilsChanged, this, 0, 0);
  return kResultSuccess;
}
