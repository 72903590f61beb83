/*
 * Exercises the bilinear and the perspective mapping through their shared base, so that one loop
 * body can test both, and the small matrix inverse on its own. Small helpers turn the
 * out-parameter calls into returned points and compare these with a tolerance or with the exact
 * sentinel. The tests go from shapes with a known answer to round trips, then to corners,
 * rectangles and points that have no answer. Failures inside the shared loops are told apart by
 * the traces naming the mapping or shape, because the helpers report their own position.
 */
#include "framework/imaging/quad_distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using CDistortion::CBilinear;
using CDistortion::CDistortionBase;
using CDistortion::CPerspective;
using CDistortion::kNoPoint;

namespace {

// Filled by position in braces: a name for failure messages, the corners in the order P0 to P3,
// then the rectangle as left, top, right, bottom. Swapping two corners makes a different shape,
// not a different spelling of the same one.
struct Quad {
  const char* name;
  Vec2 corners[4];
  RRect rect;
};

// Exact comparison works because the mappings assign the sentinel and never compute it.
bool IsNoPoint(Vec2 p) { return p.x == kNoPoint && p.y == kNoPoint; }

// Either a real finite point or exactly the sentinel: never an infinity or a NaN.
void ExpectClean(Vec2 p) {
  EXPECT_TRUE(IsNoPoint(p) || (std::isfinite(p.x) && std::isfinite(p.y))) << p.x << ", " << p.y;
}

// The result starts at (-1, -1), so a mapping that returned without writing would not pass for one
// that answered the sentinel. The two helpers below do the same.
Vec2 FromRect(const CDistortionBase& d, Vec2 p) {
  Vec2 out{-1.0f, -1.0f};
  d.RectToQuad(&out, p);
  return out;
}

Vec2 ToRect(const CDistortionBase& d, Vec2 p) {
  Vec2 out{-1.0f, -1.0f};
  d.QuadToRect(&out, p);
  return out;
}

Vec2 ToRectUnbounded(const CDistortionBase& d, Vec2 p) {
  Vec2 out{-1.0f, -1.0f};
  d.QuadToRectUnclipped(&out, p);
  return out;
}

// The tolerance is absolute and applies to each coordinate separately. A NaN fails too, since no
// comparison with it holds.
void ExpectNear(Vec2 actual, Vec2 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "y " << actual.y << " expected " << expected.y;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "x " << actual.x << " expected " << expected.x;
}

// Both kinds of mapping over the same corners, so every behaviour they share
// is checked on both.
struct Both {
  CBilinear bilinear;
  CPerspective perspective;
  explicit Both(const Quad& q) : bilinear(q.corners, q.rect), perspective(q.corners, q.rect) {}
  // These point at this object's own members, so a copied Both would still refer to the one it was
  // copied from. Build it in place and keep it alive while the pointers are used.
  const CDistortionBase* each[2] = {&bilinear, &perspective};
  static const char* Name(int i) { return i == 0 ? "bilinear" : "perspective"; }
};

Vec2 RectPointAt(const RRect& r, float u, float v) {
  return {r.left + u * (r.right - r.left), r.top + v * (r.bottom - r.top)};
}

// Convex shapes of every kind the solver tells apart.
const Quad kConvexQuads[] = {
    {"general", {{10, 12}, {230, 40}, {250, 190}, {-20, 160}}, {0, 0, 64, 48}},
    {"parallelogram", {{0, 0}, {100, 20}, {130, 90}, {30, 70}}, {5, 5, 45, 35}},
    {"trapezoid with top and bottom parallel", {{0, 0}, {400, 0}, {300, 200}, {100, 200}}, {0, 0, 100, 100}},
    {"trapezoid with left and right parallel", {{0, 0}, {300, 50}, {300, 150}, {0, 200}}, {0, 0, 100, 100}},
    {"kite", {{50, 0}, {100, 50}, {50, 150}, {0, 50}}, {-10, -10, 10, 10}},
    {"mirrored source rectangle", {{20, 30}, {180, 10}, {200, 170}, {0, 150}}, {640, 0, 0, 480}},
};

}  // namespace

