#include "platform/headless/headless_windows.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace plat {

struct NativeWindow {
  std::map<uint32_t, uint32_t> timers;  // id -> interval in milliseconds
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

NativeWindow* Find(WindowHandle window) {
  if (window == nullptr) return nullptr;
  return LiveWindows().count(window) != 0 ? window : nullptr;
}

}  // namespace

WindowHandle CreateWindowRecord() {
  auto* window = new (std::nothrow) NativeWindow;
  if (window == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(g_mutex);
  LiveWindows().insert(window);
  return window;
}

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

bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  if (live == nullptr) return false;
  live->timers[id] = interval_ms;
  return true;
}

bool KillTimer(WindowHandle window, uint32_t id) {
  std::lock_guard<std::mutex> guard(g_mutex);
  NativeWindow* live = Find(window);
  return live != nullptr && live->timers.erase(id) != 0;
}

std::vector<uint32_t> ActiveTimers(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  std::vector<uint32_t> ids;
  if (NativeWindow* live = Find(window)) {
    for (const auto& timer : live->timers) ids.push_back(timer.first);
  }
  return ids;
}

void RecordCaptureRelease() { g_capture_releases.fetch_add(1, std::memory_order_relaxed); }
int32_t CaptureReleaseCount() { return g_capture_releases.load(std::memory_order_relaxed); }
void ResetCaptureReleaseCount() { g_capture_releases.store(0, std::memory_order_relaxed); }

}  // namespace headless
}  // namespace plat
