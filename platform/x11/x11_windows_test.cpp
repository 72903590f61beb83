// The program's windows as real X windows, under the private Xvfb display of
// tools/with_xvfb.sh; without a display every test skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/backend.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/headless/headless_windows.h"
#include "platform/testing/x11_uncover.h"
#include "platform/windows.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_windows.h"

namespace {

// Gives each test a running X backend, an empty message queue and one plain window, known both by
// the program's handle and by its X id. display_ is set only once the backend has started, and
// TearDown goes by that.
class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On failure the headless backend is selected again before the skip, so that no later test
    // runs against a backend that did not start.
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    // Messages left by an earlier test would otherwise be taken for this window's own.
    plat::ResetMessageQueue();
    display_ = plat::x11::GetConnection();
    handle_ = plat::CreateNativeWindow();
    ASSERT_NE(handle_, nullptr);
    window_ = plat::headless::XWindowOf(handle_);
    ASSERT_NE(window_, 0u);
  }
  // Runs after a skip as well, where display_ is still null and there is no backend to stop. The
  // window goes before the connection it lives on, and shared memory is allowed again because one
  // test switches it off for the whole process.
  void TearDown() override {
    if (display_ != nullptr) {
      plat::DestroyNativeWindow(handle_);
      plat::x11::SetSharedMemoryAllowed(true);
      plat::StopRealBackend();
    }
    plat::ResetMessageQueue();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  // Takes messages until one of the number arrives; false when none does.
  bool TakeUntil(uint32_t number, plat::Message* out) {
    // The wait is bounded by fifty rounds, not by a clock. XSync sends what is buffered and
    // returns when the server has handled it, so events caused by earlier requests have arrived by
    // then. Messages with another number are taken and dropped on the way: a test that expects two
    // kinds has to ask for them in the order they come.
    for (int i = 0; i < 50; ++i) {
      XSync(display_, False);
      while (plat::PeekMessage(*out, nullptr, 0, 0, true)) {
        if (out->message == number) return true;
      }
      if (plat::CountQueuedMessages(0, 0) == 0) {
        // This peek is narrowed to the one number, so other messages that arrive at this moment
        // stay queued for the next round.
        plat::Message wait;
        // Let the server's events in.
        if (plat::PeekMessage(wait, nullptr, number, number, true)) {
          *out = wait;
          return true;
        }
      }
    }
    return false;
  }

  // Shows the window at the rectangle and waits until it is on the screen.
  void ShowAt(const plat::WindowRect& rect) {
    // The rectangle is set before the window is shown, so that it is mapped at its place and size.
    plat::SetClientRect(handle_, rect);
    plat::ShowNativeWindow(handle_, true);
    XEvent event;
    // XWindowEvent blocks until a structure event of this window arrives, and takes it off Xlib's
    // queue. A ConfigureNotify met before the MapNotify is therefore dropped here and does not
    // reach the program's own event handling. If the map is held back, as a window manager can do,
    // the loop does not end.
    do {
      XWindowEvent(display_, window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
  }

  Display* display_ = nullptr;
  plat::WindowHandle handle_ = nullptr;
  unsigned long window_ = 0;
};

// A window image of two colours split at the middle, in stride 80.
std::vector<uint32_t> TwoColourImage(int32_t width, int32_t height, int32_t stride) {
  // The stride counts pixels, not bytes. With width 64 and stride 80, sixteen zero pixels follow
  // each row, so code that took the width for the stride would show the rows shifted.
  std::vector<uint32_t> pixels(static_cast<size_t>(stride) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    // For width 64, columns 0 to 31 get the first colour and 32 to 63 the second.
    for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * stride + x] = x < width / 2 ? 0xFFFF0000 : 0xFF2040C0;
  }
  return pixels;
}

TEST_F(X11WindowTest, APresentReachesTheScreenWithAndWithoutSharedMemory) {
  // Right and bottom are exclusive: 84 - 20 gives the width 64, and 78 - 30 the height 48.
  ShowAt({20, 30, 84, 78});
  const plat::WindowRect where = plat::ClientRect(handle_);
  EXPECT_EQ(where.left, 20);
  EXPECT_EQ(where.right - where.left, 64);
  EXPECT_EQ(where.bottom - where.top, 48);

  for (bool shared : {true, false}) {
    plat::x11::SetSharedMemoryAllowed(shared);
    std::vector<uint32_t> pixels = TwoColourImage(64, 48, 80);
    // The second round inverts the colours, 0xFFFF0000 becoming 0xFF00FFFF. Without that, the
    // first round's picture still on the screen would let a plain present that drew nothing pass.
    if (!shared) {
      for (uint32_t& p : pixels) p ^= 0x00FFFFFF;
    }
    const plat::WindowImage image{pixels.data(), 64, 48, 80};
    // The two rectangles meet at row 20 and together cover all 48 rows, so each pixel read back
    // belongs to one of them.
    const plat::WindowRect rects[] = {{0, 0, 64, 20}, {0, 20, 64, 48}};
    ASSERT_TRUE(plat::PresentImage(handle_, image, rects, 2));
    XSync(display_, False);
    XImage* shown = XGetImage(display_, window_, 0, 0, 64, 48, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    // Mismatches are counted and checked once: a failed present gives one line of output instead
    // of up to 3072.
    int32_t wrong = 0;
    for (int32_t y = 0; y < 48; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        // The top byte is masked off on both sides, so alpha plays no part in the comparison.
        const uint32_t expected = pixels[static_cast<size_t>(y) * 80 + x] & 0xFFFFFF;
        if ((XGetPixel(shown, x, y) & 0xFFFFFF) != expected) ++wrong;
      }
    }
    XDestroyImage(shown);
    EXPECT_EQ(wrong, 0) << (shared ? "through shared memory" : "plain");
  }
}

// After a fault the keeper's work still shows a progress window, a cursor,
// a title, and pumps messages; a forsaken connection makes no Xlib call for
// any of it, so that a lock held by the faulting thread is never waited on.
// The child's exit code says whether the connection reads as closed.
void ForsakeWhileAnotherThreadHoldsXlib(Display* display, plat::WindowHandle window) {
  // A wait on the lock ends the child, and the test fails.
  alarm(20);
  // Static, so the thread can use it without a capture and it outlives this function's frame.
  static std::atomic<bool> held{false};
  std::thread holder([display] {
    // The lock is never given back: the thread sleeps for the rest of the child's life, like one
    // that stopped in the middle of an Xlib call.
    XLockDisplay(display);
    held.store(true);
    for (;;) pause();
  });
  // Detached because a join would wait for ever on the endless loop.
  holder.detach();
  while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Reached only when the other thread has the lock, so every call below runs while it is held.
  // Their results are not looked at; getting as far as _exit is what counts.
  plat::x11::ForsakeConnection();
  (void)plat::ShowCursor(false);
  (void)plat::ShowCursor(true);
  (void)plat::SetNativeWindowTitle(window, u"Saving");
  std::vector<uint32_t> pixels = TwoColourImage(64, 48, 80);
  const plat::WindowImage image{pixels.data(), 64, 48, 80};
  const plat::WindowRect rects[] = {{0, 0, 64, 48}};
  (void)plat::PresentImage(window, image, rects, 1);
  // This window is created after the connection was forsaken, unlike the one passed in, so both
  // kinds go through the window calls.
  const plat::WindowHandle progress = plat::CreateNativeWindow();
  (void)plat::SetClientRect(progress, {100, 100, 300, 160});
  (void)plat::ShowNativeWindow(progress, true);
  plat::Message message;
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
  }
  (void)plat::ShowNativeWindow(progress, false);
  plat::DestroyNativeWindow(progress);
  // _exit runs no exit handlers or static destructors, which might touch the locked display. A
  // child ended by the alarm dies by a signal, so it cannot be mistaken for exit code 0 or 3.
  _exit(plat::x11::GetConnection() == nullptr ? 0 : 3);
}

