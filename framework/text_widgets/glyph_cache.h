#pragma once
// The glyph cache of one FreeType face: coverage images, advances and glyph
// indexes of the glyphs drawn at the face's current size, indexed by UTF-16
// character code (not by glyph index) so that a caption drawn again costs a
// table look-up a character, and the kerning of the pairs of characters met. It hangs on the face's client-data field; the font frees it
// whenever the face's size changes and when the face is closed, so every
// renderer sharing the face sees the same, current cache.
//
// Main thread only.
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/array.h"
#include "framework/imaging/image_depths.h"

struct GlyphCacheEntry {
  CImage8* image = nullptr;  // owned; null until the glyph is drawn
  int32_t top_offset = 0;    // bitmap top minus the pen's pixel y when it was rendered
  int32_t left_offset = 0;   // bitmap left minus the pen's pixel x when it was rendered
  int32_t advance = -1;      // 26.6; -1 while unknown
  int64_t glyph = -1;        // the face's glyph index; -1 while unknown
};

class GlyphCache : public vCArray<GlyphCacheEntry> {
 public:
  static constexpr int32_t kInitialCount = 768;

  // Entries for codes 0 to 767, all empty; false when memory runs out.
  bool Initialise();
  // The entry of the code, growing the table to the next multiple of 256 above
  // the code when needed; null when that growth fails.
  GlyphCacheEntry* EntryFor(uint32_t code);
  // Deletes every entry's image and frees the tables.
  void Clear();

  // The kerning of a pair of characters as stored, in a table of recent
  // pairs; false when the pair is not there.
  bool FindKerning(uint32_t left, uint32_t right, FT_Pos* value) const;
  // Keeps a pair's kerning (nothing when memory runs out).
  void StoreKerning(uint32_t left, uint32_t right, FT_Pos value);

  ~GlyphCache();

 private:
  struct KerningSlot {
    uint32_t pair = 0xFFFFFFFFu;  // left << 16 | right; no pair of UTF-16 units is all ones twice
    FT_Pos value = 0;
  };
  static constexpr uint32_t kKerningSlots = 4096;
  KerningSlot* kerning_ = nullptr;
};

// The face's cache, or null when it has none.
GlyphCache* GetGlyphCache(FT_Face face);
// The face's cache, made (with its first 768 entries) when missing; null when
// that fails.
GlyphCache* GetOrCreateGlyphCache(FT_Face face);
// Clears and deletes the face's cache and empties the client-data field.
void FreeGlyphCache(FT_Face face);
