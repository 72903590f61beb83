// The render side of the tool base on real paint cells: the walk along the
// spline, the segments with their fans, caps and corner breaks, the single
// dab, and the banded rendering on the job group.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/tools/base/brush_head.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "platform/clock.h"
#include "platform/work_pool.h"

namespace {

using dab_test::At;
using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::QuadTool;
using dab_test::Surface;
using dab_test::UndoDocuments;

// The threading the render side runs under: inline (multithreading off) or
// the pool with this many workers.
struct Threading {
  const char* name;
  int32_t multithreading;
  int32_t workers;
};

void UseThreading(const Threading& t) {
  MultithreadingEnabled = t.multithreading;
  WorkerCount = t.workers;
  plat::SetWorkPoolThreadCount(t.workers);
}

struct RenderSide : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    UseThreading({"inline", 0, 1});
  }
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    plat::SetWorkPoolThreadCount(0);
    ToolFixture::TearDown();
  }
};

// Logs the pieces as the tool base renders them.
struct Piece {
  int32_t kind;
  Vec2 previousLeft, previousRight, currentLeft, currentRight;
  int32_t bristleOrder;
};
class ProbeTool : public QuadTool {
 public:
  ResultCode RenderSegment(CanvasOpRecord* target, Rect* rect) override {
    pieces.push_back({SegmentKind, previousState.leftEdge, previousState.rightEdge, currentState.leftEdge,
                      currentState.rightEdge, bristleOrder});
    return QuadTool::RenderSegment(target, rect);
  }
  ResultCode RenderSegmentLocked(CanvasOpRecord* target, int32_t kind, Vec2 fold) override {
    quadKinds.push_back(kind);
    folds.push_back(fold);
    return QuadTool::RenderSegmentLocked(target, kind, fold);
  }
  void PrepareStep(CanvasOpRecord*) override { ++pipelineSteps; }
  int32_t PathHook() override { return pathHook; }
  void PathDab(const CPaintCell*, BrushHeadEntry*, int32_t index) override { pickUps.push_back(index); }
  std::vector<Piece> pieces;
  std::vector<int32_t> quadKinds;
  std::vector<Vec2> folds;
  std::vector<int32_t> pickUps;
  int32_t pipelineSteps = 0;
  int32_t pathHook = 0;
};

// A path tool: each bristle picks up the canvas under it and each cell takes
// the head's paint at its place.
class BristleTool : public QuadTool {
 public:
  int32_t PathHook() override { return 1; }
  void PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) override {
    if (sampled != nullptr && (sampled->colour >> 24) != 0) entry->colour = sampled->colour ^ 0x00300000u;
    entry->value = static_cast<uint16_t>(entry->value + index);
  }
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override {
    CPaintCell head{};
    float load = 0;
    SampleBrushHead(this, coordinates->x, &head, &load, coordinates->y, width);
    cell->ApplyPaint((head.colour & 0x00FFFFFFu) | (static_cast<uint32_t>(coverage * 255 / 256) << 24),
                     static_cast<uint8_t>(grain & 0xFE), head.metal);
    cell->height = static_cast<uint16_t>(cell->height + head.height / 64 + 1);
  }
};

// A selection over the canvas: a protected disc, a ring of partial
// protection and the backup map the protected stroke copies tiles into.
struct Selection {
  CImage16 mask;
  CImNav16 protection;
  CPaintCellMap backupMap;
  CPaintCellNav backup;
  explicit Selection(Surface& surface)
      : mask(surface.canvas.width, surface.canvas.height),
        protection(&mask),
        backupMap(surface.canvas.width, surface.canvas.height),
        backup(&backupMap) {
    for (int32_t y = 0; y < protection.GetHeight(); ++y)
      for (int32_t x = 0; x < protection.GetWidth(); ++x) {
        const int32_t d = (x - 150) * (x - 150) + (y - 120) * (y - 120);
        protection.GetRow(y)[x] = d < 1600 ? 0xFFFF : d < 4900 ? static_cast<uint16_t>(d & 0x3F3F) : 0;
      }
    surface.target.selection = &protection;
    surface.target.composite = &backup;
    surface.layer->preserveTransparency = 1;
  }
};