// In a child process: the connection stays forsaken.
TEST_F(X11WindowTest, AForsakenConnectionIsNotWaitedOnWhileAnotherThreadHoldsXlib) {
  // In this style the child starts the test program afresh and runs this test from its beginning,
  // SetUp and ShowAt included. It so has an X connection of its own instead of a forked copy of
  // the parent's socket.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ShowAt({20, 30, 84, 78});
  EXPECT_EXIT(ForsakeWhileAnotherThreadHoldsXlib(display_, handle_), ::testing::ExitedWithCode(0), "");
}

TEST_F(X11WindowTest, CloseRequestsAndResizesBecomeMessagesOfTheWindow) {
  ShowAt({0, 0, 50, 40});
  plat::Message message;
  // Showing the window may have queued a size message, which the wait for the resize below would
  // take first.
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
  }

  // The close request as window managers send it: a WM_PROTOCOLS client message in 32-bit format
  // whose first value is the WM_DELETE_WINDOW atom.
  XEvent close = {};
  close.xclient.type = ClientMessage;
  close.xclient.window = window_;
  close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  // With an empty event mask the server delivers the event to the client that created the window,
  // which is this same connection.
  XSendEvent(display_, window_, False, NoEventMask, &close);
  ASSERT_TRUE(TakeUntil(plat::kCloseMessage, &message));
  EXPECT_EQ(message.window, handle_);
  EXPECT_TRUE(plat::IsNativeWindow(handle_)) << "asking is not closing";

  XResizeWindow(display_, window_, 120, 90);
  ASSERT_TRUE(TakeUntil(plat::kSizeMessage, &message));
  EXPECT_EQ(message.window, handle_);
  // The width is in the low sixteen bits and the height in the next sixteen: 120 by 90 arrives as
  // 90 * 65536 + 120 = 5898360.
  EXPECT_EQ(message.lparam & 0xFFFF, 120);
  EXPECT_EQ((message.lparam >> 16) & 0xFFFF, 90);
}

