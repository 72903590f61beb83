// The smoothing of recorded strokes: its strides and weights, what it keeps
// of a stroke's ends, and the insertion of sample runs.
#include "app/tools/painting/pencil/recorded_samples.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

StrokeSample At(float x, float y, float pressure = 1.0f) {
  StrokeSample s;
  s.x = x;
  s.y = y;
  s.pressure = pressure;
  return s;
}

TEST(RecordedSamples, TheStrideIsThePowerOfTwoOfTheStrengthAndShrinksToTheStroke) {
  struct Case {
    const char* name;
    float strength;
    int32_t n;
    int32_t smooths;
    int32_t stride;
    float beta;
  };
  const Case cases[] = {
      {"smoothing 0.3", 6.0f, 100, 1, 8, static_cast<float>(std::log2(6.0) + 1.0 - 3.0)},
      {"a whole power", 4.0f, 100, 1, 8, 0.0f},
      {"the least strength", 0.9f, 100, 1, 1, static_cast<float>(std::log2(0.9) + 1.0)},
      {"below it", 0.89f, 100, 0, 0, 0.0f},
      {"shorter than the stride", 6.0f, 5, 1, 4, 1.0f},
      {"three samples", 6.0f, 3, 1, 2, 1.0f},
      {"two samples", 6.0f, 2, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t stride = 0;
    float beta = 0.0f;
    ASSERT_EQ(c.smooths, SmoothingStride(c.strength, c.n, &stride, &beta));
    if (c.smooths == 0) continue;
    EXPECT_EQ(c.stride, stride);
    EXPECT_NEAR(c.beta, beta, 1e-5f);
  }
}

TEST(RecordedSamples, SmoothingCalmsAZigzag) {
  RecordedSampleArray samples;
  for (int32_t i = 0; i <= 40; ++i) samples.Add(At(static_cast<float>(i) * 2.0f, (i % 2) != 0 ? 3.0f : -3.0f));
  SmoothRecordedStroke(&samples, 6.0f);
  ASSERT_EQ(41, samples.count) << "smoothing adds nothing";
  for (int32_t i = 6; i <= 34; ++i) EXPECT_LT(std::fabs(samples.data[i].y), 0.5f) << i;
  // Along the line, order is kept.
  for (int32_t i = 1; i <= 40; ++i) EXPECT_GT(samples.data[i].x, samples.data[i - 1].x) << i;
}

TEST(RecordedSamples, ThePassesWeighPositionsThenWholeSamplesAndAShortStrokeIsLeftAlone) {
  // Three samples: the stride 8 shrinks to 2 with beta 1 (w 1/4, m 1/2).
  RecordedSampleArray samples;
  samples.Add(At(0, 0, 0.0f));
  samples.Add(At(10, 8, 1.0f));
  samples.Add(At(20, 0, 0.0f));
  samples.data[1].tilt = 0.5f;
  SmoothRecordedStroke(&samples, 6.0f);
  // Pass one, positions against the unsmoothed walk neighbours (the first
  // and last samples standing in at the ends): (5, 0), (10, 4), (15, 0).
  // Pass two, (p + 2c + n) / 4 of whole samples at stride 1.
  const float x[] = {6.25f, 10.0f, 13.75f};
  const float y[] = {1.0f, 2.0f, 1.0f};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i], samples.data[i].x, 1e-5f) << i;
    EXPECT_NEAR(y[i], samples.data[i].y, 1e-5f) << i;
  }
  EXPECT_NEAR(0.5f, samples.data[1].pressure, 1e-6f);
  EXPECT_NEAR(0.75f, samples.data[1].tilt, 1e-6f);

  RecordedSampleArray two;
  two.Add(At(0, 0));
  two.Add(At(10, 7));
  SmoothRecordedStroke(&two, 20.0f);
  EXPECT_FLOAT_EQ(7.0f, two.data[1].y) << "fewer than three samples are not smoothed";
}

TEST(RecordedSamples, RunsAreInsertedInPlaceAndCopiesAreWhole) {
  RecordedSampleArray samples;
  samples.Add(At(0, 0));
  samples.Add(At(30, 0));
  const StrokeSample run[] = {At(10, 0), At(20, 0)};
  ASSERT_EQ(kResultSuccess, InsertRecordedSamples(&samples, 1, run, 2));
  ASSERT_EQ(4, samples.count);
  for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(10.0f * static_cast<float>(i), samples.data[i].x);
  EXPECT_EQ(kResultBadParameter, InsertRecordedSamples(&samples, 5, run, 2));
  EXPECT_EQ(4, samples.count);

  RecordedSampleArray copy;
  copy.Add(At(99, 99));
  ASSERT_EQ(kResultSuccess, CopyRecordedSamples(&copy, samples));
  ASSERT_EQ(4, copy.count);
  EXPECT_FLOAT_EQ(30.0f, copy.data[3].x);
}

}  // namespace