// Strokes that exercise every piece: straight at several angles, a bend with
// fans, a reversal with a corner break, wide and thin brushes, a stroke that
// leaves the canvas, and a tap.
template <typename Tool = QuadTool>
void PaintTheStrokes(Surface& surface) {
  surface.target.grainDepth = 300;
  surface.target.grainScale = 50000;
  struct Stroke {
    float size;
    std::vector<StrokeSample> samples;
  };
  std::vector<StrokeSample> bend = Line(30, 200, 120, 150, 4);
  for (const StrokeSample& s : Line(124, 150, 150, 60, 4)) bend.push_back(s);
  std::vector<StrokeSample> reversal = Line(20, 40, 200, 40, 5);
  for (const StrokeSample& s : Line(195, 43, 40, 60, 5)) reversal.push_back(s);
  std::vector<StrokeSample> arc;
  for (int32_t i = 0; i <= 60; ++i) {
    const float a = static_cast<float>(i) * 0.08f;
    arc.push_back(At(150 + 90 * std::cos(a), 130 + 90 * std::sin(a), 0.3f + 0.01f * static_cast<float>(i)));
  }
  const Stroke strokes[] = {
      {40, Line(10, 100, 290, 110)}, {24, Line(60, 10, 70, 250)},     {60, Line(20, 20, 260, 240, 6)},
      {30, bend},                    {18, reversal},                  {7, arc},
      {90, Line(250, 200, 340, 290, 6)}, {33, {At(140, 170)}},
      // Segments large enough to be split into bands.
      {160, Line(10, 130, 290, 135, 8)},
  };
  for (const Stroke& stroke : strokes) {
    Tool tool;
    tool.SetPixelSize(stroke.size);
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, stroke.samples).result);
  }
}

// Cells painted but not marked for a redraw together with their eight
// neighbours (within the canvas).
int32_t UnmarkedNeighbourhoods(const dab_test::RecordingCanvas& canvas, const std::vector<uint64_t>& cells) {
  int32_t missing = 0;
  const auto marked = [&canvas](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return true;
    const size_t i = static_cast<size_t>(y) * canvas.width + x;
    return i < canvas.marked.size() && canvas.marked[i] != 0;
  };
  for (int32_t y = 0; y < canvas.height; ++y)
    for (int32_t x = 0; x < canvas.width; ++x) {
      if (cells[static_cast<size_t>(y) * canvas.width + x] == 0) continue;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) missing += marked(x + dx, y + dy) ? 0 : 1;
    }
  return missing;
}

TEST_F(RenderSide, TheSameStrokesPaintTheSameCellsInlineAndOnAnyNumberOfWorkers) {
  std::vector<uint64_t> reference;
  std::vector<uint64_t> referenceSelected;
  std::vector<uint64_t> referenceBackup;
  const Threading modes[] = {{"inline", 0, 1},    {"1 worker", 1, 1},   {"2 workers", 1, 2},
                             {"3 workers", 1, 3}, {"8 workers", 1, 8}, {"16 workers", 1, 16}};
  for (const Threading& mode : modes) {
    SCOPED_TRACE(mode.name);
    UseThreading(mode);
    Surface surface(300, 260);
    surface.canvas.noteMarks = 1;
    PaintTheStrokes(surface);
    const std::vector<uint64_t> cells = surface.Cells();
    // Bands mark their own rows, so the marks may reach further with more
    // bands; never less than one cell around every painted cell.
    EXPECT_EQ(0, UnmarkedNeighbourhoods(surface.canvas, cells));

    // The same strokes again with the bristle head, under a selection and
    // the paint lock, over the first strokes' paint.
    std::vector<uint64_t> selected;
    std::vector<uint64_t> backedUp;
    {
      Selection selection(surface);
      PaintTheStrokes<BristleTool>(surface);
      selected = surface.Cells();
      CPaintCellNav nav(&selection.backupMap);
      for (int32_t y = 0; y < nav.GetHeight(); ++y) {
        nav.BeginRow(y);
        for (int32_t x = 0; x < nav.GetWidth(); ++x) {
          const CPaintCell* cell = nav.Next();
          backedUp.push_back(cell != nullptr ? (uint64_t{cell->GetSecondWord()} << 32) | cell->colour : 1);
        }
      }
    }
    if (reference.empty()) {
      reference = cells;
      referenceSelected = selected;
      referenceBackup = backedUp;
      int32_t painted = 0;
      for (uint64_t cell : cells) painted += cell != 0 ? 1 : 0;
      EXPECT_GT(painted, 20000) << "the strokes paint";
      EXPECT_FALSE(selected == cells);
      continue;
    }
    EXPECT_TRUE(cells == reference);
    EXPECT_TRUE(selected == referenceSelected);
    EXPECT_TRUE(backedUp == referenceBackup);
  }
}

