#pragma once
// The steps the spraying tools share: the airbrush, the clone brush (an
// airbrush), the glitter gun and the gloop pen start their strokes alike,
// lean their footprint the same way with the pen, split a step's rows into
// bands alike and mark what changed on the canvas alike.
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"

class CPaintCellMap;
class CTransitTile;

// One band of one step's rows: the rectangle and the band's rows from its
// top, and what every row of the step shares.
struct SprayBandRecord {
  CanvasOpRecord* target = nullptr;
  Rect rect;
  int32_t firstRow = 0;
  int32_t endRow = 0;  // exclusive
  float radius = 0.0f;
  float sine = 0.0f;
  float cosine = 0.0f;
  float tilt = 1.0f;
  float strength = 0.0f;
};
using SprayBandRecords = vCArray<SprayBandRecord>;

// A band's work: the rows of the record. A job group's item function.
using SprayRowsFunction = ResultCode (*)(void* tool, void* record);

// The spraying tools' StrokeBegin: nothing is painted; the changed rectangle
// is empty and both midpoints stand at the current sample.
ResultCode BeginSprayStroke(CToolBase* tool, Rect* rect);

// A step's start and end: the current midpoint at the current sample, its
// distance from the previous one and the segment kind of a middle piece;
// then the stroke's length grown by that distance and the midpoint kept.
void BeginSprayStep(CToolBase* tool);
void EndSprayStep(CToolBase* tool);

// The protection mask a spray respects, only while a selection's backup
// exists (null otherwise).
const CImNav16* SprayProtection(const CanvasOpRecord* target);

// The tilt of the step, as the tilt row (3) and the forced tilt shape it: t
// taken by the row's amount m for the forced-tilt property (t x m, plus 1 for
// m <= 0, then 0.7 t + 0.3 for m < 0), capped at 1 - forcedTilt / 1.6, and
// never 0 or below (an upright pen), so that nothing divides by it.
float ShapedSprayTilt(CToolBase* tool, float tilt, float forcedTilt);

// The direction a spraying tool's cursor shows, in radians: across the
// stroke's normal, turned a quarter (three quarters while bristleOrder is
// set) for a nearly upright pen, less the view's rotation.
float SprayStylusDirection(CToolBase* tool);

// The spray's direction in radians, (1.5 - a) x 2 pi: a the current sample's
// azimuth in turns, or for a nearly upright pen (tilt above 0.95) the
// direction of the stroke, turned half round while bristleOrder is set.
float SprayAngle(CToolBase* tool, float tilt);

// The footprint of a tilted spray of radius r: x from -r to r, y from
// -r / sqrt(t) to r (0.9 t^2 / (1 - 0.7654321 (1 - t^2)) + 0.1), turned by
// (s, c) and moved to the centre, as the rounded bounding box (unclipped).
Rect SprayFootprint(Vec2 centre, float r, float s, float c, float t);
// The box x from -r to r, y from top to bottom, turned by (s, c) and moved to
// the centre, as the rounded bounding box (unclipped).
Rect TurnedSprayBox(Vec2 centre, float r, float top, float bottom, float s, float c);

// The rectangle clipped into the canvas (0..width, 0..height).
Rect ClipToCanvasBounds(const CCanvas* canvas, const CanvasOpRecord* target, const Rect& rect);

// Whether a step over the area sprays: the layer's map takes 16-bit
// coverage and the area is not empty.
bool SprayReachesArea(const CanvasOpRecord* target, const Rect& area);

// A step's spray over the record's rectangle: the undo snapshot of the
// rectangle and the backups of its protected tiles, then the rows in bands
// (RunSprayBands, whose answer it gives).
ResultCode SprayStepRows(CToolBase* tool, SprayBandRecords* records, const SprayBandRecord& step,
                         SprayRowsFunction rows);

// Runs the rows of the whole-step record in bands on a job group when
// multithreading is on, there are at least two workers and the rectangle
// has more than 11 rows and at least kLeastBandedCells cells (bands.h;
// min(2K + 1, 16) bands of at least 4 rows), else at once. 5 when the band records cannot grow (nothing is painted).
ResultCode RunSprayBands(CToolBase* tool, SprayBandRecords* records, const SprayBandRecord& whole,
                         SprayRowsFunction rows);

// The changed spans of a band's rows, gathered as the rows are sprayed and
// marked on the canvas under the tool's lock when the band ends: each row's
// span and the changed columns, then the rows that changed.
class SprayDirtyRows {
 public:
  SprayDirtyRows(CToolBase* tool, int32_t firstRow, int32_t rowCount);
  ~SprayDirtyRows();
  SprayDirtyRows(const SprayDirtyRows&) = delete;
  SprayDirtyRows& operator=(const SprayDirtyRows&) = delete;

