#include "app/layers/layer_blend_modes.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr CPixel Px(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return MakePixel(a, r, g, b); }
constexpr CPixel Grey(uint32_t a, uint32_t v) { return MakePixel(a, v, v, v); }

const GammaTable* Tables() { return &ProgramGammaTable; }

// Sets the thread's base function for one test and puts the starting value back.
class BaseFunctionScope {
 public:
  explicit BaseFunctionScope(LayerBlendFunction f) : saved_(BaseCompositeFunction) {
    BaseCompositeFunction = f;
  }
  ~BaseFunctionScope() { BaseCompositeFunction = saved_; }

 private:
  LayerBlendFunction saved_;
};

TEST(LayerGammaTables, HoldTheProgramWideValues) {
  const GammaTable* t = Tables();
  const uint16_t toLinear[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {16, 37}, {128, 1269}, {255, 4095}};
  for (const auto& row : toLinear) EXPECT_EQ(t->toLinear[row[0]], row[1]) << row[0];
  const uint16_t fromLinear[][2] = {{0, 0}, {1, 2}, {2, 3}, {2048, 170}, {4094, 255}, {4095, 255}};
  for (const auto& row : fromLinear) EXPECT_EQ(t->toChannel[row[0]], row[1]) << row[0];
}

// Opaque pixels: the frame hands back the blended colour as it is.
TEST(LayerBlendOperation, ChannelFormulas) {
  struct Case {
    LayerBlendModeId mode;
    uint32_t d, s, expected;
  };
  const Case cases[] = {
      {1, 100, 200, 100},  {2, 100, 200, 200},
      {7, 255, 255, 255},  {7, 128, 128, 64},   {7, 0, 200, 0},
      {8, 128, 128, 192},  {8, 0, 0, 0},
      {10, 128, 0, 1},     {10, 100, 50, 39},   {10, 200, 64, 173},
      {11, 200, 64, 101},  {11, 100, 200, 188},
      {12, 100, 0, 39},    {12, 100, 255, 161}, {12, 100, 128, 100}, {12, 255, 0, 255},
      {13, 50, 200, 150},  {13, 200, 50, 150},
      {14, 255, 255, 2},   {14, 100, 0, 100},   {14, 128, 128, 128},
      {15, 0, 255, 255},   {15, 100, 155, 255}, {15, 50, 155, 128},
      {16, 255, 0, 0},     {16, 200, 100, 115}, {16, 10, 100, 0},
      {17, 100, 100, 0},   {17, 200, 100, 45},
      {18, 200, 100, 255}, {18, 50, 60, 110},
      {19, 0, 255, 255},   {19, 100, 200, 232}, {19, 100, 128, 100},
      {19, 255, 0, 0},     {19, 200, 100, 185}, {19, 100, 10, 0},
      {20, 100, 200, 245}, {20, 50, 50, 0},     {20, 200, 200, 255},
      {21, 100, 200, 145}, {21, 250, 100, 200}, {21, 255, 127, 254}, {21, 0, 128, 1},
      {22, 100, 154, 0},   {22, 100, 155, 255},
      {23, 128, 128, 192}, {24, 200, 100, 45},  {25, 128, 128, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetBlendOperation(c.mode)(Grey(255, c.d), Grey(255, c.s)), Grey(255, c.expected))
        << "mode " << c.mode << " d " << c.d << " s " << c.s;
  }
}

TEST(LayerBlendOperation, TransparentSourceOrDestinationGivesTheSource) {
  const CPixel clearSource = Px(0, 0x12, 0x34, 0x56);
  const CPixel clearDest = Px(0, 0x65, 0x43, 0x21);
  const CPixel opaque = Px(255, 10, 200, 90);
  const CPixel partial = Px(90, 240, 30, 130);
  for (LayerBlendModeId mode = 0; mode < kLayerBlendModeCount; ++mode) {
    if (mode == kLayerBlendDissolve) continue;
    LayerBlendOperation op = GetBlendOperation(mode);
    EXPECT_EQ(op(opaque, clearSource), clearSource) << mode;
    EXPECT_EQ(op(clearDest, partial), partial) << mode;
  }
}

