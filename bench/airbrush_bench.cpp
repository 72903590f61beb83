// The airbrush's spray steps beside libmypaint's soft dabs.
//
// BM_AirbrushDabs sprays one step after another along a line through a
// 1024 x 1024 canvas, at diameters of 20, 120 and 400 cells, with the
// pressure cycling through 16 levels and the pressure row driving the
// hardness (setting 0.7, amount 1), so that the hardness in force changes
// at every step and the tables follow it (their Gaussian is made once;
// the stamps and profile are derived by value). Spatter is 0 and 0.3 (the
// droplets run on the main thread). Inline and on 8 workers.
// dabs_per_second counts the steps.
//
// BM_MyPaintDabs draws round dabs of the same radius with libmypaint on its
// fixed tiled surface of the same size, its hardness following the same
// pressure cycle (0.7 x pressure), one atomic batch per 256 dabs, its
// OpenMP threads set to the worker count. The two families' dabs_per_second
// with the same arguments give the ratio. libmypaint is linked by this
// benchmark only.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <cstdint>

#include "app/tools/base/dab_test_support.h"
#include "app/tools/painting/airbrush/airbrush.h"
#include "bench/bench_workers.h"
#include "bench/mypaint_yardstick.h"
#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace {

constexpr int32_t kCanvasSide = 1024;
constexpr int32_t kLevels = 16;
constexpr float kHardness = 0.7f;

float PressureAt(int64_t step) { return 0.4f + 0.6f * static_cast<float>(step % kLevels) / (kLevels - 1); }

// The dab's centre: a line across the canvas, walked back and forth.
float XAt(int64_t step) {
  const int64_t span = kCanvasSide - 240;
  const int64_t k = step % (2 * span);
  return 120.0f + static_cast<float>(k < span ? k : 2 * span - k);
}

using bench_workers::UseWorkers;

dab_test::Surface& SharedSurface() {
  static auto* surface = new dab_test::Surface(kCanvasSide, kCanvasSide);
  return *surface;
}

// {diameter in cells, spatter in hundredths, workers (0 inline)}
void BM_AirbrushDabs(benchmark::State& state) {
  const auto diameter = static_cast<float>(state.range(0));
  const auto workers = static_cast<int32_t>(state.range(2));
  dab_test::Surface& surface = SharedSurface();
  CAirBrushNew tool;
  tool.Touch();
  tool.size = (diameter - 1.0f) / 149.0f;
  tool.hardnessSetting = kHardness;
  tool.spatterSetting = static_cast<float>(state.range(1)) / 100.0f;
  tool.EditModulationEntry(kModulationPressure, kPropertyHardness, 1.0f);
  tool.canvas = &surface.canvas;
  UseWorkers(workers);
  Rect changed;
  StrokeSample sample = dab_test::At(XAt(0), kCanvasSide / 2.0f, PressureAt(0));
  tool.currentState.point = StrokePoint(sample);
  tool.previousState.point = tool.currentState.point;
  tool.StrokeBegin(&surface.target, &changed);
  int64_t step = 0;
  for (auto _ : state) {
    tool.previousState.point = tool.currentState.point;
    sample = dab_test::At(XAt(step), kCanvasSide / 2.0f, PressureAt(step));
    tool.currentState.point = StrokePoint(sample);
    tool.ApplyPressureModulation();
    benchmark::DoNotOptimize(tool.StrokeContinue(&surface.target, &changed));
    ++step;
    if (step % 4096 == 0) {
      // Keep the coverage from saturating into a flat layer.
      state.PauseTiming();
      surface.Map()->FreeTransitTiles();
      surface.Map()->SetTransitFormat(0);
      surface.canvas.ResetDirtySpans();
      state.ResumeTiming();
    }
  }
  surface.Map()->FreeTransitTiles();
  surface.canvas.ResetDirtySpans();
  state.counters["dabs_per_second"] = benchmark::Counter(static_cast<double>(step), benchmark::Counter::kIsRate);
  bench_workers::RestoreWorkers();
}

MyPaintSurface* SharedMyPaintSurface() { return mypaint_yardstick::SharedSurface(kCanvasSide, kCanvasSide); }

void BM_MyPaintDabs(benchmark::State& state) {
  const float radius = static_cast<float>(state.range(0)) / 2.0f;
  const auto workers = static_cast<int32_t>(state.range(2));
  omp_set_num_threads(workers > 0 ? workers : 1);
  MyPaintSurface* surface = SharedMyPaintSurface();
  const int64_t step = mypaint_yardstick::PaintDabsWhileTimed(state, surface, [&](int64_t step) {
    const float hardness = kHardness * PressureAt(step);
    mypaint_surface_draw_dab(surface, XAt(step), kCanvasSide / 2.0f, radius, 0.8f, 0.2f, 0.1f, 0.3f, hardness, 1.0f,
                             1.0f, 0.0f, 0.0f, 0.0f);
  });
  state.counters["dabs_per_second"] = benchmark::Counter(static_cast<double>(step), benchmark::Counter::kIsRate);
}

void DabArguments(benchmark::internal::Benchmark* b) {
  for (int64_t diameter : {20, 120, 400})
    for (int64_t spatter : {0, 30})
      for (int64_t workers : {0, 8}) b->Args({diameter, spatter, workers});
}

BENCHMARK(BM_AirbrushDabs)->Apply(DabArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MyPaintDabs)->Apply(DabArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
