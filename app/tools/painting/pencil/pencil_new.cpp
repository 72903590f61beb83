// The pencil: graphite deposit per cell, the smooth line's soft dab into the
// transit coverage, and the smoothed re-render at the end of a stroke.
#include "app/tools/painting/pencil/pencil_new.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/end_shape.h"
#include "app/tools/base/settings_block.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/painting/pencil/transit_coverage.h"
#include "framework/core/stream.h"
#include "framework/imaging/procedural_noise.h"

// Draws pencil lines in two separate ways, chosen by smoothLineMode. Graphite strokes go through
// the base class's stroke calls and come back to PaintDab, which weighs a tilt-dependent
// cross-section against pressure, grain and optional noise. The smooth line bypasses that path:
// RenderSoftDab writes round dabs into transit coverage, and NewStroke can replay the recorded
// samples smoothed once the stroke ends. ApplyPressureModulation prepares the effective settings,
// colour and texture offset that the drawing code reads, so it has to run before drawing.
int32_t PencilTransitPresent = 0;

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kMinSize = 2.0f;
constexpr float kMaxSize = 8.0f;
// Smooth dabs do not shrink below this; RenderSoftDab lowers their intensity instead.
constexpr float kLeastSoftDab = 3.0f;
constexpr uint32_t kReplayRefreshMs = 200;

float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

// Gives 0 for (0, -1), a quarter turn for (1, 0) and a half turn for (0, 1), so the result stays
// within one full turn.
float DirectionAngle(Vec2 d) { return kPi - std::atan2(d.x, d.y); }

// The texture's step through the noise for a scale setting.
float TextureStep(float scale) { return ((1.0f - scale) * (1.0f - scale) * 30.0f + 4.0f) * 5.0f; }

}  // namespace

CPencilNew::CPencilNew() {
  toolId = kToolPencil;
  recordedSamples.growBy = -1;
  FillNoiseTables();
}

CPencilNew::~CPencilNew() { recordedSamples.Free(); }

void CPencilNew::ResetDefaults() {
  tiltShading = 0.0f;
  softness = 0.5f;
  smoothLineMode = 0;
  smoothing = 0.3f;
  rawDiameter = 0.0f;
  textureAmount = 0.0f;
  textureScale = 0.5f;
  // The effective values restart with the settings, and the previous tilt shading equals the
  // current one, so no blend from an earlier stroke is left over.
  effectiveSoftness = softness;
  effectiveTiltShading = tiltShading;
  previousTiltShading = tiltShading;
  tiltShadingActive = 0;
  CToolBase::ResetDefaults();
}

ResultCode CPencilNew::InitModulationRows() {
  const ModulationEntry pressure[] = {{kPropertyToolSize, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyToolSize, 0.0f}, {kPropertyPencilSoftness, 1.0f}};
  const ModulationEntry tilt[] = {{kPropertyPencilTiltShading, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 2);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, tilt, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, nullptr, 0);
  return code;
}

void CPencilNew::ApplyPressureModulation() {
  // Saved before the new value is worked out; LineProfile blends from it so the shading does not
  // step between segments.
  previousTiltShading = effectiveTiltShading;
  effectiveSoftness = softness;
  effectiveTiltShading = tiltShading;
  const float p = Clamp01((currentState.point.pressure + previousState.point.pressure) / 2.0f);
  const float a = LookupModulation(kModulationPressure, kPropertyPencilSoftness);
  if (a > kNoModulation) effectiveSoftness = softness * ModulatedValue(p, a);
  const float b = LookupModulation(kModulationTilt, kPropertyPencilTiltShading);
  if (b > kNoModulation) {
    // Mean tilt 1 leaves the setting alone, and 0.5 or less gives the full effect. With both tilts
    // at 0.8, b = 1 and the setting at 0, m is 0.6 and the shading becomes 0.4.
    const float m = std::clamp(currentState.point.tilt + previousState.point.tilt - 1.0f, 0.0f, 1.0f);
    effectiveTiltShading = std::fabs(b) * (1.0f - m) * (1.0f - tiltShading) + tiltShading;
  }

  // What the band workers read of the stroke, taken here on the main thread.
  GetCurrentColourARGB(&dabColour_);
  dabPaint_ = std::clamp(RoundToEven(GetPaintParameter() * 255.0f), 0, 255);
  const int32_t proxy = canvas != nullptr && canvas->GetModeWord() != 0 ? 1 : 0;
  // Moves each stroke to another part of the noise so that neighbouring strokes do not share a
  // texture. A canvas with a mode word set uses a fixed offset.
  textureOffset_ = proxy != 0 ? 0.0f : static_cast<float>(strokeCount) * 1000.0f;
  // The turbulence keeps the octave count of the last scale it saw; seeing
  // this stroke's scale here leaves the workers nothing to write.
  if (textureAmount > 0.0f) (void)NoiseTurbulence(0.0f, 0.0f, TextureStep(textureScale));
}

