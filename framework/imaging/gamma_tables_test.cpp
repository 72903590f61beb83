#include "framework/imaging/gamma_tables.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GammaTables, KnownEntries) {
  const struct {
    int index, expected;
  } toLinear[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {16, 37}, {128, 1269}, {255, 4095}};
  for (const auto& c : toLinear) EXPECT_EQ(Gamma8To12[c.index], c.expected) << c.index;

  const struct {
    int index, expected;
  } toChannel[] = {{0, 0}, {1, 2}, {2, 3}, {2048, 170}, {4094, 255}, {4095, 255}};
  for (const auto& c : toChannel) EXPECT_EQ(Gamma12To8[c.index], c.expected) << c.index;
}

// The written-out entries against the formulas, evaluated in double precision
// and rounded to nearest, ties to even.
TEST(GammaTables, EveryEntryFollowsItsFormula) {
  for (int i = 0; i < 256; ++i) {
    const double expected = std::nearbyint(4095.0 * std::pow(i / 255.0, 1.7));
    ASSERT_EQ(Gamma8To12[i], expected) << i;
  }
  for (int j = 0; j < 4096; ++j) {
    const double expected = std::nearbyint(255.0 * std::pow(j / 4095.0, 0.5882352941176471));
    ASSERT_EQ(Gamma12To8[j], expected) << j;
  }
}

TEST(GammaTables, EightBitsSurviveTheRoundTripExceptOne) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(Gamma12To8[Gamma8To12[i]], i == 1 ? 0 : i) << i;
  }
}

TEST(GammaTables, HalvesAreOneRecord) {
  // Code handed the record's address finds the byte half right after the
  // 16-bit half, under the same names the rest of the program uses.
  const auto* base = reinterpret_cast<const unsigned char*>(&ProgramGammaTable);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(Gamma8To12), base);
  EXPECT_EQ(Gamma12To8, base + 512);
}
