/*
 * Turns a font name into a FreeType face kept in the font pool. FindOrLoad tries the pool, then
 * the main resource file, then the installed fonts; the loaders below it build a font, add it to
 * the pool and delete it when a step fails. Resource and stream loads keep the file's bytes in
 * memory beside the face, while an installed font's face is opened from its path. StartFreeType
 * must have run before a face can open, and faces have to be closed before StopFreeType.
 */
#include "framework/text_widgets/font_resource.h"

#include <cmath>

#include "framework/core/error_report.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/resource_pool.h"
#include "framework/core/stream.h"
#include "framework/text_widgets/glyph_cache.h"
#include "platform/fonts.h"
#include "platform/native_path.h"

namespace {

FT_Library* g_library_cell = nullptr;

// Orders pairs by left code, then right. The sign is the reverse of strcmp's: 1 means the wanted
// pair comes before the held one. The key arrives as the address of a pointer to a pair, which is
// why LookupKerning passes &key_pointer.
int32_t CompareKerning(const void* key, vCFont::CKerning* const* element, uintptr_t) {
  const vCFont::CKerning* wanted = *static_cast<vCFont::CKerning* const*>(key);
  const vCFont::CKerning* held = *element;
  if (wanted->left != held->left) return wanted->left < held->left ? 1 : -1;
  if (wanted->right != held->right) return wanted->right < held->right ? 1 : -1;
  return 0;
}

// FreeType's 26.6 sizes count 64ths, so 16.0 becomes 1024.
FT_Long RoundTo26Dot6(double value) { return static_cast<FT_Long>(std::nearbyint(value * 64.0)); }

// Opens the file as face `index` into a new cell; null when it does not open.
FT_Face* OpenFaceFile(const char16_t* path, int32_t index) {
  // The first call only measures the buffer; the second must fill exactly that many bytes or the
  // open fails.
  const int32_t needed = plat::ToNativePath(path, -1, nullptr, 0);
  if (needed <= 0) return nullptr;
  char* native = static_cast<char*>(MemAlloc(static_cast<uint32_t>(needed)));
  if (native == nullptr) return nullptr;
  FT_Face* cell = nullptr;
  if (plat::ToNativePath(path, -1, native, needed) == needed) {
    cell = static_cast<FT_Face*>(MemAlloc(sizeof(FT_Face)));
    if (cell != nullptr) {
      *cell = nullptr;
      if (FT_New_Face(*g_library_cell, native, index, cell) != 0) {
        MemFree(cell);
        cell = nullptr;
      }
    }
  }
  MemFree(native);
  return cell;
}

void CloseFaceCell(FT_Face* cell) {
  if (cell == nullptr) return;
  if (*cell != nullptr) {
    // The cache is found through its face, so it has to go while the handle is still valid.
    FreeGlyphCache(*cell);
    FT_Done_Face(*cell);
  }
  MemFree(cell);
}

bool EndsWith(const vCString& text, const vCString& tail) {
  const int32_t n = text.GetLength();
  const int32_t m = tail.GetLength();
  return m <= n && text.Right(m) == tail;
}

}  // namespace

ResultCode StartFreeType() {
  if (g_library_cell != nullptr) return kResultSuccess;
  FT_Library* cell = static_cast<FT_Library*>(MemAlloc(sizeof(FT_Library)));
  if (cell == nullptr) return kResultOutOfMemory;
  *cell = nullptr;
  if (FT_Init_FreeType(cell) != 0) {
    MemFree(cell);
    return kResultCreateFailed;
  }
  g_library_cell = cell;
  return kResultSuccess;
}

void StopFreeType() {
  if (g_library_cell == nullptr) return;
  // FT_Done_FreeType also destroys faces still open in the library, so a font that released its
  // face later would close a dead handle.
  FT_Done_FreeType(*g_library_cell);
  MemFree(g_library_cell);
  g_library_cell = nullptr;
}

