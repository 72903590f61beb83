/*
 * Measures text, breaks it into lines and draws it with FreeType into 8-bit or 32-bit images.
 * Public calls first run SelectFace, which sizes the face and sets line_height; the measuring and
 * drawing methods then work on that face. DrawLines splits or wraps the text, places each line by
 * its measured width and hands it to DrawGlyphRun, which composites glyph bitmaps and underlines.
 * Pen positions are 26.6 fixed point, 64 units to a pixel, with the baseline counted upward from
 * the bottom row. Measuring and drawing share the glyph cache, so either may fill in an advance
 * the other reads.
 */
#include "framework/text_widgets/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include FT_GLYPH_H

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/glyph_cache.h"

namespace {

uint8_t g_dark_coverage[256];
uint8_t g_light_coverage[256];

// Fills both tables with the identity during static initialisation, so text drawn before
// BuildCoverageTables runs keeps FreeType's coverage unchanged.
struct IdentityTables {
  IdentityTables() {
    for (int i = 0; i < 256; ++i) {
      g_dark_coverage[i] = static_cast<uint8_t>(i);
      g_light_coverage[i] = static_cast<uint8_t>(i);
    }
  }
} g_identity_tables;

// A line may end after any of these characters, which stay on the line they close. A tab is not
// among them.
constexpr char16_t kBreakSet[] = u" .,:;()_-+={[}]`~!@#$%^&*|\\<>/?";
constexpr int32_t kBreakChunk = 64;
// Only the chunks measured by the break finder use it.
int32_t g_break_positions[kBreakChunk + 1];

bool IsBreakChar(char16_t c) {
  for (const char16_t* p = kBreakSet; *p != 0; ++p) {
    if (*p == c) return true;
  }
  return false;
}
bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
bool IsStripped(char16_t c) { return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r'; }

int32_t Length(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// The length of the text, but no more than count when count is above 0.
int32_t LengthUpTo(const char16_t* text, int32_t count) {
  int32_t n = 0;
  while (text[n] != 0 && (count <= 0 || n < count)) ++n;
  return n;
}

// Halves to the even neighbour, as every float-to-integer step here.
int64_t Round(double value) { return static_cast<int64_t>(std::nearbyint(value)); }
// Rounds a 26.6 value to a whole pixel, halves upward: 31 gives 0, 32 gives 64.
int64_t Snap(int64_t v) { return (v + 32) & ~int64_t{63}; }

// Calls visit(start, length) for each piece of text[0, length) between
// separator characters, stripped of tabs, blanks and line ends at both ends,
// until visit answers false.
template <typename IsSeparator, typename Visit>
void ForEachStrippedPiece(const char16_t* text, int32_t length, IsSeparator separator, Visit visit) {
  int32_t from = 0;
  // i runs up to length itself so that the last piece is visited too, even when it is empty:
  // "a\n\nb" split at line feeds gives three pieces, the middle one of length 0.
  for (int32_t i = 0; i <= length; ++i) {
    if (i < length && !separator(text[i])) continue;
    int32_t first = from;
    // Stripping also removes the other half of a CR LF pair, so "a\r\nb" yields "a" and "b"
    // whichever of the two characters is the separator.
    int32_t last = i;
    while (first < last && IsStripped(text[first])) ++first;
    while (last > first && IsStripped(text[last - 1])) --last;
    if (!visit(text + first, last - first)) return;
    from = i + 1;
  }
}

bool IsCarriageReturn(char16_t c) { return c == u'\r'; }
bool IsLineFeed(char16_t c) { return c == u'\n'; }

// One pixel's worth of coverage v (0 to 255) into an image.
struct PixelWriter {
  uint8_t* base = nullptr;
  intptr_t row_bytes = 0;
  int32_t depth = 0;  // 8 or 32
  int32_t blend = 0;
  uint32_t colour = 0;

  uint8_t* Row(int32_t y) const { return base + static_cast<intptr_t>(y) * row_bytes; }

  void Put(uint8_t* row, int32_t x, uint32_t v) const {
    if (depth == 8) {
      uint8_t& pixel = row[x];
      // Keeps the larger value, so where glyphs overlap, a faint edge cannot thin out ink that is
      // already there.
      if (v > pixel) pixel = static_cast<uint8_t>(v);
      return;
    }
    uint32_t pixel;
    std::memcpy(&pixel, row + static_cast<intptr_t>(x) * 4, 4);
    // Scales the colour's alpha, its top byte, by the coverage. Full coverage gives the alpha
    // itself, 256 * (colour >> 8) >> 24, and that product still fits 32 bits; coverage 127 with
    // alpha 255 gives 127.
    const uint32_t a = ((v + 1u) * (colour >> 8)) >> 24;
    if (blend == 0) {
      // Without blending the pixel is replaced, not mixed, and only where its alpha is below the
      // coverage. This builds text on a cleared image and keeps the stronger of two overlapping
      // edges.
      if ((pixel >> 24) < v) pixel = (colour & 0x00FFFFFFu) | (a << 24);
    } else {
      if (a == 0) return;
      if (a == 255) {
        pixel = (colour & 0x00FFFFFFu) | 0xFF000000u;
      } else if (((pixel ^ colour) & 0x00FFFFFFu) != 0) {
        // Stretches alpha to a factor over 256, so that the shift by 8 below can stand in for a
        // division: 128 becomes 129 and 254 becomes 255.
        const uint32_t f = (a * 0x40807Fu) >> 22;
        uint32_t out = pixel & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
          const int32_t d = static_cast<int32_t>((pixel >> shift) & 0xFFu);
          const int32_t s = static_cast<int32_t>((colour >> shift) & 0xFFu);
          // Works on the distance, so rounding is the same in both directions, and the step can't
          // exceed that distance. From 0 towards 200 at factor 129: (200 * 129 + 127) >> 8 = 101.
          const int32_t step = static_cast<int32_t>((static_cast<uint32_t>(std::abs(s - d)) * f + 127u) >> 8);
          const int32_t moved = s > d ? d + step : d - step;
          out |= static_cast<uint32_t>(moved) << shift;
        }
        pixel = out;
      }
    }
    std::memcpy(row + static_cast<intptr_t>(x) * 4, &pixel, 4);
  }
};

// A block of coverage to composite: rows top to bottom.
struct CoverageBlock {
  const uint8_t* first_row = nullptr;
  intptr_t pitch = 0;
  int32_t width = 0;
  int32_t rows = 0;
  bool mono = false;      // one bit a pixel, most significant bit first
  const uint8_t* table = nullptr;  // applied to grey pixels; null for none
};

// kNothingVisible means the block lies left of the image or has no width, and the run goes on.
// kBeyondRight lets the run stop. kDrawn is also the answer for a block above or below the image.
enum class Clip { kDrawn, kNothingVisible, kBeyondRight };

Clip Composite(const PixelWriter& writer, int32_t image_width, int32_t image_height, const CoverageBlock& block,
               int32_t left, int32_t top) {
  if (left >= image_width) return Clip::kBeyondRight;
  // Columns hidden by the left edge are skipped: with left at -3 and a width of 10, columns 3 to 9
  // are drawn at x 0 to 6.
  const int32_t first_column = std::max(0, -left);
  if (first_column >= block.width) return Clip::kNothingVisible;
  const int32_t end_column = std::min(block.width, image_width - left);
  for (int32_t r = 0; r < block.rows; ++r) {
    const int32_t y = top + r;
    if (y < 0) continue;
    if (y >= image_height) break;
    const uint8_t* source = block.first_row + static_cast<intptr_t>(r) * block.pitch;
    uint8_t* row = writer.Row(y);
    for (int32_t c = first_column; c < end_column; ++c) {
      uint32_t v;
      if (block.mono) {
        v = ((source[c >> 3] >> (7 - (c & 7))) & 1u) != 0 ? 255u : 0u;
      } else {
        v = block.table != nullptr ? block.table[source[c]] : source[c];
      }
      // Zero coverage must not reach the writer, since there it would count as a pixel to rewrite.
      if (v != 0) writer.Put(row, left + c, v);
    }
  }
  return Clip::kDrawn;
}

// Describes a grey or one-bit bitmap as a block and answers false for other pixel modes, whose
// bytes are not one coverage value a pixel.
bool BlockFromBitmap(const FT_Bitmap& bitmap, const uint8_t* table, CoverageBlock& block) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  block.width = static_cast<int32_t>(bitmap.width);
  block.rows = static_cast<int32_t>(bitmap.rows);
  block.pitch = bitmap.pitch;
  block.mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  // One-bit pixels expand to 0 or 255, so they take no table.
  block.table = block.mono ? nullptr : table;
  block.first_row = bitmap.buffer;
  if (bitmap.pitch < 0 && block.rows > 0) {
    // With a negative pitch the top row is at the end of the buffer: 5 rows with pitch -8 start at
    // buffer + 32 and step back to buffer.
    block.first_row = bitmap.buffer - static_cast<intptr_t>(block.rows - 1) * bitmap.pitch;
  }
  // A null buffer passes when the bitmap is empty, as for a blank, because then no row is read.
  return bitmap.buffer != nullptr || block.width == 0 || block.rows == 0;
}

// The glyph's coverage, through the table, into a new image of at least 1 x 1.
CImage8* CoverageImage(const FT_Bitmap& bitmap, const uint8_t* table) {
  CoverageBlock block;
  if (!BlockFromBitmap(bitmap, table, block)) return nullptr;
  // An empty glyph still gets one pixel, so the cache can tell it from a glyph that has not been
  // rendered yet.
  CImage8* image = new CImage8(std::max(1, block.width), std::max(1, block.rows));
  if (image == nullptr) return nullptr;
  if (image->HasPixels() == 0) {
    image->destroy(1);
    return nullptr;
  }
  CImNav8 nav(image);
  if (nav.IsValid() == 0) {
    image->destroy(1);
    return nullptr;
  }
  for (int32_t r = 0; r < block.rows; ++r) {
    const uint8_t* source = block.first_row + static_cast<intptr_t>(r) * block.pitch;
    uint8_t* row = nav.GetRow(r);
    for (int32_t c = 0; c < block.width; ++c) {
      if (block.mono) {
        row[c] = ((source[c >> 3] >> (7 - (c & 7))) & 1u) != 0 ? 255 : 0;
      } else {
        row[c] = block.table[source[c]];
      }
    }
  }
  return image;
}

}  // namespace

