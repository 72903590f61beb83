// The stroke-end re-render of the line tools on a 4000 x 3000 canvas, beside
// libmypaint drawing the same stroke's dabs.
//
// BM_PencilSmoothLineEnd: a recorded 2,000-sample smooth-line stroke of the
// pencil (a wavy line across the canvas, smoothing 0.3, the largest size)
// is smoothed and drawn again by the pencil's end of the stroke, and its
// coverage committed into the cells.
//
// BM_InkPenEnd: the ink pen's end of the same stroke: smoothing 0.1, taper
// 0.6 (so samples are put in wherever neighbours lie more than a dab apart)
// and a 24-cell round nib, inline and on 4 workers (its dabs are banded).
//
// BM_MyPaintStroke: libmypaint's dabs of the same positions and diameters
// (the pencil's 8 cells, the ink pen's 24) on its fixed tiled surface of the
// same size, one atomic batch for the stroke, its OpenMP threads set to the
// worker count. samples_per_second of the same stroke gives the ratio; the
// line tools do more a sample (a measuring pass over the live stroke, the
// smoothing, the commit), so the ratio bounds their overhead from above.
// libmypaint is linked by this benchmark only.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/tools/base/dab_test_support.h"
#include "app/tools/painting/ink/ink_pen.h"
#include "app/tools/painting/pencil/pencil_new.h"
#include "bench/bench_workers.h"
#include "bench/mypaint_yardstick.h"
#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kSamples = 2000;

// A wavy line across the canvas with a little jitter, as a hand draws it.
const std::vector<StrokeSample>& RecordedStroke() {
  static const std::vector<StrokeSample> stroke = [] {
    std::vector<StrokeSample> out;
    for (int32_t i = 0; i < kSamples; ++i) {
      const float t = static_cast<float>(i) / (kSamples - 1);
      const float x = 200.0f + t * (kWidth - 400);
      const float y = kHeight / 2.0f + std::sin(t * 18.0f) * 900.0f + ((i * 7919) % 5 - 2) * 0.6f;
      out.push_back(dab_test::At(x, y, 0.6f + 0.4f * std::fabs(std::sin(t * 5.0f))));
    }
    return out;
  }();
  return stroke;
}

using bench_workers::UseWorkers;

dab_test::Surface& SharedSurface() {
  static auto* surface = new dab_test::Surface(kWidth, kHeight);
  return *surface;
}

// The tool as it stands at pen up: its recording, live coverage in the map.
template <typename Tool>
void Record(Tool& tool, dab_test::Surface& surface) {
  tool.recordedSamples.Free();
  for (const StrokeSample& s : RecordedStroke()) tool.recordedSamples.Add(s);
  tool.currentState.point = StrokePoint(RecordedStroke().back());
  tool.previousState.point = tool.currentState.point;
  surface.Map()->SetTransitFormat(0);
  (void)surface.Map()->GetTransitTileLocked(0, 0);
}

template <typename Tool>
void RunStrokeEnd(benchmark::State& state, Tool& tool) {
  dab_test::Surface& surface = SharedSurface();
  tool.canvas = &surface.canvas;
  int64_t samples = 0;
  for (auto _ : state) {
    state.PauseTiming();
    surface.Map()->Clear();
    Record(tool, surface);
    state.ResumeTiming();
    benchmark::DoNotOptimize(tool.NewStroke(&surface.canvas, &surface.target));
    samples += kSamples;
  }
  state.counters["samples_per_second"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

void BM_PencilSmoothLineEnd(benchmark::State& state) {
  UseWorkers(0);
  CPencilNew pencil;
  pencil.Touch();
  pencil.smoothLineMode = 1;
  pencil.smoothing = 0.3f;
  pencil.size = 1.0f;
  RunStrokeEnd(state, pencil);
}

// {workers (0 inline)}
void BM_InkPenEnd(benchmark::State& state) {
  UseWorkers(static_cast<int32_t>(state.range(0)));
  CInkPen pen;
  pen.Touch();
  pen.smoothing = 0.1f;
  pen.taper = 0.6f;
  pen.size = (24.0f - 0.5f) / 149.5f;
  RunStrokeEnd(state, pen);
  UseWorkers(0);
}

MyPaintSurface* SharedMyPaintSurface() { return mypaint_yardstick::SharedSurface(kWidth, kHeight); }

// {diameter, workers}
void BM_MyPaintStroke(benchmark::State& state) {
  const float radius = static_cast<float>(state.range(0)) / 2.0f;
  omp_set_num_threads(state.range(1) > 0 ? static_cast<int>(state.range(1)) : 1);
  MyPaintSurface* surface = SharedMyPaintSurface();
  int64_t samples = 0;
  for (auto _ : state) {
    mypaint_surface_begin_atomic(surface);
    for (const StrokeSample& s : RecordedStroke())
      mypaint_surface_draw_dab(surface, s.x, s.y, radius, 0.2f, 0.2f, 0.6f, s.pressure, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f,
                               0.0f);
    MyPaintRectangle changed;
    mypaint_surface_end_atomic(surface, &changed);
    benchmark::DoNotOptimize(changed);
    samples += kSamples;
  }
  state.counters["samples_per_second"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PencilSmoothLineEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InkPenEnd)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MyPaintStroke)->Args({8, 0})->Args({24, 0})->Args({24, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
