/*
 * Implements the disk file stream on top of the platform's file calls, with one handle and one
 * file position shared by reading, writing and editing. Opening always closes the previous file
 * first once the path has been accepted. The editing methods are built from Seek, SetLength and
 * MoveBlock, all of which move the position, so each step seeks again before it writes. An edit
 * stops at the first step that fails, and the steps already done stay in the file.
 */
#include "framework/core/file_stream.h"

#include <cstring>

#include "framework/core/error_report.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/path.h"
#include "framework/core/relative_path.h"
#include "framework/core/text_lines.h"
#include "platform/files.h"

namespace {

constexpr int32_t kCopyPiece = 16384;
constexpr int64_t kMovePiece = 65536;

// Ranges are checked as counts, so that p + n cannot wrap past the length.
bool RangeWithin(int64_t position, int64_t count, int64_t length) {
  // With a length of 100, position 90 and count 10 pass, since 10 <= 100 - 90, and count 11 fails.
  // Position 100 with count 0 passes too, which lets an empty tail at the end of the file through.
  return position >= 0 && count >= 0 && position <= length && count <= length - position;
}

}  // namespace

vCFile::vCFile() : vCStream(kStreamDiskFile) {}

// A destructor cannot return the result, so a caller who needs to know whether closing worked has
// to call Close first.
vCFile::~vCFile() { Close(); }

// ---- opening and closing ----

ResultCode vCFile::OpenText(const vCString& text, int32_t access_mode, bool create_for_read_write) {
  plat::FileOpenMode mode = plat::FileOpenMode::kRead;
  switch (access_mode) {
    case kFileAccessReadWrite:
      mode = plat::FileOpenMode::kReadWrite;
      break;
    case kFileAccessRead:
      mode = plat::FileOpenMode::kRead;
      break;
    case kFileAccessWrite:
      mode = plat::FileOpenMode::kWrite;
      break;
    case kFileAccessAppend:
      mode = plat::FileOpenMode::kAppend;
      break;
    default:
      return kResultBadParameter;
  }
  file_ = plat::OpenFile(text.GetBuffer(), mode);
  // A read-write file that does not exist yet is made; an existing one is never
  // emptied on the way.
  if (file_ == nullptr && create_for_read_write && access_mode == kFileAccessReadWrite)
    file_ = plat::OpenFile(text.GetBuffer(), plat::FileOpenMode::kReadWriteCreate);
  if (file_ == nullptr) return kResultFileOpenError;
  // Set only after a successful open, and Close does not clear it, so the text can outlive the
  // open file; IsOpen tells whether there is one.
  path_text_ = text;
  return kResultSuccess;
}

ResultCode vCFile::Open(const vCFPath* path, int32_t access_mode) {
  if (path == nullptr || !path->HasPath()) return kResultBadParameter;
  // The order matters: a null or empty path leaves the current file open, while an unknown mode is
  // found only after it has been closed.
  Close();
  if (access_mode < kFileAccessReadWrite || access_mode > kFileAccessAppend) {
    ReportError(kResultBadParameter, vCString(u"Unknown Access state passed to vCFile."));
    return kResultBadParameter;
  }
  return OpenText(path->GetPathCopy(), access_mode, true);
}

ResultCode vCFile::OpenPath(const vCFRelative* path, int32_t access_mode) {
  if (path == nullptr || !path->HasPath()) return kResultBadParameter;
  Close();
  if (access_mode < kFileAccessReadWrite || access_mode > kFileAccessAppend) return kResultBadParameter;
  return OpenText(path->GetPathCopy(), access_mode, false);
}

ResultCode vCFile::Close() {
  if (file_ == nullptr) return kResultSuccess;
  // The system releases the file even when it reports a failure; keeping the
  // handle would only close it a second time later.
  const bool closed = plat::CloseFile(file_);
  file_ = nullptr;
  return closed ? kResultSuccess : kResultFileCloseError;
}

// ---- raw reads and writes ----

