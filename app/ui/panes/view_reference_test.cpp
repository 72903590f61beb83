// A view reference on a real document: a stroke through it lands in the
// painting's layer and history, a locked layer takes none, what the canvas
// renders gathers until the canvas's stroke ends, a new display image is
// taken at once (also when the canvas could not make one), and the record
// brings the view back over the same canvas.
#include "app/ui/panes/view_reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/document_services.h"
#include "app/document/undo_test_support.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/shortcut_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/folder_ref.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/tablet_manager.h"
#include "platform/testing/temp_folder.h"

namespace {

// The two colours differ so a check can tell the stores apart: this one goes into the layer's
// cells, kShownPaint only into the display image.
constexpr uint32_t kViewPaint = 0xFF2050A0u;
constexpr uint32_t kShownPaint = 0xFF10E020u;

// Paints a square of 5 cells at each sample into the stroke's layer, staging
// its blocks in the painting's history first, and shows it in the display
// image as the renderer would before telling the canvas what it rendered.
class SquareTool : public tool_test::TestTool {
 public:
  ResultCode PenDown(CCanvas* canvas, CanvasOpRecord* record, StrokeSample* s) override { return Dab(canvas, record, s); }
  ResultCode PenMove(CCanvas* canvas, CanvasOpRecord* record, StrokeSample* s, int32_t) override {
    return Dab(canvas, record, s);
  }
  ResultCode PenUp(CCanvas*, CanvasOpRecord*, StrokeSample*) override {
    ++ups;
    return kResultSuccess;
  }
  // The sample is truncated to whole cells and the rectangle is half open: a sample at (20, 30)
  // covers columns 18 to 22 and rows 28 to 32.
  ResultCode Dab(CCanvas* canvas, CanvasOpRecord* record, StrokeSample* s) {
    const int32_t x = static_cast<int32_t>(s->x);
    const int32_t y = static_cast<int32_t>(s->y);
    const Rect rect{x - 2, y - 2, x + 3, y + 3};
    // The snapshot has to come before the first changed cell, or undo would bring back the paint.
    // If it fails, nothing is painted, recorded in points or rendered.
    const ResultCode staged = canvas->SnapshotRegion(rect);
    if (staged != kResultSuccess) return staged;
    undo_test::PaintRect(record->layer, rect, undo_test::Cell(kViewPaint));
    CImNav shown(canvas->displayImage, &rect);
    for (int32_t row = 0; row < shown.GetHeight(); ++row)
      for (int32_t col = 0; col < shown.GetWidth(); ++col) shown.GetRow(row)[col] = kShownPaint;
    points.push_back(Point{x, y});
    // RenderRect is given the last column and row rather than the ones past them, hence the minus
    // one on the right and bottom.
    return canvas->RenderRect(Rect{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, 1);
  }
  std::vector<Point> points;
  int32_t ups = 0;
};

// There is no bounds check, so callers must keep x and y inside the image.
uint32_t PixelAt(CImage* image, int32_t x, int32_t y) {
  CImNav nav(image);
  return nav.GetRow(y)[x];
}

class ViewReferenceTest : public control_test::ResourceControlTest {
 protected:
  // Builds a real 100 by 80 document behind a fake backbone. The backbone's answers are installed
  // before the document is made, so requests sent while it is being created already find the
  // scratch folder.
  void SetUp() override {
    ResourceControlTest::SetUp();
    UseMenus();
    std::filesystem::create_directory(folder_.root() / "scratch");
    scratch_ = tintora_test::ProgramPath((folder_.root() / "scratch").string());
    // A query carries the address of the asker's variable and set 0, and the answer is written
    // through that address. Notifications (set not 0) and null addresses just succeed. The lambda
    // reads document_ at each call, so the document query yields null until SetUp has stored the
    // front document.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      void* at = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      if (set != 0 || at == nullptr) return kResultSuccess;
      switch (message) {
        case 0xFF00120Bu: *static_cast<CDocument**>(at) = document_; break;
        case 0xFF00110Cu: *static_cast<CToolBase**>(at) = &tool_; break;
        case 0xFF00003Bu: *static_cast<int32_t*>(at) = tool_.toolId; break;
        // Both history answers are worked out at the time of the query, so the view's menu sees
        // the state right after a stroke or an undo.
        case view_reference::kCanUndo: *static_cast<int32_t*>(at) = document_->undoManager.CanUndo(); break;
        case view_reference::kCanRedo: *static_cast<int32_t*>(at) = document_->undoManager.CanRedo(); break;
        case kMessageGetTempFolder: static_cast<vCFolderRef*>(at)->SetPathText(vCString(scratch_.c_str())); break;
        default: break;
      }
      return kResultSuccess;
    };
    app_.UseTabletManager(&tablet_);
    // Reset here and again in TearDown, so the naming of undo files in one test does not depend on
    // the tests run before it.
    ResetUndoTempNamingForTesting();
    ASSERT_EQ(documents_.NewDocument(), kResultSuccess);
    document_ = documents_.GetFrontDocument();
    canvas_ = document_->canvas;
    ASSERT_EQ(canvas_->SetUp(CProjectInfo(100, 80, vCString(), vCString(), nullptr)), kResultSuccess);
    // The canvas was set up directly, so the document's own size has to be brought to the same 100
    // by 80 by hand.
    document_->projectInfo.width = 100;
    document_->projectInfo.height = 80;
    canvas_->layerManager.GetLayer(0)->autoAdded = 0;
    // The history is started over at the canvas's new size; this must follow the canvas's SetUp.
    ASSERT_EQ(document_->undoManager.Reset(100, 80, canvas_), kResultSuccess);
    references_ = ui_.GetReferenceManager();
    ASSERT_NE(references_, nullptr);
  }
  // The views point at the canvas, so they are deleted and their closed panes flushed while the
  // document still exists. The tablet manager is a member of this fixture and is taken from the
  // application before it is destroyed.
  void TearDown() override {
    references_->DeleteAllReferences();
    ui_.FlushClosedPanes();
    app_.UseTabletManager(nullptr);
    ResetUndoTempNamingForTesting();
    ResourceControlTest::TearDown();
  }
  // The new view is taken to be the last reference. The result is null if that one is not a view,
  // which is why each test asserts it before use.
  CSubCanvasReference* AddView() {
    EXPECT_EQ(references_->AddView(document_), kResultSuccess);
    return dynamic_cast<CSubCanvasReference*>(references_->GetReferenceAt(references_->CountReferences() - 1));
  }
  // Reads the bottom layer itself, not the display image, so it tells what the painting holds
  // whatever the view shows.
  uint32_t CellAt(int32_t x, int32_t y) {
    return undo_test::CellAt(AsPaintLayer(canvas_->layerManager.GetLayer(0)), x, y).colour;
  }

