// The rich-text widget under load: laying out a 10 KB text (paragraphs of
// words, 14-pixel runs) in a 600-pixel widget in each of three fonts, which
// measures, breaks and pre-renders every line, and the relayout after one
// character typed into the middle of it (from the line before the caret until
// a line starts where an unchanged one did; the lines after it are kept).
//
// Fonts come from this machine's fontconfig: Liberation Sans, Serif and Mono.
#include <benchmark/benchmark.h>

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
void FillText(CRichText& text, const char16_t* font) {
  static FontWorld world;
  text.Clear();
  std::u16string s;
  uint32_t seed = 12345;
  int words = 0;
  while (s.size() < 10240) {
    seed = seed * 1103515245u + 12345u;
    const int length = 2 + static_cast<int>((seed >> 16) % 8);
    for (int i = 0; i < length; ++i) s += static_cast<char16_t>(u'a' + ((seed >> (i * 3)) % 26));
    s += (++words % 60) == 0 ? u'\n' : u' ';
  }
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
