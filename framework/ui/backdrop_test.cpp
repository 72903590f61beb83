/*
 * Tests CBackdrop through headless windows: what a refresh renders and presents, how presses,
 * drags and heartbeats are routed, and how cursors and hover are kept. Many tests build a
 * WindowedBackdrop, add panels or containers, act on the backdrop and then read back the presented
 * pixels or what the recording handlers noted. The main window, the drag capture, the modal stack
 * and the platform's cursor live outside any one backdrop, so what a test leaves there can reach
 * the next one. Points given to a backdrop are in its window's client coordinates, while the
 * platform's pointer position is in screen coordinates.
 */
#include "framework/ui/backdrop.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/imaging/composite_pixels.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_win.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_test_support.h"
#include "framework/ui/window_base.h"
#include "platform/cursors.h"
#include "platform/windows.h"

using tintora_test::NewContainer;
using tintora_test::NewPanel;
using tintora_test::Place;

namespace {

uint32_t PixelOf(CImage* image, int32_t x, int32_t y) {
  CImNav nav(image);
  return nav.GetRow(y)[x];
}

// A backdrop in a headless window of its own, placed on the screen.
struct WindowedBackdrop {
  // The handle must exist before the client rectangle can be set on it, and the backdrop is sized
  // before it is marked ready. Clearing the region last gives each test an empty one, whatever the
  // set-up dirtied.
  explicit WindowedBackdrop(int32_t width = 100, int32_t height = 80, Point origin = {0, 0}) {
    window.SetWindowHandle(plat::CreateNativeWindow());
    plat::SetClientRect(window.GetWindowHandle(), {origin.x, origin.y, origin.x + width, origin.y + height});
    backdrop = new CBackdrop;
    window.SetBackdrop(backdrop, 0);
    backdrop->SetSize(width, height, 0);
    backdrop->SetReady();
    backdrop->ClearDirtyRegion();
  }
  ~WindowedBackdrop() {
    // The backdrop is detached while the native window still exists, and the handle is cleared so
    // that the window member, destroyed after this body, holds no dead one.
    window.DetachBackdrop();
    plat::DestroyNativeWindow(window.GetWindowHandle());
    window.SetWindowHandle(nullptr);
  }
  plat::ShownPixels Shown() const { return plat::ShownPixelsForTesting(window.GetWindowHandle()); }

