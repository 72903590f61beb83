// The canvas's view drawing and the painter's latency, each beside a peer
// doing the same work on the same pixels in the same run.
//
//   BM_UpdaterDraw/<zoom x 1000>/<turned>/<all workers>
//       the updater drawing a 1600 x 1000 view of a 2000 x 1500 display image,
//       at zoom 1, 0.5 and 2, unturned or turned by 0.1 (36 degrees), and
//       unturned at 0.3; Mpx/s counts view pixels drawn per second.
//   BM_PeerDraw/<zoom x 1000>/<turned>
//       the same view made by the peers on one thread, centre on centre:
//       unturned, pixman's SRC blit at zoom 1, cairo's GOOD downscale at 0.5
//       (a 2 x 2 box there), pixman's separable box convolution at 0.3 (each
//       view pixel the mean of the 1 / 0.3 display pixels square it covers,
//       the footprint of the updater's box means) and pixman's bilinear filter
//       at 2; turned, pixman's bilinear transform at every zoom.
//   BM_PenSampleToWindowPixels/<all workers>
//       from a sample taken from the tablet manager to its pixels in the window
//       image, on a 4000 x 3000 canvas: the sample is mapped to the canvas, a
//       round soft dab of radius 32 (libmypaint's falloff at hardness 0.8,
//       opacity 0.75, each covered cell painted by the cell's own ApplyPaint)
//       is laid into the layer's cells, the dirty cells are rendered and the
//       updater draws what they invalidated. The time per iteration is what a
//       painter feels between moving the pen and seeing the paint.
//   BM_PeerDab
//       libmypaint on a 4000 x 3000 fixed tiled surface: the same dab (radius
//       32, hardness 0.8, opacity 0.75) and the conversion of the rectangle
//       it changed to 8-bit pixels of the window, as a painting program built
//       on it shows a dab (a table of reciprocals per alpha, no division a
//       pixel); our side draws the same rectangle.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

