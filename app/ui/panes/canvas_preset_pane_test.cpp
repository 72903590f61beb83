// The canvas preset pane over presets in a folder of the test's own: every
// cell shows its own paper, a click in the browser applies the preset, and
// in the picker a click loads it and a second click on the same cell within
// half a second answers the owner.
#include "app/ui/panes/canvas_preset_pane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/renderer.h"
#include "app/document/resource_collection.h"
#include "app/layers/paper_settings.h"
#include "app/ui/canvas_preset.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/canvas_controls.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/resource_cells_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace cpp = canvas_preset_pane;

// Panes are made by a plain function that takes no arguments, so the collection reaches them
// through this global. SetUp fills it last and TearDown clears it before freeing the collection,
// so a pane must not ask for its collection outside that span.
CTN3ResourceCollection* g_canvas_collection = nullptr;

// Swaps in the test's own collection and leaves the rest of the pane's behaviour as it is, so the
// clicks below run the real code.
class FolderCanvasPane : public CTN3CanvasPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_canvas_collection; }
};
CTN5Pane* MakeFolderCanvasPane() { return new FolderCanvasPane(); }

// Stands in for the picker's owner. It copies the picked file's name while the message is being
// handled, so it does not depend on how long the sender keeps the reference.
class CanvasPickedTarget : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message == resource_pane::kItemPicked) picked.push_back(PointerFromParam<const vCFRef>(low, high)->ExtractName().c_str());
    return kResultSuccess;
  }
  std::vector<std::u16string> picked;
};

