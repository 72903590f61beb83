// Guides on the running program: a painting that keeps a vertical and a
// horizontal guide is opened from the command line. They show on the
// canvas; a drag out of the guide strip's button for both kinds makes a new
// pair where it is let go, a stroke begun a few pixels beside the new
// vertical guide runs along it, and Ctrl+Z (after the stroke's own) takes
// the pair away again. Then a rectangle dragged with the selection tool to a
// few pixels short of the stored guides ends on them, as its outline on the
// screen shows.
//
// The painting's guides saved as a set through its name prompt, a pair dragged
// out beside them, and the guide set manager: the set renamed through its
// row's menu and applied with a double click brings back the set's guides
// alone, and the kept painting holds the set under its new name. The
// manager's picture is kept as "guide_sets.png" in the build's screenshots
// folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/main/program_test_support.h"
#include "app/main/saved_painting_test_support.h"
#include "framework/core/file_stream.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::At;
using program_test::ClickInWindow;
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
// Where the drag out of the strip lets go: away from the painting's centre
// and edges, which a dragged guide snaps to.
constexpr int32_t kNewX = 800;
constexpr int32_t kNewY = 650;
// The guide strip's first button, for both kinds, in the window: the strip
// hangs in the top-left corner below the menu strip.
constexpr int32_t kBothButtonX = 12;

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

// The painting's top-left corner in the window: the first of its blue along
// the window's middle row and column; (-1, -1) when it does not show there.
Point PaintingCorner(const std::vector<uint32_t>& pixels) {
  int32_t left = 0;
  int32_t top = 0;
  while (left < 640 && !Bluish(At(pixels, left, 512))) ++left;
  while (top < 512 && !Bluish(At(pixels, 640, top))) ++top;
  return left < 640 && top < 512 ? Point{left, top} : Point{-1, -1};
}

// The drag of a user: press, a few steps, release, with time between.
void DragBetween(const plat::OtherClientWindow& main_window, Point from, Point to, int32_t hold_ms = 0) {
  const int32_t left = main_window.rect.left;
  const int32_t top = main_window.rect.top;
  ASSERT_TRUE(plat::MovePointerForTesting(left + from.x, top + from.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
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

// The guide colour (light blue) laid over the painting's blue at 0.75.
bool GuideOver(uint32_t pixel) {
  const int32_t r = static_cast<int32_t>((pixel >> 16) & 0xFFu);
  const int32_t g = static_cast<int32_t>((pixel >> 8) & 0xFFu);
  return g > 0x98 && r < 0x70;
}

// The guide strip's first button: below the menu strip, the first row of
// the strip's dark fill in the window's left column of buttons.
int32_t BothButtonY(const std::vector<uint32_t>& pixels) {
  for (int32_t y = 20; y < 200; ++y) {
    const uint32_t p = At(pixels, kBothButtonX, y);
    const uint32_t lightest = std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
    const uint32_t q = At(pixels, kBothButtonX, y + 20);
    const uint32_t lightestBelow = std::max({(q >> 16) & 0xFFu, (q >> 8) & 0xFFu, q & 0xFFu});
    if (lightest < 0x60 && lightestBelow < 0x60) return y + 12;
  }
  return -1;
}

TEST_F(ProgramOnDesktop, ASelectionDraggedNearTheGuidesEndsOnThem) {
  tintora_test::TempFolder folder("guides");
  WritePaintingWithGuides(folder.root() / "guides.ptg");
  StartedProgram program(folder.root(), true, {(folder.root() / "guides.ptg").string()});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsColourInTheMiddle(main_window.id, 0, std::chrono::seconds(30))) << program.Errors();
  const std::vector<uint32_t> opened = SettledMainWindowPixels(main_window);
  const Point corner = PaintingCorner(opened);
  ASSERT_GE(corner.x, 0) << "the painting shows";
  const int32_t left = corner.x;
  const int32_t top = corner.y;
  // The stored guides are drawn over the painting.
  EXPECT_TRUE(GuideOver(At(opened, left + kGuideX, top + 600))) << std::hex << At(opened, left + kGuideX, top + 600);
  EXPECT_TRUE(GuideOver(At(opened, left + 900, top + kGuideY))) << std::hex << At(opened, left + 900, top + kGuideY);
  EXPECT_FALSE(GuideOver(At(opened, left + kNewX, top + 200)));

  // A pair of guides dragged out of the strip lies where the drag ends.
  const int32_t buttonY = BothButtonY(opened);
  ASSERT_GT(buttonY, 0) << "the guide strip";
  // Held a moment first, as a hand does before it pulls.
  DragBetween(main_window, Point{kBothButtonX, buttonY}, Point{left + kNewX, top + kNewY}, 200);
  const std::vector<uint32_t> dragged = SettledMainWindowPixels(main_window);
  EXPECT_TRUE(GuideOver(At(dragged, left + kNewX, top + 200))) << std::hex << At(dragged, left + kNewX, top + 200);
  EXPECT_TRUE(GuideOver(At(dragged, left + 1000, top + kNewY))) << std::hex << At(dragged, left + 1000, top + kNewY);
  EXPECT_FALSE(GuideOver(At(dragged, left + kNewX - 3, top + 200)));

  // A stroke begun 5 pixels right of the new vertical guide runs along it.
  PressKey("b", 300);  // the oil brush
  DragBetween(main_window, Point{left + kNewX + 5, top + 150}, Point{left + kNewX + 5, top + 300});
  const std::vector<uint32_t> stroked = SettledMainWindowPixels(main_window);
  const auto strokeSpan = ChangedSpan(dragged, stroked, true, top + 220, left + kNewX - 60, left + kNewX + 60);
  ASSERT_GE(strokeSpan.first, 0) << "the stroke shows";
  EXPECT_NEAR((strokeSpan.first + strokeSpan.second) / 2.0 - left, kNewX, 1.5) << "centred on the guide";

  // Ctrl+Z takes the stroke back, and again the dragged guides.
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
    PressKey("z", 100);
    ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  const std::vector<uint32_t> undone = SettledMainWindowPixels(main_window);
  EXPECT_FALSE(GuideOver(At(undone, left + kNewX, top + 200))) << "the vertical guide has gone";
  EXPECT_FALSE(GuideOver(At(undone, left + 1000, top + kNewY))) << "and the horizontal one";
  EXPECT_TRUE(GuideOver(At(undone, left + kGuideX, top + 600))) << "the stored ones stay";
  EXPECT_EQ(ChangedSpan(opened, undone, true, top + 220, left + kNewX - 60, left + kNewX + 60).first, -1)
      << "the stroke has gone";

  PressKey("s", 500);  // the selection tool
  const std::vector<uint32_t> before = SettledMainWindowPixels(main_window);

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

// A double click of the left button at a point of the window, two clicks a
// quarter of a second apart as a painter makes it.
void DoubleClickInWindow(const plat::OtherClientWindow& window, int32_t x, int32_t y) {
  ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x, window.rect.top + y));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 200 : 600));
  }
}

