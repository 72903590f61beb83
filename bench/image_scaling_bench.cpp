// Scaling a large picture down to a thumbnail and up by two, opaque and with
// mixed alpha, through the channel-wise scaled copy (with and without the box
// filter) and the alpha-weighted resampler; and the run-length holding of a
// large widget-like picture, compressed and decompressed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "framework/imaging/image.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kLarge = 4096;
constexpr int32_t kThumb = 512;

// Smooth colour with a little noise; with mixed alpha every pixel's alpha
// varies, so the resampler takes its float path wherever alphas differ.
void FillPicture(CImage* image, bool mixedAlpha) {
  CImNav nav(image);
  std::mt19937 random(1);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const uint32_t noise = random() & 0x0F;
      const uint32_t alpha = mixedAlpha ? ((x + y) & 0xFF) : 0xFF;
      row[x] = MakePixel(alpha, (x >> 4) + noise, (y >> 4) + noise, ((x + y) >> 5) + noise);
    }
  }
}

CImage* Source(bool mixedAlpha) {
  static CImage* images[2] = {nullptr, nullptr};
  CImage*& image = images[mixedAlpha ? 1 : 0];
  if (image == nullptr) {
    image = new CImage(kLarge, kLarge);
    FillPicture(image, mixedAlpha);
  }
  return image;
}

// Arguments: 0 down to the thumbnail or 1 up by two; 0 opaque or 1 mixed alpha.
void Scale(benchmark::State& state, bool resample, int32_t box) {
  const bool up = state.range(0) != 0;
  CImage* source = Source(state.range(1) != 0);
  const int32_t side = up ? kLarge * 2 : kThumb;
  CImage target(side, side);
  CImNav sourceNav(source);
  CImNav targetNav(&target);
  for (auto _ : state) {
    const ResultCode result =
        resample ? ResampleNavigator(&targetNav, &sourceNav) : ScaledCopy(&targetNav, &sourceNav, box);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(up ? side : kLarge) * (up ? side : kLarge));
}

void BM_ScaledCopy(benchmark::State& state) { Scale(state, false, 0); }
void BM_ScaledCopyBox(benchmark::State& state) { Scale(state, false, 1); }
void BM_ResampleNavigator(benchmark::State& state) { Scale(state, true, 0); }

BENCHMARK(BM_ScaledCopy)->ArgNames({"up", "alpha"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledCopyBox)->ArgNames({"up", "alpha"})->ArgsProduct({{0}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleNavigator)
    ->ArgNames({"up", "alpha"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

constexpr int32_t kHeld = 2048;

// A widget-like picture: uniform panels with a framed border and a row of
// noisy "text" every so often, which codes to about a tenth of its size.
void FillPanels(CImage* image) {
  CImNav nav(image);
  std::mt19937 random(2);
  for (int32_t y = 0; y < kHeld; ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < kHeld; ++x) {
      CPixel p = ((x / 256 + y / 256) % 2 == 0) ? 0xFFE0E0E0 : 0xFF303840;
      if (x % 256 < 2 || y % 256 < 2) p = 0xFF000000;
      if (y % 64 == 20 && x % 256 > 30 && x % 256 < 120) p = 0xFF000000u | random();
      if (x > 1900) p = 0x00000000u | (random() & 0xFFFFFF);  // transparent margin
      row[x] = p;
    }
  }
}

void BM_Compress(benchmark::State& state) {
  CImage image(kHeld, kHeld);
  FillPanels(&image);
  for (auto _ : state) {
    benchmark::DoNotOptimize(image.Compress());
    state.PauseTiming();
    image.Decompress();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kHeld * kHeld);
}
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond);

void BM_Decompress(benchmark::State& state) {
  CImage image(kHeld, kHeld);
  FillPanels(&image);
  image.Compress();
  for (auto _ : state) {
    benchmark::DoNotOptimize(image.Decompress());
    state.PauseTiming();
    image.Compress();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kHeld * kHeld);
}
BENCHMARK(BM_Decompress)->Unit(benchmark::kMillisecond);

}  // namespace
