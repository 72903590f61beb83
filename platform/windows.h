#pragma once
// Top-level windows as handles, and the timers that belong to a window.
//
// A timer is named by the window and a 32-bit id; it sends the window the timer
// message (0x113) with its id in wparam every interval (10 ms at the least)
// until it is killed or the window goes. Setting an id that already runs
// restarts it with the new interval. Timer messages come out of the main
// thread's queue (platform/events.h) after everything else that waits, one per
// timer however many periods passed while nobody took it.
//
// The headless backend's windows are records in memory; their timers run on
// the manual clock, so they fall due as the tests move it.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct NativeWindow;
// A window of the backend; null stands for "no window".
using WindowHandle = NativeWindow*;

inline constexpr uint32_t kTimerMessage = 0x113;

// A new window, not shown; null when it cannot be made.
WindowHandle CreateNativeWindow();
// The same for a window whose pictures come whole with per-pixel alpha
// (PresentLayeredImage): translucent where a compositing manager runs, shown
// opaque over black where none does.
WindowHandle CreateLayeredNativeWindow();
// The window shows its pictures' alpha (the desktop composites it).
bool IsNativeWindowTranslucent(WindowHandle window);
// Headless: while set, CreateNativeWindow fails (for tests of the failure paths).
void SetWindowCreationFailsForTesting(bool fails);
// Ends the window and every timer it has. A null or ended handle does nothing.
void DestroyNativeWindow(WindowHandle window);
// True while the handle names a window that has not been destroyed.
bool IsNativeWindow(WindowHandle window);
// The desktop's own id of the window (the X window), which helper programs
// attach their dialogs to; 0 headless or for no window.
unsigned long NativeWindowSystemId(WindowHandle window);

// False when the handle names no window.
bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms);
// False when the window has no timer of that id (or the handle names no window).
bool KillTimer(WindowHandle window, uint32_t id);

// The ids of the window's running timers, ascending (empty for no window).
std::vector<uint32_t> ActiveTimers(WindowHandle window);

// ---- where the window is and what it shows ----

