// The colour panes on the running program, as a painter meets them: with
// the pickers tucked away (Tab), a long press on the colour pod brings up the
// floating colour picker under the pointer; a drag up onto its ring takes
// the hue there, and once the button is let go the next stroke paints in
// it. The picker's picture is kept as "floating_colour_picker.png" in the
// build's screenshots folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::At;
using program_test::DragAlongRow;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

// With the pickers tucked away the colour pod stands in the bottom-right
// corner of a first start's 1280 by 1024 window.
constexpr int kColourPodX = 1233;
constexpr int kColourPodY = 977;
// The ring's band lies 88 to 118 pixels from the picker's centre, which
// opens under the pointer; its top is hue 0.5.
constexpr int kRingReach = 103;

int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFFu); }

int Distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (const int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
  return most;
}

// The mean colour of what a stroke along the row changed.
uint32_t StrokeColour(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int y) {
  int64_t sums[3] = {0, 0, 0};
  int64_t n = 0;
  for (int row = y - 3; row <= y + 3; ++row) {
    for (int x = 450; x < 650; ++x) {
      if (Distance(At(before, x, row), At(after, x, row)) < 24) continue;
      for (int c = 0; c < 3; ++c) sums[c] += Channel(At(after, x, row), 16 - 8 * c);
      ++n;
    }
  }
  if (n < 200) return 0;
  return (static_cast<uint32_t>(sums[0] / n) << 16) | (static_cast<uint32_t>(sums[1] / n) << 8) |
         static_cast<uint32_t>(sums[2] / n);
}

// The first window of the program other than the main one.
plat::OtherClientWindow OtherWindow(const plat::OtherClientWindow& main_window) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id != main_window.id) return w;
  }
  return {};
}

void Move(const plat::OtherClientWindow& main_window, int x, int y) {
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + x, main_window.rect.top + y));
}

TEST_F(ProgramOnDesktop, AColourTakenFromTheFloatingPickerIsTheNextStrokesColour) {
  tintora_test::TempFolder folder("colour_panes");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)program_test::BlankCanvasPixels(main_window);
  program_test::PressKey("Tab", 800);
  const std::vector<uint32_t> blank = SettledMainWindowPixels(main_window);

  // A stroke in the first start's colour.
  DragAlongRow(main_window, 300, 400, 30);
  const std::vector<uint32_t> first = SettledMainWindowPixels(main_window);
  const uint32_t first_paint = StrokeColour(blank, first, 300);
  ASSERT_NE(first_paint, 0u) << "the first stroke";

  // Held on the colour pod, the floating picker comes up under the pointer.
  Move(main_window, kColourPodX, kColourPodY);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  EXPECT_TRUE(program_test::WaitForOtherWindows(main_window, 1)) << "the floating colour picker";
  // Up through the diamond's top corner (saturation 1, lightness a half)
  // onto the top of the ring: hue 0.5.
  for (int step = 1; step <= 10; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Move(main_window, kColourPodX, kColourPodY - step * kRingReach / 10);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const plat::OtherClientWindow picker = OtherWindow(main_window);
  if (picker.id != 0) {
    // Opened at the corner, it reaches past the screen's bottom: the part
    // on the screen.
    const int w = picker.rect.right - picker.rect.left;
    const int h = std::min<int>(picker.rect.bottom, 1200) - picker.rect.top;
    const std::vector<uint32_t> look = plat::ReadBackOtherClientWindowForTesting(picker.id, w, h);
    EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) /
                                                     "floating_colour_picker.png",
                                                 look, w, h));
  }
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(program_test::WaitForOtherWindows(main_window, 0)) << "let go, the picker closes";
  program_test::ParkPointer(main_window);
  const std::vector<uint32_t> picked = SettledMainWindowPixels(main_window);

  // The next stroke paints in cyan, not in the first colour.
  DragAlongRow(main_window, 500, 400, 30);
  const std::vector<uint32_t> second = SettledMainWindowPixels(main_window);
  const uint32_t second_paint = StrokeColour(picked, second, 500);
  ASSERT_NE(second_paint, 0u) << "the second stroke";
  EXPECT_GT(Distance(second_paint, first_paint), 60) << std::hex << second_paint << " " << first_paint;
  EXPECT_LT(Channel(second_paint, 16), Channel(second_paint, 8) - 60) << "cyan: " << std::hex << second_paint;
  EXPECT_LT(Channel(second_paint, 16), Channel(second_paint, 0) - 60) << "cyan: " << std::hex << second_paint;

  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
