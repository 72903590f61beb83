// The gloop pen: its flow and size, the coverage settled into the grain in
// bands, its blend words, properties and settings block.
#include "app/tools/painting/gloop/gloop_pen.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "framework/core/job_group.h"
#include "framework/core/stream.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The stroke buffer's curve: on, then threshold, rise, plateau, fall, floor.
constexpr float kDefaultBlendFloats[5] = {0.5f, 0.08f, 0.265f, 0.249f, 0.84f};
constexpr int32_t kGrainBands = 16;
constexpr int32_t kGrainBandRows = 4;

}  // namespace

CGloopPen::CGloopPen() {
  toolId = kToolGloopPenId;
  SetBlendDefaults();
}

// The band records are kept from step to step and freed with the tool.
CGloopPen::~CGloopPen() { bandRecords.Free(); }

// Word 0 is a plain integer switch, while words 1 to 5 hold floats. The table starts at word 1,
// hence the i - 1: word 1, the threshold, gets 0.5 and word 5, the floor, gets 0.84.
void CGloopPen::SetBlendDefaults() {
  blendMode = kGloopBlendMode;
  blendParameters[0] = 1;
  for (int32_t i = 1; i < 6; ++i) SetBlendFloat(i, kDefaultBlendFloats[i - 1]);
}

void CGloopPen::ResetDefaults() {
  CToolBase::ResetDefaults();
  // Comes after the base class's reset so that the pen's own mode and words stand, whatever that
  // reset leaves in them.
  SetBlendDefaults();
}

// The words are integers that carry the bits of a float, not its value: 0.5 is kept as 0x3F000000.
// A plain conversion would cut it to 0. The word must be 0 to 5.
float CGloopPen::GetBlendFloat(int32_t word) const { return std::bit_cast<float>(blendParameters[word]); }
void CGloopPen::SetBlendFloat(int32_t word, float value) { blendParameters[word] = std::bit_cast<int32_t>(value); }

// By default pressure drives the flow fully and the size not at all, and the wheel does the
// opposite. A failure on the first row skips the second and is what the caller gets.
ResultCode CGloopPen::InitModulationRows() {
  const ModulationEntry pressure[] = {{kPropertyPressure, 1.0f}, {kPropertyToolSize, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyPressure, 0.0f}, {kPropertyToolSize, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 2);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 2);
  return code;
}

void CGloopPen::ApplyPressureModulation() {
  const float p = std::clamp((currentState.point.pressure + previousState.point.pressure) / 2.0f, 0.0f, 1.0f);
  flow = secondParameter;
  const float a = LookupModulation(kModulationPressure, kPropertyPressure);
  // An amount of 0 or less starts from 1: with 0 the flow is full at any pressure, and with -1 it
  // is 1 - p. A positive amount gives p x a. With no entry in the row, secondParameter stays.
  if (a > kNoModulation) flow = p * a + (a <= 0.0f ? 1.0f : 0.0f);
  // Eases the flow toward full while 0 and 1 stay where they are: 0.5 becomes 1 - 0.5 x 0.5 =
  // 0.75.
  flow = 1.0f - (1.0f - flow) * (1.0f - flow);
}

float CGloopPen::GetSizeInPixels(const StrokeSample* sample) {
  const float z = PressureModulated(kPropertyToolSize, size, sample->pressure);
  // Kept before the lower bound, because StrokeContinue weakens the dab by it. A driven size of
  // 0.01 gives 2.49 here, while the caller gets 3.
  lastDabSize = 1.0f + 149.0f * z;
  return std::max(lastDabSize, 3.0f);
}

// ---- the stroke ----

ResultCode CGloopPen::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  UseTransitCoverage(target);
  return BeginSprayStroke(this, rect);
}

// The end of the stroke lays one more dab, from the state in force at that moment.
ResultCode CGloopPen::StrokeEnd(CanvasOpRecord* target, Rect* rect) { return StrokeContinue(target, rect); }

