// CSticker: a sticker's planes, their depths and sizes, their pyramids and
// the sticker's record.
#include <algorithm>
#include <cmath>

#include "app/layers/sticker_sheet.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/codec_streamer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/codecs.h"

namespace {

// Planes 0 and 4 hold colour; the others are 8-bit maps.
bool IsColourPlane(uint32_t index) { return index == 0 || index == 4; }

// CImage and CImage8 set the pixel depth of the slot. The object can exist without its pixel
// memory, which is why callers test HasPixels after the null check.
CImageBase* NewPlaneImage(uint32_t index, int32_t width, int32_t height) {
  if (IsColourPlane(index)) return new CImage(width, height);
  return new CImage8(width, height);
}

// An image without pixels of the plane's depth, for a decoder to fill.
CImageBase* NewEmptyPlaneImage(uint32_t index) {
  if (IsColourPlane(index)) return new CImage();
  return new CImage8();
}

// The declared size of the picture the stream holds at its position, through
// the codecs' header read alone; false when no codec takes it.
bool DeclaredPictureSize(vCStream* stream, int32_t* width, int32_t* height) {
  // The position is put back at the end whether or not a codec took the data, so the full decode
  // starts at the same byte as this header read.
  const int64_t position = stream->GetPosition();
  bool known = false;
  {
    // The inner scope ends the streamer before the stream is moved back, and the bitmap is
    // disposed of on success and failure alike.
    CStreamer streamer(stream);
    plat::CodecBitmap* bitmap = nullptr;
    known = plat::LoadCodecImage(&streamer, &bitmap) == plat::CodecStatus::kOk &&
            plat::GetCodecImageSize(bitmap, width, height) == plat::CodecStatus::kOk;
    plat::DisposeCodecBitmap(bitmap);
  }
  (void)stream->Seek(position);
  return known;
}

}  // namespace

ResultCode DecodeStickerPicture(const uint8_t* bytes, int64_t count, CImageBase* image) {
  // The count is bounded before it is narrowed to the 32-bit size that the memory block takes.
  if (bytes == nullptr || image == nullptr || count <= 0 || count > INT32_MAX) return kResultFileReadWriteError;
  vCOSMemBlock block(const_cast<uint8_t*>(bytes), static_cast<int32_t>(count));
  vCMemFile stream(&block);
  (void)stream.Seek(0);
  int32_t width = 0;
  int32_t height = 0;
  if (!DeclaredPictureSize(&stream, &width, &height) || width < 0 || height < 0) return kResultFileReadWriteError;
  // The declared size is held against the byte count before decoding, so a short record that
  // claims a huge picture is refused early. The product is formed in 64 bits: 100000 by 100000
  // gives 10,000,000,000, which a 32-bit value cannot hold.
  if (static_cast<int64_t>(width) * height > count * kMostPicturePixelsPerByte) return kResultFileReadWriteError;
  return DecodeWithGdiplus(&stream, image, nullptr);
}

CSticker::CSticker() = default;

CSticker::~CSticker() { Clear(); }

// The average colour goes with the pyramids because both are derived from the planes. Zeroing
// prepared_ makes the next PreparePyramids compute them again.
void CSticker::DropPyramids() {
  for (CGaussianPyramid& pyramid : pyramids_) pyramid.Clear();
  prepared_ = 0;
  average_colour_ = 0;
}

// Destroys the planes, which the sticker owns, and returns the grid position to (-1, -1), the
// value that Read treats as unset.
void CSticker::Clear() {
  for (CImageBase*& plane : planes_) {
    if (plane != nullptr) plane->destroy(1);
    plane = nullptr;
  }
  DropPyramids();
  size_ = {};
  grid_position_ = {-1.0f, -1.0f};
}

// Makes a copy at the wanted size when the plane's own size differs. Success with a null result
// means nothing needs replacing: the slot is empty, the size is not known yet or the plane already
// fits. A copy handed back belongs to the caller.
ResultCode CSticker::FittedCopy(uint32_t index, const CImageBase* plane, Point size, CImageBase** fitted) {
  *fitted = nullptr;
  if (plane == nullptr || size.x <= 0 || size.y <= 0) return kResultSuccess;
  if (plane->GetWidth() == size.x && plane->GetHeight() == size.y) return kResultSuccess;
  CImageBase* copy = NewPlaneImage(index, size.x, size.y);
  if (copy == nullptr) return kResultOutOfMemory;
  if (copy->HasPixels() == 0) {
    copy->destroy(1);
    return kResultOutOfMemory;
  }
  const ResultCode code = CopyImageInto(copy, const_cast<CImageBase*>(plane), 1);
  if (code != kResultSuccess) {
    copy->destroy(1);
    return code;
  }
  *fitted = copy;
  return kResultSuccess;
}

