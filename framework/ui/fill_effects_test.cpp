#include "framework/ui/fill_effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::FillImage;
using tintora_test::PixelsOf;
using tintora_test::Place;

CPixel At(CImage* image, int32_t x, int32_t y) {
  CImNav nav(image);
  return nav.GetRow(y)[x];
}

TEST(BorderEffect, EachEdgeIsDrawnOnceByThePieceThatHoldsIt) {
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 3});
  auto* border = new CWidgetEffectBorder;
  ASSERT_EQ(widget.SetEffect2(border, 0, 0), kResultSuccess);
  EXPECT_EQ(border->GetRect(), (Rect{0, 0, 4, 3}));
  CImage whole(4, 3), pieces(4, 3);
  FillImage(&whole, 0xFF808080);
  FillImage(&pieces, 0xFF808080);
  ASSERT_EQ(border->Render({0, 0, 4, 3}, &whole, 255), kResultSuccess);
  ASSERT_EQ(border->Render({0, 0, 2, 3}, &pieces, 255), kResultSuccess);
  ASSERT_EQ(border->Render({2, 0, 4, 2}, &pieces, 255), kResultSuccess);
  ASSERT_EQ(border->Render({2, 2, 4, 3}, &pieces, 255), kResultSuccess);
  EXPECT_EQ(PixelsOf(&whole), PixelsOf(&pieces));
  // Light top and left, dark bottom and right; the inside untouched.
  EXPECT_GT(PixelRed(At(&whole, 1, 0)), 0x80u);
  EXPECT_GT(PixelRed(At(&whole, 0, 1)), 0x80u);
  EXPECT_LT(PixelRed(At(&whole, 3, 1)), 0x80u);
  EXPECT_LT(PixelRed(At(&whole, 1, 2)), 0x80u);
  EXPECT_EQ(At(&whole, 1, 1), 0xFF808080u);
  EXPECT_EQ(At(&whole, 2, 1), 0xFF808080u);

  // Highlight and shadow colours set two edges each; opacity 0 draws nothing.
  ASSERT_EQ(border->SetHighlightColour(0xFFFF0000, 0), kResultSuccess);
  ASSERT_EQ(border->SetShadowColour(0xFF0000FF, 0), kResultSuccess);
  EXPECT_EQ(border->GetEdgeColour(0), 0xFFFF0000u);
  EXPECT_EQ(border->GetEdgeColour(1), 0xFFFF0000u);
  EXPECT_EQ(border->GetEdgeColour(2), 0xFF0000FFu);
  EXPECT_EQ(border->GetEdgeColour(3), 0xFF0000FFu);
  CImage solid(4, 3);
  FillImage(&solid, 0xFF808080);
  ASSERT_EQ(border->Render({0, 0, 4, 3}, &solid, 0), kResultSuccess);
  EXPECT_EQ(At(&solid, 0, 0), 0xFF808080u);
  ASSERT_EQ(border->Render({0, 0, 4, 3}, &solid, 255), kResultSuccess);
  EXPECT_EQ(At(&solid, 1, 0), 0xFFFF0000u);
  EXPECT_EQ(At(&solid, 3, 1), 0xFF0000FFu);
}

TEST(GradientEffect, RampPositions) {
  CWidgetEffectGradient gradient;
  // Linear, angle 0: the ramp runs across the width from its end to its start.
  EXPECT_EQ(gradient.RampIndex(0, 0, 8, 4), 4095);
  EXPECT_LT(gradient.RampIndex(7, 0, 8, 4), 600);
  EXPECT_EQ(gradient.RampIndex(4, 3, 8, 4), 2047);
  // A quarter turn: down the height.
  gradient.SetAngle(0.25f, 0);
  EXPECT_LT(gradient.RampIndex(3, 0, 8, 4), 10);
  EXPECT_GT(gradient.RampIndex(3, 3, 8, 4), 3000);
  // Radial from a corner reaches the last entry at the opposite corner.
  gradient.SetType(CWidgetEffectGradient::kRadial, 0);
  gradient.SetCentreX(0.0f, 0);
  gradient.SetCentreY(0.0f, 0);
  EXPECT_EQ(gradient.RampIndex(0, 0, 8, 6), 0);
  EXPECT_EQ(gradient.RampIndex(8, 6, 8, 6), 4095);
  EXPECT_EQ(gradient.RampIndex(4, 3, 8, 6), 2047);
  // Angular about the centre: a quarter turn starts pointing right.
  gradient.SetType(CWidgetEffectGradient::kAngular, 0);
  gradient.SetCentreX(0.5f, 0);
  gradient.SetCentreY(0.5f, 0);
  EXPECT_EQ(gradient.RampIndex(8, 4, 8, 8), 4095);
  EXPECT_EQ(gradient.RampIndex(4, 8, 8, 8), 1023);
  EXPECT_EQ(gradient.RampIndex(0, 4, 8, 8), 2047);
  // Unknown types take the linear ramp.
  gradient.SetType(9, 0);
  gradient.SetAngle(0.0f, 0);
  EXPECT_EQ(gradient.RampIndex(0, 0, 8, 4), 4095);
}