  CWindowBase window;
  CBackdrop* backdrop;
};

TEST(Backdrop, RefreshShowsTheImageOnlyWhenReadyAndNotHeld) {
  WindowedBackdrop w;
  NewPanel(w.backdrop, {10, 10, 30, 30}, 0xFF00FF00);
  CBackdrop& b = *w.backdrop;

  // Never marked ready, so the refresh asked for is not even counted, yet the rectangle is kept
  // for later.
  CBackdrop fresh;
  fresh.SetSize(20, 20, 0);
  fresh.InvalidateRect({0, 0, 5, 5}, 1);
  EXPECT_EQ(fresh.GetRefreshCount(), 0) << "before SetReady";
  EXPECT_EQ(fresh.GetDirtyRegion().GetCount(), 1);

  // Two holds need two releases: the count goes 2, 1, 0, and the third release leaves it at 0.
  b.Hold(1);
  b.Hold(1);
  b.InvalidateRect({0, 0, 100, 80}, 1);
  b.Hold(0);
  EXPECT_EQ(b.GetRefreshCount(), 0);
  EXPECT_EQ(b.IsHeld(), 1) << "holds nest";
  b.Hold(0);
  b.Hold(0);
  EXPECT_EQ(b.IsHeld(), 0) << "the count stops at 0";
  EXPECT_EQ(b.GetDirtyRegion().GetCount(), 1) << "held refreshes keep the region";

  ASSERT_EQ(b.Refresh(), kResultSuccess);
  EXPECT_EQ(b.GetRefreshCount(), 1);
  EXPECT_EQ(b.GetDirtyRegion().GetCount(), 0);
  const plat::ShownPixels shown = w.Shown();
  ASSERT_EQ(shown.width, 100);
  EXPECT_EQ(shown.presents, 1);
  EXPECT_EQ(shown.pixels[20 * 100 + 20], 0xFF00FF00u);
  EXPECT_EQ(shown.pixels[5 * 100 + 5], CBackdropBackground::kDefaultColour) << "the background shows elsewhere";
}

TEST(Backdrop, HoldBackdropReleasesOnceAndTakesNull) {
  CBackdrop b;
  {
    HoldBackdrop hold(&b);
    EXPECT_EQ(b.IsHeld(), 1);
    hold.ReleaseBackdropHold();
    EXPECT_EQ(b.IsHeld(), 0);
    // A hold taken by hand: if the object released again, the count would fall from 1 to 0 and
    // show it.
    b.Hold(1);
    hold.ReleaseBackdropHold();
    EXPECT_EQ(b.IsHeld(), 1) << "a second release does nothing";
  }
  EXPECT_EQ(b.IsHeld(), 1) << "nor does the scope's end after a release";
  HoldBackdrop none(nullptr);
  none.ReleaseBackdropHold();
}

TEST(Backdrop, InvalidationIsClippedAndSuppressible) {
  WindowedBackdrop w;
  CBackdrop& b = *w.backdrop;
  b.InvalidateRect({200, 200, 300, 300}, 1);
  EXPECT_EQ(b.GetRefreshCount(), 1) << "an empty rectangle still refreshes when asked";
  EXPECT_EQ(w.Shown().presents, 0) << "nothing to show";

  b.InvalidateRect({90, 70, 120, 90}, 0);
  ASSERT_EQ(b.GetDirtyRegion().GetCount(), 1);
  EXPECT_EQ(b.GetDirtyRegion().GetRect(0), (Rect{90, 70, 100, 80}));
  b.ClearDirtyRegion();

  b.SuppressDirty(1);
  b.InvalidateRect({0, 0, 10, 10}, 0);
  EXPECT_EQ(b.IsDirtySuppressed(), 1);
  EXPECT_EQ(b.GetDirtyRegion().GetCount(), 0);
  b.SuppressDirty(0);
  // The second call checks that suppression does not go below off; the next rectangle must still
  // be recorded.
  b.SuppressDirty(0);
  b.InvalidateRect({0, 0, 10, 10}, 0);
  EXPECT_EQ(b.GetDirtyRegion().GetCount(), 1);
}

ResultCode FailingDraw(void*, CWidget*, const Rect&, CImage*, int32_t) { return kResultOutOfMemory; }

TEST(Backdrop, ARenderErrorShowsNothingAndDropsTheRegion) {
  WindowedBackdrop w;
  CCoWidget* panel = NewPanel(w.backdrop, {0, 0, 50, 50}, 0xFF0000FF);
  panel->SetDrawHandler(FailingDraw, nullptr);
  // No refresh is asked for, so the region waits and each of the two calls below can be seen at
  // work. RenderDirtyRegion hands back the error with the region intact; Refresh hands back the
  // same error but empties the region and counts itself, so a failing widget is not drawn again
  // until something is invalidated.
  w.backdrop->InvalidateRect({0, 0, 100, 80}, 0);
  ASSERT_EQ(w.backdrop->RenderDirtyRegion(), kResultOutOfMemory);
  EXPECT_EQ(w.backdrop->GetDirtyRegion().GetCount(), 1) << "RenderDirtyRegion keeps it";
  EXPECT_EQ(w.backdrop->GetRefreshCount(), 0);

  EXPECT_EQ(w.backdrop->Refresh(), kResultOutOfMemory);
  EXPECT_EQ(w.backdrop->GetDirtyRegion().GetCount(), 0);
  EXPECT_EQ(w.backdrop->GetRefreshCount(), 1);
  EXPECT_EQ(w.Shown().presents, 0);
}

TEST(Backdrop, ALayeredWindowGetsItsWholeImagePremultiplied) {
  WindowedBackdrop w(4, 1);
  CBackdrop& b = *w.backdrop;
  b.SetLayered(1);
  // A clear background lets each panel's own alpha reach the window image.
  b.GetBackground().colour = 0x00000000;
  const uint32_t colours[] = {0x80FF4020u, 0x00FF4020u, 0xFFFF4020u, 0x01FFFFFFu};
  for (int32_t x = 0; x < 4; ++x) NewPanel(&b, {x, 0, x + 1, 1}, colours[x]);
  w.window.SetOpacity(0.5f);
  b.InvalidateRect({0, 0, 4, 1}, 1);
  const plat::ShownPixels shown = w.Shown();
  EXPECT_EQ(shown.layered_presents, 2) << "the opacity's own refresh, then the invalidation's";
  EXPECT_EQ(shown.presents, 0);
  EXPECT_EQ(shown.constant_alpha, 128) << "0.5 of 255, rounded";
  ASSERT_EQ(shown.pixels.size(), 4u);
  // Each colour byte is multiplied by the pixel's alpha and shifted: for 0x80FF4020, 0xFF gives
  // 0x7F, 0x40 gives 0x20 and 0x20 gives 0x10.
  EXPECT_EQ(shown.pixels[0], 0x807F2010u) << "255 * 128 >> 8 = 127";
  EXPECT_EQ(shown.pixels[1] >> 24, 0u);
  // The same sum would turn 0xFF into 255 * 255 >> 8 = 254, so opaque pixels must skip it.
  EXPECT_EQ(shown.pixels[2], 0xFFFF4020u) << "opaque pixels as they are";
  EXPECT_EQ(shown.pixels[3], 0x01000000u);
  EXPECT_EQ(CompositePixel, &BlendPixelOpaque) << "the over forms were only for the refresh";
}

TEST(Backdrop, PremultiplyLeavesClearPixelsColour) {
  // Drawn straight into the image: a clear pixel keeps its colour bytes.
  WindowedBackdrop w(2, 1);
  CBackdrop& b = *w.backdrop;
  b.SetLayered(1);
  b.GetBackground().colour = 0x00123456;
  b.InvalidateRect({0, 0, 2, 1}, 1);
  // Multiplying by an alpha of 0 would give 0x00000000, so the surviving colour shows that the
  // pixel was skipped.
  EXPECT_EQ(PixelOf(b.GetWindowImage(), 0, 0), 0x00123456u);
}

// Records what reaches a widget.
struct Seen {
  std::vector<uint32_t> messages;
  std::vector<Point> points;
  int32_t heartbeats = 0;
  int32_t presses = 0;
};

// Notes the message and takes its two values as a point. The 7 is an answer no other handler here
// gives, so a test that receives it knows it came from this one.
int32_t RecordMessage(void* context, CWidget*, uint32_t message, CWidget*, int32_t low, int32_t high) {
  auto* seen = static_cast<Seen*>(context);
  seen->messages.push_back(message);
  seen->points.push_back({low, high});
  return 7;
}
int32_t RecordPress(void* context, CWidget*, CWidget**, Point point) {
  auto* seen = static_cast<Seen*>(context);
  ++seen->presses;
  seen->points.push_back(point);
  return 1;
}
int32_t RecordHeartbeat(void* context, CWidget*) {
  ++static_cast<Seen*>(context)->heartbeats;
  return 0;
}

// The modal stack is shared between windows: the popup lies in another window than the backdrop
// that gets the presses, so points pass through screen coordinates on their way.
TEST(Backdrop, PressesOutsideTheModalWidgetReachItAsMessages) {
  WindowedBackdrop main(200, 200, {100, 50});
  WindowedBackdrop popup_window(50, 50, {400, 300});
  CWidget* popup = NewPanel(popup_window.backdrop, {10, 10, 40, 40}, 0xFF000000);
  CWidget* tree_widget = NewPanel(main.backdrop, {0, 0, 200, 200}, 0xFF000000);
  Seen in_popup, in_tree;
  popup->SetMessageHandler(RecordMessage, &in_popup);
  tree_widget->SetLeftDownHandler(RecordPress, &in_tree);

  CWidget* out = nullptr;
  EXPECT_EQ(main.backdrop->DispatchLeftDown(&out, {20, 30}), 1) << "an empty stack: the tree";
  EXPECT_EQ(in_tree.presses, 1);

  main.backdrop->PushModal(popup);
  struct Case {
    int32_t (CBackdrop::*press)(CWidget**, Point);
    uint32_t message;
  };
  const Case cases[] = {{&CBackdrop::DispatchLeftDown, kPressedOutsideLeft},
                        {&CBackdrop::DispatchMiddleDown, kPressedOutsideMiddle},
                        {&CBackdrop::DispatchRightDown, kPressedOutsideRight}};
  for (const Case& c : cases) {
    in_popup.messages.clear();
    in_popup.points.clear();
    out = nullptr;
    EXPECT_EQ((main.backdrop->*c.press)(&out, {20, 30}), 7) << "the modal widget's answer";
    ASSERT_EQ(in_popup.messages.size(), 1u);
    EXPECT_EQ(in_popup.messages[0], c.message);
    // (20, 30) in the main window is (120, 80) on the screen, (-280, -220) in the popup's window.
    EXPECT_EQ(in_popup.points[0], (Point{-280, -220}));
  }
  EXPECT_EQ(in_tree.presses, 1) << "the tree saw none of them";

  // A press the modal widget takes is not outside.
  popup->SetLeftDownHandler(RecordPress, &in_popup);
  in_popup.messages.clear();
  out = nullptr;
  // (325, 275) in the main window is (425, 325) on the screen and (25, 25) in the popup's window,
  // inside the panel.
  EXPECT_EQ(main.backdrop->DispatchLeftDown(&out, {325, 275}), 1);
  EXPECT_TRUE(in_popup.messages.empty());
  EXPECT_EQ(in_popup.presses, 1);

  EXPECT_EQ(main.backdrop->PopModal(), 0);
  EXPECT_EQ(main.backdrop->PopModal(), 0);
}

// Both pushes make the popup modal; they differ in who gets heartbeats. PushModal confines them to
// the modal widget, while PushModalKeepHeartbeat leaves them going to the whole tree, where the
// popup is reached once and not a second time for being modal.
TEST(Backdrop, HeartbeatsFollowTheModalFlag) {
  WindowedBackdrop w;
  CWidget* popup = NewContainer(w.backdrop, {0, 0, 10, 10});
  CWidget* other = NewContainer(w.backdrop, {20, 20, 30, 30});
  Seen in_popup, in_other;
  popup->SetHeartbeatHandler(RecordHeartbeat, &in_popup);
  other->SetHeartbeatHandler(RecordHeartbeat, &in_other);

  w.backdrop->PushModal(popup);
  w.backdrop->SendHeartbeat();
  EXPECT_EQ(in_popup.heartbeats, 1);
  EXPECT_EQ(in_other.heartbeats, 0);
  w.backdrop->PopModal();

  w.backdrop->PushModalKeepHeartbeat(popup);
  EXPECT_EQ(popup->IsModal(), 1);
  w.backdrop->SendHeartbeat();
  EXPECT_EQ(in_popup.heartbeats, 2);
  EXPECT_EQ(in_other.heartbeats, 1) << "the whole tree";
  w.backdrop->PopModal();
}

struct DragLog {
  std::vector<int32_t> phases;
  std::vector<Point> points;
};
// The phases noted are 0 for the press, 1 for a move and 2 for the release.
int32_t RecordDrag(void* context, CWidget*, CWidget**, Point point, int32_t phase) {
  auto* log = static_cast<DragLog*>(context);
  log->phases.push_back(phase);
  log->points.push_back(point);
  return 1;
}

TEST(Backdrop, ACaptureTakesMovesAndTheReleaseBeforeTheModalStack) {
  WindowedBackdrop w(100, 100, {10, 10});
  CWidget* handle = NewPanel(w.backdrop, {40, 40, 60, 60}, 0xFF000000);
  DragLog log;
  handle->SetDragHandler(RecordDrag, &log);
  CWidget* out = nullptr;
  // Taking the press captures the pointer for the handle, and the capture then outranks the popup
  // pushed afterwards.
  EXPECT_EQ(w.backdrop->DispatchLeftDown(&out, {45, 45}), 1);
  EXPECT_EQ(GetDragCaptureWidget(), handle);
  CWidget* popup = NewContainer(w.backdrop, {0, 0, 10, 10});
  w.backdrop->PushModal(popup);
  EXPECT_EQ(w.backdrop->DispatchMouseMove(&out, {90, 95}), 1);
  EXPECT_EQ(w.backdrop->DispatchLeftUp(&out, {91, 96}), 1);
  EXPECT_EQ(GetDragCaptureWidget(), nullptr);
  w.backdrop->PopModal();
  ASSERT_EQ(log.phases, (std::vector<int32_t>{0, 1, 2}));
  // The handle starts at (40, 40), so (90, 95) becomes (50, 55), although that lies outside its 20
  // by 20 pixels.
  EXPECT_EQ(log.points[1], (Point{50, 55})) << "a move in the handle's own coordinates";
  EXPECT_EQ(log.points[2], (Point{51, 56}));

  // A new press first ends a drag whose release was lost.
  EXPECT_EQ(w.backdrop->DispatchLeftDown(&out, {45, 45}), 1);
  EXPECT_EQ(w.backdrop->DispatchLeftDown(&out, {46, 46}), 1);
  // The second press adds the lost release, phase 2, but no new phase 0.
  EXPECT_EQ(log.phases, (std::vector<int32_t>{0, 1, 2, 0, 2}));
  // The capture is program-wide, so it is cleared before the handle goes.
  SetDragCaptureWidget(nullptr);
}

class BackdropCursor : public ::testing::Test {
 protected:
  // The cursor state belongs to the platform layer and outlasts a test, so it is reset on both
  // sides.
  void SetUp() override { plat::ResetCursorState(); }
  void TearDown() override { plat::ResetCursorState(); }
  CApp app;
};

TEST_F(BackdropCursor, CursorSelectionAndThePooledCursor) {
  WindowedBackdrop w(100, 100, {10, 10});
  CBackdrop& b = *w.backdrop;
  CCoWidget* arrow = new CCoWidget;
  Place(arrow, {0, 0, 4, 4});
  arrow->SetName(vCString(u"arrow"));
  // An added cursor is pooled: the backdrop keeps it while it is not the one in use, as the last
  // check shows.
  ASSERT_EQ(b.AddCursor(arrow, {1, 2}), kResultSuccess);
  EXPECT_EQ(arrow->IsPooled(), 1);
  EXPECT_EQ(b.GetCursorCount(), 1);
  EXPECT_EQ(b.GetCursor(1), nullptr);

  EXPECT_EQ(b.SetCursorByIndex(1), kResultBadParameter);
  EXPECT_EQ(b.SetCursorByIndex(-1), kResultBadParameter);
  EXPECT_EQ(b.SetCursorByName(vCString(u"Arrow")), kResultBadParameter);
  EXPECT_EQ(b.GetCursorWidget(), nullptr) << "nothing changed";

  plat::SetCursorPos(50, 40);
  ASSERT_EQ(b.SetCursorByName(vCString(u"arrow")), kResultSuccess);
  EXPECT_EQ(b.GetCursorWidget(), arrow);
  EXPECT_EQ(app.IsSystemCursorVisible(), 0);
  EXPECT_EQ(plat::CursorDisplayCount(), -1);
  // The pointer at (50, 40) is (40, 30) in the window, and the hotspot (1, 2) taken off leaves
  // (39, 28).
  EXPECT_EQ(arrow->GetPosition(), (Point{39, 28})) << "at the pointer less the hotspot";
  EXPECT_EQ(arrow->GetParent(), &b);
  EXPECT_EQ(b.GetChildCount(), 0) << "a cursor is no child";

  b.InvalidateRect({0, 0, 100, 100}, 1);
  EXPECT_EQ(PixelOf(b.GetWindowImage(), 40, 30), 0xFFFFFFFFu) << "drawn over the dirty rectangles";

  b.HideCursor();
  EXPECT_EQ(arrow->IsVisible(), 0);
  EXPECT_EQ(b.IsCursorShown(), 0);
  b.SetCursorWidget(nullptr, {0, 0});
  // Taking the cursor away undoes HideCursor's mark on the widget and gives the system cursor
  // back, so the display count returns from -1 to 0.
  EXPECT_EQ(arrow->IsVisible(), 1) << "comes back visible next time";
  EXPECT_EQ(b.GetCursorWidget(), nullptr);
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);
  EXPECT_EQ(plat::CursorDisplayCount(), 0);
  EXPECT_EQ(b.GetCursor(0), arrow) << "the pooled cursor was kept";
}

