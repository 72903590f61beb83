#include "framework/text/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CharProp = CRichText::CCharProp;
using ParaProp = CRichText::CParaProp;
using FontProp = CRichText::CFontProp;

CharProp MakeRun(int32_t start, uint32_t colour = 0xFF000000, int32_t font = 0) {
  CharProp run;
  run.start = start;
  run.colour = colour;
  run.font = font;
  return run;
}

ParaProp MakePara(int32_t start, int32_t alignment) {
  ParaProp record;
  record.start = start;
  record.alignment = alignment;
  return record;
}

FontProp MakeFont(int32_t id, const char16_t* name, int32_t family = 0, int32_t charset = 0) {
  FontProp entry;
  entry.id = id;
  entry.family = family;
  entry.charset = charset;
  entry.faceName = name;
  return entry;
}

std::u16string Text(const CRichText& model) { return model.text.c_str(); }

// (start, colour) of every run, the shape most tests compare.
std::vector<std::pair<int32_t, uint32_t>> Colours(const CRichText& model) {
  std::vector<std::pair<int32_t, uint32_t>> out;
  for (int32_t i = 0; i < model.runs.count; ++i) out.emplace_back(model.runs.data[i].start, model.runs.data[i].colour);
  return out;
}

std::vector<std::pair<int32_t, int32_t>> Alignments(const CRichText& model) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < model.paragraphs.count; ++i)
    out.emplace_back(model.paragraphs.data[i].start, model.paragraphs.data[i].alignment);
  return out;
}

std::vector<std::u16string> FaceNames(const CRichText& model) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < model.fonts.count; ++i) {
    EXPECT_EQ(model.fonts.data[i].id, i);
    out.emplace_back(model.fonts.data[i].faceName.c_str());
  }
  return out;
}

// A model holding the text in one run of the given colour.
CRichText OneRun(const char16_t* content, uint32_t colour = 0xFF000000) {
  CRichText model;
  model.AppendText(content);
  model.ApplyCharProps(MakeRun(0, colour), false);
  return model;
}

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

}  // namespace

TEST(RichText, NewModelCreatesDefaultsOnLookup) {
  CRichText model;
  EXPECT_EQ(model.runs.count, 0);
  EXPECT_EQ(model.GetTextBuffer(), nullptr);
  EXPECT_EQ(model.GetCharAt(0), nullptr);
  EXPECT_TRUE(model.GetText().IsEmpty());
  EXPECT_EQ(model.FindParagraphIndex(0), -1);
  EXPECT_EQ(model.paragraphs.count, 0);

  model.defaultColour = kRed;
  EXPECT_EQ(model.FindCharPropIndex(123), 0);
  ASSERT_EQ(model.runs.count, 1);
  const CharProp& run = model.runs.data[0];
  EXPECT_EQ(run.size, 16.0f);
  EXPECT_EQ(run.colour, kRed);
  EXPECT_EQ(run.start, 0);
  EXPECT_EQ(run.font, 0);
  EXPECT_EQ(run.bold + run.italic + run.underline, 0);
  EXPECT_EQ(run.custom, 0u);

  // Negative indexes give the first record, indexes past the end give null.
  EXPECT_EQ(model.GetCharProp(-5), &model.runs.data[0]);
  EXPECT_EQ(model.GetCharProp(1), nullptr);
  ASSERT_NE(model.GetParagraphRecord(-1), nullptr);
  EXPECT_EQ(model.paragraphs.count, 1);
  EXPECT_TRUE(model.paragraphs.data[0].IsSameStyle(ParaProp()));
  EXPECT_EQ(model.GetParagraphRecord(1), nullptr);
  FontProp* font = model.GetFontProp(-1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->faceName, u"Arial");
  EXPECT_EQ(font->id, 0);
  EXPECT_EQ(model.GetFontProp(1), nullptr);
  EXPECT_EQ(model.fonts.count, 1);
}

