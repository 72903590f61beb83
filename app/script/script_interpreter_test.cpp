/*
 * Plays short scripts through a real script manager on a manual clock and checks what they leave
 * behind: variables as "kind value" text, message boxes, the playback state and the length of the
 * current wait. Most tests end their script in a long hold, tick until that hold is the current
 * wait, and read the variables while the script is still playing and its scope exists. Boxes pile
 * up until they are reset, so each case clears them before it loads its script. A few tests skip
 * the playing and call the interpreter or the manager's field readers directly.
 */
#include "app/script/script_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/document/document_test_support.h"
#include "app/script/script_language_test_support.h"

namespace {

using script_language_test::Boxes;
using script_language_test::PlayedScript;

// Every script ends in this wait, which holds it for the test to look.
using script_language_test::kHold;
using script_language_test::kHoldMs;

// One script and the values expected once it has reached its hold. A value of "none" means the
// name can't be found from the scope the hold runs in, which is how a case proves that a variable
// ended with its block or that its declaration was skipped.
struct ControlCase {
  const char* what;
  std::vector<std::u16string> lines;
  std::vector<std::pair<const char16_t*, const char*>> values;
};

class ScriptStatements : public PlayedScript {
 protected:
  // The assertions here leave only this helper when they fail, so a calling loop still stops the
  // manager and goes on to its next case; `c.what` in each message tells which case it was.
  void Run(const ControlCase& c) {
    plat::HeadlessDialogs::Reset();
    std::vector<std::u16string> lines = c.lines;
    lines.push_back(kHold);
    Load(lines);
    PlayToWait(kHoldMs);
    // PlayToWait also returns when playback ends or its ticks run out, so the state and the wait
    // length are both checked before a variable is trusted to be final.
    ASSERT_EQ(manager.GetState(), kScriptPlaying) << c.what << " " << testing::PrintToString(Boxes());
    ASSERT_EQ(manager.wait.length, kHoldMs) << c.what;
    for (const auto& [name, value] : c.values) EXPECT_EQ(Value(name), value) << c.what << " " << PrintName(name);
    EXPECT_TRUE(Boxes().empty()) << c.what << " " << testing::PrintToString(Boxes());
  }
  static std::string PrintName(const char16_t* name) { return script_language_test::Scopes::Narrow(name); }
};

TEST_F(ScriptStatements, ControlFlowLeavesTheVariablesAsTheScriptSays) {
  // In the first case i = 1, 3 and 4 reach the inner loop: sum is 1 + 3 + 4 = 8, pairs gets two
  // each (j = 1 is skipped) for 6, and i = 5 breaks. j is "none" since it was declared inside the
  // loop's braces, whereas m and never, declared in a for's header, outlive their loops. w stops
  // at 105, the first multiple of 7 not below 100. left goes 2.5, 1.5, 0.5, -0.5, which makes
  // three rounds.
  const std::vector<ControlCase> cases = {
      {"nested loops with break and continue",
       {u"int i = 0;", u"int sum = 0;", u"int pairs = 0;", u"while (i < 5) {", u"  i++;",
        u"  if (i == 2) continue;", u"  if (i == 5) break;", u"  int j = 0;", u"  for (j = 0; j < 3; j++) {",
        u"    if (j == 1) continue;", u"    pairs++;", u"  }", u"  sum += i;", u"}"},
       {{u"i", "int 5"}, {u"sum", "int 8"}, {u"pairs", "int 6"}, {u"j", "none"}}},
      {"an else-if chain, braced and not",
       {u"int n = 0;", u"int a = 0; int b = 0; int c = 0; int d = 0;", u"while (n < 4) {", u"  n++;",
        u"  if (n == 1) { a++; }", u"  else if (n == 2) { b += 10; }", u"  else if (n == 3) c++;",
        u"  else { d--; }", u"}"},
       {{u"n", "int 4"}, {u"a", "int 1"}, {u"b", "int 10"}, {u"c", "int 1"}, {u"d", "int -1"}}},
      {"a for without braces",
       {u"int total = 0;", u"int k = 0;", u"for (k = 1; k <= 4; k++) total += k;", u"int after = k;"},
       {{u"total", "int 10"}, {u"k", "int 5"}, {u"after", "int 5"}}},
      {"a for that declares its counter, and one that never runs",
       {u"real acc = 0;", u"for (int m = 0; m < 3; m++) { acc += 0.5; }", u"for (int never = 0; never > 1; never++) acc = -1;"},
       {{u"acc", "real 1.5"}, {u"m", "int 3"}, {u"never", "int 0"}}},
      {"single-statement loop bodies that break and continue",
       {u"int w = 0;", u"while (w < 100) w += 7;", u"while (true) break;", u"int q = 0;",
        u"for (q = 0; q < 3; q++) continue;", u"int done = 1;"},
       {{u"w", "int 105"}, {u"q", "int 3"}, {u"done", "int 1"}}},
      {"if and else with their braces on lines of their own",
       {u"int e = 0;", u"if (e == 1)", u"{", u"  e = 10;", u"}", u"else", u"{", u"  e = 20;", u"}",
        u"if (e == 20) e++; else e = 0;"},
       {{u"e", "int 21"}}},
      {"comments, a block comment before a statement and blank lines",
       {u"int c1 = 1; // note", u"/* a block", u"   comment, } { */ c1 = c1 + 1;", u"", u"   ",
        u"// c1 = 100;", u"/* one line */", u"c1 *= 3;"},
       {{u"c1", "int 6"}}},
      {"a loop in the middle of the first line, behind the byte-order mark",
       {u"int i = 0; while (i < 3) i++; int j = i * 2;"}, {{u"i", "int 3"}, {u"j", "int 6"}}},
      {"scopes: an inner name hides an outer one until its block ends",
       {u"int v = 1;", u"int seen = 0;", u"{", u"  int v = 2;", u"  seen = v;", u"}", u"int outer = v;",
        u"int global_g = 4;", u"{ global_g += 1; }"},
       {{u"seen", "int 2"}, {u"outer", "int 1"}, {u"global_g", "int 5"}}},
      {"flags and reals as conditions",
       {u"flag go = yes;", u"real left = 2.5;", u"int rounds = 0;",
        u"while (go && left > 0) { left -= 1; rounds++; if (rounds >= 10) go = false; }"},
       {{u"rounds", "int 3"}, {u"left", "real -0.5"}, {u"go", "flag 1"}}},
      {"a function is defined and its body passed over",
       {u"int calls = 0;", u"void Bump(int by)", u"{", u"  calls += by;", u"}", u"int after = 1;"},
       {{u"calls", "int 0"}, {u"after", "int 1"}}},
  };
  for (const ControlCase& c : cases) {
    Run(c);
    (void)manager.Stop();
  }
  EXPECT_NE(Interpreter(), nullptr);
}

TEST_F(ScriptStatements, WaitFormsPauseForTheirTimeHeldToADay) {
  struct Case {
    const char16_t* form;
    uint32_t ms;
  };
  // The expected times are milliseconds: 1:5.432s is 60000 + 5432 = 65432, and (2 * 1.5) is
  // evaluated to 3 seconds. Negative times and nan become 0, and anything beyond a day is held to
  // 24 * 3600 * 1000 = 86400000.
  for (const Case& c : {Case{u"1:5.432s", 65432}, Case{u"2.25\tEvType: Command\tCommandID: X", 2250},
                        Case{u"1:30.5", 90500}, Case{u"(2 * 1.5)", 3000}, Case{u"0.000s", 0}, Case{u"-5", 0},
                        Case{u"(0 - 5)", 0}, Case{u"nan", 0}, Case{u"1e30", 86400000},
                        Case{u"99999999:0s", 86400000}, Case{u"(1e30)", 86400000}, Case{u"-3:0s", 0}}) {
    plat::HeadlessDialogs::Reset();
    Load({u"Wait: " + std::u16string(c.form), u"int after = 1;"});
    (void)manager.PlaybackTick();
    EXPECT_EQ(manager.wait.length, c.ms) << script_language_test::Scopes::Narrow(c.form);
    EXPECT_TRUE(Boxes().empty()) << script_language_test::Scopes::Narrow(c.form);
    (void)manager.Stop();
  }
  // The event behind the wait is read by the next step, after the wait.
  Load({u"Wait: 2.25\tEvType: Command\tCommandID: X", u"int after = 1;", kHold});
  (void)manager.PlaybackTick();
  // The wait consumes only its own number and the tab; the rest of the line stays as the manager's
  // current text for a later step.
  EXPECT_EQ(std::u16string(manager.line.text.c_str()), u"EvType: Command\tCommandID: X");
  // PlayToWait only ticks and doesn't move the clock itself, so the 2.25 seconds must pass here
  // before the script can go on to its last lines.
  plat::ManualClock::Advance(2250);
  PlayToWait(kHoldMs);
  EXPECT_EQ(Value(u"after"), "int 1");
}

TEST_F(ScriptStatements, ALongKeptWaitIsAnnounced) {
  document_test::Receiver ui;
  // The receiver is a local, so the global pointer has to be cleared before the test returns. The
  // checks in between are EXPECT and not ASSERT, which lets a failing one still reach that line.
  SetGlobalUIManager(&ui);
  Load({u"Wait: 3.5", u"Wait: 4.5", kHold});
  (void)manager.PlaybackTick();
  EXPECT_TRUE(ui.Of(script_msg::kLongWait).empty());
  // Exactly the first wait's 3.5 seconds pass, so this tick gets to the 4.5 second wait. That one
  // is announced while the shorter one was not, which places the threshold between the two.
  plat::ManualClock::Advance(3500);
  (void)manager.PlaybackTick();
  EXPECT_EQ(ui.Of(script_msg::kLongWait).size(), 1u);
  SetGlobalUIManager(nullptr);
}

TEST_F(ScriptStatements, BrokenScriptsAreReportedAndPlaybackGoesOnOrStops) {
  struct Case {
    const char* what;
    std::vector<std::u16string> lines;
    const char* box;       // the last line of the one box shown
    bool goesOn;           // the script reaches its hold
  };
  // In the cases that go on, the offending text is reported and dropped, and the next line runs.
  // The others end the playback. For the block and the comment that are never closed, the hold
  // added at the end is swallowed too, since skipping runs on to the end of the file.
  const std::vector<Case> cases = {
      {"a \"<\" line without \">\"", {u"<Junk", u"int after = 1;"}, "I have no idea what to do with this, sorry.", true},
      {"a stray line inside StartupFeatures", {u"<StartupFeatures>", u"stray", u"</StartupFeatures>", u"int after = 1;"},
       "I have no idea what to do with this, sorry.", true},
      {"a block that cannot open here", {u"<Events>", u"<StrokeHeader>", u"int after = 1;"},
       "Block cant be nested here.", true},
      {"a closing tag of another block", {u"<Events>", u"</Version>", u"int after = 1;"},
       "Wrong close block. Expected: </Events> but found: </Version>", true},
      {"a closing brace with nothing open", {u"}", u"int after = 1;"}, "Unexpected block end. ", true},
      {"a break outside a loop", {u"break;", u"int after = 1;"}, "Unexpected block end. ", true},
      {"a return outside a function", {u"return 5;", u"int after = 1;"}, "Unexpected block end. ", true},
      {"an else without an if", {u"int x = 0;", u"else x = 1;", u"int after = 1;"}, "  String: else x = 1;", false},
      {"an unknown word", {u"frobnicate 3;", u"int after = 1;"}, "  String: frobnicate 3;", false},
      {"a block never closed", {u"if (false) {", u"int x = 1;"}, "Block '{' not closed with '}'", false},
      {"a comment never closed", {u"/* open", u"int x = 1;"}, "Comment block '/*' not closed with '*/'", false},
      {"a function of the file type", {u"file Open(int a) { }", u"int after = 1;"},
       "Open(int a) { } : Not a valid function type.", false},
  };
  for (const Case& c : cases) {
    plat::HeadlessDialogs::Reset();
    std::vector<std::u16string> lines = c.lines;
    lines.push_back(kHold);
    Load(lines);
    PlayToWait(kHoldMs);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty()) << c.what;
    const std::string& box = boxes.front();
    // Only the end of the box is compared, because the text starts with the caption and may carry
    // more ahead of the expected last line.
    EXPECT_EQ(box.substr(box.size() - std::string(c.box).size()), c.box) << c.what << ": " << box;
    // Both halves are needed: a script that stopped early isn't playing, and one that is still
    // playing counts as going on only if it has got to the hold.
    EXPECT_EQ(manager.GetState() == kScriptPlaying && manager.wait.length == kHoldMs, c.goesOn) << c.what;
    if (c.goesOn) {
      EXPECT_EQ(Value(u"after"), "int 1") << c.what;
    }
    (void)manager.Stop();
  }
}

