#include "framework/imaging/triangle_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/imaging/image_depths.h"

namespace {

constexpr int kSize = 32;
const int kMaximum = 1;  // any non-null mode

CColourTriangle Triangle(float x0, float y0, uint32_t a0, float x1, float y1, uint32_t a1, float x2, float y2,
                         uint32_t a2) {
  CColourTriangle t;
  t.corners[0] = {x0, y0, a0 << 24 | 0x123456};  // the colour bytes play no part
  t.corners[1] = {x1, y1, a1 << 24};
  t.corners[2] = {x2, y2, a2 << 24 | 0xFFFFFF};
  return t;
}

CColourTriangle Moved(CColourTriangle t, float dx, float dy) {
  for (auto& c : t.corners) {
    c.x += dx;
    c.y += dy;
  }
  return t;
}

// The mask's bytes after filling the triangle over a mask of one value.
std::vector<uint8_t> Filled(const CColourTriangle& t, const void* mode, uint8_t background = 0,
                            int width = kSize, int height = kSize) {
  CImage8 image(width, height);
  CImNav8 nav(&image);
  EXPECT_EQ(nav.IsValid(), 1);
  nav.Fill(background);
  EXPECT_EQ(t.Fill(&nav, mode), kResultSuccess);
  std::vector<uint8_t> bytes;
  for (int y = 0; y < height; ++y) bytes.insert(bytes.end(), nav.GetRow(y), nav.GetRow(y) + width);
  return bytes;
}

uint8_t At(const std::vector<uint8_t>& mask, int x, int y, int width = kSize) { return mask[y * width + x]; }

}  // namespace

TEST(CColourTriangle, FillsASpanPerRowWithTheValueAcrossIt) {
  // Flat top: the long edge runs down column 0, the short one from (8, 0) to
  // (0, 8), and the value falls by 32 a column from 255.
  const CColourTriangle t = Triangle(0, 0, 255, 8, 0, 0, 0, 8, 255);
  const std::vector<uint8_t> mask = Filled(t, &kMaximum);
  const uint8_t row0[8] = {255, 223, 191, 159, 127, 95, 63, 31};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint8_t expected = (y < 8 && x < 8 - y) ? row0[x] : 0;
      EXPECT_EQ(At(mask, x, y), expected) << x << ", " << y;
    }
  }
}

TEST(CColourTriangle, UnionAddsCoverageAndMaximumKeepsTheLarger) {
  const CColourTriangle full = Triangle(2, 1, 255, 29, 6, 255, 9, 30, 255);
  const CColourTriangle half = Triangle(2, 1, 128, 29, 6, 128, 9, 30, 128);
  const CColourTriangle shaded = Triangle(2, 1, 255, 29, 6, 0, 9, 30, 60);

  const std::vector<uint8_t> inside = Filled(full, nullptr);
  const std::vector<uint8_t> over255 = Filled(full, nullptr, 255);
  const std::vector<uint8_t> halfOver100 = Filled(half, nullptr, 100);
  const std::vector<uint8_t> shadedMax = Filled(shaded, &kMaximum);
  const std::vector<uint8_t> shadedMaxOver100 = Filled(shaded, &kMaximum, 100);
  int covered = 0;
  for (size_t i = 0; i < inside.size(); ++i) {
    ASSERT_TRUE(inside[i] == 0 || inside[i] == 255) << i;  // 255 x 257 x 256 >> 16
    if (inside[i] == 0) continue;
    ++covered;
    EXPECT_EQ(over255[i], 255) << i;
    // 100 + ((129 x 155 + 127) >> 8), 129 being the weight of 128 out of 256.
    EXPECT_EQ(halfOver100[i], 178) << i;
    EXPECT_EQ(shadedMaxOver100[i], std::max<uint8_t>(shadedMax[i], 100)) << i;
  }
  EXPECT_GT(covered, 250);
  for (size_t i = 0; i < inside.size(); ++i) {
    if (inside[i] != 0) continue;
    EXPECT_EQ(halfOver100[i], 100) << i;
    EXPECT_EQ(shadedMaxOver100[i], 100) << i;
  }
}

