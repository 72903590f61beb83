/*
 * Pins down the exact text that the script value and script file functions produce, and reads some
 * of it back. Most tests run a table of inputs with their expected UTF-16 text, so a new case is
 * usually one more row. Binary data goes through a memory stream, where MemoryUnits exposes the
 * written units for checking line by line. The tests share no state and can run in any order.
 */
#include "app/document/script_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/script_test_support.h"
#include "app/document/script_value_text.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_file.h"

namespace {

using script_test::Text;

// The memory stream's bytes as UTF-16 units.
std::u16string MemoryUnits(vCMemFile& file) {
  // The length is in bytes, two to a unit.
  std::u16string out(static_cast<size_t>(file.GetLength() / 2), u'\0');
  // Writing leaves the position behind the last byte, so reading has to start over from the
  // beginning.
  file.Rewind();
  if (!out.empty()) file.ReadRaw(out.data(), static_cast<int32_t>(2 * out.size()));
  return out;
}

TEST(ScriptValueText, EveryValueHasOneTextForm) {
  struct Case {
    vCString text;
    std::u16string expected;
  };
  // The float rows show the limit of six significant digits: 1234567 comes out as 1.23457e+06 and
  // 2/3 as 0.666667. FormatHex32 gives nine digits, a fixed zero before the eight of the value.
  // ScriptYesNo(3) shows that a nonzero value other than 1 counts as yes.
  const Case cases[] = {
      {vCString(0.5f), u"0.5"},
      {vCString(1.0f), u"1"},
      {vCString(-0.0001f), u"-0.0001"},
      {vCString(2.0f / 3.0f), u"0.666667"},
      {vCString(1e-05f), u"1e-05"},
      {vCString(1e+06f), u"1e+06"},
      {vCString(1234567.0f), u"1.23457e+06"},
      {vCString::FromPoint(Point{-3, 7}), u"-3, 7"},
      {vCString::FormatHex32(0), u"0x000000000"},
      {vCString::FormatHex32(0xFFFFFFFFu), u"0x0FFFFFFFF"},
      {vCString::FormatHex32(0x12AB34CDu), u"0x012AB34CD"},
      {vCString::FormatHex32(0xFFFF0000u), u"0x0FFFF0000"},
      {FormatFloatPair(0.25f, -12.5f), u"0.25, -12.5"},
      {vCString::FromFloatTriple(1.0f, 0.5f, 1e-05f), u"1, 0.5, 1e-05"},
      {vCString::FromFloatRect(RRect{1.5f, 2.0f, 640.0f, 480.25f}), u"1.5, 2, 640, 480.25"},
      {ConcatFloat(vCString(u"\tPr: "), 0.75f), u"\tPr: 0.75"},
      {AppendQuote(vCString()), u"\""},
      {ScriptYesNo(3), u"YES"},
      {ScriptYesNo(0), u"NO"},
      {ScriptTrueFalse(1), u"true"},
      {ScriptTrueFalse(0), u"false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.text), c.expected);
}

// Each row pairs raw text with its escaped form. Escaping has to work in one pass: if quotes were
// handled first and backslashes afterwards, the backslash added before a quote would itself be
// doubled.
TEST(ScriptValueText, EscapesEverySpecialCharacterOnceAndNothingElse) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"plain", u"plain"},
      {u"a\\b", u"a\\\\b"},
      {u"say \"hi\"", u"say \\\"hi\\\""},
      {u"a\tb\nc\rd", u"a\\tb\\nc\\rd"},
      {u"50%", u"50\\%"},
      // A backslash and an n is no line feed: the backslash is doubled.
      {u"C:\\new", u"C:\\\\new"},
      // Curly quotes and letters beyond Latin stay as they are.
      {u"\u201Cview\u201D \u2018x\u2019 \u00E9", u"\u201Cview\u201D \u2018x\u2019 \u00E9"},
      {u"", u""},
  };
  for (const auto& [raw, escaped] : cases) EXPECT_EQ(Text(EscapeScriptText(vCString(raw.c_str()))), escaped) << "";
  // The inner quote is escaped and the outer pair is not, so a"b grows from three characters to
  // six.
  EXPECT_EQ(Text(QuoteScriptText(vCString(u"a\"b"))), u"\"a\\\"b\"");
}

