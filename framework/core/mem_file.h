#pragma once
// vCMemFile: the stream over a byte block in memory, where records are built or
// parsed before they go to or come from a file. The block is either owned by the
// stream (kind 2) or lent by another object that keeps it alive longer (kind 0).
//
// The length is the number of valid bytes; the block is larger by a margin so
// that small writes do not reallocate each time: a block that must grow becomes
// the needed length plus 2,048 bytes. An owner may shrink a lent block behind
// the stream's back, so the stream cuts its length down to the block's size
// before it reads, writes, seeks or edits.
//
// Text lines: every line written ends with a NUL (a zero unit, or a zero byte
// in 8-bit text mode); ReadLine returns a line with one trailing LF, ReadString
// and ReadLine8 read up to a NUL.
#include <cstdint>

#include "framework/core/mem_block.h"
#include "framework/core/stream.h"

class vCMemFile : public vCStream {
 public:
  static constexpr int32_t kGrowthMargin = 2048;

  // An owned block of 2,048 bytes (without data when that allocation fails).
  vCMemFile();
  // Over the caller's block, which stays the caller's; the length is its size.
  explicit vCMemFile(CMemBlock* block);
  ~vCMemFile() override;
  vCMemFile(const vCMemFile&) = delete;
  vCMemFile& operator=(const vCMemFile&) = delete;

  ResultCode ReadLine8(vCString& out) override;
  ResultCode ReadString(vCString& out) override;
  ResultCode ReadLine(vCString& out) override;
  ResultCode ReadRaw(void* buffer, int32_t count) override;
  ResultCode WriteLine8(const vCString& text, int32_t add_line_end) override;
  ResultCode WriteTextLine(const vCString& text, int32_t add_line_end) override;
  ResultCode WriteRaw(const void* data, int32_t count) override;
  ResultCode Rewind() override;
  ResultCode SeekToEnd() override;
  int64_t GetPosition() override { return position_; }
  ResultCode GetPosition64(int64_t& out) override;
  ResultCode GetPosition32(uint32_t& out) override;
  // Beyond the length the stream is extended first (the new bytes are not cleared).
  ResultCode Seek(int64_t position) override;
  // Sizes the block to length + 1 when that fits in the old size + 1, else to
  // length + 2,048, and clears the bytes from the old length on.
  ResultCode SetLength(int64_t length) override;
  int32_t IsAtEnd() override;
  int64_t GetLength() override { return length_; }
  ResultCode RemoveRange(int64_t position, int64_t count) override;
  ResultCode InsertAt(int64_t position, const void* data, int64_t count) override;
  ResultCode ReplaceRange(int64_t position, int64_t old_count, const void* data, int64_t new_count) override;
  const uint8_t* OwnedBlockData() const override;
  // Only an owned block: a lent one may be shrunk behind the stream's back.
  uint8_t* BytesInPlace(int64_t position, int64_t count) override;

  virtual int64_t GetSize() { return length_; }
  // Grows the length by count bytes without moving the position or clearing
  // them; the block grows to the new length plus 2,048 when it is too small.
  // 6 for a negative count, 5 when the block cannot grow.
  virtual ResultCode Extend(int64_t count);
  // Empties the target and gives it this stream's bytes: with from_position
  // those from the position on, else those from the start; count -1 means all
  // of them. The target is then positioned where this stream is (extending it
  // when needed); this stream's position does not move.
  virtual ResultCode CopyTo(vCMemFile& target, int32_t from_position, int64_t count);
  // ReadRaw that reports in count how far the position moved (0 when the read
  // failed); always answers 0.
  virtual ResultCode ReadCounted(void* buffer, int32_t n, int32_t& count);

  bool HasData() const { return block_ != nullptr && block_->data != nullptr; }
  CMemBlock* GetBlock() const { return block_; }
  // Empties the stream; the block goes back to 2,048 bytes.
  void Reset();
  // Makes this stream an owning copy of the other's bytes, positioned at 0.
  // 24 when the block object cannot be made, 5 when its bytes cannot.
  ResultCode CopyMemFile(const vCMemFile& other);

 private:
  // Cuts the length down to the block's size when the block shrank.
  void BringLengthIntoLine();

  int64_t length_ = 0;
  int64_t position_ = 0;
  int32_t owns_block_ = 0;
  CMemBlock* block_ = nullptr;
};
