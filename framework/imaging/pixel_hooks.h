#pragma once
// The two program-wide pixel writers. Line drawing and widget effects write
// every 32-bit pixel through them, so that one caller can change how a colour
// lands on a pixel for everything drawn underneath it: install another pair,
// draw, and put the saved pair back. Main thread only, since the pointers are
// shared by the whole program.
//
// The default pair mixes the colour's red, green and blue into the pixel and
// leaves the pixel's alpha alone (drawing on an opaque surface); the
// source-over pair composites with CompositeOver (drawing on a layer that has
// transparency of its own).
#include <cstdint>

#include "framework/imaging/pixel.h"

// Writes one colour into one pixel.
using PixelHookFn = void (*)(CPixel* pixel, CPixel colour);
// Writes one colour into one pixel at a coverage 0 to 255.
using CoveragePixelHookFn = void (*)(CPixel* pixel, int32_t coverage, CPixel colour);

extern PixelHookFn PixelHook;
extern CoveragePixelHookFn CoveragePixelHook;

// Mixed in by the colour's alpha; alpha 255 writes the colour, alpha 0 nothing.
void DefaultPixelHook(CPixel* pixel, CPixel colour);
// CompositeOver.
void SourceOverPixelHook(CPixel* pixel, CPixel colour);
// Mixed in by the coverage, whatever the colour's alpha; coverage 255 writes
// the colour as opaque, coverage 0 nothing.
void DefaultCoveragePixelHook(CPixel* pixel, int32_t coverage, CPixel colour);
// The colour with alpha = coverage composited over the pixel; coverage 255
// writes the colour as it is.
void SourceOverCoveragePixelHook(CPixel* pixel, int32_t coverage, CPixel colour);

// Source-over compositing of a straight-alpha colour onto a straight-alpha
// pixel, in 16-bit intermediate precision.
void CompositeOver(CPixel* pixel, CPixel colour);
