#include "framework/imaging/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "framework/core/float_math.h"
#include "framework/core/float_test_support.h"

namespace {

::testing::AssertionResult SameRects(const Rect* got, int32_t n, std::initializer_list<Rect> want) {
  if (static_cast<size_t>(n) != want.size()) return ::testing::AssertionFailure() << "count " << n;
  int32_t i = 0;
  for (const Rect& w : want) {
    const Rect& g = got[i];
    if (!(g == w)) {
      return ::testing::AssertionFailure() << "piece " << i << " is (" << g.left << "," << g.top << "," << g.right
                                           << "," << g.bottom << ")";
    }
    ++i;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SubtractRect, PiecesComeTopBottomLeftRight) {
  const Rect a{0, 0, 10, 10};
  Rect out[4];
  // Touching along an edge is no overlap.
  EXPECT_TRUE(SameRects(out, SubtractRect(a, {10, 0, 20, 10}, out), {a}));
  EXPECT_TRUE(SameRects(out, SubtractRect(a, {0, 10, 10, 20}, out), {a}));
  EXPECT_TRUE(SameRects(out, SubtractRect(a, {30, 30, 40, 40}, out), {a}));
  // Covered entirely, also by exactly itself.
  EXPECT_EQ(SubtractRect(a, {-5, -5, 15, 15}, out), 0);
  EXPECT_EQ(SubtractRect(a, a, out), 0);
  // A hole in the middle.
  EXPECT_TRUE(SameRects(out, SubtractRect(a, {3, 4, 6, 7}, out),
                        {{0, 0, 10, 4}, {0, 7, 10, 10}, {0, 4, 3, 7}, {6, 4, 10, 7}}));
  // Overlapping a corner: the bottom strip, then the right piece of the band.
  EXPECT_TRUE(SameRects(out, SubtractRect({5, 5, 15, 15}, a, out), {{5, 10, 15, 15}, {10, 5, 15, 10}}));
  // Cutting across: only the strips beside it are left.
  EXPECT_TRUE(SameRects(out, SubtractRect(a, {-1, 3, 11, 5}, out), {{0, 0, 10, 3}, {0, 5, 10, 10}}));
  EXPECT_TRUE(SameRects(out, SubtractRect(a, {4, -1, 6, 11}, out), {{0, 0, 4, 10}, {6, 0, 10, 10}}));
}

TEST(FitRectInRect, KeepsWhatFitsAndScalesDownTheRest) {
  struct Case {
    Rect rect;
    Rect frame;
    Rect want;
  };
  const Case cases[] = {
      {{0, 0, 100, 50}, {0, 0, 50, 50}, {0, 12, 50, 37}},     // too wide: the width limits
      {{0, 0, 50, 100}, {0, 0, 50, 50}, {12, 0, 37, 50}},     // too tall: the height limits
      {{7, 9, 17, 29}, {0, 0, 100, 100}, {45, 40, 55, 60}},   // fits: centred, never enlarged
      {{0, 0, 11, 10}, {10, 20, 20, 30}, {10, 20, 20, 29}},   // offset frame
      {{0, 0, 5, 5}, {0, 0, 5, 5}, {0, 0, 5, 5}},
      {{0, 0, 0, 20}, {0, 0, 10, 10}, {5, 0, 5, 10}},         // no width
      {{0, 0, 20, 0}, {0, 0, 10, 10}, {0, 5, 10, 5}},         // no height
      {{0, 0, 32000, 50}, {0, 0, 50, 50}, {0, 24, 50, 25}},   // a side scaled below 1 keeps 1
      {{0, 0, 50, 32000}, {0, 0, 50, 50}, {24, 0, 25, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.right << "x" << c.rect.bottom);
    Rect out{-1, -1, -1, -1};
    EXPECT_EQ(FitRectInRect(&out, c.rect, c.frame), &out);
    EXPECT_EQ(out, c.want);
  }
}

TEST(SinCosTable, HoldsOneTurnInSteps) {
  EXPECT_EQ(SinCosTable[0].sine, 0.0f);
  EXPECT_EQ(SinCosTable[0].cosine, 1.0f);
  for (int32_t i : {1, 1000, 2000, 4321, 7999, 8000}) {
    const float angle = static_cast<float>(i) * 6.2831855f / 7999.0f;
    EXPECT_EQ(SinCosTable[i].sine, static_cast<float>(std::sin(static_cast<double>(angle)))) << i;
    EXPECT_EQ(SinCosTable[i].cosine, static_cast<float>(std::cos(static_cast<double>(angle)))) << i;
  }
  // Building again changes nothing.
  const SinCosPair before = SinCosTable[1234];
  BuildSinCosTable();
  EXPECT_EQ(SinCosTable[1234].sine, before.sine);
  EXPECT_EQ(SinCosTable[1234].cosine, before.cosine);
}

namespace {

// The lookup as documented, the angle always brought into the turn by the
// library's remainder: the plain form the table's reader is held to.
SinCosPair SinCosByRemainder(float angle) {
  float a = FmodF(angle, 6.2831855f);
  for (int k = 0; k < 2 && a < 0.0f; ++k) a += 6.2831855f;
  float position = a * 63992.0f / 50.265484f;
  if (!(position >= 0.0f)) position = 0.0f;
  const int32_t i = position < 7999.0f ? static_cast<int32_t>(position) : 7999;
  const float f = std::min(position - static_cast<float>(i), 1.0f);
  const SinCosPair& p = SinCosTable[i];
  const SinCosPair& q = SinCosTable[i + 1];
  return {p.sine + (q.sine - p.sine) * f, p.cosine + (q.cosine - p.cosine) * f};
}

}  // namespace

TEST(SinCosAt, ReadsAsTheRemainderFormBitForBit) {
  std::vector<float> angles = {0.0f, -0.0f, 6.2831855f, -6.2831855f, 3.1415927f, -3.1415927f, 1e-30f, -1e-30f,
                               12.566371f, -12.566371f, 1000.0f, -1000.0f, 1e9f, std::nanf(""),
                               std::numeric_limits<float>::infinity()};
  // Every float near the ends of the turn either way and near 0, and a sweep
  // across three turns.
  for (const float edge : {6.2831855f, -6.2831855f, 0.0f}) float_test::AddFloatsAround(&angles, edge, 2000);
  for (int32_t k = -300000; k <= 300000; ++k) angles.push_back(static_cast<float>(k) * 6.2831855e-5f);
  for (const float angle : angles) {
    const SinCosPair fast = SinCosAt(angle);
    const SinCosPair plain = SinCosByRemainder(angle);
    ASSERT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0) << angle;
  }
}

TEST(RotateRectCorners, FollowsTheTableCloselyForAnyAngle) {
  const Rect rect{0, 0, 40, 20};
  const Vec2 centre{10.0f, 5.0f};
  for (float angle : {0.0f, 0.3f, 1.5707964f, 3.0f, 6.2831855f, -0.2f, -7.0f, 20.0f, -1e-7f}) {
    SCOPED_TRACE(angle);
    Vec2 out[4];
    RotateRectCorners(rect, angle, centre, out);
    const double s = std::sin(static_cast<double>(angle));
    const double c = std::cos(static_cast<double>(angle));
    const double corners[4][2] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    for (int k = 0; k < 4; ++k) {
      const double x = corners[k][0] - 10.0;
      const double y = corners[k][1] - 5.0;
      EXPECT_NEAR(out[k].x, 10.0 + x * c - y * s, 2e-3) << k;
      EXPECT_NEAR(out[k].y, 5.0 + x * s + y * c, 2e-3) << k;
    }
  }
}

TEST(RotatedRectBounds, TurnedBoxes) {
  // A quarter turn about the own centre swaps the sides.
  EXPECT_EQ(RotatedRectBounds({0, 0, 4, 2}, 1.5707964f), (Rect{1, -1, 3, 3}));
  // Odd sums: the integer centre is an arithmetic shift, so it floors.
  EXPECT_EQ(RotatedRectBounds({-3, 0, 0, 2}, 1.5707964f), (Rect{-3, 0, -1, 3}));
  EXPECT_EQ(RotatedRectBoundsAbout({0, 0, 4, 2}, 3.1415927f, {0, 0}), (Rect{-4, -2, 0, 0}));
  // A full turn reads entries 0 and 1, a tiny negative angle the last ones;
  // both leave the rectangle where it was.
  EXPECT_EQ(RotatedRectBounds({10, 20, 50, 30}, 6.2831855f), (Rect{10, 20, 50, 30}));
  EXPECT_EQ(RotatedRectBounds({10, 20, 50, 30}, -1e-6f), (Rect{10, 20, 50, 30}));

  const RRect f = RotatedRectBoundsF({0.0f, 0.0f, 4.0f, 2.0f}, 1.5707964f);
  EXPECT_NEAR(f.left, 1.0f, 1e-3f);
  EXPECT_NEAR(f.top, -1.0f, 1e-3f);
  EXPECT_NEAR(f.right, 3.0f, 1e-3f);
  EXPECT_NEAR(f.bottom, 3.0f, 1e-3f);
  // Half a right angle about a corner: the diagonal's reach.
  const RRect g = RotatedRectBoundsAboutF({0.0f, 0.0f, 2.0f, 2.0f}, 0.7853982f, {0.0f, 0.0f});
  EXPECT_NEAR(g.left, -1.41421f, 1e-3f);
  EXPECT_NEAR(g.top, 0.0f, 1e-3f);
  EXPECT_NEAR(g.right, 1.41421f, 1e-3f);
  EXPECT_NEAR(g.bottom, 2.82843f, 1e-3f);
}

TEST(CreateUuid, VersionFourDistinctIds) {
  uint8_t a[16];
  uint8_t b[16];
  ASSERT_EQ(CreateUuid(a), kResultSuccess);
  ASSERT_EQ(CreateUuid(b), kResultSuccess);
  EXPECT_NE(std::memcmp(a, b, 16), 0);
  EXPECT_EQ(a[7] >> 4, 4);
  EXPECT_EQ(a[8] >> 6, 2);
}

TEST(PointInTriangle, InsideOutsideAndOnAnEdge) {
  const Vec2 a{0, 0};
  const Vec2 b{10, 0};
  const Vec2 c{0, 10};
  EXPECT_EQ(PointInTriangle({2, 2}, a, b, c), 1);
  EXPECT_EQ(PointInTriangle({2, 2}, a, c, b), 1);
  EXPECT_EQ(PointInTriangle({8, 8}, a, b, c), 0);
  EXPECT_EQ(PointInTriangle({-1, 2}, a, c, b), 0);
  // On an edge the zero test counts as not negative: inside for one winding only.
  EXPECT_EQ(PointInTriangle({5, 0}, a, b, c), 1);
  EXPECT_EQ(PointInTriangle({5, 0}, a, c, b), 0);
  EXPECT_FLOAT_EQ(Cross2D({3, 1}, {1, 1}, {1, 4}), 6.0f);
}

TEST(Distances, ToLinesAndSegments) {
  const Vec2 s{0, 0};
  const Vec2 e{10, 0};
  EXPECT_FLOAT_EQ(DistanceToSegmentSquared(s, e, {5, 3}), 9.0f);
  EXPECT_FLOAT_EQ(DistanceToSegmentSquared(s, e, {-3, 4}), 25.0f);  // past the start
  EXPECT_FLOAT_EQ(DistanceToSegmentSquared(s, e, {14, 3}), 25.0f);  // past the end
  EXPECT_FLOAT_EQ(DistanceToSegmentSquared(s, s, {3, 4}), 25.0f);   // no length
  EXPECT_FLOAT_EQ(DistanceToLineSquared(s, e, {-3, 4}), 16.0f);
  EXPECT_FLOAT_EQ(DistanceToLine(s, e, {-3, -4}), 4.0f);
  EXPECT_FLOAT_EQ(DistanceToLine({0, 0}, {3, 4}, {4, -3}), 5.0f);
  EXPECT_FLOAT_EQ(DistanceToLine(s, s, {3, 4}), 5.0f);
  EXPECT_FLOAT_EQ(DistanceToLineSquared(s, s, {3, 4}), 25.0f);
}

TEST(Intersections, LinesSegmentsAndProjections) {
  Vec2 out;
  EXPECT_EQ(*IntersectLines(&out, {0, 0}, {10, 10}, {0, 10}, {10, 0}), (Vec2{5, 5}));
  EXPECT_EQ(*IntersectLines(&out, {0, 0}, {1, 1}, {0, 10}, {10, 0}), (Vec2{5, 5}));  // beyond the ends
  EXPECT_EQ(*IntersectLines(&out, {0, 0}, {10, 10}, {0, 1}, {10, 11}), (Vec2{kNoIntersection, kNoIntersection}));

  EXPECT_EQ(*IntersectSegments(&out, {0, 0}, {10, 10}, {0, 10}, {10, 0}), (Vec2{5, 5}));
  EXPECT_EQ(*IntersectSegments(&out, {10, 10}, {0, 0}, {10, 0}, {0, 10}), (Vec2{5, 5}));
  EXPECT_EQ(*IntersectSegments(&out, {0, 0}, {5, 5}, {5, 5}, {10, 0}), (Vec2{5, 5}));  // ends meet
  EXPECT_EQ(*IntersectSegments(&out, {0, 0}, {1, 1}, {0, 10}, {10, 0}), (Vec2{kNoIntersection, kNoIntersection}));
  EXPECT_EQ(*IntersectSegments(&out, {0, 0}, {4, 6}, {5, 0}, {7, 10}), (Vec2{kNoIntersection, kNoIntersection}));
  EXPECT_EQ(*IntersectSegments(&out, {0, 0}, {10, 0}, {0, 0}, {10, 0}), (Vec2{kNoIntersection, kNoIntersection}));

  EXPECT_EQ(*ProjectPointOntoLine(&out, {0, 0}, {10, 0}, 3, 4), (Vec2{3, 0}));
  EXPECT_EQ(*ProjectPointOntoLine(&out, {0, 0}, {4, 4}, 0, 4), (Vec2{2, 2}));
  EXPECT_EQ(*ProjectPointOntoLine(&out, {1, 2}, {1, 2}, 7, 7), (Vec2{1, 2}));

  const Vec2 a{0, 0};
  const Vec2 b{10, 20};
  EXPECT_FLOAT_EQ(EdgeCrossingX(a, b, 10), 5.0f);
  EXPECT_FLOAT_EQ(EdgeCrossingX(a, b, 0), 0.0f);   // either end's height is on the edge
  EXPECT_FLOAT_EQ(EdgeCrossingX(b, a, 20), 10.0f);
  EXPECT_EQ(EdgeCrossingX(a, b, 21), kNoIntersection);
  EXPECT_EQ(EdgeCrossingX(a, b, -1), kNoIntersection);
  EXPECT_EQ(EdgeCrossingX({0, 5}, {10, 5}, 5), kNoIntersection);
  EXPECT_FLOAT_EQ(LineXAtY(a, b, 40), 20.0f);
  EXPECT_EQ(LineXAtY({0, 5}, {10, 5}, 5), kNoIntersection);
}

namespace {

struct Ordering {
  int calls = 0;
  bool descending = false;
};

// Orders by the first 32-bit word of an element.
int32_t CompareByKey(const void* element, const void* pivot, void* context1, void* context2) {
  auto* ordering = static_cast<Ordering*>(context1);
  EXPECT_EQ(context2, reinterpret_cast<void*>(0x1234));
  ++ordering->calls;
  int32_t e;
  int32_t p;
  std::memcpy(&e, element, 4);
  std::memcpy(&p, pivot, 4);
  const int32_t diff = (e > p) - (e < p);
  return ordering->descending ? -diff : diff;
}

// Elements of any byte size: a 32-bit key, then bytes that belong to it.
void CheckSortOfSize(int32_t size) {
  SCOPED_TRACE(size);
  const size_t n = static_cast<size_t>(size);
  std::mt19937 random(static_cast<uint32_t>(size));
  auto key_at = [&](const std::vector<uint8_t>& v, size_t i) {
    int32_t key;
    std::memcpy(&key, v.data() + i * n, 4);
    return key;
  };
  for (int32_t count : {0, 1, 2, 3, 17, 500}) {
    std::vector<uint8_t> v(static_cast<size_t>(count) * n + 1);  // never empty, so data() is usable
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      const int32_t key = static_cast<int32_t>(random() % 50) - 25;  // many duplicates
      std::memcpy(v.data() + i * n, &key, 4);
      for (size_t b = 4; b < n; ++b) v[i * n + b] = static_cast<uint8_t>(key * 3 + static_cast<int32_t>(b));
    }
    for (bool descending : {false, true}) {
      Ordering ordering;
      ordering.descending = descending;
      SortElements(v.data(), count, size, CompareByKey, &ordering, reinterpret_cast<void*>(0x1234));
      for (size_t i = 1; i < static_cast<size_t>(count); ++i) {
        if (descending) {
          ASSERT_GE(key_at(v, i - 1), key_at(v, i));
        } else {
          ASSERT_LE(key_at(v, i - 1), key_at(v, i));
        }
      }
      // Whole elements moved: every tail still belongs to its key.
      for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        for (size_t b = 4; b < n; ++b) {
          ASSERT_EQ(v[i * n + b], static_cast<uint8_t>(key_at(v, i) * 3 + static_cast<int32_t>(b)));
        }
      }
    }
  }
}

}  // namespace

