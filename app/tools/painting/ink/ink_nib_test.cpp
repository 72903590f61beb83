// The round nib's rim by a bound on its radius against the rim by the angle:
// the same rounded coverage in every cell of nibs of every size, width, angle
// and intensity.
#include "app/tools/painting/ink/ink_nib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "framework/core/geometry.h"

namespace {

TEST(InkNib, TheBoundedRimRoundsAsTheRimByTheAngleInEveryCell) {
  const float halves[] = {0.25f, 0.8f, 1.5f, 3.3f, 7.25f, 12.0f, 31.7f, 75.0f};
  const float widths[] = {1.0f, 0.93f, 0.5f, 0.1f, 0.02f};
  // The pen's angles run over (pi, 3 pi]; 0 and a negative angle besides.
  const float angles[] = {9.42477f, 3.1415927f, 4.1f, 5.4977875f, 7.0685835f, 0.0f, -1.3f};
  const float centres[][2] = {{0.0f, 0.0f}, {0.37f, 0.81f}};
  int64_t cells = 0;
  for (const float b : halves) {
    for (const float w : widths) {
      const float t = std::max(w * b, 1.0f);
      for (const float angle : angles) {
        for (const int32_t antialias : {0, 1}) {
          const float intensity = b < 1.0f ? b * 65535.0f : 65535.0f;
          const RoundNib nib = MakeRoundNib(b, t, angle, intensity, antialias);
          const auto reach = static_cast<int32_t>(std::ceil(b)) + 1;
          for (const auto& centre : centres) {
            for (int32_t y = -reach; y <= reach; ++y) {
              for (int32_t x = -reach; x <= reach; ++x) {
                const float dx = static_cast<float>(x) - centre[0];
                const float dy = static_cast<float>(y) - centre[1];
                const float d2 = dx * dx + dy * dy;
                if (d2 > b * b) continue;
                const int32_t plain = RoundToEven(RimCoverage(nib, dx, dy, d2));
                const int32_t bounded = RoundToEven(RimCoverageBounded(nib, dx, dy, d2));
                ++cells;
                if (plain != bounded) {
                  ADD_FAILURE() << "b " << b << " width " << w << " angle " << angle << " antialias " << antialias
                                << " cell " << dx << ", " << dy << ": " << bounded << " for " << plain;
                  return;
                }
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(cells, 100000);
}

}  // namespace
