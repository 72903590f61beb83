// The stroke-end commit of transit coverage into a painted 4000 x 3000 map:
// a broad stroke leaves 48 transit tiles (6 x 8 of them) of varying coverage,
// committed with one colour. items_per_second is committed cells per second;
// the transit tiles are written again outside the timing each round.
//
//   BM_CommitCoverage/<curve>   16-bit coverage, the curve off (0) or on (1)
//   BM_CommitColour             32-bit transit colours
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/cells/paint_cell_map.h"
#include "bench/painted_cell_map.h"

namespace {

constexpr int32_t kStrokeColumns = 8;
constexpr int32_t kStrokeRows = 6;

void LayStroke(CPaintCellMap& map, bool colour) {
  map.SetTransitFormat(colour ? 1 : 0);
  const int32_t columns = map.GetTileColumns();
  for (int32_t row = 0; row < kStrokeRows; ++row) {
    for (int32_t column = 0; column < kStrokeColumns; ++column) {
      CTransitTile* tile = map.GetTransitTileLocked(row * columns + column + 4, 0);
      if (tile == nullptr) continue;
      for (int32_t i = 0; i < kTileSize * kTileSize; ++i) {
        if (colour) {
          reinterpret_cast<uint32_t*>(tile->GetPixels())[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        } else {
          reinterpret_cast<uint16_t*>(tile->GetPixels())[i] = static_cast<uint16_t>(i * 40503u);
        }
      }
    }
  }
}

void Commit(benchmark::State& state, bool colour, bool curve) {
  CPaintCellMap map(bench_maps::kWidth, bench_maps::kHeight);
  bench_maps::PaintPattern(map, false);
  map.SetTransitCurveOn(curve ? 1 : 0);
  TransitCurve shape;
  shape.threshold = 0.1f;
  shape.riseFraction = 0.3f;
  shape.plateauFraction = 0.3f;
  shape.fallFraction = 0.3f;
  shape.floorLevel = 0.5f;
  map.SetTransitCurve(shape);
  for (auto _ : state) {
    state.PauseTiming();
    LayStroke(map, colour);
    state.ResumeTiming();
    benchmark::DoNotOptimize(map.CommitTransitTiles(0xFF3366CCu, 180, 60, 0));
  }
  state.SetItemsProcessed(state.iterations() * kStrokeColumns * kStrokeRows * kTileSize * kTileSize);
}

void BM_CommitCoverage(benchmark::State& state) { Commit(state, false, state.range(0) != 0); }
void BM_CommitColour(benchmark::State& state) { Commit(state, true, false); }

BENCHMARK(BM_CommitCoverage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitColour)->Unit(benchmark::kMillisecond);

}  // namespace
