#include "framework/imaging/over_rows_simd.h"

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
// form computes it without selecting among cases. The two 32-bit products of a
// channel are taken as word dot products: LK splits into 2^16 x K1 + K0 with K0
// read as a signed word (K1 one more when K0 is 2^15 or above), and likewise LG,
// so that one dot product of (t, b) with (G1, K1) and one with (G0, K0) give
// the channel's sum. Each pixel holds its own 16-bit alpha arithmetic in its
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

// The alpha of the two pixels that an unpack of the low (or high) half of a
// 128-bit lane spreads into words, repeated in each of their four words.
constexpr uint32_t kWordAlphaLow[4] = {0x80038003u, 0x80038003u, 0x80078007u, 0x80078007u};
constexpr uint32_t kWordAlphaHigh[4] = {0x800B800Bu, 0x800B800Bu, 0x800F800Fu, 0x800F800Fu};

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

  // Lanes whose pixels take the opaque rule: a transparent top or an opaque bottom.
  struct Mask {
    V lanes;   // all ones in each such lane's top byte
    int bits;  // bit 3 of each lane's four
  };
  TINTORA_AVX2_INLINE static Mask OpaqueRuleLanes(V top, V bottom) {
    const V lanes = _mm256_or_si256(_mm256_cmpeq_epi8(top, _mm256_setzero_si256()),
                                    _mm256_cmpeq_epi8(bottom, _mm256_set1_epi32(-1)));
    return {lanes, _mm256_movemask_epi8(lanes) & static_cast<int>(0x88888888u)};
  }
  TINTORA_AVX2_INLINE static int Bits(const Mask& mask) { return mask.bits; }
  static constexpr int kNoLane = 0;
  static constexpr int kEveryLane = static_cast<int>(0x88888888u);
  TINTORA_AVX2_INLINE static V Select(const Mask& mask, V if_set, V if_clear) {
    return _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(if_clear), _mm256_castsi256_ps(if_set), _mm256_castsi256_ps(mask.lanes)));
  }

  // The opaque rule: each channel moved towards the top by its alpha, rounded
  // (composite_kernels::Opaque), in words; the bottom's alpha kept, an opaque
  // top copied.
  TINTORA_AVX2_INLINE static V OpaqueHalf(V top16, V bottom16, V weight) {
    const V diff = _mm256_sub_epi16(top16, bottom16);
    const V delta = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_abs_epi16(diff), weight), _mm256_set1_epi16(127)), 8);
    return _mm256_add_epi16(bottom16, _mm256_sign_epi16(delta, diff));
  }
  TINTORA_AVX2_INLINE static V Opaque(V top, V bottom) {
    const V zero = _mm256_setzero_si256();
    V a_low = Shuffle4(top, kWordAlphaLow);
    V a_high = Shuffle4(top, kWordAlphaHigh);
    a_low = _mm256_add_epi16(a_low, _mm256_srli_epi16(a_low, 7));
    a_high = _mm256_add_epi16(a_high, _mm256_srli_epi16(a_high, 7));
    const V low = OpaqueHalf(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero), a_low);
    const V high = OpaqueHalf(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero), a_high);
    const V mixed = _mm256_blendv_epi8(_mm256_packus_epi16(low, high), bottom, Set(0xFF000000u));
    const V opaque_top = _mm256_cmpeq_epi32(_mm256_or_si256(top, Set(0x00FFFFFFu)), Set(0xFFFFFFFFu));
    return _mm256_blendv_epi8(mixed, top, opaque_top);
  }

  // Normal inside: the source's alpha becomes the top byte of
  // (source >> 8) x (dA + 1), which splits into tA x (dA + 1) and
  // floor(RG x (dA + 1) / 2^16), RG being the source's red and green word.
  TINTORA_AVX2_INLINE static V Inside(V source, V destination) {
    const V shifted = _mm256_srli_epi32(source, 8);
    const V da1 = _mm256_add_epi16(Shuffle(destination, TINTORA_PIXEL_PATTERN(3, -1, 3, -1)), Set(0x00010001u));
    const V sum = _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(shifted, da1), 16),
                                   _mm256_mulhi_epu16(shifted, da1));
    return _mm256_blendv_epi8(source, _mm256_slli_epi32(sum, 16), Set(0xFF000000u));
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
  TINTORA_AVX512_INLINE static Mask OpaqueRuleLanes(V top, V bottom) {
    return static_cast<Mask>(_mm512_cmplt_epu32_mask(top, Set(0x01000000u)) |
                             _mm512_cmpge_epu32_mask(bottom, Set(0xFF000000u)));
  }
  TINTORA_AVX512_INLINE static Mask Bits(Mask mask) { return mask; }
  static constexpr Mask kNoLane = 0;
  static constexpr Mask kEveryLane = 0xFFFF;
  TINTORA_AVX512_INLINE static V Select(Mask mask, V if_set, V if_clear) {
    return _mm512_mask_blend_epi32(mask, if_clear, if_set);
  }

  TINTORA_AVX512_INLINE static V OpaqueHalf(V top16, V bottom16, V weight) {
    const V diff = _mm512_sub_epi16(top16, bottom16);
    const V delta = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_abs_epi16(diff), weight), _mm512_set1_epi16(127)), 8);
    const __mmask32 below = _mm512_cmplt_epi16_mask(diff, _mm512_setzero_si512());
    return _mm512_mask_sub_epi16(_mm512_add_epi16(bottom16, delta), below, bottom16, delta);
  }
  TINTORA_AVX512_INLINE static V Opaque(V top, V bottom) {
    const V zero = _mm512_setzero_si512();
    V a_low = Shuffle4(top, kWordAlphaLow);
    V a_high = Shuffle4(top, kWordAlphaHigh);
    a_low = _mm512_add_epi16(a_low, _mm512_srli_epi16(a_low, 7));
    a_high = _mm512_add_epi16(a_high, _mm512_srli_epi16(a_high, 7));
    const V low = OpaqueHalf(_mm512_unpacklo_epi8(top, zero), _mm512_unpacklo_epi8(bottom, zero), a_low);
    const V high = OpaqueHalf(_mm512_unpackhi_epi8(top, zero), _mm512_unpackhi_epi8(bottom, zero), a_high);
    const V mixed = _mm512_mask_blend_epi8(0x8888888888888888ull, _mm512_packus_epi16(low, high), bottom);
    return _mm512_mask_mov_epi32(mixed, _mm512_cmpge_epu32_mask(top, Set(0xFF000000u)), top);
  }

  TINTORA_AVX512_INLINE static V Inside(V source, V destination) {
    const V shifted = _mm512_srli_epi32(source, 8);
    const V da1 = _mm512_add_epi16(Shuffle(destination, TINTORA_PIXEL_PATTERN(3, -1, 3, -1)), Set(0x00010001u));
    const V sum = _mm512_add_epi32(_mm512_srli_epi32(_mm512_mullo_epi16(shifted, da1), 16),
                                   _mm512_mulhi_epu16(shifted, da1));
    return _mm512_mask_blend_epi8(0x8888888888888888ull, source, _mm512_slli_epi32(sum, 16));
  }
};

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
#define TINTORA_KERNEL TINTORA_AVX2_INLINE
#define TINTORA_KERNEL_OUTLINE TINTORA_AVX2
#include "framework/imaging/over_rows_kernel.h"
#undef TINTORA_KERNEL_OUTLINE
#undef TINTORA_KERNEL

