#pragma once
// ScriptText: the rest of a script line, read from its front.
//
// Statements and expressions consume their text from the front, token by
// token. Cutting a vCString's front moves all that follows each time, which
// makes a long line cost the square of its length; the text here only moves
// its start, so a line is read in one pass however many tokens it holds.
#include <cstdint>
#include <utility>

#include "framework/core/wide_string.h"

// The blanks of script text: tab, blank, line feed and carriage return.
inline constexpr const char16_t* kScriptBlanks = u"\t \n\r";

inline bool IsScriptBlank(char16_t c) { return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r'; }

class ScriptText {
 public:
  ScriptText() = default;
  explicit ScriptText(vCString text) : text_(std::move(text)) {}
  explicit ScriptText(const char16_t* text) : text_(text) {}

  // Replaces the whole text.
  void Assign(vCString text) {
    text_ = std::move(text);
    start_ = 0;
  }
  // The rest as a string; this text is left empty.
  vCString Release() {
    if (start_ != 0) text_.Delete(0, start_);
    start_ = 0;
    vCString out = std::move(text_);
    text_ = vCString();
    return out;
  }
  // A copy of the rest.
  vCString ToString() const { return Peek(Length()); }

  int32_t Length() const { return text_.GetLength() - start_; }
  bool IsEmpty() const { return Length() <= 0; }
  // The character at index i of the rest; 0 past its end.
  char16_t At(int32_t i) const { return i >= 0 && i < Length() ? text_[start_ + i] : u'\0'; }
  char16_t Front() const { return At(0); }
  // The rest's characters (not terminated at the rest's end only when the
  // whole string ends there, which it always does).
  const char16_t* Chars() const { return text_.c_str() + start_; }

  bool StartsWith(const char16_t* literal) const {
    int32_t i = 0;
    for (; literal[i] != 0; ++i) {
      if (i >= Length() || text_[start_ + i] != literal[i]) return false;
    }
    return true;
  }
  // Index of the first occurrence of the literal from index `from`; -1.
  int32_t Find(const char16_t* literal, int32_t from = 0) const;
  // Index of the first character of the set from index `from`; -1.
  int32_t FindOneOf(const char16_t* set, int32_t from = 0) const;

  // Cuts n characters from the front (all when n is past the end).
  void Remove(int32_t n) {
    if (n <= 0) return;
    start_ = n >= Length() ? text_.GetLength() : start_ + n;
  }
  void Clear() {
    text_.Free();
    start_ = 0;
  }
  // Removes the leading tabs, blanks, line feeds and carriage returns.
  void Trim() {
    while (start_ < text_.GetLength() && IsScriptBlank(text_[start_])) ++start_;
  }
  // Removes the literal when the text begins with it, then trims: whether it
  // was there.
  bool Take(const char16_t* literal) {
    if (!StartsWith(literal)) return false;
    int32_t n = 0;
    while (literal[n] != 0) ++n;
    Remove(n);
    Trim();
    return true;
  }
  // The first n characters (limited to the rest).
  vCString Peek(int32_t n) const {
    if (n > Length()) n = Length();
    if (n <= 0) return vCString();
    return text_.Mid(start_, n);
  }

 private:
  vCString text_;
  int32_t start_ = 0;
};
