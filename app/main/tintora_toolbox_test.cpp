// The toolbox on the running program: keys the user bound in the shortcut
// file open the toolbox panel and, pressed while the panel holds the
// keyboard, add the current colour as a local swatch, which the panel shows;
// the session's end keeps the painting with its toolbox, and the painting
// opened again brings the swatch back to the panel, where an Alt+click on
// it deletes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::Clock;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

// The user's own shortcut file (UTF-16, as the program keeps it): T opens
// the toolbox, A adds the current colour as a local swatch.
void WriteShortcuts(const std::filesystem::path& root) {
  program_test::WriteUserShortcuts(
      root,
      u"Toggle Toolbox:\tKey=T, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
      u"Add Current Colour As Local Swatch:\tKey=A, Ctrl=Off, Shift=Off, Alt=Off, \r\n");
}

// The first top-level window of the program that is not its main window.
plat::OtherClientWindow WaitForPanel(const plat::OtherClientWindow& main_window) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id != main_window.id && w.rect.right - w.rect.left < 600) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The panel's picture once it is drawn (a window not yet drawn reads as one
// colour) and two looks 200 ms apart agree.
std::vector<uint32_t> SettledPixels(const plat::OtherClientWindow& window) {
  const int32_t width = window.rect.right - window.rect.left;
  const int32_t height = window.rect.bottom - window.rect.top;
  std::vector<uint32_t> before = plat::ReadBackOtherClientWindowForTesting(window.id, width, height);
  for (int tries = 0; tries < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<uint32_t> again = plat::ReadBackOtherClientWindowForTesting(window.id, width, height);
    const bool drawn =
        !again.empty() && std::any_of(again.begin(), again.end(), [&](uint32_t p) { return p != again[0]; });
    const bool settled = drawn && again == before;
    before = std::move(again);
    if (settled) break;
  }
  return before;
}

// The panel's settled picture once shown(picture) holds, or the last one
// after 30 s: a loaded machine may not have handled the key or click yet
// when two looks agree.
using PanelShown = std::function<bool(const std::vector<uint32_t>& pixels)>;
std::vector<uint32_t> SettledPixelsShowing(const plat::OtherClientWindow& window, const PanelShown& shown) {
  std::vector<uint32_t> pixels = SettledPixels(window);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (shown && !shown(pixels) && std::chrono::steady_clock::now() < end) pixels = SettledPixels(window);
  return pixels;
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return a.size() + b.size();
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

// What a test does with the panel once its picture was read.
using PanelStep = std::function<void(const plat::OtherClientWindow& panel)>;

// In a program started in the folder (with the arguments): T opens the
// panel, which takes the keyboard as it opens; the keys pressed then go to
// the panel's own window and still run their shortcuts. A panel that was
// open when the program last ended opens by itself at the start (reopened):
// T is not pressed for it. The panel's picture after the keys (once it is
// shown(), if given); then the step, and the program ends as the session
// ends.
std::vector<uint32_t> PanelAfterKeys(const std::filesystem::path& root, const std::vector<const char*>& keys,
                                     std::vector<std::string> arguments = {}, const PanelStep& then = {},
                                     const PanelShown& shown = {}, bool reopened = false) {
  StartedProgram program(root, true, std::move(arguments));
  EXPECT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  EXPECT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  if (main_window.id == 0) return {};
  if (!reopened) PressKey("t", 500);
  const plat::OtherClientWindow panel = WaitForPanel(main_window);
  EXPECT_NE(panel.id, 0u) << "the toolbox panel opens " << program.Errors();
  if (panel.id == 0) return {};
  if (!reopened) {
    for (int tries = 0; tries < 100 && plat::FocusedWindowForTesting() != panel.id; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(plat::FocusedWindowForTesting(), panel.id) << "the panel holds the keyboard";
  }
  for (const char* key : keys) PressKey(key, 500);
  std::vector<uint32_t> pixels = SettledPixelsShowing(panel, shown);
  if (then) then(panel);
  EXPECT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  return pixels;
}

bool IsShown(const plat::OtherClientWindow& window) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id == window.id) return true;
  }
  return false;
}

// What the panel shows is its own picture: the list's light frame fills its
// middle.
size_t LightPixels(const std::vector<uint32_t>& pixels) {
  return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
    return ((p >> 16) & 0xFFu) > 0xE0u && ((p >> 8) & 0xFFu) > 0xE0u && (p & 0xFFu) > 0xE0u;
  }));
}

