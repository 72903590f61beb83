#pragma once
// Top-level windows as handles, and the timers that belong to a window.
//
// A timer is named by the window and a 32-bit id; it sends the window the timer
// message (0x113) with its id every interval until it is killed or the window
// goes. Setting an id that already runs restarts it with the new interval.
//
// The headless backend's windows are records in memory; their timers are
// recorded (so tests can see which run) and fire only when a test drives them.
#include <cstdint>
#include <vector>

namespace plat {

struct NativeWindow;
// A window of the backend; null stands for "no window".
using WindowHandle = NativeWindow*;

inline constexpr uint32_t kTimerMessage = 0x113;

// A new window, not shown; null when it cannot be made.
WindowHandle CreateNativeWindow();
// Headless: while set, CreateNativeWindow fails (for tests of the failure paths).
void SetWindowCreationFailsForTesting(bool fails);
// Ends the window and every timer it has. A null or ended handle does nothing.
void DestroyNativeWindow(WindowHandle window);
// True while the handle names a window that has not been destroyed.
bool IsNativeWindow(WindowHandle window);

// False when the handle names no window.
bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms);
// False when the window has no timer of that id (or the handle names no window).
bool KillTimer(WindowHandle window, uint32_t id);

// The ids of the window's running timers, ascending (empty for no window).
std::vector<uint32_t> ActiveTimers(WindowHandle window);

// Ends the mouse capture that a window of the program holds, so that pointer
// events go to the window under the pointer again; nothing when none is held.
// The headless backend counts the calls instead.
void ReleaseCapture();
// Headless: the calls of ReleaseCapture since the last reset (for tests).
int32_t CaptureReleaseCount();
void ResetCaptureReleaseCount();

}  // namespace plat