TEST_F(ScriptStatements, TagsOfRecordedScriptsSkipWhatTheyHold) {
  // Nothing between <Foo> and </Foo> runs: "x = 5;" neither declares x nor raises a box for an
  // unknown word. What follows the closing tag on the same line does run, hence after = 2. The
  // lines inside <Events> run as statements.
  Run({"an unknown tag, the header and the version",
       {u"<Version>", u"Tintora Version: 2.0", u"</Version>", u"<Header>", u"Painting Width: 640", u"</Header>",
        u"<Foo>", u"x = 5;", u"still foo </Foo> int after = 2;", u"<Events>", u"int inside = 3;"},
       {{u"after", "int 2"}, {u"inside", "int 3"}, {u"x", "none"}}});
  // The script never closes <Events>, so that is still the current block at the hold.
  EXPECT_EQ(manager.block.kind, kBlockEvents);
}

TEST_F(ScriptStatements, ExitStopsThePlaybackAndEscapeHoldsIt) {
  Load({u"int before = 1;", u"exit", u"int after = 1;", kHold});
  PlayToWait(kHoldMs);
  EXPECT_EQ(manager.GetState(), kScriptStopped);

  // With the Escape key down, ticks pass without running even the first statement. Playback is
  // held and not ended: once the key is up, the same script goes on without being loaded again.
  plat::SetAsyncKeyDownForTesting(0x1B, true);
  Load({u"int held = 1;", kHold});
  for (int32_t tick = 0; tick < 5; ++tick) (void)manager.PlaybackTick();
  EXPECT_EQ(Value(u"held"), "none");
  plat::SetAsyncKeyDownForTesting(0x1B, false);
  PlayToWait(kHoldMs);
  EXPECT_EQ(Value(u"held"), "int 1");
}

