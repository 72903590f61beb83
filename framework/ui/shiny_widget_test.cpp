/*
 * Checks the glossy face at two levels: the functions for normals and single pixels on hand-picked
 * inputs, and whole widgets painted into small images whose pixels are read back. A widget test
 * sizes the widget, hands it a new source image, has its settings in place before PaintImage or
 * Draw, and then inspects the widget image or the stale flags. Widgets without lights of their own
 * are lit by the shared LightList, so a test that changed that list would alter the results of
 * others. The last test paints the same scene under different row targets and wants identical
 * pixels.
 */
#include "framework/ui/shiny_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets_test_support.h"
#include "framework/ui/shiny_shading_simd.h"

namespace {

// The image is allocated here and not freed: it is meant to be passed to SetSourceImage, which
// takes it over.
CImage* SolidImage(int32_t w, int32_t h, CPixel colour) {
  auto* image = new CImage(w, h);
  CImNav nav(image);
  nav.Fill(colour);
  return image;
}

CPixel PixelAt(CImage* image, int32_t x, int32_t y) {
  CImNav nav(image);
  return nav.GetRow(y)[x];
}

// Counts height-map builds to show the map is made only when the source changes.
class CountingShinyWidget : public CShinyWidget {
 public:
  // Counts and then forwards, so the widget still gets a real height map to shade from.
  ResultCode BuildHeightMap() override {
    ++builds;
    return CShinyWidget::BuildHeightMap();
  }
  int32_t builds = 0;
};

// Widget and source have the same size and the angle is 0, so a face pixel lands on its own
// coordinates and alpha can be compared one to one.
TEST(ShinyWidget, UnturnedFaceLandsPixelForPixelWithItsLastColumnClear) {
  CShinyWidget widget;
  ASSERT_EQ(widget.SetSize(6, 5, 0), kResultSuccess);
  CImage* source = SolidImage(6, 5, 0xFF808080u);
  {
    CImNav nav(source);
    // The blur spreads the neighbours' heights into this pixel, yet its result must stay clear,
    // because alpha is taken from the source pixel and not from the height map.
    nav.GetRow(2)[2] = 0x00808080u;  // a hole in the shape
  }
  ASSERT_EQ(widget.SetSourceImage(source, 0), kResultSuccess);
  ASSERT_EQ(widget.PaintImage(), kResultSuccess);
  CImage* image = widget.GetImage();
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const uint32_t expected = (x == 5 || (x == 2 && y == 2)) ? 0u : 255u;
      EXPECT_EQ(PixelAlpha(PixelAt(image, x, y)), expected) << x << "," << y;
    }
  }
  // PaintImage alone clears both flags; no Draw is needed for that.
  EXPECT_EQ(widget.height_dirty, 0);
  EXPECT_EQ(widget.shine_dirty, 0);
}

TEST(ShinyWidget, FlatAreaShadesEveryPixelAlike) {
  CShinyWidget widget;
  // Alpha 255 gives the height 255 x 257 = 65535 everywhere, and with no blur nothing disturbs it,
  // so both slopes are 0 at each pixel.
  widget.blur_factor = 0.0f;  // the heights stay exactly flat
  ASSERT_EQ(widget.SetSize(8, 8, 0), kResultSuccess);
  ASSERT_EQ(widget.SetSourceImage(SolidImage(8, 8, 0xFF4070A0u), 0), kResultSuccess);
  ASSERT_EQ(widget.PaintImage(), kResultSuccess);
  // The remaining defaults describe the widget's state here: no environment, and a turn of zero
  // with sine 0 and cosine 65536.
  ShinyShadeInputs inputs;
  inputs.lights = &LightList;
  const ShinyNormal up{0, 0, 16384};
  const uint32_t expected = ShinyShadePixel(0xFF4070A0u, up, up, inputs);
  // The inner loop stops at 7 because the last column of an unturned face stays clear.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(PixelAt(widget.GetImage(), x, y), expected) << x << "," << y;
}

