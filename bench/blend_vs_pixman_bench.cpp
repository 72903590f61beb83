// BlendImages in the four modes that have row loops, beside pixman's composite
// of the same operator on the same pixels, so the ratio is read from one run:
//
//   normal         pixman OVER           (source over destination)
//   behind         pixman OVER_REVERSE   (destination over source)
//   normal inside  pixman ATOP           (source over destination, within its alpha)
//   replace        pixman SRC
//
// Both composite in place into the destination, 256 x 256 pixels (in cache)
// and 2048 x 2048 (from memory), put back (untimed) before every run so that
// each run sees the same pixels. Two kinds of pixels (the painting argument):
//
//   0 mixed     every word random: every pixel of both images translucent
//               bar one in 128, the worst case of the straight-alpha rule;
//   1 painting  two layers as a painting holds them (PaintStrokes below):
//               about a sixth of each transparent, a quarter soft edges and
//               glazes, the rest opaque paint; the 256 x 256 case is the
//               top-left corner of the 2048 x 2048 layers.
//
// pixman reads the words as premultiplied, the program as straight alpha: the
// arithmetic differs, the work per pixel is the same kind, and pixman too
// passes over transparent and copies opaque source pixels. The program's rows
// run in each form the processor has (row_form 0 plain x86-64, 1 AVX2,
// 2 AVX-512); pixman picks its own. items_per_second is pixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"

namespace {

constexpr int32_t kLayerSide = 2048;

uint32_t NextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

std::vector<CPixel> MixedPixels(int32_t side, uint32_t seed) {
  std::vector<CPixel> pixels(static_cast<size_t>(side) * static_cast<size_t>(side));
  for (CPixel& p : pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = seed;
  }
  return pixels;
}

// A layer of brush strokes on a transparent ground, 2048 x 2048: 349 strokes
// of a round tip 2 to 40 pixels in radius, each of 10 to 69 dabs half a radius
// apart along a path that turns by up to 0.3 radians a dab and wraps round the
// edges. A dab is opaque inside two thirds of its radius and fades to nothing
// at the rim; seven strokes in ten are opaque paint, the rest glazes of alpha
// 64 to 223; a pixel keeps the most opaque dab that touched it. Transparent
// pixels are 0, as a cleared layer holds them.
std::vector<CPixel> PaintStrokes(uint32_t seed) {
  const int32_t side = kLayerSide;
  std::vector<CPixel> pixels(static_cast<size_t>(side) * side, 0);
  const int32_t strokes = side * side / 12000;
  for (int32_t s = 0; s < strokes; ++s) {
    const uint32_t colour = NextRandom(seed) & 0xFFFFFFu;
    const uint32_t opacity = NextRandom(seed) % 10 < 7 ? 255 : 64 + NextRandom(seed) % 160;
    const float radius = 2.0f + static_cast<float>(NextRandom(seed) % 1000) * 0.038f;
    float x = static_cast<float>(NextRandom(seed) % side);
    float y = static_cast<float>(NextRandom(seed) % side);
    float direction = static_cast<float>(NextRandom(seed) % 6283) / 1000.0f;
    const uint32_t dabs = 10 + NextRandom(seed) % 60;
    for (uint32_t d = 0; d < dabs; ++d) {
      const int32_t x0 = std::max(0, static_cast<int32_t>(x - radius));
      const int32_t x1 = std::min(side - 1, static_cast<int32_t>(x + radius) + 1);
      const int32_t y0 = std::max(0, static_cast<int32_t>(y - radius));
      const int32_t y1 = std::min(side - 1, static_cast<int32_t>(y + radius) + 1);
      for (int32_t py = y0; py <= y1; ++py) {
        for (int32_t px = x0; px <= x1; ++px) {
          const float dx = static_cast<float>(px) - x, dy = static_cast<float>(py) - y;
          const float cover = std::min(1.0f, (radius - std::sqrt(dx * dx + dy * dy)) / (radius / 3.0f));
          if (cover <= 0.0f) continue;
          const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(opacity) * cover + 0.5f);
          CPixel& p = pixels[static_cast<size_t>(py) * side + px];
          if (alpha > (p >> 24)) p = (alpha << 24) | colour;
        }
      }
      x = std::fmod(x + std::cos(direction) * radius * 0.5f + static_cast<float>(side), static_cast<float>(side));
      y = std::fmod(y + std::sin(direction) * radius * 0.5f + static_cast<float>(side), static_cast<float>(side));
      direction += (static_cast<float>(NextRandom(seed) % 1000) / 1000.0f - 0.5f) * 0.6f;
    }
  }
  return pixels;
}