TEST_F(BackdropCursor, TheApplicationsCustomCursorIsTheMainBackdrops) {
  CAppWindow* main = new CAppWindow;
  SetMainWindow(main);
  ASSERT_EQ(main->Create(100, 100, vCString(u"Main"), 0), 1);
  CBackdrop* b = main->GetBackdrop();
  b->SetSize(100, 100, 0);
  CCoWidget* cursor = Place(new CCoWidget, {0, 0, 2, 2});
  b->SetCursorWidget(cursor, {0, 0});
  EXPECT_EQ(app.IsCustomCursorShown(), 1);
  app.HideCustomCursor();
  EXPECT_EQ(app.IsCustomCursorShown(), 0);
  app.ShowSystemCursor();
  EXPECT_EQ(cursor->IsVisible(), 0) << "showing the system cursor hides the custom one";
  EXPECT_EQ(plat::CursorDisplayCount(), 0);
  app.ShowCustomCursor();
  EXPECT_EQ(app.IsCustomCursorShown(), 1);
  EXPECT_EQ(plat::CursorDisplayCount(), -1);

  // Create centred the window in the work area.
  const Point origin = main->GetScreenOrigin();
  EXPECT_EQ(origin.x, 1920 / 2 - 50);
  plat::SetCursorPos(origin.x + 7, origin.y + 9);
  app.UpdateCursor();
  EXPECT_EQ(cursor->GetPosition(), (Point{7, 9}));
  main->Destroy();
}

