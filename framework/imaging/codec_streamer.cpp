/*
 * Lets image codecs work on a framework stream through the platform's stream interface,
 * translating calls and result codes between the two. The position the stream holds at
 * construction becomes the codecs' zero, and seeks, sizes and reported positions are reckoned from
 * it. Reads and writes run at the wrapped stream's own position, so moving that stream elsewhere
 * also moves the codec. Without a stream, reading, writing, seeking and resizing report success
 * and do nothing.
 */
#include "framework/imaging/codec_streamer.h"

#include <algorithm>
#include <new>

#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/result_codes.h"
#include "framework/core/stream.h"

CStreamer::CStreamer(vCStream* stream) : stream_(stream) {
  if (stream_ != nullptr) start_position_ = stream_->GetPosition();
  const int64_t length = stream_ != nullptr ? stream_->GetLength() : 0;
  statistics_.name = nullptr;
  statistics_.type = plat::kStreamStatisticsTypeStream;
  // Only the bytes from the start position on are counted: a stream of 100 bytes standing at 30
  // gives 70, and one standing at or past its end gives 0.
  statistics_.size = length > start_position_ ? static_cast<uint64_t>(length - start_position_) : 0;
  const uint64_t now = plat::StreamTimeNow();
  statistics_.modificationTime = now;
  statistics_.creationTime = now;
  statistics_.accessTime = now;
  statistics_.mode = plat::kStreamShareDenyNone;
  statistics_.locksSupported = 0;
  statistics_.classId = plat::CodecGuid();
  statistics_.stateBits = 0;
}

plat::StreamResult CStreamer::QueryInterface(const plat::CodecGuid& id, void** out) {
  if (out == nullptr) return plat::kStreamInvalidPointer;
  if (id == plat::kCodecObjectId || id == plat::kCodecStreamId) {
    *out = static_cast<plat::CodecStream*>(this);
    // The pointer handed out carries its own reference, which the receiver has to give back with
    // Release.
    AddRef();
    return plat::kStreamOk;
  }
  *out = nullptr;
  return plat::kStreamNoInterface;
}

uint32_t CStreamer::AddRef() { return static_cast<uint32_t>(reference_count_.fetch_add(1) + 1); }

uint32_t CStreamer::Release() {
  // The decision rests on the value this call itself produced, so of several threads releasing at
  // once just one sees 0 and destroys the object.
  const int32_t count = reference_count_.fetch_sub(1) - 1;
  if (count == 0) {
    // The destructor is run by hand because MemFree only returns the block, so the object must
    // live in memory that MemFree can take back. Members are gone after this, hence the local
    // count for the return value.
    this->~CStreamer();
    MemFree(this);
  }
  return static_cast<uint32_t>(count);
}

plat::StreamResult CStreamer::Read(void* buffer, uint32_t n, uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (stream_ == nullptr) return plat::kStreamOk;
  const int64_t before = stream_->GetPosition();
  const int64_t left = stream_->GetLength() - before;
  // A request past the end is shortened: 64 bytes wanted with 10 left reads 10. The end and a
  // failed read both answer ok with a count of 0, so the count is what tells callers how much
  // arrived.
  const int64_t wanted = std::min<int64_t>({static_cast<int64_t>(n), left, INT32_MAX});
  if (wanted <= 0) return plat::kStreamOk;
  if (stream_->ReadRaw(buffer, static_cast<int32_t>(wanted)) == kResultSuccess && count != nullptr) {
    const int64_t moved = stream_->GetPosition() - before;
    *count = static_cast<uint32_t>(std::clamp<int64_t>(moved, 0, wanted));
  }
  return plat::kStreamOk;
}

plat::StreamResult CStreamer::Write(const void* data, uint32_t n, uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (stream_ == nullptr) return plat::kStreamOk;
  // The stream's writes take at most INT32_MAX bytes at a time.
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  // For 3000000000 bytes the pieces are 2147483647 and 852516353. The count is filled in only
  // after the last piece has succeeded.
  while (done < n) {
    const int32_t piece = static_cast<int32_t>(std::min<uint32_t>(n - done, INT32_MAX));
    if (stream_->WriteRaw(bytes + done, piece) != kResultSuccess) return plat::kStreamOk;
    done += static_cast<uint32_t>(piece);
  }
  if (count != nullptr) *count = n;
  return plat::kStreamOk;
}

