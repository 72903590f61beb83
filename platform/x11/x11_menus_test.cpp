// Pop-up menus on a real X server (the private Xvfb of tools/with_xvfb.sh):
// the menu opens at the point with the pointer and keyboard grabbed, and the
// user's clicks and keys (XTest) choose or dismiss it. Without a display
// every test skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/events_internal.h"
#include "platform/menu_drawing.h"
#include "platform/menus.h"
#include "platform/testing/menu_items.h"
#include "platform/testing/x11_uncover.h"
#include "platform/windows.h"
#include "platform/x11/x11_connection.h"

namespace {

using plat::MenuHandle;
using plat::MenuItem;
using tintora_test::TextItem;

class X11MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    display_ = plat::x11::GetConnection();
    plat::ResetMessageQueue();
    owner_ = plat::CreateNativeWindow();
    ASSERT_NE(owner_, nullptr);
    plat::SetClientRect(owner_, {50, 50, 450, 350});
    plat::ShowNativeWindow(owner_, true);
    ASSERT_TRUE(plat::WaitForNativeWindowShown(owner_, 2000));

    // "Open\tCtrl+O", a separator, "Close" (disabled), "Grid" (ticked),
    // "Recent" > {"first", "second"}, "Quit".
    top_ = plat::CreatePopupMenu();
    sub_ = plat::CreateMenu();
    plat::SetMenuInfo(top_, {plat::kMenuStyleNotifyByPosition, 0});
    plat::SetMenuInfo(sub_, {plat::kMenuStyleNotifyByPosition, 0});
    plat::InsertMenuItem(sub_, 9, TextItem(u"first", 10));
    plat::InsertMenuItem(sub_, 9, TextItem(u"second", 11));
    plat::InsertMenuItem(top_, 9, TextItem(u"Open\tCtrl+O", 1));
    plat::InsertMenuItem(top_, 9, tintora_test::SeparatorItem());
    plat::InsertMenuItem(top_, 9, TextItem(u"Close", 2, plat::kMenuStateDisabled | plat::kMenuStateGrayed));
    plat::InsertMenuItem(top_, 9, TextItem(u"Grid", 3, plat::kMenuStateChecked));
    MenuItem recent = TextItem(u"Recent", 4);
    recent.submenu = sub_;
    plat::InsertMenuItem(top_, 9, recent);
    plat::InsertMenuItem(top_, 9, TextItem(u"Quit", 5));
  }
  void TearDown() override {
    plat::SetMenuShownCallbackForTesting({});
    if (display_ != nullptr) {
      plat::DestroyMenu(top_);
      plat::DestroyNativeWindow(owner_);
      plat::StopRealBackend();
    }
    plat::ResetMessageQueue();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  void Move(const plat::WindowRect& r) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), (r.left + r.right) / 2, (r.top + r.bottom) / 2,
                         CurrentTime);
    XSync(display_, False);
  }
  void Click() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  void Key(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
  }
  // 0x00RRGGBB of the window's pixel.
  uint32_t PixelOf(unsigned long window, int32_t x, int32_t y) {
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFFu;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
  }

  // The owner's menu messages: kUninitMenuPopupMessage, then the choice.
  std::vector<plat::Message> MenuMessages() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (plat::PeekMessage(m, owner_, plat::kCommandMessage, plat::kMenuCommandMessage, true)) out.push_back(m);
    return out;
  }
  void ExpectDismissed() {
    const std::vector<plat::Message> posted = MenuMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, plat::kUninitMenuPopupMessage);
  }
  void ExpectChosen(MenuHandle menu, uint64_t position) {
    const std::vector<plat::Message> posted = MenuMessages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, plat::kUninitMenuPopupMessage);
    EXPECT_EQ(posted[1].message, plat::kMenuCommandMessage);
    EXPECT_EQ(plat::MenuFromParam(posted[1].lparam), menu);
    EXPECT_EQ(posted[1].wparam, position);
  }

  // Whether another program could take the pointer now.
  bool PointerFreeForOthers() {
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) return false;
    const int result = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    XCloseDisplay(other);
    return result == GrabSuccess;
  }

  Display* display_ = nullptr;
  plat::WindowHandle owner_ = nullptr;
  MenuHandle top_ = nullptr;
  MenuHandle sub_ = nullptr;
};

TEST_F(X11MenusTest, TheMenuOpensAtThePointAndAClickOnAnItemPostsItsChoice) {
  int32_t shown = 0;
  plat::SetMenuShownCallbackForTesting([&](const plat::ShownMenu& menu) {
    ++shown;
    EXPECT_EQ(menu.menu, top_);
    EXPECT_EQ(menu.rect.left, 120);
    EXPECT_EQ(menu.rect.top, 130);
    ASSERT_EQ(menu.items.size(), 6u);
    EXPECT_FALSE(PointerFreeForOthers()) << "the menu holds the pointer";
    EXPECT_EQ(PixelOf(menu.system_id, 0, 0), plat::kMenuFrame & 0xFFFFFFu);
    EXPECT_EQ(PixelOf(menu.system_id, menu.rect.right - menu.rect.left - 4, 2), plat::kMenuBackground & 0xFFFFFFu);
    Move(menu.items[5]);
    Click();
  });
  ASSERT_TRUE(plat::TrackPopupMenu(top_, 0, 120, 130, owner_));
  EXPECT_EQ(shown, 1);
  ExpectChosen(top_, 5);
  EXPECT_TRUE(PointerFreeForOthers()) << "and lets it go when it closes";
}

