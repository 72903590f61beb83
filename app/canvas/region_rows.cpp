#include "app/canvas/region_rows.h"

#include <cmath>

#include "app/canvas/region_lanes.h"
#include "framework/imaging/row_targets.h"
#include "framework/imaging/simd_intrinsics.h"

// This file is compiled with -ffp-contract=off (the AVX-512 form would fuse
// the lighting's multiplies and adds, which the pixel form rounds apart;
// the lighting in floats fuses them by name, where one rounding in place of
// two keeps within its bounds) and
// -fno-math-errno and -fno-trapping-math (so that the square roots and the
// selects between computed values run as vector instructions).

namespace region_rows {

namespace {

using relief_lighting::Ch;

constexpr int32_t kChunk = 64;

// The bounds of the lighting in floats (the ShadeProven forms): 2^-19, how far s
// and the diffuse share per unit of the light's strength can lie from the
// double operations'; 2^-21 of a value, for its own roundings; 2^-20.
constexpr float kSlope = 1.0f / 524288.0f;
constexpr float kRounding = 1.0f / 2097152.0f;
constexpr float kFloor = 1.0f / 1048576.0f;

// What any term of one channel's sum can reach, with room for the rounding
// of float normals: a highlight at most (gloss + 1) x 1.001 x strength, a
// diffuse term at most 255 x 255, the environment's share below 2^25.
constexpr double kSumLimit = 536870912.0;  // 2^29: the spills of three such sums stay in 31 bits

// For each eight bits, the places of the bits set, ascending, then 0s.
struct MarkedLanes {
  alignas(8) uint8_t places[256][8];
  constexpr MarkedLanes() : places{} {
    for (int32_t m = 0; m < 256; ++m) {
      int32_t n = 0;
      for (int32_t b = 0; b < 8; ++b) {
        if ((m >> b) & 1) places[m][n++] = static_cast<uint8_t>(b);
      }
    }
  }
};
constexpr MarkedLanes kMarkedLanes;
constexpr const uint8_t (&kMarked)[256][8] = kMarkedLanes.places;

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
    // The bound's 1 / den comes from the quotient already divided: den x (1
    // + (n - 1) q) is den + (n - 1) s, which is n. Its root is taken apart
    // as sqrt(slope) x that, so that the bound squares one fused step.
    if (light.shininess >= 1.0f) {
      const double root = std::sqrt(static_cast<double>(light.shininess) * (2.0 * kSlope));
      terms.rootBaseF[i] = static_cast<float>(root / light.shininess);
      terms.rootRateF[i] = static_cast<float>(root * (light.shininess - 1.0) / light.shininess);
    }
    const auto strength = static_cast<float>(light.colour >> 24);
    terms.diffuseXF[i] = light.direction.x * strength;
    terms.diffuseYF[i] = light.direction.y * strength;
    terms.diffuseZF[i] = light.direction.z * strength;
    terms.diffuseSpreadF[i] = strength * (kSlope + 1.01f * kRounding);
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
    // The lanes worked: whole vectors over the n pixels (a short list of
    // undecided pixels takes few).
    const int32_t lanes = (n + 15) & ~15;
    const int32_t start = first + done;
    // The heights across (x - 1 to x + 1) and down.
    if (columns == nullptr) {
      for (int32_t i = 0; i < n; ++i) heights[i + 1] = height(start + i);
      for (const int32_t i : {-1, n}) heights[i + 1] = height(std::clamp(start + i, 0, width - 1));
      for (int32_t i = n + 2; i < lanes + 2; ++i) heights[i] = 0;
      for (int32_t i = 0; i < lanes; ++i) {
        across[i] = static_cast<int32_t>(static_cast<uint32_t>(heights[i]) - static_cast<uint32_t>(heights[i + 2]));
        xs[i] = start + i;
      }
    } else {
      // The listed columns' values are read one by one: the compiler would
      // gather them, and a gather costs more than its lanes' loads (it is
      // microcode on AMD's cores, and as slow on the Intel machine measured
      // here). The empty asm keeps the loop scalar; the loops after it, over
      // the chunk's own arrays, are still vectorised.
      for (int32_t i = 0; i < n; ++i) {
        int32_t x = columns[done + i];
        __asm__("" : "+r"(x));
        xs[i] = x;
        across[i] = static_cast<int32_t>(static_cast<uint32_t>(height(std::max(x - 1, 0))) -
                                         static_cast<uint32_t>(height(std::min(x + 1, width - 1))));
      }
      for (int32_t i = n; i < lanes; ++i) {
        xs[i] = 0;
        across[i] = 0;
      }
    }
    int32_t special = 0;
    // The rest of column x's values into lane i: along the row's span read
    // straight, so that those loads are plain vector loads (where the rows
    // are lit by this form alone, as on processors without AVX2, relief over
    // a painting about 6% faster).
    auto take = [&](int32_t i, int32_t x) __attribute__((always_inline)) {
      const uint32_t up = static_cast<uint32_t>(row.paintUp[x]) + static_cast<uint32_t>(row.paperUp[x]);
      const uint32_t below = static_cast<uint32_t>(row.paintDown[x]) + static_cast<uint32_t>(row.paperDown[x]);
      down[i] = static_cast<int32_t>(up - below);
      colour[i] = row.pixels[x];
      gloss[i] = static_cast<int32_t>((row.shine[x] >> 16) & 0xFFu);
      reflect[i] = static_cast<int32_t>(row.shine[x] & 0xFFu) + 1;
      special |= (reflections & (reflect[i] > 1)) | (sparkles & (gloss[i] >= 254) & (reflect[i] == 256));
    };
    if (columns == nullptr) {
      for (int32_t i = 0; i < n; ++i) take(i, start + i);
    } else {
      for (int32_t i = 0; i < n; ++i) {
        int32_t x = xs[i];
        __asm__("" : "+r"(x));
        take(i, x);
      }
    }
    for (int32_t i = n; i < lanes; ++i) {
      down[i] = 0;
      colour[i] = 0;
      gloss[i] = 0;
      reflect[i] = 1;
    }

