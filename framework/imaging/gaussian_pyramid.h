#pragma once
// An image kept as a pyramid of successively halved, smoothed copies, so that
// it can be drawn at small scales without aliasing: the view picks the levels
// around its display scale, brushes keep pyramids of their masks, fills and
// effects of their textures.
//
// Level 0 is ceil(W/2) x ceil(H/2) for a W x H source and every further level
// halves the one before, rounding up, down to the first level with a side
// below 2 (at most 24 levels). Levels have the source's depth: 8, 16 or 32
// bits a pixel. The source stays its owner's; the pyramid owns its levels.
//
// The halving filter is [1/4, 1/2, 1/4] in each direction, sampled at every
// second pixel, in integers. In 32-bit images colours are straight, and a
// transparent tap next to coloured ones borrows their colour before the taps
// are weighed, so the smaller levels show no dark fringe along transparent
// edges. In single-channel images the taps beyond the right edge count as 0.
//
// A pyramid is used on one thread at a time, by its owner.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/image.h"

class CGaussianPyramid : public vCBaseObject {
 public:
  static constexpr int32_t kMaxLevels = 24;

  // No levels, size 0 x 0.
  CGaussianPyramid();
  virtual ~CGaussianPyramid();

  CGaussianPyramid(const CGaussianPyramid&) = delete;
  CGaussianPyramid& operator=(const CGaussianPyramid&) = delete;

  // Destroys the levels and the kept scratch image; count and size become 0.
  void Clear();

  // Clears, then builds every level from the image. 0 for a null image and
  // for a 1 x 1 image (no levels); 25 for an image without pixels or without
  // area; 5 when a level or the scratch image cannot be allocated or the depth
  // is not 8, 16 or 32 bits (the levels made so far stay); else the first
  // failing halving's result, or 0.
  ResultCode Build(CImageBase* image);

  // Recomputes what the changed rectangle (right and bottom exclusive) of the
  // source touches in every level, without widening it by the filter's reach.
  // The pyramid must have been built from an image of the same size and depth.
  // 0 for a null image, a 1 x 1 image, an unbuilt pyramid and a rectangle that
  // misses the image; 25 as for Build; 5 when the scratch image cannot be made;
  // else the first failing halving's result, or 0.
  ResultCode UpdateRect(CImageBase* image, int32_t left, int32_t top, int32_t right, int32_t bottom);

  // trunc(log2(1 / scale)) - 1, at most count - 1; negative for scales above
  // 0.5 (and for scales of 0 or less, which have no level).
  int32_t GetLevelIndex(double scale) const;
  // Null for an index outside 0 to count - 1.
  CImageBase* GetLevel(int32_t index) const;
  // The smallest level still at least as large as the scale, the last level
  // for smaller scales, null for scales above 0.5 and when there are no levels.
  CImageBase* GetLevelForScale(double scale) const;

  int32_t GetLevelCount() const { return count_; }
  // The size of the image last built from; owners compare it with their image
  // to choose between a rebuild and an update.
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }

  // ReduceRect over the whole source.
  ResultCode Reduce(CImageBase* source, CImageBase* target, CImageBase* scratch);
  // Halves the rectangle of the source (right and bottom exclusive) into the
  // target: output columns left/2 to (right + 1)/2, rows top/2 to
  // (bottom + 1)/2, output pixel (x, y) centred on source pixel (2x, 2y). The
  // scratch image holds the filtered rows: the source's depth, at least
  // source width + 1 by 5. 6 when the three images do not share one depth of
  // 8, 16 or 32 bits or the scratch image is too small; 5 when one of them has
  // no pixels to navigate; else 0.
  ResultCode ReduceRect(CImageBase* source, CImageBase* target, CImageBase* scratch, int32_t left, int32_t top,
                        int32_t right, int32_t bottom);

 private:
  struct Span {
    int32_t first;
    int32_t end;
  };

  // The generating kernel: w(0) = a, w(+-1) = 1/4, w(+-2) = 1/4 - a/2, as
  // integer weights out of 257 along rows (8 bits in, 16 bits out) and out of
  // 256 down columns.
  void SetKernelParameter(float a);

  template <typename Pixel>
  void ReduceRows(const uint8_t* source, int32_t sourceRowBytes, int32_t sourceWidth, int32_t sourceHeight,
                  uint8_t* target, int32_t targetRowBytes, void* scratch, Span columns, Span rows) const;
  // The horizontal stage: source row y filtered at the output columns into one
  // scratch row.
  template <typename Pixel>
  void ReduceRow(const uint8_t* sourceRow, int32_t sourceWidth, void* filtered, Span columns) const;

  CImageBase* levels_[kMaxLevels] = {};
  int32_t count_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // Reused by UpdateRect: the source's depth, source width + 1 by 5.
  CImageBase* scratch_ = nullptr;
  float kernel_parameter_ = 0.5f;
  uint32_t row_weights_[5] = {};
  uint32_t column_weights_[5] = {};
};
