// The stencil pane over a stencil library in a folder of the test's own: a
// press that stays within 4 units lays the picture at once, one that goes
// further lays it under the pointer, which it then follows, and the pane
// comes back however the laying ended; the new ruler of the ruler category;
// a picture gone meanwhile lays nothing; the painting's stencils with their
// buttons fading under the pointer and their previews drawn anew when the
// stencil tells of a change.
#include "app/ui/panes/stencil_pane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas_view_test_support.h"
#include "app/document/resource_collection.h"
#include "app/layers/project_info.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/stencils/stencil_widget.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/menus.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace stp = stencil_pane;

// The two axes are judged apart: (4, 4) is about 5.7 units away in a straight line and still
// counts as a click, while 5 units along one axis is a drag. The rows hold both signs, so a
// comparison that forgot the absolute value would fail here.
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

// A global because the pane is made by a plain function without arguments, which leaves no way to
// hand the collection in. It has to be set before the pane is opened and stay valid until the
// closed panes are flushed.
CTN3ResourceCollection* g_stencil_collection = nullptr;

// The pane over the test's collection, which keeps what it lays, how it
// steps aside and where its stencil follows the pointer from instead of
// reaching the canvas.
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
  std::vector<Point> followed_from;
  std::vector<CFrisketWidget*> announced;
  // What the next laying returns. Any value but success also makes LayItem hand back a null
  // stencil.
  ResultCode lay_result = kResultSuccess;
  // The stencil that each successful laying hands back. Tests compare its address only, so it
  // needs no picture and no manager.
  CFrisketWidget stencil;

 protected:
  ResultCode LayItem(const vCFRef& item, int32_t x, int32_t y, CFrisketWidget** made) override {
    // Recorded before the result is looked at, so an attempt that fails is counted too. The new
    // ruler is tested first and gets a fixed name in place of one taken from a path.
    laid.push_back({IsNewRulerItem(&item) ? u"(ruler)" : item.ExtractName().c_str(), x, y});
    *made = lay_result == kResultSuccess ? &stencil : nullptr;
    return lay_result;
  }
  ResultCode FollowPointer(CFrisketWidget* made, Point laid_at) override {
    // The pane must pass on the very stencil that LayItem handed back, not one it looked up
    // elsewhere.
    EXPECT_EQ(made, &stencil);
    followed_from.push_back(laid_at);
    return kResultSuccess;
  }
  void AnnounceLaid(CFrisketWidget* made) override { announced.push_back(made); }
  void StepAside(int32_t aside) override { asides.push_back(aside); }
};
CTN5Pane* MakeFolderStencilPane() { return new FolderStencilPane(); }

class StencilPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    // Panes open and close without animation, so the tests need not advance the clock for them.
    ui_.SetPaneAnimation(0);
    // Shapes gets two pictures and Rulers one. The folder names become the category names that
    // Show looks for, and Rulers matches the text given for string 232 below.
    folder_.Make("user/Shapes/leaf.png", ui_test::kPng);
    folder_.Make("user/Shapes/star.png", ui_test::kPng);
    folder_.Make("user/Rulers/steel.png", ui_test::kPng);
    collection_ = std::make_unique<CTN3ResourceCollection>();
    // Accepts every file, so what a category lists depends on the folder alone and not on what the
    // pictures contain.
    collection_->SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 0, -1), kResultSuccess);
    // Must come before OpenPane: the pane takes its collection from this global through
    // GetCollection.
    g_stencil_collection = collection_.get();
    ASSERT_EQ(ui_.OpenPane(stp::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    pane_ = dynamic_cast<FolderStencilPane*>(ui_.GetPane(stp::kPaneId));
    ASSERT_NE(pane_, nullptr);
  }
  void TearDown() override {
    // The hook and the held button belong to a simulated press. Both are cleared first, so that
    // closing the panes cannot run a hook left over from a test that stopped halfway.
    app_.hook = nullptr;
    app_.button_down = false;
    // Runs from the last pane to the first, so a pane leaving the list does not shift those still
    // to be closed. The flush comes before the collection goes, because the panes work on it.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    g_stencil_collection = nullptr;
    collection_.reset();
    ResourceControlTest::TearDown();
  }
  // A failed assertion in here ends this helper but not the test that called it, so the test's
  // next check may fail as a consequence.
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
    // The pointer jumps to its final place during the pump instead of moving there step by step.
    // With an offset of (0, 5) the pane reads (200, 150) at the press and (200, 155) afterwards.
    app_.hook = [this, by] { app_.cursor = Point{200 + by.x, 150 + by.y}; };
    (void)pane_->DragStencilOut(pane_->CellButtonAt(cell));
    app_.hook = nullptr;
    app_.button_down = false;
  }
  // A press at the path's first point, the pointer at the next one after
  // each pump step; released once it has been at the last.
  void PressAlong(int32_t cell, std::vector<Point> path) {
    app_.cursor = path[0];
    app_.button_down = true;
    // One pump step for each point. With five points the hook moves to indexes 1, 2, 3 and 4 and
    // then stays at 4, which is what the min is for.
    app_.release_after = static_cast<int32_t>(path.size());
    size_t at = 0;
    // The hook holds a reference to the local counter, so it has to be taken away before this
    // function returns.
    app_.hook = [this, path, &at] { app_.cursor = path[std::min(++at, path.size() - 1)]; };
    (void)pane_->DragStencilOut(pane_->CellButtonAt(cell));
    app_.hook = nullptr;
    app_.button_down = false;
  }

  ui_test::FakeBackbone backbone_;
  ui_test::ScopedPaneClass pane_class_{stp::kPaneId, &MakeFolderStencilPane};
  // The ruler category is recognised by the text of string 232, so this table is what turns the
  // folder called Rulers into it.
  ui_test::AppStrings strings_{{{232, u"Rulers"}, {278, u"Tintora:NewRuler"}, {0xB2D06020u, u"New Ruler"}}};
  tintora_test::TempFolder folder_{"stencil-pane"};
  vCCmdTarget owner_;
  std::unique_ptr<CTN3ResourceCollection> collection_;
  // Borrowed from the pane list; TearDown closes it there.
  FolderStencilPane* pane_ = nullptr;
};

TEST_F(StencilPaneTest, AShortPressLaysAtOnceAndADragLaysAtTheReleaseWithThePaneBackEvenWhenTheLayingFails) {
  Show(u"Shapes");
  ASSERT_EQ(pane_->CountCells(), 2);
  // The furthest a press may move in both directions and still be a click.
  PressAndMove(0, Point{4, -4});
  ASSERT_EQ(pane_->laid.size(), 1u);
  EXPECT_EQ(pane_->laid[0].name, u"leaf");
  EXPECT_EQ(pane_->laid[0].x, -1) << "a click lays at the default place";
  EXPECT_TRUE(pane_->asides.empty());
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 1);

  // Makes the second laying fail, to check what must happen on that way out as well: the pane
  // comes back, nothing is followed or announced, and the recent list does not grow.
  pane_->lay_result = kResultCreateFailed;
  PressAndMove(1, Point{0, 5});
  ASSERT_EQ(pane_->laid.size(), 2u);
  EXPECT_EQ(pane_->laid[1].name, u"star");
  EXPECT_EQ(pane_->laid[1].x, -2) << "under the pointer";
  EXPECT_EQ(pane_->asides, (std::vector<int32_t>{1, 0})) << "stepped aside and back although the laying failed";
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 1) << "nothing laid, nothing recent";
  EXPECT_TRUE(pane_->followed_from.empty());
  EXPECT_TRUE(pane_->announced.empty());
}

