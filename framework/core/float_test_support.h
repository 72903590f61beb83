#pragma once
// For the tests that hold a fast form of a float computation to its plain
// form where the answer turns: the floats just around a value.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace float_test {

// The `count` floats below the value and the `count` above it, nearest first.
inline void AddFloatsAround(std::vector<float>* values, float at, int32_t count) {
  float below = at;
  float above = at;
  for (int32_t k = 0; k < count; ++k) {
    below = std::nextafter(below, -std::numeric_limits<float>::infinity());
    above = std::nextafter(above, std::numeric_limits<float>::infinity());
    values->push_back(below);
    values->push_back(above);
  }
}

}  // namespace float_test
