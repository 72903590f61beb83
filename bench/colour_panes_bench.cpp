// What the colour panes redraw while a colour is picked: the precise colour
// pane's picking field (200 by 200, its size in the pane) for each change of
// the colour, in each of its six modes (only the lightness and saturation
// field of mode 2 depends on the colour, but a mode change draws any of
// them), and the floating colour picker's diamond (150 by 150) for each
// change of hue, which every move along its ring makes: it must stay well
// under a frame (16 ms). No other library draws these pictures, so there is
// no yardstick in the run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/ui/panes/floating_colour_picker.h"
#include "app/ui/panes/precise_colour_pane.h"
#include "framework/core/colour_record.h"

namespace {

void BM_PreciseFieldPerColourChange(benchmark::State& state) {
  const auto mode = static_cast<int32_t>(state.range(0));
  constexpr int32_t kSide = 200;
  std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide, 0xFF000000u);
  ColourRecord colour;
  float hue = 0.0f;
  for (auto _ : state) {
    hue += 0.013f;
    if (hue > 1.0f) hue -= 1.0f;
    SetColourHLS(colour, hue, 0.5f, 0.8f);
    precise_colour::DrawFieldPixels(pixels.data(), kSide, kSide, kSide, mode, colour);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide);
}
BENCHMARK(BM_PreciseFieldPerColourChange)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_FloatingDiamondPerHueChange(benchmark::State& state) {
  constexpr int32_t kSide = 150;
  // The diamond's shape in the alpha, as the picker's build leaves it.
  std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide, 0u);
  const float e = kSide / 2 - 2.0f;
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      const float d = std::fabs(x - (kSide - 1) / 2.0f) + std::fabs(y - (kSide - 1) / 2.0f);
      if (d <= e) pixels[static_cast<size_t>(y) * kSide + x] = 0xFF808080u;
    }
  }
  float hue = 0.0f;
  for (auto _ : state) {
    hue += 0.013f;
    if (hue > 1.0f) hue -= 1.0f;
    floating_picker::DrawDiamondColours(pixels.data(), kSide, kSide, kSide, hue);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide);
}
BENCHMARK(BM_FloatingDiamondPerHueChange)->Unit(benchmark::kMicrosecond);

}  // namespace
