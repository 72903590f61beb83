#pragma once
// CStreamer: a framework stream seen by the image codecs as their byte stream.
// The adapter's position 0 is the stream's position when the adapter was made,
// so a picture inside a larger file (an embedded preview, a resource) reads and
// writes as if it were the whole file, and nothing before it can be reached.
//
// An adapter lives on its creator's stack for one recognition, decoding or
// encoding. The creator holds the first reference and never releases it; the
// codecs' own references are balanced, and every codec bitmap made over an
// adapter is disposed before the adapter goes away. An adapter made with the
// allocation hooks is freed by the release that drops its count to 0.
//
// Every operation answers kStreamOk and does nothing when there is no stream.
#include <atomic>
#include <cstdint>

#include "platform/codecs.h"

class vCStream;

class CStreamer final : public plat::CodecStream {
 public:
  explicit CStreamer(vCStream* stream);
  ~CStreamer() = default;
  CStreamer(const CStreamer&) = delete;
  CStreamer& operator=(const CStreamer&) = delete;

  // The ids of CodecObject and CodecStream give this adapter with a new
  // reference; any other id gives null and kStreamNoInterface.
  plat::StreamResult QueryInterface(const plat::CodecGuid& id, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  // Reads what is left of n bytes before the end; *count is the advance of
  // the position (0 when the stream's read fails). Always kStreamOk.
  plat::StreamResult Read(void* buffer, uint32_t n, uint32_t* count) override;
  // *count is n, or 0 when the stream's write fails. Always kStreamOk.
  plat::StreamResult Write(const void* data, uint32_t n, uint32_t* count) override;
  // From the start position, the current position or the stream's end;
  // *new_position is relative to the start position. A target before the
  // start position, or a failing seek of the stream, answers
  // kStreamInvalidFunction.
  plat::StreamResult Seek(int64_t offset, uint32_t origin, uint64_t* new_position) override;
  // Makes the picture's part of the stream `size` bytes long, counted from
  // the start position. A disk file is cut or extended to that length (the
  // position stays), answering the stream's code; a memory stream that owns
  // its block only grows: 0, 22 when it would not grow, 28 when it cannot;
  // any other stream: 0.
  plat::StreamResult SetSize(uint64_t size) override;
  // Not provided: kStreamNotImplemented.
  plat::StreamResult CopyTo(plat::CodecStream* target, uint64_t n, uint64_t* read, uint64_t* written) override;
  plat::StreamResult Commit(uint32_t flags) override;
  plat::StreamResult Revert() override;
  plat::StreamResult LockRegion(uint64_t offset, uint64_t n, uint32_t lock_type) override;
  plat::StreamResult UnlockRegion(uint64_t offset, uint64_t n, uint32_t lock_type) override;
  // The record made at construction; the flag is ignored and no name is given.
  plat::StreamResult Stat(plat::StreamStatistics* out, uint32_t flag) override;
  plat::StreamResult Clone(plat::CodecStream** out) override;

  int32_t GetReferenceCount() const { return reference_count_.load(); }
  int64_t GetStartPosition() const { return start_position_; }

 private:
  std::atomic<int32_t> reference_count_{1};
  vCStream* stream_;
  int64_t start_position_ = 0;
  plat::StreamStatistics statistics_;
};