// Paints as the test tool does and counts the cells painted off the thread
// that made it.
class ThreadCountingTool : public QuadTool {
 public:
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override {
    if (std::this_thread::get_id() != owner) offThread.fetch_add(1, std::memory_order_relaxed);
    QuadTool::PaintDab(cell, grain, coordinates, width, coverage);
  }
  const std::thread::id owner = std::this_thread::get_id();
  std::atomic<int64_t> offThread{0};
};

TEST_F(RenderSide, OnlySegmentsLargeEnoughForBandsToPayGoToTheWorkers) {
  // A 20-cell brush's segments (5 x 20 cells) are painted on the stroke's
  // thread, a 200-cell brush's (50 x 200) in bands on the workers; both
  // paint what they paint inline.
  struct Case {
    const char* name;
    float size;
    bool banded;
  };
  const Case cases[] = {{"20 cells", 20, false}, {"200 cells", 200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint64_t> inlineCells;
    for (const Threading& mode : {Threading{"inline", 0, 1}, Threading{"4 workers", 1, 4}}) {
      SCOPED_TRACE(mode.name);
      UseThreading(mode);
      Surface surface(600, 300);
      ThreadCountingTool tool;
      tool.SetPixelSize(c.size);
      ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(40, 150, 560, 152, 3)).result);
      if (mode.multithreading == 0) {
        EXPECT_EQ(0, tool.offThread.load());
        inlineCells = surface.Cells();
        continue;
      }
      EXPECT_EQ(c.banded, tool.offThread.load() > 0);
      EXPECT_TRUE(surface.Cells() == inlineCells);
    }
  }
}

// Cells painted more than once (the tool counts its dabs in the height), and
// unpainted cells between painted ones in a row.
struct Coverage {
  int32_t painted = 0;
  int32_t twice = 0;
  int32_t holes = 0;
};
Coverage CoverageOf(Surface& surface) {
  Coverage c;
  const std::vector<uint64_t> cells = surface.Cells();
  const int32_t width = surface.canvas.width;
  for (size_t i = 0; i < cells.size(); ++i) {
    const uint32_t count = static_cast<uint32_t>(cells[i] >> 32) & 0xFFFF;
    c.painted += count > 0 ? 1 : 0;
    c.twice += count > 1 ? 1 : 0;
    const auto x = static_cast<int32_t>(i % static_cast<size_t>(width));
    if (count == 0 && x > 0 && x + 1 < width && cells[i - 1] != 0 && cells[i + 1] != 0) ++c.holes;
  }
  return c;
}

TEST_F(RenderSide, NeighbouringSegmentsPaintTheirSharedEdgeOnce) {
  struct Case {
    const char* name;
    float size;
    std::vector<StrokeSample> samples;
    int32_t rows;  // painted across the middle of a horizontal stroke
  };
  // Edges on rows and columns exactly, and between them; at 0, 90 and 45
  // degrees and a little off each. A horizontal edge exactly on a row leaves
  // that row out.
  const Case cases[] = {
      {"0 degrees, edges on rows", 40, Line(10, 100, 290, 100), 39},
      {"0 degrees", 40, Line(10, 100.5f, 290, 100.5f), 40},
      {"90 degrees, sections on rows", 24, Line(60, 10, 60, 250), 0},
      {"45 degrees", 30, Line(20, 20, 240, 240, 6), 0},
      {"2 degrees", 40, Line(10, 100, 290, 110), 0},
      {"88 degrees", 24, Line(60, 10, 70, 250), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(300, 260);
    QuadTool tool;
    tool.SetPixelSize(c.size);
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, c.samples).result);
    const Coverage coverage = CoverageOf(surface);
    EXPECT_EQ(0, coverage.twice);
    EXPECT_EQ(0, coverage.holes);
    if (c.rows != 0) {
      int32_t rows = 0;
      for (int32_t y = 0; y < surface.canvas.height; ++y) rows += surface.CellAt(150, y).height;
      EXPECT_EQ(c.rows, rows);
    }
  }
}

