#include "framework/text_widgets/rich_text_face.h"

#include <algorithm>
#include <cmath>

#include FT_GLYPH_H

#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/glyph_cache.h"
#include "framework/text_widgets/text_renderer.h"

namespace {

int32_t ToUnits(FT_Pos v26) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(v26) * kRichTextUnitsPerPixel / 64.0));
}

// The cache holds glyphs drawn at whole-pixel pens; very large sizes are
// drawn straight from FreeType, as CTextRenderer does.
bool CacheUsable(FT_Face face) {
  if (face->units_per_EM == 0) return false;
  const double s = static_cast<double>(face->size->metrics.y_ppem) / face->units_per_EM;
  const double area = static_cast<double>(face->bbox.yMax - face->bbox.yMin) *
                      static_cast<double>(face->bbox.xMax - face->bbox.xMin) * s * s;
  return area < 10000.0;
}

// A coverage image of the bitmap through the table; null for other pixel modes.
CImage8* CoverageImage(const FT_Bitmap& bitmap, const uint8_t* table) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return nullptr;
  const int32_t w = static_cast<int32_t>(bitmap.width);
  const int32_t h = static_cast<int32_t>(bitmap.rows);
  CImage8* image = new CImage8(std::max(1, w), std::max(1, h));
  if (image == nullptr) return nullptr;
  CImNav8 nav(image);
  if (image->HasPixels() == 0 || nav.IsValid() == 0) {
    image->destroy(1);
    return nullptr;
  }
  nav.Fill(0);
  const uint8_t* first = bitmap.buffer;
  if (bitmap.pitch < 0 && h > 0) first = bitmap.buffer - static_cast<intptr_t>(h - 1) * bitmap.pitch;
  for (int32_t r = 0; r < h && first != nullptr; ++r) {
    const uint8_t* source = first + static_cast<intptr_t>(r) * bitmap.pitch;
    uint8_t* row = nav.GetRow(r);
    for (int32_t c = 0; c < w; ++c) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        row[c] = ((source[c >> 3] >> (7 - (c & 7))) & 1u) != 0 ? 255 : 0;
      } else {
        row[c] = table[source[c]];
      }
    }
  }
  return image;
}

void BlitMax(const CImNav8& to, CImage8* glyph, int32_t left, int32_t top) {
  CImNav8 from(glyph);
  if (!from.IsValid()) return;
  for (int32_t r = 0; r < from.GetHeight(); ++r) {
    const int32_t y = top + r;
    if (y < 0) continue;
    if (y >= to.GetHeight()) break;
    const uint8_t* source = from.GetRow(r);
    uint8_t* row = to.GetRow(y);
    const int32_t c0 = std::max(0, -left);
    const int32_t c1 = std::min(from.GetWidth(), to.GetWidth() - left);
    for (int32_t c = c0; c < c1; ++c) row[left + c] = std::max(row[left + c], source[c]);
  }
}

// Whole sizes are set as pixel sizes, as CTextRenderer sets them, so that both
// keep one glyph cache on a shared face instead of emptying each other's.
ResultCode SizeFont(vCFont* font, float size) {
  if (size >= 1.0f && size <= 65535.0f && size == std::trunc(size)) {
    return font->SetPixelSize(static_cast<int32_t>(size), 1.0f);
  }
  return font->SetCharSize(size, 1.0f);
}

}  // namespace

int32_t RichTextUnitsToPixels(double units) {
  const double pixels = std::nearbyint(units / kRichTextUnitsPerPixel);
  return static_cast<int32_t>(std::clamp(pixels, -1.0e9, 1.0e9));
}

