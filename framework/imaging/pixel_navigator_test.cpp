#include "framework/imaging/pixel_navigator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/imaging/image_depths.h"

namespace {

constexpr int32_t Fixed(double v) { return static_cast<int32_t>(v * 65536.0); }

}  // namespace

TEST(CImNavBase, RectanglesAreClippedToTheImage) {
  CImage image(10, 8);
  struct Case {
    Rect given;
    Rect area;
  };
  const Case cases[] = {
      {{-5, -5, 3, 3}, {0, 0, 3, 3}},
      {{8, 2, 15, 4}, {8, 2, 10, 4}},       // straddles the right edge
      {{2, 6, 4, 20}, {2, 6, 4, 8}},        // straddles the bottom edge
      {{20, 20, 30, 30}, {0, 0, 0, 0}},     // entirely outside: empty, at the top-left
      {{-10, -10, -5, -5}, {0, 0, 0, 0}},
      {{5, 5, 2, 2}, {0, 0, 0, 0}},         // inverted
      {{3, 3, 3, 5}, {3, 3, 3, 5}},         // no columns, still where it was
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 10, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.given.left << "," << c.given.top << "," << c.given.right << ","
                                    << c.given.bottom);
    CImNav nav(&image, &c.given);
    ASSERT_EQ(nav.IsValid(), 1);
    EXPECT_EQ(nav.GetRect(), c.area);
    EXPECT_EQ(nav.GetWidth(), c.area.Width());
    EXPECT_EQ(nav.GetHeight(), c.area.Height());
    EXPECT_EQ(static_cast<uint8_t*>(nav.GetRowPointer()),
              image.GetPixels() + c.area.top * 40 + c.area.left * 4);
    EXPECT_EQ(nav.GetStride(), 10);
    EXPECT_EQ(nav.GetRowBytes(), 40);
    EXPECT_EQ(nav.GetBytesPerPixel(), 4);
    EXPECT_EQ(nav.GetImage(), &image);
  }
  CImNav whole(&image);
  EXPECT_EQ(whole.GetRect(), (Rect{0, 0, 10, 8}));
  EXPECT_EQ(whole.GetPixels(), reinterpret_cast<CPixel*>(image.GetPixels()));
}

TEST(CImNavBase, RectanglesAreGivenRelativeToTheOrigin) {
  CImage image(10, 8);
  image.SetOrigin(Point{2, 1});
  const Rect given{0, 0, 2, 2};
  CImNav nav(&image, &given);
  ASSERT_EQ(nav.IsValid(), 1);
  EXPECT_EQ(nav.GetRect(), (Rect{2, 1, 4, 3}));
  EXPECT_EQ(nav.GetPixels(), reinterpret_cast<CPixel*>(image.GetPixels()) + 12);
  // The whole image is the whole image, wherever the origin is.
  CImNav whole(&image);
  EXPECT_EQ(whole.GetRect(), (Rect{0, 0, 10, 8}));
}

TEST(CImNavBase, NavigatorsOverNothingAreInvalid) {
  CImNav none(nullptr);
  EXPECT_EQ(none.IsValid(), 0);
  CImage empty;
  CImNav overEmpty(&empty);
  EXPECT_EQ(overEmpty.IsValid(), 0);
  CImage freed(4, 4);
  freed.FreePixels();
  const Rect r{0, 0, 2, 2};
  CImNav8 overFreed(&freed, &r);
  EXPECT_EQ(overFreed.IsValid(), 0);
  EXPECT_EQ(overFreed.GetImage(), nullptr);
}

TEST(CImNavBase, DetachEndsTheNavigatorEarly) {
  CImage image(3, 3);
  CImNav nav(&image);
  ASSERT_EQ(nav.IsValid(), 1);
  EXPECT_EQ(nav.Detach(), kResultSuccess);
  EXPECT_EQ(nav.IsValid(), 0);
  EXPECT_EQ(nav.GetImage(), nullptr);
  EXPECT_EQ(nav.GetRowPointer(), nullptr);
  EXPECT_EQ(nav.Detach(), kResultSuccess);
}

