/*
 * Renders shadow, glow and cutout effects into small images and compares the pixels, rectangles
 * and falloff profiles with values worked out by hand. A test places a widget, attaches an effect
 * through SetEffect0 or SetEffect1, sets radius, offset and knock-out, then calls Render with the
 * effect's own GetRect. Most tests use radius 0, which gives hard edges, so that a row can be
 * compared as a string. Shapes taken from content are built by UpdateFromContent after the
 * setters, since a setter puts the shape back to the widget's rectangle.
 */
#include "framework/ui/shadow_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::FillImage;
using tintora_test::Place;

constexpr CPixel kWhite = 0xFFFFFFFF;
constexpr CPixel kBlack = 0xFF000000;

// A target whose pixel (x, y) is the widget's own (x - 4, y - 4).
struct Target {
  // The origin puts the widget's (0, 0) at image pixel (4, 4), so that effects reaching up to four
  // pixels left of or above the widget can still be read back. The fill comes first and covers the
  // whole image, margin included.
  explicit Target(int32_t width, int32_t height, CPixel fill = kWhite) : image(width, height) {
    FillImage(&image, fill);
    image.SetOrigin({4, 4});
  }
  CPixel At(int32_t x, int32_t y) {
    CImNav nav(&image);
    // Nothing checks the range: x and y must lie from -4 to the image's size less 5.
    return nav.GetRow(y + 4)[x + 4];
  }
  // One row of the widget's coordinates as a string: '#' black, '.' white, '?' other.
  std::string Row(int32_t y, int32_t from, int32_t to) {
    std::string out;
    for (int32_t x = from; x < to; ++x) {
      const CPixel p = At(x, y);
      // A half-blended pixel becomes '?', so a blurred edge or a wrong alpha cannot pass for black
      // or white.
      out += p == kBlack ? '#' : (p == kWhite ? '.' : '?');
    }
    return out;
  }
  CImage image;
};

// A 4x4 image whose left `opaque_columns` columns are opaque.
CImage Content(int32_t width, int32_t height, int32_t opaque_columns) {
  CImage content(width, height);
  CImNav nav(&content);
  for (int32_t y = 0; y < height; ++y) {
    // Both kinds of pixel carry the same grey and differ in alpha alone, so a shape built from
    // this image can come only from the alpha byte.
    for (int32_t x = 0; x < width; ++x) nav.GetRow(y)[x] = x < opaque_columns ? 0xFF808080 : 0x00808080;
  }
  return content;
}

TEST(ShadowEffect, ProfilesFallLikeAGaussianCutAtThreeAndAHalfDeviations) {
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 4});
  auto* shadow = new CWidgetEffectShadow;
  shadow->SetRadius(0.0f, 0);
  ASSERT_EQ(widget.SetEffect0(shadow, 0, 0), kResultSuccess);
  // Radius 0: no margin, a plateau only.
  EXPECT_EQ(shadow->GetMargin(), 0);
  EXPECT_EQ(shadow->GetProfileX(), std::vector<float>(4, 1.0f));
  // No offset was set, so the distance of 8 from the widget is the effect's default offset on both
  // axes.
  EXPECT_EQ(shadow->GetRect(), (Rect{8, 8, 12, 12}));

  ASSERT_EQ(shadow->SetRadius(1.0f, 0), kResultSuccess);
  // Margin 2 around 4 pixels: 8 long, a ramp of 4 at each end and no plateau.
  const float e1 = std::exp(-0.5f), e2 = std::exp(-2.0f), e3 = std::exp(-4.5f);
  const std::vector<float> expected = {e3, e2, e1, 1.0f, 1.0f, e1, e2, e3};
  ASSERT_EQ(shadow->GetProfileX().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(shadow->GetProfileX()[i], expected[i], 1e-6f) << i;
  // The margin of 2 widens the earlier {8, 8, 12, 12} on every side.
  EXPECT_EQ(shadow->GetRect(), (Rect{6, 6, 14, 14}));

  // A long axis keeps its plateau.
  ASSERT_EQ(shadow->BuildProfiles(20, 3), kResultSuccess);
  EXPECT_EQ(shadow->GetProfileX()[4], 1.0f);
  EXPECT_EQ(shadow->GetProfileX()[15], 1.0f);
  EXPECT_EQ(shadow->GetProfileX()[3], 1.0f);  // the ramp's inner end
  EXPECT_LT(shadow->GetProfileX()[2], 1.0f);
  EXPECT_EQ(shadow->GetProfileY().size(), 3u);
}

