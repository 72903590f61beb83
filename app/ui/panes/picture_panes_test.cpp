// The paper grain and pattern pickers over pictures in a folder of the
// test's own: a picture fitted into its thumbnail, the files that take no
// cell or an inactive one, and the double click that answers the owner.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/grain_pane.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/pattern_pane.h"
#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/resource_cells_test_support.h"
#include "app/ui/pattern_manager.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/testing/temp_folder.h"

namespace {

TEST(ThumbnailFitTest, TheLargerRatioDecidesAndTheTopCentresThePicture) {
  const struct {
    // The box and the picture come first, then the height of the cell, then the expected size and
    // top. In the first row 400 / 100 = 4 beats 100 / 100 = 1, so both sides are divided by 4,
    // giving 100 x 25.
    int32_t box_w, box_h, w, h, cell_h, fit_w, fit_h, y;
  } rows[] = {
      {100, 100, 400, 100, 130, 100, 25, 48},  // (130 - 30) / 2 - 25 / 2 + 10
      {100, 100, 100, 400, 130, 25, 100, 10},
      {100, 60, 1, 1, 100, 60, 60, 15},       // small pictures are enlarged
      {100, 100, 200, 5, 100, 100, 2, 44},     // 2.5 rounds to the even 2
      {100, 100, 200, 7, 100, 100, 4, 43},     // 3.5 rounds to the even 4
  };
  for (const auto& row : rows) {
    const resource_cells::ThumbnailFit fit = resource_cells::FitThumbnail(row.box_w, row.box_h, row.w, row.h, row.cell_h);
    EXPECT_EQ(fit.width, row.fit_w) << row.w << "x" << row.h;
    EXPECT_EQ(fit.height, row.fit_h) << row.w << "x" << row.h;
    EXPECT_EQ(fit.y, row.y) << row.w << "x" << row.h;
  }
}

// Stands in for a constructor argument, since the factories below take none. It is set only after
// the collection has opened, and cleared before the collection is freed.
CTN3ResourceCollection* g_picture_collection = nullptr;

// Replaces only where the categories come from; loading, cells and clicks stay those of the real
// pane.
class FolderGrainPane : public CTN3GrainPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_picture_collection; }
};
class FolderPatternPane : public CTN4PatternPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_picture_collection; }
};
CTN5Pane* MakeFolderGrainPane() { return new FolderGrainPane(); }
CTN5Pane* MakeFolderPatternPane() { return new FolderPatternPane(); }

// Plays the owner that waits for a picked picture and keeps the names in the order they arrive.
// Other messages are accepted and leave no trace.
class PicturePickedTarget : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    // The two parameters are the halves of a pointer to the file reference. The name is copied
    // during the call, so nothing points at the sender's object afterwards. It comes without the
    // extension: fine.png is recorded as "fine".
    if (message == resource_pane::kItemPicked) picked.push_back(PointerFromParam<const vCFRef>(low, high)->ExtractName().c_str());
    return kResultSuccess;
  }
  std::vector<std::u16string> picked;
};

// Opens panes over a category Paper that holds two loadable pictures and one file that is a
// picture by name only. Both tests of the grid rely on that mix: three files, two cells.
class PicturePanesTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    folder_.Make("user/Paper/fine.png", ui_test::kPng);
    folder_.Make("user/Paper/rough.png", ui_test::kPng);
    folder_.Make("user/Paper/torn.png", "not a picture");
    collection_ = std::make_unique<CTN3ResourceCollection>();
    // Everything is let into the collection, torn.png too, so it is the pane's own loading that
    // has to turn it away.
    collection_->SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 0, -1), kResultSuccess);
    g_picture_collection = collection_.get();
  }
  void TearDown() override {
    // Closing may shorten the list, so it is walked from the end and read again each time. The
    // flush that follows comes before the collection is freed, as the panes still draw on it.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    g_picture_collection = nullptr;
    collection_.reset();
    ResourceControlTest::TearDown();
  }
  // The recording target is passed as the owner, which is how a pick in the pane reaches picked_.
  CTN3ResourcePane* Open(int32_t pane_id) {
    EXPECT_EQ(ui_.OpenPane(pane_id, 0, 0, &picked_, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<CTN3ResourcePane*>(ui_.GetPane(pane_id));
    if (pane == nullptr) return nullptr;
    EXPECT_EQ(pane->SelectCategory(KeyOfPaper(), 0), kResultSuccess);
    return pane;
  }
  // The key is looked up on each call, and -1 stands for a category that is not there.
  int32_t KeyOfPaper() {
    CTN3ResourceCategory* paper = collection_->FindCategoryByName(vCString(u"Paper"));
    return paper != nullptr ? paper->GetKey() : -1;
  }
  // Calls the pane's handler directly with the cell's button. No mouse event is made, so the time
  // between clicks is only what the test gives the manual clock.
  static void Click(CTN3ResourcePane* pane, int32_t cell) { (void)pane->OnButton(pane->CellButtonAt(cell), Point{5, 5}); }

  ui_test::FakeBackbone backbone_;
  ui_test::ScopedPaneClass grain_class_{grain_pane::kPaneId, &MakeFolderGrainPane};
  ui_test::ScopedPaneClass pattern_class_{pattern_pane::kPaneId, &MakeFolderPatternPane};
  tintora_test::TempFolder folder_{"picture-panes"};
  vCCmdTarget owner_;
  PicturePickedTarget picked_;
  std::unique_ptr<CTN3ResourceCollection> collection_;
};

TEST_F(PicturePanesTest, AGrainThatDoesNotLoadTakesNoCellAndASecondClickWithinHalfASecondPicks) {
  CTN3ResourcePane* pane = Open(grain_pane::kPaneId);
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->CountCells(), 2) << "the picture that does not load has no cell";
  CWidget* thumbnail = pane->CellAt(0)->FindById(grain_pane::kThumbnail);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->IsVisible(), 1);
  // Width asks for 1 / 100 and height for 1 / 60; the larger ratio decides, so the picture grows
  // to 60 x 60 and not to 100.
  EXPECT_EQ(thumbnail->GetWidth(), 60) << "a 1 x 1 grain fills the 100 x 60 box's height";

  Click(pane, 0);
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 1) << "the first click adds the recent item";
  // Cell 0 is clicked at 0 ms, cell 1 at 200 and cell 0 again at 400. The two clicks on cell 0 lie
  // within half a second, but the one between them breaks the pair. The click at 899 follows the
  // last by 499 ms on the same cell, and picks.
  plat::ManualClock::Advance(200);
  Click(pane, 1);
  plat::ManualClock::Advance(200);
  Click(pane, 0);
  EXPECT_TRUE(picked_.picked.empty()) << "clicks on two cells never close it";
  plat::ManualClock::Advance(499);
  Click(pane, 0);
  EXPECT_EQ(picked_.picked, std::vector<std::u16string>{u"fine"});
}

