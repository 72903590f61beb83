#pragma once
// Pictures whose header declares more pixels than a fuzz run should spend its
// time on. The codecs take pictures up to 2^28 pixels, and a few hundred bytes
// of run-length data can legitimately declare one: decoding it is correct but
// takes seconds under the sanitizers, and a fuzzer stuck on such inputs
// learns nothing. The picture targets pass over inputs that hold one.
#include <cstdint>

#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/imaging/codec_streamer.h"
#include "framework/imaging/painting_preview.h"
#include "framework/imaging/psd_io.h"
#include "platform/codecs.h"

namespace fuzz {

inline constexpr int64_t kMaxFuzzPixels = int64_t{1} << 22;

// Whether the stream's position holds a PSD header declaring more than
// kMaxFuzzPixels. A PSD whose merged image is compressed in a way the reader
// skips still gets an image of the declared size, so a few bytes can ask for
// gigabytes. The position is put back.
inline bool HugePsdPicture(vCStream& stream) {
  if (vCPsdIO::IsPsdStream(stream) == 0) return false;
  // Signature, version and reserved bytes, the channel count, then the sides.
  const int64_t position = stream.GetPosition();
  uint32_t height = 0;
  uint32_t width = 0;
  const bool huge = stream.Seek(position + 14) == kResultSuccess && stream.ReadUInt32BE(height) == kResultSuccess &&
                    stream.ReadUInt32BE(width) == kResultSuccess &&
                    (height > kMaxFuzzPixels || width > kMaxFuzzPixels ||
                     int64_t{height} * width > kMaxFuzzPixels);
  stream.Seek(position);
  return huge;
}

// Whether a codec, or the PSD reader, recognises a picture at the stream's
// position whose header declares more than kMaxFuzzPixels. The position is
// put back.
inline bool HugePicture(vCStream& stream) {
  if (HugePsdPicture(stream)) return true;
  const int64_t position = stream.GetPosition();
  bool huge = false;
  {
    CStreamer streamer(&stream);
    plat::CodecBitmap* bitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    if (plat::LoadCodecImage(&streamer, &bitmap) == plat::CodecStatus::kOk &&
        plat::GetCodecImageSize(bitmap, &width, &height) == plat::CodecStatus::kOk)
      huge = static_cast<int64_t>(width) * height > kMaxFuzzPixels;
    plat::DisposeCodecBitmap(bitmap);
  }
  stream.Seek(position);
  return huge;
}

// The same for every chunk payload of a painting file, and for the whole
// stream when it is not one. The position is put back.
inline bool HoldsHugePicture(vCStream& stream) {
  const int64_t start = stream.GetPosition();
  bool huge = false;
  const int32_t header = CheckPaintingHeader(stream);
  if (header == kPaintingHeaderOlderGenerator || header == kPaintingHeaderCurrentGenerator) {
    const int64_t length = stream.GetLength();
    int64_t at = stream.GetPosition();
    while (!huge && at + 12 <= length) {
      uint32_t tag = 0;
      int64_t size = 0;
      if (stream.Seek(at) != kResultSuccess || stream.ReadUInt32(tag) != kResultSuccess ||
          stream.ReadInt64(size) != kResultSuccess || size <= 0 || size > length - at - 12)
        break;
      huge = HugePicture(stream);
      at += 12 + size;
    }
  } else {
    stream.Seek(start);
    huge = HugePicture(stream);
  }
  stream.Seek(start);
  return huge;
}

// The same for the data of every entry of a resource file's index (an image
// resource: its byte count, then the picture).
inline bool IndexHoldsHugePicture(vCStream& stream, const ResourceFileIndex& index) {
  const int64_t start = stream.GetPosition();
  bool huge = false;
  for (int32_t i = 0; i < index.GetCount() && !huge; ++i) {
    vCString name;
    uint32_t size = 0;
    if (stream.Seek(index.GetEntry(i).offset + 12) == kResultSuccess &&
        ReadResourceString(stream, name, true) == kResultSuccess && stream.ReadUInt32(size) == kResultSuccess)
      huge = HoldsHugePicture(stream);
  }
  stream.Seek(start);
  return huge;
}

}  // namespace fuzz
