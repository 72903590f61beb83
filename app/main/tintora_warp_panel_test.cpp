// The warp dialog on the running program, as a painter uses it: a stroke
// kept by a first session, opened again, the warp dialog opened by its
// command's key (the warp tool current while it is open), the stroke pushed
// about on the canvas, a slider of the dialog moved, and Cancel: the stroke
// shows as it was, and the painting the session keeps holds the cells the
// first one kept. The dialog's picture is kept as "warp_panel.png" in the
// build's screenshots folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "app/main/program_test_support.h"
#include "app/main/saved_painting_test_support.h"
#include "framework/core/file_stream.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::BlankCanvasPixels;
using program_test::Clock;
using program_test::DialogWindow;
using program_test::DragAlongRow;
using program_test::PressWithControl;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WaitForOtherWindows;
using program_test::WaitForWindowGone;

// The stroke's row in the main window and its columns, above where the
// dialog opens (centred on the main window); the warp's drag crosses it.
constexpr int kStrokeRow = 150;
constexpr int kStrokeLeft = 420;
constexpr int kStrokeRight = 780;
constexpr int kWarpColumn = 600;
// The rows of the painting the comparison reads, above the mark that makes
// the second session's painting one to keep.
constexpr int kComparedRows = 700;
constexpr int kMarkRow = 850;
// In the dialog's window: the move slider's track.
constexpr int kTrackRow = 212;
constexpr int kTrackLeft = 114;
constexpr int kTrackRight = 234;

void WriteShortcuts(const std::filesystem::path& root) {
  program_test::WriteUserShortcuts(root, u"Show Warp Panel:\tKey=J, Ctrl=On, Shift=Off, Alt=Off, \r\n");
}

// The stroke's band of the main window's picture.
std::vector<uint32_t> Band(const std::vector<uint32_t>& pixels) {
  std::vector<uint32_t> out;
  for (int y = kStrokeRow - 60; y <= kStrokeRow + 60; ++y) {
    for (int x = kStrokeLeft - 30; x <= kStrokeRight + 30; ++x) out.push_back(program_test::At(pixels, x, y) & 0xFFFFFF);
  }
  return out;
}

std::vector<uint32_t> BandOnceChanged(const plat::OtherClientWindow& main_window, const std::vector<uint32_t>& from) {
  std::vector<uint32_t> band;
  for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
    band = Band(program_test::SettledMainWindowPixels(main_window));
    if (band != from) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return band;
}

// A drag with the left button between two points of the main window.
void Drag(const plat::OtherClientWindow& window, int x0, int y0, int x1, int y1) {
  ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x0, window.rect.top + y0));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int step = 1; step <= 20; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x0 + (x1 - x0) * step / 20,
                                            window.rect.top + y0 + (y1 - y0) * step / 20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The colours of the first layer's cells in the rows above kComparedRows.
std::vector<uint32_t> KeptCells(const std::filesystem::path& path) {
  std::vector<uint32_t> cells;
  CCanvas canvas;
  CProjectInfo project(1280, 994, vCString(u"Read"), vCString(), nullptr);
  EXPECT_EQ(canvas.SetUp(project), kResultSuccess);
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) {
    ADD_FAILURE() << "the kept painting opens: " << path;
    return cells;
  }
  program_test::ReadSavedLayers(file, &canvas);
  // The painting's layer is read in above any the canvas was set up with.
  CLayer* layer = AsPaintLayer(canvas.layerManager.GetLayer(canvas.layerManager.GetLayerCount() - 1));
  if (layer == nullptr) {
    ADD_FAILURE() << "a paint layer";
    return cells;
  }
  CPaintCellNav nav(layer->GetCells());
  for (int32_t y = 0; y < nav.GetHeight() && y < kComparedRows; ++y) {
    nav.BeginRow(y, 0);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPaintCell* cell = nav.Next();
      cells.push_back(cell != nullptr ? cell->colour : 0u);
    }
  }
  return cells;
}

