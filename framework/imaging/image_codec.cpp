/*
 * Moves pictures between a vCStream and a CImageBase through the platform's bitmap codecs, and
 * works out which readable file type a stream holds. Each function wraps the stream in a CStreamer
 * for the codec and keeps the codec bitmap in a BitmapHolder, so an early return still disposes
 * it. Detection puts the stream position back, so a decode can follow from the same place;
 * decoding and encoding do not. Pixels pass through a CImNavBase over the image, at 8, 16 or 32
 * bits a pixel.
 */
#include "framework/imaging/image_codec.h"

#include <cmath>
#include <cstring>

#include "framework/core/stream.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/codec_streamer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

// Stands in when EncodeWithGdiplus is given null options.
const ImageSaveOptions DefaultImageSaveOptions = {85, 72, 72};

namespace {

constexpr int32_t kFallbackResolution = 72;

// Disposes the bitmap when the scope ends.
struct BitmapHolder {
  // Stays null until a load or create call fills it, so the destructor also runs with null after a
  // failure.
  plat::CodecBitmap* bitmap = nullptr;
  BitmapHolder() = default;
  // Two holders of one bitmap would dispose it twice.
  BitmapHolder(const BitmapHolder&) = delete;
  BitmapHolder& operator=(const BitmapHolder&) = delete;
  ~BitmapHolder() { plat::DisposeCodecBitmap(bitmap); }
};

// Rounds to a whole number and accepts 1 to 10000; everything else, NaN and infinity included,
// becomes 72. So 299.7 gives 300, while 0.4 rounds to 0 and gives 72. The range test comes before
// the cast, which would be undefined for a double too large for int32_t.
int32_t ResolutionFrom(float value) {
  if (!std::isfinite(value)) return kFallbackResolution;
  const double rounded = std::round(static_cast<double>(value));
  return rounded >= 1 && rounded <= 10000 ? static_cast<int32_t>(rounded) : kFallbackResolution;
}

bool IsDecodableDepth(int32_t bits) { return bits == 8 || bits == 16 || bits == 32; }

}  // namespace

bool IsEqualCodecGuid(const plat::CodecGuid& a, const plat::CodecGuid& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
}

bool IsEqualCodecGuid(const CodecClassId& a, const CodecClassId& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
}

// Answers the id of the matching readable file type, or 0 when the codec cannot load the stream or
// no decoder leads to a known type.
int32_t DetectGdiplusFormat(vCStream* stream) {
  const int64_t position = stream != nullptr ? stream->GetPosition() : 0;
  plat::CodecGuid format;
  bool recognised;
  {
    // The inner scope disposes the bitmap, then the streamer, before the stream is moved back;
    // nothing of the codec is still using the stream by then.
    CStreamer streamer(stream);
    BitmapHolder image;
    recognised = plat::LoadCodecImage(&streamer, &image.bitmap) == plat::CodecStatus::kOk &&
                 plat::GetCodecImageFormat(image.bitmap, &format) == plat::CodecStatus::kOk;
  }
  if (stream != nullptr) stream->Seek(position);
  if (!recognised) return 0;

  int32_t count = 0;
  const plat::ImageCodecInfo* decoders = plat::ImageDecoders(count);
  for (int32_t i = 0; i < count; ++i) {
    const plat::ImageCodecInfo& decoder = decoders[i];
    if ((decoder.flags & plat::kCodecSupportsBitmap) == 0 || !IsEqualCodecGuid(decoder.formatId, format)) continue;
    // File types are looked up by text: a decoder described as "PNG" is sought as "PNG Image". A
    // description without an entry does not end the search; later decoders of the same format are
    // still tried.
    vCString description = decoder.formatDescription;
    description += u" Image";
    FileTypeEntry entry;
    if (FindReadableTypeByDescription(description, entry) == kResultSuccess) return entry.id;
  }
  return 0;
}

