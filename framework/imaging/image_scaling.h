#pragma once
// Copies from one navigated area or image into another of a different size:
// a bilinear scaled copy in 16.16 fixed point with an optional box filter for
// reductions by two or more, the same reading a run-length compressed source
// without decompressing it, a resampler that weighs colours by alpha, a
// nearest-neighbour copy, a resampler of a float source rectangle, a
// source-atop merge and a nine-slice stretch for frames and borders.
//
// The scaled and nearest copies read and write 32-bit areas as ARGB and any
// other depth as bytes; 8-bit into 32-bit gives opaque grey, 32-bit into
// 8-bit the truncated (R + G + B) / 3. The resamplers and the merge are
// 32-bit only.
//
// For a source sw x sh and a target tw x th the steps are dx = sw * 65536 / tw
// and dy = sh * 65536 / th (16.16 source pixels per target pixel). Source
// sizes must stay below 32767 so that positions fit 16.16; ScaledCopy refuses
// larger ones.
//
// Results: 0 success, 5 no memory or a navigator over a whole image that
// could not be made, 6 a bad argument or a compressed image where none is
// allowed. An empty target, or an empty source, is success with nothing done;
// sources of the target's size are copied as they are.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CImageBase;
class CImNavBase;

// With box set and both steps at least 2 source pixels, the box filter.
ResultCode ScaledCopy(CImNavBase* target, CImNavBase* source, int32_t box);
// Whole images; a compressed source is read without decompressing it, a
// compressed target is decompressed and compressed again after success.
ResultCode CopyImageInto(CImageBase* target, CImageBase* source, int32_t box);
// Reads a compressed 32-bit or 8-bit image along its rows; edges repeat the
// edge pixels and channels are mixed without weighting by alpha.
ResultCode ScaledCopyFromCompressed(CImNavBase* target, CImageBase* source, int32_t box);

// Bilinear with colours weighed by alpha; reductions by two or more in either
// direction average boxes of at least one pixel.
ResultCode ResampleNavigator(CImNavBase* target, CImNavBase* source);
ResultCode ResampleImage(CImageBase* target, CImageBase* source);

ResultCode NearestCopy(CImNavBase* target, CImNavBase* source);
ResultCode NearestCopyImage(CImageBase* target, CImageBase* source);
ResultCode NearestCopyFromCompressed(CImNavBase* target, CImageBase* source);

// The target area spans the given rectangle of the source image.
ResultCode ResampleRectInto(CImNavBase* target, CImageBase* source, const RRect& rect);

// Plain box averages, alpha averaged like the colours; a box without pixels
// leaves its target pixel as it is.
ResultCode BoxShrinkCopy(CImNavBase* target, CImNavBase* source);
ResultCode BoxShrinkFromCompressed(CImNavBase* target, CImageBase* source);

// Source-atop: the source is laid over the target within the target's
// coverage; the target keeps its alpha.
ResultCode MergeNavigatorOver(CImNavBase* target, CImNavBase* source);
ResultCode MergeImageOver(CImageBase* target, CImageBase* source);

// Nine slices: the corners (a third of the source a side, at most half the
// target) are copied as they are, the edges and the centre scaled, or tiled
// with tile set.
ResultCode StretchImageInto(CImageBase* target, CImageBase* source, int32_t tile);
