/*
 * Checks the image pyramid from outside: small images are painted through navigators, halved by
 * Build, UpdateRect or Reduce, and the resulting levels are read back as plain words and compared.
 * Expected values follow the integer filter, which with its default kernel weighs three neighbours
 * 64, 129, 64 along rows and 64, 128, 64 down columns, then drops 16 bits. Exact comparisons
 * therefore depend on those weights, on truncation and on how each depth treats taps beyond the
 * right edge. The later tests repaint the source after a build, so that pixels an update did or
 * did not recompute can be told apart.
 */
#include "framework/imaging/gaussian_pyramid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Pixels are laid out with alpha in the top byte, then red, green and blue, so this is opaque red.
constexpr CPixel kRed = 0xFFFF0000;
// Transparent, with a colour that must never show.
constexpr CPixel kClearGreen = 0x0000FF00;

void Paint8(CImageBase* image, const std::function<uint8_t(int32_t, int32_t)>& value) {
  CImNav8 nav(image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = value(x, y);
  }
}

void Paint32(CImageBase* image, const std::function<CPixel(int32_t, int32_t)>& value) {
  CImNav nav(image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = value(x, y);
  }
}

// Every pixel of an image of any depth, as words.
std::vector<uint32_t> Pixels(CImageBase* image) {
  // Rows are found by their byte stride but appended without padding, so pixel (x, y) ends up at
  // index y * width + x, which PixelAt relies on.
  std::vector<uint32_t> out;
  CImNavBase nav(image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    const auto* row = static_cast<const uint8_t*>(nav.GetRowPointer()) + static_cast<intptr_t>(y) * nav.GetRowBytes();
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      switch (image->GetBitsPerPixel()) {
        case 8: out.push_back(row[x]); break;
        case 16: out.push_back(reinterpret_cast<const uint16_t*>(row)[x]); break;
        default: out.push_back(reinterpret_cast<const uint32_t*>(row)[x]); break;
      }
    }
  }
  return out;
}

// Copies the whole image for each pixel read, which is affordable only because the images here are
// small.
uint32_t PixelAt(CImageBase* image, int32_t x, int32_t y) { return Pixels(image)[y * image->GetWidth() + x]; }

// Halving stops after the first level with a side below 2, even if the other side could still
// shrink: 3 x 1 gives 2 x 1 and ends there. A 1 x 1 source gets no level at all. The pixels are
// never painted, since only sizes are compared.
TEST(GaussianPyramid, LevelsHalveRoundingUpDownToASideBelowTwo) {
  const struct {
    int32_t width, height;
    std::vector<std::pair<int32_t, int32_t>> levels;
  } cases[] = {
      {1, 1, {}},
      {2, 2, {{1, 1}}},
      {3, 1, {{2, 1}}},
      {1, 5, {{1, 3}}},
      {640, 480, {{320, 240}, {160, 120}, {80, 60}, {40, 30}, {20, 15}, {10, 8}, {5, 4}, {3, 2}, {2, 1}}},
  };
  for (const auto& c : cases) {
    CImage8 image(c.width, c.height);
    CGaussianPyramid pyramid;
    ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
    EXPECT_EQ(pyramid.GetWidth(), c.width);
    EXPECT_EQ(pyramid.GetHeight(), c.height);
    ASSERT_EQ(pyramid.GetLevelCount(), static_cast<int32_t>(c.levels.size())) << c.width << "x" << c.height;
    for (size_t k = 0; k < c.levels.size(); ++k) {
      CImageBase* level = pyramid.GetLevel(static_cast<int32_t>(k));
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->GetBitsPerPixel(), 8);
      EXPECT_EQ(std::pair(level->GetWidth(), level->GetHeight()), c.levels[k]) << k;
    }
    EXPECT_EQ(pyramid.GetLevel(-1), nullptr);
    EXPECT_EQ(pyramid.GetLevel(pyramid.GetLevelCount()), nullptr);
  }
}

// The pyramid starts with two levels, 2 x 2 and 1 x 1, so the zero counts below show that Build
// discards old levels before it looks at its argument.
TEST(GaussianPyramid, BuildRefusesWhatItCannotHalve) {
  CGaussianPyramid pyramid;
  CImage8 levelled(4, 4);
  ASSERT_EQ(pyramid.Build(&levelled), kResultSuccess);
  ASSERT_EQ(pyramid.GetLevelCount(), 2);

  EXPECT_EQ(pyramid.Build(nullptr), kResultSuccess);
  EXPECT_EQ(pyramid.GetLevelCount(), 0);
  EXPECT_EQ(pyramid.GetWidth(), 0);

  CImage8 empty;
  EXPECT_EQ(pyramid.Build(&empty), kResultDamagedObject);
  EXPECT_EQ(pyramid.GetLevelCount(), 0);

  CImage24 deep;
  ASSERT_EQ(deep.Resize(4, 4), kResultSuccess);
  EXPECT_EQ(pyramid.Build(&deep), kResultOutOfMemory);
  EXPECT_EQ(pyramid.GetLevelCount(), 0);

  // Build stored the 4 x 4 size before it turned down the depth, so the height of 0 below is the
  // work of Clear.
  pyramid.Clear();
  EXPECT_EQ(pyramid.GetLevelCount(), 0);
  EXPECT_EQ(pyramid.GetHeight(), 0);
}

