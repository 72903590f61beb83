#pragma once
// Time measurement for painting, animations and progress.
//
// A CTimer notes the calendar seconds, the millisecond clock and the
// microsecond clock at its start (construction or the last Reset). Its users
// measure elapsed time themselves against those starts; the millisecond clock
// wraps, so they take differences as unsigned 32-bit counts.
//
// Every timer asks for a 1 ms timer resolution while it lives and gives the
// request back when destroyed; requests are counted, so the resolution holds
// while any timer exists.
#include <cstdint>

#include "framework/core/cmd_target.h"

// Microseconds since an arbitrary origin, from the high-resolution counter;
// never smaller than an earlier reading.
int64_t MicrosecondClock();

class CTimer : public vCResourceObject {
 public:
  CTimer();
  ~CTimer() override;
  // Each timer holds exactly one resolution request; a copy would give back a
  // request it never made.
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

  // Takes now as the new start.
  void Reset();

  // Seconds since 1970 (the low 32 bits), at the start.
  int32_t GetStartSeconds() const { return start_seconds_; }
  // plat::MillisecondClock at the start.
  uint32_t GetStartMilliseconds() const { return start_milliseconds_; }
  // MicrosecondClock at the start.
  int64_t GetStartMicroseconds() const { return start_microseconds_; }

 private:
  int32_t start_seconds_ = 0;
  uint32_t start_milliseconds_ = 0;
  int64_t start_microseconds_ = 0;
};
