#include "framework/imaging/seeded_noise.h"

#include <gtest/gtest.h>

#include "framework/imaging/value_noise.h"
#include "platform/clock.h"

namespace {

class SeedRandomGeneratorTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::ManualClock::Reset(); }
};

TEST_F(SeedRandomGeneratorTest, WordsFollowFromTheCalendarSecond) {
  struct Case {
    int64_t seconds;
    uint32_t z;
    uint32_t w;
  };
  // At t = 0 the second word is (214013 ^ 0x9E3779B9) & 0xFFFF.
  const Case cases[] = {{0, 49413, 14916}, {1700000000, 35075, 64489}, {1700000001, 15893, 27392}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    plat::ManualClock::SetCalendarSeconds(c.seconds);
    RandomGen generator;
    generator.Seed(0xDEADBEEFu, 0xCAFEF00Du);
    SeedRandomGenerator(generator);
    EXPECT_EQ(generator.z, c.z);
    EXPECT_EQ(generator.w, c.w);
  }
}

RandomGen WithSeed(uint32_t z) {
  RandomGen generator;
  generator.Seed(z, 0);
  return generator;
}

// ValueNoise2D hashes the same lattice; at whole cells its smooth blend has
// weight 0, so it gives the lattice value the linear noise must agree with.
uint32_t Lattice(uint32_t seed, int32_t i, int32_t j) { return ValueNoise2D(seed, i << 16, j << 16); }

TEST(ValueNoiseTest, WholeCellsGiveTheLatticeValue) {
  for (uint32_t seed : {0u, 1u, 49413u}) {
    const RandomGen generator = WithSeed(seed);
    for (int32_t i = 0; i < 6; ++i) {
      for (int32_t j = 0; j < 6; ++j) {
        EXPECT_EQ(generator.ValueNoise(i << 16, j << 16), Lattice(seed, i, j)) << seed << " " << i << " " << j;
      }
    }
  }
}

TEST(ValueNoiseTest, SmallestFractionRoundsTowardMinusInfinity) {
  const RandomGen generator = WithSeed(7);
  int rising = 0;
  int falling = 0;
  for (int32_t j = 0; j < 40; ++j) {
    const uint32_t here = Lattice(7, 3, j);
    const uint32_t below = Lattice(7, 3, j + 1);
    const uint32_t expected = below < here ? here - 1 : here;
    EXPECT_EQ(generator.ValueNoise(3 << 16, (j << 16) + 1), expected) << j;
    (below < here ? falling : rising)++;
  }
  // The sample must have shown both directions.
  EXPECT_GT(falling, 0);
  EXPECT_GT(rising, 0);
}

TEST(ValueNoiseTest, BlendIsLinearBetweenCells) {
  const RandomGen generator = WithSeed(11);
  const int64_t a = Lattice(11, 5, 9);
  const int64_t b = Lattice(11, 6, 9);
  // Halfway along x on a cell row: the two values' mean, rounded down.
  const int64_t mean = a + ((b - a) * 0x8000 >> 16);
  EXPECT_EQ(generator.ValueNoise((5 << 16) + 0x8000, 9 << 16), mean);
}

TEST(FractalNoiseTest, OctavesOnWholeCellsAgreeWithTheSmoothForm) {
  // Coordinates that stay whole cells after every octave shift: both sums
  // then add the same lattice values.
  for (uint32_t seed : {0u, 3u, 12345u}) {
    const RandomGen generator = WithSeed(seed);
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t x = k << 20;
      const int32_t y = (k + 1) << 20;
      uint32_t sum = 0;
      for (int s = 0; s < 5; ++s) sum += Lattice(seed, x >> (16 + s), y >> (16 + s)) << s;
      EXPECT_EQ(generator.FractalNoise(x, y), (sum * 17) >> 9);
      EXPECT_EQ(FractalValueNoise2D(generator, x, y), (sum * 17) >> 9);
    }
  }
}

TEST(FractalNoiseTest, StaysWithinItsRange) {
  const RandomGen generator = WithSeed(99);
  for (int32_t y = -400000; y < 400000; y += 37111) {
    for (int32_t x = -400000; x < 400000; x += 29333) {
      EXPECT_LE(generator.FractalNoise(x, y), 67455u);
      EXPECT_LE(FractalValueNoise2D(generator, x, y), 67455u);
      EXPECT_LE(NoiseCurve(generator, x, y), 65280u);
    }
  }
}

TEST(NoiseCurveTest, TopIndexBlendsTheLastTwoEntries) {
  // At the origin every octave reads cell (0, 0), so the sum is 31 times its
  // lattice value; find a seed whose value puts the sum in the last interval.
  uint32_t seed = 0;
  while (31 * Lattice(seed, 0, 0) / 2 < (15u << 16)) ++seed;
  const uint32_t u = 31 * Lattice(seed, 0, 0) / 2;
  ASSERT_EQ(u >> 16, 15u);
  const uint32_t f = u & 0xFFFF;
  const uint32_t s = ((((f * f) >> 16) * (0x18000 - f)) * 2) >> 16;
  EXPECT_EQ(NoiseCurve(WithSeed(seed), 0, 0), (245 * (0x10000 - s) + 255 * s) >> 8);
}

}  // namespace
