// The undo store: the record envelope, the chain files, the record position,
// beginning, committing and dropping records, and stepping to the record to
// undo or redo.
//
// The segment table holds, per chain file, the end of its valid records. The
// record position is where the next record is written; after an undo step it
// is the start of the record undone, after a redo step the end of the record
// redone.
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/undo_bytes.h"
#include "app/document/undo_manager.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"

namespace {

ResultCode OpenFileAt(vCFile* file, const vCString& name, int32_t mode) {
  if (name.IsEmpty()) return kResultFileReadWriteError;
  vCFRef reference(name);
  return file->Open(&reference, mode);
}

}  // namespace

int32_t UndoElementUnit(int32_t type) {
  switch (type) {
    case kUndoPaintBlocks: return kUndoPaintElementBytes;
    case kUndoMaskBlocks:
    case kUndoMaskBlocksAlt: return kUndoMaskElementBytes;
    case kUndoStickersAdded:
    case kUndoStickersErased:
    case kUndoStickersChanged: return kUndoStickerElementBytes;
    case kUndoStickerMoved: return kUndoStickerMoveElementBytes;
    default: return 1;
  }
}

CKDWUndoManager::CKDWUndoManager() = default;

CKDWUndoManager::~CKDWUndoManager() { Close(); }

// ---- the envelope ----

ResultCode CKDWUndoManager::WriteHeader(vCStream* stream, const Header& header) {
  uint8_t bytes[kUndoHeaderBytes];
  UndoStore32(bytes, header.type);
  UndoStore32(bytes + 4, header.first);
  UndoStore32(bytes + 8, header.second);
  UndoStore32(bytes + 12, header.size);
  return stream->WriteRaw(bytes, kUndoHeaderBytes);
}

ResultCode CKDWUndoManager::ReadHeader(vCStream* stream, Header* header) {
  uint8_t bytes[kUndoHeaderBytes];
  auto* file = dynamic_cast<vCFile*>(stream);
  ResultCode code;
  if (file != nullptr) {
    // A file read cut short by the end answers 0 with fewer bytes.
    int32_t got = 0;
    code = file->ReadCounted(bytes, kUndoHeaderBytes, got);
    if (code == kResultSuccess && got != kUndoHeaderBytes) code = kResultFileReadWriteError;
  } else {
    code = stream->ReadRaw(bytes, kUndoHeaderBytes);
  }
  if (code != kResultSuccess) return code;
  header->type = UndoLoad32(bytes);
  header->first = UndoLoad32(bytes + 4);
  header->second = UndoLoad32(bytes + 8);
  header->size = UndoLoad32(bytes + 12);
  return kResultSuccess;
}

int64_t CKDWUndoManager::RecordLength(const Header& header) {
  const int32_t unit = UndoElementUnit(header.type);
  // A negative size can only come from a damaged file; it makes the record
  // shorter than its envelope, which every walk refuses.
  if (header.size < 0) return 0;
  return static_cast<int64_t>(header.size) * unit + 2 * kUndoHeaderBytes;
}

void CKDWUndoManager::SendStateChanged() { SendToUIManagerFlagged(kMessageUndoStateChanged, this, 0, 0); }

// ---- opening and closing ----

ResultCode CKDWUndoManager::Reset(int32_t width, int32_t height, CCanvas* canvas) {
  canvas_ = canvas;
  Close();
  if (canvas_ != nullptr && canvas_->GetModeWord() == 0) SendStateChanged();
  return Open(width, height);
}

ResultCode CKDWUndoManager::Open(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  const int64_t columns = width > 0 ? (static_cast<int64_t>(width) + 15) >> 4 : 0;
  const int64_t rows = height > 0 ? (static_cast<int64_t>(height) + 15) >> 4 : 0;
  if (columns * rows > INT32_MAX) return kResultOutOfMemory;
  if (!blockMap_.SetSize(static_cast<int32_t>(columns * rows), 1)) return kResultOutOfMemory;
  blockColumns_ = static_cast<int32_t>(columns);
  blockRows_ = static_cast<int32_t>(rows);

  if (scratch_ == nullptr) {
    scratch_ = new vCFile();
    if (scratch_ == nullptr) return kResultCreateFailed;
    auto openScratch = [this]() -> ResultCode {
      const vCString name = MakeUndoTempFileName();
      const ResultCode opened = OpenFileAt(scratch_, name, kFileAccessReadWrite);
      if (opened != kResultSuccess) {
        if (!name.IsEmpty()) DeleteTempFile(name);
        return opened;
      }
      scratchName_ = name;
      return kResultSuccess;
    };
    ResultCode opened = openScratch();
    if (opened != kResultSuccess) {
      // The scratch folder is given up for the rest of the run: every later
      // name comes from the system's temporary folder.
      vCFolderRef none;
      const int64_t param = ParamFromPointer(&none);
      SendToBackboneFlagged(kMessageGetTempFolder, this, ParamLow(param), ParamHigh(param));
      ForgetUndoTempFolder();
      opened = openScratch();
    }
    if (opened != kResultSuccess) {
      delete scratch_;
      scratch_ = nullptr;
      return opened;
    }
  }
  if (!scratch_->IsOpen()) return kResultFileReadWriteError;
  return PresizeScratch();
}

