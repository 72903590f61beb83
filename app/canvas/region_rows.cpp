#include "app/canvas/region_rows.h"

#include <cmath>
#include <cstring>

#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/row_targets.h"
#include "framework/imaging/simd_intrinsics.h"

// This file is compiled with -ffp-contract=off (the AVX-512 form would fuse
// the lighting's multiplies and adds, which the pixel form rounds apart) and
// -fno-math-errno and -fno-trapping-math (so that the square roots and the
// selects between computed values run as vector instructions).

namespace region_rows {

namespace {

using relief_lighting::Ch;

constexpr int32_t kChunk = 64;

// The bounds of the lighting in floats (ShadeProvenAvx2): 2^-19, how far s
// and the diffuse share per unit of the light's strength can lie from the
// double operations'; 2^-21 of a value, for its own roundings; 2^-20.
constexpr float kSlope = 1.0f / 524288.0f;
constexpr float kRounding = 1.0f / 2097152.0f;
constexpr float kFloor = 1.0f / 1048576.0f;

// What any term of one channel's sum can reach, with room for the rounding
// of float normals: a highlight at most (gloss + 1) x 1.001 x strength, a
// diffuse term at most 255 x 255, the environment's share below 2^25.
constexpr double kSumLimit = 536870912.0;  // 2^29: the spills of three such sums stay in 31 bits

// The program's gamma tables widened to 32-bit entries, which vector loads
// gather (from arrays of static storage, whose range the compiler knows).
int32_t wideToLinear[256];
int32_t wideToChannel[4096];

void WidenGamma() {
  static const bool widened = [] {
    for (int32_t i = 0; i < 256; ++i) wideToLinear[i] = Gamma8To12[i];
    for (int32_t i = 0; i < 4096; ++i) wideToChannel[i] = Gamma12To8[i];
    return true;
  }();
  (void)widened;
}

}  // namespace

ReliefLights PrepareReliefLights(const LightRecord* lights, int32_t count) {
  ReliefLights terms;
  terms.count = count;
  if (count < 0 || count > kMaxRowLights) return terms;
  double reach = 33554432.0;
  for (int32_t i = 0; i < count; ++i) {
    const LightRecord& light = lights[i];
    const double shininess = light.shininess;
    const double strength = light.specularStrength;
    if (!(shininess >= 0.0 && shininess <= 1000.0 && strength >= 0.0 && strength <= 1024.0)) return terms;
    const LightVector* vectors[2] = {&light.halfway, &light.direction};
    for (const LightVector* v : vectors) {
      if (!(std::fabs(v->x) <= 1.0f && std::fabs(v->y) <= 1.0f && std::fabs(v->z) <= 1.0f)) return terms;
    }
    terms.halfwayX[i] = light.halfway.x;
    terms.halfwayY[i] = light.halfway.y;
    terms.halfwayZ[i] = light.halfway.z;
    terms.directionX[i] = light.direction.x;
    terms.directionY[i] = light.direction.y;
    terms.directionZ[i] = light.direction.z;
    terms.shininess[i] = shininess;
    terms.strength[i] = strength;
    terms.diffuse[i] = static_cast<double>(light.colour >> 24);
    terms.specular[i] = light.specularLevel != 0 ? 1 : 0;
    reach += 256.0 * 256.0 * 1.01 * 255.0;
    if (terms.specular[i] != 0) reach += (257.0 * 1.01 * strength + 1.0) * 1023.0;
  }
  terms.rowsUsable = reach <= kSumLimit ? 1 : 0;
  // The float bounds hold for a shininess from 1 (the highlight's
  // denominator stays from 1 up) and a strength whose highlight, on a normal
  // that barely faces the light, stays far below a half.
  terms.provable = terms.rowsUsable;
  for (int32_t i = 0; i < count; ++i) {
    const LightRecord& light = lights[i];
    if (!(light.shininess >= 1.0f && light.specularStrength <= 64.0f)) terms.provable = 0;
    terms.halfwayXF[i] = light.halfway.x;
    terms.halfwayYF[i] = light.halfway.y;
    terms.halfwayZF[i] = light.halfway.z;
    terms.shininessF[i] = light.shininess;
    terms.shininessLessOneF[i] = light.shininess - 1.0f;
    terms.strengthF[i] = light.specularLevel != 0 ? light.specularStrength : 0.0f;
    terms.slopeF[i] = light.shininess * (4.0f * kSlope);
    const auto strength = static_cast<float>(light.colour >> 24);
    terms.diffuseXF[i] = light.direction.x * strength;
    terms.diffuseYF[i] = light.direction.y * strength;
    terms.diffuseZF[i] = light.direction.z * strength;
    terms.diffuseSlopeF[i] = strength * (2.0f * kSlope);
  }
  return terms;
}

namespace {

// The lighting of pixels of the row as ShadePixel lights them: columns
// first..last, or, with columns, the count columns listed (ascending).
TINTORA_ROW_FORMS(ShadeReliefPixels,
                  (const ReliefRow& row, const ReliefLights& lights, int32_t first, int32_t last, const int32_t* columns,
                   int32_t count),
                  (row, lights, first, last, columns, count), {
  alignas(64) int32_t heights[kChunk + 2];
  alignas(64) int32_t across[kChunk];
  alignas(64) int32_t xs[kChunk];
  alignas(64) int32_t down[kChunk];
  alignas(64) uint32_t colour[kChunk];
  alignas(64) int32_t gloss[kChunk];
  alignas(64) int32_t reflect[kChunk];
  alignas(64) double glossWeight[kChunk];
  alignas(64) double matteWeight[kChunk];
  alignas(64) double nx[kChunk];
  alignas(64) double ny[kChunk];
  alignas(64) double nz[kChunk];
  alignas(64) int32_t specular[kChunk];
  alignas(64) int32_t diffuse[kChunk];
  alignas(64) int32_t environment[3][kChunk];
  alignas(64) int32_t highlights[kMaxRowLights][kChunk];
  const int32_t width = row.width;
  const bool reflections = row.environment != nullptr;
  const bool sparkles = row.glowRow != nullptr;
  // Paint and paper heights added in the wrapping arithmetic of the pixel
  // form's sums.
  auto height = [&](int32_t x) {
    return static_cast<int32_t>(static_cast<uint32_t>(row.paintMid[x]) + static_cast<uint32_t>(row.paperMid[x]));
  };
  const int32_t total = columns != nullptr ? count : last - first + 1;
  for (int32_t done = 0; done < total; done += kChunk) {
    const int32_t n = std::min(kChunk, total - done);
    const int32_t start = first + done;
    // The heights across (x - 1 to x + 1) and down.
    if (columns == nullptr) {
      for (int32_t i = 0; i < n; ++i) heights[i + 1] = height(start + i);
      for (const int32_t i : {-1, n}) heights[i + 1] = height(std::clamp(start + i, 0, width - 1));
      for (int32_t i = n + 2; i < kChunk + 2; ++i) heights[i] = 0;
      for (int32_t i = 0; i < kChunk; ++i) {
        across[i] = static_cast<int32_t>(static_cast<uint32_t>(heights[i]) - static_cast<uint32_t>(heights[i + 2]));
        xs[i] = start + i;
      }
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t x = columns[done + i];
        xs[i] = x;
        across[i] = static_cast<int32_t>(static_cast<uint32_t>(height(std::max(x - 1, 0))) -
                                         static_cast<uint32_t>(height(std::min(x + 1, width - 1))));
      }
      for (int32_t i = n; i < kChunk; ++i) {
        xs[i] = 0;
        across[i] = 0;
      }
    }
    int32_t special = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t x = xs[i];
      const uint32_t up = static_cast<uint32_t>(row.paintUp[x]) + static_cast<uint32_t>(row.paperUp[x]);
      const uint32_t below = static_cast<uint32_t>(row.paintDown[x]) + static_cast<uint32_t>(row.paperDown[x]);
      down[i] = static_cast<int32_t>(up - below);
      colour[i] = row.pixels[x];
      gloss[i] = static_cast<int32_t>((row.shine[x] >> 16) & 0xFFu);
      reflect[i] = static_cast<int32_t>(row.shine[x] & 0xFFu) + 1;
      special |= (reflections & (reflect[i] > 1)) | (sparkles & (gloss[i] >= 254) & (reflect[i] == 256));
    }
    for (int32_t i = n; i < kChunk; ++i) {
      down[i] = 0;
      colour[i] = 0;
      gloss[i] = 0;
      reflect[i] = 1;
    }

    // The normal, as ReliefNormal gives it.
    for (int32_t i = 0; i < kChunk; ++i) {
      const double dx = static_cast<double>(across[i]) - static_cast<double>(xs[i] - row.halfWidth) * row.kx;
      const double dy = static_cast<double>(down[i]) - row.dyBend;
      const double inverse = 1.0 / __builtin_sqrt(dx * dx + dy * dy + 112680.0 * 112680.0);
      const double x = static_cast<double>(static_cast<float>(dx * inverse));
      const double y = static_cast<double>(static_cast<float>(dy * inverse));
      const double z = static_cast<double>(static_cast<float>(-112680.0 * inverse));
      const bool flat = (dx == 0.0) & (dy == 0.0);
      nx[i] = flat ? 0.0 : x;
      ny[i] = flat ? 0.0 : y;
      nz[i] = flat ? -1.0 : z;
    }

    for (int32_t i = 0; i < kChunk; ++i) {
      specular[i] = 0;
      diffuse[i] = 0;
      glossWeight[i] = static_cast<double>(gloss[i] + 1);
      matteWeight[i] = static_cast<double>(256 - reflect[i]);
    }
    for (int32_t l = 0; l < lights.count; ++l) {
      const double hx = lights.halfwayX[l];
      const double hy = lights.halfwayY[l];
      const double hz = lights.halfwayZ[l];
      const double shininess = lights.shininess[l];
      const double strength = lights.strength[l];
      int32_t* highlight = highlights[l];
      if (lights.specular[l] != 0) {
        for (int32_t i = 0; i < kChunk; ++i) {
          const double s = hx * nx[i] - hy * ny[i] - hz * nz[i];
          const double schlick = s / (shininess - shininess * s + s);
          const double value = glossWeight[i] * (schlick * strength) + 0.5;
          const double kept = ((gloss[i] > 0) & (s > 0.0)) ? value : 0.0;
          highlight[i] = static_cast<int32_t>(kept);
          specular[i] += highlight[i];
        }
      } else {
        for (int32_t i = 0; i < kChunk; ++i) highlight[i] = 0;
      }
      const double lx = lights.directionX[l];
      const double ly = lights.directionY[l];
      const double lz = lights.directionZ[l];
      const double strengthOfDiffuse = lights.diffuse[l];
      for (int32_t i = 0; i < kChunk; ++i) {
        const double d = (lx * nx[i] - ly * ny[i] - lz * nz[i]) * strengthOfDiffuse;
        const double kept = d < 0.0 ? 0.0 : d;
        diffuse[i] += static_cast<int32_t>(kept * matteWeight[i] + 0.5);
      }
    }

    // The reflection and the sparkles, pixel by pixel where they apply.
    if (reflections) {
      for (int32_t i = 0; i < kChunk; ++i) {
        environment[0][i] = 0;
        environment[1][i] = 0;
        environment[2][i] = 0;
      }
    }
    if (special != 0) {
      for (int32_t i = 0; i < n; ++i) {
        const CPixel c = colour[i];
        if ((c >> 24) == 0) continue;
        if (reflections && reflect[i] > 1) {
          const LightVector normal{static_cast<float>(nx[i]), static_cast<float>(ny[i]), static_cast<float>(nz[i])};
          const uint32_t d = relief_lighting::EnvironmentTexel(*row.environment, normal);
          for (int32_t k = 0; k < 3; ++k) {
            environment[k][i] = static_cast<int32_t>(
                relief_lighting::EnvironmentChannel(d, Ch(c, 16 - 8 * k), reflect[i]));
          }
        }
        if (sparkles && gloss[i] >= 254 && reflect[i] == 256) {
          CPixel sparkle = 0;
          bool made = false;
          for (int32_t l = 0; l < lights.count; ++l) {
            const int64_t weight = relief_lighting::SparkleWeight(highlights[l][i]);
            if (weight == 0) continue;
            if (!made) {
              sparkle = relief_lighting::SparkleColour(Ch(c, 16), Ch(c, 8), Ch(c, 0));
              made = true;
            }
            relief_lighting::WriteSparkle(&row.glowRow[xs[i] >> 1], sparkle, static_cast<int32_t>(weight));
          }
        }
      }
    }

    // The sums, their spill and the lit pixel.
    constexpr int32_t kCap = 0xFFFFFF;
    for (int32_t i = 0; i < kChunk; ++i) {
      const uint32_t c = colour[i];
      const int32_t r = static_cast<int32_t>(Ch(c, 16));
      const int32_t g = static_cast<int32_t>(Ch(c, 8));
      const int32_t b = static_cast<int32_t>(Ch(c, 0));
      int32_t red = diffuse[i] * r + specular[i] * (r + 768);
      int32_t green = diffuse[i] * g + specular[i] * (g + 768);
      int32_t blue = diffuse[i] * b + specular[i] * (b + 768);
      if (reflections) {
        red += environment[0][i];
        green += environment[1][i];
        blue += environment[2][i];
      }
      // SpillOverflow without its branches.
      int32_t half = red > kCap ? (red - kCap) >> 1 : 0;
      green += half;
      blue += half;
      red = std::min(red, kCap);
      int32_t share = green > kCap ? (green - kCap) >> 1 : 0;
      red += share;
      share += red > kCap ? red - kCap : 0;
      red = std::min(red, kCap);
      blue += share;
      green = std::min(green, kCap);
      share = blue > kCap ? (blue - kCap) >> 1 : 0;
      red += share;
      share += red > kCap ? red - kCap : 0;
      red = std::min(red, kCap);
      green += share;
      blue = std::min(blue, kCap);
      red = std::min(kCap, red + (green > kCap ? green - kCap : 0));
      green = std::min(green, kCap);
      const uint32_t lit = (c & 0xFF000000u) | (static_cast<uint32_t>(red >> 16) << 16) |
                           (static_cast<uint32_t>(green >> 16) << 8) | static_cast<uint32_t>(blue >> 16);
      colour[i] = (c >> 24) == 0 ? 0u : lit;
    }
    for (int32_t i = 0; i < n; ++i) row.pixels[xs[i]] = colour[i];
  }
})

