#pragma once
// Records shared by the layer operations, the transform renderers and the layer
// manager: the layer transform record and the curve that turns a stored 0..1
// setting into a scale factor.
//
// The four-corner mappings that a transform record in mode 1 or 2 drives are the
// imaging distortions (framework/imaging/quad_distortion.h).
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

// How a transform record places the source.
enum : int32_t {
  kTransformModeAffine = 0,       // rotation, scale, offset and mirrors
  kTransformModeBilinear = 1,     // bilinear four-corner distortion
  kTransformModePerspective = 2,  // perspective four-corner distortion
};

// A pending or applied layer transform. Undo records, sticker layers and scripts
// keep it as its 132 bytes in this order (all fields 32-bit, little-endian, no
// padding), so its layout is fixed: new fields are never inserted.
struct TransformRecord {
  float rotation = 0.0f;  // in turns (1.0 = 360 degrees)
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float offsetX = 0.0f;  // in cells
  float offsetY = 0.0f;
  int32_t mirrorHorizontal = 0;
  int32_t mirrorVertical = 0;
  int32_t mode = kTransformModeAffine;
  // Where the source rectangle's corners land: top-left, top-right,
  // bottom-right, bottom-left.
  Vec2 corners[4];
  RRect sourceRect;
  Vec2 secondCorners[4];
  // A second perspective is in use only while this rectangle is not empty
  // (UsesSecondPerspective).
  RRect secondRect;
  // Non-zero when finishing the transform turns the text and sticker layers it
  // reaches into paint layers.
  int32_t rasterise = 0;

  // 1 when any of the record's four corners differs from the points.
  static int32_t CornersDiffer(const TransformRecord& record, const Vec2* points);
  // Copies four corners and the source rectangle in.
  static void SetCorners(TransformRecord* record, const Vec2* points, const RRect& rect);
};

static_assert(std::is_standard_layout_v<TransformRecord> && std::is_trivially_copyable_v<TransformRecord>);
static_assert(sizeof(TransformRecord) == 132);
static_assert(offsetof(TransformRecord, mode) == 28 && offsetof(TransformRecord, corners) == 32 &&
              offsetof(TransformRecord, sourceRect) == 64 && offsetof(TransformRecord, secondCorners) == 80 &&
              offsetof(TransformRecord, secondRect) == 112 && offsetof(TransformRecord, rasterise) == 128);

// The initial state: no rotation, scale 1 x 1, no offset, no mirrors, mode 0,
// both rectangles and both quadrilaterals zero, no rasterising.
void InitTransformRecord(TransformRecord* record);
// Pairs with InitTransformRecord. The corner arrays live inside the record, so
// nothing is released and the record keeps its values.
void FreeTransformRecord(TransformRecord* record);

// The second rectangle has left < right and top < bottom.
bool UsesSecondPerspective(const TransformRecord& record);

// Whether plain moves (of paint and of the selection) keep to whole cells:
// the transform overlay manager's setting as the backbone answers it; 1
// without a backbone or an answer.
int32_t AskWholeCellMove();

// The rectangle with left and right moved by the vector's x, top and bottom
// by its y.
RRect OffsetRectF(const RRect& rect, Vec2 vector);

// 2t^2 + 0.5 below t = 0.5, else (t^2 - 0.25) x 4 + 1: 0.5 at 0, 1.0 at 0.5 and
// 4.0 at 1, continuous at 0.5.
float QuadraticScaleCurve(float t);
