// Script text run by the script language: the statements of a played script
// (declarations, blocks, loops, branches, waits, block tags, comments,
// functions called as statements and for values, included files) and a
// field's expression, within a statement budget. An input that begins with
// FF FE is UTF-16 text as it stands; any other is 8-bit text, a character a
// byte, so that mutations stay readable statements.
#include <cstdio>
#include <string>

#include "app/document/script_manager.h"
#include "app/script/script_interpreter.h"
#include "framework/core/path.h"
#include "fuzz/fuzz_script_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/folders.h"

namespace {

constexpr int32_t kStatementBudget = 4000;

fuzz::ScriptFile g_script;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  InstallScriptLanguage();
  g_script.Place(u"script_language_fuzz.tsc");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_script.Write(data, size);
  {
    CScriptManager manager;
    const vCFRef script(g_script.ProgramPath());
    if (manager.LoadScript(&script) == kResultSuccess && manager.Play(size % 2 == 0 ? 1 : 0) == kResultSuccess) {
      // The playback step's own loop, with a budget a fuzzer can afford; the
      // budget of the program's ticks is tried by the tests.
      CScriptLanguage* language = GetScriptLanguage();
      // A function run for a value that never returns is given up within
      // the fuzzer's budget too.
      if (CScriptInterpreter* interpreter = CTintoraScriptLanguage::InterpreterOf(&manager))
        interpreter->valueCallStatementLimit = kStatementBudget;
      for (int32_t n = 0; n < kStatementBudget && manager.GetState() == kScriptPlaying; ++n) {
        if (manager.line.text.IsEmpty() && manager.ReadNextLine() != kResultSuccess) continue;
        const ResultCode code = language->StepStatement(&manager);
        if (code != kResultSuccess && code != kResultHandled && code != kResultCancelled) {
          manager.ReportScriptError(vCString());
          (void)manager.Stop();
        }
        plat::ManualClock::Advance(manager.wait.length > 1000 ? 1000 : manager.wait.length);
      }
      // The first line once more, as a field's expression over what the
      // script declared.
      vCString first = manager.line.copy;
      float value = 0.0f;
      (void)manager.ReadNumberField(&value, first, 0);
      Vec2 point;
      (void)manager.ReadRealPairField(&point, first, 0);
      (void)manager.PlaybackTick();
    }
  }
  g_script.Remove();
  fuzz::ForgetReports();
  return 0;
}
