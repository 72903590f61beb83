// The script manager's field readers: every value of a header line, a stroke
// line or a command event is read as an expression of the script language,
// so that a script written by hand may put a variable or arithmetic where a
// recording holds a plain number.
#include <charconv>
#include <cmath>
#include <string>

#include "app/document/script_manager.h"

namespace {

// The same four characters as in Separators(); the two must stay alike, since one finds where a
// value ends and the other trims what stands before the next.
bool IsFieldSeparator(char16_t c) { return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r'; }

const vCString& Separators() {
  // Built on the first call and then shared, so it does not depend on the order in which static
  // objects are set up.
  static const vCString set(u"\t \n\r");
  return set;
}

// A value without a language: a plain number, 0x hexadecimal, a flag word or
// a quoted text, up to the first separator.
ResultCode PlainFieldValue(vCString& text, ScriptFieldValue* out) {
  // The text is both input and output: the value is cut off its front. From "12, 7)" the token is
  // "12" and ", 7)" stays, so that ReadTuple can check the comma itself.
  int32_t start = 0;
  while (start < text.GetLength() && IsFieldSeparator(text[start])) ++start;
  int32_t end = start;
  while (end < text.GetLength() && !IsFieldSeparator(text[end]) && text[end] != u',' && text[end] != u')') ++end;
  vCString token = text.Mid(start, end - start);
  // Cut before the token is looked at, so a token that turns out to be no value is used up as
  // well.
  text.Delete(0, end);
  // The length check keeps a lone quote from being taken as both the opening and the closing one.
  // Two quotes give an empty text.
  if (token.GetLength() >= 2 && token[0] == u'"' && token[token.GetLength() - 1] == u'"') {
    // The kinds used throughout this file: 1 a real, 2 an integer, 3 a text, 4 a yes or no held as
    // 1 or 0 in integer.
    out->kind = 3;
    out->text = token.Mid(1, token.GetLength() - 2);
    return kResultSuccess;
  }
  vCString upper = token;
  upper.MakeUpper();
  if (upper == u"YES" || upper == u"TRUE" || upper == u"NO" || upper == u"FALSE") {
    out->kind = 4;
    out->integer = upper == u"YES" || upper == u"TRUE" ? 1 : 0;
    return kResultSuccess;
  }
  // Integers are tried before reals because a float holds whole numbers exactly only up to
  // 16777216; 16777217 read as a real would come out one lower.
  if (token.IsInteger()) {
    out->kind = 2;
    out->integer = token.ToInt();
    return kResultSuccess;
  }
  std::string narrow;
  // A character outside ASCII becomes "?", which no number contains. Cutting it to its low byte
  // could make a digit of it: U+0131 would turn into "1".
  for (int32_t i = 0; i < token.GetLength(); ++i) narrow.push_back(token[i] < 0x80 ? static_cast<char>(token[i]) : '?');
  // std::from_chars takes a leading minus but no plus, so the plus is stepped over here.
  const size_t skip = !narrow.empty() && narrow[0] == '+' ? 1 : 0;
  float value = 0.0f;
  const auto [end_ptr, error] = std::from_chars(narrow.data() + skip, narrow.data() + narrow.size(), value);
  // The number must use up the whole token: "1.5x" stops at the x and fails. The size check
  // catches an empty token and a lone "+".
  if (narrow.size() <= skip || error != std::errc() || end_ptr != narrow.data() + narrow.size())
    return kResultFileReadWriteError;
  out->kind = 1;
  out->real = value;
  return kResultSuccess;
}

// Texts and yes/no values are refused, not turned into numbers, and then out is left as it was.
bool FieldNumber(const ScriptFieldValue& value, float* out) {
  if (value.kind == 1) *out = value.real;
  else if (value.kind == 2) *out = static_cast<float>(value.integer);
  else return false;
  return true;
}

// A real truncated toward zero within the int range, a NaN 0.
int32_t HeldInt(float value) {
  // Converting a NaN or a value out of range to an integer is undefined in C++, so these cases are
  // settled before the cast. A NaN can come from a script, since std::from_chars reads "nan".
  if (std::isnan(value)) return 0;
  // As a float this limit is 2147483648, one past INT32_MAX. The next float below it is
  // 2147483520, which fits, so what passes this test can be cast.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The same within 0..0xFFFFFFFF: a colour written as a real keeps its bits.
uint32_t HeldUnsigned(float value) {
  if (std::isnan(value) || value <= 0.0f) return 0;
  // The limit rounds up to 4294967296 as a float, and the largest float below it, 4294967040,
  // still fits.
  if (value >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

// Reals lose their fraction and are not rounded: 2.9 gives 2 and -2.9 gives -2.
bool FieldInteger(const ScriptFieldValue& value, int32_t* out) {
  if (value.kind == 1) *out = HeldInt(value.real);
  else if (value.kind == 2) *out = value.integer;
  else return false;
  return true;
}

// A negative integer keeps its bits, so -1 becomes 0xFFFFFFFF, while the real -1.0 is held at 0.
bool FieldUnsigned(const ScriptFieldValue& value, uint32_t* out) {
  if (value.kind == 1) *out = HeldUnsigned(value.real);
  else if (value.kind == 2) *out = static_cast<uint32_t>(value.integer);
  else return false;
  return true;
}

// Each of the four kinds has a text form, so a string field may also be written as a number or a
// yes/no value. An unknown kind leaves out alone.
bool FieldText(const ScriptFieldValue& value, vCString* out) {
  switch (value.kind) {
    case 1: *out = vCString(value.real); return true;
    case 2: *out = vCString(static_cast<int>(value.integer)); return true;
    case 3: *out = value.text; return true;
    case 4: *out = vCString(value.integer != 0 ? u"true" : u"false"); return true;
    default: return false;
  }
}

// The values of a tuple "(a, b, ...)" from the first "(" at or after the
// index: each evaluated, the text between them consumed by the evaluation.
template <typename Take>
ResultCode ReadTuple(CScriptManager* manager, const vCString& line, int32_t index, int32_t count, Take take) {
  // No "(" to start from is answered as a read error; a tuple of the wrong shape or with a value
  // of the wrong kind is a bad parameter.
  if (line.IsEmpty() || index < 0 || index >= line.GetLength()) return kResultFileReadWriteError;
  int32_t open = index;
  while (open < line.GetLength() && line[open] != u'(') ++open;
  if (open >= line.GetLength()) return kResultFileReadWriteError;
  // A copy, as evaluation eats the text while the caller's line must stay whole for its other
  // keys. For "(3, -4.5)" it goes from "3, -4.5)" to ", -4.5)", then without the comma to "-4.5)",
  // and ends as ")".
  vCString text = line.Mid(open + 1, line.GetLength() - open - 1);
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) {
      text.TrimLeftSet(Separators());
      if (text.IsEmpty() || text[0] != u',') return kResultBadParameter;
      text.Delete(0, 1);
    }
    text.TrimLeftSet(Separators());
    ScriptFieldValue value;
    // This relies on the language taking just its own expression off the front and leaving the
    // comma or bracket behind it.
    if (const ResultCode code = GetScriptLanguage()->EvaluateExpression(manager, text, &value); code != kResultSuccess)
      return code;
    // The caller's function stores the value under its place in the tuple and answers false for a
    // kind it cannot use.
    if (!take(i, value)) return kResultBadParameter;
  }
  text.TrimLeftSet(Separators());
  // The bracket must follow the last value wanted, so "(1, 2, 3)" read as a pair fails at its
  // second comma. What stands behind the bracket is not looked at.
  return !text.IsEmpty() && text[0] == u')' ? kResultSuccess : kResultBadParameter;
}

template <typename T, typename Read>
int32_t FindKeyAndRead(const vCString& key, const vCString& line, T* out, Read read) {
  // The answer is 1 only when the key is there and its value could be read. Otherwise out keeps
  // what the caller put in, which lets callers set a default first and ignore the answer.
  const int32_t index = CScriptManager::FindFieldKey(key, line);
  // A key at the very end of the line gives an index equal to the length: found, but without a
  // value.
  if (index < 0 || index >= line.GetLength()) return 0;
  T value{};
  if (read(&value, index) != kResultSuccess) return 0;
  // The reader was given a local value, so a null out is allowed here and just asks whether the
  // field can be read.
  if (out != nullptr) *out = value;
  return 1;
}

}  // namespace

// The reading a language gets when it brings none of its own. The manager goes unused, since plain
// values refer to nothing outside the text.
ResultCode CScriptLanguage::EvaluateExpression(CScriptManager*, vCString& text, ScriptFieldValue* out) {
  return PlainFieldValue(text, out);
}

ResultCode CScriptManager::EvaluateField(const vCString& line, int32_t index, ScriptFieldValue* out) {
  if (index < 0 || index >= line.GetLength()) return kResultFileReadWriteError;
  // The index is usually the one FindFieldKey returns, just behind the key, so the blanks before
  // the value are still to be skipped.
  int32_t start = index;
  while (start < line.GetLength() && IsFieldSeparator(line[start])) ++start;
  int32_t end = line.GetLength();
  // A plain value is cut at its first separator so that the next field does not reach the
  // language: "2" from " 2\tLoc: (3, 4)". An expression in brackets may hold spaces, so it is
  // passed on with the rest of the line.
  if (start < end && line[start] != u'(') {
    for (int32_t i = start; i < end; ++i) {
      if (IsFieldSeparator(line[i])) {
        end = i;
        break;
      }
    }
  }
  vCString text = line.Mid(start, end - start);
  // Nothing but separators behind the key: a field without a value is an error, not 0.
  if (text.IsEmpty()) return kResultFileReadWriteError;
  return GetScriptLanguage()->EvaluateExpression(this, text, out);
}

ResultCode CScriptManager::ReadIntField(int32_t* out, const vCString& line, int32_t index) {
  ScriptFieldValue value;
  if (const ResultCode code = EvaluateField(line, index, &value); code != kResultSuccess) return code;
  int32_t result = 0;
  // Out is checked after the evaluation, so a failure of the expression itself is reported first,
  // and out is written only once the value is known to be good.
  if (out == nullptr || !FieldInteger(value, &result)) return kResultBadParameter;
  *out = result;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadUIntField(uint32_t* out, const vCString& line, int32_t index) {
  ScriptFieldValue value;
  if (const ResultCode code = EvaluateField(line, index, &value); code != kResultSuccess) return code;
  uint32_t result = 0;
  if (out == nullptr || !FieldUnsigned(value, &result)) return kResultBadParameter;
  *out = result;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadNumberField(float* out, const vCString& line, int32_t index) {
  ScriptFieldValue value;
  if (const ResultCode code = EvaluateField(line, index, &value); code != kResultSuccess) return code;
  float result = 0.0f;
  if (out == nullptr || !FieldNumber(value, &result)) return kResultBadParameter;
  *out = result;
  return kResultSuccess;
}

// Gives the truth of the value as 1 or 0, not its size: 0.5 and -3 both give 1. Yes/no values are
// accepted here, though ReadNumberField refuses them; a quoted text is refused by both.
ResultCode CScriptManager::ReadExpressionField(float* out, const vCString& line, int32_t index) {
  ScriptFieldValue value;
  if (const ResultCode code = EvaluateField(line, index, &value); code != kResultSuccess) return code;
  if (out == nullptr) return kResultBadParameter;
  switch (value.kind) {
    // A real that is not a number is not 0: true.
    case 1: *out = value.real != 0.0f ? 1.0f : 0.0f; return kResultSuccess;
    case 2:
    case 4: *out = value.integer != 0 ? 1.0f : 0.0f; return kResultSuccess;
    default: return kResultBadParameter;
  }
}

ResultCode CScriptManager::ReadStringField(vCString* out, const vCString& line, int32_t index) {
  if (index < 0 || index >= line.GetLength()) return kResultFileReadWriteError;
  // A string is the last field of its line: nothing is cut.
  vCString text = line.Mid(index, line.GetLength() - index);
  // Trimmed first so that a field of blanks is found empty here and does not reach the language.
  text.TrimLeftSet(Separators());
  if (text.IsEmpty()) return kResultFileReadWriteError;
  ScriptFieldValue value;
  if (const ResultCode code = GetScriptLanguage()->EvaluateExpression(this, text, &value); code != kResultSuccess)
    return code;
  vCString result;
  if (out == nullptr || !FieldText(value, &result)) return kResultBadParameter;
  *out = result;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadRealPairField(Vec2* out, const vCString& line, int32_t index) {
  // Filled in place of out, so that a pair whose second value fails does not leave its first one
  // with the caller. The other tuple readers below do the same.
  Vec2 point;
  const ResultCode code = ReadTuple(this, line, index, 2, [&point](int32_t i, const ScriptFieldValue& value) {
    return FieldNumber(value, i == 0 ? &point.x : &point.y);
  });
  if (code != kResultSuccess) return code;
  if (out == nullptr) return kResultBadParameter;
  *out = point;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadIntPairField(Point* out, const vCString& line, int32_t index) {
  Point point;
  // Each number is cut on its own as in ReadIntField, so "(2.9, -2.9)" gives 2 and -2.
  const ResultCode code = ReadTuple(this, line, index, 2, [&point](int32_t i, const ScriptFieldValue& value) {
    return FieldInteger(value, i == 0 ? &point.x : &point.y);
  });
  if (code != kResultSuccess) return code;
  if (out == nullptr) return kResultBadParameter;
  *out = point;
  return kResultSuccess;
}

// The pointer to an array of three keeps the length in the type, so a shorter array does not
// compile.
ResultCode CScriptManager::ReadRealTripleField(float (*out)[3], const vCString& line, int32_t index) {
  float values[3] = {};
  const ResultCode code = ReadTuple(this, line, index, 3, [&values](int32_t i, const ScriptFieldValue& value) {
    return FieldNumber(value, &values[i]);
  });
  if (code != kResultSuccess) return code;
  if (out == nullptr) return kResultBadParameter;
  for (int32_t i = 0; i < 3; ++i) (*out)[i] = values[i];
  return kResultSuccess;
}

ResultCode CScriptManager::ReadIntTripleField(int32_t (*out)[3], const vCString& line, int32_t index) {
  int32_t values[3] = {};
  const ResultCode code = ReadTuple(this, line, index, 3, [&values](int32_t i, const ScriptFieldValue& value) {
    return FieldInteger(value, &values[i]);
  });
  if (code != kResultSuccess) return code;
  if (out == nullptr) return kResultBadParameter;
  for (int32_t i = 0; i < 3; ++i) (*out)[i] = values[i];
  return kResultSuccess;
}

ResultCode CScriptManager::ReadRealRectField(RRect* out, const vCString& line, int32_t index) {
  // The four numbers go into the rectangle in the order they are written; they are neither sorted
  // nor checked against each other.
  float values[4] = {};
  const ResultCode code = ReadTuple(this, line, index, 4, [&values](int32_t i, const ScriptFieldValue& value) {
    return FieldNumber(value, &values[i]);
  });
  if (code != kResultSuccess) return code;
  if (out == nullptr) return kResultBadParameter;
  *out = RRect{values[0], values[1], values[2], values[3]};
  return kResultSuccess;
}

ResultCode CScriptManager::ReadIntRectField(Rect* out, const vCString& line, int32_t index) {
  int32_t values[4] = {};
  const ResultCode code = ReadTuple(this, line, index, 4, [&values](int32_t i, const ScriptFieldValue& value) {
    return FieldInteger(value, &values[i]);
  });
  if (code != kResultSuccess) return code;
  if (out == nullptr) return kResultBadParameter;
  *out = Rect{values[0], values[1], values[2], values[3]};
  return kResultSuccess;
}

int32_t CScriptManager::FindFieldKey(const vCString& key, const vCString& line) {
  const int32_t n = key.GetLength();
  // An empty key would match at the start of any line, so it counts as not found.
  if (n == 0) return -1;
  for (int32_t at = 0; at + n <= line.GetLength(); ++at) {
    // A key counts only at the start of the line or behind a tab or space, so "Idx:" is not found
    // inside "LayerIdx:".
    if (at > 0 && line[at - 1] != u'\t' && line[at - 1] != u' ') continue;
    int32_t i = 0;
    while (i < n && line[at + i] == key[i]) ++i;
    // The answer is the place behind the key, where its value begins: "Idx:" in "\tIdx: 2" starts
    // at 1 and gives 5. The first match wins, and case matters.
    if (i == n) return at + n;
  }
  return -1;
}

int32_t CScriptManager::FindFieldBlock(const vCString& key, const vCString& line) {
  // Three answers: 1 when a block opens behind the key, 0 when the key is missing, -1 when the key
  // is there but no "{" follows it. A plain test for non-zero would mix up the first and the last.
  int32_t at = FindFieldKey(key, line);
  if (at < 0) return 0;
  while (at < line.GetLength() && (line[at] == u'\t' || line[at] == u' ' || line[at] == u'\n' || line[at] == u'\r'))
    ++at;
  return at < line.GetLength() && line[at] == u'{' ? 1 : -1;
}

ResultCode CScriptManager::OpenEventDataBlock(const vCString& name) {
  // The scope comes first, so that when it cannot be pushed no data block is begun. The scope has
  // an empty name; the given name goes to the block.
  const ResultCode pushed = PushScope(vCString());
  if (pushed != kResultSuccess) return pushed;
  BeginDataBlock(name);
  return kResultSuccess;
}

int32_t CScriptManager::FindKeyReadNumber(const vCString& key, const vCString& line, float* out) {
  return FindKeyAndRead(key, line, out, [&](float* v, int32_t i) { return ReadNumberField(v, line, i); });
}
int32_t CScriptManager::FindKeyReadExpression(const vCString& key, const vCString& line, float* out) {
  return FindKeyAndRead(key, line, out, [&](float* v, int32_t i) { return ReadExpressionField(v, line, i); });
}
int32_t CScriptManager::FindKeyReadInteger(const vCString& key, const vCString& line, int32_t* out) {
  return FindKeyAndRead(key, line, out, [&](int32_t* v, int32_t i) { return ReadIntField(v, line, i); });
}
// Reads just as FindKeyReadInteger does, through ReadIntField, so a real such as 2.9 is accepted
// and gives 2.
int32_t CScriptManager::FindKeyReadIntegerValue(const vCString& key, const vCString& line, int32_t* out) {
  return FindKeyAndRead(key, line, out, [&](int32_t* v, int32_t i) { return ReadIntField(v, line, i); });
}
int32_t CScriptManager::FindKeyReadPoint(const vCString& key, const vCString& line, Vec2* out) {
  return FindKeyAndRead(key, line, out, [&](Vec2* v, int32_t i) { return ReadRealPairField(v, line, i); });
}
int32_t CScriptManager::FindKeyReadIntPoint(const vCString& key, const vCString& line, Point* out) {
  return FindKeyAndRead(key, line, out, [&](Point* v, int32_t i) { return ReadIntPairField(v, line, i); });
}
int32_t CScriptManager::FindKeyReadIntegerTo(const KeyedInteger& request) {
  // Only the line is checked here; a null out is dealt with in FindKeyAndRead.
  if (request.line == nullptr) return 0;
  return FindKeyReadInteger(request.key, *request.line, request.out);
}
