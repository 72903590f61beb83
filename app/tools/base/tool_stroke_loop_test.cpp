// Tools on the canvas's own pen loop: the loop drives a tool of the tool base
// as it drives any tool, with the samples of the mouse and of a pen; the
// tool polls the pen again while it renders.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas_stroke_test_support.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/airbrush/airbrush.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "app/tools/transform/transform_tools.h"
#include "framework/core/job_group.h"

namespace {

using canvas_stroke_test::StrokeFixture;

// The application's answer: a tool token is the tool itself.
class ToolTokens : public canvas_stroke_test::LoggingServices {
 public:
  using LoggingServices::LoggingServices;
  CCanvasTool* GetCanvasTool(CToolBase* token) override { return token; }
};

// Notes the canvas and the stroke count each pen event sees.
class SeeingTool : public tool_test::TestTool {
 public:
  ResultCode PenDown(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) override {
    downCount = strokeCount;
    downTarget = *target;
    return TestTool::PenDown(c, target, sample);
  }
  ResultCode PenMove(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample, int32_t poll) override {
    seen.push_back(c);
    polls.push_back(poll);
    return TestTool::PenMove(c, target, sample, poll);
  }
  int32_t downCount = -1;
  CanvasOpRecord downTarget;
  std::vector<CCanvas*> seen;
  std::vector<int32_t> polls;
};

// A tool whose segments take 6 ms of the manual clock, as a large brush's do.
class SlowTool : public dab_test::QuadTool {
 public:
  explicit SlowTool(int32_t id) { toolId = id; }
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override {
    plat::ManualClock::Advance(6);
    return QuadTool::StrokeContinue(target, rect);
  }
};

// Counts the loop's pen moves. A loop that spun would never see the manual
// clock move on: past a guard count the clock jumps past the release, so the
// test fails instead of hanging.
template <typename Tool>
class CountedMoves : public Tool {
 public:
  ResultCode PenMove(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample, int32_t poll) override {
    if (++moves == kSpinGuard) plat::ManualClock::Advance(100000);
    return Tool::PenMove(c, target, sample, poll);
  }
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override {
    segmentTimes.push_back(plat::MillisecondClock());
    return Tool::StrokeContinue(target, rect);
  }
  static constexpr int32_t kSpinGuard = 5000;
  int32_t moves = 0;
  std::vector<uint32_t> segmentTimes;
};

struct ToolsOnTheStrokeLoop : StrokeFixture {
  ToolTokens tokens{&log};
  tool_test::ScriptServices script;
  void SetUp() override {
    StrokeFixture::SetUp();
    SetCanvasDocumentServices(&tokens);
    SetToolDocumentServices(&script);
    MultithreadingEnabled = 0;
  }
  void TearDown() override {
    SetToolDocumentServices(nullptr);
    MultithreadingEnabled = 1;
    StrokeFixture::TearDown();
  }
  // Cells with paint, and with paint that has body, along row y.
  std::pair<int32_t, int32_t> PaintedAlong(int32_t y, int32_t x0, int32_t x1) {
    CLayer* layer = AsPaintLayer(canvas.GetCurrentLayer());
    int32_t painted = 0;
    int32_t raised = 0;
    for (int32_t x = x0; x < x1; ++x) {
      CPaintCellMap::CPaintCellTile* tile =
          layer->GetCells()->GetTile(TileIndexOf(x, y, layer->GetCells()->GetTileColumns()), 1);
      if (tile == nullptr) continue;
      const CPaintCell cell = tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)];
      painted += (cell.colour >> 24) != 0 ? 1 : 0;
      raised += cell.height > 0 ? 1 : 0;
    }
    return {painted, raised};
  }
  std::vector<uint32_t> Colours(CLayer* layer) {
    std::vector<uint32_t> colours;
    CPaintCellNav nav(layer->GetCells());
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      nav.BeginRow(y);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const CPaintCell* cell = nav.Next();
        colours.push_back(cell != nullptr ? cell->colour : 0);
      }
    }
    return colours;
  }
};

