// The text of a played script's InputBox as the script input pane reads it:
// lines split at LF or CR, the label before each "$$" and the variable name
// after it, looked up among a script's variables of every kind. The input
// is 8-bit text in the program's code page.
#include <initializer_list>

#include "app/script/script_interpreter.h"
#include "app/script/script_variables.h"
#include "app/ui/panes/script_input_pane.h"
#include "fuzz/fuzz_support.h"

namespace {

CScriptVarDef::CIntVariable g_width(800);
CScriptVarDef::CRealVariable g_scale(0.5f);
CScriptVarDef::CStringVariable g_title(vCString(u"Sea"));
CScriptVarDef::CFlagVariable g_glaze(1);
CScriptVarDef::CIntArrayVariable g_list;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  InstallScriptLanguage();
  g_width.name = vCString(u"width");
  g_scale.name = vCString(u"Scale");
  g_title.name = vCString(u"title");
  g_glaze.name = vCString(u"glaze");
  g_list.name = vCString(u"list");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vCArray<void*> variables;
  for (CScriptVariable* variable : std::initializer_list<CScriptVariable*>{&g_width, &g_scale, &g_title, &g_glaze, &g_list})
    (void)variables.Add(variable);
  const CTN3ScriptInputPaneData record(vCString(reinterpret_cast<const char*>(data), static_cast<int32_t>(size)), variables);
  CTN3ScriptInputPane pane;
  if (pane.ParseInputSpec(&record) == kResultSuccess) {
    // Every entry is a label with a name, the name one the record holds.
    for (int32_t i = 0; i < pane.GetVariableNames().count; ++i) {
      const vCString& name = pane.GetVariableNames().data[i];
      if (!name.IsEmpty() && pane.FindVariable(name, &record) == nullptr) __builtin_trap();
    }
    if (pane.GetLabels().count != pane.GetVariableNames().count) __builtin_trap();
  }
  fuzz::ForgetReports();
  return 0;
}
