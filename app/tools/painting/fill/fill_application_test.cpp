#include <gtest/gtest.h>

#include <cmath>

#include "app/layers/paint_layer.h"
#include "app/tools/painting/fill/fill_test_support.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using FillApplicationTest = fill_test::FillFixture;

uint32_t Red(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return c & 0xFF; }
uint32_t Alpha(uint32_t c) { return c >> 24; }

TEST_F(FillApplicationTest, FullCoverageOfATransparentSeedPaintsTheColourItself) {
  Canvas(6, 4);
  SetColour(0xFF3366CCu);
  backbone.paintParameter = 1.0f;
  ASSERT_EQ(kResultHandled, FillAt(1.0f, 1.0f));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(0xFF3366CCu, ColourAt(x, y)) << x << "," << y;
  // Gloss and metal reach their targets of paint parameter 1; the wet flag is cleared.
  const CPaintCell cell = surface->CellAt(2, 2);
  EXPECT_EQ(254, cell.metal);
  EXPECT_EQ(254, cell.GetGlossValue());
  EXPECT_EQ(0, cell.GetFlag());
  EXPECT_EQ(nullptr, surface->Map()->GetTransitTileLocked(0, 1));  // the coverage is consumed
}

TEST_F(FillApplicationTest, ARimOfSeedAndBlackKeepsItsBlackOverTheNewPaint) {
  // The rim cell is half white (the seed) and half black in linear light;
  // the search gave it half coverage.
  dab_test::Surface& s = Canvas(2, 1);
  s.Fill(Rect{0, 0, 1, 1}, 0xFFAAAAAAu);
  SetColour(0xFFFF0000u);
  tool.PrepareSearch(0xFFFFFFFFu);
  TransitAccess(s.Map(), 0).Write(0, 0, 32768);
  tool.ApplyFillColour(&s.target, Rect{0, 0, 1, 1});
  const uint32_t c = ColourAt(0, 0);
  // The black comes back at half the cell's alpha over opaque red: red at
  // half in linear light (170), green and blue near 0, still opaque.
  EXPECT_EQ(255u, Alpha(c));
  EXPECT_NEAR(170.0, Red(c), 2.0);
  EXPECT_LE(Green(c), 10u);
  EXPECT_LE(Blue(c), 10u);
}

TEST_F(FillApplicationTest, ThePaintLockKeepsEveryAlpha) {
  dab_test::Surface& s = Canvas(4, 1);
  s.layer->preserveTransparency = 1;
  s.Fill(Rect{2, 0, 3, 1}, 0x40102030u);
  SetColour(0xFFFF8000u);
  tool.PrepareSearch(0);
  TransitAccess transit(s.Map(), 0);
  for (int32_t x = 0; x < 4; ++x) transit.Write(x, 0, 65535);
  tool.ApplyFillColour(&s.target, Rect{0, 0, 4, 1});
  EXPECT_EQ(0x00FF8000u, ColourAt(0, 0));
  EXPECT_EQ(0x40u, Alpha(ColourAt(2, 0)));
}

// The grey a black-to-white gradient gives at t.
uint32_t GreyAt(float t) {
  const auto g = static_cast<uint32_t>(std::lround(255.0f * std::clamp(t, 0.0f, 1.0f)));
  return 0xFF000000u | (g << 16) | (g << 8) | g;
}

struct GradientCase {
  const char* what;
  int32_t type;
  int32_t reverse;
  Vec2 start, end;
  Point cell;
  float t;
};

TEST_F(FillApplicationTest, EachGradientTypeMeasuresItsParameter) {
  const GradientCase cases[] = {
      {"linear at the start", 0, 0, {2, 5}, {12, 5}, {2, 9}, 0.0f},
      {"linear along", 0, 0, {2, 5}, {12, 5}, {7, 1}, 0.5f},
      {"linear beyond the end", 0, 0, {2, 5}, {12, 5}, {15, 5}, 1.0f},
      {"linear reversed", 0, 1, {2, 5}, {12, 5}, {4, 5}, 0.2f},
      {"radial", 1, 0, {8, 8}, {8, 18}, {4, 5}, 0.5f},
      {"angular along the pen", 2, 0, {8, 8}, {12, 8}, {11, 8}, 0.0f},
      {"angular a quarter turn on", 2, 0, {8, 8}, {12, 8}, {8, 11}, 0.25f},
      {"angular three quarters on", 2, 0, {8, 8}, {12, 8}, {8, 5}, 0.75f},
      {"reflected behind the start", 3, 0, {8, 8}, {8, 16}, {3, 4}, 0.5f},
      {"diamond", 4, 0, {8, 8}, {8, 16}, {10, 10}, 0.5f},
      {"diamond reversed", 4, 1, {8, 8}, {8, 16}, {10, 10}, 0.5f},
  };
  for (const GradientCase& c : cases) {
    Canvas(16, 16);
    tool.fillMode = 1;
    tool.gradientType = c.type;
    tool.gradientReverse = c.reverse;
    tool.startSample = dab_test::At(c.start.x, c.start.y);
    tool.endSample = dab_test::At(c.end.x, c.end.y);
    Rect painted;
    ASSERT_EQ(kResultHandled, FillAt(c.end.x, c.end.y, &painted)) << c.what;
    EXPECT_EQ((Rect{0, 0, 16, 16}), painted) << c.what;
    EXPECT_EQ(GreyAt(c.reverse != 0 ? 1.0f - c.t : c.t), ColourAt(c.cell.x, c.cell.y)) << c.what;
  }
}

