#include "framework/imaging/over_rows_simd.h"

#include <algorithm>

#include "framework/imaging/simd_intrinsics.h"

#include "framework/imaging/composite_kernels.h"

// The over rule in vector form. A top pixel T over a bottom pixel B takes one
// of two rules (composite_kernels.h): the opaque rule when T is transparent or
// B opaque, else the translucent one, whose colour channels are
//
//   ((b x LK + t x LG) mod 2^32) >> 24,   LK = l x k, LG = l x g, l = 0x01010101 / h
//
// with h, k and g from the two alphas. For every translucent pair, including
// an opaque top, a transparent bottom and equal colours, this formula alone
// gives the rule's result (the tests check it for every pair), so the vector
// form computes it without selecting among cases. The AVX-512 form takes the
// two 32-bit products of a channel as word dot products: LK splits into
// 2^16 x K1 + K0 with K0 read as a signed word (K1 one more when K0 is 2^15 or
// above), and likewise LG, so that one dot product of (t, b) with (G1, K1) and
// one with (G0, K0) give the channel's sum; the AVX2 form multiplies by l last
// instead (Weights2). Each pixel holds its own 16-bit alpha arithmetic in its
// two words: (p, q) = ((255 - bA)(255 - tA), bA(255 - tA)) in one multiply,
// then (h, k) in one more.


namespace {

// A shuffle pattern, the same for every pixel: byte i of a pixel picks byte
// b_i of that pixel (0 blue .. 3 alpha), or clears it for -1. As a 32-bit word
// for the first pixel of a 128-bit lane; the others add 4 to each index
// (Shuffle), cleared bytes staying cleared.
constexpr uint32_t PatternByte(int pick, int shift) {
  return static_cast<uint32_t>(pick < 0 ? 0x80 : pick) << shift;
}
constexpr uint32_t PixelPattern(int b0, int b1, int b2, int b3) {
  return PatternByte(b0, 0) | PatternByte(b1, 8) | PatternByte(b2, 16) | PatternByte(b3, 24);
}
#define TINTORA_PIXEL_PATTERN(b0, b1, b2, b3) PixelPattern(b0, b1, b2, b3)

// The low word of each of the two pixels that an unpack of the low (or high)
// half of a 128-bit lane spreads into words, in the words of its colour
// channels, 0 in its alpha word.
constexpr uint32_t kColourWeightLow[4] = {0x01000100u, 0x80800100u, 0x05040504u, 0x80800504u};
constexpr uint32_t kColourWeightHigh[4] = {0x09080908u, 0x80800908u, 0x0D0C0D0Cu, 0x80800D0Cu};

// ---- AVX2 ----

struct Avx2 {
  using V = __m256i;
  static constexpr int32_t kWidth = 8;

  TINTORA_AVX2_INLINE static V Load(const CPixel* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  TINTORA_AVX2_INLINE static void Store(CPixel* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  TINTORA_AVX2_INLINE static V Set(uint32_t x) { return _mm256_set1_epi32(static_cast<int32_t>(x)); }
  TINTORA_AVX2_INLINE static V Shuffle(V v, uint32_t pattern) {
    const uint32_t w[4] = {pattern, pattern + 0x04040404u, pattern + 0x08080808u, pattern + 0x0C0C0C0Cu};
    return Shuffle4(v, w);
  }
  TINTORA_AVX2_INLINE static V Shuffle4(V v, const uint32_t (&w)[4]) {
    const V pattern = _mm256_setr_epi32(static_cast<int32_t>(w[0]), static_cast<int32_t>(w[1]),
                                        static_cast<int32_t>(w[2]), static_cast<int32_t>(w[3]),
                                        static_cast<int32_t>(w[0]), static_cast<int32_t>(w[1]),
                                        static_cast<int32_t>(w[2]), static_cast<int32_t>(w[3]));
    return _mm256_shuffle_epi8(v, pattern);
  }
  TINTORA_AVX2_INLINE static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  TINTORA_AVX2_INLINE static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  TINTORA_AVX2_INLINE static V And(V a, V b) { return _mm256_and_si256(a, b); }
  TINTORA_AVX2_INLINE static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  TINTORA_AVX2_INLINE static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  TINTORA_AVX2_INLINE static V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  TINTORA_AVX2_INLINE static V MulHi16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  TINTORA_AVX2_INLINE static V Top16(V a) { return _mm256_srli_epi16(a, 15); }
  TINTORA_AVX2_INLINE static V Shr32(V a, int n) { return _mm256_srli_epi32(a, n); }
  TINTORA_AVX2_INLINE static V Shl32(V a, int n) { return _mm256_slli_epi32(a, n); }
  // Keeps a value opaque to the compiler, so that it stays made once.
  TINTORA_AVX2_INLINE static void Pin(V& v) { asm("" : "+x"(v)); }
  TINTORA_AVX2_INLINE static V Reciprocal(V h, V numerator) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_castsi256_ps(numerator), _mm256_cvtepi32_ps(h)));
  }
  // (g, k) from the top's alpha byte, twice, and hk's high word.
  TINTORA_AVX2_INLINE static V AlphaTwiceAndHigh(V top, V hk, V) {
    return _mm256_blend_epi16(Shuffle(top, TINTORA_PIXEL_PATTERN(3, 3, -1, -1)), hk, 0xAA);
  }
  // Channel c of top and bottom in the low and high words of each pixel.
  template <int c>
  TINTORA_AVX2_INLINE static V Pair(V top, V bottom) {
    return Or(Shuffle(top, TINTORA_PIXEL_PATTERN(c, -1, -1, -1)), Shuffle(bottom, TINTORA_PIXEL_PATTERN(-1, -1, c, -1)));
  }
  // (p0, p1) . (w0, w1) taken as 2^16 x (pair . high) + (pair . low).
  TINTORA_AVX2_INLINE static V DotPair(V pair, V high, V low) {
    return _mm256_add_epi32(_mm256_slli_epi32(_mm256_madd_epi16(pair, high), 16), _mm256_madd_epi16(pair, low));
  }
  // Byte 3 of each sum, and byte 1 of each alpha word: blue, green, red, alpha.
  TINTORA_AVX2_INLINE static V Gather(V b, V g, V r, V a, V) {
    return Or(Or(Shuffle(b, TINTORA_PIXEL_PATTERN(3, -1, -1, -1)), Shuffle(g, TINTORA_PIXEL_PATTERN(-1, 3, -1, -1))),
              Or(Shuffle(r, TINTORA_PIXEL_PATTERN(-1, -1, 3, -1)), Shuffle(a, TINTORA_PIXEL_PATTERN(-1, -1, -1, 1))));
  }

