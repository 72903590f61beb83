#pragma once
// Round shapes and turned images drawn into images: an anti-aliased ring (or
// disc) written as coverage, a two-tone circle outline that stays visible on
// any background, and a whole image drawn turned, or turned and scaled, with
// bilinear sampling.
//
// Coordinates are image pixel coordinates with pixel (0, 0) at 0, not at 0.5.
// Everything runs on the calling thread and touches only the box around the
// shape; an empty box, a radius or a centre that is not a number draws nothing
// and succeeds.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/image.h"

// Writes the coverage of the ring between the two radii, anti-aliased over one
// pixel on each side, into the pixels of the box around it: the byte of an
// 8-bit image, the 16-bit value of a 16-bit image (full coverage 0xFFFF), or
// only the alpha byte of a 32-bit image, red, green and blue kept. Pixels of
// the box outside the ring get 0. An inner radius of 0 (or below) gives a
// disc, though one with a hole of radius 1 - inner at the centre, since the
// band tested starts at distance |inner - 1|.
// 6 when the image is missing, has no pixels or is of another depth; 5 when
// its pixels cannot be reached (held compressed); else 0.
ResultCode RenderRoundArea(CImageBase* image, float centreX, float centreY, float outerRadius, float innerRadius);

// RenderRoundArea about ((width - 1) / 2, (height - 1) / 2).
ResultCode RenderRoundAreaAtCentre(CImageBase* image, float outerRadius, float innerRadius);

// A circle outline of the radius that reads on dark and light alike: a band one
// pixel wide shading from black at the radius to white one pixel further out,
// with a one-pixel anti-aliased black fringe inside and white fringe outside.
// At opacity 255 the band is written as opaque grey; otherwise, and for the
// fringes, colours are mixed in linear light through the gamma table (any
// table of GammaTable's layout) and every changed pixel becomes opaque.
// Only the pixels inside the clip rectangle are touched. Draws nothing into an
// image that is not 32-bit, or without a table. Always 0.
ResultCode DrawRingOutline(const Rect& clip, CImageBase* image, int32_t opacity, Vec2 centre, float radius,
                           const GammaTable* gamma);

// Draws the whole source turned by the angle (radians) so that its centre lands
// on the centre point of the target, sampled bilinearly, inside the target's
// box around the turned source (two pixels wider on every side) and the clip
// rectangle. Without compositing every pixel of the box takes its sample,
// transparent ones included; with it, samples of alpha 0 are skipped and the
// others composited source-over.
// 0; 5 when a navigator cannot be made (an image missing, without reachable
// pixels); 6 when either image is not 32-bit.
ResultCode DrawRotatedImage(CImageBase* target, CImageBase* source, float angle, Vec2 centre, const Rect& clip,
                            int32_t composite);

// As DrawRotatedImage, with the source also scaled by the factor and its centre
// placed at the fractions of the target's width and height. The target
// rectangle drawn into is written to *touched (0, 0, 0, 0 when nothing was
// drawn; touched may be null). A scale of 0 or one that is not a number draws
// nothing. Results as DrawRotatedImage's.
ResultCode DrawScaledRotatedImage(CImageBase* target, CImageBase* source, float angle, float scale,
                                  Vec2 centreFraction, Rect* touched, int32_t composite);

// DrawScaledRotatedImage with compositing.
ResultCode DrawScaledRotatedImageOver(CImageBase* target, CImageBase* source, float angle, float scale,
                                      Vec2 centreFraction, Rect* touched);
