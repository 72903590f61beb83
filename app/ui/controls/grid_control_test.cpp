/*
 * Checks the grid control from outside, through the widgets it fills and the messages its target
 * receives. The width arithmetic is tested alone, without a widget. The other tests use a fixture
 * that first puts strings and text lists in place, then lays out a widget and attaches a control
 * to it, because the control looks up its lists and caption while attaching. Each call of Make
 * replaces the fixture's control and widget, so a pointer from an earlier call must not be used
 * after it.
 */
#include "app/ui/controls/grid_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"

namespace {

namespace msg = control_msg;

// The program's picture list of three alignments; lists of the test's own
// whose values are the string ids of their names.
constexpr int32_t kPictures = 50165;
// The list ids and control ids below only have to agree with what SetUp registers; 9620 to 9622
// there are both the entries' values and the ids of their names.
constexpr int32_t kThreeNames = 9600;
constexpr int32_t kNoEntries = 9601;
constexpr int32_t kPrefixed = 9610;     // a control id whose string has no colon
constexpr int32_t kColonEnded = 9611;   // one whose string ends in one
constexpr int32_t kHidden = 9612;       // one whose string is an alias

// CellWidths fills an array that the caller frees, so the numbers are copied out before Free.
std::vector<int32_t> Widths(int32_t width, int32_t columns) {
  vCArray<int32_t> out;
  CTN5GridControl::CellWidths(width, columns, &out);
  std::vector<int32_t> widths(out.data, out.data + out.count);
  out.Free();
  return widths;
}

// Worked for 279 in 5: (279 - 25 + 5) / 5 is 51 with 4 left over, so four cells get 52 and the
// last 51; with four gaps of 5 that is 279 again.
TEST(GridControlCells, TheCellsShareTheWidthTheFirstTakingThePixelsThatDoNotDivide) {
  const struct {
    int32_t width, columns;
    std::vector<int32_t> widths;
  } kCases[] = {
      {100, 3, {30, 30, 30}},
      {101, 3, {31, 30, 30}},
      {102, 3, {31, 31, 30}},
      {279, 5, {52, 52, 52, 52, 51}},
      {100, 1, {100}},
      {100, 0, {100}},  // fewer than one column counts as one
  };
  for (const auto& c : kCases) EXPECT_EQ(Widths(c.width, c.columns), c.widths) << c.width << " in " << c.columns;
}

class GridControlTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {9620, u"Left"}, {9621, u"Centre"}, {9622, u"%%hidden"},
        {kPrefixed, u" Align "}, {kColonEnded, u"Align:"}, {kHidden, u"%%alias"}});
    AddList(kThreeNames, {{u"left", 9620}, {u"middle", 9621}, {u"right", 9622}});
    AddList(kNoEntries, {});
  }
  // Takes things down in the reverse of the order they were made: the control first, while its
  // strings and the base fixture's widgets are still there.
  void TearDown() override {
    grid_.reset();
    strings_.reset();
    ResourceControlTest::TearDown();
  }
  // The list gets its id before it enters the pool, and the test does not delete it afterwards.
  static void AddList(int32_t id, const std::vector<std::pair<std::u16string, int32_t>>& entries) {
    auto* list = new CTextList();
    list->SetResourceId(id);
    for (const auto& [text, value] : entries) list->AddEntry(vCString(text.c_str()), value);
    EXPECT_EQ(AddToResourcePool(kResourcePoolLists, list), kResultSuccess);
  }
  // `width` is that of the cells' widget, not of the whole control. The default of 102 in three
  // columns leaves a remainder of 2, so unequal cells are covered. The set-up is a local, gone
  // when Make returns.
  CTN5GridControl* Make(int32_t list, int32_t control_id, int32_t width = 102) {
    widget_ = AddLayout(u"PropertyGrid", {10, 10});
    EXPECT_NE(widget_, nullptr);
    // The cells' widget is 20 narrower than the grid's.
    widget_->SetWidth(width + 20, 0);
    CTN5GridControlData data(list, kPictures, 3);
    grid_ = std::make_unique<CTN5GridControl>();
    EXPECT_EQ(grid_->Attach(widget_, &target_, ParamFromPointer(&data), 0, control_id), kResultSuccess);
    return grid_.get();
  }
  // Needs a widget from Make; the text is copied into a string of its own because `text` ends with
  // the call.
  std::u16string Caption() const {
    vCString text;
    dynamic_cast<CTxWidget*>(widget_->FindById(CTN5GridControl::kCaptionId))->GetText(text);
    return text.c_str();
  }

  std::unique_ptr<ui_test::AppStrings> strings_;
  CWidget* widget_ = nullptr;
  std::unique_ptr<CTN5GridControl> grid_;
};

