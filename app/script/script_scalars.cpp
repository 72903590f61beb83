// What the real, int and flag kinds compute. Mixed real and int operands are
// computed in 32-bit float; int arithmetic wraps modulo 2^32; every float to
// int conversion is held to the int range. A division or remainder by zero
// (and the one int quotient that has no int, the smallest int over -1) is
// reported as "Division by Zero" and makes no value.
#include <cmath>
#include <cstdint>

#include "app/script/script_expression.h"
#include "app/script/script_text.h"
#include "app/script/script_variables.h"

namespace {

using CRealVariable = CScriptVarDef::CRealVariable;
using CIntVariable = CScriptVarDef::CIntVariable;
using CFlagVariable = CScriptVarDef::CFlagVariable;

void ReportDivisionByZero() { ReportScriptValueError(vCString(u"Division by Zero")); }

// Flags are left out on purpose of the test: a real variable takes neither a flag nor a string as
// operand or initial value.
bool IsNumber(const CScriptVariable* v) { return v != nullptr && (v->kind == kScriptReal || v->kind == kScriptInt); }

// The kind must have been checked with IsNumber, since anything that is not a real is read as an
// int. Ints beyond 2^24 may be rounded: 16777217 becomes 16777216.
float AsFloat(const CScriptVariable* v) {
  return v->kind == kScriptReal ? static_cast<const CRealVariable*>(v)->value
                                : static_cast<float>(static_cast<const CIntVariable*>(v)->value);
}
// Like FlagOf, an unchecked cast; the caller has to test the kind first.
int32_t IntOf(const CScriptVariable* v) { return static_cast<const CIntVariable*>(v)->value; }
int32_t FlagOf(const CScriptVariable* v) { return static_cast<const CFlagVariable*>(v)->value; }

// Whether the operand counts as true for && and ||: a real against 0.0 (a
// NaN is true), an int or a flag against 0; -1 for any other kind.
int32_t Truth(const CScriptVariable* v) {
  if (v == nullptr) return -1;
  switch (v->kind) {
    case kScriptReal: return static_cast<const CRealVariable*>(v)->value != 0.0f ? 1 : 0;
    case kScriptInt: return IntOf(v) != 0 ? 1 : 0;
    case kScriptFlag: return FlagOf(v) != 0 ? 1 : 0;
    default: return -1;
  }
}

// Keeps the low 32 bits of a 64-bit result. 2147483647 + 1 is 2147483648 in 64 bits and comes back
// as -2147483648, with no signed overflow on the way. Sums, differences and products of two ints
// always fit in the 64 bits.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

CScriptVariable* NewFlag(bool value) { return new CFlagVariable(value ? 1 : 0); }

// The float comparisons and arithmetic shared by the real kind and an int
// meeting a real: a new value, or null for an operator they do not have.
CScriptVariable* FloatOperator(int32_t op, float left, float right) {
  // Only the two zero-divisor cases leave the switch by break and reach the report below it. An
  // unknown operator returns null at once and reports nothing here.
  switch (op) {
    case kScriptOpAdd: return new CRealVariable(left + right);
    case kScriptOpSubtract: return new CRealVariable(left - right);
    case kScriptOpMultiply: return new CRealVariable(left * right);
    case kScriptOpDivide:
      // Negative zero compares equal to 0.0 and is refused too, while a NaN divisor passes and
      // gives NaN.
      if (right == 0.0f) break;
      return new CRealVariable(left / right);
    case kScriptOpModulo:
      if (right == 0.0f) break;
      // The remainder takes the sign of the left operand: -7.5 by 2 gives -1.5.
      return new CRealVariable(std::fmod(left, right));
    case kScriptOpEqual: return NewFlag(left == right);
    case kScriptOpNotEqual: return NewFlag(left != right);
    case kScriptOpGreater: return NewFlag(left > right);
    case kScriptOpLess: return NewFlag(left < right);
    case kScriptOpGreaterEqual: return NewFlag(left >= right);
    case kScriptOpLessEqual: return NewFlag(left <= right);
    default: return nullptr;
  }
  ReportDivisionByZero();
  return nullptr;
}

// The value an initial-value text gives, for a variable of the kind: 0 with
// *value set, or the failure.
ResultCode InitialValue(const ScriptEvalContext& context, ScriptText& text, EvalResultHolder* value) {
  if (ResultCode stripped = StripInitializerEquals(text); stripped != kResultSuccess) return stripped;
  // The value stays in the caller's holder, so it is to be read before that holder goes out of
  // scope. Both success codes of the parser are accepted, but an expression that made no value is
  // a failure, which lets the callers use the result without a null test.
  const ResultCode code = ParseExpression(context, value->Slot(), text);
  if (code != kResultSuccess && code != kResultHandled) return code;
  return value->Get() != nullptr ? kResultSuccess : kResultBadParameter;
}

}  // namespace

