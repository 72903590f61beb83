// The sticker spray's placements beside libmypaint's dabs.
//
// BM_StickerSpray sprays one sticker after another along a line through a
// 1024 x 1024 canvas, each 60 or 400 pixels across (a disc of 96 x 96
// pixels drawn at that size, turned at random, with the default drop
// shadow), every step a placement (density 1). On a sticker layer (mode 0)
// each placement is a live sticker: rendered, kept, drawn into the layer's
// cells with its undo element; the layer is emptied every 64 stickers,
// outside the timing. In a paint layer (mode 1) each placement is rendered
// and laid into the cells in row bands. Inline and on 8 workers.
// stickers_per_second counts the placements.
//
// BM_MyPaintStickerDabs draws round dabs of the same diameter with
// libmypaint on its fixed tiled surface of the same size, one atomic batch
// per 256 dabs, its OpenMP threads set to the worker count. The two
// families' stickers_per_second with the same arguments give the ratio.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <cmath>
#include <cstdint>

#include "app/layers/sticker_layer.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/painting/sticker/sticker_gun.h"
#include "bench/bench_workers.h"
#include "bench/mypaint_yardstick.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kCanvasSide = 1024;
constexpr int32_t kStickerSide = 96;
constexpr int32_t kEmptyEvery = 64;

float XAt(int64_t step) {
  const int64_t span = kCanvasSide - 480;
  const int64_t k = (step * 7) % (2 * span);
  return 240.0f + static_cast<float>(k < span ? k : 2 * span - k);
}

// A soft-edged orange disc.
CImage* DiscPicture() {
  auto* image = new CImage(kStickerSide, kStickerSide);
  CImNav nav(image);
  const float r = kStickerSide / 2.0f;
  for (int32_t y = 0; y < kStickerSide; ++y) {
    for (int32_t x = 0; x < kStickerSide; ++x) {
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      const float a = std::fmin(std::fmax(r - d, 0.0f), 1.0f);
      nav.GetRow(y)[x] = (static_cast<uint32_t>(a * 255.0f) << 24) | 0x00F08020u;
    }
  }
  return image;
}

struct Sprayed {
  dab_test::Surface surface{kCanvasSide, kCanvasSide};
  CStickerLayer* layer = nullptr;
  CPaintCellNav* cells = nullptr;
  CanvasOpRecord stickerTarget;

  Sprayed() {
    surface.Fill(Rect{0, 0, kCanvasSide, kCanvasSide}, 0xFF4060A0u);
    surface.canvas.layerManager.AddLayer(1, 0, kLayerTypeSticker, 1, 0);
    layer = dynamic_cast<CStickerLayer*>(surface.canvas.GetCurrentLayer());
    cells = new CPaintCellNav(layer->GetCells());
    stickerTarget.layer = layer;
    stickerTarget.cells = cells;
  }
};

Sprayed& Shared() {
  static auto* sprayed = new Sprayed();
  return *sprayed;
}

// {diameter in pixels, mode (0 sticker layer, 1 paint layer), workers (0 inline)}
void BM_StickerSpray(benchmark::State& state) {
  const auto diameter = static_cast<float>(state.range(0));
  const auto mode = static_cast<int32_t>(state.range(1));
  const auto workers = static_cast<int32_t>(state.range(2));
  Sprayed& sprayed = Shared();
  CanvasOpRecord* target = mode == 0 ? &sprayed.stickerTarget : &sprayed.surface.target;
  CStickerGun tool;
  tool.ApplyPreset(2);
  tool.SetWeight(kSprayScale, kSprayConstant, 1.0f);
  tool.SetWeight(kSprayRotation, kSprayRandom, 1.0f);
  tool.SetWeight(kSprayOpacity, kSprayConstant, 1.0f);
  tool.SetDensity(1.0f);
  tool.paintLayerMode = mode;
  tool.MakeOneOffSheet(DiscPicture(), vCString(u"Disc"));
  tool.size = (diameter - 4.0f) / (0.5f * kStickerSide);
  tool.canvas = &sprayed.surface.canvas;
  tool.previousMidpoint = Vec2{-2000000000.0f, 0.0f};
  tool.segmentCount = 0;
  bench_workers::UseWorkers(workers);
  int64_t step = 0;
  Rect changed;
  for (auto _ : state) {
    tool.previousState.point = tool.currentState.point;
    tool.currentState.point = StrokePoint(dab_test::At(XAt(step), kCanvasSide / 2.0f, 1.0f));
    tool.currentState.direction = Vec2{1.0f, 0.0f};
    benchmark::DoNotOptimize(tool.StrokeContinue(target, &changed));
    ++tool.segmentCount;
    ++step;
    if (step % kEmptyEvery == 0) {
      state.PauseTiming();
      sprayed.layer->RemoveAllPlacedStickers();
      sprayed.layer->GetCells()->Clear();
      sprayed.surface.canvas.ResetDirtySpans();
      state.ResumeTiming();
    }
  }
  sprayed.layer->RemoveAllPlacedStickers();
  sprayed.surface.canvas.ResetDirtySpans();
  state.counters["stickers_per_second"] = benchmark::Counter(static_cast<double>(step), benchmark::Counter::kIsRate);
  bench_workers::RestoreWorkers();
}

void BM_MyPaintStickerDabs(benchmark::State& state) {
  const float radius = static_cast<float>(state.range(0)) / 2.0f;
  const auto workers = static_cast<int32_t>(state.range(2));
  omp_set_num_threads(workers > 0 ? workers : 1);
  MyPaintSurface* surface = mypaint_yardstick::SharedSurface(kCanvasSide, kCanvasSide);
  const int64_t step = mypaint_yardstick::PaintDabsWhileTimed(state, surface, [&](int64_t step) {
    mypaint_surface_draw_dab(surface, XAt(step), kCanvasSide / 2.0f, radius, 0.94f, 0.5f, 0.13f, 1.0f, 1.0f, 1.0f,
                             1.0f, 0.0f, 0.0f, 0.0f);
  });
  state.counters["stickers_per_second"] = benchmark::Counter(static_cast<double>(step), benchmark::Counter::kIsRate);
}

void SprayArguments(benchmark::internal::Benchmark* b) {
  for (int64_t diameter : {60, 400})
    for (int64_t mode : {0, 1})
      for (int64_t workers : {0, 8}) b->Args({diameter, mode, workers});
}

BENCHMARK(BM_StickerSpray)->Apply(SprayArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MyPaintStickerDabs)->Apply(SprayArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