// Fills the two tables with opposite curves; 0 and 255 stay fixed in both. With gamma 2, coverage
// 128 becomes 64 in the dark table and 181 in the light one.
void BuildCoverageTables(float gamma) {
  // Written as a negated test so that NaN falls back to 1 along with zero and negative values.
  if (!(gamma > 0.0f)) gamma = 1.0f;
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    g_dark_coverage[i] = static_cast<uint8_t>(Round(255.0 * std::pow(x, static_cast<double>(gamma))));
    g_light_coverage[i] = static_cast<uint8_t>(Round(255.0 * std::pow(x, 1.0 / gamma)));
  }
}

const uint8_t* GetCoverageTable(int32_t light) { return light != 0 ? g_light_coverage : g_dark_coverage; }

// Copies the settings listed here. Spacing, fractional positioning, light_colour and
// centre_on_capitals keep this object's own values, and line_height is set by the next SelectFace.
void CTextRenderer::Assign(const CTextRenderer& other) {
  font_name = other.font_name;
  font = other.font;
  pixel_size = other.pixel_size;
  point_size = other.point_size;
  width_factor = other.width_factor;
  advance_scale = other.advance_scale;
  colour = other.colour;
  alignment = other.alignment;
  bold = other.bold;
  italic = other.italic;
  underline = other.underline;
  word_wrap = other.word_wrap;
  x_offset = other.x_offset;
  y_offset = other.y_offset;
}

