#pragma once
// The premultiplied cross-fade of two ARGB pixels that animated state changes
// of image widgets use: weight 0 gives the first pixel, 255 the second. A
// fully transparent side only fades the other's alpha, so colours never drift
// toward the meaningless colour of a transparent pixel.
#include <cstdint>

#include "framework/imaging/pixel.h"

CPixel CrossFadePixel(CPixel from, CPixel to, uint32_t weight);
