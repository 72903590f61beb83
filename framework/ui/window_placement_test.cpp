/*
 * Checks monitor queries, placement, creation and mouse drags against a simulated desktop. The
 * Placement fixture installs two fake monitors and a main window, and the tests compare client
 * rectangles and styles read back from the platform layer with numbers worked out by hand. The
 * drag tests script the pointer through an application whose YieldToMessages moves the cursor and
 * releases the button, while a recorder stands in for the UI manager. Monitors, cursor, button
 * state and the UI manager are global, so tests that change them put them back at the end.
 */
#include "framework/ui/window_placement.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget_test_support.h"
#include "framework/ui/window_base.h"
#include "platform/cursors.h"
#include "platform/input_state.h"
#include "platform/monitors.h"
#include "platform/windows.h"

namespace {

// Has a native window and a backdrop from the start, so placement can be tested without going
// through Create. It also counts calls of the whole-monitor hook.
class HookedWindow : public CAppWindow {
 public:
  HookedWindow() {
    SetWindowHandle(plat::CreateNativeWindow());
    owns_handle_ = 1;
    backdrop = new CBackdrop;
    SetBackdrop(backdrop, 0);
  }
  void OnWholeMonitorChanged(int32_t, int32_t) override { ++hooks; }
  // Sets the rectangle in the platform only and leaves the stored width and height alone. Tests
  // that go on to MoveTo or a drag therefore call SetPlacedSize too.
  void PlaceClient(Rect r) { plat::SetClientRect(GetWindowHandle(), {r.left, r.top, r.right, r.bottom}); }
  Rect Client() const {
    const plat::WindowRect r = plat::ClientRect(GetWindowHandle());
    return {r.left, r.top, r.right, r.bottom};
  }
  // A shortcut to the backdrop given in the constructor; it does not follow a later SetBackdrop.
  CBackdrop* backdrop;
  int32_t hooks = 0;
};

// Two monitors side by side: A with a panel at the bottom, B with one at the top.
class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each pair is the whole rectangle and then the work area. A loses 40 pixels at the bottom
    // (800 to 760), B loses 30 at the top, so a mix-up of monitor or rectangle shows in the
    // numbers.
    plat::SetMonitorsForTesting({{{0, 0, 1000, 800}, {0, 0, 1000, 760}}, {{1000, 0, 2000, 600}, {1000, 30, 2000, 600}}});
    main_ = new HookedWindow;
    SetMainWindow(main_);
    // Puts the main window on A, which makes A the answer to queries with a null window.
    main_->PlaceClient({100, 100, 500, 400});
  }
  void TearDown() override {
    delete main_;
    SetMainWindow(nullptr);
    plat::ResetMonitorsForTesting();
  }
  CApp app;
  HookedWindow* main_ = nullptr;
};

TEST_F(Placement, MonitorQueriesAndTheirFallbacks) {
  Rect r;
  // The point (1500, 10) lies in B's panel strip, outside its work area, yet B is found: the
  // lookup goes by the whole monitor.
  GetMonitorWorkAreaAt(&r, 1500, 10, 0);
  EXPECT_EQ(r, (Rect{1000, 30, 2000, 600}));
  GetMonitorWorkAreaAt(&r, 1500, 10, 1);
  EXPECT_EQ(r, (Rect{1000, 0, 2000, 600}));
  // B ends at y = 600, and A, though 800 high, ends at x = 1000.
  GetMonitorWorkAreaAt(&r, 1500, 700, 0);
  EXPECT_EQ(r, (Rect{})) << "below B lies no monitor";
  GetVirtualScreenRect(&r);
  // The width reaches to B's right edge, the height to the bottom of the taller A.
  EXPECT_EQ(r, (Rect{0, 0, 2000, 800}));

  HookedWindow far;
  // Lies 100 pixels beyond B's right edge, on no monitor at all.
  far.PlaceClient({2100, 100, 2200, 200});
  GetMonitorWorkArea(&r, &far);
  EXPECT_EQ(r, (Rect{1000, 30, 2000, 600})) << "the nearest monitor";
  GetMonitorRect(&r, nullptr);
  EXPECT_EQ(r, (Rect{0, 0, 1000, 800})) << "the main window's";

  // Without a native handle MonitorOf gives -2, for which the two queries have different
  // fallbacks.
  CWindowBase no_handle;
  GetMonitorWorkArea(&r, &no_handle);
  EXPECT_EQ(r, (Rect{0, 0, 1000, 760})) << "the desktop's work area";
  GetMonitorRect(&r, &no_handle);
  EXPECT_EQ(r, (Rect{0, 0, 1000, 800})) << "the primary screen";
}

