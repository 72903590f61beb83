// The bitmap brush's stamps along a stroke: their size, step, angle and flow,
// the keyed randoms, and the placement of each stamp.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "app/tools/base/tool_properties.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Turns into [0, 1): fmod, plus 1 when negative.
float WrapTurns(float turns) {
  float t = std::fmod(turns, 1.0f);
  if (t < 0.0f) t += 1.0f;
  return t;
}

// The wheel value last applied, one for the whole program: symmetry copies
// and the tool itself see the same wheel.
float gLastWheel = 1.0f;
// The direction-following anchor of the current stroke, shared the same way.
float gDirectionAnchor = 0.0f;

}  // namespace

uint32_t CBitmapBrush::KeyedRandom(uint32_t seed, uint32_t key, int32_t scatter) {
  const uint32_t a = scatter != 0 ? key * 2140130000u : key * 214013u;
  const uint32_t b = scatter != 0 ? key * 10000u + 0x9E3779B9u : key + 0x9E3779B9u;
  const uint32_t h = (a + seed + 0x9E3779B9u) * b * 0xD5B132B9u;
  return ((h >> 16) ^ h) & 0xFFFFu;
}

void CBitmapBrush::SplitBands(int32_t rows, int32_t workers, int32_t threaded, int32_t minRows, int32_t* bands,
                              int32_t* rowsPerBand) {
  if (threaded == 0 || workers <= 1 || rows <= 11) {
    *bands = 1;
    *rowsPerBand = std::max(rows, 0);
    return;
  }
  const int32_t j = 2 * workers < 15 ? 2 * workers + 1 : 16;
  const int32_t per = std::max(rows / (j - 1) + 1, minRows);
  *rowsPerBand = per;
  *bands = (rows + per - 1) / per;
}

float CBitmapBrush::GetSizeInPixels(const StrokeSample* sample) {
  const float s = size;
  const float p = sample->pressure;
  const float e = (s - p * s) * sizeIndependence + p * s;
  const float pixels = GetMinSize() + (GetMaxSize() - GetMinSize()) * e;
  lastStampSize = pixels;
  return std::max(pixels, 2.0f);
}

float CBitmapBrush::GetDabSpacing(float sizeInPixels) {
  const int32_t w = std::max((shapeMask.GetWidth() + shapeMask.GetHeight()) / 2, 10);
  const float c = sizeInPixels / static_cast<float>(w);
  const float r = (spacing + 0.082f) * (spacing + 0.082f) * sizeInPixels;
  return c > 1.0f ? std::max(r, c) : std::max(r, 1.0f);
}

float CBitmapBrush::GetStylusDirection(float /*unused*/) {
  float a = fixedAngle;
  const int32_t documentCanvas = canvas == nullptr || canvas->GetModeWord() == 0;
  if (randomAngle != 0 && documentCanvas)
    a = std::fmod(a + static_cast<float>(KeyedRandom(randoms[3].z, static_cast<uint32_t>(strokeCount), 0)) / 65536.0f -
                      0.5f,
                  1.0f);
  if (a < 0.0f) a += 1.0f;
  const float ra = LookupModulation(kModulationRotation, kPropertyBrushAngle);
  if (ra > kNoModulation) a -= std::fmod(currentState.point.rotation, 1.0f) * ra + (ra > 0.0f ? 0.0f : 1.0f);
  a = WrapTurns(a);
  return (1.0f - a) * 3.14159265f;
}

