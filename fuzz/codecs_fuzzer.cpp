// The platform's image codecs straight, under the imaging code's stream
// adapter: recognition, the header, then the whole picture locked in 32-bit
// ARGB and in 16-bit grey; pictures above the fuzz limit are only sized.
#include "framework/imaging/codec_streamer.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"
#include "platform/codecs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

namespace {

void LockWhole(plat::CodecBitmap* bitmap, int32_t width, int32_t height, plat::PixelFormat format) {
  plat::LockedBits bits;
  const plat::BitmapRect rect{0, 0, width, height};
  if (plat::LockCodecBitmap(bitmap, rect, plat::kLockRead, format, &bits) == plat::CodecStatus::kOk)
    plat::UnlockCodecBitmap(bitmap, &bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CStreamer streamer(&input.stream());
  plat::CodecBitmap* bitmap = nullptr;
  if (plat::LoadCodecImage(&streamer, &bitmap) == plat::CodecStatus::kOk && bitmap != nullptr) {
    int32_t width = 0;
    int32_t height = 0;
    float horizontal = 0;
    float vertical = 0;
    plat::CodecGuid format;
    plat::GetCodecImageFormat(bitmap, &format);
    plat::GetCodecImageResolution(bitmap, &horizontal, &vertical);
    if (plat::GetCodecImageSize(bitmap, &width, &height) == plat::CodecStatus::kOk && width > 0 && height > 0 &&
        static_cast<int64_t>(width) * height <= fuzz::kMaxFuzzPixels) {
      LockWhole(bitmap, width, height, plat::kPixelFormat32bppARGB);
      LockWhole(bitmap, width, height, plat::kPixelFormat16bppGrayScale);
    }
  }
  plat::DisposeCodecBitmap(bitmap);
  return 0;
}
