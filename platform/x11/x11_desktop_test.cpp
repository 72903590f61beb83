// The desktop as the program sees it on a real X server (the private Xvfb of
// tools/with_xvfb.sh, 1024x768, no window manager): monitors and work areas,
// what the program tells the manager about its windows and what the manager
// tells back, the pointer, keys, screen colours, cursors and the pointer grab.
// Where a window manager would write a property, the test writes it itself.
// Without a display every test skips.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include "platform/backend.h"
#include "platform/cursors.h"
#include "platform/drops.h"
#include "platform/events.h"
#include "platform/headless/headless_windows.h"
#include "platform/input_state.h"
#include "platform/monitors.h"
#include "platform/posix/dialog_tools.h"
#include "platform/tool_windows.h"
#include "platform/window_enable.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/selection_answer.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/x11_uncover.h"
#include "platform/testing/xdnd_drag_source.h"
#include "platform/windows.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"

namespace {

// Each test gets a fresh, unshown window known by two names: handle_ for the platform calls and
// window_ for Xlib. The helpers read and write properties on the program's own connection,
// display_, so the tests compare what the platform functions say with what the server really
// holds.
class X11DesktopTest : public ::testing::Test {
 protected:
  // GTEST_SKIP and a failed ASSERT both leave SetUp early. The test body is then not run, but
  // TearDown still is, so display_ stays null until the backend has started and tells TearDown
  // what there is to undo.
  void SetUp() override {
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    // The message queue and the cursor state outlive a single test, so they are emptied before the
    // window exists. A message left by an earlier test could otherwise be counted as this one's.
    plat::ResetMessageQueue();
    plat::ResetCursorState();
    display_ = plat::x11::GetConnection();
    handle_ = plat::CreateNativeWindow();
    ASSERT_NE(handle_, nullptr);
    window_ = plat::headless::XWindowOf(handle_);
    ASSERT_NE(window_, 0u);
  }
  // Runs after skipped tests too. With display_ null there is no connection to use, and just the
  // queue and the choice of backend are put back.
  void TearDown() override {
    if (display_ != nullptr) {
      const Window root = DefaultRootWindow(display_);
      // The root window belongs to the server and keeps its properties when the test's window is
      // gone. A work area left here would change what the next test reads from Monitors, so both
      // are deleted while the connection is still open.
      XDeleteProperty(display_, root, XInternAtom(display_, "_NET_WORKAREA", False));
      XDeleteProperty(display_, root, XInternAtom(display_, "_NET_CURRENT_DESKTOP", False));
      plat::ReleaseCapture();
      plat::ResetCursorState();
      plat::DestroyNativeWindow(handle_);
      plat::StopRealBackend();
    }
    plat::ResetMessageQueue();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  // Returns once the server has reported the window as mapped, since drawing, grabbing and pointer
  // tests need it on the screen. XWindowEvent blocks, so call this on a window that is not shown
  // yet: a mapped one sends no further MapNotify and the loop would wait on. Structure events that
  // come before the MapNotify are taken out of the queue here and don't reach the program.
  void ShowAt(const plat::WindowRect& rect) {
    plat::SetClientRect(handle_, rect);
    plat::ShowNativeWindow(handle_, true);
    XEvent event;
    do {
      XWindowEvent(display_, window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
  }

  // Xlib takes items of format 32 as an array of long, even where a long has 64 bits, which is why
  // the values are not int32_t. The XSync returns after the server has handled the change.
  void SetCardinals(Window window, const char* name, const std::vector<long>& values) {
    XChangeProperty(display_, window, XInternAtom(display_, name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(display_, False);
  }

  // The 32-bit items of the window's property; empty when it is missing.
  std::vector<long> Property32(Window window, const char* name) {
    // The type of the property is not checked, so atoms and cardinals can both be read. At most 64
    // items come back, and a property of another format gives an empty vector, just as a missing
    // one does.
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    XSync(display_, False);
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 64, False, AnyPropertyType,
                           &type, &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32) {
      const long* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + items);
    }
    if (data != nullptr) XFree(data);
    return values;
  }

  // Takes an atom instead of a name so that predefined ones such as XA_WM_NAME can be passed. The
  // bytes are returned as stored, without any conversion, which lets a test tell UTF-8 from
  // Latin-1. The length of 1024 counts units of four bytes, so up to 4096 bytes are read.
  std::string Property8(Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    XSync(display_, False);
    if (XGetWindowProperty(display_, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr && format == 8) {
      bytes.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    return bytes;
  }

  // Borrowed from the backend: the fixture does not close it, and it must not be used after
  // StopRealBackend.
  Display* display_ = nullptr;
  plat::WindowHandle handle_ = nullptr;
  unsigned long window_ = 0;
};

// Compares edges, not sizes: right and bottom are coordinates, so {0, 30, 1024, 768} is 738 high.
bool SameRect(const plat::WindowRect& a, const plat::WindowRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Goes from the plain server to a manager's work area, then to an unusable one and at last to a
// list set by the test, checking each time which source wins.
TEST_F(X11DesktopTest, MonitorsComeFromTheServerAndWorkAreasFromTheManager) {
  const std::vector<plat::MonitorInfo> plain = plat::Monitors();
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(SameRect(plain[0].whole, {0, 0, 1024, 768}));
  EXPECT_TRUE(SameRect(plain[0].work, plain[0].whole)) << "no manager: the work area is the whole monitor";

  // A manager with a panel of 30 pixels at the top, on the second desktop.
  const Window root = DefaultRootWindow(display_);
  // The property holds x, y, width and height for each desktop in turn. Desktop 1 therefore uses
  // the second four, 0, 30, 1024, 738, and its bottom edge is 30 + 738 = 768. Reading the first
  // four, or taking the height for an edge, would fail the next checks.
  SetCardinals(root, "_NET_WORKAREA", {0, 0, 1024, 768, 0, 30, 1024, 738});
  SetCardinals(root, "_NET_CURRENT_DESKTOP", {1});
  EXPECT_TRUE(SameRect(plat::Monitors()[0].work, {0, 30, 1024, 768}));
  EXPECT_TRUE(SameRect(plat::SystemWorkArea(), {0, 30, 1024, 768}));
  EXPECT_TRUE(SameRect(plat::PrimaryScreenRect(), {0, 0, 1024, 768}));
  // The answer is an index into the monitor list, and -1 for a point on no monitor.
  EXPECT_EQ(plat::MonitorAtPoint(10, 10), 0);
  EXPECT_EQ(plat::MonitorAtPoint(2000, 10), -1);

  // A work area of no size is no work area.
  SetCardinals(root, "_NET_WORKAREA", {0, 0, 0, 0});
  // The list now has a single group of four, so the current desktop goes back to 0. Otherwise the
  // fallback could come from an index past the end and not from the empty size.
  SetCardinals(root, "_NET_CURRENT_DESKTOP", {0});
  EXPECT_TRUE(SameRect(plat::Monitors()[0].work, {0, 0, 1024, 768}));

  // A list a test sets wins over the server's.
  plat::SetMonitorsForTesting({{{0, 0, 640, 480}, {0, 0, 640, 440}}});
  EXPECT_TRUE(SameRect(plat::SystemWorkArea(), {0, 0, 640, 440}));
  // TearDown does not undo the list, so the test does it, and then checks that the server's size
  // is the one reported again.
  plat::ResetMonitorsForTesting();
  EXPECT_TRUE(SameRect(plat::PrimaryScreenRect(), {0, 0, 1024, 768}));
}

// The client rectangle stays the same throughout; what changes is the frame property, and
// OuterRect has to follow it.
TEST_F(X11DesktopTest, FrameExtentsWidenTheClientRectangle) {
  ShowAt({100, 80, 300, 230});
  const plat::WindowFrame none = plat::FrameExtents(handle_);
  EXPECT_EQ(none.left + none.top + none.right + none.bottom, 0) << "without a manager there is no frame";
  EXPECT_TRUE(SameRect(plat::OuterRect(handle_), {100, 80, 300, 230}));

  // As a manager publishes it: left, right, top, bottom.
  SetCardinals(window_, "_NET_FRAME_EXTENTS", {4, 5, 24, 6});
  // The property's order differs from the left, top, right, bottom of a rectangle. Four different
  // numbers are used so that any mix-up of the sides shows.
  const plat::WindowFrame frame = plat::FrameExtents(handle_);
  EXPECT_EQ(frame.left, 4);
  EXPECT_EQ(frame.right, 5);
  EXPECT_EQ(frame.top, 24);
  EXPECT_EQ(frame.bottom, 6);
  // Each edge moves outwards by its own extent: 100 - 4 = 96, 80 - 24 = 56, 300 + 5 = 305 and 230
  // + 6 = 236.
  EXPECT_TRUE(SameRect(plat::OuterRect(handle_), {96, 56, 305, 236}));

  // Two items where four are needed must count as no frame at all, and not as a frame with two
  // sides known.
  SetCardinals(window_, "_NET_FRAME_EXTENTS", {4, 5});
  EXPECT_EQ(plat::FrameExtents(handle_).top, 0) << "a short property is no frame";
}

// The title mixes a dash and a Japanese letter, which Latin-1 lacks, with an O umlaut, which it
// has. _NET_WM_NAME must carry all three as UTF-8, while WM_NAME keeps the umlaut as the single
// byte D6 and puts one question mark for each of the others.
TEST_F(X11DesktopTest, TitleIsUtf8ForTheManagerAndLatin1ForOldOnes) {
  const std::u16string title = u"Tintora \u2013 \u00d6lbild \u30a2";
  ASSERT_TRUE(plat::SetNativeWindowTitle(handle_, title));
  EXPECT_EQ(plat::NativeWindowTitle(handle_), title);
  EXPECT_EQ(Property8(window_, XInternAtom(display_, "_NET_WM_NAME", False)),
            "Tintora \xe2\x80\x93 \xc3\x96lbild \xe3\x82\xa2");
  EXPECT_EQ(Property8(window_, XA_WM_NAME), "Tintora ? \xd6lbild ?");
  // An empty title is a valid one and has to replace the old text, not leave it standing.
  ASSERT_TRUE(plat::SetNativeWindowTitle(handle_, u""));
  EXPECT_EQ(plat::NativeWindowTitle(handle_), u"");
}

TEST_F(X11DesktopTest, HintsForTheManager) {
  plat::WindowHandle owner = plat::CreateNativeWindow();
  ASSERT_NE(owner, nullptr);
  const unsigned long owner_window = plat::headless::XWindowOf(owner);

  // Giving a window an owner has three effects at the server, checked one by one: the utility
  // window type, two state atoms with the taskbar one first, and the transient hint naming the
  // owner's X window.
  ASSERT_TRUE(plat::SetWindowOwner(handle_, owner));
  const Atom utility = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_UTILITY", False);
  EXPECT_EQ(Property32(window_, "_NET_WM_WINDOW_TYPE"), std::vector<long>{static_cast<long>(utility)});
  const std::vector<long> state = Property32(window_, "_NET_WM_STATE");
  EXPECT_EQ(state.size(), 2u);
  EXPECT_EQ(state[0], static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_SKIP_TASKBAR", False)));
  Window transient = 0;
  // XGetTransientForHint returns zero when the hint is missing, and transient would then say
  // nothing.
  ASSERT_NE(XGetTransientForHint(display_, window_, &transient), 0);
  EXPECT_EQ(transient, owner_window);

  // Opacity as a fraction of 0xFFFFFFFF; solid removes the property.
  ASSERT_TRUE(plat::SetNativeWindowOpacity(handle_, 0.5f));
  const std::vector<long> opacity = Property32(window_, "_NET_WM_WINDOW_OPACITY");
  ASSERT_EQ(opacity.size(), 1u);
  // Half of 0xFFFFFFFF is 2147483647.5, which has to come out as 0x80000000. The mask is needed
  // because Xlib hands the 32-bit item over in a long, where the top bit may have been extended
  // into the upper half.
  EXPECT_EQ(static_cast<unsigned long>(opacity[0]) & 0xFFFFFFFFul, 0x80000000ul);
  ASSERT_TRUE(plat::SetNativeWindowOpacity(handle_, 1.0f));
  // Full opacity is told by the absence of the property, so a window made solid again looks to the
  // manager like one that was never translucent.
  EXPECT_TRUE(Property32(window_, "_NET_WM_WINDOW_OPACITY").empty());

  // Frameless and fixed in size.
  plat::SetClientRect(handle_, {10, 10, 210, 110});
  ASSERT_TRUE(plat::SetWindowStyle(handle_, {false, false, false}));
  const std::vector<long> motif = Property32(window_, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  // The first item holds the flags, and the value 2 says that the decorations item, the third, is
  // the one to be heeded. Without the flag a manager would ignore the zero there.
  EXPECT_EQ(motif[0], 2);
  EXPECT_EQ(motif[2], 0) << "no decorations";
  XSizeHints hints = {};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(display_, window_, &hints, &supplied), 0);
  EXPECT_NE(hints.flags & PMaxSize, 0);
  // A fixed size is expressed by equal minimum and maximum, both taken from the client rectangle:
  // 210 - 10 = 200 wide and 110 - 10 = 100 high. One side of each limit is checked.
  EXPECT_EQ(hints.min_width, 200);
  EXPECT_EQ(hints.max_height, 100);
  // With StaticGravity a manager keeps the client area at the requested place. Other gravities
  // refer to the frame, and the window would shift by the width of its border or title.
  EXPECT_EQ(hints.win_gravity, StaticGravity) << "positions are the client area's";
  ASSERT_TRUE(plat::SetWindowStyle(handle_, {true, true, false}));
  EXPECT_EQ(Property32(window_, "_MOTIF_WM_HINTS")[2], 1);
  // The hints are read again into the same structure, so the maximum must have been withdrawn at
  // the server and not just left unused.
  ASSERT_NE(XGetWMNormalHints(display_, window_, &hints, &supplied), 0);
  EXPECT_EQ(hints.flags & PMaxSize, 0) << "a resizable frame has no fixed size";

  // handle_ lives until TearDown while its owner is destroyed here, so the tool window is
  // forgotten first.
  plat::ForgetToolWindow(handle_);
  plat::DestroyNativeWindow(owner);
}

TEST_F(X11DesktopTest, FlashingLastsUntilTheWindowIsActivated) {
  ShowAt({0, 0, 80, 60});
  ASSERT_TRUE(plat::FlashNativeWindow(handle_));
  EXPECT_TRUE(plat::IsNativeWindowFlashing(handle_));
  // The urgency bit of WM_HINTS is what a manager sees of the flashing. XGetWMHints allocates the
  // structure, so the test must free it.
  XWMHints* hints = XGetWMHints(display_, window_);
  ASSERT_NE(hints, nullptr);
  EXPECT_NE(hints->flags & XUrgencyHint, 0);
  XFree(hints);

  ASSERT_TRUE(plat::FocusNativeWindow(handle_));
  plat::Message message;
  bool activated = false;
  // The focus change comes back from the server as an event, so there may be nothing to read at
  // first. Each round makes one trip to the server and empties the queue, and the limit of 50
  // turns a missing activation into a failure instead of a hang.
  for (int i = 0; i < 50 && !activated; ++i) {
    XSync(display_, False);
    while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
      // wparam is 1 when the window becomes active; a message of the same kind with another value
      // reports something else and must not end the wait.
      if (message.message == plat::kNcActivateMessage && message.window == handle_ && message.wparam == 1)
        activated = true;
    }
  }
  EXPECT_TRUE(activated) << "taking the focus activates the window";
  EXPECT_FALSE(plat::IsNativeWindowFlashing(handle_));
}

// While a modal dialog is up the program waits on it and reads nothing; the
// clicks on its disabled windows are dropped, not delivered afterwards.
TEST_F(X11DesktopTest, ADisabledWindowTakesNoInputAndGetsNoneLater) {
  ShowAt({100, 100, 160, 140});
  plat::Message message;
  // Whatever showing the window has queued is thrown away, so that clicks counted later come from
  // the fake button alone.
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
  }
  // Counts the messages between button down and button up for this window and removes them. It
  // looks 20 times, with a trip to the server before each, so that a late click is still caught
  // when the expected count is zero.
  auto clicks = [&]() {
    int32_t count = 0;
    for (int i = 0; i < 20; ++i) {
      XSync(display_, False);
      while (plat::PeekMessage(message, handle_, plat::kLeftDownMessage, plat::kLeftUpMessage, true)) ++count;
    }
    return count;
  };
  // The point 120, 120 lies inside the window, which spans 100 to 160 across and 100 to 140 down,
  // so the presses below are aimed at it.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), 120, 120, CurrentTime);
  ASSERT_TRUE(plat::EnableNativeWindow(handle_, false));
  // The program is away: the clicks wait, unread, in the connection.
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
  // The press and release were sent while the window was disabled but are still unread. If
  // enabling merely flipped a flag, they would be translated afterwards as ordinary clicks, so it
  // has to deal with them before the window takes input again.
  ASSERT_TRUE(plat::EnableNativeWindow(handle_, true));
  EXPECT_EQ(clicks(), 0);

  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  // Two because a click is one press and one release. This also shows that the zero above was no
  // accident of the counting.
  EXPECT_EQ(clicks(), 2) << "enabled again, it takes the next click";
}

// A dialog of the desktop (zenity, played by a script that waits for the
// test's word) is up while another window uncovers part of the program's:
// the program draws that window again before the dialog is answered, and
// takes nothing else from the queue meanwhile.
TEST_F(X11DesktopTest, AWindowUncoveredUnderADialogIsDrawnAgainBeforeTheAnswer) {
  ShowAt({100, 100, 300, 250});
  // Showing the window causes paint work of its own. It is translated and discarded first, so that
  // a paint seen later can only come from the uncovering.
  plat::x11::TranslateEverythingSentSoFar();
  plat::ResetMessageQueue();
  const std::filesystem::path folder = tintora_test::MakeTempFolder("dialog-paint");
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path done = folder / "answered";
  std::ofstream(folder / "zenity") << "#!/bin/sh\n"
                                      "i=0\n"
                                      "while [ ! -e \"$FAKE_DONE\" ] && [ $i -lt 500 ]; do /bin/sleep 0.02; i=$((i+1)); done\n";
  std::filesystem::permissions(folder / "zenity", std::filesystem::perms(0755));
  tintora_test::ScopedEnvironment environment;
  // PATH holds nothing but the test's folder, so the script is the zenity that gets found. That is
  // also why it calls sleep by its full path.
  environment.Set("PATH", folder.c_str());
  environment.Set("FAKE_DONE", done.c_str());
  tintora_test::ModalPaints::Start();

  std::atomic<bool> drawn{false};
  // RunToolMessageBox keeps the main thread until the script ends, so the covering, the wait for
  // the paint and the answer must come from a second thread.
  std::thread other([&] {
    // The covered part, 150 to 250 by 150 to 200, lies wholly inside the window. A failed ASSERT
    // here leaves only the lambda, so no answer is written and the script ends by its own limit.
    ASSERT_TRUE(tintora_test::CoverAndUncover({150, 150, 250, 200}));
    drawn.store(tintora_test::ModalPaints::WaitFor(handle_, std::chrono::seconds(5)));
    // Written whether or not the paint came: the dialog must end in both cases, and the verdict is
    // kept in drawn.
    std::ofstream(done) << "ok";
  });
  // A click posted before the dialog opens. It must neither be dispatched nor lost while the
  // dialog is up, which the last two checks confirm.
  plat::PostMessage(handle_, plat::kLeftDownMessage, 0, 0);
  EXPECT_EQ(plat::posix::RunToolMessageBox(plat::posix::DialogTool::kZenity, u"Saved.", u"Tintora",
                                           plat::MessageBoxButtons::kOk, window_),
            plat::kMessageBoxAnswerOk);
  // The thread uses done, drawn and handle_ by reference, so it must have ended before the results
  // are read and the folder is removed.
  other.join();
  plat::SetModalDispatch(nullptr);
  EXPECT_TRUE(drawn.load()) << "the uncovered window waited for the dialog's end";
  EXPECT_FALSE(tintora_test::ModalPaints::OtherMessage().load());
  plat::Message message;
  EXPECT_TRUE(plat::PeekMessage(message, handle_, plat::kLeftDownMessage, plat::kLeftDownMessage, true))
      << "the queued click waits for the program";
  std::filesystem::remove_all(folder);
}

// Over the program's windows the pointer is where their events put it, which
// costs no request of the server; elsewhere the server is asked.
TEST_F(X11DesktopTest, ThePointerOverTheWindowsIsTakenFromTheirEvents) {
  ShowAt({100, 100, 160, 140});
  // The XSync brings the motion events over from the server, and emptying the queue makes the
  // program translate them. Without both steps the stored position would still be the old one.
  auto settle = [&] {
    XSync(display_, False);
    plat::Message message;
    while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
    }
  };
  XTestFakeMotionEvent(display_, DefaultScreen(display_), 130, 125, CurrentTime);
  settle();
  // XNextRequest gives the serial number of the next request on this connection. If it is the same
  // before and after GetCursorPos, the call sent nothing.
  unsigned long before = XNextRequest(display_);
  plat::CursorPoint where = plat::GetCursorPos();
  EXPECT_EQ(XNextRequest(display_), before) << "nothing asked of the server";
  EXPECT_EQ(where.x, 130);
  EXPECT_EQ(where.y, 125);

  XTestFakeMotionEvent(display_, DefaultScreen(display_), 400, 300, CurrentTime);
  settle();
  // Taken anew after settle, whose own XSync uses up request numbers and would make the check
  // below pass by itself.
  before = XNextRequest(display_);
  where = plat::GetCursorPos();
  EXPECT_GT(XNextRequest(display_), before) << "out of the windows only the server knows";
  EXPECT_EQ(where.x, 400);
  EXPECT_EQ(where.y, 300);
}

TEST_F(X11DesktopTest, PointerKeysAndScreenColours) {
  // The window is 64 by 48, the same as the image, so a screen point minus 200, 150 is a pixel of
  // the image.
  ShowAt({200, 150, 264, 198});
  std::vector<uint32_t> pixels(64 * 48, 0xFFFF0000);
  // The first 32 pixels are the left half of the top row, which ends up at x 200 to 231 and y 150.
  for (size_t i = 0; i < 32; ++i) pixels[i] = 0xFF10E020;
  const plat::WindowImage image{pixels.data(), 64, 48, 64};
  const plat::WindowRect whole{0, 0, 64, 48};
  ASSERT_TRUE(plat::PresentImage(handle_, image, &whole, 1));
  XSync(display_, False);
  // The point 230, 170 is image pixel 30, 20 and red; 205, 150 is pixel 5, 0 and green. The alpha
  // byte is gone from the answer, so 0xFFFF0000 reads as 0xFF0000.
  EXPECT_EQ(plat::ScreenColourAt(230, 170), 0xFF0000u);
  EXPECT_EQ(plat::ScreenColourAt(205, 150), 0x10E020u);
  // Points off the screen, on either side, give 0 and not an X error.
  EXPECT_EQ(plat::ScreenColourAt(-1, 5), 0u);
  EXPECT_EQ(plat::ScreenColourAt(5000, 5), 0u);

  plat::SetCursorPos(220, 160);
  const plat::CursorPoint where = plat::GetCursorPos();
  EXPECT_EQ(where.x, 220);
  EXPECT_EQ(where.y, 160);
  EXPECT_EQ(plat::NativeWindowAtPoint(220, 160), handle_);
  EXPECT_EQ(plat::NativeWindowAtPoint(10, 10), nullptr);

  // Keys and buttons as the server has them, pressed by a fake input device.
  EXPECT_FALSE(plat::IsAsyncKeyDown(plat::kVirtualKeyShift));
  // The right Shift is pressed on purpose: the general Shift key has to count as down for it as
  // well as for the left one.
  const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_R);
  ASSERT_NE(shift, 0);
  XTestFakeKeyEvent(display_, shift, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XSync(display_, False);
  EXPECT_TRUE(plat::IsAsyncKeyDown(plat::kVirtualKeyShift));
  EXPECT_FALSE(plat::IsAsyncKeyDown(plat::kVirtualKeyControl));
  EXPECT_TRUE(plat::IsAsyncKeyDown(plat::kVirtualKeyLeftButton));
  EXPECT_FALSE(plat::IsAsyncKeyDown(plat::kVirtualKeyRightButton));
  EXPECT_FALSE(plat::AreMouseButtonsSwapped());
  // The server keeps a faked key or button down until it is released, even across tests, so both
  // must be let go here.
  XTestFakeKeyEvent(display_, shift, False, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
  EXPECT_FALSE(plat::IsAsyncKeyDown(plat::kVirtualKeyShift));
  EXPECT_FALSE(plat::IsAsyncKeyDown(plat::kVirtualKeyLeftButton));
}

// Whether the cursor over the window shows any pixel at all.
bool CursorVisible(Display* display) {
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == nullptr) return false;
  bool any = false;
  // XFixes gives each pixel as 32-bit ARGB inside an unsigned long. One pixel with a nonzero alpha
  // byte is enough, and the loop stops there.
  for (int i = 0; i < cursor->width * cursor->height && !any; ++i) any = (cursor->pixels[i] & 0xFF000000ul) != 0;
  XFree(cursor);
  return any;
}

// ShowCursor keeps a count and returns its new value: 0, -1, -2, -1 and 0 again. The cursor must
// be gone at each value below zero, so one call to show it does not undo two calls to hide it.
TEST_F(X11DesktopTest, TheCursorHidesBelowZeroAndTakesItsShape) {
  int event_base = 0;
  int error_base = 0;
  if (!XFixesQueryExtension(display_, &event_base, &error_base)) GTEST_SKIP() << "the server has no XFixes";
  ShowAt({300, 300, 400, 380});
  // The server shows the cursor of the window under the pointer, so the pointer has to be inside
  // the window for its cursor to be the one read back.
  plat::SetCursorPos(350, 340);
  XSync(display_, False);
  EXPECT_TRUE(CursorVisible(display_));

  EXPECT_EQ(plat::ShowCursor(false), -1);
  XSync(display_, False);
  EXPECT_FALSE(CursorVisible(display_));
  EXPECT_EQ(plat::ShowCursor(false), -2);
  EXPECT_EQ(plat::ShowCursor(true), -1);
  XSync(display_, False);
  EXPECT_FALSE(CursorVisible(display_)) << "shown only from 0 up";
  EXPECT_EQ(plat::ShowCursor(true), 0);
  XSync(display_, False);
  EXPECT_TRUE(CursorVisible(display_));

  // Each shape is a cursor of its own: the I-beam is not the arrow.
  XFixesCursorImage* arrow = XFixesGetCursorImage(display_);
  ASSERT_NE(arrow, nullptr);
  // The server gives every cursor image a serial number, so two shapes can be told apart without
  // comparing pixels.
  const unsigned long arrow_serial = arrow->cursor_serial;
  XFree(arrow);
  for (const plat::StandardCursor shape : {plat::StandardCursor::kTextBeam, plat::StandardCursor::kSizeNorthWestSouthEast,
                                           plat::StandardCursor::kSizeNorthEastSouthWest}) {
    plat::SetStandardCursor(shape);
    XSync(display_, False);
    XFixesCursorImage* shown = XFixesGetCursorImage(display_);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->cursor_serial, arrow_serial) << static_cast<int>(shape);
    XFree(shown);
  }
}

TEST_F(X11DesktopTest, TheOwnCursorIsItsPicturePremultipliedElseTheArrow) {
  int event_base = 0;
  int error_base = 0;
  if (!XFixesQueryExtension(display_, &event_base, &error_base)) GTEST_SKIP() << "the server has no XFixes";
  ShowAt({300, 300, 400, 380});
  plat::SetCursorPos(350, 340);
  XSync(display_, False);
  XFixesCursorImage* arrow = XFixesGetCursorImage(display_);
  ASSERT_NE(arrow, nullptr);
  const unsigned long arrow_serial = arrow->cursor_serial;
  XFree(arrow);

  // 3 x 2 in rows of 4; half-transparent red comes back premultiplied.
  const uint32_t pixels[8] = {0xFF00FF00, 0x80FF0000, 0x00FFFFFF, 0xDEADBEEF,
                              0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xDEADBEEF};
  // The arguments are 3 wide, 2 high, rows of 4 pixels and the hot spot at 2, 1. The fourth pixel
  // of each row is filler, and if the row length were mistaken for the width it would turn up in
  // the cursor.
  ASSERT_TRUE(plat::SetImageCursor(pixels, 3, 2, 4, 2, 1));
  XSync(display_, False);
  XFixesCursorImage* own = XFixesGetCursorImage(display_);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->width, 3);
  EXPECT_EQ(own->height, 2);
  EXPECT_EQ(own->xhot, 2);
  EXPECT_EQ(own->yhot, 1);
  // Half-transparent red, 0x80FF0000, becomes 0x80800000, since 255 * 128 / 255 = 128. White with
  // alpha 0 becomes all zero, and the opaque pixels stay the same.
  const uint32_t expected[6] = {0xFF00FF00, 0x80800000, 0x00000000, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000};
  // A failed EXPECT does not end the test, so the size is tested again before six pixels are read
  // from a cursor that may be smaller.
  if (own->width == 3 && own->height == 2) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<uint32_t>(own->pixels[i]), expected[i]) << i;
  }
  XFree(own);

