#pragma once
// Remembers whether a lock section holds its lock, so every way out of the
// section can release it exactly once.
#include <cstdint>

#include "platform/locks.h"

struct SRWLockHolder {
  plat::SrwLock* lock = nullptr;
  int32_t held = 0;

  void Acquire(plat::SrwLock* l) {
    lock = l;
    lock->AcquireExclusive();
    held = 1;
  }
  void Release() {
    if (held != 0 && lock != nullptr) {
      lock->ReleaseExclusive();
      held = 0;
    }
  }
};
