// The selection: its shapes, its wand and its display.
//
//   BM_PolygonSelection/<all workers>
//       a 1,000-vertex polygon rasterised with 16 x 16 subsamples a cell and
//       combined into the selection mask of a 4000 x 3000 canvas (replace),
//       the shape step's cost without its undo record; Mpx/s counts cells.
//   BM_CairoPolygonFill
//       cairo filling the same polygon, antialiased and even-odd, into an A8
//       surface of 4000 x 3000 on one thread: the yardstick.
//   BM_MagicWand/<all workers>
//       a wand click on a 2000 x 1500 canvas of three layers: the layers are
//       merged, the connected similar cells flooded with the soft edge and the
//       result merged into the mask.
//   BM_OutlineBuild/<turned>
//       the outline bitmap of a round selection built for a 2560 x 1440 view
//       of a 4000 x 3000 canvas at zoom 0.45, unturned or turned by 0.1.
//   BM_FrameWithAnts/<ants>
//       one frame of that view as the updater draws it (1,000 x 1,000 display
//       image at zoom 1.4), without and with the marching ants over it; the
//       counter ants_share is the ants' part of the frame's time.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_selection.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/selection/selection_mask.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/core/job_group.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/system_info.h"

namespace {

void SetWorkers(bool all) {
  MultithreadingEnabled = 1;
  WorkerCount = all ? std::max(1, plat::ProcessorCount()) : 1;
}

CProjectInfo Painting(int32_t w, int32_t h) {
  CProjectInfo project;
  project.width = w;
  project.height = h;
  return project;
}

// A closed polygon of 1,000 vertices over most of the canvas: a wavy ring
// whose radius swings in and out, so that rows cross it many times.
std::vector<Vec2> WavyPolygon(float cx, float cy, float radius) {
  std::vector<Vec2> points;
  for (int32_t i = 0; i < 1000; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 1000.0f;
    const float r = radius * (0.75f + 0.25f * std::sin(a * 37.0f)) * (i % 2 == 0 ? 1.0f : 0.93f);
    points.push_back(Vec2{cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  points.push_back(points.front());
  return points;
}

class Backdrop final : public CSelectionBackdrop {
 public:
  explicit Backdrop(Point s) : size(s) { SizeOutlineBitmap(s.x, s.y); }
  int32_t GetSelectionBackdropSize(Point* out) override {
    *out = size;
    return 1;
  }
  ResultCode RefreshSelectionBackdrop() override { return kResultSuccess; }
  Point size;
};

struct BigCanvas {
  CCanvas canvas;
  CSelectionTool tool;
  BigCanvas() {
    canvas.SetUp(Painting(4000, 3000));
    tool.canvas = &canvas;
  }
};

BigCanvas& Big() {
  static std::unique_ptr<BigCanvas> held;
  if (held == nullptr) held = std::make_unique<BigCanvas>();
  return *held;
}

void BM_PolygonSelection(benchmark::State& state) {
  BigCanvas& big = Big();
  SetWorkers(state.range(0) != 0);
  const std::vector<Vec2> polygon = WavyPolygon(2000.0f, 1500.0f, 1450.0f);
  vCArray<Vec2> points;
  for (const Vec2& p : polygon) points.Add(p);
  for (auto _ : state) {
    CImNav16 mask(big.canvas.selectionMask);
    int32_t masked = 0;
    if (big.tool.RasterisePolygon(points, &mask, 1, &masked) != kResultSuccess) state.SkipWithError("failed");
  }
  state.counters["Mpx/s"] =
      benchmark::Counter(12.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PolygonSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoPolygonFill(benchmark::State& state) {
  const std::vector<Vec2> polygon = WavyPolygon(2000.0f, 1500.0f, 1450.0f);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 4000, 3000);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_move_to(cr, polygon[0].x, polygon[0].y);
    for (size_t i = 1; i < polygon.size(); ++i) cairo_line_to(cr, polygon[i].x, polygon[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
  state.counters["Mpx/s"] =
      benchmark::Counter(12.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CairoPolygonFill)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three layers: a grey ground, colour stripes and soft blots.
struct WandCanvas {
  CCanvas canvas;
  CSelectionTool tool;
  WandCanvas() {
    canvas.SetUp(Painting(2000, 1500));
    tool.canvas = &canvas;
    tool.mode = kSelectionMagicWand;
    tool.tolerance = 0.15f;
    CLayerManager& layers = canvas.layerManager;
    layers.AddLayer(1, 0, kLayerTypePaint, 1, 0);
    layers.AddLayer(1, 0, kLayerTypePaint, 2, 0);
    for (int32_t index = 0; index < 3; ++index) {
      CPaintCellNav cells(AsPaintLayer(layers.GetLayer(index))->GetCells());
      for (int32_t y = 0; y < cells.GetHeight(); ++y) {
        cells.BeginRow(y);
        for (int32_t x = 0; x < cells.GetWidth(); ++x) {
          uint32_t colour = 0;
          if (index == 0) colour = 0xFF808080u;
          if (index == 1 && (x / 200) % 2 == 0) colour = 0xC0206080u;
          if (index == 2 && ((x - 1000) * (x - 1000) + (y - 750) * (y - 750)) < 300 * 300) colour = 0x80FF2000u;
          CPaintCell* cell = cells.NextWritable(colour != 0);
          if (cell != nullptr) *cell = CPaintCell{colour, 0, 0, 0};
        }
      }
    }
  }
};

void BM_MagicWand(benchmark::State& state) {
  static std::unique_ptr<WandCanvas> held;
  if (held == nullptr) held = std::make_unique<WandCanvas>();
  SetWorkers(state.range(0) != 0);
  for (auto _ : state) {
    if (held->tool.ApplyGestureShape(300.0f, 300.0f, 0.0f, 0.0f) != kResultSuccess) state.SkipWithError("failed");
  }
}
BENCHMARK(BM_MagicWand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A round selection on the big canvas, seen at zoom 0.45 in a 2560 x 1440 view.
struct OutlineView {
  Backdrop backdrop{Point{2560, 1440}};
  OutlineView() {
    CCanvas& canvas = Big().canvas;
    CImNav16 mask(canvas.selectionMask);
    for (int32_t y = 0; y < mask.GetHeight(); ++y) {
      for (int32_t x = 0; x < mask.GetWidth(); ++x) {
        const float d = std::hypot(x - 2000.0f, y - 1500.0f);
        mask.GetRow(y)[x] = static_cast<uint16_t>((d < 1200.0f ? 0 : 255) << 8);
      }
    }
    canvas.hasSelection = 1;
  }
};

void BM_OutlineBuild(benchmark::State& state) {
  static std::unique_ptr<OutlineView> held;
  if (held == nullptr) held = std::make_unique<OutlineView>();
  CCanvas& canvas = Big().canvas;
  canvas.zoom = 0.45f;
  canvas.rotation = state.range(0) != 0 ? 0.1f : 0.0f;
  canvas.viewRect = Rect{1280 - 900, 720 - 675, 1280 + 900, 720 + 675};
  for (auto _ : state) {
    if (RenderSelectionMaskToView(&canvas, &held->backdrop) != kResultSuccess) state.SkipWithError("failed");
  }
  state.counters["Mpx/s"] =
      benchmark::Counter(2.56 * 1.44 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OutlineBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 1,000 x 1,000 painting at zoom 1.4 filling most of a 2560 x 1440 view,
// with a selection whose outline runs round a wavy polygon.
struct FrameView {
  CCanvas canvas;
  CSelectionTool tool;
  Backdrop backdrop{Point{2560, 1440}};
  FrameView() {
    canvas.SetUp(Painting(1000, 1000));
    canvas.updater.canvas = &canvas;
    canvas.zoom = 1.4f;
    canvas.viewRect = Rect{1280 - 700, 720 - 700, 1280 + 700, 720 + 700};
    CImNav display(canvas.displayImage);
    for (int32_t y = 0; y < display.GetHeight(); ++y)
      for (int32_t x = 0; x < display.GetWidth(); ++x)
        display.GetRow(y)[x] = 0xFF000000u | (static_cast<uint32_t>(x * 7 + y * 13) * 2654435761u >> 8);
    tool.canvas = &canvas;
    vCArray<Vec2> points;
    for (const Vec2& p : WavyPolygon(500.0f, 500.0f, 480.0f)) points.Add(p);
    CImNav16 mask(canvas.selectionMask);
    int32_t masked = 0;
    tool.RasterisePolygon(points, &mask, 1, &masked);
    canvas.hasSelection = 1;
    RenderSelectionMaskToView(&canvas, &backdrop);
  }
};

void BM_FrameWithAnts(benchmark::State& state) {
  static std::unique_ptr<FrameView> held;
  if (held == nullptr) held = std::make_unique<FrameView>();
  SetWorkers(true);
  FrameView& frame = *held;
  CImage view(2560, 1440);
  const Rect all{0, 0, 2560, 1440};
  const bool ants = state.range(0) != 0;
  double drawSeconds = 0.0;
  double antsSeconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (frame.canvas.updater.Draw(all, &view) != kResultSuccess) state.SkipWithError("draw failed");
    const auto drawn = std::chrono::steady_clock::now();
    if (ants) RenderSelectionOverlay(SelectionOverlayBand{&view, all}, &frame.canvas, &frame.backdrop);
    const auto end = std::chrono::steady_clock::now();
    drawSeconds += std::chrono::duration<double>(drawn - start).count();
    antsSeconds += std::chrono::duration<double>(end - drawn).count();
    ++GetSelectionDisplayState().phase;
  }
  if (ants) state.counters["ants_share"] = antsSeconds / (drawSeconds + antsSeconds);
}
BENCHMARK(BM_FrameWithAnts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
