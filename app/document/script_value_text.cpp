/*
 * Builds the pieces of text a script line is made of, from floats, flags, unsigned numbers and
 * quoted strings. The functions share no state, and the larger ones are put together from the
 * smaller, as a quoted text is an opening quote, the escaped text and the closing quote.
 */
#include "app/document/script_value_text.h"

#include <charconv>
#include <cmath>

vCString FormatFloatPair(float x, float y) { return vCString(x) + vCString(u", ") + vCString(y); }

vCString ExactFloatText(float value) {
  vCString text(value);
  if (!std::isfinite(value)) return text;
  char narrow[32];
  int32_t n = 0;
  for (; n < text.GetLength() && n < 31; ++n) narrow[n] = static_cast<char>(text[n]);
  float back = 0.0f;
  // The whole text must be consumed and give the same value. The sign is compared apart because -0
  // equals 0. One third prints as 0.333333, reads back as another float, and so becomes
  // 0.333333343.
  const auto [end, error] = std::from_chars(narrow, narrow + n, back);
  if (error == std::errc() && end == narrow + n && back == value && std::signbit(back) == std::signbit(value))
    return text;
  char16_t exact[32];
  FormatWide(exact, 32, u"%.9g", static_cast<double>(value));
  return vCString(exact);
}

vCString FormatExactFloatPair(float x, float y) { return ExactFloatText(x) + vCString(u", ") + ExactFloatText(y); }

vCString ConcatFloat(const vCString& text, float value) { return text + vCString(value); }

vCString AppendQuote(const vCString& text) { return text + vCString(u"\""); }

vCString EscapeScriptText(const vCString& text) {
  vCString out;
  if (out.Reserve(text.GetLength() + 8) != kResultSuccess) return out;
  // For a"b the quote at 1 flushes a, appends the escape and sets from to 2; the last flush adds
  // b.
  int32_t from = 0;  // start of the run of characters that stay
  auto flush = [&](int32_t to) {
    if (to > from) out.Append(text.Mid(from, to - from));
  };
  for (int32_t i = 0; i < text.GetLength(); ++i) {
    const char16_t* replacement = nullptr;
    switch (text[i]) {
      case u'\\': replacement = u"\\\\"; break;
      case u'"': replacement = u"\\\""; break;
      case u'\t': replacement = u"\\t"; break;
      case u'\n': replacement = u"\\n"; break;
      case u'\r': replacement = u"\\r"; break;
      case u'%': replacement = u"\\%"; break;
      default: break;
    }
    if (replacement == nullptr) continue;
    flush(i);
    out.Append(vCString(replacement));
    from = i + 1;
  }
  flush(text.GetLength());
  return out;
}

vCString QuoteScriptText(const vCString& text) { return AppendQuote(vCString(u"\"") + EscapeScriptText(text)); }

vCString ScriptUnsignedText(uint32_t value) {
  char16_t buffer[16] = {};
  // Digits fill from the back and index 15 stays the terminator. The longest value, 4294967295,
  // ends with at 5.
  int32_t at = 15;
  // The body runs before the test, so 0 still gives one digit.
  do {
    buffer[--at] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0 && at > 0);
  return vCString(buffer + at);
}

vCString ScriptYesNo(int32_t flag) { return vCString(flag != 0 ? u"YES" : u"NO"); }

vCString ScriptTrueFalse(int32_t flag) { return vCString(flag != 0 ? u"true" : u"false"); }
