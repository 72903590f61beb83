/*
 * Queries the X server afresh for monitors, pointer, keys, pixels and windows, and controls the
 * cursor shape and the pointer grab. Two things are remembered between calls: the cursors made so
 * far together with the chosen shape, and the RandR event base. WatchDisplayChanges has to record
 * that base before IsDisplayChangeEvent can recognise an event. A cursor choice is stored first,
 * then turned into a server cursor by CurrentCursor and set on the registered windows; a window
 * made later gets it through ApplyCursorTo. ReleaseCursors must run while the connection is still
 * open.
 */
#include "platform/x11/x11_desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_keys.h"

namespace plat::x11 {
namespace {

// The work area of the current desktop in root coordinates; false when the
// window manager publishes none.
bool WorkArea(Display* display, WindowRect* out) {
  const Window root = DefaultRootWindow(display);
  std::vector<long> desktop;
  long index = 0;
  // Without a published current desktop the index stays 0, the first desktop.
  if (ReadCardinals(display, root, "_NET_CURRENT_DESKTOP", 0, 1, &desktop)) index = desktop[0];
  std::vector<long> area;
  // The property holds x, y, width and height for each desktop in turn, so desktop 2 starts at
  // item 8. If it is too short for the current desktop, the first desktop's area serves instead.
  if (!ReadCardinals(display, root, "_NET_WORKAREA", index * 4, 4, &area) &&
      !ReadCardinals(display, root, "_NET_WORKAREA", 0, 4, &area)) {
    return false;
  }
  // An area without extent counts as none published, and the monitors keep their whole size.
  if (area[2] <= 0 || area[3] <= 0) return false;
  *out = {static_cast<int32_t>(area[0]), static_cast<int32_t>(area[1]), static_cast<int32_t>(area[0] + area[2]),
          static_cast<int32_t>(area[1] + area[3])};
  return true;
}

// Rectangles that do not meet give a result with right <= left or bottom <= top, which the caller
// has to check: 0..1920 and 1920..3840 give left 1920 and right 1920.
WindowRect Intersection(const WindowRect& a, const WindowRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// XRRGetMonitors needs RandR 1.5. The version is asked for only once the extension is known to be
// there.
bool RandrOffered(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XRRQueryExtension(display, &event_base, &error_base) == True &&
         XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || (major == 1 && minor >= 5));
}

// ---- cursors ----

struct CursorSet {
  // The connection the cursors below were made on; their ids mean nothing on another.
  Display* display = nullptr;
  // Filled on first use by ShapeCursor, None standing for not yet loaded. The index is the one of
  // kShapes.
  Cursor shapes[9] = {};
  Cursor empty = None;
  Cursor image = None;  // the program's own picture
  // This and hidden are the program's choice, which outlives a connection while the ids above do
  // not.
  StandardCursor shape = StandardCursor::kArrow;
  bool hidden = false;
};
CursorSet g_cursors;

// ShapeCursor tries the three from left to right, so the core font is used only where the theme
// knows neither name.
struct ShapeNames {
  const char* theme_name;     // the cursor theme's name
  const char* fallback_name;  // an older theme name for the same shape
  unsigned int font_shape;    // the core cursor font's glyph
};
// In the order of StandardCursor, the own picture's slot holding the arrow.
constexpr ShapeNames kShapes[9] = {
    {"left_ptr", "default", XC_left_ptr}, {"pointer", "hand2", XC_hand2},     {"watch", "wait", XC_watch},
    {"crosshair", "cross", XC_crosshair}, {"not-allowed", "crossed_circle", XC_X_cursor},
    {"xterm", "text", XC_xterm},          {"left_ptr", "default", XC_left_ptr},
    {"nwse-resize", "bd_double_arrow", XC_bottom_right_corner},
    {"nesw-resize", "fd_double_arrow", XC_bottom_left_corner},
};

// Has to run before a stored id is used or a new one kept. It frees nothing on the server, and for
// the same connection it changes nothing.
void ForgetCursorsOfOtherConnections(Display* display) {
  if (g_cursors.display == display) return;
  // The cursors of a closed connection went with it; only the choice stays.
  const StandardCursor shape = g_cursors.shape;
  const bool hidden = g_cursors.hidden;
  g_cursors = CursorSet{};
  g_cursors.display = display;
  g_cursors.shape = shape;
  g_cursors.hidden = hidden;
}

Cursor ShapeCursor(Display* display, StandardCursor shape) {
  if (shape == StandardCursor::kOwnImage && g_cursors.image != None) return g_cursors.image;
  // Without its picture the own cursor is the arrow.
  const int index = shape == StandardCursor::kOwnImage ? 0 : std::clamp(static_cast<int>(shape), 0, 8);
  // A reference into the table, so that whatever is loaded below is kept for the next call.
  Cursor& cursor = g_cursors.shapes[index];
  if (cursor != None) return cursor;
  cursor = XcursorLibraryLoadCursor(display, kShapes[index].theme_name);
  if (cursor == None) cursor = XcursorLibraryLoadCursor(display, kShapes[index].fallback_name);
  if (cursor == None) cursor = XCreateFontCursor(display, kShapes[index].font_shape);
  return cursor;
}

Cursor EmptyCursor(Display* display) {
  if (g_cursors.empty != None) return g_cursors.empty;
  // One zero bit serves as both picture and mask; a mask of zero draws nothing, whatever the
  // colours, so the pointer disappears.
  const char bits[1] = {0};
  const Pixmap pixmap = XCreateBitmapFromData(display, DefaultRootWindow(display), bits, 1, 1);
  if (pixmap == None) return None;
  XColor black = {};
  g_cursors.empty = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
  // The cursor does not depend on the pixmap once it is made.
  XFreePixmap(display, pixmap);
  return g_cursors.empty;
}

// Turns the stored choice into a server cursor, so a caller that changes the choice must store it
// first.
Cursor CurrentCursor(Display* display) {
  ForgetCursorsOfOtherConnections(display);
  return g_cursors.hidden ? EmptyCursor(display) : ShapeCursor(display, g_cursors.shape);
}

// ---- keys ----

bool ButtonDown(unsigned int mask, uint32_t virtual_key) {
  // The mask counts logical buttons, after the server's mapping; IsVirtualKeyDown translates the
  // physical button before it asks here.
  switch (virtual_key) {
    case kVirtualKeyLeftButton: return (mask & Button1Mask) != 0;
    case kVirtualKeyMiddleButton: return (mask & Button2Mask) != 0;
    case kVirtualKeyRightButton: return (mask & Button3Mask) != 0;
    default: return false;
  }
}

// Negative while no RandR events can be recognised.
int g_randr_event_base = -1;
// The connection the event base was obtained from; IsDisplayChangeEvent ignores the base once
// another one is open.
Display* g_watched = nullptr;

}  // namespace

void WatchDisplayChanges() {
  Display* display = GetConnection();
  if (display == nullptr) return;
  int event_base = 0;
  int error_base = 0;
  // Reset first, so that a base from an earlier connection does not survive when this server lacks
  // RandR.
  g_randr_event_base = -1;
  g_watched = display;
  if (XRRQueryExtension(display, &event_base, &error_base) != True) return;
  g_randr_event_base = event_base;
  XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
}

bool IsDisplayChangeEvent(XEvent& event) {
  if (g_randr_event_base < 0 || g_watched != GetConnection()) return false;
  if (event.type != g_randr_event_base + RRScreenChangeNotify) return false;
  // Xlib keeps its own copy of the screen size. Without this call DisplayWidth and DisplayHeight,
  // used by QueryMonitors and RootPixel, would go on giving the old one.
  XRRUpdateConfiguration(&event);
  return true;
}

bool ReadProperty32(Display* display, Window window, const char* name, Atom type, long offset, long count,
                    std::vector<long>* out) {
  // True asks for an existing atom only: a name nobody has interned cannot be a property of the
  // window, and none is created by asking.
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return false;
  Atom actual = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, offset, count, False, type, &actual, &format, &items, &after,
                         &data) != Success) {
    return false;
  }
  // The call also succeeds for a missing property or one of another type, so type, format and item
  // count are checked here. A longer property passes, as only count items were asked for. On
  // failure out stays untouched.
  const bool ok = data != nullptr && actual == type && format == 32 && items == static_cast<unsigned long>(count);
  if (ok) {
    // Format-32 items come as longs whatever the size of a long.
    const long* values = reinterpret_cast<const long*>(data);
    out->assign(values, values + count);
  }
  // Xlib may hand back memory even when the result is rejected, so it is freed on both paths,
  // after the copy.
  if (data != nullptr) XFree(data);
  return ok;
}

