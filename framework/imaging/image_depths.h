#pragma once
// The images besides the 32-bit CImage. They share the layout, fields and
// operations of CImageBase and differ in depth and in what they can do:
//   CImage8   one byte a pixel (masks, selections, grey images, brush shapes);
//             heap only; can be held run-length compressed like CImage.
//   CImage16  one 16-bit unit a pixel: one 16-bit quantity (grey) or two bytes
//             (high and low, read apart by CImNav16); in a surface a 5-6-5 RGB pixel.
//   CImage24  three bytes a pixel, every row padded to 4 bytes, heap or surface.
//   CImage64  eight bytes a pixel (four 16-bit channels, or 64 flag bits); heap only.
// Only the 8-bit image can be loaded from the resource files.
#include <cstdint>

#include "framework/imaging/image.h"

class CRLE8;

class CImage8 : public CImageBase {
 public:
  CImage8();
  // The sized form; a failed allocation leaves the image without pixels.
  CImage8(int32_t width, int32_t height);
  ~CImage8() override;

  void FreePixels() override;
  ResultCode GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) override;
  ResultCode GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) override;
  ResultCode Compress() override;
  int32_t IsCompressed() const override;
  ResultCode Decompress() override;

  CRLE8* GetCompressedForm() const { return compressed_; }

 private:
  void DeleteCompressedForm();

  CRLE8* compressed_ = nullptr;
};

class CImage16 : public CImageBase {
 public:
  explicit CImage16(int32_t dib = 0);
  // The sized form; with the DIB flag the pixels are a 5-6-5 surface.
  CImage16(int32_t width, int32_t height, int32_t dib = 0);
  ~CImage16() override;

  // 16-bit images are not kept in the resource files: both report error 10 and
  // answer 0, leaving the image as it was.
  ResultCode GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) override;
  ResultCode GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) override;
};

class CImage24 : public CImageBase {
 public:
  explicit CImage24(int32_t dib = 0);
  ~CImage24() override;

  // 3 x width rounded up to a multiple of 4, heap or surface.
  int32_t GetRowBytes() const override;
  // As CImage16's.
  ResultCode GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) override;
  ResultCode GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) override;
};

class CImage64 : public CImageBase {
 public:
  // Allocates at once; a failure leaves the image without pixels.
  CImage64(int32_t width, int32_t height);
  ~CImage64() override;

  // Answer 10 without a report.
  ResultCode GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) override;
  ResultCode GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) override;
};
