/*
 * Checks the preview by painting single cells, setting the transform record, rendering and reading
 * pixels of the target back. The fixture keeps one canvas, renderer and target per test, so the
 * renderer's cache carries over between renders within a test until Reset. Most tests run without
 * a view widget, where view pixels and canvas cells coincide. The last two compare banded with
 * unbanded output and render a region made of separate rectangles.
 */
#include "app/canvas/dynamic_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/core/job_group.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;

constexpr CPixel kRed = 0xFFFF0000u;
constexpr CPixel kBlue = 0xFF0000FFu;
constexpr CPixel kPaper = 0xFFFFFFFAu;

// Worker count and threading switch are globals, so a test that changes them would affect later
// ones. This saves them when made and puts them back when destroyed.
struct WorkerSettings {
  WorkerSettings() : workers(WorkerCount), multithreading(MultithreadingEnabled) {}
  ~WorkerSettings() {
    WorkerCount = workers;
    MultithreadingEnabled = multithreading;
  }
  int32_t workers;
  int32_t multithreading;
};

class DynamicRendering : public ::testing::Test {
 protected:
  // Leaves a canvas that already has layer 0, which is why the tests use Layer(0) without adding
  // it. The paper is opaque, so an untouched cell reads exactly kPaper.
  void SetUpCanvas(int32_t w, int32_t h) {
    CProjectInfo project;
    project.width = w;
    project.height = h;
    ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
    canvas.layerManager.paperColour = kPaper;
    canvas.layerManager.paperOpacity = 1.0f;
  }
  void AddLayer(LayerType type) {
    // The current count is the position above the top layer, so layers stack in the order they are
    // added.
    ASSERT_EQ(kResultSuccess, canvas.layerManager.CreateLayer(canvas.layerManager.GetLayerCount(), type));
  }
  CLayer* Layer(int32_t index) { return AsPaintLayer(canvas.layerManager.GetLayer(index)); }

