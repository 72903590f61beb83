#include "framework/ui/shiny_shading_simd.h"

#include <algorithm>
#include <cmath>

#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/simd_intrinsics.h"

namespace {

// Bounds that keep every sum, product and quotient of the shading below 2^53,
// so that doubles hold the 64-bit integers of the pixel form exactly.
constexpr double kMaxBase = 1 << 20;
constexpr double kMaxStrength = 1 << 20;
constexpr double kMaxSpecular = 1 << 24;
constexpr double kMaxExponent = 4096;
constexpr double kMaxVector = 1 << 24;

bool Within(double v, double limit) { return std::fabs(v) <= limit; }

}  // namespace

bool ShinyVectorSetupFor(const vCArray<CLight>& lights, const int32_t* base, const CPixel* environment,
                         int32_t environment_stride, int32_t environment_width, int32_t environment_height,
                         int32_t environment_strength, int32_t s16, int32_t c16, float slope_factor, int32_t curvature,
                         int32_t reflection_x, int32_t reflection_y, int32_t dome_normals, ShinyVectorSetup& setup) {
  if (dome_normals != 0 || !std::isfinite(slope_factor) || !Within(slope_factor, 1e6)) return false;
  // The slopes and their bulge stay far inside 32 bits.
  if (!Within(curvature, 1 << 15) || !Within(reflection_x, 1 << 15) || !Within(reflection_y, 1 << 15)) return false;
  setup = ShinyVectorSetup{};
  for (int c = 0; c < 3; ++c) {
    if (!Within(base[c], kMaxBase)) return false;
    setup.base[c] = base[c];
  }
  if (environment != nullptr) {
    if (environment_width <= 0 || environment_height <= 0 || environment_stride < environment_width ||
        static_cast<int64_t>(environment_stride) * environment_height > (int64_t{1} << 28) ||
        !Within(environment_strength, kMaxStrength))
      return false;
    setup.environment = environment;
    setup.environment_stride = environment_stride;
    setup.environment_width = environment_width;
    setup.environment_height = environment_height;
    setup.environment_strength = environment_strength;
  }
  setup.s16 = s16;
  setup.c16 = c16;
  setup.slope_factor = slope_factor;
  setup.curvature = curvature;
  setup.reflection_x = reflection_x;
  setup.reflection_y = reflection_y;
  for (int32_t i = 0; i < lights.count; ++i) {
    const CLight& light = lights.data[i];
    if (light.GetActive() == 0) continue;
    if (setup.light_count == ShinyVectorSetup::kMaxLights) return false;
    ShinyVectorSetup::Light& l = setup.lights[setup.light_count++];
    const int32_t* lc = light.GetColourChannels();
    const int32_t* half = light.GetHalfVector();
    const int32_t* scaled = light.GetScaledDirection();
    for (int c = 0; c < 3; ++c) {
      if (!Within(half[c], kMaxVector) || !Within(scaled[c], kMaxVector) || lc[c] < 0 || lc[c] > 255) return false;
      l.channels[c] = lc[c];
      l.half[c] = half[c];
      l.scaled[c] = scaled[c];
    }
    l.specular = light.GetSpecularFixed();
    l.exponent = light.GetSpecularExponent();
    if (!Within(l.specular, kMaxSpecular)) return false;
    if (l.specular != 0 && (l.exponent < 1 || l.exponent > kMaxExponent)) return false;
    l.negative = light.GetFurtherFlag() != 0;
    l.metallic = light.GetMetallic() != 0;
  }
  return true;
}

namespace {

// The pixels at a and a + 1 and those at b and b + 1, in that order, as the
// four lanes of a vector: two 8-byte loads. The resampling rows read their
// corners so, and the AVX2 shading its reflection's texels, where a gather is
// microcode (AMD's cores) or slowed by the microcode's mitigations (Intel's),
// and costs more than the loads it makes (the AVX2 shading with a reflection
// about 6% faster so). Plain SSE2, inlined into the rows of either set.
__attribute__((always_inline)) inline __m128i TwoPairs(const CPixel* pixels, int32_t a, int32_t b) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + a)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + b)));
}

// The pairs at the four offsets o[0] to o[3], in that order, as the eight
// lanes of a vector.
TINTORA_AVX2_INLINE __m256i FourPairs(const CPixel* pixels, const int32_t* o) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(TwoPairs(pixels, o[0], o[1])), TwoPairs(pixels, o[2], o[3]),
                                 1);
}

using D = __m256d;
using I = __m128i;

TINTORA_AVX2_INLINE D Set(double v) { return _mm256_set1_pd(v); }
TINTORA_AVX2_INLINE D Floor(D v) { return _mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
TINTORA_AVX2_INLINE D FromInt(I v) { return _mm256_cvtepi32_pd(v); }

// The low 32 bits of the integer a double holds: exact for integers below
// 2^51 in size, negative ones as two's complement.
TINTORA_AVX2_INLINE __m256i LowBits(D v) {
  return _mm256_castpd_si256(_mm256_add_pd(v, Set(6755399441055744.0)));  // 1.5 x 2^52
}
// The low 32 bits of four such doubles, as four 32-bit lanes.
TINTORA_AVX2_INLINE I Low32(D v) {
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(LowBits(v), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
}

TINTORA_AVX2_INLINE __m256i Mix16(__m256i a, __m256i b, __m256i f) {
  const __m256i weighted =
      _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), f)), _mm256_mullo_epi16(b, f));
  return _mm256_srli_epi16(_mm256_add_epi16(weighted, _mm256_set1_epi16(127)), 8);
}

