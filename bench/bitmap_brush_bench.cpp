// The bitmap brush's stamps beside libmypaint's dabs.
//
// BM_BitmapStamps places one stamp after another along a line through a
// 1024 x 1024 canvas at 60 and 400 pixels, with angle jitter 0.5 and
// scatter 0.5, the default soft dot as its shape. With the colour image
// off each stamp lays coverage into the transit tiles; with it on, each
// stamp picks up layer paint into the colour image and mixes it into the
// cells, and the pressure cycles through 16 levels so that the stamp's
// size changes at every stamp and the colour image is resampled to follow
// it. Inline and on 8 workers. stamps_per_second counts the stamps.
//
// BM_MyPaintStamps draws round dabs of the same diameter with libmypaint on
// its fixed tiled surface of the same size, its radius following the same
// pressure cycle when the colour image is on, one atomic batch per 256
// dabs, its OpenMP threads set to the worker count. The two families'
// stamps_per_second with the same arguments give the ratio. libmypaint is
// linked by this benchmark only.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <cstdint>

#include "app/tools/base/dab_test_support.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "bench/bench_workers.h"
#include "bench/mypaint_yardstick.h"
#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace {

constexpr int32_t kCanvasSide = 1024;
constexpr int32_t kLevels = 16;

float PressureAt(int64_t step, int32_t cycles) {
  return cycles != 0 ? 0.5f + 0.5f * static_cast<float>(step % kLevels) / (kLevels - 1) : 1.0f;
}

float XAt(int64_t step) {
  const int64_t span = kCanvasSide - 480;
  const int64_t k = (step * 3) % (2 * span);
  return 240.0f + static_cast<float>(k < span ? k : 2 * span - k);
}

using bench_workers::UseWorkers;

dab_test::Surface& SharedSurface() {
  static auto* surface = [] {
    auto* made = new dab_test::Surface(kCanvasSide, kCanvasSide);
    made->Fill(Rect{0, 0, kCanvasSide, kCanvasSide}, 0xFFC08040u);
    return made;
  }();
  return *surface;
}

// {diameter in pixels, colour image (0 off, 1 on), workers (0 inline)}
void BM_BitmapStamps(benchmark::State& state) {
  const auto diameter = static_cast<float>(state.range(0));
  const auto colourImage = static_cast<int32_t>(state.range(1));
  const auto workers = static_cast<int32_t>(state.range(2));
  dab_test::Surface& surface = SharedSurface();
  CBitmapBrush brush;
  brush.Touch();
  brush.size = (diameter - 1.0f) / 149.0f;
  brush.angleJitter = 0.5f;
  brush.scatter = 0.5f;
  brush.flow = 0.5f;
  brush.colourImageOff = colourImage != 0 ? 0 : 1;
  brush.pickUpStored = 0.5f;
  // Without the colour image the fade would end the stroke's coverage after
  // a few thousand pixels; with it, it is the colour image's persistence.
  brush.fade = colourImage != 0 ? 0.95f : 1.0f;
  brush.canvas = &surface.canvas;
  UseWorkers(workers);
  Rect changed;
  brush.currentState.point = StrokePoint(dab_test::At(XAt(0), kCanvasSide / 2.0f, PressureAt(0, colourImage)));
  brush.previousState.point = brush.currentState.point;
  brush.segmentCount = 0;
  brush.ApplyPressureModulation();
  brush.StrokeBegin(&surface.target, &changed);
  int64_t step = 1;
  for (auto _ : state) {
    brush.segmentCount = static_cast<int32_t>(step);
    brush.previousState.point = brush.currentState.point;
    brush.currentState.point =
        StrokePoint(dab_test::At(XAt(step), kCanvasSide / 2.0f, PressureAt(step, colourImage)));
    brush.currentState.direction = Vec2{1.0f, 0.0f};
    brush.ApplyPressureModulation();
    benchmark::DoNotOptimize(brush.PaintStamp(&surface.target, &changed, 0, 1));
    ++step;
    if (step % 4096 == 0) {
      state.PauseTiming();
      brush.stampHistory.Free();
      surface.Map()->FreeTransitTiles();
      surface.Map()->SetTransitFormat(0);
      surface.canvas.ResetDirtySpans();
      state.ResumeTiming();
    }
  }
  brush.stampHistory.Free();
  surface.Map()->FreeTransitTiles();
  surface.canvas.ResetDirtySpans();
  state.counters["stamps_per_second"] = benchmark::Counter(static_cast<double>(step), benchmark::Counter::kIsRate);
  bench_workers::RestoreWorkers();
}

MyPaintSurface* SharedMyPaintSurface() { return mypaint_yardstick::SharedSurface(kCanvasSide, kCanvasSide); }

void BM_MyPaintStamps(benchmark::State& state) {
  const float radius = static_cast<float>(state.range(0)) / 2.0f;
  const auto cycles = static_cast<int32_t>(state.range(1));
  const auto workers = static_cast<int32_t>(state.range(2));
  omp_set_num_threads(workers > 0 ? workers : 1);
  MyPaintSurface* surface = SharedMyPaintSurface();
  const int64_t step = mypaint_yardstick::PaintDabsWhileTimed(state, surface, [&](int64_t step) {
    mypaint_surface_draw_dab(surface, XAt(step), kCanvasSide / 2.0f, radius * PressureAt(step, cycles), 0.8f, 0.2f,
                             0.1f, 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  });
  state.counters["stamps_per_second"] = benchmark::Counter(static_cast<double>(step), benchmark::Counter::kIsRate);
}

void StampArguments(benchmark::internal::Benchmark* b) {
  for (int64_t diameter : {60, 400})
    for (int64_t colourImage : {0, 1})
      for (int64_t workers : {0, 8}) b->Args({diameter, colourImage, workers});
}

BENCHMARK(BM_BitmapStamps)->Apply(StampArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MyPaintStamps)->Apply(StampArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
