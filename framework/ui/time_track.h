#pragma once
// CTimeTrack: one real number animated over time, from a start value to an
// end value over a duration: once, looping, or back and forth; optionally in
// a fixed number of steps and through an easing curve. Fades, blinking text
// cursors and transitions ask it for the current value on every tick; the
// value depends only on the time since the track started.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/timer.h"

class CTimeTrack : public vCResourceObject {
 public:
  enum : int32_t {
    kModeOnce = 0,
    kModeLoop = 1,
    kModeBackAndForth = 2,
    // Any other mode keeps the progress at 0: the value stays at from.
  };
  enum : int32_t {
    kCurveLinear = 0,      // any value outside 1 to 4 is linear too
    kCurveSmoothstep = 1,  // (3 - 2p) p p
    kCurveOvershoot = 2,   // rises to 1 + 0.1 k at 0.8, back to 1 - 0.05 k at 0.92, 1 at the end
    kCurveBias = 3,        // p / ((1/k - 2)(1 - p) + 1); k = 0.5 is linear
    kCurveGain = 4,        // the bias curve mirrored about the middle
  };

  // steps above 0 quantise the progress into that many steps. A non-zero
  // start starts the clock now and marks the track running; otherwise the
  // clock counts from construction and running stays 0. Smoothstep, k 0.75.
  CTimeTrack(float from, float to, float duration, float steps, int32_t mode, int32_t start);
  ~CTimeTrack() override = default;

  // The value for now. A once-track that reaches its end answers to and
  // clears running.
  float GetValue();
  // GetValue while the track runs; the end value once it has stopped (or
  // never started), whatever the time.
  float GetCurrentValue() { return running_ != 0 ? GetValue() : to_; }

  float GetFrom() const { return from_; }
  float GetTo() const { return to_; }
  float GetDuration() const { return duration_; }
  float GetSteps() const { return steps_; }
  int32_t GetMode() const { return mode_; }
  int32_t IsRunning() const { return running_; }
  int32_t GetCurve() const { return curve_; }
  void SetCurve(int32_t curve) { curve_ = curve; }
  float GetCurveParameter() const { return curve_parameter_; }
  void SetCurveParameter(float k) { curve_parameter_ = k; }
  // The start of the track; Reset on it starts the track over.
  CTimer& GetTimer() { return timer_; }

 private:
  float Shape(float p) const;

  float from_;
  float to_;
  float duration_;  // milliseconds of one pass
  float steps_;
  int32_t mode_;
  int32_t running_;
  CTimer timer_;
  int32_t curve_ = kCurveSmoothstep;
  float curve_parameter_ = 0.75f;
};
