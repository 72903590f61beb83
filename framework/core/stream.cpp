#include "framework/core/stream.h"

#include <cstring>

namespace {

template <typename T>
void ReverseBytes(T& value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T) / 2; ++i) {
    uint8_t t = bytes[i];
    bytes[i] = bytes[sizeof(T) - 1 - i];
    bytes[sizeof(T) - 1 - i] = t;
  }
  std::memcpy(&value, bytes, sizeof(T));
}

// The integer pairs and rectangles are read through ReadUInt32. A short read
// fills only part of the value, so the rest must come from the field as it was.
ResultCode ReadSignedThroughUInt32(vCStream& stream, int32_t& field) {
  uint32_t value = static_cast<uint32_t>(field);
  ResultCode code = stream.ReadUInt32(value);
  field = static_cast<int32_t>(value);
  return code;
}

}  // namespace

ResultCode vCStream::ReadUInt32(uint32_t& out) { return ReadRaw(&out, 4); }
ResultCode vCStream::ReadUInt8(uint8_t& out) { return ReadRaw(&out, 1); }
ResultCode vCStream::ReadUInt16(uint16_t& out) { return ReadRaw(&out, 2); }
ResultCode vCStream::ReadUInt64(uint64_t& out) { return ReadRaw(&out, 8); }
ResultCode vCStream::ReadInt8(int8_t& out) { return ReadRaw(&out, 1); }
ResultCode vCStream::ReadInt16(int16_t& out) { return ReadRaw(&out, 2); }
ResultCode vCStream::ReadInt32(int32_t& out) { return ReadRaw(&out, 4); }
ResultCode vCStream::ReadInt64(int64_t& out) { return ReadRaw(&out, 8); }
ResultCode vCStream::ReadFloat(float& out) { return ReadRaw(&out, 4); }
ResultCode vCStream::ReadDouble(double& out) { return ReadRaw(&out, 8); }
ResultCode vCStream::ReadLong(int32_t& out) { return ReadRaw(&out, 4); }
ResultCode vCStream::ReadULong(uint32_t& out) { return ReadRaw(&out, 4); }

#define TINTORA_BE_READ(Name, Type, Base) \
  ResultCode vCStream::Name(Type& out) {   \
    ResultCode code = Base(out);           \
    ReverseBytes(out);                     \
    return code;                           \
  }
TINTORA_BE_READ(ReadUInt16BE, uint16_t, ReadUInt16)
TINTORA_BE_READ(ReadUInt32BE, uint32_t, ReadUInt32)
TINTORA_BE_READ(ReadUInt64BE, uint64_t, ReadUInt64)
TINTORA_BE_READ(ReadInt16BE, int16_t, ReadInt16)
TINTORA_BE_READ(ReadInt32BE, int32_t, ReadInt32)
TINTORA_BE_READ(ReadInt64BE, int64_t, ReadInt64)
TINTORA_BE_READ(ReadFloatBE, float, ReadFloat)
TINTORA_BE_READ(ReadDoubleBE, double, ReadDouble)
#undef TINTORA_BE_READ

ResultCode vCStream::WriteUInt32(uint32_t value) { return WriteRaw(&value, 4); }
ResultCode vCStream::WriteUInt8(uint8_t value) { return WriteRaw(&value, 1); }
ResultCode vCStream::WriteUInt16(uint16_t value) { return WriteRaw(&value, 2); }
ResultCode vCStream::WriteUInt64(uint64_t value) { return WriteRaw(&value, 8); }
ResultCode vCStream::WriteInt8(int8_t value) { return WriteRaw(&value, 1); }
ResultCode vCStream::WriteInt16(int16_t value) { return WriteRaw(&value, 2); }
ResultCode vCStream::WriteInt32(int32_t value) { return WriteRaw(&value, 4); }
ResultCode vCStream::WriteInt64(int64_t value) { return WriteRaw(&value, 8); }
ResultCode vCStream::WriteFloat(float value) { return WriteRaw(&value, 4); }
ResultCode vCStream::WriteDouble(double value) { return WriteRaw(&value, 8); }
ResultCode vCStream::WriteLong(int32_t value) { return WriteRaw(&value, 4); }

ResultCode vCStream::WriteBOM() { return WriteInt16(static_cast<int16_t>(0xFEFF)); }

bool vCStream::ClampCopyRange(vCStream& source, int64_t& start, int64_t& count) {
  int64_t source_length = source.GetLength();
  if (source_length < 0) source_length = 0;
  if (start > source_length) start = source_length;
  if (start < 0) start = 0;
  if (count > source_length - start) count = source_length - start;
  return count > 0;
}

ResultCode vCStream::WriteBlock(const uint8_t* data, int64_t count) {
  while (count > 0) {
    int32_t piece = count > 0x40000000 ? 0x40000000 : static_cast<int32_t>(count);
    ResultCode code = WriteRaw(data, piece);
    if (code != kResultSuccess) return code;
    data += piece;
    count -= piece;
  }
  return kResultSuccess;
}

ResultCode vCStream::CopyInPieces(vCStream& source, int64_t start, int64_t count, uint8_t* buffer,
                                  int32_t buffer_size) {
  ResultCode code = source.Seek(start);
  if (code != kResultSuccess) return code;
  while (count > 0) {
    int32_t piece = count > buffer_size ? buffer_size : static_cast<int32_t>(count);
    int64_t before = source.GetPosition();
    code = source.ReadRaw(buffer, piece);
    if (code != kResultSuccess) return code;
    // A short read (the source shrank under us) delivers fewer bytes; the rest
    // of the buffer is stale and must not be written.
    int64_t moved = source.GetPosition() - before;
    if (moved <= 0) return kResultSuccess;
    if (moved < piece) piece = static_cast<int32_t>(moved);
    code = WriteRaw(buffer, piece);
    if (code != kResultSuccess) return code;
    count -= piece;
  }
  return kResultSuccess;
}

