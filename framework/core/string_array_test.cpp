/*
 * Checks how the string array stores, moves and drops its strings, and how splitting a text
 * appends pieces to it. Whole arrays are turned into lists of standard strings and compared at
 * once, so a missing, extra or misplaced entry fails the test.
 */
#include "framework/core/string_array.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// Empty slots have a null buffer, so this relies on c_str() giving an empty text for them.
std::vector<std::u16string> Texts(const vCArray<vCString>& array) {
  std::vector<std::u16string> texts;
  for (int32_t i = 0; i < array.count; ++i) texts.emplace_back(array.data[i].c_str());
  return texts;
}

// Strings own their buffers, so the sanitizer's leak check shows any string the
// array forgets to free when it removes, shrinks, frees or is destroyed.
TEST(StringArray, SlotsStartEmptyAndEveryStringIsFreedOnTheWayOut) {
  vCArray<vCString> array;
  ASSERT_EQ(array.SetCount(3), kResultSuccess);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(array.data[i].IsEmpty());
    EXPECT_EQ(array.data[i].GetBuffer(), nullptr);
  }
  vCString text(u"alpha");
  ASSERT_EQ(array.Add(text), kResultSuccess);
  EXPECT_NE(array.data[3].GetBuffer(), text.GetBuffer());  // a copy, not a share
  text.AssignWide(u"changed");
  EXPECT_EQ(array.data[3], u"alpha");

  for (const char16_t* piece : {u"b", u"c", u"d", u"e", u"f", u"g"}) {
    ASSERT_EQ(array.Add(vCString(piece)), kResultSuccess);
  }
  ASSERT_EQ(array.InsertAt(1, vCString(u"first")), kResultSuccess);
  // The array holds 11 strings here, so inserting at 14 first fills slots 11 to 13 with empty
  // strings and brings the count to 15.
  ASSERT_EQ(array.InsertAt(14, vCString(u"far")), kResultSuccess);
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"", u"first", u"", u"", u"alpha", u"b", u"c",
                                                        u"d", u"e", u"f", u"g", u"", u"", u"", u"far"}));
  // Takes out "alpha", "b" and "c", leaving 12; the cut to 6 then drops everything after "e".
  array.RemoveAt(4, 3);
  ASSERT_EQ(array.SetCount(6), kResultSuccess);
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"", u"first", u"", u"", u"d", u"e"}));
  array.Free();
  EXPECT_EQ(array.count, 0);
  // Leaves one string in the array so that the destructor has something to free.
  ASSERT_EQ(array.Add(vCString(u"kept until the destructor")), kResultSuccess);
}

TEST(StringArray, SplitAppendsThePiecesBetweenSeparators) {
  struct Case {
    const char16_t* text;
    const char16_t* set;
    std::vector<std::u16string> pieces;
  };
  // Three separators give four pieces, empty ones included. An empty set matches nothing and
  // leaves the text whole, while an empty text gives no piece at all.
  const Case cases[] = {
      {u"a,,b,", u",", {u"a", u"", u"b", u""}},
      {u",x", u",", {u"", u"x"}},
      {u"plain", u",", {u"plain"}},
      {u"a;b,c", u",;", {u"a", u"b", u"c"}},
      {u"no set", u"", {u"no set"}},
      {u"", u",", {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    vCArray<vCString> array;
    EXPECT_EQ(vCString(c.text).SplitBySet(array, vCString(c.set)), static_cast<int32_t>(c.pieces.size()))
        << "case " << i;
    EXPECT_EQ(Texts(array), c.pieces) << "case " << i;
  }
}

TEST(StringArray, SplitKeepsWhatTheArrayHeldAndAnswersItsCount) {
  vCArray<vCString> array;
  ASSERT_EQ(array.Add(vCString(u"head")), kResultSuccess);
  EXPECT_EQ(vCString(u"x y").SplitByChar(array, u' '), 3);
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"head", u"x", u"y"}));
  // The answer is 0 although the array still holds three strings, so it cannot be taken as the
  // count in this case.
  EXPECT_EQ(vCString(u"").SplitByChar(array, u' '), 0);
  EXPECT_EQ(array.count, 3);
  // Four pieces join the three already held; they land at 3 to 6, with the empty ones at 4 and 6.
  EXPECT_EQ(vCString(u"a,,b,").SplitByChar(array, u','), 7);
  EXPECT_EQ(array.data[4], u"");
  EXPECT_EQ(array.data[6], u"");
}

}  // namespace