TEST_F(X11WindowTest, TheIconIsWrittenAsThirtyTwoBitCardinalsAndReadBack) {
  // Alpha in the top bit shows a sign or width mistake in the long values.
  const std::vector<uint32_t> pixels = {0xFF102030, 0x80FFFFFF, 0x00000001, 0xFEDCBA98, 0x7F00FF00, 0xFFFFFFFF};
  const plat::WindowImage image{pixels.data(), 2, 3, 2};
  ASSERT_TRUE(plat::SetNativeWindowIcon(handle_, image));
  XSync(display_, False);

  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Xlib hands out 32-bit property data as an array of long, which is eight bytes an item on
  // 64-bit Linux, hence the cast to long below. The limit of 100 items is well above the eight
  // expected.
  ASSERT_EQ(XGetWindowProperty(display_, window_, XInternAtom(display_, "_NET_WM_ICON", False), 0, 100, False,
                               XA_CARDINAL, &type, &format, &items, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(type, XA_CARDINAL);
  EXPECT_EQ(format, 32);
  // Width, height and 2 * 3 pixels make eight items.
  ASSERT_EQ(items, 8u);
  const long* values = reinterpret_cast<const long*>(data);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[1], 3);
  // The cast keeps the low 32 bits, so a pixel such as 0xFF102030 compares equal even if its long
  // was sign-extended to a negative number.
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(static_cast<uint32_t>(values[i + 2]), pixels[i]) << i;
  XFree(data);

  const plat::WindowIcon back = plat::NativeWindowIcon(handle_);
  EXPECT_EQ(back.width, 2);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, pixels);

  // No pixels: the icon goes.
  ASSERT_TRUE(plat::SetNativeWindowIcon(handle_, plat::WindowImage{}));
  // An absent icon reads back with width 0.
  EXPECT_EQ(plat::NativeWindowIcon(handle_).width, 0);
}

