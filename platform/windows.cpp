/*
 * Carries each window call to a memory record and, where XWindow gives a nonzero id, to the X
 * window beside it. Most setters change the record first and stop when it refuses the handle, so a
 * dead handle ends in false before X is asked. Many getters go the other way: they ask the X
 * window what is true now and fall back to the record. The record also holds the X id, so it has
 * to exist before the first lookup and outlive the last one. Beyond the records, the state here is
 * the capture holder and a test switch.
 */
#include "platform/windows.h"

#include <atomic>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/events_internal.h"
#include "platform/headless/headless_windows.h"
#include "platform/tool_windows.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_drops.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_translucent.h"
#include "platform/x11/x11_window_hints.h"
#include "platform/x11/x11_windows.h"

// Every window is a memory record (its timers, style and placement); on the
// real backend with a display open, an X window stands beside it and the
// record's placement, visibility and pictures go to it as well.
namespace plat {

namespace {
// Checked before a record is made, so a forced failure leaves nothing to undo; it applies to plain
// and layered windows alike.
std::atomic<bool> g_creation_fails{false};
// Only remembers the handle and does not own the window. DestroyNativeWindow and ReleaseCapture
// clear it, and CaptureWindow checks again that it still names a window.
WindowHandle g_capture = nullptr;

// Zero means there is only the record to work on: the headless backend, or X11 with no display
// open. Callers use the result as their branch condition, so these cases need no test of their
// own.
unsigned long XWindow(WindowHandle window) {
  if (CurrentBackend() != Backend::kX11 || x11::GetConnection() == nullptr) return 0;
  return headless::XWindowOf(window);
}
}  // namespace

// Record first, because creating the X window takes the handle; then the X window, then its
// dressing. The caller gets either a complete window or null.
static WindowHandle CreateWindowOfKind(bool layered) {
  if (g_creation_fails.load()) return nullptr;
  WindowHandle window = headless::CreateWindowRecord();
  if (window == nullptr) return nullptr;
  if (CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr) {
    const unsigned long x_window = layered ? x11::CreateLayeredXWindow(window) : x11::CreateXWindow(window);
    if (x_window == 0) {
      // Without this the record would stay behind as a live window whose handle nobody received.
      headless::DestroyWindowRecord(window);
      return nullptr;
    }
    // Links the two halves: from here on XWindow finds the id for this handle.
    headless::SetXWindow(window, x_window);
    x11::SetXWindowIdentity(x_window);
    x11::ApplyCursorTo(x_window);
    // The default style is captioned and not resizable. No client size has been given yet, hence 0
    // by 0; SetClientRect sends the decorations again with the real size.
    x11::SetXWindowDecorations(x_window, WindowStyle{}, 0, 0);
    x11::AcceptDrops(x_window);
  }
  return window;
}
WindowHandle CreateNativeWindow() { return CreateWindowOfKind(false); }
WindowHandle CreateLayeredNativeWindow() { return CreateWindowOfKind(true); }
bool IsNativeWindowTranslucent(WindowHandle window) {
  const unsigned long x_window = XWindow(window);
  return x_window != 0 && x11::IsTranslucentXWindow(x_window);
}
void SetWindowCreationFailsForTesting(bool fails) { g_creation_fails.store(fails); }
void DestroyNativeWindow(WindowHandle window) {
  // The server ends a grab of a window that goes by itself.
  if (window != nullptr && window == g_capture) g_capture = nullptr;
  // The id is read from the record, so the X side has to be taken down before DestroyWindowRecord;
  // the other way round the X window could no longer be found.
  if (const unsigned long x_window = XWindow(window)) {
    x11::ForgetTranslucentXWindow(x_window);
    x11::DestroyXWindow(x_window);
  }
  // Messages still queued for the handle go too, so that none is delivered for a window that has
  // ended.
  detail::ForgetWindowMessages(window);
  headless::DestroyWindowRecord(window);
}
bool IsNativeWindow(WindowHandle window) { return headless::IsWindowRecord(window); }
unsigned long NativeWindowSystemId(WindowHandle window) { return XWindow(window); }
bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms) {
  // The current clock reading goes along as the moment the interval is counted from.
  return headless::SetTimer(window, id, interval_ms, MillisecondClock());
}
bool KillTimer(WindowHandle window, uint32_t id) { return headless::KillTimer(window, id); }
std::vector<uint32_t> ActiveTimers(WindowHandle window) { return headless::ActiveTimers(window); }

