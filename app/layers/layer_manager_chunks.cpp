// The paper and surface settings as the layer manager's chunk of the
// painting file.
#include <cmath>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

constexpr int64_t kMinChunkBytes = 20;

// The C++ remainder takes the sign of value, so a negative one is lifted by m to land in 0 to m -
// 1: -18 with m 64 stays -18 after the division and becomes 46. m must be positive, which
// CentreGrainOffset checks before calling.
int32_t WrapInto(long value, int32_t m) {
  long r = value % m;
  if (r < 0) r += m;
  return static_cast<int32_t>(r);
}

}  // namespace

// Writes the children one after another between BeginChunk and EndChunk, which share start, and
// stops at the first failure without reaching EndChunk. A grain without pixels and a surface
// without an image are left out altogether, so ReadChunks has to cope with their absence.
ResultCode CLayerManager::WriteChunks(vCStream* stream, int32_t) {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagLayerManager, &start);
  if (code != kResultSuccess) return code;
  if (paperGrain != nullptr && paperGrain->HasPixels() != 0) {
    code = WriteChunkImage(stream, kTagPaperGrain, paperGrain, vCString(u"PNG"));
    if (code != kResultSuccess) return code;
  }
  code = WriteChunkUInt32(stream, kTagPaperColour, paperColour);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagPaperShine, paperShine);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagPaperReflect, paperReflect);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagPaperOpacity, paperOpacity);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagPaperDepth, paperDepth);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagPaperScale, paperScale);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPaperFlag, paperFlag);
  if (code == kResultSuccess && surface_.image != nullptr) code = surface_.Write(stream, 1);
  if (code == kResultSuccess) code = WriteChunkFloatPair(stream, kTagGrainOffset, grainOffset.x, grainOffset.y);
  if (code == kResultSuccess) code = WriteChunkString(stream, kTagPaperName, paperName);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

// The old offset and the reduced surface go before the header is checked, so a refused chunk
// clears them too. Apart from the offset, a setting whose child is absent keeps the value it had
// before the call, the grain image included.
ResultCode CLayerManager::ReadChunks(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  DropReducedSurface();
  grainOffset = Vec2{};
  grainOffsetRead = 0;
  const int64_t length = stream->GetLength();
  if (length - stream->GetPosition() < kChunkHeaderSize) return kResultFileReadWriteError;
  uint32_t tag = 0;
  int64_t size = 0;
  ResultCode code = stream->ReadUInt32(tag);
  if (code == kResultSuccess) code = stream->ReadInt64(size);
  if (code != kResultSuccess) return code;
  const int64_t start = stream->GetPosition();
  // Refused before anything is read, so the paper stays as it was.
  if (size < kMinChunkBytes || size > length - start) return kResultFileReadWriteError;

  int64_t consumed = 0;
  // Positions are worked out from start and the declared sizes, not from where the last read
  // ended. A tail too short for a child header is refused, and the size test subtracts rather than
  // adds, so a huge childSize cannot overflow it.
  while (consumed < size) {
    const int64_t child = start + consumed;
    uint32_t childTag = 0;
    int64_t childSize = 0;
    code = size - consumed < kChunkHeaderSize ? kResultFileReadWriteError : stream->Seek(child);
    if (code == kResultSuccess) code = stream->ReadUInt32(childTag);
    if (code == kResultSuccess) code = stream->ReadInt64(childSize);
    // A child must lie inside the chunk.
    if (code == kResultSuccess && (childSize < 0 || childSize > size - consumed - kChunkHeaderSize)) {
      code = kResultFileReadWriteError;
    }
    // The stream is left at the end of the chunk even on failure, so a caller can go on with what
    // follows. A failed seek outranks the child's error.
    if (code != kResultSuccess) {
      const ResultCode sought = stream->Seek(start + size);
      return sought != kResultSuccess ? sought : code;
    }
    // The result is not looked at: a child too short for its value leaves that setting alone, and
    // the next pass seeks to its own start whatever was consumed here.
    ReadChunk(stream, childTag, childSize);
    consumed += kChunkHeaderSize + childSize;
  }
  code = stream->Seek(start + size);
  if (code != kResultSuccess) return code;
  // Both steps wait for the last child, since image, scale, grain and offset may come in any
  // order. A reduced surface is built only for a scale factor of at most 0.5.
  if (surface_.image != nullptr && SurfaceScaleFactor(surface_) <= 0.5f) BuildReducedSurface();
  if (grainOffsetRead == 0) CentreGrainOffset();
  return kResultSuccess;
}

