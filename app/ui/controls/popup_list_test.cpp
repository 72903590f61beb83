/*
 * Drives the pop-up list field through messages, simulated pointer presses and queued menu
 * choices, then checks the index, the shown text and what the target was told. The fixture puts
 * one five-entry list in the resource pool and one label string in the string table before a field
 * is attached, because the field needs both by then. Most tests build the field with MakePopup and
 * then talk to it through Set, Read and Shown. A menu choice takes two steps here: a press opens
 * the menu, and a later delivery hands over the choice.
 */
#include "app/ui/controls/popup_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/resource_pool.h"
#include "framework/core/stepped_value.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/rounded_rect_widget.h"

namespace {

namespace msg = control_msg;
using control_test::ResourceControlTest;

constexpr int32_t kModesList = 9600;
// The label string is keyed by the control's id, not by the list's, so changing this string
// changes the label and leaves the entries alone.
constexpr int32_t kListControlId = 130425;

class PopupListTest : public ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{static_cast<uint32_t>(kListControlId), u"Mode"}});
    auto* list = new CTextList();
    list->SetResourceId(kModesList);
    // The empty last entry serves two checks: a search for an empty text finds it at index 4, and
    // the menu leaves it out.
    const char16_t* texts[] = {u"Normal", u"Multiply", u"Screen", u"Overlay", u""};
    // An entry's value is 100 plus its index, so "Screen" has index 2 and value 102, and a mix-up
    // of the two shows up at once.
    for (int32_t i = 0; i < 5; ++i) list->AddEntry(vCString(texts[i]), 100 + i);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // list.
    ASSERT_EQ(AddToResourcePool(kResourcePoolLists, list), kResultSuccess);
  }
  void TearDown() override {
    // The field was attached to the address of target_ and to a widget of the base fixture, so it
    // goes first, while both still exist.
    popup_.reset();
    strings_.reset();
    ResourceControlTest::TearDown();
  }
  // The standard field at (20, 200), 180 wide.
  CTN3PopupListControl* MakePopup() {
    widget_ = AddLayout(u"PopupList", {20, 200});
    // ASSERT compiles only in functions that return void, so this helper has to use EXPECT.
    EXPECT_NE(widget_, nullptr);
    popup_ = std::make_unique<CTN3PopupListControl>();
    EXPECT_EQ(popup_->Attach(widget_, &target_, kModesList, 0, -1), kResultSuccess);
    return popup_.get();
  }
  std::u16string Shown() const {
    vCString text;
    dynamic_cast<CTxWidget*>(widget_->FindById(kPopupListChildId))->GetText(text);
    return text.c_str();
  }
  void Set(float value) {
    // The message carries the float's address, split into two halves. The local lives until
    // HandleMessage returns. The last argument chooses the direction: 1 sets, 0 reads.
    const int64_t param = ParamFromPointer(&value);
    popup_->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 1);
  }
  float Read() {
    // No index equals -5, so a read that nobody answers cannot pass for a real one.
    float value = -5.0f;
    const int64_t param = ParamFromPointer(&value);
    popup_->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 0);
    return value;
  }

  std::unique_ptr<ui_test::AppStrings> strings_;
  CWidget* widget_ = nullptr;
  std::unique_ptr<CTN3PopupListControl> popup_;
};

