/*
 * Translates X11 keysyms two ways: into the virtual-key codes that key messages carry and into
 * UTF-16 characters. Letters, digits, keypad digits and function keys are computed from their
 * offset in a run of keysyms, and the remaining named keys come from a table. VirtualKeyOfKey
 * builds on that lookup and adds fallbacks for keyboard layouts whose symbols have no code. A
 * separate array remembers one character per X keycode; it is the only state here, and the
 * translations neither read nor change it.
 */
#include "platform/x11/x11_keys.h"

#include <X11/keysym.h>

#include "platform/c_locale.h"

namespace plat::x11 {
namespace {

// One row of kKeys. Several keysyms may share a code, as left and right Shift do. XK_KP_Delete
// shares 0x6E with XK_KP_Decimal, not 0x2E with XK_Delete.
struct KeyPair {
  unsigned long keysym;
  uint32_t virtual_key;
};

// Keys whose code is not a letter, digit or function key.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, 0x08},  {XK_Tab, 0x09},          {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},   {XK_Shift_L, 0x10},      {XK_Shift_R, 0x10},      {XK_Control_L, 0x11},
    {XK_Control_R, 0x11},  {XK_Alt_L, 0x12},        {XK_Alt_R, 0x12},        {XK_ISO_Level3_Shift, 0x12},
    {XK_Meta_L, 0x12},     {XK_Meta_R, 0x12},       {XK_Pause, 0x13},        {XK_Caps_Lock, 0x14},
    {XK_Escape, 0x1B},     {XK_space, 0x20},        {XK_Prior, 0x21},        {XK_Next, 0x22},
    {XK_End, 0x23},        {XK_Home, 0x24},         {XK_Left, 0x25},         {XK_Up, 0x26},
    {XK_Right, 0x27},      {XK_Down, 0x28},         {XK_Print, 0x2C},        {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},     {XK_Super_L, 0x5B},      {XK_Super_R, 0x5C},      {XK_Menu, 0x5D},
    {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},      {XK_KP_Separator, 0x6C}, {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E}, {XK_KP_Delete, 0x6E},    {XK_KP_Divide, 0x6F},    {XK_KP_Home, 0x24},
    {XK_KP_End, 0x23},     {XK_KP_Prior, 0x21},     {XK_KP_Next, 0x22},      {XK_KP_Left, 0x25},
    {XK_KP_Up, 0x26},      {XK_KP_Right, 0x27},     {XK_KP_Down, 0x28},      {XK_KP_Insert, 0x2D},
    {XK_Num_Lock, 0x90},   {XK_Scroll_Lock, 0x91},  {XK_semicolon, 0xBA},    {XK_equal, 0xBB},
    {XK_comma, 0xBC},      {XK_minus, 0xBD},        {XK_period, 0xBE},       {XK_slash, 0xBF},
    {XK_grave, 0xC0},      {XK_bracketleft, 0xDB},  {XK_backslash, 0xDC},    {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},
};

// Indexed by X keycode; core X keycodes end at 255, so 256 entries hold them all. 0 means nothing
// noted.
char16_t g_unshifted[256] = {};

}  // namespace

// Each call replaces what was noted for the keycode before; a keycode of 256 or more is dropped.
void NoteUnshiftedCharacter(unsigned int keycode, char16_t character) {
  if (keycode < 256) g_unshifted[keycode] = ToUpperChar(character);
}

char16_t UnshiftedCharacter(unsigned int keycode) { return keycode < 256 ? g_unshifted[keycode] : 0; }

uint32_t VirtualKeyFromKeysym(unsigned long keysym) {
  // Lower and upper case give the same code, that of the capital: XK_z is offset 25, so 25 + 0x41
  // = 0x5A, 'Z'.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<uint32_t>(keysym - XK_a) + 'A';
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<uint32_t>(keysym - XK_A) + 'A';
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<uint32_t>(keysym - XK_0) + '0';
  // Keypad digits keep codes apart from the digit row: XK_KP_3 gives 0x63, XK_3 gives 0x33.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<uint32_t>(keysym - XK_KP_0) + 0x60;
  if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<uint32_t>(keysym - XK_F1) + 0x70;
  for (const KeyPair& pair : kKeys)
    if (pair.keysym == keysym) return pair.virtual_key;
  return 0;
}

uint32_t VirtualKeyOfKey(unsigned long active, unsigned long shifted, const unsigned long* groups, int count) {
  // A symbol with a code of its own ends the search, so the groups matter only for keys that would
  // otherwise give 0.
  const uint32_t own = VirtualKeyFromKeysym(active);
  if (own != 0) return own;
  // This comes before the script test because XK_agrave (0xE0) is Latin-1 and would be turned away
  // there, though with XK_0 shifted it must give '0'.
  if (shifted >= XK_0 && shifted <= XK_9) return VirtualKeyFromKeysym(shifted);
  // Latin-1 letters keep their own meaning (a German layout's umlauts are no
  // other key); the keypad, dead keys and function keys lie from 0xFE00 on.
  const bool other_script = (active > 0xFF && active < 0xFE00) || (active & 0xFF000000UL) == 0x01000000UL;
  if (!other_script || groups == nullptr) return 0;
  // The first group with a plain Latin letter or digit wins. For {XK_Cyrillic_ya, XK_z} the first
  // entry is passed over and the second gives 'Z'.
  for (int g = 0; g < count; ++g) {
    const unsigned long latin = groups[g];
    if ((latin >= XK_a && latin <= XK_z) || (latin >= XK_A && latin <= XK_Z) || (latin >= XK_0 && latin <= XK_9))
      return VirtualKeyFromKeysym(latin);
  }
  return 0;
}

char16_t CharacterFromKeysym(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<char16_t>(keysym);
  }
  // A Unicode keysym is 0x01000000 plus the code point: 0x010020AC gives 0x20AC, while 0x0101F600
  // does not fit one UTF-16 unit and gives 0.
  if ((keysym & 0xFF000000UL) == 0x01000000UL) {
    const unsigned long code = keysym & 0x00FFFFFFUL;
    // Surrogate halves are no characters on their own.
    if (code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF)) return static_cast<char16_t>(code);
    return 0;
  }
  // The numbers of these keysyms are not character codes, so each needs its character spelled out.
  switch (keysym) {
    case XK_BackSpace:
      return 8;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return 9;
    case XK_Return:
    case XK_KP_Enter:
      return 13;
    case XK_Escape:
      return 27;
    case XK_KP_Space:
      return ' ';
    case XK_KP_Multiply:
      return '*';
    case XK_KP_Add:
      return '+';
    case XK_KP_Subtract:
      return '-';
    case XK_KP_Decimal:
      return '.';
    case XK_KP_Divide:
      return '/';
    default:
      break;
  }
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<char16_t>('0' + (keysym - XK_KP_0));
  return 0;
}

}  // namespace plat::x11
