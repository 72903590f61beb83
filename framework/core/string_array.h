#pragma once
// The array of strings: vCArray over vCString. New slots start as empty strings,
// adding stores a copy (a copy that cannot get its buffer leaves the slot empty
// and still succeeds), and every string is freed when it leaves the array.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/wide_string.h"

extern template class vCArray<vCString>;

// Appends to the array the pieces of the text between characters of the set
// (possibly empty ones: "a,,b," at ',' gives "a", "", "b", ""), behind the
// elements already there, and answers the array's count. An empty text appends
// nothing and answers 0.
int32_t SplitBySet(const vCString& text, vCArray<vCString>& array, const vCString& set);
// The same with one separator character.
int32_t SplitByChar(const vCString& text, vCArray<vCString>& array, char16_t separator);
