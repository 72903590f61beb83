// Stickers on the running program: a painting whose top layer holds a red
// sticker over blue paint is opened from the command line, and the sticker
// shows where it was placed. The move tool (M) drags it across the canvas;
// the eraser (E) pressed on it takes it off, and Ctrl+Z brings it back; a
// right press on it opens its menu, whose picture is kept as
// "sticker_menu.png" in the build's screenshots folder. The sticker spray (J)
// dragged with the paint layer current lays stickers on a new sticker layer,
// which Ctrl+Z takes away and Ctrl+Y brings back (the sprayed canvas is kept
// as "sticker_spray.png"); the painting kept at the session's end holds them.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/layers/sticker_layer.h"
#include "app/main/program_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::At;
using program_test::ParkPointer;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

constexpr int32_t kWidth = 1200;
constexpr int32_t kHeight = 900;
constexpr uint32_t kPaint = 0xFF2040D0u;
constexpr uint32_t kSticker = 0xFFE02020u;
constexpr int32_t kSide = 120;
constexpr int32_t kStickerX = 400;
constexpr int32_t kStickerY = 300;
constexpr int32_t kMovedX = 700;
constexpr int32_t kMovedY = 600;
// The sticker spray's drag, over paint alone.
constexpr int32_t kSprayFromX = 150;
constexpr int32_t kSprayToX = 550;
constexpr int32_t kSprayY = 150;

bool Bluish(uint32_t pixel) {
  const int32_t b = static_cast<int32_t>(pixel & 0xFFu);
  return b > 0x80 && b > static_cast<int32_t>((pixel >> 16) & 0xFFu) + 0x30;
}
bool Reddish(uint32_t pixel) {
  const int32_t r = static_cast<int32_t>((pixel >> 16) & 0xFFu);
  return r > 0x90 && r > static_cast<int32_t>(pixel & 0xFFu) + 0x40 &&
         r > static_cast<int32_t>((pixel >> 8) & 0xFFu) + 0x40;
}

// Blue paint under a sticker layer, current, holding one red square sticker
// of a sheet the painting keeps, as the program writes it.
void WritePaintingWithSticker(const std::filesystem::path& path) {
  // The sheet's pictures are kept as PNG.
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CDocument document;
  ASSERT_EQ(document.CreateCanvas(), kResultSuccess);
  CProjectInfo project(kWidth, kHeight, vCString(u"Stickers"), vCString(), nullptr);
  CCanvas& canvas = *document.canvas;
  ASSERT_EQ(canvas.SetUp(project), kResultSuccess);
  {
    CPaintCellNav nav(AsPaintLayer(canvas.layerManager.GetLayer(0))->GetCells());
    const CPaintCell cell{kPaint, 0, 0, 0};
    nav.FillCells(&cell);
  }
  auto* sheet = new CStickerSheet();
  auto* square = new CImage(kSide, kSide);
  CImNav(square).Fill(kSticker);
  ASSERT_EQ(sheet->SetStickerPlane(0, 4, square), kResultSuccess);
  const uint8_t guid[kStickerGuidBytes] = {0x5A, 0x17, 0x0C, 0x4E, 1, 2, 3, 4};
  sheet->SetGuid(guid);
  sheet->SetGrid(1, 1);
  sheet->SetSize(kSide, kSide);
  ASSERT_EQ(document.AddStickerSheet(sheet), kResultSuccess);
  ASSERT_EQ(canvas.layerManager.AddLayer(1, 0, kLayerTypeSticker, 1, 0), kResultSuccess);
  auto* layer = dynamic_cast<CStickerLayer*>(canvas.layerManager.GetLayer(1));
  ASSERT_NE(layer, nullptr);
  StickerPlacement placement;
  placement.sheet.Reset(sheet);
  sheet->Release();
  placement.positionX = kStickerX;
  placement.positionY = kStickerY;
  placement.baseSize = kSide;
  placement.shadowColour = 0;
  Rect changed;
  ASSERT_EQ(layer->InsertStickerAt(placement, 0, &changed, 0), kResultSuccess);
  ASSERT_EQ(layer->GetPlacedCount(), 1);
  canvas.layerManager.SetCurrentLayer(1);
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
  ASSERT_EQ(WritePainting(&canvas, &project, &file, kSaveScrap | kSaveStickers), kResultSuccess);
  ClearCodecTypeLists();
}

void DragBetween(const plat::OtherClientWindow& main_window, Point from, Point to) {
  const int32_t left = main_window.rect.left;
  const int32_t top = main_window.rect.top;
  ASSERT_TRUE(plat::MovePointerForTesting(left + from.x, top + from.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  constexpr int32_t kSteps = 15;
  for (int32_t i = 1; i <= kSteps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(plat::MovePointerForTesting(left + from.x + (to.x - from.x) * i / kSteps,
                                            top + from.y + (to.y - from.y) * i / kSteps));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ParkPointer(main_window);
}

// The picture of the program's other window (its pop-up menu), kept for a
// person to look at.
void KeepMenuScreenshot(const plat::OtherClientWindow& main_window, const char* name) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id == main_window.id) continue;
    const int32_t width = w.rect.right - w.rect.left;
    const int32_t height = w.rect.bottom - w.rect.top;
    EXPECT_GT(height, 60) << "the menu's entries";
    const std::vector<uint32_t> pixels = plat::ReadBackOtherClientWindowForTesting(w.id, width, height);
    std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
    EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / name, pixels, width,
                                                 height));
    return;
  }
  ADD_FAILURE() << "no menu window";
}