float CPencilNew::GetSizeInPixels(const StrokeSample* sample) {
  float s = size;
  const float a = LookupModulation(kModulationPressure, kPropertyToolSize);
  if (a > kNoModulation) s *= ModulatedValue(sample->pressure, a);
  if (smoothLineMode != 0) {
    const float d = kMinSize + (kMaxSize - kMinSize) * s;
    // Size 0.1 gives 2.6, returned as 3 while rawDiameter keeps 2.6 for the fade.
    rawDiameter = d;
    return std::max(d, kLeastSoftDab);
  }
  // Size 0.5 at full pressure gives (2 + 0.3 + 3) x 3 = 15.9. Below size 0.1 the width stops
  // shrinking and PaintDab lightens the line instead.
  return (2.0f + 0.3f * sample->pressure + 6.0f * std::max(s, 0.1f)) * 3.0f;
}

float CPencilNew::GetDabSpacing(float sizeInPixels) {
  if (smoothLineMode != 0) return 1.0f;
  return std::max(1.0f, sizeInPixels / 12.0f + 0.333f);
}

// ---- graphite strokes ----

void CPencilNew::SwitchTiltShading() {
  // Works one way only: once on, shading lasts until StrokeBegin clears it, so a pen that
  // straightens up mid-stroke does not change the line's character.
  if (tiltShadingActive == 0 && effectiveTiltShading > 0.1f && currentState.point.tilt < 0.95f)
    tiltShadingActive = 1;
}

// Runs a base stroke step, with the bristle order and corner cleared and the normals restored
// afterwards when tilt shading is active.
template <typename Operation>
ResultCode CPencilNew::Graphite(Operation operation) {
  if (tiltShadingActive == 0) return operation();
  // The lean shades one side of the line; the cross-sections keep the
  // normals they had, so the shading does not flip at the stroke's turns.
  const Vec2 currentNormal = currentState.normal;
  const Vec2 previousNormal = previousState.normal;
  bristleOrder = 0;
  currentState.point.corner = 0;
  const ResultCode code = operation();
  currentState.normal = currentNormal;
  previousState.normal = previousNormal;
  return code;
}

ResultCode CPencilNew::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  // Both midpoints start at the pen, so nothing carries over from the last stroke's position.
  previousMidpoint = Vec2{currentState.point.x, currentState.point.y};
  currentMidpoint = previousMidpoint;
  replaying = 0;
  recordedSamples.Free();
  // The smooth line puts down nothing yet, so it reports an empty rectangle and treats the step as
  // done.
  if (smoothLineMode != 0) {
    if (rect != nullptr) *rect = Rect{};
    return kResultSuccess;
  }
  tiltShadingActive = 0;
  SwitchTiltShading();
  return Graphite([&] { return CToolBase::StrokeBegin(target, rect); });
}

ResultCode CPencilNew::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  // The snapshot is taken here only when the smoothing is too low for a replay; otherwise
  // NewStroke takes it while drawing the final dabs.
  if (smoothLineMode != 0) return RenderSoftDab(target, rect, 0, smoothing < kLeastReplaySetting ? 1 : 0);
  SwitchTiltShading();
  return Graphite([&] { return CToolBase::StrokeContinue(target, rect); });
}

