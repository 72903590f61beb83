/*
 * Exercises the text field and the font size field through a fixture that attaches them to test
 * layouts and records what they tell their target. The size tests follow an edit from the press on
 * the entry, through typed keys, to Enter, an outside press or Escape, and check the text, the
 * modal stack, the focus and the notes at each stage. Presses are given in screen coordinates, so
 * they depend on the positions fixed in MakeFontSize. The menu tests queue a choice before the
 * click and deliver it afterwards.
 */
#include "app/ui/controls/text_edit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"

namespace {

namespace msg = control_msg;
using control_test::ResourceControlTest;
using control_test::TextOf;

class TextEditTest : public ResourceControlTest {
 protected:
  void TearDown() override {
    // Both controls go before the base fixture, whose widgets and target they are attached to.
    edit_.reset();
    size_.reset();
    ResourceControlTest::TearDown();
  }
  // The standard font size field at (20, 60): its value box spans x 65 to
  // 109, its menu button x 114 to 134.
  CTN3FontSize* MakeFontSize() {
    widget_ = AddLayout(u"FontSize", {20, 60});
    EXPECT_NE(widget_, nullptr);
    size_ = std::make_unique<CTN3FontSize>();
    EXPECT_EQ(size_->Attach(widget_, &target_, 0, 0, -1), kResultSuccess);
    return size_.get();
  }
  // Needs MakeFontSize to have run, since the entry is reached through the attached control.
  CTxEdWidget* Entry() const { return size_->GetValueBox()->GetEntry(); }
  float Read() {
    // Starts at -1 so that a read which writes nothing is not taken for a size of 0. The final
    // argument 0 of the message asks for the value instead of setting it.
    float value = -1.0f;
    const int64_t param = ParamFromPointer(&value);
    size_->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 0);
    return value;
  }
  // x 80 lies inside the value box, which spans 65 to 109.
  void ClickEntry() { PressAt({80, 70}, 1); }

  CWidget* widget_ = nullptr;
  std::unique_ptr<CTN3TextEdit> edit_;
  std::unique_ptr<CTN3FontSize> size_;
};

