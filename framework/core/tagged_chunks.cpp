/*
 * Reads and writes lists of chunks, each a 4-byte tag, an 8-byte payload size that leaves the
 * header out, and the payload. ReadChunks walks such a list and hands each payload to ReadChunk,
 * then moves on by the declared size, whatever the handler read. The writers with a known payload
 * put the right size in the header at once; for a payload of unknown length, BeginChunk writes a
 * zero size and EndChunk fills it in afterwards. A declared size must match the bytes that follow
 * exactly, or a reader loses its place. A failed write leaves the part of the chunk already
 * written in the stream.
 */
#include "framework/core/tagged_chunks.h"

#include "framework/core/memory_hooks.h"
#include "framework/core/stream.h"

namespace {

// The smallest list worth walking: one header and an 8-byte payload.
constexpr int64_t kMinimumListSize = 20;

ResultCode WriteHeader(vCStream& stream, uint32_t tag, uint64_t payload_size) {
  ResultCode code = stream.WriteUInt32(tag);
  if (code != kResultSuccess) return code;
  return stream.WriteUInt64(payload_size);
}

// Every kind other than a disk file counts as memory. It matters for sizes, because text lines on
// such streams are followed by a terminating zero.
bool IsMemoryStream(const vCStream& stream) { return stream.GetKind() != kStreamDiskFile; }

// 8-bit text chunks are written here rather than through the stream's line
// writer, so that the size in the header is worked out from the very bytes
// that follow it.
ResultCode WriteNarrowLineChunk(vCStream& stream, uint32_t tag, const vCString& text) {
  // Stays 0 for an empty text, whose payload is then just the line end.
  int32_t narrow_length = 0;
  char* bytes = nullptr;
  if (!text.IsEmpty()) {
    bytes = text.ToNarrowAlloc(&narrow_length);
    if (bytes == nullptr) return kResultOutOfMemory;
    // Readers of 8-bit lines stop at a zero byte, and so does the line itself.
    for (int32_t i = 0; i < narrow_length; ++i) {
      if (bytes[i] == 0) {
        narrow_length = i;
        break;
      }
    }
  }
  const bool memory = IsMemoryStream(stream);
  // The text, CR LF and, in memory, one zero byte: "abc" gives 5 on a disk stream and 6 on a
  // memory stream.
  const uint64_t payload_size = static_cast<uint64_t>(narrow_length) + 2 + (memory ? 1 : 0);
  ResultCode code = WriteHeader(stream, tag, payload_size);
  if (code == kResultSuccess && narrow_length > 0) code = stream.WriteRaw(bytes, narrow_length);
  // Freed before the code is looked at, so a failed write does not leak the buffer.
  MemFree(bytes);
  if (code != kResultSuccess) return code;
  code = stream.WriteRaw("\r\n", 2);
  if (code != kResultSuccess) return code;
  if (memory) return stream.WriteInt8(0);
  return kResultSuccess;
}

}  // namespace

// A positive list_size is the length of the list from the current position; zero or less means
// that the list carries its own header, which is read first. On success the stream stands just
// behind the list.
ResultCode vCPersistencyUtils::ReadChunks(vCStream* stream, int64_t list_size) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = kResultSuccess;
  if (list_size <= 0) {
    // Read only to get to the size behind it; any tag is accepted.
    int32_t frame_tag = 0;
    uint64_t framed_size = 0;
    code = stream->ReadInt32(frame_tag);
    if (code != kResultSuccess) return code;
    code = stream->ReadUInt64(framed_size);
    if (code != kResultSuccess) return code;
    // A size beyond the signed range reads as negative and is refused below.
    list_size = static_cast<int64_t>(framed_size);
  }

  int64_t start = 0;
  // Taken after the optional header, so all offsets below count from the first chunk.
  code = stream->GetPosition64(start);
  if (code != kResultSuccess) return code;
  const int64_t available = stream->GetLength() - start;
  // A list that claims more than the stream holds is refused before any handler has run. An empty
  // list is below the minimum and fails as well.
  if (list_size < kMinimumListSize || list_size > available) return kResultFileReadWriteError;

  int64_t offset = 0;  // from start to the chunk at hand; never beyond list_size
  for (;;) {
    int32_t tag = 0;
    uint64_t payload_size = 0;
    code = stream->ReadInt32(tag);
    if (code != kResultSuccess) return code;
    code = stream->ReadUInt64(payload_size);
    if (code != kResultSuccess) return code;

    // Compared unsigned, so that no size can wrap the offset round; a header cut
    // short by the end of the list fails here too.
    const uint64_t room = static_cast<uint64_t>(list_size - offset);
    // The first test protects the second: with only 5 bytes of room, subtracting the header size
    // unsigned would wrap to a huge number and let any payload pass. With 40 bytes of room the
    // largest payload accepted is 28.
    if (room < static_cast<uint64_t>(kChunkHeaderSize) ||
        payload_size > room - static_cast<uint64_t>(kChunkHeaderSize)) {
      // Even with a bad chunk the stream is moved behind the list, so the caller can carry on with
      // what follows; the answer is still a failure.
      code = stream->Seek(start + list_size);
      return code != kResultSuccess ? code : kResultFileReadWriteError;
    }

    // A failing handler does not stop the list: each class decides for itself
    // what a bad chunk means.
    ReadChunk(stream, tag, static_cast<int64_t>(payload_size));

    // The cast cannot overflow, as the payload was just checked against the room left in the list.
    offset += kChunkHeaderSize + static_cast<int64_t>(payload_size);
    // Sets the position from the sizes alone, so a handler may read too little, too much or
    // nothing.
    code = stream->Seek(start + offset);
    // The walk ends when the sizes fill the list exactly. Payloads of 8 and 4 bytes bring the
    // offset to 20 and then 36, which ends a list of 36.
    if (code != kResultSuccess || offset >= list_size) return code;
  }
}