ResultCode CRichTextFace::Open(const vCString& face_name, float size, int32_t bold, int32_t italic,
                               int32_t underline) {
  font_ = nullptr;
  size_ = size;
  underline_ = underline;
  vCString styled = face_name;
  if (bold != 0) styled += vCString(u" Bold");
  if (italic != 0) styled += vCString(u" Italic");
  vCFont* found = nullptr;
  ResultCode code = vCFont::FindOrLoad(&found, styled);
  if (code != kResultSuccess && (bold != 0 || italic != 0)) code = vCFont::FindOrLoad(&found, face_name);
  if (code != kResultSuccess) return code;
  if (SizeFont(found, size) != kResultSuccess) return kResultCreateFailed;
  const FT_Face face = found->GetFace();
  if (face->charmap == nullptr && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  font_ = found;
  return kResultSuccess;
}

FT_Face CRichTextFace::Ready() {
  if (font_ == nullptr || font_->GetFace() == nullptr) return nullptr;
  if (SizeFont(font_, size_) != kResultSuccess) return nullptr;
  return font_->GetFace();
}

FT_Pos CRichTextFace::Advance(FT_Face face, char16_t code, FT_UInt* glyph) {
  GlyphCache* cache = CacheUsable(face) ? GetOrCreateGlyphCache(face) : nullptr;
  GlyphCacheEntry* entry = cache != nullptr ? cache->EntryFor(code) : nullptr;
  if (entry != nullptr && entry->glyph >= 0) {
    *glyph = static_cast<FT_UInt>(entry->glyph);
  } else {
    *glyph = FT_Get_Char_Index(face, code);
    if (entry != nullptr) entry->glyph = *glyph;
  }
  if (entry != nullptr && entry->advance != -1) return entry->advance;
  if (FT_Load_Glyph(face, *glyph, FT_LOAD_DEFAULT) != 0) return 0;
  const FT_Pos advance = face->glyph->advance.x;
  if (entry != nullptr) entry->advance = static_cast<int32_t>(advance);
  return advance;
}

FT_Pos CRichTextFace::Kerning(FT_Face face, char16_t left, FT_UInt left_glyph, char16_t right,
                              FT_UInt right_glyph) {
  if (left_glyph == 0 || right_glyph == 0) return 0;
  // Pairs recur all through a text: each is asked of the font once a size.
  GlyphCache* cache = CacheUsable(face) ? GetGlyphCache(face) : nullptr;
  FT_Pos value = 0;
  if (cache != nullptr && cache->FindKerning(left, right, &value)) return value;
  value = KerningOfFont(face, left, left_glyph, right, right_glyph);
  if (cache != nullptr) cache->StoreKerning(left, right, value);
  return value;
}

FT_Pos CRichTextFace::KerningOfFont(FT_Face face, char16_t left, FT_UInt left_glyph, char16_t right,
                                    FT_UInt right_glyph) {
  FT_Pos value = 0;
  FT_Face cell_face = face;
  if (font_->LookupKerning(&cell_face, left, right, &value) == 0) return value;
  if (!FT_HAS_KERNING(face)) return 0;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(face, left_glyph, right_glyph, FT_KERNING_DEFAULT, &delta) != 0) return 0;
  return delta.x;
}

void CRichTextFace::GetMetrics(int32_t* ascent, int32_t* descent) {
  *ascent = 0;
  *descent = 0;
  const FT_Face face = Ready();
  if (face == nullptr) return;
  *ascent = ToUnits(face->size->metrics.ascender);
  *descent = ToUnits(face->size->metrics.descender);
}

void CRichTextFace::GetExtentFit(const char16_t* text, int32_t count, int32_t max_extent, int32_t* fit,
                                 int32_t* width, int32_t* height) {
  int32_t ascent = 0, descent = 0;
  GetMetrics(&ascent, &descent);
  *height = ascent - descent;
  *fit = 0;
  *width = 0;
  const FT_Face face = Ready();
  if (face == nullptr) {
    *fit = std::max(count, 0);
    return;
  }
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  int32_t fitted = 0;
  bool fitting = true;
  for (int32_t k = 0; k < count; ++k) {
    FT_UInt glyph = 0;
    const FT_Pos advance = Advance(face, text[k], &glyph);
    if (k > 0) pen += Kerning(face, text[k - 1], previous, text[k], glyph);
    pen += advance;
    previous = glyph;
    if (fitting && ToUnits(pen) <= max_extent) {
      fitted = k + 1;
    } else {
      fitting = false;
    }
  }
  *fit = fitted;
  *width = ToUnits(pen);
}