TEST(RichText, FindCharPropIndexAnswersTheCoveringRun) {
  CRichText model;
  model.AppendText(u"abcdefghij");
  for (int32_t start : {2, 5, 8}) model.ApplyCharProps(MakeRun(start, kBlack + start), false);
  const std::pair<int32_t, int32_t> cases[] = {{0, -1}, {1, -1}, {2, 0}, {4, 0}, {5, 1}, {7, 1}, {8, 2}, {50, 2}};
  for (const auto& [position, index] : cases) EXPECT_EQ(model.FindCharPropIndex(position), index) << position;
  model.ApplyParaProps(MakePara(0, 1), false);
  model.ApplyParaProps(MakePara(4, 2), false);
  EXPECT_EQ(model.FindParagraphIndex(3), 0);
  EXPECT_EQ(model.FindParagraphIndex(4), 1);
  EXPECT_EQ(model.FindParagraphIndex(-1), -1);
}

TEST(RichText, ApplyMergesOnlyWhenAsked) {
  CRichText model;
  ASSERT_EQ(model.ApplyCharProps(MakeRun(0, kRed), true), kResultSuccess);  // first run always goes in
  model.ApplyCharProps(MakeRun(0, kBlue), true);                             // same start: overwritten
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlue}}));
  model.ApplyCharProps(MakeRun(3, kBlue), true);  // same look: not added
  EXPECT_EQ(model.runs.count, 1);
  model.ApplyCharProps(MakeRun(3, kBlue), false);  // without merge: appended as it is
  model.ApplyCharProps(MakeRun(3, kRed), false);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlue}, {3, kBlue}, {3, kRed}}));

  // Paragraph records follow the same rule, comparing the first four fields.
  model.ApplyParaProps(MakePara(0, 1), true);
  model.ApplyParaProps(MakePara(4, 1), true);
  ParaProp indented = MakePara(4, 1);
  indented.firstIndent = 240;
  model.ApplyParaProps(indented, true);
  model.ApplyParaProps(MakePara(4, 2), true);
  EXPECT_EQ(Alignments(model), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {4, 2}}));
  EXPECT_EQ(model.paragraphs.data[1].firstIndent, 0);
}

TEST(RichText, CheckedInsertsKeepTheStartOrder) {
  CRichText model;
  model.ApplyCharProps(MakeRun(0), false);
  model.ApplyCharProps(MakeRun(10), false);
  EXPECT_EQ(model.InsertCharPropChecked(MakeRun(0, kRed), 1), kResultBadParameter);   // shares the start before
  EXPECT_EQ(model.InsertCharPropChecked(MakeRun(10, kRed), 1), kResultBadParameter);  // shares the start after
  EXPECT_EQ(model.InsertCharPropChecked(MakeRun(12, kRed), 1), kResultBadParameter);  // past the next run
  EXPECT_EQ(model.InsertCharPropChecked(MakeRun(12, kRed), 5), kResultBadParameter);  // past the table
  EXPECT_EQ(model.runs.count, 2);
  EXPECT_EQ(model.InsertCharPropChecked(MakeRun(5, kRed), 1), kResultSuccess);
  EXPECT_EQ(model.InsertCharPropChecked(MakeRun(11, kBlue), 3), kResultSuccess);
  EXPECT_EQ(Colours(model),
            (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {5, kRed}, {10, kBlack}, {11, kBlue}}));

  EXPECT_EQ(model.InsertParaPropChecked(MakePara(0, 1), 0), kResultSuccess);
  EXPECT_EQ(model.InsertParaPropChecked(MakePara(0, 2), 1), kResultBadParameter);
  EXPECT_EQ(model.InsertParaPropChecked(MakePara(7, 2), 1), kResultSuccess);
  EXPECT_EQ(Alignments(model), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {7, 2}}));
}