  // The opaque rule, for the lanes that take it (a transparent top or an
  // opaque bottom): each colour channel moved towards the top's by
  // floor((|t - b| x w + 127) / 256), w = a + (a >> 7) being the top's alpha
  // out of 256 (composite_kernels::Opaque), the bottom's alpha kept. The
  // rounding word multiply gives the move negated: (|t - b| x -128w + 2^14) >> 15
  // is floor((128 - |t - b| w) / 256), and floor((128 - x) / 256) is
  // -floor((x + 127) / 256) for every x >= 0 (the tests try every channel
  // pair and alpha). A top of alpha 255, here only over an opaque bottom,
  // weighs 256 and moves all the way to the top itself.
  TINTORA_AVX2_INLINE static V MixHalf(V top16, V bottom16, V minus_128w) {
    const V diff = _mm256_sub_epi16(top16, bottom16);
    return _mm256_sub_epi16(bottom16,
                            _mm256_sign_epi16(_mm256_mulhrs_epi16(_mm256_abs_epi16(diff), minus_128w), diff));
  }
  TINTORA_AVX2_INLINE static V Opaque(V top, V bottom) {
    const V zero = _mm256_setzero_si256();
    // -128w in each lane's low word, then spread over the words of the
    // pixel's colour channels; the alpha word's weight 0 keeps the bottom's.
    const V w = _mm256_add_epi32(_mm256_srli_epi32(top, 24), _mm256_srli_epi32(top, 31));
    const V minus_128w = _mm256_sub_epi32(zero, _mm256_slli_epi32(w, 7));
    const V low = MixHalf(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero),
                          Shuffle4(minus_128w, kColourWeightLow));
    const V high = MixHalf(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero),
                           Shuffle4(minus_128w, kColourWeightHigh));
    return _mm256_packus_epi16(low, high);
  }

  // b in the lanes whose top bit of mask is set, a in the others.
  TINTORA_AVX2_INLINE static V Blend(V a, V b, V mask) {
    return _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _mm256_castsi256_ps(mask)));
  }

  // Normal inside: the source's alpha becomes the top byte of
  // (source >> 8) x (dA + 1), a product below 2^32 whose top byte lies where
  // the alpha goes.
  TINTORA_AVX2_INLINE static V Inside(V source, V destination) {
    const V product =
        _mm256_mullo_epi32(_mm256_srli_epi32(source, 8), _mm256_add_epi32(_mm256_srli_epi32(destination, 24), Set(1)));
    return _mm256_blendv_epi8(source, product, Set(0xFF000000u));
  }
};

// ---- AVX-512 ----

// The gathering permutes: byte 3 of the blue and green sums into bytes 0 and
// 1 of each pixel, byte 3 of the red sum and byte 1 of the alpha word into
// bytes 2 and 3 (the other two bytes of each are dropped).
// Channel c of the top (first table) and bottom (second) into bytes 0 and 2.
struct PairIndexTables {
  alignas(64) uint8_t index[3][64];
  constexpr PairIndexTables() : index{} {
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 16; ++i) {
        index[c][4 * i] = static_cast<uint8_t>(4 * i + c);
        index[c][4 * i + 2] = static_cast<uint8_t>(64 + 4 * i + c);
      }
    }
  }
};
constexpr PairIndexTables kPairTables;
constexpr const uint8_t (&kPairIndex)[3][64] = kPairTables.index;

alignas(64) constexpr uint8_t kLow[64] = {
#define TINTORA_LOW(i) 4 * (i) + 3, 64 + 4 * (i) + 3, 0, 0
    TINTORA_LOW(0),  TINTORA_LOW(1),  TINTORA_LOW(2),  TINTORA_LOW(3),  TINTORA_LOW(4),  TINTORA_LOW(5),
    TINTORA_LOW(6),  TINTORA_LOW(7),  TINTORA_LOW(8),  TINTORA_LOW(9),  TINTORA_LOW(10), TINTORA_LOW(11),
    TINTORA_LOW(12), TINTORA_LOW(13), TINTORA_LOW(14), TINTORA_LOW(15)};
