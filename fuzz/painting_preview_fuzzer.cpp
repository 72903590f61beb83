// The preview reader of painting files, into a 32-bit and an 8-bit image.
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/painting_preview.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  BuildCodecTypeLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::InputStream input(data, size);
    // One check serves both reads below: it looks through the chunk payloads, or at the whole
    // stream when the header is not a painting's, and drops the input before either image is
    // decoded.
    if (fuzz::HoldsHugePicture(input.stream())) return 0;
  }
  {
    fuzz::InputStream input(data, size);
    CImage image;
    vCTNPtgIO().Read(input.stream(), &image);
  }
  {
    // A fresh stream over the same bytes, since the first read moved its own.
    fuzz::InputStream input(data, size);
    CImage8 image;
    vCTNPtgIO().Read(input.stream(), &image);
  }
  fuzz::ForgetReports();
  return 0;
}
