// A 300 x 200 widget with a drop shadow and a glow built from its content
// (a rounded blob with soft edges).
//
//   BM_ShadowGlowRebuild   both effects rebuilt from the content: blur and
//                          run-length coding of the two masks
//   BM_ShadowGlowDraw      both effects drawn over a 400 x 300 target
// items_per_second is widget pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/shadow_effects.h"

namespace {

constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 200;

struct Scene {
  Scene() : content(kWidth, kHeight), target(400, 300) {
    CImNav nav(&content);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t dx = x < 20 ? 20 - x : (x >= kWidth - 20 ? x - kWidth + 21 : 0);
        const int32_t dy = y < 20 ? 20 - y : (y >= kHeight - 20 ? y - kHeight + 21 : 0);
        const int32_t d = dx * dx + dy * dy;
        nav.GetRow(y)[x] = d >= 400 ? 0 : 0xFF3050A0u;
      }
    }
    widget.SetSize(kWidth, kHeight, 0);
    widget.SetVisible(1, 0);
    widget.SetEffect0(shadow, 0, 0);
    widget.SetEffect1(glow, 0, 0);
    target.SetOrigin({50, 50});
  }
  CCoWidget widget;
  CWidgetEffectShadow* shadow = new CWidgetEffectShadow;
  CWidgetEffectGlow* glow = new CWidgetEffectGlow;
  CImage content;
  CImage target;
};

void BM_ShadowGlowRebuild(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.shadow->UpdateFromContent(&scene.content));
    benchmark::DoNotOptimize(scene.glow->UpdateFromContent(&scene.content));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShadowGlowRebuild);

void BM_ShadowGlowDraw(benchmark::State& state) {
  Scene scene;
  scene.shadow->UpdateFromContent(&scene.content);
  scene.glow->UpdateFromContent(&scene.content);
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.shadow->Render(scene.shadow->GetRect(), &scene.target, 200));
    benchmark::DoNotOptimize(scene.glow->Render(scene.glow->GetRect(), &scene.target, 100));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShadowGlowDraw);

}  // namespace
