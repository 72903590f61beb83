/*
 * Checks where the main window is placed and what its creation passes to the backbone and the
 * link. The first test feeds saved geometry straight to the placement function. The others run the
 * whole start-up with a fake link and a recording backbone: monitors set, application initialised,
 * link given, then the window created on the backdrop. A lambda in the backbone catches the
 * messages sent on the way, and the checks read what it stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/app_core_test_support.h"
#include "app/core/main_backdrop.h"
#include "framework/ui/window_base.h"
#include "app/layers/project_info.h"
#include "framework/core/folder_ref.h"
#include "platform/windows.h"

namespace {

// Monitors given as work areas; a point on none gives the empty area.
struct Monitors : MonitorLayout {
  std::vector<Rect> areas;
  Rect WorkAreaAt(Point point) const override {
    for (const Rect& area : areas) {
      // Right and bottom edges are exclusive: with an area from 0 to 1600, x = 1599 lies on the
      // monitor and x = 1600 does not.
      if (point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom) return area;
    }
    return Rect{};
  }
  // Needs at least one area, so the tests fill the list before they hand the layout on.
  Rect PrimaryWorkArea() const override { return areas.front(); }
  // This 18 shows up in the expected tops below: 0 + 18 on a first start, and 40 + 18 = 58 for a
  // window saved above its work area.
  int32_t CaptionButtonHeight() const override { return 18; }
};

TEST(MainWindowFit, SavedGeometryIsCheckedAndFittedToItsMonitor) {
  struct Case {
    const char* what;
    Rect area;
    int32_t width, height, left, top, read, maximised;
    Rect expected;
    uint32_t option;
  };
  // A first start gets 1280 by 1024, or about nine tenths of a small work area: 1152 by 922 of
  // 1280 by 1024. In the option word, 0x06 joins 0x20 where no saved position is usable, and 0x01
  // where the window is maximised, whose saved rectangle is still kept.
  const Case cases[] = {
      {"first start, large work area", {0, 0, 1600, 1200}, -1, -1, -1, -1, 0, 0, {0, 18, 1280, 1042}, 0x26},
      {"first start, small work area", {0, 0, 1280, 1024}, -1, -1, -1, -1, 0, 0, {0, 18, 1152, 940}, 0x26},
      {"a saved size too narrow", {0, 0, 1600, 1200}, 50, 2000, 10, 10, 1, 0, {10, 10, 1290, 1034}, 0x20},
      {"a saved size too large", {0, 0, 1600, 1200}, 20000, 200, -4200, 0, 1, 0, {0, 0, 1600, 300}, 0x20},
      {"a monitor no longer there", {0, 0, 1600, 1200}, 800, 600, 5000, 5000, 1, 0, {0, 0, 1024, 768}, 0x26},
      {"above the work area", {0, 40, 1600, 1200}, 800, 600, 100, 0, 1, 0, {100, 58, 900, 658}, 0x20},
      {"maximised", {0, 0, 1600, 1200}, 800, 600, 100, 100, 1, 1, {100, 100, 900, 700}, 0x21},
  };
  for (const Case& c : cases) {
    // The single area is also the primary one, so a point at 5000, 5000 finds no monitor while the
    // primary work area still exists.
    Monitors monitors;
    monitors.areas = {c.area};
    const MainWindowPlacement p =
        ComputeMainWindowPlacement(monitors, c.width, c.height, c.left, c.top, c.read, c.maximised);
    EXPECT_EQ(p.rect.left, c.expected.left) << c.what;
    EXPECT_EQ(p.rect.top, c.expected.top) << c.what;
    EXPECT_EQ(p.rect.right, c.expected.right) << c.what;
    EXPECT_EQ(p.rect.bottom, c.expected.bottom) << c.what;
    EXPECT_EQ(p.option_word, c.option) << c.what;
  }
}

class FirstPaintingTest : public core_test::CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    plat::SetProgramFolderForTesting(tintora_test::ProgramPath(std::string(TINTORA_PROGRAM_DIR) + "/").c_str());
  }
};

TEST_F(FirstPaintingTest, ThePaintingTakesTheWindowLessTheDockedTrays) {
  Monitors monitors;
  monitors.areas = {{0, 0, 1600, 1200}};
  core_test::RecordingBackbone backbone;
  int32_t width = 0;
  int32_t height = 0;
  backbone.answer = [&](uint32_t message, int64_t param, int32_t) {
    if (message == kdw::kCreateFirstDocument) {
      // The record travels as an integer parameter. Its size is copied out during the call, so the
      // checks below need nothing from the sender's record.
      const auto* info = reinterpret_cast<const CProjectInfo*>(static_cast<intptr_t>(param));
      width = info->width;
      height = info->height;
    }
    return kResultSuccess;
  };
  core_test::FakeLink link;
  link.layout_mode = 0x74726179u;  // 'tray'
  link.docked_left = 1;
  link.docked_right = 2;
  core_test::TestApp app;
  // Set before the window is created, so that the placement comes from the 1600 by 1200 area and
  // gives the first-start size of 1280 by 1024.
  app.SetMonitorLayout(&monitors);
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  app.UseLink(link);
  CKDWBackdrop* backdrop = core_test::MainBackdropFromResources(app);
  ASSERT_NE(backdrop, nullptr);
  ASSERT_EQ(app.CreateMainWindow(backdrop), kResultSuccess);
  // The painting is 470 narrower and 30 lower than the 1280 by 1024 window checked below.
  EXPECT_EQ(width, 810);
  EXPECT_EQ(height, 994);
  EXPECT_EQ(link.restore_width, 1280);
  EXPECT_EQ(link.restore_height, 1024);
  // Destroyed here, while the application, link and monitors it was created with are still alive.
  if (CWindowBase* window = GetMainWindow()) window->Destroy();
}

// What the last run left for the backbone goes to it, and the window comes up
// shown and active, with Alt+key presses reaching its key handling.
TEST_F(FirstPaintingTest, TheMainWindowComesUpActiveWithTheSystemKeysAndTheBackboneGetsItsFolder) {
  Monitors monitors;
  monitors.areas = {{0, 0, 1600, 1200}};
  core_test::RecordingBackbone backbone;
  std::vector<std::u16string> folders;
  backbone.answer = [&](uint32_t message, int64_t param, int32_t set) {
    if (message == kdw::kSetWorkingFolder && set == 1) {
      folders.emplace_back(reinterpret_cast<const vCFolderRef*>(static_cast<intptr_t>(param))->GetPath().c_str());
    }
    return kResultSuccess;
  };
  // One round with a kept folder and one with an empty record. Link and application are new each
  // time but the backbone is shared, hence the clearing of the folders.
  for (const std::u16string& kept : {std::u16string(u"\\home\\ann\\Scratch\\"), std::u16string()}) {
    folders.clear();
    core_test::FakeLink link;
    link.text_records = {{kdw::kRecordWorkingFolder, kept}};
    core_test::TestApp app;
    app.SetMonitorLayout(&monitors);
    ASSERT_EQ(app.Initialise(), kResultSuccess);
    app.UseLink(link);
    ASSERT_EQ(app.CreateMainWindow(core_test::MainBackdropFromResources(app)), kResultSuccess);
    if (kept.empty()) {
      EXPECT_TRUE(folders.empty()) << "an empty record names no folder";
    } else {
      EXPECT_EQ(folders, std::vector<std::u16string>{kept});
    }
    CWindowBase* window = GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSystemKeys(), 1);
    EXPECT_EQ(app.GetShowState(), 5);
    EXPECT_TRUE(plat::IsNativeWindowShown(window->GetWindowHandle()));
    EXPECT_EQ(plat::ActiveNativeWindow(), window->GetWindowHandle());

    // The program's own cursor type is the cursor manager's to set.
    app.SetSystemCursorType(kCursorCustom);
    // The count covers all calls since the link was made, so a cursor call during window creation
    // would fail this check too.
    EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "cursor"), 1);
    window->Destroy();
  }
}

}  // namespace
