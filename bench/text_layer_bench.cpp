// A text layer of 10 KB (paragraphs of words, 14-pixel runs) laid out at
// 600 pixels and drawn into its cells: the text set, the re-layout and the
// rasteriser over the whole box, upright (whole-pixel copies) and turned by a
// twentieth of a turn (every cell resampled), over the layer's own cells as
// an edit redraws them and into fresh ones (every tile made anew); and one
// character typed into the middle of it, which lays out and redraws only
// what moved.
//
// Fonts come from this machine's fontconfig: Liberation Sans.
//
// The yardstick in the same run, BM_PangoTenKilobytes: Pango lays out the
// same text in the same face and size at the same width and cairo draws it
// into a picture of the text's size, upright and turned by the same angle,
// into the picture it drew before (cleared) or a new one (pango and cairo
// are installed for the benchmarks only; no library links them).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/text_layer.h"
#include "framework/core/resource_pool.h"
#include "framework/text/rich_text.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "platform/backend.h"

namespace {

struct FontWorld {
  FontWorld() {
    plat::SelectBackend(plat::Backend::kX11);
    SetAppResourcePools(&pools);
    StartFreeType();
    BuildCoverageTables(1.0f);
  }
  CResourcePoolSet pools;
};

// A canvas that shows nothing: the layer renders its cells and stops there.
class BenchCanvas : public CLayerManagerCanvas {
 public:
  int32_t GetCanvasWidth() override { return 800; }
  int32_t GetCanvasHeight() override { return 3200; }
  int32_t GetCanvasFlag() override { return 0; }
  void SetCanvasFlag(int32_t) override {}
  CImage16* GetActiveSelectionMask() override { return nullptr; }
  CLayerManager* GetLayerManager() override { return nullptr; }
};

constexpr double kTurn = 0.05;

// About 10,240 code units: words of 2 to 9 letters, a paragraph every 60 words.
std::u16string TenKilobytes() {
  std::u16string s;
  uint32_t seed = 12345;
  int words = 0;
  while (s.size() < 10240) {
    seed = seed * 1103515245u + 12345u;
    const int length = 2 + static_cast<int>((seed >> 16) % 8);
    for (int i = 0; i < length; ++i) s += static_cast<char16_t>(u'a' + ((seed >> (i * 3)) % 26));
    s += (++words % 60) == 0 ? u'\n' : u' ';
  }
  return s;
}

void FillText(CRichText& text) {
  text.Clear();
  text.AppendText(vCString(TenKilobytes().c_str()));
  CRichText::CCharProp run;
  run.size = 14.0f;
  text.ApplyCharProps(run, false);
  CRichTextFont face;
  face.name = u"Liberation Sans";
  text.SetFont(face, 0, text.text.GetLength() - 1);
}

// A text layer whose box is 600 pixels wide, its lines breaking there.
struct BenchLayer {
  BenchLayer() {
    static FontWorld world;
    layer.SetCanvas(&canvas);
    layer.SetSize(canvas.GetCanvasWidth(), canvas.GetCanvasHeight());
    layer.widget.SetAutoSize(0);
    layer.widget.SetSize(600, 3000, 0);
    FillText(text);
  }
  // The text set and laid out, and every cell of the box drawn.
  void SetAndDraw() {
    const Point size = layer.BoxSize();
    const RRect bounds = layer.GetCanvasBounds();
    layer.widget.CRichTextWidget::SetRichText(text, 0);
    layer.Reflow(size, bounds, 0);
  }
  BenchCanvas canvas;
  CTextLayer layer;
  CRichText text;
};

void BM_TextLayerTenKilobytes(benchmark::State& state) {
  BenchLayer bench;
  bench.layer.widget.rotation = static_cast<float>(state.range(0) != 0 ? kTurn : 0.0);
  const bool fresh = state.range(1) != 0;
  bench.SetAndDraw();
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      bench.layer.cells.Clear();
      state.ResumeTiming();
    }
    bench.SetAndDraw();
  }
  state.counters["lines"] = bench.layer.widget.GetLineCount();
  state.SetLabel(state.range(0) != 0 ? "turned" : "upright");
}
BENCHMARK(BM_TextLayerTenKilobytes)
    ->ArgNames({"turned", "fresh"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One character typed into the middle of the laid-out text.
void BM_TextLayerKeystroke(benchmark::State& state) {
  BenchLayer bench;
  bench.SetAndDraw();
  const int32_t middle = bench.text.text.GetLength() / 2;
  CTextLayer& layer = bench.layer;
  for (auto _ : state) {
    state.PauseTiming();
    layer.widget.SetCaretPosition(middle, 0);
    state.ResumeTiming();
    Point size = layer.BoxSize();
    RRect bounds = layer.GetCanvasBounds();
    layer.widget.CRichTextWidget::InsertChar(u'x');
    layer.Reflow(size, bounds, 0);
    state.PauseTiming();
    size = layer.BoxSize();
    bounds = layer.GetCanvasBounds();
    layer.widget.CRichTextWidget::DeleteChar(1);
    layer.Reflow(size, bounds, 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TextLayerKeystroke)->Unit(benchmark::kMillisecond);

// The same text through Pango and cairo: layout at 600 pixels, drawn.
void BM_PangoTenKilobytes(benchmark::State& state) {
  std::string utf8;
  for (char16_t c : TenKilobytes()) utf8 += static_cast<char>(c);  // ASCII letters, spaces and breaks
  PangoFontMap* fonts = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(fonts);
  PangoFontDescription* face = pango_font_description_new();
  pango_font_description_set_family(face, "Liberation Sans");
  pango_font_description_set_absolute_size(face, 14 * PANGO_SCALE);
  const bool turned = state.range(0) != 0;
  const bool fresh = state.range(1) != 0;
  int lines = 0;
  cairo_surface_t* kept = nullptr;
  for (auto _ : state) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, face);
    pango_layout_set_width(layout, 600 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    lines = pango_layout_get_line_count(layout);
    // The turned text needs the bounds of its turned box.
    const double a = kTurn * 2.0 * M_PI;
    const int w = turned ? static_cast<int>(std::ceil(600 * std::cos(a) + height * std::sin(a))) : 600;
    const int h = turned ? static_cast<int>(std::ceil(600 * std::sin(a) + height * std::cos(a))) : height;
    if (kept != nullptr && (fresh || cairo_image_surface_get_width(kept) != w || cairo_image_surface_get_height(kept) != h)) {
      cairo_surface_destroy(kept);
      kept = nullptr;
    }
    cairo_surface_t* surface = kept != nullptr ? kept : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    kept = surface;
    cairo_t* cr = cairo_create(surface);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    if (turned) {
      cairo_translate(cr, height * std::sin(a), 0);
      cairo_rotate(cr, a);
      pango_cairo_update_layout(cr, layout);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_destroy(cr);
    g_object_unref(layout);
  }
  if (kept != nullptr) cairo_surface_destroy(kept);
  state.counters["lines"] = lines;
  state.SetLabel(turned ? "turned" : "upright");
  pango_font_description_free(face);
  g_object_unref(context);
  g_object_unref(fonts);
}
BENCHMARK(BM_PangoTenKilobytes)
    ->ArgNames({"turned", "fresh"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