TEST_F(RenderSide, QuadsStackedOnAHorizontalSideNeverBothPaintItsRow) {
  Surface surface(100, 100);
  QuadTool tool;
  tool.canvas = &surface.canvas;
  tool.SetPixelSize(10);
  // Two quads of a stroke to the right, the second's top side the first's
  // bottom side, at row 20 exactly and between rows.
  for (const float edge : {20.0f, 50.4f}) {
    for (const float top : {edge - 10.0f, edge}) {
      tool.previousState.leftEdge = Vec2{10, top};
      tool.previousState.rightEdge = Vec2{10, top + 10};
      tool.currentState.leftEdge = Vec2{40, top};
      tool.currentState.rightEdge = Vec2{40, top + 10};
      ASSERT_EQ(kResultSuccess, tool.RenderSegmentLocked(&surface.target, -1, Vec2{}));
    }
  }
  const Coverage coverage = CoverageOf(surface);
  EXPECT_EQ(0, coverage.twice);
  EXPECT_EQ(4 * 9 * 30, coverage.painted) << "each quad keeps to the nine rows inside its sides";
}

// A cross-section at the point across the direction, half the size each way.
void PlaceSection(ToolStrokeState& state, Vec2 point, Vec2 direction, float half) {
  state.point.x = point.x;
  state.point.y = point.y;
  state.direction = direction;
  state.normal = Vec2{-direction.y, direction.x};
  state.leftEdge = Vec2{point.x - half * state.normal.x, point.y - half * state.normal.y};
  state.rightEdge = Vec2{point.x + half * state.normal.x, point.y + half * state.normal.y};
}

