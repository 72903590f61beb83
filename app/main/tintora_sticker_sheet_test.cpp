// The sticker panes on the running program, as a painter uses them: a click
// on the Stickers pod opens the library's pane, a click on its "Basics"
// category shows that category's sheet, a click on the "Shapes" sheet floats
// the sheet in a pane of its own, a click on its heart places a heart on the
// canvas at a random spot and its star dragged out lands where it is
// dropped; the heart's menu opens the shadow editor, whose answer moves the
// heart's shadow. The painting kept at the session's end holds both on a
// sticker layer. With the sticker spray chosen, the spray variant
// panel shows its pips, and a pip dragged up shows its new weight's pie.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/layers/sticker_layer.h"
#include "app/main/program_test_support.h"
#include "app/main/saved_painting_test_support.h"
#include "app/main/sticker_sheet_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace program_test;

constexpr uint32_t kWhite = 0xFFFFFFu;

bool StarOrange(uint32_t pixel) {
  const int32_t r = static_cast<int32_t>((pixel >> 16) & 0xFFu);
  const int32_t g = static_cast<int32_t>((pixel >> 8) & 0xFFu);
  const int32_t b = static_cast<int32_t>(pixel & 0xFFu);
  return r > 0xD0 && g > 0x70 && g < 0xD0 && b < 0x60;
}


