#include "framework/ui/frisket_shadow.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/image_widget.h"

namespace {

// An image widget showing a square of one colour, with the stencil's shadow
// as the manager sets it up.
struct ShadowedSquare {
  CImWidget widget;
  CWidgetEffectFrisketShadow* shadow = new CWidgetEffectFrisketShadow();

  explicit ShadowedSquare(int32_t side, CPixel colour = 0xFF2040A0u) {
    widget.SetSize(side, side, 0);
    widget.SetVisible(1, 0);
    auto* picture = new CImage(side, side);
    CImNav(picture).Fill(colour);
    EXPECT_EQ(widget.SetImage(picture, 0, 0), kResultSuccess);
    shadow->SetRestingSoftness(1.5f);
    shadow->SetRestingOffset(Point{1, 1}, 0);
    shadow->SetLiftedSoftness(4.0f);
    shadow->SetLiftedOffset(Point{3, 3}, 0);
    shadow->SetStrength(148);
    EXPECT_EQ(widget.SetEffect0(shadow, 0, 0), kResultSuccess);
  }
  // The effect drawn over a clear target at the widget's opacity.
  std::vector<CPixel> Drawn(int32_t opacity, Rect* area) {
    *area = shadow->GetRect();
    CImage target(area->Width(), area->Height());
    CImNav(&target).Fill(0);
    target.SetOrigin(Point{-area->left, -area->top});
    OverCompositingGuard over;
    EXPECT_EQ(shadow->Render(*area, &target, opacity), kResultSuccess);
    target.SetOrigin(Point{0, 0});
    std::vector<CPixel> out;
    CImNav nav(&target);
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
      for (int32_t x = 0; x < nav.GetWidth(); ++x) out.push_back(nav.GetRow(y)[x]);
    return out;
  }
};

TEST(FrisketShadow, TheMarginAndPlaceFollowTheStateInUse) {
  ShadowedSquare square(40);
  ASSERT_EQ(square.shadow->UpdateFromContent(square.widget.GetImage()), kResultSuccess);
  EXPECT_EQ(square.shadow->GetMargin(), 4);  // trunc(2.7 x 1.5)
  EXPECT_EQ(square.shadow->GetRect(), (Rect{-3, -3, 45, 45})) << "the margin moved by the resting offset";
  EXPECT_EQ(square.shadow->GetBuffer()->GetWidth(), 48);

  ASSERT_EQ(square.shadow->SetLifted(1), kResultSuccess);  // the widget rebuilds it
  EXPECT_EQ(square.shadow->GetMargin(), 10);               // trunc(2.7 x 4)
  EXPECT_EQ(square.shadow->GetRect(), (Rect{-7, -7, 53, 53}));
  EXPECT_EQ(square.shadow->GetBuffer()->GetWidth(), 15) << "a quarter of 60";
  // Offsets of the state in use move the rectangle; the other's only wait.
  ASSERT_EQ(square.shadow->SetLiftedOffset(Point{5, 3}, 0), kResultSuccess);
  EXPECT_EQ(square.shadow->GetRect(), (Rect{-5, -7, 55, 53}));
  ASSERT_EQ(square.shadow->SetRestingOffset(Point{9, 9}, 0), kResultSuccess);
  EXPECT_EQ(square.shadow->GetRect(), (Rect{-5, -7, 55, 53}));
}

TEST(FrisketShadow, TheOpacityScalesThePictureAsTheStrengthLeavesRoom) {
  ShadowedSquare square(20);
  ASSERT_EQ(square.shadow->UpdateFromContent(square.widget.GetImage()), kResultSuccess);
  Rect area;
  // At the full opacity 180, p = min(180 x 256 / 148, 255) = 255; while a
  // fade stands at 74, p = 128: the opaque picture's alpha follows.
  const std::vector<CPixel> full = square.Drawn(180, &area);
  const std::vector<CPixel> fading = square.Drawn(74, &area);
  const size_t centre = static_cast<size_t>((10 - area.top) * area.Width() + (10 - area.left));
  EXPECT_EQ(full[centre] >> 24, 255u);
  EXPECT_EQ(fading[centre] >> 24, 128u);
  EXPECT_EQ(full[centre] & 0xFFFFFFu, 0x2040A0u) << "an opaque pixel is the picture's own";
  // Beside the picture lies a shadow, darker toward the picture and below right.
  const size_t right = static_cast<size_t>((10 - area.top) * area.Width() + (21 - area.left));
  const size_t left = static_cast<size_t>((10 - area.top) * area.Width() + (-2 - area.left));
  EXPECT_GT(full[right] >> 24, 0u);
  EXPECT_EQ(full[right] & 0xFFFFFFu, 0u) << "the shadow is black";
  EXPECT_GT(full[right] >> 24, full[left] >> 24);
  // A strength of 0 draws no shadow and divides by nothing.
  square.shadow->SetStrength(0);
  const std::vector<CPixel> none = square.Drawn(180, &area);
  EXPECT_EQ(none[centre] >> 24, 255u);
}

TEST(FrisketShadow, APictureUnderThreeBy3HasNoLiftedShadow) {
  ShadowedSquare square(2);
  ASSERT_EQ(square.shadow->SetLifted(1), kResultSuccess);
  ASSERT_NE(square.shadow->GetBuffer(), nullptr);
  const CRLE8* buffer = square.shadow->GetBuffer();
  for (int32_t i = 0; i < buffer->size; ++i) EXPECT_EQ(buffer->data[i], 0) << i;
}

TEST(FrisketShadow, TheCascadeAtRadiusOneIsOneBinomialPass) {
  // Radius 1: a first pass of weight 0 at stride 2, then [1 2 1] at stride 1.
  std::vector<uint8_t> row = {0, 0, 255, 0, 0};
  CascadeBlur8(row.data(), 5, 1, 1.0f);
  EXPECT_EQ(row, (std::vector<uint8_t>{0, 64, 128, 64, 0}));
  // Wider radii spread further, and the ends repeat: a flat line stays flat.
  std::vector<uint8_t> wide(64, 0);
  wide[32] = 255;
  CascadeBlur8(wide.data(), 64, 1, 6.0f);
  EXPECT_GT(wide[26], 0);
  EXPECT_LT(wide[32], 64);
  std::vector<uint8_t> flat(40, 90);
  CascadeBlur8(flat.data(), 8, 5, 9.0f);
  for (uint8_t v : flat) EXPECT_EQ(v, 90);
}

}  // namespace
