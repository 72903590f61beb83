/*
 * Drives CTN4Slider through simulated presses, keys and messages, and checks what it shows and
 * what it tells its owner. A slider holds a position from 0 to 1; its value is that position
 * mapped onto the range, and the value box shows the value with a suffix. MakeSlider attaches a
 * control to a fresh layout with target_ as owner, so target_.notes and target_.Values hold what
 * was reported. Positions set by message are expected to stay silent, while presses and typed
 * values notify. The expected numbers rest on the layout's geometry: a 120 pixel track, a 10 pixel
 * thumb and so 110 pixels of travel.
 */
#include "app/ui/controls/slider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas_stroke_services.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/rounded_rect_widget.h"
#include "platform/input_state.h"

namespace {

namespace msg = control_msg;
using control_test::ResourceControlTest;
using control_test::TextOf;

// Also the key of the "Opacity:" string in SetUp, which a slider without its own label shows.
constexpr int32_t kSliderId = 150320;
// The string under this id has three parts between bars; the value box is expected to show the
// last one, " px".
constexpr uint32_t kPixelsSuffix = 9100;

// Keeps the created controls and the string table alive for one test; the widgets, the target and
// the input helpers come from the base fixture.
class SliderTest : public ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {static_cast<uint32_t>(kSliderId), u"Opacity:"},
        {CTN4Slider::kPercentSuffixString, u"%"},
        {kPixelsSuffix, u"Pixels|pixels| px"}});
  }
  // The controls go first, while the strings and the base fixture they were attached under still
  // exist.
  void TearDown() override {
    sliders_.clear();
    strings_.reset();
    ResourceControlTest::TearDown();
  }
  // The standard slider at (20, y): its click area spans x 104 to 224, the
  // track's travel is 0 to 110 there (the thumb is 10 wide), the value box
  // and its trigger x 230 to 280.
  CTN4Slider* MakeSlider(const CTN4SliderCreator* creator = nullptr, int32_t y = 100) {
    // widget_ follows the newest slider, so after a second MakeSlider the lookups through widget_
    // no longer reach the first one.
    widget_ = AddLayout(u"Slider", {20, y});
    EXPECT_NE(widget_, nullptr);
    sliders_.push_back(std::make_unique<CTN4Slider>());
    // The creation record travels as an integer holding its address; with none given the argument
    // is 0 and the slider uses its defaults.
    EXPECT_EQ(sliders_.back()->Attach(widget_, &target_, reinterpret_cast<int64_t>(creator), 0, -1), kResultSuccess);
    return sliders_.back().get();
  }
  static CTxEdWidget* Entry(CTN4Slider* slider) { return slider->GetValueBox()->GetEntry(); }
  // The coloured level is the effect at index 1 on the track widget, not a widget of its own.
  static CWidgetEffectBase* Level(CTN4Slider* slider) {
    return slider->GetWidget()->FindById(CTN4Slider::kTrackId)->GetEffect2(1);
  }
  // The parts of the track the level leaves bare, in the track's own coordinates. The filled part
  // is whatever these rectangles do not cover.
  static std::vector<Rect> Excluded(CTN4Slider* slider) {
    std::vector<Rect> out;
    const CRegion& region = Level(slider)->GetExcluded();
    for (int32_t i = 0; i < region.GetCount(); ++i) out.push_back(region.GetRect(i));
    return out;
  }
  // Sends the position as an owner would: the message carries the address of a float, split into
  // two 32-bit halves. The address is that of the local parameter, so it is good only during the
  // call.
  static void SetPosition(CTN4Slider* slider, float position) {
    const int64_t param = ParamFromPointer(&position);
    slider->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 1);
  }
  // The thumb's left edge measured from the start of the travel, 0 to 110. Add 104 for the x to
  // press at.
  int32_t ThumbX(CTN4Slider* slider) const {
    return slider->GetWidget()->FindById(CTN4Slider::kThumbId)->GetFrame().left;
  }

  std::unique_ptr<ui_test::AppStrings> strings_;
  CWidget* widget_ = nullptr;
  std::vector<std::unique_ptr<CTN4Slider>> sliders_;
};