// The middle of the swatch's chip in the panel: the coloured pixels the
// picture with the swatch shows and the empty panel does not.
bool ChipMiddle(const std::vector<uint32_t>& empty, const std::vector<uint32_t>& with, int32_t width, int32_t* x,
                int32_t* y) {
  int64_t sum_x = 0;
  int64_t sum_y = 0;
  int64_t count = 0;
  for (size_t i = 0; i < with.size() && i < empty.size(); ++i) {
    const int32_t r = (with[i] >> 16) & 0xFF;
    const int32_t g = (with[i] >> 8) & 0xFF;
    const int32_t b = with[i] & 0xFF;
    if (with[i] == empty[i] || std::max({r, g, b}) - std::min({r, g, b}) < 80) continue;
    sum_x += static_cast<int64_t>(i % static_cast<size_t>(width));
    sum_y += static_cast<int64_t>(i / static_cast<size_t>(width));
    ++count;
  }
  if (count == 0) return false;
  *x = static_cast<int32_t>(sum_x / count);
  *y = static_cast<int32_t>(sum_y / count);
  return true;
}

TEST_F(ProgramOnDesktop, TheToolboxShowsItsSwatchAndBringsItBackWithThePainting) {
  tintora_test::TempFolder first("toolbox");
  WriteShortcuts(first.root());
  const std::vector<uint32_t> empty = PanelAfterKeys(first.root(), {}, {}, [](const plat::OtherClientWindow& panel) {
    PressKey("t", 500);
    for (int tries = 0; tries < 100 && IsShown(panel); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(IsShown(panel)) << "T pressed on the panel closes it";
  });
  ASSERT_FALSE(empty.empty());
  EXPECT_GT(LightPixels(empty), empty.size() / 2) << "the panel is drawn, not hidden or black";

  tintora_test::TempFolder folder("toolbox");
  WriteShortcuts(folder.root());
  const std::vector<uint32_t> with_swatch =
      PanelAfterKeys(folder.root(), {"a"}, {}, {},
                     [&](const std::vector<uint32_t>& shown) { return Differing(empty, shown) > 200u; });
  ASSERT_EQ(with_swatch.size(), empty.size());
  EXPECT_GT(Differing(empty, with_swatch), 200u) << "the swatch section shows";
  // The swatch made the painting one the session's end keeps.
  const std::filesystem::path user = folder.root() / "data" / "Vantrel Design" / "Tintora";
  ASSERT_TRUE(std::filesystem::exists(user / "TNRestart.ptg"));

  // Brought back with the painting, in the panel that was open when that
  // session ended; an Alt+click on its chip then deletes it, and the panel
  // is empty again.
  std::vector<uint32_t> after_delete;
  const std::vector<uint32_t> reopened =
      PanelAfterKeys(folder.root(), {}, {"-rm"}, [&](const plat::OtherClientWindow& panel) {
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_TRUE(ChipMiddle(empty, with_swatch, panel.rect.right - panel.rect.left, &x, &y));
        ASSERT_TRUE(plat::MovePointerForTesting(panel.rect.left + x, panel.rect.top + y));
        ASSERT_TRUE(plat::SetKeyForTesting("Alt_L", true));
        const std::vector<uint32_t> pointed = SettledPixels(panel);
        ASSERT_TRUE(plat::ClickForTesting(1));
        // The program reads where the pointer is when it takes the click:
        // the pointer and Alt stay until the panel has answered it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        (void)SettledPixelsShowing(panel, [&](const std::vector<uint32_t>& shown) { return shown != pointed; });
        ASSERT_TRUE(plat::SetKeyForTesting("Alt_L", false));
        // Away from the panel, so that no cell under the pointer is lit.
        ASSERT_TRUE(plat::MovePointerForTesting(5, 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        after_delete =
            SettledPixelsShowing(panel, [&](const std::vector<uint32_t>& shown) { return Differing(shown, empty) == 0u; });
      }, {}, true);
  ASSERT_EQ(reopened.size(), empty.size());
  EXPECT_EQ(Differing(reopened, with_swatch), 0u) << "the swatch is back with the painting";
  EXPECT_EQ(Differing(after_delete, empty), 0u) << "Alt+click deleted the swatch";
}

}  // namespace
