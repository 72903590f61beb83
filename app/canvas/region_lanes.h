/*
 * Puts the AVX2 and AVX-512 intrinsics under one set of names, so that code written against those
 * names can work eight or sixteen 32-bit lanes at a time. Data comes in through Load, LoadF, Cells
 * or Gather, is worked as floats (F) or integers (I), and leaves through Store or StoreF;
 * comparisons give masks (M) that Select and Zeroed use in place of branches. For the
 * double-precision steps a vector is split by Half, widened, worked, narrowed and put together
 * again by Join. The members are static and keep no state, but the processor must support a
 * struct's instruction set before its vector members run.
 */
#pragma once
// The vector lanes the region's rows work in (region_rows.cpp lights the
// relief in them, region_cells.cpp lays cells over pixels): a file of its own
// so that both sources, compiled with the same options, share one set.
#include <cstdint>

#include "framework/imaging/simd_intrinsics.h"

namespace region_rows {

// The lanes the proven lighting works in: eight with AVX2, sixteen with
// AVX-512; each refines its reciprocal square root's estimate (12 bits with
// AVX2, 14 with AVX-512) by one Newton's step, which the bounds of the
// lighting allow for (region_rows.cpp). A mask marks lanes: a vector of
// all-ones lanes with AVX2, a mask register with AVX-512.
// The AVX2 lighting fuses multiplies and adds: it runs where the processor
// has FMA too (TINTORA_AVX2_FMA), the pixel form elsewhere.


struct Lanes8 {
  // Half of it is the number of doubles in a D: LessBend relies on that to find the upper half of
  // its bend values, so the two must change together.
  static constexpr int32_t kWidth = 8;
  // Newton's steps after the reciprocal square root's estimate.
  static constexpr int32_t kNewtonSteps = 1;
  using F = __m256;
  using I = __m256i;
  // A type of its own, since __m256i is already I: a mask can't be passed as a number by mistake.
  // Each lane must be all ones or all zeros, because Select blends byte by byte on each byte's top
  // bit while Bits reads just the lane's sign bit.
  struct M {
    __m256i v;
  };
  // Integer loads and stores take any address; the float ones below don't.
  TINTORA_AVX2_INLINE static I Load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  TINTORA_AVX2_INLINE static I Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  TINTORA_AVX2_INLINE static void Store(uint32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  TINTORA_AVX2_INLINE static void Store(int32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  // The aligned form: p must lie on a 32-byte boundary or the load may fault. StoreF has the same
  // rule.
  TINTORA_AVX2_INLINE static F LoadF(const float* p) { return _mm256_load_ps(p); }
  TINTORA_AVX2_INLINE static void StoreF(float* p, F v) { _mm256_store_ps(p, v); }
  TINTORA_AVX2_INLINE static F SetF(float v) { return _mm256_set1_ps(v); }
  TINTORA_AVX2_INLINE static I SetI(int32_t v) { return _mm256_set1_epi32(v); }
  TINTORA_AVX2_INLINE static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  TINTORA_AVX2_INLINE static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  TINTORA_AVX2_INLINE static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  // Not symmetric for NaN: if either operand is NaN the result is b, so the order of the arguments
  // decides whether a NaN in a is dropped or one in b is kept.
  TINTORA_AVX2_INLINE static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  TINTORA_AVX2_INLINE static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  // a x b + c and c - a x b, rounded once.
  TINTORA_AVX2_FMA_INLINE static F MulAdd(F a, F b, F c) { return _mm256_fmadd_ps(a, b, c); }
  TINTORA_AVX2_FMA_INLINE static F NegMulAdd(F a, F b, F c) { return _mm256_fnmadd_ps(a, b, c); }
  // Just an estimate, to be refined by kNewtonSteps. A lane of 0 gives infinity, which the usual
  // Newton's step turns into NaN (0 x infinity), so lanes should be above 0.
  TINTORA_AVX2_INLINE static F Rsqrt(F a) { return _mm256_rsqrt_ps(a); }
  // Reads the lanes as signed. Whole numbers are exact up to 2^24; beyond that they round, as
  // 16777217 becomes 16777216.
  TINTORA_AVX2_INLINE static F ToFloat(I a) { return _mm256_cvtepi32_ps(a); }
  // Towards zero whatever the rounding mode: 2.9 gives 2 and -2.9 gives -2. NaN or a value outside
  // int32_t gives 0x80000000.
  TINTORA_AVX2_INLINE static I Truncate(F a) { return _mm256_cvttps_epi32(a); }
  // Integer sums, differences and low products wrap modulo 2^32, so their bits are the same for
  // signed and unsigned lanes.
  TINTORA_AVX2_INLINE static I Add(I a, I b) { return _mm256_add_epi32(a, b); }
  TINTORA_AVX2_INLINE static I Sub(I a, I b) { return _mm256_sub_epi32(a, b); }
  TINTORA_AVX2_INLINE static I MulLow(I a, I b) { return _mm256_mullo_epi32(a, b); }
  // a x b for lanes whose product stays below 2^16.
  TINTORA_AVX2_INLINE static I MulLowSmall(I a, I b) { return _mm256_mullo_epi16(a, b); }
  // The first and second words of eight cells, a cell a lane.
  TINTORA_AVX2_INLINE static void Cells(const CPaintCell* p, I* first, I* second) {
    // Read as floats because the two-source shuffle that picks words is a float one; no arithmetic
    // touches the bits. Each load holds four cells of two words, so 64 bytes from p must be
    // readable.
    const __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
    // Eight floats on is cell 4. The shuffles work within 128-bit blocks and leave the cells in
    // the order 0 1 4 5 2 3 6 7; the permute by 0xD8 swaps the middle pairs to give 0 to 7. 0x88
    // picks the even words, 0xDD the odd ones.
    const __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(p) + 8);
    *first = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88)), 0xD8);
    *second = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD)), 0xD8);
  }
  TINTORA_AVX2_INLINE static I Max(I a, I b) { return _mm256_max_epi32(a, b); }
  TINTORA_AVX2_INLINE static I And(I a, I b) { return _mm256_and_si256(a, b); }
  TINTORA_AVX2_INLINE static I Or(I a, I b) { return _mm256_or_si256(a, b); }
  TINTORA_AVX2_INLINE static I Xor(I a, I b) { return _mm256_xor_si256(a, b); }
  template <int kShift>
  TINTORA_AVX2_INLINE static I Left(I a) {
    return _mm256_slli_epi32(a, kShift);
  }
  // Fills with zeros from the top, so a negative lane becomes a large positive one; RightArith
  // keeps the sign.
  template <int kShift>
  TINTORA_AVX2_INLINE static I Right(I a) {
    return _mm256_srli_epi32(a, kShift);
  }
  // For a count known only at run time, the same for all lanes. A count of 32 up to 255 clears the
  // lanes, unlike a C++ shift, where it is undefined.
  TINTORA_AVX2_INLINE static I Right(I a, int32_t shift) { return _mm256_srli_epi32(a, shift); }
  TINTORA_AVX2_INLINE static I Left(I a, int32_t shift) { return _mm256_slli_epi32(a, shift); }
  TINTORA_AVX2_INLINE static M Equal(I a, I b) { return M{_mm256_cmpeq_epi32(a, b)}; }
  // Compares as signed: 0xFFFFFFFF counts as -1 and is not greater than 0.
  TINTORA_AVX2_INLINE static M Greater(I a, I b) { return M{_mm256_cmpgt_epi32(a, b)}; }
  TINTORA_AVX2_INLINE static M All() { return M{_mm256_set1_epi32(-1)}; }
  TINTORA_AVX2_INLINE static M Both(M a, M b) { return M{_mm256_and_si256(a.v, b.v)}; }
  TINTORA_AVX2_INLINE static M Either(M a, M b) { return M{_mm256_or_si256(a.v, b.v)}; }
  // b without a.
  TINTORA_AVX2_INLINE static M Without(M a, M b) { return M{_mm256_andnot_si256(a.v, b.v)}; }
  // Where m, yes; elsewhere no.
  TINTORA_AVX2_INLINE static I Select(M m, I yes, I no) { return _mm256_blendv_epi8(no, yes, m.v); }
  // 0 where m, elsewhere a.
  TINTORA_AVX2_INLINE static I Zeroed(M m, I a) { return _mm256_andnot_si256(m.v, a); }
  // Bit i is lane i, so a mask set in lanes 0 and 3 gives 9. The bits above the lowest eight are
  // 0, and all lanes set gives 0xFF.
  TINTORA_AVX2_INLINE static uint32_t Bits(M m) {
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(m.v)));
  }
  TINTORA_AVX2_INLINE static I Min(I a, I b) { return _mm256_min_epi32(a, b); }
  // Differs from Max once the top bit is set: of 0xFFFFFFFF and 1 this keeps 0xFFFFFFFF, where Max
  // keeps 1.
  TINTORA_AVX2_INLINE static I MaxUnsigned(I a, I b) { return _mm256_max_epu32(a, b); }
  // Each lane's bytes by the pattern's (0x80 for a byte 0), as a shuffle of its four.
  template <uint32_t kPattern>
  TINTORA_AVX2_INLINE static I Shuffle(I a) {
    // 0xFF in each byte whose pattern byte has its top bit clear, that is, each byte taken from
    // the source. For 0x80010203 it is 0x00FFFFFF, so the byte to be zeroed gets no offset.
    constexpr uint32_t kTaken = ((~kPattern & 0x80808080u) >> 7) * 0xFFu;
    // The byte shuffle counts from the start of each 128-bit block, so lanes 1, 2 and 3 of a block
    // need 4, 8 and 12 added: 0x80010203 becomes 0x80050607 in lane 1. Pattern bytes must be 0 to
    // 3 or have the top bit set; 4 would reach into another lane.
    const I index = _mm256_add_epi32(
        _mm256_set1_epi32(static_cast<int32_t>(kPattern)),
        _mm256_setr_epi32(0, static_cast<int32_t>(0x04040404u & kTaken), static_cast<int32_t>(0x08080808u & kTaken),
                          static_cast<int32_t>(0x0C0C0C0Cu & kTaken), 0, static_cast<int32_t>(0x04040404u & kTaken),
                          static_cast<int32_t>(0x08080808u & kTaken), static_cast<int32_t>(0x0C0C0C0Cu & kTaken)));
    return _mm256_shuffle_epi8(a, index);
  }
  // In 16-bit halves of the lanes.
  TINTORA_AVX2_INLINE static I Add16(I a, I b) { return _mm256_add_epi16(a, b); }
  // No borrow crosses the halves: 0x00010000 less 0x00000001 gives 0x0001FFFF here, but 0x0000FFFF
  // with Sub.
  TINTORA_AVX2_INLINE static I Sub16(I a, I b) { return _mm256_sub_epi16(a, b); }
  // Bits shifted out of the upper half are lost and don't enter the lower one: 0x00010000 by 1
  // gives 0, where Right gives 0x00008000.
  template <int kShift>
  TINTORA_AVX2_INLINE static I Right16(I a) {
    return _mm256_srli_epi16(a, kShift);
  }
  // Byte kFrom of each lane moved to byte kTo, the lane's other bytes 0.
  template <int kFrom, int kTo>
  TINTORA_AVX2_INLINE static I MoveByte(I a) {
    // Starts with all bytes zeroed and opens byte kTo for kFrom: from 2 to 0 gives 0x80808002.
    // Both must be 0 to 3.
    const uint32_t pattern = (0x80808080u & ~(0xFFu << (8 * kTo))) | (static_cast<uint32_t>(kFrom) << (8 * kTo));
    // The lane's offset is shifted to byte kTo, the one index byte that reads the source: in lane
    // 1, 0x80808002 becomes 0x80808006.
    const I index = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(pattern)),
                                     _mm256_slli_epi32(_mm256_setr_epi32(0, 4, 8, 12, 0, 4, 8, 12), 8 * kTo));
    return _mm256_shuffle_epi8(a, index);
  }
  // Copies the sign bit down, so it rounds towards minus infinity: -5 by 1 gives -3.
  template <int kShift>
  TINTORA_AVX2_INLINE static I RightArith(I a) {
    return _mm256_srai_epi32(a, kShift);
  }
  // Counts are read as unsigned: one of 32 or more, or a negative one, clears its lane.
  TINTORA_AVX2_INLINE static I RightEach(I a, I shift) { return _mm256_srlv_epi32(a, shift); }
  // Four bytes from base + index[i] in lane i.
  TINTORA_AVX2_INLINE static I Gather(const uint8_t* base, I index) {
    // Scale 1 makes the indices byte offsets, signed and free of alignment. Index 5 reads bytes 5
    // to 8, byte 5 lowest, so three bytes past the indexed one must be readable too.
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 1);
  }
  // The halves the double-precision steps work in (region_lane_doubles.h).
  using D = __m256d;
  using DM = __m256d;
  using HalfF = __m128;
  using HalfI = __m128i;
  // Whole column numbers, lane i holding from + i. Bend and ExactNormal multiply each by k rather
  // than adding k up lane by lane, so no rounding error builds up across the vector.
  TINTORA_AVX2_INLINE static I Columns(int32_t from) {
    return _mm256_add_epi32(_mm256_set1_epi32(from), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  // 0 is the lower half and anything else the upper. Join must get the halves back in that order.
  TINTORA_AVX2_INLINE static HalfI Half(I a, int32_t h) {
    return h == 0 ? _mm256_castsi256_si128(a) : _mm256_extracti128_si256(a, 1);
  }
  TINTORA_AVX2_INLINE static HalfF Half(F a, int32_t h) {
    return h == 0 ? _mm256_castps256_ps128(a) : _mm256_extractf128_ps(a, 1);
  }
  // Exact for both int32_t and float, so rounding starts with the first double operation.
  TINTORA_AVX2_INLINE static D Widen(HalfI a) { return _mm256_cvtepi32_pd(a); }
  TINTORA_AVX2_INLINE static D Widen(HalfF a) { return _mm256_cvtps_pd(a); }
  // Rounds by the current rounding mode, to nearest by default; TruncateD always drops the
  // fraction.
  TINTORA_AVX2_INLINE static HalfF Narrow(D a) { return _mm256_cvtpd_ps(a); }
  // TexelCoordinate adds 0.5 first, which makes this rounding to nearest for its values: n = 0.25
  // with scale 0.001 gives 40.96, then 41.46, then 41.
  TINTORA_AVX2_INLINE static HalfI TruncateD(D a) { return _mm256_cvttpd_epi32(a); }
  // The intrinsic takes the upper half first, the reverse of this member's arguments.
  TINTORA_AVX2_INLINE static F Join(HalfF low, HalfF high) { return _mm256_set_m128(high, low); }
  TINTORA_AVX2_INLINE static I Join(HalfI low, HalfI high) { return _mm256_set_m128i(high, low); }
  TINTORA_AVX2_INLINE static D SetD(double v) { return _mm256_set1_pd(v); }
  TINTORA_AVX2_INLINE static D ZeroD() { return _mm256_setzero_pd(); }
  // Takes any address aligned for doubles. LessBend calls it twice, so its bend must hold kWidth
  // doubles.
  TINTORA_AVX2_INLINE static D LoadD(const double* p) { return _mm256_loadu_pd(p); }
  TINTORA_AVX2_INLINE static D AddD(D a, D b) { return _mm256_add_pd(a, b); }
  TINTORA_AVX2_INLINE static D SubD(D a, D b) { return _mm256_sub_pd(a, b); }
  TINTORA_AVX2_INLINE static D MulD(D a, D b) { return _mm256_mul_pd(a, b); }
  TINTORA_AVX2_INLINE static D DivD(D a, D b) { return _mm256_div_pd(a, b); }
  TINTORA_AVX2_INLINE static D SqrtD(D a) { return _mm256_sqrt_pd(a); }
  // True for -0.0 too and false for NaN. ExactNormal uses it to give flat ground exactly (0, 0,
  // -1), without the reciprocal's rounding or a negative zero.
  TINTORA_AVX2_INLINE static DM BothZeroD(D x, D y) {
    const D zero = _mm256_setzero_pd();
    return _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_EQ_OQ), _mm256_cmp_pd(y, zero, _CMP_EQ_OQ));
  }
  TINTORA_AVX2_INLINE static D SelectD(DM m, D yes, D no) { return _mm256_blendv_pd(no, yes, m); }
