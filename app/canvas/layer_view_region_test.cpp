/*
 * Checks which rectangles a layer adds to a view region, against values worked out by hand for a
 * 600 by 400 canvas. The fixture builds the canvas; the tests with a transform then write an
 * offset or corners into the renderer's dynamic record, let the layer manager fill the region and
 * read it back. The record applies to the layer named by layerIndex, so the two are set together.
 */
#include <gtest/gtest.h>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/region.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;

class LayerViewRegion : public ::testing::Test {
 protected:
  void SetUp() override {
    CProjectInfo project;
    project.width = 600;
    project.height = 400;
    ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
  }
  CLayerManager& manager() { return canvas.layerManager; }

  CCanvas canvas;
  CTN3Renderer renderer;
  CRegion region;
};

TEST_F(LayerViewRegion, WithoutPendingTransformTheWholeVisibleViewWhateverTheLayer) {
  // Neither -1 nor 7 is refused here. Clearing each round makes the count of 1 speak for this
  // index alone.
  for (const int32_t index : {-1, 0, 7}) {
    region.Clear();
    ASSERT_EQ(kResultSuccess, manager().AddLayerViewRegion(&region, index, &renderer));
    ASSERT_EQ(1, region.GetCount());
    EXPECT_EQ((Rect{0, 0, 600, 400}), region.GetRect(0));
  }
}

TEST_F(LayerViewRegion, ATransformedLayerIsAddedOneRectanglePerGridCell) {
  // Paint in the tile at (128, 128): the layer's tiles cover 128..256.
  Paint(AsPaintLayer(manager().GetLayer(0))->cells, 130, 130, Cell(0xFF00FF00u));
  renderer.dynamicRenderer.layerIndex = 0;
  renderer.dynamicRenderer.record.offsetX = 100.0f;
  renderer.dynamicRenderer.record.offsetY = 50.0f;
  ASSERT_EQ(kResultSuccess, manager().AddLayerViewRegion(&region, 0, &renderer));
  // Moved to 228..356 by 178..306 and grown: it crosses x = 256 and y = 256.
  ASSERT_EQ(4, region.GetCount());
  const Rect bounds = region.GetBounds();
  // Two pixels of growth on each side: 228 - 2 = 226 and 356 + 2 = 358.
  EXPECT_LE(bounds.left, 226);
  EXPECT_GE(bounds.right, 358);
  EXPECT_LE(bounds.top, 176);
  EXPECT_GE(bounds.bottom, 308);
  for (int32_t i = 0; i < region.GetCount(); ++i) {
    const Rect& r = region.GetRect(i);
    // Right and bottom are exclusive: a rectangle ending at 256 has its last pixel at 255, still
    // in grid column 0.
    EXPECT_EQ(r.left >> 8, (r.right - 1) >> 8) << i;
    EXPECT_EQ(r.top >> 8, (r.bottom - 1) >> 8) << i;
  }
}

TEST_F(LayerViewRegion, ALayerMovedOutOfViewAddsNothing) {
  Paint(AsPaintLayer(manager().GetLayer(0))->cells, 10, 10, Cell(0xFF00FF00u));
  renderer.dynamicRenderer.layerIndex = 0;
  renderer.dynamicRenderer.record.offsetX = 5000.0f;
  ASSERT_EQ(kResultSuccess, manager().AddLayerViewRegion(&region, 0, &renderer));
  EXPECT_TRUE(region.IsEmpty());
}

TEST_F(LayerViewRegion, ADistortionAddsTheCornersBoxAndAGroupNeedsItsClosingMarker) {
  renderer.dynamicRenderer.layerIndex = 0;
  renderer.dynamicRenderer.record.mode = kTransformModePerspective;
  const Vec2 corners[4] = {{20, 30}, {120, 40}, {110, 90}, {25, 80}};
  for (int i = 0; i < 4; ++i) renderer.dynamicRenderer.record.corners[i] = corners[i];
  ASSERT_EQ(kResultSuccess, manager().AddLayerViewRegion(&region, 0, &renderer));
  ASSERT_EQ(1, region.GetCount());
  // The corners span 20..120 by 30..90, and two pixels more on each side give this box.
  EXPECT_EQ((Rect{18, 28, 122, 92}), region.GetRect(0));

  ASSERT_EQ(kResultSuccess, manager().CreateLayer(1, kLayerTypeGroupExpanded));
  EXPECT_EQ(kResultInvalidObject, manager().AddLayerViewRegion(&region, 1, &renderer));
}

}  // namespace