// The environment's colour at (u, v) in 1/256 pixel, its edges repeated
// outward, as four words a pixel (blue, green, red, alpha). Each step of the
// mix, a + (((b - a) x f + 127) >> 8), is (a x (256 - f) + b x f + 127) >> 8,
// which stays within 16 bits.
TINTORA_AVX2_INLINE __m256i Environment(const ShinyVectorSetup& s, I u, I v) {
  const I w1 = _mm_set1_epi32(s.environment_width - 1), h1 = _mm_set1_epi32(s.environment_height - 1);
  const I zero = _mm_setzero_si128(), one = _mm_set1_epi32(1);
  const I ux = _mm_srai_epi32(u, 8), vy = _mm_srai_epi32(v, 8);
  const I x0 = _mm_min_epi32(_mm_max_epi32(ux, zero), w1);
  const I x1 = _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(ux, one), zero), w1);
  const I y0 = _mm_min_epi32(_mm_max_epi32(vy, zero), h1);
  const I y1 = _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(vy, one), zero), h1);
  const I stride = _mm_set1_epi32(s.environment_stride);
  const I r0 = _mm_mullo_epi32(y0, stride), r1 = _mm_mullo_epi32(y1, stride);
  const auto* base = reinterpret_cast<const int*>(s.environment);
  __m256i tl, tr, bl, br;
  if (s.environment_width >= 2) {
    // Each row's two pixels as one 64-bit load from the pair that holds
    // both: x0 and x0 + 1 inside, else the edge pair, whose one pixel (x0
    // and x1 being the same there) is taken twice.
    const I start = _mm_min_epi32(_mm_max_epi32(ux, zero), _mm_sub_epi32(w1, one));
    alignas(16) int32_t upper[4], lower[4];
    _mm_store_si128(reinterpret_cast<I*>(upper), _mm_add_epi32(r0, start));
    _mm_store_si128(reinterpret_cast<I*>(lower), _mm_add_epi32(r1, start));
    const __m256i top = FourPairs(s.environment, upper);
    const __m256i bottom = FourPairs(s.environment, lower);
    const __m256i low_halves = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i high_halves = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
    const I top_low = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(top, low_halves));
    const I top_high = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(top, high_halves));
    const I bottom_low = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bottom, low_halves));
    const I bottom_high = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bottom, high_halves));
    const I left_low = _mm_cmpeq_epi32(x0, start);
    const I right_high = _mm_cmpeq_epi32(x1, _mm_add_epi32(start, one));
    tl = _mm256_cvtepu8_epi16(_mm_blendv_epi8(top_high, top_low, left_low));
    tr = _mm256_cvtepu8_epi16(_mm_blendv_epi8(top_low, top_high, right_high));
    bl = _mm256_cvtepu8_epi16(_mm_blendv_epi8(bottom_high, bottom_low, left_low));
    br = _mm256_cvtepu8_epi16(_mm_blendv_epi8(bottom_low, bottom_high, right_high));
  } else {
    tl = _mm256_cvtepu8_epi16(_mm_i32gather_epi32(base, _mm_add_epi32(r0, x0), 4));
    tr = _mm256_cvtepu8_epi16(_mm_i32gather_epi32(base, _mm_add_epi32(r0, x1), 4));
    bl = _mm256_cvtepu8_epi16(_mm_i32gather_epi32(base, _mm_add_epi32(r1, x0), 4));
    br = _mm256_cvtepu8_epi16(_mm_i32gather_epi32(base, _mm_add_epi32(r1, x1), 4));
  }
  // Each pixel's fraction in its four words.
  const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9,
                                          8, 9, 8, 9, 8, 9);
  const __m256i fx = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(_mm_and_si128(u, _mm_set1_epi32(255))), spread);
  const __m256i fy = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(_mm_and_si128(v, _mm_set1_epi32(255))), spread);
  const __m256i top = Mix16(tl, tr, fx);
  const __m256i bottom = Mix16(bl, br, fx);
  return Mix16(top, bottom, fy);
}

// The shading's operations in four lanes: doubles in a 256-bit vector, their
// 32-bit integers in a 128-bit one, masks as vectors of all-ones lanes. The
// multiplies and adds fuse (the form runs only where the processor has FMA),
// which the kernel's whole numbers allow.
struct ShadeAvx2 {
  using D = __m256d;
  using I = __m128i;
  using M = __m256d;
  static constexpr int32_t kLanes = 4;
  static constexpr int32_t kRun = 16;  // quads

  TINTORA_AVX2_FMA_INLINE static D Set(double v) { return _mm256_set1_pd(v); }
  TINTORA_AVX2_FMA_INLINE static D Zero() { return _mm256_setzero_pd(); }
  TINTORA_AVX2_FMA_INLINE static D Add(D a, D b) { return _mm256_add_pd(a, b); }
  TINTORA_AVX2_FMA_INLINE static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
  TINTORA_AVX2_FMA_INLINE static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
  TINTORA_AVX2_FMA_INLINE static D Div(D a, D b) { return _mm256_div_pd(a, b); }
  TINTORA_AVX2_FMA_INLINE static D Sqrt(D a) { return _mm256_sqrt_pd(a); }
  TINTORA_AVX2_FMA_INLINE static D Min(D a, D b) { return _mm256_min_pd(a, b); }
  TINTORA_AVX2_FMA_INLINE static D Max(D a, D b) { return _mm256_max_pd(a, b); }
  TINTORA_AVX2_FMA_INLINE static D Floor(D v) { return ::Floor(v); }
  TINTORA_AVX2_FMA_INLINE static D Trunc(D v) { return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
  // Nearest, halves to even: the rounding of nearbyint in the default mode.
  TINTORA_AVX2_FMA_INLINE static D Nearest(D v) {
    return _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  }
  // a x b + c; a x b + c x d and a x b - c x d.
  TINTORA_AVX2_FMA_INLINE static D MulAdd(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
  TINTORA_AVX2_FMA_INLINE static D AddProducts(D a, D b, D c, D d) {
    return _mm256_fmadd_pd(a, b, _mm256_mul_pd(c, d));
  }
  TINTORA_AVX2_FMA_INLINE static D SubProducts(D a, D b, D c, D d) {
    return _mm256_fmsub_pd(a, b, _mm256_mul_pd(c, d));
  }
  // sum + factor x shade where lit.
  TINTORA_AVX2_FMA_INLINE static D AddLitTerm(D sum, D factor, D shade, M lit) {
    return _mm256_fmadd_pd(factor, _mm256_and_pd(lit, shade), sum);
  }

  TINTORA_AVX2_FMA_INLINE static M Greater(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  TINTORA_AVX2_FMA_INLINE static M AtLeast(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
  TINTORA_AVX2_FMA_INLINE static M NotEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_OQ); }
  TINTORA_AVX2_FMA_INLINE static M None() { return _mm256_setzero_pd(); }
  TINTORA_AVX2_FMA_INLINE static M Either(M a, M b) { return _mm256_or_pd(a, b); }
  TINTORA_AVX2_FMA_INLINE static M Both(M a, M b) { return _mm256_and_pd(a, b); }
  // b without a.
  TINTORA_AVX2_FMA_INLINE static M Without(M a, M b) { return _mm256_andnot_pd(a, b); }
  TINTORA_AVX2_FMA_INLINE static bool Any(M m) { return _mm256_movemask_pd(m) != 0; }
  // v where m, elsewhere 0.
  TINTORA_AVX2_FMA_INLINE static D Keep(M m, D v) { return _mm256_and_pd(m, v); }
  TINTORA_AVX2_FMA_INLINE static D Select(M m, D yes, D no) { return _mm256_blendv_pd(no, yes, m); }
  // The lanes whose whole number has bit 28 clear.
  TINTORA_AVX2_FMA_INLINE static M Bit28Clear(D v) {
    const __m256i bit = _mm256_and_si256(LowBits(v), _mm256_set1_epi64x(1 << 28));
    return _mm256_castsi256_pd(_mm256_cmpeq_epi64(bit, _mm256_setzero_si256()));
  }

  TINTORA_AVX2_FMA_INLINE static D FromInt(I v) { return ::FromInt(v); }
  // Exact for the integral values the shading holds.
  TINTORA_AVX2_FMA_INLINE static I ToInt(D v) { return _mm256_cvtpd_epi32(v); }
  TINTORA_AVX2_FMA_INLINE static I SetInt(int32_t v) { return _mm_set1_epi32(v); }
  TINTORA_AVX2_FMA_INLINE static I ZeroInt() { return _mm_setzero_si128(); }
  TINTORA_AVX2_FMA_INLINE static I LaneIndices() { return _mm_setr_epi32(0, 1, 2, 3); }
  TINTORA_AVX2_FMA_INLINE static I AddInt(I a, I b) { return _mm_add_epi32(a, b); }
  TINTORA_AVX2_FMA_INLINE static I SubInt(I a, I b) { return _mm_sub_epi32(a, b); }
  TINTORA_AVX2_FMA_INLINE static I MulInt(I a, I b) { return _mm_mullo_epi32(a, b); }
  TINTORA_AVX2_FMA_INLINE static I ChannelOf(I p, int shift) {
    return _mm_and_si128(_mm_srli_epi32(p, shift), _mm_set1_epi32(255));
  }
  TINTORA_AVX2_FMA_INLINE static M BothZero(I a, I b) {
    const I flat32 = _mm_cmpeq_epi32(_mm_or_si128(a, b), _mm_setzero_si128());
    return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(flat32));
  }

  TINTORA_AVX2_FMA_INLINE static I Load(const CPixel* p) { return _mm_loadu_si128(reinterpret_cast<const I*>(p)); }
  TINTORA_AVX2_FMA_INLINE static void Store(CPixel* p, I v) { _mm_storeu_si128(reinterpret_cast<I*>(p), v); }
  TINTORA_AVX2_FMA_INLINE static I Heights(const CPixel* p) { return _mm_and_si128(Load(p), _mm_set1_epi32(0xFFFF)); }
  TINTORA_AVX2_FMA_INLINE static bool AllClear(I p) {
    const I clear = _mm_cmpeq_epi32(_mm_srli_epi32(p, 24), _mm_setzero_si128());
    return _mm_movemask_ps(_mm_castsi128_ps(clear)) == 0xF;
  }
  // The shaded pixels where the source has alpha, elsewhere clear.
  TINTORA_AVX2_FMA_INLINE static I DrawnOnly(I source, I shaded) {
    const I clear = _mm_cmpeq_epi32(_mm_srli_epi32(source, 24), _mm_setzero_si128());
    return _mm_andnot_si128(clear, shaded);
  }

  // The reflection's colour at (u, v) times the source's channels, four
  // words a pixel, and word w of each pixel as a lane.
  TINTORA_AVX2_FMA_INLINE static __m256i EnvironmentProducts(const ShinyVectorSetup& s, I u, I v, I source) {
    return _mm256_mullo_epi16(Environment(s, u, v), _mm256_cvtepu8_epi16(source));
  }
  TINTORA_AVX2_FMA_INLINE static I ProductWord(__m256i products, int w) {
    const __m256i pick = _mm256_setr_epi8(2 * w, 2 * w + 1, -1, -1, 8 + 2 * w, 9 + 2 * w, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, 2 * w, 2 * w + 1, -1, -1, 8 + 2 * w, 9 + 2 * w, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1);
    const __m256i picked = _mm256_shuffle_epi8(products, pick);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(picked, 0x08));
  }