ResultCode vCStream::CopyFrom(vCStream& source, int64_t start, int64_t count) {
  // Writing into the stream being read would move its position or its block under the copy.
  if (&source == this) return kResultBadParameter;
  if (!ClampCopyRange(source, start, count)) return kResultSuccess;
  if (source.GetKind() == kStreamMemoryOwned) {
    const uint8_t* data = source.OwnedBlockData();
    if (data == nullptr) return kResultInvalidFile;
    return WriteBlock(data + start, count);
  }
  uint8_t buffer[1024];
  return CopyInPieces(source, start, count, buffer, static_cast<int32_t>(sizeof(buffer)));
}

ResultCode vCStream::ReadUInt32Pair(Point& out) {
  ResultCode code = ReadSignedThroughUInt32(*this, out.x);
  if (code != kResultSuccess) return code;
  return ReadSignedThroughUInt32(*this, out.y);
}

ResultCode vCStream::ReadFloatPair(Vec2& out) {
  ResultCode code = ReadFloat(out.x);
  if (code != kResultSuccess) return code;
  return ReadFloat(out.y);
}

ResultCode vCStream::ReadUInt32Triple(uint32_t out[3]) {
  for (int i = 0; i < 3; ++i) {
    ResultCode code = ReadUInt32(out[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStream::ReadFloat3(float out[3]) {
  for (int i = 0; i < 3; ++i) {
    ResultCode code = ReadFloat(out[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStream::ReadRect(Rect& out) {
  int32_t* fields[4] = {&out.top, &out.left, &out.bottom, &out.right};
  for (int32_t* field : fields) {
    ResultCode code = ReadSignedThroughUInt32(*this, *field);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStream::ReadFloatRect(RRect& out) {
  float* fields[4] = {&out.top, &out.left, &out.bottom, &out.right};
  for (float* field : fields) {
    ResultCode code = ReadFloat(*field);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStream::ReadFloatPairs(RRect& out) {
  Vec2 first{out.left, out.top};
  ResultCode code = ReadFloatPair(first);
  out.left = first.x;
  out.top = first.y;
  if (code != kResultSuccess) return code;
  Vec2 second{out.right, out.bottom};
  code = ReadFloatPair(second);
  out.right = second.x;
  out.bottom = second.y;
  return code;
}

ResultCode vCStream::WriteUInt32Pair(const Point& value) {
  ResultCode code = WriteUInt32(static_cast<uint32_t>(value.x));
  if (code != kResultSuccess) return code;
  return WriteUInt32(static_cast<uint32_t>(value.y));
}

ResultCode vCStream::WriteFloatPair(const Vec2& value) {
  ResultCode code = WriteFloat(value.x);
  if (code != kResultSuccess) return code;
  return WriteFloat(value.y);
}

ResultCode vCStream::WriteUInt32Triple(const uint32_t value[3]) {
  for (int i = 0; i < 3; ++i) {
    ResultCode code = WriteUInt32(value[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStream::WriteFloat3(const float value[3]) {
  for (int i = 0; i < 3; ++i) {
    ResultCode code = WriteFloat(value[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStream::WriteRect(const Rect& value) {
  const int32_t fields[4] = {value.top, value.left, value.bottom, value.right};
  for (int32_t field : fields) {
    ResultCode code = WriteUInt32(static_cast<uint32_t>(field));
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStream::WriteFloatRect(const RRect& value) {
  const float fields[4] = {value.top, value.left, value.bottom, value.right};
  for (float field : fields) {
    ResultCode code = WriteFloat(field);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStream::WriteFloatPairs(const RRect& value) {
  ResultCode code = WriteFloatPair(Vec2{value.left, value.top});
  if (code != kResultSuccess) return code;
  return WriteFloatPair(Vec2{value.right, value.bottom});
}

ResultCode vCStream::ReadFloatClamped(float& out, float minimum, float maximum) {
  ResultCode code = ReadFloat(out);
  if (code != kResultSuccess) return code;
  // A minimum above the maximum gives the maximum; NaN fails both tests and stays.
  if (minimum > out) out = minimum;
  if (out >= maximum) out = maximum;
  return kResultSuccess;
}

ResultCode vCStream::ReadFloatUnit(float& out) {
  ResultCode code = ReadFloat(out);
  if (code != kResultSuccess) return code;
  if (out <= 0.0f) {
    out = 0.0f;
  } else if (out >= 1.0f) {
    out = 1.0f;
  }
  return kResultSuccess;
}

ResultCode vCStream::ReadUInt32Clamped(uint32_t& out, uint32_t minimum, uint32_t maximum) {
  ResultCode code = ReadUInt32(out);
  if (code != kResultSuccess) return code;
  uint32_t offset = out - minimum;
  if (offset > maximum - minimum) out = static_cast<int32_t>(offset) < 0 ? minimum : maximum;
  return kResultSuccess;
}

ResultCode vCStream::ReadBool(int32_t& out) {
  uint32_t value = static_cast<uint32_t>(out);
  ResultCode code = ReadULong(value);
  out = static_cast<int32_t>(value);
  if (code == kResultSuccess && out != 0) out = 1;
  return code;
}

void vCStream::SetTextMode(int32_t flag) { text_mode_ = flag; }