TEST(ShinyWidget, TheProgramStartsWithTheTwoDefaultLights) {
  ASSERT_EQ(LightList.count, 2);
  const CLight defaults;
  const struct {
    float x, y, z;
    uint32_t colour;
  } expected[2] = {{-50.0f, 50.0f, 40.0f, 0xFFFFFFFFu}, {100.0f, -100.0f, 10.0f, 0x80D0D0FFu}};
  for (int32_t i = 0; i < 2; ++i) {
    const CLight& light = LightList.data[i];
    // GetDirection hands back a unit vector, so the expected position is divided by its length:
    // the first light has the square root of 6600, about 81.24, which makes x about -0.615.
    const float length = std::sqrt(expected[i].x * expected[i].x + expected[i].y * expected[i].y +
                                   expected[i].z * expected[i].z);
    float x = 0, y = 0, z = 0;
    light.GetDirection(x, y, z);
    EXPECT_NEAR(x, expected[i].x / length, 1e-6f) << i;
    EXPECT_NEAR(y, expected[i].y / length, 1e-6f) << i;
    EXPECT_NEAR(z, expected[i].z / length, 1e-6f) << i;
    EXPECT_EQ(light.GetColour(), expected[i].colour) << i;
    EXPECT_EQ(light.GetDiffuseStrength(), defaults.GetDiffuseStrength()) << i;
    EXPECT_EQ(light.GetSpecularExponent(), defaults.GetSpecularExponent()) << i;
    EXPECT_EQ(light.GetActive(), defaults.GetActive()) << i;
  }
}

TEST(ShinyWidget, NormalsKeepUnitLength) {
  EXPECT_EQ(ShinyNormalFromGradient(0, 0, 1.0f).z, 16384);
  // The expected heights fit z = h / 2 - 16384 with halves rounded to even: 65535 gives 16383.5
  // and so 16384, while 32767 gives -0.5 and so 0, a normal lying flat on its side.
  EXPECT_EQ(ShinyNormalFromHeight(0, 0, 65535, 1.0f).z, 16384);
  EXPECT_EQ(ShinyNormalFromHeight(0, 0, 32767, 1.0f).z, 0);
  struct Case {
    int32_t a, b, h;
    float f;
    bool dome;
  };
  // The gradient form takes no height, so h is 0 in those rows. The rows cover steep and tiny
  // slopes, both signs, and heights on either side of the middle.
  const Case cases[] = {{3000, 4000, 0, 1.0f, false}, {-120, 7, 0, 2.5f, false}, {1, 0, 0, 1.0f, false},
                        {3000, 4000, 50000, 1.0f, true}, {-5, 9, 10000, 1.0f, true}, {0, 1, 32767, 0.5f, true}};
  for (const Case& c : cases) {
    const ShinyNormal n = c.dome ? ShinyNormalFromHeight(c.a, c.b, c.h, c.f) : ShinyNormalFromGradient(c.a, c.b, c.f);
    const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    // The components are rounded to integers, so the length can miss 16383 slightly; 2 is the
    // allowance.
    EXPECT_NEAR(length, 16383.0, 2.0) << c.a << "," << c.b << "," << c.h;
    EXPECT_EQ(n.x > 0, c.a > 0);  // the normal leans the way the slope falls
  }
  // Without slopes to lean on, the height alone is kept.
  EXPECT_EQ(ShinyNormalFromHeight(5, 5, 49151, 0.0f).z, 8192);  // 8191.5 to even
}

