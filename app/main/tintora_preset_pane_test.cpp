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
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::BlankCanvasPixels;
using program_test::ClickAt;
using program_test::ClickInWindow;
using program_test::kPresetCloseX;
using program_test::kPresetCloseY;
using program_test::kPresetSecondCellX;
using program_test::kPresetsPodX;
using program_test::kPresetsPodY;
using program_test::PresetCellTops;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::StrokeAlongRow;
using program_test::WaitForMainWindow;
using program_test::WaitForPaneWindow;
using program_test::WaitForPresetRows;
using program_test::WindowLook;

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
  program_test::ChooseFirstOilsPresetFromThePod(main_window);
  const std::vector<uint32_t> retracted = SettledMainWindowPixels(main_window);
  const int broad = StrokeAlongRow(main_window, retracted, 300);
  ASSERT_GT(broad, 0) << "the oil brush paints";

  // A click opens the pane on that category, its preset's cell lit.
  ClickAt(main_window, kPresetsPodX, kPresetsPodY);
  program_test::ParkPointer(main_window);
  const plat::OtherClientWindow pane = WaitForPaneWindow(main_window);
  ASSERT_NE(pane.id, 0u) << "the pod opens the preset pane " << program.Errors();
  program_test::WaitForWindowDrawn(pane);
  const WindowLook look = WaitForPresetRows(pane, 2);
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "preset_pane.png",
                                               look.pixels, look.width, look.height));
  const std::vector<int> tops = PresetCellTops(look);
  ASSERT_GE(tops.size(), 2u) << "the category's three presets make cells, two to a row";

  // "Fine Detail", the second cell: the next stroke is narrow.
  ClickInWindow(pane, kPresetSecondCellX, tops[0] + 30);
  ClickInWindow(pane, kPresetCloseX, kPresetCloseY);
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
