// The eraser: its cross profile, the cell by cell removal of depth then
// paint, the sticker path, its properties and its settings block.
#include "app/tools/painting/eraser/eraser.h"

#include <algorithm>
#include <cmath>

#include "app/layers/paint_layer.h"
#include "app/layers/layer_transform_services.h"
#include "app/tools/base/brush_head.h"
#include "app/tools/base/tool_properties.h"
#include "framework/core/stream.h"

namespace {

// Removes paint in two ways, chosen for each call by StickersOf. On ordinary layers the base class
// drives the stroke and calls PaintDab, which takes a cell's height first and its colour, gloss
// and metal only once the height is used up. On sticker layers EraseStickers replaces that path
// and asks the layer to erase around the current point. ApplyPressureModulation supplies the
// strength and the cross profile that PaintDab reads, so it has to run before the cells of a
// segment.
float Bias(float t, float k) { return t / ((1.0f / k - 2.0f) * (1.0f - t) + 1.0f); }

// Falls from 1 at u = 0 to 0.216 at 0.5 and 0.002 at 1, so it is close to nothing at the edge
// without a cut.
float Gaussian35(float u) {
  const float e = u * 3.5f;
  return std::exp(-e * e / 2.0f);
}

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Gives null for no target, no layer, another layer type or a layer without the sticker interface;
// the stroke methods then use the base class.
CStickerLayerOperations* StickersOf(const CanvasOpRecord* target) {
  if (target == nullptr || target->layer == nullptr || target->layer->layerType != kLayerTypeSticker) return nullptr;
  return dynamic_cast<CStickerLayerOperations*>(target->layer);
}

}  // namespace

CEraserNew::CEraserNew() { toolId = kToolEraserId; }

void CEraserNew::ResetDefaults() {
  softnessSetting = 0.5f;
  CToolBase::ResetDefaults();
}

// By default pressure drives the strength and the wheel drives the size; softness follows neither.
ResultCode CEraserNew::InitModulationRows() {
  const ModulationEntry pressure[] = {
      {kPropertyPressure, 1.0f}, {kPropertyToolSize, 0.0f}, {kPropertyEraserSoftness, 0.0f}};
  const ModulationEntry wheel[] = {
      {kPropertyPressure, 0.0f}, {kPropertyToolSize, 1.0f}, {kPropertyEraserSoftness, 0.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 3);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 3);
  return code;
}

void CEraserNew::BuildCrossProfile(float value) {
  // Softness 0 gives k = 1, which makes the profile 1 all across, a hard edge. Softness 1 gives k
  // = 0.5, which leaves the Gaussian unchanged. At softness 0.5, halfway to the edge, 0.216 is
  // raised to 0.453.
  const float k = 1.0f - value / 2.0f;
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    const float u = static_cast<float>(i - 60) / 60.0f;
    bristleOffsets[i] = Vec2{Bias(Gaussian35(u), k), 0.0f};
  }
}

void CEraserNew::ApplyPressureModulation() {
  const float p =
      std::clamp((currentState.point.pressure + previousState.point.pressure) / 2.0f, 0.0f, 1.0f);
  const float before = softness;
  softness = PressureModulated(kPropertyEraserSoftness, softnessSetting, p);
  strength = PressureModulated(kPropertyPressure, secondParameter, p);
  // The profile depends on softness alone, so a change of strength needs no rebuild.
  if (softness != before) BuildCrossProfile(softness);
}

// A modulated size of 0 gives 1.99, 0.5 gives 51.49 and 1 gives 100.99.
float CEraserNew::GetSizeInPixels(const StrokeSample* sample) {
  const float z = PressureModulated(kPropertyToolSize, size, sample->pressure);
  return 1.0f + 99.0f * (z + 0.01f);
}

// ---- the stroke ----

ResultCode CEraserNew::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  if (StickersOf(target) == nullptr) return CToolBase::StrokeBegin(target, rect);
  if (rect != nullptr) *rect = Rect{};
  // Nothing is erased yet. Setting both midpoints gives the first EraseStickers a length measured
  // from the pen-down point.
  previousMidpoint = currentMidpoint = Vec2{currentState.point.x, currentState.point.y};
  return kResultSuccess;
}

ResultCode CEraserNew::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  if (StickersOf(target) == nullptr) return CToolBase::StrokeContinue(target, rect);
  return EraseStickers(target, rect);
}

ResultCode CEraserNew::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  // The end erases once more at the last point, so a tap with no movement still removes stickers.
  if (StickersOf(target) == nullptr) return CToolBase::StrokeEnd(target, rect);
  return EraseStickers(target, rect);
}