TEST(ShinyWidget, SaturatedSumsGiveWhiteAndOneHotChannelSpills) {
  vCArray<CLight> lights;
  ASSERT_EQ(lights.SetCount(1), kResultSuccess);
  // The light stands exactly along the normal, so its diffuse share is at its greatest.
  lights.ElementAt(0).SetDirection(0.0f, 0.0f, 1.0f);
  lights.ElementAt(0).SetDiffuseStrength(8.0f);
  ShinyShadeInputs inputs;
  inputs.lights = &lights;
  const ShinyNormal up{0, 0, 16384};
  // The colour saturates but the alpha 0x80 must come through untouched.
  EXPECT_EQ(ShinyShadePixel(0x80FFFFFFu, up, up, inputs), 0x80FFFFFFu);

  // Pure red lit hard: red saturates and its excess reaches green and blue alike.
  lights.ElementAt(0).SetDiffuseStrength(1.5f);
  const uint32_t hot = ShinyShadePixel(0xFFFF0000u, up, up, inputs);
  EXPECT_EQ(PixelRed(hot), 255u);
  EXPECT_GT(PixelGreen(hot), 0u);
  EXPECT_EQ(PixelGreen(hot), PixelBlue(hot));
  EXPECT_EQ(PixelAlpha(hot), 255u);
}

TEST(ShinyWidget, EnvironmentTintsTheReflection) {
  CImage blue(16, 16);
  CImNav env(&blue);
  // One colour throughout makes the result independent of which spot the normal reflects.
  env.Fill(0xFF0000FFu);
  ShinyShadeInputs inputs;
  const ShinyNormal up{0, 0, 16384};
  const uint32_t plain = ShinyShadePixel(0xFFC0C0C0u, up, up, inputs);
  inputs.environment = &env;
  inputs.environment_strength = 200;
  const uint32_t tinted = ShinyShadePixel(0xFFC0C0C0u, up, up, inputs);
  // Red must stay equal, not merely close: the reflection is added to the shade, and a blend with
  // pure blue would have lowered red.
  EXPECT_EQ(PixelRed(tinted), PixelRed(plain));
  EXPECT_GT(PixelBlue(tinted), PixelBlue(plain) + 100u);
}

TEST(ShinyWidget, QuarterTurnStandsTheFaceUpright) {
  CShinyWidget widget;
  ASSERT_EQ(widget.SetSize(12, 12, 0), kResultSuccess);
  ASSERT_EQ(widget.SetSourceImage(SolidImage(10, 4, 0xFFFFFFFFu), 0), kResultSuccess);
  // The turned 10 x 4 face should cover about 4 x 10 pixels.
  widget.angle = static_cast<float>(std::numbers::pi / 2);
  // The widget is wider than the source: the face is scaled by 12 / 10.
  widget.scale = 10.0f / 12.0f;
  ASSERT_EQ(widget.PaintImage(), kResultSuccess);
  // The start values lie outside the image. If nothing were drawn, the height would come out as -1
  // - 99 + 1 = -99 and fail the check below, although the width check would pass.
  int32_t min_x = 99, max_x = -1, min_y = 99, max_y = -1;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x)
      if (PixelAlpha(PixelAt(widget.GetImage(), x, y)) != 0) {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      }
  // One pixel of slack in either direction allows for the resampling at the edges.
  EXPECT_LE(max_x - min_x + 1, 5);
  EXPECT_GE(max_y - min_y + 1, 9);
}