#undef TINTORA_LOW
alignas(64) constexpr uint8_t kHigh[64] = {
#define TINTORA_HIGH(i) 0, 0, 4 * (i) + 3, 64 + 4 * (i) + 1
    TINTORA_HIGH(0),  TINTORA_HIGH(1),  TINTORA_HIGH(2),  TINTORA_HIGH(3),  TINTORA_HIGH(4),  TINTORA_HIGH(5),
    TINTORA_HIGH(6),  TINTORA_HIGH(7),  TINTORA_HIGH(8),  TINTORA_HIGH(9),  TINTORA_HIGH(10), TINTORA_HIGH(11),
    TINTORA_HIGH(12), TINTORA_HIGH(13), TINTORA_HIGH(14), TINTORA_HIGH(15)};
#undef TINTORA_HIGH

struct Avx512 {
  using V = __m512i;
  static constexpr int32_t kWidth = 16;

  TINTORA_AVX512_INLINE static V Load(const CPixel* p) { return _mm512_loadu_si512(p); }
  TINTORA_AVX512_INLINE static void Store(CPixel* p, V v) { _mm512_storeu_si512(p, v); }
  TINTORA_AVX512_INLINE static V Set(uint32_t x) { return _mm512_set1_epi32(static_cast<int32_t>(x)); }
  TINTORA_AVX512_INLINE static V Pattern(uint32_t pattern) {
    return _mm512_setr4_epi32(static_cast<int32_t>(pattern), static_cast<int32_t>(pattern + 0x04040404u),
                              static_cast<int32_t>(pattern + 0x08080808u), static_cast<int32_t>(pattern + 0x0C0C0C0Cu));
  }
  TINTORA_AVX512_INLINE static V Shuffle(V v, uint32_t pattern) { return _mm512_shuffle_epi8(v, Pattern(pattern)); }
  TINTORA_AVX512_INLINE static V Shuffle4(V v, const uint32_t (&w)[4]) {
    const int32_t a = static_cast<int32_t>(w[0]), b = static_cast<int32_t>(w[1]), c = static_cast<int32_t>(w[2]),
                  d = static_cast<int32_t>(w[3]);
    return _mm512_shuffle_epi8(v, _mm512_setr4_epi32(a, b, c, d));
  }
  TINTORA_AVX512_INLINE static V Or(V a, V b) { return _mm512_or_si512(a, b); }
  TINTORA_AVX512_INLINE static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
  TINTORA_AVX512_INLINE static V And(V a, V b) { return _mm512_and_si512(a, b); }
  TINTORA_AVX512_INLINE static V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
  TINTORA_AVX512_INLINE static V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
  TINTORA_AVX512_INLINE static V MulLo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
  TINTORA_AVX512_INLINE static V MulHi16(V a, V b) { return _mm512_mulhi_epu16(a, b); }
  TINTORA_AVX512_INLINE static V Top16(V a) { return _mm512_srli_epi16(a, 15); }
  TINTORA_AVX512_INLINE static V Shr32(V a, int n) { return _mm512_srli_epi32(a, static_cast<unsigned>(n)); }
  TINTORA_AVX512_INLINE static V Shl32(V a, int n) { return _mm512_slli_epi32(a, static_cast<unsigned>(n)); }
  TINTORA_AVX512_INLINE static void Pin(V& v) { asm("" : "+v"(v)); }
  TINTORA_AVX512_INLINE static V Reciprocal(V h, V numerator) {
    return _mm512_cvttps_epi32(_mm512_div_ps(_mm512_castsi512_ps(numerator), _mm512_cvtepi32_ps(h)));
  }
  // The low words of a, the high words of b: (a & low_words) | (b & ~low_words).
  TINTORA_AVX512_INLINE static V LowHigh(V a, V b, V low_words) {
    return _mm512_ternarylogic_epi32(a, b, low_words, 0xE4);
  }
  TINTORA_AVX512_INLINE static V AlphaTwiceAndHigh(V top, V hk, V) {
    return _mm512_mask_shuffle_epi8(hk, 0x3333333333333333ull, top, Pattern(TINTORA_PIXEL_PATTERN(3, 3, -1, -1)));
  }
  template <int c>
  TINTORA_AVX512_INLINE static V Pair(V top, V bottom) {
    return _mm512_maskz_permutex2var_epi8(0x5555555555555555ull, top, _mm512_load_si512(kPairIndex[c]), bottom);
  }
  TINTORA_AVX512_INLINE static V DotPair(V pair, V high, V low) {
    return _mm512_dpwssd_epi32(_mm512_slli_epi32(_mm512_madd_epi16(pair, high), 16), pair, low);
  }
  TINTORA_AVX512_INLINE static V Gather(V b, V g, V r, V a, V low_words) {
    return LowHigh(_mm512_permutex2var_epi8(b, _mm512_load_si512(kLow), g),
                   _mm512_permutex2var_epi8(r, _mm512_load_si512(kHigh), a), low_words);
  }

  using Mask = __mmask16;
  // The lanes of a transparent top.
  TINTORA_AVX512_INLINE static Mask TransparentTops(V top) { return _mm512_cmplt_epu32_mask(top, Set(0x01000000u)); }
  TINTORA_AVX512_INLINE static Mask OpaqueRuleLanes(V top, V bottom) {
    return static_cast<Mask>(TransparentTops(top) | _mm512_cmpge_epu32_mask(bottom, Set(0xFF000000u)));
  }
  TINTORA_AVX512_INLINE static V Select(Mask mask, V if_set, V if_clear) {
    return _mm512_mask_blend_epi32(mask, if_clear, if_set);
  }

