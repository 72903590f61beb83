#pragma once
// The workers of segment rendering: the scan conversion of a segment's quad
// over a band of rows into the current layer's paint cells, and the paper
// grain's range under the dab. Both run as items of a job group (one item per
// band) or inline on the main thread; RenderSegment and RenderSegmentLocked
// (tool_base.h) split the rows and queue them.
//
// What the workers read of the render target (the canvas's CanvasOpRecord):
// cells, the layer's paint-cell navigator (its map's bounds are the paintable
// area); composite, the backup map that keeps a copy of each tile before a
// protected stroke first changes it (with a selection only); selection, the
// protection mask (two 8-bit values a cell, w = 255 - (255 - lo)(255 - hi) /
// 255: 255 never painted, 0 < w < 255 painted after the tile's backup,
// used only with a backup map); grain with grainDepth, grainScale (the 16.16
// step through the grain image per cell) and grainOffsetX/Y; layer, whose
// preserveTransparency is the paint lock.
//
// What a tool's PaintDab is handed for each covered cell:
// - cell: the paint cell to change in place (the layer's own, in its tile).
// - grain: the paper-grain value under the cell, (depth x height) >> 8 of the
//   grain image's bilinear height 0..255 at the cell's grain position (for a
//   negative depth, (depth x (height - 255)) >> 8, so that deep grain is
//   high); 0 when the target's grain depth is 0. Compare it with the grain
//   range of the current ToolStrokeState (grainMinimum, grainMaximum), which
//   SampleGrainRange measured under the round dab at the current point.
// - coordinates: {along, across}, each 0..1: along 0 on the previous
//   cross-section and 1 on the current one, across 0 on the left edge (the
//   stroke's left, point - r x normal) and 1 on the right edge.
// - width: the cross-section's length at this along position, in cells.
// - coverage: 0..256, how much of the cell the quad covers across its edges.
//
// Threads: bands cover disjoint rows, so each cell is written by one worker
// only; PaintDab may read the tool's fields and the brush head but must write
// nothing else of the tool. Missing tiles are created under the map's lock;
// backup copies, the canvas's dirty spans and the tool's grain range are
// written under the tool's `lock`.
//
// With the layer's paint lock (preserve transparency) on, a cell keeps its
// alpha whatever PaintDab does: its height moves by the old alpha's share
// only, and paint that lowered the alpha shows the canvas's paper colour in
// what it lost.
#include <cstdint>
#include <cstdlib>

#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/paint_cell.h"
#include "app/cells/paint_cell_map.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/locks.h"

class CCanvas;
class CToolBase;
struct GrainRangeJob;
struct SegmentBandJob;

// Quad kinds of a band: the plain quad, or the triangle left by a segment
// whose two cross-sections cross at the fold point.
enum : int32_t {
  kQuadPlain = -1,
  kQuadFoldedRight = 5,  // between the fold point and the right edge points
  kQuadFoldedLeft = 6,   // between the left edge points and the fold point
};

// The band's RasteriseSegmentRows; a job group's item function.
ResultCode RunSegmentBandJob(CToolBase* tool, SegmentBandJob* job);

// Rows [firstRow, endRow) of the quad between the tool's previous and current
// cross-sections (left and right edge points of previousState and
// currentState), each covered cell through the tool's PaintDab. 5 without a
// paint or grain navigator in the target, else 0.
ResultCode RasteriseSegmentRows(CToolBase* tool, const CanvasOpRecord* target, int32_t kind, Vec2 foldPoint,
                                int32_t firstRow, int32_t endRow);

// One end of a row's span as the scan conversion finds it.
struct SpanEnd {
  float x = 0.0f;
  Vec2 coordinates;     // {along, across}
  float factor = 1.0f;  // coverage slope of the edge the end lies on
  float limit = 0.0f;   // from here inward the cell is fully covered
  int32_t onSide = 0;   // 1 on the left or right side, 0 on a cross-section
};

// The part of one row inside the quad.
struct RowSpan {
  SpanEnd left;
  SpanEnd right;
  int32_t crossings = 0;  // 0..2
};

// Adds the crossing of a side (from its previous to its current edge point)
// with row y to the span: the first crossing sets both ends, a second the
// left end when it lies at or left of it, else the right end. Nothing with 2
// crossings already, when not enabled, or when the side misses the row.
// slope is the left side's |dx / dy|, from which the end's full-coverage
// limit is taken.
void AddEdgeCrossing(RowSpan* span, float y, int32_t enabled, Vec2 from, Vec2 to, Vec2 coordinates, float factor,
                     float slope);

