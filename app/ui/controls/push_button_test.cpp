/*
 * Drives a push button headlessly: the fixture builds a small widget tree, attaches a button to
 * it, and each test then moves a simulated pointer, presses or advances the time. Results are read
 * from four places: the notes the target recorded, the opacity and gradient of the highlight
 * effect, the label and picture widgets, and the commands that reached the UI manager. A test that
 * needs a second button resets the old one first, then deletes its widget, then builds anew, since
 * the fixture's raw pointers follow only the latest widget. Points in notes are relative to the
 * button's widget at (100, 100), while the points given to the pointer helpers are not.
 */
#include "app/ui/controls/push_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas_stroke_services.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/resource_pool.h"
#include "framework/core/stepped_value.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/rounded_rect_widget.h"
#include "platform/fonts.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace msg = control_msg;
using control_test::ControlTest;

constexpr uint32_t kLabelText = 9001;
constexpr uint32_t kLongLabelText = 9002;
// One number in two roles: the widget's id and a key of the string table. A button attached
// without arguments can therefore find the text "Own".
constexpr int32_t kButtonId = 4711;
constexpr CommandId kBrushCommand = 0xB2DFA100u;
// These ids go in through the same Attach argument as a label's string id. Neither has an entry in
// the string table, so only the picture changes.
constexpr int32_t kPictureList = 555;
constexpr int32_t kPictureImage = 556;

class PushButtonTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    BuildCoverageTables(1.0f);
    const std::u16string font = tintora_test::ProgramPath(std::string(TINTORA_FONTS_DIR) + "/liberation_sans_regular.ttf");
    // The label names this family, so it must be installed before any test measures text; the
    // point sizes and widths checked below depend on it.
    plat::HeadlessFonts::SetInstalled({{u"Liberation Sans", plat::kFontStyleRegular, font, 0}});
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {kLabelText, u"Paint"},
        {kLongLabelText, u"A label text far too long for the button"},
        {static_cast<uint32_t>(kButtonId), u"Own"}});
    // Command texts sit in the UI manager's own table, apart from the application strings above.
    ui_.SetStringTable(ui_test::NewStringTable({{kBrushCommand, u"Brush"}}));
  }
  void TearDown() override {
    // The button goes first, while the widget it is attached to still exists; the base class's
    // teardown comes after it.
    button_.reset();
    strings_.reset();
    ControlTest::TearDown();
    // The fonts go with their faces, before FreeType stops.
    app_.GetResourcePools().Clear();
    plat::HeadlessFonts::Reset();
    StopFreeType();
  }

  // A button widget of the resource layout's shape at (100, 100): a rounded
  // rectangle with the highlight (third list, entry 1) and a second-list
  // effect, a picture and, as its first child, a label 110 pixels wide.
  CRoRectWidget* MakeButtonWidget(uint32_t extra_mask = 0) {
    // The rectangle is left, top, right, bottom: 120 wide and 40 high. The picture test relies on
    // that 120, the click tests on the origin (100, 100).
    CRoRectWidget* widget = AddWidget<CRoRectWidget>({100, 100, 220, 140}, kButtonId);
    if (extra_mask != 0) widget->AddEventMask(extra_mask, 0);
    // The effects are kept as plain pointers for the checks and never deleted here. They may be
    // read only as long as the widget lives.
    highlight_ = new CWidgetEffectGradient();
    widget->SetEffect2(highlight_, 1, 0);
    second_ = new CWidgetEffectGradient();
    widget->SetEffect1(second_, 0, 0);
    picture_ = AddWidget<CMaskWidget>({90, 5, 110, 25}, kStatePictureChildId, widget);
    label_ = AddWidget<CTxWidget>({5, 5, 115, 35}, kLabelChildId, widget);
    // The label must keep its 110 pixels whatever its text, or a long text would widen the box
    // instead of bringing the point size down.
    label_->SetSizeToText(0);
    label_->SetFontName(vCString(u"Liberation Sans"), 0, 0);
    label_->SetText(vCString(u"Resource text"), 0, 0);
    return widget;
  }
  // Builds widget and button in one go and overwrites every fixture pointer. With a button already
  // there, the caller resets it and deletes its widget beforehand, as nothing here removes the old
  // widget from the tree.
  CTN3PushButton* MakeButton(int64_t label = kLabelText, uint32_t extra_mask = 0) {
    widget_ = MakeButtonWidget(extra_mask);
    button_ = std::make_unique<CTN3PushButton>();
    // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
    // function that returns a pointer.
    EXPECT_EQ(button_->Attach(widget_, &target_, label, 0, -1), kResultSuccess);
    return button_.get();
  }
  std::u16string LabelText() const {
    vCString text;
    label_->GetText(text);
    return text.c_str();
  }

  std::unique_ptr<ui_test::AppStrings> strings_;
  CRoRectWidget* widget_ = nullptr;
  CWidgetEffectGradient* highlight_ = nullptr;
  CWidgetEffectGradient* second_ = nullptr;
  CMaskWidget* picture_ = nullptr;
  CTxWidget* label_ = nullptr;
  std::unique_ptr<CTN3PushButton> button_;
};