TEST_F(Placement, SetPlacementClampsAndFillsTheArea) {
  // One size of 0 is enough for a refusal, although the height is valid.
  EXPECT_EQ(main_->SetPlacement(10, 10, 0, 50, 1), 1);
  ASSERT_EQ(main_->SetPlacement(10, 20, 300, 200, 0), kResultSuccess);
  EXPECT_EQ(main_->Client(), (Rect{10, 20, 310, 220}));
  EXPECT_TRUE(plat::GetWindowStyle(main_->GetWindowHandle()).caption);

  // Both sizes are cut to the area, 1000 x 760, which drops the caption and ignores the position
  // (10, 20).
  ASSERT_EQ(main_->SetPlacement(10, 20, 5000, 5000, 0), kResultSuccess);
  EXPECT_EQ(main_->Client(), (Rect{0, 0, 1000, 760})) << "clamped to the work area, at (0, 0)";
  EXPECT_FALSE(plat::GetWindowStyle(main_->GetWindowHandle()).caption);

  // From here the area is the whole monitor, 1000 x 800. The height of 700 falls short of it, so
  // the window counts as an ordinary one and gets its caption back.
  main_->backdrop->SetFullMonitor(1);
  ASSERT_EQ(main_->SetPlacement(0, 0, 5000, 700, 0), kResultSuccess);
  EXPECT_EQ(main_->GetPlacedWidth(), 1000);
  EXPECT_EQ(main_->GetPlacedHeight(), 700) << "the whole monitor's height is not reached";
  EXPECT_TRUE(plat::GetWindowStyle(main_->GetWindowHandle()).caption);
}

TEST_F(Placement, CentringAndMovingByFractions) {
  // The odd width shows the truncation: 500 - 150 = 350 on the left and 350 + 301 = 651 on the
  // right. Vertically 380 - 100 = 280.
  ASSERT_EQ(main_->CentreWithSize(301, 200, 0), kResultSuccess);
  EXPECT_EQ(main_->Client(), (Rect{350, 280, 651, 480}));
  // Half of 1000 x 760 is 500 x 380, placed at 500 - 250 = 250 and 380 - 190 = 190.
  ASSERT_EQ(main_->CentreWithFraction(0.5f, 0.5f, 0), kResultSuccess);
  EXPECT_EQ(main_->Client(), (Rect{250, 190, 750, 570}));
  EXPECT_EQ(main_->MoveToFraction(1.5f, 0.5f, 0), kResultSuccess) << "only both above 1 is refused";
  // 1.5 times A's width of 1000 takes the window onto B, which matters for the last check of this
  // test.
  EXPECT_EQ(main_->Client().left, 1500);
  EXPECT_EQ(main_->MoveToFraction(1.5f, 1.5f, 0), kResultBadParameter);
  EXPECT_EQ(main_->MoveToFraction(-0.1f, 0.5f, 0), kResultBadParameter);
  // The refused moves changed nothing, so the size is still 500 x 380. B's work area is 1000 x
  // 570: (1000 - 500) / 2 = 250 and (570 - 380) / 2 = 95.
  ASSERT_EQ(main_->Centre(0), kResultSuccess);
  EXPECT_EQ(main_->Client(), (Rect{250, 95, 750, 475})) << "in the work area of B, where the window went";
}

