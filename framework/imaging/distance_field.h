#pragma once
// Distance fields from the contour of a coverage mask, with sub-pixel
// accuracy: the fill tool extends, erodes and anti-aliases fills by them, and
// the layer-effect maps build glows and shadows from them.
//
// The field lives in one 32-bit navigator. On entry the high 16 bits of every
// pixel hold the mask (16-bit coverage) and the low 16 bits are 0. Four passes
// run in order on the same navigator, with nothing else writing in between:
//
//   1. MarkColumnCrossings   low halves seeded from crossings of the threshold
//                            between vertically adjacent pixels;
//   2. DistanceAlongRows     low halves become Euclidean distances;
//   3. MarkRowCrossings      high halves seeded from crossings between
//                            horizontally adjacent pixels (the mask is read
//                            and cleared on the way);
//   4. DistanceAlongColumns  high halves become Euclidean distances.
//
// Afterwards the low half holds the distance to the contour found through
// vertical crossings and the high half the one found through horizontal
// crossings, in 1/16 pixel; a half that received no distance is 0xFFFF.
//
// Between the passes a half holds a seed: 0xFFFF - its distance in 1/16 pixel
// to the contour along the pass's direction, 0 for no seed.
//
// Navigators wider or taller than 2048 pixels are left unchanged by every
// pass (the per-line scratch arrays are fixed at that size). Each pass has a
// form ending in MT that splits its lines into bands run on the job group; it
// gives the same field as the single-threaded form and falls back to it when
// multithreading is off, there is a single worker, the field has fewer than
// 16 lines in the split direction or the band storage cannot be had.
#include <cstdint>

#include "framework/imaging/pixel_navigator.h"

// Widest and tallest field the passes work on.
inline constexpr int32_t kDistanceFieldMaxSide = 2048;

void MarkColumnCrossings(CImNav* navigator, int32_t threshold);
// Bands of columns.
void MarkColumnCrossingsMT(CImNav* navigator, int32_t threshold);

void DistanceAlongRows(CImNav* navigator);
// Bands of rows.
void DistanceAlongRowsMT(CImNav* navigator);

void MarkRowCrossings(CImNav* navigator, int32_t threshold);
// Bands of rows.
void MarkRowCrossingsMT(CImNav* navigator, int32_t threshold);

void DistanceAlongColumns(CImNav* navigator);
// Bands of columns.
void DistanceAlongColumnsMT(CImNav* navigator);
