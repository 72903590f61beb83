#include "framework/core/stepped_value.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

class TimeStepTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ManualClock::Reset(); }
  void TearDown() override { plat::ManualClock::Reset(); }

  // Moves the clock to ms after the test's start (the clock only goes forward).
  void At(uint32_t ms) {
    ASSERT_GE(ms, now_);
    plat::ManualClock::Advance(ms - now_);
    now_ = ms;
  }

  uint32_t now_ = 0;
};

TEST_F(TimeStepTest, LinearStepsEveryInterval) {
  CTimeStep step(0.0f, 1.0f, 40.0f, 0.1f, 1);
  step.SetMode(CTimeStep::kModeLinear);
  EXPECT_EQ(step.GetValue(), 0.0f);
  At(39);
  EXPECT_EQ(step.GetValue(), 0.0f);
  At(40);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.1f);
  At(399);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.9f);
  EXPECT_EQ(step.IsRunning(), 1);
  At(400);
  EXPECT_EQ(step.GetValue(), 1.0f);
  EXPECT_EQ(step.IsRunning(), 0);
  EXPECT_EQ(step.GetCurrent(), 1.0f);
}

TEST_F(TimeStepTest, DirectionComesFromTheTargetNotTheStepSign) {
  for (const float size : {0.1f, -0.1f}) {
    SCOPED_TRACE(size);
    plat::ManualClock::Reset();
    now_ = 0;
    CTimeStep step(1.0f, 0.0f, 40.0f, size, 1);
    step.SetMode(CTimeStep::kModeLinear);
    At(40);
    EXPECT_FLOAT_EQ(step.GetValue(), 0.9f);
    At(400);
    EXPECT_EQ(step.GetValue(), 0.0f);
    EXPECT_EQ(step.IsRunning(), 0);
  }
}

TEST_F(TimeStepTest, LastStepStopsAtTheTarget) {
  CTimeStep step(0.0f, 1.0f, 40.0f, 0.3f, 1);
  step.SetMode(CTimeStep::kModeLinear);
  At(120);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.9f);
  At(160);  // 1.2 would pass the target
  EXPECT_EQ(step.GetValue(), 1.0f);
  EXPECT_EQ(step.GetCurrent(), 1.0f);
  EXPECT_EQ(step.IsRunning(), 0);
}

TEST_F(TimeStepTest, ReachedTargetAnswersAtOnceAndStops) {
  CTimeStep step(0.5f, 0.5f, 40.0f, 0.1f, 1);
  EXPECT_EQ(step.IsRunning(), 1);
  EXPECT_EQ(step.GetValue(), 0.5f);
  EXPECT_EQ(step.IsRunning(), 0);
}

TEST_F(TimeStepTest, ConstructedInSmoothstepWithShapeThreeQuarters) {
  const CTimeStep step(0.0f, 1.0f, 40.0f, 0.1f, 1);
  EXPECT_EQ(step.GetMode(), CTimeStep::kModeSmoothstep);
  EXPECT_EQ(step.GetShape(), 0.75f);
  EXPECT_EQ(step.GetCurrent(), 0.0f);
  EXPECT_EQ(step.GetStartValue(), 0.0f);
}

// The easing shapes the answer only; the stored value stays the plain step.
TEST_F(TimeStepTest, EasedValuesByMode) {
  struct Case {
    int32_t mode;
    float shape;
    int steps;       // of 20 from 2 to 4, one every 20 ms
    float eased;     // the eased fraction of the range
  };
  const Case cases[] = {
      {CTimeStep::kModeSmoothstep, 0.75f, 10, 0.5f},  // halfway is exactly halfway
      {CTimeStep::kModeSmoothstep, 0.75f, 2, 0.028f},
      {CTimeStep::kModeBias, 0.75f, 10, 0.75f},  // bias at one half is the shape
      {CTimeStep::kModeBias, 0.5f, 2, 0.1f},     // shape 0.5 leaves the curve straight
      {CTimeStep::kModeGain, 0.75f, 5, 0.375f},
      {CTimeStep::kModeGain, 0.75f, 10, 0.5f},
      {CTimeStep::kModeGain, 0.75f, 15, 0.625f},
      {7, 0.75f, 2, 0.1f},  // an unknown mode is linear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " after " << c.steps << " steps");
    plat::ManualClock::Reset();
    now_ = 0;
    CTimeStep step(2.0f, 4.0f, 20.0f, 0.1f, 1);
    step.SetMode(c.mode);
    step.SetShape(c.shape);
    At(static_cast<uint32_t>(c.steps) * 20);
    EXPECT_NEAR(step.GetValue(), 2.0f + c.eased * 2.0f, 1e-5f);
    EXPECT_NEAR(step.GetCurrent(), 2.0f + 0.1f * static_cast<float>(c.steps), 1e-5f);
    EXPECT_EQ(step.IsRunning(), 1);
  }
}

