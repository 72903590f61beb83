// The pods on the running program, as a user meets them: the menu strip
// across the top, whose File title opens the File menu; Tab ("Retract All
// Panels" in the shipped shortcuts) taking the docked pickers and the strip
// away and bringing them back; a pod fading out of the way of a stroke
// held over it, back when the stroke ends; and the docked pickers keeping to
// their corners of a window made smaller.
#include <gtest/gtest.h>
#include <signal.h>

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
using program_test::MainWindowPixels;
using program_test::OtherWindows;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixelsShowing;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WaitForOtherWindows;

// Where things stand in a first start's window: the strip's File title,
// the tool picker in the bottom-left corner (its part right of the pods
// stacked above it), and, once the picker has gone, the presets pod beside
// the tool pod (above the backdrop's band under the canvas).
constexpr int kFileTitleX = 24;
constexpr int kStripRow = 15;
struct Area {
  int left, top, right, bottom;
};
constexpr Area kFileTitle{8, 4, 42, 26};
constexpr Area kStrip{0, 0, 400, 30};
// The strip left of its undo button, which a stroke wakes.
constexpr Area kStripBeforeUndo{0, 0, 295, 30};
constexpr Area kToolPicker{70, 730, 255, 930};
constexpr Area kPresetsPod{95, 961, 145, 1008};

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Area& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) n += At(a, x, y) != At(b, x, y) ? 1 : 0;
  }
  return n;
}

// The pods' and the pickers' dark fill: no channel at or above the limit
// (the paper, the strip and the paint are lighter). The strip's titles are
// dark grey, their buttons' resting look: below 0x80.
int DarkPixels(const std::vector<uint32_t>& pixels, const Area& area, uint32_t limit = 0x60u) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t p = At(pixels, x, y);
      n += ((p >> 16) & 0xFFu) < limit && ((p >> 8) & 0xFFu) < limit && (p & 0xFFu) < limit ? 1 : 0;
    }
  }
  return n;
}

// The picker in its corner: what differs from the paper there (its
// background follows the interface's shade, light or dark).
// The pixels of the area that are not the paper at the window's middle, in
// a window of the size given; -1 for a picture of another size.
int OffPaper(const std::vector<uint32_t>& pixels, const Area& area, int width = 1280, int height = 1024) {
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return -1;
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; };
  const uint32_t paper = at(width / 2, height / 2);
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) n += program_test::LooksLikePaper(at(x, y), paper) ? 0 : 1;
  }
  return n;
}

void MoveTo(const plat::OtherClientWindow& main_window, int x, int y) {
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + x, main_window.rect.top + y));
}

TEST_F(ProgramOnDesktop, TheMenuStripOpensTheMainMenuRetractAllTakesThePickersAwayAndAStrokeMovesAPodAside) {
  tintora_test::TempFolder folder("pods");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> start = BlankCanvasPixels(main_window);
  ASSERT_TRUE(program_test::ShowsBlankPaper(start)) << "the blank canvas";
  EXPECT_GT(DarkPixels(start, kFileTitle, 0x80u), 30) << "the strip's File title";
  EXPECT_GT(OffPaper(start, kToolPicker), 20000) << "a first start opens the tool picker in its corner";

  // The File title opens the File menu; Escape closes it.
  ASSERT_EQ(OtherWindows(main_window), 0u);
  ClickAt(main_window, kFileTitleX, kStripRow);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 1)) << "the File menu opens";
  PressKey("Escape", 400);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0)) << "and closes";

  // Tab: the pickers and the strip go, the tool pod takes the corner.
  PressKey("Tab", 400);
  const std::vector<uint32_t> retracted = SettledMainWindowPixelsShowing(
      main_window, [](const std::vector<uint32_t>& shown) { return OffPaper(shown, kToolPicker) == 0; });
  EXPECT_GT(Differing(start, retracted, kStrip), 200) << "the strip has gone";
  EXPECT_EQ(OffPaper(retracted, kToolPicker), 0) << "the tool picker has gone";
  EXPECT_GT(DarkPixels(retracted, kPresetsPod), 1500) << "the presets pod stands beside the tool pod";

  // A stroke from the canvas onto the presets pod, held there (the pen
  // trembling a little): the pod fades out of its way, and comes back when
  // the stroke ends.
  MoveTo(main_window, 400, 985);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int x = 390; x >= 120; x -= 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    MoveTo(main_window, x, 985);
  }
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    MoveTo(main_window, 120 + i % 2, 985);
  }
  const std::vector<uint32_t> held = SettledMainWindowPixelsShowing(
      main_window, [](const std::vector<uint32_t>& shown) { return DarkPixels(shown, kPresetsPod) < 150; });
  // The brush's outline around the pen draws a thin dark ring of its own.
  EXPECT_LT(DarkPixels(held, kPresetsPod), 150) << "the pod under the pen has faded out";
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  const std::vector<uint32_t> released = SettledMainWindowPixelsShowing(
      main_window, [](const std::vector<uint32_t>& shown) { return DarkPixels(shown, kPresetsPod) > 1500; });
  EXPECT_GT(DarkPixels(released, kPresetsPod), 1500) << "the pod is back";

  // Tab again: the strip and the pickers come back.
  PressKey("Tab", 400);
  const std::vector<uint32_t> back = SettledMainWindowPixelsShowing(
      main_window, [](const std::vector<uint32_t>& shown) { return OffPaper(shown, kToolPicker) > 20000; });
  EXPECT_EQ(Differing(start, back, kStripBeforeUndo), 0) << "the strip is back as it was";
  EXPECT_GT(Differing(start, back, kStrip), 0) << "with the stroke to undo";
  EXPECT_GT(OffPaper(back, kToolPicker), 20000) << "the tool picker is back";
  EXPECT_FALSE(program.HasEnded());

  // The window made smaller, as a drag of its frame does: the docked pickers
  // keep to their corners of the new size.
  constexpr int kWidth = 1000;
  constexpr int kHeight = 800;
  const Area tools{kToolPicker.left, kToolPicker.top - (1024 - kHeight), kToolPicker.right,
                   kToolPicker.bottom - (1024 - kHeight)};
  const Area colours{kWidth - 220, kHeight - 224, kWidth - 20, kHeight - 14};
  plat::ResizeOtherClientWindowForTesting(main_window.id, kWidth, kHeight);
  std::vector<uint32_t> smaller;
  for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    smaller = plat::ReadBackOtherClientWindowForTesting(main_window.id, kWidth, kHeight);
    if (OffPaper(smaller, tools, kWidth, kHeight) > 20000 && OffPaper(smaller, colours, kWidth, kHeight) > 20000) {
      break;
    }
  }
  EXPECT_GT(OffPaper(smaller, tools, kWidth, kHeight), 20000)
      << "the tool picker stands in the new bottom-left corner";
  EXPECT_GT(OffPaper(smaller, colours, kWidth, kHeight), 20000)
      << "the colour picker stands in the new bottom-right corner";

  // The session's end keeps the painting without a question.
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
