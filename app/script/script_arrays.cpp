// The four array kinds: their operators, brace-list initializers, element
// access with its two range reports, and their "." methods. A script's
// numbers never make an array longer than kScriptArrayLimit elements.
#include <cstdio>
#include <iterator>

#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_methods.h"
#include "app/script/script_text.h"
#include "app/script/script_variables.h"

namespace {

using CVariable = CScriptVarDef::CVariable;

// The order matters: a name's position here is the case number in CallMethod's switch, so a new
// method goes at the end and needs a case of its own.
constexpr const char16_t* kArrayMethods[] = {u"SetSize", u"GetSize", u"Add",  u"Copy",
                                             u"InsertAt", u"RemoveAt", u"Move"};

// The longest value, 4294967295, has ten digits and fits the buffer with its terminator.
vCString Unsigned(uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%u", value);
  return vCString(digits);
}

// Prints the index as signed, so a script's -1 that was passed on as 4294967295 is reported as -1
// again.
void ReportOutOfBounds(const vCString& name, int32_t index) {
  ReportScriptValueError(name + vCString(u": Array out of bounds. Index = ") + vCString(static_cast<int>(index)));
}

// Relies on the array kinds being numbered in one run from kScriptRealArray to kScriptFlagArray.
bool IsArrayKind(int32_t kind) { return kind >= kScriptRealArray && kind <= kScriptFlagArray; }

// Whether a count the script asks for may be held.
bool Holdable(int64_t count) { return count >= 0 && count <= kScriptArrayLimit; }

// Exact comparison for every element type: reals have no tolerance, and a NaN differs even from
// itself.
template <typename T>
bool ElementsEqual(const T& a, const T& b) {
  return a == b;
}

// The element's value from a scalar of the element's kind.
float ElementValue(const CScriptVarDef::CRealVariable* v) { return v->value; }
// Int and flag elements are both stored as int32_t; the overload is picked by the Scalar type that
// ApplyToElementOf casts to.
int32_t ElementValue(const CScriptVarDef::CIntVariable* v) { return v->value; }
int32_t ElementValue(const CScriptVarDef::CFlagVariable* v) { return v->value; }
vCString ElementValue(const CScriptVarDef::CStringVariable* v) { return v->value; }

// The element rule: a temporary of the element kind takes the operator; an
// assignment stores its value back, anything else is refused.
template <typename Scalar, typename A>
ResultCode ApplyToElementOf(A& array, uint32_t index, int32_t op, const CVariable* operand) {
  // Must come first, since the index is used unchecked for the array's storage further down.
  if (array.CheckIndex(index) != kResultSuccess) return kResultBadParameter;
  EvalResultHolder temporary;
  *temporary.Slot() = array.NewElementVariable(index);
  if (temporary.Get() == nullptr) return kResultCreateFailed;
  // An assigning operator returns the object it was called on, any other a new object or null, so
  // comparing pointers tells them apart. For an int element 3, "+= 2" turns the temporary into 5
  // and returns it, and 5 is stored; a plain "+ 2" gives a separate result, which is deleted and
  // refused.
  CVariable* result = temporary.Get()->ApplyBinaryOperator(op, operand);
  if (result != temporary.Get()) {
    delete result;
    return kResultBadParameter;
  }
  array.elements.data[index] = ElementValue(static_cast<const Scalar*>(temporary.Get()));
  return kResultSuccess;
}

}  // namespace

// ---- the shared operations ----

template <typename T>
ResultCode CScriptVarDef::CArrayVariable<T>::CheckIndex(uint32_t index) const {
  // The unsigned comparison catches negative indexes too: -1 arrives as 4294967295 and is never
  // below the count.
  if (index < static_cast<uint32_t>(elements.count)) return kResultSuccess;
  ReportOutOfBounds(this->name, static_cast<int32_t>(index));
  return kResultBadParameter;
}

template <typename T>
ResultCode CScriptVarDef::CArrayVariable<T>::CopyElements(const CArrayVariable<T>& source) {
  // Without this test, copying an array onto itself would free the very elements it is about to
  // read.
  if (&source == this) return kResultSuccess;
  elements.Free();
  if (source.elements.count == 0) return kResultSuccess;
  // The old elements are already gone here, so a failure to allocate does not bring them back.
  if (const ResultCode code = elements.SetCount(source.elements.count); code != kResultSuccess) return code;
  for (int32_t i = 0; i < source.elements.count; ++i) elements.data[i] = source.elements.data[i];
  return kResultSuccess;
}

