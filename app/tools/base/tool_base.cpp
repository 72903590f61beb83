// The tool base's construction, life cycle and the base's answers of the
// virtual operations.
#include "app/tools/base/tool_base.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/tools/base/tool_services.h"
#include "framework/core/colour_record.h"

namespace {

// Holds the neutral behaviour that a derived tool inherits and overrides piece by piece. Setting
// changes pass through MarkChanged, which ends in the derived tool's RebuildBrush, while sizes in
// pixels, angles and the brush head are worked out on demand from the stored fields and
// currentState. Values owned elsewhere, such as the current colour or the symmetry type, are
// fetched by sending the backbone a pointer to a local that already holds the fallback answer.
// Angles are kept in turns and become radians only on the way out.
constexpr float kTwoPi = 6.2831853071795864769f;

float ClampSize(float value, float maximum) {
  if (value < 0.01f) return 0.01f;
  return value >= maximum ? maximum : value;
}

}  // namespace

// ---- sample arithmetic ----

StrokeSample operator+(const StrokeSample& a, const StrokeSample& b) {
  // Copying a first is what carries azimuth and rotation over, so the operand order matters: a + b
  // keeps a's angles, b + a keeps b's.
  StrokeSample out = a;
  out.x = a.x + b.x;
  out.y = a.y + b.y;
  out.pressure = a.pressure + b.pressure;
  out.tilt = a.tilt + b.tilt;
  out.wheel = a.wheel + b.wheel;
  out.penData = a.penData != 0 || b.penData != 0 ? 1 : 0;
  return out;
}

StrokeSample operator-(const StrokeSample& a, const StrokeSample& b) {
  StrokeSample out = a;
  out.x = a.x - b.x;
  out.y = a.y - b.y;
  out.pressure = a.pressure - b.pressure;
  out.tilt = a.tilt - b.tilt;
  out.wheel = a.wheel - b.wheel;
  out.penData = a.penData != 0 || b.penData != 0 ? 1 : 0;
  return out;
}

StrokeSample operator*(const StrokeSample& a, float f) {
  StrokeSample out = a;
  out.x = a.x * f;
  out.y = a.y * f;
  out.pressure = a.pressure * f;
  out.tilt = a.tilt * f;
  out.wheel = a.wheel * f;
  return out;
}

// There is no check on f, so the caller must pass a non-zero divisor.
StrokeSample operator/(const StrokeSample& a, float f) {
  StrokeSample out = a;
  out.x = a.x / f;
  out.y = a.y / f;
  out.pressure = a.pressure / f;
  out.tilt = a.tilt / f;
  out.wheel = a.wheel / f;
  return out;
}

StrokePoint MeanPoint(const StrokePoint& older, const StrokePoint& newer) {
  // Pressures of 0.2 and 0.6 give 0.4 here. Building the point from a plain sample drops any
  // corner flag the two points had.
  StrokePoint mean((older + newer) / 2.0f);
  mean.azimuth = newer.azimuth;
  mean.rotation = newer.rotation;
  return mean;
}

// ---- construction ----

CToolBase::CToolBase() {
  // Only the previous cross-section starts with a grain range of -1; currentState keeps the
  // record's default of 0.
  previousState.grainMinimum = -1;
  previousState.grainMaximum = -1;
}

CToolBase::~CToolBase() {
  for (ModulationRow& row : modulationRows) row.Free();
  grainJobs.Free();
  bandJobs.Free();
  strokePath.Free();
}

// ---- life cycle ----

void CToolBase::ResetDefaults() {
  secondParameter = 0.5f;
  blendMode = 0;
  blendOpacity = 1.0f;
  std::fill(std::begin(blendParameters), std::end(blendParameters), 0);
  InitModulationRows();
  RebuildBrush();
}

void CToolBase::ClearStrokeCount() { strokeCount = 0; }

ResultCode CToolBase::Touch() {
  InitModulationRows();
  return MarkChanged();
}

ResultCode CToolBase::MarkChanged() {
  // Set before the rebuild, so the flag stands even when RebuildBrush fails.
  changed = 1;
  return RebuildBrush();
}

ResultCode CToolBase::Activate() { return kResultSuccess; }
ResultCode CToolBase::Deactivate() { return kResultSuccess; }
ResultCode CToolBase::InitModulationRows() { return kResultSuccess; }
void CToolBase::ApplyPressureModulation() {}

float CToolBase::GetFixedAngle() {
  if ((symmetryIndex & 1) == 0) return fixedAngle;
  // The symmetry manager's own default type (a mirror) holds without a
  // backbone to ask.
  int32_t type = 4;
  // The message carries two 32-bit words, so the address of the local travels split into a low and
  // a high half; the answer is written straight into type.
  const int64_t param = ParamFromPointer(&type);
  SendToBackbone(kMessageSymmetryType, this, ParamLow(param), ParamHigh(param));
  // Type 3 is the rotation, which keeps the angle. Otherwise 0.2 turns becomes 0.8, and an angle
  // of 0 becomes 1.0, a full turn, not 0.
  return type == 3 ? fixedAngle : 1.0f - fixedAngle;
}

