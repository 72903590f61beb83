/*
 * Keeps windows as records in memory, with their timers, geometry, stacking, looks and last
 * presented pixels. CreateWindowRecord enters a record in the live set and DestroyWindowRecord
 * takes it out and frees it; the functions between look the handle up in that set first. One mutex
 * guards the set, the records, the stacking counter and the active window. Setters return false
 * for a dead handle, and getters return a default value.
 */
#include "platform/headless/headless_windows.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace plat {

struct NativeTimer {
  uint32_t interval = 0;  // milliseconds
  uint32_t due = 0;       // the millisecond clock's reading when it fires next
};

// All that is known about one window. The record is owned by the live set and is read or written
// only with g_mutex held.
struct NativeWindow {
  std::map<uint32_t, NativeTimer> timers;  // by id
  WindowRect client;
  bool shown = false;
  WindowStyle style;
  ShownPixels shown_pixels;
  unsigned long x_window = 0;
  WindowFrame frame;
  std::u16string title;
  bool flashing = false;
  float opacity = 1.0f;
  WindowIcon icon;
  uint64_t stacking = 0;  // higher is nearer the top
  bool minimised = false;
};

namespace headless {
namespace {

// Handles are checked against the live set before use, so a stale or foreign
// handle is refused instead of being dereferenced.
std::mutex g_mutex;
std::set<NativeWindow*>& LiveWindows() {
  static std::set<NativeWindow*> windows;
  return windows;
}

std::atomic<int32_t> g_capture_releases{0};
// The last stacking number handed out. Numbers only grow, so whoever takes the next one is on top;
// a record never shown or raised stays at 0.
uint64_t g_stacking = 0;
WindowHandle g_active = nullptr;

// The caller must hold g_mutex, and must keep holding it while using the result, since
// DestroyWindowRecord could otherwise free the record in between. The mutex is not recursive, so
// code holding it calls this and not IsWindowRecord.
NativeWindow* Find(WindowHandle window) {
  if (window == nullptr) return nullptr;
  return LiveWindows().count(window) != 0 ? window : nullptr;
}

}  // namespace

// The new record starts hidden, without timers and at the bottom of the stacking. Null means the
// allocation failed.
WindowHandle CreateWindowRecord() {
  auto* window = new (std::nothrow) NativeWindow;
  if (window == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(g_mutex);
  LiveWindows().insert(window);
  return window;
}

// Timers and shown pixels go with the record. Destroying a handle twice is harmless, as the second
// call no longer finds it.
void DestroyWindowRecord(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return;
  LiveWindows().erase(live);
  delete live;
}

bool IsWindowRecord(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  return Find(window) != nullptr;
}

// Setting an id that the window already uses replaces that timer and restarts its period. An
// interval of 0 at clock 1000 is raised to 10, so the timer is due at 1010.
bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms, uint32_t now) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  // As on the other desktop system: shorter intervals are the minimum, so a
  // timer of 0 cannot keep the queue from ever running dry.
  const uint32_t interval = std::clamp<uint32_t>(interval_ms, kMinimumTimerInterval, 0x7FFFFFFFu);
  live->timers[id] = {interval, now + interval};
  return true;
}

// False both for a dead window and for an id that has no timer.
bool KillTimer(WindowHandle window, uint32_t id) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr && live->timers.erase(id) != 0;
}

namespace {

// Milliseconds from now until the timer is due; 0 or less when it is. The
// clock wraps, so the difference is taken as a signed one.
int32_t UntilDue(const NativeTimer& timer, uint32_t now) { return static_cast<int32_t>(timer.due - now); }

}  // namespace