  // A picture that cannot be made: the arrow again.
  EXPECT_FALSE(plat::SetImageCursor(pixels, 3, 2, 4, 3, 0));
  // The hot spot at x 3 lies outside a picture 3 wide, where 0 to 2 are possible, so the call
  // above fails. It must not leave the former picture in place.
  XSync(display_, False);
  XFixesCursorImage* back = XFixesGetCursorImage(display_);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->cursor_serial, arrow_serial);
  XFree(back);
}

TEST_F(X11DesktopTest, CaptureIsAPointerGrabUntilReleased) {
  ShowAt({0, 0, 60, 60});
  // Grabs conflict between clients, while one client may grab again over its own grab. A second
  // connection is therefore needed to see whether the pointer is held.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window other_root = DefaultRootWindow(other);
  auto other_grabs = [&]() {
    const int result = XGrabPointer(other, other_root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                    None, CurrentTime);
    // A successful trial is undone at once, or the second client would itself hold the pointer and
    // spoil what follows.
    if (result == GrabSuccess) XUngrabPointer(other, CurrentTime);
    XSync(other, False);
    return result == GrabSuccess;
  };

  ASSERT_TRUE(plat::SetCapture(handle_));
  XSync(display_, False);
  EXPECT_EQ(plat::CaptureWindow(), handle_);
  EXPECT_FALSE(other_grabs()) << "the program holds the pointer";
  plat::ReleaseCapture();
  EXPECT_EQ(plat::CaptureWindow(), nullptr);
  EXPECT_TRUE(other_grabs());

  plat::WindowHandle hidden = plat::CreateNativeWindow();
  // The server refuses a grab for a window that is not viewable. The refusal must also leave no
  // capture recorded, as the next check shows.
  EXPECT_FALSE(plat::SetCapture(hidden)) << "a window that is not shown cannot hold the pointer";
  EXPECT_EQ(plat::CaptureWindow(), nullptr);
  plat::DestroyNativeWindow(hidden);
  XCloseDisplay(other);
}

