#pragma once
// Test support: real input on the display the real backend is connected to,
// made by the XTest extension as a keyboard and a mouse make it, so that tests
// drive the program as a user does. Only tests include this (and link
// tintora_fake_input). Each answers false without a connection or without
// XTest on the server; the server has taken the input when it returns.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Presses (down) or releases the key named by its keysym name ("Alt_L", "a",
// "F4").
bool SetKeyForTesting(const std::string& keysym_name, bool down);
// Moves the pointer to the screen point.
bool MovePointerForTesting(int32_t x, int32_t y);
// Presses and releases a mouse button (1 left, 2 middle, 3 right) where the
// pointer is.
bool ClickForTesting(uint32_t button);
// Presses (down) or releases a mouse button where the pointer is, for drags.
bool SetButtonForTesting(uint32_t button, bool down);

// The cursor the server shows now, as the XFixes extension reads it back:
// straight ARGB pixels, row by row, and the hot spot. False without a
// connection or without XFixes on the server.
struct ShownCursorForTesting {
  int32_t width = 0;
  int32_t height = 0;
  int32_t hot_x = 0;
  int32_t hot_y = 0;
  std::vector<uint32_t> pixels;
  // Not one pixel shows.
  bool IsBlank() const {
    for (const uint32_t pixel : pixels)
      if ((pixel & 0xFF000000u) != 0) return false;
    return true;
  }
};
bool ReadShownCursorForTesting(ShownCursorForTesting* out);

}  // namespace plat
