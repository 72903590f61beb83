#pragma once
// The program's one connection to the X server, opened at start-up when a
// display is present. Windows of the program are made on it and registered here
// so that their events reach the queue with the program's handle. Main thread
// only.
#include <X11/Xlib.h>

#include <vector>

#include "platform/windows.h"

namespace plat::x11 {

// Opens the connection to $DISPLAY once; true while it is open.
bool OpenConnection();
// Closes it; the registered windows are forgotten.
void CloseConnection();
// The open connection, or null (also once forsaken).
Display* GetConnection();
// From now on nothing more is asked of the server: the connection reads as
// lost and as closed, and no call of Xlib is made through it. For a fault,
// which may have come inside Xlib with its lock held; any thread, no Xlib
// call on the way.
void ForsakeConnection();

// Events of the X window come to the queue as messages of the handle; events of
// windows that are not registered are dropped.
void RegisterWindow(Window window, WindowHandle handle);
void UnregisterWindow(Window window);
WindowHandle FindWindow(Window window);
// The registered X windows, in no particular order.
std::vector<Window> RegisteredWindows();

}  // namespace plat::x11
