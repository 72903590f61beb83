#pragma once
// The monitors of the desktop: each one's whole rectangle and its work area
// (the whole less panels and docks), in screen pixels, right and bottom
// exclusive. The first monitor is the primary one. Main thread only.
//
// On the desktop the server is asked at each call (XRandR's monitors, the
// window manager's work area). The headless backend has one 1920x1080
// monitor with a 40-pixel panel at the bottom until a test sets another list;
// a list a test sets holds on the desktop too.
#include <cstdint>
#include <vector>

#include "platform/windows.h"

namespace plat {

struct MonitorInfo {
  WindowRect whole;
  WindowRect work;
};

std::vector<MonitorInfo> Monitors();
// The index of the monitor that holds the point; -1 for none.
int32_t MonitorAtPoint(int32_t x, int32_t y);
// The monitor that holds most of the window, or the nearest to it; -1 when
// the handle names no window or there are no monitors.
int32_t MonitorOfWindow(WindowHandle window);
// The primary monitor's work area: what the desktop offers when no monitor is
// asked about.
WindowRect SystemWorkArea();
// The primary monitor's size.
WindowRect PrimaryScreenRect();
// The smallest rectangle holding every monitor.
WindowRect VirtualScreenRect();

// Headless: the monitors from now on (an empty list is allowed).
void SetMonitorsForTesting(const std::vector<MonitorInfo>& monitors);
void ResetMonitorsForTesting();

}  // namespace plat
