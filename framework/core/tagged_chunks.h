#pragma once
// Tagged chunks: the unit of every binary record file and record store of the
// program (painting files, settings, presets, packages, toolboxes, gradients,
// stickers, and the records of layers, effects, guides, noise, light...).
//
// A chunk is, in the machine's byte order:
//   tag            4 bytes  chosen by the format; a four-character code has its
//                           first character in the most significant byte
//   payload size   8 bytes
//   payload        payload size bytes
// so it takes 12 + payload size bytes and the next chunk follows at once. A
// chunk list is a run of chunks of known total size; it may be framed by a
// 12-byte header of its own (a tag and the list size) right before its first
// chunk.
//
// Classes that read their own records take vCPersistencyUtils as an extra base
// and override ReadChunk, the handler of one chunk; ReadChunks walks a list and
// hands every chunk to it. The writers put one chunk of a given payload type on
// any stream.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCStream;

// The bytes a chunk header takes in front of its payload.
inline constexpr int64_t kChunkHeaderSize = 12;

class vCPersistencyUtils {
 public:
  // Walks a chunk list from the stream's position. A list size of 0 or less
  // means the list is framed: its header is read first and gives the size.
  //
  // Each chunk goes to ReadChunk with the stream at its first payload byte;
  // whatever the handler read (or failed at), the next chunk is taken exactly
  // 12 + payload size after the start of this one, so unknown tags are skipped
  // and a failing handler does not stop the list. After a complete list the
  // stream is at the list's end.
  //
  // The sizes come from outside data and are checked before they are trusted:
  // 16 for a list below 20 bytes or reaching past the end of the stream, and for
  // a chunk that does not fit in what is left of the list (the stream is then
  // put at the list's end first). No seek ever goes past the list, so a bad size
  // can neither loop nor extend the stream. 6 for a null stream; read and seek
  // failures are passed on.
  virtual ResultCode ReadChunks(vCStream* stream, int64_t list_size);
  // The handler of one chunk; payload_size is never more than what is left of
  // the list. This version ignores the chunk and answers 0.
  virtual ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size);

 protected:
  vCPersistencyUtils() = default;
  vCPersistencyUtils(const vCPersistencyUtils&) = default;
  vCPersistencyUtils& operator=(const vCPersistencyUtils&) = default;
  // Never destroyed through the mix-in: its users are destroyed through their
  // own class tree.
  ~vCPersistencyUtils() = default;
};

// The writers. Each writes the tag and the payload size, then the payload, and
// leaves the stream just past the chunk. 6 for a null stream, before anything
// is written; otherwise the code of the first write that fails, which may leave
// a partial chunk behind.

// count raw bytes; 6 also for null data or a negative count.
ResultCode WriteChunkBytes(vCStream* stream, uint32_t tag, const void* data, int32_t count);
ResultCode WriteChunkInt32(vCStream* stream, uint32_t tag, int32_t value);
ResultCode WriteChunkUInt32(vCStream* stream, uint32_t tag, uint32_t value);
ResultCode WriteChunkFloat(vCStream* stream, uint32_t tag, float value);
ResultCode WriteChunkUInt32Pair(vCStream* stream, uint32_t tag, uint32_t first, uint32_t second);
ResultCode WriteChunkFloatPair(vCStream* stream, uint32_t tag, float first, float second);
ResultCode WriteChunkFloat3(vCStream* stream, uint32_t tag, float first, float second, float third);
ResultCode WriteChunkFloat4(vCStream* stream, uint32_t tag, float first, float second, float third, float fourth);
ResultCode WriteChunkUInt64(vCStream* stream, uint32_t tag, uint64_t value);
ResultCode WriteChunkInt64(vCStream* stream, uint32_t tag, int64_t value);
// One text line: the text, CR LF and, on a memory stream, the NUL that memory
// streams put after every line; UTF-16, or ANSI bytes in the stream's 8-bit
// text mode. The declared size is exactly the bytes written, whatever the
// text's ANSI form takes (8-bit text ends at a NUL character the text may
// hold). A reader takes the line with ReadLine, drops the LF a memory stream
// adds, and relies on the chunk list to reach the next chunk.
ResultCode WriteChunkString(vCStream* stream, uint32_t tag, vCString text);

// The text of a chunk written by WriteChunkString (UTF-16), from the
// stream's position: at most payload_size bytes and never more than the
// stream holds, up to a NUL, trimmed of tabs, blanks, CR and LF at both ends.
// The position is left wherever the read ended. 6 for a null stream or a
// negative size, else the read's code.
ResultCode ReadChunkStringPayload(vCStream* stream, int64_t payload_size, vCString& out);

// ---- chunks that hold chunks ----

// Starts a chunk whose size is not known yet: the tag and a size of 0, with
// *start the chunk's first byte. 6 for a null stream.
ResultCode BeginChunk(vCStream* stream, uint32_t tag, int64_t* start);
// Writes the size of the chunk begun at start, which ends at the stream's
// position, and comes back to that end.
ResultCode EndChunk(vCStream* stream, int64_t start);

// Reads the header of a record chunk that must carry the given tag: *size is
// its payload size, or 0 when there is nothing to read (an empty payload, or
// the stream ends after the header). 6 for a null stream or another tag, 16
// for a size no stream can hold, and the read failures.
ResultCode ReadRecordHeader(vCStream* stream, uint32_t tag, int64_t* size);

// The bookkeeping of a record's chunk handler that stops at the first bad
// field: Need fails (16) when the payload is shorter than a field, Keep takes
// a read's result; both answer whether the field may be used. Once the
// record's error is set, every later field is passed over.
class ChunkFieldCheck {
 public:
  ChunkFieldCheck(ResultCode* error, int64_t payload_size) : error_(error), payload_size_(payload_size) {}
  bool Need(int64_t bytes) {
    if (payload_size_ < bytes) *error_ = kResultFileReadWriteError;
    return *error_ == kResultSuccess;
  }
  bool Keep(ResultCode code) {
    *error_ = code;
    return code == kResultSuccess;
  }

 private:
  ResultCode* error_;
  int64_t payload_size_;
};
