// The one road by which outside pictures come in: recognition, then the PSD
// reader (layer records and text layers included), the painting-file preview
// reader or the codecs, into a 32-bit and into an 8-bit image.
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  BuildCodecTypeLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  DetectImageFormat(&input.stream());
  if (fuzz::HoldsHugePicture(input.stream())) return 0;
  {
    CImage image;
    ImageResolution resolution{0, 0};
    LoadImageFromMemory(&input.block(), &image, &resolution);
  }
  {
    CImage8 image;
    ImageResolution resolution{0, 0};
    LoadImageFromMemory(&input.block(), &image, &resolution);
  }
  fuzz::ForgetReports();
  return 0;
}
