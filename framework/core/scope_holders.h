#pragma once
// Holders that finish a job when the code that armed them leaves its scope, so
// that early returns cannot skip the clean-up.
#include <cstdint>

// Deletes the object in a slot on release, through its virtual destroy
// operation, and clears the slot. Code that hands the object on clears the slot
// (or the armed flag) first.
template <typename T>
struct ReleaseOwned {
  T** slot = nullptr;
  int32_t armed = 0;

  ReleaseOwned() = default;
  explicit ReleaseOwned(T** owned) : slot(owned), armed(1) {}
  ~ReleaseOwned() { Release(); }
  ReleaseOwned(const ReleaseOwned&) = delete;
  ReleaseOwned& operator=(const ReleaseOwned&) = delete;

  void Release() {
    if (armed && slot != nullptr && *slot != nullptr) {
      (*slot)->destroy(1);
      *slot = nullptr;
    }
  }
};

// Stores a value through a target pointer on release (the out-value of a call
// that may return early), then forgets the target.
struct FlushOutPointer {
  int32_t value = 0;
  int32_t* target = nullptr;
  int32_t armed = 0;

  FlushOutPointer() = default;
  FlushOutPointer(int32_t* out, int32_t initial) : value(initial), target(out), armed(1) {}
  ~FlushOutPointer() { Release(); }
  FlushOutPointer(const FlushOutPointer&) = delete;
  FlushOutPointer& operator=(const FlushOutPointer&) = delete;

  void Release() {
    if (armed && target != nullptr) {
      *target = value;
      target = nullptr;
    }
  }
};