TEST(ShadowEffect, ARectangleShadowAndItsKnockOut) {
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 4});
  auto* shadow = new CWidgetEffectShadow;
  ASSERT_EQ(widget.SetEffect0(shadow, 0, 0), kResultSuccess);
  ASSERT_EQ(shadow->SetRadius(0.0f, 0), kResultSuccess);
  ASSERT_EQ(shadow->SetOffset(2, 1, 0), kResultSuccess);
  Target target(14, 14);
  ASSERT_EQ(shadow->Render(shadow->GetRect(), &target.image, 255), kResultSuccess);
  EXPECT_EQ(target.Row(0, -1, 7), "........");
  // The string starts at x = -1, so the '#' at indices 3 to 6 are x = 2 to 5: the widget's 0 to 3
  // moved by 2.
  EXPECT_EQ(target.Row(1, -1, 7), "...####.");
  EXPECT_EQ(target.Row(4, -1, 7), "...####.");
  EXPECT_EQ(target.Row(5, -1, 7), "........");

  // Knocked out, the widget's own pixels stay as they were.
  ASSERT_EQ(shadow->SetKnockOut(1, 0), kResultSuccess);
  Target knocked(14, 14);
  ASSERT_EQ(shadow->Render(shadow->GetRect(), &knocked.image, 255), kResultSuccess);
  EXPECT_EQ(knocked.Row(1, -1, 7), ".....##.");
  // Row 4 lies below the widget, which ends at row 3, so nothing is knocked out there.
  EXPECT_EQ(knocked.Row(4, -1, 7), "...####.");

  // Opacity scales the colour's alpha; the colour setter keeps the alpha byte.
  shadow->SetColour(0x00FF0000, 0);
  EXPECT_EQ(shadow->GetColour(), 0xFFFF0000u);
  Target faint(14, 14, kBlack);
  ASSERT_EQ(shadow->Render(shadow->GetRect(), &faint.image, 127), kResultSuccess);
  // Knock-out is still on, so the sample has to lie in the shadow but outside the widget: (4, 4)
  // is in the shadow's x 2 to 5 and y 1 to 4, and past the widget's last pixel (3, 3). Over black,
  // the red channel shows the alpha directly.
  EXPECT_EQ(faint.At(4, 4), 0xFF800000u);  // alpha 128 of red over black
}

TEST(ShadowEffect, ContentShapesAreBlurredMovedAndKnockedOut) {
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 4});
  auto* shadow = new CWidgetEffectShadow;
  ASSERT_EQ(widget.SetEffect0(shadow, 0, 0), kResultSuccess);
  ASSERT_EQ(shadow->SetRadius(0.0f, 0), kResultSuccess);
  ASSERT_EQ(shadow->SetOffset(1, 0, 0), kResultSuccess);
  CImage content = Content(4, 4, 2);
  ASSERT_EQ(shadow->UpdateFromContent(&content), kResultSuccess);
  ASSERT_NE(shadow->GetMask(), nullptr);
  // A shape from content is held as a mask in place of the profiles.
  EXPECT_TRUE(shadow->GetProfileX().empty());
  Target target(12, 12);
  ASSERT_EQ(shadow->Render(shadow->GetRect(), &target.image, 255), kResultSuccess);
  // The opaque columns 0 and 1 land on x = 1 and 2.
  EXPECT_EQ(target.Row(0, -1, 5), "..##..");

  ASSERT_EQ(shadow->SetKnockOut(1, 0), kResultSuccess);  // the widget rebuilds from its rectangle
  ASSERT_EQ(shadow->UpdateFromContent(&content), kResultSuccess);
  Target knocked(12, 12);
  ASSERT_EQ(shadow->Render(shadow->GetRect(), &knocked.image, 255), kResultSuccess);
  // The knock-out follows the content's alpha and not the widget's rectangle: x = 1 is under an
  // opaque column and is cleared, while x = 2 is inside the widget but under a transparent one and
  // keeps its shadow.
  EXPECT_EQ(knocked.Row(3, -1, 5), "...#..");

  // A real blur spreads the shape past the widget, within the margin.
  ASSERT_EQ(shadow->SetKnockOut(0, 0), kResultSuccess);
  ASSERT_EQ(shadow->SetRadius(2.0f, 0), kResultSuccess);
  ASSERT_EQ(shadow->UpdateFromContent(&content), kResultSuccess);
  // Radius 2 gives a margin of 4 around the 4x4 widget, and the offset then moves the result right
  // by 1.
  EXPECT_EQ(shadow->GetRect(), (Rect{-4 + 1, -4, 8 + 1, 8}));
  Target blurred(16, 16);
  ASSERT_EQ(shadow->Render(shadow->GetRect(), &blurred.image, 255), kResultSuccess);
  EXPECT_NE(blurred.At(0, 2), kWhite);
  // The rectangle starts at x = -3, so this pixel is just outside it and must not be touched.
  EXPECT_EQ(blurred.At(-4, -4), kWhite);
  EXPECT_LT(PixelRed(blurred.At(2, 2)), PixelRed(blurred.At(5, 2)));  // darker at the shape
}

