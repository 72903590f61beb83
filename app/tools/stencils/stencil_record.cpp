// The stencil record: one tagged chunk 0xFF003800 of the stencil's fields,
// what painting files, undo steps and the manager's stream loads keep of a
// stencil; and a bitmap stencil saved as a PNG file.
#include <algorithm>

#include "app/tools/stencils/stencil_widget.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

using namespace stencil_tag;

namespace {

// The longest name a record gives a stencil; what is past it is dropped.
constexpr int32_t kMaxStencilName = 1024;

}  // namespace

// Writes the fields as chunks nested in one record chunk, whose size is settled only when EndChunk
// is given start after the last of them. The caller gets the first failure, and a record that
// failed is left without that closing step.
ResultCode CFrisketWidget::WriteRecord(vCStream* stream, int32_t withImage) {
  if (stream == nullptr) return kResultBadParameter;
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kRecord, &start);
  // Keeps the first failure. The write calls are arguments, so they still run after one has
  // failed, but their results no longer replace code.
  auto put = [&code](ResultCode next) {
    if (code == kResultSuccess) code = next;
  };
  put(WriteChunkFloat(stream, kScale, Scale));
  put(WriteChunkFloat(stream, kRot, Rot));
  put(WriteChunkFloatPair(stream, kPin, Pin.x, Pin.y));
  put(WriteChunkFloatPair(stream, kLoc, Loc.x, Loc.y));
  put(WriteChunkInt32(stream, kMirH, MirH));
  put(WriteChunkInt32(stream, kMirV, MirV));
  put(WriteChunkInt32(stream, kInvert, Invert));
  put(WriteChunkInt32(stream, kKind, kind));
  put(WriteChunkInt32(stream, kMode, Mode));
  put(WriteChunkFloat(stream, kLen, Len));
  put(WriteChunkInt32(stream, kUnitA, UnitA));
  put(WriteChunkInt32(stream, kUnitB, UnitB));
  put(WriteChunkInt32(stream, kVisible, IsVisible() != 0 ? 1 : 0));
  put(WriteChunkFloat(stream, kAspect, Aspect));
  put(WriteChunkString(stream, kName, name));
  // Only the low 32 bits of Idx are kept. ReadRecord puts them in storedId and leaves the reading
  // widget's own Idx alone.
  put(WriteChunkUInt32(stream, kIdx, static_cast<uint32_t>(Idx)));
  // A ruler gets no image chunk even if it still holds a bitmap.
  if (withImage != 0 && kind != kStencilRuler && GetBitmap() != nullptr)
    put(WriteChunkImage(stream, kBitmap, GetBitmap(), vCString(u"PNG")));
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

