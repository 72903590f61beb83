#pragma once
// The one byte-stream abstraction: record files, settings, resources, string
// files, scripts, paintings, PSD files, codecs and undo buffers all go through
// it. The memory stream (vCMemFile) and the disk file stream (vCFile) implement
// the storage operations; the base implements everything that can be built on
// them (big-endian, composite and clamped reads, composite writes, the
// byte-order mark, the text-mode switch).
//
// Typed values are stored least significant byte first. Positions, lengths and
// range counts are 64-bit; raw read and write counts are 32-bit.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class vCString;

enum StreamKind : int32_t {
  kStreamMemoryLent = 0,   // memory stream over a block another object owns
  kStreamDiskFile = 1,
  kStreamMemoryOwned = 2,  // memory stream that owns its block
};

class vCStream : public vCBaseObject {
 public:
  virtual ~vCStream() = default;

  // Typed reads. Each width shares one routine (ReadRaw of the width), so e.g.
  // ReadInt32, ReadUInt32, ReadFloat, ReadLong and ReadULong differ only in type.
  virtual ResultCode ReadUInt32(uint32_t& out);
  virtual ResultCode ReadUInt8(uint8_t& out);
  virtual ResultCode ReadUInt16(uint16_t& out);
  virtual ResultCode ReadUInt64(uint64_t& out);
  virtual ResultCode ReadInt8(int8_t& out);
  virtual ResultCode ReadInt16(int16_t& out);
  virtual ResultCode ReadInt32(int32_t& out);
  virtual ResultCode ReadInt64(int64_t& out);
  virtual ResultCode ReadFloat(float& out);
  virtual ResultCode ReadDouble(double& out);
  virtual ResultCode ReadLong(int32_t& out);
  virtual ResultCode ReadULong(uint32_t& out);
  virtual ResultCode ReadLine8(vCString& out) = 0;
  virtual ResultCode ReadString(vCString& out) = 0;
  virtual ResultCode ReadLine(vCString& out) = 0;
  virtual ResultCode ReadRaw(void* buffer, int32_t count) = 0;

  // Big-endian reads: the machine-order read, then the bytes reversed (whatever
  // the read answered).
  virtual ResultCode ReadUInt16BE(uint16_t& out);
  virtual ResultCode ReadUInt32BE(uint32_t& out);
  virtual ResultCode ReadUInt64BE(uint64_t& out);
  virtual ResultCode ReadInt16BE(int16_t& out);
  virtual ResultCode ReadInt32BE(int32_t& out);
  virtual ResultCode ReadInt64BE(int64_t& out);
  virtual ResultCode ReadFloatBE(float& out);
  virtual ResultCode ReadDoubleBE(double& out);

  virtual ResultCode WriteUInt32(uint32_t value);
  virtual ResultCode WriteUInt8(uint8_t value);
  virtual ResultCode WriteUInt16(uint16_t value);
  virtual ResultCode WriteUInt64(uint64_t value);
  virtual ResultCode WriteInt8(int8_t value);
  virtual ResultCode WriteInt16(int16_t value);
  virtual ResultCode WriteInt32(int32_t value);
  virtual ResultCode WriteInt64(int64_t value);
  virtual ResultCode WriteFloat(float value);
  virtual ResultCode WriteDouble(double value);
  virtual ResultCode WriteLong(int32_t value);
  virtual ResultCode WriteLine8(const vCString& text, int32_t add_line_end) = 0;
  virtual ResultCode WriteTextLine(const vCString& text, int32_t add_line_end) = 0;
  virtual ResultCode WriteRaw(const void* data, int32_t count) = 0;
  // The UTF-16 byte-order mark: the bytes FF FE.
  virtual ResultCode WriteBOM();
  // Writes count bytes of the source from start at this stream's position. Start
  // and count are cut to what the source holds; a source that owns its memory
  // block is written from the block directly, any other is positioned at start
  // and read in pieces of 1,024 bytes. The first failing read or write ends the
  // copy with its code.
  virtual ResultCode CopyFrom(vCStream& source, int64_t start, int64_t count);

