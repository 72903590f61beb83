// The tool settings on the running program, as a painter uses them: the
// Settings pod opens the pane of the oil brush of a first start, its stack
// shows the brush's sliders, and the thinners slider dragged to its end
// makes the next stroke lay thinned, translucent paint, read back from the
// cells of the painting that the session's end keeps.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/painting_file.h"
#include "app/layers/project_info.h"
#include "app/main/program_test_support.h"
#include "app/main/saved_painting_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::BlankCanvasPixels;
using program_test::ClickAt;
using program_test::Clock;
using program_test::DragAlongRow;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WaitForOtherWindows;

// The Settings pod above the docked tool picker of a first start's window.
constexpr int kSettingsPodX = 38;
constexpr int kSettingsPodY = 694;
// In the pane's window: the thinners slider's track (the second slider,
// under the header, the pressure slider and a separator), and how much of
// the window the test reads back (the pane may reach past the screen's
// bottom edge, which nothing reads).
constexpr int kTrackRow = 160;
constexpr int kTrackLeft = 114;
constexpr int kTrackRight = 234;
constexpr int kPaneRowsRead = 200;
// The two strokes' rows in the window; the canvas lies under the strip.
constexpr int kFirstStrokeRow = 300;
constexpr int kSecondStrokeRow = 450;

// The slider's level, lit in the interface's yellow-green, along its track.
int LevelPixels(const std::vector<uint32_t>& pixels, int width) {
  int n = 0;
  for (int x = kTrackLeft - 4; x <= kTrackRight + 4; ++x) {
    const uint32_t p = pixels[static_cast<size_t>(kTrackRow) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    n += ((p >> 16) & 0xFFu) > 0xB0u && ((p >> 8) & 0xFFu) > 0xF0u && (p & 0xFFu) < 0x90u ? 1 : 0;
  }
  return n;
}

plat::OtherClientWindow PaneWindow(const plat::OtherClientWindow& main_window) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id != main_window.id) return w;
  }
  return {};
}

std::vector<uint32_t> PanePixels(const plat::OtherClientWindow& pane) {
  return plat::ReadBackOtherClientWindowForTesting(pane.id, pane.rect.right - pane.rect.left, kPaneRowsRead);
}

// The summed alpha of the painting's cells above and below the row.
program_test::PaintAboveAndBelow PaintOfPainting(const std::filesystem::path& path, int32_t split_row) {
  program_test::PaintAboveAndBelow paint;
  // A canvas of the first painting's size (the window's width, 30 less than
  // its height) takes the layers.
  CCanvas canvas;
  CProjectInfo project(1280, 994, vCString(u"Read"), vCString(), nullptr);
  EXPECT_EQ(canvas.SetUp(project), kResultSuccess);
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) {
    ADD_FAILURE() << "the kept painting opens";
    return paint;
  }
  program_test::ReadSavedLayers(file, &canvas);
  if (!program_test::SumPaintAboveAndBelow(canvas, split_row, &paint)) ADD_FAILURE() << "a paint layer";
  return paint;
}

TEST_F(ProgramOnDesktop, TheSettingsPodOpensTheOilBrushsSettingsWhoseThinnersSliderThinsTheNextStroke) {
  tintora_test::TempFolder folder("tool_settings");
  const std::filesystem::path restart = folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsBlankPaper(BlankCanvasPixels(main_window))) << "the blank canvas";

  // A stroke with the brush as a first start has it.
  DragAlongRow(main_window, kFirstStrokeRow, 420, 40);

  // The Settings pod opens the pane in a window of its own; the thinners
  // slider stands at a quarter of its track.
  ClickAt(main_window, kSettingsPodX, kSettingsPodY);
  ASSERT_TRUE(WaitForOtherWindows(main_window, 1)) << "the tool settings open";
  plat::OtherClientWindow pane = PaneWindow(main_window);
  std::vector<uint32_t> before;
  for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pane = PaneWindow(main_window);
    before = PanePixels(pane);
    if (!before.empty() && LevelPixels(before, pane.rect.right - pane.rect.left) > 10) break;
  }
  const int width = pane.rect.right - pane.rect.left;
  std::string shown;
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
    shown += " [" + std::to_string(w.rect.left) + "," + std::to_string(w.rect.top) + " " +
             std::to_string(w.rect.right - w.rect.left) + "x" + std::to_string(w.rect.bottom - w.rect.top) + "]";
  ASSERT_FALSE(before.empty()) << "windows:" << shown;
  const int level_before = LevelPixels(before, width);
  EXPECT_GT(level_before, 10) << "the thinners slider shows the brush's 25%";
  EXPECT_LT(level_before, 60);

  // Its thumb, at the level's end, dragged past the track's right end.
  const int thumb_x = pane.rect.left + kTrackLeft + level_before + 3;
  const int row = pane.rect.top + kTrackRow;
  ASSERT_TRUE(plat::MovePointerForTesting(thumb_x, row));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int x = thumb_x; x <= pane.rect.left + kTrackRight + 40; x += 8) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    ASSERT_TRUE(plat::MovePointerForTesting(x, row));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::vector<uint32_t> after;
  for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    after = PanePixels(pane);
    if (!after.empty() && LevelPixels(after, width) > 100) break;
  }
  ASSERT_FALSE(after.empty());
  EXPECT_GT(LevelPixels(after, width), 100) << "the slider stands at its end";

  // The next stroke, below the first, lays thinned paint.
  DragAlongRow(main_window, kSecondStrokeRow, 420, 40);

  // The session's end keeps the painting; its cells tell the strokes apart.
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  ASSERT_TRUE(std::filesystem::exists(restart));
  const program_test::PaintAboveAndBelow paint = PaintOfPainting(restart, (kFirstStrokeRow + kSecondStrokeRow) / 2);
  EXPECT_GT(paint.above, 0) << "the first stroke's paint";
  EXPECT_GT(paint.below, 0) << "the second stroke's paint";
  EXPECT_LT(paint.below * 2, paint.above) << "thinned paint: " << paint.above << " then " << paint.below;
}

}  // namespace
