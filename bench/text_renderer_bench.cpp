// Text on FreeType: a 40-character caption drawn with an empty glyph cache
// (cold) and with a filled one (warm), measuring 1,000 different labels, and
// what the glyph cache holds after 2,000 distinct CJK characters.
//
// The fonts come from this machine's fontconfig: Liberation Sans for the
// captions, and the first CJK family found for the cache. Without a CJK font
// the fallback face lacks those characters: nothing is drawn or cached for
// them and the counters show only the grown table ("cjk_glyphs_in_font" 0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/resource_pool.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/glyph_cache.h"
#include "framework/text_widgets/text_renderer.h"
#include "platform/backend.h"

namespace {

// The surroundings the fonts need, made once for the whole program.
struct FontWorld {
  FontWorld() {
    plat::SelectBackend(plat::Backend::kX11);  // fontconfig's installed fonts
    SetAppResourcePools(&pools);
    StartFreeType();
    BuildCoverageTables(1.0f);
  }
  CResourcePoolSet pools;
};

FontWorld& World() {
  static FontWorld world;
  return world;
}

constexpr char16_t kCaption[] = u"Brush size 24 px, opacity 80 %, flow 55.";  // 40 characters

void UseCaptionFont(CTextRenderer& renderer) {
  World();
  renderer.font_name = u"Liberation Sans";
  renderer.pixel_size = 13;
  renderer.colour = 0xFF202020u;
}

void BM_CaptionCold(benchmark::State& state) {
  CTextRenderer renderer;
  UseCaptionFont(renderer);
  CImage image(260, 18);
  renderer.RenderText(kCaption, &image, 0);
  const FT_Face face = renderer.font->GetFace();
  for (auto _ : state) {
    FreeGlyphCache(face);
    benchmark::DoNotOptimize(renderer.RenderText(kCaption, &image, 0));
  }
}
BENCHMARK(BM_CaptionCold);

void BM_CaptionWarm(benchmark::State& state) {
  CTextRenderer renderer;
  UseCaptionFont(renderer);
  CImage image(260, 18);
  renderer.RenderText(kCaption, &image, 0);
  for (auto _ : state) benchmark::DoNotOptimize(renderer.RenderText(kCaption, &image, 0));
}
BENCHMARK(BM_CaptionWarm);

void BM_MeasureThousandLabels(benchmark::State& state) {
  CTextRenderer renderer;
  UseCaptionFont(renderer);
  static const char16_t* const kWords[] = {u"Brush", u"Layer", u"Opacity", u"Canvas", u"Palette", u"Smudge",
                                           u"Watercolour", u"Pencil", u"Airbrush", u"Blend"};
  std::vector<vCString> labels;
  for (int i = 0; i < 1000; ++i) {
    labels.push_back(vCString(kWords[i % 10]) + vCString(u" ") + vCString(kWords[(i / 10) % 10]).PlusInt(i));
  }
  for (auto _ : state) {
    int64_t total = 0;
    for (const vCString& label : labels) total += renderer.MeasureWidth(label);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MeasureThousandLabels);

// Bytes the face's cache holds: its table and every glyph image with its pixels.
int64_t CacheBytes(FT_Face face, int64_t& images) {
  GlyphCache* cache = GetGlyphCache(face);
  images = 0;
  if (cache == nullptr) return 0;
  int64_t bytes = static_cast<int64_t>(cache->capacity) * static_cast<int64_t>(sizeof(GlyphCacheEntry));
  for (int32_t i = 0; i < cache->count; ++i) {
    const CImage8* image = cache->data[i].image;
    if (image == nullptr) continue;
    ++images;
    bytes += static_cast<int64_t>(sizeof(CImage8)) + static_cast<int64_t>(image->GetRowBytes()) * image->GetHeight();
  }
  return bytes;
}

void BM_GlyphCacheTwoThousandCjk(benchmark::State& state) {
  CTextRenderer renderer;
  UseCaptionFont(renderer);
  renderer.font_name = u"Noto Sans CJK SC";
  CImage image(700, 18);
  std::vector<vCString> lines;
  for (int line = 0; line < 50; ++line) {
    std::u16string text;
    for (int k = 0; k < 40; ++k) text.push_back(static_cast<char16_t>(0x4E00 + line * 40 + k));
    lines.push_back(vCString(text.c_str()));
  }
  renderer.RenderText(lines[0], &image, 0);
  const FT_Face face = renderer.font->GetFace();
  int64_t present = 0;
  for (int c = 0; c < 2000; ++c) present += FT_Get_Char_Index(face, 0x4E00 + c) != 0 ? 1 : 0;
  for (auto _ : state) {
    FreeGlyphCache(face);
    for (const vCString& text : lines) benchmark::DoNotOptimize(renderer.RenderText(text, &image, 0));
  }
  int64_t images = 0;
  const int64_t bytes = CacheBytes(face, images);
  state.counters["cache_bytes"] = static_cast<double>(bytes);
  state.counters["cached_images"] = static_cast<double>(images);
  state.counters["cjk_glyphs_in_font"] = static_cast<double>(present);
}
BENCHMARK(BM_GlyphCacheTwoThousandCjk)->Unit(benchmark::kMillisecond);

}  // namespace
