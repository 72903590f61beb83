#include "platform/x11/x11_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(X11Keys, KeysymsBecomeVirtualKeysAndCharacters) {
  const struct {
    unsigned long keysym;
    uint32_t virtual_key;
    char16_t character;
  } kCases[] = {
      {XK_a, 'A', u'a'},         {XK_A, 'A', u'A'},           {XK_7, '7', u'7'},
      {XK_F1, 0x70, 0},          {XK_F12, 0x7B, 0},           {XK_Left, 0x25, 0},
      {XK_Next, 0x22, 0},        {XK_Delete, 0x2E, 0},        {XK_Insert, 0x2D, 0},
      {XK_Return, 0x0D, 13},     {XK_Escape, 0x1B, 27},       {XK_BackSpace, 0x08, 8},
      {XK_Tab, 0x09, 9},         {XK_space, 0x20, u' '},      {XK_Shift_L, 0x10, 0},
      {XK_Control_R, 0x11, 0},   {XK_Alt_L, 0x12, 0},         {XK_KP_3, 0x63, u'3'},
      {XK_KP_Add, 0x6B, u'+'},   {XK_minus, 0xBD, u'-'},      {XK_equal, 0xBB, u'='},
      {XK_grave, 0xC0, u'`'},    {XK_eacute, 0, u'\u00e9'},   {0x010020AC, 0, u'\u20ac'},
      {0x0101F600, 0, 0},        {0x0100D800, 0, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(plat::x11::VirtualKeyFromKeysym(c.keysym), c.virtual_key) << std::hex << c.keysym;
    EXPECT_EQ(plat::x11::CharacterFromKeysym(c.keysym), c.character) << std::hex << c.keysym;
  }
}

TEST(X11Keys, KeysOfOtherLayoutsAreNamedAsTheirLatinKeys) {
  const struct {
    unsigned long active;
    unsigned long shifted;
    std::vector<unsigned long> groups;
    uint32_t virtual_key;
  } kCases[] = {
      // Russian in use beside US: the Z key and the P key.
      {XK_Cyrillic_ya, XK_Cyrillic_YA, {XK_Cyrillic_ya, XK_z}, 'Z'},
      {XK_Cyrillic_ze, XK_Cyrillic_ZE, {XK_Cyrillic_ze, XK_p}, 'P'},
      // US first, Greek in use.
      {XK_Greek_zeta, XK_Greek_ZETA, {XK_z, XK_Greek_zeta}, 'Z'},
      // A Unicode keysym (Armenian) beside US.
      {0x01000561, 0x01000531, {0x01000561, XK_a}, 'A'},
      // The digit row of French and Czech layouts alone: the digit shifted.
      {XK_agrave, XK_0, {XK_agrave}, '0'},
      {XK_ampersand, XK_1, {XK_ampersand}, '1'},
      {XK_ecaron, XK_2, {XK_ecaron}, '2'},
      // A key that names itself, or has no Latin group, or is Latin-1.
      {XK_z, XK_Z, {XK_Cyrillic_ya, XK_z}, 'Z'},
      {XK_F5, 0, {XK_F5, XK_F5}, 0x74},
      {XK_Cyrillic_ya, XK_Cyrillic_YA, {XK_Cyrillic_ya}, 0},
      {XK_udiaeresis, XK_Udiaeresis, {XK_udiaeresis, XK_bracketleft}, 0},
      {XK_dead_acute, XK_dead_grave, {XK_dead_acute, XK_equal}, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(plat::x11::VirtualKeyOfKey(c.active, c.shifted, c.groups.data(), static_cast<int>(c.groups.size())),
              c.virtual_key)
        << std::hex << c.active;
  }
}

}  // namespace