TEST_F(TextEditTest, ATextEditGivesItsEntryAClearBackgroundAndFollowsTheShade) {
  CWidget* widget = AddLayout(u"TextEdit", {20, 20});
  ASSERT_NE(widget, nullptr);
  edit_ = std::make_unique<CTN3TextEdit>();
  ASSERT_EQ(edit_->Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  EXPECT_EQ(edit_->GetTypeCode(), kControlTextEdit);
  CTxEdWidget* entry = edit_->GetEntry();
  ASSERT_NE(entry, nullptr);
  uint32_t colour = 0;
  entry->GetTextColour(&colour);
  EXPECT_EQ(colour, CTN3TextEdit::kLightText);
  ASSERT_NE(entry->GetImage(), nullptr);
  CImNav pixels(entry->GetImage());
  // The top byte is the alpha, here 0.
  EXPECT_EQ(pixels.GetPixels()[0], 0x00FFFFFFu) << "the box shows through the entry";

  entry->SetText(vCString(u"Layer 1"), 1, 0);
  vCString text;
  edit_->GetText(text);
  EXPECT_EQ(text, vCString(u"Layer 1"));

  auto* box = dynamic_cast<CRoRectWidget*>(widget);
  ASSERT_NE(box, nullptr);
  edit_->SetShade(1, 0);
  entry->GetTextColour(&colour);
  EXPECT_EQ(colour, CTN3TextEdit::kDarkText);
  box->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF202020u);
  box->GetBorderColour(&colour);
  EXPECT_EQ(colour, 0xFF444444u);
  // Going back to shade 0 must restore the light fill and border, not just leave the dark ones.
  edit_->SetShade(0, 0);
  box->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  box->GetBorderColour(&colour);
  EXPECT_EQ(colour, 0xFF787878u);

  edit_->SetActive(0, 1, 0);
  // An inactive field is also dimmed to about half opacity, 128 of 255, and gets its full opacity
  // back below.
  EXPECT_EQ(edit_->IsActive(), 0);
  EXPECT_EQ(widget->GetOpacity(), 128u);
  edit_->SetActive(1, 1, 0);
  EXPECT_EQ(widget->GetOpacity(), 255u);

  // A widget without an entry has an empty text.
  CTN3TextEdit bare;
  // This plain widget has no entry child, yet attaching succeeds. The text variable still holds
  // "Layer 1" here, so the check also shows that GetText empties it.
  ASSERT_EQ(bare.Attach(AddWidget({0, 0, 10, 10}, 77), &target_, 0, 0, -1), kResultSuccess);
  bare.GetText(text);
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(TextEditTest, TheFirstFontSizeFieldFillsTheSizeMenu) {
  CTN3FontSize* size = MakeFontSize();
  EXPECT_EQ(size->GetTypeCode(), kControlFontSize);
  EXPECT_EQ(size->GetMenuButton()->GetControlId(), CTN3FontSize::kMenuButtonId);
  EXPECT_EQ(size->GetValueBox()->GetTypeCode(), kControlTextEdit);
  // The label ends at 40 and the gap is 5, which gives 45. The box is 44 wide and ends at 89, so
  // the next widget starts at 94.
  EXPECT_EQ(widget_->FindById(CTN3FontSize::kValueBoxId)->GetFrame().left, 45) << "after the label";
  EXPECT_EQ(widget_->FindById(CTN3FontSize::kAfterValueBoxId)->GetFrame().left, 94) << "after the box";
  CTextList* menu = LoadTextList(CTN3FontSize::kSizeMenuList, nullptr, nullptr, nullptr);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetCount(), 15);
  // Must match the sizes and their order in FillSizeMenu; a size added there changes the count of
  // 15 as well.
  const int32_t sizes[] = {4, 6, 8, 9, 10, 11, 12, 14, 18, 24, 30, 36, 48, 60, 72};
  for (int32_t i = 0; i < 15; ++i) {
    vCString text;
    menu->GetTextCopy(text, i);
    EXPECT_EQ(menu->GetValue(i), sizes[i]);
    EXPECT_EQ(text, vCString(sizes[i]));
  }

  // A menu of the program's own is kept.
  menu->Clear();
  // The first value is now 3 and not the placeholder, so FillSizeMenu has to leave the list with
  // its one entry.
  menu->AddEntry(vCString(u"Tiny"), 3);
  FillSizeMenu(menu);
  EXPECT_EQ(menu->GetCount(), 1);
}

TEST_F(TextEditTest, TypingASizeCommitsItsWholePart) {
  CTN3FontSize* size = MakeFontSize();
  // Setting rounds 10.5 up to 11, whereas a typed 12.7 further down is cut to 12.
  size->SetSize(10.5f, 0);
  EXPECT_EQ(TextOf(Entry()), u"11");
  EXPECT_EQ(Read(), 11.0f);

  ClickEntry();
  EXPECT_EQ(TopModalWidget(), Entry()) << "the entry edits on top of the widget stack";
  EXPECT_EQ(RootBackdropOf(Entry())->GetFocusWidget(), Entry());
  Type(u"12.7");
  EXPECT_EQ(TextOf(Entry()), u"12.7") << "the typing replaced the selected text";
  // Typing alone tells the target nothing; the size is told when the edit is committed.
  EXPECT_TRUE(target_.notes.empty());
  // 13 is Enter. It reports 12 and also takes the entry off the stack and out of the focus.
  Key(13);
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{12.0f});
  EXPECT_EQ(TopModalWidget(), nullptr);
  EXPECT_EQ(RootBackdropOf(Entry())->GetFocusWidget(), nullptr);

  // A press outside the entry commits as Enter does.
  ClickEntry();
  Type(u"30");
  // Far outside the field, which lies near (20, 60). Without the entry on top of the stack this
  // press would commit nothing.
  PressAt({300, 250}, 1);
  EXPECT_EQ(target_.Values(msg::kValueChanged), (std::vector<float>{12.0f, 30.0f}));
  EXPECT_EQ(TopModalWidget(), nullptr);

  // A text without digits reads as 0.
  ClickEntry();
  // 8 is Backspace. The press selected the whole text, so one key empties it, and the empty text
  // is committed as 0.
  Key(8);
  Key(13);
  EXPECT_EQ(target_.Values(msg::kValueChanged).back(), 0.0f);
}

