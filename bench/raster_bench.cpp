// Costs of the raster helpers callers use per frame: anti-aliased lines into a
// mask and through the pixel hooks, rotated bounding boxes, and a dirty region
// collecting overlapping rectangles.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/imaging/region.h"

namespace {

constexpr int32_t kSide = 512;

// A fan of lines across the whole mask, every slope from flat to steep.
void BM_MaskLineUnion(benchmark::State& state) {
  CImage8 mask(kSide, kSide);
  CImNav8 nav(&mask);
  int64_t lines = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < 64; ++i) {
      const float t = static_cast<float>(i) * 8.0f;
      DrawMaskLineUnion(0.5f, t, 511.5f, 511.0f - t, 0.7f, &nav);
      DrawMaskLineUnion(t, 0.25f, 511.0f - t, 511.75f, 0.7f, &nav);
    }
    lines += 128;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_MaskLineUnion);

void BM_AntialiasedLineOver(benchmark::State& state) {
  CImage image(kSide, kSide);
  CImNav nav(&image);
  int64_t lines = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < 64; ++i) {
      const float t = static_cast<float>(i) * 8.0f;
      DrawAntialiasedLineOver(0.5f, t, 511.5f, 511.0f - t, 0x80336699, &nav);
    }
    lines += 64;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_AntialiasedLineOver);

void BM_RotatedRectBounds(benchmark::State& state) {
  float angle = 0.0f;
  int64_t sum = 0;
  for (auto _ : state) {
    const Rect r = RotatedRectBounds({-40, -30, 200, 120}, angle);
    sum += r.left + r.bottom;
    angle += 0.001f;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotatedRectBounds);

// Brush dabs marked dirty along a stroke: each overlaps the last few.
void BM_RegionAddOverlapping(benchmark::State& state) {
  const int32_t dabs = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    CRegion region;
    for (int32_t i = 0; i < dabs; ++i) {
      const int32_t x = (i * 7) % 400;
      const int32_t y = (i * 3) % 300;
      region.AddRect({x, y, x + 24, y + 24});
    }
    benchmark::DoNotOptimize(region.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * dabs);
}
BENCHMARK(BM_RegionAddOverlapping)->Arg(16)->Arg(64);

}  // namespace