TEST(CImNav, FillTouchesOnlyTheArea) {
  CImage image(6, 5);
  const Rect r{1, 1, 4, 3};
  CImNav(&image, &r).Fill(0x80FF0000);
  CImNav whole(&image);
  int filled = 0;
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(whole.GetRow(y)[x], inside ? 0x80FF0000u : 0u) << x << "," << y;
      filled += inside;
    }
  }
  EXPECT_EQ(filled, 6);
}

TEST(CImNav, HasTransparencyAndSetAlpha) {
  CImage image(4, 3);
  CImNav nav(&image);
  nav.Fill(0xFF102030);
  EXPECT_EQ(nav.HasTransparency(), 0);
  nav.GetRow(2)[3] = 0xFEFFFFFF;
  EXPECT_EQ(nav.HasTransparency(), 1);
  const Rect opaquePart{0, 0, 3, 3};
  EXPECT_EQ(CImNav(&image, &opaquePart).HasTransparency(), 0);
  const Rect nothing{1, 1, 1, 1};
  EXPECT_EQ(CImNav(&image, &nothing).HasTransparency(), 0);

  nav.SetAlpha(0x40);
  EXPECT_EQ(nav.GetRow(0)[0], 0x40102030u);
  EXPECT_EQ(nav.GetRow(2)[3], 0x40FFFFFFu);
  EXPECT_EQ(nav.HasTransparency(), 1);
}

TEST(CImNav, SampleFadesIntoTransparentSurroundings) {
  // The navigated area is a 3 x 1 part of a larger opaque image: a sample must
  // never read the pixels beyond the area.
  CImage image(4, 2);
  CImNav(&image).Fill(0xFF804020);
  const Rect part{0, 0, 3, 1};
  CImNav nav(&image, &part);
  CPixel out = 0x12345678;

  EXPECT_EQ(nav.Sample(&out, 0, 0), &out);
  EXPECT_EQ(out, 0xFF804020u);
  // (-0.5, -0.5): pixel (0, 0) is the bottom-right of four, the others transparent.
  EXPECT_EQ(*nav.Sample(&out, Fixed(-0.5), Fixed(-0.5)), 0x40804020u);
  // The last column mixes with the transparent column beyond it.
  EXPECT_EQ(*nav.Sample(&out, Fixed(2.5), 0), 0x7F804020u);
  // A whole pixel past either edge reads nothing.
  struct Case {
    int32_t x, y;
  };
  const Case outside[] = {{Fixed(3.0), 0}, {Fixed(-1.0) - 1, 0}, {0, Fixed(1.0)}, {0, Fixed(-1.0) - 1}};
  for (const Case& c : outside) {
    out = 0x12345678;
    EXPECT_EQ(*nav.Sample(&out, c.x, c.y), 0u) << c.x << "," << c.y;
  }
}

TEST(CImNav, SampleWrappedRepeatsThePattern) {
  CImage image(4, 2);
  CImNav nav(&image);
  const CPixel row0[4] = {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF000000};
  for (int32_t x = 0; x < 4; ++x) {
    nav.GetRow(0)[x] = row0[x];
    nav.GetRow(1)[x] = 0xFF0000FF;
  }
  CPixel out = 0;
  // -0.25: column 3 with column 0, three quarters of the way to column 0.
  EXPECT_EQ(*nav.SampleWrapped(&out, Fixed(-0.25), 0), 0xFFBF0000u);
  // The same place one and three patterns on.
  EXPECT_EQ(*nav.SampleWrapped(&out, Fixed(3.75), Fixed(2.0)), 0xFFBF0000u);
  EXPECT_EQ(*nav.SampleWrapped(&out, Fixed(-8.25), Fixed(-6.0)), 0xFFBF0000u);
  // Below the last row comes the first again.
  EXPECT_EQ(*nav.SampleWrapped(&out, Fixed(1.0), Fixed(1.5)), 0xFF007F80u);
}

