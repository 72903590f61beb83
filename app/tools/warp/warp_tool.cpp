// The warp tool: its settings, the dabs that move the displacement map, the
// re-render of a layer through a map, the undo of the last stroke and the
// end of a warp edit.
#include "app/tools/warp/warp_tool.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_services.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/bands.h"
#include "framework/ui/tablet_manager.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

// Used while no services are registered, so GetWarpToolServices never returns null and its callers
// need no test.
struct NoWarpServices final : CWarpToolServices {};
NoWarpServices noWarpServices;
CWarpToolServices* registeredWarpServices = nullptr;

constexpr int32_t kMinimumBandRows = 10;
constexpr float kMinDiameter = 1.0f;
constexpr float kMaxDiameter = 150.0f;
constexpr int32_t kScriptRecording = 1;

// Lower bounds first, so that a stored NaN takes the lower bound.
float ClampRead(float value, float minimum, float maximum) {
  if (!(value >= minimum)) return minimum;
  return value > maximum ? maximum : value;
}

// Holds the value within a thousand million either way before it becomes an integer; a NaN fails
// the first test and gives the lower limit.
int32_t Round(float v) {
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return RoundToEven(static_cast<double>(v));
}

// t / ((1/b - 2)(1 - t) + 1): the falloff's profile for the bias b.
float Bias(float t, float b) { return t / ((1.0f / b - 2.0f) * (1.0f - t) + 1.0f); }

// A source position in 16.16 from an offset and a cell, clamped to the map.
int32_t SourceFixed(float offset, int32_t cell, float span) {
  // The offset is a fraction of the span, so offset 0.01 at cell 50 of span 100 gives 0.51 * 100 =
  // 51, or 3342336 in 16.16. The clamp makes cells that would sample outside repeat the edge. The
  // result fits an int32 for spans up to 32767.
  const float at = std::clamp(offset + static_cast<float>(cell) / span, 0.0f, 1.0f) * span;
  return static_cast<int32_t>(std::lround(at * 65536.0f));
}

// A cell counts as paint when the top byte of its colour or its second word is non-zero.
bool HoldsPaint(const CPaintCell& cell) { return cell.colour > 0x00FFFFFFu || cell.GetSecondWord() != 0; }

// Writes a sampled cell into the layer's map; a missing tile is made only for
// paint.
void StoreCell(CPaintCellMap* map, int32_t x, int32_t y, const CPaintCell& cell) {
  // The second argument 1 asks for an existing tile without making one. An empty cell still
  // overwrites old paint where a tile exists; where there is none, the place is empty already.
  CPaintCellMap::CPaintCellTile* tile =
      map->GetTileLocked(TileIndexOf(x, y, map->GetTileColumns()), HoldsPaint(cell) ? 0 : 1);
  if (tile == nullptr || tile->GetCells() == nullptr) return;
  tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = cell;
}

// The band count of a pass over rows; 1 band inline.
int32_t BandCount() {
  // Four workers give 9 bands; eight would give 17 and are held to 16.
  if (MultithreadingEnabled == 0 || WorkerCount < 2) return 1;
  return std::min(2 * WorkerCount + 1, 16);
}

// A warped cell resamples the copy and moves its offset, many times a fill's
// cell: bands pay for a dab from a quarter of the cells a stroke's piece
// needs. Smaller dabs are warped on the calling thread.
constexpr int64_t kLeastBandedWarpCells = kLeastBandedCells / 4;

// Fits the member job to the untyped signature of the job queue; the tool must come first and the
// band second, as Queue passes them on.
ResultCode WarpBandItem(void* tool, void* job) {
  return CWarpTool::RunWarpBandJob(static_cast<CWarpTool*>(tool), static_cast<WarpBandJob*>(job));
}
ResultCode ApplyBandItem(void* tool, void* job) {
  return CWarpTool::RunApplyJob(static_cast<CWarpTool*>(tool), static_cast<WarpApplyJob*>(job));
}

}  // namespace

CWarpToolServices* GetWarpToolServices() {
  return registeredWarpServices != nullptr ? registeredWarpServices : &noWarpServices;
}
// The pointer is kept but not owned, so the services must outlive their registration; null goes
// back to the empty ones.
void SetWarpToolServices(CWarpToolServices* services) { registeredWarpServices = services; }

// Gives the same warp settings as the tool's own reset and empties the map; the layer index, the
// map's size and noUndo are not touched here.
void WarpVectorRecord::Reset() {
  move = 0.5f;
  swirl = 0.0f;
  expand = 0.0f;
  hardness = 0.5f;
  brushSize = 40.0f;
  vectorMap.SetSize(0, 0);
}

// ---- the displacement map ----