TEST_F(ToolsOnTheStrokeLoop, ADragDrivesTheToolFromPenDownToPenUp) {
  SeeingTool pencil;
  pencil.SetStrokeCount(6);
  canvas.currentTool = &pencil;
  const uint32_t t0 = plat::MillisecondClock();
  host.cursor = [t0](uint32_t t) { return Point{10 + static_cast<int32_t>((t - t0) / 10) * 5, 20}; };
  ASSERT_EQ(kResultSuccess, Press(35));
  EXPECT_EQ(0, pencil.downCount) << "the loop starts every pencil stroke from count 0";
  EXPECT_EQ(AsPaintLayer(canvas.GetCurrentLayer()), pencil.downTarget.layer);
  ASSERT_EQ(4u, pencil.seen.size());
  for (size_t i = 0; i < pencil.seen.size(); ++i) {
    EXPECT_EQ(&canvas, pencil.seen[i]);
    EXPECT_EQ(1, pencil.polls[i]);
  }
  EXPECT_EQ(4, pencil.moveCount);
  EXPECT_EQ(1, pencil.GetStrokeCount()) << "the stroke counted at pen up";
  EXPECT_EQ(0, pencil.inStroke);
  EXPECT_EQ(nullptr, pencil.canvas);
}

TEST_F(ToolsOnTheStrokeLoop, AStrokeWithATransformToolChangesNoCell) {
  CLayer* layer = AsPaintLayer(canvas.GetCurrentLayer());
  ASSERT_NE(nullptr, layer);
  {
    const Rect square{4, 4, 40, 30};
    CPaintCellNav nav(layer->GetCells(), &square);
    CPaintCell cell{};
    cell.colour = 0xFF336699;
    nav.FillCells(&cell);
  }
  const std::vector<uint32_t> before = Colours(layer);
  ASSERT_EQ(0xFF336699u, before[10 * 400 + 5]);
  CMoveTool move;
  CRotateTool rotate;
  CZoomTool zoom;
  for (CTransToolBase* tool : std::vector<CTransToolBase*>{&move, &rotate, &zoom}) {
    host.cursor = [](uint32_t t) { return Point{5 + static_cast<int32_t>(t % 40), 10}; };
    host.releaseAt = plat::MillisecondClock() + 40;
    ASSERT_EQ(kResultSuccess, canvas.PaintStroke(tool, tool, Point{5, 10})) << tool->GetToolId();
    EXPECT_EQ(1, tool->GetStrokeCount()) << "the pen events ran";
    EXPECT_EQ(before, Colours(layer)) << tool->GetToolId();
  }
}

