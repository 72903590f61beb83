// Blend functions run once per pixel in the drawing loops; this measures one
// row of mixed pixels through each mode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/imaging/blend_modes.h"

namespace {

void BM_BlendRow(benchmark::State& state) {
  const PixelBlendFunction blend = GetPixelBlendFunction(static_cast<int32_t>(state.range(0)));
  constexpr int kWidth = 1024;
  std::vector<CPixel> source(kWidth), destination(kWidth), out(kWidth);
  uint32_t seed = 12345;
  for (int i = 0; i < kWidth; ++i) {
    seed = seed * 1664525u + 1013904223u;
    source[i] = seed;
    seed = seed * 1664525u + 1013904223u;
    destination[i] = seed;
  }
  for (auto _ : state) {
    for (int i = 0; i < kWidth; ++i) blend(&out[i], source[i], destination[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_BlendRow)->DenseRange(0, kBlendModeCount - 1);

}  // namespace