TEST_F(X11WindowTest, TheProgramIsActivatedWhenTheFocusComesFromNoneOfItsWindowsAndBack) {
  ShowAt({0, 0, 40, 40});
  plat::WindowHandle other = plat::CreateNativeWindow();
  ASSERT_NE(other, nullptr);
  const unsigned long other_window = plat::headless::XWindowOf(other);
  plat::SetClientRect(other, {60, 0, 100, 40});
  plat::ShowNativeWindow(other, true);
  XEvent mapped;
  // The server refuses the input focus to a window that is not viewable, so the second window has
  // to be mapped before the focus moves to it.
  do {
    XWindowEvent(display_, other_window, StructureNotifyMask, &mapped);
  } while (mapped.type != MapNotify);
  plat::Message message;
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
  }

  // What the program's windows were told, as (window, wparam) pairs.
  auto activations = [&]() {
    std::vector<std::pair<plat::WindowHandle, uint64_t>> seen;
    // All twenty rounds run even when messages have come, so that an unwanted one is caught too;
    // the check for no change depends on that. Each call empties the queue and so reports only
    // what happened since the call before.
    for (int i = 0; i < 20; ++i) {
      XSync(display_, False);
      plat::Message m;
      while (plat::PeekMessage(m, nullptr, 0, 0, true)) {
        if (m.message == plat::kActivateAppMessage) seen.push_back({m.window, m.wparam});
      }
    }
    return seen;
  };
  using Seen = std::vector<std::pair<plat::WindowHandle, uint64_t>>;
  // The order in which the windows are told is not part of the check, so both sides are sorted
  // before comparing.
  auto sorted = [](Seen seen) {
    std::sort(seen.begin(), seen.end());
    return seen;
  };

  XSetInputFocus(display_, window_, RevertToNone, CurrentTime);
  EXPECT_EQ(sorted(activations()), sorted(Seen{{handle_, 1}, {other, 1}})) << "every window hears of it";
  // The server reports this as one window losing the focus and another gaining it. Taken singly,
  // the loss would look like the program being left.
  XSetInputFocus(display_, other_window, RevertToNone, CurrentTime);
  EXPECT_TRUE(activations().empty()) << "from one of its windows to another is no change";
  XSetInputFocus(display_, None, RevertToNone, CurrentTime);
  EXPECT_EQ(sorted(activations()), sorted(Seen{{handle_, 0}, {other, 0}}));
  XSetInputFocus(display_, window_, RevertToNone, CurrentTime);
  EXPECT_EQ(sorted(activations()), sorted(Seen{{handle_, 1}, {other, 1}})) << "and again";
  // The focus belongs to the server and not to this connection, so it is taken off the window
  // before that is destroyed.
  XSetInputFocus(display_, PointerRoot, RevertToNone, CurrentTime);
  XSync(display_, False);
  plat::DestroyNativeWindow(other);
}

