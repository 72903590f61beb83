#include "framework/text_widgets/rich_text_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/font_test_support.h"
#include "framework/text_widgets/glyph_cache.h"
#include "framework/text_widgets/rich_text_face.h"

namespace {

class RichTextRenderer : public font_test::FontTest {
 protected:
  // A one-run model on the test font.
  static void Fill(CRichText& text, const char16_t* string, float size = 20.0f) {
    text.Clear();
    text.defaultFontName = u"Liberation Sans";
    text.AppendText(vCString(string));
    CRichText::CCharProp run;
    run.size = size;
    text.ApplyCharProps(run, false);
  }

  // The pixel advance of each code unit at the size, from the face service.
  static std::vector<int32_t> Advances(const char16_t* string, float size) {
    CRichTextFace face;
    EXPECT_EQ(face.Open(u"Liberation Sans", size, 0, 0, 0), kResultSuccess);
    const std::u16string s(string);
    std::vector<int32_t> carets(s.size());
    const int32_t total = face.PlaceCarets(s.c_str(), static_cast<int32_t>(s.size()), carets.data());
    std::vector<int32_t> advances;
    for (size_t i = 0; i < s.size(); ++i) {
      const int32_t next = i + 1 < s.size() ? carets[i + 1] : total;
      advances.push_back((next - carets[i]) / kRichTextUnitsPerPixel);
    }
    return advances;
  }

  // The last index of each line laid out in the width.
  static std::vector<int32_t> LineEnds(CRichTextRenderer& renderer, CRichText& text, int32_t width) {
    std::vector<int32_t> ends;
    for (int32_t p = 0; p < text.text.GetLength();) {
      int32_t end = text.text.GetLength() - 1;
      renderer.MeasureLine(width, text, p, &end, 0, 0);
      ends.push_back(end);
      p = end + 1;
    }
    return ends;
  }