Vec2 CWarpVectorMap::ValueAt(int32_t x, int32_t y) const {
  // Outside the map or where no tile exists the offset is zero, which means that the cell samples
  // its own place. A sparse map therefore reads like a full one.
  if (x < 0 || y < 0 || x >= bounds_.right || y >= bounds_.bottom) return Vec2{};
  const int32_t index = TileIndexOf(x, y, GetTileColumns());
  if (index < 0 || index >= tiles_.size) return Vec2{};
  CMapTile* tile = tiles_.data[index].load(std::memory_order_acquire);
  if (tile == nullptr || tile->GetValues() == nullptr) return Vec2{};
  return tile->GetValues()[(y & kTileMask) * kTileSize + (x & kTileMask)];
}

// Exchanges pointers, so each tile's ownership moves with it and no values are copied. Between the
// two steps both maps hold the same tile, so this must not run while band jobs use either map.
void CWarpVectorMap::SwapTile(CWarpVectorMap* other, int32_t index) {
  if (index < 0 || index >= tiles_.size || index >= other->tiles_.size) return;
  CMapTile* mine = tiles_.data[index].load(std::memory_order_acquire);
  CMapTile* theirs = other->tiles_.data[index].exchange(mine, std::memory_order_acq_rel);
  tiles_.data[index].store(theirs, std::memory_order_release);
}

int32_t CWarpVectorMap::HasTile(int32_t index) const {
  if (index < 0 || index >= tiles_.size) return 0;
  return tiles_.data[index].load(std::memory_order_acquire) != nullptr ? 1 : 0;
}

// ---- life cycle ----

CWarpTool::CWarpTool() {
  toolId = kToolWarpId;
  ResetDefaults();
}

CWarpTool::~CWarpTool() {
  DropCopy();
  applyJobs.Free();
  warpJobs.Free();
}

void CWarpTool::ResetDefaults() {
  move = 0.5f;
  swirl = 0.0f;
  expand = 0.0f;
  hardness = 0.5f;
  restore = 0;
  CToolBase::ResetDefaults();
}

CCanvas* CWarpTool::EnsureCanvas() {
  // The address of this local goes out with the message and the answer is read straight after the
  // send. Without an answer the canvas known before is kept, which may still be null.
  CCanvas* current = nullptr;
  const int64_t param = ParamFromPointer(&current);
  SendToBackbone(kMessageWarpAskCanvas, this, ParamLow(param), ParamHigh(param));
  if (current != nullptr) canvas = current;
  return canvas;
}

// Clears both pointers together, so HasCopyOf reports no copy until a new one is taken. Calling it
// again does no harm.
void CWarpTool::DropCopy() {
  if (preWarpPaint != nullptr) preWarpPaint->destroy(1);
  preWarpPaint = nullptr;
  copiedLayer = nullptr;
}

// Shrinks both maps to one cell; the next Activate sizes the displacement again and StrokeBegin
// the backup.
void CWarpTool::EmptyMaps() {
  displacement.SetSize(1, 1);
  strokeBackup.SetSize(1, 1);
}

CLayer* CWarpTool::CopiedLayer() const {
  if (copiedLayer == nullptr || canvas == nullptr) return nullptr;
  // The layer may have been deleted since: only a layer still in the list is
  // dereferenced.
  return canvas->layerManager.IndexOfLayer(copiedLayer) >= 0 ? copiedLayer : nullptr;
}

// Guards the users of preWarpPaint: the copy must belong to this very layer, the layer must still
// be in the list, and the two sizes must agree, since cells are matched by position.
int32_t CWarpTool::HasCopyOf(const CLayer* layer) const {
  if (preWarpPaint == nullptr || layer == nullptr || layer != CopiedLayer()) return 0;
  CLayer* copied = copiedLayer;
  return preWarpPaint->GetBounds() == copied->GetCells()->GetBounds() ? 1 : 0;
}

// Starts a warp edit on the current layer by copying its paint and sizing an offset map to match.
// A null canvas or a layer that is not a paint layer ends it with no copy held.
ResultCode CWarpTool::Activate() {
  DropCopy();
  CCanvas* c = EnsureCanvas();
  if (c == nullptr) return kResultInvalidObject;
  CLayerBase* current = c->GetCurrentLayer();
  if (CLayerBase::IsPaintLayer(current) == 0) return kResultBadParameter;
  CLayer* layer = static_cast<CLayer*>(current);
  auto* copy = new CPaintCellMap();
  if (copy == nullptr) return kResultCreateFailed;
  ResultCode code = copy->CopyFrom(layer->GetCells());
  if (code == kResultSuccess) {
    const Rect bounds = copy->GetBounds();
    code = displacement.SetSize(bounds.right, bounds.bottom);
  }
  if (code != kResultSuccess) {
    copy->destroy(1);
    return code;
  }
  // The members are set once both the copy and the map have succeeded, so a failure above leaves
  // the tool without a copy and its strokes without effect.
  preWarpPaint = copy;
  copiedLayer = layer;
  returnToolId = 0;
  return kResultSuccess;
}

// Drops the means to record or cancel the warp while the layer keeps its current cells, so Commit
// has to come before this.
ResultCode CWarpTool::Deactivate() {
  DropCopy();
  EmptyMaps();
  return kResultSuccess;
}

