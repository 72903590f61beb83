// 200 placed stickers, scaled and turned, each with the default drop
// shadow, rendered (resampled, lit with the renderer's relief lighting,
// glowing, shadowed) and laid into a 4000 x 3000 painting by the normal
// blend, beside pixman compositing the same pictures (each sticker's colour
// plane) with the same transforms, bilinear, OVER the same painting.
//
//   BM_RenderStickers/workers:N   ours, inline (0) or on N workers
//   BM_PixmanStickers             pixman, on the calling thread
//
// The stickers are six of 96 x 96 pixels with colour, height and gloss, as
// the sheet that ships has them; the placements are the same in both. The
// painting is cleared (untimed) before every run. pixman draws no relief,
// glow or shadow: the ratio is what the render costs beside placing the
// bare pictures. items_per_second is stickers per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/canvas/renderer.h"
#include "app/layers/placed_sticker.h"
#include "bench/bench_workers.h"
#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kStickers = 200;
constexpr int32_t kSide = 96;

uint32_t NextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// Six round-ish shapes of different colours with a swelling relief.
CStickerSheet* MakeSheet() {
  auto* sheet = new CStickerSheet();
  const CPixel colours[6] = {0xFFF0B030u, 0xFFD02040u, 0xFF40A040u, 0xFFF080C0u, 0xFFFFD040u, 0xFFE8E8D8u};
  for (int32_t s = 0; s < 6; ++s) {
    auto* colour = new CImage(kSide, kSide);
    auto* height = new CImage8(kSide, kSide);
    auto* gloss = new CImage8(kSide, kSide);
    CImNav c(colour);
    CImNav8 h(height);
    CImNav8 g(gloss);
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        const double dx = (x + 0.5) / kSide - 0.5;
        const double dy = (y + 0.5) / kSide - 0.5;
        const double a = std::atan2(dy, dx);
        const double edge = 0.3 + 0.12 * std::cos((s + 3) * a);
        const double inside = std::clamp((edge - std::hypot(dx, dy)) * kSide, 0.0, 1.0);
        const double swell = std::clamp((edge - std::hypot(dx, dy)) * kSide / 8.0, 0.0, 1.0);
        c.GetRow(y)[x] = (static_cast<CPixel>(inside * 255 + 0.5) << 24) | (colours[s] & 0x00FFFFFFu);
        h.GetRow(y)[x] = static_cast<uint8_t>(swell * 255 + 0.5);
        g.GetRow(y)[x] = static_cast<uint8_t>(inside * 8 + 0.5);
      }
    }
    (void)sheet->SetStickerPlane(s, 4, colour);
    (void)sheet->SetStickerPlane(s, 5, height);
    (void)sheet->SetStickerPlane(s, 6, gloss);
  }
  sheet->SetGrid(3, 2);
  sheet->SetSize(3 * kSide, 2 * kSide);
  return sheet;
}

struct Placement {
  int32_t sticker;
  float x;
  float y;
  float scale;
  float angle;
};

std::vector<Placement> MakePlacements() {
  std::vector<Placement> out;
  uint32_t seed = 169;
  for (int32_t i = 0; i < kStickers; ++i) {
    Placement p;
    p.sticker = static_cast<int32_t>(NextRandom(seed) % 6);
    p.x = static_cast<float>(NextRandom(seed) % kWidth);
    p.y = static_cast<float>(NextRandom(seed) % kHeight);
    p.scale = 0.6f + static_cast<float>(NextRandom(seed) % 1000) / 500.0f;  // 0.6 .. 2.6
    p.angle = static_cast<float>(NextRandom(seed) % 1000) / 1000.0f;
    out.push_back(p);
  }
  return out;
}

struct Scene {
  Scene() : sheet(MakeSheet()), placements(MakePlacements()), painting(kWidth, kHeight) {
    (void)renderer.SetUpLights();
    SetProgramRenderer(&renderer);
  }
  ~Scene() {
    SetProgramRenderer(nullptr);
    sheet->Release();
  }
  void Clear() { std::memset(painting.GetPixels(), 0, static_cast<size_t>(kWidth) * kHeight * 4); }

  CTN3Renderer renderer;
  CStickerSheet* sheet;
  std::vector<Placement> placements;
  CImage painting;
};

Scene& TheScene() {
  static Scene* scene = new Scene();
  return *scene;
}

