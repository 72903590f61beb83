// The built-in statements and functions of the language: of the statements
// only ScriptFile here and the annotations' (script_annotation_statements.cpp)
// are built; no name is a built-in function.
#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"

namespace {

// The string argument between the statement's parentheses, and its ";".
ResultCode ReadStringArgument(const ScriptEvalContext& context, ScriptText& text, vCString* out) {
  if (!text.Take(u"(")) return kResultBadParameter;
  EvalResultHolder value;
  if (const ResultCode code = ParseExpression(context, value.Slot(), text); code != kResultSuccess) return code;
  if (value.Get() == nullptr || value.Get()->kind != kScriptString) return kResultBadParameter;
  if (!text.Take(u")")) return kResultBadParameter;
  text.Take(u";");
  *out = static_cast<const CScriptVarDef::CStringVariable*>(value.Get())->value;
  return kResultSuccess;
}

}  // namespace

ResultCode CScriptInterpreter::DispatchBuiltinStatement(const vCString& word) {
  if (word == u"ScriptFile") {
    text_.Remove(word.GetLength());
    text_.Trim();
    vCString path;
    if (const ResultCode code = ReadStringArgument(Context(), text_, &path); code != kResultSuccess) return code;
    const ResultCode code = IncludeScriptFile(path);
    return code == kResultSuccess ? kResultHandled : code;
  }
  return DispatchAnnotationStatement(word);
}

ResultCode CallBuiltinFunction(const ScriptEvalContext& /*context*/, const vCString& /*name*/, CScriptVariable** out,
                               ScriptText& /*text*/) {
  if (out != nullptr) *out = nullptr;
  return kResultSuccess;
}