TEST(CColourTriangle, ClippedTrianglesKeepTheirValues) {
  // Whole-pixel moves move the rounded corners by the same amount, so the
  // clipped fill must be the unclipped one moved, values included.
  const CColourTriangle t = Triangle(6.2f, 3.7f, 240, 27.4f, 12.1f, 30, 11.8f, 28.3f, 130);
  for (const void* mode : {static_cast<const void*>(nullptr), static_cast<const void*>(&kMaximum)}) {
    const std::vector<uint8_t> reference = Filled(t, mode);
    for (int dx : {-10, 0, 12}) {
      for (int dy : {-9, 0, 11}) {
        SCOPED_TRACE(testing::Message() << dx << ", " << dy << (mode ? " maximum" : " union"));
        const std::vector<uint8_t> moved = Filled(Moved(t, static_cast<float>(dx), static_cast<float>(dy)), mode);
        for (int y = 0; y < kSize; ++y) {
          for (int x = 0; x < kSize; ++x) {
            const int sx = x - dx, sy = y - dy;
            const bool inRef = sx >= 0 && sx < kSize && sy >= 0 && sy < kSize;
            ASSERT_EQ(At(moved, x, y), inRef ? At(reference, sx, sy) : 0) << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST(CColourTriangle, DrawsNothingWithoutRowsOrOutsideTheMask) {
  const std::vector<uint8_t> blank(kSize * kSize, 7);
  const float nan = std::nanf("");
  const CColourTriangle nothing[] = {
      Triangle(1, 3.2f, 255, 30, 2.9f, 255, 15, 3.4f, 255),      // one rounded row
      Triangle(-20, 2, 255, -1, 9, 255, -12, 30, 255),           // left of column 0
      Triangle(32, 2, 255, 40, 9, 255, 33, 30, 255),             // from the width on
      Triangle(2, -20, 255, 30, -1, 255, 12, -9, 255),           // above row 0
      Triangle(2, 32, 255, 30, 40, 255, 12, 33, 255),            // from the height on
      Triangle(5, 2, 255, 5, 20, 255, 5, 30, 255),               // no width
      Triangle(nan, 2, 255, 30, 9, 255, 12, 30, 255),            // no position
  };
  for (const CColourTriangle& t : nothing) {
    EXPECT_EQ(Filled(t, nullptr, 7), blank);
    EXPECT_EQ(Filled(t, &kMaximum, 7), blank);
  }

  // An image without pixels gives an invalid navigator, which is left alone.
  CImage8 empty;
  CImNav8 nav(&empty);
  EXPECT_EQ(Triangle(0, 0, 255, 9, 0, 255, 0, 9, 255).Fill(&nav, nullptr), kResultSuccess);
}

TEST(CColourTriangle, RoundingNeverWrapsAValuePastTheTop) {
  // The long edge rounds one column left of its true place on row 5, so the
  // span there is a column wider than the gradient was measured on and its
  // last value runs a little past 255; it must stay 255, not turn to 0.
  const CColourTriangle t = Triangle(0, 0, 255, 5, 5, 255, 2, 10, 0);
  const std::vector<uint8_t> mask = Filled(t, &kMaximum);
  EXPECT_EQ(At(mask, 4, 5), 255);
  // Lower down, the edge values fall steadily from 255 at row 0 towards 0 at
  // row 10 (the edge terms need more than 32 bits from row 6 on).
  int previous = 256;
  for (int y = 1; y < 10; ++y) {
    int first = -1;
    for (int x = 0; x < kSize && first < 0; ++x) {
      if (At(mask, x, y) != 0) first = At(mask, x, y);
    }
    if (first < 0) continue;
    EXPECT_LT(first, previous) << y;
    EXPECT_NEAR(first, 255 * (10 - y) / 10.0, 30.0) << y;
    previous = first;
  }

  // A far-off corner (a vanishing point) is clamped, not converted out of range.
  const std::vector<uint8_t> far = Filled(Triangle(3, 3, 255, 1e12f, 20, 255, 3, 28, 255), nullptr);
  EXPECT_EQ(At(far, 31, 10), 255);
}
