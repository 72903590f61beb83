#include "framework/ui/cross_fade_pixel.h"

#include <gtest/gtest.h>

namespace {

TEST(CrossFadePixel, Cases) {
  struct Case {
    CPixel from, to;
    uint32_t weight;
    CPixel expected;
  };
  const Case cases[] = {
      {0xFFFF0000u, 0x00000000u, 0, 0xFFFF0000u},
      {0xFFFF0000u, 0x000000FFu, 255, 0x000000FFu},
      // Toward a transparent pixel only the alpha fades, and back.
      {0xFFFF0000u, 0x0000FF00u, 128, 0x7EFF0000u},
      {0x0000FF00u, 0xFFFF0000u, 128, 0x80FF0000u},
      // Both opaque: the channels meet halfway.
      {0xFFFF0000u, 0xFF0000FFu, 128, 0xFF7F0080u},
      {0xFF102030u, 0xFF102030u, 77, 0xFF102030u},
      // A faint side weighs in by its alpha.
      {0xFFFFFFFFu, 0x02000000u, 128, 0x80FCFCFCu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CrossFadePixel(c.from, c.to, c.weight), c.expected)
        << std::hex << c.from << " " << c.to << " " << std::dec << c.weight;
  }
}

}  // namespace