// ---- real ----

CScriptVariable* CRealVariable::Clone() const {
  // The constructor takes only the value, so the name is copied separately.
  CRealVariable* copy = new CRealVariable(value);
  if (copy != nullptr) copy->name = name;
  return copy;
}

// The contract shared by the kinds here: an assigning operator changes this variable and returns
// this, any other operator returns a new value, and null means refused. A caller must compare the
// result with the left operand before freeing it.
CScriptVariable* CRealVariable::ApplyBinaryOperator(int32_t op, const CScriptVariable* operand) {
  if (!IsNumber(operand)) return nullptr;
  // Read before the variable changes, so x += x and x /= x work on the old value.
  const float right = AsFloat(operand);
  switch (op) {
    case kScriptOpAssign: value = right; return this;
    case kScriptOpAddAssign: value += right; return this;
    case kScriptOpSubtractAssign: value -= right; return this;
    case kScriptOpMultiplyAssign: value *= right; return this;
    case kScriptOpDivideAssign:
    case kScriptOpModuloAssign:
      // Tested before the assignment, so a refused division leaves the variable as it was.
      if (right == 0.0f) {
        ReportDivisionByZero();
        return nullptr;
      }
      value = op == kScriptOpDivideAssign ? value / right : std::fmod(value, right);
      return this;
    default: return FloatOperator(op, value, right);
  }
}

ResultCode CRealVariable::AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) {
  EvalResultHolder result;
  if (ResultCode code = InitialValue(context, text, &result); code != kResultSuccess) return code;
  // A text such as "= 3" gives an int and is accepted as 3.0; a flag or string leaves the old
  // value in place.
  if (!IsNumber(result.Get())) return kResultBadParameter;
  value = AsFloat(result.Get());
  return kResultSuccess;
}

ResultCode CRealVariable::Increment() {
  // A float step: from 16777216 on, adding 1 no longer reaches the next whole number, and the
  // value stays where it is.
  value += 1.0f;
  return kResultSuccess;
}

ResultCode CRealVariable::Decrement() {
  value -= 1.0f;
  return kResultSuccess;
}

ResultCode CRealVariable::ApplyUnaryOperators(const ScriptPrefixes& p) {
  // Logical not and complement have no meaning for a real and are refused even in pairs, as in
  // "!!x", because the has fields are tested along with the odd ones.
  if (p.hasNot != 0 || p.hasComplement != 0 || p.notOdd != 0 || p.complementOdd != 0) return kResultBadParameter;
  // Only an odd number of minus signs changes the value; "--" as two signs cancels out.
  if (p.negateOdd != 0) value = -value;
  return kResultSuccess;
}

// ---- int ----

CScriptVariable* CIntVariable::Clone() const {
  CIntVariable* copy = new CIntVariable(value);
  if (copy != nullptr) copy->name = name;
  return copy;
}

