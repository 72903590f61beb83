// A recording in progress kept inside its painting file: the recording file
// so far and its bookkeeping as one chunk (0xFF004280) of inner chunks, and
// the recording rebuilt from it when the painting is opened again. The
// painting file is outside data: every size is held to what its chunk and
// the stream hold, and a damaged chunk leaves no recording behind.
#include <cstdint>
#include <cstring>

#include "app/document/script_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"

namespace {

constexpr int32_t kCopyPiece = 10000;

// The inner chunks' readers, one chunk at a time through the walker, which
// keeps every chunk inside the outer one.
class RecordingChunkWalker final : public vCPersistencyUtils {
 public:
  explicit RecordingChunkWalker(CScriptManager* manager) : manager_(manager) {}
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) override {
    const ResultCode code = manager_->ReadRecordingChunk(stream, static_cast<uint32_t>(tag), payload_size);
    if (code != kResultSuccess && first_failure == kResultSuccess) first_failure = code;
    return code;
  }
  ResultCode first_failure = kResultSuccess;

 private:
  CScriptManager* manager_;
};

// Copies count bytes from one stream to the other in fixed pieces.
ResultCode CopyInPieces(vCStream* from, vCStream* to, int64_t count) {
  uint8_t* buffer = new uint8_t[kCopyPiece];
  if (buffer == nullptr) return kResultOutOfMemory;
  std::memset(buffer, 0, kCopyPiece);
  ResultCode code = kResultSuccess;
  while (code == kResultSuccess && count > 0) {
    const int32_t piece = count < kCopyPiece ? static_cast<int32_t>(count) : kCopyPiece;
    code = from->ReadRaw(buffer, piece);
    if (code == kResultSuccess) code = to->WriteRaw(buffer, piece);
    count -= piece;
  }
  delete[] buffer;
  return code;
}

}  // namespace

