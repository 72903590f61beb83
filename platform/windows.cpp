#include "platform/windows.h"

#include "platform/headless/headless_windows.h"

// Until the X11 window layer exists, both backends keep windows as memory records.
namespace plat {

WindowHandle CreateNativeWindow() { return headless::CreateWindowRecord(); }
void DestroyNativeWindow(WindowHandle window) { headless::DestroyWindowRecord(window); }
bool IsNativeWindow(WindowHandle window) { return headless::IsWindowRecord(window); }
bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms) {
  return headless::SetTimer(window, id, interval_ms);
}
bool KillTimer(WindowHandle window, uint32_t id) { return headless::KillTimer(window, id); }
std::vector<uint32_t> ActiveTimers(WindowHandle window) { return headless::ActiveTimers(window); }

}  // namespace plat
