#pragma once
// The system's clocks, behind plat/clock.h on the real backend.
#include <cstdint>

namespace plat::posix {

uint32_t MillisecondClock();
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
int64_t CalendarSeconds();
void Sleep(uint32_t milliseconds);

}  // namespace plat::posix
