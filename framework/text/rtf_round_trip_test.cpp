#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/text/rtf_test_support.h"

namespace {

using rtf_test::ReadBytes;
using rtf_test::TextOf;
using rtf_test::WriteBytes;

// The model read back from the writer's output must match the original in
// text, every run, the look of every paragraph, and the fonts.
void ExpectSameAfterRoundTrip(const CRichText& original, const std::string& label) {
  const std::string bytes = WriteBytes(original);
  CRichText back;
  ASSERT_EQ(ReadBytes(bytes, back), 0) << label;
  ASSERT_EQ(TextOf(back), TextOf(original)) << label;
  ASSERT_EQ(back.runs.count, original.runs.count) << label << "\n" << bytes;
  for (int32_t i = 0; i < original.runs.count; ++i) {
    const auto& a = original.runs.data[i];
    const auto& b = back.runs.data[i];
    EXPECT_TRUE(a.IsSameStyle(b) && a.start == b.start) << label << " run " << i << "\n" << bytes;
  }
  for (int32_t p = 0; p < original.text.GetLength(); ++p) {
    const int32_t i = original.FindParagraphIndex(p);
    const int32_t j = back.FindParagraphIndex(p);
    const CRichText::CParaProp none;
    const auto& a = i >= 0 ? original.paragraphs.data[i] : none;
    const auto& b = j >= 0 ? back.paragraphs.data[j] : none;
    EXPECT_TRUE(a.IsSameStyle(b)) << label << " paragraph at " << p << " " << a.alignment << " vs " << b.alignment
                                  << " records " << original.paragraphs.count << " first start "
                                  << (original.paragraphs.count ? original.paragraphs.data[0].start : -1) << "\n"
                                  << bytes;
  }
  ASSERT_EQ(back.fonts.count, original.fonts.count) << label;
  for (int32_t i = 0; i < original.fonts.count; ++i) {
    EXPECT_EQ(back.fonts.data[i].faceName, original.fonts.data[i].faceName) << label;
    EXPECT_EQ(back.fonts.data[i].family, original.fonts.data[i].family) << label;
  }
  // Writing the copy gives the same bytes again.
  EXPECT_EQ(WriteBytes(back), bytes) << label;
}

TEST(RtfRoundTrip, HandBuiltModels) {
  CRichText model;
  ASSERT_EQ(model.InsertPlainText(u"Title\nbody with {braces}, \\ and caf\u00e9\n\u4e2d\u6587 \U0001F600\n", 0), 0);
  model.GetFontProp(0);
  ASSERT_EQ(model.SetAlignment(1, 0, 0), 0);
  ASSERT_EQ(model.SetSize(24.0f, 0, 4), 0);
  ASSERT_EQ(model.SetStyleFlag(1, 1, 0, 4), 0);
  ASSERT_EQ(model.SetColour(0xFF2040C0, 10, 14), 0);
  ASSERT_EQ(model.SetStyleFlag(2, 1, 12, 20), 0);
  CRichTextFont font;
  font.name = u"Noto Sans CJK SC";
  ASSERT_EQ(model.SetFont(font, 38, 40), 0);
  ASSERT_EQ(model.SetAlignment(3, 38, 38), 0);
  ASSERT_EQ(model.SetCustomByte(0, 7, 41, 44), 0);
  ExpectSameAfterRoundTrip(model, "document");

  // Indents and the return to the left margin.
  CRichText paragraphs;
  ASSERT_EQ(paragraphs.InsertPlainText(u"one\ntwo\nthree\nfour", 0), 0);
  paragraphs.GetFontProp(0);
  paragraphs.FindCharPropIndex(0);
  ASSERT_EQ(paragraphs.SetAlignment(2, 4, 4), 0);
  ASSERT_EQ(paragraphs.SetAlignment(1, 14, 14), 0);
  paragraphs.paragraphs.data[1].leftIndent = 1440;
  paragraphs.paragraphs.data[1].rightIndent = -20;
  paragraphs.paragraphs.data[1].firstIndent = -360;
  ExpectSameAfterRoundTrip(paragraphs, "paragraphs");

  // A text that starts with a line feed in a centred paragraph.
  CRichText leading;
  ASSERT_EQ(leading.InsertPlainText(u"\nx", 0), 0);
  leading.GetFontProp(0);
  leading.FindCharPropIndex(0);
  ASSERT_EQ(leading.SetAlignment(1, 0, 1), 0);
  ExpectSameAfterRoundTrip(leading, "leading line feed");
}

// Deterministic pseudo-random numbers, so a failure always repeats.
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : state_(seed) {}
  int32_t Next(int32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int32_t>((state_ >> 8) % static_cast<uint32_t>(bound));
  }

 private:
  uint32_t state_;
};

