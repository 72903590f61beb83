// A stencil on the running program, as a painter lays one: a long press on
// the Stencils pod opens its menu, "Load Stencil..." asks for a picture (a
// stand-in for zenity in the program's search path answers with a white
// square), and the stencil lands where the pointer is. A stroke dragged
// across it paints on either side and leaves the paper it covers as it was.
// Dragged with the right button it moves; dragged round its pin with Alt
// and Shift held it turns in whole 15-degree steps; the move tool's press
// opens the transform pane and its drag carries the stencil. Added to the
// toolbox from its own menu, its cell there shows it turned as it turns.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/path.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace program_test;

// A grey picture of full coverage throughout: the stencil is a square.
void WriteSquarePicture(const std::filesystem::path& path) {
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CImage8 square(200, 200);
  CImNav8(&square).Fill(255);
  const vCFRef file(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  ASSERT_EQ(SaveImageToFile(&file, &square, vCString(u"PNG"), nullptr), kResultSuccess);
}

// How many pixels of row y between x0 and x1 differ.
int32_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t y, int32_t x0, int32_t x1) {
  int32_t n = 0;
  for (int32_t x = x0; x < x1; ++x) n += (At(a, x, y) & 0xFFFFFFu) != (At(b, x, y) & 0xFFFFFFu) ? 1 : 0;
  return n;
}

// Reddish: the tint of a stencil that keeps paint out, over the paper.
bool Reddish(uint32_t p) {
  const int32_t r = static_cast<int32_t>((p >> 16) & 0xFFu);
  const int32_t g = static_cast<int32_t>((p >> 8) & 0xFFu);
  return r > 150 && r > g + 60;
}

// The reddish run of the row through x: its first and last pixel.
std::pair<int32_t, int32_t> RedRun(const std::vector<uint32_t>& pixels, int32_t y, int32_t x) {
  int32_t left = x;
  int32_t right = x;
  while (left > 0 && Reddish(At(pixels, left - 1, y))) --left;
  while (right < 1279 && Reddish(At(pixels, right + 1, y))) ++right;
  return {left, right};
}

// The topmost row of the reddish run of the column through (x, y).
int32_t RedTop(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
  while (y > 0 && Reddish(At(pixels, x, y - 1))) --y;
  return y;
}