TEST(ShinyWidget, HeightsRebuildOnlyWhenTheSourceChanges) {
  CountingShinyWidget widget;
  EXPECT_EQ(widget.SetSourceImage(nullptr, 0), kResultBadParameter);
  ASSERT_EQ(widget.SetSize(6, 6, 0), kResultSuccess);
  ASSERT_EQ(widget.SetSourceImage(SolidImage(6, 6, 0xFF202020u), 0), kResultSuccess);
  CImage target(6, 6);
  const Rect all{0, 0, 6, 6};
  ASSERT_EQ(widget.Draw(all, &target, 255), kResultSuccess);
  // Nothing is stale at the second drawing, so the count must stay at 1.
  ASSERT_EQ(widget.Draw(all, &target, 255), kResultSuccess);
  EXPECT_EQ(widget.builds, 1);
  EXPECT_EQ(widget.HandleAppMessage(CShinyWidget::kMessageShineChanged, nullptr, 0, 0), 0);
  // The message only marks the shading; the work waits for the next Draw, which then reuses the
  // existing heights.
  EXPECT_EQ(widget.shine_dirty, 1);
  ASSERT_EQ(widget.Draw(all, &target, 255), kResultSuccess);
  EXPECT_EQ(widget.builds, 1);
  EXPECT_EQ(widget.shine_dirty, 0);
  // The new source has the same size as the old one, so the rebuild must come from the change of
  // image and not from a change of size.
  ASSERT_EQ(widget.SetSourceImage(SolidImage(6, 6, 0xFF404040u), 0), kResultSuccess);
  ASSERT_EQ(widget.Draw(all, &target, 255), kResultSuccess);
  EXPECT_EQ(widget.builds, 2);
  EXPECT_EQ(widget.GetTypeTag(), WidgetTypeTag::kShinyWidget);
}

