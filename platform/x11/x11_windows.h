#pragma once
// The program's windows as X windows on the one connection: made, placed,
// shown and ended, and the window image presented into them. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/windows.h"

namespace plat::x11 {

// A top-level X window for the handle, registered for its events; 0 when the
// connection is closed or the server refuses.
unsigned long CreateXWindow(WindowHandle handle);
void DestroyXWindow(unsigned long window);
void MoveResizeXWindow(unsigned long window, const WindowRect& rect);
// The client area on the screen, as the server has it. The answer is kept
// until the window's events say it changed (ForgetXWindowClientRect), so the
// per-tick conversions of pointer positions cost no round trip.
WindowRect XWindowClientRect(unsigned long window);
// The window moved, changed size or was framed anew: the next
// XWindowClientRect asks the server.
void ForgetXWindowClientRect(unsigned long window);
// Every one of them, before the connection closes.
void ForgetXWindowClientRects();
void ShowXWindow(unsigned long window, bool show);
// Copies the rectangles of the image into the window (through shared memory
// when the server offers it) and sends them off.
bool PresentToXWindow(unsigned long window, const WindowImage& image, const WindowRect* rects, int32_t count);
std::vector<uint32_t> ReadBackXWindow(unsigned long window, int32_t width, int32_t height);
void SendCloseRequest(unsigned long window);
// Whether presents go through shared memory (MIT-SHM).
bool UsesSharedMemory();
// Switches shared memory off (or back on where offered), for measuring both.
void SetSharedMemoryAllowed(bool allowed);
// Gives the shared picture back before the connection closes.
void ReleaseSharedImage();

}  // namespace plat::x11
