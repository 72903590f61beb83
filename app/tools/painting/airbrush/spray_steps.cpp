// The spraying tools' shared steps.
#include "app/tools/painting/airbrush/spray_steps.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_rendering.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

constexpr float kTwoPi = 6.2831853071795864769f;
constexpr int32_t kLargestUnsplitRows = 11;
constexpr int32_t kMinimumBandRows = 4;
constexpr int32_t kMostBands = 16;
// The property the tilt row modulates: the forced tilt.
constexpr uint32_t kPropertyForcedTilt = 0xB2D05E39;

}  // namespace

int32_t SprayRound(float v) {
  // The negated test also catches NaN, which becomes 0. The bounds have to come before the
  // conversion, because a float outside the integer's range has no defined result.
  if (!(v > -1e9f)) return v == v ? -1000000000 : 0;
  if (v > 1e9f) return 1000000000;
  return RoundToEven(static_cast<double>(v));
}

void SinCosFromTable(float angle, float* sine, float* cosine) {
  float a = angle;
  if (a < 0.0f) a += kTwoPi;
  // One turn spans 7999 steps. An angle of -pi/2 is first raised to three quarters of a turn,
  // giving t = 5999.25: entry 5999 blended a quarter of the way toward 6000.
  float t = a * 63992.0f / (16.0f * 3.14159265f);
  if (!(t >= 0.0f)) t = 0.0f;
  // The index stops at 7999 and its neighbour is read as well, so the table must have an entry
  // 8000.
  const int32_t i = t < 7999.0f ? static_cast<int32_t>(t) : 7999;
  const float f = std::min(t - static_cast<float>(i), 1.0f);
  const SinCosPair& p = SinCosTable[i];
  const SinCosPair& q = SinCosTable[i + 1];
  *sine = p.sine + (q.sine - p.sine) * f;
  *cosine = p.cosine + (q.cosine - p.cosine) * f;
}

ResultCode BeginSprayStroke(CToolBase* tool, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  const Vec2 here{tool->currentState.point.x, tool->currentState.point.y};
  // Both midpoints start at the pen, so the first step measures its length from here and not from
  // where the last stroke ended.
  tool->previousMidpoint = here;
  tool->currentMidpoint = here;
  return kResultSuccess;
}

// Finds the columns of one row that can lie in the tilted footprint by solving along * along * t +
// across * across = limit for u, the scaled distance from the centre. The result is the half-open
// range from..to within left..right, empty when the row misses the footprint. It may be too wide
// but not too narrow, so callers still test each cell.
void SprayRowReach(float v, float k, float cx, float s, float c, float t, float limit, int32_t left, int32_t right,
                   int32_t* from, int32_t* to) {
  *from = left;
  *to = left;
  const double a = static_cast<double>(t) * s * s + static_cast<double>(c) * c;
  const double b = 2.0 * v * s * c * (static_cast<double>(t) - 1.0);
  // The limit is widened by 1 percent and 1, so that rounding in the cells' own float test cannot
  // put a painted cell outside the range.
  const double slack = static_cast<double>(limit) * 1.01 + 1.0;
  const double c0 = static_cast<double>(v) * v * (static_cast<double>(t) * c * c + static_cast<double>(s) * s) - slack;
  const double disc = b * b - 4.0 * a * c0;
  if (!(disc >= 0.0) || !(a > 0.0) || !(k > 0.0f)) {
    if (!(a > 0.0) || !(k > 0.0f)) *to = right;  // nothing to solve by: every column
    return;
  }
  const double root = std::sqrt(disc);
  const double u1 = (-b - root) / (2.0 * a);
  const double u2 = (-b + root) / (2.0 * a);
  // u grows to the left, so the larger root gives the first column. Upright, with r = 10, cx = 50
  // and v = 0, the roots are about 10.05 cells away, which yields 38 and 63: one column spare on
  // the left, and two added on the right because the end is exclusive.
  const double x1 = std::floor(cx - u2 / k) - 1.0;
  const double x2 = std::ceil(cx - u1 / k) + 2.0;
  *from = static_cast<int32_t>(std::clamp(x1, static_cast<double>(left), static_cast<double>(right)));
  *to = static_cast<int32_t>(std::clamp(x2, static_cast<double>(*from), static_cast<double>(right)));
}

