// The colour adjustment on the running program, as a painter uses it: a
// stroke painted, the dialog opened by its command's key, its brightness
// slider dragged to the end while the canvas previews it, OK lightening the
// stroke's paint, Ctrl+Z giving back the stroke exactly as it showed and
// Ctrl+Y the lightened one again.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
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

// The stroke's row in the main window and the columns it covers, above
// where the dialog opens (centred on the main window).
constexpr int kStrokeRow = 150;
constexpr int kStrokeLeft = 420;
constexpr int kStrokeRight = 780;
// In the dialog's window: the brightness slider's track, the first row
// under the preview panel.
constexpr int kTrackRow = 260;
constexpr int kTrackLeft = 114;
constexpr int kTrackRight = 234;

void WriteShortcuts(const std::filesystem::path& root) {
  program_test::WriteUserShortcuts(
      root,
      u"Undo:\tKey=Z, Ctrl=On, Shift=Off, Alt=Off, \r\n"
      u"Redo:\tKey=Y, Ctrl=On, Shift=Off, Alt=Off, \r\n"
      u"Show Colour Adjustment Panel:\tKey=J, Ctrl=On, Shift=Off, Alt=Off, \r\n");
}

// The window's pixels as a PPM file in the folder SHOT_DIR names, when it
// names one.
void Shot(const plat::OtherClientWindow& window, const std::vector<uint32_t>& px, const std::string& name) {
  const char* dir = std::getenv("SHOT_DIR");
  if (dir == nullptr) return;
  const int32_t width = window.rect.right - window.rect.left;
  const int32_t height = static_cast<int32_t>(px.size()) / (width > 0 ? width : 1);
  std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (uint32_t p : px) {
    out.put(static_cast<char>((p >> 16) & 0xFF));
    out.put(static_cast<char>((p >> 8) & 0xFF));
    out.put(static_cast<char>(p & 0xFF));
  }
}

// The stroke's band of the main window's picture.
std::vector<uint32_t> Band(const std::vector<uint32_t>& pixels, int width) {
  std::vector<uint32_t> out;
  for (int y = kStrokeRow - 30; y <= kStrokeRow + 30; ++y) {
    for (int x = kStrokeLeft - 30; x <= kStrokeRight + 30; ++x) out.push_back(program_test::At(pixels, x, y) & 0xFFFFFF);
    (void)width;
  }
  return out;
}

// The summed red, green and blue of the band's pixels that differ from the
// blank band's: the stroke's own.
int64_t Lightness(const std::vector<uint32_t>& band, const std::vector<uint32_t>& blank) {
  int64_t sum = 0;
  for (size_t i = 0; i < band.size(); ++i) {
    if (band[i] == blank[i]) continue;
    sum += ((band[i] >> 16) & 0xFF) + ((band[i] >> 8) & 0xFF) + (band[i] & 0xFF);
  }
  return sum;
}

// The main window's settled picture once its stroke band differs from the
// one given (or 20 s went by).
std::vector<uint32_t> BandOnceChanged(const plat::OtherClientWindow& main_window, const std::vector<uint32_t>& from) {
  const int width = main_window.rect.right - main_window.rect.left;
  std::vector<uint32_t> band;
  for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
    band = Band(program_test::SettledMainWindowPixels(main_window), width);
    if (band != from) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return band;
}

TEST_F(ProgramOnDesktop, BrightnessRaisedLightensTheStrokeAndCtrlZGivesItBack) {
  tintora_test::TempFolder folder("adjustment");
  WriteShortcuts(folder.root());
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const int width = main_window.rect.right - main_window.rect.left;
  const std::vector<uint32_t> blank = Band(BlankCanvasPixels(main_window), width);

  DragAlongRow(main_window, kStrokeRow, kStrokeLeft, (kStrokeRight - kStrokeLeft) / 10);
  const std::vector<uint32_t> painted = BandOnceChanged(main_window, blank);
  ASSERT_NE(painted, blank) << "the stroke shows";
  const int64_t painted_light = Lightness(painted, blank);

  PressWithControl("j");
  ASSERT_TRUE(WaitForOtherWindows(main_window, 1)) << "the colour adjustment opens " << program.Errors();
  plat::OtherClientWindow dialog = DialogWindow(main_window);
  ASSERT_NE(dialog.id, 0u);
  program_test::WaitForWindowDrawn(dialog);
  const int dialog_width = dialog.rect.right - dialog.rect.left;
  const int dialog_height = dialog.rect.bottom - dialog.rect.top;
  Shot(dialog, plat::ReadBackOtherClientWindowForTesting(dialog.id, dialog_width, dialog_height), "adjustment_dialog");

  // The slider's thumb, in the middle of its track, dragged past its end.
  const int row = dialog.rect.top + kTrackRow;
  const int middle = dialog.rect.left + (kTrackLeft + kTrackRight) / 2;
  ASSERT_TRUE(plat::MovePointerForTesting(middle, row));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int x = middle; x <= dialog.rect.left + kTrackRight + 40; x += 8) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    ASSERT_TRUE(plat::MovePointerForTesting(x, row));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  program_test::ParkPointer(main_window);

  // The canvas previews the lighter paint before anything is applied.
  const std::vector<uint32_t> previewed = BandOnceChanged(main_window, painted);
  Shot(dialog, plat::ReadBackOtherClientWindowForTesting(dialog.id, dialog_width, dialog_height), "adjustment_moved");
  EXPECT_GT(Lightness(previewed, blank), painted_light) << "the preview lightens the stroke";

  // OK (Enter) applies it.
  ASSERT_TRUE(plat::SetKeyForTesting("Return", true));
  ASSERT_TRUE(plat::SetKeyForTesting("Return", false));
  ASSERT_TRUE(WaitForWindowGone(dialog.id)) << "OK closes the dialog";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<uint32_t> lightened = Band(program_test::SettledMainWindowPixels(main_window), width);
  EXPECT_GT(Lightness(lightened, blank), painted_light + painted_light / 10) << "OK lightens the stroke";

  PressWithControl("z");
  EXPECT_EQ(BandOnceChanged(main_window, lightened), painted) << "Ctrl+Z gives the stroke back exactly";
  PressWithControl("y");
  EXPECT_EQ(BandOnceChanged(main_window, painted), lightened) << "Ctrl+Y lightens it again";

  EXPECT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
