// CStickerSheet: the sheet record, its header, the summary read, the grid
// completion and the nearest-sticker lookups; the document's sheet list.
#include "app/layers/sticker_sheet.h"

#include <cmath>
#include <cstring>

#include "framework/core/file_stream.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/raster.h"

namespace {

// Borrowed pointer: setting another one frees nothing, and it stays null until a finder registers,
// so callers of GetStickerSheetFinder have to test it.
CStickerSheetFinder* g_finder = nullptr;

// The header text as the 8-bit bytes a file holds; empty when the string
// files lack it.
bool HeaderBytes(CMemBlock* out) {
  vCString text;
  GetResourceString(text, kStickerSheetHeaderText, 0);
  // A text that starts with two percent signs counts as no text, just like an empty one. Write
  // then refuses to make a file with a header, and ReadStickerSheetHeader reports no header and
  // leaves the stream where it was.
  if (text.IsEmpty() || (text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%')) return false;
  const int32_t length = text.NarrowLength();
  if (length <= 0 || !out->SetSize(length + 1, 1)) return false;
  (void)text.ToNarrowBuffer(reinterpret_cast<char*>(out->data), length + 1);
  // The extra byte made room for the terminating zero of the narrow text. It is cut off again so
  // that size counts the text alone: Write adds the file's zero byte itself, and the header check
  // reads one byte more than size.
  out->SetSize(length, 0);
  return true;
}

// Reads count bytes, refusing a read the stream cannot give whole.
ResultCode ReadExactly(vCStream* stream, void* buffer, int64_t count) {
  // The count is bounded because ReadRaw takes a 32-bit one. A shortfall is found before anything
  // is read, so the stream has not moved when this error comes back.
  if (count < 0 || count > INT32_MAX || stream->GetLength() - stream->GetPosition() < count) {
    return kResultFileReadWriteError;
  }
  return count == 0 ? kResultSuccess : stream->ReadRaw(buffer, static_cast<int32_t>(count));
}

// A chunk's payload as a picture into the 32-bit image (made when null).
ResultCode ReadPicturePayload(vCStream* stream, int64_t size, CImage** image) {
  CMemBlock bytes;
  // The size comes from a record header. Read and ReadStickerSheetSummary hold it against the
  // bytes left in the sheet's chunk before they come here, so the buffer is no larger than the
  // chunk.
  if (size <= 0 || size > INT32_MAX) return kResultFileReadWriteError;
  if (!bytes.SetSize(static_cast<int32_t>(size), 0)) return kResultOutOfMemory;
  ResultCode code = ReadExactly(stream, bytes.data, size);
  if (code != kResultSuccess) return code;
  if (*image == nullptr) {
    *image = new CImage();
    if (*image == nullptr) return kResultOutOfMemory;
  }
  // An image made above stays in *image even when the decoding fails; the sheet or the summary's
  // caller frees it. A preview that is not null is therefore no proof of pixels, and Write tests
  // HasPixels as well.
  return DecodeStickerPicture(bytes.data, size, *image);
}

// Clamps to 0..1 for grid positions; a value that is not a number fails both comparisons and gives
// 0.
float Unit(double value) { return value >= 1.0 ? 1.0f : (value > 0.0 ? static_cast<float>(value) : 0.0f); }

}  // namespace

CStickerSheetFinder* GetStickerSheetFinder() { return g_finder; }
void SetStickerSheetFinder(CStickerSheetFinder* finder) { g_finder = finder; }

// ---- the header ----

int32_t ReadStickerSheetHeader(vCStream* stream) {
  CMemBlock header;
  const int64_t start = stream->GetPosition();
  if (!HeaderBytes(&header)) return 0;
  // The text and its zero byte must both be there: for a text of 20 bytes, 20 bytes left give 2,
  // while 21 are enough to go on.
  if (stream->GetLength() - start <= header.size) return 2;
  CMemBlock read;
  if (!read.SetSize(header.size + 1, 0)) return -kResultOutOfMemory;
  const ResultCode code = stream->ReadRaw(read.data, header.size + 1);
  if (code != kResultSuccess) return -code;
  // The comparison covers the text only, one byte fewer than was read. The last byte read is the
  // separator, so on a match the stream already stands at the sheet chunk.
  if (read.data[0] != 0 && std::memcmp(read.data, header.data, static_cast<size_t>(header.size)) == 0) return 1;
  // A record without a header, such as the one Clone writes, begins with the sheet chunk itself,
  // so the bytes just read must be given back for Read to find the tag.
  const ResultCode back = stream->Seek(start);
  return back != kResultSuccess ? -back : 0;
}

// ---- the sheet ----

CStickerSheet::CStickerSheet() = default;

CStickerSheet::~CStickerSheet() {
  Clear();
  stickers_.Free();
}

void CStickerSheet::Release() {
  // fetch_sub gives the count before the subtraction, so 1 means that this was the last use. The
  // acquire-release order makes what other users wrote to the sheet visible before it is deleted.
  if (uses_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// Resetting loaded_ means that a sheet with a file path is read from it again at the next
// EnsureLoaded, replacing whatever was put in since.
void CStickerSheet::Clear() {
  for (int32_t i = 0; i < stickers_.count; ++i) delete stickers_.data[i];
  stickers_.Free();
  grid_ = {-1, -1};
  size_ = {};
  SetPreview(nullptr);
  loaded_ = 0;
  max_sticker_size_ = {};
}

void CStickerSheet::SetGuid(const uint8_t* guid) {
  if (guid == nullptr) {
    std::memset(guid_, 0, sizeof(guid_));
  } else {
    std::memcpy(guid_, guid, sizeof(guid_));
  }
}

// Sixteen zero bytes stand for no GUID; Write gives such a sheet a new one.
bool CStickerSheet::HasGuid() const {
  for (const uint8_t byte : guid_)
    if (byte != 0) return true;
  return false;
}

bool CStickerSheet::SameGuid(const uint8_t* guid) const {
  return guid != nullptr && std::memcmp(guid_, guid, sizeof(guid_)) == 0;
}

void CStickerSheet::SetPreview(CImage* preview) {
  // Without this test, setting the image the sheet already holds would destroy it and then keep
  // the dead pointer.
  if (preview_ == preview) return;
  if (preview_ != nullptr) preview_->destroy(1);
  preview_ = preview;
}

ResultCode CStickerSheet::SetStickerPlane(int32_t sticker, uint32_t plane, CImageBase* image) {
  if (sticker < 0) return kResultBadParameter;
  if (sticker >= stickers_.count) {
    const int32_t before = stickers_.count;
    if (stickers_.SetCount(sticker + 1) != kResultSuccess) return kResultOutOfMemory;
    // New slots must be null, since the lookups, Clear and Write tell an empty slot by that.
    // Setting sticker 3 in an empty sheet gives four slots, of which 0 to 2 stay null.
    for (int32_t i = before; i < stickers_.count; ++i) stickers_.data[i] = nullptr;
  }
  if (stickers_.data[sticker] == nullptr) {
    stickers_.data[sticker] = new CSticker();
    if (stickers_.data[sticker] == nullptr) return kResultOutOfMemory;
  }
  const ResultCode code = stickers_.data[sticker]->SetPlane(plane, image);
  // The largest size is every sticker's, however it came into the sheet.
  const Point size = stickers_.data[sticker]->GetSize();
  // The maximum only grows here: a smaller plane set later does not lower it, and it returns to
  // zero with Clear. PlaceUnplacedInGrid works out a missing sheet area from it.
  if (size.x > max_sticker_size_.x) max_sticker_size_.x = size.x;
  if (size.y > max_sticker_size_.y) max_sticker_size_.y = size.y;
  return code;
}

// ---- writing ----

ResultCode CStickerSheet::Write(vCStream* stream, int32_t withHeader) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = kResultSuccess;
  if (withHeader != 0) {
    CMemBlock header;
    // A file no reader would know as a sheet is not written.
    if (!HeaderBytes(&header)) return kResultCreateFailed;
    code = stream->WriteRaw(header.data, header.size);
    if (code == kResultSuccess) code = stream->WriteUInt8(0);
    if (code != kResultSuccess) return code;
  }
  int64_t start = 0;
  code = BeginChunk(stream, sticker_tag::kSheet, &start);
  if (code != kResultSuccess) return code;
  // The GUID is made before its record is written and stays in the sheet, so writing the same
  // sheet again gives the same GUID.
  if (!HasGuid()) (void)CreateUuid(guid_);
  // ReadStickerSheetSummary expects the records from here to the size in exactly this order. A
  // record moved or added among them needs the same change in its list, or the summary misses what
  // follows.
  code = WriteChunkBytes(stream, sticker_tag::kSheetGuid, guid_, kStickerGuidBytes);
  if (code == kResultSuccess) code = WriteChunkString(stream, sticker_tag::kSheetName, name_);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, sticker_tag::kSheetShadow, shadow_default_ != 0 ? 1 : 0);
  if (code == kResultSuccess && HasGrid()) {
    code = WriteChunkUInt32Pair(stream, sticker_tag::kSheetGrid, static_cast<uint32_t>(grid_.x),
                                static_cast<uint32_t>(grid_.y));
  }
  if (code != kResultSuccess) return code;
  // A sheet carries its preview: one without builds it first.
  if (preview_ == nullptr || preview_->HasPixels() == 0) (void)BuildPreview();
  if (preview_ != nullptr && preview_->HasPixels() != 0) {
    // A preview that cannot be coded is left out; the sheet stays whole.
    vCMemFile encoded;
    if (SaveImageToStream(&encoded, preview_, vCString(u"PNG"), nullptr) == kResultSuccess && encoded.GetLength() > 0) {
      code = WriteChunkBytes(stream, sticker_tag::kSheetPreview, encoded.OwnedBlockData(),
                             static_cast<int32_t>(encoded.GetLength()));
      if (code != kResultSuccess) return code;
    }
  }
  // The size is the last record before the stickers, which lets the summary stop here without
  // going through any sticker data.
  code = WriteChunkUInt32Pair(stream, sticker_tag::kSheetSize, static_cast<uint32_t>(size_.x),
                              static_cast<uint32_t>(size_.y));
  for (int32_t i = 0; code == kResultSuccess && i < stickers_.count; ++i) {
    const CSticker* sticker = stickers_.data[i];
    // Skipped slots leave gaps that the index records preserve: with only slots 0 and 2 usable,
    // indexes 0 and 2 are written, and slot 1 is null again after reading.
    if (sticker == nullptr || sticker->IsUsable() == 0) continue;
    code = WriteChunkInt32(stream, sticker_tag::kSheetStickerIndex, i);
    if (code == kResultSuccess) code = sticker->Write(stream);
  }
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

// ---- reading ----

ResultCode CStickerSheet::Read(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  // A loaded sheet leaves the stream untouched, so a caller with more to read after the record
  // must not count on it having been passed.
  if (loaded_ != 0) return kResultSuccess;
  const int32_t header = ReadStickerSheetHeader(stream);
  if (header < 0) return -header;
  // Clear keeps the GUID and the name, so they are emptied here; otherwise a record lacking either
  // would leave the sheet with the old one.
  std::memset(guid_, 0, sizeof(guid_));
  grid_ = {-1, -1};
  name_ = vCString();

  const int64_t length = stream->GetLength();
  uint32_t tag = 0;
  int64_t chunkSize = 0;
  if (length - stream->GetPosition() < kChunkHeaderSize) return kResultFileReadWriteError;
  ResultCode code = stream->ReadUInt32(tag);
  if (code == kResultSuccess) code = stream->ReadInt64(chunkSize);
  if (code != kResultSuccess) return code;
  const int64_t chunkStart = stream->GetPosition();
  // The size is compared with the bytes left rather than added to the position, so a huge value
  // cannot overflow the sum.
  if (tag != sticker_tag::kSheet || chunkSize < 0 || chunkSize > length - chunkStart) return kResultFileReadWriteError;

  current_index_ = -1;
  Clear();
  int64_t consumed = 0;
  while (consumed < chunkSize) {
    // Negative when not even a record header fits: with a chunk of 110 bytes and 100 consumed, 110
    // - 100 - 12 is -2, and the sheet is refused without reading past its chunk.
    const int64_t room = chunkSize - consumed - kChunkHeaderSize;
    uint32_t recordTag = 0;
    int64_t recordSize = 0;
    if (room >= 0) {
      code = stream->ReadUInt32(recordTag);
      if (code == kResultSuccess) code = stream->ReadInt64(recordSize);
      if (code != kResultSuccess) {
        current_index_ = -1;
        return code;
      }
    }
    // A record must end within the sheet's chunk.
    if (room < 0 || recordSize < 0 || recordSize > room) {
      current_index_ = -1;
      Clear();
      // The stream is moved to the chunk's end even for a refused sheet, so that whatever follows
      // the sheet can still be read.
      const ResultCode sought = stream->Seek(chunkStart + chunkSize);
      return sought != kResultSuccess ? sought : kResultFileReadWriteError;
    }
    (void)ReadRecord(stream, recordTag, recordSize);
    // The next position comes from the sizes alone, not from how far ReadRecord got. Unknown,
    // failed and overlong records are thus stepped over: an 8-byte payload moves on by 20. Each
    // pass adds at least the 12 header bytes, so the loop ends even with empty records.
    consumed += kChunkHeaderSize + recordSize;
    code = stream->Seek(chunkStart + consumed);
    if (code != kResultSuccess) {
      current_index_ = -1;
      return code;
    }
  }
  current_index_ = -1;
  // This has to wait for all records, as it needs the grid, the area and the largest sticker, and
  // has to come before the size test, as it can supply a missing area.
  PlaceUnplacedInGrid();
  if (size_.x < 1 || size_.y < 1) {
    Clear();
    return kResultFileReadWriteError;
  }
  code = stream->Seek(chunkStart + chunkSize);
  // Set last, so that a sheet whose reading failed stays unloaded and EnsureLoaded tries the file
  // again.
  if (code == kResultSuccess) loaded_ = 1;
  return code;
}

ResultCode CStickerSheet::ReadRecord(vCStream* stream, uint32_t tag, int64_t size) {
  switch (tag) {
    case sticker_tag::kSheetGrid: {
      int32_t columns = 0;
      int32_t rows = 0;
      if (size < 8) return kResultFileReadWriteError;
      ResultCode code = stream->ReadInt32(columns);
      if (code == kResultSuccess) code = stream->ReadInt32(rows);
      if (code != kResultSuccess) return code;
      // Out-of-range counts are pulled in rather than refused: 0 becomes 1 and 80 becomes 50. The
      // lower bound also keeps PlaceUnplacedInGrid from dividing by zero.
      const auto cells = [](int32_t v) { return v < 1 ? 1 : (v > kMaxSheetGridCells ? kMaxSheetGridCells : v); };
      grid_ = {cells(columns), cells(rows)};
      return kResultSuccess;
    }
    case sticker_tag::kSheetStickerIndex: {
      int32_t index = -1;
      // Forgotten before the new index is checked: after a bad index record the next sticker is
      // skipped instead of being read into the previous sticker's slot.
      current_index_ = -1;
      if (size < 4) return kResultFileReadWriteError;
      const ResultCode code = stream->ReadInt32(index);
      if (code != kResultSuccess) return code;
      if (index < 0 || index > kMaxStickerIndex) return kResultFileReadWriteError;
      current_index_ = index;
      return kResultSuccess;
    }
    case sticker_tag::kSheetPreview:
      return ReadPicturePayload(stream, size, &preview_);
    case sticker_tag::kSheetGuid:
      // On a wrong length the GUID stays zero, as Read left it, and the next Write makes a new
      // one.
      if (size != kStickerGuidBytes) return kResultBadParameter;
      return ReadExactly(stream, guid_, kStickerGuidBytes);
    case sticker_tag::kSheetSize: {
      int32_t width = 0;
      int32_t height = 0;
      if (size < 8) return kResultFileReadWriteError;
      ResultCode code = stream->ReadInt32(width);
      if (code == kResultSuccess) code = stream->ReadInt32(height);
      if (code != kResultSuccess) return code;
      size_ = {width, height};
      const auto fits = [](int32_t v) { return v >= 1 && v <= kMaxSheetSide; };
      return fits(width) && fits(height) ? kResultSuccess : kResultFileReadWriteError;
    }
    case sticker_tag::kSheetName:
      return ReadChunkStringPayload(stream, size, name_);
    case sticker_tag::kSheetShadow: {
      int32_t on = 1;
      if (size < 4) return kResultFileReadWriteError;
      const ResultCode code = stream->ReadInt32(on);
      // A missing, short or unreadable record leaves the sheet's present setting, which is 1 for a
      // new sheet.
      if (code == kResultSuccess) shadow_default_ = on != 0 ? 1 : 0;
      return code;
    }
    case sticker_tag::kSticker: {
      // A sticker without a valid index before it has no slot to go to and is passed over; the
      // rest of the sheet still loads.
      if (current_index_ < 0) return kResultSuccess;
      const int32_t index = current_index_;
      if (index >= stickers_.count) {
        const int32_t before = stickers_.count;
        if (stickers_.SetCount(index + 1) != kResultSuccess) return kResultOutOfMemory;
        for (int32_t i = before; i < stickers_.count; ++i) stickers_.data[i] = nullptr;
      }
      if (stickers_.data[index] == nullptr) {
        stickers_.data[index] = new CSticker();
        if (stickers_.data[index] == nullptr) return kResultOutOfMemory;
      }
      CSticker* sticker = stickers_.data[index];
      // Read has already taken the record's header, but CSticker::Read expects to start at it. The
      // stream goes back by those 12 bytes and the length passed on grows by as many.
      ResultCode code = stream->Seek(stream->GetPosition() - kChunkHeaderSize);
      if (code == kResultSuccess) code = sticker->Read(stream, size + kChunkHeaderSize);
      if (code != kResultSuccess) return code;
      const Point stickerSize = sticker->GetSize();
      if (stickerSize.x > max_sticker_size_.x) max_sticker_size_.x = stickerSize.x;
      if (stickerSize.y > max_sticker_size_.y) max_sticker_size_.y = stickerSize.y;
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

void CStickerSheet::PlaceUnplacedInGrid() {
  if (!HasGrid()) return;
  if (size_.x < 1 || size_.y < 1) {
    // Without a stored area the sheet is as large as its cells, each the size of the largest
    // sticker: 4 x 2 cells and a largest sticker of 100 x 50 give 400 x 100.
    size_ = {max_sticker_size_.x * grid_.x, max_sticker_size_.y * grid_.y};
  }
  if (size_.x < 1 || size_.y < 1) return;
  const double width = size_.x;
  const double height = size_.y;
  for (int32_t i = 0; i < stickers_.count; ++i) {
    CSticker* sticker = stickers_.data[i];
    if (sticker == nullptr) continue;
    const Vec2 position = sticker->GetGridPosition();
    // Only (-1, -1) marks a sticker as unplaced; a position read from the record is kept.
    if (position.x != -1.0f || position.y != -1.0f) continue;
    const int32_t column = i % grid_.x;
    const int32_t row = i / grid_.x;
    const Point own = sticker->GetSize();
    // The centre is the cell's top left corner plus half the sticker's own size, as a fraction of
    // the sheet. On a 400 x 200 sheet with 4 x 2 cells, sticker 5 of 100 x 100 falls in column 1,
    // row 1: (100 + 50) / 400 = 0.375 and (100 + 50) / 200 = 0.75. Slots beyond the last row are
    // clamped to the bottom edge.
    sticker->SetGridPosition({Unit((width * column / grid_.x + own.x / 2.0) / width),
                              Unit((height * row / grid_.y + own.y / 2.0) / height)});
  }
}

ResultCode CStickerSheet::EnsureLoaded() {
  if (loaded_ != 0 || !file_.HasPath()) return kResultSuccess;
  vCFile stream;
  const ResultCode opened = stream.Open(&file_, kFileAccessRead);
  if (opened != kResultSuccess) return opened;
  return Read(&stream);
}

// ---- lookups and copies ----

int32_t CStickerSheet::FindNearestSticker(Vec2 point) const {
  double best = 1e23;
  int32_t found = -1;
  for (int32_t i = 0; i < stickers_.count; ++i) {
    const CSticker* sticker = stickers_.data[i];
    if (sticker == nullptr) continue;
    const Vec2 position = sticker->GetGridPosition();
    const double dx = static_cast<double>(point.x) - position.x;
    const double dy = static_cast<double>(point.y) - position.y;
    const double distance = dx * dx + dy * dy;
    // The strict comparison keeps the lower index of two equal distances. Squared distances order
    // the same as real ones, so no root is needed.
    if (distance < best) {
      best = distance;
      found = i;
    }
  }
  return found;
}

int32_t CStickerSheet::FindStickerAtPixel(Vec2 point) const {
  // A sheet one pixel across has its only column (or row) in the middle.
  const float x = size_.x > 1 ? point.x / static_cast<float>(size_.x - 1) : 0.5f;
  const float y = size_.y > 1 ? point.y / static_cast<float>(size_.y - 1) : 0.5f;
  return FindNearestSticker({x, y});
}

ResultCode CStickerSheet::SetFromImage(CImageBase* image) {
  if (image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  // The size is taken first because the sticker may free the image once SetStickerPlane has taken
  // it.
  const Point imageSize{image->GetWidth(), image->GetHeight()};
  Clear();
  const ResultCode code = SetStickerPlane(0, 4, image);
  if (code != kResultSuccess) return code;
  grid_ = {1, 1};
  stickers_.data[0]->SetGridPosition({0.5f, 0.5f});
  max_sticker_size_ = imageSize;
  size_ = imageSize;
  (void)CreateUuid(guid_);
  // Set after Clear, which resets it. A sheet that also has a file path would otherwise be read
  // from that file at the next EnsureLoaded and lose the image.
  loaded_ = 1;
  return BuildPreview();
}

CStickerSheet* CStickerSheet::Clone() {
  auto* copy = new CStickerSheet();
  if (copy == nullptr) return nullptr;
  vCMemFile record;
  // The copy goes through the sheet record, so it holds what the record holds: the display name,
  // category name and file path stay empty, and unusable stickers are dropped. Writing also gives
  // this sheet a GUID or a preview if it lacked one.
  if (Write(&record, 0) != kResultSuccess || record.Rewind() != kResultSuccess || copy->Read(&record) != kResultSuccess) {
    // The destructor is private, so the copy is given up by releasing its maker's use.
    copy->Release();
    return nullptr;
  }
  return copy;
}

// ---- the summary and the sheet test ----

ResultCode ReadStickerSheetSummary(vCStream* stream, StickerSheetSummary* summary) {
  if (stream == nullptr || summary == nullptr) return kResultBadParameter;
  const int32_t header = ReadStickerSheetHeader(stream);
  if (header < 0) return -header;
  if (header != 1) return kResultFileReadWriteError;
  const int64_t length = stream->GetLength();
  uint32_t tag = 0;
  int64_t chunkSize = 0;
  if (length - stream->GetPosition() < kChunkHeaderSize || stream->ReadUInt32(tag) != kResultSuccess ||
      stream->ReadInt64(chunkSize) != kResultSuccess) {
    return kResultFileReadWriteError;
  }
  const int64_t chunkStart = stream->GetPosition();
  if (tag != sticker_tag::kSheet || chunkSize < 0 || chunkSize > length - chunkStart) return kResultFileReadWriteError;
  std::memset(summary->guid, 0, sizeof(summary->guid));

  // The records in the writer's order, each optional: a record that is not
  // the one expected is tried against the next expectation.
  static constexpr uint32_t kExpected[] = {sticker_tag::kSheetGuid,    sticker_tag::kSheetName,
                                           sticker_tag::kSheetShadow,  sticker_tag::kSheetGrid,
                                           sticker_tag::kSheetPreview, sticker_tag::kSheetSize};
  const int64_t chunkEnd = chunkStart + chunkSize;
  int32_t expectation = 0;
  // Each pass moves on by one expectation, matched or not, so there are at most six passes
  // whatever the stream holds. A record of an unknown kind uses up the remaining expectations, and
  // the summary ends with what it has.
  while (expectation < static_cast<int32_t>(std::size(kExpected))) {
    const int64_t at = stream->GetPosition();
    if (chunkEnd - at < kChunkHeaderSize) break;
    uint32_t recordTag = 0;
    int64_t size = 0;
    if (stream->ReadUInt32(recordTag) != kResultSuccess || stream->ReadInt64(size) != kResultSuccess) break;
    const int64_t payload = at + kChunkHeaderSize;
    if (size < 0 || size > chunkEnd - payload) break;
    const uint32_t expected = kExpected[expectation];
    bool taken = recordTag == expected;
    if (taken) {
      switch (expected) {
        case sticker_tag::kSheetGuid:
          taken = size == kStickerGuidBytes;
          if (taken) {
            const ResultCode code = ReadExactly(stream, summary->guid, kStickerGuidBytes);
            if (code != kResultSuccess) return code;
          }
          break;
        case sticker_tag::kSheetName:
          // The name is passed over, not kept; the summary has no place for it.
          taken = size >= 2;
          break;
        case sticker_tag::kSheetGrid:
          taken = size == 8;
          break;
        case sticker_tag::kSheetPreview: {
          const ResultCode code = ReadPicturePayload(stream, size, &summary->preview);
          if (code != kResultSuccess) return code;
          break;
        }
        case sticker_tag::kSheetSize:
          taken = size == 8;
          if (taken && (stream->ReadInt32(summary->width) != kResultSuccess ||
                        stream->ReadInt32(summary->height) != kResultSuccess)) {
            return kResultFileReadWriteError;
          }
          break;
        default:
          break;
      }
    }
    if (taken) {
      if (stream->Seek(payload + size) != kResultSuccess) break;
    } else if (stream->Seek(at) != kResultSuccess) {
      break;
    }
    ++expectation;
  }
  return kResultSuccess;
}

int32_t IsStickerSheetStream(vCStream* stream) {
  if (stream == nullptr) return 0;
  ResultCode code = stream->Rewind();
  if (code != kResultSuccess) return code;
  const int32_t header = ReadStickerSheetHeader(stream);
  if (header < 0) return -header;
  // Both a missing header and a stream too short for one leave the position at the start, so the
  // tag is looked for there. The stream is not rewound afterwards: a caller that goes on to Read
  // must do that itself.
  if (stream->GetLength() - stream->GetPosition() < 4) return 0;
  uint32_t tag = 0;
  code = stream->ReadUInt32(tag);
  if (code != kResultSuccess) return code;
  return tag == sticker_tag::kSheet ? 1 : 0;
}

// ---- the document's list ----

int32_t DocumentSheetList::Holds(const CStickerSheet* sheet) const {
  if (sheet == nullptr) return 0;
  for (int32_t i = 0; i < sheets_.count; ++i)
    if (sheets_.data[i] == sheet) return 1;
  return 0;
}

// Entries are not null, since Add and ReplaceAt refuse null sheets; a null GUID matches none.
CStickerSheet* DocumentSheetList::FindByGuid(const uint8_t* guid) const {
  for (int32_t i = 0; i < sheets_.count; ++i)
    if (sheets_.data[i]->SameGuid(guid)) return sheets_.data[i];
  return nullptr;
}

ResultCode DocumentSheetList::Add(CStickerSheet* sheet) {
  if (sheet == nullptr) return kResultBadParameter;
  if (FindByGuid(sheet->GetGuid()) != nullptr) return kResultSuccess;
  const ResultCode loaded = sheet->EnsureLoaded();
  if (loaded != kResultSuccess) return loaded;
  if (sheets_.Add(sheet) != kResultSuccess) return kResultOutOfMemory;
  // The use is taken only once the sheet is listed, so a failed load or a list that cannot grow
  // leaves the count as it was.
  sheet->Retain();
  return kResultSuccess;
}

void DocumentSheetList::RemoveAt(int32_t index) {
  if (index < 0 || index >= sheets_.count) return;
  CStickerSheet* sheet = sheets_.data[index];
  // The entry goes before the use is given back, as Release may delete the sheet and the list must
  // not point at it then.
  sheets_.RemoveAt(index);
  sheet->Release();
}

void DocumentSheetList::ReplaceAt(int32_t index, CStickerSheet* sheet) {
  if (index < 0 || index >= sheets_.count || sheet == nullptr || sheets_.data[index] == sheet) return;
  // GUIDs are not compared here: the caller must not bring in a sheet whose GUID another entry
  // has.
  sheet->Retain();
  sheets_.data[index]->Release();
  sheets_.data[index] = sheet;
}

void DocumentSheetList::Clear() {
  while (sheets_.count > 0) RemoveAt(sheets_.count - 1);
  sheets_.Free();
}