ResultCode CPencilNew::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  if (smoothLineMode != 0) return RenderSoftDab(target, rect, 0, smoothing < kLeastReplaySetting ? 1 : 0);
  SwitchTiltShading();
  return Graphite([&] { return CToolBase::StrokeEnd(target, rect); });
}

float CPencilNew::LineProfile(float t, float q) const {
  const float b = previousTiltShading + (effectiveTiltShading - previousTiltShading) * t;
  float a1 = DirectionAngle(currentState.direction);
  float a0 = DirectionAngle(previousState.direction);
  // Unwraps the angles so the blend turns the short way: 0.1 and 6.2 become 6.38 and 6.2 rather
  // than sweeping almost a full circle.
  if (a1 - a0 > kPi) a0 += kTwoPi;
  if (a0 - a1 > kPi) a1 += kTwoPi;
  const float phi = kTwoPi * currentState.point.azimuth - (a0 + (a1 - a0) * t);

  float r = 1.0f;
  float o = bristleOrder == 1 ? 1.0f - q : q;
  // Without pen data r stays 1 and only the bristle order decides the side. With it, the sign of
  // the sine picks the side the pen leans to and its size says how far across the line the lean
  // is.
  if (currentState.point.penData != 0) {
    const float s = std::sin(phi);
    r = std::fabs(s);
    if (s <= 0.0f) o = 1.0f - q;
  }

  float profile = 0.0f;
  if (b <= 0.75f) {
    // The band is always half the width. At b = 0 it runs from 0.25 to 0.75 with its peak in the
    // middle; at b = 0.75 and r = 1 it moves to 0.45..0.95, steep on one side and long on the
    // other.
    const float e = (b / 0.75f * r * 0.4f + 0.5f) * 0.5f;
    // Outside the band the result is exactly 0; the 0.2 floor at the end applies only inside it.
    if (o <= e || o >= e + 0.5f) return 0.0f;
    profile = o <= 0.5f ? (o - e) / (0.5f - e) : 1.0f - (o - 0.5f) / e;
  } else {
    const float v = 1.0f - r;
    const float w = (0.9f - 0.4f * v) * 0.5f;
    const float c = w * r + 0.5f;
    const float edge = (0.4f * v + 0.1f) * 0.5f + c;
    if (o <= w || o >= edge) return 0.0f;
    // Strong shading flattens the long slope into a plateau. At r = 1, k = 0 peaks at 1 and falls
    // to 0 at 0.95, matching the branch above, while k = 1 holds 0.7 from 0.5 to 0.95.
    const float k = (b - 0.75f) * 4.0f;
    float top = (1.0f - k) * 0.3f + 0.7f;
    top = (1.0f - top) * v + top;
    const float side = (1.0f - 0.7f * k) * v + 0.7f * k;
    // Must be tested first: at r = 0, c is 0.5 as well, and the next branch would divide by zero.
    if (o <= 0.5f) {
      profile = (o - w) / (0.5f - w) * top;
    } else if (o <= c) {
      profile = top + (1.0f - (c - o) / (c - 0.5f)) * (side - top);
    } else {
      profile = (1.0f - (o - c) / (edge - c)) * side;
    }
  }
  return 0.2f + 0.8f * profile;
}

