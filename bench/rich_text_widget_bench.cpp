// The rich-text widget under load: laying out a 10 KB text (paragraphs of
// words, 14-pixel runs) in a 600-pixel widget in each of three fonts, which
// measures, breaks and pre-renders every line, and the relayout after one
// character typed into the middle of it (from the line before the caret until
// a line starts where an unchanged one did; the lines after it are kept).
//
// Fonts come from this machine's fontconfig: Liberation Sans, Serif and Mono.
//
// The yardstick in the same run, BM_PangoLayoutTenKilobytes: Pango lays out
// the same text in the same face and size at the same width, and cairo draws
// every line into a picture of the text's height (pango and cairo are
// installed for this benchmark only; no library links them).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>

#include "framework/core/resource_pool.h"
#include "framework/text/rich_text.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/rich_text_widget.h"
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

const char16_t* const kFonts[] = {u"Liberation Sans", u"Liberation Serif", u"Liberation Mono"};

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

void FillText(CRichText& text, const char16_t* font) {
  static FontWorld world;
  text.Clear();
  const std::u16string s = TenKilobytes();
  text.AppendText(vCString(s.c_str()));
  CRichText::CCharProp run;
  run.size = 14.0f;
  text.ApplyCharProps(run, false);
  CRichTextFont face;
  face.name = font;
  text.SetFont(face, 0, text.text.GetLength() - 1);
}

CRichTextWidget* MakeWidget(const char16_t* font) {
  CRichTextWidget* widget = new CRichTextWidget;
  widget->SetSize(600, 400, 0);
  CRichText text;
  FillText(text, font);
  widget->SetRichText(text, 0);
  return widget;
}

void BM_LayoutTenKilobytes(benchmark::State& state) {
  CRichTextWidget* widget = MakeWidget(kFonts[state.range(0)]);
  CRichText text;
  FillText(text, kFonts[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(widget->SetRichText(text, 0));
  state.counters["lines"] = widget->GetLineCount();
  state.SetLabel(state.range(0) == 0 ? "sans" : state.range(0) == 1 ? "serif" : "mono");
  delete widget;
}
BENCHMARK(BM_LayoutTenKilobytes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same text through Pango: layout at 600 pixels, then every line drawn.
void BM_PangoLayoutTenKilobytes(benchmark::State& state) {
  static const char* const kFamilies[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
  std::string utf8;
  for (char16_t c : TenKilobytes()) utf8 += static_cast<char>(c);  // ASCII letters, spaces and breaks
  PangoFontMap* fonts = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(fonts);
  PangoFontDescription* face = pango_font_description_new();
  pango_font_description_set_family(face, kFamilies[state.range(0)]);
  pango_font_description_set_absolute_size(face, 14 * PANGO_SCALE);
  int lines = 0;
  for (auto _ : state) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, face);
    pango_layout_set_width(layout, 600 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    lines = pango_layout_get_line_count(layout);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(layout);
  }
  state.counters["lines"] = lines;
  state.SetLabel(state.range(0) == 0 ? "sans" : state.range(0) == 1 ? "serif" : "mono");
  pango_font_description_free(face);
  g_object_unref(context);
  g_object_unref(fonts);
}
BENCHMARK(BM_PangoLayoutTenKilobytes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterKeystroke(benchmark::State& state) {
  CRichTextWidget* widget = MakeWidget(kFonts[state.range(0)]);
  const int32_t middle = widget->GetRichText().text.GetLength() / 2;
  for (auto _ : state) {
    state.PauseTiming();
    widget->SetCaretPosition(middle, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(widget->InsertChar(u'x'));
    state.PauseTiming();
    widget->DeleteChar(1);
    state.ResumeTiming();
  }
  state.counters["lines"] = widget->GetLineCount();
  delete widget;
}
BENCHMARK(BM_RelayoutAfterKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