TEST_F(Placement, ComputePlacementCases) {
  HookedWindow w;
  // Stands on B while the main window stands on A, so each case shows which of the two windows was
  // asked for its monitor.
  w.PlaceClient({1200, 100, 1300, 200});
  // The stored width is far too large and the height fits, so the case without a size has one
  // direction clamped and one kept.
  w.SetPlacedSize(5000, 150);
  const PlacementPoint on_a{10.0f, 10.0f};
  const PlacementPoint nowhere{5000.0f, 5000.0f};
  const PlacementPoint fractions{0.5f, 0.25f};
  struct Case {
    int32_t flags;
    float a, b;
    const PlacementPoint* point;
    Rect expected;
    int32_t maximised;
  };
  // In the case with the point on no monitor, the height of 2000 is cut to A's 760, which gives
  // the bottom edge 5760. In the first fraction case x = 0.5 * 1000 = 500, y = 0.25 * 760 = 190
  // and the width is 250; the fraction 2.0 counts as 1, so the height is 760 and the bottom 950.
  // Only the height covers the area there, so the window is not maximised.
  const Case cases[] = {
      // Centred in the work area of the window's own monitor (B), the point ignored.
      {kPlaceCentreX | kPlaceCentreY, 200, 100, &on_a, {1400, 265, 1600, 365}, 0},
      // No point, no size: the stored size clamped, where the backdrop is.
      {0, -1, -1, nullptr, {1200, 100, 2200, 250}, 0},
      // A point on no monitor: the main window's work area, the point kept.
      {0, 300, 2000, &nowhere, {5000, 5000, 5300, 5760}, 0},
      // Fractions of the area at the point's monitor (A); size fractions clamp to 1.
      {kPlaceSizeFraction | kPlacePointFraction, 0.25f, 2.0f, &fractions, {500, 190, 750, 950}, 0},
      {kPlaceSizeFraction | kPlacePointFraction, 0.25f, 0.5f, &fractions, {500, 190, 750, 570}, 0},
      // Covering the area in both directions fills it.
      {0, 5000, 5000, &on_a, {0, 0, 1000, 760}, 1},
      {kPlaceFill, 10, 10, nullptr, {1000, 30, 2000, 600}, 1},
  };
  // One window serves for all cases: ComputePlacement moves nothing and leaves the stored size
  // alone, and maximised_ is set anew on each call.
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(w.ComputePlacement(c.flags, c.a, c.b, c.point), c.expected) << "case " << i;
    EXPECT_EQ(w.IsMaximised(), c.maximised) << "case " << i;
  }

  CWindowBase unmade;
  // Centred in (0, 0, 1000, 760): 500 - 100 = 400 and 380 - 50 = 330.
  EXPECT_EQ(unmade.ComputePlacement(kPlaceCentreX | kPlaceCentreY, 200, 100, &on_a), (Rect{400, 330, 600, 430}))
      << "no handle yet: the desktop's work area";
}

TEST_F(Placement, ApplyPlacementFramesAndSizesTheWindow) {
  HookedWindow w;
  w.PlaceClient({10, 10, 20, 20});
  // No fill flag is given; the size alone, larger than the area both ways, makes the window
  // maximised.
  ASSERT_EQ(w.ApplyPlacement(kPlaceCentreX | kPlaceCentreY, 5000, 5000, nullptr, 0), kResultSuccess);
  EXPECT_TRUE(plat::GetWindowStyle(w.GetWindowHandle()).maximised);
  EXPECT_FALSE(plat::GetWindowStyle(w.GetWindowHandle()).caption) << "the frame goes";
  EXPECT_EQ(w.backdrop->GetWidth(), 1000) << "the tree takes the new size";
  EXPECT_EQ(w.backdrop->GetHeight(), 760);

  w.SetResizableFrame(1);
  // The same window leaves the maximised state, as ComputePlacement clears it first and 300 x 200
  // does not cover the area.
  ASSERT_EQ(w.ApplyPlacement(0, 300, 200, nullptr, 0), kResultSuccess);
  const plat::WindowStyle style = plat::GetWindowStyle(w.GetWindowHandle());
  EXPECT_TRUE(style.caption);
  // Needs both the resizable setting made above and the standard frame of the backdrop.
  EXPECT_TRUE(style.resizable);
  EXPECT_FALSE(style.maximised);
  EXPECT_EQ(w.backdrop->GetWidth(), 300);
}

