// Dabs into the transit coverage, and the screen refresh of a re-rendered
// stroke.
#include "app/tools/painting/pencil/transit_coverage.h"

#include <algorithm>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/cell_pass.h"
#include "platform/clock.h"

TransitDabRows::TransitDabRows(CToolBase* tool, const CanvasOpRecord* target, int32_t measureOnly)
    : tool_(tool),
      map_(target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr),
      backup_(target != nullptr && target->composite != nullptr ? target->composite->GetMap() : nullptr),
      protection_(nullptr),
      marks_(tool->canvas, tool->lock),
      columns_(map_ != nullptr ? map_->GetTileColumns() : 1),
      measureOnly_(measureOnly) {
  if (map_ != nullptr) transit_.emplace(map_, 0u);
  // The mask counts only beside a backup map, which the commit blends back
  // through.
  if (backup_ != nullptr && target->selection != nullptr && target->selection->IsValid() != 0)
    protection_ = target->selection;
}

void TransitDabRows::BeginRow(int32_t y) {
  y_ = y;
  spanFirst_ = 0;
  spanLast_ = -1;
  protectionRow_ =
      protection_ != nullptr && y >= 0 && y < protection_->GetHeight() ? protection_->GetRow(y) : nullptr;
}

void TransitDabRows::EndRow() {
  if (spanLast_ < spanFirst_) return;
  if (rowLast_ < rowFirst_) {
    rowFirst_ = y_;
    rowLast_ = y_;
  } else {
    rowFirst_ = std::min(rowFirst_, y_);
    rowLast_ = std::max(rowLast_, y_);
  }
  marks_.MarkRow(y_, spanFirst_, spanLast_);
}

void TransitDabRows::Finish() {
  if (rowLast_ < rowFirst_) return;
  marks_.Finish(rowFirst_, rowLast_);
  rowFirst_ = 0;
  rowLast_ = -1;
}

void PrepareTransitCoverage(const CanvasOpRecord* target) {
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map == nullptr) return;
  if (map->IsTransitPresent() == 0) map->SetTransitFormat(0);
}

void ResetStrokeForReplay(CToolBase* tool) {
  const Vec2 at{tool->currentState.point.x, tool->currentState.point.y};
  tool->segmentCount = 0;
  tool->moveCount = 0;
  tool->dabCount = 0.0f;
  tool->dabDistance = 0.0f;
  tool->strokeLength = 0.0f;
  tool->maxPressure = -10000.0f;
  tool->previousState.grainMinimum = -1;
  tool->previousState.grainMaximum = -1;
  tool->previousMidpoint = at;
  tool->currentMidpoint = at;
  if (tool->canvas != nullptr) tool->canvas->ResetDirtySpans();
}

ReplayRefresh::ReplayRefresh(CToolBase* tool, CanvasOpRecord* target, uint32_t intervalMs)
    : tool_(tool), target_(target), intervalMs_(intervalMs), last_(plat::MillisecondClock()) {}

void ReplayRefresh::Add(const Rect& rect) { MergeRect(&gathered_, rect); }

int32_t ReplayRefresh::RefreshIfDue(int32_t force, ResultCode* code) {
  const uint32_t now = plat::MillisecondClock();
  if (force == 0 && now - last_ <= intervalMs_) return 0;
  last_ = now;
  const ResultCode shown = tool_->RedrawDirty(target_, &gathered_, 0);
  if (shown != kResultSuccess && *code == kResultSuccess) *code = shown;
  return 1;
}
