/*
 * Keeps a byte stream in one resizable memory block, tracked by a length of valid bytes and a
 * position. Reads stop at the length; writes and seeks beyond it go through Extend, which enlarges
 * the block with a spare margin. The range edits shift bytes inside the block and resize it
 * through SetLength, which leaves the position at the end, so inserting and replacing set the
 * position once more. A resize may move the bytes, so a data pointer taken before it must not be
 * used after it.
 */
#include "framework/core/mem_file.h"

#include <cstring>
#include <new>

#include "framework/core/memory_hooks.h"
#include "framework/core/text_lines.h"
#include "framework/core/wide_string.h"

namespace {

// The object itself comes from MemAlloc and is built in place, so it must go back through
// DeleteBlock. It holds no data yet; null means the allocation failed.
CMemBlock* NewBlock() {
  void* memory = MemAlloc(sizeof(CMemBlock));
  return memory != nullptr ? new (memory) CMemBlock() : nullptr;
}

// The destructor releases the data first, then MemFree gives back the object that held the pointer
// to it.
void DeleteBlock(CMemBlock* block) {
  block->~CMemBlock();
  MemFree(block);
}

// Block sizes are 32-bit; anything larger is simply more memory than there is.
bool ResizeBlock(CMemBlock& block, int64_t size) {
  // Tested before the cast: a size of 2^32 + 16 would otherwise wrap to 16 and shrink the block.
  if (size < 0 || size > INT32_MAX) return false;
  return block.SetSize(static_cast<int32_t>(size), 0);
}

}  // namespace

vCMemFile::vCMemFile() : vCStream(kStreamMemoryOwned), owns_block_(1), block_(NewBlock()) {
  // When this fails the block stays without data, and a later Extend tries to allocate again.
  if (block_ != nullptr) block_->SetSize(kGrowthMargin, 0);
}

// owns_block_ keeps its default of 0, so the destructor leaves the caller's block alone.
vCMemFile::vCMemFile(CMemBlock* block) : vCStream(kStreamMemoryLent), block_(block) {
  length_ = block != nullptr ? block->size : 0;
}

vCMemFile::~vCMemFile() {
  if (owns_block_ != 0 && block_ != nullptr) DeleteBlock(block_);
  block_ = nullptr;
}

// Only the length is cut. The position may then lie past it, which IsAtEnd treats as the end.
void vCMemFile::BringLengthIntoLine() {
  if (block_ == nullptr) return;
  if (length_ > block_->size) length_ = block_->size;
}

const uint8_t* vCMemFile::OwnedBlockData() const {
  return GetKind() == kStreamMemoryOwned && block_ != nullptr ? block_->data : nullptr;
}

uint8_t* vCMemFile::BytesInPlace(int64_t position, int64_t count) {
  if (GetKind() != kStreamMemoryOwned || !HasData() || position < 0 || count < 0) return nullptr;
  BringLengthIntoLine();
  // Comparing against the difference keeps position + count from overflowing: position INT32_MAX
  // with count 2 is refused here, before anything grows.
  if (position > INT32_MAX - count) return nullptr;  // more than any block holds
  if (position + count > length_ && Extend(position + count - length_) != kResultSuccess) return nullptr;
  // Reads the data pointer only now, because Extend may have moved it. The pointer handed out goes
  // stale in the same way at the next resize.
  return HasData() ? block_->data + position : nullptr;
}

// ---- raw reads and writes ----

ResultCode vCMemFile::ReadRaw(void* buffer, int32_t count) {
  if (!HasData()) return kResultInvalidFile;
  // Asking for nothing succeeds even at the end, so this test has to come before IsAtEnd.
  if (count <= 0) return kResultSuccess;
  BringLengthIntoLine();
  if (IsAtEnd()) return kResultFileReadWriteError;
  int64_t n = count;
  // A short read still succeeds: with length 6 and position 4, a request for 4 bytes copies 2 and
  // leaves the rest of the buffer untouched.
  if (n > length_ - position_) n = length_ - position_;
  std::memcpy(buffer, block_->data + position_, static_cast<size_t>(n));
  position_ += n;
  return kResultSuccess;
}

// The source must lie outside this stream's block, since Extend may move the block before the
// bytes are copied.
ResultCode vCMemFile::WriteRaw(const void* data, int32_t count) {
  if (count <= 0) return kResultSuccess;
  // A block shrunk by its owner must not be written past its end.
  BringLengthIntoLine();
  // Only the part beyond the length is added: position 18, length 20 and count 4 extend by 2. On
  // failure neither position nor contents change.
  if (position_ + count > length_) {
    ResultCode code = Extend(position_ + count - length_);
    if (code != kResultSuccess) return code;
  }
  if (!HasData()) return kResultInvalidFile;
  std::memcpy(block_->data + position_, data, static_cast<size_t>(count));
  position_ += count;
  return kResultSuccess;
}