TEST_F(TextEditTest, EscapePutsBackTheSizeShownBeforeTheEdit) {
  CTN3FontSize* size = MakeFontSize();
  size->SetSize(10.0f, 0);
  ClickEntry();
  Type(u"48");
  // 27 is Escape. The size 10 was remembered when the press began the edit, so the typed 48 is
  // dropped without a note.
  Key(27);
  EXPECT_EQ(TextOf(Entry()), u"10");
  EXPECT_EQ(TopModalWidget(), nullptr);
  EXPECT_TRUE(target_.notes.empty());
}

TEST_F(TextEditTest, AChoiceFromTheSizeMenuShowsAndReportsTheSize) {
  UseMenus();
  CTN3FontSize* size = MakeFontSize();
  size->SetSize(12.0f, 0);
  // The queued number is an item's position, not a size: item 12, counted from 0, is 48. It has to
  // be queued before the press that opens the menu.
  plat::HeadlessMenus::QueueChoice({12});
  // The middle of the button, which spans x 114 to 134.
  PressAt({124, 70});  // the menu button
  const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(ItemTexts(menus[0]).size(), 15u);
  EXPECT_EQ(ItemTexts(menus[0])[12], u"48");
  // Sizes 4, 6, 8, 9, 10 and 11 come before 12, so the tick is at position 6.
  EXPECT_EQ(TickedItems(menus[0]), std::vector<int32_t>{6}) << "the size shown, 12";
  // The text and the note are checked after this call, which hands the queued choice to the
  // control.
  DeliverMenuChoices();
  EXPECT_EQ(TextOf(Entry()), u"48");
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{48.0f});

  target_.notes.clear();
  // The sender of a menu choice is the list id cast to a pointer; the control compares it as a
  // number.
  auto* menu_id = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(CTN3FontSize::kSizeMenuList));
  EXPECT_EQ(size->HandleNotification(msg::kMenuChoice, menu_id, 48, 0, 1), kResultHandled);
  EXPECT_EQ(TextOf(Entry()), u"48");
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{48.0f});
  // Another menu's choice is not this control's, but it is still answered.
  auto* other = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(4711));
  EXPECT_EQ(size->HandleNotification(msg::kMenuChoice, other, 9, 0, 1), kResultHandled);
  EXPECT_EQ(TextOf(Entry()), u"48");
  EXPECT_EQ(target_.Count(msg::kValueChanged), 1);
}

TEST_F(TextEditTest, TheFontSizeNeedsItsValueBoxAndItsMenuButton) {
  CWidget* empty = AddWidget({0, 0, 100, 20}, 1);
  CTN3FontSize size;
  // Fails at the first lookup, before an inner control is made.
  EXPECT_EQ(size.Attach(empty, &target_, 0, 0, -1), kResultResourceNotFound);
  CWidget* box_only = AddWidget({0, 30, 100, 50}, 2);
  // A plain widget with the right id is enough for the value box, because a text edit attaches
  // without an entry. Create therefore gets as far as the missing button, which gives the same
  // code.
  AddWidget({0, 0, 40, 20}, CTN3FontSize::kValueBoxId, box_only);
  CTN3FontSize without_button;
  EXPECT_EQ(without_button.Attach(box_only, &target_, 0, 0, -1), kResultResourceNotFound);
}

TEST_F(TextEditTest, TheShadeReachesTheInnerControlsAndTheTexts) {
  CTN3FontSize* size = MakeFontSize();
  size->SetShade(1, 0);
  EXPECT_EQ(size->GetValueBox()->GetShade(), 1);
  EXPECT_EQ(size->GetMenuButton()->GetShade(), 1);
  uint32_t colour = 0;
  // The label is not an inner control: it is coloured as a text child of the field's widget, white
  // for shade 1 and black for shade 0.
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN3FontSize::kLabelId))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  size->SetShade(0, 0);
  dynamic_cast<CTxWidget*>(widget_->FindById(CTN3FontSize::kLabelId))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000000u);
}

}  // namespace