// Opens a gap at the index and fills it with the source's elements. Inserting [8, 9] at 1 into [1,
// 2, 3] gives an end of 5: 3 and 2 move to places 4 and 3, and the result is [1, 8, 9, 2, 3]. An
// index past the end stretches the array instead: at 5 the end is 7, and places 3 and 4 are zero.
template <typename T>
ResultCode CScriptVarDef::CArrayVariable<T>::InsertElements(uint32_t index, const CArrayVariable<T>& source) {
  const int32_t added = source.elements.count;
  // Added up in 64 bits, so a huge index cannot wrap round to a small count and pass the limit.
  const int64_t end = index < static_cast<uint32_t>(elements.count) ? static_cast<int64_t>(elements.count) + added
                                                                    : static_cast<int64_t>(index) + added;
  if (!Holdable(end)) {
    ReportOutOfBounds(this->name, static_cast<int32_t>(index));
    return kResultBadParameter;
  }
  // Comes after the range check: an empty source never lengthens the array, but an index past the
  // limit is still reported.
  if (added == 0) return kResultSuccess;
  // The source may be this array: its elements are taken first.
  vCArray<T> copied;
  // When an array is added to itself, SetCount and the shift below would change the source while
  // it is being read.
  if (const ResultCode code = copied.SetCount(added); code != kResultSuccess) return code;
  for (int32_t i = 0; i < added; ++i) copied.data[i] = source.elements.data[i];
  const int32_t oldCount = elements.count;
  if (const ResultCode code = elements.SetCount(static_cast<int32_t>(end)); code != kResultSuccess) return code;
  // Elements between the old end and the index start as zero (empty).
  for (int32_t i = oldCount; i < static_cast<int32_t>(end); ++i) elements.data[i] = T();
  if (index < static_cast<uint32_t>(oldCount)) {
    // Runs from the last element down, so that none is overwritten before it has moved.
    for (int32_t i = oldCount - 1; i >= static_cast<int32_t>(index); --i) elements.data[i + added] = elements.data[i];
  }
  for (int32_t i = 0; i < added; ++i) elements.data[index + static_cast<uint32_t>(i)] = copied.data[i];
  return kResultSuccess;
}

// The returned pointer tells the caller what happened: this for an assigning operator that changed
// the array, a new variable the caller must delete for "+", "==" and "!=", and null for an
// operator or operand that is refused.
template <typename T>
CScriptVariable* CScriptVarDef::CArrayVariable<T>::ApplyBinaryOperator(int32_t op, const CVariable* operand) {
  // The kind must match exactly, which also makes the cast below valid. Int and flag arrays share
  // the same element type but have different kinds, so they do not mix.
  if (operand == nullptr || operand->kind != this->kind) return nullptr;
  const auto* other = static_cast<const CArrayVariable<T>*>(operand);
  switch (op) {
    case kScriptOpAdd: {
      // The sum is built in a clone, so the left operand keeps its elements.
      CVariable* sum = this->Clone();
      if (sum == nullptr) return nullptr;
      auto* array = static_cast<CArrayVariable<T>*>(sum);
      if (array->InsertElements(static_cast<uint32_t>(array->elements.count), *other) != kResultSuccess) {
        delete sum;
        return nullptr;
      }
      return sum;
    }
    case kScriptOpEqual:
    case kScriptOpNotEqual: {
      // Different counts settle the answer at once and keep the loop from reading past the shorter
      // array.
      bool equal = elements.count == other->elements.count;
      for (int32_t i = 0; equal && i < elements.count; ++i)
        equal = ElementsEqual(elements.data[i], other->elements.data[i]);
      // For equal arrays "==" gives true == true, so 1, and "!=" gives false == true, so 0; for
      // unequal arrays the two swap.
      return new CFlagVariable((op == kScriptOpEqual) == equal ? 1 : 0);
    }
    case kScriptOpAssign: return CopyElements(*other) == kResultSuccess ? this : nullptr;
    case kScriptOpAddAssign:
      return InsertElements(static_cast<uint32_t>(elements.count), *other) == kResultSuccess ? this : nullptr;
    default: return nullptr;
  }
}