TEST_F(Placement, WholeMonitorRefillsOnlyOnAChange) {
  HookedWindow w;
  w.PlaceClient({10, 10, 20, 20});
  // Makes the window maximised, without which SetWholeMonitor would only store the value and call
  // the hook.
  ASSERT_EQ(w.ApplyPlacement(kPlaceFill, -1, -1, nullptr, 0), kResultSuccess);
  EXPECT_EQ(w.Client(), (Rect{0, 0, 1000, 760}));
  w.SetWholeMonitor(0, 1);
  EXPECT_EQ(w.hooks, 0) << "the stored value: not even the hook";
  w.SetWholeMonitor(1, 1);
  EXPECT_EQ(w.hooks, 1);
  // The bottom goes from 760 to 800, as the panel strip now belongs to the area.
  EXPECT_EQ(w.Client(), (Rect{0, 0, 1000, 800}));
}

// Create: centred in the main window's work area at its size, clamped to
// the desktop; the title is the class name.
TEST_F(Placement, CreateCentresTheWindowInTheMainWindowsArea) {
  auto* window = new CAppWindow;
  // 500 - 200 = 300 and 380 - 150 = 230 give the corner expected below.
  ASSERT_EQ(window->Create(400, 300, vCString(u"Palette"), 0), 1);
  EXPECT_EQ(window->IsCreated(), 1);
  EXPECT_EQ(window->GetClientScreenRect(), (Rect{300, 230, 700, 530}));
  EXPECT_EQ(window->GetBackdrop()->GetWidth(), 400) << "the tree takes the window's size";
  EXPECT_EQ(window->GetBackdrop()->GetHeight(), 300);
  EXPECT_EQ(window->GetTitle(), vCString(u"Palette"));
  EXPECT_TRUE(plat::GetWindowStyle(window->GetWindowHandle()).caption) << "a bare backdrop has the standard frame";
  window->Destroy();

  window = new CAppWindow;
  ASSERT_EQ(window->Create(5000, 300, vCString(u"Wide"), 0), 1);
  EXPECT_EQ(window->GetPlacedWidth(), 1000) << "no wider than the primary screen";
  window->Destroy();

  // A size the placement refuses ends the creation; the backdrop handed in
  // stays the caller's.
  auto* backdrop = new CBackdrop;
  window = new CAppWindow;
  window->SetBackdrop(backdrop, 0);
  EXPECT_EQ(window->Create(0, 300, vCString(u"None"), 0), 0);
  // The failed creation has to detach the backdrop, or it would go on pointing at the window.
  EXPECT_EQ(backdrop->GetWindow(), nullptr);
  backdrop->destroy(1);
}

TEST_F(Placement, CreateExPlacesByTheFlagsOnTheMonitorOfThePoint) {
  struct Case {
    int32_t flags;
    int32_t a, b, x, y;
    Rect client;
    bool caption, resizable, maximised;
  };
  // The point of the first case lies on B, but the result is centred on A: 500 - 200 = 300 and 380
  // - 150 = 230. In the second the point itself becomes the client corner, and without
  // kPlaceResizable the frame is fixed. In the third the point only selects B, whose work area is
  // filled.
  const Case cases[] = {
      // Centred: the point is ignored; without a window yet, the system work area.
      {kPlaceCentreX | kPlaceCentreY | kPlaceResizable, 400, 300, 1500, 50, {300, 230, 700, 530}, true, true, false},
      {0, 200, 100, 1200, 50, {1200, 50, 1400, 150}, true, false, false},
      {kPlaceFill, -1, -1, 1500, 100, {1000, 30, 2000, 600}, false, false, true},
  };
  for (const Case& c : cases) {
    auto* window = new CAppWindow;
    window->SetBackdrop(new CBackdrop, 0);
    ASSERT_EQ(window->CreateEx(c.flags, c.a, c.b, c.x, c.y, vCString(u"Tool"), 0), 1);
    EXPECT_EQ(window->GetClientScreenRect(), c.client) << c.flags;
    const plat::WindowStyle style = plat::GetWindowStyle(window->GetWindowHandle());
    EXPECT_EQ(style.caption, c.caption) << c.flags;
    EXPECT_EQ(style.resizable, c.resizable) << c.flags;
    EXPECT_EQ(style.maximised, c.maximised) << c.flags;
    // The backdrop must have been resized along with the native window, also when the size came
    // from filling the monitor.
    EXPECT_EQ(window->GetBackdrop()->GetWidth(), c.client.Width()) << c.flags;
    window->Destroy();
  }
}

