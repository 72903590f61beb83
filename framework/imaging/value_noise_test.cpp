#include "framework/imaging/value_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr int32_t kCell = 65536;

}  // namespace

TEST(ValueNoise2D, KnownValues) {
  const struct {
    uint32_t seed;
    int32_t x, y;
    uint16_t expected;
  } cases[] = {
      // Whole cells: the lattice values.
      {0, 0, 0, 17236},
      {0x12345678, 0, 0, 48478},
      {0, 3 * kCell, -2 * kCell, 37057},
      {7, 0, 0, 48633},
      {7, 0, kCell, 19842},
      {7, kCell, 0, 33236},
      {7, kCell, kCell, 7445},
      // Halfway between those four: 34237 down the left edge, 20340 down the
      // right, then across, each step floored.
      {7, kCell / 2, kCell / 2, 27288},
      // Negative coordinates fall into the cells below zero.
      {7, -kCell / 2, kCell + kCell / 2, 31888},
      {7, -1, -1, 48631},
      // The extremes of the coordinate range.
      {0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 43430},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seed << ' ' << c.x << ' ' << c.y);
    EXPECT_EQ(ValueNoise2D(c.seed, c.x, c.y), c.expected);
  }
}

TEST(ValueNoise2D, StaysBetweenTheFourLatticeValues) {
  for (uint32_t seed : {0u, 7u, 0xDEADBEEFu}) {
    for (int32_t cx = -2; cx <= 2; ++cx) {
      for (int32_t cy = -2; cy <= 2; ++cy) {
        const int32_t x0 = cx * kCell, y0 = cy * kCell;
        const uint16_t corners[] = {ValueNoise2D(seed, x0, y0), ValueNoise2D(seed, x0 + kCell, y0),
                                    ValueNoise2D(seed, x0, y0 + kCell),
                                    ValueNoise2D(seed, x0 + kCell, y0 + kCell)};
        const uint16_t lo = *std::min_element(std::begin(corners), std::end(corners));
        const uint16_t hi = *std::max_element(std::begin(corners), std::end(corners));
        for (int32_t fx : {1, 0x2000, 0x8000, 0xE000, 0xFFFF}) {
          for (int32_t fy : {1, 0x4000, 0x8000, 0xFFFF}) {
            const uint16_t v = ValueNoise2D(seed, x0 + fx, y0 + fy);
            ASSERT_GE(v, lo) << seed << ' ' << x0 + fx << ' ' << y0 + fy;
            ASSERT_LE(v, hi) << seed << ' ' << x0 + fx << ' ' << y0 + fy;
          }
        }
      }
    }
  }
}

TEST(ValueNoise1D, KnownValues) {
  const struct {
    uint32_t seed;
    int32_t x;
    uint16_t expected;
  } cases[] = {
      {0, 0, 13619},
      {0, kCell, 40156},
      {0, kCell / 2, 26887},  // 13619 + floor(26537 / 2)
      {7, 0, 44933},          // not the 2-D lattice value of the same cell
      {7, kCell, 2177},
      {7, kCell / 2, 23555},  // a falling step floors away from the start
      {7, -kCell, 60943},
      {7, -kCell / 2, 52938},
      {7, std::numeric_limits<int32_t>::max(), 28890},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seed << ' ' << c.x);
    EXPECT_EQ(ValueNoise1D(c.seed, c.x), c.expected);
  }
}
