// Live transform previews of a fully painted 4000 x 3000 layer over a painted
// layer below it, shown in a view of the canvas's size at zoom 1. The cache
// of the lower layer is built before timing starts, so each iteration is one
// preview frame: the cache copied and the transformed layer sampled through
// the record. Mpx/s counts view pixels per second.
//
//   BM_DynamicRender/scaled_rotation/<all workers>   0.8 scale with a 0.05 turn
//   BM_DynamicRender/perspective/<all workers>       a four-corner perspective
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/canvas/canvas.h"
#include "app/canvas/dynamic_renderer.h"
#include "app/layers/paint_layer.h"
#include "framework/core/job_group.h"
#include "framework/imaging/image.h"
#include "framework/imaging/region.h"
#include "platform/system_info.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

void PaintLayer(CLayer* layer, uint32_t seed) {
  CPaintCellMap& map = layer->cells;
  const int32_t columns = map.GetTileColumns();
  for (int32_t ty = 0; ty < map.GetTileRows(); ++ty) {
    for (int32_t tx = 0; tx < columns; ++tx) {
      CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(ty * columns + tx, 0);
      if (tile == nullptr) continue;
      CPaintCell* cells = tile->GetCells();
      for (int32_t i = 0; i < kTileArea; ++i) {
        const uint32_t v = (static_cast<uint32_t>(i) + seed * 977u + static_cast<uint32_t>(tx * 31 + ty)) * 2654435761u;
        const uint32_t alpha = 96u + ((v >> 8) & 0x9Fu);
        cells[i] = CPaintCell{(alpha << 24) | (v & 0x00FFFFFFu), 0, 0, 0};
      }
    }
  }
}

struct PaintedCanvas {
  CCanvas canvas;
  CImage target;
};

PaintedCanvas& Canvas() {
  static std::unique_ptr<PaintedCanvas> held = [] {
    auto made = std::make_unique<PaintedCanvas>();
    CProjectInfo project;
    project.width = kWidth;
    project.height = kHeight;
    made->canvas.SetUp(project);
    CLayerManager& manager = made->canvas.layerManager;
    manager.CreateLayer(1, kLayerTypePaint);
    manager.UpdateLayerGroups();
    for (int32_t i = 0; i < 2; ++i) PaintLayer(AsPaintLayer(manager.GetLayer(i)), static_cast<uint32_t>(i));
    return made;
  }();
  return *held;
}

void BM_DynamicRender(benchmark::State& state, int32_t mode) {
  PaintedCanvas& painted = Canvas();
  const bool all = state.range(0) != 0;
  MultithreadingEnabled = 1;
  WorkerCount = all ? std::max(1, plat::ProcessorCount()) : 1;

  CDynamicRenderer renderer;
  renderer.record.mode = mode;
  renderer.record.rotation = 0.05f;
  renderer.record.scaleX = 0.8f;
  renderer.record.scaleY = 0.8f;
  renderer.record.sourceRect = RRect{0, 0, kWidth, kHeight};
  const Vec2 corners[4] = {{300, 200}, {3800, 50}, {3500, 2900}, {500, 2600}};
  for (int i = 0; i < 4; ++i) renderer.record.corners[i] = corners[i];
  CRegion region;
  region.AddRect(Rect{0, 0, kWidth, kHeight});
  if (renderer.Render(&painted.target, &painted.canvas, region, 1, 0, 0, 1000) != kResultSuccess) {
    state.SkipWithError("render failed");
    return;
  }
  for (auto _ : state) {
    renderer.Render(&painted.target, &painted.canvas, region, 1, 0, 0, 1000);
    benchmark::ClobberMemory();
  }
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6,
                                               benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_DynamicRender, scaled_rotation, kTransformModeAffine)
    ->ArgName("all_workers")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_DynamicRender, perspective, kTransformModePerspective)
    ->ArgName("all_workers")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
