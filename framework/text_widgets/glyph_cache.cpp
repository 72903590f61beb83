/*
 * Attaches to a FreeType face a table of glyph entries indexed by character code and a smaller
 * table of kerning values, both reached through the face's generic.data pointer.
 * GetOrCreateGlyphCache makes the cache on first demand, EntryFor hands out slots and grows the
 * table, and the kerning table is allocated by the first StoreKerning. FreeGlyphCache must call
 * Clear before the delete, because the destructor's own body frees the kerning table but destroys
 * no images.
 */
#include "framework/text_widgets/glyph_cache.h"

#include "framework/core/memory_hooks.h"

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
    // Rounds up to a whole block: code 2309 gives (9 + 1) * 256 = 2560 entries, and the largest
    // code, 0xFFFF, gives 65536.
    const int32_t wanted = static_cast<int32_t>((code / 256u + 1u) * 256u);
    if (SetCount(wanted) != kResultSuccess) return nullptr;
    // Resets the new entries alone; the lower ones still own their images.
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
  MemFree(kerning_);
  kerning_ = nullptr;
}

GlyphCache::~GlyphCache() { MemFree(kerning_); }

namespace {

// The product wraps at 32 bits and its top 12 bits are the slot, so this shift and kKerningSlots
// must change together.
uint32_t KerningSlotOf(uint32_t pair) { return (pair * 2654435761u) >> 20; }  // 12 bits: 4096 slots

}  // namespace

bool GlyphCache::FindKerning(uint32_t left, uint32_t right, FT_Pos* value) const {
  if (kerning_ == nullptr || left > 0xFFFFu || right > 0xFFFFu) return false;
  const uint32_t pair = (left << 16) | right;
  const KerningSlot& slot = kerning_[KerningSlotOf(pair)];
  // Different pairs can share a slot, so the stored pair decides whether this is a hit.
  if (slot.pair != pair) return false;
  *value = slot.value;
  return true;
}

void GlyphCache::StoreKerning(uint32_t left, uint32_t right, FT_Pos value) {
  if (left > 0xFFFFu || right > 0xFFFFu) return;
  if (kerning_ == nullptr) {
    kerning_ = static_cast<KerningSlot*>(MemAlloc(kKerningSlots * sizeof(KerningSlot)));
    if (kerning_ == nullptr) return;
    for (uint32_t i = 0; i < kKerningSlots; ++i) kerning_[i] = KerningSlot{};
  }
  const uint32_t pair = (left << 16) | right;
  // Replaces whichever pair held the slot; the loser simply misses next time.
  kerning_[KerningSlotOf(pair)] = {pair, value};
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
  // FreeType calls no finalizer when it closes the face, so FreeGlyphCache has to run before that.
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
