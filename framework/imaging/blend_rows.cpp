#include "framework/imaging/blend_rows.h"

#include <cstring>

#include "framework/imaging/composite_kernels.h"
#include "framework/imaging/over_rows_simd.h"
#include "framework/imaging/row_targets.h"
#include "framework/imaging/simd_intrinsics.h"

namespace {

// Which pixel goes on top, and with what alpha, for each mode.
struct Normal {
  static void Pair(CPixel source, CPixel destination, CPixel& top, CPixel& bottom) {
    top = source;
    bottom = destination;
  }
};
struct Behind {
  static void Pair(CPixel source, CPixel destination, CPixel& top, CPixel& bottom) {
    top = destination;
    bottom = source;
  }
};
struct NormalInside {
  static void Pair(CPixel source, CPixel destination, CPixel& top, CPixel& bottom) {
    // (source >> 8) x 256 stays below 2^32, so the top byte is the scaled source alpha.
    top = composite_kernels::WithAlpha(source, ((source >> 8) * ((destination >> 24) + 1)) >> 24);
    bottom = destination;
  }
};

template <typename M>
__attribute__((always_inline)) inline CPixel OverOf(CPixel source, CPixel destination) {
  CPixel top, bottom;
  M::Pair(source, destination, top, bottom);
  return composite_kernels::Over(top, bottom);
}

// The plain x86-64 form. A run of pixels computes only the rule its pixels
// take when they all take the same: on mixed pixels most runs need no opaque
// rule, onto an opaque picture every run needs nothing else.
template <typename M>
__attribute__((always_inline)) inline void Chunks(CPixel* out, const CPixel* source, const CPixel* destination,
                                                  int32_t count) {
  constexpr int32_t kChunk = 64;
  int32_t i = 0;
  for (; i + kChunk <= count; i += kChunk) {
    const CPixel* s = source + i;
    const CPixel* d = destination + i;
    CPixel* o = out + i;
    uint32_t opaque_rule = 0;
    for (int32_t j = 0; j < kChunk; ++j) {
      CPixel top, bottom;
      M::Pair(s[j], d[j], top, bottom);
      opaque_rule += static_cast<uint32_t>(composite_kernels::NeedsOpaqueRule(top, bottom));
    }
    if (opaque_rule == kChunk) {
      for (int32_t j = 0; j < kChunk; ++j) {
        CPixel top, bottom;
        M::Pair(s[j], d[j], top, bottom);
        o[j] = composite_kernels::Opaque(bottom, top);
      }
    } else if (opaque_rule != 0) {
      for (int32_t j = 0; j < kChunk; ++j) o[j] = OverOf<M>(s[j], d[j]);
    } else {
      for (int32_t j = 0; j < kChunk; ++j) {
        CPixel top, bottom;
        M::Pair(s[j], d[j], top, bottom);
        o[j] = composite_kernels::OverTranslucent(top, bottom);
      }
    }
  }
  for (; i < count; ++i) out[i] = OverOf<M>(source[i], destination[i]);
}

// Writing onto one of the inputs is the common case; the vector forms read a
// run before they write it, so that overlap is safe, and any other overlap
// takes the plain pixel-by-pixel order.
bool OverlapAllowsRuns(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  const CPixel* end = out + count;
  const bool apart = (end <= source || source + count <= out) && (end <= destination || destination + count <= out);
  return out == destination || out == source || apart;
}

template <typename M>
void Rows(OverTop top, CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  if (!OverlapAllowsRuns(out, source, destination, count)) {
    for (int32_t i = 0; i < count; ++i) out[i] = OverOf<M>(source[i], destination[i]);
    return;
  }
  switch (CurrentRowTarget()) {
    case kRowAvx512: OverRowAvx512(top, out, source, destination, count); return;
    case kRowAvx2: OverRowAvx2(top, out, source, destination, count); return;
    default: Chunks<M>(out, source, destination, count); return;
  }
}

}  // namespace

void BlendRowNormal(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  Rows<Normal>(OverTop::kSource, out, source, destination, count);
}

void BlendRowBehind(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  Rows<Behind>(OverTop::kDestination, out, source, destination, count);
}

void BlendRowNormalInside(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  Rows<NormalInside>(OverTop::kSourceInside, out, source, destination, count);
}

namespace {

// Rows whose columns need not line up with each other (a view's out of a
// display image, say): loads as they fall, stores aligned to 32 bytes, four
// vectors at a time. On short rows, and on long ones in the caches, the C
// library's copy measured about an eighth slower.
TINTORA_AVX2 void CopyRowAvx2(const CPixel* from, CPixel* out, int32_t count) {
  int32_t i = 0;
  for (; i < count && (reinterpret_cast<uintptr_t>(out + i) & 31u) != 0; ++i) out[i] = from[i];
  for (; i + 32 <= count; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 8));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 16));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 24));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i), a);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i + 8), b);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i + 16), c);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i + 24), d);
  }
  for (; i + 8 <= count; i += 8)
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i),
                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
  for (; i < count; ++i) out[i] = from[i];
}

}  // namespace

void CopyPixelRow(const CPixel* from, CPixel* out, int32_t count) {
  if (count <= 0) return;
  const RowTarget target = CurrentRowTarget();
  // From 4 KB on, the C library's copy: the processor's string copy, whose
  // stores of whole lines need not read them first, and past the caches
  // stores that bypass them. The view at zoom 1 drew about 11% faster so, and
  // pictures of 2048 x 2048 replaced in half the time; a picture of 256 x 256
  // in the caches, copied as one row, about 13% slower.
  constexpr int32_t kLibraryCopy = 1024;
  if ((target == kRowAvx2 || target == kRowAvx512) && count < kLibraryCopy) {
    CopyRowAvx2(from, out, count);
    return;
  }
  std::memcpy(out, from, sizeof(CPixel) * static_cast<size_t>(count));
}

void BlendRowReplace(CPixel* out, const CPixel* source, const CPixel* destination, int32_t count) {
  (void)destination;
  if (out == source || count <= 0) return;
  const uintptr_t to = reinterpret_cast<uintptr_t>(out);
  const uintptr_t from = reinterpret_cast<uintptr_t>(source);
  const uintptr_t bytes = sizeof(CPixel) * static_cast<uintptr_t>(count);
  if (to + bytes <= from || from + bytes <= to) {
    CopyPixelRow(source, out, count);
    return;
  }
  // Overlapping rows come out as a forward copy pixel by pixel leaves them.
  for (int32_t i = 0; i < count; ++i) out[i] = source[i];
}
