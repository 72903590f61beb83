#pragma once
// vCFile: the stream over a disk file. Every file the program reads or writes
// directly goes through it; whole records are usually built in a memory stream
// and written here in one piece.
//
// Every write is handed to the system before it returns, so a write that
// answered 0 is never left in a buffer. Lengths and positions are 64-bit: files
// of 2 GiB and more are read and written like any other.
//
// Text lines: a line written ends with CR LF and nothing else; ReadLine returns
// a line without its end (a CR ends it; the LF that follows is skipped by the
// next read), ReadString returns it with one LF, ReadLine8 with the first byte
// of its end as read.
#include <cstdint>

#include "framework/core/stream.h"
#include "framework/core/wide_string.h"

class vCFPath;
class vCFRelative;

namespace plat {
struct FileHandle;
}

// The access modes of Open and OpenPath.
enum FileAccessMode : int32_t {
  kFileAccessReadWrite = 0,  // Open creates a missing file; OpenPath does not
  kFileAccessRead = 1,
  kFileAccessWrite = 2,   // creates or empties the file
  kFileAccessAppend = 3,  // creates a missing file; every write goes to the end
};

class vCFile : public vCStream {
 public:
  // Stream kind 1, no file open, empty path text.
  vCFile();
  // Closes the file when one is open.
  ~vCFile() override;
  vCFile(const vCFile&) = delete;
  vCFile& operator=(const vCFile&) = delete;

  // Opens the file the path object names (its GetPathCopy). 6 for a null path
  // or one without text; an open file is closed first; an unknown mode shows the
  // error report and answers 6; 14 when the file cannot be opened. On success
  // the path text is kept in GetPathText.
  ResultCode Open(const vCFPath* path, int32_t access_mode);
  // As Open for a path inside the program's folders (the resource and string
  // files), except that an unknown mode answers 6 without a report and
  // read-write mode never creates the file.
  ResultCode OpenPath(const vCFRelative* path, int32_t access_mode);
  // 15 when the system reports a failure (the file is closed all the same);
  // 0 otherwise, also when no file was open.
  ResultCode Close();

  ResultCode ReadLine8(vCString& out) override;
  ResultCode ReadString(vCString& out) override;
  ResultCode ReadLine(vCString& out) override;
  // A read that runs into the end of the file delivers the bytes that were
  // there and answers 0; one that starts at the end answers 16.
  ResultCode ReadRaw(void* buffer, int32_t count) override;
  ResultCode WriteLine8(const vCString& text, int32_t add_line_end) override;
  ResultCode WriteTextLine(const vCString& text, int32_t add_line_end) override;
  ResultCode WriteRaw(const void* data, int32_t count) override;
  // Pieces of at most 16,384 bytes through a buffer from the allocation hooks;
  // a source that owns its memory block is written from the block.
  ResultCode CopyFrom(vCStream& source, int64_t start, int64_t count) override;
  ResultCode Rewind() override;
  ResultCode SeekToEnd() override;
  // 17 (as a number) when no file is open.
  int64_t GetPosition() override;
  ResultCode GetPosition64(int64_t& out) override;
  ResultCode GetPosition32(uint32_t& out) override;
  // Any position from 0 on; beyond the end the file grows only when written there.
  ResultCode Seek(int64_t position) override;
  ResultCode SetLength(int64_t length) override;
  int32_t IsAtEnd() override;
  // -1 when no file is open.
  int64_t GetLength() override;
  ResultCode RemoveRange(int64_t position, int64_t count) override;
  ResultCode InsertAt(int64_t position, const void* data, int64_t count) override;
  ResultCode ReplaceRange(int64_t position, int64_t old_count, const void* data, int64_t new_count) override;

  // Reads n bytes (nothing for n = 0) and reports in count how far the position
  // moved; running into the end answers 0, a failure of the system 16, no file 6.
  ResultCode ReadCounted(void* buffer, int32_t n, int32_t& count);
  // Copies count bytes of the file from source to destination through a buffer
  // of at most 65,536 bytes, in the direction that keeps overlapping ranges
  // intact. 6 with no file or a range beyond the file's end, 5 without memory.
  ResultCode MoveBlock(int64_t destination, int64_t source, int64_t count);

  bool IsOpen() const { return file_ != nullptr; }
  // The full path of the open file as the path object gave it.
  const vCString& GetPathText() const { return path_text_; }

 private:
  ResultCode OpenText(const vCString& text, int32_t access_mode, bool create_for_read_write);
  // One read of n bytes: 0 when all came or the file ended, 16 on a failure.
  ResultCode ReadItem(void* buffer, int64_t n);

  vCString path_text_;
  plat::FileHandle* file_ = nullptr;
};
