// The watercolour: its properties and settings block, its modulation, the wet
// buffer at pen down, and the order of work in one dab with its threading.
#include "app/tools/painting/watercolour/watercolour.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "framework/core/job_group.h"
#include "framework/core/stream.h"
#include "framework/imaging/bands.h"

namespace {

// The x of a midpoint not yet set in this stroke (the pen events' mark).
constexpr float kUnsetMidpoint = -2000000000.0f;
// Grain and dab passes are not split below this many rows.
constexpr int32_t kLeastDabBandRows = 8;

// The negated test catches NaN because every ordered comparison with NaN is false; with v < 0.0f a
// NaN would pass both tests and come back unchanged.
float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN too
  return v > 1.0f ? 1.0f : v;
}

// The share of the colour the wet buffer starts with: 1 undiluted, 0.6 at
// half, nothing at full dilution. Also the deposit's floor.
float DilutionFloor(float d) {
  // 0.39999998 is 1 - 0.6 in single precision.
  if (d < 0.5f) return 0.6f + 0.39999998f * (1.0f - 2.0f * d);
  // Both halves meet at 0.6: a dilution of 0.25 gives 0.8, 0.5 gives 0.6, 0.75 gives 0.3 and 1
  // gives 0.
  return 0.6f * (1.0f - (2.0f * d - 1.0f));
}

// The work queue calls plain functions, so these wrappers turn its pointers back into the tool and
// the job record. The record is passed by address and has to stay in place until the group has
// been waited for.
ResultCode NormaliseItem(void* tool, void* /*unused*/) { return static_cast<CWaterColour*>(tool)->NormaliseDabMask(); }

ResultCode SnapshotItem(void* tool, void* job) {
  auto* self = static_cast<CWaterColour*>(tool);
  const auto* snapshot = static_cast<const WetSnapshotJob*>(job);
  // From a work item: the undo manager's lock keeps the block saves whole.
  if (self->canvas != nullptr) self->canvas->SnapshotRegionLocked(snapshot->rect);
  return kResultSuccess;
}

ResultCode PickUpItem(void* tool, void* job) {
  return static_cast<CWaterColour*>(tool)->PickUpWetPaint(*static_cast<const DabBandJob*>(job));
}

ResultCode DepositItem(void* tool, void* job) {
  return static_cast<CWaterColour*>(tool)->DepositWetPaint(*static_cast<const DabBandJob*>(job));
}

}  // namespace

CWaterColour::CWaterColour() {
  toolId = kToolWaterColour;
  enabled = 1;
  blendMode = 27;
}

CWaterColour::~CWaterColour() {
  dabJobs.Free();
  diffusionJobs.Free();
}

void CWaterColour::ResetDefaults() {
  paintLoad = 1.0f;
  dilution = 0.5f;
  pickupComplement = 0.5f;
  uniformCoverage = 0;
  transitDeposit = 0;
  enabled = 1;
  CToolBase::ResetDefaults();
}

ResultCode CWaterColour::InitModulationRows() {
  // Pressure starts out driving the size and the wheel the dilution; the other entries are present
  // with amount 0. The counts passed below have to match the arrays.
  const ModulationEntry pressure[] = {
      {kPropertyToolSize, 1.0f}, {kPropertyWaterDilution, 0.0f}, {kPropertyWaterPickup, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyToolSize, 0.0f},
                                   {kPropertyWaterDilution, 1.0f},
                                   {kPropertyWaterPaintLoad, 0.0f},
                                   {kPropertyWaterPickup, 0.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 3);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 4);
  return code;
}