// A drag with the button through the window points, a step every 15 ms.
void DragThrough(const plat::OtherClientWindow& main_window, uint32_t button, const std::vector<Point>& points) {
  ASSERT_FALSE(points.empty());
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + points[0].x, main_window.rect.top + points[0].y));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(button, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (const Point& p : points) {
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + p.x, main_window.rect.top + p.y));
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(button, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Alt and Shift held, a left drag round the pin (the stencil's middle), 80
// pixels out, from 0 to `degrees` clockwise on the screen: the stencil turns
// in whole 15-degree steps. The pointer is parked after.
void TurnRoundPin(const plat::OtherClientWindow& main_window, Point pin, int32_t degrees) {
  std::vector<Point> arc;
  for (int32_t d = 0; d <= degrees; d += 2) {
    const double a = d * 3.141592653589793 / 180.0;
    arc.push_back(Point{pin.x + static_cast<int32_t>(std::lround(80.0 * std::cos(a))),
                        pin.y + static_cast<int32_t>(std::lround(80.0 * std::sin(a)))});
  }
  ASSERT_TRUE(plat::SetKeyForTesting("Alt_L", true));
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", true));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  DragThrough(main_window, 1, arc);
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", false));
  ASSERT_TRUE(plat::SetKeyForTesting("Alt_L", false));
  ParkPointer(main_window);
}

// The middle of the canvas.
constexpr int32_t kMiddleX = 640;
constexpr int32_t kMiddleY = 400;

// On a blank canvas, a long press opens the Stencils pod's menu; its first
// entry loads a stencil (the stand-in in the folder answers the file
// dialog), which lands where the pointer then is: at `at`.
void LoadSquareStencil(const plat::OtherClientWindow& main_window, const std::filesystem::path& root, Point at) {
  const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
  ASSERT_TRUE(ShowsBlankPaper(blank));
  const Point pod = LeftPodMiddle(blank, 1);
  ASSERT_GT(pod.y, 0) << "the Stencils pod above the tool picker";
  EXPECT_NEAR(pod.y, 630, 40) << "where a first start's window shows it";
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + pod.x, main_window.rect.top + pod.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  ASSERT_TRUE(WaitForOtherWindows(main_window, 1)) << "the Stencils pod's menu opens while the pod is held";
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  plat::OtherClientWindow menu{};
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
    if (w.id != main_window.id) menu = w;
  ASSERT_NE(menu.id, 0u);
  ASSERT_TRUE(plat::MovePointerForTesting(menu.rect.left + 50, menu.rect.top + 13));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(plat::ClickForTesting(1));
  // While the dialog is open the painter moves to where the stencil goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + at.x, main_window.rect.top + at.y));
  ASSERT_TRUE(WaitForOtherWindows(main_window, 0)) << "the choice closes the menu";
  ASSERT_TRUE(WaitForFile(root / "dialogs.txt", std::chrono::seconds(20))) << "the file dialog was asked";
}

TEST_F(ProgramOnDesktop, AStencilLoadedFromAPictureKeepsAStrokeOffWhatItCovers) {
  tintora_test::TempFolder folder("stencil");
  WriteSquarePicture(folder.root() / "square.png");
  StartedProgram program(folder.root(), true);
  WritePictureDialogStandIn(folder.root(), folder.root() / "square.png");
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  LoadSquareStencil(main_window, folder.root(), Point{kMiddleX, kMiddleY});
  ASSERT_FALSE(HasFatalFailure());

  // The stencil shows, tinted red, around the middle (its pin there); the
  // pin fades out within four seconds of its landing. The stroke's row runs
  // below the pin.
  constexpr int32_t kRow = kMiddleY + 60;
  std::vector<uint32_t> laid = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return Reddish(At(shown, kMiddleX, kRow)); });
  ASSERT_TRUE(Reddish(At(laid, kMiddleX, kRow))) << std::hex << At(laid, kMiddleX, kRow) << program.Errors();
  ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  laid = SettledMainWindowPixels(main_window);
  // Its edges along the stroke's row.
  int32_t left = kMiddleX;
  int32_t right = kMiddleX;
  while (left > 0 && Reddish(At(laid, left - 1, kRow))) --left;
  while (right < 1279 && Reddish(At(laid, right + 1, kRow))) ++right;
  ASSERT_GT(right - left, 150) << "a stencil about a third of the view wide";
  ASSERT_GT(left, 200);
  ASSERT_LT(right, 1080);

  // A stroke across it, from 150 pixels left of it to 150 right of it.
  DragAlongRow(main_window, kRow, left - 150, (right - left + 300) / 10);
  // A loaded machine may draw the stroke late: look until both sides show it.
  const auto bothSides = [&](const std::vector<uint32_t>& shown) {
    return Changed(laid, shown, kRow, left - 140, left - 10) > 100 &&
           Changed(laid, shown, kRow, right + 10, right + 130) > 100;
  };
  const std::vector<uint32_t> painted = SettledMainWindowPixelsShowing(main_window, bothSides);
  EXPECT_GT(Changed(laid, painted, kRow, left - 140, left - 10), 100) << "paint left of the stencil";
  EXPECT_GT(Changed(laid, painted, kRow, right + 10, right + 130), 100) << "paint right of the stencil";
  EXPECT_EQ(Changed(laid, painted, kRow, left + 12, right - 12), 0) << "none under it";
  EXPECT_EQ(Changed(laid, painted, kRow - 10, left + 12, right - 12), 0);
  EXPECT_EQ(Changed(laid, painted, kRow + 10, left + 12, right - 12), 0);
  EXPECT_FALSE(program.HasEnded());

  // A right-drag from inside it, 120 pixels to the right, takes it along:
  // its edges move as far on a row the stroke did not cross.
  constexpr int32_t kAbove = kMiddleY - 50;
  const std::pair<int32_t, int32_t> before = RedRun(painted, kAbove, kMiddleX);
  std::vector<Point> across;
  for (int32_t i = 0; i <= 24; ++i) across.push_back(Point{kMiddleX + 5 * i, kAbove});
  DragThrough(main_window, 3, across);
  ParkPointer(main_window);
  constexpr int32_t kMovedX = kMiddleX + 120;
  const std::vector<uint32_t> moved = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return Reddish(At(shown, right + 100, kAbove)); });
  const std::pair<int32_t, int32_t> after = RedRun(moved, kAbove, kMovedX);
  EXPECT_NEAR(after.first - before.first, 120, 3) << "the left edge moved with the pointer";
  EXPECT_NEAR(after.second - before.second, 120, 3) << "and the right one";
  EXPECT_EQ(OtherWindows(main_window), 0u) << "a drag opens no menu";

  // Alt and Shift held, a left drag round the pin (the stencil's middle)
  // from 0 to 20 degrees turns it by 15: its top edge climbs 15 degrees.
  const Point pin{kMovedX, kMiddleY};
  TurnRoundPin(main_window, pin, 20);
  ASSERT_FALSE(HasFatalFailure());
  const auto climbs = [&](const std::vector<uint32_t>& shown) {
    return RedTop(shown, pin.x + 40, pin.y) - RedTop(shown, pin.x - 40, pin.y) > 10;
  };
  const std::vector<uint32_t> turned = SettledMainWindowPixelsShowing(main_window, climbs);
  const double slope = (RedTop(turned, pin.x + 40, pin.y) - RedTop(turned, pin.x - 40, pin.y)) / 80.0;
  EXPECT_NEAR(std::atan(slope) * 180.0 / 3.141592653589793, 15.0, 2.0) << "a whole step of 15 degrees, not 20";
  EXPECT_FALSE(program.HasEnded());

  // With the move tool a press on it opens the transform pane beside it;
  // the press, held until the pane shows and dragged 80 pixels to the left,
  // takes it along.
  PressKey("m", 300);
  const std::pair<int32_t, int32_t> placed = RedRun(turned, kAbove, kMovedX);
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + kMovedX, main_window.rect.top + kAbove));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  ASSERT_TRUE(WaitForOtherWindows(main_window, 1)) << "the transform pane opens";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int32_t i = 1; i <= 16; ++i) {
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + kMovedX - 5 * i, main_window.rect.top + kAbove));
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ParkPointer(main_window);
  const std::vector<uint32_t> carried = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return !Reddish(At(shown, placed.second - 40, kAbove)); });
  const std::pair<int32_t, int32_t> there = RedRun(carried, kAbove, kMovedX - 80);
  EXPECT_NEAR(there.first - placed.first, -80, 4) << "the left edge went with the pointer";
  EXPECT_NEAR(there.second - placed.second, -80, 4) << "and the right one";

  // Escape cancels: the pane goes and the stencil is back where it was.
  PressKey("Escape", 300);
  ASSERT_TRUE(WaitForOtherWindows(main_window, 0)) << "the pane closes";
  const std::vector<uint32_t> back = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return Reddish(At(shown, placed.second - 10, kAbove)); });
  const std::pair<int32_t, int32_t> again = RedRun(back, kAbove, kMovedX);
  EXPECT_NEAR(again.first, placed.first, 3);
  EXPECT_NEAR(again.second, placed.second, 3);
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// The pixels two looks of a window differ in.
int32_t LooksDiffer(const WindowLook& a, const WindowLook& b) {
  if (a.pixels.size() != b.pixels.size()) return -1;
  int32_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu) ? 1 : 0;
  return n;
}