struct WindowPoint {
  int32_t x = 0;
  int32_t y = 0;
};
// Right and bottom exclusive.
struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
// 32-bit ARGB pixels in rows of stride pixels, as the program draws them.
struct WindowImage {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

// The screen position of the window's client area; (0, 0) for no window.
WindowPoint ClientOrigin(WindowHandle window);
// Moves the client area to the screen rectangle. False for no window.
bool SetClientRect(WindowHandle window, const WindowRect& rect);
// The client area in screen coordinates; empty for no window.
WindowRect ClientRect(WindowHandle window);
// Shows or hides the window. False for no window.
bool ShowNativeWindow(WindowHandle window, bool show);
bool IsNativeWindowShown(WindowHandle window);
// Waits, at most timeout_ms, until a window just shown is on the screen: the
// desktop shows a window in its own time (a window manager may frame it
// first), and what is presented before is lost. The messages that come
// meanwhile stay queued. True when it is on the screen; headless a shown
// window is at once.
bool WaitForNativeWindowShown(WindowHandle window, int32_t timeout_ms);
// Minimises the window: on the desktop the window manager iconifies it
// (nothing happens where none runs); the window is told with a size message
// of kSizeMinimised (platform/events.h) once it is. False for no window.
bool MinimiseNativeWindow(WindowHandle window);
// Shows the window again, from minimised or hidden, and makes it the active
// one; a window that was minimised is told its size again. False for no window.
bool RestoreNativeWindow(WindowHandle window);
// The window is minimised (on the desktop: the window manager has it iconified).
bool IsNativeWindowMinimised(WindowHandle window);

// How the window manager decorates the window: a title bar (with its
// buttons), a frame the user can resize by, and whether it fills its monitor.
struct WindowStyle {
  bool caption = true;
  bool resizable = false;
  bool maximised = false;
};
bool SetWindowStyle(WindowHandle window, const WindowStyle& style);
WindowStyle GetWindowStyle(WindowHandle window);

// The frame the window manager draws around the client area, in pixels on
// each side; zero for a frameless window, where no manager runs or it does
// not say (the headless backend: none).
struct WindowFrame {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
WindowFrame FrameExtents(WindowHandle window);
// Gives the window a frame as a window manager would (on the desktop: the
// property a manager writes), for tests.
void SetFrameExtentsForTesting(WindowHandle window, const WindowFrame& frame);
// The client rectangle widened by the frame; empty for no window.
WindowRect OuterRect(WindowHandle window);

// The title the desktop shows for the window (at most 1024 characters come
// back). False for no window.
bool SetNativeWindowTitle(WindowHandle window, const std::u16string& title);
std::u16string NativeWindowTitle(WindowHandle window);
// Asks for the user's attention (the taskbar entry flashes) until the window
// is next activated. False for no window.
bool FlashNativeWindow(WindowHandle window);
bool IsNativeWindowFlashing(WindowHandle window);
// The whole window seen through this (0.0 clear .. 1.0 solid) where a
// compositing manager runs. False for no window.
bool SetNativeWindowOpacity(WindowHandle window, float opacity);
float NativeWindowOpacity(WindowHandle window);
// The picture the desktop shows for the window (taskbar, switcher, title
// bar): straight, not premultiplied, ARGB. An image without pixels takes the
// icon away. False for no window or an image larger than 1024 pixels a side.
bool SetNativeWindowIcon(WindowHandle window, const WindowImage& image);
// What the window's icon is now (on the desktop: read back from the server).
struct WindowIcon {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width x height, rows without gaps
};
WindowIcon NativeWindowIcon(WindowHandle window);
// To the top of the stacking order with the keyboard focus (a window that is
// not shown cannot take it). False for no window. (Raising alone, and the
// owner of a tool window: platform/tool_windows.h.)
bool FocusNativeWindow(WindowHandle window);
// Makes the window the active one (it takes the keyboard focus) without
// raising it above the program's other windows. False for no window.
bool ActivateNativeWindow(WindowHandle window);
// The program's window that is active now (on the desktop: that holds the
// focus); null when none is.
WindowHandle ActiveNativeWindow();
// The shown window of the program uppermost at the screen point; null where
// none is.
WindowHandle NativeWindowAtPoint(int32_t x, int32_t y);

// Copies the rectangles (client coordinates, clipped to the image) of the
// image to the window. False for no window or an image without pixels.
bool PresentImage(WindowHandle window, const WindowImage& image, const WindowRect* rects, int32_t count);
// Hands the whole premultiplied image to a layered window, seen through the
// constant alpha (0..255) on top of its own.
bool PresentLayeredImage(WindowHandle window, const WindowImage& image, uint8_t constant_alpha);

// Headless: what the window shows now, built up from what was presented.
struct ShownPixels {
  int32_t presents = 0;         // calls of PresentImage
  int32_t layered_presents = 0;  // calls of PresentLayeredImage
  uint8_t constant_alpha = 255;  // of the last layered present
  std::vector<WindowRect> last_rects;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width x height
};
ShownPixels ShownPixelsForTesting(WindowHandle window);
// What the window shows in its client area now, width x height pixels
// (0x00RRGGBB on the real backend), for tests that read the screen back.
std::vector<uint32_t> ReadBackWindowForTesting(WindowHandle window, int32_t width, int32_t height);
// Asks the window to close as the window manager's close button does.
void SendCloseRequestForTesting(WindowHandle window);

// Headless: where the client area is (for tests of the screen conversions).
void SetClientOriginForTesting(WindowHandle window, WindowPoint origin);

// Sends every pointer event to the window until ReleaseCapture, wherever the
// pointer is. False for no window or when the system refuses.
bool SetCapture(WindowHandle window);
// The window holding the capture; null when none does.
WindowHandle CaptureWindow();

// Ends the mouse capture that a window of the program holds, so that pointer
// events go to the window under the pointer again; nothing when none is held.
// The headless backend counts the calls instead.
void ReleaseCapture();
// Headless: the calls of ReleaseCapture since the last reset (for tests).
int32_t CaptureReleaseCount();
void ResetCaptureReleaseCount();

}  // namespace plat
