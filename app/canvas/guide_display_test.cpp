/*
 * Exercises the guides' geometry, drawing, cursor choice and dragging on a small canvas without a
 * real window. The fixture joins a fake view, a service object that notes undo steps and script
 * events, and a guide manager, while a manual clock decides what counts as a double click. Drags
 * are fed to TrackGuideDrag as press, moves and release, and the tests then compare positions,
 * recorded events and undo counts. Canvas points map to view points by adding (50, 20), which
 * explains most of the expected numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/canvas/undo_snapshots_test_support.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"

namespace {

struct DisplayUndo final : AcceptingUndoSnapshots {
  ResultCode RecordGuideSet(int32_t, const vCMemFile& earlier) override {
    // GetLength cannot be called on a const file, so the const is cast away; the snapshot's
    // contents are not changed.
    vCMemFile& copy = const_cast<vCMemFile&>(earlier);
    records.push_back(copy.GetLength());
    return kResultSuccess;
  }
  // One entry for each recorded undo step; the tests use only how many there are.
  std::vector<int64_t> records;
};

struct DisplayServices final : CCanvasDocumentServices {
  // Registers itself as the global services for its lifetime. As a fixture member declared before
  // the canvas and the guides, it is destroyed after them and stays reachable while they go.
  DisplayServices() { SetCanvasDocumentServices(this); }
  ~DisplayServices() { SetCanvasDocumentServices(nullptr); }
  CCanvasUndoSnapshots* GetFrontUndo() override { return &undo; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return &undo; }
  // 1 is the value the release takes as recording, so finished drags write the events the tests
  // check.
  int32_t GetScriptState(CCanvas*) override { return 1; }
  ResultCode WriteGuideEvent(CCanvas*, int32_t index, int32_t horizontal, int32_t position, int32_t kind,
                             int32_t) override {
    // Kept as kind, orientation, index and position: "1 V 0 200" is vertical guide 0 moved to 200.
    events.push_back(std::to_string(kind) + (horizontal != 0 ? " H " : " V ") + std::to_string(index) + " " +
                     std::to_string(position));
    return kResultSuccess;
  }
  CGuideManager* GetGuideManager(CCanvas*) override { return guides; }
  DisplayUndo undo;
  std::vector<std::string> events;
  CGuideManager* guides = nullptr;
};

// A canvas of 200 x 100 at zoom 1 whose top-left corner lies at (50, 20) of
// a view of 800 x 600; the guide area leaves out 5 pixels on the left and
// the top.
class GuideDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.width = 200;
    canvas.height = 100;
    canvas.zoom = 1.0f;
    canvas.viewRect = Rect{50, 20, 250, 120};
    canvas.viewWidget = &view;
    guides.SetCanvas(&canvas);
    guides.insets = Point{5, 5};
    services.guides = &guides;
    // SnapDistance is shared by all tests and one of them lowers it, so it is set anew each time.
    SnapDistance = 6;
    // No double click is left over from an earlier test.
    plat::ManualClock::Advance(10000);
  }
  // The view is a separate member that the canvas only points to, so the pointer is cleared before
  // the members are destroyed.
  void TearDown() override { canvas.viewWidget = nullptr; }

  // A drag out of a guide button at view points, released at the last one.
  ResultCode DragOut(int32_t source, const std::vector<Vec2>& points) {
    // The first point is the press and the others are moves, so a single point makes a click with
    // no move. An error ends the drag at once, and a failed press gets no release.
    const int32_t none[2] = {-1, -1};
    ResultCode code = guides.TrackGuideDrag(source, points.front(), 0, none);
    for (size_t i = 1; i < points.size() && code == kResultSuccess; ++i)
      code = guides.TrackGuideDrag(source, points[i], 1, none);
    if (code == kResultSuccess) code = guides.TrackGuideDrag(source, points.back(), 2, none);
    return code;
  }
  int32_t Count(int32_t orientation) const { return guides.ListOf(orientation).count; }
  std::vector<int32_t> Positions(int32_t orientation) const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < Count(orientation); ++i) out.push_back(guides.PositionAt(orientation, i));
    return out;
  }

  view_test::FakeViewWidget view;
  DisplayServices services;
  CCanvas canvas;
  CGuideManager guides;
};

TEST_F(GuideDisplayTest, AGuideLiesOnTheViewClippedToTheAreaWithItsLabelOnTheEdge) {
  ASSERT_EQ(guides.AddGuide(kGuideVertical, 100, 0), 0);
  ASSERT_EQ(guides.AddGuide(kGuideHorizontal, 30, 0), 0);
  // The guide at 5000 comes after the one at 100, hence index 1. On the view it would lie at 5050,
  // beyond the width of 800.
  ASSERT_EQ(guides.AddGuide(kGuideVertical, 5000, 0), 1);
  const CGuideManager::CGuide& v = *guides.vertical.data[0];
  // 50 + 100: the canvas's left edge on the view plus the guide's position, at zoom 1.
  EXPECT_FLOAT_EQ(v.viewLine[0], 150.0f);
  EXPECT_FLOAT_EQ(v.viewLine[2], 150.0f);
  EXPECT_FLOAT_EQ(std::min(v.viewLine[1], v.viewLine[3]), 5.0f) << "clipped to the area's top";
  EXPECT_FLOAT_EQ(std::max(v.viewLine[1], v.viewLine[3]), 599.0f) << "and to its last row";
  // The label is centred on the line and pushed up to 2 pixels above the
  // area's top.
  ASSERT_NE(v.label, nullptr);
  EXPECT_EQ(v.labelRect.left, 150 - v.label->GetWidth() / 2);
  EXPECT_EQ(v.labelRect.top, 3);
  EXPECT_EQ(v.labelRect.Height(), v.label->GetHeight());
  const CGuideManager::CGuide& h = *guides.horizontal.data[0];
  EXPECT_FLOAT_EQ(h.viewLine[1], 50.0f);
  EXPECT_EQ(h.labelRect.left, 3) << "on the left edge, moved to 2 pixels left of it";
  // Beyond the view: no line, no label.
  const CGuideManager::CGuide& far = *guides.vertical.data[1];
  for (float value : far.viewLine) EXPECT_FLOAT_EQ(value, -10000.0f);
  // An off-view label is shifted by -10000 and keeps its size, so even its right edge is negative.
  EXPECT_LT(far.labelRect.right, 0);
}

// Cleared guides leave the view: their lines are marked for the redraw.
TEST_F(GuideDisplayTest, ClearingTheGuidesMarksTheirLinesForTheRedraw) {
  ASSERT_EQ(guides.AddGuide(kGuideVertical, 100, 0), 0);
  ASSERT_EQ(guides.AddGuide(kGuideHorizontal, 30, 0), 0);
  // Forgets the rectangles marked while the guides were added, so that only those from the
  // clearing are tested.
  view.rects.clear();
  int32_t unused = 0;
  const int64_t param = ParamFromPointer(&unused);
  (void)guides.HandleMessage(kMessageClearGuides, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(guides.HasGuides(), 0);
  const auto marked = [&](int32_t x, int32_t y) {
    for (const Rect& r : view.rects) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
  };
  // Both points lie well away from the labels, so only rectangles along the lines themselves can
  // cover them.
  EXPECT_TRUE(marked(150, 300)) << "the vertical guide's line";
  EXPECT_TRUE(marked(400, 50)) << "the horizontal guide's line";
}

TEST_F(GuideDisplayTest, DrawingPaintsTheGuideColourAtTheOpacityAndNothingAtZero) {
  ASSERT_GE(guides.AddGuide(kGuideVertical, 100, 0), 0);
  ASSERT_GE(guides.AddGuide(kGuideHorizontal, 60, 0), 0);
  guides.colour = 0xFF50A0FFu;
  struct Case {
    float opacity;
    CPixel expected;  // over mid grey 0xFF808080
  };
  // 0.75: alpha 191, t = 191: 0x80 + ((0x50 - 0x80)...) per channel.
  const Case cases[] = {{1.0f, 0xFF50A0FFu}, {0.0f, 0xFF808080u}, {0.75f, 0xFF5C98DFu}};
  for (const Case& c : cases) {
    guides.opacity = c.opacity;
    // A fresh image for each opacity, so lines from the case before cannot be mistaken for this
    // one's.
    CImage image(800, 600);
    ASSERT_EQ(image.HasPixels(), 1);
    // A dirty band well away from the labels' strips.
    const Rect dirty{100, 40, 300, 200};
    CImNav nav(&image, &dirty);
    nav.Fill(0xFF808080u);
    ASSERT_EQ(guides.Draw(dirty, &nav), kResultSuccess);
    // A navigator over the whole image, so rows and columns below are view coordinates: the guide
    // at 100 is column 150, and the one at 60 is row 80.
    CImNav all(&image);
    EXPECT_EQ(all.GetRow(100)[150], c.expected) << c.opacity;   // the vertical guide
    EXPECT_EQ(all.GetRow(80)[200], c.expected) << c.opacity;    // the horizontal one
    EXPECT_EQ(all.GetRow(81)[151], 0xFF808080u) << "beside the lines";
  }
}

TEST_F(GuideDisplayTest, TheCursorFollowsTheViewsRotationByEighths) {
  struct Case {
    int32_t orientation;
    float rotation;
    int32_t cursor;
  };
  // At -0.25 a horizontal guide gets (6 + 1) % 8 = 7, and at 0.5 a vertical one gets (4 + 3) % 8 =
  // 7, so both show the same cursor. The negative case covers the wrap below zero.
  const Case cases[] = {{kGuideHorizontal, 0.0f, 30}, {kGuideVertical, 0.0f, 31}, {kGuideHorizontal, 0.125f, 33},
                        {kGuideVertical, 0.125f, 32}, {kGuideHorizontal, -0.25f, 31}, {kGuideVertical, 0.5f, 31}};
  for (const Case& c : cases)
    EXPECT_EQ(GuideCursorFor(c.orientation, c.rotation), c.cursor) << c.orientation << " " << c.rotation;
}

TEST_F(GuideDisplayTest, APressWithoutAMoveAddsNothingAndASecondOneFramesThePaintedArea) {
  CProjectInfo project;
  project.width = 200;
  project.height = 100;
  ASSERT_EQ(canvas.SetUp(project), kResultSuccess);
  // Set again after canvas.SetUp, so that the view mapping is the one the fixture describes.
  canvas.zoom = 1.0f;
  canvas.viewRect = Rect{50, 20, 250, 120};
  canvas.viewWidget = &view;
  CLayerBase* layer = canvas.GetCurrentLayer();
  ASSERT_EQ(CLayerBase::IsPaintLayer(layer), 1);
  {
    const Rect painted{20, 10, 60, 40};
    CPaintCellNav nav(AsPaintLayer(layer)->GetCells(), &painted);
    const CPaintCell cell{0xFF102030u, 0, 0, 0};
    nav.FillCells(&cell);
  }
  Rect bounds;
  // The expected positions come from the layer's own bounds, the same source the first press uses
  // for its rectangle, and not from the painted rectangle written above.
  AsPaintLayer(layer)->cells.GetPaintedBounds(&bounds);

  const Vec2 pod{12.0f, 12.0f};
  // Within 4 pixels and 500 ms: a click.
  ASSERT_EQ(DragOut(kGuidePodBoth, {pod, Vec2{13.0f, 14.0f}}), kResultSuccess);
  EXPECT_EQ(Count(kGuideVertical) + Count(kGuideHorizontal), 0);
  EXPECT_TRUE(services.undo.records.empty());
  // The second press comes 200 ms after the first, inside the 500 ms limit, and frames the
  // rectangle the first press found.
  plat::ManualClock::Advance(200);
  ASSERT_EQ(DragOut(kGuidePodBoth, {pod}), kResultSuccess);
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{bounds.left, bounds.right}));
  EXPECT_EQ(Positions(kGuideHorizontal), (std::vector<int32_t>{bounds.top, bounds.bottom}));
  EXPECT_EQ(services.undo.records.size(), 1u);
  // A third press soon after is a click again, and a slow second press too.
  plat::ManualClock::Advance(100);
  ASSERT_EQ(DragOut(kGuidePodBoth, {pod}), kResultSuccess);
  // The release before this left the mark set, but 600 ms is past the limit, so the next press
  // starts over as a first one and the count stays at 4.
  plat::ManualClock::Advance(600);
  ASSERT_EQ(DragOut(kGuidePodBoth, {pod}), kResultSuccess);
  EXPECT_EQ(Count(kGuideVertical) + Count(kGuideHorizontal), 4);
  EXPECT_EQ(services.undo.records.size(), 1u);
}

TEST_F(GuideDisplayTest, BothGuidesFollowTheDragAndOnlyTheOneLetGoOffTheCanvasGoes) {
  // To canvas (120, 150): below the canvas, which is 100 high.
  ASSERT_EQ(DragOut(kGuidePodBoth, {Vec2{12.0f, 12.0f}, Vec2{100.0f, 60.0f}, Vec2{170.0f, 170.0f}}),
            kResultSuccess);
  ASSERT_EQ(Count(kGuideVertical), 1);
  EXPECT_EQ(Count(kGuideHorizontal), 0);
  // 170 - 50 = 120, which is 21 from the canvas centre and further still from both edges, so
  // nothing snaps.
  EXPECT_EQ(guides.PositionAt(kGuideVertical, 0), 120);
  // The horizontal guide was made and dropped within the same drag, so it leaves no event at all.
  EXPECT_EQ(services.events, (std::vector<std::string>{"0 V 0 120"})) << "recorded as added";
  EXPECT_EQ(services.undo.records.size(), 1u);
  EXPECT_EQ(guides.dragging, 0);
}

TEST_F(GuideDisplayTest, AGuideOnTheCanvasEdgeStaysAndOnePixelFurtherGoes) {
  ASSERT_EQ(guides.AddGuide(kGuideVertical, 50, 0), 0);
  // Vertical guide 0 is given and no horizontal one, so the drag moves it from its first move on
  // and makes no guide.
  const int32_t given[2] = {0, -1};
  // Snapping would pull 200 to the canvas's edge anyway: measure without it.
  SnapDistance = 1;
  const auto dragTo = [&](float viewX) {
    EXPECT_EQ(guides.TrackGuideDrag(kGuidePodVertical, Vec2{100.0f, 50.0f}, 0, given), kResultSuccess);
    EXPECT_EQ(guides.TrackGuideDrag(kGuidePodVertical, Vec2{viewX, 50.0f}, 1, given), kResultSuccess);
    EXPECT_EQ(guides.TrackGuideDrag(kGuidePodVertical, Vec2{viewX, 50.0f}, 2, given), kResultSuccess);
  };
  // 250 - 50 = 200, equal to the canvas width and so still allowed. The snap candidate 199 is
  // exactly 1 away, which the strict comparison with a tolerance of 1 rejects.
  dragTo(250.0f);
  ASSERT_EQ(Count(kGuideVertical), 1);
  EXPECT_EQ(guides.PositionAt(kGuideVertical, 0), 200);
  EXPECT_EQ(services.events.back(), "1 V 0 200");
  plat::ManualClock::Advance(1000);
  dragTo(251.0f);
  EXPECT_EQ(Count(kGuideVertical), 0);
  // The removal keeps the index from the press and the position where the guide was let go, 201.
  EXPECT_EQ(services.events.back(), "2 V 0 201");
  EXPECT_EQ(services.undo.records.size(), 2u);
}

TEST_F(GuideDisplayTest, ACancelledDragPutsEveryGuideBackAndRecordsNothing) {
  ASSERT_EQ(guides.AddGuide(kGuideHorizontal, 40, 0), 0);
  const int32_t none[2] = {-1, -1};
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodBoth, Vec2{12.0f, 12.0f}, 0, none), kResultSuccess);
  // This move is far enough to make one guide of each orientation, so there is something for the
  // cancel to take back.
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodBoth, Vec2{100.0f, 90.0f}, 1, none), kResultSuccess);
  ASSERT_EQ(Count(kGuideHorizontal), 2);
  // Escape over the canvas.
  ASSERT_EQ(guides.HandleMessage(kMessageEscapePressed, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(Count(kGuideVertical), 0);
  EXPECT_EQ(Count(kGuideHorizontal), 1);
  // The rest of the drag makes and moves nothing.
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodBoth, Vec2{120.0f, 95.0f}, 1, none), kResultSuccess);
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodBoth, Vec2{120.0f, 95.0f}, 2, none), kResultSuccess);
  EXPECT_EQ(Count(kGuideVertical) + Count(kGuideHorizontal), 1);
  EXPECT_EQ(guides.PositionAt(kGuideHorizontal, 0), 40);
  // The cancel set the moved flag back to 0, so the release records neither an undo step nor an
  // event.
  EXPECT_TRUE(services.undo.records.empty());
  EXPECT_TRUE(services.events.empty());
}

TEST_F(GuideDisplayTest, ADraggedGuideSnapsToTheEdgesAndCentreOfTheSnapRectangle) {
  const int32_t none[2] = {-1, -1};
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodVertical, Vec2{12.0f, 12.0f}, 0, none), kResultSuccess);
  // The canvas's centre is 99 (199 / 2 rounded down): 103 is within 6 of it.
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodVertical, Vec2{153.0f, 50.0f}, 1, none), kResultSuccess);
  // The candidates are 0, 199 and 99; only 99 lies within the tolerance of 6, at a distance of 4.
  // The same call both makes the guide and moves it.
  EXPECT_EQ(guides.PositionAt(kGuideVertical, 0), 99);
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodVertical, Vec2{130.0f, 50.0f}, 1, none), kResultSuccess);
  EXPECT_EQ(guides.PositionAt(kGuideVertical, 0), 80) << "nothing near";
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodVertical, Vec2{245.5f, 50.0f}, 1, none), kResultSuccess);
  // 245.5 - 50 = 195.5 is 3.5 from the last pixel, 199, so the guide snaps there.
  EXPECT_EQ(guides.PositionAt(kGuideVertical, 0), 199);
  ASSERT_EQ(guides.TrackGuideDrag(kGuidePodVertical, Vec2{245.5f, 50.0f}, 2, none), kResultSuccess);
  // Three moves and a release make a single undo step.
  EXPECT_EQ(services.undo.records.size(), 1u);
}

}  // namespace
