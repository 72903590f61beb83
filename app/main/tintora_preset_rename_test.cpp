// A preset renamed in the preset pane on the running program: the oil
// brush's "Broad Impasto" (in "Oils", with "Fine Detail" and "Flat Blunt")
// renamed "wide" through its cell's menu and the name prompt. Its file takes
// the new name with its settings unchanged, and the grid shows it in the
// place of its new name: after "Fine Detail" and "Flat Blunt", in the second
// row, where a click sets the broad brush again. The renamed pane's picture
// is kept as "preset_renamed.png" in the build's screenshots folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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
using program_test::kPresetFirstCellX;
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

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pod opens the preset pane; null id when it did not come.
plat::OtherClientWindow OpenPresetPane(const plat::OtherClientWindow& main_window) {
  ClickAt(main_window, kPresetsPodX, kPresetsPodY);
  program_test::ParkPointer(main_window);
  const plat::OtherClientWindow pane = WaitForPaneWindow(main_window);
  if (pane.id != 0) program_test::WaitForWindowDrawn(pane);
  return pane;
}

// The cell whose face begins at the row of the grid's left column clicked,
// then the pane closed by its close button, and a stroke along the row: its
// width.
int StrokeWithCell(const plat::OtherClientWindow& main_window, const plat::OtherClientWindow& pane, int top,
                   int32_t y) {
  ClickInWindow(pane, kPresetFirstCellX, top + 30);
  ClickInWindow(pane, kPresetCloseX, kPresetCloseY);
  EXPECT_TRUE(program_test::WaitForWindowGone(pane.id)) << "the close button closes the pane";
  program_test::ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return StrokeAlongRow(main_window, SettledMainWindowPixels(main_window), y);
}

TEST_F(ProgramOnDesktop, APresetRenamedInThePaneKeepsItsSettingsAndShowsUnderItsNewName) {
  tintora_test::TempFolder folder("preset-rename");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsBlankPaper(BlankCanvasPixels(main_window)));
  const std::filesystem::path oils =
      folder.root() / "data/Vantrel Design/Tintora/Resources/Tool Presets/Oil Brush/Oils";
  const std::string settings = FileBytes(oils / "Broad Impasto.prs");
  ASSERT_FALSE(settings.empty()) << "the first start copies the shipped presets";

  // Tab takes the pickers away; "Broad Impasto" chosen in the pod's menu
  // paints the broad stroke and makes "Oils" the pane's category.
  PressKey("Tab", 400);
  program_test::ChooseFirstOilsPresetFromThePod(main_window);
  const int broad = StrokeAlongRow(main_window, SettledMainWindowPixels(main_window), 250);
  ASSERT_GT(broad, 0) << "the oil brush paints";

  const plat::OtherClientWindow pane = OpenPresetPane(main_window);
  ASSERT_NE(pane.id, 0u) << "the pod opens the preset pane " << program.Errors();
  std::vector<int> tops = PresetCellTops(WaitForPresetRows(pane, 2));
  ASSERT_EQ(tops.size(), 2u) << "the three presets make two rows";

  // The first cell's menu: its first entry renames; the prompt takes the
  // name typed over the old one.
  ClickInWindow(pane, kPresetFirstCellX, tops[0] + 30, 3);
  EXPECT_TRUE(program_test::WaitForOtherWindows(main_window, 2)) << "the cell's menu opens";
  PressKey("Down", 200);
  PressKey("Return", 600);
  for (const char* key : {"w", "i", "d", "e"}) PressKey(key, 60);
  PressKey("Return", 300);
  ASSERT_TRUE(program_test::WaitForFile(oils / "wide.prs", std::chrono::seconds(20))) << program.Errors();
  EXPECT_FALSE(std::filesystem::exists(oils / "Broad Impasto.prs"));
  EXPECT_EQ(FileBytes(oils / "wide.prs"), settings) << "the settings stay as they were";

  // The grid is built again in the new order: "Fine Detail" first, "wide"
  // alone in the second row.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const WindowLook renamed = WaitForPresetRows(pane, 2);
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "preset_renamed.png",
                                               renamed.pixels, renamed.width, renamed.height));
  tops = PresetCellTops(renamed);
  ASSERT_EQ(tops.size(), 2u) << "three cells, two to a row";
  const int fine = StrokeWithCell(main_window, pane, tops[0], 450);
  EXPECT_GT(fine, 0);
  EXPECT_LT(fine * 3 / 2, broad) << "the first cell is \"Fine Detail\" now: broad " << broad << ", fine " << fine;

  const plat::OtherClientWindow again = OpenPresetPane(main_window);
  ASSERT_NE(again.id, 0u);
  tops = PresetCellTops(WaitForPresetRows(again, 2));
  ASSERT_GE(tops.size(), 2u);
  const int wide = StrokeWithCell(main_window, again, tops[1], 650);
  EXPECT_GT(wide * 3 / 2, broad) << "\"wide\" paints as \"Broad Impasto\" did: broad " << broad << ", wide " << wide;

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
