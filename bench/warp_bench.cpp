// The warp tool on a 4000 x 3000 painting whose every cell holds paint.
//
// BM_WarpDab: one dab after another along a zig-zag of rows across the painting (each dab
// 20 cells on from the last, so the offsets keep growing), dabs of 8 to 400
// cells across, inline and on every processor; items are dabs, and
// the rates are per second of wall-clock time, as a painter waits for them.
// BM_WarpCommit: the end of a warp edit with OK after 40 dabs of 400 cells
// spread over the painting: the displacement map written into the record,
// the two paint exchanges around the (empty) undo record. The edit itself is
// made outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/warp/warp_tool.h"
#include "framework/core/job_group.h"
#include "platform/system_info.h"
#include "platform/work_pool.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

int32_t Processors() { return std::max(1, plat::ProcessorCount()); }

void UseWorkers(int32_t workers) {
  MultithreadingEnabled = workers > 1 ? 1 : 0;
  WorkerCount = std::max(workers, 1);
  plat::SetWorkPoolThreadCount(std::max(workers, 1));
}

class CanvasBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessageWarpAskCanvas && set == 0) *PointerFromParam<CCanvas*>(low, high) = canvas;
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;
};

// The painting, shared by the runs: a pattern that changes every cell.
dab_test::Surface& Painting() {
  static dab_test::Surface* surface = [] {
    auto* s = new dab_test::Surface(kWidth, kHeight);
    CPaintCellNav nav(s->Map());
    for (int32_t y = 0; y < kHeight; ++y) {
      nav.BeginRow(y);
      for (int32_t x = 0; x < kWidth; ++x) {
        CPaintCell* cell = nav.NextWritable(true);
        cell->colour = 0xFF000000u | static_cast<uint32_t>((x * 7) & 255) << 16 |
                       static_cast<uint32_t>((y * 5) & 255) << 8 | static_cast<uint32_t>((x ^ y) & 255);
      }
    }
    return s;
  }();
  return *surface;
}

// The size setting that gives a dab of that diameter.
float SizeFor(float diameter) { return (diameter - 1.0f) / 149.0f; }

// One dab at the position, coming from the previous one.
void Dab(CWarpTool& tool, dab_test::Surface& surface, float x, float y, float px, float py) {
  tool.previousState.point = dab_test::At(px, py);
  tool.currentState.point = dab_test::At(x, y);
  Rect rect;
  tool.StrokeContinue(&surface.target, &rect);
}

// The n-th position of the zig-zag.
void Along(int64_t n, float* x, float* y) {
  const int64_t perLeg = (kWidth - 600) / 20;
  const int64_t leg = n / perLeg;
  const auto step = static_cast<float>(n % perLeg) * 20.0f;
  *x = (leg % 2 == 0) ? 300.0f + step : static_cast<float>(kWidth - 300) - step;
  *y = 300.0f + static_cast<float>((leg * 97) % (kHeight - 600));
}

void BM_WarpDab(benchmark::State& state) {
  const auto diameter = static_cast<float>(state.range(0));
  UseWorkers(state.range(1) != 0 ? Processors() : 1);
  dab_test::Surface& surface = Painting();
  CanvasBackbone backbone;
  backbone.canvas = &surface.canvas;
  SetGlobalBackbone(&backbone);
  CWarpTool tool;
  tool.SetSize(SizeFor(diameter));
  tool.SetProperty(kPropertyWarpSwirl, 0.3f);
  if (tool.Activate() != kResultSuccess) {
    state.SkipWithError("no pre-warp copy");
    return;
  }
  Rect begun;
  tool.StrokeBegin(&surface.target, &begun);
  int64_t n = 0;
  float px = 0.0f, py = 0.0f;
  Along(0, &px, &py);
  for (auto _ : state) {
    float x = 0.0f, y = 0.0f;
    Along(++n, &x, &y);
    Dab(tool, surface, x, y, px, py);
    px = x;
    py = y;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["workers"] = static_cast<double>(WorkerCount);
  tool.Commit(0);
  SetGlobalBackbone(nullptr);
}
BENCHMARK(BM_WarpDab)
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({88, 0})
    ->Args({88, 1})
    ->Args({120, 0})
    ->Args({120, 1})
    ->Args({400, 0})
    ->Args({400, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_WarpCommit(benchmark::State& state) {
  UseWorkers(Processors());
  dab_test::Surface& surface = Painting();
  CanvasBackbone backbone;
  backbone.canvas = &surface.canvas;
  SetGlobalBackbone(&backbone);
  CWarpTool tool;
  tool.SetSize(SizeFor(400.0f));
  for (auto _ : state) {
    state.PauseTiming();
    if (tool.Activate() != kResultSuccess) {
      state.SkipWithError("no pre-warp copy");
      break;
    }
    Rect begun;
    tool.StrokeBegin(&surface.target, &begun);
    for (int32_t k = 0; k < 40; ++k) {
      const float x = 300.0f + static_cast<float>((k * 613) % (kWidth - 600));
      const float y = 300.0f + static_cast<float>((k * 419) % (kHeight - 600));
      Dab(tool, surface, x, y, x - 30.0f, y - 10.0f);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(tool.Commit(1));
  }
  SetGlobalBackbone(nullptr);
}
BENCHMARK(BM_WarpCommit)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