TEST_F(StencilPaneTest, ADraggedStencilIsLaidUnderThePointerAndFollowsItFromThere) {
  Show(u"Shapes");
  // Laid where the drag began, then carried from that point.
  PressAlong(1, {{200, 150}, {203, 150}, {206, 151}, {240, 170}, {260, 180}});
  ASSERT_EQ(pane_->laid.size(), 1u);
  EXPECT_EQ(pane_->laid[0].x, -2);
  // (203, 150) is 3 units from the press and still within the slop. (206, 151) is 6 units away in
  // x, the first point past it, so the stencil is laid there and following starts from there.
  EXPECT_EQ(pane_->followed_from, (std::vector<Point>{Point{206, 151}}));
  EXPECT_EQ(pane_->announced, std::vector<CFrisketWidget*>{&pane_->stencil}) << "its undo step, where it rests";
  EXPECT_EQ(pane_->asides, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 1);

  // Released where it was laid: nothing to follow. A new ruler has its undo
  // step from its making.
  pane_->followed_from.clear();
  pane_->announced.clear();
  Show(u"Rulers");
  // The second point is 10 units out and starts the drag. The third is the same place, so the
  // pointer has not moved between the laying and the release.
  PressAlong(0, {{200, 150}, {210, 150}, {210, 150}});
  // The list of layings was not cleared, so the ruler is the second entry after the picture of the
  // first half.
  ASSERT_EQ(pane_->laid.size(), 2u);
  EXPECT_EQ(pane_->laid[1].name, u"(ruler)");
  EXPECT_TRUE(pane_->followed_from.empty());
  EXPECT_TRUE(pane_->announced.empty());
}

TEST_F(StencilPaneTest, APictureGoneMeanwhileLaysNothingAndTheCategoryShowsWithoutIt) {
  Show(u"Shapes");
  ASSERT_EQ(pane_->CountCells(), 2);
  // Removed behind the collection's back. The pane still shows the cell and learns of the loss
  // when the cell is pressed.
  std::filesystem::remove(folder_.root() / "user/Shapes/leaf.png");
  PressAndMove(0, Point{30, 0});
  EXPECT_TRUE(pane_->laid.empty());
  EXPECT_TRUE(pane_->asides.empty()) << "no drag starts for a file that is gone";
  EXPECT_EQ(pane_->CountCells(), 1);
}

TEST_F(StencilPaneTest, TheRulerCategoryOffersANewRulerFirstThatNoItemCommandTakes) {
  Show(u"Rulers");
  // One picture lies in the folder; the other cell is the new ruler.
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
  // A press without movement, to see that the ruler's cell is laid through the same path as a
  // picture's.
  PressAndMove(0, Point{0, 0});
  ASSERT_EQ(pane_->laid.size(), 1u);
  EXPECT_EQ(pane_->laid[0].name, u"(ruler)");
  Show(u"Shapes");
  EXPECT_FALSE(CTN3FrisketPane::IsNewRulerItem(pane_->ItemAt(0))) << "only the ruler category has it";
}

