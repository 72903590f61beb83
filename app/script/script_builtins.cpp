// The built-in functions and statements of the language: of the statements
// only the annotations' are built (script_annotation_statements.cpp); no
// name is a built-in function.
#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"

ResultCode CScriptInterpreter::DispatchBuiltinStatement(const vCString& word) { return DispatchAnnotationStatement(word); }

ResultCode CallBuiltinFunction(const ScriptEvalContext& /*context*/, const vCString& /*name*/, CScriptVariable** out,
                               ScriptText& /*text*/) {
  if (out != nullptr) *out = nullptr;
  return kResultSuccess;
}