TEST_F(TimeStepTest, OvershootRunsSlowerAndRisesAboveTheTarget) {
  CTimeStep step(0.0f, 1.0f, 40.0f, 0.1f, 1);
  step.SetMode(CTimeStep::kModeOvershoot);
  At(100);  // 80 ms of eased time: two steps, on the smooth rise
  EXPECT_NEAR(step.GetValue(), (0.25f * 0.25f * 2.5f) * 1.075f, 1e-6f);
  At(400);  // 320 ms: f = 0.8, the peak 1 + 0.1 x shape
  EXPECT_NEAR(step.GetValue(), 1.075f, 1e-6f);
  At(460);  // 368 ms: f = 0.9, on the way down to the dip
  const float falling = step.GetValue();
  EXPECT_LT(falling, 1.075f);
  EXPECT_GT(falling, 1.0f - 0.05f * 0.75f);
  At(499);
  EXPECT_EQ(step.IsRunning(), 1);
  At(500);  // 1.25 times the linear 400 ms
  EXPECT_EQ(step.GetValue(), 1.0f);
  EXPECT_EQ(step.IsRunning(), 0);
}

TEST_F(TimeStepTest, RestartMovesOnFromWhereTheValueStands) {
  CTimeStep step(0.0f, 1.0f, 40.0f, 0.1f, 1);
  step.SetMode(CTimeStep::kModeLinear);
  At(120);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.3f);
  step.Restart(0.0f);
  EXPECT_FLOAT_EQ(step.GetStartValue(), 0.3f);
  EXPECT_EQ(step.GetTarget(), 0.0f);
  At(159);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.3f);
  At(160);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.2f);
  At(240);
  EXPECT_EQ(step.GetValue(), 0.0f);
  EXPECT_EQ(step.IsRunning(), 0);

  step.Restart(1.0f);  // a finished movement runs again
  EXPECT_EQ(step.IsRunning(), 1);
  At(280);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.1f);
}

TEST_F(TimeStepTest, ElapsedTimeSurvivesTheMillisecondWrap) {
  plat::ManualClock::SetMilliseconds(0xFFFFFFFFu - 9);
  CTimeStep step(0.0f, 1.0f, 40.0f, 0.1f, 1);
  step.SetMode(CTimeStep::kModeLinear);
  At(45);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.1f);
}

TEST_F(TimeStepTest, StartRunsARangeInAGivenTimeAndHoldStandsStill) {
  CTimeStep step(0.0f, 1.0f, 40.0f, 0.1f, 1);
  step.SetMode(CTimeStep::kModeLinear);
  At(100);
  step.Start(0.2f, 0.0f, 500.0f, 20.0f);
  EXPECT_EQ(step.IsRunning(), 1);
  EXPECT_FLOAT_EQ(step.GetStep(), 0.008f);
  At(120);
  EXPECT_FLOAT_EQ(step.GetValue(), 0.192f);
  At(350);  // 12 whole steps
  EXPECT_FLOAT_EQ(step.GetValue(), 0.104f);
  At(620);
  EXPECT_EQ(step.GetValue(), 0.0f);
  EXPECT_EQ(step.IsRunning(), 0);

  step.Hold(0.4f);
  EXPECT_EQ(step.IsRunning(), 0);
  EXPECT_EQ(step.GetStartValue(), 0.4f);
  EXPECT_EQ(step.GetTarget(), 0.4f);
  At(2000);
  EXPECT_EQ(step.GetValue(), 0.4f);

  step.Start(0.5f, 0.5f, 0.0f, 20.0f);
  EXPECT_EQ(step.GetValue(), 0.5f);
  EXPECT_EQ(step.IsRunning(), 0);
}

}  // namespace

TEST(EaseWithOvershoot, PassesThePeakAndTheDip) {
  for (float amount : {0.0f, 1.0f, 2.5f}) {
    SCOPED_TRACE(amount);
    EXPECT_FLOAT_EQ(EaseWithOvershoot(0.0f, amount), 0.0f);
    EXPECT_FLOAT_EQ(EaseWithOvershoot(0.4f, amount), 0.5f * (1.0f + 0.1f * amount));
    EXPECT_FLOAT_EQ(EaseWithOvershoot(0.8f, amount), 1.0f + 0.1f * amount);
    EXPECT_FLOAT_EQ(EaseWithOvershoot(0.92f, amount), 1.0f - 0.05f * amount);
    EXPECT_FLOAT_EQ(EaseWithOvershoot(1.0f, amount), 1.0f);
  }
}