// A painting of 160 x 120 shown whole at the top-left of the stencils' host,
// with one stencil on it.
class StencilPaneOnPaintingTest : public StencilPaneTest {
 protected:
  void SetUp() override {
    StencilPaneTest::SetUp();
    CProjectInfo project;
    project.width = 160;
    project.height = 120;
    ASSERT_EQ(canvas_.SetUp(project), kResultSuccess);
    // With the view at the origin and a zoom of 1, a canvas position is the same position in the
    // host, so (80, 60) below is the middle of both.
    canvas_.viewRect = Rect{0, 0, 160, 120};
    canvas_.zoom = 1.0f;
    canvas_.viewWidget = &view_;
    canvas_.document = reinterpret_cast<CDocument*>(document_stand_in_);
    host_.SetSize(160, 120, 0);
    host_.SetVisible(1, 0);
    // Answers the query for the current canvas by writing through the pointer carried in the
    // parameter. Every other message gets success with nothing filled in.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == stencil_msg::kCanvasQuery && set == 0)
        if (auto** out = reinterpret_cast<CCanvas**>(static_cast<intptr_t>(param))) *out = &canvas_;
      return kResultSuccess;
    };
    manager_ = ui_.GetFrisketManager();
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->Initialise(&host_), kResultSuccess);
    // A 40 x 40 picture, clear but for a square of 20 x 20 at full value in its middle. The clear
    // border and the filled middle give the preview something that can be told from an empty one.
    auto* picture = new CImage8(40, 40);
    picture->ClearPixels();
    for (int32_t y = 10; y < 30; ++y)
      for (int32_t x = 10; x < 30; ++x) picture->GetPixels()[static_cast<ptrdiff_t>(y) * picture->GetRowBytes() + x] = 255;
    stencil_ = manager_->AddStencil(picture, kStencilBitmap, kStencilMask, vCString(u"square"), &canvas_, 80, 60);
    ASSERT_NE(stencil_, nullptr);
    // Selected after the stencil was added, since the cells are built from the stencils present at
    // that moment.
    ASSERT_EQ(pane_->SelectCategory(stp::kCurrentType, 0), kResultSuccess);
    ASSERT_EQ(pane_->CountCells(), 1);
  }
  void TearDown() override {
    // The stencils are deleted while the pane, the canvas and the manager still exist. After that
    // the canvas gives back the pointers it borrowed from this fixture, and the answer that hands
    // out the canvas is dropped.
    if (manager_ != nullptr) (void)manager_->HandleMessage(stencil_msg::kDeleteAll, nullptr, 0, 0, 1);
    canvas_.viewWidget = nullptr;
    canvas_.document = nullptr;
    backbone_.answer = nullptr;
    StencilPaneTest::TearDown();
  }
  // Looked up anew at each call, because selecting the category again builds new cells and an
  // older pointer would then be out of date.
  CWidget* Area() { return pane_->CellAt(0)->FindById(stp::kHoverArea); }
  // One heartbeat of the cell's button area with the pointer inside it or
  // well away from it.
  void Beat(bool inside) {
    // Calls the area's heartbeat handler directly with the pointer in its middle or 500 units off
    // in both directions. A beat moves no time by itself; the fade advances when the manual clock
    // does.
    CWidget* area = Area();
    Point at{area->GetWidth() / 2, area->GetHeight() / 2};
    area->LocalToScreen(&at);
    app_.cursor = inside ? at : Point{at.x + 500, at.y + 500};
    auto handler = reinterpret_cast<HeartbeatHandler>(area->GetHandlerFunction(kEventHeartbeat));
    ASSERT_NE(handler, nullptr);
    (void)handler(area->GetHandlerContext(kEventHeartbeat), area);
  }
  uint32_t Opacity(int32_t id) { return Area()->FindById(id)->GetOpacity(); }

  view_test::FakeViewWidget view_;
  CCanvas canvas_;
  CBackdrop host_;
  alignas(16) unsigned char document_stand_in_[16] = {};
  CTN3FrisketManager* manager_ = nullptr;
  CFrisketWidget* stencil_ = nullptr;
};

TEST_F(StencilPaneOnPaintingTest, TheButtonsFadeInUnderThePointerAndAHiddenStencilsButtonStaysThere) {
  // A first beat with the pointer away brings both buttons to 0, whatever opacity they were built
  // with.
  Beat(false);
  EXPECT_EQ(Opacity(stp::kShowButton), 0u);
  EXPECT_EQ(Opacity(stp::kOptionsButton), 0u);
  Beat(true);
  // Two beats 100 apart show the fade halfway, strictly between 0 and 255. A further 300 is enough
  // for it to be complete.
  plat::ManualClock::Advance(100);
  Beat(true);
  EXPECT_GT(Opacity(stp::kOptionsButton), 0u);
  EXPECT_LT(Opacity(stp::kOptionsButton), 255u) << "on its way in";
  plat::ManualClock::Advance(300);
  Beat(true);
  EXPECT_EQ(Opacity(stp::kShowButton), 255u);
  EXPECT_EQ(Opacity(stp::kOptionsButton), 255u);

  // Hiding the stencil splits the two buttons: after the pointer has left for 400, the options
  // button is gone and the show button remains at 255.
  ASSERT_EQ(pane_->ToggleStencilVisibility(0), kResultSuccess);
  ASSERT_EQ(stencil_->shown, 0);
  Beat(false);
  plat::ManualClock::Advance(400);
  Beat(false);
  EXPECT_EQ(Opacity(stp::kOptionsButton), 0u);
  EXPECT_EQ(Opacity(stp::kShowButton), 255u) << "the hidden stencil's button stays in sight";

  // So it does in the cells built anew.
  ASSERT_EQ(pane_->SelectCategory(stp::kCurrentType, 0), kResultSuccess);
  Beat(false);
  plat::ManualClock::Advance(400);
  Beat(false);
  EXPECT_EQ(Opacity(stp::kOptionsButton), 0u);
  EXPECT_EQ(Opacity(stp::kShowButton), 255u);
}

