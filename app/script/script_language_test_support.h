#pragma once
// For the script language's tests: expressions evaluated over scopes of a
// test's own, values written as "kind value" text, and a script played
// through a real script manager to its last "Wait:".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_text.h"
#include "app/script/script_variables.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/input_state.h"
#include "platform/testing/temp_folder.h"

namespace script_language_test {

// "int 14", "real 3.5", "flag 1", "string abc", or "error N".
inline std::string Describe(const CScriptVariable* value) {
  if (value == nullptr) return "none";
  std::string out;
  switch (value->kind) {
    case kScriptReal: {
      char text[48];
      std::snprintf(text, sizeof(text), "real %g", static_cast<double>(static_cast<const CScriptVarDef::CRealVariable*>(value)->value));
      return text;
    }
    case kScriptInt: return "int " + std::to_string(static_cast<const CScriptVarDef::CIntVariable*>(value)->value);
    case kScriptFlag: return "flag " + std::to_string(static_cast<const CScriptVarDef::CFlagVariable*>(value)->value);
    case kScriptString: {
      out = "string ";
      const vCString& text = static_cast<const CScriptVarDef::CStringVariable*>(value)->value;
      for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      }
      return out;
    }
    default: return "kind " + std::to_string(value->kind);
  }
}

// Scopes of the test's own, with no script running.
struct Scopes {
  CScriptVarList scope;
  vCArray<CScriptVarList*> stack;
  CScriptVarList globals;
  CScriptFuncList functions;
  Scopes() { globals.redeclare = 1; }
  ~Scopes() {
    for (int32_t i = 0; i < stack.count; ++i) delete stack.data[i];
  }
  ScriptEvalContext Context() {
    ScriptEvalContext context;
    context.scope = &scope;
    context.stack = &stack;
    context.globals = &globals;
    context.functions = &functions;
    return context;
  }
  // Declares "kind name = value" in the current scope.
  void Declare(int32_t kind, const char16_t* text) {
    ScriptText declaration(text);
    ASSERT_EQ(scope.DeclareVariable(Context(), kind, declaration, nullptr), kResultSuccess) << Narrow(text);
  }
  // The whole expression's value, and what was left unread in *rest.
  std::string Evaluate(const char16_t* expression, std::string* rest = nullptr) {
    ScriptText text(expression);
    EvalResultHolder value;
    const ResultCode code = ParseExpression(Context(), value.Slot(), text);
    if (rest != nullptr) *rest = Narrow(text.ToString().c_str());
    if (code != kResultSuccess) return "error " + std::to_string(code);
    return Describe(value.Get());
  }
  static std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
  }
};

// The message boxes shown since the last reset, as "caption: text".
inline std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes())
    out.push_back(Scopes::Narrow(box.caption.c_str()) + ": " + Scopes::Narrow(box.text.c_str()));
  return out;
}

// The wait a test's script ends on: it holds the playback where the test
// reads the script's variables.
inline const std::u16string kHold = u"Wait: 1:0.000s";
constexpr uint32_t kHoldMs = 60000;

// A script played by a manager with the program's language, in real time
// on the manual clock.
class PlayedScript : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ManualClock::Reset();
    plat::HeadlessDialogs::Reset();
    plat::ResetInputStateForTesting();
    InstallScriptLanguage();
    folder_ = tintora_test::MakeTempFolder("script");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    SetScriptLanguage(nullptr);
    plat::HeadlessDialogs::Reset();
    std::filesystem::remove_all(folder_);
  }
  // Loads the lines as a script file and plays them (kept waits).
  void Load(const std::vector<std::u16string>& lines, const std::string& name = "test.tsc") {
    script_test::WriteScriptFile(folder_ / name, lines);
    const vCFRef path(vCString(tintora_test::PathBelow(folder_, name).c_str()));
    ASSERT_EQ(manager.LoadScript(&path), kResultSuccess);
    ASSERT_EQ(manager.Play(1), kResultSuccess);
  }
  // Plays the lines with the hold after them, the message box answers
  // queued first, up to the hold or the playback's end: the boxes shown.
  std::vector<std::string> PlayToHold(const std::vector<std::u16string>& lines,
                                      const std::vector<int32_t>& answers = {}) {
    plat::HeadlessDialogs::Reset();
    for (const int32_t answer : answers) plat::HeadlessDialogs::QueueMessageBoxAnswer(answer);
    std::vector<std::u16string> all = lines;
    all.push_back(kHold);
    Load(all);
    PlayToWait(kHoldMs, 2000);
    return Boxes();
  }
  // Ticks until a kept wait of `waitMs` holds the script (the last line of
  // a test's script), the playback ends, or `ticks` ticks have passed: the
  // ticks it took.
  int32_t PlayToWait(uint32_t waitMs, int32_t ticks = 10000) {
    for (int32_t tick = 1; tick <= ticks; ++tick) {
      (void)manager.PlaybackTick();
      if (manager.GetState() != kScriptPlaying) return tick;
      if (manager.wait.length == waitMs) return tick;
    }
    return ticks;
  }
  CScriptInterpreter* Interpreter() { return CTintoraScriptLanguage::InterpreterOf(&manager); }
  std::string Value(const char16_t* name) {
    return Describe(Interpreter()->FindVariable(vCString(name)));
  }

  std::filesystem::path folder_;
  CScriptManager manager;
};

}  // namespace script_language_test
