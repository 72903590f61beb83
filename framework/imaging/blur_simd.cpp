/*
 * Runs the blur's row and column passes on whole vectors of 16-bit lanes, once for AVX2 and once
 * for AVX-512. Two structs give the same set of operations at different widths, and the kernel
 * header is compiled against each in its own namespace, so both widths share one algorithm. The
 * four functions at the end only forward to the matching copy. The caller must already have picked
 * an instruction set the processor supports, as no check is made here.
 */
#include "framework/imaging/blur_simd.h"

#include "framework/imaging/simd_intrinsics.h"

#include "framework/core/memory_hooks.h"


namespace {

// Operations on vectors of unsigned 16-bit lanes.
struct Avx2 {
  using V = __m256i;
  static constexpr int32_t kLanes = 16;
  TINTORA_AVX2_INLINE static V Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  TINTORA_AVX2_INLINE static void Store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  // The cast only carries the bits: a middle weight runs from 32768 up, beyond int16_t, and
  // Weighted widens it with zeros, so it is read as unsigned again.
  TINTORA_AVX2_INLINE static V Set(uint16_t x) { return _mm256_set1_epi16(static_cast<int16_t>(x)); }
  TINTORA_AVX2_INLINE static V MeanUp(V a, V b) { return _mm256_avg_epu16(a, b); }
  // Uses a + b = 2(a & b) + (a ^ b), so no 17th bit is needed: 65535 and 65534 give 65534 + (1 >>
  // 1) = 65534, where a plain 16-bit sum would wrap.
  TINTORA_AVX2_INLINE static V MeanDown(V a, V b) {
    return _mm256_add_epi16(_mm256_and_si256(a, b), _mm256_srli_epi16(_mm256_xor_si256(a, b), 1));
  }
  // (side x (p + q) + middle x c) >> 16 in 32-bit lanes; the sum stays below 2^32.
  TINTORA_AVX2_INLINE static V Half(V p, V c, V q, V side, V middle) {
    // The weights obey 2 x side + middle = 65536, so the sum is at most 65535 x 65536. It can set
    // the top bit, hence the logical shift.
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(p, q), side),
                                              _mm256_mullo_epi32(c, middle)),
                             16);
  }
  TINTORA_AVX2_INLINE static V Weighted(V p, V c, V q, V side, V middle) {
    const V z = _mm256_setzero_si256();
    const V low = Half(_mm256_unpacklo_epi16(p, z), _mm256_unpacklo_epi16(c, z), _mm256_unpacklo_epi16(q, z),
                       _mm256_unpacklo_epi16(side, z), _mm256_unpacklo_epi16(middle, z));
    const V high = Half(_mm256_unpackhi_epi16(p, z), _mm256_unpackhi_epi16(c, z), _mm256_unpackhi_epi16(q, z),
                        _mm256_unpackhi_epi16(side, z), _mm256_unpackhi_epi16(middle, z));
    // Unpacking and packing both work within 128-bit blocks, so the lanes return to their original
    // order. Each value is at most 65535 by now, so the saturation changes nothing.
    return _mm256_packus_epi32(low, high);
  }
  // kKeep 1: the high word of each 32-bit pixel as it was; 2: the low word.
  template <int kKeep>
  TINTORA_AVX2_INLINE static V Keep(V filtered, V original) {
    // A set mask bit takes the word from original; 0xAA sets the odd words, which are bits 16-31
    // of each pixel.
    if constexpr (kKeep == 1) return _mm256_blend_epi16(filtered, original, 0xAA);
    if constexpr (kKeep == 2) return _mm256_blend_epi16(filtered, original, 0x55);
    return filtered;
  }
};

