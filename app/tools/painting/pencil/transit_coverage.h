#pragma once
// Dabs into the layer's transit coverage, as the pencil's smooth line and the
// ink pen lay them: the stroke builds up 16-bit coverage per cell (each cell
// keeps the highest coverage any dab gave it), and the tool base's end of the
// stroke commits it as paint of the current colour, so overlapping dabs of
// one stroke never darken each other.
//
// TransitDabRows walks the cells of one dab (or one band of a dab's rows) and
// keeps the canvas's dirty marks. Measuring only widens the marks (and makes
// the transit tiles the dab would need); the re-render at the end of a stroke
// measures where the live stroke lay before it draws the final one, so the
// screen forgets the live stroke there too.
//
// Protection: with a backup map in the target, a cell whose protection weight
// is 255 is never covered, and a partly protected one first has its layer
// tile copied into the backup (once per tile, under the tool's lock with a
// second look), so that the commit can blend back through the mask.
//
// Threads: bands of rows run on workers; each writes its own rows. Transit
// tiles are created under the map's lock, backup copies and the canvas's
// marks are made under the tool's lock.
//
// The two tools record every sample they draw and draw the stroke again from
// the recording at its end: the recorded dabs' start and end and that end of
// the stroke are theirs alike (BeginRecordedDab, EndRecordedDab,
// FinishRecordedStroke).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/paint_cell_map.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/stroke_records.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/painting/pencil/recorded_samples.h"
#include "framework/core/geometry.h"

class TransitDabRows {
 public:
  TransitDabRows(CToolBase* tool, const CanvasOpRecord* target, int32_t measureOnly);
  TransitDabRows(const TransitDabRows&) = delete;
  TransitDabRows& operator=(const TransitDabRows&) = delete;

  // Row y begins; Cover then takes its cells in any order.
  void BeginRow(int32_t y);
  // The cell (x, y of the row) takes the coverage 0..65535 unless it holds
  // as much already. Inline: a dab calls it for every cell it covers.
  void Cover(int32_t x, uint32_t coverage);
  // Marks what the row changed.
  void EndRow();
  // Hands the marks of the rows changed since construction to the canvas.
  void Finish();

 private:
  CToolBase* tool_;
  CPaintCellMap* map_;
  CPaintCellMap* backup_;
  const CImNav16* protection_;
  std::optional<TransitAccess> transit_;
  CellDirtyMarks marks_;
  int32_t columns_;
  int32_t measureOnly_;
  int32_t y_ = 0;
  int32_t backedUpIndex_ = -1;
  const uint16_t* protectionRow_ = nullptr;
  int32_t spanFirst_ = 0;
  int32_t spanLast_ = -1;
  int32_t rowFirst_ = 0;
  int32_t rowLast_ = -1;
};

inline void TransitDabRows::Cover(int32_t x, uint32_t coverage) {
  if (!transit_ || coverage == 0) return;
  coverage = std::min<uint32_t>(coverage, 0xFFFF);
  if (measureOnly_ != 0) {
    // The tile the dab would need is made all the same.
    if (transit_->CoverageAt(x, y_) == 0) {
      const int32_t index = TileIndexOf(x, y_, columns_);
      (void)map_->GetTransitTileLocked(index, 0);
    }
  } else {
    if (transit_->CoverageAt(x, y_) >= coverage) return;
    if (protectionRow_ != nullptr && x < protection_->GetWidth()) {
      const uint32_t w = ProtectionWeight(protectionRow_[x]);
      if (w == 255u) return;
      const int32_t index = TileIndexOf(x, y_, columns_);
      if (w != 0 && backedUpIndex_ != index) {
        EnsureBackupTile(tool_->lock, backup_, index, map_->GetTileLocked(index, 0));
        backedUpIndex_ = index;
      }
    }
    transit_->Write(x, y_, coverage);
  }
  if (spanLast_ < spanFirst_) {
    spanFirst_ = x;
    spanLast_ = x;
  } else {
    spanFirst_ = std::min(spanFirst_, x);
    spanLast_ = std::max(spanLast_, x);
  }
}

// Makes the target map's transit tiles 16-bit coverage for the stroke. The
// format changes only while no transit tile exists, so a stroke's workers
// never see it change.
void PrepareTransitCoverage(const CanvasOpRecord* target);

// The stroke's fields as at pen down before a recorded stroke is drawn
// again: its counts and lengths 0, no pressure seen, no grain range, both
// midpoints at the current position; the canvas's dirty marks reset.
void ResetStrokeForReplay(CToolBase* tool);