// Copies into the target's backup map every tile of the rectangle (rows and
// columns of the layer) that the backup does not hold yet and in which the
// protection mask holds a partial protection (neither 0 nor full) within the
// rectangle. RenderSegmentLocked runs it on the main thread before the bands,
// so that no band copies a tile while another paints in it; the rasteriser's
// own copy then finds the tile there. Nothing without a backup map and a
// protection mask.
void BackUpProtectedTiles(const CanvasOpRecord* target, const Rect& rect);

// The band's SampleGrainRange; a job group's item function.
ResultCode RunGrainRangeJob(CToolBase* tool, GrainRangeJob* job);

// The range of grain values under the round dab of the diameter at the
// current point, over rowCount rows from rect.top + firstRow and every column
// of the rectangle, each cell weighted toward the dab's centre through the
// soft falloff; merged under the tool's lock into the grain range of the
// tool's currentState (the maximum only grows, the minimum only falls).
// Nothing when the grain depth is 0. With shift 0 the values are not shifted
// down by 8 bits.
void SampleGrainRange(CToolBase* tool, float diameter, const CanvasOpRecord* target, const Rect& rect,
                      int32_t firstRow, int32_t rowCount, int32_t shift);

// SampleGrainRange over the rectangle's rows split into `bands` bands of
// max(rows / (bands - 1) + 1, least) rows (one band: all of them), the
// records in the tool's grainJobs: as items of a job group when threaded,
// else one after another here. The range a band measures depends on where
// it starts, so a caller that wants the same range at any worker count keeps
// the bands the same and changes only `threaded`. 5 when the records cannot
// be had.
ResultCode SampleGrainRangeInBands(CToolBase* tool, CanvasOpRecord* target, const Rect& rect, float diameter,
                                   int32_t shift, int32_t bands, int32_t least, bool threaded);

// The grain range of the dab at the current point, handed on along the
// stroke: the current range is measured afresh (SampleGrainRangeInBands,
// when the grain depth is not 0; 0..0 when nothing was found), the previous
// one takes what the current one was, or the new range on the stroke's first
// dab (previous maximum -1). 5 when the band records cannot be had.
ResultCode MeasureDabGrainRange(CToolBase* tool, CanvasOpRecord* target, const Rect& rect, float diameter,
                                int32_t shift, int32_t bands, int32_t least, bool threaded);

// The grain value at canvas cell (x, y) of a target, as PaintDab is handed
// it (shift 1) or unshifted (shift 0); 0 when the grain depth is 0 or the
// target has no grain. canvasWidth and canvasHeight centre the grain image.
int32_t GrainValueAt(const CanvasOpRecord* target, int32_t canvasWidth, int32_t canvasHeight, int32_t x, int32_t y,
                     int32_t shift);

// The paper grain as the cells see it: a wrapped image stepped in 16.16 per
// cell, centred on the canvas and moved by the grain offset. Read-only once
// made, so the bands of a pass may share one.
class PaperGrainField {
 public:
  PaperGrainField(const CanvasOpRecord* target, int32_t canvasWidth, int32_t canvasHeight) {
    depth_ = target->grainDepth;
    const CImNav8* grain = target->grain;
    if (depth_ == 0 || grain == nullptr || grain->IsValid() == 0 || grain->GetWidth() <= 0 ||
        grain->GetHeight() <= 0) {
      depth_ = 0;
      return;
    }
    grain_ = grain;
    width_ = grain->GetWidth();
    height_ = grain->GetHeight();
    spanX_ = int64_t{width_} << 16;
    spanY_ = int64_t{height_} << 16;
    step_ = std::llabs(int64_t{target->grainScale});
    originX_ = RoundToEven((width_ - canvasWidth) / 2.0 - target->grainOffsetX);
    originY_ = RoundToEven((height_ - canvasHeight) / 2.0 - target->grainOffsetY);
  }

  int32_t IsOn() const { return depth_ != 0 ? 1 : 0; }

