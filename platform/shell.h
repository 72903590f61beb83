#pragma once
// Opening a document, folder or address with the program the desktop associates
// with it.
//
// The real backend starts xdg-open with the target as its one argument (never
// through a shell) and does not wait for it. The headless backend starts
// nothing: it records what it was asked to open and answers the next result a
// test queued (started when none is queued).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat {

enum class ShellOpenResult : int32_t {
  kStarted = 0,
  kNotFound = 1,       // the file or folder does not exist
  kAccessDenied = 2,   // it may not be opened
  kNoAssociation = 3,  // no program is there to open it
  kOutOfMemory = 4,
  kBadFormat = 5,
};

// Opens the target: a path in the program's form, or an address with a scheme
// ("https://...", "mailto:..."). A path that names nothing answers kNotFound
// before anything starts. The parameters are recorded by the headless backend;
// xdg-open takes none, so the real backend does not pass them on.
ShellOpenResult ShellOpen(WindowHandle owner, const char16_t* target, const char16_t* parameters);

struct ShellOpenRecord {
  WindowHandle owner = nullptr;
  std::u16string target;      // as the caller gave it
  std::u16string parameters;  // empty when none were given
};

// The headless backend's shell.
class HeadlessShell {
 public:
  // Results are taken first in, first out.
  static void QueueResult(ShellOpenResult result);
  // Every open that got as far as the shell since the last Reset, in order.
  static std::vector<ShellOpenRecord> Opened();
  // Forgets the records and the queued results.
  static void Reset();
};

}  // namespace plat
