// Blend functions run once per pixel in the drawing loops; this measures one
// row of mixed pixels through each mode, and whole 2048 x 2048 images through
// BlendImages (the Lab colour mode, far slower than the integer modes, on a
// line of its own).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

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

void FillMixed(CImage& image, uint32_t seed) {
  CImNav nav(&image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[x] = seed;
    }
  }
}

void BM_BlendImages(benchmark::State& state) {
  constexpr int32_t kSide = 2048;
  CImage source(kSide, kSide);
  CImage destination(kSide, kSide);
  CImage out(kSide, kSide);
  FillMixed(source, 12345);
  FillMixed(destination, 67890);
  CImNav source_nav(&source);
  CImNav destination_nav(&destination);
  CImNav out_nav(&out);
  const int32_t mode = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(BlendImages(out_nav, source_nav, destination_nav, mode));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_BlendImages)->DenseRange(0, kBlendModeCount - 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendImages)->Arg(kBlendColourLab)->Unit(benchmark::kMillisecond);

}  // namespace
