// BlendImages in the four modes that have row loops, beside pixman's composite
// of the same operator on the same pixels, so the ratio is read from one run:
//
//   normal         pixman OVER           (source over destination)
//   behind         pixman OVER_REVERSE   (destination over source)
//   normal inside  pixman ATOP           (source over destination, within its alpha)
//   replace        pixman SRC
//
// Both composite in place into the destination, 256 x 256 pixels (in cache)
// and 2048 x 2048 (from memory) of mixed colours and alphas, put back
// (untimed) before every run so that each run sees the same pixels. pixman
// reads the words as premultiplied, the program as straight alpha: the
// arithmetic differs, the work per pixel is the same kind. The program's rows
// run in each form the processor has (row_form 0 plain x86-64, 1 AVX2,
// 2 AVX-512); pixman picks its own. items_per_second is pixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"

namespace {

void FillMixed(CImage& image, uint32_t seed) {
  CImNav nav(&image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[x] = seed;
    }
  }
}

// The destination's pixels as they were, to put back before each run.
class Pristine {
 public:
  explicit Pristine(CImage& image) : nav_(&image), saved_(Bytes() / sizeof(CPixel)) {
    std::memcpy(saved_.data(), nav_.GetPixels(), Bytes());
  }
  void Restore() { std::memcpy(nav_.GetPixels(), saved_.data(), Bytes()); }

 private:
  size_t Bytes() const {
    return static_cast<size_t>(nav_.GetStride()) * static_cast<size_t>(nav_.GetHeight()) * sizeof(CPixel);
  }
  CImNav nav_;
  std::vector<CPixel> saved_;
};

struct Pair {
  int32_t mode;
  pixman_op_t op;
};

constexpr Pair kPairs[] = {
    {kBlendNormal, PIXMAN_OP_OVER},
    {kBlendBehind, PIXMAN_OP_OVER_REVERSE},
    {kBlendNormalInside, PIXMAN_OP_ATOP},
    {kBlendReplace, PIXMAN_OP_SRC},
};

void BM_BlendImages(benchmark::State& state) {
  const int32_t mode = kPairs[state.range(0)].mode;
  const int32_t side = static_cast<int32_t>(state.range(1));
  if (!SetRowTarget(static_cast<RowTarget>(state.range(2)))) {
    state.SkipWithError("the processor lacks this row form");
    return;
  }
  CImage source(side, side);
  CImage destination(side, side);
  FillMixed(source, 12345);
  FillMixed(destination, 67890);
  Pristine pristine(destination);
  CImNav source_nav(&source);
  CImNav destination_nav(&destination);
  for (auto _ : state) {
    state.PauseTiming();
    pristine.Restore();
    state.ResumeTiming();
    benchmark::DoNotOptimize(BlendImages(destination_nav, source_nav, destination_nav, mode));
    benchmark::ClobberMemory();
  }
  SetRowTarget(BestRowTarget());
  state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_Pixman(benchmark::State& state) {
  const pixman_op_t op = kPairs[state.range(0)].op;
  const int32_t side = static_cast<int32_t>(state.range(1));
  CImage source(side, side);
  CImage destination(side, side);
  FillMixed(source, 12345);
  FillMixed(destination, 67890);
  Pristine pristine(destination);
  CImNav source_nav(&source);
  CImNav destination_nav(&destination);
  const int stride = source_nav.GetStride() * static_cast<int>(sizeof(CPixel));
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side,
                                                 reinterpret_cast<uint32_t*>(source_nav.GetPixels()), stride);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side,
                                                 reinterpret_cast<uint32_t*>(destination_nav.GetPixels()), stride);
  for (auto _ : state) {
    state.PauseTiming();
    pristine.Restore();
    state.ResumeTiming();
    pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, side, side);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * side * side);
}

void OursArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"normal_behind_inside_replace", "side", "row_form"})
      ->ArgsProduct({{0, 1, 2, 3}, {256, 2048}, {kRowPlain, kRowAvx2, kRowAvx512}})
      ->Unit(benchmark::kMicrosecond);
}

void PixmanArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"normal_behind_inside_replace", "side"})
      ->ArgsProduct({{0, 1, 2, 3}, {256, 2048}})
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BlendImages)->Apply(OursArgs);
BENCHMARK(BM_Pixman)->Apply(PixmanArgs);

}  // namespace
