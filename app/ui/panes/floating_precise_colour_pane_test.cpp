// The floating precise colour panel: every edit is the tools' colour at
// once, it follows colours and metallic values set elsewhere but not its own
// echoes, and docked it shows one half at a time.
#include <gtest/gtest.h>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/slider.h"
#include "app/ui/panes/floating_precise_colour_pane.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"

namespace {

namespace fp = floating_precise;

// Stands a fake backbone in for the rest of the program: it answers the pane's questions with
// fixed values and records what the pane sends.
class FloatingPreciseColourPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    SetColourRGB(colour_, 0.2f, 0.4f, 0.6f);
    // A flagged message is a send and is copied into the sent_ members; an unflagged one is a
    // question and gets colour_ or 0.25 written into its answer. Other questions succeed with the
    // answer untouched, so the pane's own defaults apply.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (set != 0) {
        // What a send carries lives only while it is sent.
        if (message == CTN3PreciseColourPane::kCurrentColour) sent_colour_ = *reinterpret_cast<ColourRecord*>(param);
        if (message == fp::kMetallic) sent_metallic_ = *reinterpret_cast<float*>(param);
        return kResultSuccess;
      }
      if (message == CTN3PreciseColourPane::kCurrentColour) {
        *reinterpret_cast<ColourRecord*>(param) = colour_;
      } else if (message == fp::kMetallic) {
        *reinterpret_cast<float*>(param) = 0.25f;
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // Dismissed panes are flushed before the base fixture is taken down, while what it set up is
    // still there.
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  CTN3FloatingPreciseColourPane* Open() {

    auto* pane = dynamic_cast<CTN3FloatingPreciseColourPane*>(ui_.CreatePane(fp::kPaneId, nullptr, nullptr));
    // EXPECT rather than ASSERT, as ASSERT returns without a value and cannot be used in a
    // function that returns a pointer. The tests assert on the result themselves.
    EXPECT_NE(pane, nullptr);
    if (pane != nullptr) {
      EXPECT_EQ(pane->Show(0, 1, 0, 0, &ui_), kResultSuccess);
    }
    return pane;
  }
  // Delivers a flagged message, the form in which the pane takes new values; sender decides
  // whether it counts as the pane's own echo.
  static void Send(CTN3FloatingPreciseColourPane* pane, uint32_t message, vCCmdTarget* sender, void* data) {
    const int64_t param = ParamFromPointer(data);
    (void)pane->HandleMessage(message, sender, ParamLow(param), ParamHigh(param), 1);
  }

  ui_test::FakeBackbone backbone_;
  ColourRecord colour_;
  ColourRecord sent_colour_;
  float sent_metallic_ = -1.0f;
};

