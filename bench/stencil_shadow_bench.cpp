// The stencil's shadow for a 2000 x 2000 stencil, beside ImageMagick's blur
// (`-blur 0xSIGMA`, MagickWand) of the same stencil's coverage at the same
// radius, in the same run.
//
// The stencil: a leaf of full coverage (an ellipse with three round holes,
// its rim a pixel soft) in a tinted 32-bit picture, as the stencil's overlay
// shows it.
//
// BM_RestingShadow: the resting shadow built from the picture (softness 1.5:
// the coverage blurred at full size and kept run-length coded).
// BM_LiftedShadow: the lifted shadow (softness 4: the coverage taken down to
// a quarter in 4 x 4 means and blurred there by the cascade at radius 1),
// which a drag rebuilds on every step.
// BM_CascadeBlur: the cascade alone over the full-size coverage at radius 1.5
// and 4, the blur the lifted shadow would cost without its quarter size.
// BM_MagickBlur: ImageMagick's blur of the full-size coverage (a grey
// picture) at sigma 1.5 and 4, and of the quarter-size coverage at sigma 1
// (quarter:1), each into a copy of the picture read back as bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/magick_blur.h"
#include "bench/magick_psd_reader.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/frisket_shadow.h"
#include "framework/ui/image_widget.h"

namespace {

constexpr int32_t kSide = 2000;

// The leaf's coverage at a pixel.
uint8_t LeafAt(int32_t x, int32_t y) {
  const double u = (x - 1000.0) / 960.0;
  const double v = (y - 1000.0) / 620.0;
  double d = (std::sqrt(u * u + v * v) - 1.0) * 620.0;  // about pixels from the rim
  for (const double cx : {600.0, 1000.0, 1400.0}) {
    const double hole = 140.0 - std::hypot(x - cx, y - 1000.0);
    d = std::max(d, hole);
  }
  if (d <= -0.5) return 255;
  if (d >= 0.5) return 0;
  return static_cast<uint8_t>(std::lround((0.5 - d) * 255.0));
}

const std::vector<uint8_t>& Coverage() {
  static const std::vector<uint8_t> coverage = [] {
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide);
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) out[static_cast<size_t>(y) * kSide + x] = LeafAt(x, y);
    return out;
  }();
  return coverage;
}

// The stencil's overlay: the mode's red under its coverage.
CImage* Overlay() {
  auto* picture = new CImage(kSide, kSide);
  CImNav nav(picture);
  const std::vector<uint8_t>& coverage = Coverage();
  for (int32_t y = 0; y < kSide; ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < kSide; ++x) {
      const uint32_t a = coverage[static_cast<size_t>(y) * kSide + x];
      row[x] = a == 0 ? 0u : (a << 24) | 0x00FF0909u;
    }
  }
  return picture;
}

// A stencil widget with its shadow, set up as the stencil manager sets it.
struct ShadowedStencil {
  CImWidget widget;
  CWidgetEffectFrisketShadow* shadow = new CWidgetEffectFrisketShadow();
  CImage* picture = Overlay();

  explicit ShadowedStencil(int32_t lifted) {
    widget.SetSize(kSide, kSide, 0);
    (void)widget.SetImage(picture, 0, 0);
    shadow->SetRestingSoftness(1.5f);
    (void)shadow->SetRestingOffset(Point{1, 1}, 0);
    shadow->SetLiftedSoftness(4.0f);
    (void)shadow->SetLiftedOffset(Point{3, 3}, 0);
    shadow->SetStrength(148);
    (void)widget.SetEffect0(shadow, 0, 0);
    (void)shadow->SetLifted(lifted);
  }
};

void TimeShadow(benchmark::State& state, int32_t lifted) {
  ShadowedStencil stencil(lifted);
  for (auto _ : state) {
    if (stencil.shadow->UpdateFromContent(stencil.picture) != kResultSuccess) {
      state.SkipWithError("the shadow was not built");
      return;
    }
    benchmark::DoNotOptimize(stencil.shadow->GetBuffer());
  }
  state.counters["margin"] = stencil.shadow->GetMargin();
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_RestingShadow(benchmark::State& state) { TimeShadow(state, 0); }
BENCHMARK(BM_RestingShadow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LiftedShadow(benchmark::State& state) { TimeShadow(state, 1); }
BENCHMARK(BM_LiftedShadow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CascadeBlur(benchmark::State& state) {
  const float radius = static_cast<float>(state.range(0)) / 10.0f;
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    state.PauseTiming();
    pixels = Coverage();
    state.ResumeTiming();
    CascadeBlur8(pixels.data(), kSide, kSide, radius);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CascadeBlur)->ArgName("radius_x10")->Arg(15)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickBlur(benchmark::State& state) {
  const double sigma = static_cast<double>(state.range(0)) / 10.0;
  const bool quarter = state.range(1) != 0;
  std::vector<uint8_t> grey = Coverage();
  size_t side = kSide;
  if (quarter) {
    // The lifted shadow's quarter: the 4 x 4 means.
    side = kSide / 4;
    std::vector<uint8_t> small(side * side);
    for (size_t by = 0; by < side; ++by)
      for (size_t bx = 0; bx < side; ++bx) {
        uint32_t sum = 0;
        for (size_t j = 0; j < 4; ++j)
          for (size_t i = 0; i < 4; ++i) sum += grey[(4 * by + j) * kSide + 4 * bx + i];
        small[by * side + bx] = static_cast<uint8_t>(sum >> 4);
      }
    grey.swap(small);
  }
  StartMagick();
  MagickGrey* picture = MagickGreyFromBytes(grey.data(), side, side);
  if (picture == nullptr) {
    state.SkipWithError("ImageMagick did not take the picture");
    StopMagick();
    return;
  }
  std::vector<uint8_t> out(side * side);
  for (auto _ : state) {
    if (!MagickBlurCopy(picture, sigma, out.data())) {
      state.SkipWithError("ImageMagick refused the blur");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * side * side));
  FreeMagickGrey(picture);
  StopMagick();
}
BENCHMARK(BM_MagickBlur)
    ->ArgNames({"sigma_x10", "quarter"})
    ->Args({15, 0})
    ->Args({40, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
