/*
 * Drives a tab row built from a test layout and checks what a user and an owner would see. The
 * helpers attach a control to a fresh layout and a pooled text list; the tests then press at
 * screen points or call the control directly, and read back frames, faces, user data and the notes
 * gathered by the target. A list has to be in the pool before the control that names it is
 * attached, since it is found by id. A menu choice takes two steps: it is queued before the click
 * and takes effect when it is delivered.
 */
#include "app/ui/controls/tab_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/rounded_rect_widget.h"

namespace {

namespace msg = control_msg;
using control_test::ResourceControlTest;

// These ids must differ from one another and from 9999, which stands for a list that does not
// exist. 9503 is in use too, as kLongList + 1.
constexpr int32_t kTabsList = 9500;
constexpr int32_t kTabPictures = 9501;
constexpr int32_t kLongList = 9502;

// Meant for the tab's own widget, which has to be a CRoRectWidget: the cast is used without a
// check.
uint32_t FaceOf(CWidget* tab) {
  uint32_t colour = 0;
  dynamic_cast<CRoRectWidget*>(tab)->GetColour(&colour);
  return colour;
}

class TabControlTest : public ResourceControlTest {
 protected:
  void SetUp() override {
    // The base fixture comes first; the list then goes into the pool, where the control looks for
    // it during Attach.
    ResourceControlTest::SetUp();
    AddList(kTabsList, {u"Brush", u"Paper", u"Light"});
  }
  void TearDown() override {
    // The control goes before the base fixture is torn down, because it is attached to that
    // fixture's widget and target.
    tabs_.reset();
    ResourceControlTest::TearDown();
  }
  // A pooled list whose entries have the values 11, 22, 33, ...
  static CTextList* AddList(int32_t id, const std::vector<std::u16string>& texts) {
    auto* list = new CTextList();
    list->SetResourceId(id);
    // Brush, Paper and Light get 11, 22 and 33, so a value cannot pass for a tab index in an
    // expectation.
    int32_t value = 11;
    for (const std::u16string& text : texts) {
      list->AddEntry(vCString(text.c_str()), value);
      value += 11;
    }
    EXPECT_EQ(AddToResourcePool(kResourcePoolLists, list), kResultSuccess);
    return list;
  }
  // The standard row at (20, 150), 100 wide.
  CTN4TabControl* MakeTabs(int32_t texts = kTabsList, int32_t images = -1) {
    widget_ = AddLayout(u"TabControl", {20, 150});
    EXPECT_NE(widget_, nullptr);
    widget_->SetWidth(100, 0);
    CTN4TabControlData data(texts, images);
    tabs_ = std::make_unique<CTN4TabControl>();
    // The record is handed over as an address in an integer and dies when this function returns,
    // so the control must take its ids from it during Attach.
    EXPECT_EQ(tabs_->Attach(widget_, &target_, reinterpret_cast<int64_t>(&data), 0, -1), kResultSuccess);
    return tabs_.get();
  }
  // Needs an index that has a tab, since FindTab gives null for any other.
  CWidget* TabWidget(int32_t index) const { return tabs_->FindTab(index)->GetWidget(); }

