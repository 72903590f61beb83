#include <gtest/gtest.h>

#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_base.h"
#include "app/layers/paint_layer.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/tools/transform/transform_tools.h"

namespace {

// The document's guides as the perspective asks for them.
struct GuidesOfTheDocument final : CCanvasDocumentServices {
  // Registers itself for as long as it lives, so SnapPoint reaches the guides through
  // GetCanvasDocumentServices; the destructor takes the registration back.
  GuidesOfTheDocument() { SetCanvasDocumentServices(this); }
  ~GuidesOfTheDocument() { SetCanvasDocumentServices(nullptr); }
  CCanvasUndoSnapshots* GetFrontUndo() override { return nullptr; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return nullptr; }
  CGuideManager* GetGuideManager(CCanvas*) override { return guides; }
  // Null until a test sets it, in which case SnapPoint looks at no guides. The object pointed to
  // stays the test's own.
  CGuideManager* guides = nullptr;
};

// The default square of walls on a canvas of 1000 x 500 shown at zoom 1
// (view = canvas): its vanishing point at (500, 166.67), the left wall's
// edge from (250, 0) to (250, 500), the bottom wall's from (250, 500) to
// (750, 500), the horizon at y 166.67. Shown, snapping on, snap distance 6.
class PerspectiveQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.width = 1000;
    canvas.height = 500;
    canvas.zoom = 1.0f;
    // The canvas has its size and zoom before the set is given it and builds the default walls.
    set.SetCanvas(&canvas);
    ASSERT_EQ(set.SetupDefault(0), kResultSuccess);
    set.visible = 1;
    set.snap = 1;
    SnapDistance = 6;
  }
  // Does not reset the snap state, so calls in a row behave like the points of one stroke.
  Vec2 Snap(Vec2 p, int32_t* count) {
    Vec2 out;
    set.SnapPoint(&out, p, count);
    return out;
  }
  CPerspectiveManager::CPerspWall& Wall(int32_t index) { return *set.points.data[0]->walls.data[index]; }

  // 500 * (1/2 - 1/6) is 166.67: a sixth of the height above the middle, with y counted downwards
  // in the view.
  static constexpr float kHorizonY = 500.0f * (0.5f - 1.0f / 6.0f);
  // Declared first, so it is registered before the canvas and the set exist and goes only after
  // them.
  GuidesOfTheDocument services;
  CCanvas canvas;
  CPerspectiveManager set;
};

TEST_F(PerspectiveQueries, HitTestingFindsEachKindOfItem) {
  Wall(0).depthLines.Add(0.5f);
  Wall(0).longLines.Add(0.5f);
  set.RebuildWallMappings();
  // Taken from the mapping itself, so the case does not depend on where depth 0.5 falls on screen.
  const Vec2 depthLine = Wall(0).Forward(0.5f, 0.3f);
  const Vec2 longLine = Wall(0).Forward(0.2f, 0.5f);
  // A wall or line of -1 means the hit names none. The first case is 5 and 3.3 pixels from the
  // vanishing point, within its 9; the edge case is 3 pixels off, 9 squared against 16.
  const struct {
    Vec2 at;
    int32_t kind;
    int32_t wall;
    int32_t line;
  } cases[] = {
      {{505.0f, 170.0f}, kPerspectiveHitVanishingPoint, -1, -1},
      {{251.0f, 2.0f}, kPerspectiveHitEndA, 0, -1},
      {{252.0f, 498.0f}, kPerspectiveHitEndB, 0, -1},
      {{253.0f, 300.0f}, kPerspectiveHitEdge, 0, -1},
      {{depthLine.x + 1.0f, depthLine.y}, kPerspectiveHitDepthLine, 0, 0},
      {{longLine.x, longLine.y + 2.0f}, kPerspectiveHitLongLine, 0, 0},
      {{5000.0f, kHorizonY + 3.0f}, kPerspectiveHitHorizon, -1, -1},  // far past the horizon's ends
      {{100.0f, 300.0f}, kPerspectiveHitNone, -1, -1},
  };
  for (const auto& c : cases) {
    const PerspectiveHit hit = set.HitTest(c.at);
    EXPECT_EQ(hit.kind, c.kind) << c.at.x << "," << c.at.y;
    EXPECT_EQ(hit.wall, c.wall) << c.at.x << "," << c.at.y;
    EXPECT_EQ(hit.line, c.line) << c.at.x << "," << c.at.y;
    if (c.wall >= 0) {
      EXPECT_EQ(hit.vanishingPoint, 0);
    }
  }
  // The depth handle, a triangle on the edge's middle on the side of the
  // vanishing point, belongs to the selected wall alone.
  Wall(0).longLines.Free();  // the line through the edge's middle
  // 25 squared is over the line reach of 16, so the edge does not answer here and only the handle
  // can.
  const Vec2 handle{255.0f, 250.0f};  // 5 pixels off the edge
  EXPECT_EQ(set.HitTest(handle).kind, kPerspectiveHitNone);
  set.selectedPoint = 0;
  set.selectedWall = 0;
  EXPECT_EQ(set.HitTest(handle).kind, kPerspectiveHitDepthHandle);
  // With another wall selected, wall 0 loses its handle and the same point is empty again.
  set.selectedWall = 2;
  EXPECT_EQ(set.HitTest(handle).kind, kPerspectiveHitNone);
  set.visible = 0;
  EXPECT_EQ(set.HitTest(Vec2{505.0f, 170.0f}).kind, kPerspectiveHitNone);
}

