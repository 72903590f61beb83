/*
 * Exercises the UTF-16 string class and the wide formatter with GoogleTest, mostly by running
 * small tables of inputs beside the exact text, length, capacity or result code expected. Two
 * helpers carry most of the checking: one turns a string into a standard one by its stored length,
 * the other tests the buffer invariant after an edit. A guard object switches the process to a
 * comma-decimal locale for two number tests and restores the old one on leaving. The tests build
 * their own strings and may run in any order; what they share is process-wide, namely the locale
 * and the buffer behind ToNarrow.
 */
#include "framework/core/wide_string.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <utility>

#include "framework/core/memory_hooks.h"

namespace {

// Takes the stored length rather than stopping at the terminator, so a length that disagrees with
// the characters shows up in a comparison. A string without buffer works too, because c_str() then
// points at an empty text.
std::u16string Text(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// The invariant every string keeps: a buffer is terminated at the length and fits it.
void ExpectSound(const vCString& s) {
  // Without a buffer there is nothing to measure, so both counters must be 0 and the terminator
  // check below must not run: it would read through null.
  if (s.GetBuffer() == nullptr) {
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    return;
  }
  EXPECT_LE(s.GetLength() + 1, s.GetCapacity());
  EXPECT_EQ(s.GetBuffer()[s.GetLength()], 0);
}

// Switches to a locale whose decimal mark is a comma, when the machine has one.
class CommaLocale {
 public:
  CommaLocale() {
    // With a null name setlocale only reports the current locale. The text it points to may be
    // overwritten by a later call, so it is copied before the loop tries other names.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    saved_ = previous != nullptr ? previous : "C";
    // A name the machine lacks makes setlocale return null and leaves the locale as it was, so the
    // loop can go on to the next. If none is accepted, active_ stays false and the test runs under
    // the old locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        active_ = true;
        return;
      }
    }
  }
  // The locale belongs to the whole process; without this the comma would leak into tests that run
  // later.
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

TEST(WideString, EmptyFormsAndCapacityRule) {
  vCString none(u"");
  EXPECT_EQ(none.GetBuffer(), nullptr);
  EXPECT_TRUE(none.IsEmpty());
  vCString null_text(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(null_text.GetBuffer(), nullptr);

  vCString kept(u"abc");
  const char16_t* buffer = kept.GetBuffer();
  kept.AssignWide(u"");
  EXPECT_EQ(kept.GetBuffer(), buffer);
  EXPECT_EQ(kept.GetLength(), 0);
  EXPECT_TRUE(kept.IsEmpty());
  EXPECT_TRUE(kept == none);
  // Viewed as bytes, the 16-bit terminator begins with a 0 byte, so a narrow comparison is enough
  // to show that the text is empty.
  EXPECT_STREQ(reinterpret_cast<const char*>(none.c_str()), "");

  struct Case {
    int length;
    int capacity;
  };
  // The lengths sit on both sides of each step. 14 + 17 = 31 clears to 16 and 15 + 17 = 32 stays
  // 32; 30 + 17 = 47 clears to 32 and 31 + 17 = 48 stays 48. Length 0 gets no buffer at all.
  for (Case c : {Case{0, 0}, Case{14, 16}, Case{15, 32}, Case{30, 32}, Case{31, 48}}) {
    std::u16string text(static_cast<size_t>(c.length), u'q');
    vCString s(text.c_str());
    EXPECT_EQ(s.GetCapacity(), c.capacity) << c.length;
    vCString copy(s);
    EXPECT_EQ(copy.GetCapacity(), c.capacity) << c.length;
    EXPECT_EQ(Text(copy), text);
    ExpectSound(copy);
  }

  // Growth keeps steps of 16 and a buffer never shrinks.
  vCString grown(u"0123456789abcd");  // 14 characters, capacity 16
  // A new string of 15 characters would get 32, but growth is decided by need alone: 15 + 1 fits
  // the 16 already there, so the buffer stays.
  grown.Append(u"e");  // 15 characters still fit 16 with the terminator
  EXPECT_EQ(grown.GetCapacity(), 16);
  // The 16th character needs room for 17, so the rule applies: 16 + 17 = 33 clears to 32.
  grown.Append(u"f");
  EXPECT_EQ(grown.GetCapacity(), 32);
  grown.AssignWide(u"x");
  EXPECT_EQ(grown.GetCapacity(), 32);
  EXPECT_EQ(Text(grown), u"x");
}

TEST(WideString, CopyMoveAndSelfUse) {
  vCString a(u"hello");
  vCString b(a);
  EXPECT_NE(a.GetBuffer(), b.GetBuffer());
  EXPECT_TRUE(a == b);
  b[0] = u'j';
  EXPECT_EQ(Text(a), u"hello");
  EXPECT_TRUE(b == u"jello");
  EXPECT_FALSE(b == u"jell");

  vCString moved(std::move(b));
  EXPECT_EQ(Text(moved), u"jello");
  EXPECT_EQ(b.GetBuffer(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  b = std::move(moved);
  EXPECT_EQ(Text(b), u"jello");

  vCString& self = a;
  a = self;
  EXPECT_EQ(Text(a), u"hello");
  // Source and target are one buffer, and 10 characters plus terminator still fit its capacity of
  // 16. The copy must go by the length taken beforehand, since the first character appended
  // overwrites the terminator of the source.
  a.Append(a);
  EXPECT_EQ(Text(a), u"hellohello");
  a.AssignWide(a.c_str() + 5);  // a text inside the string's own buffer
  EXPECT_EQ(Text(a), u"hello");
  // Opening the gap at index 2 moves "llo", which is part of the text being inserted. The result
  // is "he" + "hello" + "llo", so the source must still be read as it was before the shift.
  EXPECT_EQ(a.Insert(a, 2), kResultSuccess);
  EXPECT_EQ(Text(a), u"hehellollo");
  ExpectSound(a);

  vCString empty;
  empty.Append(u"xy");
  EXPECT_EQ(Text(empty), u"xy");
  EXPECT_EQ(Text(vCString(u"ab") + vCString(u"cd")), u"abcd");
  EXPECT_EQ(Text(vCString(u"n=").PlusInt(-7)), u"n=-7");
  EXPECT_EQ(vCString(u"abc").Concat(vCString()).GetCapacity(), 16);
  a.Free();
  EXPECT_EQ(a.GetBuffer(), nullptr);
  EXPECT_EQ(a.GetCapacity(), 0);
}

TEST(WideString, NumberConstructors) {
  // A literal 0 could also convert to a null pointer, but int is the exact match, so this yields
  // the text "0" and not an empty string.
  vCString zero(0);
  EXPECT_EQ(Text(zero), u"0");
  EXPECT_EQ(zero.GetCapacity(), 32);
  // Written as a subtraction because 2147483648 does not fit an int; negating that literal would
  // have a wider type and make the constructor call ambiguous.
  EXPECT_EQ(Text(vCString(-2147483647 - 1)), u"-2147483648");
  EXPECT_EQ(Text(vCString(1.5f)), u"1.5");
  EXPECT_EQ(Text(vCString(1e20f)), u"1e+20");
  vCString f(0.25f);
  EXPECT_EQ(f.GetCapacity(), 32);
  EXPECT_EQ(f.GetLength(), 4);
}

TEST(WideString, PiecesOfAString) {
  const vCString s(u"abcdef");
  struct Case {
    vCString got;
    const char16_t* want;
  };
  // The source has 6 characters, so these cases pin the clipping: Mid(4, 10) has only 2 characters
  // left to take, SubString(-5, 2) starts at 0, and SubString(4, 50) ends at 5. A start at 6, or a
  // first index behind the last, gives an empty string.
  Case cases[] = {
      {s.Left(2), u"ab"},          {s.Left(100), u"abcdef"},    {s.Left(0), u""},
      {s.Right(2), u"ef"},         {s.Right(0), u""},           {s.Right(99), u"abcdef"},
      {s.Mid(1, 3), u"bcd"},       {s.Mid(4, 10), u"ef"},       {s.Mid(6, 1), u""},
      {s.Mid(2, 0), u""},          {s.SubString(1, 3), u"bcd"}, {s.SubString(3, 1), u""},
      {s.SubString(-5, 2), u"abc"}, {s.SubString(4, 50), u"ef"}, {s.SubString(6, 9), u""},
      {vCString().Left(3), u""},   {vCString().Mid(0, 3), u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.got), c.want);
    ExpectSound(c.got);
  }
  // Results are sized to their own text.
  EXPECT_EQ(vCString(u"0123456789012345678901234567890123").Left(3).GetCapacity(), 16);
  EXPECT_EQ(s.Right(0).GetBuffer(), nullptr);
}

TEST(WideString, Searching) {
  const vCString s(u"path/to\\file");
  EXPECT_EQ(s.FindOneOf(u"\\/"), 4);
  // The answer counts from the beginning of the string, not from the start index: the backslash is
  // at 7, although it is only 2 characters past 5.
  EXPECT_EQ(s.FindOneOfFrom(5, u"\\/"), 7);
  EXPECT_EQ(s.FindOneOfFrom(8, u"\\/"), -1);
  EXPECT_EQ(s.FindOneOf(u""), -1);
  EXPECT_EQ(vCString().FindOneOf(u"a"), -1);
}

TEST(WideString, InsertDeleteAndReplaceRange) {
  vCString s(u"abcd");
  EXPECT_EQ(s.Insert(u"XY", 2), kResultSuccess);
  EXPECT_EQ(Text(s), u"abXYcd");
  EXPECT_EQ(s.Insert(u"!", 100), kResultSuccess);  // index lowered to the length
  EXPECT_EQ(Text(s), u"abXYcd!");
  EXPECT_EQ(s.InsertChar(u'_', 0), kResultSuccess);
  EXPECT_EQ(Text(s), u"_abXYcd!");
  s.Delete(1, 2);
  EXPECT_EQ(Text(s), u"_XYcd!");
  s.Delete(4, 100);
  EXPECT_EQ(Text(s), u"_XYc");
  s.Delete(5, 1);  // past the length: nothing
  EXPECT_EQ(Text(s), u"_XYc");
  ExpectSound(s);

  vCString fresh;
  // On a string without buffer the index is lowered to 0, and the insertion has to allocate: 1 +
  // 17 = 18 clears to 16.
  EXPECT_EQ(fresh.InsertChar(u'z', 3), kResultSuccess);
  EXPECT_EQ(Text(fresh), u"z");
  EXPECT_EQ(fresh.GetCapacity(), 16);
  vCString copy_of;
  EXPECT_EQ(copy_of.Insert(u"abc", 1), kResultSuccess);
  EXPECT_EQ(Text(copy_of), u"abc");

  struct Case {
    const char16_t* start;
    int index, count;
    const char16_t* other;
    const char16_t* want;
  };
  // The first case also forces a reallocation: 11 characters start with capacity 16, while the 17
  // of the result need 18 and get 32. The tail " world" must therefore survive both the move to a
  // new buffer and the shift.
  for (const Case& c : {
           Case{u"hello world", 5, 0, u", dear", u"hello, dear world"},  // longer, count 0: the tail survives
           Case{u"hello world", 0, 5, u"bye", u"bye world"},             // shorter
           Case{u"hello world", 6, 100, u"there", u"hello there"},       // count lowered
           Case{u"abc", 99, 4, u"d", u"abcd"},                           // index lowered
           Case{u"abc", 1, 1, u"", u"ac"},
           Case{u"", 0, 0, u"new", u"new"},
       }) {
    vCString t(c.start);
    EXPECT_EQ(t.ReplaceRange(c.index, c.count, c.other), kResultSuccess);
    // The length of the starting text is added to the failure message to help tell which row
    // failed.
    EXPECT_EQ(Text(t), c.want) << Text(vCString(c.start)).size();
    ExpectSound(t);
  }
}

TEST(WideString, ReplaceDoesNotSearchInsertedText) {
  struct Case {
    const char16_t* start;
    const char16_t* find;
    const char16_t* replacement;
    const char16_t* want;
    int count;
  };
  // In the first row "aa" matches at 0 and 2, leaving "aa"; searching the result again would find
  // a third match. In the second, searching inserted text would find a new "a" each time and never
  // end. An empty search text matches nowhere and counts 0.
  for (const Case& c : {
           Case{u"aaaa", u"aa", u"a", u"aa", 2},
           Case{u"aa", u"a", u"aa", u"aaaa", 2},
           Case{u"a.b.c", u".", u"", u"abc", 2},
           Case{u"abcabc", u"bc", u"XYZ", u"aXYZaXYZ", 2},
           Case{u"abc", u"x", u"y", u"abc", 0},
           Case{u"abc", u"", u"y", u"abc", 0},
           Case{u"", u"a", u"y", u"", 0},
       }) {
    vCString s(c.start);
    EXPECT_EQ(s.Replace(c.find, c.replacement), c.count) << Text(vCString(c.start)).size();
    EXPECT_EQ(Text(s), c.want);
    ExpectSound(s);
  }
  vCString s(u"a-b-c");
  EXPECT_EQ(s.ReplaceChar(u'-', u'+'), 2);
  EXPECT_EQ(Text(s), u"a+b+c");
}

TEST(WideString, RemovingAndTrimming) {
  vCString s(u"abb");
  s.RemoveChars(u"b");
  EXPECT_EQ(Text(s), u"a");
  EXPECT_EQ(s.GetLength(), 1);
  // The string serves as its own set, so the set changes while the text is being compacted. Its
  // one character is a member, which leaves length 0.
  s.RemoveChars(s);
  EXPECT_EQ(s.GetLength(), 0);

  vCString x(u"xxab");
  x.TrimLeftChar(u'x');
  EXPECT_EQ(Text(x), u"ab");
  EXPECT_EQ(x.GetLength(), 2);

  // Holding the method as a member pointer lets one loop put the three in-place trims through the
  // same checks.
  struct Case {
    void (vCString::*trim)(const vCString&);
    const char16_t* start;
    const char16_t* want;
  };
  for (const Case& c : {
           Case{&vCString::TrimSet, u" \t a b \r\n", u"a b"},
           Case{&vCString::TrimLeftSet, u"  a  ", u"a  "},
           Case{&vCString::TrimRightSet, u"  a  ", u"  a"},
           Case{&vCString::TrimSet, u"    ", u""},
       }) {
    vCString t(c.start);
    const char16_t* buffer = t.GetBuffer();
    (t.*c.trim)(u" \t\r\n");
    EXPECT_EQ(Text(t), c.want);
    // Trimming in place moves characters inside the existing buffer, even when nothing is left of
    // the text. Pointers from GetBuffer() stay valid, though what they point at shifts.
    EXPECT_EQ(t.GetBuffer(), buffer);
    ExpectSound(t);
  }
  vCString q(u"\"quoted\"");
  q.TrimChar(u'"');
  EXPECT_EQ(Text(q), u"quoted");
  vCString untouched(u" a ");
  untouched.TrimSet(u"");
  EXPECT_EQ(Text(untouched), u" a ");

  EXPECT_EQ(Text(vCString(u"--a--").Trimmed(u"-")), u"a");
  EXPECT_EQ(Text(vCString(u"--a--").TrimmedLeft(u"-")), u"a--");
  // Unlike the in-place trims, this builds a new string, and an empty result has no buffer.
  EXPECT_EQ(vCString(u"----").Trimmed(u"-").GetBuffer(), nullptr);

  vCString w(u"first second\tthird");
  w.CutAtWhitespace();
  EXPECT_EQ(Text(w), u"first");
  vCString w2(u"line\r\n");
  w2.CutAtWhitespace();
  EXPECT_EQ(Text(w2), u"line");
}

TEST(WideString, Casing) {
  // The sharp s has no single-character capital in simple casing, so it stays as it is and the
  // length never changes.
  vCString s(u"Mixed Case \u00e9\u00df1");
  s.MakeUpper();
  EXPECT_EQ(Text(s), u"MIXED CASE \u00c9\u00df1");
  s.MakeLower();
  EXPECT_EQ(Text(s), u"mixed case \u00e9\u00df1");
  vCString empty;
  empty.MakeUpper();
  EXPECT_EQ(empty.GetBuffer(), nullptr);
}

TEST(WideString, Split) {
  vCString head(u"old head"), tail(u"old tail");
  // The first separator found is the space at index 3. The tail starts at 3 + 2 = 5, past both
  // separator characters, so the space at index 5 stays at its front.
  EXPECT_EQ(vCString(u"key = value").Split(head, tail, u" ="), 0);
  EXPECT_EQ(Text(head), u"key");
  EXPECT_EQ(Text(tail), u" value");

  EXPECT_EQ(vCString(u"whole").Split(head, tail, u","), 2);
  EXPECT_EQ(Text(head), u"whole");
  EXPECT_TRUE(tail.IsEmpty());

  // Fresh values make it visible that splitting an empty string leaves both outputs alone, where
  // result 2 would have emptied the tail.
  head = u"h";
  tail = u"t";
  EXPECT_EQ(vCString().Split(head, tail, u","), 1);
  EXPECT_EQ(Text(head), u"h");
  EXPECT_EQ(Text(tail), u"t");

  EXPECT_EQ(vCString(u"a,").Split(head, tail, u",;"), 0);  // the skip runs past the end
  EXPECT_EQ(Text(head), u"a");
  EXPECT_TRUE(tail.IsEmpty());

  vCString line(u"name:rest");  // splitting a string into itself
  // The head is the very string being split, so the tail has to be taken from the text before the
  // head is stored over it.
  EXPECT_EQ(line.Split(line, tail, u":"), 0);
  EXPECT_EQ(Text(line), u"name");
  EXPECT_EQ(Text(tail), u"rest");
}

TEST(WideString, ToInt) {
  struct Case {
    const char16_t* text;
    int32_t value;
  };
  // "FF" has no x and is read in base 10: 15 * 10 + 15 = 165. "4294967297" is 2^32 + 1 and keeps
  // its low 32 bits, 1. Lower-case letters count only after an x, so "abc" gives 0 while "0xaBc"
  // gives 0xABC.
  for (const Case& c : {
           Case{u"  42\r\n", 42}, Case{u"-0x1f", -31}, Case{u"12-5", -5}, Case{u"1A", 20},
           Case{u"abc", 0}, Case{u"", 0}, Case{u"0xaBc", 0xABC}, Case{u"FF", 165}, Case{u"7 apples", 7},
           Case{u"4294967297", 1},  // wraps around without a check
           Case{u"-2147483648", INT32_MIN},
       }) {
    EXPECT_EQ(vCString(c.text).ToInt(), c.value) << Text(vCString(c.text)).size();
  }
  EXPECT_EQ(vCString(u"9223372036854775807").ToInt64(), INT64_MAX);
  // The magnitude is 2^32, which 32-bit arithmetic would reduce to 0.
  EXPECT_EQ(vCString(u"-0x100000000").ToInt64(), -4294967296LL);
}

TEST(WideString, IsIntegerAndIsReal) {
  struct Case {
    const char16_t* text;
    bool integer;
    bool real;
  };
  // The rows pin where signs may stand: a '-' may lead the text or directly follow the 'e', but
  // "1-", "1-.5", "1.5e--3" and "1.5e3-" are refused. A second x, as in "0x1x", is refused as
  // well.
  for (const Case& c : {
           Case{u"-", true, true}, Case{u"0x", true, true}, Case{u"5x", true, true},
           Case{u"1-", false, false}, Case{u"0x1F", true, true}, Case{u"0x1x", false, false},
           Case{u"12a", false, false}, Case{u"", false, false}, Case{u"a", false, false},
           Case{u"1.5e-3", false, true}, Case{u"-2.25", false, true}, Case{u"1.x5", false, false},
           Case{u"a.5", false, true}, Case{u"1-.5", false, false}, Case{u"1.5e--3", false, false},
           Case{u"1.5e3-", false, false},
       }) {
    vCString s(c.text);
    EXPECT_EQ(s.IsInteger(), c.integer) << Text(s).size() << " chars";
    EXPECT_EQ(s.IsReal(), c.real) << Text(s).size() << " chars";
  }
}

TEST(WideString, SetFloatUsesThePointWhateverTheLocale) {
  // Without such a locale on the machine the test still runs and checks the plain formatting.
  CommaLocale comma;
  vCString s(u"previous");
  EXPECT_EQ(s.SetFloat(3.14159, 2), kResultSuccess);
  EXPECT_EQ(Text(s), u"3.14");
  s.SetFloat(0.5, -1);
  EXPECT_EQ(Text(s), u"0.5");
  s.SetFloat(2.0, 0);
  EXPECT_EQ(Text(s), u"2");
  EXPECT_EQ(Text(vCString(2.75f)), u"2.75");
}

TEST(WideString, AssignNarrowFromTheAnsiCodePage) {
  vCString s;
  // Byte 0x80 is the euro sign in Windows-1252, so it must not simply be widened. 0x81 has no
  // character assigned there and comes through as U+0081.
  EXPECT_EQ(s.AssignNarrow("caf\xe9 \x80 \x81"), kResultSuccess);
  EXPECT_EQ(Text(s), u"caf\u00e9 \u20ac \u0081");
  ExpectSound(s);
  EXPECT_EQ(s.AssignNarrow("abcdef", 3), kResultSuccess);  // no terminator in the input
  EXPECT_EQ(Text(s), u"abc");
  ExpectSound(s);
  EXPECT_EQ(s.AssignNarrow("ab", 3), kResultSuccess);  // the terminator in the input
  EXPECT_EQ(Text(s), u"ab");
  // The count of 3 included the terminator, which must not be counted as a character of the
  // string.
  EXPECT_EQ(s.GetLength(), 2);
  EXPECT_EQ(Text(vCString("name and more", 4)), u"name");  // a counted 8-bit text
  for (auto [text, count] : {std::pair<const char*, int>{nullptr, -1}, {"", -1}, {"abc", 0}}) {
    // Starts out non-empty, so an input that was merely ignored would be noticed.
    vCString t(u"x");
    EXPECT_EQ(t.AssignNarrow(text, count), kResultSuccess);
    EXPECT_TRUE(t.IsEmpty());
  }
}

TEST(WideString, ToNarrowAndTheFullLengthConversions) {
  EXPECT_STREQ(vCString().ToNarrow(), "");
  vCString with_buffer(u"x");
  with_buffer.AssignWide(u"");
  EXPECT_STREQ(with_buffer.ToNarrow(), "");
  // A character outside the code page becomes one '?', and so does a surrogate pair, although it
  // takes two units. The expected literal is split after \x80 because the 5 would otherwise be
  // read as another hexadecimal digit.
  EXPECT_STREQ(vCString(u"\u20ac5 \u4e2d \U0001F600!").ToNarrow(), "\x80" "5 ? ?!");

  // A text longer than the shared buffer: ToNarrow cuts it, the others carry every byte.
  std::u16string long_text;
  for (int i = 0; i < 5000; ++i) long_text += static_cast<char16_t>(u'a' + i % 26);
  // The accented letter is one byte in the ANSI code page, so the whole text is 5000 + 3 = 5003
  // bytes.
  long_text += u"\u00e9nd";
  const vCString s(long_text.c_str());
  EXPECT_EQ(std::strlen(s.ToNarrow()), 4095u);
  ASSERT_EQ(s.NarrowLength(), 5003);

  std::string buffer(5004, '#');
  EXPECT_EQ(s.ToNarrowBuffer(buffer.data(), 5004), 5003);
  EXPECT_EQ(buffer[5003], '\0');
  // The letters repeat every 26, and 4998 = 192 * 26 + 6, so the last two are 'g' and 'h',
  // followed by the three characters added at the end.
  EXPECT_EQ(buffer.substr(4998, 5), std::string("gh\xe9nd"));
  EXPECT_EQ(s.ToNarrowBuffer(buffer.data(), 5003), -1);  // no room for the terminator
  EXPECT_EQ(buffer[0], '\0');

  int32_t length = 0;
  char* block = s.ToNarrowAlloc(&length);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(length, 5003);
  EXPECT_EQ(std::strlen(block), 5003u);
  // Compares 6 bytes for 5 characters, which takes in the terminator.
  EXPECT_EQ(std::memcmp(block + 4998, "gh\xe9nd", 6), 0);
  MemFree(block);

  // An empty string still yields a block to be released, since null is kept for running out of
  // memory.
  char* empty = vCString().ToNarrowAlloc();
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  MemFree(empty);

  // A pair cut at the shared buffer's end is left out whole, not half-converted.
  std::u16string edge(4094, u'a');
  edge += u"\U0001F600";
  EXPECT_EQ(std::strlen(vCString(edge.c_str()).ToNarrow()), 4094u);
}

TEST(WideString, PascalStrings) {
  char text[8] = "abc";
  EXPECT_EQ(CToPascalString(text), text);
  // The literal is split because a, b and c are hexadecimal digits and would be absorbed into the
  // \x03 escape. Only 4 bytes are compared, as the result carries no terminator.
  EXPECT_EQ(std::memcmp(text, "\x03" "abc", 4), 0);
  EXPECT_EQ(PascalToCString(text), text);
  EXPECT_STREQ(text, "abc");

  char empty[2] = "";
  CToPascalString(empty);
  EXPECT_EQ(empty[0], 0);
  PascalToCString(empty);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(CToPascalString(nullptr), nullptr);
  EXPECT_EQ(PascalToCString(nullptr), nullptr);

  std::string long_text(300, 'z');  // the length byte keeps its low 8 bits
  // Makes the byte at index 300 an element of the string. The text moves up by one and its last
  // character lands there, where otherwise the string's own terminator would be overwritten.
  long_text.push_back('\0');
  CToPascalString(long_text.data());
  // 300 - 256 leaves 44, so converting this text back would recover only 44 characters.
  EXPECT_EQ(static_cast<unsigned char>(long_text[0]), 300 % 256);
}

TEST(FormatWide, Conversions) {
  const char16_t wide[] = u"w\u00e9de";
  struct Case {
    std::u16string got;
    const char16_t* want;
  };
  auto format = [](const char16_t* spec, auto... args) {
    char16_t buffer[128];
    int32_t written = FormatWide(buffer, 128, spec, args...);
    EXPECT_GE(written, 0);
    return std::u16string(buffer);
  };
  // Arguments wider than the length prefix are cut to it: 70000 - 65536 = 4464 for %hd and 300 -
  // 256 = 44 for %hhu. Exact halves round to the even digit, so 2.375 gives 2.38 but 2.25 gives
  // 2.2. The 0x80 passed to %hc may arrive as a negative int and must still become the euro sign.
  // %n stores nothing; its text appears in the output.
  Case cases[] = {
      {format(u"%d|%i|%5d|%-5d|%05d", -42, 7, 3, 3, -3), u"-42|7|    3|3    |-0003"},
      {format(u"%u %x %X %#x %o", 4000000000u, 255u, 255u, 255u, 8u), u"4000000000 ff FF 0xff 10"},
      {format(u"%lld %I64d %zu %hd %hhu", -9000000000LL, 9000000000LL, size_t{12}, 70000, 300),
       u"-9000000000 9000000000 12 4464 44"},
      {format(u"%g %f %.2f %e %8.3f", 0.1, 1.5, 2.375, 1000.0, 3.14159), u"0.1 1.500000 2.38 1.000000e+03    3.142"},
      {format(u"%s|%ls|%.2s|%6s|%-6s|", wide, wide, wide, u"ab", u"ab"), u"w\u00e9de|w\u00e9de|w\u00e9|    ab|ab    |"},
      {format(u"%hs %s", "caf\xe9", static_cast<const char16_t*>(nullptr)), u"caf\u00e9 (null)"},
      {format(u"%c%c%hc%3c", u'\u20ac', u'A', '\x80', u'z'), u"\u20acA\u20ac  z"},
      {format(u"100%% \u00fcber %n %q"), u"100% \u00fcber %n %q"},
      {format(u"[%*d] [%-*d] [%.*f]", 4, 1, 4, 2, 1, 2.25), u"[   1] [2   ] [2.2]"},
      {format(u"trailing %"), u"trailing %"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FormatWide, NeverWritesPastTheSize) {
  char16_t buffer[12];
  // The fill makes a write beyond the stated size visible in the last four units.
  for (char16_t& unit : buffer) unit = u'#';
  // Size 8 leaves 7 characters and a terminator: the six letters and the space after them.
  EXPECT_EQ(FormatWide(buffer, 8, u"%s and %d", u"abcdef", 12345), -1);
  EXPECT_EQ(std::u16string(buffer), u"abcdef ");
  for (int i = 8; i < 12; ++i) EXPECT_EQ(buffer[i], u'#');

  EXPECT_EQ(FormatWide(buffer, 1, u"x"), -1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(FormatWide(buffer, 4, u"abc"), 3);  // exactly fits with its terminator
  // With size 0 there is no room even for the terminator, so nothing may be written.
  EXPECT_EQ(FormatWide(buffer, 0, u"abc"), -1);
  EXPECT_EQ(FormatWide(nullptr, 10, u"abc"), -1);

  // A field wider than any buffer is cut, not overrun.
  char16_t small[6];
  // The number is padded with 299 spaces in front, so the 5 that fit are all blanks and the digit
  // is never reached.
  EXPECT_EQ(FormatWide(small, 6, u"%300d", 5), -1);
  EXPECT_EQ(std::u16string(small), u"     ");
  EXPECT_EQ(FormatWide(small, 6, u"%.300f", 1.0), -1);
  EXPECT_EQ(std::u16string(small), u"1.000");
}

TEST(FormatWide, CLocaleWhateverTheUserLocale) {
  CommaLocale comma;
  // Under a locale with a decimal point the checks below would pass without proving anything, so
  // the test is reported as skipped instead.
  if (!comma.active()) {
    GTEST_SKIP() << "no comma-decimal locale is installed "
                    "(tools/install-deps.sh generates de_DE.UTF-8 when it can run locale-gen as root)";
  }
  char narrow[16];
  // The standard function follows the process locale, which makes it the control for the
  // formatter's results below.
  std::snprintf(narrow, sizeof(narrow), "%.1f", 1.5);
  EXPECT_STREQ(narrow, "1,5");  // the locale is really in force
  char16_t buffer[64];
  FormatWide(buffer, 64, u"%.2f %g %e", 1234.5, 0.25, 1.5);
  EXPECT_EQ(std::u16string(buffer), u"1234.50 0.25 1.500000e+00");
  EXPECT_EQ(Text(vCString(0.5f)), u"0.5");
}

}  // namespace