    // The normal, as ReliefNormal gives it.
    for (int32_t i = 0; i < lanes; ++i) {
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

    for (int32_t i = 0; i < lanes; ++i) {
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
        for (int32_t i = 0; i < lanes; ++i) {
          const double s = hx * nx[i] - hy * ny[i] - hz * nz[i];
          const double schlick = s / (shininess - shininess * s + s);
          const double value = glossWeight[i] * (schlick * strength) + 0.5;
          const double kept = ((gloss[i] > 0) & (s > 0.0)) ? value : 0.0;
          highlight[i] = static_cast<int32_t>(kept);
          specular[i] += highlight[i];
        }
      } else {
        for (int32_t i = 0; i < lanes; ++i) highlight[i] = 0;
      }
      const double lx = lights.directionX[l];
      const double ly = lights.directionY[l];
      const double lz = lights.directionZ[l];
      const double strengthOfDiffuse = lights.diffuse[l];
      for (int32_t i = 0; i < lanes; ++i) {
        const double d = (lx * nx[i] - ly * ny[i] - lz * nz[i]) * strengthOfDiffuse;
        const double kept = d < 0.0 ? 0.0 : d;
        diffuse[i] += static_cast<int32_t>(kept * matteWeight[i] + 0.5);
      }
    }

    // The reflection and the sparkles, pixel by pixel where they apply.
    if (reflections) {
      for (int32_t i = 0; i < lanes; ++i) {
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
    for (int32_t i = 0; i < lanes; ++i) {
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
// or sixteen pixels at a time, the normal, the lights' terms and the integer sums are
// worked out in floats instead, each with a bound on how far it can lie from
// what the double operations give; where the lower and the upper sums give
// the same byte in every channel, with no sum that could spill, that byte is
// the double operations' byte. The other pixels, about 1 % of a
// painting's, and those that sparkle into the glow are lit again by the
// double operations.
//
// The bounds, in units of u = 2^-24 (a float's rounding): the normal's
// reciprocal length, from a reciprocal square root refined once by
// Newton's step, lies within 7u of the true one: an estimate e off takes
// the step to 1.5 e^2 off, 3.4u for AVX2's (e at most 1.5 x 2^-12), 0.1u
// for AVX-512's (2^-14), and the step's roundings add 2.5u, the rounded
// sum of squares 1u. The normal lies within 12u of each component of the
// double operations' float normal (itself within 1u of the true one); a
// light's s = h . n within 15u (unit vectors, three roundings); the diffuse
// share within 16u x the light's strength; the highlight, strength x s /
// (n - (n - 1) s), moves by strength x n / den^2 per unit of s, and by 9u
// of itself for its own roundings. The code takes s and the diffuse
// share per unit of strength within 2^-19 (over 2 x 16u), the highlight's
// move with s at twice that (its den is worked from the float s, its
// 1 / den^2 from the quotient s / den), its own roundings within 2^-19
// of strength x (gloss + 1) (over 3.5 x 9u), and adds 2^-21 of each value
// for the roundings of the bound itself; over 20 million random height
// differences no s and no diffuse share per unit of strength came past
// 0.16 of 2^-19. A multiply
// and add fused rounds once where the count above takes two, each of them
// no nearer (a x b + c to within half a u of itself, where apart the
// product's half a u of a x b comes on top), so every bound holds fused.
//
// Outside the groups of lanes that hold metallic paint (which take the
// pixel form's normal below) the normal is never formed: s is h . (dx, dy,
// -112680), in two fused steps after the rounded z term, times the
// reciprocal length, and the diffuse share the dot product with the light's
// vector times matte weight x reciprocal length. The dot products lie within
// 2.5u x the direction's length of the exact ones (three roundings of terms
// no larger than it, and half a u of a height difference past 2^24), so s
// lies within 2.5u + 7u + 0.5u of the true s, and the share per unit of
// strength and matte within 2.5u + 7u + 1u: with the double operations' 2u
// from their float normal, both within the 15u and 16u above.
//
// On a bent canvas (one with an environment map) dx and dy are worked out in
// doubles by the pixel form's operations and rounded to floats, by half a u
// of their size as the conversion of a height difference past 2^24 rounds
// it: the bounds take them as they take such differences.
//
// Metallic paint reflects the environment, whose texel under the normal
// changes with the normal's last bit. Lanes of metal take the pixel form's
// own float normal, worked out by its double operations (IEEE operations,
// each rounded as the pixel form's), which lie within every bound above;
// the texel's coordinates come from that normal by the same double
// operations, and the sampling and the reflected shares are integer
// operations that stay inside 32 bits (checked over every texel, channel
// and reflectivity), so the reflected share is the pixel form's exactly and
// adds to both sums.


// The lights' terms and their bounds, as both passes of the AVX2 form and
// the one pass of the AVX-512 form take them, for each width of lanes.
#define TINTORA_LIGHT_TERMS(Target, Lanes)                                                                       \
  /* The normal's dot product with a light's vector (x, -y, -z), taken as 0 where it is not above 0. */         \
  Target Lanes::F Facing(Lanes::F x, Lanes::F y, Lanes::F z, Lanes::F nx, Lanes::F ny, Lanes::F nz) {             \
    using L = Lanes;                                                                                             \
    return L::Max(L::NegMulAdd(z, nz, L::NegMulAdd(y, ny, L::Mul(x, nx))), L::SetF(0.0f));                       \
  }                                                                                                              \
  /* The same over the normal's direction (dx, dy, -112680) before it is scaled to unit length, zDepth being     \
     z x 112680: the normal's three products with the reciprocal length are left out. */                       \
  Target Lanes::F FacingUnscaled(Lanes::F x, Lanes::F y, Lanes::F zDepth, Lanes::F dx, Lanes::F dy) {          \
    using L = Lanes;                                                                                             \
    return L::Max(L::MulAdd(x, dx, L::NegMulAdd(y, dy, zDepth)), L::SetF(0.0f));                                 \
  }                                                                                                              \
  /* A light's s, from the pixel form's normal in a group of metallic paint (exact), else from the normal's      \
     direction times the reciprocal length, which nz then holds; and likewise the diffuse share per unit of      \
     ShareWeight, whose weight takes the reciprocal length. */                                                   \
  template <class Light>                                                                                         \
  Target Lanes::F HalfwayFacing(const Light& light, bool exact, Lanes::F nx, Lanes::F ny, Lanes::F nz) {         \
    return exact ? Facing(light.hx, light.hy, light.hz, nx, ny, nz)                                              \
                 : Lanes::Mul(FacingUnscaled(light.hx, light.hy, light.hzDepth, nx, ny), nz);                    \
  }                                                                                                              \
  template <class Light>                                                                                         \
  Target Lanes::F DirectionFacing(const Light& light, bool exact, Lanes::F nx, Lanes::F ny, Lanes::F nz) {       \
    return exact ? Facing(light.lx, light.ly, light.lz, nx, ny, nz)                                              \
                 : FacingUnscaled(light.lx, light.ly, light.lzDepth, nx, ny);                                    \
  }                                                                                                              \
  Target Lanes::F ShareWeight(bool exact, Lanes::F matteWeight, Lanes::F nz) {                                   \
    return exact ? matteWeight : Lanes::Mul(matteWeight, nz);                                                    \
  }                                                                                                              \
  /* The highlight's lower and upper bounds added to the sums, from gs (gloss weight x strength) and the       \
     quotient s / den. gs x (2 x 2^-19 x n / den^2 + 2^-19) + (value + 2) x 2^-21, taken no smaller as gs x     \
     (2 x 2^-19 x n / den^2 + 2^-19 + 1.01 x 2^-21) + 2.5 x 2^-21: s / den stays below 1.01, so value below      \
     1.01 gs + 0.5. root is sqrt(2 x 2^-19 x n) / den, a line in the quotient (ReliefLights::rootBaseF). */     \
  Target void AddHighlight(Lanes::F gs, Lanes::F quotient, Lanes::F rootBase, Lanes::F rootRate, Lanes::I* low,   \
                           Lanes::I* high) {                                                                     \
    using L = Lanes;                                                                                             \
    const Lanes::F value = L::MulAdd(gs, quotient, L::SetF(0.5f));                                               \
    const Lanes::F root = L::MulAdd(quotient, rootRate, rootBase);                                               \
    const Lanes::F bound =                                                                                       \
        L::MulAdd(gs, L::MulAdd(root, root, L::SetF(2.0f * kFloor + 1.01f * kRounding)), L::SetF(2.5f * kRounding)); \
    *low = L::Add(*low, L::Truncate(L::Sub(value, bound)));                                                      \
    *high = L::Add(*high, L::Truncate(L::Add(value, bound)));                                                    \
  }                                                                                                              \
  /* The diffuse share's bounds added to the sums, from d, the share per unit of shareWeight (the matte       \
     weight, or that times the reciprocal length where d is FacingUnscaled's): 2^-19 x strength x               \
     matte + (share + 2) x 2^-21, taken no smaller as matte x strength x (2^-19 + 1.01 x 2^-21) + 2.5 x 2^-21:  \
     the share per unit of matte stays below 1.01 x strength. */                                               \
  Target void AddDiffuse(Lanes::F d, Lanes::F shareWeight, Lanes::F matteWeight, Lanes::F diffuseSpread,       \
                         Lanes::I* low, Lanes::I* high) {                                                        \
    using L = Lanes;                                                                                             \
    const Lanes::F share = L::MulAdd(d, shareWeight, L::SetF(0.5f));                                             \
    const Lanes::F spread = L::MulAdd(matteWeight, diffuseSpread, L::SetF(2.5f * kRounding));                    \
    *low = L::Add(*low, L::Truncate(L::Sub(share, spread)));                                                     \
    *high = L::Add(*high, L::Truncate(L::Add(share, spread)));                                                   \
  }

TINTORA_LIGHT_TERMS(TINTORA_AVX2_FMA_INLINE, Lanes8)
TINTORA_LIGHT_TERMS(TINTORA_AVX512_INLINE, Lanes16)

#undef TINTORA_LIGHT_TERMS

// Lights columns first..last (a whole number of groups of lanes, each
// column with both neighbours in the row) where the bounds allow; appends
// the others to undecided[left...], ascending, leaves their pixels as they
// were, and returns the new count, lighting the listed pixels by the pixel
// form whenever the list passes three chunks (so that it never needs room
// for more than four chunks' worth). The body is compiled for
// each width of lanes (L). A chunk of pixels is lit in three passes over its
// groups of lanes (the normals, the lights' terms, the sums and bytes; the
// AVX2 form's terms take two), each
// through arrays of the chunk: the lighting of a group is one long chain of
// dependent steps, and short loops of independent steps let the processor
// run several groups at once, where groups side by side in one loop body
// spill most of their registers. The lights' terms are broadcast once a row
// and read from memory as operands. kLightCount, when not 0, is the count of
// lights, so that the loop over them unrolls (the program's two lights);
// kMaps false compiles the reflection out, for rows without an environment
// map (the AVX2 form's registers are few, and the metallic pixels' steps,
// never taken there, spilled those of the sums; the AVX-512 form, which has
// registers to spare, still renders relief 1.5 to 2% faster without their
// tests and branches). The lanes are a parameter
// of the template so that a step written for one width of lanes (if
// constexpr) is compiled for that width only.
#define TINTORA_PROVEN_FORM(Name, Target, Lanes, ...)                                                         \
  template <int32_t kLightCount, bool kMaps = true, class L = Lanes>                                          \
  Target int32_t Name(const ReliefRow& row, const ReliefLights& lights, int32_t first, int32_t last,          \
                      int32_t* undecided, int32_t left) {                                                     \
    __VA_ARGS__                                                                                               \
  }
#define TINTORA_PROVEN_FORMS(...)                                                 \
  TINTORA_PROVEN_FORM(ShadeProvenAvx2, TINTORA_AVX2_FMA, Lanes8, __VA_ARGS__)     \
  TINTORA_PROVEN_FORM(ShadeProvenAvx512, TINTORA_AVX512, Lanes16, __VA_ARGS__)

TINTORA_PROVEN_FORMS({
  using F = typename L::F;
  using I = typename L::I;
  using M = typename L::M;
  constexpr int32_t kLanes = L::kWidth;
  constexpr int32_t kGroups = kChunk / kLanes;
  const F half = L::SetF(0.5f);
  const F oneAndHalf = L::SetF(1.5f);
  const F depthSquared = L::SetF(112680.0f * 112680.0f);
  const I byte = L::SetI(0xFF);
  const I none = L::SetI(0);
  const I one = L::SetI(1);
  const bool sparkles = row.glowRow != nullptr;
  const bool reflections = kMaps && row.environment != nullptr;
  const bool bent = row.kx != 0.0 || row.dyBend != 0.0;
  const bool paper = row.paperFlat == 0;
  const int32_t count = kLightCount != 0 ? kLightCount : lights.count;
  struct LightLanes {
    F hx, hy, hz, shininess, shininessLessOne, strength, rootBase, rootRate, lx, ly, lz, diffuseSpread;
    // hz and lz x 112680, for the normal's direction before its scaling.
    F hzDepth, lzDepth;
  };
  LightLanes lightLanes[kMaxRowLights];
  for (int32_t l = 0; l < count; ++l) {
    lightLanes[l] = LightLanes{L::SetF(lights.halfwayXF[l]),        L::SetF(lights.halfwayYF[l]),
                               L::SetF(lights.halfwayZF[l]),        L::SetF(lights.shininessF[l]),
                               L::SetF(lights.shininessLessOneF[l]), L::SetF(lights.strengthF[l]),
                               L::SetF(lights.rootBaseF[l]),        L::SetF(lights.rootRateF[l]),
                               L::SetF(lights.diffuseXF[l]),
                               L::SetF(lights.diffuseYF[l]),        L::SetF(lights.diffuseZF[l]),
                               L::SetF(lights.diffuseSpreadF[l]),
                               L::SetF(lights.halfwayZF[l] * 112680.0f),
                               L::SetF(lights.diffuseZF[l] * 112680.0f)};
  }
  // The environment's texels, read four bytes at a time from at most the
  // fourth byte before a row's end, and its texel offsets in 32 bits.
  const CImNav8* map = row.environment;
  const int32_t mapWidth = reflections ? map->GetWidth() : 0;
  const int32_t mapHeight = reflections ? map->GetHeight() : 0;
  const int64_t mapStride = reflections ? (map->GetRow(1) - map->GetRow(0)) : 0;
  const bool mirrors = reflections && mapWidth >= 4 && mapWidth <= 32768 && mapHeight >= 2 && mapHeight <= 32768 &&
                       std::abs(mapStride) * mapHeight < (int64_t{1} << 31);
  const uint8_t* mapBase = mirrors ? map->GetRow(0) : nullptr;
  // dx, dy and the reciprocal length, which the lights' terms take apart,
  // or in a group of metallic paint (mirror) the pixel form's normal.
  alignas(64) float normalX[kChunk];
  alignas(64) float normalY[kChunk];
  alignas(64) float normalZ[kChunk];
  alignas(64) int32_t specularLow[kChunk];
  alignas(64) int32_t specularHigh[kChunk];
  alignas(64) int32_t diffuseLow[kChunk];
  alignas(64) int32_t diffuseHigh[kChunk];
  alignas(64) int32_t texels[kChunk];
  bool mirror[kGroups];
  for (int32_t x0 = first; x0 <= last; x0 += kChunk) {
    const int32_t groups = std::min(kGroups, (last - x0 + 1) / kLanes);
    // The normals.
    for (int32_t g = 0; g < groups; ++g) {
      const int32_t x = x0 + g * kLanes;
      I across = L::Sub(L::Load(row.paintMid + x - 1), L::Load(row.paintMid + x + 1));
      I down = L::Sub(L::Load(row.paintUp + x), L::Load(row.paintDown + x));
      if (paper) {
        across = L::Sub(L::Add(L::Load(row.paintMid + x - 1), L::Load(row.paperMid + x - 1)),
                        L::Add(L::Load(row.paintMid + x + 1), L::Load(row.paperMid + x + 1)));
        down = L::Sub(L::Add(L::Load(row.paintUp + x), L::Load(row.paperUp + x)),
                      L::Add(L::Load(row.paintDown + x), L::Load(row.paperDown + x)));
      }
      F nx;
      F ny;
      F nz;
      const I reflect = L::And(L::Load(row.shine + x), byte);
      mirror[g] = mirrors && L::Bits(L::Greater(reflect, none)) != 0;
      if (mirror[g]) {
        // The reflection's texel takes the pixel form's own normal: worked
        // out by its double operations, it lies within every bound below.
        L::ExactNormal(across, down, x - row.halfWidth, row.kx, row.dyBend, &nx, &ny, &nz);
        // The texel under the normal x 256, as EnvironmentTexel samples it.
        const I u = L::TexelCoordinate(nx, mapWidth - 1);
        const I v = L::TexelCoordinate(ny, mapHeight - 1);
        const I fraction = L::SetI(0xFFFF);
        const I column = L::Min(L::template Right<16>(u), L::SetI(mapWidth - 2));
        const I line = L::Min(L::template Right<16>(v), L::SetI(mapHeight - 2));
        const I fx = L::And(u, fraction);
        const I fy = L::And(v, fraction);
        const I read = L::Min(column, L::SetI(mapWidth - 4));
        const I skip = L::template Left<3>(L::Sub(column, read));
        const I offset = L::Add(L::MulLow(line, L::SetI(static_cast<int32_t>(mapStride))), read);
        const I top = L::RightEach(L::Gather(mapBase, offset), skip);
        const I next = L::Add(offset, L::SetI(static_cast<int32_t>(mapStride)));
        const I bottom = L::RightEach(L::Gather(mapBase, next), skip);
        const I lowBits = L::SetI(0xFFFFFF);
        const I a0 = L::And(top, byte);
        const I a1 = L::And(L::template Right<8>(top), byte);
        const I b0 = L::And(bottom, byte);
        const I b1 = L::And(L::template Right<8>(bottom), byte);
        const I upper = L::And(L::Add(L::template Left<16>(a0), L::MulLow(L::Sub(a1, a0), fx)), lowBits);
        const I lower = L::And(L::Add(L::template Left<16>(b0), L::MulLow(L::Sub(b1, b0), fx)), lowBits);
        const I mixed =
            L::Add(L::MulLow(L::template RightArith<12>(L::Sub(lower, upper)), fy), L::template Left<4>(upper));
        L::Store(texels + g * kLanes, L::And(L::template RightArith<12>(mixed), fraction));
      } else {
        // The normal, from the height differences less the canvas's bend
        // where it has one.
        const F dx = !bent                       ? L::ToFloat(across)
                     : row.columnBend != nullptr ? L::LessBend(across, row.columnBend + x)
                                                 : L::Bend(across, x - row.halfWidth, row.kx, 0.0);
        const F dy = bent ? L::Shifted(down, row.dyBend) : L::ToFloat(down);
        const F sum = L::MulAdd(dx, dx, L::MulAdd(dy, dy, depthSquared));
        const F halfSum = L::Mul(sum, half);
        F inverse = L::Rsqrt(sum);
        for (int32_t step = 0; step < L::kNewtonSteps; ++step) {
          inverse = L::Mul(inverse, L::NegMulAdd(L::Mul(halfSum, inverse), inverse, oneAndHalf));
        }
        // The lights' terms take the direction and the reciprocal length
        // apart (FacingUnscaled).
        nx = dx;
        ny = dy;
        nz = inverse;
      }
      L::StoreF(normalX + g * kLanes, nx);
      L::StoreF(normalY + g * kLanes, ny);
      L::StoreF(normalZ + g * kLanes, nz);
    }

    // The lights' terms and their bounds.
    if constexpr (kLanes == 8) {
      // In two passes with AVX2, split at the highlight's division: each
      // pass's chains are shorter, and more groups run at once. Between
      // them, each light's quotient s / den.
      alignas(64) float quotients[kMaxRowLights][kChunk];
      for (int32_t g = 0; g < groups; ++g) {
        // A group of metallic paint holds the pixel form's normal.
        const bool exact = kMaps && mirror[g];
        const int32_t x = x0 + g * kLanes;
        const F nx = L::LoadF(normalX + g * kLanes);
        const F ny = L::LoadF(normalY + g * kLanes);
        const F nz = L::LoadF(normalZ + g * kLanes);
        const F matteWeight = L::ToFloat(L::Sub(byte, L::And(L::Load(row.shine + x), byte)));
        const F shareWeight = ShareWeight(exact, matteWeight, nz);
        I diffuseLowSum = none;
        I diffuseHighSum = none;
        for (int32_t l = 0; l < count; ++l) {
          const LightLanes& light = lightLanes[l];
          // s and its quotient as below.
          const F s = HalfwayFacing(light, exact, nx, ny, nz);
          const F den = L::NegMulAdd(light.shininessLessOne, s, light.shininess);
          L::StoreF(quotients[l] + g * kLanes, L::Div(s, den));
          AddDiffuse(DirectionFacing(light, exact, nx, ny, nz), shareWeight, matteWeight, light.diffuseSpread,
                     &diffuseLowSum, &diffuseHighSum);
        }
        L::Store(diffuseLow + g * kLanes, diffuseLowSum);
        L::Store(diffuseHigh + g * kLanes, diffuseHighSum);
      }
      for (int32_t g = 0; g < groups; ++g) {
        const I gloss = L::And(L::template Right<16>(L::Load(row.shine + x0 + g * kLanes)), byte);
        const F glossWeight = L::ToFloat(L::Add(gloss, L::Min(gloss, one)));
        I specularLowSum = none;
        I specularHighSum = none;
        for (int32_t l = 0; l < count; ++l) {
          const LightLanes& light = lightLanes[l];
          AddHighlight(L::Mul(glossWeight, light.strength), L::LoadF(quotients[l] + g * kLanes), light.rootBase,
                       light.rootRate, &specularLowSum, &specularHighSum);
        }
        L::Store(specularLow + g * kLanes, specularLowSum);
        L::Store(specularHigh + g * kLanes, specularHighSum);
      }
    } else {
      for (int32_t g = 0; g < groups; ++g) {
        // A group of metallic paint holds the pixel form's normal.
        const bool exact = kMaps && mirror[g];
        const int32_t x = x0 + g * kLanes;
        const F nx = L::LoadF(normalX + g * kLanes);
        const F ny = L::LoadF(normalY + g * kLanes);
        const F nz = L::LoadF(normalZ + g * kLanes);
        const I word = L::Load(row.shine + x);
        const I gloss = L::And(L::template Right<16>(word), byte);
        // Gloss 0 weighs the highlight by 0: it gives 0 as the pixel form does.
        const F glossWeight = L::ToFloat(L::Add(gloss, L::Min(gloss, one)));
        const F matteWeight = L::ToFloat(L::Sub(byte, L::And(word, byte)));
        const F shareWeight = ShareWeight(exact, matteWeight, nz);
        I specularLowSum = none;
        I specularHighSum = none;
        I diffuseLowSum = none;
        I diffuseHighSum = none;
        for (int32_t l = 0; l < count; ++l) {
          const LightLanes& light = lightLanes[l];
          // The highlight; a light without one has strength 0 here. Where s is
          // not above 0 the pixel form gives 0, as s taken as 0 gives too: the
          // value a half and the bound far less, as on a normal that barely
          // faces the light, so that neither sum goes under 0.
          const F s = HalfwayFacing(light, exact, nx, ny, nz);
          const F den = L::NegMulAdd(light.shininessLessOne, s, light.shininess);
          // The quotient divided (one rounding, and a shorter chain than a
          // refined reciprocal's). The bound's 1 / den follows from it in
          // one fused step, within a few u of 1 / den (the roundings of den,
          // of the quotient, of the line's two terms and of the step), so
          // that its square lies far within the 0.1 % of 1 / den^2 that the
          // bound's factor of two for den takes in; a reciprocal's estimate
          // of den took three steps more a light with AVX-512.
          AddHighlight(L::Mul(glossWeight, light.strength), L::Div(s, den), light.rootBase, light.rootRate,
                       &specularLowSum, &specularHighSum);
          AddDiffuse(DirectionFacing(light, exact, nx, ny, nz), shareWeight, matteWeight, light.diffuseSpread,
                     &diffuseLowSum, &diffuseHighSum);
        }
        L::Store(specularLow + g * kLanes, specularLowSum);
        L::Store(specularHigh + g * kLanes, specularHighSum);
        L::Store(diffuseLow + g * kLanes, diffuseLowSum);
        L::Store(diffuseHigh + g * kLanes, diffuseHighSum);
      }
    }

    // The sums and the bytes they prove.
    for (int32_t g = 0; g < groups; ++g) {
      const int32_t x = x0 + g * kLanes;
      const I colour = L::Load(row.pixels + x);
      const I alpha = L::And(colour, L::SetI(static_cast<int32_t>(0xFF000000u)));
      const I word = L::Load(row.shine + x);
      const I gloss = L::And(L::template Right<16>(word), byte);
      const I reflect = L::And(word, byte);
      const I lowSpecular = L::Load(specularLow + g * kLanes);
      const I highSpecular = L::Load(specularHigh + g * kLanes);
      // diffuse x c + specular x (c + 768) from the lower sums and from the
      // upper ones.
      const I total = L::Add(L::Load(diffuseLow + g * kLanes), lowSpecular);
      const I highTotal = L::Add(L::Load(diffuseHigh + g * kLanes), highSpecular);
      // The channels' bytes from the lower sums where the upper ones give
      // the same; unsure gathers the bits from 16 up where a channel's lower
      // and upper sums differ, and peak the largest upper sum (none may
      // pass 2^24, where the sums spill).
      const I c[3] = {L::And(colour, byte), L::template MoveByte<1, 0>(colour), L::template MoveByte<2, 0>(colour)};
      I low[3];
      I high[3];
      // The sums in integers, with the metallic pixels' reflected shares:
      // the AVX-512 form takes them in floats outside metallic paint.
      if (kLanes == 8 || (kMaps && mirror[g])) {
        const I white = L::Add(L::template Left<9>(lowSpecular), L::template Left<8>(lowSpecular));
        const I highWhite = L::Add(L::template Left<9>(highSpecular), L::template Left<8>(highSpecular));
        for (int32_t k = 0; k < 3; ++k) {
          low[k] = L::Add(L::MulLow(total, c[k]), white);
          high[k] = L::Add(L::MulLow(highTotal, c[k]), highWhite);
        }
        if (kMaps && mirror[g]) {
          // The metallic pixels' reflected shares (EnvironmentChannel) over the
          // texel d and reflectivity b from 2 to 256: above 32768, at most
          // 260 x 255 x 256; below, the product (d x b / 128) x c x c at most
          // 65536 x 255 x 255, under 2^32, so taken unsigned.
          const M metal = L::Greater(reflect, none);
          const I b = L::Add(reflect, one);
          const I texel = L::Load(texels + g * kLanes);
          const M bright = L::Greater(texel, L::SetI(32768));
          const I above = L::Sub(texel, L::SetI(32768));
          const I dim = L::template Right<7>(L::MulLow(texel, b));
          for (int32_t k = 0; k < 3; ++k) {
            const I lifted = L::Add(c[k], L::template Right<15>(L::MulLow(L::Sub(L::SetI(260), c[k]), above)));
            const I shareAbove = L::MulLow(L::MulLow(lifted, c[k]), b);
            const I shareBelow = L::template Right<8>(L::MulLow(L::MulLow(dim, c[k]), c[k]));
            const I share = L::Select(metal, L::Select(bright, shareAbove, shareBelow), none);
            low[k] = L::Add(low[k], share);
            high[k] = L::Add(high[k], share);
          }
        }
      }
      if constexpr (kLanes == 8) {
        // The same decision in fewer AVX2 instructions: open marks the
        // undecided lanes with all ones, which blend the stored pixels and
        // give the marks as they are. unsure gathers the bits from 16 up
        // where a channel's lower and upper sums differ, and those from 24
        // up of any upper sum (where the sums spill) moved down to 16; the
        // sums stay in 31 bits, so that a signed compare takes it.
        const I differ = L::Or(L::Or(L::Xor(low[0], high[0]), L::Xor(low[1], high[1])), L::Xor(low[2], high[2]));
        const I unsure = L::Or(differ, L::template Right<8>(L::Or(L::Or(high[0], high[1]), high[2])));
        I open = _mm256_cmpgt_epi32(unsure, L::SetI(0xFFFF));
        // A sparkle's pixel has gloss 254 or 255 and reflectivity 255.
        const I sparkle = L::SetI(0xFE00FF);
        if (sparkles) open = L::Or(open, _mm256_cmpeq_epi32(L::And(word, sparkle), sparkle));
        if (reflections && !mirrors) open = L::Or(open, _mm256_cmpgt_epi32(reflect, none));
        const I clear = _mm256_cmpeq_epi32(alpha, none);
        open = _mm256_andnot_si256(clear, open);
        // Where a pixel is decided each lower sum is below 2^24: its bits
        // from 16 up are the byte alone.
        const I lowBytes = L::Or(L::template Right<16>(low[0]), L::template MoveByte<2, 1>(low[1]));
        const I lit = _mm256_blend_epi16(L::Or(low[2], alpha), lowBytes, 0x55);
        const __m256 shown = _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_andnot_si256(clear, lit)),
                                              _mm256_castsi256_ps(colour), _mm256_castsi256_ps(open));
        L::Store(row.pixels + x, _mm256_castps_si256(shown));
        // The list takes a whole eight each time, the marked lanes' columns
        // first: a chunk starts with at most three chunks' worth listed, so
        // that its last eight ends within the caller's four chunks' worth.
        const uint32_t marks = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(open)));
        const __m256i lanes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kMarked[marks])));
        L::Store(undecided + left, L::Add(lanes, L::SetI(x)));
        left += __builtin_popcount(marks);
      } else {
        I unsure = none;
        I lit;
        M sure;
        if (!(kMaps && mirror[g])) {
          // Without reflected shares (outside metallic paint's groups) the
          // sums are taken in floats, scaled by 2^-16, so that the bytes are
          // their whole parts: fused multiplies and adds in place of 32-bit
          // multiplies (two steps each). Where every upper sum is below 2^24
          // each operand and each sum is a whole number below 2^24 scaled by
          // a power of two, which a float holds exactly, so the bytes and the
          // decision are the integers' own; where one is not, its float,
          // rounded monotonically, still comes to 256 or more (and past 2^31
          // to 0x80000000), and the pixel stays undecided as it would.
          const F scale = L::SetF(1.0f / 65536.0f);
          const F whiteScale = L::SetF(768.0f / 65536.0f);
          const F lowTotal = L::Mul(L::ToFloat(total), scale);
          const F highTotalF = L::Mul(L::ToFloat(highTotal), scale);
          const F lowWhite = L::Mul(L::ToFloat(lowSpecular), whiteScale);
          const F highWhiteF = L::Mul(L::ToFloat(highSpecular), whiteScale);
          I lo[3];
          I hi[3];
          for (int32_t k = 0; k < 3; ++k) {
            const F ck = L::ToFloat(c[k]);
            lo[k] = L::Truncate(L::MulAdd(lowTotal, ck, lowWhite));
            hi[k] = L::Truncate(L::MulAdd(highTotalF, ck, highWhiteF));
          }
          unsure = L::Or(L::Or(L::Xor(lo[0], hi[0]), L::Xor(lo[1], hi[1])), L::Xor(lo[2], hi[2]));
          unsure = L::Or(unsure, L::template Right<8>(L::Or(L::Or(hi[0], hi[1]), hi[2])));
          sure = L::Equal(unsure, none);
          lit = L::Or(L::Or(alpha, L::template Left<16>(lo[2])), L::Or(L::template Left<8>(lo[1]), lo[0]));
        } else {
          I peak = none;
          for (int32_t k = 0; k < 3; ++k) {
            unsure = L::Or(unsure, L::Xor(low[k], high[k]));
            peak = L::MaxUnsigned(peak, high[k]);
          }
          unsure = L::Or(unsure, L::template Right<8>(peak));
          sure = L::Greater(L::SetI(0x10000), unsure);
          // Bits 16 to 23 of the lower sums, in place.
          lit = L::Or(L::Or(alpha, L::And(low[2], L::SetI(0xFF0000))),
                      L::Or(L::template MoveByte<2, 1>(low[1]), L::template MoveByte<2, 0>(low[0])));
        }
        if (sparkles) {
          sure = L::Without(L::Both(L::Greater(gloss, L::SetI(253)), L::Equal(reflect, byte)), sure);
        }
        // Metallic paint reflects the environment: without the texels' reads
        // the pixel form lights it.
        if (reflections && !mirrors) sure = L::Without(L::Greater(reflect, none), sure);
        // Transparent pixels stay 0.
        const M clear = L::Equal(L::template Right<24>(colour), none);
        sure = L::Either(sure, clear);
        L::Store(row.pixels + x, L::Select(sure, L::Zeroed(clear, lit), colour));
        // The undecided lanes' columns packed in order and stored as a
        // whole sixteen, as the AVX2 form stores a whole eight, without a
        // branch on each: about one vector in six of a painting has such a
        // lane, at random, and the branches mispredicted (relief over a
        // painting about 2% faster). A chunk starts with at most three
        // chunks' worth listed, so that its last sixteen ends within the
        // caller's four chunks' worth.
        const __mmask16 open = static_cast<__mmask16>(~L::Bits(sure));
        const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        _mm512_storeu_si512(undecided + left, _mm512_maskz_compress_epi32(open, L::Add(lanes, L::SetI(x))));
        left += __builtin_popcount(static_cast<uint32_t>(open));
      }
    }
    if (left > 3 * kChunk) {
      ShadeReliefPixels(row, lights, 0, -1, undecided, left);
      left = 0;
    }
  }
  return left;
})

