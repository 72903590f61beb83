// The stencil pane over a stencil library in a folder of the test's own: a
// press that stays within 4 units lays the picture at once, one that goes
// further lays it where the button goes up and the pane comes back however
// the laying ended; the new ruler of the ruler category; a picture gone
// meanwhile lays nothing.
#include "app/ui/panes/stencil_pane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace stp = stencil_pane;

TEST(StencilDragTest, APressBecomesADragPastFourUnitsEitherWay) {
  const struct {
    int32_t dx, dy;
    bool drag;
  } rows[] = {{0, 0, false}, {4, 4, false}, {-4, -4, false}, {4, -4, false},
              {5, 0, true},  {0, 5, true},  {-5, 0, true},   {0, -5, true}};
  for (const auto& row : rows) {
    EXPECT_EQ(stp::IsDragOut(Point{100, 100}, Point{100 + row.dx, 100 + row.dy}), row.drag) << row.dx << "," << row.dy;
  }
}

CTN3ResourceCollection* g_stencil_collection = nullptr;

// The pane over the test's collection, which keeps what it lays and how it
// steps aside instead of reaching the canvas.
class FolderStencilPane : public CTN3FrisketPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_stencil_collection; }
  struct Laid {
    std::u16string name;
    int32_t x;
    int32_t y;
  };
  std::vector<Laid> laid;
  std::vector<int32_t> asides;
  ResultCode lay_result = kResultSuccess;

 protected:
  ResultCode LayItem(const vCFRef& item, int32_t x, int32_t y) override {
    laid.push_back({IsNewRulerItem(&item) ? u"(ruler)" : item.ExtractName().c_str(), x, y});
    return lay_result;
  }
  void StepAside(int32_t aside) override { asides.push_back(aside); }
};
CTN5Pane* MakeFolderStencilPane() { return new FolderStencilPane(); }

class StencilPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    folder_.Make("user/Shapes/leaf.png", ui_test::kPng);
    folder_.Make("user/Shapes/star.png", ui_test::kPng);
    folder_.Make("user/Rulers/steel.png", ui_test::kPng);
    collection_ = std::make_unique<CTN3ResourceCollection>();
    collection_->SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 0, -1), kResultSuccess);
    g_stencil_collection = collection_.get();
    ASSERT_EQ(ui_.OpenPane(stp::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    pane_ = dynamic_cast<FolderStencilPane*>(ui_.GetPane(stp::kPaneId));
    ASSERT_NE(pane_, nullptr);
  }
  void TearDown() override {
    app_.hook = nullptr;
    app_.button_down = false;
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    g_stencil_collection = nullptr;
    collection_.reset();
    ResourceControlTest::TearDown();
  }
  void Show(const char16_t* category) {
    CTN3ResourceCategory* shown = collection_->FindCategoryByName(vCString(category));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(pane_->SelectCategory(shown->GetKey(), 0), kResultSuccess);
  }
  // A press on the cell, the pointer moved by the offset, released after
  // three pump steps.
  void PressAndMove(int32_t cell, Point by) {
    app_.cursor = Point{200, 150};
    app_.button_down = true;
    app_.release_after = 3;
    app_.hook = [this, by] { app_.cursor = Point{200 + by.x, 150 + by.y}; };
    (void)pane_->DragStencilOut(pane_->CellButtonAt(cell));
    app_.hook = nullptr;
    app_.button_down = false;
  }

  ui_test::FakeBackbone backbone_;
  ui_test::ScopedPaneClass pane_class_{stp::kPaneId, &MakeFolderStencilPane};
  ui_test::AppStrings strings_{{{232, u"Rulers"}, {278, u"Tintora:NewRuler"}, {0xB2D06020u, u"New Ruler"}}};
  tintora_test::TempFolder folder_{"stencil-pane"};
  vCCmdTarget owner_;
  std::unique_ptr<CTN3ResourceCollection> collection_;
  FolderStencilPane* pane_ = nullptr;
};

TEST_F(StencilPaneTest, AShortPressLaysAtOnceAndADragLaysAtTheReleaseWithThePaneBackEvenWhenTheLayingFails) {
  Show(u"Shapes");
  ASSERT_EQ(pane_->CountCells(), 2);
  PressAndMove(0, Point{4, -4});
  ASSERT_EQ(pane_->laid.size(), 1u);
  EXPECT_EQ(pane_->laid[0].name, u"leaf");
  EXPECT_EQ(pane_->laid[0].x, -1) << "a click lays at the default place";
  EXPECT_TRUE(pane_->asides.empty());
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 1);

  pane_->lay_result = kResultCreateFailed;
  PressAndMove(1, Point{0, 5});
  ASSERT_EQ(pane_->laid.size(), 2u);
  EXPECT_EQ(pane_->laid[1].name, u"star");
  EXPECT_EQ(pane_->laid[1].x, -2) << "under the pointer";
  EXPECT_EQ(pane_->asides, (std::vector<int32_t>{1, 0})) << "stepped aside and back although the laying failed";
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 1) << "nothing laid, nothing recent";
}

TEST_F(StencilPaneTest, APictureGoneMeanwhileLaysNothingAndTheCategoryShowsWithoutIt) {
  Show(u"Shapes");
  ASSERT_EQ(pane_->CountCells(), 2);
  std::filesystem::remove(folder_.root() / "user/Shapes/leaf.png");
  PressAndMove(0, Point{30, 0});
  EXPECT_TRUE(pane_->laid.empty());
  EXPECT_TRUE(pane_->asides.empty()) << "no drag starts for a file that is gone";
  EXPECT_EQ(pane_->CountCells(), 1);
}

TEST_F(StencilPaneTest, TheRulerCategoryOffersANewRulerFirstThatNoItemCommandTakes) {
  Show(u"Rulers");
  ASSERT_EQ(pane_->CountCells(), 2);
  EXPECT_TRUE(CTN3FrisketPane::IsNewRulerItem(pane_->ItemAt(0)));
  EXPECT_EQ(pane_->IsItemEditable(pane_->ItemAt(0)), 0);
  EXPECT_EQ(pane_->IsItemEditable(pane_->ItemAt(1)), 1);
  auto* label = dynamic_cast<CTxWidget*>(pane_->CellAt(0)->FindById(stp::kName));
  ASSERT_NE(label, nullptr);
  vCString text;
  label->GetText(text);
  EXPECT_EQ(text, vCString(u"New Ruler"));
  EXPECT_NE(pane_->CellAt(0)->FindById(stp::kRulerPicture), nullptr);
  PressAndMove(0, Point{0, 0});
  ASSERT_EQ(pane_->laid.size(), 1u);
  EXPECT_EQ(pane_->laid[0].name, u"(ruler)");
  Show(u"Shapes");
  EXPECT_FALSE(CTN3FrisketPane::IsNewRulerItem(pane_->ItemAt(0))) << "only the ruler category has it";
}

}  // namespace
