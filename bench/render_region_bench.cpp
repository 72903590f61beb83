// Region rendering of a painted 4000 x 3000 canvas, beside the bandwidth
// floor: a plain pass over the same bands that reads the same cells of every
// layer and writes the same display pixels, so the ratio of the two is read
// from one run. Mpx/s counts display pixels rendered per second.
//
//   BM_RenderRegion/<layers>/<relief>/<all workers>/<strokes>   the whole canvas
//   BM_RenderRegionWithSparkles/<layers>/<all workers>/<strokes> the relief of a painting with shiny metal
//   BM_RenderRegionOnGrain/<layers>/<all workers>/<strokes>     the relief over a paper grain
//   BM_RenderRegionOnSurface/<layers>/<tiled>/<all>/<strokes>   no relief, the paper under a surface image
//   BM_RenderRegionOverHalfPaper/<layers>/<all>/<strokes>      no relief, a paper of opacity one half
//   BM_PlainPass/<layers>/<all workers>                         the bandwidth floor
//   BM_DabSpan/<relief>/<strokes>                               a 64 x 64 dab's dirty span, 4 layers
//   BM_ReliefRows/<environment>                                 the lighting rows alone, one layer of strokes
//
// strokes 1: the layers hold a painting: brush strokes of opaque paint with
// soft edges over a ground, their heights smooth with ridges along the edges
// and the bristles' grooves, as the relief of real paint looks. strokes 0:
// every cell's colour, alpha, height, gloss and metal is noise, the worst
// case of every per-pixel rule.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/region_rows.h"
#include "app/canvas/renderer.h"
#include "app/layers/paint_layer.h"
#include "app/layers/surface_settings.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/system_info.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// Every tile of the layer painted: colour, alpha, relief, gloss and metal
// are noise.
void PaintNoise(CLayer* layer, uint32_t seed) {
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

// The same picture on every run.
struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  double Range(double lo, double hi) { return lo + (hi - lo) * (Next() / 2147483648.0); }
};

CPaintCell* CellAt(CPaintCellMap& map, int32_t x, int32_t y) {
  CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
  return tile != nullptr ? tile->GetCells() + (y & kTileMask) * kTileSize + (x & kTileMask) : nullptr;
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double c = ((a >> shift) & 0xFFu) * (1.0 - t) + ((b >> shift) & 0xFFu) * t;
    out |= static_cast<uint32_t>(std::lround(c)) << shift;
  }
  return out;
}

// One stroke of the brush: a band of paint along a straight path, opaque
// inside and soft over its last 4 pixels, its thickness thinning along the
// path, raised in ridges where the paint was pushed to the band's edges and
// grooved by the bristles.
void PaintStroke(CPaintCellMap& map, Random& random) {
  const double cx = random.Range(0.0, kWidth);
  const double cy = random.Range(0.0, kHeight);
  const double angle = random.Range(0.0, 3.14159265);
  const double length = random.Range(60.0, 500.0);
  const double half = random.Range(6.0, 50.0);
  const uint32_t from = random.Next() & 0x00FFFFFFu;
  const uint32_t to = Mix(from, random.Next(), 0.4);
  const double base = random.Range(120.0, 600.0);
  const double ridge = random.Range(100.0, 400.0);
  const double groove = random.Range(10.0, 50.0);
  const double period = random.Range(4.0, 9.0);
  const double phase = random.Range(0.0, 6.2831853);
  const auto gloss = static_cast<uint8_t>(0x20u + (random.Next() & 0x7Eu));
  const auto metal = static_cast<uint8_t>(random.Next() % 10 == 0 ? random.Range(80.0, 254.0) : 0.0);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double x0 = cx - c * length / 2;
  const double y0 = cy - s * length / 2;
  const double reachX = std::fabs(c) * length / 2 + std::fabs(s) * half;
  const double reachY = std::fabs(s) * length / 2 + std::fabs(c) * half;
  const int32_t left = std::max(0, static_cast<int32_t>(cx - reachX));
  const int32_t right = std::min(kWidth - 1, static_cast<int32_t>(cx + reachX) + 1);
  const int32_t top = std::max(0, static_cast<int32_t>(cy - reachY));
  const int32_t bottom = std::min(kHeight - 1, static_cast<int32_t>(cy + reachY) + 1);
  for (int32_t y = top; y <= bottom; ++y) {
    for (int32_t x = left; x <= right; ++x) {
      const double along = (x - x0) * c + (y - y0) * s;
      const double across = (y - y0) * c - (x - x0) * s;
      const double edge = std::min({half - std::fabs(across), along, length - along});
      if (edge <= 0.0) continue;
      const uint32_t alpha = static_cast<uint32_t>(std::min(255.0, edge * 64.0));
      if (alpha == 0) continue;
      const double rim = half - std::fabs(across) - 2.5;
      const double thickness = base * (1.0 - 0.5 * along / length) + ridge * std::exp(-rim * rim / 4.0) +
                               groove * std::sin(6.2831853 * across / period + phase);
      const auto height = static_cast<uint16_t>(std::clamp(std::lround(thickness), 0L, 65535L));
      const uint32_t colour = Mix(from, to, along / length);
      CPaintCell* cell = CellAt(map, x, y);
      if (cell == nullptr) continue;
      const uint32_t under = cell->colour >> 24;
      if (alpha == 255 || under == 0) {
        *cell = CPaintCell{(alpha << 24) | colour, height, gloss, metal};
        continue;
      }
      // A soft edge over paint: the colours mix, the edge's paint piles on.
      const uint32_t over = alpha + under * (255 - alpha) / 255;
      cell->colour = (over << 24) | Mix(cell->colour, colour, alpha / 255.0);
      cell->height = std::max<uint16_t>(cell->height, static_cast<uint16_t>(height * alpha / 255));
      if (alpha > 127) {
        cell->gloss = gloss;
        cell->metal = metal;
      }
    }
  }
}

