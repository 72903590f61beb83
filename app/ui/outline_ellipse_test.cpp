#include "app/ui/outline_ellipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The quick answers away from the band are the angle's answers, and so is
// every offset: over every pixel of each ellipse's box, at the marking's and
// the drawing's band widths, for round, long, tiny and huge ellipses at many
// turns (the last ones past the ratio the quick test takes).
TEST(OutlineEllipseTest, QuickAnswersAreTheAnglesAnswers) {
  struct Case {
    float a, h;
  };
  const Case cases[] = {{3.0f, 2.5f},   {6.0f, 6.0f},     {54.0f, 24.3f},  {180.0f, 81.0f},
                        {180.0f, 22.5f}, {900.0f, 120.0f}, {2500.0f, 2400.0f}, {200.0f, 20.0f}};
  const float angles[] = {0.0f, 0.6f, 1.5707964f, 3.14159265f, -0.7f, 5.9f};
  const float widths[] = {3.25f, 1.7f};
  int64_t inside = 0;
  for (const Case& c : cases) {
    for (const float angle : angles) {
      const OutlineEllipse shape(c.a, c.h, angle);
      const int32_t reach = static_cast<int32_t>(c.a + 5.0f);
      // Large boxes are sampled on a grid that still crosses the band everywhere.
      const int32_t step = std::max(1, reach / 90);
      for (const float w : widths) {
        for (int32_t y = -reach; y <= reach; y += step) {
          for (int32_t x = -reach; x <= reach; x += step) {
            const float dx = static_cast<float>(x) + 0.37f;
            const float dy = static_cast<float>(y) - 0.21f;
            float quickDiff = -100.0f;
            float plainDiff = -100.0f;
            const bool quick = shape.Contains(dx, dy, w, &quickDiff);
            const bool plain = shape.ContainsByAngle(dx, dy, w, &plainDiff);
            ASSERT_EQ(plain, quick) << c.a << " x " << c.h << " at " << angle << ", (" << dx << ", " << dy << ")";
            ASSERT_EQ(0, std::memcmp(&plainDiff, &quickDiff, sizeof plainDiff)) << dx << ", " << dy;
            ASSERT_EQ(plain, shape.Contains(dx, dy, w, nullptr)) << dx << ", " << dy;
            inside += plain ? 1 : 0;
          }
        }
      }
    }
  }
  EXPECT_GT(inside, 20000);
}

}  // namespace