// ---- settings ----

ResultCode CWarpTool::InitModulationRows() {
  // Pressure starts out driving the kPropertyPressure entry fully and the size not at all, while
  // the wheel row drives neither.
  const ModulationEntry pressure[] = {{kPropertyPressure, 1.0f}, {kPropertyToolSize, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyPressure, 0.0f}, {kPropertyToolSize, 0.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 2);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 2);
  return code;
}

// Starts from the plain hardness each time, so that repeated calls do not multiply up.
// GetDabSpacing uses the result.
void CWarpTool::ApplyPressureModulation() {
  effectiveHardness = hardness;
  const float amount = LookupModulation(kModulationPressure, kPropertyWarpHardness);
  if (amount > kNoModulation) effectiveHardness = hardness * ModulatedValue(currentState.point.pressure, amount);
}

float CWarpTool::GetSizeInPixels(const StrokeSample* sample) {
  const float amount = LookupModulation(kModulationPressure, kPropertyToolSize);
  const float pressure = sample != nullptr ? sample->pressure : 1.0f;
  const float k = amount > kNoModulation ? ModulatedValue(pressure, amount) : 1.0f;
  const float d = kMinDiameter + (kMaxDiameter - kMinDiameter) * k * size;
  // Kept before the lower limit of 3 is applied, because StrokeContinue weakens smaller dabs by
  // it. With k = 1 and size 0.5 the diameter is 1 + 149 * 0.5 = 75.5.
  dabDiameter = d;
  return std::max(d, 3.0f);
}

float CWarpTool::GetDabSpacing(float sizeInPixels) {
  // Goes from g at hardness 0 to 1 at hardness 1: a size of 32 gives g = 3, and half hardness then
  // a spacing of 2.
  const float g = sizeInPixels / 16.0f + 1.0f;
  return g + (1.0f - g) * effectiveHardness;
}

void CWarpTool::ResetBrushHead() {}
ResultCode CWarpTool::RebuildBrush() { return kResultSuccess; }
float CWarpTool::GetMinSize() { return kMinDiameter; }
float CWarpTool::GetMaxSize() { return kMaxDiameter; }
int32_t CWarpTool::IsBuildUp() { return 1; }
// Left empty because StrokeContinue moves the map and writes the layer's cells itself.
void CWarpTool::PaintDab(CPaintCell* /*cell*/, int32_t /*grain*/, const Vec2* /*coordinates*/, float /*width*/,
                         int32_t /*coverage*/) {}

ResultCode CWarpTool::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyToolSize: SetSize(value); break;
    case kPropertyPressure: SetSecondParameter(value); break;
    case kPropertyWarpHardness: hardness = value; break;
    case kPropertyWarpMove: move = value; break;
    case kPropertyWarpExpand: expand = value; break;
    case kPropertyWarpSwirl: swirl = value; break;
    case kPropertyWarpRestore: restore = value != 0.0f ? 1 : 0; break;
    default: break;
  }
  return kResultSuccess;
}

float CWarpTool::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyToolSize: return GetSize();
    case kPropertyPressure: return GetSecondParameter();
    case kPropertyWarpHardness: return hardness;
    case kPropertyWarpMove: return move;
    case kPropertyWarpExpand: return (expand + 1.0f) / 2.0f;
    case kPropertyWarpSwirl: return (swirl + 1.0f) / 2.0f;
    case kPropertyWarpRestore: return restore != 0 ? 1.0f : 0.0f;
    default: return 0.0f;
  }
}

// Five words in the order ReadToolSettings takes them, stopping at the first failure.
ResultCode CWarpTool::WriteToolSettings(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = stream->WriteFloat(move);
  if (code == kResultSuccess) code = stream->WriteFloat(swirl);
  if (code == kResultSuccess) code = stream->WriteFloat(expand);
  if (code == kResultSuccess) code = stream->WriteFloat(hardness);
  if (code == kResultSuccess) code = stream->WriteInt32(restore != 0 ? 1 : 0);
  return code;
}

ResultCode CWarpTool::ReadToolSettings(vCStream* stream, int64_t /*length*/) {
  if (stream == nullptr) return kResultBadParameter;
  int32_t restoreRead = 0;
  ResultCode code = stream->ReadFloat(move);
  if (code == kResultSuccess) code = stream->ReadFloat(swirl);
  if (code == kResultSuccess) code = stream->ReadFloat(expand);
  if (code == kResultSuccess) code = stream->ReadFloat(hardness);
  if (code == kResultSuccess) code = stream->ReadInt32(restoreRead);
  // The values were read straight into the fields, so they are clamped even when a read failed;
  // otherwise a broken record could leave one out of range. restore changes just on full success.
  move = ClampRead(move, -1.0f, 1.0f);
  swirl = ClampRead(swirl, -1.0f, 1.0f);
  expand = ClampRead(expand, -1.0f, 1.0f);
  hardness = ClampRead(hardness, 0.0f, 1.0f);
  if (code != kResultSuccess) return code;
  restore = restoreRead != 0 ? 1 : 0;
  return kResultSuccess;
}

