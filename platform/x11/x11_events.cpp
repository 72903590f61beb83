#include "platform/x11/x11_events.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/events_internal.h"
#include "platform/headless/headless_windows.h"
#include "platform/input_state.h"
#include "platform/window_enable.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_drops.h"
#include "platform/x11/x11_translucent.h"
#include "platform/x11/x11_keys.h"
#include "platform/x11/x11_pen_input.h"
#include "platform/x11/x11_window_hints.h"
#include "platform/x11/x11_windows.h"

namespace plat::x11 {
namespace {

Display* g_display = nullptr;
Atom g_delete_window = None;
// Set when the server has gone: Xlib then answers every call without
// touching the connection, and the waits no longer watch it. Xlib reports the
// loss on whichever thread met it.
std::atomic<bool> g_connection_lost{false};
std::atomic<bool> g_connection_forsaken{false};
// One of the program's windows holds the focus.
bool g_program_active = false;

// The input method: dead keys and compose sequences (an acute accent, then
// e, for é) and the letters of every layout come through it. Without one a
// layer named "Canción" came out "Cancion", and a Russian layout typed
// nothing at all. Xlib's own method works from the compose table of a UTF-8
// character type; a method the desktop names (XMODIFIERS) is used when it
// takes keys without drawing into the window. One context per window,
// made at its first key.
XIM g_input_method = nullptr;
std::map<Window, XIC>& InputContexts() {
  static std::map<Window, XIC> contexts;
  return contexts;
}

bool TakesKeysPlainly(XIM method) {
  XIMStyles* styles = nullptr;
  if (XGetIMValues(method, XNQueryInputStyle, &styles, nullptr) != nullptr || styles == nullptr) return false;
  bool plain = false;
  for (unsigned short i = 0; i < styles->count_styles; ++i)
    plain = plain || styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
  XFree(styles);
  return plain;
}

void OpenInputMethod(Display* display) {
  // The character type only: numbers keep the C locale's forms.
  if (setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    (void)setlocale(LC_CTYPE, "C.UTF-8");
  if (XSupportsLocale() == False) return;
  for (const char* modifiers : {"", "@im=none"}) {
    if (XSetLocaleModifiers(modifiers) == nullptr) continue;
    XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
    if (method == nullptr) continue;
    if (TakesKeysPlainly(method)) {
      g_input_method = method;
      return;
    }
    XCloseIM(method);
  }
}

XIC InputContextOf(Window window) {
  if (g_input_method == nullptr) return nullptr;
  std::map<Window, XIC>& contexts = InputContexts();
  const auto found = contexts.find(window);
  if (found != contexts.end()) return found->second;
  XIC context = XCreateIC(g_input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                          XNFocusWindow, window, nullptr);
  if (context != nullptr) XSetICFocus(context);
  contexts[window] = context;
  return context;
}

void ForgetInputContext(Window window) {
  std::map<Window, XIC>& contexts = InputContexts();
  const auto found = contexts.find(window);
  if (found == contexts.end()) return;
  if (found->second != nullptr) XDestroyIC(found->second);
  contexts.erase(found);
}

void CloseInputMethod() {
  for (const auto& entry : InputContexts())
    if (entry.second != nullptr) XDestroyIC(entry.second);
  InputContexts().clear();
  if (g_input_method != nullptr) XCloseIM(g_input_method);
  g_input_method = nullptr;
}

// The text of a key press as the input method (or, without one, the
// keysym) gives it, in UTF-16.
std::u16string KeyText(XKeyEvent& key) {
  std::u16string text;
  if (XIC context = InputContextOf(key.window)) {
    char bytes[64];
    KeySym symbol = NoSymbol;
    Status status = 0;
    int length = Xutf8LookupString(context, &key, bytes, sizeof(bytes), &symbol, &status);
    std::string utf8;
    if (status == XBufferOverflow && length > 0) {
      utf8.resize(static_cast<size_t>(length));
      length = Xutf8LookupString(context, &key, utf8.data(), length, &symbol, &status);
      utf8.resize(length > 0 ? static_cast<size_t>(length) : 0);
    } else if (length > 0 && (status == XLookupChars || status == XLookupBoth)) {
      utf8.assign(bytes, static_cast<size_t>(length));
    }
    // The editing and keypad keys keep the characters the program gives
    // them: Shift+Tab its Tab, which the method gives none, and Delete none.
    if ((status == XLookupBoth || status == XLookupKeySym) && symbol >= 0xFE00 && symbol <= 0xFFFF) {
      if (const char16_t character = CharacterFromKeysym(symbol)) text += character;
      return text;
    }
    return utf8.empty() ? text : Utf8ToWideString(utf8.data(), static_cast<int32_t>(utf8.size()));
  }
  char bytes[16];
  KeySym symbol = NoSymbol;
  const int length = XLookupString(&key, bytes, sizeof(bytes), &symbol, nullptr);
  if (length == 1 && static_cast<unsigned char>(bytes[0]) < 0x20) {
    text += static_cast<char16_t>(bytes[0]);  // Ctrl with a letter
  } else if (const char16_t character = CharacterFromKeysym(symbol)) {
    text += character;
  }
  return text;
}
// The windows the manager has iconified, as their unmapping told.
std::set<Window> g_iconic;
// The windows the server has mapped, as their MapNotify told.
std::set<Window> g_mapped;

// The pointer as the last event of a window of the program placed it. An
// event of a window comes only while the pointer is over it or the window
// holds the pointer; once the pointer leaves, only the server knows.
struct PointerSeen {
  bool known = false;
  int x = 0;
  int y = 0;
};
PointerSeen g_pointer;

// The server times of the last press and release of the logical buttons 1-3.
struct ButtonTimes {
  bool pressed = false;
  bool released = false;
  Time press = 0;
  Time release = 0;
  int release_x = 0;  // on the root window
  int release_y = 0;
};
ButtonTimes g_button_times[3];
// Where each button last came up: kept while the next press is held, which a
// busy program may have read before it handles the drag that release ended.
struct ReleasePoint {
  bool known = false;
  int x = 0;  // on the root window
  int y = 0;
};
ReleasePoint g_release_points[3];

void NoteButtonTime(const XButtonEvent& button, bool press) {
  if (button.button < Button1 || button.button > Button3) return;
  ButtonTimes& times = g_button_times[button.button - Button1];
  if (press) {
    times = {true, false, button.time, 0, 0, 0};
  } else if (times.pressed) {
    times.released = true;
    times.release = button.time;
    times.release_x = button.x_root;
    times.release_y = button.y_root;
    g_release_points[button.button - Button1] = {true, button.x_root, button.y_root};
  }
}

// What the event tells of the pointer, applied to seen. Only the events of
// the program's windows tell anything. No Xlib call: it also runs inside an
// event predicate.
void NotePointer(PointerSeen& seen, const XEvent& event) {
  auto see = [&seen](Window window, Bool same_screen, int root_x, int root_y) {
    if (same_screen && FindWindow(window) != nullptr) seen = {true, root_x, root_y};
  };
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      see(event.xkey.window, event.xkey.same_screen, event.xkey.x_root, event.xkey.y_root);
      break;
    case ButtonPress:
    case ButtonRelease:
      see(event.xbutton.window, event.xbutton.same_screen, event.xbutton.x_root, event.xbutton.y_root);
      break;
    case MotionNotify:
      see(event.xmotion.window, event.xmotion.same_screen, event.xmotion.x_root, event.xmotion.y_root);
      break;
    case EnterNotify:
      see(event.xcrossing.window, event.xcrossing.same_screen, event.xcrossing.x_root, event.xcrossing.y_root);
      break;
    case LeaveNotify:
      // Out of the window, or taken by a grab: its events no longer follow
      // the pointer.
      if (FindWindow(event.xcrossing.window) != nullptr) seen.known = false;
      break;
    default:
      break;
  }
}

std::map<Window, WindowHandle>& Windows() {
  static std::map<Window, WindowHandle> windows;
  return windows;
}

void Queue(WindowHandle window, uint32_t number, uint64_t wparam, int64_t lparam) {
  (void)PostMessage(window, number, wparam, lparam);
}

// The program's window of the X window, when it takes input now.
WindowHandle InputWindow(Window x_window) {
  const WindowHandle window = FindWindow(x_window);
  return window != nullptr && IsNativeWindowEnabled(window) ? window : nullptr;
}

uint64_t MouseFlags(unsigned int state) {
  uint64_t flags = 0;
  if ((state & Button1Mask) != 0) flags |= kMouseFlagLeft;
  if ((state & Button2Mask) != 0) flags |= kMouseFlagMiddle;
  if ((state & Button3Mask) != 0) flags |= kMouseFlagRight;
  if ((state & ShiftMask) != 0) flags |= kMouseFlagShift;
  if ((state & ControlMask) != 0) flags |= kMouseFlagControl;
  return flags;
}

// Repeat count 1 and the key's scan code, as key messages carry them; a
// key-up also has its previous-state and transition bits set.
int64_t KeyParam(unsigned int keycode, bool up) {
  uint32_t param = 1 | ((keycode & 0xFF) << 16);
  if (up) param |= 0xC0000000u;
  return static_cast<int64_t>(param);
}

// X reports a held key as release-press pairs with one time stamp; the
// program expects repeated key-downs without key-ups in between.
bool IsAutoRepeatRelease(Display* display, const XKeyEvent& release) {
  if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
  XEvent next;
  XPeekEvent(display, &next);
  return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time &&
         next.xkey.window == release.window;
}

// The XKB group the key's symbols are read from: the one the keyboard is in,
// or the first where the key has nothing there.
int KeyGroup(Display* display, const XKeyEvent& key) {
  const int group = XkbGroupForCoreState(key.state);
  return XkbKeycodeToKeysym(display, static_cast<KeyCode>(key.keycode), group, 0) != NoSymbol ? group : 0;
}

void TranslateKey(Display* display, XKeyEvent& key, bool press) {
  const WindowHandle window = InputWindow(key.window);
  // A key let go over one of the program's windows that takes no input now
  // (one a dialog holds off) is let go all the same: its release goes to no
  // window, so that the key is not held any more once the messages before it
  // are taken. Dropped, the key would stay held until pressed again.
  if (window == nullptr && (press || FindWindow(key.window) == nullptr)) return;
  // The key's first level in the layout (XKB group) the keyboard is in now,
  // so that a key is named after what it shows unshifted on that layout.
  const int group = KeyGroup(display, key);
  const unsigned long level0 = XkbKeycodeToKeysym(display, static_cast<KeyCode>(key.keycode), group, 0);
  uint32_t virtual_key = VirtualKeyOfKeycode(key.keycode, group, level0);
  // A key named by its shifted digit or its Latin group is named so for the
  // shortcuts too, not by the symbol it shows unshifted.
  const bool named_elsewhere = virtual_key != 0 && VirtualKeyFromKeysym(level0) == 0;
  if (press) NoteUnshiftedCharacter(key.keycode, named_elsewhere ? 0 : CharacterFromKeysym(level0));
  if (virtual_key == 0 && CharacterFromKeysym(level0) != 0) virtual_key = kVirtualKeyOtherCharacter;
  const bool alt = (key.state & Mod1Mask) != 0 || virtual_key == kVirtualKeyMenu;
  if (!press) {
    if (IsAutoRepeatRelease(display, key)) return;
    if (virtual_key != 0)
      Queue(window, alt ? kSysKeyUpMessage : kKeyUpMessage, virtual_key, KeyParam(key.keycode, true));
    return;
  }
  const std::u16string text = KeyText(key);
  if (virtual_key != 0)
    Queue(window, alt ? kSysKeyDownMessage : kKeyDownMessage, virtual_key, KeyParam(key.keycode, false));
  // A composed character comes as a press of its own, of no key.
  for (const char16_t character : text)
    Queue(window, alt ? kSysCharMessage : kCharMessage, character, KeyParam(key.keycode, false));
}

void TranslateButton(const XButtonEvent& button, bool press) {
  NoteButtonTime(button, press);
  const WindowHandle window = InputWindow(button.window);
  if (window == nullptr) return;
  uint64_t flags = MouseFlags(button.state);
  uint32_t number = 0;
  uint64_t own = 0;
  switch (button.button) {
    case Button1:
      number = press ? kLeftDownMessage : kLeftUpMessage;
      own = kMouseFlagLeft;
      break;
    case Button2:
      number = press ? kMiddleDownMessage : kMiddleUpMessage;
      own = kMouseFlagMiddle;
      break;
    case Button3:
      number = press ? kRightDownMessage : kRightUpMessage;
      own = kMouseFlagRight;
      break;
    case Button4:
    case Button5:
    case 6:
    case 7: {
      if (!press) return;
      const bool vertical = button.button == Button4 || button.button == Button5;
      const int32_t delta = (button.button == Button4 || button.button == 7) ? 120 : -120;
      const uint64_t wparam = flags | (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16);
      // Wheel messages carry screen coordinates.
      Queue(window, vertical ? kMouseWheelMessage : kMouseHWheelMessage, wparam,
            PointParam(button.x_root, button.y_root));
      return;
    }
    default:
      return;
  }
  // The state is the one before the event; the message reports the one after.
  flags = press ? (flags | own) : (flags & ~own);
  Message message;
  message.window = window;
  message.message = number;
  message.wparam = flags;
  message.lparam = PointParam(button.x, button.y);
  message.time = MillisecondClock();
  message.stamped = true;
  message.stamp = static_cast<uint32_t>(button.time);
  (void)detail::EnqueueMessage(message);
}

// The program becomes active when the focus comes to one of its windows
// from none of them, and inactive when it leaves them all; focus passing
// between its own windows changes nothing.
void UpdateProgramActivation(Display* display, bool focus_in) {
  bool active = focus_in;
  if (!focus_in) {
    // The focus has moved on by now; where to decides.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    active = focus != None && focus != PointerRoot && FindWindow(focus) != nullptr;
  }
  if (active == g_program_active) return;
  g_program_active = active;
  for (const auto& entry : Windows()) Queue(entry.second, kActivateAppMessage, active ? 1 : 0, 0);
}

void Translate(Display* display, XEvent& event) {
  NotePointer(g_pointer, event);
  switch (event.type) {
    case KeyPress:
      TranslateKey(display, event.xkey, true);
      break;
    case KeyRelease:
      TranslateKey(display, event.xkey, false);
      break;
    case ButtonPress:
      TranslateButton(event.xbutton, true);
      break;
    case ButtonRelease:
      TranslateButton(event.xbutton, false);
      break;
    case MotionNotify:
      if (const WindowHandle window = InputWindow(event.xmotion.window))
        Queue(window, kMouseMoveMessage, MouseFlags(event.xmotion.state),
              PointParam(event.xmotion.x, event.xmotion.y));
      break;
    case ConfigureNotify:
      // Moved or sized (a manager tells a move of its frame with a synthetic
      // one); the client size, as a size message carries it (restored: 0).
      ForgetXWindowClientRect(event.xconfigure.window);
      if (const WindowHandle window = FindWindow(event.xconfigure.window)) {
        Queue(window, kGetMinMaxInfoMessage, 0, 0);
        Queue(window, kSizeMessage, 0, SizeParam(event.xconfigure.width, event.xconfigure.height));
      }
      break;
    case ReparentNotify:
    case GravityNotify:
      ForgetXWindowClientRect(event.xany.window);
      break;
    case DestroyNotify:
      // The program forgets its own windows before it ends them, so this one
      // was ended by another client: the window object hears that its system
      // window is gone, and nothing is asked of that window any more.
      if (const WindowHandle window = FindWindow(event.xdestroywindow.window)) {
        UnregisterWindow(event.xdestroywindow.window);
        ForgetTranslucentXWindow(event.xdestroywindow.window);
        headless::SetXWindow(window, 0);
        Queue(window, kDestroyMessage, 0, 0);
      }
      break;
    case UnmapNotify:
      // A manager iconifies a window by unmapping it (ICCCM); the window is
      // told as of a minimise.
      g_mapped.erase(event.xunmap.window);
      ForgetXWindowClientRect(event.xunmap.window);
      if (const WindowHandle window = FindWindow(event.xunmap.window)) {
        if (XWindowIconic(event.xunmap.window) && g_iconic.insert(event.xunmap.window).second)
          Queue(window, kSizeMessage, kSizeMinimised, 0);
      }
      break;
    case MapNotify:
      ForgetXWindowClientRect(event.xmap.window);
      if (const WindowHandle window = FindWindow(event.xmap.window)) {
        g_mapped.insert(event.xmap.window);
        if (g_iconic.erase(event.xmap.window) != 0) {
          const WindowRect rect = XWindowClientRect(event.xmap.window);
          Queue(window, kSizeMessage, 0, SizeParam(rect.right - rect.left, rect.bottom - rect.top));
        }
      }
      break;
    case FocusIn:
    case FocusOut:
      // Focus moving inside the window or passing through a grab is no change
      // of the window's activation.
      if (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) {
        if (event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer) {
          if (const WindowHandle window = FindWindow(event.xfocus.window)) {
            const bool active = event.type == FocusIn;
            const auto context = InputContexts().find(event.xfocus.window);
            if (context != InputContexts().end() && context->second != nullptr)
              active ? XSetICFocus(context->second) : XUnsetICFocus(context->second);
            if (active) SetXWindowUrgency(event.xfocus.window, false);
            Queue(window, kNcActivateMessage, active ? 1 : 0, 0);
            UpdateProgramActivation(display, active);
          }
        }
      }
      break;
    case SelectionNotify:
      (void)HandleDndSelectionNotify(event.xselection);
      break;
    case Expose:
      if (event.xexpose.count == 0) InvalidateNativeWindow(FindWindow(event.xexpose.window));
      break;
    case ClientMessage:
      if (HandleDndClientMessage(event.xclient)) break;
      if (event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == g_delete_window) {
        if (const WindowHandle window = FindWindow(event.xclient.window)) Queue(window, kCloseMessage, 0, 0);
      }
      break;
    case GenericEvent:
      (void)TranslateInputEvent(display, event);  // pen and touch
      break;
    default:
      if (IsDisplayChangeEvent(event)) {
        for (const auto& entry : Windows()) Queue(entry.second, kDisplayChangeMessage, 0, 0);
      }
      break;
  }
}

// A request on a window that has gone meanwhile is no reason to end the
// program, which is what Xlib's own handler does with every error.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Xlib's own handlers print and end the process; a display that goes is the
// end of the session instead, which the program finishes in order.
int QuietIOError(Display*) { return 0; }
void OnConnectionLost(Display*, void*) {
  if (g_connection_lost.exchange(true)) return;
  detail::NoteSessionEnd(kEndSessionCritical);
}

}  // namespace

bool OpenConnection() {
  if (g_display != nullptr) return true;
  g_display = XOpenDisplay(nullptr);
  if (g_display == nullptr) return false;
  OpenInputMethod(g_display);
  g_connection_lost.store(false);
  g_delete_window = XInternAtom(g_display, "WM_DELETE_WINDOW", False);
  XSetErrorHandler(IgnoreError);
  // A held key then repeats as presses alone, without a release between them.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(g_display, True, &detectable);
  WatchDisplayChanges();
  XSetIOErrorHandler(QuietIOError);
  XSetIOErrorExitHandler(g_display, OnConnectionLost, nullptr);
  return true;
}

void CloseConnection() {
  // A forsaken connection may be held inside Xlib by a thread that faulted.
  if (g_display == nullptr || g_connection_forsaken.load()) return;
  ReleaseSharedImage();
  ReleaseCursors();
  ResetDnd();
  ForgetTranslucentXWindows();
  Windows().clear();
  ForgetXWindowClientRects();
  g_iconic.clear();
  g_mapped.clear();
  g_pointer = PointerSeen{};
  CloseInputMethod();
  XCloseDisplay(g_display);
  g_display = nullptr;
  g_delete_window = None;
  g_program_active = false;
}

Display* GetConnection() { return g_connection_forsaken.load() ? nullptr : g_display; }

void ForsakeConnection() {
  g_connection_forsaken.store(true);
  g_connection_lost.store(true);
}

void RegisterWindow(Window window, WindowHandle handle) { Windows()[window] = handle; }

void UnregisterWindow(Window window) {
  Windows().erase(window);
  ForgetInputContext(window);
  ForgetXWindowClientRect(window);
  g_iconic.erase(window);
  g_mapped.erase(window);
}

std::vector<Window> RegisteredWindows() {
  std::vector<Window> windows;
  for (const auto& entry : Windows()) windows.push_back(entry.first);
  return windows;
}

WindowHandle FindWindow(Window window) {
  const auto it = Windows().find(window);
  return it != Windows().end() ? it->second : nullptr;
}

void TranslatePendingEvents() {
  Display* display = g_display;
  if (display == nullptr || g_connection_lost) return;
  // XPending sends what is buffered and reads what has arrived without waiting.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    // What the input method takes (a dead key waiting for its letter) is
    // its own; it gives the result back as a key press. A window's context
    // is there before its first key reaches the method.
    if ((event.type == KeyPress || event.type == KeyRelease) && FindWindow(event.xkey.window) != nullptr)
      (void)InputContextOf(event.xkey.window);
    if (XFilterEvent(&event, None) == True) continue;
    Translate(display, event);
  }
}