  // Bits 16 to 23 of each sum as the pixel's channels, the source's alpha,
  // white where white.
  TINTORA_AVX2_FMA_INLINE static I Pixels(I source, D r, D g, D b, M white) {
    const I byte = _mm_set1_epi32(255);
    const I bytes[3] = {_mm_and_si128(_mm_srli_epi32(Low32(r), 16), byte),
                        _mm_and_si128(_mm_srli_epi32(Low32(g), 16), byte),
                        _mm_and_si128(_mm_srli_epi32(Low32(b), 16), byte)};
    const I alpha = _mm_and_si128(source, _mm_set1_epi32(static_cast<int32_t>(0xFF000000u)));
    const I colour = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(bytes[0], 16), _mm_slli_epi32(bytes[1], 8)), bytes[2]);
    const I white32 = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(white), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
    return _mm_or_si128(alpha, _mm_blendv_epi8(colour, _mm_set1_epi32(0xFFFFFF), white32));
  }
};

namespace shade_avx2 {
using O = ShadeAvx2;
#define TINTORA_KERNEL TINTORA_AVX2_FMA_INLINE
#include "framework/ui/shiny_shading_kernel.h"
#undef TINTORA_KERNEL
}  // namespace shade_avx2

}  // namespace

TINTORA_AVX2_FMA int32_t ShinyShadeRowAvx2(const ShinyVectorSetup& setup, const CPixel* source, const CPixel* up,
                                           const CPixel* here, const CPixel* down, int32_t y, int32_t width,
                                           int32_t height, int32_t first, int32_t end, CPixel* out) {
  return shade_avx2::ShadeRow(setup, source, up, here, down, y, width, height, first, end, out);
}

namespace {

// One pixel of the turned face, exactly as the pixel form draws it.
CPixel ResamplePixel(const ShinyResampleSetup& setup, double dy, int32_t x) {
  const double dx = x + 0.5 - setup.centre_x;
  const double sx = setup.origin_x + (dx * setup.c - dy * setup.s) * setup.inverse_scale;
  const double sy = setup.origin_y + (dx * setup.s + dy * setup.c) * setup.inverse_scale;
  if (sx < -1.0 || sy < -1.0 || sx > setup.width - 1 || sy > setup.height - 1) return 0;
  const int32_t fx16 = static_cast<int32_t>(std::floor(sx * 65536.0));
  const int32_t fy16 = static_cast<int32_t>(std::floor(sy * 65536.0));
  const int32_t px = fx16 >> 16, py = fy16 >> 16;
  const auto at = [&](int32_t ax, int32_t ay) -> CPixel {
    return (ax >= 0 && ay >= 0 && ax < setup.width && ay < setup.height) ? setup.shaded[ay * setup.stride + ax] : 0;
  };
  const CPixel tl = at(px, py), tr = at(px + 1, py), bl = at(px, py + 1), br = at(px + 1, py + 1);
  if (((tl | tr | bl | br) & 0xFF000000u) == 0) return 0;
  return BilinearARGB(tl, tr, bl, br, static_cast<uint32_t>((fx16 >> 8) & 255),
                      static_cast<uint32_t>((fy16 >> 8) & 255));
}

// One 8-bit channel moved from a toward b by w / 256, rounded to nearest
// either way (the bilinear mix's step), in words: a -+ ((|b - a| w + 127) >> 8).
TINTORA_AVX2_INLINE __m256i Toward16(__m256i a, __m256i b, __m256i w) {
  const __m256i diff = _mm256_sub_epi16(b, a);
  const __m256i delta = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_abs_epi16(diff), w), _mm256_set1_epi16(127)), 8);
  return _mm256_add_epi16(a, _mm256_sign_epi16(delta, diff));
}

// Each of four 32-bit lanes spread into the four words of its pixel.
TINTORA_AVX2_INLINE __m256i Spread(I lanes) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9,
                                          8, 9, 8, 9, 8, 9);
  return _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(lanes), spread);
}

}  // namespace

