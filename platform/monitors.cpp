/*
 * Answers which monitor holds a point or a window, and how large the screens are, from a list
 * fetched anew on each call. That list comes from the X server when there is a connection and no
 * test has set one, else from a configured list that starts with a single default monitor. Monitor
 * numbers are indexes into the list of that moment, so they may name another monitor once the list
 * changes. The first entry serves as the primary monitor.
 */
#include "platform/monitors.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"

namespace plat {
namespace {

std::vector<MonitorInfo> DefaultMonitors() { return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}; }

std::vector<MonitorInfo>& Configured() {
  static std::vector<MonitorInfo> monitors = DefaultMonitors();
  return monitors;
}
// A list a test set wins on the desktop as well.
bool g_set_for_testing = false;

// On the desktop the server is asked each time, so a monitor plugged in or a
// panel moved counts at once.
std::vector<MonitorInfo> List() {
  if (!g_set_for_testing && CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr)
    return x11::QueryMonitors();
  return Configured();
}

bool Inside(const WindowRect& r, int32_t x, int32_t y) {
  // The right and bottom edges are outside, so of two monitors side by side that meet at x = 1920,
  // the right one alone holds that column.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int64_t Overlap(const WindowRect& a, const WindowRect& b) {
  const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between the rectangles; 0 when they touch or overlap.
int64_t Distance(const WindowRect& a, const WindowRect& b) {
  // At most one of the two gaps is positive, and 0 wins when the spans meet. Gaps of 30 across and
  // 40 down give 900 + 1600 = 2500.
  const int64_t dx = std::max<int64_t>({0, b.left - a.right, a.left - b.right});
  const int64_t dy = std::max<int64_t>({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

}  // namespace

std::vector<MonitorInfo> Monitors() { return List(); }

int32_t MonitorAtPoint(int32_t x, int32_t y) {
  const std::vector<MonitorInfo> list = List();
  for (size_t i = 0; i < list.size(); ++i) {
    if (Inside(list[i].whole, x, y)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t MonitorOfWindow(WindowHandle window) {
  if (!IsNativeWindow(window)) return -1;
  const std::vector<MonitorInfo> list = List();
  if (list.empty()) return -1;
  const WindowRect rect = ClientRect(window);
  int32_t best = 0;
  // Starting at -1 lets the first monitor win even with no overlap, so best and its distance come
  // from a real entry.
  int64_t best_overlap = -1;
  int64_t best_distance = INT64_MAX;
  for (size_t i = 0; i < list.size(); ++i) {
    const int64_t overlap = Overlap(rect, list[i].whole);
    const int64_t distance = Distance(rect, list[i].whole);
    // The larger overlap wins, and distance decides only while no monitor overlaps. A window from
    // x = 1900 to 2000 across an edge at 1920 goes to the right monitor, 80 columns against 20.
    // Ties keep the earlier monitor.
    if (overlap > best_overlap || (overlap == 0 && best_overlap == 0 && distance < best_distance)) {
      best = static_cast<int32_t>(i);
      best_overlap = overlap;
      best_distance = distance;
    }
  }
  return best;
}

WindowRect SystemWorkArea() {
  const std::vector<MonitorInfo> list = List();
  return list.empty() ? WindowRect{} : list[0].work;
}
WindowRect PrimaryScreenRect() {
  const std::vector<MonitorInfo> list = List();
  return list.empty() ? WindowRect{} : list[0].whole;
}

WindowRect VirtualScreenRect() {
  const std::vector<MonitorInfo> list = List();
  if (list.empty()) return {};
  // Starts from a real monitor, not from zeros, which would pull the origin into the box. The
  // result may cover spots that lie on no monitor.
  WindowRect r = list[0].whole;
  for (const MonitorInfo& m : list) {
    r.left = std::min(r.left, m.whole.left);
    r.top = std::min(r.top, m.whole.top);
    r.right = std::max(r.right, m.whole.right);
    r.bottom = std::max(r.bottom, m.whole.bottom);
  }
  return r;
}

void SetMonitorsForTesting(const std::vector<MonitorInfo>& monitors) {
  Configured() = monitors;
  g_set_for_testing = true;
}
void ResetMonitorsForTesting() {
  Configured() = DefaultMonitors();
  g_set_for_testing = false;
}

}  // namespace plat
