#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/headless/headless_clock.h"

namespace plat {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;

// One count of elapsed nanoseconds feeds all three readings; the millisecond
// and calendar readings each add their own offset so they can be set apart
// without the counter ever going back.
struct ManualTime {
  std::mutex mutex;
  int64_t elapsed_ns = 0;
  uint32_t millisecond_offset = 0;
  int64_t calendar_offset = ManualClock::kStartCalendarSeconds;
};

ManualTime& Time() {
  static ManualTime time;
  return time;
}

}  // namespace

void ManualClock::Advance(uint32_t milliseconds) {
  AdvanceMicroseconds(static_cast<int64_t>(milliseconds) * 1000);
}

void ManualClock::AdvanceMicroseconds(int64_t microseconds) {
  if (microseconds <= 0) return;  // the clocks never go back
  ManualTime& time = Time();
  std::lock_guard<std::mutex> guard(time.mutex);
  time.elapsed_ns += microseconds * 1000;
}

void ManualClock::SetMilliseconds(uint32_t milliseconds) {
  ManualTime& time = Time();
  std::lock_guard<std::mutex> guard(time.mutex);
  // Unsigned arithmetic: the offset wraps exactly as the reading does.
  time.millisecond_offset =
      milliseconds - static_cast<uint32_t>(time.elapsed_ns / kNanosecondsPerMillisecond);
}

void ManualClock::SetCalendarSeconds(int64_t seconds) {
  ManualTime& time = Time();
  std::lock_guard<std::mutex> guard(time.mutex);
  time.calendar_offset = seconds - time.elapsed_ns / kNanosecondsPerSecond;
}

void ManualClock::Reset() {
  ManualTime& time = Time();
  std::lock_guard<std::mutex> guard(time.mutex);
  time.elapsed_ns = 0;
  time.millisecond_offset = 0;
  time.calendar_offset = kStartCalendarSeconds;
}

namespace headless {

uint32_t MillisecondClock() {
  ManualTime& time = Time();
  std::lock_guard<std::mutex> guard(time.mutex);
  return time.millisecond_offset + static_cast<uint32_t>(time.elapsed_ns / kNanosecondsPerMillisecond);
}

int64_t PerformanceCounter() {
  ManualTime& time = Time();
  std::lock_guard<std::mutex> guard(time.mutex);
  return time.elapsed_ns;
}

int64_t PerformanceFrequency() { return kNanosecondsPerSecond; }

int64_t CalendarSeconds() {
  ManualTime& time = Time();
  std::lock_guard<std::mutex> guard(time.mutex);
  return time.calendar_offset + time.elapsed_ns / kNanosecondsPerSecond;
}

// Loops that sleep while they wait for another thread still let it run.
void Sleep(uint32_t milliseconds) {
  ManualClock::Advance(milliseconds);
  std::this_thread::yield();
}

}  // namespace headless
}  // namespace plat
