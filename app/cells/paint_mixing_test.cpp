#include "app/cells/paint_mixing.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "app/cells/over_pixels.h"
#include "framework/core/colour_space.h"

namespace {

uint32_t R(CPixel c) { return (c >> 16) & 0xFF; }
uint32_t G(CPixel c) { return (c >> 8) & 0xFF; }
uint32_t B(CPixel c) { return c & 0xFF; }
uint32_t A(CPixel c) { return c >> 24; }

class PaintMixingTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPaintMixing(); }
  void TearDown() override { InitPaintMixing(); }
};

TEST(OverPixelsTest, PlainAndLinearOver) {
  struct Case {
    CPixel source, destination, plain;
  };
  const Case cases[] = {
      {0x00FF0000u, 0xFF0000FFu, 0xFF0000FFu},  // nothing laid
      {0xFFFF0000u, 0x800000FFu, 0xFFFF0000u},  // opaque source
      {0x80FF0000u, 0x000000FFu, 0x80FF0000u},  // nothing beneath
      {0x80123456u, 0xFF123456u, 0xFF123456u},  // the same colour
      {0x80FF0000u, 0xFF0000FFu, 0xFF80007Fu},  // half red over opaque blue
      {0x80123456u, 0x80123456u, 0xC0123456u},  // equal colours: only the alpha grows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.source << " over " << c.destination);
    EXPECT_EQ(OverPlain(c.source, c.destination), c.plain);
  }
  // Half red over opaque blue in linear light keeps more of both than the plain mix.
  const CPixel linear = OverLinear(0x80FF0000u, 0xFF0000FFu);
  EXPECT_EQ(A(linear), 255u);
  EXPECT_GT(R(linear), 0x80u);
  EXPECT_GT(B(linear), 0x7Fu);
  // Both translucent: the combined alpha of either form.
  EXPECT_EQ(A(OverLinear(0x80FF0000u, 0x800000FFu)), A(OverPlain(0x80FF0000u, 0x800000FFu)));
  const CPixel both = OverPlain(0x80FF0000u, 0x800000FFu);
  EXPECT_EQ(A(both), 0xC0u);
  EXPECT_GT(R(both), B(both));  // the source weighs more than what it covers

  EXPECT_EQ(ScaleAlphaByLevel(0xFF123456u, 256), 0xFF123456u);
  EXPECT_EQ(ScaleAlphaByLevel(0xFF123456u, 128), 0x7F123456u);
  EXPECT_EQ(ScaleAlphaByLevel(0x80123456u, 0), 0x00123456u);
}

TEST_F(PaintMixingTest, ThePigmentTableIsSymmetric) {
  const auto entry = [](int s, int k) {
    const PigmentRecord& r = PigmentRecords[s];
    return k == 2 ? r.mix2 : k == 3 ? r.mix3 : r.mix4;
  };
  for (int s = 0; s < 6; ++s) {
    for (int k = 2; k <= 4; ++k) {
      const Vec3 a = entry(s, k);
      const Vec3 b = entry((s + k) % 6, 6 - k);
      EXPECT_EQ(a.x, b.x) << s << "+" << k;
      EXPECT_EQ(a.y, b.y) << s << "+" << k;
      EXPECT_EQ(a.z, b.z) << s << "+" << k;
    }
  }
  EXPECT_EQ(PigmentRecords[4].pure.z, 1.0f);
  EXPECT_EQ(PigmentColours[8], 0xFF00F020u);
}

TEST_F(PaintMixingTest, TheEasyCasesOfBothForms) {
  for (int32_t form : {0, 1}) {
    SCOPED_TRACE(form);
    PigmentMixing = form;
    CPixel out = 0;
    EXPECT_EQ(*MixPaintColours(&out, 0x80336699u, 0x00FF0000u), 0x80336699u);  // nothing added
    EXPECT_EQ(*MixPaintColours(&out, 0x80336699u, 0xFFFF0000u), 0xFFFF0000u);  // opaque paint covers
    EXPECT_EQ(*MixPaintColours(&out, 0x00336699u, 0x40FF0000u), 0x40FF0000u);  // nothing there
    // The same colour: the combined alpha.
    EXPECT_EQ(*MixPaintColours(&out, 0x80336699u, 0x80336699u), 0xC0336699u);
  }
}

