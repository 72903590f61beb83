// The preset pane on the running program: a click on the Presets pod opens
// it over the oil brush's presets that a first start copied into the user's
// resources, a click on a preset's cell sets the brush, and the next stroke
// is painted with it. The pane's picture is kept as "preset_pane.png" in the
// build's screenshots folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "framework/core/geometry.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::BlankCanvasPixels;
using program_test::ClickAt;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::StrokeAlongRow;
using program_test::WaitForMainWindow;
using program_test::WaitForOtherWindows;

constexpr int kPresetsPodX = 120;
constexpr int kPresetsPodY = 985;

using Clock = std::chrono::steady_clock;

// Points of the floating pane, from its top-left corner:
// the grid's two columns and the title's close button.
constexpr int kFirstCellX = 250;
constexpr int kSecondCellX = 380;
constexpr int kGridTop = 90;
constexpr Point kCloseButton{449, 35};
// A preset cell's face in the light shade.
constexpr uint32_t kCellFace = 0xFFFFFFu;

struct PaneLook {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

PaneLook Look(const plat::OtherClientWindow& pane) {
  PaneLook look;
  look.width = pane.rect.right - pane.rect.left;
  look.height = pane.rect.bottom - pane.rect.top;
  look.pixels = plat::ReadBackOtherClientWindowForTesting(pane.id, look.width, look.height);
  if (look.pixels.size() != static_cast<size_t>(look.width) * look.height) look.pixels.clear();
  return look;
}

// The rows where a cell's face begins in the grid's left column.
std::vector<int> CellTops(const PaneLook& look) {
  std::vector<int> tops;
  if (look.pixels.empty() || look.width <= kFirstCellX) return tops;
  bool inside = false;
  for (int y = kGridTop; y < look.height; ++y) {
    const bool face = look.At(kFirstCellX, y) == kCellFace;
    if (face && !inside) tops.push_back(y);
    inside = face;
  }
  return tops;
}

void ClickInPane(const plat::OtherClientWindow& pane, Point at) {
  ASSERT_TRUE(plat::MovePointerForTesting(pane.rect.left + at.x, pane.rect.top + at.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// The pane's own window, once it is mapped.
plat::OtherClientWindow WaitForPane(const plat::OtherClientWindow& main_window) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id != main_window.id && w.rect.bottom - w.rect.top > 150) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

TEST_F(ProgramOnDesktop, ThePresetPaneOpensFromThePodAndACellSetsTheBrush) {
  tintora_test::TempFolder folder("preset-pane");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsBlankPaper(BlankCanvasPixels(main_window)));

  // Tab takes the pickers away; the presets pod stands beside the tool pod.
  PressKey("Tab", 400);

  // "Broad Impasto", chosen in the pod's menu (its "Oils", after "Glazes"),
  // makes "Oils" the brush's category.
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + kPresetsPodX, main_window.rect.top + kPresetsPodY));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  EXPECT_TRUE(WaitForOtherWindows(main_window, 1)) << "the preset menu opens while the pod is held";
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  PressKey("Up", 200);
  PressKey("Right", 200);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 2)) << "the category's presets open beside it";
  PressKey("Return", 200);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0)) << "the choice closes the menu";
  program_test::ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<uint32_t> retracted = SettledMainWindowPixels(main_window);
  const int broad = StrokeAlongRow(main_window, retracted, 300);
  ASSERT_GT(broad, 0) << "the oil brush paints";

  // A click opens the pane on that category, its preset's cell lit.
  ClickAt(main_window, kPresetsPodX, kPresetsPodY);
  program_test::ParkPointer(main_window);
  const plat::OtherClientWindow pane = WaitForPane(main_window);
  ASSERT_NE(pane.id, 0u) << "the pod opens the preset pane " << program.Errors();
  program_test::WaitForWindowDrawn(pane);
  PaneLook look = Look(pane);
  for (int tries = 0; tries < 50 && CellTops(look).size() < 2; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    look = Look(pane);
  }
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "preset_pane.png",
                                               look.pixels, look.width, look.height));
  const std::vector<int> tops = CellTops(look);
  ASSERT_GE(tops.size(), 2u) << "the category's three presets make cells, two to a row";

  // "Fine Detail", the second cell: the next stroke is narrow.
  ClickInPane(pane, Point{kSecondCellX, tops[0] + 30});
  ClickInPane(pane, kCloseButton);
  EXPECT_TRUE(program_test::WaitForWindowGone(pane.id)) << "the close button closes the pane";
  program_test::ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<uint32_t> chosen = SettledMainWindowPixels(main_window);
  const int fine = StrokeAlongRow(main_window, chosen, 650);
  EXPECT_GT(fine, 0);
  EXPECT_LT(fine * 3 / 2, broad) << "broad " << broad << ", fine " << fine;

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