FT_Library GetFreeTypeLibrary() { return g_library_cell != nullptr ? *g_library_cell : nullptr; }

vCFont::vCFont() {
  resource_word_ = kResourceType;
  kerning_.SetKeyFunction(&CompareKerning, 0);
}

vCFont::~vCFont() { ReleaseFace(); }

void vCFont::FreeKerningPairs() {
  // The dictionary holds plain pointers to pairs the font owns, so each is deleted before the
  // array goes.
  for (int32_t i = 0; i < kerning_.count; ++i) delete kerning_.data[i];
  kerning_.Free();
}

void vCFont::ReleaseFace() {
  capital_ = CapitalMetrics{};
  // FreeType reads a memory face straight from font_bytes_, so the face is closed before those
  // bytes are freed.
  CloseFaceCell(face_cell_);
  face_cell_ = nullptr;
  font_bytes_.SetSize(0, 0);
  pixel_size_ = -1;
  point_size_ = -1.0f;
  width_factor_ = 1.0f;
  FreeKerningPairs();
}

void vCFont::AdoptFaceCell(FT_Face* cell) {
  CloseFaceCell(face_cell_);
  face_cell_ = cell;
}

ResultCode vCFont::LoadByName(const vCString& name, vCStream* file, ResourceFileIndex* index) {
  // Released before the lookup, so a font that held a face has none after a failed load.
  ReleaseFace();
  const ResourceSource source = ChooseResourceSource(file, index);
  const ResultCode located = LocateResourceByName(*this, kResourceType, name, source);
  if (located != kResultSuccess) return located;
  return ReadAndOpen(source.stream != nullptr ? source.stream : GetAppResourceFiles().main_file);
}

ResultCode vCFont::LoadById(int32_t id, vCStream* file, ResourceFileIndex* index) {
  ReleaseFace();
  const ResourceSource source = ChooseResourceSource(file, index);
  const ResultCode located = LocateResourceById(*this, kResourceType, id, source);
  if (located != kResultSuccess) return located;
  return ReadAndOpen(source.stream != nullptr ? source.stream : GetAppResourceFiles().main_file);
}

ResultCode vCFont::ReadAndOpen(vCStream* stream) {
  if (stream == nullptr) return kResultInvalidFile;
  uint32_t count = 0;
  const ResultCode counted = stream->ReadUInt32(count);
  if (counted != kResultSuccess) {
    ReportError(kResultResourceReadError, u"Font load size failed.");
    return counted;
  }
  // A damaged count must not make us claim gigabytes the entry cannot hold.
  const int64_t remaining = stream->GetLength() - stream->GetPosition();
  if (static_cast<int64_t>(count) > remaining) {
    ReportError(kResultResourceReadError, u"Font failed to load from resources.");
    return kResultResourceReadError;
  }
  return OpenBytes(stream, count, 1);
}

ResultCode vCFont::LoadFromFile(vCStream* stream) {
  ReleaseFace();
  if (stream == nullptr) return kResultInvalidFile;
  const int64_t remaining = stream->GetLength() - stream->GetPosition();
  if (remaining <= 0 || remaining > INT32_MAX) return kResultResourceReadError;
  // No count precedes the data here, so everything left in the stream is the font; the 0 keeps
  // failures silent.
  return OpenBytes(stream, static_cast<uint32_t>(remaining), 0);
}

