/*
 * Checks the wording of file messages: the folders are cut off at backslashes and colons, an empty
 * description leaves no leading space, and the English text steps in when there is no string
 * table.
 */
#include "framework/core/file_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/string_table.h"

namespace {

TEST(FileMessages, SayWhatHappenedAndNameTheFileWithoutItsFolders) {
  struct Case {
    const char16_t* what;
    const char16_t* path;
    const char16_t* text;
  };
  for (const Case& c : {Case{u"Could not open:", u"C:\\Paintings\\Sea 2.ptg", u"Could not open: \"Sea 2.ptg\""},
                        Case{u"Damaged:", u"Resources:Scripts:demo.tsc", u"Damaged: \"demo.tsc\""},
                        Case{u"Damaged:", u"sea", u"Damaged: \"sea\""},
                        Case{u"", u"C:\\Paintings\\sea.ptg", u"\"sea.ptg\""}}) {
    EXPECT_EQ(std::u16string(FileMessageText(vCString(c.what), vCString(c.path)).c_str()), std::u16string(c.text));
  }
}

TEST(FileMessages, TakeWhatHappenedFromTheStringTableOrInEnglish) {
  vCStringTable* before = GetGlobalStringTable();
  // The table is global, so it is removed only for this check and put back afterwards for the
  // tests that follow.
  SetGlobalStringTable(nullptr);
  EXPECT_EQ(std::u16string(FileMessageText(0xB2D0FFFEu, u"Lost:", vCString(u"C:\\a.ptg")).c_str()), u"Lost: \"a.ptg\"");
  SetGlobalStringTable(before);
}

}  // namespace
