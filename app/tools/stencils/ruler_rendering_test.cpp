/*
 * Checks the ruler's face from three sides: the arithmetic of the scale, the blending of turned
 * images, and whole rulers drawn into a view. The first two call the helpers directly on small
 * inputs. The RulerFace fixture supplies the resource pools, FreeType and an installed font that
 * glyph making needs, then counts pixels by colour in bands of the drawn ruler. The glyph cache is
 * program-wide and outlives a test, so tests empty it wherever their result depends on its state.
 */
#include "app/tools/stencils/ruler_rendering.h"

#include <gtest/gtest.h>

#include <string>

#include "app/tools/stencils/stencil_test_support.h"
#include "framework/core/resource_pool.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "platform/fonts.h"
#include "platform/native_path.h"

namespace {

using stencil_test::Bench;

TEST(RulerScale, TheStepIsTheFirstOfTheTableNotBelowWhatTwentyPixelsMeasure) {
  struct Case {
    double twentyPixels;
    double step;
  };
  // The bound is inclusive: 20 stays 20, while 21 moves up to 25. Past the end of the table the
  // largest step is kept, so 501 and 1.0e9 both give 1000.
  for (const Case& c : {Case{20.0, 20.0}, Case{40.0, 40.0}, Case{21.0, 25.0}, Case{1.5, 2.0}, Case{1.0, 1.0},
                        Case{0.2667, 0.5}, Case{0.26, 0.5}, Case{0.24, 0.25}, Case{0.0004, 0.001}, Case{500.0, 500.0},
                        Case{501.0, 1000.0}, Case{1.0e9, 1000.0}})
    EXPECT_DOUBLE_EQ(RulerStepFor(c.twentyPixels), c.step) << c.twentyPixels;

  struct Plan {
    const char* what;
    int32_t units;
    float zoom;
    float dpi;
    double step;
    double spacing;
    // Two ticks for each whole step that fits, plus the closing one. Inches: a step is 0.5 * 75 =
    // 37.5 pixels, 400 / 37.5 holds 10 whole steps, so 21 ticks.
    int32_t ticks;
  };
  // A scale 400 view pixels long.
  for (const Plan& p : {Plan{"pixels at zoom 1: steps of 20, half steps of 10", 0, 1.0f, 75.0f, 20.0, 10.0, 41},
                        Plan{"pixels at zoom 0.5: steps of 40 canvas pixels", 0, 0.5f, 75.0f, 40.0, 10.0, 41},
                        Plan{"inches at 75 dpi: half an inch, 37.5 pixels a step", 1, 1.0f, 75.0f, 0.5, 18.75, 21},
                        Plan{"millimetres at 300 dpi", 2, 1.0f, 300.0f, 2.0, 300.0 / 25.4 * 2.0 / 2.0, 2 * 16 + 1},
                        Plan{"a stored unit 4 has no scale", 4, 1.0f, 75.0f, 1.0, 0.0, 0}}) {
    SCOPED_TRACE(p.what);
    const RulerScale scale = PlanRulerScale(p.units, p.zoom, p.dpi, 400.0f);
    EXPECT_DOUBLE_EQ(scale.step, p.step);
    EXPECT_NEAR(scale.spacing, p.spacing, 1e-9);
    EXPECT_EQ(scale.ticks, p.ticks);
  }
  EXPECT_EQ(std::u16string(RulerNumberText(2.5).c_str()), u"2.5");
  EXPECT_EQ(std::u16string(RulerNumberText(0.25).c_str()), u"0.25");
  EXPECT_EQ(std::u16string(RulerNumberText(1000.0).c_str()), u"1000");
  // 0.1 * 3 is slightly more than 0.3 as a double; the six significant digits of "%g" hide the
  // excess.
  EXPECT_EQ(std::u16string(RulerNumberText(0.1 * 3).c_str()), u"0.3");
}

TEST(RulerGlyphs, DrawnImagesInkDarkensAndPicturesLayOverByTheirAlpha) {
  CImage target(8, 8);
  CImNav(&target).Fill(0x80C8C8C8u);
  CImage8 ink(2, 2);
  CImNav8(&ink).Fill(255);
  ASSERT_EQ(DrawRotatedImage(&target, &ink, Vec2{4.0f, 4.0f}, Vec2{1.0f, 0.0f}), kResultSuccess);
  // The target was filled with alpha 0x80, yet full ink is expected to leave 0xFF; only partial
  // ink keeps the alpha, as checked below.
  EXPECT_EQ(CImNav(&target).GetRow(4)[4], 0xFF000000u) << "full ink is opaque black";
  CImNav8(&ink).Fill(128);
  // Refilled because the full ink blackened the pixels that the next draw is measured on.
  CImNav(&target).Fill(0x80C8C8C8u);
  ASSERT_EQ(DrawRotatedImage(&target, &ink, Vec2{4.0f, 4.0f}, Vec2{0.0f, 1.0f}), kResultSuccess);
  const CPixel half = CImNav(&target).GetRow(4)[4];
  EXPECT_EQ(half >> 24, 0x80u) << "the alpha stays";
  // 200 * (255 - 128) / 255 is about 99.6; the tolerance of 2 leaves room for rounding.
  EXPECT_NEAR(static_cast<int32_t>(half & 255u), 100, 2) << "half ink halves the colour";
  EXPECT_EQ(CImNav(&target).GetRow(0)[0], 0x80C8C8C8u) << "outside the picture nothing changes";

  CImage picture(2, 2);
  // Red with alpha 0, so any colour leaking through would show in the check.
  CImNav(&picture).Fill(0x00FF0000u);
  ASSERT_EQ(DrawRotatedImage(&target, &picture, Vec2{1.0f, 1.0f}, Vec2{1.0f, 0.0f}), kResultSuccess);
  EXPECT_EQ(CImNav(&target).GetRow(1)[1], 0x80C8C8C8u) << "alpha 0 leaves the pixel";
  CImNav(&picture).Fill(0xFFFF0000u);
  ASSERT_EQ(DrawRotatedImage(&target, &picture, Vec2{1.0f, 1.0f}, Vec2{1.0f, 0.0f}), kResultSuccess);
  EXPECT_EQ(CImNav(&target).GetRow(1)[1], 0x80FF0000u) << "opaque replaces the colour, not the alpha";

  ClearRulerGlyphs();
  EXPECT_EQ(DrawRulerNumber(vCString(u"12"), Vec2{4, 4}, Vec2{1, 0}, &target), kResultBadParameter)
      << "no numbers without the glyphs";
}

// A ruler of the thickness laid level across a 600 x 200 view, drawn with
// the shipped face the program's resources name "Helvetica".
class RulerFace : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppResourcePools(&pools_);
    SetAppResourceFiles({});
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    BuildCoverageTables(1.0f);
    const std::string testdata = TINTORA_TESTDATA_DIR;
    // Cuts the suffix by its length alone, so the directory must end in exactly
    // "app/tools/testdata", without a trailing slash.
    const std::string root = testdata.substr(0, testdata.size() - std::string("app/tools/testdata").size());
    const std::string native = root + "resources/fonts/liberation_sans_regular.ttf";
    // The call without a buffer yields the length needed, terminator included; the second call
    // fills the string and the resize drops the terminator.
    const int32_t needed = plat::FromNativePath(native.c_str(), -1, nullptr, 0);
    std::u16string path(static_cast<size_t>(needed), u'\0');
    plat::FromNativePath(native.c_str(), -1, path.data(), needed);
    path.resize(static_cast<size_t>(needed - 1));
    plat::HeadlessFonts::SetInstalled({{u"Helvetica", plat::kFontStyleRegular, path, 0}});
    ClearRulerGlyphs();
  }
  // Undoes the set-up with the users first: the glyphs go before the pools and FreeType.
  void TearDown() override {
    ClearRulerGlyphs();
    pools_.Clear();
    StopFreeType();
    SetAppResourcePools(nullptr);
    plat::HeadlessFonts::Reset();
  }

  // Pixels of the ruler's face in the band of rows: ticks (0x202020) and
  // the dark ink of the digits.
  struct Count {
    int32_t ticks = 0;
    int32_t ink = 0;
  };
  // Rows are measured from the ruler's centre line, which lies at view row 100; the range includes
  // fromRow and excludes toRow.
  static Count Band(CFrisketWidget* w, float fromRow, float toRow) {
    Count count;
    CImNav nav(w->GetImage());
    const int32_t top = 100 - w->GetFrame().top;
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      const float row = static_cast<float>(y - top);
      if (row < fromRow || row >= toRow) continue;
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const CPixel p = nav.GetRow(y)[x];
        count.ticks += (p & 0xFFFFFFu) == 0x202020u ? 1 : 0;
        const bool dark = ((p >> 16) & 255u) < 0x60u && ((p >> 8) & 255u) < 0x60u && (p & 255u) < 0x60u;
        // The alpha test matters because an untouched pixel of value 0 would otherwise pass as
        // dark ink.
        count.ink += dark && (p & 0xFFFFFFu) != 0x202020u && (p >> 24) != 0 ? 1 : 0;
      }
    }
    return count;
  }

  CResourcePoolSet pools_;
};

