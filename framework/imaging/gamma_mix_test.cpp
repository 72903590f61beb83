#include "framework/imaging/gamma_mix.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

CPixel Mix(CPixel destination, CPixel source) {
  CPixel out = 0x12345678;
  EXPECT_EQ(GammaMixPixel(&out, destination, source, &ProgramGammaTable), &out);
  return out;
}

CPixel Over(CPixel destination, CPixel source) {
  CPixel out = 0x12345678;
  EXPECT_EQ(GammaOverPixel(&out, destination, source, &ProgramGammaTable), &out);
  return out;
}

}  // namespace

TEST(GammaMix, TransparentSourceKeepsAndOpaqueSourceReplaces) {
  for (CPixel destination : {0x00123456u, 0x80204060u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(destination);
    EXPECT_EQ(Mix(destination, 0x00FFFFFF), destination);
    EXPECT_EQ(Over(destination, 0x00FFFFFF), destination);
    EXPECT_EQ(Mix(destination, 0xFF102030), 0xFF102030u);
    EXPECT_EQ(Over(destination, 0xFF102030), 0xFF102030u);
  }
}

TEST(GammaMix, MixesInLinearLightAndGivesAnOpaquePixel) {
  const struct {
    CPixel destination, source, expected;
  } cases[] = {
      // Half white over black is half the light, 170, not the 128 of a plain
      // average of the 8-bit values; the destination's own alpha is ignored.
      {0x80000000, 0x80FFFFFF, 0xFFAAAAAA},
      {0xFF000000, 0x80FFFFFF, 0xFFAAAAAA},
      {0x80FFFFFF, 0x80000000, 0xFFA9A9A9},  // the step down rounds the other way
      {0x00123456, 0x80FFFFFF, 0xFFABB1B9},  // a transparent destination still counts
      {0xFF204060, 0x40C08000, 0xFF5C5351},  // every channel on its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.destination << ' ' << c.source);
    EXPECT_EQ(Mix(c.destination, c.source), c.expected);
  }
}

TEST(GammaOver, CompositesAlphaAndColour) {
  const struct {
    CPixel destination, source, expected;
  } cases[] = {
      {0x00123456, 0x80FFFFFF, 0x80FFFFFF},  // over nothing: the source, alpha included
      {0xFF204060, 0x40C08000, 0xFF5C5351},  // over an opaque destination: the mix
      {0xFFFFFFFF, 0x80000000, 0xFFA9A9A9},
      {0x80000000, 0x80FFFFFF, 0xC0C9C9C9},  // two halves cover three quarters
      {0x80FFFFFF, 0x80000000, 0xC0858585},
      {0x40FF0000, 0xC00000FF, 0xD03800F3},
      {0x80204060, 0x40C08000, 0xA0755D47},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.destination << ' ' << c.source);
    EXPECT_EQ(Over(c.destination, c.source), c.expected);
  }
}

TEST(GammaOver, StaysWithinTheTableForEveryAlphaPair) {
  // White over white at every pair of partial alphas: the linear value must
  // never run past the end of the table (the sanitizer sees any read beyond
  // it), the truncating division may cost at most one step of white, and the
  // two coverages together never cover less than the larger of them.
  for (uint32_t a = 1; a < 255; ++a) {
    for (uint32_t b = 1; b < 255; ++b) {
      const CPixel out = Over(MakePixel(b, 255, 255, 255), MakePixel(a, 255, 255, 255));
      for (uint32_t channel : {PixelRed(out), PixelGreen(out), PixelBlue(out)}) {
        ASSERT_GE(channel, 254u) << a << ' ' << b;
      }
      ASSERT_GE(PixelAlpha(out), std::max(a, b)) << a << ' ' << b;
    }
  }
}