ResultCode CScriptManager::WriteToPainting(vCStream* stream) {
  if (state_ != kScriptRecording && state_ != kScriptRecordingPaused) return kResultSuccess;
  if (recordingFile_ == nullptr || recordingPath_ == nullptr || stream == nullptr) return kResultSuccess;
  FlushStrokeLines();
  int64_t outer = 0;
  ResultCode code = BeginChunk(stream, kTagRecordingChunk, &outer);
  if (code != kResultSuccess) return code;
  // The file so far: closed, read from its start, and open for more at its
  // end again whatever the copy did.
  (void)recordingFile_->Close();
  {
    vCFile copy;
    code = copy.Open(recordingPath_, kFileAccessRead);
    int64_t inner = 0;
    if (code == kResultSuccess) code = BeginChunk(stream, kTagRecordingFile, &inner);
    if (code == kResultSuccess) code = CopyInPieces(&copy, stream, copy.GetLength());
    if (code == kResultSuccess) code = EndChunk(stream, inner);
    (void)copy.Close();
  }
  const ResultCode reopened = ReopenRecordingFile();
  if (code == kResultSuccess) code = reopened;
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagRecordingPaused, state_ == kScriptRecordingPaused ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkUInt64(stream, kTagRecordingHeaderEnd, static_cast<uint64_t>(headerEnd_));
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagRecordingFeatures, header.featureFlags);
  if (code == kResultSuccess && presetList.count > 0) {
    int64_t presets = 0;
    code = BeginChunk(stream, kTagRecordingPresets, &presets);
    if (code == kResultSuccess) code = stream->WriteUInt32(static_cast<uint32_t>(presetList.count));
    for (int32_t i = 0; code == kResultSuccess && i < presetList.count; ++i) code = stream->WriteUInt32(presetList.data[i]);
    if (code == kResultSuccess) code = EndChunk(stream, presets);
  }
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagRecordingFillTexture, fillTextureMark);
  if (code == kResultSuccess) code = EndChunk(stream, outer);
  if (code != kResultSuccess) return code;
  // The next event waits from now, not from the last one before the save.
  pausedTime_ = 0;
  clockStarted_ = 0;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadRecordingChunk(vCStream* stream, uint32_t tag, int64_t size) {
  switch (tag) {
    case kTagRecordingFile: {
      if (size <= 0 || recordingFile_ == nullptr) return kResultFileReadWriteError;
      ResultCode code = recordingFile_->Rewind();
      if (code == kResultSuccess) code = CopyInPieces(stream, recordingFile_, size);
      if (code == kResultSuccess) code = recordingFile_->SetLength(size);
      if (code == kResultSuccess) code = recordingFile_->SeekToEnd();
      if (code == kResultSuccess) readRecordingLength_ = size;
      return code;
    }
    case kTagRecordingPaused: {
      int32_t paused = 0;
      if (size < 4) return kResultFileReadWriteError;
      const ResultCode code = stream->ReadInt32(paused);
      if (code == kResultSuccess) resumeState_ = paused != 0 ? kScriptRecordingPaused : kScriptRecording;
      return code;
    }
    case kTagRecordingHeaderEnd: {
      uint64_t end = 0;
      if (size < 8) return kResultFileReadWriteError;
      const ResultCode code = stream->ReadUInt64(end);
      if (code != kResultSuccess) return code;
      if (end == 0 || end > static_cast<uint64_t>(INT64_MAX)) return kResultFileReadWriteError;
      headerEnd_ = static_cast<int64_t>(end);
      return kResultSuccess;
    }
    case kTagRecordingFeatures: {
      uint32_t flags = 0;
      if (size < 4) return kResultFileReadWriteError;
      const ResultCode code = stream->ReadUInt32(flags);
      if (code == kResultSuccess) header.featureFlags = flags;
      return code;
    }
    case kTagRecordingPresets: {
      uint32_t count = 0;
      if (size < 4) return kResultSuccess;
      ResultCode code = stream->ReadUInt32(count);
      if (code != kResultSuccess) return code;
      // A count the chunk cannot hold is no list: skipped.
      if (static_cast<uint64_t>(count) * 4u > static_cast<uint64_t>(size - 4)) return kResultSuccess;
      for (uint32_t i = 0; code == kResultSuccess && i < count; ++i) {
        uint32_t id = 0;
        code = stream->ReadUInt32(id);
        if (code == kResultSuccess) code = presetList.Add(id);
      }
      return code;
    }
    case kTagRecordingFillTexture: {
      int32_t mark = 0;
      if (size < 4) return kResultFileReadWriteError;
      const ResultCode code = stream->ReadInt32(mark);
      if (code == kResultSuccess) fillTextureMark = mark;
      return code;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CScriptManager::ReadFromPainting(vCStream* stream, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  if (size < 0 || size > stream->GetLength() - start) return kResultFileReadWriteError;
  // A recording going on in this painting's manager is not mixed with the
  // one the file holds; one ended without a save is left behind.
  if (state_ == kScriptRecording || state_ == kScriptRecordingPaused) return kResultFileReadWriteError;
  if (recordingFile_ != nullptr || recordingPath_ != nullptr) {
    const vCString leftover = recordingPath_ != nullptr ? recordingPath_->GetPath() : vCString();
    DropRecordingObjects();
    if (!leftover.IsEmpty()) DeleteRecordingFile(leftover);
  }
  ResultCode code = CreateRecordingFile();
  if (code != kResultSuccess) return code;
  readRecordingLength_ = 0;
  resumeState_ = kScriptRecording;
  presetList.Free();
  headerEnd_ = 0;
  RecordingChunkWalker walker(this);
  code = size > 0 ? walker.ReadChunks(stream, size) : kResultFileReadWriteError;
  if (code == kResultSuccess) code = walker.first_failure;
  // The recording and where its header ends must both be there, the end
  // inside the recording.
  if (code == kResultSuccess && (readRecordingLength_ <= 0 || headerEnd_ <= 0 || headerEnd_ > readRecordingLength_))
    code = kResultFileReadWriteError;
  (void)stream->Seek(start + size);
  if (code != kResultSuccess) {
    const vCString path = recordingPath_ != nullptr ? recordingPath_->GetPath() : vCString();
    DropRecordingObjects();
    if (!path.IsEmpty()) DeleteRecordingFile(path);
    presetList.Free();
    headerEnd_ = 0;
    return code;
  }
  recordedFlag_ = 1;
  resumePending_ = 1;
  return kResultSuccess;
}

ResultCode CScriptManager::ResumeFromPainting() {
  if (resumePending_ == 0 || recordingFile_ == nullptr) return kResultSuccess;
  resumePending_ = 0;
  GetScriptManagerServices()->ShowRecordControls();
  state_ = resumeState_;
  SendToUIManagerFlagged(script_msg::kStateNotice, this, state_, 0);
  pausedTime_ = 0;
  clockStarted_ = 0;
  return kResultSuccess;
}
