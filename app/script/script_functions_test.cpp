/*
 * Each test plays a short script, given as a list of source lines, and judges the run by the
 * variables' values, the message boxes and the playback state. Scripts that must succeed go
 * through Run, which stops them at a final wait so that their variables can still be read. Scripts
 * that must fail go through PlayBroken, and Mentions looks for the expected words in their boxes.
 * The include tests also write script files below folder_ before they play.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/script/script_language_test_support.h"

namespace functions_test {

using script_language_test::Boxes;
using script_language_test::PlayedScript;
using script_language_test::Scopes;

using script_language_test::kHold;
using script_language_test::kHoldMs;

// Each expected value is text made of the kind and the value, such as "int 5" or "real 3.5".
// "none" stands for a name that cannot be found at the hold, which is how the cases show that a
// parameter or a local is gone.
struct FunctionCase {
  const char* what;
  std::vector<std::u16string> lines;
  std::vector<std::pair<const char16_t*, const char*>> values;
};

class ScriptFunctions : public PlayedScript {
 protected:
  // Plays one case that must succeed. The ASSERT lines leave this method alone, not the test that
  // called it, so after a failed case the loop over the cases still goes on with the next one.
  void Run(const FunctionCase& c) {
    plat::HeadlessDialogs::Reset();
    std::vector<std::u16string> lines = c.lines;
    // The hold goes last, so the playback is still open and the script's variables still exist
    // when the values are read.
    lines.push_back(kHold);
    Load(lines);
    PlayToWait(kHoldMs);
    ASSERT_EQ(manager.GetState(), kScriptPlaying) << c.what << " " << testing::PrintToString(Boxes());
    // Being in a wait is not enough: the length shows that the script reached the hold and not
    // some other pause.
    ASSERT_EQ(manager.wait.length, kHoldMs) << c.what;
    for (const auto& [name, value] : c.values) EXPECT_EQ(Value(name), value) << c.what << " " << Scopes::Narrow(name);
    EXPECT_TRUE(Boxes().empty()) << c.what << " " << testing::PrintToString(Boxes());
    (void)manager.Stop();
  }
  // Plays to the end or the hold; the boxes shown.
  std::vector<std::string> PlayBroken(const std::vector<std::u16string>& lines) { return PlayToHold(lines); }
  // One box that contains the text anywhere is enough; with no boxes at all the answer is false.
  static bool Mentions(const std::vector<std::string>& boxes, const std::string& text) {
    for (const std::string& box : boxes)
      if (box.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ScriptFunctions, CallsRunTheirBodiesAndGoOnWithTheCallingLine) {
  // Some totals need a trace. Down(40) runs for n from 40 down to 0, which is 41 bodies. Sum(1),
  // Sum(2) and Sum(3) give 1 + 3 + 6 = 10, and Note runs 1 + 2 + 3 = 6 times. In the case of
  // one-statement bodies, global_n goes to 3 in the while, to 7 in the first for, to 8 by the if
  // and to 11 in the last for.
  const std::vector<FunctionCase> cases = {
      {"a call as a statement, then the rest of its line and the next",
       {u"int global_calls = 0;", u"int after = 0;", u"void Bump(int by)", u"{", u"  global_calls += by;", u"}",
        u"Bump(2); Bump(3); after = global_calls * 10;", u"int next = global_calls;"},
       {{u"global_calls", "int 5"}, {u"after", "int 50"}, {u"next", "int 5"}, {u"by", "none"}}},
      {"a value inside an expression, the rest of the expression after it",
       {u"real Half(real v) { return v / 2; }", u"real h = Half(5) + 1;",
        u"int Twice(int n) {", u"  return n * 2;", u"}", u"int late = Twice(3);"},
       {{u"h", "real 3.5"}, {u"late", "int 6"}}},
      {"recursion for a value and as statements",
       {u"int Fact(int n) {", u"  if (n <= 1) return 1;", u"  return n * Fact(n - 1);", u"}",
        u"int global_depth = 0;", u"void Down(int n) {", u"  global_depth++;", u"  if (n > 0) Down(n - 1);", u"}",
        u"int f = Fact(6);", u"Down(40);", u"int d = global_depth;"},
       {{u"f", "int 720"}, {u"d", "int 41"}}},
      {"more arguments than parameters bind the first; a global parameter stays",
       {u"int First(int a) { return a; }", u"void Keep(int global_kept) { }", u"int one = First(1, 2, 3);",
        u"Keep(9);"},
       {{u"one", "int 1"}, {u"global_kept", "int 9"}}},
      {"a statement call inside a function run for a value, and loops around calls",
       {u"int global_log = 0;", u"void Note(int v) { global_log += v; }",
        u"int Sum(int n) {", u"  int s = 0;", u"  int i = 0;", u"  for (i = 1; i <= n; i++) {", u"    Note(1);",
        u"    s += i;", u"  }", u"  return s;", u"}", u"int total = 0;", u"int k = 0;",
        u"while (k < 3) {", u"  total += Sum(k + 1);", u"  k++;", u"}", u"string Name(string s) { return s; }",
        u"flag IsOn() { return true; }", u"flag y = IsOn();"},
       {{u"total", "int 10"}, {u"global_log", "int 6"}, {u"y", "flag 1"}}},
      {"a loop or if whose one-statement body is a call",
       {u"int global_n = 0;", u"void Inc() { global_n++; }", u"int i = 0;", u"while (global_n < 3) Inc();",
        u"for (i = 0; i < 4; i++) Inc();", u"if (global_n == 7) Inc();", u"int global_k = 0;",
        u"void StepK() { global_k++; }", u"for (global_k = 0; global_k < 3; StepK()) global_n++;",
        u"int after = global_n;"},
       {{u"global_n", "int 11"}, {u"after", "int 11"}, {u"i", "int 4"}, {u"global_k", "int 3"}}},
      {"a return with no value from a statement call",
       {u"int reached = 0;", u"void Early(int n) {", u"  if (n > 1) return;", u"  reached = 1;", u"}",
        u"Early(5); int after = 2;"},
       {{u"reached", "int 0"}, {u"after", "int 2"}}},
  };
  for (const FunctionCase& c : cases) Run(c);
}

// Each script here must show a box with "ScriptError" and must not be left playing. In the last
// case hidden is a local of the calling script, so Peek cannot reach it, although a global of the
// same script would be found.
TEST_F(ScriptFunctions, BrokenCallsAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::u16string> lines;
  };
  for (const Case& c : {
           Case{"fewer arguments than parameters", {u"void Two(int a, int b) { }", u"Two(1);"}},
           Case{"a parameter list that runs past its line", {u"void Long(int a,", u"  int b) { }", u"Long(1, 2);"}},
           Case{"a parameter without a type", {u"void Bare(a) { }", u"Bare(1);"}},
           Case{"a function for a value that ends without one", {u"int None() { }", u"int x = None();"}},
           Case{"a function sees its parameters, its locals and the globals, not its caller's locals",
                {u"int hidden = 1;", u"int Peek() { return hidden; }", u"int seen = Peek();"}},
       }) {
    const std::vector<std::string> boxes = PlayBroken(c.lines);
    EXPECT_TRUE(Mentions(boxes, "ScriptError")) << c.what << testing::PrintToString(boxes);
    // The exact end state is left open: whatever is not playing passes.
    EXPECT_NE(manager.GetState(), kScriptPlaying) << c.what;
    (void)manager.Stop();
  }
}

TEST_F(ScriptFunctions, HostileFunctionsNeverHoldTheProgram) {
  // Without end for a value: given up and stopped.
  Interpreter()->valueCallStatementLimit = 5000;
  // The loop inside Spin has no end of its own, so the limit of 5000 set above is what brings the
  // step back.
  std::vector<std::string> boxes = PlayBroken({u"int Spin() { while (true) { } return 1; }", u"int x = Spin();"});
  EXPECT_TRUE(Mentions(boxes, "does not come back")) << testing::PrintToString(boxes);
  EXPECT_EQ(manager.GetState(), kScriptStopped);

  // A wait inside a function run for a value is refused.
  boxes = PlayBroken({u"int Slow() {", u"  Wait: 5", u"  return 1;", u"}", u"int x = Slow();"});
  EXPECT_TRUE(Mentions(boxes, "cannot wait")) << testing::PrintToString(boxes);
  EXPECT_EQ(manager.GetState(), kScriptStopped);

  // An exit inside it ends the playback, which stays ended.
  boxes = PlayBroken({u"int Leave() {", u"  exit;", u"  return 1;", u"}", u"int x = Leave();", u"int y = 1;"});
  EXPECT_EQ(manager.GetState(), kScriptStopped) << testing::PrintToString(boxes);
  // The declaration of y stands after the call that exits, so finding y would mean that the script
  // had gone on.
  EXPECT_EQ(Value(u"y"), "none");

  // Recursion without end, as statements and for a value.
  for (const std::vector<std::u16string>& lines :
       {std::vector<std::u16string>{u"void Again(int n) { Again(n + 1); }", u"Again(0);"},
        std::vector<std::u16string>{u"int Deeper(int n) { return Deeper(n + 1) + 1; }", u"int x = Deeper(0);"}}) {
    // The first script nests calls made as statements, the second nests calls inside an
    // expression. Both have to end with a box instead of using up the program's own stack.
    boxes = PlayBroken(lines);
    EXPECT_TRUE(Mentions(boxes, "Message: Stack overflow")) << testing::PrintToString(boxes);
    EXPECT_NE(manager.GetState(), kScriptPlaying);
    (void)manager.Stop();
  }
}

// Adds nothing to its base; it gives the include tests a suite name of their own.
class ScriptIncludes : public ScriptFunctions {
 protected:
};

TEST_F(ScriptIncludes, AnIncludedFileSharesTheGlobalsAndLeavesNothingElse) {
  // The file reads global_base from the script that includes it and declares its own outer_local
  // with 99, a name the script uses too.
  script_test::WriteScriptFile(folder_ / "part.tsc",
                               {u"int global_seen = global_base + 1;", u"int Helper() { return 7; }",
                                u"int global_helped = Helper();", u"int local_only = 3;", u"int outer_local = 99;"});
  // global_seen is 10 + 1 = 11, and after is 11 + 2 = 13, which also shows that the rest of the
  // line runs once the include is over. later stays 1, so the file's outer_local was a separate
  // variable.
  Run({"include, then the statement after it",
       {u"int global_base = 10;", u"int outer_local = 1;", u"int Mine() { return 2; }",
        u"ScriptFile(\"part.tsc\"); int after = global_seen + Mine();", u"int later = outer_local;"},
       {{u"global_seen", "int 11"}, {u"global_helped", "int 7"}, {u"after", "int 13"}, {u"later", "int 1"},
        {u"local_only", "none"}}});
  // Its functions are gone with it.
  std::vector<std::string> boxes =
      PlayBroken({u"int global_base = 0;", u"ScriptFile(\"part.tsc\");", u"int gone = Helper();"});
  EXPECT_TRUE(Mentions(boxes, "No such variable or function")) << testing::PrintToString(boxes);
}

TEST_F(ScriptIncludes, ElevenNestedIncludesPlayAndTheTwelfthOverflows) {
  // level0 includes level1 ... each adds one to a global.
  for (int32_t level = 1; level <= 12; ++level) {
    // The letter is one ahead of the file being written: level 1 writes levela.tsc, whose second
    // line includes levelb.tsc.
    const std::u16string next = u"ScriptFile(\"level" + std::u16string(1, static_cast<char16_t>(u'a' + level)) + u".tsc\");";
    std::vector<std::u16string> lines = {u"global_levels++;"};
    // The twelfth file, levell.tsc, includes nothing, so the chain has an end and an overflow can
    // come from its depth alone.
    if (level < 12) lines.push_back(next);
    script_test::WriteScriptFile(folder_ / ("level" + std::string(1, static_cast<char>('a' + level - 1)) + ".tsc"),
                                 lines);
  }
  // From the script, 11 includes: levela .. levelk; levelk includes levell
  // (the twelfth).
  std::vector<std::string> boxes = PlayBroken({u"int global_levels = 0;", u"ScriptFile(\"levela.tsc\");"});
  EXPECT_TRUE(Mentions(boxes, "Message: File Stack overflow")) << testing::PrintToString(boxes);
  EXPECT_NE(manager.GetState(), kScriptPlaying);
  (void)manager.Stop();

  // Eleven deep plays through and comes back.
  script_test::WriteScriptFile(folder_ / "levelk.tsc", {u"global_levels++;"});
  // levelk.tsc has just been rewritten without its include, so the chain is now eleven files long.
  // Each adds one, hence 11, and back shows that the script's own line went on afterwards.
  Run({"eleven deep", {u"int global_levels = 0;", u"ScriptFile(\"levela.tsc\"); int back = 1;"},
       {{u"global_levels", "int 11"}, {u"back", "int 1"}}});
}

TEST_F(ScriptIncludes, AScriptIncludesOnlyFilesOfItsOwnFolders) {
  const std::filesystem::path outside = tintora_test::MakeTempFolder("elsewhere");
  script_test::WriteScriptFile(outside / "stray.tsc", {u"int global_stray = 1;"});
  const std::u16string strayPath = tintora_test::PathBelow(outside, "stray.tsc");
  std::filesystem::create_directories(folder_ / "sub");
  script_test::WriteScriptFile(folder_ / "sub" / "inner.tsc", {u"int global_inner = 1;"});
  // The four paths are one built from the outside folder, one that climbs out directly, one that
  // climbs out by way of the script's own sub-folder, and one that names a file which does not
  // exist.
  for (const std::u16string& path : {strayPath, std::u16string(u"..\\elsewhere\\stray.tsc"),
                                     std::u16string(u"sub\\..\\..\\x.tsc"), std::u16string(u"missing.tsc")}) {
    std::u16string escaped;
    for (char16_t c : path) {
      // The path is put into a quoted script string, where a backslash escapes the next character,
      // so each one is doubled.
      if (c == u'\\') escaped += u"\\";
      escaped += c;
    }
    const std::vector<std::string> boxes = PlayBroken({u"int global_stray = 0;", u"ScriptFile(\"" + escaped + u"\");"});
    EXPECT_TRUE(Mentions(boxes, "ScriptError")) << Scopes::Narrow(path.c_str()) << testing::PrintToString(boxes);
    // Both "int 0" and "none" pass, since a refused script may have lost its variables; "int 1"
    // would mean that the outside file had run.
    EXPECT_NE(Value(u"global_stray"), "int 1");
    (void)manager.Stop();
  }
  std::filesystem::remove_all(outside);
  Run({"a sub-folder of its own", {u"int global_inner = 0;", u"ScriptFile(\"sub/inner.tsc\");"},
       {{u"global_inner", "int 1"}}});
}

}  // namespace functions_test