// The 16-bit operations here need AVX-512BW as well as the foundation set.
struct Avx512 {
  using V = __m512i;
  static constexpr int32_t kLanes = 32;
  TINTORA_AVX512_INLINE static V Load(const uint16_t* p) { return _mm512_loadu_si512(p); }
  TINTORA_AVX512_INLINE static void Store(uint16_t* p, V v) { _mm512_storeu_si512(p, v); }
  TINTORA_AVX512_INLINE static V Set(uint16_t x) { return _mm512_set1_epi16(static_cast<int16_t>(x)); }
  TINTORA_AVX512_INLINE static V MeanUp(V a, V b) { return _mm512_avg_epu16(a, b); }
  TINTORA_AVX512_INLINE static V MeanDown(V a, V b) {
    return _mm512_add_epi16(_mm512_and_si512(a, b), _mm512_srli_epi16(_mm512_xor_si512(a, b), 1));
  }
  TINTORA_AVX512_INLINE static V Half(V p, V c, V q, V side, V middle) {
    return _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_add_epi32(p, q), side),
                                              _mm512_mullo_epi32(c, middle)),
                             16);
  }
  TINTORA_AVX512_INLINE static V Weighted(V p, V c, V q, V side, V middle) {
    const V z = _mm512_setzero_si512();
    const V low = Half(_mm512_unpacklo_epi16(p, z), _mm512_unpacklo_epi16(c, z), _mm512_unpacklo_epi16(q, z),
                       _mm512_unpacklo_epi16(side, z), _mm512_unpacklo_epi16(middle, z));
    const V high = Half(_mm512_unpackhi_epi16(p, z), _mm512_unpackhi_epi16(c, z), _mm512_unpackhi_epi16(q, z),
                        _mm512_unpackhi_epi16(side, z), _mm512_unpackhi_epi16(middle, z));
    return _mm512_packus_epi32(low, high);
  }
  template <int kKeep>
  TINTORA_AVX512_INLINE static V Keep(V filtered, V original) {
    if constexpr (kKeep == 1) return _mm512_mask_blend_epi16(0xAAAAAAAAu, filtered, original);
    if constexpr (kKeep == 2) return _mm512_mask_blend_epi16(0x55555555u, filtered, original);
    return filtered;
  }
};

namespace avx2 {
using O = Avx2;
#define TINTORA_KERNEL TINTORA_AVX2_INLINE
#define TINTORA_KERNEL_OUTLINE TINTORA_AVX2
#include "framework/imaging/blur_simd_kernel.h"
#undef TINTORA_KERNEL_OUTLINE
#undef TINTORA_KERNEL
}  // namespace avx2

namespace avx512 {
using O = Avx512;
#define TINTORA_KERNEL TINTORA_AVX512_INLINE
#define TINTORA_KERNEL_OUTLINE TINTORA_AVX512
#include "framework/imaging/blur_simd_kernel.h"
#undef TINTORA_KERNEL_OUTLINE
#undef TINTORA_KERNEL
}  // namespace avx512

}  // namespace

bool BlurRowsAvx2(BlurLanes lanes, void* origin, intptr_t stride, int32_t width, int32_t first, int32_t end,
                  BlurSpacing spacing) {
  return avx2::Rows(lanes, origin, stride, width, first, end, spacing);
}

// On false no row has been touched, and the caller goes straight to the scalar rows.
bool BlurRowsAvx512(BlurLanes lanes, void* origin, intptr_t stride, int32_t width, int32_t first, int32_t end,
                    BlurSpacing spacing) {
  return avx512::Rows(lanes, origin, stride, width, first, end, spacing);
}

// With 32-bit pixels a vector spans 8 columns, so columns 0 up to 21 answer 16 and leave five to
// the caller.
int32_t BlurColumnsAvx2(BlurLanes lanes, void* origin, intptr_t stride, int32_t height, int32_t first, int32_t end,
                        BlurSpacing spacing) {
  return avx2::Columns(lanes, origin, stride, height, first, end, spacing);
}

int32_t BlurColumnsAvx512(BlurLanes lanes, void* origin, intptr_t stride, int32_t height, int32_t first,
                          int32_t end, BlurSpacing spacing) {
  return avx512::Columns(lanes, origin, stride, height, first, end, spacing);
}
