// The brush outline per pointer move, at brush sizes of 20, 120 and 400
// view pixels:
//
//   BM_OutlineMove/<size>/<kind>
//       one pointer move of the outline as the view sees it: the record
//       updated (the old outline's bands and the new one's marked dirty),
//       then the outline drawn into each marked rectangle of a 1,280 x 1,024
//       view image, as the view's render draws it after the painting. Kind 0
//       is the ring (most tools), 1 the oil brush's ellipse, 2 the airbrush's
//       spray footprint. The counter marked_px is the pixels marked per move.
//   BM_CairoRing/<size>
//       cairo stroking a ring of the same radius, 3 pixels wide and
//       antialiased, into the same image clipped to the ring's box, once for
//       the old place and once for the new: the yardstick of the drawing.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/ui/cursor_manager.h"
#include "app/ui/cursor_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 1024;

// Keeps what a move marks, for the render to draw into.
class MarkedView final : public CCanvasViewWidget {
 public:
  void SetVisible(int32_t, int32_t) override {}
  void InvalidateFrame(int32_t) override { marked.push_back({0, 0, kWidth, kHeight}); }
  void InvalidateRect(const Rect& rect, int32_t) override { marked.push_back(rect); }
  ResultCode Refresh() override { return kResultSuccess; }
  int32_t GetContainerSize(Point* size) override {
    *size = Point{kWidth, kHeight};
    return 1;
  }
  void BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) override {}
  std::vector<Rect> marked;
};

// The pointer's path: a slow circle about the middle, a few pixels a move.
StrokeSample PathPoint(int64_t i) {
  StrokeSample s;
  const double a = static_cast<double>(i % 720) * 3.14159265 / 360.0;
  s.x = static_cast<float>(kWidth / 2 + 150.0 * std::cos(a));
  s.y = static_cast<float>(kHeight / 2 + 150.0 * std::sin(a));
  return s;
}

void BM_OutlineMove(benchmark::State& state) {
  const float size = static_cast<float>(state.range(0));
  const int32_t kind = static_cast<int32_t>(state.range(1));
  cursor_test::OutlineTool tool(kind == 0 ? 4906 : kind == 1 ? 4900 : 4914);
  tool.pixels = size;
  tool.medium = kind == 1 ? 0.45f : 1.0f;
  tool.angle = 0.6f;
  tool.tilt = kind == 2 ? 0.5f : 1.0f;
  MarkedView view;
  CCanvas canvas;
  canvas.width = kWidth;
  canvas.height = kHeight;
  canvas.viewRect = Rect{0, 0, kWidth, kHeight};
  canvas.viewWidget = &view;
  canvas.currentTool = &tool;
  CImage image(kWidth, kHeight);
  CImNav(&image).Fill(0xFF8A7F70u);
  int64_t marked_px = 0;
  int64_t i = 0;
  {
    CTN2CursorManager manager;
    manager.SetCanvas(&canvas);
    for (auto _ : state) {
      view.marked.clear();
      const StrokeSample s = PathPoint(i++);
      (void)manager.UpdateOutline(&s, 0);
      for (const Rect& r : view.marked) {
        manager.DrawOutline(r, &image);
        marked_px += static_cast<int64_t>(r.Width()) * r.Height();
      }
      benchmark::DoNotOptimize(image.GetPixels());
    }
  }
  canvas.viewWidget = nullptr;
  canvas.currentTool = nullptr;
  state.SetItemsProcessed(state.iterations());
  state.counters["marked_px"] =
      benchmark::Counter(static_cast<double>(marked_px) / static_cast<double>(std::max<int64_t>(1, i)));
}
BENCHMARK(BM_OutlineMove)->ArgsProduct({{20, 120, 400}, {0, 1, 2}});

void BM_CairoRing(benchmark::State& state) {
  const double radius = static_cast<double>(state.range(0)) * 0.5 * 0.9;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0x8A / 255.0, 0x7F / 255.0, 0x70 / 255.0);
  cairo_paint(cr);
  cairo_set_line_width(cr, 3.0);
  int64_t i = 0;
  for (auto _ : state) {
    for (int32_t pass = 0; pass < 2; ++pass) {
      const StrokeSample s = PathPoint(i + pass);
      cairo_save(cr);
      cairo_rectangle(cr, s.x - radius - 3, s.y - radius - 3, 2 * radius + 6, 2 * radius + 6);
      cairo_clip(cr);
      cairo_new_path(cr);
      cairo_arc(cr, s.x, s.y, radius, 0, 2 * 3.14159265);
      cairo_set_source_rgba(cr, 0.19, 0.19, 0.19, 0.72);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
    ++i;
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoRing)->Arg(20)->Arg(120)->Arg(400);

}  // namespace