  int64_t PositionX(int32_t x) const { return Wrap((int64_t{x} + originX_) * step_, spanX_); }
  int64_t PositionY(int32_t y) const { return Wrap((int64_t{y} + originY_) * step_, spanY_); }
  int64_t StepX(int64_t position) const { return Wrap(position + step_, spanX_); }
  int64_t StepY(int64_t position) const { return Wrap(position + step_, spanY_); }

  // The rows and the fraction of a grain row position.
  struct Rows {
    const uint8_t* upper;
    const uint8_t* lower;
    uint32_t fraction;
  };
  Rows RowsAt(int64_t positionY) const {
    const auto row = static_cast<int32_t>(positionY >> 16);
    const int32_t next = row + 1 == height_ ? 0 : row + 1;
    return {grain_->GetRow(row), grain_->GetRow(next), static_cast<uint32_t>((positionY >> 8) & 255)};
  }

  // The bilinear height 0..255, rounding each step half up.
  uint32_t Height(const Rows& rows, int64_t positionX) const {
    const auto column = static_cast<int32_t>(positionX >> 16);
    const int32_t next = column + 1 == width_ ? 0 : column + 1;
    const auto fraction = static_cast<uint32_t>((positionX >> 8) & 255);
    const uint32_t upper = CellStep(rows.upper[column], rows.upper[next], fraction);
    const uint32_t lower = CellStep(rows.lower[column], rows.lower[next], fraction);
    return CellStep(upper, lower, rows.fraction);
  }

  int32_t Value(uint32_t height, int32_t shift) const {
    const int32_t product = depth_ > 0 ? depth_ * static_cast<int32_t>(height)
                                       : depth_ * (static_cast<int32_t>(height) - 255);
    return shift != 0 ? product >> 8 : product;
  }

 private:
  static int64_t Wrap(int64_t value, int64_t span) {
    const int64_t wrapped = value % span;
    return wrapped < 0 ? wrapped + span : wrapped;
  }

  const CImNav8* grain_ = nullptr;
  int32_t depth_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int64_t spanX_ = 1;
  int64_t spanY_ = 1;
  int64_t step_ = 0;
  int32_t originX_ = 0;
  int32_t originY_ = 0;
};

// The canvas's dirty spans and ranges, merged by the workers under the
// tool's lock. The changed columns of a band's rows are gathered here and
// handed over a batch of rows at a time, so that bands do not queue on the
// lock row after row. Each band keeps its own; without a canvas (or one
// without its span rows) nothing is marked.
class CellDirtyMarks {
 public:
  CellDirtyMarks(CCanvas* canvas, plat::SrwLock& lock);

  // Columns first..last of row y changed (clamped when handed over).
  void MarkRow(int32_t y, int32_t first, int32_t last);
  // Hands over what is gathered, then every changed row takes the spans of
  // its neighbours among the changed rows first..last, and the rows just
  // outside take those of the first and the last, so that the redraw reaches
  // one cell beyond every changed cell.
  void Finish(int32_t first, int32_t last);

 private:
  static constexpr int32_t kBatch = 64;
  struct Row {
    int32_t y, first, last;
  };
  void Flush();
  void Spread(int32_t first, int32_t last);

  CCanvas* canvas_;
  plat::SrwLock& lock_;
  bool usable_ = false;
  Row rows_[kBatch];
  int32_t count_ = 0;
};

// The weight 0..255 of a protection value (its two bytes lo and hi):
// 255 - (255 - lo)(255 - hi) / 255; 255 protects the cell fully.
uint32_t ProtectionWeight(uint32_t value);

// The paint lock's colour rule: the cell takes its old alpha again, and when
// what was painted lowered the alpha, its colour is the painted colour
// composited over the paper colour given the alpha it lost,
// (old - painted) x 255 / (255 - painted). The height is left as painted.
void KeepAlphaColour(CPaintCell* cell, uint32_t oldColour, CPixel paper);
// The rasteriser's paint lock: KeepAlphaColour, and the height moves from
// the old one only by the old alpha's share (old alpha x 256 / 255).
void KeepAlpha(CPaintCell* cell, uint32_t oldColour, uint16_t oldHeight, CPixel paper);

// Copies the layer tile into the backup map at the index unless the backup
// already holds one, checked under the tool's lock so that two bands never
// both copy (or one take a copy still being made).
void EnsureBackupTile(plat::SrwLock& lock, CPaintCellMap* backup, int32_t index,
                      CPaintCellMap::CPaintCellTile* tile);
