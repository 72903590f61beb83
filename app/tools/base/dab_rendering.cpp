// The band workers of segment rendering: scan conversion of the segment's
// quad into paint cells, and the grain range under the dab.
#include "app/tools/base/dab_rendering.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "framework/imaging/pixel_hooks.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

// Nearest, ties to even; positions far off the canvas (or not numbers) end
// up far off it too instead of overflowing the conversion.
int32_t RoundCell(float v) {
  // The test is negated so that a value that is not a number, which fails every comparison, also
  // takes this branch and never reaches the conversion.
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return RoundToEven(static_cast<double>(v));
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// |dx / dy| of a side, |dx| for a horizontal one.
float SlopeOf(Vec2 side) {
  // A side of (6, 4) gives 1.5, columns crossed per row. The flat case returns the whole |dx| and
  // so avoids dividing by zero.
  const float dx = std::fabs(side.x);
  return side.y != 0.0f ? dx / std::fabs(side.y) : dx;
}
// At slope 4 the factor is 0.25, so coverage climbs over four columns. At slope 1 or less the ramp
// stays one column wide.
float FactorOf(float slope) { return slope > 1.0f ? 1.0f / slope : 1.0f; }
// The sign is kept, so (y - start) times this runs 0 to 1 in either direction: from y 10 to y 6 it
// is -0.25, and row 8 gives 0.5. A flat vector gives 1 instead of a division by zero.
float ReciprocalHeight(Vec2 v) { return v.y != 0.0f ? 1.0f / v.y : 1.0f; }

// The segment as every row of a band sees it.
struct QuadGeometry {
  Vec2 lp, rp, lc, rc;
  Vec2 previousSection;
  // Right side minus left side, which equals current section minus previous section. Adding a
  // share of it to previousSection therefore interpolates between the two sections.
  Vec2 sideDifference;
  float leftSlope, rightSlope;
  float leftFactor, rightFactor;
  float currentReciprocal, previousReciprocal, leftReciprocal, rightReciprocal;
  int32_t top, bottom;  // rows of the whole quad, bottom exclusive, unclamped
  int32_t firstRowSkipped, lastRowSkipped;
  int32_t middleRows[2];
};

// The half-row rules: a horizontal side starts the quad at its own row or
// ends it one row lower, and that row is then left to the neighbour.
struct HalfRows {
  float top;
  float bottom;
};
// Adding 0.5 before rounding takes the first row at or below a corner: a top of 10.2 starts at row
// 11, and a bottom of 20.2 ends before row 21. A flat top adds 0, so the quad starts at row 10.
// When all four corners share one height neither rule applies.
HalfRows HalfRowsOf(Vec2 lp, Vec2 rp, Vec2 lc, Vec2 rc) {
  const bool leftFlat = lp.y == lc.y;
  const bool rightFlat = rp.y == rc.y;
  HalfRows rows{0.5f, 0.5f};
  if ((leftFlat && lc.y < rc.y) || (rightFlat && rc.y < lc.y)) rows.top = 0.0f;
  if ((leftFlat && lc.y > rc.y) || (rightFlat && rc.y > lc.y)) rows.bottom = 1.0f;
  return rows;
}

QuadGeometry GeometryOf(const CToolBase* tool) {
  QuadGeometry g{};
  g.lp = tool->previousState.leftEdge;
  g.rp = tool->previousState.rightEdge;
  g.lc = tool->currentState.leftEdge;
  g.rc = tool->currentState.rightEdge;
  const Vec2 currentSection = SubtractVec2(g.rc, g.lc);
  g.previousSection = SubtractVec2(g.rp, g.lp);
  const Vec2 leftSide = SubtractVec2(g.lc, g.lp);
  const Vec2 rightSide = SubtractVec2(g.rc, g.rp);
  g.sideDifference = SubtractVec2(rightSide, leftSide);
  g.leftSlope = SlopeOf(leftSide);
  g.rightSlope = SlopeOf(rightSide);
  g.leftFactor = FactorOf(g.leftSlope);
  g.rightFactor = FactorOf(g.rightSlope);
  g.currentReciprocal = ReciprocalHeight(currentSection);
  g.previousReciprocal = ReciprocalHeight(g.previousSection);
  g.leftReciprocal = ReciprocalHeight(leftSide);
  g.rightReciprocal = ReciprocalHeight(rightSide);

  // Sorted heights give the outer rows from the first and last corner. The two in between are the
  // rows where a cross-section and a side can meet inside the quad.
  float ys[4] = {g.lp.y, g.rp.y, g.lc.y, g.rc.y};
  std::sort(ys, ys + 4);
  const HalfRows half = HalfRowsOf(g.lp, g.rp, g.lc, g.rc);
  g.top = RoundCell(ys[0] + half.top);
  g.bottom = RoundCell(ys[3] + half.bottom);
  g.firstRowSkipped = half.top == 0.0f ? 1 : 0;
  g.lastRowSkipped = half.bottom == 1.0f ? 1 : 0;
  g.middleRows[0] = RoundCell(ys[1]);
  g.middleRows[1] = RoundCell(ys[2]);
  return g;
}

// The ends start inverted, so a row without a crossing has its start right of its end and paints
// nothing. The same values let the first crossing found win both comparisons in
// AddSectionCrossings.
void ResetSpan(RowSpan* span) {
  span->left = SpanEnd{};
  span->right = SpanEnd{};
  span->left.x = 100000.0f;
  span->right.x = -100000.0f;
  span->left.limit = 100000.0f;
  span->right.limit = -100000.0f;
  span->crossings = 0;
}

// The crossings of the row with the quad's two cross-sections (or, folded,
// with the fold point's two pieces of them).
void AddSectionCrossings(RowSpan* span, const QuadGeometry& g, int32_t kind, Vec2 fold, float y) {
  Vec2 previousFrom, previousTo, currentFrom, currentTo;
  if (kind == kQuadPlain) {
    previousFrom = g.lp, previousTo = g.rp, currentFrom = g.lc, currentTo = g.rc;
  } else if (kind == kQuadFoldedRight) {
    previousFrom = fold, previousTo = g.rp, currentFrom = fold, currentTo = g.rc;
  } else if (kind == kQuadFoldedLeft) {
    previousFrom = g.lp, previousTo = fold, currentFrom = g.lc, currentTo = fold;
  } else {
    return;
  }
  const float px = EdgeCrossingX(previousFrom, previousTo, y);
  if (px != kNoIntersection) {
    SpanEnd end;
    end.x = px;
    // The position across is measured along the whole section even when a fold cuts it short, so a
    // folded triangle keeps the coordinates of the full quad.
    end.coordinates = Vec2{0.0f, (y - g.lp.y) * g.previousReciprocal};
    end.limit = px;
    span->left = end;
    span->right = end;
    span->crossings = 1;
  }
  const float cx = EdgeCrossingX(currentFrom, currentTo, y);
  if (cx != kNoIntersection) {
    SpanEnd end;
    end.x = cx;
    end.coordinates = Vec2{1.0f, (y - g.lc.y) * g.currentReciprocal};
    // The limit is the end itself: a cross-section has no ramp of partial coverage, unlike a side.
    end.limit = cx;
    // Both tests hold when the previous section missed the row, because the reset ends are still
    // in place, and the one crossing then serves as left and right end.
    const bool left = cx <= span->left.x;
    const bool right = cx >= span->right.x;
    if (left) span->left = end;
    if (right) span->right = end;
    ++span->crossings;
  }
}

// The margin of one row catches the rows beside a corner, where a side's ramp can still reach into
// a span that ends on a cross-section.
bool NearMiddleRow(const QuadGeometry& g, int32_t y) {
  return std::abs(y - g.middleRows[0]) <= 1 || std::abs(y - g.middleRows[1]) <= 1;
}

}  // namespace