// On success the sticker takes over the image, keeping it or destroying it after a conversion; on
// failure it stays with the caller. Plane 4 decides the common size, and plane 0 does so while
// there is no plane 4. Other planes are fitted to the size already held.
ResultCode CSticker::SetPlane(uint32_t index, CImageBase* image) {
  if (image == nullptr || image->HasPixels() == 0 || index >= kStickerPlaneCount) return kResultBadParameter;
  const int32_t depth = IsColourPlane(index) ? 32 : 8;
  // This remains the caller's image when depth and form already suit the slot. Otherwise it
  // becomes a converted copy, and the later tests of stored against image tell which of the two
  // has to be destroyed.
  CImageBase* stored = image;
  if (image->GetBitsPerPixel() != depth || image->IsCompressed() != 0) {
    CImageBase* copy = NewPlaneImage(index, image->GetWidth(), image->GetHeight());
    if (copy == nullptr) return kResultOutOfMemory;
    if (copy->HasPixels() == 0) {
      copy->destroy(1);
      return kResultOutOfMemory;
    }
    const ResultCode copied = CopyImageOverlap(copy, image);
    if (copied != kResultSuccess) {
      copy->destroy(1);
      return copied;
    }
    stored = copy;
  }

  // Every plane has the sticker's size: the renderer reads all of a set's
  // planes at the colour plane's. Every copy is made before anything
  // changes, so a copy that cannot be made leaves the sticker as it was and
  // the image with the caller.
  const Point size = (index == 4 || (index == 0 && planes_[4] == nullptr))
                         ? Point{stored->GetWidth(), stored->GetHeight()}
                         : size_;
  // A map set before a colour plane finds a zero size and is left alone until the colour plane
  // arrives. A 100 by 100 map is then replaced by a 200 by 200 copy if that plane measures 200 by
  // 200.
  CImageBase* fitted[kStickerPlaneCount] = {};
  ResultCode code = kResultSuccess;
  for (uint32_t i = 0; i < kStickerPlaneCount && code == kResultSuccess; ++i) {
    // The slot being set is measured through the new image, because planes_ still holds the old
    // one.
    code = FittedCopy(i, i == index ? stored : planes_[i], size, &fitted[i]);
  }
  if (code != kResultSuccess) {
    for (CImageBase* copy : fitted)
      if (copy != nullptr) copy->destroy(1);
    if (stored != image) stored->destroy(1);
    return code;
  }

  // There is no failure return from here on, so the planes and the size change together.
  if (planes_[index] != nullptr) planes_[index]->destroy(1);
  planes_[index] = stored;
  if (stored != image) image->destroy(1);
  for (uint32_t i = 0; i < kStickerPlaneCount; ++i) {
    if (fitted[i] == nullptr) continue;
    // For a slot that was just set, this destroys the stored image in favour of its fitted copy.
    planes_[i]->destroy(1);
    planes_[i] = fitted[i];
  }
  size_ = size;
  // Pyramids built from the planes as they were would be drawn for these.
  DropPyramids();
  return kResultSuccess;
}

// One usable colour plane is enough. A plane that is a single pixel wide or high does not count.
int32_t CSticker::IsUsable() const {
  for (const int32_t index : {0, 4}) {
    const CImageBase* plane = planes_[index];
    if (plane != nullptr && plane->HasPixels() != 0 && plane->GetWidth() > 1 && plane->GetHeight() > 1) return 1;
  }
  return 0;
}

// The work is done once and kept until SetPlane or Clear drops it. Empty slots get no pyramid.
ResultCode CSticker::PreparePyramids() {
  if (prepared_ != 0) return kResultSuccess;
  for (int32_t i = 0; i < kStickerPlaneCount; ++i) {
    if (planes_[i] == nullptr) continue;
    const ResultCode built = pyramids_[i].Build(planes_[i]);
    if (built != kResultSuccess) {
      // A partial set is dropped, so prepared_ is set only after the whole run succeeded. The
      // build's own code is replaced by out of memory.
      DropPyramids();
      return kResultOutOfMemory;
    }
  }
  CImageBase* colour = planes_[4] != nullptr ? planes_[4] : planes_[0];
  average_colour_ = 0;
  if (colour != nullptr) {
    CImNav navigator(colour);
    if (navigator.IsValid() == 0) {
      DropPyramids();
      return kResultOutOfMemory;
    }
    // Channels are weighted by alpha, so the colour stored under transparent pixels does not tint
    // the average.
    uint64_t sums[3] = {0, 0, 0};
    uint64_t alphas = 0;
    for (int32_t y = 0; y < navigator.GetHeight(); ++y) {
      const CPixel* row = navigator.GetRow(y);
      for (int32_t x = 0; x < navigator.GetWidth(); ++x) {
        const uint64_t a = row[x] >> 24;
        alphas += a;
        for (int32_t c = 0; c < 3; ++c) sums[c] += a * ((row[x] >> (16 - 8 * c)) & 0xFF);
      }
    }
    const uint64_t pixels = static_cast<uint64_t>(navigator.GetWidth()) * static_cast<uint64_t>(navigator.GetHeight());
    if (alphas > 0 && pixels > 0) {
      // Alpha is averaged over the pixels, colour over the summed alpha, both rounded to nearest.
      // One opaque red and one clear pixel give alpha (255 + 1) / 2 = 128 and red (65025 + 127) /
      // 255 = 255, so the result is 0x80FF0000.
      CPixel mean = static_cast<CPixel>((alphas + pixels / 2) / pixels) << 24;
      for (int32_t c = 0; c < 3; ++c) mean |= static_cast<CPixel>((sums[c] + alphas / 2) / alphas) << (16 - 8 * c);
      average_colour_ = mean;
    }
  }
  prepared_ = 1;
  return kResultSuccess;
}