  CRichTextRenderer renderer_;
};

TEST_F(RichTextRenderer, FaceMeasuresInTwentiethsOfAPixelWithTheEmAtTheSize) {
  CRichTextFace face;
  ASSERT_EQ(face.Open(u"Liberation Sans", 20.0f, 0, 0, 0), kResultSuccess);
  int32_t ascent = 0, descent = 0;
  face.GetMetrics(&ascent, &descent);
  // Liberation Sans: ascender 0.905 em, descender 0.212 em, both rounded out to pixels.
  EXPECT_EQ(ascent, 19 * kRichTextUnitsPerPixel);
  EXPECT_EQ(descent, -5 * kRichTextUnitsPerPixel);
  int32_t fit = 0, width = 0, height = 0;
  face.GetExtentFit(u"MMMM", 4, 1000000, &fit, &width, &height);
  EXPECT_EQ(fit, 4);
  EXPECT_EQ(height, ascent - descent);
  EXPECT_EQ(width % kRichTextUnitsPerPixel, 0);  // hinted advances: whole pixels
  int32_t one = 0;
  face.GetExtentFit(u"M", 1, 1000000, &fit, &one, &height);
  EXPECT_EQ(width, 4 * one);
  // Only the units whose end lies within the extent fit.
  face.GetExtentFit(u"MMMM", 4, 2 * one, &fit, &width, &height);
  EXPECT_EQ(fit, 2);
  face.GetExtentFit(u"MMMM", 4, 2 * one - 1, &fit, &width, &height);
  EXPECT_EQ(fit, 1);
  // Twice the size, twice the advance (to the pixel).
  CRichTextFace big;
  ASSERT_EQ(big.Open(u"Liberation Sans", 40.0f, 0, 0, 0), kResultSuccess);
  int32_t two = 0;
  big.GetExtentFit(u"M", 1, 1000000, &fit, &two, &height);
  EXPECT_NEAR(two, 2 * one, kRichTextUnitsPerPixel);
}

TEST_F(RichTextRenderer, CaretPlacesFollowTheAdvancesWithKerning) {
  CRichTextFace face;
  ASSERT_EQ(face.Open(u"Liberation Sans", 40.0f, 0, 0, 0), kResultSuccess);
  int32_t carets[2] = {};
  const int32_t pair = face.PlaceCarets(u"AV", 2, carets);
  int32_t a[1] = {}, v[1] = {};
  const int32_t a_width = face.PlaceCarets(u"A", 1, a);
  const int32_t v_width = face.PlaceCarets(u"V", 1, v);
  EXPECT_EQ(carets[0], 0);
  // The pair is never wider than its glyphs apart; with a kerning table it is narrower.
  EXPECT_LE(pair, a_width + v_width);
  EXPECT_EQ(carets[1], pair - v_width);
  FT_Face* cell = nullptr;
  CTextRenderer probe;
  UseTestFont(probe, 40);
  ASSERT_EQ(probe.SelectFace(&cell), kResultSuccess);
  if (FT_HAS_KERNING(*cell)) {
    EXPECT_LT(pair, a_width + v_width);
  }
}

TEST_F(RichTextRenderer, AWholeSizeSharesTheGlyphCacheWithCTextRenderer) {
  CTextRenderer captions;
  UseTestFont(captions, 20);
  EXPECT_GT(captions.MeasureWidth(u"shared"), 0);
  FT_Face* cell = nullptr;
  ASSERT_EQ(captions.SelectFace(&cell), kResultSuccess);
  GlyphCache* cache = GetGlyphCache(*cell);
  ASSERT_NE(cache, nullptr);
  CRichTextFace face;
  ASSERT_EQ(face.Open(u"Liberation Sans", 20.0f, 0, 0, 0), kResultSuccess);
  int32_t carets[6] = {};
  face.PlaceCarets(u"shared", 6, carets);
  EXPECT_EQ(GetGlyphCache(*cell), cache);
  EXPECT_GT(captions.MeasureWidth(u"shared"), 0);
  EXPECT_EQ(GetGlyphCache(*cell), cache);
}

TEST_F(RichTextRenderer, SegmentsEndAtRunsParagraphsAndLineBreaks) {
  CRichText text;
  Fill(text, u"abcdef\rgh");
  CRichText::CCharProp bold;
  bold.size = 20.0f;
  bold.bold = 1;
  bold.start = 3;
  text.ApplyCharProps(bold, false);
  int32_t pi = 0, ri = 0;
  EXPECT_EQ(renderer_.AdvanceSegment(text, 0, 8, &pi, &ri), 2);  // up to the next run
  EXPECT_EQ(ri, 0);
  // The first unit of a new run is a segment of its own, then the rest to the break.
  EXPECT_EQ(renderer_.AdvanceSegment(text, 3, 8, &pi, &ri), 3);
  EXPECT_EQ(ri, 1);
  EXPECT_EQ(renderer_.AdvanceSegment(text, 4, 8, &pi, &ri), 6);
  EXPECT_EQ(renderer_.AdvanceSegment(text, 7, 8, &pi, &ri), 8);
}

TEST_F(RichTextRenderer, LinesBreakAtTheLastBreakPlaceThatFits) {
  const std::vector<int32_t> w = Advances(u"a, b", 20.0f);
  CRichText text;
  Fill(text, u"a, b");
  struct Case {
    int32_t width;
    std::vector<int32_t> ends;
  } cases[] = {
      {1000, {3}},
      // "b" overflows: the space is the last break place at or before it.
      {w[0] + w[1] + w[2] + w[3] / 2, {2, 3}},
      // the space overflows: it is itself a break place, so the line keeps it.
      {w[0] + w[1] + w[2] / 2, {2, 3}},
      // the comma overflows and is the break place: it stays on the line (and
      // so does the space on the next).
      {w[0] + w[1] / 2, {1, 2, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(LineEnds(renderer_, text, c.width), c.ends) << c.width;
}

TEST_F(RichTextRenderer, AWordLongerThanTheLineBreaksWhereItStopsFitting) {
  const std::vector<int32_t> w = Advances(u"abcdef", 20.0f);
  CRichText text;
  Fill(text, u"abcdef");
  EXPECT_EQ(LineEnds(renderer_, text, w[0] + w[1] + w[2] + 1), (std::vector<int32_t>{2, 5}));
  // Not even one unit fits: every line still takes one.
  EXPECT_EQ(LineEnds(renderer_, text, 1), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(RichTextRenderer, MeasuredTextHasALineMoreAfterAFinalBreak) {
  CRichText text;
  Fill(text, u"one\rtwo");
  const Point two_lines = renderer_.MeasureText(text, 1000);
  Fill(text, u"one\rtwo\r");
  const Point three_lines = renderer_.MeasureText(text, 1000);
  EXPECT_EQ(three_lines.y, two_lines.y * 3 / 2);
  EXPECT_EQ(three_lines.x, two_lines.x);
  Fill(text, u"");
  EXPECT_EQ(renderer_.MeasureText(text, 1000), (Point{0, 0}));
}

TEST_F(RichTextRenderer, CaretPositionsAreAlignedBetweenLeftAndRight) {
  const std::vector<int32_t> w = Advances(u"ab", 20.0f);
  const int32_t width = w[0] + w[1];
  CRichText text;
  Fill(text, u"ab");
  struct Case {
    int32_t alignment;
    int32_t left;
  } cases[] = {{0, 10}, {1, 10 + (100 - width) / 2}, {2, 110 - width}, {3, 10}};
  for (const Case& c : cases) {
    text.SetAlignment(c.alignment, 0, 1);
    vCArray<int32_t> carets;
    ASSERT_EQ(carets.SetCount(3), kResultSuccess);
    int32_t height = 0;
    ASSERT_EQ(renderer_.ComputeCaretPositions(text, 0, carets, 10, 110, &height, 0, 0), kResultSuccess);
    EXPECT_EQ(carets.data[0], c.left) << c.alignment;
    EXPECT_EQ(carets.data[1], c.left + w[0]) << c.alignment;
    EXPECT_EQ(carets.data[2], c.left + width) << c.alignment;
    EXPECT_EQ(height, 24);
  }
  // A line that ends with a break ends where the break begins.
  Fill(text, u"ab\rc");
  vCArray<int32_t> carets;
  ASSERT_EQ(carets.SetCount(3), kResultSuccess);
  int32_t height = 0;
  renderer_.ComputeCaretPositions(text, 0, carets, 0, 100, &height, 0, 0);
  EXPECT_EQ(carets.data[2], width);
}

TEST_F(RichTextRenderer, RenderTextDrawsRunsInTheirColours) {
  CRichText text;
  Fill(text, u"I");
  text.runs.data[0].colour = 0xFF0000FFu;
  CImage image(40, 30);
  ASSERT_EQ(renderer_.RenderText(text, &image, nullptr), kResultSuccess);
  CImNav nav(&image);
  int32_t inked = 0;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPixel p = nav.GetRow(y)[x];
      if ((p >> 24) == 0) continue;
      ++inked;
      EXPECT_EQ(p & 0xFFFFFFu, 0x0000FFu);
    }
  }
  EXPECT_GT(inked, 10);
  // A run below one pixel is measured but not drawn.
  Fill(text, u"I", 0.5f);
  image.ClearPixels();
  renderer_.RenderText(text, &image, nullptr);
  CImNav again(&image);
  EXPECT_EQ(again.HasTransparency(), 1);
  for (int32_t y = 0; y < again.GetHeight(); ++y) {
    for (int32_t x = 0; x < again.GetWidth(); ++x) ASSERT_EQ(again.GetRow(y)[x] >> 24, 0u);
  }
}

TEST_F(RichTextRenderer, RunsPastTheFontTableUseCalibri) {
  CRichText text;
  Fill(text, u"x");
  CRichText::CCharProp run = text.runs.data[0];
  EXPECT_EQ(RichTextRunFaceName(text, run), vCString(u"Liberation Sans"));
  run.font = 7;
  EXPECT_EQ(RichTextRunFaceName(text, run), vCString(u"Calibri"));
}

TEST_F(RichTextRenderer, CoverageBlendsByTheTargetsAlpha) {
  struct Case {
    uint8_t coverage;
    uint32_t before;
    uint32_t after;
  } cases[] = {
      {0, 0xFF123456u, 0xFF123456u},    // no coverage leaves the pixel
      {255, 0x80123456u, 0xFF0000FFu},  // full coverage is the colour
      {128, 0x00000000u, 0x800000FFu},  // onto transparent: the colour at the coverage
      {128, 0xFFFFFFFFu, 0xFF7F7FFFu},  // onto opaque: halfway to the colour
      {128, 0x80FFFFFFu, 0xC05454FFu},  // onto translucent: 16-bit source-over
      {128, 0x800000FFu, 0xC00000FFu},  // same colour: only the alpha grows
  };
  for (const Case& c : cases) {
    CImage8 scratch(1, 1);
    CImNav8(&scratch).Fill(c.coverage);
    CImage target(1, 1);
    CImNav(&target).Fill(c.before);
    CRichTextRenderer::CompositeCoverage({0, 0, 1, 1}, &scratch, &target, nullptr, 0xFF0000FFu, 0);
    EXPECT_EQ(CImNav(&target).GetRow(0)[0], c.after) << int(c.coverage) << " " << std::hex << c.before;
  }
  // The custom word moves into the second plane by the coverage.
  CImage8 scratch(1, 1);
  CImNav8(&scratch).Fill(255);
  CImage target(1, 1), plane(1, 1);
  CRichTextRenderer::CompositeCoverage({0, 0, 1, 1}, &scratch, &target, &plane, 0xFF000000u, 0x11223344u);
  EXPECT_EQ(CImNav(&plane).GetRow(0)[0], 0x11223344u);
}

// Rows of coverage over every kind of target pixel go four at a time where
// they can; each pixel must come out as the one-pixel rule has it.
TEST_F(RichTextRenderer, CoverageRowsMatchThePixelRule) {
  constexpr int32_t kWidth = 67, kHeight = 5;
  CImage8 scratch(kWidth, kHeight);
  CImage target(kWidth + 10, kHeight), expected(kWidth + 10, kHeight);
  CImNav8 coverage(&scratch);
  CImNav out(&target), want(&expected);
  uint32_t seed = 7;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t r = next();
      // Runs of nothing, full coverage and edges, as glyphs give.
      coverage.GetRow(y)[x] = static_cast<uint8_t>((x / 9 + y) % 3 == 0 ? 0 : (r >> 8) % 4 == 0 ? 255 : r >> 24);
    }
    for (int32_t x = 0; x < kWidth + 10; ++x) {
      const uint32_t r = next();
      // Mostly clear, as a fresh line is, with translucent and opaque pixels.
      const uint32_t alpha = (x / 13) % 3 == 0 ? (r & 0xFF) : (x / 13) % 3 == 1 ? 0 : 255;
      out.GetRow(y)[x] = want.GetRow(y)[x] = (r >> 8) | (alpha << 24);
    }
  }
  const int32_t left = 3;
  CRichTextRenderer::CompositeCoverage({left, 0, left + kWidth, kHeight}, &scratch, &target, nullptr, 0xFF2080C0u, 0);
  CImage8 one(1, 1);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      CImNav8(&one).Fill(coverage.GetRow(y)[x]);
      CImage pixel(1, 1);
      CImNav(&pixel).Fill(want.GetRow(y)[x + left]);
      CRichTextRenderer::CompositeCoverage({0, 0, 1, 1}, &one, &pixel, nullptr, 0xFF2080C0u, 0);
      want.GetRow(y)[x + left] = CImNav(&pixel).GetRow(0)[0];
    }
  }
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth + 10; ++x) ASSERT_EQ(out.GetRow(y)[x], want.GetRow(y)[x]) << x << "," << y;
}

// The pairs the face has kerned are kept with its glyphs, the last pair of a
// slot winning; clearing the cache forgets them.
TEST(GlyphCacheKerning, PairsAreKeptUntilTheCacheIsCleared) {
  GlyphCache cache;
  ASSERT_TRUE(cache.Initialise());
  FT_Pos value = 0;
  EXPECT_FALSE(cache.FindKerning(u'A', u'V', &value));
  cache.StoreKerning(u'A', u'V', -128);
  cache.StoreKerning(u'T', u'o', -64);
  cache.StoreKerning(u'A', u'W', 0);
  ASSERT_TRUE(cache.FindKerning(u'A', u'V', &value));
  EXPECT_EQ(value, -128);
  ASSERT_TRUE(cache.FindKerning(u'A', u'W', &value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(cache.FindKerning(u'V', u'A', &value));
  EXPECT_FALSE(cache.FindKerning(0x10000u, u'A', &value)) << "not a UTF-16 unit";
  cache.StoreKerning(u'A', u'V', -96);
  ASSERT_TRUE(cache.FindKerning(u'A', u'V', &value));
  EXPECT_EQ(value, -96);
  cache.Clear();
  EXPECT_FALSE(cache.FindKerning(u'A', u'V', &value));
}

}  // namespace