  // The opaque rule of the AVX2 form (MixHalf there) on words holding one
  // channel each: the even bytes of each pixel (blue, red) and the odd ones
  // (green, alpha), so that neither an unpack nor a pack is needed. The
  // rounding word multiply gives the move negated; its sign goes back by
  // the sign of the difference.
  TINTORA_AVX512_INLINE static V MixWords(V top16, V bottom16, V minus_128w) {
    const V diff = _mm512_sub_epi16(top16, bottom16);
    const V move = _mm512_mulhrs_epi16(_mm512_abs_epi16(diff), minus_128w);
    return _mm512_mask_add_epi16(_mm512_sub_epi16(bottom16, move), _mm512_movepi16_mask(diff), bottom16, move);
  }
  // A top of alpha 255 weighs 256 and moves all the way to the top; it takes
  // this rule only over an opaque bottom, whose alpha is the top's.
  TINTORA_AVX512_INLINE static V Opaque(V top, V bottom) {
    const V low_bytes = Set(0x00FF00FFu);
    const V low_words = Set(0x0000FFFFu);
    const V w = _mm512_add_epi32(_mm512_srli_epi32(top, 24), _mm512_srli_epi32(top, 31));
    // -128w in the low word of each lane, twice for blue and red; green's
    // word takes it and the alpha word 0, keeping the bottom's alpha.
    const V minus_128w = _mm512_sub_epi32(_mm512_setzero_si512(), _mm512_slli_epi32(w, 7));
    const V twice = _mm512_ternarylogic_epi32(minus_128w, _mm512_slli_epi32(minus_128w, 16), low_words, 0xE4);
    const V even = MixWords(And(top, low_bytes), And(bottom, low_bytes), twice);
    const V odd = MixWords(_mm512_srli_epi16(top, 8), _mm512_srli_epi16(bottom, 8), And(minus_128w, low_words));
    return Or(even, _mm512_slli_epi16(odd, 8));
  }

  TINTORA_AVX512_INLINE static V Inside(V source, V destination) {
    const V product =
        _mm512_mullo_epi32(_mm512_srli_epi32(source, 8), _mm512_add_epi32(_mm512_srli_epi32(destination, 24), Set(1)));
    return _mm512_mask_blend_epi8(0x8888888888888888ull, source, product);
  }
};

// Asks for the pixels 512 on (2 KB) along both rows: left to the processor
// alone, rows read from memory kept the loops waiting for them about a fifth
// of the time. A request never faults, so it may point past the end of a row
// or of the picture; the address is made as a number, not as a pointer past
// the end.
inline void Prefetch(const CPixel* source, const CPixel* destination) {
  constexpr uintptr_t kAhead = 512 * sizeof(CPixel);
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(source) + kAhead), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(destination) + kAhead), _MM_HINT_T0);
}

CPixel ScalarOver(OverTop top, CPixel source, CPixel destination) {
  switch (top) {
    case OverTop::kDestination: return composite_kernels::Over(destination, source);
    case OverTop::kSourceInside:
      return composite_kernels::Over(
          composite_kernels::WithAlpha(source, ((source >> 8) * ((destination >> 24) + 1)) >> 24), destination);
    default: return composite_kernels::Over(source, destination);
  }
}

namespace avx2 {
using O = Avx2;
using V = O::V;
#define TINTORA_KERNEL TINTORA_AVX2_INLINE
#include "framework/imaging/over_rows_kernel.h"
#undef TINTORA_KERNEL

// The bottom's alpha in byte 1 of each pixel and the top's in byte 3, the
// red channels of each in bytes 0 and 2: the vector's alpha bytes for
// sorting it, and the red pair of the translucent rule.
TINTORA_AVX2_INLINE V AlphasAndReds(V top, V bottom) { return _mm256_blend_epi16(O::Shr32(bottom, 16), top, 0xAA); }

// A vector's alpha bytes as 32-bit masks of the bytes of AlphasAndReds: bit 1
// of a lane's four is its bottom alpha, bit 3 its top alpha. The rule a whole
// vector takes follows from them in a few integer steps.
constexpr uint32_t kTopBits = 0x88888888u;
constexpr uint32_t kBottomBits = 0x22222222u;
struct Sorting {
  uint32_t clear;  // the bytes that are 0
  uint32_t full;   // the bytes that are 255

  // Every top transparent or opaque, or over a transparent bottom: each pixel
  // is its top or its bottom.
  bool AsIs() const { return ((((clear | full) & kTopBits) >> 2) | (clear & kBottomBits)) == kBottomBits; }
  // The lanes of the opaque rule (bit 1 of each lane's four).
  // Neither as it is nor wholly of the opaque rule, a vector takes the
  // translucent rule.
  uint32_t OpaqueRule() const { return ((clear & kTopBits) >> 2) | (full & kBottomBits); }
  // The lanes of an opaque bottom, which StoreMended mends by the opaque rule.
  uint32_t OpaqueBottoms() const { return full & kBottomBits; }
  // Some lane whose alphas are neither 0 nor 255: then the vector takes the
  // translucent rule. Fewer steps than asking for it by the two tests above,
  // and as good on mixed pixels.
  bool SomeTranslucentLane() const {
    const uint32_t ends = clear | full;
    return (~(ends | (ends >> 2)) & kBottomBits) != 0;
  }
};
// clear_bytes takes the compare of the bytes that are 0, whose bit 31 in each
// lane (the top alpha's byte) marks a transparent top, as StoreMended takes it.
TINTORA_AVX2_INLINE Sorting SortingOf(V top, V bottom, V& clear_bytes) {
  const V alphas = AlphasAndReds(top, bottom);
  clear_bytes = _mm256_cmpeq_epi8(alphas, _mm256_setzero_si256());
  return {static_cast<uint32_t>(_mm256_movemask_epi8(clear_bytes)),
          static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(alphas, O::Set(0xFFFFFFFFu))))};
}

