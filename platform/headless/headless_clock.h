#pragma once
// The manual clock's readings, behind plat/clock.h on the headless backend.
#include <cstdint>

namespace plat::headless {

uint32_t MillisecondClock();
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
int64_t CalendarSeconds();
void Sleep(uint32_t milliseconds);

}  // namespace plat::headless
