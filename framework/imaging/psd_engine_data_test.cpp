#include "framework/imaging/psd_engine_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"

namespace {

// Engine data as Photoshop lays it out: ASCII keys and numbers, and strings in
// parentheses that hold UTF-16 after a byte-order mark, their "(", ")" and "\"
// bytes escaped by a "\" byte.
class EngineBytes {
 public:
  EngineBytes& Ascii(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  EngineBytes& Raw(std::initializer_list<uint8_t> raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
  }
  EngineBytes& Append(const EngineBytes& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  // "(" FE FF, the big-endian units, ")".
  EngineBytes& String16(const std::u16string& text) {
    Raw({'(', 0xFE, 0xFF});
    for (char16_t unit : text) {
      const uint8_t high = static_cast<uint8_t>(unit >> 8);
      const uint8_t low = static_cast<uint8_t>(unit);
      bytes.push_back(high);
      if (low == '(' || low == ')' || low == '\\') bytes.push_back('\\');
      bytes.push_back(low);
    }
    return Raw({')'});
  }

  std::vector<uint8_t> bytes;
};

struct ParseResult {
  ResultCode code;
  int64_t position;  // where the stream stood after the parse
};

// The bytes in a memory stream behind `prefix` junk bytes, parsed from there.
ParseResult ParseBytes(const std::vector<uint8_t>& data, CRichText& target, int64_t length = 0,
                       int32_t prefix = 0) {
  vCMemFile stream;
  std::vector<uint8_t> junk(static_cast<size_t>(prefix), 0xFE);
  if (prefix > 0) stream.WriteRaw(junk.data(), prefix);
  stream.WriteRaw(data.data(), static_cast<int32_t>(data.size()));
  stream.Seek(prefix);
  CPsdEngineDataParser parser;
  const ResultCode code = parser.Parse(stream, target, length);
  return {code, stream.GetPosition()};
}

std::u16string TextOf(const CRichText& rich) {
  return std::u16string(rich.text.c_str(), static_cast<size_t>(rich.text.GetLength()));
}

// One element of a style run's array: a style sheet's data with the given keys.
EngineBytes StyleElement(const std::string& sheet) {
  return EngineBytes().Ascii("\t\t\t<<\n\t\t\t\t/StyleSheet\n\t\t\t\t<<\n\t\t\t\t\t/StyleSheetData\n\t\t\t\t\t<<\n" +
                             sheet + "\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>\n");
}

// One font of the resource dictionary's font set.
EngineBytes FontElement(const std::u16string& name) {
  return EngineBytes()
      .Ascii("\t\t<<\n\t\t\t/Name ")
      .String16(name)
      .Ascii("\n\t\t\t/Script 0\n\t\t\t/FontType 1\n\t\t\t/Synthetic 0\n\t\t>>\n");
}

// A whole engine data: the text, a paragraph run of the given justification, a
// style run of the given elements and lengths, and the font set.
EngineBytes EngineData(const std::u16string& text, int justification, const std::vector<EngineBytes>& styles,
                       const std::string& lengths, const std::vector<std::u16string>& fonts) {
  EngineBytes data;
  data.Ascii("\n\n<<\n\t/EngineDict\n\t<<\n\t\t/Editor\n\t\t<<\n\t\t\t/Text ")
      .String16(text)
      .Ascii("\n\t\t>>\n");
  data.Ascii(
      "\t\t/ParagraphRun\n\t\t<<\n\t\t\t/DefaultRunData\n\t\t\t<<\n\t\t\t\t/ParagraphSheet\n\t\t\t\t<<\n"
      "\t\t\t\t\t/DefaultStyleSheet 0\n\t\t\t\t\t/Properties\n\t\t\t\t\t<<\n\t\t\t\t\t>>\n\t\t\t\t>>\n"
      "\t\t\t\t/Adjustments\n\t\t\t\t<<\n\t\t\t\t\t/Axis [ 1.0 0.0 1.0 ]\n\t\t\t\t>>\n\t\t\t>>\n"
      "\t\t\t/RunArray [\n\t\t\t<<\n\t\t\t\t/ParagraphSheet\n\t\t\t\t<<\n\t\t\t\t\t/Properties\n\t\t\t\t\t<<\n"
      "\t\t\t\t\t\t/Justification " +
      std::to_string(justification) +
      "\n\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>\n\t\t\t]\n\t\t\t/RunLengthArray [ 99 ]\n\t\t>>\n");
  data.Ascii(
      "\t\t/StyleRun\n\t\t<<\n\t\t\t/DefaultRunData\n\t\t\t<<\n\t\t\t\t/StyleSheet\n\t\t\t\t<<\n"
      "\t\t\t\t\t/StyleSheetData\n\t\t\t\t\t<<\n\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>\n\t\t\t/RunArray [\n");
  for (const EngineBytes& style : styles) data.Append(style);
  data.Ascii("\t\t\t]\n\t\t\t/RunLengthArray [ " + lengths + " ]\n\t\t\t/IsJoinable 2\n\t\t>>\n");
  data.Ascii("\t\t/GridInfo\n\t\t<<\n\t\t\t/GridIsOn false\n\t\t>>\n\t\t/AntiAlias 4\n\t>>\n");
  data.Ascii("\t/ResourceDict\n\t<<\n\t\t/FontSet [\n");
  for (const std::u16string& font : fonts) data.Append(FontElement(font));
  data.Ascii("\t\t]\n\t>>\n");
  // Fonts of the document's resources are not the layer's.
  data.Ascii("\t/DocumentResources\n\t<<\n\t\t/FontSet [\n")
      .Append(FontElement(u"Wingdings"))
      .Ascii("\t\t]\n\t>>\n>>\n");
  return data;
}

// The engine data of one style run whose style-sheet data holds `sheet`.
std::vector<uint8_t> OneRun(const std::string& sheet) {
  return EngineData(u"abc", 0, {StyleElement(sheet)}, "3", {u"Arial"}).bytes;
}

EngineBytes TypicalEngineData() {
  return EngineData(u"Hello world\r", 2,
                    {StyleElement("\t\t\t\t\t\t/Font 2\n\t\t\t\t\t\t/FontSize 24.5\n\t\t\t\t\t\t/FauxBold true\n"
                                  "\t\t\t\t\t\t/FauxItalic false\n\t\t\t\t\t\t/Underline false\n"
                                  // A stroke colour is skipped whole: its values are not the fill's.
                                  "\t\t\t\t\t\t/StrokeColor\n\t\t\t\t\t\t<<\n\t\t\t\t\t\t\t/Type 1\n"
                                  "\t\t\t\t\t\t\t/Values [ 1.0 0.0 0.0 1.0 ]\n\t\t\t\t\t\t>>\n"
                                  "\t\t\t\t\t\t/FillColor\n\t\t\t\t\t\t<<\n\t\t\t\t\t\t\t/Type 1\n"
                                  "\t\t\t\t\t\t\t/Values [ 1.0 1.0 0.0 0.0 ]\n\t\t\t\t\t\t>>\n"),
                     StyleElement("\t\t\t\t\t\t/Font 0\n\t\t\t\t\t\t/FontSize 12.0\n\t\t\t\t\t\t/FauxBold false\n"
                                  "\t\t\t\t\t\t/FauxItalic true\n\t\t\t\t\t\t/Underline true\n"
                                  "\t\t\t\t\t\t/FillColor\n\t\t\t\t\t\t<<\n\t\t\t\t\t\t\t/Type 1\n"
                                  "\t\t\t\t\t\t\t/Values [ 1.0 0.0 0.0 1.0 ]\n\t\t\t\t\t\t>>\n")},
                    "6 6", {u"Arial", u"Courier", u"Times"});
}

void ExpectTypicalResult(CRichText& rich) {
  EXPECT_EQ(TextOf(rich), u"Hello world\r");
  ASSERT_EQ(rich.runs.count, 2);
  // Only the fonts the runs use stay, renumbered in order: Arial 0, Times 1.
  ASSERT_EQ(rich.fonts.count, 2);
  EXPECT_TRUE(rich.fonts.data[0].faceName == u"Arial");
  EXPECT_TRUE(rich.fonts.data[1].faceName == u"Times");
  EXPECT_EQ(rich.fonts.data[1].id, 1);

  const CRichText::CCharProp& first = rich.runs.data[0];
  EXPECT_EQ(first.start, 0);
  EXPECT_EQ(first.font, 1);
  EXPECT_FLOAT_EQ(first.size, 24.5f);
  EXPECT_EQ(first.bold, 1);
  EXPECT_EQ(first.italic, 0);
  EXPECT_EQ(first.underline, 0);
  EXPECT_EQ(first.colour, 0xFFFF0000u);

  const CRichText::CCharProp& second = rich.runs.data[1];
  EXPECT_EQ(second.start, 6);
  EXPECT_EQ(second.font, 0);
  EXPECT_FLOAT_EQ(second.size, 12.0f);
  EXPECT_EQ(second.bold, 0);
  EXPECT_EQ(second.italic, 1);
  EXPECT_EQ(second.underline, 1);
  EXPECT_EQ(second.colour, 0xFF0000FFu);

  ASSERT_EQ(rich.paragraphs.count, 1);
  EXPECT_EQ(rich.paragraphs.data[0].alignment, 1);  // Photoshop's 2 is centred
  EXPECT_EQ(rich.paragraphs.data[0].start, 0);
}

TEST(PsdEngineData, TypicalDataGivesTextRunsParagraphAndFonts) {
  CRichText rich;
  rich.AppendText(u"old");  // the parse starts from an empty text
  const ParseResult result = ParseBytes(TypicalEngineData().bytes, rich);
  EXPECT_EQ(result.code, kResultSuccess);
  ExpectTypicalResult(rich);
}

// Refills of the read-ahead buffer and steps back over given-back bytes must not
// change what comes out, wherever the tokens fall relative to the buffer.
TEST(PsdEngineData, ResultDoesNotDependOnWhereTheBufferBreaks) {
  const std::vector<uint8_t> body = TypicalEngineData().bytes;
  for (int32_t pad = 960; pad <= 1090; ++pad) {
    SCOPED_TRACE(pad);
    std::vector<uint8_t> data(static_cast<size_t>(pad), '\n');
    data.insert(data.end(), body.begin(), body.end());
    CRichText rich;
    const ParseResult result = ParseBytes(data, rich, 0, 5);
    ASSERT_EQ(result.code, kResultSuccess);
    ExpectTypicalResult(rich);
  }
}

TEST(PsdEngineData, TextStringsInBothByteOrders) {
  struct Case {
    const char* name;
    EngineBytes value;
    std::u16string text;
  };
  const Case cases[] = {
      {"big-endian, closed by ')' LF",
       EngineBytes().Raw({'(', 0xFE, 0xFF, 0x00, 'H', 0x00, 'i', ')', '\n'}), u"Hi"},
      {"little-endian, closed by ')' CR LF",
       EngineBytes().Raw({'(', 0xFF, 0xFE, 'H', 0x00, 'i', 0x00, ')', '\r', '\n'}), u"Hi"},
      {"escaped ')' does not end the string",
       EngineBytes().Raw({'(', 0xFE, 0xFF, 0x00, 'a', 0x00, '\\', ')', 0x00, 'b', ')', '\n'}), u"a)b"},
      {"slashes, brackets and line breaks inside a string are text",
       EngineBytes().String16(u"a/b<<c>>\rd\ne").Ascii("\n"), u"a/b<<c>>\rd\ne"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineBytes data;
    data.Ascii("<<\n/EngineDict\n<<\n/Text ").Append(c.value).Ascii("/Rendered << /Shapes >>\n>>\n>>\n");
    CRichText rich;
    EXPECT_EQ(ParseBytes(data.bytes, rich).code, kResultSuccess);
    EXPECT_EQ(TextOf(rich), c.text);
  }
}

TEST(PsdEngineData, StyleSheetValues) {
  struct Case {
    const char* sheet;
    CRichText::CCharProp expected;
  };
  auto run = [](auto change) {
    CRichText::CCharProp p;
    change(p);
    return p;
  };
  const Case cases[] = {
      {"/FontSize 24.5\n", run([](auto& p) { p.size = 24.5f; })},
      {"/FauxBold true\n", run([](auto& p) { p.bold = 1; })},
      {"/FauxBold true\n/FauxBold false\n", run([](auto&) {})},
      {"/FauxItalic true\n/Underline true\n", run([](auto& p) {
         p.italic = 1;
         p.underline = 1;
       })},
      // The character after the key must be the end or a blank.
      {"/FontSizeX 30\n", run([](auto&) {})},
      {"/FillColor\n<<\n/Values [ 1.0 0.5 0.0 0.0 ]\n>>\n", run([](auto& p) { p.colour = 0xFF800000u; })},
      {"/FillColor\n<<\n/Values [ 1.0 0.0 0.0 ]\n>>\n", run([](auto& p) { p.colour = 0xFFFF0000u; })},
      {"/FillColor\n<<\n/Values [ 0.5 1.0 ]\n>>\n", run([](auto&) {})},
      // Values outside a fill colour are not a colour.
      {"/Values [ 1.0 0.0 1.0 0.0 ]\n", run([](auto&) {})},
      // After a fill colour the state stays there: a later size is not taken.
      {"/FillColor\n<<\n/Values [ 1.0 0.0 0.0 1.0 ]\n>>\n/FontSize 40\n",
       run([](auto& p) { p.colour = 0xFF0000FFu; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    CRichText rich;
    ASSERT_EQ(ParseBytes(OneRun(c.sheet), rich).code, kResultSuccess);
    ASSERT_EQ(rich.runs.count, 1);
    const CRichText::CCharProp& got = rich.runs.data[0];
    // Font indexes are renumbered against the one-font set: a used font is 0.
    EXPECT_EQ(got.font, 0);
    CRichText::CCharProp expected = c.expected;
    expected.font = 0;
    EXPECT_TRUE(got.IsSameStyle(expected)) << got.size << " " << std::hex << got.colour;
  }
}

TEST(PsdEngineData, FontIndexPointsIntoTheFontSet) {
  CRichText rich;
  ASSERT_EQ(ParseBytes(EngineData(u"ab", 0, {StyleElement("/Font 2\n")}, "2", {u"A", u"B", u"C"}).bytes, rich).code,
            kResultSuccess);
  ASSERT_EQ(rich.fonts.count, 1);
  EXPECT_TRUE(rich.fonts.data[0].faceName == u"C");
  EXPECT_EQ(rich.runs.data[0].font, 0);
}

TEST(PsdEngineData, RunLengthsSetStartsOnlyWhenTheCountsAgree) {
  const EngineBytes bold = StyleElement("/FauxBold true\n");
  const EngineBytes plain = StyleElement("/FauxBold false\n");
  const EngineBytes big = StyleElement("/FontSize 30\n");

  CRichText two;
  ASSERT_EQ(ParseBytes(EngineData(u"abcdefgh", 0, {bold, plain}, "5 3", {u"Arial"}).bytes, two).code,
            kResultSuccess);
  ASSERT_EQ(two.runs.count, 2);
  EXPECT_EQ(two.runs.data[0].start, 0);
  EXPECT_EQ(two.runs.data[1].start, 5);

  // Three runs against two lengths: the starts stay 0, so only the last survives.
  CRichText three;
  ASSERT_EQ(ParseBytes(EngineData(u"abcdefgh", 0, {bold, plain, big}, "5 3", {u"Arial"}).bytes, three).code,
            kResultSuccess);
  ASSERT_EQ(three.runs.count, 1);
  EXPECT_EQ(three.runs.data[0].start, 0);
  EXPECT_FLOAT_EQ(three.runs.data[0].size, 30.0f);
}

TEST(PsdEngineData, JustificationMapsToAlignment) {
  const int32_t expected[] = {0, 2, 1, 0};  // left, right, centred; others leave it
  for (int justification = 0; justification < 4; ++justification) {
    SCOPED_TRACE(justification);
    CRichText rich;
    ASSERT_EQ(ParseBytes(EngineData(u"a", justification, {StyleElement("")}, "1", {u"Arial"}).bytes, rich).code,
              kResultSuccess);
    ASSERT_EQ(rich.paragraphs.count, 1);
    EXPECT_EQ(rich.paragraphs.data[0].alignment, expected[justification]);
  }
}

TEST(PsdEngineData, MalformedData) {
  // Not starting with a dictionary: the parse ends after the first token.
  CRichText rich;
  EngineBytes no_dict;
  no_dict.Ascii("/EngineDict\n<<\n/Text ").String16(u"lost").Ascii("\n>>\n");
  EXPECT_EQ(ParseBytes(no_dict.bytes, rich).code, kResultSuccess);
  EXPECT_EQ(rich.text.GetLength(), 0);
  EXPECT_EQ(rich.runs.count, 0);

  // A close with no open dictionary.
  CRichText closed;
  EXPECT_EQ(ParseBytes(EngineBytes().Ascii("\n>>\n<<\n").bytes, closed).code, kResultBadParameter);

  // Data that ends inside its dictionaries keeps what was read.
  const std::vector<uint8_t> full = TypicalEngineData().bytes;
  const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(full.size() / 2));
  CRichText partial;
  EXPECT_EQ(ParseBytes(cut, partial).code, kResultSuccess);
  EXPECT_EQ(TextOf(partial), u"Hello world\r");

  // Nothing at all.
  CRichText empty;
  EXPECT_EQ(ParseBytes({}, empty).code, kResultSuccess);
  EXPECT_EQ(empty.text.GetLength(), 0);
}

TEST(PsdEngineData, LengthBoundsTheData) {
  const std::vector<uint8_t> body = TypicalEngineData().bytes;
  const int64_t size = static_cast<int64_t>(body.size());

  // Bytes after the given length are not read, even when they hold more data.
  std::vector<uint8_t> followed = body;
  EngineBytes more;
  more.Ascii("<<\n/EngineDict\n<<\n/Text ").String16(u"after").Ascii("\n>>\n>>\n");
  followed.insert(followed.begin(), more.bytes.begin(), more.bytes.end());
  CRichText first;
  EXPECT_EQ(ParseBytes(followed, first, static_cast<int64_t>(more.bytes.size())).code, kResultSuccess);
  EXPECT_EQ(TextOf(first), u"after");

  // A length cut before the text: no text.
  CRichText cut;
  EXPECT_EQ(ParseBytes(body, cut, 40).code, kResultSuccess);
  EXPECT_EQ(cut.text.GetLength(), 0);

  // A length past the stream's end reads what there is and no further.
  CRichText longer;
  const ParseResult result = ParseBytes(body, longer, size * 100, 3);
  EXPECT_EQ(result.code, kResultSuccess);
  EXPECT_LE(result.position, 3 + size);
  ExpectTypicalResult(longer);
}

}  // namespace
