// The tracing pane built from the program's own layout: the preview fitted
// into its area, the placeholder without an image, the buttons and the
// slider following the tracing manager and running its commands.
#include "app/ui/panes/tracing_pane.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/image_widget.h"

namespace {

namespace tp = tracing_pane;

TEST(TracePreviewFit, AnImageKeepsItsSizeOrShrinksByTheSideThatNeedsItNeverToNothing) {
  const struct {
    // Both sides shrink by the smaller of the two side ratios. For 500 x 300 in 248 x 122 the
    // ratios are 0.496 and about 0.407, so the height decides and 500 * 0.407 gives a width of
    // 203.
    int32_t area_w, area_h, image_w, image_h, w, h;
  } fits[] = {
      {248, 122, 100, 50, 100, 50},     // it fits: its own size
      {248, 122, 248, 122, 248, 122},   // exactly
      {122, 122, 500, 100, 122, 24},    // wide in a square: letter-boxed
      {122, 122, 100, 500, 24, 122},    // tall
      {248, 122, 500, 300, 203, 122},   // the height needs it most
      {248, 122, 10000, 1, 248, 1},     // 248 / 10000 rounds to no pixel at all
      {248, 122, 1, 10000, 1, 122},
      {0, 0, 50, 50, 1, 1},             // an area without room
  };
  for (const auto& f : fits) {
    const TracePreviewSize size = FitTracePreview(f.area_w, f.area_h, f.image_w, f.image_h);
    EXPECT_EQ(size.width, f.w) << f.image_w << " x " << f.image_h;
    EXPECT_EQ(size.height, f.h) << f.image_w << " x " << f.image_h;
  }
}

// What the tracing manager answers, and what the pane sends it.
struct TracingWorld {
  CImage* image = nullptr;
  float opacity = 0.4f;
  int32_t shown = 1;
  int32_t mode = 1;
  std::vector<float> opacities_sent;
  int32_t transforms = 0;
  // The lambda keeps a pointer to this object and reads the fields when it is called, so a test
  // can change a field between two messages and the next query sees it. The object must outlive
  // the lambda and stay where it is.
  std::function<ResultCode(uint32_t, int64_t, int32_t)> Answer() {
    return [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      // With set at 0 the sender asks, and the answer is written into its record. The type behind
      // the pointer depends on the message, so each cast must match what the pane passes for it.
      if (set == 0 && record != nullptr) {
        if (message == 0xFF000030u) *static_cast<CImage**>(record) = image;
        if (message == 0xFF000033u) *static_cast<float*>(record) = opacity;
        if (message == 0xFF00002Eu) *static_cast<int32_t*>(record) = shown;
        if (message == 0xFF000032u) *static_cast<int32_t*>(record) = mode;
      }
      // Here the record carries the sender's value. It is copied at once, because the test reads
      // the list long after the call.
      if (set == 1 && message == 0xFF000033u && record != nullptr) opacities_sent.push_back(*static_cast<float*>(record));
      if (set == 1 && message == 0xFF001149u) ++transforms;
      return kResultSuccess;
    };
  }
};

// Builds the real pane against a faked backbone whose answers come from world_ and opens it, so
// each test starts with a shown pane and the world's default state.
class TracingPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    UseMenus();
    // This comes before the pane is made and shown, or its first queries would meet a backbone
    // that does not know this world.
    backbone_.answer = world_.Answer();
    pane_ = dynamic_cast<CTN3TracingPane*>(ui_.GetPane(tp::kPaneId, nullptr, 1, nullptr));
    ASSERT_NE(pane_, nullptr) << "the factory makes the tracing pane from its layout";
    ASSERT_EQ(pane_->Show(0, 1, 0, 0, nullptr), kResultSuccess);
  }
  void TearDown() override {
    // Counts down so that the indices still to visit stay valid if closing a pane shortens the
    // list.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  CWidget* Part(int32_t id) { return pane_->GetContentWidget()->FindById(id); }
  // Gives the picture index of the button's state mark, or -1 when the mark is missing or of
  // another kind, so a broken layout cannot pass as state 0.
  int32_t StateShown(int32_t button) {
    auto* mark = dynamic_cast<CMaskWidget*>(Part(button)->FindById(kStatePictureChildId));
    return mark != nullptr ? mark->GetImageIndex() : -1;
  }

  ui_test::FakeBackbone backbone_;
  TracingWorld world_;
  CTN3TracingPane* pane_ = nullptr;
};

