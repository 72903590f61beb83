/*
 * Records the owner, input shape and raises asked for each window, and on the X11 backend passes
 * the same requests to the X server. A call notes its request under the mutex, lets the mutex go
 * and then talks to X; where the window has no X window, the record is all that changes there.
 * Raising reads the owners noted earlier, so that shown owned windows are lifted after their
 * owner.
 */
#include "platform/tool_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/backend.h"
#include "platform/headless/headless_windows.h"
#include "platform/x11/x11_connection.h"

namespace plat {
namespace {

// The mutex guards both containers. A window enters the map when an owner or a shape is set and
// the stacking list when it is raised, so it may stand in one and not the other.
struct Records {
  std::mutex mutex;
  std::map<WindowHandle, ToolWindowRecord> windows;
  std::vector<WindowHandle> stacking;
};

Records& State() {
  static Records records;
  return records;
}

// The X window beside the record on the real backend; 0 otherwise.
unsigned long XWindowOf(WindowHandle window) {
  // A result other than 0 also means the connection exists, which is why callers use
  // GetConnection() afterwards without a check.
  if (CurrentBackend() != Backend::kX11 || x11::GetConnection() == nullptr) return 0;
  return headless::XWindowOf(window);
}

}  // namespace

bool SetWindowOwner(WindowHandle window, WindowHandle owner) {
  if (!IsNativeWindow(window)) return false;
  {
    Records& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.windows[window].owner = owner;
  }
  if (const unsigned long w = XWindowOf(window)) {
    Display* display = x11::GetConnection();
    // An owner without an X window counts as none here: the hint is removed, while the record
    // still names the owner.
    const unsigned long o = owner != nullptr ? XWindowOf(owner) : 0;
    if (o != 0) {
      XSetTransientForHint(display, w, o);
    } else {
      XDeleteProperty(display, w, XInternAtom(display, "WM_TRANSIENT_FOR", False));
    }
    // A utility window: no taskbar entry, kept with its owner.
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom utility = XInternAtom(display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    // Xlib reads format 32 data as an array of longs, which is what an Atom is, even where a long
    // has 64 bits.
    XChangeProperty(display, w, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&utility), 1);
    // Managers that show utility windows in the taskbar all the same are told
    // plainly.
    Atom state[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                     XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
    XFlush(display);
  }
  return true;
}

namespace {

void RaiseOne(WindowHandle window) {
  {
    Records& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Taking the old entry out first keeps each window in the list once: raising A in [A, B, C]
    // gives [B, C, A].
    s.stacking.erase(std::remove(s.stacking.begin(), s.stacking.end(), window), s.stacking.end());
    s.stacking.push_back(window);
  }
  (void)headless::Raise(window);  // what NativeWindowAtPoint finds uppermost
  if (const unsigned long w = XWindowOf(window)) XRaiseWindow(x11::GetConnection(), w);
}

// The windows the owner has, bottom to top as they were last raised.
std::vector<WindowHandle> OwnedWindows(WindowHandle owner) {
  // Hands back a copy, because the caller raises each window in turn, and that takes the same
  // non-recursive mutex and reorders the list.
  Records& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  std::vector<WindowHandle> owned;
  for (const auto& [window, record] : s.windows) {
    if (record.owner == owner && window != owner) owned.push_back(window);
  }
  // A window never raised ranks past the end and so sorts last: with [A, B] in the list, an owned
  // C comes after both and ends uppermost.
  const auto rank = [&](WindowHandle w) {
    return std::find(s.stacking.begin(), s.stacking.end(), w) - s.stacking.begin();
  };
  std::stable_sort(owned.begin(), owned.end(), [&](WindowHandle a, WindowHandle b) { return rank(a) < rank(b); });
  return owned;
}

// An owned window stays above its owner. Where a window manager runs it keeps
// that rule; where none does (a bare X server), nothing else would, and the
// owner raised over its palettes would hide them. The depth bounds a chain of
// owners that loops.
void RaiseWithOwned(WindowHandle window, int32_t depth) {
  // The owner goes up first so that the owned windows land above it. If A and B own each other,
  // the calls raise A, B, A, B and so on, ten raises in all, and stop at depth 9.
  RaiseOne(window);
  if (depth > 8) return;
  for (WindowHandle owned : OwnedWindows(window)) {
    // A hidden window is passed over together with the windows it owns.
    if (IsNativeWindowShown(owned)) RaiseWithOwned(owned, depth + 1);
  }
}

}  // namespace

bool RaiseNativeWindow(WindowHandle window) {
  if (!IsNativeWindow(window)) return false;
  RaiseWithOwned(window, 0);
  // The raises are only queued in Xlib's buffer; one flush sends the whole chain.
  if (XWindowOf(window) != 0) XFlush(x11::GetConnection());
  return true;
}

bool SetInputShape(WindowHandle window, const WindowRect* rects, int32_t count) {
  if (!IsNativeWindow(window) || (count > 0 && rects == nullptr)) return false;
  {
    Records& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    ToolWindowRecord& r = s.windows[window];
    // Count -1 records an unshaped window and count 0 a shaped one with an empty list, so the two
    // stay distinct. The rectangles are recorded as given, empty ones included.
    r.shaped = count >= 0;
    r.input_shape.assign(rects, rects + std::max(count, 0));
    ++r.shape_changes;
  }
  const unsigned long w = XWindowOf(window);
  if (w == 0) return true;
  Display* display = x11::GetConnection();
  int event = 0;
  int error = 0;
  if (!XShapeQueryExtension(display, &event, &error)) return true;  // every click lands
  if (count < 0) {
    XShapeCombineMask(display, w, ShapeInput, 0, 0, None, ShapeSet);
  } else {
    std::vector<XRectangle> shape;
    shape.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const WindowRect& r = rects[i];
      // Widths and heights go to X as unsigned 16-bit values, so a rectangle from 10 to 5 would
      // turn its width of -5 into 65531.
      if (r.right <= r.left || r.bottom <= r.top) continue;
      shape.push_back({static_cast<short>(r.left), static_cast<short>(r.top),
                       static_cast<unsigned short>(r.right - r.left), static_cast<unsigned short>(r.bottom - r.top)});
    }
    XShapeCombineRectangles(display, w, ShapeInput, 0, 0, shape.data(), static_cast<int>(shape.size()), ShapeSet,
                            Unsorted);
  }
  XFlush(display);
  return true;
}

// Looks up with find, so asking about an unknown window gives default values and adds no record.
ToolWindowRecord ToolWindowRecordForTesting(WindowHandle window) {
  Records& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  const auto it = s.windows.find(window);
  return it != s.windows.end() ? it->second : ToolWindowRecord{};
}

std::vector<WindowHandle> StackingOrderForTesting() {
  Records& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.stacking;
}

void ForgetToolWindow(WindowHandle window) {
  Records& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.windows.erase(window);
  s.stacking.erase(std::remove(s.stacking.begin(), s.stacking.end(), window), s.stacking.end());
}

// Clears the records alone; the windows themselves keep their hints, shapes and order on the
// server.
void ResetToolWindowsForTesting() {
  Records& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.windows.clear();
  s.stacking.clear();
}

}  // namespace plat