  tintora_test::TempFolder folder_{"view_reference"};
  std::u16string scratch_;
  ui_test::FakeBackbone backbone_;
  TabletManager tablet_;
  // Declared before services_, which is built with its address; members are destroyed in reverse
  // order, so the services go first.
  CDocumentManager documents_;
  CDocumentServices services_{&documents_};
  CDocument* document_ = nullptr;
  CCanvas* canvas_ = nullptr;
  CTN3ReferenceManager* references_ = nullptr;
  SquareTool tool_;
};

TEST_F(ViewReferenceTest, AStrokeThroughTheViewLandsInThePaintingAndItsHistory) {
  CSubCanvasReference* view = AddView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->kind, reference_kind::kView);
  EXPECT_EQ(view->GetImage(), canvas_->displayImage) << "the view shows the canvas's own picture";
  // 100 by 80 already fits into 320 by 320, and the area keeps that size instead of being
  // enlarged.
  EXPECT_EQ(view->GetImageWidget()->GetWidth(), 100);
  EXPECT_EQ(view->GetImageWidget()->GetHeight(), 80);

  // The card's (10 + 20, 10 + 30) is the canvas's (20, 30).
  const Point path[] = {{50, 40}, {70, 40}};
  // By the same offset of 10 the path's last point, (70, 40) on the card, is (60, 30) on the
  // canvas, which is where the later checks look.
  ASSERT_EQ(view->PaintThrough(Point{30, 40}, path, 2), kResultSuccess);
  ASSERT_FALSE(tool_.points.empty());
  EXPECT_EQ(tool_.points.front().x, 20);
  EXPECT_EQ(tool_.points.front().y, 30);
  // One pen-up for the whole path, however many points it has.
  EXPECT_EQ(tool_.ups, 1);
  EXPECT_EQ(CellAt(20, 30), kViewPaint);
  EXPECT_EQ(CellAt(60, 30), kViewPaint);
  EXPECT_EQ(PixelAt(view->GetViewImage(), 60, 30), kShownPaint) << "the view shows its stroke";
  EXPECT_EQ(canvas_->strokeActive, 0);
  EXPECT_EQ(view->IsStrokeRunning(), 0);
  bool ended = false;
  // Stroke ends from other senders do not count; the notice has to name this canvas.
  for (const auto& m : backbone_.Notified(kMessageStrokeEnd)) ended = ended || m.sender == canvas_;
  EXPECT_TRUE(ended) << "the canvas tells that its stroke ended";