// The translucent rule (over_rows_kernel.h) laid out for AVX2's shuffles,
// which stay within 128-bit lanes and take one source: each pixel's pair of
// words holds the bottom's value first, the top's second, so that the pairs
// of the colour channels come from one blend and a mask or shift each, and
// the alpha word h lands where the result's alpha goes. Two steps, so that a
// loop may run the first over several vectors before the second.
//
// Unlike the AVX-512 form, each channel's sum b x k + t x g is made whole
// first, from the alphas alone, while the quotient is still being divided,
// and l x sum is then one 32-bit multiply (modulo 2^32, as the formula is):
// after the division only that multiply and the gathering remain, where the
// split weights LK and LG took two word multiplies, their carry and the dot
// products. The loops are held back by that chain's length more than by the
// number of steps (mixed pixels about 5% faster).
struct Weights2 {
  V kh;  // (k, h); h's high byte is the result's alpha
  V l;   // the quotient, in each pixel's 32 bits
  V kg;  // (k, g), each less 2^15 (SumOf)
};

// The rule's uniform constants, made once per row: made where they are used,
// the compiler builds some of them again for every vector.
struct Constants2 {
  V low_bytes = O::Set(0x00FF00FFu);
  V high_bytes = O::Set(0xFF00FF00u);
  V bottom_alpha = O::Set(0x00FF0000u);
  V times_513 = O::Set(0x02010201u);
  V high_words = O::Set(0xFFFF0000u);
  V numerator = O::Set(0x4B808080u);  // 16843008.0f, the float nearest 0x01010101
  V word_signs = O::Set(0x80008000u);
  TINTORA_AVX2_INLINE Constants2() {
    O::Pin(low_bytes);
    O::Pin(high_bytes);
    O::Pin(bottom_alpha);
    O::Pin(times_513);
    O::Pin(high_words);
    O::Pin(numerator);
    O::Pin(word_signs);
  }
};

TINTORA_AVX2_INLINE Weights2 WeightsOf2(V top, V bottom, const Constants2& k) {
  // (bA, 255 - bA) and (255 - tA, 255 - tA) in each pixel's words.
  const V bnb = O::Xor(O::Shuffle(bottom, TINTORA_PIXEL_PATTERN(3, -1, 3, -1)), k.bottom_alpha);
  const V nt2 = O::Xor(O::Shuffle(top, TINTORA_PIXEL_PATTERN(3, -1, 3, -1)), k.low_bytes);
  const V qp = O::MulLo16(bnb, nt2);
  // x 66049 >> 16 is x + (x x 513 >> 16); h is 65535 less p's share.
  const V m = O::MulHi16(qp, k.times_513);
  const V kh = O::Xor(O::Add16(qp, m), k.high_words);
  // h for the quotient from kh's high word: one step later on the chain than
  // ~p - m (which is ~(p + m)), but two steps fewer, and here the steps
  // weigh more (mixed pixels 2 to 3.5% faster in the normal and behind modes).
  const V l = O::Reciprocal(O::Shr32(kh, 16), k.numerator);
  // (k, g), g = tA x 257 being the alpha byte twice, each less 2^15 by the
  // flip of its top bit.
  const V kg = O::Xor(_mm256_blend_epi16(kh, O::Shuffle(top, TINTORA_PIXEL_PATTERN(-1, -1, 3, 3)), 0xAA), k.word_signs);
  return {kh, l, kg};
}

// b x k + t x g of a channel's (b, t), below 2^24. The word dot product reads
// its weights as signed, and k or g may reach 2^15: taken less 2^15 they fit,
// and a second dot product, of (b, t) with (-2^15, -2^15), gives the 2^15 x
// (b + t) back when taken off. This costs fewer steps than mending the one
// large weight's shortfall from the pixel it weighs (mixed pixels 2 to 4%
// faster in the normal and behind modes, 9% in the normal-inside mode).
TINTORA_AVX2_INLINE V SumOf(V pair, V kg, V signs) {
  return _mm256_sub_epi32(_mm256_madd_epi16(pair, kg), _mm256_madd_epi16(pair, signs));
}

// Each lane's high word in its low word, for a blend that keeps only the low
// words. Shifts and shuffles share two of the four vector ports here with the
// division, and the multiplies the other two: a word dot product with (0, 1)
// moves the word on a multiplier's port (its sign fills the high word, which
// the blend drops). The normal and behind modes run about 2.5% faster so, and
// with the byte blend below the normal-inside mode too (mixed pixels in the
// caches 2% faster).
TINTORA_AVX2_INLINE V HighWordDown(V v) { return _mm256_madd_epi16(v, O::Set(0x00010000u)); }

