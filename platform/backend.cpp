/*
 * Keeps the backend choice in one atomic and starts or stops the X11 side. StartRealBackend leaves
 * kX11 selected even when it returns false, so CurrentBackend alone does not show that a display
 * is open.
 */
#include "platform/backend.h"

#include <atomic>
#include <cstdlib>

#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_connection.h"

namespace plat {
namespace {
std::atomic<Backend> g_backend{Backend::kHeadless};
}

void SelectBackend(Backend backend) { g_backend.store(backend); }
Backend CurrentBackend() { return g_backend.load(); }

bool DisplayAvailable() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && display[0] != '\0';
}

bool StartRealBackend() {
  SelectBackend(Backend::kX11);
  return DisplayAvailable() && x11::OpenConnection();
}

void StopRealBackend() {
  x11::StopClipboard();
  x11::CloseConnection();
}

}  // namespace plat
