// Palette windows on the headless backend: creation and ownership, the hit
// rules and the input shape made from them, stacking, key forwarding, staying
// on the monitor and two-finger gestures from the window's touch contacts.
#include <gtest/gtest.h>

#include <vector>

#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_stylus.h"
#include "platform/events.h"
#include "platform/monitors.h"
#include "platform/pen_input.h"
#include "platform/tool_windows.h"
#include "platform/windows.h"

namespace {

class KeyMainWindow : public CAppWindow {
 public:
  void OnChar(int32_t code) override { chars.push_back(code); }
  void OnKeyUp(uint32_t key) override { key_ups.push_back(key); }
  std::vector<int32_t> chars;
  std::vector<uint32_t> key_ups;
};

// A widget that takes every key it is given.
class KeyTaker : public CWidget {
 public:
  int32_t OnKeyDown(CWidget** out, int32_t key) override {
    *out = this;
    keys.push_back(key);
    return 0;
  }
  std::vector<int32_t> keys;
};

// A backdrop that keeps the gestures it is handed.
class GestureBackdrop : public CBackdrop {
 public:
  int32_t DispatchGesture(CWidget**, Point point, const GestureRecord* gesture, int32_t phase) override {
    phases.push_back(phase);
    pivots.push_back(point);
    last = *gesture;
    return 0;
  }
  std::vector<int32_t> phases;
  std::vector<Point> pivots;
  GestureRecord last;
};

class PaletteWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    plat::ResetToolWindowsForTesting();
    plat::ResetMonitorsForTesting();
    app.SetAppActive(1);
  }
  void TearDown() override {
    if (main_backdrop_ != nullptr) {
      while (main_backdrop_->PopModal() > 0) {
      }
    }
    if (palette != nullptr) palette->Destroy();
    if (main != nullptr) {
      plat::DestroyNativeWindow(main->GetWindowHandle());
      delete main;
    }
    SetMainWindow(nullptr);
    plat::ResetToolWindowsForTesting();
    plat::ResetMonitorsForTesting();
    plat::ResetMessageQueue();
  }
  void MakeMain() {
    main = new KeyMainWindow;
    main->SetWindowHandle(plat::CreateNativeWindow());
    main_backdrop_ = new CBackdrop();
    main->SetBackdrop(main_backdrop_, 0);
    SetMainWindow(main);
  }
  CPaletteWindow* MakePalette(Rect rect = {100, 50, 140, 80}, int32_t bring_to_front = 1) {
    palette = new CPaletteWindow;
    if (palette->CreateToolWindow(rect, bring_to_front) != 1) palette = nullptr;
    return palette;
  }
  // Paints the palette's picture: opaque in the columns [left, right), clear elsewhere.
  void PaintOpaqueColumns(int32_t left, int32_t right) {
    CBackdrop* b = palette->GetBackdrop();
    b->SetHitOpacity(128);
    CImNav nav(b->GetWindowImage());
    ASSERT_TRUE(nav.IsValid());
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
      for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = x >= left && x < right ? 0xFF336699u : 0u;
  }

  CApp app;
  KeyMainWindow* main = nullptr;
  CBackdrop* main_backdrop_ = nullptr;
  CPaletteWindow* palette = nullptr;
};

TEST_F(PaletteWindowTest, CreationMakesAFramelessLayeredWindowOwnedByTheMainWindow) {
  // Without a main window the palette has no owner.
  ASSERT_NE(MakePalette(), nullptr);
  EXPECT_EQ(plat::ToolWindowRecordForTesting(palette->GetWindowHandle()).owner, nullptr);
  palette->Destroy();
  palette = nullptr;

  MakeMain();
  ASSERT_NE(MakePalette(), nullptr);
  const plat::WindowHandle handle = palette->GetWindowHandle();
  EXPECT_EQ(plat::ToolWindowRecordForTesting(handle).owner, main->GetWindowHandle());
  EXPECT_FALSE(plat::GetWindowStyle(handle).caption);
  const plat::WindowRect r = plat::ClientRect(handle);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 140);
  EXPECT_EQ(r.bottom, 80);
  ASSERT_NE(palette->GetBackdrop(), nullptr);
  EXPECT_EQ(palette->GetBackdrop()->IsLayered(), 1);
  EXPECT_EQ(palette->GetBackdrop()->GetWidth(), 40);
  EXPECT_EQ(plat::ShownPixelsForTesting(handle).layered_presents, 1);  // the first picture
  EXPECT_EQ(app.AreTicksOn(), 1);
  ASSERT_NE(palette->GetStylus(), nullptr);
  EXPECT_NE(palette->GetManipulationProcessor(), nullptr);
}

