// Strokes through the tool base's render side beside libmypaint's dabs.
//
// BM_ToolStroke paints one stroke of 3000 cells through the centre of a
// 4096 x 4096 canvas with the test tool of the render side's tests (a
// soft-edged colour laid into real paint cells, hardness 0.8, spacing a
// quarter of the size), at sizes 5 to 400 cells, at 0, 45 and 90 degrees,
// inline and on 1, 2, 4 and 8 workers. cells_per_second counts the cells
// handed to PaintDab, dabs_per_second the segments.
//
// BM_MyPaintStroke draws the same stroke with libmypaint on its fixed tiled
// surface of the same size: round dabs of the same radius and hardness at
// the same spacing, opaque, one atomic batch a stroke, its OpenMP threads set
// to the worker count. cells_per_second counts the pixels inside the dabs.
// strokes_per_second of the two families with the same arguments gives the
// ratio. libmypaint is linked by this benchmark only.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/base/dab_test_support.h"
#include "bench/bench_workers.h"
#include "bench/mypaint_yardstick.h"
#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace {

constexpr int32_t kCanvasSide = 4096;
constexpr float kStrokeLength = 3000.0f;
constexpr float kHardness = 0.8f;
constexpr float kSpacing = 0.25f;

struct StrokeEnds {
  float x0, y0, x1, y1;
};
StrokeEnds EndsAt(int32_t degrees) {
  const float a = static_cast<float>(degrees) * 3.14159265f / 180.0f;
  const float c = kCanvasSide / 2.0f;
  const float h = kStrokeLength / 2.0f;
  return {c - h * std::cos(a), c - h * std::sin(a), c + h * std::cos(a), c + h * std::sin(a)};
}

// The test tool, counting its cells only while asked (inline).
class CountingTool : public dab_test::QuadTool {
 public:
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override {
    if (counting) ++cells;
    QuadTool::PaintDab(cell, grain, coordinates, width, coverage);
  }
  bool counting = false;
  int64_t cells = 0;
};

dab_test::Surface& SharedSurface() {
  static auto* surface = new dab_test::Surface(kCanvasSide, kCanvasSide);
  return *surface;
}

using bench_workers::UseWorkers;

// {size in cells, degrees, workers (0 inline)}
void BM_ToolStroke(benchmark::State& state) {
  const auto size = static_cast<float>(state.range(0));
  const StrokeEnds ends = EndsAt(static_cast<int32_t>(state.range(1)));
  const auto workers = static_cast<int32_t>(state.range(2));
  dab_test::Surface& surface = SharedSurface();
  const std::vector<StrokeSample> samples = dab_test::Line(ends.x0, ends.y0, ends.x1, ends.y1, 3.0f);

  // One counted stroke inline, which also leaves the tiles made.
  UseWorkers(0);
  CountingTool tool;
  tool.SetPixelSize(size);
  tool.spacing = kSpacing;
  tool.hardness = kHardness;
  tool.counting = true;
  const dab_test::StrokeRun first = dab_test::DrawStroke(tool, surface, samples);
  tool.counting = false;
  surface.canvas.ResetDirtySpans();
  if (first.result != kResultSuccess) state.SkipWithError("the stroke failed");

  UseWorkers(workers);
  int64_t segments = 0;
  for (auto _ : state) {
    segments += dab_test::DrawStroke(tool, surface, samples).segments;
    surface.canvas.ResetDirtySpans();
  }
  const auto strokes = static_cast<double>(state.iterations());
  state.counters["cells_per_second"] = benchmark::Counter(strokes * static_cast<double>(tool.cells),
                                                          benchmark::Counter::kIsRate);
  state.counters["dabs_per_second"] = benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsRate);
  state.counters["strokes_per_second"] = benchmark::Counter(strokes, benchmark::Counter::kIsRate);
  bench_workers::RestoreWorkers();
}

MyPaintSurface* SharedMyPaintSurface() { return mypaint_yardstick::SharedSurface(kCanvasSide, kCanvasSide); }

void BM_MyPaintStroke(benchmark::State& state) {
  const auto size = static_cast<float>(state.range(0));
  const StrokeEnds ends = EndsAt(static_cast<int32_t>(state.range(1)));
  const auto workers = static_cast<int32_t>(state.range(2));
  omp_set_num_threads(workers > 0 ? workers : 1);
  MyPaintSurface* surface = SharedMyPaintSurface();
  const float radius = size / 2.0f;
  const float step = std::max(size * kSpacing, 0.5f);
  const auto dabs = static_cast<int64_t>(kStrokeLength / step) + 1;
  const float dx = (ends.x1 - ends.x0) / kStrokeLength;
  const float dy = (ends.y1 - ends.y0) / kStrokeLength;
  for (auto _ : state) {
    mypaint_surface_begin_atomic(surface);
    for (int64_t i = 0; i < dabs; ++i) {
      const float t = static_cast<float>(i) * step;
      mypaint_surface_draw_dab(surface, ends.x0 + dx * t, ends.y0 + dy * t, radius, 0.19f, 0.44f, 0.69f, 1.0f,
                               kHardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    }
    MyPaintRectangle changed;
    mypaint_surface_end_atomic(surface, &changed);
    benchmark::DoNotOptimize(changed);
  }
  const auto strokes = static_cast<double>(state.iterations());
  const double cellsPerDab = 3.14159265 * radius * radius;
  state.counters["cells_per_second"] =
      benchmark::Counter(strokes * static_cast<double>(dabs) * cellsPerDab, benchmark::Counter::kIsRate);
  state.counters["dabs_per_second"] =
      benchmark::Counter(strokes * static_cast<double>(dabs), benchmark::Counter::kIsRate);
  state.counters["strokes_per_second"] = benchmark::Counter(strokes, benchmark::Counter::kIsRate);
}

void StrokeArguments(benchmark::internal::Benchmark* b) {
  for (int64_t size : {5, 20, 60, 120, 400})
    for (int64_t degrees : {0, 45, 90})
      for (int64_t workers : {0, 1, 2, 4, 8}) b->Args({size, degrees, workers});
}

BENCHMARK(BM_ToolStroke)->Apply(StrokeArguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MyPaintStroke)->Apply(StrokeArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
