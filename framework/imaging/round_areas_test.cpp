/*
 * Checks the round shapes and turned images against pixel values worked out by hand, against the
 * source's own pixels, or against a reference draw. Images are filled with a recognisable value
 * first, so a pixel left alone can be told from one written with 0. The helpers read and fill
 * through navigators covering the whole image, so x and y in the expectations count from the
 * image's top-left pixel. Besides the pictures, each group covers the inputs that must draw
 * nothing and the result codes they return.
 */
#include "framework/imaging/round_areas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_hooks.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kHalfTurn = 3.14159265f;

// The overloads differ by image type, so the shared tables of expected pixels can be read the same
// way at each depth. There is no bounds check: x and y must lie inside the image.
uint8_t At(CImage8& image, int x, int y) {
  CImNav8 nav(&image);
  return nav.GetRow(y)[x];
}
uint16_t At(CImage16& image, int x, int y) {
  CImNav16 nav(&image);
  return nav.GetRow(y)[x];
}
CPixel At(CImage& image, int x, int y) {
  CImNav nav(&image);
  return nav.GetRow(y)[x];
}

// Rows follow one another without gaps, so pixel (x, y) is at y * width + x. Used to show that a
// whole image is unchanged or equal to another.
std::vector<CPixel> PixelsOf(CImage& image) {
  CImNav nav(&image);
  std::vector<CPixel> out;
  for (int y = 0; y < nav.GetHeight(); ++y) {
    for (int x = 0; x < nav.GetWidth(); ++x) out.push_back(nav.GetRow(y)[x]);
  }
  return out;
}

std::vector<uint8_t> BytesOf(CImage8& image) {
  CImNav8 nav(&image);
  std::vector<uint8_t> out;
  for (int y = 0; y < nav.GetHeight(); ++y) {
    for (int x = 0; x < nav.GetWidth(); ++x) out.push_back(nav.GetRow(y)[x]);
  }
  return out;
}

void Fill(CImage8& image, uint8_t v) { CImNav8(&image).Fill(v); }
void Fill(CImage16& image, uint16_t v) { CImNav16(&image).Fill(v); }
void Fill(CImage& image, CPixel v) { CImNav(&image).Fill(v); }

// One table of these serves both the 8-bit image and the alpha byte of the 32-bit one, as the two
// depths round coverage to the same 0 to 255.
struct Expected {
  int x;
  int y;
  int value;  // 8-bit coverage; -1 when the pixel must keep the fill
};

// ---- round areas ----

// Centre (5, 5), outer radius 3, inner radius 1.2: the box runs from 1 to 9 on
// both axes (round(9.5) is 10, exclusive).
const Expected kRing[] = {
    {8, 5, 255},  // on the outer radius
    {8, 6, 214},  // sqrt(10): 1 - 0.162 of full
    {9, 5, 0},    // a pixel beyond the outer radius, still in the box
    {6, 5, 204},  // distance 1: 0.2 inside the inner radius
    {6, 6, 255},  // sqrt(2), between the radii
    {5, 5, 0},    // the centre lies below the band
    {9, 9, 0},    // corner of the box, far outside the band
    {5, 1, 0},    // the box's first row
    {0, 5, -1},   // left of the box
    {10, 5, -1},  // right of the box
    {5, 0, -1},   // above the box
};

TEST(RoundArea, EightBitCoverageAtHandWorkedPixels) {
  CImage8 image(12, 12);
  Fill(image, 0x77);
  EXPECT_EQ(RenderRoundArea(&image, 5.0f, 5.0f, 3.0f, 1.2f), kResultSuccess);
  for (const Expected& e : kRing) {
    // The fill 0x77 is not among the coverages in the table, so an untouched pixel cannot pass for
    // a written one.
    EXPECT_EQ(At(image, e.x, e.y), e.value < 0 ? 0x77 : e.value) << e.x << "," << e.y;
  }
}

// The same pixels as in the 8-bit table. At (8, 6) the coverage 0.83772 times 65535 rounds to
// 54900; widening the 8-bit 214 by 257 would give 54998, so the value must come from the unrounded
// coverage.
TEST(RoundArea, SixteenBitCoverageIsScaledToFullRange) {
  CImage16 image(12, 12);
  Fill(image, 0x1234);
  EXPECT_EQ(RenderRoundArea(&image, 5.0f, 5.0f, 3.0f, 1.2f), kResultSuccess);
  EXPECT_EQ(At(image, 8, 5), 0xFFFF);
  EXPECT_EQ(At(image, 8, 6), 54900);
  EXPECT_EQ(At(image, 6, 5), 52428);
  EXPECT_EQ(At(image, 5, 5), 0);
  EXPECT_EQ(At(image, 0, 5), 0x1234);
}

