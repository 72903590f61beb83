#pragma once
// Mixing of four neighbouring pixels by two fractions, for every sub-pixel
// sampler of the imaging code. Both forms weigh the colours by alpha, so the
// colour of a transparent pixel never bleeds into its neighbours.
#include <cstdint>

#include "framework/imaging/pixel.h"

// 32-bit ARGB pixels; fx moves from left to right, fy from top to bottom,
// each 0 to 255.
CPixel BilinearARGB(CPixel topLeft, CPixel topRight, CPixel bottomLeft, CPixel bottomRight,
                    uint32_t fx, uint32_t fy);

// 64-bit pixels of four 16-bit channels, alpha in the top 16 bits, then red,
// green and blue; wx and wy are weights 0 to 65535.
uint64_t BilinearARGB64(uint64_t topLeft, uint64_t topRight, uint64_t bottomLeft,
                        uint64_t bottomRight, uint32_t wx, uint32_t wy);
