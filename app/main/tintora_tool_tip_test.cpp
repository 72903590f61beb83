// The tool picker's pictures and the tool tips on the running program, as a
// new user meets them: every cell shows a picture of its own, kept as a
// screenshot for a person to judge (artefacts/tool_picker.png beside the
// test), and a button that has a tip names itself once the pointer rests on
// it, the tip going again when the pointer moves on.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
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
using program_test::Clock;
using program_test::OtherWindows;
using program_test::ParkPointer;
using program_test::PartOf;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WaitForOtherWindows;
using program_test::WriteScreenshotPng;

// The docked tool picker (260 by 300) in the bottom-left corner of the 1280
// by 1024 window, its cells 40 pixels square, five in a row 48 apart.
constexpr int kPickerTop = 1024 - 300;
constexpr int kPickerWidth = 260;
constexpr int kPickerHeight = 300;
constexpr int kCell = 40;
constexpr const char* kCellTools[20] = {"oil brush", "watercolour", "knife",  "airbrush",      "ink pen",
                                        "pencil",    "roller",      "pen",    "gloop pen",     "custom brush",
                                        "pastel",    "sticker spray", "eraser", "tube",        "glitter",
                                        "selection", "cloner",      "sampler", "fill",         "text"};
// The colour picker's swatch (its tip: "Click for the colour menu") and
// the eraser's cell.
constexpr int kSwatchX = 1280 - 250 + 27;
constexpr int kSwatchY = 1024 - 250 + 51;
constexpr int kEraserCellX = 8 + 2 * 48 + kCell / 2;
constexpr int kEraserCellY = kPickerTop + 136 + 2 * kCell + kCell / 2;
// The Settings pod, the lowest of the pods stacked above the docked picker
// (its tip: "Tool Settings", the panel a click opens).
constexpr int kSettingsPodX = 38;
constexpr int kSettingsPodY = kPickerTop - 28;

// Two pictures look alike where no channel differs by this much. Pictures of
// two tools differ so in well over 150 of a cell's 1600 pixels (the
// diagonal tools, lying along the same line, the least); a copy, an empty
// cell or a picture changed only in a small part differs in far fewer.
constexpr int kChannelStep = 48;
constexpr int kDifferentPixels = 120;

std::filesystem::path ArtefactFolder() { return std::filesystem::path(TINTORA_ARTEFACT_DIR); }

std::vector<uint32_t> CellPicture(const std::vector<uint32_t>& shown, int cell) {
  return PartOf(shown, 8 + (cell % 5) * 48, kPickerTop + 136 + (cell / 5) * kCell, kCell, kCell);
}

int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int different = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (const int shift : {0, 8, 16}) {
      const int d = static_cast<int>((a[i] >> shift) & 0xFFu) - static_cast<int>((b[i] >> shift) & 0xFFu);
      if (d >= kChannelStep || d <= -kChannelStep) {
        ++different;
        break;
      }
    }
  }
  return different;
}

// The program's one window besides the main window, or none (id 0) within 10 s.
plat::OtherClientWindow WaitForTip(const plat::OtherClientWindow& main_window) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id != main_window.id) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

int Width(const plat::OtherClientWindow& w) { return w.rect.right - w.rect.left; }
int Height(const plat::OtherClientWindow& w) { return w.rect.bottom - w.rect.top; }

// The dark pixels of the tip's light plate: its text.
int TextPixels(const plat::OtherClientWindow& tip, std::vector<uint32_t>* shown) {
  *shown = plat::ReadBackOtherClientWindowForTesting(tip.id, Width(tip), Height(tip));
  int ink = 0;
  for (const uint32_t p : *shown) {
    ink += ((p >> 16) & 0xFFu) < 0x60u && ((p >> 8) & 0xFFu) < 0x60u && (p & 0xFFu) < 0x60u ? 1 : 0;
  }
  return ink;
}

// Rests the pointer on a point of the main window until a tip shows.
plat::OtherClientWindow RestOn(const plat::OtherClientWindow& main_window, int x, int y) {
  EXPECT_TRUE(plat::MovePointerForTesting(main_window.rect.left + x, main_window.rect.top + y));
  return WaitForTip(main_window);
}

