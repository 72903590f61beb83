// Cost of the calls long operations and animations make on every row, item or
// frame: a progress report that sends nothing, and reading a stepped value.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/core/progress.h"
#include "framework/core/stepped_value.h"

namespace {

void BM_ProgressQuietReport(benchmark::State& state) {
  // The clock stands still here, so every report falls inside the show delay.
  vCProgress progress(1 << 30, vCString(), vCProgress::kModeProgress);
  for (auto _ : state) benchmark::DoNotOptimize(progress.Advance(1));
}
BENCHMARK(BM_ProgressQuietReport);

void BM_TimeStepGetValue(benchmark::State& state) {
  CTimeStep step(0.0f, 1.0f, 40.0f, 0.1f, 1);
  step.SetMode(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(step.GetValue());
}
BENCHMARK(BM_TimeStepGetValue)->DenseRange(0, 4);

}  // namespace
