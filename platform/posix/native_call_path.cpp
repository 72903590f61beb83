/*
 * Converts program-form paths to native ones for file-system calls, and native ones back. The two
 * functions that fill a PATH_MAX buffer convert first and then correct the letter case in place; a
 * lookup that finds nothing leaves the text as written and still returns true, so the file call
 * itself reports a missing file.
 */
#include "platform/posix/native_call_path.h"

#include <cstring>
#include <vector>

#include "platform/native_path.h"

namespace plat::posix {

bool NativeExistingPath(const char16_t* path, char (&native)[PATH_MAX]) {
  if (path == nullptr || path[0] == 0) return false;
  if (ToNativePath(path, -1, native, PATH_MAX) == 0) return false;
  ResolveExistingNativePath(native);
  return true;
}

bool NativeNewPath(const char16_t* path, char (&native)[PATH_MAX]) {
  if (path == nullptr || path[0] == 0) return false;
  if (ToNativePath(path, -1, native, PATH_MAX) == 0) return false;
  ResolveNewNativePath(native);
  return true;
}

void ResolveNewNativePath(char* native) {
  if (ResolveExistingNativePath(native)) return;
  char* slash = std::strrchr(native, '/');
  // A slash at the very start is left alone: the parent is then the root, and cutting there would
  // leave an empty path to look up.
  if (slash != nullptr && slash != native) {
    *slash = 0;
    ResolveExistingNativePath(native);
    *slash = '/';
  }
}

void StripClosingSlashes(char* native) {
  size_t length = std::strlen(native);
  while (length > 1 && native[length - 1] == '/') native[--length] = 0;
}

bool ProgramPathFromNative(const char* native, std::u16string& out) {
  // The size includes the terminator, which is why the text is cut to needed - 1 below. The result
  // reaches out only after every check, so a false return leaves it unchanged.
  const int32_t needed = FromNativePath(native, -1, nullptr, 0);
  if (needed <= 0) return false;
  std::u16string text(static_cast<size_t>(needed), u'\0');
  if (FromNativePath(native, -1, text.data(), needed) != needed) return false;
  text.resize(static_cast<size_t>(needed - 1));
  // A name holding a '\' or bytes that are no UTF-8 does not come back as it was.
  const int32_t back_size = ToNativePath(text.c_str(), -1, nullptr, 0);
  if (back_size <= 0) return false;
  std::vector<char> back(static_cast<size_t>(back_size));
  if (ToNativePath(text.c_str(), -1, back.data(), back_size) != back_size) return false;
  if (std::strcmp(back.data(), native) != 0) return false;
  out = std::move(text);
  return true;
}

}  // namespace plat::posix
