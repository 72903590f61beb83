// The painting area as the user meets it: after a start-up over the build's
// own resources, a press on the painting area runs the canvas's stroke loop
// with the current tool, sample by sample until the button comes up.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/core/main_backdrop.h"
#include "app/document/document.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/selection/selection_services.h"
#include "app/tools/transform/transform_tools.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/ui/window_base.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/windows.h"

namespace {

// A tool that keeps the samples it is handed and plays the user: after the
// third move the pointer has gone 30 pixels right and the button comes up.
class DragTool : public CToolBase {
 public:
  DragTool() {
    toolId = 4901;
    paintsOnCanvas = 0;
  }
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 1.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode PenDown(CCanvas*, CanvasOpRecord* target, StrokeSample* sample) override {
    downs.push_back(*sample);
    layer = target != nullptr ? target->layer : nullptr;
    return kResultSuccess;
  }
  ResultCode PenMove(CCanvas*, CanvasOpRecord*, StrokeSample* sample, int32_t) override {
    moves.push_back(*sample);
    // The loop's pump step after each move waits for a message.
    plat::PostThreadMessage(0x8400, 0, 0);
    cursor.x += 10;
    plat::SetCursorPos(cursor.x, cursor.y);
    if (moves.size() == 3) plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, false);
    return kResultSuccess;
  }
  ResultCode PenUp(CCanvas*, CanvasOpRecord*, StrokeSample* sample) override {
    ups.push_back(*sample);
    return kResultSuccess;
  }
  std::vector<StrokeSample> downs, moves, ups;
  CLayer* layer = nullptr;
  Point cursor;
};

class PaintingAreaTest : public core_test::StartUpTest {
 protected:
  void SetUp() override {
    StartUpTest::SetUp();
    plat::ResetInputStateForTesting();
    app_ = std::make_unique<core_test::TestApp>();
    app_->SetUIManagerLink(&link_);
    ASSERT_EQ(app_->Initialise(), kResultSuccess);
    ASSERT_EQ(app_->StartUp(vCString(u"")), kResultSuccess);
    ASSERT_EQ(app_->CreateTabletManager(), kResultSuccess);
    window_ = GetMainWindow();
    ASSERT_NE(window_, nullptr);
    canvas_ = app_->GetBackbone()->GetDocumentManager().GetActiveCanvas();
    ASSERT_NE(canvas_, nullptr);
  }
  void TearDown() override {
    if (canvas_ != nullptr) canvas_->currentTool = nullptr;
    if (CWindowBase* window = GetMainWindow()) window->Destroy();
    app_.reset();
    plat::ResetInputStateForTesting();
    StartUpTest::TearDown();
  }
  // The user presses the left button on the client point, and the tool's own
  // playing of the drag lets it go.
  void PressWith(DragTool& tool, Point press) {
    canvas_->currentTool = &tool;
    tool.cursor = OnScreen(press);
    plat::SetCursorPos(tool.cursor.x, tool.cursor.y);
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
    window_->OnLeftDown(press);
  }
  // The screen point of a point of the window's client area.
  Point OnScreen(Point client) const {
    const plat::WindowRect rect = plat::ClientRect(window_->GetWindowHandle());
    return Point{rect.left + client.x, rect.top + client.y};
  }

  core_test::FakeLink link_;
  std::unique_ptr<core_test::TestApp> app_;
  CWindowBase* window_ = nullptr;
  CCanvas* canvas_ = nullptr;
};