TEST(RoundArea, ThirtyTwoBitImageChangesOnlyAlpha) {
  CImage image(12, 12);
  Fill(image, 0x80123456);
  EXPECT_EQ(RenderRoundArea(&image, 5.0f, 5.0f, 3.0f, 1.2f), kResultSuccess);
  for (const Expected& e : kRing) {
    // The old alpha 0x80 is replaced, not multiplied, and the colour below it stays 0x123456 even
    // where the coverage is 0.
    const CPixel want = e.value < 0 ? 0x80123456 : (static_cast<CPixel>(e.value) << 24 | 0x123456);
    EXPECT_EQ(At(image, e.x, e.y), want) << e.x << "," << e.y;
  }
}

// Fixes how the lower limit |inner - 1| acts near the centre. At size 10 the middle pixels lie
// 0.707 away: inner radius 0 sets the limit at 1 and they get 0, while 0.5 sets it at 0.5 and they
// get 255.
TEST(RoundArea, InnerRadiusBelowOneLeavesAHoleAtTheCentre) {
  struct Case {
    int size;
    float inner;
    int centreValue;  // at pixel (size / 2 - 1, size / 2 - 1)
  };
  const Case cases[] = {
      {9, 0.0f, 0},     // centre pixel at distance 0 < 1
      {9, 0.4f, 0},     // 0 < 0.6
      {10, 0.0f, 0},    // the four middle pixels at 0.707 < 1
      {10, 0.5f, 255},  // 0.707 >= 0.5: inside the band and full
  };
  for (const Case& c : cases) {
    CImage8 image(c.size, c.size);
    Fill(image, 0x77);
    EXPECT_EQ(RenderRoundAreaAtCentre(&image, 3.0f, c.inner), kResultSuccess);
    // For an odd size the centre pixel is one further on: size 9 gives m = 3 and the pixel (4, 4),
    // size 10 gives m = 4 and the pixel (4, 4), whose distance from 4.5 is 0.707.
    const int m = c.size / 2 - 1;
    EXPECT_EQ(At(image, m + (c.size % 2), m + (c.size % 2)), c.centreValue) << c.size << " " << c.inner;
    // A pixel within the ring for both sizes, at distance 2 for size 9 and 2.55 for size 10, so an
    // image left blank cannot pass.
    EXPECT_EQ(At(image, m + 3, m + 1), 255) << c.size << " " << c.inner;
  }
}

TEST(RoundArea, ClipsAtTheImageEdges) {
  CImage8 image(6, 6);
  Fill(image, 0x77);
  // The box runs from -3 to round(3.5) = 4 and is clipped to 0 to 4. Coverage at (2, 1) is 1 -
  // 0.236, which is 195 of 255, and at (2, 2) it is 1 - 0.828, which is 44.
  EXPECT_EQ(RenderRoundArea(&image, 0.0f, 0.0f, 2.0f, 0.0f), kResultSuccess);
  EXPECT_EQ(At(image, 0, 0), 0);    // the hole of an inner radius 0
  EXPECT_EQ(At(image, 1, 0), 255);
  EXPECT_EQ(At(image, 2, 1), 195);  // sqrt(5)
  EXPECT_EQ(At(image, 2, 2), 44);   // sqrt(8)
  EXPECT_EQ(At(image, 3, 0), 0);
  EXPECT_EQ(At(image, 4, 0), 0x77);  // beyond the box

  // A circle hanging over the far corner, and one wholly outside.
  Fill(image, 0x77);
  // The centre lies just past the last pixel, so only the circle's upper left part shows. The
  // clipped box covers 4 and 5 on both axes, which is why (4, 5) gets 0 but (3, 3) keeps the fill.
  EXPECT_EQ(RenderRoundArea(&image, 6.0f, 6.0f, 1.0f, 0.0f), kResultSuccess);
  EXPECT_EQ(At(image, 5, 5), 149);  // sqrt(2): 0.414 beyond the outer radius
  EXPECT_EQ(At(image, 4, 5), 0);
  EXPECT_EQ(At(image, 3, 3), 0x77);
  Fill(image, 0x77);
  // The box ends left of the image, so clipping leaves it empty and not one pixel changes.
  EXPECT_EQ(RenderRoundArea(&image, -20.0f, 40.0f, 3.0f, 0.0f), kResultSuccess);
  EXPECT_EQ(BytesOf(image), std::vector<uint8_t>(36, 0x77));
}

