/*
 * Keeps one current gradient and two lists, and moves them between messages, streams and import
 * files. Messages enter at HandleMessage; a set ends in SetCurrent, which copies, announces and
 * then offers the change to a recording script, while a gradient read from a chunk is copied and
 * announced without being recorded. Both readers build a local object first and touch the members
 * after the reading has succeeded. The list writer needs a stream that can seek, because the count
 * is filled in last.
 */
#include "app/document/gradient_manager.h"

#include <utility>

#include "app/document/document.h"
#include "app/document/resource_collection.h"
#include "app/document/script_manager.h"
#include "app/tools/gradient/photoshop_gradients.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"

namespace {

// Borrowed, not owned: nothing here deletes it, and the interface's protected destructor keeps
// callers from doing so through this pointer.
CGradientManagerServices* registeredServices = nullptr;

// The least a list entry takes: its chunk header and one byte.
constexpr int64_t kLeastEntryBytes = kChunkHeaderSize + 1;

// The buffers change hands without a gradient being copied, so this step cannot fail halfway;
// afterwards b holds what a held before.
void SwapLists(vCArray<CTNGradient>& a, vCArray<CTNGradient>& b) {
  std::swap(a.data, b.data);
  std::swap(a.count, b.count);
  std::swap(a.capacity, b.capacity);
}

ResultCode WriteMemoryChunk(vCStream* stream, uint32_t tag, vCMemFile& content) {
  const int64_t length = content.GetLength();
  const uint8_t* bytes = content.OwnedBlockData();
  // The length is checked before the cast because the chunk is written with a 32-bit byte count.
  if (bytes == nullptr || length > INT32_MAX) return kResultOutOfMemory;
  return WriteChunkBytes(stream, tag, bytes, static_cast<int32_t>(length));
}

}  // namespace

CGradientManagerServices* GetGradientManagerServices() { return registeredServices; }

void SetGradientManagerServices(CGradientManagerServices* services) { registeredServices = services; }

CGradientManager::CGradientManager() { current_.Clear(); }

CGradientManager::~CGradientManager() {
  delete collection_;
  collection_ = nullptr;
  ClearGradientList(painting_);
  ClearGradientList(stored_);
}

ResultCode CGradientManager::OpenCollection() {
  // The old collection goes before the new one is asked for, so a failed reopening leaves none
  // rather than the former one.
  delete collection_;
  collection_ = nullptr;
  CGradientManagerServices* services = GetGradientManagerServices();
  if (services == nullptr) return kResultCreateFailed;
  ResultCode result = kResultSuccess;
  collection_ = services->OpenGradientCollection(this, &result);
  if (collection_ == nullptr && result == kResultSuccess) result = kResultCreateFailed;
  return collection_ != nullptr ? kResultSuccess : result;
}

// ---- messages ----

