#pragma once
// PressAndHoldGuard: the system's press-and-hold gesture (and flicks) off on
// a window while any drag loop holds a guard. One program-wide count: the
// first guard acquired turns the gesture off on its window, the last one
// released turns it on again on the window it recorded. Every exit of a drag
// loop releases its guard; the destructor releases one still held.
//
// Main thread only.
#include <cstdint>

#include "platform/windows.h"

class PressAndHoldGuard {
 public:
  PressAndHoldGuard() = default;
  ~PressAndHoldGuard() { Release(); }
  PressAndHoldGuard(const PressAndHoldGuard&) = delete;
  PressAndHoldGuard& operator=(const PressAndHoldGuard&) = delete;

  void Acquire(plat::WindowHandle window);
  // Nothing for a guard not acquired.
  void Release();
  bool IsAcquired() const { return acquired_ != 0; }
  // The guards acquired now, program-wide.
  static int32_t GetCount();

 private:
  int32_t acquired_ = 0;
  plat::WindowHandle window_{};
};