int32_t CToolBase::GetToolId() { return toolId; }

ResultCode CToolBase::SetSize(float value) {
  size = ClampSize(value, 10.0f);
  return MarkChanged();
}

// Each factor is clamped but the product is not, so size can end anywhere from 0.0001 to 200,
// beyond the range SetSize allows.
void CToolBase::SetSizeFromFactors(float a, float b) { size = ClampSize(a, 10.0f) * ClampSize(b, 20.0f); }

float CToolBase::GetSize() { return size; }

// Size 0 stands for the minimum and 1 for the maximum, and larger sizes extrapolate: with a range
// of 1 to 101 pixels, 0.5 gives 51 and 2 gives 201.
float CToolBase::GetSizeInPixels(const StrokeSample* /*sample*/) {
  const float minimum = GetMinSize();
  return minimum + size * (GetMaxSize() - minimum);
}

float CToolBase::GetSizeInPixelsA(const StrokeSample* sample) { return GetSizeInPixels(sample); }

void CToolBase::ResetBrushHead() {
  uint32_t colour = 0;
  GetCurrentColourARGB(&colour);
  for (BrushHeadEntry& entry : currentState.brushHead) {
    // The fresh entry clears gloss, metal and both extra words, so no paint picked up by an
    // earlier stroke stays in the current head.
    entry = BrushHeadEntry{};
    entry.colour = colour;
    entry.value = 5;
  }
}

float CToolBase::GetSecondParameter() { return secondParameter; }
void CToolBase::SetSecondParameter(float value) { secondParameter = value; }
int32_t CToolBase::IsWetTool() { return 0; }
int32_t CToolBase::IsEnabled() { return enabled; }

ResultCode CToolBase::SetEnabled(int32_t value) {
  enabled = value;
  if (value != 0) changed = 1;
  // A copy answers the raw value, so a caller must not read a non-zero answer as a failure code
  // here.
  if (IsSymmetryCopy() != 0) return value;
  // A local copy is sent by address, so a receiver writing through the pointer cannot alter
  // enabled.
  int32_t notified = value;
  const int64_t param = ParamFromPointer(&notified);
  return SendToUIManagerFlagged(kMessageToolEnabled, this, ParamLow(param), ParamHigh(param));
}

float CToolBase::GetMediumFactor() { return 1.0f; }

int32_t CToolBase::HasProperty(uint32_t id) {
  ToolPropertyList list;
  int32_t found = 0;
  if (ListProperties(&list) == kResultSuccess) {
    for (int32_t i = 0; i < list.count; ++i)
      if (list.data[i] != nullptr && list.data[i]->id == id) found = 1;
  }
  // ListProperties appends newly made descriptors to the list, so it is freed on the failure path
  // too, where some may already have been added.
  FreeToolProperties(&list);
  return found;
}

int32_t CToolBase::PaintsOnCanvas() { return paintsOnCanvas; }
int32_t CToolBase::SupportsPresets() { return 1; }
int32_t CToolBase::MeasuresInRender() { return 0; }

ResultCode CToolBase::SetStrokeCount(int32_t count) {
  // The generator is not reseeded here; that happens in CountFinishedStroke, from the count plus
  // one.
  strokeCount = count;
  return kResultSuccess;
}

int32_t CToolBase::GetStrokeCount() { return strokeCount; }
int32_t CToolBase::GetSegmentCount() { return segmentCount; }
int32_t CToolBase::GetBristleOrder() { return bristleOrder; }
void CToolBase::SetBristleOrder(int32_t order) { bristleOrder = order; }

ResultCode CToolBase::OnMessage(uint32_t /*message*/, vCCmdTarget* /*sender*/, int32_t /*low*/, int32_t /*high*/,
                                int32_t /*set*/) {
  return kResultSuccess;
}

ResultCode CToolBase::WriteToolSettings(vCStream* /*stream*/) { return kResultSuccess; }
ResultCode CToolBase::ReadToolSettings(vCStream* /*stream*/, int64_t /*length*/) { return kResultSuccess; }
int32_t CToolBase::AuxQuery(int32_t /*first*/, int32_t /*second*/, int32_t /*third*/) { return 0; }

float CToolBase::GetSizeInPixelsB(const StrokeSample* sample) { return GetSizeInPixels(sample); }

float CToolBase::GetStylusDirection(float /*unused*/) {
  const Vec2 n = currentState.normal;
  // The arctangent gives -0.5 to 0.5 turns, so t runs from 0.25 to 1.25 before the wrap. A normal
  // of (0, 1) gives 0.75, which on an unrotated canvas ends as 0.75 turns, or 3 pi / 2.
  float t = std::atan2(-n.x, n.y) / kTwoPi + 0.75f;
  if (t > 1.0f) t -= 1.0f;
  const float turns = canvas != nullptr ? canvas->rotation : 0.0f;
  float angle = std::fmod((1.5f - t - turns) * kTwoPi, kTwoPi);
  // fmod keeps the sign of its first argument, so a large view rotation can leave the angle
  // negative.
  if (angle < 0.0f) angle += kTwoPi;
  // Adding a full turn to a tiny negative angle can round to exactly 2 pi, which would break the
  // half-open range.
  return angle >= kTwoPi ? 0.0f : angle;
}

