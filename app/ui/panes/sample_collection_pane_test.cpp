// The swatch file picker over a collection in a folder of the test's own:
// the chips of the chosen file, the double click that answers the owner
// (the swatch manager's collection commands among them) and a file that is
// no swatch file.
#include "app/ui/panes/sample_collection_pane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/swatch_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace scp = sample_collection_pane;

// Rows start 15 apart, the chip height of 10 plus the gap of 5, so seven chips fill two rows of
// three and leave one at y = 35.
TEST(SampleChipPlaces, ChipsTwentyWideInAHundredUnitAreaMakeRowsOfThree) {
  scp::ChipPlace places[7];
  int32_t height = 0;
  scp::PlaceChips(7, 20, 10, 100, places, &height);
  const scp::ChipPlace expected[7] = {{5, 5}, {30, 5}, {55, 5}, {5, 20}, {30, 20}, {55, 20}, {5, 35}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(places[i].x, expected[i].x) << i;
    EXPECT_EQ(places[i].y, expected[i].y) << i;
  }
  EXPECT_EQ(height, 35 + 10 + 5);
  // A full last row leaves the next row's start as the height's base.
  scp::PlaceChips(3, 20, 10, 100, places, &height);
  // The third chip fills the row, so y has already moved from 5 to 20 when the loop ends. Two
  // chips would give 5 + 10 + 5 = 20 instead of 35.
  EXPECT_EQ(height, 20 + 10 + 5);
}

TEST(SampleChipPlaces, AGreyOrPaleAccentGivesWayToLightGrey) {
  EXPECT_EQ(scp::HighlightColour(0xFFD3FF4Cu), 0xFFD3FF4Cu);
  EXPECT_EQ(scp::HighlightColour(0xFF808080u), scp::kPaleHighlight);
  // By the usual HSL formulas this near-white is fully saturated, with a lightness of about 0.998,
  // so it exercises the lightness limit alone; the grey above it has saturation 0 and exercises
  // the other.
  EXPECT_EQ(scp::HighlightColour(0xFFFFFFFEu), scp::kPaleHighlight);
}

// Hands the fixture's collection to panes built by a factory that takes no arguments. It does not
// own the collection; SetUp sets it and TearDown clears it.
CTN3ResourceCollection* g_sample_collection = nullptr;

// Replaces just the source of the files. Cells, choices and chips run through the real pane, and
// reading goes through the real swatch manager.
class FolderSamplePane : public CTN4SampleCollectionPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_sample_collection; }
};
CTN5Pane* MakeFolderSamplePane() { return new FolderSamplePane(); }

class SampleCollectionPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    swatches_ = ui_.GetSwatchManager();
    ASSERT_NE(swatches_, nullptr);
    std::filesystem::create_directories(folder_.root() / "user/Warm");
    WriteSwatches("user/Warm/four.tcs", {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF102030u});
    WriteSwatches("user/Warm/one.tcs", {0xFF445566u});
    // Has a heading line and no swatches after it, so it appears in the list but fails when it is
    // read.
    folder_.Make("user/Warm/fake.tcs", "Tintora Colour Samples\r\n");
    collection_ = std::make_unique<CTN3ResourceCollection>();
    // Accepts every file, so that the fake one gets a cell too.
    collection_->SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 0, -1), kResultSuccess);
    g_sample_collection = collection_.get();
    // Clears recorded message boxes, so a test counts only those it causes itself.
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    // Runs from the end so that a pane leaving the list would not shift those still to be closed.
    // Panes are closed and flushed before the collection goes, because they reach it through
    // g_sample_collection.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    (void)swatches_->ClearSet(CTN3SwatchManager::kGlobalSet, 0);
    g_sample_collection = nullptr;
    collection_.reset();
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
  }
  // Builds the file with the manager's own export, using the global set as scratch space. The set
  // must be empty on entry, or its swatches would be written too, and it is empty again
  // afterwards. A failed ASSERT leaves only this helper, not the test that called it.
  void WriteSwatches(const std::string& name, const std::vector<uint32_t>& colours) {
    for (uint32_t colour : colours)
      ASSERT_EQ(swatches_->AddSwatch(CTN3SwatchManager::kGlobalSet, colour, vCString(u"c"), 0, nullptr), kResultSuccess);
    const vCFRef file(vCString(folder_.Path(name).c_str()));
    ASSERT_EQ(swatches_->ExportSwatches(CTN3SwatchManager::kGlobalSet, &file), kResultSuccess);
    ASSERT_EQ(swatches_->ClearSet(CTN3SwatchManager::kGlobalSet, 0), kResultSuccess);
    ASSERT_TRUE(std::filesystem::exists(folder_.root() / name));
  }
  FolderSamplePane* Open(vCCmdTarget* owner) {
    // EXPECT is used here because the ASSERT macros need a function that returns void; callers
    // check the returned pointer instead.
    EXPECT_EQ(ui_.OpenPane(scp::kPaneId, 0, 0, owner, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<FolderSamplePane*>(ui_.GetPane(scp::kPaneId));
    if (pane == nullptr) return nullptr;
    CTN3ResourceCategory* warm = collection_->FindCategoryByName(vCString(u"Warm"));
    EXPECT_NE(warm, nullptr);
    if (warm != nullptr) {
      EXPECT_EQ(pane->SelectCategory(warm->GetKey(), 0), kResultSuccess);
    }
    return pane;
  }
  // Finding the cell by file name keeps the tests independent of the order in which the collection
  // lists its files. Gives -1 when no item has the name.
  int32_t CellOf(FolderSamplePane* pane, const char16_t* name) {
    for (int32_t i = 0; i < pane->CountItems(); ++i) {
      if (pane->ItemAt(i)->ExtractName() == vCString(name)) return i;
    }
    return -1;
  }
  // Goes through the pane's button handling instead of calling OnItemChosen, so the choice arrives
  // with a real cell control.
  void Click(FolderSamplePane* pane, const char16_t* name) {
    const int32_t cell = CellOf(pane, name);
    ASSERT_GE(cell, 0);
    (void)pane->OnButton(pane->CellButtonAt(cell), Point{5, 5});
  }
  // Returns the colours in the order the chips were added, which is the order in the file, and an
  // empty list when there is no sample area.
  std::vector<uint32_t> Chips(FolderSamplePane* pane) {
    std::vector<uint32_t> out;
    CWidget* area = pane->GetSampleArea();
    // The widget keeps its newest child first.
    for (int32_t i = area != nullptr ? area->GetChildCount() - 1 : -1; i >= 0; --i) {
      if (auto* chip = dynamic_cast<CCoWidget*>(area->GetChild(i))) {
        uint32_t colour = 0;
        chip->GetColour(&colour);
        out.push_back(colour);
      }
    }
    return out;
  }

  ui_test::FakeBackbone backbone_;
  // While this is registered, opening kPaneId builds a FolderSamplePane, which the cast in Open
  // relies on.
  ui_test::ScopedPaneClass pane_class_{scp::kPaneId, &MakeFolderSamplePane};
  ui_test::AppStrings strings_{{{281, u"Tintora Colour Samples"}, {266, u"Names v"}}};
  tintora_test::TempFolder folder_{"sample-collection"};
  vCCmdTarget owner_;
  CTN3SwatchManager* swatches_ = nullptr;
  std::unique_ptr<CTN3ResourceCollection> collection_;
};

TEST_F(SampleCollectionPaneTest, AChosenFileShowsItsChipsInRowsAndAFileThatIsNoSwatchFileIsReported) {
  FolderSamplePane* pane = Open(&owner_);
  ASSERT_NE(pane, nullptr);
  // Two real swatch files and the fake one.
  ASSERT_EQ(pane->CountCells(), 3);
  Click(pane, u"four");
  EXPECT_EQ(Chips(pane), (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF102030u}));
  CWidget* area = pane->GetSampleArea();
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->GetChildCount(), 4);
  // With the newest child first, index 3 of four is the oldest chip, the one placed at (5, 5), and
  // index 0 is the last one placed.
  const CWidget* first = area->GetChild(3);
  EXPECT_EQ(first->GetPosition().x, 5);
  EXPECT_EQ(first->GetPosition().y, 5);
  for (int32_t i = 0; i < area->GetChildCount(); ++i)
    EXPECT_LE(area->GetChild(i)->GetPosition().x + first->GetWidth(), area->GetWidth()) << i;
  EXPECT_GE(area->GetHeight(), area->GetChild(0)->GetPosition().y + first->GetHeight() + 5);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  EXPECT_EQ(swatches_->CountSwatches(CTN3SwatchManager::kGlobalSet), 0) << "showing a file changes no set";

  Click(pane, u"one");
  EXPECT_EQ(Chips(pane), std::vector<uint32_t>{0xFF445566u});
  // Steps past the half second, so the next choice cannot count as part of a double click and the
  // pane should still be open at the end.
  plat::ManualClock::Advance(600);
  Click(pane, u"fake");
  // The chip of the previous file is gone as well, since the area is emptied before the failed
  // read.
  EXPECT_TRUE(Chips(pane).empty());
  ASSERT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  EXPECT_NE(ui_.GetPane(scp::kPaneId), nullptr);
}

