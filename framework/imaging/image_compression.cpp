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

// A new coded form of the image's pixels, or null when the image is to stay
// plain (*result then says why: 0 when coding would not pay).
template <typename Form, typename Image, typename Encode>
Form* CodeImage(Image* image, int32_t width, int32_t height, Encode encode, ResultCode* result) {
  *result = kResultSuccess;
  Form* form = new Form();
  if (form == nullptr) {
    *result = kResultOutOfMemory;
    return nullptr;
  }
  if (!WorthCoding(form->EstimateImageSize(image), width, height)) {
    form->destroy(1);
    return nullptr;
  }
  *result = encode(form, image);
  if (*result != kResultSuccess || form->IsCoded() == 0) {
    form->destroy(1);
    return nullptr;
  }
  return form;
}

}  // namespace

ResultCode CImage::Compress() {
  if (dib_ != 0 || IsCompressed() != 0) return kResultSuccess;
  DeleteCompressedForm();
  ResultCode result;
  CRLE* form = CodeImage<CRLE>(
      this, width_, height_, [](CRLE* f, CImage* image) { return f->EncodeImage(image); }, &result);
  if (form == nullptr) return result;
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
  ResultCode result;
  CRLE8* form = CodeImage<CRLE8>(
      this, width_, height_, [](CRLE8* f, CImage8* image) { return f->EncodeImage8(image); }, &result);
  if (form == nullptr) return result;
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
