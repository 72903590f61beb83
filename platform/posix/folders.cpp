// Folders over the POSIX calls, and the user's special folders as the XDG rules
// name them.
#include "platform/folders.h"

#include <dirent.h>
#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <string>

#include "platform/native_path.h"
#include "platform/posix/native_call_path.h"

namespace plat {
namespace {

// ---- special folders ----

std::string Environment(const char* name) {
  // An unset variable and one set to nothing both come back empty, so callers need one test for
  // both.
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// The result is empty when neither HOME nor the account entry names a folder; callers check for
// that before they append to it, or "/Desktop" at the root would come out.
std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  // No HOME: the account's own entry.
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return std::string();
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The value of `key` in user-dirs.dirs: lines of the form KEY="$HOME/Name" or
// KEY="/absolute/path". Empty when the file or the key is missing.
std::string UserDirsEntry(const std::string& home, const char* key) {
  std::string config = Environment("XDG_CONFIG_HOME");
  // A relative setting counts as none, and the file is then looked for under the home folder.
  if (!IsAbsolute(config)) {
    if (home.empty()) return std::string();
    config = home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  if (!in) return std::string();
  const std::string prefix = std::string(key) + "=";
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(prefix.size());
    // The size test comes first because a lone quote is both front and back, and size() - 2 below
    // would wrap around for it.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // The file's own escapes: \" \\ \$ \`.
    std::string unescaped;
    // A backslash is dropped and the character after it taken as it is, so a\"b becomes a"b; a
    // backslash at the very end has nothing to escape and stays.
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped += value[i];
    }
    // With home /home/u, "$HOME/Music" becomes /home/u/Music and "$HOME" alone becomes /home/u.
    // "$HOMEWORK" is left as it is, and the absolute path test below then drops it.
    if (unescaped.compare(0, 5, "$HOME") == 0 && (unescaped.size() == 5 || unescaped[5] == '/')) {
      if (home.empty()) continue;
      unescaped = home + unescaped.substr(5);
    }
    // The last valid line holds, as in the XDG tools.
    if (IsAbsolute(unescaped)) found = unescaped;
  }
  return found;
}

// Asks the environment variable first, then user-dirs.dirs, then falls back to a name below home.
// The file is asked even without a home, since XDG_CONFIG_HOME alone can lead to it. Empty means
// no answer.
std::string UserDir(const char* key, const char* fallback_name) {
  std::string value = Environment(key);
  if (IsAbsolute(value)) return value;
  const std::string home = HomeFolder();
  value = UserDirsEntry(home, key);
  if (!value.empty()) return value;
  if (home.empty()) return std::string();
  return home + "/" + fallback_name;
}

// mkdir -p: every missing folder on the way is made.
bool MakeNativeFolders(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  // The search starts at 1 to step over the leading slash. For /a/b/c it makes /a, then /a/b; the
  // last find gives npos, for which substr returns the whole path, and the loop ends after that.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // EEXIST is no failure, as the upper folders are usually there already or another process may
    // have just made one. It is also what a file in the way gives, so the closing stat has the
    // last word.
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Guards the two variables below, which must change together.
std::mutex g_system_folder_mutex;
std::u16string g_system_folder;
bool g_has_system_folder = false;

}  // namespace

// Writes out only on success. A branch that finds nothing leaves path empty, and the single
// absolute path test after the switch turns that into false.
bool GetSpecialFolder(SpecialFolder folder, std::u16string& out) {
  std::string path;
  switch (folder) {
    case SpecialFolder::kDesktop:
      path = UserDir("XDG_DESKTOP_DIR", "Desktop");
      break;
    case SpecialFolder::kDocuments:
      path = UserDir("XDG_DOCUMENTS_DIR", "Documents");
      break;
    case SpecialFolder::kPictures:
      path = UserDir("XDG_PICTURES_DIR", "Pictures");
      break;
    case SpecialFolder::kAppData: {
      path = Environment("XDG_DATA_HOME");
      if (!IsAbsolute(path)) {
        const std::string home = HomeFolder();
        path = home.empty() ? std::string() : home + "/.local/share";
      }
      break;
    }
    case SpecialFolder::kTemporary:
      path = Environment("TMPDIR");
      if (!IsAbsolute(path)) path = "/tmp";
      break;
  }
  if (!IsAbsolute(path)) return false;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Paintings are saved into the documents folder and pictures exported into
  // the pictures folder, so a fresh account without them must not make every
  // first save fail: both are made when missing.
  const bool made_when_missing =
      folder == SpecialFolder::kDocuments || folder == SpecialFolder::kPictures;
  if (made_when_missing && !MakeNativeFolders(path)) return false;
  std::u16string text;
  if (!posix::ProgramPathFromNative(path.c_str(), text)) return false;
  out = std::move(text);
  return true;
}

bool GetSystemFolder(std::u16string& out) {
  std::lock_guard<std::mutex> guard(g_system_folder_mutex);
  if (!g_has_system_folder) return false;
  out = g_system_folder;
  return true;
}

void SetSystemFolderForTesting(const char16_t* folder) {
  std::lock_guard<std::mutex> guard(g_system_folder_mutex);
  g_has_system_folder = folder != nullptr;
  // A null folder must not reach the string assignment, so clearing goes through an empty literal.
  g_system_folder = folder != nullptr ? folder : u"";
}

// Asks with stat and access instead of entering the folder, so the current folder of the process
// stays put. stat follows links, so a link to a folder counts as one.
bool IsFolderAccessible(const char16_t* path) {
  char native[PATH_MAX];
  if (!posix::NativeExistingPath(path, native)) return false;
  struct stat info;
  if (stat(native, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // What entering the folder needs: the right to search it.
  return access(native, X_OK) == 0;
}

bool IsSymbolicLink(const char16_t* path) {
  char native[PATH_MAX];
  if (!posix::NativeExistingPath(path, native)) return false;
  // With a closing slash the system would follow the link, and lstat would describe the folder
  // behind it instead of the link.
  posix::StripClosingSlashes(native);
  struct stat info;
  return lstat(native, &info) == 0 && S_ISLNK(info.st_mode);
}

// Compares device and inode numbers, not text, so links, ".." and letter case do not mislead it.
// The outer folder must exist; inner may be a path yet to be made. The same folder counts as
// inside.
bool IsSameOrInsideFolder(const char16_t* inner, const char16_t* outer) {
  char native_outer[PATH_MAX];
  char native_inner[PATH_MAX];
  if (!posix::NativeExistingPath(outer, native_outer) || !posix::NativeNewPath(inner, native_inner)) return false;
  struct stat outer_info;
  if (stat(native_outer, &outer_info) != 0) return false;

  // The nearest existing folder of inner, as the system spells it.
  std::string path = native_inner;
  char resolved[PATH_MAX];
  // realpath fails on a path that is not there, so the last part is cut until it succeeds:
  // /r/src/new/deeper, then /r/src/new, then /r/src. A relative path that runs out of parts ends
  // at the current folder.
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (realpath(path.empty() ? "." : path.c_str(), resolved) != nullptr) break;
    if (path.empty() || path == "/") return false;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
      path.clear();
    } else if (slash == 0) {
      // Keeps the root for a path such as /new; an empty path would mean the current folder here.
      path = "/";
    } else {
      path.resize(slash);
    }
  }
  // Walk up from there to the root, looking for outer.
  std::string walk = resolved;
  // The resolved path is absolute and free of links, so cutting its last part gives the real
  // parent, and the walk is sure to reach "/".
  for (;;) {
    struct stat info;
    // Inode numbers are unique only within one file system, so the device has to match too.
    if (stat(walk.c_str(), &info) == 0 && info.st_dev == outer_info.st_dev && info.st_ino == outer_info.st_ino)
      return true;
    if (walk == "/") return false;
    const size_t slash = walk.find_last_of('/');
    walk.resize(slash == 0 ? 1 : slash);
  }
}

// Makes the last folder only: a missing parent or a name already taken gives false.
bool MakeFolder(const char16_t* path) {
  char native[PATH_MAX];
  if (path == nullptr || path[0] == 0) return false;
  if (ToNativePath(path, -1, native, PATH_MAX) == 0) return false;
  posix::StripClosingSlashes(native);
  // Finds a parent that is spelled in another letter case, so MADE\Child lands in an existing
  // "made".
  posix::ResolveNewNativePath(native);
  return mkdir(native, 0777) == 0;
}

bool RemoveFolder(const char16_t* path) {
  char native[PATH_MAX];
  if (!posix::NativeExistingPath(path, native)) return false;
  posix::StripClosingSlashes(native);
  // rmdir takes only an empty folder, and with the closing slash gone it refuses a link to a
  // folder.
  return rmdir(native) == 0;
}

// ---- listing ----

struct FolderListing {
  // Owned by the listing from OpenFolderListing until CloseFolderListing closes it.
  DIR* dir = nullptr;
  std::string folder;  // native, with a closing '/'
};

FolderListing* OpenFolderListing(const char16_t* folder) {
  char native[PATH_MAX];
  if (!posix::NativeExistingPath(folder, native)) return nullptr;
  DIR* dir = opendir(native);
  if (dir == nullptr) return nullptr;
  // The non-throwing form gives null on failure, so the folder opened above can still be closed.
  FolderListing* listing = new (std::nothrow) FolderListing;
  if (listing == nullptr) {
    closedir(dir);
    return nullptr;
  }
  listing->dir = dir;
  listing->folder = native;
  if (listing->folder.back() != '/') listing->folder += '/';
  return listing;
}

bool NextFolderEntry(FolderListing* listing, FolderEntry& entry) {
  if (listing == nullptr) return false;
  for (;;) {
    errno = 0;
    const dirent* found = readdir(listing->dir);
    if (found == nullptr) return false;
    std::u16string name;
    // A name that has no program form is passed over, so one such entry does not end the listing.
    if (!posix::ProgramPathFromNative(found->d_name, name)) continue;
    bool is_folder = found->d_type == DT_DIR;
    bool is_link = found->d_type == DT_LNK;
    // Some file systems do not report a type, and for a link the type says nothing about its
    // target; both need a further call.
    if (found->d_type == DT_UNKNOWN || is_link) {
      const std::string full = listing->folder + found->d_name;
      struct stat info;
      // lstat keeps a link visible as a link. If it fails, both flags stay false and the entry is
      // still reported.
      if (found->d_type == DT_UNKNOWN && lstat(full.c_str(), &info) == 0) {
        is_link = S_ISLNK(info.st_mode);
        is_folder = S_ISDIR(info.st_mode);
      }
      // Here stat follows the link: one to a folder is both link and folder, one that points
      // nowhere is only a link.
      if (is_link) is_folder = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    entry.name = std::move(name);
    entry.isFolder = is_folder;
    entry.isLink = is_link;
    return true;
  }
}

void CloseFolderListing(FolderListing* listing) {
  if (listing == nullptr) return;
  closedir(listing->dir);
  delete listing;
}

}  // namespace plat