TEST_F(Placement, TitleAttentionOpacityAndTheWindowUnderTheCursor) {
  ASSERT_EQ(main_->SetTitle(vCString(u"Painting 1")), kResultSuccess);
  EXPECT_EQ(main_->GetTitle(), vCString(u"Painting 1"));
  EXPECT_EQ(main_->Flash(), 1);
  EXPECT_TRUE(plat::IsNativeWindowFlashing(main_->GetWindowHandle()));
  // The corner at which the fixture placed the client area.
  EXPECT_EQ(main_->GetScreenOrigin(), (Point{100, 100}));

  main_->SetOpacity(0.25f);
  EXPECT_EQ(main_->GetOpacity(), 1.0f) << "a window that is not layered stays solid";
  main_->backdrop->SetLayered(1);
  // A value above 1 ends up as 1, even on a layered window.
  main_->SetOpacity(2.0f);
  EXPECT_EQ(main_->GetOpacity(), 1.0f);
  main_->SetOpacity(0.25f);
  EXPECT_EQ(main_->GetOpacity(), 0.25f);

  // The point lies inside the main window's (100, 100, 500, 400), so only visibility and stacking
  // decide the checks up to the next cursor move.
  plat::SetCursorPos(150, 150);
  EXPECT_EQ(main_->IsUnderCursor(), 0) << "a hidden window is under nothing";
  main_->Show(1);
  EXPECT_EQ(main_->IsVisible(), 1);
  EXPECT_EQ(main_->IsUnderCursor(), 1);
  HookedWindow above;
  // Covers (150, 150) as well, so that both windows compete for the cursor.
  above.PlaceClient({120, 120, 200, 200});
  above.Show(1);
  EXPECT_EQ(main_->IsUnderCursor(), 0) << "the window shown later lies above";
  EXPECT_EQ(above.IsUnderCursor(), 1);
  main_->BringToTop();
  EXPECT_EQ(main_->IsUnderCursor(), 1);
  // Beyond the main window's right edge at 500, so even the topmost window is not under the
  // cursor.
  plat::SetCursorPos(600, 150);
  EXPECT_EQ(main_->IsUnderCursor(), 0);
  plat::ResetCursorState();
}

TEST_F(Placement, MoveToPlacesTheOuterRectangle) {
  // MoveTo takes its size from the stored values, which PlaceClient in the fixture did not set.
  main_->SetPlacedSize(400, 300);
  // Four different extents, so swapped sides would show. Left 50 + 4 = 54 and top 40 + 24 = 64
  // give the client corner; right 454 + 5 = 459 and bottom 364 + 6 = 370 give the outer one.
  plat::SetFrameExtentsForTesting(main_->GetWindowHandle(), {4, 24, 5, 6});
  ASSERT_EQ(main_->MoveTo(50, 40, 0), kResultSuccess);
  EXPECT_EQ(main_->Client(), (Rect{54, 64, 454, 364})) << "the client area lies inside the frame";
  const plat::WindowRect outer = plat::OuterRect(main_->GetWindowHandle());
  EXPECT_EQ(outer.left, 50);
  EXPECT_EQ(outer.top, 40);
  EXPECT_EQ(outer.right, 459);
  EXPECT_EQ(outer.bottom, 370);
}

// The user drags: the cursor moves twice, then the button comes up.
class DraggingApp : public CApp {
 public:
  // Called once per round of the drag loop, so the step number is the script: moves in steps 1 and
  // 3, a pause in step 2, the release in step 4. The pause must produce no message.
  ResultCode YieldToMessages(int32_t) override {
    ++steps;
    const plat::CursorPoint at = plat::GetCursorPos();
    if (steps == 1) plat::SetCursorPos(at.x + 30, at.y + 20);
    if (steps == 3) plat::SetCursorPos(at.x - 10, at.y + 5);
    if (steps == 4) plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, false);
    return kResultSuccess;
  }
  int32_t steps = 0;
};