TEST_F(PaintMixingTest, ThePlainFormMixesLikeLight) {
  CPixel out = 0;
  // A quarter of red over opaque blue.
  MixPaintColours(&out, 0xFF0000FFu, 0x40FF0000u);
  EXPECT_EQ(A(out), 255u);
  EXPECT_NEAR(R(out), 64, 1);
  EXPECT_NEAR(G(out), 0, 1);
  EXPECT_NEAR(B(out), 191, 1);
  // Translucent over translucent: alpha 1 - (1 - a)(1 - c).
  MixPaintColours(&out, 0x800000FFu, 0x80FF0000u);
  EXPECT_EQ(A(out), 192u);
  EXPECT_GT(R(out), B(out));
}

TEST_F(PaintMixingTest, YellowAndBlueMakeGreenAsPigments) {
  PigmentMixing = 1;
  CPixel out = 0;
  MixPaintColours(&out, 0xFFFFFF00u, 0x800000FFu);
  EXPECT_EQ(A(out), 255u);
  EXPECT_GT(G(out), R(out) + 40);
  EXPECT_GT(G(out), B(out) + 40);
  // As light the same two give a grey-blue, not a green.
  PigmentMixing = 0;
  CPixel light = 0;
  MixPaintColours(&light, 0xFFFFFF00u, 0x800000FFu);
  EXPECT_LT(G(light), B(light) + 40);
}

TEST_F(PaintMixingTest, NeighbouringHuesBlendAlongTheWheel) {
  PigmentMixing = 1;
  CPixel out = 0;
  // Red and yellow are neighbours: half yellow over red gives an orange hue.
  MixPaintColours(&out, 0xFFFF0000u, 0x80FFFF00u);
  float h = 0, l = 0, s = 0;
  RGBToHLS(R(out) / 255.0f, G(out) / 255.0f, B(out) / 255.0f, &h, &l, &s);
  EXPECT_GT(h, 0.02f);
  EXPECT_LT(h, 0.15f);
  // Magenta and red meet across the wheel's seam: the short way round.
  MixPaintColours(&out, 0xFFFF00FFu, 0x80FF0000u);
  RGBToHLS(R(out) / 255.0f, G(out) / 255.0f, B(out) / 255.0f, &h, &l, &s);
  EXPECT_TRUE(h > 0.85f || h < 0.02f) << h;
}

TEST_F(PaintMixingTest, GreysFallBackToThePlainOver) {
  PigmentMixing = 1;
  CPixel out = 0;
  EXPECT_EQ(*MixPaintColours(&out, 0xFF808080u, 0x80FF0000u), OverPlain(0x80FF0000u, 0xFF808080u));
  EXPECT_EQ(*MixPaintColours(&out, 0xFFFF0000u, 0x80808080u), OverPlain(0x80808080u, 0xFFFF0000u));
  EXPECT_EQ(*MixPaintColours(&out, 0xFF000000u, 0x800000FFu), OverPlain(0x800000FFu, 0xFF000000u));
}

TEST_F(PaintMixingTest, LerpingColours) {
  CPixel out = 0;
  EXPECT_EQ(*LerpPaintColours(&out, 0x00000000u, 0x00FFFFFFu, 0.5f), 0u);
  EXPECT_EQ(*LerpPaintColours(&out, 0x00000000u, 0xC8102030u, 0.5f), 0x64102030u);
  EXPECT_EQ(*LerpPaintColours(&out, 0xC8102030u, 0x00FFFFFFu, 0.25f), 0x96102030u);
  // The same colour: only the alpha moves, rounded.
  EXPECT_EQ(*LerpPaintColours(&out, 0x10102030u, 0xFF102030u, 0.5f), 0x87102030u);
  // Different colours: channels and alpha move by f/256, truncated.
  EXPECT_EQ(*LerpPaintColours(&out, 0xFF000000u, 0xFFFFFFFFu, 0.5f), 0xFF7F7F7Fu);
  EXPECT_EQ(*LerpPaintColours(&out, 0xFFFFFFFFu, 0xFF000000u, 0.5f), 0xFF808080u);
}

TEST_F(PaintMixingTest, PaintOnCells) {
  // Opaque paint replaces colour, gloss value and metal but keeps the flag.
  CPaintCell cell{0xFF102030u, 500, 0x41, 10};
  ApplyPaintToCell(&cell, 0xFFAABBCCu, 0x90, 77);
  EXPECT_EQ(cell.colour, 0xFFAABBCCu);
  EXPECT_EQ(cell.gloss, 0x91);
  EXPECT_EQ(cell.metal, 77);
  EXPECT_EQ(cell.height, 500);
  // Transparent paint changes nothing.
  const CPaintCell before = cell;
  ApplyPaintToCell(&cell, 0x00FFFFFFu, 0, 0);
  EXPECT_EQ(cell.colour, before.colour);
  // The same colour: alphas combine and the values are weighted.
  CPaintCell same{0x80102030u, 0, 0x00, 0};
  ApplyPaintToCell(&same, 0x80102030u, 200, 200);
  EXPECT_EQ(same.colour, 0xC0102030u);
  EXPECT_NEAR(same.metal, 200 * 128 / 192, 2);
  // An opaque cell under translucent paint steps toward the targets.
  CPaintCell opaque{0xFF0000FFu, 0, 0, 0};
  ApplyPaintToCell(&opaque, 0x80FF0000u, 254, 254);
  EXPECT_EQ(A(opaque.colour), 255u);
  EXPECT_EQ(opaque.metal, CellStep(0, 254, (128u * 4227199u) >> 22));
}