void CPencilNew::PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) {
  if (smoothLineMode != 0) return;
  const float t = coordinates->x;
  const float q = coordinates->y;
  const uint32_t colour = dabColour_;
  const int32_t paint = dabPaint_;

  float f = LineProfile(t, q);
  const int32_t kind = SegmentKind;
  if (kind != kSegmentMiddle) {
    if (kind == kSegmentSingleDab) {
      const float d = std::hypot(t - 0.5f, q - 0.5f);
      // A tap has no direction to shade along, so the distance from the centre replaces the
      // position across the line and the mark comes out round.
      f = LineProfile(t, 0.4f - d);
    }
    f = EndShapeOf(kind, t, q).Cut(f);
  }

  const double h = static_cast<double>(colour >> 24) * f * coverage;
  // Taken before the texture is applied, so the noise acts through f in the steps below and not on
  // this value.
  const int32_t r8 = RoundToEven(h) >> 8;

  if (textureAmount > 0.0f) {
    const float sigma = TextureStep(textureScale);
    // Measured from the start of the stroke, so the texture runs on unbroken from one segment to
    // the next.
    const float u = (segmentLength * t + strokeLength) * sigma;
    const float w = (q - 0.5f) * 2.0f * width * sigma + textureOffset_;
    const float v = std::min(1.2f * NoiseTurbulence(u, w, sigma), 1.0f);
    // Noise 1 leaves f alone and lower values reduce it. At amount 1, v = 0.25 bends to 0.5 and f
    // keeps 0.6 of its value.
    f = f + (v / (1.0f - (1.0f - v) * (2.0f / 3.0f)) - 1.0f) * f * (0.5f * textureAmount + 0.3f);
  }

  const int32_t n = RoundToEven(256.0f * t);
  const int32_t low = StepToward8(previousState.grainMinimum, currentState.grainMinimum, n);
  const int32_t high = StepToward8(previousState.grainMaximum, currentState.grainMaximum, n);
  const int32_t g = std::max(std::min(grain, high), low);

  const float pa = previousState.point.pressure;
  const float ap = pa + (currentState.point.pressure - pa) * t;
  // Softness adds up to half of the pressure again: 0.6 at softness 0.5 becomes 0.75.
  const float b = std::min(1.0f, ap + 0.5f * effectiveSoftness * ap);
  // Falls as the grain rises, so low spots get a large c and high ones a small or negative one. A
  // range without spread would divide by zero and is given 0.
  const float c = low == high ? 0.0f
                              : 0.25f * b + 0.75f - static_cast<float>(g - low + 3) / static_cast<float>(high - low);

  // The lead scrapes the surface wherever it passes, even where it leaves
  // no colour.
  const int32_t value = cell->height;
  // The added 280 lets low surfaces wear as well. Height 1000, b = 0.5, f = 1 and coverage 240
  // scrape off 320.
  const int64_t scraped =
      std::max<int64_t>(0, RoundToEven((value + 280.0) * b * b * f * coverage / 240.0));
  // Limited to what is there, since the 16-bit height would otherwise wrap round.
  cell->height = static_cast<uint16_t>(value - std::min<int64_t>(value, scraped));

  const float gf = b * f;
  float hh = static_cast<float>(r8) * gf * gf;
  // Where the paper lies deeper than the lead reaches, the deposit drops sharply: with c = 0.8 and
  // gf = 0.5 it keeps 0.4.
  if (c > gf) hh = c * gf * hh;
  // Takes over where the width stops shrinking: the factor is 1 at size 0.1, so there is no jump,
  // and 0.2 at size 0.
  if (size <= 0.1f) hh = (8.0f * size + 0.2f) * hh;
  const float k = 0.2f * b + 0.2f;
  const int32_t alpha =
      std::clamp(RoundToEven(hh + effectiveSoftness * (hh * (k - (c - 0.9f * gf) / k) - hh)), 0, 255);
  if (alpha == 0) return;
  // Maps the paint value 0..255 to 150..254.
  cell->ApplyPaint((static_cast<uint32_t>(alpha) << 24) | (colour & 0x00FFFFFFu),
                   static_cast<uint8_t>(((paint * 105) >> 8) + 150), static_cast<uint8_t>(paint));
  cell->SetFlag(0);
}

// ---- the smooth line ----