// Finds the font, applies the size and derives line_height. FreeType keeps the size on the face,
// not on the renderer, so each measuring or drawing call has to come through here before it reads
// metrics. *out is written on success alone.
ResultCode CTextRenderer::SelectFace(FT_Face** out) {
  vCString styled = font_name;
  if (bold != 0) styled += vCString(u" Bold");
  if (italic != 0) styled += vCString(u" Italic");
  vCFont* found = nullptr;
  ResultCode code = vCFont::FindOrLoad(&found, styled);
  // Without a bold or italic face under the styled name, the plain face is used instead of
  // failing.
  if (code != kResultSuccess && (bold != 0 || italic != 0)) code = vCFont::FindOrLoad(&found, font_name);
  if (code != kResultSuccess) return code;
  font = found;
  const ResultCode sized =
      pixel_size != 0 ? found->SetPixelSize(pixel_size, width_factor) : found->SetCharSize(point_size, width_factor);
  if (sized != kResultSuccess) return kResultCreateFailed;
  const FT_Face face = found->GetFace();
  const FT_Size_Metrics& metrics = face->size->metrics;
  double box = 0.0;
  if (face->units_per_EM != 0) {
    // Scales the font's bounding box from font units to pixels. A box 2400 units high in a
    // 2048-unit em at 16 pixels per em gives 18.75. Faces without an em size keep 0 and rely on
    // the metrics alone.
    box = static_cast<double>(face->bbox.yMax - face->bbox.yMin) * metrics.y_ppem / face->units_per_EM;
  }
  // The taller of the two wins, so lines don't cut into each other when the box exceeds the
  // nominal height.
  double height = std::max(static_cast<double>(metrics.height) / 64.0, box);
  if (fractional_y == 0) height = std::trunc(height);
  line_height = static_cast<float>(height);
  // FreeType selects a charmap by itself only if it finds a Unicode one. Without this, a symbol
  // font would have no active map and every character would come out as glyph 0.
  if (face->charmap == nullptr && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  *out = found->GetFaceCell();
  return kResultSuccess;
}

// The cache holds one image per character, reused at whole-pixel positions, so it can't serve
// fractional placement.
bool CTextRenderer::CacheUsable(FT_Face face) const {
  if (fractional_x != 0 || fractional_y != 0 || face->units_per_EM == 0) return false;
  const double s = static_cast<double>(face->size->metrics.y_ppem) / face->units_per_EM;
  // Area of the face's bounding box in square pixels, which keeps large glyphs out of memory. A
  // 2400 by 3000 unit box in a 2048-unit em gives about 1758 at 32 pixels per em, which is cached,
  // and about 15820 at 96, which is not.
  const double area = static_cast<double>(face->bbox.yMax - face->bbox.yMin) *
                      static_cast<double>(face->bbox.xMax - face->bbox.xMin) * s * s;
  return area < 10000.0;
}

bool CTextRenderer::KerningOn(FT_Face face) const {
  return FT_HAS_KERNING(face) && font != nullptr && font->GetKerningPairs().count > 0;
}

// Distance to add between two glyphs, in 26.6 units. The font's own pair lookup, keyed by
// character codes, comes first; FreeType's, keyed by glyph indices, is the fallback, and a failure
// there counts as 0.
FT_Pos CTextRenderer::PairKerning(FT_Face* cell, uint32_t left_code, FT_UInt left_glyph, uint32_t right_code,
                                  FT_UInt right_glyph) const {
  FT_Pos value = 0;
  if (font != nullptr && font->LookupKerning(cell, left_code, right_code, &value) == 0) return value;
  FT_Vector delta{0, 0};
  // Unfitted kerning keeps fractions of a pixel; the default mode rounds to the grid, to match
  // whole-pixel placement.
  const FT_UInt mode = fractional_x != 0 ? FT_KERNING_UNFITTED : FT_KERNING_DEFAULT;
  if (FT_Get_Kerning(*cell, left_glyph, right_glyph, mode, &delta) != 0) return 0;
  return delta.x;
}

// Sums advances, kerning and letter_spacing in 26.6 units, before advance_scale is applied. cache
// is passed by reference so that a failed growth also turns it off for the caller's remaining
// calls.
int64_t CTextRenderer::LineAdvance(FT_Face* cell, GlyphCache*& cache, const char16_t* text, int32_t length,
                                   bool kerning) {
  const FT_Face face = *cell;
  int64_t sum = 0;
  FT_UInt previous = 0;
  for (int32_t k = 0; k < length; ++k) {
    const char16_t c = text[k];
    const FT_UInt g = FT_Get_Char_Index(face, c);
    // A missing glyph has index 0 and takes neither kerning nor spacing on either side. The test
    // on previous also guarantees that text[k - 1] exists.
    if (g != 0 && previous != 0) {
      if (kerning) sum += PairKerning(cell, text[k - 1], previous, c, g);
      sum += letter_spacing;
    }
    previous = g;
    GlyphCacheEntry* entry = cache != nullptr ? cache->EntryFor(c) : nullptr;
    if (cache != nullptr && entry == nullptr) cache = nullptr;  // growth failed: no cache for this call
    // -1 marks an advance not known yet. An entry can hold an advance without an image, since
    // measuring needs no bitmap.
    if (entry != nullptr && entry->advance != -1) {
      sum += entry->advance;
      continue;
    }
    if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) != 0) continue;
    const FT_Pos advance = face->glyph->advance.x;
    if (entry != nullptr) entry->advance = static_cast<int32_t>(advance);
    sum += advance;
  }
  return sum;
}

