/*
 * Makes X windows with an alpha channel and draws premultiplied pictures into them, as long as a
 * compositor runs and the server has a fitting 32-bit visual. Otherwise creation falls back to an
 * ordinary window, which is never entered in the table here, so presenting to it returns false.
 * The table ties each translucent window to the connection, visual, colormap and graphics context
 * it was made with. Entries count only while their connection is the current one, and forgetting a
 * window releases what the table holds for it but does not destroy the window.
 */
#include "platform/x11/x11_translucent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <map>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_windows.h"

namespace plat::x11 {
namespace {

// The display is kept to tell which connection the other members belong to; they mean nothing on a
// later one.
struct Translucent {
  Display* display = nullptr;
  Visual* visual = nullptr;
  Colormap colormap = 0;
  GC gc = nullptr;
};

std::map<unsigned long, Translucent>& Windows() {
  static std::map<unsigned long, Translucent> windows;
  return windows;
}

// An entry left from an earlier connection is treated as absent, since a new connection can hand
// out the same window numbers again.
const Translucent* Find(unsigned long window) {
  Display* display = GetConnection();
  const auto found = Windows().find(window);
  if (found == Windows().end() || found->second.display != display) return nullptr;
  return &found->second;
}

// A 32-bit true-colour visual whose extra byte is alpha (the usual one of a
// compositing server: red, green and blue in the low three bytes).
Visual* ArgbVisual(Display* display) {
  XVisualInfo wanted = {};
  wanted.screen = DefaultScreen(display);
  wanted.depth = 32;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* found =
      XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
  Visual* visual = nullptr;
  for (int i = 0; found != nullptr && i < count && visual == nullptr; ++i) {
    // Depth 32 alone does not fix the order of the colours. With these masks the top byte is left
    // over for alpha, which matches pixels of the form 0xAARRGGBB.
    if (found[i].red_mask == 0xFF0000 && found[i].green_mask == 0xFF00 && found[i].blue_mask == 0xFF)
      visual = found[i].visual;
  }
  // Only the list of descriptions is freed; the visual belongs to the display and stays valid.
  if (found != nullptr) XFree(found);
  return visual;
}

}  // namespace

// A compositor owns a selection named after its screen, "_NET_WM_CM_S0" for screen 0. The server
// is asked on each call, so the answer follows a compositor that starts or stops.
bool CompositorRunning() {
  Display* display = GetConnection();
  if (display == nullptr) return false;
  char name[32];
  std::snprintf(name, sizeof(name), "_NET_WM_CM_S%d", DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name, False)) != None;
}

unsigned long CreateLayeredXWindow(WindowHandle handle) {
  Display* display = GetConnection();
  if (display == nullptr) return 0;
  Visual* visual = CompositorRunning() ? ArgbVisual(display) : nullptr;
  if (visual == nullptr) return CreateXWindow(handle);
  const Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes = {};
  // A window whose visual differs from the root's needs a colormap made for that visual, or the
  // server rejects it with BadMatch.
  attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
  // Clear until the first picture comes; a border pixel of the window's own
  // depth, or the server refuses the window.
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  // Keeps the picture at the top left corner when the size changes, instead of letting the server
  // discard it.
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          EnterWindowMask | LeaveWindowMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
  const Window window =
      XCreateWindow(display, root, 0, 0, 1, 1, 0, 32, InputOutput, visual,
                    CWColormap | CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
  if (window == 0) {
    XFreeColormap(display, attributes.colormap);
    return 0;
  }
  // With this protocol announced, a window manager sends a message on close instead of cutting the
  // connection.
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_window, 1);
  RegisterWindow(window, handle);
  // The graphics context is created on the window itself because it can draw only to drawables of
  // the same depth, here 32.
  Windows()[window] = {display, visual, attributes.colormap, XCreateGC(display, window, 0, nullptr)};
  XFlush(display);
  return window;
}

bool IsTranslucentXWindow(unsigned long window) { return Find(window) != nullptr; }

// Returns false for a window not in the table or an empty picture. The stride counts pixels, so
// Xlib is given four times as many bytes per row.
bool PresentToTranslucentXWindow(unsigned long window, const WindowImage& image) {
  const Translucent* translucent = Find(window);
  if (translucent == nullptr || image.pixels == nullptr || image.width <= 0 || image.height <= 0) return false;
  Display* display = translucent->display;
  // The image's own rows, lent to Xlib for the request: premultiplied ARGB is
  // what the compositor expects of the visual.
  XImage* lent = XCreateImage(display, translucent->visual, 32, ZPixmap, 0,
                              reinterpret_cast<char*>(const_cast<uint32_t*>(image.pixels)),
                              static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), 32,
                              image.stride * 4);
  if (lent == nullptr) return false;
  XPutImage(display, window, translucent->gc, lent, 0, 0, 0, 0, static_cast<unsigned>(image.width),
            static_cast<unsigned>(image.height));
  // XDestroyImage would also free the pixels, which belong to the caller. XPutImage has already
  // copied them into the request, so they can be detached here.
  lent->data = nullptr;
  XDestroyImage(lent);
  XFlush(display);
  return true;
}

void ForgetTranslucentXWindow(unsigned long window) {
  const auto found = Windows().find(window);
  if (found == Windows().end()) return;
  // Resources are freed only on the connection that made them; for an entry of an earlier one,
  // just the record is dropped.
  if (found->second.display == GetConnection() && found->second.display != nullptr) {
    XFreeGC(found->second.display, found->second.gc);
    XFreeColormap(found->second.display, found->second.colormap);
  }
  Windows().erase(found);
}

// Each call erases the entry it is given, so the loop takes the first one afresh every time and
// ends when the table is empty.
void ForgetTranslucentXWindows() {
  while (!Windows().empty()) ForgetTranslucentXWindow(Windows().begin()->first);
}

}  // namespace plat::x11
