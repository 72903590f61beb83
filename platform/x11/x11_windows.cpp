/*
 * Makes, places, shows and destroys the program's X windows and copies window images into them.
 * Two things outlive a call: the client rectangles, dropped by local moves and by whoever handles
 * the window's events, and one shared-memory picture that presents reuse. A present clips each
 * rectangle, copies it into that picture and waits for the server; if shared memory is not to be
 * had, it sends from the image's own rows instead. Both kept things belong to the connection, so
 * they have to be released before it closes.
 */
#include "platform/x11/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/events_internal.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_pen_input.h"

namespace plat::x11 {
namespace {

// Gates new use only; the picture already made is freed by SetSharedMemoryAllowed when it turns
// this off.
bool g_shm_allowed = true;

// The client rectangles the server last gave, until the window's events say
// they changed.
std::map<unsigned long, WindowRect>& ClientRects() {
  static std::map<unsigned long, WindowRect> rects;
  return rects;
}

// One shared-memory picture, grown as the largest present needs; reused so a
// present costs no system calls beyond the copy and the request.
struct SharedImage {
  // The connection the segment is attached on. It must still be open when the picture is freed,
  // because the detach request goes through it.
  Display* display = nullptr;
  XShmSegmentInfo segment = {};
  XImage* image = nullptr;
  int width = 0;
  int height = 0;
};
SharedImage g_shared;

bool ShmOffered(Display* display) { return g_shm_allowed && XShmQueryExtension(display) == True; }

// Does nothing when no picture is held, so it can be called at any time while the connection is
// open.
void FreeShared() {
  if (g_shared.image == nullptr) return;
  XShmDetach(g_shared.display, &g_shared.segment);
  // The detach is only queued until here; after the sync the server has let go of the segment
  // before this side unmaps it.
  XSync(g_shared.display, False);
  // For an image from XShmCreateImage this frees the structure only; the pixels are the segment's
  // and go with shmdt.
  XDestroyImage(g_shared.image);
  shmdt(g_shared.segment.shmaddr);
  g_shared = SharedImage{};
}

// Returns a picture at least as large as asked, or null with nothing held. Both sides must fit: an
// 800 x 100 picture cannot serve 100 x 600 and is replaced by one of exactly 100 x 600. Callers
// must therefore use the picture's own bytes_per_line, not their width.
XImage* SharedOfSize(Display* display, int width, int height) {
  if (g_shared.image != nullptr && g_shared.display == display && g_shared.width >= width &&
      g_shared.height >= height) {
    return g_shared.image;
  }
  FreeShared();
  const int screen = DefaultScreen(display);
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, nullptr, &g_shared.segment,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) return nullptr;
  // The row length comes from Xlib, which may pad rows, so the size is not computed from the
  // width.
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  g_shared.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (g_shared.segment.shmid < 0) {
    XDestroyImage(image);
    return nullptr;
  }
  g_shared.segment.shmaddr = static_cast<char*>(shmat(g_shared.segment.shmid, nullptr, 0));
  // Marked for removal at once: the segment goes with the last detach, even
  // when the program ends abruptly.
  shmctl(g_shared.segment.shmid, IPC_RMID, nullptr);
  if (g_shared.segment.shmaddr == reinterpret_cast<char*>(-1)) {
    XDestroyImage(image);
    g_shared.segment = {};
    return nullptr;
  }
  image->data = g_shared.segment.shmaddr;
  g_shared.segment.readOnly = False;
  if (XShmAttach(display, &g_shared.segment) == False) {
    XDestroyImage(image);
    shmdt(g_shared.segment.shmaddr);
    g_shared.segment = {};
    return nullptr;
  }
  // Recorded only once every step has worked; until then g_shared.image stays null, and FreeShared
  // would not touch a half-made picture.
  g_shared.display = display;
  g_shared.image = image;
  g_shared.width = width;
  g_shared.height = height;
  return image;
}

// May give an empty or inverted rectangle when the input lies outside the image: left 120, right
// 150 in a 100 wide image gives 120..100. Callers have to skip those.
WindowRect Clipped(const WindowRect& r, const WindowImage& image) {
  return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image.width), std::min(r.bottom, image.height)};
}

}  // namespace

// The window starts unmapped at 1 x 1, as X refuses a zero size; MoveResizeXWindow and ShowXWindow
// give it its place and put it on the screen.
unsigned long CreateXWindow(WindowHandle handle) {
  Display* display = GetConnection();
  if (display == nullptr) return 0;
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes = {};
  attributes.background_pixel = BlackPixel(display, screen);
  // The window image is the only picture of the window; the server keeps none.
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          EnterWindowMask | LeaveWindowMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWBitGravity | CWEventMask,
                                      &attributes);
  if (window == 0) return 0;
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // With this protocol announced, a manager's close button sends a message the program can answer;
  // without it the manager may cut off the whole client.
  XSetWMProtocols(display, window, &delete_window, 1);
  RegisterWindow(window, handle);
  SelectInputEvents(display, window);  // pen and touch
  XFlush(display);
  return window;
}

void DestroyXWindow(unsigned long window) {
  // Done before the connection is checked, so the entry goes in any case. X can hand out an id
  // again, and a leftover would then answer for the new window.
  ForgetXWindowClientRect(window);
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  UnregisterWindow(window);
  XDestroyWindow(display, window);
  XFlush(display);
}

void MoveResizeXWindow(unsigned long window, const WindowRect& rect) {
  ForgetXWindowClientRect(window);
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  // A side of zero is a BadValue error in X, so an empty rectangle still gives one pixel: 10, 20,
  // 10, 50 becomes 1 x 30.
  const unsigned width = static_cast<unsigned>(std::max(rect.right - rect.left, 1));
  const unsigned height = static_cast<unsigned>(std::max(rect.bottom - rect.top, 1));
  XMoveResizeWindow(display, window, rect.left, rect.top, width, height);
  XFlush(display);
}

