#include "framework/ui/transition_widget.h"

#include <gtest/gtest.h>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/cross_fade_pixel.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::NewPanel;
using tintora_test::Place;
using tintora_test::ScreenBackdrop;

CPixel At(CImage* image, int32_t x, int32_t y) {
  CImNav nav(image);
  return nav.GetRow(y)[x];
}

TEST(CrossFadePixel, MixesPremultipliedAndFadesLoneSides) {
  struct Case {
    CPixel p, q;
    uint32_t w;
    CPixel expected;
  };
  const Case cases[] = {
      {0xFFFF0000, 0x00000000, 128, 0x7EFF0000},  // red over nothing: only the alpha fades
      {0x00000000, 0xFF00FF00, 128, 0x8000FF00},
      {0xFF102030, 0xFF405060, 0, 0xFF102030},
      {0xFF102030, 0xFF405060, 255, 0xFF405060},
      {0xFFFF0000, 0xFF0000FF, 128, 0xFF7F0080},
  };
  for (const Case& c : cases) EXPECT_EQ(CrossFadePixel(c.p, c.q, c.w), c.expected) << std::hex << c.p << " " << c.q;
}

class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = new ScreenBackdrop(100, 100);
    from = NewPanel(root, {10, 10, 30, 20}, 0xFFFF0000);
    to = NewPanel(root, {20, 10, 40, 30}, 0xFF0000FF);
    widget = new CTransitionWidget;
    Place(widget, {5, 5, 55, 55});
    root->AddChild(widget, 0);
    widget->SetTransitionFunction(CTransitionWidget::CrossFade, 0);
  }
  void TearDown() override { delete root; }

  ScreenBackdrop* root = nullptr;
  CCoWidget* from = nullptr;
  CCoWidget* to = nullptr;
  CTransitionWidget* widget = nullptr;
};

TEST_F(TransitionTest, CapturesKeepThePlaceOfEachWidget) {
  ASSERT_EQ(widget->CaptureWidget(from, 0), kResultSuccess);
  ASSERT_EQ(widget->CaptureWidget(to, 1), kResultSuccess);
  EXPECT_EQ(widget->GetFromOffset(), (Point{5, 5}));
  EXPECT_EQ(widget->GetToOffset(), (Point{15, 5}));
  ASSERT_NE(widget->GetFromImage(), nullptr);
  EXPECT_EQ(widget->GetFromImage()->GetWidth(), 20);
  EXPECT_EQ(At(widget->GetFromImage(), 19, 9), 0xFFFF0000u);
  EXPECT_EQ(widget->GetProgress(), -1.0f);

  EXPECT_EQ(widget->CaptureWidget(nullptr, 1), kResultSuccess);
  EXPECT_EQ(widget->GetToImage(), nullptr) << "a null widget frees its picture";
}

TEST_F(TransitionTest, AHiddenWidgetIsCapturedAndStaysHidden) {
  from->SetVisible(0, 0);
  ASSERT_EQ(widget->CaptureWidget(from, 0), kResultSuccess);
  EXPECT_EQ(from->IsVisible(), 0);
  EXPECT_EQ(from->GetParent(), root);
  EXPECT_GE(root->IndexOfChild(from), 0);
  EXPECT_EQ(At(widget->GetFromImage(), 0, 0), 0xFFFF0000u) << "drawn although hidden";
}

TEST_F(TransitionTest, TheEndsShowEachPictureAndTheMiddleMixes) {
  ASSERT_EQ(widget->CaptureWidget(from, 0), kResultSuccess);
  ASSERT_EQ(widget->CaptureWidget(to, 1), kResultSuccess);
  // From covers (5..25, 5..15), to covers (15..35, 5..25) in the widget.
  ASSERT_EQ(widget->SetProgress(0.0f, 0), kResultSuccess);
  CImage* image = widget->GetImage();
  EXPECT_EQ(At(image, 17, 7), 0xFFFF0000u) << "both: the from picture at 0";
  EXPECT_EQ(At(image, 6, 6), 0xFFFF0000u);
  EXPECT_EQ(At(image, 30, 20) >> 24, 0u) << "to alone at 0 is transparent";
  EXPECT_EQ(At(image, 6, 20), 0u) << "neither: transparent black";

  ASSERT_EQ(widget->SetProgress(1.0f, 0), kResultSuccess);
  EXPECT_EQ(At(image, 17, 7), 0xFF0000FFu);
  EXPECT_EQ(At(image, 30, 20), 0xFF0000FFu);
  EXPECT_EQ(At(image, 6, 6) >> 24, 0u);

  ASSERT_EQ(widget->SetProgress(0.5f, 0), kResultSuccess);
  // k = round(127.5) = 128, the from weight: the mix takes 255 - 128 of the to side.
  EXPECT_EQ(At(image, 17, 7), CrossFadePixel(0xFFFF0000, 0xFF0000FF, 127));
  EXPECT_EQ(At(image, 6, 6), 0x80FF0000u) << "from alone: alpha x 129 / 256";
  EXPECT_EQ(At(image, 30, 20), 0x7F0000FFu) << "to alone: alpha x 128 / 256";
  EXPECT_EQ(widget->GetLastDrawnRect(), (Rect{5, 5, 35, 25}));
  EXPECT_EQ(widget->GetProgress(), 0.5f);
}

TEST_F(TransitionTest, AStepInvalidatesWhatItAndTheStepBeforePainted) {
  ASSERT_EQ(widget->CaptureWidget(to, 1), kResultSuccess);
  ASSERT_EQ(widget->SetProgress(0.2f, 0), kResultSuccess);
  root->ClearDirtyRegion();
  // The next step paints the pair: the union of both placed pictures.
  ASSERT_EQ(widget->CaptureWidget(from, 0), kResultSuccess);
  root->ClearDirtyRegion();
  ASSERT_EQ(widget->SetProgress(0.4f, 0), kResultSuccess);
  EXPECT_EQ(root->GetDirtyRegion().GetBounds(), (Rect{10, 10, 40, 30})) << "in the backdrop's coordinates";
  EXPECT_EQ(widget->GetLastDrawnRect(), (Rect{5, 5, 35, 25}));
}

TEST_F(TransitionTest, ALonePictureFadesByTheProgress) {
  ASSERT_EQ(widget->CaptureWidget(to, 1), kResultSuccess);
  ASSERT_EQ(widget->SetProgress(0.5f, 0), kResultSuccess);
  CImage* image = widget->GetImage();
  EXPECT_EQ(At(image, 15, 5), 0x800000FFu) << "k = 128: alpha 255 x 129 / 256";
  EXPECT_EQ(At(image, 14, 5), 0u) << "outside the picture nothing is painted";
}

TEST_F(TransitionTest, WithoutPicturesAStepOnlySizesTheImage) {
  ASSERT_EQ(widget->SetProgress(0.3f, 1), kResultSuccess);
  ASSERT_NE(widget->GetImage(), nullptr);
  EXPECT_EQ(widget->GetImage()->GetWidth(), 50);
  EXPECT_EQ(At(widget->GetImage(), 0, 0), 0u) << "never painted with the widget colour";
  EXPECT_EQ(widget->GetProgress(), 0.3f);
  EXPECT_EQ(widget->GetTypeTag(), MakeTypeTag("xnwg"));
}

}  // namespace