TEST_F(PushButtonTest, CreateLabelsTheButtonAndFitsTheLabel) {
  CTN3PushButton* button = MakeButton();
  EXPECT_EQ(button->GetTypeCode(), kControlPushButton);
  EXPECT_EQ(LabelText(), u"Paint");
  // "Paint" is short enough to fit at the starting size, so the fit takes nothing off the 14
  // points.
  EXPECT_EQ(label_->GetPointSize(), 14.0f);
  EXPECT_EQ(button->GetHighlightEffect(), highlight_);
  ASSERT_NE(button->GetHighlightAnimation(), nullptr);
  EXPECT_EQ(highlight_->GetOpacity(), 0);
  EXPECT_EQ(button->IsWide(), 1);
  EXPECT_EQ(picture_->IsVisible(), 0) << "no picture of that id";

  // A text too wide even at 9 points stays at 9.
  button_.reset();
  root_->DeleteChild(widget_, 0);
  MakeButton(kLongLabelText);
  EXPECT_EQ(label_->GetPointSize(), 9.0f);
  // Shows that 9 points is a floor and not a fit: the text is still wider than its label at that
  // size.
  EXPECT_GT(label_->GetTextRenderer().MeasureWidth(vCString(LabelText().c_str())), label_->GetWidth());

  // A missing text leaves the resource's; no arguments take the widget's own id.
  button_.reset();
  root_->DeleteChild(widget_, 0);
  // 9999 has no entry in the string table.
  MakeButton(9999);
  EXPECT_EQ(LabelText(), u"Resource text");
  button_.reset();
  root_->DeleteChild(widget_, 0);
  MakeButton(0);
  EXPECT_EQ(LabelText(), u"Own");

  // SetLabel fits anew from 14 points.
  EXPECT_EQ(button_->SetLabel(vCString(u"Go"), 0), kResultSuccess);
  EXPECT_EQ(LabelText(), u"Go");
  EXPECT_EQ(label_->GetPointSize(), 14.0f);

  // The shape follows the widget, unless the button keeps its own style.
  widget_->SetSize(30, 60, 0);
  button_->Relayout(0);
  EXPECT_EQ(button_->IsWide(), 0);
  button_->SetAutoStyle(0);
  widget_->SetSize(90, 20, 0);
  button_->Relayout(0);
  EXPECT_EQ(button_->IsWide(), 0);
}

TEST_F(PushButtonTest, ThePictureComesFromAnImageListOrAnImage) {
  vCImageList8* list = new vCImageList8(1);
  list->SetResourceId(kPictureList);
  list->AddImage(new CImage8(12, 10));
  list->AddImage(new CImage8(12, 10));
  // The list must be in the pool before the button is made, as the picture is looked up by id
  // while attaching.
  ASSERT_EQ(AddToResourcePool(kResourcePoolLists, list), kResultSuccess);
  MakeButton(kPictureList);
  EXPECT_EQ(picture_->IsVisible(), 1);
  EXPECT_EQ(picture_->GetImageList(), list);
  EXPECT_EQ(picture_->GetImageIndex(), 0);
  // The picture widget was laid out 20 by 20 and takes the size of the list's images, 12 by 10.
  EXPECT_EQ(picture_->GetWidth(), 12);
  EXPECT_EQ(picture_->GetHeight(), 10);
  button_->SelectChildItem(1, 0);
  EXPECT_EQ(picture_->GetImageIndex(), 1);

  // An image wider than the button is fitted into it.
  CImage8* image = new CImage8(300, 16);
  image->SetResourceId(kPictureImage);
  ASSERT_EQ(AddToResourcePool(kResourcePoolImages, image), kResultSuccess);
  button_.reset();
  root_->DeleteChild(widget_, 0);
  MakeButton(kPictureImage);
  EXPECT_EQ(picture_->IsVisible(), 1);
  // 300 is cut to the button's 120 while the height stays 16. The fit is not proportional, which
  // would have given about 6.
  EXPECT_EQ(picture_->GetWidth(), 120);
  EXPECT_EQ(picture_->GetHeight(), 16);
  ASSERT_NE(picture_->GetImage(), nullptr);
  EXPECT_NE(picture_->GetImage(), image) << "a copy, the pooled image untouched";
}