TEST_F(StencilPaneOnPaintingTest, AStencilsOwnNoticesDrawItsPreviewAnew) {
  auto* preview = dynamic_cast<CImWidget*>(pane_->CellAt(0)->FindById(stp::kPreview));
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->GetImage(), nullptr);
  // Adds up every byte of the picture, row padding included. Zero means that nothing has been
  // drawn since it was last cleared.
  const auto painted = [&] {
    const CImage* image = preview->GetImage();
    int64_t sum = 0;
    for (int32_t y = 0; y < image->GetHeight(); ++y)
      for (int32_t x = 0; x < image->GetRowBytes(); ++x) sum += image->GetPixels()[static_cast<ptrdiff_t>(y) * image->GetRowBytes() + x];
    return sum;
  };
  ASSERT_GT(painted(), 0) << "the stencil's picture";
  // Most notices name their stencil inside the record they carry, but the rendered notice has no
  // record and is recognised by its sender. The table holds both kinds.
  StencilIntRequest flip{stencil_, 1};
  StencilFloatRequest turn{stencil_, 0.25f};
  const struct {
    uint32_t message;
    vCCmdTarget* sender;
    const void* record;
  } notices[] = {{stencil_msg::kFlipHorizontal, nullptr, &flip},
                 {stencil_msg::kInvert, nullptr, &flip},
                 {stencil_msg::kRotation, nullptr, &turn},
                 {stencil_msg::kRendered, stencil_, nullptr}};
  for (const auto& notice : notices) {
    // Wiped before each notice, so a sum above zero can only come from drawing done for that
    // notice.
    preview->GetImage()->ClearPixels();
    const int64_t param = ParamFromPointer(notice.record);
    (void)pane_->HandleMessage(notice.message, notice.sender, ParamLow(param), ParamHigh(param), 1);
    EXPECT_GT(painted(), 0) << std::hex << notice.message;
  }
  // A notice that names no stencil leaves the cells alone.
  StencilIntRequest none{nullptr, 1};
  preview->GetImage()->ClearPixels();
  const int64_t param = ParamFromPointer(&none);
  (void)pane_->HandleMessage(stencil_msg::kFlipVertical, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(painted(), 0);
  // The same widget as at the start: the notices refresh the picture in place instead of building
  // the cell again.
  EXPECT_EQ(pane_->CellAt(0)->FindById(stp::kPreview), preview) << "not built again";
}

TEST_F(StencilPaneOnPaintingTest, ARulersOptionsMenuGreysItsInvertAndLibraryEntries) {
  ASSERT_NE(manager_->AddStencil(nullptr, kStencilRuler, kStencilMaskAndEdge, vCString(), &canvas_, 40, 40), nullptr);
  ASSERT_EQ(pane_->SelectCategory(stp::kCurrentType, 0), kResultSuccess);
  ASSERT_EQ(pane_->CountCells(), 2);
  const uint32_t greyed = plat::kMenuStateGrayed | plat::kMenuStateDisabled;
  for (int32_t cell = 0; cell < 2; ++cell) {
    const bool ruler = pane_->StencilAt(cell)->kind == kStencilRuler;
    // Forgets the menu of the previous round, so that exactly one tracked menu is expected each
    // time.
    plat::HeadlessMenus::Reset();
    CTN3PushButton* options = pane_->CellButtonOf(pane_->CellAt(cell)->FindById(stp::kOptionsButton));
    ASSERT_NE(options, nullptr);
    (void)pane_->OnItemChosen(options);
    const std::vector<plat::TrackedMenuRecord> menus = plat::HeadlessMenus::TrackedMenus();
    ASSERT_EQ(menus.size(), 1u) << cell;
    // Counts the two entries that were looked for. Without it the test would also pass if the menu
    // had neither of them.
    int32_t found = 0;
    for (const plat::MenuRecord::Item& entry : menus[0].tree.items) {
      // An entry carries its value as its data.
      const auto value = static_cast<uint32_t>(entry.item.data);
      if (value != kStencilInvertItem && value != kStencilAddToLibraryItem) continue;
      ++found;
      // Checked in both directions: the ruler's entries must be greyed and those of the square
      // picture must not be.
      EXPECT_EQ((entry.item.state & greyed) != 0, ruler) << std::hex << value << (ruler ? " of the ruler" : "");
    }
    EXPECT_EQ(found, 2) << cell;
  }
}

}  // namespace