// ---- the lighting in floats, with proof ----
//
// The double operations cost the most of region rendering (their divisions
// and square root above all), and a painting's heights are noise to them:
// on strokes of the oil brush nearly every pixel has a pair of differences
// of its own, so nothing can be kept from one pixel for the next. Eight
// pixels at a time, the normal, the lights' terms and the integer sums are
// worked out in floats instead, each with a bound on how far it can lie from
// what the double operations give; where the lower and the upper sums give
// the same byte in every channel, with no sum that could spill, that byte is
// the double operations' byte. The other pixels, some 2 %, and those that
// sparkle into the glow are lit again by the double operations.
//
// The bounds, in units of u = 2^-24 (a float's rounding): the normal, from a
// reciprocal square root refined twice by Newton's step, lies within 9u of
// each component of the double operations' float normal (itself within 1u
// of the true one); a light's s = h . n within 12u (unit vectors, three
// roundings); the diffuse share within 13u x the light's strength; the
// highlight x s / (n - (n - 1) s) moves by strength x n / den^2 per unit of
// s, and by 9u of itself for its own roundings. The code takes s within
// 2^-19 (over 2.6 x 12u), doubles the terms again and adds 2^-21 of each
// value for the roundings of the bound itself; over 80 million random and
// peak-seeking inputs no error came past a tenth of its bound.


