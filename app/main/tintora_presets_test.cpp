// The Presets pod on the running program, as a painter uses it: a long press
// opens the menu of the oil brush's presets, which a first start has copied
// into the user's resources; a preset chosen in it sets the brush, and the
// next stroke is painted with it.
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
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::StrokeAlongRow;
using program_test::WaitForMainWindow;

TEST_F(ProgramOnDesktop, ThePresetsPodsMenuSetsTheBrushFromAShippedPreset) {
  tintora_test::TempFolder folder("presets-pod");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
  ASSERT_TRUE(program_test::ShowsBlankPaper(blank));
  // The first start has copied the presets that ship into the user's folder.
  EXPECT_TRUE(std::filesystem::exists(folder.root() /
                                      "data/Vantrel Design/Tintora/Resources/Tool Presets/Oil Brush/Oils/"
                                      "Broad Impasto.prs"));

  // Tab takes the pickers away; the presets pod stands beside the tool pod.
  PressKey("Tab", 400);
  const std::vector<uint32_t> retracted = SettledMainWindowPixels(main_window);
  const int before = StrokeAlongRow(main_window, retracted, 300);
  ASSERT_GT(before, 0) << "the oil brush paints";

  // A long press opens the menu; its last entry is the "Oils" category
  // (after "Glazes"), whose first preset is "Broad Impasto".
  program_test::ChooseFirstOilsPresetFromThePod(main_window);

  // The next stroke is painted with the preset's broad brush.
  const std::vector<uint32_t> chosen = SettledMainWindowPixels(main_window);
  const int after = StrokeAlongRow(main_window, chosen, 650);
  EXPECT_GT(after, before * 3 / 2) << "before " << before << ", after " << after;

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
