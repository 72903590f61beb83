/*
 * Tests the services of a CApp object: loading resource files for a UI scale, finding resources,
 * running work items, reading settings, making the main window and asking a yes/no question. The
 * fixture points the program folder at a temporary folder, so Initialise finds just the files a
 * test has made there. Failures are provoked through platform hooks, and the error reports are
 * read back from the headless dialogs. Several tests turn on who owns a backdrop: its window once
 * creation has succeeded, the caller after a failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "framework/core/job_group.h"
#include "framework/core/resource_pool.h"
#include "framework/ui/app_run_test_support.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/program_folder.h"
#include "platform/settings_store.h"
#include "platform/testing/temp_folder.h"

namespace {

using app_run_test::ReportedTexts;

class AppObjectTest : public tintora_test::TempFolderTest {
 protected:
  // The base class goes first because Path names a place in its folder. TearDown calls the base
  // class last, after the program folder no longer points there.
  void SetUp() override {
    TempFolderTest::SetUp();
    plat::HeadlessDialogs::Reset();
    plat::SetProgramFolderForTesting(Path("").c_str());
  }
  void TearDown() override {
    plat::SetProgramFolderForTesting(nullptr);
    // Cleared here as well as in the test that sets it, so that window creation cannot stay broken
    // for the next test.
    plat::SetWindowCreationFailsForTesting(false);
    plat::HeadlessDialogs::Reset();
    TempFolderTest::TearDown();
  }
};

TEST_F(AppObjectTest, TheImageFileOfTheScaleIsUsedElseTheOneOfScaleOne) {
  {
    CApp app;  // no resource files at all: nothing to load, no failure
    EXPECT_EQ(app.Initialise(), kResultSuccess);
    EXPECT_FALSE(app.GetImageListFile().IsOpen());
  }
  Make("Resources/system.vrf", "");
  Make("Resources/images_x1.5.vimf", "");
  {
    CApp app;
    app.SetUIScale(1.5f);
    EXPECT_EQ(app.Initialise(), kResultSuccess);
    EXPECT_EQ(app.GetUIScaleInUse(), 1.5f);
    EXPECT_TRUE(app.GetImageListFile().IsOpen());
    EXPECT_TRUE(app.GetThemeResourceFile().IsOpen());  // the system file again
  }
  {
    CApp app;
    app.SetUIScale(2.0f);
    // Unlike the empty folder above, this one has resource files but no image file for scale 2 or
    // scale 1. The 1.5 file is not taken as a substitute, and the failure is reported once.
    EXPECT_EQ(app.Initialise(), kResultFileReadWriteError);
    const std::vector<std::u16string> reports = ReportedTexts();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              u"An error occurred on attempting to read/write data from/to a file stream.\n"
              u"Failed to locate image file for UI Scale: 2");
  }
  Make("Resources/images_x1.vimf", "");
  {
    CApp app;
    app.SetUIScale(2.0f);
    EXPECT_EQ(app.Initialise(), kResultSuccess);
    // Falling back to the file of scale 1 changes the scale asked for as well: both getters answer
    // 1.0, not 2.0.
    EXPECT_EQ(app.GetUIScale(), 1.0f);
    EXPECT_EQ(app.GetUIScaleInUse(), 1.0f);
    EXPECT_TRUE(app.GetImageListFile().IsOpen());
  }
}

TEST_F(AppObjectTest, AllPoolsSearchSkipsTheFontPool) {
  CApp app;
  auto* font = new vCResourceObject();
  font->SetResourceId(77);
  auto* image = new vCResourceObject();
  image->SetResourceId(78);
  ASSERT_EQ(AddToResourcePool(kResourcePoolFonts, font), kResultSuccess);
  ASSERT_EQ(AddToResourcePool(kResourcePoolImages, image), kResultSuccess);
  // 77 sits in the font pool, so a caller has to name that pool to find it. Finding 78 below shows
  // that the search over all pools does work.
  EXPECT_EQ(FindResourceById(kAllResourcePools, 77), nullptr);
  EXPECT_EQ(FindResourceById(kResourcePoolFonts, 77), font);
  EXPECT_EQ(FindResourceById(kAllResourcePools, 78), image);
}

TEST_F(AppObjectTest, WorkItemsRunInlineWithoutMultithreadingAndOnThePoolWithIt) {
  CApp app;
  // Static so that the lambdas can use it without a capture, which would stop them converting to
  // plain function pointers. A static keeps its value when the test is repeated, hence the reset
  // to 0.
  static std::atomic<int> total{0};
  total = 0;
  auto add = [](void* value, void* data) -> ResultCode {
    total += *static_cast<int*>(value) + *static_cast<int*>(data);
    return kResultSuccess;
  };
  auto add_one = [](void* value) -> ResultCode {
    total += *static_cast<int*>(value);
    return kResultSuccess;
  };
  int two = 2;
  int five = 5;
  // The switch is global to the process, so its value is kept here and put back at the end.
  const int32_t saved = MultithreadingEnabled;
  MultithreadingEnabled = 0;
  EXPECT_EQ(app.QueueWorkItem(add, &two, &five), kResultSuccess);
  EXPECT_EQ(total.load(), 7);  // ran before the call returned
  EXPECT_EQ(app.QueueWorkItem(add_one, &five), kResultSuccess);
  EXPECT_EQ(total.load(), 12);
  MultithreadingEnabled = 1;
  EXPECT_EQ(app.QueueWorkItem(add, &two, &two), kResultSuccess);
  EXPECT_EQ(app.QueueWorkItem(add_one, &two), kResultSuccess);
  // The pool adds 2 + 2 and 2 to the 12 from before, in whichever order, which makes 18. The items
  // read two through a pointer to this frame, so the test waits for them before it returns; the
  // limit on the loop turns a lost item into a failure instead of a hang.
  for (int i = 0; i < 10000000 && total.load() != 18; ++i) std::this_thread::yield();
  EXPECT_EQ(total.load(), 18);
  MultithreadingEnabled = saved;
}

// The upper bits of an id matter for some languages and not for others: 0x0409 and 0x0809 both
// give 0, while 0x040A gives 4 and 0x080A gives 14. An id that has no index, zero included, gives
// -1.
TEST_F(AppObjectTest, LanguageIndexTable) {
  const struct {
    uint16_t id;
    int32_t index;
  } kCases[] = {
      {0x0409, 0}, {0x0809, 0},  {0x040C, 1}, {0x0407, 2},  {0x0410, 3},  {0x040A, 4},  {0x0C0A, 14},
      {0x080A, 14}, {0x0413, 5}, {0x0419, 6}, {0x0404, 8},  {0x0C04, 8},  {0x1404, 8},  {0x0804, 7},
      {0x1004, 7}, {0x0411, 9},  {0x0408, 10}, {0x041F, 11}, {0x0416, 13}, {0x0816, 12}, {0x0412, 15},
      {0x041D, -1}, {0x0000, -1},
  };
  for (const auto& c : kCases) EXPECT_EQ(LanguageIndexFromId(c.id), c.index) << std::hex << c.id;
  setenv("LC_ALL", "pt_BR.UTF-8", 1);
  CApp app;
  // The locale pt_BR leads to 13, the index of 0x0416 in the table, and not to the 12 of 0x0816.
  EXPECT_EQ(app.GetLanguageIndex(), 13);
  unsetenv("LC_ALL");
}

TEST_F(AppObjectTest, SettingsValuesGoThroughTheStoreAndFailWithEleven) {
  const std::u16string user = Path("user.dat");
  const std::u16string machine = Path("machine.dat");
  plat::SetSettingsFilesForTesting(user.c_str(), machine.c_str());
  CApp app;
  const vCString key(u"Software\\Vantrel Design\\Tintora");
  EXPECT_EQ(app.WriteUserString(key, vCString(u"Last"), vCString(u"a.ptg")), kResultSuccess);
  EXPECT_EQ(app.WriteUserNumber(key, vCString(u"Runs"), 3), kResultSuccess);
  vCString text(u"unchanged");
  uint32_t number = 0;
  EXPECT_EQ(app.ReadUserString(key, vCString(u"Last"), text), kResultSuccess);
  EXPECT_EQ(std::u16string(text.c_str()), u"a.ptg");
  EXPECT_EQ(app.ReadUserNumber(key, vCString(u"Runs"), number), kResultSuccess);
  EXPECT_EQ(number, 3u);
  // Last holds text, so reading it as a number fails with the same code as reading it from the
  // machine store, where it was never written. The failed read leaves text alone: it still holds
  // a.ptg from the read above.
  EXPECT_EQ(app.ReadUserNumber(key, vCString(u"Last"), number), kResultPreferenceError);
  EXPECT_EQ(app.ReadMachineString(key, vCString(u"Last"), text), kResultPreferenceError);
  EXPECT_EQ(app.WriteMachineNumber(key, vCString(u"Runs"), 1), kResultPreferenceError);
  EXPECT_EQ(std::u16string(text.c_str()), u"a.ptg");
  plat::SetSettingsFilesForTesting(nullptr, nullptr);
}

TEST_F(AppObjectTest, TheTabletStartSetsTheWorkerCountOnce) {
  CApp app;
  // Zeroed so that the count seen below must come from the call. The result is at least 1,
  // whatever the processor count.
  WorkerCount = 0;
  EXPECT_EQ(app.CreateTabletManager(), kResultSuccess);  // no tablet interface is no failure
  EXPECT_EQ(WorkerCount, std::max(1, app.GetProcessorCount()));
  TabletManager* manager = app.GetTabletManager();
  ASSERT_NE(manager, nullptr);
  // A second call keeps the first manager, so a pointer taken from GetTabletManager stays good
  // across it.
  EXPECT_EQ(app.CreateTabletManager(), kResultSuccess);
  EXPECT_EQ(app.GetTabletManager(), manager);
}

// A main window that remembers the size it was made with.
class SizedWindow : public CAppWindow {
 public:
  // Static because the application makes the window itself, and the sizes can then be read without
  // a pointer to it. The starting -1 would show that Create had not run.
  static int32_t width;
  static int32_t height;
  int32_t Create(int32_t w, int32_t h, vCString title, int32_t icon) override {
    width = w;
    height = h;
    return CAppWindow::Create(w, h, title, icon);
  }
};
int32_t SizedWindow::width = -1;
int32_t SizedWindow::height = -1;

class SizedApp : public CApp {
 public:
  // CApp gets its main window object from this method, so overriding it is enough to put a
  // SizedWindow in its place.
  CAppWindow* CreateWindowObject() override { return new SizedWindow(); }
};

TEST_F(AppObjectTest, AMainWindowOfSizeZeroTakesTheBackdropsSize) {
  SizedApp app;
  CBackdrop* backdrop = new CBackdrop();
  backdrop->GetLayoutSpec().width_value = 640.0f;
  backdrop->GetLayoutSpec().height_value = 479.5f;  // halves to even
  backdrop->SetName(vCString(u"Main"));
  ASSERT_EQ(app.CreateMainWindowSized(backdrop, 0, 0, 0, nullptr, 0), kResultSuccess);
  EXPECT_EQ(SizedWindow::width, 640);
  EXPECT_EQ(SizedWindow::height, 480);
  CWindowBase* window = GetMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetBackdrop(), backdrop);
  EXPECT_EQ(window->IsWholeMonitor(), 1);
  EXPECT_EQ(window->IsShown(), 1);
  EXPECT_EQ(backdrop->IsReady(), 1);
  EXPECT_EQ(app.AreTicksOn(), 0);  // window creation switches them off
  window->Destroy();  // deletes the backdrop with it
  EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST_F(AppObjectTest, OnEveryFailedMainWindowCreationTheBackdropIsTheCallersAgain) {
  CApp app;
  EXPECT_EQ(app.CreateMainWindowSized(nullptr, 0, 10, 10, nullptr, 1), kResultBadParameter);

  plat::SetWindowCreationFailsForTesting(true);
  CBackdrop* backdrop = new CBackdrop();
  // The failure leaves the backdrop whole and unowned, which is why the same object can go into
  // the second call below. The empty window list shows that no half-made window stays behind.
  EXPECT_EQ(app.CreateMainWindowSized(backdrop, 0, 10, 10, "Tintora", 1), kResultGenericFailure);
  EXPECT_EQ(GetMainWindow(), nullptr);
  EXPECT_EQ(GetWindowList().count, 0);
  EXPECT_EQ(app.CreateMainWindowPlaced(backdrop, 0, 0, 0, 0, 0, 0, "Tintora", 1), kResultGenericFailure);
  plat::SetWindowCreationFailsForTesting(false);
  delete backdrop;  // still ours: deleting it here is the only delete
}

// The backdrop's own step on being attached runs once the system window
// exists, before the window shows; its failure fails the creation.
class AttachingBackdrop : public CBackdrop {
 public:
  // Notes whether the window was already showing at this moment, then gives the answer the test
  // has chosen.
  ResultCode OnAttachedToWindow() override {
    ++attached;
    shown_when_attached = GetWindow() != nullptr && GetWindow()->IsShown() != 0;
    return answer;
  }
  ResultCode answer = kResultSuccess;
  int32_t attached = 0;
  // Starts as true, so a false seen by the test proves that OnAttachedToWindow ran and found the
  // window hidden.
  bool shown_when_attached = true;
};

TEST_F(AppObjectTest, TheBackdropHearsOfItsWindowBeforeTheWindowShows) {
  CApp app;
  auto* refusing = new AttachingBackdrop();
  refusing->answer = 22;
  // The backdrop's own code comes back unchanged: 22 in, 22 out.
  EXPECT_EQ(app.CreateMainWindowSized(refusing, 0, 10, 10, "Tintora", 1), 22);
  EXPECT_EQ(refusing->attached, 1);
  EXPECT_EQ(refusing->IsReady(), 0);
  // After this kind of failure the main window still exists, hidden and without a backdrop. The
  // test therefore destroys the window and deletes the backdrop separately.
  ASSERT_NE(GetMainWindow(), nullptr);
  EXPECT_EQ(GetMainWindow()->GetBackdrop(), nullptr) << "detached: the caller's again";
  EXPECT_EQ(GetMainWindow()->IsShown(), 0);
  GetMainWindow()->Destroy();
  delete refusing;

  auto* backdrop = new AttachingBackdrop();
  ASSERT_EQ(app.CreateMainWindowPlaced(backdrop, 0, kPlaceCentreX | kPlaceCentreY, 40, 30, 0, 0, "Tintora", 1),
            kResultSuccess);
  EXPECT_EQ(backdrop->attached, 1);
  EXPECT_FALSE(backdrop->shown_when_attached);
  EXPECT_EQ(backdrop->IsReady(), 1);
  EXPECT_EQ(GetMainWindow()->IsShown(), 1);
  // No delete follows: a backdrop that was accepted goes with its window.
  GetMainWindow()->Destroy();
}

}  // namespace

namespace {

TEST_F(AppObjectTest, AskYesNoIsTrueOnlyForYesAndShowsTheCursorMeanwhile) {
  CApp app;
  app.HideSystemCursor();
  // Stays -1 if the callback never runs, which sets that case apart from a hidden cursor.
  int32_t visible_during = -1;
  plat::HeadlessDialogs::SetMessageBoxOpenCallback(
      [&](const plat::MessageBoxRecord& box) {
        visible_during = app.IsSystemCursorVisible();
        EXPECT_EQ(box.buttons, plat::MessageBoxButtons::kYesNo);
      });
  // The answers are queued before the questions and used in that order: the first AskYesNo gets
  // Yes, the second No.
  plat::HeadlessDialogs::QueueMessageBoxAnswer(plat::kMessageBoxAnswerYes);
  plat::HeadlessDialogs::QueueMessageBoxAnswer(plat::kMessageBoxAnswerNo);
  EXPECT_EQ(AskYesNo(vCString(u"Save?"), vCString(u"Tintora")), 1);
  EXPECT_EQ(visible_during, 1);
  // The cursor was hidden before the question, so it has to be hidden again after it.
  EXPECT_EQ(app.IsSystemCursorVisible(), 0);
  EXPECT_EQ(AskYesNo(vCString(u"Save?"), vCString(u"Tintora")), 0);
}

}  // namespace
