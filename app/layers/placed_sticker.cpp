// PlacedSticker: the records of a placed sticker, their reading with its
// clamps and the sheet found again by its GUID, and the hit test.
#include "app/layers/placed_sticker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/layers/layer_services.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/run_length.h"

namespace {

// Below the range (and not a number) the lower bound, at or above it the upper.
float ClampFloat(float value, float low, float high) {
  // The negated comparison is what catches a value that is not a number: any comparison with one
  // is false, so value <= low would let it through into the placement.
  if (!(value > low)) return low;
  return value >= high ? high : value;
}

// A 32-bit value compared as unsigned against the upper bound: above it the
// bound when it is positive as a signed number, else 0.
int32_t ClampUnsigned(uint32_t value, int32_t high) {
  // A negative bound leaves the value as it is; it arises as count - 1 for a sheet of no stickers.
  // Cast to unsigned below, it would become a huge bound instead.
  if (high < 0) return static_cast<int32_t>(value);
  if (value <= static_cast<uint32_t>(high)) return static_cast<int32_t>(value);
  // With the bound 10000, 20000 becomes 10000, while 0xFFFFFFFF, which is -1 as a signed number,
  // becomes 0.
  return static_cast<int32_t>(value) > 0 ? high : 0;
}

int32_t ClampInt(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

constexpr uint8_t kNoGuid[kStickerGuidBytes] = {};

}  // namespace

// ---- the placement ----

void StickerPlacement::Init() { *this = StickerPlacement(); }

// The size factor record goes through here too, so a loaded factor and a set one keep the same
// range. A factor of 0, with which Render draws nothing, becomes 0.001.
ResultCode StickerPlacement::SetSizeFactor(float value) {
  sizeFactor = ClampFloat(value, 0.001f, 1000.0f);
  return kResultSuccess;
}

// ---- the placement as bytes ----

namespace {

// Moves the caller's pointer on by four bytes, so the order of the calls is the layout. Shifting
// rather than copying makes the bytes little-endian on any machine: 0x11223344 is written as 44 33
// 22 11.
void Put32(uint8_t*& out, uint32_t value) {
  for (int32_t i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
}
void PutFloat(uint8_t*& out, float value) {
  uint32_t word = 0;
  // The bits are copied, not converted, so a float comes back from GetFloat exactly as it was.
  std::memcpy(&word, &value, sizeof word);
  Put32(out, word);
}
uint32_t Get32(const uint8_t*& in) {
  uint32_t value = 0;
  // The cast comes before the shift because a byte promotes to a signed int, where a top byte of
  // 0x80 or more shifted by 24 would not fit.
  for (int32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(*in++) << (8 * i);
  return value;
}
float GetFloat(const uint8_t*& in) {
  const uint32_t word = Get32(in);
  float value = 0.0f;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

}  // namespace

// Writes kStickerPlacementBytes bytes, 16 of GUID and 17 fields of 4, which the caller's buffer
// must hold.
void EncodeStickerPlacement(const StickerPlacement& p, const uint8_t* guid, uint8_t* out) {
  const uint8_t* source = p.sheet ? p.sheet->GetGuid() : guid;
  if (source != nullptr) {
    std::memcpy(out, source, kStickerGuidBytes);
  } else {
    std::memset(out, 0, kStickerGuidBytes);
  }
  uint8_t* at = out + kStickerGuidBytes;
  // The order from here on must match DecodeStickerPlacement line for line. The size assertion in
  // the header notices an added or dropped field, but not two that were swapped.
  PutFloat(at, p.positionX);
  PutFloat(at, p.positionY);
  Put32(at, static_cast<uint32_t>(p.stickerIndex));
  PutFloat(at, p.scale);
  PutFloat(at, p.angle);
  PutFloat(at, p.sizeFactor);
  PutFloat(at, p.hueShift);
  PutFloat(at, p.lightnessShift);
  PutFloat(at, p.saturationShift);
  PutFloat(at, p.opacity);
  PutFloat(at, p.baseSize);
  Put32(at, static_cast<uint32_t>(p.flipVertical));
  Put32(at, static_cast<uint32_t>(p.flipHorizontal));
  Put32(at, p.shadowColour);
  PutFloat(at, p.shadowRadius);
  Put32(at, static_cast<uint32_t>(p.shadowOffsetX));
  Put32(at, static_cast<uint32_t>(p.shadowOffsetY));
}

// Takes the values as they stand, with none of the ranges that ReadField applies, so they are as
// good as those that were encoded.
void DecodeStickerPlacement(const uint8_t* bytes, StickerPlacement* p, uint8_t* guid) {
  std::memcpy(guid, bytes, kStickerGuidBytes);
  const uint8_t* at = bytes + kStickerGuidBytes;
  p->positionX = GetFloat(at);
  p->positionY = GetFloat(at);
  p->stickerIndex = static_cast<int32_t>(Get32(at));
  p->scale = GetFloat(at);
  p->angle = GetFloat(at);
  p->sizeFactor = GetFloat(at);
  p->hueShift = GetFloat(at);
  p->lightnessShift = GetFloat(at);
  p->saturationShift = GetFloat(at);
  p->opacity = GetFloat(at);
  p->baseSize = GetFloat(at);
  p->flipVertical = static_cast<int32_t>(Get32(at));
  p->flipHorizontal = static_cast<int32_t>(Get32(at));
  p->shadowColour = Get32(at);
  p->shadowRadius = GetFloat(at);
  p->shadowOffsetX = static_cast<int32_t>(Get32(at));
  p->shadowOffsetY = static_cast<int32_t>(Get32(at));
}

// ---- the element ----

void PlacedSticker::Init() {
  // The pointer is dropped, not destroyed: an element that already holds a picture needs Release
  // first, or that picture is leaked.
  image = nullptr;
  bounds = Rect{};
  placement.Init();
  legacyRow = -1;
  legacyColumn = -1;
  std::memset(sheetGuid, 0, sizeof(sheetGuid));
  planeItems.Free();
  colourItems.Free();
  litItems.Free();
  glowItems.Free();
  shadowItems.Free();
}

void PlacedSticker::Release() {
  if (image != nullptr) image->destroy(1);
  // Cleared so that a second Release, such as the destructor's after an explicit call, finds
  // nothing to destroy. The placement, with its sheet, and the bounds stay as they are.
  image = nullptr;
  planeItems.Free();
  colourItems.Free();
  litItems.Free();
  glowItems.Free();
  shadowItems.Free();
}

namespace {

template <typename T>
bool CopyItems(vCArray<T>* target, const vCArray<T>& source) {
  // The count is set first so that the loop has places to write to. The pointers inside the items
  // are copied as they are and still refer to the render that made them.
  if (target->SetCount(source.count) != kResultSuccess) return false;
  for (int32_t i = 0; i < source.count; ++i) target->data[i] = source.data[i];
  return true;
}

}  // namespace

ResultCode PlacedSticker::CopyFrom(const PlacedSticker& other) {
  // Without this test, copying an element onto itself would destroy the picture and then read from
  // it.
  if (&other == this) return kResultSuccess;
  if (image != nullptr) image->destroy(1);
  image = nullptr;
  // A picture of its own: two elements never free one picture.
  if (other.image != nullptr) {
    image = new CImage(static_cast<const CImageBase*>(other.image));
    if (image == nullptr) return kResultOutOfMemory;
    // The copy is brought to the same form as the original. A failure here is passed over, since
    // HitTest asks the picture for its form each time.
    if (other.image->IsCompressed() != 0) (void)image->Compress();
  }
  bounds = other.bounds;
  placement = other.placement;
  legacyRow = other.legacyRow;
  legacyColumn = other.legacyColumn;
  std::memcpy(sheetGuid, other.sheetGuid, sizeof(sheetGuid));
  // Stops at the first array that cannot grow. By then the picture, bounds and placement have been
  // taken over, so an element whose copy failed is a partial one.
  if (!CopyItems(&planeItems, other.planeItems) || !CopyItems(&colourItems, other.colourItems) ||
      !CopyItems(&litItems, other.litItems) || !CopyItems(&glowItems, other.glowItems) ||
      !CopyItems(&shadowItems, other.shadowItems)) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

const uint8_t* PlacedStickerGuid(const PlacedSticker& sticker) {
  // The sheet in use comes before the GUID once read, so a save names the sheet that the sticker
  // is drawn from. The pointer leads into the sheet or the sticker and lasts no longer than they
  // do.
  if (sticker.placement.sheet) return sticker.placement.sheet->GetGuid();
  return sticker.sheetGuid;
}

// ---- writing ----

ResultCode PlacedSticker::Write(vCStream* stream) const {
  using namespace placed_sticker_tag;
  if (stream == nullptr) return kResultBadParameter;
  const StickerPlacement& p = placement;
  // The GUID goes before the index because ReadField can hold an index to the sheet's stickers
  // only once the sheet is known. Each later step runs only while the code is still success, so
  // nothing is written after an error.
  ResultCode code = WriteChunkBytes(stream, kSheetGuid, PlacedStickerGuid(*this), kStickerGuidBytes);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kStickerIndex, p.stickerIndex);
  if (code == kResultSuccess) code = WriteChunkFloatPair(stream, kPosition, p.positionX, p.positionY);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kScale, p.scale);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kAngle, p.angle);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kBaseSize, p.baseSize);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kSizeFactor, p.sizeFactor);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kHueShift, p.hueShift);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kLightnessShift, p.lightnessShift);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kSaturationShift, p.saturationShift);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kOpacity, p.opacity);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kFlipHorizontal, p.flipHorizontal);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kFlipVertical, p.flipVertical);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kShadowColour, p.shadowColour);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kShadowRadius, p.shadowRadius);
  if (code == kResultSuccess) {
    // The casts keep the bits of a negative offset: -5 goes out as 0xFFFFFFFB and ReadInt32 takes
    // it back as -5.
    code = WriteChunkUInt32Pair(stream, kShadowOffset, static_cast<uint32_t>(p.shadowOffsetX),
                                static_cast<uint32_t>(p.shadowOffsetY));
  }
  return code;
}

