// The string kind: its operators and its "." methods, and the method call's
// common reading of a name, its arguments and its ")".
#include <cstdio>
#include <iterator>

#include "app/script/script_expression.h"
#include "app/script/script_methods.h"
#include "app/script/script_text.h"
#include "app/script/script_variables.h"

namespace {

using CStringVariable = CScriptVarDef::CStringVariable;

// CallMethod uses the position in this table as its case number, from 0 for Left to 10 for SetHex,
// which is the default branch. Reordering the names means renumbering the cases and the test for
// the one-argument methods.
constexpr const char16_t* kStringMethods[] = {u"Left",     u"Right",     u"Mid",  u"ToUpper", u"ToLower", u"Trim",
                                              u"ClipLeft", u"ClipRight", u"Find", u"Length",  u"SetHex"};
constexpr const char16_t* kTrimmed = u" \t\r\n";

// Holds a count or position from the script to 0..length: with length 5, -3 becomes 0 and 9
// becomes 5.
int32_t Held(int32_t n, int32_t length) { return n < 0 ? 0 : (n > length ? length : n); }

}  // namespace

// ---- the method call's common steps ----

ResultCode ReadMethodName(ScriptText& text, vCString* name) {
  int32_t length = 0;
  while (length < text.Length() && !IsScriptDelimiter(text.At(length))) ++length;
  // The name ran to the end of the text, so there can be no "(". The rest is cleared and the name
  // emptied before the failure is returned.
  if (length >= text.Length()) {
    *name = vCString();
    text.Clear();
    return kResultBadParameter;
  }
  *name = text.Peek(length);
  // Blanks between the name and the "(" are allowed: "Left (3)" gives the name "Left" and leaves
  // "3)".
  text.Remove(length);
  text.Trim();
  return text.Take(u"(") ? kResultSuccess : kResultBadParameter;
}

int32_t FindMethod(const vCString& name, const char16_t* const* table, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (name == table[i]) return i;
  return -1;
}

ResultCode ReadArgumentSeparator(ScriptText& text) { return text.Take(u",") ? kResultSuccess : kResultBadParameter; }

ResultCode CloseMethodCall(ScriptText& text) { return text.Take(u")") ? kResultSuccess : kResultBadParameter; }

// ---- string ----

CScriptVariable* CStringVariable::ApplyBinaryOperator(int32_t op, const CScriptVariable* operand) {
  if (operand == nullptr) return nullptr;
  if (op == kScriptOpEqual || op == kScriptOpNotEqual) {
    if (operand->kind != kScriptString) return nullptr;
    const bool equal = value == static_cast<const CStringVariable*>(operand)->value;
    // The comparison's outcome has to match the operator: unequal strings under != give false ==
    // false, hence flag 1.
    return new CScriptVarDef::CFlagVariable((op == kScriptOpEqual) == equal ? 1 : 0);
  }
  vCString text;
  if (!ScriptValueText(operand, &text)) return nullptr;
  // The lengths are added in 64 bits so the sum cannot overflow, and the check comes before
  // anything is joined, so a refused += leaves the string as it was.
  if ((op == kScriptOpAdd || op == kScriptOpAddAssign) &&
      static_cast<int64_t>(value.GetLength()) + text.GetLength() > kScriptStringLimit) {
    ReportScriptValueError(name + vCString(u" : The text would be too long."));
    return nullptr;
  }
  switch (op) {
    case kScriptOpAdd: return new CStringVariable(value + text);
    case kScriptOpAssign: value = text; return this;
    case kScriptOpAddAssign: value += text; return this;
    default: return nullptr;
  }
}

ResultCode CStringVariable::AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) {
  if (ResultCode stripped = StripInitializerEquals(text); stripped != kResultSuccess) return stripped;
  EvalResultHolder result;
  const ResultCode code = ParseExpression(context, result.Slot(), text);
  if (code != kResultSuccess && code != kResultHandled) return code;
  vCString made;
  // The text is made in a local first, so the variable changes only once the conversion has
  // succeeded.
  if (!ScriptValueText(result.Get(), &made)) return kResultBadParameter;
  value = made;
  return kResultSuccess;
}

