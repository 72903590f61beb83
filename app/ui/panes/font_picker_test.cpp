/*
 * Runs the picker against four made-up font families, a fake backbone and a clock that moves only
 * when told to. The fixture's backbone plays the text tool: it names the current font when the
 * pane is shown and records the choice sent on OK. Most tests call Open and then drive the pane
 * through Key, Click or Dismiss, checking the selected font index or what was recorded. The last
 * two leave the pane alone and check the pixel rolling behind the preview's centring and the font
 * button's label.
 */
#include "app/ui/panes/font_picker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/tools/painting/text/text_tool.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/font_button.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text/font_list.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/message_hub.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/testing/temp_folder.h"

namespace {

// Written out here instead of being taken from CTN4FontPicker, so a changed value in the class
// makes the tests fail.
constexpr uint32_t kToolProperty = 0xFF001076u;
constexpr uint32_t kTextStyle = 0xFF0010F3u;
constexpr uint32_t kFontProperty = 0xB2D05E54u;

// The families the list offers, in its name order; every one is drawn with
// the interface's own face.
const std::vector<std::u16string> kFamilies = {u"Arial", u"Courier", u"Liberation Sans", u"Times"};

// Owns the font list, the fake tool's state and the picker. The list is installed for the whole
// program, so it has to be taken out again after each test.
class FontPickerTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    std::vector<plat::HeadlessFontRecord> records;
    const std::u16string face = tintora_test::ProgramPath(std::string(TINTORA_FONTS_DIR) + "/liberation_sans_regular.ttf");
    for (const std::u16string& family : kFamilies) {
      plat::HeadlessFontRecord record;
      record.family = family;
      record.path = face;
      records.push_back(record);
    }
    // The families must be installed before Refresh reads them into fonts_, and the list must be
    // in place before a picker builds its rows.
    plat::HeadlessFonts::SetInstalled(records);
    fonts_.Refresh();
    SetTextToolFontList(&fonts_);
    // With set 0 the picker is asking for the tool's font, otherwise it is sending one. A choice
    // is recorded before refusal_ is returned, so refused choices count in chosen_ too.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      if (message == kTextStyle && set == 0) reinterpret_cast<TextStyleRecord*>(param)->fontName = vCString(tool_font_.c_str());
      if (message == kToolProperty && set != 0) chosen_.push_back(*reinterpret_cast<const ToolPropertyPair*>(param));
      return refusal_;
    };
  }
  // The picker is closed and destroyed while the font list is still installed, and only then is
  // the list withdrawn.
  void TearDown() override {
    if (picker_ != nullptr && picker_->IsShown()) (void)picker_->Dismiss(0, 0, kPaneResultCancel);
    picker_.reset();
    SetTextToolFontList(nullptr);
    plat::HeadlessFonts::Reset();
    ResourceControlTest::TearDown();
  }
  CTN4FontPicker* Open(const std::u16string& tool_font) {
    // Set before the pane is shown, because Setup asks for the name during Show.
    tool_font_ = tool_font;
    picker_ = std::make_unique<CTN4FontPicker>();
    // The unique_ptr owns the picker, so closing must not delete it; tests also query it after
    // Dismiss.
    picker_->deleteWhenClosed = 0;
    EXPECT_EQ(picker_->Create(&ui_, nullptr, 0, 0), kResultSuccess);
    EXPECT_EQ(picker_->Show(0, 1, 0, 0, &ui_), kResultSuccess);
    return picker_.get();
  }
  int32_t Selected() const { return picker_->GetSelectedFontIndex(); }
  void Key(int32_t key) {
    CWidget* handled = nullptr;
    (void)picker_->OnKeyDown(picker_.get(), picker_->GetRootWidget(), &handled, key);
  }
  // Goes straight to OnButton and bypasses OnMessage, so the search for the sending row is not
  // covered by it.
  void Click(int32_t row) { (void)picker_->OnButton(picker_->GetRow(row), {}); }

  CRichTextFontList fonts_;
  ui_test::FakeBackbone backbone_;
  std::u16string tool_font_;
  std::vector<ToolPropertyPair> chosen_;
  ResultCode refusal_ = kResultSuccess;
  std::unique_ptr<CTN4FontPicker> picker_;
};

