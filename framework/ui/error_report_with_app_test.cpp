#include "framework/core/error_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/app_base.h"
#include "framework/ui/window_base.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/windows.h"

namespace {

// An application whose main window's backdrop draws a custom cursor: shown only
// while the system cursor is hidden, as the real one is.
class FakeApp : public CAppBase {
 public:
  void HideCustomCursor() override { custom_cursor_ = 0; }
  void ShowCustomCursor() override {
    if (IsSystemCursorVisible() != 0) HideSystemCursor();
    custom_cursor_ = 1;
  }
  int32_t IsCustomCursorShown() override { return custom_cursor_ != 0 && IsSystemCursorVisible() == 0 ? 1 : 0; }

 private:
  int32_t custom_cursor_ = 0;
};

struct CursorState {
  int32_t system_visible;
  int32_t custom_shown;
  int32_t display_count;
  int32_t busy;
  bool operator==(const CursorState&) const = default;
};

CursorState StateOf(FakeApp& app) {
  return {app.IsSystemCursorVisible(), app.IsCustomCursorShown(), plat::CursorDisplayCount(), app.IsBusy()};
}

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetCursorState();
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    SetMainWindow(nullptr);
    plat::HeadlessDialogs::Reset();
  }

  static std::vector<plat::MessageBoxRecord> Boxes() { return plat::HeadlessDialogs::MessageBoxes(); }
};

TEST_F(ErrorReportTest, MessageOfEachCode) {
  FakeApp app;
  struct Case {
    ResultCode code;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, u"Success!"},
      {1, u"Generic Failure."},
      {2, u"Handled result."},
      {3, u"Operation completed successfully"},
      {26, u"Whatever you did, it was in really bad taste,\nwe implore you to reconsider."},
      {31,
       u"An action that required a valid key to be found failed due to no key of that value being present in "
       u"the dictionary."},
      {-1, u"Generic Failure."},
      {32, u"Generic Failure."},
      {40, u"Generic Failure."},
      {INT32_MIN, u"Generic Failure."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    plat::HeadlessDialogs::Reset();
    ReportErrorCode(c.code);
    const std::vector<plat::MessageBoxRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, u"Error.");
    EXPECT_EQ(boxes[0].buttons, plat::MessageBoxButtons::kOk);
  }
}

TEST_F(ErrorReportTest, DetailFollowsAfterExactlyOneLineFeed) {
  ReportError(16, vCString(u"Tintora failed to load in the Version resource file."));
  ReportError(9, vCString());
  ReportError(26, vCString(u"layer 3"));
  const std::vector<plat::MessageBoxRecord> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text,
            u"An error occurred on attempting to read/write data from/to a file stream.\n"
            u"Tintora failed to load in the Version resource file.");
  EXPECT_EQ(boxes[1].text, u"A file could not be located.");
  EXPECT_EQ(boxes[2].text,
            u"Whatever you did, it was in really bad taste,\nwe implore you to reconsider.\nlayer 3");
  // No application object: the box has no owner.
  EXPECT_EQ(boxes[0].owner, nullptr);
}

TEST_F(ErrorReportTest, ReportWhileAReportIsShowingIsDropped) {
  FakeApp app;
  int opened = 0;
  plat::HeadlessDialogs::SetMessageBoxOpenCallback([&](const plat::MessageBoxRecord&) {
    if (++opened == 1) {
      ReportError(5, vCString(u"from a timer"));
      ReportErrorCode(17);
    }
  });
  ReportErrorCode(14);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, u"An error occurred opening the requested file.");

  // Once the box is closed, reports are shown again.
  ReportErrorCode(22);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text, u"A requested resource was not found.");
}

TEST_F(ErrorReportTest, MainWindowTimersZeroToThirtyOneAreStopped) {
  FakeApp app;
  CWindowBase window;
  plat::WindowHandle handle = plat::CreateNativeWindow();
  ASSERT_NE(handle, nullptr);
  window.SetWindowHandle(handle);
  SetMainWindow(&window);
  plat::WindowHandle other = plat::CreateNativeWindow();
  for (uint32_t id = 0; id <= 40; ++id) plat::SetTimer(handle, id, 50);
  plat::SetTimer(other, 3, 50);

  std::vector<uint32_t> running_while_open;
  plat::HeadlessDialogs::SetMessageBoxOpenCallback(
      [&](const plat::MessageBoxRecord&) { running_while_open = plat::ActiveTimers(handle); });
  ReportErrorCode(1);

  const std::vector<uint32_t> beyond = {32, 33, 34, 35, 36, 37, 38, 39, 40};
  EXPECT_EQ(running_while_open, beyond);
  EXPECT_EQ(plat::ActiveTimers(handle), beyond);  // not restarted afterwards
  EXPECT_EQ(plat::ActiveTimers(other), (std::vector<uint32_t>{3}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].owner, handle);

  plat::DestroyNativeWindow(other);
  plat::DestroyNativeWindow(handle);
}

TEST_F(ErrorReportTest, CursorsAndBusyMarkAreShownForTheBoxAndRestored) {
  struct Case {
    const char* name;
    bool system_hidden;
    bool custom_shown;
    bool busy;
  };
  const Case cases[] = {
      {"system cursor", false, false, false},
      {"custom cursor, busy", true, true, true},
      {"no cursor", true, false, false},
      {"system cursor, busy", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::HeadlessDialogs::Reset();
    FakeApp app;
    app.ShowSystemCursor();
    if (c.system_hidden) app.HideSystemCursor();
    if (c.custom_shown) app.ShowCustomCursor();
    if (c.busy) app.SetBusy();
    const CursorState before = StateOf(app);

    CursorState during{};
    plat::HeadlessDialogs::SetMessageBoxOpenCallback([&](const plat::MessageBoxRecord&) { during = StateOf(app); });
    ReportErrorCode(6);

    EXPECT_EQ(during, (CursorState{1, 0, 0, 0}));
    EXPECT_EQ(StateOf(app), before);
  }
}

}  // namespace

namespace {

TEST_F(ErrorReportTest, TicksAreOffWhileTheBoxIsUpAndComeBackOnlyIfTheyWereOn) {
  for (const int32_t ticks_on : {0, 1}) {
    plat::HeadlessDialogs::Reset();
    FakeApp app;
    if (ticks_on != 0) app.SetTicksOn();
    int32_t during = -1;
    plat::HeadlessDialogs::SetMessageBoxOpenCallback([&](const plat::MessageBoxRecord&) { during = app.AreTicksOn(); });
    ReportErrorCode(6);
    EXPECT_EQ(during, 0);
    EXPECT_EQ(app.AreTicksOn(), ticks_on);
  }
}

}  // namespace
