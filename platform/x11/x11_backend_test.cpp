// The X11 backend against a real X server. tools/with_xvfb.sh gives this
// program a private Xvfb display; without one every test skips.
// Xlib's macros (None, Bool, Status) clash with names inside gtest, so gtest
// comes first.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/keyboard_layout.h"
#include "platform/window_enable.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"

namespace {

using plat::Message;

class X11BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    plat::ResetMessageQueue();
    display_ = plat::x11::GetConnection();
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 64, 64, 0,
                                  BlackPixel(display_, screen), WhitePixel(display_, screen));
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask);
    handle_ = plat::CreateNativeWindow();
    plat::x11::RegisterWindow(window_, handle_);
  }
  void TearDown() override {
    if (display_ != nullptr) {
      plat::x11::UnregisterWindow(window_);
      XDestroyWindow(display_, window_);
      plat::StopRealBackend();
      plat::DestroyNativeWindow(handle_);
    }
    plat::ResetMessageQueue();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  void SendKey(int type, KeySym keysym, unsigned int state) {
    const unsigned int keycode = XKeysymToKeycode(display_, keysym);
    ASSERT_NE(keycode, 0u);
    SendKeycode(type, keycode, state);
  }
  void SendKeycode(int type, unsigned int keycode, unsigned int state) {
    XEvent event = {};
    event.xkey.type = type;
    event.xkey.display = display_;
    event.xkey.window = window_;
    event.xkey.root = DefaultRootWindow(display_);
    event.xkey.time = ++time_;
    event.xkey.state = state;
    event.xkey.keycode = keycode;
    event.xkey.same_screen = True;
    XSendEvent(display_, window_, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }

  // Keycodes the server's map leaves without symbols, from the top down.
  std::vector<int> FreeKeycodes(size_t wanted) const {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display_, &first, &last);
    int per = 0;
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &per);
    std::vector<int> free_codes;
    for (int code = last; map != nullptr && code >= first && free_codes.size() < wanted; --code) {
      bool empty = true;
      for (int k = 0; k < per; ++k) empty = empty && map[(code - first) * per + k] == NoSymbol;
      if (empty) free_codes.push_back(code);
    }
    if (map != nullptr) XFree(map);
    return free_codes;
  }
  // Gives the keycode the symbols (NoSymbol for none) and waits until this
  // connection's copy of the map has them, the queue then empty.
  void MapKey(int keycode, std::vector<KeySym> symbols) {
    XChangeKeyboardMapping(display_, keycode, static_cast<int>(symbols.size()), symbols.data(), 1);
    XSync(display_, False);
    XEvent pending;
    while (XCheckTypedEvent(display_, MappingNotify, &pending)) XRefreshKeyboardMapping(&pending.xmapping);
    plat::x11::TranslatePendingEvents();
    plat::ResetMessageQueue();
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  plat::WindowHandle handle_ = nullptr;
  Time time_ = 1000;
};

TEST_F(X11BackendTest, KeyPressesArriveAsKeyDownCharacterKeyUpInOrder) {
  SendKey(KeyPress, XK_a, 0);
  SendKey(KeyRelease, XK_a, 0);
  SendKey(KeyPress, XK_b, ShiftMask);
  SendKey(KeyRelease, XK_b, ShiftMask);
  SendKey(KeyPress, XK_F5, 0);
  SendKey(KeyPress, XK_Tab, ShiftMask);
  SendKey(KeyPress, XK_Delete, 0);
  XSync(display_, False);

  const struct {
    uint32_t message;
    uint64_t wparam;
  } kExpected[] = {
      {plat::kKeyDownMessage, 'A'}, {plat::kCharMessage, 'a'}, {plat::kKeyUpMessage, 'A'},
      {plat::kKeyDownMessage, 'B'}, {plat::kCharMessage, 'B'}, {plat::kKeyUpMessage, 'B'},
      {plat::kKeyDownMessage, 0x74},
      // Shift+Tab is Tab, with its character; Delete has none.
      {plat::kKeyDownMessage, 0x09}, {plat::kCharMessage, 9},
      {plat::kKeyDownMessage, 0x2E},
  };
  for (const auto& expected : kExpected) {
    Message message;
    ASSERT_TRUE(plat::GetMessage(message));
    EXPECT_EQ(message.window, handle_);
    EXPECT_EQ(message.message, expected.message);
    EXPECT_EQ(message.wparam, expected.wparam);
  }
  EXPECT_LT(plat::GetKeyState(0x74), 0);
}

