/*
 * Checks that InitSurfaceSettings puts changed settings back to their defaults, and pins two
 * points of the scale curve: setting 1.0 gives factor 4, setting 0.5 gives 1.
 */
#include "app/layers/surface_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SurfaceSettings, InitAndScaleFactor) {
  SurfaceSettings settings;
  settings.scale = 1.0f;
  settings.offsetX = 7.0f;
  settings.offsetY = -3.0f;
  settings.opacity = 0.25f;
  EXPECT_FLOAT_EQ(SurfaceScaleFactor(settings), 4.0f);

  InitSurfaceSettings(&settings);
  EXPECT_EQ(settings.image, nullptr);
  EXPECT_EQ(settings.scale, 0.5f);
  EXPECT_EQ(settings.offsetX, 0.0f);
  EXPECT_EQ(settings.offsetY, 0.0f);
  EXPECT_EQ(settings.opacity, 1.0f);
  EXPECT_FLOAT_EQ(SurfaceScaleFactor(settings), 1.0f);
}

}  // namespace