// Split by the operand's kind: a flag allows only logic and assignment, a real moves the work to
// float, and two ints use 64-bit intermediates. An operator that finds no case yields null.
CScriptVariable* CIntVariable::ApplyBinaryOperator(int32_t op, const CScriptVariable* operand) {
  if (operand == nullptr) return nullptr;
  if (operand->kind == kScriptFlag) {
    const int32_t right = FlagOf(operand);
    switch (op) {
      case kScriptOpAnd: return NewFlag(value != 0 && right != 0);
      case kScriptOpOr: return NewFlag(value != 0 || right != 0);
      case kScriptOpAssign: value = right != 0 ? 1 : 0; return this;
      default: return nullptr;
    }
  }
  if (operand->kind == kScriptReal) {
    const float right = static_cast<const CRealVariable*>(operand)->value;
    // The left side is rounded to float here, so large ints may lose their low digits in the float
    // operations below.
    const float left = static_cast<float>(value);
    switch (op) {
      // && and || are answered here because FloatOperator does not have them. The int is tested
      // itself, not its float copy.
      case kScriptOpAnd: return NewFlag(value != 0 && right != 0.0f);
      case kScriptOpOr: return NewFlag(value != 0 || right != 0.0f);
      case kScriptOpAssign: value = SaturatingInt(right); return this;
      // Here the real is turned into an int first and added in int arithmetic, so 16777217 += 1.0
      // gives exactly 16777218. The sum wraps, whereas the other compound operators compute in
      // float and hold the result to the int range.
      case kScriptOpAddAssign: value = Wrap(static_cast<int64_t>(value) + SaturatingInt(right)); return this;
      case kScriptOpSubtractAssign: value = SaturatingInt(left - right); return this;
      case kScriptOpMultiplyAssign: value = SaturatingInt(left * right); return this;
      case kScriptOpDivideAssign:
      case kScriptOpModuloAssign:
        // The check stands before the conversion to int, which would otherwise be given an
        // infinity or a NaN.
        if (right == 0.0f) {
          ReportDivisionByZero();
          return nullptr;
        }
        value = SaturatingInt(op == kScriptOpDivideAssign ? left / right : std::fmod(left, right));
        return this;
      default: return FloatOperator(op, left, right);
    }
  }
  if (operand->kind != kScriptInt) return nullptr;
  const int32_t right = IntOf(operand);
  // Widened so that the sum, difference and product are exact before Wrap cuts them down.
  const int64_t a = value;
  const int64_t b = right;
  int32_t result = 0;
  switch (op) {
    case kScriptOpAdd:
    case kScriptOpAddAssign: result = Wrap(a + b); break;
    case kScriptOpSubtract:
    case kScriptOpSubtractAssign: result = Wrap(a - b); break;
    case kScriptOpMultiply:
    case kScriptOpMultiplyAssign: result = Wrap(a * b); break;
    case kScriptOpDivide:
    case kScriptOpDivideAssign:
    case kScriptOpModulo:
    case kScriptOpModuloAssign: {
      // The smallest int over -1 has no int quotient; the processor faults on
      // it as on a zero divisor.
      if (b == 0 || (a == INT32_MIN && b == -1)) {
        // Both the quotient and the remainder are refused for this pair, and an assigning form
        // leaves the variable unchanged because value is written only after the switch.
        ReportDivisionByZero();
        return nullptr;
      }
      const bool quotient = op == kScriptOpDivide || op == kScriptOpDivideAssign;
      // Division drops the fraction toward zero and the remainder follows the left sign: -7 / 2
      // gives -3 and -7 % 2 gives -1.
      result = static_cast<int32_t>(quotient ? a / b : a % b);
      break;
    }
    case kScriptOpBitAnd:
    case kScriptOpBitAndAssign: result = value & right; break;
    case kScriptOpBitOr:
    case kScriptOpBitOrAssign: result = value | right; break;
    case kScriptOpBitXor:
    case kScriptOpBitXorAssign: result = value ^ right; break;
    case kScriptOpShiftLeft:
    case kScriptOpShiftLeftAssign:
      // The count is taken modulo 32, so a shift by 33 moves one place and 1 << 33 gives 2.
      // Shifting as unsigned keeps bits moved into the sign place well defined.
      result = static_cast<int32_t>(static_cast<uint32_t>(value) << (static_cast<uint32_t>(right) & 31u));
      break;
    case kScriptOpShiftRight:
    // The left operand stays signed, so the sign is carried along: -8 >> 1 gives -4.
    case kScriptOpShiftRightAssign: result = value >> (static_cast<uint32_t>(right) & 31u); break;
    case kScriptOpEqual: return NewFlag(value == right);
    case kScriptOpNotEqual: return NewFlag(value != right);
    case kScriptOpGreater: return NewFlag(value > right);
    case kScriptOpLess: return NewFlag(value < right);
    case kScriptOpGreaterEqual: return NewFlag(value >= right);
    case kScriptOpLessEqual: return NewFlag(value <= right);
    case kScriptOpAnd: return NewFlag(value != 0 && right != 0);
    case kScriptOpOr: return NewFlag(value != 0 || right != 0);
    case kScriptOpAssign: value = right; return this;
    default: return nullptr;
  }
  // Plain and assigning forms share their cases above and are told apart only here. This relies on
  // the numbering: the assigning operators must be numbered from kScriptOpAssign upward and the
  // plain ones that reach this point below it.
  if (op >= kScriptOpAssign) {
    value = result;
    return this;
  }
  return new CIntVariable(result);
}