// Works on copies, so the user's own settings stay as they are and modulation does not pile up
// from segment to segment.
void CWaterColour::ApplyPressureModulation() {
  float d = dilution;
  float l = paintLoad;
  // The pickup is stored as its complement, so it is turned back first, scaled, and complemented
  // again at the end. Pickup 0.5 scaled by 0.5 becomes 0.25, kept as 0.75; scaling the complement
  // itself would raise the pickup instead.
  float v = 1.0f - pickupComplement;
  const float p = Clamp01((currentState.point.pressure + previousState.point.pressure) / 2.0f);
  const auto modulate = [&](uint32_t id, float* value) {
    const float amount = LookupModulation(kModulationPressure, id);
    if (amount > kNoModulation) *value *= ModulatedValue(p, amount);
  };
  modulate(kPropertyWaterDilution, &d);
  modulate(kPropertyWaterPaintLoad, &l);
  modulate(kPropertyWaterPickup, &v);
  modulatedDilution = d;
  modulatedPaintLoad = l;
  modulatedPickupComplement = 1.0f - v;
}

// The sample is read only if the size has a modulation. Unmodulated, a size of 0.5 gives 3 + 117 x
// 0.5 = 61.5 px.
float CWaterColour::GetSizeInPixels(const StrokeSample* sample) {
  float s = size;
  const float amount = LookupModulation(kModulationPressure, kPropertyToolSize);
  if (amount > kNoModulation) s *= ModulatedValue(sample->pressure, amount);
  return GetMinSize() + (GetMaxSize() - GetMinSize()) * s;
}

void CWaterColour::ResetBrushHead() {
  if (changed == 0 && enabled == 0) return;
  CPaintCell* cells = wetBuffer.GetCells();
  if (cells == nullptr) return;
  uint32_t colour = 0;
  GetCurrentColourARGB(&colour);
  // Uses the modulated dilution, so ApplyPressureModulation has to have run for the pressure to
  // count here. Half dilution gives 255 x 0.6 = 153.
  const auto k = static_cast<uint32_t>(std::clamp(RoundToEven(255.0 * DilutionFloor(modulatedDilution)), 0, 255));
  CPaintCell fill{};
  // Shifted right by 8, the alpha sits in bits 16 to 23, so the product with k + 1 (at most 256)
  // still fits 32 bits and its top byte is alpha x (k + 1) / 256. The + 1 keeps an alpha of 255
  // whole at k = 255; at k = 153 it becomes 153.
  fill.colour = (colour & 0x00FFFFFFu) | ((((colour >> 8) * (k + 1)) >> 24) << 24);
  fill.metal = static_cast<uint8_t>(std::clamp(RoundToEven(255.0 * GetPaintParameter()), 0, 255));
  for (int32_t y = 0; y < kWetBufferSide; ++y)
    std::fill(cells + y * kTileSize, cells + y * kTileSize + kWetBufferSide, fill);
}

// ---- properties ----

ResultCode CWaterColour::ListProperties(ToolPropertyList* list) {
  if (list == nullptr) return kResultSuccess;
  static constexpr ToolPropertyRow kHead[] = {
      {kPropertyPressure, kToolPropertySlider},      {kPropertySeparator, kToolPropertySeparator},
      {kPropertyWaterDilution, kToolPropertySlider}, {kPropertyWaterPaintLoad, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},
  };
  static constexpr ToolPropertyRow kPickup[] = {{kPropertyWaterPickup, kToolPropertySlider},
                                                {kPropertySeparator, kToolPropertySeparator}};
  static constexpr ToolPropertyRow kTail[] = {
      {kPropertyWaterUniformCoverage, kToolPropertyToggle}, {kPropertyWaterTransitDeposit, kToolPropertyToggle},
      {kPropertySeparator, kToolPropertySeparator},        {kPropertyWaterEnabled, kToolPropertyToggle},
      {kPropertyToolSize, kToolPropertySize},
  };
  ResultCode code = AddToolProperties(list, kHead);
  // The pickup means nothing while the paint goes into the transit tiles.
  if (code == kResultSuccess && transitDeposit == 0) code = AddToolProperties(list, kPickup);
  if (code == kResultSuccess) code = AddToolProperties(list, kTail);
  return code;
}