  // The default for last lies far above any stack used here and is cut to the top layer by the
  // renderer.
  ResultCode Render(int32_t index, int32_t last = 1000) {
    CRegion region;
    EXPECT_EQ(kResultSuccess, region.AddRect(Rect{0, 0, canvas.width, canvas.height}));
    return renderer.Render(&target, &canvas, region, index, 0, 0, last);
  }
  CPixel At(int32_t x, int32_t y) { return CImNav(&target).GetRow(y)[x]; }
  std::vector<CPixel> Pixels() {
    std::vector<CPixel> out;
    CImNav nav(&target);
    for (int32_t y = 0; y < nav.GetHeight(); ++y) out.insert(out.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
    return out;
  }

  CCanvas canvas;
  CDynamicRenderer renderer;
  CImage target;
  // Declared as a member so that the globals are restored even when an assertion ends the test
  // early.
  WorkerSettings settings;
};

TEST_F(DynamicRendering, ResetGivesTheIdentityAndDropsCacheAndSecondPerspective) {
  SetUpCanvas(16, 16);
  renderer.record.rotation = 0.25f;
  renderer.record.mode = kTransformModePerspective;
  const Vec2 corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  renderer.SetSecondQuad(corners, RRect{0, 0, 10, 10});
  EXPECT_TRUE(renderer.HasSecondPerspective());
  EXPECT_EQ(10.0f, renderer.record.secondRect.right);
  // With index 0 there is no layer below to cache, but the cache is still made for the background,
  // which gives Reset something to drop.
  ASSERT_EQ(kResultSuccess, Render(0));
  ASSERT_NE(nullptr, renderer.GetCache());
  renderer.Reset();
  EXPECT_EQ(0.0f, renderer.record.rotation);
  EXPECT_EQ(kTransformModeAffine, renderer.record.mode);
  EXPECT_EQ(-2, renderer.layerIndex);
  EXPECT_FALSE(renderer.HasSecondPerspective());
  EXPECT_EQ(nullptr, renderer.GetCache());
  // The quadrilaterals keep their values.
  EXPECT_EQ(10.0f, renderer.record.secondCorners[2].x);
}

TEST_F(DynamicRendering, TargetTakesTheViewSizeAndAnOffsetMovesOnlyTheTransformedLayer) {
  SetUpCanvas(16, 12);
  AddLayer(kLayerTypePaint);
  Paint(Layer(0)->cells, 2, 2, Cell(kBlue));
  Paint(Layer(1)->cells, 5, 5, Cell(kRed));
  renderer.record.offsetX = 3.0f;
  renderer.record.offsetY = 2.0f;
  ASSERT_EQ(kResultSuccess, Render(1));
  EXPECT_EQ(16, target.GetWidth());
  EXPECT_EQ(12, target.GetHeight());
  // The red cell painted at (5, 5) moves by (3, 2); its old place must show paper, not a leftover
  // copy.
  EXPECT_EQ(kRed, At(8, 7));
  EXPECT_EQ(kPaper, At(5, 5));
  EXPECT_EQ(kBlue, At(2, 2));
  // Layer 0 is in the cache, so drawing starts at layer 1.
  EXPECT_EQ(1, renderer.GetCacheMark());
}

TEST_F(DynamicRendering, WhichLayersFollowTheTransform) {
  SetUpCanvas(16, 16);
  AddLayer(kLayerTypePaint);
  Paint(Layer(0)->cells, 2, 2, Cell(kBlue));
  Paint(Layer(1)->cells, 5, 5, Cell(kRed));
  renderer.record.offsetX = 4.0f;

  // Every layer: both cells move.
  ASSERT_EQ(kResultSuccess, Render(-1));
  EXPECT_EQ(kBlue, At(6, 2));
  EXPECT_EQ(kRed, At(9, 5));
  EXPECT_EQ(kPaper, At(2, 2));

  // A layer whose position is preserved stays where it is.
  renderer.Reset();
  renderer.record.offsetX = 4.0f;
  // The index still names this layer, yet the offset must not reach it.
  Layer(1)->preservePosition = 1;
  ASSERT_EQ(kResultSuccess, Render(1));
  EXPECT_EQ(kRed, At(5, 5));
  EXPECT_EQ(kPaper, At(9, 5));
}

TEST_F(DynamicRendering, UnderASelectionOnlyTheSelectedPaintMoves) {
  SetUpCanvas(16, 16);
  AddLayer(kLayerTypePaint);
  Paint(Layer(1)->cells, 5, 5, Cell(kRed));
  Paint(Layer(1)->cells, 2, 2, Cell(kBlue));
  ASSERT_NE(nullptr, canvas.selectionMask);
  {
    // 0xFFFF keeps a cell out of the selection; only (5, 5) is selected.
    CImNav16 mask(canvas.selectionMask);
    mask.Fill(0xFFFF);
    // The selection is a single cell, so the blue cell on the same layer is left out of the move.
    mask.GetRow(5)[5] = 0;
  }
  canvas.hasSelection = 1;
  renderer.record.offsetX = 3.0f;
  renderer.record.offsetY = 3.0f;
  ASSERT_EQ(kResultSuccess, Render(1));
  // At (8, 8) the source is the selected cell (5, 5). At (5, 5) the paint has left, and its source
  // (2, 2) is unselected, so nothing takes its place.
  EXPECT_EQ(kRed, At(8, 8));
  EXPECT_EQ(kPaper, At(5, 5));
  EXPECT_EQ(kBlue, At(2, 2));

  // Centred on the layer the selection plays no part: everything moves.
  renderer.Reset();
  renderer.record.offsetX = 3.0f;
  renderer.record.offsetY = 3.0f;
  CRegion region;
  ASSERT_EQ(kResultSuccess, region.AddRect(Rect{0, 0, 16, 16}));
  ASSERT_EQ(kResultSuccess, renderer.Render(&target, &canvas, region, 1, 1, 0, 1000));
  EXPECT_EQ(kRed, At(8, 8));
  // Blue moves from (2, 2) to (5, 5), where red stood before, although the mask still leaves it
  // unselected.
  EXPECT_EQ(kBlue, At(5, 5));
}

TEST_F(DynamicRendering, ATransformedGroupMovesItsMembersOnly) {
  SetUpCanvas(16, 16);
  AddLayer(kLayerTypeGroupEnd);
  AddLayer(kLayerTypePaint);
  AddLayer(kLayerTypeGroupExpanded);
  AddLayer(kLayerTypePaint);
  canvas.layerManager.UpdateLayerGroups();
  // Confirms the stack's shape before rendering: the closing marker at 1 belongs to the opening at
  // 3, and layer 2 lies between them.
  ASSERT_EQ(3, canvas.layerManager.GetLayer(1)->groupIndex);
  Paint(Layer(0)->cells, 1, 1, Cell(kBlue));
  Paint(Layer(2)->cells, 5, 5, Cell(kRed));
  Paint(Layer(4)->cells, 8, 8, Cell(0xFF00FF00u));
  renderer.record.offsetY = 3.0f;
  ASSERT_EQ(kResultSuccess, Render(3));
  EXPECT_EQ(kRed, At(5, 8));
  EXPECT_EQ(kPaper, At(5, 5));
  EXPECT_EQ(kBlue, At(1, 1));
  // Layer 4 lies above the group's opening, so it must not move even though it is drawn after the
  // moved members.
  EXPECT_EQ(0xFF00FF00u, At(8, 8));
  // The cache holds layer 0 only: the group's closing marker lies in the group.
  EXPECT_EQ(1, renderer.GetCacheMark());
}

TEST_F(DynamicRendering, CacheIsReusedUntilReset) {
  SetUpCanvas(16, 16);
  AddLayer(kLayerTypePaint);
  AddLayer(kLayerTypePaint);
  Paint(Layer(2)->cells, 5, 5, Cell(kRed));
  renderer.record.offsetX = 1.0f;
  ASSERT_EQ(kResultSuccess, Render(2));
  EXPECT_EQ(1, renderer.GetCacheBuilds());
  // Layers 0 and 1 both lie below the transformed one and outside any group, so both are held.
  EXPECT_EQ(2, renderer.GetCacheMark());

  // Paint below the transformed layer does not show while the cache lives;
  // paint of the transformed layer does, and the frame moves with the record.
  Paint(Layer(1)->cells, 3, 3, Cell(kBlue));
  Paint(Layer(2)->cells, 9, 9, Cell(kRed));
  renderer.record.offsetX = 2.0f;
  ASSERT_EQ(kResultSuccess, Render(2));
  EXPECT_EQ(1, renderer.GetCacheBuilds());
  EXPECT_EQ(kPaper, At(3, 3));
  // Both red cells move by the new offset of 2: from 5 to 7 and from 9 to 11.
  EXPECT_EQ(kRed, At(7, 5));
  EXPECT_EQ(kRed, At(11, 9));
  // This is where the first frame had drawn the cell; it reads paper because each frame starts
  // from the cached pixels.
  EXPECT_EQ(kPaper, At(6, 5));

  renderer.Reset();
  renderer.record.offsetX = 2.0f;
  ASSERT_EQ(kResultSuccess, Render(2));
  EXPECT_EQ(2, renderer.GetCacheBuilds());
  EXPECT_EQ(kBlue, At(3, 3));

  // Another view size rebuilds it too.
  canvas.viewRect = Rect{0, 0, 20, 16};
  // No Reset comes before this call: the cache is 16 wide, the view now 20, and the difference
  // alone forces the rebuild.
  ASSERT_EQ(kResultSuccess, Render(2));
  EXPECT_EQ(3, renderer.GetCacheBuilds());
  EXPECT_EQ(20, target.GetWidth());
}

// The view draws the preview pixel for pixel at its own positions: the
// preview is as large as the view, and the canvas's cells fall where the
// canvas stands in it.
TEST_F(DynamicRendering, ThePreviewFillsTheViewWithTheCanvasWhereItStands) {
  SetUpCanvas(16, 12);
  AddLayer(kLayerTypePaint);
  Paint(Layer(1)->cells, 0, 0, Cell(kRed));
  Paint(Layer(1)->cells, 15, 11, Cell(kBlue));
  // A view larger than the canvas, which stands off its top-left corner.
  view_test::FakeViewWidget view;
  view.container = Point{40, 50};
  canvas.viewWidget = &view;
  // As large as the canvas, so cells map one to one with a shift of (10, 30), and cell (15, 11)
  // falls on (25, 41).
  canvas.viewRect = Rect{10, 30, 26, 42};
  CRegion region;
  ASSERT_EQ(kResultSuccess, region.AddRect(Rect{0, 0, 40, 50}));
  ASSERT_EQ(kResultSuccess, renderer.Render(&target, &canvas, region, 1, 0, 0, 1000));
  // The widget is a local of this test while the canvas belongs to the fixture, so the pointer is
  // taken back before the widget ends.
  canvas.viewWidget = nullptr;
  EXPECT_EQ(40, target.GetWidth());
  EXPECT_EQ(50, target.GetHeight());
  EXPECT_EQ(kRed, At(10, 30)) << "the canvas's first cell at its corner of the view";
  EXPECT_EQ(kBlue, At(25, 41)) << "and its last";
  EXPECT_EQ(kPaper, At(11, 31));
  EXPECT_NE(kPaper, At(5, 5)) << "beside the canvas no paper";
  renderer.Reset();
}

TEST_F(DynamicRendering, OutsideTheQuadrilateralNothingOfTheLayerShows) {
  SetUpCanvas(32, 32);
  AddLayer(kLayerTypePaint);
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) Paint(Layer(1)->cells, x, y, Cell(kRed));
  }
  for (const int32_t mode : {kTransformModeBilinear, kTransformModePerspective}) {
    renderer.Reset();
    renderer.record.mode = mode;
    renderer.record.sourceRect = RRect{0, 0, 32, 32};
    // The 32 by 32 source is squeezed into the square from 8 to 24, about the same middle, so (16,
    // 16) still shows paint. The layer is red all over, so paper at a cell can only mean that no
    // source was found for it.
    const Vec2 corners[4] = {{8, 8}, {24, 8}, {24, 24}, {8, 24}};
    for (int i = 0; i < 4; ++i) renderer.record.corners[i] = corners[i];
    ASSERT_EQ(kResultSuccess, Render(1)) << mode;
    EXPECT_EQ(kRed, At(16, 16)) << mode;
    EXPECT_EQ(kPaper, At(4, 4)) << mode;
    // Here only x lies outside the quadrilateral, while y is well within it.
    EXPECT_EQ(kPaper, At(28, 16)) << mode;
  }
}