ResultCode DecodeWithGdiplus(vCStream* stream, CImageBase* image, ImageResolution* resolution) {
  // The depth is the caller's choice and is kept: the picture is converted to it, and the image is
  // untouched when this test fails.
  if (image == nullptr || !IsDecodableDepth(image->GetBitsPerPixel())) return kResultBadParameter;
  CStreamer streamer(stream);
  BitmapHolder bitmap;
  int32_t width = 0;
  int32_t height = 0;
  if (plat::LoadCodecImage(&streamer, &bitmap.bitmap) != plat::CodecStatus::kOk ||
      plat::GetCodecImageSize(bitmap.bitmap, &width, &height) != plat::CodecStatus::kOk)
    return kResultInvalidFile;
  // Refused before anything is allocated: no painting holds it.
  if (width > kMaxPictureSide || height > kMaxPictureSide) return kResultInvalidFile;

  if (resolution != nullptr) {
    // The query's status is not checked; a value left at 0 turns into 72 in ResolutionFrom.
    float horizontal = 0;
    float vertical = 0;
    plat::GetCodecImageResolution(bitmap.bitmap, &horizontal, &vertical);
    resolution->horizontal = ResolutionFrom(horizontal);
    resolution->vertical = ResolutionFrom(vertical);
  }

  // Even at an unchanged size this clears the pixels, which the row loop relies on for rows it
  // cannot read.
  const ResultCode resized = image->Resize(width, height);
  if (resized != kResultSuccess) return resized;
  CImNavBase navigator(image);
  if (navigator.IsValid() == 0) return kResultOutOfMemory;

  const int32_t bits = image->GetBitsPerPixel();
  // An 8-bit image is also read as 32-bit ARGB and reduced to gray below; 16-bit gray and 32-bit
  // rows already have the target's layout and are copied whole.
  const plat::PixelFormat format = bits == 16 ? plat::kPixelFormat16bppGrayScale : plat::kPixelFormat32bppARGB;
  auto* first_row = static_cast<uint8_t*>(navigator.GetRowPointer());
  const int32_t row_bytes = navigator.GetRowBytes();
  const int32_t columns = navigator.GetWidth();
  bool all_rows = true;
  for (int32_t y = 0; y < height; ++y) {
    plat::LockedBits locked;
    // One row is locked at a time, so a row that fails costs only itself: the loop goes on and the
    // error is reported at the end, with the other rows in place.
    const plat::BitmapRect rect{0, y, width, 1};
    if (plat::LockCodecBitmap(bitmap.bitmap, rect, plat::kLockRead, format, &locked) != plat::CodecStatus::kOk) {
      // The row keeps what the resize left in it: zeros.
      all_rows = false;
      continue;
    }
    const int32_t target_row = locked.stride > 0 ? y : height - 1 - y;
    uint8_t* target = first_row + static_cast<intptr_t>(target_row) * row_bytes;
    const auto* source = static_cast<const uint8_t*>(locked.scan0);
    if (bits == 8) {
      for (int32_t x = 0; x < columns; ++x, source += 4) {
        // The plain mean of the three colour bytes, rounded down; the fourth byte, alpha, is
        // ignored. Bytes 10, 20 and 40 give 70 / 3 = 23.
        target[x] = static_cast<uint8_t>((uint32_t{source[0]} + source[1] + source[2]) / 3);
      }
    } else {
      std::memcpy(target, source, static_cast<size_t>(columns) * static_cast<size_t>(bits / 8));
    }
    plat::UnlockCodecBitmap(bitmap.bitmap, &locked);
  }
  return all_rows ? kResultSuccess : kResultFileReadWriteError;
}