ResultCode CWaterColour::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyToolSize:
      // The size returns at once; all other ids, unknown ones included, go on to RebuildBrush and
      // report success.
      SetSize(value);
      return kResultSuccess;
    case kPropertyPressure:
      SetSecondParameter(value);
      break;
    case kPropertyWaterDilution:
      dilution = value;
      break;
    case kPropertyWaterPaintLoad:
      paintLoad = value;
      break;
    case kPropertyWaterEnabled:
      // A copy's answer is the value itself, not a result.
      (void)SetEnabled(value != 0.0f ? 1 : 0);
      break;
    case kPropertyWaterTransitDeposit:
      transitDeposit = value != 0.0f ? 1 : 0;
      // The list loses or regains the pickup.
      SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertyWaterTransitDeposit),
                             -1);
      break;
    case kPropertyWaterPickup:
      pickupComplement = 1.0f - value;
      break;
    case kPropertyWaterUniformCoverage:
      uniformCoverage = value != 0.0f ? 1 : 0;
      break;
    default:
      break;
  }
  RebuildBrush();
  return kResultSuccess;
}

float CWaterColour::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyToolSize:
      return GetSize();
    case kPropertyPressure:
      return GetSecondParameter();
    case kPropertyWaterDilution:
      return dilution;
    case kPropertyWaterPaintLoad:
      return paintLoad;
    case kPropertyWaterEnabled:
      return enabled != 0 ? 1.0f : 0.0f;
    case kPropertyWaterTransitDeposit:
      return transitDeposit != 0 ? 1.0f : 0.0f;
    case kPropertyWaterPickup:
      return 1.0f - pickupComplement;
    case kPropertyWaterUniformCoverage:
      return uniformCoverage != 0 ? 1.0f : 0.0f;
    default:
      return 0.0f;
  }
}

// ---- the settings block ----

ResultCode CWaterColour::WriteToolSettings(vCStream* stream) {
  // The block has no tags, so the order here is the format and ReadToolSettings has to follow it.
  // The pickup goes last because shorter blocks stop before it; it is written as the complement,
  // just as the field holds it.
  ResultCode code = stream->WriteFloat(dilution);
  if (code == kResultSuccess) code = stream->WriteFloat(paintLoad);
  if (code == kResultSuccess) code = stream->WriteInt32(transitDeposit);
  if (code == kResultSuccess) code = stream->WriteInt32(uniformCoverage);
  if (code == kResultSuccess) code = stream->WriteFloat(pickupComplement);
  return code;
}

ResultCode CWaterColour::ReadToolSettings(vCStream* stream, int64_t length) {
  const int64_t start = stream->GetPosition();
  // A failed read leaves its field as it was; fields read before it keep their new values.
  const auto readFloat = [&](float* into) {
    float value = 0.0f;
    const ResultCode code = stream->ReadFloat(value);
    if (code == kResultSuccess) *into = Clamp01(value);
    return code;
  };
  const auto readFlag = [&](int32_t* into) {
    int32_t value = 0;
    const ResultCode code = stream->ReadInt32(value);
    if (code == kResultSuccess) *into = value != 0 ? 1 : 0;
    return code;
  };
  ResultCode code = readFloat(&dilution);
  if (code == kResultSuccess) code = readFloat(&paintLoad);
  if (code == kResultSuccess) code = readFlag(&transitDeposit);
  if (code == kResultSuccess) code = readFlag(&uniformCoverage);
  // Older records end before the pickup.
  if (code == kResultSuccess && stream->GetPosition() - start < length) code = readFloat(&pickupComplement);
  if (code != kResultSuccess) return code;
  blendOpacity = 1.0f;
  return RebuildBrush();
}

// ---- the dab ----

ResultCode CWaterColour::StrokeBegin(CanvasOpRecord* target, Rect* rect) { return StrokeContinue(target, rect); }
ResultCode CWaterColour::StrokeEnd(CanvasOpRecord* target, Rect* rect) { return StrokeContinue(target, rect); }

