#include "framework/imaging/value_noise.h"

// Every step is on unsigned 32-bit words so the hashes wrap instead of
// overflowing.
namespace {

constexpr uint32_t kGolden = 0x9E3779B9u;
constexpr uint32_t kLattice = 214013u;
constexpr uint32_t kMix = 0xD5B132B9u;

inline uint32_t ColumnHash(uint32_t n, uint32_t seed) {
  return (n + kGolden) * (n * kLattice + seed + kGolden) * kMix;
}

inline uint32_t RowHash(uint32_t n) { return (n + kGolden) * (n * kLattice + kGolden); }

inline uint32_t Fold16(uint32_t t) { return (t ^ (t >> 16)) & 0xFFFFu; }

inline uint32_t LatticeValue(uint32_t column, uint32_t row, uint32_t seed) {
  const uint32_t hx = ColumnHash(column, seed);
  return Fold16(hx ^ (RowHash(row) * hx));
}

// 65536 * (3t^2 - 2t^3) for t = f / 65536; the largest intermediate,
// at f = 65535, still fits in 32 bits.
inline uint32_t SmoothWeight(uint32_t f) { return ((((f * f) >> 16) * (0x18000u - f)) * 2) >> 16; }

// p + floor((q - p) * w / 65536): the wrapped difference, shifted logically,
// carries the borrow that the final 16-bit mask takes off again.
inline uint32_t Lerp16(uint32_t p, uint32_t q, uint32_t w) {
  return (p + (((q - p) * w) >> 16)) & 0xFFFFu;
}

// The cell of a 16.16 coordinate; the shift is arithmetic, so negative
// coordinates fall into the cells below zero.
inline uint32_t Cell(int32_t v) { return static_cast<uint32_t>(v >> 16); }

inline uint32_t Fraction(int32_t v) { return static_cast<uint32_t>(v) & 0xFFFFu; }

}  // namespace

uint16_t ValueNoise2D(uint32_t seed, int32_t x, int32_t y) {
  const uint32_t cx = Cell(x), cy = Cell(y);
  const uint32_t wx = SmoothWeight(Fraction(x)), wy = SmoothWeight(Fraction(y));
  const uint32_t left = Lerp16(LatticeValue(cx, cy, seed), LatticeValue(cx, cy + 1, seed), wy);
  const uint32_t right =
      Lerp16(LatticeValue(cx + 1, cy, seed), LatticeValue(cx + 1, cy + 1, seed), wy);
  return static_cast<uint16_t>(Lerp16(left, right, wx));
}

uint16_t ValueNoise1D(uint32_t seed, int32_t x) {
  const uint32_t cx = Cell(x);
  const uint32_t a = Fold16(ColumnHash(cx, seed));
  const uint32_t b = Fold16(ColumnHash(cx + 1, seed));
  return static_cast<uint16_t>(Lerp16(a, b, SmoothWeight(Fraction(x))));
}