ResultCode CKDWUndoManager::PresizeScratch() {
  // One saved copy of every block fits, so staging never grows the file; the
  // file is sparse, so the blocks no stroke reaches take no room on disk.
  const int64_t bytes = static_cast<int64_t>(blockMap_.size) * kUndoPaintElementBytes;
  ResultCode code = scratch_->SetLength(bytes);
  if (code != kResultSuccess) return code;
  return scratch_->Rewind();
}

void CKDWUndoManager::Close() {
  delete queueing_;
  queueing_ = nullptr;
  DropQueuedRecords();
  recordOpen_ = 0;
  snapshotOpen_ = 0;
  blockMap_.SetSize(0, 0);
  blockColumns_ = 0;
  blockRows_ = 0;
  chain_.Close();
  for (int32_t i = 0; i < chainNames_.count; ++i) {
    if (!chainNames_.data[i].IsEmpty()) DeleteTempFile(chainNames_.data[i]);
  }
  chainNames_.SetCount(0);
  segments_.SetCount(0);
  staged_ = 0;
  recordPos_ = 0;
  fileIndex_ = -1;
  pendingIndex_ = -2;
  pending_.Reset();
  lastType_ = -1;
  keptLayer_ = 0;
  for (int32_t i = 0; i < sideFiles_.count; ++i) DeleteTempFile(sideFiles_.data[i]);
  sideFiles_.SetCount(0);
  if (scratch_ != nullptr) {
    scratch_->Close();
    if (!scratchName_.IsEmpty()) DeleteTempFile(scratchName_);
    delete scratch_;
    scratch_ = nullptr;
  }
  scratchName_ = vCString();
}

int32_t CKDWUndoManager::IsScratchOpen() const { return scratch_ != nullptr && scratch_->IsOpen() ? 1 : 0; }

// ---- chain files ----

ResultCode CKDWUndoManager::OpenChainFile(const vCString& name) {
  return OpenFileAt(&chain_, name, kFileAccessReadWrite);
}

ResultCode CKDWUndoManager::PrepareWrite() {
  // The redo tail in later files goes.
  for (int32_t i = chainNames_.count - 1; i > fileIndex_; --i) {
    if (!chainNames_.data[i].IsEmpty()) DeleteTempFile(chainNames_.data[i]);
  }
  const int32_t keep = fileIndex_ + 1;
  if (chainNames_.count > keep) chainNames_.SetCount(keep);
  if (segments_.count > keep) segments_.SetCount(keep);
  if (chain_.IsOpen() && recordPos_ <= rollOverBytes_) return kResultSuccess;
  // A record is never split: the one that carried the file past the
  // threshold was finished there, and the next one starts the next file.
  chain_.Close();
  return SwitchFile(fileIndex_ + 1);
}

ResultCode CKDWUndoManager::SwitchFile(int32_t index) {
  chain_.Close();
  recordPos_ = 0;
  if (index >= chainNames_.count) {
    if (chainNames_.SetCount(index + 1) != kResultSuccess) return kResultOutOfMemory;
    if (segments_.SetCount(index + 1) != kResultSuccess) return kResultOutOfMemory;
    segments_.data[index] = 0;
    const vCString name = MakeUndoTempFileName();
    if (name.IsEmpty()) return kResultFileReadWriteError;
    chainNames_.data[index] = name;
  }
  const ResultCode opened = OpenChainFile(chainNames_.data[index]);
  if (opened != kResultSuccess) return opened;
  fileIndex_ = index;
  recordPos_ = segments_.data[index];
  return kResultSuccess;
}

// ---- writing records ----

vCStream* CKDWUndoManager::BeginRecord(int32_t type, int32_t first, int32_t second) {
  // A record written while records are applied would be history that never
  // happened.
  if (applying_ != 0) return nullptr;
  if (snapshotOpen_ != 0) {
    // A command handled while the stroke pumps messages: written into the
    // chain now, it would take the stroke's place, so it waits for the
    // stroke's record.
    delete queueing_;
    queueing_ = new vCMemFile();
    if (queueing_ == nullptr) return nullptr;
    queueHeader_ = Header{type, first, second, 0};
    queueStream_.Reset(queueing_);
    return &queueStream_;
  }
  FlushPendingCapture();
  PrepareWrite();
  // The last type names a record that is there: the backbone takes back a
  // failed canvas change by undoing its record, and must not undo the one
  // before it instead.
  lastType_ = -1;
  if (!chain_.IsOpen()) return nullptr;
  header_ = Header{type, first, second, 0};
  if (chain_.Seek(recordPos_) != kResultSuccess) return nullptr;
  // Whatever followed here is overwritten: it can no longer be redone.
  segments_.data[fileIndex_] = recordPos_;
  if (WriteHeader(&chain_, header_) != kResultSuccess) {
    DropOpenRecord();
    return nullptr;
  }
  staged_ = 0;
  recordOpen_ = 1;
  lastType_ = type;
  record_.Reset();
  return &record_;
}