WindowPoint ClientOrigin(WindowHandle window) {
  const WindowRect rect = ClientRect(window);
  return {rect.left, rect.top};
}
// The decorations carry the new size and are sent before the move and resize. A rectangle of {100,
// 50, 740, 530} gives 640 by 480. For a resizable window only the move and resize is sent.
bool SetClientRect(WindowHandle window, const WindowRect& rect) {
  if (!headless::SetClientRect(window, rect)) return false;
  if (const unsigned long x_window = XWindow(window)) {
    // A frame the user cannot resize by holds the size the program gives.
    const WindowStyle style = headless::GetStyle(window);
    if (!style.resizable)
      x11::SetXWindowDecorations(x_window, style, rect.right - rect.left, rect.bottom - rect.top);
    x11::MoveResizeXWindow(x_window, rect);
  }
  return true;
}
WindowRect ClientRect(WindowHandle window) {
  // The X window's own answer wins over the record, which holds what the program last asked for;
  // the two can differ when the window manager places or sizes the window itself.
  if (const unsigned long x_window = XWindow(window)) return x11::XWindowClientRect(x_window);
  return headless::ClientRect(window);
}
bool ShowNativeWindow(WindowHandle window, bool show) {
  if (!headless::ShowWindow(window, show)) return false;
  if (const unsigned long x_window = XWindow(window)) x11::ShowXWindow(x_window, show);
  return true;
}
bool IsNativeWindowShown(WindowHandle window) { return headless::IsWindowShown(window); }
bool WaitForNativeWindowShown(WindowHandle window, int32_t timeout_ms) {
  // A window that was never shown, or was hidden again, is answered at once instead of using up
  // the timeout.
  if (!headless::IsWindowShown(window)) return false;
  if (const unsigned long x_window = XWindow(window)) return x11::WaitForXWindowMapped(x_window, timeout_ms);
  return true;
}
// With an X window the call returns before any size message exists. Without one there is no
// manager to report back, so the active state is dropped and the message posted right here.
bool MinimiseNativeWindow(WindowHandle window) {
  if (!headless::SetMinimised(window, true)) return false;
  if (const unsigned long x_window = XWindow(window)) {
    // The manager's unmapping tells the window (x11_events.cpp).
    x11::IconifyXWindow(x_window);
    return true;
  }
  headless::ClearActive(window);
  (void)PostMessage(window, kSizeMessage, kSizeMinimised, 0);
  return true;
}
bool RestoreNativeWindow(WindowHandle window) {
  // Has to be read before SetMinimised clears it; afterwards a window that was merely hidden could
  // not be told from a minimised one, and only the latter gets the size message.
  const bool was_minimised = headless::IsMinimised(window);
  if (!headless::SetMinimised(window, false)) return false;
  headless::ShowWindow(window, true);
  if (const unsigned long x_window = XWindow(window)) {
    x11::DeiconifyXWindow(x_window);
    return true;
  }
  headless::SetActive(window);
  if (was_minimised) {
    const WindowRect rect = headless::ClientRect(window);
    (void)PostMessage(window, kSizeMessage, 0, SizeParam(rect.right - rect.left, rect.bottom - rect.top));
  }
  return true;
}
bool IsNativeWindowMinimised(WindowHandle window) {
  if (const unsigned long x_window = XWindow(window)) return x11::XWindowIconic(x_window);
  return headless::IsMinimised(window);
}
bool SetWindowStyle(WindowHandle window, const WindowStyle& style) {
  if (!headless::SetStyle(window, style)) return false;
  if (const unsigned long x_window = XWindow(window)) {
    // Takes the size from the record, the one the program gave, and not from ClientRect, which
    // would ask the X window.
    const WindowRect rect = headless::ClientRect(window);
    x11::SetXWindowDecorations(x_window, style, rect.right - rect.left, rect.bottom - rect.top);
  }
  return true;
}
WindowStyle GetWindowStyle(WindowHandle window) { return headless::GetStyle(window); }
WindowFrame FrameExtents(WindowHandle window) {
  if (const unsigned long x_window = XWindow(window)) return x11::XWindowFrameExtents(x_window);
  return headless::Frame(window);
}
void SetFrameExtentsForTesting(WindowHandle window, const WindowFrame& frame) {
  if (const unsigned long x_window = XWindow(window)) {
    x11::SetXWindowFrameExtentsForTesting(x_window, frame);
  } else {
    headless::SetFrame(window, frame);
  }
}
WindowRect OuterRect(WindowHandle window) {
  // Answers an ended handle with an empty rectangle before its client area or frame is asked for.
  if (!IsNativeWindow(window)) return {};
  const WindowRect client = ClientRect(window);
  const WindowFrame frame = FrameExtents(window);
  // A client area of {100, 50, 740, 530} in a frame of 4 left, 24 top, 4 right and 4 bottom gives
  // {96, 26, 744, 534}.
  return {client.left - frame.left, client.top - frame.top, client.right + frame.right, client.bottom + frame.bottom};
}

