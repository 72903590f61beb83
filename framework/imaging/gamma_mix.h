#pragma once
// Mixing one straight-alpha pixel into another in linear light: the colour
// channels go through a gamma table to linear values, are mixed by alpha, and
// come back to 8 bits through the table's inverse. Both functions write the
// result to out and return out; they only read the table, so any thread may
// call them.
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/pixel.h"

// The source mixed into the destination by the source's alpha; the result is
// opaque, whatever the destination's alpha, unless the source is fully
// transparent (then the destination stays as it is).
CPixel* GammaMixPixel(CPixel* out, CPixel destination, CPixel source, const GammaTable* gamma);

// The source composited over a destination that has an alpha of its own; the
// result's alpha comes from both.
CPixel* GammaOverPixel(CPixel* out, CPixel destination, CPixel source, const GammaTable* gamma);
