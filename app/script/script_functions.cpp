// Script functions called as statements and inside expressions are run by
// the functions' own code, which is not built yet: a call is refused, its
// arguments freed.
#include "app/script/script_interpreter.h"

ResultCode CScriptInterpreter::CallUserFunction(CScriptVarDef::CFunction* /*function*/,
                                                vCArray<CScriptVariable*>& arguments) {
  for (int32_t i = 0; i < arguments.count; ++i) delete arguments.data[i];
  arguments.Free();
  return kResultNotImplemented;
}

ResultCode CScriptInterpreter::RunFunctionToReturn(CScriptVariable** out) {
  if (out != nullptr) *out = nullptr;
  return kResultBadParameter;
}
