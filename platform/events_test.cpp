#include "platform/events.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>
#include <vector>

#include "platform/events_internal.h"
#include "platform/testing/stamped_input.h"

namespace {

using plat::Message;

class EventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ResetMessageQueue(); }
  void TearDown() override {
    plat::ResetMessageQueue();
    plat::DestroyNativeWindow(window_);
    plat::DestroyNativeWindow(other_);
  }
  plat::WindowHandle window_ = plat::CreateNativeWindow();
  plat::WindowHandle other_ = plat::CreateNativeWindow();
};

TEST_F(EventQueueTest, MessagesComeInOrderThenQuitThenPaints) {
  plat::InvalidateNativeWindow(window_);
  plat::PostQuitMessage(3);
  ASSERT_TRUE(plat::PostMessage(window_, plat::kKeyDownMessage, 'A', 0));
  ASSERT_TRUE(plat::PostThreadMessage(0x8001, 7, -1));
  plat::InvalidateNativeWindow(window_);  // still one paint

  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, plat::kKeyDownMessage);
  EXPECT_EQ(message.window, window_);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, 0x8001u);
  EXPECT_EQ(message.window, nullptr);
  EXPECT_EQ(message.lparam, -1);
  EXPECT_TRUE(plat::HasPendingPaint());
  EXPECT_FALSE(plat::GetMessage(message));
  EXPECT_EQ(message.message, plat::kQuitMessage);
  EXPECT_EQ(message.wparam, 3u);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, plat::kPaintMessage);
  EXPECT_EQ(message.window, window_);
  EXPECT_FALSE(plat::HasPendingPaint());
  EXPECT_FALSE(plat::PeekMessage(message, nullptr, 0, 0, false));
}

TEST_F(EventQueueTest, FiltersPickByRangeAndWindowAndLeaveTheRest) {
  plat::PostMessage(window_, plat::kMouseMoveMessage, 0, 0);
  plat::PostMessage(other_, plat::kLeftDownMessage, 0, 0);
  plat::PostMessage(window_, plat::kKeyDownMessage, 'B', 0);
  plat::PostQuitMessage(0);

  Message message;
  // Peeking without removal leaves the message first in line.
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, plat::kFirstKeyMessage, plat::kLastKeyMessage, false));
  EXPECT_EQ(message.wparam, 'B');
  EXPECT_EQ(plat::CountQueuedMessages(0, 0), 3);
  ASSERT_TRUE(plat::PeekMessage(message, other_, 0, 0, true));
  EXPECT_EQ(message.message, plat::kLeftDownMessage);
  // Removing every mouse message leaves the key and the quit request.
  int removed = 0;
  while (plat::PeekMessage(message, nullptr, plat::kFirstMouseMessage, plat::kLastMouseMessage, true)) ++removed;
  EXPECT_EQ(removed, 1);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, plat::kKeyDownMessage);
  EXPECT_FALSE(plat::GetMessage(message));
}

TEST_F(EventQueueTest, KeyStateFollowsTheKeyMessagesTaken) {
  plat::PostMessage(window_, plat::kKeyDownMessage, plat::kVirtualKeyShift, 0);
  plat::PostMessage(window_, plat::kKeyUpMessage, plat::kVirtualKeyShift, 0);
  EXPECT_EQ(plat::GetKeyState(plat::kVirtualKeyShift), 0);  // nothing taken yet
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_LT(plat::GetKeyState(plat::kVirtualKeyShift), 0);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(plat::GetKeyState(plat::kVirtualKeyShift), 0);
}

// A dialog's window may go with a key's release still queued for it: the
// release stays, for no window, and the key is not held after it.
TEST_F(EventQueueTest, AKeyLetGoOverAWindowThatGoesIsNoLongerHeld) {
  plat::PostMessage(window_, plat::kKeyDownMessage, plat::kVirtualKeyShift, 0);
  plat::PostMessage(other_, plat::kKeyDownMessage, 'E', 0);
  plat::PostMessage(other_, plat::kKeyUpMessage, plat::kVirtualKeyShift, 0);
  plat::DestroyNativeWindow(other_);
  other_ = nullptr;
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.window, window_);
  EXPECT_LT(plat::GetKeyState(plat::kVirtualKeyShift), 0);
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, 0, 0, true)) << "the release stays";
  EXPECT_EQ(message.message, plat::kKeyUpMessage) << "the gone window's press goes with it";
  EXPECT_EQ(message.window, nullptr);
  EXPECT_EQ(plat::GetKeyState(plat::kVirtualKeyShift), 0);
  EXPECT_EQ(plat::GetKeyState('E'), 0);
  EXPECT_FALSE(plat::PeekMessage(message, nullptr, 0, 0, false));
}