plat::StreamResult CStreamer::Seek(int64_t offset, uint32_t origin, uint64_t* new_position) {
  if (stream_ == nullptr) return plat::kStreamOk;
  // Base and target are absolute positions in the wrapped stream, while the reported position is
  // relative: with a start of 100, an offset of 20 from the beginning goes to 120 and reports 20.
  int64_t base;
  switch (origin) {
    case plat::kStreamSeekSet:
      base = start_position_;
      break;
    case plat::kStreamSeekCurrent:
      base = stream_->GetPosition();
      break;
    case plat::kStreamSeekEnd:
      base = stream_->GetLength();
      break;
    default:
      return plat::kStreamInvalidFunction;
  }
  // Checked before adding, since signed overflow is undefined; each comparison is arranged so that
  // it cannot overflow itself.
  if ((offset > 0 && base > INT64_MAX - offset) || (offset < 0 && base < INT64_MIN - offset))
    return plat::kStreamInvalidFunction;
  const int64_t target = base + offset;
  // What lies before the picture stays out of the codecs' reach.
  if (target < start_position_ || stream_->Seek(target) != kResultSuccess) return plat::kStreamInvalidFunction;
  if (new_position != nullptr) {
    const int64_t reached = stream_->GetPosition() - start_position_;
    *new_position = reached > 0 ? static_cast<uint64_t>(reached) : 0;
  }
  return plat::kStreamOk;
}

plat::StreamResult CStreamer::SetSize(uint64_t size) {
  if (stream_ == nullptr) return plat::kStreamOk;
  // This bound keeps the addition below within int64_t.
  if (size > static_cast<uint64_t>(INT64_MAX - start_position_)) return kResultBadParameter;
  const int64_t length = start_position_ + static_cast<int64_t>(size);
  switch (stream_->GetKind()) {
    case kStreamDiskFile: {
      // Setting the length moves the position to the end; the codecs expect it
      // to stay.
      const int64_t position = stream_->GetPosition();
      const ResultCode result = stream_->SetLength(length);
      stream_->Seek(position);
      return result;
    }
    case kStreamMemoryOwned: {
      // The block only grows. The answers are framework codes, which the
      // codecs take as success: 22 when nothing grows, 28 when it cannot.
      const int64_t current = stream_->GetLength();
      if (length <= current) return 22;
      // Extend is given the growth, not the new length: going from 100 to 150 bytes passes 50. The
      // cast relies on the stream kind tested by the switch.
      return static_cast<vCMemFile*>(stream_)->Extend(length - current) == kResultSuccess ? kResultSuccess : 28;
    }
    // Other kinds of stream keep their length, though the codec is told the call succeeded.
    default:
      return plat::kStreamOk;
  }
}

// The two count outputs are left untouched, so callers must look at the result before using them.
plat::StreamResult CStreamer::CopyTo(plat::CodecStream*, uint64_t, uint64_t*, uint64_t*) {
  return plat::kStreamNotImplemented;
}

plat::StreamResult CStreamer::Commit(uint32_t) { return plat::kStreamNotImplemented; }

plat::StreamResult CStreamer::Revert() { return plat::kStreamNotImplemented; }

plat::StreamResult CStreamer::LockRegion(uint64_t, uint64_t, uint32_t) { return plat::kStreamNotImplemented; }

plat::StreamResult CStreamer::UnlockRegion(uint64_t, uint64_t, uint32_t) { return plat::kStreamNotImplemented; }

// Copies out the values recorded at construction; writes and size changes made since then do not
// show in the size.
plat::StreamResult CStreamer::Stat(plat::StreamStatistics* out, uint32_t) {
  if (out == nullptr) return plat::kStreamInvalidPointer;
  *out = statistics_;
  return plat::kStreamOk;
}

plat::StreamResult CStreamer::Clone(plat::CodecStream**) { return plat::kStreamNotImplemented; }
