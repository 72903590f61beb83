// Per-pixel cost of walking an image through navigators: a fill, and a
// resampling pass that reads every destination pixel at a 16.16 position.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kSide = 512;

void BM_ImNavFill(benchmark::State& state) {
  CImage image(kSide, kSide);
  CImNav nav(&image);
  uint32_t colour = 0xFF000000;
  for (auto _ : state) {
    nav.Fill(colour++);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ImNavFill);

// Scales the image by 0.7 around its top-left, one sample per destination pixel.
void BM_ImNavSample(benchmark::State& state) {
  CImage image(kSide, kSide);
  CImNav nav(&image);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) nav.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 31 + y * 7);
  }
  const int32_t step = static_cast<int32_t>(65536 / 0.7);
  for (auto _ : state) {
    uint32_t sum = 0;
    CPixel out;
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) sum += *nav.Sample(&out, x * step / 2, y * step / 2);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ImNavSample);

void BM_ImNav8SampleWrapped(benchmark::State& state) {
  CImage8 image(kSide, kSide);
  CImNav8 nav(&image);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(x ^ y);
  }
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) sum += nav.SampleWrapped(x * 100003 - 7777777, y * 90001);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ImNav8SampleWrapped);

}  // namespace