TEST(RichText, PlainInsertsShiftRunsButNotParagraphs) {
  CRichText model = OneRun(u"abcd");
  model.ApplyCharProps(MakeRun(2, kRed), false);
  model.ApplyParaProps(MakePara(2, 1), false);

  // A single code unit at 0 keeps the first run at 0.
  ASSERT_EQ(model.InsertChar(u'x', 0), kResultSuccess);
  EXPECT_EQ(Text(model), u"xabcd");
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {3, kRed}}));

  // A string at 0 moves every run, the first included.
  ASSERT_EQ(model.InsertPlainText(u"12", 0), kResultSuccess);
  EXPECT_EQ(Text(model), u"12xabcd");
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{2, kBlack}, {5, kRed}}));

  // Inside a run nothing before the position moves; past the end appends.
  model.InsertChar(u'y', 5);
  model.InsertPlainText(u"!", 99);
  model.InsertPlainText(nullptr, 0);
  model.InsertPlainText(u"", 0);
  EXPECT_EQ(Text(model), u"12xabycd!");
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{2, kBlack}, {6, kRed}}));
  EXPECT_EQ(Alignments(model), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
}

TEST(RichText, AppendingTouchesOnlyTheText) {
  CRichText model;
  EXPECT_EQ(model.AppendText(vCString()), kResultSuccess);
  EXPECT_EQ(model.GetTextBuffer(), nullptr);
  model.AppendText(u"ab");
  model.AppendText(u"cd");
  EXPECT_EQ(Text(model), u"abcd");
  EXPECT_EQ(model.runs.count + model.paragraphs.count + model.fonts.count, 0);
  ASSERT_NE(model.GetCharAt(3), nullptr);
  EXPECT_EQ(*model.GetCharAt(3), u'd');
  EXPECT_EQ(model.GetCharAt(4), nullptr);
  EXPECT_EQ(model.GetCharAt(-1), nullptr);
  EXPECT_EQ(model.GetText(), u"abcd");
}

TEST(RichText, AppendCharGrowsInSixteenUnitSteps) {
  CRichText model;
  // The buffer holds the units and a terminator; when it must grow it becomes
  // (count + 18) rounded down to a multiple of 16.
  int32_t capacity = 0;
  for (int32_t count = 0; count < 40; ++count) {
    ASSERT_EQ(model.AppendChar(static_cast<char16_t>(u'a' + count % 26)), kResultSuccess);
    if (capacity < count + 2) capacity = (count + 18) & ~15;
    EXPECT_EQ(model.text.GetCapacity(), capacity) << count;
    EXPECT_EQ(model.GetTextBuffer()[count + 1], 0);
  }
  EXPECT_EQ(capacity, 48);
  EXPECT_EQ(model.text.GetLength(), 40);
  EXPECT_EQ(model.text[39], u'n');
}

TEST(RichText, ColouringTheMiddleOfOneRunLeavesThreeRuns) {
  CRichText model = OneRun(u"abcdefghij");
  ASSERT_EQ(model.SetColour(kRed, 3, 5), kResultSuccess);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {3, kRed}, {6, kBlack}}));

  // The neighbouring range in the same colour joins it.
  ASSERT_EQ(model.SetColour(kRed, 6, 7), kResultSuccess);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {3, kRed}, {8, kBlack}}));

  // Up to the end of the text: nothing to restore.
  ASSERT_EQ(model.SetColour(kRed, 8, 9), kResultSuccess);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {3, kRed}}));

  // The whole text back to one colour is one run again.
  ASSERT_EQ(model.SetColour(kBlack, 0, 9), kResultSuccess);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}}));
}

TEST(RichText, ARangeEndingInsideTheLastRunRestoresThatRunsLook) {
  CRichText model = OneRun(u"abcdefghij");
  model.ApplyCharProps(MakeRun(5, kBlue), false);
  ASSERT_EQ(model.SetColour(kRed, 2, 7), kResultSuccess);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {2, kRed}, {8, kBlue}}));

  // The same across several runs with one ending inside the range's end run.
  CRichText three = OneRun(u"abcdefghij");
  three.ApplyCharProps(MakeRun(4, kBlue), false);
  three.ApplyCharProps(MakeRun(6, kBlack), false);
  ASSERT_EQ(three.SetColour(kRed, 1, 4), kResultSuccess);
  EXPECT_EQ(Colours(three), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {1, kRed}, {5, kBlue}, {6, kBlack}}));
}

