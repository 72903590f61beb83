#include "app/cells/tile_image.h"

CTileImage::CTileImage(int32_t bitsPerPixel) : CImageBase(0) {
  bits_per_pixel_ = bitsPerPixel;
  Allocate(kTileSize, kTileSize);
  row_bytes_ = GetRowBytes();
  row_stride_ = kTileSize;
}

CTileImage::~CTileImage() = default;

ResultCode CTileImage::LockPixels(void** pixels, const Point* at) {
  *pixels = nullptr;
  if (has_pixels_ == 0 || pixels_ == nullptr) return kResultGenericFailure;
  uint8_t* start = pixels_;
  if (at != nullptr) start += static_cast<intptr_t>(at->y) * row_bytes_ + static_cast<intptr_t>(at->x) * bytes_per_pixel_;
  *pixels = start;
  return kResultSuccess;
}