// Task bars, window rules and "xdotool getwindowpid" know every top-level
// window of the program by these, plain and layered alike.
TEST_F(X11WindowTest, EveryWindowSaysWhoseItIs) {
  plat::WindowHandle layered = plat::CreateLayeredNativeWindow();
  ASSERT_NE(layered, nullptr);
  char host[256] = {};
  // One byte less than the buffer is offered, so the name ends in a zero even if it was cut short.
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
  for (const unsigned long window : {window_, plat::headless::XWindowOf(layered)}) {
    XClassHint class_hint = {};
    // Xlib allocates the two strings separately, and each needs its own XFree.
    ASSERT_NE(XGetClassHint(display_, window, &class_hint), 0);
    EXPECT_STREQ(class_hint.res_name, "tintora");
    EXPECT_STREQ(class_hint.res_class, "Tintora");
    XFree(class_hint.res_name);
    XFree(class_hint.res_class);

    std::vector<long> pid;
    ASSERT_TRUE(plat::x11::ReadCardinals(display_, window, "_NET_WM_PID", 0, 1, &pid));
    EXPECT_EQ(pid[0], static_cast<long>(getpid()));

    // A process id says something only together with the machine it belongs to. The value is
    // compared by its item count, not by a closing zero.
    XTextProperty machine = {};
    ASSERT_NE(XGetWMClientMachine(display_, window, &machine), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.value), machine.nitems), std::string(host));
    XFree(machine.value);

    XWMHints* hints = XGetWMHints(display_, window);
    ASSERT_NE(hints, nullptr);
    // The flags tell which fields of the hints were filled in, so each flag is checked along with
    // its value.
    EXPECT_NE(hints->flags & InputHint, 0);
    EXPECT_EQ(hints->input, True);
    EXPECT_NE(hints->flags & StateHint, 0);
    EXPECT_EQ(hints->initial_state, NormalState);
    XFree(hints);
  }
  plat::DestroyNativeWindow(layered);
}

// A window the program hides leaves its windows beneath drawn again before
// the hiding returns: what it uncovered never waits for the program's next
// look at the queue.
TEST_F(X11WindowTest, AHiddenWindowsPlaceIsDrawnAgainBeforeTheHidingReturns) {
  ShowAt({40, 40, 240, 200});
  const plat::WindowHandle over = plat::CreateNativeWindow();
  ASSERT_NE(over, nullptr);
  // This rectangle lies wholly inside the first window's, 80..180 by 80..160 within 40..240 by
  // 40..200, so hiding it uncovers part of that window and nothing else of the program.
  plat::SetClientRect(over, {80, 80, 180, 160});
  plat::ShowNativeWindow(over, true);
  XSync(display_, False);
  plat::Message message;
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
  }
  // Started after the queue was emptied, so the paints from showing the two windows do not count.
  tintora_test::ModalPaints::Start();
  plat::ShowNativeWindow(over, false);
  // Read before the next PeekMessage: a paint set off by the test's own look at the queue would
  // prove nothing.
  const plat::WindowHandle painted = tintora_test::ModalPaints::Last().load();
  EXPECT_FALSE(tintora_test::ModalPaints::OtherMessage().load());
  plat::SetModalDispatch(nullptr);
  EXPECT_EQ(painted, handle_) << "the window beneath was drawn again";
  // The final false looks without taking, and the range is the paint message alone.
  EXPECT_FALSE(plat::PeekMessage(message, handle_, plat::kPaintMessage, plat::kPaintMessage, false))
      << "no paint of it is left waiting";
  plat::DestroyNativeWindow(over);
}

// Another client may end a window of the program: the window hears of it
// once, and the program asks nothing more of the window that has gone.
TEST_F(X11WindowTest, AWindowEndedByAnotherClientIsToldSo) {
  ShowAt({0, 0, 40, 40});
  plat::Message message;
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
  }
  // A second connection, so that the server sees the destruction come from a different client.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XDestroyWindow(other, window_);
  XSync(other, False);
  XCloseDisplay(other);
  ASSERT_TRUE(TakeUntil(plat::kDestroyMessage, &message));
  EXPECT_EQ(message.window, handle_);
  // The id 0 shows that the handle no longer leads to an X window, although the handle itself
  // still counts as a window.
  EXPECT_EQ(plat::NativeWindowSystemId(handle_), 0u);
  EXPECT_TRUE(plat::IsNativeWindow(handle_)) << "the program's record stays until the program ends it";
  // All fifty rounds pass without a second destroy message.
  EXPECT_FALSE(TakeUntil(plat::kDestroyMessage, &message));
}

