#include "framework/imaging/bilinear_mix.h"

#include <gtest/gtest.h>

namespace {

uint64_t Pixel64(uint64_t a, uint64_t r, uint64_t g, uint64_t b) {
  return (a << 48) | (r << 32) | (g << 16) | b;
}

constexpr uint64_t kColour64 = 0x0000FFFFFFFFFFFFull;

}  // namespace

TEST(BilinearARGB, EqualAlphasMixInIntegers) {
  const CPixel p0 = 0xFF102030, p1 = 0xFFF0E0D0, p2 = 0xFF000000, p3 = 0xFFFFFFFF;
  EXPECT_EQ(BilinearARGB(p0, p1, p2, p3, 0, 0), p0);
  EXPECT_EQ(BilinearARGB(0xFF000000, 0xFFFFFFFF, 0, 0, 0, 0), 0xFF000000u);

  struct Case {
    uint32_t c0, c1, c2, c3, fx, fy, expected;
  };
  // One channel value in every colour channel; the weight divides by 256.
  const Case cases[] = {
      {0, 255, 0, 255, 255, 0, 254},    // rising: 254, not 255
      {255, 0, 255, 0, 255, 0, 1},      // falling: the same step down
      {0, 0, 0, 255, 255, 255, 253},    // along x, then down
      {0, 1, 0, 1, 128, 0, 0},          // a half step up rounds down ...
      {1, 0, 1, 0, 128, 0, 1},          // ... and a half step down keeps the start
      {0, 100, 200, 50, 128, 128, 87},  // top 50, bottom 125, then 87
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c0 << ' ' << c.c1 << ' ' << c.c2 << ' ' << c.c3);
    const auto grey = [](uint32_t v, uint32_t a) { return MakePixel(a, v, v, v); };
    for (uint32_t alpha : {255u, 7u}) {
      const CPixel mixed = BilinearARGB(grey(c.c0, alpha), grey(c.c1, alpha), grey(c.c2, alpha),
                                        grey(c.c3, alpha), c.fx, c.fy);
      EXPECT_EQ(mixed, grey(c.expected, alpha));
    }
  }
}

TEST(BilinearARGB, FourTransparentPixelsGiveZero) {
  EXPECT_EQ(BilinearARGB(0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 100, 200), 0u);
}

TEST(BilinearARGB, MixedAlphasWeighColoursByAlpha) {
  // The transparent neighbour's green must not bleed into the red.
  EXPECT_EQ(BilinearARGB(0xFFFF0000, 0x0000FF00, 0xFFFF0000, 0x0000FF00, 128, 0), 0x7FFF0000u);
  // Only one corner covered: alpha 255 * (127/255)^2 = 63.25.
  EXPECT_EQ(BilinearARGB(0xFFFF0000, 0, 0, 0, 128, 128), 0x3FFF0000u);
  // Red 200 at alpha 255 toward red 50 at alpha 85: alpha 169.67, red 27533.3 / 169.67.
  EXPECT_EQ(BilinearARGB(0xFFC80000, 0x55320000, 0xFFC80000, 0x55320000, 128, 0),
            MakePixel(170, 162, 0, 0));
  // The float path divides the fraction by 255: the far corner is reached exactly.
  EXPECT_EQ(BilinearARGB(0xFF000000, 0x80FFFFFF, 0xFF000000, 0x80FFFFFF, 255, 0), 0x80FFFFFFu);
}

TEST(BilinearARGB, MixedAlphasBelowHalfGiveZero) {
  // Alpha 1 reached to 100/255 of the way: 0.39.
  EXPECT_EQ(BilinearARGB(0x00000000, 0x01FFFFFF, 0, 0, 100, 0), 0u);
  EXPECT_EQ(BilinearARGB(0x00000000, 0x01FFFFFF, 0, 0, 128, 0), 0x01FFFFFFu);  // 0.502
}

TEST(BilinearARGB64, OneOpaqueCornerKeepsItsColourEverywhere) {
  const uint64_t opaque = Pixel64(0xFFFF, 0x1234, 0x8000, 0xFEDC);
  // The transparent pixels carry colours of their own that must not show.
  const uint64_t junk1 = Pixel64(0, 0xFFFF, 0, 0), junk2 = Pixel64(0, 0, 0xFFFF, 0),
                 junk3 = Pixel64(0, 0, 0, 0xFFFF);
  const uint32_t weights[] = {0, 1, 0x8000, 0xFFFF};
  for (uint32_t wx : weights) {
    for (uint32_t wy : weights) {
      SCOPED_TRACE(testing::Message() << wx << ' ' << wy);
      const uint64_t mixed = BilinearARGB64(opaque, junk1, junk2, junk3, wx, wy);
      EXPECT_EQ(mixed & kColour64, opaque & kColour64);
      const int64_t top = 0xFFFF + ((-0xFFFFll * wx) >> 16);
      EXPECT_EQ(mixed >> 48, static_cast<uint64_t>(top + ((-top * wy) >> 16)));
    }
  }
  EXPECT_EQ(BilinearARGB64(opaque, junk1, junk2, junk3, 0x8000, 0) >> 48, 0x7FFFu);
}

TEST(BilinearARGB64, TransparentPixelsBorrowFromTheirRowThenTheirColumn) {
  const uint64_t red = Pixel64(0xFFFF, 0xFFFF, 0, 0), blue = Pixel64(0x4000, 0, 0, 0xFFFF);
  const uint64_t clear = Pixel64(0, 0x1111, 0x2222, 0x3333);
  // Top row clear: it takes the colours below it, so every row shows the
  // bottom row's colour mix, even at the top edge.
  EXPECT_EQ(BilinearARGB64(clear, clear, red, blue, 0, 0x8000) & kColour64, red & kColour64);
  EXPECT_EQ(BilinearARGB64(clear, clear, red, blue, 0x8000, 1) & kColour64,
            BilinearARGB64(red, blue, red, blue, 0x8000, 0) & kColour64);
  // Bottom row clear: it takes the colours above it.
  EXPECT_EQ(BilinearARGB64(red, blue, clear, clear, 0, 0xFFFF) & kColour64, red & kColour64);
  // One clear pixel in a row takes its partner's colour, not the one below it.
  EXPECT_EQ(BilinearARGB64(clear, blue, red, red, 0, 0) & kColour64, blue & kColour64);
  // Nothing covered at all.
  EXPECT_EQ(BilinearARGB64(clear, clear, clear, clear, 0x8000, 0x8000), 0u);
}

TEST(BilinearARGB64, ChannelsRoundTowardMinusInfinity) {
  const auto grey = [](uint64_t v) { return Pixel64(0xFFFF, v, v, v); };
  struct Case {
    uint64_t from, to;
    uint32_t w;
    uint64_t expected;
  };
  const Case cases[] = {
      {100, 0, 1, 99},            // falling by a hair still steps down
      {0, 100, 65535, 99},        // rising never reaches the end
      {0xFFFF, 0, 0xFFFF, 0},     // the widest fall, no overflow
      {0, 0xFFFF, 0xFFFF, 0xFFFE},
      {0x8000, 0x8000, 0x1234, 0x8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " by " << c.w);
    EXPECT_EQ(BilinearARGB64(grey(c.from), grey(c.to), grey(c.from), grey(c.to), c.w, 0),
              grey(c.expected));
    EXPECT_EQ(BilinearARGB64(grey(c.from), grey(c.from), grey(c.to), grey(c.to), 0, c.w),
              grey(c.expected));
  }
}