TEST(Backdrop, HitTestAndImagePixelReadTheWindowImage) {
  WindowedBackdrop w(10, 10);
  CBackdrop& b = *w.backdrop;
  // Pixels are written straight into the window image; a refresh after this could draw over them.
  CImNav nav(b.GetWindowImage());
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) nav.GetRow(y)[x] = 0x40000000;
  }
  EXPECT_EQ(b.HitTest({50, 50}), 1) << "threshold 0 takes every point";
  // The alpha is 0x40: a threshold of 0x41 misses and 0x40 hits, so reaching the threshold is
  // enough. With a threshold above 0 a point outside the image misses, unlike (50, 50) before.
  b.SetHitOpacity(0x41);
  EXPECT_EQ(b.HitTest({5, 5}), 0);
  b.SetHitOpacity(0x40);
  EXPECT_EQ(b.HitTest({5, 5}), 1);
  EXPECT_EQ(b.HitTest({10, 5}), 0) << "outside the image";
  // Starts at 1 so that the 0 read back must have been written by the call.
  uint32_t pixel = 1;
  b.GetImagePixel(&pixel, {-1, 0});
  EXPECT_EQ(pixel, 0u);
  b.GetImagePixel(&pixel, {9, 9});
  EXPECT_EQ(pixel, 0x40000000u);
}