TEST_F(RulerFace, ThinRulersLoseTheSecondScaleThenTheNumbersThenTheLabel) {
  ASSERT_EQ(BuildRulerGlyphs(), kResultSuccess);
  ASSERT_EQ(RulerGlyphCount(), kRulerGlyphCount);
  for (int32_t d = 0; d <= 9; ++d) EXPECT_NE(RulerGlyph(d)->HasPixels(), 0) << d;
  // Emptied again so that the first ruler below has to make the glyphs itself.
  ClearRulerGlyphs();
  EXPECT_EQ(RulerGlyphCount(), 0);

  struct Case {
    const char* what;
    float thickness;
    bool second;
    bool numbers;
  };
  for (const Case& c : {Case{"65 pixels: both edges numbered", 65.0f, true, true},
                        Case{"40 pixels: the first edge only", 40.0f, false, true},
                        Case{"20 pixels: ticks without numbers", 20.0f, false, false}}) {
    SCOPED_TRACE(c.what);
    Bench bench(600, 200);
    CFrisketWidget* ruler =
        bench.manager.AddStencil(nullptr, kStencilRuler, kStencilEdge, vCString(), &bench.canvas, 300, 100);
    ASSERT_NE(ruler, nullptr);
    // A zero Loc is the canvas centre, which puts the ruler's centre line on the row 100 that Band
    // assumes.
    ruler->Loc = Vec2{};
    ruler->UnitA = 0;
    ruler->UnitB = 0;
    ASSERT_EQ(ruler->SetScale(c.thickness / 65.0f, 0, 0), kResultSuccess);
    // Dividing by the scale keeps the drawn length at 450 pixels for every thickness, so the tick
    // counts stay comparable.
    ruler->Len = 450.0f / ruler->Scale;
    ruler->dirty = 1;
    ASSERT_EQ(ruler->UpdateOutline(0), kResultSuccess);
    const float half = c.thickness / 2.0f;
    // For the 20 pixel ruler the strips are rows -10 to -2 and 2 to 10, so they do not overlap
    // even there.
    const Count upper = Band(ruler, -half, -half + 8.0f);
    const Count lower = Band(ruler, half - 8.0f, half);
    EXPECT_GT(upper.ticks, 40) << "the first edge's ticks";
    EXPECT_EQ(lower.ticks > 40, c.second);
    const Count all = Band(ruler, -half, half);
    EXPECT_EQ(all.ink > 0, c.numbers);
    // Ten digits, the point and at least one unit label make 12. The cache is not cleared between
    // cases, so later rulers find it filled.
    EXPECT_GE(RulerGlyphCount(), 12) << "made once and kept";
  }
}

}  // namespace