// Reads chunks from the current position up to end, which is an absolute stream position. The
// stream may stand at the record's header or already at the chunks within it, since a record tag
// only narrows end. A field with no usable chunk keeps its value, and after a failure the fields
// read before it stay changed.
ResultCode CFrisketWidget::ReadRecord(vCStream* stream, int64_t end) {
  if (stream == nullptr) return kResultBadParameter;
  // Stands when the record has no visibility chunk.
  visibleAsLoaded = 1;
  const int64_t length = stream->GetLength();
  end = std::min(end, length);
  ResultCode code = kResultSuccess;
  while (code == kResultSuccess && stream->IsAtEnd() == 0) {
    const int64_t at = stream->GetPosition();
    // Stopping here leaves what follows the record in the stream unread.
    if (at >= end) break;
    uint32_t tag = 0;
    int64_t size = 0;
    if (end - at < kChunkHeaderSize) {
      code = kResultInvalidFile;
      break;
    }
    code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(size);
    if (code != kResultSuccess) break;
    // Every size comes from outside: it must lie inside what is left.
    if (size < 0 || size > end - at - kChunkHeaderSize) {
      // For a record at position 0 with 16 payload bytes, end is 28, so a chunk at 12 may claim at
      // most 28 - 12 - 12 = 4 bytes. Subtracting from end, instead of adding size to at, keeps a
      // huge size from overflowing.
      code = kResultInvalidFile;
      break;
    }
    const int64_t payload = at + kChunkHeaderSize;
    if (tag == kRecord) {
      // Its chunks are read by this same loop, up to its own end.
      end = payload + size;
      // Goes round without the Seek below, which would jump over the record's contents.
      continue;
    }
    // A payload under 4 bytes or a failed read leaves out as it was. Bytes past the first 4 are
    // skipped by the Seek after the switch.
    auto readInt = [&](int32_t& out) {
      int32_t v = 0;
      if (size >= 4 && stream->ReadInt32(v) == kResultSuccess) out = v;
    };
    auto readFloat = [&](float& out) {
      float v = 0.0f;
      if (size >= 4 && stream->ReadFloat(v) == kResultSuccess) out = v;
    };
    auto readPair = [&](Vec2& out) {
      Vec2 v;
      if (size >= 8 && stream->ReadFloatPair(v) == kResultSuccess) out = v;
    };
    switch (tag) {
      case kScale: readFloat(Scale); break;
      case kRot: readFloat(Rot); break;
      case kLen: readFloat(Len); break;
      case kAspect: readFloat(Aspect); break;
      case kPin: readPair(Pin); break;
      case kLoc: readPair(Loc); break;
      case kMirH: readInt(MirH); break;
      case kMirV: readInt(MirV); break;
      case kInvert: readInt(Invert); break;
      case kVisible: readInt(visibleAsLoaded); break;
      case kKind: readInt(kind); break;
      case kMode: {
        // Starts from the present mode, so a chunk too short to read sets the same one again.
        int32_t mode = Mode;
        readInt(mode);
        SetMode(mode);
        break;
      }
      case kUnitA: readInt(UnitA); break;
      case kUnitB: readInt(UnitB); break;
      case kName: {
        vCString text;
        if (ReadChunkStringPayload(stream, size, text) == kResultSuccess)
          name = text.GetLength() > kMaxStencilName ? text.Left(kMaxStencilName) : text;
        break;
      }
      case kIdx: {
        uint32_t v = 0;
        if (size >= 4 && stream->ReadUInt32(v) == kResultSuccess) storedId = static_cast<int64_t>(v);
        break;
      }
      case kBitmap: {
        // Only the chunk's own bytes reach the decoder.
        vCMemFile bytes;
        // This break leaves only the switch: a bitmap that cannot be copied or decoded is dropped
        // and the rest of the record is still read.
        if (bytes.CopyFrom(*stream, payload, size) != kResultSuccess || bytes.Rewind() != kResultSuccess) break;
        auto* image = new CImage8();
        if (image == nullptr) break;
        // The widget takes the image whatever becomes of it.
        if (LoadImageFromStream(&bytes, image, nullptr) != kResultSuccess) {
          // The widget has not been given the image yet, so it has to be freed here.
          image->destroy(1);
          break;
        }
        (void)SetMaskImage(image);
        break;
      }
      default:
        break;
    }
    // Goes to the chunk's end whatever the case consumed, so unknown tags, short reads and spare
    // bytes cannot shift the next header.
    code = stream->Seek(payload + size);
  }
  // Runs after the loop so that the order of the chunks does not matter, and after a failure too,
  // since some fields may already hold values from the stream.
  KeepInLimits();
  dirty = 1;
  return code;
}

// With no path or no bitmap there is nothing to save, and the answer is kResultHandled rather than
// an error.
ResultCode CFrisketWidget::SaveBitmapFile(const vCFPath* path) {
  CImage8* bitmap = GetBitmap();
  if (path == nullptr || !path->HasPath() || bitmap == nullptr) return kResultHandled;
  return SaveImageToFile(path, bitmap, vCString(u"PNG"), nullptr);
}
