/*
 * Holds LroundF to std::lround by exact equality. Hand-picked edge values, the neighbours of each
 * multiple of one half from 0 to 1024, and 200000 pseudo-random floats are gathered in one vector,
 * which a single loop then checks, stopping at the first mismatch.
 */
#include "framework/core/float_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "framework/core/float_test_support.h"

TEST(LroundF, AnswersAsTheLibraryForEveryKindOfValue) {
  std::vector<float> values = {0.0f,       -0.0f,      0.5f,        1.5f,       2.5f,       254.5f,
                               255.5f,     0.49999997f, 0.50000006f, 8388607.5f, 8388607.0f, 8388608.0f,
                               8388609.0f, 3e9f,       -0.5f,       -2.5f,      -1e-30f,    1e-45f,
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::nanf("")};
  // The floats on either side of every half and every whole up to 1024 (the
  // colour, fraction and coverage ranges), then floats of every magnitude.
  for (int32_t k = 0; k <= 2048; ++k) {
    const float mark = static_cast<float>(k) * 0.5f;
    float_test::AddFloatsAround(&values, mark, 4);
    values.push_back(mark);
  }
  // The fixed seed repeats the same draws on each run, so a reported value can be found again.
  std::mt19937 draw(183);
  std::uniform_real_distribution<float> fraction(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-12, 32);
  for (int32_t i = 0; i < 200000; ++i) values.push_back(std::ldexp(fraction(draw), exponent(draw)));
  for (const float v : values) ASSERT_EQ(LroundF(v), std::lround(v)) << v;
}
