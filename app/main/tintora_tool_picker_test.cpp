// The tool picker on the running program, as a user works with it: a first
// start shows it docked in the bottom-left corner; a click on a tool cell
// makes that the tool the next stroke paints with, and a click on the
// preview asks for the size, typed in percent and taken with Enter.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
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
using program_test::Clock;
using program_test::DragAlongRow;
using program_test::OtherWindows;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WaitForOtherWindows;

// The docked picker's layout (260 by 300) in the bottom-left corner of the
// 1280 by 1024 window: its preview and two of its cells.
constexpr int kPickerTop = 1024 - 300;
constexpr int kPreviewX = 130;
constexpr int kPreviewY = kPickerTop + 82;
constexpr int kOilCellX = 28;
constexpr int kOilCellY = kPickerTop + 156;
constexpr int kEraserCellX = 124;
constexpr int kEraserCellY = kPickerTop + 236;

// The rows of column x, within 150 rows of y, that differ between the two
// pictures: a stroke's width there.
int StrokeWidthAt(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int x, int y) {
  int rows = 0;
  for (int row = y - 150; row <= y + 150; ++row) rows += At(before, x, row) != At(after, x, row) ? 1 : 0;
  return rows;
}

// How much the band of rows differs from the other picture: the largest
// channel difference of each pixel, summed.
int64_t InkInRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int top, int bottom) {
  int64_t ink = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 300; x < 1000; ++x) {
      int most = 0;
      for (const int shift : {0, 8, 16}) {
        const int d = static_cast<int>((At(a, x, y) >> shift) & 0xFFu) -
                      static_cast<int>((At(b, x, y) >> shift) & 0xFFu);
        most = std::max(most, d < 0 ? -d : d);
      }
      ink += most;
    }
  }
  return ink;
}

// A drag along the row, and its stroke's width at column 600. A press on a
// picture that has not caught up with a repaint asked for while it was held
// (as the closing prompt's may be on a loaded machine) only brings it up to
// date, as the program means it to: the drag is then made once more.
int StrokeAlongRow(const plat::OtherClientWindow& main_window, const std::vector<uint32_t>& before, int32_t y) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    DragAlongRow(main_window, y, 420, 40);
    const int width = StrokeWidthAt(before, SettledMainWindowPixels(main_window), 600, y);
    if (width > 0) return width;
  }
  return 0;
}

// A click on the preview opens the size prompt in a window of its own over
// it; the digits and Enter go to it, and it goes.
void TypeSize(const plat::OtherClientWindow& main_window, const std::string& digits) {
  ClickAt(main_window, kPreviewX, kPreviewY);
  ASSERT_TRUE(WaitForOtherWindows(main_window, 1)) << "the size prompt opens";
  for (const char c : digits) PressKey(std::string(1, c));
  PressKey("Return");
  ASSERT_TRUE(WaitForOtherWindows(main_window, 0)) << "Enter takes the size and closes the prompt";
}

TEST_F(ProgramOnDesktop, TheToolPickersCellsChooseTheToolAndItsPreviewTakesATypedSize) {
  tintora_test::TempFolder folder("tool_picker");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
  ASSERT_TRUE(program_test::ShowsBlankPaper(blank)) << "the blank canvas";

  // The oil brush of a first start paints a stroke.
  DragAlongRow(main_window, 300, 420, 40);
  const std::vector<uint32_t> oil = SettledMainWindowPixels(main_window);
  const int first_width = StrokeWidthAt(blank, oil, 600, 300);
  ASSERT_GT(first_width, 2) << "the oil stroke";
  const int64_t painted = InkInRows(blank, oil, 150, 450);

  // The eraser's cell: the same stroke again takes the paint off.
  // Each pick redraws the preview with the new tool: the drag waits for it.
  ClickAt(main_window, kEraserCellX, kEraserCellY);
  (void)SettledMainWindowPixels(main_window);
  DragAlongRow(main_window, 300, 420, 40);
  const std::vector<uint32_t> erased = SettledMainWindowPixels(main_window);
  const int64_t left = InkInRows(blank, erased, 150, 450);
  EXPECT_LT(left * 10, painted * 7) << "the eraser took paint off: " << painted << " then " << left;

  // Back to the oil brush; 250 typed on the preview paints wider, 50 narrower.
  ClickAt(main_window, kOilCellX, kOilCellY);
  (void)SettledMainWindowPixels(main_window);
  TypeSize(main_window, "250");
  const std::vector<uint32_t> before_wide = SettledMainWindowPixels(main_window);
  const int wide_width = StrokeAlongRow(main_window, before_wide, 450);
  EXPECT_GT(wide_width, first_width * 3 / 2) << "250%: " << first_width << " then " << wide_width;

  TypeSize(main_window, "50");
  const std::vector<uint32_t> before_narrow = SettledMainWindowPixels(main_window);
  const int narrow_width = StrokeAlongRow(main_window, before_narrow, 620);
  EXPECT_GT(narrow_width, 2);
  EXPECT_LT(narrow_width * 2, wide_width) << "50%: " << wide_width << " then " << narrow_width;

  // The end of the session keeps the painting without a question.
  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