TEST_F(RenderSide, CrossedSectionsPaintOnlyTheTriangleOnTheOuterSide) {
  // The previous section lies along row 60, the current one crosses it at
  // (60, 60): kind 5 keeps the triangle toward the right edge points (above
  // row 60), kind 6 the one toward the left edge points (below it).
  struct Case {
    Vec2 normal;
    int32_t kind;
    Point painted;
    Point unpainted;
  };
  const Case cases[] = {{{-1, 0}, 5, {65, 55}, {60, 70}}, {{1, 0}, 6, {60, 70}, {65, 55}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Surface surface(120, 120);
    ProbeTool tool;
    tool.canvas = &surface.canvas;
    tool.SetPixelSize(20);
    tool.currentState.point.x = 60;
    tool.currentState.point.y = 60;
    tool.previousState.leftEdge = Vec2{40, 60};
    tool.previousState.rightEdge = Vec2{80, 60};
    tool.currentState.leftEdge = Vec2{70, 80};
    tool.currentState.rightEdge = Vec2{50, 40};
    tool.currentState.direction = Vec2{0, 1};
    tool.currentState.normal = c.normal;
    Rect rect;
    ASSERT_EQ(kResultSuccess, tool.RenderSegment(&surface.target, &rect));
    ASSERT_EQ(1u, tool.quadKinds.size());
    EXPECT_EQ(c.kind, tool.quadKinds[0]);
    EXPECT_NEAR(60.0f, tool.folds[0].x, 1e-4f);
    EXPECT_NEAR(60.0f, tool.folds[0].y, 1e-4f);
    EXPECT_EQ(1, surface.CellAt(c.painted.x, c.painted.y).height);
    EXPECT_EQ(0, surface.CellAt(c.unpainted.x, c.unpainted.y).height);
    EXPECT_EQ(0, surface.CellAt(45, 70).height) << "outside both triangles";
  }
}

TEST_F(RenderSide, TurnsAreRenderedInOneTwoOrFourPieces) {
  struct Case {
    float degrees;
    size_t pieces;
  };
  const Case cases[] = {{10, 1}, {19, 1}, {25, 2}, {29, 2}, {31, 4}, {60, 4}, {120, 4}, {180, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    Surface surface(200, 200);
    ProbeTool tool;
    tool.canvas = &surface.canvas;
    tool.SetPixelSize(16);
    const float a = c.degrees * 3.14159265f / 180.0f;
    PlaceSection(tool.previousState, Vec2{100, 100}, Vec2{1, 0}, 8);
    PlaceSection(tool.currentState, Vec2{100, 100}, Vec2{1, 0}, 8);
    const Vec2 turned{std::cos(a), std::sin(a)};
    tool.currentState.point.x = 100 + 5 * turned.x;
    tool.currentState.point.y = 100 + 5 * turned.y;
    tool.currentState.direction = turned;
    tool.currentState.normal = Vec2{-turned.y, turned.x};
    Rect rect;
    ASSERT_EQ(kResultSuccess, tool.StrokeContinue(&surface.target, &rect));
    ASSERT_EQ(c.pieces, tool.pieces.size());
    EXPECT_FALSE(rect.IsEmpty());
    // The last piece ends on a cross-section through the current point, and
    // the current direction and normal are as they were.
    const Piece& last = tool.pieces.back();
    EXPECT_NEAR(tool.currentState.point.x, (last.currentLeft.x + last.currentRight.x) / 2, 1e-3f);
    EXPECT_NEAR(tool.currentState.point.y, (last.currentLeft.y + last.currentRight.y) / 2, 1e-3f);
    EXPECT_NEAR(-turned.y, tool.currentState.normal.x, 1e-5f);
    EXPECT_NEAR(turned.x, tool.currentState.direction.x, 1e-5f);
    EXPECT_NEAR(turned.y, tool.currentState.direction.y, 1e-5f);
    for (const Piece& piece : tool.pieces) EXPECT_EQ(kSegmentMiddle, piece.kind);
    EXPECT_GT(CoverageOf(surface).painted, 0);
  }
}

TEST_F(RenderSide, ACornerCapsTheOldPartAndStartsTheNewOneWithTheBristlesFlipped) {
  Surface surface(200, 200);
  ProbeTool tool;
  tool.canvas = &surface.canvas;
  tool.pathHook = 1;
  tool.SetPixelSize(20);
  PlaceSection(tool.previousState, Vec2{90, 100}, Vec2{1, 0}, 10);
  PlaceSection(tool.currentState, Vec2{90, 100}, Vec2{1, 0}, 10);
  // The stroke comes back on itself at (96, 100).
  tool.currentState.point.x = 96;
  tool.currentState.point.corner = 1;
  tool.currentState.direction = Vec2{-1, 0};
  tool.currentState.normal = Vec2{0, -1};
  Rect rect;
  ASSERT_EQ(kResultSuccess, tool.StrokeContinue(&surface.target, &rect));
  ASSERT_EQ(2u, tool.pieces.size());
  const Piece& close = tool.pieces[0];
  const Piece& open = tool.pieces[1];
  EXPECT_EQ(kSegmentCornerClose, close.kind);
  EXPECT_EQ(kSegmentCornerOpen, open.kind);
  // The cap closes the old part one half size beyond its last section.
  EXPECT_FLOAT_EQ(100.0f, close.currentLeft.x);
  EXPECT_FLOAT_EQ(100.0f, close.currentRight.x);
  EXPECT_FLOAT_EQ(90.0f, close.previousLeft.x);
  // The new part starts one half size behind the corner point.
  EXPECT_FLOAT_EQ(96.0f, open.currentLeft.x);
  EXPECT_FLOAT_EQ(106.0f, open.previousLeft.x);
  EXPECT_FLOAT_EQ(110.0f, open.currentLeft.y);
  EXPECT_EQ(0, close.bristleOrder);
  EXPECT_EQ(1, open.bristleOrder);
  EXPECT_EQ(1, tool.bristleOrder);
  // Each piece picks paint up along its section, the second in reverse.
  ASSERT_EQ(240u, tool.pickUps.size());
  EXPECT_EQ(0, tool.pickUps[0]);
  EXPECT_EQ(119, tool.pickUps[119]);
  EXPECT_EQ(119, tool.pickUps[120]);
  EXPECT_EQ(0, tool.pickUps[239]);
}

TEST_F(RenderSide, ATapPaintsOneSquareTurnedByTheBrushAngle) {
  struct Case {
    float azimuth;
    float tilt;
    Point inside;
    Point outside;
  };
  // Upright (tilt 1): the square follows the stroke's (empty) direction,
  // axis-aligned. Tilted, the pen's azimuth turns it: 1/8 of a turn makes a
  // diamond.
  const Case cases[] = {{0.125f, 1.0f, {117, 117}, {124, 100}}, {0.125f, 0.5f, {124, 100}, {117, 117}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tilt);
    Surface surface(200, 200);
    ProbeTool tool;
    tool.SetPixelSize(36);
    StrokeSample tap = At(100, 100);
    tap.azimuth = c.azimuth;
    tap.tilt = c.tilt;
    const dab_test::StrokeRun run = DrawStroke(tool, surface, {tap});
    ASSERT_EQ(kResultSuccess, run.result);
    ASSERT_EQ(1u, tool.pieces.size());
    EXPECT_EQ(kSegmentSingleDab, tool.pieces[0].kind);
    EXPECT_EQ(2, tool.pipelineSteps) << "the pipeline step runs twice before a tap";
    EXPECT_EQ(1, surface.CellAt(100, 100).height);
    EXPECT_EQ(1, surface.CellAt(c.inside.x, c.inside.y).height);
    EXPECT_EQ(0, surface.CellAt(c.outside.x, c.outside.y).height);
    EXPECT_EQ(0, CoverageOf(surface).twice);
    EXPECT_LE(run.changed.left, 100 - 18 - 2);
    EXPECT_GE(run.changed.right, 100 + 18 + 2);
  }
}

TEST_F(RenderSide, ASegmentIsSnapshottedBeforeItIsPaintedButNotOffTheCanvasOrAtSizeZero) {
  UndoDocuments documents;
  SetCanvasDocumentServices(&documents);
  Surface surface(100, 100);
  ProbeTool tool;
  tool.canvas = &surface.canvas;
  tool.SetPixelSize(10);

  PlaceSection(tool.previousState, Vec2{20, 30}, Vec2{1, 0}, 5);
  PlaceSection(tool.currentState, Vec2{30, 30}, Vec2{1, 0}, 5);
  Rect rect;
  ASSERT_EQ(kResultSuccess, tool.RenderSegment(&surface.target, &rect));
  EXPECT_EQ((Rect{18, 23, 32, 37}), rect);
  ASSERT_EQ(1u, documents.undo.rects.size());
  EXPECT_EQ(rect, documents.undo.rects[0]);
  EXPECT_EQ(1, surface.CellAt(25, 30).height);
  EXPECT_EQ(tool.currentState.leftEdge, tool.previousState.leftEdge) << "the current section becomes the previous";

  // Wholly off the canvas: the rectangle is still reported.
  PlaceSection(tool.previousState, Vec2{-40, 30}, Vec2{1, 0}, 5);
  PlaceSection(tool.currentState, Vec2{-20, 30}, Vec2{1, 0}, 5);
  ASSERT_EQ(kResultSuccess, tool.RenderSegment(&surface.target, &rect));
  EXPECT_EQ((Rect{-42, 23, -18, 37}), rect);
  EXPECT_EQ(1u, documents.undo.rects.size());
  EXPECT_EQ(1u, tool.quadKinds.size()) << "nothing rasterised";

  // A dab of size 0 renders nothing and succeeds.
  tool.SetPixelSize(0);
  PlaceSection(tool.previousState, Vec2{60, 60}, Vec2{1, 0}, 5);
  PlaceSection(tool.currentState, Vec2{70, 60}, Vec2{1, 0}, 5);
  ASSERT_EQ(kResultSuccess, tool.RenderSegment(&surface.target, &rect));
  EXPECT_TRUE(rect.IsEmpty());
  EXPECT_EQ(1u, documents.undo.rects.size());
  EXPECT_EQ(0, surface.CellAt(65, 60).height);
  SetCanvasDocumentServices(nullptr);
}

TEST_F(RenderSide, AStrokeOfSizeZeroPaintsNothing) {
  Surface surface(100, 100);
  QuadTool tool;
  tool.SetPixelSize(0);
  EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(10, 10, 90, 80)).result);
  EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, {At(50, 50)}).result);
  EXPECT_EQ((Rect{0, 0, 0, 0}), surface.Map()->GetTileBounds());
}

