// A 1920 x 1080 shiny widget over a rounded slab with soft corners, lit by the
// two default lights, without and with a reflected environment picture.
//
//   BM_ShinyFullRender   heights built and blurred, then shaded and resampled
//   BM_ShinyReshade      only the shading and the resampling (a light or the
//                        angle changed), the case of an animated button
// items_per_second is widget pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/shiny_widget.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kCorner = 120;

CImage* Slab() {
  auto* image = new CImage(kWidth, kHeight);
  CImNav nav(image);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t dx = x < kCorner ? kCorner - x : (x >= kWidth - kCorner ? x - kWidth + kCorner + 1 : 0);
      const int32_t dy = y < kCorner ? kCorner - y : (y >= kHeight - kCorner ? y - kHeight + kCorner + 1 : 0);
      nav.GetRow(y)[x] = dx * dx + dy * dy >= kCorner * kCorner ? 0 : 0xFF3868B0u;
    }
  }
  return image;
}

struct Scene {
  explicit Scene(bool with_environment) {
    widget.SetSize(kWidth, kHeight, 0);
    widget.SetSourceImage(Slab(), 0);
    widget.angle = 0.05f;
    widget.curvature = 0.2f;
    if (with_environment) {
      widget.environment_image = new CImage(256, 256);
      CImNav nav(widget.environment_image);
      for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
          nav.GetRow(y)[x] = 0xFF000000u | (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y);
    }
  }
  CShinyWidget widget;
};

void BM_ShinyFullRender(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  for (auto _ : state) {
    scene.widget.height_dirty = 1;
    benchmark::DoNotOptimize(scene.widget.PaintImage());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShinyFullRender)->Arg(0)->Arg(1)->ArgName("environment")->Unit(benchmark::kMillisecond);

void BM_ShinyReshade(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  scene.widget.PaintImage();
  for (auto _ : state) {
    scene.widget.shine_dirty = 1;
    benchmark::DoNotOptimize(scene.widget.PaintImage());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShinyReshade)->Arg(0)->Arg(1)->ArgName("environment")->Unit(benchmark::kMillisecond);

}  // namespace
