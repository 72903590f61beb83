/*
 * Reads the platform's clocks into the start times of a CTimer and converts the high-resolution
 * counter to microseconds.
 */
#include "framework/core/timer.h"

#include "platform/clock.h"

namespace {

// A 64-bit count as its high half times 2^32 plus its unsigned low half.
double CountAsDouble(int64_t count) {
  const auto high = static_cast<int32_t>(static_cast<uint64_t>(count) >> 32);
  const auto low = static_cast<uint32_t>(static_cast<uint64_t>(count));
  return static_cast<double>(high) * 4294967296.0 + static_cast<double>(low);
}

}  // namespace

int64_t MicrosecondClock() {
  const double counter = CountAsDouble(plat::PerformanceCounter());
  const double frequency = CountAsDouble(plat::PerformanceFrequency());
  // Multiplying first keeps the fraction of a second. In int64_t that product could overflow at
  // large counts; a double merely loses precision above 2^53.
  return static_cast<int64_t>(counter * 1000000.0 / frequency);
}

CTimer::CTimer() {
  plat::BeginTimerResolution(1);
  Reset();
}

CTimer::~CTimer() { plat::EndTimerResolution(1); }

void CTimer::Reset() {
  start_seconds_ = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(plat::CalendarSeconds())));
  start_milliseconds_ = plat::MillisecondClock();
  start_microseconds_ = MicrosecondClock();
}