TEST(Backdrop, ScreenConversionsUseTheClientOrigin) {
  WindowedBackdrop w(50, 50, {300, 200});
  CWidget* child = NewContainer(w.backdrop, {10, 10, 20, 20});
  Point p{305, 212};
  // Less the client origin, (305, 212) is (5, 12), and less the child's corner (10, 10) it is (-5,
  // 2).
  child->ScreenToLocal(&p);
  EXPECT_EQ(p, (Point{-5, 2}));
  Rect r{0, 0, 1, 1};
  w.backdrop->LocalRectToScreen(&r);
  EXPECT_EQ(r, (Rect{300, 200, 301, 201}));
}

TEST(Backdrop, SetVisibleShowsTheWindowAndTheFrameFlagPlacesIt) {
  WindowedBackdrop w(50, 40, {30, 20});
  CBackdrop& b = *w.backdrop;
  b.SetVisible(0, 0);
  EXPECT_FALSE(plat::IsNativeWindowShown(w.window.GetWindowHandle()));
  b.SetVisible(1, 0);
  EXPECT_TRUE(plat::IsNativeWindowShown(w.window.GetWindowHandle()));

  EXPECT_EQ(b.SetWindowFrame(1, 0), kResultSuccess) << "unchanged";
  // Shrunk to one pixel, so the 50 by 40 found afterwards can only come from the frame change.
  plat::SetClientRect(w.window.GetWindowHandle(), {30, 20, 31, 21});
  ASSERT_EQ(b.SetWindowFrame(0, 0), kResultSuccess);
  EXPECT_EQ(b.GetStandardFrame(), 0);
  const plat::WindowRect placed = plat::ClientRect(w.window.GetWindowHandle());
  EXPECT_EQ(placed.right - placed.left, 50);
  EXPECT_EQ(placed.bottom - placed.top, 40);
}

