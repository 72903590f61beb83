// The colour panes on the running program, as a painter meets them: with
// the pickers tucked away (Tab), a long press on the colour pod brings up the
// floating colour picker under the pointer; a drag up onto its ring takes
// the hue there, and once the button is let go the next stroke paints in
// it. Then a gradient made in the gradient editor, with a stop coloured in
// the precise colour pane, is the one the fill tool paints. The pictures of
// the floating picker, the gradient editor (before and after the new stop)
// and the precise colour pane are kept in the build's screenshots folder.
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
using program_test::ClickAt;
using program_test::DragAlongRow;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

// With the pickers tucked away the colour pod stands in the bottom-right
// corner of a first start's 1280 by 1024 window.
constexpr int kColourPodX = 1233;
constexpr int kColourPodY = 977;
// With the pickers shown, in a first start's window: the Settings pod, the
// fill tool's settings pane's gradient page and strip, and in the gradient
// editor and the precise colour pane (centred on the window) the colour
// stops' strip a quarter along, the new stop's swatch, the field's top-right
// corner and the OK buttons.
constexpr int kSettingsPodX = 36;
constexpr int kSettingsPodY = 695;
constexpr int kGradientTabX = 195;
constexpr int kGradientTabY = 798;
constexpr int kGradientStripX = 160;
constexpr int kGradientStripY = 918;
constexpr int kEditorStripX = 555;
constexpr int kEditorStripY = 534;
constexpr int kStopSwatchX = 548;
constexpr int kStopSwatchY = 601;
constexpr int kFieldTopRightX = 597;
constexpr int kFieldTopRightY = 428;
constexpr int kPreciseOkX = 881;
constexpr int kPreciseOkY = 662;
constexpr int kEditorOkX = 821;
constexpr int kEditorOkY = 653;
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

// The picture of the program's window on top (the last opened), kept in
// the build's screenshots folder for a person to look at.
void KeepTopWindow(const plat::OtherClientWindow& main_window, const char* name) {
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  plat::OtherClientWindow top;
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id != main_window.id) top = w;
  }
  if (top.id == 0) return;
  const int w = top.rect.right - top.rect.left;
  const int h = top.rect.bottom - top.rect.top;
  const std::vector<uint32_t> look = plat::ReadBackOtherClientWindowForTesting(top.id, w, h);
  EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / name, look, w, h))
      << name;
}

void Move(const plat::OtherClientWindow& main_window, int x, int y) {
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + x, main_window.rect.top + y));
}

TEST_F(ProgramOnDesktop, TheFloatingPickersColourIsTheNextStrokesAndTheEditorsGradientTheFillsPaint) {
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

  // The pickers back (Tab), the fill tool (F) in its gradient page of the
  // tool settings (the Settings pod): a click on its gradient strip opens the
  // gradient editor. A click a quarter along its colour stops' strip adds a
  // stop there; its swatch opens the precise colour pane, whose field's
  // top-right corner (lightness 1) is white. OK in both, and a drag across
  // the canvas fills it with the foreground, white a quarter along, then the
  // background (black).
  program_test::PressKey("Tab", 800);
  program_test::PressKey("f", 300);
  ClickAt(main_window, kSettingsPodX, kSettingsPodY);
  ClickAt(main_window, kGradientTabX, kGradientTabY);
  ClickAt(main_window, kGradientStripX, kGradientStripY);
  KeepTopWindow(main_window, "gradient_editor.png");
  ClickAt(main_window, kEditorStripX, kEditorStripY);
  ClickAt(main_window, kStopSwatchX, kStopSwatchY);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  KeepTopWindow(main_window, "precise_colour_pane.png");
  ClickAt(main_window, kFieldTopRightX, kFieldTopRightY);
  ClickAt(main_window, kPreciseOkX, kPreciseOkY);
  KeepTopWindow(main_window, "gradient_editor_edited.png");
  ClickAt(main_window, kEditorOkX, kEditorOkY);
  DragAlongRow(main_window, 300, 200, 80);
  const std::vector<uint32_t> filled = SettledMainWindowPixels(main_window);
  const uint32_t quarter = At(filled, 200 + 800 * 24 / 100, 300);
  for (const int shift : {0, 8, 16}) EXPECT_GT(Channel(quarter, shift), 225) << "white: " << std::hex << quarter;
  const uint32_t end = At(filled, 990, 300);
  for (const int shift : {0, 8, 16}) EXPECT_LT(Channel(end, shift), 40) << "black: " << std::hex << end;
  const uint32_t start = At(filled, 150, 300);
  EXPECT_LT(Distance(start, second_paint), 60) << "the foreground: " << std::hex << start << " " << second_paint;

  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