// Takes the place of the UI manager, notes each message with its rectangle and sender, and can
// refuse one chosen message.
class DragRecorder : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) override {
    // The low half goes through uint32_t first; as a negative int32_t it would be sign-extended
    // and overwrite the high half.
    const int64_t address = (static_cast<int64_t>(high) << 32) | static_cast<uint32_t>(low);
    const Rect* r = reinterpret_cast<const Rect*>(static_cast<intptr_t>(address));
    messages.push_back(message);
    // Copied at once, since the pointer leads to a local variable of the drag function.
    rects.push_back(*r);
    senders.push_back(sender);
    // The message is recorded before the answer is given, so a refused one still counts in
    // messages.
    return message == refuse ? 5 : 0;
  }
  std::vector<uint32_t> messages;
  std::vector<Rect> rects;
  std::vector<vCCmdTarget*> senders;
  // With 0 none of the three drag messages matches, so the drag is let through.
  uint32_t refuse = 0;
};

TEST(WindowDrag, TheWindowFollowsTheCursorWhileTheButtonIsHeld) {
  DraggingApp app;
  DragRecorder recorder;
  SetGlobalUIManager(&recorder);
  HookedWindow window;
  // Must match the client rectangle set next, because each MoveTo during the drag applies the
  // stored size.
  window.SetPlacedSize(100, 80);
  window.PlaceClient({200, 100, 300, 180});
  // A frame around the client area moves with it, without a jump.
  plat::SetFrameExtentsForTesting(window.GetWindowHandle(), {2, 20, 2, 2});
  // Sits at the backdrop's corner, so the press at (5, 5) in the widget is (205, 105) on the
  // screen, the same point as the cursor set below.
  CWidget* handle = tintora_test::Place(new CWidget, {0, 0, 10, 10});
  ASSERT_EQ(window.backdrop->AddChild(handle, 0), kResultSuccess);
  plat::SetCursorPos(205, 105);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);

  CWidget* out = nullptr;
  EXPECT_EQ(DragWindowWithMouse(nullptr, handle, &out, {5, 5}), 0);
  EXPECT_EQ(out, handle);
  // Two moves only: the pause adds none, and neither does the release, which happens with the
  // pointer where it already was.
  const std::vector<uint32_t> expected{kWindowDragBegins, kWindowDragMoved, kWindowDragMoved, kWindowDragEnded};
  EXPECT_EQ(recorder.messages, expected);
  ASSERT_EQ(recorder.rects.size(), 4u);
  EXPECT_EQ(recorder.rects[0], (Rect{200, 100, 300, 180}));
  EXPECT_EQ(recorder.rects[1], (Rect{230, 120, 330, 200}));
  // The pointer ends at (225, 130), which is (20, 25) from the press; added to (200, 100) that is
  // (220, 125).
  EXPECT_EQ(recorder.rects[2], (Rect{220, 125, 320, 205})) << "moved by the offset from the start";
  EXPECT_EQ(recorder.rects[3], (Rect{220, 125, 320, 205}));
  EXPECT_EQ(recorder.senders[0], window.backdrop);

  // A refusal from the UI manager ends the drag with its answer.
  recorder.messages.clear();
  recorder.refuse = kWindowDragBegins;
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
  // The answer 5 comes back from the begin message, before the loop runs, so the recorder holds a
  // single entry.
  EXPECT_EQ(DragWindowWithMouse(nullptr, handle, &out, {5, 5}), 5);
  EXPECT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(DragWindowWithMouse(nullptr, nullptr, &out, {5, 5}), 0) << "no widget, no drag";

  // The recorder is a local variable, so the global pointer to it has to go before the test
  // returns.
  SetGlobalUIManager(nullptr);
  plat::ResetInputStateForTesting();
  plat::ResetCursorState();
}

// A busy program: the pointer's last move and the button's release both
// happen within one step, so the loop sees the button up first.
class LateReleaseApp : public CApp {
 public:
  ResultCode YieldToMessages(int32_t) override {
    ++steps;
    const plat::CursorPoint at = plat::GetCursorPos();
    if (steps == 1) plat::SetCursorPos(at.x + 30, at.y + 20);
    // Three things happen in one step: the release point is noted, the pointer moves on and the
    // button goes up. The loop never sees the pointer at the release point.
    if (steps == 2) {
      // Up at 17, 13 further; the pointer then goes on to the next click.
      plat::SetLastReleasePointForTesting(at.x + 17, at.y + 13);
      plat::SetCursorPos(at.x + 60, at.y + 90);
      plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, false);
    }
    return kResultSuccess;
  }
  int32_t steps = 0;
};

