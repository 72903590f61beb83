// The smudge engine: its properties, its sizes, the stroke's dabs and the
// end of a stroke.
#include "app/tools/painting/smudge/smudge.h"

#include <algorithm>
#include <cmath>

#include "app/tools/base/tool_properties.h"

namespace {

// The x of a midpoint not yet set in this stroke (the pen events' mark).
constexpr float kUnsetMidpoint = -2000000000.0f;

float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN too
  return v > 1.0f ? 1.0f : v;
}

}  // namespace

// Asks for at least one cell each way, so a zero or negative size still gives a valid image. The
// image's success code alone isn't enough: without cells behind it the result is out of memory.
ResultCode CSmudgeCells::Resize(int32_t width, int32_t height) {
  const ResultCode code = image_.Resize(std::max(width, 1), std::max(height, 1));
  if (code != kResultSuccess) return code;
  return HasCells() != 0 ? kResultSuccess : kResultOutOfMemory;
}

// Fills from the top left corner, cut to the image's own size, so a request larger than the image
// can't write past its rows. Cells outside the requested part keep their content.
void CSmudgeCells::FillUnset(int32_t width, int32_t height) {
  if (HasCells() == 0) return;
  CPaintCell unset{};
  unset.colour = kSmudgeUnsetColour;
  unset.SetSecondWord(kSmudgeUnsetSecond);
  width = std::min(width, GetWidth());
  height = std::min(height, GetHeight());
  for (int32_t y = 0; y < height; ++y) std::fill(Row(y), Row(y) + width, unset);
}

CSmudgeNew::CSmudgeNew() : blurA(1, 1), blurB(1, 1), blurC(1, 1) { toolId = kToolSmudge; }

// The jobs are freed in the destructor's body, while the member images still exist; members are
// destroyed only after it.
CSmudgeNew::~CSmudgeNew() {
  smearJobs.Free();
  blurJobs.Free();
  scatterJobs.Free();
}

void CSmudgeNew::ResetDefaults() {
  blurStrength = 0.1f;
  smearStrength = 0.2f;
  CToolBase::ResetDefaults();
}

void CSmudgeNew::ApplyPressureModulation() {
  // Has to come before the next line, which overwrites the pressure of the last dab. The new one
  // is the mean of both points: 0.4 and 0.8 give 0.6.
  inputs.previousPressure = inputs.pressure;
  inputs.pressure = Clamp01((currentState.point.pressure + previousState.point.pressure) / 2.0f);
  // The stroke's first dab has no dab before it.
  if (segmentCount == 0) inputs.previousPressure = inputs.pressure;
  inputs.smear = smearStrength;
  inputs.blur = blurStrength;
  // The position in the scatter array decides the meaning, so its order must match these five
  // lines.
  inputs.edgeSoftness = scatter[0];
  inputs.particleSize = scatter[1];
  inputs.particleShape = scatter[2];
  inputs.particleSoftness = scatter[3];
  inputs.moveFraction = scatter[4];
}

float CSmudgeNew::GetSizeInPixels(const StrokeSample* sample) {
  float s = size;
  const float amount = LookupModulation(kModulationPressure, kPropertyToolSize);
  // Without a pressure amount the sample isn't read and the size stands as set.
  if (amount > kNoModulation) s *= ModulatedValue(sample->pressure, amount);
  // The result is also kept in lastDabSize, so asking for the size changes the tool's state. No
  // dab gets smaller than 3 pixels.
  lastDabSize = std::max(GetMinSize() + (GetMaxSize() - GetMinSize()) * s, 3.0f);
  return lastDabSize;
}

// Whole pixels: a size of 40 gives 3.5, cut to 3, and the smallest dab of 3 pixels gives 1.
float CSmudgeNew::GetDabSpacing(float sizeInPixels) { return std::trunc(sizeInPixels / 16.0f + 1.0f); }

// ---- properties ----

ResultCode CSmudgeNew::ListProperties(ToolPropertyList* list) {
  if (list == nullptr) return kResultSuccess;
  const ResultCode code = AddToolProperty(list, kPropertyPressure, kToolPropertySlider);
  if (code != kResultSuccess) return code;
  return AddToolProperty(list, kPropertyToolSize, kToolPropertySize);
}

// Unknown ids are ignored and still succeed.
ResultCode CSmudgeNew::SetProperty(uint32_t id, float value) {
  if (id == kPropertyPressure) SetSecondParameter(value);
  if (id == kPropertyToolSize) SetSize(value);
  return kResultSuccess;
}

float CSmudgeNew::GetProperty(uint32_t id) {
  if (id == kPropertyPressure) return GetSecondParameter();
  if (id == kPropertyToolSize) return GetSize();
  return 0.0f;
}

// ---- the stroke ----

ResultCode CSmudgeNew::StrokeBegin(CanvasOpRecord* /*target*/, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  const Vec2 here{currentState.point.x, currentState.point.y};
  previousMidpoint = here;
  currentMidpoint = here;
  freshBuffer = 1;
  return kResultSuccess;
}

ResultCode CSmudgeNew::StrokeEnd(CanvasOpRecord* target, Rect* rect) { return StrokeContinue(target, rect); }

ResultCode CSmudgeNew::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  // Emptied first, so the early return below reports no changed area.
  if (rect != nullptr) *rect = Rect{};
  const Vec2 here{currentState.point.x, currentState.point.y};
  currentMidpoint = here;
  // The first dab has nothing behind it to move paint from.
  if (segmentCount == 0 || previousMidpoint.x == kUnsetMidpoint) {
    // The place is remembered although nothing is painted, so the next call measures its step from
    // here.
    previousMidpoint = here;
    return kResultSuccess;
  }
  const Vec2 step = SubtractVec2(currentMidpoint, previousMidpoint);
  segmentLength = std::sqrt(step.x * step.x + step.y * step.y);
  // Each corner flips the order, so a second corner brings the first order back.
  if (currentState.point.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;
  SegmentKind = kSegmentMiddle;

  Rect changed;
  ResultCode code = kResultSuccess;
  // An unknown type paints nothing and leaves the changed area empty, yet the stroke still
  // advances below.
  switch (knifeType) {
    case kSmudgeSmear:
      code = SmearDab(target, &changed);
      break;
    case kSmudgeBlur:
      code = BlurDab(target, &changed);
      break;
    case kSmudgeScatter:
      code = ScatterDab(target, &changed);
      break;
    default:
      break;
  }
  // Handed over before the code is checked, so a failing dab still reports the area it returned.
  if (rect != nullptr) *rect = changed;
  if (code != kResultSuccess && code != kResultHandled) return code;

  // Reached only after a dab without an error. After a failure the length and the midpoint stay,
  // so the next step is measured from the last place that worked.
  strokeLength += segmentLength;
  previousMidpoint = currentMidpoint;
  return kResultHandled;
}

// Shrinks the working images to one cell each, the smallest size Resize accepts, so a large
// stroke's memory isn't held into the next one. The base's own preparation follows and gives the
// result.
ResultCode CSmudgeNew::NewStroke(CCanvas* c, CanvasOpRecord* target) {
  // Each engine owns its buffers and images, symmetry copies too: all of them
  // can go back.
  blurA.Resize(1, 1);
  blurB.Resize(1, 1);
  blurC.Resize(1, 1);
  blurD.Resize(1, 1);
  stamp.Resize(1, 1);
  smearBuffer.Resize(1, 1);
  particleCells.Resize(1, 1);
  return CToolBase::NewStroke(c, target);
}