TEST(Backdrop, TheAlphaMaskIsFilledInsideTheBackdrop) {
  CBackdrop b;
  b.SetSize(3, 2, 0);
  CImage8 mask(4, 4);
  ASSERT_EQ(b.RenderAlphaMask(&mask), kResultSuccess);
  CImNav8 nav(&mask);
  // The backdrop covers columns 0 to 2 and rows 0 to 1: (2, 1) is its last pixel, with (2, 2) just
  // below and (3, 0) just right of it.
  EXPECT_EQ(nav.GetRow(1)[2], 255);
  EXPECT_EQ(nav.GetRow(2)[2], 0);
  EXPECT_EQ(nav.GetRow(0)[3], 0);
  EXPECT_EQ(b.RenderAlphaMask(nullptr), kResultSuccess);
}

TEST(Backdrop, HoverFindsTheDeepestWidgetUnderThePointer) {
  CApp app;
  plat::ResetCursorState();
  WindowedBackdrop w(100, 100, {10, 10});
  CWidget* panel = NewPanel(w.backdrop, {20, 20, 40, 40}, 0xFF000000);
  plat::SetCursorPos(35, 35);
  w.backdrop->UpdateHover();
  EXPECT_EQ(w.backdrop->GetHoverWidget(), nullptr) << "only while tracking";
  w.backdrop->SetHoverTracking(1);
  w.backdrop->UpdateHover();
  EXPECT_EQ(w.backdrop->GetHoverWidget(), panel);
  EXPECT_EQ(w.backdrop->GetActiveHoverWidget(), nullptr) << "the program is not active";
  plat::ResetCursorState();
}