TINTORA_AVX2 void ShinyResampleRowAvx2(const ShinyResampleSetup& setup, double dy, int32_t left,
                                                           int32_t right, CPixel* dest) {
  const D centre = Set(setup.centre_x);
  const D c = Set(setup.c), s = Set(setup.s), inv = Set(setup.inverse_scale);
  const D ox = Set(setup.origin_x), oy = Set(setup.origin_y);
  const D dys = _mm256_mul_pd(Set(dy), s), dyc = _mm256_mul_pd(Set(dy), c);
  const D low = Set(-1.0), high_x = Set(setup.width - 1), high_y = Set(setup.height - 1);
  const I lanes = _mm_setr_epi32(0, 1, 2, 3);
  const I width = _mm_set1_epi32(setup.width), height = _mm_set1_epi32(setup.height);
  const I stride = _mm_set1_epi32(setup.stride);
  const I zero = _mm_setzero_si128(), one = _mm_set1_epi32(1), byte = _mm_set1_epi32(255);
  const auto* base = reinterpret_cast<const int*>(setup.shaded);
  // A block of quads in three passes (their positions, their corners, the
  // mix): a quad's chain of dependent steps is long, and passes of short
  // independent steps let the processor run several quads at once.
  constexpr int32_t kBlock = 8;
  alignas(16) int32_t fx16s[kBlock][4], fy16s[kBlock][4], ins[kBlock][4];
  alignas(16) uint32_t corner[kBlock][4][4];
  int32_t inside_lanes[kBlock];
  int32_t x = left;
  while (x + 4 <= right) {
    const int32_t quads = std::min(kBlock, (right - x) / 4);
    for (int32_t q = 0; q < quads; ++q) {
      const int32_t qx = x + 4 * q;
      const D dx = _mm256_sub_pd(_mm256_add_pd(FromInt(_mm_add_epi32(_mm_set1_epi32(qx), lanes)), Set(0.5)), centre);
      const D sx = _mm256_add_pd(ox, _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(dx, c), dys), inv));
      const D sy = _mm256_add_pd(oy, _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(dx, s), dyc), inv));
      const D inside = _mm256_and_pd(
          _mm256_and_pd(_mm256_cmp_pd(sx, low, _CMP_GE_OQ), _mm256_cmp_pd(sy, low, _CMP_GE_OQ)),
          _mm256_and_pd(_mm256_cmp_pd(sx, high_x, _CMP_LE_OQ), _mm256_cmp_pd(sy, high_y, _CMP_LE_OQ)));
      inside_lanes[q] = _mm256_movemask_pd(inside);
      const I in = _mm256_castsi256_si128(
          _mm256_permutevar8x32_epi32(_mm256_castpd_si256(inside), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
      // Lanes outside take 0, as their fraction and corners are not used.
      _mm_store_si128(reinterpret_cast<I*>(ins[q]), in);
      _mm_store_si128(reinterpret_cast<I*>(fx16s[q]),
                      _mm_and_si128(in, _mm256_cvttpd_epi32(Floor(_mm256_mul_pd(sx, Set(65536.0))))));
      _mm_store_si128(reinterpret_cast<I*>(fy16s[q]),
                      _mm_and_si128(in, _mm256_cvttpd_epi32(Floor(_mm256_mul_pd(sy, Set(65536.0))))));
    }
    for (int32_t q = 0; q < quads; ++q) {
      if (inside_lanes[q] == 0) continue;
      const I in = _mm_load_si128(reinterpret_cast<const I*>(ins[q]));
      const I fx16 = _mm_load_si128(reinterpret_cast<const I*>(fx16s[q]));
      const I fy16 = _mm_load_si128(reinterpret_cast<const I*>(fy16s[q]));
      const I ix = _mm_srai_epi32(fx16, 16), iy = _mm_srai_epi32(fy16, 16);
      const I ix1 = _mm_add_epi32(ix, one), iy1 = _mm_add_epi32(iy, one);
      // A corner outside the shaded picture counts as clear.
      const auto within = [](I v, I limit) __attribute__((always_inline)) {
        return _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), v), _mm_cmpgt_epi32(limit, v));
      };
      const I x0_in = within(ix, width), x1_in = within(ix1, width);
      const I y0_in = _mm_and_si128(in, within(iy, height)), y1_in = _mm_and_si128(in, within(iy1, height));
      const I r0 = _mm_mullo_epi32(iy, stride), r1 = _mm_mullo_epi32(iy1, stride);
      I tl, tr, bl, br;
      const I corners_in = _mm_and_si128(_mm_and_si128(x0_in, x1_in), _mm_and_si128(y0_in, y1_in));
      if (_mm_movemask_ps(_mm_castsi128_ps(corners_in)) == 0xF) {
        // Four pixels with every corner inside, as nearly all are: each row's
        // two corners lie side by side (TwoPairs).
        alignas(16) int32_t upper[4], lower[4];
        _mm_store_si128(reinterpret_cast<I*>(upper), _mm_add_epi32(r0, ix));
        _mm_store_si128(reinterpret_cast<I*>(lower), _mm_add_epi32(r1, ix));
        const __m128 top01 = _mm_castsi128_ps(TwoPairs(setup.shaded, upper[0], upper[1]));
        const __m128 top23 = _mm_castsi128_ps(TwoPairs(setup.shaded, upper[2], upper[3]));
        const __m128 bottom01 = _mm_castsi128_ps(TwoPairs(setup.shaded, lower[0], lower[1]));
        const __m128 bottom23 = _mm_castsi128_ps(TwoPairs(setup.shaded, lower[2], lower[3]));
        tl = _mm_castps_si128(_mm_shuffle_ps(top01, top23, _MM_SHUFFLE(2, 0, 2, 0)));
        tr = _mm_castps_si128(_mm_shuffle_ps(top01, top23, _MM_SHUFFLE(3, 1, 3, 1)));
        bl = _mm_castps_si128(_mm_shuffle_ps(bottom01, bottom23, _MM_SHUFFLE(2, 0, 2, 0)));
        br = _mm_castps_si128(_mm_shuffle_ps(bottom01, bottom23, _MM_SHUFFLE(3, 1, 3, 1)));
      } else {
        tl = _mm_mask_i32gather_epi32(zero, base, _mm_add_epi32(r0, ix), _mm_and_si128(y0_in, x0_in), 4);
        tr = _mm_mask_i32gather_epi32(zero, base, _mm_add_epi32(r0, ix1), _mm_and_si128(y0_in, x1_in), 4);
        bl = _mm_mask_i32gather_epi32(zero, base, _mm_add_epi32(r1, ix), _mm_and_si128(y1_in, x0_in), 4);
        br = _mm_mask_i32gather_epi32(zero, base, _mm_add_epi32(r1, ix1), _mm_and_si128(y1_in, x1_in), 4);
      }
      _mm_store_si128(reinterpret_cast<I*>(corner[q][0]), tl);
      _mm_store_si128(reinterpret_cast<I*>(corner[q][1]), tr);
      _mm_store_si128(reinterpret_cast<I*>(corner[q][2]), bl);
      _mm_store_si128(reinterpret_cast<I*>(corner[q][3]), br);
    }
    for (int32_t q = 0; q < quads; ++q) {
      const int32_t qx = x + 4 * q;
      if (inside_lanes[q] == 0) {
        _mm_storeu_si128(reinterpret_cast<I*>(dest + qx), _mm_setzero_si128());
        continue;
      }
      const I in = _mm_load_si128(reinterpret_cast<const I*>(ins[q]));
      const I tl = _mm_load_si128(reinterpret_cast<const I*>(corner[q][0]));
      const I tr = _mm_load_si128(reinterpret_cast<const I*>(corner[q][1]));
      const I bl = _mm_load_si128(reinterpret_cast<const I*>(corner[q][2]));
      const I br = _mm_load_si128(reinterpret_cast<const I*>(corner[q][3]));
      const I a0 = _mm_srli_epi32(tl, 24), a1 = _mm_srli_epi32(tr, 24), a2 = _mm_srli_epi32(bl, 24);
      const I a3 = _mm_srli_epi32(br, 24);
      const I drawn = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(a2, a3)), zero), in);
      const int drawn_lanes = _mm_movemask_ps(_mm_castsi128_ps(drawn));
      if (drawn_lanes == 0) {
        _mm_storeu_si128(reinterpret_cast<I*>(dest + qx), _mm_setzero_si128());
        continue;
      }
      const I equal =
          _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(a0, a1), _mm_cmpeq_epi32(a0, a2)), _mm_cmpeq_epi32(a0, a3));
      const I fx16 = _mm_load_si128(reinterpret_cast<const I*>(fx16s[q]));
      const I fy16 = _mm_load_si128(reinterpret_cast<const I*>(fy16s[q]));
      const I wx = _mm_and_si128(_mm_srai_epi32(fx16, 8), byte), wy = _mm_and_si128(_mm_srai_epi32(fy16, 8), byte);
      // Equal alphas mix in integers, four pixels at once.
      const __m256i fx = Spread(wx), fy = Spread(wy);
      const __m256i top = Toward16(_mm256_cvtepu8_epi16(tl), _mm256_cvtepu8_epi16(tr), fx);
      const __m256i bottom = Toward16(_mm256_cvtepu8_epi16(bl), _mm256_cvtepu8_epi16(br), fx);
      const __m256i mixed16 = Toward16(top, bottom, fy);
      const I mixed = _mm_packus_epi16(_mm256_castsi256_si128(mixed16), _mm256_extracti128_si256(mixed16, 1));
      _mm_storeu_si128(reinterpret_cast<I*>(dest + qx), _mm_and_si128(mixed, _mm_and_si128(drawn, equal)));
      // Unequal alphas take the pixel form's weighted mix.
      const int weighted = drawn_lanes & ~_mm_movemask_ps(_mm_castsi128_ps(equal));
      if (weighted != 0) {
        alignas(16) uint32_t fractions[2][4];
        _mm_store_si128(reinterpret_cast<I*>(fractions[0]), wx);
        _mm_store_si128(reinterpret_cast<I*>(fractions[1]), wy);
        for (int lane = 0; lane < 4; ++lane) {
          if ((weighted >> lane & 1) == 0) continue;
          dest[qx + lane] = BilinearARGB(corner[q][0][lane], corner[q][1][lane], corner[q][2][lane],
                                         corner[q][3][lane], fractions[0][lane], fractions[1][lane]);
        }
      }
    }
    x += 4 * quads;
  }
  // The last few as the pixel form does them.
  for (; x < right; ++x) dest[x] = ResamplePixel(setup, dy, x);
}

