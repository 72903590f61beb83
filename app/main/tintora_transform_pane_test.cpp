// The transform pane on the running program, as a painter meets it: a
// picture copied by another program (xclip) and pasted with Ctrl+V opens the
// pane beside the transform's frame; 50 typed into its width and height
// fields and OK leave the picture at half its size on the canvas; Ctrl+Z
// takes the paste away as one step, and Ctrl+Y brings it back; the move
// tool's quick drag on it carries it as far as the pointer went. The pane's
// picture is kept as "transform_pane.png" in the build's screenshots folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::Clock;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

// The picture: a deep blue the paper never shows.
constexpr int32_t kPictureWidth = 240;
constexpr int32_t kPictureHeight = 160;
constexpr uint32_t kPictureColour = 0x1830C0u;
constexpr uint32_t kFieldWhite = 0xFFFFFFu;
constexpr uint32_t kButtonFill = 0xE4E4E4u;

bool Bluish(uint32_t pixel) {
  const int r = static_cast<int>((pixel >> 16) & 0xFFu);
  const int g = static_cast<int>((pixel >> 8) & 0xFFu);
  const int b = static_cast<int>(pixel & 0xFFu);
  return b > 120 && b - r > 80 && b - g > 60;
}

// The box of the picture's colour in the main window's canvas.
struct Box {
  int32_t left = 1 << 30;
  int32_t top = 1 << 30;
  int32_t right = -1;
  int32_t bottom = -1;
  int64_t pixels = 0;
  int32_t Width() const { return right < 0 ? 0 : right - left + 1; }
  int32_t Height() const { return bottom < 0 ? 0 : bottom - top + 1; }
};
Box PictureBox(const std::vector<uint32_t>& pixels) {
  Box box;
  // The middle of the canvas, clear of the pods and the colour picker.
  for (int32_t y = 200; y < 800 && !pixels.empty(); ++y) {
    for (int32_t x = 360; x < 940; ++x) {
      if (!Bluish(program_test::At(pixels, x, y))) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.pixels;
    }
  }
  return box;
}

// The main window's picture once it has settled and the box of the picture
// in it is what is wanted, or the last one after 30 s.
Box BoxShowing(const plat::OtherClientWindow& main_window, bool (*wanted)(const Box&)) {
  Box box;
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    box = PictureBox(program_test::SettledMainWindowPixels(main_window));
    if (wanted(box)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return box;
}

plat::OtherClientWindow WaitForPane(const plat::OtherClientWindow& main_window) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id != main_window.id && w.rect.right - w.rect.left < 600 && w.rect.bottom - w.rect.top > 150) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

bool PaneShown(const plat::OtherClientWindow& main_window) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id != main_window.id && w.rect.right - w.rect.left < 600) return true;
  }
  return false;
}

using PaneLook = program_test::WindowLook;
using program_test::LookAt;
using program_test::Runs;

