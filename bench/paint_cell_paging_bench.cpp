// Pages a fully painted 4000 x 3000 paint-cell map (768 tiles, 96 MiB of
// cells) out to its temporary file and back. bytes_per_second in the report
// is cell bytes moved per second.
//
//   BM_PageOut   write the page file and free the tiles
//   BM_PageIn    read the page file into new tiles and delete it
// Each benchmark does the other half outside the timing. Page files go to
// the system's temporary folder (TMPDIR), as there is no backbone.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/cells/paint_cell_map.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// Every tile present and every cell painted, with values that differ per
// cell so nothing downstream can shortcut a uniform block.
bool PaintAll(CPaintCellMap& map) {
  for (int32_t i = 0; i < map.GetTileCount(); ++i) {
    CPaintCellMap::CPaintCellTile* tile = map.GetTile(i, 0);
    if (tile == nullptr) return false;
    CPaintCell* cells = tile->GetCells();
    for (int32_t j = 0; j < kTileArea; ++j) {
      const uint32_t v = static_cast<uint32_t>(i * kTileArea + j);
      cells[j] = CPaintCell{0xFF000000u | (v * 2654435761u >> 8), static_cast<uint16_t>(v), 0x96, 40};
    }
  }
  return true;
}

int64_t TileBytes(CPaintCellMap& map) { return int64_t{map.GetTileCount()} * kTileArea * 8; }

void BM_PageOut(benchmark::State& state) {
  CPaintCellMap map(kWidth, kHeight);
  if (!PaintAll(map)) {
    state.SkipWithError("out of memory");
    return;
  }
  for (auto _ : state) {
    if (map.PageOut() != kResultSuccess) {
      state.SkipWithError("page-out failed");
      break;
    }
    state.PauseTiming();
    const ResultCode in = map.PageIn();
    state.ResumeTiming();
    if (in != kResultSuccess) {
      state.SkipWithError("page-in failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * TileBytes(map));
}

void BM_PageIn(benchmark::State& state) {
  CPaintCellMap map(kWidth, kHeight);
  if (!PaintAll(map)) {
    state.SkipWithError("out of memory");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const ResultCode out = map.PageOut();
    state.ResumeTiming();
    if (out != kResultSuccess) {
      state.SkipWithError("page-out failed");
      break;
    }
    if (map.PageIn() != kResultSuccess) {
      state.SkipWithError("page-in failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * TileBytes(map));
}

BENCHMARK(BM_PageOut)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageIn)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
