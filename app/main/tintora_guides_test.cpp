// Guides on the running program: a painting that keeps a vertical and a
// horizontal guide is opened from the command line, and a rectangle dragged
// with the selection tool to a few pixels short of both guides ends on them,
// as its outline on the screen shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/main/program_test_support.h"
#include "framework/core/file_stream.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::At;
using program_test::MainWindowPixels;
using program_test::ParkPointer;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

// The painting fits the window at 1:1; where it lies is read off the screen.
constexpr int32_t kWidth = 1200;
constexpr int32_t kHeight = 900;
constexpr uint32_t kPaint = 0xFF8090E0u;  // blue, unlike blank paper and the outline
constexpr int32_t kGuideX = 400;
constexpr int32_t kGuideY = 300;

bool Bluish(uint32_t pixel) {
  const int32_t b = static_cast<int32_t>(pixel & 0xFFu);
  return b > 0x80 && b > static_cast<int32_t>((pixel >> 16) & 0xFFu) + 0x30 &&
         b > static_cast<int32_t>((pixel >> 8) & 0xFFu) + 0x20;
}

// A plain painting whose current guides are a vertical one at kGuideX and a
// horizontal one at kGuideY, shown, with snapping on, as the program writes it.
void WritePaintingWithGuides(const std::filesystem::path& path) {
  CDocument document;
  ASSERT_EQ(document.CreateCanvas(), kResultSuccess);
  CProjectInfo project(kWidth, kHeight, vCString(u"Guides"), vCString(), nullptr);
  ASSERT_EQ(document.canvas->SetUp(project), kResultSuccess);
  {
    CPaintCellNav nav(AsPaintLayer(document.canvas->layerManager.GetLayer(0))->GetCells());
    const CPaintCell cell{kPaint, 0, 0, 0};
    nav.FillCells(&cell);
  }
  document.guides.visible = 1;
  document.guides.snap = 1;
  ASSERT_GE(document.guides.AddGuide(kGuideVertical, kGuideX, 0), 0);
  ASSERT_GE(document.guides.AddGuide(kGuideHorizontal, kGuideY, 0), 0);
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
  ASSERT_EQ(WritePainting(document.canvas, &project, &file, kSaveScrap | kSaveDocument), kResultSuccess);
}

// The drag of a user: press, a few steps, release, with time between.
void DragBetween(const plat::OtherClientWindow& main_window, Point from, Point to) {
  const int32_t left = main_window.rect.left;
  const int32_t top = main_window.rect.top;
  ASSERT_TRUE(plat::MovePointerForTesting(left + from.x, top + from.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  constexpr int32_t kSteps = 12;
  for (int32_t i = 1; i <= kSteps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(plat::MovePointerForTesting(left + from.x + (to.x - from.x) * i / kSteps,
                                            top + from.y + (to.y - from.y) * i / kSteps));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ParkPointer(main_window);
}

// The first and last place along a row (or a column) where the pictures
// differ, within from..to; -1, -1 when they do not.
std::pair<int32_t, int32_t> ChangedSpan(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                                        bool alongRow, int32_t fixed, int32_t from, int32_t to) {
  std::pair<int32_t, int32_t> span{-1, -1};
  for (int32_t i = from; i < to; ++i) {
    const int32_t x = alongRow ? i : fixed;
    const int32_t y = alongRow ? fixed : i;
    if ((At(before, x, y) & 0xFFFFFFu) == (At(after, x, y) & 0xFFFFFFu)) continue;
    if (span.first < 0) span.first = i;
    span.second = i;
  }
  return span;
}

TEST_F(ProgramOnDesktop, ASelectionDraggedNearTheGuidesEndsOnThem) {
  tintora_test::TempFolder folder("guides");
  WritePaintingWithGuides(folder.root() / "guides.ptg");
  StartedProgram program(folder.root(), true, {(folder.root() / "guides.ptg").string()});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsColourInTheMiddle(main_window.id, 0, std::chrono::seconds(30))) << program.Errors();
  PressKey("s", 500);  // the selection tool
  const std::vector<uint32_t> before = SettledMainWindowPixels(main_window);
  // The painting's top-left corner in the window.
  int32_t left = 0;
  int32_t top = 0;
  while (left < 640 && !Bluish(At(before, left, 512))) ++left;
  while (top < 512 && !Bluish(At(before, 640, top))) ++top;
  ASSERT_LT(left, 640);
  ASSERT_LT(top, 512);

  // From canvas (200, 200) to 4 pixels short of both guides.
  DragBetween(main_window, Point{left + 200, top + 200}, Point{left + kGuideX - 4, top + kGuideY - 4});
  std::vector<uint32_t> after = MainWindowPixels(main_window);
  // The outline is drawn while the program idles: look until it shows.
  const auto end = program_test::Clock::now() + std::chrono::seconds(30);
  while (ChangedSpan(before, after, true, top + 250, left + 150, left + 500).first < 0 &&
         program_test::Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    after = MainWindowPixels(main_window);
  }
  ASSERT_EQ(after.size(), before.size());

  const auto across = ChangedSpan(before, after, true, top + 250, left + 150, left + 500);
  EXPECT_NEAR(across.first - left, 200, 1) << "the left edge where the drag began";
  EXPECT_NEAR(across.second - left, kGuideX, 1) << "the right edge on the vertical guide, not at the release";
  const auto down = ChangedSpan(before, after, false, left + 300, top + 150, top + 450);
  EXPECT_NEAR(down.first - top, 200, 1) << "the top edge where the drag began";
  EXPECT_NEAR(down.second - top, kGuideY, 1) << "the bottom edge on the horizontal guide";
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
