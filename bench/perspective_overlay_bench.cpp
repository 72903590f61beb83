// The perspective overlay per pointer move while a vanishing point is
// dragged, over a view of 1,600 x 1,000 (a frame at 60 Hz is 16.7 ms):
//
//   BM_PerspectiveMaskPerMove/<kind>
//       the vanishing point moved a few pixels, the wall mappings rebuilt and
//       every line, grid and fade of the set rendered anew into the overlay's
//       8-bit mask, as each move of the drag does. Kind 0 is the one-point
//       room (four walls about one vanishing point), 1 the two-point box
//       corner. The counter frame_share is the move's part of a 60 Hz frame.
//   BM_CairoPerspectiveMask/<kind>
//       cairo drawing the same lines (1 pixel wide, antialiased, at the same
//       coverages) and the same fades (mesh patterns with a value per
//       corner) into an A8 surface of the same size, cleared first: the
//       yardstick of the rendering.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>

#include "app/canvas/canvas.h"
#include "app/tools/perspective/perspective_guides.h"
#include "framework/imaging/image_depths.h"

namespace {

constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1000;
constexpr double kFrameSeconds = 1.0 / 60.0;

struct OverlayScene {
  explicit OverlayScene(int32_t kind) {
    canvas.width = kWidth;
    canvas.height = kHeight;
    canvas.zoom = 1.0f;
    canvas.viewRect = Rect{0, 0, kWidth, kHeight};
    set.SetCanvas(&canvas);
    (void)set.SetupDefault(kind == 0 ? 0 : 1);
    set.visible = 1;
    set.RebuildWallMappings();
  }
  // A vanishing point a little further along a slow sideways sweep.
  void Move(int64_t i) {
    const float step = (i / 50) % 2 == 0 ? 0.002f : -0.002f;
    set.MoveVanishingPoint(0, Vec2{step, 0.0f});
    set.RebuildWallMappings();
  }
  CCanvas canvas;
  CPerspectiveManager set;
};

// The overlay's lines and fades handed to cairo.
class CairoSink final : public CPerspectiveOverlaySink {
 public:
  explicit CairoSink(cairo_t* cr) : cr_(cr) {}
  void Line(Vec2 a, Vec2 b, float intensity) override {
    cairo_set_source_rgba(cr_, 0, 0, 0, intensity);
    cairo_move_to(cr_, a.x + 0.5, a.y + 0.5);
    cairo_line_to(cr_, b.x + 0.5, b.y + 0.5);
    cairo_stroke(cr_);
  }
  void Triangle(Vec2 a, uint32_t va, Vec2 b, uint32_t vb, Vec2 c, uint32_t vc) override {
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, a.x, a.y);
    cairo_mesh_pattern_line_to(mesh, b.x, b.y);
    cairo_mesh_pattern_line_to(mesh, c.x, c.y);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, 0, 0, 0, va / 255.0);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, 0, 0, 0, vb / 255.0);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, 0, 0, 0, vc / 255.0);
    cairo_mesh_pattern_end_patch(mesh);
    cairo_set_source(cr_, mesh);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    cairo_line_to(cr_, c.x, c.y);
    cairo_close_path(cr_);
    cairo_fill(cr_);
    cairo_pattern_destroy(mesh);
  }

 private:
  cairo_t* cr_;
};

void BM_PerspectiveMaskPerMove(benchmark::State& state) {
  OverlayScene scene(static_cast<int32_t>(state.range(0)));
  CImage8 mask(kWidth, kHeight);
  if (mask.HasPixels() == 0) {
    state.SkipWithError("no mask");
    return;
  }
  int64_t i = 0;
  for (auto _ : state) {
    scene.Move(i++);
    if (scene.set.RenderMaskInto(&mask) != kResultSuccess) {
      state.SkipWithError("render failed");
      return;
    }
    benchmark::ClobberMemory();
  }
  state.counters["frame_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CairoPerspectiveMask(benchmark::State& state) {
  OverlayScene scene(static_cast<int32_t>(state.range(0)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 1.0);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  CairoSink sink(cr);
  int64_t i = 0;
  for (auto _ : state) {
    scene.Move(i++);
    cairo_surface_flush(surface);
    std::memset(cairo_image_surface_get_data(surface), 0,
                static_cast<size_t>(cairo_image_surface_get_stride(surface)) * kHeight);
    cairo_surface_mark_dirty(surface);
    scene.set.TraceOverlay(&sink);
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

BENCHMARK(BM_PerspectiveMaskPerMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPerspectiveMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
