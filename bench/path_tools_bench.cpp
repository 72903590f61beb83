// The palette knife's blade, the paint roller and the paint tube: cells a
// second at 60 and 400 px, inline and on 8 workers, beside libmypaint's dabs.
//
// Each stroke runs 600 cells across a 1024 x 1024 canvas whose left half
// holds wet paint and whose right half is bare, through the tools' own pen
// events. cells_per_second counts the cells the stroke covers, each once
// however many times PaintDab reaches it (counted once, before the timed
// strokes, by a counting copy of the tool on a canvas of its own; the count
// is the stroke's geometry, the same every stroke). A size above the tool's
// largest is painted at the largest: the knife's blade reaches 120 px, the
// tube 75 px; `pixels` says which.
//
// BM_MyPaintDabs: libmypaint's plain dabs along the same line on its fixed
// tiled surface, one every tenth of the size, its OpenMP threads set to the
// worker count; its cells are the pixels the dabs cover together (each once,
// counted before the timed strokes), not the sum of the overlapping dabs'
// areas. libmypaint is linked by this benchmark only.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "app/tools/painting/knife/palette_knife.h"
#include "app/tools/painting/roller/paint_roller.h"
#include "app/tools/painting/tube/paint_tube.h"
#include "bench/wet_canvas_strokes.h"

namespace {

using wet_canvas::kCanvasSide;
using wet_canvas::kFrom;
using wet_canvas::kTo;
using wet_canvas::Restore;
using wet_canvas::StrokeSamples;
using wet_canvas::UseWorkers;

// Thick wet paint, for the blade and the roller to scrape.
void PaintLeftHalf(dab_test::Surface& surface) { wet_canvas::PaintLeftHalf(surface, 3000); }

// The tool that notes the cells handed to its PaintDab (run inline).
template <typename Tool>
class Counting : public Tool {
 public:
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override {
    cells.insert(cell);
    Tool::PaintDab(cell, grain, coordinates, width, coverage);
  }
  std::unordered_set<const CPaintCell*> cells;
};

// A tool of the size in pixels (its largest when the size is above it).
template <typename Tool>
float Configure(Tool& tool, float pixels) {
  tool.Touch();
  pixels = std::min(pixels, tool.GetMaxSize());
  tool.size = (pixels - tool.GetMinSize()) / (tool.GetMaxSize() - tool.GetMinSize());
  tool.RebuildBrush();
  return pixels;
}

template <typename Tool, typename Setup>
void RunTool(benchmark::State& state, Setup setup) {
  const auto requested = static_cast<float>(state.range(0));
  const std::vector<StrokeSample> samples = StrokeSamples();
  UseWorkers(0);
  int64_t perStroke = 0;
  {
    dab_test::Surface surface(kCanvasSide, kCanvasSide);
    PaintLeftHalf(surface);
    Counting<Tool> counter;
    Configure(counter, requested);
    setup(counter);
    dab_test::DrawStroke(counter, surface, samples);
    perStroke = static_cast<int64_t>(counter.cells.size());
  }
  dab_test::Surface surface(kCanvasSide, kCanvasSide);
  PaintLeftHalf(surface);
  Tool tool;
  const float pixels = Configure(tool, requested);
  setup(tool);
  UseWorkers(static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    const dab_test::StrokeRun run = dab_test::DrawStroke(tool, surface, samples);
    if (run.result != kResultSuccess) state.SkipWithError("the stroke failed");
    surface.canvas.ResetDirtySpans();
  }
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(perStroke) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pixels"] = pixels;
  Restore();
}

// {size in px, workers (0 inline)}
void BM_KnifeBlade(benchmark::State& state) {
  RunTool<CPaletteKnifeNew>(state, [](CPaletteKnifeNew& tool) { tool.bladeLoad = 0.5f; });
}

void BM_KnifeBevel(benchmark::State& state) {
  RunTool<CPaletteKnifeNew>(state, [](CPaletteKnifeNew& tool) {
    tool.knifeType = kKnifeBevel;
    tool.bladeLoad = 0.5f;
    tool.RebuildBrush();
  });
}

void BM_Roller(benchmark::State& state) {
  RunTool<CPaintRoller>(state, [](CPaintRoller&) {});
}

void BM_Tube(benchmark::State& state) {
  RunTool<CTubeNew>(state, [](CTubeNew&) {});
}

// The pixels whose centres lie inside at least one of the dabs of the
// radius centred on the points.
int64_t CoveredPixels(const std::vector<Vec2>& centres, float radius) {
  std::vector<uint8_t> covered(static_cast<size_t>(kCanvasSide) * kCanvasSide, 0);
  for (const Vec2& c : centres) {
    const auto top = std::max(0, static_cast<int32_t>(std::floor(c.y - radius)));
    const auto bottom = std::min(kCanvasSide - 1, static_cast<int32_t>(std::ceil(c.y + radius)));
    for (int32_t y = top; y <= bottom; ++y) {
      const float dy = static_cast<float>(y) + 0.5f - c.y;
      if (dy * dy > radius * radius) continue;
      const float half = std::sqrt(radius * radius - dy * dy);
      const auto left = std::max(0, static_cast<int32_t>(std::ceil(c.x - half - 0.5f)));
      const auto right = std::min(kCanvasSide - 1, static_cast<int32_t>(std::floor(c.x + half - 0.5f)));
      for (int32_t x = left; x <= right; ++x) covered[static_cast<size_t>(y) * kCanvasSide + x] = 1;
    }
  }
  int64_t count = 0;
  for (const uint8_t c : covered) count += c;
  return count;
}

// {size in px, workers (0 inline)}
void BM_MyPaintDabs(benchmark::State& state) {
  const auto pixels = static_cast<float>(state.range(0));
  const auto workers = static_cast<int32_t>(state.range(1));
  omp_set_num_threads(workers > 0 ? workers : 1);
  MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kCanvasSide, kCanvasSide);
  MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
  const float radius = pixels / 2.0f;
  const float step = pixels / 10.0f;
  const float length = kTo - kFrom;
  const auto count = static_cast<int64_t>(length / step) + 1;
  std::vector<Vec2> centres;
  for (int64_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * step / length;
    centres.push_back(Vec2{kFrom + (kTo - kFrom) * t, kCanvasSide / 2.0f + 40.0f * t});
  }
  const int64_t perStroke = CoveredPixels(centres, radius);
  for (auto _ : state) {
    mypaint_surface_begin_atomic(surface);
    for (const Vec2& c : centres) {
      mypaint_surface_draw_dab(surface, c.x, c.y, radius, 0.75f, 0.25f, 0.12f, 0.8f, 0.9f, 1.0f, 1.0f, 0.0f, 0.0f,
                               0.0f);
    }
    MyPaintRectangle changed;
    mypaint_surface_end_atomic(surface, &changed);
    benchmark::DoNotOptimize(changed);
  }
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(perStroke) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pixels"] = pixels;
  mypaint_surface_unref(surface);
}

void SizesAndWorkers(benchmark::internal::Benchmark* b) {
  for (int64_t size : {60, 400})
    for (int64_t workers : {0, 8}) b->Args({size, workers});
}

BENCHMARK(BM_KnifeBlade)->Apply(SizesAndWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KnifeBevel)->Apply(SizesAndWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Roller)->Apply(SizesAndWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tube)->Apply(SizesAndWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MyPaintDabs)->Apply(SizesAndWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
