#include "framework/imaging/image_format_dispatch.h"

#include "framework/core/stream.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/psd_io.h"

// The program's own painting files are not recognised here yet: their preview
// reader is still to come.
ResultCode ReadImage(vCStream* stream, CImageBase* image, ImageResolution* resolution) {
  if (stream == nullptr) return kResultBadParameter;
  if (vCPsdIO::IsPsdStream(*stream) != 0) {
    vCPsdIO reader;
    return reader.Read(*stream, image);
  }
  if (DetectGdiplusFormat(stream) == 0) return kResultBadParameter;
  return DecodeWithGdiplus(stream, image, resolution);
}
