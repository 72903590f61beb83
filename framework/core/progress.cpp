#include "framework/core/progress.h"

#include <cmath>

#include "framework/core/app_services.h"
#include "platform/clock.h"

namespace {

// The update parameter: the fraction on the full scale, rounded to nearest. A
// fraction outside 0..1 (a count past its total, or no total at all) is held to
// the scale's ends rather than sent as a value the receivers cannot show.
int64_t ScaledFraction(float fraction) {
  const double scaled = std::nearbyint(static_cast<double>(fraction) * kProgressFullScale);
  if (!(scaled > 0.0)) return 0;
  if (scaled > kProgressFullScale) return kProgressFullScale;
  return static_cast<int64_t>(scaled);
}

}  // namespace

vCProgress::vCProgress(int32_t total, const vCString& title, int32_t mode)
    : title_(title), mode_(mode), total_(total) {
  if (vCAppServices* app = GetAppServices()) {
    app->SaveCursorStateAndShow();
    saved_cursor_type_ = app->GetSystemCursorType();
    app->SetSystemCursorType(kCursorWait);
  }
  if (mode_ != kModeSilent && Send(kProgressBeginMessage, 0) != 0) fraction_ = kCancelled;
}

vCProgress::~vCProgress() {
  if (mode_ != kModeSilent && Send(kProgressEndMessage, 0) != 0) fraction_ = kCancelled;
  if (vCAppServices* app = GetAppServices()) {
    app->SetSystemCursorType(saved_cursor_type_);
    app->RestoreCursorState();
  }
}

int32_t vCProgress::Send(uint32_t message, int64_t param) {
  vCAppServices* app = GetAppServices();
  if (app == nullptr) return 0;
  return app->SendAppMessage(message, this, ParamLow(param), ParamHigh(param));
}

ResultCode vCProgress::Advance(int32_t steps) {
  count_ += steps;
  return Report(static_cast<float>(count_) / static_cast<float>(total_));
}

ResultCode vCProgress::SetProgress(int32_t count, int32_t total) {
  if (total != -1) total_ = total;
  count_ = count;
  return Report(static_cast<float>(count_) / static_cast<float>(total_));
}

ResultCode vCProgress::Report(float fraction) {
  if (fraction_ == kCancelled) return kResultCancelled;
  const uint32_t elapsed = plat::MillisecondClock() - timer_.GetStartMilliseconds();

  if (not_yet_shown_ != 0 && elapsed >= show_delay_) {
    not_yet_shown_ = 0;
    if (mode_ != kModeSilent) {
      const int32_t answer = Send(kProgressShowMessage, 0);
      if (answer != 0) {
        fraction_ = kCancelled;
        return answer;
      }
    }
  }

  // Once a report has reached the end, later ones change nothing.
  if (fraction_ >= 1.0f) {
    fraction_ = 1.0f;
    return kResultSuccess;
  }
  fraction_ = fraction;
  if (not_yet_shown_ != 0 || elapsed <= update_interval_) return kResultSuccess;

  if (mode_ != kModeSilent) {
    const int32_t answer = Send(kProgressUpdateMessage, ScaledFraction(fraction));
    if (answer != 0) return answer;
  }
  timer_.Reset();
  return kResultSuccess;
}