// The swatch manager's collection command waits for the pane; a second
// choice of one file within half a second closes it with OK and the file
// replaces the global set.
TEST_F(SampleCollectionPaneTest, ADoubleChoiceAnswersTheCollectionCommandWithTheFile) {
  // This swatch has to disappear: the count of 4 at the end shows that the file replaced the set,
  // as adding to it would give 5.
  ASSERT_EQ(swatches_->AddSwatch(CTN3SwatchManager::kGlobalSet, 0xFF999999u, vCString(u"old"), 0, nullptr), kResultSuccess);
  // The swatch manager is the pane's owner here, so the OK from the double click goes to its
  // pending command.
  FolderSamplePane* pane = Open(swatches_);
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(swatches_->ImportFromCollection(swatch_file::kImportGlobalFromCollection, nullptr), kResultSuccess);
  EXPECT_EQ(swatches_->GetPendingCommand(), static_cast<int32_t>(swatch_file::kImportGlobalFromCollection));

  Click(pane, u"four");
  // Exactly 500 ms is already too late. The second click then becomes the first of a new pair, and
  // the third, 499 ms after it, completes that pair.
  plat::ManualClock::Advance(500);
  Click(pane, u"four");
  EXPECT_NE(ui_.GetPane(scp::kPaneId), nullptr) << "500 ms apart is no double click";
  plat::ManualClock::Advance(499);
  Click(pane, u"four");
  ui_.FlushClosedPanes();
  EXPECT_EQ(ui_.GetPane(scp::kPaneId), nullptr);
  ASSERT_EQ(swatches_->CountSwatches(CTN3SwatchManager::kGlobalSet), 4);
  // The last colour written sits at index 3, so the import keeps the file's order.
  EXPECT_EQ(swatches_->SwatchAt(CTN3SwatchManager::kGlobalSet, 3)->colour, 0xFF102030u);
  EXPECT_EQ(swatches_->GetPendingCommand(), -1);
  // The file was chosen three times but is listed once among the recent items.
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 1);
}

TEST_F(SampleCollectionPaneTest, TheImportButtonRestsWhileTheRecentFilesShow) {
  FolderSamplePane* pane = Open(&owner_);
  ASSERT_NE(pane, nullptr);
  CTN3Control* import = pane->FindControl(scp::kImportButton);
  ASSERT_NE(import, nullptr);
  EXPECT_NE(import->IsActive(), 0);
  // Puts one file on the recent list, which accounts for the single cell expected after the
  // switch.
  Click(pane, u"one");
  ASSERT_EQ(pane->SelectCategory(resource_pane::kRecentType, 0), kResultSuccess);
  EXPECT_EQ(pane->CountCells(), 1);
  EXPECT_EQ(import->IsActive(), 0);
}

}  // namespace
