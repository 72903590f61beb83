// Refresh of a 1920 x 1080 window through a widget tree shaped like the
// program's: an opaque background, a title bar with translucent buttons, a
// side pane of nested panels inside a transparent container, a big opaque
// view with a translucent overlay, and floating translucent palettes full of
// small buttons.
//
//   BM_FullRefresh      the whole window dirty
//   BM_PartialRefresh   a 100 x 100 rectangle over a palette, its buttons,
//                       the view and the overlay
// Counters: drawn_per_dirty is the pixels the widgets drew per dirty pixel
// (1 would be every pixel drawn once, by its front-most opaque widget alone).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"

namespace {

int64_t pixels_drawn = 0;

ResultCode CountingDraw(void*, CWidget* widget, const Rect& rect, CImage* image, int32_t alpha) {
  pixels_drawn += static_cast<int64_t>(rect.Width()) * rect.Height();
  return widget->Draw(rect, image, alpha);
}

template <typename W>
W* Add(CWidget* parent, W* widget, const Rect& frame) {
  widget->SetPosition(frame.left, frame.top, 0);
  widget->SetSize(frame.right - frame.left, frame.bottom - frame.top, 0);
  widget->SetVisible(1, 0);
  widget->SetDrawHandler(CountingDraw, nullptr);
  parent->AddChild(widget, 0);
  return widget;
}

CCoWidget* Panel(CWidget* parent, const Rect& frame, uint32_t colour, bool opaque) {
  CCoWidget* panel = Add(parent, new CCoWidget, frame);
  panel->SetColour(colour, 0);
  panel->SetOpaque(opaque ? 1 : 0);
  return panel;
}

// Children are added front-first, so each call below goes in front of the last.
void BuildTree(CBackdrop* root) {
  Panel(root, {0, 0, 1920, 1080}, 0xFF303050, true);
  CCoWidget* view = Panel(root, {300, 60, 1920, 1080}, 0xFFF0F0F0, true);
  Panel(view, {0, 0, 1620, 1020}, 0x30000000, false);  // overlay over the whole view
  CWidget* side = Add(root, new CWidget, {0, 60, 300, 1080});
  for (int32_t i = 0; i < 6; ++i) {
    CCoWidget* group = Panel(side, {8, 8 + i * 168, 292, 168 + i * 168}, 0xFF404060, true);
    for (int32_t k = 0; k < 4; ++k) Panel(group, {8, 8 + k * 38, 276, 40 + k * 38}, 0xC0606080, false);
  }
  CCoWidget* bar = Panel(root, {0, 0, 1920, 60}, 0xFF202030, true);
  for (int32_t i = 0; i < 24; ++i) Panel(bar, {8 + i * 48, 8, 52 + i * 48, 52}, 0x80FFFFFF, false);
  for (int32_t p = 0; p < 3; ++p) {
    const int32_t left = 500 + p * 420;
    CCoWidget* palette = Panel(root, {left, 200, left + 360, 700}, 0xE0283040, false);
    for (int32_t row = 0; row < 10; ++row) {
      for (int32_t column = 0; column < 7; ++column) {
        Panel(palette, {10 + column * 50, 10 + row * 48, 54 + column * 50, 52 + row * 48}, 0x90A0B0FF, false);
      }
    }
  }
}

void RunRefresh(benchmark::State& state, const Rect& dirty) {
  CBackdrop root;
  if (root.SetSize(1920, 1080, 0) != kResultSuccess) {
    state.SkipWithError("no window image");
    return;
  }
  root.SetReady();
  BuildTree(&root);
  root.Refresh();
  pixels_drawn = 0;
  for (auto _ : state) {
    root.InvalidateRect(dirty, 0);
    benchmark::DoNotOptimize(root.Refresh());
  }
  const double dirty_pixels = static_cast<double>(dirty.Width()) * dirty.Height() * state.iterations();
  state.counters["drawn_per_dirty"] = dirty_pixels > 0 ? static_cast<double>(pixels_drawn) / dirty_pixels : 0;
  state.SetItemsProcessed(state.iterations() * dirty.Width() * dirty.Height());
}

void BM_FullRefresh(benchmark::State& state) { RunRefresh(state, {0, 0, 1920, 1080}); }
void BM_PartialRefresh(benchmark::State& state) { RunRefresh(state, {820, 330, 920, 430}); }

BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
