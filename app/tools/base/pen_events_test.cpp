// The tool base's pen events on the manual clock: which samples become
// stroke points, the pressure ramp, the corner test, the render budgets and
// Escape, the finish at pen up, stencil guidance, refusals and the script's
// stroke block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas_updater_test_support.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "platform/clock.h"
#include "platform/input_state.h"

namespace {

using dab_test::At;
using dab_test::Surface;

// A tool whose walk can be held, so that points wait, and whose segments can
// take time on the manual clock. It notes the kind and the pressure of each
// segment it is asked for.
class PenTool : public dab_test::QuadTool {
 public:
  struct Segment {
    char kind;  // 'B' begin, 'C' continue, 'E' end
    float pressure;
    float azimuth;
  };
  // While hold is set the walk reports no positions, so nothing is rendered and the points stay
  // queued in strokePath, where a test can count them.
  int32_t InterpolateStroke(CCanvas* c) override { return hold ? 0 : QuadTool::InterpolateStroke(c); }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override {
    // The note is taken before the base class draws, so a segment is logged whatever the base then
    // answers.
    Note('B');
    return QuadTool::StrokeBegin(target, rect);
  }
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override {
    Note('C');
    return QuadTool::StrokeContinue(target, rect);
  }
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override {
    Note('E');
    // A forced answer skips the base class, so the cap is logged but not drawn.
    if (endAnswer != kResultSuccess) return endAnswer;
    return QuadTool::StrokeEnd(target, rect);
  }
  int32_t IsBuildUp() override { return buildUp; }
  int32_t IsBuildUpOff() override { return buildUpOff; }
  int32_t Count(char kind) const {
    int32_t n = 0;
    for (const Segment& s : segments) n += s.kind == kind ? 1 : 0;
    return n;
  }

  // With hold off and msPerSegment at 0, the tool renders as QuadTool does and its segments take
  // no clock time; tests opt in to either.
  bool hold = false;
  uint32_t msPerSegment = 0;
  ResultCode endAnswer = kResultSuccess;
  int32_t buildUp = 0;
  int32_t buildUpOff = 0;
  std::vector<Segment> segments;

 private:
  void Note(char kind) {
    // The walk has already put the position being rendered into currentState, so this logs the
    // interpolated pressure and azimuth, not those of the raw sample.
    segments.push_back({kind, currentState.point.pressure, currentState.point.azimuth});
    // Rendering costs manual clock time here, which is how a test runs a render budget down
    // exactly.
    plat::ManualClock::Advance(msPerSegment);
  }
};

struct PenEvents : tool_test::ToolFixture {
  Surface surface{240, 120};
  PenTool tool;

