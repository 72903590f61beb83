#include "app/layers/image_wrappers.h"

// Each constructor builds its base empty (no pixels of its own) and then lends
// it the caller's memory; the destructors take it back before the base
// destructors run, because those free whatever pixel block the image holds.

CImWrapper::CImWrapper(int32_t width, int32_t height, void* pixels) : CImage(0) {
  LendPixels(width, height, 32, pixels);
}

CImWrapper::~CImWrapper() { DropLentPixels(); }

void CImWrapper::FreePixels() {}

ResultCode CImWrapper::Resize(int32_t, int32_t) { return kResultSuccess; }

ResultCode CImWrapper::Compress() { return kResultSuccess; }

CIm16Wrapper::CIm16Wrapper(int32_t width, int32_t height, void* pixels) : CImage16(0) {
  LendPixels(width, height, 16, pixels);
}

CIm16Wrapper::~CIm16Wrapper() { DropLentPixels(); }

void CIm16Wrapper::FreePixels() {}

ResultCode CIm16Wrapper::Resize(int32_t, int32_t) { return kResultSuccess; }

CIm24Wrapper::CIm24Wrapper(int32_t width, int32_t height, void* pixels) : CImage24(0) {
  LendPixels(width, height, 24, pixels);
}

CIm24Wrapper::~CIm24Wrapper() { DropLentPixels(); }

void CIm24Wrapper::FreePixels() {}

ResultCode CIm24Wrapper::Resize(int32_t, int32_t) { return kResultSuccess; }