TEST(GaussianPyramid, EightBitLevelsWorkedByHand) {
  // Rows weigh 64, 129, 64 (8 bits to 16), columns 64, 128, 64 (back to 8).
  CImage8 image(4, 2);
  // For the first output the row stage repeats the left pixel: 64*10 + 129*10 + 64*20 = 3210 in
  // row 0 and 13490 in row 1. The column stage repeats the top row: (192*3210 + 64*13490) >> 16 =
  // 22. The second output has 7710 and 17990, which give 40.
  const uint8_t values[2][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
  Paint8(&image, [&](int32_t x, int32_t y) { return values[y][x]; });
  CGaussianPyramid pyramid;
  ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
  ASSERT_EQ(pyramid.GetLevelCount(), 1);
  EXPECT_EQ(Pixels(pyramid.GetLevel(0)), (std::vector<uint32_t>{22, 40}));
}

TEST(GaussianPyramid, UniformMaskDarkensOnlyTheLastColumnOfOddWidths) {
  for (const uint32_t v : {255u, 100u}) {
    CImage8 image(10, 8);
    Paint8(&image, [&](int32_t, int32_t) { return static_cast<uint8_t>(v); });
    CGaussianPyramid pyramid;
    ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
    for (const uint32_t p : Pixels(pyramid.GetLevel(0))) ASSERT_EQ(p, v);
    // Level 0 is 5 wide: the right tap of its last column falls outside.
    const uint32_t edge = (193 * v * 256) >> 16;
    // Only 64 + 129 = 193 of the 257 row weights meet a pixel in that column, so 255 falls to 192
    // and 100 to 75. The bottom row keeps its value because rows are clamped to the image rather
    // than read as 0.
    EXPECT_EQ(Pixels(pyramid.GetLevel(1)), (std::vector<uint32_t>{v, v, edge, v, v, edge})) << v;
  }
}

// Widths 13 and 7 are odd, yet nothing darkens as in the mask test, because 32-bit taps past the
// right edge mirror back inside. Where all taps are transparent the filter writes 0, so the hidden
// colour of a clear pixel does not reach any level.
TEST(GaussianPyramid, UniformColourAndFullTransparencyStayUniform) {
  const struct {
    CPixel fill;
    CPixel expected;
  } cases[] = {{0xFF336699, 0xFF336699}, {0xFFFFFFFF, 0xFFFFFFFF}, {kClearGreen, 0}, {0x00FFFFFF, 0}};
  for (const auto& c : cases) {
    CImage image(13, 7);
    Paint32(&image, [&](int32_t, int32_t) { return c.fill; });
    CGaussianPyramid pyramid;
    ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
    ASSERT_EQ(pyramid.GetLevelCount(), 3);
    for (int32_t k = 0; k < pyramid.GetLevelCount(); ++k) {
      for (const uint32_t p : Pixels(pyramid.GetLevel(k))) ASSERT_EQ(p, c.expected) << std::hex << c.fill << " " << k;
    }
  }
}

TEST(GaussianPyramid, TransparentNeighboursBorrowColourInsteadOfDarkening) {
  // Opaque red beside transparent green, across columns and across rows: the
  // border pixel of level 0 keeps pure red with a quarter of the alpha.
  const struct {
    int32_t width, height;
    bool acrossColumns;
  } cases[] = {{8, 4, true}, {4, 8, false}};
  for (const auto& c : cases) {
    CImage image(c.width, c.height);
    Paint32(&image, [&](int32_t x, int32_t y) { return (c.acrossColumns ? x : y) < 4 ? kRed : kClearGreen; });
    CGaussianPyramid pyramid;
    ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
    CImageBase* level = pyramid.GetLevel(0);
    for (int32_t i = 0; i < 4; ++i) {
      // Output 2 is centred on source pixel 4, the first clear one, and only its tap on pixel 3 is
      // opaque. Alpha becomes 64*255*256 >> 16 = 63, or 0x3F, while red stays 255 because the
      // clear taps take over the red before weighing. Output 3 sees clear taps alone and becomes
      // 0.
      const CPixel expected = i < 2 ? kRed : i == 2 ? 0x3FFF0000 : 0;
      for (int32_t j = 0; j < 2; ++j) {
        const CPixel got = c.acrossColumns ? PixelAt(level, i, j) : PixelAt(level, j, i);
        EXPECT_EQ(got, expected) << std::hex << c.acrossColumns << " " << i;
      }
    }
  }
}

// The 16-bit path uses weights out of 256 in both directions, so 40000 * 256 * 256 >> 16 returns
// exactly 40000. The source widths 8 and 4 are even, which keeps every tap of nonzero weight
// inside the image.
TEST(GaussianPyramid, SixteenBitLevelsHoldHalvedCopies) {
  CImage16 image(8, 6);
  {
    CImNav16 nav(&image);
    nav.Fill(40000);
  }
  CGaussianPyramid pyramid;
  ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
  ASSERT_EQ(pyramid.GetLevelCount(), 3);
  EXPECT_EQ(pyramid.GetLevel(2)->GetBitsPerPixel(), 16);
  for (const uint32_t p : Pixels(pyramid.GetLevel(0))) ASSERT_EQ(p, 40000u);
  for (const uint32_t p : Pixels(pyramid.GetLevel(1))) ASSERT_EQ(p, 40000u);
}

// The index is trunc(log2(1 / scale)) - 1, capped at the last level: 0.3 gives trunc(1.74) - 1 =
// 0, and 1e-6 would give 18 but stops at 8, the last of nine levels. A negative scale has no
// logarithm and yields -1, hence no level.
TEST(GaussianPyramid, LevelForScaleIsTheSmallestStillAsLargeAsTheScale) {
  CImage8 image(640, 480);
  CGaussianPyramid pyramid;
  EXPECT_EQ(pyramid.GetLevelForScale(0.1), nullptr);
  ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
  const struct {
    double scale;
    int32_t index;
  } cases[] = {{2.0, -2},  {1.0, -1}, {0.51, -1}, {0.5, 0},     {0.3, 0},  {0.25, 1},
               {0.125, 2}, {0.1, 2},  {0.1f, 2},  {1.0 / 64, 5}, {1e-6, 8}, {0.0, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(pyramid.GetLevelIndex(c.scale), c.index) << c.scale;
    EXPECT_EQ(pyramid.GetLevelForScale(c.scale), pyramid.GetLevel(c.index)) << c.scale;
  }
  EXPECT_EQ(pyramid.GetLevelForScale(-1.0), nullptr);
}

TEST(GaussianPyramid, UpdateOverTheWholeImageMatchesARebuild) {
  CImage colour(37, 29);
  CImage8 mask(37, 29);
  CImageBase* images[] = {&colour, &mask};
  for (CImageBase* image : images) {
    const auto paint = [&](int32_t seed) {
      if (image->GetBitsPerPixel() == 8) {
        Paint8(image, [&](int32_t x, int32_t y) { return static_cast<uint8_t>(x * 7 + y * seed); });
      } else {
        Paint32(image, [&](int32_t x, int32_t y) {
          // One pixel in five along each row is clear, so colour borrowing is exercised
          // throughout. The colour term stays below 2^24 for this image size and cannot disturb
          // the opaque alpha.
          return (x + y + seed) % 5 == 0 ? kClearGreen : 0xFF000000u | static_cast<uint32_t>(x * 7919 + y * seed);
        });
      }
    };
    paint(3);
    CGaussianPyramid updated;
    ASSERT_EQ(updated.Build(image), kResultSuccess);
    // The second seed changes the picture, so a pixel the update left stale would differ from the
    // rebuilt pyramid. The oversized rectangle is clipped to the image first.
    paint(11);
    ASSERT_EQ(updated.UpdateRect(image, -5, -5, 100, 100), kResultSuccess);
    CGaussianPyramid rebuilt;
    ASSERT_EQ(rebuilt.Build(image), kResultSuccess);
    ASSERT_EQ(updated.GetLevelCount(), rebuilt.GetLevelCount());
    for (int32_t k = 0; k < rebuilt.GetLevelCount(); ++k) {
      EXPECT_EQ(Pixels(updated.GetLevel(k)), Pixels(rebuilt.GetLevel(k))) << image->GetBitsPerPixel() << " " << k;
    }
  }
}

TEST(GaussianPyramid, UpdateTouchesOnlyTheHalvedRectangleOfEachLevel) {
  CImage8 image(32, 32);
  Paint8(&image, [](int32_t, int32_t) { return 0; });
  CGaussianPyramid pyramid;
  ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
  // The whole source changes but only a part is reported, so level pixels outside the halved
  // rectangle must keep their 0.
  Paint8(&image, [](int32_t, int32_t) { return 200; });
  ASSERT_EQ(pyramid.UpdateRect(&image, 5, 9, 11, 12), kResultSuccess);
  // Level 0 gets columns 2 to 5 of rows 4 and 5; each further level halves
  // the rectangle of the level before.
  int32_t left = 5, top = 9, right = 11, bottom = 12;
  for (int32_t k = 0; k < pyramid.GetLevelCount(); ++k) {
    CImageBase* level = pyramid.GetLevel(k);
    const int32_t x0 = left / 2, y0 = top / 2;
    const int32_t x1 = std::min((right + 1) / 2, level->GetWidth()), y1 = std::min((bottom + 1) / 2, level->GetHeight());
    for (int32_t y = 0; y < level->GetHeight(); ++y) {
      for (int32_t x = 0; x < level->GetWidth(); ++x) {
        const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
        const uint32_t p = PixelAt(level, x, y);
        if (!inside) {
          ASSERT_EQ(p, 0u) << k << ": " << x << "," << y;
        } else if (k == 0) {
          // Level 0 is filtered from a source that is 200 everywhere, so its updated pixels are
          // exactly 200. Level 1 already mixes in zeros left around them: its pixel (1, 2) comes
          // to 113, hence the looser check there.
          ASSERT_EQ(p, 200u) << x << "," << y;
        } else if (k == 1) {
          ASSERT_NE(p, 0u) << x << "," << y;
        }
      }
    }
    left = x0, top = y0, right = x1, bottom = y1;
  }
}

TEST(GaussianPyramid, UpdateThatMissesOrPrecedesABuildChangesNothing) {
  CImage8 image(16, 16);
  Paint8(&image, [](int32_t x, int32_t) { return static_cast<uint8_t>(x * 9); });
  CGaussianPyramid pyramid;
  EXPECT_EQ(pyramid.UpdateRect(&image, 0, 0, 16, 16), kResultSuccess);
  EXPECT_EQ(pyramid.GetLevelCount(), 0);

  ASSERT_EQ(pyramid.Build(&image), kResultSuccess);
  const std::vector<uint32_t> before = Pixels(pyramid.GetLevel(0));
  Paint8(&image, [](int32_t, int32_t) { return 1; });
  // In order: right of the image, left of it, below it, zero width, and left beyond right. After
  // clipping each has no columns or no rows, and the repainted source would reveal any halving
  // that ran regardless.
  const int32_t misses[][4] = {{16, 0, 30, 16}, {-8, 0, 0, 16}, {0, 20, 16, 40}, {4, 4, 4, 9}, {9, 4, 3, 9}};
  for (const auto& r : misses) {
    EXPECT_EQ(pyramid.UpdateRect(&image, r[0], r[1], r[2], r[3]), kResultSuccess);
    EXPECT_EQ(Pixels(pyramid.GetLevel(0)), before) << r[0] << "," << r[1] << "," << r[2] << "," << r[3];
  }
  EXPECT_EQ(pyramid.UpdateRect(nullptr, 0, 0, 16, 16), kResultSuccess);
  CImage8 empty;
  // Missing pixels are reported before the rectangle or the level count is considered.
  EXPECT_EQ(pyramid.UpdateRect(&empty, 0, 0, 16, 16), kResultDamagedObject);
}

TEST(GaussianPyramid, ReduceRectChecksDepthsPixelsAndScratchSize) {
  CGaussianPyramid pyramid;
  CImage8 source(6, 6);
  CImage8 target(3, 3);
  CImage8 scratch(7, 5);
  CImage8 smallScratch(7, 4);
  CImage colourTarget(3, 3);
  CImage8 empty;
  EXPECT_EQ(pyramid.Reduce(&source, &target, &scratch), kResultSuccess);
  EXPECT_EQ(pyramid.Reduce(&source, &colourTarget, &scratch), kResultBadParameter);
  EXPECT_EQ(pyramid.Reduce(&source, &empty, &scratch), kResultOutOfMemory);
  EXPECT_EQ(pyramid.Reduce(&source, &target, nullptr), kResultOutOfMemory);
  // The size check counts bytes: five filtered rows of three 16-bit outputs need 30. Four rows of
  // 7 bytes give 28 and are refused, so this expectation depends on 8-bit rows without padding; a
  // stride of 8 would give 32 and pass.
  EXPECT_EQ(pyramid.Reduce(&source, &target, &smallScratch), kResultBadParameter);
}

}  // namespace