// Accepts either an expression that yields an array of the same kind, which is copied, or a list
// in braces, whose elements are converted one at a time. The old elements are dropped as soon as
// the "{" is read.
template <typename T>
ResultCode CScriptVarDef::CArrayVariable<T>::AssignFromInitializer(const ScriptEvalContext& context,
                                                                  ScriptText& text) {
  if (ResultCode stripped = StripInitializerEquals(text); stripped != kResultSuccess) return stripped;
  if (!text.Take(u"{")) {
    EvalResultHolder value;
    const ResultCode code = ParseExpression(context, value.Slot(), text);
    // ParseExpression may also report kResultHandled for an expression it has read, so both codes
    // count as success here and in the other callers below.
    if (code != kResultSuccess && code != kResultHandled) return code;
    if (value.Get() == nullptr || value.Get()->kind != this->kind) return kResultBadParameter;
    return CopyElements(*static_cast<const CArrayVariable<T>*>(value.Get()));
  }
  elements.Free();
  // A list over several lines reads them through the interpreter, when the
  // text is the one it runs; any other text holds the whole list.
  CScriptInterpreter* interpreter = context.interpreter;
  // Compares addresses, not contents: only the interpreter's own text object can be refilled with
  // further lines.
  const bool running = interpreter != nullptr && &interpreter->Text() == &text;
  // Moves to the next item or the closing brace. Text that does not belong to the interpreter
  // cannot grow, so running out of it before the "}" is an error.
  auto reach = [&]() -> ResultCode {
    text.Trim();
    if (running) return interpreter->SkipToStatement();
    return text.IsEmpty() ? kResultBadParameter : kResultSuccess;
  };
  if (const ResultCode code = reach(); code != kResultSuccess) return code;
  for (;;) {
    if (text.Take(u"}")) return kResultSuccess;
    if (const ResultCode code = reach(); code != kResultSuccess) return code;
    if (text.Take(u"}")) return kResultSuccess;
    EvalResultHolder value;
    const ResultCode code = ParseExpression(context, value.Slot(), text);
    if (code != kResultSuccess && code != kResultHandled) return code;
    if (value.Get() == nullptr) return kResultBadParameter;
    // Checked before growing, so the element that would pass the limit is reported by the index it
    // would have had.
    if (!Holdable(static_cast<int64_t>(elements.count) + 1)) {
      ReportOutOfBounds(this->name, elements.count);
      return kResultBadParameter;
    }
    // The slot has to exist first, because SetElement writes to an index within the count.
    if (const ResultCode grown = elements.SetCount(elements.count + 1); grown != kResultSuccess) return grown;
    if (const ResultCode set = SetElement(static_cast<uint32_t>(elements.count - 1), value.Get()); set != kResultSuccess)
      return set;
    // The result is ignored, so a comma after the last element is allowed: in "{1, 2,}" the next
    // turn finds the "}" and ends the list with two elements.
    text.Take(u",");
    if (const ResultCode next = reach(); next != kResultSuccess) return next;
  }
}

template <typename T>
ResultCode CScriptVarDef::CArrayVariable<T>::GetElement(CVariable** result, uint32_t index) {
  *result = nullptr;
  // *result is already null here and stays so on failure, so a caller never sees a stale pointer.
  if (CheckIndex(index) != kResultSuccess) return kResultBadParameter;
  *result = NewElementVariable(index);
  return *result != nullptr ? kResultSuccess : kResultCreateFailed;
}

template <typename T>
ResultCode CScriptVarDef::CArrayVariable<T>::AssignElement(const ScriptEvalContext& context, uint32_t index,
                                                          ScriptText& text) {
  // Has its own message, and prints the index as unsigned: -1 is shown as 4294967295 here, where
  // CheckIndex would show -1.
  if (index >= static_cast<uint32_t>(elements.count)) {
    ReportScriptValueError(this->name + vCString(u": Bad array subscript: ") + Unsigned(index));
    return kResultBadParameter;
  }
  text.Trim();
  const int32_t op = ScanOperator(text);
  // "++" and "--" have no right-hand side, so they must return before an expression is looked for.
  if (op == kScriptOpIncrement) return IncrementElement(index);
  if (op == kScriptOpDecrement) return DecrementElement(index);
  EvalResultHolder value;
  const ResultCode code = ParseExpression(context, value.Slot(), text);
  if (code != kResultSuccess && code != kResultHandled) return code;
  // A negative op means no operator was found. It is tested only once the value has been read.
  if (value.Get() == nullptr || op < 0) return kResultBadParameter;
  return ApplyToElement(index, op, value.Get());
}