namespace {

// Toward16 in 32 words: eight pixels.
TINTORA_AVX512_INLINE __m512i Toward32(__m512i a, __m512i b, __m512i w) {
  const __m512i diff = _mm512_sub_epi16(b, a);
  const __m512i delta = _mm512_srli_epi16(
      _mm512_add_epi16(_mm512_mullo_epi16(_mm512_abs_epi16(diff), w), _mm512_set1_epi16(127)), 8);
  return _mm512_mask_sub_epi16(_mm512_add_epi16(a, delta), _mm512_movepi16_mask(diff), a, delta);
}

// Each of eight 32-bit lanes spread into the four words of its pixel.
TINTORA_AVX512_INLINE __m512i Spread8(__m256i lanes) {
  const __m512i pick = _mm512_set_epi16(14, 14, 14, 14, 12, 12, 12, 12, 10, 10, 10, 10, 8, 8, 8, 8, 6, 6, 6, 6, 4, 4,
                                        4, 4, 2, 2, 2, 2, 0, 0, 0, 0);
  return _mm512_permutexvar_epi16(pick, _mm512_castsi256_si512(lanes));
}

// AVX-512 brings fused multiply-adds, which a compiler contracting products
// and sums would fuse these into (this file is built without contraction,
// and these forms keep it so wherever it is built); the rounding-mode forms
// keep every product and sum rounded on its own, as the pixel form rounds
// them.
TINTORA_AVX512_INLINE __m512d Mul8(__m512d a, __m512d b) { return _mm512_mask_mul_round_pd(a, 0xFF, a, b, _MM_FROUND_CUR_DIRECTION); }
TINTORA_AVX512_INLINE __m512d Add8(__m512d a, __m512d b) { return _mm512_mask_add_round_pd(a, 0xFF, a, b, _MM_FROUND_CUR_DIRECTION); }
TINTORA_AVX512_INLINE __m512d Sub8(__m512d a, __m512d b) { return _mm512_mask_sub_round_pd(a, 0xFF, a, b, _MM_FROUND_CUR_DIRECTION); }

TINTORA_AVX512_INLINE __m512d Floor8(__m512d v) {
  return _mm512_roundscale_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

}  // namespace

// Eight pixels at a time. Where all four neighbours of a pixel lie inside the
// shaded picture, each pair side by side is one 64-bit load, so that two
// gathers fetch the corners of all eight; pixels by the picture's edges (a
// thin ring) and pixels over corners of unequal alpha go as the pixel form.
TINTORA_AVX512 void ShinyResampleRowAvx512(const ShinyResampleSetup& setup, double dy, int32_t left, int32_t right,
                                           CPixel* dest) {
  const __m512d centre = _mm512_set1_pd(setup.centre_x);
  const __m512d c = _mm512_set1_pd(setup.c), s = _mm512_set1_pd(setup.s), inv = _mm512_set1_pd(setup.inverse_scale);
  const __m512d ox = _mm512_set1_pd(setup.origin_x), oy = _mm512_set1_pd(setup.origin_y);
  const __m512d dys = Mul8(_mm512_set1_pd(dy), s), dyc = Mul8(_mm512_set1_pd(dy), c);
  const __m512d low = _mm512_set1_pd(-1.0), high_x = _mm512_set1_pd(setup.width - 1);
  const __m512d high_y = _mm512_set1_pd(setup.height - 1);
  const __m512d half = _mm512_set1_pd(0.5), fixed = _mm512_set1_pd(65536.0);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi32(255);
  const __m256i last_x = _mm256_set1_epi32(setup.width - 1), last_y = _mm256_set1_epi32(setup.height - 1);
  const __m256i stride = _mm256_set1_epi32(setup.stride);
  const auto* base = reinterpret_cast<const long long*>(setup.shaded);
  // A block of octets in three passes, as in the AVX2 form.
  constexpr int32_t kBlock = 4;
  alignas(32) int32_t fx16s[kBlock][8], fy16s[kBlock][8];
  alignas(64) uint64_t rows[kBlock][2][8];
  __mmask8 ins[kBlock], interiors[kBlock];
  int32_t x = left;
  while (x + 8 <= right) {
    const int32_t octets = std::min(kBlock, (right - x) / 8);
    for (int32_t q = 0; q < octets; ++q) {
      const int32_t qx = x + 8 * q;
      const __m512d dx = Sub8(Add8(_mm512_cvtepi32_pd(_mm256_add_epi32(_mm256_set1_epi32(qx), lanes)), half), centre);
      const __m512d sx = Add8(ox, Mul8(Sub8(Mul8(dx, c), dys), inv));
      const __m512d sy = Add8(oy, Mul8(Add8(Mul8(dx, s), dyc), inv));
      const __mmask8 in = _mm512_cmp_pd_mask(sx, low, _CMP_GE_OQ) & _mm512_cmp_pd_mask(sy, low, _CMP_GE_OQ) &
                          _mm512_cmp_pd_mask(sx, high_x, _CMP_LE_OQ) & _mm512_cmp_pd_mask(sy, high_y, _CMP_LE_OQ);
      ins[q] = in;
      // Lanes outside take 0, as their fraction and corners are not used.
      _mm256_store_si256(reinterpret_cast<__m256i*>(fx16s[q]),
                         _mm256_maskz_mov_epi32(in, _mm512_cvttpd_epi32(Floor8(Mul8(sx, fixed)))));
      _mm256_store_si256(reinterpret_cast<__m256i*>(fy16s[q]),
                         _mm256_maskz_mov_epi32(in, _mm512_cvttpd_epi32(Floor8(Mul8(sy, fixed)))));
    }
    for (int32_t q = 0; q < octets; ++q) {
      const __mmask8 in = ins[q];
      if (in == 0) continue;
      const __m256i fx16 = _mm256_load_si256(reinterpret_cast<const __m256i*>(fx16s[q]));
      const __m256i fy16 = _mm256_load_si256(reinterpret_cast<const __m256i*>(fy16s[q]));
      const __m256i ix = _mm256_srai_epi32(fx16, 16), iy = _mm256_srai_epi32(fy16, 16);
      const __mmask8 interior = in & _mm256_cmpge_epi32_mask(ix, zero) & _mm256_cmplt_epi32_mask(ix, last_x) &
                                _mm256_cmpge_epi32_mask(iy, zero) & _mm256_cmplt_epi32_mask(iy, last_y);
      interiors[q] = interior;
      const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), ix);
      __m512i top, bottom;
      if (interior == 0xFF) {
        // Eight pixels inside, as nearly all are: each row's pair of corners
        // with one 8-byte load (TwoPairs).
        alignas(32) int32_t upper[8], lower[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(upper), at);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lower), _mm256_add_epi32(at, stride));
        const int32_t* offsets[2] = {upper, lower};
        __m512i pairs[2];
        for (int32_t r = 0; r < 2; ++r) {
          const int32_t* o = offsets[r];
          pairs[r] = _mm512_inserti64x4(_mm512_castsi256_si512(FourPairs(setup.shaded, o)),
                                        FourPairs(setup.shaded, o + 4), 1);
        }
        top = pairs[0];
        bottom = pairs[1];
      } else {
        top = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), interior, at, base, 4);
        bottom = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), interior, _mm256_add_epi32(at, stride), base, 4);
      }
      _mm512_store_si512(rows[q][0], top);
      _mm512_store_si512(rows[q][1], bottom);
    }
    for (int32_t q = 0; q < octets; ++q) {
      const int32_t qx = x + 8 * q;
      const __mmask8 in = ins[q];
      if (in == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + qx), zero);
        continue;
      }
      const __mmask8 interior = interiors[q];
      const __m512i top = _mm512_load_si512(rows[q][0]);
      const __m512i bottom = _mm512_load_si512(rows[q][1]);
      const __m256i tl = _mm512_cvtepi64_epi32(top), tr = _mm512_cvtepi64_epi32(_mm512_srli_epi64(top, 32));
      const __m256i bl = _mm512_cvtepi64_epi32(bottom), br = _mm512_cvtepi64_epi32(_mm512_srli_epi64(bottom, 32));
      const __m256i a0 = _mm256_srli_epi32(tl, 24), a1 = _mm256_srli_epi32(tr, 24);
      const __m256i a2 = _mm256_srli_epi32(bl, 24), a3 = _mm256_srli_epi32(br, 24);
      const __mmask8 drawn =
          interior & _mm256_cmpneq_epi32_mask(_mm256_or_si256(_mm256_or_si256(a0, a1), _mm256_or_si256(a2, a3)), zero);
      const __mmask8 equal =
          _mm256_cmpeq_epi32_mask(a0, a1) & _mm256_cmpeq_epi32_mask(a0, a2) & _mm256_cmpeq_epi32_mask(a0, a3);
      const __m256i fx16 = _mm256_load_si256(reinterpret_cast<const __m256i*>(fx16s[q]));
      const __m256i fy16 = _mm256_load_si256(reinterpret_cast<const __m256i*>(fy16s[q]));
      const __m256i wx = _mm256_and_si256(_mm256_srai_epi32(fx16, 8), byte);
      const __m256i wy = _mm256_and_si256(_mm256_srai_epi32(fy16, 8), byte);
      const __m512i fx = Spread8(wx), fy = Spread8(wy);
      const __m512i upper = Toward32(_mm512_cvtepu8_epi16(tl), _mm512_cvtepu8_epi16(tr), fx);
      const __m512i lower = Toward32(_mm512_cvtepu8_epi16(bl), _mm512_cvtepu8_epi16(br), fx);
      const __m256i mixed = _mm512_cvtepi16_epi8(Toward32(upper, lower, fy));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + qx), _mm256_maskz_mov_epi32(drawn & equal, mixed));
      // Unequal alphas take the pixel form's weighted mix; the edge ring the
      // pixel form whole.
      const unsigned weighted = drawn & ~equal;
      const unsigned ring = in & ~interior;
      if ((weighted | ring) != 0) {
        alignas(32) uint32_t corners[4][8], fractions[2][8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[0]), tl);
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[1]), tr);
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[2]), bl);
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[3]), br);
        _mm256_store_si256(reinterpret_cast<__m256i*>(fractions[0]), wx);
        _mm256_store_si256(reinterpret_cast<__m256i*>(fractions[1]), wy);
        for (int lane = 0; lane < 8; ++lane) {
          if ((weighted >> lane & 1) != 0) {
            dest[qx + lane] = BilinearARGB(corners[0][lane], corners[1][lane], corners[2][lane], corners[3][lane],
                                           fractions[0][lane], fractions[1][lane]);
          } else if ((ring >> lane & 1) != 0) {
            dest[qx + lane] = ResamplePixel(setup, dy, qx + lane);
          }
        }
      }
    }
    x += 8 * octets;
  }
  for (; x < right; ++x) dest[x] = ResamplePixel(setup, dy, x);
}

