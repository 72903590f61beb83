/*
 * Drives window objects with hand-made messages and direct calls, then checks what reaches their
 * handlers, the backdrop, the application object and the platform's window state. No message loop
 * runs: a test builds or takes a message and passes it to HandleWindowMessage itself. The fixture
 * supplies the application and the main window, while a recording window class keeps the keys and
 * wheel turns it is given. Message queue and input state are shared by the whole process, so they
 * are reset around each test. Several windows delete themselves on the way, and those tests keep a
 * copy of the handle for the checks that follow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget_test_support.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/clock.h"
#include "platform/drops.h"
#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/menus.h"
#include "platform/windows.h"

namespace {

// A window that keeps the key codes and wheels it is given.
class RecordingWindow : public CAppWindow {
 public:
  // Create is not used here, so the constructor makes the system window and sets owns_handle_
  // itself; SetWindowHandle alone stores the handle without marking it as the object's own.
  RecordingWindow() {
    SetWindowHandle(plat::CreateNativeWindow());
    owns_handle_ = 1;
  }
  // Records the code and still passes it on, so a backdrop sees it as usual. OnKeyUp and OnWheel
  // below record only, and the base class does not hear of them.
  void OnChar(int32_t code) override {
    chars.push_back(code);
    CAppWindow::OnChar(code);
  }
  void OnKeyUp(uint32_t key) override { key_ups.push_back(key); }
  void OnWheel(Point delta, Point point, int32_t* handled) override {
    wheels.push_back(delta);
    points.push_back(point);
    // Left untouched otherwise, so the caller's own value stands and the wheel counts as not
    // taken.
    if (takes_wheel) *handled = 1;
  }
  std::vector<int32_t> chars;
  std::vector<uint32_t> key_ups;
  std::vector<Point> wheels;
  std::vector<Point> points;
  bool takes_wheel = false;
};

class ClosingApp : public CApp {
 public:
  // The answer decides the close: kResultSuccess, the default, leaves the window open, and
  // kResultHandled lets it close.
  ResultCode OnCloseRequest() override { return close_answer; }
  ResultCode OpenFiles(vCArray<vCString> paths) override {
    ++open_calls;
    // Paths pile up over several calls, while open_calls tells how many calls brought them.
    for (int32_t i = 0; i < paths.count; ++i) opened.push_back(paths.data[i]);
    return kResultSuccess;
  }
  void OnMenuClosed() override { ++menus_closed; }
  ResultCode close_answer = kResultSuccess;
  int32_t open_calls = 0;
  int32_t menus_closed = 0;
  std::vector<vCString> opened;
};

class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    plat::ResetInputStateForTesting();
  }
  void TearDown() override {
    // The window goes first, while the fixture's application still exists, since members end only
    // after TearDown. A test whose main window deletes itself must set main_ to null beforehand,
    // or it is deleted twice here.
    if (main_ != nullptr) delete main_;
    SetMainWindow(nullptr);
    plat::ResetMessageQueue();
    plat::ResetInputStateForTesting();
  }
  // The fixture owns the window it returns. Call it once per test: a second call would overwrite
  // main_ and lose the first window.
  RecordingWindow* MakeMain() {
    main_ = new RecordingWindow;
    SetMainWindow(main_);
    return main_;
  }
  static plat::Message Key(uint32_t message, uint32_t key) { return {nullptr, message, key, 0, 0}; }
  // The modifier held or let go as the key messages taken so far say.
  static void Hold(uint32_t key, bool down) {
    // Posting alone is not enough: the modifier state follows the messages taken from the queue,
    // so the message is taken out again at once. The filter runs from message to message, which
    // leaves other kinds queued. A failed ASSERT here returns from Hold only, not from the calling
    // test.
    const uint32_t message = down ? plat::kKeyDownMessage : plat::kKeyUpMessage;
    ASSERT_TRUE(plat::PostMessage(nullptr, message, key, 0));
    plat::Message taken;
    ASSERT_TRUE(plat::PeekMessage(taken, nullptr, message, message, true));
  }

  ClosingApp app;
  RecordingWindow* main_ = nullptr;
};

TEST_F(WindowMessages, VirtualKeysBecomeFrameworkCodes) {
  RecordingWindow& w = *MakeMain();
  struct Case {
    uint32_t key;
    bool control, shift, alt;
    int32_t code;  // 0: nothing reaches OnChar
  };
  // Function keys keep their spacing: 0x70 gives -248, 0x7B is 11 further and gives -237, 0x83 is
  // 19 further and gives -229. Plain 'A' gives nothing because it arrives as a character message
  // instead. Ctrl lets '5' through but not 'A', while Alt lets 'A' through. Shift matters for 0xBB
  // under Ctrl, which turns from '=' into '+'.
  const Case cases[] = {
      {0x21, false, false, false, -250}, {0x22, false, false, false, -249}, {0x23, false, false, false, -251},
      {0x24, false, false, false, -252}, {0x25, false, false, false, -256}, {0x26, false, false, false, -254},
      {0x27, false, false, false, -255}, {0x28, false, false, false, -253}, {0x2E, false, false, false, 127},
      {0x70, false, false, false, -248}, {0x7B, false, false, false, -237}, {0x83, false, false, false, -229},
      {0x73, false, false, true, -245},  {'A', false, false, false, 0},      {'A', true, false, false, 0},
      {'5', true, false, false, '5'},    {0x09, true, false, false, 9},     {0x6B, true, false, false, '+'},
      {0xBB, true, false, false, '='},   {0xBB, true, true, false, '+'},    {0xBD, true, false, false, '-'},
      {0xC0, true, false, false, '`'},   {'A', false, false, true, 'A'},    {0x61, false, false, true, 0},
      {0x12, false, false, true, 0},     {0x11, true, false, true, 0x11},
  };
  for (const Case& c : cases) {
    // All three modifiers are set for each row, pressed or released, so no row inherits a key held
    // by the one before.
    Hold(plat::kVirtualKeyControl, c.control);
    Hold(plat::kVirtualKeyShift, c.shift);
    Hold(plat::kVirtualKeyMenu, c.alt);
    w.chars.clear();
    w.OnKeyDown(c.key);
    if (c.code == 0) {
      EXPECT_TRUE(w.chars.empty()) << "key " << c.key;
    } else {
      EXPECT_EQ(w.chars, (std::vector<int32_t>{c.code})) << "key " << c.key;
    }
  }
  // The keyboard may already hold Ctrl and Alt for a later key: a key taken
  // before their own messages is no Ctrl or Alt combination.
  Hold(plat::kVirtualKeyControl, false);
  Hold(plat::kVirtualKeyMenu, false);
  // Sets the live key state without a message. In the table '5' yields a code under Ctrl and 'A'
  // under Alt, so either of them reaching OnChar would mean that the live state had been used.
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyMenu, true);
  w.chars.clear();
  w.OnKeyDown('5');
  w.OnKeyDown('A');
  EXPECT_TRUE(w.chars.empty());
}

TEST_F(WindowMessages, AltF4ClosesTheModalWidgetInstead) {
  RecordingWindow& w = *MakeMain();
  CBackdrop* backdrop = new CBackdrop;
  // The window owns the backdrop from here and deletes it with itself. With keep_size 0 no size is
  // passed on, so SetSize has to follow.
  w.SetBackdrop(backdrop, 0);
  backdrop->SetSize(50, 50, 0);
  CWidget* popup = tintora_test::NewPanel(backdrop, {0, 0, 10, 10}, 0xFF000000);
  Hold(plat::kVirtualKeyMenu, true);
  backdrop->PushModal(popup);
  // Two routes, one result: the direct call and the system key message each turn Alt+F4 into 27
  // while the popup is modal.
  w.OnKeyDown(0x73);
  w.HandleWindowMessage(Key(plat::kSysKeyDownMessage, 0x73));
  backdrop->PopModal();
  // Adds nothing to chars, as system_keys_ is 0 and the message does not get as far as OnKeyDown.
  // Called directly without a modal widget, OnKeyDown would give -245, as in the table above.
  w.HandleWindowMessage(Key(plat::kSysKeyDownMessage, 0x73));
  EXPECT_EQ(w.chars, (std::vector<int32_t>{27, 27})) << "without a modal widget Alt+F4 is the system's";
}

// A manager whose one shortcut is F2.
class F2Shortcut : public CShortcutManagerBase {
 public:
  ResultCode HandleShortcut(int32_t key_code, int32_t, int32_t, int32_t) override {
    // -247 is the code of key 0x71, one above the -248 of 0x70. kResultHandled marks the key as
    // taken; other keys go on as usual.
    return key_code == -247 ? kResultHandled : kResultSuccess;
  }
};

// A taken shortcut sets a flag that swallows exactly one following message, a character or a key
// release, whichever comes first. The two rounds differ only in that order: character then
// release, and release then character.
TEST_F(WindowMessages, TheKeyOfAShortcutSwallowsWhatFollowsIt) {
  RecordingWindow& w = *MakeMain();
  F2Shortcut shortcuts;
  app.SetShortcutManager(&shortcuts);
  w.HandleWindowMessage(Key(plat::kKeyDownMessage, 0x71));
  EXPECT_TRUE(w.chars.empty()) << "the shortcut took the key";
  w.HandleWindowMessage(Key(plat::kCharMessage, 'q'));
  w.HandleWindowMessage(Key(plat::kKeyUpMessage, 0x71));
  EXPECT_TRUE(w.chars.empty()) << "the character is swallowed";
  EXPECT_EQ(w.key_ups, (std::vector<uint32_t>{0x71})) << "the flag was cleared by the character";

  w.HandleWindowMessage(Key(plat::kKeyDownMessage, 0x71));
  w.HandleWindowMessage(Key(plat::kKeyUpMessage, 0x71));
  w.HandleWindowMessage(Key(plat::kCharMessage, 'q'));
  // The one entry is left from the first round; this round's release added none.
  EXPECT_EQ(w.key_ups.size(), 1u) << "with no character between, the release is swallowed";
  EXPECT_EQ(w.chars, (std::vector<int32_t>{'q'}));
  // The manager is a local that ends before the application does, so the pointer to it is
  // withdrawn first.
  app.SetShortcutManager(nullptr);
}

plat::Message Wheel(plat::WindowHandle window, int16_t delta, int16_t x, int16_t y) {
  // The delta sits in the high word of wparam, x and y in the low and high words of lparam. Each
  // value passes through uint16_t, because a negative one would otherwise spread its sign over the
  // bits above: -120 becomes 0xFF88 and then 0xFF880000. The point (310, 220) packs to 0x00DC0136.
  return {window, plat::kMouseWheelMessage, static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16,
          static_cast<int64_t>(static_cast<uint16_t>(x)) | (static_cast<int64_t>(static_cast<uint16_t>(y)) << 16), 0};
}

TEST_F(WindowMessages, WheelNotchesWaitingAreDroppedAndPalettesComeFirst) {
  RecordingWindow& main = *MakeMain();
  plat::SetClientRect(main.GetWindowHandle(), {100, 100, 600, 500});
  // Its construction puts it on the window list, which is how a wheel message sent to the main
  // window can find it. Its area lies inside the main window's, so the pointer at (310, 220) is
  // over both.
  RecordingWindow palette;
  plat::SetClientRect(palette.GetWindowHandle(), {300, 200, 400, 300});

  ASSERT_TRUE(plat::PostMessage(main.GetWindowHandle(), plat::kMouseWheelMessage, 240u << 16, 0));
  ASSERT_TRUE(plat::PostMessage(main.GetWindowHandle(), plat::kMouseWheelMessage, 360u << 16, 0));
  // Handling one notch empties the queue of the 240 and 360 posted before. They are dropped, not
  // added: the delta stays at 120 and arrives with its sign turned, as -120.
  main.HandleWindowMessage(Wheel(main.GetWindowHandle(), 120, 310, 220));
  EXPECT_EQ(plat::CountQueuedMessages(plat::kMouseWheelMessage, plat::kMouseWheelMessage), 0);
  ASSERT_EQ(palette.wheels.size(), 1u);
  EXPECT_EQ(palette.wheels[0], (Point{0, -120})) << "the first notch's delta";
  // Each window gets the point in its own client coordinates: (310, 220) less the palette's corner
  // (300, 200) is (10, 20), and less the main window's (100, 100) it is (210, 120).
  EXPECT_EQ(palette.points[0], (Point{10, 20}));
  ASSERT_EQ(main.wheels.size(), 1u) << "no palette took it";
  EXPECT_EQ(main.points[0], (Point{210, 120}));

  palette.takes_wheel = true;
  main.HandleWindowMessage(Wheel(main.GetWindowHandle(), -120, 310, 220));
  EXPECT_EQ(palette.wheels.size(), 2u);
  EXPECT_EQ(main.wheels.size(), 1u) << "the palette took it";
}

TEST_F(WindowMessages, ACloseRequestIsRefusedThenAccepted) {
  RecordingWindow& main = *MakeMain();
  // Copied now, because after the accepted close the object is gone and only the handle may be
  // used.
  const plat::WindowHandle handle = main.GetWindowHandle();
  main.HandleWindowMessage({handle, plat::kCloseMessage, 0, 0, 0});
  EXPECT_EQ(GetMainWindow(), &main);
  EXPECT_TRUE(plat::IsNativeWindow(handle));
  app.close_answer = kResultHandled;
  main_ = nullptr;  // the window deletes itself
  main.HandleWindowMessage({handle, plat::kCloseMessage, 0, 0, 0});
  EXPECT_EQ(GetMainWindow(), nullptr);
  EXPECT_FALSE(plat::IsNativeWindow(handle));
  plat::Message quit;
  EXPECT_FALSE(plat::GetMessage(quit)) << "the run ends";
}

TEST_F(WindowMessages, ResizeScalesAndRoundsHalvesToEven) {
  RecordingWindow& w = *MakeMain();
  CBackdrop* backdrop = new CBackdrop;
  w.SetBackdrop(backdrop, 0);
  // One side is enough to stop it: the width is 7, though the height of 20 would do.
  w.Resize(7, 20);
  EXPECT_EQ(backdrop->GetWindowImage(), nullptr) << "7 or less does nothing";
  // The size message carries the width in the low word and the height in the high word, here 8 and
  // 30. A width of 8 is the first that passes.
  w.HandleWindowMessage({w.GetWindowHandle(), 0x5, 0, 8 | (30 << 16), 0});
  ASSERT_NE(backdrop->GetWindowImage(), nullptr);
  EXPECT_EQ(backdrop->GetWidth(), 8);
  EXPECT_EQ(backdrop->GetHeight(), 30);
  app.SetUIScale(1.5f);
  // 11 times 1.5 is 16.5; rounding halves upwards would give 17 instead of 16.
  w.Resize(11, 11);
  EXPECT_EQ(backdrop->GetWidth(), 16) << "16.5 goes to the even neighbour";
  EXPECT_EQ(backdrop->GetHeight(), 16);
  app.SetUIScale(1.0f);
}

TEST_F(WindowMessages, DroppedFilesGoToTheApplicationOnce) {
  // Hides the fixture's member of the same name, so the counts below are read from this object.
  ClosingApp app;
  RecordingWindow* main = MakeMain();
  const plat::WindowHandle handle = main->GetWindowHandle();
  ASSERT_TRUE(plat::PostDroppedFiles(handle, {u"\\home\\ann\\Sketch.ptg", u"\\tmp\\a b.png"}));
  EXPECT_FALSE(plat::PostDroppedFiles(handle, {})) << "a drop of nothing is no drop";
  plat::Message drop;
  ASSERT_TRUE(plat::PeekMessage(drop, handle, plat::kDropFilesMessage, plat::kDropFilesMessage, true));
  main->HandleWindowMessage(drop);
  ASSERT_EQ(app.open_calls, 1);
  ASSERT_EQ(app.opened.size(), 2u);
  EXPECT_EQ(app.opened[0], vCString(u"\\home\\ann\\Sketch.ptg"));
  EXPECT_EQ(app.opened[1], vCString(u"\\tmp\\a b.png"));
  // The same message again: its drop was used up by the first handling, so OpenFiles is not called
  // a second time.
  main->HandleWindowMessage(drop);
  EXPECT_EQ(app.open_calls, 1) << "a drop is handed over once";
}

}  // namespace

namespace {

TEST_F(WindowMessages, TheIconOfAnIdIsShownAndAnUnknownIdLeavesIt) {
  RecordingWindow& w = *MakeMain();
  // Stride 3: the gap at each row's end is no part of the icon.
  const uint32_t pixels[] = {0xFF000001, 0xFF000002, 0xDEADBEEF, 0x80000003, 0x80000004, 0xDEADBEEF};
  ASSERT_EQ(CWindowBase::SetIconImage(7, pixels, 2, 2, 3), kResultSuccess);
  EXPECT_EQ(w.SetIcon(7), kResultSuccess);
  plat::WindowIcon icon = plat::NativeWindowIcon(w.GetWindowHandle());
  EXPECT_EQ(icon.width, 2);
  EXPECT_EQ(icon.height, 2);
  // The rows come out packed: the second starts at index 3 in the source and at index 2 here.
  EXPECT_EQ(icon.pixels, (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0x80000003, 0x80000004}));

  // SetIcon answers success for an unknown id too, so only the icon the system window holds can
  // show that nothing changed.
  EXPECT_EQ(w.SetIcon(8), kResultSuccess);
  EXPECT_EQ(plat::NativeWindowIcon(w.GetWindowHandle()).width, 2) << "an id without an image changes nothing";

  ASSERT_EQ(CWindowBase::SetIconImage(7, nullptr, 0, 0, 0), kResultSuccess);
  EXPECT_EQ(w.SetIcon(7), kResultSuccess);
  EXPECT_EQ(plat::NativeWindowIcon(w.GetWindowHandle()).width, 2) << "a forgotten id is unknown";

  // Larger than the desktop takes: refused, the old icon stays.
  std::vector<uint32_t> big(1025u * 1u, 0xFFFFFFFF);
  // Storing the image succeeds whatever the desktop thinks of its width. The refusal comes when
  // SetIcon applies it, and even then the answer is success.
  ASSERT_EQ(CWindowBase::SetIconImage(9, big.data(), 1025, 1, 1025), kResultSuccess);
  EXPECT_EQ(w.SetIcon(9), kResultSuccess);
  EXPECT_EQ(plat::NativeWindowIcon(w.GetWindowHandle()).width, 2);
  (void)CWindowBase::SetIconImage(9, nullptr, 0, 0, 0);
}

}  // namespace

namespace {

// The application minimises its main window and restores it; the window hears
// of both through its size messages, and a minimised program is not active.
TEST_F(WindowMessages, TheMainWindowIsMinimisedAndRestored) {
  RecordingWindow& w = *MakeMain();
  plat::SetClientRect(w.GetWindowHandle(), {0, 0, 300, 200});
  // Set to 1 first, so that the 0 after minimising is a real change.
  app.SetAppActive(1);
  auto handle_all = [&] {
    plat::Message message;
    while (plat::PeekMessage(message, w.GetWindowHandle(), 0, 0, true)) w.HandleWindowMessage(message);
  };
  EXPECT_EQ(app.Minimise(), kResultSuccess);
  EXPECT_TRUE(plat::IsNativeWindowMinimised(w.GetWindowHandle()));
  // The application's active flag is checked only after the queued messages have been handled,
  // since the window learns of the change from them.
  handle_all();
  EXPECT_EQ(app.IsAppActive(), 0);

  EXPECT_EQ(app.Restore(), kResultSuccess);
  EXPECT_FALSE(plat::IsNativeWindowMinimised(w.GetWindowHandle()));
  EXPECT_TRUE(plat::IsNativeWindowShown(w.GetWindowHandle()));
  EXPECT_EQ(plat::ActiveNativeWindow(), w.GetWindowHandle());
  plat::Message size;
  // Taken by hand rather than through handle_all, so that its contents can be read: wparam 0 for a
  // restored window, and the 300 by 200 client size set at the start.
  ASSERT_TRUE(plat::PeekMessage(size, w.GetWindowHandle(), plat::kSizeMessage, plat::kSizeMessage, true));
  EXPECT_EQ(size.wparam, 0u);
  EXPECT_EQ(size.lparam, plat::SizeParam(300, 200));
}

TEST_F(WindowMessages, TheProgramsActivationAndAClosingMenuRestartTheApplicationTimer) {
  RecordingWindow& w = *MakeMain();
  for (uint32_t message : {plat::kActivateAppMessage, plat::kUninitMenuPopupMessage}) {
    // Moves the clock away from the timer's start, which the previous round had just made equal to
    // it. Without this step the check after the message would pass even if nothing restarted the
    // timer.
    plat::ManualClock::Advance(250);
    ASSERT_NE(app.GetAppTimer().GetStartMilliseconds(), plat::MillisecondClock());
    EXPECT_EQ(w.HandleWindowMessage({w.GetWindowHandle(), message, 1, 0, 0}), kResultSuccess);
    EXPECT_EQ(app.GetAppTimer().GetStartMilliseconds(), plat::MillisecondClock());
  }
  EXPECT_EQ(app.menus_closed, 1) << "the application hears of the menu";
}

}  // namespace

namespace {

TEST_F(WindowMessages, APaletteHandsTheKeyboardBackAfterALeftReleaseAndTakesDrops) {
  RecordingWindow* main = MakeMain();
  auto* palette = new CPaletteWindow;
  Rect rect{100, 50, 140, 80};
  ASSERT_EQ(palette->CreateToolWindow(rect, 0), 1);
  const plat::WindowHandle handle = palette->GetWindowHandle();

  // The palette has to be active at the start, or the return of the keyboard to the main window
  // could not be seen.
  ASSERT_TRUE(plat::ActivateNativeWindow(handle));
  main->HandleWindowMessage({main->GetWindowHandle(), plat::kLeftUpMessage, 0, 0, 0});
  EXPECT_EQ(plat::ActiveNativeWindow(), handle) << "the main window's own release changes nothing";
  palette->HandleWindowMessage({handle, plat::kLeftDownMessage, 1, 0, 0});
  EXPECT_EQ(plat::ActiveNativeWindow(), handle);
  palette->HandleWindowMessage({handle, plat::kLeftUpMessage, 0, 0, 0});
  EXPECT_EQ(plat::ActiveNativeWindow(), main->GetWindowHandle());

  ASSERT_TRUE(plat::PostDroppedFiles(handle, {u"\\home\\ann\\On palette.ptg"}));
  plat::Message drop;
  ASSERT_TRUE(plat::PeekMessage(drop, handle, plat::kDropFilesMessage, plat::kDropFilesMessage, true));
  palette->HandleWindowMessage(drop);
  ASSERT_EQ(app.open_calls, 1);
  EXPECT_EQ(app.opened[0], vCString(u"\\home\\ann\\On palette.ptg"));
  // Deletes the object as well as its system window, so no delete follows.
  palette->Destroy();
}

int32_t CloseOwnWindow(void* window, CWidget*, CWidget**, Point) {
  // Deletes the window and the backdrop it holds while the widget's release is still being
  // dispatched; the callers up the stack must not touch any of them afterwards.
  static_cast<CWindowBase*>(window)->Destroy();
  return 1;
}

// A close button that acts on its release closes its own window: the
// release's own steps after it read nothing of the window.
TEST_F(WindowMessages, AReleaseThatClosesItsWindowEndsTheMessageSafely) {
  auto* palette = new CAppWindow;
  // A handle passed in this way leaves owns_handle_ at 0, so the window does not end it; the test
  // does so itself on its last line.
  palette->SetWindowHandle(plat::CreateNativeWindow());
  const plat::WindowHandle handle = palette->GetWindowHandle();
  plat::SetClientRect(handle, {0, 0, 100, 100});
  auto* backdrop = new CBackdrop;
  palette->SetBackdrop(backdrop, 0);
  backdrop->SetSize(100, 100, 0);
  CWidget* close = tintora_test::NewPanel(backdrop, {10, 10, 30, 30}, 0xFF000000);
  close->SetLeftUpHandler(CloseOwnWindow, palette);
  // The point (20, 20) falls inside the panel, which spans 10 to 30 both ways, so the release
  // reaches the handler that closes the window.
  EXPECT_EQ(palette->HandleWindowMessage({handle, plat::kLeftUpMessage, 0, 20 | (20 << 16), 0}), kResultSuccess);
  // The object is already deleted; the lookup compares pointer values only and reads nothing
  // through them.
  EXPECT_FALSE(IsListedWindow(palette));
  plat::DestroyNativeWindow(handle);
}

}  // namespace