// The last press taken is counted and keeps the window system's stamp; a
// release taken changes neither, and a press the backend did not stamp has
// none.
TEST_F(EventQueueTest, TheLastPressTakenKeepsItsStamp) {
  EXPECT_EQ(plat::LastTakenPress().number, 0u);
  ASSERT_TRUE(tintora_test::QueueStampedButtonMessage(window_, plat::kLeftDownMessage, 0xFFFFFF00u));
  ASSERT_TRUE(tintora_test::QueueStampedButtonMessage(window_, plat::kLeftUpMessage, 0xFFFFFF20u));
  ASSERT_TRUE(plat::PostMessage(window_, plat::kRightDownMessage, 0, 0));
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_TRUE(message.stamped);
  plat::TakenPress taken = plat::LastTakenPress();
  EXPECT_EQ(taken.number, 1u);
  EXPECT_TRUE(taken.stamped);
  EXPECT_EQ(taken.stamp, 0xFFFFFF00u);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(plat::LastTakenPress().stamp, 0xFFFFFF00u) << "the release is not a press";
  ASSERT_TRUE(plat::GetMessage(message));
  taken = plat::LastTakenPress();
  EXPECT_EQ(taken.number, 2u);
  EXPECT_FALSE(taken.stamped);
  plat::ResetMessageQueue();
  EXPECT_EQ(plat::LastTakenPress().number, 0u);
}

TEST_F(EventQueueTest, ATakenPressComesUpOnlyWithAReleaseQueuedAfterIt) {
  Message message;
  // A release of an earlier press, and no press taken yet.
  plat::PostMessage(window_, plat::kLeftUpMessage, 0, 0);
  EXPECT_FALSE(plat::IsTakenPressReleased());
  plat::PostMessage(window_, plat::kLeftDownMessage, plat::kMouseFlagLeft, 0);
  ASSERT_TRUE(plat::GetMessage(message));
  ASSERT_TRUE(plat::GetMessage(message));
  ASSERT_EQ(message.message, plat::kLeftDownMessage);
  EXPECT_FALSE(plat::IsTakenPressReleased()) << "the release before the press is not its own";
  plat::PostMessage(window_, plat::kMouseMoveMessage, plat::kMouseFlagLeft, 0);
  EXPECT_FALSE(plat::IsTakenPressReleased());
  plat::PostMessage(other_, plat::kLeftUpMessage, 0, 0);
  EXPECT_TRUE(plat::IsTakenPressReleased()) << "its release waits, though not taken";
  // The next press, made while the program was busy: the server holds the
  // button down again, but the press taken has come up.
  plat::PostMessage(window_, plat::kLeftDownMessage, plat::kMouseFlagLeft, 0);
  EXPECT_TRUE(plat::IsTakenPressReleased());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(plat::GetMessage(message));
  ASSERT_EQ(message.message, plat::kLeftDownMessage);
  EXPECT_FALSE(plat::IsTakenPressReleased()) << "the next press is held";
  // A press taken late finds its release queued already.
  plat::PostMessage(window_, plat::kRightDownMessage, 0, 0);
  plat::PostMessage(window_, plat::kRightUpMessage, 0, 0);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_TRUE(plat::IsTakenPressReleased());
  plat::ResetMessageQueue();
  EXPECT_FALSE(plat::IsTakenPressReleased());
}

TEST_F(EventQueueTest, APostFromAnotherThreadWakesABlockedGet) {
  std::thread poster([] { plat::PostThreadMessage(0x113, 3876, 0); });
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  poster.join();
  EXPECT_EQ(message.message, 0x113u);
  EXPECT_EQ(message.wparam, 3876u);
  EXPECT_NE(plat::CurrentThreadId(), 0u);
}

TEST_F(EventQueueTest, APostOnceAddsNothingWhileTheSameThreadMessageWaits) {
  EXPECT_TRUE(plat::PostThreadMessageOnce(0x113, 3876, 0));
  plat::PostMessage(window_, 0x113, 3876, 0);  // a window's timer is another message
  EXPECT_TRUE(plat::PostThreadMessageOnce(0x113, 3876, 0));
  EXPECT_TRUE(plat::PostThreadMessageOnce(0x113, 1, 0));
  EXPECT_EQ(plat::CountQueuedMessages(0x113, 0x113), 3);
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_TRUE(plat::PostThreadMessageOnce(0x113, 3876, 0));
  EXPECT_EQ(plat::CountQueuedMessages(0x113, 0x113), 3);
}