// Covers both directions of the mapping and the text made from it. With the percent flag the value
// is the position's share of the range times 100, so 0.334 of 0 to 1 reads 33.4.
TEST_F(SliderTest, TheRangeIsPutInOrderAndTheValueBoxShowsTheMappedValue) {
  struct Row {
    float minimum, maximum;
    int32_t percent, whole;
    float position;
    float low, high, value;
    const char16_t* shown;
  };
  // The percent rows show "%" although the creator names the pixels suffix. The whole flag rounds
  // the text but not the value: 33.6 stays 33.6 and shows "34%". In the last row, -50 + 0.75 * 100
  // gives 25.
  const Row rows[] = {
      {0.0f, 1.0f, 1, 1, 0.334f, 0.0f, 1.0f, 33.4f, u"33%"},
      {0.0f, 1.0f, 1, 1, 0.336f, 0.0f, 1.0f, 33.6f, u"34%"},
      {0.0f, 1.0f, 1, 0, 0.334f, 0.0f, 1.0f, 33.4f, u"33.4%"},
      {10.0f, 0.0f, 0, 1, 0.25f, 0.0f, 10.0f, 2.5f, u"3 px"},  // swapped; halves round away from zero
      {5.0f, 5.0f, 0, 0, 0.5f, 0.0f, 1.0f, 0.5f, u"0.5 px"},   // no range: 0 to 1
      {-50.0f, 50.0f, 0, 1, 0.75f, -50.0f, 50.0f, 25.0f, u"25 px"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(vCString(row.shown).ToNarrow()));
    CTN4SliderCreator creator(kPixelsSuffix, row.percent, row.whole, row.minimum, row.maximum);
    CTN4Slider* slider = MakeSlider(&creator);
    // The record kept by the slider is the one checked, since the ordering of the ends happens
    // there and not in the local creator.
    EXPECT_EQ(slider->GetCreator()->minimum, row.low);
    EXPECT_EQ(slider->GetCreator()->maximum, row.high);
    SetPosition(slider, row.position);
    EXPECT_FLOAT_EQ(slider->GetValue(), row.value);
    EXPECT_NEAR(slider->ValueToPosition(row.value), row.position, 1e-6f);
    EXPECT_EQ(TextOf(Entry(slider)), row.shown);
  }
  // Out of the range, a value clamps to its end.
  CTN4Slider* slider = sliders_.front().get();
  // The first row's slider counts in percent, so its values run from 0 to 100 and 250 lies beyond
  // the end.
  EXPECT_EQ(slider->ValueToPosition(250.0f), 1.0f);
  EXPECT_EQ(slider->ValueToPosition(-5.0f), 0.0f);
  EXPECT_TRUE(target_.notes.empty()) << "setting the position tells nobody";
}

TEST_F(SliderTest, TheLabelAndTheSuffixComeFromTheDescriptionOrTheStrings) {
  CTN4Slider* slider = MakeSlider();
  EXPECT_EQ(slider->GetTypeCode(), kControlSlider);
  vCString label;
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN4Slider::kLabelId))->GetText(label);
  EXPECT_EQ(label, vCString(u"Opacity")) << "the colon goes";
  EXPECT_EQ(slider->GetSuffix(), vCString(u"%"));

  // The label and suffix set in the record win over the strings; the suffix id of -1 names no
  // string.
  CTN4SliderCreator own(-1, 0, 1, 0.0f, 100.0f);
  own.label = vCString(u"Grain");
  own.suffix = vCString(u"_");
  slider = MakeSlider(&own, 140);
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN4Slider::kLabelId))->GetText(label);
  EXPECT_EQ(label, vCString(u"Grain"));
  EXPECT_TRUE(slider->GetSuffix().IsEmpty()) << "_ stands for no suffix";
  own.suffix = vCString(u" deg");
  slider = MakeSlider(&own, 180);
  EXPECT_EQ(slider->GetSuffix(), vCString(u" deg"));

  // A suffix string that is missing gives none.
  CTN4SliderCreator missing(9999, 0, 1, 0.0f, 1.0f);
  slider = MakeSlider(&missing, 220);
  EXPECT_TRUE(slider->GetSuffix().IsEmpty());
}