// ---- The shading eight pixels at a time, on AVX-512 ----
//
// Step for step the AVX2 form above, in lanes of eight.

namespace {

using Z = __m512d;
using V = __m256i;  // eight 32-bit lanes

TINTORA_AVX512_INLINE Z Set8(double v) { return _mm512_set1_pd(v); }
TINTORA_AVX512_INLINE Z Div8(Z a, Z b) { return _mm512_mask_div_round_pd(a, 0xFF, a, b, _MM_FROUND_CUR_DIRECTION); }
TINTORA_AVX512_INLINE Z Sqrt8(Z a) { return _mm512_mask_sqrt_round_pd(a, 0xFF, a, _MM_FROUND_CUR_DIRECTION); }
TINTORA_AVX512_INLINE Z Trunc8(Z v) { return _mm512_roundscale_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
TINTORA_AVX512_INLINE Z Nearest8(Z v) { return _mm512_roundscale_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
TINTORA_AVX512_INLINE Z Shr8(Z v, double scale) { return Floor8(Mul8(v, Set8(scale))); }
TINTORA_AVX512_INLINE __mmask8 Gt8(Z a, Z b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
TINTORA_AVX512_INLINE Z FromInt8(V v) { return _mm512_cvtepi32_pd(v); }
TINTORA_AVX512_INLINE V ToInt8(Z v) { return _mm512_cvtpd_epi32(v); }
TINTORA_AVX512_INLINE __m512i LowBits8(Z v) { return _mm512_castpd_si512(Add8(v, Set8(6755399441055744.0))); }
TINTORA_AVX512_INLINE V Low32x8(Z v) { return _mm512_cvtepi64_epi32(LowBits8(v)); }
TINTORA_AVX512_INLINE V ChannelOf8(V p, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(255));
}

TINTORA_AVX512_INLINE __m512i Mix32(__m512i a, __m512i b, __m512i f) {
  const __m512i weighted =
      _mm512_add_epi16(_mm512_mullo_epi16(a, _mm512_sub_epi16(_mm512_set1_epi16(256), f)), _mm512_mullo_epi16(b, f));
  return _mm512_srli_epi16(_mm512_add_epi16(weighted, _mm512_set1_epi16(127)), 8);
}

TINTORA_AVX512_INLINE __m512i Environment8(const ShinyVectorSetup& s, V u, V v) {
  const V w1 = _mm256_set1_epi32(s.environment_width - 1), h1 = _mm256_set1_epi32(s.environment_height - 1);
  const V zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const V ux = _mm256_srai_epi32(u, 8), vy = _mm256_srai_epi32(v, 8);
  const V x0 = _mm256_min_epi32(_mm256_max_epi32(ux, zero), w1);
  const V x1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(ux, one), zero), w1);
  const V y0 = _mm256_min_epi32(_mm256_max_epi32(vy, zero), h1);
  const V y1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(vy, one), zero), h1);
  const V stride = _mm256_set1_epi32(s.environment_stride);
  const V r0 = _mm256_mullo_epi32(y0, stride), r1 = _mm256_mullo_epi32(y1, stride);
  V tl, tr, bl, br;
  if (s.environment_width >= 2) {
    // As in the AVX2 form: each row's two pixels as one 64-bit element, here
    // gathered (loaded one by one they were no faster).
    const V start = _mm256_min_epi32(_mm256_max_epi32(ux, zero), _mm256_sub_epi32(w1, one));
    const auto* pairs = reinterpret_cast<const long long*>(s.environment);
    const __m512i top = _mm512_i32gather_epi64(_mm256_add_epi32(r0, start), pairs, 4);
    const __m512i bottom = _mm512_i32gather_epi64(_mm256_add_epi32(r1, start), pairs, 4);
    const V top_low = _mm512_cvtepi64_epi32(top), top_high = _mm512_cvtepi64_epi32(_mm512_srli_epi64(top, 32));
    const V bottom_low = _mm512_cvtepi64_epi32(bottom);
    const V bottom_high = _mm512_cvtepi64_epi32(_mm512_srli_epi64(bottom, 32));
    const __mmask8 left_low = _mm256_cmpeq_epi32_mask(x0, start);
    const __mmask8 right_high = _mm256_cmpeq_epi32_mask(x1, _mm256_add_epi32(start, one));
    tl = _mm256_mask_blend_epi32(left_low, top_high, top_low);
    tr = _mm256_mask_blend_epi32(right_high, top_low, top_high);
    bl = _mm256_mask_blend_epi32(left_low, bottom_high, bottom_low);
    br = _mm256_mask_blend_epi32(right_high, bottom_low, bottom_high);
  } else {
    const auto* base = reinterpret_cast<const int*>(s.environment);
    tl = _mm256_i32gather_epi32(base, _mm256_add_epi32(r0, x0), 4);
    tr = _mm256_i32gather_epi32(base, _mm256_add_epi32(r0, x1), 4);
    bl = _mm256_i32gather_epi32(base, _mm256_add_epi32(r1, x0), 4);
    br = _mm256_i32gather_epi32(base, _mm256_add_epi32(r1, x1), 4);
  }
  const V byte = _mm256_set1_epi32(255);
  const __m512i fx = Spread8(_mm256_and_si256(u, byte)), fy = Spread8(_mm256_and_si256(v, byte));
  const __m512i top = Mix32(_mm512_cvtepu8_epi16(tl), _mm512_cvtepu8_epi16(tr), fx);
  const __m512i bottom = Mix32(_mm512_cvtepu8_epi16(bl), _mm512_cvtepu8_epi16(br), fx);
  return Mix32(top, bottom, fy);
}

