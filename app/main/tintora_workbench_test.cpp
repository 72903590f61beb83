// The workbench layout on the running program, as a user works with it: the
// key of the shipped shortcut file switches to it, its top bar shows where
// the pods stood, the menu button opens the workbench menu, Tab slides the
// bars out of the way and back, a size typed into the size field paints
// wider strokes, the tool button and the colour readout follow the tool and
// the colour the painter picks (with the keys, the colour sampler and the
// floating colour the readout brings up when held), a zoom typed into the zoom field shows the
// painting smaller, and the pods' key brings the pods back; a program ended
// in the workbench starts in it again.
#include <gtest/gtest.h>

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
using program_test::PressWithControlShift;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WaitForOtherWindows;

// The top bar's parts in a first start's window, all on the bar's middle
// row: the menu button, the colour readout's swatch, the tool button's
// picture, the size field, the zoom field.
constexpr int kBarRow = 15;
constexpr int kMenuButtonX = 40;
constexpr int kSwatchLeft = 332;
constexpr int kSwatchRight = 350;
constexpr int kToolLeft = 394;
constexpr int kToolRight = 414;
constexpr int kSizeFieldX = 472;
constexpr int kZoomFieldX = 1138;

// A number typed into the field at x of the top bar, then Enter.
void TypeIntoField(const plat::OtherClientWindow& main_window, int x, const std::string& digits) {
  ClickAt(main_window, x, kBarRow);
  for (const char c : digits) {
    ASSERT_TRUE(plat::SetKeyForTesting(std::string(1, c), true));
    ASSERT_TRUE(plat::SetKeyForTesting(std::string(1, c), false));
  }
  PressKey("Return", 400);
}

// How many pixels of the rectangle differ between the two pictures.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int left, int top, int right,
              int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += At(a, x, y) != At(b, x, y) ? 1 : 0;
  }
  return n;
}

