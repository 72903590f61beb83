/*
 * Checks number formatting and parsing while a comma-decimal locale is in force, if one is
 * installed, and the casing of single units, including letters beyond ASCII.
 */
#include "platform/c_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(CLocale, NumbersUseThePointUnderACommaLocale) {
  // Copied into a string because later setlocale calls may overwrite the text the returned pointer
  // names.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      comma = true;
      break;
    }
  }
  char text[32];
  plat::FormatCLocale(text, sizeof(text), "%.2f|%g", 1.25, 0.5);
  EXPECT_STREQ(text, "1.25|0.5");
  char* end = nullptr;
  const char* input = "2.5rest";
  EXPECT_DOUBLE_EQ(plat::ParseDoubleCLocale(input, &end), 2.5);
  // Parsing stops at the 'r', three characters in.
  EXPECT_EQ(end, input + 3);
  // The caller's locale is in force again afterwards.
  if (comma) {
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    EXPECT_STREQ(text, "1,5");
  }
  // Restored before the skip below, since GTEST_SKIP returns from the test and would leave the
  // changed locale to the tests that follow.
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) {
    GTEST_SKIP() << "checked in the C locale only: no comma-decimal locale is installed "
                    "(tools/install-deps.sh generates de_DE.UTF-8 when it can run locale-gen as root)";
  }
}

TEST(CLocale, SimpleCasing) {
  EXPECT_EQ(plat::ToUpperChar(u'a'), u'A');
  EXPECT_EQ(plat::ToLowerChar(u'Z'), u'z');
  EXPECT_EQ(plat::ToUpperChar(u'1'), u'1');
  EXPECT_EQ(plat::ToUpperChar(u'\xD83D'), u'\xD83D');  // a surrogate stays
  EXPECT_EQ(plat::ToUpperChar(u'\u00e9'), u'\u00c9');
  EXPECT_EQ(plat::ToLowerChar(u'\u0416'), u'\u0436');
}

}  // namespace
