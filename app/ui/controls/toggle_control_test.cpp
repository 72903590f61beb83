/*
 * Drives a real toggle, built from its layout resource, with simulated presses and checks state,
 * knob visuals and notifications together. The fixture supplies the label's string, then
 * MakeToggle adds the layout and attaches a toggle to it with target_ recording what it is told.
 * Read and Set speak to the toggle as an owner would, through kSetValue, so tests can compare that
 * silent route with presses, which do notify.
 */
#include "app/ui/controls/toggle_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/shadow_effects.h"

namespace {

namespace msg = control_msg;
using control_test::ResourceControlTest;

// Also the id of the label's string, since Create looks the text up by control id.
constexpr int32_t kToggleId = 150300;

class ToggleTest : public ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // The strings must be in place before MakeToggle, because the label's text is fetched while
    // the toggle is being created.
    strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{static_cast<uint32_t>(kToggleId), u"Snap to grid"}});
  }
  void TearDown() override {
    // The toggle goes first: it was attached to a widget and a target that belong to the fixture,
    // so it must not outlive them.
    toggle_.reset();
    strings_.reset();
    ResourceControlTest::TearDown();
  }
  // The standard toggle at (20, 20): its knob spans (22, 22) to (40, 40), its
  // label starts at x 46.
  CTN4ToggleControl* MakeToggle() {
    widget_ = AddLayout(u"Toggle", {20, 20});
    EXPECT_NE(widget_, nullptr);
    toggle_ = std::make_unique<CTN4ToggleControl>();
    // Attaching is what leads to Create, so the knob and label can be examined as soon as this
    // returns.
    EXPECT_EQ(toggle_->Attach(widget_, &target_, 0, 0, -1), kResultSuccess);
    return toggle_.get();
  }
  // Needs a toggle that has a knob; the pointers on the way are not tested.
  CMaskWidget* KnobPicture() const {
    return dynamic_cast<CMaskWidget*>(toggle_->GetKnob()->GetWidget()->FindById(kStatePictureChildId));
  }
  CWidgetEffectShadow* KnobShadow() const {
    return dynamic_cast<CWidgetEffectShadow*>(toggle_->GetKnob()->GetWidget()->GetEffect0(0));
  }
  float Read() {
    // -1 is a value the toggle cannot report, so a read that wrote nothing would show up as a
    // failed comparison.
    float value = -1.0f;
    const int64_t param = ParamFromPointer(&value);
    toggle_->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 0);
    return value;
  }
  void Set(float value) {
    const int64_t param = ParamFromPointer(&value);
    toggle_->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 1);
  }

  std::unique_ptr<ui_test::AppStrings> strings_;
  CWidget* widget_ = nullptr;
  std::unique_ptr<CTN4ToggleControl> toggle_;
};