using DragSource = plat::testing::XdndDragSource;

TEST_F(X11DesktopTest, AnXdndDropOfFilesBecomesTheWindowsDropMessage) {
  // Plays the program the files are dragged from, on a connection of its own, so that both ends of
  // the protocol run in this one thread.
  DragSource source;
  ASSERT_NE(source.display, nullptr);
  // A backslash in a name, and bytes that are no UTF-8, can't be held by the
  // program's paths: converted, they would name other files, and are left out.
  source.list =
      "file:///home/ann/Sketch.ptg\r\nhttp://example.org/x.png\r\nfile:///tmp/a%20b.png\r\n"
      "file:///tmp/a%5Cb.ptg\r\nfile:///tmp/%E9t%E9.ptg\r\n";
  EXPECT_EQ(Property32(window_, "XdndAware"), std::vector<long>{5}) << "the window takes drops, version 5";

  // Pumps both sides until the source has the reply or the window the drop.
  plat::Message drop;
  // Works in three ways: it waits for the named reply, for the reply and the drop together, or,
  // with no reply type, for the drop alone. Both sides must be served in turn, since each waits
  // for messages of the other. After 200 rounds it gives up and returns false.
  auto pump = [&](const char* reply_type, XClientMessageEvent* reply, bool want_drop) {
    for (int i = 0; i < 200; ++i) {
      XSync(display_, False);
      plat::Message message;
      while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
        if (message.message == plat::kDropFilesMessage) drop = message;
      }
      const bool replied = reply_type != nullptr && source.Serve(reply_type, reply);
      if (replied && (!want_drop || drop.message == plat::kDropFilesMessage)) return true;
      if (reply_type == nullptr && drop.message == plat::kDropFilesMessage) return true;
    }
    return false;
  };

  const long uri_list = static_cast<long>(source.Atom("text/uri-list"));
  // The top byte carries version 5, and the low bit is clear, so the types are in the message
  // itself. The file list comes second, after plain text, which shows that the later places are
  // looked at too.
  source.Send(window_, "XdndEnter", 5L << 24, static_cast<long>(source.Atom("text/plain")), uri_list, 0);
  // The position is packed with x in the upper 16 bits and y in the lower. The source proposes a
  // move, and the answer must still be a copy, so that the source does not remove its files.
  source.Send(window_, "XdndPosition", 0, (20L << 16) | 20, CurrentTime,
              static_cast<long>(source.Atom("XdndActionMove")));
  XClientMessageEvent status = {};
  ASSERT_TRUE(pump("XdndStatus", &status, false));
  EXPECT_EQ(static_cast<Window>(status.data.l[0]), window_);
  EXPECT_EQ(status.data.l[1] & 1, 1) << "files are accepted";
  EXPECT_EQ(static_cast<::Atom>(status.data.l[4]), source.Atom("XdndActionCopy")) << "as a copy";

  // The drop message carries no files. The window asks for the list afterwards, and the finish
  // comes once it has been read, so here the pump waits for both the reply and the drop.
  source.Send(window_, "XdndDrop", 0, CurrentTime, 0, 0);
  XClientMessageEvent finished = {};
  ASSERT_TRUE(pump("XdndFinished", &finished, true));
  EXPECT_EQ(finished.data.l[1] & 1, 1);
  ASSERT_EQ(drop.window, handle_);
  // Of five entries two are left. The web address is no local file, %5C decodes to a backslash,
  // and a lone E9 byte is not UTF-8. In the others %20 becomes a space and the slashes become
  // backslashes.
  EXPECT_EQ(plat::TakeDroppedFiles(drop.wparam),
            (std::vector<std::u16string>{u"\\home\\ann\\Sketch.ptg", u"\\tmp\\a b.png"}));

  // A drag of text alone is refused at once.
  source.Send(window_, "XdndEnter", 5L << 24, static_cast<long>(source.Atom("text/plain")), 0, 0);
  source.Send(window_, "XdndPosition", 0, (20L << 16) | 20, CurrentTime,
              static_cast<long>(source.Atom("XdndActionCopy")));
  ASSERT_TRUE(pump("XdndStatus", &status, false));
  EXPECT_EQ(status.data.l[1] & 1, 0);
  // A drop after a refusal must still be answered, or the source would go on waiting for the
  // finish. No list is asked for in this case.
  source.Send(window_, "XdndDrop", 0, CurrentTime, 0, 0);
  ASSERT_TRUE(pump("XdndFinished", &finished, false));
  EXPECT_EQ(finished.data.l[1] & 1, 0) << "nothing was taken";
}

