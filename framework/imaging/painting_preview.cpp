#include "framework/imaging/painting_preview.h"

#include <cstring>

#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr char kBanner[] = "Vantrel Design Project file. ";
constexpr int32_t kBannerLength = 29;
static_assert(sizeof(kBanner) - 1 == kBannerLength);

int64_t Remaining(vCStream& stream) { return stream.GetLength() - stream.GetPosition(); }

// Where the generator name's line ends, when the 9 bytes read name a known
// generator; 0 otherwise.
int32_t GeneratorNameEnd(const char* name, int32_t& answer) {
  if (std::memcmp(name, "Tintora 2", 9) == 0) {
    answer = kPaintingHeaderCurrentGenerator;
    return 11;
  }
  if (std::memcmp(name, "Tintora", 7) == 0) {
    answer = kPaintingHeaderOlderGenerator;
    return 9;
  }
  if (std::memcmp(name, "Lumivard", 8) == 0) {
    answer = kPaintingHeaderOlderGenerator;
    return 10;
  }
  answer = kPaintingHeaderUnknownGenerator;
  return 0;
}

struct ChunkHeader {
  uint32_t tag = 0;
  int64_t size = 0;
};

ResultCode ReadChunkHeader(vCStream& stream, ChunkHeader& header) {
  int32_t tag = 0;
  ResultCode code = stream.ReadInt32(tag);
  if (code != kResultSuccess) return code;
  uint64_t size = 0;
  code = stream.ReadUInt64(size);
  if (code != kResultSuccess) return code;
  header.tag = static_cast<uint32_t>(tag);
  header.size = static_cast<int64_t>(size);
  return kResultSuccess;
}

// A size read from the file is used only when its payload lies wholly within
// the stream, so nothing is allocated or read for bytes that are not there.
bool PayloadFits(const ChunkHeader& header, int64_t chunk_start, int64_t length) {
  return header.size > 0 && header.size <= length - chunk_start - kChunkHeaderSize;
}

// Copies the next n bytes of the stream into the memory stream, which is left
// at its start.
ResultCode CopyPayload(vCStream& stream, int64_t n, vCMemFile& target) {
  ResultCode code = target.Extend(n);
  if (code != kResultSuccess) return code;
  // Extend keeps the length within one block, so n fits a raw read.
  code = stream.ReadRaw(target.GetBlock()->data, static_cast<int32_t>(n));
  if (code != kResultSuccess) return code;
  // A preview goes through the dispatch again; one that is itself a painting
  // file would nest the reader once per level, each with a copy of its
  // payload, as deep as a crafted file cares to go.
  if (IsPaintingFile(target) != 0) return kResultInvalidFile;
  return kResultSuccess;
}

// The preview decoded as stored.
ResultCode DecodeStraight(vCStream& stream, int64_t n, CImageBase* image) {
  vCMemFile payload;
  ResultCode code = CopyPayload(stream, n, payload);
  if (code != kResultSuccess) return code;
  return LoadImageFromStream(&payload, image, nullptr);
}

ResultCode DecodeOnBackground(vCStream& stream, int64_t n, CPixel background, CImageBase* image) {
  vCMemFile payload;
  ResultCode code = CopyPayload(stream, n, payload);
  if (code != kResultSuccess) return code;
  if (PixelAlpha(background) == 0) return LoadImageFromStream(&payload, image, nullptr);

  CImage preview;
  code = ReadImage(&payload, &preview, nullptr);
  if (code != kResultSuccess) return code;
  if (preview.HasPixels() == 0) return kResultOutOfMemory;
  // Refused before the resize so that an image of another depth keeps its pixels.
  const int32_t bits = image->GetBitsPerPixel();
  if (bits != 32 && bits != 8) return kResultOutOfMemory;
  code = image->Resize(preview.GetWidth(), preview.GetHeight());
  if (code != kResultSuccess) return code;

  CImNav source(&preview);
  if (source.IsValid() == 0) return kResultOutOfMemory;
  const int32_t width = preview.GetWidth();
  const int32_t height = preview.GetHeight();
  if (bits == 32) {
    CImNav target(image);
    if (target.IsValid() == 0) return kResultOutOfMemory;
    for (int32_t y = 0; y < height; ++y) {
      const CPixel* from = source.GetRow(y);
      CPixel* to = target.GetRow(y);
      for (int32_t x = 0; x < width; ++x) to[x] = LayPixelOnBackground(from[x], background);
    }
  } else {
    CImNav8 target(image);
    if (target.IsValid() == 0) return kResultOutOfMemory;
    const CPixel opaque = background | 0xFF000000u;
    for (int32_t y = 0; y < height; ++y) {
      const CPixel* from = source.GetRow(y);
      uint8_t* to = target.GetRow(y);
      for (int32_t x = 0; x < width; ++x) {
        const CPixel c = LayPixelOnBackground(from[x], opaque);
        to[x] = static_cast<uint8_t>((PixelRed(c) + PixelGreen(c) + PixelBlue(c)) / 3);
      }
    }
  }
  return kResultSuccess;
}