TEST(LayerBlendOperation, PartlyTransparentDestinationFadesTowardTheSource) {
  // Max at destination alpha 128 (factor 129): red 200 blends, then falls back
  // toward the source's 100; green already equals the source.
  EXPECT_EQ(GetBlendOperation(2)(Px(128, 200, 10, 77), Px(200, 100, 60, 77)),
            Px(200, 150, 60, 77));
  // Multiply: channels below the source rise toward it.
  EXPECT_EQ(GetBlendOperation(7)(Px(128, 200, 100, 50), Px(255, 100, 200, 0)),
            Px(255, 89, 139, 0));
  // At destination alpha 254 the factor is 2: nearly nothing of the fade shows.
  EXPECT_EQ(GetBlendOperation(7)(Px(254, 200, 100, 50), Px(255, 100, 200, 0)),
            Px(255, 78, 78, 0));

  // At destination alpha 1 every mode comes out as the source's colour.
  const CPixel src = Px(200, 30, 140, 220);
  const CPixel thinDest = Px(1, 250, 20, 90);
  for (LayerBlendModeId mode = 1; mode < kLayerBlendModeCount; ++mode) {
    if (mode == kLayerBlendDissolve) continue;
    EXPECT_EQ(GetBlendOperation(mode)(thinDest, src), src) << mode;
  }
}

TEST(LayerBlendOperation, AlphaBurn) {
  // Burn 200+150-255-32 = 63 and 100+200-287 = 13, blue clamped at 0; then the
  // source-alpha fade (factor 85 for alpha 128) pulls it toward the source.
  const CPixel src = Px(128, 150, 200, 0);
  EXPECT_EQ(GetBlendOperation(27)(Px(255, 200, 100, 255), src), Px(128, 91, 75, 0));
  // Over a half-transparent destination the frame's fade comes first.
  EXPECT_EQ(GetBlendOperation(27)(Px(128, 200, 100, 255), src), Px(128, 120, 137, 0));
  // An opaque source leaves nothing of the burn.
  EXPECT_EQ(GetBlendOperation(27)(Px(255, 200, 100, 255), Px(255, 150, 200, 0)),
            Px(255, 150, 200, 0));
}

TEST(LayerBlendOperation, Hue) {
  LayerBlendOperation hue = GetBlendOperation(3);
  // A grey source gives the destination itself, its alpha included.
  EXPECT_EQ(hue(Px(128, 255, 0, 0), Grey(255, 128)), Px(128, 255, 0, 0));
  // Green's hue at the destination's lightness and saturation.
  EXPECT_EQ(hue(Px(255, 200, 100, 100), Px(255, 0, 255, 0)), Px(255, 100, 200, 100));
  // The blended pixel carries the source alpha.
  EXPECT_EQ(hue(Px(255, 200, 100, 100), Px(77, 0, 255, 0)), Px(77, 100, 200, 100));
  // A grey destination stays grey.
  EXPECT_EQ(hue(Grey(255, 90), Px(255, 0, 255, 0)), Grey(255, 90));
}

TEST(LayerBlendOperation, SaturationFromSourceChroma) {
  LayerBlendOperation sat = GetBlendOperation(4);
  // Destination luma 124; the source's chroma 50 on 256 pulls every channel toward it.
  EXPECT_EQ(sat(Px(255, 200, 100, 50), Px(255, 100, 50, 50)), Px(255, 139, 119, 110));
  // A source without chroma leaves the luma grey.
  EXPECT_EQ(sat(Px(255, 200, 100, 50), Grey(255, 0)), Grey(255, 124));
  // Full chroma keeps the destination as it is.
  EXPECT_EQ(sat(Px(255, 200, 100, 50), Px(255, 255, 0, 0)), Px(255, 200, 100, 50));
}

TEST(LayerBlendOperation, ColourAndLuminosityInLab) {
  LayerBlendOperation colour = GetBlendOperation(5);
  LayerBlendOperation luminosity = GetBlendOperation(6);
  // Greys: colour keeps the destination's lightness, luminosity takes the source's.
  EXPECT_EQ(colour(Grey(255, 128), Grey(255, 200)), Grey(255, 128));
  EXPECT_EQ(luminosity(Grey(255, 128), Grey(255, 200)), Grey(255, 200));
  const CPixel dest = Px(255, 40, 160, 90);
  const CPixel src = Px(255, 200, 60, 30);
  EXPECT_EQ(colour(dest, src), Px(255, 238, 93, 58));
  EXPECT_EQ(luminosity(dest, src), Px(255, 0, 128, 61));
  // Out of gamut: red's a and b at a mid-grey's lightness clamp to full red.
  EXPECT_EQ(colour(Grey(255, 128), Px(255, 255, 0, 0)), Px(255, 255, 4, 1));
  EXPECT_EQ(luminosity(Px(255, 255, 0, 0), Grey(255, 128)), Px(255, 255, 4, 1));
}