// ---- reading ----

ResultCode PlacedSticker::Read(vCStream* stream, int64_t size, DocumentSheetList* document) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  const int64_t available = stream->GetLength() - start;
  // Tested before anything is changed, so an impossible size leaves the element untouched.
  if (size < 0 || size > available) return kResultFileReadWriteError;
  placement.sheet.Reset(nullptr);
  // Here -1 means that no such record has been seen. Values that are read cannot be mistaken for
  // it, as rows and columns are brought into 0..10000.
  legacyRow = -1;
  legacyColumn = -1;
  placement.stickerIndex = -1;

  ResultCode result = kResultSuccess;
  int64_t consumed = 0;
  while (consumed < size) {
    // The bytes left for a payload after the next header. It is negative when the header itself
    // does not fit, as with 10 bytes left for a 4-byte tag and an 8-byte size, and then nothing is
    // read.
    const int64_t room = available - consumed - kChunkHeaderSize;
    uint32_t tag = 0;
    int64_t recordSize = 0;
    ResultCode code = room >= 0 ? stream->ReadUInt32(tag) : kResultFileReadWriteError;
    if (code == kResultSuccess) code = stream->ReadInt64(recordSize);
    // A record may run past the sticker's records but never past the stream.
    if (code != kResultSuccess || recordSize < 0 || recordSize > room) {
      // Leaves the loop instead of returning, so that the stream is still moved past the records
      // and the sticker index is still settled below.
      result = kResultFileReadWriteError;
      break;
    }
    (void)ReadField(stream, tag, recordSize, document);
    // The next position comes from the record's stated size, not from what ReadField consumed, so
    // a short, failed or unknown record does not put the following ones out of step.
    consumed += kChunkHeaderSize + recordSize;
    code = stream->Seek(start + consumed);
    if (code != kResultSuccess) return code;
  }
  const ResultCode sought = stream->Seek(start + size);
  if (sought != kResultSuccess) return sought;

  // Settled only after the loop, since the cell needs the sheet's grid and the records may come in
  // any order. An index record takes precedence over a row and column.
  if (legacyRow != -1 && legacyColumn != -1 && placement.stickerIndex == -1 && placement.sheet) {
    const Point grid = placement.sheet->GetGrid();
    // Kept to the sheet's stickers as an index record is.
    if (grid.x > 0 && grid.y > 0) {
      // In a grid 5 wide, row 2 and column 3 give 2 x 5 + 3 = 13, and a sheet of 12 stickers
      // brings that to 11. The product is taken in 64 bits so that it cannot overflow.
      const int64_t cell = static_cast<int64_t>(legacyRow) * grid.x + legacyColumn;
      placement.stickerIndex = ClampUnsigned(static_cast<uint32_t>(std::min<int64_t>(cell, INT32_MAX)),
                                             placement.sheet->GetStickerCount() - 1);
    }
  }
  // Also after damage: what was read is a sticker the layer can show.
  if (placement.stickerIndex == -1) placement.stickerIndex = 0;
  return result;
}