TEST_F(GridControlTest, AButtonAnEntryLaidOutInARowThatTheGridAndTheControlHold) {
  CTN5GridControl* grid = Make(kThreeNames, kPrefixed);
  ASSERT_EQ(grid->GetButtonCount(), 3);
  // Each left edge is the one before plus its width and the gap: 0 + 31 + 5 = 36, then 36 + 31 + 5
  // = 72, and 72 + 30 ends exactly at 102.
  const int32_t lefts[] = {0, 36, 72};
  const int32_t widths[] = {31, 31, 30};
  const std::u16string tips[] = {u"left", u"middle", u"right"};
  for (int32_t i = 0; i < 3; ++i) {
    CWidget* cell = grid->GetButton(i)->GetWidget();
    EXPECT_EQ(cell->GetPosition().x, lefts[i]) << i;
    EXPECT_EQ(cell->GetWidth(), widths[i]) << i;
    EXPECT_EQ(cell->GetUserData(CTN5GridControl::kValueSlot), 9620 + i);
    EXPECT_EQ(std::u16string(grid->GetButton(i)->GetToolTipText().c_str()), tips[i]);
  }
  CWidget* cells = grid->GetGridWidget();
  // Three entries in three columns make one row, so the height is a single kItemHeight.
  EXPECT_EQ(cells->GetHeight(), 24);
  EXPECT_EQ(widget_->GetHeight(), cells->GetPosition().y + 24);

  // No entries: no buttons, and a grid of no height.
  Make(kNoEntries, kPrefixed);
  // Read through grid_, since the second Make has destroyed the control `grid` points to.
  EXPECT_EQ(grid_->GetButtonCount(), 0);
  EXPECT_EQ(grid_->GetGridWidget()->GetHeight(), 0);
}

TEST_F(GridControlTest, AClickSelectsTheItemNamesItInTheCaptionAndTellsItsIndex) {
  CTN5GridControl* grid = Make(kThreeNames, kPrefixed);
  // The string is " Align ": the leading space is expected to go and the trailing one to stay, so
  // the added colon follows a space.
  EXPECT_EQ(std::u16string(grid->GetCaptionPrefix().c_str()), u"Align :");
  // The middle cell, in the cells' widget 10 in and 20 down in the grid's.
  PressAt({10 + 10 + 36 + 15, 10 + 20 + 12});
  // The press fell 15 across and 12 down in a cell of 31 by 24, near its centre and clear of the
  // gaps.
  EXPECT_EQ(grid->GetSelectedIndex(), 1);
  EXPECT_EQ(Caption(), u"Align : Centre");
  EXPECT_EQ(grid->GetButton(1)->GetHighlightState(), kHighlightForcedOn);
  EXPECT_EQ(target_.Values(msg::kValueChanged), (std::vector<float>{1.0f}));

  // Set from outside: rounded, and nothing told; an index no button has
  // changes nothing; a name that is an alias shows empty.
  float value = 2.4f;
  // The message carries the address of `value` in two halves, so the variable has to live until
  // HandleMessage returns.
  int64_t param = ParamFromPointer(&value);
  (void)grid->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(grid->GetSelectedIndex(), 2);
  // Entry 2 has the name "%%hidden", so only the prefix and its separating space remain.
  EXPECT_EQ(Caption(), u"Align : ");
  EXPECT_EQ(grid->GetButton(1)->GetHighlightState(), kHighlightFollowsHover);
  value = 7.0f;
  param = ParamFromPointer(&value);
  (void)grid->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(grid->GetSelectedIndex(), 2);
  // The one message is the click's; neither kSetValue added another.
  EXPECT_EQ(target_.Count(msg::kValueChanged), 1);
}

TEST_F(GridControlTest, TheCaptionsPrefixTakesOneColonAndAnAliasGivesNone) {
  // Each prefix is copied within the statement that calls Make, because the next Make destroys
  // that control.
  EXPECT_EQ(std::u16string(Make(kThreeNames, kColonEnded)->GetCaptionPrefix().c_str()), u"Align:");
  EXPECT_EQ(std::u16string(Make(kThreeNames, kHidden)->GetCaptionPrefix().c_str()), u"");
}

TEST_F(GridControlTest, AGridWithoutItsListsIsNotMade) {
  CWidget* widget = AddLayout(u"PropertyGrid", {10, 10});
  CTN5GridControlData missing(9699, kPictures, 3);
  CTN5GridControlData no_pictures(kThreeNames, -1, 3);
  const struct {
    int64_t data;
    ResultCode code;
  } kCases[] = {{0, kResultBadParameter},
                {ParamFromPointer(&missing), kResultCreateFailed},
                {ParamFromPointer(&no_pictures), kResultCreateFailed}};
  // A new control for each case, all on the same widget: no set-up at all, a text list that is not
  // in the pool, and a good text list with image list id -1.
  for (const auto& c : kCases) {
    CTN5GridControl grid;
    EXPECT_EQ(grid.Attach(widget, &target_, c.data, 0, kPrefixed), c.code);
  }
}

}  // namespace
