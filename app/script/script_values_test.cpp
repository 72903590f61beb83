/*
 * Tests the string and array values of the script language at two levels. The string tests work on
 * a Scopes object without playing a script: they evaluate expressions or call CallMethod directly,
 * and compare descriptions that give kind and value, such as "int 3". The array tests play whole
 * scripts through a fixture, then read variables back by name or search the returned boxes for a
 * report. Expected values therefore fix the kind of a result as well as its content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script/script_language_test_support.h"

namespace values_test {

using script_language_test::Boxes;
using script_language_test::Describe;
using script_language_test::PlayedScript;
using script_language_test::Scopes;

using script_language_test::kHold;
using script_language_test::kHoldMs;

// A substring is enough, so an expected report may leave out whatever else the box says. With no
// boxes the answer is false, which makes a script that reports nothing fail the check.
bool Mentions(const std::vector<std::string>& boxes, const std::string& text) {
  for (const std::string& box : boxes)
    if (box.find(text) != std::string::npos) return true;
  return false;
}

// The rows share one variable t, so an expression added here must not assign to it.
TEST(ScriptStrings, OperatorsTakeEveryScalarsTextForm) {
  Scopes scopes;
  scopes.Declare(kScriptString, u"t = \"ab\"");
  struct Case {
    const char16_t* expression;
    const char* value;
  };
  // "+" turns a number or flag into text, while "==" takes only another string: t == 1 is an
  // error, not a comparison with "1". Equality also respects case.
  for (const Case& c : {Case{u"t + 1.5", "string ab1.5"}, Case{u"t + 2", "string ab2"},
                        Case{u"t + true", "string abtrue"}, Case{u"t + t", "string abab"},
                        Case{u"t == \"ab\"", "flag 1"}, Case{u"t == \"AB\"", "flag 0"}, Case{u"t != \"AB\"", "flag 1"},
                        Case{u"\"\" == \"\"", "flag 1"}, Case{u"t == 1", "error 6"}, Case{u"t - 1", "error 6"}}) {
    EXPECT_EQ(scopes.Evaluate(c.expression), c.value) << Scopes::Narrow(c.expression);
  }
  // The initializer is computed as a number first and its result stored as text, giving "6" and
  // not "2 * 3".
  scopes.Declare(kScriptString, u"u = 2 * 3");
  EXPECT_EQ(scopes.Evaluate(u"u"), "string 6");
  // A text never outgrows its limit, however often a script doubles it.
  auto* t = static_cast<CScriptVarDef::CStringVariable*>(scopes.scope.Find(vCString(u"t")));
  // Half the limit plus one is 8388609 code units; doubled that is 16777218, two more than the
  // limit of 16777216, so the addition has to be refused.
  t->value = vCString(std::u16string(kScriptStringLimit / 2 + 1, u'x').c_str());
  EXPECT_EQ(scopes.Evaluate(u"t + t"), "error 6");
}

TEST(ScriptStrings, MethodsAnswerOrChangeTheTextInPlace) {
  struct Case {
    const char16_t* initial;
    const char16_t* call;
    ResultCode code;
    const char* result;
    const char* after;
  };
  // Counts past the end are cut to the text and negative ones act as 0. The emoji is a surrogate
  // pair, so "a" plus one emoji has length 3. In the SetHex rows "0x0" is followed by whole byte
  // pairs: 255 gives FF, 256 gives 0100 and -1 gives FFFFFFFF. Method names respect case: "left"
  // succeeds without a result and leaves the text alone. "Left(1" answers an error code and a
  // result together.
  const Case cases[] = {
      {u"abc", u"Left(10)", kResultSuccess, "string abc", "string abc"},
      {u"abc", u"Left(2)", kResultSuccess, "string ab", "string abc"},
      {u"abc", u"Left(-1)", kResultSuccess, "string ", "string abc"},
      {u"abc", u"Right(2)", kResultSuccess, "string bc", "string abc"},
      {u"abcdef", u"Mid(2, 3)", kResultSuccess, "string cde", "string abcdef"},
      {u"abc", u"Mid(5, 3)", kResultSuccess, "string ", "string abc"},
      {u"abc", u"Mid(1 3)", kResultBadParameter, "none", "string abc"},
      {u"aBc", u"ToUpper()", kResultSuccess, "none", "string ABC"},
      {u"aBc", u"ToLower()", kResultSuccess, "none", "string abc"},
      {u" \tab \r\n", u"Trim()", kResultSuccess, "none", "string ab"},
      {u"abc", u"ClipLeft(5)", kResultSuccess, "none", "string "},
      {u"abc", u"ClipLeft(1)", kResultSuccess, "none", "string bc"},
      {u"abc", u"ClipRight(1)", kResultSuccess, "none", "string ab"},
      {u"abc", u"ClipRight(-4)", kResultSuccess, "none", "string abc"},
      {u"abcabc", u"Find(\"c\")", kResultSuccess, "int 2", "string abcabc"},
      {u"abcabc", u"Find(\"x\")", kResultSuccess, "int -1", "string abcabc"},
      {u"abc", u"Find(3)", kResultBadParameter, "none", "string abc"},
      {u"a\U0001F600", u"Length()", kResultSuccess, "int 3", "string a??"},
      {u"", u"SetHex(255)", kResultSuccess, "none", "string 0x0FF"},
      {u"", u"SetHex(256)", kResultSuccess, "none", "string 0x00100"},
      {u"", u"SetHex(-1)", kResultSuccess, "none", "string 0x0FFFFFFFF"},
      {u"abc", u"left(1)", kResultSuccess, "none", "string abc"},
      {u"abc", u"Left 1", kResultBadParameter, "none", "string abc"},
      {u"abc", u"Left(1", kResultBadParameter, "string a", "string abc"},
  };
  // Trim, the Clip methods and others change the string in place, so a fresh scope keeps one row
  // from affecting the next.
  for (const Case& c : cases) {
    Scopes scopes;
    scopes.Declare(kScriptString, u"s");
    auto* s = static_cast<CScriptVarDef::CStringVariable*>(scopes.scope.Find(vCString(u"s")));
    // Setting the value directly keeps the script's own literal syntax out of the test; the row's
    // characters arrive as they stand.
    s->value = vCString(c.initial);
    ScriptText text(c.call);
    CScriptVariable* result = nullptr;
    EXPECT_EQ(s->CallMethod(scopes.Context(), &result, text), c.code) << Scopes::Narrow(c.call);
    EXPECT_EQ(Describe(result), c.result) << Scopes::Narrow(c.call);
    EXPECT_EQ(Describe(s), c.after) << Scopes::Narrow(c.call);
    // The result belongs to the caller even when the code is an error, as the last row shows; for
    // rows without one this deletes null.
    delete result;
  }
}

// Value can read the script's variables after Play because a script without errors is still
// playing at that point.
class ScriptArrays : public PlayedScript {
 protected:
  std::vector<std::string> Play(const std::vector<std::u16string>& lines) { return PlayToHold(lines); }
};

// One long script, so later lines depend on earlier ones: i[1] starts as 2, because 2.5 is cut to
// an int, and is 7 by the time i is added to moved. Inserting a line can shift the values expected
// further down.
TEST_F(ScriptArrays, ListsElementsAndMethodsKeepEachKindsRules) {
  const std::vector<std::string> boxes = Play({
      u"realarray r = {1, 2.5, 3};",
      u"intarray i = {1, 2.5, 3};",
      u"stringarray s = {1, 2.5};",
      u"intarray multi = {",
      u"  1,",
      u"  // between the elements",
      u"  2",
      u"  3 };",
      u"flagarray f = {true, 0, 5};",
      u"int n = r.GetSize();",
      u"real second = r[1];",
      u"int isum = i[0] + i[1] + i[2];",
      u"string s1 = s[1];",
      u"int msum = multi[0] + multi[1] * 10 + multi[2] * 100;",
      u"flag f1 = f[1]; flag f2 = f[2];",
      u"i[1] += 5;",
      u"int i1 = i[1];",
      u"r[0]++;",
      u"real r0 = r[0];",
      u"s[0] = 7;",
      u"s[0] += \"x\";",
      u"string s0 = s[0];",
      u"realarray both = r + r;",
      u"int bothSize = both.GetSize();",
      u"int rSize = r.GetSize();",
      u"flag same = r == r;",
      u"flag differ = r != both;",
      u"intarray moved = {1, 2, 3, 4};",
      u"moved.Move(0, 3);",
      u"int m0 = moved[0]; int m3 = moved[3];",
      u"moved.Move(9, 0);",
      u"int back0 = moved[0];",
      u"moved.RemoveAt(1, 100);",
      u"int removedSize = moved.GetSize();",
      u"moved.InsertAt(0, 9);",
      u"moved.InsertAt(2, 8);",
      u"moved.Add(i);",
      u"int addedSize = moved.GetSize();",
      u"int a0 = moved[0]; int a4 = moved[4];",
      u"intarray copy;",
      u"copy.Copy(moved);",
      u"int copied = copy[5];",
      u"copy.SetSize(2);",
      u"copy.SetSize(4);",
      u"int grown = copy[3];",
      u"intarray listed;",
      u"listed = {4, 5};",
      u"int l1 = listed[1];",
  });
  // Checked before the values, with the boxes printed, so that a script error shows its own report
  // and not just a series of wrong values.
  EXPECT_EQ(manager.GetState(), kScriptPlaying) << testing::PrintToString(boxes);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  // msum is 1 + 2 * 10 + 3 * 100 = 321, which shows that a line end separates elements as a comma
  // does. moved goes from {1, 2, 3, 4} to {2, 3, 4, 1}, and back when index 9 is held to the last
  // element. RemoveAt leaves {1}, the two inserts make {9, 1, 8}, and adding i gives {9, 1, 8, 1,
  // 7, 3}. grown is 0 because growing again does not bring back the elements cut off.
  const std::vector<std::pair<const char16_t*, const char*>> values = {
      {u"n", "int 3"},          {u"second", "real 2.5"},  {u"isum", "int 6"},        {u"s1", "string 2.5"},
      {u"msum", "int 321"},     {u"f1", "flag 0"}, {u"f2", "flag 1"},     {u"i1", "int 7"},          {u"r0", "real 2"},
      {u"s0", "string 7x"},     {u"bothSize", "int 6"},   {u"rSize", "int 3"},       {u"same", "flag 1"},
      {u"differ", "flag 1"},    {u"m0", "int 2"},         {u"m3", "int 1"},          {u"back0", "int 1"},
      {u"removedSize", "int 1"}, {u"addedSize", "int 6"}, {u"a0", "int 9"},          {u"a4", "int 7"},
      {u"copied", "int 3"},     {u"grown", "int 0"},      {u"l1", "int 5"},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(Value(name), value) << Scopes::Narrow(name);
}

TEST_F(ScriptArrays, BadIndexesAndSizesAreReportedAndChangeNothing) {
  struct Case {
    const char16_t* line;
    const char* report;
  };
  // Reading and assigning outside an array have different reports, and the assignment prints its
  // index unsigned, so -1 appears as 4294967295. Flag arrays have no increment, and a comparison
  // cannot stand as a statement.
  for (const Case& c : {
           Case{u"real x = r[-1];", "r: Array out of bounds. Index = -1"},
           Case{u"real x = r[3];", "r: Array out of bounds. Index = 3"},
           Case{u"r[3] = 1;", "r: Bad array subscript: 3"},
           Case{u"r[-1] = 1;", "r: Bad array subscript: 4294967295"},
           Case{u"r[0] == 1;", "ScriptError"},
           Case{u"f[0]++;", "ScriptError"},
           Case{u"f.Copy(i);", "Arrays of different types"},
           Case{u"flag x = r == i;", "ScriptError"},
           Case{u"i.SetSize(2000000000);", "i: Array out of bounds. Index = 2000000000"},
           Case{u"i.SetSize(-5);", "i: Array out of bounds. Index = -5"},
           Case{u"i.InsertAt(5, 1);", "i: Array out of bounds. Index = 5"},
           Case{u"i.InsertAt(-1, i);", "i: Array out of bounds. Index = -1"},
           Case{u"i.InsertAt(2147483647, i);", "i: Array out of bounds. Index = 2147483647"},
       }) {
    // The declarations come first and are valid, so the report can only come from the row's own
    // line.
    const std::vector<std::string> boxes =
        Play({u"realarray r = {1, 2};", u"intarray i = {1, 2};", u"flagarray f = {1};", c.line});
    EXPECT_TRUE(Mentions(boxes, c.report)) << Scopes::Narrow(c.line) << testing::PrintToString(boxes);
    // A report alone is not enough: the error must also have ended the play.
    EXPECT_NE(manager.GetState(), kScriptPlaying) << Scopes::Narrow(c.line);
    (void)manager.Stop();
  }
}

}  // namespace values_test