// A current file's 0xFF003081 at chunk_start: the 0xFF003B00 right after it
// when there is one, else its own payload.
ResultCode DecodePreviewPair(vCStream& stream, int64_t chunk_start, int64_t n, int64_t length,
                             CImageBase* image) {
  const int64_t payload = stream.GetPosition();
  const int64_t next = chunk_start + kChunkHeaderSize + n;
  ResultCode code = stream.Seek(next);
  if (code != kResultSuccess) return code;
  ChunkHeader header;
  code = ReadChunkHeader(stream, header);
  if (code != kResultSuccess) return code;
  if (!PayloadFits(header, next, length)) return kResultSuccess;
  if (header.tag == kPaintingLargePreviewTag) return DecodeStraight(stream, header.size, image);
  code = stream.Seek(payload);
  if (code != kResultSuccess) return code;
  return DecodeStraight(stream, n, image);
}

}  // namespace

int32_t CheckPaintingHeader(vCStream& stream) {
  char buffer[32] = {};
  if (Remaining(stream) < 30) return kPaintingHeaderNotPainting;
  if (stream.ReadRaw(buffer, kBannerLength) != kResultSuccess ||
      std::memcmp(buffer, kBanner, kBannerLength) != 0)
    return kPaintingHeaderNotPainting;
  stream.ReadRaw(buffer, 2);  // the banner's line end, whatever it is
  std::memset(buffer, 0, sizeof(buffer));
  if (Remaining(stream) < 10) return kPaintingHeaderUnknownGenerator;

  const int64_t name_start = stream.GetPosition();
  if (stream.ReadRaw(buffer, 9) != kResultSuccess) return kPaintingHeaderUnknownGenerator;
  int32_t answer = kPaintingHeaderUnknownGenerator;
  const int32_t name_end = GeneratorNameEnd(buffer, answer);
  if (name_end > 0) {
    // A memory stream would grow to reach a position past its end; a check
    // must never change what it looks at.
    if (name_start + name_end > stream.GetLength()) return kPaintingHeaderUnknownGenerator;
    if (stream.Seek(name_start + name_end) != kResultSuccess) return kPaintingHeaderUnknownGenerator;
  }
  int32_t version = 0;
  stream.ReadInt32(version);  // not used here
  return answer;
}

int32_t IsPaintingFile(vCStream& stream) {
  const int64_t position = stream.GetPosition();
  const int32_t answer = CheckPaintingHeader(stream);
  stream.Seek(position);
  return answer >= kPaintingHeaderOlderGenerator ? 1 : 0;
}

CPixel LayPixelOnBackground(CPixel p, CPixel background) {
  const uint32_t a = PixelAlpha(p);
  if (a == 0) return background;
  if (a == 255) return p;
  const uint32_t m = PixelAlpha(background);
  const bool same_colour = (p & 0x00FFFFFFu) == (background & 0x00FFFFFFu);
  if (m == 255) {
    if (same_colour) return background;
    const uint32_t w = (a * 4227199u) >> 22;
    CPixel result = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t pc = (p >> shift) & 0xFF;
      const uint32_t bc = (background >> shift) & 0xFF;
      const uint32_t c = pc >= bc ? bc + (((pc - bc) * w + 127) >> 8) : bc - (((bc - pc) * w + 127) >> 8);
      result |= (c & 0xFF) << shift;
    }
    return result;
  }
  const uint32_t W = a * 257;
  const uint32_t M = m * 257;
  const uint32_t A = 65535 - (((65535 - M) * (65535 - W)) >> 16);
  if (same_colour) return (background & 0x00FFFFFFu) | ((A >> 8) << 24);
  const uint32_t P = (M * (65535 - W)) >> 16;
  const uint32_t q = 16843009u / A;
  CPixel result = (A >> 8) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t pc = (p >> shift) & 0xFF;
    const uint32_t bc = (background >> shift) & 0xFF;
    result |= ((((pc * W + bc * P) * q) >> 24) & 0xFF) << shift;
  }
  return result;
}

ResultCode vCTNPtgIO::Read(vCStream& stream, CImageBase* image) {
  if (image == nullptr) return kResultBadParameter;
  const int32_t generator = CheckPaintingHeader(stream);
  if (generator < kPaintingHeaderOlderGenerator) return kResultFileReadWriteError;

  int64_t p = stream.GetPosition();
  const int64_t length = stream.GetLength();
  if (p >= length - 4) return kResultSuccess;
  CPixel background = 0;
  for (;;) {
    ChunkHeader header;
    ResultCode code = ReadChunkHeader(stream, header);
    if (code != kResultSuccess) return code;
    if (!PayloadFits(header, p, length)) return kResultSuccess;
    if (header.tag == kPaintingBackgroundTag) {
      int32_t colour = 0;
      code = stream.ReadInt32(colour);
      if (code != kResultSuccess) return code;
      background = static_cast<CPixel>(colour);
    }
    if ((generator == kPaintingHeaderOlderGenerator && header.tag == kPaintingOldPreviewTag) ||
        (generator == kPaintingHeaderCurrentGenerator && header.tag == kPaintingLargePreviewTag))
      return DecodeOnBackground(stream, header.size, background, image);
    if (generator == kPaintingHeaderCurrentGenerator && header.tag == kPaintingPreviewTag)
      return DecodePreviewPair(stream, p, header.size, length, image);
    p += kChunkHeaderSize + header.size;
    code = stream.Seek(p);
    if (code != kResultSuccess) return code;
    if (p >= length - 4) return kResultSuccess;
  }
}

ResultCode vCTNPtgIO::Write(vCStream& /*stream*/, CImageBase* /*image*/) { return kResultNotImplemented; }
