#pragma once
// The processor's vector intrinsics for the hand-written vector rows, and the
// attributes that compile a function for AVX2 or for AVX-512 (with the
// byte-permute and word dot-product extensions the compositing rows take;
// row_targets.h picks AVX-512 only where the processor has them). A function
// that uses a set's intrinsics carries its attribute, and so does every
// function that inlines it.
//
// GCC 12 takes the deliberately undefined first operands inside its AVX-512
// intrinsics for uninitialised values (fixed in GCC 13); the warning points
// into its own header, so it is silenced for that header only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "framework/imaging/row_targets.h"

#define TINTORA_AVX2 __attribute__((target("avx2")))
#define TINTORA_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
// AVX2 with fused multiply-adds, for the forms that run only where
// RowsHaveFma() (every processor with AVX2 but a few has both).
#define TINTORA_AVX2_FMA __attribute__((target("avx2,fma")))
#define TINTORA_AVX2_FMA_INLINE __attribute__((target("avx2,fma"), always_inline)) inline
#define TINTORA_AVX512 __attribute__((target(TINTORA_AVX512_TARGET)))
#define TINTORA_AVX512_INLINE __attribute__((target(TINTORA_AVX512_TARGET), always_inline)) inline