TINTORA_AVX2_INLINE __m256i Load8(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TINTORA_AVX2_INLINE __m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Lights columns first..last (a multiple of eight, each with both
// neighbours in the row) where the bounds allow; appends the others to
// undecided, ascending, and leaves their pixels as they were.
TINTORA_AVX2 int32_t ShadeProvenAvx2(const ReliefRow& row, const ReliefLights& lights, int32_t first, int32_t last,
                                     int32_t* undecided) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m256 oneAndHalf = _mm256_set1_ps(1.5f);
  const __m256 two = _mm256_set1_ps(2.0f);
  const __m256 depth = _mm256_set1_ps(-112680.0f);
  const __m256 depthSquared = _mm256_set1_ps(112680.0f * 112680.0f);
  const __m256 rounding = _mm256_set1_ps(kRounding);
  const __m256 highlightFloor = _mm256_set1_ps(4.0f * kFloor);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i cap = _mm256_set1_epi32(0xFFFFFF);
  const __m256i none = _mm256_setzero_si256();
  const bool sparkles = row.glowRow != nullptr;
  const int32_t count = lights.count;
  int32_t left = 0;
  for (int32_t x = first; x + 7 <= last; x += 8) {
    const __m256i across = _mm256_sub_epi32(_mm256_add_epi32(Load8(row.paintMid + x - 1), Load8(row.paperMid + x - 1)),
                                            _mm256_add_epi32(Load8(row.paintMid + x + 1), Load8(row.paperMid + x + 1)));
    const __m256i down = _mm256_sub_epi32(_mm256_add_epi32(Load8(row.paintUp + x), Load8(row.paperUp + x)),
                                          _mm256_add_epi32(Load8(row.paintDown + x), Load8(row.paperDown + x)));
    const __m256i word = Load8(row.shine + x);
    const __m256i colour = Load8(row.pixels + x);
    const __m256i gloss = _mm256_and_si256(_mm256_srli_epi32(word, 16), byte);
    const __m256i reflect = _mm256_and_si256(word, byte);

    // The normal.
    const __m256 dx = _mm256_cvtepi32_ps(across);
    const __m256 dy = _mm256_cvtepi32_ps(down);
    const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), depthSquared);
    const __m256 halfSum = _mm256_mul_ps(sum, half);
    __m256 inverse = _mm256_rsqrt_ps(sum);
    for (int32_t step = 0; step < 2; ++step) {
      const __m256 t = _mm256_mul_ps(_mm256_mul_ps(halfSum, inverse), inverse);
      inverse = _mm256_mul_ps(inverse, _mm256_sub_ps(oneAndHalf, t));
    }
    const __m256 nx = _mm256_mul_ps(dx, inverse);
    const __m256 ny = _mm256_mul_ps(dy, inverse);
    const __m256 nz = _mm256_mul_ps(depth, inverse);

    // Gloss 0 weighs the highlight by 0: it gives 0 as the pixel form does.
    const __m256i glossy = _mm256_cmpgt_epi32(gloss, none);
    const __m256 glossWeight =
        _mm256_cvtepi32_ps(_mm256_and_si256(glossy, _mm256_add_epi32(gloss, _mm256_set1_epi32(1))));
    const __m256 matteWeight = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_set1_epi32(255), reflect));
    __m256i specularLow = none;
    __m256i specularHigh = none;
    __m256i diffuseLow = none;
    __m256i diffuseHigh = none;
    for (int32_t l = 0; l < count; ++l) {
      // The highlight; a light without one has strength 0 here. Where s is
      // not above 0 the pixel form gives 0, and the sums below, kept from
      // going under 0, give 0 too: a normal that barely faces the light
      // gives far less than a half.
      const __m256 s = _mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(lights.halfwayXF[l]), nx),
                                                   _mm256_mul_ps(_mm256_set1_ps(lights.halfwayYF[l]), ny)),
                                     _mm256_mul_ps(_mm256_set1_ps(lights.halfwayZF[l]), nz));
      const __m256 den = _mm256_sub_ps(_mm256_set1_ps(lights.shininessF[l]),
                                       _mm256_mul_ps(_mm256_set1_ps(lights.shininessLessOneF[l]), s));
      __m256 r = _mm256_rcp_ps(den);
      r = _mm256_mul_ps(r, _mm256_sub_ps(two, _mm256_mul_ps(den, r)));
      const __m256 gs = _mm256_mul_ps(glossWeight, _mm256_set1_ps(lights.strengthF[l]));
      const __m256 value = _mm256_add_ps(_mm256_mul_ps(gs, _mm256_mul_ps(s, r)), half);
      // gs x (4 x 2^-19 x n / den^2 + 2^-18) + (value + 2) x 2^-21.
      const __m256 slope = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(lights.slopeF[l]), r), r),
                                         highlightFloor);
      const __m256 bound =
          _mm256_add_ps(_mm256_mul_ps(gs, slope), _mm256_mul_ps(_mm256_add_ps(value, two), rounding));
      specularLow = _mm256_add_epi32(specularLow, _mm256_max_epi32(_mm256_cvttps_epi32(_mm256_sub_ps(value, bound)), none));
      specularHigh = _mm256_add_epi32(specularHigh, _mm256_max_epi32(_mm256_cvttps_epi32(_mm256_add_ps(value, bound)), none));

      // The diffuse share: 2 x 2^-19 x strength x matte + (share + 2) x 2^-21.
      const __m256 d = _mm256_max_ps(
          _mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(lights.diffuseXF[l]), nx),
                                      _mm256_mul_ps(_mm256_set1_ps(lights.diffuseYF[l]), ny)),
                        _mm256_mul_ps(_mm256_set1_ps(lights.diffuseZF[l]), nz)),
          zero);
      const __m256 share = _mm256_add_ps(_mm256_mul_ps(d, matteWeight), half);
      const __m256 spread = _mm256_add_ps(_mm256_mul_ps(matteWeight, _mm256_set1_ps(lights.diffuseSlopeF[l])),
                                          _mm256_mul_ps(_mm256_add_ps(share, two), rounding));
      diffuseLow = _mm256_add_epi32(diffuseLow, _mm256_cvttps_epi32(_mm256_sub_ps(share, spread)));
      diffuseHigh = _mm256_add_epi32(diffuseHigh, _mm256_cvttps_epi32(_mm256_add_ps(share, spread)));
    }

    // diffuse x c + specular x (c + 768) from the lower sums; the upper
    // sums add at most (diffuse + specular) x 255 + specular x 768 more.
    const __m256i total = _mm256_add_epi32(diffuseLow, specularLow);
    const __m256i white = _mm256_add_epi32(_mm256_slli_epi32(specularLow, 9), _mm256_slli_epi32(specularLow, 8));
    const __m256i spreadTotal = _mm256_sub_epi32(_mm256_add_epi32(diffuseHigh, specularHigh), total);
    const __m256i spreadWhite = _mm256_sub_epi32(specularHigh, specularLow);
    const __m256i reach =
        _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(spreadTotal, 8), spreadTotal),
                         _mm256_add_epi32(_mm256_slli_epi32(spreadWhite, 9), _mm256_slli_epi32(spreadWhite, 8)));
    __m256i lit = _mm256_and_si256(colour, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
    __m256i sure = _mm256_set1_epi32(-1);
    for (int32_t shift = 0; shift <= 16; shift += 8) {
      const __m256i c = _mm256_and_si256(_mm256_srli_epi32(colour, shift), byte);
      const __m256i low = _mm256_add_epi32(_mm256_mullo_epi32(total, c), white);
      const __m256i high = _mm256_add_epi32(low, reach);
      const __m256i channel = _mm256_srli_epi32(low, 16);
      sure = _mm256_and_si256(sure, _mm256_cmpeq_epi32(channel, _mm256_srli_epi32(high, 16)));
      sure = _mm256_andnot_si256(_mm256_cmpgt_epi32(high, cap), sure);
      lit = _mm256_or_si256(lit, _mm256_slli_epi32(channel, shift));
    }
    if (sparkles) {
      sure = _mm256_andnot_si256(_mm256_and_si256(_mm256_cmpgt_epi32(gloss, _mm256_set1_epi32(253)),
                                                  _mm256_cmpeq_epi32(reflect, byte)),
                                 sure);
    }
    // Transparent pixels stay 0.
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(colour, 24), none);
    sure = _mm256_or_si256(sure, clear);
    lit = _mm256_andnot_si256(clear, lit);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.pixels + x), _mm256_blendv_epi8(colour, lit, sure));
    uint32_t marks = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(sure))) ^ 0xFFu;
    while (marks != 0) {
      undecided[left++] = x + __builtin_ctz(marks);
      marks &= marks - 1;
    }
  }
  return left;
}

}  // namespace

