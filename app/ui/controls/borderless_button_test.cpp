#include "app/ui/controls/borderless_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "framework/core/stepped_value.h"
#include "framework/text_widgets/mask_widget.h"
#include "platform/events.h"
#include "platform/testing/stamped_input.h"

namespace {

namespace msg = control_msg;
using control_test::ControlTest;

constexpr CommandId kCloseCommand = 0xB2DFA100u;

class BorderlessButtonTest : public ControlTest {
 protected:
  CWidget* MakeWidget(uint32_t mask, uint32_t opacity = 255) {
    CWidget* widget = AddWidget({50, 50, 80, 70}, 155016);
    widget->AddEventMask(mask, 1);
    widget->SetOpacity(opacity, 0);
    return widget;
  }
};

TEST_F(BorderlessButtonTest, APressIsToldAndAReleaseOverTheWidgetIsAClick) {
  CWidget* widget = MakeWidget(kMaskLeft);
  CTN5BorderlessButton button;
  ASSERT_EQ(button.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  EXPECT_EQ(button.GetTypeCode(), kControlBorderlessButton);
  EXPECT_EQ(button.GetHoverFade(), nullptr) << "a widget at full opacity does not fade";
  PressAt({60, 55}, 2, {65, 60});
  ASSERT_EQ(target_.Messages(), (std::vector<uint32_t>{msg::kPressed, msg::kClicked}));
  EXPECT_EQ(target_.notes[0].point, (Point{10, 5}));
  EXPECT_EQ(target_.notes[1].point, (Point{15, 10}));

  target_.notes.clear();
  PressAt({60, 55}, 2, {300, 200});
  EXPECT_EQ(target_.Messages(), std::vector<uint32_t>{msg::kPressed}) << "released outside";

  // A target that takes the press ends it there.
  target_.notes.clear();
  target_.answer_to = msg::kPressed;
  app_.pumps = 0;
  PressAt({60, 55});
  EXPECT_EQ(target_.Messages(), std::vector<uint32_t>{msg::kPressed});
  EXPECT_EQ(app_.pumps, 0);

  // A button with a command runs it instead of clicking.
  target_.answer_to = 0;
  target_.notes.clear();
  button.SetCommand(kCloseCommand, 0);
  PressAt({60, 55});
  EXPECT_EQ(ui_.commands, std::vector<CommandId>{kCloseCommand});
  EXPECT_EQ(target_.Messages(), std::vector<uint32_t>{msg::kPressed});
}

TEST_F(BorderlessButtonTest, TheWidgetsFlagsSayWhichButtonsItTakes) {
  CWidget* widget = MakeWidget(kMaskRight);
  CTN5BorderlessButton button;
  ASSERT_EQ(button.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  EXPECT_EQ(PressAt({60, 55}), 0) << "no left button";
  RightPressAt({60, 55});
  EXPECT_EQ(target_.Messages(), (std::vector<uint32_t>{msg::kRightPressed, msg::kRightClicked}));
}

TEST_F(BorderlessButtonTest, AWidgetBelowFullOpacityFadesUpUnderThePointer) {
  CWidget* widget = MakeWidget(kMaskLeft, 160);
  CTN5BorderlessButton button;
  ASSERT_EQ(button.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  ASSERT_NE(button.GetHoverFade(), nullptr);
  EXPECT_EQ(button.GetNormalOpacity(), 160.0f);
  MovePointer({60, 55});
  Tick();
  for (int32_t i = 0; i < 10; ++i) Tick(20);
  EXPECT_EQ(widget->GetOpacity(), 240u);
  MovePointer({300, 200});
  Tick();
  for (int32_t i = 0; i < 10; ++i) Tick(20);
  EXPECT_EQ(widget->GetOpacity(), 160u);
  EXPECT_EQ(target_.Messages(), (std::vector<uint32_t>{msg::kPointerEntered, msg::kPointerLeft}));

  button.ForceHighlight(1, 1, 0);
  EXPECT_EQ(widget->GetOpacity(), 240u);
  Tick(100);
  EXPECT_EQ(widget->GetOpacity(), 240u) << "held";
  button.ResetLook();
  EXPECT_EQ(widget->GetOpacity(), 160u);
  EXPECT_EQ(button.GetHighlightState(), kHighlightFollowsHover);
}

// The title handle's way: the press is not tracked; a second press within
// 500 ms is a double click, a first one left alone is a click once 501 ms
// have passed. The heartbeat runs just before the second press.
TEST_F(BorderlessButtonTest, DoubleClicksAreToldFromClicksByTheirInterval) {
  const struct {
    uint32_t apart;
    std::vector<uint32_t> told;
  } kCases[] = {
      {0, {msg::kPressed, msg::kPressed, msg::kDoubleClicked}},
      {500, {msg::kPressed, msg::kPressed, msg::kDoubleClicked}},
      {501, {msg::kPressed, msg::kClicked, msg::kPressed, msg::kClicked}},
      {900, {msg::kPressed, msg::kClicked, msg::kPressed, msg::kClicked}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.apart);
    target_.notes.clear();
    CWidget* widget = MakeWidget(kMaskLeft);
    CTN5BorderlessButton button;
    button.SetDetectDoubleClicks(1);
    ASSERT_EQ(button.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
    app_.pumps = 0;
    PressAt({60, 55});
    EXPECT_EQ(app_.pumps, 0) << "no tracking loop";
    EXPECT_TRUE(button.IsClickPending());
    Tick(c.apart);
    PressAt({62, 57});
    Tick(600);
    Tick(1);
    EXPECT_EQ(target_.Messages(), c.told);
    EXPECT_FALSE(button.IsClickPending());
    if (c.apart <= 500) {
      EXPECT_EQ(target_.notes.back().point, (Point{12, 7})) << "where the second press was";
    }
    root_->DeleteChild(widget, 0);
  }
}

// A busy program takes the presses late. Where the window system stamps
// them, the stamps tell a double click: the second press, made in time,
// already waits when the heartbeat comes 900 ms after the first, and holds
// the click back; one made too late lets it go.
TEST_F(BorderlessButtonTest, StampedPressesTakenLateAreToldByTheirStamps) {
  const struct {
    uint32_t apart;
    std::vector<uint32_t> told;
  } kCases[] = {
      {240, {msg::kPressed, msg::kPressed, msg::kDoubleClicked}},
      {500, {msg::kPressed, msg::kPressed, msg::kDoubleClicked}},
      {501, {msg::kPressed, msg::kClicked, msg::kPressed, msg::kClicked}},
  };
  const auto queue = [&](uint32_t stamp) {
    ASSERT_TRUE(tintora_test::QueueStampedButtonMessage(main_->GetWindowHandle(), plat::kLeftDownMessage, stamp));
  };
  // The program takes the press off the queue and hands it to the tree.
  const auto take = [&](Point at) {
    plat::Message taken;
    ASSERT_TRUE(plat::PeekMessage(taken, nullptr, plat::kLeftDownMessage, plat::kLeftDownMessage, true));
    PressAt(at);
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.apart);
    plat::ResetMessageQueue();
    target_.notes.clear();
    CWidget* widget = MakeWidget(kMaskLeft);
    CTN5BorderlessButton button;
    button.SetDetectDoubleClicks(1);
    ASSERT_EQ(button.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
    // Stamps just before the window system's clock wraps.
    queue(0xFFFFFF00u);
    take({60, 55});
    queue(0xFFFFFF00u + c.apart);
    Tick(900);
    take({62, 57});
    Tick(600);
    Tick(1);
    EXPECT_EQ(target_.Messages(), c.told);
    root_->DeleteChild(widget, 0);
  }
  plat::ResetMessageQueue();
}

TEST_F(BorderlessButtonTest, ItsIconTakesTheInkOfTheShade) {
  CWidget* widget = MakeWidget(kMaskLeft);
  auto* icon = AddWidget<CMaskWidget>({2, 2, 12, 12}, 155017, widget);
  CTN5BorderlessButton button;
  button.SetIconChildId(155017);
  ASSERT_EQ(button.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  uint32_t colour = 0;
  for (const auto& [shade, ink] : {std::pair<int32_t, uint32_t>{1, 0xFFFFFFFFu}, {0, 0xFF000000u}, {2, 0xFFFFFFFFu}}) {
    button.SetShade(shade, 0);
    icon->GetColour(&colour);
    EXPECT_EQ(colour, ink) << shade;
  }
  // Without an icon id nothing is tinted.
  CTN5BorderlessButton plain;
  ASSERT_EQ(plain.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  plain.SetShade(0, 0);
  icon->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
}

}  // namespace