TEST_F(ProgramOnDesktop, AWarpCancelledLeavesThePaintingsCellsAsTheyWere) {
  tintora_test::TempFolder folder("warp-panel");
  const std::filesystem::path user = folder.root() / "data" / "Vantrel Design" / "Tintora";
  const std::filesystem::path kept = folder.root() / "stroke.ptg";
  WriteShortcuts(folder.root());
  {
    // A first session paints the stroke and keeps it.
    StartedProgram program(folder.root(), true);
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    const std::vector<uint32_t> blank = Band(BlankCanvasPixels(main_window));
    DragAlongRow(main_window, kStrokeRow, kStrokeLeft, (kStrokeRight - kStrokeLeft) / 10);
    ASSERT_NE(BandOnceChanged(main_window, blank), blank) << "the stroke shows";
    ASSERT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
    ASSERT_TRUE(std::filesystem::exists(user / "TNRestart.ptg"));
    std::filesystem::rename(user / "TNRestart.ptg", kept);
  }
  const std::vector<uint32_t> first = KeptCells(kept);
  ASSERT_FALSE(first.empty());
  ASSERT_GT(std::count_if(first.begin(), first.end(), [](uint32_t colour) { return colour != 0; }), 1000)
      << "the kept stroke's paint";

  StartedProgram program(folder.root(), true, {kept.string()});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  std::vector<uint32_t> painted;
  for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
    painted = Band(program_test::SettledMainWindowPixels(main_window));
    size_t dark = 0;
    for (uint32_t p : painted) dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 500 ? 1 : 0;
    if (dark > 1000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  PressWithControl("j");
  ASSERT_TRUE(WaitForOtherWindows(main_window, 1)) << "the warp dialog opens " << program.Errors();
  const plat::OtherClientWindow dialog = DialogWindow(main_window);
  ASSERT_NE(dialog.id, 0u);
  program_test::WaitForWindowDrawn(dialog);
  const int dialog_width = dialog.rect.right - dialog.rect.left;
  const int dialog_height = dialog.rect.bottom - dialog.rect.top;
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::WriteScreenshotPng(
      std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "warp_panel.png",
      plat::ReadBackOtherClientWindowForTesting(dialog.id, dialog_width, dialog_height), dialog_width, dialog_height));

  // The warp tool pushes the stroke's paint down across its row.
  Drag(main_window, kWarpColumn, kStrokeRow - 40, kWarpColumn, kStrokeRow + 50);
  program_test::ParkPointer(main_window);
  const std::vector<uint32_t> warped = BandOnceChanged(main_window, painted);
  EXPECT_NE(warped, painted) << "the warp shows on the canvas";

  // The move slider's thumb, from the middle of its track to its end.
  const std::vector<uint32_t> dialog_before =
      plat::ReadBackOtherClientWindowForTesting(dialog.id, dialog_width, dialog_height);
  Drag(dialog, (kTrackLeft + kTrackRight) / 2, kTrackRow, kTrackRight + 40, kTrackRow);
  EXPECT_NE(plat::ReadBackOtherClientWindowForTesting(dialog.id, dialog_width, dialog_height), dialog_before)
      << "the slider moves";

  // Cancel (Escape) gives the layer its paint back.
  ASSERT_TRUE(plat::SetKeyForTesting("Escape", true));
  ASSERT_TRUE(plat::SetKeyForTesting("Escape", false));
  ASSERT_TRUE(WaitForWindowGone(dialog.id)) << "Cancel closes the dialog";
  program_test::ParkPointer(main_window);
  EXPECT_EQ(BandOnceChanged(main_window, warped), painted) << "the stroke shows as it was";

  // A mark far below makes the painting one to keep; the rows above it hold
  // what the first session kept.
  DragAlongRow(main_window, kMarkRow, 420, 10);
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  ASSERT_TRUE(std::filesystem::exists(user / "TNRestart.ptg"));
  const std::vector<uint32_t> second = KeptCells(user / "TNRestart.ptg");
  ASSERT_EQ(second.size(), first.size());
  size_t differing = 0;
  for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u) << "cells changed by a cancelled warp";
}

}  // namespace