TEST_F(FontPickerTest, ARowAFontAndTheToolsFontSelectedWhateverItsLetterCase) {
  Open(u"liberation SANS");
  ASSERT_EQ(picker_->GetRowCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    CWidget* row = picker_->GetRow(i)->GetWidget()->GetParent();
    EXPECT_EQ(row->GetUserData(CTN4FontPicker::kFontIndexSlot), i);
    EXPECT_EQ(row->GetUserData(CTN4FontPicker::kPositionSlot), i);
  }
  // Liberation Sans is third in the list, hence index 2, found although the tool's spelling
  // differs in case.
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(picker_->GetRow(2)->GetHighlightState(), kHighlightForcedOn);
  ASSERT_EQ(picker_->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  ASSERT_EQ(chosen_.size(), 1u);
  EXPECT_EQ(chosen_[0].id, kFontProperty);
  EXPECT_FLOAT_EQ(chosen_[0].value, 2.0f);
}

TEST_F(FontPickerTest, AFontNoRowShowsSelectsNothingAndOKOrCancelSendNothing) {
  // No family has this name, so selected_ stays null and OnDismiss returns before sending
  // anything, even with OK.
  Open(u"Garamond");
  EXPECT_EQ(Selected(), -1);
  ASSERT_EQ(picker_->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  EXPECT_TRUE(chosen_.empty());

  Open(u"Times");
  ASSERT_EQ(picker_->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(FontPickerTest, TheArrowsMoveTheSelectionRoundTheList) {
  Open(u"");
  const struct {
    int32_t key;
    int32_t selected;
  } kSteps[] = {{kKeyCodeUp, 0},   // none yet: the first
                {kKeyCodeUp, 3},   // the first: round to the last
                {kKeyCodeDown, 0}, // the last: round to the first
                {kKeyCodeDown, 1}};
  for (const auto& step : kSteps) {
    Key(step.key);
    EXPECT_EQ(Selected(), step.selected);
  }
}

TEST_F(FontPickerTest, TypingSelectsTheFirstFontItsLettersBegin) {
  Open(u"");
  // A lower-case letter finds Times, so type-ahead disregards case.
  Key('t');
  EXPECT_EQ(Selected(), 3);
  // More than 750 ms later the typing starts afresh.
  plat::ManualClock::Advance(800);
  Key('C');
  EXPECT_EQ(Selected(), 1);
  // A letter that only narrows the same font leaves the selection alone.
  Key('o');
  EXPECT_EQ(Selected(), 1);
  plat::ManualClock::Advance(800);
  // No family begins with z: TypeAhead gives no row and the selection stays on Courier.
  Key('z');
  EXPECT_EQ(Selected(), 1);
}

TEST_F(FontPickerTest, ASecondClickOnTheRowWithinHalfASecondTakesTheFont) {
  Open(u"");
  Click(1);
  plat::ManualClock::Advance(300);
  Click(0);  // another row: only selected
  EXPECT_EQ(Selected(), 0);
  EXPECT_NE(picker_->IsShown(), false);
  // Exactly 500 ms is outside the limit, which is a strict less-than. This click restarts the
  // timer, so the one 200 ms later counts as the second of a pair.
  plat::ManualClock::Advance(500);
  Click(0);  // the same row, but 500 ms later: only selected
  EXPECT_NE(picker_->IsShown(), false);
  EXPECT_TRUE(chosen_.empty());

  // The tool refusing the font keeps the picker open.
  refusal_ = 6;
  plat::ManualClock::Advance(200);
  Click(0);
  EXPECT_NE(picker_->IsShown(), false);
  refusal_ = kResultSuccess;
  Click(3);
  plat::ManualClock::Advance(200);
  Click(3);
  EXPECT_FALSE(picker_->IsShown());
  // Two entries: the refused choice of font 0 and the accepted one of font 3.
  ASSERT_EQ(chosen_.size(), 2u);
  EXPECT_FLOAT_EQ(chosen_.back().value, 3.0f);
}

TEST_F(FontPickerTest, ThePreviewIsCentredInItsPicture) {
  Open(u"Arial");
  auto* preview = dynamic_cast<CImWidget*>(picker_->GetPreviewWidget());
  ASSERT_NE(preview, nullptr);
  CImNav nav(preview->GetImage());
  ASSERT_NE(nav.IsValid(), 0);
  // The corner pixel stands for the background, which holds as long as the sample does not reach
  // the corner.
  const CPixel background = nav.GetRow(0)[0];
  // The limits start inside out, so an empty picture leaves right at -1 and fails the check below
  // instead of passing as centred.
  int32_t left = nav.GetWidth(), right = -1, top = nav.GetHeight(), bottom = -1;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      if (nav.GetRow(y)[x] == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(right, left) << "something drawn";
  // One pixel of difference is allowed because the free space is halved in whole numbers: 21 free
  // columns split into 10 and 11.
  EXPECT_LE(std::abs(left - (nav.GetWidth() - 1 - right)), 1);
  EXPECT_LE(std::abs(top - (nav.GetHeight() - 1 - bottom)), 1);
}

TEST(FontPickerPixels, RollingMovesThePixelsRoundTheEdges) {
  CImage image(4, 3);
  CImNav nav(&image);
  ASSERT_NE(nav.IsValid(), 0);
  for (int32_t y = 0; y < 3; ++y) {
    // Each value tells where its pixel began: 23 is column 3 of row 2.
    for (int32_t x = 0; x < 4; ++x) nav.GetRow(y)[x] = static_cast<CPixel>(10 * y + x);
  }
  ASSERT_EQ(RollNavigatorPixels(nav, 1, 2), kResultSuccess);
  // The pixel from (x, y) is now at ((x + 1) % 4, (y + 2) % 3).
  EXPECT_EQ(nav.GetRow(2)[1], 0u);
  // The value 3 began at (3, 0); one step right wraps it to column 0, and two down puts it in row
  // 2.
  EXPECT_EQ(nav.GetRow(2)[0], 3u);
  EXPECT_EQ(nav.GetRow(0)[1], 10u);
  // The opposite roll must bring each pixel home, which also covers negative distances.
  ASSERT_EQ(RollNavigatorPixels(nav, -1, -2), kResultSuccess);
  EXPECT_EQ(nav.GetRow(0)[0], 0u);
  EXPECT_EQ(nav.GetRow(2)[3], 23u);
}

TEST_F(FontPickerTest, TheFontButtonNamesTheFontOfTheIndexTruncated) {
  const struct {
    float index;
    std::u16string label;
  } kCases[] = {{3.9f, u"Times"}, {0.0f, u"Arial"}, {-0.5f, u"Arial"}, {-1.0f, u""}, {4.0f, u""}};
  for (const auto& c : kCases) {
    const std::u16string label(CTN4FontButton::LabelFor(c.index).c_str());
    // Only the end of the label is compared, a colon, a space and the font's name; the words
    // before it are left open.
    EXPECT_TRUE(label.size() >= 2 && label.compare(label.size() - 2 - c.label.size(), std::u16string::npos,
                                                  u": " + c.label) == 0)
        << c.index;
  }
}

}  // namespace