bool ReadCardinals(Display* display, Window window, const char* name, long offset, long count,
                   std::vector<long>* out) {
  return ReadProperty32(display, window, name, XA_CARDINAL, offset, count, out);
}

std::vector<MonitorInfo> QueryMonitors() {
  std::vector<MonitorInfo> monitors;
  Display* display = GetConnection();
  if (display == nullptr) return monitors;
  if (RandrOffered(display)) {
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* found = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; found != nullptr && i < count; ++i) {
      const XRRMonitorInfo& m = found[i];
      if (m.width <= 0 || m.height <= 0) continue;
      MonitorInfo info;
      info.whole = {m.x, m.y, m.x + m.width, m.y + m.height};
      info.work = info.whole;
      // The primary monitor goes to the front and the others are appended, so the order among them
      // stays the server's.
      if (m.primary != 0) {
        monitors.insert(monitors.begin(), info);
      } else {
        monitors.push_back(info);
      }
    }
    if (found != nullptr) XRRFreeMonitors(found);
  }
  // Reached without RandR 1.5 as well as when it listed no usable monitor; with a connection the
  // result therefore has at least one entry.
  if (monitors.empty()) {
    const int screen = DefaultScreen(display);
    MonitorInfo info;
    info.whole = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    info.work = info.whole;
    monitors.push_back(info);
  }
  WindowRect work;
  if (WorkArea(display, &work)) {
    // With a work area of {0, 40, 1920, 1080}, a monitor of {0, 0, 1920, 1080} loses its top 40
    // rows, while one starting at x = 1920 has an empty cut and keeps its whole area.
    for (MonitorInfo& m : monitors) {
      const WindowRect cut = Intersection(m.whole, work);
      if (cut.right > cut.left && cut.bottom > cut.top) m.work = cut;
    }
  }
  return monitors;
}