TEST(RichText, StylingTextWithoutRunsStartsFromTheDefaultRun) {
  CRichText model;
  model.AppendText(u"abcdef");
  model.defaultColour = kBlue;
  ASSERT_EQ(model.SetColour(kRed, 2, 3), kResultSuccess);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlue}, {2, kRed}, {4, kBlue}}));

  // A range before the first run gets a copy of the default run.
  CRichText late;
  late.AppendText(u"abcdef");
  late.ApplyCharProps(MakeRun(3, kRed), false);
  ASSERT_EQ(late.SetSize(30.0f, 1, 1), kResultSuccess);
  ASSERT_EQ(late.runs.count, 3);
  EXPECT_EQ(late.runs.data[0].start, 1);
  EXPECT_EQ(late.runs.data[0].size, 30.0f);
  EXPECT_EQ(late.runs.data[1].start, 2);
  EXPECT_EQ(late.runs.data[1].size, 16.0f);
  EXPECT_EQ(late.runs.data[2].colour, kRed);
}

TEST(RichText, StyleFlagsAndCustomBytes) {
  struct Case {
    int32_t kind, on;
    uint8_t bold, italic, underline;
  } cases[] = {
      {1, 1, 1, 0, 0}, {2, 1, 0, 1, 0}, {3, 7, 0, 0, 1},
      {0, 0, 1, 1, 1},  // plain with on clear turns everything on
  };
  for (const Case& c : cases) {
    CRichText model = OneRun(u"abc");
    ASSERT_EQ(model.SetStyleFlag(c.kind, c.on, 0, 2), kResultSuccess);
    ASSERT_EQ(model.runs.count, 1);
    EXPECT_EQ(model.runs.data[0].bold, c.bold) << c.kind;
    EXPECT_EQ(model.runs.data[0].italic, c.italic) << c.kind;
    EXPECT_EQ(model.runs.data[0].underline, c.underline) << c.kind;
  }
  CRichText model = OneRun(u"abc");
  model.SetStyleFlag(0, 0, 0, 2);
  model.SetStyleFlag(0, 1, 1, 2);  // plain with on set clears all three
  ASSERT_EQ(model.runs.count, 2);
  EXPECT_EQ(model.runs.data[1].bold + model.runs.data[1].italic + model.runs.data[1].underline, 0);
  EXPECT_EQ(model.SetStyleFlag(4, 1, 0, 2), kResultBadParameter);

  CRichText custom = OneRun(u"abc");
  custom.SetCustomByte(1, 0x1AB, 0, 2);
  custom.SetCustomByte(7, 0x44, 0, 2);  // index 7 is byte 3
  custom.SetCustomByte(0, 0x11, 2, 2);
  ASSERT_EQ(custom.runs.count, 2);
  EXPECT_EQ(custom.runs.data[0].custom, 0x4400AB00u);
  EXPECT_EQ(custom.runs.data[1].custom, 0x4400AB11u);
}

TEST(RichText, SetFontFindsOrAddsTheFaceAndPurgesWhatIsUnused) {
  CRichText model = OneRun(u"abcdef");
  CRichTextFont times;
  times.name = u"Times";
  ASSERT_EQ(model.SetFont(times, 2, 3), kResultSuccess);
  // The rest of the text keeps the default face.
  EXPECT_EQ(FaceNames(model), (std::vector<std::u16string>{u"Arial", u"Times"}));
  ASSERT_EQ(model.runs.count, 3);
  EXPECT_EQ(model.runs.data[1].font, 1);
  EXPECT_EQ(model.runs.data[2].font, 0);

  // A second range in the same face reuses its entry.
  model.SetFont(times, 5, 5);
  EXPECT_EQ(model.fonts.count, 2);
  EXPECT_EQ(model.runs.data[model.runs.count - 1].font, 1);

  // Once no run uses Arial it is dropped and Times becomes entry 0.
  model.SetFont(times, 0, 5);
  EXPECT_EQ(FaceNames(model), (std::vector<std::u16string>{u"Times"}));
  ASSERT_EQ(model.runs.count, 1);
  EXPECT_EQ(model.runs.data[0].font, 0);

  // Names compare exactly; an empty name is a face of its own.
  CRichTextFont lower;
  lower.name = u"times";
  model.SetFont(lower, 0, 0);
  model.SetFont(CRichTextFont(), 1, 1);
  EXPECT_EQ(FaceNames(model), (std::vector<std::u16string>{u"Times", u"times", u""}));
}

