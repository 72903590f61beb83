#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "app/cells/paint_mixing.h"
#include "app/cells/undo_temp_files.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/core/main_backdrop.h"
#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "framework/core/file_stream.h"
#include "app/layers/project_info.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/pen_input.h"
#include "platform/testing/scoped_environment.h"

namespace {

using core_test::Answer32;
using core_test::CoreFolderTest;
using core_test::FakeLink;
using core_test::RecordingBackbone;
using core_test::TestApp;

// Cleans first and splits second, so the cases below see both steps together. The parts are copied
// into standard strings because those compare, and print on failure, as a whole vector.
std::vector<std::u16string> Split(const char16_t* line) {
  vCArray<vCString> parts;
  SplitCommandLine(CleanCommandLine(vCString(line)), parts);
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < parts.count; ++i) out.emplace_back(parts.data[i].c_str());
  return out;
}

TEST(CommandLine, QuotesAndBlanksAreStrippedAndPathsSplit) {
  // One pass removes the leading blank, both quotes and the trailing line end, leaving the bare
  // switch.
  EXPECT_TRUE(CleanCommandLine(vCString(u" \"-rm\"\r\n")) == u"-rm");
  EXPECT_TRUE(CleanCommandLine(vCString(u"\"-RM\"")) == u"-RM");  // handed on as a path
  // Quotes, not blanks, separate the paths here: the blank inside the first pair stays part of its
  // name.
  EXPECT_EQ(Split(u"\"/a b/one.ptg\" \"/two.ptg\" \"/three.psd\""),
            (std::vector<std::u16string>{u"/a b/one.ptg", u"/two.ptg", u"/three.psd"}));
  // A quoted part that holds nothing but blanks is dropped, so it does not become an empty path
  // between its neighbours.
  EXPECT_EQ(Split(u"\"/one.ptg\" \"   \" \"/two.ptg\""), (std::vector<std::u16string>{u"/one.ptg", u"/two.ptg"}));
  // Without quotes the whole text is one path, blanks included; splitting at the blank would give
  // two names that do not exist.
  EXPECT_EQ(Split(u"/plain path.ptg"), (std::vector<std::u16string>{u"/plain path.ptg"}));
  EXPECT_TRUE(Split(u"  ").empty());
}

TEST(UpdateCheck, DaysRoundToNearestWithTiesToEven) {
  constexpr uint32_t kDay = 86400;
  constexpr uint32_t kHour = 3600;
  EXPECT_EQ(RoundedDaysBetween(1000, 1000 + 6 * kDay + 11 * kHour), 6);
  EXPECT_EQ(RoundedDaysBetween(1000, 1000 + 6 * kDay + 12 * kHour), 6);
  EXPECT_EQ(RoundedDaysBetween(1000, 1000 + 6 * kDay + 12 * kHour + 1), 7);
  EXPECT_EQ(RoundedDaysBetween(1000, 1000 + 7 * kDay + 12 * kHour), 8);
}

// Fixture for tests that call single steps of the application. It adds one language, EN, on top of
// the base folders, and each test still has to call LoadCoreResources itself before using the
// application.
class AppTest : public CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    MakeLanguages({"EN"});
  }
};