// A painting: on the bottom layer a ground of thin paint under many strokes,
// on each layer above fewer strokes over nothing.
void PaintStrokes(CLayer* layer, uint32_t seed) {
  CPaintCellMap& map = layer->cells;
  Random random{0x9E3779B97F4A7C15ull * (seed + 1)};
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      CPaintCell* cell = CellAt(map, x, y);
      if (cell == nullptr) continue;
      if (seed != 0) {
        *cell = CPaintCell{0, 0, 0, 0};
        continue;
      }
      const uint32_t ground = Mix(0xC8B89Au, 0x8A9AA8u, (x + y) / static_cast<double>(kWidth + kHeight));
      const double thickness = 70.0 + 30.0 * std::sin(x / 61.0) * std::cos(y / 47.0);
      *cell = CPaintCell{0xFF000000u | ground, static_cast<uint16_t>(std::lround(thickness)), 0x30, 0};
    }
  }
  const int32_t strokes = seed == 0 ? 2200 : 600;
  for (int32_t i = 0; i < strokes; ++i) PaintStroke(map, random);
}

struct PaintedCanvas {
  int32_t layers = 0;
  int32_t strokes = 0;
  CCanvas canvas;
  CTN3Renderer renderer;
};

// One painted canvas at a time: sixteen layers hold 1.5 GB.
PaintedCanvas& CanvasWithLayers(int32_t layers, int32_t strokes) {
  static std::unique_ptr<PaintedCanvas> held;
  if (held != nullptr && held->layers == layers && held->strokes == strokes) return *held;
  held.reset();
  held = std::make_unique<PaintedCanvas>();
  held->layers = layers;
  held->strokes = strokes;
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
    if (strokes != 0) {
      PaintStrokes(layer, static_cast<uint32_t>(i));
    } else {
      PaintNoise(layer, static_cast<uint32_t>(i));
    }
    layer->opacity = i == 0 ? 1.0f : 0.8f;
  }
  return *held;
}

void SetWorkers(bool all) {
  MultithreadingEnabled = 1;
  WorkerCount = all ? std::max(1, plat::ProcessorCount()) : 1;
}

void SetRate(benchmark::State& state, int64_t pixels) {
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

void BM_RenderRegion(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(3)));
  painted.canvas.reliefSwitch = static_cast<int32_t>(state.range(1));
  SetWorkers(state.range(2) != 0);
  for (auto _ : state) {
    const ResultCode result = painted.renderer.RenderRegion(painted.canvas.displayImage, &painted.canvas, 1, nullptr,
                                                            kSelectionAllLayers, nullptr, nullptr);
    if (result != kResultSuccess) state.SkipWithError("render failed");
  }
  SetRate(state, int64_t{kWidth} * kHeight);
}