// Gives the width of the widest line in pixels, with lines split at carriage returns and stripped
// of outer blanks. A count of 0 or less takes the whole text.
int32_t CTextRenderer::MeasureWidthWithFace(FT_Face* cell, const char16_t* text, int32_t count) {
  if (cell == nullptr || *cell == nullptr || text == nullptr || text[0] == 0) return 0;
  const int32_t length = LengthUpTo(text, count);
  GlyphCache* cache = CacheUsable(*cell) ? GetOrCreateGlyphCache(*cell) : nullptr;
  const bool kerning = KerningOn(*cell);
  int32_t widest = 0;
  ForEachStrippedPiece(text, length, IsCarriageReturn, [&](const char16_t* line, int32_t line_length) {
    const int64_t sum = LineAdvance(cell, cache, line, line_length, kerning);
    // Adding 96 rounds to the nearest pixel and then adds one more: 640 units, 10 pixels, give 736
    // >> 6 = 11. A line of blanks alone therefore measures 1, while an empty text returned 0
    // above.
    const int64_t width = (Round(advance_scale * static_cast<double>(sum)) + 96) >> 6;
    widest = std::max(widest, static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX)));
    return true;
  });
  return widest;
}

// Writes one more entry than the text has characters: positions[0] is 0 and positions[k + 1] is
// the right edge of character k. For an empty text nothing is written, not even positions[0].
void CTextRenderer::GetCharPositionsWithFace(FT_Face* cell, const char16_t* text, int32_t* positions,
                                             float justify_width) {
  if (cell == nullptr || *cell == nullptr || text == nullptr || text[0] == 0) return;
  const FT_Face face = *cell;
  const int32_t length = Length(text);
  const bool justify = alignment == kAlignJustify && justify_width > 0.0f;
  double extra = 0.0;
  if (justify) {
    const int32_t blanks = static_cast<int32_t>(std::count(text, text + length, u' '));
    // The room left is shared among the blanks. It is negative when the text is wider than
    // justify_width, which pulls the words together.
    if (blanks > 0) extra = (justify_width - MeasureWidthWithFace(cell, text, 0)) / static_cast<double>(blanks);
  }
  GlyphCache* cache = CacheUsable(face) ? GetOrCreateGlyphCache(face) : nullptr;
  const bool kerning = KerningOn(face);
  positions[0] = 0;
  int64_t pen = 0;
  double spread = 0.0;
  FT_UInt previous = 0;
  for (int32_t k = 0; k < length; ++k) {
    // One character at a time through the line sum keeps the two measures in step.
    const char16_t c = text[k];
    const FT_UInt g = FT_Get_Char_Index(face, c);
    if (g != 0 && previous != 0) {
      // Kerning is added here and switched off in the call below, because a one-character line has
      // no left neighbour to kern against.
      if (kerning) pen += PairKerning(cell, text[k - 1], previous, c, g);
      pen += letter_spacing;
    }
    previous = g;
    pen += LineAdvance(cell, cache, text + k, 1, false);
    // The room goes in front of a blank, so it shows in the position where that blank starts. A
    // blank at index 0 gets none, as in DrawGlyphRun. Reading text[k + 1] at the last character
    // meets the terminator.
    if (justify && text[k + 1] == u' ') spread += extra;
    // Rounds to a whole pixel with halves downward, as the drawing does: 32 gives 0, 33 gives 64.
    // pen itself stays unrounded, so the errors don't add up.
    const int64_t p = fractional_x != 0 ? pen : ((pen + 31) & ~int64_t{63});
    positions[k + 1] = static_cast<int32_t>(((Round(static_cast<double>(p) * advance_scale) + 96) >> 6) +
                                            Round(x_offset + spread));
  }
}

// Returns how many characters of text fit on one line of the given width, stopping at a line end.
// 0 means nothing fits or no face could be selected. Results pass through the shared
// g_break_positions, so two calls must not overlap.
int32_t CTextRenderer::FindLineBreak(const char16_t* text, int32_t width) {
  FT_Face* cell = nullptr;
  if (text == nullptr || SelectFace(&cell) != kResultSuccess) return 0;
  const int32_t limit = width - 2;
  int32_t last_break = -1;
  int64_t accumulated = 0;
  int32_t base = 0;
  char16_t chunk[kBreakChunk + 1];
  for (;;) {
    int32_t n = 0;
    int32_t chunk_break = -1;
    while (n < kBreakChunk && text[base + n] != 0 && !IsLineEnd(text[base + n])) {
      chunk[n] = text[base + n];
      // Remembers the place after the latest break character, in whole-text indices. It counts as
      // a break only once the entire chunk is known to fit.
      if (IsBreakChar(chunk[n])) chunk_break = base + n + 1;
      ++n;
    }
    chunk[n] = 0;
    // Each chunk is measured on its own, from position 0.
    g_break_positions[0] = 0;
    // An empty chunk makes the measuring return without writing, so the entries are cleared to
    // keep the previous chunk's values from being read.
    std::fill(g_break_positions + 1, g_break_positions + n + 1, 0);
    GetCharPositionsWithFace(cell, chunk, g_break_positions, 0.0f);
    if (accumulated + g_break_positions[n] < limit) {
      // A short chunk means the text or line ended before the width ran out, so all of it fits.
      if (n < kBreakChunk) return base + n;
      accumulated += g_break_positions[kBreakChunk];
      if (chunk_break > 0) last_break = chunk_break;
      base += kBreakChunk;
      continue;
    }
    for (int32_t j = 0; j < n; ++j) {
      // The character reaching the limit is tested before it can become a break itself. In "hello
      // world", if the r reaches the limit, the break after the blank gives 6. Without an earlier
      // break, the word is cut at this character.
      if (accumulated + g_break_positions[j + 1] >= limit) return last_break >= 0 ? last_break : base + j;
      if (IsBreakChar(chunk[j])) last_break = base + j + 1;
    }
    // Reached only with an empty chunk and a limit of 0 or less, since a chunk with characters
    // that fails the test above returns inside the loop.
    return last_break >= 0 ? last_break : base;
  }
}

