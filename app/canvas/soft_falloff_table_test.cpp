/*
 * Checks the falloff table's exact ends, one value between them and its strict fall.
 */
#include "app/canvas/soft_falloff_table.h"

#include <gtest/gtest.h>

TEST(SoftFalloffTable, FallsFromOneToExactlyZero) {
  EXPECT_EQ(1.0f, SoftFalloffTable[0]);
  // Radius 50: exp(-1.75 x 1.75 / 2) = 0.2163 before rescaling.
  EXPECT_NEAR(0.2145f, SoftFalloffTable[2500], 1e-4f);
  EXPECT_EQ(0.0f, SoftFalloffTable[kSoftFalloffEntries - 1]);
  for (int32_t i = 1; i < kSoftFalloffEntries; ++i) ASSERT_LT(SoftFalloffTable[i], SoftFalloffTable[i - 1]) << i;
}
