#pragma once
// The common steps of a "." method call on a script variable: the name and
// its "(", the table lookup, the "," between arguments and the closing ")".
#include <cstdint>

#include "app/script/script_text.h"
#include "framework/core/wide_string.h"

class CScriptManager;

// The name up to the first delimiter, then "(": 6 when either is missing.
ResultCode ReadMethodName(ScriptText& text, vCString* name);
// The name's index in the table; -1 when it is not there (exact case).
int32_t FindMethod(const vCString& name, const char16_t* const* table, int32_t count);
ResultCode ReadArgumentSeparator(ScriptText& text);
ResultCode CloseMethodCall(ScriptText& text);

// The files a played script reaches (script_file_methods.cpp). The path a
// script names, "/" taken as "\", made whole against the played script's
// folder when it is relative.
vCString ScriptWholePath(CScriptManager* manager, const vCString& text);
// Whether the played script may read (writing 0) or write the file: below
// the temporary folder, the script's own folder or the user's scripts
// folder at once; any other only after the user's Yes to the question that
// names it. Never without a manager.
bool ScriptMayUseFile(CScriptManager* manager, const vCString& path, int32_t writing);
