// The menu manager's menus on a real X server (the private Xvfb of
// tools/with_xvfb.sh), driven as a user drives them: the menu opens at its
// point, a click on an item hands the target its choice, Escape closes the
// menu with none. Without a display every test skips.
#include <gtest/gtest.h>

#include "app/ui/menu_manager_test_support.h"
#include "platform/backend.h"
#include "platform/testing/fake_input.h"

namespace {

using menu_test::ChoiceTarget;

class MenuManagerOnX11 : public menu_test::MenuTest {
 protected:
  void SetUp() override {
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    started_ = true;
    MenuTest::SetUp();
    plat::ShowNativeWindow(main_->GetWindowHandle(), true);
    ASSERT_TRUE(plat::WaitForNativeWindowShown(main_->GetWindowHandle(), 2000));
    AddList(4711, {{u"Open", 31}, {u"-", 0}, {u"Grid", 32}, {u"Close", 33}});
  }
  void TearDown() override {
    if (!started_) return;
    plat::SetMenuShownCallbackForTesting({});
    MenuTest::TearDown();
    plat::StopRealBackend();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  static void ClickAt(const plat::WindowRect& r) {
    ASSERT_TRUE(plat::MovePointerForTesting((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(plat::ClickForTesting(1));
  }
  static void Key(const char* keysym_name) {
    ASSERT_TRUE(plat::SetKeyForTesting(keysym_name, true));
    ASSERT_TRUE(plat::SetKeyForTesting(keysym_name, false));
  }
  // Opens the list's menu at the screen point for the target, then hands the
  // messages the menu posted to the menu manager as the message filter does.
  void Open(ChoiceTarget& target, int32_t x, int32_t y) {
    CTN3MenuInfo info;
    info.menu_resource_id = 4711;
    info.position = {x, y};
    ASSERT_EQ(menus_->ShowPopupMenu(&info, &target), kResultSuccess);
    plat::Message message;
    while (plat::PeekMessage(message, nullptr, plat::kMenuCommandMessage, plat::kMenuCommandMessage, true)) {
      menus_->OnMenuCommand(message);
    }
  }

  bool started_ = false;
};

TEST_F(MenuManagerOnX11, AClickOnAnItemHandsTheTargetItsChoice) {
  int32_t shown = 0;
  plat::SetMenuShownCallbackForTesting([&](const plat::ShownMenu& menu) {
    ++shown;
    EXPECT_EQ(menu.rect.left, 150);
    EXPECT_EQ(menu.rect.top, 120);
    ASSERT_EQ(menu.items.size(), 4u);  // the separator has its place
    ClickAt(menu.items[2]);            // "Grid"
  });
  ChoiceTarget target;
  Open(target, 150, 120);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(target.choices.size(), 1u);
  EXPECT_EQ(target.choices[0].list_id, 4711);
  EXPECT_EQ(target.choices[0].value, 32);
}

TEST_F(MenuManagerOnX11, EscapeClosesTheMenuWithNoChoice) {
  int32_t shown = 0;
  plat::SetMenuShownCallbackForTesting([&](const plat::ShownMenu&) {
    ++shown;
    Key("Escape");
  });
  ChoiceTarget target;
  Open(target, 60, 60);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(target.choices.empty());
}

}  // namespace