// Radii of zero, below zero or in the wrong order. With outer -1 and inner 1 both limits are 0, so
// the pixel at the centre does enter the band, and its coverage comes out as 1 - (1 - 0) = 0.
TEST(RoundArea, DegenerateSizesGiveNoCoverage) {
  struct Case {
    float cx, cy, outer, inner;
  };
  const Case cases[] = {
      {5.0f, 5.0f, 0.0f, 0.0f},  {5.0f, 5.0f, -0.7f, 0.0f}, {5.4f, 5.4f, -1.05f, 0.0f},
      {5.0f, 5.0f, -5.0f, 0.0f}, {5.0f, 5.0f, -1.0f, 1.0f}, {5.0f, 5.0f, 2.0f, 9.0f},
  };
  for (const Case& c : cases) {
    CImage8 image(10, 10);
    // Filled with 0 so that one comparison covers both the pixels written with no coverage and
    // those outside the box.
    Fill(image, 0);
    EXPECT_EQ(RenderRoundArea(&image, c.cx, c.cy, c.outer, c.inner), kResultSuccess);
    EXPECT_EQ(BytesOf(image), std::vector<uint8_t>(100, 0)) << c.outer << " " << c.inner;
  }
}

// Two ways of ending early: a NaN stops the draw before or just after the box is made, while
// infinite or huge centres are clamped to a far box that clips to nothing. Both count as success.
TEST(RoundArea, UnusableNumbersLeaveTheImageAlone) {
  struct Case {
    float cx, cy, outer, inner;
  };
  const Case cases[] = {
      {kNaN, 5.0f, 3.0f, 1.0f}, {5.0f, kNaN, 3.0f, 1.0f}, {5.0f, 5.0f, kNaN, 1.0f},
      {5.0f, 5.0f, 3.0f, kNaN}, {kInf, 5.0f, 3.0f, 1.0f}, {5.0f, -kInf, 3.0f, 1.0f},
      {-1e30f, 1e30f, 3.0f, 1.0f},
  };
  for (const Case& c : cases) {
    CImage8 image(10, 10);
    Fill(image, 0x77);
    EXPECT_EQ(RenderRoundArea(&image, c.cx, c.cy, c.outer, c.inner), kResultSuccess);
    EXPECT_EQ(BytesOf(image), std::vector<uint8_t>(100, 0x77));
  }
}

TEST(RoundArea, RefusesImagesItCannotWrite) {
  EXPECT_EQ(RenderRoundArea(nullptr, 1.0f, 1.0f, 1.0f, 0.0f), kResultBadParameter);
  EXPECT_EQ(RenderRoundAreaAtCentre(nullptr, 1.0f, 0.0f), kResultBadParameter);
  // Has the right depth but no pixels, which is a bad parameter and not a memory failure.
  CImage8 empty;
  EXPECT_EQ(RenderRoundAreaAtCentre(&empty, 1.0f, 0.0f), kResultBadParameter);
  // 24 and 64 bits per pixel have no writer in RenderRoundArea, so these are refused although they
  // hold pixels.
  CImage24 deep;
  ASSERT_EQ(deep.Allocate(4, 4), kResultSuccess);
  EXPECT_EQ(RenderRoundAreaAtCentre(&deep, 1.0f, 0.0f), kResultBadParameter);
  CImage64 wide(4, 4);
  EXPECT_EQ(RenderRoundAreaAtCentre(&wide, 1.0f, 0.0f), kResultBadParameter);

  CImage8 packed(64, 64);
  Fill(packed, 0x77);
  ASSERT_EQ(packed.Compress(), kResultSuccess);
  // Makes sure the compression took effect; otherwise the draw below would succeed and the
  // expected code would be wrong for another reason. A compressed image passes the checks on
  // pixels and depth and fails only when the navigator is made.
  ASSERT_EQ(packed.IsCompressed(), 1);
  EXPECT_EQ(RenderRoundAreaAtCentre(&packed, 2.0f, 0.0f), kResultOutOfMemory);
}

// ---- ring outlines ----

constexpr CPixel kGrey = 0xFF808080;