// While a dialog holds the window off, its keys do nothing there; a key let
// go then is let go all the same, or it would stay held (a Shift held into a
// file dialog and let go there made every later shortcut a Shift one).
TEST_F(X11BackendTest, AKeyLetGoWhileTheWindowIsHeldOffIsNoLongerHeld) {
  SendKey(KeyPress, XK_Shift_L, 0);
  XSync(display_, False);
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  ASSERT_LT(plat::GetKeyState(plat::kVirtualKeyShift), 0);

  ASSERT_TRUE(plat::EnableNativeWindow(handle_, false));
  SendKey(KeyPress, XK_e, ShiftMask);
  SendKey(KeyRelease, XK_e, ShiftMask);
  SendKey(KeyRelease, XK_Shift_L, ShiftMask);
  XSync(display_, False);
  plat::x11::TranslatePendingEvents();
  std::vector<Message> taken;
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) taken.push_back(message);
  ASSERT_TRUE(plat::EnableNativeWindow(handle_, true));
  for (const Message& m : taken) EXPECT_EQ(m.window, nullptr) << "no key reaches the window held off";
  EXPECT_EQ(plat::GetKeyState(plat::kVirtualKeyShift), 0);
  EXPECT_EQ(plat::GetKeyState('E'), 0);
}

TEST_F(X11BackendTest, KeysOfOtherLayoutsArriveAsTheLatinKeysShortcutsName) {
  // A free keycode made, in turn, the Z key of a Russian layout beside US
  // (group 1 Cyrillic and in use, group 2 Latin) and the 0 key of a French
  // one (a grave unshifted, 0 shifted).
  const std::vector<int> free_codes = FreeKeycodes(1);
  ASSERT_EQ(free_codes.size(), 1u);
  const int free_code = free_codes[0];
  const struct {
    std::vector<KeySym> symbols;
    uint64_t virtual_key;
  } kKeys[] = {
      {{XK_Cyrillic_ya, XK_Cyrillic_YA, XK_z, XK_Z}, 'Z'},
      {{XK_agrave, XK_0, NoSymbol, NoSymbol}, '0'},
  };
  for (const auto& key : kKeys) {
    MapKey(free_code, key.symbols);

    SendKeycode(KeyPress, static_cast<unsigned int>(free_code), ControlMask);
    XSync(display_, False);
    Message message;
    ASSERT_TRUE(plat::GetMessage(message));
    EXPECT_EQ(message.message, plat::kKeyDownMessage);
    EXPECT_EQ(message.wparam, key.virtual_key) << "Ctrl and the key reach the shortcuts";
    EXPECT_EQ(plat::KeyCharacter(static_cast<uint32_t>(message.wparam), static_cast<uint32_t>(free_code)),
              static_cast<char16_t>(key.virtual_key))
        << "and the shortcuts name it so";
  }
  MapKey(free_code, {NoSymbol, NoSymbol, NoSymbol, NoSymbol});
}

TEST_F(X11BackendTest, DeadKeysComposeAndEveryLayoutTypesItsLetters) {
  // Two free keycodes made an acute dead key and a Cyrillic letter.
  const std::vector<int> free_codes = FreeKeycodes(2);
  ASSERT_EQ(free_codes.size(), 2u);
  MapKey(free_codes[0], {XK_dead_acute, XK_dead_diaeresis});
  MapKey(free_codes[1], {XK_Cyrillic_ya, XK_Cyrillic_YA});

  auto press = [this](unsigned int keycode) {
    SendKeycode(KeyPress, keycode, 0);
    SendKeycode(KeyRelease, keycode, 0);
  };
  press(static_cast<unsigned int>(free_codes[0]));
  press(XKeysymToKeycode(display_, XK_e));
  press(static_cast<unsigned int>(free_codes[1]));
  press(XKeysymToKeycode(display_, XK_a));
  XSync(display_, False);
  plat::x11::TranslatePendingEvents();
  std::u16string typed;
  Message message;
  while (plat::PeekMessage(message, nullptr, plat::kCharMessage, plat::kCharMessage, true))
    typed += static_cast<char16_t>(message.wparam);
  EXPECT_EQ(typed, u"\u00E9\u044Fa") << "the accent and e make one letter, the Cyrillic key its own";

  MapKey(free_codes[0], {NoSymbol, NoSymbol});
  MapKey(free_codes[1], {NoSymbol, NoSymbol});
}

