#include "framework/ui/co_widget.h"

#include <gtest/gtest.h>

#include "framework/imaging/blend_modes.h"
#include "framework/imaging/composite_pixels.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::FillImage;
using tintora_test::NewPanel;
using tintora_test::Place;

CPixel DrawOnto(CCoWidget& widget, CPixel below, int32_t alpha) {
  CImage image(1, 1);
  FillImage(&image, below);
  EXPECT_EQ(widget.Draw({0, 0, 1, 1}, &image, alpha), kResultSuccess);
  CImNav nav(&image);
  return nav.GetRow(0)[0];
}

TEST(CoWidget, FillsItsColourAtTheDrawingAlpha) {
  CCoWidget widget;
  EXPECT_EQ(widget.GetTypeTag(), MakeTypeTag("cowg"));
  EXPECT_EQ(DrawOnto(widget, 0xFF000000, 255), 0xFFFFFFFFu) << "new: opaque white";
  EXPECT_EQ(DrawOnto(widget, 0xFF123456, 0), 0xFF123456u) << "alpha 0 draws nothing";

  widget.SetColour(0x80FF0000, 0);
  CPixel expected = 0xFF000000;
  BlendPixelOpaque(&expected, 0x80FF0000);
  EXPECT_EQ(DrawOnto(widget, 0xFF000000, 255), expected) << "a translucent fill goes through the composite function";
  widget.SetOpaque(1);
  EXPECT_EQ(DrawOnto(widget, 0x00000000, 255), 0xFFFF0000u) << "the opaque flag fills at full alpha";

  CCoWidget faded;
  faded.SetColour(0xFF00FF00, 0);
  CPixel faded_expected = 0x00000000;
  BlendPixelOpaque(&faded_expected, 0x7F00FF00);
  EXPECT_EQ(DrawOnto(faded, 0x00000000, 127), faded_expected) << "alpha 127 scales 0xFF to 0x7F";

  CCoWidget multiplied;
  multiplied.SetColour(0xFF808080, 0);
  multiplied.SetBlendMode(kBlendMultiply, 0);
  CPixel blended;
  GetPixelBlendFunction(kBlendMultiply)(&blended, 0xFF808080, 0xFF40C020);
  EXPECT_EQ(DrawOnto(multiplied, 0xFF40C020, 255), blended);
  multiplied.SetBlendMode(99, 0);
  CImage image(1, 1);
  EXPECT_EQ(multiplied.Draw({0, 0, 1, 1}, &image, 255), kResultBadParameter);
  CImage empty;
  EXPECT_EQ(widget.Draw({0, 0, 1, 1}, &empty, 255), kResultOutOfMemory) << "no pixels";
}

TEST(CoWidget, HitByOpacityAgainstHitOpacity) {
  CCoWidget widget;
  widget.SetOpacity(100, 0);
  widget.SetHitOpacity(128);
  EXPECT_EQ(widget.HitTest({-50, 9999}), 0);
  widget.SetHitOpacity(100);
  EXPECT_EQ(widget.HitTest({-50, 9999}), 1) << "the point is not looked at";
}

TEST(CoWidget, ColourChangesInvalidateOnlyWhenTheyChangeSomething) {
  CBackdrop root;
  ASSERT_EQ(root.SetSize(100, 100, 0), kResultSuccess);
  CCoWidget* panel = NewPanel(&root, {10, 20, 30, 40}, 0xFF000000);
  root.ClearDirtyRegion();
  panel->SetColour(0xFF000000, 0);
  EXPECT_TRUE(root.GetDirtyRegion().IsEmpty());
  panel->SetColour(0xFF000001, 0);
  EXPECT_EQ(root.GetDirtyRegion().GetBounds(), (Rect{10, 20, 30, 40}));
  uint32_t colour = 0;
  panel->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000001u);
}

TEST(CoWidget, AlphaMaskTakesTheColoursAlpha) {
  CCoWidget widget;
  Place(&widget, {0, 0, 3, 2});
  widget.SetColour(0x40FFFFFF, 0);
  CImage8 mask(4, 4);
  ASSERT_EQ(widget.RenderAlphaMask(&mask), kResultSuccess);
  CImNav8 nav(&mask);
  EXPECT_EQ(nav.GetRow(1)[2], 0x40);
  EXPECT_EQ(nav.GetRow(2)[2], 0) << "only the widget's own area";
  widget.SetOpaque(1);
  ASSERT_EQ(widget.RenderAlphaMask(&mask), kResultSuccess);
  EXPECT_EQ(nav.GetRow(0)[0], 0xFF);
  EXPECT_EQ(widget.RenderAlphaMask(nullptr), kResultSuccess);
}

}  // namespace