// Mid grey as the background lets both fringes show, the black one darkening it and the white one
// lightening it. Pixels (6, 5) and (9, 5) lie exactly on the limits of the band, at distances 1
// and 4, where the fringe alpha has fallen to 0.
TEST(RingOutline, OpaqueOutlineAtHandWorkedPixels) {
  CImage image(12, 12);
  Fill(image, kGrey);
  const Rect all{0, 0, 12, 12};
  EXPECT_EQ(DrawRingOutline(all, &image, 255, Vec2{5.0f, 5.0f}, 2.0f, &ProgramGammaTable), kResultSuccess);
  EXPECT_EQ(At(image, 7, 5), 0xFF000000u);  // on the radius: black
  EXPECT_EQ(At(image, 8, 5), 0xFFFFFFFFu);  // one pixel out: white
  EXPECT_EQ(At(image, 7, 6), 0xFF3C3C3Cu);  // sqrt(5): grey 60
  EXPECT_EQ(At(image, 6, 6), 0xFF5D5D5Du);  // sqrt(2): black fringe at alpha 106, mixed in linear light
  EXPECT_EQ(At(image, 8, 6), 0xFFEEEEEEu);  // sqrt(10): white fringe at alpha 214
  EXPECT_EQ(At(image, 9, 5), kGrey);        // fringe alpha 0
  EXPECT_EQ(At(image, 6, 5), kGrey);
  EXPECT_EQ(At(image, 5, 5), kGrey);  // inside the band
  EXPECT_EQ(At(image, 0, 0), kGrey);
}

TEST(RingOutline, PartialOpacityMixesInLinearLightAndLeavesTouchedPixelsOpaque) {
  CImage image(12, 12);
  // An alpha of 0x40 shows which pixels were mixed: those end opaque, the others keep 0x40.
  Fill(image, 0x40808080);
  const Rect all{0, 0, 12, 12};
  EXPECT_EQ(DrawRingOutline(all, &image, 128, Vec2{5.0f, 5.0f}, 2.0f, &ProgramGammaTable), kResultSuccess);
  EXPECT_EQ(At(image, 7, 5), 0xFF555555u);  // grey 0 at alpha 128
  EXPECT_EQ(At(image, 8, 5), 0xFFC7C7C7u);  // grey 255 at alpha 128
  EXPECT_EQ(At(image, 7, 6), 0xFF626262u);  // grey 60 at alpha 128
  EXPECT_EQ(At(image, 6, 6), 0xFF707070u);  // black at alpha 53
  EXPECT_EQ(At(image, 8, 6), 0xFFBDBDBDu);  // white at alpha 107
  EXPECT_EQ(At(image, 9, 5), 0x40808080u);  // untouched keeps its alpha
  EXPECT_EQ(At(image, 5, 5), 0x40808080u);

  // A pixel already of the colour is left as it is, alpha included.
  Fill(image, 0x40000000);
  EXPECT_EQ(DrawRingOutline(all, &image, 128, Vec2{5.0f, 5.0f}, 2.0f, &ProgramGammaTable), kResultSuccess);
  EXPECT_EQ(At(image, 7, 5), 0x40000000u);
  // A plain average of the stored bytes would give about 0x80; mixing in linear light gives the
  // brighter 0xAA.
  EXPECT_EQ(At(image, 8, 5), 0xFFAAAAAAu);  // white onto black at alpha 128
}

// Clipping must cut the picture and not change it: each clipped draw is compared with the same
// outline drawn whole. The fractional centre gives uneven distances, so a shift of one pixel would
// show.
TEST(RingOutline, TouchesOnlyTheClipRectangle) {
  const Rect all{0, 0, 12, 12};
  CImage reference(12, 12);
  Fill(reference, kGrey);
  DrawRingOutline(all, &reference, 200, Vec2{5.5f, 4.5f}, 3.0f, &ProgramGammaTable);
  const std::vector<CPixel> full = PixelsOf(reference);

  // The last two are a clip larger than the image, which must equal the whole draw, and one that
  // misses it, which must leave the background.
  const Rect clips[] = {{6, 0, 12, 12}, {0, 0, 5, 3}, {4, 4, 7, 7}, {-10, -10, 40, 40}, {20, 20, 30, 30}};
  for (const Rect& clip : clips) {
    CImage image(12, 12);
    Fill(image, kGrey);
    EXPECT_EQ(DrawRingOutline(clip, &image, 200, Vec2{5.5f, 4.5f}, 3.0f, &ProgramGammaTable), kResultSuccess);
    const std::vector<CPixel> got = PixelsOf(image);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        EXPECT_EQ(got[y * 12 + x], inside ? full[y * 12 + x] : kGrey) << x << "," << y;
      }
    }
  }
}