void BM_RenderStickers(benchmark::State& state) {
  bench_workers::UseWorkers(static_cast<int32_t>(state.range(0)));
  Scene& scene = TheScene();
  for (auto _ : state) {
    state.PauseTiming();
    scene.Clear();
    state.ResumeTiming();
    for (const Placement& p : scene.placements) {
      PlacedSticker sticker;
      sticker.placement.sheet.Reset(scene.sheet);
      sticker.placement.stickerIndex = p.sticker;
      sticker.placement.positionX = p.x;
      sticker.placement.positionY = p.y;
      sticker.placement.scale = p.scale;
      sticker.placement.angle = p.angle;
      (void)sticker.Render(0, Point{kWidth, kHeight});
      if (sticker.image == nullptr) continue;
      const Rect place{std::max(sticker.bounds.left, 0), std::max(sticker.bounds.top, 0),
                       std::min(sticker.bounds.right, kWidth), std::min(sticker.bounds.bottom, kHeight)};
      if (place.IsEmpty()) continue;
      const Rect inside{place.left - sticker.bounds.left, place.top - sticker.bounds.top,
                        place.right - sticker.bounds.left, place.bottom - sticker.bounds.top};
      CImNav source(sticker.image, &inside);
      CImNav target(&scene.painting, &place);
      (void)BlendImages(target, source, target, kBlendNormal);
    }
    benchmark::ClobberMemory();
  }
  bench_workers::RestoreWorkers();
  state.SetItemsProcessed(state.iterations() * kStickers);
}

// The sticker's colour plane premultiplied, as pixman reads it.
std::vector<uint32_t> Premultiplied(CImageBase* plane) {
  std::vector<uint32_t> out(static_cast<size_t>(kSide) * kSide);
  CImNav nav(plane);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      const CPixel p = nav.GetRow(y)[x];
      const uint32_t a = p >> 24;
      uint32_t q = a << 24;
      for (const int shift : {16, 8, 0}) q |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
      out[static_cast<size_t>(y) * kSide + x] = q;
    }
  }
  return out;
}

void BM_PixmanStickers(benchmark::State& state) {
  Scene& scene = TheScene();
  std::vector<std::vector<uint32_t>> pixels;
  std::vector<pixman_image_t*> pictures;
  for (int32_t s = 0; s < 6; ++s) {
    pixels.push_back(Premultiplied(scene.sheet->GetStickerAt(s)->GetPlane(4)));
    pictures.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, pixels.back().data(), kSide * 4));
    pixman_image_set_filter(pictures.back(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  pixman_image_t* painting = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                      reinterpret_cast<uint32_t*>(scene.painting.GetPixels()),
                                                      kWidth * 4);
  const Point largest = scene.sheet->GetMaxStickerSize();
  for (auto _ : state) {
    state.PauseTiming();
    scene.Clear();
    state.ResumeTiming();
    for (const Placement& p : scene.placements) {
      // The render's size: the base size over the largest side, times the scale.
      const double s = 100.0 / std::max(largest.x, largest.y) * p.scale;
      const double theta = p.angle * 6.283185307179586;
      const double half = kSide * s / 2;
      const double reach = half * (std::fabs(std::cos(theta)) + std::fabs(std::sin(theta)));
      const int32_t left = static_cast<int32_t>(std::floor(p.x - reach - 1));
      const int32_t top = static_cast<int32_t>(std::floor(p.y - reach - 1));
      const int32_t size = static_cast<int32_t>(std::ceil(2 * reach + 3));
      // Destination pixel (left + i, top + j) to sticker pixels: about the
      // centre, turned back and scaled down.
      pixman_f_transform forward;
      pixman_f_transform_init_identity(&forward);
      pixman_f_transform_translate(&forward, nullptr, -kSide / 2.0, -kSide / 2.0);
      pixman_f_transform_scale(&forward, nullptr, s, s);
      pixman_f_transform_rotate(&forward, nullptr, std::cos(theta), std::sin(theta));
      pixman_f_transform_translate(&forward, nullptr, p.x - left, p.y - top);
      pixman_f_transform inverse;
      pixman_f_transform_invert(&inverse, &forward);
      pixman_transform transform;
      pixman_transform_from_pixman_f_transform(&transform, &inverse);
      pixman_image_t* picture = pictures[static_cast<size_t>(p.sticker)];
      pixman_image_set_transform(picture, &transform);
      pixman_image_composite32(PIXMAN_OP_OVER, picture, nullptr, painting, 0, 0, 0, 0, left, top, size, size);
    }
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* picture : pictures) pixman_image_unref(picture);
  pixman_image_unref(painting);
  state.SetItemsProcessed(state.iterations() * kStickers);
}

double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

BENCHMARK(BM_RenderStickers)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(4)
    ->ComputeStatistics("min", Fastest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PixmanStickers)->ComputeStatistics("min", Fastest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