ResultCode CPencilNew::RenderSoftDab(CanvasOpRecord* target, Rect* rect, int32_t measureOnly, int32_t snapshot) {
  const Vec2 at{currentState.point.x, currentState.point.y};
  BeginRecordedDab(this, target, measureOnly);
  const float meanPressure = (currentState.point.pressure + previousState.point.pressure) / 2.0f;
  StrokeSample sample = currentState.point;
  // Clamped for the width only; the intensity below uses the mean as it is.
  sample.pressure = Clamp01(meanPressure);
  const float d = GetSizeInPixels(&sample);
  const float radius = d / 2.0f;
  float intensity = 65536.0f * meanPressure;
  // Relies on the GetSizeInPixels call above having just set rawDiameter.
  if (rawDiameter < kLeastSoftDab) intensity = intensity * rawDiameter / kLeastSoftDab;

  Rect dab;
  // Without a cell map the dab stays empty and nothing is drawn, yet the recorded dab is still
  // closed at the end.
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map != nullptr) {
    const Rect bounds = map->GetBounds();
    // The extra pixel covers rounding at the rim. A dab wholly off the map collapses to zero width
    // or height and counts as empty.
    dab.left = std::clamp(RoundToEven(at.x - radius - 1.0f), 0, bounds.right);
    dab.right = std::clamp(RoundToEven(at.x + radius + 1.0f), 0, bounds.right);
    dab.top = std::clamp(RoundToEven(at.y - radius - 1.0f), 0, bounds.bottom);
    dab.bottom = std::clamp(RoundToEven(at.y + radius + 1.0f), 0, bounds.bottom);
  }
  if (rect != nullptr) *rect = dab;

  if (!dab.IsEmpty()) {
    // Has to come before any row is covered, while the region is still unchanged.
    if (snapshot != 0 && canvas != nullptr) canvas->SnapshotRegion(dab);
    const float r2 = radius * radius;
    const auto e = static_cast<int64_t>(RoundToEven(effectiveSoftness * 65535.0f));
    TransitDabRows rows(this, target, measureOnly);
    for (int32_t y = dab.top; y < dab.bottom; ++y) {
      rows.BeginRow(y);
      const float dy = static_cast<float>(y) - at.y;
      for (int32_t x = dab.left; x < dab.right; ++x) {
        const float dx = static_cast<float>(x) - at.x;
        const float d2 = dx * dx + dy * dy;
        if (d2 >= r2) continue;
        // Indexed by squared distance, which avoids a square root per pixel.
        const int32_t n = std::clamp(RoundToEven(d2 * 9999.0f / r2), 0, kSoftFalloffEntries - 1);
        const int64_t u = std::min<int64_t>(RoundToEven(SoftFalloffTable[n] * intensity), 65535);
        // Softness blends from the squared value to the plain one. For u = 32768 the square gives
        // 16384, and softness 0.5 raises it to 24576.
        int64_t cov = u * u / 65536;
        if (u > cov)
          cov += ((u - cov) * e + 32767) >> 16;
        else
          cov -= ((cov - u) * e + 32767) >> 16;
        if (cov > 0) rows.Cover(x, static_cast<uint32_t>(cov));
      }
      rows.EndRow();
    }
    rows.Finish();
  }

  // Closes what BeginRecordedDab opened, so an early return added above would leave the pair
  // unbalanced.
  EndRecordedDab(this, measureOnly);
  return kResultHandled;
}

ResultCode CPencilNew::NewStroke(CCanvas* c, CanvasOpRecord* target) {
  return FinishRecordedStroke(
      this, c, target, &PencilTransitPresent, smoothing >= kLeastReplaySetting,
      [&] { SmoothRecordedStroke(&recordedSamples, 20.0f * smoothing); },
      [&](const RecordedSampleArray& live) {
        ReplayRefresh refresh(this, target, kReplayRefreshMs);
        ResultCode shown = kResultSuccess;
        for (int32_t i = 0; i < recordedSamples.count; ++i) {
          segmentCount = i;
          Rect measured;
          Rect drawn;
          // Each step first measures the dab at its live sample without drawing, then draws it at
          // the smoothed one.
          InstallRecordedSample(this, live, i);
          RenderSoftDab(target, &measured, 1, 0);
          InstallRecordedSample(this, recordedSamples, i);
          RenderSoftDab(target, &drawn, 0, 1);
          // Both areas are refreshed, or remains of the live line would stay on screen where the
          // smoothed one has moved away.
          refresh.Add(measured);
          refresh.Add(drawn);
          // The last sample forces a refresh, so nothing waits for a time limit that no later dab
          // would check.
          refresh.RefreshIfDue(i + 1 == recordedSamples.count ? 1 : 0, &shown);
        }
        return shown;
      });
}

