// The layer record of a fully painted 4000 x 3000 paint layer, as a painting
// file and the layer clipboard hold it, and the layer manager's group pass.
// bytes_per_second is the layer's cell data (8 bytes a cell) handled per
// second; the counter record_bytes is the size of the record.
//
//   BM_WriteLayerRecord       the record into a memory stream
//   BM_ReadLayerRecord        that record back into a fresh layer
//   BM_SplitPlanes            the floor of the write: every cell's fields
//                             split once into the five planes' stored values,
//                             in planes written before (warm memory)
//   BM_MergePlanes            the floor of the read: those values merged once
//                             into the cells of a layer whose tiles were
//                             written before (warm memory)
//   BM_FreshPlanes            what the floors leave out, reported apart: the
//                             planes' 120 MB allocated and first written, as
//                             fresh memory costs the write's stream
//   BM_FreshLayer             a fresh layer of the size, its tiles made and
//                             every cell first written, as the read's layer
//                             costs
//   BM_UpdateLayerGroups/<n>  the group pass over n layers in nested groups
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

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

// The five planes' stored values of every cell, row by row: colour (4
// bytes), height (2), flag (2: 0 or 4095), gloss and metal (1 each).
struct Planes {
  std::unique_ptr<uint8_t[]> colour, height, flag, gloss, metal;
  void Allocate() {
    const int64_t cells = int64_t{bench_maps::kWidth} * bench_maps::kHeight;
    colour.reset(new uint8_t[cells * 4]);
    height.reset(new uint8_t[cells * 2]);
    flag.reset(new uint8_t[cells * 2]);
    gloss.reset(new uint8_t[cells]);
    metal.reset(new uint8_t[cells]);
  }
  // Every page written once.
  void Touch() {
    const auto cells = static_cast<size_t>(bench_maps::kWidth) * bench_maps::kHeight;
    std::memset(colour.get(), 0, cells * 4);
    std::memset(height.get(), 0, cells * 2);
    std::memset(flag.get(), 0, cells * 2);
    std::memset(gloss.get(), 0, cells);
    std::memset(metal.get(), 0, cells);
  }
};

// Each tile row of the cells in turn; every tile is present.
template <typename Row>
void EachTileRow(CPaintCellMap& map, Row row) {
  const int32_t columns = map.GetTileColumns();
  for (int32_t y = 0; y < bench_maps::kHeight; ++y) {
    for (int32_t x = 0; x < bench_maps::kWidth; x += kTileSize) {
      CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, columns), 0);
      const int32_t count = std::min(kTileSize, bench_maps::kWidth - x);
      row(tile->GetCells() + (y & kTileMask) * kTileSize, int64_t{y} * bench_maps::kWidth + x, count);
    }
  }
}

void BM_SplitPlanes(benchmark::State& state) {
  CLayer& layer = PaintedLayer();
  Planes planes;
  planes.Allocate();
  planes.Touch();
  for (auto _ : state) {
    EachTileRow(layer.cells, [&](const CPaintCell* cells, int64_t at, int32_t count) {
      uint8_t* colour = planes.colour.get() + at * 4;
      uint8_t* height = planes.height.get() + at * 2;
      uint8_t* flag = planes.flag.get() + at * 2;
      uint8_t* gloss = planes.gloss.get() + at;
      uint8_t* metal = planes.metal.get() + at;
      for (int32_t i = 0; i < count; ++i) {
        const CPaintCell& cell = cells[i];
        std::memcpy(colour + 4 * i, &cell.colour, 4);
        std::memcpy(height + 2 * i, &cell.height, 2);
        const uint16_t set = (cell.gloss & 1u) != 0 ? 4095 : 0;
        std::memcpy(flag + 2 * i, &set, 2);
        gloss[i] = cell.gloss & 0xFE;
        metal[i] = cell.metal;
      }
    });
    benchmark::DoNotOptimize(planes.metal[12345]);
  }
  state.SetBytesProcessed(state.iterations() * kCellBytes);
}
BENCHMARK(BM_SplitPlanes)->Unit(benchmark::kMillisecond);

void BM_MergePlanes(benchmark::State& state) {
  CLayer& painted = PaintedLayer();
  Planes planes;
  planes.Allocate();
  EachTileRow(painted.cells, [&](const CPaintCell* cells, int64_t at, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      std::memcpy(planes.colour.get() + (at + i) * 4, &cells[i].colour, 4);
      std::memcpy(planes.height.get() + (at + i) * 2, &cells[i].height, 2);
      const uint16_t set = (cells[i].gloss & 1u) != 0 ? 4095 : 0;
      std::memcpy(planes.flag.get() + (at + i) * 2, &set, 2);
      planes.gloss[at + i] = cells[i].gloss & 0xFE;
      planes.metal[at + i] = cells[i].metal;
    }
  });
  CLayer layer;
  layer.SetSize(bench_maps::kWidth, bench_maps::kHeight);
  EachTileRow(layer.cells, [](CPaintCell* cells, int64_t, int32_t count) {
    std::memset(static_cast<void*>(cells), 0, sizeof(CPaintCell) * static_cast<size_t>(count));
  });
  for (auto _ : state) {
    EachTileRow(layer.cells, [&](CPaintCell* cells, int64_t at, int32_t count) {
      const uint8_t* colour = planes.colour.get() + at * 4;
      const uint8_t* height = planes.height.get() + at * 2;
      const uint8_t* flag = planes.flag.get() + at * 2;
      for (int32_t i = 0; i < count; ++i) {
        CPaintCell& cell = cells[i];
        std::memcpy(&cell.colour, colour + 4 * i, 4);
        std::memcpy(&cell.height, height + 2 * i, 2);
        uint16_t set = 0;
        std::memcpy(&set, flag + 2 * i, 2);
        cell.gloss = static_cast<uint8_t>((planes.gloss[at + i] & 0xFE) | (set & 1u));
        cell.metal = planes.metal[at + i];
      }
    });
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kCellBytes);
}
BENCHMARK(BM_MergePlanes)->Unit(benchmark::kMillisecond);

void BM_FreshPlanes(benchmark::State& state) {
  for (auto _ : state) {
    Planes planes;
    planes.Allocate();
    planes.Touch();
    benchmark::DoNotOptimize(planes.metal[12345]);
  }
  state.SetBytesProcessed(state.iterations() * kCellBytes);
}
BENCHMARK(BM_FreshPlanes)->Unit(benchmark::kMillisecond);

void BM_FreshLayer(benchmark::State& state) {
  for (auto _ : state) {
    auto* layer = new CLayer();
    layer->SetSize(bench_maps::kWidth, bench_maps::kHeight);
    EachTileRow(layer->cells, [](CPaintCell* cells, int64_t, int32_t count) {
      std::memset(static_cast<void*>(cells), 0, sizeof(CPaintCell) * static_cast<size_t>(count));
    });
    benchmark::ClobberMemory();
    state.PauseTiming();
    layer->destroy(1);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kCellBytes);
}
BENCHMARK(BM_FreshLayer)->Unit(benchmark::kMillisecond);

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