TEST(RichText, PurgeAndRenumberTurnFontNumbersIntoIndexes) {
  // As the RTF reader leaves it: entries carrying the document's font numbers.
  CRichText model;
  model.AppendText(u"abcdef");
  model.AppendFontProp(MakeFont(3, u"Courier"));
  model.AppendFontProp(MakeFont(7, u"Times"));
  model.AppendFontProp(MakeFont(9, u"Unused"));
  model.ApplyCharProps(MakeRun(0, kBlack, 7), false);
  model.ApplyCharProps(MakeRun(2, kRed, 3), false);
  model.ApplyCharProps(MakeRun(4, kBlue, 42), false);  // a number no entry has
  ASSERT_EQ(model.Compact(), kResultSuccess);
  EXPECT_EQ(FaceNames(model), (std::vector<std::u16string>{u"Courier", u"Times"}));
  EXPECT_EQ(model.runs.data[0].font, 1);
  EXPECT_EQ(model.runs.data[1].font, 0);
  EXPECT_EQ(model.runs.data[2].font, 0);

  // A run whose value is already the index of an entry with that id stays.
  CRichText tidy;
  tidy.AppendFontProp(MakeFont(5, u"A"));
  tidy.AppendFontProp(MakeFont(1, u"B"));
  tidy.ApplyCharProps(MakeRun(0, kBlack, 1), false);
  tidy.ApplyCharProps(MakeRun(1, kRed, 5), false);
  ASSERT_EQ(tidy.RenumberFonts(), kResultSuccess);
  EXPECT_EQ(tidy.runs.data[0].font, 1);
  EXPECT_EQ(tidy.runs.data[1].font, 0);

  // An entry appended from the table itself survives the table's growth.
  for (int32_t i = 0; i < 12; ++i) ASSERT_EQ(tidy.AppendFontProp(tidy.fonts.data[0]), kResultSuccess);
  EXPECT_EQ(tidy.fonts.data[12].faceName, u"A");

  // An empty table stays empty under the purge; renumbering brings the default.
  CRichText empty;
  EXPECT_EQ(empty.PurgeUnusedFonts(), kResultSuccess);
  EXPECT_EQ(empty.fonts.count, 0);
  EXPECT_EQ(empty.RenumberFonts(), kResultSuccess);
  EXPECT_EQ(FaceNames(empty), (std::vector<std::u16string>{u"Arial"}));
}

TEST(RichText, NormaliseMergesLookAlikesAndLetsTheLaterStartWin) {
  CRichText model;
  for (const auto& [start, colour] : std::vector<std::pair<int32_t, uint32_t>>{
           {0, kRed}, {2, kRed}, {4, kBlue}, {4, kBlack}, {6, kBlack}, {6, kRed}, {6, kBlue}}) {
    model.ApplyCharProps(MakeRun(start, colour), false);
  }
  model.ApplyParaProps(MakePara(0, 1), false);
  model.ApplyParaProps(MakePara(3, 1), false);
  model.ApplyParaProps(MakePara(3, 2), false);
  ASSERT_EQ(model.Normalise(), kResultSuccess);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kRed}, {4, kBlack}, {6, kBlue}}));
  EXPECT_EQ(Alignments(model), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {3, 2}}));
}

