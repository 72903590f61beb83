// The floating tool picker on the running program, as a painter uses it: in
// the workbench the top bar's tool button drops the picker down, every tool
// of the bar's pictures a cell, five to a row in four rows, the oil brush's
// lit; a click on the pencil's cell closes it and makes the pencil the tool
// the bar shows and the next stroke paints with, a line much thinner than the
// oil brush's. Dropped down again, the picker lights the pencil's cell, and
// the tool button takes it away again. The picker's picture is kept as
// "floating_tool_picker.png" in the build's screenshots folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::At;
using program_test::BlankCanvasPixels;
using program_test::ClickAt;
using program_test::ClickInWindow;
using program_test::DragAlongRow;
using program_test::LookAt;
using program_test::PressWithControlShift;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::StrokeWidth;
using program_test::WaitForMainWindow;
using program_test::WaitForPaneWindow;
using program_test::WaitForWindowGone;
using program_test::WindowLook;

// The workbench's top bar: its middle row and the tool button's picture.
constexpr int kBarRow = 15;
constexpr int kToolLeft = 394;
constexpr int kToolRight = 414;
constexpr int kStrokeRow = 300;
constexpr int kPencilRow = 600;
// The picker's preset area and its cells (44 wide, 5 apart) share a face.
constexpr uint32_t kFace = 0xE4E4E4u;
constexpr int kCellStep = 49;
// The pencil's cell: the third of the first row.
constexpr int kPencilColumn = 2;

// Where the preset area's face begins: the first row of the window with a
// run of the face at least 200 wide, and that run's left end; (-1, -1) when
// there is none.
Point PresetAreaCorner(const WindowLook& look) {
  for (int y = 0; y < look.height && !look.pixels.empty(); ++y) {
    int run = 0;
    for (int x = 0; x < look.width; ++x) {
      run = look.At(x, y) == kFace ? run + 1 : 0;
      if (run >= 200) return Point{x - run + 1, y};
    }
  }
  return Point{-1, -1};
}

// The runs of the face 30 to 44 wide on the row: the cells it crosses.
int CellsAcross(const WindowLook& look, int y) {
  int cells = 0;
  int run = 0;
  for (int x = 0; x <= look.width; ++x) {
    if (x < look.width && look.At(x, y) == kFace) {
      ++run;
      continue;
    }
    cells += run >= 30 && run <= 44 ? 1 : 0;
    run = 0;
  }
  return cells;
}

TEST_F(ProgramOnDesktop, TheFloatingToolPickerOfTheTopBarMakesTheChosenToolTheOneThatPaints) {
  tintora_test::TempFolder folder("floating-tool-picker");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsBlankPaper(BlankCanvasPixels(main_window)));

  // Ctrl+Shift+T, the workbench; the oil brush paints a stroke.
  PressWithControlShift("t");
  const std::vector<uint32_t> blank = SettledMainWindowPixels(main_window);
  DragAlongRow(main_window, kStrokeRow, 420, 40);
  const std::vector<uint32_t> oil = SettledMainWindowPixels(main_window);
  const int oil_width = StrokeWidth(blank, oil, 600, kStrokeRow);
  ASSERT_GT(oil_width, 2) << "the oil stroke";

  // The tool button drops the picker down below the bar.
  ClickAt(main_window, (kToolLeft + kToolRight) / 2, kBarRow);
  const plat::OtherClientWindow picker = WaitForPaneWindow(main_window);
  ASSERT_NE(picker.id, 0u) << "the tool button opens the picker " << program.Errors();
  program_test::WaitForWindowDrawn(picker);
  const WindowLook look = LookAt(picker);
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::WriteScreenshotPng(
      std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "floating_tool_picker.png", look.pixels, look.width,
      look.height));

  // Below the preset area, four rows of five cells (their tops, over the
  // pictures, all face) and none after them; the first, the oil brush's, is
  // lit in another face.
  const Point area = PresetAreaCorner(look);
  ASSERT_GE(area.x, 0) << "the preset area";
  const int first_cell_top = area.y + 26 + 1 + 10;
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(CellsAcross(look, first_cell_top + row * kCellStep + 2), row == 0 ? 4 : 5) << "row " << row;
  EXPECT_EQ(CellsAcross(look, first_cell_top + 4 * kCellStep + 2), 0) << "the move tool has no cell";
  EXPECT_NE(look.At(area.x + 4, first_cell_top + 4), kFace) << "the current tool's cell is lit";
  EXPECT_EQ(look.At(area.x + 4, first_cell_top + kCellStep + 4), kFace);

  // The pencil's cell: the picker goes, the bar shows the pencil.
  ClickInWindow(picker, area.x + kPencilColumn * kCellStep + 22, first_cell_top + 22);
  EXPECT_TRUE(WaitForWindowGone(picker.id)) << "a choice closes the picker";
  program_test::ParkPointer(main_window);
  const std::vector<uint32_t> chosen = SettledMainWindowPixels(main_window);
  int changed = 0;
  for (int y = 4; y < 26; ++y) {
    for (int x = kToolLeft; x < kToolRight; ++x) changed += At(oil, x, y) != At(chosen, x, y) ? 1 : 0;
  }
  EXPECT_GT(changed, 20) << "the bar's tool button shows another tool";

  // The next stroke is the pencil's thin line.
  const int pencil_width = program_test::StrokeAlongRow(main_window, chosen, kPencilRow);
  EXPECT_GT(pencil_width, 0) << "the pencil paints";
  EXPECT_LT(pencil_width * 3, oil_width) << "a pencil's line: " << pencil_width << " rows, the oil's " << oil_width;

  // Dropped down again, the picker lights the pencil's cell, not the oil
  // brush's; the tool button closes it.
  ClickAt(main_window, (kToolLeft + kToolRight) / 2, kBarRow);
  const plat::OtherClientWindow again = WaitForPaneWindow(main_window);
  ASSERT_NE(again.id, 0u) << "the tool button opens the picker again";
  program_test::WaitForWindowDrawn(again);
  const WindowLook lit = LookAt(again);
  const Point moved = PresetAreaCorner(lit);
  ASSERT_GE(moved.x, 0);
  EXPECT_EQ(lit.At(moved.x + 4, moved.y + 37 + 4), kFace) << "the oil brush's cell";
  EXPECT_NE(lit.At(moved.x + kPencilColumn * kCellStep + 4, moved.y + 37 + 4), kFace) << "the pencil's cell";
  ClickAt(main_window, (kToolLeft + kToolRight) / 2, kBarRow);
  EXPECT_TRUE(WaitForWindowGone(again.id)) << "the tool button closes the picker";

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
