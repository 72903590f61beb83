#include <gtest/gtest.h>

#include <cmath>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/stencils/stencil_test_support.h"

namespace {

using stencil_test::Bench;
using stencil_test::Solid;

TEST(StencilMasks, OverlappingStencilsKeepTheLargerCoverageUntilOneGoes) {
  Bench bench(120, 90);
  CFrisketWidget* light = bench.Place(Solid(40, 40, 100), kStencilMask, 40, 45);
  CFrisketWidget* dark = bench.Place(Solid(40, 40, 200), kStencilMaskAndEdge, 70, 45);
  ASSERT_NE(light, nullptr);
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(bench.Paint(30, 45), 100u);
  EXPECT_EQ(bench.Paint(55, 45), 200u) << "both cover it: the larger";
  EXPECT_EQ(bench.Paint(85, 45), 200u);
  EXPECT_EQ(bench.Paint(110, 45), 0u);
  EXPECT_EQ(bench.Edge(85, 45), 200u) << "only mode 1 and 2 stencils guide";
  EXPECT_EQ(bench.Edge(30, 45), 0u);

  // A byte outside both is left alone by the rebuild of the removed one's area.
  CImNav16(bench.canvas.selectionMask).GetRow(5)[5] = 7;
  const int64_t p = ParamFromPointer(dark);
  ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kDelete, nullptr, ParamLow(p), ParamHigh(p), 1), kResultSuccess);
  EXPECT_EQ(bench.manager.GetStencils().count, 1);
  EXPECT_EQ(bench.Paint(55, 45), 100u);
  EXPECT_EQ(bench.Paint(85, 45), 0u);
  EXPECT_EQ(bench.Edge(85, 45), 0u);
  EXPECT_EQ(bench.Paint(5, 5), 7u);
  EXPECT_EQ(bench.backbone.Count(stencil_msg::kRecordRemoval), 1) << "the removal is kept for undo first";

  // Hidden for a while (a view change), the paint mask stays.
  ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kHideForAWhile, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(light->IsVisible(), 0);
  EXPECT_EQ(bench.Paint(30, 45), 100u);
  ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kHideForAWhile, nullptr, 1, 0, 1), kResultSuccess);
  EXPECT_EQ(light->IsVisible(), 1);
}

TEST(StencilMasks, TheHeldBackPaintGoesInAsTheMasksAllow) {
  Bench bench(140, 10);
  CLayer* layer = AsPaintLayer(bench.canvas.GetCurrentLayer());
  CLayer* held = bench.canvas.layerManager.GetCompositeCache();
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(held, nullptr);
  const auto put = [](CLayer* into, int32_t x, CPaintCell cell) {
    CPaintCellMap& map = into->cells;
    map.GetTileLocked(TileIndexOf(x, 0, map.GetTileColumns()), 0)->GetCells()[x & kTileMask] = cell;
  };
  const auto cellAt = [](CLayer* from, int32_t x) {
    CPaintCellMap& map = from->cells;
    return map.GetTile(TileIndexOf(x, 0, map.GetTileColumns()), 1)->GetCells()[x & kTileMask];
  };
  CPaintCell painted{};
  painted.colour = 0xFF2040C0u;
  painted.height = 900;
  CPaintCell before{};
  before.colour = 0xFFE0D0B0u;
  before.height = 100;
  struct Case {
    int32_t x;
    uint16_t mask;  // selection byte high, stencil byte low
  };
  const Case cases[] = {{0, 0x00FF}, {1, 0x0000}, {2, 0x8080}, {3, 0xFF00}, {130, 0x4000}};
  CImNav16 mask(bench.canvas.selectionMask);
  for (const Case& c : cases) {
    put(layer, c.x, painted);
    put(held, c.x, before);
    mask.GetRow(0)[c.x] = c.mask;
  }
  bench.canvas.stencilFlag = 1;
  ASSERT_EQ(bench.manager.MergeBufferLayer(), kResultSuccess);
  for (const Case& c : cases) {
    const uint32_t h = c.mask >> 8;
    const uint32_t s = c.mask & 0xFFu;
    const uint32_t f = 255u - (255u - h) * (255u - s) / 255u;
    CPaintCell expected = painted;
    if (f != 0) expected.Blend(before, f);
    const CPaintCell got = cellAt(layer, c.x);
    EXPECT_EQ(got.colour, expected.colour) << c.x;
    EXPECT_EQ(got.height, expected.height) << c.x;
  }
  EXPECT_EQ(cellAt(layer, 0).colour, before.colour) << "a covered cell keeps what was there";
  EXPECT_EQ(cellAt(layer, 1).colour, painted.colour) << "an open cell keeps the paint";
  EXPECT_EQ(255u - (127u * 127u) / 255u, 192u);
  EXPECT_EQ(held->cells.GetTileBounds(), (Rect{})) << "the held-back paint is used up";
}