void ShadeReliefRow(const ReliefRow& row, const ReliefLights& lights) {
  // Inside the row, in eights, the proven float form; the ends, what it
  // leaves undecided, and what it does not do (the environment, the
  // curvature) by the pixel form's operations.
  if (CurrentRowTarget() >= kRowAvx2 && lights.provable != 0 && row.environment == nullptr && row.kx == 0.0 &&
      row.dyBend == 0.0) {
    const int32_t inner = std::max(row.first, 1);
    const int32_t eights = (std::min(row.last, row.width - 2) - inner + 1) / 8;
    if (eights > 0) {
      if (inner > row.first) ShadeReliefPixels(row, lights, row.first, inner - 1, nullptr, 0);
      // The undecided pixels are lit together, a few chunks' worth at a time.
      alignas(64) int32_t undecided[4 * kChunk];
      int32_t left = 0;
      const int32_t end = inner + 8 * eights;
      for (int32_t x = inner; x < end; x += kChunk) {
        left += ShadeProvenAvx2(row, lights, x, std::min(x + kChunk, end) - 1, undecided + left);
        if (left > 3 * kChunk || x + kChunk >= end) {
          if (left > 0) ShadeReliefPixels(row, lights, 0, -1, undecided, left);
          left = 0;
        }
      }
      if (end <= row.last) ShadeReliefPixels(row, lights, end, row.last, nullptr, 0);
      return;
    }
  }
  ShadeReliefPixels(row, lights, row.first, row.last, nullptr, 0);
}

