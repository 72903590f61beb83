#pragma once
// The X11 backend's side of the main thread's queue: X events become queue
// messages, and a blocked get waits on the X connection and on posts from other
// threads at once. Main thread only.
#include <cstdint>

#include "platform/windows.h"

namespace plat::x11 {

// Turns every event the X connection has received into queue messages, in
// order; nothing without a connection. Input of a disabled window
// (platform/window_enable.h) is dropped.
void TranslatePendingEvents();
// Turns only the server's requests to draw the program's windows again
// (their exposures) into paints, leaving every other event queued, in order,
// for the next translation: a modal wait draws the windows without handling
// anything else. Nothing without a connection.
void TranslateExposures();
// The X connection's descriptor; -1 without a connection or once it is lost.
int ConnectionDescriptor();
// The same after a round trip, so that everything the server sent before now
// has been read.
void TranslateEverythingSentSoFar();

// How long the last press of the mouse button (a virtual key of a button, the
// physical button as IsVirtualKeyDown takes it) was held, by the server's own
// times of its press and release: a program busy while the user clicked
// still tells the click from a long press. Reads what has arrived first.
// False while the button is held or no press of it has been seen.
bool LastPressLength(uint32_t virtual_key, uint32_t* milliseconds);
// Where on the root window that press came up, by the server's own event:
// a drag the program followed late ends where the user let go.
bool LastReleasePoint(uint32_t virtual_key, int32_t* x, int32_t* y);

// The server has gone: the connection is not to be waited on any more.
bool ConnectionLost();

// Takes the pens' events (motion, buttons, proximity) that the connection has
// received into the pen queue, and the pointer's position from the motion that
// waits, while every other event stays queued, in order, for the next
// translation: a long operation polls the pen this way without handling
// anything else. Nothing without a connection.
void TakePendingPenInput();

// Where the pointer is as the events of the program's windows have told it:
// known while the pointer is over one of them (or they hold it), so that the
// program need not ask the server. False when the events cannot tell (the
// pointer left them, another client grabbed it, it was just warped).
bool PointerFromEvents(int32_t* x, int32_t* y);
// The program moved the pointer: until events tell again, it is not known.
void ForgetPointerFromEvents();

// Sleeps until the X connection has something to read, the wake descriptor
// becomes readable (a post from another thread) or, unless it is -1,
// timeout_ms has passed. Without a connection only the wake descriptor is
// watched.
void WaitForInput(int wake_descriptor, int32_t timeout_ms);

// Translates events as they come until the server has mapped the window (its
// MapNotify), at most timeout_ms; true when it is mapped. What else comes is
// queued as usual.
bool WaitForXWindowMapped(unsigned long window, int32_t timeout_ms);

}  // namespace plat::x11