ResultCode vCMemFile::ReadCounted(void* buffer, int32_t n, int32_t& count) {
  // The position's movement is the only sign of a short read, as ReadRaw reports success for it.
  const int64_t before = position_;
  ResultCode code = ReadRaw(buffer, n);
  count = code == kResultSuccess ? static_cast<int32_t>(position_ - before) : 0;
  return kResultSuccess;
}

ResultCode vCMemFile::Extend(int64_t count) {
  if (count < 0) return kResultBadParameter;
  if (block_ == nullptr) return kResultOutOfMemory;
  BringLengthIntoLine();
  // Subtracting avoids an overflow for huge counts; past this test the sum fits in 64 bits, and
  // ResizeBlock refuses it if the margin takes it over the limit.
  if (count > INT32_MAX - length_) return kResultOutOfMemory;  // more than any block holds
  // Equality also grows the block, so at least one byte stays spare behind the length: in a block
  // of 2,048, length 2,047 fits but 2,048 makes it 4,096.
  if (length_ + count >= block_->size) {
    const int64_t size = length_ + count + kGrowthMargin;
    if (!ResizeBlock(*block_, size)) return kResultOutOfMemory;
    block_->data[size - 1] = 0;
  }
  if (!HasData()) return kResultInvalidFile;
  length_ += count;
  return kResultSuccess;
}

// ---- text lines ----

ResultCode vCMemFile::WriteTextLine(const vCString& text, int32_t add_line_end) {
  if (GetTextMode() != 0) return WriteLine8(text, add_line_end);
  return WriteTextLine16(*this, text, add_line_end, LineTail::kNul);
}

ResultCode vCMemFile::WriteLine8(const vCString& text, int32_t add_line_end) {
  return WriteTextLine8(*this, text, add_line_end, LineTail::kNul);
}

ResultCode vCMemFile::ReadLine(vCString& out) {
  if (GetTextMode() != 0) return ReadLine8(out);
  if (!HasData()) return kResultInvalidFile;
  return ReadPairedLine16(*this, out);
}

ResultCode vCMemFile::ReadString(vCString& out) {
  if (GetTextMode() != 0) return ReadLine8(out);
  if (!HasData()) return kResultInvalidFile;
  BringLengthIntoLine();
  if (IsAtEnd()) return kResultFileReadWriteError;
  // Units are compared as pairs of bytes, so the position may be odd without a misaligned 16-bit
  // access.
  const uint8_t* start = block_->data + position_;
  // An odd last byte is no unit: 7 remaining bytes give 3 units.
  const int64_t units = (length_ - position_) / 2;
  int64_t n = 0;
  while (n < units && (start[2 * n] != 0 || start[2 * n + 1] != 0)) ++n;
  ResultCode code = AssignUnitsFromBytes(out, start, static_cast<int32_t>(n));
  if (code != kResultSuccess) return code;
  // Steps over the text and its zero unit: one character takes 4 bytes.
  position_ += 2 * n + 2;
  if (position_ > block_->size) {
    position_ = length_ - 1;
    return kResultFileReadWriteError;
  }
  return kResultSuccess;
}

ResultCode vCMemFile::ReadLine8(vCString& out) {
  if (!HasData()) return kResultInvalidFile;
  BringLengthIntoLine();
  if (IsAtEnd()) return kResultFileReadWriteError;
  const char* start = reinterpret_cast<const char*>(block_->data + position_);
  const int64_t available = length_ - position_;
  const void* zero = std::memchr(start, 0, static_cast<size_t>(available));
  // Without a zero byte the line runs to the end of the stream, and the search never looks at the
  // margin behind the length.
  const int64_t n = zero != nullptr ? static_cast<const char*>(zero) - start : available;
  ResultCode code = out.AssignNarrow(start, static_cast<int32_t>(n));
  if (code != kResultSuccess) return code;
  const int32_t length = out.GetLength();
  // A CR beside the final LF is dropped whichever comes first, so both orders end in a single LF.
  // A lone CR or LF stays.
  if (length >= 2) {
    if (out[length - 2] == u'\n' && out[length - 1] == u'\r') {
      out.Delete(length - 1, 1);
    } else if (out[length - 2] == u'\r' && out[length - 1] == u'\n') {
      out.Delete(length - 2, 1);
    }
  }
  position_ += zero != nullptr ? n + 1 : n;
  if (position_ > block_->size) {
    position_ = length_ - 1;
    return kResultFileReadWriteError;
  }
  return kResultSuccess;
}