// Chunks of pixels compute the rule of partly covered pixels over partly
// covered ones, with its division, only when one of their pixels takes it.
TINTORA_ROW_FORMS(OverCellsRow, (const CPaintCell* cells, CPixel* out, ShineWord* shine, int32_t count, uint32_t level),
                  (cells, out, shine, count, level), {
  WidenGamma();
  const auto& toLinear = wideToLinear;
  const auto& toChannel = wideToChannel;
  alignas(64) uint32_t colour[kChunk];
  alignas(64) uint32_t second[kChunk];
  alignas(64) uint32_t lit[kChunk];
  for (int32_t start = 0; start < count; start += kChunk) {
    const int32_t n = std::min(kChunk, count - start);
    // Which rules the chunk needs, and whether it lies on one colour (as the
    // first layer does on plain paper), whose linear values are looked up once.
    uint32_t mixed = 0;
    uint32_t onOpaque = 0;
    uint32_t varied = 0;
    const uint32_t first = out[start];
    for (int32_t i = 0; i < n; ++i) {
      uint64_t cell;
      std::memcpy(&cell, &cells[start + i], sizeof cell);
      colour[i] = static_cast<uint32_t>(cell);
      second[i] = static_cast<uint32_t>(cell >> 32);
      const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
      const uint32_t dest = out[start + i];
      const uint32_t destA = dest >> 24;
      const uint32_t partly = (alpha != 0u) & (alpha != 255u);
      mixed |= partly & (destA != 0u) & (destA != 255u);
      onOpaque |= partly & (destA == 255u);
      varied |= dest ^ first;
    }
    if (shine != nullptr) {
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
        const uint32_t a = colour[i] >> 24;
        const int32_t h = static_cast<int32_t>(((a * 257 + a / 2) * level) >> 16);
        const uint32_t word = shine[start + i];
        const int32_t gloss = static_cast<int32_t>((word >> 16) & 0xFFu);
        const int32_t reflect = static_cast<int32_t>(word & 0xFFu);
        const int32_t cellGloss = static_cast<int32_t>((second[i] >> 16) & 0xFEu);
        const int32_t cellMetal = static_cast<int32_t>(second[i] >> 24);
        const int32_t g = gloss + (((cellGloss - gloss) * h) >> 8);
        const int32_t r = reflect + (((cellMetal - reflect) * h) >> 8);
        const uint32_t moved = (static_cast<uint32_t>(g & 0xFF) << 16) | static_cast<uint32_t>(r & 0xFF);
        shine[start + i] = ((alpha != 0u) & (h != 0)) ? moved : word;
      }
    }
    // Partly covered over opaque: the move in linear light of OverLinear.
    auto overOpaque = [&](auto linearOfDest) __attribute__((always_inline)) {
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t dest = out[start + i];
        const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
        const uint32_t source = (colour[i] & 0x00FFFFFFu) | (alpha << 24);
        const uint32_t srcA = alpha * 257u;
        uint32_t result = 0xFF000000u;
        for (int32_t channel = 0; channel < 3; ++channel) {
          const int32_t shift = 8 * channel;
          const int32_t ls = toLinear[static_cast<int32_t>((source >> shift) & 0xFFu)];
          const int32_t ld = linearOfDest(dest, channel);
          const int32_t d = ls - ld;
          const int32_t sign = d >> 31;
          const uint32_t magnitude = static_cast<uint32_t>((d ^ sign) - sign);
          const int32_t step = static_cast<int32_t>((magnitude * srcA + 0x7FFFu) >> 16);
          result |= static_cast<uint32_t>(toChannel[ld + ((step ^ sign) - sign)]) << shift;
        }
        const uint32_t destA = dest >> 24;
        const uint32_t over = ((alpha == 255u) | (destA == 0u)) ? source : result;
        lit[i] = alpha == 0u ? dest : over;
      }
    };
    if (onOpaque == 0) {
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
        lit[i] = alpha == 0u ? out[start + i] : (colour[i] & 0x00FFFFFFu) | (alpha << 24);
      }
    } else if (varied == 0) {
      const int32_t linear[3] = {toLinear[first & 0xFFu], toLinear[(first >> 8) & 0xFFu], toLinear[(first >> 16) & 0xFFu]};
      overOpaque([&](uint32_t, int32_t channel) __attribute__((always_inline)) { return linear[channel]; });
    } else {
      overOpaque([&](uint32_t dest, int32_t channel) __attribute__((always_inline)) {
        return toLinear[static_cast<int32_t>((dest >> (8 * channel)) & 0xFFu)];
      });
    }
    if (mixed != 0) {
      // Partly covered over partly covered: the division of OverLinear.
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t dest = out[start + i];
        const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
        const uint32_t srcA = alpha * 257u;
        const uint32_t destA = (dest >> 24) * 257u;
        const uint32_t outA = 0xFFFFu - (((0xFFFFu - destA) * (0xFFFFu - srcA)) >> 16);
        const uint32_t destWeight = ((0x10000u - srcA) * destA) >> 16;
        const uint32_t divisor = outA | (outA == 0u);
        uint32_t result = (outA >> 8) << 24;
        for (int32_t shift = 0; shift <= 16; shift += 8) {
          const uint32_t ls = static_cast<uint32_t>(toLinear[static_cast<int32_t>((colour[i] >> shift) & 0xFFu)]);
          const uint32_t ld = static_cast<uint32_t>(toLinear[static_cast<int32_t>((dest >> shift) & 0xFFu)]);
          const uint32_t index = DivideMix(ls * srcA + ld * destWeight, divisor);
          result |= static_cast<uint32_t>(toChannel[static_cast<int32_t>(std::min(index, 4095u))]) << shift;
        }
        const bool take = (alpha != 0u) & (alpha != 255u) & (destA != 0u) & (destA != 0xFFFFu);
        lit[i] = take ? result : lit[i];
      }
    }
    // A whole chunk by a copy of fixed size: a call for a size that varies
    // costs more than the copy.
    if (n == kChunk) {
      std::memcpy(out + start, lit, sizeof lit);
    } else {
      for (int32_t i = 0; i < n; ++i) out[start + i] = lit[i];
    }
  }
})