extern "C" {
#include <mypaint-fixed-tiled-surface.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "bench/bench_view_widget.h"
#include "bench/mypaint_window.h"
#include "framework/core/job_group.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget.h"
#include "platform/system_info.h"

namespace {

using bench_view::WidgetView;

void SetWorkers(bool all) {
  MultithreadingEnabled = 1;
  WorkerCount = all ? std::max(1, plat::ProcessorCount()) : 1;
}

struct ViewedCanvas {
  CBackdrop root;
  CWidget* view = nullptr;
  std::unique_ptr<WidgetView> shown;
  CCanvas canvas;
  CTN3Renderer renderer;

  ViewedCanvas(int32_t width, int32_t height, int32_t viewWidth, int32_t viewHeight) {
    root.SetSize(viewWidth, viewHeight, 0);
    root.SetVisible(1, 0);
    view = new CWidget;
    view->SetSize(viewWidth, viewHeight, 0);
    view->SetVisible(1, 0);
    root.AddChild(view, 0);
    CProjectInfo project;
    project.width = width;
    project.height = height;
    canvas.SetUp(project);
    shown = std::make_unique<WidgetView>(view);
    canvas.viewWidget = shown.get();
    canvas.updater.canvas = &canvas;
    renderer.SetUpLights();
  }
};

// The view's canvas, its display image painted.
ViewedCanvas& ViewCanvas() {
  static std::unique_ptr<ViewedCanvas> held;
  if (held == nullptr) {
    held = std::make_unique<ViewedCanvas>(2000, 1500, 1600, 1000);
    CImNav display(held->canvas.displayImage);
    for (int32_t y = 0; y < display.GetHeight(); ++y)
      for (int32_t x = 0; x < display.GetWidth(); ++x)
        display.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 7 + y * 13) * 2654435761u >> 8;
  }
  return *held;
}

void BM_UpdaterDraw(benchmark::State& state) {
  CCanvas& canvas = ViewCanvas().canvas;
  const float zoom = static_cast<float>(state.range(0)) / 1000.0f;
  canvas.zoom = zoom;
  canvas.rotation = state.range(1) != 0 ? 0.1f : 0.0f;
  const int32_t w = static_cast<int32_t>(2000 * zoom);
  const int32_t h = static_cast<int32_t>(1500 * zoom);
  canvas.viewRect = Rect{800 - w / 2, 500 - h / 2, 800 - w / 2 + w, 500 - h / 2 + h};
  canvas.updater.UpdateShadowRect();
  canvas.updater.BuildEdgeFalloff();
  SetWorkers(state.range(2) != 0);
  CImage view(1600, 1000);
  const Rect all{0, 0, 1600, 1000};
  for (auto _ : state) {
    if (canvas.updater.Draw(all, &view) != kResultSuccess) state.SkipWithError("draw failed");
  }
  state.counters["Mpx/s"] =
      benchmark::Counter(1.6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdaterDraw)
    ->ArgsProduct({{1000, 500, 2000}, {0, 1}, {0, 1}})
    ->Args({300, 0, 0})
    ->Args({300, 0, 1})
    ->Unit(benchmark::kMillisecond);

void BM_PeerDraw(benchmark::State& state) {
  CImNav display(ViewCanvas().canvas.displayImage);
  const double zoom = static_cast<double>(state.range(0)) / 1000.0;
  const bool turned = state.range(1) != 0;
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, display.GetWidth(), display.GetHeight(),
                               reinterpret_cast<uint32_t*>(display.GetRow(0)), display.GetStride() * 4);
  CImage view(1600, 1000);
  CImNav out(&view);
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1600, 1000,
                                                    reinterpret_cast<uint32_t*>(out.GetRow(0)), out.GetStride() * 4);
  cairo_surface_t* cairoSource = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(display.GetRow(0)), CAIRO_FORMAT_ARGB32, display.GetWidth(),
      display.GetHeight(), display.GetStride() * 4);
  cairo_surface_t* cairoTarget = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(out.GetRow(0)), CAIRO_FORMAT_ARGB32, 1600, 1000, out.GetStride() * 4);
  // View pixel (x, y) reads the display at centre + turn(view - centre) / zoom.
  const double angle = turned ? 0.1 * 6.283185307179586 : 0.0;
  const double c = std::cos(angle) / zoom;
  const double s = std::sin(angle) / zoom;
  pixman_f_transform f;
  f.m[0][0] = c;
  f.m[0][1] = -s;
  f.m[0][2] = 1000.0 - (c * 800.0 - s * 500.0);
  f.m[1][0] = s;
  f.m[1][1] = c;
  f.m[1][2] = 750.0 - (s * 800.0 + c * 500.0);
  f.m[2][0] = 0.0;
  f.m[2][1] = 0.0;
  f.m[2][2] = 1.0;
  pixman_transform_t transform;
  pixman_transform_from_pixman_f_transform(&transform, &f);
  const bool blit = !turned && zoom == 1.0;
  const bool box = !turned && zoom < 0.5;
  const bool downscale = !turned && !box && zoom < 1.0;
  if (box) {
    // Sampled by a box as wide as a view pixel's footprint on the display,
    // without a reconstruction filter widening it.
    int32_t count = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &count, pixman_double_to_fixed(1.0 / zoom), pixman_double_to_fixed(1.0 / zoom), PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 2, 2);
    pixman_image_set_transform(source, &transform);
    if (params == nullptr ||
        !pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count)) {
      state.SkipWithError("no box filter");
    }
    free(params);
  } else if (!blit && !downscale) {
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  for (auto _ : state) {
    if (blit) {
      pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 200, 250, 0, 0, 0, 0, 1600, 1000);
    } else if (downscale) {
      cairo_t* cr = cairo_create(cairoTarget);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_translate(cr, 800.0, 500.0);
      cairo_scale(cr, zoom, zoom);
      cairo_translate(cr, -1000.0, -750.0);
      cairo_set_source_surface(cr, cairoSource, 0.0, 0.0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(cairoTarget);
    } else {
      pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, 1600, 1000);
    }
    benchmark::DoNotOptimize(out.GetRow(500)[800]);
  }
  cairo_surface_destroy(cairoTarget);
  cairo_surface_destroy(cairoSource);
  pixman_image_unref(target);
  pixman_image_unref(source);
  state.counters["Mpx/s"] =
      benchmark::Counter(1.6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeerDraw)->ArgsProduct({{1000, 500, 2000}, {0, 1}})->Args({300, 0})->Unit(benchmark::kMillisecond);

// A tablet host whose cursor walks across the canvas.
class WalkingHost : public TabletHost {
 public:
  bool HasMainWindow() override { return true; }
  Point SystemCursorPosition() override {
    step = (step + 7) % 1000;
    return Point{300 + step, 200 + step / 2};
  }
  Point ScreenToRoot(Point p) override { return p; }
  Point RootToScreen(Point p) override { return p; }
  int32_t IsPrimaryButtonDown() override { return 1; }
  StylusAdapter* MainStylusAdapter() override { return nullptr; }
  void RemoveOneLeftButtonDown() override {}
  int32_t step = 0;
};

constexpr float kDabRadius = 32.0f;
constexpr float kDabHardness = 0.8f;
constexpr float kDabOpacity = 0.75f;