TEST_F(PopupListTest, TheFieldShowsItsLabelAndTheCurrentEntry) {
  CTN3PopupListControl* popup = MakePopup();
  EXPECT_EQ(popup->GetTypeCode(), kControlPopupList);
  EXPECT_EQ(popup->GetLabel(), vCString(u"Mode:"));
  ASSERT_NE(popup->GetTextList(), nullptr);
  EXPECT_EQ(popup->GetTextList()->GetResourceId(), kModesList);

  Set(2.6f);
  EXPECT_EQ(popup->GetCurrentIndex(), 3) << "2.6 rounds to 3";
  EXPECT_EQ(Shown(), u"Mode: Overlay");
  EXPECT_EQ(Read(), 3.0f);
  // Valid indexes run from 0 to 4, so one value lies past the end and the other before the start.
  Set(7.0f);
  Set(-1.0f);
  EXPECT_EQ(Read(), 3.0f) << "an index of no entry is ignored";

  popup->SelectByText(vCString(u"mULTIPLY"), 0);
  EXPECT_EQ(popup->GetCurrentIndex(), 1);
  popup->SelectByText(vCString(u"Darken"), 1);
  EXPECT_EQ(popup->GetCurrentIndex(), 1) << "a text of no entry changes nothing";
  // So far the target has heard nothing: setting by message is silent, the first search had notify
  // 0, and the second found no entry.
  EXPECT_TRUE(target_.notes.empty());
  popup->SelectByText(vCString(), 1);
  EXPECT_EQ(popup->GetCurrentIndex(), 4) << "two empty texts are equal";
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{4.0f});

  EXPECT_EQ(popup->SelectByValue(102), kResultSuccess);
  EXPECT_EQ(Shown(), u"Mode: Screen");
  // An unknown value still returns success, so only the unchanged index shows that it was ignored.
  EXPECT_EQ(popup->SelectByValue(999), kResultSuccess);
  EXPECT_EQ(popup->GetCurrentIndex(), 2);
}

TEST_F(PopupListTest, ALabelThatEndsWithAColonKeepsItsOneColon) {
  strings_ = std::make_unique<ui_test::AppStrings>(
      std::vector<std::pair<uint32_t, std::u16string>>{{static_cast<uint32_t>(kListControlId), u"Blend:"}});
  EXPECT_EQ(MakePopup()->GetLabel(), vCString(u"Blend:"));
  popup_.reset();
  strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{});
  CTN3PopupListControl* popup = MakePopup();
  EXPECT_TRUE(popup->GetLabel().IsEmpty()) << "no string, no label";
  Set(0.0f);
  // Without a label the entry stands alone, with no colon or space before it.
  EXPECT_EQ(Shown(), u"Normal");
}

TEST_F(PopupListTest, AMenuChoiceOfItsOwnListSelectsAndTells) {
  CTN3PopupListControl* popup = MakePopup();
  // The sender is the list's id cast to a pointer, not an object, so it may be compared but never
  // dereferenced.
  auto* menu = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(kModesList));
  EXPECT_EQ(popup->HandleNotification(msg::kMenuChoice, menu, 103, 0, 1), kResultHandled);
  EXPECT_EQ(popup->GetCurrentIndex(), 3);
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{3.0f});
  auto* other = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(kModesList + 1));
  // An ignored choice also returns kResultHandled; the index and the count below tell it from an
  // accepted one.
  EXPECT_EQ(popup->HandleNotification(msg::kMenuChoice, other, 100, 0, 1), kResultHandled);
  EXPECT_EQ(popup->HandleNotification(msg::kMenuChoice, menu, 555, 0, 1), kResultHandled);
  EXPECT_EQ(popup->GetCurrentIndex(), 3);
  EXPECT_EQ(target_.Count(msg::kValueChanged), 1);
}

