#pragma once
// The over rule of the normal, behind and normal-inside blend modes for whole
// rows, written with the processor's own vector instructions: one form for
// AVX2 and one for AVX-512 with its byte-permute and word dot-product
// extensions (the plain x86-64 form is the portable loop of blend_rows.cpp).
// Both give the pixel functions' words exactly; the caller picks the form the
// processor has (row_targets.h). Internal to the imaging library.
//
// out may be the source row or the destination row itself, or lie apart from
// both; other overlaps are the caller's to avoid.
#include <cstdint>

#include "framework/imaging/pixel.h"

enum class OverTop : int32_t {
  kSource,        // normal: source over destination
  kDestination,   // behind: destination over source
  kSourceInside,  // normal inside: source over destination within the destination's alpha
};

void OverRowAvx2(OverTop top, CPixel* out, const CPixel* source, const CPixel* destination, int32_t count);
void OverRowAvx512(OverTop top, CPixel* out, const CPixel* source, const CPixel* destination, int32_t count);

