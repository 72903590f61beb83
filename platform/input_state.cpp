#include "platform/input_state.h"

#include <map>
#include <utility>

#include "platform/events.h"

namespace plat {
namespace {

bool g_keys[256] = {};
bool g_swapped = false;
std::map<std::pair<int32_t, int32_t>, uint32_t>& ScreenColours() {
  static std::map<std::pair<int32_t, int32_t>, uint32_t> colours;
  return colours;
}

}  // namespace

// Headless, the keyboard is what tests press plus what the queue's key
// messages left down.
bool IsAsyncKeyDown(uint32_t virtual_key) {
  return virtual_key < 256 && (g_keys[virtual_key] || GetKeyState(virtual_key) < 0);
}
bool AreMouseButtonsSwapped() { return g_swapped; }
uint32_t ScreenColourAt(int32_t x, int32_t y) {
  const auto found = ScreenColours().find({x, y});
  return found != ScreenColours().end() ? found->second & 0xFFFFFFu : 0;
}

void SetAsyncKeyDownForTesting(uint32_t virtual_key, bool down) {
  if (virtual_key < 256) g_keys[virtual_key] = down;
}
void SetMouseButtonsSwappedForTesting(bool swapped) { g_swapped = swapped; }
void SetScreenColourForTesting(int32_t x, int32_t y, uint32_t rgb) { ScreenColours()[{x, y}] = rgb; }
void ResetInputStateForTesting() {
  for (bool& key : g_keys) key = false;
  g_swapped = false;
  ScreenColours().clear();
}

}  // namespace plat