TEST_F(PaintingAreaTest, APressOnTheCanvasRunsTheCurrentToolsStrokeUntilTheButtonComesUp) {
  DragTool tool;
  PressWith(tool, Point{640, 500});

  ASSERT_EQ(tool.downs.size(), 1u);
  ASSERT_EQ(tool.moves.size(), 3u);
  ASSERT_EQ(tool.ups.size(), 1u);
  EXPECT_EQ(tool.layer, canvas_->GetCurrentLayer());
  // The samples are canvas points: the view shows the canvas 1:1, 15 pixels
  // down (the first painting is 30 pixels shorter than the window).
  EXPECT_FLOAT_EQ(tool.downs[0].x, 640.0f);
  EXPECT_FLOAT_EQ(tool.downs[0].y, 485.0f);
  EXPECT_FLOAT_EQ(tool.moves[2].x, 660.0f);
  EXPECT_FLOAT_EQ(tool.ups[0].x, 670.0f);
  EXPECT_EQ(canvas_->strokeActive, 0);
  EXPECT_EQ(canvas_->strokeTool, nullptr);
}

TEST_F(PaintingAreaTest, WithoutACurrentToolAPressPaintsNothingAndTheHoverReachesNoTool) {
  canvas_->currentTool = nullptr;
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
  window_->OnLeftDown(Point{640, 500});
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, false);
  window_->OnMouseMove(Point{650, 500});
  EXPECT_EQ(canvas_->strokeActive, 0);
}

// The selection tool snaps its drags through the canvas's document: only
// while an aid is shown with snapping on and has something to snap to.
TEST_F(PaintingAreaTest, TheSelectionToolsSnappingIsTheDocuments) {
  CSelectionServices* selection = GetSelectionServices();
  CDocument* document = canvas_->document;
  ASSERT_NE(document, nullptr);
  document->grid.snap = 0;
  document->perspective.snap = 0;
  document->guides.Clear(0);
  document->guides.snap = 1;
  EXPECT_EQ(selection->HasEnabledGuides(canvas_), 0) << "no guide yet";
  ASSERT_GE(document->guides.AddGuide(kGuideVertical, 400, 0), 0);
  EXPECT_EQ(selection->HasEnabledGuides(canvas_), 1);
  Vec2 point{397.0f, 120.5f};
  selection->SnapPointToGuides(canvas_, &point);
  EXPECT_EQ(point, (Vec2{400.0f, 120.5f}));
  const Vec2 corners[5] = {{300.0f, 100.0f}, {398.0f, 100.0f}, {300.0f, 200.0f}, {398.0f, 200.0f}, {349.0f, 150.0f}};
  EXPECT_EQ(selection->SnapPointSet(canvas_, corners, 5), (Vec2{2.0f, 0.0f}));
  document->guides.visible = 0;
  EXPECT_EQ(selection->HasEnabledGuides(canvas_), 0);
  EXPECT_EQ(selection->SnapPointSet(canvas_, corners, 5), (Vec2{0.0f, 0.0f}));
}

TEST_F(PaintingAreaTest, TheTransformToolsActOnWhatTheirSettingNames) {
  for (const int32_t target : {kTransformTargetView, kTransformTargetAllLayers, 3}) {
    TransformTargetSetting = target;
    EXPECT_EQ(GetCanvasGestureHost()->GetTransformTarget(kToolIdMove), target);
  }
  TransformTargetSetting = kTransformTargetView;
}

TEST_F(PaintingAreaTest, ARepaintAskedForWhileTheBackdropIsHeldWaitsForTheFlush) {
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(window_->GetBackdrop());
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(GetCanvasViewHost()->FlushPendingRedraw(), 0);
  GetCanvasViewHost()->HoldBackdrop(1);
  (void)backdrop->Refresh();
  (void)backdrop->Refresh();
  EXPECT_EQ(backdrop->GetPendingRedrawCount(), 2);
  GetCanvasViewHost()->HoldBackdrop(0);
  backdrop->SetUpdating(1);
  (void)backdrop->Refresh();
  backdrop->SetUpdating(0);
  EXPECT_EQ(backdrop->GetPendingRedrawCount(), 3);
  EXPECT_EQ(GetCanvasViewHost()->FlushPendingRedraw(), 1);
  EXPECT_EQ(backdrop->GetPendingRedrawCount(), 0);
  EXPECT_EQ(GetCanvasViewHost()->FlushPendingRedraw(), 0);
  // A press on a picture that is not up to date only lets it catch up.
  DragTool tool;
  canvas_->currentTool = &tool;
  GetCanvasViewHost()->HoldBackdrop(1);
  (void)backdrop->Refresh();
  GetCanvasViewHost()->HoldBackdrop(0);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyLeftButton, true);
  window_->OnLeftDown(Point{640, 500});
  EXPECT_TRUE(tool.downs.empty());
  EXPECT_EQ(backdrop->GetPendingRedrawCount(), 0);
}

