#pragma once
// CRichTextFace: the text-face service the rich-text renderer measures and
// draws with. One face is a font found by name (vCFont, shared through the
// font pool with CTextRenderer and its glyph cache) at a size, with the bold,
// italic and underline of a run.
//
// Units: every measurement is in logical units of 1/20 pixel, so a size of s
// gives an em of s pixels and s x 20 logical units. Advances and kerning are
// the hinted ones FreeType gives (whole pixels), so positions convert to
// pixels without rounding drift.
//
// Without a text shaper every code unit is its own cluster: one glyph a code
// unit, no ligatures, no reordering; kerning comes from the font's pair list
// or FreeType's kerning table.
//
// Main thread only.
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage8;
class vCFont;

inline constexpr int32_t kRichTextUnitsPerPixel = 20;

// Logical units to whole pixels (halves to even) and back.
int32_t RichTextUnitsToPixels(double units);
inline int32_t RichTextPixelsToUnits(int32_t pixels) { return pixels * kRichTextUnitsPerPixel; }

class CRichTextFace {
 public:
  CRichTextFace() = default;
  CRichTextFace(const CRichTextFace&) = delete;
  CRichTextFace& operator=(const CRichTextFace&) = delete;

  // Finds the font (the styled name "<face> Bold Italic" first, then the
  // plain one) and sets the size. A face that cannot be opened or sized
  // stays closed (the error is answered) and measures everything as 0.
  ResultCode Open(const vCString& face_name, float size, int32_t bold, int32_t italic, int32_t underline);
  bool IsOpen() const { return font_ != nullptr; }

  // Ascent above and descent below the baseline (descent negative).
  void GetMetrics(int32_t* ascent, int32_t* descent);
  // The extent of the first count code units and how many of them end
  // within max_extent; height is ascent - descent.
  void GetExtentFit(const char16_t* text, int32_t count, int32_t max_extent, int32_t* fit, int32_t* width,
                    int32_t* height);
  // carets[i] = where code unit i begins (kerning with the one before it
  // applied), for i < count; answers the whole extent.
  int32_t PlaceCarets(const char16_t* text, int32_t count, int32_t* carets);
  // Draws the code units' coverage into the 8-bit image, the pen starting at
  // pixel x on the baseline row; coverage is kept where it is higher already.
  // Clipped to the image. 5 when the image's pixels cannot be reached.
  ResultCode DrawCoverage(const char16_t* text, int32_t count, CImage8* image, int32_t x, int32_t baseline);

 private:
  // Sets the size again: the face is shared and someone else may have sized it.
  FT_Face Ready();
  // The hinted advance of the code unit in 26.6 (its glyph index in *glyph).
  FT_Pos Advance(FT_Face face, char16_t code, FT_UInt* glyph);
  // The pair's kerning in 26.6, kept in the face's glyph cache once asked.
  FT_Pos Kerning(FT_Face face, char16_t left, FT_UInt left_glyph, char16_t right, FT_UInt right_glyph);
  // The same as the font gives it: its own kerning table, else FreeType's.
  FT_Pos KerningOfFont(FT_Face face, char16_t left, FT_UInt left_glyph, char16_t right, FT_UInt right_glyph);

  vCFont* font_ = nullptr;  // pooled, not owned
  float size_ = 0.0f;
  int32_t underline_ = 0;
};