ResultCode vCFile::ReadItem(void* buffer, int64_t n) {
  bool reached_end = false;
  const int64_t got = plat::ReadFileBytes(file_, buffer, n, &reached_end);
  if (got == n) return kResultSuccess;
  // Short: running into the end leaves what was there in the buffer; anything
  // else is a failure of the device.
  return reached_end ? kResultSuccess : kResultFileReadWriteError;
}

ResultCode vCFile::ReadRaw(void* buffer, int32_t count) {
  if (file_ == nullptr) return kResultInvalidFile;
  if (count <= 0) return kResultSuccess;
  // ReadItem answers success when it runs into the end, even with nothing read, so a read that
  // starts at the end has to be caught here.
  if (IsAtEnd()) return kResultFileReadWriteError;
  return ReadItem(buffer, count);
}

ResultCode vCFile::ReadCounted(void* buffer, int32_t n, int32_t& count) {
  count = 0;
  if (file_ == nullptr) return kResultBadParameter;
  if (n <= 0) return kResultSuccess;
  const int64_t before = plat::GetFilePosition(file_);
  ResultCode code = ReadItem(buffer, n);
  // The count comes from the position, not from ReadItem, whose result does not tell a full read
  // from a short one. With 10 bytes left, a request for 16 answers success and a count of 10. The
  // count is filled in after a failure as well.
  const int64_t moved = plat::GetFilePosition(file_) - before;
  count = moved <= 0 ? 0 : static_cast<int32_t>(moved);
  return code;
}

ResultCode vCFile::WriteRaw(const void* data, int32_t count) {
  if (file_ == nullptr) return kResultInvalidFile;
  if (count <= 0) return kResultSuccess;
  return plat::WriteFileBytes(file_, data, count) ? kResultSuccess : kResultFileReadWriteError;
}

ResultCode vCFile::CopyFrom(vCStream& source, int64_t start, int64_t count) {
  if (&source == this) return kResultBadParameter;
  // This comes before the check for an open file, so a range with nothing to copy succeeds even
  // when no file is open.
  if (!ClampCopyRange(source, start, count)) return kResultSuccess;
  if (file_ == nullptr) return kResultBadParameter;
  if (source.GetKind() == kStreamMemoryOwned) {
    const uint8_t* data = source.OwnedBlockData();
    if (data == nullptr) return kResultInvalidFile;
    return plat::WriteFileBytes(file_, data + start, count) ? kResultSuccess : kResultFileReadWriteError;
  }
  // The count is narrowed to 32 bits only when it is below the piece size, so large counts are not
  // cut: 1,000 bytes get a buffer of 1,000, and 40,000 bytes one of 16,384.
  const int32_t size = count < kCopyPiece ? static_cast<int32_t>(count) : kCopyPiece;
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size)));
  if (buffer == nullptr) return kResultOutOfMemory;
  // The result is held until the buffer has been freed, so a failed copy releases it too.
  ResultCode code = CopyInPieces(source, start, count, buffer, size);
  MemFree(buffer);
  return code;
}

// ---- text lines ----

ResultCode vCFile::ReadLine8(vCString& out) {
  if (file_ == nullptr) return kResultInvalidFile;
  return ReadPairedLine8(*this, out);
}

ResultCode vCFile::ReadString(vCString& out) {
  // Any text mode other than 0 means 8-bit lines; ReadLine8 makes its own check for an open file.
  if (GetTextMode() != 0) return ReadLine8(out);
  if (file_ == nullptr) return kResultInvalidFile;
  return ReadPairedLine16(*this, out);
}

ResultCode vCFile::ReadLine(vCString& out) {
  if (GetTextMode() != 0) return ReadLine8(out);
  if (file_ == nullptr) return kResultInvalidFile;
  return ReadCrEndedLine16(*this, out);
}

ResultCode vCFile::WriteLine8(const vCString& text, int32_t add_line_end) {
  if (file_ == nullptr) return kResultInvalidFile;
  return WriteTextLine8(*this, text, add_line_end, LineTail::kNone);
}