  // Composite reads and writes go element by element and stop at the first
  // element that fails. Rectangles are stored top, left, bottom, right.
  virtual ResultCode ReadUInt32Pair(Point& out);
  virtual ResultCode ReadFloatPair(Vec2& out);
  virtual ResultCode ReadUInt32Triple(uint32_t out[3]);
  virtual ResultCode ReadFloat3(float out[3]);
  virtual ResultCode ReadRect(Rect& out);
  virtual ResultCode ReadFloatRect(RRect& out);
  virtual ResultCode ReadFloatPairs(RRect& out);  // left, top, right, bottom: field order
  virtual ResultCode WriteUInt32Pair(const Point& value);
  virtual ResultCode WriteFloatPair(const Vec2& value);
  virtual ResultCode WriteUInt32Triple(const uint32_t value[3]);
  virtual ResultCode WriteFloat3(const float value[3]);
  virtual ResultCode WriteRect(const Rect& value);
  virtual ResultCode WriteFloatRect(const RRect& value);
  virtual ResultCode WriteFloatPairs(const RRect& value);

  // Clamped reads: on a failed read the value stays as the read left it.
  virtual ResultCode ReadFloatClamped(float& out, float minimum, float maximum);
  virtual ResultCode ReadFloatUnit(float& out);
  virtual ResultCode ReadUInt32Clamped(uint32_t& out, uint32_t minimum, uint32_t maximum);
  virtual ResultCode ReadBool(int32_t& out);  // any non-zero value reads as 1

  virtual ResultCode Rewind() = 0;
  virtual ResultCode SeekToEnd() = 0;
  virtual int64_t GetPosition() = 0;
  virtual ResultCode GetPosition64(int64_t& out) = 0;
  virtual ResultCode GetPosition32(uint32_t& out) = 0;  // the low 32 bits
  virtual ResultCode Seek(int64_t position) = 0;
  // Sets the length and moves the position to the new end.
  virtual ResultCode SetLength(int64_t length) = 0;
  virtual int32_t IsAtEnd() = 0;  // 1 at or past the end, or without storage
  virtual int64_t GetLength() = 0;
  virtual void SetTextMode(int32_t flag);
  virtual ResultCode RemoveRange(int64_t position, int64_t count) = 0;
  virtual ResultCode InsertAt(int64_t position, const void* data, int64_t count) = 0;
  virtual ResultCode ReplaceRange(int64_t position, int64_t old_count, const void* data, int64_t new_count) = 0;

  StreamKind GetKind() const { return kind_; }
  int32_t GetByteSwap() const { return byte_swap_; }
  void SetByteSwap(int32_t flag) { byte_swap_ = flag; }
  int32_t GetTextMode() const { return text_mode_; }

  // The bytes of an owned memory block, for CopyFrom's direct path; streams that
  // do not own a block answer null.
  virtual const uint8_t* OwnedBlockData() const { return nullptr; }
  // The stream's own bytes at [position, position + count), the length
  // extended first to cover them (the new bytes not cleared), for a writer
  // that fills them in place rather than through a buffer of its own; the
  // position does not move. Null where the stream keeps no bytes in memory
  // of its own, the range is negative, or the stream cannot grow.
  virtual uint8_t* BytesInPlace(int64_t, int64_t) { return nullptr; }

 protected:
  explicit vCStream(StreamKind kind) : kind_(kind) {}

  // The pieces of CopyFrom, for streams that copy with other buffers. Cuts start
  // to the source's length and count to what the source holds after start;
  // answers false when nothing is left to copy.
  static bool ClampCopyRange(vCStream& source, int64_t& start, int64_t& count);
  // Positions the source at start and copies count bytes through the buffer,
  // each piece read with the source's ReadRaw and written with WriteRaw. Only
  // the bytes the read delivered are written; a source that runs dry ends the
  // copy with 0.
  ResultCode CopyInPieces(vCStream& source, int64_t start, int64_t count, uint8_t* buffer, int32_t buffer_size);
  // Writes count bytes of a block in WriteRaw-sized pieces.
  ResultCode WriteBlock(const uint8_t* data, int64_t count);

  StreamKind kind_;
  int32_t byte_swap_ = 0;  // 1 once a text reader met a byte-order mark of the other byte order
  int32_t text_mode_ = 0;  // when set, the text operations use their 8-bit forms
};