TEST_F(AppTest, TheUpdatePromptWaitsAWeekAndARestartPaintingComesFirst) {
  // Only the question's text has an entry here. The title and the button are passed on as ids,
  // which is why the checks below compare numbers for them and a string for the text.
  MakeStrings("Languages/EN/system.vsf", {{0xB2D0FF00, "TN3_StringFileLanguage", u"EN"},
                                          {0xB2D05FE8u, "RestartQuestion", u"Tintora closed early.@Open it@again?"}});
  // Read once before the loop, so the offsets in the cases and the time expected to be stored
  // afterwards share the same base.
  const uint32_t now = static_cast<uint32_t>(plat::CalendarSeconds());
  struct Case {
    int32_t restart;
    uint32_t last_check;
    bool prompted;
  };
  const Case cases[] = {
      {0, 0, true},                               // never checked
      {0, now - (6 * 86400 + 12 * 3600), false},  // 6.5 days round to 6
      {0, now - (6 * 86400 + 13 * 3600), true},   // 6.54 days round to 7
      {0, now + 100, true},                       // a last check in the future
      {1, 0, false},                              // the restart painting is offered instead
  };
  for (const Case& c : cases) {
    RecordingBackbone backbone;
    // A query carries the address of its result in param, and the answer goes back through that
    // address; the return value only tells whether the message was handled. Messages not named
    // here succeed without an answer.
    backbone.answer = [&](uint32_t message, int64_t param, int32_t) {
      if (message == kdw::kRestartPaintingExists) Answer32(param, c.restart);
      if (message == kdw::kAutoUpdateCheckOn) Answer32(param, 1);
      return kResultSuccess;
    };
    FakeLink link;
    link.last_check = c.last_check;
    // A value other than zero, so the check at the end of the loop shows that the start-up
    // settings really read the record.
    link.SetRecord(kdw::kRecordAdvancedPreference, 0.5f);
    TestApp app;
    ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
    app.UseLink(link);
    EXPECT_EQ(app.ApplyStartupSettings(), kResultSuccess);
    // Counts the command instead of testing for its presence, so a prompt sent twice does not pass
    // as the expected single one.
    const bool prompted = std::count(link.commands.begin(), link.commands.end(), kdw::kCommandPromptForAutoUpdate) == 1;
    EXPECT_EQ(prompted, c.prompted) << c.last_check;
    // Prompting also stores the current time as the last check. Without that the week would not
    // start over, and the next start would prompt again.
    if (prompted) {
      EXPECT_EQ(link.last_check, now);
    }
    // The restart painting is offered under the question its answer is
    // known by, its lines broken where the text marks them.
    ASSERT_EQ(link.questions.size(), static_cast<size_t>(c.restart));
    // The restart flag doubles as the number of questions expected, 0 or 1. The ids lie above the
    // signed 32-bit range, hence the casts to the type the question stores.
    if (c.restart != 0) {
      EXPECT_EQ(link.questions[0].title, static_cast<int32_t>(0xB2D05FE7u));
      EXPECT_EQ(link.questions[0].text, u"Tintora closed early.\nOpen it\nagain?");
      EXPECT_EQ(link.questions[0].first_button, static_cast<int32_t>(0xB2D05FE9u));
    }
    EXPECT_EQ(app.GetAdvancedPreference(), 0.5f);
  }
}

// Either reason is enough to write: the flag alone (1, 0) and unsaved work alone (0, 1) each give
// one save, while (0, 0) gives none. The application is quitting afterwards in all three cases,
// whether or not something was written.
TEST_F(AppTest, ASessionEndWritesTheRestartPaintingWhenAskedOrUnsaved) {
  struct Case {
    int32_t flag;
    int32_t unsaved;
    int32_t written;
  };
  const Case cases[] = {{1, 0, 1}, {0, 0, 0}, {0, 1, 1}};
  for (const Case& c : cases) {
    RecordingBackbone backbone;
    std::u16string saved_path;
    backbone.answer = [&](uint32_t message, int64_t param, int32_t) {
      if (message == kdw::kHasUnsavedChanges) Answer32(param, c.unsaved);
      if (message == kdw::kSavePainting) {
        // For a save, param is the address of the project description. The path is copied out
        // inside the callback, since the description need not outlive the message.
        const auto* info = reinterpret_cast<const CProjectInfo*>(static_cast<intptr_t>(param));
        saved_path = info->file.GetPath().c_str();
        EXPECT_TRUE(info->name == u"TNRestart");
      }
      return kResultSuccess;
    };
    TestApp app;
    ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
    EXPECT_EQ(app.WriteRestartState(c.flag), kResultSuccess);
    EXPECT_EQ(backbone.Count(kdw::kSavePainting), c.written);
    if (c.written != 0) {
      EXPECT_EQ(saved_path, Path("data/Vantrel Design/TintoraTest/TNRestart.ptg"));
    }
    EXPECT_NE(app.IsQuitting(), 0);
  }
}

// A signal on the desktop arrives as a queued session end without the
// close-for-restart bit: an unsaved painting is kept for the next start.
TEST_F(AppTest, AQueuedSessionEndKeepsAnUnsavedPaintingAndQuits) {
  // The queue is shared by the whole process. Emptying it first keeps messages of earlier tests
  // from being pumped in place of the session end, and emptying it again at the end leaves nothing
  // for later ones.
  plat::ResetMessageQueue();
  RecordingBackbone backbone;
  backbone.answer = [&](uint32_t message, int64_t param, int32_t) {
    if (message == kdw::kHasUnsavedChanges) Answer32(param, 1);
    return kResultSuccess;
  };
  TestApp app;
  ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
  ASSERT_TRUE(plat::PostThreadMessage(plat::kEndSessionMessage, 1, plat::kEndSessionLogoff));
  // A single pump is enough to take the queued message through the whole session end: the save and
  // the quit are both checked right after it.
  EXPECT_EQ(app.PumpMessage(), kResultSuccess);
  EXPECT_EQ(backbone.Count(kdw::kSavePainting), 1);
  EXPECT_NE(app.IsQuitting(), 0);
  plat::ResetMessageQueue();
}

