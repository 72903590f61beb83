#pragma once
// A value that moves from a start value to a target in fixed steps, one step
// per interval of time since its start, optionally shaped by an easing curve.
// Fades and hover animations read it once a frame, for example from 0 to 1 in
// steps of 0.1 every 40 ms.
//
// The stored current value is always the plain stepped value; the easing only
// shapes what GetValue returns, and the movement ends when the plain value
// reaches the target.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/timer.h"

// Eased progress for animations: rises to 1 + 0.1 x amount at t = 0.8, dips to
// 1 - 0.05 x amount at t = 0.92 and settles at 1 at t = 1.
float EaseWithOvershoot(float t, float amount);

class CTimeStep : public vCResourceObject {
 public:
  enum : int32_t {
    kModeLinear = 0,
    kModeSmoothstep = 1,
    kModeOvershoot = 2,  // time runs at 0.8 of real time; rises above the target and settles back
    kModeBias = 3,
    kModeGain = 4,
    // Any other mode behaves as linear.
  };

  // interval: milliseconds per step; step: size of one step, whose sign is
  // ignored (the direction comes from the target). Mode smoothstep, shape 0.75.
  CTimeStep(float start_value, float target, float interval, float step, int32_t running);
  ~CTimeStep() override = default;

  // A new movement from wherever the value stands now.
  void Restart(float target);
  // A new movement from start_value to target that takes duration ms, one
  // step every interval ms, starting now. The mode stays.
  void Start(float start_value, float target, float duration, float interval);
  // Stands still at the value: start, current and target all become it and
  // the start stamp is now.
  void Hold(float value);
  // The value for now; clears running once the target is reached.
  float GetValue();

  float GetInterval() const { return interval_; }
  float GetStep() const { return step_; }
  float GetCurrent() const { return current_; }
  float GetTarget() const { return target_; }
  int32_t IsRunning() const { return running_; }
  float GetStartValue() const { return start_value_; }
  const CTimer& GetTimer() const { return timer_; }
  int32_t GetMode() const { return mode_; }
  void SetMode(int32_t mode) { mode_ = mode; }
  // Parameter of the overshoot, bias and gain modes.
  float GetShape() const { return shape_; }
  void SetShape(float shape) { shape_ = shape; }

 private:
  float interval_;
  float step_;
  float current_;
  float target_;
  int32_t running_;
  float start_value_;
  CTimer timer_;
  int32_t mode_ = kModeSmoothstep;
  float shape_ = 0.75f;
};
