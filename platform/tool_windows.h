#pragma once
// What floating tool windows (palettes) ask of the system beyond a plain
// window: an owner window they stay with, the top of the stacking order, and
// the part of the window that takes the pointer (clicks elsewhere pass through
// to whatever lies below). Main thread only.
//
// The headless backend records what it was asked, for the tests.
#include <cstdint>
#include <vector>

#include "platform/windows.h"

namespace plat {

// The window stays above its owner and goes with it; null: no owner. False
// for no window.
bool SetWindowOwner(WindowHandle window, WindowHandle owner);
// Brings the window to the top of the program's windows. False for no window.
bool RaiseNativeWindow(WindowHandle window);
// Only the rectangles (client coordinates) take the pointer; a count below 0
// gives the whole window back, 0 rectangles let every click through.
bool SetInputShape(WindowHandle window, const WindowRect* rects, int32_t count);

// Headless: what was asked for a window, and the order windows were raised in
// (the last raised last). Forget drops a window's record.
struct ToolWindowRecord {
  WindowHandle owner = nullptr;
  bool shaped = false;  // false: the whole window takes the pointer
  std::vector<WindowRect> input_shape;
  int32_t shape_changes = 0;
};
ToolWindowRecord ToolWindowRecordForTesting(WindowHandle window);
std::vector<WindowHandle> StackingOrderForTesting();
void ForgetToolWindow(WindowHandle window);
void ResetToolWindowsForTesting();

}  // namespace plat