bool QueryPointer(PointerState* out) {
  Display* display = GetConnection();
  if (display == nullptr) return false;
  Window root = 0;
  Window child = 0;
  int root_x = 0;
  int root_y = 0;
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
  // False means that the pointer is on another screen of the server; out is then left alone.
  if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &x, &y, &mask) == False)
    return false;
  *out = {root_x, root_y, mask};
  return true;
}

void WarpPointer(int32_t x, int32_t y) {
  Display* display = GetConnection();
  if (display == nullptr) return;
  // With None as the source the pointer moves from wherever it is, and the target is taken in root
  // coordinates.
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
  // The request has no reply to wait for, so without the flush it could sit in Xlib's buffer.
  XFlush(display);
}

uint32_t VirtualKeyOfKeycode(unsigned int keycode, int group, unsigned long active) {
  Display* display = GetConnection();
  unsigned long groups[XkbNumKbdGroups] = {};
  unsigned long shifted = NoSymbol;
  // A KeyCode is eight bits wide, so a larger number would wrap to a different key. Such a number,
  // or a missing connection, leaves the symbols empty and only `active` to go by.
  if (display != nullptr && keycode < 256) {
    const KeyCode code = static_cast<KeyCode>(keycode);
    for (int g = 0; g < XkbNumKbdGroups; ++g) groups[g] = XkbKeycodeToKeysym(display, code, g, 0);
    shifted = XkbKeycodeToKeysym(display, code, group, 1);
  }
  return VirtualKeyOfKey(active, shifted, groups, XkbNumKbdGroups);
}