// "Add to Toolbox", the last entry of the menu a right click on the stencil
// opens, gives it a cell in the toolbox panel (T, a shortcut of the user's,
// opens the panel), which shows it small; the stencil turned, its cell shows
// it turned.
TEST_F(ProgramOnDesktop, AStencilsToolboxCellShowsItAsItTurns) {
  tintora_test::TempFolder folder("stencil-toolbox");
  WriteSquarePicture(folder.root() / "square.png");
  WriteUserShortcuts(folder.root(), u"Toggle Toolbox:\tKey=T, Ctrl=Off, Shift=Off, Alt=Off, \r\n");
  StartedProgram program(folder.root(), true);
  WritePictureDialogStandIn(folder.root(), folder.root() / "square.png");
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  // Up and left of the middle: the toolbox panel opens over the middle.
  const Point pin{300, 300};
  LoadSquareStencil(main_window, folder.root(), pin);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<uint32_t> laid = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return Reddish(At(shown, pin.x, pin.y + 60)); });
  ASSERT_TRUE(Reddish(At(laid, pin.x, pin.y + 60))) << program.Errors();
  const int32_t half = RedRun(laid, pin.y + 60, pin.x).second - pin.x;
  ASSERT_GT(half, 75) << "a stencil about a third of the view wide";
  const Point corner{pin.x + half * 9 / 10, pin.y - half * 9 / 10};
  ASSERT_TRUE(Reddish(At(laid, corner.x, corner.y)));

  // The panel, empty; then the stencil's cell in it.
  PressKey("t", 300);
  const plat::OtherClientWindow panel = WaitForPaneWindow(main_window);
  ASSERT_NE(panel.id, 0u) << "the toolbox panel opens";
  WaitForWindowDrawn(panel);
  const WindowLook empty = WindowLookShowing(panel, [](const WindowLook&) { return true; });
  ASSERT_TRUE(
      plat::MovePointerForTesting(main_window.rect.left + pin.x - half / 2, main_window.rect.top + pin.y - half / 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::ClickForTesting(3));
  const plat::OtherClientWindow menu = WaitForNewWindow(main_window, {panel.id});
  ASSERT_NE(menu.id, 0u) << "the stencil's menu";
  WaitForWindowDrawn(menu);
  ASSERT_TRUE(plat::MovePointerForTesting(menu.rect.left + 50, menu.rect.bottom - 8));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(plat::ClickForTesting(1));
  ASSERT_TRUE(WaitForWindowGone(menu.id)) << "the choice closes the menu";
  // The item's name is asked, "Untitled" offered: Return takes it.
  const plat::OtherClientWindow prompt = WaitForNewWindow(main_window, {panel.id});
  ASSERT_NE(prompt.id, 0u) << "the name of the toolbox's item is asked";
  WaitForWindowDrawn(prompt);
  PressKey("Return", 300);
  ASSERT_TRUE(WaitForWindowGone(prompt.id)) << "OK closes the prompt";
  ParkPointer(main_window);
  const WindowLook added =
      WindowLookShowing(panel, [&](const WindowLook& look) { return LooksDiffer(look, empty) > 200; });
  ASSERT_GT(LooksDiffer(added, empty), 200) << "the stencil's cell";

  // A drag round the pin to 46 degrees turns it by 45.
  TurnRoundPin(main_window, pin, 46);
  ASSERT_FALSE(HasFatalFailure());
  // Turned, the square's corner that stood up and right of the pin no
  // longer covers that place.
  const std::vector<uint32_t> turned = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return !Reddish(At(shown, corner.x, corner.y)); });
  ASSERT_FALSE(Reddish(At(turned, corner.x, corner.y))) << "the stencil turned";
  const WindowLook shown =
      WindowLookShowing(panel, [&](const WindowLook& look) { return LooksDiffer(look, added) > 50; });
  EXPECT_GT(LooksDiffer(shown, added), 50) << "the cell shows the stencil turned";
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
}

