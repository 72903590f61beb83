#pragma once
// The pixel rules that layer compositing and paint mixing share. Colours are
// 32-bit ARGB with straight alpha; the arithmetic is exact integer arithmetic,
// because painted results depend on every rounding.
#include <cstdint>

#include "framework/imaging/pixel.h"

// The alpha becomes bits 24-31 of (colour >> 8) x level; the colour channels
// stay. A level of value + 1 gives an effect colour whose alpha is the colour's
// alpha x (value + 1) / 256; a level of 0..256 applies a layer opacity.
CPixel ScaleAlphaByLevel(CPixel colour, uint32_t level);

// Source over destination in linear light, through the program's gamma tables.
CPixel OverLinear(CPixel source, CPixel destination);

// Source over destination without the gamma tables.
CPixel OverPlain(CPixel source, CPixel destination);