  CWidget* widget_ = nullptr;
  std::unique_ptr<CTN4TabControl> tabs_;
};

TEST_F(TabControlTest, TheTabsShareTheWidthTheFirstTakingTheSparePixels) {
  CTN4TabControl* tabs = MakeTabs();
  EXPECT_EQ(tabs->GetTypeCode(), kControlTabControl);
  ASSERT_EQ(tabs->GetTabCount(), 3);
  EXPECT_EQ(tabs->HasImageTabs(), 0);
  // Two gaps leave 98 of the 100 pixels, which is 3 times 32 and 2 over: the first two tabs are 33
  // wide and the last is 32. The right edge is exclusive, so a tab ending at 33 is followed by one
  // starting at 34.
  const Rect frames[] = {{0, 0, 33, 24}, {34, 0, 67, 24}, {68, 0, 100, 24}};
  for (int32_t i = 0; i < 3; ++i) {
    CWidget* tab = TabWidget(i);
    EXPECT_EQ(tab->GetFrame(), frames[i]) << i;
    EXPECT_EQ(tab->GetUserData(CTN4TabControl::kTabValueSlot), 11 * (i + 1));
    EXPECT_EQ(tab->GetUserData(CTN4TabControl::kTabStateSlot), 0) << "no state before a selection";
    EXPECT_EQ(tabs->FindTab(i)->GetTypeCode(), kControlBorderlessButton);
  }
  vCString text;
  dynamic_cast<CTxWidget*>(TabWidget(1)->FindById(CTN4TabControl::kTextTabTextId))->GetText(text);
  EXPECT_EQ(text, vCString(u"Paper"));
  EXPECT_EQ(tabs->GetTabValue(2), 33);
  EXPECT_EQ(tabs->GetTabValue(3), 0);
  EXPECT_EQ(tabs->FindTab(3), nullptr);

  // Eleven entries build no tabs and keep the old ones.
  CTextList* many = AddList(kLongList, std::vector<std::u16string>(11, u"x"));
  // Too many entries still count as success, so it is the tab count that shows nothing was built.
  EXPECT_EQ(tabs->BuildTabs(many, nullptr), kResultSuccess);
  EXPECT_EQ(tabs->GetTabCount(), 3);
  CTextList* one = AddList(kLongList + 1, {u"Only"});
  EXPECT_EQ(tabs->BuildTabs(one, nullptr), kResultSuccess);
  ASSERT_EQ(tabs->GetTabCount(), 1);
  EXPECT_EQ(TabWidget(0)->GetFrame(), (Rect{0, 0, 100, 24}));
  EXPECT_EQ(widget_->GetChildCount(), 1) << "the old tabs' widgets are gone";
}

TEST_F(TabControlTest, AClickSelectsATabAndTellsItsIndex) {
  CTN4TabControl* tabs = MakeTabs();
  // The row starts at x 20, so the press falls at 50 inside it, between the second tab's edges 34
  // and 67.
  PressAt({70, 160});  // the second tab
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{1.0f});
  EXPECT_EQ(tabs->GetSelectedIndex(), 1);
  EXPECT_EQ(widget_->GetChild(0), TabWidget(1)) << "the selected tab lies over its neighbours";
  EXPECT_EQ(FaceOf(TabWidget(1)), 0xFFFFFFFFu);
  EXPECT_EQ(TabWidget(1)->GetChild(0)->GetOpacity(), 250u);
  EXPECT_EQ(FaceOf(TabWidget(0)), 0xFFB3B3B3u);
  EXPECT_EQ(TabWidget(0)->GetChild(0)->GetOpacity(), 120u);
  // The first selection gives a state to the unselected tabs as well; before it the slot held 0.
  EXPECT_EQ(TabWidget(2)->GetUserData(CTN4TabControl::kTabStateSlot), CTN4TabControl::kTabNotSelected);

  // Owners select quietly: by index (rounded) and by value.
  float value = 1.6f;
  const int64_t param = ParamFromPointer(&value);
  // The float travels as a pointer split into two halves, and the last argument 1 means set rather
  // than read. 1.6 rounds to index 2.
  tabs->HandleMessage(msg::kSetValue, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(tabs->GetSelectedIndex(), 2);
  EXPECT_EQ(tabs->SelectByValue(11), 0);
  // No entry has the value 99, so the selection stays on the tab chosen one line above.
  EXPECT_EQ(tabs->SelectByValue(99), -1);
  EXPECT_EQ(tabs->GetSelectedIndex(), 0);
  tabs->SelectTab(7, 0);
  EXPECT_EQ(tabs->GetSelectedIndex(), 0) << "no tab, no change";
  // The single note comes from the press; the selections made by the owner added none.
  EXPECT_EQ(target_.Count(msg::kValueChanged), 1);

  // A dark interface has dark faces.
  ui_.SetUILightingMode(1);
  // The faces are read after a new selection, which paints the tabs for the lighting mode now in
  // force.
  tabs->SelectTab(2, 0);
  EXPECT_EQ(FaceOf(TabWidget(2)), 0xFF303030u);
  EXPECT_EQ(FaceOf(TabWidget(0)), 0xFF444444u);
  tabs->SetShade(1, 0);
  uint32_t colour = 0;
  dynamic_cast<CTxWidget*>(TabWidget(0)->GetChild(0))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
}

TEST_F(TabControlTest, AChoiceFromTheMenuOfTheTabsSelectsAndTells) {
  CTN4TabControl* tabs = MakeTabs();
  // A menu choice carries the id of the menu's list in the sender argument. It is a number cast to
  // a pointer and must not be dereferenced.
  auto* menu = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(kTabsList));
  EXPECT_EQ(tabs->HandleNotification(msg::kMenuChoice, menu, 33, 0, 1), kResultHandled);
  EXPECT_EQ(tabs->GetSelectedIndex(), 2);
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{2.0f});
  auto* other = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(kTabsList + 9));
  // A choice from another list and a value that no entry has are both answered as handled, but
  // neither moves the selection nor reaches the target.
  EXPECT_EQ(tabs->HandleNotification(msg::kMenuChoice, other, 11, 0, 1), kResultHandled);
  EXPECT_EQ(tabs->HandleNotification(msg::kMenuChoice, menu, 77, 0, 1), kResultHandled);
  EXPECT_EQ(tabs->GetSelectedIndex(), 2);
  EXPECT_EQ(target_.Count(msg::kValueChanged), 1);
}