bool IsVirtualKeyDown(uint32_t virtual_key) {
  Display* display = GetConnection();
  if (display == nullptr) return false;
  // Mouse buttons are not in the keyboard's bitmap; they are read from the pointer's state.
  if (virtual_key == kVirtualKeyLeftButton || virtual_key == kVirtualKeyMiddleButton ||
      virtual_key == kVirtualKeyRightButton) {
    PointerState pointer;
    if (!QueryPointer(&pointer)) return false;
    // With the buttons swapped, the physical left one is reported as logical button 3, so a
    // question about the left is looked up as the right. The middle one stays where it is.
    uint32_t logical = virtual_key;
    if (PointerButtonsSwapped() && virtual_key != kVirtualKeyMiddleButton)
      logical = virtual_key == kVirtualKeyLeftButton ? kVirtualKeyRightButton : kVirtualKeyLeftButton;
    return ButtonDown(pointer.mask, logical);
  }
  // 256 bits, one for each keycode: keycode 38 is bit 6 of byte 4. X keycodes start at 8.
  char keys[32] = {};
  XQueryKeymap(display, keys);
  // Every key held whose first symbol is that virtual key: both Shift keys
  // are Shift, both Control keys Control.
  for (int keycode = 8; keycode < 256; ++keycode) {
    if ((keys[keycode / 8] & (1 << (keycode % 8))) == 0) continue;
    // Group 0 and level 0, so neither a held Shift nor the layout in use changes which key is
    // found.
    const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
    if (symbol != NoSymbol && VirtualKeyOfKeycode(static_cast<unsigned int>(keycode), 0, symbol) == virtual_key)
      return true;
  }
  return false;
}

bool PointerButtonsSwapped() {
  Display* display = GetConnection();
  if (display == nullptr) return false;
  unsigned char map[8] = {};
  const int count = XGetPointerMapping(display, map, 8);
  // An entry holds the logical number of that physical button: 3, 2, 1 is swapped and 1, 2, 3 is
  // not. With fewer than three buttons there is nothing to swap.
  return count >= 3 && map[0] == 3;
}

uint32_t RootPixel(int32_t x, int32_t y) {
  Display* display = GetConnection();
  if (display == nullptr) return 0;
  const int screen = DefaultScreen(display);
  // Reading outside the screen is an X error, and Xlib's default handler ends the program on one.
  if (x < 0 || y < 0 || x >= DisplayWidth(display, screen) || y >= DisplayHeight(display, screen)) return 0;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  // Drops what a 32-bit pixel holds above the colour.
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return pixel;
}

WindowHandle WindowAtRootPoint(int32_t x, int32_t y) {
  Display* display = GetConnection();
  if (display == nullptr) return nullptr;
  const Window root = DefaultRootWindow(display);
  Window current = root;
  // Down from the root through the window manager's frames to the program's
  // own window; a few levels are all any manager uses.
  for (int depth = 0; depth < 8; ++depth) {
    int local_x = 0;
    int local_y = 0;
    Window child = 0;
    // The child returned is the uppermost mapped one at the point. Zero means that the point lies
    // in the current window itself, which is not one of the program's.
    if (XTranslateCoordinates(display, root, current, x, y, &local_x, &local_y, &child) == False || child == 0)
      return nullptr;
    // The search ends at the first registered window, so windows inside it are not looked at.
    if (const WindowHandle found = FindWindow(child)) return found;
    current = child;
  }
  return nullptr;
}

