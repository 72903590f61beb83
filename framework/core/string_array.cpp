/*
 * Instantiates the string array and splits strings into it; both split methods share one scan and
 * differ only in how they recognise a separator.
 */
#include "framework/core/string_array.h"

template class vCArray<vCString>;

namespace {

template <typename IsSeparator>
int32_t SplitWhere(const vCString& text, vCArray<vCString>& array, IsSeparator is_separator) {
  if (text.IsEmpty()) return 0;
  const int32_t length = text.GetLength();
  int32_t start = 0;
  // The extra pass at i == length stores the last piece, so "a," gives "a" and an empty one.
  for (int32_t i = 0; i <= length; ++i) {
    if (i < length && !is_separator(text[i])) continue;
    // A piece that cannot be stored ends the split: later pieces would stand
    // at the wrong places.
    if (array.Add(text.Mid(start, i - start)) != kResultSuccess) break;
    start = i + 1;
  }
  // Includes what the array held before the call, whereas an empty text answers 0.
  return array.count;
}

}  // namespace

int32_t vCString::SplitBySet(vCArray<vCString>& array, const vCString& set) const {
  const int32_t set_length = set.GetLength();
  return SplitWhere(*this, array, [&](char16_t c) {
    for (int32_t j = 0; j < set_length; ++j) {
      if (set[j] == c) return true;
    }
    return false;
  });
}

int32_t vCString::SplitByChar(vCArray<vCString>& array, char16_t separator) const {
  return SplitWhere(*this, array, [separator](char16_t c) { return c == separator; });
}
