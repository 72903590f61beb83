/*
 * Runs CTimer and MicrosecondClock against a manual clock, so the expected times are exact. The
 * clock is global and is reset around each test; time moves only when a test advances it.
 */
#include "framework/core/timer.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ManualClock::Reset(); }
  void TearDown() override { plat::ManualClock::Reset(); }
};

TEST_F(TimerTest, StartsAndResetsAllThreeClocks) {
  plat::ManualClock::Advance(2500);
  CTimer timer;
  // 2,500 ms are two whole seconds on the calendar clock; the fraction shows only in the finer
  // two.
  EXPECT_EQ(timer.GetStartSeconds(), static_cast<int32_t>(plat::ManualClock::kStartCalendarSeconds + 2));
  EXPECT_EQ(timer.GetStartMilliseconds(), 2500u);
  EXPECT_EQ(timer.GetStartMicroseconds(), 2500000);

  plat::ManualClock::Advance(1500);
  EXPECT_EQ(timer.GetStartMilliseconds(), 2500u);  // nothing moves the start but Reset
  timer.Reset();
  EXPECT_EQ(timer.GetStartSeconds(), static_cast<int32_t>(plat::ManualClock::kStartCalendarSeconds + 4));
  EXPECT_EQ(timer.GetStartMilliseconds(), 4000u);
  EXPECT_EQ(timer.GetStartMicroseconds(), 4000000);
}

TEST_F(TimerTest, CalendarSecondsKeepTheirLow32Bits) {
  // Cut to 32 bits this is 0x80000005, negative as an int32_t, hence the comparison as unsigned.
  plat::ManualClock::SetCalendarSeconds(0x1'8000'0005);
  CTimer timer;
  EXPECT_EQ(static_cast<uint32_t>(timer.GetStartSeconds()), 0x8000'0005u);
}

TEST_F(TimerTest, EachLiveTimerHoldsOneResolutionRequest) {
  const int32_t before = plat::ActiveTimerResolutionRequests();
  {
    CTimer a;
    EXPECT_EQ(plat::ActiveTimerResolutionRequests(), before + 1);
    auto* b = new CTimer;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(plat::ActiveTimerResolutionRequests(), before + 2);
    a.Reset();  // a reset asks for nothing more
    EXPECT_EQ(plat::ActiveTimerResolutionRequests(), before + 2);
    // Ends b alone, so one request goes back while a still holds its own.
    b->destroy(1);
    EXPECT_EQ(plat::ActiveTimerResolutionRequests(), before + 1);
  }
  EXPECT_EQ(plat::ActiveTimerResolutionRequests(), before);
}

TEST_F(TimerTest, MicrosecondClockFollowsTheCounter) {
  const int64_t start = MicrosecondClock();
  EXPECT_EQ(start, 0);
  plat::ManualClock::Advance(3);
  EXPECT_EQ(MicrosecondClock() - start, 3000);
  plat::ManualClock::AdvanceMicroseconds(1);
  EXPECT_EQ(MicrosecondClock() - start, 3001);

  // A count whose low 32 bits have the top bit set is still read as positive.
  plat::ManualClock::Reset();
  // 6,442,451 µs are 6,442,451,000 ticks, that is 2^32 + 2,147,483,704; a signed low half would
  // turn the second part negative.
  const int64_t micros = 6442451;  // 0x1'8000'0038 counter ticks at 1 GHz
  plat::ManualClock::AdvanceMicroseconds(micros);
  ASSERT_EQ(plat::PerformanceCounter() * 1000000 / plat::PerformanceFrequency(), micros);
  EXPECT_EQ(MicrosecondClock(), micros);
}

TEST_F(TimerTest, MicrosecondClockNeverRunsBack) {
  int64_t last = MicrosecondClock();
  for (int i = 0; i < 2000; ++i) {
    // Every seventh step adds no time, so equal readings occur as well and have to pass.
    plat::ManualClock::AdvanceMicroseconds(i % 7 == 0 ? 0 : 333);
    const int64_t now = MicrosecondClock();
    ASSERT_GE(now, last);
    last = now;
  }
}

}  // namespace
