// Paint symmetry on the running program: the key of the shipped shortcut file
// switches it on, and a drag then paints the stroke with its mirrored copies
// about the canvas's centre lines, which show as its axes; the same key
// switches it off again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::BlankCanvasPixels;
using program_test::DragAlongRow;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixelsShowing;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

constexpr int kWidth = 1280;
// A stroke's row shows more than this many of the 260 columns counted. A busy
// program still has the pointer's last stretch to paint at the release, and
// the oil brush's taper there may end the stroke short of the pointer (30 px
// on one loaded core), so a stroke is counted by half its length.
constexpr int kStroke = 130;

// How many pixels of a row, x from..to, differ from the picture before.
int ChangedInRow(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int y, int from, int to) {
  int changed = 0;
  for (int x = from; x < to; ++x) {
    const size_t at = static_cast<size_t>(y) * kWidth + x;
    changed += after[at] != before[at] ? 1 : 0;
  }
  return changed;
}

// The first painting is 1280 by 994 pixels shown whole at window y 15, so
// its centre lines are window x 640 and y 512: a row y's mirror is 1024 - y,
// a column x's 1280 - x. The default symmetry mirrors about both. The first
// stroke's row keeps its copies below the centre clear of the pods that stand
// over the canvas's lower corners.
TEST_F(ProgramOnDesktop, WithSymmetrySwitchedOnByItsKeyADragPaintsItsMirroredStrokes) {
  tintora_test::TempFolder folder("symmetry");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
  ASSERT_TRUE(program_test::ShowsBlankPaper(blank)) << "the blank canvas";

  // A loaded program may rest between drawing one copy and the next: the
  // look waits for the four.
  PressKey("y", 500);
  DragAlongRow(main_window, 350, 200, 30);
  const std::vector<uint32_t> mirrored =
      SettledMainWindowPixelsShowing(main_window, [&](const std::vector<uint32_t>& shown) {
        for (const int y : {350, 674}) {
          for (const int from : {220, 800}) {
            if (ChangedInRow(blank, shown, y, from, from + 260) <= kStroke) return false;
          }
        }
        return true;
      });
  ASSERT_EQ(mirrored.size(), blank.size());
  EXPECT_GT(ChangedInRow(blank, mirrored, 350, 220, 480), kStroke) << "the stroke itself";
  EXPECT_GT(ChangedInRow(blank, mirrored, 350, 800, 1060), kStroke) << "mirrored left to right";
  EXPECT_GT(ChangedInRow(blank, mirrored, 674, 220, 480), kStroke) << "mirrored top to bottom";
  EXPECT_GT(ChangedInRow(blank, mirrored, 674, 800, 1060), kStroke) << "turned half about the centre";
  EXPECT_EQ(ChangedInRow(blank, mirrored, 430, 0, 620), 0) << "nothing between the copies";
  EXPECT_GT(ChangedInRow(blank, mirrored, 512, 0, kWidth), 1000) << "the horizontal axis shows on the canvas";

  // Off again: the next stroke is painted once.
  PressKey("y", 500);
  DragAlongRow(main_window, 150, 200, 30);
  const std::vector<uint32_t> single =
      SettledMainWindowPixelsShowing(main_window, [&](const std::vector<uint32_t>& shown) {
        return ChangedInRow(mirrored, shown, 150, 220, 480) > kStroke && ChangedInRow(blank, shown, 512, 0, kWidth) == 0;
      });
  EXPECT_GT(ChangedInRow(mirrored, single, 150, 220, 480), kStroke) << "the stroke itself";
  EXPECT_EQ(ChangedInRow(mirrored, single, 150, 700, kWidth), 0) << "no mirrored copy";
  EXPECT_EQ(ChangedInRow(mirrored, single, 874, 700, kWidth), 0) << "no mirrored copy";
  EXPECT_EQ(ChangedInRow(blank, single, 512, 0, kWidth), 0) << "the axes have gone";
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
