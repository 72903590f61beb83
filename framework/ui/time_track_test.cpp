#include "framework/ui/time_track.h"

#include <gtest/gtest.h>

#include "framework/core/stepped_value.h"
#include "platform/clock.h"

namespace {

class TimeTrackTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ManualClock::Reset(); }
  void TearDown() override { plat::ManualClock::Reset(); }

  // The track's value after the clock has moved on to ms since its start.
  static float At(CTimeTrack& track, uint32_t ms) {
    plat::ManualClock::SetMilliseconds(track.GetTimer().GetStartMilliseconds() + ms);
    return track.GetValue();
  }
};

TEST_F(TimeTrackTest, AOnceTrackRunsToItsEndAndStops) {
  CTimeTrack track(0.0f, 100.0f, 500.0f, 0.0f, CTimeTrack::kModeOnce, 1);
  EXPECT_EQ(track.IsRunning(), 1);
  EXPECT_FLOAT_EQ(At(track, 0), 0.0f);
  EXPECT_FLOAT_EQ(At(track, 250), 50.0f);
  EXPECT_FLOAT_EQ(At(track, 100), (3.0f - 0.4f) * 0.04f * 100.0f);
  EXPECT_LT(At(track, 499), 100.0f);
  EXPECT_EQ(track.IsRunning(), 1);
  EXPECT_FLOAT_EQ(At(track, 500), 100.0f);
  EXPECT_EQ(track.IsRunning(), 0);
  EXPECT_FLOAT_EQ(At(track, 5000), 100.0f);
}

TEST_F(TimeTrackTest, TheCurrentValueOfAStoppedTrackIsItsEnd) {
  CTimeTrack track(0.0f, 100.0f, 500.0f, 0.0f, CTimeTrack::kModeOnce, 1);
  plat::ManualClock::SetMilliseconds(track.GetTimer().GetStartMilliseconds() + 250);
  EXPECT_FLOAT_EQ(track.GetCurrentValue(), 50.0f);
  plat::ManualClock::SetMilliseconds(track.GetTimer().GetStartMilliseconds() + 600);
  EXPECT_FLOAT_EQ(track.GetCurrentValue(), 100.0f);
  EXPECT_EQ(track.IsRunning(), 0);
  // Never started: the end, at any time.
  CTimeTrack idle(0.0f, 40.0f, 500.0f, 0.0f, CTimeTrack::kModeOnce, 0);
  plat::ManualClock::SetMilliseconds(idle.GetTimer().GetStartMilliseconds() + 100);
  EXPECT_EQ(idle.GetCurrentValue(), 40.0f);
}

TEST_F(TimeTrackTest, ModesShapeTheProgress) {
  struct Case {
    int32_t mode;
    int32_t curve;
    float steps;
    uint32_t ms;
    float expected;  // track 0 to 10 over 1000 ms
  };
  const Case cases[] = {
      {CTimeTrack::kModeLoop, CTimeTrack::kCurveSmoothstep, 0, 1500, 5.0f},
      {CTimeTrack::kModeLoop, CTimeTrack::kCurveLinear, 0, 2250, 2.5f},
      {CTimeTrack::kModeLoop, CTimeTrack::kCurveLinear, 4, 1740, 5.0f},  // 0.74 down to the step at 0.5
      {CTimeTrack::kModeBackAndForth, CTimeTrack::kCurveLinear, 0, 500, 5.0f},
      {CTimeTrack::kModeBackAndForth, CTimeTrack::kCurveLinear, 0, 1000, 10.0f},
      {CTimeTrack::kModeBackAndForth, CTimeTrack::kCurveLinear, 0, 1500, 5.0f},
      {CTimeTrack::kModeBackAndForth, CTimeTrack::kCurveLinear, 0, 1900, 1.0f},
      // The way back mirrors the curve in time: 0.25 of the way down is the
      // value 0.75 of the way up.
      {CTimeTrack::kModeBackAndForth, CTimeTrack::kCurveSmoothstep, 0, 1500, 5.0f},
      {CTimeTrack::kModeBackAndForth, CTimeTrack::kCurveSmoothstep, 0, 1250, (3.0f - 1.5f) * 0.5625f * 10.0f},
      {CTimeTrack::kModeBackAndForth, CTimeTrack::kCurveSmoothstep, 0, 1750, (3.0f - 0.5f) * 0.0625f * 10.0f},
      {7, CTimeTrack::kCurveSmoothstep, 0, 600, 0.0f},
      {-1, CTimeTrack::kCurveLinear, 0, 600, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " curve " << c.curve << " at " << c.ms);
    CTimeTrack track(0.0f, 10.0f, 1000.0f, c.steps, c.mode, 1);
    track.SetCurve(c.curve);
    EXPECT_NEAR(At(track, c.ms), c.expected, 1e-5f);
    EXPECT_EQ(track.IsRunning(), 1);  // only a once-track stops
  }
}

