#pragma once
// Images over pixel memory that belongs to someone else (a tile's buffer, a row
// buffer, a plug-in plane), so that navigators, blurs and copies can run over it
// for the length of an operation. A wrapper never allocates, resizes,
// compresses or frees that memory; the memory must outlive the wrapper.
//
// Rows are packed as the base image lays them out: width x 4 bytes a row for
// CImWrapper, width x 2 for CIm16Wrapper. CIm24Wrapper keeps the 24-bit
// image's rule, so its rows are 3 x width bytes rounded up to a multiple of 4.
//
// Wrappers are made on the stack or with the allocation hooks; destroy(1)
// frees only the wrapper object.
#include <cstdint>

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

class CImWrapper : public CImage {
 public:
  // A 32-bit image of the size over the pixels.
  CImWrapper(int32_t width, int32_t height, void* pixels);
  // Forgets the pixels before the base image's destructor would free them.
  ~CImWrapper() override;

  void FreePixels() override;
  // 0, with size and pixels unchanged.
  ResultCode Resize(int32_t width, int32_t height) override;
  // 0 without compressing: the wrapped memory stays the pixels.
  ResultCode Compress() override;
};

class CIm16Wrapper : public CImage16 {
 public:
  CIm16Wrapper(int32_t width, int32_t height, void* pixels);
  ~CIm16Wrapper() override;

  void FreePixels() override;
  ResultCode Resize(int32_t width, int32_t height) override;
};

class CIm24Wrapper : public CImage24 {
 public:
  CIm24Wrapper(int32_t width, int32_t height, void* pixels);
  ~CIm24Wrapper() override;

  void FreePixels() override;
  ResultCode Resize(int32_t width, int32_t height) override;
};
