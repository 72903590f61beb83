// The map transform of a fully painted 4000 x 3000 paint-cell map, one case
// per path the renderer takes, on the calling thread:
//
//   BM_Transform/whole_shift          a move by whole cells (shift path, no mix)
//   BM_Transform/fractional_shift     a move by a fraction of a cell (shift
//                                     path, four cells mixed per cell)
//   BM_Transform/masked_shift         the fractional move under a mask that
//                                     keeps a quarter of the paint in place
//                                     (the in-place reader in use)
//   BM_Transform/quarter_turn         a quarter turn (affine path, whole cells)
//   BM_Transform/scaled_turn          0.7 scale with a small rotation (affine
//                                     path, bilinear samples)
//   BM_Transform/perspective          a perspective distortion of the whole
//                                     map (distortion path)
//
// Every iteration transforms a fresh copy of the painted map (the copy is not
// timed). items_per_second is target cells per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "app/canvas/paint_cell_map.h"
#include "app/canvas/paint_cell_nav.h"
#include "app/canvas/transform_records.h"
#include "framework/core/cmd_target.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// Every cell painted, with colours, relief, gloss and alpha that vary from
// cell to cell so that mixes and averages do real work.
CPaintCellMap& PaintedMap() {
  static CPaintCellMap map(kWidth, kHeight);
  static const bool painted = [] {
    const int32_t columns = map.GetTileColumns();
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, columns), 0);
        if (tile == nullptr) continue;
        const uint32_t alpha = 128u + static_cast<uint32_t>((x + y) & 127);
        const uint32_t colour = (alpha << 24) | (static_cast<uint32_t>(x & 255) << 16) |
                                (static_cast<uint32_t>(y & 255) << 8) | static_cast<uint32_t>((x ^ y) & 255);
        tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] =
            CPaintCell{colour, static_cast<uint16_t>(x * 7 + y), static_cast<uint8_t>(x & 0xFF), 40};
      }
    }
    return true;
  }();
  (void)painted;
  return map;
}

// A mask that keeps a quarter of the paint everywhere.
CImage16& QuarterMask() {
  static CImage16 mask(kWidth, kHeight);
  static const bool filled = [] {
    CImNav16 levels(&mask);
    levels.Fill(0x4000);
    return true;
  }();
  (void)filled;
  return mask;
}

TransformRecord Record() {
  TransformRecord record;
  InitTransformRecord(&record);
  return record;
}

void Run(benchmark::State& state, const TransformRecord& record, CImage16* mask) {
  CPaintCellMap& source = PaintedMap();
  CPaintCellMap map(kWidth, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    map.CopyFrom(&source);
    state.ResumeTiming();
    benchmark::DoNotOptimize(map.Transform(record, kWidth, kHeight, mask));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_WholeShift(benchmark::State& state) {
  TransformRecord record = Record();
  record.offsetX = 37.0f;
  record.offsetY = -21.0f;
  Run(state, record, nullptr);
}

// Without a backbone the whole-cell setting stays on and every move is
// rounded to whole cells; the fractional cases answer it with 0 so the shift
// path mixes four cells per target cell.
class WholeCellOff : public vCCmdTarget {
 public:
  WholeCellOff() { SetGlobalBackbone(this); }
  ~WholeCellOff() override { SetGlobalBackbone(nullptr); }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF00114Eu && set == 0) *PointerFromParam<int32_t>(low, high) = 0;
    return kResultSuccess;
  }
};

void BM_FractionalShift(benchmark::State& state) {
  WholeCellOff backbone;
  TransformRecord record = Record();
  record.offsetX = 12.4f;
  record.offsetY = -7.7f;
  Run(state, record, nullptr);
}

void BM_MaskedShift(benchmark::State& state) {
  WholeCellOff backbone;
  TransformRecord record = Record();
  record.offsetX = 12.4f;
  record.offsetY = -7.7f;
  Run(state, record, &QuarterMask());
}

void BM_QuarterTurn(benchmark::State& state) {
  TransformRecord record = Record();
  record.rotation = 0.25f;
  Run(state, record, nullptr);
}

void BM_ScaledTurn(benchmark::State& state) {
  TransformRecord record = Record();
  record.rotation = 0.03f;
  record.scaleX = 0.7f;
  record.scaleY = 0.7f;
  Run(state, record, nullptr);
}

void BM_Perspective(benchmark::State& state) {
  TransformRecord record = Record();
  record.mode = kTransformModePerspective;
  const Vec2 corners[4] = {{300, 150}, {3800, 20}, {3950, 2900}, {120, 2700}};
  std::memcpy(record.corners, corners, sizeof corners);
  record.sourceRect = RRect{0, 0, kWidth, kHeight};
  Run(state, record, nullptr);
}

BENCHMARK(BM_WholeShift)->Name("BM_Transform/whole_shift")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FractionalShift)->Name("BM_Transform/fractional_shift")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskedShift)->Name("BM_Transform/masked_shift")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterTurn)->Name("BM_Transform/quarter_turn")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledTurn)->Name("BM_Transform/scaled_turn")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Perspective)->Name("BM_Transform/perspective")->Unit(benchmark::kMillisecond);

}  // namespace
