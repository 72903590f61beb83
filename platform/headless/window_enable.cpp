#include "platform/window_enable.h"

#include <mutex>
#include <set>

namespace plat {
namespace {

std::mutex g_mutex;
std::set<WindowHandle>& DisabledWindows() {
  static std::set<WindowHandle> windows;
  return windows;
}

}  // namespace

bool EnableNativeWindow(WindowHandle window, bool enable) {
  std::lock_guard<std::mutex> guard(g_mutex);
  std::set<WindowHandle>& disabled = DisabledWindows();
  if (!IsNativeWindow(window)) {
    // A window that went while disabled leaves no mark for a later one at the
    // same address.
    disabled.erase(window);
    return false;
  }
  if (enable) {
    disabled.erase(window);
  } else {
    disabled.insert(window);
  }
  return true;
}

bool IsNativeWindowEnabled(WindowHandle window) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!IsNativeWindow(window)) return false;
  return DisabledWindows().count(window) == 0;
}

}  // namespace plat