ResultCode CSticker::Write(vCStream* stream) const {
  if (stream == nullptr) return kResultBadParameter;
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, sticker_tag::kSticker, &start);
  if (code != kResultSuccess) return code;
  for (uint32_t i = 0; i < kStickerPlaneCount; ++i) {
    if (planes_[i] == nullptr) continue;
    // The plane is encoded in memory first, since its chunk is written with a known byte count.
    vCMemFile encoded;
    code = SaveImageToStream(&encoded, planes_[i], vCString(u"PNG"), nullptr);
    if (code != kResultSuccess) return code;
    code = WriteChunkBytes(stream, sticker_tag::kFirstPlane + i, encoded.OwnedBlockData(),
                           static_cast<int32_t>(encoded.GetLength()));
    if (code != kResultSuccess) return code;
  }
  code = WriteChunkFloatPair(stream, sticker_tag::kGridPosition, grid_position_.x, grid_position_.y);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

// The length includes the record's own header. A header that is refused leaves the sticker as it
// was; after Clear, a failure leaves it empty or partly filled.
ResultCode CSticker::Read(vCStream* stream, int64_t length) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  const int64_t available = stream->GetLength() - start;
  if (length < kChunkHeaderSize || available < length) return kResultFileReadWriteError;
  uint32_t tag = 0;
  int64_t size = 0;
  ResultCode code = stream->ReadUInt32(tag);
  if (code == kResultSuccess) code = stream->ReadInt64(size);
  if (code != kResultSuccess) return code;
  if (tag != sticker_tag::kSticker || size != length - kChunkHeaderSize) return kResultFileReadWriteError;

  Clear();
  int64_t offset = kChunkHeaderSize;
  while (offset < length) {
    // A sub-record must end within this record, not merely within the stream.
    const int64_t room = length - offset - kChunkHeaderSize;
    uint32_t subTag = 0;
    int64_t subSize = 0;
    if (room < 0) {
      (void)stream->Seek(start + length);
      return kResultFileReadWriteError;
    }
    code = stream->ReadUInt32(subTag);
    if (code == kResultSuccess) code = stream->ReadInt64(subSize);
    if (code != kResultSuccess) return code;
    if (subSize < 0 || subSize > room) {
      const ResultCode sought = stream->Seek(start + length);
      return sought != kResultSuccess ? sought : kResultFileReadWriteError;
    }
    if (subTag >= sticker_tag::kFirstPlane && subTag < sticker_tag::kFirstPlane + kStickerPlaneCount) {
      CMemBlock bytes;
      if (subSize > INT32_MAX || !bytes.SetSize(static_cast<int32_t>(subSize), 0)) {
        (void)stream->Seek(start + length);
        return kResultOutOfMemory;
      }
      // An empty or unreadable plane record is passed over, and the seek at the end of the loop
      // finds the next one.
      if (subSize > 0 && stream->ReadRaw(bytes.data, static_cast<int32_t>(subSize)) == kResultSuccess) {
        const uint32_t index = subTag - sticker_tag::kFirstPlane;
        CImageBase* plane = NewEmptyPlaneImage(index);
        // A plane that does not decode is simply missing afterwards.
        if (plane != nullptr &&
            (DecodeStickerPicture(bytes.data, subSize, plane) != kResultSuccess || SetPlane(index, plane) != kResultSuccess)) {
          // The image still belongs to this function in both cases, because SetPlane takes it over
          // on success alone.
          plane->destroy(1);
        }
      }
    } else if (subTag == sticker_tag::kGridPosition && subSize >= 8) {
      float x = 0.0f;
      float y = 0.0f;
      if (stream->ReadFloat(x) == kResultSuccess && stream->ReadFloat(y) == kResultSuccess) {
        // (-1, -1) stays unset: the sheet spreads unplaced stickers over its grid.
        if (x == -1.0f && y == -1.0f) {
          grid_position_ = {-1.0f, -1.0f};
        } else {
          // Clamps to 0 through 1: 1.5 becomes 1 and -0.2 becomes 0. A NaN fails both comparisons
          // and also becomes 0.
          const auto unit = [](float v) { return v >= 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); };
          grid_position_ = {unit(x), unit(y)};
        }
      }
    }
    // The next record is found from the declared size and not from the bytes consumed, so unknown
    // tags and longer position records are stepped over.
    offset += kChunkHeaderSize + subSize;
    code = stream->Seek(start + offset);
    if (code != kResultSuccess) return code;
  }
  return stream->Seek(start + length);
}