// Two codes are compared: 7 has no caption and must leave everything untouched, 24 has one and
// opens a box. The box must belong to the main window, and ticks must be off while it is open.
TEST_F(AppTest, TheErrorDisplayNeedsItsCaptionAndLeavesTheTimersStopped) {
  TestApp app;
  ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
  auto* window = new CAppWindow();
  ASSERT_EQ(window->Create(10, 10, vCString(u"main"), 0), 1);
  SetMainWindow(window);
  // Sets timers 0 to 33, two more than the display stops, so the test can see where the stopping
  // ends.
  for (uint32_t id = 0; id < 34; ++id) plat::SetTimer(window->GetWindowHandle(), id, 100);
  app.SetTicksOn();
  // Starts at -1, which tells a box that never opened apart from one that opened with the ticks
  // off (0).
  int32_t ticks_during_box = -1;
  plat::HeadlessDialogs::SetMessageBoxOpenCallback(
      [&](const plat::MessageBoxRecord&) { ticks_during_box = app.AreTicksOn(); });

  // A missing caption is not an error to the caller: the call succeeds, but no box opens and all
  // 34 timers keep running.
  EXPECT_EQ(app.ShowErrorMessage(7, vCString(u"no caption for this")), kResultSuccess);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  EXPECT_EQ(plat::ActiveTimers(window->GetWindowHandle()).size(), 34u);

  EXPECT_EQ(app.ShowErrorMessage(24, vCString(u"the detail")), kResultSuccess);
  const auto boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"the detail");
  EXPECT_EQ(boxes[0].caption, u"Creation failed");
  EXPECT_EQ(boxes[0].owner, window->GetWindowHandle());
  // Ticks are off only while the box is open and on again after it, so their state has to be
  // caught in the callback. The timers differ: 0 to 31 stay stopped, and 32 and 33 survive.
  EXPECT_EQ(ticks_during_box, 0);
  EXPECT_EQ(app.AreTicksOn(), 1);
  EXPECT_EQ(plat::ActiveTimers(window->GetWindowHandle()), (std::vector<uint32_t>{32, 33}));
  // The callback refers to local variables of this test, so it must be removed before they go out
  // of scope.
  plat::HeadlessDialogs::SetMessageBoxOpenCallback(nullptr);
  window->Destroy();
}

// With nothing unsaved the close goes through at once. With unsaved work and a working prompt the
// window stays, since the prompt now has to decide. If the prompt itself fails, one error box
// appears and the program closes anyway, so a broken prompt cannot keep it open.
TEST_F(AppTest, ClosingWithUnsavedWorkAsksAndAFailedPromptStillCloses) {
  struct Case {
    int32_t unsaved;
    ResultCode prompt;
    ResultCode answer;
    bool shut_down;
    size_t boxes;
  };
  const Case cases[] = {
      {0, kResultSuccess, kResultHandled, true, 0},
      {1, kResultSuccess, kResultSuccess, false, 0},
      {1, kResultCreateFailed, kResultHandled, true, 1},
  };
  for (const Case& c : cases) {
    // Box records outlive a single case, and the count at the end of the loop must cover this case
    // alone.
    plat::HeadlessDialogs::Reset();
    RecordingBackbone backbone;
    backbone.answer = [&](uint32_t message, int64_t param, int32_t) {
      if (message == kdw::kAnyUnsavedChanges) Answer32(param, c.unsaved);
      return kResultSuccess;
    };
    FakeLink link;
    link.save_prompt_result = c.prompt;
    TestApp app;
    ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
    app.UseLink(link);
    EXPECT_EQ(app.OnCloseRequest(), c.answer);
    EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "shutdown"), c.shut_down ? 1 : 0);
    // The first two calls come from attaching the link, before the close request, so the shutdown
    // is counted over the list and not looked for at a fixed place.
    EXPECT_EQ(link.calls.front(), "create");
    EXPECT_EQ(link.calls[1], "settings");
    EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), c.boxes);
  }
}

// A stroke runs on the stack over the window and the interface: a close or
// a quit asked for while it holds the press waits until the press ends.
TEST_F(AppTest, ACloseOrQuitDuringAStrokeWaitsForThePressToEnd) {
  RecordingBackbone backbone;
  backbone.answer = [&](uint32_t message, int64_t param, int32_t) {
    if (message == kdw::kAnyUnsavedChanges) Answer32(param, 0);
    return kResultSuccess;
  };
  FakeLink link;
  TestApp app;
  ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
  app.UseLink(link);
  // Stands for a stroke in progress. Close, quit and tick all return success while it is set, but
  // none of them may shut down or even ask about unsaved work.
  app.press_held = 1;
  EXPECT_EQ(app.OnCloseRequest(), kResultSuccess);  // the window stays
  EXPECT_EQ(app.RequestQuit(), kResultSuccess);
  EXPECT_EQ(app.OnAppTick(), kResultSuccess);
  EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "shutdown"), 0);
  EXPECT_EQ(backbone.Count(kdw::kAnyUnsavedChanges), 0);
  EXPECT_EQ(app.IsQuitting(), 0);
  app.press_held = 0;
  // The first tick after the release carries out what was put off. Although both a close and a
  // quit were requested, the question about unsaved changes is asked once.
  EXPECT_EQ(app.OnAppTick(), kResultSuccess);
  EXPECT_EQ(backbone.Count(kdw::kAnyUnsavedChanges), 1);
  EXPECT_NE(app.IsQuitting(), 0);
}

