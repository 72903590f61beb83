#include "app/canvas/region_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/canvas/region_test_support.h"
#include "app/canvas/renderer.h"
#include "framework/imaging/row_targets.h"

namespace {

using region_test::Random;
using region_test::RowTargetSetting;

// One light's terms before they are rounded, in the double operations of
// the pixel form: the highlight (gloss + 1) x strength x s / (n - n s + s)
// and the diffuse share, each plus the half that rounds it.
struct Terms {
  double highlight = 0.0;
  double diffuse = 0.0;
};

Terms LightTerms(const LightRecord& light, const LightVector& n, uint32_t gloss, uint32_t matte) {
  Terms terms;
  const double s = static_cast<double>(light.halfway.x) * n.x - static_cast<double>(light.halfway.y) * n.y -
                   static_cast<double>(light.halfway.z) * n.z;
  if (gloss > 0 && light.specularLevel != 0 && s > 0.0) {
    const double shininess = light.shininess;
    terms.highlight =
        static_cast<double>(gloss + 1) * (s / (shininess - shininess * s + s) * light.specularStrength) + 0.5;
  }
  const double d = (static_cast<double>(light.direction.x) * n.x - static_cast<double>(light.direction.y) * n.y -
                    static_cast<double>(light.direction.z) * n.z) *
                   static_cast<double>(light.colour >> 24);
  terms.diffuse = (d < 0.0 ? 0.0 : d) * static_cast<double>(matte) + 0.5;
  return terms;
}

// How far a term lies above the integer it rounds to, or below the next:
// the knife edges are the terms within a few float roundings of one.
double EdgeDistance(double term) { return std::min(term - std::floor(term), std::ceil(term) - term); }

// A channel value for which the lit byte turns when the diffuse sum or the
// highlights' sum is one off, the sums staying clear of the spill; or, where
// no channel value does, a random one.
uint32_t ChannelOnTheEdge(int64_t diffuse, int64_t specular, int64_t diffuseStep, int64_t specularStep,
                          Random& random) {
  const auto byteOf = [&](int64_t d, int64_t s, int64_t c) { return (d * c + s * (c + 768)) >> 16; };
  const uint32_t start = random.Next() & 0xFFu;
  for (uint32_t i = 0; i < 256; ++i) {
    const int64_t c = (start + i) & 0xFFu;
    const int64_t d = diffuse + diffuseStep;
    const int64_t s = specular + specularStep;
    if (d * c + s * (c + 768) >= 0xFFFFFF || diffuse * c + specular * (c + 768) >= 0xFFFFFF) continue;
    if (byteOf(diffuse, specular, c) != byteOf(d, s, c)) return static_cast<uint32_t>(c);
  }
  return random.Next() & 0xFFu;
}

// Lights rows of pixels at the knife edges of their terms' rounding by every
// row form and by ShadePixel under the renderer's lights.
void TermsAtTheEdge(const CTN3Renderer& renderer, int32_t lightCount) {
  const region_rows::ReliefLights lights = region_rows::PrepareReliefLights(&renderer.GetLight(0), lightCount);
  ASSERT_NE(0, lights.provable);
  constexpr int32_t kWidth = 1000;
  constexpr int32_t kRows = 48;
  Random random{2024};
  std::vector<int32_t> paint[3];
  for (auto& heights : paint) heights.resize(kWidth);
  const std::vector<int32_t> paper(kWidth, 0);
  std::vector<ShineWord> shine(kWidth);
  std::vector<CPixel> colours(kWidth);
  std::vector<CPixel> expected(kWidth);
  int32_t edges = 0;
  int32_t mismatches = 0;
  for (int32_t r = 0; r < kRows; ++r) {
    const bool bent = r >= kRows / 2;
    const double kx = bent ? -0.7 - 0.013 * r : 0.0;
    const double dyBend = bent ? 3.1 * (r - kRows * 3 / 4) + 0.37 : 0.0;
    // Height differences of up to about a third of the relief's depth, so
    // that normals lean every way, toward both highlights among them.
    for (auto& heights : paint) {
      for (int32_t x = 0; x < kWidth; ++x) heights[x] = static_cast<int32_t>(random.Next() % 40000u);
    }
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t pick = random.Next();
      const uint32_t gloss = (pick & 7) == 0 ? 0 : 1 + ((pick >> 3) % 253);
      const uint32_t metal = (pick & 0x300) == 0 ? (pick >> 12) % 200 : 0;
      shine[x] = (gloss << 16) | metal;
      const int32_t dx = paint[1][std::max(x - 1, 0)] - paint[1][std::min(x + 1, kWidth - 1)];
      const int32_t dy = paint[0][x] - paint[2][x];
      const LightVector normal = CTN3Renderer::ReliefNormal(dx - (x - kWidth / 2) * kx, dy - dyBend);
      int64_t diffuse = 0;
      int64_t specular = 0;
      double nearest = 1.0;
      int64_t diffuseStep = 0;
      int64_t specularStep = 0;
      for (int32_t l = 0; l < lightCount; ++l) {
        const Terms terms = LightTerms(renderer.GetLight(l), normal, gloss, 255 - metal);
        diffuse += static_cast<int64_t>(terms.diffuse);
        specular += static_cast<int64_t>(terms.highlight);
        // The way the nearest term's rounding would go wrong.
        const double onDiffuse = EdgeDistance(terms.diffuse);
        const double onHighlight = terms.highlight > 0.0 ? EdgeDistance(terms.highlight) : 1.0;
        if (onDiffuse < nearest) {
          nearest = onDiffuse;
          diffuseStep = terms.diffuse - std::floor(terms.diffuse) < 0.5 ? -1 : 1;
          specularStep = 0;
        }
        if (onHighlight < nearest) {
          nearest = onHighlight;
          specularStep = terms.highlight - std::floor(terms.highlight) < 0.5 ? -1 : 1;
          diffuseStep = 0;
        }
      }
      CPixel colour = 0xFF000000u | (random.Next() & 0xFFFFFFu);
      if (nearest < 0.02) {
        ++edges;
        // One channel on the edge, the others as they come.
        const int shift = 8 * static_cast<int>(random.Next() % 3);
        colour = (colour & ~(0xFFu << shift)) |
                 (ChannelOnTheEdge(diffuse, specular, diffuseStep, specularStep, random) << shift);
      }
      colours[x] = colour;
      expected[x] = renderer.ShadePixel(normal, colour, nullptr, gloss, metal + 1, nullptr);
    }
    for (const RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
      if (!SetRowTarget(target)) continue;
      std::vector<CPixel> pixels = colours;
      const region_rows::ReliefRow row = region_test::LightingRow(paint, paper, paper, paper, 1, shine, pixels, kx, dyBend);
      region_rows::ShadeReliefRow(row, lights);
      for (int32_t x = 0; x < kWidth; ++x) {
        if (pixels[x] == expected[x]) continue;
        if (++mismatches <= 5) {
          ADD_FAILURE() << "row " << r << " column " << x << " form " << target << ": " << std::hex << pixels[x]
                        << " for " << expected[x];
        }
      }
    }
  }
  // Enough knife edges that a bound too small is met.
  EXPECT_GT(edges, 1000);
  EXPECT_EQ(0, mismatches);
}

// Pixels whose light terms lie at a knife edge of their rounding, each in a
// colour whose byte turns where that term is taken one off, flat and on a
// bent canvas, under the program's two lights, one of them and three: the
// vector forms decide a byte from float terms only where their bounds
// prove it and must light every such pixel as ShadePixel does, which bounds
// too small for the floats' error would not.
TEST(ReliefRows, TermsAtTheEdgeOfTheirRoundingLightAsShadePixel) {
  RowTargetSetting restore;
  CTN3Renderer program;
  ASSERT_EQ(kResultSuccess, program.SetUpLights());
  ASSERT_EQ(2, program.GetLightCount());
  const LightRecord records[3] = {program.GetLight(0), program.GetLight(1),
                                  MakeLightRecord(10.0f, 30.0f, 40.0f, 64, 200, 0xC0FFFFFFu)};
  for (const int32_t lightCount : {2, 1, 3}) {
    SCOPED_TRACE(lightCount);
    CTN3Renderer renderer;
    for (int32_t l = 0; l < lightCount; ++l) ASSERT_EQ(kResultSuccess, renderer.AddLight(records[l]));
    TermsAtTheEdge(renderer, lightCount);
  }
}

}  // namespace
