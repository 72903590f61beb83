/*
 * Checks how CRichTextFontList lists the installed font families and resolves the face names
 * documents carry, and how CRichText::ResolveFonts applies the answers to a model. Each test sets
 * up the headless font backend, fills a list with Refresh, and then queries the list directly or
 * passes it to a model. The backend's installed fonts are state shared between tests, so the
 * fixture resets them after each one. A list takes its families from the backend at Refresh, so
 * installing has to come first.
 */
#include "framework/text/font_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/text/rich_text.h"
#include "framework/text/rtf_test_support.h"
#include "platform/fonts.h"

namespace {

// Installs the families (regular faces, no files) on the headless backend.
void Install(const std::vector<std::u16string>& families) {
  std::vector<plat::HeadlessFontRecord> records;
  for (const std::u16string& family : families) {
    plat::HeadlessFontRecord record;
    record.family = family;
    record.path = u"C:\\fonts\\" + family + u".ttf";
    records.push_back(record);
  }
  plat::HeadlessFonts::SetInstalled(records);
}

// Keeps the list's own order, so comparing the result with an expected vector checks the sorting
// as well as the contents.
std::vector<std::u16string> Names(const CRichTextFontList& list) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < list.GetCount(); ++i) out.emplace_back(list.GetFont(i)->name.c_str());
  return out;
}

class FontList : public ::testing::Test {
 protected:
  // GoogleTest runs this even when an ASSERT has ended the test early, so no installed families
  // leak into the next test.
  void TearDown() override { plat::HeadlessFonts::Reset(); }
};

// The families most tests resolve against. "LiberationMono" is there so that a
// stripped name ("LiberationSans") sorts past a record that comes after its
// family in the list's own order.
void InstallCommon(CRichTextFontList& list) {
  // In code units a space (32) sorts before 'M' (77) and 'M' before 'S' (83), which gives
  // "Liberation Sans", "LiberationMono", "LiberationSans". A search that stops at the first record
  // greater than the stripped name would therefore have passed the family already.
  Install({u"Arial", u"Arial Black", u"Arial Narrow", u"DejaVu Sans", u"Helvetica", u"Liberation Sans",
           u"LiberationMono", u"Lohit Devanagari", u"Times New Roman"});
  list.Refresh();
}

}  // namespace

TEST_F(FontList, RefreshListsVisibleFamiliesOnceInUnitOrder) {
  Install({u"Times New Roman", u"arial", u"@MS Gothic", u".LastResort", u"#Hidden", u"_Private", u"Arial",
           u"DejaVu Sans", u"Zapfino", u"\u00c9lan"});
  CRichTextFontList list;
  EXPECT_EQ(list.GetCount(), 0);
  list.Refresh();
  const std::vector<std::u16string> expected = {u"Arial", u"DejaVu Sans", u"Times New Roman", u"Zapfino", u"arial",
                                                u"\u00c9lan"};
  EXPECT_EQ(Names(list), expected);
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    EXPECT_EQ(list.GetFont(i)->valueA, -1);
    EXPECT_EQ(list.GetFont(i)->valueB, -1);
  }
  // ResolveFonts relies on null for a bad index: it hands FindFont's -1 straight to GetFont.
  EXPECT_EQ(list.GetFont(-1), nullptr);
  EXPECT_EQ(list.GetFont(list.GetCount()), nullptr);

  // A second Refresh must replace the records, not add to them.
  list.Refresh();
  EXPECT_EQ(Names(list), expected);

  plat::HeadlessFonts::Reset();
  list.Refresh();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(FontList, FamilyInSeveralStylesIsOneRecord) {
  std::vector<plat::HeadlessFontRecord> records(3);
  records[0].family = u"Arial";
  records[1].family = u"Arial";
  records[1].style = plat::kFontStyleBold;
  records[2].family = u"Arial";
  records[2].style = plat::kFontStyleBold | plat::kFontStyleItalic;
  plat::HeadlessFonts::SetInstalled(records);
  CRichTextFontList list;
  list.Refresh();
  EXPECT_EQ(Names(list), std::vector<std::u16string>{u"Arial"});
}

