/*
 * Lets tests see and act on the top-level windows that other X clients have on the display, over
 * the connection the backend itself uses. The functions that issue Xlib requests here return an
 * empty list, -1 or nothing when there is no connection. Those that change focus, size or
 * existence end in XSync, so the server has handled the request before the test goes on.
 */
#include <X11/Xlib.h>

#include "platform/testing/other_client_windows.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_window_hints.h"
#include "platform/x11/x11_windows.h"

namespace plat {

std::vector<OtherClientWindow> OtherClientWindowsForTesting() {
  std::vector<OtherClientWindow> out;
  Display* display = x11::GetConnection();
  if (display == nullptr) return out;
  XSync(display, False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return out;
  for (unsigned i = 0; i < count; ++i) {
    // A window the backend can look up is one of its own, so it is left out.
    if (x11::FindWindow(children[i]) != nullptr) continue;
    XWindowAttributes attributes = {};
    // A window may be destroyed between the tree query and this call, which then returns zero.
    if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
    out.push_back({children[i], x11::XWindowClientRect(children[i])});
  }
  if (children != nullptr) XFree(children);
  return out;
}

std::vector<uint32_t> ReadBackOtherClientWindowForTesting(unsigned long id, int32_t width, int32_t height) {
  return x11::ReadBackXWindow(id, width, height);
}

unsigned long FocusedWindowForTesting() { return x11::FocusedXWindow(); }

void FocusOtherClientWindowForTesting(unsigned long id) {
  Display* display = x11::GetConnection();
  if (display == nullptr) return;
  XSetInputFocus(display, id, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
}

void SendCloseRequestToOtherClientForTesting(unsigned long id) { x11::SendCloseRequest(id); }

void DestroyOtherClientWindowForTesting(unsigned long id) {
  Display* display = x11::GetConnection();
  if (display == nullptr) return;
  XDestroyWindow(display, id);
  XSync(display, False);
}

void ResizeOtherClientWindowForTesting(unsigned long id, int32_t width, int32_t height) {
  Display* display = x11::GetConnection();
  // The protocol rejects a zero size, and a negative one would turn into a huge unsigned value.
  if (display == nullptr || width <= 0 || height <= 0) return;
  XResizeWindow(display, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
}

int64_t OtherClientWindowPidForTesting(unsigned long id) {
  Display* display = x11::GetConnection();
  std::vector<long> pid;
  if (display == nullptr || !x11::ReadCardinals(display, id, "_NET_WM_PID", 0, 1, &pid)) return -1;
  return pid[0];
}

}  // namespace plat
