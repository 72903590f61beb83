// A pane on the running program, as a user moves it: the toolbox panel,
// opened by a key of the shortcut file, is dragged by its title bar, closed
// with its title bar's close button and opened again where it was left, and
// the next start, which reopens it, puts it there too.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::Clock;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

// The frame's window margin and its title bar's height; the close button is
// the title's rightmost section.
constexpr int32_t kMargin = 20;
constexpr int32_t kTitleMiddle = 15;
constexpr int32_t kCloseFromRight = 12;

void WriteShortcuts(const std::filesystem::path& root) {
  program_test::WriteUserShortcuts(root, u"Toggle Toolbox:\tKey=T, Ctrl=Off, Shift=Off, Alt=Off, \r\n");
}

// The program's one window besides the main one, once it shows (id 0 when
// none came within the time); with `away_from`, once it stands elsewhere.
plat::OtherClientWindow WaitForPane(const plat::OtherClientWindow& main_window, const plat::WindowRect* away_from,
                                    std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id == main_window.id || w.rect.right - w.rect.left >= 600) continue;
      if (away_from == nullptr || w.rect.left != away_from->left || w.rect.top != away_from->top) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The pane once it has left `from` and stood still for half a second: a
// busy program may still be following the drag when it is first seen moved.
plat::OtherClientWindow WaitForPaneSettled(const plat::OtherClientWindow& main_window, const plat::WindowRect& from) {
  plat::OtherClientWindow seen = WaitForPane(main_window, &from);
  if (seen.id == 0) return seen;
  auto still_since = Clock::now();
  const auto end = still_since + std::chrono::seconds(20);
  while (Clock::now() < end && Clock::now() - still_since < std::chrono::milliseconds(500)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const plat::OtherClientWindow now = WaitForPane(main_window, nullptr, std::chrono::seconds(1));
    if (now.id == 0) return now;
    if (now.rect.left != seen.rect.left || now.rect.top != seen.rect.top) {
      seen = now;
      still_since = Clock::now();
    }
  }
  return seen;
}

bool WaitForPaneGone(uint64_t id) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    bool shown = false;
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) shown = shown || w.id == id;
    if (!shown) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A press at the point, moved by (dx, dy) in steps, let go there.
void DragFrom(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  ASSERT_TRUE(plat::MovePointerForTesting(x, y));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  constexpr int32_t kSteps = 12;
  for (int32_t i = 1; i <= kSteps; ++i) {
    ASSERT_TRUE(plat::MovePointerForTesting(x + dx * i / kSteps, y + dy * i / kSteps));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
}

void ClickAtScreen(int32_t x, int32_t y) {
  ASSERT_TRUE(plat::MovePointerForTesting(x, y));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
}

TEST_F(ProgramOnDesktop, APaneDraggedByItsTitleComesBackWhereItWasLeft) {
  tintora_test::TempFolder folder("panes");
  WriteShortcuts(folder.root());
  plat::WindowRect left_at;
  {
    StartedProgram program(folder.root(), true);
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    PressKey("t", 500);
    const plat::OtherClientWindow opened = WaitForPane(main_window, nullptr);
    ASSERT_NE(opened.id, 0u) << "the toolbox panel opens " << program.Errors();
    // Its first place is in the middle of the main window.
    const int32_t main_middle = (main_window.rect.left + main_window.rect.right) / 2;
    EXPECT_LT(opened.rect.left, main_middle);
    EXPECT_GT(opened.rect.right, main_middle);

    // Dragged by the middle of its title bar, 200 right and 150 down.
    const int32_t width = opened.rect.right - opened.rect.left;
    DragFrom(opened.rect.left + width / 2, opened.rect.top + kMargin + kTitleMiddle, 200, 150);
    const plat::OtherClientWindow moved = WaitForPaneSettled(main_window, opened.rect);
    ASSERT_NE(moved.id, 0u) << "the panel follows its title";
    EXPECT_EQ(moved.rect.left, opened.rect.left + 200);
    EXPECT_EQ(moved.rect.top, opened.rect.top + 150);

    // Closed by its title bar's close button, then opened again.
    ClickAtScreen(moved.rect.right - kMargin - kCloseFromRight, moved.rect.top + kMargin + kTitleMiddle);
    ASSERT_TRUE(WaitForPaneGone(moved.id)) << "the close button closes the panel";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PressKey("t", 500);
    const plat::OtherClientWindow again = WaitForPane(main_window, nullptr);
    ASSERT_NE(again.id, 0u);
    EXPECT_EQ(again.rect.left, moved.rect.left) << "where it was left";
    EXPECT_EQ(again.rect.top, moved.rect.top);
    left_at = again.rect;

    EXPECT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
    EXPECT_EQ(program.Errors(), "");
  }

  // Open when the session ended, it opens by itself at the next start, in
  // its place.
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const plat::OtherClientWindow reopened = WaitForPane(main_window, nullptr);
  ASSERT_NE(reopened.id, 0u) << "the panel reopens at the start";
  EXPECT_EQ(reopened.rect.left, left_at.left);
  EXPECT_EQ(reopened.rect.top, left_at.top);
  EXPECT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
}

}  // namespace
