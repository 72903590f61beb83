#pragma once
// vCFont: one font file opened as a FreeType face, at one size at a time,
// found by name. A font comes from a framework resource file (type 'font': a
// 32-bit little-endian byte count, then the font file itself, face 0) or from
// the installed fonts (platform/fonts.h). Every loaded font lives in the
// application's font pool (pool 5) for the whole run, so all renderers that
// name the same font share one face and one glyph cache.
//
// This file also owns the program-wide FreeType library, started with the
// application object and stopped after its pools are emptied.
//
// Main thread only.
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/cmd_target.h"
#include "framework/core/dictionary.h"
#include "framework/core/mem_block.h"
#include "framework/core/resource_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCStream;

// Starts FreeType unless it runs already: 5 when the handle cannot be
// allocated, 24 when FreeType refuses.
ResultCode StartFreeType();
// Stops FreeType when it runs. Every font's face must be closed first.
void StopFreeType();
// The library, or null while FreeType is not running.
FT_Library GetFreeTypeLibrary();

class vCFont : public vCResourceObject {
 public:
  static constexpr uint32_t kResourceType = ResourceTag('f', 'o', 'n', 't');

  // A kerning pair in font units; FT_MulFix with the size's x scale turns it
  // into 26.6 pixels.
  class CKerning : public vCBaseObject {
   public:
    CKerning() = default;
    CKerning(uint32_t left_code, uint32_t right_code, int32_t kerning)
        : left(left_code), right(right_code), value(kerning) {}
    virtual ~CKerning() = default;

    uint32_t left = 0;
    uint32_t right = 0;
    int32_t value = 0;
  };

  // What a capital "M" inks at the current size; inked height 0 means not
  // measured yet.
  struct CapitalMetrics {
    int32_t bitmap_rows = 0;
    int32_t bitmap_top = 0;
    int32_t inked_height = 0;
    int32_t last_inked_row = 0;
  };

  vCFont();
  ~vCFont() override;
  vCFont(const vCFont&) = delete;
  vCFont& operator=(const vCFont&) = delete;

  // Read a font resource (by name or id) from the file, or from the main
  // resource file with its index when the file is null or the main one, and
  // open it. Failures are reported to the user and leave the font without a
  // face: 23 (and the stream's error) for unreadable data, 5 for memory, 24
  // when FreeType rejects the bytes.
  virtual ResultCode LoadByName(const vCString& name, vCStream* file, ResourceFileIndex* index);
  virtual ResultCode LoadById(int32_t id, vCStream* file, ResourceFileIndex* index);
  // Opens a font file itself (TrueType, OpenType, Type 1 ...), from the
  // stream's position to its end; the same failures, told to the caller
  // alone.
  ResultCode LoadFromFile(vCStream* stream);

  // Closes the face (and its glyph cache), frees the font bytes and the
  // kerning pairs; the size becomes unset.
  void ReleaseFace();

  // A new size (compared exactly with the stored one) drops the capital
  // metrics and the glyph cache; the same size costs nothing. 24 without a
  // face or when FreeType rejects the size.
  ResultCode SetPixelSize(int32_t pixels, float width_factor);
  ResultCode SetCharSize(float points, float width_factor);

  // 0 with the pair's kerning in 26.6 pixels, snapped to a whole pixel, when
  // the dictionary holds it; else 1 (the caller then asks FreeType).
  int32_t LookupKerning(FT_Face* face, uint32_t left, uint32_t right, FT_Pos* out) const;

  // The font of that name: from the font pool, else loaded from the main
  // resource file into the pool, else opened from the installed fonts.
  static ResultCode FindOrLoad(vCFont** out, const vCString& name);

  // The face cell (a pointer to the face handle), null while no face is open.
  FT_Face* GetFaceCell() const { return face_cell_; }
  FT_Face GetFace() const { return face_cell_ != nullptr ? *face_cell_ : nullptr; }
  // Takes over a face opened elsewhere (an installed font); the font closes it.
  void AdoptFaceCell(FT_Face* cell);

  int32_t GetPixelSize() const { return pixel_size_; }
  float GetPointSize() const { return point_size_; }
  float GetWidthFactor() const { return width_factor_; }
  CapitalMetrics& GetCapitalMetrics() { return capital_; }
  // Pairs in order of left, then right character.
  vCDictionary<CKerning*>& GetKerningPairs() { return kerning_; }
  const CMemBlockT<uint8_t>& GetFontBytes() const { return font_bytes_; }

 private:
  // Reads the byte count and the bytes at the stream's position and opens them.
  ResultCode ReadAndOpen(vCStream* stream);
  // Reads count bytes at the stream's position and opens them; failures are
  // reported to the user when report is set.
  ResultCode OpenBytes(vCStream* stream, uint32_t count, int32_t report);
  void FreeKerningPairs();

  FT_Face* face_cell_ = nullptr;
  CMemBlockT<uint8_t> font_bytes_;
  int32_t pixel_size_ = -1;
  float point_size_ = -1.0f;
  float width_factor_ = 1.0f;
  CapitalMetrics capital_;
  vCDictionary<CKerning*> kerning_;
};

// Loads the font resource of that name from the file (null: the main resource
// file) into a new font and adds it to the font pool; on failure the new font
// is deleted and the error returned.
ResultCode LoadFontIntoPool(const vCString& name, vCStream* file, ResourceFileIndex* index);

// Opens a font file (from the stream's position to its end) into a new font
// and adds it to the font pool under the name: 5 without memory, else the
// font load's or the pool's failure (the new font is then deleted).
ResultCode RegisterFontFromFile(const vCString& name, vCStream* file);

// Opens an installed font and adds it to the font pool under the name and id
// asked for. A name ending in " Bold", " Italic" or " Bold Italic" asks for the
// family in that style; a family nobody has installed is served by the
// fallback family under the name asked for. 24 without FreeType or when the
// file does not open, 22 when no installed font can serve, 5 for memory.
ResultCode LoadSystemFont(const vCString& name, int32_t id);