// Any client may send the answer to the drop's request, naming any property
// of the window: only the property the drop was asked into is read and
// deleted, and the window keeps its protocols.
TEST_F(X11DesktopTest, ADropAnswerNamingAnotherPropertyLeavesItAlone) {
  DragSource source;
  ASSERT_NE(source.display, nullptr);
  // Kept for the comparison at the end; the check that it isn't empty makes sure there is
  // something to lose.
  const std::vector<long> protocols = Property32(window_, "WM_PROTOCOLS");
  ASSERT_FALSE(protocols.empty());
  const long uri_list = static_cast<long>(source.Atom("text/uri-list"));
  source.Send(window_, "XdndEnter", 5L << 24, uri_list, 0, 0);
  source.Send(window_, "XdndPosition", 0, (20L << 16) | 20, CurrentTime,
              static_cast<long>(source.Atom("XdndActionCopy")));
  // The source answers the request for the list by naming WM_PROTOCOLS.
  bool dropped = false;
  bool forged = false;
  bool finished = false;
  // The source's side is played by hand here, because its answer has to name a property other than
  // the one requested.
  for (int i = 0; i < 400 && !finished; ++i) {
    XSync(display_, False);
    plat::Message message;
    while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
    }
    while (XPending(source.display) > 0) {
      XEvent event;
      XNextEvent(source.display, &event);
      // The drop is sent on the first status only, since a second one would start another request.
      if (event.type == ClientMessage && event.xclient.message_type == source.Atom("XdndStatus") && !dropped) {
        source.Send(window_, "XdndDrop", 0, CurrentTime, 0, 0);
        dropped = true;
      } else if (event.type == SelectionRequest) {
        plat::testing::AnswerSelectionRequest(source.display, event.xselectionrequest, source.Atom("WM_PROTOCOLS"));
        XSync(source.display, False);
        forged = true;
      } else if (event.type == ClientMessage && event.xclient.message_type == source.Atom("XdndFinished")) {
        finished = true;
        EXPECT_EQ(event.xclient.data.l[1] & 1, 0) << "nothing was taken";
      }
    }
  }
  // Without the misleading answer having been sent, the unchanged protocols below would prove
  // nothing.
  ASSERT_TRUE(forged);
  EXPECT_TRUE(finished);
  EXPECT_EQ(Property32(window_, "WM_PROTOCOLS"), protocols);
}

