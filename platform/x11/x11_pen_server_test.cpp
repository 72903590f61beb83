// Pen input against the private Xvfb server of tools/with_xvfb.sh: the server
// has no tablet, so the program must find none and say so without fuss.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"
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

}  // namespace
