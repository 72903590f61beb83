/*
 * Turns the target into one argument for xdg-open, starts it and maps the errno of a failed start
 * to a shell result. kStarted says only that xdg-open is running, not that it opened the target; a
 * caller who needs to know takes the child and waits for its exit status.
 */
#include "platform/posix/shell_open.h"

#include <errno.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/posix/native_call_path.h"
#include "platform/posix/spawn.h"

namespace plat::posix {

ShellOpenResult StartShellOpen(const char16_t* target, bool is_address, pid_t* child) {
  std::string argument;
  if (is_address) {
    const int32_t size = WideToUtf8(target, -1, nullptr, 0);
    if (size <= 0) return ShellOpenResult::kNotFound;
    argument.resize(static_cast<size_t>(size));
    if (WideToUtf8(target, -1, argument.data(), size) != size) return ShellOpenResult::kNotFound;
    // The size counts the closing zero, which must not become part of the argument: 11 bytes for a
    // 10-letter ASCII address are cut to 10.
    argument.resize(static_cast<size_t>(size - 1));
  } else {
    char native[PATH_MAX];
    if (!NativeExistingPath(target, native)) return ShellOpenResult::kNotFound;
    argument = native;
    // A relative name that begins with '-' would read as an option.
    if (argument[0] == '-') argument = "./" + argument;
  }
  const std::vector<std::string> arguments = {"xdg-open", argument};
  pid_t pid = -1;
  const int error = SpawnProgram(arguments, -1, &pid);
  switch (error) {
    case 0:
      break;
    case ENOMEM:
    case EAGAIN:
      return ShellOpenResult::kOutOfMemory;
    case EACCES:
    case EPERM:
      return ShellOpenResult::kAccessDenied;
    case ENOEXEC:
      return ShellOpenResult::kBadFormat;
    default:
      // xdg-open is missing: nothing is there to open anything.
      return ShellOpenResult::kNoAssociation;
  }
  if (child != nullptr) {
    *child = pid;
  } else {
    ReapInBackground(pid);
  }
  return ShellOpenResult::kStarted;
}

}  // namespace plat::posix