CellDirtyMarks::CellDirtyMarks(CCanvas* canvas, plat::SrwLock& lock) : canvas_(canvas), lock_(lock) {
  // Flush and Spread index the span arrays by row, so both must hold at least one entry for each
  // canvas row.
  usable_ = canvas != nullptr && canvas->height > 0 && canvas->width > 0 && canvas->spanMin.size >= canvas->height &&
            canvas->spanMax.size >= canvas->height;
}

void CellDirtyMarks::MarkRow(int32_t y, int32_t first, int32_t last) {
  if (!usable_) return;
  // The batch is emptied before the new row is stored, so the 65th row triggers the first
  // hand-over. The lock is taken here because Flush itself takes none.
  if (count_ == kBatch) {
    plat::SrwLockGuard guard(lock_);
    Flush();
  }
  rows_[count_++] = Row{y, first, last};
}

void CellDirtyMarks::Finish(int32_t first, int32_t last) {
  if (!usable_) return;
  // One hold of the lock covers both steps: Spread reads the spans that Flush has just merged, so
  // the last batch has to be in first.
  plat::SrwLockGuard guard(lock_);
  Flush();
  Spread(first, last);
}

void CellDirtyMarks::Flush() {
  for (int32_t i = 0; i < count_; ++i) {
    const Row& row = rows_[i];
    if (row.y < 0 || row.y >= canvas_->height) continue;
    canvas_->AddDirtySpan(row.y, row.first, row.last);
    canvas_->AddDirtyColumns(row.first, row.last);
  }
  count_ = 0;
}