TINTORA_AVX2_INLINE V ColoursOf2(V top, V bottom, const Weights2& w, const Constants2& k) {
  const V byte_mask = k.low_bytes;
  // (b, t) of blue and green, and of red.
  const V blue_green = _mm256_blend_epi16(bottom, O::Shl32(top, 16), 0xAA);
  const V blue = _mm256_mullo_epi32(SumOf(O::And(blue_green, byte_mask), w.kg, k.word_signs), w.l);
  const V green = _mm256_mullo_epi32(SumOf(_mm256_srli_epi16(blue_green, 8), w.kg, k.word_signs), w.l);
  const V red = _mm256_mullo_epi32(SumOf(O::And(AlphasAndReds(top, bottom), byte_mask), w.kg, k.word_signs), w.l);
  // Each channel is byte 3 of its product. Blue in byte 1 and red in byte 3;
  // green in byte 1 and the alpha in byte 3.
  const V blue_red = _mm256_blend_epi16(HighWordDown(blue), red, 0xAA);
  const V green_alpha = _mm256_blend_epi16(HighWordDown(green), w.kh, 0xAA);
  const V blue_red_low = _mm256_srli_epi16(blue_red, 8);
  // The odd bytes from green_alpha: one byte blend in place of a mask and an
  // or, with the high words moved on the multipliers' ports, which leave the
  // shift ports freer (mixed pixels 1.5 to 2.5% faster on Zen 3).
  return _mm256_blendv_epi8(blue_red_low, green_alpha, k.high_bytes);
}

TINTORA_AVX2_INLINE V Translucent2(V top, V bottom, const Constants2& k) {
  return ColoursOf2(top, bottom, WeightsOf2(top, bottom, k), k);
}

// All ones in the lanes of an opaque bottom.
TINTORA_AVX2_INLINE V OpaqueBottomLanes(V bottom) {
  return _mm256_cmpeq_epi32(O::Or(bottom, O::Set(0x00FFFFFFu)), O::Set(0xFFFFFFFFu));
}

// Stores the translucent rule's result with its opaque-rule lanes mended. Over
// a transparent top the opaque rule gives the bottom back as it is
// (composite_kernels::Opaque), so those lanes take the bottom by a blend,
// without a branch; only the lanes of an opaque bottom are mended at once,
// behind a branch seldom taken (one vector of mixed pixels in thirty-two
// holds one): there it costs less than noting the vector and mending later.
// A branch on the transparent tops too mispredicted: they are common in the
// normal-inside mode, whose top alpha is scaled by the bottom's (about one
// vector of mixed pixels in five holds one, and the blend made those a tenth
// faster from memory), and in the other modes the blend makes mixed pixels 1
// to 5% faster on Zen 3, paintings level. mended holds the lanes to mend
// (Sorting::OpaqueBottoms). Bit 31 of each lane of clear_tops marks a
// transparent top: every caller passes the sorting's compare of the alpha
// bytes (SortingOf), made already, rather than a mask made again in two steps
// (mixed pixels in the normal-inside mode about 14% faster on Zen 3).
TINTORA_AVX2_INLINE void StoreMended(CPixel* at, V top, V bottom, V colours, uint32_t mended, V clear_tops) {
  colours = O::Blend(colours, bottom, clear_tops);
  if (__builtin_expect(mended != 0, 0))
    colours = O::Blend(colours, O::Opaque(top, bottom), OpaqueBottomLanes(bottom));
  O::Store(at, colours);
}

// A vector of the translucent rule met among others, out of line so that the
// loop keeps its registers for the rules it runs itself. Run at once rather
// than queued for groups: a painting meets them one or two at a time, and
// the queue's stores and loads cost more than the overlap they bought
// (paintings in the caches 5 to 10% faster).
__attribute__((noinline)) TINTORA_AVX2 void OneTranslucent(CPixel* at, V top, V bottom, V clear_bytes,
                                                         uint32_t mended, const Constants2& k) {
  StoreMended(at, top, bottom, Translucent2(top, bottom, k), mended, clear_bytes);
}

// Tops and bottoms as they are first: a painting's vectors outside pairs of
// the translucent rule are mostly of that kind (its transparent ground and its
// opaque paint), and each then takes one choice rather than two (paintings in
// the caches some 3 to 6% faster in the normal and normal-inside modes, level
// in the behind mode). Such a vector takes the bottom where the top is
// transparent, by the sorting's compare of the alpha bytes (bit 31 of each
// lane of clear_bytes) rather than a compare made again.
TINTORA_AVX2_INLINE void Sort(Sorting sorting, V clear_bytes, V top, V bottom, CPixel* at, const Constants2& k) {
  if (sorting.AsIs()) {
    O::Store(at, O::Blend(top, bottom, clear_bytes));
  } else if (sorting.OpaqueRule() != kBottomBits) {
    OneTranslucent(at, top, bottom, clear_bytes, sorting.OpaqueBottoms(), k);
  } else {
    O::Store(at, O::Opaque(top, bottom));
  }
}

