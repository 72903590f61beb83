// A script played on the running program as a painter plays one: a
// hand-written script named on the command line opens the script player,
// Enter plays it into a new painting of the size its header gives, its first
// stroke shows on the screen in the red the script sets, with a note in a
// bubble that the script takes away again, and Escape during the long pause
// after it pauses the playback, so that the second stroke never comes. The painting
// the session's end keeps is read back: its size and where its paint lies.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/painting_contents.h"
#include "app/document/painting_file.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "app/main/program_test_support.h"
#include "app/main/saved_painting_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::Clock;
using program_test::FocusWindow;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForWindowGone;

// The script's painting and the rows of its two strokes.
constexpr int32_t kScriptWidth = 800;
constexpr int32_t kScriptHeight = 600;
constexpr int32_t kFirstStrokeRow = 150;
constexpr int32_t kSecondStrokeRow = 450;

plat::OtherClientWindow OtherWindow(const plat::OtherClientWindow& main_window, uint64_t not_this = 0) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id != main_window.id && w.id != not_this) return w;
  }
  return {};
}

plat::OtherClientWindow WaitForOtherWindow(const plat::OtherClientWindow& main_window, uint64_t not_this = 0) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    const plat::OtherClientWindow w = OtherWindow(main_window, not_this);
    if (w.id != 0) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

bool IsSplash(const plat::OtherClientWindow& w) {
  return w.rect.right - w.rect.left == 480 && w.rect.bottom - w.rect.top == 200;
}

// The main window and the script player that a start with a script opens
// over it; the splash comes and goes first. Ids 0 when they did not appear.
std::pair<plat::OtherClientWindow, plat::OtherClientWindow> WaitForMainWindowAndPlayer(StartedProgram& program) {
  plat::OtherClientWindow main_window;
  plat::OtherClientWindow player;
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end && !program.HasEnded()) {
    bool splash = false;
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.rect.right - w.rect.left == 1280 && w.rect.bottom - w.rect.top == 1024) {
        main_window = w;
      } else if (IsSplash(w)) {
        splash = true;
      } else {
        player = w;
      }
    }
    if (main_window.id != 0 && player.id != 0 && !splash) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (main_window.id != 0) program_test::ParkPointer(main_window);
  return {main_window, player};
}