// Widens the spans in place, with the lock held by the caller. Each row is overwritten while its
// neighbour still needs the old span, so the unwidened values travel along in the here and above
// variables. Reading lo[j - 1] instead would carry one row's span down through all the rows below
// it.
void CellDirtyMarks::Spread(int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, canvas_->height - 1);
  if (first > last) return;
  int32_t* lo = canvas_->spanMin.data;
  int32_t* hi = canvas_->spanMax.data;
  // INT_MAX and -1 are neutral for the minimum and the maximum, so the first and last row take
  // nothing from outside the range.
  int32_t aboveLo = INT_MAX, aboveHi = -1;
  int32_t hereLo = lo[first], hereHi = hi[first];
  for (int32_t j = first; j <= last; ++j) {
    const int32_t belowLo = j < last ? lo[j + 1] : INT_MAX;
    const int32_t belowHi = j < last ? hi[j + 1] : -1;
    lo[j] = std::min({hereLo, aboveLo, belowLo});
    hi[j] = std::max({hereHi, aboveHi, belowHi});
    aboveLo = hereLo, aboveHi = hereHi;
    hereLo = belowLo, hereHi = belowHi;
  }
  // The row outside takes the already widened span. The test on hi passes over an empty one.
  if (first > 0 && hi[first] >= 0) {
    lo[first - 1] = std::min(lo[first - 1], lo[first]);
    hi[first - 1] = std::max(hi[first - 1], hi[first]);
  }
  if (last + 1 < canvas_->height && hi[last] >= 0) {
    lo[last + 1] = std::min(lo[last + 1], lo[last]);
    hi[last + 1] = std::max(hi[last + 1], hi[last]);
  }
  canvas_->AddDirtyRows(first - 1, last + 1);
}

uint32_t ProtectionWeight(uint32_t value) {
  const uint32_t lo = value & 0xFF;
  const uint32_t hi = value >> 8;
  // The two protections combine like stacked masks: 128 and 128 give 255 - 16129 / 255 = 192.
  // Either byte at 255 gives 255, and so do two high ones such as 250 and 250, because the
  // division truncates 25 / 255 to 0.
  return 255u - ((255u - lo) * (255u - hi)) / 255u;
}

void KeepAlphaColour(CPaintCell* cell, uint32_t oldColour, CPixel paper) {
  const uint32_t oldAlpha = oldColour >> 24;
  const uint32_t painted = cell->colour;
  const uint32_t paintedAlpha = painted >> 24;
  uint32_t rgb = painted & 0x00FFFFFFu;
  if (paintedAlpha < oldAlpha) {
    // The divisor is at least 1, because paintedAlpha is below oldAlpha here. With old 200 and
    // painted 100 the lost alpha is 100 x 255 / 155 = 164.
    const uint32_t lost = (oldAlpha - paintedAlpha) * 255u / (255u - paintedAlpha);
    CPixel under = (lost << 24) | (paper & 0x00FFFFFFu);
    CompositeOver(&under, painted);
    rgb = under & 0x00FFFFFFu;
  }
  cell->colour = (oldAlpha << 24) | rgb;
}

