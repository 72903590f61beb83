// The gradient model's evaluation: Evaluate calls a second on gradients of 2,
// 16 and 256 colour stops (with as many opacity stops, smoothness 0.5 so that
// both the straight line and the spline are taken), at positions spread over
// the whole ramp; pair:1 hands the colour pair in, as the ramp does for
// its columns, pair:0 asks the backbone for it at each call, as the fill
// tool's services do.
// BM_RenderRamp: the 230 x 40 preview a gradient file carries.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/tools/gradient/gradient.h"
#include "framework/core/cmd_target.h"
#include "framework/core/colour_record.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The backbone's colour pair, as the gradient asks it.
class PairBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF001187u && set == 0) *PointerFromParam<ColourState>(low, high) = colours;
    return kResultSuccess;
  }
  ColourState colours;
};

PairBackbone& Backbone() {
  static auto* backbone = [] {
    auto* b = new PairBackbone;
    SetColourRGB(b->colours.primary, 0.9f, 0.2f, 0.1f);
    SetColourRGB(b->colours.secondary, 0.1f, 0.3f, 0.8f);
    SetGlobalBackbone(b);
    return b;
  }();
  return *backbone;
}

CTNGradient Stops(int32_t n) {
  CTNGradient gradient;
  gradient.SetSmoothness(0.5f);
  uint32_t random = 2024;
  const auto next = [&random] {
    random = random * 1103515245u + 12345u;
    return static_cast<float>((random >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int32_t i = 0; i < n; ++i) {
    CTNGradientPoint stop;
    stop.location = static_cast<float>(i) / static_cast<float>(n - 1);
    stop.midpoint = 0.3f + 0.4f * next();
    stop.kind = i % 7 == 3 ? kStopForeground : kStopOwnColour;
    SetStopColour(stop, next(), next(), next());
    gradient.AddColourStop(stop);
    CTNAlphaPoint alpha;
    alpha.location = stop.location;
    alpha.opacity = 0.2f + 0.8f * next();
    gradient.AddOpacityStop(alpha);
  }
  return gradient;
}

// {stops, pair}
void BM_GradientEvaluate(benchmark::State& state) {
  Backbone();
  const CTNGradient gradient = Stops(static_cast<int32_t>(state.range(0)));
  const bool pair = state.range(1) != 0;
  const ColourState colours = GetGradientColourPair();
  constexpr int32_t kPositions = 1000;
  float sum = 0.0f;
  for (auto _ : state) {
    for (int32_t i = 0; i < kPositions; ++i) {
      const float t = static_cast<float>(i) / (kPositions - 1);
      const GradientColour c = pair ? gradient.Evaluate(t, 0, colours) : gradient.Evaluate(t, 0);
      sum += c.red + c.opacity;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["evaluations_per_second"] =
      benchmark::Counter(static_cast<double>(kPositions) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GradientEvaluate)->ArgsProduct({{2, 16, 256}, {0, 1}})->ArgNames({"stops", "pair"});

void BM_RenderRamp(benchmark::State& state) {
  Backbone();
  const CTNGradient gradient = Stops(16);
  CImage image(kGradientPreviewWidth, kGradientPreviewHeight);
  CImNav nav(&image);
  for (auto _ : state) benchmark::DoNotOptimize(gradient.RenderRamp(&nav, 0, 0));
}
BENCHMARK(BM_RenderRamp);

}  // namespace
