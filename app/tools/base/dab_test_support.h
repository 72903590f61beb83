#pragma once
// For the tests and benchmarks of the render side: a tool whose PaintDab lays
// a soft-edged colour into real paint cells (and counts its dabs in the cell's
// height), a canvas with one paint layer and the render target over it, and
// a driver that feeds a stroke through the tool's pen events. No test
// framework here, so the benchmarks can use it too.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/job_group.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/locks.h"
#include "platform/work_pool.h"

namespace dab_test {

// The multithreading switch and the worker count, with as many pool threads
// (none while multithreading is off): a test compares bands with inline by
// painting once each way.
inline void UseThreading(int32_t multithreading, int32_t workers) {
  MultithreadingEnabled = multithreading;
  WorkerCount = workers;
  plat::SetWorkPoolThreadCount(multithreading != 0 ? workers : 0);
}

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

// A canvas that notes what the pen events have it redraw: the union of the
// rectangles, and, while noteMarks is set, every cell its dirty rows and
// spans marked at each redraw (the renderer's view of what changed, before
// the marks are reset).
class RecordingCanvas : public CCanvas {
 public:
  ResultCode RenderRect(const Rect& rect, int32_t flag) override {
    MergeRect(&redrawn, rect);
    if (noteMarks != 0) {
      const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
      if (marked.size() != cells) marked.assign(cells, 0);
      lastMarked.assign(cells, 0);
      for (int32_t y = std::max(dirtyRowMin, 0); y <= std::min(dirtyRowMax, height - 1); ++y) {
        const int32_t first = std::max({spanMin.data[y], dirtyColMin, 0});
        const int32_t last = std::min({spanMax.data[y], dirtyColMax, width - 1});
        for (int32_t x = first; x <= last; ++x) {
          marked[static_cast<size_t>(y) * width + x] = 1;
          lastMarked[static_cast<size_t>(y) * width + x] = 1;
        }
      }
    }
    ++redraws;
    return CCanvas::RenderRect(rect, flag);
  }
  int32_t GetModeWord() override { return modeWord; }
  Rect redrawn;
  int32_t modeWord = 0;   // 1 to stand for a proxy canvas
  int32_t noteMarks = 0;  // 1 fills marked
  std::vector<uint8_t> marked;
  // The cells of the last redraw alone.
  std::vector<uint8_t> lastMarked;
  int32_t redraws = 0;
};

// The front document's undo manager, noting the snapshots it is asked for
// and how many of them came under its lock (work items take it); several
// threads may snapshot at once.
class SnapshotLog : public CCanvasUndoSnapshots {
 public:
  int32_t IsRecordFileOpen() override { return 1; }
  int32_t IsRecordOpen() override { return 1; }
  ResultCode BeginLayerSnapshot(int32_t, int32_t, int32_t) override { return kResultSuccess; }
  ResultCode SnapshotRegion(CCanvas*, const Rect& rect) override {
    plat::SrwLockGuard guard(guard_);
    rects.push_back(rect);
    if (locked != 0) ++lockedSnapshots;
    return kResultSuccess;
  }
  ResultCode CommitLayerSnapshot() override { return kResultSuccess; }
  ResultCode RestoreBlocks(void*) override { return kResultSuccess; }
  ResultCode RecordSticker(int32_t, const void*) override { return kResultSuccess; }
  ResultCode WriteInt32(int32_t) override { return kResultSuccess; }
  ResultCode BeginRecord(int32_t, int32_t, int32_t) override { return kResultSuccess; }
  ResultCode CommitRecord() override { return kResultSuccess; }
  void LockSnapshots() override {
    snapshotLock_.AcquireExclusive();
    locked = 1;
  }
  void UnlockSnapshots() override {
    locked = 0;
    snapshotLock_.ReleaseExclusive();
  }
  std::vector<Rect> rects;
  int32_t lockedSnapshots = 0;
  std::atomic<int32_t> locked{0};

 private:
  plat::SrwLock snapshotLock_;
  plat::SrwLock guard_;
};

// The documents around the canvases of a test: the one undo manager.
class UndoDocuments : public CCanvasDocumentServices {
 public:
  CCanvasUndoSnapshots* GetFrontUndo() override { return &undo; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return &undo; }
  SnapshotLog undo;
};

// A canvas of the size with its first paint layer, a grain image of its own
// and the render target over them. The grain is a diagonal ramp at depth 0
// until a test sets one.
struct Surface {
  RecordingCanvas canvas;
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

// A tablet's sample: taken as it comes (a mouse's would be smoothed toward
// the last point).
inline StrokeSample At(float x, float y, float pressure = 1.0f) {
  StrokeSample s;
  s.x = x;
  s.y = y;
  s.pressure = pressure;
  s.penData = 1;
  return s;
}

// What the stroke driver saw.
struct StrokeRun {
  ResultCode result = kResultSuccess;
  Rect changed;  // what the pen events had the canvas redraw
  int32_t segments = 0;
};

// A stroke through the tool's own pen events, as a script or the symmetry
// manager drives them: pen down at the first sample, a pen move (poll 0) for
// each further one, pen up at the last.
inline StrokeRun DrawStroke(CToolBase& tool, Surface& surface, const std::vector<StrokeSample>& samples) {
  StrokeRun run;
  surface.canvas.redrawn = Rect{};
  StrokeSample s = samples.front();
  run.result = tool.PenDown(&surface.canvas, &surface.target, &s);
  for (size_t i = 1; i < samples.size() && run.result == kResultSuccess; ++i) {
    s = samples[i];
    run.result = tool.PenMove(&surface.canvas, &surface.target, &s, 0);
  }
  if (run.result == kResultSuccess) {
    s = samples.back();
    run.result = tool.PenUp(&surface.canvas, &surface.target, &s);
  }
  run.segments = tool.segmentCount;
  run.changed = surface.canvas.redrawn;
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
