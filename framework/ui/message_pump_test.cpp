#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "framework/ui/app_run_test_support.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/sound.h"
#include "framework/ui/window_base.h"
#include "framework/ui/widget_test_support.h"
#include "framework/ui/window_list.h"
#include "platform/clock.h"

namespace {

using app_run_test::AppRunTest;
using app_run_test::PostTick;
using app_run_test::RecordingApp;

class CountingTablet : public TabletManager {
 public:
  int32_t polls = 0;
  void QueryStylusState() override { ++polls; }
};

class PumpApp : public RecordingApp {
 public:
  // The idle handler asks for the player only for its clean-up.
  int32_t sound_clean_ups = 0;
  CSoundPlayer* GetSoundPlayer() override {
    ++sound_clean_ups;
    return CApp::GetSoundPlayer();
  }
  // Runs inside the idle handler once ticks are on.
  std::function<ResultCode()> on_app_tick;
  ResultCode OnAppTick() override {
    ++app_ticks;
    return on_app_tick ? on_app_tick() : app_tick_result;
  }
  std::vector<uint32_t> filtered;
  ResultCode PreTranslateMessage(const plat::Message& message) override {
    filtered.push_back(message.message);
    return message.message == 0x8100 ? kResultBadParameter : kResultSuccess;
  }
};

// A window that counts its per-tick calls and can run a nested pump step
// from its message handler.
class ProbeWindow : public CAppWindow {
 public:
  int32_t hovers = 0;
  int32_t heartbeats = 0;
  int32_t paints = 0;
  std::function<void(const plat::Message&)> on_message;
  ResultCode UpdateHover() override {
    ++hovers;
    return kResultSuccess;
  }
  ResultCode SendHeartbeat() override {
    ++heartbeats;
    return kResultSuccess;
  }
  ResultCode Paint() override {
    ++paints;
    return kResultSuccess;
  }
  ResultCode HandleWindowMessage(const plat::Message& message) override {
    if (on_message) on_message(message);
    return kResultSuccess;
  }
};

TEST_F(AppRunTest, TheIdleHandlerDoesOnlyItsInputStepsUntilTicksAreOn) {
  PumpApp app;
  auto* tablet = new CountingTablet();
  app.SetTabletManager(tablet);
  // No main window: the tablet is polled and the tick counted either way.
  EXPECT_EQ(app.OnTick(0), kResultHandled);
  EXPECT_EQ(app.TickOnce(), kResultSuccess);  // 2 becomes 0
  EXPECT_EQ(app.app_ticks, 0);
  app.SetTicksOn();
  EXPECT_EQ(app.OnTick(0), kResultSuccess);
  EXPECT_EQ(app.app_ticks, 1);
  EXPECT_EQ(tablet->polls, 3);
  EXPECT_EQ(app.GetTickCount(), 3u);
  // Quitting stops after the input and paint steps, ticks on or not.
  app.Quit();
  EXPECT_EQ(app.OnTick(0), kResultSuccess);
  EXPECT_EQ(app.app_ticks, 1);
}

TEST_F(AppRunTest, TheWindowsPerTickStepsRunInOrderAndStopAtTheFirstFailure) {
  PumpApp app;
  ProbeWindow* window = new ProbeWindow();
  SetMainWindow(window);
  app.SetTicksOn();
  plat::WindowHandle handle = plat::CreateNativeWindow();
  window->SetWindowHandle(handle);
  plat::InvalidateNativeWindow(handle);
  EXPECT_EQ(app.OnTick(0), kResultSuccess);
  EXPECT_EQ(window->paints, 1);  // a paint was pending
  EXPECT_EQ(window->hovers, 1);
  EXPECT_EQ(window->heartbeats, 1);
  app.app_tick_result = 9;
  EXPECT_EQ(app.OnTick(0), 9);
  EXPECT_EQ(window->hovers, 1);
  delete window;
  plat::DestroyNativeWindow(handle);
  EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST_F(AppRunTest, EveryTwoHundredFiftySixthTickFreesFinishedSounds) {
  PumpApp app;
  for (int i = 0; i < 255; ++i) app.OnTick(0);
  EXPECT_EQ(app.sound_clean_ups, 0);
  app.OnTick(0);
  EXPECT_EQ(app.sound_clean_ups, 1);
  for (int i = 0; i < 256; ++i) app.OnTick(0);
  EXPECT_EQ(app.sound_clean_ups, 2);
}

TEST_F(AppRunTest, APumpStepHandlesTheTickFirstThenEverythingWaiting) {
  PumpApp app;
  app.SetTicksOn();
  PostTick();
  plat::PostThreadMessage(0x8001, 0, 0);
  PostTick();  // found by the drain: not an idle-handler run
  plat::PostThreadMessage(0x8002, 0, 0);
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  EXPECT_EQ(app.app_ticks, 1);
  EXPECT_EQ(app.filtered, (std::vector<uint32_t>{0x113, 0x8001, 0x113, 0x8002}));
  EXPECT_EQ(plat::CountQueuedMessages(0, 0), 0);
  EXPECT_EQ(app.IsTickPending(), 0);

  // 2 from the idle handler does not end the step; another code does, before
  // the tick reaches the filter.
  app.SetTicksOff();
  PostTick();
  plat::PostThreadMessage(0x8003, 0, 0);
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  EXPECT_EQ(app.filtered.back(), 0x8003u);
  app.SetTicksOn();
  app.app_tick_result = 7;
  PostTick();
  plat::PostThreadMessage(0x8004, 0, 0);
  EXPECT_EQ(app.PumpMessage(), 7);
  EXPECT_EQ(app.filtered.back(), 0x8003u);
  EXPECT_EQ(plat::CountQueuedMessages(0, 0), 1);  // 0x8004 waits for the next step

  // The filter's non-zero answer ends the step too.
  app.app_tick_result = kResultSuccess;
  plat::ResetMessageQueue();
  plat::PostThreadMessage(0x8100, 0, 0);
  plat::PostThreadMessage(0x8005, 0, 0);
  EXPECT_EQ(app.PumpMessage(), kResultBadParameter);
  EXPECT_EQ(plat::CountQueuedMessages(0, 0), 1);
}

TEST_F(AppRunTest, ANestedPumpStepInsideTheIdleHandlerNeverStartsItAgain) {
  PumpApp app;
  ProbeWindow* window = new ProbeWindow();
  plat::WindowHandle handle = plat::CreateNativeWindow();
  window->SetWindowHandle(handle);
  std::vector<uint64_t> seen;
  window->on_message = [&](const plat::Message& message) { seen.push_back(message.wparam); };
  app.SetTicksOn();
  int32_t depth = 0;
  app.on_app_tick = [&]() -> ResultCode {
    // Long work inside a tick keeps the interface alive; a tick that comes
    // meanwhile is handled as a message, not as a second idle-handler run.
    ++depth;
    plat::PostMessage(handle, 0x8200, 1, 0);
    PostTick();
    plat::PostMessage(handle, 0x8200, 2, 0);
    const ResultCode r = depth == 1 ? app.YieldToMessages(1) : kResultSuccess;
    --depth;
    return r;
  };
  PostTick();
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  EXPECT_EQ(app.app_ticks, 1);
  EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(plat::CountQueuedMessages(0, 0), 0);
  delete window;
  plat::DestroyNativeWindow(handle);
}

TEST_F(AppRunTest, YieldWithoutPumpDropsMouseMessagesAndRunsOneTick) {
  PumpApp app;
  auto* tablet = new CountingTablet();
  app.SetTabletManager(tablet);
  app.SetTicksOn();
  for (int i = 0; i < 150; ++i) plat::PostThreadMessage(plat::kMouseMoveMessage, 0, 0);
  plat::PostThreadMessage(plat::kKeyDownMessage, 'A', 0);
  EXPECT_EQ(app.YieldToMessages(0), kResultSuccess);
  EXPECT_EQ(plat::CountQueuedMessages(plat::kFirstMouseMessage, plat::kLastMouseMessage), 50);  // at most 100
  EXPECT_EQ(app.app_ticks, 1);
  EXPECT_EQ(tablet->polls, 2);  // the yield's own poll and the tick's
  app.DiscardKeyMessages();
  EXPECT_EQ(plat::CountQueuedMessages(plat::kFirstKeyMessage, plat::kLastKeyMessage), 0);
}

TEST_F(AppRunTest, ADragsNestedStepsEndAtItsReleaseAndLeaveTheNextPressForTheLoop) {
  PumpApp app;
  ProbeWindow* window = new ProbeWindow();
  plat::WindowHandle handle = plat::CreateNativeWindow();
  window->SetWindowHandle(handle);
  // What each press is handed, by the point of the message; the first press
  // follows its button in nested steps as a slider's thumb does.
  std::vector<int64_t> in_drag;
  std::vector<int64_t> after_drag;
  bool dragging = false;
  window->on_message = [&](const plat::Message& message) {
    (dragging ? in_drag : after_drag).push_back(message.lparam);
    if (message.lparam == 2) {
      // A step of the drag is slow: meanwhile the thumb's last move and its
      // release arrive, then the painter's press on the canvas and a move.
      plat::PostMessage(handle, plat::kMouseMoveMessage, plat::kMouseFlagLeft, 3);
      plat::PostMessage(handle, plat::kLeftUpMessage, 0, 4);
      plat::PostMessage(handle, plat::kLeftDownMessage, plat::kMouseFlagLeft, 5);
      plat::PostMessage(handle, plat::kMouseMoveMessage, plat::kMouseFlagLeft, 6);
    }
    if (message.message != plat::kLeftDownMessage || message.lparam != 1) return;
    dragging = true;
    for (int32_t steps = 0; steps < 10 && !plat::IsTakenPressReleased() && plat::CountQueuedMessages(0, 0) > 0;
         ++steps) {
      EXPECT_EQ(app.YieldToMessages(1), kResultSuccess);
    }
    dragging = false;
  };
  plat::PostMessage(handle, plat::kLeftDownMessage, plat::kMouseFlagLeft, 1);
  plat::PostMessage(handle, plat::kMouseMoveMessage, plat::kMouseFlagLeft, 2);
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  EXPECT_EQ(in_drag, (std::vector<int64_t>{2, 3, 4}));
  EXPECT_EQ(after_drag, (std::vector<int64_t>{1, 5, 6})) << "the next press is not lost to the drag";
  delete window;
  plat::DestroyNativeWindow(handle);
}

TEST_F(AppRunTest, AQuitTakenByTheLoopStillShutsDownAndDestroysTheMainWindow) {
  PumpApp app;
  CBackdrop* backdrop = new CBackdrop();
  ASSERT_EQ(app.CreateMainWindowSized(backdrop, 0, 10, 10, nullptr, 1), kResultSuccess);
  plat::PostMessage(GetMainWindow()->GetWindowHandle(), 0x8300, 0, 0);
  plat::PostQuitMessage(0);
  EXPECT_EQ(app.RunMessageLoop(), kResultSuccess);
  EXPECT_EQ(app.IsQuitting(), 1);
  EXPECT_EQ(app.calls.back(), "Shutdown");
  EXPECT_EQ(GetMainWindow(), nullptr);
  EXPECT_EQ(GetWindowList().count, 0);
}

TEST_F(AppRunTest, TheTickThreadNeverQueuesASecondTickBeforeTheFirstIsTaken) {
  PumpApp app;
  app.SetRunning();
  app.SetTickPending(0);
  ASSERT_TRUE(app.StartTicks());
  auto wait_for_tick = [] {
    for (int i = 0; i < 2000000 && plat::CountQueuedMessages(plat::kTimerMessage, plat::kTimerMessage) == 0; ++i)
      std::this_thread::yield();
  };
  wait_for_tick();
  ASSERT_EQ(plat::CountQueuedMessages(plat::kTimerMessage, plat::kTimerMessage), 1);
  for (int i = 0; i < 20000; ++i) std::this_thread::yield();
  EXPECT_EQ(plat::CountQueuedMessages(plat::kTimerMessage, plat::kTimerMessage), 1);
  EXPECT_EQ(app.IsTickPending(), 1);
  EXPECT_EQ(app.IsTickThreadAlive(), 1);

  // Each pump step clears the mark, so ticks keep coming, one at a time.
  for (int i = 0; i < 50; ++i) {
    ASSERT_LE(plat::CountQueuedMessages(plat::kTimerMessage, plat::kTimerMessage), 1);
    ASSERT_EQ(app.PumpMessage(), kResultSuccess);
  }
  EXPECT_GE(app.GetTickCount(), 50u);
  app.StopTicks();
  EXPECT_EQ(app.IsTickThreadAlive(), 0);
  EXPECT_EQ(app.IsRunning(), 0);
}

// The heartbeat is wanted while ticks are off, for a while after input and
// for a while after something was drawn; otherwise not.
TEST_F(AppRunTest, TheHeartbeatIsWantedAfterInputAndDrawingForAWhile) {
  PumpApp app;
  CBackdrop* backdrop = new CBackdrop();
  ASSERT_EQ(app.CreateMainWindowSized(backdrop, 0, 100, 80, "Tintora", 1), kResultSuccess);
  // A widget that draws on every heartbeat while it is told to.
  bool drawing = false;
  CWidget* animated = tintora_test::NewPanel(backdrop, {0, 0, 10, 10}, 0xFF204060);
  animated->SetHeartbeatHandler(
      [](void* context, CWidget* widget) {
        if (*static_cast<bool*>(context)) widget->InvalidateFrame(1);
        return 0;
      },
      &drawing);
  animated->AddEventMask(kMaskHeartbeat, 1);
  const plat::WindowHandle window = GetMainWindow()->GetWindowHandle();
  // One tick after the clock moved on; whether the next one is wanted.
  auto tick_after = [&](uint32_t milliseconds) {
    plat::ManualClock::Advance(milliseconds);
    PostTick();
    EXPECT_EQ(app.PumpMessage(), kResultSuccess);
    return app.IsHeartbeatWanted();
  };
  EXPECT_EQ(tick_after(60000), 1) << "ticks off: the steady beat of start-up";
  app.SetTicksOn();
  EXPECT_EQ(tick_after(10), 1) << "the window was drawn a moment ago";
  EXPECT_EQ(tick_after(2000), 0);
  EXPECT_EQ(tick_after(60000), 0);

  plat::PostMessage(window, plat::kMouseMoveMessage, 0, 0);
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  EXPECT_EQ(app.IsHeartbeatWanted(), 1) << "input";
  EXPECT_EQ(tick_after(1990), 1);
  EXPECT_EQ(tick_after(20), 0);

  drawing = true;
  plat::PostMessage(window, plat::kKeyDownMessage, 'A', 0);
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(tick_after(1500), 1) << "an animation draws on every tick";
  drawing = false;
  EXPECT_EQ(tick_after(1500), 1);
  EXPECT_EQ(tick_after(1500), 0);
  GetMainWindow()->Destroy();
}

// An application that says itself whether it needs the heartbeat.
class DemandApp : public PumpApp {
 public:
  std::atomic<int32_t> need{1};
  int32_t NeedsHeartbeat() override { return need.load(); }
};

// While nothing needs the heartbeat the tick thread posts no tick; it wakes
// when something does, and a sleeping thread still ends with the run.
TEST_F(AppRunTest, TheTickThreadSleepsWhileNothingNeedsTheHeartbeat) {
  DemandApp app;
  app.SetTicksOn();
  app.SetRunning();
  app.SetTickPending(0);
  ASSERT_TRUE(app.StartTicks());
  // Whether a tick is posted within the time, with the main thread waiting
  // as at the start of a pump step (a sleep of the tick thread passes at once
  // on the manual clock).
  auto tick_comes = [&](std::chrono::milliseconds within) {
    app.SetTickPending(0);
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
      if (plat::CountQueuedMessages(plat::kTimerMessage, plat::kTimerMessage) != 0) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  };
  ASSERT_TRUE(tick_comes(std::chrono::seconds(5)));
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);

  app.need = 0;
  ASSERT_TRUE(tick_comes(std::chrono::seconds(5)));
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  EXPECT_EQ(app.IsHeartbeatWanted(), 0);
  // The ticks already on their way when the heartbeat went to sleep are the
  // last ones.
  for (int32_t i = 0; i < 3 && tick_comes(std::chrono::milliseconds(50)); ++i) {
    EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  }
  EXPECT_FALSE(tick_comes(std::chrono::milliseconds(100))) << "asleep: no tick";

  app.need = 1;
  plat::PostThreadMessage(0x8300, 0, 0);
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  EXPECT_EQ(app.IsHeartbeatWanted(), 1);
  EXPECT_TRUE(tick_comes(std::chrono::seconds(5))) << "woken";

  app.need = 0;
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  app.StopTicks();
  EXPECT_EQ(app.IsTickThreadAlive(), 0);
}

}  // namespace