// ---- positioning and length ----

ResultCode vCMemFile::Rewind() {
  if (!HasData()) return kResultInvalidFile;
  position_ = 0;
  return kResultSuccess;
}

ResultCode vCMemFile::SeekToEnd() {
  position_ = length_;
  return kResultSuccess;
}

ResultCode vCMemFile::GetPosition64(int64_t& out) {
  if (!HasData()) return kResultInvalidFile;
  out = position_;
  return kResultSuccess;
}

ResultCode vCMemFile::GetPosition32(uint32_t& out) {
  if (!HasData()) return kResultInvalidFile;
  // The cast loses nothing, since positions stay within a block whose size is 32-bit.
  out = static_cast<uint32_t>(position_);
  return kResultSuccess;
}

ResultCode vCMemFile::Seek(int64_t position) {
  if (position < 0) return kResultBadParameter;
  // Without data only position 0 can be reached; any other is refused rather than allocating
  // storage.
  if (position > 0 && !HasData()) return kResultBadParameter;
  BringLengthIntoLine();
  if (position > length_) {
    // The whole distance, however far: a wrapped 32-bit count could shrink the stream.
    ResultCode code = Extend(position - length_);
    if (code != kResultSuccess) return code;
  }
  // Set only after a successful Extend, so a refused seek leaves the position where it was.
  position_ = position;
  return kResultSuccess;
}

ResultCode vCMemFile::SetLength(int64_t length) {
  if (block_ == nullptr) return kResultOutOfMemory;
  if (length < 0) return kResultBadParameter;
  if (length > INT32_MAX) return kResultOutOfMemory;
  const int64_t old_size = block_->size;
  // The extra byte is a spare behind the length. In a block of 2,048, length 100 gives 101 bytes;
  // from there 500 gives 2,548. A shorter length really shrinks the block.
  const int64_t size = length <= old_size + 1 ? length + 1 : length + kGrowthMargin;
  if (!ResizeBlock(*block_, size)) return kResultOutOfMemory;
  // Bytes past the old block were never written either.
  const int64_t clear_from = length_ < old_size ? length_ : old_size;
  // Nothing is cleared when the stream gets shorter: going from length 10 to 4 makes a block of 5,
  // and clearing would start at 10.
  if (clear_from < size) std::memset(block_->data + clear_from, 0, static_cast<size_t>(size - clear_from));
  length_ = length;
  // The block already covers the length, so this only moves the position to the end. Callers that
  // want another position set it afterwards.
  return Seek(length);
}

int32_t vCMemFile::IsAtEnd() {
  if (!HasData()) return 1;
  return position_ >= length_ ? 1 : 0;
}

// ---- editing ranges ----

ResultCode vCMemFile::RemoveRange(int64_t position, int64_t count) {
  if (count == 0) return kResultSuccess;
  BringLengthIntoLine();
  // The count is compared with what is left after the position, so no sum can overflow.
  if (position < 0 || count < 0 || position > length_ || count > length_ - position) return kResultBadParameter;
  if (!HasData()) return kResultBadParameter;
  uint8_t* data = block_->data;
  // The ranges can overlap, hence memmove. Removing 3 bytes at 2 from "abcdefgh" moves "fgh" down
  // from 5 to 2, and the length becomes 5.
  std::memmove(data + position, data + position + count, static_cast<size_t>(length_ - position - count));
  return SetLength(length_ - count);
}

ResultCode vCMemFile::InsertAt(int64_t position, const void* data, int64_t count) {
  if (count == 0) return kResultSuccess;
  BringLengthIntoLine();
  if (position < 0 || count < 0 || position > length_) return kResultBadParameter;
  if (count > INT32_MAX) return kResultOutOfMemory;
  // An empty stream is simply written from the start, which keeps the margin that SetLength would
  // trim. The position is reset because it may be left over from a longer block.
  if (position == 0 && length_ == 0) {
    position_ = 0;
    return WriteRaw(data, static_cast<int32_t>(count));
  }
  const int64_t old_length = length_;
  // Room is made before any byte moves, so a failure leaves the contents intact.
  ResultCode code = SetLength(old_length + count);
  if (code != kResultSuccess) return code;
  uint8_t* bytes = block_->data;
  // The tail has to move before the new bytes overwrite its old place: inserting 2 bytes at 2 into
  // "abcd" first moves "cd" to 4.
  std::memmove(bytes + position + count, bytes + position, static_cast<size_t>(old_length - position));
  std::memcpy(bytes + position, data, static_cast<size_t>(count));
  position_ = position + count;
  return kResultSuccess;
}