TEST(LayerBlendDissolve, ShowsTheSourceByHashedPosition) {
  LayerBlendFunction dissolve = GetBlendFunction(kLayerBlendDissolve, 2);
  const CPixel dest = Px(255, 1, 2, 3);
  const CPixel opaque = Px(255, 40, 50, 60);
  // Position 0 hashes to 51 and position 1 to 220: a pixel shows when its
  // alpha plus the hash passes 255, and then it shows opaque.
  struct Case {
    uint32_t seed, alpha;
    bool shows;
  };
  const Case cases[] = {{0, 204, false}, {0, 205, true}, {1, 35, false}, {1, 36, true}};
  for (LayerBlendFunction base : {GetDefaultBlendFunction(2), GetDefaultBlendFunction(0)}) {
    BaseFunctionScope scope(base);
    const CPixel hidden = base == &CopySource ? 0u : dest;
    for (const Case& c : cases) {
      MixSeed = c.seed;
      const CPixel src = Px(c.alpha, 40, 50, 60);
      EXPECT_EQ(dissolve(dest, src, Tables()), c.shows ? opaque : hidden)
          << c.seed << " " << c.alpha;
      EXPECT_EQ(GetBlendOperation(kLayerBlendDissolve)(dest, src), c.shows ? opaque : hidden);
    }
    EXPECT_EQ(dissolve(dest, Px(0, 40, 50, 60), Tables()), hidden);
    EXPECT_EQ(dissolve(dest, opaque, Tables()), opaque);
  }
}

TEST(LayerBlendFunction, BaseFunctions) {
  const GammaTable* t = Tables();
  LayerBlendFunction over = GetDefaultBlendFunction(2);
  const CPixel src = Px(128, 255, 0, 128);
  // 255 and 0 meet halfway in linear light (2056 and 2039), which is 170 and 169.
  EXPECT_EQ(over(Px(255, 0, 255, 128), src, t), Px(255, 170, 169, 128));
  EXPECT_EQ(over(Px(128, 0, 255, 128), src, t), Px(192, 201, 133, 128));
  // Equal colours go through the tables too: 1 has no linear value of its own.
  EXPECT_EQ(over(Grey(255, 1), Grey(128, 1), t), Grey(255, 0));
  EXPECT_EQ(over(Grey(128, 1), Grey(128, 1), t), Grey(192, 0));
  EXPECT_EQ(over(Px(200, 1, 2, 3), Px(0, 9, 9, 9), t), Px(200, 1, 2, 3));
  EXPECT_EQ(over(Px(200, 1, 2, 3), Px(255, 9, 9, 9), t), Px(255, 9, 9, 9));
  EXPECT_EQ(over(Px(0, 1, 2, 3), Px(7, 9, 9, 9), t), Px(7, 9, 9, 9));

  // The opaque lerp ignores the destination's alpha and always ends opaque.
  EXPECT_EQ(LerpOpaqueLinear(Px(64, 0, 255, 128), src, t), Px(255, 170, 169, 128));
  EXPECT_EQ(LerpOpaqueLinear(Px(64, 1, 2, 3), Px(0, 9, 9, 9), t), Px(64, 1, 2, 3));
  EXPECT_EQ(LerpOpaqueLinear(Px(64, 1, 2, 3), Px(255, 9, 9, 9), t), Px(255, 9, 9, 9));

  EXPECT_EQ(CopySource(Px(64, 1, 2, 3), Px(0, 9, 9, 9), t), Px(0, 9, 9, 9));
  EXPECT_EQ(GetDefaultBlendFunction(0), &CopySource);
  EXPECT_EQ(GetDefaultBlendFunction(1), &LerpOpaqueLinear);
}

TEST(LayerBlendFunction, AppliesTheOperationThenTheBaseFunction) {
  const GammaTable* t = Tables();
  const CPixel dest = Px(255, 0, 255, 128);
  // Screen gives (128; 255, 255, 128), laid over the opaque destination in linear light.
  EXPECT_EQ(GetBlendFunction(8, 2)(dest, Px(128, 255, 0, 0), t), Px(255, 170, 255, 128));
  {
    BaseFunctionScope scope(&CopySource);
    EXPECT_EQ(GetBlendFunction(8, 2)(dest, Px(128, 255, 0, 0), t), Px(128, 255, 255, 128));
  }
  // A transparent source leaves the destination, whatever the base function.
  for (LayerBlendModeId mode = 1; mode < kLayerBlendModeCount; ++mode) {
    if (mode == kLayerBlendPassThrough) continue;
    BaseFunctionScope scope(&CopySource);
    if (mode == kLayerBlendDissolve) BaseCompositeFunction = GetDefaultBlendFunction(2);
    EXPECT_EQ(GetBlendFunction(mode, 0)(dest, Px(0, 9, 9, 9), t), dest) << mode;
  }
}

