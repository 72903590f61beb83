/*
 * Table-driven checks of the three free functions behind the playback panel's texts and light,
 * with no pane built.
 */
#include "app/ui/panes/playback_controls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string PlaybackText(const vCString& text) { return std::u16string(text.c_str()); }

// Hours are not folded into days: 90061 seconds are 25 * 3600 + 60 + 1, so the text is "25:1:1".
TEST(PlaybackControlsText, TheCountdownIsHoursMinutesAndSecondsUnpadded) {
  struct Case {
    int32_t seconds;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, u"0:0:0"}, {10, u"0:0:10"}, {59, u"0:0:59"}, {60, u"0:1:0"}, {65, u"0:1:5"},
      {3599, u"0:59:59"}, {3600, u"1:0:0"}, {3725, u"1:2:5"}, {90061, u"25:1:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaybackText(PlaybackCountdownText(c.seconds)), c.text) << c.seconds;
}

// 0.125 is exactly 12.5 percent and goes down to the even 12, while 0.135 lands on 14.
TEST(PlaybackControlsText, ThePercentageIsRoundedHalvesToEven) {
  struct Case {
    float fraction;
    const char16_t* text;
  };
  const Case cases[] = {{0.0f, u"0%"}, {0.99f, u"99%"}, {0.125f, u"12%"}, {0.135f, u"14%"}, {1.0f, u"100%"}};
  for (const Case& c : cases) EXPECT_EQ(PlaybackText(PlaybackPercentText(c.fraction)), c.text) << c.fraction;
}

// 0xFF1A0505 is saturated enough (21 / 31) but its lightness is only about 0.06, so lightness
// alone turns it down.
TEST(PlaybackControlsText, TheLightTakesOnlyAColourfulTint) {
  struct Case {
    uint32_t tint;
    uint32_t light;
  };
  const Case cases[] = {
      {0xFFC8F000u, 0xFFC8F000u},  // the interface's yellow-green
      {0xFF808080u, 0xFFD0D0D0u},  // grey: no saturation
      {0xFF1A0505u, 0xFFD0D0D0u},  // too dark
      {0xFF3060C0u, 0xFF3060C0u},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaybackIndicatorColour(c.tint), c.light) << std::hex << c.tint;
}

}  // namespace
