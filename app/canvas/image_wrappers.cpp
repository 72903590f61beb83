#include "app/canvas/image_wrappers.h"

// Each constructor builds its base empty (no pixels of its own) and then points
// the image fields at the caller's memory. The allocated flag is set so that
// locks and navigators treat the memory as the image's pixels; the DIB flag stays
// clear, so rows follow the heap rule of the depth.
//
// The destructors clear the pixel pointer and the allocated flag before the base
// destructors run, because those free whatever pixel block the image holds.

CImWrapper::CImWrapper(int32_t width, int32_t height, void* pixels) : CImage(0) {
  width_ = width;
  height_ = height;
  bits_per_pixel_ = 32;
  bytes_per_pixel_ = 4;
  pixels_ = static_cast<uint8_t*>(pixels);
  has_pixels_ = 1;
}

CImWrapper::~CImWrapper() {
  pixels_ = nullptr;
  has_pixels_ = 0;
}

void CImWrapper::FreePixels() {}

ResultCode CImWrapper::Resize(int32_t, int32_t) { return kResultSuccess; }

ResultCode CImWrapper::Compress() { return kResultSuccess; }

CIm16Wrapper::CIm16Wrapper(int32_t width, int32_t height, void* pixels) : CImage16(0) {
  width_ = width;
  height_ = height;
  bits_per_pixel_ = 16;
  bytes_per_pixel_ = 2;
  pixels_ = static_cast<uint8_t*>(pixels);
  has_pixels_ = 1;
}

CIm16Wrapper::~CIm16Wrapper() {
  pixels_ = nullptr;
  has_pixels_ = 0;
}

void CIm16Wrapper::FreePixels() {}

ResultCode CIm16Wrapper::Resize(int32_t, int32_t) { return kResultSuccess; }

CIm24Wrapper::CIm24Wrapper(int32_t width, int32_t height, void* pixels) : CImage24(0) {
  width_ = width;
  height_ = height;
  bits_per_pixel_ = 24;
  bytes_per_pixel_ = 3;
  pixels_ = static_cast<uint8_t*>(pixels);
  has_pixels_ = 1;
}

CIm24Wrapper::~CIm24Wrapper() {
  pixels_ = nullptr;
  has_pixels_ = 0;
}

void CIm24Wrapper::FreePixels() {}

ResultCode CIm24Wrapper::Resize(int32_t, int32_t) { return kResultSuccess; }
