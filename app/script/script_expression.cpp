/*
 * Reads values from the front of a script text and removes what it has read, so a failed call can
 * leave the text partly used up. ParseExpression collects operands and operators, then applies the
 * operators by rank; its operands come from ParseParenthesised and ParseOperand, which call it
 * again for groups, indexes and call arguments. A nesting count shared by all these calls bounds
 * that recursion. Results are heap objects that pass to the caller, kept in an EvalResultHolder
 * until Take hands them on. The typed Evaluate functions convert such a result and drop it, while
 * ExecuteAssignment applies one to a variable.
 */
#include "app/script/script_expression.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "app/script/script_interpreter.h"
#include "app/script/script_text.h"
#include "framework/core/app_services.h"
#include "framework/core/error_report.h"

namespace {

using CRealVariable = CScriptVarDef::CRealVariable;
using CIntVariable = CScriptVarDef::CIntVariable;
using CFlagVariable = CScriptVarDef::CFlagVariable;
using CStringVariable = CScriptVarDef::CStringVariable;

// The length must equal the number of characters in the text, as ScanOperator removes that many
// after a match.
struct OperatorText {
  const char16_t* text;
  int32_t length;
  int32_t code;
};

// Longest first where one begins another ("<<=" before "<<" before "<").
constexpr OperatorText kOperators[] = {
    {u"+=", 2, kScriptOpAddAssign},     {u"-=", 2, kScriptOpSubtractAssign}, {u"*=", 2, kScriptOpMultiplyAssign},
    {u"/=", 2, kScriptOpDivideAssign},  {u"%=", 2, kScriptOpModuloAssign},   {u"&=", 2, kScriptOpBitAndAssign},
    {u"|=", 2, kScriptOpBitOrAssign},   {u"^=", 2, kScriptOpBitXorAssign},   {u"<<=", 3, kScriptOpShiftLeftAssign},
    {u">>=", 3, kScriptOpShiftRightAssign}, {u"++", 2, kScriptOpIncrement},  {u"--", 2, kScriptOpDecrement},
    {u"+", 1, kScriptOpAdd},            {u"-", 1, kScriptOpSubtract},        {u"*", 1, kScriptOpMultiply},
    {u"/", 1, kScriptOpDivide},         {u"%", 1, kScriptOpModulo},          {u"<<", 2, kScriptOpShiftLeft},
    {u">>", 2, kScriptOpShiftRight},    {u"==", 2, kScriptOpEqual},          {u"!=", 2, kScriptOpNotEqual},
    {u">=", 2, kScriptOpGreaterEqual},  {u"<=", 2, kScriptOpLessEqual},      {u"&&", 2, kScriptOpAnd},
    {u"||", 2, kScriptOpOr},            {u">", 1, kScriptOpGreater},         {u"<", 1, kScriptOpLess},
    {u"&", 1, kScriptOpBitAnd},         {u"|", 1, kScriptOpBitOr},           {u"^", 1, kScriptOpBitXor},
    {u"=", 1, kScriptOpAssign},
};

// Indexed by code + 1.
constexpr int32_t kRanks[32] = {0,  6,  6,  5,  5,  5,  10, 12, 11, 7,  7,  9,  9,  8,  8,  8,
                                8,  13, 14, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 2,  2};

// Characters that end an expression. They are left in the text for the caller, which knows whether
// a bracket, comma or semicolon belongs there.
constexpr const char16_t* kStopCharacters = u")],{};";
// A number also ends at the "}" that closes a brace list: "{1, 2.5, 3}".
constexpr const char16_t* kNumberEnds = u" \t\n\r()[]+=-*/<>,;}";

// The set ends at its zero character, so a zero passed as c is never found.
bool InSet(char16_t c, const char16_t* set) {
  for (; *set != 0; ++set)
    if (*set == c) return true;
  return false;
}

// Straight and curly double quotes count as the same mark: a string opened with one may be closed
// by another.
bool IsQuote(char16_t c) { return c == u'"' || c == 0x201C || c == 0x201D; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The nesting of expressions and nested statements on this (the main)
// thread: deeper than the limit is refused before the stack can run out.
int32_t g_nesting = 0;

// Deletes the objects as well as the array, so it may be used only while the array still owns its
// values.
void DeleteAll(vCArray<CScriptVariable*>& values) {
  for (int32_t i = 0; i < values.count; ++i) delete values.data[i];
  values.Free();
}

// The flag words, letter case aside: 1 true, 0 false, -1 none.
int32_t FlagWord(const vCString& name) {
  // Lowered in a copy, because the caller goes on to look up the name in its own letter case.
  vCString lower = name;
  lower.MakeLower();
  if (lower == u"true" || lower == u"yes") return 1;
  if (lower == u"false" || lower == u"no") return 0;
  return -1;
}

// A real literal as "%g" and people write it: digits, an optional point
// and digits, an optional exponent with its sign; at least one digit before
// the exponent.
bool ReadRealLiteral(const vCString& literal, float* out) {
  const int32_t n = literal.GetLength();
  int32_t i = 0;
  int32_t digits = 0;
  while (i < n && IsDigit(literal[i])) ++i, ++digits;
  if (i < n && literal[i] == u'.') {
    ++i;
    while (i < n && IsDigit(literal[i])) ++i, ++digits;
  }
  // Digits on either side of the point will do, so "5." and ".5" pass and a lone "." does not.
  if (digits == 0) return false;
  if (i < n && (literal[i] == u'e' || literal[i] == u'E')) {
    ++i;
    if (i < n && (literal[i] == u'+' || literal[i] == u'-')) ++i;
    int32_t exponent = 0;
    while (i < n && IsDigit(literal[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // The whole literal must be used up: "1.2.3" stops at its second point and is refused.
  if (i != n) return false;
  char narrow[64];
  if (n >= static_cast<int32_t>(sizeof(narrow))) {
    // More digits than a float holds: the leading ones decide.
    std::string text;
    for (int32_t k = 0; k < n; ++k) text.push_back(static_cast<char>(literal[k]));
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return false;
    *out = static_cast<float>(value);
    return true;
  }
  for (int32_t k = 0; k < n; ++k) narrow[k] = static_cast<char>(literal[k]);
  double value = 0.0;
  const auto result = std::from_chars(narrow, narrow + n, value);
  // from_chars leaves the value alone when it is out of range, so the sign of the exponent
  // decides: 1e400 becomes infinity and 1e-400 becomes 0.
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: what the float would be.
    bool negativeExponent = false;
    for (int32_t k = 0; k < n; ++k)
      if ((narrow[k] == 'e' || narrow[k] == 'E') && k + 1 < n && narrow[k + 1] == '-') negativeExponent = true;
    *out = negativeExponent ? 0.0f : std::numeric_limits<float>::infinity();
    return true;
  }
  if (result.ec != std::errc()) return false;
  *out = static_cast<float>(value);
  return true;
}

// The number literal at the front: it ends at a number's end character,
// except that the sign of an exponent belongs to it.
int32_t NumberLength(const ScriptText& text) {
  // In a hexadecimal number an e is a digit, not the start of an exponent, so an x seen earlier
  // switches the exponent rule off.
  bool hex = false;
  int32_t n = 0;
  while (n < text.Length()) {
    const char16_t c = text.At(n);
    if (c == u'x' || c == u'X') hex = true;
    if (InSet(c, kNumberEnds)) {
      const char16_t before = n > 0 ? text.At(n - 1) : u'\0';
      const char16_t beforeThat = n > 1 ? text.At(n - 2) : u'\0';
      // In "1e+5" the plus follows an e that follows a digit, so it belongs to the number and all
      // four characters are taken. In "0x1e+5" the number ends before the plus, which is then an
      // operator. The e must itself follow a digit or a point.
      const bool exponentSign = (c == u'+' || c == u'-') && !hex && (before == u'e' || before == u'E') &&
                                (IsDigit(beforeThat) || beforeThat == u'.');
      if (!exponentSign) break;
    }
    ++n;
  }
  return n;
}

ResultCode ReadNumberOperand(const ScriptPrefixes& p, CScriptVariable** out, ScriptText& text) {
  // Expects the caller to have seen a digit or a point at the front.
  const int32_t length = NumberLength(text);
  const vCString literal = text.Peek(length);
  text.Remove(length);
  text.Trim();
  if (literal.IsInteger()) {
    // Unsigned arithmetic gives defined wrapping. Negation comes first and complement second, so
    // ~-5 turns 5 into -5 and then into 4.
    uint32_t value = static_cast<uint32_t>(literal.ToInt());
    if (p.negateOdd != 0) value = 0u - value;
    if (p.complementOdd != 0) value = ~value;
    // A "!" makes the result a flag even when the signs cancel out: !5 is flag 0 and !!5 is flag
    // 1, not 5.
    if (p.hasNot != 0) {
      const bool nonzero = value != 0;
      *out = new CFlagVariable(p.notOdd != 0 ? !nonzero : nonzero);
    } else {
      *out = new CIntVariable(static_cast<int32_t>(value));
    }
    return *out != nullptr ? kResultSuccess : kResultCreateFailed;
  }
  float value = 0.0f;
  if (!ReadRealLiteral(literal, &value)) return kResultBadParameter;
  // Reals take only the minus sign; "!" and "~" are refused even in pairs.
  if (p.hasNot != 0 || p.hasComplement != 0) return kResultBadParameter;
  if (p.negateOdd != 0) value = -value;
  *out = new CRealVariable(value);
  return *out != nullptr ? kResultSuccess : kResultCreateFailed;
}

// The operand made from a variable's value (or an element or method
// result), with the prefixes its kind takes.
ResultCode OperandFromSource(const CScriptVariable* source, const ScriptPrefixes& p, CScriptVariable** out) {
  // Each case makes a new object, so the operators applied later work on a copy and never on the
  // script's variable.
  switch (source->kind) {
    case kScriptReal: {
      if (p.hasNot != 0 || p.hasComplement != 0) return kResultBadParameter;
      float value = static_cast<const CRealVariable*>(source)->value;
      if (p.negateOdd != 0) value = -value;
      *out = new CRealVariable(value);
      break;
    }
    case kScriptInt: {
      uint32_t value = static_cast<uint32_t>(static_cast<const CIntVariable*>(source)->value);
      // Negating the lowest integer wraps to itself here, where the signed operation would be
      // undefined.
      if (p.negateOdd != 0) value = 0u - value;
      if (p.complementOdd != 0) value = ~value;
      if (p.hasNot != 0) {
        const bool nonzero = value != 0;
        *out = new CFlagVariable(p.notOdd != 0 ? !nonzero : nonzero);
      } else {
        *out = new CIntVariable(static_cast<int32_t>(value));
      }
      break;
    }
    case kScriptString:
      // A pair of minus signs cancels out and is let through, whereas "!" and "~" are refused
      // however many there are.
      if (p.hasNot != 0 || p.hasComplement != 0 || p.negateOdd != 0) return kResultBadParameter;
      *out = new CStringVariable(static_cast<const CStringVariable*>(source)->value);
      break;
    case kScriptFlag: {
      if (p.hasComplement != 0 || p.negateOdd != 0) return kResultBadParameter;
      const int32_t value = static_cast<const CFlagVariable*>(source)->value;
      *out = new CFlagVariable(p.notOdd != 0 ? (value == 0 ? 1 : 0) : value);
      break;
    }
    case kScriptFile:
    case kScriptRealArray:
    case kScriptIntArray:
    case kScriptStringArray:
    case kScriptFlagArray:
      if (p.hasNot != 0 || p.hasComplement != 0 || p.negateOdd != 0) return kResultBadParameter;
      *out = source->Clone();
      if (*out == nullptr) return kResultOutOfMemory;
      // The copy of a file value does not keep the variable's name.
      if (source->kind == kScriptFile) (*out)->name.Free();
      return kResultSuccess;
    default: return kResultBadParameter;
  }
  return *out != nullptr ? kResultSuccess : kResultCreateFailed;
}

// "[" index "]" at the front: the index read and the brackets removed.
ResultCode ReadIndex(const ScriptEvalContext& context, ScriptText& text, uint32_t* index) {
  // Removes the "[" without looking, so the caller must have checked for it. The index may be any
  // integer expression. A negative one wraps on the cast, -1 to 4294967295, so GetElement sees it
  // as a very large index.
  text.Remove(1);
  text.Trim();
  int32_t value = 0;
  if (ResultCode code = EvaluateInteger(context, &value, text); code != kResultSuccess) return code;
  text.Trim();
  if (text.Front() != u']') return kResultBadParameter;
  text.Remove(1);
  text.Trim();
  *index = static_cast<uint32_t>(value);
  return kResultSuccess;
}

// The value converted for the typed entry points; the value is deleted.
template <typename F>
ResultCode EvaluateAs(const ScriptEvalContext& context, ScriptText& text, F take) {
  // The holder owns the value and gives it up when this function returns, so take must copy out
  // what it needs.
  EvalResultHolder value;
  // kResultSuccess from ParseParenthesised means that no bracket stood there and nothing was read
  // yet; kResultHandled means that a group was read into the holder.
  ResultCode code = ParseParenthesised(context, value.Slot(), text);
  if (code == kResultSuccess) code = ParseExpression(context, value.Slot(), text);
  if (code != kResultSuccess && code != kResultHandled) return code;
  if (value.Get() == nullptr) return kResultBadParameter;
  return take(value.Get());
}

}  // namespace

// Each true answer must be matched by one LeaveScriptNesting. After false the count has not been
// raised, so leaving would lower somebody else's.
bool EnterScriptNesting() {
  if (g_nesting >= kScriptNestingLimit) {
    ShowMessageBox(vCString(u"Stack overflow"), vCString(u"Message"));
    return false;
  }
  ++g_nesting;
  return true;
}

void LeaveScriptNesting() {
  if (g_nesting > 0) --g_nesting;
}

void ReportScriptValueError(const vCString& detail) { ReportError(kResultBadParameter, detail); }

// Takes the first table entry that matches, so the order of kOperators decides between "<" and
// "<<=". With no match the text stays untouched.
int32_t ScanOperator(ScriptText& text) {
  for (const OperatorText& op : kOperators) {
    if (text.StartsWith(op.text)) {
      text.Remove(op.length);
      text.Trim();
      return op.code;
    }
  }
  return kScriptOpNone;
}

// A smaller rank binds tighter. Codes run from -1, hence the shift by one, and a code outside the
// table gets rank 0.
int32_t ScriptOperatorRank(int32_t op) { return op >= -1 && op <= 30 ? kRanks[op + 1] : 0; }

ResultCode ParseExpression(const ScriptEvalContext& context, CScriptVariable** out, ScriptText& text) {
  *out = nullptr;
  if (!EnterScriptNesting()) return kResultBadParameter;
  // Made only after the nesting was entered, so every return below leaves it exactly once.
  struct Leave {
    ~Leave() { LeaveScriptNesting(); }
  } leave;

  vCArray<CScriptVariable*> operands;
  vCArray<int32_t> operators;
  CScriptVariable* first = nullptr;
  // A group is tried first. If none stands there the answer is kResultSuccess and ParseOperand
  // reads a literal, a prefix or a name. After kResultHandled the operand is complete and
  // ParseOperand must not run.
  ResultCode code = ParseParenthesised(context, &first, text);
  if (code == kResultSuccess) code = ParseOperand(context, &first, text);
  if (code != kResultSuccess && code != kResultHandled) {
    delete first;
    return code;
  }
  if (first == nullptr) return kResultBadParameter;
  if (operands.Add(first) != kResultSuccess) {
    delete first;
    return kResultOutOfMemory;
  }
  while (!text.IsEmpty()) {
    if (InSet(text.Front(), kStopCharacters)) break;
    // Must come before ScanOperator, which would read the first slash as a division. The rest of
    // the text is dropped as a comment.
    if (text.StartsWith(u"//")) {
      text.Clear();
      break;
    }
    const int32_t op = ScanOperator(text);
    // Something other than an operator ends the expression without an error. It stays in the text,
    // and the caller decides whether it may stand there.
    if (op == kScriptOpNone) break;
    CScriptVariable* next = nullptr;
    code = ParseParenthesised(context, &next, text);
    if (code == kResultSuccess) code = ParseOperand(context, &next, text);
    if ((code != kResultSuccess && code != kResultHandled) || next == nullptr) {
      delete next;
      DeleteAll(operands);
      return code != kResultSuccess && code != kResultHandled ? code : kResultBadParameter;
    }
    // The new operand is not in the array if either Add fails, so it is deleted on its own.
    if (operators.Add(op) != kResultSuccess || operands.Add(next) != kResultSuccess) {
      delete next;
      DeleteAll(operands);
      return kResultOutOfMemory;
    }
  }

  // Reduce: an operator is applied once the one after it binds no tighter,
  // the leftmost first; a stack of the operators waiting does it in one pass
  // in the same order.
  vCArray<CScriptVariable*> values;
  // During the reduction there is one more value than there are waiting operators, so reduce finds
  // both of its operands.
  vCArray<int32_t> waiting;
  auto reduce = [&]() -> bool {
    const int32_t op = waiting.data[waiting.count - 1];
    waiting.RemoveAt(waiting.count - 1);
    CScriptVariable* right = values.data[values.count - 1];
    values.RemoveAt(values.count - 1);
    CScriptVariable* left = values.data[values.count - 1];
    CScriptVariable* result = left->ApplyBinaryOperator(op, right);
    delete right;
    // On failure the left value stays in values, where the cleanup at the end deletes it; the
    // right one is already gone.
    if (result == nullptr) return false;
    // The operator may answer with the left object itself, changed in place. Only a different
    // object replaces it, or the left one would be deleted while still in use.
    if (result != left) {
      delete left;
      values.data[values.count - 1] = result;
    }
    return true;
  };
  bool failed = values.Add(operands.data[0]) != kResultSuccess;
  int32_t taken = failed ? 0 : 1;
  for (int32_t k = 0; k < operators.count && !failed; ++k) {
    // Equal ranks reduce at once, which makes operators group from the left: in 10 - 4 - 3 the
    // second minus finds the first waiting, so 6 is worked out first and then 3. A tighter new
    // operator leaves the earlier one waiting until its own right side is done.
    while (waiting.count > 0 && ScriptOperatorRank(waiting.data[waiting.count - 1]) <= ScriptOperatorRank(operators.data[k])) {
      if (!reduce()) {
        failed = true;
        break;
      }
    }
    if (failed) break;
    if (waiting.Add(operators.data[k]) != kResultSuccess || values.Add(operands.data[k + 1]) != kResultSuccess) {
      failed = true;
      break;
    }
    // Operand k + 1 has just moved to values, so k + 2 operands are taken. The count is raised
    // only after both Adds succeeded; otherwise the cleanup below would miss an operand or delete
    // one twice.
    taken = k + 2;
  }
  while (!failed && waiting.count > 0) failed = !reduce();
  // What the reduction did not take is still the operands'.
  for (int32_t i = taken; i < operands.count; ++i) delete operands.data[i];
  operands.Free();
  if (failed) {
    DeleteAll(values);
    return kResultBadParameter;
  }
  *out = values.data[0];
  values.Free();
  return kResultSuccess;
}

// Reads a bracketed group with an optional index and method call behind it. Without a "(" it
// answers kResultSuccess and leaves the result alone; with a complete group it answers
// kResultHandled, and the result then belongs to the caller.
ResultCode ParseParenthesised(const ScriptEvalContext& context, CScriptVariable** out, ScriptText& text) {
  text.Trim();
  if (text.IsEmpty()) return kResultBadParameter;
  if (text.Front() != u'(') return kResultSuccess;
  text.Remove(1);
  text.Trim();
  EvalResultHolder value;
  if (ResultCode code = ParseExpression(context, value.Slot(), text); code != kResultSuccess) return code;
  text.Trim();
  if (text.Front() != u')') return kResultBadParameter;
  text.Remove(1);
  text.Trim();
  // The index comes before the method, so a method may be called on an element of the group. Each
  // step replaces the value by its result.
  if (text.Front() == u'[') {
    uint32_t index = 0;
    if (ResultCode code = ReadIndex(context, text, &index); code != kResultSuccess) return code;
    EvalResultHolder element;
    if (ResultCode code = value.Get()->GetElement(element.Slot(), index); code != kResultSuccess) return code;
    if (element.Get() == nullptr) return kResultBadParameter;
    // The old value is let go only now, because the element had to be fetched from it.
    value.Release();
    *value.Slot() = element.Take();
  }
  if (text.Front() == u'.') {
    text.Remove(1);
    text.Trim();
    EvalResultHolder result;
    if (ResultCode code = value.Get()->CallMethod(context, result.Slot(), text); code != kResultSuccess) return code;
    if (result.Get() == nullptr) return kResultBadParameter;
    value.Release();
    *value.Slot() = result.Take();
  }
  *out = value.Take();
  return kResultHandled;
}

ResultCode ParseOperand(const ScriptEvalContext& context, CScriptVariable** out, ScriptText& text) {
  *out = nullptr;
  text.Trim();
  if (text.IsEmpty()) return kResultBadParameter;
  if (IsQuote(text.Front())) {
    // An odd run of backslashes escapes what follows it.
    int32_t end = 1;
    while (end < text.Length() && !IsQuote(text.At(end))) end += text.At(end) == u'\\' ? 2 : 1;
    // No closing quote was found, or a backslash at the very end made the scan jump past the text.
    // For "a\"b" the scan visits 1, 2, 4 and 5: the step of two skips the escaped quote and the
    // one at 5 closes the string.
    if (end >= text.Length()) return kResultBadParameter;
    vCString value = text.Peek(end).Mid(1, end - 1);
    text.Remove(end + 1);
    text.Trim();
    // Escapes and %% references are replaced only after the end of the string is known, so a quote
    // brought in by a variable cannot end it.
    if (ResultCode code = ExpandStringLiteral(context, &value); code != kResultSuccess) return code;
    *out = new CStringVariable(value);
    return *out != nullptr ? kResultSuccess : kResultCreateFailed;
  }
  // For each sign an odd or even count is kept. For "!" and "~" there is also a mark that they
  // occurred at all, because !!5 still gives a flag and ~~ on a real is still refused.
  ScriptPrefixes prefixes;
  while (text.Front() == u'-' || text.Front() == u'!' || text.Front() == u'~') {
    const char16_t sign = text.Front();
    text.Remove(1);
    text.Trim();
    if (sign == u'-') {
      prefixes.negateOdd ^= 1;
    } else if (sign == u'!') {
      prefixes.hasNot = 1;
      prefixes.notOdd ^= 1;
    } else {
      prefixes.hasComplement = 1;
      prefixes.complementOdd ^= 1;
    }
  }
  EvalResultHolder group;
  // The prefixes apply to the finished group, so in -(1 + 2) the sum 3 is made first and then
  // negated. An index or method behind the group also runs before them.
  const ResultCode grouped = ParseParenthesised(context, group.Slot(), text);
  if (grouped == kResultHandled) {
    if (ResultCode code = group.Get()->ApplyUnaryOperators(prefixes); code != kResultSuccess) return code;
    *out = group.Take();
    return kResultSuccess;
  }
  if (grouped != kResultSuccess) return grouped;
  const char16_t first = text.Front();
  if (first == u'.' || IsDigit(first)) return ReadNumberOperand(prefixes, out, text);
  int32_t length = 0;
  while (length < text.Length() && !IsScriptDelimiter(text.At(length))) ++length;
  // A delimiter where an operand should stand: no operand at all.
  if (length == 0) return kResultBadParameter;
  // The name reaches up to the next delimiter and is removed before it is looked up, so the text
  // then starts with whatever follows it: a bracket, a point or an operator.
  const vCString name = text.Peek(length);
  text.Remove(length);
  text.Trim();
  return ResolveNameOperand(context, name, prefixes, out, text);
}

ResultCode ResolveNameOperand(const ScriptEvalContext& context, const vCString& name, const ScriptPrefixes& prefixes,
                              CScriptVariable** out, ScriptText& text) {
  *out = nullptr;
  // Names are tried in a fixed order: flag word, built-in function, variable, script function. A
  // variable called yes can therefore not be read in an expression, and a built-in hides a
  // variable of the same name.
  const int32_t word = FlagWord(name);
  if (word >= 0) {
    *out = new CFlagVariable(prefixes.notOdd != 0 ? 1 - word : word);
    return *out != nullptr ? kResultSuccess : kResultCreateFailed;
  }
  {
    EvalResultHolder value;
    const ResultCode builtin = CallBuiltinFunction(context, name, value.Slot(), text);
    // kResultHandled means that a built-in ran, kResultSuccess that the name is none and the
    // search goes on. Any other code is an error and ends the operand.
    if (builtin == kResultHandled) {
      if (value.Get() == nullptr) return kResultBadParameter;
      if (ResultCode code = value.Get()->ApplyUnaryOperators(prefixes); code != kResultSuccess) return code;
      *out = value.Take();
      return kResultSuccess;
    }
    if (builtin != kResultSuccess) return builtin;
  }
  if (CScriptVariable* variable = LookupVariable(name, context)) {
    // Holds an element or method result for as long as source points at it. The variable itself
    // belongs to its scope and is never deleted here.
    EvalResultHolder temporary;
    const CScriptVariable* source = variable;
    if (text.Front() == u'[') {
      uint32_t index = 0;
      if (ResultCode code = ReadIndex(context, text, &index); code != kResultSuccess) return code;
      if (ResultCode code = variable->GetElement(temporary.Slot(), index); code != kResultSuccess) return code;
      if (temporary.Get() == nullptr) return kResultBadParameter;
      // A method may follow an element, as in list[0].name(), and is then called on the element
      // rather than the array.
      if (text.Front() == u'.') {
        text.Remove(1);
        text.Trim();
        EvalResultHolder result;
        if (ResultCode code = temporary.Get()->CallMethod(context, result.Slot(), text); code != kResultSuccess)
          return code;
        if (result.Get() == nullptr) return kResultBadParameter;
        temporary.Release();
        *temporary.Slot() = result.Take();
      }
      source = temporary.Get();
    } else if (text.Front() == u'.') {
      text.Remove(1);
      text.Trim();
      if (ResultCode code = variable->CallMethod(context, temporary.Slot(), text); code != kResultSuccess) return code;
      if (temporary.Get() == nullptr) return kResultBadParameter;
      source = temporary.Get();
    }
    // Makes the copy while temporary still lives, and checks that the prefixes suit the kind.
    return OperandFromSource(source, prefixes, out);
  }
  if (context.functions != nullptr && context.functions->Find(name) != nullptr) {
    EvalResultHolder value;
    if (ResultCode code = CallFunctionForValue(context, value.Slot(), name, text); code != kResultSuccess) return code;
    if (value.Get() == nullptr) return kResultBadParameter;
    if (ResultCode code = value.Get()->ApplyUnaryOperators(prefixes); code != kResultSuccess) return code;
    *out = value.Take();
    return kResultSuccess;
  }
  ReportScriptValueError(name + vCString(u" : No such variable or function name."));
  return kResultBadParameter;
}

ResultCode CallFunctionForValue(const ScriptEvalContext& context, CScriptVariable** out, const vCString& name,
                                ScriptText& text) {
  *out = nullptr;
  CScriptVarDef::CFunction* function = context.functions != nullptr ? context.functions->Find(name) : nullptr;
  // A function without a return value cannot stand in an expression, and without an interpreter
  // there is nothing to run it.
  if (function == nullptr || function->returnKind == kScriptVoid || context.interpreter == nullptr)
    return kResultBadParameter;
  if (text.Front() != u'(') return kResultBadParameter;
  text.Remove(1);
  text.Trim();
  vCArray<CScriptVariable*> arguments;
  // Each argument is a full expression, which stops by itself at a comma or the closing bracket.
  // An empty list leaves the loop at once.
  while (text.Front() != u')') {
    CScriptVariable* argument = nullptr;
    const ResultCode code = ParseExpression(context, &argument, text);
    if (code != kResultSuccess || argument == nullptr || arguments.Add(argument) != kResultSuccess) {
      // The failed argument has not entered the array, so it is deleted apart from the ones
      // already collected.
      delete argument;
      DeleteAll(arguments);
      return code != kResultSuccess ? code : kResultBadParameter;
    }
    if (text.Front() == u',') {
      text.Remove(1);
      text.Trim();
    }
    if (text.IsEmpty()) {
      DeleteAll(arguments);
      return kResultBadParameter;
    }
  }
  text.Remove(1);
  text.Trim();
  // The call frees the arguments whatever happens.
  if (ResultCode code = context.interpreter->CallUserFunction(function, arguments); code != kResultSuccess)
    return code;
  // The call above only sets the function up. This runs it to its return within the current step
  // and hands over the value.
  return context.interpreter->RunFunctionToReturn(out);
}

ResultCode EvaluateReal(const ScriptEvalContext& context, float* out, ScriptText& text) {
  // Integers are accepted too, but a float holds whole numbers exactly only up to 16777216, so
  // 16777217 arrives as 16777216. Flags and strings are refused.
  return EvaluateAs(context, text, [out](const CScriptVariable* v) {
    if (v->kind == kScriptReal) {
      *out = static_cast<const CRealVariable*>(v)->value;
    } else if (v->kind == kScriptInt) {
      *out = static_cast<float>(static_cast<const CIntVariable*>(v)->value);
    } else {
      return kResultBadParameter;
    }
    return kResultSuccess;
  });
}

ResultCode EvaluateInteger(const ScriptEvalContext& context, int32_t* out, ScriptText& text) {
  // A real goes through SaturatingInt, since a plain cast of a value outside the integer range
  // would be undefined.
  return EvaluateAs(context, text, [out](const CScriptVariable* v) {
    if (v->kind == kScriptReal) {
      *out = SaturatingInt(static_cast<const CRealVariable*>(v)->value);
    } else if (v->kind == kScriptInt) {
      *out = static_cast<const CIntVariable*>(v)->value;
    } else {
      return kResultBadParameter;
    }
    return kResultSuccess;
  });
}

ResultCode EvaluateIntegerValue(const ScriptEvalContext& context, int32_t* out, ScriptText& text) {
  return EvaluateInteger(context, out, text);
}

ResultCode EvaluateFlag(const ScriptEvalContext& context, int32_t* out, ScriptText& text) {
  return EvaluateAs(context, text, [out](const CScriptVariable* v) {
    switch (v->kind) {
      // Compared as a real, so 0.5 counts as true here, unlike in Assert, which turns it into an
      // integer first.
      case kScriptReal: *out = static_cast<const CRealVariable*>(v)->value != 0.0f ? 1 : 0; return kResultSuccess;
      case kScriptInt: *out = static_cast<const CIntVariable*>(v)->value != 0 ? 1 : 0; return kResultSuccess;
      case kScriptFlag: *out = static_cast<const CFlagVariable*>(v)->value; return kResultSuccess;
      default: return kResultBadParameter;
    }
  });
}

bool ScriptValueText(const CScriptVariable* value, vCString* out) {
  // Files, arrays and null have no text. The answer false lets a caller choose between an error
  // and leaving its text as it was.
  if (value == nullptr) return false;
  switch (value->kind) {
    case kScriptReal: *out = vCString(static_cast<const CRealVariable*>(value)->value); return true;
    case kScriptInt: *out = vCString(static_cast<int>(static_cast<const CIntVariable*>(value)->value)); return true;
    case kScriptFlag:
      *out = vCString(static_cast<const CFlagVariable*>(value)->value != 0 ? u"true" : u"false");
      return true;
    case kScriptString: *out = static_cast<const CStringVariable*>(value)->value; return true;
    default: return false;
  }
}

ResultCode EvaluateText(const ScriptEvalContext& context, vCString* out, ScriptText& text) {
  text.Trim();
  if (IsQuote(text.Front())) return EvaluateStringLiteral(context, out, text);
  return EvaluateAs(context, text, [out](const CScriptVariable* v) {
    return ScriptValueText(v, out) ? kResultSuccess : kResultBadParameter;
  });
}

ResultCode EvaluateStringLiteral(const ScriptEvalContext& context, vCString* out, ScriptText& text) {
  // Reads one operand, not an expression: of "a" + "b" it takes the a and leaves the plus and what
  // follows in the text.
  EvalResultHolder value;
  if (ResultCode code = ParseOperand(context, value.Slot(), text); code != kResultSuccess) return code;
  if (value.Get() == nullptr || value.Get()->kind != kScriptString) return kResultBadParameter;
  *out = static_cast<const CStringVariable*>(value.Get())->value;
  return kResultSuccess;
}

ResultCode ExpandStringLiteral(const ScriptEvalContext& context, vCString* value) {
  // One pass from left to right: what an escape or a reference puts in is
  // never read again, so "\\t" stays a backslash and a t, and a value that
  // holds "%%" is not expanded once more.
  constexpr int32_t kExpansionLimit = 9999;
  // The source is copied first and value is written only at the end, so an error leaves the
  // caller's string unchanged.
  const vCString raw = *value;
  const int32_t n = raw.GetLength();
  vCString out;
  int32_t i = 0;
  int32_t plainFrom = 0;
  // Copies the plain characters gathered since the last replacement. plainFrom has to be set
  // behind every replaced piece, or that piece would be copied again in its raw form.
  auto flush = [&](int32_t to) {
    if (to > plainFrom) out += raw.Mid(plainFrom, to - plainFrom);
  };
  while (i < n) {
    const char16_t c = raw[i];
    if (c == u'\\' && i + 1 < n) {
      char16_t replacement = 0;
      switch (raw[i + 1]) {
        case u'"': replacement = u'"'; break;
        case u't': replacement = u'\t'; break;
        case u'n': replacement = u'\n'; break;
        case u'r': replacement = u'\r'; break;
        case u'\\': replacement = u'\\'; break;
        case u'%': replacement = u'%'; break;
        default: break;
      }
      // An unknown escape keeps its backslash: \q stays as it is, and the scan goes on at the q.
      if (replacement == 0) {
        ++i;
        continue;
      }
      flush(i);
      const char16_t single[2] = {replacement, 0};
      out += vCString(single);
      i += 2;
      plainFrom = i;
      continue;
    }
    // Once the result is longer than 9999 characters, further references are left as plain text,
    // which bounds the growth.
    if (c == u'%' && i + 1 < n && raw[i + 1] == u'%' && out.GetLength() + (i - plainFrom) <= kExpansionLimit) {
      const int32_t nameStart = i + 2;
      // "100%%" is refused, as no name can follow. Written as "100\%%" it gives 100%%, because the
      // escape uses up the first percent sign.
      if (nameStart >= n) return kResultBadParameter;
      int32_t nameEnd = nameStart;
      while (nameEnd < n && !IsScriptDelimiter(raw[nameEnd])) ++nameEnd;
      const vCString name = raw.Mid(nameStart, nameEnd - nameStart);
      CScriptVariable* variable = name.IsEmpty() ? nullptr : LookupVariable(name, context);
      // An unknown name is no error: both percent signs and the name stay in the text. The same
      // goes for an array without an index and for a kind that has no text.
      if (variable == nullptr) {
        i += 2;
        continue;
      }
      // Relies on the four array kinds standing next to each other in the kind numbers, from the
      // real array to the flag array.
      if (variable->kind >= kScriptRealArray && variable->kind <= kScriptFlagArray) {
        int32_t at = nameEnd;
        while (at < n && IsScriptBlank(raw[at])) ++at;
        if (at >= n || raw[at] != u'[') {
          i += 2;
          continue;
        }
        // The index is read from a copy of the remaining text by the expression parser, so a
        // variable or a sum may stand between the brackets.
        ScriptText rest(raw.Mid(at, n - at));
        uint32_t index = 0;
        if (ResultCode code = ReadIndex(context, rest, &index); code != kResultSuccess) return code;
        EvalResultHolder element;
        if (ResultCode code = variable->GetElement(element.Slot(), index); code != kResultSuccess) return code;
        vCString elementText;
        if (!ScriptValueText(element.Get(), &elementText)) return kResultBadParameter;
        flush(i);
        out += elementText;
        i = n - rest.Length();
        plainFrom = i;
        continue;
      }
      vCString variableText;
      if (!ScriptValueText(variable, &variableText)) {
        i += 2;
        continue;
      }
      flush(i);
      out += variableText;
      // Goes on at the character that ended the name, which is kept as plain text.
      i = nameEnd;
      plainFrom = i;
      continue;
    }
    ++i;
  }
  flush(n);
  *value = out;
  return kResultSuccess;
}

ResultCode StripInitializerEquals(ScriptText& text) {
  // The "=" may be missing, and then the text is left as it stands. An "=" with nothing behind it
  // is refused.
  text.Trim();
  if (text.IsEmpty()) return kResultBadParameter;
  if (text.Front() != u'=') return kResultSuccess;
  text.Remove(1);
  text.Trim();
  return text.IsEmpty() ? kResultBadParameter : kResultSuccess;
}

ResultCode ExecuteAssignment(const ScriptEvalContext& context, CScriptVariable* variable, ScriptText& text) {
  text.Trim();
  const int32_t op = ScanOperator(text);
  // Increment and decrement take no value, so they return before anything behind them is read.
  if (op == kScriptOpIncrement) return variable->Increment();
  if (op == kScriptOpDecrement) return variable->Decrement();
  // A brace list goes to the variable itself, since an expression stops at "{".
  if (op == kScriptOpAssign && text.Front() == u'{') return variable->AssignFromInitializer(context, text);
  EvalResultHolder value;
  if (ResultCode code = ParseExpression(context, value.Slot(), text); code != kResultSuccess) return code;
  if (value.Get() == nullptr) return kResultBadParameter;
  CScriptVariable* result = variable->ApplyBinaryOperator(op, value.Get());
  // An assigning operator changes the variable in place and answers with that same object. Any
  // other answer is a new value that was stored nowhere, or null on failure: it is deleted and the
  // statement refused. So x + 1 alone is no assignment.
  if (result == variable) return kResultSuccess;
  delete result;
  return kResultBadParameter;
}
