#include "platform/native_path.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/code_page.h"

namespace plat {

namespace {

// A surrogate without its partner has no UTF-8 form: converted as U+FFFD it
// would name the file that holds that character.
bool HasLoneSurrogate(const char16_t* path, int32_t count) {
  for (int32_t i = 0; count < 0 ? path[i] != 0 : i < count; ++i) {
    const char16_t unit = path[i];
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    const bool more = count < 0 || i + 1 < count;
    if (unit > 0xDBFF || !more || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) return true;
    ++i;
  }
  return false;
}

}  // namespace

int32_t ToNativePath(const char16_t* path, int32_t count, char* out, int32_t out_size) {
  if (path == nullptr || HasLoneSurrogate(path, count)) return 0;
  const int32_t written = WideToUtf8(path, count, out, out_size);
  if (written > 0 && out != nullptr && out_size > 0) {
    // '\' is a single byte in UTF-8 and never part of a longer sequence.
    for (int32_t i = 0; i < written; ++i)
      if (out[i] == '\\') out[i] = '/';
  }
  return written;
}

int32_t FromNativePath(const char* path, int32_t count, char16_t* out, int32_t out_count) {
  const int32_t written = Utf8ToWide(path, count, out, out_count);
  if (written > 0 && out != nullptr && out_count > 0) {
    for (int32_t i = 0; i < written; ++i)
      if (out[i] == u'/') out[i] = u'\\';
  }
  return written;
}

namespace {

bool Exists(const char* path) { return access(path, F_OK) == 0; }

// An entry of that very name, a link to nothing among them.
bool NameTaken(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// Looks in `folder` for an entry whose name equals `name` (length bytes) but for
// letter case, and copies the first such name by byte order over `name`.
bool MatchInFolder(const char* folder, char* name, size_t length) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return false;
  char best[NAME_MAX + 1];
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (std::strlen(entry->d_name) != length) continue;
    if (!EqualIgnoringAsciiCase(entry->d_name, name, length)) continue;
    if (!found || std::memcmp(entry->d_name, best, length) < 0) {
      std::memcpy(best, entry->d_name, length);
      found = true;
    }
  }
  closedir(dir);
  if (found) std::memcpy(name, best, length);
  return found;
}

}  // namespace

bool ResolveExistingNativePath(char* path) {
  if (path == nullptr || path[0] == 0) return false;
  if (Exists(path)) return true;
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) return false;
  char saved[PATH_MAX];
  std::memcpy(saved, path, length + 1);

  size_t start = 0;
  while (path[start] == '/') ++start;
  while (start < length) {
    size_t end = start;
    while (end < length && path[end] != '/') ++end;
    const char after = path[end];
    path[end] = 0;
    if (!Exists(path)) {
      // A link to nothing is that name's own entry: a file of another letter
      // case beside it is another file, which the caller must not reach.
      if (NameTaken(path)) {
        std::memcpy(path, saved, length + 1);
        return false;
      }
      bool matched = false;
      if (end - start <= NAME_MAX) {
        // The folder that holds the component: what comes before it, or the
        // current folder for a relative path's first component.
        const char first = path[start];
        path[start] = 0;
        char name[NAME_MAX + 1];
        std::memcpy(name, saved + start, end - start);
        const char* folder = start == 0 ? "." : path;
        matched = MatchInFolder(folder, name, end - start);
        path[start] = first;
        if (matched) std::memcpy(path + start, name, end - start);
      }
      if (!matched) {
        std::memcpy(path, saved, length + 1);
        return false;
      }
    }
    path[end] = after;
    start = end;
    while (start < length && path[start] == '/') ++start;
  }
  return true;
}

}  // namespace plat