TEST(RingOutline, DrawsNothingWhereItCannot) {
  const Rect all{0, 0, 8, 8};
  CImage image(8, 8);
  Fill(image, kGrey);
  const std::vector<CPixel> before = PixelsOf(image);
  EXPECT_EQ(DrawRingOutline(all, &image, 255, Vec2{4.0f, 4.0f}, 2.0f, nullptr), kResultSuccess);
  EXPECT_EQ(DrawRingOutline(all, &image, 255, Vec2{4.0f, 4.0f}, kNaN, &ProgramGammaTable), kResultSuccess);
  EXPECT_EQ(DrawRingOutline(all, &image, 255, Vec2{kNaN, 4.0f}, 2.0f, &ProgramGammaTable), kResultSuccess);
  // A radius of -9 turns the box inside out, from 11 to about -2, so it is empty after clipping.
  EXPECT_EQ(DrawRingOutline(all, &image, 255, Vec2{4.0f, 4.0f}, -9.0f, &ProgramGammaTable), kResultSuccess);
  // Opacity 0 does walk the band, but each mix has weight 0 and returns without writing, so the
  // pixels keep their alpha too.
  EXPECT_EQ(DrawRingOutline(all, &image, 0, Vec2{4.0f, 4.0f}, 2.0f, &ProgramGammaTable), kResultSuccess);
  EXPECT_EQ(PixelsOf(image), before);
  EXPECT_EQ(DrawRingOutline(all, nullptr, 255, Vec2{4.0f, 4.0f}, 2.0f, &ProgramGammaTable), kResultSuccess);

  CImage8 mask(8, 8);
  Fill(mask, 0x77);
  // A wrong depth is ignored with success here, where RenderRoundArea would refuse the image.
  EXPECT_EQ(DrawRingOutline(all, &mask, 255, Vec2{4.0f, 4.0f}, 2.0f, &ProgramGammaTable), kResultSuccess);
  EXPECT_EQ(BytesOf(mask), std::vector<uint8_t>(64, 0x77));
}

// ---- turned images ----

constexpr CPixel kBackground = 0xFF123456;

// 3 by 2 with distinct colours, one of them half transparent.
void MakeSource(CImage& source) {
  // ASSERT_EQ needs a function returning void, so the image is passed in to be filled. A failure
  // leaves this helper but not the test that called it.
  ASSERT_EQ(source.Allocate(3, 2), kResultSuccess);
  CImNav nav(&source);
  const CPixel colours[6] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80FFFFFF, 0xFF808080, 0xFF000000};
  for (int i = 0; i < 6; ++i) nav.GetRow(i / 3)[i % 3] = colours[i];
}

// With no turn, whole steps and a centre that suits the source size, each sample falls exactly on
// a source pixel and must come back unblended. Without compositing the margin of the box is
// overwritten with transparent black.
TEST(RotatedImage, NoTurnCopiesTheSourceMovedAndClearsTheRestOfTheBox) {
  CImage source;
  MakeSource(source);
  CImNav src(&source);
  CImage target(12, 10);
  Fill(target, kBackground);
  // Centre ((3 - 1) / 2 + 4, (2 - 1) / 2 + 4): the source lands at (4, 4).
  EXPECT_EQ(DrawRotatedImage(&target, &source, 0.0f, Vec2{5.0f, 4.5f}, Rect{0, 0, 12, 10}, 0), kResultSuccess);
  // The box: round(1.5) .. round(8.5) across, round(1.5) .. round(7.5) down.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) {
      // Set from the outside in: background, then 0 within the box, then the source pixel, each
      // overriding the one before.
      CPixel want = kBackground;
      if (x >= 2 && x < 8 && y >= 2 && y < 8) want = 0;
      if (x >= 4 && x < 7 && y >= 4 && y < 6) want = src.GetRow(y - 4)[x - 4];
      EXPECT_EQ(At(target, x, y), want) << x << "," << y;
    }
  }
}

// The same draw as above with compositing, so the margin now keeps the background. The one
// half-transparent source pixel is what separates blending from copying.
TEST(RotatedImage, CompositingSkipsTransparentSamplesAndBlendsTheRest) {
  CImage source;
  MakeSource(source);
  CImNav src(&source);
  CImage target(12, 10);
  Fill(target, kBackground);
  EXPECT_EQ(DrawRotatedImage(&target, &source, 0.0f, Vec2{5.0f, 4.5f}, Rect{0, 0, 12, 10}, 1), kResultSuccess);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) {
      CPixel want = kBackground;
      if (x >= 4 && x < 7 && y >= 4 && y < 6) CompositeOver(&want, src.GetRow(y - 4)[x - 4]);
      EXPECT_EQ(At(target, x, y), want) << x << "," << y;
    }
  }
}