void CKDWUndoManager::DropOpenRecord() {
  recordOpen_ = 0;
  lastType_ = -1;
  if (chain_.IsOpen()) chain_.Seek(recordPos_);
}

ResultCode CKDWUndoManager::WriteQueuedRecords() {
  ResultCode result = kResultSuccess;
  for (int32_t i = 0; i < queued_.count; ++i) {
    const QueuedRecord& record = queued_.data[i];
    const ResultCode prepared = PrepareWrite();
    if (!chain_.IsOpen()) {
      // No file takes the records: they are lost, and the command that wrote
      // them has to hear so.
      result = prepared != kResultSuccess ? prepared : kResultFileReadWriteError;
      break;
    }
    ResultCode code = chain_.Seek(recordPos_);
    if (code == kResultSuccess) {
      segments_.data[fileIndex_] = recordPos_;
      code = WriteHeader(&chain_, record.header);
    }
    const CMemBlock* block = record.data->GetBlock();
    if (code == kResultSuccess && record.header.size > 0) {
      code = block != nullptr ? chain_.WriteRaw(block->data, record.header.size) : kResultFileReadWriteError;
    }
    if (code == kResultSuccess) code = WriteHeader(&chain_, record.header);
    if (code != kResultSuccess) {
      // What did not fit stays out: the next record is written in its place.
      chain_.Seek(recordPos_);
      result = code;
      break;
    }
    recordPos_ = chain_.GetPosition();
    segments_.data[fileIndex_] = recordPos_;
    lastType_ = record.header.type;
  }
  DropQueuedRecords();
  SendStateChanged();
  return result;
}

void CKDWUndoManager::DropQueuedRecords() {
  for (int32_t i = 0; i < queued_.count; ++i) delete queued_.data[i].data;
  queued_.SetCount(0);
}

ResultCode CKDWUndoManager::CommitRecord() {
  if (queueing_ != nullptr) {
    vCMemFile* data = queueing_;
    queueing_ = nullptr;
    const ResultCode failed = queueStream_.GetFailure();
    if (failed != kResultSuccess || data->GetLength() > INT32_MAX) {
      delete data;
      return failed != kResultSuccess ? failed : kResultFileReadWriteError;
    }
    queueHeader_.size = static_cast<int32_t>(data->GetLength());
    if (queued_.SetCount(queued_.count + 1) != kResultSuccess) {
      delete data;
      return kResultOutOfMemory;
    }
    queued_.data[queued_.count - 1] = QueuedRecord{queueHeader_, data};
    // The stroke ended while the record was written.
    return snapshotOpen_ == 0 ? WriteQueuedRecords() : kResultSuccess;
  }
  // A begin that was refused.
  if (recordOpen_ == 0) return kResultSuccess;
  recordOpen_ = 0;
  if (!chain_.IsOpen()) {
    staged_ = 0;
    return kResultSuccess;
  }
  staged_ = 0;
  // A payload cut short would later be read into the painting as if whole.
  const ResultCode failed = record_.GetFailure();
  if (failed != kResultSuccess) {
    DropOpenRecord();
    return failed;
  }
  const int64_t end = chain_.GetPosition();
  const int64_t size = end - recordPos_ - kUndoHeaderBytes;
  if (size < 0 || size > INT32_MAX) {
    DropOpenRecord();
    return kResultFileReadWriteError;
  }
  header_.size = static_cast<int32_t>(size);
  ResultCode code = chain_.Seek(recordPos_ + 12);
  if (code == kResultSuccess) code = chain_.WriteInt32(header_.size);
  if (code == kResultSuccess) code = chain_.Seek(end);
  if (code == kResultSuccess) code = WriteHeader(&chain_, header_);
  if (code != kResultSuccess) {
    DropOpenRecord();
    return code;
  }
  recordPos_ = end + kUndoHeaderBytes;
  segments_.data[fileIndex_] = recordPos_;
  SendStateChanged();
  return kResultSuccess;
}