TEST_F(ProgramOnDesktop, AStickerOfASheetFloatedFromTheLibraryLandsOnTheCanvas) {
  tintora_test::TempFolder folder("sticker-sheet");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
  ASSERT_TRUE(ShowsBlankPaper(blank));
  const Point pod = LeftPodMiddle(blank, 2);
  ASSERT_GT(pod.y, 0) << "the Stickers pod above the Stencils pod";

  // The pod opens the library in a pane of its own, whose "Basics" holds
  // the "Shapes" sheet, which floats in a pane of its own.
  const FloatedSheet floated = FloatTheShapesSheet(main_window, pod);
  ASSERT_NE(floated.library.id, 0u) << "the sticker library's pane";
  ASSERT_NE(floated.sheet.id, 0u) << "the floating sheet";
  const plat::OtherClientWindow library = floated.library;
  const plat::OtherClientWindow sheet = floated.sheet;
  const int32_t sheet_width = sheet.rect.right - sheet.rect.left;
  const int32_t sheet_height = sheet.rect.bottom - sheet.rect.top;
  const Rect heart = BoxOf(PixelsOf(sheet), sheet_width, Rect{0, 30, sheet_width, sheet_height}, HeartRed);
  ASSERT_GT(heart.right - heart.left, 20) << "the sheet shows its heart";
  ClickInWindow(sheet, Middle(heart).x, Middle(heart).y);
  // The star dragged out of the sheet peels off, rides under the pointer
  // and lands where the button comes up, over the blank canvas.
  const Rect star = BoxOf(PixelsOf(sheet), sheet_width, Rect{0, 30, sheet_width, sheet_height}, StarOrange);
  ASSERT_GT(star.right - star.left, 20) << "the sheet shows its star";
  const Point drop{main_window.rect.left + 200, main_window.rect.top + 200};
  const Point from{sheet.rect.left + Middle(star).x, sheet.rect.top + Middle(star).y};
  ASSERT_TRUE(plat::MovePointerForTesting(from.x, from.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int32_t step = 1; step <= 20; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(plat::MovePointerForTesting(from.x + (drop.x - from.x) * step / 20, from.y + (drop.y - from.y) * step / 20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // Both panes closed by their close buttons and the pods and pickers
  // taken away (Tab), the heart shows where the canvas was blank paper,
  // wherever the random spot fell.
  for (const plat::OtherClientWindow& pane : {sheet, library}) {
    ClickInWindow(pane, pane.rect.right - pane.rect.left - 32, 35);
    ASSERT_TRUE(WaitForWindowGone(pane.id)) << "closed by its close button";
  }
  // With the move tool (M) the heart's menu opens the shadow editor on its
  // shadow; the offset's slider pressed at its left end and OK give the
  // heart a shadow far to the left, which a placed sticker keeps to -20.
  FocusWindow(main_window.id);
  PressKey("m", 300);
  // Where the canvas showed its light paper (the pods and pickers have
  // their reds too).
  const auto paper = [](uint32_t p) { return ((p >> 16) & 0xFFu) > 0xE0u && ((p >> 8) & 0xFFu) > 0xE0u && (p & 0xFFu) > 0xE0u; };
  const std::vector<uint32_t> with_heart = SettledMainWindowPixels(main_window);
  Rect placed_heart{1280, 1024, -1, -1};
  for (int32_t y = 0; y < 1024; ++y) {
    for (int32_t x = 0; x < 1280; ++x) {
      if (!HeartRed(At(with_heart, x, y)) || !paper(At(blank, x, y))) continue;
      placed_heart = Rect{std::min(placed_heart.left, x), std::min(placed_heart.top, y),
                          std::max(placed_heart.right, x), std::max(placed_heart.bottom, y)};
    }
  }
  ASSERT_GT(placed_heart.right - placed_heart.left, 20) << "the heart on the canvas";
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + Middle(placed_heart).x,
                                          main_window.rect.top + Middle(placed_heart).y));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(3, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_TRUE(plat::SetButtonForTesting(3, false));
  const plat::OtherClientWindow menu = AnotherWindow({main_window.id});
  ASSERT_NE(menu.id, 0u) << "the heart's menu";
  WaitForWindowDrawn(menu);
  // Its third entry, "Sticker Shadow...".
  ClickInWindow(menu, 60, 73);
  const plat::OtherClientWindow editor = AnotherWindow({main_window.id, menu.id});
  ASSERT_NE(editor.id, 0u) << "the shadow editor";
  WaitForWindowDrawn(editor);
  ClickInWindow(editor, 20 + 140 + 84 + 2, 50 + 74 + 12);
  PressKey("Return", 800);
  ASSERT_TRUE(WaitForWindowGone(editor.id)) << "OK closes the editor";
  PressKey("Tab", 800);
  const std::vector<uint32_t> placed = SettledMainWindowPixels(main_window);
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "sticker_sheet_placed.png", placed,
                                 main_window.rect.right - main_window.rect.left,
                                 main_window.rect.bottom - main_window.rect.top));
  size_t red = 0;
  for (size_t i = 0; i < placed.size() && i < blank.size(); ++i) red += placed[i] != blank[i] && HeartRed(placed[i]) ? 1 : 0;
  EXPECT_GT(red, 300u) << "the heart on the canvas";
  int32_t orange = 0;
  for (int32_t y = 160; y < 240; ++y)
    for (int32_t x = 160; x < 240; ++x) orange += StarOrange(At(placed, x, y)) ? 1 : 0;
  EXPECT_GT(orange, 200) << "the star where it was dropped";
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");

  // The kept painting: the heart on a sticker layer.
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CDocument document;
  ASSERT_NO_FATAL_FAILURE(program_test::ReadKeptPainting(folder.root(), &document));
  CLayerManager& layers = document.canvas->layerManager;
  CStickerLayer* stickers = nullptr;
  for (int32_t i = 0; i < layers.GetLayerCount(); ++i) {
    if (auto* layer = dynamic_cast<CStickerLayer*>(layers.GetLayer(i))) stickers = layer;
  }
  ASSERT_NE(stickers, nullptr);
  ASSERT_EQ(stickers->GetPlacedCount(), 2);
  EXPECT_EQ(stickers->GetPlacedSticker(0)->placement.stickerIndex, 1) << "the heart, the sheet's second sticker";
  EXPECT_EQ(stickers->GetPlacedSticker(0)->placement.shadowOffsetX, -20) << "the edited shadow, kept to its range";
  EXPECT_NE(stickers->GetPlacedSticker(0)->placement.shadowColour >> 24, 0u);
  EXPECT_EQ(stickers->GetPlacedSticker(1)->placement.stickerIndex, 0) << "the star, its first";
  ClearCodecTypeLists();
}

TEST_F(ProgramOnDesktop, APipOfTheSprayVariantPanelDraggedUpShowsItsWeight) {
  tintora_test::TempFolder folder("spray-variants");
  WriteUserShortcuts(folder.root(), u"Sticker Spray:\tKey=J, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                    u"Toggle Spray Variant Pane:\tKey=Q, Ctrl=Off, Shift=Off, Alt=Off, \r\n");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(ShowsBlankPaper(BlankCanvasPixels(main_window)));
  PressKey("j", 800);
  PressKey("q", 800);
  const plat::OtherClientWindow panel = AnotherWindow({main_window.id});
  ASSERT_NE(panel.id, 0u) << "the spray variant panel";
  const int32_t width = panel.rect.right - panel.rect.left;
  const int32_t height = panel.rect.bottom - panel.rect.top;
  // The frame round the pips, found by its grey at its right and bottom
  // edges (the labels' edges have that grey too): 16 pips of 16 pixels one
  // apart, two inside it. The pip of the last row ("Index Offset") and the
  // first column ("Constant") starts at 0.
  const std::vector<uint32_t> before = PixelsOf(panel);
  const Rect frame = BoxOf(before, width, Rect{0, 30, width, height}, [](uint32_t p) { return (p & 0xFFFFFFu) == 0xE4E4E4u; });
  ASSERT_GT(frame.right - frame.left, 274) << "the pip grid's frame";
  ASSERT_GT(frame.bottom - frame.top, 172);
  const Point pip{frame.right - 274 + 2 + 8, frame.bottom - 172 + 2 + 9 * 17 + 8};
  const auto greenish = [](uint32_t p) {
    const int32_t r = static_cast<int32_t>((p >> 16) & 0xFFu);
    const int32_t g = static_cast<int32_t>((p >> 8) & 0xFFu);
    const int32_t b = static_cast<int32_t>(p & 0xFFu);
    // A pip rests at half opacity over the grid's grey.
    return g > r + 8 && g > b + 30;
  };
  const auto at = [&](const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  };
  EXPECT_FALSE(greenish(at(before, pip.x + 3, pip.y - 3)));

  ASSERT_TRUE(plat::MovePointerForTesting(panel.rect.left + pip.x, panel.rect.top + pip.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int32_t step = 1; step <= 10; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(plat::MovePointerForTesting(panel.rect.left + pip.x, panel.rect.top + pip.y - 5 * step));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  // Off the panel, the info fades; the pie stays.
  ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::vector<uint32_t> after = PixelsOf(panel);
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "spray_variant_panel.png", after, width,
                                 height));
  EXPECT_TRUE(greenish(at(after, pip.x + 3, pip.y - 3))) << std::hex << at(after, pip.x + 3, pip.y - 3)
                                                         << ": half a turn lit from 12 o'clock";
  EXPECT_TRUE(greenish(at(after, pip.x - 3, pip.y + 3))) << std::hex << at(after, pip.x - 3, pip.y + 3)
                                                         << ": the rest in the dark green";
  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