TEST_F(RenderSide, TheChordWalkEmitsPositionsOneSpacingApart) {
  struct Case {
    int32_t toolId;
    float zoom;
    float distance;
  };
  // The tool's spacing is 2 cells; zoomed in it gets finer down to a floor.
  const Case cases[] = {{4902, 1.0f, 2.0f}, {4902, 0.5f, 2.0f}, {4902, 2.0f, 1.0f}, {4902, 8.0f, 0.5f},
                        {kToolOilPaint, 8.0f, 1.1f}, {kToolPaletteKnife, 8.0f, 1.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.toolId) + " at zoom " + std::to_string(c.zoom));
    Surface surface(100, 100);
    surface.canvas.zoom = c.zoom;
    QuadTool tool;
    tool.toolId = c.toolId;
    tool.SetPixelSize(8);
    // Points 3 cells apart: positions fall inside pieces and beyond their ends.
    for (int32_t i = 0; i <= 20; ++i) tool.strokePath.Add(StrokePoint(At(10.0f + 3.0f * i, 40)));
    tool.moveCount = 20;
    std::vector<float> xs;
    while (tool.InterpolateStroke(&surface.canvas) != 0) {
      xs.push_back(tool.lookAheadPoints[2].x);
      EXPECT_FLOAT_EQ(40.0f, tool.lookAheadPoints[2].y);
    }
    ASSERT_GT(xs.size(), 10u);
    // The first piece has no point before it to shape it; past it the
    // spline runs straight at an even pace.
    int32_t compared = 0;
    for (size_t i = 1; i < xs.size(); ++i) {
      if (xs[i - 1] < 13.0f) continue;
      EXPECT_NEAR(c.distance, xs[i] - xs[i - 1], 2e-3f) << xs[i];
      ++compared;
    }
    EXPECT_GT(compared, 10);
    EXPECT_EQ(3, tool.strokePath.count) << "the walk stops with three points left";
  }
}