// The layers over a paper of opacity one half: translucent paint then lies
// over translucent pixels, whose rule divides.
void BM_RenderRegionOverHalfPaper(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(2)));
  painted.canvas.reliefSwitch = 0;
  SetWorkers(state.range(1) != 0);
  const float opacity = painted.canvas.layerManager.paperOpacity;
  painted.canvas.layerManager.paperOpacity = 0.5f;
  for (auto _ : state) {
    const ResultCode result = painted.renderer.RenderRegion(painted.canvas.displayImage, &painted.canvas, 1, nullptr,
                                                            kSelectionAllLayers, nullptr, nullptr);
    if (result != kResultSuccess) state.SkipWithError("render failed");
  }
  painted.canvas.layerManager.paperOpacity = opacity;
  SetRate(state, int64_t{kWidth} * kHeight);
}

// The relief with an environment map installed as SetUpLights installs the
// program's (not owned by the renderer): the canvas is bent and metallic
// paint reflects the map.
void BM_RenderRegionWithEnvironment(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(2)));
  painted.canvas.reliefSwitch = 1;
  SetWorkers(state.range(1) != 0);
  CImage8 map(64, 64);
  CImNav8 texels(&map);
  if (texels.IsValid() == 0) {
    state.SkipWithError("no environment map");
    return;
  }
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) texels.GetRow(y)[x] = static_cast<uint8_t>(128 + 100 * std::sin(x / 9.0 + y / 13.0));
  }
  painted.renderer.SetEnvironmentMap(&map, 0);
  for (auto _ : state) {
    const ResultCode result = painted.renderer.RenderRegion(painted.canvas.displayImage, &painted.canvas, 1, nullptr,
                                                            kSelectionAllLayers, nullptr, nullptr);
    if (result != kResultSuccess) state.SkipWithError("render failed");
  }
  painted.renderer.SetEnvironmentMap(nullptr, 0);
  SetRate(state, int64_t{kWidth} * kHeight);
}

// The relief of a painting with a patch of shiny metal (160 x 40 pixels of
// its middle at full gloss and metal), whose highlights sparkle: the pass
// then spreads the sparkles' glow over the display.
void BM_RenderRegionWithSparkles(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(2)));
  painted.canvas.reliefSwitch = 1;
  SetWorkers(state.range(1) != 0);
  CPaintCellMap& map = AsPaintLayer(painted.canvas.layerManager.GetLayer(0))->cells;
  std::vector<CPaintCell> held;
  for (int32_t y = kHeight / 2 - 20; y < kHeight / 2 + 20; ++y) {
    for (int32_t x = kWidth / 2 - 80; x < kWidth / 2 + 80; ++x) {
      CPaintCell* cell = CellAt(map, x, y);
      held.push_back(*cell);
      cell->gloss = 0xFF;
      cell->metal = 0xFF;
    }
  }
  for (auto _ : state) {
    const ResultCode result = painted.renderer.RenderRegion(painted.canvas.displayImage, &painted.canvas, 1, nullptr,
                                                            kSelectionAllLayers, nullptr, nullptr);
    if (result != kResultSuccess) state.SkipWithError("render failed");
  }
  size_t at = 0;
  for (int32_t y = kHeight / 2 - 20; y < kHeight / 2 + 20; ++y) {
    for (int32_t x = kWidth / 2 - 80; x < kWidth / 2 + 80; ++x) *CellAt(map, x, y) = held[at++];
  }
  SetRate(state, int64_t{kWidth} * kHeight);
}

// The relief over a paper grain, as a new painting's paper has one: the
// grain's heights join the paint's in every pixel's normal.
void BM_RenderRegionOnGrain(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(2)));
  painted.canvas.reliefSwitch = 1;
  SetWorkers(state.range(1) != 0);
  CLayerManager& manager = painted.canvas.layerManager;
  CImage8 grain(256, 256);
  CImNav8 texels(&grain);
  if (texels.IsValid() == 0) {
    state.SkipWithError("no grain");
    return;
  }
  Random random{12345};
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) texels.GetRow(y)[x] = static_cast<uint8_t>(random.Next() >> 24);
  }
  CImage8* held = manager.paperGrain;
  manager.paperGrain = &grain;
  for (auto _ : state) {
    const ResultCode result = painted.renderer.RenderRegion(painted.canvas.displayImage, &painted.canvas, 1, nullptr,
                                                            kSelectionAllLayers, nullptr, nullptr);
    if (result != kResultSuccess) state.SkipWithError("render failed");
  }
  manager.paperGrain = held;
  SetRate(state, int64_t{kWidth} * kHeight);
}