TEST_F(X11DesktopTest, APaletteTakesDropsAsTheMainWindowDoes) {
  // A layered window is created by another function than the fixture's, so its readiness for drops
  // is checked separately, from the advertised version to the delivered file.
  const plat::WindowHandle palette = plat::CreateLayeredNativeWindow();
  ASSERT_NE(palette, nullptr);
  const Window target = plat::headless::XWindowOf(palette);
  EXPECT_EQ(Property32(target, "XdndAware"), std::vector<long>{5});
  DragSource source;
  ASSERT_NE(source.display, nullptr);
  source.list = "file:///home/ann/On%20palette.ptg\r\n";
  plat::Message drop;
  // Serves both sides in turn until the reply has come and, when asked for, the drop message too.
  auto pump = [&](const char* reply_type, XClientMessageEvent* reply, bool want_drop) {
    for (int i = 0; i < 200; ++i) {
      XSync(display_, False);
      plat::Message message;
      while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
        if (message.message == plat::kDropFilesMessage) drop = message;
      }
      if (source.Serve(reply_type, reply) && (!want_drop || drop.message == plat::kDropFilesMessage)) return true;
    }
    return false;
  };
  const long uri_list = static_cast<long>(source.Atom("text/uri-list"));
  source.Send(target, "XdndEnter", 5L << 24, uri_list, 0, 0);
  source.Send(target, "XdndPosition", 0, (5L << 16) | 5, CurrentTime, static_cast<long>(source.Atom("XdndActionCopy")));
  XClientMessageEvent reply = {};
  ASSERT_TRUE(pump("XdndStatus", &reply, false));
  EXPECT_EQ(reply.data.l[1] & 1, 1);
  source.Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
  ASSERT_TRUE(pump("XdndFinished", &reply, true));
  // The main window exists as well, so the message must name the window the drag was sent to.
  EXPECT_EQ(drop.window, palette);
  EXPECT_EQ(plat::TakeDroppedFiles(drop.wparam), (std::vector<std::u16string>{u"\\home\\ann\\On palette.ptg"}));
  plat::DestroyNativeWindow(palette);
}