ResultCode vCFont::OpenBytes(vCStream* stream, uint32_t count, int32_t report) {
  if (count > static_cast<uint32_t>(INT32_MAX) || !font_bytes_.SetSize(static_cast<int32_t>(count), 0)) {
    if (report != 0) ReportError(kResultOutOfMemory, u"Not enough memory to load font");
    return kResultOutOfMemory;
  }
  // An empty font skips the read and is left for FreeType to reject below.
  if (count > 0) {
    const ResultCode read = stream->ReadRaw(font_bytes_.data, static_cast<int32_t>(count));
    if (read != kResultSuccess) {
      font_bytes_.SetSize(0, 0);
      if (report != 0) ReportError(kResultResourceReadError, u"Font failed to load from resources.");
      return read;
    }
  }
  FT_Face* cell = static_cast<FT_Face*>(MemAlloc(sizeof(FT_Face)));
  if (cell == nullptr) {
    font_bytes_.SetSize(0, 0);
    return kResultOutOfMemory;
  }
  *cell = nullptr;
  const FT_Library library = GetFreeTypeLibrary();
  // A stopped library is answered like rejected bytes. On success font_bytes_ must stay unchanged
  // while the face is open, because FreeType does not copy it.
  if (library == nullptr ||
      FT_New_Memory_Face(library, font_bytes_.data, static_cast<FT_Long>(count), 0, cell) != 0) {
    MemFree(cell);
    font_bytes_.SetSize(0, 0);
    if (report != 0) ReportError(kResultCreateFailed, u"Font failed to create from loaded resources.");
    return kResultCreateFailed;
  }
  face_cell_ = cell;
  return kResultSuccess;
}

ResultCode vCFont::SetPixelSize(int32_t pixels, float width_factor) {
  if (GetFace() == nullptr) return kResultCreateFailed;
  if (pixels != pixel_size_ || width_factor != width_factor_) {
    // Metrics and glyphs belong to the old size, so they go before the new one is tried, even if
    // it is then refused.
    capital_ = CapitalMetrics{};
    FreeGlyphCache(GetFace());
    // Only the width is scaled: 16 pixels at factor 1.5 give a face 24 wide and 16 high.
    const double width = std::nearbyint(static_cast<double>(pixels) * width_factor);
    if (pixels <= 0 || width < 1.0 || width > 65535.0 ||
        FT_Set_Pixel_Sizes(GetFace(), static_cast<FT_UInt>(width), static_cast<FT_UInt>(pixels)) != 0) {
      return kResultCreateFailed;
    }
  }
  pixel_size_ = pixels;
  width_factor_ = width_factor;
  // No valid point size equals -1, so the next SetCharSize applies its size instead of taking the
  // shortcut.
  point_size_ = -1.0f;
  return kResultSuccess;
}

ResultCode vCFont::SetCharSize(float points, float width_factor) {
  if (GetFace() == nullptr) return kResultCreateFailed;
  if (points != point_size_ || width_factor != width_factor_) {
    capital_ = CapitalMetrics{};
    FreeGlyphCache(GetFace());
    // The negated comparisons below also refuse NaN. At 72 dpi a point is a pixel, so 16.0 points
    // become 1024 in 26.6, or 16 pixels.
    const double width = static_cast<double>(points) * width_factor;
    // FreeType takes 26.6 values; sizes beyond its range are refused here
    // rather than wrapped.
    if (!(points > 0.0f) || !(width > 0.0) || points > 16384.0f || width > 16384.0 ||
        FT_Set_Char_Size(GetFace(), RoundTo26Dot6(width), RoundTo26Dot6(points), 72, 72) != 0) {
      return kResultCreateFailed;
    }
  }
  point_size_ = points;
  width_factor_ = width_factor;
  pixel_size_ = -1;
  return kResultSuccess;
}

int32_t vCFont::LookupKerning(FT_Face* face, uint32_t left, uint32_t right, FT_Pos* out) const {
  if (kerning_.count == 0 || face == nullptr || *face == nullptr || (*face)->size == nullptr) return 1;
  CKerning key(left, right, 0);
  CKerning* key_pointer = &key;
  const int32_t found = kerning_.FindKey(&key_pointer);
  if (found < 0) return 1;
  // Font units times the 16.16 scale give 26.6 pixels; adding 32 and clearing the low six bits
  // then rounds to the nearest pixel: 100 becomes 132, then 128, or two pixels.
  const FT_Pos value = FT_MulFix(kerning_.data[found]->value, (*face)->size->metrics.x_scale);
  *out = (value + 32) & ~static_cast<FT_Pos>(63);
  return 0;
}

