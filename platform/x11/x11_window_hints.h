#pragma once
// What the program tells the window manager about its X windows (title,
// urgency, opacity, decorations, tool-window role) and what the manager tells
// it back (the frame it drew around the window). Each does nothing without a
// connection or for window 0. Main thread only.
#include <cstdint>
#include <string>

#include "platform/windows.h"

namespace plat::x11 {

// What desktops know a program's top-level windows by: WM_CLASS ("tintora",
// "Tintora") for task bars and window rules, _NET_WM_PID with
// WM_CLIENT_MACHINE for the process behind the window, and WM_HINTS (the
// window takes the keyboard, shown normally). Once, when the window is made.
void SetXWindowIdentity(unsigned long window);

// _NET_WM_NAME in UTF-8, and WM_NAME for managers that read only that.
void SetXWindowTitle(unsigned long window, const std::u16string& title);
std::u16string XWindowTitle(unsigned long window);

// The urgency hint of WM_HINTS: the taskbar entry asks for attention.
void SetXWindowUrgency(unsigned long window, bool urgent);
bool XWindowUrgency(unsigned long window);

// _NET_WM_WINDOW_OPACITY for a compositing manager (0.0 .. 1.0); fully
// opaque removes the property.
void SetXWindowOpacity(unsigned long window, double opacity);

// _NET_WM_ICON: width, height, then the rows of straight ARGB pixels; an
// icon without pixels removes the property.
void SetXWindowIcon(unsigned long window, const WindowIcon& icon);
WindowIcon XWindowIcon(unsigned long window);

// A title bar or none (_MOTIF_WM_HINTS), and a frame the user cannot resize
// by (equal minimum and maximum size in WM_NORMAL_HINTS) unless resizable.
void SetXWindowDecorations(unsigned long window, const WindowStyle& style, int32_t width, int32_t height);

// The frame the manager draws (_NET_FRAME_EXTENTS); zero where it draws none
// or does not say.
WindowFrame XWindowFrameExtents(unsigned long window);
// Writes the property as a manager would.
void SetXWindowFrameExtentsForTesting(unsigned long window, const WindowFrame& frame);

// The keyboard focus (through the manager when one runs).
void FocusXWindow(unsigned long window);
// The window holding the keyboard focus; 0 for none (or the pointer's).
unsigned long FocusedXWindow();

// Asks the manager to iconify the window (ICCCM WM_CHANGE_STATE); without a
// manager nothing changes.
void IconifyXWindow(unsigned long window);
// Maps the window again (an iconified one comes back, ICCCM) at the top and
// asks for it to be activated.
void DeiconifyXWindow(unsigned long window);
// The manager has the window iconified: WM_STATE says IconicState.
bool XWindowIconic(unsigned long window);

}  // namespace plat::x11
