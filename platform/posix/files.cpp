/*
 * Answers whether a program path names something that exists, by making it native and then
 * resolving it.
 */
#include "platform/files.h"

#include <limits.h>

#include "platform/native_path.h"

namespace plat {

bool PathExists(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return false;
  char native[PATH_MAX];
  if (ToNativePath(path, -1, native, PATH_MAX) == 0) return false;
  return ResolveExistingNativePath(native);
}

}  // namespace plat