TEST_F(PaintMixingTest, CellsMoveTowardEachOther) {
  CPaintCell cell{0xFF000000u, 100, 0x21, 0};
  const CPaintCell other{0xFFFFFFFFu, 200, 0x80, 100};
  CPaintCell half = cell;
  LerpColourRecord(&half, other, 0.5f);
  EXPECT_EQ(half.height, 150);
  EXPECT_EQ(half.metal, 50);
  EXPECT_EQ(half.GetGlossValue(), 0x50);
  EXPECT_EQ(half.GetFlag(), 1);
  EXPECT_EQ(half.colour, 0xFF7F7F7Fu);
  CPaintCell none = cell;
  LerpColourRecord(&none, other, 0.0f);
  EXPECT_EQ(none.colour, cell.colour);
  CPaintCell all = cell;
  LerpColourRecord(&all, other, 1.0f);
  EXPECT_EQ(all.gloss, other.gloss);

  // Thin paint meeting thick paint takes the thickness-weighted factor.
  CPaintCell thin{0xFF000000u, 10, 0, 0};
  const CPaintCell thick{0xFFFFFFFFu, 40, 0x01, 0};
  CPaintCell blended = thin;
  BlendCellsByThickness(&blended, thick, 0.5f);
  CPixel expected = 0;
  LerpPaintColours(&expected, thin.colour, thick.colour, 0.5f * 30.0f / 40.0f + 0.5f);
  EXPECT_EQ(blended.colour, expected);
  EXPECT_EQ(blended.height, 25);
  EXPECT_EQ(blended.GetFlag(), 0);  // still thin: no flag from the thick paint
  CPaintCell thickened = thin;
  BlendCellsByThickness(&thickened, thick, 0.9f);
  EXPECT_GT(thickened.height, 32);
  EXPECT_EQ(thickened.GetFlag(), 1);
}

TEST_F(PaintMixingTest, ACellMovedTowardItsTwinIsWhatTheWholeMixMakesOfIt) {
  const CPaintCell looks[] = {{0x00C04020u, 120, 0x01, 0}, {0x00000000u, 0, 0, 0}, {0x00FFFFFFu, 65535, 0xFF, 254},
                              {0x00123456u, 7, 0x80, 31}};
  const float amounts[] = {1.0e-7f, 0.1f, 0.5f, 0.77f, 0.9999999f, 1.0f, 2.0f};
  for (const int32_t pigments : {0, 1}) {
    PigmentMixing = pigments;
    for (const CPaintCell& look : looks) {
      for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        CPaintCell twin = look;
        twin.colour |= alpha << 24;
        for (const float t : amounts) {
          CPaintCell moved = twin;
          CPaintCell mixed = twin;
          LerpColourRecord(&moved, twin, t);
          MixColourRecord(&mixed, twin, t);
          ASSERT_EQ(moved.colour, mixed.colour) << std::hex << twin.colour << " by " << t << " pigments " << pigments;
          ASSERT_EQ(moved.GetSecondWord(), mixed.GetSecondWord()) << std::hex << twin.colour << " by " << t;
        }
      }
    }
  }
}

TEST_F(PaintMixingTest, DepositThenLerp) {
  CPixel out = 0;
  EXPECT_EQ(*DepositAndLerp(&out, 0xFF000000u, 0x80FFFFFFu, 0xFF00FF00u, 1.0f), 0xFF00FF00u);
  // A transparent deposit leaves the base, which then moves halfway to the target.
  EXPECT_EQ(*DepositAndLerp(&out, 0xFF000000u, 0x00FFFFFFu, 0xFF00FF00u, 0.5f), 0xFF007F00u);
  // An opaque deposit replaces the base first.
  EXPECT_EQ(*DepositAndLerp(&out, 0xFF000000u, 0xFF00FF00u, 0xFF00FF00u, 0.5f), 0xFF00FF00u);
}

}  // namespace
