// The transformed view drawing a 1024 x 1024 content at scale 0.3 and
// rotation 0.1 (a turned, minified view: two pyramid levels mixed per pixel).
//
//   BM_TransformFull        the whole content drawn through the view
//   BM_TransformDirtyBand   a 1024 x 64 band of the content changed: the band
//                           re-rendered into the content image, the pyramid
//                           updated over it and its quad drawn through the view
// items_per_second is view pixels written per second (full) and content
// pixels re-rendered per second (band).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/transform_widget.h"

namespace {

constexpr int32_t kSide = 1024;

ResultCode DrawChecks(void*, CWidget*, const Rect& rect, CImage* image, int32_t) {
  CImNav nav(image, &rect);
  if (!nav.IsValid()) return kResultOutOfMemory;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const int32_t cx = rect.left + x;
      const int32_t cy = rect.top + y;
      row[x] = ((cx >> 4) ^ (cy >> 4)) & 1 ? 0xFF2060A0u : 0xC0F0E0D0u;
    }
  }
  return kResultSuccess;
}

struct View {
  View() {
    root.SetSize(800, 800, 0);
    root.AddChild(view, 0);
    view->SetVisible(1, 0);
    view->SetContentSize(kSide, kSide, 0);
    CCoWidget* content = new CCoWidget;
    content->SetSize(kSide, kSide, 0);
    content->SetVisible(1, 0);
    content->SetDrawHandler(DrawChecks, nullptr);
    view->AddChild(content, 0);
    view->SetOrigin({400.0f, 400.0f}, 0, 0);
    view->SetScale(0.3f, 0, 0, 0);
    view->SetRotation(0.1f, 0, 1, 0);
    view->RenderDirtyContent();
    root.ClearDirtyRegion();
  }
  CBackdrop root;
  CXFormWidget* view = new CXFormWidget;
};

void BM_TransformFull(benchmark::State& state) {
  View v;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v.view->RenderContentRect({0, 0, kSide, kSide}, 0));
    v.root.ClearDirtyRegion();
  }
  state.SetItemsProcessed(state.iterations() * v.view->GetWidth() * v.view->GetHeight());
}
BENCHMARK(BM_TransformFull)->Unit(benchmark::kMillisecond);

void BM_TransformDirtyBand(benchmark::State& state) {
  View v;
  int32_t top = 0;
  for (auto _ : state) {
    v.view->ContentDirtyRegion().AddRect({0, top, kSide, top + 64});
    v.view->RenderDirtyContent();
    v.root.ClearDirtyRegion();
    top = (top + 64) % kSide;
  }
  state.SetItemsProcessed(state.iterations() * kSide * 64);
}
BENCHMARK(BM_TransformDirtyBand)->Unit(benchmark::kMillisecond);

}  // namespace
