/*
 * Checks the charset table, the lead-byte ranges and the decoder against fixed expected values.
 * Decode makes the two calls a user of ToWide makes, one to measure and one to fill. Each decoding
 * test keeps a single decoder for all its calls, so changing pages and going on after a failure
 * are tested along the way.
 */
#include "platform/code_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null output of size 0 makes ToWide count. The second call must then give the same number, and
// a refused conversion comes back as an empty string.
std::u16string Decode(plat::CodePageDecoder& decoder, int32_t code_page, const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto count = static_cast<int32_t>(bytes.size());
  const int32_t needed = decoder.ToWide(code_page, data, count, nullptr, 0);
  std::u16string out(static_cast<size_t>(needed), u'\0');
  if (needed > 0) {
    EXPECT_EQ(decoder.ToWide(code_page, data, count, out.data(), needed), needed);
  }
  return out;
}

TEST(CodePages, CharsetsNameTheirCodePages) {
  // Charsets 1 and 3 are not in the table and stand for the fallback to 0.
  const struct {
    int32_t charset, code_page;
  } cases[] = {{0, 1252}, {1, 0}, {2, 42}, {128, 932}, {129, 949}, {134, 936},
               {136, 950}, {161, 1253}, {204, 1251}, {222, 874}, {238, 1250}, {3, 0}};
  for (const auto& c : cases) EXPECT_EQ(plat::CodePageOfCharset(c.charset), c.code_page) << c.charset;
}

TEST(CodePages, LeadBytesOfDoubleBytePages) {
  EXPECT_TRUE(plat::IsLeadByte(932, 0x81));
  EXPECT_TRUE(plat::IsLeadByte(932, 0x9F));
  EXPECT_FALSE(plat::IsLeadByte(932, 0xA0));  // a one-byte katakana
  EXPECT_TRUE(plat::IsLeadByte(932, 0xE0));
  EXPECT_FALSE(plat::IsLeadByte(932, 0xFD));
  EXPECT_TRUE(plat::IsLeadByte(936, 0xFE));
  EXPECT_FALSE(plat::IsLeadByte(950, 0x80));
  EXPECT_TRUE(plat::IsLeadByte(949, 0x81));
  // 0xD5 lies in the gap between the ranges that end at 0xD3 and start at 0xD8.
  EXPECT_FALSE(plat::IsLeadByte(1361, 0xD5));
  EXPECT_FALSE(plat::IsLeadByte(1252, 0x81));
  EXPECT_FALSE(plat::IsLeadByte(1251, 0xC6));
  EXPECT_FALSE(plat::IsLeadByte(932, 0x41));
  EXPECT_TRUE(plat::IsLeadByte(51949, 0xB0));
  // The same byte leads in page 949 but not here, where the range starts at 0xA1.
  EXPECT_FALSE(plat::IsLeadByte(51949, 0x81));
  EXPECT_TRUE(plat::IsLeadByte(20932, 0x8F));
  EXPECT_FALSE(plat::IsLeadByte(51932, 0x90));
  EXPECT_TRUE(plat::IsLeadByte(54936, 0x94));
}

TEST(CodePages, DecodesThroughTheSystemAndItself) {
  plat::CodePageDecoder decoder;
  // The literal before "B" is split because B is a hex digit and would otherwise be read as part
  // of the \xa0 escape. Neighbouring rows with the same page reuse the open converter, and a
  // change of page makes Select open another.
  const struct {
    int32_t code_page;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {932, "\x82\xa0", u"\u3042"},                 // hiragana a
      {932, "A\x82\xa0" "B", u"A\u3042B"},
      {936, "\xd6\xd0", u"\u4e2d"},
      {950, "\xa4\xa4", u"\u4e2d"},
      {949, "\xc7\xd1", u"\ud55c"},
      {1251, "\xc6", u"\u0416"},
      {1253, "\xe1", u"\u03b1"},
      {1252, "\x80\x81\xe9", u"\u20ac\u0081\u00e9"},  // the program's own table
      {0, "\x80", u"\u20ac"},
      {65001, "\xe2\x82\xac", u"\u20ac"},
      {42, "\x1f\x20\xb7", u"\u001f\uf020\uf0b7"},
      {932, "\x82", u"\ufffd"},                     // a lead byte cut short
      {932, "\x82\x20", u"\ufffd "},                // a lead byte before a byte that cannot trail it
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(decoder, c.code_page, c.bytes), c.text) << c.code_page;
}

TEST(CodePages, RefusesWhatItCannotConvert) {
  plat::CodePageDecoder decoder;
  EXPECT_FALSE(plat::IsKnownCodePage(12345));
  EXPECT_TRUE(plat::IsKnownCodePage(932));
  EXPECT_TRUE(plat::IsKnownCodePage(1252));
  const uint8_t byte = 0x41;
  char16_t out[4];
  EXPECT_EQ(decoder.ToWide(12345, &byte, 1, out, 4), 0);
  EXPECT_EQ(decoder.ToWide(932, &byte, 0, out, 4), 0);
  EXPECT_EQ(decoder.ToWide(932, nullptr, 1, out, 4), 0);
  // Too small an output is a failure, and the decoder still works afterwards.
  const uint8_t two[] = {0x41, 0x42};
  // The second unit overflows the one-unit output, so the answer is 0 and not the 1 already
  // written.
  EXPECT_EQ(decoder.ToWide(1251, two, 2, out, 1), 0);
  EXPECT_EQ(decoder.ToWide(1251, two, 2, out, 4), 2);
  EXPECT_EQ(out[1], u'B');
}

}  // namespace