TEST(Backdrop, TheWindowKeepsHoverOnlyWhileShownAndActiveOrUnderThePointer) {
  CApp app;
  plat::ResetCursorState();
  WindowedBackdrop w(100, 100, {10, 10});
  CWidget* panel = NewPanel(w.backdrop, {20, 20, 40, 40}, 0xFF000000);
  w.backdrop->SetHoverTracking(1);
  // A window of the program over the point: the pointer is over the panel,
  // but not over its window.
  plat::WindowHandle cover = plat::CreateNativeWindow();
  plat::SetClientRect(cover, {40, 40, 50, 50});
  plat::SetCursorPos(45, 45);
  struct Case {
    bool shown;
    bool active;
    bool covered;
    bool hover;
  };
  // Hover survives when the window is shown and either the program is active or nothing covers the
  // pointer. A covered window of an active program keeps it; a hidden window loses it even when
  // active.
  const Case cases[] = {
      {true, false, false, true}, {true, false, true, false}, {true, true, true, true},
      {false, true, false, false}, {false, false, false, false},
  };
  for (const Case& c : cases) {
    plat::ShowNativeWindow(w.window.GetWindowHandle(), c.shown);
    plat::ShowNativeWindow(cover, c.covered);
    app.SetAppActive(c.active ? 1 : 0);
    w.backdrop->UpdateHover();
    // The backdrop finds the panel in each case; dropping it is the window's decision.
    ASSERT_EQ(w.backdrop->GetHoverWidget(), panel);
    EXPECT_EQ(w.window.UpdateHover(), kResultSuccess);
    EXPECT_EQ(w.backdrop->GetHoverWidget(), c.hover ? panel : nullptr)
        << c.shown << c.active << c.covered;
  }
  app.SetAppActive(0);
  plat::DestroyNativeWindow(cover);
  plat::ResetCursorState();
}

