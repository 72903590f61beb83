#pragma once
// Navigators: the way into an image's pixels. A navigator is made over an
// image, or a rectangle of it, locks the pixels for its life and exposes the
// area's top-left pixel, the row stride, the width and the height, so that
// per-pixel loops walk rows with plain pointer arithmetic. Navigators are
// short-lived values on the stack; they do not own their image.
//
// Users test IsValid before anything else: a navigator over a null image, an
// image without pixels or an image held compressed is invalid, and its other
// fields mean nothing.
//
// Pixel (x, y) of the area, 0 <= x < width and 0 <= y < height, is element
// x of GetRow(y). Rows of 3-byte pixels are stepped by row bytes, since their
// padding is no whole number of pixels.
//
// Samples take signed 16.16 positions in the area's own pixel coordinates;
// the value 0 is the top-left pixel (centres are not offset).
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel.h"

class CImNavBase : public vCBaseObject {
 public:
  // With a rectangle: moved by the image's origin and clipped to the image; a
  // rectangle that misses the image becomes the empty area at (0, 0), which is
  // valid. Without one: the whole image.
  explicit CImNavBase(CImageBase* image, const Rect* rect = nullptr);
  virtual ~CImNavBase();

  CImNavBase(const CImNavBase&) = delete;
  CImNavBase& operator=(const CImNavBase&) = delete;

  // Unlocks before the navigator's end and leaves it invalid; answers the unlock's result.
  ResultCode Detach();

  int32_t IsValid() const { return valid_; }
  CImageBase* GetImage() const { return image_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  // The area in the image's own pixel coordinates.
  const Rect& GetRect() const { return rect_; }
  void* GetRowPointer() const { return row_; }
  int32_t GetStride() const { return stride_; }
  int32_t GetRowBytes() const { return row_bytes_; }
  int32_t GetBytesPerPixel() const { return bytes_per_pixel_; }

 protected:
  CImageBase* image_ = nullptr;
  int32_t valid_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  Rect rect_;
  Rect* rect_given_ = nullptr;
  void* row_ = nullptr;
  int32_t stride_ = 0;
  int32_t row_bytes_ = 0;
  int32_t bytes_per_pixel_ = 0;

 private:
  void Unlock();
};

// 32-bit ARGB pixels.
class CImNav : public CImNavBase {
 public:
  explicit CImNav(CImageBase* image, const Rect* rect = nullptr) : CImNavBase(image, rect) {}
  ~CImNav() override;

  CPixel* GetPixels() const { return static_cast<CPixel*>(row_); }
  CPixel* GetRow(int32_t y) const { return GetPixels() + static_cast<intptr_t>(y) * stride_; }

  void Fill(CPixel colour);
  // 1 at the first pixel with alpha below 255; 0 for an opaque or empty area.
  int32_t HasTransparency() const;
  // Replaces the alpha of every pixel, keeping red, green and blue.
  void SetAlpha(uint32_t alpha);
  // Bilinear sample with transparent black around the area; 0 outside
  // -1 <= cell < size, where nothing is read. Writes *out and answers out.
  CPixel* Sample(CPixel* out, int32_t x, int32_t y) const;
  // Bilinear sample of the area repeated in both directions; 0 for an empty area.
  CPixel* SampleWrapped(CPixel* out, int32_t x, int32_t y) const;
};

// Moves the area's pixels right by dx and down by dy (negative: left and up),
// those that leave one edge coming back in at the opposite edge. 5 when the
// scratch row cannot be had (nothing moves); 0 otherwise.
ResultCode RollNavigatorPixels(CImNav& nav, int32_t dx, int32_t dy);

// Byte pixels.
class CImNav8 : public CImNavBase {
 public:
  explicit CImNav8(CImageBase* image, const Rect* rect = nullptr) : CImNavBase(image, rect) {}
  ~CImNav8() override;

  uint8_t* GetPixels() const { return static_cast<uint8_t*>(row_); }
  uint8_t* GetRow(int32_t y) const { return GetPixels() + static_cast<intptr_t>(y) * stride_; }

  void Fill(uint8_t value);
  // As CImNav's, with 0 around the area. Inside, where all four neighbours
  // are the area's, read straight from the rows.
  uint8_t Sample(int32_t x, int32_t y) const {
    const int32_t xi = x >> 16;
    const int32_t yi = y >> 16;
    if (xi < 0 || yi < 0 || xi + 1 >= width_ || yi + 1 >= height_) return SampleAnywhere(x, y);
    const uint8_t* top = GetRow(yi) + xi;
    const uint8_t* bottom = top + stride_;
    return static_cast<uint8_t>(Bilerp8(top[0], top[1], bottom[0], bottom[1], (x >> 8) & 255, (y >> 8) & 255));
  }
  // The same at any position, each neighbour looked up on its own.
  uint8_t SampleAnywhere(int32_t x, int32_t y) const;
  // 0 for an empty area.
  uint8_t SampleWrapped(int32_t x, int32_t y) const;
};

// 16-bit pixels, read as one 16-bit quantity or as a high and a low byte.
class CImNav16 : public CImNavBase {
 public:
  explicit CImNav16(CImageBase* image, const Rect* rect = nullptr) : CImNavBase(image, rect) {}
  ~CImNav16() override;

  uint16_t* GetPixels() const { return static_cast<uint16_t*>(row_); }
  uint16_t* GetRow(int32_t y) const { return GetPixels() + static_cast<intptr_t>(y) * stride_; }

  void Fill(uint16_t value);
  // The elements at (column, row), (column + 1, row), (column, row + 1) and
  // (column + 1, row + 1); 0 for each one outside the area.
  void GetNeighbours(uint16_t* topLeft, uint16_t* topRight, uint16_t* bottomLeft, uint16_t* bottomRight,
                     int32_t column, int32_t row) const;
  // The bilinear sample of the high bytes (high set) or the low bytes.
  uint8_t Sample(int32_t x, int32_t y, int32_t high) const;
  // The same at float coordinates: the cell is the floor, the fractions are
  // rounded from (fraction x 255).
  uint8_t SampleFloat(float x, float y, int32_t high) const;
  // The 16-bit values interpolated as numbers with 8-bit weights.
  uint16_t Sample16(int32_t x, int32_t y) const;
  // High and low bytes interpolated apart: high << 8 | low.
  uint16_t SamplePair(int32_t x, int32_t y) const;
};

// 3-byte pixels; rows are stepped by row bytes.
class CImNav24 : public CImNavBase {
 public:
  explicit CImNav24(CImageBase* image, const Rect* rect = nullptr) : CImNavBase(image, rect) {}
  ~CImNav24() override;

  uint8_t* GetPixels() const { return static_cast<uint8_t*>(row_); }
  uint8_t* GetRow(int32_t y) const { return GetPixels() + static_cast<intptr_t>(y) * row_bytes_; }
};
