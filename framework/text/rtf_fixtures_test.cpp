// RTF written by other programs, and our own output as they read it. The files
// come from testdata/make_rtf_fixtures.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/text/rtf_test_support.h"

namespace {

using rtf_test::ReadBytes;
using rtf_test::TextOf;
using rtf_test::WriteBytes;

std::string Fixture(const char* name) {
  std::ifstream in(std::string(TINTORA_TESTDATA_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The run that covers the first occurrence of the word after the context (from
// the start without one), which must lie within that one run.
CRichText::CCharProp LookOf(CRichText& model, const std::u16string& word, const std::u16string& after = u"") {
  const std::u16string text = TextOf(model);
  const size_t from = after.empty() ? 0 : text.find(after);
  const size_t at = from == std::u16string::npos ? from : text.find(word, from + after.size());
  EXPECT_NE(at, std::u16string::npos) << "no such word";
  if (at == std::u16string::npos) return {};
  const auto first = static_cast<int32_t>(at);
  const int32_t last = first + static_cast<int32_t>(word.size()) - 1;
  const int32_t index = model.FindCharPropIndex(first);
  EXPECT_EQ(model.FindCharPropIndex(last), index) << "the word spans runs";
  return model.runs.data[index];
}

int32_t AlignmentAt(const CRichText& model, const std::u16string& word) {
  const size_t at = TextOf(model).find(word);
  if (at == std::u16string::npos) return -1;
  const int32_t index = model.FindParagraphIndex(static_cast<int32_t>(at));
  return index < 0 ? 0 : model.paragraphs.data[index].alignment;
}

TEST(RtfFixtures, PandocFromMarkdown) {
  const std::string bytes = Fixture("pandoc_sample.rtf");
  ASSERT_FALSE(bytes.empty());
  CRichText model;
  ASSERT_EQ(ReadBytes(bytes, model), 0);
  EXPECT_EQ(TextOf(model),
            u"Sample Title\n\nPlain text with bold, italic, both and underlined words.\n"
            u"Colours through raw RTF: red and blue.\n"
            u"Greek \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac, Russian "
            u"\u0440\u0443\u0441\u0441\u043a\u0438\u0439, Chinese \u4e2d\u6587, Japanese "
            u"\u65e5\u672c\u8a9e, caf\u00e9, \u20ac and \U0001F600.\n"
            u"RTF syntax as text: {braces} and \\backslash.\n");
  const auto title = LookOf(model, u"Sample Title");
  EXPECT_EQ(title.bold, 1);
  EXPECT_EQ(title.size, 18.0f);
  EXPECT_EQ(AlignmentAt(model, u"Sample Title"), 1);
  EXPECT_EQ(AlignmentAt(model, u"Plain"), 0);
  const auto plain = LookOf(model, u"Plain text with ");
  EXPECT_EQ(plain.bold + plain.italic + plain.underline, 0);
  EXPECT_EQ(plain.colour, 0xFF000000u);
  EXPECT_EQ(LookOf(model, u"bold").bold, 1);
  EXPECT_EQ(LookOf(model, u"italic").italic, 1);
  const auto both = LookOf(model, u"both");
  EXPECT_EQ(both.bold + both.italic, 2);
  EXPECT_EQ(LookOf(model, u"underlined").underline, 1);
  EXPECT_EQ(LookOf(model, u" words.").bold, 0);
  EXPECT_EQ(LookOf(model, u"red", u"RTF: ").colour, 0xFFFF0000u);
  EXPECT_EQ(LookOf(model, u"blue").colour, 0xFF0000FFu);
  EXPECT_EQ(LookOf(model, u" and ", u"red").colour, 0xFF000000u);
  ASSERT_EQ(model.fonts.count, 2);
  EXPECT_EQ(std::u16string(model.fonts.data[0].faceName.c_str()), u"Helvetica");
  EXPECT_EQ(model.fonts.data[0].family, 1);
  EXPECT_EQ(std::u16string(model.fonts.data[1].faceName.c_str()), u"Courier");
  EXPECT_EQ(model.fonts.data[1].family, 3);
}

TEST(RtfFixtures, LibreOfficeFromHtml) {
  const std::string bytes = Fixture("libreoffice_sample.rtf");
  ASSERT_FALSE(bytes.empty());
  CRichText model;
  ASSERT_EQ(ReadBytes(bytes, model), 0);
  // LibreOffice follows each Unicode escape with an escaped byte of its code
  // page ("\u8364\'80"): one fallback, skipped whole.
  EXPECT_EQ(TextOf(model),
            u"Centred bold title\nPlain, bold, italic, underlined, red and blue.\n"
            u"Greek \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac, Russian "
            u"\u0440\u0443\u0441\u0441\u043a\u0438\u0439, caf\u00e9, \u20ac and \u201cquotes\u201d.\n"
            u"Chinese \u4e2d\u6587, Japanese \u65e5\u672c\u8a9e.\n");
  EXPECT_EQ(LookOf(model, u"Centred bold title").bold, 1);
  EXPECT_EQ(AlignmentAt(model, u"Centred"), 1);
  EXPECT_EQ(AlignmentAt(model, u"Plain"), 0);
  EXPECT_EQ(AlignmentAt(model, u"Greek"), 2);
  EXPECT_EQ(AlignmentAt(model, u"Chinese"), 0);
  EXPECT_EQ(LookOf(model, u"bold", u"Plain, ").bold, 1);
  EXPECT_EQ(LookOf(model, u", ", u"bold").bold, 0);
  const auto plain = LookOf(model, u"Plain, ");
  EXPECT_EQ(plain.bold + plain.italic + plain.underline, 0);
  EXPECT_EQ(LookOf(model, u"italic").italic, 1);
  EXPECT_EQ(LookOf(model, u"underlined").underline, 1);
  EXPECT_EQ(LookOf(model, u"red", u"underlined").colour, 0xFFFF0000u);
  EXPECT_EQ(LookOf(model, u"blue").colour, 0xFF0000FFu);
  EXPECT_EQ(LookOf(model, u" and ", u"red").colour, 0xFF000000u);
  EXPECT_EQ(std::u16string(model.fonts.data[3].faceName.c_str()), u"Liberation Serif");
}

// A model with what the writer can carry.
void BuildSample(CRichText& model) {
  model.Clear();
  ASSERT_EQ(model.InsertPlainText(u"Tintora sample\n"
                                  u"Plain, bold, italic, underlined, red, blue and big.\n"
                                  u"Greek \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac, Russian "
                                  u"\u0440\u0443\u0441\u0441\u043a\u0438\u0439, Chinese \u4e2d\u6587, "
                                  u"caf\u00e9 \u00fcber \u20ac5.\n"
                                  u"Syntax as text: {braces}, \\backslash; semicolon.",
                                  0),
            0);
  model.GetFontProp(0);
  model.FindCharPropIndex(0);
  const std::u16string text = TextOf(model);
  auto range = [&text](const std::u16string& word, int32_t& first, int32_t& last) {
    first = static_cast<int32_t>(text.find(word));
    last = first + static_cast<int32_t>(word.size()) - 1;
  };
  int32_t a, b;
  range(u"Tintora sample", a, b);
  ASSERT_EQ(model.SetAlignment(1, a, b), 0);
  ASSERT_EQ(model.SetStyleFlag(1, 1, a, b), 0);
  ASSERT_EQ(model.SetSize(24.0f, a, b), 0);
  range(u"bold", a, b);
  ASSERT_EQ(model.SetStyleFlag(1, 1, a, b), 0);
  range(u"italic", a, b);
  ASSERT_EQ(model.SetStyleFlag(2, 1, a, b), 0);
  range(u"underlined", a, b);
  ASSERT_EQ(model.SetStyleFlag(3, 1, a, b), 0);
  range(u"red", a, b);
  ASSERT_EQ(model.SetColour(0xFFFF0000, a, b), 0);
  range(u"blue", a, b);
  ASSERT_EQ(model.SetColour(0xFF0000FF, a, b), 0);
  range(u"big", a, b);
  ASSERT_EQ(model.SetSize(32.0f, a, b), 0);
  range(u"\u4e2d\u6587", a, b);
  CRichTextFont font;
  font.name = u"Noto Sans CJK SC";
  ASSERT_EQ(model.SetFont(font, a, b), 0);
  range(u"Greek", a, b);
  ASSERT_EQ(model.SetAlignment(2, a, b), 0);
}

TEST(RtfFixtures, OurSampleIsTheCommittedOne) {
  CRichText model;
  BuildSample(model);
  std::string bytes = WriteBytes(model);
  ASSERT_FALSE(bytes.empty());
  bytes.pop_back();  // the 0 byte that ends the clipboard form is not part of the file
  if (const char* out = std::getenv("TINTORA_RTF_SAMPLE_OUT")) {
    std::ofstream(out, std::ios::binary) << bytes;
  }
  EXPECT_EQ(bytes, Fixture("tintora_sample.rtf"));

  // LibreOffice read it back to the same text (its plain-text export ends
  // every paragraph with a line feed and starts with a byte-order mark).
  std::string theirs = Fixture("tintora_sample.libreoffice.txt");
  if (theirs.rfind("\xef\xbb\xbf", 0) == 0) theirs.erase(0, 3);
  const std::u16string text = TextOf(model);
  std::string ours;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      ours += static_cast<char>(c);
    } else if (c < 0x800) {
      ours += static_cast<char>(0xC0 | (c >> 6));
      ours += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      ours += static_cast<char>(0xE0 | (c >> 12));
      ours += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      ours += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  EXPECT_EQ(theirs, ours + "\n");

  // Our reader gives back the model.
  CRichText back;
  ASSERT_EQ(ReadBytes(bytes, back), 0);
  EXPECT_EQ(TextOf(back), text);
  EXPECT_EQ(back.runs.count, model.runs.count);
  EXPECT_EQ(AlignmentAt(back, u"Greek"), 2);
  EXPECT_EQ(AlignmentAt(back, u"Plain"), 0);
  EXPECT_EQ(AlignmentAt(back, u"Tintora"), 1);
}

}  // namespace
