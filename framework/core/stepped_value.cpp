#include "framework/core/stepped_value.h"

#include "framework/core/float_math.h"
#include "platform/clock.h"

namespace {

float Smooth(float u) { return u * u * (3.0f - 2.0f * u); }

}  // namespace

float EaseWithOvershoot(float t, float amount) {
  const float peak = 1.0f + 0.1f * amount;
  const float dip = 1.0f - 0.05f * amount;
  if (t < 0.8f) return Smooth(t / 0.8f) * peak;
  if (t < 0.92f) return peak + Smooth((t - 0.8f) / 0.12f) * (dip - peak);
  // 0.07999998 is 1 - 0.92 in single precision, so t = 1 lands on 1 exactly.
  return dip + Smooth((t - 0.92f) / 0.07999998f) * (1.0f - dip);
}

CTimeStep::CTimeStep(float start_value, float target, float interval, float step, int32_t running)
    : interval_(interval),
      step_(step),
      current_(start_value),
      target_(target),
      running_(running),
      start_value_(start_value) {}

void CTimeStep::Restart(float target) {
  start_value_ = current_;
  target_ = target;
  timer_.Reset();
  running_ = 1;
}

void CTimeStep::Start(float start_value, float target, float duration, float interval) {
  start_value_ = start_value;
  current_ = start_value;
  target_ = target;
  interval_ = interval;
  const float range = FabsF(target - start_value);
  // A movement without time arrives with its first reading.
  step_ = duration > 0.0f && interval > 0.0f ? range * interval / duration : range;
  timer_.Reset();
  running_ = 1;
}

void CTimeStep::Hold(float value) {
  start_value_ = value;
  current_ = value;
  target_ = value;
  timer_.Reset();
  running_ = 0;
}

float CTimeStep::GetValue() {
  if (current_ == target_) {
    running_ = 0;
    return current_;
  }
  float elapsed = static_cast<float>(plat::MillisecondClock() - timer_.GetStartMilliseconds());
  if (mode_ == kModeOvershoot) elapsed *= 0.8f;

  float d = FabsF(step_);
  if (!(target_ > current_)) d = -d;

  const float steps = std::trunc(elapsed / interval_);
  const float value = start_value_ + steps * d;
  current_ = value;
  if ((d >= 0.0f && value >= target_) || (d < 0.0f && value <= target_)) {
    current_ = target_;
    running_ = 0;
    return target_;
  }

  const float range = target_ - start_value_;
  const float f = (value - start_value_) / range;
  switch (mode_) {
    case kModeSmoothstep:
      return start_value_ + Smooth(f) * range;
    case kModeOvershoot:
      return start_value_ + EaseWithOvershoot(f, shape_) * range;
    case kModeBias:
      return start_value_ + f / ((1.0f / shape_ - 2.0f) * (1.0f - f) + 1.0f) * range;
    case kModeGain: {
      const float h = 1.0f / shape_ - 2.0f;
      const float a = (1.0f - 2.0f * f) * h;
      const float g = f < 0.5f ? f / (a + 1.0f) : (a - f) / (a - 1.0f);
      return start_value_ + g * range;
    }
    default:
      return value;
  }
}
