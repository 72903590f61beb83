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

// The unshifted character of the key a key message reports (its virtual key
// and the scan code of its parameter's bits 16 to 23): on the desktop the
// character of the key's first level in the layout the keyboard was in when
// it was pressed, upper-cased; headless, or for a key the desktop has not
// reported, VirtualKeyToCharacter's.
char16_t KeyCharacter(uint32_t virtual_key, uint32_t scan_code);

}  // namespace plat
