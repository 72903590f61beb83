/*
 * Drives an application through WinMain and Run and checks which steps are called, in what order,
 * and what the caller and the user get to see of a failure. RecordingApp notes the steps, and
 * unless told otherwise its StartUp quits, so the message loop ends by itself. Tests that need a
 * working loop turn this off and post their messages before the run, which then finds them waiting
 * in the queue. A failure in an early step cuts the sequence short, while one in the loop still
 * lets Shutdown and OnRunEnd follow.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/ui/app_run_test_support.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/entry_routine.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/command_line.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

using app_run_test::AppRunTest;
using app_run_test::RecordingApp;
using app_run_test::ReportedTexts;

// The first argument, the program itself, is dropped. The others lose spaces, tabs and line ends
// at both ends, are put in quotes and are joined with one space. An argument that is empty or all
// white space still leaves a pair of quotes, so it keeps its place in the line; a tab inside an
// argument stays.
TEST(EntryRoutine, CommandLineArgumentsAreTrimmedQuotedAndJoined) {
  const struct {
    std::vector<std::u16string> arguments;
    const char16_t* joined;
  } kCases[] = {
      {{}, u""},
      {{u"\\bin\\tintora"}, u""},
      {{u"\\bin\\tintora", u"a.ptg"}, u"\"a.ptg\""},
      {{u"\\bin\\tintora", u"a.ptg", u"  My Pic.ptg \t"}, u"\"a.ptg\" \"My Pic.ptg\""},
      {{u"\\bin\\tintora", u"-rm"}, u"\"-rm\""},
      {{u"\\bin\\tintora", u" \r\n\t"}, u"\"\""},
      {{u"\\bin\\tintora", u"", u"b"}, u"\"\" \"b\""},
      {{u"\\bin\\tintora", u"say \"hi\""}, u"\"say \"hi\"\""},  // inner quotes stay as they are
      {{u"\\bin\\tintora", u"\na\tb\r"}, u"\"a\tb\""},
  };
  for (const auto& c : kCases) {
    const vCString joined = JoinCommandLine(c.arguments);
    EXPECT_EQ(std::u16string(joined.c_str()), std::u16string(c.joined)) << c.arguments.size();
  }
}

TEST_F(AppRunTest, WithoutAnApplicationObjectTheEntryRoutineEndsAtOnce) {
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), -1);
  CAppBase framework_only;  // not an application that can run
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), -1);
}

TEST_F(AppRunTest, TheRunGoesThroughItsStepsInOrderAndEndsWithZero) {
  const char* argv[] = {"/bin/tintora", "My Pic.ptg", "-rm"};
  plat::SetCommandLineArguments(3, argv);
  RecordingApp app;
  // The command line passed here is null: the text StartUp receives is built from the arguments
  // set above, without the program's path. The 5 comes back below as the show state.
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 5), 0);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"Initialise", "StartUp", "CreateTabletManager", "RunMessageLoop",
                                                  "Shutdown", "OnRunEnd"}));
  EXPECT_EQ(std::u16string(app.start_up_command_line.c_str()), u"\"My Pic.ptg\" \"-rm\"");
  EXPECT_EQ(app.running_at_start_up, 1);
  EXPECT_EQ(app.IsRunning(), 0);
  EXPECT_EQ(app.IsTickThreadAlive(), 0);
  EXPECT_EQ(app.GetShowState(), 5);
  EXPECT_EQ(app.GetMainThreadId(), plat::CurrentThreadId());
  EXPECT_GE(WorkerCount, 1);
  EXPECT_NE(app.GetTabletManager(), nullptr);  // no tablet interface is no failure
  EXPECT_TRUE(ReportedTexts().empty());
  plat::SetCommandLineArguments(0, nullptr);
}

TEST_F(AppRunTest, OnlyAFailingInitialiseEndsTheProcessWithItsCode) {
  {
    RecordingApp app;
    // When Initialise fails nothing else is called, not even OnRunEnd, and its code becomes the
    // result of WinMain.
    app.initialise_result = kResultCreateFailed;
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), kResultCreateFailed);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"Initialise"}));
    EXPECT_EQ(app.IsRunning(), 0);
  }
  {
    RecordingApp app;
    // A failing StartUp skips the tablet start, the loop and Shutdown but still reaches OnRunEnd.
    // WinMain answers success, so the code shows up only in the error report.
    app.start_up_result = kResultCreateFailed;
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), kResultSuccess);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"Initialise", "StartUp", "OnRunEnd"}));
  }
  const std::vector<std::u16string> reports = ReportedTexts();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], u"An error occurred on attempting to create an object.");
  EXPECT_EQ(reports[1], reports[0]);
}

TEST_F(AppRunTest, AFailingLoopIsReportedAndTheMainWindowDestroyed) {
  RecordingApp app;
  // StartUp must not quit here, or the loop would end before it had handled the tick.
  app.quit_in_start_up = false;
  app.app_tick_result = kResultBusy;
  app.SetTicksOn();
  CBackdrop* backdrop = new CBackdrop();
  ASSERT_EQ(app.CreateMainWindowSized(backdrop, 0, 100, 80, "Tintora", 1), kResultSuccess);
  app.SetTicksOn();  // window creation switched them off
  // The loop hands this tick to OnAppTick, whose kResultBusy makes the loop fail. Run still
  // returns success: the failure becomes one report, and the main window is destroyed along with
  // its backdrop.
  app_run_test::PostTick();
  plat::PostQuitMessage(0);  // left for the loop's last drain, which ends nothing more
  EXPECT_EQ(app.Run(nullptr, nullptr, vCString(), 1), kResultSuccess);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"Initialise", "StartUp", "CreateTabletManager", "RunMessageLoop",
                                                  "Shutdown", "OnRunEnd"}));
  EXPECT_EQ(GetMainWindow(), nullptr);
  EXPECT_TRUE(GetWindowList().count == 0);
  const std::vector<std::u16string> reports = ReportedTexts();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], u"An object couldn't be accessed because it was busy or in use already.");
}

// The base application saves nothing and does not quit by itself: the session
// end ends the run all the same, once, with the reason as the flag.
TEST_F(AppRunTest, ASessionEndHandsItsReasonToTheRestartStateAndEndsTheRun) {
  RecordingApp app;
  app.quit_in_start_up = false;
  CBackdrop* backdrop = new CBackdrop();
  ASSERT_EQ(app.CreateMainWindowSized(backdrop, 0, 100, 80, "Tintora", 1), kResultSuccess);
  ASSERT_TRUE(plat::PostThreadMessage(plat::kEndSessionMessage, 1, plat::kEndSessionLogoff | 1));
  EXPECT_EQ(app.Run(nullptr, nullptr, vCString(), 1), kResultSuccess);
  // The logoff bit 0x80000000 and the 1 arrive together as 0x80000001, which is negative as an
  // int32_t, hence the cast. The list with a single entry also shows that the state was written
  // once.
  EXPECT_EQ(app.restart_flags, std::vector<int32_t>{static_cast<int32_t>(0x80000001u)});
  EXPECT_NE(app.IsQuitting(), 0);
  EXPECT_EQ(GetMainWindow(), nullptr);
  EXPECT_TRUE(GetWindowList().count == 0);
  EXPECT_TRUE(ReportedTexts().empty());
}

TEST_F(AppRunTest, ASecondCopyEndsAtOnceWhenTheProgramUsesTheSingleInstanceLock) {
  // The lock's file, which outlives the lock on purpose, goes in a folder of
  // the test's own rather than the machine's runtime folder.
  const tintora_test::TempFolder folder("single-instance");
  tintora_test::ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", folder.root().c_str());
  const vCString name(u"run-test-single-instance");
  RecordingApp first;
  first.CreateSingleInstanceMutex(name);
  {
    RecordingApp second;
    second.CreateSingleInstanceMutex(name);
    // Being the second copy is no failure: Run returns success without calling a single step.
    EXPECT_EQ(second.Run(nullptr, nullptr, vCString(), 1), kResultSuccess);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(second.GetMainThreadId(), 0xFFFFFFFFu);  // the run never began
  }
  // The copy that was turned away takes nothing from the first, which still goes through all six
  // steps.
  EXPECT_EQ(first.Run(nullptr, nullptr, vCString(), 1), kResultSuccess);
  EXPECT_EQ(first.calls.size(), 6u);
}

}  // namespace