void KeepAlpha(CPaintCell* cell, uint32_t oldColour, uint16_t oldHeight, CPixel paper) {
  const uint32_t oldAlpha = oldColour >> 24;
  // Fixed-point scaling of 0..255 to 0..256: 255 gives 256, 128 gives 129 and 0 gives 0. The
  // largest product still fits in 32 unsigned bits.
  const uint32_t share = (oldAlpha * 8454401u) >> 23;
  // The difference is taken signed, as paint may lower the height. From 100 to 200 at old alpha
  // 128 the move is 100 x 129 / 256, rounded to 50, and the height becomes 150. At old alpha 0 the
  // height does not move.
  const int32_t moved = static_cast<int32_t>(cell->height) - static_cast<int32_t>(oldHeight);
  cell->height = static_cast<uint16_t>(static_cast<int32_t>(oldHeight) +
                                       RoundToEven(static_cast<double>(moved) * share / 256.0));
  KeepAlphaColour(cell, oldColour, paper);
}

void EnsureBackupTile(plat::SrwLock& lock, CPaintCellMap* backup, int32_t index,
                      CPaintCellMap::CPaintCellTile* tile) {
  // Checked under the lock, so a copy another band is still making is never
  // taken for a finished one.
  plat::SrwLockGuard guard(lock);
  if (backup->GetTile(index, 1) == nullptr) backup->StoreTile(index, tile);
}

void AddEdgeCrossing(RowSpan* span, float y, int32_t enabled, Vec2 from, Vec2 to, Vec2 coordinates, float factor,
                     float slope) {
  // Sides are offered after the cross-sections, left before right, and fill only the ends still
  // open.
  if (span->crossings >= 2 || enabled == 0) return;
  const float x = EdgeCrossingX(from, to, y);
  if (x == kNoIntersection) return;
  SpanEnd end;
  end.x = x;
  end.coordinates = coordinates;
  end.factor = factor;
  end.onSide = 1;
  // Which end this crossing becomes is decided below, so both limits are prepared: at x 20 with
  // slope 3, full coverage starts at 23 for a left end and stops at 17 for a right one.
  SpanEnd asLeft = end;
  asLeft.limit = x + slope;
  SpanEnd asRight = end;
  asRight.limit = x - slope;
  if (span->crossings == 0) {
    span->left = asLeft;
    span->right = asRight;
  } else if (x <= span->left.x) {
    span->left = asLeft;
  } else {
    span->right = asRight;
  }
  ++span->crossings;
}

ResultCode RunSegmentBandJob(CToolBase* tool, SegmentBandJob* job) {
  return RasteriseSegmentRows(tool, job->target, job->kind, job->foldPoint, job->firstRow, job->endRow);
}

