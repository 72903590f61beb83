#include "platform/backend.h"

#include <atomic>
#include <cstdlib>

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

}  // namespace plat
