#pragma once
// X keysyms turned into the virtual-key codes and characters that the key
// messages carry.
#include <cstdint>

namespace plat::x11 {

// The virtual key of an unshifted keysym (the key's first symbol); 0 for keys
// the program has no code for.
uint32_t VirtualKeyFromKeysym(unsigned long keysym);

// The UTF-16 character of a keysym as the modifiers left it (Latin-1 and the
// Unicode keysyms, and Backspace, Tab, Enter and Escape as 8, 9, 13 and 27);
// 0 for keysyms without one. Characters beyond the basic plane give 0 too.
char16_t CharacterFromKeysym(unsigned long keysym);

}  // namespace plat::x11
