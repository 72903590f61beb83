/*
 * Checks the rounded panel by its pixels: each test builds a panel, reads its picture through
 * Picture and compares single pixels with values worked out by hand. Panel sets the look first and
 * places the widget last, so the picture is read after both the look and the size are known. The
 * expected values pin down corner fading, fractional borders and header bands, repainting by the
 * setters and the refusal of a foreign image.
 */
#include "framework/ui/rounded_rect_widget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/cross_fade_pixel.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::Place;

constexpr CPixel kFill = 0xFF2040C0;
constexpr CPixel kBorder = 0xFFF0E0D0;

// The widget's picture, expanded when it is held compressed.
struct Picture {
  explicit Picture(CRoRectWidget& widget) : image(static_cast<const CImageBase*>(widget.GetImage())) {}
  CPixel At(int32_t x, int32_t y) {
    CImNav nav(&image);
    return nav.GetRow(y)[x];
  }
  CImage image;
};

// The setters run with relayout and refresh off, and Place gives the size last. The caller owns
// the panel and deletes it.
CRoRectWidget* Panel(int32_t w, int32_t h, float radius, float border, float header) {
  auto* panel = new CRoRectWidget;
  panel->SetFillColour(kFill, 0, 0);
  panel->SetBorderColour(kBorder, 0, 0);
  panel->SetRadius(radius, 0, 0);
  panel->SetBorderWidth(border, 0, 0);
  panel->SetHeaderHeight(header, 0, 0);
  Place(panel, {0, 0, w, h});
  return panel;
}

TEST(RoundedRectWidget, SquareCornersStayUncompressed) {
  CRoRectWidget* panel = Panel(6, 5, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(panel->GetImage(), nullptr);
  // A radius of 0 is expected to leave the picture uncompressed, while the next test expects the
  // opposite for a radius of 20.
  EXPECT_EQ(panel->IsImageCompressed(), 0);
  Picture picture(*panel);
  EXPECT_EQ(picture.At(0, 0), kFill);
  EXPECT_EQ(picture.At(5, 4), kFill);
  delete panel;
}

TEST(RoundedRectWidget, CornersFadeOutBeyondTheRadius) {
  CRoRectWidget* panel = Panel(100, 40, 20.0f, 0.0f, 0.0f);
  EXPECT_NE(panel->IsImageCompressed(), 0);
  Picture picture(*panel);
  EXPECT_EQ(picture.At(0, 0), 0u);  // d = 800 > 441
  EXPECT_EQ(picture.At(99, 39), 0u);
  EXPECT_EQ(picture.At(20, 20), kFill);
  // d = 416: alpha scaled by the distance left to 21.
  const uint32_t n = static_cast<uint32_t>(std::nearbyint((21.0 - std::sqrt(416.0)) * 255.0));
  // 416 is 20 x 20 + 4 x 4, whose root is about 20.396; the 0.604 left to 21 gives n = 154, and
  // the fill's alpha of 255 becomes 154.
  EXPECT_EQ(PixelAlpha(picture.At(0, 16)), ((kFill >> 8) * (n + 1)) >> 24);
  // The fade touches the alpha alone; the colour bits stay those of the fill.
  EXPECT_EQ(picture.At(0, 16) & 0xFFFFFF, kFill & 0xFFFFFF);
  EXPECT_EQ(picture.At(50, 0), kFill);
  delete panel;
}

TEST(RoundedRectWidget, FractionalBorderAndHeaderBands) {
  CRoRectWidget* panel = Panel(4, 10, 0.0f, 1.5f, 0.0f);
  {
    Picture picture(*panel);
    // A border of 1.5 is one full row and a remaining 0.5, which is blended as 128.
    const CPixel half = CrossFadePixel(kFill, kBorder, 128);
    EXPECT_EQ(picture.At(1, 0), kBorder);
    EXPECT_EQ(picture.At(1, 9), kBorder);
    EXPECT_EQ(picture.At(1, 1), half);
    EXPECT_EQ(picture.At(2, 8), half);
    EXPECT_EQ(picture.At(0, 5), kBorder);
    EXPECT_EQ(picture.At(3, 5), kBorder);
    EXPECT_EQ(picture.At(1, 5), kFill);  // 1.5 is not less than 3 - 1.5: no fractional column
    EXPECT_EQ(picture.At(2, 5), kFill);
  }
  delete panel;

  // The header band is drawn in the border colour: 12.5 fills rows 0 to 11 and leaves half for row
  // 12. Below it the border of 2 covers columns 0 and 1.
  panel = Panel(10, 30, 0.0f, 2.0f, 12.5f);
  Picture header(*panel);
  for (int32_t y = 0; y < 12; ++y) EXPECT_EQ(header.At(5, y), kBorder) << y;
  EXPECT_EQ(header.At(5, 12), CrossFadePixel(kFill, kBorder, 128));
  EXPECT_EQ(header.At(5, 13), kFill);
  EXPECT_EQ(header.At(1, 20), kBorder);
  EXPECT_EQ(header.At(2, 20), kFill);
  delete panel;
}

TEST(RoundedRectWidget, CornerBitsRepaintAtOnceAndForeignPicturesAreRefused) {
  CRoRectWidget* panel = Panel(10, 10, 3.0f, 0.0f, 0.0f);
  ASSERT_EQ(panel->SetCorners(CRoRectWidget::kCornerTopLeft | CRoRectWidget::kCornerBottomLeft, 1, 0),
            kResultSuccess);
  {
    Picture picture(*panel);
    EXPECT_EQ(picture.At(0, 0), 0u);
    EXPECT_EQ(picture.At(0, 9), 0u);
    EXPECT_EQ(picture.At(9, 0), kFill);
    EXPECT_EQ(picture.At(9, 9), kFill);
  }
  CImage* own = panel->GetImage();
  // It has the panel's own size, so a mismatch of size cannot be what keeps it out.
  CImage foreign(10, 10);
  EXPECT_EQ(panel->SetImage(&foreign, 0, 0), kResultSuccess);
  EXPECT_EQ(panel->GetImage(), own);
  // The plain colour setter does not repaint; the fill colour setter does.
  panel->SetColour(0xFF00FF00, 0);
  EXPECT_EQ(Picture(*panel).At(5, 5), kFill);
  ASSERT_EQ(panel->SetFillColour(0xFF00FF00, 1, 0), kResultSuccess);
  EXPECT_EQ(Picture(*panel).At(5, 5), 0xFF00FF00u);
  delete panel;
}

}  // namespace