// Each vector takes the cheapest rule that gives all its pixels: the top or
// the bottom as they are where every top is transparent or opaque or stands
// over a transparent bottom, the opaque rule where every pixel takes it, and
// the translucent rule, mended in the lanes of the opaque rule, for the rest.
// The vectors go in pairs: a pair in which both vectors have a lane of
// neither alpha 0 nor 255, as mixed pixels make, runs the translucent rule at
// once, side by side; in others each vector takes its own rule. Pairs rather
// than fours: a painting's short runs of translucent vectors more often fill
// a pair, and two chains in flight keep their values in registers (paintings
// in the caches about a tenth faster, mixed pixels some 5% slower). The
// normal-inside mode goes in fours: there both kinds of pixels run faster so
// (mixed pixels about 9%, paintings 3 to 6%). Long rows read from
// memory take the same loop: a form that first sorted a row's vectors by
// rule, so that the choices never mispredicted, ran 3 to 25% slower on
// pictures of 2048 x 2048, its lists' loops and second reads costing more
// than the mispredictions it spared.
template <OverTop kTop>
TINTORA_AVX2 void Row(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  constexpr int32_t kGroup = kTop == OverTop::kSourceInside ? 4 : 2;
  const Constants2 k;
  const int32_t vectors = count / O::kWidth;
  int32_t j = 0;
  for (; j + kGroup <= vectors; j += kGroup) {
    V top[kGroup], bottom[kGroup], clear_bytes[kGroup];
    Sorting sorting[kGroup];
    bool all_translucent = true;
#pragma GCC unroll 4
    for (int32_t g = 0; g < kGroup; ++g) {
      const int32_t i = (j + g) * O::kWidth;
      // One line of each row ahead, once per line.
      if ((g & 1) == 0) Prefetch(source + i, destination + i);
      TopAndBottom<kTop>(O::Load(source + i), O::Load(destination + i), top[g], bottom[g]);
      sorting[g] = SortingOf(top[g], bottom[g], clear_bytes[g]);
      all_translucent &= sorting[g].SomeTranslucentLane();
    }
    if (all_translucent) {
      Weights2 w[kGroup];
#pragma GCC unroll 4
      for (int32_t g = 0; g < kGroup; ++g) w[g] = WeightsOf2(top[g], bottom[g], k);
#pragma GCC unroll 4
      for (int32_t g = 0; g < kGroup; ++g)
        StoreMended(out + (j + g) * O::kWidth, top[g], bottom[g], ColoursOf2(top[g], bottom[g], w[g], k),
                    sorting[g].OpaqueBottoms(), clear_bytes[g]);
      continue;
    }
#pragma GCC unroll 4
    for (int32_t g = 0; g < kGroup; ++g)
      Sort(sorting[g], clear_bytes[g], top[g], bottom[g], out + (j + g) * O::kWidth, k);
  }
  for (; j < vectors; ++j) {
    const int32_t i = j * O::kWidth;
    V top, bottom;
    TopAndBottom<kTop>(O::Load(source + i), O::Load(destination + i), top, bottom);
    V clear_bytes;
    const Sorting sorting = SortingOf(top, bottom, clear_bytes);
    Sort(sorting, clear_bytes, top, bottom, out + i, k);
  }
  for (int32_t i = vectors * O::kWidth; i < count; ++i) out[i] = ScalarOver(kTop, source[i], destination[i]);
}

}  // namespace avx2

namespace avx512 {
using O = Avx512;
using Mask = __mmask16;
#define TINTORA_KERNEL TINTORA_AVX512_INLINE
#include "framework/imaging/over_rows_kernel.h"

// One vector, each pixel by its own rule.
template <OverTop kTop>
TINTORA_KERNEL V OverOf(V source, V destination) {
  V top, bottom;
  TopAndBottom<kTop>(source, destination, top, bottom);
  return O::Select(O::OpaqueRuleLanes(top, bottom), O::Opaque(top, bottom), Translucent(top, bottom, Constants()));
}

// The lanes of a vector by what they need, from four compares of the two
// alphas, each masked by the one before, so that the masks are and-ed as
// they are made. Masks of the alpha bytes, as the AVX2 form sorts, took
// more steps, most of them moving the masks to integer registers and back:
// mixed pixels composite about 4% faster so.
struct Sorting {
  Mask kept;         // a top not transparent over a bottom not opaque: the translucent rule holds
  Mask translucent;  // of those, the lanes whose alphas are neither 0 nor 255
  Mask topsShown;    // a top not transparent