TEST_F(FloatingPreciseColourPaneTest, EditsGoOutAtOnceAndOnlyOtherSendersColoursComeIn) {
  CTN3FloatingPreciseColourPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(ColourToARGB(pane->GetColour()), ColourToARGB(colour_)) << "it opens on the tools' colour";
  ASSERT_NE(pane->GetSlider(3), nullptr);
  // Slider 3 is red, so it stands at the 0.2 of colour_.
  EXPECT_FLOAT_EQ(pane->GetSlider(3)->GetPosition(), 0.2f);

  // Red to its end: the tools' colour at once.
  float value = 1.0f;
  // Plays the slider's part: the pane receives the same value message as from a drag, with the
  // slider as sender.
  const int64_t param = ParamFromPointer(&value);
  (void)pane->HandleMessage(pane_msg::kValueChanged, pane->GetSlider(3), ParamLow(param), ParamHigh(param), 1);
  const auto sent = backbone_.Notified(CTN3PreciseColourPane::kCurrentColour);
  ASSERT_EQ(sent.size(), 1u);
  // Red at 1 is FF, while 0.4 * 255 = 102 = 66 and 0.6 * 255 = 153 = 99 are untouched; the mask
  // leaves alpha out.
  EXPECT_EQ(ColourToARGB(sent_colour_) & 0xFFFFFFu, 0xFF6699u);

  // Its own echo changes nothing; another sender's colour shows.
  ColourState echo;
  // Black differs from FF6699 in each channel, so taking the echo by mistake would show at once.
  SetColourRGB(echo.primary, 0, 0, 0);
  Send(pane, fp::kColourChanged, pane, &echo);
  EXPECT_EQ(ColourToARGB(pane->GetColour()) & 0xFFFFFFu, 0xFF6699u);
  // Any target but the pane would do as the sender; the backbone is simply at hand.
  ui_test::FakeBackbone* other = &backbone_;
  Send(pane, fp::kColourChanged, other, &echo);
  EXPECT_EQ(ColourToARGB(pane->GetColour()) & 0xFFFFFFu, 0u);

  // The metallic value: shown from the backbone, set by its slider, its own
  // echo left alone.
  CTN3Control* metallic = pane->FindControl(fp::kMetallicSlider);
  ASSERT_NE(metallic, nullptr);
  EXPECT_FLOAT_EQ(static_cast<CTN4Slider*>(metallic)->GetPosition(), 0.25f);
  // Beyond the slider's range on purpose, to see the clamp before the send.
  float more = 1.5f;
  const int64_t more_param = ParamFromPointer(&more);
  (void)pane->HandleMessage(pane_msg::kValueChanged, metallic, ParamLow(more_param), ParamHigh(more_param), 1);
  const auto metallic_sent = backbone_.Notified(fp::kMetallic);
  ASSERT_EQ(metallic_sent.size(), 1u);
  EXPECT_FLOAT_EQ(sent_metallic_, 1.0f) << "clamped";
  float half = 0.5f;
  Send(pane, fp::kMetallic, other, &half);
  // Read from the compact slider, though the value came in by message: both metallic sliders must
  // follow, not just the wide one.
  EXPECT_FLOAT_EQ(static_cast<CTN4Slider*>(pane->FindControl(fp::kCompactMetallic))->GetPosition(), 0.5f);
  ASSERT_EQ(pane->Dismiss(0, 1, 0), kResultSuccess);
}

TEST_F(FloatingPreciseColourPaneTest, DockedItShowsThePickerOrTheSlidersAndFloatingBoth) {
  CTN3FloatingPreciseColourPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  CWidget* picker = pane->Section(fp::kPickerSection);
  CWidget* sliders = pane->Section(fp::kSliderSection);
  ASSERT_NE(picker, nullptr);
  ASSERT_NE(sliders, nullptr);
  EXPECT_EQ(pane->GetContentWidget()->GetWidth(), fp::kFloatingWidth);
  EXPECT_TRUE(picker->IsVisible());
  EXPECT_TRUE(sliders->IsVisible());
  // Must be ignored altogether: the page stays 0, which is why the picker, not the sliders, shows
  // after docking below.
  pane->SetCompactPage(1, 0);
  EXPECT_TRUE(picker->IsVisible()) << "floating, no page is chosen";

  pane->ApplyDocked(1);
  EXPECT_EQ(pane->GetContentWidget()->GetWidth(), fp::kDockedWidth);
  EXPECT_TRUE(picker->IsVisible());
  EXPECT_FALSE(sliders->IsVisible());
  (void)pane->OnPaneButton(pane->FindControl(fp::kToSliders));
  EXPECT_EQ(pane->GetCompactPage(), 1);
  EXPECT_FALSE(picker->IsVisible());
  EXPECT_TRUE(sliders->IsVisible());
  // The sliders move to the left edge when they replace the picker, and the check after floating
  // expects them back at the picker's right.
  EXPECT_EQ(sliders->GetPosition().x, 0);
  pane->ApplyDocked(0);
  EXPECT_TRUE(picker->IsVisible());
  EXPECT_TRUE(sliders->IsVisible());
  EXPECT_EQ(sliders->GetPosition().x, picker->GetWidth());
  ASSERT_EQ(pane->Dismiss(0, 1, 0), kResultSuccess);
}

}  // namespace