TEST_F(PushButtonTest, HoveringLightsTheButtonAndTellsTheTargetOnceEachWay) {
  MakeButton();
  MovePointer({150, 110});  // over the label: part of the button
  // A heartbeat follows the move, since the hover is looked at there.
  Tick();
  EXPECT_EQ(target_.Messages(), std::vector<uint32_t>{msg::kPointerEntered});
  // Part of the way through the fade the opacity lies strictly between rest and the full 180. The
  // ten beats after it add 200 ms, 290 in all, by which time the fade has ended.
  Tick(90);
  EXPECT_GT(highlight_->GetOpacity(), 0);
  EXPECT_LT(highlight_->GetOpacity(), 180);
  for (int32_t i = 0; i < 10; ++i) Tick(20);
  EXPECT_EQ(highlight_->GetOpacity(), 180);
  // Twelve heartbeats have passed with the pointer over the button, and the target has still heard
  // of it once.
  EXPECT_EQ(target_.Count(msg::kPointerEntered), 1);

  MovePointer({300, 250});
  Tick();
  Tick(300);
  EXPECT_EQ(highlight_->GetOpacity(), 0);
  EXPECT_EQ(target_.Messages(), (std::vector<uint32_t>{msg::kPointerEntered, msg::kPointerLeft}));
  // One more beat at rest, to show that leaving isn't told a second time.
  Tick(300);
  EXPECT_EQ(target_.notes.size(), 2u);
}

TEST_F(PushButtonTest, AForcedHighlightIgnoresThePointerUntilReleased) {
  CTN3PushButton* button = MakeButton();
  button->ForceHighlight(1, 1, 0);
  EXPECT_EQ(button->GetHighlightState(), kHighlightForcedOn);
  // Full at once, with no heartbeat in between: this call doesn't fade.
  EXPECT_EQ(highlight_->GetOpacity(), 180);
  MovePointer({300, 250});
  Tick(100);
  EXPECT_EQ(highlight_->GetOpacity(), 180);
  EXPECT_TRUE(target_.notes.empty());
  button->ResetLook();
  EXPECT_EQ(button->GetHighlightState(), kHighlightFollowsHover);
  EXPECT_EQ(highlight_->GetOpacity(), 0);
  // The animation's target has to drop along with the opacity; otherwise the next heartbeat would
  // start fading the highlight in again.
  EXPECT_EQ(button->GetHighlightAnimation()->GetTarget(), 0.0f);
  Tick(100);
  EXPECT_TRUE(target_.notes.empty()) << "at rest already";
}

TEST_F(PushButtonTest, AnInactiveButtonIsDimmedAndNeverLights) {
  CTN3PushButton* button = MakeButton();
  ASSERT_EQ(button->IsActive(), 1);
  button->SetActive(0, 1, 0);
  EXPECT_EQ(button->IsActive(), 0);
  // About half of 255; the dimming is on the whole widget, not on the highlight.
  EXPECT_EQ(widget_->GetOpacity(), 128u);
  EXPECT_EQ(button->GetHighlightState(), kHighlightForcedOff);
  MovePointer({150, 120});
  // These beats add up to 250 ms, the same time that lights the active button fully at the end of
  // this test.
  Tick(50);
  Tick(200);
  EXPECT_EQ(highlight_->GetOpacity(), 0);
  EXPECT_TRUE(target_.notes.empty());
  EXPECT_EQ(PressAt({150, 120}), 0) << "an inactive widget takes no press";
  EXPECT_TRUE(target_.notes.empty());

  button->SetActive(1, 1, 0);
  EXPECT_EQ(widget_->GetOpacity(), 255u);
  MovePointer({150, 120});
  Tick();
  Tick(250);
  EXPECT_EQ(highlight_->GetOpacity(), 180);
  // Exactly one: the hover during the inactive time was neither told then nor made up for
  // afterwards.
  EXPECT_EQ(target_.Count(msg::kPointerEntered), 1);
}