ResultCode PlacedSticker::ReadField(vCStream* stream, uint32_t tag, int64_t size, DocumentSheetList* document) {
  using namespace placed_sticker_tag;
  StickerPlacement& p = placement;
  const auto readFloat = [&](float* out) -> ResultCode {
    // Keeps the read inside the record. A longer payload is accepted, and Read skips what is left
    // of it.
    if (size < 4) return kResultFileReadWriteError;
    return stream->ReadFloat(*out);
  };
  const auto readWord = [&](uint32_t* out) -> ResultCode {
    if (size < 4) return kResultFileReadWriteError;
    return stream->ReadUInt32(*out);
  };
  float value = 0.0f;
  uint32_t word = 0;
  ResultCode code = kResultSuccess;
  switch (tag) {
    case kSheetGuid: {
      uint8_t guid[kStickerGuidBytes] = {};
      // A short record fills only the front of the GUID and leaves zeros behind; of a long one the
      // first 16 bytes count.
      const int32_t count = size < kStickerGuidBytes ? static_cast<int32_t>(size) : kStickerGuidBytes;
      if (count > 0) code = stream->ReadRaw(guid, count);
      if (code != kResultSuccess) return code;
      // Kept whether the sheet is found or not: the next save writes it again.
      std::memcpy(sheetGuid, guid, sizeof(sheetGuid));
      CStickerSheetFinder* finder = GetStickerSheetFinder();
      if (finder == nullptr) return kResultInvalidObject;
      // A GUID of zeros is what a sticker without a sheet is written with, so it is not searched
      // for.
      p.sheet.Reset(std::memcmp(guid, kNoGuid, sizeof(guid)) != 0 ? finder->FindSheetForPainting(guid, document)
                                                                   : nullptr);
      return kResultSuccess;
    }
    case kPosition:
      if (size < 8) return kResultFileReadWriteError;
      code = stream->ReadFloat(p.positionX);
      if (code == kResultSuccess) code = stream->ReadFloat(p.positionY);
      return code;
    case kLegacyRow:
    case kLegacyColumn:
      code = readWord(&word);
      if (code == kResultSuccess) (tag == kLegacyRow ? legacyRow : legacyColumn) = ClampUnsigned(word, 10000);
      return code;
    case kScale:
      code = readFloat(&value);
      if (code == kResultSuccess) p.scale = ClampFloat(value, 0.001f, 1000.0f);
      return code;
    case kAngle:
      code = readFloat(&value);
      if (code == kResultSuccess) {
        // The remainder of an infinity is not a number, hence the test first. A value of 2.5
        // becomes 0.5 turns, and -0.25 becomes 0.75.
        const double turns = std::isfinite(value) ? std::fmod(static_cast<double>(value), 1.0) : 0.0;
        const float angle = static_cast<float>(turns < 0.0 ? turns + 1.0 : turns);
        // A tiny negative turn plus one rounds to a whole turn: none.
        p.angle = angle < 1.0f ? angle : 0.0f;
      }
      return code;
    case kHueShift:
    case kLightnessShift:
    case kSaturationShift:
      code = readFloat(&value);
      if (code == kResultSuccess) {
        const float shift = ClampFloat(value, -1.0f, 1.0f);
        (tag == kHueShift ? p.hueShift : tag == kLightnessShift ? p.lightnessShift : p.saturationShift) = shift;
      }
      return code;
    case kOpacity:
      // A negative opacity would multiply the alphas into nonsense.
      code = readFloat(&value);
      if (code == kResultSuccess) p.opacity = ClampFloat(value, 0.0f, 1.0f);
      return code;
    case kBaseSize:
      code = readFloat(&value);
      // The range applies to the value in the file, before the painting's loading scale: 5000 at a
      // loading scale of 0.5 gives 2000 x 0.5 = 1000.
      if (code == kResultSuccess) p.baseSize = ClampFloat(value, 0.1f, 2000.0f) * GetPaintingLoadScale();
      return code;
    case kFlipHorizontal:
    case kFlipVertical:
      code = readWord(&word);
      if (code == kResultSuccess) (tag == kFlipHorizontal ? p.flipHorizontal : p.flipVertical) = word != 0 ? 1 : 0;
      return code;
    case kStickerIndex:
      code = readWord(&word);
      if (code == kResultSuccess) {
        // Without a sheet only the general limit applies, so the index survives for the next save
        // along with the GUID.
        p.stickerIndex = p.sheet ? ClampUnsigned(word, p.sheet->GetStickerCount() - 1)
                                 : ClampUnsigned(word, kMaxStickerIndex);
      }
      return code;
    case kSizeFactor:
      code = readFloat(&value);
      if (code == kResultSuccess) (void)p.SetSizeFactor(value);
      return code;
    case kShadowColour:
      code = readWord(&word);
      if (code == kResultSuccess) p.shadowColour = word;
      return code;
    case kShadowRadius:
      code = readFloat(&value);
      if (code == kResultSuccess) p.shadowRadius = ClampFloat(value, 0.5f, 50.0f);
      return code;
    case kShadowOffset: {
      int32_t x = 0;
      int32_t y = 0;
      if (size < 8) return kResultFileReadWriteError;
      code = stream->ReadInt32(x);
      if (code == kResultSuccess) code = stream->ReadInt32(y);
      if (code == kResultSuccess) {
        p.shadowOffsetX = ClampInt(x, -20, 20);
        p.shadowOffsetY = ClampInt(y, -20, 20);
      }
      return code;
    }
    default:
      // An unknown tag is no error; Read steps over it by its size.
      return kResultSuccess;
  }
}

// ---- the hit test ----

int32_t PlacedSticker::HitTest(Point point) const {
  // The right and bottom edges lie outside: with bounds from 10 to 20, a point at 20 misses.
  if (image == nullptr || point.x < bounds.left || point.y < bounds.top || point.x >= bounds.right ||
      point.y >= bounds.bottom) {
    return 0;
  }
  const int32_t x = point.x - bounds.left;
  const int32_t y = point.y - bounds.top;
  if (x >= image->GetWidth() || y >= image->GetHeight()) return 0;
  CPixel pixel = 0;
  if (image->IsCompressed() != 0) {
    // A cursor of its own: the picture's own may be in use elsewhere.
    CRLEWrapper cursor(*image->GetCompressedForm());
    cursor.SeekPixel(x, y);
    pixel = cursor.GetPixel();
  } else {
    CImNav navigator(image);
    if (navigator.IsValid() == 0) return 0;
    pixel = navigator.GetRow(y)[x];
  }
  // Comparing the whole word tests the alpha alone, since it fills the top byte: 0x10FFFFFF misses
  // and 0x11000000 hits. The fainter fringe of a shadow is therefore not hit.
  return pixel > 0x10FFFFFFu ? 1 : 0;
}