// The included members must carry the same target attributes as the intrinsics they call. The name
// is undefined afterwards so that Lanes16 can define it differently.
#define TINTORA_LANES_INLINE TINTORA_AVX2_INLINE
#include "app/canvas/region_lane_doubles.h"
#undef TINTORA_LANES_INLINE
};

// Keeps the names and meanings of Lanes8, so that code can take either struct as a template
// argument. MulLowSmall, the 16-bit steps and the byte shuffles need AVX-512BW besides the
// foundation set.
struct Lanes16 {
  static constexpr int32_t kWidth = 16;
  static constexpr int32_t kNewtonSteps = 1;
  using F = __m512;
  using I = __m512i;
  struct M {
    __mmask16 k;
  };
  TINTORA_AVX512_INLINE static I Load(const int32_t* p) { return _mm512_loadu_si512(p); }
  TINTORA_AVX512_INLINE static I Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
  TINTORA_AVX512_INLINE static void Store(uint32_t* p, I v) { _mm512_storeu_si512(p, v); }
  TINTORA_AVX512_INLINE static void Store(int32_t* p, I v) { _mm512_storeu_si512(p, v); }
  // Needs a 64-byte boundary here, twice that of Lanes8, so buffers shared by both must be aligned
  // for this one.
  TINTORA_AVX512_INLINE static F LoadF(const float* p) { return _mm512_load_ps(p); }
  TINTORA_AVX512_INLINE static void StoreF(float* p, F v) { _mm512_store_ps(p, v); }
  TINTORA_AVX512_INLINE static F SetF(float v) { return _mm512_set1_ps(v); }
  TINTORA_AVX512_INLINE static I SetI(int32_t v) { return _mm512_set1_epi32(v); }
  TINTORA_AVX512_INLINE static F Add(F a, F b) { return _mm512_add_ps(a, b); }
  TINTORA_AVX512_INLINE static F Sub(F a, F b) { return _mm512_sub_ps(a, b); }
  TINTORA_AVX512_INLINE static F Mul(F a, F b) { return _mm512_mul_ps(a, b); }
  TINTORA_AVX512_INLINE static F Max(F a, F b) { return _mm512_max_ps(a, b); }
  TINTORA_AVX512_INLINE static F Div(F a, F b) { return _mm512_div_ps(a, b); }
  TINTORA_AVX512_INLINE static F MulAdd(F a, F b, F c) { return _mm512_fmadd_ps(a, b, c); }
  TINTORA_AVX512_INLINE static F NegMulAdd(F a, F b, F c) { return _mm512_fnmadd_ps(a, b, c); }
  TINTORA_AVX512_INLINE static F Rsqrt(F a) { return _mm512_rsqrt14_ps(a); }
  TINTORA_AVX512_INLINE static F ToFloat(I a) { return _mm512_cvtepi32_ps(a); }
  TINTORA_AVX512_INLINE static I Truncate(F a) { return _mm512_cvttps_epi32(a); }
  TINTORA_AVX512_INLINE static I Add(I a, I b) { return _mm512_add_epi32(a, b); }
  TINTORA_AVX512_INLINE static I Sub(I a, I b) { return _mm512_sub_epi32(a, b); }
  TINTORA_AVX512_INLINE static I MulLow(I a, I b) { return _mm512_mullo_epi32(a, b); }
  TINTORA_AVX512_INLINE static I MulLowSmall(I a, I b) { return _mm512_mullo_epi16(a, b); }
  TINTORA_AVX512_INLINE static void Cells(const CPaintCell* p, I* first, I* second) {
    // Sixteen cells, 128 bytes from p: here p + 8 counts cells, not words.
    const I a = _mm512_loadu_si512(p);
    const I b = _mm512_loadu_si512(p + 8);
    // Indices 0 to 15 pick words of a and 16 to 31 words of b. Lane 9 takes 18, word 2 of b, which
    // is the first word of cell 9; adding 1 gives the second words. This permute crosses 128-bit
    // blocks, so the order needs no repair.
    const I even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    *first = _mm512_permutex2var_epi32(a, even, b);
    *second = _mm512_permutex2var_epi32(a, _mm512_add_epi32(even, _mm512_set1_epi32(1)), b);
  }
  TINTORA_AVX512_INLINE static I Max(I a, I b) { return _mm512_max_epi32(a, b); }
  TINTORA_AVX512_INLINE static I And(I a, I b) { return _mm512_and_si512(a, b); }
  TINTORA_AVX512_INLINE static I Or(I a, I b) { return _mm512_or_si512(a, b); }
  TINTORA_AVX512_INLINE static I Xor(I a, I b) { return _mm512_xor_si512(a, b); }
  template <int kShift>
  TINTORA_AVX512_INLINE static I Left(I a) {
    return _mm512_slli_epi32(a, kShift);
  }
  template <int kShift>
  TINTORA_AVX512_INLINE static I Right(I a) {
    return _mm512_srli_epi32(a, kShift);
  }
  TINTORA_AVX512_INLINE static I Right(I a, int32_t shift) { return _mm512_srli_epi32(a, static_cast<unsigned>(shift)); }
  TINTORA_AVX512_INLINE static I Left(I a, int32_t shift) { return _mm512_slli_epi32(a, static_cast<unsigned>(shift)); }
  TINTORA_AVX512_INLINE static M Equal(I a, I b) { return M{_mm512_cmpeq_epi32_mask(a, b)}; }
  TINTORA_AVX512_INLINE static M Greater(I a, I b) { return M{_mm512_cmpgt_epi32_mask(a, b)}; }
  TINTORA_AVX512_INLINE static M All() { return M{static_cast<__mmask16>(0xFFFFu)}; }
  // The operands are promoted to int, and braces refuse to narrow that back without the cast.
  TINTORA_AVX512_INLINE static M Both(M a, M b) { return M{static_cast<__mmask16>(a.k & b.k)}; }
  TINTORA_AVX512_INLINE static M Either(M a, M b) { return M{static_cast<__mmask16>(a.k | b.k)}; }
  TINTORA_AVX512_INLINE static M Without(M a, M b) { return M{static_cast<__mmask16>(~a.k & b.k)}; }
  TINTORA_AVX512_INLINE static I Select(M m, I yes, I no) { return _mm512_mask_blend_epi32(m.k, no, yes); }
  // The intrinsic keeps the lanes whose bit is set, hence the inverted mask.
  TINTORA_AVX512_INLINE static I Zeroed(M m, I a) { return _mm512_maskz_mov_epi32(static_cast<__mmask16>(~m.k), a); }
  // Sixteen bits here, so all lanes set is 0xFFFF; a test for all must not assume 0xFF.
  TINTORA_AVX512_INLINE static uint32_t Bits(M m) { return m.k; }
  TINTORA_AVX512_INLINE static I Min(I a, I b) { return _mm512_min_epi32(a, b); }
  TINTORA_AVX512_INLINE static I MaxUnsigned(I a, I b) { return _mm512_max_epu32(a, b); }
  template <uint32_t kPattern>
  TINTORA_AVX512_INLINE static I Shuffle(I a) {
    constexpr uint32_t kTaken = ((~kPattern & 0x80808080u) >> 7) * 0xFFu;
    constexpr auto k4 = static_cast<int32_t>(0x04040404u & kTaken);
    constexpr auto k8 = static_cast<int32_t>(0x08080808u & kTaken);
    constexpr auto k12 = static_cast<int32_t>(0x0C0C0C0Cu & kTaken);
    // The same four offsets repeat for each of the four 128-bit blocks, as the shuffle doesn't
    // cross them.
    const I index = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(kPattern)),
                                     _mm512_setr_epi32(0, k4, k8, k12, 0, k4, k8, k12, 0, k4, k8, k12, 0, k4, k8, k12));
    return _mm512_shuffle_epi8(a, index);
  }
  TINTORA_AVX512_INLINE static I Add16(I a, I b) { return _mm512_add_epi16(a, b); }
  TINTORA_AVX512_INLINE static I Sub16(I a, I b) { return _mm512_sub_epi16(a, b); }
  template <int kShift>
  TINTORA_AVX512_INLINE static I Right16(I a) {
    return _mm512_srli_epi16(a, kShift);
  }
  template <int kFrom, int kTo>
  TINTORA_AVX512_INLINE static I MoveByte(I a) {
    const uint32_t pattern = (0x80808080u & ~(0xFFu << (8 * kTo))) | (static_cast<uint32_t>(kFrom) << (8 * kTo));
    const I index = _mm512_add_epi32(
        _mm512_set1_epi32(static_cast<int32_t>(pattern)),
        _mm512_slli_epi32(_mm512_setr_epi32(0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12), 8 * kTo));
    return _mm512_shuffle_epi8(a, index);
  }
  template <int kShift>
  TINTORA_AVX512_INLINE static I RightArith(I a) {
    return _mm512_srai_epi32(a, kShift);
  }
  TINTORA_AVX512_INLINE static I RightEach(I a, I shift) { return _mm512_srlv_epi32(a, shift); }
  // This intrinsic takes the index before the base, the reverse of the AVX2 one.
  TINTORA_AVX512_INLINE static I Gather(const uint8_t* base, I index) { return _mm512_i32gather_epi32(index, base, 1); }
  using D = __m512d;
  using DM = __mmask8;
  using HalfF = __m256;
  using HalfI = __m256i;
  TINTORA_AVX512_INLINE static I Columns(int32_t from) {
    return _mm512_add_epi32(_mm512_set1_epi32(from),
                            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  }
  TINTORA_AVX512_INLINE static HalfI Half(I a, int32_t h) {
    return h == 0 ? _mm512_castsi512_si256(a) : _mm512_extracti64x4_epi64(a, 1);
  }
  TINTORA_AVX512_INLINE static HalfF Half(F a, int32_t h) {
    // Goes through doubles because the foundation set has this extract only for them; the float
    // form needs AVX-512DQ. The casts change no bits.
    return h == 0 ? _mm512_castps512_ps256(a) : _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(a), 1));
  }
  TINTORA_AVX512_INLINE static D Widen(HalfI a) { return _mm512_cvtepi32_pd(a); }
  TINTORA_AVX512_INLINE static D Widen(HalfF a) { return _mm512_cvtps_pd(a); }
  TINTORA_AVX512_INLINE static HalfF Narrow(D a) { return _mm512_cvtpd_ps(a); }
  TINTORA_AVX512_INLINE static HalfI TruncateD(D a) { return _mm512_cvttpd_epi32(a); }
  TINTORA_AVX512_INLINE static F Join(HalfF low, HalfF high) {
    // The cast leaves the upper half undefined, which does no harm as the insert overwrites it.
    return _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1));
  }
  TINTORA_AVX512_INLINE static I Join(HalfI low, HalfI high) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
  }
  TINTORA_AVX512_INLINE static D SetD(double v) { return _mm512_set1_pd(v); }
  TINTORA_AVX512_INLINE static D ZeroD() { return _mm512_setzero_pd(); }
  TINTORA_AVX512_INLINE static D LoadD(const double* p) { return _mm512_loadu_pd(p); }
  TINTORA_AVX512_INLINE static D AddD(D a, D b) { return _mm512_add_pd(a, b); }
  TINTORA_AVX512_INLINE static D SubD(D a, D b) { return _mm512_sub_pd(a, b); }
  TINTORA_AVX512_INLINE static D MulD(D a, D b) { return _mm512_mul_pd(a, b); }
  TINTORA_AVX512_INLINE static D DivD(D a, D b) { return _mm512_div_pd(a, b); }
  TINTORA_AVX512_INLINE static D SqrtD(D a) { return _mm512_sqrt_pd(a); }
  TINTORA_AVX512_INLINE static DM BothZeroD(D x, D y) {
    const D zero = _mm512_setzero_pd();
    return _mm512_cmp_pd_mask(x, zero, _CMP_EQ_OQ) & _mm512_cmp_pd_mask(y, zero, _CMP_EQ_OQ);
  }
  // The blend takes its second vector where the bit is set, so no comes before yes.
  TINTORA_AVX512_INLINE static D SelectD(DM m, D yes, D no) { return _mm512_mask_blend_pd(m, no, yes); }
#define TINTORA_LANES_INLINE TINTORA_AVX512_INLINE
#include "app/canvas/region_lane_doubles.h"
#undef TINTORA_LANES_INLINE
};

}  // namespace region_rows