// Each row is solved on its own: the crossings give the span's two ends, the ends give the columns
// and the ramps of partial coverage, and the columns are then walked with coordinates, grain
// position and tile stepped along. Each cell passes the protection mask, then PaintDab, then the
// paint lock. Tiles are locked one at a time, and changed rows gather in the band's own dirty
// marks until the end.
ResultCode RasteriseSegmentRows(CToolBase* tool, const CanvasOpRecord* target, int32_t kind, Vec2 foldPoint,
                                int32_t firstRow, int32_t endRow) {
  // The grain navigator is required even when the grain depth is 0.
  if (target == nullptr || target->cells == nullptr || target->grain == nullptr) return kResultOutOfMemory;
  const QuadGeometry g = GeometryOf(tool);
  if (g.top >= g.bottom) return kResultSuccess;

  CPaintCellMap* map = target->cells->GetMap();
  CPaintCellNav local(map);
  if (local.IsValid() == 0) return kResultSuccess;  // the tiles are not in memory
  const Rect bounds = map->GetBounds();
  const int32_t width = bounds.right;
  const int32_t height = bounds.bottom;
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, height);

  CPaintCellMap* backup = target->composite != nullptr ? target->composite->GetMap() : nullptr;
  // Without a backup map the selection is ignored altogether and its cells are painted as
  // unprotected.
  const CImNav16* protection =
      backup != nullptr && target->selection != nullptr && target->selection->IsValid() != 0 ? target->selection
                                                                                               : nullptr;
  const int32_t paintLock = target->layer != nullptr && target->layer->preserveTransparency != 0 ? 1 : 0;
  CCanvas* canvas = tool->canvas;
  const CPixel paper = canvas != nullptr ? canvas->layerManager.paperColour : 0xFFFFFFFFu;
  const PaperGrainField grain(target, canvas != nullptr ? canvas->width : width,
                         canvas != nullptr ? canvas->height : height);
  CellDirtyMarks dirty(canvas, tool->lock);
  const int32_t tileColumns = TileColumns(width);

  // Stepped at the foot of the loop for every row, painted or not, so that the grain stays in
  // register with y.
  int64_t grainRow = grain.IsOn() != 0 ? grain.PositionY(firstRow) : 0;
  int32_t changedFirst = 100000000;
  int32_t changedLast = -100000000;
  RowSpan span;

  for (int32_t y = firstRow; y < endRow; ++y) {
    const float row = static_cast<float>(y);
    ResetSpan(&span);
    AddSectionCrossings(&span, g, kind, foldPoint, row);
    AddEdgeCrossing(&span, row, kind != kQuadFoldedRight ? 1 : 0, g.lp, g.lc,
                    Vec2{(row - g.lp.y) * g.leftReciprocal, 0.0f}, g.leftFactor, g.leftSlope);
    AddEdgeCrossing(&span, row, kind != kQuadFoldedLeft ? 1 : 0, g.rp, g.rc,
                    Vec2{(row - g.rp.y) * g.rightReciprocal, 1.0f}, g.rightFactor, g.leftSlope);

    // References, because the corner handling below moves x and factor, and the coordinate steps
    // and coverage read them afterwards.
    SpanEnd& left = span.left;
    SpanEnd& right = span.right;
    const bool nearMiddle = NearMiddleRow(g, y);
    int32_t start = RoundCell(left.x);
    int32_t leftLimit = RoundCell(left.limit);
    if (left.onSide != 0) {
      // A left side at x 10.3 with slope 0.4 starts at column 10 and is full from column 12.
      // Column 10 gets coverage 0 after clamping, and column 11 gets 0.7 x 256 = 179.
      start = RoundCell(left.x - 0.5f);
      leftLimit = RoundCell(left.limit + 1.5f);
    } else if (nearMiddle) {
      // A cross-section end close to a corner may lie inside the other
      // edge's partial coverage: the end moves out to that side's line.
      const float gl = LineXAtY(g.lp, g.lc, row);
      const float hl = gl + g.leftSlope;
      const float gr = LineXAtY(g.rp, g.rc, row);
      const float hr = gr + g.rightSlope;
      // The side's line must lie left of the end, and the end must fall within that side's ramp.
      // Only the ramp and the coordinate steps use the moved x: start was rounded before and
      // stays.
      if (left.x <= hl + 0.5f && gl < left.x) {
        leftLimit = RoundCell(hl + 1.5f);
        left.x = gl;
        left.factor = g.leftFactor;
      } else if (left.x <= hr + 0.5f && gr < left.x) {
        leftLimit = RoundCell(hr + 1.5f);
        left.x = gr;
        left.factor = g.rightFactor;
      }
    }
    int32_t end = RoundCell(right.x);
    int32_t rightLimit = RoundCell(right.limit);
    if (right.onSide != 0) {
      // Mirror of the left end: a right side at x 20.6 with slope 0.4 ends before column 21, and
      // its ramp begins at 19. Column 19 clamps to 256 and column 20 gets 0.6 x 256 = 154.
      end = RoundCell(right.x + 0.5f);
      rightLimit = RoundCell(right.limit - 1.0f);
    } else if (nearMiddle) {
      const float gl = LineXAtY(g.lp, g.lc, row);
      const float hl = gl - g.leftSlope;
      const float gr = LineXAtY(g.rp, g.rc, row);
      const float hr = gr - g.rightSlope;
      if (right.x >= hl - 0.5f && gl > right.x) {
        rightLimit = RoundCell(hl - 1.0f);
        right.x = gl;
        right.factor = g.leftFactor;
      } else if (right.x >= hr - 0.5f && gr > right.x) {
        rightLimit = RoundCell(hr - 1.0f);
        right.x = gr;
        right.factor = g.rightFactor;
      }
    }

    const bool skipped = (y == g.top && g.firstRowSkipped != 0) || (y == g.bottom - 1 && g.lastRowSkipped != 0);
    start = std::max(start, 0);
    end = std::min(end, width);
    rightLimit = std::min(rightLimit, width);
    // Keeps the ramps from overlapping in a narrow span: with limits 12 and 9 the left one becomes
    // 9, so column 10 takes the right edge's ramp.
    leftLimit = std::min(leftLimit, rightLimit);

    int32_t rowFirst = INT_MAX;
    int32_t rowLast = -1;
    if (!skipped && start < end) {
      PaperGrainField::Rows grainRows{};
      int64_t grainColumn = 0;
      if (grain.IsOn() != 0) {
        grainRows = grain.RowsAt(grainRow);
        grainColumn = grain.PositionX(start);
      }
      // Stepped once per column from the left end's values at column start - 1.
      const float extent = right.x - left.x;
      // A span of no width gets steps of 0, so its coordinates stay at the left end's.
      const float d = extent != 0.0f ? 1.0f / extent : 0.0f;
      const float acrossStep = (right.coordinates.y - left.coordinates.y) * d;
      const float alongStep = (right.coordinates.x - left.coordinates.x) * d;
      float across = left.coordinates.y;
      float along = left.coordinates.x;
      // The mask may be smaller than the layer. Rows and columns beyond it count as unprotected.
      const uint16_t* protectionRow =
          protection != nullptr && y < protection->GetHeight() ? protection->GetRow(y) : nullptr;
      const int32_t protectionWidth = protection != nullptr ? protection->GetWidth() : 0;

      // No column maps to -1, since start is at least 0, so the first cell always fetches its
      // tile.
      int32_t tileColumn = -1;
      int32_t tileIndex = -1;
      CPaintCellMap::CPaintCellTile* tile = nullptr;
      CPaintCell* cells = nullptr;
      int32_t tileBackedUp = 0;
      const int32_t rowInTile = (y & kTileMask) * kTileSize;

      for (int32_t x = start; x < end; ++x) {
        across += acrossStep;
        along += alongStep;
        if ((x >> kTileShift) != tileColumn) {
          // cells is set only after a successful lock, so it also tells whether there is a lock to
          // release before moving on.
          if (cells != nullptr) tile->UnlockPixels(nullptr);
          cells = nullptr;
          tileColumn = x >> kTileShift;
          tileIndex = tileColumn + (y >> kTileShift) * tileColumns;
          tile = map->GetTile(tileIndex, 1);
          if (tile == nullptr) tile = map->GetTileLocked(tileIndex, 0);
          void* pixels = nullptr;
          if (tile != nullptr && tile->LockPixels(&pixels, nullptr) == kResultSuccess)
            cells = static_cast<CPaintCell*>(pixels);
          tileBackedUp = 0;
        }
        const int64_t grainHere = grainColumn;
        // The coordinates and the grain advance before the first continue, so a skipped cell does
        // not shift those to its right.
        if (grain.IsOn() != 0) grainColumn = grain.StepX(grainColumn);
        if (cells == nullptr) continue;  // a tile that cannot be had is not painted

        if (protectionRow != nullptr && x < protectionWidth) {
          const uint32_t w = ProtectionWeight(protectionRow[x]);
          if (w == 255u) continue;
          // The copy must be in place before PaintDab changes the cell. The flag spares the lock
          // for the rest of this row's run through the tile.
          if (w != 0 && tileBackedUp == 0) {
            EnsureBackupTile(tool->lock, backup, tileIndex, tile);
            tileBackedUp = 1;
          }
        }

        const Vec2 coordinates{std::clamp(along, 0.0f, 1.0f), std::clamp(across, 0.0f, 1.0f)};
        // The section is interpolated as a vector and then measured: the previous section's length
        // at along 0, the current one's at 1.
        const float cellWidth = Length(AddVec2(g.previousSection, ScaleVec2(g.sideDifference, coordinates.x)));
        int32_t coverage = 256;
        const float column = static_cast<float>(x);
        if (x < leftLimit) {
          coverage = RoundCell((column - left.x) * 256.0f * left.factor);
        } else if (x >= rightLimit) {
          coverage = RoundCell((right.x - column) * 256.0f * right.factor);
        }
        // The ramps run below 0 just outside an edge and past 256 further in, so the clamp gives
        // both their final value.
        coverage = std::clamp(coverage, 0, 256);
        int32_t grainValue = 0;
        if (grain.IsOn() != 0) grainValue = grain.Value(grain.Height(grainRows, grainHere), 1);

        CPaintCell* cell = cells + rowInTile + (x & kTileMask);
        // Taken before PaintDab works in place. The paint lock needs the old colour and height,
        // and the comparison below keeps unchanged cells out of the dirty span.
        const uint32_t oldColour = cell->colour;
        const uint32_t oldSecond = cell->GetSecondWord();
        const uint16_t oldHeight = cell->height;
        tool->PaintDab(cell, grainValue, &coordinates, cellWidth, coverage);
        if (paintLock != 0) KeepAlpha(cell, oldColour, oldHeight, paper);
        if (cell->colour != oldColour || cell->GetSecondWord() != oldSecond) {
          rowFirst = std::min(rowFirst, x);
          rowLast = x;
        }
      }
      if (cells != nullptr) tile->UnlockPixels(nullptr);
    }
    if (grain.IsOn() != 0) grainRow = grain.StepY(grainRow);

    if (rowLast >= 0) {
      changedFirst = std::min(changedFirst, y);
      changedLast = std::max(changedLast, y);
      // One column is added on each side: changes in 40..55 mark 39..56, within the layer.
      dirty.MarkRow(y, std::max(rowFirst - 1, 0), std::min(rowLast + 1, width - 1));
    }
  }

  if (changedLast >= changedFirst) dirty.Finish(changedFirst, changedLast);
  return kResultSuccess;
}

