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
#include <cstdint>
#include <optional>

#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/paint_cell_map.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/stroke_records.h"
#include "framework/core/geometry.h"

class CToolBase;

class TransitDabRows {
 public:
  TransitDabRows(CToolBase* tool, const CanvasOpRecord* target, int32_t measureOnly);
  TransitDabRows(const TransitDabRows&) = delete;
  TransitDabRows& operator=(const TransitDabRows&) = delete;

  // Row y begins; Cover then takes its cells in any order.
  void BeginRow(int32_t y);
  // The cell (x, y of the row) takes the coverage 0..65535 unless it holds
  // as much already.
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
