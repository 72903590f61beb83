/*
 * Writes and reads a reference record as tagged chunks nested in one outer chunk, and holds the
 * placement to its limits. The writer lets the content go first and then adds the placement's
 * fields; the reader keeps those fields itself and passes other tags to the content. The reader
 * finds each chunk by a computed position, so a content reader that takes too little or too much
 * cannot shift the walk. The two image functions are there for a content class to call for its
 * picture chunk. The registered canvas references are a separate global pointer kept here.
 */
#include "app/document/reference_record.h"

#include <algorithm>
#include <cmath>

#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

using namespace reference_tag;

namespace {

// Borrowed and never deleted here; whoever registers an object must set this back to null before
// the object is destroyed.
CCanvasReferences* g_canvas_references = nullptr;

bool IsOuterTag(uint32_t tag) { return tag == kPicture || tag == kScrap || tag == kView; }

// A value that is not finite leaves the field as it was, which is its default unless an earlier
// chunk of the same tag set it.
void TakeFinite(float value, float* into) {
  if (std::isfinite(value)) *into = value;
}

}  // namespace

void KeepReferencePlacementInLimits(ReferencePlacement* placement) {
  using namespace reference_limits;
  if (placement == nullptr) return;
  // One bad side resets both: 8 by 400 becomes 340 by 340, while 12 by 14 passes and is raised to
  // 16 by 16 below. This has to come before the clamp, which would turn the 8 into a valid 16.
  if (placement->areaWidth <= 10 || placement->areaHeight <= 10) {
    placement->areaWidth = kDefaultArea;
    placement->areaHeight = kDefaultArea;
  }
  placement->areaWidth = std::clamp(placement->areaWidth, kSmallestArea, kLargestArea);
  placement->areaHeight = std::clamp(placement->areaHeight, kSmallestArea, kLargestArea);
  // std::clamp lets a NaN through, so finiteness is tested first. Infinity also goes to the
  // default and not to the nearest limit.
  if (!std::isfinite(placement->zoom)) placement->zoom = 1.0f;
  placement->zoom = std::clamp(placement->zoom, kSmallestZoom, kLargestZoom);
  // There is no range for the turn; any finite angle is kept.
  if (!std::isfinite(placement->rotation)) placement->rotation = 0.0f;
  // A pane's centre stays where the main window can show some of it.
  if (!std::isfinite(placement->positionX)) placement->positionX = 0.25f;
  if (!std::isfinite(placement->positionY)) placement->positionY = 0.25f;
  placement->positionX = std::clamp(placement->positionX, 0.0f, 1.0f);
  placement->positionY = std::clamp(placement->positionY, 0.0f, 1.0f);
  if (!std::isfinite(placement->offsetX)) placement->offsetX = 0.0f;
  if (!std::isfinite(placement->offsetY)) placement->offsetY = 0.0f;
  placement->offsetX = std::clamp(placement->offsetX, -1.0e6f, 1.0e6f);
  placement->offsetY = std::clamp(placement->offsetY, -1.0e6f, 1.0e6f);
}

ResultCode WriteReferenceRecord(vCStream* stream, uint32_t tag, const ReferencePlacement& placement,
                                CReferenceContent* content) {
  if (stream == nullptr || !IsOuterTag(tag)) return kResultBadParameter;
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, tag, &start);
  // Keeps the first failure. Its argument is evaluated before the call, so the later chunks are
  // still attempted after one has failed.
  auto put = [&code](ResultCode next) {
    if (code == kResultSuccess) code = next;
  };
  if (content != nullptr) put(content->WriteReferenceContent(stream));
  put(WriteChunkUInt32(stream, kSerial, placement.serial));
  put(WriteChunkFloat(stream, kRotation, placement.rotation));
  // The sides are written as they stand, since limits are applied on reading; a negative side
  // keeps its bits and comes back negative through ReadInt32.
  put(WriteChunkUInt32Pair(stream, kArea, static_cast<uint32_t>(placement.areaWidth),
                           static_cast<uint32_t>(placement.areaHeight)));
  put(WriteChunkFloatPair(stream, kPosition, placement.positionX, placement.positionY));
  put(WriteChunkFloat(stream, kZoom, placement.zoom));
  put(WriteChunkFloatPair(stream, kOffset, placement.offsetX, placement.offsetY));
  // After a failure EndChunk is not reached, so the outer size stays as BeginChunk wrote it and
  // the bytes are no complete record.
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