TEST_F(ScriptStatements, ALoopThatNeverWaitsYieldsEveryTick) {
  Load({u"int n = 0;", u"while (n < 30000) n++;", kHold});
  // The loop has no wait, yet it must not finish within one tick, or the program would stand still
  // meanwhile. The tick count shows the work was spread over at least three.
  const int32_t ticks = PlayToWait(kHoldMs);
  EXPECT_EQ(Value(u"n"), "int 30000");
  EXPECT_GE(ticks, 3);
}

TEST_F(ScriptStatements, NestingIsBoundedOnOneLine) {
  std::u16string deep;
  // Each if is the body of the one before it, so the whole line is a single statement 1000 levels
  // deep, far beyond the 201 scopes that can be saved. It has to end in a report and a halt, not
  // in exhausted native stack.
  for (int32_t i = 0; i < 1000; ++i) deep += u"if (true) ";
  deep += u"x = 1;";
  Load({u"int x = 0;", deep, kHold});
  PlayToWait(kHoldMs);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(), "Message: Stack overflow");
  EXPECT_NE(manager.GetState(), kScriptPlaying);
}

TEST_F(ScriptStatements, TheScopeAndFrameStacksRefuseTheirTwoHundredAndSecondPush) {
  CScriptInterpreter* interpreter = Interpreter();
  // A push is refused when more than 200 entries are held: the 201st finds 200 and passes, the
  // 202nd finds 201 and fails. The refused push leaves nothing behind, so 201 calls of EndBlock
  // balance the stack again.
  for (int32_t i = 1; i <= 201; ++i) ASSERT_EQ(interpreter->PushScope(vCString()), kResultSuccess) << i;
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(interpreter->PushScope(vCString()), kResultBadParameter);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Message: Stack overflow"});
  for (int32_t i = 1; i <= 201; ++i) ASSERT_EQ(interpreter->EndBlock(), kResultSuccess) << i;

  // Both stacks report with the same message, so without this reset the comparison below would
  // find two boxes.
  plat::HeadlessDialogs::Reset();
  for (int32_t i = 1; i <= 201; ++i) ASSERT_EQ(interpreter->PushCallFrame(), kResultSuccess) << i;
  EXPECT_EQ(interpreter->PushCallFrame(), kResultBadParameter);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Message: Stack overflow"});
  for (int32_t i = 1; i <= 201; ++i) interpreter->PopCallFrame();
  EXPECT_EQ(interpreter->program.frames.count, 0);
}