bool SetNativeWindowTitle(WindowHandle window, const std::u16string& title) {
  if (!headless::SetTitle(window, title)) return false;
  if (const unsigned long x_window = XWindow(window)) x11::SetXWindowTitle(x_window, title);
  return true;
}
std::u16string NativeWindowTitle(WindowHandle window) {
  if (const unsigned long x_window = XWindow(window)) return x11::XWindowTitle(x_window);
  return headless::Title(window);
}
bool FlashNativeWindow(WindowHandle window) {
  if (!headless::SetFlashing(window, true)) return false;
  if (const unsigned long x_window = XWindow(window)) x11::SetXWindowUrgency(x_window, true);
  return true;
}
bool IsNativeWindowFlashing(WindowHandle window) {
  if (const unsigned long x_window = XWindow(window)) return x11::XWindowUrgency(x_window);
  return headless::IsFlashing(window);
}
bool SetNativeWindowOpacity(WindowHandle window, float opacity) {
  if (!headless::SetOpacity(window, opacity)) return false;
  // Sends the value the record now holds, not the argument, so both sides agree on whatever
  // SetOpacity stored.
  if (const unsigned long x_window = XWindow(window)) x11::SetXWindowOpacity(x_window, static_cast<double>(headless::Opacity(window)));
  return true;
}
float NativeWindowOpacity(WindowHandle window) { return headless::Opacity(window); }
bool SetNativeWindowIcon(WindowHandle window, const WindowImage& image) {
  // Tested before the handle and before any copying, which bounds the copy at 1024 by 1024 pixels;
  // exactly 1024 a side is still accepted.
  if (image.width > 1024 || image.height > 1024) return false;
  WindowIcon icon;
  // When any of these conditions fails the icon stays 0 by 0 without pixels, and that empty icon
  // is passed on as the removal. A stride shorter than the width counts as such an image too.
  if (image.pixels != nullptr && image.width > 0 && image.height > 0 && image.stride >= image.width) {
    icon.width = image.width;
    icon.height = image.height;
    icon.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
      // Closes the gaps between rows: with a width of 6 and a stride of 8, row 1 starts at pixel 8
      // of the source and lands at pixel 6 of the icon.
      const uint32_t* row = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.stride);
      icon.pixels.insert(icon.pixels.end(), row, row + image.width);
    }
  }
  if (!headless::SetIcon(window, icon)) return false;
  if (const unsigned long x_window = XWindow(window)) x11::SetXWindowIcon(x_window, icon);
  return true;
}
WindowIcon NativeWindowIcon(WindowHandle window) {
  if (const unsigned long x_window = XWindow(window)) return x11::XWindowIcon(x_window);
  return headless::Icon(window);
}
// Raised as RaiseNativeWindow raises it: its tool windows stay above it.
bool FocusNativeWindow(WindowHandle window) {
  if (!RaiseNativeWindow(window)) return false;
  if (const unsigned long x_window = XWindow(window)) x11::FocusXWindow(x_window);
  return true;
}
bool ActivateNativeWindow(WindowHandle window) {
  if (!headless::SetActive(window)) return false;
  if (const unsigned long x_window = XWindow(window)) x11::FocusXWindow(x_window);
  return true;
}
WindowHandle ActiveNativeWindow() {
  // There is no handle to look up here, so the backend and the connection are tested directly. No
  // focus at all, id 0, gives null without a search.
  if (CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr) {
    const unsigned long focus = x11::FocusedXWindow();
    return focus != 0 ? x11::FindWindow(focus) : nullptr;
  }
  return headless::Active();
}
WindowHandle NativeWindowAtPoint(int32_t x, int32_t y) {
  if (CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr) return x11::WindowAtRootPoint(x, y);
  return headless::WindowAtPoint(x, y);
}