TEST_F(TimeTrackTest, Curves) {
  // Bias with k = 0.5 is the identity; gain bends both halves; overshoot goes
  // past the end and a once-track on it runs at 0.8 of the clock.
  CTimeTrack bias(0.0f, 1.0f, 1000.0f, 0.0f, CTimeTrack::kModeLoop, 1);
  bias.SetCurve(CTimeTrack::kCurveBias);
  bias.SetCurveParameter(0.5f);
  for (uint32_t ms : {100u, 330u, 900u}) EXPECT_NEAR(At(bias, ms), ms / 1000.0f, 1e-6f);
  bias.SetCurveParameter(0.25f);  // p / (2 (1 - p) + 1)
  EXPECT_NEAR(At(bias, 500), 0.5f / 2.0f, 1e-6f);

  CTimeTrack gain(0.0f, 1.0f, 1000.0f, 0.0f, CTimeTrack::kModeLoop, 1);
  gain.SetCurve(CTimeTrack::kCurveGain);
  gain.SetCurveParameter(0.25f);  // 1/k - 2 = 2
  EXPECT_NEAR(At(gain, 250), 0.25f / (0.5f * 2.0f + 1.0f), 1e-6f);
  EXPECT_NEAR(At(gain, 750), (-1.0f - 0.75f) / (-1.0f - 1.0f), 1e-6f);

  CTimeTrack overshoot(0.0f, 100.0f, 1000.0f, 0.0f, CTimeTrack::kModeOnce, 1);
  overshoot.SetCurve(CTimeTrack::kCurveOvershoot);
  EXPECT_NEAR(At(overshoot, 1000), 100.0f * EaseWithOvershoot(0.8f, 0.75f), 1e-3f);
  EXPECT_GT(At(overshoot, 1000), 100.0f);  // no clamp at the end on this curve
  EXPECT_EQ(overshoot.IsRunning(), 1);
  EXPECT_FLOAT_EQ(At(overshoot, 1250), 100.0f);
  EXPECT_EQ(overshoot.IsRunning(), 0);
}

TEST_F(TimeTrackTest, EdgeTracks) {
  CTimeTrack flat(3.0f, 3.0f, 100.0f, 0.0f, CTimeTrack::kModeLoop, 1);
  EXPECT_FLOAT_EQ(At(flat, 37), 3.0f);

  // Falling once-track, not started: the clock counts from construction.
  CTimeTrack falling(10.0f, 0.0f, 100.0f, 0.0f, CTimeTrack::kModeOnce, 0);
  EXPECT_EQ(falling.IsRunning(), 0);
  EXPECT_FLOAT_EQ(At(falling, 50), 5.0f);
  EXPECT_FLOAT_EQ(At(falling, 100), 0.0f);

  // A pass of no length is over at once instead of giving no number.
  for (int32_t mode : {CTimeTrack::kModeOnce, CTimeTrack::kModeLoop, CTimeTrack::kModeBackAndForth}) {
    CTimeTrack zero(0.0f, 4.0f, 0.0f, 0.0f, mode, 1);
    EXPECT_FLOAT_EQ(At(zero, 10), 4.0f) << mode;
  }

  // The clock wraps between start and now: the difference still counts.
  plat::ManualClock::SetMilliseconds(0xFFFFFF00u);
  CTimeTrack wrapped(0.0f, 100.0f, 1000.0f, 0.0f, CTimeTrack::kModeLoop, 1);
  wrapped.SetCurve(CTimeTrack::kCurveLinear);
  plat::ManualClock::SetMilliseconds(0x000000F4u);  // 500 ms later
  EXPECT_NEAR(wrapped.GetValue(), 50.0f, 1e-4f);
}

}  // namespace
