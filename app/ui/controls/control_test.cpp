/*
 * Checks the shared control behaviour by attaching small recording controls to test widgets,
 * driving them with messages, pointer moves and clock ticks, and comparing what was recorded. The
 * recorders override the virtuals that Attach, SetShade, SetCommand and HandleMessage call, so
 * both the calls and the effect of their results can be seen. The tool tip tests share one
 * attached control whose heartbeat runs the tip check, and they depend on the program-wide hover
 * and tip records, so the order of steps within a test matters. Expected counts often build on
 * earlier steps of the same test.
 */
#include "app/ui/controls/control.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/push_button.h"
#include "framework/imaging/image_depths.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"

namespace {

using control_test::ControlTest;

// Counts what the base calls of a kind.
class CountingControl : public CTN3Control {
 public:
  // Records before answering, so an Attach that fails in Create would still leave its arguments
  // here, while one refused earlier leaves the vector empty.
  ResultCode Create(int64_t argument1, int64_t argument2) override {
    created.push_back({argument1, argument2});
    return create_result;
  }
  ResultCode SetUIColour(uint32_t colour, int32_t) override {
    colours.push_back(colour);
    return kResultSuccess;
  }
  ResultCode ApplyShade(int32_t shade) override {
    // Recorded whatever the result, which lets a test tell a shade that was applied and failed
    // from one that was never applied.
    shades.push_back(shade);
    return shade_result;
  }
  ResultCode HandleNotification(uint32_t, vCCmdTarget*, int32_t, int32_t, int32_t) override { return answer; }
  void OnCommandSet(CommandId command, int32_t redraw) override { commands.push_back({command, redraw}); }