namespace {

Bool IsExposureOfOwnWindow(Display*, XEvent* event, XPointer) {
  return event->type == Expose && FindWindow(event->xexpose.window) != nullptr ? True : False;
}

}  // namespace

void TranslateExposures() {
  Display* display = g_display;
  if (display == nullptr || g_connection_lost) return;
  XEvent event;
  while (XCheckIfEvent(display, &event, IsExposureOfOwnWindow, nullptr)) Translate(display, event);
}

int ConnectionDescriptor() {
  return g_display != nullptr && !g_connection_lost ? ConnectionNumber(g_display) : -1;
}

namespace {

// Takes the pens' events, and on the way notes where the pointer is at the
// end of what waits.
Bool IsPenEventNotingPointer(Display*, XEvent* event, XPointer arg) {
  if (IsPenInputEvent(*event)) return True;
  NotePointer(*reinterpret_cast<PointerSeen*>(arg), *event);
  return False;
}

}  // namespace

bool ConnectionLost() { return g_connection_lost; }

namespace {

// The last press of the button the virtual key names, once its release has
// been seen; null while it is held or when none was seen.
const ButtonTimes* LastReleasedPress(uint32_t virtual_key) {
  if (g_display == nullptr || g_connection_lost) return nullptr;
  TranslatePendingEvents();
  uint32_t logical = virtual_key;
  if (PointerButtonsSwapped() && virtual_key != kVirtualKeyMiddleButton)
    logical = virtual_key == kVirtualKeyLeftButton ? kVirtualKeyRightButton : kVirtualKeyLeftButton;
  int index = 0;
  if (logical == kVirtualKeyLeftButton) {
    index = 0;
  } else if (logical == kVirtualKeyMiddleButton) {
    index = 1;
  } else if (logical == kVirtualKeyRightButton) {
    index = 2;
  } else {
    return nullptr;
  }
  const ButtonTimes& times = g_button_times[index];
  return times.pressed && times.released ? &times : nullptr;
}

}  // namespace