TEST_F(FillApplicationTest, AClickPlacesTheGradientByTheBox) {
  // Linear: from the top of the selection's box to its bottom through its middle.
  dab_test::Surface& s = Canvas(12, 12);
  {
    CImNav16 mask(s.canvas.selectionMask);
    ASSERT_EQ(1, mask.IsValid());
    mask.Fill(0xFFFF);
    for (int32_t y = 2; y < 10; ++y)
      for (int32_t x = 4; x < 8; ++x) mask.GetRow(y)[x] = 0;
  }
  s.canvas.hasSelection = 1;
  tool.fillMode = 1;
  tool.startSample = dab_test::At(1.0f, 11.0f);
  tool.endSample = dab_test::At(1.4f, 11.0f);
  Rect painted;
  ASSERT_EQ(kResultHandled, FillAt(1.0f, 11.0f, &painted));
  EXPECT_EQ((Rect{4, 2, 8, 10}), painted);
  EXPECT_EQ(GreyAt(0.0f), ColourAt(5, 2));
  EXPECT_EQ(GreyAt(0.5f), ColourAt(4, 6));
  EXPECT_EQ(0u, ColourAt(3, 6));

  // Radial: round the click with the radius (width + height) / 2 of the box.
  Canvas(12, 8);
  tool.gradientType = 1;
  tool.startSample = dab_test::At(2.0f, 2.0f);
  tool.endSample = dab_test::At(2.0f, 2.0f);
  ASSERT_EQ(kResultHandled, FillAt(2.0f, 2.0f));
  EXPECT_EQ(GreyAt(0.0f), ColourAt(2, 2));
  EXPECT_EQ(GreyAt(5.0f / 10.0f), ColourAt(7, 2));
}