ResultCode CLayerManager::ReadChunk(vCStream* stream, uint32_t tag, int64_t size) {
  auto readFloat = [&](float* out) -> ResultCode {
    if (size < 4) return kResultFileReadWriteError;
    return stream->ReadFloat(*out);
  };
  switch (tag) {
    case kTagPaperGrain: {
      DropPaperGrain();
      if (size <= 0 || size > INT32_MAX) return kResultSuccess;
      vCMemFile bytes;
      // The payload is copied out first, so the decoder sees only this child's bytes and cannot
      // run on into the next one. A grain that cannot be read leaves none, as the old one is
      // already dropped, and still counts as success.
      if (bytes.CopyFrom(*stream, stream->GetPosition(), size) != kResultSuccess || bytes.GetLength() != size) {
        return kResultSuccess;
      }
      bytes.Rewind();
      auto* grain = new CImage8();
      if (grain == nullptr) return kResultSuccess;
      if (LoadImageFromStream(&bytes, grain, nullptr) != kResultSuccess || grain->HasPixels() == 0) {
        grain->destroy(1);
        return kResultSuccess;
      }
      paperGrain = grain;
      return kResultSuccess;
    }
    case kTagPaperColour: {
      if (size < 4) return kResultFileReadWriteError;
      return stream->ReadUInt32(paperColour);
    }
    case kTagPaperShine: return readFloat(&paperShine);
    case kTagPaperReflect: return readFloat(&paperReflect);
    case kTagPaperOpacity: return readFloat(&paperOpacity);
    case kTagPaperDepth: return readFloat(&paperDepth);
    case kTagPaperScale: {
      float setting = 0.0f;
      const ResultCode code = readFloat(&setting);
      if (code != kResultSuccess) return code;
      // The load scale is applied between the curve and its inverse, not to the setting itself:
      // 0.5 at load scale 2 becomes about 0.707, not 1.
      paperScale = InverseQuadraticScaleCurve(GetPaintingLoadScale() * QuadraticScaleCurve(setting));
      return kResultSuccess;
    }
    case kTagPaperFlag: {
      if (size < 4) return kResultFileReadWriteError;
      return stream->ReadInt32(paperFlag);
    }
    case kTagGrainOffset: {
      if (size < 8) return kResultFileReadWriteError;
      float x = 0.0f;
      float y = 0.0f;
      ResultCode code = stream->ReadFloat(x);
      if (code == kResultSuccess) code = stream->ReadFloat(y);
      if (code != kResultSuccess) return code;
      const float loadScale = GetPaintingLoadScale();
      grainOffset = Vec2{x * loadScale, y * loadScale};
      grainOffsetRead = 1;
      return kResultSuccess;
    }
    case kTagPaperName: {
      vCString text;
      const ResultCode code = stream->ReadString(text);
      if (code != kResultSuccess) return code;
      // A line without its end must not take in the chunks after it.
      if (text.GetLength() > size / 2) text = text.Left(static_cast<int32_t>(size / 2));
      text.TrimSet(u"\t \n\r");
      paperName = text;
      return kResultSuccess;
    }
    case kTagSurfaceSettings: return surface_.Read(stream, size);
    default: return kResultSuccess;
  }
}

void CLayerManager::CentreGrainOffset() {
  if (canvas_ == nullptr || paperGrain == nullptr) return;
  const int32_t gw = paperGrain->GetWidth();
  const int32_t gh = paperGrain->GetHeight();
  if (gw <= 0 || gh <= 0) return;
  // lround takes halves away from zero: a grain 5 wide on a canvas 100 wide gives -47.5, then -48,
  // which wraps to 2. The offset is thus a whole number of pixels within one grain tile.
  grainOffset.x = static_cast<float>(WrapInto(std::lround((gw - canvas_->GetCanvasWidth()) * 0.5), gw));
  grainOffset.y = static_cast<float>(WrapInto(std::lround((gh - canvas_->GetCanvasHeight()) * 0.5), gh));
}
