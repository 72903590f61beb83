#pragma once
// Time as the program reads it: a 32-bit millisecond clock that wraps round
// (elapsed times are taken as unsigned differences), a high-resolution counter
// with its frequency that never goes back, and calendar seconds. All three come
// from one source per backend: the system's clocks on the real backend, one
// manual clock that tests move on the headless backend.
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary origin; wraps from 0xFFFFFFFF to 0.
uint32_t MillisecondClock();

// Ticks of the high-resolution counter since an arbitrary origin; never
// smaller than an earlier reading.
int64_t PerformanceCounter();
// Ticks of PerformanceCounter per second; fixed for the whole run.
int64_t PerformanceFrequency();

// Seconds since 1970-01-01 00:00 UTC.
int64_t CalendarSeconds();

// Gives up the processor for at least milliseconds; 0 only lets other
// threads run. On the headless backend the manual clock moves on instead.
void Sleep(uint32_t milliseconds);

// The program asks for a millisecond timer resolution while it measures time
// and gives it back afterwards; requests are counted. Linux timers are fine
// enough without it, so the requests only keep the count.
void BeginTimerResolution(uint32_t milliseconds);
void EndTimerResolution(uint32_t milliseconds);
// Requests begun and not yet ended.
int32_t ActiveTimerResolutionRequests();

// The headless backend's clock. Nothing moves it but these calls and Sleep.
class ManualClock {
 public:
  static constexpr int64_t kStartCalendarSeconds = 1700000000;  // 2023-11-14 22:13:20 UTC

  // Moves every clock on; the counter moves by the same time.
  static void Advance(uint32_t milliseconds);
  static void AdvanceMicroseconds(int64_t microseconds);
  // Sets what MillisecondClock reads now (for instance just before the wrap);
  // the counter and the calendar are not moved.
  static void SetMilliseconds(uint32_t milliseconds);
  // Sets what CalendarSeconds reads now; the other clocks are not moved.
  static void SetCalendarSeconds(int64_t seconds);
  // Back to the start: millisecond clock 0, counter 0, calendar at
  // kStartCalendarSeconds.
  static void Reset();
};

}  // namespace plat