TEST(RtfRoundTrip, AfterEditSequences) {
  const char16_t* const pieces[] = {u"abc", u"{x}", u"\\", u"caf\u00e9", u"\u20ac\u0085", u"\u4e2d", u"\n",
                                    u" ", u"line\nfeed", u"\U0001F600"};
  const char16_t* const faces[] = {u"Arial", u"Times New Roman", u"A;B", u"\u5b8b\u4f53"};
  const uint32_t colours[] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF123456};
  const float sizes[] = {8.0f, 12.0f, 16.0f, 16.5f, 72.0f};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Sequence random(seed);
    CRichText model;
    model.GetFontProp(0);
    ASSERT_EQ(model.InsertPlainText(u"seed text", 0), 0);
    model.FindCharPropIndex(0);
    for (int step = 0; step < 30; ++step) {
      const int32_t length = model.text.GetLength();
      const int32_t a = length > 0 ? random.Next(length) : 0;
      const int32_t b = length > 0 ? a + random.Next(length - a) : 0;
      switch (random.Next(9)) {
        case 0:
          ASSERT_EQ(model.InsertChar(pieces[0][random.Next(3)], a + 1 <= length ? a + 1 : length), 0);
          break;
        case 1: {
          CRichText other;
          other.GetFontProp(0);
          ASSERT_EQ(other.InsertPlainText(pieces[random.Next(10)], 0), 0);
          other.FindCharPropIndex(0);
          ASSERT_EQ(other.SetStyleFlag(1, 1, 0, 0), 0);
          ASSERT_EQ(model.InsertRichText(other, a), 0);
          break;
        }
        case 2:
          if (length > 4) {
            ASSERT_EQ(model.DeleteRange(a, a + random.Next(3)), 0);
          }
          break;
        case 3:
          ASSERT_EQ(model.SetStyleFlag(random.Next(4), random.Next(2), a, b), 0);
          break;
        case 4:
          ASSERT_EQ(model.SetColour(colours[random.Next(4)], a, b), 0);
          break;
        case 5:
          ASSERT_EQ(model.SetSize(sizes[random.Next(5)], a, b), 0);
          break;
        case 6: {
          CRichTextFont font;
          font.name = faces[random.Next(4)];
          ASSERT_EQ(model.SetFont(font, a, b), 0);
          break;
        }
        case 7:
          ASSERT_EQ(model.SetCustomByte(random.Next(4), static_cast<uint32_t>(random.Next(256)), a, b), 0);
          break;
        default:
          ASSERT_EQ(model.InsertRichText(model, a), 0);
          break;
      }
      if (model.text.GetLength() > 400) {
        ASSERT_EQ(model.DeleteRange(200, model.text.GetLength()), 0);
      }
    }
    // Paragraph looks last: the text edits leave paragraph records where they were.
    for (int k = 0; k < 3 && model.text.GetLength() > 0; ++k) {
      const int32_t at = random.Next(model.text.GetLength());
      ASSERT_EQ(model.SetAlignment(random.Next(4), at, at), 0);
    }
    if (model.text.GetLength() == 0) continue;
    ExpectSameAfterRoundTrip(model, "seed " + std::to_string(seed));
  }
}

}  // namespace

namespace {

// What the reader makes of RTF, written and read again, is what it made the
// first time.
TEST(RtfRoundTrip, ReadWriteRead) {
  const char* const inputs[] = {
      "{\\rtf1 a\\'0db}",                                   // an escaped carriage return stays one
      "{\\rtf1 Line one\\line two\\page three}",
      "{\\rtf1 \\b256 on\\b9 on\\b0 off\\i5 on}",           // a flag's number is on or off
      "{\\rtf1 a\\b\\u0 }",                                 // a look at the end
      "{\\rtf1 x\\fs-20 y\\fs0 z}",                         // sizes refused
      "{\\rtf1 x\\fs99999 y}",
      "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Cyr;}{\\f1\\fcharset2 Sym;}{\\f2\\fcharset128 A;B\\'3b;}}"
      "\\f0 \\'c6\\'e9 caf\\u233?\\f1 \\'b7\\u233?\\f2 \\'82\\'a0\\u233?}",
      "{\\rtf1\\deff1{\\fonttbl{\\f0 Zero;}{\\f1 One;}} a\\f0 b\\plain c}",
      "{\\rtf1 \\trowd Name\\cell Qty\\cell\\row\\pard After}",
      "{\\rtf1 {\\qc Title}\\par Body\\par{\\pard\\qr Right\\par}After}",
      "{\\rtf1 \\qj\\li-5\\ri7\\fi-360 a\\par\\pard b}",
      "{\\rtf1 {\\colortbl;\\red1\\green2\\blue3;}\\cf1 x\\chcusta300 y\\ul z}",
  };
  for (const char* input : inputs) {
    CRichText model;
    ASSERT_EQ(ReadBytes(input, model), 0) << input;
    EXPECT_EQ(rtf_test::RoundTripDifference(model), "") << input << "\n" << WriteBytes(model);
  }
}

}  // namespace