void ForgetXWindowClientRect(unsigned long window) { ClientRects().erase(window); }
void ForgetXWindowClientRects() { ClientRects().clear(); }

WindowRect XWindowClientRect(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return {};
  const auto kept = ClientRects().find(window);
  if (kept != ClientRects().end()) return kept->second;
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0) return {};
  Window child = 0;
  int screen_x = 0;
  int screen_y = 0;
  // XGetGeometry gives a position relative to the parent, which is the manager's frame once the
  // window is framed. Translating the window's own origin to the root gives the place on the
  // screen instead.
  if (XTranslateCoordinates(display, window, root, 0, 0, &screen_x, &screen_y, &child) == False) return {};
  const WindowRect rect{screen_x, screen_y, screen_x + static_cast<int32_t>(width),
                        screen_y + static_cast<int32_t>(height)};
  // Only the program's own windows send the events that end the keeping.
  if (FindWindow(window) != nullptr) ClientRects()[window] = rect;
  return rect;
}

void ShowXWindow(unsigned long window, bool show) {
  ForgetXWindowClientRect(window);
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  if (show) {
    XMapWindow(display, window);
    XFlush(display);
    return;
  }
  XUnmapWindow(display, window);
  // Without a compositing manager what the window covered shows the server's
  // background until its windows are drawn again: those of the program are
  // drawn from their images at once, not once the work that hid the window
  // is done and the queue is read again.
  XSync(display, False);
  detail::DispatchModalPaints();
}

// Returns true once the requests are made, also when no rectangle was left to draw; false means
// there was nothing to draw with or into. Expects 32-bit pixels and a stride counted in pixels.
bool PresentToXWindow(unsigned long window, const WindowImage& image, const WindowRect* rects, int32_t count) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0 || image.pixels == nullptr) return false;
  GC gc = DefaultGC(display, DefaultScreen(display));
  if (ShmOffered(display)) {
    bool sent = true;
    for (int32_t i = 0; i < count && sent; ++i) {
      const WindowRect r = Clipped(rects[i], image);
      const int w = r.right - r.left;
      const int h = r.bottom - r.top;
      if (w <= 0 || h <= 0) continue;
      XImage* shared = SharedOfSize(display, w, h);
      if (shared == nullptr) {
        sent = false;
        break;
      }
      for (int y = 0; y < h; ++y) {
        // Each rectangle goes to the top left of the shared picture, row by row, since the row
        // lengths differ. Pointer arithmetic on the image is in pixels, on the shared data in
        // bytes, hence the 4 for the length alone.
        std::memcpy(shared->data + static_cast<size_t>(y) * static_cast<size_t>(shared->bytes_per_line),
                    image.pixels + static_cast<size_t>(r.top + y) * static_cast<size_t>(image.stride) + r.left,
                    static_cast<size_t>(w) * 4);
      }
      XShmPutImage(display, window, gc, shared, 0, 0, r.left, r.top, static_cast<unsigned>(w),
                   static_cast<unsigned>(h), False);
      // The segment is written again only once the server has read it.
      XSync(display, False);
    }
    // What was not sent through shared memory goes the plain way, all of it.
    if (sent) return true;
  }
  // The image's own rows, lent to Xlib for the request.
  const int screen = DefaultScreen(display);
  // Here the whole image is described and XPutImage picks the parts, so source and target
  // positions are the same. Depth 24 leaves the top byte of each pixel unused.
  XImage* lent = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                              reinterpret_cast<char*>(const_cast<uint32_t*>(image.pixels)),
                              static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), 32,
                              image.stride * 4);
  if (lent == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) {
    const WindowRect r = Clipped(rects[i], image);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    XPutImage(display, window, gc, lent, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.right - r.left),
              static_cast<unsigned>(r.bottom - r.top));
  }
  // XDestroyImage would free the data too, and these pixels belong to the caller.
  lent->data = nullptr;
  XDestroyImage(lent);
  XFlush(display);
  return true;
}

std::vector<uint32_t> ReadBackXWindow(unsigned long window, int32_t width, int32_t height) {
  Display* display = GetConnection();
  std::vector<uint32_t> pixels;
  if (display == nullptr || window == 0 || width <= 0 || height <= 0) return pixels;
  XSync(display, False);
  XImage* shown = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (shown == nullptr) return pixels;
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The mask drops the unused top byte, so the result is 0x00RRGGBB on the usual visual and
      // compares with an image only after its alpha is removed.
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] =
          static_cast<uint32_t>(XGetPixel(shown, x, y) & 0xFFFFFF);
    }
  }
  XDestroyImage(shown);
  return pixels;
}

// Sends the same message a manager sends for its close button, so the window goes through the
// ordinary closing path and is not destroyed here.
void SendCloseRequest(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  XEvent close = {};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  // With an empty event mask the server delivers the event to the client that created the window.
  // After the sync it has been handled by the server, and for an own window it waits in the queue.
  XSendEvent(display, window, False, NoEventMask, &close);
  XSync(display, False);
}

bool UsesSharedMemory() {
  Display* display = GetConnection();
  return display != nullptr && ShmOffered(display);
}

void ReleaseSharedImage() { FreeShared(); }

void SetSharedMemoryAllowed(bool allowed) {
  g_shm_allowed = allowed;
  // Frees the picture at once, which needs the connection still open. Switching back on makes
  // nothing; the next present builds a new one.
  if (!allowed) FreeShared();
}

}  // namespace plat::x11
