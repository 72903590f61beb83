/*
 * Resets transform and surface settings records to their defaults, and derives a scale factor from
 * a stored setting.
 */
#include "app/canvas/transform_records.h"

void InitTransformRecord(TransformRecord* record) { *record = TransformRecord{}; }

void FreeTransformRecord(TransformRecord*) {}

// An empty or inverted second rectangle means no second perspective.
bool UsesSecondPerspective(const TransformRecord& record) {
  return record.secondRect.left < record.secondRect.right && record.secondRect.top < record.secondRect.bottom;
}

void InitSurfaceSettings(SurfaceSettings* record) { *record = SurfaceSettings{}; }

float QuadraticScaleCurve(float t) {
  // Both branches meet at 1.0 for t = 0.5; t = 0 gives 0.5 and t = 1 gives 4.
  if (t < 0.5f) return 2.0f * t * t + 0.5f;
  return (t * t - 0.25f) * 4.0f + 1.0f;
}

float SurfaceScaleFactor(const SurfaceSettings& record) { return QuadraticScaleCurve(record.scale); }