TEST(ShadowEffect, ClipLimitsTheBoundsToTheWidget) {
  CCoWidget widget;
  Place(&widget, {0, 0, 6, 4});
  auto* shadow = new CWidgetEffectShadow;
  ASSERT_EQ(widget.SetEffect0(shadow, 0, 0), kResultSuccess);
  ASSERT_EQ(shadow->SetClip(1, 0), kResultSuccess);
  // Unclipped, the default offset of 8 would carry the shadow past the widget and enlarge its
  // extent.
  EXPECT_EQ(shadow->GetRect(), (Rect{0, 0, 6, 4}));
  EXPECT_EQ(widget.GetExtent(), (Rect{0, 0, 6, 4}));
}

TEST(GlowEffect, LightIsAddedAndSpillsPastWhite) {
  struct Case {
    CPixel pixel;
    uint32_t colour;
    uint32_t strength;
    CPixel expected;
  };
  // Strength 256 adds a channel at about its own value: 255 at alpha 255 gives 254. In the last
  // case green 32 at alpha 128 and strength 512 adds 32, so 240 becomes 272, which is 17 past
  // full; green stops at 255 and red and blue each get half the excess, 8. In the case before it,
  // about 508 of excess red gives the other two 254 each.
  const Case cases[] = {
      {0xFFFFFFFF, 0xFFFF0000, 512, 0xFFFFFFFF},  // white stays
      {0xFF102030, 0xFFFF0000, 0, 0xFF102030},    // no strength
      {0xFF102030, 0x00FF0000, 512, 0xFF102030},  // no colour alpha
      {0x00000000, 0xFF0000FF, 256, 0xFF0000FE},  // becomes opaque
      {0xFFF00000, 0xFF200000, 256, 0xFFFF0808},  // red spills half and half
      {0xFFFF0000, 0xFFFF0000, 512, 0xFFFFFEFE},
      {0xFF00F000, 0x80002000, 512, 0xFF08FF08},  // the colour's alpha weighs in
  };
  for (const Case& c : cases) {
    // GlowPixel changes its argument in place; working on a copy leaves the case intact for the
    // failure message.
    CPixel pixel = c.pixel;
    GlowPixel(&pixel, c.colour, c.strength);
    EXPECT_EQ(pixel, c.expected) << std::hex << c.pixel << " " << c.colour << " " << std::dec << c.strength;
  }
}

TEST(GlowEffect, DefaultsAndKnockOut) {
  CCoWidget widget;
  Place(&widget, {0, 0, 2, 2});
  auto* glow = new CWidgetEffectGlow;
  EXPECT_EQ(glow->GetColour(), 0xFFFFFF00u);
  EXPECT_EQ(glow->GetRadius(), 10.0f);
  EXPECT_EQ(glow->GetOpacity(), 100);
  EXPECT_EQ(glow->GetOffsetX(), 0);
  ASSERT_EQ(widget.SetEffect1(glow, 0, 0), kResultSuccess);
  ASSERT_EQ(glow->SetRadius(0.0f, 0), kResultSuccess);
  ASSERT_EQ(glow->SetKnockOut(1, 0), kResultSuccess);
  ASSERT_EQ(glow->SetOffset(1, 0, 0), kResultSuccess);
  // Light added to black is the pixel's whole value, so the strength can be read straight from it.
  Target target(10, 10, kBlack);
  ASSERT_EQ(glow->Render(glow->GetRect(), &target.image, 63), kResultSuccess);
  // Strength 128 of yellow: 127 in red and green, outside the widget only.
  EXPECT_EQ(target.At(0, 0), kBlack);
  EXPECT_EQ(target.At(1, 0), kBlack);
  EXPECT_EQ(target.At(2, 0), 0xFF7F7F00u);
  EXPECT_EQ(target.At(3, 0), kBlack);
}