TEST_F(AppTest, TemporaryNamesAreNewFilesInTheTemporaryFolder) {
  std::filesystem::create_directories(root_ / "tmp");
  const char* old = getenv("TMPDIR");
  // The value is copied because changing the variable may invalidate the pointer getenv returned.
  // After this the pointer is used only to tell an unset variable from an empty one when
  // restoring.
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", (root_ / "tmp").string().c_str(), 1);
  TestApp app;
  vCFRef first;
  ASSERT_EQ(app.MakeTempFileName(&first, vCString(u"TNTx")), kResultSuccess);
  const std::u16string text = first.GetPath().c_str();
  const std::u16string folder = Path("tmp/");
  ASSERT_EQ(text.compare(0, folder.size(), folder), 0);
  const std::string name(text.begin() + static_cast<std::ptrdiff_t>(folder.size()), text.end());
  EXPECT_TRUE(std::regex_match(name, std::regex("TNTx_[A-HJ-NP-Z2-9]{6}\\.tmp"))) << name;
  // Only a name is handed out; the file is not created. Creating it below takes the first name, so
  // the second call has to return another one that does not exist either.
  EXPECT_FALSE(first.Exists());
  Make("tmp/" + name, "taken");
  vCFRef second;
  ASSERT_EQ(app.MakeTempFileName(&second, vCString(u"TNTx")), kResultSuccess);
  EXPECT_FALSE(second.GetPath() == first.GetPath());
  EXPECT_FALSE(second.Exists());
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// ---- the whole start-up over the build's own resources ----

using core_test::DestroyMainWindow;
using core_test::StartUpTest;

// The link must be set before StartUp, which creates the manager through it and then makes the
// calls in the order checked here. The rest follows one default start, with no saved size or
// position, from the window through the backdrop to the first document.
TEST_F(StartUpTest, StartUpRunsInItsOrderAndOpensTheMainWindow) {
  FakeLink link;
  TestApp app;
  app.SetUIManagerLink(&link);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  EXPECT_TRUE(app.GetLanguageName() == u"EN");
  ASSERT_EQ(app.StartUp(vCString(u"")), kResultSuccess);
  EXPECT_EQ(link.calls, (std::vector<std::string>{"create", "delegate", "initialise", "panes"}));
  CWindowBase* window = GetMainWindow();
  ASSERT_NE(window, nullptr);
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(window->GetBackdrop());
  ASSERT_NE(backdrop, nullptr);
  // The title names the first painting.
  EXPECT_EQ(std::u16string(window->GetTitle().c_str()), u"Tintora - Untitled");
  EXPECT_TRUE(backdrop->GetTitle() == window->GetTitle());
  EXPECT_EQ(app.GetBackdrop(), nullptr);  // the window owns it
  EXPECT_EQ(GetGlobalBackbone(), static_cast<vCCmdTarget*>(app.GetBackbone()));
  EXPECT_EQ(GetGlobalUIManager(), app.GetUIManager());
  EXPECT_EQ(app.GetSplashWindow(), nullptr);
  EXPECT_NE(app.AreTicksOn(), 0);
  EXPECT_GE(app.GetLayerClipboardFormat(), plat::kFirstRegisteredClipboardFormat);
  EXPECT_EQ(plat::ClipboardFormatName(app.GetLayerClipboardFormat()), u"TN25LayerClipboardFormat");
  const MainWindowPlacement& placement = app.GetMainWindowPlacement();
  EXPECT_EQ(placement.rect.right - placement.rect.left, 1280);
  EXPECT_EQ(placement.rect.bottom - placement.rect.top, 1024);
  EXPECT_EQ(placement.option_word, 0x26u);
  // Without a usable position the window stands in the middle of the work
  // area (the headless 1920 by 1040), shown, its backdrop at its size.
  const plat::WindowRect client = plat::ClientRect(window->GetWindowHandle());
  // The centre comes from halving the room left over: (1920 - 1280) / 2 = 320 across and (1040 -
  // 1024) / 2 = 8 down.
  EXPECT_EQ(client.left, 320);
  EXPECT_EQ(client.top, 8);
  EXPECT_EQ(client.right - client.left, 1280);
  EXPECT_EQ(client.bottom - client.top, 1024);
  EXPECT_TRUE(plat::IsNativeWindowShown(window->GetWindowHandle()));
  EXPECT_EQ(backdrop->GetWidth(), 1280);
  EXPECT_EQ(backdrop->GetHeight(), 1024);
  // The automatic update check is on by default, but there is no update
  // service to offer yet. (Every new document's symmetry hides its controls
  // pane.)
  std::vector<uint32_t> commands;
  for (const uint32_t command : link.commands)
    if (command != kCommandSymmetryUIVisibility) commands.push_back(command);
  EXPECT_EQ(commands, (std::vector<uint32_t>{kdw::kCommandCanvasResetAll}));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  // The first painting: a blank canvas of the window's size less the caption
  // allowance, shown in the backdrop's painting area.
  CDocumentManager& documents = app.GetBackbone()->GetDocumentManager();
  ASSERT_EQ(documents.GetDocumentCount(), 1);
  CDocument* front = documents.GetFrontDocument();
  ASSERT_NE(front->canvas, nullptr);
  EXPECT_EQ(front->canvas->width, 1280);
  // The caption allowance is 30, so the height is 1024 - 30 = 994. The area itself keeps the full
  // 1024, and the canvas is centred in it: its top is 30 / 2 = 15 and its bottom 15 + 994 = 1009.
  EXPECT_EQ(front->canvas->height, 994);
  EXPECT_EQ(front->projectInfo.width, 1280);
  EXPECT_EQ(front->projectInfo.height, 994);
  EXPECT_EQ(front->canvas->viewRect, (Rect{0, 15, 1280, 1009}));
  CWidget* area = backdrop->FindById(5);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(front->canvas->viewWidget, GetCanvasViewHost()->GetMainViewWidget());
  EXPECT_EQ(area->GetWidth(), 1280);
  EXPECT_EQ(area->GetHeight(), 1024);
  // The area hands the canvas the left button's presses: its press begins
  // (at the mouse's pressure) as on its own view.
  CWidget* pressed = nullptr;
  // Cleared first, so that the 0.75 read afterwards can only come from the press. The point 640,
  // 500 lies inside the view rectangle.
  front->canvas->pressure = 0.0f;
  backdrop->DispatchLeftDown(&pressed, Point{640, 500});
  EXPECT_FLOAT_EQ(front->canvas->pressure, 0.75f);
  // The airbrush wheel reaches the backbone whole: it lies between 0 and 1.
  app.OnPenWheelChanged(0.375f);
  EXPECT_EQ(app.GetBackbone()->GetAirbrushWheel(), 0.375f);
  // The window goes while the application and the link, both local to the test, still exist.
  DestroyMainWindow();
}

// Runs that were killed or crashed left their undo and page files in the
// temporary folder: a start clears them, and keeps what a running program
// holds (here the test's own file).
TEST_F(StartUpTest, StartUpClearsTheLeftoversOfKilledRuns) {
  tintora_test::ScopedEnvironment environment;
  std::filesystem::create_directories(root_ / "tmp");
  environment.Set("TMPDIR", (root_ / "tmp").c_str());
  // The two names differ only in their ending. The clearing must match the whole name, or it would
  // also delete the second file, which is not one of the program's own.
  Make("tmp/TNU_ABCDEF.tmp", "left");
  Make("tmp/TNU_ABCDEF.tmp.keep", "theirs");
  ResetUndoTempNamingForTesting();
  // Made by this running process before the start, so it looks like a leftover by name but is
  // still in use.
  const vCString held = MakeTempFile(kUndoTempPrefix, TempFileFolder::kSystem);
  ASSERT_FALSE(held.IsEmpty());
  FakeLink link;
  TestApp app;
  app.SetUIManagerLink(&link);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  ASSERT_EQ(app.StartUp(vCString(u"")), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / "tmp" / "TNU_ABCDEF.tmp"));
  EXPECT_EQ(Content("tmp/TNU_ABCDEF.tmp.keep"), "theirs");
  EXPECT_TRUE(vCFRef(held).Exists());
  // The first painting's history is made after the clearing, and kept.
  CDocument* front = app.GetBackbone()->GetDocumentManager().GetFrontDocument();
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(vCFRef(front->undoManager.GetScratchFileName()).Exists());
  DestroyMainWindow();
  EXPECT_EQ(DeleteTempFile(held), kResultSuccess);
}