  // One step of the painting's own history.
  ASSERT_EQ(document_->undoManager.CanUndo(), 1);
  // Undoing a single step must take away both the first and the last square, which shows that the
  // whole stroke was recorded as one step.
  ASSERT_EQ(document_->undoManager.ApplyRecords(1), kResultSuccess);
  EXPECT_NE(CellAt(20, 30), kViewPaint);
  EXPECT_NE(CellAt(60, 30), kViewPaint);

  // The view's menu runs the painting's redo while there is one, and its
  // undo does nothing when there is nothing to undo.
  ui_.commands.clear();
  // The undo above used up the only step, so the backbone now answers 0 for undo and 1 for redo.
  ASSERT_EQ(view->OnMenuChoice(view_reference::kMenu, scrap_reference::kUndo), kResultSuccess);
  EXPECT_TRUE(ui_.commands.empty()) << "nothing to undo";
  ASSERT_EQ(view->OnMenuChoice(view_reference::kMenu, scrap_reference::kRedo), kResultSuccess);
  EXPECT_EQ(ui_.commands, std::vector<CommandId>{kCommandRedo});
}

TEST_F(ViewReferenceTest, ALayerThatTakesNoPaintIsLeftAlone) {
  CSubCanvasReference* view = AddView();
  ASSERT_NE(view, nullptr);
  CLayerBase* layer = canvas_->layerManager.GetLayer(0);
  // What the interface hears: the UI manager hands every message to its
  // delegate first.
  control_test::RecordingTarget told;
  ui_.SetDelegate(&told);
  const struct {
    const char* what;
    // A pointer to the member lets one loop set a different field of the layer in each case.
    int32_t CLayerBase::*field;
    int32_t value;
    uint32_t notice;
  } cases[] = {{"locked", &CLayerBase::lockAll, 1, 0xFF0010D8u},
               {"pixels kept", &CLayerBase::preservePixels, 1, 0xFF0010D8u},
               {"hidden", &CLayerBase::effectiveVisible, 0, 0xFF0010D1u}};
  for (const auto& c : cases) {
    // The field is put back at the end of each round, so a refusal is caused by that round's field
    // alone.
    const int32_t kept = layer->*c.field;
    layer->*c.field = c.value;
    told.notes.clear();
    const Point path[] = {{50, 40}};
    // A refused press is not an error: the call succeeds, and the refusal shows only in the notice
    // and in what did not happen.
    EXPECT_EQ(view->PaintThrough(Point{30, 40}, path, 1), kResultSuccess) << c.what;
    EXPECT_NE(CellAt(20, 30), kViewPaint) << c.what;
    EXPECT_EQ(document_->undoManager.CanUndo(), 0) << c.what;
    EXPECT_EQ(canvas_->strokeActive, 0) << c.what;
    EXPECT_EQ(told.Count(c.notice), 1) << c.what;
    // The refusal has to come before the stroke is announced, or listeners would wait for an end
    // to a stroke that never ran.
    EXPECT_EQ(told.Count(kMessageStrokeBegin), 0) << c.what;
    layer->*c.field = kept;
  }
  // The delegate is a local of this test, so the UI manager must let go of it before it goes out
  // of scope.
  ui_.SetDelegate(nullptr);
  EXPECT_TRUE(tool_.points.empty());
}

