/*
 * Drives the two sample controls through real presses and hand-made messages and checks what they
 * show and send. One fixture template builds either control on the same layout and installs a UI
 * manager that records picker commands instead of opening pickers. Presses travel from the swatch
 * to that manager; the pickers' answers are played back by calling HandleMessage directly, and
 * what the control passes on is read from the base fixture's target. The manager has to be
 * installed before a press, and the control has to go before the base fixture is torn down.
 */
#include "app/ui/controls/sample_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/push_button.h"
#include "framework/core/colour_record.h"
#include "framework/ui/backdrop.h"

namespace {

using namespace sample_control;

constexpr int32_t kProperty = 9700;

// Records the picker commands and the colour each was run with.
class PickerCommandsUI : public control_test::RecordingUIManager {
 public:
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) override {
    commands.push_back(id);
    // A command without a record adds no colour, so this list can be shorter than the lists of
    // commands and senders.
    if (const auto* record = PointerFromParam<const ColourRecord>(low, high)) colours.push_back(ColourToARGB(*record));
    senders.push_back(sender);
    return kResultSuccess;
  }
  std::vector<uint32_t> colours;
  std::vector<vCCmdTarget*> senders;
};

template <typename Control>
class SampleFixture : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    SetAppUIManager(&pickers_);
    widget_ = AddLayout(u"PropertySample", {10, 10});
    ASSERT_NE(widget_, nullptr);
    widget_->SetResourceId(kProperty);
    control_ = std::make_unique<Control>();
    ASSERT_EQ(control_->Attach(widget_, &target_, 0, 0, kProperty), kResultSuccess);
  }
  // Undoes SetUp in reverse: the control goes while the recording manager is still installed, then
  // the base fixture's own manager is put back for its tear-down.
  void TearDown() override {
    control_.reset();
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }
  // The swatch's middle in the root.
  Point Swatch() const {
    const Rect frame = control_->GetSwatch()->GetFrame();
    // The 10s are the place AddLayout gave the widget. A swatch frame from 4 to 24 has its middle
    // at 14, so the press lands at 24 in the root.
    return {10 + (frame.left + frame.right) / 2, 10 + (frame.top + frame.bottom) / 2};
  }
  void Show(uint32_t argb) {
    // The message carries the address of this function's own copy of the colour, which is gone
    // once Show returns.
    const int64_t param = ParamFromPointer(&argb);
    (void)control_->HandleMessage(kColourChosen, nullptr, ParamLow(param), ParamHigh(param), 1);
  }

  PickerCommandsUI pickers_;
  CWidget* widget_ = nullptr;
  std::unique_ptr<Control> control_;
};

using SampleControlTest = SampleFixture<CTN5SampleControl>;
using BorderSampleTest = SampleFixture<CTN5FillBorderSampleControl>;

TEST_F(SampleControlTest, AClickOpensThePrecisePickerAndAHoldPastHalfASecondTheFloatingOne) {
  EXPECT_EQ(control_->GetTypeCode(), kControlSample);
  Show(0x80336699u);
  EXPECT_EQ(control_->GetShownColour(), 0xFF336699u) << "shown opaque";
  PressAt(Swatch(), 20);  // 200 ms
  ASSERT_EQ(pickers_.commands, (std::vector<CommandId>{kShowPreciseColourPicker}));
  // The picker starts from the opaque colour on show, not from the 0x80 alpha that was passed in.
  EXPECT_EQ(pickers_.colours, (std::vector<uint32_t>{0xFF336699u}));
  EXPECT_EQ(pickers_.senders, (std::vector<vCCmdTarget*>{control_.get()}));

  PressAt(Swatch(), 60);  // 600 ms: the floating picker, and no click after it
  // The list has gathered both presses. The long one adds a single command, so letting the button
  // go did not count as a click as well.
  EXPECT_EQ(pickers_.commands, (std::vector<CommandId>{kShowPreciseColourPicker, kTriggerFloatingColour}));
  EXPECT_EQ(TopModalWidget(), nullptr);
}

TEST_F(SampleControlTest, ThePickersAnswersShowTheColourAndTellTheTarget) {
  uint32_t told = 0;
  target_.on_message = [&](uint32_t message) {
    // The note holds only the address of the colour, so the value is copied out while the message
    // is still being delivered.
    if (message == kColourChosen) told = *reinterpret_cast<const uint32_t*>(target_.notes.back().param);
  };
  ColourRecord picked;
  SetColourFromARGB(picked, 0x40102030u);
  int64_t param = ParamFromPointer(&picked);
  (void)control_->HandleMessage(kPickedColourAnswer, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(control_->GetShownColour(), 0xFF102030u);
  ASSERT_EQ(target_.Count(kColourChosen), 1);
  EXPECT_EQ(told, 0x40102030u) << "told with its alpha";

  // The floating picker's answer counts only from the control itself.
  SetColourFromARGB(picked, 0xFF405060u);
  param = ParamFromPointer(&picked);
  (void)control_->HandleMessage(kFloatingColourAnswer, &target_, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(control_->GetShownColour(), 0xFF102030u);
  (void)control_->HandleMessage(kFloatingColourAnswer, control_.get(), ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(control_->GetShownColour(), 0xFF405060u);
  // Two in all: the picked answer and the floating answer sent by the control. The one sent in the
  // target's name added none.
  EXPECT_EQ(target_.Count(kColourChosen), 2);
}

TEST_F(BorderSampleTest, TheCheckerboardShowsAsMuchAsTheColourIsTransparent) {
  EXPECT_EQ(control_->GetTypeCode(), kControlFillBorderSample);
  ASSERT_NE(control_->GetPickButton(), nullptr);
  // The strength is 255 less the colour's alpha: alpha 0 gives 255, 0xFF gives 0, and 0x80, which
  // is 128, gives 127.
  const struct {
    uint32_t colour;
    int32_t strength;
  } kCases[] = {{0x00FF0000u, 255}, {0xFF00FF00u, 0}, {0x800000FFu, 127}};
  for (const auto& c : kCases) {
    Show(c.colour);
    EXPECT_EQ(control_->GetCheckerStrength(), c.strength) << std::hex << c.colour;
    EXPECT_EQ(control_->GetShownColour(), c.colour | 0xFF000000u);
  }
}

TEST_F(BorderSampleTest, ThePickButtonArmsPickingAndASecondPressLeavesItWithoutSampling) {
  CTN3PushButton* pick = control_->GetPickButton();
  ASSERT_NE(pick, nullptr);
  Point at{2, 2};
  const int64_t point = ParamFromPointer(&at);
  (void)control_->HandleMessage(control_msg::kClicked, pick, ParamLow(point), ParamHigh(point), 1);
  EXPECT_TRUE(control_->IsPicking());
  EXPECT_EQ(TopModalWidget(), pick->GetWidget()) << "the next presses go to it";
  (void)control_->HandleMessage(control_msg::kClicked, pick, ParamLow(point), ParamHigh(point), 1);
  EXPECT_FALSE(control_->IsPicking());
  EXPECT_EQ(TopModalWidget(), nullptr);
  // Neither arming the pick nor leaving it may reach the target as a choice of colour.
  EXPECT_EQ(target_.Count(kColourChosen), 0);
}

}  // namespace