ResultCode vCFont::FindOrLoad(vCFont** out, const vCString& name) {
  if (GetFreeTypeLibrary() == nullptr) return kResultCreateFailed;
  if (vCFont* pooled = FindPooledByName<vCFont>(kResourcePoolFonts, name)) {
    *out = pooled;
    return kResultSuccess;
  }
  // Any failure here, a damaged resource included, moves on to the installed fonts. The loaders
  // answer only a code, so the font is fetched from the pool by name.
  if (LoadFontIntoPool(name, GetAppResourceFiles().main_file, nullptr) == kResultSuccess) {
    vCFont* loaded = FindPooledByName<vCFont>(kResourcePoolFonts, name);
    if (loaded == nullptr) return kResultResourceNotFound;
    *out = loaded;
    return kResultSuccess;
  }
  const ResultCode opened = LoadSystemFont(name, 0);
  if (opened != kResultSuccess) return opened;
  vCFont* installed = FindPooledByName<vCFont>(kResourcePoolFonts, name);
  if (installed == nullptr) return kResultCreateFailed;
  *out = installed;
  return kResultSuccess;
}

ResultCode LoadFontIntoPool(const vCString& name, vCStream* file, ResourceFileIndex* index) {
  vCFont* font = new vCFont;
  if (font == nullptr) return kResultOutOfMemory;
  ResultCode code = font->LoadByName(name, file, index);
  if (code == kResultSuccess) code = AddToResourcePool(kResourcePoolFonts, font);
  if (code != kResultSuccess) delete font;
  return code;
}

ResultCode RegisterFontFromFile(const vCString& name, vCStream* file) {
  vCFont* font = new vCFont;
  if (font == nullptr) return kResultOutOfMemory;
  ResultCode code = font->LoadFromFile(file);
  if (code == kResultSuccess) {
    // A bare font file brings no resource name, so the caller's is set before the pool gets the
    // font.
    font->SetName(name);
    code = AddToResourcePool(kResourcePoolFonts, font);
  }
  if (code != kResultSuccess) delete font;
  return code;
}

ResultCode LoadSystemFont(const vCString& name, int32_t id) {
  if (GetFreeTypeLibrary() == nullptr) return kResultCreateFailed;
  // The renderer asks for styles by appending words to the family's name.
  vCString family = name;
  int32_t style = plat::kFontStyleRegular;
  // Italic is stripped first, so "Nowhere Bold Italic" becomes "Nowhere Bold" and then "Nowhere"
  // with both styles set. With the words the other way round only Bold is recognised and "Nowhere
  // Italic" stays the family.
  if (EndsWith(family, u" Italic")) {
    style |= plat::kFontStyleItalic;
    family = family.Left(family.GetLength() - 7);
  }
  if (EndsWith(family, u" Bold")) {
    style |= plat::kFontStyleBold;
    family = family.Left(family.GetLength() - 5);
  }
  plat::InstalledFontFile file;
  if (!plat::FindInstalledFont(family.c_str(), style, file)) return kResultResourceNotFound;
  FT_Face* cell = OpenFaceFile(file.path.c_str(), file.face_index);
  if (cell == nullptr) return kResultCreateFailed;
  vCFont* font = new vCFont;
  if (font == nullptr) {
    CloseFaceCell(cell);
    return kResultOutOfMemory;
  }
  font->SetResourceId(id);
  // The full name is kept, style words included, so the next request for it is found in the pool.
  font->SetName(name);
  font->AdoptFaceCell(cell);
  if (AddToResourcePool(kResourcePoolFonts, font) != kResultSuccess) {
    delete font;  // closes the face with it
    return kResultCreateFailed;
  }
  return kResultSuccess;
}
