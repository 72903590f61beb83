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
// timed); the transform includes making the new map's tiles and dropping the
// old ones. BM_Render/<case> runs the same records through RenderTransformed
// alone, into a target map whose tiles exist already, which shows the walk's
// own cost. BM_MemcpyOfTheCells copies the map's 96 MB of cells between two
// buffers, the floor of a move by whole cells. BM_MemcpyOfTheTiles copies the
// same cells tile by tile into the tiles of another map: a copy of 128 KB
// goes through the caches, so every target line is read before it is
// written, where one of 96 MB streams past them. A move by whole cells does
// better than that, as its new tiles are the source tiles it has just read.
// items_per_second is target cells per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "framework/core/cmd_target.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "bench/painted_cell_map.h"

namespace {

using bench_maps::kHeight;
using bench_maps::kWidth;

// Every cell painted, with colours, relief, gloss and alpha that vary from
// cell to cell so that mixes and averages do real work.
CPaintCellMap& PaintedMap() {
  static CPaintCellMap map(kWidth, kHeight);
  static const bool painted = (bench_maps::PaintPattern(map, false), true);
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

struct Case {
  const char* name;
  TransformRecord record;
  bool fractional;  // the whole-cell setting off
  bool masked;
};

std::vector<Case> Cases() {
  TransformRecord whole = Record();
  whole.offsetX = 37.0f;
  whole.offsetY = -21.0f;
  TransformRecord fraction = Record();
  fraction.offsetX = 12.4f;
  fraction.offsetY = -7.7f;
  TransformRecord quarter = Record();
  quarter.rotation = 0.25f;
  TransformRecord scaled = Record();
  scaled.rotation = 0.03f;
  scaled.scaleX = 0.7f;
  scaled.scaleY = 0.7f;
  TransformRecord perspective = Record();
  perspective.mode = kTransformModePerspective;
  const Vec2 corners[4] = {{300, 150}, {3800, 20}, {3950, 2900}, {120, 2700}};
  std::memcpy(perspective.corners, corners, sizeof corners);
  perspective.sourceRect = RRect{0, 0, kWidth, kHeight};
  return {{"whole_shift", whole, false, false},      {"fractional_shift", fraction, true, false},
          {"masked_shift", fraction, true, true},    {"quarter_turn", quarter, false, false},
          {"scaled_turn", scaled, false, false},     {"perspective", perspective, false, false}};
}

// The map transform as the layer calls it: a new map built and its tiles
// taken over.
void Transform(benchmark::State& state, const Case& c) {
  std::optional<WholeCellOff> off;
  if (c.fractional) off.emplace();
  CImage16* mask = c.masked ? &QuarterMask() : nullptr;
  CPaintCellMap& source = PaintedMap();
  CPaintCellMap map(kWidth, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    map.CopyFrom(&source);
    state.ResumeTiming();
    benchmark::DoNotOptimize(map.Transform(c.record, kWidth, kHeight, mask));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

// The renderer's walk alone, into a target whose tiles exist already.
void Render(benchmark::State& state, const Case& c) {
  std::optional<WholeCellOff> off;
  if (c.fractional) off.emplace();
  CImage16* mask = c.masked ? &QuarterMask() : nullptr;
  CPaintCellMap target(kWidth, kHeight);
  CPaintCellNav from(&PaintedMap());
  CPaintCellNav to(&target);
  to.RenderTransformed(&from, c.record, mask);
  for (auto _ : state) benchmark::DoNotOptimize(to.RenderTransformed(&from, c.record, mask));
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_MemcpyOfTheCells(benchmark::State& state) {
  const size_t bytes = size_t{kWidth} * kHeight * sizeof(CPaintCell);
  std::vector<unsigned char> from(bytes, 0x5A);
  std::vector<unsigned char> to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_MemcpyOfTheCells)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheTiles(benchmark::State& state) {
  CPaintCellMap& source = PaintedMap();
  CPaintCellMap target(kWidth, kHeight);
  target.CopyFrom(&source);
  const int32_t columns = source.GetTileColumns();
  for (auto _ : state) {
    for (int32_t i = 0; i < source.GetTileCount(); ++i) {
      const CPaintCellMap::CPaintCellTile* from = source.GetTile(i, 1);
      const CPaintCellMap::CPaintCellTile* to = target.GetTile(i, 1);
      if (from == nullptr || to == nullptr) continue;
      // The cells inside the map only, as above.
      const int32_t width = std::min(kTileSize, kWidth - (i % columns) * kTileSize);
      const int32_t height = std::min(kTileSize, kHeight - (i / columns) * kTileSize);
      if (width <= 0 || height <= 0) continue;
      if (width == kTileSize) {
        std::memcpy(to->GetCells(), from->GetCells(), size_t{kTileSize} * height * sizeof(CPaintCell));
        continue;
      }
      for (int32_t r = 0; r < height; ++r) {
        std::memcpy(to->GetCells() + r * kTileSize, from->GetCells() + r * kTileSize, width * sizeof(CPaintCell));
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_MemcpyOfTheTiles)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool registered = [] {
  for (const Case& c : Cases()) {
    benchmark::RegisterBenchmark((std::string("BM_Transform/") + c.name).c_str(), Transform, c)
        ->Unit(benchmark::kMillisecond);
  }
  for (const Case& c : Cases()) {
    benchmark::RegisterBenchmark((std::string("BM_Render/") + c.name).c_str(), Render, c)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
