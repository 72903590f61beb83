#pragma once
// CTextRenderer: plain text of one style (one font, one size, one colour)
// measured and drawn through FreeType into 8-bit and 32-bit images. Captions,
// labels, fields and table cells each own one; other code makes one on the
// stack, sets its font and size, and renders a string into an image.
//
// The renderer holds settings only. The font, its FreeType face and the face's
// glyph cache belong to vCFont, found by name in the font pool at every face
// selection, so renderers that name the same font share them (and a renderer
// that asks for another size empties the cache the others filled).
//
// Positions stay in FreeType's 26.6 fixed point (1/64 pixel) until they become
// pixels. "Snapped" means rounded to a whole pixel: (v + 32) with the low six
// bits cleared. Text positions are UTF-16 unit indexes; CR and LF both end
// lines.
//
// Main thread only.
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/text_widgets/font_resource.h"

class CImageBase;
class GlyphCache;

// Builds the two program-wide coverage tables (dark and light colours) for
// the gamma; called once at start-up. Until then both are the identity.
void BuildCoverageTables(float gamma);
// The table for dark (light 0) or light colours; glyph images in the shared
// glyph cache hold coverage through the dark one.
const uint8_t* GetCoverageTable(int32_t light);

class CTextRenderer : public vCBaseObject {
 public:
  enum : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignJustify = 3 };

  CTextRenderer() = default;
  virtual ~CTextRenderer() = default;
  CTextRenderer(const CTextRenderer&) = delete;
  CTextRenderer& operator=(const CTextRenderer&) = delete;

  // Copies font name, font, sizes, width factor, advance scale, colour,
  // alignment, the bold, italic, underline and wrap flags and both offsets;
  // the target keeps its own line spacing, fractional flags, line height,
  // light-colour flag, letter spacing and centring.
  void Assign(const CTextRenderer& other);

  // Clears the image (fit 0) or resizes it to the text (fit 1, the width kept
  // when wrapping), then draws every line. A null image answers 0; an empty
  // text clears the image and answers 0.
  virtual ResultCode RenderText(const vCString& text, CImageBase* image, int32_t fit);
  // Draws into the image as it is: nothing cleared, nothing resized.
  virtual ResultCode DrawText(const vCString& text, CImageBase* image);
  // Draws the text as one line, blended over the image, anchored at the point
  // by the alignment. Nothing (0) for a null image, an empty text or with wrap on.
  virtual ResultCode DrawTextAt(const vCString& text, CImageBase* image, Vec2 point, float justify_width);
  // Fills length + 1 positions: positions[k] is the pixel x where character k
  // starts (the margin and the x offset included; positions[0] is always 0).
  virtual ResultCode GetCharPositions(const vCString& text, int32_t* positions, float justify_width);
  // Width of the widest line; 0 when no face can be selected.
  virtual int32_t MeasureWidth(const vCString& text);
  // Height of the block; the selection's error when no face can be selected.
  virtual int32_t MeasureHeight(const vCString& text, int32_t width);
  // How many characters from the start go on a line of the width: the break
  // character stays at the end of the line it ends; 0 when not even the first
  // character fits.
  virtual int32_t FindLineBreak(const char16_t* text, int32_t width);

  // The forms below expect SelectFace to have run just before; text is
  // 0-terminated.
  virtual int32_t MeasureHeightWithFace(FT_Face* face, const char16_t* text, int32_t width);
  // Count 0 or less: the whole text, else its first count characters.
  virtual int32_t MeasureWidthWithFace(FT_Face* face, const char16_t* text, int32_t count);
  virtual void GetCharPositionsWithFace(FT_Face* face, const char16_t* text, int32_t* positions,
                                        float justify_width);
  // One line of glyphs with its top at y; count 0 or less draws to the end of
  // the text. Blend 0 writes coverage (fresh images), 1 blends over what is
  // there. 5 when the image's pixels cannot be reached; images of other depths
  // than 8 and 32 bits are left untouched.
  virtual ResultCode DrawGlyphRun(FT_Face* face, const char16_t* text, CImageBase* image, float x, float y,
                                  int32_t count, int32_t blend, float justify_width);
  // Finds or loads the font (the styled name first, then the plain one), sets
  // its size, works out the line height and hands back the face cell.
  virtual ResultCode SelectFace(FT_Face** out);

  // ---- settings, set directly by the owners ----
  vCString font_name = u"Helvetica";
  vCFont* font = nullptr;  // found by the last face selection; not owned
  int32_t pixel_size = 0;  // when not 0 the size, and the point size is ignored
  float point_size = 16.0f;
  float width_factor = 1.0f;   // stretches the glyph shapes
  float advance_scale = 1.0f;  // stretches the spacing between glyphs
  float line_spacing = 1.0f;
  int32_t bold = 0;
  int32_t italic = 0;
  int32_t underline = 0;
  int32_t word_wrap = 0;
  int32_t fractional_x = 0;
  int32_t fractional_y = 0;
  uint32_t colour = 0xFF000000u;
  int32_t alignment = kAlignLeft;
  float line_height = 0.0f;  // set by face selection, in pixels
  int32_t light_colour = 0;  // owners set it for colours whose mean channel exceeds 126
  int32_t letter_spacing = 0;  // 26.6, between two glyphs that both exist
  int32_t centre_on_capitals = 0;
  float x_offset = 0.0f;
  float y_offset = 0.0f;

 private:
  bool CacheUsable(FT_Face face) const;
  bool KerningOn(FT_Face face) const;
  FT_Pos PairKerning(FT_Face* cell, uint32_t left_code, FT_UInt left_glyph, uint32_t right_code,
                     FT_UInt right_glyph) const;
  // Sum of advances (26.6, before the advance scale) of one line.
  int64_t LineAdvance(FT_Face* cell, GlyphCache*& cache, const char16_t* text, int32_t length, bool kerning);
  void MeasureCapitals(FT_Face face);
  // The characters of the wrapped line that starts at i: at least one, or 0
  // when nothing fits at the very start of the text.
  int32_t WrappedLineLength(const char16_t* text, int32_t i, int32_t width);
  // The height of a wrapped line: at least 1 pixel, so that lines move on.
  float WrappedLineStep() const;
  // The x of a line of width w placed by the alignment in an image of width W.
  float PlaceLine(int32_t w, int32_t image_width, bool justify_centres) const;
  ResultCode DrawLines(FT_Face* face, const char16_t* text, CImageBase* image, bool whole_run);
};