TEST_F(ToolsOnTheStrokeLoop, TheRendererPollsThePenAgainAndAMousesPressureIsTheTools) {
  // The pressure setting 0.5 with the bias 0.5: each tool's mouse pressure.
  const struct {
    int32_t id;
    float pressure;
  } cases[] = {{4900, 0.75f}, {4901, 0.975f}, {4914, 0.65f}, {4902, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    log.clear();
    ui.samples.clear();
    script.recorded.clear();
    script.state = 1;
    SlowTool tool(c.id);
    tool.SetPixelSize(8.0f);
    canvas.currentTool = &tool;
    const uint32_t t0 = plat::MillisecondClock();
    host.cursor = [t0](uint32_t t) { return Point{10 + static_cast<int32_t>((t - t0) / 2), 30}; };
    ASSERT_EQ(kResultSuccess, Press(300));
    EXPECT_GT(static_cast<int32_t>(ui.samples.size()), tool.moveCount)
        << "samples polled while rendering are announced as well";
    const std::string kinds = script.Kinds();
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ('S', kinds.front());
    EXPECT_EQ('E', kinds.back());
    EXPECT_EQ(std::string(kinds.size() - 2, 'P'), kinds.substr(1, kinds.size() - 2)) << "one stroke block";
    for (size_t i = 1; i + 1 < script.recorded.size(); ++i) {
      EXPECT_FLOAT_EQ(c.pressure, script.recorded[i].point.pressure) << i;
      EXPECT_EQ(0, script.recorded[i].point.penData);
    }
    // Polled points go where the pen was: the stroke reaches far to the right.
    EXPECT_GT(tool.lastPoint.x, 100.0f);
  }
}

TEST_F(ToolsOnTheStrokeLoop, AMouseDragPaintsAnOilStroke) {
  COilPaintNew oil;
  oil.Touch();
  oil.SetSize(0.15f);
  canvas.currentTool = &oil;
  const uint32_t t0 = plat::MillisecondClock();
  host.cursor = [t0](uint32_t t) { return Point{20 + static_cast<int32_t>((t - t0) / 2), 32}; };
  ASSERT_EQ(kResultSuccess, Press(400));
  const auto [painted, raised] = PaintedAlong(32, 0, 400);
  EXPECT_GT(painted, 120);
  EXPECT_GT(raised, 100) << "oil paint has body";
  EXPECT_EQ(0, PaintedAlong(32, 260, 400).first) << "nothing past where the pen was lifted";
  EXPECT_EQ(1, oil.GetStrokeCount());
  EXPECT_EQ(nullptr, oil.canvas);
}

TEST_F(ToolsOnTheStrokeLoop, APenDragReachesTheToolWithThePensPressure) {
  ASSERT_TRUE(OpenPenDevice());
  const uint32_t t0 = plat::MillisecondClock();
  for (int32_t i = 0; i < 20; ++i) QueuePacket(20.0f + 8.0f * i, 32.0f, 300.0f + 30.0f * i, t0 + 10 * i);
  script.state = 1;
  COilPaintNew oil;
  oil.Touch();
  oil.SetSize(0.15f);
  canvas.currentTool = &oil;
  ASSERT_EQ(kResultSuccess, Press(200));
  ASSERT_GT(script.recorded.size(), 8u);
  for (const auto& r : script.recorded) EXPECT_EQ(1, r.point.penData);
  // Pen samples are taken as they come, one a packet 8 cells apart.
  EXPECT_FLOAT_EQ(8.0f, script.recorded[3].point.x - script.recorded[2].point.x);
  EXPECT_GT(script.recorded[script.recorded.size() - 2].point.pressure, script.recorded[1].point.pressure)
      << "once the stroke has begun the pressure follows the pen";
  EXPECT_GT(PaintedAlong(32, 0, 400).first, 100);
}

TEST_F(ToolsOnTheStrokeLoop, BetweenPenPacketsTheLoopSleepsUntilTheNextOrUntilTheToolsOwnTime) {
  // A pump step that takes no time, as one whose queue is empty: only the
  // loop's wait for the pen moves the clock on.
  ASSERT_TRUE(OpenPenDevice());
  app.pumpMs = 0;
  const uint32_t t0 = plat::MillisecondClock();
  // The oil brush along a row, a packet every 10 ms for 200 ms.
  for (int32_t i = 0; i < 20; ++i) QueuePacket(20.0f + 8.0f * i, 32.0f, 600.0f, t0 + 10 * i);
  CountedMoves<COilPaintNew> oil;
  oil.Touch();
  oil.SetSize(0.15f);
  canvas.currentTool = &oil;
  ASSERT_EQ(kResultSuccess, Press(200));
  EXPECT_LT(oil.moves, 100) << "about one move a packet, with a few more for held-back samples";
  EXPECT_GT(PaintedAlong(32, 0, 400).first, 100);

  // The airbrush held still after its first packets builds paint up: the
  // loop sleeps only until the still sample's acceptance time is up.
  const uint32_t t1 = plat::MillisecondClock() + 1;
  for (int32_t i = 0; i < 5; ++i) QueuePacket(200.0f + i, 32.0f, 600.0f, t1 + 5 * i);
  CountedMoves<CAirBrushNew> airbrush;
  airbrush.Touch();
  airbrush.size = 0.1f;
  canvas.currentTool = &airbrush;
  plat::ManualClock::Advance(1);
  ASSERT_EQ(kResultSuccess, Press(300));
  EXPECT_LT(airbrush.moves, 100);
  const std::vector<uint32_t>& at = airbrush.segmentTimes;
  ASSERT_GT(at.size(), 12u) << "the paint builds up over the whole rest";
  for (size_t i = 1; i < at.size(); ++i) EXPECT_LE(at[i] - at[i - 1], 18u) << i;
}

}  // namespace