ResultCode vCFile::WriteTextLine(const vCString& text, int32_t add_line_end) {
  if (GetTextMode() != 0) return WriteLine8(text, add_line_end);
  if (file_ == nullptr) return kResultInvalidFile;
  return WriteTextLine16(*this, text, add_line_end, LineTail::kNone);
}

// ---- positioning and length ----

ResultCode vCFile::Rewind() { return Seek(0); }

ResultCode vCFile::SeekToEnd() {
  if (file_ == nullptr) return kResultInvalidFile;
  return Seek(GetLength());
}

int64_t vCFile::GetPosition() {
  if (file_ == nullptr) return kResultInvalidFile;
  return plat::GetFilePosition(file_);
}

ResultCode vCFile::GetPosition64(int64_t& out) {
  if (file_ == nullptr) return kResultInvalidFile;
  out = plat::GetFilePosition(file_);
  return kResultSuccess;
}

ResultCode vCFile::GetPosition32(uint32_t& out) {
  int64_t position = 0;
  ResultCode code = GetPosition64(position);
  // The output is written only on success, and it holds the low 32 bits of the position; files of
  // 4 GiB and more need GetPosition64.
  if (code == kResultSuccess) out = static_cast<uint32_t>(position);
  return code;
}

ResultCode vCFile::Seek(int64_t position) {
  if (file_ == nullptr) return kResultInvalidFile;
  return plat::SetFilePosition(file_, position) ? kResultSuccess : kResultFileReadWriteError;
}

ResultCode vCFile::SetLength(int64_t length) {
  if (file_ == nullptr) return kResultBadParameter;
  // The position goes to the new length first, and the length stays as it was if that fails.
  // Callers must seek again afterwards if they want to work elsewhere.
  ResultCode code = Seek(length);
  if (code != kResultSuccess) return code;
  return plat::SetFileLength(file_, length) ? kResultSuccess : kResultFileReadWriteError;
}

int32_t vCFile::IsAtEnd() {
  if (file_ == nullptr) return 1;
  return plat::IsFilePositionAtEnd(file_) ? 1 : 0;
}

int64_t vCFile::GetLength() {
  if (file_ == nullptr) return -1;
  return plat::GetFileLength(file_);
}

// ---- editing ranges ----

ResultCode vCFile::MoveBlock(int64_t destination, int64_t source, int64_t count) {
  if (count == 0) return kResultSuccess;
  if (file_ == nullptr) return kResultBadParameter;
  const int64_t length = GetLength();
  // Both ranges must lie within the present length, because this method never extends the file;
  // InsertAt and ReplaceRange therefore lengthen it before they move a tail up.
  if (!RangeWithin(source, count, length) || !RangeWithin(destination, count, length)) return kResultBadParameter;
  const int64_t size = count < kMovePiece ? count : kMovePiece;
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size)));
  if (buffer == nullptr) return kResultOutOfMemory;
  std::memset(buffer, 0, static_cast<size_t>(size));

  // Moving up, the far end goes first so that no byte is overwritten before it
  // has been read; moving down, the near end.
  const bool backwards = destination >= source;
  ResultCode code = kResultSuccess;
  int64_t done = 0;
  while (done < count) {
    const int64_t left = count - done;
    const int32_t piece = static_cast<int32_t>(left < size ? left : size);
    // Moving 150,000 bytes up takes pieces at offsets 84,464, then 18,928, each of 65,536 bytes,
    // and last 18,928 bytes at offset 0. Moving down, the offsets are 0, 65,536 and 131,072.
    const int64_t offset = backwards ? left - piece : done;
    code = Seek(source + offset);
    if (code != kResultSuccess) break;
    int32_t got = 0;
    code = ReadCounted(buffer, piece, got);
    if (code != kResultSuccess || got == 0) break;
    // Reading has moved the shared position past the source piece, so it must be set again before
    // the write.
    code = Seek(destination + offset);
    if (code != kResultSuccess) break;
    if (!plat::WriteFileBytes(file_, buffer, got)) {
      code = kResultFileReadWriteError;
      break;
    }
    done += backwards ? piece : got;
  }
  MemFree(buffer);
  return code;
}