ResultCode vCMemFile::ReplaceRange(int64_t position, int64_t old_count, const void* data, int64_t new_count) {
  // An empty replacement changes nothing, neither the old range nor the position.
  if (new_count == 0) return kResultSuccess;
  if (old_count == 0) return InsertAt(position, data, new_count);
  BringLengthIntoLine();
  if (position < 0 || old_count < 0 || new_count < 0 || position > length_ || old_count > length_ - position)
    return kResultBadParameter;
  if (!HasData()) return kResultBadParameter;
  if (new_count > INT32_MAX) return kResultOutOfMemory;
  const int64_t tail = length_ - position - old_count;
  if (old_count == new_count) {
    std::memcpy(block_->data + position, data, static_cast<size_t>(new_count));
  } else if (old_count > new_count) {
    // When shrinking, the tail is pulled down before SetLength cuts the block, or its last bytes
    // would be lost. Replacing 3 bytes at 1 in "abcde" with "Q" moves "e" from 4 to 2.
    uint8_t* bytes = block_->data;
    std::memcpy(bytes + position, data, static_cast<size_t>(new_count));
    std::memmove(bytes + position + new_count, bytes + position + old_count, static_cast<size_t>(tail));
    ResultCode code = SetLength(length_ + new_count - old_count);
    if (code != kResultSuccess) return code;
  } else {
    // When growing, the order is reversed: the tail needs the larger block first. Putting 4 bytes
    // for 2 at 1 in "abcde" makes the length 7 and moves "de" from 3 to 5.
    ResultCode code = SetLength(length_ - old_count + new_count);
    if (code != kResultSuccess) return code;
    uint8_t* bytes = block_->data;
    std::memmove(bytes + position + new_count, bytes + position + old_count, static_cast<size_t>(tail));
    std::memcpy(bytes + position, data, static_cast<size_t>(new_count));
  }
  position_ = position + new_count;
  return kResultSuccess;
}

// ---- whole-stream operations ----

ResultCode vCMemFile::CopyTo(vCMemFile& target, int32_t from_position, int64_t count) {
  if (&target == this) return kResultBadParameter;
  if (target.block_ != nullptr) target.block_->SetSize(kGrowthMargin, 0);
  target.length_ = 0;
  target.position_ = 0;

  const int64_t from = from_position != 0 ? position_ : 0;
  if (count == -1) count = length_ - from;
  // Never read past the bytes the block holds.
  const int64_t held = HasData() ? (length_ < block_->size ? length_ : block_->size) : 0;
  // When the position lies past the held bytes this goes negative, and the copy below is skipped.
  if (count > held - from) count = held - from;
  if (count > 0) {
    ResultCode code = target.WriteBlock(block_->data + from, count);
    if (code != kResultSuccess) return code;
  }
  // May lengthen the target: 3 bytes copied from a source positioned at 4 give a target of length
  // 4.
  return target.Seek(position_);
}

// A lent block is resized as well; it remains the lender's.
void vCMemFile::Reset() {
  if (block_ != nullptr) block_->SetSize(kGrowthMargin, 0);
  length_ = 0;
  position_ = 0;
}

ResultCode vCMemFile::CopyMemFile(const vCMemFile& other) {
  // The copy is made before this stream's block goes, so a failure loses nothing
  // and a stream can copy itself.
  int64_t count = 0;
  if (other.HasData()) count = other.length_ < other.block_->size ? other.length_ : other.block_->size;
  CMemBlock* copy = NewBlock();
  if (copy == nullptr) return kResultCreateFailed;
  // With nothing to copy the new block has no data, and the stream gets some at its next write.
  if (count > 0) {
    if (!ResizeBlock(*copy, count)) {
      DeleteBlock(copy);
      return kResultOutOfMemory;
    }
    std::memcpy(copy->data, other.block_->data, static_cast<size_t>(count));
  }
  // Only now is the old block unneeded: in a self-copy it was the source of the bytes. A lent one
  // is left to its owner.
  if (owns_block_ != 0 && block_ != nullptr) DeleteBlock(block_);
  block_ = copy;
  owns_block_ = 1;
  kind_ = kStreamMemoryOwned;
  length_ = count;  // the copy can be read at once
  position_ = 0;
  return kResultSuccess;
}