#undef TINTORA_PROVEN_FORMS
#undef TINTORA_PROVEN_FORM

}  // namespace

void ShadeReliefRow(const ReliefRow& row, const ReliefLights& lights) {
  // Inside the row, in lanes' widths, the proven float form (sixteen at a
  // time where the processor has AVX-512, a last eight by AVX2); the ends
  // and what it leaves undecided by the pixel form's operations, listed
  // together (in ascending columns, as the glow takes sparkles) so that a
  // row's few such pixels share its chunks.
  const RowTarget target = CurrentRowTarget();
  if (target >= kRowAvx2 && lights.provable != 0 && RowsHaveFma()) {
    const int32_t inner = std::max(row.first, 1);
    const int32_t eights = (std::min(row.last, row.width - 2) - inner + 1) / 8;
    if (eights > 0) {
      // Room for four chunks' worth and the ends (a column before, at most
      // eight after).
      alignas(64) int32_t undecided[4 * kChunk + 16];
      int32_t left = 0;
      for (int32_t x = row.first; x < inner; ++x) undecided[left++] = x;
      const int32_t end = inner + 8 * eights;
      // Sixteens (with AVX-512), then an eight.
      int32_t at = inner;
      if (target >= kRowAvx512 && end - at >= 16) {
        const int32_t stop = at + 16 * ((end - at) / 16);
        if (row.environment != nullptr) {
          left = lights.count == 2 ? ShadeProvenAvx512<2>(row, lights, at, stop - 1, undecided, left)
                                   : ShadeProvenAvx512<0>(row, lights, at, stop - 1, undecided, left);
        } else {
          left = lights.count == 2 ? ShadeProvenAvx512<2, false>(row, lights, at, stop - 1, undecided, left)
                                   : ShadeProvenAvx512<0, false>(row, lights, at, stop - 1, undecided, left);
        }
        at = stop;
      }
      if (at < end && row.environment != nullptr) {
        left = lights.count == 2 ? ShadeProvenAvx2<2>(row, lights, at, end - 1, undecided, left)
                                 : ShadeProvenAvx2<0>(row, lights, at, end - 1, undecided, left);
      } else if (at < end) {
        left = lights.count == 2 ? ShadeProvenAvx2<2, false>(row, lights, at, end - 1, undecided, left)
                                 : ShadeProvenAvx2<0, false>(row, lights, at, end - 1, undecided, left);
      }
      for (int32_t x = end; x <= row.last; ++x) undecided[left++] = x;
      if (left > 0) ShadeReliefPixels(row, lights, 0, -1, undecided, left);
      return;
    }
  }
  ShadeReliefPixels(row, lights, row.first, row.last, nullptr, 0);
}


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
