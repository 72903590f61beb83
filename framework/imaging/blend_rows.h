#pragma once
// Row loops of the blend modes the drawn interface and the canvas view
// composite with most: normal, behind, normal inside and replace. Each gives
// exactly what the mode's pixel function gives pixel by pixel. The out row may
// be the destination row (or the source row) itself. And the plain copy of a
// row that replace and the view's rows at zoom 1 are made of.
#include <cstdint>

#include "framework/imaging/pixel.h"

void BlendRowNormal(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count);
void BlendRowBehind(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count);
void BlendRowNormalInside(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count);
void BlendRowReplace(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count);
// from's pixels into out, which does not overlap it.
void CopyPixelRow(const CPixel* from, CPixel* out, int32_t count);