void Click(const plat::OtherClientWindow& window, Point at) {
  ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + at.x, window.rect.top + at.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void Chord(const std::string& held, const std::string& key) {
  ASSERT_TRUE(plat::SetKeyForTesting(held, true));
  PressKey(key);
  ASSERT_TRUE(plat::SetKeyForTesting(held, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

void KeepScreenshot(const PaneLook& look, const std::string& name) {
  if (look.pixels.empty()) return;
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  CImage picture(look.width, look.height);
  for (int32_t y = 0; y < look.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.GetPixels() + static_cast<ptrdiff_t>(y) * picture.GetRowBytes());
    for (int32_t x = 0; x < look.width; ++x) row[x] = 0xFF000000u | look.At(x, y);
  }
  const std::filesystem::path path = std::filesystem::path(TINTORA_SCREENSHOT_DIR) / name;
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  EXPECT_EQ(SaveImageToFile(&ref, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
}

// The picture handed to xclip as another program's copy.
bool OfferPicture(const std::filesystem::path& folder) {
  CImage picture(kPictureWidth, kPictureHeight);
  for (int32_t y = 0; y < kPictureHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.GetPixels() + static_cast<ptrdiff_t>(y) * picture.GetRowBytes());
    for (int32_t x = 0; x < kPictureWidth; ++x) row[x] = 0xFF000000u | kPictureColour;
  }
  const std::filesystem::path path = folder / "picture.png";
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  if (SaveImageToFile(&ref, &picture, vCString(u"PNG"), nullptr) != kResultSuccess) return false;
  const std::string command = "xclip -i -selection clipboard -t image/png '" + path.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST_F(ProgramOnDesktop, APastedPictureOpensTheTransformPaneWhoseTypedScaleHalvesItAndCtrlZTakesThePasteAway) {
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
  tintora_test::TempFolder folder("transform_pane");
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)program_test::BlankCanvasPixels(main_window);
  ASSERT_TRUE(OfferPicture(folder.root()));

  // Ctrl+V over the canvas: the picture lands in the middle inside the
  // transform's frame, and the pane opens beside it.
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
  Chord("Control_L", "v");
  plat::OtherClientWindow pane = WaitForPane(main_window);
  ASSERT_NE(pane.id, 0u) << "the paste opens the transform pane " << program.Errors();
  // The pane opens over the middle of the window: dragged by its title to
  // the top left, it leaves the picture in sight.
  {
    const Point title{pane.rect.left + 60, pane.rect.top + 35};
    const Point to{main_window.rect.left + 60, main_window.rect.top + 120};
    ASSERT_TRUE(plat::MovePointerForTesting(title.x, title.y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    for (int32_t step = 1; step <= 20; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_TRUE(plat::MovePointerForTesting(title.x + (to.x - title.x) * step / 20,
                                              title.y + (to.y - title.y) * step / 20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    pane = WaitForPane(main_window);
    ASSERT_NE(pane.id, 0u);
    program_test::ParkPointer(main_window);
  }
  // (The frame's outline lies over the picture's edges.)
  const Box pasted = BoxShowing(main_window, [](const Box& b) { return b.Width() >= kPictureWidth - 4; });
  EXPECT_NEAR(pasted.Width(), kPictureWidth, 4) << "the picture shows at its size";
  EXPECT_NEAR(pasted.Height(), kPictureHeight, 4);

  // Its fields: width and height at 100, rotation at 0; the buttons along
  // the bottom.
  PaneLook look = LookAt(pane);
  for (int tries = 0; tries < 100 && Runs(look, kFieldWhite, 60, 90).size() < 3; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    look = LookAt(pane);
  }
  KeepScreenshot(look, "transform_pane.png");
  const std::vector<Point> fields = Runs(look, kFieldWhite, 60, 90);
  ASSERT_EQ(fields.size(), 3u) << "the width, height and rotation fields";
  const std::vector<Point> buttons = Runs(look, kButtonFill, 80, 100);
  ASSERT_FALSE(buttons.empty()) << "the button bar";

  // 50 typed into the width, Tab, 50 into the height, Enter.
  Click(pane, fields[0]);
  PressKey("5");
  PressKey("0");
  PressKey("Tab", 200);
  PressKey("5");
  PressKey("0");
  PressKey("Return", 500);
  const Box halved = BoxShowing(main_window, [](const Box& b) { return b.Width() <= kPictureWidth / 2 + 3; });
  EXPECT_NEAR(halved.Width(), kPictureWidth / 2, 3) << "the frame follows the typed scale";
  EXPECT_NEAR(halved.Height(), kPictureHeight / 2, 3);

  // OK (the bar's right button) applies it: the pane goes, the picture stays
  // at half size in the middle of where it was.
  look = LookAt(pane);
  const Point ok = program_test::RightButtonOfBar(look, kButtonFill);
  ASSERT_GE(ok.x, 0) << "the button bar";
  Click(pane, ok);
  for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end && PaneShown(main_window);) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(PaneShown(main_window)) << "OK closes the pane";
  program_test::ParkPointer(main_window);
  const Box applied = BoxShowing(main_window, [](const Box& b) { return b.Width() > 0; });
  EXPECT_NEAR(applied.Width(), kPictureWidth / 2, 3) << "the paste landed at half size";
  EXPECT_NEAR(applied.Height(), kPictureHeight / 2, 3);
  EXPECT_NEAR((applied.left + applied.right) / 2, (pasted.left + pasted.right) / 2, 3);

  // Ctrl+Z takes the whole paste away; Ctrl+Y brings it back as it landed.
  Chord("Control_L", "z");
  const Box undone = BoxShowing(main_window, [](const Box& b) { return b.pixels == 0; });
  EXPECT_EQ(undone.pixels, 0) << "undo takes the paste away";
  Chord("Control_L", "y");
  const Box redone = BoxShowing(main_window, [](const Box& b) { return b.Width() > 0; });
  EXPECT_NEAR(redone.Width(), kPictureWidth / 2, 3) << "redo brings it back";

  // The move tool's press on the picture opens its transform and the pane;
  // a drag begun at once, the pointer going on while they open, carries the
  // picture the whole way, from where it was pressed.
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 300));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  PressKey("m", 300);
  {
    const Point from{main_window.rect.left + (redone.left + redone.right) / 2,
                     main_window.rect.top + (redone.top + redone.bottom) / 2};
    ASSERT_TRUE(plat::MovePointerForTesting(from.x, from.y));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    for (int32_t step = 1; step <= 16; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      ASSERT_TRUE(plat::MovePointerForTesting(from.x - 5 * step, from.y));
    }
    for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end && !PaneShown(main_window);) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(PaneShown(main_window)) << "the press opens the transform pane";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    program_test::ParkPointer(main_window);
  }
  Box carried;
  for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
    carried = PictureBox(program_test::SettledMainWindowPixels(main_window));
    if (carried.right >= 0 && carried.right <= redone.right - 76) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_NEAR(carried.left - redone.left, -80, 4) << "the picture went the whole way with the pointer";
  EXPECT_NEAR(carried.right - redone.right, -80, 4);

  // The session's end keeps the painting as it is; the program ends cleanly.
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  ClearCodecTypeLists();
}

}  // namespace
