#pragma once
// Monitor and screen rectangles for placing windows, in screen pixels, right
// and bottom exclusive, always with left <= right and top <= bottom. None of
// these fails: a monitor that cannot be found falls back to the desktop's
// work area or the primary screen.
#include <cstdint>

#include "framework/core/geometry.h"

class CWindowBase;

// The work area of the monitor nearest the window (null: the main window).
void GetMonitorWorkArea(Rect* out, const CWindowBase* window);
// That monitor's whole rectangle.
void GetMonitorRect(Rect* out, const CWindowBase* window);
// The monitor at the screen point: its whole rectangle (whole set) or its
// work area; all 0 when no monitor holds the point.
void GetMonitorWorkAreaAt(Rect* out, int32_t x, int32_t y, int32_t whole);
// The rectangle holding every monitor.
void GetVirtualScreenRect(Rect* out);