TEST_F(ProgramOnDesktop, EveryToolShowsAPictureOfItsOwnAndARestingPointerShowsATip) {
  tintora_test::TempFolder folder("tool_tips");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsBlankPaper(BlankCanvasPixels(main_window))) << "the blank canvas";

  // The docked picker as a first start shows it, for a person to judge.
  const std::vector<uint32_t> shown = SettledMainWindowPixels(main_window);
  const std::filesystem::path picker_shot = ArtefactFolder() / "tool_picker.png";
  EXPECT_TRUE(WriteScreenshotPng(picker_shot, PartOf(shown, 0, kPickerTop, kPickerWidth, kPickerHeight),
                                 kPickerWidth, kPickerHeight))
      << picker_shot;
  std::cout << "the tool picker as shown: " << picker_shot.string() << "\n";
  // No two tools look alike.
  std::vector<std::vector<uint32_t>> cells;
  for (int cell = 0; cell < 20; ++cell) cells.push_back(CellPicture(shown, cell));
  for (int i = 0; i < 20; ++i) {
    for (int j = i + 1; j < 20; ++j) {
      EXPECT_GT(DifferentPixels(cells[i], cells[j]), kDifferentPixels)
          << "the " << kCellTools[i] << " and the " << kCellTools[j] << " look alike";
    }
  }

  // The colour picker's swatch names what a click on it does once the
  // pointer has rested there.
  ASSERT_EQ(OtherWindows(main_window), 0u);
  const plat::OtherClientWindow tip = RestOn(main_window, kSwatchX, kSwatchY);
  ASSERT_NE(tip.id, 0u) << "a tip shows";
  std::vector<uint32_t> tip_shown;
  EXPECT_GT(TextPixels(tip, &tip_shown), 40) << "the tip shows its text";
  EXPECT_TRUE(WriteScreenshotPng(ArtefactFolder() / "tool_tip.png", tip_shown, Width(tip), Height(tip)));
  // It stands by the pointer: its window's corner at the pointer.
  EXPECT_NEAR(tip.rect.left, main_window.rect.left + kSwatchX, 2);
  EXPECT_NEAR(tip.rect.top, main_window.rect.top + kSwatchY, 2);
  // A tremble of the hand keeps it; moving on takes it away.
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + kSwatchX + 3, main_window.rect.top + kSwatchY + 3));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(OtherWindows(main_window), 1u) << "3 pixels keep the tip";
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + kSwatchX - 40, main_window.rect.top + kSwatchY));
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0)) << "the tip goes once the pointer moves on";

  // A cell names its tool: "Eraser" is a shorter text than the swatch's.
  const plat::OtherClientWindow eraser_tip = RestOn(main_window, kEraserCellX, kEraserCellY);
  ASSERT_NE(eraser_tip.id, 0u) << "the eraser's cell shows a tip";
  EXPECT_GT(TextPixels(eraser_tip, &tip_shown), 15);
  EXPECT_LT(Width(eraser_tip) + 60, Width(tip)) << "the tip fits its text";
  ParkPointer(main_window);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0));

  // A pod names the panel a click on it opens.
  const plat::OtherClientWindow pod_tip = RestOn(main_window, kSettingsPodX, kSettingsPodY);
  ASSERT_NE(pod_tip.id, 0u) << "the Settings pod shows a tip";
  EXPECT_GT(TextPixels(pod_tip, &tip_shown), 15);
  EXPECT_TRUE(WriteScreenshotPng(ArtefactFolder() / "pod_tip.png", tip_shown, Width(pod_tip), Height(pod_tip)));
  EXPECT_GT(Width(pod_tip), Width(eraser_tip)) << "\"Tool Settings\" is longer than \"Eraser\"";
  EXPECT_NEAR(pod_tip.rect.left, main_window.rect.left + kSettingsPodX, 2);
  ParkPointer(main_window);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0));

  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