  // Columns first..last (inclusive) of the canvas row changed.
  void Mark(int32_t row, int32_t first, int32_t last);
  // Hands the gathered spans to the canvas.
  void Flush();

 private:
  CToolBase* tool_;
  int32_t firstRow_;
  vCArray<Point> spans_;  // {first, last} by row from firstRow; first > last for none
  bool any_ = false;
};

// The 16-bit coverage of a row's cells in the map's transit tiles, walked
// left to right: the tile pointer is kept while the row stays in one tile.
class TransitRowWalk {
 public:
  TransitRowWalk(CPaintCellMap* map, int32_t row);
  // The coverage entry of the column, its tile made when missing and create
  // is set; null when it is missing and not made, and off the map: a layer
  // can be narrower than its canvas, and past its right edge the tile index
  // would name a tile of the next tile row.
  uint16_t* At(int32_t x, bool create);

 private:
  CPaintCellMap* map_;
  int32_t columns_;
  int32_t width_;
  bool rowOnMap_;
  int32_t rowBase_;
  int32_t rowOffset_;
  int32_t tileColumn_ = -1;
  uint16_t* entries_ = nullptr;
  bool tried_ = false;
};

// Schlick's bias of v by b: denser toward one side. At a bias of 0 the
// formula is infinity times 0 where v is full; its limit is taken there
// (full stays full, anything less vanishes), so no NaN leaves it.
inline float SprayBias(float v, float b) {
  if (!(b > 0.0f)) return v >= 1.0f ? 1.0f : 0.0f;
  return v / ((1.0f / b - 2.0f) * (1.0f - v) + 1.0f);
}

// A spraying tool's stroke lays 16-bit coverage: the transit tiles are made
// in that format unless a stroke's tiles are still there.
void UseTransitCoverage(CanvasOpRecord* target);

// Coverage raised by an amount a (0..65536): c + ((65535 - c) x a >> 16),
// at most 65535.
inline uint16_t RaisedCoverage(uint32_t c, uint32_t a) {
  const uint32_t raised = c + (((65535u - c) * a) >> 16);
  return static_cast<uint16_t>(raised > 65535u ? 65535u : raised);
}

// The weight 0..255 of a protection value: 255 keeps the cell untouched.
inline uint32_t SprayProtectionWeight(uint32_t value) {
  const uint32_t lo = value & 0xFF;
  const uint32_t hi = value >> 8;
  return 255u - ((255u - hi) * (255u - lo)) / 255u;
}

// One row's cells as a spray covers them: their 16-bit coverage, walked left
// to right, and the row of the protection mask (none without one).
class SprayRowCells {
 public:
  SprayRowCells(CPaintCellMap* map, const CImNav16* protection, int32_t y);
  // Whether the protection keeps the cell untouched.
  bool Protected(int32_t x) const {
    return protectionRow_ != nullptr && x < protectionWidth_ && SprayProtectionWeight(protectionRow_[x]) == 255u;
  }
  // The cell's coverage raised by the amount (1..65536), its tile made when
  // missing: the raised coverage, or -1 when nothing changed (no tile, or
  // the raise rounds to nothing).
  int32_t Raise(int32_t x, int32_t amount);

 private:
  TransitRowWalk walk_;
  const uint16_t* protectionRow_;
  int32_t protectionWidth_;
};

// The sine and cosine of an angle in radians from the program's table,
// interpolated between its two entries around the angle.
void SinCosFromTable(float angle, float* sine, float* cosine);

// Nearest, ties to even, of a value in 0..2^22 (a falloff index, a coverage
// amount): the float's own rounding, without a library call per cell.
inline int32_t RoundSmallToEven(float v) { return static_cast<int32_t>((v + 8388608.0f) - 8388608.0f); }

// Where a cell lies in a tilted footprint: with u = (cx - x) k and v the
// row's, along = u s + v c and across = u c - v s, and its reach along^2 t +
// across^2, which is below the footprint's limit inside it.
struct SprayPlace {
  float along;
  float reach;
};
inline SprayPlace SprayPlaceOf(float u, float v, float s, float c, float t) {
  const float along = u * s + v * c;
  const float across = u * c - v * s;
  return {along, along * along * t + across * across};
}

// The columns [*from, *to) of a row (within left..right) that can lie inside
// a tilted footprint: every cell whose along^2 t + across^2 falls below the
// limit, with u = (cx - x) k, v the row's, along = u s + v c and across =
// u c - v s. A little wider than exact, so the cells' own test still
// decides; an empty range when none can.
void SprayRowReach(float v, float k, float cx, float s, float c, float t, float limit, int32_t left, int32_t right,
                   int32_t* from, int32_t* to);

// Nearest, ties to even; far-off values stay far off instead of overflowing
// the conversion, and a value that is not a number becomes 0.
int32_t SprayRound(float v);
