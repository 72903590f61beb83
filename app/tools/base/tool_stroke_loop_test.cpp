// Tools on the canvas's own pen loop: the loop drives a tool of the tool base
// as it drives any tool.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas_stroke_test_support.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/transform/transform_tools.h"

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

struct ToolsOnTheStrokeLoop : StrokeFixture {
  ToolTokens tokens{&log};
  void SetUp() override {
    StrokeFixture::SetUp();
    SetCanvasDocumentServices(&tokens);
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

}  // namespace
