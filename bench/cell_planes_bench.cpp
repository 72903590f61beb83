// Plane encoding of a painted 4000 x 3000 paint-cell map, as a painting file
// stores a layer: one plane per cell field. bytes_per_second in the report is
// the plane's raw cell data (cells x value size) handled per second, so the
// run-length and raw forms compare directly; the counter plane_bytes is the
// size of the encoded plane.
//
//   BM_EstimatePlane/<kind>            the size estimate alone
//   BM_WritePlane/<kind>/<raw>         encoding into a memory stream, in the
//                                      form the estimate chose (raw 0) or raw
//   BM_ReadPlane/<kind>/<raw>          decoding that plane back into a map
//
// Kinds: 0 colour, 1 height, 2 flag, 3 gloss, 4 metal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "app/cells/paint_cell_map.h"
#include "framework/core/mem_file.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// Strokes of one colour along each row with slowly changing relief, a
// noisy (incompressible) patch, and an untouched right-hand part.
CPaintCellMap& PaintedMap() {
  static CPaintCellMap map(kWidth, kHeight);
  static const bool painted = [] {
    std::mt19937 random(3);
    for (int32_t y = 0; y < kHeight; ++y) {
      CPaintCell cell{0xFF336699u, 1000, 0x96, 0};
      int32_t left = 0;
      for (int32_t x = 0; x < 3200; ++x) {
        if (left-- <= 0) {
          left = static_cast<int32_t>(random() % 60);
          cell.colour = 0xFF000000u | (random() & 0x00FFFFFFu);
          cell.height = static_cast<uint16_t>(cell.height + random() % 64);
          cell.gloss = static_cast<uint8_t>((random() % 3 == 0 ? 0x97 : 0x96));
          cell.metal = static_cast<uint8_t>(random() % 8 == 0 ? 120 : 0);
        }
        CPaintCell here = cell;
        if (x >= 1000 && x < 1400 && y >= 1000 && y < 1400) {
          here = CPaintCell{static_cast<uint32_t>(random()), static_cast<uint16_t>(random()),
                            static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
        }
        CPaintCellMap::CPaintCellTile* tile = map.GetTile(TileIndexOf(x, y, map.GetTileColumns()), 0);
        if (tile != nullptr) tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = here;
      }
    }
    return true;
  }();
  benchmark::DoNotOptimize(painted);
  return map;
}

int64_t ValueSize(int32_t kind) { return kind == 0 ? 4 : kind <= 2 ? 2 : 1; }

// The raw flag for WritePlane: forced, or the estimate's choice.
int32_t RawFlag(CPaintCellMap& map, int32_t kind, bool forceRaw) {
  int32_t runLength = 0;
  map.EstimatePlaneSize(nullptr, kind, &runLength);
  return forceRaw || runLength == 0 ? 1 : 0;
}

void Report(benchmark::State& state, int32_t kind, int64_t planeBytes) {
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * ValueSize(kind));
  state.counters["plane_bytes"] = static_cast<double>(planeBytes);
}

void BM_EstimatePlane(benchmark::State& state) {
  CPaintCellMap& map = PaintedMap();
  const int32_t kind = static_cast<int32_t>(state.range(0));
  uint64_t size = 0;
  for (auto _ : state) {
    int32_t runLength = 0;
    size = map.EstimatePlaneSize(nullptr, kind, &runLength);
    benchmark::DoNotOptimize(size);
  }
  Report(state, kind, static_cast<int64_t>(size));
}

void BM_WritePlane(benchmark::State& state) {
  CPaintCellMap& map = PaintedMap();
  const int32_t kind = static_cast<int32_t>(state.range(0));
  const int32_t raw = RawFlag(map, kind, state.range(1) != 0);
  // One write first, so the stream's block has its full size and the loop
  // measures the encoding rather than the block's growth.
  vCMemFile out;
  map.WritePlane(&out, nullptr, kind, raw);
  for (auto _ : state) {
    out.Rewind();
    if (map.WritePlane(&out, nullptr, kind, raw) != kResultSuccess) state.SkipWithError("write failed");
  }
  Report(state, kind, out.GetPosition());
}

void BM_ReadPlane(benchmark::State& state) {
  CPaintCellMap& map = PaintedMap();
  const int32_t kind = static_cast<int32_t>(state.range(0));
  vCMemFile plane;
  if (map.WritePlane(&plane, nullptr, kind, RawFlag(map, kind, state.range(1) != 0)) != kResultSuccess) {
    state.SkipWithError("write failed");
    return;
  }
  // The tiles are made by a first read, as when the later planes of a layer
  // arrive; the loop measures the decoding.
  CPaintCellMap into(kWidth, kHeight);
  plane.Rewind();
  into.ReadPlane(&plane, kind);
  for (auto _ : state) {
    plane.Rewind();
    if (into.ReadPlane(&plane, kind) != kResultSuccess) state.SkipWithError("read failed");
  }
  Report(state, kind, plane.GetLength());
}

BENCHMARK(BM_EstimatePlane)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlane)
    ->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({4, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlane)
    ->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({4, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
