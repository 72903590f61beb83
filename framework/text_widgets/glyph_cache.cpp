#include "framework/text_widgets/glyph_cache.h"

namespace {

void EmptyEntries(GlyphCacheEntry* entries, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) entries[i] = GlyphCacheEntry{};
}

}  // namespace

bool GlyphCache::Initialise() {
  if (SetCount(kInitialCount) != kResultSuccess) return false;
  EmptyEntries(data, 0, count);
  return true;
}

GlyphCacheEntry* GlyphCache::EntryFor(uint32_t code) {
  if (code >= static_cast<uint32_t>(count)) {
    if (code > 0xFFFFu) return nullptr;  // UTF-16 units only
    const int32_t old_count = count;
    const int32_t wanted = static_cast<int32_t>((code / 256u + 1u) * 256u);
    if (SetCount(wanted) != kResultSuccess) return nullptr;
    EmptyEntries(data, old_count, count);
  }
  return &data[code];
}

void GlyphCache::Clear() {
  for (int32_t i = 0; i < count; ++i) {
    if (data[i].image != nullptr) data[i].image->destroy(1);
    data[i].image = nullptr;
  }
  Free();
}

GlyphCache* GetGlyphCache(FT_Face face) {
  return face != nullptr ? static_cast<GlyphCache*>(face->generic.data) : nullptr;
}

GlyphCache* GetOrCreateGlyphCache(FT_Face face) {
  if (face == nullptr) return nullptr;
  if (GlyphCache* cache = GetGlyphCache(face)) return cache;
  GlyphCache* cache = new GlyphCache;
  if (cache == nullptr) return nullptr;
  if (!cache->Initialise()) {
    delete cache;
    return nullptr;
  }
  face->generic.data = cache;
  face->generic.finalizer = nullptr;
  return cache;
}

void FreeGlyphCache(FT_Face face) {
  GlyphCache* cache = GetGlyphCache(face);
  if (cache == nullptr) return;
  cache->Clear();
  delete cache;
  face->generic.data = nullptr;
}