TEST_F(PushButtonTest, ADullUIColourLightsGrey) {
  CTN3PushButton* button = MakeButton();
  struct Row {
    uint32_t colour;
    bool grey;
  };
  // The rows bracket two limits. For 0xFF5C0000 the lightness is 92 / 255 / 2 = 0.18, grey, and
  // for 0xFF700000 it is 112 / 255 / 2 = 0.22, kept. The last two do the same for saturation, at
  // 0.08 and 0.34.
  const Row rows[] = {
      {0xFFD3FF4Cu, false},  // the default
      {0xFF808080u, true},   // no saturation
      {0xFF5C0000u, true},   // lightness 0.18
      {0xFF700000u, false},  // lightness 0.22
      {0xFFA09090u, true},   // saturation 0.08
      {0xFFC08080u, false},  // saturation 0.34
  };
  for (const Row& row : rows) {
    button->SetUIColour(row.colour, 0);
    const uint32_t expected = row.grey ? 0xFFD0D0D0u : row.colour;
    EXPECT_EQ(highlight_->GetGradient().GetPoint(0).colour, expected) << std::hex << row.colour;
    EXPECT_EQ(highlight_->GetGradient().GetPoint(1).colour, expected) << std::hex << row.colour;
    EXPECT_EQ(highlight_->GetBlend(), row.grey ? 5 : 27) << std::hex << row.colour;
  }
  // The UI manager's announcement reaches it through the control protocol.
  uint32_t announced = 0xFF808080u;
  button->HandleMessage(msg::kUIColourChanged, nullptr, ParamLow(ParamFromPointer(&announced)),
                        ParamHigh(ParamFromPointer(&announced)), 1);
  EXPECT_EQ(highlight_->GetBlend(), 5);
}

TEST_F(PushButtonTest, TheShadeRecoloursTheButtonAndItsLabel) {
  CTN3PushButton* button = MakeButton();
  button->SetShade(1, 0);
  uint32_t fill = 0, border = 0, label = 0;
  widget_->GetColour(&fill);
  widget_->GetBorderColour(&border);
  label_->GetColour(&label);
  EXPECT_EQ(fill, 0xFF000000u);
  EXPECT_EQ(border, 0xFF202020u);
  EXPECT_EQ(second_->GetOpacity(), 80);
  EXPECT_EQ(label, 0xFFFFFFFFu);
  button->SetShade(0, 0);
  widget_->GetColour(&fill);
  widget_->GetBorderColour(&border);
  label_->GetColour(&label);
  EXPECT_EQ(fill, 0xFFFFFFFFu);
  EXPECT_EQ(border, 0xFF787878u);
  EXPECT_EQ(second_->GetOpacity(), 128);
  EXPECT_EQ(label, 0xFF000000u);
  // A button of its own style, or one that keeps its label's colour.
  button->SetRecolourLabel(0);
  button->SetShade(1, 0);
  label_->GetColour(&label);
  EXPECT_EQ(label, 0xFF000000u);
  button->SetAutoStyle(0);
  // The light shade would paint the fill white; it keeps the black of the earlier dark shade
  // because the automatic style is off.
  button->SetShade(0, 0);
  widget_->GetColour(&fill);
  EXPECT_EQ(fill, 0xFF000000u);
}

TEST_F(PushButtonTest, APaneHandsItsButtonsTheShadeAndTheUIColour) {
  // Only the widget comes from the fixture. The button reports to the pane and is handed to its
  // control list, so button_ stays empty.
  widget_ = MakeButtonWidget();
  CTN5Pane pane;
  auto* button = new CTN3PushButton();
  ASSERT_EQ(button->Attach(widget_, &pane, kLabelText, 0, -1), kResultSuccess);
  pane.controls.Add(button);
  pane.SetShade(1, 0);
  EXPECT_EQ(button->GetShade(), 1);
  uint32_t fill = 0;
  widget_->GetColour(&fill);
  EXPECT_EQ(fill, 0xFF000000u);
  const uint32_t dull = 0xFF808080u;
  pane.SyncToUIState(&dull, 0);
  EXPECT_EQ(highlight_->GetBlend(), 5);
}

