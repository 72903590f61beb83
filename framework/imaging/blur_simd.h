#pragma once
// The passes of the line filter of blur.cpp in vector form, for AVX2 and for
// AVX-512: the column pass filters a vector of adjacent columns at a time in
// place, the row pass filters each row in a scratch copy padded with its end
// values. Both give exactly the scalar passes' samples. Internal to the
// imaging library.
#include <cstdint>

// Which 16-bit lanes of the pixels are filtered.
enum class BlurLanes : int32_t {
  kSamples16,  // 16-bit pixels
  kLowHalf32,  // bits 0-15 of 32-bit pixels
  kHighHalf32,  // bits 16-31
  kBothHalves32,  // both, each on its own
};

// The widest spacing of the filter and the weight (0 to 65536) of its stage.
struct BlurSpacing {
  uint32_t top;
  uint32_t weight;
};

// Rows first up to end of an area of the given width; false (nothing done)
// when the scratch rows cannot be had.
bool BlurRowsAvx2(BlurLanes lanes, void* origin, intptr_t stride, int32_t width, int32_t first, int32_t end,
                  BlurSpacing spacing);
bool BlurRowsAvx512(BlurLanes lanes, void* origin, intptr_t stride, int32_t width, int32_t first, int32_t end,
                    BlurSpacing spacing);
// Columns first up to end of an area of the given height; the columns of a
// last part narrower than a vector are left to the caller, and the first
// column not done is answered.
int32_t BlurColumnsAvx2(BlurLanes lanes, void* origin, intptr_t stride, int32_t height, int32_t first, int32_t end,
                        BlurSpacing spacing);
int32_t BlurColumnsAvx512(BlurLanes lanes, void* origin, intptr_t stride, int32_t height, int32_t first, int32_t end,
                          BlurSpacing spacing);