// Without word wrap the text counts as one line, whatever line ends it holds. With it, the loop
// walks the text as the wrapped part of DrawLines does; the two must stay in step, or a fitted
// image gets the wrong height.
int32_t CTextRenderer::MeasureHeightWithFace(FT_Face* cell, const char16_t* text, int32_t width) {
  (void)cell;
  if (word_wrap == 0 || text == nullptr || text[0] == 0) {
    return static_cast<int32_t>(Round(static_cast<double>(line_height) + 0.5));
  }
  int32_t lines = 1;
  int32_t i = 0;
  for (;;) {
    if (!IsLineEnd(text[i])) {
      const int32_t fits = WrappedLineLength(text, i, width);
      if (fits == 0) break;
      i += fits;
    }
    if (text[i] == 0) break;
    ++lines;
    // Consumes a single line end for each line, so blank lines are counted: "a\n\nb" makes three.
    if (IsLineEnd(text[i])) ++i;
    if (text[i] == 0) break;
  }
  // A step of 20 and 3 lines give Round(61.5) = 62.
  return static_cast<int32_t>(Round(static_cast<double>(WrappedLineStep()) * lines + 1.5));
}

// Takes the whole text and an index rather than a pointer to the line, because the answer for a
// line without room depends on whether it is the first.
int32_t CTextRenderer::WrappedLineLength(const char16_t* text, int32_t i, int32_t width) {
  const int32_t fits = FindLineBreak(text + i, width);
  if (fits >= 1) return fits;
  // Nothing fits at the very start: the text has no room at all. Past the
  // start a line takes one character, so that every line moves on.
  return i == 0 ? 0 : 1;
}

float CTextRenderer::WrappedLineStep() const {
  // A face whose metrics come out as 0 (or a spacing of 0) would put every
  // line on the first one, and the drawing would never get past the image.
  const float step = line_height * line_spacing;
  return step >= 1.0f ? step : 1.0f;
}

// Renders a capital M and records on the font which bitmap rows hold ink. When a step fails,
// inked_height is left as it was, so while it is 0 a later DrawGlyphRun tries again.
void CTextRenderer::MeasureCapitals(FT_Face face) {
  vCFont::CapitalMetrics& capital = font->GetCapitalMetrics();
  const FT_UInt g = FT_Get_Char_Index(face, u'M');
  if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) != 0) return;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return;
  FT_Vector origin{0, 0};
  // The last argument makes FreeType free the outline glyph and put the bitmap glyph in its place.
  // On failure the outline is still there and has to be released.
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) != 0) {
    FT_Done_Glyph(glyph);
    return;
  }
  const FT_BitmapGlyph bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  CoverageBlock block;
  if (BlockFromBitmap(bitmap_glyph->bitmap, nullptr, block)) {
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t r = 0; r < block.rows; ++r) {
      const uint8_t* row = block.first_row + static_cast<intptr_t>(r) * block.pitch;
      bool inked = false;
      if (block.mono) {
        // A one-bit row is tested a byte at a time, 8 pixels each, with the width rounded up to
        // whole bytes.
        for (int32_t c = 0; c < (block.width + 7) / 8 && !inked; ++c) inked = row[c] != 0;
      } else {
        for (int32_t c = 0; c < block.width && !inked; ++c) inked = row[c] != 0;
      }
      if (!inked) continue;
      if (first < 0) first = r;
      last = r;
    }
    if (first >= 0) {
      capital.bitmap_top = bitmap_glyph->top;
      capital.bitmap_rows = block.rows;
      capital.last_inked_row = last;
      capital.inked_height = last - first + 1;
    }
  }
  FT_Done_Glyph(glyph);
}

