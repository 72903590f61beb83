// The layer record of a fully painted 4000 x 3000 paint layer, as a painting
// file and the layer clipboard hold it, and the layer manager's group pass.
// bytes_per_second is the layer's cell data (8 bytes a cell) handled per
// second; the counter record_bytes is the size of the record.
//
//   BM_WriteLayerRecord       the record into a memory stream
//   BM_ReadLayerRecord        that record back into a fresh layer
//   BM_UpdateLayerGroups/<n>  the group pass over n layers in nested groups
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "bench/painted_cell_map.h"
#include "framework/core/mem_file.h"

namespace {

constexpr int64_t kCellBytes = int64_t{bench_maps::kWidth} * bench_maps::kHeight * 8;

CLayer& PaintedLayer() {
  static CLayer layer;
  static const bool painted = [] {
    layer.SetSize(bench_maps::kWidth, bench_maps::kHeight);
    bench_maps::PaintPattern(layer.cells, false);
    layer.name = u"Painted";
    return true;
  }();
  benchmark::DoNotOptimize(painted);
  return layer;
}

void BM_WriteLayerRecord(benchmark::State& state) {
  CLayer& layer = PaintedLayer();
  int64_t size = 0;
  for (auto _ : state) {
    vCMemFile file;
    if (layer.Write(&file, 0, 0, nullptr, 0, nullptr) != kResultSuccess) {
      state.SkipWithError("write failed");
      break;
    }
    size = file.GetLength();
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(state.iterations() * kCellBytes);
  state.counters["record_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteLayerRecord)->Unit(benchmark::kMillisecond);

void BM_ReadLayerRecord(benchmark::State& state) {
  vCMemFile file;
  if (PaintedLayer().Write(&file, 0, 0, nullptr, 0, nullptr) != kResultSuccess) {
    state.SkipWithError("write failed");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto* layer = new CLayer();
    file.Rewind();
    state.ResumeTiming();
    if (layer->ReadProperties(&file, file.GetLength(), nullptr) != kResultSuccess) {
      state.SkipWithError("read failed");
      layer->destroy(1);
      break;
    }
    state.PauseTiming();
    layer->destroy(1);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kCellBytes);
  state.counters["record_bytes"] = static_cast<double>(file.GetLength());
}
BENCHMARK(BM_ReadLayerRecord)->Unit(benchmark::kMillisecond);

// Runs of ten entries: a paint layer, then a group holding a paint layer and
// a collapsed group of three paint layers, then another paint layer. The
// canvas is unsized and every layer visible, so the pass itself is measured
// rather than paging.
void BM_UpdateLayerGroups(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  static const LayerType kRun[10] = {kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypePaint, kLayerTypeGroupEnd,
                                     kLayerTypePaint, kLayerTypePaint,    kLayerTypePaint, kLayerTypeGroupCollapsed,
                                     kLayerTypeGroupExpanded, kLayerTypePaint};
  CLayerManager manager;
  SetPaintingLoading(1);
  for (int32_t i = 0; i < count; ++i) manager.CreateLayer(i, kRun[i % 10]);
  SetPaintingLoading(0);
  if (manager.GetLayerCount() != count) {
    state.SkipWithError("the list could not be built");
    return;
  }
  for (auto _ : state) {
    manager.UpdateLayerGroups();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateLayerGroups)->Arg(100);

}  // namespace