TEST(RichText, AlignmentCoversWholeParagraphs) {
  // Text before the first record reads as the all-zero record, so none is added there.
  struct Case {
    int32_t first, last;
    std::vector<std::pair<int32_t, int32_t>> records;
  } cases[] = {
      {0, 0, {{0, 1}, {2, 0}}},               // inside the first paragraph
      {4, 4, {{2, 1}, {5, 0}}},               // inside the middle one
      {2, 2, {{2, 1}, {5, 0}}},               // on the line feed that starts it
      {1, 3, {{0, 1}, {5, 0}}},               // across a paragraph break
      {7, 7, {{5, 1}}},                       // the last paragraph
      {-4, 99, {{0, 1}}},                     // clamped to the text
  };
  for (const Case& c : cases) {
    CRichText model;
    model.AppendText(u"ab\ncd\nef");
    ASSERT_EQ(model.SetAlignment(1, c.first, c.last), kResultSuccess);
    EXPECT_EQ(Alignments(model), c.records) << c.first << ".." << c.last;
  }

  CRichText empty;
  ASSERT_EQ(empty.SetAlignment(2, 0, 0), kResultSuccess);
  EXPECT_EQ(Alignments(empty), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
}

TEST(RichText, DeleteRangeShiftsMergesAndClears) {
  CRichText model = OneRun(u"abcdefghij");
  model.ApplyCharProps(MakeRun(3, kRed), false);
  model.ApplyCharProps(MakeRun(6, kBlue), false);
  model.ApplyParaProps(MakePara(5, 1), false);

  // Swapped ends; the red run ends inside the range and goes, the blue one
  // outlives it and now starts where the range did.
  ASSERT_EQ(model.DeleteRange(7, 2), kResultSuccess);
  EXPECT_EQ(Text(model), u"abij");
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {2, kBlue}}));
  EXPECT_EQ(Alignments(model), (std::vector<std::pair<int32_t, int32_t>>{{5, 1}}));

  // A range wholly inside one run only moves the runs after it.
  ASSERT_EQ(model.DeleteRange(0, 0), kResultSuccess);
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {1, kBlue}}));

  // Clamped past the end: everything goes, the font table included.
  model.GetFontProp(0)->faceName = u"Times";
  ASSERT_EQ(model.DeleteRange(0, 500), kResultSuccess);
  EXPECT_EQ(model.text.GetLength(), 0);
  EXPECT_NE(model.GetTextBuffer(), nullptr);  // the buffer is kept
  EXPECT_EQ(model.runs.count + model.paragraphs.count + model.fonts.count, 0);
  EXPECT_EQ(model.GetFontProp(0)->faceName, u"Arial");
  EXPECT_EQ(model.DeleteRange(0, 3), kResultSuccess);  // empty text: nothing to do
}

TEST(RichText, InsertRichTextKeepsTheLookAroundIt) {
  CRichText model = OneRun(u"abcdef");
  model.GetFontProp(0);
  CRichText piece = OneRun(u"XY", kRed);
  piece.AppendFontProp(MakeFont(0, u"Times", 2));
  piece.ApplyParaProps(MakePara(0, 1), false);
  model.ApplyParaProps(MakePara(4, 2), false);

  ASSERT_EQ(model.InsertRichText(piece, 3), kResultSuccess);
  EXPECT_EQ(Text(model), u"abcXYdef");
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{{0, kBlack}, {3, kRed}, {5, kBlack}}));
  EXPECT_EQ(FaceNames(model), (std::vector<std::u16string>{u"Arial", u"Times"}));
  EXPECT_EQ(model.runs.data[1].font, 1);
  EXPECT_EQ(model.runs.data[2].font, 0);
  EXPECT_EQ(Alignments(model), (std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {6, 2}}));

  // The same face again joins the existing entry instead of duplicating it.
  CRichText again = OneRun(u"Z", kBlue);
  again.AppendFontProp(MakeFont(0, u"Times", 2));
  ASSERT_EQ(model.InsertRichText(again, 99), kResultSuccess);
  EXPECT_EQ(Text(model), u"abcXYdefZ");
  EXPECT_EQ(FaceNames(model), (std::vector<std::u16string>{u"Arial", u"Times"}));
  EXPECT_EQ(model.runs.data[model.runs.count - 1].font, 1);

  // A model into itself, at the front: the old first run moves behind the copy.
  ASSERT_EQ(model.InsertRichText(model, 0), kResultSuccess);
  EXPECT_EQ(Text(model), u"abcXYdefZabcXYdefZ");
  EXPECT_EQ(Colours(model), (std::vector<std::pair<int32_t, uint32_t>>{
                                {0, kBlack}, {3, kRed}, {5, kBlack}, {8, kBlue}, {9, kBlack}, {12, kRed},
                                {14, kBlack}, {17, kBlue}}));
}

