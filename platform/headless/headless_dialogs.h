#pragma once
// Scripted message boxes, behind platform/dialogs.h.
#include <cstdint>

#include "platform/dialogs.h"

namespace plat::headless {

int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                   MessageBoxButtons buttons);

}  // namespace plat::headless
