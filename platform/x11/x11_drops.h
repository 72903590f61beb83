#pragma once
// The program's windows as XDND drop targets (version 5): a drag of local
// files (text/uri-list) over a window is accepted as a copy, and the drop
// becomes the window's drop message (platform/drops.h). One drag at a time, as
// there is one pointer. Main thread only.
#include <X11/Xlib.h>

namespace plat::x11 {

// Announces the window as a drop target (XdndAware).
void AcceptDrops(Window window);

// An XDND message to one of the program's windows; false for any other
// client message, which the caller then handles.
bool HandleDndClientMessage(const XClientMessageEvent& event);

// The dropped list arriving for the drop in progress; false for any other
// selection, which the caller then handles.
bool HandleDndSelectionNotify(const XSelectionEvent& event);

// Forgets a drag in progress (the connection is closing).
void ResetDnd();

}  // namespace plat::x11