bool LastPressLength(uint32_t virtual_key, uint32_t* milliseconds) {
  const ButtonTimes* times = LastReleasedPress(virtual_key);
  if (times == nullptr) return false;
  // Server time is 32-bit milliseconds that wrap.
  *milliseconds = static_cast<uint32_t>(times->release) - static_cast<uint32_t>(times->press);
  return true;
}

bool LastReleasePoint(uint32_t virtual_key, int32_t* x, int32_t* y) {
  const ButtonTimes* times = LastReleasedPress(virtual_key);
  if (times != nullptr) {
    *x = times->release_x;
    *y = times->release_y;
    return true;
  }
  // Held again: a drag that ended at its release before the program took
  // this press still ends where that release was.
  if (g_display == nullptr || g_connection_lost || !plat::IsTakenPressReleased()) return false;
  uint32_t logical = virtual_key;
  if (PointerButtonsSwapped() && virtual_key != kVirtualKeyMiddleButton)
    logical = virtual_key == kVirtualKeyLeftButton ? kVirtualKeyRightButton : kVirtualKeyLeftButton;
  const int index = logical == kVirtualKeyLeftButton     ? 0
                    : logical == kVirtualKeyMiddleButton ? 1
                    : logical == kVirtualKeyRightButton  ? 2
                                                         : -1;
  if (index < 0 || !g_release_points[index].known) return false;
  *x = g_release_points[index].x;
  *y = g_release_points[index].y;
  return true;
}