bool PresentImage(WindowHandle window, const WindowImage& image, const WindowRect* rects, int32_t count) {
  if (const unsigned long x_window = XWindow(window)) return x11::PresentToXWindow(x_window, image, rects, count);
  return headless::PresentImage(window, image, rects, count);
}
// Without a compositing visual the layered window is shown opaque: its
// premultiplied pixels over black, which is what they already are. The
// constant alpha becomes the window's opacity for the compositor.
bool PresentLayeredImage(WindowHandle window, const WindowImage& image, uint8_t constant_alpha) {
  if (const unsigned long x_window = XWindow(window)) {
    const float opacity = static_cast<float>(constant_alpha) / 255.0f;
    // The same byte always divides to the same float, so the exact comparison lets a picture with
    // the alpha already recorded skip the opacity call. An alpha of 255 gives exactly 1.0.
    if (headless::Opacity(window) != opacity) {
      headless::SetOpacity(window, opacity);
      x11::SetXWindowOpacity(x_window, static_cast<double>(constant_alpha) / 255.0);
    }
    if (x11::IsTranslucentXWindow(x_window)) return x11::PresentToTranslucentXWindow(x_window, image);
    // The opaque path takes a list of rectangles; a layered picture comes whole, so the list is
    // one rectangle covering the image.
    const WindowRect whole{0, 0, image.width, image.height};
    return x11::PresentToXWindow(x_window, image, &whole, 1);
  }
  return headless::PresentLayeredImage(window, image, constant_alpha);
}
ShownPixels ShownPixelsForTesting(WindowHandle window) { return headless::Shown(window); }
// Headless, the result always has width times height entries: places beyond the shown picture read
// as 0, and the mask drops the alpha, so 0xFF112233 comes back as 0x00112233.
std::vector<uint32_t> ReadBackWindowForTesting(WindowHandle window, int32_t width, int32_t height) {
  if (const unsigned long x_window = XWindow(window)) return x11::ReadBackXWindow(x_window, width, height);
  std::vector<uint32_t> pixels;
  const ShownPixels shown = headless::Shown(window);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool inside = x < shown.width && y < shown.height;
      pixels.push_back(inside ? shown.pixels[static_cast<size_t>(y) * shown.width + x] & 0xFFFFFF : 0);
    }
  }
  return pixels;
}
void SendCloseRequestForTesting(WindowHandle window) {
  if (const unsigned long x_window = XWindow(window)) {
    // With an X window the request goes through the X side; otherwise the close message is posted
    // straight to the queue, for a live window only.
    x11::SendCloseRequest(x_window);
  } else if (IsNativeWindow(window)) {
    (void)PostMessage(window, kCloseMessage, 0, 0);
  }
}
// Moves the record alone and keeps its size: {10, 20, 110, 70} with the origin (300, 200) becomes
// {300, 200, 400, 250}. No X window is moved.
void SetClientOriginForTesting(WindowHandle window, WindowPoint origin) {
  WindowRect rect = headless::ClientRect(window);
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  headless::SetClientRect(window, {origin.x, origin.y, origin.x + width, origin.y + height});
}

bool SetCapture(WindowHandle window) {
  if (!IsNativeWindow(window)) return false;
  if (const unsigned long x_window = XWindow(window)) {
    // A refused grab returns before g_capture is written, so the holder known until then stays
    // recorded.
    if (!x11::GrabPointer(x_window)) return false;
  }
  g_capture = window;
  return true;
}
WindowHandle CaptureWindow() { return IsNativeWindow(g_capture) ? g_capture : nullptr; }

void ReleaseCapture() {
  // Cleared on both backends and whether or not a window held the capture. The release is not tied
  // to a window, so the backend alone picks the branch, and headless counts calls that had nothing
  // to release.
  g_capture = nullptr;
  if (CurrentBackend() == Backend::kHeadless) {
    headless::RecordCaptureRelease();
  } else {
    x11::UngrabPointer();
  }
}
int32_t CaptureReleaseCount() { return headless::CaptureReleaseCount(); }
void ResetCaptureReleaseCount() { headless::ResetCaptureReleaseCount(); }

}  // namespace plat