  void SetUp() override {
    ToolFixture::SetUp();
    plat::ManualClock::Reset();
    plat::ManualClock::Advance(1000);
    // Key state outlives a test, so it is cleared both before and after; otherwise an Escape left
    // down by a test that ended early would stop the strokes of the next.
    plat::ResetInputStateForTesting();
    // Multithreading is a global switch, off for the length of the test and set back on in
    // TearDown.
    MultithreadingEnabled = 0;
    tool.SetPixelSize(6.0f);
  }
  void TearDown() override {
    plat::ResetInputStateForTesting();
    MultithreadingEnabled = 1;
    ToolFixture::TearDown();
  }
  // The sample is passed by value, and the tool may rewrite it. A test that wants to see the
  // rewritten position has to call the tool directly with its own sample.
  ResultCode Down(StrokeSample s) { return tool.PenDown(&surface.canvas, &surface.target, &s); }
  ResultCode Move(StrokeSample s, int32_t poll = 0) { return tool.PenMove(&surface.canvas, &surface.target, &s, poll); }
  ResultCode Up(StrokeSample s) { return tool.PenUp(&surface.canvas, &surface.target, &s); }
  // This counts the points still waiting, not the points of the whole stroke, since rendering
  // takes points off the path.
  int32_t Points() const { return tool.strokePath.count; }
};

TEST_F(PenEvents, APolledSampleIsTakenEighteenMillisecondsAfterTheLastOrAtOnceWhenATabletJumps) {
  tool.hold = true;
  ASSERT_EQ(kResultSuccess, Down(At(10, 10)));
  // Samples every 5 ms, 1.5 cells apart: every fourth is taken.
  std::vector<int32_t> taken;
  float x = 10.0f;
  // Sample 3 comes 15 ms and 4.5 cells after the pen went down, too early and too near. Sample 4
  // comes at 20 ms and is taken. The wait then restarts from the sample taken, which gives 8 and
  // 12.
  for (int32_t i = 1; i <= 12; ++i) {
    plat::ManualClock::Advance(5);
    x += 1.5f;
    // A skipped sample also answers success, so the change in the point count is the only sign
    // that it was taken.
    const int32_t before = Points();
    ASSERT_EQ(kResultSuccess, Move(At(x, 10), 1));
    if (Points() > before) taken.push_back(i);
  }
  EXPECT_EQ((std::vector<int32_t>{4, 8, 12}), taken);

  // A tablet that jumps 6 cells is taken at once.
  plat::ManualClock::Advance(5);
  const int32_t before = Points();
  ASSERT_EQ(kResultSuccess, Move(At(x + 6.0f, 10), 1));
  EXPECT_EQ(before + 1, Points());
  // Without polling (a symmetry copy, a script) every sample is taken.
  ASSERT_EQ(kResultSuccess, Move(At(x + 16.0f, 10), 0));
  EXPECT_EQ(before + 2, Points());

  // A mouse has no jumps: it waits its 18 ms however far it moves.
  PenTool mouseTool;
  mouseTool.hold = true;
  StrokeSample mouse = At(10, 50);
  // Zero pen data is what makes a sample a mouse sample.
  mouse.penData = 0;
  ASSERT_EQ(kResultSuccess, mouseTool.PenDown(&surface.canvas, &surface.target, &mouse));
  taken.clear();
  for (int32_t i = 1; i <= 8; ++i) {
    plat::ManualClock::Advance(5);
    // Steps of 20 cells are far beyond the 6 that sufficed for the tablet, yet the samples at 5,
    // 10 and 15 ms are still skipped.
    mouse = At(10.0f + 20.0f * i, 50);
    mouse.penData = 0;
    const int32_t count = mouseTool.strokePath.count;
    ASSERT_EQ(kResultSuccess, mouseTool.PenMove(&surface.canvas, &surface.target, &mouse, 1));
    if (mouseTool.strokePath.count > count) taken.push_back(i);
  }
  EXPECT_EQ((std::vector<int32_t>{4, 8}), taken);
}

TEST_F(PenEvents, APointMustMoveFurtherThanOneScreenPixel) {
  // The move is in canvas cells. The limit lies between 0.4 and 0.6 at zoom 4 and between 1.9 and
  // 2.1 at zoom 0.25, which fits one over the square root of the zoom (0.5 and 2), not one over
  // the zoom (0.25 and 4). At zoom 1 a move of exactly 1 is still refused, so the comparison is
  // strict. The last case shows that a tool that builds up takes a point even without movement.
  const struct {
    float zoom;
    float move;
    int32_t buildUp;
    int32_t added;
  } cases[] = {{4.0f, 0.4f, 0, 0}, {4.0f, 0.6f, 0, 1},  {0.25f, 1.9f, 0, 0}, {0.25f, 2.1f, 0, 1},
               {1.0f, 1.0f, 0, 0}, {1.0f, 1.05f, 0, 1}, {1.0f, 0.0f, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.move << " " << c.buildUp);
    PenTool fresh;
    fresh.hold = true;
    fresh.buildUp = c.buildUp;
    surface.canvas.zoom = c.zoom;
    StrokeSample s = At(50, 50);
    ASSERT_EQ(kResultSuccess, fresh.PenDown(&surface.canvas, &surface.target, &s));
    s = At(50.0f + c.move, 50);
    ASSERT_EQ(kResultSuccess, fresh.PenMove(&surface.canvas, &surface.target, &s, 0));
    // The 1 is the point that pen down itself queued.
    EXPECT_EQ(1 + c.added, fresh.strokePath.count);
  }
  surface.canvas.zoom = 1.0f;
}

TEST_F(PenEvents, AtMostFortyPointsWaitForTheRenderer) {
  tool.hold = true;
  ASSERT_EQ(kResultSuccess, Down(At(5, 60)));
  // Pen down queues the first point and moves 1 to 39 fill the path to 40, the last of them at 5 +
  // 3 * 39 = 122. Moves 40 to 60 still answer success, but add no point and leave lastPoint where
  // it was.
  for (int32_t i = 1; i <= 60; ++i) ASSERT_EQ(kResultSuccess, Move(At(5.0f + 3.0f * i, 60)));
  EXPECT_EQ(40, Points());
  EXPECT_FLOAT_EQ(5.0f + 3.0f * 39, tool.lastPoint.x) << "the later samples were dropped";
  // Once the renderer has taken some, new points come again.
  tool.hold = false;
  // This move finds the path full and serves to drain it; the next one shows that samples are
  // accepted again.
  ASSERT_EQ(kResultSuccess, Move(At(200, 60)));
  ASSERT_LT(Points(), 40);
  ASSERT_EQ(kResultSuccess, Move(At(210, 60)));
  EXPECT_FLOAT_EQ(210.0f, tool.lastPoint.x);
}

TEST_F(PenEvents, UntilTheFirstSegmentEveryPointHasTheHighestPressureSoFar) {
  ASSERT_EQ(kResultSuccess, Down(At(10, 60, 0.1f)));
  // The peak of 0.8 arrives while points are still waiting, so the first segment has to carry it
  // although the pen went down at 0.1. The run of 0.2 afterwards gives the walk enough length to
  // come down from the peak.
  const float pressures[] = {0.4f, 0.8f, 0.3f, 0.2f, 0.2f, 0.2f, 0.2f};
  float x = 10.0f;
  for (const float p : pressures) ASSERT_EQ(kResultSuccess, Move(At(x += 8.0f, 60, p)));
  ASSERT_GT(tool.segments.size(), 4u);
  EXPECT_EQ('B', tool.segments.front().kind);
  EXPECT_FLOAT_EQ(0.8f, tool.segments.front().pressure);
  EXPECT_LT(tool.segments.back().pressure, 0.5f) << "after the first segment the pressure follows the pen";
}

TEST_F(PenEvents, TheSegmentsTurnWithThePensAzimuth) {
  // With a tablet the canvas's pen state carries pen data, so the moves also
  // pass the (empty) stencil guidance.
  surface.canvas.penState.penData = 1;
  StrokeSample s = At(10, 60);
  ASSERT_EQ(kResultSuccess, Down(s));
  for (int32_t i = 1; i <= 20; ++i) {
    s = At(10.0f + 8.0f * i, 60);
    s.azimuth = 0.02f * static_cast<float>(i);
    ASSERT_EQ(kResultSuccess, Move(s));
  }
  ASSERT_GT(tool.segments.size(), 20u);
  // The last sample has azimuth 0.02 * 20 = 0.4. Positions are interpolated and the walk may trail
  // the pen, so the last segment may be a little below that but not above it.
  EXPECT_GT(tool.segments.back().azimuth, 0.3f) << "the walk's positions carry the pen's azimuth";
  EXPECT_LE(tool.segments.back().azimuth, 0.4f);
}

TEST_F(PenEvents, MouseSamplesAndSnappedOnesMoveHalfwayTowardTheLastPoint) {
  tool.hold = true;
  ASSERT_EQ(kResultSuccess, Down(At(10, 10)));
  StrokeSample mouse = At(30, 20);
  mouse.penData = 0;
  // Called directly, not through Move, so that the rewritten sample can be read back. Halfway from
  // (10, 10) to (30, 20) is (20, 15).
  ASSERT_EQ(kResultSuccess, tool.PenMove(&surface.canvas, &surface.target, &mouse, 0));
  EXPECT_FLOAT_EQ(20.0f, mouse.x) << "the sample is rewritten with the position used";
  EXPECT_FLOAT_EQ(15.0f, mouse.y);
  EXPECT_FLOAT_EQ(20.0f, tool.lastPoint.x);
  ASSERT_EQ(kResultSuccess, Move(At(40, 15)));
  EXPECT_FLOAT_EQ(40.0f, tool.lastPoint.x) << "a tablet sample is taken as it is";
  // Grid snapping brings the halving to tablet samples too: from 40 toward 60 the point lands at
  // 50.
  script.snapsToGrid = 1;
  ASSERT_EQ(kResultSuccess, Move(At(60, 15)));
  EXPECT_FLOAT_EQ(50.0f, tool.lastPoint.x) << "while the document snaps to its grid";
}

TEST_F(PenEvents, ATurnSharperThanARightAngleMarksTheNewestPointACorner) {
  // The first leg runs 10 cells to the right, from (10, 10) to (20, 10). A third point at (20, 20)
  // turns exactly 90 degrees and is no corner; (12, 14) makes the second leg (-8, 4), which points
  // back against the first, and is one.
  const struct {
    Vec2 third;
    int32_t corner;
  } cases[] = {{{30, 10}, 0}, {{20, 20}, 0}, {{12, 14}, 1}, {{10, 11}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.third.x << ", " << c.third.y);
    PenTool fresh;
    fresh.hold = true;
    StrokeSample s = At(10, 10);
    ASSERT_EQ(kResultSuccess, fresh.PenDown(&surface.canvas, &surface.target, &s));
    s = At(20, 10);
    ASSERT_EQ(kResultSuccess, fresh.PenMove(&surface.canvas, &surface.target, &s, 0));
    s = At(c.third.x, c.third.y);
    ASSERT_EQ(kResultSuccess, fresh.PenMove(&surface.canvas, &surface.target, &s, 0));
    ASSERT_EQ(3, fresh.strokePath.count);
    // The mark goes on the point that completes the turn, index 2, and not on the point where the
    // path bends.
    EXPECT_EQ(0, fresh.strokePath.data[1].corner);
    EXPECT_EQ(c.corner, fresh.strokePath.data[2].corner);
  }
}

TEST_F(PenEvents, AMoveRendersForThirtyMillisecondsSixtyWhileLaggingAndWithoutLimitOnAProxy) {
  tool.msPerSegment = 4;
  // Four points 50 cells apart: many positions to render, few points waiting.
  tool.hold = true;
  ASSERT_EQ(kResultSuccess, Down(At(10, 60)));
  for (const float x : {60.0f, 110.0f, 160.0f}) ASSERT_EQ(kResultSuccess, Move(At(x, 60)));
  tool.hold = false;
  // Half a cell is too short to add a point, so this move only renders what waits. At 4 ms a
  // segment, seven segments take 28 ms and the eighth reaches 32, past the 30 ms budget.
  ASSERT_EQ(kResultSuccess, Move(At(160.5f, 60)));
  EXPECT_EQ(8u, tool.segments.size()) << "the first segment past 30 ms is the last";

  // With more than 5 points waiting the renderer lags and has 60 ms.
  tool.hold = true;
  // Six further points are queued under hold, which puts the path over the limit of 5 whatever the
  // previous move left behind.
  for (int32_t i = 1; i <= 6; ++i) ASSERT_EQ(kResultSuccess, Move(At(160.0f + 10.0f * i, 60)));
  tool.hold = false;
  tool.segments.clear();
  ASSERT_EQ(kResultSuccess, Move(At(220.5f, 60)));
  // Fifteen segments take exactly 60 ms, which is not yet past the budget; the sixteenth ends at
  // 64 ms.
  EXPECT_EQ(16u, tool.segments.size());

  // A stroke on a proxy canvas renders everything at once.
  surface.canvas.modeWord = 1;
  tool.segments.clear();
  ASSERT_EQ(kResultSuccess, Move(At(221, 60)));
  // More than 40 segments take over 160 ms, well beyond both budgets.
  EXPECT_GT(tool.segments.size(), 40u);
}

TEST_F(PenEvents, EscapeStopsEachMoveAfterItsSegmentAndReleasingItGoesOn) {
  ASSERT_EQ(kResultSuccess, Down(At(10, 60)));
  // The key stays down over all the moves of the loop, so the stroke falls behind the pen without
  // being abandoned.
  plat::SetAsyncKeyDownForTesting(0x1B, true);
  std::vector<size_t> perMove;
  for (float x = 20.0f; x <= 100.0f; x += 10.0f) {
    const size_t before = tool.segments.size();
    ASSERT_EQ(kResultSuccess, Move(At(x, 60))) << "a stopped move answers 0";
    perMove.push_back(tool.segments.size() - before);
  }
  // Escape is looked at after a segment is rendered, not before, so a stopped move can still make
  // one segment of progress.
  for (size_t n : perMove) EXPECT_LE(n, 1u);
  EXPECT_GT(tool.segments.size(), 3u) << "each move still renders";
  StrokeSample s = At(110, 60);
  // StrokeHelper reports the cancellation itself, while PenMove turns the same stop into success
  // so that the stroke can go on.
  EXPECT_EQ(kResultCancelled, tool.StrokeHelper(&surface.canvas, &surface.target, &s, 1));
  plat::SetAsyncKeyDownForTesting(0x1B, false);
  const size_t before = tool.segments.size();
  ASSERT_EQ(kResultSuccess, Move(At(120, 60)));
  // The backlog left by the stopped moves is caught up as soon as the key is released, hence
  // several segments from one move.
  EXPECT_GT(tool.segments.size() - before, 3u);
}

TEST_F(PenEvents, ATapIsOneDabAtTheHighestPressureAndAStrokeEndsWithItsCap) {
  tool.buildUpOff = 1;
  ASSERT_EQ(kResultSuccess, Down(At(50, 50, 0.3f)));
  // The pen never left its place, so there is no path to walk: pen up draws the end segment alone,
  // at the higher of the two pressures, 0.3 and 0.6.
  ASSERT_EQ(kResultSuccess, Up(At(50, 50, 0.6f)));
  ASSERT_EQ(1u, tool.segments.size());
  EXPECT_EQ('E', tool.segments[0].kind);
  EXPECT_FLOAT_EQ(0.6f, tool.segments[0].pressure);
  EXPECT_EQ(1, surface.CellAt(50, 50).height) << "the single dab";
  EXPECT_EQ(1, tool.GetStrokeCount());
  // Pen up leaves no points behind, so the next stroke on the same tool starts with an empty path.
  EXPECT_EQ(0, tool.strokePath.count);

  // A stroke: begin, continues, and the end cap last.
  tool.segments.clear();
  ASSERT_EQ(kResultSuccess, Down(At(20, 80)));
  for (float x = 30.0f; x <= 120.0f; x += 10.0f) ASSERT_EQ(kResultSuccess, Move(At(x, 80)));
  ASSERT_EQ(kResultSuccess, Up(At(120, 80)));
  EXPECT_EQ(1, tool.Count('B'));
  EXPECT_EQ(1, tool.Count('E'));
  EXPECT_EQ('E', tool.segments.back().kind);
  EXPECT_GT(surface.CellAt(118, 80).height, 0) << "the stroke reaches its last point";
  EXPECT_EQ(2, tool.GetStrokeCount());
}

TEST_F(PenEvents, PenUpClearsTheCanvasAndTheMarkEvenWhenRenderingFails) {
  ASSERT_EQ(kResultSuccess, Down(At(20, 20)));
  EXPECT_EQ(1, tool.inStroke);
  EXPECT_EQ(&surface.canvas, tool.canvas);
  // A tap goes straight to the end segment, so this failure is met inside pen up. The answer must
  // reach the caller, but the stroke mark and the canvas pointer still have to be cleared, or the
  // tool would go on pointing at a canvas it no longer works on.
  tool.endAnswer = kResultOutOfMemory;
  EXPECT_EQ(kResultOutOfMemory, Up(At(20, 20)));
  EXPECT_EQ(0, tool.inStroke);
  EXPECT_EQ(nullptr, tool.canvas);
  EXPECT_EQ(0, tool.GetStrokeCount()) << "the stroke was not closed";
}

TEST_F(PenEvents, ALockedOrHiddenLayerRefusesTheStrokeWithTheNotice) {
  // The notice is set to answer busy, and that is the answer expected back from all three entry
  // points.
  ui.answer = kResultBusy;
  for (const int32_t hidden : {0, 1}) {
    SCOPED_TRACE(hidden);
    // One cause at a time: first a locked layer that is visible, then a hidden layer that is not
    // locked.
    surface.layer->lockAll = hidden == 0 ? 1 : 0;
    surface.layer->effectiveVisible = hidden != 0 ? 0 : 1;
    ui.log.clear();
    StrokeSample s = At(20, 20);
    EXPECT_EQ(kResultBusy, tool.PenDown(&surface.canvas, &surface.target, &s));
    EXPECT_EQ(kResultBusy, tool.StrokeHelper(&surface.canvas, &surface.target, &s, 1));
    EXPECT_EQ(kResultBusy, tool.AddPathPoint(&surface.canvas, &surface.target, &s));
    // Each of the three calls raises its own notice, and none may leave a mark, a canvas or a
    // point behind.
    EXPECT_EQ(3u, ui.Of(kMessageLayerLocked).size());
    EXPECT_EQ(0, tool.inStroke);
    EXPECT_EQ(nullptr, tool.canvas);
    EXPECT_EQ(0, tool.strokePath.count);
  }
}

TEST_F(PenEvents, ARecordingScriptGetsTheStrokeOnceFromTheToolItself) {
  // State 1 is a script that records; state 3, further down, is one that plays.
  script.state = 1;
  tool.random.Seed(11, 22);
  ASSERT_EQ(kResultSuccess, Down(At(10, 30)));
  for (float x = 20.0f; x <= 50.0f; x += 10.0f) ASSERT_EQ(kResultSuccess, Move(At(x, 30)));
  ASSERT_EQ(kResultSuccess, Move(At(50.2f, 30))) << "too close: no point, no line";
  ASSERT_EQ(kResultSuccess, Up(At(55, 30)));
  // One start, a point for each of 20, 30, 40 and 50, and the end. The pen-down sample is carried
  // by the start and gets no point entry of its own.
  EXPECT_EQ("SPPPPE", script.Kinds());
  ASSERT_EQ(1u, script.starts.size());
  EXPECT_EQ(3, script.starts[0].lookAhead);
  EXPECT_EQ(11u, script.starts[0].randomFirst) << "the generator as it stood before the stroke";
  EXPECT_EQ(22u, script.starts[0].randomSecond);
  EXPECT_FLOAT_EQ(20.0f, script.recorded[1].point.x);
  EXPECT_FLOAT_EQ(55.0f, script.recorded.back().point.x) << "the pen-up sample closes the block";
  for (const auto& r : script.recorded) EXPECT_EQ(&tool, r.tool);

  // Nothing from a symmetry copy, from a proxy canvas, or while playing.
  const auto strokeOf = [&](PenTool& t) {
    script.recorded.clear();
    StrokeSample s = At(10, 60);
    EXPECT_EQ(kResultSuccess, t.PenDown(&surface.canvas, &surface.target, &s));
    for (float x = 20.0f; x <= 50.0f; x += 10.0f) {
      s = At(x, 60);
      EXPECT_EQ(kResultSuccess, t.PenMove(&surface.canvas, &surface.target, &s, 0));
    }
    EXPECT_EQ(kResultSuccess, t.PenUp(&surface.canvas, &surface.target, &s));
    return script.Kinds();
  };
  PenTool copy;
  copy.symmetryIndex = 1;
  SymmetryCopyCount = 2;
  EXPECT_EQ("", strokeOf(copy));
  // The copy count is global, so it goes back to 1 before the next stroke; that way the proxy
  // canvas is the one thing that can keep that stroke out of the script.
  SymmetryCopyCount = 1;
  surface.canvas.modeWord = 1;
  EXPECT_EQ("", strokeOf(tool));
  surface.canvas.modeWord = 0;
  script.state = 3;
  EXPECT_EQ("", strokeOf(tool));
}

TEST_F(PenEvents, AStencilLeadsAMoveAlongItsEdgeAsMovesOfTheirOwn) {
  updater_test::ViewFixture view{240, 64};
  CCanvas& canvas = view.canvas;
  CanvasOpContext context;
  ASSERT_EQ(kResultSuccess, context.Build(&canvas, AsPaintLayer(canvas.GetCurrentLayer())));
  canvas.penState.penData = 1;
  script.state = 1;
  // The stencil answers one move with three positions. The first two are replayed as moves of
  // their own, and the last replaces the position of the move itself, which therefore ends at (25,
  // 16) and not at (30, 10).
  script.stencil = {Vec2{15, 12}, Vec2{20, 14}, Vec2{25, 16}};
  tool.hold = true;
  StrokeSample s = At(10, 10, 1.0f);
  ASSERT_EQ(kResultSuccess, tool.PenDown(&canvas, &context.record, &s));
  EXPECT_EQ(1, script.guidesBegun);
  s = At(30, 10, 0.4f);
  s.azimuth = 0.3f;
  s.rotation = 0.2f;
  ASSERT_EQ(kResultSuccess, tool.PenMove(&canvas, &context.record, &s, 0));
  EXPECT_EQ((std::vector<int32_t>{0}), script.stencilIndexes) << "the replayed points are not guided again";
  // The pen-down point plus the three stencil positions; hold keeps them all on the path to be
  // read.
  ASSERT_EQ(4, tool.strokePath.count);
  for (int32_t k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(script.stencil[k - 1].x, tool.strokePath.data[k].x);
    EXPECT_FLOAT_EQ(script.stencil[k - 1].y, tool.strokePath.data[k].y);
    EXPECT_FLOAT_EQ(0.3f, tool.strokePath.data[k].azimuth) << "the pen's own, not the last point's";
    EXPECT_FLOAT_EQ(0.2f, tool.strokePath.data[k].rotation);
  }
  EXPECT_EQ("SP", script.Kinds()) << "only the move's own point is recorded";
  EXPECT_FLOAT_EQ(25.0f, script.recorded[1].point.x);
  EXPECT_EQ(3, tool.moveCount) << "two replayed moves and the move itself";

  // A stencil that fails ends the move with its answer.
  script.stencilAnswer = kResultBadParameter;
  s = At(40, 10);
  EXPECT_EQ(kResultBadParameter, tool.PenMove(&canvas, &context.record, &s, 0));
  // The guidance mark must be down again after a failure too, or later moves would pass for
  // replayed ones and go unguided.
  EXPECT_EQ(0, tool.guided);
  script.stencilAnswer = kResultSuccess;
  // The walk is released so that pen up can render the waiting points; the failed move does not
  // keep the stroke from finishing.
  tool.hold = false;
  s = At(40, 10);
  EXPECT_EQ(kResultSuccess, tool.PenUp(&canvas, &context.record, &s));
}

TEST_F(PenEvents, HoverTurnsTheDirectionOnceThePenMovesAPixel) {
  StrokeSample s = At(50, 50);
  ASSERT_EQ(kResultSuccess, tool.ProcessSample(&surface.canvas, &s));
  // The direction is set by hand to give the turn below a known starting value.
  tool.currentState.direction = Vec2{0, 1};
  s = At(50.5f, 50);
  ASSERT_EQ(kResultSuccess, tool.ProcessSample(&surface.canvas, &s));
  EXPECT_FLOAT_EQ(1.0f, tool.currentState.direction.y) << "half a pixel: no turn";
  // The distance counts from 50.5, not 50: the half-pixel sample left the direction alone but
  // still became the last position.
  s = At(60.5f, 50);
  ASSERT_EQ(kResultSuccess, tool.ProcessSample(&surface.canvas, &s));
  // Ten cells to the right against the old direction weighted 8.
  const float length = std::sqrt(10.0f * 10.0f + 8.0f * 8.0f);
  // The new direction is (10, 0) + 8 * (0, 1) = (10, 8), divided by its length of about 12.81, so
  // roughly (0.78, 0.62). The weight on the old direction keeps short moves from swinging it
  // abruptly.
  EXPECT_NEAR(10.0f / length, tool.currentState.direction.x, 1e-6f);
  EXPECT_NEAR(8.0f / length, tool.currentState.direction.y, 1e-6f);
  // The normal is the direction turned by a quarter, so its x is the negated y of the direction
  // and has to be updated along with it.
  EXPECT_NEAR(-8.0f / length, tool.currentState.normal.x, 1e-6f);
  EXPECT_FLOAT_EQ(60.5f, tool.currentState.point.x);
}

}  // namespace
