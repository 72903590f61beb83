// Tool windows on the private Xvfb server of tools/with_xvfb.sh: the part
// that takes the pointer reaches the server as the window's input shape.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "platform/backend.h"
#include "platform/headless/headless_windows.h"
#include "platform/tool_windows.h"
#include "platform/windows.h"
#include "platform/x11/x11_connection.h"

namespace {

TEST(X11ToolWindows, TheInputShapeReachesTheServer) {
  if (!plat::StartRealBackend()) {
    plat::SelectBackend(plat::Backend::kHeadless);
    GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
  }
  Display* display = plat::x11::GetConnection();
  int event = 0;
  int error = 0;
  plat::WindowHandle owner = plat::CreateNativeWindow();
  plat::WindowHandle window = plat::CreateNativeWindow();
  ASSERT_NE(window, nullptr);
  plat::SetClientRect(window, {10, 10, 110, 60});
  EXPECT_TRUE(plat::SetWindowOwner(window, owner));
  EXPECT_TRUE(plat::RaiseNativeWindow(window));
  const plat::WindowRect left_half{0, 0, 50, 50};
  EXPECT_TRUE(plat::SetInputShape(window, &left_half, 1));
  XSync(display, False);
  if (XShapeQueryExtension(display, &event, &error)) {
    int count = 0;
    int ordering = 0;
    XRectangle* rects =
        XShapeGetRectangles(display, plat::headless::XWindowOf(window), ShapeInput, &count, &ordering);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[0].width, 50);
    EXPECT_EQ(rects[0].height, 50);
    XFree(rects);
    Window transient = 0;
    EXPECT_TRUE(XGetTransientForHint(display, plat::headless::XWindowOf(window), &transient));
    EXPECT_EQ(transient, plat::headless::XWindowOf(owner));
  }
  // The whole window again.
  EXPECT_TRUE(plat::SetInputShape(window, nullptr, -1));
  XSync(display, False);
  plat::ForgetToolWindow(window);
  plat::DestroyNativeWindow(window);
  plat::DestroyNativeWindow(owner);
  plat::StopRealBackend();
  plat::SelectBackend(plat::Backend::kHeadless);
}

}  // namespace