TEST_F(EventQueueTest, APaintedWindowHasNoPaintPendingAnyMore) {
  plat::InvalidateNativeWindow(window_);
  plat::InvalidateNativeWindow(other_);
  plat::ValidateNativeWindow(window_);
  Message message;
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, plat::kPaintMessage, plat::kPaintMessage, true));
  EXPECT_EQ(message.window, other_);
  EXPECT_FALSE(plat::HasPendingPaint());
}

TEST_F(EventQueueTest, ADestroyedWindowLeavesNoMessagesBehind) {
  plat::WindowHandle going = plat::CreateNativeWindow();
  plat::PostMessage(going, plat::kMouseMoveMessage, 0, 0);
  plat::InvalidateNativeWindow(going);
  plat::PostMessage(window_, plat::kMouseMoveMessage, 0, 0);
  plat::DestroyNativeWindow(going);
  Message message;
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, 0, 0, true));
  EXPECT_EQ(message.window, window_);
  EXPECT_FALSE(plat::PeekMessage(message, nullptr, 0, 0, true));
}

// What a modal wait's steps hand the program, and what they leave queued.
std::vector<Message> g_modal;
void NoteModal(const Message& message) {
  g_modal.push_back(message);
  // A wait inside the dispatch (a box the paint itself puts up) takes nothing.
  EXPECT_EQ(plat::detail::ModalWaitDescriptor(), -1);
  plat::detail::DispatchModalPaints();
  // The window marked again while it is drawn is drawn at the next step.
  if (g_modal.size() == 1) plat::InvalidateNativeWindow(message.window);
}

TEST_F(EventQueueTest, AModalWaitHandsOutOnlyThePaintsEachWindowOnceAStep) {
  plat::PostMessage(window_, plat::kLeftDownMessage, 0, 0);
  plat::InvalidateNativeWindow(window_);
  plat::InvalidateNativeWindow(other_);
  plat::PostThreadMessage(0x8001, 0, 0);

  // Without a dispatch the paints wait for the queue.
  g_modal.clear();
  plat::detail::DispatchModalPaints();
  EXPECT_TRUE(g_modal.empty());
  EXPECT_TRUE(plat::HasPendingPaint());

  plat::SetModalDispatch(NoteModal);
  plat::detail::DispatchModalPaints();
  ASSERT_EQ(g_modal.size(), 2u);
  EXPECT_EQ(g_modal[0].window, window_);
  EXPECT_EQ(g_modal[1].window, other_);
  for (const Message& m : g_modal) EXPECT_EQ(m.message, plat::kPaintMessage);
  // The window marked while it was drawn waits for the next step.
  Message message;
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, plat::kPaintMessage, plat::kPaintMessage, false));
  EXPECT_EQ(message.window, window_);
  plat::detail::DispatchModalPaints();
  ASSERT_EQ(g_modal.size(), 3u);
  EXPECT_EQ(g_modal[2].window, window_);
  EXPECT_FALSE(plat::HasPendingPaint());
  plat::SetModalDispatch(nullptr);

  // Everything else is still there, in order.
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, 0, 0, true));
  EXPECT_EQ(message.message, plat::kLeftDownMessage);
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, 0, 0, true));
  EXPECT_EQ(message.message, 0x8001u);
  EXPECT_FALSE(plat::PeekMessage(message, nullptr, 0, 0, true));
}

}  // namespace

// The handler runs in the signal's context; the message comes from the next
// look at the queue, after what was posted before it, and several signals
// before that look make one message.
TEST_F(EventQueueTest, SessionEndSignalsBecomeOneQueuedMessage) {
  ASSERT_TRUE(plat::WatchSessionEndSignals());
  ASSERT_TRUE(plat::PostThreadMessage(0x8001, 0, 0));
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGHUP), 0);
  plat::Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, 0x8001u);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, plat::kEndSessionMessage);
  EXPECT_EQ(message.window, nullptr);
  EXPECT_EQ(message.wparam, 1u);
  EXPECT_EQ(message.lparam, plat::kEndSessionLogoff);
  EXPECT_FALSE(plat::PeekMessage(message, nullptr, 0, 0, true));

  // Reasons noted apart before one look are joined.
  plat::detail::NoteSessionEnd(plat::kEndSessionCritical);
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, 0, 0, true));
  EXPECT_EQ(message.lparam, plat::kEndSessionLogoff | plat::kEndSessionCritical);
  EXPECT_FALSE(plat::PeekMessage(message, nullptr, 0, 0, true));

  plat::StopWatchingSessionEndSignals();
  struct sigaction current = {};
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}
