/*
 * Checks row sizes, cleared memory, refused formats and the selection rules through the public
 * functions alone. The selection test is one running story in which each step relies on the links
 * left by the step before.
 */
#include "platform/surfaces.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Surfaces, RowsArePaddedToFourBytesAndStartCleared) {
  struct Case {
    int32_t width, bits, rowBytes;
  };
  // Width, depth and expected row bytes: 3 pixels of 16 bits are 6 bytes, padded to 8, while 5 of
  // 32 bits are 20 and need no padding.
  const Case cases[] = {{3, 8, 4}, {4, 8, 4}, {3, 16, 8}, {5, 24, 16}, {5, 32, 20}, {0, 32, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits);
    EXPECT_EQ(plat::SurfaceRowBytes(c.width, c.bits), c.rowBytes);
    plat::SurfaceFormat format;
    format.width = c.width;
    format.height = 3;
    format.bitsPerPixel = c.bits;
    plat::Surface* surface = plat::CreateSurface(format);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(plat::SurfaceBits(surface), nullptr);
    EXPECT_EQ(plat::SurfaceRowBytes(surface), c.rowBytes);
    EXPECT_EQ(plat::GetSurfaceFormat(surface).bitsPerPixel, c.bits);
    const auto* bits = static_cast<const uint8_t*>(plat::SurfaceBits(surface));
    // Covers all three rows with their padding, not just the pixels.
    for (int32_t i = 0; i < c.rowBytes * 3; ++i) ASSERT_EQ(bits[i], 0) << i;
    plat::DestroySurface(surface);
  }
}

TEST(Surfaces, UnknownDepthsAndNegativeSidesAreRefused) {
  plat::SurfaceFormat format;
  format.width = 2;
  format.height = 2;
  for (int32_t bits : {0, 1, 4, 12, 48, 64}) {
    format.bitsPerPixel = bits;
    EXPECT_EQ(plat::CreateSurface(format), nullptr) << bits;
  }
  format.bitsPerPixel = 32;
  format.width = -1;
  EXPECT_EQ(plat::CreateSurface(format), nullptr);
  format.width = 2;
  format.height = -1;
  EXPECT_EQ(plat::CreateSurface(format), nullptr);
  // Each side is valid alone, but a row of 4 x 2^20 bytes times 2^12 rows is 2^34 bytes, above the
  // INT32_MAX limit on the total.
  format.width = 1 << 20;
  format.height = 1 << 12;
  EXPECT_EQ(plat::CreateSurface(format), nullptr);
}

TEST(Surfaces, ContextsAnswerThePreviousSelection) {
  plat::SurfaceFormat format;
  format.width = 4;
  format.height = 4;
  plat::Surface* a = plat::CreateSurface(format);
  plat::Surface* b = plat::CreateSurface(format);
  plat::DrawContext* dc = plat::CreateMemoryContext();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(plat::SelectedSurface(dc), nullptr);
  EXPECT_EQ(plat::SelectSurface(dc, a), nullptr);
  EXPECT_EQ(plat::SelectSurface(dc, b), a);
  EXPECT_EQ(plat::SelectedSurface(dc), b);

  // One surface, one context: selecting it elsewhere takes it out of the first.
  plat::DrawContext* other = plat::CreateMemoryContext();
  // Null because other held nothing; the answer is about the context given, not the one that loses
  // b.
  EXPECT_EQ(plat::SelectSurface(other, b), nullptr);
  EXPECT_EQ(plat::SelectedSurface(dc), nullptr);

  // A destroyed surface leaves no dangling selection behind.
  plat::DestroySurface(b);
  EXPECT_EQ(plat::SelectedSurface(other), nullptr);
  plat::SelectSurface(dc, a);
  // Destroyed while it holds a, which must clear a's link back; otherwise selecting a into third
  // would write through a freed context.
  plat::DestroyContext(dc);
  plat::DestroyContext(other);
  // The surface outlives its context and can be selected again.
  plat::DrawContext* third = plat::CreateMemoryContext();
  EXPECT_EQ(plat::SelectSurface(third, a), nullptr);
  plat::DestroyContext(third);
  plat::DestroySurface(a);
  plat::DestroySurface(nullptr);
  plat::DestroyContext(nullptr);
}