// A live slider sends kValueChanged while the button is still down, and IsDragging is 1 inside
// that notice so the owner can tell it from a final value.
TEST_F(SliderTest, ALiveSliderReportsEveryDragStep) {
  CTN4Slider* slider = MakeSlider();
  EXPECT_EQ(slider->GetTrackStart(), 0);
  EXPECT_EQ(slider->GetTrackEnd(), 110);
  std::vector<int32_t> dragging;
  // The flag is sampled inside the notification, because it is back to 0 by the time PressAt
  // returns.
  target_.on_message = [&](uint32_t) { dragging.push_back(slider->IsDragging()); };
  // Pressed 5 pixels into the thumb, dragged to x 60 of the click area.
  PressAt({109, 112}, 3, {164, 112});
  // The grip offset is kept: x 60 less the 5 pixels into the thumb puts its left edge at 55, and
  // 55 / 110 is 0.5. One value is expected, so polls without movement add none.
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{0.5f});
  EXPECT_EQ(dragging, std::vector<int32_t>{1}) << "the owner takes a drag step as not final";
  EXPECT_EQ(slider->IsDragging(), 0);
  EXPECT_EQ(ThumbX(slider), 55);
  EXPECT_EQ(TextOf(Entry(slider)), u"50%");
  EXPECT_EQ(TopModalWidget(), nullptr);

  // Past the end the thumb stops at it.
  target_.notes.clear();
  // The thumb now stands at 55, so x 164 again grips it 5 pixels in. The pointer would carry it to
  // 291, which is cut to 110.
  PressAt({164, 112}, 3, {400, 112});
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{1.0f});
  EXPECT_EQ(ThumbX(slider), 110);
}

// With live off, the drag itself sends kDragStep and the value follows once, at the release.
TEST_F(SliderTest, ASliderThatIsNotLiveReportsOnceAtTheRelease) {
  CTN4SliderCreator creator(-1, 1, 1, 0.0f, 1.0f);
  creator.live = 0;
  CTN4Slider* slider = MakeSlider(&creator);
  EXPECT_EQ(slider->IsLive(), 0);
  app_.hook = nullptr;
  // x 137 is 33 in the click area; less the 5 pixel grip that leaves 28 of 110, about 0.2545.
  PressAt({109, 112}, 4, {137, 112});  // to x 33: 28 / 110
  EXPECT_EQ(target_.Messages(), (std::vector<uint32_t>{msg::kDragStep, msg::kValueChanged}));
  EXPECT_FLOAT_EQ(target_.Values(msg::kValueChanged)[0], 28.0f / 110.0f);

  // A drag that ends where it began reports nothing final.
  target_.notes.clear();
  // The thumb's current place in press coordinates, so the next press grips it 5 pixels in, as
  // before.
  const int32_t thumb = 104 + ThumbX(slider);
  PressAt({thumb + 5, 112}, 3, {thumb + 5, 112});
  EXPECT_TRUE(target_.notes.empty());
}

