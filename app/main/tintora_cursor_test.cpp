// The pointer on the running program, as the server shows it: over the
// canvas the oil brush of a first start shows its outline drawn into the
// painting's view while the pointer itself is blank; the pencil shows the
// program's precise cursor picture and the move tool its four arrows; over the
// strip above the canvas the pointer is the arrow again, and so it is over a
// pane that floats over the canvas.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::BlankCanvasPixels;
using program_test::Clock;
using program_test::MainWindowPixels;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

constexpr int kWidth = 1280;
// A point of the canvas away from the pods, and one on the strip's menu
// button across the top.
constexpr int kCanvasX = 640;
constexpr int kCanvasY = 480;
constexpr int kStripX = 40;
constexpr int kStripY = 15;

// A few steps to the point, as a hand moves the mouse there.
void MoveTo(const plat::OtherClientWindow& main_window, int x, int y) {
  for (int step = 3; step >= 0; --step) {
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + x + 4 * step, main_window.rect.top + y));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

// The cursor once it answers the test, else the last one seen.
plat::ShownCursorForTesting WaitForCursor(const std::function<bool(const plat::ShownCursorForTesting&)>& wanted) {
  plat::ShownCursorForTesting shown;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    if (plat::ReadShownCursorForTesting(&shown) && wanted(shown)) return shown;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return shown;
}

bool Blank(const plat::ShownCursorForTesting& c) { return c.IsBlank(); }
bool Showing(const plat::ShownCursorForTesting& c) { return !c.IsBlank(); }

// The system's arrow points from its top-left part.
bool PointsFromTheTopLeft(const plat::ShownCursorForTesting& c) {
  return Showing(c) && c.hot_x * 3 < c.width && c.hot_y * 3 < c.height;
}

// The program's own cursor picture of that size and hot spot.
std::function<bool(const plat::ShownCursorForTesting&)> Picture(int side, int hot) {
  return [side, hot](const plat::ShownCursorForTesting& c) {
    return Showing(c) && c.width == side && c.height == side && c.hot_x == hot && c.hot_y == hot;
  };
}

uint32_t PixelOf(const plat::ShownCursorForTesting& c, int x, int y) {
  return c.pixels[static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)];
}

// Pixels of the box around the point that are darker than the paper: the
// outline's dark line.
int DarkerThanPaper(const std::vector<uint32_t>& pixels, int cx, int cy, int half) {
  const uint32_t paper = pixels[static_cast<size_t>(600) * kWidth + 1200];
  int n = 0;
  for (int y = cy - half; y <= cy + half; ++y) {
    for (int x = cx - half; x <= cx + half; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
      n += ((p >> 8) & 0xFFu) + 0x30u < ((paper >> 8) & 0xFFu) ? 1 : 0;
    }
  }
  return n;
}

int WaitForOutline(const plat::OtherClientWindow& main_window, int cx, int cy, bool wanted) {
  int dark = 0;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    const std::vector<uint32_t> shown = MainWindowPixels(main_window);
    if (shown.size() == static_cast<size_t>(kWidth) * 1024u) {
      dark = DarkerThanPaper(shown, cx, cy, 120);
      if ((dark > 20) == wanted) return dark;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return dark;
}

TEST_F(ProgramOnDesktop, ThePointerShowsTheOutlineOverTheCanvasAndTheToolsCursors) {
  tintora_test::TempFolder folder("cursor");
  // The user's own shortcuts replace the defaults: the tools' keys as well.
  program_test::WriteUserShortcuts(folder.root(), u"Toggle Toolbox:\tKey=T, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                                  u"Oil Brush:\tKey=B, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                                  u"Pencil:\tKey=P, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                                  u"Move:\tKey=M, Ctrl=Off, Shift=Off, Alt=Off, \r\n");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsBlankPaper(BlankCanvasPixels(main_window))) << "the blank canvas";
  plat::ShownCursorForTesting probe;
  if (!plat::ReadShownCursorForTesting(&probe)) GTEST_SKIP() << "the server has no XFixes";

  // The oil brush: its outline is drawn into the view, the pointer is blank.
  MoveTo(main_window, kCanvasX, kCanvasY);
  EXPECT_TRUE(WaitForCursor(Blank).IsBlank()) << "the pointer hides while the outline draws";
  EXPECT_GT(WaitForOutline(main_window, kCanvasX, kCanvasY, true), 20) << "the brush's outline around the pointer";

  // The strip is no canvas: the arrow, and the outline goes from the view.
  MoveTo(main_window, kStripX, kStripY);
  EXPECT_TRUE(PointsFromTheTopLeft(WaitForCursor(PointsFromTheTopLeft))) << "the arrow over the strip";
  EXPECT_LE(WaitForOutline(main_window, kCanvasX, kCanvasY, false), 20) << "the outline left with the pointer";

  // The pencil shows the precise cursor over the canvas, the move tool its
  // four arrows; back to the oil brush, the outline again.
  MoveTo(main_window, kCanvasX, kCanvasY);
  PressKey("p");
  const plat::ShownCursorForTesting precise = WaitForCursor(Picture(23, 11));
  ASSERT_TRUE(Picture(23, 11)(precise)) << "the pencil's precise cursor: " << precise.width << "x" << precise.height
                                        << " hot " << precise.hot_x << "," << precise.hot_y;
  EXPECT_EQ(PixelOf(precise, 11, 11) >> 24, 0u) << "the cross-hair is open at its hot spot";
  EXPECT_EQ(PixelOf(precise, 16, 11), 0xFFFFFFFFu) << "its arms are white";
  EXPECT_LE(WaitForOutline(main_window, kCanvasX, kCanvasY, false), 20) << "no outline under a cursor";
  PressKey("m");
  const plat::ShownCursorForTesting move = WaitForCursor(Picture(24, 11));
  EXPECT_TRUE(Picture(24, 11)(move)) << "the move tool's four arrows: " << move.width << "x" << move.height << " hot "
                                     << move.hot_x << "," << move.hot_y;
  EXPECT_EQ(PixelOf(move, 11, 2) >> 24, 0xFFu) << "the upward arrow";
  PressKey("b");
  EXPECT_TRUE(WaitForCursor(Blank).IsBlank()) << "the oil brush's outline again";
  EXPECT_GT(WaitForOutline(main_window, kCanvasX, kCanvasY, true), 20);

  // A pane over the canvas is no canvas either: the arrow over it, the
  // outline again once the pointer is back on the painting.
  PressKey("t");
  const plat::OtherClientWindow pane = program_test::WaitForPaneWindow(main_window);
  ASSERT_NE(pane.id, 0u) << "the toolbox pane opens";
  program_test::WaitForWindowDrawn(pane);
  MoveTo(main_window, (pane.rect.left + pane.rect.right) / 2 - main_window.rect.left,
         (pane.rect.top + pane.rect.bottom) / 2 - main_window.rect.top);
  EXPECT_TRUE(PointsFromTheTopLeft(WaitForCursor(PointsFromTheTopLeft))) << "the arrow over the pane";
  MoveTo(main_window, kCanvasX, kCanvasY);
  if (kCanvasX >= pane.rect.left - main_window.rect.left && kCanvasX < pane.rect.right - main_window.rect.left &&
      kCanvasY >= pane.rect.top - main_window.rect.top && kCanvasY < pane.rect.bottom - main_window.rect.top) {
    MoveTo(main_window, kWidth - 200, kCanvasY);
  }
  EXPECT_TRUE(WaitForCursor(Blank).IsBlank()) << "the outline's blank pointer back on the canvas";

  program_test::CloseAndExpectCleanEnd(program, main_window);
}

}  // namespace
