/*
 * Marks a running instance by an advisory lock on a file named after it. The handle comes back
 * whether or not the lock was won, with already_held telling the two apart, and must be given to
 * CloseSingleInstanceLock. What counts is the lock and not the file, so a file left from an
 * earlier run does no harm.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

namespace plat {

struct SingleInstanceLock {
  int descriptor = -1;
};

SingleInstanceLock* OpenSingleInstanceLock(const char16_t* name, bool& already_held) {
  already_held = false;
  if (name == nullptr || name[0] == 0) return nullptr;
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (folder == nullptr || folder[0] != '/') folder = std::getenv("TMPDIR");
  if (folder == nullptr || folder[0] != '/') folder = "/tmp";
  std::string path = std::string(folder) + "/tintora-";
  for (const char16_t* c = name; *c != 0; ++c) {
    const bool kept = (*c >= u'a' && *c <= u'z') || (*c >= u'A' && *c <= u'Z') || (*c >= u'0' && *c <= u'9') ||
                      *c == u'-' || *c == u'_' || *c == u'.';
    // Replacing '/' keeps the name inside the folder: "a/b c" becomes "a_b_c", and names that come
    // out alike share one lock.
    path.push_back(kept ? static_cast<char>(*c) : '_');
  }
  path += ".lock";
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return nullptr;
  auto* lock = new (std::nothrow) SingleInstanceLock;
  if (lock == nullptr) {
    close(descriptor);
    return nullptr;
  }
  lock->descriptor = descriptor;
  int result;
  while ((result = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  already_held = result != 0 && errno == EWOULDBLOCK;
  return lock;
}

void CloseSingleInstanceLock(SingleInstanceLock* lock) {
  if (lock == nullptr) return;
  close(lock->descriptor);  // also releases the lock
  delete lock;
}

}  // namespace plat
