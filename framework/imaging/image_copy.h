#pragma once
// Moving pixels between navigated areas and between images: copies that
// convert between 8, 16, 32 and 64 bits a pixel, the copy of the part two
// images share (reading a compressed source without decompressing it), the
// cyclic shift of an area in place and the tiling of a pattern.
//
// Depth conversions (v the source value; a 64-bit pixel is A16 R16 G16 B16):
//   8  -> 16: v x 257      8 -> 32: opaque grey      8 -> 64: opaque, v x 257
//   16 -> 8:  v / 257     16 -> 32: grey of v / 257  16 -> 64: opaque, v
//   32 -> 8:  (R+G+B) / 3   32 -> 16: (R+G+B) x 65535 / 765   32 -> 64: x 257
//   64 -> 8:  (R+G+B) / 768 64 -> 16: (R+G+B) / 3   64 -> 32: high bytes
// Divisions truncate; alpha is dropped toward 8 and 16 bits. 24-bit areas
// copy only to 24-bit areas; other pairs with them copy nothing and answer 0.
//
// Results: 0 success, 5 no memory or a navigator that could not be made,
// 6 a bad argument; an empty target is success with nothing done.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CImageBase;
class CImNavBase;

// A copy within one image is correct whichever way the areas overlap.
ResultCode CopyNavigatorPixels(CImNavBase* target, CImNavBase* source);
// The same-depth row copy; areas must be of one size.
ResultCode CopyNavigatorRows(CImNavBase* target, CImNavBase* source);
// Copies the part the two images share, anchored at their top-left corners;
// a compressed target is decompressed for the copy and compressed again.
ResultCode CopyImageOverlap(CImageBase* target, CImageBase* source);
// Decodes a compressed 32-bit or 8-bit image of the target's depth into the
// target area; the image must be at least as large as the area.
ResultCode CopyCompressedIntoNavigator(CImNavBase* target, CImageBase* source);
// Moves the contents right by offset.x and down by offset.y; what leaves one
// edge comes in at the opposite one.
ResultCode ScrollNavigatorWrapped(CImNavBase* nav, Point offset);
// Repeats the pattern over the target. The alignment, 0 to 4, picks the
// pattern column and row the tiling starts with: 0 the top-left, 1 and 2
// from the target's width or height, 3 from both, 4 about the centre. 32-bit
// and 8-bit areas only; other depths write nothing and answer 0.
ResultCode TileNavigator(CImNavBase* target, CImNavBase* pattern, int32_t alignment);
ResultCode TileImageInto(CImageBase* target, CImageBase* pattern, int32_t alignment);