TEST(WindowDrag, TheWindowEndsWhereTheButtonCameUpThoughTheLastMoveCameWithTheRelease) {
  LateReleaseApp app;
  DragRecorder recorder;
  SetGlobalUIManager(&recorder);
  HookedWindow window;
  window.SetPlacedSize(100, 80);
  window.PlaceClient({200, 100, 300, 180});
  CWidget* handle = tintora_test::Place(new CWidget, {0, 0, 10, 10});
  ASSERT_EQ(window.backdrop->AddChild(handle, 0), kResultSuccess);
  plat::SetCursorPos(205, 105);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
  // A null out is allowed; the drag then reports the widget to nobody.
  EXPECT_EQ(DragWindowWithMouse(nullptr, handle, nullptr, {5, 5}), 0);
  ASSERT_FALSE(recorder.rects.empty());
  // The first step takes the pointer to (235, 125) and the release is at (252, 138), which is (47,
  // 33) from the press: 200 + 47 = 247 and 100 + 33 = 133. Following the final pointer at (295,
  // 215) would give (290, 210).
  EXPECT_EQ(recorder.rects.back(), (Rect{247, 133, 347, 213}));
  SetGlobalUIManager(nullptr);
  plat::ResetInputStateForTesting();
  plat::ResetCursorState();
}

// Counts the queries that reach the backdrop, to show that the one-shot flag lets just one
// through.
class CountingBackdrop : public CBackdrop {
 public:
  void OnMinMaxQuery() override { ++queries; }
  int32_t queries = 0;
};

TEST_F(Placement, DisplayChangesPlaceAgainAndTheMinMaxQueryIsOneShot) {
  HookedWindow w;
  w.PlaceClient({10, 10, 20, 20});
  ASSERT_EQ(w.ApplyPlacement(kPlaceFill, -1, -1, nullptr, 0), kResultSuccess);
  const plat::WindowHandle handle = w.GetWindowHandle();
  // Exchanges the desktop under a maximised window; only the message that follows makes it take
  // the new size.
  plat::SetMonitorsForTesting({{{0, 0, 1280, 1024}, {0, 0, 1280, 990}}});
  w.HandleWindowMessage({handle, plat::kDisplayChangeMessage, 0, 0, 0});
  EXPECT_EQ(w.Client(), (Rect{0, 0, 1280, 990})) << "a filling window fills the new area";

  w.HandleWindowMessage({handle, plat::kSizeMessage, 1, 0, 0});  // minimised
  plat::SetMonitorsForTesting({{{0, 0, 800, 600}, {0, 0, 800, 560}}});
  w.HandleWindowMessage({handle, plat::kDisplayChangeMessage, 0, 0, 0});
  // The rectangle is still the one from the larger desktop, although the monitor is now 800 x 600.
  EXPECT_EQ(w.Client(), (Rect{0, 0, 1280, 990})) << "a minimised window stays";

  auto* counting = new CountingBackdrop;
  w.SetBackdrop(counting, 1);
  w.HandleWindowMessage({handle, plat::kGetMinMaxInfoMessage, 0, 0, 0});
  // The flag is not armed yet, so the message does not reach the backdrop.
  EXPECT_EQ(counting->queries, 0);
  w.SetMinMaxOneShot(1);
  w.HandleWindowMessage({handle, plat::kGetMinMaxInfoMessage, 0, 0, 0});
  // The second message finds the flag already cleared by the first.
  w.HandleWindowMessage({handle, plat::kGetMinMaxInfoMessage, 0, 0, 0});
  EXPECT_EQ(counting->queries, 1);
  EXPECT_EQ(w.GetMinMaxOneShot(), 0);
  // Points the shortcut at the backdrop now in use, in place of the one replaced above.
  w.backdrop = counting;
}

}  // namespace