TEST(LayerBlendFunction, Catalogue) {
  for (BlendVariant v = 0; v < 3; ++v) {
    for (LayerBlendModeId mode : {0, 26, 28, -1}) {
      EXPECT_EQ(GetBlendFunction(mode, v), GetDefaultBlendFunction(v)) << mode << " " << v;
    }
    EXPECT_EQ(GetBlendFunction(23, v), GetBlendFunction(8, v));
    EXPECT_EQ(GetBlendFunction(24, v), GetBlendFunction(17, v));
    EXPECT_EQ(GetBlendFunction(25, v), GetBlendFunction(7, v));
    EXPECT_NE(GetBlendFunction(27, v), GetDefaultBlendFunction(v));
  }
  for (LayerBlendModeId mode : {0, 26, 28, -1}) {
    EXPECT_EQ(GetBlendOperation(mode)(Px(255, 1, 2, 3), Px(9, 8, 7, 6)), Px(9, 8, 7, 6)) << mode;
  }
}

TEST(LayerBlendModeNames, MapBothWays) {
  EXPECT_EQ(kLayerBlendModeNameIds[0], 0xB2D05EA9u);
  EXPECT_EQ(kLayerBlendModeNameIds[25], 0xB2D05EC2u);
  EXPECT_EQ(kLayerBlendModeNameIds[26], 0xB2D05EC4u);
  EXPECT_EQ(kLayerBlendModeNameIds[27], 0xB2D05EC3u);
  for (LayerBlendModeId mode = 0; mode < kLayerBlendModeCount; ++mode) {
    EXPECT_EQ(LayerBlendModeForNameId(kLayerBlendModeNameIds[mode]), mode);
  }
  EXPECT_EQ(LayerBlendModeForNameId(0xB2D05EC5u), kLayerBlendNormal);
  EXPECT_EQ(LayerBlendModeForNameId(0), kLayerBlendNormal);
}

TEST(BumpBlend, Functions) {
  EXPECT_EQ(BumpWeighted(100, 200, 255), 200);
  EXPECT_EQ(BumpWeighted(100, 200, 0), 100);
  EXPECT_EQ(BumpWeighted(200, 100, 128), 150);
  EXPECT_EQ(BumpWeighted(-100, 100, 128), 1);
  EXPECT_EQ(BumpMax(-5, 3, 0), 3);
  EXPECT_EQ(BumpMax(7, -2, 0), 7);
  EXPECT_EQ(BumpAdd(100, -30, 0), 70);

  BumpBlendFunction slot = nullptr;
  const std::pair<int32_t, BumpBlendFunction> modes[] = {
      {0, &BumpMax}, {1, &BumpWeighted}, {2, &BumpAdd}, {3, &BumpMax}, {-1, &BumpMax}};
  for (const auto& [mode, expected] : modes) {
    SelectBumpBlend(&slot, mode);
    EXPECT_EQ(slot, expected) << mode;
  }
}

// Bands composite at once: one worker's seed and base function must not
// reach another's pixels.
TEST(LayerBlendDissolve, SeedAndBaseFunctionBelongToTheThread) {
  BaseFunctionScope scope(&CopySource);
  MixSeed = 0;
  CPixel seenThere = 1;
  std::thread worker([&] {
    MixSeed = 1;
    // Alpha 36 shows at position 1, not at 0; the worker's base is the starting one.
    seenThere = GetBlendOperation(kLayerBlendDissolve)(Px(255, 1, 2, 3), Px(36, 4, 5, 6));
  });
  worker.join();
  EXPECT_EQ(seenThere, Px(255, 4, 5, 6));
  EXPECT_EQ(MixSeed, 0u);
  EXPECT_EQ(BaseCompositeFunction, &CopySource);
  EXPECT_EQ(GetBlendOperation(kLayerBlendDissolve)(Px(255, 1, 2, 3), Px(36, 4, 5, 6)), 0u);
}

}  // namespace