// The dark columns of row y between x0 and x1, each run as its middle.
std::vector<int32_t> DarkRuns(const std::vector<uint32_t>& pixels, int32_t y, int32_t x0, int32_t x1) {
  const auto dark = [&](int32_t x) {
    const uint32_t p = At(pixels, x, y);
    return ((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu) < 300u;
  };
  std::vector<int32_t> runs;
  for (int32_t x = x0; x < x1; ++x) {
    if (!dark(x)) continue;
    const int32_t start = x;
    while (x + 1 < x1 && dark(x + 1)) ++x;
    runs.push_back((start + x) / 2);
  }
  return runs;
}

// The runs of row y between x0 and x1 clearly darker than the ruler's face
// there (the row's middle value), each as its middle. The numbers are laid
// with a sub-pixel filter, so a digit's one-pixel stroke between two columns
// reads mid-grey in both: darker than the face by half the ink, not dark.
std::vector<int32_t> InkRuns(const std::vector<uint32_t>& pixels, int32_t y, int32_t x0, int32_t x1) {
  const auto level = [&](int32_t x) {
    const uint32_t p = At(pixels, x, y);
    return static_cast<int32_t>(((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu));
  };
  std::vector<int32_t> levels;
  for (int32_t x = x0; x < x1; ++x) levels.push_back(level(x));
  if (levels.empty()) return {};
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  const int32_t face = levels[levels.size() / 2];
  std::vector<int32_t> runs;
  for (int32_t x = x0; x < x1; ++x) {
    if (level(x) > face - 180) continue;
    const int32_t start = x;
    while (x + 1 < x1 && level(x + 1) <= face - 180) ++x;
    runs.push_back((start + x) / 2);
  }
  return runs;
}

// The step of a row's ticks: at least 6 runs at one spacing
// (within a pixel; the pin may hide some); 0 when the row holds none.
int32_t TickStep(const std::vector<uint32_t>& pixels, int32_t y, int32_t x0, int32_t x1) {
  const std::vector<int32_t> runs = DarkRuns(pixels, y, x0, x1);
  if (runs.size() < 6) return 0;
  std::vector<int32_t> gaps;
  for (size_t k = 1; k < runs.size(); ++k) gaps.push_back(runs[k] - runs[k - 1]);
  std::vector<int32_t> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  const int32_t step = sorted[sorted.size() / 2];
  if (step < 6) return 0;
  size_t even = 0;
  for (const int32_t gap : gaps) even += std::abs(gap - step) <= 1 || std::abs(gap - 2 * step) <= 1 ? 1 : 0;
  return even + 1 >= gaps.size() ? step : 0;
}

// A ruler made with its command (a shortcut of the user's) shows its face:
// along both long edges ticks at even steps, every other one longer, and a
// number at each longer tick.
TEST_F(ProgramOnDesktop, ARulerShowsItsTicksAndNumbers) {
  tintora_test::TempFolder folder("ruler");
  WriteUserShortcuts(folder.root(), u"Create Ruler:\tKey=R, Ctrl=On, Shift=Off, Alt=Off, \r\n");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(ShowsBlankPaper(BlankCanvasPixels(main_window)));
  PressWithControl("r");
  ParkPointer(main_window);

  // The ruler lands with its middle in the lower right part of the view:
  // right of x = 400 it stays clear of the tool panel, and the pods on the
  // right (from x = 1150) and the colour panel (from x = 1025, below y =
  // 770) hide its right end.
  constexpr int32_t kLeft = 400;
  const auto right = [](int32_t y) { return y < 770 ? 1150 : 1025; };
  const auto tickRows = [&](const std::vector<uint32_t>& shown) {
    std::vector<std::pair<int32_t, int32_t>> rows;
    for (int32_t y = 300; y < 900; ++y) {
      if (const int32_t step = TickStep(shown, y, kLeft, right(y))) rows.push_back({y, step});
    }
    return rows;
  };
  const std::vector<uint32_t> shown = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& pixels) { return tickRows(pixels).size() >= 6; });
  const std::vector<std::pair<int32_t, int32_t>> rows = tickRows(shown);
  ASSERT_GE(rows.size(), 6u) << "rows of ticks";
  // Two edges: the first tick row and the last lie some 50 pixels apart;
  // the short ticks' rows step half as far as the long ones' alone.
  const int32_t top = rows.front().first;
  const int32_t bottom = rows.back().first;
  EXPECT_GT(bottom - top, 40) << "ticks along both edges";
  EXPECT_LT(bottom - top, 80);
  // A tick stands some pixels tall, so each step shows in several rows; a
  // lone row of even dark runs elsewhere (through the numbers) is passed over.
  int32_t fine = 1 << 30;
  int32_t coarse = 0;
  for (const auto& [y, step] : rows) {
    int32_t seen = 0;
    for (const auto& other : rows) seen += other.second == step ? 1 : 0;
    if (seen < 2) continue;
    fine = std::min(fine, step);
    coarse = std::max(coarse, step);
  }
  EXPECT_NEAR(coarse, 2 * fine, 1) << "every other tick is a long one";

  // A number beside each long tick of the first edge: ink within 8 pixels
  // of it in the band below the ticks. A busy program may draw the numbers a
  // moment after the ticks: the screen is read again until they show.
  int32_t wholeRow = top;
  for (const auto& [y, step] : rows) {
    if (y < top + 20 && step == coarse) wholeRow = y;
  }
  // The long ticks' columns whose numbers the panels on the right leave in
  // sight (the band's lowest row may reach below the colour panel's top),
  // and those without a number.
  const int32_t bandRight = right(wholeRow + 16);
  const auto unnumbered = [&](const std::vector<uint32_t>& pixels) {
    const std::vector<int32_t> whole = DarkRuns(pixels, wholeRow, kLeft, bandRight - 9);
    std::vector<int32_t> missing;
    for (const int32_t x : whole) {
      bool found = false;
      for (int32_t y = wholeRow + 3; y < wholeRow + 16 && !found; ++y) {
        for (const int32_t run : InkRuns(pixels, y, x - coarse / 2, std::min(x + coarse / 2, bandRight)))
          found = found || std::abs(run - x) <= 8;
      }
      if (!found) missing.push_back(x);
    }
    return std::pair<std::vector<int32_t>, size_t>{missing, whole.size()};
  };
  const auto all_numbered = [&](const std::vector<uint32_t>& pixels) {
    const auto [missing, ticks] = unnumbered(pixels);
    return ticks >= 5 && missing.size() <= 1;
  };
  const auto [missing, ticks] =
      unnumbered(all_numbered(shown) ? shown : SettledMainWindowPixelsShowing(main_window, all_numbered));
  ASSERT_GE(ticks, 5u);
  std::string columns;
  for (const int32_t x : missing) columns += " " + std::to_string(x);
  EXPECT_LE(missing.size(), 1u) << "a number at every long tick (the pin may hide one); none at x =" << columns
                                << " of row " << wholeRow;
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
}

}  // namespace
