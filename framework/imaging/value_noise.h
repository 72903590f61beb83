#pragma once
// Seeded value noise on 16.16 fixed-point coordinates: a hashed lattice of
// 16-bit values, one per whole cell, blended with the smooth weight
// 3t^2 - 2t^3 of the fractions. The same seed and coordinates always give the
// same value, on every platform. Pure functions: any thread may call them.
#include <cstdint>

// 2-D noise, 0 to 65535. At whole-cell coordinates it is the lattice value of
// that cell; between them it stays within the four surrounding values.
uint16_t ValueNoise2D(uint32_t seed, int32_t x, int32_t y);

// 1-D noise, 0 to 65535, on a lattice of its own.
uint16_t ValueNoise1D(uint32_t seed, int32_t x);
