#pragma once
// What a played script's "InputBox" asks its user: the input specification,
// a text of lines, each a label and, after "$$", the name of one of the
// script's variables. A line without a name is shown as text; a line naming
// a variable the script does not have is left out.
//
// Main thread only.
#include <cstdint>

#include "app/script/script_variables.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

// What ends a variable's name after "$$": blanks, line ends and the
// script's operator and punctuation characters.
inline constexpr const char16_t* kInputNameDelimiters = u" (<>=-/?~@#^&!.,;':\"\\[]{}+)*%\t\n\r";

// The first variable of the list with that name, letter case aside; an
// empty name matches a variable without a name. Null for none.
CScriptVarDef::CVariable* FindInputVariable(const vCString& name, const vCArray<void*>& variables);

// The entries of the specification, in order: label i and name i (empty for
// a text line). The lines are split at LF when the text holds one, else at
// CR; each line, its label and its name are trimmed of tabs, blanks and line
// ends. 6 for a text that is empty once trimmed.
ResultCode ParseInputSpec(const vCString& text, const vCArray<void*>& variables, vCArray<vCString>* labels,
                          vCArray<vCString>* names);