TEST_F(ViewReferenceTest, WhatTheCanvasRendersGathersUntilItsStrokeEnds) {
  CSubCanvasReference* view = AddView();
  ASSERT_NE(view, nullptr);
  CImNav shown(canvas_->displayImage);
  // These pixels are written straight into the shared image, which tells nobody; the view learns
  // of them only through the notifications below.
  shown.GetRow(5)[5] = kShownPaint;
  shown.GetRow(40)[70] = kShownPaint;
  ASSERT_EQ(references_->NotifyCanvasRegion(canvas_, Rect{4, 4, 7, 7}, 0), kResultSuccess);
  // Flag 0 lets the view gather instead of show. The two rectangles join into one that encloses
  // both, from (4, 4) to (72, 42).
  ASSERT_EQ(references_->NotifyCanvasRegion(canvas_, Rect{68, 38, 72, 42}, 0), kResultSuccess);
  // Another canvas's changes are not this view's.
  CCanvas other;
  // Flag 1 asks for showing at once, so if the view failed to compare canvases the pixel would
  // appear, and the gathered area could grow to the full 100 by 80.
  ASSERT_EQ(references_->NotifyCanvasRegion(&other, Rect{0, 0, 100, 80}, 1), kResultSuccess);
  EXPECT_NE(PixelAt(view->GetViewImage(), 5, 5), kShownPaint) << "gathered, not shown";
  const Rect gathered = view->GetDirtyRect();
  EXPECT_EQ(gathered.left, 4);
  EXPECT_EQ(gathered.top, 4);
  EXPECT_EQ(gathered.right, 72);
  EXPECT_EQ(gathered.bottom, 42);

  // Another canvas's stroke end leaves it gathered; this canvas's shows it.
  ASSERT_EQ(view->OnMessage(kMessageStrokeEnd, &other, -1, -1, 1), kResultSuccess);
  EXPECT_NE(PixelAt(view->GetViewImage(), 5, 5), kShownPaint);
  ASSERT_EQ(view->OnMessage(kMessageStrokeEnd, canvas_, -1, -1, 1), kResultSuccess);
  EXPECT_EQ(PixelAt(view->GetViewImage(), 5, 5), kShownPaint);
  EXPECT_EQ(PixelAt(view->GetViewImage(), 70, 40), kShownPaint);
  // An empty rectangle is one whose left is not less than its right.
  EXPECT_GE(view->GetDirtyRect().left, view->GetDirtyRect().right) << "nothing left to show";
}