void BackUpProtectedTiles(const CanvasOpRecord* target, const Rect& rect) {
  if (target == nullptr || target->cells == nullptr || target->composite == nullptr ||
      target->selection == nullptr || target->selection->IsValid() == 0)
    return;
  CPaintCellMap* map = target->cells->GetMap();
  CPaintCellMap* backup = target->composite->GetMap();
  const CImNav16* protection = target->selection;
  const Rect bounds = map->GetBounds();
  // Clipping to the mask as well keeps the row and column reads below inside it.
  const Rect area = ClipRectToRect(
      ClipRectToRect(rect, bounds), Rect{0, 0, protection->GetWidth(), protection->GetHeight()});
  if (area.IsEmpty()) return;
  const int32_t columns = TileColumns(bounds.right);
  // Rounded down to the tile's first row, so a rectangle that starts inside a tile still visits
  // that tile.
  for (int32_t tileTop = area.top & ~kTileMask; tileTop < area.bottom; tileTop += kTileSize) {
    for (int32_t tileLeft = area.left & ~kTileMask; tileLeft < area.right; tileLeft += kTileSize) {
      const int32_t index = TileIndexOf(tileLeft, tileTop, columns);
      if (backup->GetTile(index, 1) != nullptr) continue;
      CPaintCellMap::CPaintCellTile* tile = map->GetTile(index, 1);
      const Rect part = ClipRectToRect(area, Rect{tileLeft, tileTop, tileLeft + kTileSize, tileTop + kTileSize});
      bool partial = false;
      for (int32_t y = part.top; y < part.bottom && !partial; ++y) {
        const uint16_t* row = protection->GetRow(y);
        for (int32_t x = part.left; x < part.right; ++x) {
          const uint32_t w = ProtectionWeight(row[x]);
          // One partly protected cell is enough to copy the tile. Cells with weight 0 or 255 do
          // not call for a copy.
          if (w != 0 && w != 255u) {
            partial = true;
            break;
          }
        }
      }
      if (!partial) continue;
      // A missing layer tile is copied as the empty tile it stands for.
      if (tile == nullptr) tile = map->GetTileLocked(index, 0);
      backup->StoreTile(index, tile);
    }
  }
}