// Runs the method named at the head of the text. Only GetSize sets *result, so success with a null
// result is normal for the others.
template <typename T>
ResultCode CScriptVarDef::CArrayVariable<T>::CallMethod(const ScriptEvalContext& context, CVariable** result,
                                                       ScriptText& text) {
  *result = nullptr;
  vCString methodName;
  if (const ResultCode code = ReadMethodName(text, &methodName); code != kResultSuccess) return code;
  const int32_t method = FindMethod(methodName, kArrayMethods, static_cast<int32_t>(std::size(kArrayMethods)));
  if (method < 0) return kResultSuccess;
  // Each call reads the next argument from the same text, so the order of calls is the order of
  // the script's arguments.
  auto integer = [&](int32_t* out) { return EvaluateInteger(context, out, text); };
  switch (method) {
    case 0: {  // SetSize
      int32_t n = 0;
      if (const ResultCode code = integer(&n); code != kResultSuccess) return code;
      // Refuses a negative count as well as one over the limit, before the array is touched.
      if (!Holdable(n)) {
        ReportOutOfBounds(this->name, n);
        return kResultBadParameter;
      }
      const int32_t oldCount = elements.count;
      if (const ResultCode code = elements.SetCount(n); code != kResultSuccess) return kResultOutOfMemory;
      // Only growth enters this loop: from 2 to 5 elements, places 2 to 4 become zero or empty,
      // while shrinking leaves nothing to fill.
      for (int32_t i = oldCount; i < n; ++i) elements.data[i] = T();
      break;
    }
    case 1:  // GetSize
      *result = new CIntVariable(elements.count);
      if (*result == nullptr) return kResultCreateFailed;
      break;
    case 2:    // Add
    case 3:    // Copy
    case 4: {  // InsertAt
      // Add is InsertAt at the end: the position starts at the count, and only InsertAt reads one
      // from the script. Copy does not use it.
      int32_t at = elements.count;
      if (method == 4) {
        if (const ResultCode code = integer(&at); code != kResultSuccess) return code;
        if (ReadArgumentSeparator(text) != kResultSuccess) return kResultBadParameter;
        // An index past the count (a negative one too) is refused.
        if (at < 0 || at > elements.count) {
          ReportOutOfBounds(this->name, at);
          return kResultBadParameter;
        }
      }
      EvalResultHolder value;
      const ResultCode code = ParseExpression(context, value.Slot(), text);
      if (code != kResultSuccess && code != kResultHandled) return code;
      if (value.Get() == nullptr) return kResultBadParameter;
      const bool sameKind = value.Get()->kind == this->kind;
      if (method == 3) {
        if (!sameKind) {
          ReportScriptValueError(vCString(u"Arrays of different types"));
          return kResultBadParameter;
        }
        if (const ResultCode copied = CopyElements(*static_cast<const CArrayVariable<T>*>(value.Get()));
            copied != kResultSuccess)
          return copied;
        break;
      }
      // An array of the same kind goes in element by element: [1, 2] with Add of [3, 4] becomes
      // [1, 2, 3, 4]. Adding an array to itself works too, since InsertElements copies the source
      // first.
      if (sameKind) {
        if (const ResultCode inserted =
                InsertElements(static_cast<uint32_t>(at), *static_cast<const CArrayVariable<T>*>(value.Get()));
            inserted != kResultSuccess)
          return inserted;
        break;
      }
      // An array of another kind cannot become a single element; only scalars go on to the
      // conversion below.
      if (IsArrayKind(value.Get()->kind)) return kResultBadParameter;
      if (!Holdable(static_cast<int64_t>(elements.count) + 1)) {
        ReportOutOfBounds(this->name, elements.count);
        return kResultBadParameter;
      }
      // The value goes in by the element kind's "=" rule; one it refuses
      // leaves the array as it was.
      if (const ResultCode grown = elements.InsertAt(at, T()); grown != kResultSuccess) return grown;
      if (const ResultCode set = SetElement(static_cast<uint32_t>(at), value.Get()); set != kResultSuccess) {
        // Takes the empty slot out again, so the elements behind it return to their places.
        elements.RemoveAt(at);
        return set;
      }
      break;
    }
    case 5: {  // RemoveAt
      int32_t at = 0;
      // The count is optional: without a comma one element is removed.
      int32_t n = 1;
      if (const ResultCode code = integer(&at); code != kResultSuccess) return code;
      if (text.Take(u",")) {
        if (const ResultCode code = integer(&n); code != kResultSuccess) return code;
      }
      // A negative position or a count below one removes nothing and is not reported.
      if (at >= 0 && n > 0) elements.RemoveAt(at, n);
      break;
    }
    default: {  // Move
      int32_t from = 0;
      int32_t to = 0;
      if (const ResultCode code = integer(&from); code != kResultSuccess) return code;
      if (ReadArgumentSeparator(text) != kResultSuccess) return kResultBadParameter;
      if (const ResultCode code = integer(&to); code != kResultSuccess) return code;
      // With no elements, last would be -1 and the limits below would let that through as an
      // index.
      if (elements.count == 0) break;
      const int32_t last = elements.count - 1;
      // Positions outside the array are pulled to its nearest end, not refused: in an array of
      // four, Move(0, 9) moves the first element to place 3.
      from = from < 0 ? 0 : (from > last ? last : from);
      to = to < 0 ? 0 : (to > last ? last : to);
      // Kept aside because the shift overwrites its place. Moving 0 to 3 in [1, 2, 3, 4] first
      // shifts to [2, 3, 4, 4], then puts 1 in the last place: [2, 3, 4, 1].
      const T moving = elements.data[from];
      if (from < to) {
        for (int32_t i = from; i < to; ++i) elements.data[i] = elements.data[i + 1];
      } else {
        for (int32_t i = from; i > to; --i) elements.data[i] = elements.data[i - 1];
      }
      elements.data[to] = moving;
      break;
    }
  }
  // The ")" is checked after the method has done its work, so a call without one fails with its
  // change to the array already made.
  if (CloseMethodCall(text) != kResultSuccess) return kResultBadParameter;
  return kResultSuccess;
}

