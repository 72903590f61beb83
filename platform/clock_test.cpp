/*
 * Tests the manual clock through the public time functions, then the posix clock directly, then
 * the count of timer resolution requests. The manual clock is shared by the whole process, so its
 * fixture resets it around every test. The posix clock cannot be set, so its test checks only
 * order and closeness to the system time.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/posix/posix_clock.h"

namespace {

class ManualClockTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ManualClock::Reset(); }
  void TearDown() override { plat::ManualClock::Reset(); }
};

TEST_F(ManualClockTest, AdvanceMovesAllThreeClocksTogether) {
  ASSERT_EQ(plat::PerformanceFrequency(), 1000000000);
  const uint32_t ms = plat::MillisecondClock();
  const int64_t counter = plat::PerformanceCounter();
  const int64_t seconds = plat::CalendarSeconds();
  EXPECT_EQ(seconds, plat::ManualClock::kStartCalendarSeconds);

  plat::ManualClock::Advance(1500);
  EXPECT_EQ(plat::MillisecondClock() - ms, 1500u);
  EXPECT_EQ(plat::PerformanceCounter() - counter, 1500 * plat::PerformanceFrequency() / 1000);
  // 1500 ms is one whole second and a half; the calendar reports whole seconds, and the half is
  // carried on.
  EXPECT_EQ(plat::CalendarSeconds() - seconds, 1);

  // Sub-millisecond steps add up in every clock rather than being dropped.
  for (int i = 0; i < 4; ++i) plat::ManualClock::AdvanceMicroseconds(250);
  // Four steps of 250 microseconds make 1 ms, so 1500 becomes 1501.
  EXPECT_EQ(plat::MillisecondClock() - ms, 1501u);
  plat::ManualClock::Advance(499);
  // 1501 + 499 = 2000 ms, which completes the second second.
  EXPECT_EQ(plat::CalendarSeconds() - seconds, 2);
}

TEST_F(ManualClockTest, SleepMovesTheManualClockInsteadOfWaiting) {
  const uint32_t ms = plat::MillisecondClock();
  const int64_t counter = plat::PerformanceCounter();
  plat::Sleep(3600 * 1000);  // an hour passes at once
  EXPECT_EQ(plat::MillisecondClock() - ms, 3600u * 1000u);
  EXPECT_EQ(plat::PerformanceCounter() - counter, 3600 * plat::PerformanceFrequency());
  plat::Sleep(0);
  EXPECT_EQ(plat::MillisecondClock() - ms, 3600u * 1000u);
}

TEST_F(ManualClockTest, MillisecondClockWrapsAtTwoToThe32) {
  // Ten milliseconds before the wrap, so advancing by 20 ends at 10.
  plat::ManualClock::SetMilliseconds(0xFFFFFFFFu - 9);
  const uint32_t before = plat::MillisecondClock();
  EXPECT_EQ(before, 0xFFFFFFF6u);
  plat::ManualClock::Advance(20);
  EXPECT_EQ(plat::MillisecondClock(), 10u);
  EXPECT_EQ(plat::MillisecondClock() - before, 20u);  // the unsigned difference stays right
}

TEST_F(ManualClockTest, CounterNeverGoesBack) {
  int64_t last = plat::PerformanceCounter();
  auto expect_not_back = [&last] {
    const int64_t now = plat::PerformanceCounter();
    EXPECT_GE(now, last);
    last = now;
  };
  plat::ManualClock::Advance(5);
  expect_not_back();
  plat::ManualClock::SetMilliseconds(0);  // the millisecond reading may be set back...
  expect_not_back();                      // ...the counter is not
  plat::ManualClock::SetCalendarSeconds(0);
  expect_not_back();
  // A negative step must not pull the counter below the last reading.
  plat::ManualClock::AdvanceMicroseconds(-1000);
  expect_not_back();
  EXPECT_EQ(plat::CalendarSeconds(), 0);
}

TEST(PosixClock, CounterNeverGoesBackAndCalendarIsTheSystemTime) {
  EXPECT_EQ(plat::posix::PerformanceFrequency(), 1000000000);
  int64_t last = plat::posix::PerformanceCounter();
  for (int i = 0; i < 100000; ++i) {
    const int64_t now = plat::posix::PerformanceCounter();
    ASSERT_GE(now, last);
    last = now;
  }
  const int64_t system_now = static_cast<int64_t>(std::time(nullptr));
  // The two clocks are read at different moments, so a second may tick over between them; the
  // tolerance of 2 allows for that.
  EXPECT_LE(std::abs(plat::posix::CalendarSeconds() - system_now), 2);
}

TEST(TimerResolution, RequestsAreCountedAndAnUnmatchedEndIsIgnored) {
  const int32_t before = plat::ActiveTimerResolutionRequests();
  plat::BeginTimerResolution(1);
  plat::BeginTimerResolution(1);
  EXPECT_EQ(plat::ActiveTimerResolutionRequests(), before + 2);
  plat::EndTimerResolution(1);
  plat::EndTimerResolution(1);
  // Compared with the starting count rather than 0, since requests may already be open when the
  // test begins.
  EXPECT_EQ(plat::ActiveTimerResolutionRequests(), before);
  // The extra end is tried only from a count of 0; otherwise it would use up a request that
  // belongs to someone else.
  if (before == 0) {
    plat::EndTimerResolution(1);
    EXPECT_EQ(plat::ActiveTimerResolutionRequests(), 0);
  }
}

}  // namespace
