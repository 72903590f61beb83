/*
 * Checks font look-up and family listing through the plat functions on both backends. The headless
 * tests run on a short list of records set before each test, so exact paths can be expected. The
 * fontconfig tests switch the backend for their duration and compare only what does not depend on
 * where fonts are installed.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/backend.h"
#include "platform/files.h"

namespace {

using plat::HeadlessFontRecord;
using plat::InstalledFontFile;

// Selects no backend itself: it relies on the headless one being current, which the other fixture
// restores when it ends.
class HeadlessFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The gaps in this list drive the fallbacks: Carlito has no bold, and Liberation Sans no
    // italic.
    plat::HeadlessFonts::SetInstalled({
        {u"Liberation Sans", plat::kFontStyleRegular, u"\\fonts\\sans.ttf", 0},
        {u"Liberation Sans", plat::kFontStyleBold, u"\\fonts\\sans-bold.ttf", 0},
        {u"Carlito", plat::kFontStyleRegular, u"\\fonts\\carlito.ttf", 0},
        {u"Collection", plat::kFontStyleItalic, u"\\fonts\\set.ttc", 3},
    });
  }
  void TearDown() override { plat::HeadlessFonts::Reset(); }
};

TEST_F(HeadlessFontsTest, MatchesFamilyAndStyleThenFallsBack) {
  // Styles match exactly: bold with italic is 1 | 2 = 3, which no record has, so the regular
  // fallback face answers, not the bold one.
  struct Case {
    const char16_t* family;
    int32_t style;
    const char16_t* path;
    int32_t face_index;
  } cases[] = {
      {u"carlito", plat::kFontStyleRegular, u"\\fonts\\carlito.ttf", 0},
      {u"Carlito", plat::kFontStyleBold, u"\\fonts\\carlito.ttf", 0},  // the family's regular face
      {u"Collection", plat::kFontStyleItalic, u"\\fonts\\set.ttc", 3},
      {u"Unknown", plat::kFontStyleBold, u"\\fonts\\sans-bold.ttf", 0},
      {u"Unknown", plat::kFontStyleBold | plat::kFontStyleItalic, u"\\fonts\\sans.ttf", 0},
      {u"", plat::kFontStyleRegular, u"\\fonts\\sans.ttf", 0},
  };
  for (const Case& c : cases) {
    InstalledFontFile found;
    ASSERT_TRUE(plat::FindInstalledFont(c.family, c.style, found)) << std::u16string(c.family).size();
    EXPECT_EQ(found.path, c.path);
    EXPECT_EQ(found.face_index, c.face_index);
  }
}

TEST_F(HeadlessFontsTest, NothingServesWithoutTheFallbackFamily) {
  // Replaces the whole list from SetUp, so the fallback family is gone too.
  plat::HeadlessFonts::SetInstalled({{u"Carlito", plat::kFontStyleRegular, u"\\c.ttf", 0}});
  InstalledFontFile found;
  // A preset path shows that a failed look-up leaves the result untouched.
  found.path = u"kept";
  EXPECT_FALSE(plat::FindInstalledFont(u"Arial", plat::kFontStyleRegular, found));
  EXPECT_EQ(found.path, u"kept");
  plat::HeadlessFonts::Reset();
  EXPECT_FALSE(plat::FindInstalledFont(u"Carlito", plat::kFontStyleRegular, found));
  EXPECT_TRUE(plat::ListInstalledFontFamilies().empty());
}

TEST_F(HeadlessFontsTest, ListsEachFamilyOnceInOrder) {
  // Four records give three names, since Liberation Sans is there in two styles.
  EXPECT_EQ(plat::ListInstalledFontFamilies(),
            (std::vector<std::u16string>{u"Carlito", u"Collection", u"Liberation Sans"}));
}

// The real backend, on this machine's fontconfig: the build installs
// fonts-liberation2 and fonts-crosextra-carlito.
class FontconfigFontsTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SelectBackend(plat::Backend::kX11); }
  void TearDown() override { plat::SelectBackend(plat::Backend::kHeadless); }

  // For "\fonts\sans.ttf" the last separator is at 6, so the name starts at 7; without a separator
  // npos + 1 wraps to 0 and the whole text is kept.
  static std::u16string FileName(const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); }
};

TEST_F(FontconfigFontsTest, ResolvesFamiliesAliasesAndUnknownNames) {
  struct Case {
    const char16_t* family;
    int32_t style;
    const char16_t* file;
  } cases[] = {
      {u"Liberation Sans", plat::kFontStyleRegular, u"LiberationSans-Regular.ttf"},
      {u"Arial", plat::kFontStyleBold, u"LiberationSans-Bold.ttf"},
      {u"Arial", plat::kFontStyleBold | plat::kFontStyleItalic, u"LiberationSans-BoldItalic.ttf"},
      {u"Calibri", plat::kFontStyleRegular, u"Carlito-Regular.ttf"},
      {u"No Such Family Anywhere", plat::kFontStyleItalic, u"LiberationSans-Italic.ttf"},
      {u"", plat::kFontStyleRegular, u"LiberationSans-Regular.ttf"},
  };
  for (const Case& c : cases) {
    InstalledFontFile found;
    ASSERT_TRUE(plat::FindInstalledFont(c.family, c.style, found));
    EXPECT_EQ(FileName(found.path), c.file);
    // Shows that the path, converted to the program's form, still leads to a real file.
    EXPECT_TRUE(plat::PathExists(found.path.c_str()));
  }
}

TEST_F(FontconfigFontsTest, ListsScalableFamilies) {
  const std::vector<std::u16string> families = plat::ListInstalledFontFamilies();
  ASSERT_FALSE(families.empty());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  // In a sorted list equal names are neighbours, so this finds any duplicate.
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), u"Liberation Sans"), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), u"Carlito"), families.end());
}

}  // namespace
