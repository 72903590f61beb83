#pragma once
// For the tests and benchmarks of the render side: a tool whose PaintDab lays
// a soft-edged colour into real paint cells (and counts its dabs in the cell's
// height), a canvas with one paint layer and the render target over it, and
// a driver that feeds a stroke through the render side the way the pen
// events do. No test framework here, so the benchmarks can use it too.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace dab_test {

// A tool whose size in pixels is set directly. Each covered cell gets the
// colour at an opacity of coverage x a falloff across the stroke (full inside
// the hardness, falling linearly to 0 at the edges), its gloss moved toward
// the grain value and its metal toward the along position, and one more in
// its height: every input of PaintDab shows in the cell.
class QuadTool : public CToolBase {
 public:
  QuadTool() { toolId = 4902; }
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 0.0f; }
  float GetMaxSize() override { return 1000.0f; }
  float GetDabSpacing(float sizeInPixels) override { return std::max(sizeInPixels * spacing, 0.5f); }
  void SetPixelSize(float pixels) { size = pixels / 1000.0f; }
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override {
    const float edge = std::fabs(2.0f * coordinates->y - 1.0f);
    const float falloff = edge <= hardness ? 1.0f : std::max(0.0f, (1.0f - edge) / (1.0f - hardness));
    const auto alpha = static_cast<uint32_t>(falloff * static_cast<float>(coverage) * (255.0f / 256.0f) + 0.5f);
    const auto metal = static_cast<uint8_t>(coordinates->x * 254.0f + 0.5f);
    const auto gloss = static_cast<uint8_t>(std::clamp(grain, 0, 255));
    cell->ApplyPaint((std::min(alpha, 255u) << 24) | (colour & 0x00FFFFFFu), gloss, metal);
    if (width > 0.0f && cell->height < 0xFFFF) ++cell->height;
  }

  float spacing = 0.25f;
  float hardness = 0.8f;
  uint32_t colour = 0xFF3070B0u;
};

// A canvas of the size with its first paint layer, a grain image of its own
// and the render target over them. The grain is a diagonal ramp at depth 0
// until a test sets one.
struct Surface {
  CCanvas canvas;
  CLayer* layer = nullptr;
  CImage8 grainImage{37, 29};
  CPaintCellNav* cells = nullptr;
  CImNav8* grain = nullptr;
  CanvasOpRecord target;

  Surface(int32_t width, int32_t height) {
    CProjectInfo project;
    project.width = width;
    project.height = height;
    canvas.SetUp(project);
    layer = AsPaintLayer(canvas.GetCurrentLayer());
    CImNav8 ramp(&grainImage);
    for (int32_t y = 0; y < ramp.GetHeight(); ++y)
      for (int32_t x = 0; x < ramp.GetWidth(); ++x) ramp.GetRow(y)[x] = static_cast<uint8_t>((x * 7 + y * 13) & 255);
    cells = new CPaintCellNav(layer->GetCells());
    grain = new CImNav8(&grainImage);
    target.layer = layer;
    target.cells = cells;
    target.grain = grain;
    target.grainDepth = 0;
    target.grainScale = 65536;
  }
  ~Surface() {
    delete cells;
    delete grain;
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  CPaintCellMap* Map() { return layer->GetCells(); }

  // Paint of one colour and height over a rectangle of the layer.
  void Fill(const Rect& rect, uint32_t colour, uint16_t height = 0) {
    CPaintCellNav nav(Map(), &rect);
    CPaintCell cell{};
    cell.colour = colour;
    cell.height = height;
    nav.FillCells(&cell);
  }

  // Every cell's eight bytes, row by row (missing tiles as zeros).
  std::vector<uint64_t> Cells() {
    std::vector<uint64_t> out;
    CPaintCellNav nav(Map());
    out.reserve(static_cast<size_t>(nav.GetWidth()) * static_cast<size_t>(nav.GetHeight()));
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      nav.BeginRow(y);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const CPaintCell* cell = nav.Next();
        out.push_back(cell != nullptr ? (uint64_t{cell->GetSecondWord()} << 32) | cell->colour : 0);
      }
    }
    return out;
  }
  CPaintCell CellAt(int32_t x, int32_t y) {
    CPaintCellMap::CPaintCellTile* tile = Map()->GetTile(TileIndexOf(x, y, Map()->GetTileColumns()), 1);
    if (tile == nullptr) return CPaintCell{};
    return tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)];
  }
};