TEST_F(X11DesktopTest, LayeredWindowsShowTheirAlphaOnlyUnderACompositor) {
  plat::WindowHandle opaque = plat::CreateLayeredNativeWindow();
  ASSERT_NE(opaque, nullptr);
  EXPECT_FALSE(plat::IsNativeWindowTranslucent(opaque)) << "no compositor: an ordinary window";

  // A compositing manager, as far as the program can tell: the owner of the
  // screen's compositing selection.
  Display* compositor = XOpenDisplay(nullptr);
  ASSERT_NE(compositor, nullptr);
  // A selection has to be owned by a window, so a tiny one is made that is never shown. It sits on
  // its own connection, as another program's would.
  const Window owner = XCreateSimpleWindow(compositor, DefaultRootWindow(compositor), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(compositor, XInternAtom(compositor, "_NET_WM_CM_S0", False), owner, CurrentTime);
  XSync(compositor, False);

  // Created only after the selection has an owner, in contrast to the first window, so the two
  // differ in nothing but the presence of a compositor.
  plat::WindowHandle layered = plat::CreateLayeredNativeWindow();
  ASSERT_NE(layered, nullptr);
  const unsigned long window = plat::headless::XWindowOf(layered);
  XWindowAttributes attributes = {};
  ASSERT_NE(XGetWindowAttributes(display_, window, &attributes), 0);
  // The skip leaves the test at once, so the windows and the second connection are cleaned up by
  // hand before it.
  if (attributes.depth != 32) {
    XCloseDisplay(compositor);
    plat::DestroyNativeWindow(layered);
    plat::DestroyNativeWindow(opaque);
    GTEST_SKIP() << "the server has no 32-bit visual";
  }
  EXPECT_TRUE(plat::IsNativeWindowTranslucent(layered));

  plat::SetClientRect(layered, {40, 40, 44, 42});
  plat::ShowNativeWindow(layered, true);
  XSync(display_, False);
  // The two rows are alike and their colours already premultiplied: 0x80402010 has no channel
  // above its alpha. They must reach the window without being multiplied a second time.
  const uint32_t pixels[8] = {0x80402010u, 0x00000000u, 0xFFFF0000u, 0x40404040u,
                              0x80402010u, 0x00000000u, 0xFFFF0000u, 0x40404040u};
  const plat::WindowImage image{pixels, 4, 2, 4};
  ASSERT_TRUE(plat::PresentLayeredImage(layered, image, 128));
  XSync(display_, False);
  // The window had to be shown before this, because XGetImage fails for one that is not viewable.
  XImage* shown = XGetImage(display_, window, 0, 0, 4, 2, AllPlanes, ZPixmap);
  ASSERT_NE(shown, nullptr);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(static_cast<uint32_t>(XGetPixel(shown, x, 1)), pixels[4 + x]) << "premultiplied ARGB as it is, " << x;
  }
  XDestroyImage(shown);
  const std::vector<long> opacity = Property32(window, "_NET_WM_WINDOW_OPACITY");
  ASSERT_EQ(opacity.size(), 1u) << "the constant alpha is the window's opacity";
  // The constant alpha 128 of 255 is spread over 32 bits: 128 * 0x01010101 = 0x80808080. It goes
  // into the property and not into the pixels, which is why those came back unchanged.
  EXPECT_EQ(static_cast<unsigned long>(opacity[0]) & 0xFFFFFFFFul, 0x80808080ul);

  plat::DestroyNativeWindow(layered);
  plat::DestroyNativeWindow(opaque);
  XCloseDisplay(compositor);
}

}  // namespace