TEST_F(PerspectiveQueries, ACutWallEndsAtItsCutLine) {
  // No rebuild follows, since the cut is read when asked for and the mapping of the wall does not
  // depend on it.
  Wall(0).cut = 0.5f;
  const Vec2 v{500.0f, kHorizonY};
  Vec2 from;
  Vec2 to;
  Vec2 cutAt;
  set.CutLine(Wall(0), v, &from, &to, &cutAt);
  ASSERT_GT(cutAt.x, 0.0f);
  // Half the cut's depth is in front of the cut line and one and a half times is behind it. Once
  // the cut is -1, the deeper point belongs to the wall again.
  EXPECT_EQ(set.IsPointInsideWall(Wall(0), Wall(0).Forward(cutAt.x * 0.5f, 0.5f), v), 1);
  EXPECT_EQ(set.IsPointInsideWall(Wall(0), Wall(0).Forward(cutAt.x * 1.5f, 0.5f), v), 0);
  Wall(0).cut = -1.0f;
  EXPECT_EQ(set.IsPointInsideWall(Wall(0), Wall(0).Forward(cutAt.x * 1.5f, 0.5f), v), 1);
  set.CutLine(Wall(0), v, &from, &to, &cutAt);
  EXPECT_EQ(from, v) << "an uncut wall's cut line is the vanishing point";
  EXPECT_EQ(cutAt, (Vec2{0.0f, 0.0f}));
}

// Of two walls over a point the one of smaller depth holds it.
TEST_F(PerspectiveQueries, FindWallAtTakesTheNearestWallInDepth) {
  // The default set has four walls, so this one gets index 4. Its edge at -0.15 of the width from
  // the middle stands at x 350.
  CPerspectiveManager::CPerspWall* further = set.points.data[0]->AddWall();
  further->endA = Vec2{-0.15f, 0.5f};
  further->endB = Vec2{-0.15f, -0.5f};
  further->stretch = Wall(0).stretch;
  set.RebuildWallMappings();
  int32_t point = -1;
  int32_t wall = -1;
  // Seen from the edge at 350 the point is a third of the way to the vanishing point, from the
  // edge at 250 three fifths, so the new wall has the smaller depth.
  ASSERT_EQ(set.FindWallAt(Vec2{400.0f, 250.0f}, &point, &wall), kResultSuccess);
  EXPECT_EQ(point, 0);
  EXPECT_EQ(wall, 4) << "the edge at x 350 lies nearer than the one at 250";
  // x 300 lies in front of the new wall's edge, which leaves only wall 0.
  ASSERT_EQ(set.FindWallAt(Vec2{300.0f, 250.0f}, &point, &wall), kResultSuccess);
  EXPECT_EQ(wall, 0);
  EXPECT_EQ(set.FindWallAt(Vec2{100.0f, 250.0f}, &point, &wall), kResultHandled);
}

TEST_F(PerspectiveQueries, TheScaleIsOneOnTheEdgeAndSmallerTowardsTheVanishingPoint) {
  // One pixel inside the edge, because nothing is selected yet and FindWallAt refuses a point
  // exactly on it. The next call can use x 250, as the wall is selected by then.
  EXPECT_NEAR(set.PerspectiveScaleAt(Vec2{251.0f, 250.0f}), 1.0f, 0.01f);
  EXPECT_EQ(set.selectedWall, 0) << "the wall found becomes the selection";
  EXPECT_NEAR(set.PerspectiveScaleAt(Vec2{250.0f, 250.0f}), 1.0f, 1e-5f) << "on the selected wall's edge";
  // Halfway from (250, 250) to the vanishing point the side lines are 250 apart against an edge of
  // 500, so a scale near 0.5 is expected.
  const Vec2 halfway{375.0f, 208.0f};
  const float deeper = set.PerspectiveScaleAt(halfway);
  EXPECT_LT(deeper, 0.75f);
  EXPECT_GT(deeper, 0.0f);
  EXPECT_FLOAT_EQ(set.PerspectiveScaleAt(Vec2{100.0f, 250.0f}), 1.0f) << "on no wall";
  // A wall whose ends are one point has no size to compare with.
  Wall(0).endB = Wall(0).endA;
  set.RebuildWallMappings();
  const float degenerate = set.PerspectiveScaleAt(Vec2{250.0f, 1.0f});
  EXPECT_TRUE(std::isfinite(degenerate));
}