// The release point decides the result, not where the pointer is when the press gets handled.
// Using the pointer's x of 400 would give 1.0 instead of 28 / 110.
TEST_F(SliderTest, AThumbPressTakenLateEndsWhereTheButtonCameUp) {
  CTN4SliderCreator creator(-1, 1, 1, 0.0f, 1.0f);
  creator.live = 0;
  MakeSlider(&creator);
  app_.hook = nullptr;
  // The program takes the press once the button is already up at x 33 of
  // the click area, the pointer gone on past the track.
  plat::SetLastReleasePointForTesting(137, 112);
  LatePressAt({109, 112}, {400, 112}, {137, 112});
  // The release point is shared input state. It is reset before the ASSERT, which could leave the
  // test early and let the point leak into later tests.
  plat::ResetInputStateForTesting();
  ASSERT_EQ(target_.Values(msg::kValueChanged).size(), 1u);
  EXPECT_FLOAT_EQ(target_.Values(msg::kValueChanged)[0], 28.0f / 110.0f);
}

TEST_F(SliderTest, APressOnTheTrackPutsTheThumbUnderThePointer) {
  CTN4Slider* slider = MakeSlider();
  // Starts at -1, a count the service would not give, so a notice that never came fails the check
  // below.
  int32_t holds = -1;
  target_.on_message = [&](uint32_t) { holds = GetPenServiceHoldCount(); };
  // The thumb is centred on the pointer: 60 less half its width is 55, hence 0.5. The press is at
  // y 118, below the y 112 used to grip the thumb.
  PressAt({164, 118}, 1);  // x 60 of the click area: the thumb's centre there
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{0.5f});
  EXPECT_EQ(ThumbX(slider), 55);
  EXPECT_EQ(holds, 1) << "the system's pen gestures stay off while the track is held";
  EXPECT_EQ(GetPenServiceHoldCount(), 0);
  // Near the start the thumb cannot go further than the track.
  PressAt({105, 118}, 1);
  EXPECT_EQ(target_.Values(msg::kValueChanged).back(), 0.0f);
}

// With start and end equal there is no distance to divide by, so neither a thumb drag nor a track
// press may change the position or notify.
TEST_F(SliderTest, ATrackWithoutTravelLeavesTheValueWhereItIs) {
  CTN4Slider* slider = MakeSlider();
  SetPosition(slider, 0.5f);
  // The track no wider than the thumb: start and end meet.
  widget_->FindById(CTN4Slider::kTrackId)->SetWidth(10, 0);
  // The track's start and end are worked out in the layout pass, so it runs before they are
  // compared.
  slider->Relayout(0);
  ASSERT_EQ(slider->GetTrackStart(), slider->GetTrackEnd());
  // One press at the thumb's height and one at the track's, as the two are handled in different
  // ways.
  PressAt({109, 112}, 3, {150, 112});
  PressAt({106, 118}, 3, {180, 118});
  EXPECT_EQ(slider->GetPosition(), 0.5f);
  EXPECT_TRUE(target_.notes.empty());
}

TEST_F(SliderTest, TheLevelFillsFromTheStartOrFromTheMiddle) {
  CTN4Slider* slider = MakeSlider();
  SetPosition(slider, 0.25f);
  // The level is measured on the full 120 pixel track and not on the 110 of travel: 0.25 * 120
  // leaves 30 to 120 bare.
  EXPECT_EQ(Excluded(slider), (std::vector<Rect>{{30, 0, 120, 8}}));
  EXPECT_EQ(widget_->FindById(CTN4Slider::kCentreMarkId)->IsVisible(), 0);

  CTN4SliderCreator centred(-1, 1, 1, 0.0f, 1.0f);
  centred.centred = 1;
  slider = MakeSlider(&centred, 140);
  EXPECT_EQ(widget_->FindById(CTN4Slider::kCentreMarkId)->IsVisible(), 1);
  struct Row {
    float position;
    std::vector<Rect> excluded;
  };
  // A centred level runs between the middle, 60, and the position. At 0.75 it covers 60 to 90, at
  // 0.25 it covers 30 to 60, and at 0.5 the two bare parts meet.
  const Row rows[] = {
      {0.75f, {{0, 0, 60, 8}, {90, 0, 120, 8}}},
      {0.25f, {{60, 0, 120, 8}, {0, 0, 30, 8}}},
      {0.5f, {{60, 0, 120, 8}, {0, 0, 60, 8}}},  // no level at all
  };
  for (const Row& row : rows) {
    SetPosition(slider, row.position);
    // Both sets go through a CRegion, so the comparison does not depend on the order in which the
    // rectangles were added.
    CRegion expected;
    for (const Rect& r : row.excluded) expected.AddRect(r);
    CRegion got;
    for (const Rect& r : Excluded(slider)) got.AddRect(r);
    EXPECT_EQ(got.GetBounds(), expected.GetBounds()) << row.position;
    EXPECT_EQ(got.GetCount(), expected.GetCount()) << row.position;
  }
}

