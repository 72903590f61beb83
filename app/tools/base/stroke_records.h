#pragma once
// The records of a stroke as the tools keep it: points, the path of accepted
// points, the cross-section at a point with its brush head, the modulation
// rows that tie pen inputs to properties, and what a recorded stroke starts
// with. The pen sample itself (StrokeSample) is the canvas's, since the
// canvas's pen loops make it.
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"

class CToolBase;

// Sample arithmetic: new samples, the arguments unchanged. Positions,
// pressure, tilt and wheel take the operation; azimuth and rotation come from
// a; the sum and the difference carry pen data when either sample does, the
// scaled forms keep a's.
StrokeSample operator+(const StrokeSample& a, const StrokeSample& b);
StrokeSample operator-(const StrokeSample& a, const StrokeSample& b);
StrokeSample operator*(const StrokeSample& a, float f);
StrokeSample operator/(const StrokeSample& a, float f);

// A sample and whether the stroke turns sharper than a right angle there. A
// point made from a sample has corner 0.
struct StrokePoint : StrokeSample {
  int32_t corner = 0;

  StrokePoint() = default;
  // Implicit: wherever a point is wanted a sample gives one without a corner.
  StrokePoint(const StrokeSample& sample) : StrokeSample(sample) {}
};

// The point halfway between an older and a newer one (corner 0), with the
// newer one's azimuth and rotation: the sum would keep the older one's, and
// a stroke whose points are smoothed so would never turn with the pen.
StrokePoint MeanPoint(const StrokePoint& older, const StrokePoint& newer);

// The accepted points of a stroke; growth by a quarter of the count. Add
// fails with 5 and leaves the path as it was when memory runs out; Free
// clears it.
using StrokePath = vCArray<StrokePoint>;

// One bristle of the brush head: the colour word and the next word laid out
// as a paint cell's, then two words the render side owns.
struct BrushHeadEntry {
  uint32_t colour = 0;  // 0xAARRGGBB
  uint16_t value = 0;   // the paint's height
  uint8_t gloss = 0;    // bit 0 a flag, bits 1-7 a value, as in a paint cell
  uint8_t metal = 0;
  uint32_t wordA = 0;  // source of a cell's gloss value when the head is read
  uint32_t wordB = 0;  // source of a cell's metal byte
};

inline constexpr int32_t kBrushHeadBristles = 120;

// The stroke's cross-section at one point. Copying copies every field.
struct ToolStrokeState {
  StrokePoint point;
  Vec2 leftEdge;
  Vec2 rightEdge;
  Vec2 direction;  // unit length along the stroke
  Vec2 normal;     // unit length across it
  BrushHeadEntry brushHead[kBrushHeadBristles];
  int32_t grainMinimum = 0;
  int32_t grainMaximum = 0;
};

// A pen input tied to a property: the property and how strongly (-1..1) the
// input drives it.
struct ModulationEntry {
  uint32_t propertyId = 0;
  float amount = 0.0f;
};
using ModulationRow = vCArray<ModulationEntry>;

// The rows by the input that drives them.
enum : int32_t {
  kModulationPressure = 0,
  kModulationWheel = 1,  // applied by the backbone when the wheel moves, not per sample
  kModulationRotation = 2,
  kModulationTilt = 3,
  kModulationAzimuth = 4,
  kModulationRowCount = 5,
};

// What the tool hands the script manager when a recorded stroke begins: the
// tool's stroke state as it stood before the pen went down, so that a replay
// starts from the same place and draws the same random numbers.
struct StrokeStartRecord {
  StrokeStartRecord() {
    sample.x = -1e20f;
    sample.y = -1e20f;
  }
  StrokeSample sample;  // the pen-down sample
  int32_t zeroWord = 0;
  int32_t penSource = 0;  // the pen-source word of the last pen-state query
  StrokePath lookAhead;   // the tool's three look-ahead points
  StrokePoint lastPoint;
  StrokePoint pointBeforeLast;
  ToolStrokeState previousState;
  ToolStrokeState currentState;
  int32_t scriptWord = 0;  // the script manager's
  CToolBase* tool = nullptr;  // not owned
  // The random generator's two words, the second first.
  uint32_t randomSecond = 0xFFFFFFFFu;
  uint32_t randomFirst = 0xFFFFFFFFu;
  int32_t oneWord = 1;
};
