/*
 * Finds a key's unshifted character in two stages: KeyCharacter tries the X11 layout by scan code,
 * then falls back to the fixed table of VirtualKeyToCharacter by virtual key. Without a connection
 * only the table is used.
 */
#include "platform/keyboard_layout.h"

#include "platform/backend.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_keys.h"

namespace plat {

char16_t KeyCharacter(uint32_t virtual_key, uint32_t scan_code) {
  if (CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr) {
    // The keys without a character keep their own codes whatever the layout.
    const char16_t unshifted = x11::UnshiftedCharacter(scan_code);
    if (unshifted != 0) return unshifted;
  }
  return VirtualKeyToCharacter(virtual_key);
}

char16_t VirtualKeyToCharacter(uint32_t virtual_key) {
  // These codes equal their character values, so 0x41 is returned as 'A' unchanged.
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9'))
    return static_cast<char16_t>(virtual_key);
  // The numeric keypad's digits: 0x65 gives '0' + 5, which is '5'.
  if (virtual_key >= 0x60 && virtual_key <= 0x69) return static_cast<char16_t>('0' + (virtual_key - 0x60));
  // Two keys may share a character, as 0x6D and 0xBD both give '-', so the result does not
  // identify the key.
  switch (virtual_key) {
    case 0x08:
      return 8;
    case 0x09:
      return 9;
    case 0x0D:
      return 13;
    case 0x1B:
      return 27;
    case 0x20:
      return u' ';
    case 0x6A:
      return u'*';
    case 0x6B:
      return u'+';
    case 0x6D:
      return u'-';
    case 0x6E:
      return u'.';
    case 0x6F:
      return u'/';
    case 0xBA:
      return u';';
    case 0xBB:
      return u'=';
    case 0xBC:
      return u',';
    case 0xBD:
      return u'-';
    case 0xBE:
      return u'.';
    case 0xBF:
      return u'/';
    case 0xC0:
      return u'`';
    case 0xDB:
      return u'[';
    case 0xDC:
      return u'\\';
    case 0xDD:
      return u']';
    case 0xDE:
      return u'\'';
    default:
      return 0;
  }
}

}  // namespace plat
