#include "platform/posix/posix_clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace plat::posix {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

// The monotonic clock counts from boot, as the system tick count does; taken
// modulo 2^32 it wraps every 49.7 days.
uint32_t MillisecondClock() { return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000); }

int64_t PerformanceCounter() { return MonotonicNanoseconds(); }

int64_t PerformanceFrequency() { return kNanosecondsPerSecond; }

int64_t CalendarSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec);
}

void Sleep(uint32_t milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the wait short; the remainder is slept on.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace plat::posix
