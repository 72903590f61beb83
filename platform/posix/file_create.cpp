// Exclusive creation of new files: O_CREAT | O_EXCL decides in the kernel
// whether the name is free, so two makers (threads or processes) can never both
// get it, and a link placed at the name is not followed.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"
#include "platform/native_path.h"

namespace plat {

ExclusiveCreateResult CreateFileExclusive(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return ExclusiveCreateResult::kFailed;
  char native[PATH_MAX];
  if (ToNativePath(path, -1, native, PATH_MAX) == 0) return ExclusiveCreateResult::kFailed;
  char* slash = std::strrchr(native, '/');
  if (slash != nullptr && slash != native) {
    *slash = 0;
    ResolveExistingNativePath(native);
    *slash = '/';
  }
  int fd;
  do {
    fd = open(native, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? ExclusiveCreateResult::kExists : ExclusiveCreateResult::kFailed;
  // The file exists now whatever close reports; it holds no data that could be lost.
  close(fd);
  return ExclusiveCreateResult::kCreated;
}

}  // namespace plat