// Draws up to count characters as one line whose top left corner is x, y; a count of 0 or less
// means the whole text. blend 0 replaces pixels and other values mix. Null arguments and other
// image depths succeed without drawing.
ResultCode CTextRenderer::DrawGlyphRun(FT_Face* cell, const char16_t* text, CImageBase* image, float x, float y,
                                       int32_t count, int32_t blend, float justify_width) {
  if (cell == nullptr || *cell == nullptr || image == nullptr || text == nullptr) return kResultSuccess;
  const FT_Face face = *cell;
  const int32_t H = image->GetHeight();
  const int32_t W = image->GetWidth();
  const double s = face->units_per_EM != 0 ? static_cast<double>(face->size->metrics.y_ppem) / face->units_per_EM
                                           : 0.0;
  // Turns the top of the line into a baseline above the bottom row. With H 40, y 4 and an ascent
  // of 12 pixels this is (35 - 12) * 64 = 1472, 23 pixels up, which is row 16 from the top.
  int64_t baseline = Round((H - 1 - static_cast<double>(y)) * 64.0) - Round(face->bbox.yMax * s * 64.0);
  if (fractional_y == 0) baseline = Snap(baseline);
  if (text[0] == 0) return kResultSuccess;
  const int32_t depth = image->GetBitsPerPixel();
  if (depth != 8 && depth != 32) return kResultSuccess;

  const int32_t length = LengthUpTo(text, count);
  GlyphCache* cache = CacheUsable(face) ? GetOrCreateGlyphCache(face) : nullptr;
  const bool justify = alignment == kAlignJustify && justify_width > 0.0f;
  double extra = 0.0;
  if (justify) {
    // The run's own blanks share the room the run leaves.
    const int32_t blanks = static_cast<int32_t>(std::count(text, text + length, u' '));
    if (blanks > 0) extra = (justify_width - MeasureWidthWithFace(cell, text, length)) / static_cast<double>(blanks);
  }
  const bool kerning = KerningOn(face);

  const FT_Size_Metrics& metrics = face->size->metrics;
  int64_t underline_at = FT_MulFix(face->underline_position, metrics.y_scale) + baseline;
  if (fractional_y == 0) underline_at = Snap(underline_at);
  // Flips back to a distance from the top row, still in 26.6 units: an underline 21 pixels up in
  // an image of 40 rows starts at row 18.
  const int64_t underline_top = static_cast<int64_t>(H - 1) * 64 - underline_at;
  int64_t thickness = FT_MulFix(face->underline_thickness, metrics.y_scale);
  // Keeps a thin underline from rounding away: 20 units snap to 0 and are raised to 64, one pixel.
  // A thickness of 0 stays 0 and draws none.
  if (fractional_y == 0 && thickness != 0) thickness = std::max<int64_t>(Snap(thickness), 64);

  PixelWriter writer;
  writer.depth = depth;
  writer.blend = blend;
  writer.colour = colour;
  // Only the navigator matching the depth gets the image. Both live to the end of the method
  // because writer.base points at pixels obtained from one of them.
  CImNav8 nav8(depth == 8 ? image : nullptr);
  CImNav nav32(depth == 32 ? image : nullptr);
  if (depth == 8) {
    if (nav8.IsValid() == 0) return kResultOutOfMemory;
    writer.base = nav8.GetPixels();
    writer.row_bytes = static_cast<intptr_t>(nav8.GetStride());
  } else {
    if (nav32.IsValid() == 0) return kResultOutOfMemory;
    writer.base = reinterpret_cast<uint8_t*>(nav32.GetPixels());
    // This stride counts 32-bit pixels, so it is multiplied to get bytes.
    writer.row_bytes = static_cast<intptr_t>(nav32.GetStride()) * 4;
  }

  if (centre_on_capitals != 0 && font != nullptr && font->GetCapitalMetrics().inked_height == 0) {
    MeasureCapitals(face);
  }
  int64_t capital_shift = 0;
  if (centre_on_capitals != 0 && font != nullptr && font->GetCapitalMetrics().inked_height != 0) {
    const vCFont::CapitalMetrics& capital = font->GetCapitalMetrics();
    // Cancels the baseline and the M's own offset, so that its ink starts at row (H -
    // inked_height) / 2 whatever y was: 12 inked rows in an image of 40 start at row 14.
    capital_shift = (H - capital.inked_height) / 2 + baseline / 64 - (H - capital.bitmap_top - 1) +
                    (capital.inked_height - capital.last_inked_row - 1);
  }
  const uint8_t* table = light_colour != 0 ? g_light_coverage : g_dark_coverage;

  // spread is in pixels and pen in 26.6 units, so spread is brought to the same unit before both
  // are scaled. The starting x is not scaled.
  auto pen_x = [&](int64_t pen, double spread) {
    return Round((spread * 64.0 + static_cast<double>(pen)) * advance_scale + static_cast<double>(x) * 64.0);
  };
  auto draw_underline = [&](int64_t px, int64_t after) {
    if (underline == 0) return;
    const int64_t x0 = std::max<int64_t>(0, px >> 6);
    const int64_t x1 = std::min<int64_t>(W - 1, after >> 6);
    if (x1 < 0 || x0 >= W || x0 >= x1) return;
    const int64_t first_row = underline_top >> 6;
    int64_t end_row = (underline_top + thickness) >> 6;
    if (fractional_y != 0 && ((underline_top + thickness) & 63) != 0) ++end_row;
    for (int64_t row = first_row; row < end_row; ++row) {
      uint32_t coverage = 255;
      if (fractional_y != 0) {
        // A fractional top edge covers part of its first row: 16 units into the row leaves 255 -
        // 64 = 191.
        if (row == first_row) coverage = static_cast<uint32_t>(255 - 4 * (underline_top & 63));
        if (row == end_row - 1) coverage = static_cast<uint32_t>(((coverage + 1) * 4 * (thickness & 63)) >> 8);
      }
      if (row < 0 || row >= H || coverage == 0) continue;
      uint8_t* pixels = writer.Row(static_cast<int32_t>(row));
      for (int64_t column = x0; column < x1; ++column) writer.Put(pixels, static_cast<int32_t>(column), coverage);
    }
  };

  int64_t pen = 0;
  double spread = 0.0;
  FT_UInt previous = 0;
  for (int32_t k = 0; k < length; ++k) {
    const char16_t c = text[k];
    const FT_UInt g = FT_Get_Char_Index(face, c);
    if (g != 0 && previous != 0) {
      if (kerning) pen += PairKerning(cell, text[k - 1], previous, c, g);
      pen += letter_spacing;
    }
    // Added before px is computed, so the blank itself and all that follows move right.
    if (justify && c == u' ' && k > 0) spread += extra;
    previous = g;
    if (g == 0) continue;
    int64_t px = pen_x(pen, spread);
    const int64_t py = baseline;

    GlyphCacheEntry* entry = cache != nullptr ? cache->EntryFor(c) : nullptr;
    if (cache != nullptr && entry == nullptr) cache = nullptr;
    Clip clip = Clip::kDrawn;
    if (entry != nullptr) {
      // True for an entry that has been measured but not drawn. The glyph is rendered once here
      // and its image kept for later runs.
      if (entry->image == nullptr || entry->image->HasPixels() == 0) {
        if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) != 0) continue;
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(face->glyph, &glyph) != 0) continue;
        FT_Vector origin{static_cast<FT_Pos>(px), static_cast<FT_Pos>(py)};
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) != 0) {
          FT_Done_Glyph(glyph);
          continue;
        }
        const FT_BitmapGlyph bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        // Stores the bitmap's place relative to the rounded pen, so the image can be reused
        // anywhere. At px 650 the pen pixel is 10 and a bitmap at 11 gives offset 1; at px 1290
        // the same image lands at 20 + 1.
        entry->top_offset = bitmap_glyph->top - static_cast<int32_t>((py + 31) >> 6);
        entry->left_offset = bitmap_glyph->left - static_cast<int32_t>((px + 31) >> 6);
        entry->advance = static_cast<int32_t>(face->glyph->advance.x);
        if (entry->image != nullptr) entry->image->destroy(1);
        entry->image = CoverageImage(bitmap_glyph->bitmap, table);
        if (entry->image == nullptr) {
          // No room to keep the glyph: draw it from FreeType's bitmap this once.
          pen += entry->advance;
          CoverageBlock block;
          if (c != u' ' && BlockFromBitmap(bitmap_glyph->bitmap, table, block)) {
            clip = Composite(writer, W, H, block, bitmap_glyph->left,
                             static_cast<int32_t>(H - bitmap_glyph->top - 1 + capital_shift));
          }
          // The block points into this glyph's bitmap, so it is released only after compositing.
          FT_Done_Glyph(glyph);
          if (clip == Clip::kBeyondRight) return kResultSuccess;
          if (clip == Clip::kNothingVisible) continue;
          draw_underline(px, pen_x(pen, spread));
          continue;
        }
        FT_Done_Glyph(glyph);
      }
      pen += entry->advance;
      if (c != u' ') {
        CImNav8 glyph_pixels(entry->image);
        if (glyph_pixels.IsValid() == 0) continue;
        CoverageBlock block;
        // No table is set: the cached image already went through one when it was made, and a
        // second pass would apply the curve twice.
        block.first_row = glyph_pixels.GetPixels();
        block.pitch = glyph_pixels.GetStride();
        block.width = glyph_pixels.GetWidth();
        block.rows = glyph_pixels.GetHeight();
        const int64_t left = ((px + 31) >> 6) + entry->left_offset;
        const int64_t top = H - entry->top_offset - 1 - ((py + 31) >> 6) + capital_shift;
        clip = Composite(writer, W, H, block, static_cast<int32_t>(left), static_cast<int32_t>(top));
      }
    } else {
      if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) != 0) continue;
      pen += face->glyph->advance.x;
      // Large glyphs bypass the cache but still sit on whole pixels, rounded as for the cached
      // ones. Only px is rounded, so pen keeps its fractions.
      if (fractional_x == 0) px = (px + 31) & ~int64_t{63};
      // A blank needs no bitmap, yet it goes on to the underline below so that the line has no
      // gaps between words.
      if (c != u' ') {
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(face->glyph, &glyph) != 0) continue;
        FT_Vector origin{static_cast<FT_Pos>(px), static_cast<FT_Pos>(py)};
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) != 0) {
          FT_Done_Glyph(glyph);
          continue;
        }
        const FT_BitmapGlyph bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        CoverageBlock block;
        if (BlockFromBitmap(bitmap_glyph->bitmap, table, block)) {
          clip = Composite(writer, W, H, block, bitmap_glyph->left,
                           static_cast<int32_t>(H - bitmap_glyph->top - 1 + capital_shift));
        }
        FT_Done_Glyph(glyph);
      }
    }
    // The pen moves right along the run, so once a glyph starts past the right edge the rest is
    // skipped and the run counts as drawn.
    if (clip == Clip::kBeyondRight) return kResultSuccess;
    if (clip == Clip::kNothingVisible) continue;
    draw_underline(px, pen_x(pen, spread));
  }
  return kResultSuccess;
}