void CBitmapBrush::ApplyPressureModulation() {
  const StrokePoint& point = currentState.point;
  if (segmentCount == 0) {
    // A replayed stroke on a document draws the same stamps; a proxy canvas
    // draws the same ones every stroke.
    const uint32_t c = canvas != nullptr && canvas->GetModeWord() != 0 ? 1u : static_cast<uint32_t>(strokeCount);
    const uint32_t factors[5] = {1, 3, 4, 5, 6};
    for (int32_t k = 0; k < 5; ++k) {
      const uint64_t m = uint64_t{c} * factors[k];
      randoms[k].Seed(static_cast<uint32_t>(m * 65536u), static_cast<uint32_t>(m * 256u));
    }
    textureOffset = Vec2{};
  }

  if (point.wheel != gLastWheel) {
    const ModulationRow& row = modulationRows[kModulationWheel];
    for (int32_t i = 0; i < row.count; ++i) {
      const float a = row.data[i].amount;
      if (!(a > kNoModulation) || a == 0.0f) continue;
      float f = a > 0.0f ? a * point.wheel : 1.0f + a * point.wheel;
      f = std::clamp(f, 0.0f, 1.0f);
      if (f < 0.01f) f = 0.0f;
      if (f > 0.99f) f = 1.0f;
      (void)SetProperty(row.data[i].propertyId, f);
    }
    gLastWheel = point.wheel;
  }

  const float q = GetDabSpacing(GetSizeInPixels(&point));

  float angle = fixedAngle;
  const float ra = LookupModulation(kModulationRotation, kPropertyBrushAngle);
  const float rt = LookupModulation(kModulationAzimuth, kPropertyBrushAngle);
  if (ra > kNoModulation) angle -= std::fmod(point.rotation, 1.0f) * ra + (ra > 0.0f ? 0.0f : 1.0f);
  if (rt > kNoModulation) angle += point.azimuth * rt + (rt > 0.0f ? 0.0f : 1.0f);
  angle = WrapTurns(angle + 0.25f);

  const float u = flow * point.pressure;
  stampFlow = (flow - u) * flowIndependence + u;

  float h = 0.0f;
  if (directionFollowing != 0.0f) {
    const float d = directionFollowing;
    const float b = std::atan2(currentState.direction.y, currentState.direction.x) / kTwoPi;
    if (segmentCount == 0) {
      directionState = Vec2{b, 0.0f};
      gDirectionAnchor = d * b;
    }
    float e = b - directionState.x;
    e -= std::floor(e + 0.5f);
    if (segmentCount != 0 && q < 10.0f) {
      e *= q / 10.0f;
      directionState.x += e;
    } else {
      directionState.x = b;
    }
    directionState.y += d * e;
    angle = WrapTurns(directionState.y + gDirectionAnchor + angle);
    h = d * e * 0.5f;
  }

  if (randomAngle != 0)
    angle = WrapTurns(static_cast<float>(KeyedRandom(randoms[3].z, static_cast<uint32_t>(strokeCount), 0)) / 65536.0f -
                      0.5f + angle);

  if (segmentCount > 0) {
    const float k = point.corner != 0 ? 1.0f : 4.0f - std::min(q * 0.5f, 3.0f);
    if (angle - smoothedAngle > 0.5f)
      angle -= 1.0f;
    else if (smoothedAngle - angle > 0.5f)
      angle += 1.0f;
    angle = WrapTurns(smoothedAngle * (k - 1.0f) / k + angle / k);
  }

  stampPosition = Vec2{point.x, point.y};
  smoothedAngle = angle;
  stampAngle = WrapTurns(h + angle);
}

// ---- to be completed: the stroke operations ----

ResultCode CBitmapBrush::StrokeBegin(CanvasOpRecord* /*target*/, Rect* rect) {
  *rect = Rect{};
  return kResultSuccess;
}
ResultCode CBitmapBrush::StrokeContinue(CanvasOpRecord* /*target*/, Rect* /*rect*/) { return kResultSuccess; }
ResultCode CBitmapBrush::StrokeEnd(CanvasOpRecord* /*target*/, Rect* /*rect*/) { return kResultSuccess; }
ResultCode CBitmapBrush::PaintStamp(CanvasOpRecord*, Rect*, int32_t, int32_t) { return kResultHandled; }
void CBitmapBrush::SmoothAndTaperStamps() {}
int32_t CBitmapBrush::InterpolateStroke(CCanvas* canvas) { return CToolBase::InterpolateStroke(canvas); }
ResultCode CBitmapBrush::PenMove(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample, int32_t poll) {
  return CToolBase::PenMove(canvas, target, sample, poll);
}
ResultCode CBitmapBrush::ProcessStroke(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample) {
  return CToolBase::ProcessStroke(canvas, target, sample);
}
ResultCode CBitmapBrush::NewStroke(CCanvas* canvas, CanvasOpRecord* target) {
  return CToolBase::NewStroke(canvas, target);
}
void CBitmapBrush::StampMainBand(CanvasOpRecord*, const Rect&, int32_t, int32_t, float, float, float, float, float,
                                 const StampBandJob&, int32_t) {}
void CBitmapBrush::StampPickUpBand(CanvasOpRecord*, int32_t, int32_t, float, float, float) {}
void CBitmapBrush::StampFadeBand(const Rect&) {}