  std::vector<std::pair<int64_t, int64_t>> created;
  std::vector<uint32_t> colours;
  std::vector<int32_t> shades;
  std::vector<std::pair<CommandId, int32_t>> commands;
  // Set these results before the call under test, as they are read at the moment the base calls
  // the override.
  ResultCode create_result = kResultSuccess;
  ResultCode shade_result = kResultSuccess;
  ResultCode answer = kResultSuccess;
};

// A plain CTN2Control with the same notification answer.
class PlainControl : public CTN2Control {
 public:
  ResultCode HandleNotification(uint32_t, vCCmdTarget*, int32_t, int32_t, int32_t) override { return answer; }
  ResultCode SetUIColour(uint32_t colour, int32_t) override {
    colours.push_back(colour);
    return kResultSuccess;
  }
  std::vector<uint32_t> colours;
  ResultCode answer = kResultSuccess;
};

class ControlBaseTest : public ControlTest {
 protected:
  ResultCode SendColour(CTN2Control& control, uint32_t colour) {
    // The parameter is the address of this function's own copy of the colour, so it is valid only
    // until HandleMessage returns and a control has to read the value during the call.
    const int64_t param = ParamFromPointer(&colour);
    return control.HandleMessage(control_msg::kUIColourChanged, nullptr, ParamLow(param), ParamHigh(param), 1);
  }
};

TEST_F(ControlBaseTest, AttachTakesTheWidgetsIdUnlessGivenOneAndAppliesTheUIState) {
  CCoWidget* widget = AddWidget({10, 10, 60, 30}, 4711);
  struct Row {
    int32_t given;
    int32_t expected;
  };
  // Only -1 means the widget's own id. The row with 0 proves that zero is an ordinary id and is
  // kept: given 0, the control answers 0 and not 4711.
  for (const Row& row : {Row{-1, 4711}, Row{7, 7}, Row{0, 0}}) {
    CountingControl control;
    ASSERT_EQ(control.Attach(widget, &target_, 5, 6, row.given), kResultSuccess);
    EXPECT_EQ(control.GetControlId(), row.expected);
    EXPECT_EQ(control.GetWidget(), widget);
    EXPECT_EQ(control.GetTarget(), &target_);
    EXPECT_EQ(control.created, (std::vector<std::pair<int64_t, int64_t>>{{5, 6}}));
    // The same value as CTN2Control::kDefaultUIColour, applied exactly once per Attach.
    EXPECT_EQ(control.colours, std::vector<uint32_t>{0xFFD3FF4Cu});
    EXPECT_TRUE(control.shades.empty()) << "the light shade is the widget's own";
  }

  // A dark interface is applied at once.
  ui_.SetUILightingMode(1);
  CountingControl dark;
  ASSERT_EQ(dark.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  EXPECT_EQ(dark.shades, std::vector<int32_t>{1});
  EXPECT_EQ(dark.GetShade(), 1);

  // Nothing to decorate or nobody to tell: 22, nothing stored.
  CountingControl lonely;
  EXPECT_EQ(lonely.Attach(nullptr, &target_, 0, 0, 3), kResultResourceNotFound);
  EXPECT_EQ(lonely.Attach(widget, nullptr, 0, 0, 3), kResultResourceNotFound);
  EXPECT_EQ(lonely.GetWidget(), nullptr);
  EXPECT_EQ(lonely.GetTarget(), nullptr);
  // Still the constructor's -1 although 3 was passed: the null checks come before anything is
  // stored.
  EXPECT_EQ(lonely.GetControlId(), -1);
  EXPECT_TRUE(lonely.created.empty());

  // A kind that cannot set its widget up: its code, no UI state applied.
  CountingControl failing;
  failing.create_result = kResultCreateFailed;
  EXPECT_EQ(failing.Attach(widget, &target_, 0, 0, -1), kResultCreateFailed);
  EXPECT_TRUE(failing.colours.empty());
  EXPECT_TRUE(failing.shades.empty());
}

TEST_F(ControlBaseTest, AShadeIsAppliedOnlyWhenItChanges) {
  CCoWidget* widget = AddWidget({10, 10, 60, 30}, 1);
  CountingControl control;
  ASSERT_EQ(control.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  // A new control starts with shade 0, so this is no change and ApplyShade is not called.
  EXPECT_EQ(control.SetShade(0, 0), kResultSuccess);
  control.shade_result = kResultBadParameter;
  EXPECT_EQ(control.SetShade(2, 0), kResultBadParameter);  // ApplyShade's answer
  // The shade 2 was stored even though applying it failed, so asking again counts as no change:
  // the answer is success and the failed apply is not repeated.
  EXPECT_EQ(control.SetShade(2, 0), kResultSuccess);
  EXPECT_EQ(control.SetShade(0, 0), kResultBadParameter);
  // Four calls, two changes: 0 to 2 and 2 to 0.
  EXPECT_EQ(control.shades, (std::vector<int32_t>{2, 0}));
}

TEST_F(ControlBaseTest, TheUIColourMessageIsAppliedUnlessTheKindTookIt) {
  CCoWidget* widget = AddWidget({10, 10, 60, 30}, 1);
  CountingControl control;
  ASSERT_EQ(control.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  // Attach has already recorded the interface's colour; dropping it leaves just the colours that
  // arrive by message.
  control.colours.clear();
  EXPECT_EQ(SendColour(control, 0xFF112233u), kResultSuccess);
  EXPECT_EQ(control.colours, std::vector<uint32_t>{0xFF112233u});
  control.answer = kResultHandled;
  EXPECT_EQ(SendColour(control, 0xFF445566u), kResultSuccess);  // 2 becomes 0
  // Any answer other than 0 keeps the colour from being applied, but only 2 is turned into 0; a
  // failure reaches the sender unchanged.
  control.answer = kResultOutOfMemory;
  EXPECT_EQ(SendColour(control, 0xFF778899u), kResultOutOfMemory);
  EXPECT_EQ(control.colours, std::vector<uint32_t>{0xFF112233u});
  control.answer = kResultSuccess;
  // Two zero halves make a null pointer, which is ignored without an error.
  EXPECT_EQ(control.HandleMessage(control_msg::kUIColourChanged, nullptr, 0, 0, 1), kResultSuccess);  // no colour
  EXPECT_EQ(control.colours.size(), 1u);

  // The first generation leaves colours to its kinds.
  PlainControl plain;
  ASSERT_EQ(plain.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  plain.colours.clear();
  EXPECT_EQ(SendColour(plain, 0xFF112233u), kResultSuccess);
  EXPECT_TRUE(plain.colours.empty());
  plain.answer = kResultHandled;
  EXPECT_EQ(SendColour(plain, 0xFF112233u), kResultSuccess);
}

TEST_F(ControlBaseTest, ACommandBecomesTheToolTip) {
  CCoWidget* widget = AddWidget({10, 10, 60, 30}, 1);
  CountingControl control;
  ASSERT_EQ(control.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  // Set first, so that the empty text further down shows SetCommand dropping it.
  control.SetToolTipText(vCString(u"Old hint"));
  control.SetCommand(0xB2DFA100u, 1);
  EXPECT_EQ(control.GetCommand(), 0xB2DFA100u);
  // The command id has its top bit set and so is negative as an int32_t. A tool tip id below zero
  // is therefore valid; -1 alone is the initial value.
  EXPECT_EQ(control.GetToolTipId(), static_cast<int32_t>(0xB2DFA100u));
  EXPECT_TRUE(control.GetToolTipText().IsEmpty());
  EXPECT_EQ(control.commands, (std::vector<std::pair<CommandId, int32_t>>{{0xB2DFA100u, 1}}));
}

// A corner menu opens at the anchor's top-right corner with its ticked and
// disabled values; without an anchor it does not open.
TEST_F(ControlBaseTest, ACornerMenuOpensAtTheAnchorsCornerWithItsTickedAndDisabledEntries) {
  UseMenus();
  CCoWidget* anchor = AddWidget({10, 10, 60, 30}, 1);
  CTextList list;
  // The values sit at positions 0, 1 and 2, so ticking 13 marks item 2 and disabling 12 greys item
  // 1. The menu lists take entry values, while the checks below go by position.
  for (const int32_t value : {11, 12, 13}) (void)list.AddEntry(vCString(u"entry"), value);
  vCArray<int32_t> ticked;
  vCArray<int32_t> disabled;
  (void)ticked.Add(13);
  (void)disabled.Add(12);
  // Tried before the valid call, so that an empty record proves nothing was opened.
  ShowMenuAtCorner(&list, 4711, nullptr, &ticked, &disabled, &target_);
  EXPECT_TRUE(TrackedMenus().empty());
  ShowMenuAtCorner(&list, 4711, anchor, &ticked, &disabled, &target_);
  const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  Point corner{anchor->GetWidth(), 0};
  anchor->LocalToScreen(&corner);
  EXPECT_EQ((Point{menus[0].x, menus[0].y}), corner);
  EXPECT_EQ(TickedItems(menus[0]), std::vector<int32_t>{2});
  ASSERT_EQ(menus[0].tree.items.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Either bit counts as off, so the check does not depend on which of the two the menu code
    // sets.
    const uint32_t off = menus[0].tree.items[i].item.state & (plat::kMenuStateGrayed | plat::kMenuStateDisabled);
    EXPECT_EQ(off != 0, i == 1) << i;
  }
}

class ToolTipTest : public ControlBaseTest {
 protected:
  void SetUp() override {
    ControlBaseTest::SetUp();
    widget_ = AddWidget({100, 100, 200, 140}, 77);
    label_ = AddWidget({5, 5, 50, 20}, kLabelChildId, widget_);
    ASSERT_EQ(control_.Attach(widget_, &target_, 0, 0, -1), kResultSuccess);
    // CountingControl's Create installs no handlers, so the heartbeat is connected here; the first
    // argument comes back to the handler as the control.
    widget_->SetHeartbeatHandler(&CTN2Control::ToolTipHeartbeat, &control_);
    control_.SetToolTipText(vCString(u"Paints"));
  }
  // Rests the pointer on the control, one tick every 100 ms, moving it by
  // `step` pixels each tick; the number of tips shown.
  size_t Hover(int32_t ticks, int32_t step, Point from = {120, 120}) {
    for (int32_t i = 0; i < ticks; ++i) {
      // Alternates between the start and start plus step, so a step of 0 is a pointer at rest.
      MovePointer({from.x + (i % 2) * step, from.y});
      Tick(100);
    }
    // The total of text tips since the test began, not those of this call; tips shown by command
    // id are counted in command_tips instead. From a fresh hover 7 ticks are the fewest that show
    // a tip: the first names the control, the sixth reaches 500 ms, and the seventh reaches 600 ms
    // and passes the delay.
    return ui_.tips.size();
  }

  CCoWidget* widget_ = nullptr;
  CCoWidget* label_ = nullptr;
  CountingControl control_;
};

TEST_F(ToolTipTest, ShowsOnceThePointerRestsLongerThanTheDelay) {
  MovePointer({120, 120});
  Tick();  // the control becomes the hovered one; the delay starts
  Tick(500);
  EXPECT_TRUE(ui_.tips.empty()) << "500 ms is not longer than the delay";
  Tick(1);
  ASSERT_EQ(ui_.tips, std::vector<std::u16string>{u"Paints"});
  EXPECT_EQ(CTN2Control::GetShownToolTipControl(), &control_);
  Tick(1000);
  EXPECT_EQ(ui_.tips.size(), 1u) << "not again for the same control";

  // Once the tip has closed it shows again after another rest; a press hides it.
  EXPECT_EQ(ui_.HideToolTip(0), kResultSuccess);
  EXPECT_EQ(CTN2Control::GetShownToolTipControl(), nullptr);
  EXPECT_EQ(CTN2Control::GetLastHoveredControl(), nullptr);
  // One tip from before the close and one from this new rest.
  EXPECT_EQ(Hover(7, 0), 2u);

  // A command's tip goes by its string id.
  CTN2Control::ForgetToolTipControls();
  // This also drops the text "Paints", so the next tip can only come from the id.
  control_.SetCommand(0xB2DFA101u, 0);
  Hover(7, 0);
  EXPECT_EQ(ui_.command_tips, std::vector<CommandId>{0xB2DFA101u});
}

TEST_F(ToolTipTest, APointerThatKeepsMovingShowsNothing) {
  EXPECT_EQ(Hover(30, 5), 0u) << "5 pixels a tick";
  CTN2Control::ForgetToolTipControls();
  EXPECT_EQ(Hover(30, 4), 1u) << "4 pixels still rest";
  // Over the label inside the control counts as over the control.
  CTN2Control::ForgetToolTipControls();
  // The label covers x 105 to 150 and y 105 to 120 on the root, so this point lies on the child.
  // The 2 includes the tip of the previous hover.
  EXPECT_EQ(Hover(7, 0, {110, 110}), 2u);
}

TEST_F(ToolTipTest, NoTipWithoutTextOrWhileTrackedOrElsewhere) {
  EXPECT_EQ(Hover(7, 0, {300, 250}), 0u) << "the pointer is not over the control";
  root_->PushModal(widget_);
  EXPECT_EQ(Hover(7, 0), 0u) << "the control is being tracked";
  root_->PopModal();
  // Tracked was pressed: the pointer leaves before the control names itself again.
  EXPECT_EQ(Hover(1, 0, {300, 250}), 0u);
  control_.SetToolTipText(vCString());
  EXPECT_EQ(Hover(7, 0), 0u);
  control_.SetToolTipId(static_cast<int32_t>(0xB2DFA102u));
  // No text tip is added; the tip set by id is seen in the next check.
  EXPECT_EQ(Hover(7, 0), 0u);
  EXPECT_EQ(ui_.command_tips.size(), 1u);
}

TEST_F(ToolTipTest, APressedControlNamesItselfOnlyOnceThePointerHasLeftAndComeBack) {
  // Held: no tip however long the pointer rests.
  MovePointer({120, 120});
  app_.button_down = true;
  EXPECT_EQ(Hover(10, 0), 0u) << "while the button is held";
  app_.button_down = false;
  // A full second of rest after the release is still not enough, because the pointer has not left
  // the control.
  EXPECT_EQ(Hover(10, 0), 0u) << "over what the click has just done";
  // Tracked is pressed too.
  EXPECT_EQ(Hover(2, 0, {300, 250}), 0u);
  root_->PushModal(widget_);
  // The ticks must run while the widget is modal, as the tip check notices the tracking on a
  // heartbeat.
  Hover(2, 0);
  root_->PopModal();
  EXPECT_EQ(Hover(10, 0), 0u) << "over what the drag has just done";
  // Away (over nothing with a tip) and back: a rest shows it again.
  EXPECT_EQ(Hover(2, 0, {300, 250}), 0u);
  EXPECT_EQ(Hover(7, 0), 1u);
}

TEST_F(ToolTipTest, AControlDeepInsideALayoutChecksItsTipOnTheHeartbeat) {
  // A layout's containers pass no heartbeat of their own; the control that
  // takes one makes them pass it down.
  CCoWidget* holder = AddWidget({200, 150, 300, 250}, 78);
  CCoWidget* inner = AddWidget({0, 0, 100, 100}, 79, holder);
  // Both containers stop passing heartbeats before Attach, which has to turn them on again along
  // the whole chain of parents for the button to get its ticks.
  holder->ClearEventMask(kMaskHeartbeat);
  inner->ClearEventMask(kMaskHeartbeat);
  CCoWidget* button = AddWidget({10, 10, 60, 40}, 80, inner);
  CTN3PushButton push;
  push.SetToolTipText(vCString(u"Deep"));
  ASSERT_EQ(push.Attach(button, &target_, 0, 0, -1), kResultSuccess);
  // The button starts at 200 + 0 + 10 = 210 across and 150 + 0 + 10 = 160 down, so the pointer is
  // inside it and off the fixture's own control.
  EXPECT_EQ(Hover(7, 0, {220, 170}), 1u);
  EXPECT_EQ(ui_.tips.back(), u"Deep");
}

TEST_F(ControlBaseTest, TheStatePictureShowsOnlyFramesItHas) {
  CCoWidget* widget = AddWidget({10, 10, 60, 30}, 1);
  CMaskWidget* picture = AddWidget<CMaskWidget>({0, 0, 8, 8}, kStatePictureChildId, widget);
  vCImageList8* list = new vCImageList8(1);
  list->AddImage(new CImage8(8, 8));
  list->AddImage(new CImage8(8, 8));
  picture->SetImageList(list);
  CountingControl control;
  ASSERT_EQ(control.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  struct Row {
    int32_t index;
    int32_t shown;
  };
  // The rows run in order on one list: frame 1 is shown, 2 and -1 lie outside the two frames and
  // leave it as it is, then 0 changes it.
  for (const Row& row : {Row{1, 1}, Row{2, 1}, Row{-1, 1}, Row{0, 0}}) {
    EXPECT_EQ(control.SelectChildItem(row.index, 0), kResultSuccess);
    EXPECT_EQ(list->GetCurrentIndex(), row.shown) << row.index;
  }
  // A widget without a picture: nothing.
  CountingControl bare;
  ASSERT_EQ(bare.Attach(AddWidget({70, 10, 90, 30}, 2), &target_, 0, 0, -1), kResultSuccess);
  EXPECT_EQ(bare.SelectChildItem(0, 0), kResultSuccess);
}

TEST_F(ControlBaseTest, TheImageOverlayIsStretchedFromItsImage) {
  CCoWidget* widget = AddWidget({10, 10, 60, 30}, 1);
  EXPECT_EQ(AddImageOverlay(widget), kResultSuccess);  // no such resource: no overlay
  EXPECT_EQ(widget->GetChildCount(), 0);
  CImWidget* overlay = AddWidget<CImWidget>({0, 0, 20, 10}, 130048, widget);
  // Hidden first, so that a successful fill can be seen to show the overlay and a failed one to
  // leave it hidden.
  overlay->SetVisible(0, 0);
  EXPECT_EQ(FillImageOverlay(widget), kResultSuccess);  // no image: left out
  EXPECT_EQ(overlay->IsVisible(), 0);
  CImage* image = new CImage(4, 4);
  image->SetResourceId(130049);
  CImNav(image).Fill(0xFF336699u);
  ASSERT_EQ(AddToResourcePool(kResourcePoolImages, image), kResultSuccess);
  EXPECT_EQ(FillImageOverlay(widget), kResultSuccess);
  EXPECT_EQ(overlay->IsVisible(), 1);
  ASSERT_NE(overlay->GetImage(), nullptr);
  CImNav shown(overlay->GetImage());
  // The last pixel of the 20 by 10 overlay. The source is only 4 by 4, so the colour can be here
  // only after stretching.
  EXPECT_EQ(shown.GetRow(9)[19], 0xFF336699u);
}

TEST_F(ControlBaseTest, AResetWidgetOnlyTellsTheMainWindowOfAClickInside) {
  CCoWidget* widget = AddWidget({100, 100, 200, 140}, 1);
  CCoWidget* child = AddWidget({5, 5, 20, 20}, 2, widget);
  CountingControl control;
  ASSERT_EQ(control.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  // Gives the widget a heartbeat, so that the cleared mask bit below is the work of ResetWidget.
  widget->SetHeartbeatHandler(&CTN2Control::ToolTipHeartbeat, &control);
  EXPECT_EQ(control.ResetWidget(), kResultSuccess);
  EXPECT_EQ(child->IsActive(), 0);
  EXPECT_EQ(widget->GetOpacity(), 80u);
  EXPECT_EQ(control.IsReady(), 0);
  EXPECT_EQ(widget->GetEventMask() & kMaskHeartbeat, 0u);

  PressAt({150, 120}, 3, {300, 250});  // released outside
  EXPECT_TRUE(root_->sent.empty());
  // The press was followed for its three steps even though it did not count as a click.
  EXPECT_EQ(app_.pumps, 3);
  PressAt({150, 120}, 2);
  ASSERT_EQ(root_->sent.size(), 1u);
  EXPECT_EQ(root_->sent[0].message, control_msg::kPlainClicked);
  EXPECT_EQ(root_->sent[0].sender, &control);
  // After a reset the click goes to the root widget alone, and the control's own target hears
  // nothing.
  EXPECT_TRUE(target_.notes.empty());
  EXPECT_EQ(TopModalWidget(), nullptr) << "the capture ends with the press";
}

}  // namespace