// Gives the x at which a line of width w starts. In an image 100 wide, a 40 wide line starts at 60
// when right aligned and at 30 when centred, plus x_offset. A line wider than the image can start
// below 0 and is clipped.
float CTextRenderer::PlaceLine(int32_t w, int32_t image_width, bool justify_centres) const {
  switch (alignment) {
    case kAlignRight:
      return static_cast<float>(image_width - w) + x_offset;
    case kAlignCentre:
      return static_cast<float>(image_width - w) * 0.5f + x_offset;
    case kAlignJustify:
      return justify_centres ? static_cast<float>(image_width - w) * 0.5f + x_offset : x_offset;
    default:
      return x_offset;
  }
}

// The drawing steps shared by RenderText (whole_run false) and DrawText (true).
ResultCode CTextRenderer::DrawLines(FT_Face* face, const char16_t* text, CImageBase* image, bool whole_run) {
  const int32_t W = image->GetWidth();
  const float H = static_cast<float>(image->GetHeight());
  const float step = line_height * line_spacing;
  float y = y_offset;
  if (word_wrap == 0) {
    // The whole text goes out as a single run, without splitting at line ends.
    if (whole_run) {
      const int32_t w = MeasureWidthWithFace(face, text, 0);
      return DrawGlyphRun(face, text, image, PlaceLine(w, W, true), y_offset, 0, 0, 0.0f);
    }
    ResultCode result = kResultSuccess;
    ForEachStrippedPiece(text, Length(text), IsLineFeed, [&](const char16_t* line, int32_t line_length) {
      // Empty lines and lines wholly above the image are not drawn but still take their step, so
      // the lines below keep their places.
      if (line_length > 0 && y + step >= 0.0f) {
        const int32_t w = MeasureWidthWithFace(face, line, line_length);
        const float justify = alignment == kAlignJustify ? static_cast<float>(W) : 0.0f;
        result = DrawGlyphRun(face, line, image, PlaceLine(w, W, false), y, line_length, 0, justify);
        if (result != kResultSuccess) return false;
      }
      y += step;
      return y <= H;
    });
    return result;
    return kResultSuccess;
  }
  // This step is at least 1, so y grows on each pass and the loop ends once it passes the image
  // height.
  const float wrapped_step = WrappedLineStep();
  int32_t i = 0;
  for (;;) {
    if (!IsLineEnd(text[i]) && text[i] != 0) {
      const int32_t n = WrappedLineLength(text, i, W);
      if (n == 0) break;  // as the height count: a text without room draws nothing
      if (y + wrapped_step >= 0.0f) {
        const int32_t w = MeasureWidthWithFace(face, text + i, n);
        // Only RenderText spreads wrapped lines, the last one included; DrawText centres them
        // instead through PlaceLine.
        const float justify = (!whole_run && alignment == kAlignJustify) ? static_cast<float>(W) : 0.0f;
        const ResultCode drawn = DrawGlyphRun(face, text + i, image, PlaceLine(w, W, whole_run), y, n, 0, justify);
        if (drawn != kResultSuccess) return drawn;
      }
      i += n;
    }
    y += wrapped_step;
    if (y > H) break;
    if (IsLineEnd(text[i])) ++i;
    if (text[i] == 0) break;
  }
  return kResultSuccess;
}

