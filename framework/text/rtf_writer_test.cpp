#include <gtest/gtest.h>

#include <string>

#include "framework/text/rtf_test_support.h"

namespace {

using rtf_test::ReadBytes;
using rtf_test::TextOf;
using rtf_test::WriteBytes;

const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033";
const std::string kPreamble = "\r\n{\\*\\generator VTLVellox 1.0.0.0000;}\\viewkind0\\uc1\\pard\\nowidctlpar";
const std::string kEnd = std::string("}\r\n") + '\0';

// A model holding the text with the default look throughout and no font table.
void Plain(CRichText& model, const char16_t* text) {
  model.Clear();
  ASSERT_EQ(model.InsertPlainText(text, 0), 0);
}

TEST(RtfWriter, NothingForAnEmptyRange) {
  CRichText model;
  EXPECT_EQ(WriteBytes(model), "");
  Plain(model, u"abc");
  EXPECT_EQ(WriteBytes(model, 2, 1), "");
  EXPECT_EQ(WriteBytes(model, 3, 9), "");  // last clamps to 2
  EXPECT_EQ(WriteBytes(model, 0, -5), kHeader + kPreamble + " a" + kEnd);  // last becomes 0
}

TEST(RtfWriter, CharactersExactly) {
  const struct {
    const char16_t* text;
    std::string body;
  } cases[] = {
      {u"ab", " ab"},
      {u"a{b}\\c", " a\\{b\\}\\\\c"},
      {u"{x", "\\{x"},  // no separator after a control symbol
      {u"caf\u00e9 \u00ff\u00a0", " caf\\'e9 \\'ff\\'a0"},
      {u"\u00fc\u20ac\u0085\u009f\uffff", "\\'fc\\u8364?\\u133?\\u159?\\u65535?"},
      {u"\U0001F600", "\\u55357?\\u56832?"},
      {u"a\nb\rc", " a\\par\r\nb\\line c"},  // a carriage return is a line break, not a paragraph
      {u"a\tb", " a\tb"},
  };
  CRichText model;
  for (const auto& c : cases) {
    Plain(model, c.text);
    EXPECT_EQ(WriteBytes(model), kHeader + kPreamble + c.body + kEnd) << c.body;
  }
}

TEST(RtfWriter, RunsExactly) {
  CRichText model;
  Plain(model, u"abcdefgh");
  model.GetFontProp(0);
  ASSERT_EQ(model.SetStyleFlag(1, 1, 1, 1), 0);          // b bold
  ASSERT_EQ(model.SetSize(10.25f, 2, 2), 0);             // c 20 half points (even)
  ASSERT_EQ(model.SetSize(10.75f, 3, 3), 0);             // d 22 half points
  ASSERT_EQ(model.SetColour(0xFFFF0000, 4, 5), 0);       // e f red
  ASSERT_EQ(model.SetStyleFlag(2, 1, 5, 5), 0);          // f red italic
  ASSERT_EQ(model.SetCustomByte(2, 0x1FF, 6, 6), 0);     // g custom byte c
  ASSERT_EQ(model.SetStyleFlag(3, 1, 7, 7), 0);          // h underline
  const std::string fonts = "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}";
  const std::string colours = "{\\colortbl;\\red255\\green0\\blue0;}";
  EXPECT_EQ(WriteBytes(model), kHeader + fonts + colours + kPreamble +
                                   " a\\b b\\fs20\\b0 c\\fs22 d\\fs32\\cf1 e\\i f\\i0\\chcustc255\\cf0 g"
                                   "\\ul\\chcustc0 h" +
                                   kEnd);
}

TEST(RtfWriter, ColourOfAnotherAlphaStillGetsItsEntry) {
  CRichText model;
  Plain(model, u"abc");
  ASSERT_EQ(model.SetColour(0xFFFF0000, 0, 0), 0);
  ASSERT_EQ(model.SetColour(0xFF0000FF, 1, 1), 0);
  ASSERT_EQ(model.SetColour(0x80FF0000, 2, 2), 0);
  const std::string bytes = WriteBytes(model);
  EXPECT_NE(bytes.find("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"), std::string::npos);
  EXPECT_NE(bytes.find("\\cf1 a\\cf2 b\\cf1 c}"), std::string::npos) << bytes;
  CRichText back;
  ASSERT_EQ(ReadBytes(bytes, back), 0);
  ASSERT_EQ(back.runs.count, 3);
  EXPECT_EQ(back.runs.data[2].colour, 0xFFFF0000);
}

TEST(RtfWriter, FontTableEscapesNames) {
  CRichText model;
  Plain(model, u"abcdefghij");
  const char16_t* names[] = {u"F0", u"A;B{C}\\D", u"\u5fae\u8f6f\u96c5\u9ed1", u"F3", u"F4",
                             u"F5", u"F6",        u"F7",                     u"F8", u"F9"};
  for (int i = 0; i < 10; ++i) {
    CRichTextFont font;
    font.name = names[i];
    ASSERT_EQ(model.SetFont(font, i, i), 0);
  }
  model.fonts.data[3].family = 3;
  model.fonts.data[4].family = 9;  // no RTF family: written as unspecified
  const std::string bytes = WriteBytes(model);
  const std::string table =
      "{\\fonttbl{\\f0\\fnil\\fcharset0 F0;}{\\f1\\fnil\\fcharset0 A\\u59?B\\{C\\}\\\\D;}"
      "{\\f2\\fnil\\fcharset0 \\u24494?\\u36719?\\u38597?\\u40657?;}{\\f3\\fmodern\\fcharset0 F3;}"
      "{\\f4\\fnil\\fcharset0 F4;}{\\f5\\fnil\\fcharset0 F5;}{\\f6\\fnil\\fcharset0 F6;}"
      "{\\f7\\fnil\\fcharset0 F7;}\r\n{\\f8\\fnil\\fcharset0 F8;}{\\f9\\fnil\\fcharset0 F9;}}";
  EXPECT_EQ(bytes.substr(0, kHeader.size() + table.size()), kHeader + table);
  CRichText back;
  ASSERT_EQ(ReadBytes(bytes, back), 0);
  ASSERT_EQ(back.fonts.count, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::u16string(back.fonts.data[i].faceName.c_str()), names[i]);
  EXPECT_EQ(back.fonts.data[3].family, 3);
  EXPECT_EQ(TextOf(back), u"abcdefghij");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(back.runs.data[i].font, i);
}

TEST(RtfWriter, EachFontKeepsItsCharacterSet) {
  CRichText model;
  Plain(model, u"\u00e9\u00e9\u00e9");
  const char16_t* names[] = {u"Latin", u"Cyrillic", u"Symbol"};
  for (int i = 0; i < 3; ++i) {
    CRichTextFont font;
    font.name = names[i];
    ASSERT_EQ(model.SetFont(font, i, i), 0);
  }
  model.fonts.data[1].charset = 204;
  model.fonts.data[2].charset = 2;
  const std::string bytes = WriteBytes(model);
  EXPECT_NE(bytes.find("{\\f0\\fnil\\fcharset0 Latin;}{\\f1\\fnil\\fcharset204 Cyrillic;}"
                       "{\\f2\\fnil\\fcharset2 Symbol;}"),
            std::string::npos)
      << bytes;
  // An escaped byte would be read in the font's own code page: only the
  // Windows-1252 font's text has any.
  EXPECT_NE(bytes.find("\\'e9\\f1\\u233?\\f2\\u233?"), std::string::npos) << bytes;
  CRichText back;
  ASSERT_EQ(ReadBytes(bytes, back), 0);
  EXPECT_EQ(TextOf(back), u"\u00e9\u00e9\u00e9");
  ASSERT_EQ(back.fonts.count, 3);
  EXPECT_EQ(back.fonts.data[1].charset, 204);
  EXPECT_EQ(back.fonts.data[2].charset, 2);
}

TEST(RtfWriter, ParagraphKeywordsOpenTheirParagraph) {
  CRichText model;
  Plain(model, u"ab\ncd\nef");
  ASSERT_EQ(model.SetAlignment(1, 0, 0), 0);  // ab centred
  ASSERT_EQ(model.SetAlignment(2, 6, 6), 0);  // ef right
  model.paragraphs.data[model.paragraphs.count - 1].leftIndent = 720;
  model.paragraphs.data[model.paragraphs.count - 1].firstIndent = -360;
  EXPECT_EQ(WriteBytes(model), kHeader + kPreamble +
                                   "\\uc1\\pard\\ltrpar\\qc ab\\par\r\n\\uc1\\pard\\ltrpar cd"
                                   "\\par\r\n\\uc1\\pard\\ltrpar\\qr\\li720\\fi-360 ef" +
                                   kEnd);
  // A selection that starts inside a paragraph carries that paragraph's look.
  EXPECT_EQ(WriteBytes(model, 7, 7), kHeader + kPreamble + "\\uc1\\pard\\ltrpar\\qr\\li720\\fi-360 f" + kEnd);
}

TEST(RtfWriter, WideOutput) {
  CRichText model;
  Plain(model, u"a");
  const std::string narrow = WriteBytes(model);
  const std::string wide = WriteBytes(model, 0, 0xFFFFFF, true);
  std::string expected;
  for (size_t i = 0; i + 1 < narrow.size(); ++i) {
    expected += narrow[i];
    expected += '\0';
  }
  expected += std::string(2, '\0');
  EXPECT_EQ(wide, expected);
}

// A memory stream that takes only so many bytes.
class ShortStream : public vCMemFile {
 public:
  explicit ShortStream(int32_t room) : room_(room) {}
  ResultCode WriteRaw(const void* data, int32_t count) override {
    if (count > room_) return kResultFileReadWriteError;
    room_ -= count;
    ++writes;
    if (count > largest) largest = count;
    return vCMemFile::WriteRaw(data, count);
  }

 int32_t writes = 0;
  int32_t largest = 0;

 private:
  int32_t room_;
};

TEST(RtfWriter, WritesInPiecesAndStopsAtAStreamFailure) {
  CRichText model;
  std::u16string text(5000, u'x');
  Plain(model, text.c_str());
  // The whole output, seen in writes of at most 1,024 bytes.
  ShortStream roomy(1 << 20);
  CRTFParser writer;
  ASSERT_EQ(writer.Write(roomy, model, 0, 0xFFFFFF), 0);
  const int64_t length = roomy.GetLength();
  EXPECT_EQ(length, static_cast<int64_t>(kHeader.size() + kPreamble.size() + 1 + 5000 + kEnd.size()));
  EXPECT_LE(roomy.largest, 1024);
  EXPECT_LE(roomy.writes, 8);

  ShortStream tight(2048);
  CRTFParser failing;
  EXPECT_EQ(failing.Write(tight, model, 0, 0xFFFFFF), kResultFileReadWriteError);
  EXPECT_GT(tight.GetLength(), 1000);
  EXPECT_LE(tight.GetLength(), 2048);
}

}  // namespace