ResultCode CWaterColour::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  const Vec2 centre{currentState.point.x, currentState.point.y};
  currentMidpoint = centre;
  // The stroke's first dab has no distance behind it.
  if (previousMidpoint.x == kUnsetMidpoint) previousMidpoint = centre;
  // Without the line above, the first dab would measure its step from -2000000000 and carry that
  // distance into segmentLength and strokeLength; this way it counts as 0.
  const Vec2 step = SubtractVec2(centre, previousMidpoint);
  const float distance = std::sqrt(step.x * step.x + step.y * step.y);
  segmentLength = distance;
  if (currentState.point.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;
  SegmentKind = kSegmentMiddle;

  const ResultCode code = PaintWetDab(target, rect);
  if (code != kResultSuccess) return code;

  // Reached only when the dab succeeded: after an error the length and the midpoint stay, so the
  // next step is measured from the last dab that worked.
  strokeLength += distance;
  previousMidpoint = centre;
  return kResultHandled;
}

// Measures the dab into dab_, prepares the mask, the undo snapshot and the grain range, then picks
// up and deposits. The geometry and the colour have to be in dab_ before the passes start, since
// the bands read them while they run.
ResultCode CWaterColour::PaintWetDab(CanvasOpRecord* target, Rect* rect) {
  const float mean = (currentState.point.pressure + previousState.point.pressure) / 2.0f;
  StrokeSample sample = currentState.point;
  sample.pressure = Clamp01(mean);
  const float s = GetSizeInPixels(&sample);

  const Rect bounds = CanvasBoundsOf(this, target);
  dab_ = MeasureDab(currentState.point.x, currentState.point.y, s, bounds.right, bounds.bottom);
  dab_.pressure = mean;
  if (rect != nullptr) *rect = dab_.rect;
  // The rectangle is already reported here, so a dab wholly off the canvas gives an empty one and
  // succeeds without touching the wet buffer, the snapshot or the layer.
  if (dab_.rect.IsEmpty() || target == nullptr || target->cells == nullptr) return kResultSuccess;

  // The colour and the paint parameter come from the backbone: asked here,
  // never from the band workers.
  GetCurrentColourARGB(&dab_.colour);
  dab_.paintParameter = std::clamp(RoundToEven(255.0 * GetPaintParameter()), 0, 255);

  if (transitDeposit == 0) {
    const ResultCode diffused = DiffuseWetBuffer();
    if (diffused != kResultSuccess) return diffused;
  }

  const bool threaded = WetDab::PaysForBands(dab_.Cells());
  {
    // This view lives in its own scope, so it is closed before the normalisation, which may run on
    // a worker, starts on the same image.
    CImNav16 mask(&dabMask, &dab_.area);
    if (mask.IsValid() == 0) return kResultOutOfMemory;
    if (uniformCoverage == 0) BuildDabMask(target, &mask);
  }

  WorkJob first(0xFFFFFFFFu);
  snapshotJob.target = target;
  snapshotJob.rect = dab_.rect;
  if (threaded) {
    // Work that cannot be queued is done here at once, so a failing queue costs time but no step.
    if (uniformCoverage == 0 && first.Queue(NormaliseItem, this, nullptr) != kResultSuccess) NormaliseDabMask();
    if (first.Queue(SnapshotItem, this, &snapshotJob) != kResultSuccess) SnapshotItem(this, &snapshotJob);
    if (WorkerCount < 3) first.Wait();
  } else {
    if (uniformCoverage == 0) NormaliseDabMask();
    if (canvas != nullptr) canvas->SnapshotRegion(dab_.rect);
  }

  // With three or more workers the grain is measured while the first group
  // still runs.
  const ResultCode grained = SampleDabGrain(target);
  // The wait comes before the error return, because the items still use this tool and snapshotJob,
  // and before the passes, because the snapshot has to hold the layer as it was before the dab and
  // the mask has to be normalised.
  first.Wait();
  first.Close();
  if (grained != kResultSuccess) return grained;

  CImNav16 mask(&dabMask, &dab_.area);
  CPaintCellMap::CPaintCellTileNav wet(&wetBuffer, &dab_.area);
  if (mask.IsValid() == 0 || wet.IsValid() == 0 || wet.GetCells() == nullptr) return kResultOutOfMemory;
  // The bands reach the views through dab_. Both are locals, so the pointers are cleared after the
  // passes, or they would dangle once this function returns.
  dab_.mask = &mask;
  dab_.wet = &wet;
  ResultCode code = kResultSuccess;
  // The pick-up runs first so that it takes paint that was on the layer before this dab, not the
  // paint the dab lays down.
  if (transitDeposit == 0) code = RunDabPass(target, 1);
  if (code == kResultSuccess) code = RunDabPass(target, 0);
  dab_.mask = nullptr;
  dab_.wet = nullptr;
  return code;
}

