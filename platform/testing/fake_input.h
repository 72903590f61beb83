#pragma once
// Test support: real input on the display the real backend is connected to,
// made by the XTest extension as a keyboard and a mouse make it, so that tests
// drive the program as a user does. Only tests include this (and link
// tintora_fake_input). Each answers false without a connection or without
// XTest on the server; the server has taken the input when it returns.
#include <cstdint>
#include <string>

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

}  // namespace plat
