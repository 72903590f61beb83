// A painter makes a sticker sheet of a picture on the running program and
// uses it: the Stickers pod opens the sticker library, its "Basics" category
// is chosen and "New Sheet" opens the sticker creator; a click on the first
// plane's slot asks for a picture (a stand-in for the file dialog answers),
// the sheet is named and Enter saves it into the category's folder; the
// library then shows the sheet, which floats when chosen, and a click on its
// sticker places the picture on the canvas. The painting kept at the
// session's end holds the sheet.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/layers/sticker_sheet.h"
#include "app/main/program_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace program_test;

constexpr uint32_t kPictureColour = 0xFF2040F0u;
constexpr uint32_t kSlotFill = 0x505058u;
constexpr uint32_t kLibraryButtonFill = 0xE4E4E4u;

bool Bluish(uint32_t pixel) {
  const int32_t r = static_cast<int32_t>((pixel >> 16) & 0xFFu);
  const int32_t g = static_cast<int32_t>((pixel >> 8) & 0xFFu);
  const int32_t b = static_cast<int32_t>(pixel & 0xFFu);
  return b > 0x90 && b > r + 0x50 && b > g + 0x30;
}

// The blue picture the sheet is made of.
void WriteBluePicture(const std::filesystem::path& path) {
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CImage picture(120, 80);
  CImNav nav(&picture);
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 120; ++x) nav.GetRow(y)[x] = kPictureColour;
  const vCFRef file(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  ASSERT_EQ(SaveImageToFile(&file, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
  ClearCodecTypeLists();
}

// The count of the window's pixels that pass, within the rows.
template <typename Test>
int32_t CountIn(const WindowLook& look, int32_t top, int32_t bottom, Test passes) {
  int32_t n = 0;
  for (int32_t y = std::max(top, 0); y < std::min(bottom, look.height); ++y)
    for (int32_t x = 0; x < look.width; ++x) n += passes(look.At(x, y)) ? 1 : 0;
  return n;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file of that name below the folder, once the program has written it.
std::filesystem::path WaitForFileNamed(const std::filesystem::path& root, const std::string& name) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.path().filename() == name) return entry.path();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

TEST_F(ProgramOnDesktop, APictureMadeIntoASheetIsPlacedOnTheCanvas) {
  tintora_test::TempFolder folder("sticker-creator");
  const std::filesystem::path picture = folder.root() / "blue.png";
  WriteBluePicture(picture);
  std::filesystem::create_directories(folder.root() / "bin");
  WritePictureDialogStandIn(folder.root(), picture);
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
  ASSERT_TRUE(ShowsBlankPaper(blank));
  const Point pod = LeftPodMiddle(blank, 2);
  ASSERT_GT(pod.y, 0) << "the Stickers pod";

  // The library's pane; its last category row is "Basics".
  ClickAt(main_window, pod.x, pod.y);
  const plat::OtherClientWindow library = WaitForPaneWindow(main_window);
  ASSERT_NE(library.id, 0u) << "the sticker library's pane";
  const auto lastCategoryRow = [](const WindowLook& shown) {
    int32_t last = -1;
    for (int32_t y = 40; y < shown.height - 60; ++y) {
      if (shown.At(150, y) == 0xFFFFFFu) last = y;
    }
    return last;
  };
  WindowLook look = WindowLookShowing(library, [&](const WindowLook& shown) { return lastCategoryRow(shown) > 0; });
  ASSERT_FALSE(look.pixels.empty());
  const int32_t basics = lastCategoryRow(look);
  ASSERT_GT(basics, 0) << "a category row";
  ClickInWindow(library, 100, basics - 8);
  // "New Sheet" is the right one of the two buttons under the grid.
  look = LookAt(library);
  const std::vector<Point> buttons = Runs(look, kLibraryButtonFill, 100, 125);
  ASSERT_FALSE(buttons.empty()) << "the library's buttons";
  const int32_t row = buttons.front().y;
  int32_t right = look.width - 1;
  while (right > buttons.front().x && look.At(right, row) != kLibraryButtonFill) --right;
  int32_t left = right;
  while (left > 0 && look.At(left - 1, row) == kLibraryButtonFill) --left;
  ASSERT_GT(left, buttons.front().x) << "two buttons side by side";
  const Point new_sheet{(left + right) / 2, row};
  ClickInWindow(library, new_sheet.x, new_sheet.y);

  // The creator: the first plane's slot asks for the picture.
  plat::OtherClientWindow creator = WaitForNewWindow(main_window, {library.id});
  ASSERT_NE(creator.id, 0u) << "the sticker creator";
  WaitForWindowDrawn(creator);
  creator = WaitForNewWindow(main_window, {library.id});
  look = LookAt(creator);
  const std::vector<Point> slots = Runs(look, kSlotFill, 30, 45);
  ASSERT_FALSE(slots.empty()) << "the plane rows' slots";
  ASSERT_LT(slots.front().y, 140) << "the first row's slot";
  ClickInWindow(creator, slots.front().x, slots.front().y);
  ASSERT_TRUE(WaitForFile(folder.root() / "dialogs.txt", std::chrono::seconds(20))) << "the file dialog was asked";
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end && CountIn(LookAt(creator), 0, creator.rect.bottom - creator.rect.top, Bluish) < 2000)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_GT(CountIn(LookAt(creator), 0, creator.rect.bottom - creator.rect.top, Bluish), 2000)
      << "the picture in the preview";
  EXPECT_TRUE(KeepWindowShot(creator, std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "sticker_creator.png"));

  // The sheet's name typed over the proposed one (the library lists it
  // before "Shapes"), then Enter in the field saves it into the category's
  // folder.
  FocusWindow(creator.id);
  look = LookAt(creator);
  const std::vector<Point> fields = Runs(look, 0xFFFFFFu, 150, 200);
  ASSERT_FALSE(fields.empty()) << "the name field";
  ClickInWindow(creator, fields.back().x, fields.back().y);
  PressKey("End", 60);
  for (int32_t i = 0; i < 12; ++i) PressKey("BackSpace", 30);
  for (const char* key : {"b", "l", "u", "e", "Return"}) PressKey(key, 60);
  ASSERT_TRUE(WaitForWindowGone(creator.id)) << "Enter closes the creator";
  const std::filesystem::path sheet = WaitForFileNamed(folder.root() / "data", "blue.stk");
  ASSERT_FALSE(sheet.empty()) << "the sheet file";
  EXPECT_EQ(sheet.parent_path().filename(), "Basics");

  // The library shows the new sheet in "Basics"; chosen, it floats, and a
  // click on its sticker places the picture on the canvas.
  WindowLook shown = LookAt(library);
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline && CountIn(shown, 80, shown.height, Bluish) < 300) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shown = LookAt(library);
  }
  // The pane is shown again as the library is rebuilt: the look that holds.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  WaitForWindowDrawn(library);
  shown = LookAt(library);
  Rect cell{shown.width, shown.height, -1, -1};
  for (int32_t y = 80; y < shown.height; ++y) {
    for (int32_t x = 0; x < shown.width; ++x) {
      if (!Bluish(shown.At(x, y))) continue;
      cell = Rect{std::min(cell.left, x), std::min(cell.top, y), std::max(cell.right, x), std::max(cell.bottom, y)};
    }
  }
  ASSERT_GT(cell.right - cell.left, 20) << "the new sheet's cell shows the picture";
  EXPECT_TRUE(KeepWindowShot(library, std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "sticker_creator_library.png"));
  ClickInWindow(library, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  plat::OtherClientWindow sheet_pane = WaitForNewWindow(main_window, {library.id});
  ASSERT_NE(sheet_pane.id, 0u) << "the floating sheet";
  WaitForWindowDrawn(sheet_pane);
  const WindowLook floating = LookAt(sheet_pane);
  Rect sticker{floating.width, floating.height, -1, -1};
  for (int32_t y = 30; y < floating.height; ++y) {
    for (int32_t x = 0; x < floating.width; ++x) {
      if (!Bluish(floating.At(x, y))) continue;
      sticker = Rect{std::min(sticker.left, x), std::min(sticker.top, y), std::max(sticker.right, x),
                     std::max(sticker.bottom, y)};
    }
  }
  ASSERT_GT(sticker.right - sticker.left, 20) << "the floating sheet shows the sticker";
  ClickInWindow(sheet_pane, (sticker.left + sticker.right) / 2, (sticker.top + sticker.bottom) / 2);
  const WindowLook canvas = LookAt(main_window);
  const Rect covered{sheet_pane.rect.left - main_window.rect.left, sheet_pane.rect.top - main_window.rect.top,
                     sheet_pane.rect.right - main_window.rect.left, sheet_pane.rect.bottom - main_window.rect.top};
  int32_t placed = 0;
  for (int32_t y = 0; y < canvas.height; ++y) {
    for (int32_t x = 0; x < canvas.width; ++x) {
      const bool under_pane = x >= covered.left && x < covered.right && y >= covered.top && y < covered.bottom;
      placed += !under_pane && Bluish(canvas.At(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GT(placed, 1000) << "the picture's sticker on the canvas";
  EXPECT_TRUE(KeepWindowShot(main_window, std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "sticker_creator_placed.png"));
  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");

  // The painting the session's end kept holds the new sheet, by its GUID
  // (the sheet record's 0xFF003C04 chunk, after its tag and 64-bit size).
  const std::string file = FileBytes(sheet);
  const size_t tag = file.find(std::string("\x04\x3C\x00\xFF", 4));
  ASSERT_NE(tag, std::string::npos) << "the sheet file's GUID";
  const std::string guid = file.substr(tag + 12, kStickerGuidBytes);
  ASSERT_EQ(guid.size(), static_cast<size_t>(kStickerGuidBytes));
  const std::string kept = FileBytes(folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg");
  EXPECT_NE(kept.find(guid), std::string::npos)
      << "the placed sticker's sheet is kept with the painting";
}

}  // namespace
