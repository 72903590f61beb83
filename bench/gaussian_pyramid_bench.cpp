// Cost of building the whole pyramid of a 4096 x 4096 image, 32-bit colour
// (opaque, and with transparent holes that take the colour-borrowing path)
// and 8-bit mask, and of updating a 256 x 256 rectangle of the colour image.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/imaging/gaussian_pyramid.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

namespace {

// Times pyramid building and partial updating on synthetic noise images. The images are created on
// first request and kept for the whole process, so later benchmarks and repeated runs read the
// same pixels; fixed seeds make those pixels identical from run to run.
constexpr int32_t kSide = 4096;

// Linear congruential step modulo 2^32: unsigned wraparound is intended, and the caller's state
// advances with each call.
uint32_t Noise(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state;
}

CImage& ColourImage(bool holes) {
  static CImage* images[2] = {};
  CImage*& image = images[holes ? 1 : 0];
  if (image == nullptr) {
    image = new CImage(kSide, kSide);
    auto* p = reinterpret_cast<uint32_t*>(image->GetPixels());
    uint32_t state = 7;
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        // Cells of 24 x 24 pixels, a third of them holes in diagonal bands: x=30, y=50 gives
        // 1+2=3, a hole; x=30, y=0 gives 1, colour.
        const bool hole = holes && ((x / 24) + (y / 24)) % 3 == 0;
        p[static_cast<int64_t>(y) * kSide + x] = hole ? 0 : (Noise(state) | 0xFF000000u);
      }
    }
  }
  return *image;
}

CImage8& MaskImage() {
  static CImage8* image = [] {
    auto* made = new CImage8(kSide, kSide);
    uint32_t state = 11;
    // The top byte is taken because the low bits of such a generator repeat after very short
    // periods.
    for (int64_t i = 0; i < int64_t{kSide} * kSide; ++i) made->GetPixels()[i] = static_cast<uint8_t>(Noise(state) >> 24);
    return made;
  }();
  return *image;
}

void ReportPixels(benchmark::State& state) {
  // Counts source pixels only, not those of the smaller levels.
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void BM_BuildColourPyramid(benchmark::State& state) {
  CImage& image = ColourImage(state.range(0) != 0);
  CGaussianPyramid pyramid;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pyramid.Build(&image));
    benchmark::ClobberMemory();
  }
  ReportPixels(state);
}
BENCHMARK(BM_BuildColourPyramid)->ArgName("holes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BuildMaskPyramid(benchmark::State& state) {
  CGaussianPyramid pyramid;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pyramid.Build(&MaskImage()));
    benchmark::ClobberMemory();
  }
  ReportPixels(state);
}
BENCHMARK(BM_BuildMaskPyramid)->Unit(benchmark::kMillisecond);

void BM_UpdateColourRect(benchmark::State& state) {
  CImage& image = ColourImage(true);
  CGaussianPyramid pyramid;
  // Built once outside the timed loop, so only the update is measured.
  pyramid.Build(&image);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pyramid.UpdateRect(&image, 1000, 1200, 1256, 1456));
    benchmark::ClobberMemory();
  }
  // Matches the rectangle above: 1256-1000 by 1456-1200.
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_UpdateColourRect)->Unit(benchmark::kMicrosecond);

}  // namespace