TEST_F(PaletteWindowTest, CreationFailsCleanlyWithoutASystemWindow) {
  plat::SetWindowCreationFailsForTesting(true);
  Rect rect{0, 0, 10, 10};
  auto* window = new CPaletteWindow;
  EXPECT_EQ(window->CreateToolWindow(rect, 0), 0);  // and the object is gone
  plat::SetWindowCreationFailsForTesting(false);
}

TEST_F(PaletteWindowTest, HitRules) {
  MakeMain();
  ASSERT_NE(MakePalette(), nullptr);
  palette->Show(1);
  PaintOpaqueColumns(0, 20);
  EXPECT_EQ(palette->HitTestPoint({5, 5}), CPaletteWindow::kHitClient);
  EXPECT_EQ(palette->HitTestPoint({30, 5}), CPaletteWindow::kHitTransparent);  // clear picture

  // A modal widget of the main window lets clicks through the palette while
  // the program is active.
  auto* dialog = new CWidget;
  main_backdrop_->AddChild(dialog, 0);
  main_backdrop_->PushModal(dialog);
  EXPECT_EQ(palette->HitTestPoint({5, 5}), CPaletteWindow::kHitTransparent);
  app.SetAppActive(0);
  EXPECT_EQ(palette->HitTestPoint({5, 5}), CPaletteWindow::kHitClient);
  app.SetAppActive(1);
  main_backdrop_->PopModal();

  // Its own modal widget keeps it taking clicks.
  auto* pop_up = new CWidget;
  palette->GetBackdrop()->AddChild(pop_up, 0);
  palette->GetBackdrop()->PushModal(pop_up);
  EXPECT_EQ(palette->HitTestPoint({5, 5}), CPaletteWindow::kHitClient);
  palette->GetBackdrop()->PopModal();

  // Hit-transparent: every point, whatever the picture.
  palette->SetHitTransparent(1);
  EXPECT_EQ(palette->HitTestPoint({5, 5}), CPaletteWindow::kHitTransparent);
}

TEST_F(PaletteWindowTest, TheInputShapeFollowsThePictureAndTheRulesOnTheNextTick) {
  MakeMain();
  ASSERT_NE(MakePalette(), nullptr);
  palette->Show(1);
  const plat::WindowHandle handle = palette->GetWindowHandle();
  PaintOpaqueColumns(0, 40);
  palette->SendHeartbeat();
  plat::ToolWindowRecord r = plat::ToolWindowRecordForTesting(handle);
  EXPECT_FALSE(r.shaped);  // all of it takes the pointer
  const int32_t changes = r.shape_changes;

  // Nothing changed: nothing is sent again.
  palette->SendHeartbeat();
  EXPECT_EQ(plat::ToolWindowRecordForTesting(handle).shape_changes, changes);

  // The left half opaque: one band of the whole height.
  PaintOpaqueColumns(0, 20);
  palette->UpdateInputShape();
  r = plat::ToolWindowRecordForTesting(handle);
  ASSERT_TRUE(r.shaped);
  ASSERT_EQ(r.input_shape.size(), 1u);
  EXPECT_EQ(r.input_shape[0].left, 0);
  EXPECT_EQ(r.input_shape[0].right, 20);
  EXPECT_EQ(r.input_shape[0].top, 0);
  EXPECT_EQ(r.input_shape[0].bottom, 30);

  // A modal widget elsewhere: everything passes, at the next tick.
  auto* dialog = new CWidget;
  main_backdrop_->AddChild(dialog, 0);
  main_backdrop_->PushModal(dialog);
  palette->SendHeartbeat();
  r = plat::ToolWindowRecordForTesting(handle);
  EXPECT_TRUE(r.shaped);
  EXPECT_TRUE(r.input_shape.empty());
  main_backdrop_->PopModal();
}

TEST_F(PaletteWindowTest, ARedrawThatKeepsTheShapeSendsNothingAndAChangedOneIsSent) {
  MakeMain();
  ASSERT_NE(MakePalette(), nullptr);
  palette->Show(1);
  const plat::WindowHandle handle = palette->GetWindowHandle();
  PaintOpaqueColumns(0, 20);
  palette->UpdateInputShape();
  const int32_t changes = plat::ToolWindowRecordForTesting(handle).shape_changes;
  // A light pulsing inside the opaque part: its every redraw remakes the
  // shape, which stays as it was.
  CImNav nav(palette->GetBackdrop()->GetWindowImage());
  ASSERT_TRUE(nav.IsValid());
  for (const uint32_t light : {0xFFFF0000u, 0x90FF0000u, 0xFF00FF00u}) {
    nav.GetRow(5)[5] = light;
    palette->UpdateInputShape();
  }
  EXPECT_EQ(plat::ToolWindowRecordForTesting(handle).shape_changes, changes);

  // A wider opaque part is sent, once.
  PaintOpaqueColumns(0, 30);
  palette->UpdateInputShape();
  palette->UpdateInputShape();
  plat::ToolWindowRecord r = plat::ToolWindowRecordForTesting(handle);
  EXPECT_EQ(r.shape_changes, changes + 1);
  ASSERT_EQ(r.input_shape.size(), 1u);
  EXPECT_EQ(r.input_shape[0].right, 30);

  // Letting every click through and back sends both.
  palette->SetHitTransparent(1);
  palette->UpdateInputShape();
  EXPECT_TRUE(plat::ToolWindowRecordForTesting(handle).input_shape.empty());
  palette->SetHitTransparent(0);
  palette->UpdateInputShape();
  r = plat::ToolWindowRecordForTesting(handle);
  EXPECT_EQ(r.shape_changes, changes + 3);
  ASSERT_EQ(r.input_shape.size(), 1u);
  EXPECT_EQ(r.input_shape[0].right, 30);
}