TEST(CImNav, SampleWrappedOfAnEmptyAreaIsZero) {
  CImage image(4, 4);
  const Rect nothing{2, 2, 2, 4};
  CImNav nav(&image, &nothing);
  ASSERT_EQ(nav.IsValid(), 1);
  CPixel out = 1;
  EXPECT_EQ(*nav.SampleWrapped(&out, 0, 0), 0u);
  CImNav8 nav8(&image, &nothing);
  EXPECT_EQ(nav8.SampleWrapped(Fixed(1.5), 0), 0);
}

TEST(CImNav8, SamplesBytes) {
  CImage8 image(2, 2);
  CImNav8 nav(&image);
  nav.GetRow(0)[0] = 0;
  nav.GetRow(0)[1] = 255;
  nav.GetRow(1)[0] = 100;
  nav.GetRow(1)[1] = 50;
  struct Case {
    double x, y;
    uint8_t sample, wrapped;
  };
  const Case cases[] = {
      {0.0, 0.0, 0, 0},
      {255.0 / 256.0, 0.0, 254, 254},  // the far neighbour is never quite reached
      {0.5, 0.5, 101, 101},
      {1.5, 0.0, 128, 128},            // the last column: 255 with 0 beyond / with column 0
      {0.5, -0.5, 63, 101},            // above the first row: transparent / the last row
      {-0.5, 1.0, 50, 75},
      {2.0, 0.0, 0, 0},
      {-1.5, 0.0, 0, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(nav.Sample(Fixed(c.x), Fixed(c.y)), c.sample);
    EXPECT_EQ(nav.SampleWrapped(Fixed(c.x), Fixed(c.y)), c.wrapped);
  }
}

TEST(CImNav8, TheSampleReadStraightFromTheRowsIsTheSampleByNeighbours) {
  // A 9 x 7 image seen whole and through a 5 x 4 area inside it, whose rows
  // are longer than the area and whose neighbours beyond it read as 0.
  CImage8 image(9, 7);
  CImNav8 whole(&image);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 9; ++x) whole.GetRow(y)[x] = static_cast<uint8_t>((x * 37 + y * 91 + x * y * 13) & 255);
  const Rect inside{2, 1, 7, 5};
  for (const Rect* area : {static_cast<const Rect*>(nullptr), &inside}) {
    CImNav8 nav(&image, area);
    ASSERT_EQ(nav.IsValid(), 1);
    // Steps of an odd number of 1/65536ths cover every fraction's byte.
    for (int32_t y = -3 * 65536; y < (nav.GetHeight() + 2) * 65536; y += 4093) {
      for (int32_t x = -3 * 65536; x < (nav.GetWidth() + 2) * 65536; x += 3001)
        ASSERT_EQ(nav.Sample(x, y), nav.SampleAnywhere(x, y)) << x << ", " << y << (area != nullptr ? " in the area" : "");
    }
  }
}