TEST(StencilMasks, APenInsideAnEdgeStencilStartsAtItsNearestOutsidePixel) {
  Bench bench(120, 90);
  CFrisketWidget* square = bench.Place(Solid(40, 30, 255), kStencilEdge, 60, 45);
  ASSERT_NE(square, nullptr);
  // Outside every edge stencil the pen stays where it is.
  Vec2 free{10.0f, 10.0f};
  bench.manager.BeginEdgeSnap(&free, 0);
  EXPECT_FLOAT_EQ(free.x, 10.0f);
  EXPECT_FLOAT_EQ(free.y, 10.0f);
  // Just inside the left edge: out to the left, refined between pixels.
  Vec2 inside{44.0f, 45.0f};
  bench.manager.BeginEdgeSnap(&inside, 0);
  EXPECT_LT(inside.x, 41.0f);
  EXPECT_GT(inside.x, 38.0f);
  EXPECT_NEAR(inside.y, 45.0f, 1.0f);
  EXPECT_LT(bench.Edge(static_cast<int32_t>(inside.x + 0.5f), static_cast<int32_t>(inside.y + 0.5f)), 128u);

  // A stencil over the whole view leaves no place: the far-away point.
  CFrisketWidget* cover = bench.Place(Solid(200, 200, 255), kStencilEdge, 60, 45);
  ASSERT_NE(cover, nullptr);
  Vec2 lost{60.0f, 45.0f};
  bench.manager.BeginEdgeSnap(&lost, 1);
  EXPECT_FLOAT_EQ(bench.manager.GetSnapPoints().data[1].x, -10000.0f);
  EXPECT_FLOAT_EQ(bench.manager.GetSnapPoints().data[1].y, -10000.0f);
}

TEST(StencilMasks, APenMoveFollowsTheEdgeTowardATargetInside) {
  Bench bench(120, 90);
  CFrisketWidget* square = bench.Place(Solid(40, 30, 255), kStencilMaskAndEdge, 60, 45);
  ASSERT_NE(square, nullptr);
  // The edge mask covers cells 40..79 across and 30..59 down (the half
  // pixels at its rim are softer).
  // No stencil near: the point itself, and the snap point goes with it.
  Vec2 start{10.0f, 10.0f};
  bench.manager.BeginEdgeSnap(&start, 0);
  vCArray<Vec2> points;
  ASSERT_EQ(bench.manager.SnapPointToStencilEdge(Vec2{14.0f, 12.0f}, &points, 0), kResultSuccess);
  ASSERT_EQ(points.count, 1);
  EXPECT_FLOAT_EQ(points.data[0].x, 14.0f);
  EXPECT_FLOAT_EQ(bench.manager.GetSnapPoints().data[0].x, 14.5f);
  points.Free();

  // From beside the left edge toward a point inside near it: the pen goes
  // to the edge and slides up along it, a point per pixel.
  Vec2 beside{36.0f, 56.0f};
  bench.manager.BeginEdgeSnap(&beside, 0);
  ASSERT_EQ(bench.manager.SnapPointToStencilEdge(Vec2{36.0f, 55.0f}, &points, 0), kResultSuccess);
  points.Free();
  ASSERT_EQ(bench.manager.SnapPointToStencilEdge(Vec2{43.0f, 45.0f}, &points, 0), kResultSuccess);
  ASSERT_GT(points.count, 3);
  for (int32_t i = 0; i < points.count; ++i) {
    EXPECT_LT(points.data[i].x, 41.0f) << i;
    EXPECT_GT(points.data[i].x, 36.0f) << i;
    if (i > 0) {
      EXPECT_LE(points.data[i].y, points.data[i - 1].y) << i;
    }
  }
  EXPECT_LT(points.data[points.count - 1].y, 48.0f);
  points.Free();

  // A pen the manager has no snap point for.
  EXPECT_EQ(bench.manager.SnapPointToStencilEdge(Vec2{}, &points, 9), kResultBadParameter);
  points.Free();
}

TEST(StencilMasks, ARulerGuidesAlongItsLongEdgesOnly) {
  Bench bench(200, 120);
  CFrisketWidget* ruler = bench.manager.AddStencil(nullptr, kStencilRuler, kStencilEdge, vCString(), &bench.canvas,
                                                   100, 60);
  ASSERT_NE(ruler, nullptr);
  ruler->Loc = Vec2{0, 0};
  ruler->Len = 100.0f;
  ruler->Scale = 0.4f;  // 40 long, 26 across
  ruler->dirty = 1;
  ASSERT_EQ(ruler->UpdateOutline(0), kResultSuccess);
  const Vec2 centre{100.0f, 60.0f};
  EXPECT_NEAR(bench.manager.RulerEdgeDistance(ruler, Vec2{centre.x, centre.y - 10.0f}, 1), 9.0f, 1e-3f)
      << "three pixels from the upper edge";
  EXPECT_NEAR(bench.manager.RulerEdgeDistance(ruler, Vec2{centre.x + 5.0f, centre.y + 12.0f}, 1), 1.0f, 1e-3f);
  EXPECT_LT(bench.manager.RulerEdgeDistance(ruler, Vec2{centre.x, centre.y - 20.0f}, 1), 0.0f) << "off the band";
  EXPECT_LT(bench.manager.RulerEdgeDistance(ruler, Vec2{centre.x + 22.0f, centre.y}, 1), 0.0f) << "past its end";
  EXPECT_GE(bench.manager.RulerEdgeDistance(ruler, Vec2{centre.x + 22.0f, centre.y}, 0), 0.0f)
      << "in the band without the end test";

  // The ruler's body in the edge mask: a pen just inside its right end
  // would leave by the end, but the band keeps it to a long edge.
  CImNav8 edges(bench.manager.EdgeMask());
  for (int32_t y = 47; y < 73; ++y)
    for (int32_t x = 80; x < 120; ++x) edges.GetRow(y)[x] = 255;
  Vec2 pen{117.0f, 58.0f};
  bench.manager.BeginEdgeSnap(&pen, 0);
  EXPECT_LT(pen.x, 120.0f);
  EXPECT_TRUE(pen.y < 48.0f || pen.y > 71.0f) << pen.x << "," << pen.y;
}

}  // namespace
