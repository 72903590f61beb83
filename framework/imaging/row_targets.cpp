#include "framework/imaging/row_targets.h"

#include <atomic>

namespace {

RowTarget DetectBest() {
  __builtin_cpu_init();
  // The AVX-512 over rows also take its byte permutes and word dot products
  // (every AVX-512 processor since Ice Lake and Zen 4 has them).
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vnni"))
    return kRowAvx512;
  if (__builtin_cpu_supports("avx2")) return kRowAvx2;
  return kRowPlain;
}

// Read by every row call on any thread; written once at start-up (and by tests).
std::atomic<int32_t> current{DetectBest()};

}  // namespace

RowTarget BestRowTarget() {
  static const RowTarget best = DetectBest();
  return best;
}

bool RowsHaveFma() {
  static const bool fused = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
  }();
  return fused;
}

RowTarget CurrentRowTarget() { return static_cast<RowTarget>(current.load(std::memory_order_relaxed)); }

bool SetRowTarget(RowTarget target) {
  if (target < kRowReference || target > BestRowTarget()) return false;
  current.store(target, std::memory_order_relaxed);
  return true;
}
