#include "platform/cursors.h"

namespace plat {
namespace {

// Both backends keep the count here; the X11 window layer applies the result
// (an invisible cursor while it is below 0) to the windows it owns.
int32_t g_display_count = 0;
StandardCursor g_cursor = StandardCursor::kArrow;
CursorPoint g_position;

}  // namespace

int32_t ShowCursor(bool show) {
  g_display_count += show ? 1 : -1;
  return g_display_count;
}

void SetStandardCursor(StandardCursor cursor) { g_cursor = cursor; }

CursorPoint GetCursorPos() { return g_position; }
void SetCursorPos(int32_t x, int32_t y) { g_position = {x, y}; }

int32_t CursorDisplayCount() { return g_display_count; }
StandardCursor CurrentStandardCursor() { return g_cursor; }

void ResetCursorState() {
  g_display_count = 0;
  g_cursor = StandardCursor::kArrow;
  g_position = {};
}

}  // namespace plat
