/*
 * Checks the transform record's helpers against fixed values: the curve from slider setting to
 * scale factor, the record's reset and release, and the test that decides whether a second
 * perspective applies. Each case builds its own data and shares no state.
 */
#include "app/cells/transform_records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The expected factors fit 0.5 + 2t² up to 0.5 and 4t² from there: 0.25 gives 0.5 + 0.125 = 0.625.
TEST(QuadraticScaleCurve, TurnsSettingsIntoFactors) {
  const struct {
    float t;
    float factor;
  } cases[] = {{0.0f, 0.5f}, {0.25f, 0.625f}, {0.5f, 1.0f}, {0.70710678f, 2.0f}, {1.0f, 4.0f}};
  for (const auto& c : cases) EXPECT_NEAR(QuadraticScaleCurve(c.t), c.factor, 1e-5f) << c.t;
  // Both branches meet at 0.5, so the factor never jumps there.
  EXPECT_NEAR(QuadraticScaleCurve(0.4999f), QuadraticScaleCurve(0.5f), 1e-3f);
}

TEST(TransformRecord, InitResetsEveryField) {
  TransformRecord record;
  std::memset(static_cast<void*>(&record), 0x7F, sizeof(record));  // every field off its initial value
  InitTransformRecord(&record);
  // Exact equality matters: RenderTransformed takes its plain shift path only when rotation is
  // exactly 0 and both scales exactly 1.
  EXPECT_EQ(record.rotation, 0.0f);
  EXPECT_EQ(record.scaleX, 1.0f);
  EXPECT_EQ(record.scaleY, 1.0f);
  EXPECT_EQ(record.offsetX, 0.0f);
  EXPECT_EQ(record.offsetY, 0.0f);
  EXPECT_EQ(record.mirrorHorizontal, 0);
  EXPECT_EQ(record.mirrorVertical, 0);
  EXPECT_EQ(record.mode, kTransformModeAffine);
  EXPECT_EQ(record.rasterise, 0);
  EXPECT_EQ(record.sourceRect, RRect{});
  EXPECT_EQ(record.secondRect, RRect{});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(record.corners[i], Vec2{}) << i;
    EXPECT_EQ(record.secondCorners[i], Vec2{}) << i;
  }

  // Freeing must leave the corners readable and unchanged.
  record.corners[2] = {3.0f, 4.0f};
  FreeTransformRecord(&record);
  // The extra parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(record.corners[2], (Vec2{3.0f, 4.0f}));
}

TEST(TransformRecord, SecondPerspectiveNeedsANonEmptyRectangle) {
  const struct {
    RRect rect;
    bool used;
  } cases[] = {
      {{0.0f, 0.0f, 10.0f, 5.0f}, true},
      {{2.0f, 0.0f, 2.0f, 5.0f}, false},   // left equal to right
      {{0.0f, 3.0f, 10.0f, 3.0f}, false},  // top equal to bottom
      {{10.0f, 0.0f, 0.0f, 5.0f}, false},  // reversed
      {{}, false},                         // as initialised
  };
  for (const auto& c : cases) {
    TransformRecord record;
    record.secondRect = c.rect;
    EXPECT_EQ(UsesSecondPerspective(record), c.used) << c.rect.left << "," << c.rect.top;
  }
}

}  // namespace
