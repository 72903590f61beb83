/*
 * Checks the conversions between Windows-1252, UTF-16 and UTF-8: round trips, the count and size
 * contract, and what replaces text that cannot be converted. The helpers at the top call a
 * conversion twice, once with no output to learn the size and once to fill a string of that size,
 * and expect both answers to agree.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string AnsiToWideString(const std::string& bytes) {
  int32_t needed = plat::AnsiToWide(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(needed), u'\0');
  EXPECT_EQ(plat::AnsiToWide(bytes.data(), static_cast<int32_t>(bytes.size()), out.data(), needed), needed);
  return out;
}

std::string WideToAnsiString(const std::u16string& text) {
  int32_t needed = plat::WideToAnsi(text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
  std::string out(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(plat::WideToAnsi(text.data(), static_cast<int32_t>(text.size()), out.data(), needed), needed);
  return out;
}

std::string WideToUtf8String(const std::u16string& text) {
  int32_t needed = plat::WideToUtf8(text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
  std::string out(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(plat::WideToUtf8(text.data(), static_cast<int32_t>(text.size()), out.data(), needed), needed);
  return out;
}

std::u16string Utf8ToWideString(const std::string& bytes) {
  // The count is explicit, so no terminator is converted and none has to be removed.
  return plat::Utf8ToWideString(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(CodePage, AnsiBothWays) {
  // Every byte maps to a character and back to itself.
  std::string all;
  // Starting at 1 puts byte b at index b - 1, which is why the lookups below subtract one.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::u16string wide = AnsiToWideString(all);
  ASSERT_EQ(wide.size(), 255u);
  EXPECT_EQ(wide[0x80 - 1], u'\u20ac');
  EXPECT_EQ(wide[0x9F - 1], u'\u0178');
  EXPECT_EQ(wide[0x81 - 1], u'\u0081');
  EXPECT_EQ(wide[0xE9 - 1], u'\u00e9');
  // The whole string must come back, so the bytes the code page leaves undefined, such as 0x81,
  // have to survive both directions too.
  EXPECT_EQ(WideToAnsiString(wide), all);

  // Characters the code page lacks: one '?' each, a surrogate pair counting as one.
  EXPECT_EQ(WideToAnsiString(u"a\u4e2d\U0001F600\xD800z\xDC00"), "a???z?");
}

TEST(CodePage, CountsTerminatorAndFailures) {
  char16_t wide[8];
  EXPECT_EQ(plat::AnsiToWide("ab", -1, nullptr, 0), 3);  // through the terminator
  EXPECT_EQ(plat::AnsiToWide("ab", -1, wide, 8), 3);
  EXPECT_EQ(wide[2], 0);
  // With a positive count the conversion stops after two units and writes no terminator.
  EXPECT_EQ(plat::AnsiToWide("abc", 2, wide, 8), 2);
  EXPECT_EQ(plat::AnsiToWide("abc", 3, wide, 2), 0);  // too small
  EXPECT_EQ(plat::AnsiToWide("abc", 0, wide, 8), 0);
  EXPECT_EQ(plat::AnsiToWide(nullptr, -1, wide, 8), 0);
  EXPECT_EQ(plat::AnsiToWide("abc", -2, wide, 8), 0);

  char narrow[4];
  // Three letters and the terminator fill the four bytes exactly; with room for three, the same
  // call below fails rather than cutting the text short.
  EXPECT_EQ(plat::WideToAnsi(u"xyz", -1, narrow, 4), 4);
  EXPECT_STREQ(narrow, "xyz");
  EXPECT_EQ(plat::WideToAnsi(u"xyz", -1, narrow, 3), 0);
  EXPECT_EQ(plat::WideToUtf8(u"\u00e9", -1, narrow, 2), 0);  // needs three bytes
  EXPECT_EQ(plat::Utf8ToWide("\xc3\xa9", -1, wide, 8), 2);
  EXPECT_EQ(wide[0], u'\u00e9');
}

TEST(CodePage, Utf8RoundTrip) {
  const std::u16string text = u"a\u00e9\u20ac\U0001F600/\u4e2d";
  const std::string utf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80/\xe4\xb8\xad";
  EXPECT_EQ(WideToUtf8String(text), utf8);
  EXPECT_EQ(Utf8ToWideString(utf8), text);
  // Up to the terminator, which is left out; nothing to convert is empty.
  EXPECT_EQ(plat::Utf8ToWideString(utf8.c_str(), -1), text);
  // Here only the terminator is converted, so one unit is needed and then dropped, leaving an
  // empty string. The null source below fails at the measuring call instead.
  EXPECT_EQ(plat::Utf8ToWideString("", -1), u"");
  EXPECT_EQ(plat::Utf8ToWideString(nullptr, 3), u"");
  EXPECT_EQ(WideToUtf8String(u"x\xD800y"), "x\xef\xbf\xbdy");  // lone surrogate
}

// One replacement stands for each ill-formed part, not for each byte: a cut-off sequence whose
// bytes were valid so far counts once, while a trail byte refused right after its lead is judged
// again on its own.
TEST(CodePage, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string want;
  };
  for (const Case& c : {
           // The literal is split because a hex escape takes every hex digit that follows, and 'a'
           // is one; the same holds for the 'b' further down.
           Case{"\x80" "a", u"\uFFFDa"},               // stray continuation byte
           Case{"\xc0\xaf", u"\uFFFD\uFFFD"},          // over-long form of '/'
           Case{"\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},  // over-long three-byte form
           Case{"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
           Case{"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
           Case{"\xe2\x82" "b", u"\uFFFDb"},           // truncated sequence: one part
           Case{"\xf0\x9f\x98", u"\uFFFD"},            // truncated at the end
           Case{"\xff", u"\uFFFD"},
       }) {
    // The byte count is added to a failure message to help tell which case it came from.
    EXPECT_EQ(Utf8ToWideString(c.bytes), c.want) << c.bytes.size() << " bytes";
  }
}

}  // namespace