class CanvasPresetPaneTest : public control_test::ResourceControlTest {
 protected:
  // The preset files are written before the collection is opened on their folder, and the program
  // renderer is set before a pane can render a thumbnail.
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(renderer_.SetUpLights(), kResultSuccess);
    SetProgramRenderer(&renderer_);
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    std::filesystem::create_directories(folder_.root() / "user/Linen");
    WritePreset("user/Linen/blue.cpr", 0xFF2040C0u);
    WritePreset("user/Linen/red.cpr", 0xFFC02020u);
    collection_ = std::make_unique<CTN3ResourceCollection>();
    // The check accepts whatever file it is given, so what the collection lists does not hang on a
    // look at the contents.
    collection_->SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 0, -1), kResultSuccess);
    g_canvas_collection = collection_.get();
  }
  // Panes go first, since they reach into the collection and the renderer. The list is walked from
  // its end because closing a pane can shorten it, and the flush finishes the closed panes before
  // the collection is freed.
  void TearDown() override {
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    g_canvas_collection = nullptr;
    collection_.reset();
    SetProgramRenderer(nullptr);
    ResourceControlTest::TearDown();
  }
  // The grain image lives on the stack and the paper merely points at it, which is enough because
  // the file is written before the function returns. A failed ASSERT leaves this function alone;
  // SetUp carries on after it.
  void WritePreset(const std::string& name, uint32_t colour) {
    CImage8 grain(8, 8);
    PaperSettings paper;
    paper.colour = colour;
    paper.grainImage = &grain;
    SurfaceSettings surface;
    vCFile file;
    const vCFRef path(vCString(folder_.Path(name).c_str()));
    ASSERT_EQ(file.Open(&path, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(WriteCanvasPresetFile(&file, &paper, &surface), kResultSuccess);
  }
  // Opens the pane by its id and shows the Linen category, where the tests expect blue in cell 0
  // and red in cell 1. It returns a value, so it checks with EXPECT, and callers must test the
  // result for null.
  FolderCanvasPane* Open(vCCmdTarget* owner) {
    EXPECT_EQ(ui_.OpenPane(cpp::kPaneId, 0, 0, owner, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<FolderCanvasPane*>(ui_.GetPane(cpp::kPaneId));
    if (pane == nullptr) return nullptr;
    CTN3ResourceCategory* linen = collection_->FindCategoryByName(vCString(u"Linen"));
    EXPECT_NE(linen, nullptr);
    if (linen != nullptr) {
      EXPECT_EQ(pane->SelectCategory(linen->GetKey(), 0), kResultSuccess);
    }
    return pane;
  }
  // Calls the button handler directly with a point inside the cell, so no window events are
  // needed. The time of the click comes from the manual clock, which stands still unless a test
  // advances it.
  void Click(FolderCanvasPane* pane, int32_t cell) { (void)pane->OnButton(pane->CellButtonAt(cell), Point{5, 5}); }
  // Reads one 32-bit pixel, stepping down by the image's row bytes, which may exceed four times
  // its width. An image without pixels gives 0; x and y must lie inside the image.
  static uint32_t PixelAt(const CImage* image, int32_t x, int32_t y) {
    uint32_t pixel = 0;
    if (image->GetPixels() != nullptr)
      std::memcpy(&pixel, image->GetPixels() + static_cast<ptrdiff_t>(y) * image->GetRowBytes() + 4 * x, 4);
    return pixel;
  }
  // The cell must exist, so tests count the cells or click them first. The result is null when the
  // thumbnail is missing or is no image widget.
  static CImage* Thumbnail(FolderCanvasPane* pane, int32_t cell) {
    auto* widget = dynamic_cast<CImWidget*>(pane->CellAt(cell)->FindById(cpp::kThumbnail));
    return widget != nullptr ? widget->GetImage() : nullptr;
  }

  ui_test::FakeBackbone backbone_;
  CTN3Renderer renderer_;
  // Registers the test's pane class under the real pane id, so OpenPane and the canvas controls'
  // picker both get a FolderCanvasPane.
  ui_test::ScopedPaneClass pane_class_{cpp::kPaneId, &MakeFolderCanvasPane};
  ui_test::AppStrings strings_{{{282, u"Tintora Canvas Preset"}}};
  tintora_test::TempFolder folder_{"canvas-preset-pane"};
  vCCmdTarget owner_;
  CanvasPickedTarget picked_;
  std::unique_ptr<CTN3ResourceCollection> collection_;
};

TEST_F(CanvasPresetPaneTest, EachCellShowsItsOwnPaperAndABrowserClickAppliesThePreset) {
  FolderCanvasPane* pane = Open(&owner_);
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetPreviewCanvas(), nullptr);
  ASSERT_EQ(pane->CountCells(), 2);
  CImage* blue = Thumbnail(pane, 0);
  CImage* red = Thumbnail(pane, 1);
  ASSERT_NE(blue, nullptr);
  ASSERT_NE(red, nullptr);
  ASSERT_GT(blue->GetWidth(), 0);
  const int32_t x = blue->GetWidth() / 4;
  const int32_t y = blue->GetHeight() / 2;
  const uint32_t blue_pixel = PixelAt(blue, x, y);
  const uint32_t red_pixel = PixelAt(red, x, y);
  // All cells are rendered on one shared preview canvas, so thumbnails that shared its pixels
  // would both show the last preset drawn. Different pixels at the same point show that each cell
  // kept its own picture.
  EXPECT_NE(blue_pixel, red_pixel);
  // Compares channels instead of exact colours, as rendering may shade the paper. Blue is the low
  // byte and red is bits 16 to 23: 0xFF2040C0 has blue 0xC0 over red 0x20, and 0xFFC02020 the
  // reverse.
  EXPECT_GT(blue_pixel & 0xFF, (blue_pixel >> 16) & 0xFF) << std::hex << blue_pixel;
  EXPECT_GT((red_pixel >> 16) & 0xFF, red_pixel & 0xFF) << std::hex << red_pixel;

  std::vector<uint32_t> applied;
  // The paper settings travel in the message's sender slot, so the pointer is cast back and its
  // colour read while the message is still being answered. Messages with set at 0 are not counted
  // as applying.
  backbone_.answer = [&](uint32_t message, int64_t, int32_t set) -> ResultCode {
    if (message == canvas_preset_manager::kPaperSettings && set != 0)
      applied.push_back(reinterpret_cast<PaperSettings*>(backbone_.sent.back().sender)->colour);
    return kResultSuccess;
  };
  Click(pane, 1);
  // The answer refers to the local vector, while the backbone outlives this test body, so it is
  // taken out before TearDown can send anything more.
  backbone_.answer = nullptr;
  EXPECT_EQ(applied, std::vector<uint32_t>{0xFFC02020u});
  ASSERT_EQ(collection_->GetRecentItems()->GetItemCount(), 1);
  EXPECT_EQ(collection_->GetRecentItems()->GetItemAt(0)->ExtractName(), vCString(u"red"));

  // The import button and the canvas menu rest while the recent presets show.
  ASSERT_EQ(pane->SelectCategory(resource_pane::kRecentType, 0), kResultSuccess);
  for (int32_t id : {cpp::kImportButton, cpp::kMenuButton}) {
    CTN3Control* button = pane->FindControl(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->IsActive(), 0) << id;
  }
}

TEST_F(CanvasPresetPaneTest, ThePickerLoadsTheClickedPresetAndASecondClickOnItWithinHalfASecondAnswers) {
  FolderCanvasPane* pane = Open(&picked_);
  ASSERT_NE(pane, nullptr);
  // Set after opening, this turns the pane from browser to picker for the clicks that follow.
  pane->modal = 1;
  // The pane takes ownership of the new preset, so the test does not delete it.
  pane->SetLoadedPreset(new CTN3CanvasPreset());
  backbone_.sent.clear();
  Click(pane, 0);
  EXPECT_FALSE(backbone_.Got(canvas_preset_manager::kPaperSettings)) << "the picker applies nothing";
  EXPECT_EQ(pane->GetLoadedPreset()->GetPaper()->colour, 0xFF2040C0u);
  plat::ManualClock::Advance(100);
  Click(pane, 1);
  EXPECT_EQ(pane->GetLoadedPreset()->GetPaper()->colour, 0xFFC02020u);
  EXPECT_EQ(resource_cells_test::ChosenLook(pane->CellAt(1)), resource_cells_test::kChosen);
  EXPECT_EQ(resource_cells_test::ChosenLook(pane->CellAt(0)), resource_cells_test::kNotChosen);
  plat::ManualClock::Advance(100);
  // Cell 0 was last clicked 200 ms ago, inside the half second, but the click on cell 1 came
  // between. A pair must be two clicks in a row on the same cell.
  Click(pane, 0);
  EXPECT_NE(ui_.GetPane(cpp::kPaneId), nullptr) << "two cells within 500 ms do not close it";
  EXPECT_TRUE(picked_.picked.empty());
  // One millisecond short of the limit, counted from the previous click on cell 0, so this click
  // completes the pair.
  plat::ManualClock::Advance(499);
  Click(pane, 0);
  EXPECT_EQ(picked_.picked, std::vector<std::u16string>{u"blue"});
}

TEST_F(CanvasPresetPaneTest, TheModalCanvasControlsPickOnAPickerOfTheirOwnAndThePaintingKeepsItsPaper) {
  // The canvas controls as the new-painting dialog opens them, on a preset
  // of their own.
  CTN3CanvasPreset start;
  auto* controls = new CTN4CanvasControls();
  controls->modal = 1;
  // The controls must outlive their closing, because the test still reads the picker and the
  // private preset; the destroy call at the end frees them.
  controls->deleteWhenClosed = 0;
  controls->panelStateId = -1;
  ASSERT_EQ(controls->Create(&owner_, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(controls->SetPreset(&start), kResultSuccess);
  ASSERT_EQ(controls->Show(0, 1, 0, 0, &owner_), kResultSuccess);
  backbone_.sent.clear();
  EXPECT_EQ(controls->OnMenuChoice(canvas_controls::kPresetMenu, canvas_controls::kPresetPaneItem), kResultHandled);
  auto* picker = dynamic_cast<FolderCanvasPane*>(controls->GetPresetPicker());
  ASSERT_NE(picker, nullptr);
  EXPECT_NE(picker->modal, 0);
  // The picker belongs to the controls and is not listed under the pane id, so the lookup finds
  // nothing.
  EXPECT_EQ(ui_.GetPane(cpp::kPaneId), nullptr) << "the program's browser stays closed";
  ASSERT_EQ(picker->SelectCategory(collection_->FindCategoryByName(vCString(u"Linen"))->GetKey(), 0), kResultSuccess);
  Click(picker, 1);
  plat::ManualClock::Advance(100);
  // The second click within the half second closes the picker with OK, which hands its preset to
  // the controls.
  Click(picker, 1);
  EXPECT_EQ(controls->GetPrivatePreset()->GetPaper()->colour, 0xFFC02020u) << "the picked preset is the one edited";
  EXPECT_FALSE(backbone_.Got(canvas_preset_manager::kPaperSettings)) << "the painting's paper is not touched";
  // Opened again, it is the same picker.
  EXPECT_EQ(controls->OnMenuChoice(canvas_controls::kPresetMenu, canvas_controls::kPresetPaneItem), kResultHandled);
  EXPECT_EQ(controls->GetPresetPicker(), picker);
  controls->DestroyWidgets();
  controls->destroy(1);
}

}  // namespace