ResultCode EncodeWithGdiplus(vCStream* stream, CImageBase* image, const FileTypeEntry& entry,
                             const ImageSaveOptions* options) {
  if (image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  // An empty image counts as saved, though nothing is written to the stream.
  if (image->GetWidth() < 1 || image->GetHeight() < 1) return kResultSuccess;
  const int32_t bits = image->GetBitsPerPixel();
  // Rows of other depths would not fit the codec's 8-bit rows.
  if (!IsDecodableDepth(bits)) return kResultBadParameter;
  if (options == nullptr) options = &DefaultImageSaveOptions;

  CStreamer streamer(stream);
  CImNavBase navigator(image);
  if (navigator.IsValid() == 0) return kResultOutOfMemory;
  const int32_t width = navigator.GetWidth();
  const int32_t height = navigator.GetHeight();

  // There is room for one parameter only: for a 16-bit image the colour depth set further down
  // replaces a quality set here.
  plat::EncoderParameter parameter;
  int32_t parameter_count = 0;
  if (entry.mimeType == u"image/jpeg" || entry.mimeType == u"image/jp2") {
    parameter.category = plat::kEncoderQuality;
    parameter.valueType = plat::kEncoderValueLong;
    parameter.value = options->quality;
    parameter_count = 1;
  }

  // Declared after the streamer and the navigator, so it is disposed before either. At 32 bits it
  // refers directly to the image's rows, which must stay in place until the save is done.
  BitmapHolder bitmap;
  auto* first_row = static_cast<uint8_t*>(navigator.GetRowPointer());
  const int32_t row_bytes = navigator.GetRowBytes();
  if (bits == 32) {
    // The image's own rows, not a copy.
    if (plat::CreateCodecBitmapOver(width, height, row_bytes, plat::kPixelFormat32bppARGB, first_row,
                                    &bitmap.bitmap) != plat::CodecStatus::kOk)
      return kResultFileReadWriteError;
  } else {
    const plat::PixelFormat format = bits == 16 ? plat::kPixelFormat16bppGrayScale : plat::kPixelFormat8bppIndexed;
    if (plat::CreateCodecBitmap(width, height, format, &bitmap.bitmap) != plat::CodecStatus::kOk)
      return kResultFileReadWriteError;
    if (bits == 16) {
      parameter.category = plat::kEncoderColorDepth;
      parameter.valueType = plat::kEncoderValueLong;
      parameter.value = 16;
      parameter_count = 1;
    } else {
      plat::ImagePalette palette;
      palette.flags = plat::kPaletteGrayScale;
      palette.count = 256;
      // Entry i is the opaque gray of level i, so the image's bytes serve as indexes unchanged:
      // 128 gives 0xFF808080.
      for (uint32_t i = 0; i < 256; ++i) palette.entries[i] = 0xFF000000u + i * 0x010101u;
      plat::SetCodecBitmapPalette(bitmap.bitmap, palette);
    }
    // A surface row may carry padding past the pixels; only the pixels go.
    const size_t copied = static_cast<size_t>(width) * static_cast<size_t>(bits / 8);
    for (int32_t y = 0; y < height; ++y) {
      plat::LockedBits locked;
      const plat::BitmapRect rect{0, y, width, 1};
      if (plat::LockCodecBitmap(bitmap.bitmap, rect, plat::kLockWrite, format, &locked) != plat::CodecStatus::kOk)
        continue;
      std::memcpy(locked.scan0, first_row + static_cast<intptr_t>(y) * row_bytes, copied);
      plat::UnlockCodecBitmap(bitmap.bitmap, &locked);
    }
  }
  plat::SetCodecBitmapResolution(bitmap.bitmap, static_cast<float>(options->horizontalResolution),
                                 static_cast<float>(options->verticalResolution));

  // The class id and the codec's GUID are separate types, so the bytes are copied across; the
  // assertion stops the build if their sizes ever differ.
  plat::CodecGuid encoder;
  static_assert(sizeof(encoder.bytes) == sizeof(entry.encoderClassId.bytes));
  std::memcpy(encoder.bytes, entry.encoderClassId.bytes, sizeof(encoder.bytes));
  const plat::CodecStatus saved =
      plat::SaveCodecBitmap(bitmap.bitmap, &streamer, encoder, parameter_count > 0 ? &parameter : nullptr,
                            parameter_count);
  return saved == plat::CodecStatus::kOk ? kResultSuccess : kResultFileReadWriteError;
}