// 4 by 2, every pixel distinct and opaque.
void MakeWideSource(CImage& source) {
  ASSERT_EQ(source.Allocate(4, 2), kResultSuccess);
  CImNav nav(&source);
  // Gives the greys 0x111111 to 0x888888, so any pixel that lands in the wrong place is
  // recognised.
  for (int i = 0; i < 8; ++i) nav.GetRow(i / 4)[i % 4] = 0xFF000000u | static_cast<CPixel>(0x111111 * (i + 1));
}

TEST(RotatedImage, QuarterTurnMapsCornersWhereExpected) {
  CImage source;
  MakeWideSource(source);
  CImNav src(&source);
  CImage target(12, 12);
  Fill(target, kBackground);
  // A positive angle turns the picture anticlockwise on screen. The cosine of the float angle is
  // not quite 0, about 4e-8, but that rounds to 0 in 16.16 steps, so samples still hit source
  // pixels exactly and can be compared without tolerance.
  EXPECT_EQ(DrawRotatedImage(&target, &source, kHalfTurn / 2, Vec2{5.5f, 5.5f}, Rect{0, 0, 12, 12}, 1),
            kResultSuccess);
  EXPECT_EQ(At(target, 5, 7), src.GetRow(0)[0]);  // top-left ends bottom-left
  EXPECT_EQ(At(target, 5, 4), src.GetRow(0)[3]);  // top-right ends top-left
  EXPECT_EQ(At(target, 6, 4), src.GetRow(1)[3]);  // bottom-right ends top-right
  EXPECT_EQ(At(target, 6, 7), src.GetRow(1)[0]);  // bottom-left ends bottom-right
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool covered = (x == 5 || x == 6) && y >= 4 && y <= 7;
      // Undoes the turn: the target column selects the source row and the target row, counted
      // upwards from 7, selects the source column.
      EXPECT_EQ(At(target, x, y), covered ? src.GetRow(x - 5)[7 - y] : kBackground) << x << "," << y;
    }
  }

  // A half turn puts the source upside down.
  Fill(target, kBackground);
  EXPECT_EQ(DrawRotatedImage(&target, &source, kHalfTurn, Vec2{5.5f, 5.5f}, Rect{0, 0, 12, 12}, 1),
            kResultSuccess);
  EXPECT_EQ(At(target, 4, 5), src.GetRow(1)[3]);
  EXPECT_EQ(At(target, 7, 6), src.GetRow(0)[0]);
}

// No compositing here, so the cleared margin is part of the comparison and a box of the wrong size
// would be noticed as well as misplaced pixels.
TEST(RotatedImage, ClipsToTheTargetAndTheClipRectangle) {
  CImage source;
  MakeWideSource(source);
  // Drawn whole into a large target, as the reference for every clipped draw.
  CImage big(30, 30);
  Fill(big, kBackground);
  ASSERT_EQ(DrawRotatedImage(&big, &source, kHalfTurn / 2, Vec2{10.5f, 10.5f}, Rect{0, 0, 30, 30}, 0),
            kResultSuccess);

  struct Case {
    // Box edges at half pixels round to even: 7.5 goes to 8 but 6.5 goes to 6, so an odd shift
    // could move the box by a pixel against the picture.
    Vec2 centre;  // moved by an even number of pixels from the large draw, so the box rounds alike
    Rect clip;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, {0, 0, 8, 8}},      // hangs over the top-left corner
      {{6.5f, 6.5f}, {0, 0, 8, 8}},      // over the bottom-right corner
      {{2.5f, 4.5f}, {4, 0, 8, 5}},      // a clip rectangle within
      {{4.5f, 2.5f}, {-5, -5, 50, 50}},  // a clip rectangle beyond the target
  };
  for (const Case& c : cases) {
    CImage small(8, 8);
    Fill(small, kBackground);
    ASSERT_EQ(DrawRotatedImage(&small, &source, kHalfTurn / 2, c.centre, c.clip, 0), kResultSuccess);
    // The shift from the small target to the large one. The halves cancel, so the conversion loses
    // nothing: 10.5 - 2.5 is 8.
    const int dx = static_cast<int>(10.5f - c.centre.x);
    const int dy = static_cast<int>(10.5f - c.centre.y);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
        EXPECT_EQ(At(small, x, y), inside ? At(big, x + dx, y + dy) : kBackground)
            << c.centre.x << " " << x << "," << y;
      }
    }
  }
}