TEST_F(PopupListTest, AClickOpensTheEntriesBesideTheFieldWithTheCurrentOneTicked) {
  UseMenus();
  CTN3PopupListControl* popup = MakePopup();
  Set(1.0f);
  // The field covers x from 20 to 200, so a release at x 300 is outside it.
  PressAt({30, 210}, 2, {300, 280});
  EXPECT_TRUE(TrackedMenus().empty()) << "a release outside opens no menu";

  // The choice is queued before the press, because the press itself opens the menu and nobody is
  // there to answer it.
  plat::HeadlessMenus::QueueChoice({2});
  PressAt({30, 210});
  const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  // The empty last entry is no item a menu shows.
  EXPECT_EQ(ItemTexts(menus[0]), (std::vector<std::u16string>{u"Normal", u"Multiply", u"Screen", u"Overlay"}));
  EXPECT_EQ(TickedItems(menus[0]), std::vector<int32_t>{1});
  // 20 plus the width of 180 gives 200; the top at 200 less one pixel gives 199.
  EXPECT_EQ(menus[0].x, 200) << "the field's right edge";
  EXPECT_EQ(menus[0].y, 199) << "a pixel above its top";
  EXPECT_TRUE(target_.notes.empty()) << "nothing is chosen before the menu's choice arrives";
  DeliverMenuChoices();
  EXPECT_EQ(popup->GetCurrentIndex(), 2);
  EXPECT_EQ(Shown(), u"Mode: Screen");
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{2.0f});

  // A field that goes before its menu's choice arrives is not handed it.
  plat::HeadlessMenus::QueueChoice({0});
  PressAt({30, 210});
  // The field is destroyed between the press and the delivery. The count stays at 1, from the
  // first choice.
  popup_.reset();
  DeliverMenuChoices();
  EXPECT_EQ(target_.Count(msg::kValueChanged), 1);
}

TEST_F(PopupListTest, TheFieldLightsUnderThePointerAndDimsWhenInactive) {
  CTN3PopupListControl* popup = MakePopup();
  CWidgetEffectBase* highlight = popup->GetHighlightEffect();
  ASSERT_NE(highlight, nullptr);
  ASSERT_NE(popup->GetHighlightAnimation(), nullptr);
  MovePointer({100, 210});
  Tick();
  // Twelve ticks of 20 make 240, more than the 180 units of the fade, so the highlight has
  // settled.
  for (int32_t i = 0; i < 12; ++i) Tick(20);
  EXPECT_EQ(highlight->GetOpacity(), 180);
  EXPECT_TRUE(target_.notes.empty()) << "no hover notifications";
  popup->ForceHighlight(1, 1, 0);
  EXPECT_EQ(highlight->GetOpacity(), 255) << "a forced highlight is full";
  popup->ResetLook();
  // The pointer is still over the field, but no tick has run since the reset, so the opacity is 0.
  EXPECT_EQ(highlight->GetOpacity(), 0);

  Set(1.0f);
  popup->SetActive(0, 1, 0);
  EXPECT_EQ(widget_->GetOpacity(), 128u);
  EXPECT_EQ(Shown(), u"Mode: Multiply") << "an empty inactive text keeps the entry";
  popup->SetActive(1, 1, 0);
  popup->SetInactiveText(vCString(u"Mixed"));
  popup->SetActive(0, 1, 0);
  // The inactive text replaces the whole line, label included.
  EXPECT_EQ(Shown(), u"Mixed");
  popup->SetActive(1, 1, 0);
  EXPECT_EQ(Shown(), u"Mode: Multiply");
  EXPECT_EQ(widget_->GetOpacity(), 255u);

  // The UI colour tints without a grey fallback; the shade recolours.
  auto* gradient = dynamic_cast<CWidgetEffectGradient*>(highlight);
  popup->SetUIColour(0xFF808080u, 0);
  EXPECT_EQ(gradient->GetGradient().GetPoint(0).colour, 0xFF808080u);
  popup->SetShade(1, 0);
  uint32_t colour = 0;
  dynamic_cast<CRoRectWidget*>(widget_)->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000000u);
  dynamic_cast<CTxWidget*>(widget_->FindById(kPopupListChildId))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(widget_->GetEffect1(0)->GetOpacity(), 80);
}

TEST_F(PopupListTest, CreateNeedsItsTextList) {
  CWidget* widget = AddWidget({0, 0, 100, 20}, 1);
  // This field is a local, so popup_ stays null and TearDown has nothing to destroy.
  CTN3PopupListControl popup;
  EXPECT_EQ(popup.Attach(widget, &target_, 9999, 0, -1), kResultCreateFailed);
}

}  // namespace