// The swatch's middle pixel, and whether two colours lie within the
// tolerance in every channel.
uint32_t SwatchColour(const std::vector<uint32_t>& pixels) { return At(pixels, (kSwatchLeft + kSwatchRight) / 2, kBarRow); }
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (const int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// The rows of column x, within 150 rows of y, that a stroke along row y
// changed: the stroke's width there.
int StrokeWidthAt(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int x, int y) {
  int rows = 0;
  for (int row = y - 150; row <= y + 150; ++row) rows += At(before, x, row) != At(after, x, row) ? 1 : 0;
  return rows;
}

TEST_F(ProgramOnDesktop, TheWorkbenchComesWithItsKeyAndItsTopBarSetsTheToolSizeAndTheZoom) {
  tintora_test::TempFolder folder("workbench");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> pods = BlankCanvasPixels(main_window);
  ASSERT_TRUE(program_test::ShowsBlankPaper(pods)) << "the blank canvas";
  // A first start opens the pickers in the pods' corners: a stroke of the
  // size the program starts with, away from them.
  DragAlongRow(main_window, 300, 420, 40);
  const std::vector<uint32_t> first = SettledMainWindowPixels(main_window);
  const int first_width = StrokeWidthAt(pods, first, 600, 300);
  ASSERT_GT(first_width, 2) << "the first stroke";

  // Ctrl+Shift+T, the workbench: its top bar across the window, the pods gone.
  PressWithControlShift("t");
  const std::vector<uint32_t> tray = SettledMainWindowPixels(main_window);
  EXPECT_GT(Differing(first, tray, 0, 0, 400, 30), 200) << "the top bar's button and fields";
  EXPECT_GT(Differing(first, tray, 0, 950, 120, 1024), 500) << "the tool pod has gone";

  // The menu button opens the workbench menu; Escape closes it.
  ASSERT_EQ(OtherWindows(main_window), 0u);
  ClickAt(main_window, kMenuButtonX, kBarRow);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 1)) << "the workbench menu opens";
  PressKey("Escape", 400);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0)) << "and closes";

  // Tab, "Retract All Panels" of the shipped file, slides the top bar out of
  // the window and back (the pointer off the window, where the bar's slide
  // brings no brush outline under it).
  program_test::ParkPointer(main_window);
  PressKey("Tab", 400);
  const std::vector<uint32_t> retracted = SettledMainWindowPixels(main_window);
  EXPECT_GT(Differing(tray, retracted, 0, 0, 400, 30), 200) << "the top bar slid out";
  // The guide strip goes to the corner meanwhile; where the bar stood the
  // window shows what it shows farther right, the canvas and its surround.
  int left_over = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 30; x < 400; ++x) left_over += program_test::LooksLikePaper(At(retracted, x, y), At(retracted, x + 400, y)) ? 0 : 1;
  }
  EXPECT_EQ(left_over, 0) << "the canvas shows where it stood";
  PressKey("Tab", 400);
  const std::vector<uint32_t> back = SettledMainWindowPixels(main_window);
  EXPECT_EQ(Differing(tray, back, 0, 0, 400, 30), 0) << "the top bar is back";

  // 250 typed into the size field: the next stroke is wider.
  TypeIntoField(main_window, kSizeFieldX, "250");
  const std::vector<uint32_t> sized = SettledMainWindowPixels(main_window);
  EXPECT_GT(Differing(back, sized, kSizeFieldX - 20, 0, kSizeFieldX + 20, 30), 20) << "the field shows the new size";
  DragAlongRow(main_window, 650, 420, 40);
  const std::vector<uint32_t> second = SettledMainWindowPixels(main_window);
  const int second_width = StrokeWidthAt(sized, second, 600, 650);
  EXPECT_GT(second_width, 2 * first_width) << "250% of the size: " << first_width << " then " << second_width;

  // The tool button and the colour readout follow the picks: E, the
  // eraser, shows its picture; O, the colour sampler, takes the paper's
  // colour where it is pressed on the blank paper and the paint's on the
  // first stroke, and the swatch shows each; B, the oil brush again.
  const uint32_t paint = SwatchColour(second);
  EXPECT_FALSE(Near(paint, At(second, 640, 850), 0x30)) << "the paint's colour, not the paper's";
  PressKey("e", 400);
  const std::vector<uint32_t> eraser = SettledMainWindowPixels(main_window);
  EXPECT_GT(Differing(second, eraser, kToolLeft, 4, kToolRight, 26), 20) << "the eraser's picture";
  PressKey("o", 400);
  ClickAt(main_window, 640, 850);
  const std::vector<uint32_t> on_paper = SettledMainWindowPixels(main_window);
  EXPECT_GT(Differing(eraser, on_paper, kToolLeft, 4, kToolRight, 26), 20) << "the sampler's picture";
  EXPECT_TRUE(Near(SwatchColour(on_paper), At(on_paper, 640, 850), 0x20))
      << std::hex << SwatchColour(on_paper) << " shows the paper's " << At(on_paper, 640, 850);
  ClickAt(main_window, 600, 300);
  const std::vector<uint32_t> on_paint = SettledMainWindowPixels(main_window);
  EXPECT_TRUE(Near(SwatchColour(on_paint), paint, 0x20))
      << std::hex << SwatchColour(on_paint) << " shows the paint's " << paint;
  PressKey("b", 400);
  const std::vector<uint32_t> oil = SettledMainWindowPixels(main_window);
  EXPECT_EQ(Differing(second, oil, kToolLeft, 4, kToolRight, 26), 0) << "the oil brush's picture";

  // The colour held down brings up the floating colour under the pointer
  // (moved down to keep it on the screen, the bar being near the top); a
  // move down and right onto its ring, past the diamond, takes an orange
  // hue, which the readout shows once the button is let go.
  const int swatch_x = (kSwatchLeft + kSwatchRight) / 2;
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + swatch_x, main_window.rect.top + kBarRow));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  EXPECT_TRUE(WaitForOtherWindows(main_window, 1)) << "the floating colour";
  for (int step = 1; step <= 9; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + swatch_x + step * 10,
                                            main_window.rect.top + kBarRow + step * 12));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0)) << "gone when the button is let go";
  program_test::ParkPointer(main_window);
  const std::vector<uint32_t> picked = SettledMainWindowPixels(main_window);
  EXPECT_FALSE(Near(SwatchColour(picked), paint, 0x20))
      << std::hex << SwatchColour(picked) << " is another hue than " << paint;

  // 50 typed into the zoom field: the painting shows at half its size, the
  // window's left part no longer paper.
  TypeIntoField(main_window, kZoomFieldX, "50");
  const std::vector<uint32_t> zoomed = SettledMainWindowPixels(main_window);
  EXPECT_GT(Differing(picked, zoomed, 40, 400, 200, 600), 20000) << "the paper has drawn back from the left";

  // Ctrl+Shift+P, the pods again; the top bar goes.
  PressWithControlShift("p");
  const std::vector<uint32_t> pods_again = SettledMainWindowPixels(main_window);
  EXPECT_GT(Differing(zoomed, pods_again, 0, 950, 120, 1024), 500) << "the tool pod is back";
  // The pods' menu strip leaves the colour and the tool to the pods: no
  // swatch where the bar's stood.
  EXPECT_GT(Differing(zoomed, pods_again, kSwatchLeft, 5, kSwatchRight, 25), 200) << "the top bar has gone";
  EXPECT_FALSE(program.HasEnded());

  // Ended in the workbench, the program starts in it again (with the
  // painting the session's end kept, which asks no question).
  PressWithControlShift("t");
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  StartedProgram again(folder.root(), true, {"-rm"});
  ASSERT_TRUE(again.Started());
  const plat::OtherClientWindow second_window = WaitForMainWindow(again);
  ASSERT_NE(second_window.id, 0u) << again.Output() << again.Errors();
  const std::vector<uint32_t> restarted = SettledMainWindowPixels(second_window);
  EXPECT_GT(Differing(pods, restarted, kSwatchLeft, 5, kSwatchRight, 25), 200) << "the top bar at the start";
  EXPECT_GT(Differing(pods, restarted, 0, 950, 120, 1024), 500) << "and no tool pod";
  ASSERT_TRUE(again.Signal(SIGTERM));
  EXPECT_EQ(again.WaitForExit(std::chrono::seconds(60)), 0) << again.Errors();
  EXPECT_EQ(again.Errors(), "");
}

}  // namespace