TEST_F(X11MenusTest, EscapeOrAPressOutsideClosesTheMenuWithNoChoice) {
  const std::vector<std::function<void(const plat::ShownMenu&)>> kDismissals = {
      [&](const plat::ShownMenu&) { Key(XK_Escape); },
      [&](const plat::ShownMenu& menu) {
        Move({menu.rect.right + 20, menu.rect.bottom + 20, menu.rect.right + 21, menu.rect.bottom + 21});
        Click();
      },
  };
  for (const auto& dismiss : kDismissals) {
    plat::SetMenuShownCallbackForTesting(dismiss);
    ASSERT_TRUE(plat::TrackPopupMenu(top_, plat::kTrackRightAlign, 400, 100, owner_));
    ExpectDismissed();
  }
}

// The session ends while the menu is open: it closes with no choice, and
// the session end waits in the queue for the program.
TEST_F(X11MenusTest, ASessionEndClosesTheMenuWithNoChoice) {
  plat::SetMenuShownCallbackForTesting(
      [&](const plat::ShownMenu&) { plat::detail::NoteSessionEnd(plat::kEndSessionLogoff); });
  ASSERT_TRUE(plat::TrackPopupMenu(top_, 0, 120, 130, owner_));
  ExpectDismissed();
  plat::Message end;
  EXPECT_TRUE(plat::PeekMessage(end, nullptr, plat::kEndSessionMessage, plat::kEndSessionMessage, true));
  EXPECT_TRUE(PointerFreeForOthers());
  // A menu opened after that, by a press that came before the session end,
  // closes at once too rather than wait for a choice nobody makes.
  plat::SetMenuShownCallbackForTesting({});
  ASSERT_TRUE(plat::TrackPopupMenu(top_, 0, 120, 130, owner_));
  ExpectDismissed();
  EXPECT_TRUE(PointerFreeForOthers());
}

// Another window uncovers part of the owner while the menu is open: the
// owner is drawn again before the menu closes, and nothing but that paint is
// handed out meanwhile.
TEST_F(X11MenusTest, TheOwnerUncoveredWhileTheMenuIsOpenIsDrawnAgain) {
  tintora_test::ModalPaints::Start();
  std::atomic<bool> drawn{false};
  std::thread other;
  plat::SetMenuShownCallbackForTesting([&](const plat::ShownMenu& menu) {
    // Below the menu's bottom, inside the owner's client area.
    const plat::WindowRect below{60, std::max(menu.rect.bottom, 60) + 10, 200, std::max(menu.rect.bottom, 60) + 40};
    other = std::thread([&, below] {
      EXPECT_TRUE(tintora_test::CoverAndUncover(below));
      drawn.store(tintora_test::ModalPaints::WaitFor(owner_, std::chrono::seconds(5)));
      Display* keys = XOpenDisplay(nullptr);
      ASSERT_NE(keys, nullptr);
      const KeyCode escape = XKeysymToKeycode(keys, XK_Escape);
      XTestFakeKeyEvent(keys, escape, True, CurrentTime);
      XTestFakeKeyEvent(keys, escape, False, CurrentTime);
      XSync(keys, False);
      XCloseDisplay(keys);
    });
  });
  ASSERT_TRUE(plat::TrackPopupMenu(top_, 0, 120, 60, owner_));
  other.join();
  plat::SetModalDispatch(nullptr);
  ExpectDismissed();
  EXPECT_TRUE(drawn.load()) << "the owner waited for the menu to close";
  EXPECT_FALSE(tintora_test::ModalPaints::OtherMessage().load());
}

TEST_F(X11MenusTest, TheKeysWalkTheItemsAndTheSubMenu) {
  plat::SetMenuShownCallbackForTesting([&](const plat::ShownMenu& menu) {
    if (menu.level == 0) {
      // Open, Close, Grid, Recent (the separator passed over), into it.
      for (KeySym k : {XK_Down, XK_Down, XK_Down, XK_Down, XK_Right}) Key(k);
    } else {
      EXPECT_EQ(menu.menu, sub_);
      Key(XK_Down);  // from "first" to "second"
      Key(XK_Return);
    }
  });
  ASSERT_TRUE(plat::TrackPopupMenu(top_, 0, 100, 100, owner_));
  ExpectChosen(sub_, 1);
}

TEST_F(X11MenusTest, ThePointerOpensTheSubMenuAndOnlyEnabledItemsCanBeChosen) {
  unsigned long top_window = 0;
  plat::WindowRect top_rect;
  plat::WindowRect recent;
  plat::SetMenuShownCallbackForTesting([&](const plat::ShownMenu& menu) {
    if (menu.level == 0) {
      top_window = menu.system_id;
      top_rect = menu.rect;
      recent = menu.items[4];
      Move(menu.items[2]);  // "Close", disabled: nothing happens
      Click();
      Move(menu.items[4]);
      return;
    }
    EXPECT_EQ(menu.menu, sub_);
    EXPECT_EQ(menu.rect.left, recent.right - 2);
    // The parent's item shows highlighted while its sub-menu is open.
    EXPECT_EQ(PixelOf(top_window, recent.right - recent.left - 5, (recent.top + recent.bottom) / 2 - top_rect.top),
              plat::kMenuHighlight & 0xFFFFFFu);
    Move(menu.items[0]);
    Click();
  });
  ASSERT_TRUE(plat::TrackPopupMenu(top_, 0, 100, 100, owner_));
  ExpectChosen(sub_, 0);
}

}  // namespace
