// The watercolour's and the smudge engine's dabs beside libmypaint's smudge.
//
// Each stroke runs 600 cells across a 1024 x 1024 canvas whose left half
// holds wet paint and whose right half is bare, through the tools' own pen
// events, at 20, 60 and 120 px, inline and on 4 and 8 workers. dabs_per_second
// counts the dabs the pen events handed the tool.
//
// BM_Watercolour: the watercolour (diffusion, mask growth, pick-up and
// deposit every dab). BM_Smudge: the engine's smear (2), blur (3) and
// scatter (4).
//
// BM_MyPaintSmudge: what a smudging libmypaint brush does per dab on its
// fixed tiled surface of the same size, over the same paint: the average
// colour under the dab (mypaint_surface_get_color), then a dab of it
// (mypaint_surface_draw_dab) at the same radius, one dab every tenth of the
// size, its OpenMP threads set to the worker count. dabs_per_second of the
// families with the same arguments gives the ratio. libmypaint is linked by
// this benchmark only.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <cstdint>
#include <vector>

#include "app/tools/painting/smudge/smudge.h"
#include "app/tools/painting/watercolour/watercolour.h"
#include "bench/wet_canvas_strokes.h"

namespace {

using wet_canvas::kCanvasSide;
using wet_canvas::kFrom;
using wet_canvas::kTo;
using wet_canvas::Restore;
using wet_canvas::StrokeSamples;
using wet_canvas::UseWorkers;

void PaintLeftHalf(dab_test::Surface& surface) { wet_canvas::PaintLeftHalf(surface, 120); }

void Report(benchmark::State& state, int64_t dabs) {
  state.counters["dabs_per_second"] = benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kIsRate);
  state.counters["strokes_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The timed strokes of a tool over the surface, then the counters.
void RunStrokes(benchmark::State& state, CToolBase& tool, dab_test::Surface& surface) {
  const std::vector<StrokeSample> samples = StrokeSamples();
  int64_t dabs = 0;
  for (auto _ : state) {
    const dab_test::StrokeRun run = dab_test::DrawStroke(tool, surface, samples);
    if (run.result != kResultSuccess) state.SkipWithError("the stroke failed");
    dabs += run.segments;
    surface.canvas.ResetDirtySpans();
  }
  Report(state, dabs);
  Restore();
}

// {size in px, workers (0 inline)}
void BM_Watercolour(benchmark::State& state) {
  const auto pixels = static_cast<float>(state.range(0));
  dab_test::Surface surface(kCanvasSide, kCanvasSide);
  PaintLeftHalf(surface);
  CWaterColour tool;
  tool.Touch();
  tool.size = (pixels - tool.GetMinSize()) / (tool.GetMaxSize() - tool.GetMinSize());
  UseWorkers(static_cast<int32_t>(state.range(1)));
  RunStrokes(state, tool, surface);
}

// {type, size in px, workers (0 inline)}
void BM_Smudge(benchmark::State& state) {
  const auto pixels = static_cast<float>(state.range(1));
  dab_test::Surface surface(kCanvasSide, kCanvasSide);
  PaintLeftHalf(surface);
  CSmudgeNew tool;
  tool.Touch();
  tool.knifeType = static_cast<int32_t>(state.range(0));
  tool.smearStrength = 0.6f;
  tool.blurStrength = 0.5f;
  tool.size = (pixels - tool.GetMinSize()) / (tool.GetMaxSize() - tool.GetMinSize());
  UseWorkers(static_cast<int32_t>(state.range(2)));
  RunStrokes(state, tool, surface);
}

// {size in px, workers (0 inline)}
void BM_MyPaintSmudge(benchmark::State& state) {
  const auto pixels = static_cast<float>(state.range(0));
  const auto workers = static_cast<int32_t>(state.range(1));
  omp_set_num_threads(workers > 0 ? workers : 1);
  MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kCanvasSide, kCanvasSide);
  MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
  mypaint_surface_begin_atomic(surface);
  for (int32_t y = 16; y < kCanvasSide; y += 32)
    for (int32_t x = 16; x < kCanvasSide / 2; x += 32)
      mypaint_surface_draw_dab(surface, static_cast<float>(x), static_cast<float>(y), 24.0f, 0.75f, 0.25f, 0.12f,
                               1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  MyPaintRectangle painted;
  mypaint_surface_end_atomic(surface, &painted);

  const float radius = pixels / 2.0f;
  const float step = pixels / 10.0f;
  const float length = kTo - kFrom;
  const auto count = static_cast<int64_t>(length / step) + 1;
  int64_t dabs = 0;
  for (auto _ : state) {
    mypaint_surface_begin_atomic(surface);
    float r = 0.2f, g = 0.2f, b = 0.2f, a = 0.0f;
    for (int64_t i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) * step / length;
      const float x = kFrom + (kTo - kFrom) * t;
      const float y = kCanvasSide / 2.0f + 40.0f * t;
      mypaint_surface_get_color(surface, x, y, radius, &r, &g, &b, &a);
      mypaint_surface_draw_dab(surface, x, y, radius, r, g, b, 0.6f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    }
    MyPaintRectangle changed;
    mypaint_surface_end_atomic(surface, &changed);
    benchmark::DoNotOptimize(changed);
    dabs += count;
  }
  Report(state, dabs);
  mypaint_surface_unref(surface);
}

void SizesAndWorkers(benchmark::internal::Benchmark* b) {
  for (int64_t size : {20, 60, 120})
    for (int64_t workers : {0, 4, 8}) b->Args({size, workers});
}

void TypesSizesAndWorkers(benchmark::internal::Benchmark* b) {
  for (int64_t type : {kSmudgeSmear, kSmudgeBlur, kSmudgeScatter})
    for (int64_t size : {20, 60, 120})
      for (int64_t workers : {0, 4, 8}) b->Args({type, size, workers});
}

BENCHMARK(BM_Watercolour)->Apply(SizesAndWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Smudge)->Apply(TypesSizesAndWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MyPaintSmudge)->Apply(SizesAndWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