// Replaces the image's content with the text. fit 0 clears the image and keeps its size; otherwise
// the image is resized to the text, keeping its width when words wrap. The face is selected before
// the image is checked, so a missing font is reported even for a null image.
ResultCode CTextRenderer::RenderText(const vCString& text, CImageBase* image, int32_t fit) {
  FT_Face* face = nullptr;
  const ResultCode selected = SelectFace(&face);
  if (selected != kResultSuccess) return selected;
  if (image == nullptr) return kResultSuccess;
  if (text.IsEmpty()) {
    image->ClearPixels();
    return kResultSuccess;
  }
  if (fit == 0) {
    image->ClearPixels();
  } else if (word_wrap != 0) {
    const ResultCode resized =
        image->Resize(image->GetWidth(), MeasureHeightWithFace(face, text.c_str(), image->GetWidth()));
    if (resized != kResultSuccess) return resized;
  } else {
    int32_t widest = 0;
    int32_t kept = 0;  // lines up to the last one that is not empty
    int32_t seen = 0;
    ForEachStrippedPiece(text.c_str(), text.GetLength(), IsLineFeed, [&](const char16_t* line, int32_t line_length) {
      ++seen;
      if (line_length > 0) {
        widest = std::max(widest, MeasureWidthWithFace(face, line, line_length));
        // Empty lines in the middle count once a filled line follows, trailing ones don't:
        // "a\n\nb\n" keeps 3.
        kept = seen;
      }
      return true;
    });
    const int32_t height =
        static_cast<int32_t>(Round((static_cast<double>(line_height) + 1.5) * static_cast<double>(kept)));
    const ResultCode resized = image->Resize(widest, height);
    if (resized != kResultSuccess) return resized;
  }
  return DrawLines(face, text.c_str(), image, false);
}

// Unlike RenderText, this neither clears nor resizes the image, so the text is added to what is
// there.
ResultCode CTextRenderer::DrawText(const vCString& text, CImageBase* image) {
  if (image == nullptr || text.IsEmpty()) return kResultSuccess;
  FT_Face* face = nullptr;
  const ResultCode selected = SelectFace(&face);
  if (selected != kResultSuccess) return selected;
  return DrawLines(face, text.c_str(), image, true);
}

// Mixes one unwrapped run into the image at an anchor: point.x is the left edge, the right edge or
// the middle, depending on the alignment. With word_wrap set it draws nothing and reports success.
ResultCode CTextRenderer::DrawTextAt(const vCString& text, CImageBase* image, Vec2 point, float justify_width) {
  if (image == nullptr || text.IsEmpty() || word_wrap != 0) return kResultSuccess;
  FT_Face* face = nullptr;
  const ResultCode selected = SelectFace(&face);
  if (selected != kResultSuccess) return selected;
  const int32_t w = MeasureWidthWithFace(face, text.c_str(), 0);
  float x = x_offset + point.x;
  if (alignment == kAlignRight) x -= static_cast<float>(w);
  if (alignment == kAlignCentre || alignment == kAlignJustify) x -= static_cast<float>(w / 2);
  // For centred text the width passed on has no effect, since DrawGlyphRun spreads blanks only
  // under kAlignJustify.
  const float justify = (alignment == kAlignCentre || alignment == kAlignJustify) ? justify_width : 0.0f;
  return DrawGlyphRun(face, text.c_str(), image, x, y_offset + point.y, 0, 1, justify);
}

// positions must have room for one entry more than the text has characters. It is left untouched
// when the text is empty or the face can't be selected.
ResultCode CTextRenderer::GetCharPositions(const vCString& text, int32_t* positions, float justify_width) {
  FT_Face* face = nullptr;
  const ResultCode selected = SelectFace(&face);
  if (selected != kResultSuccess) return selected;
  GetCharPositionsWithFace(face, text.c_str(), positions, justify_width);
  return kResultSuccess;
}

// A font that can't be selected gives 0, the same answer as an empty text.
int32_t CTextRenderer::MeasureWidth(const vCString& text) {
  FT_Face* face = nullptr;
  if (SelectFace(&face) != kResultSuccess) return 0;
  return MeasureWidthWithFace(face, text.c_str(), 0);
}

int32_t CTextRenderer::MeasureHeight(const vCString& text, int32_t width) {
  FT_Face* face = nullptr;
  const ResultCode selected = SelectFace(&face);
  if (selected != kResultSuccess) return selected;
  // width matters only with word_wrap set; otherwise the height of a single line comes back.
  return MeasureHeightWithFace(face, text.c_str(), width);
}
