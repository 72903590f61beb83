#include "app/canvas/soft_falloff_table.h"

#include <cmath>

float SoftFalloffTable[kSoftFalloffEntries];

void BuildSoftFalloffTable() {
  const auto g = [](double squared) {
    const double x = 0.035 * std::sqrt(squared);
    return std::exp(-0.5 * x * x);
  };
  // Relative to the last entry, so that the table ends at exactly 0.
  const double last = g(kSoftFalloffEntries - 1);
  for (int32_t i = 0; i < kSoftFalloffEntries; ++i)
    SoftFalloffTable[i] = static_cast<float>((g(i) - last) / (1.0 - last));
}

namespace {
const bool softFalloffBuilt = (BuildSoftFalloffTable(), true);
}  // namespace