ResultCode CGloopPen::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  // Emptied first, so a step that touches nothing or fails reports no changed area.
  if (rect != nullptr) *rect = Rect{};
  BeginSprayStep(this);
  // An upright pen's tilt of 0 reads as 1, so the footprint never divides
  // by it and the bias at the centre stays a number.
  const float t = (DivisibleTilt(currentState.point.tilt) + DivisibleTilt(previousState.point.tilt)) / 2.0f;
  const float p = std::clamp((currentState.point.pressure + previousState.point.pressure) / 2.0f, 0.0f, 1.0f);
  // Works on a copy, so the mean pressure sets the size without altering the current sample. The
  // call below also refreshes lastDabSize, which the strength needs further down.
  StrokeSample sized = currentState.point;
  sized.pressure = p;
  const float r = GetSizeInPixels(&sized) / 2.0f;
  if (currentState.point.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;
  const float theta = SprayAngle(this, t);
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  // Full flow adds about 20000 of 65535 at the centre. That is below the default threshold of
  // 32768, so one dab on blank cells shows nothing and the gloop appears as dabs build up.
  float strength = flow * 20000.0f;
  // A dab too small to be drawn at its own size is drawn 3 pixels wide but weaker: at 2.49 pixels
  // the strength drops to 0.83 of itself, from 20000 to 16600.
  if (lastDabSize < 3.0f) strength *= std::max(lastDabSize, 0.0f) / 3.0f;

  const Rect area = ClipToCanvasBounds(canvas, target, SprayFootprint(currentMidpoint, r, s, c, t));
  if (SprayReachesArea(target, area)) {
    // The grain range under the dab, in the same bands at any worker count
    // so that the range (and with it the gloop) does not depend on them.
    const ResultCode measured = MeasureDabGrainRange(this, target, area, 2.0f * r, 1, kGrainBands, kGrainBandRows,
                                                     MultithreadingEnabled != 0 && WorkerCount > 1);
    if (measured != kResultSuccess) return measured;
    const SprayBandRecord step{
        .target = target, .rect = area, .radius = r, .sine = s, .cosine = c, .tilt = t, .strength = strength};
    const ResultCode code = SprayStepRows(this, &bandRecords, step, &GloopRowsItem);
    if (code != kResultSuccess) return code;
    if (rect != nullptr) *rect = area;
  }
  EndSprayStep(this);
  return kResultHandled;
}

// The job group passes untyped pointers: the tool is the one given to SprayStepRows, and the
// record is one band of the step.
ResultCode CGloopPen::GloopRowsItem(void* tool, void* record) {
  static_cast<CGloopPen*>(tool)->GloopRows(*static_cast<SprayBandRecord*>(record));
  return kResultSuccess;
}