TEST_F(FontList, FindFontResolvesDocumentNames) {
  CRichTextFontList list;
  InstallCommon(list);
  struct Case {
    const char16_t* name;
    const char16_t* family;  // null: not found
    // The flags are expected even when no family is found: "Courier New Bold" gives index -1 and
    // still bold 1.
    int32_t bold;
    int32_t italic;
  };
  const Case cases[] = {
      {u"Arial", u"Arial", 0, 0},
      {u"Arial Black", u"Arial Black", 0, 0},  // a family's own name is no style word
      {u"ArialBlack", u"Arial Black", 0, 0},
      {u"Arial Bold Italic", u"Arial", 1, 1},
      {u"Arial-BoldMT", u"Arial", 1, 0},
      {u"Arial-ItalicsMT", u"Arial", 0, 1},
      {u"ArialMT", u"Arial", 0, 0},
      {u"HelveticaLT", u"Helvetica", 0, 0},
      {u"Arial PS", u"Arial", 0, 0},
      {u"ArialMTPS", nullptr, 0, 0},  // PS is dropped from the name as it stands, MT last
      {u"Helvetica-Heavy", u"Helvetica", 1, 0},
      {u"Arial Narrow Italic", u"Arial Narrow", 0, 1},
      {u"ArialMTNarrow", u"Arial Narrow", 0, 0},
      {u"ArialLTNarrow", u"Arial Narrow", 0, 0},
      {u"Times\tNew\r\nRoman", u"Times New Roman", 0, 0},
      {u"LiberationSans", u"Liberation Sans", 0, 0},
      {u"LiberationSans-Bold", u"Liberation Sans", 1, 0},
      {u"arial", nullptr, 0, 0},  // case-sensitive
      {u"Courier New Bold", nullptr, 1, 0},
      {u"", nullptr, 0, 0},
      {u" - ", nullptr, 0, 0},
      {u"Bold", nullptr, 1, 0},
  };
  for (const Case& c : cases) {
    const std::u16string wide_name(c.name);
    SCOPED_TRACE(std::string(wide_name.begin(), wide_name.end()));  // the names are ASCII
    // 7 is neither valid answer, so a flag that FindFont leaves unwritten fails the comparison,
    // also in the rows that expect 0.
    int32_t bold = 7;
    int32_t italic = 7;
    const int32_t index = list.FindFont(vCString(c.name), bold, italic);
    const CRichTextFont* found = list.GetFont(index);
    if (c.family == nullptr) {
      EXPECT_EQ(index, -1);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(std::u16string(found->name.c_str()), c.family);
    }
    EXPECT_EQ(bold, c.bold);
    EXPECT_EQ(italic, c.italic);
  }
}

TEST_F(FontList, EmptyListFindsNothing) {
  CRichTextFontList list;
  int32_t bold = 0;
  int32_t italic = 0;
  EXPECT_EQ(list.FindFont(vCString(u"Arial"), bold, italic), -1);
  EXPECT_EQ(list.FindFont(vCString(u"Arial Italic"), bold, italic), -1);
  // The style word is reported although there was no family to match.
  EXPECT_EQ(italic, 1);
}

TEST_F(FontList, ResolveFontsMapsEntriesAndStylesTheirRuns) {
  CRichTextFontList list;
  InstallCommon(list);
  CRichText model;
  model.AppendText(u"abcdefgh");
  const char16_t* faces[] = {u"Arial-BoldMT", u"Calibri", u"Times New Roman Italic", u"Helvetica"};
  for (int32_t i = 0; i < 4; ++i) {
    CRichText::CFontProp entry;
    entry.id = i;
    entry.faceName = faces[i];
    model.AppendFontProp(entry);
  }
  const int32_t run_fonts[] = {0, 1, 2, 3, 0};
  for (int32_t i = 0; i < 5; ++i) {
    CRichText::CCharProp run;
    // The starts are 0, 2, 4, 6 and 7; the last is pulled back by one because 8 would lie past the
    // eight code units.
    run.start = i * 2 - (i == 4 ? 1 : 0);
    run.font = run_fonts[i];
    run.underline = i == 4 ? 1 : 0;
    model.ApplyCharProps(run, false);
  }
  model.ResolveFonts(&list);

  std::vector<std::u16string> names;
  for (int32_t i = 0; i < model.fonts.count; ++i) names.emplace_back(model.fonts.data[i].faceName.c_str());
  // "Calibri" is not installed and takes the default name, Arial. The two Arial entries stay
  // separate, since ResolveFonts renames entries without joining them.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Arial", u"Arial", u"Times New Roman", u"Helvetica"}));
  ASSERT_EQ(model.runs.count, 5);
  // Entry 0 carried "Bold" and is used by runs 0 and 4, so both turn bold; entry 2 carried
  // "Italic" and affects run 2 alone.
  const int32_t bold[] = {1, 0, 0, 0, 1};
  const int32_t italic[] = {0, 0, 1, 0, 0};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(model.runs.data[i].bold, bold[i]);
    EXPECT_EQ(model.runs.data[i].italic, italic[i]);
    EXPECT_EQ(model.runs.data[i].font, run_fonts[i]);
  }
}