ResultCode CWaterColour::SampleDabGrain(CanvasOpRecord* target) {
  // The range a band measures depends on where the band starts: the bands
  // are the same at any worker count (and inline), so are the cells.
  const ResultCode sampled = MeasureDabGrainRange(this, target, dab_.rect, dab_.size, 0, kMaxBandJobs,
                                                  kLeastDabBandRows, WetDab::PaysForBands(dab_.Cells()));
  if (sampled != kResultSuccess) return sampled;
  dab_.grainMinimum = currentState.grainMinimum;
  dab_.grainMaximum = currentState.grainMaximum;
  return kResultSuccess;
}

ResultCode CWaterColour::RunDabPass(CanvasOpRecord* target, int32_t pickUp) {
  const Rect& rect = dab_.rect;
  const int32_t rows = rect.bottom - rect.top;
  if (!WetDab::PaysForBands(dab_.Cells())) {
    const DabBandJob job{target, rect, dab_.size, 0, rows};
    return pickUp != 0 ? PickUpWetPaint(job) : DepositWetPaint(job);
  }
  const int32_t bands = BandJobCount();
  // Sized before anything is queued, because the workers get addresses into this array and growing
  // it later could move the records.
  if (dabJobs.SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
  const int32_t perBand = BandLines(rows, bands, kLeastDabBandRows);
  // The pick-up writes the wet-buffer cell nearest each layer cell: rows
  // that share a wet-buffer row (a box held at a scale below 1) stay in one
  // band.
  const auto bandStart = [&](int32_t row) {
    row = std::min(row, rows);
    if (pickUp == 0 || dab_.scale == 1.0f) return row;
    const auto bufferRow = [&](int32_t r) {
      // At scale 0.65 the rows cy, cy + 1 and cy + 2 land at 40, 40.65 and 41.3, so, inside the
      // area, at buffer rows 40, 41 and 41. A band due to start at cy + 2 is moved back to cy + 1
      // by the loop below.
      const float local = kWetBufferCentre + static_cast<float>(rect.top + r - dab_.cy) * dab_.scale;
      return std::clamp(RoundToEven(static_cast<double>(local)), dab_.area.top, dab_.area.bottom - 1);
    };
    while (row > 0 && row < rows && bufferRow(row) == bufferRow(row - 1)) --row;
    return row;
  };
  const WorkItemFunction item = pickUp != 0 ? PickUpItem : DepositItem;
  WorkJob job(0xFFFFFFFFu);
  for (int32_t k = 0; k < bands; ++k) {
    // A band ends where the next one starts, as both values come from the same function, so
    // neighbours neither overlap nor leave a gap. At scale 1, 100 rows at 30 per band start at 0,
    // 30, 60 and 90; a fifth band would start and end at 100 and is skipped as empty.
    const int32_t from = bandStart(k * perBand);
    const int32_t to = bandStart((k + 1) * perBand);
    DabBandJob& band = dabJobs.data[k];
    band = DabBandJob{target, rect, dab_.size, from, std::max(to - from, 0)};
    if (band.rowCount == 0) continue;
    if (job.Queue(item, this, &band) != kResultSuccess) item(this, &band);
  }
  // The next pass fills dabJobs again and PaintWetDab drops the views afterwards, so no band may
  // still be running when this returns.
  job.Wait();
  job.Close();
  return kResultSuccess;
}
