// Pop-up menus on the headless backend: the tree the program builds, and the
// scripted choice that a track answers with, posted as the desktop posts it.
#include "platform/menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"
#include "platform/testing/menu_items.h"
#include "platform/windows.h"

namespace {

using plat::MenuHandle;
using plat::MenuItem;
using tintora_test::SeparatorItem;
using tintora_test::TextItem;

// Gives each test an owner window, an empty message queue and no scripted choices left from an
// earlier test. Menus are not covered by the reset, so a test destroys the ones it makes.
class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    plat::HeadlessMenus::Reset();
    owner_ = plat::CreateNativeWindow();
  }
  void TearDown() override {
    plat::DestroyNativeWindow(owner_);
    // The script and the queue are process-wide, so what a test leaves unread would otherwise show
    // up in the next one.
    plat::HeadlessMenus::Reset();
    plat::ResetMessageQueue();
  }

  // "Open\tCtrl+O", a separator, "Recent >" with two entries (the second
  // disabled), a checked radio item; notification by position throughout.
  MenuHandle BuildTree() {
    // The caller has to destroy the returned menu; that takes sub_ along, since it hangs under the
    // third item.
    MenuHandle top = plat::CreatePopupMenu();
    sub_ = plat::CreateMenu();
    // Both menus get the style, because the menu that holds the chosen item decides the kind of
    // message. The values 41 and 42 tell their records apart.
    const plat::MenuInfo by_position{plat::kMenuStyleNotifyByPosition, 41};
    EXPECT_TRUE(plat::SetMenuInfo(top, by_position));
    EXPECT_TRUE(plat::SetMenuInfo(sub_, {plat::kMenuStyleNotifyByPosition, 42}));
    // The positions count from 1 here, yet each insertion appends: 1 is past the end of an empty
    // menu, and 2 is past the end of a menu with one item. The items therefore end up at 0 and 1,
    // and those of the top menu at 0 to 3.
    EXPECT_TRUE(plat::InsertMenuItem(sub_, 1, TextItem(u"first.ptg", 295, 0, 7)));
    EXPECT_TRUE(plat::InsertMenuItem(sub_, 2, TextItem(u"second.ptg", 296, plat::kMenuStateDisabled, 8)));
    EXPECT_TRUE(plat::InsertMenuItem(top, 1, TextItem(u"Open\tCtrl+O", 1, 0, 100)));
    EXPECT_TRUE(plat::InsertMenuItem(top, 2, SeparatorItem()));
    MenuItem recent = TextItem(u"Recent", 3);
    recent.submenu = sub_;
    EXPECT_TRUE(plat::InsertMenuItem(top, 3, recent));
    MenuItem radio = TextItem(u"Pods", 4, plat::kMenuStateChecked, 104);
    radio.type = plat::kMenuItemRadioCheck;
    EXPECT_TRUE(plat::InsertMenuItem(top, 4, radio));
    return top;
  }

  // The messages the owner was posted, in order.
  std::vector<plat::Message> Posted() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (plat::PeekMessage(m, owner_, 0, 0, true)) out.push_back(m);
    return out;
  }

  plat::WindowHandle owner_ = nullptr;
  MenuHandle sub_ = nullptr;
};