TEST_F(FontList, ResolveFontsUsesTheDefaultNameAndMergesRunsThatComeToLookAlike) {
  CRichTextFontList list;
  InstallCommon(list);
  CRichText model;
  // Differs from the built-in default, Arial, so that the fallback name cannot be mistaken for a
  // resolved family.
  model.defaultFontName = u"";
  model.AppendText(u"plain bold");
  CRichText::CFontProp entry;
  entry.faceName = u"Arial Bold";
  model.AppendFontProp(entry);
  entry.id = 1;
  entry.faceName = u"Wingdings";
  model.AppendFontProp(entry);
  CRichText::CCharProp run;
  model.ApplyCharProps(run, false);
  run.start = 6;
  run.bold = 1;
  model.ApplyCharProps(run, false);
  run.start = 8;
  run.font = 1;
  model.ApplyCharProps(run, false);

  model.ResolveFonts(&list);
  EXPECT_EQ(std::u16string(model.fonts.data[0].faceName.c_str()), u"Arial");
  EXPECT_TRUE(model.fonts.data[1].faceName.IsEmpty());
  // "Arial Bold" turns the run at 0 bold, which makes it look like the run at 6; the two merge and
  // the earlier start survives. The run at 8 is bold too but uses font 1, so it stays.
  ASSERT_EQ(model.runs.count, 2);
  EXPECT_EQ(model.runs.data[0].start, 0);
  EXPECT_EQ(model.runs.data[0].bold, 1);
  EXPECT_EQ(model.runs.data[1].start, 8);
}

TEST_F(FontList, ResolveFontsLeavesModelAloneWithoutListRunsOrFonts) {
  CRichTextFontList list;
  InstallCommon(list);
  CRichText model;
  model.AppendText(u"x");
  CRichText::CFontProp entry;
  entry.faceName = u"Calibri";
  model.AppendFontProp(entry);
  model.ResolveFonts(&list);  // no runs
  EXPECT_EQ(std::u16string(model.fonts.data[0].faceName.c_str()), u"Calibri");
  // With a run present, the null list is the one remaining reason for the next call to change
  // nothing.
  model.ApplyCharProps(CRichText::CCharProp(), false);
  model.ResolveFonts(nullptr);
  EXPECT_EQ(std::u16string(model.fonts.data[0].faceName.c_str()), u"Calibri");

  CRichText no_fonts;
  no_fonts.AppendText(u"x");
  no_fonts.ApplyCharProps(CRichText::CCharProp(), false);
  no_fonts.ResolveFonts(&list);
  // Unlike GetFontProp, ResolveFonts does not add the default entry to an empty font table.
  EXPECT_EQ(no_fonts.fonts.count, 0);
}

TEST_F(FontList, TextLoadedFromRtfResolvesItsFontTable) {
  CRichTextFontList list;
  InstallCommon(list);
  CRichText model;
  ASSERT_EQ(rtf_test::ReadBytes("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial-BoldItalicMT;}{\\f1\\froman "
                                "TimesNewRoman;}}\\f0 Hi \\f1 there}",
                                model),
            kResultSuccess);
  model.ResolveFonts(&list);
  ASSERT_EQ(model.fonts.count, 2);
  EXPECT_EQ(std::u16string(model.fonts.data[0].faceName.c_str()), u"Arial");
  EXPECT_EQ(std::u16string(model.fonts.data[1].faceName.c_str()), u"Times New Roman");
  ASSERT_EQ(model.runs.count, 2);
  // The RTF has no bold or italic control words, so both flags come from the face name
  // "Arial-BoldItalicMT".
  EXPECT_EQ(model.runs.data[0].bold, 1);
  EXPECT_EQ(model.runs.data[0].italic, 1);
  EXPECT_EQ(model.runs.data[1].bold, 0);
  EXPECT_EQ(model.runs.data[1].italic, 0);
}
