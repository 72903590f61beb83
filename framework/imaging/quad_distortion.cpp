#include "framework/imaging/quad_distortion.h"

#include <cmath>

namespace {

inline void SetNoPoint(Vec2* out) { *out = {CDistortion::kNoPoint, CDistortion::kNoPoint}; }

inline bool InUnitRange(float t) { return t >= 0.0f && t <= 1.0f; }

inline bool IsFinite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

inline Vec2 Apply(const Matrix2x2& m, Vec2 p) { return {m.m00 * p.x + m.m01 * p.y, m.m10 * p.x + m.m11 * p.y}; }

// Single precision, like every other corner term; the solver widens the
// results to double.
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Writes the rectangle point of (u, v), or the sentinel when it does not fit a float.
inline void WriteRectPoint(Vec2* out, float u, float v, Vec2 size, Vec2 origin) {
  const Vec2 p{u * size.x + origin.x, v * size.y + origin.y};
  if (IsFinite(p)) {
    *out = p;
  } else {
    SetNoPoint(out);
  }
}

}  // namespace

ResultCode InvertMatrix2x2(Matrix2x2* matrix) {
  const Matrix2x2 m = *matrix;
  const float det = m.m00 * m.m11 - m.m01 * m.m10;
  if (det == 0.0f) return kResultBadParameter;
  const float e = 1.0f / det;
  *matrix = {m.m11 * e, -m.m01 * e, -m.m10 * e, m.m00 * e};
  return kResultSuccess;
}

