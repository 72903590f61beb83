/*
 * Checks the renderer's arithmetic against worked values: the lighting of one pixel, the relief
 * normal, the overflow spill, the standard lights and the glow passes. The lighting tests share
 * one renderer, built on first use with the two standard lights and no environment map, and hand
 * in an environment when they need one. The glow tests work on small images made on the spot. One
 * of them switches the program-wide row target and puts the best one back when it ends.
 */
#include "app/canvas/renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/canvas/canvas.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"

namespace {

// The normal ReliefNormal gives for a surface without slope.
constexpr LightVector kFlat{0.0f, 0.0f, -1.0f};

// Declared ahead because FacingFirstLight reads the light from it.
CTN3Renderer& StandardRenderer();

// The normal that faces the first standard light's halfway vector: its
// highlight at full strength.
LightVector FacingFirstLight() {
  // The halfway vector leans toward the viewer at +z, while a flat surface's normal is -z, so z
  // changes sign here, and y with it; x does not.
  const LightVector h = StandardRenderer().GetLight(0).halfway;
  return {h.x, -h.y, -h.z};
}

// Built once and kept until the program ends. The tests only call its const methods, so their
// order does not matter.
CTN3Renderer& StandardRenderer() {
  static CTN3Renderer* renderer = [] {
    auto* r = new CTN3Renderer();
    r->SetUpLights();
    // SetUpLights may have found a map among the application's resources; dropping it leaves the
    // tests independent of them.
    r->SetEnvironmentMap(nullptr, 1);
    return r;
  }();
  return *renderer;
}

// A 2 x 2 environment texture of one value.
struct UniformEnvironment {
  // With every texel alike, the result does not depend on where the reflection looks the texture
  // up.
  explicit UniformEnvironment(uint8_t value) : image(2, 2) { CImNav8(&image).Fill(value); }
  CImage8 image;
};

// Gloss 254 and reflectivity 256 would allow a sparkle, so the untouched glow pixel shows that
// alpha 0 ends the lighting first.
TEST(ShadePixel, TransparentColourStaysTransparent) {
  CPixel glow = 0xFF000000u;
  EXPECT_EQ(0u, StandardRenderer().ShadePixel(kFlat, 0x00FF8040u, nullptr, 254, 256, &glow));
  EXPECT_EQ(0xFF000000u, glow);
}

TEST(ShadePixel, FlatMattePaintKeepsAboutTheColour) {
  // The colour is (200, 100, 50). Gloss 0 and reflectivityPlusOne 1 switch off highlight and
  // reflection, leaving the diffuse light.
  const CPixel lit = StandardRenderer().ShadePixel(kFlat, 0xFFC86432u, nullptr, 0, 1, nullptr);
  EXPECT_EQ(0xFFu, lit >> 24);
  // About 98 % of each channel.
  EXPECT_NEAR(196, static_cast<int>(PixelRed(lit)), 2);
  EXPECT_NEAR(98, static_cast<int>(PixelGreen(lit)), 2);
  EXPECT_NEAR(49, static_cast<int>(PixelBlue(lit)), 2);
}

TEST(ShadePixel, FullReflectivityShowsOnlyTheEnvironment) {
  struct Case {
    uint8_t texel;
    uint32_t expected;
  };
  // A reflection comes out at about half its texel. The case 0 gives black although the paint is
  // mid grey, so the paint adds nothing at full reflectivity.
  for (const Case c : {Case{255, 129}, Case{128, 64}, Case{0, 0}}) {
    UniformEnvironment environment(c.texel);
    CImNav8 nav(&environment.image);
    const CPixel lit = StandardRenderer().ShadePixel(kFlat, 0xFF808080u, &nav, 0, 256, nullptr);
    EXPECT_EQ(c.expected, PixelRed(lit)) << int{c.texel};
    EXPECT_EQ(c.expected, PixelBlue(lit)) << int{c.texel};
  }
}

// Red is full already, so the highlight's excess goes half to green and half to blue. They start
// equal at 0 and must end equal.
TEST(ShadePixel, SaturatedHighlightSpillsTowardWhite) {
  const CPixel lit = StandardRenderer().ShadePixel(FacingFirstLight(), 0xFFFF0000u, nullptr, 250, 1, nullptr);
  EXPECT_EQ(255u, PixelRed(lit));
  EXPECT_GT(PixelGreen(lit), 100u);
  EXPECT_EQ(PixelGreen(lit), PixelBlue(lit));
}

// One condition falls short at a time: gloss 253, then reflectivity 255, then the angle. The same
// glow pixel runs through all of them and must stay black until the last call.
TEST(ShadePixel, SparklesNeedGloss254AndFullReflectivity) {
  CPixel glow = 0xFF000000u;
  const LightVector n = FacingFirstLight();
  StandardRenderer().ShadePixel(n, 0xFF4080C0u, nullptr, 253, 256, &glow);
  EXPECT_EQ(0xFF000000u, glow);
  StandardRenderer().ShadePixel(n, 0xFF4080C0u, nullptr, 254, 255, &glow);
  EXPECT_EQ(0xFF000000u, glow);
  // A flat surface's highlight is too weak to sparkle.
  StandardRenderer().ShadePixel(kFlat, 0xFF4080C0u, nullptr, 255, 256, &glow);
  EXPECT_EQ(0xFF000000u, glow);
  StandardRenderer().ShadePixel(n, 0xFF4080C0u, nullptr, 254, 256, &glow);
  EXPECT_NE(0xFF000000u, glow);
  EXPECT_EQ(0xFFu, glow >> 24);
}

// For channels of 192, q = 384 and k = 384, so each glow channel is 384 x 192 >> 9 = 144. The odd
// starting value shows that the pixel is replaced, alpha included, and not added to.
TEST(ShadePixel, StrongSparkleReplacesTheGlowPixel) {
  // A bright colour: q >= 256, the sparkle colour is (k x c) >> 9 with k = 768 - q.
  CPixel glow = 0x80123456u;
  StandardRenderer().ShadePixel(FacingFirstLight(), 0xFFC0C0C0u, nullptr, 255, 256, &glow);
  const uint32_t q = 2 * (3 * 192) / 3;
  const uint32_t k = 768 - q;
  EXPECT_EQ(MakePixel(255, (k * 192) >> 9, (k * 192) >> 9, (k * 192) >> 9), glow);
}

// The sticker variant lights a transparent colour as black, so its red and green must not show in
// the matte case.
TEST(ShadeStickerPixel, HighlightsShowThroughTransparentStickerParts) {
  // Matte, a transparent part stays transparent black.
  EXPECT_EQ(0u, StandardRenderer().ShadeStickerPixel(kFlat, 0x00FF8040u, nullptr, 0, 1, nullptr));
  // A strong highlight lifts it toward white and gives it alpha.
  const CPixel lit = StandardRenderer().ShadeStickerPixel(FacingFirstLight(), 0x00FF8040u, nullptr, 255, 1, nullptr);
  EXPECT_GT(lit >> 24, 0u);
  EXPECT_GT(PixelBlue(lit), 0x80u);
  // An opaque matte pixel lights as ShadePixel does, to within the coarser sums.
  const CPixel sticker = StandardRenderer().ShadeStickerPixel(kFlat, 0xFFC86432u, nullptr, 0, 1, nullptr);
  const CPixel pixel = StandardRenderer().ShadePixel(kFlat, 0xFFC86432u, nullptr, 0, 1, nullptr);
  // One step of difference is allowed for the 16-bit fixed-point sums.
  EXPECT_NEAR(static_cast<int>(PixelRed(pixel)), static_cast<int>(PixelRed(sticker)), 1);
  EXPECT_EQ(0xFFu, sticker >> 24);
}

TEST(ReliefNormal, FlatIsExactAndSlopesAreUnit) {
  const LightVector flat = CTN3Renderer::ReliefNormal(0.0, 0.0);
  EXPECT_EQ(0.0f, flat.x);
  EXPECT_EQ(0.0f, flat.y);
  EXPECT_EQ(-1.0f, flat.z);
  // A slope equal to the fixed depth of 112680 is 45 degrees, so x and z both have size 1 / sqrt
  // 2.
  const LightVector slope = CTN3Renderer::ReliefNormal(112680.0, 0.0);
  EXPECT_NEAR(0.70710678, slope.x, 1e-6);
  EXPECT_NEAR(-0.70710678, slope.z, 1e-6);
}

// From 300 the excess over 255 is 45, of which each other channel gets 22, the half rounded down.
// In the third case red reaches 272, and its excess of 17 goes whole to blue: 100 + 22 + 17 = 139.
TEST(SpillOverflow, ExcessGoesHalfToEachOtherChannel) {
  struct Case {
    int64_t in[3];
    int64_t out[3];
  };
  const Case cases[] = {
      {{300, 100, 100}, {255, 122, 122}},
      {{100, 300, 100}, {122, 255, 122}},
      {{250, 300, 100}, {255, 255, 139}},  // red capped, its excess joins blue's share
      {{100, 100, 300}, {122, 122, 255}},
      {{255, 255, 255}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    int64_t r = c.in[0], g = c.in[1], b = c.in[2];
    // The channels are changed in place, so each case works on copies.
    SpillOverflow(&r, &g, &b, 255);
    EXPECT_EQ(c.out[0], r);
    EXPECT_EQ(c.out[1], g);
    EXPECT_EQ(c.out[2], b);
  }
}

TEST(SetUpLights, InstallsTheTwoStandardLights) {
  CTN3Renderer renderer;
  ASSERT_EQ(kResultSuccess, renderer.SetUpLights());
  ASSERT_EQ(2, renderer.GetLightCount());
  EXPECT_EQ(0xFFFFFFFFu, renderer.GetLight(0).colour);
  EXPECT_EQ(208, renderer.GetLight(0).shininessLevel);
  // The strength is a quarter of the specular level: 36 stands for level 144, and 22 below for
  // level 88.
  EXPECT_FLOAT_EQ(36.0f, renderer.GetLight(0).specularStrength);
  EXPECT_EQ(0xB0FFFFFFu, renderer.GetLight(1).colour);
  EXPECT_FLOAT_EQ(22.0f, renderer.GetLight(1).specularStrength);
  const LightRecord d = DefaultLightRecord();
  EXPECT_EQ(0x80FFFFFFu, d.colour);
  EXPECT_FLOAT_EQ(32.0f, d.specularStrength);
}

// Each pixel sums to 3 x 32 = 96, under the threshold of 192, so the first pass keeps none and the
// destination is opaque black.
TEST(BlurGlowImage, DarkGlowFiltersNothing) {
  CImage source(8, 8);
  CImage blurred(8, 8);
  CImNav(&source).Fill(0xFF202020u);
  CImNav src(&source);
  CImNav dst(&blurred);
  EXPECT_EQ(0, CTN3Renderer::BlurGlowImage(&dst, &src, 1));
  EXPECT_EQ(0xFF000000u, dst.GetRow(3)[3]);
}

TEST(BlurGlowImage, BrightPointSpreadsOneTwoOne) {
  CImage source(5, 5);
  CImage blurred(5, 5);
  CImNav s(&source);
  s.Fill(0xFF000000u);
  s.GetRow(2)[2] = 0xFFFFFFFFu;
  CImNav d(&blurred);
  // Without the threshold the point's black neighbours do not matter.
  ASSERT_EQ(1, CTN3Renderer::BlurGlowImage(&d, &s, 0));
  EXPECT_EQ(0xFF3F3F3Fu, d.GetRow(2)[2]);  // 255 / 2 / 2 rounded down per pass
  // Beside the point the row pass gives 255 / 4 = 63 and the column pass halves it to 31.
  // Diagonally it is 63 / 4 = 15.
  EXPECT_EQ(0xFF1F1F1Fu, d.GetRow(2)[1]);
  EXPECT_EQ(0xFF0F0F0Fu, d.GetRow(1)[1]);
  EXPECT_EQ(0xFF000000u, d.GetRow(0)[0]);
}

// A width of 37 is no multiple of 8 or 16 pixels, so the wide row forms must also get the
// remaining pixels at a row's end right.
TEST(BlurGlowImage, EveryRowFormBlursAsThePixelByPixelForm) {
  struct RowTargetReset {
    // The row target is program-wide; the destructor restores it however the test is left.
    ~RowTargetReset() { SetRowTarget(BestRowTarget()); }
  } reset;
  // Dark and bright noise, so that the threshold keeps some pixels and not others.
  CImage source(37, 23);
  CImNav s(&source);
  // A fixed seed gives the same noise on each run; the unsigned multiplication wraps around by
  // design.
  uint32_t seed = 3;
  for (int32_t y = 0; y < 23; ++y) {
    for (int32_t x = 0; x < 37; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // Dark pixels have channels of at most 31, a sum of at most 93, well under the threshold of
      // 192.
      s.GetRow(y)[x] = (seed & 0x100u) != 0 ? 0xFF000000u | (seed >> 8) : 0xFF000000u | ((seed >> 8) & 0x1F1F1Fu);
    }
  }
  for (const int32_t threshold : {1, 0}) {
    for (const bool inPlace : {false, true}) {
      std::vector<CPixel> results[4];
      int32_t answers[4] = {};
      int32_t forms = 0;
      for (const RowTarget target : {kRowReference, kRowPlain, kRowAvx2, kRowAvx512}) {
        // A target the machine lacks is skipped. The results are packed by forms, with the
        // reference form first for the comparison below.
        if (!SetRowTarget(target)) continue;
        CImage copy(37, 23);
        CImage blurred(37, 23);
        CImNav in(&copy);
        // Every form starts from a new copy, since blurring in place overwrites its input.
        for (int32_t y = 0; y < 23; ++y) std::memcpy(in.GetRow(y), s.GetRow(y), 37 * sizeof(CPixel));
        CImNav out(inPlace ? &copy : &blurred);
        answers[forms] = CTN3Renderer::BlurGlowImage(&out, &in, threshold);
        for (int32_t y = 0; y < 23; ++y) results[forms].insert(results[forms].end(), out.GetRow(y), out.GetRow(y) + 37);
        ++forms;
      }
      for (int32_t i = 1; i < forms; ++i) {
        EXPECT_EQ(answers[0], answers[i]) << "form " << i - 1 << " threshold " << threshold << " in place " << inPlace;
        EXPECT_TRUE(results[0] == results[i]) << "form " << i - 1 << " threshold " << threshold << " in place "
                                              << inPlace;
      }
    }
  }
}

TEST(AddGlowRows, LeavesPureWhiteAloneAndBrightensTheRest) {
  CCanvas canvas;
  CProjectInfo project;
  project.width = 8;
  project.height = 4;
  ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
  // The blurred glow is filled by hand, so only the adding is tested, not the blur that normally
  // feeds it.
  CImNav(canvas.glowBlurImage).Fill(0xFF808080u);
  CImage display(8, 4);
  CImNav nav(&display);
  nav.Fill(0xFF102030u);
  nav.GetRow(1)[3] = 0xFFFFFFFFu;
  ASSERT_EQ(kResultSuccess, CTN3Renderer::AddGlowRows(&canvas, &nav, 0, 3, 1));
  EXPECT_EQ(0xFFFFFFFFu, nav.GetRow(1)[3]);
  // 128 x 2200 >> 8 = 1100, capped at 270, less 15: every channel saturates.
  EXPECT_EQ(0xFFFFFFFFu, nav.GetRow(0)[0]);
  // Weak enough that no channel saturates: 19 is 0x13, which takes 0x10, 0x20 and 0x30 to 0x23,
  // 0x33 and 0x43.
  CImNav(canvas.glowBlurImage).Fill(0xFF040404u);
  nav.Fill(0xFF102030u);
  ASSERT_EQ(kResultSuccess, CTN3Renderer::AddGlowRows(&canvas, &nav, 0, 3, 1));
  // 4 x 2200 >> 8 = 34, less 15 = 19.
  EXPECT_EQ(0xFF233343u, nav.GetRow(2)[5]);
}

}  // namespace
