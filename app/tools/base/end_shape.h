#pragma once
// The rounded ends of the line tools' strokes (pencil, pen, crayon): a
// piece of the stroke other than a middle segment fades out across the line
// and toward its open end, by a Gaussian G(x) = exp(-(3.5 x)^2 / 2) of the
// position, cut at two thresholds so that the end is rounded but solid.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/tools/base/tool_base.h"

struct SegmentEndShape {
  float m = 1.0f;   // the shape's factor at the position
  float lo = 0.0f;  // nothing at or below
  float hi = 0.3f;  // everything from here up

  // The amount v cut by the shape: 0 at or below lo, in proportion up to hi.
  float Cut(float v) const {
    if (m <= lo) return 0.0f;
    if (m < hi) return (m - lo) / (hi - lo) * v;
    return v;
  }
};

inline float EndGauss(float x) { return std::exp(-(3.5f * x) * (3.5f * x) / 2.0f); }

// The shape of a piece of the SegmentKind at (along t, across q); a middle
// segment's keeps everything.
inline SegmentEndShape EndShapeOf(int32_t kind, float t, float q) {
  const float a = EndGauss(q - 0.5f);
  switch (kind) {
    case kSegmentMiddle:
      return {1.0f, 0.0f, 0.3f};
    case kSegmentSingleDab:
      return {EndGauss(t - 0.5f) * a, 0.3f, 0.63f};
    case kSegmentFirst:
      return {a * EndGauss(std::clamp(1.35f - 1.5f * t, 0.0f, 1.0f)), 0.0f, 0.3f};
    case kSegmentEndCap:
      return {a * EndGauss(std::max(1.5f * t - 0.35f, 0.0f)), 0.0f, 0.3f};
    case kSegmentCornerOpen:
      return {a * EndGauss(1.0f - t), 0.0f, 0.3f};
    default:
      return {a * EndGauss(t), 0.0f, 0.3f};
  }
}

// An 8-bit weight moves a toward b by (|b - a| x w + 127) >> 8: how the
// line tools interpolate the grain window along a segment (w = round(256 t)).
inline int32_t StepToward8(int32_t a, int32_t b, int32_t w) {
  if (b >= a) return a + (((b - a) * w + 127) >> 8);
  return a - (((a - b) * w + 127) >> 8);
}