TEST_F(PushButtonTest, AClickIsAReleaseOverTheButton) {
  MakeButton();
  // The arguments are the press point, the number of message pumps the button stays down for, and
  // the release point. The release at (130, 125) is still inside and becomes (30, 25) in the note.
  EXPECT_EQ(PressAt({120, 115}, 3, {130, 125}), 1);
  ASSERT_EQ(target_.Messages(), (std::vector<uint32_t>{msg::kPressed, msg::kClicked}));
  EXPECT_EQ(target_.notes[0].point, (Point{20, 15}));
  EXPECT_EQ(target_.notes[1].point, (Point{30, 25}));
  EXPECT_EQ(target_.notes[1].sender, button_.get());
  EXPECT_EQ(app_.pumps, 3);
  EXPECT_EQ(GetLastControlCommandTime(), plat::MillisecondClock());
  // Tracking the press leaves nothing behind on the modal stack.
  EXPECT_EQ(TopModalWidget(), nullptr);

  // Released outside: no click, no stamp.
  target_.notes.clear();
  // Zeroed so that a stamp left by the first click can't be taken for a new one.
  SetLastControlCommandTime(0);
  PressAt({120, 115}, 3, {300, 250});
  EXPECT_EQ(target_.Messages(), std::vector<uint32_t>{msg::kPressed});
  EXPECT_EQ(GetLastControlCommandTime(), 0u);

  // A press taken after the button came up is judged where it came up, not
  // where the pointer has gone since.
  struct Late {
    Point pointer_now;
    Point up_at;
    std::vector<uint32_t> told;
  };
  // Each row puts one of the two points inside and the other outside, so judging by the wrong one
  // flips the result. In the first, the button came up at (125, 118), which gives a click at (25,
  // 18).
  const Late lates[] = {
      {{300, 250}, {125, 118}, {msg::kPressed, msg::kClicked}},
      {{125, 118}, {300, 250}, {msg::kPressed}},
  };
  for (const Late& late : lates) {
    SCOPED_TRACE(late.up_at.x);
    target_.notes.clear();
    LatePressAt({120, 115}, late.pointer_now, late.up_at);
    ASSERT_EQ(target_.Messages(), late.told);
    if (late.told.size() > 1) {
      EXPECT_EQ(target_.notes[1].point, (Point{25, 18}));
    }
  }

  // A target that takes the press: nothing tracked, nothing clicked.
  target_.notes.clear();
  // The target now answers the press as handled, which ends the matter before any message is
  // pumped.
  target_.answer_to = msg::kPressed;
  app_.pumps = 0;
  PressAt({120, 115});
  EXPECT_EQ(target_.Messages(), std::vector<uint32_t>{msg::kPressed});
  EXPECT_EQ(app_.pumps, 0);

  // A press on a button already being tracked is ignored.
  target_.notes.clear();
  // Putting the widget on the modal stack by hand stands for a press still in progress. Even
  // kPressed is withheld then.
  root_->PushModal(widget_);
  PressAt({120, 115});
  root_->PopModal();
  EXPECT_TRUE(target_.notes.empty());
}

TEST_F(PushButtonTest, AButtonWithACommandRunsItInsteadOfClicking) {
  MakeButton(0);
  // Attaching without arguments gave the label "Own"; it must be emptied, because only an empty
  // label takes over the command's text.
  label_->SetText(vCString(), 0, 0);
  button_->SetCommand(kBrushCommand, 0);
  EXPECT_EQ(LabelText(), u"Brush") << "an empty label takes the command's text";
  EXPECT_EQ(button_->GetToolTipId(), static_cast<int32_t>(kBrushCommand));
  PressAt({120, 115});
  EXPECT_EQ(ui_.commands, std::vector<CommandId>{kBrushCommand});
  // The press is still told, but the command takes the place of kClicked.
  EXPECT_EQ(target_.Messages(), std::vector<uint32_t>{msg::kPressed});
  EXPECT_EQ(GetLastControlCommandTime(), plat::MillisecondClock());
  PressAt({120, 115}, 2, {300, 250});
  EXPECT_EQ(ui_.commands.size(), 1u) << "released outside";

  // A label with a text keeps it.
  button_->SetLabel(vCString(u"Mine"), 0);
  button_->SetCommand(kBrushCommand, 0);
  EXPECT_EQ(LabelText(), u"Mine");
}

