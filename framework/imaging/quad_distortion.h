#pragma once
// Mappings between an axis-aligned rectangle (a layer's or sticker's own
// space) and an arbitrary four-corner shape (its place on the canvas).
//
// The corners come in the order P0 (the rectangle's top-left), P1 (top-right),
// P2 (bottom-right), P3 (bottom-left). A rectangle point is normalised to
// (u, v) = ((x - left) / width, (y - top) / height), so (0, 0), (1, 0), (1, 1)
// and (0, 1) land on P0, P1, P2 and P3. A width or height may be negative
// (a mirrored source); the inside test is on (u, v), not on x and y.
//
// The backward mappings run once per target pixel, so everything that depends
// only on the corners is worked out when the mapping is set up.
//
// Whenever there is no point to give (outside the shape for the bounded form,
// no real solution, corners that admit no mapping, an empty rectangle for the
// forward mapping) the answer is the sentinel (1e20, 1e20), which callers take
// as the absence of a point. No mapping ever answers an infinity or a NaN.
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

// The 2 x 2 matrix maps (x, y) to (m00 x + m01 y, m10 x + m11 y).
struct Matrix2x2 {
  float m00 = 1.0f;
  float m01 = 0.0f;
  float m10 = 0.0f;
  float m11 = 1.0f;
  friend bool operator==(const Matrix2x2&, const Matrix2x2&) = default;
};

// 6 when the determinant is exactly 0, the matrix then left as it was.
ResultCode InvertMatrix2x2(Matrix2x2* matrix);

namespace CDistortion {

inline constexpr float kNoPoint = 1e20f;

class CDistortionBase {
 public:
  virtual ~CDistortionBase() = default;
  // A point of the shape into the rectangle; the sentinel when it lies outside.
  virtual void QuadToRect(Vec2* out, Vec2 quadPoint) const = 0;
  // The same, extrapolated outside the shape.
  virtual void QuadToRectUnclipped(Vec2* out, Vec2 quadPoint) const = 0;
  // A point of the rectangle onto the shape.
  virtual void RectToQuad(Vec2* out, Vec2 rectPoint) const = 0;
};

// Solves P0 + u e1 + v e3 + u v k = q, which needs a square root unless the
// shape is a parallelogram (or has two parallel sides in the right direction).
class CBilinear : public CDistortionBase {
 public:
  // corners: the four corners P0 to P3.
  CBilinear(const Vec2* corners, const RRect& rect);

  void QuadToRect(Vec2* out, Vec2 quadPoint) const override;
  void QuadToRectUnclipped(Vec2* out, Vec2 quadPoint) const override;
  void RectToQuad(Vec2* out, Vec2 rectPoint) const override;

 private:
  void Solve(Vec2* out, Vec2 quadPoint, bool bounded) const;

  Vec2 e1_;      // P1 - P0
  Vec2 e3_;      // P3 - P0
  Vec2 k_;       // P2 + P0 - P1 - P3, zero for a parallelogram
  double f_;     // e1 x e3
  double a_;     // e1 x k
  double c_;     // e3 x k
  Vec2 size_;    // width, height
  Vec2 origin_;  // left, top
  Vec2 corners_[4];
};

// The projective mapping: straight lines stay straight, so the rectangle's
// centre goes to the crossing of the shape's diagonals.
class CPerspective : public CDistortionBase {
 public:
  // Not yet set up: every mapping answers the sentinel until SetQuad succeeds.
  CPerspective();
  CPerspective(const Vec2* corners, const RRect& rect);

  // Recomputes every coefficient. 6 when the corners admit no projective
  // mapping (P0 -> P1 parallel to P0 -> P3, three corners on one line, or
  // terms too large to hold); the mapping then answers the sentinel.
  ResultCode SetQuad(const Vec2* corners, const RRect& rect);

  void QuadToRect(Vec2* out, Vec2 quadPoint) const override;
  void QuadToRectUnclipped(Vec2* out, Vec2 quadPoint) const override;
  void RectToQuad(Vec2* out, Vec2 rectPoint) const override;

 private:
  // Normalised (u, v); false when the point has no image.
  bool Backward(Vec2 quadPoint, float* u, float* v) const;

  Vec2 size_;          // width, height
  Vec2 origin_;        // left, top
  Vec2 p0_;
  float alpha_ = 0.0f;  // (b - 1) / a
  float beta_ = 0.0f;   // (a - 1) / b
  Vec2 alphaBetaPlusOne_;
  Matrix2x2 inverse_;   // N = M^-1
  float gamma_ = 0.0f;  // (1 - b) d
  float delta_ = 0.0f;  // (1 - a) d
  Vec2 ad_bd_;          // (a d, b d)
  Matrix2x2 basis_;     // M, columns P1 - P0 and P3 - P0
  bool valid_ = false;
};

}  // namespace CDistortion
