/*
 * Turns the milliseconds since the timer's start into a value between two ends, computed afresh at
 * each query. The mode maps elapsed time to a position in the pass, which is then cut into steps,
 * shaped by the curve and scaled onto the range. Querying also changes state: it clears the
 * running flag when a one-time pass ends.
 */
#include "framework/ui/time_track.h"

#include <cmath>

#include "framework/core/stepped_value.h"
#include "platform/clock.h"

CTimeTrack::CTimeTrack(float from, float to, float duration, float steps, int32_t mode, int32_t start)
    : from_(from), to_(to), duration_(duration), steps_(steps), mode_(mode), running_(start != 0 ? 1 : 0) {}

float CTimeTrack::Shape(float p) const {
  const float k = curve_parameter_;
  switch (curve_) {
    case kCurveSmoothstep:
      return (3.0f - 2.0f * p) * p * p;
    case kCurveOvershoot:
      return EaseWithOvershoot(p, k);
    case kCurveBias:
      // At p 0.5 this gives k itself, so k 0.5 is a straight line.
      return p / ((1.0f / k - 2.0f) * (1.0f - p) + 1.0f);
    case kCurveGain: {
      const float g = (1.0f - 2.0f * p) * (1.0f / k - 2.0f);
      return p < 0.5f ? p / (g + 1.0f) : (g - p) / (g - 1.0f);
    }
    default:
      return p;
  }
}

float CTimeTrack::GetValue() {
  float t = static_cast<float>(plat::MillisecondClock() - timer_.GetStartMilliseconds());
  // Slows the clock, so this pass lasts 1.25 times the duration.
  if (curve_ == kCurveOvershoot && mode_ == kModeOnce) t *= 0.8f;
  const float d = to_ - from_;
  if (d == 0.0f) return to_;
  // A pass of no length is over as soon as it starts; dividing by it would
  // give no number at all for the repeating modes.
  if (!(duration_ > 0.0f)) {
    if (mode_ == kModeOnce) running_ = 0;
    return mode_ == kModeOnce || mode_ == kModeLoop || mode_ == kModeBackAndForth ? to_ : from_;
  }

  bool backward = false;
  float p = 0.0f;
  switch (mode_) {
    case kModeOnce:
      p = t / duration_;
      if (p >= 0.9999f) {
        running_ = 0;
        return to_;
      }
      break;
    case kModeLoop: {
      const float passes = t / duration_;
      p = passes - std::trunc(passes);
      break;
    }
    case kModeBackAndForth: {
      const float passes = (t * 0.5f) / duration_;
      const float q = passes - std::trunc(passes);
      if (q > 0.5f) {
        backward = true;
        // A round trip takes two durations: at 1.5 durations q is 0.75 and p is 0.5 on the way
        // back.
        p = 1.0f - (q - 0.5f) * 2.0f;
      } else {
        p = q * 2.0f;
      }
      break;
    }
    default:
      break;
  }
  // Rounds down: with 4 steps, 0.6 becomes 0.5.
  if (steps_ > 0.0f) p = std::trunc(steps_ * p) / steps_;
  // The backward half runs the same curve mirrored in time.
  if (backward) p = 1.0f - p;
  p = Shape(p);
  if (backward) p = 1.0f - p;
  const float v = from_ + d * p;
  // Overshoot is exempt because it may pass the end value before settling.
  if (mode_ == kModeOnce && curve_ != kCurveOvershoot && ((d > 0.0f && v >= to_) || (d < 0.0f && v <= to_))) {
    running_ = 0;
    return to_;
  }
  return v;
}
