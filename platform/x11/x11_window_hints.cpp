/*
 * Writes and reads the window properties and client messages through which a window and its
 * manager talk. The functions work on the one shared connection and keep nothing themselves, so
 * the readers report what the server holds, whoever wrote it. Setters flush what they changed
 * without waiting for the manager, whose answer shows only later, for instance in WM_STATE or the
 * frame extents. WM_HINTS has two writers: the identity call replaces it whole and the urgency
 * call edits what is there, so the identity has to come first.
 */
#include "platform/x11/x11_window_hints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"

namespace plat::x11 {
namespace {

// With False the server creates a name it does not know yet, so a property can be written even
// when no manager has used that atom before.
Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Converts in two passes: the first call, without a buffer, gives the byte count, the second fills
// a string of just that size. An empty result stands for empty text as well as for a failed
// conversion, and callers cannot tell the two apart.
std::string Utf8(const std::u16string& text) {
  if (text.empty()) return {};
  const int32_t count = static_cast<int32_t>(text.size());
  const int32_t needed = WideToUtf8(text.data(), count, nullptr, 0);
  if (needed <= 0) return {};
  std::string bytes(static_cast<size_t>(needed), '\0');
  if (WideToUtf8(text.data(), count, bytes.data(), needed) != needed) return {};
  return bytes;
}

// A manager activates the window when asked (source 1: an application).
void AskToActivate(Display* display, unsigned long window) {
  XEvent activate = {};
  activate.xclient.type = ClientMessage;
  activate.xclient.window = window;
  activate.xclient.message_type = Intern(display, "_NET_ACTIVE_WINDOW");
  activate.xclient.format = 32;
  activate.xclient.data.l[0] = 1;
  activate.xclient.data.l[1] = CurrentTime;
  // The message names the window but goes to the root with the substructure masks, because that is
  // where a manager listens. With no manager running, no client acts on it.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &activate);
}

}  // namespace

void SetXWindowIdentity(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  char name[] = "tintora";
  char program_class[] = "Tintora";
  // XClassHint takes pointers to non-const char, hence the local arrays instead of string
  // literals. Xlib copies the text into the request, so they may end with the function.
  XClassHint class_hint{name, program_class};
  XSetClassHint(display, window, &class_hint);

  // This replaces the whole of WM_HINTS. Calling it again later would also wipe an urgency flag
  // set in the meantime.
  XWMHints hints = {};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(display, window, &hints);

  // The process number means something only with the machine it runs on.
  char host[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends the string if the
  // name is cut off. Without a host name neither the machine nor the process number is written.
  if (gethostname(host, sizeof(host) - 1) == 0 && host[0] != '\0') {
    char* hosts[] = {host};
    XTextProperty machine = {};
    if (XStringListToTextProperty(hosts, 1, &machine) != 0) {
      XSetWMClientMachine(display, window, &machine);
      XFree(machine.value);
      // Format 32 makes Xlib read a long, which can be wider than pid_t; passing the address of a
      // pid_t would read past it.
      const long pid = static_cast<long>(getpid());
      XChangeProperty(display, window, Intern(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&pid), 1);
    }
  }
  XFlush(display);
}

// Sets both properties from the same text. An empty title stores them with zero length and does
// not delete them.
void SetXWindowTitle(unsigned long window, const std::u16string& title) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  const std::string utf8 = Utf8(title);
  XChangeProperty(display, window, Intern(display, "_NET_WM_NAME"), Intern(display, "UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  // WM_NAME as Latin-1, which is what its STRING type holds; characters
  // beyond it become '?'.
  std::string latin1;
  // Works on UTF-16 units, not characters: U+00E9 becomes the byte 0xE9, U+20AC becomes one '?',
  // and a character outside the basic plane becomes two, one for each surrogate.
  for (const char16_t c : title) latin1.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
  XFlush(display);
}

std::u16string XWindowTitle(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return {};
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // At most 1024 characters come back, as with the other desktop system; 4
  // bytes each at most.
  if (XGetWindowProperty(display, window, Intern(display, "_NET_WM_NAME"), 0, 1024, False,
                         Intern(display, "UTF8_STRING"), &type, &format, &items, &after, &data) != Success) {
    return {};
  }
  std::u16string title;
  // A missing property leaves the format at 0, and one of another type yields no items, so the
  // title stays empty in both cases.
  if (data != nullptr && format == 8) title = Utf8ToWideString(reinterpret_cast<const char*>(data), static_cast<int32_t>(items));
  if (data != nullptr) XFree(data);
  // The request counts 32-bit units, so up to 4096 bytes arrive. Plain ASCII of that length would
  // be 4096 characters, hence the cut to 1024 UTF-16 units.
  if (title.size() > 1024) title.resize(1024);
  return title;
}

// Reads the hints, flips one flag and writes them all back, since the same property also carries
// the input and initial-state hints. If the flag already has the wanted value nothing is sent.
void SetXWindowUrgency(unsigned long window, bool urgent) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  XWMHints* hints = XGetWMHints(display, window);
  XWMHints fresh = {};
  // Only the structure from Xlib may go to XFree; the local one stands in when the window has no
  // WM_HINTS.
  XWMHints* use = hints != nullptr ? hints : &fresh;
  const bool was = (use->flags & XUrgencyHint) != 0;
  if (was == urgent) {
    if (hints != nullptr) XFree(hints);
    return;
  }
  if (urgent) {
    use->flags |= XUrgencyHint;
  } else {
    use->flags &= ~XUrgencyHint;
  }
  XSetWMHints(display, window, use);
  if (hints != nullptr) XFree(hints);
  XFlush(display);
}

bool XWindowUrgency(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return false;
  XWMHints* hints = XGetWMHints(display, window);
  if (hints == nullptr) return false;
  const bool urgent = (hints->flags & XUrgencyHint) != 0;
  XFree(hints);
  return urgent;
}

void SetXWindowOpacity(unsigned long window, double opacity) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  const Atom property = Intern(display, "_NET_WM_WINDOW_OPACITY");
  // Written as a negation so that NaN, which compares false with everything, also ends up here and
  // leaves the window opaque.
  if (!(opacity < 1.0)) {
    XDeleteProperty(display, window, property);
  } else {
    const double clamped = opacity > 0.0 ? opacity : 0.0;
    // Scales 0..1 to the full 32-bit range: 0.25 gives 1073741823.75, rounded to 1073741824.
    // Negative values were raised to 0 above.
    const long value = static_cast<long>(std::lround(clamped * 4294967295.0));
    XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
  XFlush(display);
}

void SetXWindowIcon(unsigned long window, const WindowIcon& icon) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  const Atom property = Intern(display, "_NET_WM_ICON");
  const size_t count = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
  // The size is tested before the count matters: a negative side turns into a huge size_t in the
  // product above, but the first two tests already reject it. Surplus pixels are ignored.
  if (icon.width <= 0 || icon.height <= 0 || icon.pixels.size() < count) {
    XDeleteProperty(display, window, property);
    XFlush(display);
    return;
  }
  // Format-32 property data is handed to Xlib as an array of long, whatever
  // the width of long; only the low 32 bits of each go to the server.
  std::vector<long> values;
  // Two more than the pixels, for width and height: a 16 x 16 icon makes 258 values.
  values.reserve(count + 2);
  values.push_back(icon.width);
  values.push_back(icon.height);
  for (size_t i = 0; i < count; ++i) values.push_back(static_cast<long>(icon.pixels[i]));
  XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
  XFlush(display);
}

WindowIcon XWindowIcon(unsigned long window) {
  WindowIcon icon;
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return icon;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Enough for the largest icon the program sets (1024 x 1024 and its size).
  if (XGetWindowProperty(display, window, Intern(display, "_NET_WM_ICON"), 0, 1024 * 1024 + 2, False, XA_CARDINAL,
                         &type, &format, &items, &after, &data) != Success) {
    return icon;
  }
  // At least two items must be there before the size is read; this also keeps the unsigned items -
  // 2 below from wrapping.
  if (data != nullptr && format == 32 && items >= 2) {
    const long* values = reinterpret_cast<const long*>(data);
    const uint32_t width = static_cast<uint32_t>(values[0]);
    const uint32_t height = static_cast<uint32_t>(values[1]);
    // Multiplied in 64 bits, since 65536 x 65536 would be 0 in 32 bits and pass the check. As the
    // count must fit the items received, an icon larger than the read limit comes back empty, not
    // cut.
    const uint64_t count = static_cast<uint64_t>(width) * height;
    // Another client may have written the first icon of several, or a bad one.
    if (width > 0 && height > 0 && count <= items - 2) {
      icon.width = static_cast<int32_t>(width);
      icon.height = static_cast<int32_t>(height);
      icon.pixels.resize(static_cast<size_t>(count));
      // Taking the low 32 bits restores the pixel even if Xlib extended the sign: 0xFF000000 stays
      // 0xFF000000.
      for (uint64_t i = 0; i < count; ++i) icon.pixels[i] = static_cast<uint32_t>(values[i + 2]);
    }
  }
  if (data != nullptr) XFree(data);
  return icon;
}

// Both properties are replaced whole. For a window that cannot be resized, the limits are the
// width and height given here, so a new size needs another call; a resizable style drops earlier
// limits by leaving their flags out.
void SetXWindowDecorations(unsigned long window, const WindowStyle& style, int32_t width, int32_t height) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  // The Motif hints every manager still reads: flags (bit 1: decorations
  // given), functions, decorations, input mode, status.
  const long motif[5] = {2, 0, style.caption ? 1 : 0, 0, 0};
  const Atom motif_atom = Intern(display, "_MOTIF_WM_HINTS");
  XChangeProperty(display, window, motif_atom, motif_atom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  XSizeHints* hints = XAllocSizeHints();
  if (hints != nullptr) {
    // The program places its windows itself, by their client areas: the
    // manager's frame goes around the position asked for, not at it.
    hints->flags = PPosition | USPosition | PWinGravity;
    hints->win_gravity = StaticGravity;
    if (!style.resizable && width > 0 && height > 0) {
      hints->flags |= PMinSize | PMaxSize;
      hints->min_width = hints->max_width = width;
      hints->min_height = hints->max_height = height;
    }
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
  }
  XFlush(display);
}

WindowFrame XWindowFrameExtents(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return {};
  std::vector<long> values;
  if (!ReadCardinals(display, window, "_NET_FRAME_EXTENTS", 0, 4, &values)) return {};
  // Left, right, top, bottom; a manager's nonsense is no frame.
  for (const long value : values) {
    if (value < 0 || value >= 10000) return {};
  }
  // The property has right before top, WindowFrame top before right, so the middle two swap: 4, 6,
  // 30, 5 becomes left 4, top 30, right 6, bottom 5.
  return {static_cast<int32_t>(values[0]), static_cast<int32_t>(values[2]), static_cast<int32_t>(values[1]),
          static_cast<int32_t>(values[3])};
}

void SetXWindowFrameExtentsForTesting(unsigned long window, const WindowFrame& frame) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  const long values[4] = {frame.left, frame.right, frame.top, frame.bottom};
  XChangeProperty(display, window, Intern(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), 4);
  // Waits until the server has handled the write, not just until it is sent.
  XSync(display, False);
}

void FocusXWindow(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  XWindowAttributes attributes = {};
  // Setting the focus to a window that is not viewable is a BadMatch error in X, so a window that
  // is unmapped, or has an unmapped ancestor, is left alone.
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return;
  // Without a manager the focus is set directly.
  AskToActivate(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XFlush(display);
}

unsigned long FocusedXWindow() {
  Display* display = GetConnection();
  if (display == nullptr) return 0;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // PointerRoot is the constant 1 and no window; None is already 0 and passes through as it is.
  return focus == PointerRoot ? 0 : focus;
}

void IconifyXWindow(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  XIconifyWindow(display, window, DefaultScreen(display));
  XFlush(display);
}

void DeiconifyXWindow(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  XMapRaised(display, window);
  // The window is not viewable yet: only the manager can be asked.
  AskToActivate(display, window);
  XFlush(display);
}

bool XWindowIconic(unsigned long window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return false;
  std::vector<long> state;
  // WM_STATE is its own property type. The state is looked at only after a successful read, so a
  // window without the property counts as not iconic.
  return ReadProperty32(display, window, "WM_STATE", Intern(display, "WM_STATE"), 0, 1, &state) &&
         state[0] == IconicState;
}

}  // namespace plat::x11
