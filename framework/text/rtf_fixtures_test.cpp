// RTF written by other programs, and our own output as they read it. The files
// come from testdata/make_rtf_fixtures.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The lines of a text with a character on them (LibreOffice keeps a cell's
// empty last paragraph, the model has none).
std::vector<std::u16string> NonEmptyLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find(u'\n', from);
    if (end == std::u16string::npos) end = text.size();
    if (end > from) lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// The plain text LibreOffice reads from a file: UTF-8 after a byte-order mark.
std::vector<std::u16string> LinesOfReading(const std::string& utf8) {
  std::u16string text;
  for (size_t i = utf8.rfind("\xef\xbb\xbf", 0) == 0 ? 3 : 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += 1 + extra;
    if (c >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(c);
    }
  }
  return NonEmptyLines(text);
}

// The model's text as the same lines: its line breaks (carriage returns) and
// its table cells (tabs; the fixtures hold no other tab) are lines there.
std::vector<std::u16string> LinesOfModel(const CRichText& model) {
  std::u16string text = TextOf(model);
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\t') c = u'\n';
  return NonEmptyLines(text);
}

std::u16string FaceOf(const CRichText& model, const CRichText::CCharProp& run) {
  if (run.font < 0 || run.font >= model.fonts.count) return u"?";
  return std::u16string(model.fonts.data[run.font].faceName.c_str());
}

struct Look {
  const char16_t* word;
  int bold, italic, underline;
  uint32_t colour;
  float size;
  const char16_t* face;
};

// The looks of the features document's words, with its faces (of the title,
// the body and the code), the size of the code and the look of the link.
std::vector<Look> FeatureLooks(const char16_t* title_face, const char16_t* body, const char16_t* mono,
                               float mono_size, int link_underline, uint32_t link_colour) {
  constexpr uint32_t kBlack = 0xFF000000;
  return {{u"Fixture Title", 1, 0, 0, kBlack, 18.0f, title_face}, {u"Plain", 0, 0, 0, kBlack, 12.0f, body},
          {u"bold", 1, 0, 0, kBlack, 12.0f, body},                {u"italic", 0, 1, 0, kBlack, 12.0f, body},
          {u"underlined", 0, 0, 1, kBlack, 12.0f, body},          {u"red", 0, 0, 0, 0xFFFF0000, 12.0f, body},
          {u"big", 0, 0, 0, kBlack, 20.0f, body},                 {u"mono", 0, 0, 0, kBlack, mono_size, mono},
          {u"link text", 0, 0, link_underline, link_colour, 12.0f, body},
          {u"Apple", 0, 0, 0, kBlack, 12.0f, body}};
}

// One document as LibreOffice, pandoc and AbiWord write it. What each must read
// as is what LibreOffice reads from it: the text (committed beside it) and the
// looks (LibreOffice shows them so); the writers' own readers do worse (pandoc
// 2.17 and AbiWord 3.0 lose characters and looks).
TEST(RtfFixtures, WordProcessorFeatures) {
  const struct {
    const char* file;
    const char* reading;
    int32_t right_aligned;  // the paragraph of other scripts
    std::vector<Look> looks;
  } programs[] = {
      {"libreoffice_features.rtf", "libreoffice_features.libreoffice.txt", 2,
       FeatureLooks(u"Liberation Sans", u"Liberation Serif", u"Liberation Mono", 10.0f, 1, 0xFF000080)},
      {"abiword_features.rtf", "abiword_features.libreoffice.txt", 2,
       FeatureLooks(u"Liberation Sans", u"Liberation Serif", u"Liberation Mono", 10.0f, 0, 0xFF000000)},
      // pandoc gives body text no size: RTF's 12 points.
      {"pandoc_features.rtf", "pandoc_features.libreoffice.txt", 0,
       FeatureLooks(u"Helvetica", u"Helvetica", u"Courier", 12.0f, 1, 0xFF000000)},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program.file);
    const std::string bytes = Fixture(program.file);
    ASSERT_FALSE(bytes.empty());
    CRichText model;
    ASSERT_EQ(ReadBytes(bytes, model), 0);
    EXPECT_EQ(LinesOfModel(model), LinesOfReading(Fixture(program.reading)));
    const std::u16string text = TextOf(model);
    // The forms the lines take in the model.
    EXPECT_NE(text.find(u"Line one\rLine two\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"Name\tQty\tPrice\nApple\t3\t1.20\nPear\t5\t0.80\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"\u2018Single\u2019 and \u201cdouble\u201d quotes, a non\u2011breaking hyphen, "
                        u"a soft hy\u00adphen here.\nA note1 and a link text here.\n"),
              std::u16string::npos);
    for (const Look& look : program.looks) {
      SCOPED_TRACE(std::string(look.word, look.word + std::char_traits<char16_t>::length(look.word)));
      const CRichText::CCharProp run = LookOf(model, look.word);
      EXPECT_EQ(run.bold, look.bold);
      EXPECT_EQ(run.italic, look.italic);
      EXPECT_EQ(run.underline, look.underline);
      EXPECT_EQ(run.colour, look.colour);
      EXPECT_EQ(run.size, look.size);
      EXPECT_EQ(FaceOf(model, run), look.face);
    }
    EXPECT_EQ(AlignmentAt(model, u"Fixture Title"), 1);
    EXPECT_EQ(AlignmentAt(model, u"Plain"), 0);
    EXPECT_EQ(AlignmentAt(model, u"\u0420\u0443\u0441\u0441\u043a\u0438\u0439"), program.right_aligned);
    EXPECT_EQ(AlignmentAt(model, u"Line two"), 0);
    // What was read writes and reads back to itself.
    EXPECT_EQ(rtf_test::RoundTripDifference(model), "");
  }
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
