#include "framework/core/text_lines.h"

#include <bit>
#include <cstring>

#include "framework/core/memory_hooks.h"
#include "framework/core/stream.h"
#include "framework/core/wide_string.h"

static_assert(std::endian::native == std::endian::little, "text is stored in the machine's byte order");

namespace {

constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;
constexpr char16_t kMark = 0xFEFF;
constexpr char16_t kSwappedMark = 0xFFFE;

constexpr int32_t kPairedPiece16 = 2048;  // bytes
constexpr int32_t kCrEndedPiece16 = 4096;
constexpr int32_t kPairedPiece8 = 1024;

// A growing run of units from the allocation hooks, kept 0-terminable.
template <typename T>
class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { MemFree(data_); }

  bool Push(T value) {
    if (count_ + 1 >= capacity_ && !Grow(count_ + 2)) return false;
    data_[count_++] = value;
    return true;
  }
  void ReplaceLast(T value) { data_[count_ - 1] = value; }
  int32_t count() const { return count_; }
  // The units followed by a 0; null while nothing was pushed.
  const T* Terminated() {
    if (data_ == nullptr) return nullptr;
    data_[count_] = 0;
    return data_;
  }

 private:
  bool Grow(int64_t needed) {
    int64_t capacity = capacity_ < 128 ? 256 : static_cast<int64_t>(capacity_) * 2;
    if (capacity < needed) capacity = needed;
    if (capacity > INT32_MAX || capacity * static_cast<int64_t>(sizeof(T)) > UINT32_MAX) return false;
    void* block = MemRealloc(data_, static_cast<uint32_t>(capacity * static_cast<int64_t>(sizeof(T))));
    if (block == nullptr) return false;
    data_ = static_cast<T*>(block);
    capacity_ = static_cast<int32_t>(capacity);
    return true;
  }

  T* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

char16_t LoadUnit(const uint8_t* bytes, int32_t swap) {
  char16_t unit;
  std::memcpy(&unit, bytes, sizeof(unit));
  // Marks and the units above them are left alone, so that a mark still reads
  // as itself whichever order the flag says.
  if (swap != 0 && unit <= 0xFEFE) unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
  return unit;
}

// Reads up to `size` bytes at the stream's position; `count` receives how far
// the position moved, 0 at the end of the data.
ResultCode ReadPiece(vCStream& stream, uint8_t* buffer, int32_t size, int32_t& count) {
  count = 0;
  if (stream.IsAtEnd()) return kResultSuccess;
  const int64_t before = stream.GetPosition();
  ResultCode code = stream.ReadRaw(buffer, size);
  if (code != kResultSuccess) return code;
  const int64_t moved = stream.GetPosition() - before;
  count = moved <= 0 ? 0 : moved > size ? size : static_cast<int32_t>(moved);
  return kResultSuccess;
}

// Hands the text over, keeping the first failure.
ResultCode FinishUnits(vCString& out, LineBuffer<char16_t>& text, ResultCode code) {
  const char16_t* units = text.Terminated();
  out.AssignWide(units);
  if (out.GetLength() != text.count() && code == kResultSuccess) code = kResultOutOfMemory;
  return code;
}

ResultCode FinishBytes(vCString& out, LineBuffer<char>& text, ResultCode code) {
  const char* bytes = text.Terminated();
  ResultCode assigned = out.AssignNarrow(bytes, text.count());
  return code != kResultSuccess ? code : assigned;
}

}  // namespace

ResultCode ReadPairedLine16(vCStream& stream, vCString& out) {
  if (stream.IsAtEnd()) return kResultFileReadWriteError;
  const int64_t start = stream.GetPosition();
  LineBuffer<char16_t> text;
  uint8_t piece[kPairedPiece16];
  char16_t previous = 0;
  int64_t consumed = 0;  // bytes of the pieces before this one
  for (;;) {
    int32_t count = 0;
    ResultCode code = ReadPiece(stream, piece, kPairedPiece16, count);
    if (code != kResultSuccess) return FinishUnits(out, text, code);
    const int32_t units = count / 2;
    for (int32_t i = 0; i < units; ++i) {
      const char16_t unit = LoadUnit(piece + 2 * i, stream.GetByteSwap());
      int64_t end = -1;  // offset from start just past the line end
      if (previous == kLF) {
        end = consumed + 2 * i + (unit == kCR ? 2 : 0);
      } else if (previous == kCR) {
        text.ReplaceLast(kLF);
        end = consumed + 2 * i + (unit == kLF ? 2 : 0);
      } else if (unit == kSwappedMark || unit == kMark) {
        stream.SetByteSwap(unit == kSwappedMark ? 1 : 0);
      } else if (unit == 0) {
        end = consumed + 2 * i + 2;
      } else if (!text.Push(unit)) {
        return FinishUnits(out, text, kResultOutOfMemory);
      }
      if (end >= 0) {
        code = FinishUnits(out, text, kResultSuccess);
        ResultCode seek = stream.Seek(start + end);
        return code != kResultSuccess ? code : seek;
      }
      previous = unit;
    }
    consumed += count;
    // A short piece means the data has ended, and the line with it.
    if (count < kPairedPiece16) return FinishUnits(out, text, kResultSuccess);
  }
}

