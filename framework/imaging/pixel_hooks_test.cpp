#include "framework/imaging/pixel_hooks.h"

#include <gtest/gtest.h>

TEST(PixelHooks, TheProgramStartsWithTheDefaultPair) {
  EXPECT_EQ(PixelHook, &DefaultPixelHook);
  EXPECT_EQ(CoveragePixelHook, &DefaultCoveragePixelHook);
}

TEST(CompositeOver, SourceOverInEveryAlphaCase) {
  struct Case {
    CPixel pixel;
    CPixel colour;
    CPixel want;
  };
  const Case cases[] = {
      {0x80123456, 0x00FFFFFF, 0x80123456},  // transparent colour: nothing
      {0x80123456, 0xFF654321, 0xFF654321},  // opaque colour: replaces
      {0x00FFFFFF, 0x80102030, 0x80102030},  // onto nothing: the colour
      {0xFF0000FF, 0x80FF0000, 0xFF80007F},  // onto opaque: mixed, stays opaque
      {0xFF123456, 0x80123456, 0xFF123456},  // onto opaque, same colour
      {0x800000FF, 0x80FF0000, 0xC0AA0054},  // both partly transparent
      {0x80123456, 0x80123456, 0xC0123456},  // same colour: only the alpha grows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " under " << c.colour);
    CPixel pixel = c.pixel;
    CompositeOver(&pixel, c.colour);
    EXPECT_EQ(pixel, c.want);
  }
}

TEST(CompositeOver, StaysInRangeForEveryPartialAlphaPair) {
  // The 16-bit path works at the edge of 32 bits: equal channels must come
  // back close to themselves and never wrap.
  for (uint32_t sa = 1; sa < 255; ++sa) {
    for (uint32_t da = 1; da < 255; ++da) {
      CPixel pixel = MakePixel(da, 255, 0, 255);
      CompositeOver(&pixel, MakePixel(sa, 255, 255, 0));
      const uint32_t alpha = PixelAlpha(pixel);
      ASSERT_GE(alpha, sa > da ? sa : da) << sa << " " << da;
      ASSERT_GE(PixelRed(pixel), 253u) << sa << " " << da;
    }
  }
}

TEST(PixelHooks, DefaultAndSourceOverForms) {
  CPixel p = 0x40000000;
  DefaultPixelHook(&p, 0x00FFFFFF);
  EXPECT_EQ(p, 0x40000000u);
  DefaultPixelHook(&p, 0x80FF00FF);  // mixed by the colour's alpha, the pixel's alpha kept
  EXPECT_EQ(p, 0x40800080u);
  DefaultPixelHook(&p, 0xFF123456);
  EXPECT_EQ(p, 0xFF123456u);

  p = 0x40000000;
  DefaultCoveragePixelHook(&p, 0, 0xFFFFFFFF);
  EXPECT_EQ(p, 0x40000000u);
  DefaultCoveragePixelHook(&p, 128, 0x00FF00FF);  // the colour's own alpha plays no part
  EXPECT_EQ(p, 0x40800080u);
  DefaultCoveragePixelHook(&p, 255, 0x00123456);
  EXPECT_EQ(p, 0xFF123456u);

  p = 0xFF0000FF;
  SourceOverCoveragePixelHook(&p, 0, 0xFFFFFFFF);
  EXPECT_EQ(p, 0xFF0000FFu);
  SourceOverCoveragePixelHook(&p, 128, 0x12FF0000);  // the coverage is the alpha
  EXPECT_EQ(p, 0xFF80007Fu);
  SourceOverCoveragePixelHook(&p, 255, 0x80123456);  // full coverage writes the colour as given
  EXPECT_EQ(p, 0x80123456u);

  p = 0x800000FF;
  SourceOverPixelHook(&p, 0x80FF0000);
  EXPECT_EQ(p, 0xC0AA0054u);
}
