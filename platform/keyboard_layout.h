#pragma once
// What the keys of the keyboard give without modifiers.
#include <cstdint>

namespace plat {

// The unshifted character of a virtual key on the keyboard layout in use: the
// upper-case letter for letter keys, the digit, the punctuation of the
// punctuation keys, blank, and the control characters of Backspace, Tab, Enter
// and Escape; 0 for keys without a character. The layout is the one the
// virtual-key codes are named after (US English).
char16_t VirtualKeyToCharacter(uint32_t virtual_key);

}  // namespace plat
