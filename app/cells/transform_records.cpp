/*
 * Small stateless helpers that reset, compare and fill transform records, shift a rectangle and
 * evaluate the scale curve.
 */
#include "app/cells/transform_records.h"

void InitTransformRecord(TransformRecord* record) { *record = TransformRecord{}; }

void FreeTransformRecord(TransformRecord*) {}

bool UsesSecondPerspective(const TransformRecord& record) {
  return record.secondRect.left < record.secondRect.right && record.secondRect.top < record.secondRect.bottom;
}

int32_t TransformRecord::CornersDiffer(const TransformRecord& record, const Vec2* points) {
  for (int32_t i = 0; i < 4; ++i) {
    // Exact comparison without a tolerance, so the smallest change counts, and a NaN coordinate
    // always differs.
    if (record.corners[i].x != points[i].x || record.corners[i].y != points[i].y) return 1;
  }
  return 0;
}

void TransformRecord::SetCorners(TransformRecord* record, const Vec2* points, const RRect& rect) {
  // The second quadrilateral and its rectangle stay as they were.
  for (int32_t i = 0; i < 4; ++i) record->corners[i] = points[i];
  record->sourceRect = rect;
}

RRect OffsetRectF(const RRect& rect, Vec2 vector) {
  return RRect{rect.left + vector.x, rect.top + vector.y, rect.right + vector.x, rect.bottom + vector.y};
}

float QuadraticScaleCurve(float t) {
  // For example, 0.25 gives 0.625 here, and 0.75 gives 2.25 below.
  if (t < 0.5f) return 2.0f * t * t + 0.5f;
  return (t * t - 0.25f) * 4.0f + 1.0f;
}
