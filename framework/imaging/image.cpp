#include "framework/imaging/image.h"

#include <cstring>

#include "framework/core/memory_hooks.h"

namespace {

// The largest row a depth can need (rounded to 4 bytes, as surfaces and 24-bit
// rows are), so that a size whose block the hooks cannot serve is refused
// before any row arithmetic can overflow.
bool SizeFits(int32_t width, int32_t height, int32_t bytesPerPixel) {
  if (width < 0 || height < 0) return false;
  const int64_t row = (static_cast<int64_t>(width) * bytesPerPixel + 3) & ~int64_t{3};
  return row <= INT32_MAX && row * height <= UINT32_MAX;
}

}  // namespace

CImageBase::CImageBase(int32_t dib) : dib_(dib) { SetResourceWord(kResourceType); }

CImageBase::~CImageBase() { ReleasePixelStorage(); }

void CImageBase::ReleasePixelStorage() {
  // The context goes whatever the pixels were, so that one made over a heap
  // image is not left behind.
  ReleaseDC();
  if (dib_section_ != nullptr) {
    plat::DestroySurface(dib_section_);
  } else {
    MemFree(pixels_);
  }
  pixels_ = nullptr;
  dib_section_ = nullptr;
  has_pixels_ = 0;
}

void CImageBase::FreePixels() { ReleasePixelStorage(); }

ResultCode CImageBase::ResizeTo(Point size) { return Resize(size.x, size.y); }

ResultCode CImageBase::Resize(int32_t width, int32_t height) {
  // The same size reuses the block; an image that has none to reuse (never
  // allocated, freed, failed or held compressed) gets one.
  if (width != width_ || height != height_ || has_pixels_ == 0 || pixels_ == nullptr) {
    return Allocate(width, height);
  }
  ClearPixels();
  return kResultSuccess;
}

int32_t CImageBase::GetRowBytes() const {
  int64_t bytes = static_cast<int64_t>(bytes_per_pixel_) * width_;
  if (dib_ != 0) bytes = (bytes + 3) & ~int64_t{3};
  return static_cast<int32_t>(bytes);
}

// Stored where the pixels come, and again by a lock only where they changed:
// the bands of a render lock one image from several threads at once, and
// must then only read them.
void CImageBase::NoteRowLayout() {
  const int32_t bytes = GetRowBytes();
  const int32_t stride = bytes_per_pixel_ > 0 ? bytes / bytes_per_pixel_ : 0;
  if (row_bytes_ != bytes) row_bytes_ = bytes;
  if (row_stride_ != stride) row_stride_ = stride;
}

ResultCode CImageBase::LockPixels(void** pixels, const Point* at) {
  *pixels = nullptr;
  if (has_pixels_ == 0) return kResultGenericFailure;
  NoteRowLayout();
  uint8_t* start = pixels_;
  if (start != nullptr && at != nullptr) {
    start += static_cast<intptr_t>(bytes_per_pixel_) * at->x + static_cast<intptr_t>(at->y) * row_bytes_;
  }
  *pixels = start;
  return kResultSuccess;
}

ResultCode CImageBase::Lock(void** pixels) { return LockPixels(pixels, nullptr); }

ResultCode CImageBase::UnlockPixels(const Point*) { return kResultSuccess; }

ResultCode CImageBase::Unlock() { return UnlockPixels(nullptr); }

void CImageBase::ClearPixels() {
  if (has_pixels_ == 0 || pixels_ == nullptr) return;
  const int64_t bytes = static_cast<int64_t>(GetRowBytes()) * height_;
  if (bytes > 0) std::memset(pixels_, 0, static_cast<size_t>(bytes));
}

ResultCode CImageBase::Compress() { return kResultSuccess; }

int32_t CImageBase::IsCompressed() const { return 0; }

ResultCode CImageBase::Decompress() { return kResultSuccess; }

ResultCode CImageBase::Allocate(int32_t width, int32_t height) {
  if (dib_ != 0) return AllocateDIB(width, height);
  FreePixels();
  width_ = width;
  height_ = height;
  bytes_per_pixel_ = bits_per_pixel_ / 8;
  if (!SizeFits(width, height, bytes_per_pixel_)) return kResultOutOfMemory;
  const int64_t bytes = static_cast<int64_t>(GetRowBytes()) * height;
  pixels_ = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(bytes)));
  if (pixels_ == nullptr) return kResultOutOfMemory;
  has_pixels_ = 1;
  NoteRowLayout();
  ClearPixels();
  return kResultSuccess;
}

ResultCode CImageBase::AllocateDIB(int32_t width, int32_t height) {
  FreePixels();
  width_ = width;
  height_ = height;
  dib_ = 1;
  bytes_per_pixel_ = bits_per_pixel_ / 8;
  plat::SurfaceFormat format;
  format.width = width;
  format.height = height;
  format.bitsPerPixel = bits_per_pixel_;
  if (bits_per_pixel_ == 16) {
    format.redMask = 0xF800;
    format.greenMask = 0x07E0;
    format.blueMask = 0x001F;
  }
  // A surface row is rounded to 4 bytes like ours; a depth the surfaces lack
  // (64 bits) is refused there.
  dib_section_ = SizeFits(width, height, bytes_per_pixel_) ? plat::CreateSurface(format) : nullptr;
  if (dib_section_ == nullptr) {
    FreePixels();
    return kResultOutOfMemory;
  }
  pixels_ = static_cast<uint8_t*>(plat::SurfaceBits(dib_section_));
  has_pixels_ = 1;
  NoteRowLayout();
  ClearPixels();
  return kResultSuccess;
}

plat::DrawContext* CImageBase::GetDC() {
  if (dc_ == nullptr) {
    dc_ = plat::CreateMemoryContext();
    if (dc_ == nullptr) return nullptr;
    previous_bitmap_ = plat::SelectSurface(dc_, dib_section_);
  }
  return dc_;
}

void CImageBase::ReleaseDC() {
  if (dc_ != nullptr && previous_bitmap_ != nullptr) plat::SelectSurface(dc_, previous_bitmap_);
  plat::DestroyContext(dc_);
  dc_ = nullptr;
  previous_bitmap_ = nullptr;
}

CImage::CImage(int32_t dib) : CImageBase(dib) { bits_per_pixel_ = 32; }

CImage::CImage(int32_t width, int32_t height, int32_t dib) : CImage(dib) { Allocate(width, height); }

CImage::~CImage() { DeleteCompressedForm(); }

void CImage::FreePixels() {
  DeleteCompressedForm();
  CImageBase::FreePixels();
}