void Press(const std::string& key) {
  ASSERT_TRUE(plat::SetKeyForTesting(key, true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void KeepShot(const plat::OtherClientWindow& window, const std::string& name) {
#ifdef TINTORA_SCREENSHOT_DIR
  const int32_t width = window.rect.right - window.rect.left;
  const int32_t height = window.rect.bottom - window.rect.top;
  const std::vector<uint32_t> pixels = plat::ReadBackOtherClientWindowForTesting(window.id, width, height);
  (void)program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / (name + ".png"), pixels,
                                         width, height);
#else
  (void)window;
  (void)name;
#endif
}

// Paint of a stroke on the screen: a colour well away from grey, which
// neither the paper nor the interface around the canvas shows.
bool IsInk(uint32_t p) {
  const int r = static_cast<int>((p >> 16) & 0xFFu);
  const int g = static_cast<int>((p >> 8) & 0xFFu);
  const int b = static_cast<int>(p & 0xFFu);
  const int high = std::max(r, std::max(g, b));
  const int low = std::min(r, std::min(g, b));
  return high - low > 80;
}

// How many pixels of the main window look like paint.
int InkPixels(const std::vector<uint32_t>& pixels) {
  int n = 0;
  for (int y = 40; y < 1000; y += 2) {
    for (int x = 200; x < 1080; x += 2) n += IsInk(program_test::At(pixels, x, y)) ? 1 : 0;
  }
  return n;
}

// The pixels of the main window painted in the script's red.
int RedPixels(const std::vector<uint32_t>& pixels) {
  int n = 0;
  for (int y = 40; y < 1000; y += 2) {
    for (int x = 200; x < 1080; x += 2) {
      const uint32_t p = program_test::At(pixels, x, y);
      const int r = static_cast<int>((p >> 16) & 0xFFu);
      n += r > static_cast<int>((p >> 8) & 0xFFu) + 100 && r > static_cast<int>(p & 0xFFu) + 100 ? 1 : 0;
    }
  }
  return n;
}

struct KeptPainting {
  int32_t width = -1;
  int32_t height = -1;
  int64_t above = 0;  // the summed alpha of the cells above the split row
  int64_t below = 0;
};

KeptPainting ReadKept(const std::filesystem::path& path, int32_t split_row) {
  KeptPainting kept;
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return kept;
  CProjectInfo description;
  if (ReadPaintingStream(&file, vCString(u"kept"), file.GetLength(), &description, nullptr) != kResultSuccess) return kept;
  kept.width = description.width;
  kept.height = description.height;
  // The cells, into a canvas of the painting's size.
  CCanvas canvas;
  CProjectInfo project(description.width, description.height, vCString(u"Read"), vCString(), nullptr);
  EXPECT_EQ(canvas.SetUp(project), kResultSuccess);
  program_test::ReadSavedLayers(file, &canvas);
  program_test::PaintAboveAndBelow paint;
  if (program_test::SumPaintAboveAndBelow(canvas, split_row, &paint)) {
    kept.above = paint.above;
    kept.below = paint.below;
  }
  return kept;
}

// The alpha of every cell of the kept painting's first layer, row by row.
struct KeptCells {
  int32_t width = -1;
  int32_t height = -1;
  std::vector<uint8_t> alpha;
  uint32_t At(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? alpha[static_cast<size_t>(y) * width + x] : 0u;
  }
  // The most alpha within r cells of the point.
  uint32_t Near(int32_t x, int32_t y, int32_t r) const {
    uint32_t most = 0;
    for (int32_t dy = -r; dy <= r; ++dy)
      for (int32_t dx = -r; dx <= r; ++dx) most = std::max(most, At(x + dx, y + dy));
    return most;
  }
};

KeptCells ReadKeptCells(const std::filesystem::path& path) {
  KeptCells kept;
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return kept;
  CProjectInfo description;
  if (ReadPaintingStream(&file, vCString(u"kept"), file.GetLength(), &description, nullptr) != kResultSuccess) return kept;
  CCanvas canvas;
  CProjectInfo project(description.width, description.height, vCString(u"Read"), vCString(), nullptr);
  EXPECT_EQ(canvas.SetUp(project), kResultSuccess);
  program_test::ReadSavedLayers(file, &canvas);
  CLayer* layer = AsPaintLayer(canvas.layerManager.GetLayer(0));
  if (layer == nullptr || description.width <= 0 || description.height <= 0) return kept;
  kept.width = description.width;
  kept.height = description.height;
  kept.alpha.assign(static_cast<size_t>(kept.width) * static_cast<size_t>(kept.height), 0);
  CPaintCellNav nav(layer->GetCells());
  for (int32_t y = 0; y < nav.GetHeight() && y < kept.height; ++y) {
    nav.BeginRow(y, 0);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPaintCell* cell = nav.Next();
      if (cell != nullptr && x < kept.width) kept.alpha[static_cast<size_t>(y) * kept.width + x] = cell->colour >> 24;
    }
  }
  return kept;
}

TEST_F(ProgramOnDesktop, AScriptNamedOnTheCommandLinePlaysIntoANewPaintingAndEscapePausesIt) {
  tintora_test::TempFolder folder("script_player");
  const std::filesystem::path script = folder.root() / "Two strokes.tsc";
  std::filesystem::copy_file(std::filesystem::path(TINTORA_SCRIPTS_DIR) / "two_strokes.tsc", script);
  const std::filesystem::path restart = folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
  StartedProgram program(folder.root(), true, {script.string()});
  ASSERT_TRUE(program.Started());
  const auto [main_window, player] = WaitForMainWindowAndPlayer(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();

  // The player shows the script's header; Enter is its Play.
  ASSERT_NE(player.id, 0u) << "the script player opens " << program.Errors();
  program_test::WaitForWindowDrawn(player);
  KeepShot(player, "script_player");
  const int ink_before = InkPixels(program_test::SettledMainWindowPixels(main_window));
  // The controls open where the pointer is.
  ASSERT_TRUE(plat::MovePointerForTesting((player.rect.left + player.rect.right) / 2,
                                          (player.rect.top + player.rect.bottom) / 2));
  Press("Return");
  ASSERT_TRUE(WaitForWindowGone(player.id)) << "Play closes the player " << program.Errors();

  // The playback controls stand while it plays; the first stroke shows.
  const plat::OtherClientWindow controls = WaitForOtherWindow(main_window);
  ASSERT_NE(controls.id, 0u) << "the playback controls open " << program.Errors();
  program_test::ParkPointer(main_window);

  // After the first stroke the script shows a note on it, under a
  // spotlight, and takes it away two seconds later.
  const plat::OtherClientWindow note = WaitForOtherWindow(main_window, controls.id);
  ASSERT_NE(note.id, 0u) << "the script's note shows " << program.Errors();
  EXPECT_LT(note.rect.right - note.rect.left, 400) << "a bubble, not another pane";
  program_test::WaitForWindowDrawn(note);
  KeepShot(main_window, "script_note");
  KeepShot(note, "script_note_bubble");
  EXPECT_TRUE(WaitForWindowGone(note.id)) << "the script dismisses its note";
  std::vector<uint32_t> shown;
  for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
    shown = program_test::MainWindowPixels(main_window);
    if (InkPixels(shown) > ink_before + 200) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(InkPixels(shown), ink_before + 200) << "the first stroke is painted";
  // Its end: the paint stops growing once the pause after it has begun.
  int ink = InkPixels(shown);
  for (const auto end = Clock::now() + std::chrono::seconds(8); Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const int now = InkPixels(program_test::MainWindowPixels(main_window));
    if (now == ink) break;
    ink = now;
  }

  // Escape in the script's ten-second pause pauses it: the second stroke
  // never comes. No window manager gives the keyboard back to the main
  // window when the player closes, as one does: the test does.
  FocusWindow(main_window.id);
  Press("Escape");
  const int ink_paused = InkPixels(program_test::SettledMainWindowPixels(main_window));
  program_test::WaitForWindowDrawn(controls);
  KeepShot(controls, "playback_controls");
  std::this_thread::sleep_for(std::chrono::seconds(12));
  const std::vector<uint32_t> later = program_test::SettledMainWindowPixels(main_window);
  KeepShot(main_window, "script_paused");
  EXPECT_LT(InkPixels(later), ink_paused + 100) << "nothing more was painted";
  EXPECT_GT(RedPixels(later), 200) << "the first stroke in the red the script sets";

  // The session's end keeps the script's painting, of the header's size.
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  ASSERT_TRUE(std::filesystem::exists(restart)) << program.Errors();
  const KeptPainting kept = ReadKept(restart, (kFirstStrokeRow + kSecondStrokeRow) / 2);
  EXPECT_EQ(kept.width, kScriptWidth);
  EXPECT_EQ(kept.height, kScriptHeight);
  EXPECT_GT(kept.above, 0) << "the first stroke's paint";
  EXPECT_EQ(kept.below, 0) << "no second stroke";
}

TEST_F(ProgramOnDesktop, AHandWrittenScriptPaintsTheWavesItsFunctionComputes) {
  tintora_test::TempFolder folder("script_waves");
  const std::filesystem::path script = folder.root() / "Computed waves.tsc";
  std::filesystem::copy_file(std::filesystem::path(TINTORA_SCRIPTS_DIR) / "computed_waves.tsc", script);
  const std::filesystem::path restart = folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
  StartedProgram program(folder.root(), true, {script.string()});
  ASSERT_TRUE(program.Started());
  const auto [main_window, player] = WaitForMainWindowAndPlayer(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_NE(player.id, 0u) << "the script player opens " << program.Errors();
  program_test::WaitForWindowDrawn(player);
  ASSERT_TRUE(plat::MovePointerForTesting((player.rect.left + player.rect.right) / 2,
                                          (player.rect.top + player.rect.bottom) / 2));
  Press("Return");
  ASSERT_TRUE(WaitForWindowGone(player.id)) << "Play closes the player " << program.Errors();
  const plat::OtherClientWindow controls = WaitForOtherWindow(main_window);
  ASSERT_NE(controls.id, 0u) << "the playback controls open " << program.Errors();
  // The script asks how high its waves rise: 40 pixels, typed over the 60
  // it offers.
  const plat::OtherClientWindow input = WaitForOtherWindow(main_window, controls.id);
  ASSERT_NE(input.id, 0u) << "the script input pane opens " << program.Errors();
  program_test::WaitForWindowDrawn(input);
  KeepShot(input, "script_input_pane");
  FocusWindow(input.id);
  Press("4");
  Press("0");
  KeepShot(input, "script_input_pane_typed");
  // Enter ends the edit in the field; a second one, at the pane, is its OK.
  Press("Return");
  Press("Return");
  ASSERT_TRUE(WaitForWindowGone(input.id)) << "Enter closes the pane " << program.Errors();
  program_test::ParkPointer(main_window);
  // The playback's end takes its controls away.
  EXPECT_TRUE(WaitForWindowGone(controls.id)) << "the script plays to its end " << program.Errors();
  const std::vector<uint32_t> shown = program_test::SettledMainWindowPixels(main_window);
  KeepShot(main_window, "script_computed_waves");
  EXPECT_GT(RedPixels(shown), 200) << "the first wave in its red";
  EXPECT_GT(InkPixels(shown), RedPixels(shown) + 400) << "the other two waves in their colours";

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  const KeptCells kept = ReadKeptCells(restart);
  ASSERT_EQ(kept.width, kScriptWidth) << program.Errors();
  ASSERT_EQ(kept.height, kScriptHeight);
  // Each wave lies where the script's function put it, as high as typed:
  // paint on the wave at its crests and troughs, none at the mirrored point
  // across its row.
  for (const float row : {120.0f, 300.0f, 480.0f}) {
    for (const int32_t x : {190, 315, 440, 565, 690}) {
      const float lift = 40.0f * std::sin(static_cast<float>(x) / 40.0f);
      const int32_t on = static_cast<int32_t>(std::lround(row + lift));
      const int32_t off = static_cast<int32_t>(std::lround(row - lift));
      EXPECT_GT(kept.Near(x, on, 2), 0u) << "on the wave at " << x << ", " << on;
      EXPECT_EQ(kept.At(x, off), 0u) << "across the row at " << x << ", " << off;
    }
  }
  EXPECT_EQ(kept.Near(60, 300, 10), 0u) << "nothing before the strokes' start";
  EXPECT_EQ(kept.Near(750, 300, 10), 0u) << "nothing past their end";
}

}  // namespace