// libmypaint's opacity of a dab at rr, the squared distance from the centre
// over the squared radius: 1 at the centre falling to the hardness at rr =
// hardness, then to 0 at the edge.
float SoftFalloff(float rr) {
  if (rr > 1.0f) return 0.0f;
  return rr <= kDabHardness ? 1.0f + rr * (1.0f - 1.0f / kDabHardness)
                            : kDabHardness / (1.0f - kDabHardness) * (1.0f - rr);
}

// A round soft dab into the cells of the square, centred at the point: every
// cell whose centre lies inside the radius takes the colour by its opacity.
void PaintSoftDab(CPaintCellMap* cells, const Rect& square, Vec2 centre) {
  CPaintCellNav nav(cells, &square);
  for (int32_t row = 0; row < nav.GetHeight(); ++row) {
    nav.BeginRow(row);
    const float dy = static_cast<float>(square.top + row) + 0.5f - centre.y;
    for (int32_t column = 0; column < nav.GetWidth(); ++column) {
      CPaintCell* cell = nav.NextWritable(true);
      const float dx = static_cast<float>(square.left + column) + 0.5f - centre.x;
      const float opacity = kDabOpacity * SoftFalloff((dx * dx + dy * dy) / (kDabRadius * kDabRadius));
      if (cell == nullptr || opacity <= 0.0f) continue;
      const auto alpha = static_cast<uint32_t>(opacity * 255.0f + 0.5f);
      cell->ApplyPaint(alpha << 24 | 0x803020u, 0x40, 0);
    }
  }
}

void BM_PenSampleToWindowPixels(benchmark::State& state) {
  static std::unique_ptr<ViewedCanvas> held;
  if (held == nullptr) held = std::make_unique<ViewedCanvas>(4000, 3000, 1600, 1000);
  CCanvas& canvas = held->canvas;
  canvas.viewRect = Rect{0, 0, 4000, 3000};
  SetProgramRenderer(&held->renderer);
  SetWorkers(state.range(0) != 0);
  WalkingHost host;
  TabletManager tablet;
  tablet.SetHost(&host);
  CLayer* layer = AsPaintLayer(canvas.GetCurrentLayer());
  CImage window(1600, 1000);
  for (auto _ : state) {
    PenState pen;
    tablet.GetPenState(pen);
    Vec2 at{pen.x, pen.y};
    canvas.ViewToCanvas(&at);
    const int32_t x = static_cast<int32_t>(at.x) - 32;
    const int32_t y = static_cast<int32_t>(at.y) - 32;
    const Rect dab{x, y, x + 64, y + 64};
    PaintSoftDab(layer->GetCells(), dab, at);
    canvas.AddDirtyRect(dab);
    canvas.RenderRect(Rect{dab.left, dab.top, dab.right - 1, dab.bottom - 1}, 0);
    canvas.ResetDirtySpans();
    const Rect shown = canvas.updater.CanvasRectToView(dab);
    if (canvas.updater.Draw(shown, &window) != kResultSuccess) state.SkipWithError("draw failed");
  }
  SetProgramRenderer(nullptr);
}
BENCHMARK(BM_PenSampleToWindowPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PeerDab(benchmark::State& state) {
  MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(4000, 3000);
  if (fixed == nullptr) {
    state.SkipWithError("no surface");
    return;
  }
  MyPaintSurface* surface = reinterpret_cast<MyPaintSurface*>(fixed);
  MyPaintTiledSurface* tiled = reinterpret_cast<MyPaintTiledSurface*>(fixed);
  CImage window(1600, 1000);
  CImNav out(&window);
  const mypaint_window::Reciprocals reciprocals;
  int32_t step = 0;
  for (auto _ : state) {
    step = (step + 7) % 1000;
    const float x = static_cast<float>(300 + step);
    const float y = static_cast<float>(200 + step / 2);
    mypaint_surface_begin_atomic(surface);
    mypaint_surface_draw_dab(surface, x, y, kDabRadius, 0.5f, 0.19f, 0.13f, kDabOpacity, kDabHardness, 1.0f, 1.0f,
                             0.0f, 0.0f, 0.0f);
    MyPaintRectangle roi{0, 0, 0, 0};
    mypaint_surface_end_atomic(surface, &roi);
    // The rectangle the dab changed, as 8-bit pixels of the window.
    mypaint_window::ShowTiles(tiled, roi, reciprocals, out);
    benchmark::DoNotOptimize(out.GetRow(300)[400]);
  }
  mypaint_surface_unref(surface);
}
BENCHMARK(BM_PeerDab)->Unit(benchmark::kMicrosecond);

}  // namespace
