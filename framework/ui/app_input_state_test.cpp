/*
 * Feeds made-up input to the platform layer and checks what CApp reports about mouse buttons,
 * modifier keys, the cursor and a screen pixel. That input state belongs to the platform and is
 * not part of the application object, so the fixture resets it both before and after a test.
 */
#include <gtest/gtest.h>

#include "framework/ui/app_win.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

class AppInputState : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetInputStateForTesting();
    plat::ResetCursorState();
    plat::ResetMessageQueue();
  }
  void TearDown() override { SetUp(); }
  CApp app;
};

TEST_F(AppInputState, PrimaryAndSecondaryFollowSwappedButtons) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyRightButton, true);
  EXPECT_EQ(app.IsPrimaryButtonDown(), 0);
  EXPECT_EQ(app.IsSecondaryButtonDown(), 1);
  // The key state stays as set above and only the roles change: the held right button was
  // secondary and now counts as primary.
  plat::SetMouseButtonsSwappedForTesting(true);
  EXPECT_EQ(app.IsPrimaryButtonDown(), 1) << "the physical right button";
  EXPECT_EQ(app.IsSecondaryButtonDown(), 0);
  EXPECT_EQ(app.IsAnyButtonDown(), 1);
}

TEST_F(AppInputState, AWaitingButtonMessageMeansNotHeld) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
  EXPECT_EQ(app.IsPrimaryButtonHeld(), 1);
  // The key itself still reads as down. The Held answers also look at the queue, so a release
  // waiting there turns them to 0 while IsPrimaryButtonDown stays 1.
  ASSERT_TRUE(plat::PostMessage(nullptr, plat::kLeftUpMessage, 0, 0));
  EXPECT_EQ(app.HasPendingButtonMessage(), 1);
  EXPECT_EQ(app.IsPrimaryButtonHeld(), 0);
  EXPECT_EQ(app.IsAnyButtonHeld(), 0);
  EXPECT_EQ(app.IsPrimaryButtonDown(), 1);
}

TEST_F(AppInputState, KeysCursorAndScreenColour) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  EXPECT_EQ(app.IsControlDown(), 1);
  EXPECT_EQ(app.IsShiftDown(), 0);
  EXPECT_EQ(app.SetCursorPosition(12, -3), kResultSuccess);
  EXPECT_EQ(app.GetCursorPosition(), (Point{12, -3}));
  plat::SetScreenColourForTesting(12, -3, 0xFF0000);
  // Starts at 0 so that a call that wrote nothing would show. The pixel goes in as 0xFF0000 and
  // comes back with 0xFF in its top byte.
  uint32_t colour = 0;
  app.GetScreenColourAtCursor(&colour);
  EXPECT_EQ(colour, 0xFFFF0000u) << "pure red";
}

// A key's Shift and Ctrl are what the key messages taken so far left: the
// keyboard may already hold Ctrl for a key the program has not taken yet.
TEST_F(AppInputState, AKeysModifiersAreTheQueuesNotTheKeyboardsNow) {
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  EXPECT_EQ(app.IsControlDown(), 1);
  EXPECT_EQ(app.IsControlDownForInput(), 0);
  // Posts a message and takes it off again, because taking it is what moves the ForInput answers.
  // A failed ASSERT_TRUE in here leaves the lambda, not the test.
  auto take = [](uint32_t message, uint32_t key) {
    ASSERT_TRUE(plat::PostMessage(nullptr, message, key, 0));
    plat::Message taken;
    ASSERT_TRUE(plat::PeekMessage(taken, nullptr, 0, 0, true));
  };
  take(plat::kKeyDownMessage, plat::kVirtualKeyShift);
  take(plat::kKeyDownMessage, plat::kVirtualKeyControl);
  EXPECT_EQ(app.IsShiftDownForInput(), 1);
  EXPECT_EQ(app.IsControlDownForInput(), 1);
  take(plat::kKeyUpMessage, plat::kVirtualKeyControl);
  EXPECT_EQ(app.IsControlDownForInput(), 0) << "let go, though the keyboard holds it again";
  EXPECT_EQ(app.IsControlDown(), 1);
}

TEST_F(AppInputState, TheDisplayCountIsDrivenToExactlyMinusOneOrZero) {
  app.HideSystemCursor();
  app.HideSystemCursor();
  EXPECT_EQ(plat::CursorDisplayCount(), -1);
  app.ShowSystemCursor();
  // A plain counter would stand at -2 after two hides and at -1 after this show, with the cursor
  // still hidden.
  EXPECT_EQ(plat::CursorDisplayCount(), 0) << "one show after two hides shows it";
  // Whatever else moved the count, one call puts it where it belongs.
  for (int i = 0; i < 5; ++i) plat::ShowCursor(false);
  // The loop leaves the count at -5 and one call returns 0; the next loop takes it to 5 and one
  // call returns -1.
  EXPECT_EQ(app.ShowSystemCursor(), 0);
  for (int i = 0; i < 5; ++i) plat::ShowCursor(true);
  EXPECT_EQ(app.HideSystemCursor(), -1);
  app.SetSystemCursorType(7);
  EXPECT_EQ(app.GetSystemCursorType(), 7);
}

}  // namespace
