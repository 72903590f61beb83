/*
 * Checks the band arithmetic against hand-worked values. The tests set the global worker count and
 * threading switch directly, so the fixture returns both to 1 after each test.
 */
#include "framework/imaging/bands.h"

#include <gtest/gtest.h>

namespace {

class BandsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
  }
};

TEST_F(BandsTest, JobCountGrowsWithWorkersUpToSixteen) {
  const struct {
    int32_t workers;
    int32_t jobs;
  } cases[] = {{1, 3}, {2, 5}, {7, 15}, {8, 16}, {64, 16}, {0x7FFFFFFF, 16}};
  // The largest count passes only because the doubling is done in 64 bits; 2 x 0x7FFFFFFF would
  // overflow an int32_t.
  for (const auto& c : cases) {
    WorkerCount = c.workers;
    EXPECT_EQ(BandJobCount(), c.jobs) << c.workers;
  }
}

TEST_F(BandsTest, BandingNeedsTheSwitchAndASecondWorker) {
  WorkerCount = 1;
  EXPECT_FALSE(BandingAvailable());
  WorkerCount = 2;
  EXPECT_TRUE(BandingAvailable());
  MultithreadingEnabled = 0;
  EXPECT_FALSE(BandingAvailable());
}

TEST_F(BandsTest, BandsCoverTheLinesInFewerThanJobCountBands) {
  const struct {
    int32_t lines, jobs, minimum, band;
  } cases[] = {{2048, 16, 8, 137}, {100, 3, 8, 51}, {16, 16, 8, 8}, {30, 5, 4, 8}, {10, 1, 8, 10}};
  for (const auto& c : cases) {
    const int32_t band = BandLines(c.lines, c.jobs, c.minimum);
    EXPECT_EQ(band, c.band) << c.lines << " " << c.jobs;
    // Division rounded up: 2048 lines in bands of 2048 / 15 + 1 = 137 make 15 bands, one under the
    // job count.
    const int32_t bands = (c.lines + band - 1) / band;
    EXPECT_LE(bands, std::max(c.jobs - 1, 1));
  }
}

}  // namespace
