// The built-in functions and statements of the language are not built yet:
// no name is one of them.
#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"

ResultCode CScriptInterpreter::DispatchBuiltinStatement(const vCString& /*word*/) { return kResultSuccess; }

ResultCode CallBuiltinFunction(const ScriptEvalContext& /*context*/, const vCString& /*name*/, CScriptVariable** out,
                               ScriptText& /*text*/) {
  if (out != nullptr) *out = nullptr;
  return kResultSuccess;
}