float CToolBase::GetSampleTilt(const StrokeSample* sample) { return DivisibleTilt(sample->tilt); }
ResultCode CToolBase::OnTick() { return kResultSuccess; }
int32_t CToolBase::IsBuildUp() { return 0; }
int32_t CToolBase::IsBuildUpOff() { return 0; }
float CToolBase::GetCornerCapFactor() { return 1.0f; }
float CToolBase::GetEndCapFactor() { return 1.0f; }
float CToolBase::GetStartCapFactor() { return 1.0f; }
float CToolBase::GetDotSizeInPixels(const StrokeSample* sample) { return GetSizeInPixels(sample); }

float CToolBase::GetBrushAngle(const StrokeSample* sample) {
  float a = sample->azimuth;
  // Near upright, the direction of travel replaces the azimuth. A stroke along (1, 0) gives a =
  // 0.25 and an answer of 1.25 turns; the result is not reduced to a single turn.
  if (sample->tilt > 0.95f) {
    const Vec2 d = currentState.direction;
    a = std::atan2(d.y, d.x) / kTwoPi + 0.25f;
  }
  return (1.5f - a) * kTwoPi;
}

uint32_t* CToolBase::GetCurrentColourARGB(uint32_t* out) {
  // Without a backbone the colour record keeps its own default, opaque black.
  ColourRecord colour;
  const int64_t param = ParamFromPointer(&colour);
  SendToBackbone(kMessageCurrentColourRecord, this, ParamLow(param), ParamHigh(param));
  *out = ColourRecordToARGB(colour);
  return out;
}

float CToolBase::GetPaintParameter() {
  float parameter = 0.0f;
  const int64_t param = ParamFromPointer(&parameter);
  SendToBackbone(kMessageSampledMetal, this, ParamLow(param), ParamHigh(param));
  return parameter;
}

int32_t CToolBase::PathHook() { return 0; }
void CToolBase::PathDab(const CPaintCell* /*sampled*/, BrushHeadEntry* /*entry*/, int32_t /*index*/) {}

void CToolBase::ClipToCanvas(Rect* rect) {
  // An empty canvas must leave here, since std::clamp needs its upper bound, width - 1 or height -
  // 1, to be no less than 0.
  if (rect == nullptr || canvas == nullptr || canvas->width <= 0 || canvas->height <= 0) return;
  rect->left = std::clamp(rect->left, 0, canvas->width - 1);
  // Right and bottom become inclusive indices, hence the <= in the row loop. A rectangle wholly
  // outside collapses onto the nearest edge: columns 120 to 140 on a canvas 100 wide become 99 to
  // 99.
  rect->right = std::clamp(rect->right, 0, canvas->width - 1);
  rect->top = std::clamp(rect->top, 0, canvas->height - 1);
  rect->bottom = std::clamp(rect->bottom, 0, canvas->height - 1);
  for (int32_t y = rect->top; y <= rect->bottom; ++y) canvas->AddDirtySpan(y, rect->left, rect->right);
  canvas->AddDirtyRows(rect->top, rect->bottom);
  canvas->AddDirtyColumns(rect->left, rect->right);
}

void CToolBase::PrepareStep(CanvasOpRecord* /*target*/) {}

ResultCode CToolBase::RunPipelineStep(CanvasOpRecord* target) {
  // Runs for every tool, before PathHook is asked, so a tool without a brush-head step still gets
  // its preparation.
  PrepareStep(target);
  const int32_t hook = PathHook();
  if (hook == 0) return hook;
  // The bristles pick paint up before it is spread between them. StrokeStep's own code is dropped;
  // only the diffusion's is answered.
  StrokeStep(target);
  return DiffuseBrushHead();
}

float CToolBase::GetDirectionInertia() { return 3.0f; }
ResultCode CToolBase::ListProperties(ToolPropertyList* /*list*/) { return kResultSuccess; }
ResultCode CToolBase::SetProperty(uint32_t /*id*/, float /*value*/) { return kResultSuccess; }
// An unknown id also reads as 0, so only HasProperty tells a missing property from one whose value
// is 0.
float CToolBase::GetProperty(uint32_t /*id*/) { return 0.0f; }

void CToolBase::SetNoisePhase(uint32_t phase) { noisePhase = phase; }
uint32_t CToolBase::GetNoisePhase() { return noisePhase; }

void CToolBase::CountFinishedStroke() {
  // A count that would be negative (past the largest, or set negative) starts
  // again at 0, so the second seed word, its sign extension, is always 0.
  const int64_t next = static_cast<int64_t>(strokeCount) + 1;
  // The sum is made in 64 bits because adding 1 to INT32_MAX would overflow a signed 32-bit count.
  // A count of 4 becomes 5 and seeds with (5, 0); INT32_MAX and -5 both become 0.
  strokeCount = next < 0 || next > INT32_MAX ? 0 : static_cast<int32_t>(next);
  random.Seed(static_cast<uint32_t>(strokeCount), 0u);
}