// Nothing may refresh after a hold ends (a prompt's closing repaint counted
// while held, say): the heartbeat catches up on what was counted, once the
// hold and the update are both gone, so that the next press paints.
TEST_F(PaintingAreaTest, TheHeartbeatAfterTheHoldCatchesUpAndThePressAfterItPaints) {
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(window_->GetBackdrop());
  ASSERT_NE(backdrop, nullptr);
  GetCanvasViewHost()->HoldBackdrop(1);
  (void)backdrop->Refresh();
  (void)backdrop->DispatchHeartbeat();
  EXPECT_EQ(backdrop->GetPendingRedrawCount(), 1);
  GetCanvasViewHost()->HoldBackdrop(0);
  backdrop->SetUpdating(1);
  (void)backdrop->DispatchHeartbeat();
  EXPECT_EQ(backdrop->GetPendingRedrawCount(), 1);
  backdrop->SetUpdating(0);
  (void)backdrop->DispatchHeartbeat();
  EXPECT_EQ(backdrop->GetPendingRedrawCount(), 0);
  DragTool tool;
  PressWith(tool, Point{640, 500});
  EXPECT_EQ(tool.downs.size(), 1u);
  EXPECT_EQ(tool.ups.size(), 1u);
}

// The canvas draws itself on the painting area, which holds only the pods and
// strips as widgets: the whole view invalidated is the whole area, not just
// the widgets over it, or a closed painting, a smaller canvas or an overlay's
// old colour stays on the screen around what is drawn now.
TEST_F(PaintingAreaTest, TheWholeViewInvalidatedIsTheWholeArea) {
  CBackdrop* backdrop = window_->GetBackdrop();
  CWidget* area = backdrop->FindById(kCanvasAreaId);
  ASSERT_NE(area, nullptr);
  ASSERT_NE(canvas_->viewWidget, nullptr);
  Point origin{0, 0};
  area->LocalToRoot(&origin);
  const Rect whole{origin.x, origin.y, origin.x + area->GetWidth(), origin.y + area->GetHeight()};
  ASSERT_FALSE(whole.IsEmpty());
  backdrop->ClearDirtyRegion();
  canvas_->viewWidget->InvalidateFrame(0);
  // The dirty region's rectangles never overlap: their areas add up.
  int64_t covered = 0;
  for (int32_t i = 0; i < backdrop->GetDirtyRegion().GetCount(); ++i) {
    const Rect r = ClipRectToRect(backdrop->GetDirtyRegion().GetRect(i), whole);
    if (!r.IsEmpty()) covered += static_cast<int64_t>(r.Width()) * r.Height();
  }
  EXPECT_EQ(covered, static_cast<int64_t>(whole.Width()) * whole.Height());
}

// Once the hold is gone, a refresh paints what was asked for meanwhile: the
// picture is up to date and the next press paints.
TEST_F(PaintingAreaTest, ARefreshAfterTheHoldCatchesUpAndThePressAfterItPaints) {
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(window_->GetBackdrop());
  ASSERT_NE(backdrop, nullptr);
  GetCanvasViewHost()->HoldBackdrop(1);
  (void)backdrop->Refresh();
  GetCanvasViewHost()->HoldBackdrop(0);
  ASSERT_EQ(backdrop->Refresh(), kResultSuccess);
  EXPECT_EQ(backdrop->GetPendingRedrawCount(), 0);
  DragTool tool;
  PressWith(tool, Point{640, 500});
  EXPECT_EQ(tool.downs.size(), 1u);
  EXPECT_EQ(tool.ups.size(), 1u);
}

}  // namespace