// Reads the name, the arguments and the ")" from the text. Methods that compute something leave a
// new value in *result; those that change the string itself, such as ToUpper or ClipLeft, leave it
// null. A name not in the table ends with success and a null *result after its "(" has been taken.
ResultCode CStringVariable::CallMethod(const ScriptEvalContext& context, CScriptVariable** result, ScriptText& text) {
  *result = nullptr;
  vCString name;
  if (const ResultCode code = ReadMethodName(text, &name); code != kResultSuccess) return code;
  const int32_t method = FindMethod(name, kStringMethods, static_cast<int32_t>(std::size(kStringMethods)));
  if (method < 0) return kResultSuccess;
  const int32_t length = value.GetLength();
  int32_t n = 0;
  // The methods of one integer argument.
  if (method == 0 || method == 1 || method == 6 || method == 7 || method == 10) {
    if (const ResultCode code = EvaluateInteger(context, &n, text); code != kResultSuccess) return code;
  }
  CScriptVariable* made = nullptr;
  // Separates a method that makes no value from one whose value could not be created, as made is
  // null in both cases.
  bool makes = false;
  switch (method) {
    case 0: made = new CStringVariable(value.Left(Held(n, length))); makes = true; break;
    case 1: made = new CStringVariable(value.Right(Held(n, length))); makes = true; break;
    case 2: {
      int32_t start = 0;
      int32_t count = 0;
      if (const ResultCode code = EvaluateInteger(context, &start, text); code != kResultSuccess) return code;
      if (ReadArgumentSeparator(text) != kResultSuccess) return kResultBadParameter;
      if (const ResultCode code = EvaluateInteger(context, &count, text); code != kResultSuccess) return code;
      // The start is held first, because the room left for the count depends on it. On "abcdef",
      // Mid(4, 10) takes 2 characters and gives "ef"; Mid(9, 1) starts at 6 and gives an empty
      // string.
      start = Held(start, length);
      made = new CStringVariable(value.Mid(start, Held(count, length - start)));
      makes = true;
      break;
    }
    case 3: value.MakeUpper(); break;
    case 4: value.MakeLower(); break;
    case 5: value.TrimSet(vCString(kTrimmed)); break;
    case 6: value.Delete(0, Held(n, length)); break;
    // For length 5 and n 2 this deletes 2 characters from position 3; n beyond the length empties
    // the string.
    case 7: value.Delete(length - Held(n, length), Held(n, length)); break;
    case 8: {
      EvalResultHolder needle;
      if (const ResultCode code = ParseExpression(context, needle.Slot(), text); code != kResultSuccess) return code;
      if (needle.Get() == nullptr || needle.Get()->kind != kScriptString) return kResultBadParameter;
      const vCString& what = static_cast<const CStringVariable*>(needle.Get())->value;
      int32_t found = -1;
      // Tries each start where the whole needle still fits and stops at the first match: "ca" in
      // "abcab" gives 2. An empty needle matches at 0 in any string, and one longer than the
      // string never enters the loop and gives -1.
      for (int32_t i = 0; i + what.GetLength() <= length && found < 0; ++i) {
        int32_t j = 0;
        while (j < what.GetLength() && value[i + j] == what[j]) ++j;
        if (j == what.GetLength()) found = i;
      }
      made = new CScriptVarDef::CIntVariable(found);
      makes = true;
      break;
    }
    case 9: made = new CScriptVarDef::CIntVariable(length); makes = true; break;
    default: {
      const uint32_t bits = static_cast<uint32_t>(n);
      char digits[16];
      // The digits are padded to 2, 4 or 8 places by size. With the prefix, 255 becomes "0x0FF",
      // 256 becomes "0x00100" and -1, taken as unsigned, becomes "0x0FFFFFFFF".
      const int width = n >= 0 && n <= 255 ? 2 : (n >= 256 && n <= 65535 ? 4 : 8);
      std::snprintf(digits, sizeof(digits), "%0*X", width, bits);
      value = vCString(u"0x0") + vCString(digits);
      break;
    }
  }
  if (makes && made == nullptr) return kResultCreateFailed;
  *result = made;
  return CloseMethodCall(text);
}