ResultCode CGradientManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) {
  switch (message) {
    case gradient_msg::kCurrentGradient: {
      auto** slot = PointerFromParam<CTNGradient*>(low, high);
      if (slot == nullptr) return kResultSuccess;
      // A query hands out the address of current_ itself, not a copy, so the receiver sees later
      // changes and must not keep it beyond the manager.
      if (set == 0) {
        *slot = &current_;
        return kResultSuccess;
      }
      return *slot != nullptr ? SetCurrent(**slot) : kResultSuccess;
    }
    case gradient_msg::kWriteSettings: {
      vCStream* stream = PointerFromParam<vCStream>(low, high);
      if (stream == nullptr) return kResultSuccess;
      ResultCode code = WriteGradientList(stream);
      if (code == kResultSuccess) code = WriteCurrentGradient(stream);
      // The collection's state is written even when a chunk before it failed, and its own result
      // does not reach the caller.
      if (collection_ != nullptr) (void)collection_->WriteState(stream);
      return code;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CGradientManager::SetCurrent(const CTNGradient& gradient) {
  const ResultCode copied = current_.Assign(gradient);
  AnnounceCurrent();
  if (copied != kResultSuccess) return copied;
  // Null to begin with, so that a message nobody answers means no document and nothing to record.
  // The listeners have been told by now: a failing script event is returned while the change and
  // its notice stand.
  CDocument* front = nullptr;
  const int64_t param = ParamFromPointer(&front);
  (void)SendToBackbone(gradient_msg::kFrontDocument, this, ParamLow(param), ParamHigh(param));
  CScriptManager* script = front != nullptr ? front->scriptManager : nullptr;
  if (script == nullptr || script->GetState() != kScriptRecording) return kResultSuccess;
  return script->WriteCurrentGradientEvent(current_);
}

void CGradientManager::AnnounceCurrent() {
  const int64_t param = ParamFromPointer(&current_);
  (void)SendToBackboneFlagged(gradient_msg::kGradientChanged, this, ParamLow(param), ParamHigh(param));
}

// ---- chunks ----

ResultCode CGradientManager::WriteGradientList(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  if (stored_.count == 0) return kResultSuccess;
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagGradientListChunk, &start);
  // How many entries go out is not known until they have been sized, so a zero holds the count's
  // place and its position is kept. With three stored gradients, one of them over 10000 bytes, the
  // zero later becomes 2.
  const int64_t countAt = stream->GetPosition();
  if (code == kResultSuccess) code = stream->WriteUInt32(0);
  uint32_t written = 0;
  vCMemFile records;
  for (int32_t i = 0; i < stored_.count && code == kResultSuccess; ++i) {
    records.Reset();
    code = stored_.data[i].WriteRecords(&records);
    if (code != kResultSuccess) break;
    // An entry the list's reader would refuse would lose the whole list.
    if (records.GetLength() > kMostGradientEntryBytes) continue;
    code = WriteMemoryChunk(stream, kTagGradientListEntry, records);
    ++written;
  }
  if (code == kResultSuccess) {
    const int64_t end = stream->GetPosition();
    code = stream->Seek(countAt);
    if (code == kResultSuccess) code = stream->WriteUInt32(written);
    if (code == kResultSuccess) code = stream->Seek(end);
  }
  if (code == kResultSuccess) code = EndChunk(stream, start);
  return code;
}

ResultCode CGradientManager::WriteCurrentGradient(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  vCMemFile records;
  const ResultCode code = current_.WriteRecords(&records);
  return code != kResultSuccess ? code : WriteMemoryChunk(stream, kTagCurrentGradientChunk, records);
}

// The first four bytes tell two forms apart. The list tag means a whole chunk, whose own size is
// then used; anything else is the count, so the stream is set back and size must be the payload's
// length. A size of 0 therefore suits the first form alone.
ResultCode CGradientManager::ReadGradientList(vCStream* stream, int64_t size, int32_t selector) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  const int64_t available = stream->GetLength() - start;
  uint32_t first = 0;
  ResultCode code = stream->ReadUInt32(first);
  if (code != kResultSuccess) return code;
  int64_t header = 0;
  int64_t payload = size;
  if (first == kTagGradientListChunk) {
    code = stream->ReadInt64(payload);
    if (code != kResultSuccess) return code;
    if (payload <= 0 || (size > 0 && payload > size)) return kResultInvalidFile;
    header = kChunkHeaderSize;
  } else {
    if (size <= 0) return kResultInvalidFile;
    code = stream->Seek(start);
    if (code != kResultSuccess) return code;
  }
  // The sizes come from the file: the list must lie inside the data.
  if (payload > available - header || payload < 4) return kResultInvalidFile;
  uint32_t count = 0;
  code = stream->ReadUInt32(count);
  if (code != kResultSuccess) return code;
  if (count > kMostListedGradients || payload > kMostGradientListBytes) return kResultInvalidFile;
  // With a header of 12 bytes and at least one byte of content per entry, a payload of 30 bytes
  // can hold (30 - 4) / 13 = 2 entries, so a count of 3 is refused before memory is asked for it.
  if (count > static_cast<uint64_t>((payload - 4) / kLeastEntryBytes)) return kResultInvalidFile;

  // The list is read aside: a damaged entry leaves the list as it was.
  vCArray<CTNGradient> read;
  if (count > 0 && read.SetCount(static_cast<int32_t>(count)) != kResultSuccess) return kResultOutOfMemory;
  const int64_t end = start + header + payload;
  int64_t at = start + header + 4;
  for (uint32_t i = 0; i < count; ++i) {
    // The position is worked out from the sizes, so it does not matter where reading the entry
    // before left the stream.
    code = stream->Seek(at);
    if (code != kResultSuccess) return code;
    uint32_t tag = 0;
    int64_t entry = 0;
    if (end - at < kChunkHeaderSize) return kResultInvalidFile;
    code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(entry);
    if (code != kResultSuccess) return code;
    // The entry's size is compared with what remains rather than added to the position, so a huge
    // value from the file cannot overflow a sum.
    if (tag != kTagGradientListEntry || entry < 1 || entry > kMostGradientEntryBytes ||
        entry > end - at - kChunkHeaderSize) {
      return kResultInvalidFile;
    }
    code = read.data[i].ReadFromStream(stream, entry);
    if (code != kResultSuccess) return code;
    at += kChunkHeaderSize + entry;
  }
  // Bytes left over after the last entry are skipped: the stream ends up behind the list whatever
  // the count was.
  code = stream->Seek(end);
  if (code != kResultSuccess) return code;
  SwapLists(selector != 0 ? stored_ : painting_, read);
  return kResultSuccess;
}

ResultCode CGradientManager::ReadCurrentGradient(vCStream* stream, int64_t size) {
  CTNGradient read;
  const ResultCode code = read.ReadFromStream(stream, size);
  if (code != kResultSuccess) return code;
  const ResultCode copied = current_.Assign(read);
  AnnounceCurrent();
  return copied;
}

// ---- Photoshop gradients ----

ResultCode CGradientManager::ImportPhotoshopGradientFile(const vCFRef* file, vCArray<CTNGradient>* destination) {
  vCArray<CTNGradient> own;
  // The gradients go straight into the caller's list when there is one; otherwise own takes them
  // first, so a failed import leaves stored_ alone.
  vCArray<CTNGradient>* list = destination != nullptr ? destination : &own;
  vCFRef chosen;
  if (file == nullptr) {
    CGradientManagerServices* services = GetGradientManagerServices();
    const ResultCode picked = services != nullptr ? services->ChoosePhotoshopGradientFile(&chosen) : kResultHandled;
    if (picked == kResultHandled) return kResultSuccess;
    if (picked != kResultSuccess) return picked;
    file = &chosen;
  }
  vCFile stream;
  ResultCode code = stream.Open(file, kFileAccessRead);
  if (code != kResultSuccess) return code;
  code = ImportPhotoshopGradients(&stream, *list);
  (void)stream.Close();
  if (code != kResultSuccess) {
    vCString detail;
    ReportError(code, GetResourceString(detail, kGradientImportFailedText, 0));
    return code;
  }
  if (destination == nullptr && own.count > 0) {
    code = CopyGradientList(stored_, own);
    if (code != kResultSuccess) return code;
    // The message carries the address of a pointer, so first has to live until the send returns.
    // The current gradient changes when the backbone passes the message back to HandleMessage,
    // which copies the gradient out of stored_.
    CTNGradient* first = &stored_.data[0];
    const int64_t param = ParamFromPointer(&first);
    code = SendToBackboneFlagged(gradient_msg::kCurrentGradient, this, ParamLow(param), ParamHigh(param));
  }
  return code;
}
