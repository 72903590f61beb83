#pragma once
// The small value types every subsystem passes by value: integer points,
// float vectors and rectangles of both kinds.
#include <cmath>
#include <cstdint>

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Right and bottom are exclusive: width = right - left, height = bottom - top.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The float rectangle: the same four fields as floats.
struct RRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  friend bool operator==(const RRect&, const RRect&) = default;
};

// Rounds to nearest with ties to even, as the FPU's default mode does. Where
// the answer fits 32 bits, adding and taking away 1.5 x 2^52 leaves it (the
// sum has no bits below the unit, and the program rounds to nearest), without
// the library's call.
inline int32_t RoundToEven(double v) {
  if (v >= -2147483648.5 && v < 2147483647.5) return static_cast<int32_t>((v + 6755399441055744.0) - 6755399441055744.0);
  return static_cast<int32_t>(std::nearbyint(v));
}

inline Point CopyPoint(Point p) { return p; }
inline Point GetRectTopRight(const Rect& r) { return {r.right, r.top}; }
inline Point GetRectBottomRight(const Rect& r) { return {r.right, r.bottom}; }
inline Point GetRectSize(const Rect& r) { return {r.right - r.left, r.bottom - r.top}; }
inline Point GetRectBottomLeft(const Rect& r) { return {r.left, r.bottom}; }
// The sums as 32-bit words halved by an arithmetic shift: an odd negative sum
// rounds towards minus infinity ({-5, -5, 0, 0} gives (-3, -3)).
inline Point GetRectCentre(const Rect& r) {
  const auto half = [](int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)) >> 1;
  };
  return {half(r.left, r.right), half(r.top, r.bottom)};
}
inline Point SubtractPoint(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// No test for an empty result: callers test (right < left means empty).
inline Rect ClipRectToRect(Rect r, const Rect& limit) {
  if (r.left < limit.left) r.left = limit.left;
  if (r.top < limit.top) r.top = limit.top;
  if (r.right > limit.right) r.right = limit.right;
  if (r.bottom > limit.bottom) r.bottom = limit.bottom;
  return r;
}

inline Rect ScaleRect(const Rect& r, float factor) {
  return {RoundToEven(static_cast<double>(r.left * factor)), RoundToEven(static_cast<double>(r.top * factor)),
          RoundToEven(static_cast<double>(r.right * factor)), RoundToEven(static_cast<double>(r.bottom * factor))};
}

inline Point ScalePointByVec2(Point p, Vec2 v) {
  return {RoundToEven(static_cast<double>(p.x * v.x)), RoundToEven(static_cast<double>(p.y * v.y))};
}

inline Vec2 AddVec2(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 SubtractVec2(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 MultiplyVec2(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
inline Vec2 DivideVec2ByVec2(Vec2 a, Vec2 b) { return {a.x / b.x, a.y / b.y}; }
inline Vec2 ScaleVec2(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec2 MakeScaledVec2(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec2 DivideVec2(Vec2 a, float s) { return {a.x / s, a.y / s}; }
inline Vec2 LerpVec2(Vec2 from, float t, Vec2 to) {
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

// Drawing between two points; the line code lives with the imaging raster
// helpers (framework/imaging/raster.h).
class CImNav;
int32_t DrawAntialiasedLineOver(float x0, float y0, float x1, float y1, uint32_t colour, CImNav* nav);
inline int32_t DrawAntialiasedLineOverPoints(Vec2 a, Vec2 b, uint32_t colour, CImNav* nav) {
  return DrawAntialiasedLineOver(a.x, a.y, b.x, b.y, colour, nav);
}
