#include "platform/window_enable.h"

#include <mutex>
#include <set>

#include "platform/backend.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"

namespace plat {
namespace {

std::mutex g_mutex;
std::set<WindowHandle>& DisabledWindows() {
  static std::set<WindowHandle> windows;
  return windows;
}

}  // namespace

bool EnableNativeWindow(WindowHandle window, bool enable) {
  // What the server sent while the window took no input is dropped before it
  // takes input again; the translation asks for the state, so no lock yet.
  if (enable && CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr && !IsNativeWindowEnabled(window))
    x11::TranslateEverythingSentSoFar();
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
