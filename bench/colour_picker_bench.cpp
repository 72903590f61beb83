// What the pod colour picker redraws when the colour changes in mode 2 (the
// disc shows lightness and saturation of the current hue, so every change of
// hue repaints it): the whole quarter disc at the size its pane gives it,
// and at twice that for a picker scaled up. The ring of mode 2 does not
// depend on the colour; it is measured beside the disc for the first draw.
// No other library draws this picture, so there is no yardstick in the run.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/ui/pods/pod_geometry.h"

namespace {

void BM_DiscRedrawPerColourChange(benchmark::State& state) {
  const auto size = static_cast<int32_t>(state.range(0));
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
  ColourRecord colour;
  float hue = 0.0f;
  for (auto _ : state) {
    hue += 0.013f;
    if (hue > 1.0f) hue -= 1.0f;
    SetColourHLS(colour, hue, 0.5f, 0.8f);
    pods::DrawDiscBand(pixels.data(), size, size, size, 2, colour);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(size) * size);
}
BENCHMARK(BM_DiscRedrawPerColourChange)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_RingFirstDraw(benchmark::State& state) {
  const auto size = static_cast<int32_t>(state.range(0));
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
  ColourRecord colour;
  SetColourHLS(colour, 0.3f, 0.5f, 0.8f);
  for (auto _ : state) {
    pods::DrawRingBand(pixels.data(), size, size, size, 2, colour);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(size) * size);
}
BENCHMARK(BM_RingFirstDraw)->Arg(240)->Unit(benchmark::kMicrosecond);

}  // namespace