TEST(CutoutEffect, TheInnerShadowFollowsTheOffset) {
  CCoWidget widget;
  Place(&widget, {0, 0, 5, 4});
  auto* cutout = new CWidgetEffectCutout;
  EXPECT_EQ(cutout->GetRadius(), 1.0f);
  ASSERT_EQ(widget.SetEffect1(cutout, 0, 0), kResultSuccess);
  ASSERT_EQ(cutout->SetRadius(0.0f, 0), kResultSuccess);
  Target target(12, 12);
  ASSERT_EQ(cutout->Render(cutout->GetRect(), &target.image, 255), kResultSuccess);
  EXPECT_EQ(cutout->GetRect(), (Rect{0, 0, 5, 4}));
  // The shade is what the widget's shape leaves bare once moved by the offset. The default offset
  // of (1, 1) bares the top row and the left column, and nothing is drawn outside the widget.
  EXPECT_EQ(target.Row(0, -1, 6), ".#####.");
  EXPECT_EQ(target.Row(1, -1, 6), ".#.....");
  EXPECT_EQ(target.Row(3, -1, 6), ".#.....");
  EXPECT_EQ(target.Row(4, -1, 6), ".......");

  // An offset past the margin leaves the uncovered edge fully shadowed.
  ASSERT_EQ(cutout->SetRadius(1.0f, 0), kResultSuccess);
  ASSERT_EQ(cutout->SetOffset(3, 0, 0), kResultSuccess);
  Target far(12, 12);
  ASSERT_EQ(cutout->Render(cutout->GetRect(), &far.image, 255), kResultSuccess);
  // The moved shape starts at x = 3 and its blur reaches 2 pixels back to x = 1, so column 0 is
  // beyond the blurred shape and has to count as full shade.
  for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(far.At(0, y), kBlack) << y;
  EXPECT_NE(far.At(4, 1), kBlack);

  // From content: only where the content is, and transparent parts stay clear.
  ASSERT_EQ(cutout->SetRadius(0.0f, 0), kResultSuccess);
  ASSERT_EQ(cutout->SetOffset(0, 1, 0), kResultSuccess);
  CImage content = Content(5, 4, 3);
  ASSERT_EQ(cutout->UpdateFromContent(&content), kResultSuccess);
  Target shaped(12, 12);
  ASSERT_EQ(cutout->Render(cutout->GetRect(), &shaped.image, 255), kResultSuccess);
  // The top row is uncovered by the move; the shade stays inside the shape.
  EXPECT_EQ(shaped.Row(0, 0, 5), "###..");
  EXPECT_EQ(shaped.Row(1, 0, 5), ".....");
}

TEST(ShadowEffect, EffectsWithoutAWidgetOrWithAnEmptyOneKeepTheirBounds) {
  CWidgetEffectShadow loose;
  // With no widget there is no size to build from; that counts as success and leaves the rectangle
  // empty.
  EXPECT_EQ(loose.UpdateShape(), kResultSuccess);
  EXPECT_TRUE(loose.GetRect().IsEmpty());
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 4});
  auto* shadow = new CWidgetEffectShadow;
  ASSERT_EQ(widget.SetEffect0(shadow, 0, 0), kResultSuccess);
  const Rect before = shadow->GetRect();
  widget.SetSize(0, 0, 0);
  EXPECT_EQ(shadow->UpdateShape(), kResultSuccess);
  // An empty widget leaves the last shape in place instead of shrinking it to nothing.
  EXPECT_EQ(shadow->GetRect(), before);
}

