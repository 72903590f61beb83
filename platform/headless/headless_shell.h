#pragma once
// The recorded shell, behind platform/shell.h.
#include "platform/shell.h"

namespace plat::headless {

ShellOpenResult ShellOpen(WindowHandle owner, const char16_t* target, const char16_t* parameters);

}  // namespace plat::headless
