#pragma once
// Layered windows with per-pixel alpha: where a compositing manager runs,
// such a window gets a 32-bit ARGB visual and its premultiplied picture goes
// to it as it is; where none runs it is an ordinary window and shows the
// picture opaque (over black). Main thread only.
#include <cstdint>

#include "platform/windows.h"

namespace plat::x11 {

// A compositing manager owns the screen's _NET_WM_CM_S selection.
bool CompositorRunning();

// A window for the handle as CreateXWindow makes one, with the ARGB visual
// when a compositor runs and the server has such a visual; 0 on failure.
unsigned long CreateLayeredXWindow(WindowHandle handle);
// The window has the ARGB visual.
bool IsTranslucentXWindow(unsigned long window);
// Puts the whole premultiplied picture into an ARGB window; false for any
// other window.
bool PresentToTranslucentXWindow(unsigned long window, const WindowImage& image);
// Frees what the ARGB window held (its colour map and drawing context);
// before the window is destroyed.
void ForgetTranslucentXWindow(unsigned long window);
// The same for every ARGB window, before the connection closes.
void ForgetTranslucentXWindows();

}  // namespace plat::x11
