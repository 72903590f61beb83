// The one road by which outside pictures come in: recognition, then the PSD
// reader (layer records and text layers included), the painting-file preview
// reader or the codecs, into a 32-bit and into an 8-bit image. A picture read
// from a format the program also writes without loss (PSD, BMP, PNG, TIFF)
// must write in it and read back to the same pixels: a broken round trip
// stops the run like a crash.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"

namespace {

// The name of the writer of the type when pictures come back from it as they
// went in; empty otherwise.
vCString LosslessWriter(int32_t type) {
  if (type == kFileTypePsd) return vCString(u"PSD");
  FileTypeEntry entry;
  if (GetFileTypeEntry(type, entry) != kResultSuccess) return vCString();
  if (entry.mimeType == u"image/bmp") return vCString(u"BMP");
  if (entry.mimeType == u"image/png") return vCString(u"PNG");
  if (entry.mimeType == u"image/tiff") return vCString(u"TIFF");
  return vCString();
}

bool SamePixels(const CImageBase& a, const CImageBase& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  const size_t row = static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(a.GetBitsPerPixel() / 8);
  for (int32_t y = 0; y < a.GetHeight(); ++y) {
    const auto* pa = static_cast<const uint8_t*>(a.GetPixels()) + static_cast<intptr_t>(y) * a.GetRowBytes();
    const auto* pb = static_cast<const uint8_t*>(b.GetPixels()) + static_cast<intptr_t>(y) * b.GetRowBytes();
    if (std::memcmp(pa, pb, row) != 0) return false;
  }
  return true;
}

template <typename Image>
void MustWriteAndReadBack(Image& image, int32_t type, const ImageResolution& resolution) {
  const vCString writer = LosslessWriter(type);
  if (writer.IsEmpty() || image.HasPixels() == 0 || image.GetWidth() < 1 || image.GetHeight() < 1) return;
  ImageSaveOptions options = DefaultImageSaveOptions;
  options.horizontalResolution = resolution.horizontal;
  options.verticalResolution = resolution.vertical;
  vCMemFile written;
  const ResultCode wrote = WriteImage(&written, &image, writer, &options);
  if (wrote != kResultSuccess) {
    std::fprintf(stderr, "Picture round trip: type %d refuses to write what it read (%d)\n", type, wrote);
    std::abort();
  }
  written.Rewind();
  Image again;
  ImageResolution back{0, 0};
  const ResultCode read = LoadImageFromStream(&written, &again, &back);
  const bool resolution_kept =
      type == kFileTypePsd || (back.horizontal == resolution.horizontal && back.vertical == resolution.vertical);
  if (read != kResultSuccess || !SamePixels(image, again) || !resolution_kept) {
    std::fprintf(stderr, "Picture round trip: type %d reads back %s (%d)\n", type,
                 read != kResultSuccess ? "with a failure" : !resolution_kept ? "another resolution" : "other pixels",
                 read);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  BuildCodecTypeLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  const int32_t type = DetectImageFormat(&input.stream());
  if (fuzz::HoldsHugePicture(input.stream())) return 0;
  {
    CImage image;
    ImageResolution resolution{0, 0};
    if (LoadImageFromMemory(&input.block(), &image, &resolution) == kResultSuccess)
      MustWriteAndReadBack(image, type, resolution);
  }
  {
    CImage8 image;
    ImageResolution resolution{0, 0};
    if (LoadImageFromMemory(&input.block(), &image, &resolution) == kResultSuccess)
      MustWriteAndReadBack(image, type, resolution);
  }
  fuzz::ForgetReports();
  return 0;
}
