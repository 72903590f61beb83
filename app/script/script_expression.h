#pragma once
// The expression language of scripts, read and evaluated in one pass from
// the front of a text: nothing is tokenised or kept, every operand becomes a
// new value at once, and the text keeps what the expression did not use.
//
// Operands: string literals ("...", curly quotes too; \" \t \n \r \\ \%
// escapes and %%name references), numbers (decimal, 0x hexadecimal, reals
// with an exponent as "%g" writes them: 1e-05, 1.23457e+06), the flag words
// true yes false no in any letter case, variables with an optional [index]
// and .method, functions with (arguments), parenthesised groups with an
// optional [index] and .method, each behind any number of the prefixes
// - ! ~. Binary operators by how tightly they bind (tightest first):
//   * / %   + -   << >>   > < >= <=   == !=   &   ^   |   &&   ||
//   = += -= *= /= %= &= |= ^= <<= >>=
// each group associating to the left (inside an expression an assignment
// acts on a copy; only the assignment statement changes a variable). An
// expression ends before ) ] , { } ; and at "//".
//
// Results: 0 (2 from the operand readers when they made a value), 6 for a
// malformed text or a value of the wrong kind, 24 when a value cannot be
// made, or the code of what was called. A name that is neither a variable
// nor a function is reported (" : No such variable or function name.").
// Nesting deeper than kScriptNestingLimit (parentheses, indexes, calls) is
// reported as "Stack overflow" and answers 6.
#include <cstdint>

#include "app/script/script_variables.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class ScriptText;

inline constexpr int32_t kScriptNestingLimit = 200;

// The operator at the front (removed, the text trimmed); -1 and nothing
// removed when there is none.
int32_t ScanOperator(ScriptText& text);
// How tightly the operator binds: smaller binds tighter; 0 for none.
int32_t ScriptOperatorRank(int32_t op);

ResultCode ParseExpression(const ScriptEvalContext& context, CScriptVariable** out, ScriptText& text);
// "(" expression ")" [index] [.method]: 0 when the text does not begin with
// "(" (nothing read), 2 with a value.
ResultCode ParseParenthesised(const ScriptEvalContext& context, CScriptVariable** out, ScriptText& text);
ResultCode ParseOperand(const ScriptEvalContext& context, CScriptVariable** out, ScriptText& text);

// A value of the kind wanted, from a parenthesised group (what follows the
// group stays) or else a whole expression.
ResultCode EvaluateReal(const ScriptEvalContext& context, float* out, ScriptText& text);
// Reals truncated toward zero, held to the 32-bit range.
ResultCode EvaluateInteger(const ScriptEvalContext& context, int32_t* out, ScriptText& text);
ResultCode EvaluateIntegerValue(const ScriptEvalContext& context, int32_t* out, ScriptText& text);
ResultCode EvaluateFlag(const ScriptEvalContext& context, int32_t* out, ScriptText& text);
// A string literal, or a value written as text.
ResultCode EvaluateText(const ScriptEvalContext& context, vCString* out, ScriptText& text);
ResultCode EvaluateStringLiteral(const ScriptEvalContext& context, vCString* out, ScriptText& text);
// The content of a literal with its escapes and references resolved.
ResultCode ExpandStringLiteral(const ScriptEvalContext& context, vCString* value);
// Drops the "=" of an initial value: 6 when nothing is left.
ResultCode StripInitializerEquals(ScriptText& text);
// The assignment statement on a named variable with the text after its
// name: "++", "--", "= {list}", or an assignment operator and an
// expression.
ResultCode ExecuteAssignment(const ScriptEvalContext& context, CScriptVariable* variable, ScriptText& text);

// The text a string takes from the value: "%d", "%g", true/false, a string
// as it is; false for the other kinds.
bool ScriptValueText(const CScriptVariable* value, vCString* out);

// The name's value as an operand (the name already removed, the text
// trimmed): a flag word, a built-in function, a variable (with its index
// and method) or a script function's result.
ResultCode ResolveNameOperand(const ScriptEvalContext& context, const vCString& name, const ScriptPrefixes& prefixes,
                              CScriptVariable** out, ScriptText& text);
// A script function run for its value inside an expression.
ResultCode CallFunctionForValue(const ScriptEvalContext& context, CScriptVariable** out, const vCString& name,
                                ScriptText& text);
// A built-in function: 0 when the name is none, 2 with a new value in *out,
// else the failure.
ResultCode CallBuiltinFunction(const ScriptEvalContext& context, const vCString& name, CScriptVariable** out,
                               ScriptText& text);

// The built-ins that ask the program (script_queries.cpp): the painting,
// mouse, key, tool and layer queries, YesNoBox and the file functions; as
// CallBuiltinFunction answers.
ResultCode CallProgramQuery(const ScriptEvalContext& context, const vCString& name, CScriptVariable** out,
                            ScriptText& text);
// The file functions (script_file_functions.cpp): the name's index, -1 for
// none; the call from its "(" to its ")" and the function's flag. 0, 6 for
// a malformed call.
int32_t FileFunctionIndex(const vCString& name);
ResultCode EvaluateFileFunction(const ScriptEvalContext& context, int32_t index, int32_t* out, ScriptText& text);

// The framework's error report of code 6 with the detail.
void ReportScriptValueError(const vCString& detail);

// One level deeper into nested expressions and statements: false (after the
// "Stack overflow" box) when that would pass kScriptNestingLimit. Each true
// is paired with a LeaveScriptNesting.
bool EnterScriptNesting();
void LeaveScriptNesting();