// The members are defined in this source file, so each element type has to be instantiated here
// for other files to link to them. The int32_t one serves both int and flag arrays.
template class CScriptVarDef::CArrayVariable<float>;
template class CScriptVarDef::CArrayVariable<int32_t>;
template class CScriptVarDef::CArrayVariable<vCString>;

// ---- the element rules of each kind ----

ResultCode CScriptVarDef::CRealArrayVariable::ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) {
  return ApplyToElementOf<CRealVariable>(*this, index, op, operand);
}
ResultCode CScriptVarDef::CIntArrayVariable::ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) {
  return ApplyToElementOf<CIntVariable>(*this, index, op, operand);
}
ResultCode CScriptVarDef::CStringArrayVariable::ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) {
  return ApplyToElementOf<CStringVariable>(*this, index, op, operand);
}
// Stored like an int array, but the temporary is a flag variable, so the flag's own operator rules
// decide what is stored.
ResultCode CScriptVarDef::CFlagArrayVariable::ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) {
  return ApplyToElementOf<CFlagVariable>(*this, index, op, operand);
}

ResultCode CScriptVarDef::CRealArrayVariable::IncrementElement(uint32_t index) {
  if (CheckIndex(index) != kResultSuccess) return kResultBadParameter;
  // A float has 24 bits of precision, so from 16777216 upwards adding 1 no longer changes the
  // value.
  elements.data[index] += 1.0f;
  return kResultSuccess;
}
ResultCode CScriptVarDef::CRealArrayVariable::DecrementElement(uint32_t index) {
  if (CheckIndex(index) != kResultSuccess) return kResultBadParameter;
  elements.data[index] -= 1.0f;
  return kResultSuccess;
}
ResultCode CScriptVarDef::CIntArrayVariable::IncrementElement(uint32_t index) {
  if (CheckIndex(index) != kResultSuccess) return kResultBadParameter;
  // Counted in unsigned, because signed overflow is undefined: 2147483647 wraps to -2147483648.
  elements.data[index] = static_cast<int32_t>(static_cast<uint32_t>(elements.data[index]) + 1u);
  return kResultSuccess;
}
ResultCode CScriptVarDef::CIntArrayVariable::DecrementElement(uint32_t index) {
  if (CheckIndex(index) != kResultSuccess) return kResultBadParameter;
  // The same in the other direction: -2147483648 wraps to 2147483647.
  elements.data[index] = static_cast<int32_t>(static_cast<uint32_t>(elements.data[index]) - 1u);
  return kResultSuccess;
}