template <OverTop kTop>
TINTORA_AVX2 void Row(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  const int32_t vectors = count / O::kWidth;
  Vectors<kTop>(out, source, destination, vectors);
  for (int32_t i = vectors * O::kWidth; i < count; ++i) out[i] = ScalarOver(kTop, source[i], destination[i]);
}
}  // namespace avx2

namespace avx512 {
using O = Avx512;
#define TINTORA_KERNEL TINTORA_AVX512_INLINE
#define TINTORA_KERNEL_OUTLINE TINTORA_AVX512
#include "framework/imaging/over_rows_kernel.h"
#undef TINTORA_KERNEL_OUTLINE
#undef TINTORA_KERNEL

template <OverTop kTop>
TINTORA_AVX512 void Row(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  const int32_t vectors = count / O::kWidth;
  Vectors<kTop>(out, source, destination, vectors);
  const int32_t i = vectors * O::kWidth;
  if (i < count) {
    // The lanes past the end read and write nothing.
    const __mmask16 tail = static_cast<__mmask16>((1u << (count - i)) - 1u);
    const __m512i s = _mm512_maskz_loadu_epi32(tail, source + i);
    const __m512i d = _mm512_maskz_loadu_epi32(tail, destination + i);
    _mm512_mask_storeu_epi32(out + i, tail, OverOf<kTop>(s, d));
  }
}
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