TEST_F(PushButtonTest, TwoPressesWithin500MillisecondsAreADoubleClick) {
  MakeButton();
  // The heartbeats below also light the button: only the presses count here.
  auto presses = [this] {
    std::vector<control_test::Note> out;
    for (const control_test::Note& note : target_.notes) {
      if (note.message != msg::kPointerEntered && note.message != msg::kPointerLeft) out.push_back(note);
    }
    return out;
  };
  auto messages = [&presses] {
    std::vector<uint32_t> out;
    for (const control_test::Note& note : presses()) out.push_back(note.message);
    return out;
  };
  button_->SetDoubleClickMode(1);
  PressAt({120, 115});
  EXPECT_EQ(app_.pumps, 0) << "presses are not tracked in double-click mode";
  Tick(300);
  PressAt({125, 118});
  // Two long waits after the pair: neither press may turn up later as a single click.
  Tick(600);
  Tick(600);
  EXPECT_EQ(messages(), (std::vector<uint32_t>{msg::kPressed, msg::kPressed, msg::kDoubleClicked}));
  // The double click carries the point of the second press: (125, 118) less (100, 100).
  EXPECT_EQ(presses()[2].point, (Point{25, 18}));

  // A single press is a click once 500 ms have passed, with the first point.
  target_.notes.clear();
  SetLastControlCommandTime(0);
  PressAt({110, 112});
  // The limit is exclusive: at exactly 500 ms the press still waits for a partner, and at 501 it
  // becomes a click.
  Tick(500);
  EXPECT_EQ(target_.Count(msg::kClicked), 0);
  Tick(1);
  ASSERT_EQ(messages(), (std::vector<uint32_t>{msg::kPressed, msg::kClicked}));
  EXPECT_EQ(presses()[1].point, (Point{10, 12}));
  EXPECT_NE(GetLastControlCommandTime(), 0u);
  Tick(600);
  EXPECT_EQ(target_.Count(msg::kClicked), 1);

  // A button without a highlight still reports the single press.
  CRoRectWidget* plain = AddWidget<CRoRectWidget>({10, 200, 60, 230}, 2);
  CTN3PushButton unlit;
  ASSERT_EQ(unlit.Attach(plain, &target_, 0, 0, -1), kResultSuccess);
  unlit.SetDoubleClickMode(1);
  target_.notes.clear();
  PressAt({20, 210});
  Tick(501);
  EXPECT_EQ(target_.Count(msg::kClicked), 1);

  // A second press too late starts a new pair.
  target_.notes.clear();
  PressAt({110, 112});
  // The clock moves without a heartbeat, so the first press has expired but hasn't been reported
  // when the second arrives. The second replaces it: one click follows, at (11, 13), and the first
  // press never becomes one.
  plat::ManualClock::Advance(600);  // no heartbeat meanwhile
  PressAt({111, 113});
  EXPECT_EQ(target_.Count(msg::kDoubleClicked), 0);
  EXPECT_TRUE(button_->IsFirstPressPending());
  Tick(501);
  ASSERT_EQ(target_.Count(msg::kClicked), 1);
  EXPECT_EQ(presses().back().point, (Point{11, 13}));
}

TEST_F(PushButtonTest, ARightClickIsReportedOnlyWhenTheWidgetTakesTheRightButton) {
  // The extra mask lets the widget take the right button; the last part of this test leaves it out
  // and hears nothing.
  MakeButton(kLabelText, kMaskRight);
  button_->SetCommand(kBrushCommand, 0);
  RightPressAt({130, 120});
  EXPECT_EQ(target_.Messages(), (std::vector<uint32_t>{msg::kRightPressed, msg::kRightClicked}));
  EXPECT_EQ(target_.notes[0].point, (Point{30, 20}));
  EXPECT_EQ(ui_.popups_dismissed, 1);
  EXPECT_EQ(app_.ticks, 1);
  EXPECT_TRUE(ui_.commands.empty()) << "a right click never runs the command";

  // Taken after the button came up, where it came up.
  target_.notes.clear();
  // The final argument selects the right button. The release counts at (135, 122), although the
  // pointer has since moved outside.
  LatePressAt({130, 120}, {300, 250}, {135, 122}, true);
  EXPECT_EQ(target_.Messages(), (std::vector<uint32_t>{msg::kRightPressed, msg::kRightClicked}));
  EXPECT_EQ(target_.notes[1].point, (Point{35, 22}));

  target_.notes.clear();
  target_.answer_to = msg::kRightPressed;
  // Set back to zero, as the right clicks above may have pumped messages.
  app_.pumps = 0;
  RightPressAt({130, 120});
  EXPECT_EQ(target_.Messages(), std::vector<uint32_t>{msg::kRightPressed});
  EXPECT_EQ(app_.pumps, 0);

  // A widget whose resource leaves the right button out.
  button_.reset();
  root_->DeleteChild(widget_, 0);
  target_.notes.clear();
  MakeButton();
  RightPressAt({130, 120});
  EXPECT_TRUE(target_.notes.empty());
}

}  // namespace
