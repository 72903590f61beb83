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

WindowPoint ClientOrigin(WindowHandle window) { return headless::ClientOrigin(window); }
bool SetClientRect(WindowHandle window, const WindowRect& rect) { return headless::SetClientRect(window, rect); }
WindowRect ClientRect(WindowHandle window) { return headless::ClientRect(window); }
bool ShowNativeWindow(WindowHandle window, bool show) { return headless::ShowWindow(window, show); }
bool IsNativeWindowShown(WindowHandle window) { return headless::IsWindowShown(window); }
bool SetWindowStyle(WindowHandle window, const WindowStyle& style) { return headless::SetStyle(window, style); }
WindowStyle GetWindowStyle(WindowHandle window) { return headless::GetStyle(window); }
bool PresentImage(WindowHandle window, const WindowImage& image, const WindowRect* rects, int32_t count) {
  return headless::PresentImage(window, image, rects, count);
}
bool PresentLayeredImage(WindowHandle window, const WindowImage& image, uint8_t constant_alpha) {
  return headless::PresentLayeredImage(window, image, constant_alpha);
}
ShownPixels ShownPixelsForTesting(WindowHandle window) { return headless::Shown(window); }
void SetClientOriginForTesting(WindowHandle window, WindowPoint origin) {
  WindowRect rect = headless::ClientRect(window);
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  headless::SetClientRect(window, {origin.x, origin.y, origin.x + width, origin.y + height});
}

void ReleaseCapture() {
  // The X11 window layer will ungrab the pointer here; until it exists no
  // window of the program can hold a grab, so there is nothing to end.
  if (CurrentBackend() == Backend::kHeadless) headless::RecordCaptureRelease();
}
int32_t CaptureReleaseCount() { return headless::CaptureReleaseCount(); }
void ResetCaptureReleaseCount() { headless::ResetCaptureReleaseCount(); }

}  // namespace plat
