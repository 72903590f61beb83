#include "framework/text_widgets/text_renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/font_test_support.h"
#include "framework/text_widgets/glyph_cache.h"

namespace {

// Rectangle of the pixels that hold any coverage (alpha for 32-bit images);
// right and bottom exclusive, all 0 when nothing is inked.
Rect InkBounds(CImageBase* image) {
  Rect ink{INT32_MAX, INT32_MAX, 0, 0};
  bool any = false;
  for (int32_t y = 0; y < image->GetHeight(); ++y) {
    for (int32_t x = 0; x < image->GetWidth(); ++x) {
      uint32_t v;
      if (image->GetBitsPerPixel() == 8) {
        v = image->GetPixels()[static_cast<size_t>(y) * image->GetWidth() + x];
      } else {
        v = reinterpret_cast<const CPixel*>(image->GetPixels())[static_cast<size_t>(y) * image->GetWidth() + x] >> 24;
      }
      if (v == 0) continue;
      any = true;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  return any ? ink : Rect{};
}

std::vector<uint8_t> Pixels(CImageBase* image) {
  const size_t bytes = static_cast<size_t>(image->GetRowBytes()) * image->GetHeight();
  return std::vector<uint8_t>(image->GetPixels(), image->GetPixels() + bytes);
}

std::vector<int32_t> Positions(CTextRenderer& renderer, const char16_t* text, float justify = 0.0f) {
  std::vector<int32_t> positions(std::u16string(text).size() + 1, -1);
  EXPECT_EQ(renderer.GetCharPositions(text, positions.data(), justify), kResultSuccess);
  return positions;
}

class TextRenderer : public font_test::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    UseTestFont(renderer_);
  }
  CTextRenderer renderer_;
};

// Liberation Sans at 16 pixels, hinted: H 12, e 9, l 4, o 9, blank 4, W 15,
// i 4 pixels; every width carries one and a half pixels of margin, floored.
TEST_F(TextRenderer, WidthTable) {
  struct Case {
    const char16_t* text;
    float advance_scale;
    int32_t letter_spacing;
    int32_t width;
  } cases[] = {
      {u"", 1.0f, 0, 0},
      {u"Hello", 1.0f, 0, 39},
      {u"Hello World", 1.0f, 0, 85},
      {u" \tHi \r", 1.0f, 0, 17},        // blanks, tabs and line ends at the ends do not count
      {u"Hello\rHi", 1.0f, 0, 39},       // the widest line
      {u"A\u4E00", 1.0f, 0, 24},         // a missing character counts with the missing-glyph advance
      {u"Hello", 2.0f, 0, 77},           // spacing stretched, margin not
      {u"Hello", 1.0f, 64, 43},          // one pixel between each two glyphs
      {u"Tintora paints", 1.0f, 0, 98},
  };
  for (const Case& c : cases) {
    renderer_.advance_scale = c.advance_scale;
    renderer_.letter_spacing = c.letter_spacing;
    EXPECT_EQ(renderer_.MeasureWidth(c.text), c.width) << std::string(c.text, c.text + std::u16string(c.text).size());
  }
  FT_Face* face = nullptr;
  renderer_.advance_scale = 1.0f;
  renderer_.letter_spacing = 0;
  ASSERT_EQ(renderer_.SelectFace(&face), kResultSuccess);
  EXPECT_EQ(renderer_.MeasureWidthWithFace(face, u"Hello World", 5), 39);
  EXPECT_EQ(renderer_.line_height, 20.0f);
}

TEST_F(TextRenderer, CaretPositionTable) {
  EXPECT_EQ(Positions(renderer_, u"Hello World"),
            (std::vector<int32_t>{0, 13, 22, 26, 30, 39, 43, 58, 67, 72, 76, 85}));
  renderer_.x_offset = 3.0f;
  EXPECT_EQ(Positions(renderer_, u"Hi"), (std::vector<int32_t>{0, 16, 20}));  // the first stays 0
  renderer_.x_offset = 0.0f;
  // Justified to 100 pixels: the one blank takes the 15 spare pixels, which
  // start after the character before it.
  renderer_.alignment = CTextRenderer::kAlignJustify;
  EXPECT_EQ(Positions(renderer_, u"Hello World", 100.0f),
            (std::vector<int32_t>{0, 13, 22, 26, 30, 54, 58, 73, 82, 87, 91, 100}));
  EXPECT_EQ(Positions(renderer_, u"Hello", 100.0f), (std::vector<int32_t>{0, 13, 22, 26, 30, 39}));
}

TEST_F(TextRenderer, LineBreakTable) {
  struct Case {
    const char16_t* text;
    int32_t width;
    int32_t fits;
  } cases[] = {
      {u"Hello World", 10, 0},    // not even the first character
      {u"Hello World", 20, 1},
      {u"Hello World", 50, 6},    // the blank stays on the first line
      {u"Hello World", 88, 11},
      {u"Hello-World", 50, 6},
      {u"abcdefghijkl", 50, 5},   // no break character: what fits
      {u"Hello\rWorld", 200, 5},  // a line end ends the line
      {u"", 100, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderer_.FindLineBreak(c.text, c.width), c.fits)
        << std::string(c.text, c.text + std::u16string(c.text).size()) << " in " << c.width;
  }
  // Long texts are measured 64 characters at a time, each chunk with its own
  // margin: 69 narrow letters would fit 278 pixels measured at once (277), but
  // the seam costs the second chunk a character.
  const std::u16string narrow(70, u'i');
  EXPECT_EQ(renderer_.FindLineBreak(narrow.c_str(), 300), 70);
  EXPECT_EQ(renderer_.FindLineBreak(narrow.c_str(), 280), 68);
  std::u16string words;
  for (int i = 0; i < 20; ++i) words += u"iii ";
  EXPECT_EQ(renderer_.FindLineBreak(words.c_str(), 280), 68);  // after the last blank that fits
}

TEST_F(TextRenderer, HeightTable) {
  struct Case {
    const char16_t* text;
    int32_t wrap;
    float line_spacing;
    int32_t width;
    int32_t height;
  } cases[] = {
      {u"", 1, 1.0f, 60, 20},               // one line: round(20 + 0.5), halves to even
      {u"Hello World", 0, 1.0f, 60, 20},
      {u"Hello World", 1, 1.0f, 60, 42},    // two lines: round(2 x 20 + 1.5)
      {u"Hello World", 1, 1.5f, 60, 62},
      {u"a\r\nb", 1, 1.0f, 60, 62},         // CR LF makes an empty line between
      {u"\nab", 1, 1.0f, 60, 42},
      {u"Hello World", 1, 1.0f, 10, 22},    // nothing fits at the start: one line
      // Past the start not even one character fits: each takes a line of its
      // own rather than the count never ending.
      {u"iWW", 1, 1.0f, 12, 62},
  };
  for (const Case& c : cases) {
    renderer_.word_wrap = c.wrap;
    renderer_.line_spacing = c.line_spacing;
    EXPECT_EQ(renderer_.MeasureHeight(c.text, c.width), c.height)
        << std::string(c.text, c.text + std::u16string(c.text).size());
  }
}

TEST_F(TextRenderer, FailuresWithoutAFont) {
  plat::HeadlessFonts::Reset();
  CImage8 image(40, 20);
  EXPECT_EQ(renderer_.RenderText(u"Hi", &image, 0), kResultResourceNotFound);
  EXPECT_EQ(renderer_.DrawText(u"Hi", &image), kResultResourceNotFound);
  EXPECT_EQ(renderer_.MeasureWidth(u"Hi"), 0);
  EXPECT_EQ(renderer_.MeasureHeight(u"Hi", 100), kResultResourceNotFound);
  EXPECT_EQ(renderer_.FindLineBreak(u"Hi", 100), 0);
  StopFreeType();
  EXPECT_EQ(renderer_.RenderText(u"Hi", &image, 0), kResultCreateFailed);
}

TEST_F(TextRenderer, ImagesThatCannotBeDrawnInto) {
  EXPECT_EQ(renderer_.RenderText(u"Hi", nullptr, 0), kResultSuccess);
  EXPECT_EQ(renderer_.DrawText(u"Hi", nullptr), kResultSuccess);
  CImage8 none;  // no pixels
  EXPECT_EQ(renderer_.DrawText(u"Hi", &none), kResultOutOfMemory);
  CImage16 other(20, 20);
  const std::vector<uint8_t> blank = Pixels(&other);
  EXPECT_EQ(renderer_.DrawText(u"Hi", &other), kResultSuccess);
  EXPECT_EQ(Pixels(&other), blank);
  // An empty text clears.
  CImage8 image(20, 20);
  image.GetPixels()[5] = 9;
  EXPECT_EQ(renderer_.RenderText(u"", &image, 0), kResultSuccess);
  EXPECT_EQ(InkBounds(&image).Width(), 0);
}

TEST_F(TextRenderer, FitSizesTheImageToTheText) {
  CImage8 image(5, 5);
  ASSERT_EQ(renderer_.RenderText(u"Hello\n  Hi\r\n\n", &image, 1), kResultSuccess);
  EXPECT_EQ(image.GetWidth(), 39);
  EXPECT_EQ(image.GetHeight(), 43);  // two lines left once the empty ones go: round(21.5 x 2)
  const Rect ink = InkBounds(&image);
  EXPECT_GT(ink.bottom, 22);  // the second line is drawn below the first
  renderer_.word_wrap = 1;
  CImage8 wrapped(60, 5);
  ASSERT_EQ(renderer_.RenderText(u"Hello World", &wrapped, 1), kResultSuccess);
  EXPECT_EQ(wrapped.GetWidth(), 60);
  EXPECT_EQ(wrapped.GetHeight(), 42);
  const Rect wrapped_ink = InkBounds(&wrapped);
  EXPECT_LT(wrapped_ink.top, 10);
  EXPECT_GT(wrapped_ink.bottom, 25);
  EXPECT_LE(wrapped_ink.right, 60);
}

TEST_F(TextRenderer, KerningAppliesOnlyOnceTheFontHoldsPairs) {
  // The font's own kerning table stays unused while the dictionary is empty.
  EXPECT_EQ(renderer_.MeasureWidth(u"AV"), 23);
  ASSERT_EQ(renderer_.font->GetKerningPairs().AddKey(new vCFont::CKerning('A', 'V', -152)), kResultSuccess);
  EXPECT_EQ(renderer_.MeasureWidth(u"AV"), 22);  // -1.19 pixels, snapped to -1
  EXPECT_EQ(Positions(renderer_, u"AV"), (std::vector<int32_t>{0, 12, 22}));
  CImage8 image(40, 24);
  ASSERT_EQ(renderer_.RenderText(u"AV", &image, 0), kResultSuccess);
  EXPECT_LE(InkBounds(&image).right, 22);
}

TEST_F(TextRenderer, WrappedTextTakesOneCharacterALineWhenNothingElseFits) {
  renderer_.word_wrap = 1;
  CImage8 image(12, 5);
  ASSERT_EQ(renderer_.RenderText(u"iWW", &image, 1), kResultSuccess);
  EXPECT_EQ(image.GetHeight(), 62);
  EXPECT_GT(InkBounds(&image).bottom, 45);  // the third line is drawn too
}

// A face whose line height comes out as 0 (flat_font.ttf: no vertical
// metrics at all; make_flat_font.py), or a line spacing of 0, still moves each
// wrapped line down by a pixel, in drawing and in measuring alike; and a text
// without room at its start draws nothing rather than never ending.
TEST_F(TextRenderer, WrappedLinesMoveOnWithoutALineHeight) {
  std::ifstream in(std::string(TINTORA_TESTDATA_DIR) + "/flat_font.ttf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  vCMemFile file;
  ASSERT_EQ(file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
  file.Rewind();
  ASSERT_EQ(RegisterFontFromFile(vCString(u"Flat"), &file), kResultSuccess);

  CTextRenderer flat;
  flat.font_name = u"Flat";
  flat.pixel_size = 16;  // "A" is 16 pixels wide, 17 with the margin
  flat.word_wrap = 1;
  flat.y_offset = 15;    // the glyphs stand above the top of their line
  EXPECT_EQ(flat.MeasureHeight(u"AAA", 20), 4);  // a line each: round(3 x 1 + 1.5)
  EXPECT_EQ(flat.MeasureHeight(u"AAA", 10), 2);  // nothing fits: one line
  EXPECT_EQ(flat.line_height, 0.0f);
  CImage8 narrow(10, 30);
  EXPECT_EQ(flat.RenderText(u"AAA", &narrow, 0), kResultSuccess);
  EXPECT_EQ(flat.DrawText(u"AAA", &narrow), kResultSuccess);
  EXPECT_EQ(InkBounds(&narrow).Width(), 0);
  CImage8 one(20, 30);
  CImage8 three(20, 30);
  ASSERT_EQ(flat.RenderText(u"A", &one, 0), kResultSuccess);
  ASSERT_EQ(flat.RenderText(u"AAA", &three, 0), kResultSuccess);
  ASSERT_GT(InkBounds(&one).Height(), 0);
  EXPECT_EQ(InkBounds(&three).bottom, InkBounds(&one).bottom + 2);

  renderer_.word_wrap = 1;
  renderer_.line_spacing = 0.0f;
  EXPECT_EQ(renderer_.MeasureHeight(u"iWW", 12), 4);
  CImage8 image(10, 30);
  EXPECT_EQ(renderer_.RenderText(u"Hello World", &image, 0), kResultSuccess);
  EXPECT_EQ(renderer_.DrawText(u"Hello World", &image), kResultSuccess);
}

TEST_F(TextRenderer, AlignmentPlacesLines) {
  struct Case {
    int32_t alignment;
    const char16_t* text;
    int32_t left_at_most;
    int32_t right_at_least;
  } cases[] = {
      {CTextRenderer::kAlignLeft, u"Hi there", 0, 0},
      {CTextRenderer::kAlignRight, u"Hi there", 60, 117},
      {CTextRenderer::kAlignJustify, u"Hi there", 2, 117},  // the blank takes the room
      {CTextRenderer::kAlignJustify, u"Hithere", 2, 0},     // no blank: drawn as left-aligned
  };
  for (const Case& c : cases) {
    renderer_.alignment = c.alignment;
    CImage8 image(120, 24);
    ASSERT_EQ(renderer_.RenderText(c.text, &image, 0), kResultSuccess);
    const Rect ink = InkBounds(&image);
    if (c.alignment == CTextRenderer::kAlignRight) {
      EXPECT_GE(ink.left, c.left_at_most);
    } else {
      EXPECT_LE(ink.left, 2);
    }
    if (c.right_at_least > 0) {
      EXPECT_GE(ink.right, c.right_at_least);
    } else {
      EXPECT_LT(ink.right, 70);
    }
  }
  renderer_.alignment = CTextRenderer::kAlignCentre;
  CImage8 image(120, 24);
  ASSERT_EQ(renderer_.RenderText(u"Hi there", &image, 0), kResultSuccess);
  const Rect ink = InkBounds(&image);
  EXPECT_LE(std::abs(ink.left - (120 - ink.right)), 3);
}

TEST_F(TextRenderer, ALeadingBlankOfAJustifiedRunGetsNoExtraRoom) {
  renderer_.alignment = CTextRenderer::kAlignJustify;
  FT_Face* face = nullptr;
  ASSERT_EQ(renderer_.SelectFace(&face), kResultSuccess);
  CImage8 image(120, 24);
  ASSERT_EQ(renderer_.DrawGlyphRun(face, u" Hi there", &image, 0.0f, 0.0f, 0, 0, 120.0f), kResultSuccess);
  const Rect ink = InkBounds(&image);
  EXPECT_LE(ink.left, 6);       // "Hi" right after the leading blank
  // Both blanks share out the room, but only the inner one takes its part:
  // the run ends half of the 120 - 57 spare pixels short.
  EXPECT_EQ(renderer_.MeasureWidth(u" Hi there"), 57);
  EXPECT_NEAR(ink.right, 4 + 57 + 63 / 2, 2);
}

TEST_F(TextRenderer, DrawingTwiceWritesWhatDrawingOnceDoes) {
  for (int32_t depth : {8, 32}) {
    CImage8 image8(60, 24);
    CImage image32(60, 24);
    CImageBase* image = depth == 8 ? static_cast<CImageBase*>(&image8) : &image32;
    renderer_.colour = 0xFF336699u;
    ASSERT_EQ(renderer_.RenderText(u"Hello", image, 0), kResultSuccess);
    const std::vector<uint8_t> once = Pixels(image);
    ASSERT_EQ(renderer_.DrawText(u"Hello", image), kResultSuccess);
    EXPECT_EQ(Pixels(image), once);
    if (depth == 32) {
      // Blend 0 writes the colour with the coverage as alpha.
      bool opaque = false;
      for (size_t i = 0; i < once.size(); i += 4) {
        CPixel p;
        std::memcpy(&p, &once[i], 4);
        if (p == 0) continue;
        EXPECT_EQ(p & 0xFFFFFFu, 0x336699u);
        opaque = opaque || (p >> 24) == 255;
      }
      EXPECT_TRUE(opaque);
    }
  }
}

TEST_F(TextRenderer, DrawTextAtBlendsOverWhatIsThere) {
  CImage image(60, 30);
  CImNav(&image).Fill(0xFFFFFFFFu);
  renderer_.colour = 0xFF000000u;
  renderer_.alignment = CTextRenderer::kAlignCentre;
  ASSERT_EQ(renderer_.DrawTextAt(u"Hello", &image, Vec2{30.0f, 5.0f}, 0.0f), kResultSuccess);
  int32_t black = 0;
  int32_t grey = 0;
  int32_t min_x = 60;
  int32_t max_x = 0;
  CImNav nav(&image);
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 60; ++x) {
      const CPixel p = nav.GetRow(y)[x];
      EXPECT_EQ(p >> 24, 255u);  // the alpha stays
      if (p == 0xFFFFFFFFu) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      if (p == 0xFF000000u) {
        ++black;
      } else {
        ++grey;
        EXPECT_EQ(PixelRed(p), PixelGreen(p));
      }
    }
  }
  EXPECT_GT(black, 20);
  EXPECT_GT(grey, 20);
  EXPECT_LE(std::abs((min_x + max_x) / 2 - 30), 2);  // centred on the point
  renderer_.word_wrap = 1;
  CImage untouched(10, 10);
  EXPECT_EQ(renderer_.DrawTextAt(u"Hi", &untouched, Vec2{}, 0.0f), kResultSuccess);
  EXPECT_EQ(InkBounds(&untouched).Width(), 0);
}

TEST_F(TextRenderer, MissingCharactersAreSkippedWhenDrawn) {
  CImage8 with_missing(60, 24);
  CImage8 without(60, 24);
  ASSERT_EQ(renderer_.RenderText(u"A\u4E00B", &with_missing, 0), kResultSuccess);
  ASSERT_EQ(renderer_.RenderText(u"AB", &without, 0), kResultSuccess);
  EXPECT_EQ(Pixels(&with_missing), Pixels(&without));
  EXPECT_GT(renderer_.MeasureWidth(u"A\u4E00B"), renderer_.MeasureWidth(u"AB"));
}

TEST_F(TextRenderer, CentringOnCapitalsIgnoresTheTopOfTheLine) {
  renderer_.centre_on_capitals = 1;
  CImage8 high(40, 30);
  CImage8 low(40, 30);
  ASSERT_EQ(renderer_.DrawText(u"M", &high), kResultSuccess);
  renderer_.y_offset = 6.0f;
  ASSERT_EQ(renderer_.DrawText(u"M", &low), kResultSuccess);
  EXPECT_EQ(Pixels(&high), Pixels(&low));
  const vCFont::CapitalMetrics& capital = renderer_.font->GetCapitalMetrics();
  EXPECT_GT(capital.inked_height, 8);
  // Only fully inked rows count as the capital's height; the anti-aliased
  // fringe may add one row.
  const Rect ink = InkBounds(&high);
  EXPECT_LE(std::abs(ink.top - (30 - ink.bottom)), 1);
}

TEST_F(TextRenderer, UnderlineRunsUnderCharactersAndBlanks) {
  renderer_.underline = 1;
  CImage8 image(80, 24);
  ASSERT_EQ(renderer_.RenderText(u"Hi  there", &image, 0), kResultSuccess);
  int32_t longest = 0;
  for (int32_t y = 0; y < 24; ++y) {
    int32_t run = 0;
    for (int32_t x = 0; x < 80; ++x) {
      run = image.GetPixels()[y * 80 + x] == 255 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GE(longest, renderer_.MeasureWidth(u"Hi  there") - 4);
}

TEST_F(TextRenderer, GlyphCacheIsSharedAndDroppedWithTheSize) {
  CImage8 image(60, 24);
  ASSERT_EQ(renderer_.RenderText(u"Hello", &image, 0), kResultSuccess);
  const std::vector<uint8_t> first = Pixels(&image);
  const FT_Face face = renderer_.font->GetFace();
  GlyphCache* cache = GetGlyphCache(face);
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->EntryFor(u'H')->image, nullptr);
  EXPECT_EQ(cache->EntryFor(u'H')->advance, 12 * 64);
  EXPECT_EQ(cache->EntryFor(u'W')->advance, -1);  // never asked for

  ASSERT_EQ(renderer_.RenderText(u"Hello", &image, 0), kResultSuccess);
  EXPECT_EQ(Pixels(&image), first);  // drawn again from the cache
  EXPECT_EQ(GetGlyphCache(face), cache);

  CTextRenderer other;
  UseTestFont(other);
  EXPECT_EQ(other.MeasureWidth(u"Hello"), 39);  // the same size keeps the cache
  EXPECT_EQ(GetGlyphCache(face), cache);
  other.pixel_size = 30;
  EXPECT_GT(other.MeasureWidth(u"Hello"), 39);
  EXPECT_NE(GetGlyphCache(face), nullptr);
  EXPECT_EQ(GetGlyphCache(face)->EntryFor(u'H')->image, nullptr);  // a fresh cache for the new size
  ASSERT_EQ(renderer_.RenderText(u"Hello", &image, 0), kResultSuccess);
  EXPECT_EQ(Pixels(&image), first);

  // Characters beyond the first 768 codes grow the table in steps of 256.
  ASSERT_EQ(renderer_.RenderText(u"\u0416\u4E00", &image, 0), kResultSuccess);
  EXPECT_EQ(GetGlyphCache(face)->count, 0x4F00);
  // Large or fractional text is not cached.
  renderer_.fractional_x = 1;
  FreeGlyphCache(face);
  ASSERT_EQ(renderer_.RenderText(u"Hello", &image, 0), kResultSuccess);
  EXPECT_EQ(GetGlyphCache(face), nullptr);
}

TEST_F(TextRenderer, StyledNamesFallBackToTheFamily) {
  EXPECT_EQ(renderer_.MeasureWidth(u"Hi"), 17);
  renderer_.bold = 1;
  renderer_.italic = 1;
  EXPECT_EQ(renderer_.MeasureWidth(u"Hello"), 39);  // only the regular face is installed
  EXPECT_EQ(renderer_.font->GetName(), u"Liberation Sans Bold Italic");
  // With nothing to serve the styled name, the plain one (pooled) is taken.
  plat::HeadlessFonts::Reset();
  renderer_.italic = 0;
  EXPECT_EQ(renderer_.MeasureWidth(u"Hi"), 17);
  EXPECT_EQ(renderer_.font->GetName(), u"Liberation Sans");
}

TEST_F(TextRenderer, AssignCopiesTheStyleButNotTheLayoutDetails) {
  CTextRenderer source;
  source.font_name = u"Other";
  source.pixel_size = 11;
  source.point_size = 9.0f;
  source.width_factor = 1.25f;
  source.advance_scale = 0.5f;
  source.colour = 0xFF112233u;
  source.alignment = 2;
  source.bold = source.italic = source.underline = source.word_wrap = 1;
  source.x_offset = 3.0f;
  source.y_offset = 4.0f;
  source.line_spacing = 2.0f;
  source.fractional_x = source.fractional_y = 1;
  source.letter_spacing = 64;
  source.centre_on_capitals = 1;
  source.light_colour = 1;
  source.line_height = 30.0f;
  CTextRenderer target;
  target.Assign(source);
  EXPECT_EQ(target.font_name, u"Other");
  EXPECT_EQ(target.pixel_size, 11);
  EXPECT_EQ(target.point_size, 9.0f);
  EXPECT_EQ(target.width_factor, 1.25f);
  EXPECT_EQ(target.advance_scale, 0.5f);
  EXPECT_EQ(target.colour, 0xFF112233u);
  EXPECT_EQ(target.alignment, 2);
  EXPECT_EQ(target.bold + target.italic + target.underline + target.word_wrap, 4);
  EXPECT_EQ(target.x_offset, 3.0f);
  EXPECT_EQ(target.y_offset, 4.0f);
  EXPECT_EQ(target.line_spacing, 1.0f);
  EXPECT_EQ(target.fractional_x + target.fractional_y + target.letter_spacing + target.centre_on_capitals +
                target.light_colour,
            0);
  EXPECT_EQ(target.line_height, 0.0f);
}

TEST_F(TextRenderer, CoverageGoesThroughTheTableOfTheColour) {
  renderer_.fractional_x = 1;  // uncached, so each drawing reads the table afresh
  auto total = [this](int32_t light) {
    renderer_.light_colour = light;
    CImage8 image(60, 24);
    EXPECT_EQ(renderer_.RenderText(u"Hello", &image, 0), kResultSuccess);
    int64_t sum = 0;
    for (uint8_t v : Pixels(&image)) sum += v;
    return sum;
  };
  const int64_t identity = total(0);
  EXPECT_EQ(total(1), identity);
  BuildCoverageTables(2.0f);
  EXPECT_LT(total(0), identity);
  EXPECT_GT(total(1), identity);
  BuildCoverageTables(1.0f);
  EXPECT_EQ(total(0), identity);
}

}  // namespace