// A 4 x 4 texture of distinct opaque colours.
void FillTexture(CImage& image) {
  CImNav nav(&image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = 0xFF000000u | (x * 60u << 16) | (y * 60u << 8) | 7u;
}

TEST_F(FillApplicationTest, AClickLaysTheTextureAtItsOwnSize) {
  CImage texture(4, 4);
  FillTexture(texture);
  services.texture = &texture;
  Canvas(8, 8);
  tool.fillMode = 2;
  tool.startSample = dab_test::At(0.0f, 0.0f);
  tool.endSample = dab_test::At(0.0f, 0.0f);
  ASSERT_EQ(kResultHandled, FillAt(0.0f, 0.0f));
  CImNav nav(&texture);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(nav.GetRow(y % 4)[x % 4], ColourAt(x, y)) << x << "," << y;

  // Flipped horizontally the columns run the other way.
  Canvas(8, 8);
  tool.textureFlipHorizontal = 1;
  ASSERT_EQ(kResultHandled, FillAt(0.0f, 0.0f));
  EXPECT_EQ(nav.GetRow(1)[3], ColourAt(0, 1));
  EXPECT_EQ(nav.GetRow(1)[0], ColourAt(3, 1));
}

TEST_F(FillApplicationTest, TexturesThatCannotBeSteppedPaintNothing) {
  Canvas(8, 8);
  tool.fillMode = 2;
  EXPECT_EQ(kResultSuccess, FillAt(1.0f, 1.0f));  // no texture
  CImage line(8, 1);
  FillTexture(line);
  services.texture = &line;
  EXPECT_EQ(kResultSuccess, FillAt(1.0f, 1.0f));
  EXPECT_EQ(0u, ColourAt(1, 1));

  // Shrunk below half size the texture is the pyramid's; without a level
  // nothing is painted.
  CImage texture(4, 4);
  FillTexture(texture);
  services.texture = &texture;
  tool.textureScale = 0.0f;
  EXPECT_EQ(kResultHandled, FillAt(1.0f, 1.0f));
  ASSERT_EQ(1u, services.levelScales.size());
  EXPECT_NEAR(0.2, services.levelScales[0], 1e-6);
  EXPECT_EQ(0u, ColourAt(1, 1));

  // A gradient fill without a gradient paints nothing either.
  services.hasGradient = false;
  tool.fillMode = 1;
  EXPECT_EQ(kResultSuccess, FillAt(1.0f, 1.0f));
}

TEST_F(FillApplicationTest, BandsPaintWhatOnePassPaints) {
  // A soft-edged flood fill and a gradient, once on this thread and once in
  // bands over four workers; large enough for the bands.
  std::vector<uint64_t> results[2][2];
  for (int32_t banded = 0; banded < 2; ++banded) {
    MultithreadingEnabled = banded;
    WorkerCount = banded != 0 ? 4 : 1;
    tool.fillBands.SetCount(0);
    dab_test::Surface& s = Canvas(280, 270);
    for (int32_t i = 0; i < 9; ++i)
      s.Fill(Rect{i * 28, i * 27, i * 28 + 12, i * 27 + 120}, 0x60000000u | (i * 0x1F1F1Fu));
    ASSERT_EQ(kResultHandled, FillAt(279.0f, 0.0f));
    results[banded][0] = s.Cells();
    tool.fillMode = 1;
    tool.gradientType = 2;
    tool.startSample = dab_test::At(120.0f, 160.0f);
    tool.endSample = dab_test::At(200.0f, 260.0f);
    ASSERT_EQ(kResultHandled, FillAt(200.0f, 260.0f));
    results[banded][1] = s.Cells();
    tool.fillMode = 0;
    EXPECT_EQ(banded != 0, tool.fillBands.count > 0);
  }
  EXPECT_EQ(results[0][0], results[1][0]);
  EXPECT_EQ(results[0][1], results[1][1]);
}

TEST_F(FillApplicationTest, ASmallFillStaysOnTheCallingThread) {
  // Bands would cost more than they share: a colour fill of 170 x 170 cells
  // and a gradient of 120 x 120 are painted here even with workers.
  MultithreadingEnabled = 1;
  WorkerCount = 4;
  tool.fillBands.SetCount(0);
  Canvas(170, 170);
  ASSERT_EQ(kResultHandled, FillAt(10.0f, 10.0f));
  EXPECT_NE(0u, ColourAt(160, 160));
  Canvas(120, 120);
  tool.fillMode = 1;
  tool.startSample = dab_test::At(0.0f, 0.0f);
  tool.endSample = dab_test::At(120.0f, 120.0f);
  ASSERT_EQ(kResultHandled, FillAt(120.0f, 120.0f));
  EXPECT_NE(0u, ColourAt(60, 60));
  EXPECT_EQ(0, tool.fillBands.count);
}

// The gradient rows' fast form paints what their plain form paints, cell for
// cell: every type, a line across the rows (whose rows share their colours)
// and a slanted one, a half-transparent gradient, other blend modes, the
// opacity and the paint lock, over cells of every kind, more than one tile
// wide.
TEST_F(FillApplicationTest, TheGradientRowsFastFormPaintsWhatThePlainFormPaints) {
  struct Line {
    float x0, y0, x1, y1;
  };
  const Line lines[] = {{10, 30, 150, 30}, {20, 5, 130, 70}};
  uint32_t random = 99;
  const auto next = [&random] {
    random = random * 1103515245u + 12345u;
    return random >> 8;
  };
  for (int32_t type = 0; type <= 4; ++type) {
    for (const Line& line : lines) {
      for (const int32_t mode : {0, 1, 5}) {
        const bool lock = mode == 1;
        std::vector<uint64_t> painted[2];
        for (int32_t reference = 0; reference < 2; ++reference) {
          dab_test::Surface& s = Canvas(160, 72);
          random = 99;
          for (int32_t i = 0; i < 40; ++i) {
            const auto x = static_cast<int32_t>(next() % 150);
            const auto y = static_cast<int32_t>(next() % 64);
            s.Fill(Rect{x, y, x + 9, y + 7}, next() | (i % 3 == 0 ? 0u : 0xFF000000u), static_cast<uint16_t>(next()));
          }
          s.layer->preserveTransparency = lock ? 1 : 0;
          services.from = 0xFF2040F0u;
          services.to = type == 2 ? 0x80F0C010u : 0xFFF0C010u;
          tool.referenceRows = reference;
          tool.blendMode = mode == 5 ? 5 : 0;
          tool.blendOpacity = mode == 1 ? 0.6f : 1.0f;
          tool.fillMode = 1;
          tool.gradientType = type;
          tool.startSample = dab_test::At(line.x0, line.y0);
          tool.endSample = dab_test::At(line.x1, line.y1);
          ASSERT_EQ(kResultHandled, FillAt(line.x1, line.y1));
          painted[reference] = s.Cells();
        }
        EXPECT_EQ(painted[0], painted[1]) << "type " << type << ", line " << line.x0 << ", mode " << mode;
      }
    }
  }
  tool.referenceRows = 0;
}

}  // namespace
