// Exclusive creation of new files: O_CREAT | O_EXCL decides in the kernel
// whether the name is free, so two makers (threads or processes) can never both
// get it, and a link placed at the name is not followed.
//
// A held file keeps the descriptor of its creation open under flock(): the
// lock belongs to that open file alone (closing another descriptor of the same
// file, as the program's file objects do, leaves it), and the kernel drops it
// with the last descriptor when the process dies.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/native_path.h"

namespace plat {

struct HeldFile {
  int descriptor = -1;
};

namespace {

// The native form of the path, its folder looked up in any letter case.
bool NativeWithFolderResolved(const char16_t* path, char* native) {
  if (path == nullptr || path[0] == 0) return false;
  if (ToNativePath(path, -1, native, PATH_MAX) == 0) return false;
  char* slash = std::strrchr(native, '/');
  if (slash != nullptr && slash != native) {
    *slash = 0;
    ResolveExistingNativePath(native);
    *slash = '/';
  }
  return true;
}

ExclusiveCreateResult OpenExclusive(const char16_t* path, char* native, int* descriptor) {
  *descriptor = -1;
  if (!NativeWithFolderResolved(path, native)) return ExclusiveCreateResult::kFailed;
  int fd;
  do {
    fd = open(native, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? ExclusiveCreateResult::kExists : ExclusiveCreateResult::kFailed;
  *descriptor = fd;
  return ExclusiveCreateResult::kCreated;
}

bool LockWithoutWaiting(int descriptor) {
  int result;
  while ((result = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

// The name still leads to the open file: nobody removed or replaced it.
bool NameLeadsTo(const char* native, int descriptor) {
  struct stat named;
  struct stat opened;
  if (lstat(native, &named) != 0 || fstat(descriptor, &opened) != 0) return false;
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

ExclusiveCreateResult CreateFileExclusive(const char16_t* path) {
  char native[PATH_MAX];
  int fd;
  const ExclusiveCreateResult made = OpenExclusive(path, native, &fd);
  // The file exists now whatever close reports; it holds no data that could be lost.
  if (made == ExclusiveCreateResult::kCreated) close(fd);
  return made;
}

ExclusiveCreateResult CreateHeldFile(const char16_t* path, HeldFile** held) {
  if (held == nullptr) return ExclusiveCreateResult::kFailed;
  *held = nullptr;
  char native[PATH_MAX];
  int fd;
  const ExclusiveCreateResult made = OpenExclusive(path, native, &fd);
  if (made != ExclusiveCreateResult::kCreated) return made;
  // Between the creation and the lock a process clearing leftovers may take
  // the new file for one: it then holds the lock (taken here: no), or has
  // already removed the name (the check after the lock). Either way the name
  // is given up to it and the caller moves on to another.
  if (!LockWithoutWaiting(fd) || !NameLeadsTo(native, fd)) {
    close(fd);
    return ExclusiveCreateResult::kExists;
  }
  auto* hold = new (std::nothrow) HeldFile;
  if (hold == nullptr) {
    unlink(native);
    close(fd);
    return ExclusiveCreateResult::kFailed;
  }
  hold->descriptor = fd;
  *held = hold;
  return ExclusiveCreateResult::kCreated;
}

void ReleaseHeldFile(HeldFile* held) {
  if (held == nullptr) return;
  close(held->descriptor);  // also drops the lock
  delete held;
}

bool DeleteFileUnlessHeld(const char16_t* path) {
  char native[PATH_MAX];
  if (!NativeWithFolderResolved(path, native)) return false;
  int fd;
  do {
    // O_NONBLOCK: a pipe at the name must not stall the open.
    fd = open(native, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat info;
  bool deleted = false;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && LockWithoutWaiting(fd) &&
      NameLeadsTo(native, fd)) {
    // Nobody else can take the lock while this one holds it, and whoever
    // holds a file removes its name only under its lock: the name cannot
    // move on to another file before the unlink.
    deleted = unlink(native) == 0;
  }
  close(fd);
  return deleted;
}

}  // namespace plat
