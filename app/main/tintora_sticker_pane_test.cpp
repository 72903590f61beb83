// The sticker library's pane on the running program: a click on the
// Stickers pod opens it, its header buttons show their texts, the row of
// the shipped "Basics" category shows the "Shapes" sheet's cell with the
// sheet's preview, and a click on the cell floats the sheet in a pane of its
// own; the library's close button closes it, and the canvas shows again at
// once where it lay. The pane's picture is kept as "sticker_pane.png" in the
// build's screenshots folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::ClickAt;
using program_test::ClickInWindow;
using program_test::LookAt;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WindowLook;

// The Stickers pod, the top one of the column over the tool pod once Tab
// has taken the pickers away.
constexpr int kStickersPodX = 38;
constexpr int kStickersPodY = 770;
// Points of the floating pane, from its top-left corner: the second
// category row ("Basics", below the recent row and "Stickers"), the first
// cell's preview and the header's import button.
constexpr int kBasicsRowX = 60;
constexpr int kBasicsRowY = 123;
constexpr int kPreviewLeft = 202;
constexpr int kPreviewTop = 110;
constexpr int kPreviewRight = 312;
constexpr int kPreviewBottom = 184;
constexpr int kImportLeft = 200;
constexpr int kImportTop = 60;
constexpr int kImportRight = 310;
constexpr int kImportBottom = 76;

// Pixels of the rectangle whose colour is far from grey: the stickers of a
// preview.
int ColouredPixels(const WindowLook& look, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom && y < look.height; ++y) {
    for (int x = left; x < right && x < look.width; ++x) {
      const uint32_t p = look.At(x, y);
      const int r = static_cast<int>((p >> 16) & 0xFF);
      const int g = static_cast<int>((p >> 8) & 0xFF);
      const int b = static_cast<int>(p & 0xFF);
      n += std::max({r, g, b}) - std::min({r, g, b}) > 80 ? 1 : 0;
    }
  }
  return n;
}

// Pixels of the rectangle of the colour.
int PixelsOf(const WindowLook& look, uint32_t colour, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom && y < look.height; ++y) {
    for (int x = left; x < right && x < look.width; ++x) n += look.At(x, y) == colour ? 1 : 0;
  }
  return n;
}

TEST_F(ProgramOnDesktop, TheStickersPodOpensTheLibraryWhoseCellFloatsItsSheet) {
  tintora_test::TempFolder folder("sticker-pane");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsBlankPaper(program_test::BlankCanvasPixels(main_window)));

  PressKey("Tab", 400);
  ClickAt(main_window, kStickersPodX, kStickersPodY);
  program_test::ParkPointer(main_window);
  const plat::OtherClientWindow pane = program_test::WaitForPaneWindow(main_window);
  ASSERT_NE(pane.id, 0u) << "the pod opens the sticker pane " << program.Errors();
  program_test::WaitForWindowDrawn(pane);
  // The import button's label holds its text, a few dark pixels on the
  // face, not a box of the label's colour.
  const WindowLook opened = LookAt(pane);
  ASSERT_FALSE(opened.pixels.empty());
  const int button = (kImportRight - kImportLeft) * (kImportBottom - kImportTop);
  const int dark = PixelsOf(opened, 0x202020u, kImportLeft, kImportTop, kImportRight, kImportBottom);
  EXPECT_LT(dark, button / 2) << "the import button shows its text";

  ClickInWindow(pane, kBasicsRowX, kBasicsRowY);
  WindowLook basics = LookAt(pane);
  for (int tries = 0; tries < 30 && ColouredPixels(basics, kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom) < 500;
       ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    basics = LookAt(pane);
  }
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "sticker_pane.png",
                                               basics.pixels, basics.width, basics.height));
  EXPECT_GT(ColouredPixels(basics, kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom), 500)
      << "the \"Shapes\" cell shows the sheet's stickers";

  // The cell floats its sheet beside the library.
  ClickInWindow(pane, (kPreviewLeft + kPreviewRight) / 2, (kPreviewTop + kPreviewBottom) / 2);
  EXPECT_TRUE(program_test::WaitForOtherWindows(main_window, 2)) << "the sheet floats in a pane of its own";

  // The library's close button (right in its title bar): where the pane lay
  // the main window shows the canvas again, not the black of the server's
  // background. (That the place is drawn before the hiding returns is the
  // platform's own test; a loaded machine may take a while to show it here.)
  ClickInWindow(pane, pane.rect.right - pane.rect.left - 32, 35);
  ASSERT_TRUE(program_test::WaitForWindowGone(pane.id)) << "the close button closes the library";
  const auto gone = std::chrono::steady_clock::now();
  int32_t black = 0;
  do {
    const WindowLook after = LookAt(main_window);
    const std::vector<plat::OtherClientWindow> others = plat::OtherClientWindowsForTesting();
    black = 0;
    for (int32_t y = pane.rect.top; y < pane.rect.bottom; ++y)
      for (int32_t x = pane.rect.left; x < pane.rect.right; ++x) {
        bool covered = false;
        for (const plat::OtherClientWindow& w : others)
          covered = covered || (w.id != main_window.id && x >= w.rect.left && x < w.rect.right && y >= w.rect.top &&
                                y < w.rect.bottom);
        if (!covered && (after.At(x - main_window.rect.left, y - main_window.rect.top) & 0xFFFFFFu) == 0) ++black;
      }
  } while (black > 0 && std::chrono::steady_clock::now() - gone < std::chrono::seconds(2));
  EXPECT_EQ(black, 0) << "the canvas shows where the library lay after it closed";

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
