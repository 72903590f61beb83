#pragma once
// The real shell open: xdg-open with the target as its one argument.
#include <sys/types.h>

#include "platform/shell.h"

namespace plat::posix {

// Starts xdg-open for the target (a path in the program's form, which must
// exist, or an address). With a child given, the caller waits for xdg-open
// itself; else it is waited for in the background.
ShellOpenResult StartShellOpen(const char16_t* target, bool is_address, pid_t* child);

}  // namespace plat::posix