TEST_F(PaletteWindowTest, TheRowsHitTestAnswersAsTheHitTestOfEachPoint) {
  MakeMain();
  ASSERT_NE(MakePalette(), nullptr);
  CBackdrop* b = palette->GetBackdrop();
  CImNav nav(b->GetWindowImage());
  ASSERT_TRUE(nav.IsValid());
  // Alphas across the threshold, in every row a little otherwise.
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x)
      nav.GetRow(y)[x] = static_cast<uint32_t>((x * 37 + y * 11) % 256) << 24 | 0x336699u;
  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  // Rows and widths inside the picture and past its edges.
  struct Case {
    int32_t opacity;
    int32_t y;
    int32_t width;
  };
  for (const Case c : {Case{128, 0, width}, Case{128, height - 1, width}, Case{1, 7, width}, Case{255, 7, width},
                       Case{128, 3, width + 5}, Case{128, -1, width}, Case{128, height, width}, Case{0, 4, width + 3},
                       Case{0, -2, 4}}) {
    b->SetHitOpacity(c.opacity);
    std::vector<uint8_t> hits(static_cast<size_t>(c.width), 7);
    b->HitTestRow(c.y, c.width, hits.data());
    for (int32_t x = 0; x < c.width; ++x) {
      ASSERT_EQ(hits[static_cast<size_t>(x)], b->HitTest({x, c.y}))
          << "opacity " << c.opacity << ", row " << c.y << ", x " << x;
    }
  }
}

TEST_F(PaletteWindowTest, ShowingRaisesAndTheProgramsReturnRaisesThePaletteHoldingTheModalWidget) {
  MakeMain();
  ASSERT_NE(MakePalette(), nullptr);
  palette->Show(1);
  ASSERT_FALSE(plat::StackingOrderForTesting().empty());
  EXPECT_EQ(plat::StackingOrderForTesting().back(), palette->GetWindowHandle());

  // Raising the owner keeps its palette over it.
  plat::RaiseNativeWindow(main->GetWindowHandle());
  EXPECT_EQ(plat::StackingOrderForTesting().back(), palette->GetWindowHandle());

  // Another program's window came over both.
  const plat::WindowHandle other = plat::CreateNativeWindow();
  ASSERT_NE(other, nullptr);
  plat::RaiseNativeWindow(other);
  plat::Message activate{palette->GetWindowHandle(), CPaletteWindow::kActivateAppMessage, 1, 0, 0};
  palette->HandleWindowMessage(activate);
  EXPECT_EQ(plat::StackingOrderForTesting().back(), other);  // no modal widget here

  auto* pop_up = new CWidget;
  palette->GetBackdrop()->AddChild(pop_up, 0);
  palette->GetBackdrop()->PushModal(pop_up);
  palette->HandleWindowMessage(activate);
  EXPECT_EQ(plat::StackingOrderForTesting().back(), palette->GetWindowHandle());
  palette->GetBackdrop()->PopModal();
  plat::ForgetToolWindow(other);
  plat::DestroyNativeWindow(other);
}

TEST_F(PaletteWindowTest, KeysThePaletteLeavesReachTheMainWindow) {
  MakeMain();
  ASSERT_NE(MakePalette(), nullptr);
  palette->OnChar('a');
  palette->OnKeyUp(0x41);
  EXPECT_EQ(main->chars, std::vector<int32_t>{'a'});
  EXPECT_EQ(main->key_ups, std::vector<uint32_t>{0x41});

  auto* taker = new KeyTaker;
  palette->GetBackdrop()->SetVisible(1, 0);
  taker->SetVisible(1, 0);
  palette->GetBackdrop()->AddChild(taker, 0);
  taker->AddEventMask(kMaskKeys, 1);
  taker->SetFocus(0);
  palette->OnChar('b');
  EXPECT_EQ(taker->keys, std::vector<int32_t>{'b'});
  EXPECT_EQ(main->chars, std::vector<int32_t>{'a'});
}