TINTORA_ROW_FORMS(HeightCellsRow, (const CPaintCell* cells, int32_t* heights, int32_t count, uint32_t level, int32_t bump),
                  (cells, heights, count, level, bump), {
  // One loop per mode, so that each runs without a branch.
  auto each = [&](auto merge) {
    for (int32_t i = 0; i < count; ++i) {
      uint64_t cell;
      std::memcpy(&cell, &cells[i], sizeof cell);
      const uint32_t cov = (level * static_cast<uint32_t>((cell >> 24) & 0xFFu)) >> 8;
      const uint32_t value = cov * static_cast<uint32_t>((cell >> 32) & 0xFFFFu);
      heights[i] = merge(heights[i], value, cov);
    }
  };
  if (bump == 1) {
    each([](int32_t h, uint32_t value, uint32_t cov) {
      const uint32_t w = (std::min(cov, 255u) * 4227199u) >> 22;
      const uint32_t a = static_cast<uint32_t>(h);
      const uint32_t down = a - (((a - value) * w + 127u) >> 8);
      const uint32_t up = a + (((value - a) * w + 127u) >> 8);
      return static_cast<int32_t>(h > static_cast<int32_t>(value) ? down : up);
    });
  } else if (bump == 2) {
    each([](int32_t h, uint32_t value, uint32_t) { return static_cast<int32_t>(static_cast<uint32_t>(h) + value); });
  } else {
    each([](int32_t h, uint32_t value, uint32_t cov) {
      const int32_t v = static_cast<int32_t>(value);
      return cov == 0u ? h : std::max(h, v);
    });
  }
})

TINTORA_ROW_FORMS(GlowBlurRow,
                  (const CPixel* a, const CPixel* b, const CPixel* c, CPixel* out, int32_t count, int32_t threshold,
                   int32_t* blurredOut),
                  (a, b, c, out, count, threshold, blurredOut), {
  int32_t blurred = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t l = a[i];
    const uint32_t m = b[i];
    const uint32_t r = c[i];
    uint32_t mix = 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
      mix |= ((Ch(l, shift) + 2 * Ch(m, shift) + Ch(r, shift)) >> 2) << shift;
    }
    const uint32_t sumLeft = Ch(l, 16) + Ch(l, 8) + Ch(l, 0);
    const uint32_t sumRight = Ch(r, 16) + Ch(r, 8) + Ch(r, 0);
    const bool dark = (sumLeft < 192) & (sumRight < 192);
    const bool black = (threshold != 0) & dark;
    out[i] = black ? 0xFF000000u : mix;
    blurred += black ? 0 : 1;
  }
  *blurredOut = blurred;
})

}  // namespace region_rows
