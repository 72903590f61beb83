// Tool windows on the private Xvfb server of tools/with_xvfb.sh: the part
// that takes the pointer reaches the server as the window's input shape, and
// a tool window stays above its owner where no window manager keeps it there.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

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

// Bottom to top, as the server stacks them.
std::vector<Window> ServerStacking(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> out;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return out;
  out.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return out;
}

size_t StackPlace(const std::vector<Window>& stacking, plat::WindowHandle window) {
  return static_cast<size_t>(std::find(stacking.begin(), stacking.end(), plat::headless::XWindowOf(window)) -
                             stacking.begin());
}

// Raising or focusing the owner, as the program does with its main window
// after a palette opens, leaves its shown tool windows over it in their order;
// one that is hidden stays where it was.
TEST(X11ToolWindows, AToolWindowStaysAboveItsOwnerWhenTheOwnerIsRaised) {
  if (!plat::StartRealBackend()) {
    plat::SelectBackend(plat::Backend::kHeadless);
    GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
  }
  Display* display = plat::x11::GetConnection();
  plat::WindowHandle owner = plat::CreateNativeWindow();
  plat::WindowHandle lower = plat::CreateNativeWindow();
  plat::WindowHandle upper = plat::CreateNativeWindow();
  plat::WindowHandle hidden = plat::CreateNativeWindow();
  ASSERT_NE(hidden, nullptr);
  plat::SetClientRect(owner, {0, 0, 300, 200});
  for (plat::WindowHandle w : {lower, upper, hidden}) {
    plat::SetClientRect(w, {50, 50, 150, 120});
    EXPECT_TRUE(plat::SetWindowOwner(w, owner));
  }
  for (plat::WindowHandle w : {owner, lower, upper}) ASSERT_TRUE(plat::ShowNativeWindow(w, true));
  ASSERT_TRUE(plat::WaitForNativeWindowShown(owner, 2000));
  EXPECT_TRUE(plat::RaiseNativeWindow(lower));
  EXPECT_TRUE(plat::RaiseNativeWindow(upper));

  EXPECT_TRUE(plat::RaiseNativeWindow(owner));
  std::vector<Window> stacking = ServerStacking(display);
  EXPECT_LT(StackPlace(stacking, owner), StackPlace(stacking, lower));
  EXPECT_LT(StackPlace(stacking, lower), StackPlace(stacking, upper));
  EXPECT_LT(StackPlace(stacking, hidden), StackPlace(stacking, owner));
  EXPECT_EQ(plat::NativeWindowAtPoint(100, 80), upper);

  EXPECT_TRUE(plat::FocusNativeWindow(owner));
  stacking = ServerStacking(display);
  EXPECT_LT(StackPlace(stacking, owner), StackPlace(stacking, lower));
  EXPECT_LT(StackPlace(stacking, lower), StackPlace(stacking, upper));

  for (plat::WindowHandle w : {upper, lower, hidden}) {
    plat::ForgetToolWindow(w);
    plat::DestroyNativeWindow(w);
  }
  plat::DestroyNativeWindow(owner);
  plat::StopRealBackend();
  plat::SelectBackend(plat::Backend::kHeadless);
}

}  // namespace