TEST_F(TabControlTest, ARightClickOpensTheTabsAsAMenuAtTheRowsCentre) {
  UseMenus();
  CTN4TabControl* tabs = MakeTabs();
  // The selected tab differs from the one pressed below, so the tick is shown to follow the
  // selection and not the press.
  tabs->SelectTab(2, 0);
  RightPressAt({30, 160}, 2, {300, 280});
  EXPECT_TRUE(TrackedMenus().empty()) << "a release outside opens no menu";

  plat::HeadlessMenus::QueueChoice({0});
  RightPressAt({30, 160});
  const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(ItemTexts(menus[0]), (std::vector<std::u16string>{u"Brush", u"Paper", u"Light"}));
  EXPECT_EQ(TickedItems(menus[0]), std::vector<int32_t>{2});
  // The row is 100 by 24 at (20, 150), so its centre is 20 + 50 and 150 + 12, although the press
  // was at (30, 160).
  EXPECT_EQ(menus[0].x, 70);
  EXPECT_EQ(menus[0].y, 162);
  DeliverMenuChoices();
  EXPECT_EQ(tabs->GetSelectedIndex(), 0);
  EXPECT_EQ(target_.Values(msg::kValueChanged), std::vector<float>{0.0f});
}

TEST_F(TabControlTest, ImageTabsShowTheFramesOfTheirList) {
  auto* pictures = new vCImageList8(1);
  pictures->SetResourceId(kTabPictures);
  // One frame for each of the three texts: tab 2 is expected to show frame 2.
  for (int32_t i = 0; i < 3; ++i) pictures->AddImage(new CImage8(16, 16));
  ASSERT_EQ(AddToResourcePool(kResourcePoolLists, pictures), kResultSuccess);
  CTN4TabControl* tabs = MakeTabs(kTabsList, kTabPictures);
  EXPECT_EQ(tabs->HasImageTabs(), 1);
  auto* picture = dynamic_cast<CMaskWidget*>(TabWidget(2)->FindById(CTN4TabControl::kImageTabPictureId));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetImageList(), pictures);
  EXPECT_EQ(picture->GetImageIndex(), 2);
  EXPECT_EQ(tabs->FindTab(2)->GetName(), vCString(u"Light"));

  // A picture list that is missing gives text tabs.
  tabs_.reset();
  tabs = MakeTabs(kTabsList, 9999);
  EXPECT_EQ(tabs->HasImageTabs(), 0);
  EXPECT_NE(TabWidget(0)->FindById(CTN4TabControl::kTextTabTextId), nullptr);
  // The texts still give the menu and a rebuild.
  EXPECT_EQ(tabs->GetTextListId(), kTabsList);
  auto* menu = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(kTabsList));
  EXPECT_EQ(tabs->HandleNotification(msg::kMenuChoice, menu, 22, 0, 1), kResultHandled);
  EXPECT_EQ(tabs->GetSelectedIndex(), 1);
  // Null lists are loaded again by the stored ids; the picture list is still missing, and that is
  // still no error.
  EXPECT_EQ(tabs->BuildTabs(nullptr, nullptr), kResultSuccess);
  EXPECT_NE(tabs->FindTab(2), nullptr);
}

TEST_F(TabControlTest, ALongTextShrinksButNotBelowNinePoints) {
  // Two tabs share 99 pixels after the gap, which leaves the long text too little room at the
  // normal size.
  AddList(kLongList, {u"An extraordinarily long name", u"B"});
  MakeTabs(kLongList);
  auto* caption = dynamic_cast<CTxWidget*>(TabWidget(0)->FindById(CTN4TabControl::kTextTabTextId));
  EXPECT_EQ(caption->GetPointSize(), 9.0f);
  auto* short_caption = dynamic_cast<CTxWidget*>(TabWidget(1)->FindById(CTN4TabControl::kTextTabTextId));
  EXPECT_EQ(short_caption->GetPixelSize(), 13) << "a text that fits keeps its size";
}

TEST_F(TabControlTest, CreateNeedsItsRecordAndItsTextList) {
  CWidget* widget = AddWidget({0, 0, 100, 20}, 1);
  CTN4TabControl no_record;
  EXPECT_EQ(no_record.Attach(widget, &target_, 0, 0, -1), kResultBadParameter);
  CTN4TabControlData missing(9999, -1);
  CTN4TabControl no_list;
  // The record is present but names a list that is not in the pool, which gives a different code
  // from having no record.
  EXPECT_EQ(no_list.Attach(widget, &target_, reinterpret_cast<int64_t>(&missing), 0, -1), kResultCreateFailed);
}

}  // namespace
