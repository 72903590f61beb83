/*
 * Searches forward through the unread rest of a script line; positions count from the front of
 * that rest, so a result can go straight to Peek or Remove.
 */
#include "app/script/script_text.h"

int32_t ScriptText::Find(const char16_t* literal, int32_t from) const {
  if (literal == nullptr || literal[0] == 0) return -1;
  const int32_t n = Length();
  for (int32_t i = from < 0 ? 0 : from; i < n; ++i) {
    if (text_[start_ + i] != literal[0]) continue;
    int32_t k = 1;
    while (literal[k] != 0 && i + k < n && text_[start_ + i + k] == literal[k]) ++k;
    // Only a literal matched up to its terminator counts; one cut off by the text's end does not.
    if (literal[k] == 0) return i;
  }
  return -1;
}

int32_t ScriptText::FindOneOf(const char16_t* set, int32_t from) const {
  const int32_t n = Length();
  for (int32_t i = from < 0 ? 0 : from; i < n; ++i) {
    const char16_t c = text_[start_ + i];
    for (const char16_t* s = set; *s != 0; ++s)
      if (*s == c) return i;
  }
  return -1;
}
