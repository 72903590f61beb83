#pragma once
// Seeding a generator from the clock, and the value noises that take a
// generator's first word (z) as their seed: a linearly blended value noise, its
// five-octave fractal sum, the same sum over the smoothly blended ValueNoise2D,
// and that sum mapped through a fixed curve.
//
// Coordinates are 16.16 fixed point (lattice cell in the high half, fraction in
// the low half). The noises are pure functions of the seed word and the
// coordinates, with no tables and no floating point; they only read the
// generator, so any thread may call them while nobody reseeds it.
#include <cstdint>

#include "framework/core/random_gen.h"

// Seeds both words from the calendar time in seconds; afterwards each holds a
// 16-bit value. Two seedings within the same second give the same noise.
void SeedRandomGenerator(RandomGen& generator);

// RandomGen::ValueNoise: 16-bit value noise seeded by z: the hashed lattice value
// of each cell (x >> 16, y >> 16 as unsigned cells), blended linearly along y and
// then along x. Each blend rounds toward minus infinity, so a falling pair of
// values never reaches above the larger one.
//
// RandomGen::FractalNoise: five octaves of ValueNoise at (x >> s, y >> s) for
// s = 0..4, weighted 1, 2, 4, 8, 16, scaled by 17/512: 0 to 67455 (it can exceed
// 16 bits).

// The same five-octave sum over ValueNoise2D, seeded by seed_holder.z: 0 to 67455.
uint32_t FractalValueNoise2D(const RandomGen& seed_holder, int32_t x, int32_t y);

// The unscaled five-octave sum over ValueNoise2D mapped through the 17-entry
// noise curve with a smooth blend between entries: 0 to 65280.
uint32_t NoiseCurve(const RandomGen& seed_holder, int32_t x, int32_t y);