TEST_F(ScriptStatements, FieldsAreWholeExpressionsOverTheScriptsVariables) {
  Load({u"real scale = 2.5;", kHold});
  PlayToWait(kHoldMs);
  struct Case {
    const char16_t* line;
    ResultCode code;
    float value;
  };
  // A field that opens with a parenthesis is read as a whole expression up to the tab, (2 * 3) + 1
  // = 7, while a bare number ends the value, so "2 * 3" gives 2. A string is a bad parameter, and
  // an empty field is a read error.
  for (const Case& c : {Case{u"V: (2 * 3) + 1\tNext: 4", kResultSuccess, 7.0f}, Case{u"V: 2 * 3", kResultSuccess, 2.0f},
                        Case{u"V: (scale * 2)", kResultSuccess, 5.0f}, Case{u"V: scale", kResultSuccess, 2.5f},
                        Case{u"V: 1.23457e+06", kResultSuccess, 1.23457e+06f}, Case{u"V: 0x10", kResultSuccess, 16.0f},
                        Case{u"V: \"text\"", kResultBadParameter, 0.0f}, Case{u"V: ", kResultFileReadWriteError, 0.0f}}) {
    float value = 0.0f;
    // The last argument is the length of the key text ahead of the value: 3 for "V: ", 4 for
    // "Loc:".
    EXPECT_EQ(manager.ReadNumberField(&value, vCString(c.line), 3), c.code) << script_language_test::Scopes::Narrow(c.line);
    if (c.code == kResultSuccess) {
      EXPECT_EQ(value, c.value) << script_language_test::Scopes::Narrow(c.line);
    }
  }
  int32_t integer = 0;
  EXPECT_EQ(manager.ReadIntField(&integer, vCString(u"V: -2.9"), 3), kResultSuccess);
  // The fraction is cut off toward zero; rounding down would give -3.
  EXPECT_EQ(integer, -2);
  // Starting at -1 shows that the reader wrote the result, which is 1 for any non-zero number such
  // as 0.5 and 0 for "no".
  float flag = -1.0f;
  EXPECT_EQ(manager.ReadExpressionField(&flag, vCString(u"V: 0.5"), 3), kResultSuccess);
  EXPECT_EQ(flag, 1.0f);
  EXPECT_EQ(manager.ReadExpressionField(&flag, vCString(u"V: no"), 3), kResultSuccess);
  EXPECT_EQ(flag, 0.0f);
  Vec2 point;
  // Each half of the pair is an expression of its own, here 1 and 2.5 * 2 = 5, and spaces around
  // them don't matter. A third value makes the pair malformed.
  EXPECT_EQ(manager.ReadRealPairField(&point, vCString(u"Loc: ( 1 , scale * 2 )"), 4), kResultSuccess);
  EXPECT_EQ(point.x, 1.0f);
  EXPECT_EQ(point.y, 5.0f);
  EXPECT_EQ(manager.ReadRealPairField(&point, vCString(u"Loc: (1, 2, 3)"), 4), kResultBadParameter);
  EXPECT_EQ(manager.ReadRealPairField(&point, vCString(u"Loc:"), 4), kResultFileReadWriteError);

  // A key counts only where a field starts.
  const vCString line(u"\tTexDepth: 5\tDepth: (scale + 1)\tPerpVPIdx: 3");
  float depth = 0.0f;
  // "Depth:" also occurs inside "TexDepth:", whose value is 5. Getting 2.5 + 1 = 3.5 proves that
  // the earlier match was passed over.
  EXPECT_EQ(manager.FindKeyReadNumber(vCString(u"Depth:"), line, &depth), 1);
  EXPECT_EQ(depth, 3.5f);
  int32_t index = -7;
  // "VPIdx:" appears only as the tail of "PerpVPIdx:", so nothing is found and the caller's value
  // stays as it was.
  EXPECT_EQ(manager.FindKeyReadInteger(vCString(u"VPIdx:"), line, &index), 0);
  EXPECT_EQ(index, -7);
  EXPECT_EQ(manager.FindKeyReadInteger(vCString(u"PerpVPIdx:"), line, &index), 1);
  EXPECT_EQ(index, 3);
}

}  // namespace