// While typing, the entry is the top modal widget. Enter and a press outside commit and notify;
// Escape restores the shown text and sends nothing.
TEST_F(SliderTest, ATypedValueIsCommittedWithEnterAndDroppedWithEscape) {
  CTN4Slider* slider = MakeSlider();
  SetPosition(slider, 0.5f);
  PressAt({240, 110}, 1);  // the trigger over the value box
  EXPECT_EQ(TextOf(Entry(slider)), u"50") << "the bare number is edited";
  EXPECT_EQ(TopModalWidget(), Entry(slider));
  // The typed digits replace the "50" instead of joining it, which is why the result is 25 and not
  // a clamped larger number.
  Type(u"25");
  Key(13);
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{0.25f});
  EXPECT_EQ(TextOf(Entry(slider)), u"25%");
  EXPECT_EQ(TopModalWidget(), nullptr);
  EXPECT_EQ(RootBackdropOf(widget_)->GetFocusWidget(), nullptr);

  PressAt({240, 110}, 1);
  Type(u"90");
  Key(27);
  EXPECT_EQ(TextOf(Entry(slider)), u"25%");
  EXPECT_EQ(slider->GetPosition(), 0.25f);
  // Still the one notice from the Enter above, so Escape added none.
  EXPECT_EQ(target_.Count(msg::kValueChanged), 1);
  EXPECT_EQ(TopModalWidget(), nullptr);

  // Beyond the range it clamps; an empty text commits the minimum; a press
  // outside commits too.
  struct Row {
    const char16_t* typed;
    float position;
  };
  // The range is 0 to 100 here. 75.5 keeps its fraction and gives 0.755, while "nan" is treated
  // like an empty text and gives the minimum instead of spreading into the position.
  for (const Row& row : {Row{u"250", 1.0f}, Row{u"", 0.0f}, Row{u"75.5", 0.755f}, Row{u"nan", 0.0f}}) {
    PressAt({240, 110}, 1);
    // Backspace clears the old number first; without it the row with the empty text would commit
    // the number already there.
    Key(8);
    Type(row.typed);
    PressAt({300, 280}, 1);
    EXPECT_NEAR(target_.Values(msg::kValueChanged).back(), row.position, 1e-6f) << vCString(row.typed).ToNarrow();
    EXPECT_EQ(TopModalWidget(), nullptr);
  }

  // The typed-value message does the same.
  CTN4SliderCreator range(-1, 0, 1, 10.0f, 20.0f);
  slider = MakeSlider(&range, 140);
  const vCString typed(u"12.5");
  const int64_t param = ParamFromPointer(&typed);
  slider->HandleMessage(ui_msg::kStringAnswer, nullptr, ParamLow(param), ParamHigh(param), 1);
  // 12.5 in 10 to 20 is (12.5 - 10) / 10 = 0.25. The whole flag is set, yet the typed fraction
  // survives in the position.
  EXPECT_FLOAT_EQ(target_.Values(msg::kValueChanged).back(), 0.25f);
}