ResultCode CWarpTool::OnMessage(uint32_t message, vCCmdTarget* /*sender*/, int32_t low, int32_t high, int32_t set) {
  if (message == kMessageWarpUndoRedo) {
    SwapLastStroke();
    return kResultHandled;
  }
  if (message == kMessageWarpApplyRecord) {
    const auto* record = PointerFromParam<WarpVectorRecord>(low, high);
    // The record stays the sender's and is used during this call. With a null address or set at 0
    // the message passes without effect.
    if (record != nullptr && set != 0) return ApplyWarpVectorRecord(record);
  }
  return kResultSuccess;
}

// ---- strokes ----

ResultCode CWarpTool::StrokeBegin(CanvasOpRecord* /*target*/, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  // The first segment starts at the pen itself, so its length is measured from there and not from
  // the last stroke.
  previousMidpoint = Vec2{currentState.point.x, currentState.point.y};
  currentMidpoint = previousMidpoint;
  // Equal sizes give both maps the same tile indices, which the backup and the undo rely on.
  const Point mapSize = displacement.GetSize();
  return strokeBackup.SetSize(mapSize.x, mapSize.y);
}

// Lays one more dab at the end point, so the stroke's last movement is warped too.
ResultCode CWarpTool::StrokeEnd(CanvasOpRecord* target, Rect* rect) { return StrokeContinue(target, rect); }