ResultCode CIntVariable::AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) {
  EvalResultHolder result;
  if (ResultCode code = InitialValue(context, text, &result); code != kResultSuccess) return code;
  // Not null, since InitialValue has already refused an expression without a value.
  const CScriptVariable* v = result.Get();
  switch (v->kind) {
    case kScriptReal: value = SaturatingInt(static_cast<const CRealVariable*>(v)->value); return kResultSuccess;
    case kScriptInt: value = IntOf(v); return kResultSuccess;
    case kScriptFlag: value = FlagOf(v) != 0 ? 1 : 0; return kResultSuccess;
    default: return kResultBadParameter;
  }
}

ResultCode CIntVariable::Increment() {
  // Wraps like the + operator: one past 2147483647 is -2147483648.
  value = Wrap(static_cast<int64_t>(value) + 1);
  return kResultSuccess;
}

ResultCode CIntVariable::Decrement() {
  value = Wrap(static_cast<int64_t>(value) - 1);
  return kResultSuccess;
}

ResultCode CIntVariable::ApplyUnaryOperators(const ScriptPrefixes& p) {
  // The prefixes are applied in a fixed order, minus, then complement, then not, whatever their
  // order in the text. With an odd minus and an odd complement, 5 becomes -5 and then 4. The
  // negation is done in 64 bits, so the smallest int wraps to itself.
  if (p.negateOdd != 0) value = Wrap(-static_cast<int64_t>(value));
  if (p.complementOdd != 0) value = ~value;
  // Any "!" makes the result 0 or 1, even an even number of them: "!!5" has hasNot set and notOdd
  // clear and gives 1, while "!5" gives 0.
  if (p.hasNot != 0) value = p.notOdd != 0 ? (value == 0 ? 1 : 0) : (value != 0 ? 1 : 0);
  return kResultSuccess;
}

// ---- flag ----

CScriptVariable* CFlagVariable::Clone() const {
  CFlagVariable* copy = new CFlagVariable(value);
  if (copy != nullptr) copy->name = name;
  return copy;
}

// A flag has equality, logic and plain assignment but no arithmetic and no ordering.
CScriptVariable* CFlagVariable::ApplyBinaryOperator(int32_t op, const CScriptVariable* operand) {
  if (operand == nullptr) return nullptr;
  switch (op) {
    case kScriptOpEqual:
    case kScriptOpNotEqual:
      if (operand->kind != kScriptFlag) return nullptr;
      // One expression for both operators: the outcome of the comparison must match whether
      // equality was asked for. For 1 != 0 both sides are false, so the result is true. The stored
      // numbers are compared, which relies on flags holding 0 or 1.
      return NewFlag((value == FlagOf(operand)) == (op == kScriptOpEqual));
    case kScriptOpAnd:
    case kScriptOpOr: {
      const int32_t right = Truth(operand);
      // Truth gives -1 for a kind without a truth value, such as a string, and that has to be
      // refused before the number is used as a condition.
      if (right < 0) return nullptr;
      return NewFlag(op == kScriptOpAnd ? (value != 0 && right != 0) : (value != 0 || right != 0));
    }
    case kScriptOpAssign:
      switch (operand->kind) {
        case kScriptReal:
          // The real is converted to int before it is tested, whereas Truth compares the float
          // itself with 0.0.
          value = SaturatingInt(static_cast<const CRealVariable*>(operand)->value) != 0 ? 1 : 0;
          return this;
        case kScriptInt: value = IntOf(operand) != 0 ? 1 : 0; return this;
        case kScriptFlag: value = FlagOf(operand); return this;
        default: return nullptr;
      }
    default: return nullptr;
  }
}

ResultCode CFlagVariable::AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) {
  EvalResultHolder result;
  if (ResultCode code = InitialValue(context, text, &result); code != kResultSuccess) return code;
  const int32_t truth = Truth(result.Get());
  // The -1 must not reach value, so a string or an unknown kind fails here and the flag keeps its
  // old state.
  if (truth < 0) return kResultBadParameter;
  value = truth;
  return kResultSuccess;
}

ResultCode CFlagVariable::ApplyUnaryOperators(const ScriptPrefixes& p) {
  // Complement is refused even in pairs, but an even number of minus signs passes and changes
  // nothing.
  if (p.hasComplement != 0 || p.negateOdd != 0 || p.complementOdd != 0) return kResultBadParameter;
  if (p.notOdd != 0) value = value != 0 ? 0 : 1;
  return kResultSuccess;
}