TEST(GradientEffect, DrawnFromTheRampOrFromTheContentCache) {
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 1});
  auto* gradient = new CWidgetEffectGradient;
  ASSERT_EQ(widget.SetEffect1(gradient, 0, 0), kResultSuccess);
  EXPECT_EQ(gradient->GetRect(), (Rect{0, 0, 4, 1}));
  CImage target(4, 1);
  FillImage(&target, 0xFF00FF00);
  ASSERT_EQ(gradient->Render({0, 0, 4, 1}, &target, 255), kResultSuccess);
  const uint32_t* table = gradient->GetGradient().GetTable();
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(&target, x, 0), table[gradient->RampIndex(x, 0, 4, 1)]) << x;
  EXPECT_EQ(gradient->GetCache(), nullptr);

  // From content: the ramp only where the content is.
  CImage content(4, 1);
  FillImage(&content, 0);
  CImNav(&content).GetRow(0)[1] = 0xFF000000;
  ASSERT_EQ(gradient->UpdateFromContent(&content), kResultSuccess);
  ASSERT_NE(gradient->GetCache(), nullptr);
  FillImage(&target, 0xFF00FF00);
  ASSERT_EQ(gradient->Render({0, 0, 4, 1}, &target, 255), kResultSuccess);
  EXPECT_EQ(At(&target, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(At(&target, 1, 0), table[gradient->RampIndex(1, 0, 4, 1)]);
  EXPECT_EQ(At(&target, 2, 0), 0xFF00FF00u);
  // A setter rebuilds from the rectangle and drops the cache.
  ASSERT_EQ(gradient->SetBlend(kBlendMultiply, 0), kResultSuccess);
  EXPECT_EQ(gradient->GetCache(), nullptr);
}

TEST(TextureEffect, ColourThroughTheMaskAndTilesCentredOnTheBounds) {
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 2});
  auto* texture = new CWidgetEffectTexture;
  ASSERT_EQ(widget.SetEffect1(texture, 0, 0), kResultSuccess);
  ASSERT_EQ(texture->SetBlend(kBlendNormal, 0), kResultSuccess);
  CImage target(4, 2);
  FillImage(&target, 0xFF000000);
  // Neither mask nor texture: nothing.
  ASSERT_EQ(texture->Render({0, 0, 4, 2}, &target, 255), kResultSuccess);
  EXPECT_EQ(PixelsOf(&target), std::vector<CPixel>(8, 0xFF000000));

  CImage content(4, 2);
  FillImage(&content, 0);
  CImNav(&content).GetRow(0)[2] = 0xFF000000;
  ASSERT_EQ(texture->UpdateFromContent(&content), kResultSuccess);
  ASSERT_EQ(texture->Render({0, 0, 4, 2}, &target, 255), kResultSuccess);
  EXPECT_EQ(At(&target, 2, 0), 0xFFFFFF00u);
  EXPECT_EQ(At(&target, 1, 0), 0xFF000000u);

  // A 2x1 texture of red and blue, tiled with its centre on the bounds' centre.
  CImage* tile = new CImage(2, 1);
  CImNav(tile).GetRow(0)[0] = 0xFFFF0000;
  CImNav(tile).GetRow(0)[1] = 0xFF0000FF;
  ASSERT_EQ(texture->SetTexture(tile, 0), kResultSuccess);  // from the rectangle: no mask
  EXPECT_EQ(texture->GetMask(), nullptr);
  FillImage(&target, 0xFF000000);
  ASSERT_EQ(texture->Render({0, 0, 4, 2}, &target, 255), kResultSuccess);
  // The texture's middle pixel (blue) lands on the bounds' middle column.
  EXPECT_EQ(At(&target, 2, 0), 0xFF0000FFu);
  EXPECT_EQ(At(&target, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(At(&target, 3, 0), 0xFFFF0000u);
  EXPECT_EQ(At(&target, 0, 1), 0xFF0000FFu);
}

}  // namespace
