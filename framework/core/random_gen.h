#pragma once
// A pair of multiply-with-carry generators. Each owner keeps its own; threads
// that share one must not step it at the same time.
#include <cstdint>

struct RandomGen {
  uint32_t z = 0;
  uint32_t w = 0;

  void Seed(uint32_t seed_z, uint32_t seed_w) {
    z = seed_z;
    w = seed_w;
  }

  // 0 to 1; the largest 28-bit values round up to exactly 1.0 as floats.
  float NextFloat() {
    Step();
    uint32_t x = z ^ w;
    return static_cast<float>((x ^ (x << 16)) & 0x0FFFFFFFu) * (1.0f / 268435456.0f);
  }

  uint32_t Next16() {
    Step();
    return (z ^ w) & 0xFFFFu;
  }

  // Seeded value noises on 16.16 coordinates, seeded by z (defined with the
  // imaging noise): linearly blended 16-bit noise, and its five-octave sum
  // scaled by 17/512 (0 to 67455).
  uint16_t ValueNoise(int32_t x, int32_t y) const;
  uint32_t FractalNoise(int32_t x, int32_t y) const;

 private:
  void Step() {
    z = 36969u * (z & 0xFFFFu) + (z >> 16) + 214013u;
    w = 18000u * (w & 0xFFFFu) + (w >> 16) + 0x9E3779B9u;
  }
};
