#pragma once
// Whether a window takes input. A disabled window receives no mouse or key
// input; modal dialogs disable the program's other windows while they are open.
//
// Both backends keep the state beside the window records; on the desktop the
// input the server sends a disabled window is dropped, also what arrived
// while the program was waiting on the dialog and is read only afterwards.
// Main thread only.
#include "platform/windows.h"

namespace plat {

// False when the handle names no window.
bool EnableNativeWindow(WindowHandle window, bool enable);
// True for a live window that is not disabled (windows start enabled); false
// for a handle that names no window.
bool IsNativeWindowEnabled(WindowHandle window);

}  // namespace plat
