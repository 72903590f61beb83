/*
 * Checks how locale names become language ids, which environment variable supplies the name, that
 * the user name matches the password database, and how command-line bytes become UTF-16 arguments.
 * The language test changes the environment of the whole test process, so its steps depend on
 * their order.
 */
#include "platform/user_info.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/command_line.h"

namespace {

TEST(UserInfo, LanguageIdsOfLocaleNames) {
  // An id is the primary language with the sublanguage shifted up ten bits: es_MX takes 2, so 0x0A
  // | 0x0800 is 0x080A. Swedish has no row in the language table and gives 0.
  const struct {
    const char* locale;
    uint16_t id;
  } kCases[] = {
      {"en_GB.UTF-8", 0x0409}, {"fr_FR.UTF-8", 0x040C}, {"de_DE.UTF-8@euro", 0x0407}, {"it_IT", 0x0410},
      {"es_ES.UTF-8", 0x040A}, {"es_MX.UTF-8", 0x080A}, {"nl_NL", 0x0413},           {"ru_RU.UTF-8", 0x0419},
      {"zh_TW.UTF-8", 0x0404}, {"zh_CN.UTF-8", 0x0804}, {"zh_HK", 0x0C04},           {"zh", 0x0804},
      {"ja_JP.UTF-8", 0x0411}, {"el_GR", 0x0408},       {"tr_TR", 0x041F},           {"pt_BR.UTF-8", 0x0416},
      {"pt_PT.UTF-8", 0x0816}, {"pt", 0x0816},          {"ko_KR.UTF-8", 0x0412},     {"C", 0x0409},
      {"POSIX", 0x0409},       {"C.UTF-8", 0x0409},     {"", 0x0409},                {"sv_SE.UTF-8", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(plat::LanguageIdFromLocaleName(c.locale), c.id) << c.locale;
}

TEST(UserInfo, LanguageComesFromTheMessagesVariablesInTheirOrder) {
  // Set but empty counts as unset, so the German LC_MESSAGES decides until LC_ALL gets a value.
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(plat::UserDefaultLanguageId(), 0x0407);
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(plat::UserDefaultLanguageId(), 0x0411);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(plat::UserDefaultLanguageId(), 0x040C);
  unsetenv("LANG");
  EXPECT_EQ(plat::UserDefaultLanguageId(), 0x0409);
}

TEST(UserInfo, UserNameIsTheLoginName) {
  const passwd* entry = getpwuid(geteuid());
  if (entry == nullptr) GTEST_SKIP() << "no password entry for this user";
  std::u16string expected;
  for (const char* c = entry->pw_name; *c != 0; ++c) expected.push_back(static_cast<char16_t>(*c));
  EXPECT_EQ(plat::UserName(), expected);
}

TEST(CommandLine, ArgumentsBecomeUtf16InTheProgramsPathForm) {
  // The bytes c3 a9 are one UTF-8 character and end as one unit; the empty last argument still
  // counts.
  const char* argv[] = {"/opt/tintora/tintora", "-rm", "my pic/\xc3\xa9.ptg", ""};
  plat::SetCommandLineArguments(4, argv);
  const auto& arguments = plat::CommandLineArguments();
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_EQ(arguments[0], u"\\opt\\tintora\\tintora");
  EXPECT_EQ(arguments[1], u"-rm");
  EXPECT_EQ(arguments[2], u"my pic\\\u00e9.ptg");
  EXPECT_EQ(arguments[3], u"");
}

// "a\b.ptg" in the program's form is the path of b.ptg in folder a: a file
// of that name given on the command line would open (and save over) another.
TEST(CommandLine, NamesThePathFormCantHoldAreLeftOut) {
  // The program name stays, its bad byte replaced by U+FFFD; later arguments with a backslash or
  // invalid UTF-8 are dropped.
  const char* argv[] = {"/opt/t\xffntora", "a\\b.ptg", "kept.ptg", "\xff.ptg", "c/d\\"};
  plat::SetCommandLineArguments(5, argv);
  const auto& arguments = plat::CommandLineArguments();
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[0], u"\\opt\\t\ufffdntora");
  EXPECT_EQ(arguments[1], u"kept.ptg");
}

}  // namespace