TEST_F(ToggleTest, AClickOnTheLabelOrTheKnobFlipsTheStateAndTellsTheTarget) {
  CTN4ToggleControl* toggle = MakeToggle();
  EXPECT_EQ(toggle->GetTypeCode(), kControlToggle);
  vCString label;
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN4ToggleControl::kLabelId))->GetText(label);
  EXPECT_EQ(label, vCString(u"Snap to grid"));
  ASSERT_NE(toggle->GetKnob(), nullptr);
  EXPECT_EQ(toggle->GetKnob()->GetControlId(), CTN4ToggleControl::kKnobId);
  // An assertion that stops the test here, since the next line uses the list.
  ASSERT_NE(KnobPicture()->GetImageList(), nullptr);
  EXPECT_EQ(KnobPicture()->GetImageList()->GetCount(), 2) << "the knob shows the two states";
  EXPECT_EQ(toggle->GetKnobShadowOpacity(), 90);

  // x 100 lies right of the knob's edge at 40, so this press takes the Click route and not the
  // knob's own.
  PressAt({100, 30});  // the label
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{1.0f});
  EXPECT_EQ(target_.notes.back().sender, toggle);
  EXPECT_EQ(toggle->GetState(), 1);
  EXPECT_EQ(KnobPicture()->GetImageIndex(), 1);
  EXPECT_EQ(KnobShadow()->GetOffsetX(), 0);
  EXPECT_EQ(KnobShadow()->GetRadius(), 1.0f);
  EXPECT_EQ(toggle->GetKnob()->GetHighlightState(), kHighlightForcedOn);
  // The held highlight ignores the pointer.
  MovePointer({300, 250});
  Tick(300);
  // The pointer has left and time has passed, yet the opacity holds, which tells a forced
  // highlight from one that follows hover.
  EXPECT_EQ(toggle->GetKnob()->GetHighlightEffect()->GetOpacity(), 180);

  // This point is inside the knob, so the flip arrives through the knob's kClicked. The list then
  // holds two values, one for each press, which also shows that a knob press does not flip twice.
  PressAt({30, 30});  // the knob
  EXPECT_EQ(target_.Values(msg::kValueChanged), (std::vector<float>{1.0f, 0.0f}));
  EXPECT_EQ(toggle->GetState(), 0);
  EXPECT_EQ(KnobPicture()->GetImageIndex(), 0);
  EXPECT_EQ(KnobShadow()->GetOffsetX(), 2);
  EXPECT_EQ(KnobShadow()->GetOffsetY(), 2);
  EXPECT_EQ(KnobShadow()->GetRadius(), 3.0f);
  EXPECT_EQ(toggle->GetKnob()->GetHighlightState(), kHighlightFollowsHover);

  // Released outside: nothing changes, nothing is told.
  target_.notes.clear();
  // The last argument is where the button is released, far from the toggle. Both routes are tried,
  // label and knob.
  PressAt({100, 30}, 2, {300, 250});
  PressAt({30, 30}, 2, {300, 250});
  EXPECT_EQ(target_.Count(msg::kValueChanged), 0);
  EXPECT_EQ(toggle->GetState(), 0);
}

TEST_F(ToggleTest, OwnersSetAndReadTheValueWithoutBeingTold) {
  MakeToggle();
  EXPECT_EQ(Read(), 0.0f);
  // 0.5 is stored as plain on, so the following read gives 1.0 and not 0.5.
  Set(0.5f);
  EXPECT_EQ(toggle_->GetState(), 1) << "any value but 0 is on";
  EXPECT_EQ(Read(), 1.0f);
  EXPECT_EQ(toggle_->GetState(), 1) << "reading changes nothing";
  Set(0.0f);
  EXPECT_EQ(Read(), 0.0f);
  EXPECT_EQ(target_.Count(msg::kValueChanged), 0);
}

TEST_F(ToggleTest, ABareWidgetStillToggles) {
  // No knob and no label: only the state and the notification.
  CWidget* bare = AddWidget({200, 200, 260, 220}, 4321);
  CTN4ToggleControl toggle;
  ASSERT_EQ(toggle.Attach(bare, &target_, 0, 0, -1), kResultSuccess);
  EXPECT_EQ(toggle.GetKnob(), nullptr);
  // Without a knob the flip can come just from the toggle's own click handler.
  PressAt({210, 210});
  EXPECT_EQ(toggle.GetState(), 1);
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{1.0f});

  // A label whose string is missing keeps the resource's text.
  strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{});
  // Made after the strings were emptied, since the label is looked up during creation.
  MakeToggle();
  vCString label;
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN4ToggleControl::kLabelId))->GetText(label);
  EXPECT_TRUE(label.IsEmpty());
}

TEST_F(ToggleTest, TheShadeRecoloursTheLabelAndTheKnobAndAnInactiveToggleIsDimmed) {
  CTN4ToggleControl* toggle = MakeToggle();
  // SetShade is expected to reach both parts: the label's colour and the knob's own shade are
  // checked apart.
  toggle->SetShade(1, 0);
  uint32_t colour = 0;
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN4ToggleControl::kLabelId))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(toggle->GetKnob()->GetShade(), 1);
  toggle->SetShade(0, 0);
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN4ToggleControl::kLabelId))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000000u);

  toggle->SetActive(0, 1, 0);
  EXPECT_EQ(toggle->IsActive(), 0);
  EXPECT_EQ(widget_->GetOpacity(), 128u);
  // The press returns 0, so the widget did not take it.
  EXPECT_EQ(PressAt({100, 30}), 0) << "an inactive toggle takes no press";
  toggle->SetActive(1, 1, 0);
  EXPECT_EQ(widget_->GetOpacity(), 255u);
  // Neither the shade, the change of activity nor the refused press may notify the target.
  EXPECT_TRUE(target_.notes.empty());
}

}  // namespace