bool CKDWUndoManager::StepBackOverExhaustedFiles() {
  while (recordPos_ - kUndoHeaderBytes < kUndoHeaderBytes) {
    if (fileIndex_ <= 0) {
      recordPos_ = 0;
      return false;
    }
    if (SwitchFile(fileIndex_ - 1) != kResultSuccess) {
      fileIndex_ = 0;
      recordPos_ = 0;
      return false;
    }
  }
  return true;
}

void CKDWUndoManager::PopRecord() {
  lastType_ = -1;
  if (queued_.count > 0) {
    // Taken back before the stroke ended: it never reaches the chain.
    delete queued_.data[queued_.count - 1].data;
    queued_.SetCount(queued_.count - 1);
    return;
  }
  if (pendingIndex_ != -2) {
    // The capture not yet written is the last record.
    DropPendingCapture();
    return;
  }
  if (!HasHistory()) return;
  if (!StepBackOverExhaustedFiles()) return;
  Header trailer;
  if (chain_.Seek(recordPos_ - kUndoHeaderBytes) != kResultSuccess || ReadHeader(&chain_, &trailer) != kResultSuccess) {
    recordPos_ = 0;
    return;
  }
  const int64_t length = RecordLength(trailer);
  if (length < 2 * kUndoHeaderBytes || length > recordPos_) {
    segments_.data[fileIndex_] = 0;
    recordPos_ = 0;
    return;
  }
  recordPos_ -= length;
  segments_.data[fileIndex_] = recordPos_;
  // Records in later files came after the one dropped: they go with it.
  for (int32_t i = chainNames_.count - 1; i > fileIndex_; --i) {
    if (!chainNames_.data[i].IsEmpty()) DeleteTempFile(chainNames_.data[i]);
  }
  chainNames_.SetCount(fileIndex_ + 1);
  segments_.SetCount(fileIndex_ + 1);
  chain_.Seek(recordPos_);
  staged_ = 0;
  SendStateChanged();
}

int32_t CKDWUndoManager::CanUndo() const {
  return recordPos_ > 0 || fileIndex_ > 0 || PendingCaptureDiffers() ? 1 : 0;
}

int32_t CKDWUndoManager::CanRedo() const {
  if (fileIndex_ < 0 || PendingCaptureDiffers()) return 0;
  if (fileIndex_ < chainNames_.count - 1) return 1;
  return fileIndex_ < segments_.count && recordPos_ < segments_.data[fileIndex_] ? 1 : 0;
}

// ---- stepping ----

ResultCode CKDWUndoManager::SeekRecord(vCStream** stream, int32_t undo) {
  if (stream != nullptr) *stream = nullptr;
  if (undo != 0) {
    if (!HasHistory()) return kResultHandled;
    if (!StepBackOverExhaustedFiles()) return kResultHandled;
    Header trailer;
    if (chain_.Seek(recordPos_ - kUndoHeaderBytes) != kResultSuccess ||
        ReadHeader(&chain_, &trailer) != kResultSuccess) {
      recordPos_ = 0;
      return kResultHandled;
    }
    const int64_t length = RecordLength(trailer);
    if (length < 2 * kUndoHeaderBytes || recordPos_ < length) {
      // Damaged: everything before this point in this file is given up.
      segments_.data[fileIndex_] = 0;
      recordPos_ = 0;
      return kResultHandled;
    }
    const int64_t start = recordPos_ - length;
    Header header;
    if (chain_.Seek(start) != kResultSuccess || ReadHeader(&chain_, &header) != kResultSuccess) {
      recordPos_ = 0;
      return kResultHandled;
    }
    if (header.type == kUndoMaskBlocks || header.type == kUndoMaskBlocksAlt) header.second = trailer.second;
    header_ = header;
    recordPos_ = start;
  } else {
    if (CanRedo() == 0) return kResultHandled;
    while (recordPos_ + kUndoHeaderBytes > segments_.data[fileIndex_]) {
      const int32_t last = chainNames_.count - 1;
      if (fileIndex_ >= last) {
        recordPos_ = segments_.data[fileIndex_];
        return kResultHandled;
      }
      if (SwitchFile(fileIndex_ + 1) != kResultSuccess) {
        fileIndex_ = last;
        recordPos_ = segments_.data[last];
        return kResultHandled;
      }
      recordPos_ = 0;
    }
    Header header;
    if (chain_.Seek(recordPos_) != kResultSuccess || ReadHeader(&chain_, &header) != kResultSuccess) {
      recordPos_ = 0;
      return kResultHandled;
    }
    const int64_t length = RecordLength(header);
    const int64_t end = segments_.data[fileIndex_];
    if (length < 2 * kUndoHeaderBytes || end - recordPos_ < length) {
      recordPos_ = end;
      return kResultHandled;
    }
    header_ = header;
    recordPos_ += length;
  }
  if (stream != nullptr) *stream = &chain_;
  return kResultSuccess;
}