TEST(SortElements, SortsElementsOfAnySizeWithTheirContext) {
  std::vector<int32_t> v = {5, -1, 3, 3, 9, 0, -7, 3, 2};
  Ordering ordering;
  SortElements(v.data(), static_cast<int32_t>(v.size()), 4, CompareByKey, &ordering, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(v, (std::vector<int32_t>{-7, -1, 0, 2, 3, 3, 3, 5, 9}));
  EXPECT_GT(ordering.calls, 0);
  for (int32_t size : {4, 6, 8, 12, 13}) CheckSortOfSize(size);
}

TEST(SortPointers, SortsByWhatThePointersShow) {
  int32_t values[] = {40, 10, 30, 20};
  void* pointers[] = {&values[0], &values[1], &values[2], &values[3]};
  Ordering ordering;
  SortPointers(
      pointers, 4,
      [](const void* element, const void* pivot, void* context1, void* context2) {
        return CompareByKey(*static_cast<void* const*>(element), *static_cast<void* const*>(pivot), context1,
                            context2);
      },
      &ordering, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(pointers[0], &values[1]);
  EXPECT_EQ(pointers[1], &values[3]);
  EXPECT_EQ(pointers[2], &values[2]);
  EXPECT_EQ(pointers[3], &values[0]);
}

TEST(SortElements, SortedAndReversedInputsOfManyElements) {
  // Middle pivots keep both orders quick; this is about not running out of
  // stack or time on the inputs lists usually arrive in.
  std::vector<int32_t> v(20000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int32_t>(v.size() - i);
  Ordering ordering;
  SortElements(v.data(), static_cast<int32_t>(v.size()), 4, CompareByKey, &ordering, reinterpret_cast<void*>(0x1234));
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  SortElements(v.data(), static_cast<int32_t>(v.size()), 4, CompareByKey, &ordering, reinterpret_cast<void*>(0x1234));
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(ClipLineToRect, KeepsWhatIsInsideTheWindow) {
  struct Case {
    float x0, y0, x1, y1;
    Rect rect;
    ResultCode result;
    float cx0, cy0, cx1, cy1;
  };
  const Rect r{0, 0, 10, 10};  // window 0..9 both ways
  const Case cases[] = {
      {1, 1, 8, 8, r, 0, 1, 1, 8, 8},              // inside: untouched
      {9, 0, 9, 9, r, 0, 9, 0, 9, 9},              // on the last column
      {10, 0, 10, 9, r, 2, 0, 0, 0, 0},            // on the right edge: outside
      {0, 9, 9, 9, r, 0, 0, 9, 9, 9},              // on the last row
      {0, 10, 9, 10, r, 2, 0, 0, 0, 0},
      {-5, 5, 5, 5, r, 0, 0, 5, 5, 5},             // across the left edge
      {5, 5, 15, 15, r, 0, 5, 5, 9, 9},            // out through the bottom-right corner
      {-5, -5, 15, 15, r, 0, 0, 0, 9, 9},          // right through
      {15, 15, -5, -5, r, 0, 9, 9, 0, 0},          // the same, the other way
      {5, -10, 5, 20, r, 0, 5, 0, 5, 9},           // vertical, both ends outside
      {-5, -1, -1, -5, r, 2, 0, 0, 0, 0},          // both beyond the top-left
      {-3, 1, 1, -3, r, 2, 0, 0, 0, 0},            // past the corner without a shared side
      {0, 4, 10, 4, {2, 3, 6, 7}, 0, 2, 4, 5, 4},  // a window away from the origin
      {-20, 2, 40, 2, {-1, -1, 33, 6}, 0, -1, 2, 32, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
    float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    ASSERT_EQ(ClipLineToRect(&x0, &y0, &x1, &y1, c.rect), c.result);
    if (c.result != 0) continue;
    EXPECT_FLOAT_EQ(x0, c.cx0);
    EXPECT_FLOAT_EQ(y0, c.cy0);
    EXPECT_FLOAT_EQ(x1, c.cx1);
    EXPECT_FLOAT_EQ(y1, c.cy1);
  }
}

TEST(ClipLineToRect, RejectsWhatCannotBeComputedWith) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const Rect r{0, 0, 10, 10};
  const float bad[][4] = {{nan, 0, 5, 5}, {0, 0, 5, nan}, {-inf, 5, inf, 5}, {-inf, -inf, inf, inf}};
  for (const auto& b : bad) {
    float x0 = b[0], y0 = b[1], x1 = b[2], y1 = b[3];
    EXPECT_EQ(ClipLineToRect(&x0, &y0, &x1, &y1, r), kResultHandled);
  }
  // Far away but finite still clips.
  float x0 = -1e30f, y0 = 5, x1 = 1e30f, y1 = 5;
  EXPECT_EQ(ClipLineToRect(&x0, &y0, &x1, &y1, r), kResultSuccess);
  EXPECT_FLOAT_EQ(x0, 0.0f);
  EXPECT_FLOAT_EQ(x1, 9.0f);
}