// The paper under a surface image (a photograph of 1024 x 768 with soft
// alpha): tiled at its own scale, or scaled up by the surface scale 0.7.
void BM_RenderRegionOnSurface(benchmark::State& state) {
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(3)));
  painted.canvas.reliefSwitch = 0;
  SetWorkers(state.range(2) != 0);
  CImage image(1024, 768);
  CImNav texels(&image);
  if (texels.IsValid() == 0) {
    state.SkipWithError("no surface image");
    return;
  }
  Random random{777};
  for (int32_t y = 0; y < 768; ++y) {
    for (int32_t x = 0; x < 1024; ++x) texels.GetRow(y)[x] = random.Next() | 0x80000000u;
  }
  CLayerManager& manager = painted.canvas.layerManager;
  SurfaceSettings surface;
  surface.image = &image;
  surface.scale = state.range(1) != 0 ? 0.5f : 0.7f;
  surface.opacity = 0.8f;
  if (manager.SurfaceSettingsIO(&surface, 1, 1) != kResultSuccess) {
    state.SkipWithError("no surface");
    return;
  }
  for (auto _ : state) {
    const ResultCode result = painted.renderer.RenderRegion(painted.canvas.displayImage, &painted.canvas, 1, nullptr,
                                                            kSelectionAllLayers, nullptr, nullptr);
    if (result != kResultSuccess) state.SkipWithError("render failed");
  }
  SurfaceSettings none;
  manager.SurfaceSettingsIO(&none, 1, 1);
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
  // The layers' cells found once a band, as the renderer finds them: a
  // look-up per tile would time the look-up, not the cells.
  std::vector<CPaintCellMap*> maps;
  for (int32_t i = 0; i < manager.GetLayerCount(); ++i) maps.push_back(&AsPaintLayer(manager.GetLayer(i))->cells);
  for (int32_t y = band->first; y <= band->last; ++y) {
    CPixel* out = band->display->GetRow(y);
    for (int32_t x = 0; x < kWidth; x += kTileSize) {
      const int32_t end = std::min(kWidth, x + kTileSize);
      uint32_t* row = out + x;
      std::fill(row, row + (end - x), 0u);
      for (CPaintCellMap* layerCells : maps) {
        CPaintCellMap& map = *layerCells;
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
  PaintedCanvas& painted = CanvasWithLayers(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(2)));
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
  PaintedCanvas& painted = CanvasWithLayers(4, static_cast<int32_t>(state.range(1)));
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

// The lighting of the middle 64 rows of the painting, a row at a time on
// one thread as the renderer lights them, from the paint's heights (full
// coverage, no paper grain) and colours; with environment, bent and with
// metallic paint reflecting a map. Each pass first restores the unlit
// colours.
void BM_ReliefRows(benchmark::State& state) {
  constexpr int32_t kRows = 64;
  constexpr int32_t kTop = kHeight / 2 - kRows / 2;
  PaintedCanvas& painted = CanvasWithLayers(1, 1);
  const bool environment = state.range(0) != 0;
  CPaintCellMap& map = AsPaintLayer(painted.canvas.layerManager.GetLayer(0))->cells;
  std::vector<int32_t> heights(static_cast<size_t>(kRows + 2) * kWidth, 0);
  std::vector<int32_t> flat(kWidth, 0);
  std::vector<ShineWord> shine(static_cast<size_t>(kRows) * kWidth);
  std::vector<CPixel> colours(static_cast<size_t>(kRows) * kWidth);
  for (int32_t r = 0; r < kRows + 2; ++r) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const CPaintCell* cell = CellAt(map, x, kTop - 1 + r);
      if (cell == nullptr) continue;
      heights[static_cast<size_t>(r) * kWidth + x] = static_cast<int32_t>((cell->colour >> 24) * cell->height);
      if (r == 0 || r > kRows) continue;
      const size_t at = static_cast<size_t>(r - 1) * kWidth + x;
      shine[at] = (static_cast<uint32_t>(cell->gloss) << 16) | cell->metal;
      colours[at] = cell->colour | 0xFF000000u;
    }
  }
  CImage8 texels(64, 64);
  CImNav8 texelNav(&texels);
  for (int32_t y = 0; y < 64 && texelNav.IsValid() != 0; ++y) {
    for (int32_t x = 0; x < 64; ++x) texelNav.GetRow(y)[x] = static_cast<uint8_t>(128 + 100 * std::sin(x / 9.0 + y / 13.0));
  }
  const double kx = environment ? -240000.0 / (kWidth / 2) / 87.0 : 0.0;
  const double ky = environment ? -240000.0 / (kHeight / 2) / 87.0 : 0.0;
  std::vector<double> bend(kWidth);
  for (int32_t x = 0; x < kWidth; ++x) bend[x] = (x - kWidth / 2) * kx;
  const region_rows::ReliefLights lights = region_rows::PrepareReliefLights(&painted.renderer.GetLight(0), 2);
  std::vector<CPixel> pixels(colours.size());
  for (auto _ : state) {
    std::copy(colours.begin(), colours.end(), pixels.begin());
    for (int32_t r = 0; r < kRows; ++r) {
      region_rows::ReliefRow row;
      row.paintUp = heights.data() + static_cast<size_t>(r) * kWidth;
      row.paintMid = row.paintUp + kWidth;
      row.paintDown = row.paintMid + kWidth;
      row.paperUp = flat.data();
      row.paperMid = flat.data();
      row.paperDown = flat.data();
      row.paperFlat = 1;
      row.shine = shine.data() + static_cast<size_t>(r) * kWidth;
      row.pixels = pixels.data() + static_cast<size_t>(r) * kWidth;
      row.first = 0;
      row.last = kWidth - 1;
      row.width = kWidth;
      row.halfWidth = kWidth / 2;
      row.kx = kx;
      row.dyBend = (kTop + r - kHeight / 2) * ky;
      row.columnBend = environment ? bend.data() : nullptr;
      row.environment = environment ? &texelNav : nullptr;
      region_rows::ShadeReliefRow(row, lights);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  SetRate(state, int64_t{kWidth} * kRows);
}

}  // namespace

// Grouped by layer count and picture, so that each painted canvas is made once.
#define RENDER_BENCHMARKS(layers, strokes)                                                              \
  BENCHMARK(BM_RenderRegion)                                                                            \
      ->ArgsProduct({{layers}, {0, 1}, {0, 1}, {strokes}})                                              \
      ->ArgNames({"layers", "relief", "all", "strokes"})                                                \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime();                                                                                  \
  BENCHMARK(BM_RenderRegionWithEnvironment)                                                             \
      ->ArgsProduct({{layers}, {0, 1}, {strokes}})                                                      \
      ->ArgNames({"layers", "all", "strokes"})                                                          \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime();                                                                                  \
  BENCHMARK(BM_RenderRegionWithSparkles)                                                                \
      ->ArgsProduct({{layers}, {0, 1}, {strokes}})                                                      \
      ->ArgNames({"layers", "all", "strokes"})                                                          \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime();                                                                                  \
  BENCHMARK(BM_RenderRegionOnGrain)                                                                     \
      ->ArgsProduct({{layers}, {0, 1}, {strokes}})                                                      \
      ->ArgNames({"layers", "all", "strokes"})                                                          \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime();                                                                                  \
  BENCHMARK(BM_RenderRegionOnSurface)                                                                   \
      ->ArgsProduct({{layers}, {0, 1}, {0, 1}, {strokes}})                                              \
      ->ArgNames({"layers", "tiled", "all", "strokes"})                                                 \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime();                                                                                  \
  BENCHMARK(BM_RenderRegionOverHalfPaper)                                                               \
      ->ArgsProduct({{layers}, {0, 1}, {strokes}})                                                      \
      ->ArgNames({"layers", "all", "strokes"})                                                          \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime();                                                                                  \
  BENCHMARK(BM_PlainPass)                                                                               \
      ->ArgsProduct({{layers}, {0, 1}, {strokes}})                                                      \
      ->ArgNames({"layers", "all", "strokes"})                                                          \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime()

#define DAB_BENCHMARKS(strokes)                                                                         \
  BENCHMARK(BM_DabSpan)                                                                                 \
      ->ArgsProduct({{0, 1}, {strokes}})                                                                \
      ->ArgNames({"relief", "strokes"})                                                                 \
      ->Unit(benchmark::kMicrosecond)                                                                   \
      ->UseRealTime()

RENDER_BENCHMARKS(1, 1);
BENCHMARK(BM_ReliefRows)->Arg(0)->Arg(1)->ArgName("environment")->Unit(benchmark::kMicrosecond)->UseRealTime();
RENDER_BENCHMARKS(1, 0);
RENDER_BENCHMARKS(4, 1);
DAB_BENCHMARKS(1);
RENDER_BENCHMARKS(4, 0);
DAB_BENCHMARKS(0);
RENDER_BENCHMARKS(16, 1);
RENDER_BENCHMARKS(16, 0);