// Accepts every chunk without reading it; ReadChunks then skips the payload by its size.
ResultCode vCPersistencyUtils::ReadChunk(vCStream*, int32_t, int64_t) { return kResultSuccess; }

// A count of 0 is allowed with a non-null pointer and gives a chunk without payload.
ResultCode WriteChunkBytes(vCStream* stream, uint32_t tag, const void* data, int32_t count) {
  // A negative count would declare a size of nearly 2^64 bytes over no payload.
  if (stream == nullptr || data == nullptr || count < 0) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, static_cast<uint64_t>(count));
  if (code != kResultSuccess) return code;
  return stream->WriteRaw(data, count);
}

// The cast keeps the bit pattern, so -1 is stored as FF FF FF FF and reads back as -1 when taken
// as signed.
ResultCode WriteChunkInt32(vCStream* stream, uint32_t tag, int32_t value) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 4);
  if (code != kResultSuccess) return code;
  return stream->WriteUInt32(static_cast<uint32_t>(value));
}

ResultCode WriteChunkUInt32(vCStream* stream, uint32_t tag, uint32_t value) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 4);
  if (code != kResultSuccess) return code;
  return stream->WriteInt32(static_cast<int32_t>(value));
}

ResultCode WriteChunkFloat(vCStream* stream, uint32_t tag, float value) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 4);
  if (code != kResultSuccess) return code;
  return stream->WriteFloat(value);
}

// Both values share one chunk, so the size is 8. The first failure skips the remaining writes and
// is the code returned; the other writers of several values work the same way.
ResultCode WriteChunkUInt32Pair(vCStream* stream, uint32_t tag, uint32_t first, uint32_t second) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 8);
  if (code == kResultSuccess) code = stream->WriteUInt32(first);
  if (code == kResultSuccess) code = stream->WriteUInt32(second);
  return code;
}

ResultCode WriteChunkFloatPair(vCStream* stream, uint32_t tag, float first, float second) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 8);
  if (code == kResultSuccess) code = stream->WriteFloat(first);
  if (code == kResultSuccess) code = stream->WriteFloat(second);
  return code;
}

ResultCode WriteChunkFloat3(vCStream* stream, uint32_t tag, float first, float second, float third) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 12);
  if (code == kResultSuccess) code = stream->WriteFloat(first);
  if (code == kResultSuccess) code = stream->WriteFloat(second);
  if (code == kResultSuccess) code = stream->WriteFloat(third);
  return code;
}

ResultCode WriteChunkFloat4(vCStream* stream, uint32_t tag, float first, float second, float third, float fourth) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 16);
  if (code == kResultSuccess) code = stream->WriteFloat(first);
  if (code == kResultSuccess) code = stream->WriteFloat(second);
  if (code == kResultSuccess) code = stream->WriteFloat(third);
  if (code == kResultSuccess) code = stream->WriteFloat(fourth);
  return code;
}

ResultCode WriteChunkUInt64(vCStream* stream, uint32_t tag, uint64_t value) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 8);
  if (code != kResultSuccess) return code;
  return stream->WriteUInt64(value);
}

ResultCode WriteChunkInt64(vCStream* stream, uint32_t tag, int64_t value) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteHeader(*stream, tag, 8);
  if (code != kResultSuccess) return code;
  return stream->WriteInt64(value);
}