void TakePendingPenInput() {
  Display* display = g_display;
  if (display == nullptr || g_connection_lost) return;
  for (;;) {
    // Each look starts again at the head of the queue, from what the
    // translated events have told.
    PointerSeen ahead = g_pointer;
    XEvent event;
    if (!XCheckIfEvent(display, &event, IsPenEventNotingPointer, reinterpret_cast<XPointer>(&ahead))) {
      // The events that told it are still to be translated; they tell the
      // same again, in order, ending where this is.
      g_pointer = ahead;
      return;
    }
    (void)TranslateInputEvent(display, event);
  }
}

bool PointerFromEvents(int32_t* x, int32_t* y) {
  if (!g_pointer.known || g_display == nullptr || g_connection_lost) return false;
  *x = g_pointer.x;
  *y = g_pointer.y;
  return true;
}

void ForgetPointerFromEvents() { g_pointer.known = false; }

void TranslateEverythingSentSoFar() {
  if (g_display == nullptr || g_connection_lost) return;
  XSync(g_display, False);
  TranslatePendingEvents();
}

void WaitForInput(int wake_descriptor, int32_t timeout_ms) {
  pollfd watched[2];
  int count = 0;
  if (wake_descriptor >= 0) {
    watched[count].fd = wake_descriptor;
    watched[count].events = POLLIN;
    watched[count].revents = 0;
    ++count;
  }
  if (g_display != nullptr && !g_connection_lost) {
    // Events Xlib has read already would never make the socket readable.
    if (XEventsQueued(g_display, QueuedAlready) > 0) return;
    XFlush(g_display);
    watched[count].fd = ConnectionNumber(g_display);
    watched[count].events = POLLIN;
    watched[count].revents = 0;
    ++count;
  }
  if (count == 0 && timeout_ms < 0) return;
  // A signal only ends this wait early; the caller looks at the queue again.
  (void)poll(watched, static_cast<nfds_t>(count), timeout_ms < 0 ? -1 : timeout_ms);
}

bool WaitForXWindowMapped(unsigned long window, int32_t timeout_ms) {
  Display* display = g_display;
  if (display == nullptr || g_connection_lost || window == 0) return false;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    TranslatePendingEvents();
    if (g_mapped.count(window) != 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || g_connection_lost) return false;
    XFlush(display);
    pollfd watched{ConnectionNumber(display), POLLIN, 0};
    (void)poll(&watched, 1, static_cast<int>(left));
  }
}

}  // namespace plat::x11