TEST(RotatedImage, NothingToDrawAndFailures) {
  CImage source;
  MakeWideSource(source);
  CImage target(8, 8);
  Fill(target, kBackground);
  const Rect all{0, 0, 8, 8};
  const std::vector<CPixel> before = PixelsOf(target);
  EXPECT_EQ(DrawRotatedImage(&target, &source, kNaN, Vec2{4.0f, 4.0f}, all, 0), kResultSuccess);
  EXPECT_EQ(DrawRotatedImage(&target, &source, kInf, Vec2{4.0f, 4.0f}, all, 0), kResultSuccess);
  EXPECT_EQ(DrawRotatedImage(&target, &source, 0.3f, Vec2{kNaN, 4.0f}, all, 0), kResultSuccess);
  // The centre is finite and passes the first check; the box is then clamped far to the left and
  // clips to nothing.
  EXPECT_EQ(DrawRotatedImage(&target, &source, 0.3f, Vec2{-1e30f, 4.0f}, all, 0), kResultSuccess);
  EXPECT_EQ(DrawRotatedImage(&target, &source, 0.3f, Vec2{40.0f, 4.0f}, all, 0), kResultSuccess);
  EXPECT_EQ(DrawRotatedImage(&target, &source, 0.3f, Vec2{4.0f, 4.0f}, Rect{}, 0), kResultSuccess);
  EXPECT_EQ(PixelsOf(target), before);

  CImage noPixels;
  // A source without pixels has no size, yet the two-pixel margin still makes a box, so the call
  // reaches the navigators and fails there. The target is untouched, since both are checked before
  // drawing.
  EXPECT_EQ(DrawRotatedImage(&target, &noPixels, 0.3f, Vec2{4.0f, 4.0f}, all, 0), kResultOutOfMemory);
  EXPECT_EQ(DrawRotatedImage(&target, nullptr, 0.3f, Vec2{4.0f, 4.0f}, all, 0), kResultOutOfMemory);
  EXPECT_EQ(DrawRotatedImage(nullptr, &source, 0.3f, Vec2{4.0f, 4.0f}, all, 0), kResultOutOfMemory);
  CImage8 mask(8, 8);
  // Wrong depth is refused on either side, whether the 8-bit image is the target or the source.
  EXPECT_EQ(DrawRotatedImage(&mask, &source, 0.3f, Vec2{4.0f, 4.0f}, all, 0), kResultBadParameter);
  EXPECT_EQ(DrawRotatedImage(&target, &mask, 0.3f, Vec2{4.0f, 4.0f}, all, 0), kResultBadParameter);
  EXPECT_EQ(PixelsOf(target), before);
}

// ---- scaled and turned images ----

TEST(ScaledRotatedImage, DoubledSourceFillsItsBoxAndReportsIt) {
  CImage source(2, 2);
  Fill(source, 0xFF336699);
  CImage target(10, 10);
  Fill(target, kBackground);
  // Set to something other than the expected box, so a call that never wrote it would fail.
  Rect touched{1, 2, 3, 4};
  EXPECT_EQ(DrawScaledRotatedImage(&target, &source, 0.0f, 2.0f, Vec2{0.5f, 0.5f}, &touched, 0), kResultSuccess);
  // Half extents 2 about (5, 5), two pixels more on each side.
  EXPECT_EQ(touched, (Rect{1, 1, 9, 9}));
  // Samples step by half a source pixel from -1.5: pixels 4 to 6 fall on or
  // between source pixels, 1, 2 and 8 beyond them.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inBox = x >= 1 && x < 9 && y >= 1 && y < 9;
      const bool inSource = x >= 4 && x <= 6 && y >= 4 && y <= 6;
      // Columns 3 and 7 are left out of both groups: they sample at -0.5 and 1.5, half a pixel off
      // the source's edge, and the edge blend is not checked here.
      const bool beyond = x <= 2 || x >= 8 || y <= 2 || y >= 8;
      const CPixel got = At(target, x, y);
      if (!inBox) {
        EXPECT_EQ(got, kBackground) << x << "," << y;
      } else if (inSource) {
        EXPECT_EQ(got, 0xFF336699u) << x << "," << y;
      } else if (beyond) {
        EXPECT_EQ(got, 0u) << x << "," << y;
      }
    }
  }
}

