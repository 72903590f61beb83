// Cost of the noise the painting tools and textures call per pixel or dab:
// one sample of each pattern type, the seeded value noises, the turbulence with
// its octave count cached and with a scale that changes every call, and the
// rebuild of a colour ramp's table.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/imaging/procedural_noise.h"
#include "framework/imaging/seeded_noise.h"
#include "framework/imaging/gradient.h"

namespace {

void BM_NoisePattern(benchmark::State& state) {
  CNoise noise;  // fills the shared tables
  const NoisePatternFunction pattern = GetNoisePatternFunction(static_cast<int32_t>(state.range(0)));
  float x = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pattern(x, 0.37f * x - 120.0f));
    x += 1.25f;
    if (x > 4000.0f) x = -4000.0f;
  }
}
BENCHMARK(BM_NoisePattern)->DenseRange(0, kNoisePatternCount - 1);

void BM_SeededFractalNoise(benchmark::State& state) {
  RandomGen generator;
  generator.Seed(12345, 678);
  int32_t x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(generator.FractalNoise(x, x * 3));
    benchmark::DoNotOptimize(NoiseCurve(generator, x * 5, x));
    x += 7919;
  }
}
BENCHMARK(BM_SeededFractalNoise);

void BM_TurbulenceCachedScale(benchmark::State& state) {
  CNoise noise;
  float x = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NoiseTurbulence(x, 2.0f * x, 3.0f));
    x += 0.75f;
  }
}
BENCHMARK(BM_TurbulenceCachedScale);

void BM_TurbulenceChangingScale(benchmark::State& state) {
  CNoise noise;
  float x = 0.0f;
  float scale = 1.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NoiseTurbulence(x, 2.0f * x, scale));
    x += 0.75f;
    scale = scale > 60.0f ? 1.0f : scale + 0.5f;
  }
}
BENCHMARK(BM_TurbulenceChangingScale);

void BM_GradientRenderTable(benchmark::State& state) {
  CGradient gradient(0xFF000000u, 0xFFFFFFFFu);
  gradient.AddPoint(0xFFFF8000u, 0.3f);
  gradient.AddPoint(0x800080FFu, 0.7f);
  gradient.SetInterpolation(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    gradient.RenderTable();
    benchmark::DoNotOptimize(gradient.GetTable()[2048]);
  }
}
BENCHMARK(BM_GradientRenderTable)->Arg(CGradient::kInterpolationSmooth)->Arg(CGradient::kInterpolationLinear)->Arg(CGradient::kInterpolationSpline);

}  // namespace
