/*
 * Holds the geometry helpers to worked values and sweeps RoundToEven against std::nearbyint. The
 * random generator and the exclusive lock holder are tested here as well. Each test builds its own
 * state, so their order does not matter.
 */
#include "framework/core/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "framework/core/random_gen.h"
#include "framework/core/srw_lock_holder.h"

TEST(Geometry, RectHelpers) {
  Rect r{10, 20, 30, 60};
  EXPECT_EQ(GetRectSize(r), (Point{20, 40}));
  EXPECT_EQ(GetRectTopRight(r), (Point{30, 20}));
  EXPECT_EQ(GetRectBottomRight(r), (Point{30, 60}));
  EXPECT_EQ(GetRectBottomLeft(r), (Point{10, 60}));
  EXPECT_EQ(SubtractPoint(Point{5, -2}, Point{7, 3}), (Point{-2, -5}));
  // The halved sums round towards minus infinity.
  for (const auto& [rect, centre] : {std::pair<Rect, Point>{{0, 0, 5, 5}, {2, 2}}, {{-5, -5, 0, 0}, {-3, -3}},
                                     {{10, 20, 30, 60}, {20, 40}}, {{-4, -7, 1, -2}, {-2, -5}}}) {
    EXPECT_EQ(GetRectCentre(rect), centre) << rect.left << "," << rect.top;
  }
  // Outside the limit: the result is inverted, which callers read as empty.
  Rect clipped = ClipRectToRect(Rect{100, 100, 120, 120}, Rect{0, 0, 50, 50});
  // Only left and top are raised and right and bottom lowered: the result is {100, 100, 50, 50}.
  EXPECT_LT(clipped.right, clipped.left);
  EXPECT_TRUE(clipped.IsEmpty());
}

TEST(Geometry, ScalingRoundsHalvesToEven) {
  // 0.5 goes to 0 and 1.5 to 2; both products are exact floats, so these are true ties.
  EXPECT_EQ(ScaleRect(Rect{1, 1, 3, 3}, 0.5f), (Rect{0, 0, 2, 2}));
  EXPECT_EQ(ScalePointByVec2(Point{5, 3}, Vec2{0.5f, 0.5f}), (Point{2, 2}));
  EXPECT_EQ(LerpVec2(Vec2{0, 10}, 0.25f, Vec2{4, 20}), (Vec2{1, 12.5f}));
}

TEST(Geometry, RoundToEvenAnswersAsTheLibrary) {
  // 0.49999999999999994 is the largest double below 0.5: adding 0.5 and truncating would give 1
  // instead of 0. The values near 2^31 sit at the edges of the range test in RoundToEven.
  std::vector<double> values = {0.0,          -0.0,          0.5,          1.5,          2.5,
                                -0.5,         -1.5,          -0.3,         0.49999999999999994,
                                2147483647.0, 2147483647.49, -2147483648.0, -2147483648.5, 1e-300};
  // The doubles on either side of every half and whole across the cells of a
  // large canvas, then values of every magnitude that fits.
  for (int32_t k = -40000; k <= 40000; ++k) {
    const double mark = k * 0.5;
    values.push_back(mark);
    values.push_back(std::nextafter(mark, -1e300));
    values.push_back(std::nextafter(mark, 1e300));
  }
  std::mt19937_64 draw(183);
  std::uniform_real_distribution<double> fraction(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 31);
  for (int32_t i = 0; i < 200000; ++i) values.push_back(std::ldexp(fraction(draw), exponent(draw)));
  for (const double v : values) {
    const double nearest = std::nearbyint(v);
    // A fraction close to 1 scaled by 2^31 can round to 2147483648, and casting that to int32_t is
    // undefined.
    if (!(nearest >= -2147483648.0 && nearest <= 2147483647.0)) continue;  // no 32-bit answer
    ASSERT_EQ(RoundToEven(v), static_cast<int32_t>(nearest)) << v;
  }
}

TEST(RandomGen, FirstStepFromZero) {
  RandomGen gen;
  gen.Seed(0, 0);
  // The output is the low half of z xor w: 0x43FD ^ 0x79B9 = 0x3A44.
  EXPECT_EQ(gen.Next16(), (214013u ^ 0x9E3779B9u) & 0xFFFFu);
  EXPECT_EQ(gen.z, 214013u);
  EXPECT_EQ(gen.w, 0x9E3779B9u);
}

TEST(RandomGen, FloatsStayInTheUnitRange) {
  RandomGen gen;
  gen.Seed(12345, 67890);
  for (int i = 0; i < 10000; ++i) {
    float f = gen.NextFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
}

TEST(SRWLockHolder, ReleasesOnlyWhenHeld) {
  plat::SrwLock lock;
  SRWLockHolder holder;
  holder.Release();  // not held: nothing happens
  holder.Acquire(&lock);
  EXPECT_FALSE(lock.TryAcquireExclusive());
  holder.Release();
  holder.Release();
  // A successful try takes the lock, so it is given back by hand below.
  EXPECT_TRUE(lock.TryAcquireExclusive());
  lock.ReleaseExclusive();
}