// The refresh of the screen while a recorded stroke is drawn again: the
// rectangles of the dabs are gathered and shown through the layer's effects
// and the canvas every interval and at the end.
class ReplayRefresh {
 public:
  ReplayRefresh(CToolBase* tool, CanvasOpRecord* target, uint32_t intervalMs);
  void Add(const Rect& rect);
  // 1 when the interval has passed since the last refresh (or force): the
  // gathered rectangle was shown; its first failure goes into *code.
  int32_t RefreshIfDue(int32_t force, ResultCode* code);

 private:
  CToolBase* tool_;
  CanvasOpRecord* target_;
  uint32_t intervalMs_;
  uint32_t last_;
  Rect gathered_;
};

// A recorded dab's start, drawing (not measuring): the current midpoint moves
// to the sample (a tap has no segment before it: its dab is the stroke's
// start), the sample is recorded unless the recording is being drawn again (a
// sample memory cannot hold is not recorded; the live line goes on), a corner
// flips the bristle order and the map is made ready for coverage. Either way
// the dab is a middle piece.
// How far the current midpoint lies from the previous one.
inline float MidpointStep(const CToolBase* tool) {
  return std::hypot(tool->currentMidpoint.x - tool->previousMidpoint.x,
                    tool->currentMidpoint.y - tool->previousMidpoint.y);
}

template <typename Tool>
void BeginRecordedDab(Tool* tool, const CanvasOpRecord* target, int32_t measureOnly) {
  if (measureOnly == 0) {
    const Vec2 at{tool->currentState.point.x, tool->currentState.point.y};
    if (!(tool->previousMidpoint.x > -1e9f)) tool->previousMidpoint = at;
    tool->currentMidpoint = at;
    tool->segmentLength = MidpointStep(tool);
    if (tool->replaying == 0) (void)tool->recordedSamples.Add(tool->currentState.point);
    if (tool->currentState.point.corner != 0) tool->bristleOrder = tool->bristleOrder != 0 ? 0 : 1;
    PrepareTransitCoverage(target);
  }
  tool->SegmentKind = kSegmentMiddle;
}

// A recorded dab's end, drawing: the stroke's length grows by the step and
// the midpoint is kept for the next.
inline void EndRecordedDab(CToolBase* tool, int32_t measureOnly) {
  if (measureOnly != 0) return;
  tool->strokeLength += MidpointStep(tool);
  tool->previousMidpoint = tool->currentMidpoint;
}

// Sample i of a recording (and the one before it as the previous state) as
// the tool's current state, its pressure modulation applied.
inline void InstallRecordedSample(CToolBase* tool, const RecordedSampleArray& samples, int32_t i) {
  tool->previousState.point = StrokePoint(samples.data[std::max(i - 1, 0)]);
  tool->currentState.point = StrokePoint(samples.data[i]);
  tool->ApplyPressureModulation();
}

// The end of a recorded stroke: while the layer's map holds the stroke's
// coverage (as the first tool object of a symmetric stroke found it, in
// *transitPresent: it reads and later frees the coverage for all of them, the
// others running after it) and redraw asks for it, the live coverage goes,
// reshape puts the recording in its final form and draw(live) lays it again
// beside a copy of the live recording, answering its first failure; then the
// tool base's end of the stroke commits the coverage. A recording that
// cannot be copied is not drawn again: the live stroke is committed as drawn
// and 5 answered.
template <typename Tool, typename Reshape, typename Draw>
ResultCode FinishRecordedStroke(Tool* tool, CCanvas* canvas, CanvasOpRecord* target, int32_t* transitPresent,
                                bool redraw, Reshape reshape, Draw draw) {
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map == nullptr) return kResultSuccess;
  const int32_t reads = SymmetryCopyCount < 2 || tool->symmetryIndex == 1 ? 1 : 0;
  if (reads != 0) *transitPresent = map->IsTransitPresent();

  ResultCode result = kResultSuccess;
  if (*transitPresent != 0 && redraw && tool->recordedSamples.count > 0) {
    RecordedSampleArray live;
    if (CopyRecordedSamples(&live, tool->recordedSamples) != kResultSuccess) {
      result = kResultOutOfMemory;
    } else {
      tool->replaying = 1;
      reshape();
      if (reads != 0) map->FreeTransitTiles();
      ResetStrokeForReplay(tool);
      result = draw(static_cast<const RecordedSampleArray&>(live));
      tool->replaying = 0;
      live.Free();
    }
  }
  tool->recordedSamples.Free();
  const ResultCode closed = tool->CToolBase::NewStroke(canvas, target);
  return result != kResultSuccess ? result : closed;
}