// Builds paint up: walks the arc and lays dwell dabs while the pen rests.
class BuildUpTool : public QuadTool {
 public:
  int32_t IsBuildUp() override { return 1; }
  int32_t IsBuildUpOff() override { return dwellOff; }
  int32_t dwellOff = 0;
};

TEST_F(RenderSide, TheArcWalkKeepsTheSpacingAlongTheCurveAndDwellsWhileThePenRests) {
  Surface surface(200, 200);
  surface.canvas.zoom = 2.0f;
  BuildUpTool tool;
  tool.SetPixelSize(8);  // a spacing of 2 cells, whatever the zoom
  for (int32_t i = 0; i <= 20; ++i) tool.strokePath.Add(StrokePoint(At(10.0f + 3.0f * i, 40)));
  tool.moveCount = 20;
  std::vector<float> xs;
  while (tool.InterpolateStroke(&surface.canvas) != 0) xs.push_back(tool.lookAheadPoints[2].x);
  ASSERT_GT(xs.size(), 20u);
  for (size_t i = 1; i < xs.size(); ++i) {
    if (xs[i - 1] < 13.0f) continue;
    EXPECT_NEAR(2.0f, xs[i] - xs[i - 1], 1.0f / 40.0f) << xs[i];
  }

  // The pen rests: the path repeats one point. Within 3 ms of the last
  // position nothing comes; then the resting point itself, once per copy in
  // turn.
  const StrokeSample rest = At(100, 100, 0.5f);
  const auto resting = [&tool, &rest]() {
    tool.strokePath.Free();
    for (int32_t i = 0; i < 5; ++i) tool.strokePath.Add(StrokePoint(rest));
    tool.dabCount = 0;
  };
  resting();
  tool.interpolationTimer.Reset();
  EXPECT_EQ(0, tool.InterpolateStroke(&surface.canvas));
  SymmetryCopyCount = 2;
  DwellCounter = 0;
  tool.symmetryIndex = 1;
  resting();
  plat::ManualClock::Advance(4);
  EXPECT_EQ(0, tool.InterpolateStroke(&surface.canvas)) << "the first copy's turn";
  tool.symmetryIndex = 0;
  resting();
  ASSERT_EQ(1, tool.InterpolateStroke(&surface.canvas));
  EXPECT_EQ(100.0f, tool.lookAheadPoints[2].x);
  EXPECT_EQ(0.5f, tool.lookAheadPoints[2].pressure);
  EXPECT_EQ(1, DwellCounter);
  tool.dwellOff = 1;
  resting();
  plat::ManualClock::Advance(4);
  EXPECT_EQ(0, tool.InterpolateStroke(&surface.canvas)) << "no dwell dabs for this tool";
  DwellCounter = 0;
}