ResultCode RunGrainRangeJob(CToolBase* tool, GrainRangeJob* job) {
  SampleGrainRange(tool, job->diameter, job->target, job->rect, job->firstRow, job->rowCount, job->shift);
  return kResultSuccess;
}

void SampleGrainRange(CToolBase* tool, float diameter, const CanvasOpRecord* target, const Rect& rect,
                      int32_t firstRow, int32_t rowCount, int32_t shift) {
  if (target == nullptr || target->grainDepth == 0) return;
  CCanvas* canvas = tool->canvas;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  if (canvas != nullptr) {
    // The canvas size only centres the grain image. The layer's bounds stand in when there is no
    // canvas.
    canvasWidth = canvas->width;
    canvasHeight = canvas->height;
  } else if (target->cells != nullptr) {
    canvasWidth = target->cells->GetMap()->GetBounds().right;
    canvasHeight = target->cells->GetMap()->GetBounds().bottom;
  }
  const PaperGrainField grain(target, canvasWidth, canvasHeight);
  int32_t maximum = 0;
  int32_t minimum = 999999999;
  if (grain.IsOn() != 0) {
    const Vec2 centre{tool->currentState.point.x, tool->currentState.point.y};
    // Scales the dab's radius to 100, so the squared distance indexes the falloff table directly:
    // at diameter 40 a cell 10 columns from the centre has dx 50 and index 2500. The radius is
    // taken as at least 1, which also rules out division by zero.
    const float k = 100.0f / std::max(diameter / 2.0f, 1.0f);
    const int32_t top = rect.top + firstRow;
    for (int32_t y = top; y < top + rowCount; ++y) {
      const PaperGrainField::Rows rows = grain.RowsAt(grain.PositionY(y));
      const float dy = (static_cast<float>(y) - centre.y) * k;
      int64_t position = grain.PositionX(rect.left);
      for (int32_t x = rect.left; x < rect.right; ++x, position = grain.StepX(position)) {
        const float dx = (static_cast<float>(x) - centre.x) * k;
        const float distance = dx * dx + dy * dy;
        // Bounds the distance before it is converted, and the negated form also drops values that
        // are not numbers.
        if (!(distance < 9999.5f)) continue;
        const int32_t i = RoundToEven(static_cast<double>(distance));
        if (i >= kSoftFalloffEntries) continue;
        const int32_t v = grain.Value(grain.Height(rows, position), shift);
        // A maximum of 0 means nothing found yet, so until a value above 0 turns up each cell sets
        // both ends afresh.
        if (maximum == 0) {
          maximum = v;
          minimum = v;
          continue;
        }
        const auto q = static_cast<uint32_t>(RoundToEven(static_cast<double>(SoftFalloffTable[i]) * 256.0));
        // The range moves only part of the way to a new extreme: from 100 toward 140 with q 128 it
        // adds (40 x 128 + 127) >> 8 = 20 and reaches 120. The result therefore depends on the
        // order in which cells are visited.
        if (v > maximum) maximum += static_cast<int32_t>((static_cast<uint32_t>(v - maximum) * q + 127) >> 8);
        if (v < minimum) minimum -= static_cast<int32_t>((static_cast<uint32_t>(minimum - v) * q + 127) >> 8);
      }
    }
  }
  // The scan works on locals, so the lock is held only for this merge. A band that found nothing
  // brings 999999999 as its minimum and cannot lower the shared one.
  plat::SrwLockGuard guard(tool->lock);
  tool->currentState.grainMaximum = std::max(tool->currentState.grainMaximum, maximum);
  tool->currentState.grainMinimum = std::min(tool->currentState.grainMinimum, minimum);
}

int32_t GrainValueAt(const CanvasOpRecord* target, int32_t canvasWidth, int32_t canvasHeight, int32_t x, int32_t y,
                     int32_t shift) {
  if (target == nullptr) return 0;
  const PaperGrainField grain(target, canvasWidth, canvasHeight);
  if (grain.IsOn() == 0) return 0;
  // Builds the same field as the rasteriser and starts from absolute positions instead of
  // stepping, which gives the same value because the steps wrap over the same span.
  return grain.Value(grain.Height(grain.RowsAt(grain.PositionY(y)), grain.PositionX(x)), shift);
}
