#include "framework/imaging/seeded_noise.h"

#include "framework/imaging/value_noise.h"
#include "platform/clock.h"

// Every product and sum is on unsigned 32-bit words and wraps.
namespace {

constexpr uint32_t kGolden = 0x9E3779B9u;
constexpr uint32_t kLattice = 214013u;
constexpr uint32_t kMix = 0xD5B132B9u;

// Values 0 to 255; the last entry only ever takes part as the upper end of
// the last interval.
constexpr uint32_t kNoiseCurve[17] = {255, 180, 165, 170, 128, 120, 128, 160, 255,
                                      115, 118, 0,   70,  160, 180, 245, 255};

inline uint32_t LatticeValue(uint32_t seed, uint32_t i, uint32_t j) {
  const uint32_t h = (seed + kGolden + kLattice * i) * (i + kGolden) * kMix;
  const uint32_t g = (kLattice * j + kGolden) * (j + kGolden);
  const uint32_t v = (g * h) ^ h;
  return (v ^ (v >> 16)) & 0xFFFFu;
}

// a + floor((b - a) * f / 65536) for 16-bit a, b and a 16-bit fraction.
inline uint32_t LinearBlend(uint32_t a, uint32_t b, uint32_t f) {
  const int64_t step = (static_cast<int64_t>(b) - static_cast<int64_t>(a)) * static_cast<int64_t>(f);
  return static_cast<uint32_t>(static_cast<int64_t>(a) + (step >> 16)) & 0xFFFFu;
}

// 65536 * (3t^2 - 2t^3) for t = f / 65536.
inline uint32_t SmoothWeight(uint32_t f) { return ((((f * f) >> 16) * (0x18000u - f)) * 2) >> 16; }

// N(0) + 2 N(1) + 4 N(2) + 8 N(3) + 16 N(4), N(s) the noise at the
// coordinates shifted arithmetically by s.
template <typename Noise>
uint32_t OctaveSum(Noise noise, int32_t x, int32_t y) {
  uint32_t sum = 0;
  for (int s = 0; s < 5; ++s) sum += noise(x >> s, y >> s) << s;
  return sum;
}

inline uint32_t ScaleOctaveSum(uint32_t sum) { return (sum * 17u) >> 9; }

}  // namespace

void SeedRandomGenerator(RandomGen& generator) {
  const uint32_t t = static_cast<uint32_t>(plat::CalendarSeconds());
  // One multiply-with-carry step of each word, from t and from 0.
  const uint32_t z1 = 36969u * (t & 0xFFFFu) + (t >> 16) + kLattice;
  const uint32_t w1 = kGolden;
  generator.w = (z1 ^ w1) & 0xFFFFu;
  const uint32_t z2 = 36969u * (z1 & 0xFFFFu) + (z1 >> 16) + kLattice;
  const uint32_t w2 = 18000u * (w1 & 0xFFFFu) + (w1 >> 16) + kGolden;
  generator.z = (z2 ^ w2) & 0xFFFFu;
}

uint16_t RandomGen::ValueNoise(int32_t x, int32_t y) const {
  const uint32_t seed = z;
  const uint32_t i = static_cast<uint32_t>(x) >> 16;
  const uint32_t j = static_cast<uint32_t>(y) >> 16;
  const uint32_t fx = static_cast<uint32_t>(x) & 0xFFFFu;
  const uint32_t fy = static_cast<uint32_t>(y) & 0xFFFFu;
  const uint32_t left = LinearBlend(LatticeValue(seed, i, j), LatticeValue(seed, i, j + 1), fy);
  const uint32_t right = LinearBlend(LatticeValue(seed, i + 1, j), LatticeValue(seed, i + 1, j + 1), fy);
  return static_cast<uint16_t>(LinearBlend(left, right, fx));
}

uint32_t RandomGen::FractalNoise(int32_t x, int32_t y) const {
  return ScaleOctaveSum(OctaveSum([this](int32_t a, int32_t b) -> uint32_t { return ValueNoise(a, b); }, x, y));
}

uint32_t FractalValueNoise2D(const RandomGen& seed_holder, int32_t x, int32_t y) {
  const uint32_t seed = seed_holder.z;
  return ScaleOctaveSum(OctaveSum([seed](int32_t a, int32_t b) -> uint32_t { return ValueNoise2D(seed, a, b); }, x, y));
}

uint32_t NoiseCurve(const RandomGen& seed_holder, int32_t x, int32_t y) {
  const uint32_t seed = seed_holder.z;
  const uint32_t sum = OctaveSum([seed](int32_t a, int32_t b) -> uint32_t { return ValueNoise2D(seed, a, b); }, x, y);
  // At most 31 * 65535 / 2, so the index is 0 to 15.
  const uint32_t u = sum >> 1;
  const uint32_t index = u >> 16;
  const uint32_t s = SmoothWeight(u & 0xFFFFu);
  return (kNoiseCurve[index] * (0x10000u - s) + kNoiseCurve[index + 1] * s) >> 8;
}
