// The toolbox on the running program: keys the user bound in the shortcut
// file open the toolbox panel and, pressed while the panel holds the
// keyboard, add the current colour as a local swatch, which the panel shows;
// the session's end keeps the painting with its toolbox, and the painting
// opened again brings the swatch back to the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

using program_test::Clock;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

void PressKey(const char* key) {
  ASSERT_TRUE(plat::SetKeyForTesting(key, true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// The user's own shortcut file (UTF-16, as the program keeps it): T opens
// the toolbox, A adds the current colour as a local swatch.
void WriteShortcuts(const std::filesystem::path& root) {
  const std::filesystem::path user = root / "data" / "Vantrel Design" / "Tintora";
  std::filesystem::create_directories(user);
  const std::u16string text =
      u"Toggle Toolbox:\tKey=T, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
      u"Add Current Colour As Local Swatch:\tKey=A, Ctrl=Off, Shift=Off, Alt=Off, \r\n";
  std::ofstream out(user / "currentshortcuts.sck", std::ios::binary);
  for (char16_t c : text) {
    out.put(static_cast<char>(c & 0xFF));
    out.put(static_cast<char>(c >> 8));
  }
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

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return a.size() + b.size();
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

// In a program started in the folder (with the arguments): T opens the
// panel, which takes the keyboard as it opens; the keys pressed then go to
// the panel's own window and still run their shortcuts. The panel's picture
// after them; the program then ends as the session ends. With close_again,
// T pressed once more closes the panel before that.
std::vector<uint32_t> PanelAfterKeys(const std::filesystem::path& root, const std::vector<const char*>& keys,
                                     std::vector<std::string> arguments = {}, bool close_again = false) {
  StartedProgram program(root, true, std::move(arguments));
  EXPECT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  EXPECT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  if (main_window.id == 0) return {};
  PressKey("t");
  const plat::OtherClientWindow panel = WaitForPanel(main_window);
  EXPECT_NE(panel.id, 0u) << "the toolbox panel opens " << program.Errors();
  if (panel.id == 0) return {};
  for (int tries = 0; tries < 100 && plat::FocusedWindowForTesting() != panel.id; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(plat::FocusedWindowForTesting(), panel.id) << "the panel holds the keyboard";
  for (const char* key : keys) PressKey(key);
  std::vector<uint32_t> pixels = SettledPixels(panel);
  if (close_again) {
    PressKey("t");
    bool gone = false;
    for (int tries = 0; tries < 100 && !gone; ++tries) {
      gone = true;
      for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) gone = gone && w.id != panel.id;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "T pressed on the panel closes it";
  }
  EXPECT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  return pixels;
}

// What the panel shows is its own picture: the list's light frame fills its
// middle.
size_t LightPixels(const std::vector<uint32_t>& pixels) {
  return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
    return ((p >> 16) & 0xFFu) > 0xE0u && ((p >> 8) & 0xFFu) > 0xE0u && (p & 0xFFu) > 0xE0u;
  }));
}

TEST_F(ProgramOnDesktop, TheToolboxShowsItsSwatchAndBringsItBackWithThePainting) {
  tintora_test::TempFolder first("toolbox");
  WriteShortcuts(first.root());
  const std::vector<uint32_t> empty = PanelAfterKeys(first.root(), {}, {}, true);
  ASSERT_FALSE(empty.empty());
  EXPECT_GT(LightPixels(empty), empty.size() / 2) << "the panel is drawn, not hidden or black";

  tintora_test::TempFolder folder("toolbox");
  WriteShortcuts(folder.root());
  const std::vector<uint32_t> with_swatch = PanelAfterKeys(folder.root(), {"a"});
  ASSERT_EQ(with_swatch.size(), empty.size());
  EXPECT_GT(Differing(empty, with_swatch), 200u) << "the swatch section shows";
  // The swatch made the painting one the session's end keeps.
  const std::filesystem::path user = folder.root() / "data" / "Vantrel Design" / "Tintora";
  ASSERT_TRUE(std::filesystem::exists(user / "TNRestart.ptg"));

  const std::vector<uint32_t> reopened = PanelAfterKeys(folder.root(), {}, {"-rm"});
  ASSERT_EQ(reopened.size(), empty.size());
  EXPECT_EQ(Differing(reopened, with_swatch), 0u) << "the swatch is back with the painting";
}

}  // namespace
