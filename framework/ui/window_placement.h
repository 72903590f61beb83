#pragma once
// Monitor and screen rectangles for placing windows, in screen pixels, right
// and bottom exclusive, always with left <= right and top <= bottom. None of
// these fails: a monitor that cannot be found falls back to the desktop's
// work area or the primary screen.
#include <cstdint>

#include "framework/core/geometry.h"

class CWidget;
class CWindowBase;

// Application messages of a window drag, sent to the UI manager with the
// window's root backdrop as the sender and the address of the window's client
// rectangle (a Rect, screen pixels) split into low and high.
inline constexpr uint32_t kWindowDragMoved = 0xF0000280;
inline constexpr uint32_t kWindowDragBegins = 0xF0000281;
inline constexpr uint32_t kWindowDragEnded = 0xF0000282;

// The work area of the monitor nearest the window (null: the main window).
void GetMonitorWorkArea(Rect* out, const CWindowBase* window);
// That monitor's whole rectangle.
void GetMonitorRect(Rect* out, const CWindowBase* window);
// The monitor at the screen point: its whole rectangle (whole set) or its
// work area; all 0 when no monitor holds the point.
void GetMonitorWorkAreaAt(Rect* out, int32_t x, int32_t y, int32_t whole);
// The rectangle holding every monitor.
void GetVirtualScreenRect(Rect* out);

// A press handler that lets the user drag the widget's window: while a mouse
// button is held the window follows the cursor's movement since the press at
// `point` (in the widget).
// 0, or the first non-zero answer of the UI manager, which ends the drag.
int32_t DragWindowWithMouse(void* context, CWidget* widget, CWidget** out, Point point);
