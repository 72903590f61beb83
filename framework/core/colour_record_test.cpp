/*
 * Checks packing, the memory of hue and saturation, the limits on components and the unpacking of
 * ARGB values. Each test starts from a fresh record, but the steps inside a test build on each
 * other, so their order matters.
 */
#include "framework/core/colour_record.h"

#include <gtest/gtest.h>

TEST(ColourRecord, PackingRoundsHalvesToEven) {
  ColourRecord c;
  // A default record is opaque black, since alpha starts at 1.
  EXPECT_EQ(ColourToARGB(c), 0xFF000000u);
  c.red = 1.0f;
  c.green = 0.5f;  // 127.5 rounds to 128
  c.blue = 0.0f;
  EXPECT_EQ(ColourToARGB(c), 0xFFFF8000u);
  EXPECT_EQ(ColourRecordToARGB(c), 0xFFFF8000u);
}

TEST(ColourRecord, GreyKeepsHueAndBlackKeepsSaturation) {
  ColourRecord c;
  SetColourRGB(c, 1.0f, 0.0f, 0.0f);
  const float hue = c.hue;
  const float saturation = c.saturation;
  EXPECT_GT(saturation, 0.0f);

  SetColourRGB(c, 0.2f, 0.2f, 0.2f);
  EXPECT_EQ(c.hue, hue);
  EXPECT_FLOAT_EQ(c.lightness, 0.2f);
  EXPECT_EQ(c.saturation, 0.0f);

  // Red is set again because the grey step zeroed the saturation, and black needs a non-zero one
  // to preserve.
  SetColourRGB(c, 1.0f, 0.0f, 0.0f);
  SetColourRGB(c, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(c.hue, hue);
  EXPECT_EQ(c.saturation, saturation);
  EXPECT_EQ(c.lightness, 0.0f);

  // Out-of-range channels are clamped before the HLS form is taken from them.
  SetColourRGB(c, 1.5f, 1.5f, 1.5f);
  EXPECT_EQ(c.lightness, 1.0f);
  // Limited to 1, 0, 0, this must match pure red, with lightness 0.5 and saturation 1.
  SetColourRGB(c, 2.0f, -1.0f, 0.0f);
  ColourRecord red;
  SetColourRGB(red, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(c.lightness, red.lightness);
  EXPECT_EQ(c.saturation, red.saturation);
}

TEST(ColourRecord, HLSExtremesGiveGreys) {
  ColourRecord c;
  SetColourHLS(c, 0.3f, 1.0f, 0.8f);
  EXPECT_EQ(ColourToARGB(c), 0xFFFFFFFFu);
  SetColourHLS(c, 0.3f, 0.5f, 0.0f);
  EXPECT_EQ(c.red, 0.5f);
  EXPECT_EQ(c.green, 0.5f);
  EXPECT_EQ(c.blue, 0.5f);
  // Components are limited to 0..1.
  SetColourHLS(c, 1.5f, -1.0f, 2.0f);
  // Hue is limited, not wrapped: 1.5 becomes 1.0, not 0.5.
  EXPECT_EQ(c.hue, 1.0f);
  EXPECT_EQ(c.lightness, 0.0f);
  EXPECT_EQ(c.saturation, 1.0f);
}

TEST(ColourRecord, FromARGB) {
  ColourRecord c;
  SetColourFromARGB(c, 0x80FF0000u);
  EXPECT_FLOAT_EQ(c.alpha, 128.0f / 255.0f);
  EXPECT_EQ(c.red, 1.0f);
  EXPECT_EQ(c.green, 0.0f);
  EXPECT_EQ(c.blue, 0.0f);
  EXPECT_EQ(c.hue, 0.0f);
  // A round trip through the packed form is exact for 8-bit channels.
  SetColourFromARGB(c, 0x40123456u);
  // Each byte n is held as n / 255, and multiplying by 255 lands close enough to n for rounding to
  // restore it.
  EXPECT_EQ(ColourToARGB(c), 0x40123456u);
}