  // The lanes the opaque rule must mend in a result of the translucent rule:
  // the others of the vector, or in the normal-inside mode, whose transparent
  // tops take the bottom by a select, those of a shown top over an opaque
  // bottom.
  template <OverTop kTop>
  Mask Mended() const {
    return static_cast<Mask>(kTop == OverTop::kSourceInside ? topsShown & ~kept : ~kept);
  }
};
TINTORA_KERNEL Sorting SortingOf(V top, V bottom) {
  const Mask shown = _mm512_cmpge_epu32_mask(top, O::Set(0x01000000u));
  const Mask kept = _mm512_mask_cmplt_epu32_mask(shown, bottom, O::Set(0xFF000000u));
  const Mask below = _mm512_mask_cmplt_epu32_mask(kept, top, O::Set(0xFF000000u));
  return {kept, _mm512_mask_cmpge_epu32_mask(below, bottom, O::Set(0x01000000u)), shown};
}

// Stores the translucent rule's result with its opaque-rule lanes mended at
// once, behind a branch seldom taken (on mixed pixels an eighth of the
// vectors have such a lane, at random): there it costs less than noting the
// vector and mending later. The normal-inside mode's transparent tops take
// the bottom without a branch, as in the AVX2 form.
template <OverTop kTop>
TINTORA_KERNEL void StoreMended(CPixel* at, V top, V bottom, V colours, Sorting sorting) {
  if constexpr (kTop == OverTop::kSourceInside) colours = O::Select(sorting.topsShown, colours, bottom);
  const Mask mended = sorting.template Mended<kTop>();
  if (__builtin_expect(mended != 0, 0)) colours = O::Select(mended, O::Opaque(top, bottom), colours);
  O::Store(at, colours);
}

// A vector of the translucent rule met among others, at once and out of line,
// as in the AVX2 form (OneTranslucent there): paintings about a tenth faster.
template <OverTop kTop>
__attribute__((noinline)) TINTORA_AVX512 void OneTranslucent(CPixel* at, V top, V bottom, Sorting sorting,
                                                           const Constants& k) {
  StoreMended<kTop>(at, top, bottom, Translucent(top, bottom, k), sorting);
}

// Without a lane of two translucent alphas, each lane is its top (an opaque
// top, or a top over a transparent bottom), its bottom (under a transparent
// top, which the opaque rule also gives) or, for a translucent top over an
// opaque bottom, of the opaque rule: the translucent rule's steps are not
// needed, and an opaque top over an opaque bottom, as a painting's strokes
// mostly lie, is its top without the opaque rule's.
template <OverTop kTop>
TINTORA_KERNEL void Sort(Sorting sorting, V top, V bottom, CPixel* at, const Constants& k) {
  if (sorting.translucent != 0) {
    OneTranslucent<kTop>(at, top, bottom, sorting, k);
    return;
  }
  const V shown = O::Select(sorting.topsShown, top, bottom);
  const Mask glazed = _mm512_mask_cmplt_epu32_mask(static_cast<Mask>(sorting.topsShown & ~sorting.kept), top,
                                                   O::Set(0xFF000000u));
  if (glazed == 0) {
    O::Store(at, shown);
  } else {
    O::Store(at, O::Select(glazed, O::Opaque(top, bottom), shown));
  }
}

// Each vector of sixteen takes the cheapest rule that gives all its pixels:
// the translucent rule, mended in the lanes of the opaque rule, where some
// lane has two translucent alphas; else its tops and bottoms as they are,
// with the opaque rule in the lanes of a translucent top over an opaque
// bottom, where such lanes among others took the translucent rule before
// (with the sorting above, paintings in the caches about 8% faster). The
// vectors go in groups of four: a group whose four vectors have a lane of two
// translucent alphas in one place, as mixed pixels nearly always do, runs the
// translucent rule at once, side by side; in others each vector takes its
// own rule. One test of the and-ed masks decides it, in fewer steps than a
// test of each vector's mask (paintings 3 to 5% faster, mixed pixels up to
// 2%).
// A vector of tops and bottoms as they are is always stored, even where it is
// the row written onto: one choice fewer costs less than the store it saves.
template <OverTop kTop>
TINTORA_AVX512 void Row(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  constexpr int32_t kGroup = 4;
  const Constants k;
  const int32_t vectors = count / O::kWidth;
  int32_t j = 0;
  for (; j + kGroup <= vectors; j += kGroup) {
    V top[kGroup], bottom[kGroup];
    Sorting sorting[kGroup];
    Mask common = 0xFFFF;
#pragma GCC unroll 4
    for (int32_t g = 0; g < kGroup; ++g) {
      const int32_t i = (j + g) * O::kWidth;
      Prefetch(source + i, destination + i);
      TopAndBottom<kTop>(O::Load(source + i), O::Load(destination + i), top[g], bottom[g]);
      sorting[g] = SortingOf(top[g], bottom[g]);
      common = static_cast<Mask>(common & sorting[g].translucent);
    }
    if (common != 0) {
      Weights w[kGroup];
#pragma GCC unroll 4
      for (int32_t g = 0; g < kGroup; ++g) w[g] = WeightsOf(top[g], bottom[g], k);
#pragma GCC unroll 4
      for (int32_t g = 0; g < kGroup; ++g)
        StoreMended<kTop>(out + (j + g) * O::kWidth, top[g], bottom[g], ColoursOf(top[g], bottom[g], w[g], k),
                          sorting[g]);
      continue;
    }
#pragma GCC unroll 4
    for (int32_t g = 0; g < kGroup; ++g)
      Sort<kTop>(sorting[g], top[g], bottom[g], out + (j + g) * O::kWidth, k);
  }
  for (; j < vectors; ++j) {
    const int32_t i = j * O::kWidth;
    V top, bottom;
    TopAndBottom<kTop>(O::Load(source + i), O::Load(destination + i), top, bottom);
    Sort<kTop>(SortingOf(top, bottom), top, bottom, out + i, k);
  }
  const int32_t i = vectors * O::kWidth;
  if (i < count) {
    // The lanes past the end read and write nothing.
    const Mask tail = static_cast<Mask>((1u << (count - i)) - 1u);
    const V s = _mm512_maskz_loadu_epi32(tail, source + i);
    const V d = _mm512_maskz_loadu_epi32(tail, destination + i);
    _mm512_mask_storeu_epi32(out + i, tail, OverOf<kTop>(s, d));
  }
}
#undef TINTORA_KERNEL
}  // namespace avx512

}  // namespace

void OverRowAvx2(OverTop top, CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  switch (top) {
    case OverTop::kSource: avx2::Row<OverTop::kSource>(out, source, destination, count); return;
    case OverTop::kDestination: avx2::Row<OverTop::kDestination>(out, source, destination, count); return;
    case OverTop::kSourceInside: avx2::Row<OverTop::kSourceInside>(out, source, destination, count); return;
  }
}

void OverRowAvx512(OverTop top, CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  switch (top) {
    case OverTop::kSource: avx512::Row<OverTop::kSource>(out, source, destination, count); return;
    case OverTop::kDestination: avx512::Row<OverTop::kDestination>(out, source, destination, count); return;
    case OverTop::kSourceInside: avx512::Row<OverTop::kSourceInside>(out, source, destination, count); return;
  }
}
