#pragma once
// Test support: the top-level windows that other programs show on the display
// the real backend is connected to, and the window manager's close request
// sent to one of them, so that a test can watch the program it started and
// close it as a user would. Only tests include this. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/windows.h"

namespace plat {

struct OtherClientWindow {
  unsigned long id = 0;
  WindowRect rect;  // the client area on the screen
};

// The mapped top-level windows that are not the program's own, in stacking
// order; empty without a display connection.
std::vector<OtherClientWindow> OtherClientWindowsForTesting();
// What the window shows in its client area, width x height pixels as
// 0x00RRGGBB; empty without a connection.
std::vector<uint32_t> ReadBackOtherClientWindowForTesting(unsigned long id, int32_t width, int32_t height);
// The window holding the keyboard focus now (any client's); 0 for none, for
// the pointer's root, and without a connection.
unsigned long FocusedWindowForTesting();
// Gives the window the keyboard focus, as a click of the window manager
// would; nothing without a connection.
void FocusOtherClientWindowForTesting(unsigned long id);
// Asks the window to close (WM_DELETE_WINDOW); nothing without a connection.
void SendCloseRequestToOtherClientForTesting(unsigned long id);
// Ends the window outright, as any client may; nothing without a connection.
void DestroyOtherClientWindowForTesting(unsigned long id);
// Sizes the window's client area as a user's drag of its frame would; nothing
// without a connection.
void ResizeOtherClientWindowForTesting(unsigned long id, int32_t width, int32_t height);
// The process the window says it belongs to (_NET_WM_PID); -1 when it says none.
int64_t OtherClientWindowPidForTesting(unsigned long id);

}  // namespace plat
