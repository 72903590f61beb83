/*
 * Drives the perspective set through its own mouse, key and message entry points and checks the
 * resulting geometry, selection, return codes and undo records. The fixture joins a canvas, the
 * set, an overlay widget and the tool, while a document service hands out an undo object that logs
 * the id of each recorded set. Tests build a wall or a default layout, rebuild the wall mappings,
 * then send a press, moves and a release. Positions are written either normalised, with 0 at the
 * canvas centre and y upwards, or in view pixels with y downwards, and View converts the first to
 * the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/canvas/undo_snapshots_test_support.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/tools/perspective/perspective_tool.h"
#include "framework/core/mem_file.h"
#include "framework/text_widgets/mask_widget.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

// Logs only the id of each record and ignores the file contents, so tests can count undo steps but
// not inspect what was saved.
struct EditingUndo final : AcceptingUndoSnapshots {
  ResultCode RecordPerspectiveSet(int32_t id, const vCMemFile&) override {
    records.push_back(id);
    return kResultSuccess;
  }
  std::vector<int32_t> records;
};

// Registers itself as the document service for its own lifetime. Both getters return the same undo
// object, so a record is counted whichever way the set obtains it.
struct EditingServices final : CCanvasDocumentServices {
  EditingServices() { SetCanvasDocumentServices(this); }
  ~EditingServices() { SetCanvasDocumentServices(nullptr); }
  CCanvasUndoSnapshots* GetFrontUndo() override { return &undo; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return &undo; }
  EditingUndo undo;
};

// A set on a canvas of 400 x 400 at zoom 1 with the view the canvas, over
// an overlay widget of the view's size, the perspective tool current.
class PerspectiveEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.width = 400;
    canvas.height = 400;
    canvas.zoom = 1.0f;
    canvas.viewRect = Rect{0, 0, 400, 400};
    canvas.currentTool = &tool;
    set.SetCanvas(&canvas);
    set.visible = 1;
    set.needsDefault = 0;
    // The widget matches the 400 x 400 view, so one overlay pixel is one view pixel, and a
    // normalised step of 0.1 is 40 pixels.
    ASSERT_EQ(widget->SetSize(400, 400, 0), kResultSuccess);
    SetPerspectiveOverlayWidget(widget);
    plat::ResetInputStateForTesting();
    SnapDistance = 6;
  }
  // Input state is reset here as well because a test may leave Ctrl held. The overlay is released
  // and the global widget pointer cleared before the widget is destroyed, so neither outlives it.
  void TearDown() override {
    plat::ResetInputStateForTesting();
    set.ReleaseOverlay();
    SetPerspectiveOverlayWidget(nullptr);
    canvas.currentTool = nullptr;
    widget->destroy(1);
  }
  Vec2 View(Vec2 normalised) const { return canvas.NormalizedToView(normalised); }
  // A press, moves and a release at normalised points.
  void Drag(const std::vector<Vec2>& at) {
    // Phase 0 is the press, 1 a move and 2 the release; a result of 2 means the set took the
    // event. The list must not be empty, and a single point makes a plain click. A failed ASSERT
    // leaves only this helper, not the calling test.
    ASSERT_EQ(set.OnCapturedMouse(0, View(at.front())), 2);
    for (size_t i = 1; i < at.size(); ++i) ASSERT_EQ(set.OnCapturedMouse(1, View(at[i])), 2);
    ASSERT_EQ(set.OnCapturedMouse(2, View(at.back())), 2);
  }
  // One vanishing point at the centre and one wall with the edge given.
  CPerspectiveManager::CPerspWall* OneWall(Vec2 a, Vec2 b) {
    EXPECT_EQ(set.SetupDefault(2), kResultSuccess);
    set.points.data[0]->location = Vec2{0.0f, 0.0f};
    CPerspectiveManager::CPerspWall* wall = set.points.data[0]->AddWall();
    wall->endA = a;
    wall->endB = b;
    // The stretch is computed from the two ends, so it has to follow their assignment, and the
    // mappings are rebuilt last so that Forward and hit tests see the finished wall.
    wall->stretch = set.StretchForEdge(*wall);
    set.RebuildWallMappings();
    return wall;
  }

  // Declared first so that it is constructed before the canvas and the set and destroyed after
  // them; the service stays registered while they exist.
  EditingServices services;
  CCanvas canvas;
  CPerspectiveManager set;
  CMaskWidget* widget = new CMaskWidget();
  CPerspectiveTool tool;
};

TEST_F(PerspectiveEditingTest, AVerticalWallIsAddedReachingTheNearerCanvasEdge) {
  struct Case {
    Vec2 at;
    Vec2 a;
    Vec2 b;
  };
  // The press point becomes the middle of the edge and the distance to the nearer border its half
  // length. At y 0.3 the top border, 0.5, is 0.2 away, so the ends are 0.5 and 0.1; at y -0.2 the
  // bottom is 0.3 away, giving 0.1 and -0.5.
  const Case cases[] = {{{0.1f, 0.3f}, {0.1f, 0.5f}, {0.1f, 0.1f}}, {{0.1f, -0.2f}, {0.1f, 0.1f}, {0.1f, -0.5f}}};
  set.mode = 2;
  for (const Case& c : cases) {
    set.Reset(0);
    ASSERT_EQ(set.OnCapturedMouse(0, View(c.at)), 2);
    ASSERT_EQ(set.OnCapturedMouse(2, View(c.at)), 2);
    ASSERT_EQ(set.points.count, 1) << "a vanishing point is made for the wall";
    ASSERT_EQ(set.points.data[0]->walls.count, 1);
    const auto* wall = set.points.data[0]->walls.data[0];
    EXPECT_NEAR(wall->endA.x, c.a.x, 1e-4);
    EXPECT_NEAR(wall->endA.y, c.a.y, 1e-4);
    EXPECT_NEAR(wall->endB.x, c.b.x, 1e-4);
    EXPECT_NEAR(wall->endB.y, c.b.y, 1e-4);
  }
  // The log belongs to the services and is not cleared by Reset, so it adds up over both cases.
  EXPECT_EQ(services.undo.records.size(), 2u) << "one record per press";
}

TEST_F(PerspectiveEditingTest, AWallEndDraggedStaysOnTheLineOfItsEdge) {
  auto* wall = OneWall(Vec2{0.1f, 0.5f}, Vec2{0.1f, 0.1f});
  // Select the wall, then drag its EndB to (0.3, 0.2).
  set.selectedPoint = 0;
  set.selectedWall = 0;
  // The edge is the vertical x = 0.1, so the final pointer (0.3, 0.2) projects to (0.1, 0.2): its
  // x is dropped and its y kept.
  Drag({Vec2{0.1f, 0.1f}, Vec2{0.2f, 0.15f}, Vec2{0.3f, 0.2f}});
  EXPECT_NEAR(wall->endB.x, 0.1f, 1e-4);
  EXPECT_NEAR(wall->endB.y, 0.2f, 1e-4);
  EXPECT_NEAR(wall->endA.y, 0.5f, 1e-4) << "the other end stays";
  EXPECT_EQ(services.undo.records.size(), 1u);
}

TEST_F(PerspectiveEditingTest, WithSnappingAWallEndLandsOnTheCrossingWithAnotherWallsEdge) {
  auto* wall = OneWall(Vec2{-0.4f, 0.2f}, Vec2{-0.4f, -0.2f});
  CPerspectiveManager::CPerspWall* floor = set.points.data[0]->AddWall();
  floor->endA = Vec2{-0.45f, -0.3f};
  floor->endB = Vec2{-0.1f, -0.3f};
  // A second rebuild is needed because OneWall ran its own before this wall existed.
  set.RebuildWallMappings();
  set.snap = 1;
  set.selectedPoint = 0;
  set.selectedWall = 0;
  // 3 view pixels short of the crossing at (-0.4, -0.3), which is view (40, 320).
  Drag({Vec2{-0.4f, -0.2f}, canvas.ViewToNormalized(Vec2{43.0f, 300.0f}), canvas.ViewToNormalized(Vec2{44.0f, 317.0f})});
  EXPECT_NEAR(wall->endB.x, -0.4f, 1e-4);
  EXPECT_NEAR(wall->endB.y, -0.3f, 1e-4);
  // Without snapping the end keeps to the projected pointer.
  set.snap = 0;
  // Starts where the snapped drag left the end. The pointer at view (44, 317) projects onto the
  // edge at (40, 317), and with snapping off it stays there although the crossing is only 3 pixels
  // away.
  Drag({Vec2{-0.4f, -0.3f}, canvas.ViewToNormalized(Vec2{44.0f, 317.0f})});
  EXPECT_NEAR(wall->endB.y, canvas.ViewToNormalized(Vec2{40.0f, 317.0f}).y, 1e-4);
}

TEST_F(PerspectiveEditingTest, TheDepthHandleSetsTheCutByTheCentreLinesPoint) {
  // A vertical edge left of the vanishing point at the centre.
  auto* wall = OneWall(Vec2{-0.4f, 0.2f}, Vec2{-0.4f, -0.2f});
  set.selectedPoint = 0;
  set.selectedWall = 0;
  const Vec2 v = View(set.points.data[0]->location);
  // Forward takes depth first and the position along the edge second, and returns view pixels.
  // Depth 0 is the edge itself, so this is its middle, (40, 200).
  const Vec2 m = wall->Forward(0.0f, 0.5f);
  const Vec2 half{(m.x + v.x) * 0.5f, (m.y + v.y) * 0.5f};
  // Press on the handle, beside the middle of the edge towards the point.
  const PerspectiveHit onHandle = set.HitTest(Vec2{m.x + 3.0f, m.y});
  ASSERT_EQ(onHandle.kind, kPerspectiveHitDepthHandle);
  ASSERT_EQ(set.OnCapturedMouse(0, Vec2{m.x + 3.0f, m.y}), 2);
  ASSERT_EQ(set.OnCapturedMouse(1, half), 2);
  // The cut is the fraction of the way from the edge's middle to the vanishing point: the pointer
  // at x 120 lies 80 of the 160 pixels between 40 and 200. The value -1 stands for no cut.
  EXPECT_NEAR(wall->cut, 0.5f, 1e-3);
  // Behind the edge, and as far as the vanishing point: uncut.
  ASSERT_EQ(set.OnCapturedMouse(1, Vec2{m.x - 20.0f, m.y}), 2);
  EXPECT_EQ(wall->cut, -1.0f);
  ASSERT_EQ(set.OnCapturedMouse(1, Vec2{v.x + 1.0f, v.y}), 2);
  EXPECT_EQ(wall->cut, -1.0f);
  ASSERT_EQ(set.OnCapturedMouse(2, Vec2{v.x + 1.0f, v.y}), 2);
}

TEST_F(PerspectiveEditingTest, EscapeRestoresTheSetAsAtThePressAndRecordsNothing) {
  ASSERT_EQ(set.SetupDefault(1), kResultSuccess);
  set.RebuildWallMappings();
  // The whole set is serialised before the press, so the later comparison covers everything Write
  // stores and not just the moved point.
  vCMemFile before;
  ASSERT_EQ(set.Write(&before), kResultSuccess);
  const Vec2 start = set.points.data[0]->location;
  ASSERT_EQ(set.OnCapturedMouse(0, View(start)), 2);
  ASSERT_EQ(set.hover.kind, kPerspectiveHitVanishingPoint);
  ASSERT_EQ(set.OnCapturedMouse(1, View(Vec2{start.x + 0.1f, start.y + 0.2f})), 2);
  EXPECT_NEAR(set.points.data[0]->location.x, start.x + 0.1f, 1e-4);
  EXPECT_NEAR(set.points.data[0]->location.y, start.y, 1e-4) << "a vanishing point keeps its height";
  ASSERT_EQ(set.HandleMessage(kMessagePerspectiveEscape, nullptr, 0, 0, 1), kResultSuccess);
  // The release after Escape is still taken by the set, but it must neither reapply the move nor
  // add a record.
  ASSERT_EQ(set.OnCapturedMouse(2, View(Vec2{start.x + 0.1f, start.y})), 2);
  vCMemFile after;
  ASSERT_EQ(set.Write(&after), kResultSuccess);
  // Equal lengths are asserted first so that memcmp cannot read past the shorter block.
  ASSERT_EQ(before.GetLength(), after.GetLength());
  EXPECT_EQ(std::memcmp(before.OwnedBlockData(), after.OwnedBlockData(), static_cast<size_t>(before.GetLength())), 0);
  EXPECT_TRUE(services.undo.records.empty());
}

TEST_F(PerspectiveEditingTest, AClickThatOnlySelectsAWallKeepsTheOpacityAndRecordsNothing) {
  OneWall(Vec2{-0.4f, 0.2f}, Vec2{-0.4f, -0.2f});
  set.opacity = 0.6f;
  // Clears the selection, so the indices checked after the click must come from the click itself.
  set.selectedPoint = -1;
  const Vec2 inside = set.points.data[0]->walls.data[0]->Forward(0.5f, 0.3f);
  // The inside of a wall is not a hit kind of its own: the hit test reports none, yet the press
  // below is taken and selects the wall.
  ASSERT_EQ(set.HitTest(inside).kind, kPerspectiveHitNone);
  ASSERT_EQ(set.OnCapturedMouse(0, inside), 2);
  EXPECT_EQ(set.opacity, 1.0f) << "full strength while the button is down";
  ASSERT_EQ(set.OnCapturedMouse(2, inside), 2);
  EXPECT_EQ(set.selectedPoint, 0);
  EXPECT_EQ(set.selectedWall, 0);
  EXPECT_FLOAT_EQ(set.opacity, 0.6f);
  EXPECT_TRUE(services.undo.records.empty());
  // Off every wall in edit mode the press goes on to the canvas.
  EXPECT_EQ(set.OnCapturedMouse(0, View(Vec2{0.45f, 0.0f})), kResultSuccess);
}

TEST_F(PerspectiveEditingTest, TheHorizonMovesOnlyUpAndDownTakingTheVanishingPoints) {
  ASSERT_EQ(set.SetupDefault(3), kResultSuccess);  // two points on the horizon, no walls
  set.RebuildWallMappings();
  const Vec2 a = set.horizonA;
  const float x0 = set.points.data[0]->location.x;
  const Vec2 on{0.3f * a.x + 0.2f, a.y};
  ASSERT_EQ(set.HitTest(View(on)).kind, kPerspectiveHitHorizon);
  Drag({on, Vec2{on.x + 0.2f, on.y}});
  EXPECT_NEAR(set.horizonA.y, a.y, 1e-4) << "sideways leaves it";
  // Can start from the same point because the sideways drag left the horizon in place. Of the move
  // (0.1, -0.1) only the -0.1 counts, and the vanishing point follows in y while its x holds.
  Drag({on, Vec2{on.x + 0.1f, on.y - 0.1f}});
  EXPECT_NEAR(set.horizonA.y, a.y - 0.1f, 1e-4);
  EXPECT_NEAR(set.horizonA.x, a.x, 1e-4);
  EXPECT_NEAR(set.points.data[0]->location.y, a.y - 0.1f, 1e-3);
  EXPECT_NEAR(set.points.data[0]->location.x, x0, 1e-4);
}

TEST_F(PerspectiveEditingTest, WithCtrlAPressDeletesTheWallOrOnlyTheLineUnderIt) {
  auto* wall = OneWall(Vec2{-0.4f, 0.2f}, Vec2{-0.4f, -0.2f});
  ASSERT_EQ(wall->longLines.Add(0.5f), kResultSuccess);
  ASSERT_EQ(wall->depthLines.Add(1.0f), kResultSuccess);
  set.RebuildWallMappings();
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, true);
  // A point on the long line, away from the edge.
  const Vec2 onLong = wall->Forward(0.5f, 0.5f);
  ASSERT_EQ(set.HitTest(onLong).kind, kPerspectiveHitLongLine);
  ASSERT_EQ(set.OnCapturedMouse(0, onLong), 2);
  ASSERT_EQ(set.OnCapturedMouse(2, onLong), 2);
  EXPECT_EQ(wall->longLines.count, 0);
  ASSERT_EQ(set.points.data[0]->walls.count, 1);
  const Vec2 onEdge = View(Vec2{-0.4f, 0.05f});
  ASSERT_EQ(set.OnCapturedMouse(0, onEdge), 2);
  ASSERT_EQ(set.OnCapturedMouse(2, onEdge), 2);
  EXPECT_EQ(set.points.data[0]->walls.count, 0);
  EXPECT_EQ(set.selectedWall, -1);
  EXPECT_EQ(services.undo.records.size(), 2u);
}

TEST_F(PerspectiveEditingTest, ADepthLineStaysBetweenTheEdgeAndDepthFifty) {
  auto* wall = OneWall(Vec2{-0.4f, 0.2f}, Vec2{-0.4f, -0.2f});
  ASSERT_EQ(wall->depthLines.Add(1.0f), kResultSuccess);
  set.RebuildWallMappings();
  const Vec2 on = wall->Forward(1.0f, 0.5f);
  ASSERT_EQ(set.HitTest(on).kind, kPerspectiveHitDepthLine);
  ASSERT_EQ(set.OnCapturedMouse(0, on), 2);
  ASSERT_EQ(set.OnCapturedMouse(1, wall->Forward(-1.0f, 0.5f)), 2);
  EXPECT_EQ(wall->depthLines.data[0], 0.0f) << "in front of the edge";
  ASSERT_EQ(set.OnCapturedMouse(1, wall->Forward(80.0f, 0.5f)), 2);
  EXPECT_EQ(wall->depthLines.data[0], 50.0f);
  ASSERT_EQ(set.OnCapturedMouse(2, wall->Forward(80.0f, 0.5f)), 2);
}

TEST_F(PerspectiveEditingTest, PagingThroughTheWallsWrapsAroundTheVanishingPoints) {
  ASSERT_EQ(set.SetupDefault(1), kResultSuccess);  // two vanishing points with walls
  set.RebuildWallMappings();
  const int32_t last = set.points.count - 1;
  ASSERT_GE(last, 1);
  ASSERT_GT(set.points.data[last]->walls.count, 0);
  ASSERT_GT(set.points.data[0]->walls.count, 0);
  set.selectedPoint = -1;
  EXPECT_EQ(set.SelectNextWall(0, nullptr), 1);
  EXPECT_EQ(set.selectedPoint, 0);
  EXPECT_EQ(set.selectedWall, 0);
  // Previous from the first wall of the first point: the last wall of the last.
  EXPECT_EQ(set.SelectNextWall(1, nullptr), 1);
  EXPECT_EQ(set.selectedPoint, last);
  EXPECT_EQ(set.selectedWall, set.points.data[last]->walls.count - 1);
  // And Page Down from there comes back to wall 0 of the first.
  EXPECT_EQ(set.OnKeyDown(-249), 1);
  EXPECT_EQ(set.selectedPoint, 0);
  EXPECT_EQ(set.selectedWall, 0);
  set.visible = 0;
  EXPECT_EQ(set.SelectNextWall(0, nullptr), 0);
}

TEST_F(PerspectiveEditingTest, TheCursorNamesWhatAPressWouldDo) {
  auto* wall = OneWall(Vec2{-0.4f, 0.2f}, Vec2{-0.4f, -0.2f});
  (void)wall;
  struct Case {
    int32_t kind;
    bool deleting;
    int32_t cursor;
  };
  const Case cases[] = {{kPerspectiveHitEdge, false, 35},          {kPerspectiveHitVanishingPoint, false, 31},
                        {kPerspectiveHitHorizon, false, 30},       {kPerspectiveHitNone, false, 34},
                        {kPerspectiveHitEdge, true, 43},           {kPerspectiveHitVanishingPoint, true, 34},
                        {kPerspectiveHitEndA, false, 30}};
  for (const Case& c : cases) {
    const PerspectiveHit hit{c.kind, 0, 0, -1};
    EXPECT_EQ(set.CursorFor(hit, c.deleting, false), c.cursor) << c.kind << " " << c.deleting;
  }
}

}  // namespace