TEST(QuadDistortion, QuadEqualToItsRectangleMapsEveryPointToItself) {
  const RRect rect{10, 20, 110, 70};
  const Quad q{"rect", {{10, 20}, {110, 20}, {110, 70}, {10, 70}}, rect};
  Both both(q);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(Both::Name(i));
    const CDistortionBase& d = *both.each[i];
    for (int row = 0; row <= 10; ++row) {
      for (int col = 0; col <= 10; ++col) {
        const Vec2 p = RectPointAt(rect, col / 10.0f, row / 10.0f);
        ExpectNear(FromRect(d, p), p, 1e-4f);
        ExpectNear(ToRect(d, p), p, 1e-4f);  // the edges belong to the inside
        ExpectNear(ToRectUnbounded(d, p), p, 1e-4f);
      }
    }
    // Outside the shape only the unbounded form answers, and it extrapolates.
    for (Vec2 p : {Vec2{9.0f, 40.0f}, Vec2{111.0f, 40.0f}, Vec2{50.0f, 19.0f}, Vec2{50.0f, 71.0f},
                   Vec2{-200.0f, 300.0f}}) {
      // The first four probes miss by one unit, one past each edge: x = 9 gives u = -0.01 and y =
      // 71 gives v = 1.02.
      EXPECT_TRUE(IsNoPoint(ToRect(d, p))) << p.x << ", " << p.y;
      ExpectNear(ToRectUnbounded(d, p), p, 1e-3f);
    }
  }
}

TEST(QuadDistortion, CornersCentreAndDiagonals) {
  const Quad& q = kConvexQuads[0];
  Both both(q);
  const Vec2* c = q.corners;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(Both::Name(i));
    const CDistortionBase& d = *both.each[i];
    ExpectNear(FromRect(d, {0, 0}), c[0], 1e-3f);
    ExpectNear(FromRect(d, {64, 0}), c[1], 1e-3f);
    ExpectNear(FromRect(d, {64, 48}), c[2], 1e-3f);
    ExpectNear(FromRect(d, {0, 48}), c[3], 1e-3f);
  }

  // The bilinear centre is the mean of the corners ...
  ExpectNear(FromRect(both.bilinear, {32, 24}),
             {(c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4}, 1e-3f);

  // ... the perspective centre is where the diagonals cross, and a straight
  // line of the rectangle stays straight.
  const double d1x = c[2].x - c[0].x, d1y = c[2].y - c[0].y;
  // Solves c0 + t d1 for the point on the other diagonal. Here d1 = (240, 178) and d2 = (-250,
  // 120), so t = 33400 / 73300, about 0.456, and the crossing is near (119.36, 93.11). The mean of
  // the corners is (117.5, 100.5), far enough away for the test to tell the two mappings apart.
  const double d2x = c[3].x - c[1].x, d2y = c[3].y - c[1].y;
  const double t = ((c[1].x - c[0].x) * d2y - (c[1].y - c[0].y) * d2x) / (d1x * d2y - d1y * d2x);
  const Vec2 crossing{static_cast<float>(c[0].x + t * d1x), static_cast<float>(c[0].y + t * d1y)};
  ExpectNear(FromRect(both.perspective, {32, 24}), crossing, 1e-3f);
  const Vec2 a = FromRect(both.perspective, {0, 10});
  const Vec2 b = FromRect(both.perspective, {64, 40});
  for (float u : {0.2f, 0.5f, 0.9f}) {
    const Vec2 m = FromRect(both.perspective, {64 * u, 10 + 30 * u});
    const double cross = (b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x);
    // Dividing the cross product by the length of a to b turns it into a distance from that line,
    // so the tolerance is in canvas units.
    EXPECT_NEAR(cross / std::hypot(b.x - a.x, b.y - a.y), 0.0, 1e-3) << u;
  }
}

TEST(QuadDistortion, RoundTripsBetweenRectangleAndQuad) {
  for (const Quad& q : kConvexQuads) {
    Both both(q);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(std::string(q.name) + " " + Both::Name(i));
      const CDistortionBase& d = *both.each[i];
      // Scales with the rectangle because the error in (u, v) is multiplied by its size. The
      // absolute value matters for the mirrored source, whose width is -640: a negative tolerance
      // would fail every comparison.
      const float tolerance = 2e-4f * std::fabs(q.rect.right - q.rect.left);
      for (int row = 0; row <= 8; ++row) {
        for (int col = 0; col <= 8; ++col) {
          // Inside, with the edges a hair inward so rounding keeps them inside.
          const float u = 0.001f + 0.998f * col / 8.0f;
          const float v = 0.001f + 0.998f * row / 8.0f;
          const Vec2 p = RectPointAt(q.rect, u, v);
          const Vec2 onQuad = FromRect(d, p);
          ExpectNear(ToRect(d, onQuad), p, tolerance);
          ExpectNear(ToRectUnbounded(d, onQuad), p, tolerance);
        }
      }
      // Just outside an edge: no point from the bounded form, the extrapolated
      // one from the unbounded form, which maps forward onto the same spot.
      for (Vec2 uv : {Vec2{-0.02f, 0.5f}, Vec2{1.02f, 0.3f}, Vec2{0.4f, -0.02f}, Vec2{0.6f, 1.02f}}) {
        const Vec2 p = RectPointAt(q.rect, uv.x, uv.y);
        const Vec2 onQuad = FromRect(d, p);
        EXPECT_TRUE(IsNoPoint(ToRect(d, onQuad))) << uv.x << ", " << uv.y;
        // When the bilinear solver has a true quadratic, it keeps its first root only if that lies
        // in the unit square. These points lie outside, so this checks that the second root is the
        // one that leads back.
        ExpectNear(ToRectUnbounded(d, onQuad), p, tolerance);
      }
    }
  }
}

