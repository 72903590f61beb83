// The backward mappings run once per target pixel of a transformed layer: this
// measures one 256-pixel row through each of them.
#include <benchmark/benchmark.h>

#include "framework/imaging/quad_distortion.h"

namespace {

const Vec2 kCorners[4] = {{10, 12}, {900, 40}, {950, 700}, {-20, 640}};
const RRect kRect{0, 0, 1024, 768};

void MapRow(benchmark::State& state, const CDistortion::CDistortionBase& d) {
  float y = 0.0f;
  for (auto _ : state) {
    for (int x = 0; x < 256; ++x) {
      Vec2 out;
      d.QuadToRect(&out, {static_cast<float>(x) * 3.0f, y});
      benchmark::DoNotOptimize(out);
    }
    y = y < 600.0f ? y + 1.0f : 0.0f;
  }
  state.SetItemsProcessed(state.iterations() * 256);
}

void BM_BilinearQuadToRect(benchmark::State& state) {
  const CDistortion::CBilinear d(kCorners, kRect);
  MapRow(state, d);
}
BENCHMARK(BM_BilinearQuadToRect);

void BM_PerspectiveQuadToRect(benchmark::State& state) {
  const CDistortion::CPerspective d(kCorners, kRect);
  MapRow(state, d);
}
BENCHMARK(BM_PerspectiveQuadToRect);

}  // namespace
