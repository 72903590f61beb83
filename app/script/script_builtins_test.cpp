/*
 * Plays short scripts and evaluates single expressions, then compares the described values ("real
 * 0.5", "int 1"), the boxes shown and the playback state with what is expected. Expression tests
 * use Scopes alone; statement tests go through a fixture whose manager keeps its state from one
 * play to the next, so most loops stop it after each round. Questions are answered from a queue of
 * headless dialog answers, which has to be reset and filled before the script is loaded. The last
 * test works on the input services directly, between installing the script language and clearing
 * it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/script/script_language_test_support.h"
#include "app/ui/script_input_services.h"

namespace builtins_test {

using script_language_test::Boxes;
using script_language_test::PlayedScript;
using script_language_test::Scopes;

using script_language_test::kHold;
using script_language_test::kHoldMs;

// Skips the five characters of "real " and reads the number behind them. For a description of
// another kind stof finds no number and throws, which fails the test.
float RealOf(const std::string& described) { return std::stof(described.substr(5)); }

TEST(ScriptBuiltinFunctions, MathFunctionsTakeRealsAndInts) {
  Scopes scopes;
  struct Case {
    const char16_t* expression;
    float value;
  };
  // abs and mod work on whole numbers, fabs and fmod on reals: abs(-2.7) is 2, and mod(7.9, 3) is
  // 7 mod 3 = 1. The result of mod takes the sign of the first argument, and a divisor of 0.5
  // becomes 0 and gives 0 instead of a division by zero.
  for (const Case& c : {Case{u"sin(3.14159265)", 0.0f}, Case{u"atan2(1, 0)", 1.5707964f}, Case{u"abs(-2.7)", 2.0f},
                        Case{u"fabs(-2.7)", 2.7f}, Case{u"mod(7.9, 3)", 1.0f}, Case{u"mod(-7, 3)", -1.0f},
                        Case{u"mod(5, 0.5)", 0.0f}, Case{u"fmod(7.5, 2)", 1.5f}, Case{u"pow(2, 10)", 1024.0f},
                        Case{u"sqrt(16) + log10(100)", 6.0f}, Case{u"exp(0) * cos(0)", 1.0f}}) {
    const std::string value = scopes.Evaluate(c.expression);
    // rfind from position 0 finds the prefix only at the very start. The kind is asserted before
    // RealOf cuts the prefix off.
    ASSERT_EQ(value.rfind("real ", 0), 0u) << Scopes::Narrow(c.expression) << " " << value;
    EXPECT_NEAR(RealOf(value), c.value, 1e-5f) << Scopes::Narrow(c.expression);
  }
  // No brackets, too few arguments, a string for a number, and a missing comma.
  for (const char16_t* bad : {u"sin 1", u"pow(2)", u"sin(\"x\")", u"atan2(1 0)"})
    EXPECT_EQ(scopes.Evaluate(bad).rfind("error", 0), 0u) << Scopes::Narrow(bad);
  // Names are exact: Sin is no built-in.
  EXPECT_EQ(scopes.Evaluate(u"Sin(1)").rfind("error", 0), 0u);
}

TEST(ScriptBuiltinFunctions, RandomStaysInItsRangeAndNoiseNeedsTwoArguments) {
  Scopes scopes;
  // Random values differ from draw to draw, so the ranges are checked over many draws. The upper
  // bound is excluded for Random and included for Cloud.
  for (int32_t i = 0; i < 200; ++i) {
    const float r = RealOf(scopes.Evaluate(u"Random()"));
    EXPECT_TRUE(r >= 0.0f && r < 1.0f) << r;
    const float ten = RealOf(scopes.Evaluate(u"Random(10)"));
    EXPECT_TRUE(ten >= 0.0f && ten < 10.0f) << ten;
    const float span = RealOf(scopes.Evaluate(u"Random(5, 6)"));
    EXPECT_TRUE(span >= 5.0f && span < 6.0f) << span;
    // Coordinates this large are far outside the range of a 32-bit integer, yet the result must
    // stay between 0 and 1.
    const float noise = RealOf(scopes.Evaluate(u"Cloud(1e30, -1e30)"));
    EXPECT_TRUE(noise >= 0.0f && noise <= 1.0f) << noise;
  }
  // One argument to Noise is no error but gives 0; no argument at all is an error.
  EXPECT_EQ(scopes.Evaluate(u"Noise(3)"), "real 0");
  EXPECT_EQ(scopes.Evaluate(u"Noise()").rfind("error", 0), 0u);
}

class ScriptBuiltinStatements : public PlayedScript {
 protected:
  std::vector<std::string> Play(const std::vector<std::u16string>& lines) { return PlayToHold(lines); }
};

TEST_F(ScriptBuiltinStatements, PlacementAndColourAreSetReadAndRestored) {
  // The values are chosen to hit the limits: scale 0 and 5000 end at 0.001 and 1000, hue 1.25
  // wraps to 0.25 and -0.25 to 0.75, saturation 2 and metal 3 are cut to 1. PushState stands
  // before the rotation and the green, so PopState must bring back angle 0 and red 1.
  const std::vector<std::string> boxes = Play({
      u"SetTransScale(0, 5000);",
      u"real sx = TransScaleX(); real sy = TransScaleY();",
      u"SetTransCentre(10, 20); SetTransOffset(-3, 4);",
      u"real cx = TransCentreX(); real oy = TransOffsetY();",
      u"SetColourHLS(1.25, 0.5, 2);",
      u"real h = ColourH(); real s = ColourS();",
      u"SetColourHLS(-0.25, 0.5, 1);",
      u"real h2 = ColourH();",
      u"SetColourRGB(1, 0, 0.5); SetColourMetal(3);",
      u"real r = ColourR(); real b = ColourB(); real metal = ColourMetal();",
      u"PushState();",
      u"SetTransRotation(1); SetColourRGB(0, 1, 0);",
      u"real turned = TransRotation();",
      u"PopState();",
      u"real back = TransRotation(); real red = ColourR();",
      u"Assert(1); Assert(true);",
  });
  // An error would have been shown in a box, so an empty list means that every line ran.
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  const std::vector<std::pair<const char16_t*, const char*>> values = {
      {u"sx", "real 0.001"}, {u"sy", "real 1000"}, {u"cx", "real 10"},  {u"oy", "real 4"},
      {u"h", "real 0.25"},   {u"s", "real 1"},     {u"h2", "real 0.75"}, {u"r", "real 1"},
      {u"b", "real 0.5"},    {u"metal", "real 1"}, {u"turned", "real 1"}, {u"back", "real 0"},
      {u"red", "real 1"},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(Value(name), value) << Scopes::Narrow(name);
}

TEST_F(ScriptBuiltinStatements, RefusedStatementsAndAFailedAssert) {
  // Malformed calls, and the queries of a painting, a canvas or a tool
  // where there is none.
  for (const char16_t* line : {u"PopState();", u"SetTransScale(1);", u"MessageBox(3);", u"Randomize(1);",
                               u"int w = PaintingWidth();", u"string n = LayerName(0);",
                               u"real v = CurrentToolSetting(1);", u"flag y = YesNoBox(3);", u"SampleMouse(1);",
                               u"InputBox(\"Count $$nobody\");", u"InputBox(\"Count $$\");",
                               u"flag f = FileExists();"}) {
    const std::vector<std::string> boxes = Play({line});
    EXPECT_FALSE(boxes.empty()) << Scopes::Narrow(line);
    EXPECT_NE(manager.GetState(), kScriptPlaying) << Scopes::Narrow(line);
    (void)manager.Stop();
  }
  std::u16string pushes;
  // Limit + 1 pushes, all of which must succeed; the second play adds one more, which must fail.
  for (int32_t i = 0; i <= CScriptInterpreter::kSavedStateLimit; ++i) pushes += u"PushState(); ";
  std::vector<std::string> boxes = Play({pushes});
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_EQ(Interpreter()->SavedStateCount(), CScriptInterpreter::kSavedStateLimit + 1);
  (void)manager.Stop();
  boxes = Play({pushes + u"PushState();"});
  EXPECT_FALSE(boxes.empty());
  (void)manager.Stop();

  // A failed assertion asks; No ends the playback, Yes goes on.
  for (const bool keepRunning : {false, true}) {
    // The queue is emptied first, so an answer left from the round before cannot be used for this
    // question.
    plat::HeadlessDialogs::Reset();
    plat::HeadlessDialogs::QueueMessageBoxAnswer(keepRunning ? plat::kMessageBoxAnswerYes : plat::kMessageBoxAnswerNo);
    // 0.5 is not zero, but Assert turns it into the integer 0, so the assertion fails.
    Load({u"Assert(0.5);", u"int after = 1;", kHold});
    PlayToWait(kHoldMs, 2000);
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Debug 'Assert' failed: ", 0), 0u) << boxes[0];
    // The script ends in a hold, so it is still playing if Yes let it go on.
    EXPECT_EQ(manager.GetState() == kScriptPlaying, keepRunning);
    if (keepRunning) {
      EXPECT_EQ(Value(u"after"), "int 1");
    }
    (void)manager.Stop();
  }

  // Gives the caption's id a text for as long as this object lives. The box is then recorded as
  // caption, colon and message.
  const script_test::ScriptStrings strings({{0xB2D060A2u, u"Script Message"}});
  boxes = Play({u"MessageBox(\"Hello \" + 2);"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Script Message: Hello 2");
}

TEST_F(ScriptBuiltinStatements, TheMouseQueriesReadTheSampleTheWaitsAndSampleMouseTook) {
  // Three stages read the same queries: after SampleMouse with no canvas, after a pen sample, and
  // after a click. Each stage stores into its own variables, so all can be checked at the end.
  Load({u"SampleMouse();",
        u"real x0 = MouseX(); real p0 = MousePressure(); real t0 = MouseTilt(); int e0 = MouseEventType();",
        u"flag button = MouseButtonIsDown(); int tool = CurrentToolID(); int layers = LayerCount();",
        u"WaitSampleMouse();",
        u"real x1 = MouseX(); real y1 = MouseY(); real p1 = MousePressure(); real o1 = MouseOrientation();",
        u"int e1 = MouseEventType(); flag i1 = MouseInverted();",
        u"WaitResumeAtMouse();",
        u"real x2 = MouseX(); int e2 = MouseEventType(); flag i2 = MouseInverted();", kHold});
  // Playback stops at WaitSampleMouse before the hold is reached, and the state must say which
  // wait it is.
  PlayToWait(kHoldMs, 100);
  ASSERT_EQ(manager.GetState(), kScriptWaitingForSample) << testing::PrintToString(Boxes());
  StrokeSample sample;
  sample.x = 12.5f;
  sample.y = 7.0f;
  sample.pressure = 0.25f;
  sample.azimuth = 0.125f;
  // Handing over the sample ends the wait, so the next PlayToWait runs on to WaitResumeAtMouse.
  manager.TakeCanvasSample(sample, 1, 1);
  PlayToWait(kHoldMs, 100);
  ASSERT_EQ(manager.GetState(), kScriptWaitingForClick);
  // Only x changes, so x2 proves that the click brought its own sample. The click must also turn
  // event type and inverted from 1 back to 0.
  sample.x = 3.0f;
  manager.TakeCanvasClick(sample, 0);
  PlayToWait(kHoldMs, 100);
  EXPECT_EQ(manager.GetState(), kScriptPlaying);
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  const std::vector<std::pair<const char16_t*, const char*>> values = {
      // Without a canvas and a tablet: the fresh sample, no button down.
      {u"x0", "real 0"},     {u"p0", "real 1"},     {u"t0", "real 1"},      {u"e0", "int -1"},
      {u"button", "flag 0"}, {u"tool", "int 0"},    {u"layers", "int 0"},
      // The canvas's pen sample while the script waited for it.
      {u"x1", "real 12.5"},  {u"y1", "real 7"},     {u"p1", "real 0.25"},   {u"o1", "real 0.125"},
      {u"e1", "int 1"},      {u"i1", "flag 1"},
      // The click that let the script go on.
      {u"x2", "real 3"},     {u"e2", "int 0"},      {u"i2", "flag 0"},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(Value(name), value) << Scopes::Narrow(name);
}

TEST_F(ScriptBuiltinStatements, WaitsAreRefusedInsideAFunctionRunForAValue) {
  // The wait stands inside F, which is called for its value by the initialiser of x. The playback
  // must stop with the message and must not hang in a wait.
  for (const char16_t* wait : {u"WaitSampleMouse();", u"WaitResumeAtMouse();", u"InputBox(\"Go\");"}) {
    const std::vector<std::string> boxes =
        Play({u"int F() {", wait, u"return 1;", u"}", u"int x = F();", u"int after = 1;"});
    EXPECT_EQ(manager.GetState(), kScriptStopped) << Scopes::Narrow(wait);
    ASSERT_FALSE(boxes.empty()) << Scopes::Narrow(wait);
    EXPECT_NE(boxes[0].find("cannot wait"), std::string::npos) << boxes[0];
    (void)manager.Stop();
  }
  // As a statement an input box waits for its pane; with nobody to show it
  // the playback ends quietly.
  const std::vector<std::string> boxes = Play({u"int count = 2;", u"InputBox(\"How many $$count?\");"});
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_EQ(manager.GetState(), kScriptStopped);
}

TEST_F(ScriptBuiltinStatements, YesNoBoxGivesTheAnswer) {
  const script_test::ScriptStrings strings({{0xB2D060A1u, u"Script Question"}});
  for (const bool yes : {true, false}) {
    plat::HeadlessDialogs::Reset();
    plat::HeadlessDialogs::QueueMessageBoxAnswer(yes ? plat::kMessageBoxAnswerYes : plat::kMessageBoxAnswerNo);
    // The prompt is joined from string, integer and string, so this also checks that the argument
    // is read as an expression.
    Load({u"flag answer = YesNoBox(\"Paint \" + 3 + \" more?\");", kHold});
    PlayToWait(kHoldMs, 100);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Script Question: Paint 3 more?"});
    EXPECT_EQ(Value(u"answer"), yes ? "flag 1" : "flag 0");
    (void)manager.Stop();
  }
}

// The sound files a script plays, as the annotations are handed them.
class HeardSounds final : public CScriptAnnotationManager {
 public:
  // Records the path and reports success without playing anything.
  ResultCode PlayAudioFile(const vCString& path) override {
    heard.push_back(script_language_test::Scopes::Narrow(path.c_str()));
    return kResultSuccess;
  }
  std::vector<std::string> heard;
};

TEST_F(ScriptBuiltinStatements, PlaySoundFilePlaysAFileOfTheScriptsFolderAndAsksForAnyOther) {
  auto* sounds = new HeardSounds();
  // The manager's own annotations are destroyed before the pointer is replaced, as nothing else
  // here would release them. The new object then belongs to the manager; the test keeps its
  // pointer only to read what was heard.
  manager.annotations->destroy(1);
  manager.annotations = sounds;
  std::vector<std::string> boxes = Play({u"PlaySoundFile(\"beep.wav\");"});
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  ASSERT_EQ(sounds->heard.size(), 1u);
  // The script gave just the file name, but the player must get the full path below the script's
  // folder.
  const std::u16string whole = tintora_test::PathBelow(folder_, "beep.wav");
  EXPECT_EQ(sounds->heard[0], script_language_test::Scopes::Narrow(whole.c_str())) << "the path made whole";
  (void)manager.Stop();
  // A file elsewhere is the user's to allow; refused, the statement fails.
  plat::HeadlessDialogs::Reset();
  plat::HeadlessDialogs::QueueMessageBoxAnswer(plat::kMessageBoxAnswerNo);
  Load({u"PlaySoundFile(\"/etc/hostname\");", kHold});
  PlayToWait(kHoldMs, 100);
  boxes = Boxes();
  // The question comes first and at least one more box follows the refusal. The path appears in
  // the question with backslashes.
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("\\etc\\hostname"), std::string::npos) << boxes[0];
  EXPECT_NE(manager.GetState(), kScriptPlaying);
  // Still the one sound of the first script: the refused file never reached the annotations.
  EXPECT_EQ(sounds->heard.size(), 1u);
}

TEST(ScriptInputValues, ARowShowsTheValueAndItsTextIsReadAsTheVariablesKindReadsIt) {
  // Installs the language whose input services are used below; the last line of the test clears it
  // again.
  InstallScriptLanguage();
  CScriptInputServices* answers = GetScriptInputServices();
  ASSERT_NE(answers, nullptr);
  CScriptVarDef::CIntVariable count(800);
  CScriptVarDef::CRealVariable size(0.5f);
  CScriptVarDef::CFlagVariable on(1);
  CScriptVarDef::CStringVariable title(vCString(u"Sea"));
  CScriptVarDef::CIntArrayVariable list;
  count.name = vCString(u"count");
  EXPECT_EQ(std::u16string(answers->GetItemName(&count).c_str()), u"count");
  struct Shown {
    CScriptVariable* variable;
    int32_t kind;
    const char16_t* text;
  };
  for (const Shown& c : {Shown{&count, kScriptInputInt, u"800"}, Shown{&size, kScriptInputReal, u"0.5"},
                         Shown{&on, kScriptInputFlag, u"1"}, Shown{&title, kScriptInputString, u"Sea"}}) {
    EXPECT_EQ(answers->GetItemKind(c.variable), c.kind);
    EXPECT_EQ(std::u16string(answers->GetItemText(c.variable).c_str()), c.text);
  }
  // A whole real is shown without a point or zeros.
  size.value = 2.0f;
  EXPECT_EQ(std::u16string(answers->GetItemText(&size).c_str()), u"2");
  struct Case {
    CScriptVariable* variable;
    const char16_t* typed;
    ResultCode code;
    const char* value;
  };
  // Reading stops at the first character that cannot belong to the number: "  -3.25e1 px" is
  // -32.5, "3,5" is 3, and "7e" is 7 because the exponent has no digits. Text without a number
  // gives 0, and 1e400 is held at the largest float. An array cannot be typed in, so it is refused
  // and stays as it was.
  for (const Case& c : {Case{&count, u" 1024 ", kResultSuccess, "int 1024"}, Case{&count, u"-12", kResultSuccess, "int -12"},
                        Case{&count, u"", kResultSuccess, "int 0"}, Case{&size, u"2.5", kResultSuccess, "real 2.5"},
                        Case{&size, u"  -3.25e1 px", kResultSuccess, "real -32.5"}, Case{&size, u".5", kResultSuccess, "real 0.5"},
                        Case{&size, u"3,5", kResultSuccess, "real 3"}, Case{&size, u"7e", kResultSuccess, "real 7"},
                        Case{&size, u"wide", kResultSuccess, "real 0"}, Case{&size, u"-", kResultSuccess, "real 0"},
                        Case{&size, u"1e400", kResultSuccess, "real 3.40282e+38"},
                        Case{&size, u"-1e400", kResultSuccess, "real -3.40282e+38"}, Case{&on, u"0", kResultSuccess, "flag 0"},
                        Case{&on, u"1", kResultSuccess, "flag 1"},
                        Case{&title, u"Harbour at dusk", kResultSuccess, "string Harbour at dusk"},
                        Case{&list, u"1", kResultBadParameter, "kind 8"}}) {
    EXPECT_EQ(answers->SetItemText(c.variable, vCString(c.typed)), c.code) << Scopes::Narrow(c.typed);
    EXPECT_EQ(script_language_test::Describe(c.variable), c.value) << Scopes::Narrow(c.typed);
  }
  SetScriptLanguage(nullptr);
}

}  // namespace builtins_test