// The shading's operations in eight lanes: doubles in a 512-bit vector, their
// 32-bit integers in a 256-bit one, masks in a mask register; every product
// and sum rounded on its own (Mul8, Add8).
struct ShadeAvx512 {
  using D = Z;
  using I = V;
  using M = __mmask8;
  static constexpr int32_t kLanes = 8;
  static constexpr int32_t kRun = 8;  // octets

  TINTORA_AVX512_INLINE static D Set(double v) { return Set8(v); }
  TINTORA_AVX512_INLINE static D Zero() { return _mm512_setzero_pd(); }
  TINTORA_AVX512_INLINE static D Add(D a, D b) { return Add8(a, b); }
  TINTORA_AVX512_INLINE static D Sub(D a, D b) { return Sub8(a, b); }
  TINTORA_AVX512_INLINE static D Mul(D a, D b) { return Mul8(a, b); }
  TINTORA_AVX512_INLINE static D Div(D a, D b) { return Div8(a, b); }
  TINTORA_AVX512_INLINE static D Sqrt(D a) { return Sqrt8(a); }
  TINTORA_AVX512_INLINE static D Min(D a, D b) { return _mm512_min_pd(a, b); }
  TINTORA_AVX512_INLINE static D Max(D a, D b) { return _mm512_max_pd(a, b); }
  TINTORA_AVX512_INLINE static D Floor(D v) { return Floor8(v); }
  TINTORA_AVX512_INLINE static D Trunc(D v) { return Trunc8(v); }
  TINTORA_AVX512_INLINE static D Nearest(D v) { return Nearest8(v); }
  TINTORA_AVX512_INLINE static D MulAdd(D a, D b, D c) { return Add8(c, Mul8(a, b)); }
  TINTORA_AVX512_INLINE static D AddProducts(D a, D b, D c, D d) { return Add8(Mul8(a, b), Mul8(c, d)); }
  TINTORA_AVX512_INLINE static D SubProducts(D a, D b, D c, D d) { return Sub8(Mul8(a, b), Mul8(c, d)); }
  TINTORA_AVX512_INLINE static D AddLitTerm(D sum, D factor, D shade, M lit) {
    return Add8(sum, _mm512_maskz_mov_pd(lit, Mul8(factor, shade)));
  }