// Tab commits the value being typed and then opens the neighbour's entry, so each step yields one
// notice.
TEST_F(SliderTest, TabMovesTheTypingToTheNextSliderAndShiftTabBack) {
  CTN4Slider* first = MakeSlider(nullptr, 100);
  CTN4Slider* second = MakeSlider(nullptr, 140);
  // The two links are separate: Tab follows the next link of the first slider, Shift+Tab the
  // previous link of the second.
  first->SetNextSlider(second);
  second->SetPreviousSlider(first);
  PressAt({240, 110}, 1);
  Type(u"40");
  Key(9);
  EXPECT_FLOAT_EQ(first->GetPosition(), 0.4f);
  EXPECT_EQ(TopModalWidget(), Entry(second));
  EXPECT_EQ(TextOf(Entry(second)), u"0");
  Type(u"60");
  app_.shift = true;
  Key(9);
  app_.shift = false;
  EXPECT_FLOAT_EQ(second->GetPosition(), 0.6f);
  EXPECT_EQ(TopModalWidget(), Entry(first));
  EXPECT_EQ(TextOf(Entry(first)), u"40");
  // With no slider to go to, Tab only commits.
  first->SetNextSlider(nullptr);
  Type(u"10");
  Key(9);
  EXPECT_FLOAT_EQ(first->GetPosition(), 0.1f);
  EXPECT_EQ(TopModalWidget(), nullptr);
  // Both sliders report to the same target, so this list also proves the order of the commits and
  // that moving the focus sent nothing extra.
  EXPECT_EQ(target_.Values(msg::kValueChanged), (std::vector<float>{0.4f, 0.6f, 0.1f}));
}

TEST_F(SliderTest, AnInactiveSliderHidesItsThumbAndLevel) {
  CTN4Slider* slider = MakeSlider();
  // The whole control fades to half opacity, and the level and thumb disappear. A press on the
  // track then returns 0, meaning nobody took it.
  slider->SetActive(0, 1, 0);
  EXPECT_EQ(widget_->GetOpacity(), 128u);
  EXPECT_EQ(Level(slider)->GetOpacity(), 0);
  EXPECT_EQ(widget_->FindById(CTN4Slider::kThumbId)->IsVisible(), 0);
  EXPECT_EQ(PressAt({164, 118}, 1), 0);
  slider->SetActive(1, 1, 0);
  EXPECT_EQ(Level(slider)->GetOpacity(), 255);
  EXPECT_EQ(widget_->FindById(CTN4Slider::kThumbId)->IsVisible(), 1);
  EXPECT_TRUE(target_.notes.empty());

  // The level takes the UI colour, grey when it is dull.
  auto* level = dynamic_cast<CWidgetEffectGradient*>(Level(slider));
  ASSERT_NE(level, nullptr);
  // Equal red, green and blue make a colour dull, so the level gets the grey tint and its own
  // blend mode. The vivid colour below is used as it is.
  slider->SetUIColour(0xFF808080u, 0);
  EXPECT_EQ(level->GetGradient().GetPoint(0).colour, kGreyTint);
  EXPECT_EQ(level->GetBlend(), kGreyTintBlendMode);
  slider->SetUIColour(0xFFD3FF4Cu, 0);
  EXPECT_EQ(level->GetGradient().GetPoint(1).colour, 0xFFD3FF4Cu);
  EXPECT_EQ(level->GetBlend(), kColourTintBlendMode);

  // Shade 1 is the dark look; it has to reach the track, its border, the thumb, the label and the
  // nested value box.
  slider->SetShade(1, 0);
  uint32_t colour = 0;
  auto* track = dynamic_cast<CRoRectWidget*>(widget_->FindById(CTN4Slider::kTrackId));
  track->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF444444u);
  track->GetBorderColour(&colour);
  EXPECT_EQ(colour, 0xFF666666u);
  dynamic_cast<CRoRectWidget*>(widget_->FindById(CTN4Slider::kThumbId))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000000u);
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN4Slider::kLabelId))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(slider->GetValueBox()->GetShade(), 1);
}

}  // namespace
