#pragma once
// Big-endian writes of PSD data, shared by the PSD writers: numbers go
// through the stream's machine-order writes of the byte-reversed value, and
// the first failure sticks, so a writer checks once at the end of a run.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/stream.h"

namespace psd_writes {

inline uint32_t Reverse32(uint32_t v) {
  return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

inline uint16_t Reverse16(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }

// Later writes after a failure do nothing.
class BeWriter {
 public:
  explicit BeWriter(vCStream& stream) : stream_(stream) {}
  void U8(uint8_t v) {
    if (code_ == kResultSuccess) code_ = stream_.WriteUInt8(v);
  }
  void U16(uint16_t v) {
    if (code_ == kResultSuccess) code_ = stream_.WriteUInt16(Reverse16(v));
  }
  void U32(uint32_t v) {
    if (code_ == kResultSuccess) code_ = stream_.WriteUInt32(Reverse32(v));
  }
  void Raw(const void* data, int32_t count) {
    if (code_ == kResultSuccess && count > 0) code_ = stream_.WriteRaw(data, count);
  }
  void Seek(int64_t position) {
    if (code_ == kResultSuccess) code_ = stream_.Seek(position);
  }
  int64_t Position() { return stream_.GetPosition(); }
  // Writes the length of what follows a 4-byte field at field: end - field - 4.
  void PatchLength(int64_t field) {
    if (code_ != kResultSuccess) return;
    const int64_t end = stream_.GetPosition();
    Seek(field);
    U32(static_cast<uint32_t>(end - field - 4));
    Seek(end);
  }
  ResultCode Code() const { return code_; }
  void Fail(ResultCode code) {
    if (code_ == kResultSuccess) code_ = code;
  }

 private:
  vCStream& stream_;
  ResultCode code_ = kResultSuccess;
};

}  // namespace psd_writes
