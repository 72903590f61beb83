#pragma once
// Bounded big-endian reads of PSD data, shared by the PSD readers. A memory
// stream reads what is left when asked for more and grows when it is sought
// past its end, so every read and skip is measured against the bytes that
// remain first.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/stream.h"

namespace psd_reads {

inline int64_t Remaining(vCStream& stream) {
  const int64_t left = stream.GetLength() - stream.GetPosition();
  return left > 0 ? left : 0;
}

// A fixed field must lie inside the data (16: the data ends early).
inline ResultCode Need(vCStream& stream, int64_t bytes) {
  return Remaining(stream) >= bytes ? kResultSuccess : kResultFileReadWriteError;
}

// A length or count read from the data must fit what is left of it (17).
inline ResultCode Claim(vCStream& stream, int64_t bytes) {
  return bytes >= 0 && Remaining(stream) >= bytes ? kResultSuccess : kResultInvalidFile;
}

inline ResultCode ReadU8(vCStream& stream, uint8_t& value) {
  const ResultCode code = Need(stream, 1);
  return code != kResultSuccess ? code : stream.ReadUInt8(value);
}

inline ResultCode ReadU16(vCStream& stream, uint16_t& value) {
  const ResultCode code = Need(stream, 2);
  return code != kResultSuccess ? code : stream.ReadUInt16BE(value);
}

inline ResultCode ReadI16(vCStream& stream, int16_t& value) {
  const ResultCode code = Need(stream, 2);
  return code != kResultSuccess ? code : stream.ReadInt16BE(value);
}

inline ResultCode ReadU32(vCStream& stream, uint32_t& value) {
  const ResultCode code = Need(stream, 4);
  return code != kResultSuccess ? code : stream.ReadUInt32BE(value);
}

inline ResultCode ReadI32(vCStream& stream, int32_t& value) {
  const ResultCode code = Need(stream, 4);
  return code != kResultSuccess ? code : stream.ReadInt32BE(value);
}

inline ResultCode ReadF64(vCStream& stream, double& value) {
  const ResultCode code = Need(stream, 8);
  return code != kResultSuccess ? code : stream.ReadDoubleBE(value);
}

inline ResultCode ReadBytes(vCStream& stream, void* buffer, int32_t count) {
  const ResultCode code = Need(stream, count);
  return code != kResultSuccess ? code : stream.ReadRaw(buffer, count);
}

// Moves on by bytes; past_end when fewer remain.
inline ResultCode Skip(vCStream& stream, int64_t bytes, ResultCode past_end) {
  if (bytes < 0 || Remaining(stream) < bytes) return past_end;
  return stream.Seek(stream.GetPosition() + bytes);
}

}  // namespace psd_reads