TEST_F(StartUpTest, TheSplashShowsTheTitleAndTheStatusLine) {
  {
    // The inner scope ends the application's life before the last check, so a message box raised
    // during its destruction would be noticed too.
    TestApp app;
    ASSERT_EQ(app.Initialise(), kResultSuccess);
    ASSERT_EQ(app.ShowSplash(), kResultSuccess);
    CWindowBase* splash = app.GetSplashWindow();
    ASSERT_NE(splash, nullptr);
    // In the middle of the work area (the headless 1920 by 1040).
    const plat::WindowRect client = plat::ClientRect(splash->GetWindowHandle());
    // Centred as (1920 - 480) / 2 = 720 and (1040 - 200) / 2 = 420.
    EXPECT_EQ(client.left, 720);
    EXPECT_EQ(client.top, 420);
    EXPECT_EQ(client.right - client.left, 480);
    EXPECT_EQ(client.bottom - client.top, 200);
    EXPECT_TRUE(plat::IsNativeWindowShown(splash->GetWindowHandle()));
    // Gives an empty string when the widget is missing or is not a text widget, so the cases that
    // expect visible text are the ones that prove the line exists.
    auto line = [&](int32_t id) {
      vCString text;
      if (auto* caption = dynamic_cast<CTxWidget*>(splash->GetBackdrop()->FindById(id))) caption->GetText(text);
      return std::u16string(text.c_str());
    };
    EXPECT_EQ(line(kdw::kSplashTitleLine), u" Tintora - version 2.0");
    struct Case {
      int32_t id;
      std::u16string shown;
    };
    const Case cases[] = {{static_cast<int32_t>(kdw::kMainWindowStatusText), u"Opening the main window..."},
                          {-1, u""},
                          {0x7FFFFFF0, u""}};  // a missing entry shows nothing
    // The order matters: the first case leaves text in the line, so the empty result for -1 shows
    // that old text is cleared and not merely left alone.
    for (const Case& c : cases) {
      EXPECT_EQ(app.ShowStringIdMessage(c.id), kResultSuccess);
      EXPECT_EQ(line(kdw::kSplashStatusLine), c.shown) << c.id;
    }
    EXPECT_EQ(app.CloseSplash(), kResultSuccess);
    EXPECT_EQ(app.GetSplashWindow(), nullptr);
    // With the splash closed there is no line to write to, and the message still succeeds.
    EXPECT_EQ(app.ShowStringIdMessage(static_cast<int32_t>(kdw::kMainWindowStatusText)), kResultSuccess);

    // A product name of one character gives no title.
    app.ApplyStringOverride(kdw::kProductNameText, vCString(), vCString(u"T"));
    plat::PostThreadMessage(kPrivateMessage, 0, 0);
    ASSERT_EQ(app.ShowSplash(), kResultSuccess);
    ASSERT_NE(app.GetSplashWindow(), nullptr);
    EXPECT_TRUE(app.GetSplashTitle().IsEmpty());
    EXPECT_EQ(app.CloseSplash(), kResultSuccess);
  }
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(StartUpTest, AfterStartUpTellsWhichPenInterfacesAreInUse) {
  FakeLink link;
  TestApp app;
  app.SetUIManagerLink(&link);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  ASSERT_EQ(app.StartUp(vCString(u"")), kResultSuccess);
  // Created after StartUp, so the notices it sees are those of the AfterStartUp calls below.
  core_test::RecordingBackbone backbone;
  // The flags come by address, read while the notice is handled.
  std::map<uint32_t, int32_t> flags;
  backbone.answer = [&](uint32_t message, int64_t param, int32_t) {
    if (param != 0) flags[message] = *reinterpret_cast<const int32_t*>(static_cast<intptr_t>(param));
    return kResultSuccess;
  };
  // -1 stands for a notice that never came, which keeps a missing announcement from passing as an
  // announced 0.
  auto announced = [&](uint32_t message) { return flags.count(message) != 0 ? flags[message] : -1; };
  // No pen device: the tablet's packets are not in use.
  plat::SetPenDeviceForTesting(nullptr);
  ASSERT_EQ(app.AfterStartUp(), kResultSuccess);
  ASSERT_NE(app.GetTabletManager(), nullptr);
  EXPECT_EQ(announced(kdw::kWintabInUse), 0);
  // Whether a stylus interface exists depends on the platform, so the expected value is taken from
  // the tablet manager itself.
  EXPECT_EQ(announced(kdw::kRealTimeStylusInUse), app.GetTabletManager()->Stylus() != nullptr ? 1 : 0);
  // A pen device: its packets are, and the stylus interface is not started.
  plat::PenDeviceCaps caps;
  caps.device_id = 7;
  caps.pressure_max = 1.0f;
  plat::SetPenDeviceForTesting(&caps);
  // The manager already exists from the first AfterStartUp, so its input is started again to pick
  // up the new device. The flags are then cleared, so values from the first round cannot satisfy
  // the second.
  ASSERT_EQ(app.GetTabletManager()->StartTabletInput(), kResultSuccess);
  flags.clear();
  ASSERT_EQ(app.AfterStartUp(), kResultSuccess);
  EXPECT_EQ(announced(kdw::kWintabInUse), 1);
  EXPECT_EQ(announced(kdw::kRealTimeStylusInUse), 0);
  plat::ResetPenInput();
  DestroyMainWindow();
}

// The records hold width and height, then left and top. The right edge is 150 + 900 = 1050 and the
// bottom 60 + 700 = 760. The option word is 0x20 here, against 0x26 in the start without saved
// values.
TEST_F(StartUpTest, ASavedSizeAndPositionPlaceTheMainWindowThere) {
  FakeLink link;
  const int32_t size[2] = {900, 700};
  const int32_t position[2] = {150, 60};
  link.SetRecord(kdw::kRecordWindowSize, size);
  link.SetRecord(kdw::kRecordWindowPosition, position);
  TestApp app;
  app.SetUIManagerLink(&link);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  ASSERT_EQ(app.StartUp(vCString(u"")), kResultSuccess);
  EXPECT_EQ(app.GetMainWindowPlacement().option_word, 0x20u);
  CWindowBase* window = GetMainWindow();
  ASSERT_NE(window, nullptr);
  const plat::WindowRect client = plat::ClientRect(window->GetWindowHandle());
  EXPECT_EQ(client.left, 150);
  EXPECT_EQ(client.top, 60);
  EXPECT_EQ(client.right, 1050);
  EXPECT_EQ(client.bottom, 760);
  EXPECT_TRUE(plat::GetWindowStyle(window->GetWindowHandle()).resizable) << "option 0x20: a resizable frame";
  DestroyMainWindow();
}

// Both paths arrive in the order given and are marked as coming from start-up. The files do not
// exist, which does not matter here because the link only records the names.
TEST_F(StartUpTest, CommandLineDocumentsGoToTheDropManager) {
  FakeLink link;
  TestApp app;
  app.SetUIManagerLink(&link);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  ASSERT_EQ(app.StartUp(vCString(u"\"/home/ann/a.ptg\" \"/home/ann/b.png\"")), kResultSuccess);
  EXPECT_EQ(link.dropped, (std::vector<std::u16string>{u"/home/ann/a.ptg", u"/home/ann/b.png"}));
  EXPECT_EQ(link.dropped_at_startup, 1);
  DestroyMainWindow();
}

// A painting of the size as the painting file, where the restart painting is kept.
void WriteRestartPainting(const std::filesystem::path& path, int32_t width, int32_t height) {
  std::filesystem::create_directories(path.parent_path());
  CCanvas canvas;
  CProjectInfo project(width, height, vCString(u"Kept"), vCString(), nullptr);
  ASSERT_EQ(canvas.SetUp(project), kResultSuccess);
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
  ASSERT_EQ(WritePainting(&canvas, &project, &file, kSaveScrap), kResultSuccess);
}

TEST_F(StartUpTest, RestartOpensTheRestartPaintingOnceUntitledAndUnsaved) {
  const std::filesystem::path user = root_ / "data/Vantrel Design/Tintora";
  WriteRestartPainting(user / "TNRestart.ptg", 300, 200);
  FakeLink link;
  TestApp app;
  app.SetUIManagerLink(&link);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  // The quotes are stripped before the switch is recognised, so this takes the restart path and
  // not the one for documents.
  ASSERT_EQ(app.StartUp(vCString(u"\"-rm\"")), kResultSuccess);
  // Opened once, not handed on as a file to open, and not offered again.
  EXPECT_TRUE(link.dropped.empty());
  EXPECT_EQ(std::count(link.commands.begin(), link.commands.end(), kdw::kCommandShowYesNoDialog), 0);
  CDocumentManager& documents = app.GetBackbone()->GetDocumentManager();
  ASSERT_EQ(documents.GetDocumentCount(), 1);
  const CProjectInfo& restored = documents.GetFrontDocument()->projectInfo;
  EXPECT_EQ(restored.width, 300);
  EXPECT_EQ(restored.height, 200);
  EXPECT_TRUE(restored.name == u"Untitled");
  // No file: a save asks for a name instead of writing into the hidden folder.
  EXPECT_TRUE(restored.file.GetPath().IsEmpty());
  // Marked as changed, so closing it asks for a save; the renamed file would otherwise be the only
  // copy.
  EXPECT_EQ(restored.modified, 1);
  // The file is renamed, not deleted. The next start finds no restart painting under the usual
  // name, while the content remains in the old one.
  EXPECT_FALSE(std::filesystem::exists(user / "TNRestart.ptg"));
  EXPECT_TRUE(std::filesystem::exists(user / "TNRestart_Old.ptg"));
  DestroyMainWindow();
}

TEST_F(StartUpTest, ASessionEndKeepsTheChangedPaintingBehindAnUnchangedOne) {
  const std::filesystem::path user = root_ / "data/Vantrel Design/Tintora";
  FakeLink link;
  TestApp app;
  app.SetUIManagerLink(&link);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  ASSERT_EQ(app.StartUp(vCString()), kResultSuccess);
  CDocumentManager& documents = app.GetBackbone()->GetDocumentManager();
  ASSERT_EQ(documents.NewDocument(), kResultSuccess);
  ASSERT_EQ(documents.GetDocumentCount(), 2);
  // Index 1 is the painting behind the front one. Only this one is changed and the flag passed
  // below is 0, so a check limited to the front painting would write nothing.
  CDocument* changed = documents.GetDocument(1);
  changed->projectInfo.modified = 1;
  documents.GetFrontDocument()->projectInfo.modified = 0;
  EXPECT_EQ(app.WriteRestartState(0), kResultSuccess);
  // The changed painting has been brought to the front, so the front document is the one to be
  // kept.
  EXPECT_EQ(documents.GetFrontDocument(), changed);
  EXPECT_TRUE(std::filesystem::exists(user / "TNRestart.ptg"));
  EXPECT_NE(app.IsQuitting(), 0);
  DestroyMainWindow();
}

TEST_F(StartUpTest, AFailedMainWindowDeletesTheUIManagerOnce) {
  // Lives outside the inner scope so that it outlives the application. The count is read once
  // after the failure and again after the application's destructor, which must not delete the
  // manager a second time.
  FakeLink link;
  {
    TestApp app;
    app.SetUIManagerLink(&link);
    ASSERT_EQ(app.Initialise(), kResultSuccess);
    plat::SetWindowCreationFailsForTesting(true);
    EXPECT_EQ(app.StartUp(vCString(u"")), kResultGenericFailure);
    // Both the application's pointer and the global one are cleared, so nothing can reach the
    // deleted manager.
    EXPECT_EQ(app.GetUIManager(), nullptr);
    EXPECT_EQ(GetGlobalUIManager(), nullptr);
    EXPECT_EQ(link.destroyed, 1);
    const auto boxes = plat::HeadlessDialogs::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Error creating a new Tintora window.");
  }
  EXPECT_EQ(link.destroyed, 1);
}

TEST_F(StartUpTest, WithoutAUIManagerStartUpStops) {
  FakeLink link;
  link.fail_create = true;
  TestApp app;
  app.SetUIManagerLink(&link);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  EXPECT_EQ(app.StartUp(vCString(u"")), kResultCreateFailed);
  // The end of the run reports the same code as the failed start, so the failure is not lost when
  // the program exits.
  EXPECT_EQ(app.OnRunEnd(), kResultCreateFailed);
  EXPECT_EQ(GetMainWindow(), nullptr);
}

}  // namespace