void ApplyCursor(StandardCursor shape, bool hidden) {
  Display* display = GetConnection();
  // The choice is kept for later: ApplyCursorTo uses it once there is a connection and a window.
  if (display == nullptr) {
    g_cursors.shape = shape;
    g_cursors.hidden = hidden;
    return;
  }
  ForgetCursorsOfOtherConnections(display);
  // An unchanged choice costs no requests to the server.
  if (g_cursors.shape == shape && g_cursors.hidden == hidden) return;
  g_cursors.shape = shape;
  g_cursors.hidden = hidden;
  const Cursor cursor = CurrentCursor(display);
  for (const Window window : RegisteredWindows()) XDefineCursor(display, window, cursor);
  XFlush(display);
}

bool MakeImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t hot_x,
                     int32_t hot_y) {
  Display* display = GetConnection();
  if (display == nullptr) return false;
  ForgetCursorsOfOtherConnections(display);
  Cursor made = None;
  // Without support for ARGB cursors nothing is made, and the shape falls back to the arrow.
  if (XcursorSupportsARGB(display)) {
    XcursorImage* image = XcursorImageCreate(width, height);
    if (image != nullptr) {
      image->xhot = static_cast<XcursorDim>(hot_x);
      image->yhot = static_cast<XcursorDim>(hot_y);
      // The server composites cursor pictures premultiplied.
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          // The stride counts pixels, not bytes, and may exceed the width; the cursor image has no
          // such padding.
          const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
          const uint32_t a = p >> 24;
          // Multiplies by the alpha and rounds to nearest: 200 at alpha 128 gives (25600 + 127) /
          // 255 = 100.
          auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
          image->pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
              (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
        }
      }
      made = XcursorImageLoadCursor(display, image);
      XcursorImageDestroy(image);
    }
  }
  const Cursor old = g_cursors.image;
  // Stored before CurrentCursor is called below, which reads it. A failed attempt also replaces
  // the earlier picture, so that one is gone as well.
  g_cursors.image = made;
  // Windows showing the old picture take the new one (or the arrow) now.
  if (g_cursors.shape == StandardCursor::kOwnImage && !g_cursors.hidden) {
    const Cursor cursor = CurrentCursor(display);
    for (const Window window : RegisteredWindows()) XDefineCursor(display, window, cursor);
  }
  // Freed only after the registered windows have been given the new cursor.
  if (old != None) XFreeCursor(display, old);
  XFlush(display);
  return made != None;
}

void ApplyCursorTo(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  XDefineCursor(display, window, CurrentCursor(display));
}

void ReleaseCursors() {
  Display* display = GetConnection();
  // Ids made on another connection are not freed through this one.
  if (display == nullptr || g_cursors.display != display) return;
  for (Cursor& cursor : g_cursors.shapes) {
    if (cursor != None) XFreeCursor(display, cursor);
    // Set through the reference, so the table no longer holds freed ids and ShapeCursor would load
    // the shape anew.
    cursor = None;
  }
  if (g_cursors.empty != None) XFreeCursor(display, g_cursors.empty);
  g_cursors.empty = None;
  if (g_cursors.image != None) XFreeCursor(display, g_cursors.image);
  g_cursors.image = None;
  // The chosen shape and the hidden flag stay; the next use takes them over to whichever
  // connection is open then.
  g_cursors.display = nullptr;
}

bool GrabPointer(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return false;
  // False for owner events sends everything to this window, even while the pointer is over another
  // window of the program. The asynchronous modes let pointer and keyboard events flow on during
  // the grab.
  const int result = XGrabPointer(display, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  return result == GrabSuccess;
}

void UngrabPointer() {
  Display* display = GetConnection();
  if (display == nullptr) return;
  XUngrabPointer(display, CurrentTime);
  // Done before the call returns, so what the program does next (or another
  // client) finds the pointer free.
  XSync(display, False);
}

}  // namespace plat::x11
