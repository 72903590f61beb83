#pragma once
// The pixel functions through which the drawn interface writes ARGB pixels:
// the opaque forms, for targets whose alpha is not shown (a window's picture),
// and the "over" forms, for targets whose alpha matters (a layered window, an
// off-screen picture that is composited again later). Each comes as a source
// word or as an alpha with a colour (the colour's own alpha byte is ignored).
//
// Opaque: alpha 0 changes nothing; 255 copies the source (alpha 255); any other
// alpha moves red, green and blue towards the source by about alpha/255 and
// keeps the destination's alpha, so a transparent destination stays
// transparent.
// Over: straight-alpha source over destination in 16-bit precision; onto an
// opaque destination it is the opaque rule, onto a transparent one the source.
//
// The row and span forms give exactly what the pixel forms give pixel by pixel;
// they are the ones to use in loops.
#include <cstdint>

#include "framework/imaging/pixel.h"

void BlendPixelOpaque(CPixel* destination, CPixel source);
void BlendPixelOpaqueAlpha(CPixel* destination, uint32_t alpha, CPixel colour);
void BlendPixelOver(CPixel* destination, CPixel source);
void BlendPixelOverAlpha(CPixel* destination, uint32_t alpha, CPixel colour);

// destination[i] composited with source[i].
void BlendRowOpaque(CPixel* destination, const CPixel* source, int32_t count);
void BlendRowOver(CPixel* destination, const CPixel* source, int32_t count);
// destination[i] composited with the colour at alpha[i].
void BlendRowOpaqueAlpha(CPixel* destination, const uint8_t* alpha, CPixel colour, int32_t count);
void BlendRowOverAlpha(CPixel* destination, const uint8_t* alpha, CPixel colour, int32_t count);
// Every destination pixel composited with the one source word.
void BlendSpanOpaque(CPixel* destination, CPixel source, int32_t count);
void BlendSpanOver(CPixel* destination, CPixel source, int32_t count);
