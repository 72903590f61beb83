// Run-length holding of 32-bit and 8-bit images. While an image is held
// compressed its pixel pointer is null and its has-pixels flag stays 1, so
// locks yield no pointer and navigators over it are invalid until Decompress.
// Surface (DIB) images are never compressed: the platform draws their pixels.
#include <cmath>

#include "framework/core/memory_hooks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/run_length.h"

namespace {

// The coding is kept only when it saves at least a fifth of the plain size.
bool WorthCoding(int32_t estimate, int32_t width, int32_t height) {
  const float plain = static_cast<float>(static_cast<int64_t>(width) * height);
  return estimate < static_cast<int64_t>(std::nearbyint(plain * 0.8f));
}

// Decodes every row of a compressed form into a block of its own; null when
// the block cannot be had.
template <typename Element, typename Form>
Element* DecodeAll(Form* form, int32_t width, int32_t height) {
  const uint64_t bytes = static_cast<uint64_t>(sizeof(Element)) * static_cast<uint64_t>(width) *
                         static_cast<uint64_t>(height);
  if (bytes > UINT32_MAX) return nullptr;
  auto* pixels = static_cast<Element*>(MemAlloc(static_cast<uint32_t>(bytes)));
  if (pixels == nullptr) return nullptr;
  for (int32_t y = 0; y < height && width > 0; ++y) {
    Element* out = pixels + static_cast<int64_t>(y) * width;
    form->SeekPixel(0, y);
    for (int32_t x = 0; x < width; ++x) out[x] = form->ReadPixel();
  }
  return pixels;
}

}  // namespace

ResultCode CImage::Compress() {
  if (dib_ != 0 || IsCompressed() != 0) return kResultSuccess;
  DeleteCompressedForm();
  CRLE* form = new CRLE();
  if (form == nullptr) return kResultOutOfMemory;
  if (!WorthCoding(form->EstimateImageSize(this), width_, height_)) {
    form->destroy(1);
    return kResultSuccess;
  }
  const ResultCode result = form->EncodeImage(this);
  if (result != kResultSuccess || form->IsCoded() == 0) {
    form->destroy(1);
    return result;
  }
  CImageBase::FreePixels();
  has_pixels_ = 1;
  compressed_ = form;
  return kResultSuccess;
}

int32_t CImage::IsCompressed() const { return compressed_ != nullptr && compressed_->IsCoded() == 1 ? 1 : 0; }

ResultCode CImage::Decompress() {
  if (dib_ != 0 || IsCompressed() == 0) return kResultSuccess;
  MemFree(pixels_);
  pixels_ = nullptr;
  CPixel* pixels = DecodeAll<CPixel>(compressed_, width_, height_);
  if (pixels == nullptr) return kResultOutOfMemory;
  DeleteCompressedForm();
  pixels_ = reinterpret_cast<uint8_t*>(pixels);
  return kResultSuccess;
}

void CImage::DeleteCompressedForm() {
  if (compressed_ != nullptr) compressed_->destroy(1);
  compressed_ = nullptr;
}

ResultCode CImage8::Compress() {
  if (dib_ != 0 || IsCompressed() != 0) return kResultSuccess;
  DeleteCompressedForm();
  CRLE8* form = new CRLE8();
  if (form == nullptr) return kResultOutOfMemory;
  if (!WorthCoding(form->EstimateImageSize(this), width_, height_)) {
    form->destroy(1);
    return kResultSuccess;
  }
  const ResultCode result = form->EncodeImage8(this);
  if (result != kResultSuccess || form->IsCoded() == 0) {
    form->destroy(1);
    return result;
  }
  CImageBase::FreePixels();
  has_pixels_ = 1;
  compressed_ = form;
  return kResultSuccess;
}

int32_t CImage8::IsCompressed() const { return compressed_ != nullptr && compressed_->IsCoded() == 1 ? 1 : 0; }

ResultCode CImage8::Decompress() {
  if (dib_ != 0 || IsCompressed() == 0) return kResultSuccess;
  MemFree(pixels_);
  pixels_ = nullptr;
  uint8_t* pixels = DecodeAll<uint8_t>(compressed_, width_, height_);
  if (pixels == nullptr) return kResultOutOfMemory;
  DeleteCompressedForm();
  pixels_ = pixels;
  return kResultSuccess;
}

void CImage8::DeleteCompressedForm() {
  if (compressed_ != nullptr) compressed_->destroy(1);
  compressed_ = nullptr;
}