TEST_F(ProgramOnDesktop, AStickerOpensWhereItWasPlacedIsDraggedErasedAndBroughtBack) {
  tintora_test::TempFolder folder("stickers");
  WritePaintingWithSticker(folder.root() / "stickers.ptg");
  StartedProgram program(folder.root(), true, {(folder.root() / "stickers.ptg").string()});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsColourInTheMiddle(main_window.id, 0, std::chrono::seconds(30))) << program.Errors();
  const std::vector<uint32_t> opened = SettledMainWindowPixels(main_window);
  // The painting's top-left corner in the window.
  int32_t left = 0;
  int32_t top = 0;
  while (left < 640 && !Bluish(At(opened, left, 512))) ++left;
  while (top < 512 && !Bluish(At(opened, 640, top))) ++top;
  ASSERT_LT(left, 640);
  ASSERT_LT(top, 512);
  const auto at = [&](const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
    return At(pixels, left + x, top + y);
  };
  // The sticker shows where it was placed, the paint around it.
  EXPECT_TRUE(Reddish(at(opened, kStickerX, kStickerY))) << std::hex << at(opened, kStickerX, kStickerY);
  EXPECT_TRUE(Reddish(at(opened, kStickerX - kSide / 2 + 6, kStickerY - kSide / 2 + 6)));
  EXPECT_TRUE(Bluish(at(opened, kStickerX - kSide / 2 - 6, kStickerY)));
  EXPECT_TRUE(Bluish(at(opened, kMovedX, kMovedY)));

  // The move tool drags the sticker alone.
  PressKey("m", 300);
  DragBetween(main_window, Point{left + kStickerX, top + kStickerY}, Point{left + kMovedX, top + kMovedY});
  const std::vector<uint32_t> moved = SettledMainWindowPixels(main_window);
  EXPECT_TRUE(Reddish(at(moved, kMovedX, kMovedY))) << std::hex << at(moved, kMovedX, kMovedY);
  EXPECT_TRUE(Bluish(at(moved, kStickerX, kStickerY))) << std::hex << at(moved, kStickerX, kStickerY);

  // A right press on it opens its menu over the canvas.
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + left + kMovedX, main_window.rect.top + top + kMovedY));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(3, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_TRUE(plat::SetButtonForTesting(3, false));
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, 1)) << "the sticker's menu";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  KeepMenuScreenshot(main_window, "sticker_menu.png");
  PressKey("Escape", 500);

  // The eraser pressed on it takes it off; Ctrl+Z brings it back.
  PressKey("e", 300);
  program_test::ClickAt(main_window, left + kMovedX, top + kMovedY);
  const std::vector<uint32_t> erased = SettledMainWindowPixels(main_window);
  EXPECT_TRUE(Bluish(at(erased, kMovedX, kMovedY))) << std::hex << at(erased, kMovedX, kMovedY);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("z", 100);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  const std::vector<uint32_t> back = SettledMainWindowPixels(main_window);
  EXPECT_TRUE(Reddish(at(back, kMovedX, kMovedY))) << std::hex << at(back, kMovedX, kMovedY);
  EXPECT_FALSE(program.HasEnded());

  // The sticker spray (J) dragged over the paint, with the paint layer
  // current, lays the library's stickers on a new sticker layer; Ctrl+Z
  // takes them away and Ctrl+Y brings them back.
  const auto sprayed = [&](const std::vector<uint32_t>& pixels) {
    int32_t count = 0;
    for (int32_t y = kSprayY - 20; y <= kSprayY + 20; ++y)
      for (int32_t x = kSprayFromX; x <= kSprayToX; ++x) count += Bluish(at(pixels, x, y)) ? 0 : 1;
    return count;
  };
  EXPECT_EQ(sprayed(back), 0);
  PressKey("Page_Down", 300);
  PressKey("j", 300);
  DragBetween(main_window, Point{left + kSprayFromX, top + kSprayY}, Point{left + kSprayToX, top + kSprayY});
  const std::vector<uint32_t> spray = SettledMainWindowPixels(main_window);
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "sticker_spray.png", spray,
                                               main_window.rect.right - main_window.rect.left,
                                               main_window.rect.bottom - main_window.rect.top));
  EXPECT_GT(sprayed(spray), 400) << "stickers along the drag";
  EXPECT_TRUE(Reddish(at(spray, kMovedX, kMovedY))) << "the other sticker stays";
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("z", 100);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  const std::vector<uint32_t> undone = SettledMainWindowPixels(main_window);
  EXPECT_LT(sprayed(undone), 20) << "Ctrl+Z takes the stroke's stickers away";
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("y", 100);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  const std::vector<uint32_t> redone = SettledMainWindowPixels(main_window);
  EXPECT_GT(sprayed(redone), 400) << "Ctrl+Y brings them back";
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");

  // The painting the session's end kept: the sprayed stickers lie on a
  // sticker layer of their own between the paint and the first sticker's.
  const std::filesystem::path kept = folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
  ASSERT_TRUE(std::filesystem::exists(kept));
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CDocument document;
  ASSERT_EQ(document.CreateCanvas(), kResultSuccess);
  CProjectInfo description;
  vCFRef ref(vCString(tintora_test::ProgramPath(kept.string()).c_str()));
  vCFile file;
  ASSERT_EQ(file.Open(&ref, kFileAccessRead), kResultSuccess);
  ASSERT_EQ(ReadPaintingStream(&file, vCString(), file.GetLength(), &description, document.canvas), kResultSuccess);
  CLayerManager& layers = document.canvas->layerManager;
  ASSERT_EQ(layers.GetLayerCount(), 3);
  auto* spraying = dynamic_cast<CStickerLayer*>(layers.GetLayer(1));
  ASSERT_NE(spraying, nullptr);
  EXPECT_GT(spraying->GetPlacedCount(), 5);
  auto* first = dynamic_cast<CStickerLayer*>(layers.GetLayer(2));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPlacedCount(), 1);
  ClearCodecTypeLists();
}

}  // namespace