// The stream's text mode picks the form: 8-bit bytes when it is not 0, otherwise UTF-16 units. The
// size is worked out before the line is written, so it must agree with what WriteTextLine puts
// out.
ResultCode WriteChunkString(vCStream* stream, uint32_t tag, vCString text) {
  if (stream == nullptr) return kResultBadParameter;
  if (stream->GetTextMode() != 0) return WriteNarrowLineChunk(*stream, tag, text);
  // The text's units, CR LF and, on a memory stream, the NUL unit after the line.
  const uint64_t units = static_cast<uint64_t>(text.GetLength()) + 2 + (IsMemoryStream(*stream) ? 1 : 0);
  // Units become bytes here: "abc" has 6 units, or 12 bytes, in memory and 5 units, or 10 bytes,
  // on disk.
  ResultCode code = WriteHeader(*stream, tag, 2 * units);
  if (code != kResultSuccess) return code;
  return stream->WriteTextLine(text, 1);
}

// Hands the position of the tag back through start, which the caller keeps for EndChunk. As
// nothing is stored here, chunks can be nested if the inner one is ended first.
ResultCode BeginChunk(vCStream* stream, uint32_t tag, int64_t* start) {
  if (stream == nullptr) return kResultBadParameter;
  *start = stream->GetPosition();
  const ResultCode code = stream->WriteUInt32(tag);
  if (code != kResultSuccess) return code;
  return stream->WriteUInt64(0);
}

// Must be called with the stream at the end of the payload, since the current position is taken as
// the chunk's end.
ResultCode EndChunk(vCStream* stream, int64_t start) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t end = stream->GetPosition();
  // Skips the 4-byte tag to reach the size field.
  ResultCode code = stream->Seek(start + 4);
  if (code != kResultSuccess) return code;
  // With start 100 and end 132 the size becomes 20, the 12 header bytes being left out.
  code = stream->WriteUInt64(static_cast<uint64_t>(end - start - kChunkHeaderSize));
  if (code != kResultSuccess) return code;
  // Goes back to the end, so that the next write follows the chunk instead of overwriting its
  // payload.
  return stream->Seek(end);
}

// Expects one particular tag. The size is zeroed first, so every failure leaves 0 in it. After a
// wrong tag the stream stays behind those 4 bytes and is not moved back.
ResultCode ReadRecordHeader(vCStream* stream, uint32_t tag, int64_t* size) {
  *size = 0;
  if (stream == nullptr) return kResultBadParameter;
  uint32_t found = 0;
  ResultCode code = stream->ReadUInt32(found);
  if (code != kResultSuccess) return code;
  if (found != tag) return kResultBadParameter;
  uint64_t payload = 0;
  if ((code = stream->ReadUInt64(payload)) != kResultSuccess) return code;
  // A header with nothing behind it counts as an empty record, whatever size it declares.
  if (stream->IsAtEnd() || payload == 0) return kResultSuccess;
  if (payload > static_cast<uint64_t>(INT64_MAX)) return kResultFileReadWriteError;
  *size = static_cast<int64_t>(payload);
  return kResultSuccess;
}

// Takes the payload as UTF-16 units regardless of the stream's text mode. The output is emptied
// first, so it is empty after any failure.
ResultCode ReadChunkStringPayload(vCStream* stream, int64_t payload_size, vCString& out) {
  out = vCString();
  if (stream == nullptr || payload_size < 0) return kResultBadParameter;
  // The smaller of payload and remainder is used, rounded down to an even count: a payload of 11
  // with 8 bytes left reads 8, and a payload of 7 reads 6. A position beyond the end counts as
  // nothing left.
  const int64_t left = stream->GetLength() - stream->GetPosition();
  // Whole units only; a size from outside never reads past the stream.
  const int64_t bytes = (payload_size < left ? payload_size : (left > 0 ? left : 0)) & ~int64_t{1};
  if (bytes == 0) return kResultSuccess;
  // The largest even count that fits the signed 32-bit length of ReadRaw. The buffer size below,
  // one unit more, then still fits 32 bits unsigned.
  if (bytes > 0x7FFFFFFE) return kResultFileReadWriteError;
  const int32_t units = static_cast<int32_t>(bytes / 2);
  auto* buffer = static_cast<char16_t*>(MemAlloc(static_cast<uint32_t>(units + 1) * 2u));
  if (buffer == nullptr) return kResultOutOfMemory;
  const ResultCode code = stream->ReadRaw(buffer, static_cast<int32_t>(bytes));
  if (code == kResultSuccess) {
    // AssignWide gets no length, so the text needs this terminator.
    buffer[units] = u'\0';
    out.AssignWide(buffer);
    // Removes the line end that WriteChunkString adds. Blanks and tabs are in the set too, so
    // those next to it are lost as well.
    out.TrimSet(vCString(u"\t \n\r"));
  }
  MemFree(buffer);
  return code;
}
