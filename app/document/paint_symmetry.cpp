#include "app/document/paint_symmetry.h"

#include <cmath>

#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"

namespace {

enum : uint32_t {
  kTagActive = 0xFF004301,
  kTagType = 0xFF004302,
  kTagSegments = 0xFF004303,
  kTagRotation = 0xFF004304,
  kTagCentre = 0xFF004305,
  kTagAxisDragging = 0xFF004306,
  kTagControlsShown = 0xFF004307,
};

// A stored file reads back with at most this many segments.
constexpr int32_t kMaxReadSegments = 20;

float ClampUnit(float value) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

}  // namespace

ResultCode CPaintSymmetryManager::Write(vCStream* stream, int32_t bare) const {
  if (stream == nullptr) return kResultBadParameter;
  int64_t start = 0;
  ResultCode code = bare != 0 ? kResultSuccess : BeginChunk(stream, kTagSymmetryRecord, &start);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagActive, active_ != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagType, type);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagSegments, segments);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagRotation, rotation);
  if (code == kResultSuccess) code = WriteChunkFloatPair(stream, kTagCentre, centreX, centreY);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagAxisDragging, axisDragging != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagControlsShown, controlsShown != 0 ? 1 : 0);
  if (code == kResultSuccess && bare == 0) code = EndChunk(stream, start);
  return code;
}

ResultCode CPaintSymmetryManager::Read(vCStream* stream, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  // A range claimed past the stream's end must not grow a memory stream.
  const int64_t length = stream->GetLength();
  const int64_t end = size < 0 ? start : (size > length - start ? length : start + size);
  int64_t at = start;
  ResultCode code = kResultSuccess;
  while (code == kResultSuccess && at < end) {
    uint32_t tag = 0;
    int64_t payload = 0;
    if (end - at < kChunkHeaderSize) {
      code = kResultFileReadWriteError;
      break;
    }
    code = stream->Seek(at);
    if (code == kResultSuccess) code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(payload);
    if (code != kResultSuccess) break;
    if (payload < 0 || payload > end - at - kChunkHeaderSize) {
      code = kResultFileReadWriteError;
      break;
    }
    int32_t word = 0;
    float value = 0.0f;
    const bool wordChunk = tag == kTagActive || tag == kTagType || tag == kTagSegments || tag == kTagAxisDragging ||
                           tag == kTagControlsShown;
    if (wordChunk && payload >= 4) {
      code = stream->ReadInt32(word);
      if (code != kResultSuccess) break;
    }
    switch (tag) {
      case kTagActive:
        if (payload >= 4) active_ = word != 0 ? 1 : 0;
        break;
      case kTagType:
        if (payload >= 4) type = word < 0 ? 0 : (word > 4 ? 4 : word);
        break;
      case kTagSegments:
        if (payload >= 4) segments = word < 0 ? 0 : (word > kMaxReadSegments ? kMaxReadSegments : word);
        break;
      case kTagRotation:
        if (payload >= 4) {
          code = stream->ReadFloat(value);
          if (code != kResultSuccess) break;
          float turns = std::isfinite(value) ? std::fmod(value, 1.0f) : 0.0f;
          if (turns < 0.0f) turns += 1.0f;
          // A tiny negative turn comes to 1.0 in single precision: a whole turn is 0.
          rotation = turns >= 1.0f ? 0.0f : turns;
        }
        break;
      case kTagCentre:
        if (payload >= 8) {
          float y = 0.0f;
          code = stream->ReadFloat(value);
          if (code == kResultSuccess) code = stream->ReadFloat(y);
          if (code != kResultSuccess) break;
          centreX = ClampUnit(value);
          centreY = ClampUnit(y);
        }
        break;
      case kTagAxisDragging:
        if (payload >= 4) axisDragging = word != 0 ? 1 : 0;
        break;
      case kTagControlsShown:
        if (payload >= 4) controlsShown = word != 0 ? 1 : 0;
        break;
      default:
        break;
    }
    at += kChunkHeaderSize + payload;
  }
  const ResultCode sought = stream->Seek(end);
  return code != kResultSuccess ? code : sought;
}