TEST_F(DynamicRendering, BandsGiveTheSamePixelsAsOneBand) {
  SetUpCanvas(96, 80);
  AddLayer(kLayerTypeGroupEnd);
  AddLayer(kLayerTypePaint);
  AddLayer(kLayerTypeGroupExpanded);
  AddLayer(kLayerTypePaint);
  canvas.layerManager.UpdateLayerGroups();
  for (const int32_t index : {0, 2, 4}) {
    for (int32_t y = 0; y < canvas.height; ++y) {
      for (int32_t x = 0; x < canvas.width; ++x) {
        const uint32_t v = (static_cast<uint32_t>(x) * 73u + static_cast<uint32_t>(y) * 151u + index) * 2654435761u;
        // Leaves some cells empty, so that blank paint is blended as well. The fill depends on
        // position and layer alone, which makes it the same on each run.
        if ((v >> 29) == 0) continue;
        // Alpha runs from 64 to 255, so many cells are partly transparent and errors in the order
        // of blending would show.
        Paint(Layer(index)->cells, x, y, Cell(((64u + ((v >> 8) & 0xBFu)) << 24) | (v & 0x00FFFFFFu)));
      }
    }
  }
  // Dissolve depends on a seed per pixel, so this would reveal a seed that changed with the band.
  Layer(4)->blendMode = kLayerBlendDissolve;
  canvas.layerManager.GetLayer(3)->blendMode = 7;
  // The zoom and the turn make cell positions fractional, so rounding has to agree on both sides
  // of a band's edge.
  canvas.zoom = 1.5f;
  canvas.rotation = 0.1f;

  struct Case {
    int32_t mode;
    int32_t layer;
  };
  // The affine case moves the dissolve layer, the perspective case the group through its opening
  // at 3, and the bilinear case all layers.
  for (const Case c : {Case{kTransformModeAffine, 4}, Case{kTransformModePerspective, 3},
                       Case{kTransformModeBilinear, -1}}) {
    std::vector<CPixel> images[2];
    for (int pass = 0; pass < 2; ++pass) {
      MultithreadingEnabled = 1;
      // The first pass has one worker, the second six; the 80 rows are well above the least height
      // for splitting.
      WorkerCount = pass == 0 ? 1 : 6;
      // Drops the cache so that each pass also builds it under its own worker count.
      renderer.Reset();
      renderer.record.mode = c.mode;
      renderer.record.rotation = 0.07f;
      renderer.record.scaleX = 0.8f;
      renderer.record.scaleY = 1.3f;
      renderer.record.sourceRect = RRect{0, 0, 96, 80};
      const Vec2 corners[4] = {{10, 4}, {90, 12}, {80, 76}, {4, 70}};
      // Corners and turn are both set each time; the affine mode uses the turn and scales, the
      // other two the corners.
      for (int i = 0; i < 4; ++i) renderer.record.corners[i] = corners[i];
      ASSERT_EQ(kResultSuccess, Render(c.layer));
      images[pass] = Pixels();
    }
    EXPECT_EQ(images[0], images[1]) << c.mode;
  }
}

TEST_F(DynamicRendering, ARegionOfSeveralRectanglesShowsTheCacheElsewhere) {
  SetUpCanvas(16, 16);
  AddLayer(kLayerTypePaint);
  Paint(Layer(0)->cells, 12, 12, Cell(kBlue));
  Paint(Layer(1)->cells, 1, 1, Cell(kRed));
  CRegion region;
  ASSERT_EQ(kResultSuccess, region.AddRect(Rect{0, 0, 4, 4}));
  // A second rectangle means the region is not the whole target, so the freshly built cache is
  // copied over the target before the rectangles are drawn.
  ASSERT_EQ(kResultSuccess, region.AddRect(Rect{8, 8, 10, 10}));
  ASSERT_EQ(kResultSuccess, renderer.Render(&target, &canvas, region, 1, 0, 0, 1000));
  EXPECT_EQ(kRed, At(1, 1));
  // This cell lies in neither rectangle, so its blue can only come from the cached layer 0.
  EXPECT_EQ(kBlue, At(12, 12));
  EXPECT_EQ(kPaper, At(9, 9));
}

}  // namespace