TEST(QuadDistortion, CornersWithoutAnAreaGiveNoPointAndNoNaN) {
  const RRect rect{0, 0, 100, 100};
  const Quad degenerate[] = {
      {"all four on one line", {{0, 0}, {10, 10}, {30, 30}, {20, 20}}, rect},
      {"all four in one spot", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, rect},
      {"P1 on P0", {{0, 0}, {0, 0}, {50, 50}, {0, 50}}, rect},
      {"P0, P1 and P3 on one line", {{0, 0}, {50, 0}, {20, 40}, {-50, 0}}, rect},
      {"P0, P1 and P2 on one line", {{0, 0}, {50, 0}, {100, 0}, {0, 50}}, rect},
      {"P1, P2 and P3 on one line", {{0, 0}, {50, 0}, {25, 25}, {0, 50}}, rect},
  };
  const Vec2 probes[] = {{0, 0}, {5, 5}, {10, 10}, {25, 25}, {50, 0}, {20, 20}, {33, 17}, {100, 100}, {-40, 7}};
  for (const Quad& q : degenerate) {
    SCOPED_TRACE(q.name);
    CPerspective perspective(q.corners, q.rect);
    // The constructor drops the result code, so the set-up is repeated to see it. The first four
    // shapes fail on a zero determinant, the fifth on b = 0 (P2 = 2 e1), and the last on a + b - 1
    // = 0 with a = b = 0.5.
    EXPECT_EQ(perspective.SetQuad(q.corners, q.rect), kResultBadParameter);
    CBilinear bilinear(q.corners, q.rect);
    for (Vec2 p : probes) {
      EXPECT_TRUE(IsNoPoint(ToRect(perspective, p)));
      EXPECT_TRUE(IsNoPoint(ToRectUnbounded(perspective, p)));
      EXPECT_TRUE(IsNoPoint(FromRect(perspective, p)));
      // Only cleanness is asked of the bilinear mapping here, because the last two shapes have F =
      // 2500 and may give real points.
      ExpectClean(ToRect(bilinear, p));
      ExpectClean(ToRectUnbounded(bilinear, p));
      ExpectClean(FromRect(bilinear, p));
    }
  }

  // With P0, P1 and P3 on one line the bilinear solver has nothing to solve.
  for (int i : {0, 1, 2, 3}) {
    // The indices rely on the table's order: its first four shapes have F = 0. The solver then
    // takes the linear branch, where either m is 0 or u comes out as 0, which makes A u + F
    // vanish.
    CBilinear bilinear(degenerate[i].corners, rect);
    for (Vec2 p : probes) {
      EXPECT_TRUE(IsNoPoint(ToRect(bilinear, p))) << degenerate[i].name;
      EXPECT_TRUE(IsNoPoint(ToRectUnbounded(bilinear, p))) << degenerate[i].name;
    }
  }

  // A rectangle without width or height has no normalised coordinates.
  const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (const RRect& empty : {RRect{5, 0, 5, 10}, RRect{0, 3, 10, 3}}) {
    Both both({"empty", {square[0], square[1], square[2], square[3]}, empty});
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(Both::Name(i));
      EXPECT_TRUE(IsNoPoint(FromRect(*both.each[i], {5, 3})));
      // The way back never divides by the size, so (5, 5) still gives u = v = 0.5 and lands on the
      // collapsed rectangle, for instance at (5, 3) when the height is 0.
      ExpectClean(ToRect(*both.each[i], {5, 5}));
    }
  }
}

