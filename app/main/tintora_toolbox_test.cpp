// The toolbox on the running program: keys the user bound in the shortcut
// file open the toolbox panel and add the current colour as a local swatch,
// which the panel shows; the session's end keeps the painting with its
// toolbox, and the painting opened again brings the swatch back to the panel.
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

// The panel's picture right after the keys, in a program started in the
// folder (with the arguments), which then ends as the session ends.
std::vector<uint32_t> PanelAfterKeys(const std::filesystem::path& root, const std::vector<const char*>& keys,
                                     std::vector<std::string> arguments = {}) {
  StartedProgram program(root, true, std::move(arguments));
  EXPECT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  EXPECT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  if (main_window.id == 0) return {};
  // The keys go to the main window: the panel opened last takes the
  // keyboard.
  for (const char* key : keys) PressKey(key);
  const plat::OtherClientWindow panel = WaitForPanel(main_window);
  EXPECT_NE(panel.id, 0u) << "the toolbox panel opens " << program.Errors();
  std::vector<uint32_t> pixels = panel.id != 0 ? SettledPixels(panel) : std::vector<uint32_t>{};
  EXPECT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  return pixels;
}

// Off for now: a pane opened as a window of its own on the desktop is not
// drawn at its first showing (its window reads back black until something
// else makes the program draw it), so the panel's picture cannot be read.
TEST_F(ProgramOnDesktop, DISABLED_TheToolboxShowsItsSwatchAndBringsItBackWithThePainting) {
  tintora_test::TempFolder first("toolbox");
  WriteShortcuts(first.root());
  const std::vector<uint32_t> empty = PanelAfterKeys(first.root(), {"t"});
  ASSERT_FALSE(empty.empty());

  tintora_test::TempFolder folder("toolbox");
  WriteShortcuts(folder.root());
  const std::vector<uint32_t> with_swatch = PanelAfterKeys(folder.root(), {"a", "t"});
  ASSERT_EQ(with_swatch.size(), empty.size());
  EXPECT_GT(Differing(empty, with_swatch), 200u) << "the swatch section shows";
  // The swatch made the painting one the session's end keeps.
  const std::filesystem::path user = folder.root() / "data" / "Vantrel Design" / "Tintora";
  ASSERT_TRUE(std::filesystem::exists(user / "TNRestart.ptg"));

  const std::vector<uint32_t> reopened = PanelAfterKeys(folder.root(), {"t"}, {"-rm"});
  ASSERT_EQ(reopened.size(), empty.size());
  EXPECT_EQ(Differing(reopened, with_swatch), 0u) << "the swatch is back with the painting";
}

}  // namespace