// Scans all timers, as they are not kept in order of due time. The outputs are written only when
// the result is true.
bool TakeDueTimer(WindowHandle filter, uint32_t now, bool remove, WindowHandle* window, uint32_t* id) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* best_window = nullptr;
  NativeTimer* best = nullptr;
  uint32_t best_id = 0;
  for (NativeWindow* live : LiveWindows()) {
    if (filter != nullptr && live != filter) continue;
    for (auto& [timer_id, timer] : live->timers) {
      if (UntilDue(timer, now) > 0) continue;
      // The most negative value has waited longest: at 1000, a timer due at 970 (-30) beats one
      // due at 990 (-10).
      if (best == nullptr || UntilDue(timer, now) < UntilDue(*best, now)) {
        best_window = live;
        best = &timer;
        best_id = timer_id;
      }
    }
  }
  if (best == nullptr) return false;
  // Periods that passed while nobody looked give one message, not a burst.
  if (remove) best->due = now + best->interval;
  *window = best_window;
  *id = best_id;
  return true;
}

int32_t MillisecondsToNextTimer(uint32_t now) {
  std::lock_guard<std::mutex> guard(g_mutex);
  int32_t soonest = -1;
  for (NativeWindow* live : LiveWindows()) {
    for (const auto& entry : live->timers) {
      // Overdue timers count as 0, which keeps negative values free to mean that no timer has been
      // seen yet.
      const int32_t left = std::max(UntilDue(entry.second, now), 0);
      if (soonest < 0 || left < soonest) soonest = left;
    }
  }
  return soonest;
}

std::vector<uint32_t> ActiveTimers(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  std::vector<uint32_t> ids;
  if (NativeWindow* live = Find(window)) {
    for (const auto& timer : live->timers) ids.push_back(timer.first);
  }
  return ids;
}

// The corner of the client rectangle last set, or a value-initialised point for a dead handle.
WindowPoint ClientOrigin(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return {};
  return {live->client.left, live->client.top};
}

bool SetClientRect(WindowHandle window, const WindowRect& rect) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->client = rect;
  return true;
}

WindowRect ClientRect(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr ? live->client : WindowRect{};
}

bool ShowWindow(WindowHandle window, bool show) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->shown = show;
  // Showing also brings the window to the top, even if it was shown already. Hiding leaves its
  // stacking number alone.
  if (show) live->stacking = ++g_stacking;
  return true;
}

// A dead handle is ignored silently; there is no result to report it.
void SetXWindow(WindowHandle window, unsigned long x_window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (NativeWindow* live = Find(window)) live->x_window = x_window;
}

unsigned long XWindowOf(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr ? live->x_window : 0;
}

bool SetStyle(WindowHandle window, const WindowStyle& style) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->style = style;
  return true;
}

WindowStyle GetStyle(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr ? live->style : WindowStyle{};
}

bool SetMinimised(WindowHandle window, bool minimised) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->minimised = minimised;
  return true;
}

bool IsMinimised(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr && live->minimised;
}

bool IsWindowShown(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr && live->shown;
}

namespace {

// The window's surface takes the image's size; what was shown before stays
// where it still fits.
void FitSurface(ShownPixels& shown, const WindowImage& image) {
  if (shown.width == image.width && shown.height == image.height) return;
  // A new buffer is needed because a pixel's index depends on the width: going from width 4 to 6,
  // the pixel at x 1, y 1 moves from index 5 to 7. Pixels the old surface did not cover stay 0.
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
  for (int32_t y = 0; y < std::min(shown.height, image.height); ++y) {
    for (int32_t x = 0; x < std::min(shown.width, image.width); ++x) {
      pixels[static_cast<size_t>(y) * image.width + x] = shown.pixels[static_cast<size_t>(y) * shown.width + x];
    }
  }
  shown.pixels.swap(pixels);
  shown.width = image.width;
  shown.height = image.height;
}

// Clips its own copy of the rectangle to the image, so {-5, 0, 20, 10} on a 16 by 8 image becomes
// {0, 0, 16, 8}. One lying wholly outside ends up empty and copies nothing. FitSurface must have
// run first, since the clipping relies on the surface having the image's size.
void CopyRect(ShownPixels& shown, const WindowImage& image, WindowRect r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, image.width);
  r.bottom = std::min(r.bottom, image.height);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    for (int32_t x = r.left; x < r.right; ++x) {
      shown.pixels[static_cast<size_t>(y) * shown.width + x] =
          image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.stride) + x];
    }
  }
}

}  // namespace