TEST(CImNav8, FillLeavesTheRowPaddingOfASurfaceAlone) {
  CImage8 image;
  ASSERT_EQ(image.AllocateDIB(3, 2), kResultSuccess);
  CImNav8 nav(&image);
  ASSERT_EQ(nav.IsValid(), 1);
  EXPECT_EQ(nav.GetStride(), 4);
  EXPECT_EQ(nav.GetRow(1), nav.GetRow(0) + 4);
  nav.Fill(0xFF);
  const uint8_t expected[8] = {0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(image.GetPixels()[i], expected[i]) << i;
}

class CImNav16Test : public testing::Test {
 protected:
  void SetUp() override {
    CImNav16 nav(&image_);
    nav.GetRow(0)[0] = 0x1234;
    nav.GetRow(0)[1] = 0xFF00;
    nav.GetRow(1)[0] = 0x00FF;
    nav.GetRow(1)[1] = 0x8080;
  }
  CImage16 image_{2, 2};
};

TEST_F(CImNav16Test, NeighboursOutsideTheAreaAreZero) {
  CImNav16 nav(&image_);
  struct Case {
    int32_t column, row;
    uint16_t tl, tr, bl, br;
  };
  const Case cases[] = {
      {0, 0, 0x1234, 0xFF00, 0x00FF, 0x8080}, {1, 1, 0x8080, 0, 0, 0},  {-1, -1, 0, 0, 0, 0x1234},
      {1, -1, 0, 0, 0xFF00, 0},               {-1, 0, 0, 0x1234, 0, 0x00FF},
      {-2, 0, 0, 0, 0, 0},                    {0, -2, 0, 0, 0, 0},       {2, 0, 0, 0, 0, 0},
      {0, 2, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
    uint16_t tl = 1, tr = 1, bl = 1, br = 1;
    nav.GetNeighbours(&tl, &tr, &bl, &br, c.column, c.row);
    EXPECT_EQ(tl, c.tl);
    EXPECT_EQ(tr, c.tr);
    EXPECT_EQ(bl, c.bl);
    EXPECT_EQ(br, c.br);
  }
}

TEST_F(CImNav16Test, SamplesBytesWordsAndPairs) {
  CImNav16 nav(&image_);
  const int32_t x = Fixed(0.5);
  EXPECT_EQ(nav.Sample(x, 0, 1), 136);  // high bytes 0x12 and 0xFF
  EXPECT_EQ(nav.Sample(x, 0, 0), 26);   // low bytes 0x34 and 0x00
  EXPECT_EQ(nav.Sample16(x, 0), 34970);
  EXPECT_EQ(nav.SamplePair(x, 0), (136 << 8) | 26);
  EXPECT_EQ(nav.SampleFloat(0.5f, 0.0f, 1), 136);
  EXPECT_EQ(nav.SampleFloat(0.5f, 0.0f, 0), 26);
  EXPECT_EQ(nav.Sample16(0, Fixed(1.0)), 0x00FF);
  // Bottom-right corner mixed with the transparent neighbours beyond it.
  EXPECT_EQ(nav.Sample(Fixed(1.5), Fixed(1.0), 1), 64);
  EXPECT_EQ(nav.SampleFloat(1.5f, 1.0f, 1), 64);

  // Outside the neighbourhood nothing is read, whatever form the position takes.
  EXPECT_EQ(nav.Sample(Fixed(2.0), 0, 1), 0);
  EXPECT_EQ(nav.Sample16(Fixed(-1.5), 0), 0);
  EXPECT_EQ(nav.SamplePair(0, Fixed(2.0)), 0);
  EXPECT_EQ(nav.SampleFloat(-1.5f, 0.0f, 1), 0);
  EXPECT_EQ(nav.SampleFloat(2.0f, 0.0f, 1), 0);
  EXPECT_EQ(nav.SampleFloat(std::nanf(""), 0.0f, 1), 0);
  EXPECT_EQ(nav.SampleFloat(0.0f, 3.0e9f, 1), 0);
  EXPECT_EQ(nav.SampleFloat(-3.0e9f, 0.0f, 1), 0);
}

TEST(CImNav24, RowsAreSteppedByRowBytes) {
  CImage24 image;
  ASSERT_EQ(image.Allocate(5, 3), kResultSuccess);
  const Rect r{1, 1, 3, 3};
  CImNav24 nav(&image, &r);
  ASSERT_EQ(nav.IsValid(), 1);
  EXPECT_EQ(nav.GetBytesPerPixel(), 3);
  EXPECT_EQ(nav.GetRowBytes(), 16);
  EXPECT_EQ(nav.GetStride(), 5);
  EXPECT_EQ(nav.GetRow(0), image.GetPixels() + 19);
  EXPECT_EQ(nav.GetRow(1), image.GetPixels() + 35);
}