TEST(QuadDistortion, PerspectiveOfAShapeThatIsNotConvexNeverDividesByZero) {
  // M is the identity, so (a, b) = P2 = (0.5, 0.25): the forward denominator
  // 1 - 3u - 2v is exactly 0 at (u, v) = (0.25, 0.125), and the backward one
  // 1 - 1.5s - 2t at (s, t) = (0, 0.5).
  const Vec2 corners[4] = {{0, 0}, {1, 0}, {0.5f, 0.25f}, {0, 1}};
  const RRect rect{0, 0, 8, 8};
  CPerspective perspective(corners, rect);
  // Set-up succeeds for these corners, so the sentinel comes from the denominator check. The
  // rectangle is 8 wide and high, which makes (2, 1) exactly (0.25, 0.125), and binary fractions
  // keep the sum at exactly 0.
  EXPECT_TRUE(IsNoPoint(FromRect(perspective, {2, 1})));
  EXPECT_TRUE(IsNoPoint(ToRectUnbounded(perspective, {0, 0.5f})));
  EXPECT_TRUE(IsNoPoint(ToRect(perspective, {0, 0.5f})));
  // Steps of 1/8 from -1 to 2 meet the vanishing lines again: (0, 4) gives v = 0.5 and t = 0.5,
  // where both denominators are 0.
  for (int y = -8; y <= 16; ++y) {
    for (int x = -8; x <= 16; ++x) {
      const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
      ExpectClean(FromRect(perspective, p));
      ExpectClean(ToRect(perspective, {p.x / 8, p.y / 8}));
      ExpectClean(ToRectUnbounded(perspective, {p.x / 8, p.y / 8}));
    }
  }
}

TEST(QuadDistortion, PerspectiveSetUpAgainAndBeforeSetUp) {
  CPerspective perspective;
  EXPECT_TRUE(IsNoPoint(FromRect(perspective, {1, 1})));
  EXPECT_TRUE(IsNoPoint(ToRectUnbounded(perspective, {1, 1})));

  const RRect rect{0, 0, 10, 10};
  const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Vec2 moved[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  const Vec2 flat[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  EXPECT_EQ(perspective.SetQuad(square, rect), kResultSuccess);
  ExpectNear(FromRect(perspective, {5, 5}), {5, 5}, 1e-4f);
  // A failed set-up must also retire the earlier good mapping, not leave it answering, and the
  // next valid corners must bring the object back.
  EXPECT_EQ(perspective.SetQuad(flat, rect), kResultBadParameter);
  EXPECT_TRUE(IsNoPoint(FromRect(perspective, {5, 5})));
  EXPECT_EQ(perspective.SetQuad(moved, rect), kResultSuccess);
  ExpectNear(FromRect(perspective, {5, 5}), {10, 10}, 1e-4f);
  ExpectNear(ToRect(perspective, {10, 10}), {5, 5}, 1e-4f);

  // Owned and destroyed through the base.
  std::unique_ptr<CDistortionBase> owned = std::make_unique<CPerspective>(moved, rect);
  ExpectNear(FromRect(*owned, {10, 0}), {20, 0}, 1e-4f);
}

TEST(InvertMatrix2x2, InvertsOrLeavesASingularMatrixAlone) {
  const Matrix2x2 invertible[] = {{2, 0, 0, 4}, {1, 2, 3, 4}, {0, -3, 5, 0.5f}};
  for (const Matrix2x2& m : invertible) {
    Matrix2x2 n = m;
    ASSERT_EQ(InvertMatrix2x2(&n), kResultSuccess);
    // Multiplies the matrix by its inverse and expects the identity, entry by entry. For {1, 2, 3,
    // 4} the determinant is -2 and the inverse {-2, 1, 1.5, -0.5}.
    EXPECT_NEAR(m.m00 * n.m00 + m.m01 * n.m10, 1.0f, 1e-6f);
    EXPECT_NEAR(m.m00 * n.m01 + m.m01 * n.m11, 0.0f, 1e-6f);
    EXPECT_NEAR(m.m10 * n.m00 + m.m11 * n.m10, 0.0f, 1e-6f);
    EXPECT_NEAR(m.m10 * n.m01 + m.m11 * n.m11, 1.0f, 1e-6f);
  }
  // Small whole numbers make each determinant exactly 0, as in 1 * 4 - 2 * 2, which the exact test
  // for singularity needs.
  for (const Matrix2x2& m : {Matrix2x2{1, 2, 2, 4}, Matrix2x2{0, 0, 0, 0}, Matrix2x2{0, 1, 0, 7}}) {
    Matrix2x2 n = m;
    EXPECT_EQ(InvertMatrix2x2(&n), kResultBadParameter);
    EXPECT_EQ(n, m);
  }
}
