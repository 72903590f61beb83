// Fills a 4000 x 3000 paint-cell map the way a stroke's workers do: rows
// split into bands, each band writing its cells tile segment by tile segment
// and creating the tiles it crosses on first write. items_per_second in the
// report is cells per second.
//
//   BM_FillNewMap/<bands>/<pool threads>      the map starts empty each time,
//                                             so tile creation is included
//   BM_RefillMap/<bands>/<pool threads>       every tile exists already
// One band runs inline on the calling thread.
//
// Copies and resampling of the same map, on the calling thread only: none of
// them has a banded form (each walks its whole rectangle itself).
//
//   BM_CopyFrom                        the whole map into another map
//   BM_CopyFromNav                     navigator to navigator, every target
//                                      tile existing already
//   BM_StretchFromNavDown/<w>/<linear> the map onto w x (w * 3 / 4) cells:
//                                      2000 averages blocks, 3000 mixes
//   BM_StretchFromNavUp/<linear>       its top-left 2000 x 1500 cells onto
//                                      a 4000 x 3000 map
//   BM_SampleCellAt                    one sample at a fractional position
//                                      per cell of the map
// items_per_second is cells per second: the cells written (for the stretches
// the destination's) or the samples taken.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "framework/core/job_group.h"
#include "platform/work_pool.h"
#include "bench/painted_cell_map.h"

namespace {

using bench_maps::kHeight;
using bench_maps::kWidth;

struct Band {
  CPaintCellMap* map;
  int32_t top;
  int32_t bottom;
  CPaintCell cell;
};

ResultCode FillBand(void* first, void*) {
  const Band& band = *static_cast<Band*>(first);
  CPaintCellMap& map = *band.map;
  const int32_t columns = map.GetTileColumns();
  for (int32_t y = band.top; y < band.bottom; ++y) {
    const int32_t rowOffset = (y & kTileMask) * kTileSize;
    for (int32_t x = 0; x < kWidth; x = (x | kTileMask) + 1) {
      CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, columns), 0);
      if (tile == nullptr) continue;
      const int32_t end = std::min(kWidth, (x | kTileMask) + 1);
      std::fill_n(tile->GetCells() + rowOffset + (x & kTileMask), end - x, band.cell);
    }
  }
  return kResultSuccess;
}

void Fill(CPaintCellMap& map, std::vector<Band>& bands) {
  if (bands.size() == 1) {
    FillBand(&bands[0], nullptr);
    return;
  }
  WorkJob job(0xFFFFFFFFu);
  for (Band& band : bands) job.Queue(FillBand, &band, nullptr);
  job.Wait();
  job.Close();
  benchmark::DoNotOptimize(map.GetTile(0, 1));
}

std::vector<Band> MakeBands(CPaintCellMap* map, int32_t count) {
  std::vector<Band> bands;
  const int32_t rows = (kHeight + count - 1) / count;
  for (int32_t top = 0; top < kHeight; top += rows) {
    bands.push_back({map, top, std::min(kHeight, top + rows), CPaintCell{0xFF336699u, 1200, 0x97, 40}});
  }
  return bands;
}

void Setup(benchmark::State& state) {
  plat::SetWorkPoolThreadCount(static_cast<int32_t>(state.range(1)));
  MultithreadingEnabled = 1;
}

void BM_FillNewMap(benchmark::State& state) {
  Setup(state);
  CPaintCellMap map(kWidth, kHeight);
  std::vector<Band> bands = MakeBands(&map, static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    map.Clear();
    state.ResumeTiming();
    Fill(map, bands);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
  plat::SetWorkPoolThreadCount(0);
}

void BM_RefillMap(benchmark::State& state) {
  Setup(state);
  CPaintCellMap map(kWidth, kHeight);
  std::vector<Band> bands = MakeBands(&map, static_cast<int32_t>(state.range(0)));
  Fill(map, bands);
  for (auto _ : state) Fill(map, bands);
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
  plat::SetWorkPoolThreadCount(0);
}

// {bands, pool threads}: one band inline, then min(2 x workers + 1, 16) bands.
BENCHMARK(BM_FillNewMap)
    ->Args({1, 0})->Args({5, 2})->Args({9, 4})->Args({16, 8})
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillMap)
    ->Args({1, 0})->Args({5, 2})->Args({9, 4})->Args({16, 8})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- copies and resampling ----


// Painted once, shared by the benchmarks that only read it.
CPaintCellMap& PaintedMap() {
  static CPaintCellMap map(kWidth, kHeight);
  static const bool painted = (bench_maps::PaintPattern(map, true), true);
  (void)painted;
  return map;
}

void BM_CopyFrom(benchmark::State& state) {
  CPaintCellMap& source = PaintedMap();
  CPaintCellMap target(kWidth, kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(target.CopyFrom(&source));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_CopyFromNav(benchmark::State& state) {
  CPaintCellMap& source = PaintedMap();
  CPaintCellMap target(kWidth, kHeight);
  CPaintCellNav from(&source);
  CPaintCellNav to(&target);
  to.CopyFromNav(&from);
  for (auto _ : state) {
    benchmark::DoNotOptimize(to.CopyFromNav(&from));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_StretchFromNavDown(benchmark::State& state) {
  CPaintCellMap& source = PaintedMap();
  const int32_t width = static_cast<int32_t>(state.range(0));
  const int32_t height = width * 3 / 4;
  const int32_t linear = static_cast<int32_t>(state.range(1));
  CPaintCellMap target(width, height);
  CPaintCellNav from(&source);
  CPaintCellNav to(&target);
  for (auto _ : state) {
    benchmark::DoNotOptimize(to.StretchFromNav(&from, linear));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{width} * height);
}

void BM_StretchFromNavUp(benchmark::State& state) {
  CPaintCellMap& source = PaintedMap();
  const int32_t linear = static_cast<int32_t>(state.range(0));
  const Rect quarter{0, 0, kWidth / 2, kHeight / 2};
  CPaintCellMap target(kWidth, kHeight);
  CPaintCellNav from(&source, &quarter);
  CPaintCellNav to(&target);
  for (auto _ : state) {
    benchmark::DoNotOptimize(to.StretchFromNav(&from, linear));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_SampleCellAt(benchmark::State& state) {
  CPaintCellNav nav(&PaintedMap());
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      const float fy = static_cast<float>(y) + 0.61f;
      for (int32_t x = 0; x < kWidth; ++x) sum += nav.SampleCellAt(static_cast<float>(x) + 0.37f, fy).colour;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

BENCHMARK(BM_CopyFrom)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFromNav)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchFromNavDown)
    ->Args({2000, 1})->Args({3000, 0})->Args({3000, 1})
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchFromNavUp)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleCellAt)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
