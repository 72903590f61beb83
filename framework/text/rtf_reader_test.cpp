/*
 * Runs the RTF reader on literal and generated inputs and compares the model it fills: text,
 * character runs, fonts, paragraph records and the result code. ReadBytes carries most inputs into
 * a CRichText, TextOf returns its text, and Looks flattens the run records so that a whole list
 * compares at once. Positions in the expectations are UTF-16 unit indexes into the model's text,
 * where a paragraph break counts as one unit. Several tests read repeatedly into one model, which
 * works because a replacing read clears it first; a read with an insert position adds to it
 * instead. The tests of byte limits and unit width build their own stream, as they need its seek
 * position and text mode. The last test also sends what was read through the writer and back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/text/rtf_test_support.h"

namespace {

using rtf_test::ReadBytes;
using rtf_test::TextOf;
using CharProp = CRichText::CCharProp;

struct TextCase {
  const char* name;
  std::string input;
  // A failing row still lists the text read before the failure, since a failed read keeps it in
  // the model.
  ResultCode result;
  // UTF-16 units: a character past U+FFFF takes two, so U+1F600 equals the pair 55357, 56832
  // (0xD83D, 0xDE00) that the surrogate row spells out.
  std::u16string text;
};

// What the reader makes of the text of small inputs, and its result.
TEST(RtfReader, EdgeTable) {
  const TextCase cases[] = {
      {"no braces: plain text, line ends dropped", "plain\r\ntext\n", 0, u"plaintext"},
      {"reading stops at the outermost brace", "{\\rtf1 a}b", 0, u"a"},
      {"a control word eats one space", "{\\rtf1 \\b  x}", 0, u" x"},
      {"a control symbol eats none", "{\\rtf1 \\{ x}", 0, u"{ x"},
      {"escaped syntax characters", "{\\rtf1 \\\\\\{\\}}", 0, u"\\{}"},
      {"paragraphs, tabs, quotes", "{\\rtf1 a\\par b\\tab c\\ldblquote d\\rdblquote\\\n e}", 0,
       u"a\nb\tc\u201cd\u201d\n e"},
      {"typographic words", "{\\rtf1 don\\rquote t\\lquote\\endash\\emdash\\bullet\\~x}", 0,
       u"don\u2019t\u2018\u2013\u2014\u2022\u00a0x"},
      {"hyphens", "{\\rtf1 non\\_breaking soft\\-ly}", 0, u"non\u2011breaking soft\u00adly"},
      {"line and page breaks", "{\\rtf1 Line one\\line Line two\\page Next}", 0, u"Line one\rLine two\nNext"},
      {"footnote marks are numbered, the notes skipped",
       "{\\rtf1 a{\\super\\chftn}{\\*\\footnote\\chftn x} b{\\super\\chftn}{\\footnote\\chftn y}.}", 0, u"a1 b2."},
      {"a field's result is text, also marked skippable",
       "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt one}} {\\field{\\*\\fldinst X}{\\*\\fldrslt two}}}", 0,
       u"one two"},
      {"Unicode out of 16 bits: refused, the fallback read",
       "{\\rtf1 \\u65536?\\u-32769?\\u99999999999?\\u65535?x}", 0, u"???\uffffx"},
      {"negative Unicode value, one fallback unit skipped", "{\\rtf1 \\u-3913?x}", 0, u"\uf0b7x"},
      {"unsigned Unicode value", "{\\rtf1 \\u61623?x}", 0, u"\uf0b7x"},
      {"the fallback is a whole escape", "{\\rtf1\\uc1 \\u8364\\'80x}", 0, u"\u20acx"},
      {"two fallback escapes", "{\\rtf1\\uc2 \\u8364\\'80\\'81x}", 0, u"\u20acx"},
      {"a control word as fallback", "{\\rtf1\\uc1 \\u8364\\emdash x}", 0, u"\u20acx"},
      {"no fallback with uc0", "{\\rtf1\\uc0 \\u8364 x}", 0, u"\u20acx"},
      {"a cut-short fallback escape keeps the brace", "{\\rtf1\\uc1 \\u8364\\'8}x}", 0, u"\u20ac"},
      {"a fallback stops at a group", "{\\rtf1\\uc1 \\u8364{x}y}", 0, u"\u20acxy"},
      {"the fallback count is part of the group", "{\\rtf1{\\uc2 \\u8364??}\\u8364?x}", 0, u"\u20ac\u20acx"},
      {"a surrogate pair", "{\\rtf1 \\u55357?\\u56832?}", 0, u"\U0001F600"},
      {"Windows-1252 escapes", "{\\rtf1 caf\\'e9 \\'80}", 0, u"caf\u00e9 \u20ac"},
      {"raw high bytes are in the code page", "{\\rtf1 \xe9\x80}", 0, u"\u00e9\u20ac"},
      {"raw Cyrillic", "{\\rtf1\\ansi\\ansicpg1251 \xc0\xc1}", 0, u"\u0410\u0411"},
      {"raw double-byte text", "{\\rtf1\\ansi\\ansicpg932 \x82\xa0}", 0, u"\u3042"},
      {"double-byte code page", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'41}", 0, u"\u3042A"},
      {"a lead byte waits across raw text", "{\\rtf1\\ansicpg936 \\'d6x\\'d0}", 0, u"x\u4e2d"},
      {"UTF-8 code page: a character's escaped bytes together",
       "{\\rtf1\\ansi\\ansicpg65001 caf\\'c3\\'a9 \\'e2\\'82\\'ac \\'f0\\'9f\\'98\\'80}", 0,
       u"caf\u00e9 \u20ac \U0001F600"},
      {"raw UTF-8 text", "{\\rtf1\\ansicpg65001 caf\xc3\xa9}", 0, u"caf\u00e9"},
      {"a UTF-8 sequence cut short", "{\\rtf1\\ansicpg65001 \\'e2\\'82\\'41\\'80}", 0, u"\ufffdA\ufffd"},
      {"EUC-KR", "{\\rtf1\\ansicpg51949 \\'b0\\'a1A}", 0, u"\uac00A"},
      {"EUC-JP, two and three bytes", "{\\rtf1\\ansicpg20932 \\'a4\\'a2\\'8f\\'b0\\'a2}", 0, u"\u3042\u4e04"},
      {"GB18030, two and four bytes", "{\\rtf1\\ansicpg54936 \\'d6\\'d0\\'94\\'39\\'fc\\'36}", 0,
       u"\u4e2d\U0001F600"},
      {"an unknown code page reads as Windows-1252", "{\\rtf1\\ansicpg12345 \\'e9}", 0, u"\u00e9"},
      {"unknown destination behind * is skipped", "{\\rtf1 {\\*\\unknown gone}kept}", 0, u"kept"},
      {"unknown keyword without * keeps its text", "{\\rtf1 {\\unknown kept}}", 0, u"kept"},
      {"known destinations are skipped", "{\\rtf1 {\\info{\\title T}{\\author A}}{\\header H}body}", 0, u"body"},
      {"stylesheet skipped", "{\\rtf1{\\stylesheet{\\s1 Normal;}}x}", 0, u"x"},
      {"binary data may hold braces", "{\\rtf1 {\\pict\\bin3 }{\\}ok}", 0, u"ok"},
      {"bin0 holds nothing", "{\\rtf1 a\\bin0 b}", 0, u"ab"},
      {"bin alone holds nothing, whatever came before", "{\\rtf1 \\fs20 a\\bin b}", 0, u"ab"},
      {"font and colour tables give no text",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}x}", 0, u"x"},
      {"an over-long control word is ignored",
       "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnop x}", 0, u"x"},
      {"an over-long parameter is read", "{\\rtf1 \\fs123456789012345678901234 x}", 0, u"x"},
      {"empty input", "", 0, u""},
      {"input ends inside a group", "{\\rtf1 a{\\b b", kResultBufferOverrun, u"ab"},
      {"a closing brace with no group", "}", kResultInvalidFile, u""},
      {"input ends inside a control word", "{\\rtf1 a\\", kResultInvalidFile, u"a"},
      {"a bad hexadecimal digit", "{\\rtf1 a\\'zz}", kResultInvalidFile, u"a"},
      {"an escape cut by a group", "{\\rtf1 a\\'{\\'e9}4444444444}", kResultInvalidFile, u"a"},
      {"an escape cut by a control word", "{\\rtf1 a\\'\\b e9}", kResultInvalidFile, u"a"},
  };
  // Expectations that don't abort let the rest of the table run after a failing row, and the
  // streamed name tells which row it was.
  for (const TextCase& c : cases) {
    CRichText model;
    EXPECT_EQ(ReadBytes(c.input, model), c.result) << c.name;
    EXPECT_EQ(TextOf(model), c.text) << c.name;
  }
}

// One run's look, for compact comparisons.
struct Look {
  int32_t start;
  int bold, italic, underline;
  float size;
  uint32_t colour;
  int32_t font;
  // The four custom bytes in one number, \chcusta lowest and \chcustd highest.
  uint32_t custom;
  // Compares size as an exact float. That holds here because half points such as 10.5 have an
  // exact binary form.
  bool operator==(const Look&) const = default;
};

// A run has no end of its own in the list: it reaches to the next start or to the end of the text.
// An extra or missing run therefore shows up as a different list even where the looks agree.
std::vector<Look> Looks(const CRichText& model) {
  std::vector<Look> out;
  for (int32_t i = 0; i < model.runs.count; ++i) {
    const CharProp& r = model.runs.data[i];
    out.push_back({r.start, r.bold, r.italic, r.underline, r.size, r.colour, r.font, r.custom});
  }
  return out;
}

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Look. std::hex sticks to the stream, hence the std::dec before the font number; the custom
// bytes come out in decimal too.
void PrintTo(const Look& l, std::ostream* os) {
  *os << "{" << l.start << " b" << l.bold << " i" << l.italic << " u" << l.underline << " " << l.size << " "
      << std::hex << l.colour << std::dec << " f" << l.font << " c" << l.custom << "}";
}

// Opaque black: colours are alpha, red, green, blue from the top byte down, so pure red is
// 0xFFFF0000.
constexpr uint32_t kBlack = 0xFF000000;

TEST(RtfReader, CharacterFormatting) {
  CRichText model;
  ASSERT_EQ(ReadBytes("{\\rtf1 \\fs a\\b b\\b0\\i c\\ul d\\ulnone5 e\\plain f}", model), 0);
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 0, 0, 0, 12.0f, kBlack, 0, 0},
                                             {1, 1, 0, 0, 12.0f, kBlack, 0, 0},
                                             {2, 0, 1, 0, 12.0f, kBlack, 0, 0},
                                             {3, 0, 1, 1, 12.0f, kBlack, 0, 0},
                                             {4, 0, 1, 0, 12.0f, kBlack, 0, 0},
                                             {5, 0, 0, 0, 12.0f, kBlack, 0, 0}}));

  ASSERT_EQ(ReadBytes("{\\rtf1\\fs21\\chcusta1\\chcustb258\\chcustd-1 x}", model), 0);
  // \fs counts half points, so 21 gives 10.5. The custom values keep their low byte: 1 gives 0x01,
  // 258 gives 0x02 in the second byte, the third stays 0 and -1 gives 0xFF at the top, together
  // 0xFF000201.
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 0, 0, 0, 10.5f, kBlack, 0, 0xFF000201}}));

  // A flag's number is on or off; a size of nothing or less is refused, one
  // past the model's largest held to it.
  ASSERT_EQ(ReadBytes("{\\rtf1\\b256 a\\b0\\i9 b\\i0\\fs30\\fs-20 c\\fs0 d\\fs99999999 e\\fs4294967320 f}", model), 0);
  // \b256 is on although its low byte is 0. The refused \fs-20 and \fs0 leave 15 points, so d
  // continues c's run and nothing starts at 3. 4294967320 is 2^32 + 24: cut to 32 bits it would
  // mean 12 points and open a run at 5, but it is held to 2000 like the size before it, so f joins
  // e's run.
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 1, 0, 0, 12.0f, kBlack, 0, 0},
                                             {1, 0, 1, 0, 12.0f, kBlack, 0, 0},
                                             {2, 0, 0, 0, 15.0f, kBlack, 0, 0},
                                             {4, 0, 0, 0, 2000.0f, kBlack, 0, 0}}));
}

TEST(RtfReader, DefaultsOfTheDocument) {
  CRichText model;
  // \deff names the font of text without \f, also after \plain, which keeps
  // the \uc count.
  ASSERT_EQ(ReadBytes("{\\rtf1\\deff1{\\fonttbl{\\f0 Zero;}{\\f1 One;}}\\uc2 a\\f0 b\\plain\\u8364??c}", model), 0);
  // Both question marks vanish because the count of 2 outlives \plain. With a count of 1 the
  // second would stand between the euro sign and c.
  EXPECT_EQ(TextOf(model), u"ab\u20acc");
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 0, 0, 0, 12.0f, kBlack, 1, 0},
                                             {1, 0, 0, 0, 12.0f, kBlack, 0, 0},
                                             {2, 0, 0, 0, 12.0f, kBlack, 1, 0}}));
  // Our own writer leaves out its 16-point default; its generator group says so.
  ASSERT_EQ(ReadBytes("{\\rtf1{\\*\\generator VTLVellox 1.0.0.0000;}a\\fs20 b\\plain c}", model), 0);
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 0, 0, 0, 16.0f, kBlack, 0, 0},
                                             {1, 0, 0, 0, 10.0f, kBlack, 0, 0},
                                             {2, 0, 0, 0, 16.0f, kBlack, 0, 0}}));
  // Another program's generator group leaves RTF's default of 12 points in force.
  ASSERT_EQ(ReadBytes("{\\rtf1{\\*\\generator Other 1.0;}a}", model), 0);
  EXPECT_EQ(model.runs.data[0].size, 12.0f);
}

TEST(RtfReader, ColourTable) {
  CRichText model;
  ASSERT_EQ(ReadBytes("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue511;}"
                      "a\\cf1 r\\cf5 s\\cf-1 t\\cf2 u\\cf0 v}",
                      model),
            0);
  EXPECT_EQ(TextOf(model), u"arstuv");
  // A semicolon closes an entry, so the lone first one makes entry 0, read as black, and red and
  // blue become 1 and 2. Blue 511 ends as 0xFF. \cf5 and \cf-1 name no entry and change nothing,
  // so s and t stay in the red run that began at 1, and the next run starts at 4.
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 0, 0, 0, 12.0f, kBlack, 0, 0},
                                             {1, 0, 0, 0, 12.0f, 0xFFFF0000, 0, 0},
                                             {4, 0, 0, 0, 12.0f, 0xFF0000FF, 0, 0},
                                             {5, 0, 0, 0, 12.0f, kBlack, 0, 0}}));
}

TEST(RtfReader, FontTable) {
  CRichText model;
  ASSERT_EQ(ReadBytes("{\\rtf1{\\fonttbl{\\f2\\fswiss\\fcharset128 Name;}{\\f7\\froman Other{\\*\\falt X};}"
                      "{\\f9 A\\'3bB\\{\\}\\u24494?;}}\\f7 a\\f2 b\\f4 c\\f9 d}",
                      model),
            0);
  ASSERT_EQ(model.fonts.count, 3);
  // The record's id is its place in the table, not the 2 of \f2, so runs can refer to it by index.
  EXPECT_EQ(model.fonts.data[0].id, 0);
  EXPECT_EQ(model.fonts.data[0].family, 1);
  EXPECT_EQ(model.fonts.data[0].charset, 128);
  EXPECT_EQ(std::u16string(model.fonts.data[0].faceName.c_str()), u"Name");
  EXPECT_EQ(model.fonts.data[1].family, 2);
  EXPECT_EQ(model.fonts.data[1].charset, 0);
  // The nested \falt group is skipped whole; its X must not end up in the name.
  EXPECT_EQ(std::u16string(model.fonts.data[1].faceName.c_str()), u"Other");
  // Escaped characters belong to the name; only a raw ';' ends it.
  EXPECT_EQ(std::u16string(model.fonts.data[2].faceName.c_str()), u"A;B{}\u5fae");
  // RTF font numbers become table indexes; an unknown number the first font.
  std::vector<int32_t> fonts;
  for (int32_t i = 0; i < model.runs.count; ++i) fonts.push_back(model.runs.data[i].font);
  // \f7, \f2 and \f9 map to the indexes 1, 0 and 2. The unknown \f4 falls back to 0 and still
  // opens a run, so c has a record of its own with the same font as b's.
  EXPECT_EQ(fonts, (std::vector<int32_t>{1, 0, 0, 2}));
  EXPECT_EQ(model.runs.data[3].start, 3);

  // Without a font table the model gets its default font.
  ASSERT_EQ(ReadBytes("{\\rtf1 x}", model), 0);
  ASSERT_EQ(model.fonts.count, 1);
  EXPECT_EQ(std::u16string(model.fonts.data[0].faceName.c_str()), u"Arial");
}

TEST(RtfReader, EscapedBytesFollowTheFontsCharacterSet) {
  CRichText model;
  // The last font of the table names Shift-JIS; the first font's text is still
  // Windows-1252, the header's code page.
  ASSERT_EQ(ReadBytes("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                      "{\\f1\\fnil\\fcharset204 Cyr;}{\\f2\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72;}"
                      "{\\f3\\fnil\\fcharset1 Dflt;}}"
                      "\\f0 \\'e9\\f1 \\'c6\\f2 \\'82\\'a0\\f3 \\'e9\\f9 \\'e9}",
                      model),
            0);
  // Equal bytes mean different characters by font: \'c6 is U+0416 under character set 204, and
  // \'82\'a0 is one character under 128. Character set 1 and the unlisted \f9 both end at
  // Windows-1252, giving the same U+00E9 as \f0.
  EXPECT_EQ(TextOf(model), u"\u00e9\u0416\u3042\u00e9\u00e9");
  ASSERT_EQ(model.fonts.count, 4);
  // The name's own bytes are decoded in the character set of its entry, which stands before the
  // name: four bytes make two full-width letters.
  EXPECT_EQ(std::u16string(model.fonts.data[2].faceName.c_str()), u"\uff2d\uff33");
}

TEST(RtfReader, ParagraphRecords) {
  CRichText model;
  ASSERT_EQ(ReadBytes("{\\rtf1\\qc\\li100\\ri-5\\fi-360 a\\par\\pard b\\par\\qr c\\par\\qj d}", model), 0);
  EXPECT_EQ(TextOf(model), u"a\nb\nc\nd");
  std::vector<std::vector<int32_t>> records;
  for (int32_t i = 0; i < model.paragraphs.count; ++i) {
    const auto& p = model.paragraphs.data[i];
    records.push_back({p.start, p.alignment, p.leftIndent, p.rightIndent, p.firstIndent});
  }
  // After the first, a record starts at the line feed that opens its paragraph, not at the first
  // letter: in a, line feed, b the record of b is at 1 while b is at 2. \pard returns alignment
  // and indents to 0 together, and negative indents are kept as given.
  EXPECT_EQ(records, (std::vector<std::vector<int32_t>>{
                         {0, 1, 100, -5, -360}, {1, 0, 0, 0, 0}, {3, 2, 0, 0, 0}, {5, 3, 0, 0, 0}}));
  // Without any paragraph keyword there is one all-zero record.
  ASSERT_EQ(ReadBytes("{\\rtf1 x}", model), 0);
  ASSERT_EQ(model.paragraphs.count, 1);
  EXPECT_EQ(model.paragraphs.data[0].alignment, 0);
}

TEST(RtfReader, Tables) {
  // A tab separates cells and the row's line feed takes the place of one after the last cell, so
  // two empty cells give a single tab and a line feed. A \par right before \cell gives way to the
  // cell's tab, while the one inside "Two\par lines" remains as a line feed.
  const struct {
    const char* name;
    std::string input;
    std::u16string text;
  } cases[] = {
      {"cells end with \\cell, rows with \\row",
       "{\\rtf1 Before\\par\\trowd\\cellx1\\cellx2\\intbl Name\\cell Qty\\cell\\row"
       "\\trowd\\cellx1\\cellx2\\intbl Apple\\cell 3\\cell\\row\\pard After}",
       u"Before\nName\tQty\nApple\t3\nAfter"},
      {"a cell's last paragraph break is the cell's",
       "{\\rtf1 {\\trowd\\cellx1\\cellx2{{\\pard\\intbl Name\\par}\\cell}{{\\pard\\intbl Two\\par lines\\par}\\cell}"
       "\\intbl\\row}{\\pard After\\par}}",
       u"Name\tTwo\nlines\nAfter\n"},
      {"empty cells", "{\\rtf1 x\\par\\trowd\\cellx1\\cellx2\\cell\\cell\\row y}", u"x\n\t\ny"},
  };
  for (const auto& c : cases) {
    CRichText model;
    ASSERT_EQ(ReadBytes(c.input, model), 0) << c.name;
    EXPECT_EQ(TextOf(model), c.text) << c.name;
    // Every paragraph record starts at 0 or at a line feed.
    for (int32_t i = 0; i < model.paragraphs.count; ++i) {
      // Turning a paragraph's line feed into a cell's tab could leave its record pointing at the
      // tab; this check would show it.
      const int32_t start = model.paragraphs.data[i].start;
      EXPECT_TRUE(start == 0 || model.text[start] == u'\n') << c.name << " record at " << start;
    }
  }
}

TEST(RtfReader, GroupsRestoreTheParagraphLook) {
  CRichText model;
  // A paragraph begun inside a group keeps the group's look to its end; one
  // that begins after the group has the look from before it.
  ASSERT_EQ(ReadBytes("{\\rtf1 {\\qc Title}\\par Body\\par{\\pard\\qr Right\\par}After\\par{\\qj}x}", model), 0);
  // The \par ending Title comes after its group has closed, yet Title stays centred, because its
  // record was made with its first character. Right's \par lies inside the group, so After begins
  // only once the group's look is gone.
  EXPECT_EQ(TextOf(model), u"Title\nBody\nRight\nAfter\nx");
  // An index below 0 means no record covers the position, and alignment 0 is then the answer.
  auto alignment = [&model](int32_t at) {
    const int32_t i = model.FindParagraphIndex(at);
    return i < 0 ? 0 : model.paragraphs.data[i].alignment;
  };
  EXPECT_EQ(alignment(0), 1);
  EXPECT_EQ(alignment(7), 0);
  EXPECT_EQ(alignment(12), 2);
  EXPECT_EQ(alignment(19), 0);
  EXPECT_EQ(alignment(25), 0);
}

TEST(RtfReader, GroupsRestoreTheLook) {
  CRichText model;
  ASSERT_EQ(ReadBytes("{\\rtf1 a{\\b b}c{\\i}d{\\b\\i e{\\ul f}g}h}", model), 0);
  EXPECT_EQ(TextOf(model), u"abcdefgh");
  // The empty {\i} group sets and restores italic with no character between, so c and d share the
  // run at 2 and none starts at 3. Closing the inner group at g brings back bold and italic in a
  // new run, although e already had that look.
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 0, 0, 0, 12.0f, kBlack, 0, 0},
                                             {1, 1, 0, 0, 12.0f, kBlack, 0, 0},
                                             {2, 0, 0, 0, 12.0f, kBlack, 0, 0},
                                             {4, 1, 1, 0, 12.0f, kBlack, 0, 0},
                                             {5, 1, 1, 1, 12.0f, kBlack, 0, 0},
                                             {6, 1, 1, 0, 12.0f, kBlack, 0, 0},
                                             {7, 0, 0, 0, 12.0f, kBlack, 0, 0}}));
  // A look set after the last character adds no empty run.
  ASSERT_EQ(ReadBytes("{\\rtf1 a\\b}", model), 0);
  EXPECT_EQ(model.runs.count, 1);
  // Without braces nothing restores the look, and an empty text keeps it.
  ASSERT_EQ(ReadBytes("\\b\\fs40", model), 0);
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 1, 0, 0, 20.0f, kBlack, 0, 0}}));
}

TEST(RtfReader, InsertsAtAPosition) {
  CRichText model;
  ASSERT_EQ(model.InsertPlainText(u"xy", 0), 0);
  model.GetFontProp(0);
  model.FindCharPropIndex(0);
  ASSERT_EQ(ReadBytes("{\\rtf1 \\b B}", model, 0, 1), 0);
  // Inserting at 1 splits the model's single run: y gets a record of its own at 2, which keeps the
  // pasted bold from reaching it.
  EXPECT_EQ(TextOf(model), u"xBy");
  // The pasted text has RTF's size; the model's own runs keep theirs.
  EXPECT_EQ(Looks(model), (std::vector<Look>{{0, 0, 0, 0, 16.0f, kBlack, 0, 0},
                                             {1, 1, 0, 0, 12.0f, kBlack, 0, 0},
                                             {2, 0, 0, 0, 16.0f, kBlack, 0, 0}}));
  // A failed read leaves the model alone.
  EXPECT_EQ(ReadBytes("{\\rtf1 \\'zz}", model, 0, 1), kResultInvalidFile);
  EXPECT_EQ(TextOf(model), u"xBy");
}

TEST(RtfReader, ByteLimitAndStreamPosition) {
  vCMemFile stream;
  const std::string bytes = "junk{\\rtf1 ab}{\\rtf1 cd}";
  stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Seek(4);
  stream.SetTextMode(1);
  CRichText model;
  CRTFParser parser;
  // The limit counts from the stream's position, past the four bytes of junk, not from the start
  // of the stream. The input then ends one group deep, which is the buffer-overrun result, and the
  // a already read stays.
  EXPECT_EQ(parser.Read(stream, model, 8, -1), kResultBufferOverrun);  // "{\rtf1 a"
  EXPECT_EQ(TextOf(model), u"a");
  stream.Seek(4);
  // The same parser reads again after stopping inside a group, so ab can come out only if the
  // earlier depth and buffered bytes don't carry over. With limit 0 it is the outermost brace that
  // ends the read, before the second document.
  EXPECT_EQ(parser.Read(stream, model, 0, -1), 0);
  EXPECT_EQ(TextOf(model), u"ab");
}

TEST(RtfReader, SixteenBitUnits) {
  const std::u16string units = u"{\\rtf1 \\b \u4e2d\\u8364?x}";
  vCMemFile stream;
  // The size is in bytes, two per unit, and the units lie in memory in the machine's order, which
  // has to be little-endian to suit the reader.
  stream.WriteRaw(units.data(), static_cast<int32_t>(units.size() * 2));
  stream.Rewind();
  // Mode 0 selects 16-bit units. U+4E2D is then taken as the character it is and doesn't pass
  // through a code page.
  stream.SetTextMode(0);
  CRichText model;
  CRTFParser parser;
  ASSERT_EQ(parser.Read(stream, model, 0, -1), 0);
  EXPECT_EQ(TextOf(model), u"\u4e2d\u20acx");
  EXPECT_EQ(model.runs.data[0].bold, 1);
}

TEST(RtfReader, LongInputCrossesBufferRefills) {
  // Escapes and control words cut by the 1,024-byte refills read the same.
  std::string input = "{\\rtf1 ";
  std::u16string expected;
  for (int i = 0; i < 700; ++i) {
    // The pattern is 19 bytes long and 1,024 is no multiple of 19, so successive refills cut it at
    // different places. The whole input is 13,308 bytes, enough for twelve such cuts.
    input += "\\'e9\\u8364?\\b x\\b0 ";
    expected += u"\u00e9\u20acx";
  }
  input += "}";
  CRichText model;
  ASSERT_EQ(ReadBytes(input, model), 0);
  EXPECT_EQ(TextOf(model), expected);
  // Each round adds two runs, a plain one for the two escaped characters and a bold one for x: 700
  // times 2. A control word lost at a refill would change the count.
  EXPECT_EQ(model.runs.count, 1400);
}

TEST(RtfReader, NestingIsBounded) {
  // A thousand groups deep, the outermost included, read; one more is damage.
  for (const int depth : {1000, 1001}) {
    std::string input = "{\\rtf1 ";
    // The outermost brace is already in the string, hence depth - 1 more; the closing braces below
    // number the full depth.
    input.append(depth - 1, '{');
    input += "x";
    input.append(depth, '}');
    CRichText model;
    EXPECT_EQ(ReadBytes(input, model), depth <= 1000 ? 0 : kResultInvalidFile) << depth;
    // The brace that goes too deep is met before x, so the refused input leaves no text at all.
    EXPECT_EQ(TextOf(model), depth <= 1000 ? u"x" : u"") << depth;
  }
  // Millions of open groups end at the bound, not in gigabytes of saved states.
  CRichText model;
  EXPECT_EQ(ReadBytes(std::string(1 << 22, '{'), model), kResultInvalidFile);
}

}  // namespace

namespace {

// Inputs cut from RTF's own alphabet at random: every read ends with one of its
// results, and what it read writes and reads again.
TEST(RtfReader, ScrambledInputEndsCleanly) {
  const char* const tokens[] = {"{", "}", "\\", "\\'", "\\'e9", "\\'82", "\\u", "\\u-3913", "\\uc2 ", "\\uc0",
                                "\\b", "\\b0", "\\fs", "\\f1", "\\cf1", "\\par", "\\pard", "\\qc", "\\*",
                                "\\fonttbl", "\\colortbl", "\\red9", ";", "\\bin2 ", "\\ansicpg932",
                                "\\fcharset128", "\\pict", "x", " ", "\n", "\xe9", "?", "-", "12", "\\plain"};
  // A fixed start makes the 400 inputs the same on every run, so a failure can be repeated. The
  // arithmetic wraps at 32 bits, which is defined for unsigned values.
  uint32_t state = 12345;
  for (int round = 0; round < 400; ++round) {
    std::string input;
    // Between 1 and 60 tokens. The first round has 12345 % 60 = 45, plus 1, so 46; later rounds go
    // on from the state the previous one left.
    const int length = 1 + static_cast<int>(state % 60);
    for (int i = 0; i < length; ++i) {
      state = state * 1664525u + 1013904223u;
      // The low bits of such a generator repeat after short cycles, so the choice is made from bit
      // 8 upwards.
      input += tokens[(state >> 8) % (sizeof tokens / sizeof tokens[0])];
    }
    CRichText model;
    const ResultCode result = ReadBytes(input, model);
    // Running out of memory isn't accepted as an outcome for inputs this small.
    EXPECT_TRUE(result == 0 || result == kResultBufferOverrun || result == kResultInvalidFile) << input;
    // The writer puts out nothing for an empty text, so there would be no RTF to read back.
    if (result != 0 || model.text.GetLength() == 0) continue;
    CRichText again;
    // Whatever odd input led to the model, the writer's output must read without error. The
    // comparison after it covers the text, not the looks.
    EXPECT_EQ(ReadBytes(rtf_test::WriteBytes(model), again), 0) << input;
    EXPECT_EQ(TextOf(again), TextOf(model)) << input;
  }
}

}  // namespace
