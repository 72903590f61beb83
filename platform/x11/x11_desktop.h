#pragma once
// What the X server knows about the desktop as a whole: the monitors (XRandR)
// and the work area the window manager leaves free (_NET_WORKAREA), the
// pointer and the keyboard as they are now, the colour of a screen pixel, the
// cursor shape over the program's windows, and the explicit pointer grab.
// Every call answers its "nothing" value without a connection. Main thread
// only.
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "platform/cursors.h"
#include "platform/monitors.h"
#include "platform/windows.h"

namespace plat::x11 {

// count 32-bit items of the window's property of the type from the offset
// (in items); false when it is missing, of another type or shorter.
bool ReadProperty32(Display* display, Window window, const char* name, Atom type, long offset, long count,
                    std::vector<long>* out);
// The same for a CARDINAL property.
bool ReadCardinals(Display* display, Window window, const char* name, long offset, long count,
                   std::vector<long>* out);

// The active monitors, the primary one first (else in the server's order),
// each with its work area: the window manager's work area on the current
// desktop cut to the monitor (the whole monitor where the manager gives none
// or the cut is empty). Without RandR monitors the default screen is the one
// monitor. Empty without a connection.
std::vector<MonitorInfo> QueryMonitors();

// Asks the server for the root window's screen-change events (XRandR).
void WatchDisplayChanges();
// The event tells of a change of the monitors; Xlib's idea of the screen is
// brought up to date.
bool IsDisplayChangeEvent(XEvent& event);

// The pointer in root coordinates and the button and modifier state.
struct PointerState {
  int32_t x = 0;
  int32_t y = 0;
  unsigned int mask = 0;
};
bool QueryPointer(PointerState* out);
void WarpPointer(int32_t x, int32_t y);

// True while the virtual key (or mouse button) is held on the server's
// keyboard and pointer. Buttons are the physical ones, as the virtual keys
// of the mouse buttons are: with the buttons swapped, the left one is the
// secondary button.
bool IsVirtualKeyDown(uint32_t virtual_key);

// The virtual key of the keycode whose unshifted symbol in the group in use
// is `active` (VirtualKeyOfKey over the key's levels and groups on this
// server).
uint32_t VirtualKeyOfKeycode(unsigned int keycode, int group, unsigned long active);

// The pointer mapping sends the first physical button to the third
// logical one (a left-handed mouse).
bool PointerButtonsSwapped();

// 0x00RRGGBB of the root window's pixel; 0 outside the screen.
uint32_t RootPixel(int32_t x, int32_t y);

// The window of the program whose area is uppermost at the root point; null
// where none is.
WindowHandle WindowAtRootPoint(int32_t x, int32_t y);

// The shape (or, while hidden, an empty cursor) that every window of the
// program shows, and the one window that has just been made.
void ApplyCursor(StandardCursor shape, bool hidden);
void ApplyCursorTo(unsigned long window);
// Makes the cursor that kOwnImage stands for from straight ARGB pixels and
// shows it where kOwnImage is the shape; false when the server cannot (the
// shape kOwnImage then shows the arrow).
bool MakeImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t hot_x,
                     int32_t hot_y);
// Frees the cursors made for this connection before it closes.
void ReleaseCursors();

// Pointer events go to the window until the grab is released, wherever the
// pointer is. False when the server refuses (another client holds a grab, the
// window is not viewable).
bool GrabPointer(unsigned long window);
void UngrabPointer();

}  // namespace plat::x11