TEST_F(ViewReferenceTest, ANewDisplayImageIsTakenAtOnceAndTheViewStartsAgain) {
  CSubCanvasReference* view = AddView();
  ASSERT_NE(view, nullptr);
  // Values unlike the defaults, so the checks below can see that the placement was reset.
  view->zoom = 3.0f;
  view->viewOffset = Vec2{12.0f, 9.0f};
  CanvasResizeRecord bigger;
  bigger.newWidth = 200;
  bigger.newHeight = 100;
  ASSERT_EQ(canvas_->ResizeCanvas(bigger, 0), kResultSuccess);
  EXPECT_EQ(view->GetImage(), canvas_->displayImage);
  EXPECT_FLOAT_EQ(view->zoom, 1.0f);
  EXPECT_FLOAT_EQ(view->viewOffset.x, 0.0f);
  EXPECT_EQ(view->GetImageWidget()->GetWidth(), 200);
  EXPECT_EQ(view->GetImageWidget()->GetHeight(), 100);

  // Images the canvas cannot hold: the view lets the freed picture go
  // rather than keep it, and takes the next one.
  EXPECT_EQ(canvas_->ResizeCanvasImages(40000, 30000), kResultCreateFailed);
  EXPECT_EQ(view->GetImage(), nullptr);
  ASSERT_EQ(canvas_->ResizeCanvasImages(100, 80), kResultSuccess);
  EXPECT_EQ(view->GetImage(), canvas_->displayImage);
}

TEST_F(ViewReferenceTest, TheViewShowsThePaintingsGridAndFollowsItsChanges) {
  CSubCanvasReference* view = AddView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetOwnGrid(), nullptr) << "a view has no grid of its own";
  // Counts the pixels where the view differs from the canvas's picture at the same position. That
  // comparison means something only at zoom 1 and offset 0, where both are 100 by 80 and line up.
  auto lit = [&] {
    int32_t n = 0;
    CImNav nav(view->GetViewImage());
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
      for (int32_t x = 0; x < nav.GetWidth(); ++x) n += nav.GetRow(y)[x] != PixelAt(canvas_->displayImage, x, y);
    return n;
  };
  ASSERT_EQ(view->RenderView(0), kResultSuccess);
  EXPECT_EQ(lit(), 0) << "without a grid the view is the canvas's picture";
  // The painting's grid shown: the grid tells the views, which draw it.
  int32_t shown = 1;
  ASSERT_EQ(document_->grid.HandleMessage(kMessageGridVisible, &shown, 0, 1), kResultSuccess);
  // The message only sets the grid's state; this call passes the change on, and the view must
  // redraw without RenderView being called again.
  document_->grid.UpdateViews();
  EXPECT_GT(lit(), 100);
}

TEST_F(ViewReferenceTest, TheRecordBringsTheViewBackOverTheSameCanvas) {
  CSubCanvasReference* view = AddView();
  ASSERT_NE(view, nullptr);
  // A zoom other than the default of 1 proves that the restored view took it from the record.
  view->zoom = 2.0f;
  vCMemFile record;
  ASSERT_EQ(view->WritePaintingRecord(&record), kResultSuccess);
  ASSERT_EQ(record.Rewind(), kResultSuccess);
  uint32_t tag = 0;
  int64_t size = 0;
  ASSERT_EQ(record.ReadUInt32(tag), kResultSuccess);
  ASSERT_EQ(record.ReadInt64(size), kResultSuccess);
  EXPECT_EQ(tag, reference_tag::kView);
  // The header was read above only to learn the size; the manager has to start again at the tag.
  ASSERT_EQ(record.Rewind(), kResultSuccess);
  // The stream travels in the sender's place. It is cast to vCStream first because
  // reinterpret_cast adjusts no pointer. The length is the content plus 12 bytes of header: 4 for
  // the tag and 8 for the size.
  ASSERT_EQ(references_->HandleMessage(0xFF0010C7u, reinterpret_cast<vCCmdTarget*>(static_cast<vCStream*>(&record)),
                                       ParamLow(size + 12), ParamHigh(size + 12), 1),
            kResultSuccess);
  ASSERT_EQ(references_->CountReferences(), 2);
  auto* back = dynamic_cast<CSubCanvasReference*>(references_->GetReferenceAt(1));
  ASSERT_NE(back, nullptr) << "a view's record makes a view";
  EXPECT_EQ(back->GetCanvas(), canvas_);
  EXPECT_EQ(back->GetImage(), canvas_->displayImage);
  EXPECT_FLOAT_EQ(back->zoom, 2.0f);
  EXPECT_EQ(back->GetImageWidget()->GetWidth(), 100);
}

}  // namespace
