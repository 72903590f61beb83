// Layer effects and flattening over painted layers.
// items_per_second counts layer cells: for ComputeEffect the cells of the
// layer an effect covers, for FlattenRange the cells of every layer merged
// (layer-megapixels).
//
//   BM_ComputeEffect/<kind>/<size>   one entry over the whole layer (2000 x 1500,
//                                    a disc of paint), sizes 5, 50 and 500
//   BM_WriteBackEffect/<kind>/<size> a pasted 256 x 192 layer (a 60 x 40 patch of
//                                    paint) recomputing one entry over the
//                                    effects' whole extent, as a transform
//                                    writing the layer back does
//   BM_FlattenRange/<layers>         that many painted 1000 x 1000 layers into one
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/layers/layer_effect_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/image.h"

namespace {

class BenchCanvas final : public CLayerManagerCanvas {
 public:
  BenchCanvas(int32_t w, int32_t h) : width_(w), height_(h) {}
  ~BenchCanvas() {
    if (scratch_ != nullptr) scratch_->destroy(1);
  }
  int32_t GetCanvasWidth() override { return width_; }
  int32_t GetCanvasHeight() override { return height_; }
  int32_t GetCanvasFlag() override { return 0; }
  void SetCanvasFlag(int32_t) override {}
  CImage16* GetActiveSelectionMask() override { return nullptr; }
  CLayerManager* GetLayerManager() override { return nullptr; }
  CImage* EnsureEffectScratchImage(int32_t w, int32_t h) override {
    return GrowEffectScratchImage(&scratch_, w, h, width_, height_) == kResultSuccess ? scratch_ : nullptr;
  }

 private:
  int32_t width_;
  int32_t height_;
  CImage* scratch_ = nullptr;
};

// A disc of half-transparent to opaque paint, centred.
void PaintDisc(CLayer& layer, uint32_t colour) {
  CPaintCellMap& map = layer.cells;
  const int32_t w = layer.GetWidth();
  const int32_t h = layer.GetHeight();
  const int64_t r = (w < h ? w : h) * 2 / 5;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int64_t dx = x - w / 2;
      const int64_t dy = y - h / 2;
      if (dx * dx + dy * dy > r * r) continue;
      CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
      if (tile == nullptr) continue;
      const uint32_t alpha = 160u + static_cast<uint32_t>((x ^ y) & 63);
      tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] =
          CPaintCell{(alpha << 24) | (colour & 0xFFFFFF), static_cast<uint16_t>(x + y), 40, 0};
    }
  }
}

// Sizes the layer on the canvas, paints it, and switches on the entry of the
// benchmark's first argument at the size of its second, which computes it
// once; false, with the error told to the state, when any of that fails.
template <class Painter>
bool PrepareEffect(benchmark::State& state, BenchCanvas& canvas, CLayer& layer, Point size, Painter paint) {
  if (layer.SetSize(size.x, size.y) != kResultSuccess) {
    state.SkipWithError("layer not sized");
    return false;
  }
  layer.SetCanvas(&canvas);
  paint(layer);
  const auto kind = static_cast<int32_t>(state.range(0));
  layer.effects.SetSize(kind, static_cast<int32_t>(state.range(1)));
  if (layer.effects.SetEnabled(kind, 1) != kResultSuccess) {
    state.SkipWithError("effect not computed");
    return false;
  }
  return true;
}

void BM_ComputeEffect(benchmark::State& state) {
  constexpr int32_t kW = 2000;
  constexpr int32_t kH = 1500;
  BenchCanvas canvas(kW, kH);
  CLayer layer;
  if (!PrepareEffect(state, canvas, layer, Point{kW, kH}, [](CLayer& l) { PaintDisc(l, 0x3366CC); })) return;
  const auto kind = static_cast<int32_t>(state.range(0));
  CLayerEffectManager& effects = layer.effects;
  // The loop recomputes.
  for (auto _ : state) {
    Rect whole = kEffectWholeLayer;
    if (effects.ComputeEffect(kind, &whole, 0) != kResultSuccess) {
      state.SkipWithError("effect not computed");
      break;
    }
    benchmark::DoNotOptimize(whole);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_ComputeEffect)
    ->ArgsProduct({{kEffectDropShadow, kEffectInnerGlow, kEffectBevel}, {5, 50, 500}})
    ->Unit(benchmark::kMillisecond);

void BM_WriteBackEffect(benchmark::State& state) {
  constexpr int32_t kW = 256;
  constexpr int32_t kH = 192;
  BenchCanvas canvas(kW, kH);
  CLayer layer;
  auto patch = [](CLayer& l) {
    CPaintCellMap& map = l.cells;
    for (int32_t y = 70; y < 110; ++y) {
      for (int32_t x = 90; x < 150; ++x) {
        CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
        if (tile != nullptr) {
          tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = CPaintCell{0xFF3366CCu, 40, 40, 0};
        }
      }
    }
  };
  if (!PrepareEffect(state, canvas, layer, Point{kW, kH}, patch)) return;
  CLayerEffectManager& effects = layer.effects;
  const Rect extent = effects.GetEffectBounds();
  for (auto _ : state) {
    Rect area = extent;
    if (effects.UpdateEffects(&area, 0) != kResultSuccess) {
      state.SkipWithError("effect not computed");
      break;
    }
    benchmark::DoNotOptimize(area);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_WriteBackEffect)
    ->ArgsProduct({{kEffectDropShadow, kEffectInnerGlow, kEffectBevel}, {50, 500}})
    ->Unit(benchmark::kMillisecond);

void BM_FlattenRange(benchmark::State& state) {
  constexpr int32_t kSide = 1000;
  const auto count = static_cast<int32_t>(state.range(0));
  BenchCanvas canvas(kSide, kSide);
  vCArray<CLayerBase*> layers;
  for (int32_t i = 0; i < count; ++i) {
    auto* layer = new CLayer();
    layer->SetSize(kSide, kSide);
    layer->SetCanvas(&canvas);
    layer->opacity = 0.8f;
    layer->blendMode = i % 3;
    PaintDisc(*layer, 0x204080u * static_cast<uint32_t>(i + 1));
    layers.Add(layer);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto* target = new CLayer();
    target->SetSize(kSide, kSide);
    target->SetCanvas(&canvas);
    state.ResumeTiming();
    if (target->FlattenRange(layers, 0, count - 1, nullptr) != kResultSuccess) {
      state.SkipWithError("flatten failed");
    }
    state.PauseTiming();
    target->destroy(1);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{count} * kSide * kSide);
  for (int32_t i = 0; i < layers.count; ++i) layers.data[i]->destroy(1);
}
BENCHMARK(BM_FlattenRange)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