// The model is set up as the program starts; no test here calls the set-up,
// so this sees the state every run of the program begins with.
TEST(ProgramStart, ThePaintMixingModelIsSetUpBeforeAnythingRuns) {
  const CPixel palette[9] = {0xFF807010u, 0xFF00F0A0u, 0xFFB010A0u, 0xFF2020C0u, 0xFFC02020u,
                             0xFF00F000u, 0xFF606060u, 0xFF608050u, 0xFF00F020u};
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(PigmentColours[i], palette[i]) << i;
  EXPECT_EQ(PigmentMixing, 0);
  // Red mixes through the first, seventh and third colours; blue through the
  // third, ninth and second.
  const struct {
    // The mix columns are indices into the palette counted from 0, so for blue 2, 8, 1 pick
    // 0xFFB010A0, 0xFF00F020 and 0xFF00F0A0. The record column is the row's place in
    // PigmentRecords.
    int32_t record;
    int32_t mix2, mix3, mix4;
    CPixel pure;
  } rows[] = {{0, 0, 6, 2, 0xFFFF0000u}, {4, 2, 8, 1, 0xFF0000FFu}};
  for (const auto& row : rows) {
    const PigmentRecord& record = PigmentRecords[row.record];
    const Vec3 expected[4] = {ColourToVec3(palette[row.mix2]), ColourToVec3(palette[row.mix3]),
                              ColourToVec3(palette[row.mix4]), ColourToVec3(row.pure)};
    const Vec3 got[4] = {record.mix2, record.mix3, record.mix4, record.pure};
    for (int32_t k = 0; k < 4; ++k) {
      // Compared exactly, without a tolerance: the records must hold just what ColourToVec3 gives
      // for these colours. In the failure text the second number is the place in the order mix2,
      // mix3, mix4, pure.
      EXPECT_EQ(got[k].x, expected[k].x) << row.record << "," << k;
      EXPECT_EQ(got[k].y, expected[k].y) << row.record << "," << k;
      EXPECT_EQ(got[k].z, expected[k].z) << row.record << "," << k;
    }
  }
}