// Lays the coverage for rows firstRow up to but not including endRow, counted from the top of the
// rectangle. Bands may run at the same time, so this reads the tool's step state and must not
// write to it.
void CGloopPen::GloopRows(const SprayBandRecord& band) {
  CPaintCellMap* map = band.target->cells->GetMap();
  const CImNav16* protection = SprayProtection(band.target);
  const Rect& rect = band.rect;
  // Scales distances so that the radius becomes 100 units. With a radius of 50, k is 2 and a cell
  // 25 pixels away lies at 50.
  const float k = 100.0f / std::max(band.radius, 1.0f);
  const float cx = currentMidpoint.x;
  const float cy = currentMidpoint.y;
  const float s = band.sine;
  const float c = band.cosine;
  const float t = band.tilt;
  const float t2 = t * t;
  const float strength = band.strength;
  // The threshold on the scale of the coverage: 0.5 becomes 32768. It is clamped because
  // SetProperty and SetBlendFloat store floats as they come.
  const uint32_t threshold = static_cast<uint32_t>(std::clamp(SprayRound(GetBlendFloat(1) * 65535.0f), 0, 65535));
  const Rect bounds = ClipToCanvasBounds(canvas, band.target, Rect{0, 0, INT_MAX, INT_MAX});
  const PaperGrainField grain(band.target, bounds.right, bounds.bottom);
  const int32_t lo = currentState.grainMinimum;
  const int32_t hi = currentState.grainMaximum;
  // The middle of the grain range measured under the whole dab, the same for all bands. A cell at
  // this height keeps its level.
  const float grainCentre = static_cast<float>(lo + (hi - lo) / 2);

  SprayDirtyRows dirty(this, rect.top + band.firstRow, band.endRow - band.firstRow);
  for (int32_t row = band.firstRow; row < band.endRow; ++row) {
    const int32_t y = rect.top + row;
    SprayRowCells cells(map, protection, y);
    const float v = (cy - static_cast<float>(y)) * k;
    int32_t from = rect.left;
    int32_t to = rect.right;
    SprayRowReach(v, k, cx, s, c, t, 9999.5f, rect.left, rect.right, &from, &to);
    PaperGrainField::Rows grainRows{};
    int64_t grainX = 0;
    if (grain.IsOn() != 0) {
      grainRows = grain.RowsAt(grain.PositionY(y));
      // Starts at the row's first visited cell, not at the left edge of the rectangle, so the
      // grain stays fixed to the canvas.
      grainX = grain.PositionX(from);
    }
    int32_t first = INT_MAX;
    int32_t last = -1;
    for (int32_t x = from; x < to; ++x) {
      // The grain position moves on before any of the skips below; otherwise a skipped cell would
      // shift the grain for the rest of the row.
      const int64_t here = grainX;
      if (grain.IsOn() != 0) grainX = grain.StepX(grainX);
      const SprayPlace place = SprayPlaceOf((cx - static_cast<float>(x)) * k, v, s, c, t);
      // Written as a negated "less than" so that a reach that is not a number is dropped too. What
      // passes rounds to 9999 at most.
      if (!(place.reach < 9999.5f)) continue;
      const int32_t i = RoundSmallToEven(place.reach);
      if (i > kSoftFalloffEntries - 1) continue;
      if (cells.Protected(x)) continue;
      // With a tilt of 1 this is 0.5 wherever the cell lies, so the dab is even. With a tilt of
      // 0.5 it is 0.125 at the centre, 0.5 at 100 along the lean, and -0.25, raised to 0, at 100
      // the other way.
      const float b = std::max(0.0f, (0.5f - place.along / 200.0f) * t2 + place.along / 200.0f);
      float level = SprayBias(SoftFalloffTable[i], b);
      if (grain.IsOn() != 0) {
        const auto settled = static_cast<float>(grain.Value(grain.Height(grainRows, here), 0));
        // Cells above the middle of the grain lose coverage and cells below it gain: a difference
        // of 15000 shifts the level by 0.1.
        level = std::clamp(level - (settled - grainCentre) / 150000.0f, 0.0f, 1.0f);
      }
      const float scaled = level * strength;
      if (!(scaled > 0.5f)) continue;
      // A negative result has to be caught before the cast to unsigned, where it would turn into a
      // huge number and pass the threshold.
      const int32_t raised = cells.Raise(x, RoundSmallToEven(std::min(scaled, 65536.0f)));
      // Coverage under the threshold shows nothing yet.
      if (raised < 0 || static_cast<uint32_t>(raised) < threshold) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
    // A row where no cell reached the threshold still has last at -1 and marks nothing, though its
    // coverage has been written.
    if (last >= first) dirty.Mark(y, first, last);
  }
}

// ---- properties ----

namespace {

constexpr ToolFieldRow<CGloopPen> kGloopFields[] = {{kPropertyBlendOpacity, &CGloopPen::blendOpacity}};

}  // namespace

namespace {

// Returns 0 for an id that is not a blend word. That is free to use as "none" because word 0, the
// switch, has no property; nor has the threshold in word 1.
int32_t BlendWordOf(uint32_t id) {
  switch (id) {
    case kPropertyGloopRise: return 2;
    case kPropertyGloopPlateau: return 3;
    case kPropertyGloopFall: return 4;
    case kPropertyGloopFloor: return 5;
    default: return 0;
  }
}

}  // namespace

ResultCode CGloopPen::ListProperties(ToolPropertyList* list) {
  static constexpr ToolPropertyRow kEntries[] = {
      {kPropertyBlendOpacity, kToolPropertySlider}, {kPropertySeparator, kToolPropertySeparator},
      {kPropertyPressure, kToolPropertySlider},     {kPropertySeparator, kToolPropertySeparator},
      {kPropertyGloopRise, kToolPropertySlider},    {kPropertyGloopPlateau, kToolPropertySlider},
      {kPropertyGloopFall, kToolPropertySlider},    {kPropertySeparator, kToolPropertySeparator},
      {kPropertyGloopFloor, kToolPropertySlider},   {kPropertyToolSize, kToolPropertySize},
  };
  return AddBlendModeAndProperties(list, kEntries);
}

// Blend words are stored without a range check. An id that matches nothing here is ignored and
// still reports success.
ResultCode CGloopPen::SetProperty(uint32_t id, float value) {
  if (const int32_t word = BlendWordOf(id); word != 0) {
    SetBlendFloat(word, value);
    return kResultSuccess;
  }
  if (id == kPropertyBlendMode) return SetBlendModeFromList(value);
  if (id == kPropertyToolSize) return SetSize(value);
  (void)SetToolField(this, kGloopFields, id, value);
  return kResultSuccess;
}

float CGloopPen::GetProperty(uint32_t id) {
  if (const int32_t word = BlendWordOf(id); word != 0) return GetBlendFloat(word);
  if (id == kPropertyBlendMode) return GetBlendModeListIndex();
  return GetToolField(this, kGloopFields, id);
}

// ---- the settings block ----

ResultCode CGloopPen::WriteToolSettings(vCStream* stream) {
  ResultCode code = stream->WriteUInt32(static_cast<uint32_t>(blendMode));
  if (code == kResultSuccess) code = stream->WriteFloat(blendOpacity);
  // Starts at word 1, so the switch in word 0 is not stored. The block is 28 bytes: the mode, the
  // opacity and five floats.
  for (int32_t word = 1; word < 6 && code == kResultSuccess; ++word) code = stream->WriteFloat(GetBlendFloat(word));
  return code;
}

ResultCode CGloopPen::ReadToolSettings(vCStream* stream, int64_t /*length*/) {
  uint32_t mode = 0;
  ResultCode code = stream->ReadUInt32(mode);
  if (code != kResultSuccess) return code;
  // A mode above 27 falls back to the pen's own.
  blendMode = mode <= 27u ? static_cast<int32_t>(mode) : kGloopBlendMode;
  code = ReadUnitFloat(stream, &blendOpacity);
  // Values land in the tool as they are read, so a stream that ends early leaves the words before
  // the break replaced and the rest as they were.
  for (int32_t word = 1; word < 6 && code == kResultSuccess; ++word) {
    float value = GetBlendFloat(word);
    code = ReadUnitFloat(stream, &value);
    if (code == kResultSuccess) SetBlendFloat(word, value);
  }
  return code;
}