// Both entry points share the drawing but work out their boxes differently. The centre (6, 6) puts
// each sample halfway between source pixels, so this compares blended values and not just copies.
TEST(ScaledRotatedImage, ScaleOneMatchesThePlainTurnedDraw) {
  CImage source;
  MakeWideSource(source);
  CImage plain(12, 12);
  Fill(plain, kBackground);
  ASSERT_EQ(DrawRotatedImage(&plain, &source, kHalfTurn / 2, Vec2{6.0f, 6.0f}, Rect{0, 0, 12, 12}, 1),
            kResultSuccess);
  CImage scaled(12, 12);
  Fill(scaled, kBackground);
  Rect touched;
  ASSERT_EQ(DrawScaledRotatedImageOver(&scaled, &source, kHalfTurn / 2, 1.0f, Vec2{0.5f, 0.5f}, &touched),
            kResultSuccess);
  EXPECT_EQ(PixelsOf(scaled), PixelsOf(plain));
  // The turned 4 by 2 source reaches 1 across and 2 down from (6, 6); two more pixels on each side
  // give 3 to 9 and 2 to 10.
  EXPECT_EQ(touched, (Rect{3, 2, 9, 10}));
}

TEST(ScaledRotatedImage, ClipsAtTheTargetEdges) {
  CImage source(4, 4);
  Fill(source, 0xFF336699);
  CImage target(6, 6);
  Fill(target, kBackground);
  Rect touched;
  // The centre is the target's bottom-left corner (0, 6), so about three quarters of the picture
  // falls outside.
  ASSERT_EQ(DrawScaledRotatedImage(&target, &source, 0.7f, 3.0f, Vec2{0.0f, 1.0f}, &touched, 1), kResultSuccess);
  EXPECT_EQ(touched.left, 0);
  EXPECT_EQ(touched.bottom, 6);
  EXPECT_EQ(At(target, 0, 5), 0xFF336699u);
  // Inside the box but not under the picture: the pixel maps to source x of about 4.06, past the
  // last column 3, so its sample is transparent and compositing skips it.
  EXPECT_EQ(At(target, 5, 0), kBackground);
}

// Zero and NaN scales, an unusable angle and centres outside the target all succeed without a
// change. The fractions 3 and -2 put the centre at 24 and -16, too far for a source 4 wide to
// reach the target.
TEST(ScaledRotatedImage, DegenerateScalesDrawNothing) {
  CImage source(4, 4);
  Fill(source, 0xFF336699);
  CImage target(8, 8);
  Fill(target, kBackground);
  const std::vector<CPixel> before = PixelsOf(target);
  struct Case {
    float angle, scale;
    Vec2 centre;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {0.5f, 0.5f}},  {0.0f, kNaN, {0.5f, 0.5f}},   {kNaN, 1.0f, {0.5f, 0.5f}},
      {0.0f, 1.0f, {kNaN, 0.5f}},  {0.0f, 1.0f, {kInf, 0.5f}},   {0.0f, 1.0f, {3.0f, 0.5f}},
      {0.0f, 1.0f, {-2.0f, 0.5f}}, {0.0f, 1e-30f, {0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    Rect touched{1, 1, 2, 2};
    EXPECT_EQ(DrawScaledRotatedImageOver(&target, &source, c.angle, c.scale, c.centre, &touched), kResultSuccess);
    EXPECT_EQ(PixelsOf(target), before) << c.scale << " " << c.centre.x;
    // The tiny scale is a valid one: its box is just the margin around the centre, and it is
    // reported even though the samples there are transparent and nothing is blended.
    if (c.scale != 1e-30f) {
      EXPECT_EQ(touched, Rect{}) << c.scale << " " << c.centre.x;
    }
  }
  Rect touched{1, 1, 2, 2};
  EXPECT_EQ(DrawScaledRotatedImage(&target, nullptr, 0.0f, 1.0f, Vec2{0.5f, 0.5f}, &touched, 0),
            kResultOutOfMemory);
  // The rectangle is cleared on failure as well, so a caller never reads one left from an earlier
  // draw.
  EXPECT_EQ(touched, Rect{});
  // The rectangle is optional, and this call does draw, so it also passes the place where the box
  // would be stored.
  EXPECT_EQ(DrawScaledRotatedImage(&target, &source, 0.0f, 1.0f, Vec2{0.5f, 0.5f}, nullptr, 0), kResultSuccess);
}

}  // namespace