  TINTORA_AVX512_INLINE static M Greater(D a, D b) { return Gt8(a, b); }
  TINTORA_AVX512_INLINE static M AtLeast(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
  TINTORA_AVX512_INLINE static M NotEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_OQ); }
  TINTORA_AVX512_INLINE static M None() { return 0; }
  TINTORA_AVX512_INLINE static M Either(M a, M b) { return a | b; }
  TINTORA_AVX512_INLINE static M Both(M a, M b) { return a & b; }
  TINTORA_AVX512_INLINE static M Without(M a, M b) { return static_cast<__mmask8>(~a & b); }
  TINTORA_AVX512_INLINE static bool Any(M m) { return m != 0; }
  TINTORA_AVX512_INLINE static D Keep(M m, D v) { return _mm512_maskz_mov_pd(m, v); }
  TINTORA_AVX512_INLINE static D Select(M m, D yes, D no) { return _mm512_mask_mov_pd(no, m, yes); }
  TINTORA_AVX512_INLINE static M Bit28Clear(D v) {
    return _mm512_testn_epi64_mask(LowBits8(v), _mm512_set1_epi64(1 << 28));
  }

  TINTORA_AVX512_INLINE static D FromInt(I v) { return FromInt8(v); }
  TINTORA_AVX512_INLINE static I ToInt(D v) { return ToInt8(v); }
  TINTORA_AVX512_INLINE static I SetInt(int32_t v) { return _mm256_set1_epi32(v); }
  TINTORA_AVX512_INLINE static I ZeroInt() { return _mm256_setzero_si256(); }
  TINTORA_AVX512_INLINE static I LaneIndices() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
  TINTORA_AVX512_INLINE static I AddInt(I a, I b) { return _mm256_add_epi32(a, b); }
  TINTORA_AVX512_INLINE static I SubInt(I a, I b) { return _mm256_sub_epi32(a, b); }
  TINTORA_AVX512_INLINE static I MulInt(I a, I b) { return _mm256_mullo_epi32(a, b); }
  TINTORA_AVX512_INLINE static I ChannelOf(I p, int shift) { return ChannelOf8(p, shift); }
  TINTORA_AVX512_INLINE static M BothZero(I a, I b) {
    return _mm256_cmpeq_epi32_mask(_mm256_or_si256(a, b), _mm256_setzero_si256());
  }

  TINTORA_AVX512_INLINE static I Load(const CPixel* p) { return _mm256_loadu_si256(reinterpret_cast<const I*>(p)); }
  TINTORA_AVX512_INLINE static void Store(CPixel* p, I v) { _mm256_storeu_si256(reinterpret_cast<I*>(p), v); }
  TINTORA_AVX512_INLINE static I Heights(const CPixel* p) {
    return _mm256_and_si256(Load(p), _mm256_set1_epi32(0xFFFF));
  }
  TINTORA_AVX512_INLINE static bool AllClear(I p) {
    return _mm256_cmpneq_epi32_mask(_mm256_srli_epi32(p, 24), _mm256_setzero_si256()) == 0;
  }
  TINTORA_AVX512_INLINE static I DrawnOnly(I source, I shaded) {
    const __mmask8 drawn = _mm256_cmpneq_epi32_mask(_mm256_srli_epi32(source, 24), _mm256_setzero_si256());
    return _mm256_maskz_mov_epi32(drawn, shaded);
  }

  TINTORA_AVX512_INLINE static __m512i EnvironmentProducts(const ShinyVectorSetup& s, I u, I v, I source) {
    return _mm512_mullo_epi16(Environment8(s, u, v), _mm512_cvtepu8_epi16(source));
  }
  // Word w of each pixel into the low word of its lane.
  TINTORA_AVX512_INLINE static I ProductWord(__m512i products, int word) {
    const short w = static_cast<short>(word);
    const __m512i pick = _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28 + w, 0, 24 + w, 0,
                                          20 + w, 0, 16 + w, 0, 12 + w, 0, 8 + w, 0, 4 + w, 0, w);
    return _mm512_castsi512_si256(_mm512_maskz_permutexvar_epi16(0x5555u, pick, products));
  }

  TINTORA_AVX512_INLINE static I Pixels(I source, D r, D g, D b, M white) {

    const V byte = _mm256_set1_epi32(255);
    const V red = _mm256_and_si256(_mm256_srli_epi32(Low32x8(r), 16), byte);
    const V green = _mm256_and_si256(_mm256_srli_epi32(Low32x8(g), 16), byte);
    const V blue = _mm256_and_si256(_mm256_srli_epi32(Low32x8(b), 16), byte);
    const V alpha = _mm256_and_si256(source, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
    const V colour = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(green, 8)), blue);
    return _mm256_or_si256(alpha, _mm256_mask_mov_epi32(colour, white, _mm256_set1_epi32(0xFFFFFF)));
  }
};

namespace shade_avx512 {
using O = ShadeAvx512;
#define TINTORA_KERNEL TINTORA_AVX512_INLINE
#include "framework/ui/shiny_shading_kernel.h"
#undef TINTORA_KERNEL
}  // namespace shade_avx512

}  // namespace

TINTORA_AVX512 int32_t ShinyShadeRowAvx512(const ShinyVectorSetup& setup, const CPixel* source, const CPixel* up,
                                           const CPixel* here, const CPixel* down, int32_t y, int32_t width,
                                           int32_t height, int32_t first, int32_t end, CPixel* out) {
  return shade_avx512::ShadeRow(setup, source, up, here, down, y, width, height, first, end, out);
}
