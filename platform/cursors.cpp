#include "platform/cursors.h"

#include "platform/backend.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_events.h"

namespace plat {
namespace {

// Both backends keep the count here; on the desktop the result (an empty
// cursor while it is below 0) goes to every window of the program.
int32_t g_display_count = 0;
StandardCursor g_cursor = StandardCursor::kArrow;
CursorPoint g_position;

bool OnDesktop() { return CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr; }

void Apply() {
  if (OnDesktop()) x11::ApplyCursor(g_cursor, g_display_count < 0);
}

}  // namespace

int32_t ShowCursor(bool show) {
  g_display_count += show ? 1 : -1;
  Apply();
  return g_display_count;
}

void SetStandardCursor(StandardCursor cursor) {
  g_cursor = cursor;
  Apply();
}

bool SetImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t hot_x,
                    int32_t hot_y) {
  const bool usable = pixels != nullptr && width > 0 && height > 0 && width <= 256 && height <= 256 &&
                      stride >= width && hot_x >= 0 && hot_x < width && hot_y >= 0 && hot_y < height;
  bool made = usable;
  if (usable && OnDesktop()) made = x11::MakeImageCursor(pixels, width, height, stride, hot_x, hot_y);
  g_cursor = made ? StandardCursor::kOwnImage : StandardCursor::kArrow;
  Apply();
  return made;
}

// While the pointer is over the program's windows their events say where it
// is; only elsewhere does the server have to be asked.
CursorPoint GetCursorPos() {
  if (!OnDesktop()) return g_position;
  CursorPoint seen;
  // The motion that waits unread counts too: a long render asks between its
  // steps without pumping messages.
  x11::TakePendingPenInput();
  if (x11::PointerFromEvents(&seen.x, &seen.y)) return seen;
  x11::PointerState pointer;
  if (x11::QueryPointer(&pointer)) return {pointer.x, pointer.y};
  return g_position;
}
void SetCursorPos(int32_t x, int32_t y) {
  g_position = {x, y};
  if (OnDesktop()) {
    x11::WarpPointer(x, y);
    x11::ForgetPointerFromEvents();
  }
}

int32_t CursorDisplayCount() { return g_display_count; }
StandardCursor CurrentStandardCursor() { return g_cursor; }

void ResetCursorState() {
  g_display_count = 0;
  g_cursor = StandardCursor::kArrow;
  g_position = {};
  Apply();
}

}  // namespace plat
