// Paint colour mixing per call, in both forms, over a spread of colour pairs
// (translucent paint added to paint already there, so neither easy case cuts
// the work short). items_per_second is mixes per second.
//
//   BM_MixPaintColours/<pigment>   0 plain form, 1 pigment form
//   BM_ApplyPaintToCell/<pigment>  the same through a cell, with gloss and metal
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/cells/paint_mixing.h"

namespace {

std::vector<CPixel> Colours(uint32_t alpha, uint32_t seed) {
  std::vector<CPixel> out(4096);
  for (CPixel& c : out) {
    seed = seed * 1664525u + 1013904223u;
    c = (alpha << 24) | (seed >> 8);
  }
  return out;
}

void BM_MixPaintColours(benchmark::State& state) {
  InitPaintMixing();
  PigmentMixing = static_cast<int32_t>(state.range(0));
  const std::vector<CPixel> existing = Colours(0xC0, 1);
  const std::vector<CPixel> added = Colours(0x60, 2);
  size_t i = 0;
  for (auto _ : state) {
    CPixel out = 0;
    benchmark::DoNotOptimize(MixPaintColours(&out, existing[i & 4095], added[(i * 7) & 4095]));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  InitPaintMixing();
}

void BM_ApplyPaintToCell(benchmark::State& state) {
  InitPaintMixing();
  PigmentMixing = static_cast<int32_t>(state.range(0));
  const std::vector<CPixel> existing = Colours(0xFF, 3);
  const std::vector<CPixel> paint = Colours(0x60, 4);
  size_t i = 0;
  for (auto _ : state) {
    CPaintCell cell{existing[i & 4095], 300, 0x40, 20};
    ApplyPaintToCell(&cell, paint[(i * 7) & 4095], 200, 100);
    benchmark::DoNotOptimize(cell);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  InitPaintMixing();
}

BENCHMARK(BM_MixPaintColours)->Arg(0)->Arg(1);
BENCHMARK(BM_ApplyPaintToCell)->Arg(0)->Arg(1);

}  // namespace