inline StrokeSample At(float x, float y, float pressure = 1.0f) {
  StrokeSample s;
  s.x = x;
  s.y = y;
  s.pressure = pressure;
  return s;
}

// What the stroke driver saw.
struct StrokeRun {
  ResultCode result = kResultSuccess;
  Rect changed;
  int32_t segments = 0;
};

// The render side as the pen events drive it: pen down at the first sample,
// each further sample a pen move whose points are walked into segments while
// the walk emits positions, then the stroke's last sample twice more, the
// position left in the look-ahead and the end cap.
inline StrokeRun DrawStroke(CToolBase& tool, Surface& surface, const std::vector<StrokeSample>& samples) {
  StrokeRun run;
  const auto grow = [&run](const Rect& r) {
    if (r.IsEmpty()) return;
    if (run.changed.IsEmpty()) {
      run.changed = r;
      return;
    }
    run.changed.left = std::min(run.changed.left, r.left);
    run.changed.top = std::min(run.changed.top, r.top);
    run.changed.right = std::max(run.changed.right, r.right);
    run.changed.bottom = std::max(run.changed.bottom, r.bottom);
  };
  const auto walk = [&]() {
    while (run.result == kResultSuccess && tool.InterpolateStroke(&surface.canvas) != 0) {
      tool.previousState.point = tool.currentState.point;
      tool.currentState.point = tool.lookAheadPoints[0];
      tool.ApplyPressureModulation();
      Rect piece;
      const ResultCode code = tool.segmentCount == 0 ? tool.StrokeBegin(&surface.target, &piece)
                                                     : tool.StrokeContinue(&surface.target, &piece);
      if (code != kResultSuccess && code != kResultHandled) run.result = code;
      ++tool.segmentCount;
      grow(piece);
    }
  };
  StrokeSample first = samples.front();
  run.result = tool.PenDown(&surface.canvas, &surface.target, &first);
  for (size_t i = 1; i < samples.size() && run.result == kResultSuccess; ++i) {
    StrokeSample s = samples[i];
    tool.PenMove(&surface.canvas, &surface.target, &s, 0);
    tool.AddPathPoint(&surface.canvas, &surface.target, &s);
    walk();
  }
  if (run.result == kResultSuccess && tool.segmentCount > 0) {
    StrokeSample last = samples.back();
    tool.AddPathPoint(&surface.canvas, &surface.target, &last);
    tool.AddPathPoint(&surface.canvas, &surface.target, &last);
    walk();
  }
  if (run.result == kResultSuccess && tool.moveCount > 3 && tool.segmentCount > 1) {
    // The tail: the position still waiting in the middle of the look-ahead.
    tool.previousState.point = tool.currentState.point;
    tool.currentState.point = tool.lookAheadPoints[1];
    Rect piece;
    run.result = tool.StrokeContinue(&surface.target, &piece);
    ++tool.segmentCount;
    grow(piece);
  }
  if (run.result == kResultSuccess) {
    tool.previousState.point = tool.currentState.point;
    if (tool.segmentCount > 0) tool.currentState.point = tool.lookAheadPoints[2];
    Rect piece;
    run.result = tool.StrokeEnd(&surface.target, &piece);
    ++tool.segmentCount;
    grow(piece);
  }
  run.segments = tool.segmentCount;
  tool.NewStroke(&surface.canvas, &surface.target);
  return run;
}

// Samples along a straight line from (x0, y0) to (x1, y1), one every step.
inline std::vector<StrokeSample> Line(float x0, float y0, float x1, float y1, float step = 3.0f) {
  std::vector<StrokeSample> out;
  const float length = std::hypot(x1 - x0, y1 - y0);
  const int32_t n = std::max(1, static_cast<int32_t>(length / step));
  for (int32_t i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    out.push_back(At(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t));
  }
  return out;
}

}  // namespace dab_test