ResultCode vCFile::RemoveRange(int64_t position, int64_t count) {
  if (count == 0) return kResultSuccess;
  if (file_ == nullptr) return kResultBadParameter;
  const int64_t length = GetLength();
  if (!RangeWithin(position, count, length)) return kResultBadParameter;
  // The tail is moved down before the file is cut, or its last bytes would be lost. Removing 20
  // bytes at 30 from a file of 100 moves 50 bytes from 50 to 30 and then sets the length to 80.
  ResultCode code = MoveBlock(position, position + count, length - position - count);
  if (code != kResultSuccess) return code;
  code = Seek(position);
  if (code != kResultSuccess) return code;
  return SetLength(length - count);
}

ResultCode vCFile::InsertAt(int64_t position, const void* data, int64_t count) {
  if (count == 0) return kResultSuccess;
  if (file_ == nullptr) return kResultBadParameter;
  const int64_t length = GetLength();
  if (position < 0 || count < 0 || position > length) return kResultBadParameter;
  ResultCode code;
  if (position == 0 && length == 0) {
    // An empty file takes the bytes at its start, wherever the position was.
    code = Seek(0);
    if (code != kResultSuccess) return code;
    return plat::WriteFileBytes(file_, data, count) ? kResultSuccess : kResultFileReadWriteError;
  }
  // The file grows first so that the moved tail fits inside it. Inserting 20 bytes at 30 into a
  // file of 100 sets the length to 120 and moves 70 bytes from 30 to 50, which frees 30 to 49 for
  // the data. At the very end there is no tail and the move does nothing.
  code = SetLength(length + count);
  if (code != kResultSuccess) return code;
  code = MoveBlock(position + count, position, length - position);
  if (code != kResultSuccess) return code;
  code = Seek(position);
  if (code != kResultSuccess) return code;
  return plat::WriteFileBytes(file_, data, count) ? kResultSuccess : kResultFileReadWriteError;
}

ResultCode vCFile::ReplaceRange(int64_t position, int64_t old_count, const void* data, int64_t new_count) {
  if (new_count == 0) return kResultSuccess;
  if (old_count == 0) return InsertAt(position, data, new_count);
  if (file_ == nullptr) return kResultBadParameter;
  const int64_t length = GetLength();
  if (new_count < 0 || !RangeWithin(position, old_count, length)) return kResultBadParameter;
  const int64_t tail = length - position - old_count;
  ResultCode code;
  // A longer replacement would overwrite the tail, so the tail moves away before the data is
  // written. Replacing 10 bytes at 40 with 25 in a file of 100 sets the length to 115 and moves 50
  // bytes from 50 to 65.
  if (new_count > old_count) {
    code = SetLength(length + new_count - old_count);
    if (code != kResultSuccess) return code;
    code = MoveBlock(position + new_count, position + old_count, tail);
    if (code != kResultSuccess) return code;
  }
  code = Seek(position);
  if (code != kResultSuccess) return code;
  if (!plat::WriteFileBytes(file_, data, new_count)) return kResultFileReadWriteError;
  // A shorter replacement is written first, then the tail closes the gap and the file is cut last.
  // Replacing the same 10 bytes with 4 moves 50 bytes from 50 to 44 and leaves a length of 94.
  if (new_count < old_count) {
    code = MoveBlock(position + new_count, position + old_count, tail);
    if (code != kResultSuccess) return code;
    code = SetLength(length + new_count - old_count);
    if (code != kResultSuccess) return code;
  }
  // Closing the gap has moved the position to the file's end, so it is set just behind the new
  // data, as after a plain write.
  return Seek(position + new_count);
}