ResultCode ReadReferenceRecord(vCStream* stream, int64_t limit, ReferencePlacement* placement,
                               CReferenceContent* content) {
  if (stream == nullptr || placement == nullptr) return kResultBadParameter;
  *placement = ReferencePlacement{};
  // Nothing left to read counts as success with the default placement.
  if (stream->IsAtEnd() != 0) return kResultSuccess;
  const int64_t first = stream->GetPosition();
  // A negative limit counts as 0, and then no chunk is read.
  int64_t end = std::min(stream->GetLength(), first + std::max<int64_t>(limit, 0));
  ResultCode code = kResultSuccess;
  int64_t at = first;
  while (code == kResultSuccess && at < end) {
    if (end - at < kChunkHeaderSize) {
      code = kResultInvalidFile;
      break;
    }
    uint32_t tag = 0;
    int64_t size = 0;
    code = stream->Seek(at);
    if (code == kResultSuccess) code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(size);
    if (code != kResultSuccess) break;
    const int64_t payload = at + kChunkHeaderSize;
    // The size comes from the file, so it is compared with the room left; adding it to payload
    // first could overflow.
    if (size <= 0 || size > end - payload) {
      code = kResultInvalidFile;
      break;
    }
    if (IsOuterTag(tag)) {
      // The record's own chunks: the walk goes on inside it, to its end.
      end = payload + size;
      at = payload;
      continue;
    }
    auto readFloat = [&](float* into) {
      float v = 0.0f;
      if (size >= 4 && stream->ReadFloat(v) == kResultSuccess) TakeFinite(v, into);
    };
    auto readFloatPair = [&](float* x, float* y) {
      float a = 0.0f;
      float b = 0.0f;
      // Both numbers must be read before either is stored, but each is then judged alone: (NaN, 7)
      // leaves x as it was and stores 7 in y.
      if (size >= 8 && stream->ReadFloat(a) == kResultSuccess && stream->ReadFloat(b) == kResultSuccess) {
        TakeFinite(a, x);
        TakeFinite(b, y);
      }
    };
    switch (tag) {
      case kSerial: {
        uint32_t v = 0;
        if (size >= 4 && stream->ReadUInt32(v) == kResultSuccess) placement->serial = v;
        break;
      }
      case kRotation: readFloat(&placement->rotation); break;
      case kArea: {
        int32_t w = 0;
        int32_t h = 0;
        if (size >= 8 && stream->ReadInt32(w) == kResultSuccess && stream->ReadInt32(h) == kResultSuccess) {
          placement->areaWidth = w;
          placement->areaHeight = h;
        }
        break;
      }
      case kPosition: readFloatPair(&placement->positionX, &placement->positionY); break;
      case kZoom: readFloat(&placement->zoom); break;
      case kOffset: readFloatPair(&placement->offsetX, &placement->offsetY); break;
      default:
        // The content's picture or canvas chunks arrive here along with unknown tags; with no
        // content they are all passed over.
        if (content != nullptr) code = content->ReadReferenceContent(stream, tag, size);
        break;
    }
    at = payload + size;
  }
  // The last field's reader may have stopped within its payload, so the stream is moved to the end
  // of the record.
  if (code == kResultSuccess) code = stream->Seek(std::max(at, first));
  // Also done after a failure, so a placement filled only in part is within its limits too.
  KeepReferencePlacementInLimits(placement);
  return code;
}

ResultCode WriteReferenceImage(vCStream* stream, CImage* image) {
  if (stream == nullptr || image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  return WriteChunkImage(stream, kImage, image, vCString(u"PNG"));
}

ResultCode ReadReferenceImage(vCStream* stream, int64_t size, CImage** image) {
  if (stream == nullptr || image == nullptr || size <= 0) return kResultBadParameter;
  *image = nullptr;
  // Only the chunk's own bytes reach the decoder.
  vCMemFile bytes;
  ResultCode code = bytes.CopyFrom(*stream, stream->GetPosition(), size);
  if (code == kResultSuccess) code = bytes.Rewind();
  if (code != kResultSuccess) return code;
  auto* picture = new CImage();
  if (picture == nullptr) return kResultOutOfMemory;
  code = LoadImageFromStream(&bytes, picture, nullptr);
  // A decoder may report success and yet give no pixels; this makes success mean a picture with
  // positive sides.
  if (code == kResultSuccess && (picture->HasPixels() == 0 || picture->GetWidth() <= 0 || picture->GetHeight() <= 0))
    code = kResultInvalidFile;
  if (code != kResultSuccess) {
    picture->destroy(1);
    return code;
  }
  *image = picture;
  return kResultSuccess;
}

CCanvasReferences* GetCanvasReferences() { return g_canvas_references; }
void SetCanvasReferences(CCanvasReferences* references) { g_canvas_references = references; }
