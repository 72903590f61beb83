// Pen input against the private Xvfb server of tools/with_xvfb.sh: the server
// has no tablet, so the program must find none and say so without fuss; its
// XTest pointer, taken for a pen, shows how a long render polls the pen.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/pen_input.h"
#include "platform/windows.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_pen_input.h"

namespace {

TEST(X11PenServer, AServerWithoutATabletHasNoPenDevice) {
  if (!plat::StartRealBackend()) {
    plat::SelectBackend(plat::Backend::kHeadless);
    GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
  }
  plat::ResetPenInput();
  plat::WindowHandle window = plat::CreateNativeWindow();
  ASSERT_NE(window, nullptr);
  // The test server's own pointers (the core and XTEST ones) are no pens.
  EXPECT_TRUE(plat::x11::InputExtensionAvailable());
  plat::PenDeviceCaps caps;
  EXPECT_FALSE(plat::GetPenDevice(caps));
  // Events of the window pass as before, and no pen event turns up.
  XSync(plat::x11::GetConnection(), False);
  plat::Message m;
  while (plat::PeekMessage(m, nullptr, 0, 0, true)) {
  }
  plat::PenEvent e;
  EXPECT_FALSE(plat::TakePenEvent(e));
  // The wait reads the connection and runs out without a pen; an event that
  // is due ends it at once.
  EXPECT_FALSE(plat::WaitForPenEvent(5));
  e.time = plat::MillisecondClock();
  plat::QueuePenEvent(e);
  EXPECT_TRUE(plat::WaitForPenEvent(20));
  EXPECT_TRUE(plat::TakePenEvent(e));
  XEvent other = {};
  other.type = KeyPress;
  EXPECT_FALSE(plat::x11::TranslateInputEvent(plat::x11::GetConnection(), other));
  plat::DestroyNativeWindow(window);
  plat::StopRealBackend();
  plat::SelectBackend(plat::Backend::kHeadless);
  plat::ResetPenInput();
}

// A render that polls the pen every few milliseconds pumps no messages: the
// pen's events and the pointer's motion that wait unread must reach the pen
// state all the same, and everything else must wait, in order, for the pump.
TEST(X11PenServer, AMidRenderPollTakesThePensEventsAndLeavesTheRestQueued) {
  if (!plat::StartRealBackend()) {
    plat::SelectBackend(plat::Backend::kHeadless);
    GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
  }
  Display* display = plat::x11::GetConnection();
  plat::ResetPenInput();
  plat::ResetMessageQueue();
  plat::WindowHandle window = plat::CreateNativeWindow();
  ASSERT_NE(window, nullptr);
  plat::SetClientRect(window, {100, 100, 300, 300});
  plat::ShowNativeWindow(window, true);
  ASSERT_TRUE(plat::WaitForNativeWindowShown(window, 2000));
  auto finish = [&] {
    plat::DestroyNativeWindow(window);
    plat::StopRealBackend();
    plat::SelectBackend(plat::Backend::kHeadless);
    plat::ResetPenInput();
    plat::ResetMessageQueue();
  };
  if (!plat::x11::TreatDeviceAsPenForTesting(display, "xtest pointer")) {
    finish();
    GTEST_SKIP() << "the server has no XTest pointer";
  }
  const int screen = DefaultScreen(display);
  XTestFakeMotionEvent(display, screen, 150, 150, CurrentTime);
  XSync(display, False);
  plat::Message m;
  while (plat::PeekMessage(m, nullptr, 0, 0, true)) {
  }
  plat::PenEvent e;
  while (plat::TakePenEvent(e)) {
  }
  ASSERT_EQ(plat::GetCursorPos().x, 150);

  // The render runs: the user presses, drags and lets go.
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeMotionEvent(display, screen, 160, 170, CurrentTime);
  XTestFakeMotionEvent(display, screen, 180, 190, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);

  const plat::CursorPoint where = plat::GetCursorPos();
  EXPECT_EQ(where.x, 180);
  EXPECT_EQ(where.y, 190);
  std::vector<plat::PenEvent> packets;
  while (plat::TakePenEvent(e)) {
    if (e.kind == plat::PenEventKind::kPacket) packets.push_back(e);
  }
  // (The test server's XTest pointer tells each motion's place with its next
  // event; the core pointer's motion, above, is exact.)
  ASSERT_GE(packets.size(), 3u);
  bool pressed = false;
  for (const plat::PenEvent& p : packets) pressed = pressed || (p.buttons & 2u) != 0;
  EXPECT_TRUE(pressed) << "the press came as the pen's tip";
  EXPECT_EQ(plat::CountQueuedMessages(0, 0), 0) << "nothing else was translated";

  // The pump finds the rest as it came.
  std::vector<uint32_t> mouse;
  while (plat::PeekMessage(m, window, plat::kFirstMouseMessage, plat::kLastMouseMessage, true)) {
    mouse.push_back(m.message);
    if (m.message == plat::kMouseMoveMessage) {
      EXPECT_EQ(m.wparam & plat::kMouseFlagLeft, plat::kMouseFlagLeft);
    }
  }
  const std::vector<uint32_t> expected = {plat::kLeftDownMessage, plat::kMouseMoveMessage, plat::kMouseMoveMessage,
                                          plat::kLeftUpMessage};
  EXPECT_EQ(mouse, expected);

  // The wait for a packet at a pen down leaves the rest queued too.
  XTestFakeMotionEvent(display, screen, 200, 210, CurrentTime);
  XFlush(display);
  ASSERT_TRUE(plat::WaitForPenEvent(1000));
  EXPECT_TRUE(plat::TakePenEvent(e));
  XSync(display, False);
  EXPECT_EQ(plat::CountQueuedMessages(0, 0), 0);
  while (plat::PeekMessage(m, window, plat::kMouseMoveMessage, plat::kMouseMoveMessage, true)) {
    EXPECT_EQ(m.lparam, plat::SizeParam(100, 110));
  }
  finish();
}

}  // namespace