// The top-left side x side corner of a layer.
std::vector<CPixel> Corner(const std::vector<CPixel>& layer, int32_t side) {
  std::vector<CPixel> pixels(static_cast<size_t>(side) * side);
  for (int32_t y = 0; y < side; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * side], &layer[static_cast<size_t>(y) * kLayerSide],
                static_cast<size_t>(side) * sizeof(CPixel));
  return pixels;
}

// The source's or the destination's pixels of a case, made once per process.
const std::vector<CPixel>& Pixels(bool painting, bool source, int32_t side) {
  static std::map<std::tuple<bool, bool, int32_t>, std::vector<CPixel>> made;
  std::vector<CPixel>& pixels = made[{painting, source, side}];
  if (!pixels.empty()) return pixels;
  const uint32_t seed = source ? 12345 : 67890;
  if (!painting) {
    pixels = MixedPixels(side, seed);
  } else if (side == kLayerSide) {
    pixels = PaintStrokes(seed);
  } else {
    pixels = Corner(Pixels(true, source, kLayerSide), side);
  }
  return pixels;
}

void Fill(CImage& image, const std::vector<CPixel>& pixels) {
  CImNav nav(&image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    std::memcpy(nav.GetRow(y), &pixels[static_cast<size_t>(y) * nav.GetWidth()],
                static_cast<size_t>(nav.GetWidth()) * sizeof(CPixel));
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

// The images of one case: range(1) the side, range(2) the kind of pixels.
struct Images {
  explicit Images(const benchmark::State& state)
      : side(static_cast<int32_t>(state.range(1))), source(side, side), destination(side, side) {
    const bool painting = state.range(2) != 0;
    Fill(source, Pixels(painting, true, side));
    Fill(destination, Pixels(painting, false, side));
  }
  int32_t side;
  CImage source;
  CImage destination;
};

void BM_BlendImages(benchmark::State& state) {
  const int32_t mode = kPairs[state.range(0)].mode;
  if (!SetRowTarget(static_cast<RowTarget>(state.range(3)))) {
    state.SkipWithError("the processor lacks this row form");
    return;
  }
  Images images(state);
  Pristine pristine(images.destination);
  CImNav source_nav(&images.source);
  CImNav destination_nav(&images.destination);
  for (auto _ : state) {
    state.PauseTiming();
    pristine.Restore();
    state.ResumeTiming();
    benchmark::DoNotOptimize(BlendImages(destination_nav, source_nav, destination_nav, mode));
    benchmark::ClobberMemory();
  }
  SetRowTarget(BestRowTarget());
  state.SetItemsProcessed(state.iterations() * images.side * images.side);
}

void BM_Pixman(benchmark::State& state) {
  const pixman_op_t op = kPairs[state.range(0)].op;
  Images images(state);
  const int32_t side = images.side;
  Pristine pristine(images.destination);
  CImNav source_nav(&images.source);
  CImNav destination_nav(&images.destination);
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

// The machine is shared: the fastest repetition is the one least disturbed.
double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

void OursArgs(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", Fastest)
      ->ArgNames({"normal_behind_inside_replace", "side", "painting", "row_form"})
      ->ArgsProduct({{0, 1, 2, 3}, {256, kLayerSide}, {0, 1}, {kRowPlain, kRowAvx2, kRowAvx512}})
      ->Unit(benchmark::kMicrosecond);
}

void PixmanArgs(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", Fastest)
      ->ArgNames({"normal_behind_inside_replace", "side", "painting"})
      ->ArgsProduct({{0, 1, 2, 3}, {256, kLayerSide}, {0, 1}})
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BlendImages)->Apply(OursArgs);
BENCHMARK(BM_Pixman)->Apply(PixmanArgs);

}  // namespace