// Turns one pen step into one dab: works out radius and strength, clips the square around the pen,
// saves what the dab will change, and then warps the rows here or in bands.
ResultCode CWarpTool::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  const StrokePoint& point = currentState.point;
  currentMidpoint = Vec2{point.x, point.y};
  segmentLength = std::hypot(currentMidpoint.x - previousMidpoint.x, currentMidpoint.y - previousMidpoint.y);
  SegmentKind = kSegmentMiddle;
  if (point.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;

  // The mean of this point's and the last one's pressure softens jumps between dabs. The size
  // takes it limited to 1, the strength below takes it without that limit.
  const float p = std::max((point.pressure + previousState.point.pressure) / 2.0f, 0.0f);
  StrokeSample sized = point;
  sized.pressure = std::clamp(p, 0.0f, 1.0f);
  const float r = GetSizeInPixels(&sized) / 2.0f;

  const float m = LookupModulation(kModulationPressure, kPropertyPressure);
  float o = 1.0f;
  if (m == 0.0f) {
    // Both branches give 0.65 at c = 0.5, so the curve has no step; it runs from 0.05 at c = 0 to
    // 1 at c = 1. Squared below, 0.65 becomes a strength of about 0.43.
    const float c = BiasCurve();
    o = c < 0.5f ? 1.2f * c + 0.05f : std::min(0.35f * (2.0f * c - 1.0f) + 0.65f, 1.0f);
  } else if (m > kNoModulation) {
    o = ModulatedValue(p, m);
  }
  float strength = std::min(1.007f * o * o, 1.0f);
  // Written as a negated test so that a NaN becomes 0 as well.
  if (!(strength > 0.0f)) strength = 0.0f;
  // A dab is at least 3 cells wide, so a smaller one is made weaker instead: diameter 1 keeps a
  // third of the strength.
  if (dabDiameter < 3.0f) strength *= dabDiameter / 3.0f;

  // The turned pen, the Control key and the stored setting each switch restoring on.
  const int32_t restoreMode =
      PenInverted != 0 || plat::IsAsyncKeyDown(plat::kVirtualKeyControl) || restore != 0 ? 1 : 0;

  // With the pen at (100, 50) and r = 20 the square is 80 to 120 by 30 to 70, its right and bottom
  // edges excluded. The rows test the round shape.
  Rect dab{Round(point.x - r), Round(point.y - r), Round(point.x + r), Round(point.y + r)};
  dab = ClipRectToRect(dab, displacement.GetBounds());
  if (dab.right > dab.left && dab.bottom > dab.top) {
    if (rect != nullptr) *rect = dab;
    // Must come before any row is warped, and runs on this thread before bands start, because the
    // offsets are changed in place.
    BackupTouchedTiles(dab, restoreMode);
    BackUpProtectedTiles(target, dab);
    WarpBandJob work;
    work.target = target;
    work.centreX = point.x;
    work.centreY = point.y;
    work.moveX = point.x - previousState.point.x;
    work.moveY = point.y - previousState.point.y;
    work.radius = r;
    work.strength = strength;
    work.restore = restoreMode;
    const int64_t cells = int64_t{dab.right - dab.left} * (dab.bottom - dab.top);
    const int32_t bands = cells >= kLeastBandedWarpCells ? BandCount() : 1;
    if (bands > 1) {
      if (warpJobs.SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
      const int32_t rows = dab.bottom - dab.top;
      // Dividing by one band less makes sure that the bands cover all rows: 100 rows in 9 bands
      // give 13 each, and the eighth band takes the last 9. Forty rows would give 6 each, are
      // raised to 10 and fill four bands.
      const int32_t perBand = std::max(rows / (bands - 1) + 1, kMinimumBandRows);
      WorkJob job(0xFFFFFFFFu);
      for (int32_t k = 0; k < bands && k * perBand < rows; ++k) {
        WarpBandJob& band = warpJobs.data[k];
        band = work;
        band.band = Rect{dab.left, dab.top + k * perBand, dab.right, std::min(dab.top + (k + 1) * perBand, dab.bottom)};
        // A band the group cannot take is warped here, so nothing is lost.
        if (job.Queue(WarpBandItem, this, &band) != kResultSuccess) WarpRows(&band);
      }
      // The jobs point into warpJobs, which the next dab resizes, so they must be finished before
      // this returns.
      job.Wait();
      job.Close();
    } else {
      work.band = dab;
      WarpRows(&work);
    }
  }
  strokeLength += std::hypot(currentMidpoint.x - previousMidpoint.x, currentMidpoint.y - previousMidpoint.y);
  previousMidpoint = currentMidpoint;
  return kResultHandled;
}

// Keeps the offsets as they were before the stroke, tile by tile and just where the stroke goes.
// SwapLastStroke later exchanges exactly these tiles.
void CWarpTool::BackupTouchedTiles(const Rect& rect, int32_t restoreMode) {
  const Point size = displacement.GetSize();
  const int32_t columns = displacement.GetTileColumns();
  const int32_t firstColumn = std::max(rect.left >> kTileShift, 0);
  const int32_t firstRow = std::max(rect.top >> kTileShift, 0);
  // Rounded up to one past the last touched tile, so a rectangle ending on a tile's edge does not
  // take in the next tile.
  const int32_t endColumn = std::min((rect.right + kTileMask) >> kTileShift, columns);
  const int32_t endRow = std::min((rect.bottom + kTileMask) >> kTileShift, TileRows(size.y));
  for (int32_t row = firstRow; row < endRow; ++row) {
    for (int32_t column = firstColumn; column < endColumn; ++column) {
      const int32_t index = row * columns + column;
      // The first dab to reach a tile saves it. Saving again would replace the state before the
      // stroke with one from its middle.
      if (strokeBackup.HasTile(index) != 0) continue;
      CWarpVectorMap::CMapTile* source = displacement.GetTileLocked(index, 1);
      // A tile the stroke is about to make is backed up as the zeros it reads
      // as, so that undoing the stroke takes its offsets away again. Restore
      // mode never makes one.
      if (source == nullptr && restoreMode != 0) continue;
      CWarpVectorMap::CMapTile* backup = strokeBackup.GetTileLocked(index, 0);
      if (backup == nullptr || source == nullptr || backup->GetValues() == nullptr) continue;
      if (source->GetValues() != nullptr)
        std::copy(source->GetValues(), source->GetValues() + kTileArea, backup->GetValues());
    }
  }
}

ResultCode CWarpTool::RunWarpBandJob(CWarpTool* tool, WarpBandJob* job) {
  tool->WarpRows(job);
  return kResultSuccess;
}

// Moves the offsets in one band and at once redraws its cells. Paint is sampled from the copy and
// not from the layer, so many dabs over one place do not blur it by resampling their own result.
void CWarpTool::WarpRows(WarpBandJob* job) {
  CanvasOpRecord* target = job->target;
  if (target == nullptr || target->layer == nullptr || HasCopyOf(target->layer) == 0) return;
  CPaintCellMap* layerMap = target->layer->GetCells();
  CPaintCellNav source(preWarpPaint);
  if (source.IsValid() == 0) return;
  const Point size = displacement.GetSize();
  // Offsets are fractions of the distance from first to last cell, hence the size less one; the
  // lower limit of 1 avoids a division by zero on a map one cell wide.
  const float w1 = static_cast<float>(std::max(size.x - 1, 1));
  const float h1 = static_cast<float>(std::max(size.y - 1, 1));
  const float r2 = job->radius * job->radius;
  // Keeps the bias between 0.005 and 0.995 for a hardness of 0 to 1, so that Bias never divides by
  // zero at the ends.
  const float b = 0.99f * hardness + 0.005f;
  // The offsets say where a cell samples from: for the paint to go with the
  // pen a cell must sample from behind it, against the movement.
  const float pushX = -move * 0.8f * job->moveX;
  // With move at 0.5 and a pen step of 10 cells the push is -4, so at f = 1 a cell samples 4 cells
  // behind the pen's direction and the paint appears moved 4 cells along it.
  const float pushY = -move * 0.8f * job->moveY;
  // Expand at 1 gives -0.05: at f = 1 a cell 20 from the centre samples 1 cell nearer to it, which
  // spreads the paint outwards. A negative setting draws it in.
  const float expansion = -expand / 20.0f;
  const float turn = -swirl / 20.0f;
  const CImNav16* protection = target->composite != nullptr && target->selection != nullptr &&
                                       target->selection->IsValid() != 0
                                   ? target->selection
                                   : nullptr;
  const int32_t columns = displacement.GetTileColumns();
  CellDirtyMarks marks(canvas, warpLock);
  int32_t firstRow = INT32_MAX, lastRow = INT32_MIN;
  for (int32_t y = job->band.top; y < job->band.bottom; ++y) {
    const float dy = static_cast<float>(y) - job->centreY;
    int32_t first = INT32_MAX, last = INT32_MIN;
    // No tile has index -1, so each row looks its first tile up; after that a lookup is needed
    // just where the row enters another tile.
    int32_t tileIndex = -1;
    Vec2* values = nullptr;
    const uint16_t* protectionRow =
        protection != nullptr && y < protection->GetHeight() ? protection->GetRow(y) : nullptr;
    for (int32_t x = job->band.left; x < job->band.right; ++x) {
      const float dx = static_cast<float>(x) - job->centreX;
      const float d2 = dx * dx + dy * dy;
      if (d2 >= r2) continue;
      const int32_t index = TileIndexOf(x, y, columns);
      if (index != tileIndex) {
        tileIndex = index;
        // In restore mode no missing tile is made, since its offsets are zero and there is nothing
        // to take back.
        CWarpVectorMap::CMapTile* tile = displacement.GetTileLocked(index, job->restore);
        values = tile != nullptr ? tile->GetValues() : nullptr;
      }
      if (values == nullptr) continue;
      // A weight of 255 or more leaves the cell and its offset alone; lower weights do not lessen
      // the warp here. Cells beyond the protection's width or height count as unprotected.
      if (protectionRow != nullptr && x < protection->GetWidth() && ProtectionWeight(protectionRow[x]) >= 255u)
        continue;
      Vec2& d = values[(y & kTileMask) * kTileSize + (x & kTileMask)];
      // The falloff is 1 at the centre and nears 0 at the rim. Halfway in squared distance Bias
      // gives b itself: for b = 0.25 it is 0.5 / (2 * 0.5 + 1) = 0.25, so a higher hardness keeps
      // more strength outwards.
      const float f = Bias(1.0f - d2 / r2, b) * job->strength;
      if (job->restore != 0) {
        // Each dab takes away at most a tenth of the offset, so ten full dabs leave about 35
        // percent of it and the paint eases back to its old place.
        d.x *= 1.0f - 0.1f * f;
        d.y *= 1.0f - 0.1f * f;
      } else {
        // The old offset is scaled up to cells before the push and the expansion are added. The
        // expansion carries f twice, so it fades faster towards the rim than the push.
        const float px = d.x * w1 + f * (pushX + f * expansion * dx);
        const float py = d.y * h1 + f * (pushY + f * expansion * dy);
        // qx and qy are the source position seen from the dab's centre. Turning them swirls the
        // paint about the pen; taking off the cell's own dx and dy and dividing by the span makes
        // them a fractional offset again.
        const float qx = px + dx;
        const float qy = py + dy;
        const float theta = f * turn;
        const float cs = theta != 0.0f ? std::cos(theta) : 1.0f;
        const float sn = theta != 0.0f ? std::sin(theta) : 0.0f;
        d.x = (qx * cs - qy * sn - dx) / w1;
        d.y = (qx * sn + qy * cs - dy) / h1;
      }
      const CPaintCell sampled = source.SampleCell(SourceFixed(d.x, x, w1), SourceFixed(d.y, y, h1));
      StoreCell(layerMap, x, y, sampled);
      first = std::min(first, x);
      last = std::max(last, x);
    }
    if (first <= last) {
      firstRow = std::min(firstRow, y);
      lastRow = std::max(lastRow, y);
      // Just the span of cells written in this row is marked. The limits start crossed over, so a
      // row with no written cell marks nothing.
      marks.MarkRow(y, first, last);
    }
  }
  if (firstRow <= lastRow) marks.Finish(firstRow, lastRow);
}

// ---- re-rendering a layer through a map ----

void CWarpTool::ApplyWarpToLayer(CLayer* layer, const Rect& rect, const CWarpVectorMap* map) {
  // Needs the copy of this very layer, as the paint is sampled from it; otherwise the layer stays
  // as it is.
  if (HasCopyOf(layer) == 0 || map == nullptr) return;
  const Rect clipped = ClipRectToRect(rect, layer->GetCells()->GetBounds());
  if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return;
  WarpApplyJob work{layer, clipped, map};
  const int64_t cells = int64_t{clipped.right - clipped.left} * (clipped.bottom - clipped.top);
  const int32_t bands = cells >= kLeastBandedWarpCells ? BandCount() : 1;
  if (bands <= 1) {
    ApplyWarpRows(&work);
    return;
  }
  if (applyJobs.SetCount(bands) != kResultSuccess) return;
  const int32_t rows = clipped.bottom - clipped.top;
  const int32_t perBand = std::max(rows / (bands - 1) + 1, kMinimumBandRows);
  WorkJob job(0xFFFFFFFFu);
  for (int32_t k = 0; k < bands && k * perBand < rows; ++k) {
    WarpApplyJob& band = applyJobs.data[k];
    band = work;
    band.band.top = clipped.top + k * perBand;
    band.band.bottom = std::min(band.band.top + perBand, clipped.bottom);
    if (job.Queue(ApplyBandItem, this, &band) != kResultSuccess) ApplyWarpRows(&band);
  }
  job.Wait();
  job.Close();
}

ResultCode CWarpTool::RunApplyJob(CWarpTool* tool, WarpApplyJob* job) {
  tool->ApplyWarpRows(job);
  return kResultSuccess;
}

// Redraws every cell of the band from the copy, zero offsets included, which is how cells go back
// to their old paint on undo. It marks nothing as changed; the callers announce the layer
// afterwards.
void CWarpTool::ApplyWarpRows(WarpApplyJob* job) {
  CPaintCellNav source(preWarpPaint);
  if (source.IsValid() == 0) return;
  CPaintCellMap* layerMap = job->layer->GetCells();
  const Rect bounds = layerMap->GetBounds();
  const float w1 = static_cast<float>(std::max(bounds.right - 1, 1));
  const float h1 = static_cast<float>(std::max(bounds.bottom - 1, 1));
  const CWarpVectorMap* map = job->map;
  const Point mapSize = map->GetSize();
  const bool sameSize = mapSize.x == bounds.right && mapSize.y == bounds.bottom;
  // A map 101 cells wide on a layer 201 wide gives 100 / 200 = 0.5, so x = 31 reads at 15.5,
  // halfway between map cells 15 and 16. An offset of 0.02 found there means 0.02 * 200 = 4 cells
  // on the layer.
  const float scaleX = static_cast<float>(mapSize.x - 1) / w1;
  const float scaleY = static_cast<float>(mapSize.y - 1) / h1;
  for (int32_t y = job->band.top; y < job->band.bottom; ++y) {
    for (int32_t x = job->band.left; x < job->band.right; ++x) {
      Vec2 d;
      if (sameSize) {
        d = map->ValueAt(x, y);
      } else {
        // A map of another resolution: its offsets are fractions of the
        // canvas, so they are interpolated at the corresponding place.
        const float mx = static_cast<float>(x) * scaleX;
        const float my = static_cast<float>(y) * scaleY;
        const int32_t ix = std::clamp(static_cast<int32_t>(mx), 0, std::max(mapSize.x - 1, 0));
        const int32_t iy = std::clamp(static_cast<int32_t>(my), 0, std::max(mapSize.y - 1, 0));
        const int32_t nx = std::min(ix + 1, mapSize.x - 1);
        // At the last row and column the neighbour is the cell itself, so the interpolation does
        // not mix in the zeros that ValueAt gives outside the map.
        const int32_t ny = iy + 1 < mapSize.y ? iy + 1 : iy;
        BilinearPoint(&d, map->ValueAt(ix, iy), map->ValueAt(nx, iy), map->ValueAt(ix, ny), map->ValueAt(nx, ny),
                      mx - static_cast<float>(ix), my - static_cast<float>(iy));
      }
      StoreCell(layerMap, x, y, source.SampleCell(SourceFixed(d.x, x, w1), SourceFixed(d.y, y, h1)));
    }
  }
}

// ---- undo of the last stroke, the end of an edit, records ----

ResultCode CWarpTool::SwapLastStroke() {
  if (EnsureCanvas() == nullptr) return kResultSuccess;
  CLayer* layer = CopiedLayer();
  // Without the copy nothing could be redrawn, and with sizes that differ the tile indices would
  // not match, so both cases do nothing.
  if (HasCopyOf(layer) == 0 || strokeBackup.GetSize() != displacement.GetSize()) return kResultSuccess;
  // Exchanging instead of copying leaves the stroke's offsets in the backup, so a second call
  // brings the stroke back.
  for (int32_t i = 0; i < strokeBackup.GetTileCount(); ++i)
    if (strokeBackup.HasTile(i) != 0) displacement.SwapTile(&strokeBackup, i);
  if (layer->layerType == kLayerTypePaint) {
    ApplyWarpToLayer(layer, displacement.GetUsedBounds(), &displacement);
    SendToBackboneFlagged(kMessageWarpLayersChanged, this, 1, 0);
  }
  return kResultSuccess;
}

// Ends the edit. A non-zero apply keeps the warped layer and records the map; zero gives the layer
// its old paint back. Without a usable copy there is nothing to end, and that counts as success.
ResultCode CWarpTool::Commit(int32_t apply) {
  CCanvas* c = EnsureCanvas();
  if (c == nullptr) return kResultInvalidObject;
  CLayer* layer = CopiedLayer();
  if (HasCopyOf(layer) == 0 || layer->layerType != kLayerTypePaint) return kResultSuccess;
  CPaintCellMap* cells = layer->GetCells();
  if (apply != 0) {
    WarpVectorRecord record;
    record.layerIndex = c->layerManager.IndexOfLayer(layer);
    const Point size = displacement.GetSize();
    record.mapWidth = size.x;
    record.mapHeight = size.y;
    int64_t present = 0;
    // HasTile gives 0 or 1, so the sum is the number of tiles that exist; the size below needs
    // cell values for those alone.
    for (int32_t i = 0; i < displacement.GetTileCount(); ++i) present += displacement.HasTile(i);
    const int64_t bytes = displacement.GetTileCount() + 20 + int64_t{kTileArea} * 8 * present;
    // Computed in 64 bits because the block's size is an int32. This return leaves maps, copy and
    // layer untouched.
    if (bytes > INT32_MAX || !record.vectorMap.SetSize(static_cast<int32_t>(bytes), 0)) return kResultOutOfMemory;
    {
      vCMemFile file(&record.vectorMap);
      const ResultCode written = displacement.Write(&file);
      if (written != kResultSuccess) return written;
    }
    // From here the map lives on just in the record. A failed write has returned before this, with
    // the maps and the copy still whole.
    EmptyMaps();
    SendToBackboneFlagged(kMessageWarpPaintingChanging, this, 0, 0);
    // The undo record must see the layer as it was before the warp.
    cells->SwapTiles(preWarpPaint);
    GetWarpToolServices()->RecordWarp(c, layer, record);
    // Puts the warped paint back into the layer. The two swaps must stay a pair, with no return
    // between them, or the layer would end up unwarped.
    cells->SwapTiles(preWarpPaint);
    if (GetToolDocumentServices()->GetScriptState(c) == kScriptRecording)
      GetWarpToolServices()->WriteWarpVector(c, record);
  } else {
    // The layer takes the old tiles and the copy the warped ones, which DropCopy then destroys.
    cells->SwapTiles(preWarpPaint);
    EmptyMaps();
    SendToBackboneFlagged(kMessageWarpLayersChanged, this, 1, 0);
  }
  DropCopy();
  return kResultSuccess;
}

// Applies a stored map to a layer in one go, then ends any running edit and asks for the tool in
// returnToolId. A map that cannot be read is refused before the layer, the copy or the tool's own
// maps change.
ResultCode CWarpTool::ApplyWarpVectorRecord(const WarpVectorRecord* record) {
  if (record == nullptr) return kResultBadParameter;
  CCanvas* c = EnsureCanvas();
  if (c == nullptr) return kResultInvalidObject;
  // An index of -1 stands for the current layer; any other is looked up, and a result that is not
  // a paint layer is refused below.
  CLayerBase* found = record->layerIndex == -1 ? c->GetCurrentLayer() : c->layerManager.GetLayer(record->layerIndex);
  if (CLayerBase::IsPaintLayer(found) == 0) return kResultBadParameter;
  CLayer* layer = static_cast<CLayer*>(found);

  // The map is read apart first, so that a malformed one changes nothing.
  CWarpVectorMap map;
  {
    // The stream takes a block that is not const, but it is just read from here.
    CMemBlock* block = const_cast<CMemBlock*>(&record->vectorMap);
    vCMemFile file(block);
    const ResultCode read = map.Read(&file);
    if (read != kResultSuccess) return read;
  }
  // The copy of this layer taken at activation, else a fresh one: without
  // it the warp would resample another layer's paint.
  if (HasCopyOf(layer) == 0) {
    DropCopy();
    auto* copy = new CPaintCellMap();
    if (copy == nullptr) return kResultCreateFailed;
    const ResultCode copied = copy->CopyFrom(layer->GetCells());
    if (copied != kResultSuccess) {
      copy->destroy(1);
      return copied;
    }
    preWarpPaint = copy;
    copiedLayer = layer;
  }
  // Recorded before the layer is redrawn, while its cells are still those from before this map.
  if (record->noUndo == 0) GetWarpToolServices()->RecordWarp(c, layer, *record);
  // The used tiles of a map of another size lie elsewhere on the layer.
  const Rect bounds = layer->GetCells()->GetBounds();
  const bool sameSize = map.GetSize() == Point{bounds.right, bounds.bottom};
  // With equal sizes the used part of the map is enough; otherwise the whole layer is redrawn.
  ApplyWarpToLayer(layer, sameSize ? map.GetUsedBounds() : bounds, &map);
  // Offsets of an edit in progress no longer fit the layer, so the maps and the copy go together.
  EmptyMaps();
  DropCopy();
  SendToBackboneFlagged(kMessageWarpLayersChanged, this, 1, 0);
  return SendToBackboneFlagged(kMessageWarpSelectTool, this, returnToolId, 0);
}