// Needs a target for which StickersOf is not null, which both callers check first.
ResultCode CEraserNew::EraseStickers(CanvasOpRecord* target, Rect* rect) {
  currentMidpoint = Vec2{currentState.point.x, currentState.point.y};
  segmentLength = Distance(currentMidpoint, previousMidpoint);
  if (currentState.point.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;
  SegmentKind = kSegmentMiddle;
  const float p = (currentState.point.pressure + previousState.point.pressure) / 2.0f;
  StrokeSample sized = currentState.point;
  // Only the copy used for the radius is clamped; the layer receives the plain mean pressure.
  sized.pressure = std::clamp(p, 0.0f, 1.0f);
  const float radius = GetSizeInPixels(&sized) / 2.0f;
  Rect changed;
  // A layer that refuses (locked, hidden, not the current one) erases
  // nothing; the stroke still moves on.
  if (StickersOf(target)->EraseAt(currentMidpoint, p, radius, &changed) != kResultSuccess) changed = Rect{};
  if (rect != nullptr) *rect = changed;
  strokeLength += segmentLength;
  // Must come after the length is taken, or every segment would measure 0.
  previousMidpoint = currentMidpoint;
  // Differs from the plain success of StrokeBegin: the work on the layer is already done here.
  return kResultHandled;
}

void CEraserNew::PaintDab(CPaintCell* cell, int32_t /*grain*/, const Vec2* coordinates, float width,
                          int32_t coverage) {
  const float f = coordinates->x;
  const float x = coordinates->y;
  float r = 0.0f;
  float unused = 0.0f;
  SampleBristlePairs(this, bristleOrder != 0 ? 1.0f - x : x, &r, &unused, width);

  // The dab's end shape: the cross profile alone in the middle of a stroke,
  // a Gaussian cap toward the ends, a round dab for a tap.
  const int32_t kind = SegmentKind;
  float e = r;
  // Maps the dab to a circle with its centre at (0.5, 0.5) and ignores r. The profile is read by
  // distance instead, from the middle at l = 0 to its edge at l = 1.
  if (kind == kSegmentSingleDab) {
    const float dx = (x - 0.5f) * 2.0f;
    const float dy = (f - 0.5f) * 2.0f;
    const float d2 = dx * dx + dy * dy;
    if (d2 > 1.0f) {
      e = 0.0f;
    } else {
      const float l = std::sqrt(d2);
      float centre = 0.0f;
      SampleBristlePairs(this, 0.5f - l / 2.0f, &centre, &unused, width);
      // Fades the outermost 2 / width of the radius to avoid a jagged rim. At width 20 that is the
      // last tenth: l = 0.95 keeps half of centre.
      e = 2.0f / width > 1.0f - l ? (1.0f - l) * width / 2.0f * centre : centre;
    }
  } else if (kind != kSegmentMiddle) {
    // Opening segments fade in from f = 0, the others fade out toward f = 1; along is 0 at the end
    // that joins the stroke.
    const float along = kind == kSegmentFirst || kind == kSegmentCornerOpen ? 1.0f - f : f;
    const float k = Gaussian35(x - 0.5f) * Gaussian35(along);
    // From 0.3 upward the cap leaves the profile alone; below, it scales it down. On the centre
    // line at along = 0.5, k is 0.216 and e is 0.72 r.
    e = k <= 0.0f ? 0.0f : (k < 0.3f ? k / 0.3f * r : r);
  }

  const float previous = previousState.point.pressure;
  const float pressure = previous + (currentState.point.pressure - previous) * f;
  const int64_t depth = cell->height;
  // The 280 lets a cell without height still lose paint: at full pressure, strength, profile and
  // coverage 256 the amount is 299, more than any alpha. Thick paint loses more per pass: at
  // height 500 and e = 0.25 it is 208, which leaves 292.
  const double amount =
      static_cast<double>(pressure) * strength * e * coverage / 240.0 * static_cast<double>(depth + 280);
  // Far beyond anything a cell holds: as good as all of it.
  const int64_t a = amount < 1e12 ? (amount > 0.0 ? static_cast<int64_t>(std::nearbyint(amount)) : 0) : int64_t{1} << 40;
  if (a <= 0) return;
  if (a < depth) {
    cell->height = static_cast<uint16_t>(depth - a);
    return;
  }
  cell->height = 0;
  // Only what exceeds the height reaches the paint, so colour stays untouched until the relief is
  // gone.
  const int64_t rest = a - depth;
  if (rest == 0) return;
  const int64_t alpha = cell->colour >> 24;
  // Lowers alpha and keeps the colour bits; min stops it at 0. A rest of 40 takes alpha 255 to
  // 215.
  cell->colour = (static_cast<uint32_t>(alpha - std::min(alpha, rest)) << 24) | (cell->colour & 0x00FFFFFFu);
  const int64_t gloss = cell->GetGlossValue();
  // Gloss goes twice as fast as alpha and metal: a rest of 40 takes 100 to 20. The mask clears the
  // lowest bit of the stored byte.
  cell->gloss = static_cast<uint8_t>(gloss - std::min(gloss, 2 * rest)) & 0xFE;
  cell->metal = static_cast<uint8_t>(cell->metal - std::min<int64_t>(cell->metal, rest));
}

// ---- properties ----

ResultCode CEraserNew::ListProperties(ToolPropertyList* list) {
  // The calls fix the order of the list, and the first failure skips the rest.
  ResultCode code = AddToolProperty(list, kPropertyPressure, kToolPropertySlider);
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertySeparator, kToolPropertySeparator);
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertyEraserSoftness, kToolPropertySlider);
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertyToolSize, kToolPropertySize);
  return code;
}

ResultCode CEraserNew::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyPressure:
      SetSecondParameter(value);
      break;
    case kPropertyEraserSoftness:
      softnessSetting = value;
      // Softness shapes the brush, so its result is that of the rebuild; ids not handled here
      // change nothing and succeed.
      return RebuildBrush();
    case kPropertyToolSize:
      return SetSize(value);
    default:
      break;
  }
  return kResultSuccess;
}

float CEraserNew::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyPressure: return GetSecondParameter();
    case kPropertyEraserSoftness: return softnessSetting;
    case kPropertyToolSize: return GetSize();
    default: return 0.0f;
  }
}

// ---- the settings block ----

ResultCode CEraserNew::WriteToolSettings(vCStream* stream) { return stream->WriteFloat(softnessSetting); }

ResultCode CEraserNew::ReadToolSettings(vCStream* stream, int64_t /*length*/) {
  // A failed read returns before the brush is rebuilt. The block is a single float, so the length
  // is not needed.
  const ResultCode code = ReadUnitFloat(stream, &softnessSetting);
  if (code != kResultSuccess) return code;
  return RebuildBrush();
}