TEST_F(PerspectiveQueries, WithSnappingOffNothingSnapsEvenOnALine) {
  set.snap = 0;
  // Starts at -1 so that the 0 expected below shows that SnapPoint wrote it.
  int32_t count = -1;
  EXPECT_EQ(Snap(Vec2{251.0f, 300.0f}, &count), (Vec2{251.0f, 300.0f}));
  EXPECT_EQ(count, 0);
  set.snap = 1;
  set.hover.kind = kPerspectiveHitHorizon;
  EXPECT_EQ(Snap(Vec2{251.0f, 300.0f}, &count), (Vec2{251.0f, 300.0f})) << "while the horizon is under the pointer";
  EXPECT_EQ(count, 0);
}

// A stroke that starts beside a wall's edge keeps to the edge's line
// wherever it goes, and near the crossing with a side line takes the crossing.
TEST_F(PerspectiveQueries, AStrokeKeepsToTheLineItSnappedToFirstAndTakesCrossings) {
  set.ResetSnapState();
  int32_t count = 0;
  Vec2 p = Snap(Vec2{253.0f, 300.0f}, &count);
  EXPECT_EQ(count, 1);
  EXPECT_NEAR(p.x, 250.0f, 1e-3f);
  EXPECT_NEAR(p.y, 300.0f, 1e-3f);
  EXPECT_EQ(set.snapState.kind, kSnapAcross);
  EXPECT_EQ(set.snapState.wall, 0);

  // The edge is 170 pixels away, but the line remembered from the first call is used whatever the
  // distance.
  p = Snap(Vec2{420.0f, 460.0f}, &count);
  EXPECT_EQ(count, 1) << "far from the edge, still on its line";
  EXPECT_NEAR(p.x, 250.0f, 1e-3f);
  EXPECT_NEAR(p.y, 460.0f, 1e-3f);

  // The edge's end at (250, 500), where the side line starts, is 4 + 9 = 13 squared pixels away,
  // under the reach of 36, so the crossing is taken.
  p = Snap(Vec2{252.0f, 497.0f}, &count);
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(p.x, 250.0f, 1e-2f);
  EXPECT_NEAR(p.y, 500.0f, 1e-2f);

  // Without a line in reach at the start nothing snaps and nothing is kept.
  set.ResetSnapState();
  p = Snap(Vec2{120.0f, 300.0f}, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(p, (Vec2{120.0f, 300.0f}));
  EXPECT_EQ(set.snapState.kind, 0);
}

TEST_F(PerspectiveQueries, TheHorizonSnapsFarPastItsEndsAndCrossesTheGuides) {
  set.ResetSnapState();
  int32_t count = 0;
  Vec2 p = Snap(Vec2{3000.0f, kHorizonY + 3.0f}, &count);
  EXPECT_EQ(count, 1);
  EXPECT_NEAR(p.y, kHorizonY, 1e-2f);
  EXPECT_NEAR(p.x, 3000.0f, 1e-2f);

  CGuideManager guides;
  guides.SetCanvas(&canvas);
  ASSERT_GE(guides.AddGuide(kGuideVertical, 900, 0), 0);
  services.guides = &guides;
  set.ResetSnapState();
  // The guide is 1 pixel away and the horizon 2, so the guide becomes the base line. Their
  // crossing is 5 squared pixels from the point.
  p = Snap(Vec2{901.0f, kHorizonY + 2.0f}, &count);
  EXPECT_EQ(count, 2) << "the guide crossing the horizon";
  EXPECT_NEAR(p.x, 900.0f, 1e-2f);
  EXPECT_NEAR(p.y, kHorizonY, 1e-2f);
  guides.visible = 0;
  set.ResetSnapState();
  p = Snap(Vec2{901.0f, kHorizonY + 2.0f}, &count);
  EXPECT_EQ(count, 1) << "hidden guides take no part";
  // The guide manager is local to this test and ends before the fixture does, so the pointer to it
  // must not stay behind.
  services.guides = nullptr;
}

TEST_F(PerspectiveQueries, ADraggedGuideSnapsEachCoordinateToTheSetsPoints) {
  int32_t sx = 0;
  int32_t sy = 0;
  Vec2 out;
  // A leftover from a stroke, put there to see it cleared by the call.
  set.snapState.kind = kSnapAcross;
  set.SnapGuidePoint(&out, Vec2{254.0f, 3.0f}, &sx, &sy);
  EXPECT_EQ(out, (Vec2{250.0f, 0.0f}));
  EXPECT_EQ(sx + sy, 2);
  EXPECT_EQ(set.snapState.kind, 0) << "the snap state is reset";
  // The vanishing point's height is 4.67 away, within 6, while no point of the set has an x near
  // 600, so only y snaps.
  set.SnapGuidePoint(&out, Vec2{600.0f, 162.0f}, &sx, &sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 1);
  EXPECT_NEAR(out.y, kHorizonY, 1e-3f);  // the vanishing point's height
  EXPECT_FLOAT_EQ(out.x, 600.0f);
}

TEST_F(PerspectiveQueries, AQuadIsLaidOntoTheSelectedWallOnly) {
  Vec2 quad[4] = {{300.0f, 200.0f}, {340.0f, 200.0f}, {340.0f, 260.0f}, {300.0f, 260.0f}};
  const Vec2 anchor{320.0f, 230.0f};
  const RRect bounds{300.0f, 200.0f, 340.0f, 260.0f};
  // No wall is selected yet, and the function does not look for one, although the anchor lies in
  // front of none other than wall 0's edge line.
  EXPECT_EQ(set.MapQuadOntoWall(quad, anchor, bounds), 0);
  EXPECT_EQ(quad[0], (Vec2{300.0f, 200.0f}));
  set.selectedPoint = 0;
  set.selectedWall = 0;
  ASSERT_EQ(set.MapQuadOntoWall(quad, anchor, bounds), 1);
  EXPECT_NE(quad[0], (Vec2{300.0f, 200.0f}));
  for (const Vec2& corner : quad) EXPECT_EQ(set.IsPointOnWall(corner, 0, 0), 1) << corner.x << "," << corner.y;
  Vec2 off[4] = {{10.0f, 10.0f}, {20.0f, 10.0f}, {20.0f, 20.0f}, {10.0f, 20.0f}};
  EXPECT_EQ(set.MapQuadOntoWall(off, Vec2{15.0f, 15.0f}, bounds), 0) << "an anchor off the wall";

  // Walls 0 and 2 give opposite answers, so the sign of the test is checked both ways.
  EXPECT_EQ(set.IsSelectedWallFacingAway(), 1);
  set.selectedWall = 2;
  EXPECT_EQ(set.IsSelectedWallFacingAway(), 0);
}

TEST_F(PerspectiveQueries, ALayersPaintIsPlacedOnTheWallUnderIt) {
  // Puts the global switch back on every way out, including the early return of a failed ASSERT,
  // so that other tests see it unchanged.
  struct KeepSwitch {
    int32_t saved = TransformOverlaySwitch;
    ~KeepSwitch() { TransformOverlaySwitch = saved; }
  } keep;
  CLayer layer;
  ASSERT_EQ(layer.SetSize(1000, 500), kResultSuccess);
  PerspectiveBlock placement;
  TransformOverlaySwitch = 1;
  EXPECT_EQ(set.FitLayerToWall(&layer, nullptr, &placement), 0) << "an empty layer";
  const Rect painted{280, 200, 320, 300};
  {
    // The block ends the navigator's life before the layer is read again by FitLayerToWall.
    CPaintCellNav cells(&layer.cells, &painted);
    const CPaintCell cell{0xFF336699u, 0, 0, 0};
    cells.FillCells(&cell);
  }
  TransformOverlaySwitch = 0;
  EXPECT_EQ(set.FitLayerToWall(&layer, nullptr, &placement), 0) << "the perspective option off";
  TransformOverlaySwitch = 1;
  ASSERT_EQ(set.FitLayerToWall(&layer, nullptr, &placement), 1);
  // Nothing was selected before. The centre of the paint, (300, 250), lies on wall 0, and the call
  // selected it.
  EXPECT_EQ(set.selectedWall, 0) << "the wall under the paint's centre";
  // The wall's box around the paint: near the paint, on the wall.
  for (const Vec2& corner : placement.corners) {
    // The limits are loose because the box follows the wall's converging lines and so reaches past
    // the painted rectangle.
    EXPECT_GT(corner.x, 260.0f);
    EXPECT_LT(corner.x, 340.0f);
    EXPECT_GT(corner.y, 160.0f);
    EXPECT_LT(corner.y, 340.0f);
    EXPECT_EQ(set.IsPointOnWall(corner, 0, 0), 1);
  }
  EXPECT_LT(placement.rect[0], placement.rect[2]);
  EXPECT_LT(placement.rect[1], placement.rect[3]);
}

}  // namespace