// The vector forms of the shading and of the turned, scaled resampling
// against the pixel form, pixel for pixel:
// a shape of mixed colours with soft edges and holes, under settings that
// reach every step (the bulge, a reflection with its edges, one a pixel
// wide, dark and non-metallic lights,
// light hard enough to spill and to whiten, sums past 2^28 and below 0, an
// inactive light).
TEST(ShinyWidget, VectorShadingMatchesThePixelForm) {
  // Neither this width nor the widget's 70 divides by 4 or 8, so code taking that many pixels at a
  // time meets a remainder in a row.
  constexpr int32_t kWidth = 61, kHeight = 37;
  // With solid edges the outermost pixels are opaque, so that the turned
  // face's rim, whose corners lie partly outside the picture, is drawn.
  const auto make_source = [](bool solid_edges) {
    auto* image = new CImage(kWidth, kHeight);
    CImNav nav(image);
    // The seed restarts with each call, so all runs of a setting get the same picture even though
    // each needs an image of its own to give away.
    uint32_t seed = 99;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int32_t edge = std::min({x, y, kWidth - 1 - x, kHeight - 1 - y});
        // Alpha climbs by 42 per pixel from the border: 0 at the rim, 126 at distance 3, 210 at
        // distance 5, then 255.
        uint32_t alpha = edge >= 6 || (solid_edges && edge == 0) ? 255u : static_cast<uint32_t>(edge * 42);
        // Blocks of 7 x 5 pixels are cleared. The one at x 28 to 34, y 0 to 4 touches the border,
        // so even a solid rim has gaps.
        if ((x / 7 + y / 5) % 9 == 4) alpha = 0;  // holes
        // The shift leaves 24 bits, which keeps the random colour out of the alpha byte, and drops
        // the low bits, the least random ones of such a generator.
        nav.GetRow(y)[x] = (alpha << 24) | (seed >> 8);
      }
    }
    return image;
  };
  // The widest picture, 37 x 23, peaks at 36 x 7 = 252 in red and 22 x 11 = 242 in green, so
  // neither spills into the next channel; the blue product can exceed 255 and is masked.
  const auto make_environment = [](int32_t width) {
    auto* image = new CImage(width, 23);
    CImNav nav(image);
    for (int32_t y = 0; y < 23; ++y)
      for (int32_t x = 0; x < width; ++x) nav.GetRow(y)[x] = 0xFF000000u | (x * 7u << 16) | (y * 11u << 8) | ((x * y) & 255u);
    return image;
  };
  struct Setting {
    const char* what;
    int32_t environment;  // its width; 0: none
    float angle, curvature, slope;
    int lights;  // 0: the defaults; 1: a set of unusual lights
    bool solid_edges = false;
  };
  const Setting settings[] = {
      {"default lights, bulge, slight turn", 0, 0.05f, 0.2f, 1.0f, 0},
      {"reflection, steep slopes", 37, 0.7f, 0.0f, 2.5f, 0},
      {"unusual lights, inward bulge", 37, -0.3f, -0.4f, 1.0f, 1},
      {"flat slopes", 0, 0.0f, 0.0f, 0.0f, 1},
      {"light far past full, sums beyond 2^28", 37, 0.2f, 0.1f, 1.0f, 2},
      {"a reflection one pixel wide", 1, 0.4f, 0.2f, 1.5f, 0},
      {"opaque edges, the rim drawn", 0, 0.3f, 0.1f, 1.0f, 0, true},
  };
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.what);
    // Holds the result of the first run for this setting, the reference for the later ones.
    std::vector<CPixel> plain;
    // A failed ASSERT leaves just this lambda. If a run stops before storing its pixels, plain
    // stays empty and the next run becomes the reference.
    ForEachRowTarget([&] {
      CShinyWidget widget;
      ASSERT_EQ(widget.SetSize(70, 50, 0), kResultSuccess);
      ASSERT_EQ(widget.SetSourceImage(make_source(setting.solid_edges), 0), kResultSuccess);
      if (setting.environment > 0) widget.environment_image = make_environment(setting.environment);
      widget.angle = setting.angle;
      widget.curvature = setting.curvature;
      widget.slope_factor = setting.slope;
      if (setting.lights == 1) {
        ASSERT_EQ(widget.lights.SetCount(4), kResultSuccess);
        CLight& dark = widget.lights.ElementAt(0);
        dark.SetDirection(30.0f, 10.0f, 20.0f);
        dark.SetFurtherFlag(1);
        dark.SetColour(0xC0FF8040u);
        CLight& plastic = widget.lights.ElementAt(1);
        plastic.SetMetallic(0);
        plastic.SetSpecularStrength(2.5f);
        plastic.SetSpecularSize(0.1f);
        plastic.SetColour(0xFF40C0FFu);
        CLight& hard = widget.lights.ElementAt(2);
        hard.SetDirection(-10.0f, -20.0f, 50.0f);
        hard.SetDiffuseStrength(3.0f);
        CLight& off = widget.lights.ElementAt(3);
        // An inactive light must drop out of the setup, which is why the count below expects 3 of
        // these 4.
        off.SetActive(0);
      }
      if (setting.lights == 2) {
        // Sums of the strong light pass 2^28 and those of the dark one fall below 0.
        ASSERT_EQ(widget.lights.SetCount(2), kResultSuccess);
        widget.lights.ElementAt(0).SetDiffuseStrength(90.0f);
        widget.lights.ElementAt(1).SetFurtherFlag(1);
        widget.lights.ElementAt(1).SetDiffuseStrength(60.0f);
      }
      ASSERT_EQ(widget.PaintImage(), kResultSuccess);
      // The settings are ones the vector form takes on.
      ShinyVectorSetup setup;
      // working_lights is read after PaintImage has run. Without this check, equal pictures could
      // also mean that the vector form had not been used.
      EXPECT_TRUE(ShinyVectorSetupFor(widget.working_lights, GetBackgroundLightChannels(), nullptr, 0, 0, 0, 0, 0,
                                      65536, widget.slope_factor, 2, 0, 0, 0, setup));
      EXPECT_EQ(setup.light_count, setting.lights == 1 ? 3 : 2);
      CImNav result(widget.GetImage());
      std::vector<CPixel> pixels;
      for (int32_t y = 0; y < result.GetHeight(); ++y)
        for (int32_t x = 0; x < result.GetWidth(); ++x) pixels.push_back(result.GetRow(y)[x]);
      if (plain.empty()) {
        plain = pixels;
        return;
      }
      // Guards the indexing of plain in the next loop.
      ASSERT_EQ(pixels.size(), plain.size());
      // Stops at the first difference. The index runs row by row, so in a 70 wide image pixel 145
      // is x 5, y 2.
      for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], plain[i]) << std::hex << "pixel " << std::dec << i;
    });
  }
}

}  // namespace
