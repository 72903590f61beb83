#pragma once
// The array of strings: vCArray over vCString. New slots start as empty strings,
// adding stores a copy (a copy that cannot get its buffer leaves the slot empty
// and still succeeds), and every string is freed when it leaves the array.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/wide_string.h"

extern template class vCArray<vCString>;

// vCString::SplitBySet and vCString::SplitByChar fill arrays of strings; they are
// defined with this instantiation.
