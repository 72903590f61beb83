// Copying, moving and deleting whole files. Nothing here ever replaces a file
// the caller did not ask to replace: a move's target is reserved by the system
// call itself (RENAME_NOREPLACE, else a hard link), and an exclusive copy creates
// its target with O_EXCL.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/posix/native_call_path.h"

namespace plat {
namespace {

FileOpResult FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileOpResult::kNotFound;
    case EEXIST:
    case ENOTEMPTY:
      return FileOpResult::kExists;
    case EBUSY:
    case ETXTBSY:
      return FileOpResult::kInUse;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileOpResult::kAccessDenied;
    default:
      return FileOpResult::kFailed;
  }
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The file's data on the disk: a file renamed over another before its data
// is written may come back empty after a crash, with the old one gone. False
// when the system reports that the data could not be written.
bool SyncFile(const char* path) {
  const int fd = OpenRetrying(path, O_RDONLY, 0);
  if (fd < 0) return false;
  int synced;
  do {
    synced = fsync(fd);
  } while (synced != 0 && errno == EINTR);
  const bool ok = synced == 0 || errno == EINVAL || errno == EROFS;
  close(fd);
  return ok;
}

// The folder's entries on the disk, so that a rename in it lasts; a folder
// that can't be synced is left as it is.
void SyncFolderOf(const char* path) {
  std::string folder(path);
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
  const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

// Copies everything from the source descriptor to the target descriptor.
bool CopyDescriptor(int source, int target) {
  char buffer[65536];
  for (;;) {
    ssize_t got = read(source, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    ssize_t done = 0;
    while (done < got) {
      const ssize_t put = write(target, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

FileOpResult CopyNative(const char* source, const char* target, bool fail_if_exists) {
  const int in = OpenRetrying(source, O_RDONLY, 0);
  if (in < 0) return errno == ENOENT || errno == ENOTDIR ? FileOpResult::kNotFound : FromErrno(errno);
  struct stat source_info;
  if (fstat(in, &source_info) != 0 || !S_ISREG(source_info.st_mode)) {
    close(in);
    return FileOpResult::kFailed;
  }
  const mode_t mode = source_info.st_mode & 0777;
  // Without the exclusive flag the target is opened without emptying it first,
  // so that a target that is the source itself is found before anything is lost.
  const int flags = fail_if_exists ? O_WRONLY | O_CREAT | O_EXCL : O_WRONLY | O_CREAT;
  struct stat before;
  const bool existed = !fail_if_exists && stat(target, &before) == 0;
  const int out = OpenRetrying(target, flags, mode);
  if (out < 0) {
    const int error = errno;
    close(in);
    // A missing source was ruled out above: a missing folder of the target
    // must not read as "source not found".
    const FileOpResult result = FromErrno(error);
    return result == FileOpResult::kNotFound ? FileOpResult::kFailed : result;
  }
  struct stat target_info;
  bool ok = fstat(out, &target_info) == 0;
  if (ok && target_info.st_dev == source_info.st_dev && target_info.st_ino == source_info.st_ino) {
    close(out);
    close(in);
    return FileOpResult::kFailed;
  }
  ok = ok && (fail_if_exists || ftruncate(out, 0) == 0);
  ok = ok && CopyDescriptor(in, out);
  close(in);
  ok = close(out) == 0 && ok;
  if (!ok) {
    // A file this call made holds nothing the caller had; leave none behind.
    if (!existed) unlink(target);
    return FileOpResult::kFailed;
  }
  return FileOpResult::kSuccess;
}

// A file moved to another file system: an exclusive copy, then the source goes.
FileOpResult MoveAcrossDevices(const char* source, const char* target) {
  struct stat info;
  if (lstat(source, &info) != 0) return FromErrno(errno);
  if (!S_ISREG(info.st_mode)) return FileOpResult::kFailed;
  const FileOpResult copied = CopyNative(source, target, true);
  if (copied != FileOpResult::kSuccess) return copied;
  // The source goes only once its copy is safely written.
  if (!SyncFile(target)) {
    unlink(target);
    return FileOpResult::kFailed;
  }
  SyncFolderOf(target);
  if (unlink(source) != 0) {
    const int error = errno;
    unlink(target);
    return FromErrno(error);
  }
  return FileOpResult::kSuccess;
}

// For file systems without RENAME_NOREPLACE.
FileOpResult MoveWithoutNoReplace(const char* source, const char* target) {
  struct stat info;
  if (lstat(source, &info) != 0) return FromErrno(errno);
  if (!S_ISDIR(info.st_mode)) {
    if (link(source, target) == 0) {
      if (unlink(source) == 0) return FileOpResult::kSuccess;
      const int error = errno;
      unlink(target);
      return FromErrno(error);
    }
    if (errno == EXDEV) return MoveAcrossDevices(source, target);
    if (errno != EPERM && errno != EOPNOTSUPP) return FromErrno(errno);
  }
  // No hard links here (or a folder): the target is checked just before the
  // rename, which is the best such a file system allows.
  struct stat existing;
  if (lstat(target, &existing) == 0) return FileOpResult::kExists;
  if (rename(source, target) == 0) return FileOpResult::kSuccess;
  return FromErrno(errno);
}

}  // namespace

FileOpResult CopyFile(const char16_t* source, const char16_t* target, bool fail_if_exists) {
  char native_source[PATH_MAX];
  char native_target[PATH_MAX];
  if (!posix::NativeExistingPath(source, native_source)) return FileOpResult::kNotFound;
  if (!posix::NativeNewPath(target, native_target)) return FileOpResult::kFailed;
  return CopyNative(native_source, native_target, fail_if_exists);
}

FileOpResult MoveFile(const char16_t* source, const char16_t* target) {
  char native_source[PATH_MAX];
  char native_target[PATH_MAX];
  if (!posix::NativeExistingPath(source, native_source)) return FileOpResult::kNotFound;
  if (!posix::NativeNewPath(target, native_target)) return FileOpResult::kFailed;
  posix::StripClosingSlashes(native_source);
  posix::StripClosingSlashes(native_target);
  if (renameat2(AT_FDCWD, native_source, AT_FDCWD, native_target, RENAME_NOREPLACE) == 0)
    return FileOpResult::kSuccess;
  const int error = errno;
  if (error == EXDEV) return MoveAcrossDevices(native_source, native_target);
  if (error == EINVAL || error == ENOSYS) return MoveWithoutNoReplace(native_source, native_target);
  const FileOpResult result = FromErrno(error);
  // A missing folder of the target must not read as "source not found".
  struct stat info;
  return result == FileOpResult::kNotFound && lstat(native_source, &info) == 0 ? FileOpResult::kFailed : result;
}

bool DeleteFile(const char16_t* path) {
  char native[PATH_MAX];
  if (!posix::NativeExistingPath(path, native)) return false;
  struct stat info;
  if (lstat(native, &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return unlink(native) == 0;
}

FileOpResult LinkFile(const char16_t* existing, const char16_t* new_name) {
  char native_existing[PATH_MAX];
  char native_new[PATH_MAX];
  if (!posix::NativeExistingPath(existing, native_existing)) return FileOpResult::kNotFound;
  if (!posix::NativeNewPath(new_name, native_new)) return FileOpResult::kFailed;
  struct stat info;
  if (lstat(native_existing, &info) != 0) return FromErrno(errno);
  if (!S_ISREG(info.st_mode)) return FileOpResult::kFailed;
  if (link(native_existing, native_new) == 0) return FileOpResult::kSuccess;
  // The existing name was there a moment ago: what is missing is the new
  // name's folder.
  const FileOpResult result = FromErrno(errno);
  return result == FileOpResult::kNotFound ? FileOpResult::kFailed : result;
}

FileOpResult ReplaceFile(const char16_t* source, const char16_t* target) {
  char native_source[PATH_MAX];
  char native_target[PATH_MAX];
  if (!posix::NativeExistingPath(source, native_source)) return FileOpResult::kNotFound;
  // The target's own letter case when it exists, so that no second file of
  // another case is made beside it; else its folder's.
  if (!posix::NativeExistingPath(target, native_target)) return FileOpResult::kFailed;
  struct stat info;
  if (lstat(native_target, &info) != 0 && !posix::NativeNewPath(target, native_target)) return FileOpResult::kFailed;
  if (lstat(native_source, &info) != 0) return FromErrno(errno);
  if (!S_ISREG(info.st_mode)) return FileOpResult::kFailed;
  if (lstat(native_target, &info) == 0 && S_ISDIR(info.st_mode)) return FileOpResult::kFailed;
  // The old file goes only once the new one is safely written.
  if (!SyncFile(native_source)) return FileOpResult::kFailed;
  if (rename(native_source, native_target) == 0) {
    SyncFolderOf(native_target);
    return FileOpResult::kSuccess;
  }
  const int error = errno;
  // The source was there a moment ago: a missing folder of the target must
  // not read as "source not found".
  const FileOpResult result = error == EXDEV ? FileOpResult::kFailed : FromErrno(error);
  return result == FileOpResult::kNotFound ? FileOpResult::kFailed : result;
}

}  // namespace plat