TEST(RichText, InsertRichTextGivesImpliedDefaultFontsTheirEntries) {
  // Neither model has a font table: runs with font 0 mean each model's default.
  CRichText model = OneRun(u"abcd");
  CRichText piece = OneRun(u"XY", kRed);
  piece.defaultFontName = u"Times";
  ASSERT_EQ(model.InsertRichText(piece, 2), kResultSuccess);
  EXPECT_EQ(FaceNames(model), (std::vector<std::u16string>{u"Arial", u"Times"}));
  EXPECT_EQ(model.runs.data[0].font, 0);
  EXPECT_EQ(model.runs.data[1].font, 1);
  EXPECT_EQ(model.runs.data[2].font, 0);
}

TEST(RichText, ScaleFontSizesClamps) {
  const std::pair<float, float> cases[] = {{2.0f, 32.0f}, {0.0f, 0.01f}, {1000.0f, 2000.0f}, {-1.0f, 0.01f}};
  for (const auto& [factor, size] : cases) {
    CRichText model = OneRun(u"ab");
    EXPECT_EQ(model.ScaleFontSizes(factor), kResultSuccess);
    EXPECT_FLOAT_EQ(model.runs.data[0].size, size) << factor;
  }
  CRichText empty;
  empty.ScaleFontSizes(2.0f);
  EXPECT_EQ(empty.runs.count, 0);
}

TEST(RichText, CopiesAreDeepAndContentCopiesKeepTheDefaults) {
  CRichText source = OneRun(u"abc", kRed);
  source.AppendFontProp(MakeFont(0, u"Times"));
  source.ApplyParaProps(MakePara(0, 2), false);
  source.defaultColour = kBlue;
  source.defaultFontName = u"Courier";

  CRichText copy(source);
  source.fonts.data[0].faceName = u"Changed";
  source.runs.data[0].colour = kBlack;
  EXPECT_EQ(Text(copy), u"abc");
  EXPECT_EQ(FaceNames(copy), (std::vector<std::u16string>{u"Times"}));
  EXPECT_EQ(Colours(copy), (std::vector<std::pair<int32_t, uint32_t>>{{0, kRed}}));
  EXPECT_EQ(Alignments(copy), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
  EXPECT_EQ(copy.defaultColour, kBlue);
  EXPECT_EQ(copy.defaultFontName, u"Courier");

  CRichText* heap = new CRichText(copy);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(FaceNames(*heap), (std::vector<std::u16string>{u"Times"}));
  delete heap;

  CRichText assigned;
  assigned = copy;
  EXPECT_EQ(assigned.defaultFontName, u"Courier");
  EXPECT_EQ(CopyRichText(assigned, assigned), kResultSuccess);
  EXPECT_EQ(Text(assigned), u"abc");

  CRichText content = OneRun(u"old stuff");
  content.SetColour(kBlue, 1, 2);
  ASSERT_EQ(content.CopyContentFrom(copy), kResultSuccess);
  EXPECT_EQ(Text(content), u"abc");
  EXPECT_EQ(Colours(content), (std::vector<std::pair<int32_t, uint32_t>>{{0, kRed}}));
  EXPECT_EQ(content.defaultColour, kBlack);
  EXPECT_EQ(content.defaultFontName, u"Arial");
}

TEST(RichText, ClearKeepsTheDefaults) {
  CRichText model = OneRun(u"abc");
  model.defaultFontName = u"Times";
  model.GetFontProp(0);
  model.GetParagraphRecord(0);
  model.Clear();
  EXPECT_EQ(model.text.GetLength(), 0);
  EXPECT_EQ(model.runs.count + model.paragraphs.count + model.fonts.count, 0);
  EXPECT_EQ(model.GetFontProp(0)->faceName, u"Times");

  CRichTextFont font;
  EXPECT_EQ(font.valueA, -1);
  EXPECT_EQ(font.valueB, -1);
  font.name = u"Georgia";
  EXPECT_EQ(GetPlainText(font), u"Georgia");
}
