// Open files over the system's descriptors. Writes go straight to the system
// (pwrite, or write for appending), so no written byte ever waits in a buffer of
// ours; reads are served from a small read-ahead buffer that every write and
// size change drops.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/native_path.h"

namespace plat {

namespace {

constexpr int32_t kReadAhead = 16384;

}  // namespace

struct FileHandle {
  int fd = -1;
  bool append = false;
  bool readable = false;
  int64_t position = 0;
  int64_t buffer_start = 0;  // file offset of buffer[0]
  int32_t buffer_count = 0;  // valid bytes in buffer
  uint8_t buffer[kReadAhead];
};

namespace {

// The native path to open: the path as written when it exists, else in the
// letter case of an existing file. A file that is about to be created keeps its
// own name, but its folder is looked up without regard to case.
bool NativePathForOpen(const char16_t* path, bool creates, char (&native)[PATH_MAX]) {
  if (path == nullptr) return false;
  if (ToNativePath(path, -1, native, PATH_MAX) == 0) return false;
  if (ResolveExistingNativePath(native) || !creates) return true;
  char* slash = std::strrchr(native, '/');
  if (slash != nullptr && slash != native) {
    *slash = 0;
    ResolveExistingNativePath(native);
    *slash = '/';
  }
  return true;
}

int OpenFlags(FileOpenMode mode) {
  switch (mode) {
    case FileOpenMode::kReadWrite:
      return O_RDWR;
    case FileOpenMode::kReadWriteCreate:
      return O_RDWR | O_CREAT;
    case FileOpenMode::kRead:
      return O_RDONLY;
    case FileOpenMode::kWrite:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case FileOpenMode::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
  }
  return -1;
}

// One pread, retried when a signal interrupts it.
ssize_t ReadAt(int fd, void* buffer, size_t count, int64_t offset) {
  for (;;) {
    const ssize_t n = pread(fd, buffer, count, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

int OpenNative(const char* native, int flags) {
  int fd;
  do {
    fd = open(native, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

FileHandle* OpenFile(const char16_t* path, FileOpenMode mode) {
  const int flags = OpenFlags(mode);
  if (flags < 0) return nullptr;
  char native[PATH_MAX];
  int fd = -1;
  if ((flags & O_CREAT) == 0) {
    // A file that exists under the name as written opens at once; only a
    // name that does not is looked up without regard to letter case.
    if (path == nullptr || ToNativePath(path, -1, native, PATH_MAX) == 0) return nullptr;
    fd = OpenNative(native, flags);
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR) return nullptr;
  }
  if (fd < 0) {
    if (!NativePathForOpen(path, (flags & O_CREAT) != 0, native)) return nullptr;
    fd = OpenNative(native, flags);
  }
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  FileHandle* file = new (std::nothrow) FileHandle;
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  file->fd = fd;
  file->append = mode == FileOpenMode::kAppend;
  file->readable = (flags & O_ACCMODE) != O_WRONLY;
  return file;
}

bool CloseFile(FileHandle* file) {
  if (file == nullptr) return true;
  // The descriptor is gone after close whatever it answers (retrying could
  // close a descriptor that another thread has just been given).
  const bool closed = close(file->fd) == 0;
  delete file;
  return closed;
}

int64_t ReadFileBytes(FileHandle* file, void* buffer, int64_t count, bool* reached_end) {
  bool end = false;
  int64_t total = 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  while (total < count) {
    const int64_t offset_in_buffer = file->position - file->buffer_start;
    if (offset_in_buffer >= 0 && offset_in_buffer < file->buffer_count) {
      int64_t n = file->buffer_count - offset_in_buffer;
      if (n > count - total) n = count - total;
      std::memcpy(out + total, file->buffer + offset_in_buffer, static_cast<size_t>(n));
      total += n;
      file->position += n;
      continue;
    }
    const int64_t wanted = count - total;
    ssize_t n;
    if (wanted >= kReadAhead) {
      // Large reads go straight into the caller's buffer.
      const size_t piece = wanted > SSIZE_MAX ? static_cast<size_t>(SSIZE_MAX) : static_cast<size_t>(wanted);
      n = ReadAt(file->fd, out + total, piece, file->position);
      if (n > 0) {
        total += n;
        file->position += n;
      }
    } else {
      file->buffer_count = 0;
      n = ReadAt(file->fd, file->buffer, kReadAhead, file->position);
      if (n > 0) {
        file->buffer_start = file->position;
        file->buffer_count = static_cast<int32_t>(n);
      }
    }
    if (n == 0) end = true;
    if (n <= 0) break;
  }
  if (reached_end != nullptr) *reached_end = end;
  return total;
}

bool WriteFileBytes(FileHandle* file, const void* data, int64_t count) {
  file->buffer_count = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const size_t piece = count > SSIZE_MAX ? static_cast<size_t>(SSIZE_MAX) : static_cast<size_t>(count);
    // Appending writes at the end whatever the position says; the position then
    // follows the descriptor's.
    const ssize_t n = file->append ? write(file->fd, bytes, piece)
                                   : pwrite(file->fd, bytes, piece, static_cast<off_t>(file->position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= n;
    if (file->append) {
      const off_t at = lseek(file->fd, 0, SEEK_CUR);
      if (at >= 0) file->position = at;
    } else {
      file->position += n;
    }
  }
  return true;
}

int64_t GetFilePosition(const FileHandle* file) { return file->position; }

bool SetFilePosition(FileHandle* file, int64_t position) {
  if (position < 0) return false;
  file->position = position;
  return true;
}

int64_t GetFileLength(FileHandle* file) {
  struct stat info;
  if (fstat(file->fd, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool IsFilePositionAtEnd(FileHandle* file) {
  // Bytes the read-ahead holds at or after the position were in the file; only
  // beyond them is the system asked, by the read-ahead the next read would
  // make anyway where the file can be read.
  const int64_t offset_in_buffer = file->position - file->buffer_start;
  if (offset_in_buffer >= 0 && offset_in_buffer < file->buffer_count) return false;
  if (file->readable) {
    const ssize_t n = ReadAt(file->fd, file->buffer, kReadAhead, file->position);
    if (n >= 0) {
      file->buffer_start = file->position;
      file->buffer_count = static_cast<int32_t>(n);
      return n == 0;
    }
    file->buffer_count = 0;
  }
  return file->position >= GetFileLength(file);
}

bool SetFileLength(FileHandle* file, int64_t length) {
  if (length < 0) return false;
  file->buffer_count = 0;
  int result;
  do {
    result = ftruncate(file->fd, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace plat
