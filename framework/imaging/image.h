#pragma once
// The one raster type of the program. Every picture, mask, tile, off-screen
// window bitmap, brush shape and layer buffer is a CImageBase or derived from it.
//
// Pixel layout, shared by all depths:
//   - rows top row first; row y starts at the pixel pointer + y x row bytes, and
//     the pixels of a row are contiguous, left to right;
//   - row bytes = bytes per pixel x width on the heap (no padding); in a drawable
//     surface (the "DIB" form, which the platform's drawing code can draw into)
//     every row is rounded up to a multiple of 4 bytes;
//   - a 32-bit pixel is one CPixel 0xAARRGGBB with straight alpha.
//
// Images are resource objects (type code 'imag'), made with the allocation
// hooks and released through destroy(1). An image owns its heap pixels, its
// surface, its drawing context and its compressed form.
//
// Wrapper classes elsewhere point the pixel fields at memory they do not own;
// they override FreePixels to do nothing and Resize to answer 0 at once.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/pixel.h"
#include "platform/surfaces.h"

class vCStream;
class ResourceFileIndex;
class CRLE;

class CImageBase : public vCResourceObject {
 public:
  static constexpr uint32_t kResourceType = 0x696D6167;  // 'imag'

  // No pixels, size 0 x 0, 32 bits a pixel, origin (0, 0).
  explicit CImageBase(int32_t dib = 0);
  ~CImageBase() override;
  // An image owns its pixels: a member-wise copy would free them twice. The
  // classes that can be copied say how.
  CImageBase(const CImageBase&) = delete;
  CImageBase& operator=(const CImageBase&) = delete;

  // Drops the pixels (and the drawing context); size, depth and the DIB flag stay.
  virtual void FreePixels();
  virtual ResultCode ResizeTo(Point size);
  // A new size allocates fresh cleared pixels; the current size clears the
  // pixels in place.
  virtual ResultCode Resize(int32_t width, int32_t height);
  virtual int32_t GetRowBytes() const;
  virtual ResultCode GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) = 0;
  virtual ResultCode GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) = 0;
  // Sets *pixels to the pixel pointer, moved to the point when one is given
  // (unchecked), and records the row bytes and stride. 1 and null without
  // pixels; 0 and null while the pixels are held compressed.
  virtual ResultCode LockPixels(void** pixels, const Point* at);
  virtual ResultCode Lock(void** pixels);
  // Records nothing and answers 0; kept so every lock has its unlock.
  virtual ResultCode UnlockPixels(const Point* at);
  virtual ResultCode Unlock();
  // Every byte (row bytes x height) to zero.
  virtual void ClearPixels();
  virtual ResultCode Compress();
  virtual int32_t IsCompressed() const;
  virtual ResultCode Decompress();
  // Heap pixels, or a surface when the DIB flag is set. 5 when memory runs out
  // or the size cannot be held; the new size stays, without pixels.
  virtual ResultCode Allocate(int32_t width, int32_t height);
  // Pixels in a drawable surface; sets the DIB flag for good.
  virtual ResultCode AllocateDIB(int32_t width, int32_t height);

  // The drawing context with the image's surface selected into it, made on
  // first use; null when it cannot be made.
  plat::DrawContext* GetDC();
  void ReleaseDC();

  Rect GetBounds() const { return {0, 0, width_, height_}; }
  // The origin moves the coordinate space in which navigator rectangles are
  // given; the widget renderer sets it while it draws children into a shared bitmap.
  Point GetOrigin() const { return origin_; }
  void SetOrigin(Point origin) { origin_ = origin; }

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetBitsPerPixel() const { return bits_per_pixel_; }
  int32_t HasPixels() const { return has_pixels_; }
  int32_t IsDIB() const { return dib_; }
  uint8_t* GetPixels() const { return pixels_; }
  plat::Surface* GetDIBSection() const { return dib_section_; }
  // Stored when the pixels come, and by a lock after a change of size or depth.
  int32_t GetStoredRowBytes() const { return row_bytes_; }
  int32_t GetRowStride() const { return row_stride_; }
  int32_t GetBytesPerPixel() const { return bytes_per_pixel_; }

 protected:
  // Releases what FreePixels of this class releases; the destructor calls it.
  void ReleasePixelStorage();
  // The stored row bytes and stride from the size and depth.
  void NoteRowLayout();
  // Points the image at pixel memory of a caller's own, which it never frees:
  // the rows follow the heap rule of the depth. DropLentPixels forgets the
  // memory again before the destructors could free it.
  void LendPixels(int32_t width, int32_t height, int32_t bits_per_pixel, void* pixels) {
    width_ = width;
    height_ = height;
    bits_per_pixel_ = bits_per_pixel;
    bytes_per_pixel_ = bits_per_pixel / 8;
    pixels_ = static_cast<uint8_t*>(pixels);
    has_pixels_ = 1;
    NoteRowLayout();
  }
  void DropLentPixels() {
    pixels_ = nullptr;
    has_pixels_ = 0;
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bits_per_pixel_ = 32;
  int32_t has_pixels_ = 0;
  int32_t dib_ = 0;
  Point origin_;
  uint8_t* pixels_ = nullptr;
  plat::DrawContext* dc_ = nullptr;
  plat::Surface* dib_section_ = nullptr;
  plat::Surface* previous_bitmap_ = nullptr;
  int32_t row_bytes_ = 0;
  int32_t row_stride_ = 0;
  int32_t bytes_per_pixel_ = 0;
};

// The 32-bit image: one CPixel a pixel. It can hold its pixels run-length
// compressed; while it does, the pixel pointer is null, HasPixels stays 1 and
// navigators over it are invalid until Decompress.
class CImage : public CImageBase {
 public:
  explicit CImage(int32_t dib = 0);
  // The sized form: allocates at once. A failed allocation leaves an image
  // without pixels; callers test HasPixels or a navigator's valid flag.
  CImage(int32_t width, int32_t height, int32_t dib = 0);
  // A 32-bit heap copy of any image: of the source's size, its pixels
  // converted from the source's depth and read straight from a compressed
  // source. A null source, one without pixels or a failed allocation leaves
  // an image without pixels.
  explicit CImage(const CImageBase* source);
  CImage(const CImage& source);
  // Pixels have one owner; copies are made by construction only.
  CImage& operator=(const CImage&) = delete;
  ~CImage() override;

  void FreePixels() override;
  ResultCode GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) override;
  ResultCode GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) override;
  ResultCode Compress() override;
  int32_t IsCompressed() const override;
  ResultCode Decompress() override;

  CRLE* GetCompressedForm() const { return compressed_; }

 private:
  void DeleteCompressedForm();

  CRLE* compressed_ = nullptr;
};