int32_t CRichTextFace::PlaceCarets(const char16_t* text, int32_t count, int32_t* carets) {
  const FT_Face face = Ready();
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (face == nullptr) {
      carets[k] = 0;
      continue;
    }
    FT_UInt glyph = 0;
    const FT_Pos advance = Advance(face, text[k], &glyph);
    if (k > 0) pen += Kerning(face, text[k - 1], previous, text[k], glyph);
    carets[k] = ToUnits(pen);
    pen += advance;
    previous = glyph;
  }
  return ToUnits(pen);
}

ResultCode CRichTextFace::DrawCoverage(const char16_t* text, int32_t count, CImage8* image, int32_t x,
                                       int32_t baseline) {
  const FT_Face face = Ready();
  if (face == nullptr || image == nullptr || count <= 0) return kResultSuccess;
  CImNav8 nav(image);
  if (!nav.IsValid()) return kResultOutOfMemory;
  const uint8_t* table = GetCoverageTable(0);
  GlyphCache* cache = CacheUsable(face) ? GetOrCreateGlyphCache(face) : nullptr;
  FT_Pos pen = static_cast<FT_Pos>(x) * 64;
  const FT_Pos start = pen;
  FT_UInt previous = 0;
  for (int32_t k = 0; k < count; ++k) {
    const char16_t c = text[k];
    FT_UInt glyph = 0;
    const FT_Pos advance = Advance(face, c, &glyph);
    if (k > 0) pen += Kerning(face, text[k - 1], previous, c, glyph);
    previous = glyph;
    const int32_t px = static_cast<int32_t>((pen + 32) >> 6);
    if (px >= nav.GetWidth()) break;
    if (glyph != 0 && c > 32) {
      GlyphCacheEntry* entry = cache != nullptr ? cache->EntryFor(c) : nullptr;
      if (entry != nullptr && entry->image != nullptr && entry->image->HasPixels() != 0) {
        BlitMax(nav, entry->image, px + entry->left_offset, baseline - entry->top_offset);
      } else if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) {
        FT_Glyph shape = nullptr;
        if (FT_Get_Glyph(face->glyph, &shape) == 0) {
          if (FT_Glyph_To_Bitmap(&shape, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            const FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(shape);
            CImage8* drawn = CoverageImage(bitmap->bitmap, table);
            if (drawn != nullptr) {
              BlitMax(nav, drawn, px + bitmap->left, baseline - bitmap->top);
              if (entry != nullptr) {
                if (entry->image != nullptr) entry->image->destroy(1);
                entry->image = drawn;
                entry->left_offset = bitmap->left;
                entry->top_offset = bitmap->top;
                entry->advance = static_cast<int32_t>(advance);
              } else {
                drawn->destroy(1);
              }
            }
          }
          FT_Done_Glyph(shape);
        }
      }
    }
    pen += advance;
  }
  if (underline_ != 0) {
    const FT_Size_Metrics& metrics = face->size->metrics;
    const FT_Pos position = FT_MulFix(face->underline_position, metrics.y_scale);
    const FT_Pos thickness = std::max<FT_Pos>(FT_MulFix(face->underline_thickness, metrics.y_scale), 64);
    const int32_t top = baseline - static_cast<int32_t>((position + 32) >> 6);
    const int32_t rows = static_cast<int32_t>((thickness + 32) >> 6);
    const int32_t x0 = std::max(0, static_cast<int32_t>((start + 32) >> 6));
    const int32_t x1 = std::min(nav.GetWidth(), static_cast<int32_t>((pen + 32) >> 6));
    for (int32_t y = std::max(top, 0); y < std::min(top + rows, nav.GetHeight()); ++y) {
      uint8_t* row = nav.GetRow(y);
      for (int32_t i = x0; i < x1; ++i) row[i] = 255;
    }
  }
  return kResultSuccess;
}