TEST(ScriptFile, ElapsedTimesKeepMinutesOnlyWhenThereAreAny) {
  // 59999 and 60000 sit on either side of the point where minutes appear. 3723004 is 62 minutes, 3
  // seconds and 4 ms, which shows both that hours are not formed and that milliseconds are padded
  // to three digits.
  const std::pair<int64_t, std::u16string> cases[] = {
      {0, u"0.000s"},           {2045, u"2.045s"},           {59999, u"59.999s"}, {60000, u"1:0.000s"},
      {65432, u"1:5.432s"},     {3723004, u"62:3.004s"},     {4500100, u"75:0.100s"},
      {-5, u"0.000s"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(Text(FormatElapsedTime(ms)), text) << ms;
}

TEST(ScriptFile, BlockTableTagsAndNesting) {
  // Includes the last row, hence <=. This is what catches a table row that no longer stands at the
  // index of its enum value.
  for (int32_t kind = 0; kind <= kBlockKindCount; ++kind) EXPECT_EQ(kScriptBlockTable[kind].id, kind);
  EXPECT_EQ(std::u16string(kScriptBlockTable[kBlockKindCount].name), u"");
  EXPECT_EQ(Text(MakeBlockTag(kBlockStrokeEvent, 1)), u"<StrokeEvent>");
  EXPECT_EQ(Text(MakeBlockTag(kBlockStrokeHeader, 0)), u"</StrokeHeader>");
  EXPECT_TRUE(MakeBlockTag(kBlockKindCount, 1).IsEmpty());
  EXPECT_TRUE(MakeBlockTag(-1, 1).IsEmpty());

  struct Case {
    const char16_t* text;
    int32_t kind;
    int32_t closing;
    int32_t end;
  };
  // The end column counts the characters through ">": 8 for "<Events>", and 14 for the closing
  // stroke tag whatever comment follows it.
  const Case cases[] = {
      {u"<Events>", kBlockEvents, 0, 8},
      {u"</StrokeEvent>\t\t// Close stroke block", kBlockStrokeEvent, 1, 14},
      {u"<EventPt>\tWait: 0.000s", kBlockEventPt, 0, 9},
      {u"<RandSeed>", kBlockRandSeed, 0, 10},
      {u"<events>", -1, 0, 0},      // case counts
      {u"< Events>", -1, 0, 0},     // no blank inside the brackets
      {u"<Events", -1, 0, 0},       // never closed
      {u"<>", -1, 0, 0},            // the table's empty last row names no block
      {u"<Unknown>", -1, 0, 0},
      {u"Events", -1, 0, 0},
  };
  for (const Case& c : cases) {
    const ScriptBlockTag tag = ReadBlockTag(vCString(c.text));
    EXPECT_EQ(tag.kind, c.kind) << Text(vCString(c.text)).size();
    // Only recognized tags have their closing flag and end compared; for the others kind -1 is the
    // whole expectation.
    if (c.kind >= 0) {
      EXPECT_EQ(tag.closing, c.closing);
      EXPECT_EQ(tag.end, c.end);
    }
  }
  EXPECT_TRUE(ScriptBlockMayOpenIn(kBlockEvents, kBlockNeutral));
  EXPECT_TRUE(ScriptBlockMayOpenIn(kBlockStrokeEvent, kBlockEvents));
  // StrokeEvent needs Events as the innermost block, so it is refused outside every block.
  EXPECT_FALSE(ScriptBlockMayOpenIn(kBlockStrokeEvent, kBlockNeutral));
  EXPECT_TRUE(ScriptBlockMayOpenIn(kBlockSmooth, kBlockStrokeHeader));
  // Being inside the stroke block is not enough for Smooth; its header must be the innermost
  // block.
  EXPECT_FALSE(ScriptBlockMayOpenIn(kBlockSmooth, kBlockStrokeEvent));
}

TEST(ScriptFile, LinesAreReadWithoutTheirLeadAndCommentsAreKnown) {
  // The lead mixes all four stripped characters, while the tab at the end must survive.
  EXPECT_EQ(Text(StripScriptLineLead(vCString(u"\t \r\n  Wait: 1.000s\t"))), u"Wait: 1.000s\t");
  EXPECT_TRUE(IsScriptCommentLine(vCString(u"\t\t// End")));
  EXPECT_FALSE(IsScriptCommentLine(vCString(u"/ not")));
  // Starts with a tab of its own so that the two tabs in the expected text prove the fields are
  // appended, not assigned.
  vCString line(u"\t");
  ScriptSampleRecord sample;
  sample.x = 12.5f;
  sample.y = -3.0f;
  sample.pressure = 0.75f;
  sample.tilt = 1.0f;
  sample.rotation = 0.25f;
  sample.wheel = 1.0f;
  sample.barrel = 0.0f;
  AppendPointFields(line, sample);
  EXPECT_EQ(Text(line), u"\t\tLoc: (12.5, -3)\tPr: 0.75\tTi: 1\tRo: 0.25\tFw: 1\tBt: 0");
  EXPECT_EQ(Text(MakeGenericEventText(vCString(u"SetToolWeight"), vCString(u"real"), vCString(0.5f))),
            u"\tCommandID: SetToolWeight\tParamType: real\tValue: { 0.5 }");
}

TEST(ScriptFile, BinaryDataGoesInLinesOfTwoHundredBytesAfterFourTabs) {
  // 70401 bytes are 352 full lines and one byte, more than the 320 lines of a piece, so the run
  // crosses from one piece to the next and ends on a short line.
  std::vector<uint8_t> bytes(70401);
  // Since 7 is odd, each full stretch of 256 bytes holds all byte values, and i / 256 shifts the
  // pattern from one stretch to the next, so a lost or repeated stretch shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  struct Case {
    int64_t size;
    std::vector<size_t> lineLengths;  // data characters per line
  };
  // The sizes surround the line limit: exact multiples of 200 must not produce an empty line at
  // the end.
  const Case cases[] = {{0, {}}, {1, {1}}, {200, {200}}, {201, {200, 1}}, {400, {200, 200}}};
  for (const Case& c : cases) {
    vCMemFile file;
    ASSERT_EQ(WriteBinaryDataLines(file, bytes.data(), c.size), kResultSuccess);
    const std::u16string units = MemoryUnits(file);
    std::vector<size_t> lengths;
    size_t at = 0;
    while (at < units.size()) {
      const size_t end = units.find(u"\r\n", at);
      ASSERT_NE(end, std::u16string::npos);
      ASSERT_EQ(units.compare(at, 4, u"\t\t\t\t"), 0);
      // Takes off the four tabs just checked, leaving the number of data characters.
      lengths.push_back(end - at - 4);
      at = end + 2;
    }
    EXPECT_EQ(lengths, c.lineLengths) << c.size;
  }
  // Every byte value is one character of U+2500 to U+25FF, read back until
  // the closing brace; a painting's worth goes in many pieces and comes back
  // whole.
  vCMemFile file;
  ASSERT_EQ(WriteBinaryDataLines(file, bytes.data(), static_cast<int64_t>(bytes.size())), kResultSuccess);
  file.Rewind();
  std::vector<uint8_t> back;
  vCString line;
  while (file.IsAtEnd() == 0 && file.ReadLine(line) == kResultSuccess) {
    uint8_t run[kScriptDataBytesPerLine];
    // Index 4 skips the tabs. The run array holds one full line, so capacity never cuts a line
    // short.
    const int32_t n = ReadBinaryDataRun(line, 4, run, kScriptDataBytesPerLine);
    back.insert(back.end(), run, run + n);
  }
  EXPECT_EQ(back, bytes);
  // The lowest and highest byte map to the two ends of the character range.
  const uint8_t ends[] = {0x00, 0xFF};
  const vCString edge = MakeBinaryDataLine(ends, 2);
  EXPECT_EQ(Text(edge), u"\t\t\t\t\u2500\u25FF");
  uint8_t read[4] = {};
  // Four bytes of room but two data characters: the count of 2 shows that the brace ends the run,
  // not the capacity.
  EXPECT_EQ(ReadBinaryDataRun(edge + vCString(u"}    // End"), 4, read, 4), 2);
  EXPECT_EQ(read[1], 0xFF);
  EXPECT_EQ(Text(BinaryDataClosingLine(vCString(u"tracing image"))), u"    }    // End of tracing image binary data.");
}

}  // namespace