TEST_F(X11BackendTest, APostFromAnotherThreadWakesTheWaitOnTheConnection) {
  const auto start = std::chrono::steady_clock::now();
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plat::PostThreadMessage(0x113, 3876, 0);
  });
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  poster.join();
  EXPECT_EQ(message.message, 0x113u);
  EXPECT_EQ(message.wparam, 3876u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  // The quit request wakes it the same way.
  std::thread quitter([] { plat::PostQuitMessage(5); });
  EXPECT_FALSE(plat::GetMessage(message));
  quitter.join();
  EXPECT_EQ(message.wparam, 5u);
}

TEST_F(X11BackendTest, ButtonsBecomeMouseMessagesWithTheirFlags) {
  XEvent event = {};
  event.xbutton.type = ButtonPress;
  event.xbutton.display = display_;
  event.xbutton.window = window_;
  event.xbutton.button = Button1;
  event.xbutton.state = ControlMask;
  event.xbutton.x = 10;
  event.xbutton.y = 20;
  XSendEvent(display_, window_, False, ButtonPressMask, &event);
  event.xbutton.button = Button4;
  XSendEvent(display_, window_, False, ButtonPressMask, &event);
  XSync(display_, False);

  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, plat::kLeftDownMessage);
  EXPECT_EQ(message.wparam, plat::kMouseFlagLeft | plat::kMouseFlagControl);
  EXPECT_EQ(message.lparam, (20 << 16) | 10);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, plat::kMouseWheelMessage);
  EXPECT_EQ(static_cast<int16_t>(message.wparam >> 16), 120);
}

// A click the program only looks at long after it ended (a busy interface) is
// still as short as the server timed it; a press still held has no length yet.
TEST_F(X11BackendTest, APressIsTimedByTheServerNotByWhenTheProgramLooks) {
  auto send_button = [this](int type, unsigned int button, Time time) {
    XEvent event = {};
    event.xbutton.type = type;
    event.xbutton.display = display_;
    event.xbutton.window = window_;
    event.xbutton.root = DefaultRootWindow(display_);
    event.xbutton.time = time;
    event.xbutton.button = button;
    event.xbutton.same_screen = True;
    XSendEvent(display_, window_, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    XSync(display_, False);
  };
  uint32_t held = 0;
  send_button(ButtonPress, Button1, 5000);
  EXPECT_FALSE(plat::x11::LastPressLength(plat::kVirtualKeyLeftButton, &held)) << "still held";
  send_button(ButtonRelease, Button1, 5120);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(plat::x11::LastPressLength(plat::kVirtualKeyLeftButton, &held));
  EXPECT_EQ(held, 120u);
  EXPECT_FALSE(plat::x11::LastPressLength(plat::kVirtualKeyRightButton, &held)) << "another button";

  // The server's clock wraps; a length across the wrap is still the length.
  send_button(ButtonPress, Button3, 0xFFFFFF00u);
  send_button(ButtonRelease, Button3, 0x40u);
  ASSERT_TRUE(plat::x11::LastPressLength(plat::kVirtualKeyRightButton, &held));
  EXPECT_EQ(held, 0x140u);
  // The press events still became the program's messages, in order, each
  // with the server's stamp, which the queue keeps for the press taken.
  Message message;
  ASSERT_TRUE(plat::PeekMessage(message, handle_, plat::kLeftDownMessage, plat::kLeftDownMessage, true));
  EXPECT_TRUE(message.stamped);
  EXPECT_EQ(message.stamp, 5000u);
  EXPECT_EQ(plat::LastTakenPress().stamp, 5000u);
  ASSERT_TRUE(plat::PeekMessage(message, handle_, plat::kRightDownMessage, plat::kRightDownMessage, true));
  EXPECT_EQ(plat::LastTakenPress().stamp, 0xFFFFFF00u);
}

}  // namespace
