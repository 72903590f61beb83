#pragma once
// Whether a window takes input. A disabled window receives no mouse or key
// input; modal dialogs disable the program's other windows while they are open.
//
// Until the X11 window layer exists, both backends keep the state in memory
// beside the window records. Main thread only.
#include "platform/windows.h"

namespace plat {

// False when the handle names no window.
bool EnableNativeWindow(WindowHandle window, bool enable);
// True for a live window that is not disabled (windows start enabled); false
// for a handle that names no window.
bool IsNativeWindowEnabled(WindowHandle window);

}  // namespace plat