// A window manager of the test's own on a second connection: it takes the
// requests that managers take (SubstructureRedirect on the root).
class TestWindowManager {
 public:
  TestWindowManager() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    // While this selection is in force the server sends MapRequest here instead of mapping the
    // program's top-level windows. ShowAt therefore has to run before a manager exists, or it
    // would wait for a MapNotify that nobody brings about. Only one client at a time can hold the
    // redirect.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~TestWindowManager() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* display() const { return display_; }
  // The next event of the type for the window, within two seconds.
  bool WaitFor(int type, unsigned long window, XEvent* out) {
    // 400 rounds of 5 ms make the two seconds. Events that do not match are dropped, so waits have
    // to follow the order in which the events come.
    for (int i = 0; i < 400; ++i) {
      while (XPending(display_) > 0) {
        XNextEvent(display_, out);
        // In a MapRequest the general window field holds the parent; the window that asks to be
        // mapped has a field of its own.
        const unsigned long about = type == MapRequest ? out->xmaprequest.window : out->xany.window;
        if (out->type == type && about == window) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool WaitForMessage(const char* name, unsigned long window, XEvent* out) {
    const Atom type = XInternAtom(display_, name, False);
    // Up to ten client messages of the window are looked through, and those with another name are
    // dropped.
    for (int i = 0; i < 10; ++i) {
      if (!WaitFor(ClientMessage, window, out)) return false;
      if (out->xclient.message_type == type) return true;
    }
    return false;
  }
  void SetState(unsigned long window, long state) {
    const Atom wm_state = XInternAtom(display_, "WM_STATE", False);
    // WM_STATE holds the state and an icon window, here none. Property data of format 32 is passed
    // as long values, whatever the size of long.
    const long values[2] = {state, None};
    XChangeProperty(display_, window, wm_state, wm_state, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), 2);
  }

 private:
  Display* display_;
};

TEST_F(X11WindowTest, AMinimisedWindowIsIconifiedByTheManagerAndRestored) {
  ShowAt({0, 0, 40, 40});
  plat::Message message;
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
  }
  TestWindowManager manager;
  ASSERT_NE(manager.display(), nullptr);
  EXPECT_FALSE(plat::IsNativeWindowMinimised(handle_));

  ASSERT_TRUE(plat::MinimiseNativeWindow(handle_));
  XEvent event;
  ASSERT_TRUE(manager.WaitForMessage("WM_CHANGE_STATE", window_, &event));
  EXPECT_EQ(event.xclient.data.l[0], IconicState);
  // The test plays the manager's part by hand: it records the iconic state and then unmaps the
  // window. The program's size message and its minimised state are expected only after both.
  manager.SetState(window_, IconicState);
  XUnmapWindow(manager.display(), window_);
  XSync(manager.display(), False);
  ASSERT_TRUE(TakeUntil(plat::kSizeMessage, &message));
  EXPECT_EQ(message.window, handle_);
  EXPECT_EQ(message.wparam, plat::kSizeMinimised);
  EXPECT_TRUE(plat::IsNativeWindowMinimised(handle_));

  ASSERT_TRUE(plat::RestoreNativeWindow(handle_));
  ASSERT_TRUE(manager.WaitFor(MapRequest, window_, &event)) << "an iconified window comes back by being mapped";
  manager.SetState(window_, NormalState);
  XMapWindow(manager.display(), window_);
  XSync(manager.display(), False);
  // WaitFor dropped everything before the MapRequest, so this passes only if the activation
  // request comes after it.
  EXPECT_TRUE(manager.WaitForMessage("_NET_ACTIVE_WINDOW", window_, &event));
  ASSERT_TRUE(TakeUntil(plat::kSizeMessage, &message));
  EXPECT_EQ(message.wparam, 0u);
  // The restored window reports its old size, 40 by 40, with a wparam of 0 instead of the
  // minimised mark.
  EXPECT_EQ(message.lparam, plat::SizeParam(40, 40));
  EXPECT_FALSE(plat::IsNativeWindowMinimised(handle_));
}

}  // namespace
