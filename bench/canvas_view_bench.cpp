// The canvas's view drawing and the painter's latency.
//
//   BM_UpdaterDraw/<zoom x 1000>/<turned>/<all workers>
//       the updater drawing a 1600 x 1000 view of a 2000 x 1500 display image,
//       at zoom 1, 0.5 and 2, unturned or turned by 0.1; Mpx/s counts view
//       pixels drawn per second.
//   BM_PenSampleToWindowPixels/<all workers>
//       from a sample taken from the tablet manager to its pixels in the window
//       image, on a 4000 x 3000 canvas: the sample is mapped to the canvas, a
//       64 x 64 dab is painted into the layer's cells, the dirty cells are
//       rendered and the updater draws what they invalidated. The time per
//       iteration is what a painter feels between moving the pen and seeing
//       the paint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "framework/core/job_group.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget.h"

namespace {

void SetWorkers(bool all) {
  MultithreadingEnabled = 1;
  WorkerCount = all ? static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())) : 1;
}

// The view widget's interface over a widget of the framework.
class WidgetView final : public CCanvasViewWidget {
 public:
  explicit WidgetView(CWidget* widget) : widget_(widget) {}
  void SetVisible(int32_t visible, int32_t refresh) override { widget_->SetVisible(visible, refresh); }
  void InvalidateFrame(int32_t refresh) override { widget_->InvalidateFrame(refresh); }
  void InvalidateRect(const Rect& rect, int32_t refresh) override { widget_->InvalidateRect(rect, refresh); }
  ResultCode Refresh() override { return widget_->Refresh(); }
  int32_t GetContainerSize(Point* size) override { return GetViewSize(size); }
  void BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) override {}
  int32_t GetViewSize(Point* size) override {
    *size = Point{widget_->GetWidth(), widget_->GetHeight()};
    return 1;
  }

 private:
  CWidget* widget_;
};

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

void BM_UpdaterDraw(benchmark::State& state) {
  static std::unique_ptr<ViewedCanvas> held;
  if (held == nullptr) {
    held = std::make_unique<ViewedCanvas>(2000, 1500, 1600, 1000);
    CImNav display(held->canvas.displayImage);
    for (int32_t y = 0; y < display.GetHeight(); ++y)
      for (int32_t x = 0; x < display.GetWidth(); ++x)
        display.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 7 + y * 13) * 2654435761u >> 8;
  }
  CCanvas& canvas = held->canvas;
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
BENCHMARK(BM_UpdaterDraw)->ArgsProduct({{1000, 500, 2000}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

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
    {
      CPaintCellNav nav(layer->GetCells(), &dab);
      CPaintCell cell{0xC0803020u, 300, 0x40, 0};
      nav.FillCells(&cell);
    }
    canvas.AddDirtyRect(dab);
    canvas.RenderRect(Rect{dab.left, dab.top, dab.right - 1, dab.bottom - 1}, 0);
    canvas.ResetDirtySpans();
    const Rect shown = canvas.updater.CanvasRectToView(dab);
    if (canvas.updater.Draw(shown, &window) != kResultSuccess) state.SkipWithError("draw failed");
  }
  SetProgramRenderer(nullptr);
}
BENCHMARK(BM_PenSampleToWindowPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