TEST_F(MenusTest, ItemsGoWhereTheyAreInsertedAndSubMenusBelongToOneItem) {
  MenuHandle menu = plat::CreatePopupMenu();
  ASSERT_TRUE(plat::IsMenu(menu));
  // The list grows from b to a, b and then to a, b, c, so the ids read 1, 2, 3 in order below.
  EXPECT_TRUE(plat::InsertMenuItem(menu, 5, TextItem(u"b", 2)));   // past the end: appended
  EXPECT_TRUE(plat::InsertMenuItem(menu, 0, TextItem(u"a", 1)));   // before the first
  EXPECT_TRUE(plat::InsertMenuItem(menu, -1, TextItem(u"c", 3)));  // appended
  ASSERT_EQ(plat::GetMenuItemCount(menu), 3);
  MenuItem item;
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(plat::GetMenuItem(menu, i, item));
    EXPECT_EQ(item.id, static_cast<uint32_t>(i + 1));
  }
  EXPECT_FALSE(plat::GetMenuItem(menu, 3, item));
  // The new state replaces the old one whole, so flags to be kept must be passed again.
  EXPECT_TRUE(plat::SetMenuItemState(menu, 1, plat::kMenuStateChecked | plat::kMenuStateGrayed));
  ASSERT_TRUE(plat::GetMenuItem(menu, 1, item));
  EXPECT_EQ(item.state, plat::kMenuStateChecked | plat::kMenuStateGrayed);
  EXPECT_FALSE(plat::SetMenuItemState(menu, 9, 0));

  MenuHandle sub = plat::CreateMenu();
  MenuItem opens = TextItem(u"more", 4);
  opens.submenu = sub;
  EXPECT_TRUE(plat::InsertMenuItem(menu, 9, opens));
  // The first insertion gave the sub-menu a parent, and that alone makes the second one fail.
  EXPECT_FALSE(plat::InsertMenuItem(menu, 9, opens)) << "a sub-menu hangs under one item";
  MenuItem loop = TextItem(u"loop", 5);
  loop.submenu = menu;
  // The menu has no parent, so the one-item rule lets it pass; the walk up from sub, which reaches
  // the menu, is what refuses it.
  EXPECT_FALSE(plat::InsertMenuItem(sub, 0, loop)) << "a menu cannot hold itself";
  // A number far beyond the serials handed out so far, so the handle is not null but names no
  // menu.
  loop.submenu = plat::MenuFromParam(12345678);
  EXPECT_FALSE(plat::InsertMenuItem(sub, 0, loop));

  // Destroying a sub-menu empties its item; destroying the menu takes its
  // sub-menus along, and no handle comes back for a new menu.
  MenuHandle inner = plat::CreateMenu();
  MenuItem deeper = TextItem(u"deeper", 6);
  deeper.submenu = inner;
  EXPECT_TRUE(plat::InsertMenuItem(sub, 0, deeper));
  // The item "deeper" stays in sub with its link cleared.
  EXPECT_TRUE(plat::DestroyMenu(inner));
  ASSERT_TRUE(plat::GetMenuItem(sub, 0, item));
  EXPECT_EQ(item.submenu, nullptr);
  EXPECT_TRUE(plat::DestroyMenu(menu));
  EXPECT_FALSE(plat::IsMenu(sub));
  EXPECT_FALSE(plat::DestroyMenu(menu));
  EXPECT_EQ(plat::GetMenuItemCount(menu), -1);
  plat::MenuInfo info;
  EXPECT_FALSE(plat::GetMenuInfo(menu, info));
  MenuHandle fresh = plat::CreatePopupMenu();
  // Serials only grow, so a new menu differs even from handles whose menus are gone.
  EXPECT_NE(fresh, menu);
  EXPECT_NE(fresh, sub);
  EXPECT_NE(fresh, inner);
  EXPECT_TRUE(plat::DestroyMenu(fresh));
}