void BeginSprayStep(CToolBase* tool) {
  tool->currentMidpoint = Vec2{tool->currentState.point.x, tool->currentState.point.y};
  // previousMidpoint is still the last step's point here; EndSprayStep moves it on.
  tool->segmentLength = std::hypot(tool->currentMidpoint.x - tool->previousMidpoint.x,
                                   tool->currentMidpoint.y - tool->previousMidpoint.y);
  tool->SegmentKind = kSegmentMiddle;
}

void EndSprayStep(CToolBase* tool) {
  // Must run once per step, after BeginSprayStep: a second call would count the same segment
  // again, and a missing one would leave it out of the length the fade goes by.
  tool->strokeLength += tool->segmentLength;
  tool->previousMidpoint = tool->currentMidpoint;
}

const CImNav16* SprayProtection(const CanvasOpRecord* target) {
  // A null result means that no mask holds the spray back; SprayRowCells accepts it as such.
  if (target->composite == nullptr || target->selection == nullptr || target->selection->IsValid() == 0)
    return nullptr;
  return target->selection;
}

void UseTransitCoverage(CanvasOpRecord* target) {
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  // The format is chosen only while the map has no transit tiles. Tiles of another format are left
  // as they are, and SprayReachesArea then turns the step down.
  if (map != nullptr && map->IsTransitPresent() == 0) map->SetTransitFormat(0);
}

float SprayStylusDirection(CToolBase* tool) {
  const Vec2 n = tool->currentState.normal;
  float b = std::atan2(-n.x, n.y) / kTwoPi + 0.75f;
  if (b > 1.0f) b -= 1.0f;
  // A nearly upright pen gets a fixed extra turn, a quarter or three quarters, so the two bristle
  // orders come out half a turn apart.
  if (tool->currentState.point.tilt > 0.95f) b += tool->bristleOrder != 0 ? 0.75f : 0.25f;
  const float turns = tool->canvas != nullptr ? tool->canvas->rotation : 0.0f;
  float d = std::fmod((1.5f - b - turns) * kTwoPi, kTwoPi);
  // fmod keeps the sign of its first argument, so a negative angle needs one more turn to land in
  // 0 to 2 pi.
  if (d < 0.0f) d += kTwoPi;
  return d;
}

float ShapedSprayTilt(CToolBase* tool, float tilt, float forcedTilt) {
  float t = tilt;
  const float m = tool->LookupModulation(kModulationTilt, kPropertyForcedTilt);
  if (m > kNoModulation) {
    // A positive factor scales the tilt, 0 makes the pen upright, and a negative one turns the
    // response round and squeezes it toward 1: tilt 0.6 with -0.5 gives -0.3, then 0.7, then 0.79.
    t *= m;
    if (m <= 0.0f) t += 1.0f;
    if (m < 0.0f) t = t * 0.7f + 0.3f;
  }
  // A forced tilt of 0.8 caps the value at 0.5, and the full 1 still leaves 0.375. The last call
  // then makes the result fit for the division in SprayFootprint.
  t = std::min(t, 1.0f - forcedTilt / 1.6f);
  return CToolBase::DivisibleTilt(t);
}

float SprayAngle(CToolBase* tool, float tilt) {
  float a = tool->currentState.point.azimuth;
  // An upright pen has no lean to take an angle from, so the direction of travel is used, turned
  // by half for the other bristle order.
  if (tilt > 0.95f) {
    const Vec2 d = tool->currentState.direction;
    a = std::atan2(d.y, d.x) / kTwoPi;
    if (tool->bristleOrder != 0) a += 0.5f;
  }
  return (1.5f - a) * kTwoPi;
}

Rect SprayFootprint(Vec2 centre, float r, float s, float c, float t) {
  // Needs a tilt above 0. At 1 the box is the square of side 2r; at 0.25 it reaches 2r on one side
  // and about 0.3r on the other.
  const float top = -r / std::sqrt(t);
  const float bottom = r * (0.9f * t * t / (1.0f - 0.7654321f * (1.0f - t * t)) + 0.1f);
  return TurnedSprayBox(centre, r, top, bottom, s, c);
}

