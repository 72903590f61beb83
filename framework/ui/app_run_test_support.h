/*
 * Supports tests of an application's run with a recording application, a reader for error reports
 * and a fixture. Some overrides of RecordingApp note the call and pass it on to CApp, while others
 * just answer with a result field, so a test sets those fields before the run and reads the
 * records after it. The message queue and the dialog records are shared by the process, so
 * AppRunTest clears both around a test.
 */
#pragma once
// For tests only: an application that records which of its run's operations
// were called, in order, and fails the ones a test names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/app_win.h"
#include "framework/ui/tablet_manager.h"
#include "platform/dialogs.h"
#include "platform/events.h"

namespace app_run_test {

class RecordingApp : public CApp {
 public:
  std::vector<std::string> calls;
  vCString start_up_command_line;
  ResultCode initialise_result = kResultSuccess;
  ResultCode start_up_result = kResultSuccess;
  ResultCode app_tick_result = kResultSuccess;
  int32_t running_at_start_up = 0;
  bool quit_in_start_up = true;
  int32_t app_ticks = 0;
  std::vector<int32_t> restart_flags;

  // Does not call CApp::Initialise, so a run needs no resource files.
  ResultCode Initialise() override {
    calls.push_back("Initialise");
    return initialise_result;
  }
  ResultCode StartUp(vCString command_line) override {
    calls.push_back("StartUp");
    start_up_command_line = command_line;
    running_at_start_up = IsRunning();
    // Quitting before the loop starts lets RunMessageLoop return by itself. With quit_in_start_up
    // false, a test has to give the loop another way to end.
    if (start_up_result == kResultSuccess && quit_in_start_up) Quit();
    return start_up_result;
  }
  ResultCode CreateTabletManager() override {
    calls.push_back("CreateTabletManager");
    return CApp::CreateTabletManager();
  }
  ResultCode RunMessageLoop() override {
    calls.push_back("RunMessageLoop");
    return CApp::RunMessageLoop();
  }
  void Shutdown() override { calls.push_back("Shutdown"); }
  ResultCode OnRunEnd() override {
    calls.push_back("OnRunEnd");
    return CApp::OnRunEnd();
  }
  ResultCode WriteRestartState(int32_t flag) override {
    restart_flags.push_back(flag);
    return CApp::WriteRestartState(flag);
  }
  ResultCode OnAppTick() override {
    ++app_ticks;
    return app_tick_result;
  }

  // Test access to the run's state.
  void SetRunning() { running_.store(1); }
  void SetTickPending(int32_t pending) { tick_pending_.store(pending); }
  bool StartTicks() { return StartTickThread(); }
  void StopTicks() { StopTickThread(); }
  void SetTabletManager(TabletManager* manager) { tablet_manager_ = manager; }
};

// The error reports shown, as their texts.
inline std::vector<std::u16string> ReportedTexts() {
  std::vector<std::u16string> texts;
  // Boxes with another caption, such as a yes/no question, are left out.
  for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes())
    if (box.caption == u"Error.") texts.push_back(box.text);
  return texts;
}

class AppRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    plat::ResetMessageQueue();
    plat::HeadlessDialogs::Reset();
  }
};

// Queues one tick by hand, so a test can have a tick without starting the tick thread.
inline void PostTick() { plat::PostThreadMessage(plat::kTimerMessage, kTickTimerId, 0); }

}  // namespace app_run_test
