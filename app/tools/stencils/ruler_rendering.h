#pragma once
// The ruler's face: the scale of each long edge (its step and ticks in
// canvas pixels, inches, millimetres or centimetres), the program-wide glyph
// images its numbers and unit labels are made of, and the helpers that lay
// glyphs and pictures turned along the ruler. CFrisketWidget::RenderRuler
// (ruler_rendering.cpp) draws a ruler with them.
//
// Main thread only: the glyph cache has no lock.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class CImage8;
class CImageBase;

// The glyph cache: slots 0..9 the digits, 10 ".", 11..14 the labels of the
// units 0..3 (pixels, inches, millimetres, centimetres).
inline constexpr int32_t kRulerGlyphCount = 15;
inline constexpr int32_t kRulerPointGlyph = 10;
inline constexpr int32_t kRulerUnitGlyphs = 11;
// The texts of the unit labels (their short part).
inline constexpr uint32_t kRulerUnitText[4] = {0xB2D05F0Fu, 0xB2D05F0Cu, 0xB2D05F0Eu, 0xB2D05F0Du};
// The picture laid at both ends.
inline constexpr int32_t kRulerEndCapImageId = 124032;

// (Re)makes the cache: 5 when an image cannot be made, else the text
// renderer's first failure.
ResultCode BuildRulerGlyphs();
// Every glyph that no resource pool holds goes; the cache is then empty.
void ClearRulerGlyphs();
int32_t RulerGlyphCount();
CImage8* RulerGlyph(int32_t slot);

// A number of digits and "." centred on the point along the unit direction;
// 6 without the cache or with a glyph that has no pixels.
ResultCode DrawRulerNumber(const vCString& text, Vec2 centre, Vec2 direction, CImage* target);
// The image centred on the point with its x axis along the unit direction,
// sampled bilinearly: an 8-bit image darkens like ink, a 32-bit one is laid
// over by its alpha; the target's alpha stays.
ResultCode DrawRotatedImage(CImage* target, const CImageBase* image, Vec2 centre, Vec2 direction);

// The scale of one long edge.
struct RulerScale {
  double step = 1.0;     // a whole step, in the unit
  double spacing = 0.0;  // view pixels between two ticks (half a step)
  int32_t ticks = 0;     // 2k + 1 (0 for a unit without a scale)
};
// What 20 view pixels measure decides the step: the smallest of the table's
// that is not below it.
double RulerStepFor(double twentyPixels);
// The unit's scale (0 pixels, 1 inches, 2 millimetres, 3 centimetres; 4 has
// none) over the scale's length in view pixels.
RulerScale PlanRulerScale(int32_t units, float zoom, float dpi, float scaleLength);
// The "%g" text of a number of the scale.
vCString RulerNumberText(double value);
