// Region rendering of a painted 4000 x 3000 canvas, beside the bandwidth
// floor: a plain pass over the same bands that reads the same cells of every
// layer and writes the same display pixels, so the ratio of the two is read
// from one run. Mpx/s counts display pixels rendered per second.
//
//   BM_RenderRegion/<layers>/<relief>/<all workers>   the whole canvas
//   BM_PlainPass/<layers>/<all workers>               the bandwidth floor
//   BM_DabSpan/<relief>                               a 64 x 64 dab's dirty span, 4 layers
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/layers/paint_layer.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// Every tile of the layer painted: colour, alpha, relief, gloss and metal vary.
void PaintLayer(CLayer* layer, uint32_t seed) {
  CPaintCellMap& map = layer->cells;
  const int32_t columns = map.GetTileColumns();
  for (int32_t ty = 0; ty < map.GetTileRows(); ++ty) {
    for (int32_t tx = 0; tx < columns; ++tx) {
      CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(ty * columns + tx, 0);
      if (tile == nullptr) continue;
      CPaintCell* cells = tile->GetCells();
      for (int32_t i = 0; i < kTileArea; ++i) {
        const uint32_t v = (static_cast<uint32_t>(i) + seed * 977u + static_cast<uint32_t>(tx * 31 + ty)) * 2654435761u;
        const uint32_t alpha = 96u + ((v >> 8) & 0x9Fu);
        cells[i] = CPaintCell{(alpha << 24) | (v & 0x00FFFFFFu), static_cast<uint16_t>((v >> 12) & 0x3FF),
                              static_cast<uint8_t>(v >> 20), static_cast<uint8_t>(v >> 4)};
      }
    }
  }
}

struct PaintedCanvas {
  int32_t layers = 0;
  CCanvas canvas;
  CTN3Renderer renderer;
};

// One painted canvas at a time: sixteen layers hold 1.5 GB.
PaintedCanvas& CanvasWithLayers(int32_t layers) {
  static std::unique_ptr<PaintedCanvas> held;
  if (held != nullptr && held->layers == layers) return *held;
  held.reset();
  held = std::make_unique<PaintedCanvas>();
  held->layers = layers;
  CProjectInfo project;
  project.width = kWidth;
  project.height = kHeight;
  held->canvas.SetUp(project);
  held->renderer.SetUpLights();
  CLayerManager& manager = held->canvas.layerManager;
  for (int32_t i = 1; i < layers; ++i) manager.CreateLayer(i, kLayerTypePaint);
  manager.UpdateLayerGroups();
  for (int32_t i = 0; i < layers; ++i) {
    CLayer* layer = AsPaintLayer(manager.GetLayer(i));
    PaintLayer(layer, static_cast<uint32_t>(i));
    layer->opacity = i == 0 ? 1.0f : 0.8f;
  }
  return *held;
}

void SetWorkers(bool all) {
  MultithreadingEnabled = 1;
  WorkerCount = all ? static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())) : 1;
}

void SetRate(benchmark::State& state, int64_t pixels) {
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

void BM_RenderRegion(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)));
  painted.canvas.reliefSwitch = static_cast<int32_t>(state.range(1));
  SetWorkers(state.range(2) != 0);
  for (auto _ : state) {
    const ResultCode result = painted.renderer.RenderRegion(painted.canvas.displayImage, &painted.canvas, 1, nullptr,
                                                            kSelectionAllLayers, nullptr, nullptr);
    if (result != kResultSuccess) state.SkipWithError("render failed");
  }
  SetRate(state, int64_t{kWidth} * kHeight);
}

struct PlainBand {
  PaintedCanvas* painted = nullptr;
  CImNav* display = nullptr;
  int32_t first = 0;
  int32_t last = -1;
};

// Reads every layer's cell of each pixel and writes the display pixel.
ResultCode PlainRows(void* argument, void*) {
  PlainBand* band = static_cast<PlainBand*>(argument);
  CLayerManager& manager = band->painted->canvas.layerManager;
  const int32_t count = manager.GetLayerCount();
  for (int32_t y = band->first; y <= band->last; ++y) {
    CPixel* out = band->display->GetRow(y);
    for (int32_t x = 0; x < kWidth; x += kTileSize) {
      const int32_t end = std::min(kWidth, x + kTileSize);
      uint32_t* row = out + x;
      std::fill(row, row + (end - x), 0u);
      for (int32_t i = 0; i < count; ++i) {
        CPaintCellMap& map = AsPaintLayer(manager.GetLayer(i))->cells;
        CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 1);
        if (tile == nullptr) continue;
        const CPaintCell* cells = tile->GetCells() + (y & kTileMask) * kTileSize;
        for (int32_t c = 0; c < end - x; ++c) row[c] = std::max(row[c], cells[c].colour ^ cells[c].GetSecondWord());
      }
    }
  }
  return kResultSuccess;
}

void BM_PlainPass(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)));
  SetWorkers(state.range(1) != 0);
  CImNav display(painted.canvas.displayImage);
  for (auto _ : state) {
    const int32_t bands = BandingAvailable() ? BandJobCount() : 1;
    const int32_t perBand = BandLines(kHeight, bands, 8);
    PlainBand records[kMaxBandJobs];
    int32_t count = 0;
    for (int32_t start = 0; start < kHeight && count < bands; start += perBand) {
      records[count] = PlainBand{&painted, &display, start, std::min(start + perBand - 1, kHeight - 1)};
      ++count;
    }
    WorkJob group(0xFFFFFFFFu);
    for (int32_t i = 0; i < count; ++i) group.Queue(&PlainRows, &records[i], nullptr);
    group.Wait();
    group.Close();
    benchmark::DoNotOptimize(display.GetRow(kHeight / 2)[kWidth / 2]);
  }
  SetRate(state, int64_t{kWidth} * kHeight);
}

// What the canvas redraws after one 64 x 64 dab: its rows and their spans.
void BM_DabSpan(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(4);
  painted.canvas.reliefSwitch = static_cast<int32_t>(state.range(0));
  SetWorkers(true);
  int32_t step = 0;
  for (auto _ : state) {
    const int32_t left = 500 + (step * 37) % 3000;
    const int32_t top = 400 + (step * 53) % 2000;
    ++step;
    painted.canvas.AddDirtyRect(Rect{left, top, left + 64, top + 64});
    const ResultCode result = painted.renderer.RenderRegion(painted.canvas.displayImage, &painted.canvas, 0, nullptr,
                                                            kSelectionAllLayers, nullptr, nullptr);
    painted.canvas.ResetDirtySpans();
    if (result != kResultSuccess) state.SkipWithError("render failed");
  }
  SetRate(state, 64 * 64);
}

}  // namespace

// Grouped by layer count, so that each painted canvas is made once.
#define RENDER_BENCHMARKS(layers)                                                                       \
  BENCHMARK(BM_RenderRegion)                                                                            \
      ->ArgsProduct({{layers}, {0, 1}, {0, 1}})                                                         \
      ->ArgNames({"layers", "relief", "all"})                                                           \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime();                                                                                  \
  BENCHMARK(BM_PlainPass)->ArgsProduct({{layers}, {0, 1}})->ArgNames({"layers", "all"})->Unit(benchmark::kMillisecond)->UseRealTime()

RENDER_BENCHMARKS(1);
RENDER_BENCHMARKS(4);
BENCHMARK(BM_DabSpan)->Arg(0)->Arg(1)->ArgName("relief")->Unit(benchmark::kMicrosecond)->UseRealTime();
RENDER_BENCHMARKS(16);