TEST_F(TracingPaneTest, WithoutAnImageThePlaceholderShowsAndTheSliderRests) {
  EXPECT_TRUE(Part(tp::kPlaceholder)->IsVisible());
  EXPECT_FALSE(Part(tp::kPreview)->IsVisible());
  EXPECT_EQ(pane_->FindControl(tp::kOpacitySlider)->IsActive(), 0);
  EXPECT_EQ(pane_->FindControl(tp::kTransformButton)->IsActive(), 0) << "the image is laid inside, not freely";
  EXPECT_EQ(StateShown(tp::kShownButton), 0) << "shown";
}

TEST_F(TracingPaneTest, ALoadedImageShowsFittedAndTheControlsFollowTheManager) {
  // A red image twice as wide as the area: the preview keeps its shape.
  CImage image(500, 100);
  {
    CImNav nav(&image);
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = 0xFFFF0000u;
    }
  }
  world_.image = &image;
  const int64_t param = ParamFromPointer(&image);
  (void)ui_.HandleMessage(0xFF00002Du, nullptr, ParamLow(param), ParamHigh(param), 1);
  CWidget* preview = Part(tp::kPreview);
  ASSERT_TRUE(preview->IsVisible());
  EXPECT_FALSE(Part(tp::kPlaceholder)->IsVisible());
  EXPECT_EQ(preview->GetWidth(), Part(tp::kPreviewArea)->GetWidth() - 2);
  // The width decides here and the height follows by whole-number division: an area 124 wide gives
  // 122 * 100 / 500 = 24.
  EXPECT_EQ(preview->GetHeight(), (Part(tp::kPreviewArea)->GetWidth() - 2) * 100 / 500);
  auto* picture = dynamic_cast<CImWidget*>(preview);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->GetImage(), nullptr);
  {
    CImNav nav(picture->GetImage());
    EXPECT_EQ(nav.GetRow(nav.GetHeight() / 2)[nav.GetWidth() / 2], 0xFFFF0000u) << "the image, scaled";
  }
  EXPECT_EQ(pane_->FindControl(tp::kOpacitySlider)->IsActive(), 1);

  // The notices of the manager.
  int32_t mode = 3;
  // world_.mode stays 1, for which the button rests, so only the 3 carried in this notice can wake
  // it.
  const int64_t mode_param = ParamFromPointer(&mode);
  (void)ui_.HandleMessage(0xFF000032u, nullptr, ParamLow(mode_param), ParamHigh(mode_param), 1);
  EXPECT_EQ(pane_->FindControl(tp::kTransformButton)->IsActive(), 1) << "laid freely";
  // This notice carries no value, so the pane has to ask for the state, and the world must change
  // first.
  world_.shown = 0;
  (void)ui_.HandleMessage(0xFF00002Eu, nullptr, 0, 0, 1);
  EXPECT_EQ(StateShown(tp::kShownButton), 1) << "hidden";

  // The controls' commands.
  CTN3Control* slider = pane_->FindControl(tp::kOpacitySlider);
  // 0.5 has an exact float form, so plain equality works below. The list must hold this one entry:
  // filling the slider earlier may not send an opacity back.
  const float half = 0.5f;
  const int64_t half_param = ParamFromPointer(&half);
  (void)pane_->HandleMessage(0xFF001044u, slider, ParamLow(half_param), ParamHigh(half_param), 1);
  EXPECT_EQ(world_.opacities_sent, std::vector<float>{0.5f});
  (void)pane_->OnButton(pane_->FindControl(tp::kTransformButton), Point{});
  EXPECT_EQ(world_.transforms, 1);
  (void)pane_->OnButton(pane_->FindControl(tp::kShownButton), Point{});
  EXPECT_EQ(ui_.commands, std::vector<CommandId>{0xB2DFA108u}) << "Toggle Trace Visibility";

  // The image goes: the placeholder again.
  world_.image = nullptr;
  (void)ui_.HandleMessage(0xFF000031u, nullptr, 0, 0, 1);
  EXPECT_TRUE(Part(tp::kPlaceholder)->IsVisible());
  EXPECT_FALSE(preview->IsVisible());
  EXPECT_EQ(slider->IsActive(), 0);
}

}  // namespace
