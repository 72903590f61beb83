#include "platform/windows.h"

#include <atomic>

#include "platform/backend.h"
#include "platform/events_internal.h"
#include "platform/headless/headless_windows.h"

// Until the X11 window layer exists, both backends keep windows as memory records.
namespace plat {

namespace {
std::atomic<bool> g_creation_fails{false};
}

WindowHandle CreateNativeWindow() {
  if (g_creation_fails.load()) return nullptr;
  return headless::CreateWindowRecord();
}
void SetWindowCreationFailsForTesting(bool fails) { g_creation_fails.store(fails); }
void DestroyNativeWindow(WindowHandle window) {
  detail::ForgetWindowMessages(window);
  headless::DestroyWindowRecord(window);
}
bool IsNativeWindow(WindowHandle window) { return headless::IsWindowRecord(window); }
bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms) {
  return headless::SetTimer(window, id, interval_ms);
}
bool KillTimer(WindowHandle window, uint32_t id) { return headless::KillTimer(window, id); }
std::vector<uint32_t> ActiveTimers(WindowHandle window) { return headless::ActiveTimers(window); }

void ReleaseCapture() {
  // The X11 window layer will ungrab the pointer here; until it exists no
  // window of the program can hold a grab, so there is nothing to end.
  if (CurrentBackend() == Backend::kHeadless) headless::RecordCaptureRelease();
}
int32_t CaptureReleaseCount() { return headless::CaptureReleaseCount(); }
void ResetCaptureReleaseCount() { headless::ResetCaptureReleaseCount(); }

}  // namespace plat