namespace CDistortion {

// ---------------------------------------------------------------------------
// Bilinear

CBilinear::CBilinear(const Vec2* corners, const RRect& rect) {
  for (int i = 0; i < 4; ++i) corners_[i] = corners[i];
  const Vec2 p0 = corners[0], p1 = corners[1], p2 = corners[2], p3 = corners[3];
  e1_ = SubtractVec2(p1, p0);
  e3_ = SubtractVec2(p3, p0);
  k_ = {p2.x + p0.x - p1.x - p3.x, p2.y + p0.y - p1.y - p3.y};
  f_ = static_cast<double>(Cross(e1_, e3_));
  a_ = static_cast<double>(Cross(e1_, k_));
  c_ = static_cast<double>(Cross(e3_, k_));
  size_ = {rect.right - rect.left, rect.bottom - rect.top};
  origin_ = {rect.left, rect.top};
}

void CBilinear::RectToQuad(Vec2* out, Vec2 rectPoint) const {
  if (size_.x == 0.0f || size_.y == 0.0f) {
    SetNoPoint(out);
    return;
  }
  const float u = (rectPoint.x - origin_.x) / size_.x;
  const float v = (rectPoint.y - origin_.y) / size_.y;
  const Vec2 p0 = corners_[0], p1 = corners_[1], p2 = corners_[2], p3 = corners_[3];
  const Vec2 p{(p1.x * u + p0.x * (1.0f - u)) * (1.0f - v) + (p2.x * u + p3.x * (1.0f - u)) * v,
               (p1.y * u + p0.y * (1.0f - u)) * (1.0f - v) + (p2.y * u + p3.y * (1.0f - u)) * v};
  if (IsFinite(p)) {
    *out = p;
  } else {
    SetNoPoint(out);
  }
}

void CBilinear::QuadToRect(Vec2* out, Vec2 quadPoint) const { Solve(out, quadPoint, true); }

void CBilinear::QuadToRectUnclipped(Vec2* out, Vec2 quadPoint) const { Solve(out, quadPoint, false); }

// Crossing the equation P0 + u e1 + v e3 + u v k = q with e1 gives
// v = h / (A u + F); with e3 it gives, after substitution, the quadratic
// A F u^2 + m u + F l = 0. Corners where P0, P1 and P3 lie on one line (F = 0)
// make both crossings say the same thing, so they have no solution here.
void CBilinear::Solve(Vec2* out, Vec2 quadPoint, bool bounded) const {
  const Vec2 dq = SubtractVec2(corners_[0], quadPoint);
  const double h = static_cast<double>(e1_.y * dq.x - e1_.x * dq.y);
  const double l = static_cast<double>(e3_.y * dq.x - e3_.x * dq.y);
  const double m = a_ * l + f_ * f_ - c_ * h;
  const double af = a_ * f_;

  // v for a given u; false when A u + F vanishes (the root is spurious there).
  const auto second = [&](double u, double* v) {
    const double denominator = a_ * u + f_;
    if (denominator == 0.0) return false;
    *v = h / denominator;
    return std::isfinite(*v);
  };

  double u = 0.0;
  double v = 0.0;
  if (std::fabs(af) > 1e-9) {
    const double disc = m * m - 4.0 * f_ * l * af;
    if (!(disc > 0.0)) {
      SetNoPoint(out);
      return;
    }
    const double s = std::sqrt(disc);
    const double r = 0.5 / af;
    u = (-m - s) * r;
    const bool firstFound = second(u, &v);
    if (!(firstFound && InUnitRange(static_cast<float>(u)) && InUnitRange(static_cast<float>(v)))) {
      u = (s - m) * r;
      if (!second(u, &v) ||
          (bounded && !(InUnitRange(static_cast<float>(u)) && InUnitRange(static_cast<float>(v))))) {
        SetNoPoint(out);
        return;
      }
    }
  } else {
    if (m == 0.0) {
      SetNoPoint(out);
      return;
    }
    u = -(f_ * l) / m;
    if (!second(u, &v) ||
        (bounded && !(InUnitRange(static_cast<float>(u)) && InUnitRange(static_cast<float>(v))))) {
      SetNoPoint(out);
      return;
    }
  }
  WriteRectPoint(out, static_cast<float>(u), static_cast<float>(v), size_, origin_);
}

// ---------------------------------------------------------------------------
// Perspective

CPerspective::CPerspective() = default;

CPerspective::CPerspective(const Vec2* corners, const RRect& rect) { SetQuad(corners, rect); }

ResultCode CPerspective::SetQuad(const Vec2* corners, const RRect& rect) {
  valid_ = false;
  p0_ = corners[0];
  const Vec2 e1 = SubtractVec2(corners[1], p0_);
  const Vec2 e3 = SubtractVec2(corners[3], p0_);
  basis_ = {e1.x, e3.x, e1.y, e3.y};
  inverse_ = basis_;
  const ResultCode inverted = InvertMatrix2x2(&inverse_);

  // P2 - P0 = a e1 + b e3. The mapping needs a, b and a + b - 1 away from 0:
  // each of them vanishes exactly when three of the corners share a line.
  const Vec2 ab = Apply(inverse_, SubtractVec2(corners[2], p0_));
  const float a = ab.x;
  const float b = ab.y;
  const float sum = a + b - 1.0f;

  size_ = {rect.right - rect.left, rect.bottom - rect.top};
  origin_ = {rect.left, rect.top};

  if (inverted != kResultSuccess || a == 0.0f || b == 0.0f || sum == 0.0f) {
    alpha_ = beta_ = gamma_ = delta_ = 0.0f;
    alphaBetaPlusOne_ = {1.0f, 1.0f};
    ad_bd_ = {};
    return kResultBadParameter;
  }

  alpha_ = (b - 1.0f) / a;
  beta_ = (a - 1.0f) / b;
  alphaBetaPlusOne_ = {alpha_ + 1.0f, beta_ + 1.0f};
  const float d = 1.0f / sum;
  gamma_ = (1.0f - b) * d;
  delta_ = (1.0f - a) * d;
  ad_bd_ = {a * d, b * d};

  const float terms[] = {inverse_.m00, inverse_.m01, inverse_.m10, inverse_.m11, alpha_,  beta_,
                         alphaBetaPlusOne_.x, alphaBetaPlusOne_.y, gamma_, delta_, ad_bd_.x, ad_bd_.y};
  for (float t : terms) {
    if (!std::isfinite(t)) return kResultBadParameter;
  }
  valid_ = true;
  return kResultSuccess;
}

bool CPerspective::Backward(Vec2 quadPoint, float* u, float* v) const {
  if (!valid_) return false;
  const Vec2 st = Apply(inverse_, SubtractVec2(quadPoint, p0_));
  // Zero on the line of the shape's plane that goes to infinity.
  const float denominator = beta_ * st.y + alpha_ * st.x + 1.0f;
  if (denominator == 0.0f) return false;
  const float w = 1.0f / denominator;
  *u = st.x * w * alphaBetaPlusOne_.x;
  *v = st.y * w * alphaBetaPlusOne_.y;
  return std::isfinite(*u) && std::isfinite(*v);
}

void CPerspective::QuadToRect(Vec2* out, Vec2 quadPoint) const {
  float u = 0.0f;
  float v = 0.0f;
  if (!Backward(quadPoint, &u, &v) || !InUnitRange(u) || !InUnitRange(v)) {
    SetNoPoint(out);
    return;
  }
  WriteRectPoint(out, u, v, size_, origin_);
}

void CPerspective::QuadToRectUnclipped(Vec2* out, Vec2 quadPoint) const {
  float u = 0.0f;
  float v = 0.0f;
  if (!Backward(quadPoint, &u, &v)) {
    SetNoPoint(out);
    return;
  }
  WriteRectPoint(out, u, v, size_, origin_);
}

void CPerspective::RectToQuad(Vec2* out, Vec2 rectPoint) const {
  if (!valid_ || size_.x == 0.0f || size_.y == 0.0f) {
    SetNoPoint(out);
    return;
  }
  const float u = (rectPoint.x - origin_.x) / size_.x;
  const float v = (rectPoint.y - origin_.y) / size_.y;
  const Vec2 g{ad_bd_.x * u, ad_bd_.y * v};
  // Zero where a shape that is not convex sends rectangle points to infinity.
  const float denominator = delta_ * v + gamma_ * u + 1.0f;
  if (denominator == 0.0f) {
    SetNoPoint(out);
    return;
  }
  const float w = 1.0f / denominator;
  const Vec2 p = AddVec2(p0_, ScaleVec2(Apply(basis_, g), w));
  if (IsFinite(p)) {
    *out = p;
  } else {
    SetNoPoint(out);
  }
}

}  // namespace CDistortion