TEST_F(MenusTest, ATrackRecordsTheTreeAndPostsTheScriptedChoiceByPosition) {
  MenuHandle top = BuildTree();
  // Positions count from 0 and include the separator, which makes "Recent" number 2.
  plat::HeadlessMenus::QueueChoice({2, 0});  // "Recent" > "first.ptg"
  ASSERT_TRUE(plat::TrackPopupMenu(top, plat::kTrackRightAlign, 300, 200, owner_));

  const std::vector<plat::TrackedMenuRecord> tracked = plat::HeadlessMenus::TrackedMenus();
  ASSERT_EQ(tracked.size(), 1u);
  EXPECT_EQ(tracked[0].owner, owner_);
  EXPECT_EQ(tracked[0].flags, plat::kTrackRightAlign);
  EXPECT_EQ(tracked[0].x, 300);
  EXPECT_EQ(tracked[0].y, 200);
  const plat::MenuRecord& tree = tracked[0].tree;
  EXPECT_EQ(tree.menu, top);
  EXPECT_EQ(tree.info.data, 41u);
  ASSERT_EQ(tree.items.size(), 4u);
  EXPECT_EQ(tree.items[0].item.text, u"Open\tCtrl+O");
  EXPECT_EQ(tree.items[1].item.type, plat::kMenuItemSeparator);
  EXPECT_EQ(tree.items[3].item.type, plat::kMenuItemRadioCheck);
  EXPECT_EQ(tree.items[3].item.state, plat::kMenuStateChecked);
  // The nested record is a vector with one entry when the item has a sub-menu, and empty
  // otherwise.
  ASSERT_EQ(tree.items[2].submenu.size(), 1u);
  EXPECT_EQ(tree.items[2].submenu[0].menu, sub_);
  ASSERT_EQ(tree.items[2].submenu[0].items.size(), 2u);
  EXPECT_EQ(tree.items[2].submenu[0].items[1].item.state, plat::kMenuStateDisabled);

  // The close first, then the choice: its position in the sub-menu that holds it.
  const std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].message, plat::kUninitMenuPopupMessage);
  EXPECT_EQ(posted[1].message, plat::kMenuCommandMessage);
  EXPECT_EQ(posted[1].wparam, 0u);
  EXPECT_EQ(plat::MenuFromParam(posted[1].lparam), sub_);
  MenuItem chosen;
  // Goes the way a program would: the message gives the menu and the position, and these lead back
  // to the item with the value 7.
  ASSERT_TRUE(plat::GetMenuItem(plat::MenuFromParam(posted[1].lparam), static_cast<int32_t>(posted[1].wparam), chosen));
  EXPECT_EQ(chosen.data, 7u);
  EXPECT_TRUE(plat::DestroyMenu(top));
}

TEST_F(MenusTest, WhatAUserCouldNotChooseDismissesTheMenu) {
  MenuHandle top = BuildTree();
  // Each path fails at a different check: no step at all, a separator, a last step onto a
  // sub-menu, a disabled item, a position past the two entries, and a step down from an item
  // without a sub-menu.
  const std::vector<std::vector<int32_t>> kNoChoice = {
      {},      // dismissed
      {1},     // a separator
      {2},     // the item that opens a sub-menu
      {2, 1},  // a disabled item
      {2, 5},  // no such item
      {0, 0},  // "Open" has no sub-menu
  };
  for (const std::vector<int32_t>& path : kNoChoice) plat::HeadlessMenus::QueueChoice(path);
  // Six queued paths make seven tracks, and the seventh finds the queue empty.
  for (size_t i = 0; i <= kNoChoice.size(); ++i) {  // the last one without a queued choice
    ASSERT_TRUE(plat::TrackPopupMenu(top, 0, 10, 10, owner_));
    const std::vector<plat::Message> posted = Posted();
    // One message per round means the close and no choice; earlier rounds do not add up, because
    // Posted has removed their messages.
    ASSERT_EQ(posted.size(), 1u) << "choice " << i;
    EXPECT_EQ(posted[0].message, plat::kUninitMenuPopupMessage);
  }
  // Nothing opens for no menu or no owner.
  EXPECT_FALSE(plat::TrackPopupMenu(plat::MenuFromParam(999999), 0, 0, 0, owner_));
  EXPECT_FALSE(plat::TrackPopupMenu(top, 0, 0, 0, nullptr));
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(plat::DestroyMenu(top));
}

TEST_F(MenusTest, AMenuWithoutNotificationByPositionPostsTheItemsId) {
  MenuHandle menu = plat::CreatePopupMenu();
  // The id has its top bit set, so it would arrive as a different 64-bit number if it were widened
  // as a signed value on its way into wparam.
  ASSERT_TRUE(plat::InsertMenuItem(menu, 0, TextItem(u"Undo", 0xB2DFA04F)));
  plat::HeadlessMenus::QueueChoice({0});
  ASSERT_TRUE(plat::TrackPopupMenu(menu, 0, 0, 0, owner_));
  const std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 2u);
  // The menu's style was left at its default of 0, so the id is sent instead of the position.
  EXPECT_EQ(posted[1].message, plat::kCommandMessage);
  EXPECT_EQ(posted[1].wparam, 0xB2DFA04Fu);
  EXPECT_TRUE(plat::DestroyMenu(menu));
}

}  // namespace
