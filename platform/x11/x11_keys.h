#pragma once
// X keysyms turned into the virtual-key codes and characters that the key
// messages carry.
#include <cstdint>

namespace plat::x11 {

// The virtual key of an unshifted keysym (the key's first symbol); 0 for keys
// the program has no code for.
uint32_t VirtualKeyFromKeysym(unsigned long keysym);

// The virtual key of a key whose unshifted and shifted symbols in the active
// group are `active` and `shifted`, and whose unshifted symbols in each of
// the keyboard's groups are groups[0..count): the active symbol's; else the
// digit the key gives shifted (the digit row of a French or Czech layout);
// else, for a letter of a script beyond Latin-1 (Cyrillic, Greek, Hebrew...),
// the Latin letter or digit another group gives the same key. Shortcuts name
// keys by those: with a Russian layout in use Ctrl+Z and the tool letters
// still reach the program, and Ctrl+0 on a French keyboard's 0 key.
uint32_t VirtualKeyOfKey(unsigned long active, unsigned long shifted, const unsigned long* groups, int count);

// The UTF-16 character of a keysym as the modifiers left it (Latin-1 and the
// Unicode keysyms, and Backspace, Tab, Enter and Escape as 8, 9, 13 and 27);
// 0 for keysyms without one. Characters beyond the basic plane give 0 too.
char16_t CharacterFromKeysym(unsigned long keysym);

// The virtual key of a key whose unshifted symbol is a character that no
// virtual key names (a letter with an accent, a punctuation key of another
// layout): its character is then the one UnshiftedCharacter gives.
inline constexpr uint32_t kVirtualKeyOtherCharacter = 0xE1;

// What the key of the X keycode gave unshifted at its last press, upper-cased
// (0 before any press, or for a key without a character). Main thread only.
void NoteUnshiftedCharacter(unsigned int keycode, char16_t character);
char16_t UnshiftedCharacter(unsigned int keycode);

}  // namespace plat::x11