// The shortcuts a key press on the palette runs.
class RecordingShortcuts : public CShortcutManagerBase {
 public:
  ResultCode HandleShortcut(int32_t key_code, int32_t, int32_t, int32_t) override {
    keys.push_back(key_code);
    return key_code == 'T' ? kResultHandled : kResultSuccess;
  }
  std::vector<int32_t> keys;
};

// A key pressed while the palette holds the keyboard goes to the shortcuts
// first, as the main window's keys do: a bound key's character goes no
// further, another key's goes on to the widgets and the main window.
TEST_F(PaletteWindowTest, AKeyPressedOnThePaletteReachesTheShortcutsFirst) {
  MakeMain();
  ASSERT_NE(MakePalette(), nullptr);
  RecordingShortcuts shortcuts;
  app.SetShortcutManager(&shortcuts);
  const plat::WindowHandle handle = palette->GetWindowHandle();
  const auto press = [&](uint32_t virtual_key, char16_t character) {
    palette->HandleWindowMessage({handle, plat::kKeyDownMessage, virtual_key, 0, 0});
    palette->HandleWindowMessage({handle, plat::kCharMessage, character, 0, 0});
    palette->HandleWindowMessage({handle, plat::kKeyUpMessage, virtual_key, 0, 0});
  };
  press('T', u't');
  EXPECT_EQ(shortcuts.keys, std::vector<int32_t>{'T'});
  EXPECT_TRUE(main->chars.empty());
  press('Q', u'q');
  EXPECT_EQ(shortcuts.keys, (std::vector<int32_t>{'T', 'Q'}));
  EXPECT_EQ(main->chars, std::vector<int32_t>{'q'});
  app.SetShortcutManager(nullptr);
}

TEST_F(PaletteWindowTest, ADisplayChangeBringsThePaletteBackOntoItsMonitor) {
  plat::SetMonitorsForTesting({{{0, 0, 1000, 800}, {0, 0, 1000, 760}}});
  struct Case {
    Rect at;
    int32_t left, top;
  } cases[] = {
      {{970, 100, 1030, 150}, 940, 100},  // 30 beyond the right edge
      {{500, 740, 560, 790}, 500, 710},   // below the work area
      {{-20, 100, 1100, 150}, 0, 100},    // wider than the area: its left edge
      {{10, 10, 60, 60}, 10, 10},         // inside: no move
  };
  for (const Case& c : cases) {
    Rect at = c.at;
    ASSERT_NE(MakePalette(at), nullptr);
    plat::Message change{palette->GetWindowHandle(), CPaletteWindow::kDisplayChangeMessage, 0, 0, 0};
    palette->HandleWindowMessage(change);
    const plat::WindowRect r = plat::ClientRect(palette->GetWindowHandle());
    EXPECT_EQ(r.left, c.left) << c.at.left;
    EXPECT_EQ(r.top, c.top) << c.at.left;
    EXPECT_EQ(r.right - r.left, c.at.Width());
    palette->Destroy();
    palette = nullptr;
  }
}

TEST_F(PaletteWindowTest, TwoFingersOnThePaletteMakeAGestureWithItsEnd) {
  ASSERT_NE(MakePalette({100, 50, 400, 350}), nullptr);
  auto* gestures = new GestureBackdrop;
  palette->SetBackdrop(gestures, 1);
  plat::TouchEvent t;
  t.window = palette->GetWindowHandle();
  auto touch = [&](plat::TouchPhase phase, int32_t id, float x, float y) {
    t.phase = phase;
    t.id = id;
    t.x = x;
    t.y = y;
    palette->GetStylus()->OnTouch(t);
  };
  touch(plat::TouchPhase::kDown, 1, 50, 150);
  touch(plat::TouchPhase::kDown, 2, 250, 150);
  // The fingers spread apart: twice the distance.
  touch(plat::TouchPhase::kMove, 1, 0, 150);
  touch(plat::TouchPhase::kMove, 2, 300, 150);
  touch(plat::TouchPhase::kUp, 2, 300, 150);
  touch(plat::TouchPhase::kMove, 1, 0, 150);  // one finger left: the gesture ends
  ASSERT_GE(gestures->phases.size(), 3u);
  EXPECT_EQ(gestures->phases.front(), 0);
  EXPECT_EQ(gestures->phases.back(), 2);
  EXPECT_NEAR(gestures->last.scale, 1.5f, 1e-4);  // 100 -> 150 px from the centre
  touch(plat::TouchPhase::kUp, 1, 0, 150);
}

}  // namespace
