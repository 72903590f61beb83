/*
 * Answers each question from the X11 server when OnDesktop holds, and otherwise from the variables
 * the ForTesting setters fill. The choice is made again on each call, so values a test stored stay
 * in place but go unread while a connection is up.
 */
#include "platform/input_state.h"

#include <map>
#include <utility>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_events.h"

namespace plat {
namespace {

bool g_keys[256] = {};
bool g_swapped = false;
bool g_release_known = false;
int32_t g_release_x = 0;
int32_t g_release_y = 0;
std::map<std::pair<int32_t, int32_t>, uint32_t>& ScreenColours() {
  static std::map<std::pair<int32_t, int32_t>, uint32_t> colours;
  return colours;
}

// With the kX11 backend but no connection, the headless answers apply.
bool OnDesktop() { return CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr; }

}  // namespace

// Headless, the keyboard is what tests press plus what the queue's key
// messages left down; on the desktop it is what the server has held now.
bool IsAsyncKeyDown(uint32_t virtual_key) {
  if (OnDesktop()) return x11::IsVirtualKeyDown(virtual_key);
  // The range test must come first, since g_keys has 256 entries; a higher code counts as up.
  return virtual_key < 256 && (g_keys[virtual_key] || GetKeyState(virtual_key) < 0);
}
bool LastButtonPressLength(uint32_t virtual_key, uint32_t* milliseconds) {
  return OnDesktop() && x11::LastPressLength(virtual_key, milliseconds);
}
bool LastButtonReleasePoint(uint32_t virtual_key, int32_t* x, int32_t* y) {
  if (OnDesktop()) return x11::LastReleasePoint(virtual_key, x, y);
  // On false, x and y are left untouched.
  if (!g_release_known || virtual_key != kVirtualKeyLeftButton) return false;
  *x = g_release_x;
  *y = g_release_y;
  return true;
}
bool AreMouseButtonsSwapped() { return OnDesktop() ? x11::PointerButtonsSwapped() : g_swapped; }
uint32_t ScreenColourAt(int32_t x, int32_t y) {
  if (OnDesktop()) return x11::RootPixel(x, y);
  const auto found = ScreenColours().find({x, y});
  // The mask drops the top byte: a stored 0xFF102030 reads as 0x00102030. Points never set read as
  // black.
  return found != ScreenColours().end() ? found->second & 0xFFFFFFu : 0;
}

void SetAsyncKeyDownForTesting(uint32_t virtual_key, bool down) {
  if (virtual_key < 256) g_keys[virtual_key] = down;
}
void SetMouseButtonsSwappedForTesting(bool swapped) { g_swapped = swapped; }
void SetScreenColourForTesting(int32_t x, int32_t y, uint32_t rgb) { ScreenColours()[{x, y}] = rgb; }
void SetLastReleasePointForTesting(int32_t x, int32_t y) {
  g_release_known = true;
  g_release_x = x;
  g_release_y = y;
}
void ResetInputStateForTesting() {
  for (bool& key : g_keys) key = false;
  g_swapped = false;
  // Clearing this flag is enough: the old coordinates stay but are no longer given out.
  g_release_known = false;
  ScreenColours().clear();
}

}  // namespace plat