// The main backdrop keeps the widget a palette's pointer rests on (the
// tool tips read it): it goes when that widget goes, alone, with its
// palette, or as the palette's root itself.
TEST(Backdrop, TheMainBackdropForgetsAPaletteWidgetItHoversOnceItIsDeleted) {
  CApp app;
  plat::ResetCursorState();
  WindowedBackdrop main(300, 300, {0, 0});
  SetMainWindow(&main.window);
  enum class Gone { kWidget, kPalette, kPaletteRoot };
  for (const Gone gone : {Gone::kWidget, Gone::kPalette, Gone::kPaletteRoot}) {
    auto* palette = new WindowedBackdrop(100, 100, {400, 400});
    palette->backdrop->SetHoverTracking(1);
    CWidget* button = gone == Gone::kPaletteRoot ? nullptr : NewPanel(palette->backdrop, {10, 10, 50, 50}, 0xFF000000);
    plat::SetCursorPos(420, 420);
    palette->backdrop->UpdateHover();
    // (420, 420) is (20, 20) in the palette, on the button if there is one, else on the palette's
    // backdrop itself.
    ASSERT_EQ(main.backdrop->GetForeignHoverWidget(), button != nullptr ? button : palette->backdrop);
    if (gone == Gone::kWidget) palette->backdrop->DeleteChild(button, 0);
    if (gone != Gone::kWidget) delete palette;
    EXPECT_EQ(main.backdrop->GetForeignHoverWidget(), nullptr) << static_cast<int>(gone);
    if (gone == Gone::kWidget) delete palette;
  }
  // The main window is a local, so it is unregistered before it is destroyed.
  SetMainWindow(nullptr);
  plat::ResetCursorState();
}

// The top of the program-wide modal stack may lie in another window (a
// modal pane over a modal dialog): another backdrop's hover then names a
// widget of that window's tree, and forgets it when that window goes.
TEST(Backdrop, ABackdropForgetsTheModalWidgetOfAnotherWindowItHoversOnceItGoes) {
  CApp app;
  plat::ResetCursorState();
  // On the heap so that it can go while the other window stays. Both cover the same screen area.
  auto* over = new WindowedBackdrop(100, 100, {400, 400});
  WindowedBackdrop under(100, 100, {400, 400});
  under.backdrop->SetHoverTracking(1);
  CWidget* panel = NewPanel(over->backdrop, {10, 10, 50, 50}, 0xFF000000);
  over->backdrop->PushModal(panel);
  plat::SetCursorPos(420, 420);
  under.backdrop->UpdateHover();
  ASSERT_EQ(under.backdrop->GetHoverWidget(), panel);
  (void)over->backdrop->PopModal();
  // The panel has left the modal stack by now, so what is tested is the hover's own reference to
  // it.
  delete over;
  EXPECT_EQ(under.backdrop->GetHoverWidget(), nullptr);
  plat::ResetCursorState();
}

TEST(Backdrop, AnOwnCursorChosenAgainStays) {
  CApp app;
  plat::ResetCursorState();
  WindowedBackdrop w;
  CWidget* cursor = Place(new CCoWidget, {0, 0, 8, 8});
  w.backdrop->SetCursorWidget(cursor, {0, 0});
  // The cursor was not pooled by AddCursor; choosing it again must not drop it as the outgoing
  // one. The refresh then uses it.
  w.backdrop->SetCursorWidget(cursor, {1, 1});
  EXPECT_EQ(w.backdrop->GetCursorWidget(), cursor);
  EXPECT_EQ(w.backdrop->Refresh(), kResultSuccess);
  plat::ResetCursorState();
}

}  // namespace