TEST_F(RenderSide, TheGrainRangeIsMeasuredUnderTheDabAlike) {
  Surface surface(120, 120);
  CImNav8 grain(&surface.grainImage);
  grain.Fill(200);
  surface.target.grainDepth = 256;
  QuadTool tool;
  tool.canvas = &surface.canvas;
  tool.SetPixelSize(20);
  PlaceSection(tool.previousState, Vec2{50, 50}, Vec2{1, 0}, 10);
  PlaceSection(tool.currentState, Vec2{60, 50}, Vec2{1, 0}, 10);
  const Threading modes[] = {{"inline", 0, 1}, {"4 workers", 1, 4}};
  for (const Threading& mode : modes) {
    SCOPED_TRACE(mode.name);
    UseThreading(mode);
    Rect rect;
    tool.previousState.grainMaximum = -1;  // the stroke's first segment
    ASSERT_EQ(kResultSuccess, tool.RenderSegment(&surface.target, &rect));
    EXPECT_EQ(200, tool.currentState.grainMinimum);
    EXPECT_EQ(200, tool.currentState.grainMaximum);
    EXPECT_EQ(200, tool.previousState.grainMaximum) << "the first segment's previous range is its own";
  }

  // Without grain depth the pass is skipped and the range is 0.
  surface.target.grainDepth = 0;
  Rect rect;
  ASSERT_EQ(kResultSuccess, tool.RenderSegment(&surface.target, &rect));
  EXPECT_EQ(0, tool.currentState.grainMinimum);
  EXPECT_EQ(0, tool.currentState.grainMaximum);
  EXPECT_EQ(200, tool.previousState.grainMaximum) << "the previous range is the last pass's";

  // A disc that holds no cell of the rectangle leaves the range as it was.
  surface.target.grainDepth = 256;
  tool.currentState.grainMinimum = 5;
  tool.currentState.grainMaximum = 77;
  SampleGrainRange(&tool, 20, &surface.target, Rect{100, 100, 110, 110}, 0, 10, 1);
  EXPECT_EQ(5, tool.currentState.grainMinimum);
  EXPECT_EQ(77, tool.currentState.grainMaximum);

  // On varied grain the range is the same at any worker count: the bands
  // it is measured in do not change with the workers.
  for (int32_t y = 0; y < grain.GetHeight(); ++y)
    for (int32_t x = 0; x < grain.GetWidth(); ++x)
      surface.grainImage.GetPixels()[y * surface.grainImage.GetRowBytes() + x] =
          static_cast<uint8_t>((x * 37 + y * 91 + x * y * 13) & 0xFF);
  int32_t firstMinimum = -1;
  int32_t firstMaximum = -1;
  const Threading counts[] = {{"inline", 0, 1}, {"2 workers", 1, 2}, {"3 workers", 1, 3}, {"8 workers", 1, 8}};
  for (const Threading& mode : counts) {
    SCOPED_TRACE(mode.name);
    UseThreading(mode);
    Rect rect;
    tool.previousState.grainMaximum = -1;
    ASSERT_EQ(kResultSuccess, tool.RenderSegment(&surface.target, &rect));
    if (firstMinimum < 0) {
      firstMinimum = tool.currentState.grainMinimum;
      firstMaximum = tool.currentState.grainMaximum;
      EXPECT_LT(firstMinimum, firstMaximum) << "the grain varies under the dab";
      continue;
    }
    EXPECT_EQ(firstMinimum, tool.currentState.grainMinimum);
    EXPECT_EQ(firstMaximum, tool.currentState.grainMaximum);
  }
}

}  // namespace