TEST_F(PicturePanesTest, TheChosenCellGlowsAloneAndKeepsItsLookWhenTheGridIsBuiltAgain) {
  using resource_cells_test::ChosenLook;
  for (int32_t pane_id : {grain_pane::kPaneId, pattern_pane::kPaneId}) {
    CTN3ResourcePane* pane = Open(pane_id);
    ASSERT_NE(pane, nullptr) << pane_id;
    ASSERT_EQ(pane->CountCells(), 2) << pane_id;
    EXPECT_EQ(ChosenLook(pane->CellAt(1)), resource_cells_test::kNotChosen) << pane_id;
    Click(pane, 1);
    EXPECT_EQ(ChosenLook(pane->CellAt(1)), resource_cells_test::kChosen) << pane_id;
    EXPECT_EQ(ChosenLook(pane->CellAt(0)), resource_cells_test::kNotChosen) << pane_id;
    // The grid is made anew, so the look cannot survive in the old cell; the pane has to give it
    // to the new one. The cells are therefore fetched again after the rebuild.
    ASSERT_EQ(pane->RebuildItemGrid(KeyOfPaper(), 0), kResultSuccess);
    EXPECT_EQ(ChosenLook(pane->CellAt(1)), resource_cells_test::kChosen) << pane_id << " built again";
    EXPECT_EQ(ChosenLook(pane->CellAt(0)), resource_cells_test::kNotChosen) << pane_id << " built again";
    // Closed and flushed inside the loop, so the second pane starts without the first one still
    // open.
    ui_.ClosePane(pane);
    ui_.FlushClosedPanes();
  }
}

TEST_F(PicturePanesTest, APatternThatIsGoneLeavesAnInactiveCellAndEveryCategoryNoticeRebuilds) {
  CTN3ResourcePane* pane = Open(pattern_pane::kPaneId);
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->CountCells(), 2);
  // The file goes from the disk while the collection still lists it. A plain rebuild therefore
  // keeps its place and shows an inactive cell with a hidden thumbnail.
  std::filesystem::remove(folder_.root() / "user/Paper/rough.png");
  ASSERT_EQ(pane->RebuildItemGrid(KeyOfPaper(), 0), kResultSuccess);
  ASSERT_EQ(pane->CountCells(), 2);
  EXPECT_NE(pane->CellAt(0)->IsActive(), 0);
  EXPECT_EQ(pane->CellAt(1)->IsActive(), 0);
  EXPECT_EQ(pane->CellAt(1)->FindById(pattern_pane::kThumbnail)->IsVisible(), 0);

  // A notice for the category shown, or for every category, shows it anew.
  (void)pane->HandleMessage(pattern_manager::kCategoryChanged, nullptr, -1, -1, 1);
  // The key -1 means every category. Unlike the rebuild above, the notice drops the entry of the
  // missing file, so its cell goes too.
  EXPECT_EQ(pane->CountCells(), 1);
  // The file is back on the disk, but the count must stay at one until a notice names the category
  // shown; the key one higher belongs to something else.
  folder_.Make("user/Paper/rough.png", ui_test::kPng);
  (void)pane->HandleMessage(pattern_manager::kCategoryChanged, nullptr, KeyOfPaper() + 1, 0, 1);
  EXPECT_EQ(pane->CountCells(), 1) << "another category's notice";
  (void)pane->HandleMessage(pattern_manager::kCategoryChanged, nullptr, KeyOfPaper(), 0, 1);
  EXPECT_EQ(pane->CountCells(), 2);

  ASSERT_EQ(pane->SelectCategory(resource_pane::kRecentType, 0), kResultSuccess);
  CTN3Control* import = pane->FindControl(pattern_pane::kImportButton);
  ASSERT_NE(import, nullptr);
  // Importing needs a category to put the pictures into, so the button rests while the recent
  // patterns show.
  EXPECT_EQ(import->IsActive(), 0);
}

}  // namespace
