// Cost of one sub-pixel mix on each path: four equal alphas (integer), mixed
// alphas (floating point) and 16-bit channels.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/imaging/bilinear_mix.h"

namespace {

void BM_BilinearEqualAlpha(benchmark::State& state) {
  CPixel p0 = 0xFF102030, p1 = 0xFFF0E0D0, p2 = 0xFF804020, p3 = 0xFF00FF7F;
  uint32_t f = 0;
  for (auto _ : state) {
    // The low byte of f is one weight and the next byte the other: f = 0x0203 gives 3 and 2, and
    // all 65,536 pairs come round in turn.
    benchmark::DoNotOptimize(BilinearARGB(p0, p1, p2, p3, f & 255, (f >> 8) & 255));
    ++f;
  }
}
BENCHMARK(BM_BilinearEqualAlpha);

void BM_BilinearMixedAlpha(benchmark::State& state) {
  // The alphas are 0xFF, 0x80, 0 and 0x40, no two alike, which keeps the mix off the equal-alpha
  // path.
  CPixel p0 = 0xFF102030, p1 = 0x80F0E0D0, p2 = 0x00804020, p3 = 0x4000FF7F;
  uint32_t f = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BilinearARGB(p0, p1, p2, p3, f & 255, (f >> 8) & 255));
    ++f;
  }
}
BENCHMARK(BM_BilinearMixedAlpha);

void BM_Bilinear64(benchmark::State& state) {
  uint64_t p0 = 0xFFFF123456789ABCull, p1 = 0x8000FEDCBA987654ull, p2 = 0,
           p3 = 0x4000111122223333ull;
  uint32_t w = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BilinearARGB64(p0, p1, p2, p3, w & 0xFFFF, (w * 7) & 0xFFFF));
    // The step is odd, so the first weight takes all 65,536 values before repeating; w = 97 gives
    // weights 97 and 679.
    w += 97;
  }
}
BENCHMARK(BM_Bilinear64);

}  // namespace