Rect TurnedSprayBox(Vec2 centre, float r, float top, float bottom, float s, float c) {
  const Vec2 corners[4] = {{-r, top}, {r, top}, {r, bottom}, {-r, bottom}};
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (const Vec2& p : corners) {
    const float x = p.x * c + p.y * s;
    const float y = p.y * c - p.x * s;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  return Rect{SprayRound(minX + centre.x), SprayRound(minY + centre.y), SprayRound(maxX + centre.x),
              SprayRound(maxY + centre.y)};
}

Rect ClipToCanvasBounds(const CCanvas* canvas, const CanvasOpRecord* target, const Rect& rect) {
  int32_t width = 0;
  int32_t height = 0;
  if (canvas != nullptr) {
    width = canvas->width;
    height = canvas->height;
  } else if (target != nullptr && target->cells != nullptr) {
    const Rect bounds = target->cells->GetMap()->GetBounds();
    width = bounds.right;
    height = bounds.bottom;
  }
  // A rectangle wholly off the canvas comes out with its edges crossed, and with neither canvas
  // nor cells the size is 0. Callers must test the result, as SprayReachesArea does.
  return Rect{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
              std::min(rect.bottom, height)};
}

bool SprayReachesArea(const CanvasOpRecord* target, const Rect& area) {
  const CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  // Format 0 is required because the row walk reads the tiles as 16-bit coverage.
  return map != nullptr && map->GetTransitFormat() == 0 && area.right > area.left && area.bottom > area.top;
}

ResultCode SprayStepRows(CToolBase* tool, SprayBandRecords* records, const SprayBandRecord& step,
                         SprayRowsFunction rows) {
  // The snapshot and the backup come before the first row is written, so they hold the area as it
  // was, and they are made once for the whole step before the bands start.
  if (tool->canvas != nullptr) tool->canvas->SnapshotRegion(step.rect);
  BackUpProtectedTiles(step.target, step.rect);
  return RunSprayBands(tool, records, step, rows);
}

ResultCode RunSprayBands(CToolBase* tool, SprayBandRecords* records, const SprayBandRecord& whole,
                         SprayRowsFunction rows) {
  const int32_t height = whole.rect.bottom - whole.rect.top;
  const int64_t cells = int64_t{height} * (whole.rect.right - whole.rect.left);
  if (height <= kLargestUnsplitRows || !BandsPayFor(cells)) {
    SprayBandRecord all = whole;
    all.firstRow = 0;
    all.endRow = height;
    return rows(tool, &all);
  }
  const int32_t bands = std::min(2 * WorkerCount + 1, kMostBands);
  // The records are sized before the first band is queued, since queued bands keep pointers into
  // the array and growing it later could move them.
  if (records->SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
  // Dividing by one band less and adding a row makes the bands cover the height despite integer
  // division. With 8 workers and 80 rows there are 16 bands of 80 / 15 + 1 = 6 rows, of which 14
  // are used and the last has 2.
  const int32_t perBand = std::max(height / (bands - 1) + 1, kMinimumBandRows);
  WorkJob job(0xFFFFFFFFu);
  for (int32_t k = 0; k < bands && k * perBand < height; ++k) {
    SprayBandRecord& band = records->data[k];
    band = whole;
    band.firstRow = k * perBand;
    band.endRow = std::min((k + 1) * perBand, height);
    // A band the group cannot take is sprayed here, so nothing is lost.
    if (job.Queue(rows, tool, &band) != kResultSuccess) rows(tool, &band);
  }
  // The bands read their records and write to the map until this returns, so neither may be reused
  // earlier.
  job.Wait();
  job.Close();
  return kResultSuccess;
}

// ---- the changed spans ----

SprayDirtyRows::SprayDirtyRows(CToolBase* tool, int32_t firstRow, int32_t rowCount)
    : tool_(tool), firstRow_(firstRow) {
  if (tool->canvas == nullptr || rowCount <= 0 || spans_.SetCount(rowCount) != kResultSuccess) return;
  // An empty span has its start above its end. The first mark then replaces both ends through min
  // and max, and Flush can tell untouched rows apart.
  for (int32_t i = 0; i < rowCount; ++i) spans_.data[i] = Point{INT_MAX, -1};
}

SprayDirtyRows::~SprayDirtyRows() { Flush(); }

// Widens the row's span without a lock, as the spans belong to this object alone; the shared
// canvas is reached under the tool's lock, normally once in Flush.
void SprayDirtyRows::Mark(int32_t row, int32_t first, int32_t last) {
  CCanvas* canvas = tool_->canvas;
  if (canvas == nullptr) return;
  const int32_t i = row - firstRow_;
  if (i < 0 || i >= spans_.count) {
    // Without room for the band's spans each row goes over at once.
    plat::SrwLockGuard guard(tool_->lock);
    canvas->AddDirtySpan(row, first, last);
    canvas->AddDirtyColumns(first, last);
    canvas->AddDirtyRows(row, row);
    return;
  }
  Point& span = spans_.data[i];
  span.x = std::min(span.x, first);
  span.y = std::max(span.y, last);
  any_ = true;
}

void SprayDirtyRows::Flush() {
  CCanvas* canvas = tool_->canvas;
  if (!any_ || canvas == nullptr) return;
  // Cleared so that the destructor's Flush does nothing after an explicit one.
  any_ = false;
  int32_t top = INT_MAX;
  int32_t bottom = -1;
  plat::SrwLockGuard guard(tool_->lock);
  for (int32_t i = 0; i < spans_.count; ++i) {
    Point& span = spans_.data[i];
    if (span.x > span.y) continue;
    const int32_t row = firstRow_ + i;
    canvas->AddDirtySpan(row, span.x, span.y);
    canvas->AddDirtyColumns(span.x, span.y);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    span = Point{INT_MAX, -1};
  }
  // The rows go over as one range from the first to the last marked, including any untouched rows
  // between them.
  if (bottom >= top) canvas->AddDirtyRows(top, bottom);
}

// ---- the transit row ----

SprayRowCells::SprayRowCells(CPaintCellMap* map, const CImNav16* protection, int32_t y)
    : walk_(map, y),
      protectionRow_(protection != nullptr && y < protection->GetHeight() ? protection->GetRow(y) : nullptr),
      protectionWidth_(protection != nullptr ? protection->GetWidth() : 0) {}

// Returns the new coverage, or -1 when nothing changed, be it for a column off the map, a tile
// that could not be had or a cell the amount no longer raises. A caller can thus mark just the
// changed cells.
int32_t SprayRowCells::Raise(int32_t x, int32_t amount) {
  uint16_t* entry = walk_.At(x, true);
  if (entry == nullptr) return -1;
  const uint16_t raised = RaisedCoverage(*entry, static_cast<uint32_t>(amount));
  if (raised == *entry) return -1;
  *entry = raised;
  return raised;
}

// Splits the row into its tile row and the offset inside a tile once, so At has only the column to
// work out. A row off the map is noted here and makes At return null.
TransitRowWalk::TransitRowWalk(CPaintCellMap* map, int32_t row)
    : map_(map),
      columns_(map->GetTileColumns()),
      width_(map->GetBounds().right),
      rowOnMap_(row >= 0 && row < map->GetBounds().bottom),
      rowBase_((row >> kTileShift) * columns_),
      rowOffset_((row & kTileMask) * kTileSize) {}

uint16_t* TransitRowWalk::At(int32_t x, bool create) {
  if (!rowOnMap_ || x < 0 || x >= width_) return nullptr;
  const int32_t column = x >> kTileShift;
  // The tile is looked up again on entering another column, or when an earlier look found none and
  // the caller now wants it created. tried_ limits creation to one attempt while the walk stays in
  // a tile, so a failure is not repeated for each of its cells.
  if (column != tileColumn_ || (entries_ == nullptr && create && !tried_)) {
    if (column != tileColumn_) tried_ = false;
    tileColumn_ = column;
    entries_ = nullptr;
    CTransitTile* tile = map_->GetTransitTileLocked(rowBase_ + column, create ? 0 : 1);
    if (create) tried_ = true;
    if (tile != nullptr && tile->GetPixels() != nullptr)
      entries_ = reinterpret_cast<uint16_t*>(tile->GetPixels()) + rowOffset_;
  }
  return entries_ != nullptr ? entries_ + (x & kTileMask) : nullptr;
}