TEST(ShadowEffect, DrawnBehindTheWidgetByItsEffectPass) {
  CCoWidget panel;
  panel.SetColour(0xFFFF0000, 0);
  Place(&panel, {3, 3, 5, 5});
  auto* shadow = new CWidgetEffectShadow;
  shadow->SetRadius(0.0f, 0);
  shadow->SetOffset(1, 1, 0);
  shadow->SetOpacity(255, 0);
  ASSERT_EQ(panel.SetEffect0(shadow, 0, 0), kResultSuccess);
  // The union of the widget's {3, 3, 5, 5} and the shadow's {4, 4, 6, 6}.
  EXPECT_EQ(panel.GetExtent(), (Rect{3, 3, 6, 6}));
  CImage image(8, 8);
  FillImage(&image, kWhite);
  ASSERT_EQ(panel.Render({0, 0, 8, 8}, &image, 255), kResultSuccess);
  const std::vector<CPixel> pixels = tintora_test::PixelsOf(&image);
  std::string rows;
  for (int32_t y = 2; y < 7; ++y) {
    for (int32_t x = 2; x < 7; ++x) {
      const CPixel p = pixels[static_cast<size_t>(y * 8 + x)];
      rows += p == kBlack ? '#' : (p == kWhite ? '.' : (p == 0xFFFF0000 ? 'r' : '?'));
    }
    rows += '|';
  }
  // Pixel (4, 4) belongs to both shapes and comes out red, which proves that the shadow is painted
  // first.
  EXPECT_EQ(rows, ".....|.rr..|.rr#.|..##.|.....|");
}

// Radii and offsets come from resource files: far-off ones are held so the
// margins and moved rectangles stay within 32 bits (found by fuzzing).
TEST(ShadowEffect, FarOffRadiiAndOffsetsAreHeld) {
  struct Case {
    float radius;
    int32_t offset;
    float held_radius;
    int32_t held_offset;
  };
  // A radius that is not a number or is below 0 becomes 0, and one above 256 becomes 256. Offsets
  // are held to 2^28 either way; -5 is in range and passes unchanged.
  const Case cases[] = {
      {std::nanf(""), 0, 0.0f, 0},
      {-INFINITY, -5, 0.0f, -5},
      {-3.0f, 1 << 30, 0.0f, 1 << 28},
      {1.0e30f, INT32_MIN, 256.0f, -(1 << 28)},
      {INFINITY, INT32_MAX, 256.0f, 1 << 28},
  };
  for (const Case& c : cases) {
    CWidgetEffectShadow shadow;
    shadow.SetRadius(c.radius, 0);
    shadow.SetOffset(c.offset, c.offset, 0);
    EXPECT_EQ(shadow.GetRadius(), c.held_radius) << c.radius;
    EXPECT_EQ(shadow.GetOffsetX(), c.held_offset) << c.offset;
    CWidgetEffectCutout cutout;
    cutout.SetRadius(c.radius, 0);
    cutout.SetOffset(c.offset, c.offset, 0);
    EXPECT_EQ(cutout.GetRadius(), c.held_radius) << c.radius;
    EXPECT_EQ(cutout.GetOffsetY(), c.held_offset) << c.offset;
  }
  // The largest shadow and cut-out still build and place their shapes.
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 4});
  auto* shadow = new CWidgetEffectShadow;
  ASSERT_EQ(widget.SetEffect0(shadow, 0, 0), kResultSuccess);
  ASSERT_EQ(shadow->SetOffset(INT32_MIN, INT32_MAX, 0), kResultSuccess);
  ASSERT_EQ(shadow->SetRadius(1.0e30f, 0), kResultSuccess);
  const int32_t m = shadow->GetMargin();
  EXPECT_EQ(m, static_cast<int32_t>(256.0f * 2.2f));
  // The margin is 563, so the farthest edge is 2^28 + 567, well inside 32 bits.
  EXPECT_EQ(shadow->GetRect(), (Rect{-(1 << 28) - m, (1 << 28) - m, -(1 << 28) + 4 + m, (1 << 28) + 4 + m}));
  CImage content = Content(4, 4, 2);
  EXPECT_EQ(shadow->UpdateFromContent(&content), kResultSuccess);
  auto* cutout = new CWidgetEffectCutout;
  ASSERT_EQ(widget.SetEffect1(cutout, 0, 0), kResultSuccess);
  ASSERT_EQ(cutout->SetRadius(INFINITY, 0), kResultSuccess);
  EXPECT_EQ(cutout->SetOffset(INT32_MAX, INT32_MIN, 0), kResultSuccess);
  EXPECT_EQ(cutout->UpdateFromContent(&content), kResultSuccess);
}

}  // namespace