ResultCode ReadCrEndedLine16(vCStream& stream, vCString& out) {
  if (stream.IsAtEnd()) return kResultFileReadWriteError;
  const int64_t start = stream.GetPosition();
  LineBuffer<char16_t> text;
  uint8_t piece[kCrEndedPiece16];
  int64_t consumed = 0;
  for (;;) {
    int32_t count = 0;
    ResultCode code = ReadPiece(stream, piece, kCrEndedPiece16, count);
    if (code != kResultSuccess) return FinishUnits(out, text, code);
    const int32_t units = count / 2;
    for (int32_t i = 0; i < units; ++i) {
      const char16_t unit = LoadUnit(piece + 2 * i, stream.GetByteSwap());
      if (i == 0) {
        if (unit == kSwappedMark || unit == kMark) {
          stream.SetByteSwap(unit == kSwappedMark ? 1 : 0);
          continue;
        }
        if (unit == kLF) continue;
      }
      if (unit == kCR || unit == 0) {
        code = FinishUnits(out, text, kResultSuccess);
        ResultCode seek = stream.Seek(start + consumed + 2 * i + 2);
        return code != kResultSuccess ? code : seek;
      }
      if (!text.Push(unit)) return FinishUnits(out, text, kResultOutOfMemory);
    }
    consumed += count;
    if (count < kCrEndedPiece16) return FinishUnits(out, text, kResultSuccess);
  }
}

ResultCode ReadPairedLine8(vCStream& stream, vCString& out) {
  if (stream.IsAtEnd()) return kResultFileReadWriteError;
  const int64_t start = stream.GetPosition();
  LineBuffer<char> text;
  uint8_t piece[kPairedPiece8];
  uint8_t previous = 0;
  int64_t consumed = 0;
  for (;;) {
    int32_t count = 0;
    ResultCode code = ReadPiece(stream, piece, kPairedPiece8, count);
    if (code != kResultSuccess) return FinishBytes(out, text, code);
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t byte = piece[i];
      int64_t end = -1;
      if (previous == '\n') {
        end = consumed + i + (byte == '\r' ? 1 : 0);
      } else if (previous == '\r') {
        end = consumed + i + (byte == '\n' ? 1 : 0);
      } else if (byte == 0) {
        end = consumed + i + 1;
      } else if (!text.Push(static_cast<char>(byte))) {
        return FinishBytes(out, text, kResultOutOfMemory);
      }
      if (end >= 0) {
        code = FinishBytes(out, text, kResultSuccess);
        ResultCode seek = stream.Seek(start + end);
        return code != kResultSuccess ? code : seek;
      }
      previous = byte;
    }
    consumed += count;
    if (count < kPairedPiece8) return FinishBytes(out, text, kResultSuccess);
  }
}

namespace {

// WriteRaw takes a 32-bit count; a text of a billion units or more goes in parts.
ResultCode WriteBytes(vCStream& stream, const void* data, int64_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const int32_t piece = count > 0x40000000 ? 0x40000000 : static_cast<int32_t>(count);
    ResultCode code = stream.WriteRaw(bytes, piece);
    if (code != kResultSuccess) return code;
    bytes += piece;
    count -= piece;
  }
  return kResultSuccess;
}

}  // namespace

ResultCode WriteTextLine16(vCStream& stream, const vCString& text, int32_t add_line_end, LineTail tail) {
  static const char16_t kLineEnd[2] = {kCR, kLF};
  bool wrote = false;
  ResultCode text_code = kResultSuccess;
  if (!text.IsEmpty()) {
    text_code = WriteBytes(stream, text.GetBuffer(), 2 * static_cast<int64_t>(text.GetLength()));
    wrote = true;
    if (tail == LineTail::kNone && text_code != kResultSuccess) return text_code;
  }
  if (add_line_end != 0) {
    ResultCode code = stream.WriteRaw(kLineEnd, static_cast<int32_t>(sizeof(kLineEnd)));
    if (code != kResultSuccess) return code;
    wrote = true;
  }
  if (tail == LineTail::kNul && wrote) {
    ResultCode code = stream.WriteInt16(0);
    if (code != kResultSuccess) return code;
  }
  return text_code;
}

ResultCode WriteTextLine8(vCStream& stream, const vCString& text, int32_t add_line_end, LineTail tail) {
  bool wrote = false;
  if (!text.IsEmpty()) {
    // The whole text is converted: a line is never cut at some buffer's size.
    char small[1024];
    char* bytes = small;
    int32_t length = text.ToNarrowBuffer(small, static_cast<int32_t>(sizeof(small)));
    if (length < 0) {
      bytes = text.ToNarrowAlloc(&length);
      if (bytes == nullptr) return kResultOutOfMemory;
    }
    length = static_cast<int32_t>(std::strlen(bytes));  // up to a NUL the text may hold
    ResultCode code = kResultSuccess;
    if (length > 0) {
      code = stream.WriteRaw(bytes, length);
      wrote = true;
    }
    if (bytes != small) MemFree(bytes);
    if (code != kResultSuccess) return code;
  }
  if (add_line_end != 0) {
    ResultCode code = stream.WriteRaw("\r\n", 2);
    if (code != kResultSuccess) return code;
    wrote = true;
  }
  if (tail == LineTail::kNul && wrote) return stream.WriteInt8(0);
  return kResultSuccess;
}

ResultCode AssignUnitsFromBytes(vCString& out, const uint8_t* bytes, int32_t units) {
  if (units <= 0) {
    out.AssignWide(nullptr);
    return kResultSuccess;
  }
  const uint64_t size = (static_cast<uint64_t>(units) + 1) * sizeof(char16_t);
  if (size > UINT32_MAX) return kResultOutOfMemory;
  char16_t* copy = static_cast<char16_t*>(MemAlloc(static_cast<uint32_t>(size)));
  if (copy == nullptr) return kResultOutOfMemory;
  std::memcpy(copy, bytes, static_cast<size_t>(units) * sizeof(char16_t));
  copy[units] = 0;
  out.AssignWide(copy);
  MemFree(copy);
  return out.GetLength() == units ? kResultSuccess : kResultOutOfMemory;
}
