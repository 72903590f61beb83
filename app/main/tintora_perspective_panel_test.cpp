// The perspective dialog on the running program, as a painter uses it: its
// command's key opens it and the perspective guides, a one-point room, show
// on the blank canvas; a click on the two-point tab asks first, a no keeps
// the room and puts the tab back, a yes lays out two vanishing points; the
// sets menu takes their wall away; Cancel closes it and hides the guides
// again, and opened again it shows the room of before. The dialog's picture is kept as
// "perspective_panel.png" in the build's screenshots folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::At;
using program_test::BlankCanvasPixels;
using program_test::ClickInWindow;
using program_test::DialogWindow;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WaitForOtherWindows;
using program_test::WaitForWindowGone;

// In the dialog's window: the vanishing points' tabs, the sets button and
// the button bar's Cancel.
constexpr int kTabsRow = 69;
constexpr int kOnePointX = 97;
constexpr int kTwoPointsX = 232;
constexpr int kSetsX = 175;
constexpr int kSetsY = 369;
constexpr int kCancelX = 145;
constexpr int kCancelY = 416;

// The canvas left of where the dialog opens (centred on the main window),
// between the zoom strip and the pods.
std::vector<uint32_t> LeftOfDialog(const std::vector<uint32_t>& pixels) {
  std::vector<uint32_t> out;
  for (int y = 40; y < 520; y += 2) {
    for (int x = 30; x < 440; ++x) out.push_back(At(pixels, x, y) & 0xFFFFFFu);
  }
  return out;
}

// The canvas once it shows what is wanted, or as it is after 20 s.
std::vector<uint32_t> CanvasShowing(const plat::OtherClientWindow& main_window,
                                    const std::function<bool(const std::vector<uint32_t>&)>& wanted) {
  std::vector<uint32_t> canvas;
  for (const auto end = program_test::Clock::now() + std::chrono::seconds(20); program_test::Clock::now() < end;) {
    canvas = LeftOfDialog(program_test::SettledMainWindowPixels(main_window));
    if (wanted(canvas)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return canvas;
}

// The dialog's tabs as they show now.
std::vector<uint32_t> TabsNow(const plat::OtherClientWindow& dialog) {
  const program_test::WindowLook look = program_test::LookAt(dialog);
  std::vector<uint32_t> out;
  for (int y = kTabsRow - 8; y <= kTabsRow + 8 && y < look.height; ++y) {
    for (int x = kOnePointX - 60; x < kTwoPointsX + 60 && x < look.width; ++x) out.push_back(look.At(x, y));
  }
  return out;
}

// The dialog's tabs once drawn and settled: two looks 200 ms apart agree and
// the row is not black (a loaded machine may not have drawn the tabs yet, or
// not redrawn them after the question closed), or as they are after 20 s.
std::vector<uint32_t> Tabs(const plat::OtherClientWindow& dialog) {
  std::vector<uint32_t> last = TabsNow(dialog);
  for (const auto end = program_test::Clock::now() + std::chrono::seconds(20); program_test::Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<uint32_t> now = TabsNow(dialog);
    const size_t black = static_cast<size_t>(std::count(now.begin(), now.end(), 0u));
    const bool settled = now == last && !now.empty() && black < now.size() / 2;
    last = std::move(now);
    if (settled) break;
  }
  return last;
}

plat::OtherClientWindow OpenDialog(const plat::OtherClientWindow& main_window) {
  program_test::FocusWindow(main_window.id);
  program_test::PressWithControl("j");
  if (!WaitForOtherWindows(main_window, 1)) return {};
  const plat::OtherClientWindow dialog = DialogWindow(main_window);
  if (dialog.id != 0) program_test::WaitForWindowDrawn(dialog);
  return dialog;
}

// The question a tab asks, answered with the key.
void AnswerTheQuestion(const plat::OtherClientWindow& main_window, const plat::OtherClientWindow& dialog, int tab_x,
                       const char* key) {
  ClickInWindow(dialog, tab_x, kTabsRow);
  const plat::OtherClientWindow question = program_test::WaitForNewWindow(main_window, {dialog.id});
  ASSERT_NE(question.id, 0u) << "the question opens";
  program_test::WaitForWindowDrawn(question);
  program_test::FocusWindow(question.id);
  PressKey(key, 300);
  ASSERT_TRUE(WaitForWindowGone(question.id)) << "the answer closes it";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST_F(ProgramOnDesktop, ThePerspectiveDialogsSetsMenuAndQuestionChangeThePerspectiveAndCancelPutsItBack) {
  tintora_test::TempFolder folder("perspective-panel");
  program_test::WriteUserShortcuts(folder.root(), u"Edit Perspective:\tKey=J, Ctrl=On, Shift=Off, Alt=Off, \r\n");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = LeftOfDialog(BlankCanvasPixels(main_window));

  // Ctrl+J opens the dialog; the hidden perspective shows while it is open.
  const plat::OtherClientWindow dialog = OpenDialog(main_window);
  ASSERT_NE(dialog.id, 0u) << "the dialog opens " << program.Errors();
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::KeepWindowShot(dialog, std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "perspective_panel.png"));
  const std::vector<uint32_t> opened = CanvasShowing(main_window, [&](const auto& c) { return c != blank; });
  ASSERT_NE(opened, blank) << "the perspective shows on the canvas";
  const std::vector<uint32_t> one_point_tabs = Tabs(dialog);

  // The two-point tab would take the room's walls away: it asks first; no
  // keeps the one point and puts the tab back, yes lays out two points with
  // the wall of a box's corner.
  AnswerTheQuestion(main_window, dialog, kTwoPointsX, "Escape");
  EXPECT_EQ(Tabs(dialog), one_point_tabs) << "no puts the tab back";
  EXPECT_EQ(LeftOfDialog(program_test::SettledMainWindowPixels(main_window)), opened) << "and keeps the point";
  AnswerTheQuestion(main_window, dialog, kTwoPointsX, "Return");
  EXPECT_NE(Tabs(dialog), one_point_tabs) << "the two points' tab";
  const std::vector<uint32_t> two_points = CanvasShowing(main_window, [&](const auto& c) { return c != opened; });
  EXPECT_NE(two_points, opened) << "two vanishing points";

  // The sets menu's last entry: the two points without walls.
  ClickInWindow(dialog, kSetsX, kSetsY);
  ASSERT_TRUE(WaitForOtherWindows(main_window, 2)) << "the sets menu opens";
  PressKey("Up", 200);
  PressKey("Return", 600);
  ASSERT_TRUE(WaitForOtherWindows(main_window, 1)) << "the choice closes the menu";
  const std::vector<uint32_t> bare = CanvasShowing(main_window, [&](const auto& c) { return c != two_points; });
  EXPECT_NE(bare, two_points) << "the wall has gone";

  // Cancel closes the dialog and the perspective is hidden again; opened
  // again, it shows the perspective the dialog first showed.
  ClickInWindow(dialog, kCancelX, kCancelY);
  ASSERT_TRUE(WaitForWindowGone(dialog.id)) << "Cancel closes the dialog";
  EXPECT_EQ(CanvasShowing(main_window, [&](const auto& c) { return c == blank; }), blank) << "hidden again";
  const plat::OtherClientWindow again = OpenDialog(main_window);
  ASSERT_NE(again.id, 0u) << "the dialog opens again";
  EXPECT_EQ(CanvasShowing(main_window, [&](const auto& c) { return c == opened; }), opened)
      << "the room of before";
  PressKey("Escape", 300);
  EXPECT_TRUE(WaitForWindowGone(again.id)) << "Escape cancels";

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