// ---- properties ----

namespace {

// The smooth line switch is left out because changing it also has to notify the interface.
constexpr ToolFieldRow<CPencilNew> kPencilFields[] = {
    {kPropertyPencilSoftness, &CPencilNew::softness},
    {kPropertyPencilTiltShading, &CPencilNew::tiltShading},
    {kPropertyPencilSmoothing, &CPencilNew::smoothing},
    {kPropertyPencilTexture, &CPencilNew::textureAmount},
    {kPropertyPencilTextureScale, &CPencilNew::textureScale},
};

using PencilField = SettingsFieldRow<CPencilNew>;
// The order of the rows is the order in the stream, so it must stay fixed for saved blocks to read
// back correctly.
constexpr PencilField kPencilSettings[] = {
    PencilField::Float(&CPencilNew::tiltShading),
    PencilField::Float(&CPencilNew::softness),
    PencilField::Switch(&CPencilNew::smoothLineMode, kNewGroup),
    PencilField::Fraction(&CPencilNew::smoothing, kNewGroup),
    PencilField::Fraction(&CPencilNew::textureAmount, kNewGroup),
    PencilField::Fraction(&CPencilNew::textureScale),
};

}  // namespace

ResultCode CPencilNew::ListProperties(ToolPropertyList* list) {
  static constexpr ToolPropertyRow kHead[] = {
      {kPropertyPressure, kToolPropertySlider},      {kPropertySeparator, kToolPropertySeparator},
      {kPropertyPencilSoftness, kToolPropertySlider}, {kPropertySeparator, kToolPropertySeparator},
      {kPropertyPencilSmoothLine, kToolPropertyToggle},
  };
  static constexpr ToolPropertyRow kGraphite[] = {
      {kPropertyPencilTiltShading, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},
      {kPropertyPencilTexture, kToolPropertySlider},
      {kPropertyPencilTextureScale, kToolPropertySlider},
  };
  static constexpr ToolPropertyRow kSmooth[] = {{kPropertyPencilSmoothing, kToolPropertySlider}};
  static constexpr ToolPropertyRow kTail[] = {{kPropertyToolSize, kToolPropertySize}};
  ResultCode code = AddToolProperties(list, kHead);
  if (code == kResultSuccess) {
    // Only the current mode's sliders are listed, which is why switching modes sends a message.
    code = smoothLineMode != 0 ? AddToolProperties(list, kSmooth) : AddToolProperties(list, kGraphite);
  }
  if (code == kResultSuccess) code = AddToolProperties(list, kTail);
  return code;
}

ResultCode CPencilNew::SetProperty(uint32_t id, float value) {
  if (id == kPropertyToolSize) return SetSize(value);
  if (id == kPropertyPencilSmoothLine) {
    const int32_t on = value >= 0.5f ? 1 : 0;
    const int32_t switched = on != smoothLineMode ? 1 : 0;
    // Stored before the message goes out, so a listener that lists the properties again sees the
    // new mode.
    smoothLineMode = on;
    // The settings pane lists other properties in the other mode.
    if (switched != 0)
      SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertyPencilSmoothLine), -1);
  } else {
    (void)SetToolField(this, kPencilFields, id, value);
  }
  return RebuildBrush();
}

float CPencilNew::GetProperty(uint32_t id) {
  if (id == kPropertyPencilSmoothLine) return smoothLineMode != 0 ? 1.0f : 0.0f;
  return GetToolField(this, kPencilFields, id);
}

// ---- the settings block ----

ResultCode CPencilNew::WriteToolSettings(vCStream* stream) {
  return WriteSettingsFields(stream, this, kPencilSettings);
}

ResultCode CPencilNew::ReadToolSettings(vCStream* stream, int64_t length) {
  const ResultCode code = ReadSettingsFields(stream, length, this, kPencilSettings);
  // A failed read returns its own code and skips the rebuild.
  return code != kResultSuccess ? code : RebuildBrush();
}
