// Stickers on the running program: a painting whose top layer holds two red
// stickers over blue paint is opened from the command line, and the first
// shows where it was placed. The move tool (M) drags it across the canvas; a
// right press on it opens its menu, whose picture is kept as
// "sticker_menu.png" in the build's screenshots folder, and the menu's Edit
// opens the transform pane on it: a typed scale, Tab on to the other sticker,
// a drag of the frame's corner (kept as "sticker_pane_drag.png") and OK
// change them, each a step of its own for Ctrl+Z. The eraser (E) pressed on
// the first takes it off, and Ctrl+Z brings it back. The sticker spray (J)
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
#include "app/main/saved_painting_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::At;
using program_test::LookAt;
using program_test::Runs;
using program_test::WindowLook;
using program_test::ParkPointer;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::SettledMainWindowPixelsShowing;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

constexpr int32_t kWidth = 1200;
constexpr int32_t kHeight = 900;
constexpr uint32_t kPaint = 0xFF2040D0u;
constexpr uint32_t kSticker = 0xFFE02020u;
constexpr int32_t kSide = 120;
constexpr int32_t kStickerX = 400;
constexpr int32_t kStickerY = 300;
constexpr int32_t kSecondX = 1000;
constexpr int32_t kMovedX = 700;
constexpr int32_t kMovedY = 600;
// The sticker spray's drag, over paint alone.
constexpr int32_t kSprayFromX = 150;
constexpr int32_t kSprayToX = 550;
constexpr int32_t kSprayY = 150;
// The transform pane's fields and buttons.
constexpr uint32_t kFieldWhite = 0xFFFFFFu;
constexpr uint32_t kButtonFill = 0xE4E4E4u;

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
  placement.positionX = kSecondX;
  ASSERT_EQ(layer->InsertStickerAt(placement, 1, &changed, 0), kResultSuccess);
  ASSERT_EQ(layer->GetPlacedCount(), 2);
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

  // Its first entry, Edit, opens the transform pane for the sticker: 50
  // typed into the scale field halves it on the canvas. Tab takes the pane
  // on to the other sticker, whose scale it shows; a drag of its frame's
  // corner grows it and the field follows. OK keeps both; Ctrl+Z takes the
  // pane's changes back one sticker a step.
  const auto red_width = [&](const std::vector<uint32_t>& pixels, Point middle) {
    int32_t n = 0;
    for (int32_t x = middle.x - kSide; x <= middle.x + kSide; ++x) n += Reddish(at(pixels, x, middle.y)) ? 1 : 0;
    return n;
  };
  const Point first_at{kMovedX, kMovedY};
  const Point second{kSecondX, kStickerY};
  PressKey("Down", 200);
  PressKey("Return", 500);
  plat::OtherClientWindow pane = program_test::WaitForPaneWindow(main_window);
  ASSERT_NE(pane.id, 0u) << "Edit opens the transform pane " << program.Errors();
  // It opens over the middle of the window: dragged by its title to the top
  // left, it leaves the stickers in sight.
  DragBetween(main_window, Point{pane.rect.left + 60 - main_window.rect.left, pane.rect.top + 35 - main_window.rect.top},
              Point{60, 120});
  pane = program_test::WaitForPaneWindow(main_window);
  ASSERT_NE(pane.id, 0u);
  program_test::WaitForWindowDrawn(pane);
  const std::vector<Point> fields = Runs(LookAt(pane), kFieldWhite, 60, 90);
  ASSERT_EQ(fields.size(), 2u) << "the scale and rotation fields";
  // What the scale field shows, as pixels.
  const auto scale_field = [&] {
    const WindowLook look = LookAt(pane);
    std::vector<uint32_t> part;
    for (int32_t y = fields[0].y - 8; y < fields[0].y + 8 && !look.pixels.empty(); ++y) {
      for (int32_t x = fields[0].x - 25; x < fields[0].x + 25; ++x) part.push_back(look.At(x, y));
    }
    return part;
  };
  const auto type_half = [&] {
    program_test::ClickInWindow(pane, fields[0].x, fields[0].y);
    PressKey("5");
    PressKey("0");
    PressKey("Return", 500);
    ParkPointer(main_window);
  };
  const std::vector<uint32_t> full_field = scale_field();
  type_half();
  const std::vector<uint32_t> halved = SettledMainWindowPixels(main_window);
  EXPECT_NEAR(red_width(halved, first_at), kSide / 2, 4) << "the typed scale halves the sticker";
  EXPECT_NEAR(red_width(halved, second), kSide, 4) << "the other sticker keeps its size";
  const std::vector<uint32_t> half_field = scale_field();
  EXPECT_NE(half_field, full_field);

  PressKey("Tab", 800);
  EXPECT_EQ(scale_field(), full_field) << "the pane shows the other sticker's scale";
  type_half();
  const std::vector<uint32_t> both = SettledMainWindowPixels(main_window);
  EXPECT_NEAR(red_width(both, second), kSide / 2, 4) << "Tab took the pane to the other sticker";
  EXPECT_NEAR(red_width(both, first_at), kSide / 2, 4);
  // The frame's bottom right corner, dragged 15 pixels out.
  DragBetween(main_window, Point{left + kSecondX + kSide / 4, top + kStickerY + kSide / 4},
              Point{left + kSecondX + kSide / 4 + 15, top + kStickerY + kSide / 4 + 15});
  const std::vector<uint32_t> grown = SettledMainWindowPixels(main_window);
  EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "sticker_pane_drag.png",
                                               grown, main_window.rect.right - main_window.rect.left,
                                               main_window.rect.bottom - main_window.rect.top));
  EXPECT_GT(red_width(grown, second), kSide / 2 + 10) << "the corner's drag grows the sticker";
  EXPECT_LT(red_width(grown, second), kSide - 10);
  const std::vector<uint32_t> dragged_field = scale_field();
  EXPECT_NE(dragged_field, half_field) << "the scale field follows the drag";
  EXPECT_NE(dragged_field, full_field);

  const Point ok = program_test::RightButtonOfBar(LookAt(pane), kButtonFill);
  ASSERT_GE(ok.x, 0) << "the pane's buttons";
  program_test::ClickInWindow(pane, ok.x, ok.y);
  EXPECT_TRUE(program_test::WaitForWindowGone(pane.id)) << "OK closes the pane";
  ParkPointer(main_window);
  const std::vector<uint32_t> applied = SettledMainWindowPixels(main_window);
  EXPECT_NEAR(red_width(applied, first_at), kSide / 2, 4) << "OK keeps the changes";
  EXPECT_NEAR(red_width(applied, second), red_width(grown, second), 4);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("z", 100);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  const std::vector<uint32_t> undone_second = SettledMainWindowPixels(main_window);
  EXPECT_NEAR(red_width(undone_second, second), kSide, 4) << "Ctrl+Z gives the other sticker its size back";
  EXPECT_NEAR(red_width(undone_second, first_at), kSide / 2, 4);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("z", 100);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  EXPECT_NEAR(red_width(SettledMainWindowPixels(main_window), first_at), kSide, 4) << "and then the first its own";

  // The eraser pressed on it takes it off; Ctrl+Z brings it back.
  PressKey("e", 300);
  program_test::ClickAt(main_window, left + kMovedX, top + kMovedY);
  // A picture the program has not begun to change settles too: each look
  // waits for what the step shows.
  const std::vector<uint32_t> erased = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return Bluish(at(shown, kMovedX, kMovedY)); });
  EXPECT_TRUE(Bluish(at(erased, kMovedX, kMovedY))) << std::hex << at(erased, kMovedX, kMovedY);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("z", 100);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  const std::vector<uint32_t> back = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return Reddish(at(shown, kMovedX, kMovedY)); });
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
  const std::vector<uint32_t> spray = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return sprayed(shown) > 400; });
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(program_test::WriteScreenshotPng(std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "sticker_spray.png", spray,
                                               main_window.rect.right - main_window.rect.left,
                                               main_window.rect.bottom - main_window.rect.top));
  EXPECT_GT(sprayed(spray), 400) << "stickers along the drag";
  EXPECT_TRUE(Reddish(at(spray, kMovedX, kMovedY))) << "the other sticker stays";
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("z", 100);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  const std::vector<uint32_t> undone = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return sprayed(shown) < 20; });
  EXPECT_LT(sprayed(undone), 20) << "Ctrl+Z takes the stroke's stickers away";
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("y", 100);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  const std::vector<uint32_t> redone = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& shown) { return sprayed(shown) > 400; });
  EXPECT_GT(sprayed(redone), 400) << "Ctrl+Y brings them back";
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");

  // The painting the session's end kept: the sprayed stickers lie on a
  // sticker layer of their own between the paint and the first sticker's.
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CDocument document;
  ASSERT_NO_FATAL_FAILURE(program_test::ReadKeptPainting(folder.root(), &document));
  CLayerManager& layers = document.canvas->layerManager;
  ASSERT_EQ(layers.GetLayerCount(), 3);
  auto* spraying = dynamic_cast<CStickerLayer*>(layers.GetLayer(1));
  ASSERT_NE(spraying, nullptr);
  EXPECT_GT(spraying->GetPlacedCount(), 5);
  auto* first = dynamic_cast<CStickerLayer*>(layers.GetLayer(2));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPlacedCount(), 2);
  ClearCodecTypeLists();
}

}  // namespace