// Copies only the given rectangles; the rest of the surface keeps what earlier calls put there. A
// count of 0 or less copies nothing but is still counted as a present.
bool PresentImage(WindowHandle window, const WindowImage& image, const WindowRect* rects, int32_t count) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr || image.pixels == nullptr) return false;
  ShownPixels& shown = live->shown_pixels;
  FitSurface(shown, image);
  ++shown.presents;
  // Keeps the rectangles as passed in, before any clipping.
  shown.last_rects.assign(rects, rects + std::max(count, 0));
  for (int32_t i = 0; i < count; ++i) CopyRect(shown, image, rects[i]);
  return true;
}

// Replaces the whole surface and has its own counter, leaving presents and last_rects untouched.
// The alpha is stored beside the pixels and not multiplied into them.
bool PresentLayeredImage(WindowHandle window, const WindowImage& image, uint8_t constant_alpha) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr || image.pixels == nullptr) return false;
  ShownPixels& shown = live->shown_pixels;
  FitSurface(shown, image);
  ++shown.layered_presents;
  shown.constant_alpha = constant_alpha;
  CopyRect(shown, image, {0, 0, image.width, image.height});
  return true;
}

// Copies the pixels under the lock, so the result does not change with later presents.
ShownPixels Shown(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr ? live->shown_pixels : ShownPixels{};
}

bool SetFrame(WindowHandle window, const WindowFrame& frame) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->frame = frame;
  return true;
}

WindowFrame Frame(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr ? live->frame : WindowFrame{};
}

bool SetTitle(WindowHandle window, const std::u16string& title) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  // Titles are cut to 1024 UTF-16 units; shorter ones are kept whole.
  live->title = title.substr(0, 1024);
  return true;
}

std::u16string Title(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr ? live->title : std::u16string();
}

bool SetFlashing(WindowHandle window, bool flashing) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->flashing = flashing;
  return true;
}

bool IsFlashing(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr && live->flashing;
}

bool SetOpacity(WindowHandle window, float opacity) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  // Clamped to 0 to 1, so 1.5 is stored as 1.0 and -0.2 as 0.
  live->opacity = opacity < 0.0f ? 0.0f : opacity > 1.0f ? 1.0f : opacity;
  return true;
}

float Opacity(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr ? live->opacity : 1.0f;
}

// Null is refused like any dead handle, so having no active window is reached through ClearActive.
bool SetActive(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (Find(window) == nullptr) return false;
  g_active = window;
  return true;
}

// Does nothing when another window has become active meanwhile. Only the pointers are compared, so
// it also works after the record is destroyed.
void ClearActive(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (g_active == window) g_active = nullptr;
}

WindowHandle Active() {
  std::lock_guard<std::mutex> guard(g_mutex);
  // A window that has gone since is active no more.
  return Find(g_active);
}

bool SetIcon(WindowHandle window, const WindowIcon& icon) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->icon = icon;
  return true;
}

WindowIcon Icon(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr ? live->icon : WindowIcon();
}

// Changes the order only; a hidden window stays hidden.
bool Raise(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->stacking = ++g_stacking;
  return true;
}

WindowHandle WindowAtPoint(int32_t x, int32_t y) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* best = nullptr;
  for (NativeWindow* window : LiveWindows()) {
    const WindowRect& r = window->client;
    // Right and bottom edges are outside: a client area from 0 to 100 holds x 0 to 99, so windows
    // side by side never both claim a point.
    if (!window->shown || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    if (best == nullptr || window->stacking > best->stacking) best = window;
  }
  return best;
}

// The counter is atomic and works without g_mutex. Relaxed order is enough because no other data
// is published through it.
void RecordCaptureRelease() { g_capture_releases.fetch_add(1, std::memory_order_relaxed); }
int32_t CaptureReleaseCount() { return g_capture_releases.load(std::memory_order_relaxed); }
void ResetCaptureReleaseCount() { g_capture_releases.store(0, std::memory_order_relaxed); }

}  // namespace headless
}  // namespace plat
