#pragma once
// Test support: another client's window laid over part of the screen and
// taken away again, so that the windows beneath are uncovered and the server
// asks their clients to draw them again (without a compositing manager), and
// a note of the paints a modal wait hands out meanwhile. Only the X11 tests
// include this; the covering runs on a connection of its own, so any thread
// may call it.
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/events.h"
#include "platform/windows.h"

namespace tintora_test {

// False when no connection could be opened.
inline bool CoverAndUncover(const plat::WindowRect& rect) {
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(other, DefaultScreen(other));
  const Window cover = XCreateWindow(other, DefaultRootWindow(other), rect.left, rect.top,
                                     static_cast<unsigned>(rect.right - rect.left),
                                     static_cast<unsigned>(rect.bottom - rect.top), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(other, cover);
  XSync(other, False);
  XUnmapWindow(other, cover);
  XDestroyWindow(other, cover);
  XSync(other, False);
  XCloseDisplay(other);
  return true;
}

// The windows a modal wait's steps have painted, in a word the test's other
// threads may read: the last window, and whether any message but a paint came.
struct ModalPaints {
  static std::atomic<plat::WindowHandle>& Last() {
    static std::atomic<plat::WindowHandle> last{nullptr};
    return last;
  }
  static std::atomic<bool>& OtherMessage() {
    static std::atomic<bool> other{false};
    return other;
  }
  static void Note(const plat::Message& message) {
    if (message.message != plat::kPaintMessage) OtherMessage().store(true);
    Last().store(message.window);
  }
  static void Start() {
    Last().store(nullptr);
    OtherMessage().store(false);
    plat::SetModalDispatch(Note);
  }
  // Waits up to timeout for a paint of the window; true once it came.
  static bool WaitFor(plat::WindowHandle window, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (Last().load() != window) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

}  // namespace tintora_test