// The guide set manager's rows: a white face across the list, the menu
// button this far from the row's left edge.
constexpr int32_t kRowMenuButtonX = 206;

// The middle row and left edge of the manager's first row of sets: the first
// row of its window with a run of white 200 wide or more; (-1, -1) without.
Point FirstRowOfSets(const program_test::WindowLook& look) {
  for (int32_t y = 0; y < look.height && !look.pixels.empty(); ++y) {
    int32_t run = 0;
    for (int32_t x = 0; x < look.width; ++x) {
      run = look.At(x, y) == 0xFFFFFFu ? run + 1 : 0;
      if (run >= 200) return Point{x - run + 1, y + 12};
    }
  }
  return Point{-1, -1};
}

// The letters typed one by one, then Enter: a prompt's answer.
void TypeAndEnter(const char* letters) {
  for (const char* c = letters; *c != 0; ++c) PressKey(std::string(1, *c), 60);
  PressKey("Return", 500);
}

TEST_F(ProgramOnDesktop, AGuideSetSavedRenamedInTheManagerAndAppliedBringsItsGuidesBack) {
  tintora_test::TempFolder folder("guide-sets");
  WritePaintingWithGuides(folder.root() / "guides.ptg");
  program_test::WriteUserShortcuts(folder.root(), u"Save Guides:\tKey=G, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                                                  u"Manage Guide Set:\tKey=M, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                                                  u"Clear Guides:\tKey=K, Ctrl=On, Shift=Off, Alt=Off, \r\n");
  StartedProgram program(folder.root(), true, {(folder.root() / "guides.ptg").string()});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(program_test::ShowsColourInTheMiddle(main_window.id, 0, std::chrono::seconds(30))) << program.Errors();
  const std::vector<uint32_t> opened = SettledMainWindowPixels(main_window);
  const Point corner = PaintingCorner(opened);
  ASSERT_GE(corner.x, 0) << "the painting shows";
  const int32_t left = corner.x;
  const int32_t top = corner.y;
  const auto shows_guides = [&](const std::vector<uint32_t>& pixels) {
    return GuideOver(At(pixels, left + kGuideX, top + 600)) && GuideOver(At(pixels, left + 900, top + kGuideY));
  };
  ASSERT_TRUE(shows_guides(opened)) << "the painting's guides";

  // Ctrl+G saves the guides as a set, named in its prompt.
  program_test::PressWithControl("g");
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, 1)) << "the name prompt";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TypeAndEnter("first");
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, 0)) << "Enter closes the prompt";
  program_test::FocusWindow(main_window.id);
  // A pair dragged out of the guide strip joins them.
  const int32_t buttonY = BothButtonY(opened);
  ASSERT_GT(buttonY, 0) << "the guide strip";
  DragBetween(main_window, Point{kBothButtonX, buttonY}, Point{left + kNewX, top + kNewY}, 200);
  const auto shows_new_pair = [&](const std::vector<uint32_t>& pixels) {
    return GuideOver(At(pixels, left + kNewX, top + 200)) || GuideOver(At(pixels, left + 1000, top + kNewY));
  };
  ASSERT_TRUE(shows_new_pair(SettledMainWindowPixels(main_window))) << "the dragged pair";

  // Ctrl+M opens the manager of the guide sets.
  program_test::PressWithControl("m");
  const plat::OtherClientWindow manager = program_test::WaitForPaneWindow(main_window);
  ASSERT_NE(manager.id, 0u) << "the manager opens " << program.Errors();
  program_test::WaitForWindowDrawn(manager);
  const program_test::WindowLook look = program_test::LookAt(manager);
  const Point row = FirstRowOfSets(look);
  ASSERT_GE(row.x, 0) << "the saved set's row";

  // The row's menu button, its second entry: the name prompt renames it.
  ClickInWindow(manager, row.x + kRowMenuButtonX, row.y);
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, 2)) << "the row's menu opens";
  PressKey("Down", 200);
  PressKey("Down", 200);
  PressKey("Return", 600);
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, 2)) << "the name prompt";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TypeAndEnter("kept");
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, 1)) << "Enter closes the prompt";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(program_test::KeepWindowShot(manager, std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "guide_sets.png"));

  // A double click on the row applies the set: its two guides, not the pair
  // dragged out after it was saved.
  DoubleClickInWindow(manager, row.x + 60, row.y);
  ParkPointer(main_window);
  const std::vector<uint32_t> applied = program_test::SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& pixels) { return !shows_new_pair(pixels); });
  EXPECT_FALSE(shows_new_pair(applied)) << "the dragged pair has gone";
  EXPECT_TRUE(shows_guides(applied)) << "the set's guides show";

  // Ctrl+K clears the guides off the canvas; the set applied again brings
  // them back.
  program_test::FocusWindow(main_window.id);
  program_test::PressWithControl("k");
  const auto shows_either = [&](const std::vector<uint32_t>& pixels) {
    return GuideOver(At(pixels, left + kGuideX, top + 600)) || GuideOver(At(pixels, left + 900, top + kGuideY));
  };
  const std::vector<uint32_t> cleared = program_test::SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& pixels) { return !shows_either(pixels); });
  EXPECT_FALSE(shows_either(cleared)) << "Clear Guides takes them off the canvas";
  DoubleClickInWindow(manager, row.x + 60, row.y);
  ParkPointer(main_window);
  EXPECT_TRUE(shows_guides(program_test::SettledMainWindowPixelsShowing(main_window, shows_guides)))
      << "the set applied again";

  // The kept painting holds the set under its new name, and its guides.
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  CDocument document;
  ASSERT_NO_FATAL_FAILURE(program_test::ReadKeptPainting(folder.root(), &document));
  ASSERT_EQ(document.guideSets.count, 1);
  EXPECT_EQ(document.guideSets.data[0]->name, vCString(u"kept"));
  const CGuideManager& guides = document.guides;
  ASSERT_EQ(guides.ListOf(kGuideVertical).count, 1);
  ASSERT_EQ(guides.ListOf(kGuideHorizontal).count, 1);
  EXPECT_EQ(guides.PositionAt(kGuideVertical, 0), kGuideX);
  EXPECT_EQ(guides.PositionAt(kGuideHorizontal, 0), kGuideY);
}

}  // namespace
